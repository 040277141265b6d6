#include "wizards/guided/FirmwareAndPatchSelectorPanel.h"

#include "common/TextChars.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>

const int idVersionCombo = wxNewId();

namespace {
wxComboBox* guidedMakeCombo(wxWindow* parent, int id, bool sorted)
{
    return new wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(55, -1), 0, nullptr,
                          wxCB_READONLY | (sorted ? wxCB_SORT : 0));
}

/// Selects the entry equal to `text` ignoring letter case; false when the combo has none.
bool guidedSelectText(wxComboBox* combo, const wxString& text)
{
    const int at = combo->FindString(text, false);
    if (at == wxNOT_FOUND)
        return false;
    combo->SetSelection(at);
    return true;
}

void guidedSelectFirst(wxComboBox* combo)
{
    if (combo->GetCount() > 0)
        combo->SetSelection(0);
}
} // namespace

// ---- one patch row

void PatchUI::Init(wxWindow* parent, wxGridBagSizer* grid, int row)
{
    m_tempCombo = guidedMakeCombo(parent, ID_PATCH_TEMP, false);
    m_sensorTypeCombo = guidedMakeCombo(parent, ID_PATCH_SENSOR_TYPE, false);
    m_rRefCombo = guidedMakeCombo(parent, ID_PATCH_RREF, true);
    m_aRefCombo = guidedMakeCombo(parent, ID_PATCH_AREF, true);
    int column = 1;
    for (wxComboBox* combo : {m_tempCombo, m_sensorTypeCombo, m_rRefCombo, m_aRefCombo})
        grid->Add(combo, wxGBPosition(row, column++), wxGBSpan(1, 1), wxALL, 5);
    for (wxComboBox* combo : {m_tempCombo, m_sensorTypeCombo, m_rRefCombo})
        combo->Bind(wxEVT_COMBOBOX, &PatchUI::OnComboBox, this);
    m_enabled = false;
}

void PatchUI::OnComboBox(wxCommandEvent& event)
{
    FillCombos(event.GetId());
}

bool PatchUI::matches(const FirmwarePatchDesc& patch, int depth) const
{
    if (patch.GetTempStr() != m_tempCombo->GetValue())
        return false;
    if (depth >= 1 && patch.m_sensorType != m_sensorTypeCombo->GetValue())
        return false;
    if (depth >= 2 && patch.m_rRef != m_rRefCombo->GetValue())
        return false;
    return true;
}

void PatchUI::FillCombos(int id)
{
    if (!m_patches)
        return;
    const bool fromTemp = id == ID_PATCH_TEMP;
    const bool fromType = fromTemp || id == ID_PATCH_SENSOR_TYPE;
    const bool fromRRef = fromType || id == ID_PATCH_RREF;
    if (fromTemp)
    {
        const wxString remembered = m_sensorTypeCombo->GetValue();
        m_sensorTypeCombo->Clear();
        for (const auto& patch : *m_patches)
            if (matches(*patch, 0))
                AddPatchDetail(patch->m_sensorType, m_sensorTypeCombo);
        if (!guidedSelectText(m_sensorTypeCombo, remembered))
            guidedSelectFirst(m_sensorTypeCombo);
        CheckComboCnt(m_sensorTypeCombo);
    }
    if (fromType)
    {
        const wxString remembered = m_rRefCombo->GetValue();
        m_rRefCombo->Clear();
        for (const auto& patch : *m_patches)
            if (matches(*patch, 1))
                AddPatchDetail(patch->m_rRef, m_rRefCombo);
        if (!guidedSelectText(m_rRefCombo, remembered))
            guidedSelectFirst(m_rRefCombo);
    }
    if (fromRRef)
    {
        const wxString remembered = m_aRefCombo->GetValue();
        m_aRefCombo->Clear();
        for (const auto& patch : *m_patches)
            if (matches(*patch, 2))
                AddPatchDetail(patch->m_aRef, m_aRefCombo);
        guidedSelectFirst(m_aRefCombo);
        guidedSelectText(m_aRefCombo, remembered);
    }
    CheckComboCnt(m_tempCombo);
}

bool PatchUI::AddPatchDetail(const wxString& text, wxComboBox* combo)
{
    if (combo->FindString(text, false) != wxNOT_FOUND)
        return false;
    combo->Append(text);
    return true;
}

void PatchUI::CheckComboCnt(wxComboBox* combo)
{
    if (m_enabled)
        combo->Enable(combo->GetCount() > 1);
}

void PatchUI::EnableCB(bool enable)
{
    for (wxComboBox* combo : {m_tempCombo, m_sensorTypeCombo, m_rRefCombo, m_aRefCombo})
        combo->Enable(enable);
    m_enabled = enable;
    CheckComboCnt(m_sensorTypeCombo);
    CheckComboCnt(m_tempCombo);
}

void PatchUI::InitTemp()
{
    if (!m_patches)
        return;
    for (const auto& patch : *m_patches)
        AddPatchDetail(patch->GetTempStr(), m_tempCombo);
    guidedSelectFirst(m_tempCombo);
    FillCombos(ID_PATCH_TEMP);
}

