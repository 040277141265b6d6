#include "firmware/ui/PatchManagger.h"

#include "common/DirHelper.h"
#include "common/TextChars.h"
#include "config/ConfigHelper2.h"
#include "firmware/config/FirmwareConfigItem.h"
#include "firmware/ui/FirmwareUiPrompter.h"

#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/radiobut.h>

namespace {

const wxString kCelsiusText = TextChars::fromUtf8("C\xC2\xB0");
const wxString kFahrenheitText = TextChars::fromUtf8("F\xC2\xB0");

void appendUnique(wxArrayString& list, const wxString& text)
{
    if (list.Index(text, true) == wxNOT_FOUND)
        list.Add(text);
}

void replaceEntries(wxComboBox* combo, const wxArrayString& entries)
{
    combo->Clear();
    for (const wxString& entry : entries)
        combo->Append(entry);
}

/// Selects the entry equal to `text` ignoring case; false when there is none.
bool selectText(wxComboBox* combo, const wxString& text)
{
    const int index = combo->FindString(text, false);
    if (index == wxNOT_FOUND)
        return false;
    combo->SetSelection(index);
    return true;
}

void selectFirst(wxComboBox* combo)
{
    if (combo->GetCount() > 0)
        combo->SetSelection(0);
}

} // namespace

wxString PatchTempText(const PatchDesc& patch)
{
    return patch.m_celsius ? kCelsiusText : kFahrenheitText;
}

// --- PatchUiDesc ---------------------------------------------------------------------------------------

void PatchUiDesc::Init(wxWindow* parent, wxGridBagSizer* grid, int row)
{
    const wxSize size(55, -1);
    m_tempCombo =
        new wxComboBox(parent, ID_PATCH_TEMP, wxString(), wxDefaultPosition, size, 0, nullptr, wxCB_READONLY);
    m_sensorTypeCombo = new wxComboBox(parent, ID_PATCH_SENSOR_TYPE, wxString(), wxDefaultPosition, size, 0,
                                       nullptr, wxCB_READONLY);
    m_rRefCombo = new wxComboBox(parent, ID_PATCH_RREF, wxString(), wxDefaultPosition, size, 0, nullptr,
                                 wxCB_READONLY | wxCB_SORT);
    m_aRefCombo = new wxComboBox(parent, ID_PATCH_AREF, wxString(), wxDefaultPosition, size, 0, nullptr,
                                 wxCB_READONLY | wxCB_SORT);
    grid->Add(m_tempCombo, wxGBPosition(row, 1), wxDefaultSpan, wxALL, 5);
    grid->Add(m_sensorTypeCombo, wxGBPosition(row, 2), wxDefaultSpan, wxALL, 5);
    grid->Add(m_rRefCombo, wxGBPosition(row, 3), wxDefaultSpan, wxALL, 5);
    grid->Add(m_aRefCombo, wxGBPosition(row, 4), wxDefaultSpan, wxALL, 5);
    // The user's choices only: a program-made selection must not start the cascade again.
    for (wxComboBox* combo : {m_tempCombo, m_sensorTypeCombo, m_rRefCombo})
        combo->Bind(wxEVT_COMBOBOX, &PatchUiDesc::OnComboBox, this);
    m_enabled = false;
}

bool PatchUiDesc::AddPatchDetail(const wxString& text, wxComboBox* combo)
{
    if (combo->FindString(text, false) != wxNOT_FOUND)
        return false;
    combo->Append(text);
    return true;
}

void PatchUiDesc::CheckComboCnt(wxComboBox* combo)
{
    if (m_enabled)
        combo->Enable(combo->GetCount() > 1);
}

void PatchUiDesc::EnableCB(bool enable)
{
    for (wxComboBox* combo : {m_tempCombo, m_sensorTypeCombo, m_rRefCombo, m_aRefCombo})
        combo->Enable(enable);
    m_enabled = enable;
    CheckComboCnt(m_sensorTypeCombo);
    CheckComboCnt(m_tempCombo);
}

void PatchUiDesc::InitTemp()
{
    if (m_patches)
        for (const PatchDesc& patch : *m_patches)
            AddPatchDetail(PatchTempText(patch), m_tempCombo);
    selectFirst(m_tempCombo);
    FillCombos(ID_PATCH_TEMP);
}

void PatchUiDesc::SetRestrictStateC(int state)
{
    m_tempCombo->Clear();
    if (state & RESTRICT_FAHRENHEIT)
        m_tempCombo->Append(kFahrenheitText);
    if (state & RESTRICT_CELSIUS)
        m_tempCombo->Append(kCelsiusText);
    selectFirst(m_tempCombo);
    FillCombos(ID_PATCH_TEMP);
}