bool PatchUI::SetValues(const FirmwarePatchDesc& patch)
{
    if (!m_patches)
        return false;
    const auto found =
        std::find_if(m_patches->begin(), m_patches->end(),
                     [&patch](const std::unique_ptr<FirmwarePatchDesc>& p) { return *p == patch; });
    if (found == m_patches->end())
        return false;
    const FirmwarePatchDesc& listed = **found;
    guidedSelectText(m_tempCombo, listed.GetTempStr());
    FillCombos(ID_PATCH_TEMP);
    guidedSelectText(m_sensorTypeCombo, listed.m_sensorType);
    FillCombos(ID_PATCH_SENSOR_TYPE);
    guidedSelectText(m_rRefCombo, listed.m_rRef);
    FillCombos(ID_PATCH_RREF);
    guidedSelectText(m_aRefCombo, listed.m_aRef);
    return true;
}

void PatchUI::SetRestrictStateC(WizRestrictState state)
{
    m_tempCombo->Clear();
    if (state & RESTRICT_FAHRENHEIT)
        m_tempCombo->Append(TextChars::fromUtf8("F\xC2\xB0"));
    if (state & RESTRICT_CELSIUS)
        m_tempCombo->Append(TextChars::fromUtf8("C\xC2\xB0"));
    guidedSelectFirst(m_tempCombo);
    FillCombos(ID_PATCH_TEMP);
}

const FirmwarePatchDesc* PatchUI::GetPatch() const
{
    if (!m_enabled || !m_patches)
        return nullptr;
    const FirmwarePatchDesc chosen(m_tempCombo->GetValue(), m_sensorTypeCombo->GetValue(),
                                   m_aRefCombo->GetValue(), m_rRefCombo->GetValue());
    for (const auto& patch : *m_patches)
        if (*patch == chosen)
            return patch.get();
    return nullptr;
}

// ---- one sensor kind

void PatchManager::Init(wxWindow* parent, wxGridBagSizer* grid, const FirmwarePatchDescArray* patches)
{
    m_patches = patches;
    m_noneButton = new wxRadioButton(parent, wxNewId(), "none", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_noneButton->SetValue(true);
    m_rows[m_noneButton->GetId()] = nullptr;
    m_noneButton->Bind(wxEVT_RADIOBUTTON, &PatchManager::OnRadioButton, this);
    const int row = grid->GetRows();
    grid->Add(m_noneButton, wxGBPosition(row, 0), wxGBSpan(1, 1), wxALL, 5);
    grid->SetRows(row + 1);
    if (patches && !patches->empty())
        AddLine(parent, grid, patches, *patches->front());
}

int PatchManager::AddLine(wxWindow* parent, wxGridBagSizer* grid, const FirmwarePatchDescArray* patches,
                          const FirmwarePatchDesc& patch)
{
    m_patchButton = new wxRadioButton(parent, wxNewId(), "patch");
    const int row = grid->GetRows();
    grid->Add(m_patchButton, wxGBPosition(row, 0), wxGBSpan(1, 1), wxALL, 5);
    m_patchButton->Bind(wxEVT_RADIOBUTTON, &PatchManager::OnRadioButton, this);
    auto line = std::make_unique<PatchUI>();
    line->Init(parent, grid, row);
    grid->SetRows(row + 1);
    line->SetPatches(patches);
    line->InitTemp();
    line->EnableCB(false);
    line->SetValues(patch);
    m_rows[m_patchButton->GetId()] = line.get();
    m_ownedRows.push_back(std::move(line));
    return m_patchButton->GetId();
}

void PatchManager::OnRadioButton(wxCommandEvent& event)
{
    const auto chosen = m_rows.find(event.GetId());
    if (chosen == m_rows.end())
        return;
    for (const auto& entry : m_rows)
        if (entry.second && entry.second->isEnabled())
        {
            entry.second->EnableCB(false);
            break;
        }
    if (chosen->second)
        chosen->second->EnableCB(true);
}

void PatchManager::SetRestrictState(WizRestrictState state)
{
    for (const auto& line : m_ownedRows)
        line->SetRestrictStateC(state);
}

const FirmwarePatchDesc* PatchManager::GetPatch() const
{
    for (const auto& line : m_ownedRows)
        if (line->isEnabled())
            return line->GetPatch();
    return nullptr;
}

PatchUI* PatchManager::row() const
{
    return m_ownedRows.empty() ? nullptr : m_ownedRows.front().get();
}

// ---- the panel

wxBEGIN_EVENT_TABLE(FirmwareAndPatchSelectorPanel, wxPanel)
    EVT_COMBOBOX(idVersionCombo, FirmwareAndPatchSelectorPanel::OnComboBox)
wxEND_EVENT_TABLE()

FirmwareAndPatchSelectorPanel::FirmwareAndPatchSelectorPanel(wxWindow* parent, wxWindowID id,
                                                             FirmwaresAndPatchesDescs* descs)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER), m_descs(descs)
{
    SetSizer(new wxBoxSizer(wxVERTICAL));
    InitFirmwareVersionLimitations();
    AddFirmwareSelector();
    AddPatchSelector();
    FillVersionCombo();
    FillTypeCombo();
}