void PatchUiDesc::FillCombos(int id)
{
    static const PatchDescArray noPatches;
    const PatchDescArray& patches = m_patches ? *m_patches : noPatches;
    const bool fromTemp = id == ID_PATCH_TEMP;
    const bool fromType = fromTemp || id == ID_PATCH_SENSOR_TYPE;
    const bool fromRRef = fromType || id == ID_PATCH_RREF;
    const wxString temp = m_tempCombo->GetValue();

    if (fromTemp)
    {
        const wxString remembered = m_sensorTypeCombo->GetValue();
        m_sensorTypeCombo->Clear();
        for (const PatchDesc& patch : patches)
            if (PatchTempText(patch) == temp)
                AddPatchDetail(patch.m_kind, m_sensorTypeCombo);
        if (!selectText(m_sensorTypeCombo, remembered))
            selectFirst(m_sensorTypeCombo);
        CheckComboCnt(m_sensorTypeCombo);
    }
    if (fromType)
    {
        const wxString type = m_sensorTypeCombo->GetValue();
        const wxString remembered = m_rRefCombo->GetValue();
        m_rRefCombo->Clear();
        for (const PatchDesc& patch : patches)
            if (PatchTempText(patch) == temp && patch.m_kind == type)
                AddPatchDetail(patch.m_rref, m_rRefCombo);
        if (!selectText(m_rRefCombo, remembered))
            selectFirst(m_rRefCombo);
    }
    if (fromRRef)
    {
        const wxString type = m_sensorTypeCombo->GetValue();
        const wxString rRef = m_rRefCombo->GetValue();
        const wxString remembered = m_aRefCombo->GetValue();
        m_aRefCombo->Clear();
        for (const PatchDesc& patch : patches)
            if (PatchTempText(patch) == temp && patch.m_kind == type && patch.m_rref == rRef)
                AddPatchDetail(patch.m_aref, m_aRefCombo);
        selectFirst(m_aRefCombo);
        selectText(m_aRefCombo, remembered);
    }
    CheckComboCnt(m_tempCombo);
}

void PatchUiDesc::OnComboBox(wxCommandEvent& event)
{
    FillCombos(event.GetId());
    if (event.GetId() == ID_PATCH_SENSOR_TYPE)
        SetValues(m_manager->GetLastUsedPatch(event.GetString()));
}

bool PatchUiDesc::SetValues(const PatchDesc* patch)
{
    if (!patch || !patch->m_valid || !m_patches)
        return false;
    if (std::find(m_patches->begin(), m_patches->end(), *patch) == m_patches->end())
        return false;
    selectText(m_tempCombo, PatchTempText(*patch));
    FillCombos(ID_PATCH_TEMP);
    selectText(m_sensorTypeCombo, patch->m_kind);
    FillCombos(ID_PATCH_SENSOR_TYPE);
    selectText(m_rRefCombo, patch->m_rref);
    FillCombos(ID_PATCH_RREF);
    selectText(m_aRefCombo, patch->m_aref);
    return true;
}

bool PatchUiDesc::SetPatchDesc(const PatchDesc* patch)
{
    if (!patch || !m_patches)
        return false;
    wxArrayString ntcARefs, ntcRRefs, ptcARefs, ptcRRefs;
    for (const PatchDesc& listed : *m_patches)
    {
        if (listed.m_kind == NTCSTR)
        {
            appendUnique(ntcARefs, listed.m_aref);
            appendUnique(ntcRRefs, listed.m_rref);
        }
        else if (listed.m_kind == PTCSTR)
        {
            appendUnique(ptcARefs, listed.m_aref);
            appendUnique(ptcRRefs, listed.m_rref);
        }
    }
    if (m_sensorTypeCombo->FindString(patch->m_kind, true) == wxNOT_FOUND)
        return false;
    const bool ntc = patch->m_kind == NTCSTR;
    if (ntc || patch->m_kind == PTCSTR)
    {
        const wxArrayString& aRefs = ntc ? ntcARefs : ptcARefs;
        const wxArrayString& rRefs = ntc ? ntcRRefs : ptcRRefs;
        if (aRefs.Index(patch->m_aref, true) == wxNOT_FOUND ||
            rRefs.Index(patch->m_rref, true) == wxNOT_FOUND)
            return false;
        replaceEntries(m_aRefCombo, aRefs);
        replaceEntries(m_rRefCombo, rRefs);
    }
    selectText(m_aRefCombo, patch->m_aref);
    selectText(m_rRefCombo, patch->m_rref);
    selectText(m_sensorTypeCombo, patch->m_kind);
    m_enabled = true;
    return true;
}

const PatchDesc* PatchUiDesc::GetPatch() const
{
    if (!m_enabled || !m_patches)
        return nullptr;
    PatchDesc shown;
    shown.m_rref = m_rRefCombo->GetValue();
    shown.m_aref = m_aRefCombo->GetValue();
    shown.m_kind = m_sensorTypeCombo->GetValue();
    shown.m_celsius = m_tempCombo->GetValue() == kCelsiusText;
    shown.m_valid = true;
    const auto found = std::find(m_patches->begin(), m_patches->end(), shown);
    return found == m_patches->end() ? nullptr : &*found;
}