FirmwareAndPatchSelectorPanel::~FirmwareAndPatchSelectorPanel() = default;

void FirmwareAndPatchSelectorPanel::InitFirmwareVersionLimitations()
{
    m_versionLimits["tablevar"] = FirmwareVersion(1, 1, 50);
    m_versionLimits["clt"] = FirmwareVersion(1, 1, 50);
    m_versionLimits["air"] = FirmwareVersion(1, 1, 55);
}

void FirmwareAndPatchSelectorPanel::AddFirmwareSelector()
{
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1, 1);
    m_versionCombo = new wxComboBox(this, idVersionCombo, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                    nullptr, wxCB_READONLY);
    m_typeCombo = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_READONLY);
    grid->Add(new wxStaticText(this, wxID_ANY, "Version:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    grid->Add(m_versionCombo, 1, wxALL | wxEXPAND, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, "Type:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    grid->Add(m_typeCombo, 1, wxALL | wxEXPAND, 5);
    GetSizer()->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL);
    GetSizer()->Add(new wxStaticLine(this), 0, wxEXPAND);
}

void FirmwareAndPatchSelectorPanel::AddPatchSelector()
{
    m_patchGrid = new wxGridBagSizer(0, 0);
    GetSizer()->Add(m_patchGrid, 0, wxEXPAND);
    m_airPatchMgr = std::make_unique<PatchManager>();
    m_cltPatchMgr = std::make_unique<PatchManager>();
    int column = 1;
    for (const char* title : {"Temp", "NTC/PTC", "RRef", "ARef"})
        m_patchGrid->Add(new wxStaticText(this, wxID_ANY, title), wxGBPosition(0, column++), wxGBSpan(1, 1),
                         wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    m_patchGrid->SetRows(1);
    auto kind = [this](const char* title, PatchManager& manager, const FirmwarePatchDescArray* patches) {
        const int row = m_patchGrid->GetRows();
        m_patchGrid->Add(new wxStaticText(this, wxID_ANY, title), wxGBPosition(row, 0), wxGBSpan(1, 2),
                         wxLEFT | wxTOP | wxALIGN_BOTTOM, 5);
        m_patchGrid->SetRows(row + 1);
        manager.Init(this, m_patchGrid, patches);
    };
    kind("Air patch files", *m_airPatchMgr, m_descs ? &m_descs->m_matfactors : nullptr);
    kind("Coolant patch files", *m_cltPatchMgr, m_descs ? &m_descs->m_coolants : nullptr);
}

void FirmwareAndPatchSelectorPanel::FillVersionCombo()
{
    m_versionCombo->Clear();
    if (!m_descs)
        return;
    // Newest first by version number, not by text (1.2.31 is newer than 1.2.9); equal ones keep list order.
    std::vector<std::pair<FirmwareVersion, wxString>> versions;
    for (const auto& firmware : m_descs->m_firmwares)
    {
        FirmwareVersion version;
        FirmwareInfo::extractFirmwareVersion(firmware->m_version, version);
        versions.emplace_back(version, firmware->m_version);
    }
    std::stable_sort(versions.begin(), versions.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& version : versions)
        m_versionCombo->Append(version.second);
    guidedSelectFirst(m_versionCombo);
}

void FirmwareAndPatchSelectorPanel::FillTypeCombo()
{
    m_typeCombo->Clear();
    FirmwareVersion version;
    FirmwareInfo::extractFirmwareVersion(m_versionCombo->GetValue(), version);
    if (version >= m_versionLimits["tablevar"])
    {
        m_typeCombo->Append("non-PS2");
        m_typeCombo->Append("PS2");
    }
    else
    {
        m_typeCombo->Append("16X14");
        m_typeCombo->Append("12X12");
    }
    m_typeCombo->Show();
    guidedSelectFirst(m_typeCombo);
    m_cltPatchMgr->SetRestrictState(version >= m_versionLimits["clt"] ? RESTRICT_CELSIUS
                                                                      : RESTRICT_FAHRENHEIT);
    m_airPatchMgr->SetRestrictState(version >= m_versionLimits["air"] ? RESTRICT_CELSIUS
                                                                      : RESTRICT_FAHRENHEIT);
}

void FirmwareAndPatchSelectorPanel::OnComboBox(wxCommandEvent&)
{
    FillTypeCombo();
}

void FirmwareAndPatchSelectorPanel::selectVersion(const wxString& version)
{
    if (guidedSelectText(m_versionCombo, version))
        FillTypeCombo();
}

void FirmwareAndPatchSelectorPanel::getSelectedParams(wxVariantHash& params) const
{
    params["version"] = m_versionCombo->GetValue();
    const wxString type = m_typeCombo->GetValue();
    params["is16"] = type.IsSameAs("16x14", false) || type.IsSameAs("non-PS2", false);
    if (const FirmwarePatchDesc* air = m_airPatchMgr->GetPatch())
        params["matfactors"] = air->m_fileName;
    if (const FirmwarePatchDesc* coolant = m_cltPatchMgr->GetPatch())
        params["coolants"] = coolant->m_fileName;
}