// --- PatchManagger -------------------------------------------------------------------------------------

void PatchManagger::Init(wxWindow* parent, wxGridBagSizer* grid, const PatchDescArray* patches,
                         ProjectIF* project)
{
    m_patches = patches;
    m_noneRadio = new wxRadioButton(parent, wxNewId(), "none", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_noneRadio->SetValue(true);
    m_rows[m_noneRadio->GetId()] = nullptr;
    m_noneRadio->Bind(wxEVT_RADIOBUTTON, &PatchManagger::OnRadioButton, this);
    grid->Add(m_noneRadio, wxGBPosition(grid->GetRows(), 0), wxDefaultSpan, wxALL, 5);

    if (!project)
    {
        // An empty list has no patch to preset, so it gets no row that would name one.
        if (const PatchDesc* last = GetLastUsedPatch(NTCSTR))
            AddLine(parent, grid, patches, last);
        return;
    }
    FirmwareConfigItemArray items;
    wxArrayString errors;
    project->CreateFirmwareConfigItems(items, errors);
    for (FirmwareConfigItem* item : items)
    {
        if (!item || item->m_type != "firmware_patch")
            continue;
        const wxFileName file(DirHelper::GetPath(DH_PROGRAM, true) + item->m_value);
        PatchDesc patch;
        if (file.GetExt() == m_extension && file.FileExists() && patch.ParseFile(file, wxString()))
            AddLine(parent, grid, patches, &patch);
    }
}

int PatchManagger::AddLine(wxWindow* parent, wxGridBagSizer* grid, const PatchDescArray* patches,
                           const PatchDesc* preset)
{
    m_lastRadio = new wxRadioButton(parent, wxNewId(), "patch");
    const int row = grid->GetRows();
    grid->Add(m_lastRadio, wxGBPosition(row, 0), wxDefaultSpan, wxALL, 5);
    m_lastRadio->Bind(wxEVT_RADIOBUTTON, &PatchManagger::OnRadioButton, this);
    auto line = std::make_unique<PatchUiDesc>(*this);
    line->Init(parent, grid, row);
    line->SetPatches(patches);
    line->InitTemp();
    line->EnableCB(false);
    line->SetValues(preset);
    m_lastLineId = m_lastRadio->GetId();
    m_rows[m_lastLineId] = std::move(line);
    return m_lastLineId;
}

const PatchDesc* PatchManagger::GetLastUsedPatch(const wxString& sensorType) const
{
    static const PatchDescArray noPatches;
    const PatchDescArray& patches = m_patches ? *m_patches : noPatches;
    const wxString remembered = ConfigHelper2::getConfig(1)->getValue(
        FirmwareStore::LastPatchGroup, FirmwareStore::LastPatchKey(sensorType, m_extension),
        FirmwareStore::DefaultLastPatchName(sensorType, m_extension));
    return FirmwareStore::ResolveLastUsedPatch(patches, remembered);
}

void PatchManagger::SetRestrictState(int state)
{
    for (auto& entry : m_rows)
        if (entry.second)
            entry.second->SetRestrictStateC(state);
}

void PatchManagger::OnRadioButton(wxCommandEvent& event)
{
    const auto chosen = m_rows.find(event.GetId());
    if (chosen == m_rows.end())
        return;
    for (auto& entry : m_rows)
        if (entry.second && entry.second->isEnabled())
        {
            entry.second->EnableCB(false);
            break;
        }
    if (chosen->second)
        chosen->second->EnableCB(true);
}

void PatchManagger::SetPatch(const PatchDesc* patch)
{
    PatchUiDesc* last = row(m_lastLineId);
    if (!last || !patch)
        return;
    wxRadioButton* chosen = m_lastRadio;
    if (!last->SetPatchDesc(patch))
    {
        FirmwareUiPrompter::get().messageBox("The selected firmware does not support this patch:\n" +
                                                 PatchTempText(*patch) + ", Coec = " + patch->m_kind +
                                                 ", ARef = " + patch->m_aref + ", RRef = " + patch->m_rref,
                                             "Warning", FirmwareUiPrompter::BOX_WARNING);
        chosen = m_noneRadio;
    }
    chosen->SetValue(true);
    auto* selected = new wxCommandEvent(wxEVT_RADIOBUTTON, chosen->GetId());
    selected->SetEventObject(chosen);
    selected->SetInt(1);
    wxQueueEvent(chosen->GetEventHandler(), selected);
}

const PatchDesc* PatchManagger::GetPatch() const
{
    for (const auto& entry : m_rows)
        if (entry.second && entry.second->isEnabled())
            return entry.second->GetPatch();
    return nullptr;
}

PatchUiDesc* PatchManagger::row(int radioId) const
{
    const auto found = m_rows.find(radioId);
    return found == m_rows.end() ? nullptr : found->second.get();
}

size_t PatchManagger::rowCount() const
{
    size_t count = 0;
    for (const auto& entry : m_rows)
        count += entry.second ? 1 : 0;
    return count;
}
