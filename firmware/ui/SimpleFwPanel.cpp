#include "firmware/ui/SimpleFwPanel.h"

#include "config/ConfigHelper2.h"
#include "firmware/ui/FwWebToolHelper.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <vector>

namespace {

const wxString kDeviceK7 = "k7";
const wxString kDeviceZelta = "zelta";

bool selectByText(wxComboBox* combo, const wxString& text)
{
    const int index = combo->FindString(text, false);
    if (index == wxNOT_FOUND)
        return false;
    combo->SetSelection(index);
    return true;
}

} // namespace

SimpleFwPanel::SimpleFwPanel(wxWindow* parent, const FirmwareInfo& info, bool locked)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_info(info), m_locked(locked)
{
    FwDesc::Init(m_info.getBootType(), m_info.getSerialNumberAsLong());
}

SimpleFwPanel::~SimpleFwPanel()
{
    SaveSelectedPatch();
    FwDesc::cleanup();
}

wxString SimpleFwPanel::getExtension(const wxString& kind) const
{
    return FirmwareStore::PatchExtension(m_info.getBootType(), kind);
}

void SimpleFwPanel::Init(ProjectIF* project)
{
    m_limits = FirmwareStore::DefaultLimits();
    m_deviceCombo = new wxComboBox(this, ID_DEVICE, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                   wxCB_READONLY);
    m_versionCombo = new wxComboBox(this, ID_VERSION, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                    nullptr, wxCB_READONLY);
    m_tableCombo = new wxComboBox(this, ID_TABLE, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxCB_READONLY);
    if (m_locked)
        for (wxComboBox* combo : {m_deviceCombo, m_versionCombo, m_tableCombo})
            combo->Disable();
    for (wxComboBox* combo : {m_deviceCombo, m_versionCombo, m_tableCombo})
        combo->Bind(wxEVT_COMBOBOX, &SimpleFwPanel::OnComboBox, this);

    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    auto* lists = new wxFlexGridSizer(2);
    lists->AddGrowableCol(1);
    const std::pair<const char*, wxComboBox*> rows[] = {
        {"Device:", m_deviceCombo}, {"Version:", m_versionCombo}, {"Type:", m_tableCombo}};
    for (const auto& row : rows)
    {
        lists->Add(new wxStaticText(this, wxID_ANY, row.first), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        lists->Add(row.second, 1, wxEXPAND | wxALL, 5);
    }
    m_mainSizer->Add(lists, 0, wxALIGN_CENTER_HORIZONTAL);
    if (!m_locked)
    {
        auto* webTool = new wxButton(this, ID_WEBTOOL, "Firmware Web tool");
        webTool->Bind(wxEVT_BUTTON, &SimpleFwPanel::OnButton, this);
        m_mainSizer->Add(webTool, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    }
    m_patchLine = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    m_mainSizer->Add(m_patchLine, 0, wxEXPAND | wxALL, 5);
    m_patchSizer = new wxGridBagSizer(0, 0);
    m_mainSizer->Add(m_patchSizer, 0, wxEXPAND);
    if (!m_locked)
        AddNotes();

    FillDlg(project);
    InitFwPanel(project);

    SetSizer(m_mainSizer);
    m_mainSizer->Fit(this);
    m_mainSizer->SetSizeHints(this);
}

void SimpleFwPanel::AddNotes()
{
    const bool zelta = m_info.getDevice() == ECUInfo::DEVICE_ZELTA;
    const std::vector<wxString> lines =
        zelta ? std::vector<wxString>{"Important:", "  After upgrading to a new firmware,",
                                      "  the display settings might be uninitialized,",
                                      "  and display might show blank.",
                                      "  Display settings must be configured."}
              : std::vector<wxString>{"Important:",
                                      " Turn off fuel pump, remove injector connectors,",
                                      " remove ignition coil fuses or connectors!",
                                      " Make sure supply is stable!",
                                      " After firmware upgrade, upload some config.",
                                      " Validate and review config!"};
    m_mainSizer->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 5);
    for (const wxString& line : lines)
    {
        auto* text = new wxStaticText(this, wxID_ANY, line);
        text->SetForegroundColour(*wxRED);
        m_mainSizer->Add(text, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    }
    m_mainSizer->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 5);
    auto* newer =
        new wxStaticText(this, wxID_ANY, "Uploading a new firmware might require a newer QuorDesk as well!");
    if (!zelta)
        newer->SetForegroundColour(*wxRED);
    m_mainSizer->Add(newer, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
}

void SimpleFwPanel::FillDlg(ProjectIF* project)
{
    const wxString airExtension = getExtension("air");
    const wxString cltExtension = getExtension("clt");
    ReadFwDir();
    FirmwareStore::ReadPatchDir("matfactor", "airXfactor", m_airPatches);
    FirmwareStore::ReadPatchDir("coolantfactor", "cltfactor", m_cltPatches);
    m_airPatchMgr = std::make_unique<PatchManagger>();
    m_airPatchMgr->m_extension = airExtension;
    m_cltPatchMgr = std::make_unique<PatchManagger>();
    m_cltPatchMgr->m_extension = cltExtension;

    const int r = m_patchSizer->GetRows();
    const char* const headers[] = {"Temp", "NTC/PTC", "RRef", "ARef"};
    for (int column = 1; column <= 4; ++column)
        m_patchSizer->Add(new wxStaticText(this, wxID_ANY, headers[column - 1]), wxGBPosition(r, column),
                          wxDefaultSpan, wxALIGN_CENTER | wxALL, 5);
    m_patchSizer->Add(new wxStaticText(this, wxID_ANY, "Air patch files"), wxGBPosition(r + 1, 0),
                      wxGBSpan(1, 2), wxALIGN_BOTTOM | wxTOP | wxLEFT, 5);
    m_airPatchMgr->Init(this, m_patchSizer, &m_airPatches, project);
    m_patchSizer->Add(new wxStaticText(this, wxID_ANY, "Coolant patch files"),
                      wxGBPosition(m_patchSizer->GetRows(), 0), wxGBSpan(1, 2),
                      wxALIGN_BOTTOM | wxTOP | wxLEFT, 5);
    m_cltPatchMgr->Init(this, m_patchSizer, &m_cltPatches, project);
}

void SimpleFwPanel::ReadFwDir()
{
    // Another panel's end empties the shared descriptor table; the scan refills it for this device.
    FirmwareStore::ReadFwDir(m_fwPaths, m_info.getBootType(), m_info.getSerialNumberAsLong());
    if (m_withDescriptions)
        FirmwareStore::ReadDescriptionDir(m_fwPaths);
    const wxString selected = m_deviceCombo->GetValue();
    m_deviceCombo->Clear();
    for (const wxString& key : m_fwPaths.GetKeys())
        if (!m_fwPaths[key].empty())
            m_deviceCombo->Append(key);
    if (!selected.empty())
        selectByText(m_deviceCombo, selected);
}

void SimpleFwPanel::InitFwPanel(ProjectIF* project)
{
    if (!project)
        return;
    // A project is always made for the k7 ECU.
    FwPath record;
    if (!record.ParseDir("firmware_" + project->GetFirmwareVersionText(), nullptr))
        return;
    selectByText(m_deviceCombo, record.m_device);
    FillVerCombo(record.m_device, false);
    selectByText(m_versionCombo, record.m_versionStr);
    FillTableCombo(GetFwPath(m_deviceCombo->GetValue(), m_versionCombo->GetValue()));

    FirmwareConfigItemArray items;
    wxArrayString errors;
    project->CreateFirmwareConfigItems(items, errors);
    const FirmwareConfigItem* hexItem = nullptr;
    int firmwareItems = 0;
    for (FirmwareConfigItem* item : items)
        if (item && (item->m_type == "firmware" || item->m_type == "base"))
        {
            ++firmwareItems;
            if (item->m_type == "firmware")
                hexItem = item;
        }
    if (firmwareItems < 2 || !hexItem)
        return;
    const FirmwareVersion& v = record.m_version;
    wxString variant;
    if (!hexItem->m_value.Contains("16x14"))
        variant = FirmwareStore::Reaches(v, m_limits, "tablevar") ? "PS2" : "12X12";
    else if (FirmwareStore::Reaches(v, m_limits, "tablews"))
        variant = "wheel_speed";
    else
        variant = FirmwareStore::Reaches(v, m_limits, "tablevar") ? "non-PS2" : "16X14";
    selectByText(m_tableCombo, variant);
}

void SimpleFwPanel::Init(const FirmwareInfo* info)
{
    Init(static_cast<ProjectIF*>(nullptr));
    if (!info)
        return;
    wxLogVerbose("dev=%i", info->getDevice());
    m_deviceCombo->Clear();
    if (info->getDevice() == ECUInfo::DEVICE_K7 && m_fwPaths.Has(kDeviceK7))
        m_deviceCombo->Append(kDeviceK7);
    else if (info->getDevice() == ECUInfo::DEVICE_ZELTA && m_fwPaths.Has(kDeviceZelta))
        m_deviceCombo->Append(kDeviceZelta);
    if (m_deviceCombo->IsListEmpty())
        return;
    m_deviceCombo->SetSelection(0);
    FillVerCombo(m_deviceCombo->GetValue(), true);
    if (selectByText(m_versionCombo, info->getFirmwareVersionText()))
    {
        FillTableCombo(GetFwPath());
        SetTypeCombo(info);
    }
}

FwPath* SimpleFwPanel::SelectedVersionRecord()
{
    return FirmwareStore::FindByVersion(m_fwPaths[m_deviceCombo->GetValue()],
                                        parseVersionText(m_versionCombo->GetValue()));
}

void SimpleFwPanel::FillVerCombo(const wxString& device, bool fillTable)
{
    m_versionCombo->Clear();
    m_tableCombo->Clear();
    m_versionCombo->Show();
    const FwPathHash::Records& records = m_fwPaths[device];
    for (const wxString& version : FirmwareStore::SortedVersions(records))
        m_versionCombo->Append(version);
    if (records.size() == 1 && records.front()->m_versionStr.empty())
    {
        m_versionCombo->Hide();
        m_tableCombo->Hide();
        return;
    }
    if (!m_versionCombo->IsListEmpty())
        m_versionCombo->SetSelection(0);
    if (fillTable && !records.empty())
        FillTableCombo(FirmwareStore::FindByVersion(records, parseVersionText(m_versionCombo->GetValue())));

    // The shared descriptor table may have been emptied by another panel's end meanwhile.
    FwDesc::Init(m_info.getBootType(), m_info.getSerialNumberAsLong());
    const bool patches = FwDesc::IsPatch(device);
    m_mainSizer->Show(m_patchSizer, patches, true);
    m_patchLine->Show(patches);
    m_mainSizer->Layout();
    if (GetSizer())
    {
        m_mainSizer->Fit(this);
        m_mainSizer->SetSizeHints(this);
    }
}

bool SimpleFwPanel::patchAreaShown() const
{
    return m_patchLine && m_patchLine->IsShown();
}

void SimpleFwPanel::FillTableCombo(FwPath* record)
{
    m_tableCombo->Clear();
    const FirmwareVersion v = parseVersionText(m_versionCombo->GetValue());
    if (record)
    {
        wxLogVerbose("SimpleFwPanel::FillTableCombo table=%i", int(record->m_table));
        wxLogVerbose("fwpath = " + record->m_path);
        if (record->m_table == 255)
            m_tableCombo->Hide();
        else
        {
            for (const wxString& variant : record->GetTableVariants(v, m_limits))
                m_tableCombo->Append(variant);
            m_tableCombo->Show();
        }
    }
    if (!m_tableCombo->IsListEmpty())
        m_tableCombo->SetSelection(0);
    if (m_cltPatchMgr)
        m_cltPatchMgr->SetRestrictState(FirmwareStore::Reaches(v, m_limits, "clt") ? RESTRICT_CELSIUS
                                                                                   : RESTRICT_FAHRENHEIT);
    if (m_airPatchMgr)
        m_airPatchMgr->SetRestrictState(FirmwareStore::Reaches(v, m_limits, "air") ? RESTRICT_CELSIUS
                                                                                   : RESTRICT_FAHRENHEIT);
}

void SimpleFwPanel::SetTypeCombo(const FirmwareInfo* info)
{
    if (!info || info->getDevice() != ECUInfo::DEVICE_K7)
        return;
    unsigned index;
    if (FirmwareStore::Reaches(info->getFirmwareVersion(), m_limits, "tablevar"))
        index = info->isPs2() ? 1 : 0;
    else
        index = info->is12x12() ? 1 : 0;
    if (m_tableCombo->GetCount() > index)
        m_tableCombo->SetSelection(index);
}

void SimpleFwPanel::getFirmwareConfigItemArray(FirmwareConfigItemArray& items, FirmwareConfigItemOwner* owner)
{
    const wxString device = m_deviceCombo->GetValue();
    const wxString version = m_versionCombo->GetValue();
    FwPath* record = nullptr;
    for (const auto& candidate : m_fwPaths[device])
        if (candidate->m_versionStr == version)
            record = candidate.get();
    if (!record)
        return;
    wxString base = record->m_path;
    if (!record->m_path16x14.empty() && FwPath::Is16x14Variant(m_tableCombo->GetValue()))
        base = record->m_path16x14;
    wxLogVerbose("basepath=" + base);

    FirmwareConfigItemOwner made;
    auto makeItem = [&made](const wxString& type, const wxString& name, const wxString& value, bool isFile) {
        auto item = std::make_unique<FirmwareConfigItem>();
        item->m_type = type;
        item->m_name = name;
        item->m_value = value;
        item->m_isFile = isFile;
        item->m_mandatory = true;
        item->m_validate = true;
        item->m_active = true;
        made.push_back(std::move(item));
        return made.back().get();
    };
    FirmwareConfigItem* baseItem = makeItem("base", "Base", base, false);
    baseItem->m_parentName = "Base";
    FirmwareConfigItem* hexItem = makeItem("firmware", "Hex file", record->m_filename, true);
    hexItem->m_parentName = "Base";
    hexItem->m_relativeTo = baseItem;
    hexItem->m_version = record->m_versionStr;
    wxLogVerbose("path=" + record->m_filename);

    FwDesc::Init(m_info.getBootType(), m_info.getSerialNumberAsLong());
    if (FwDesc::IsPatch(device))
    {
        if (const PatchDesc* coolant = m_cltPatchMgr ? m_cltPatchMgr->GetPatch() : nullptr)
        {
            makeItem("firmware_patch", "Coolant file", coolant->m_path, true);
            wxLogVerbose("clt item->value=" + coolant->m_path);
        }
        if (const PatchDesc* air = m_airPatchMgr ? m_airPatchMgr->GetPatch() : nullptr)
            makeItem("firmware_patch", "Air file", air->m_path, true);
    }
    items.Clear();
    for (const auto& item : made)
        items.Add(item.get());
    FirmwareConfigItemOwner& keeper = owner ? *owner : m_items;
    if (!owner)
        m_items.clear();
    for (auto& item : made)
        keeper.push_back(std::move(item));
}

FwPath* SimpleFwPanel::GetFwPath(wxString device, wxString version)
{
    if (device.empty())
        device = m_deviceCombo->GetValue();
    if (version.empty())
        version = m_versionCombo->GetValue();
    FwPath* record = FirmwareStore::FindByVersion(m_fwPaths[device], parseVersionText(version));
    if (!record)
        return nullptr;
    record->m_use16x14 = !record->m_path16x14.empty() && FwPath::Is16x14Variant(m_tableCombo->GetValue());
    return record;
}

void SimpleFwPanel::OnComboBox(wxCommandEvent& event)
{
    if (event.GetId() == ID_DEVICE)
        FillVerCombo(m_deviceCombo->GetValue(), true);
    else if (event.GetId() == ID_VERSION)
    {
        if (FwPath* record = SelectedVersionRecord())
            FillTableCombo(record);
    }
}

bool SimpleFwPanel::SelectFirmware(const wxString& packagePath)
{
    wxString device, version;
    wxLogVerbose("!!!!!!!!!!str=" + wxFileName(packagePath).GetFullName());
    if (!FirmwareStore::ParsePackageName(packagePath, device, version))
        return false;
    selectByText(m_deviceCombo, device);
    selectByText(m_versionCombo, version);
    return true;
}

void SimpleFwPanel::RefreshLists()
{
    const wxString remembered = m_versionCombo->GetValue();
    m_fwPaths.clear();
    ReadFwDir();
    const int device = m_info.getDevice();
    if (device == ECUInfo::DEVICE_K7 || device == ECUInfo::DEVICE_ZELTA)
    {
        const wxString key = device == ECUInfo::DEVICE_K7 ? kDeviceK7 : kDeviceZelta;
        m_deviceCombo->Clear();
        if (m_fwPaths.Has(key))
            m_deviceCombo->Append(key);
        if (!m_deviceCombo->IsListEmpty())
            m_deviceCombo->SetSelection(0);
    }
    FillVerCombo(m_deviceCombo->GetValue(), true);
    if (!remembered.empty() && selectByText(m_versionCombo, remembered))
        FillTableCombo(GetFwPath());
}

void SimpleFwPanel::SetPatchDesc(const PatchDesc* patch)
{
    if (!patch)
        return;
    PatchManagger* manager = patch->m_airFactor ? m_airPatchMgr.get() : m_cltPatchMgr.get();
    if (manager)
        manager->SetPatch(patch);
}

void SimpleFwPanel::OnButton(wxCommandEvent&)
{
    if (WebInterfacePanel* tool = FwWebToolHelper::OpenFwWebTool(this))
        tool->Bind(wxEVT_CLOSE_WINDOW, &SimpleFwPanel::OnFwWebToolClose, this);
}

void SimpleFwPanel::OnFwWebToolClose(wxCloseEvent& event)
{
    event.Skip();
    RefreshLists();
}

void SimpleFwPanel::saveCfg(const wxString& key, const wxString& value)
{
    if (!ConfigHelper2::getConfig(1)->saveValue(FirmwareStore::LastPatchGroup, key, value))
        wxLogWarning("Could not save the last used patch (%s)", key);
}

void SimpleFwPanel::SaveSelectedPatch()
{
    const std::pair<PatchManagger*, const PatchDesc*> chosen[] = {
        {m_cltPatchMgr.get(), m_cltPatchMgr ? m_cltPatchMgr->GetPatch() : nullptr},
        {m_airPatchMgr.get(), m_airPatchMgr ? m_airPatchMgr->GetPatch() : nullptr}};
    for (const auto& entry : chosen)
        if (entry.second)
            saveCfg(FirmwareStore::LastPatchKey(entry.second->m_kind, entry.first->m_extension),
                    FirmwareStore::PatchName(*entry.second));
}

// --- SimpleFwDlg ---------------------------------------------------------------------------------------

wxString SimpleFwDlg::TitleOfMode(int mode)
{
    switch (mode)
    {
    case 0:
        return "Firmware verify";
    case 1:
        return "Firmware upload";
    case 3:
        return "Firmware patch upload";
    default:
        return wxString();
    }
}

SimpleFwDlg::SimpleFwDlg(wxWindow* parent, int mode, const FirmwareInfo& info)
    : wxDialog(parent, wxID_ANY, TitleOfMode(mode), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    Build(info, mode == 3);
}

SimpleFwDlg::SimpleFwDlg(wxWindow* parent, const wxString& title, const FirmwareInfo& info)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    Build(info, false);
    // A project's choice: its version is what counts, so an installed description is enough.
    m_panel->setWithDescriptions(true);
}

void SimpleFwDlg::Build(const FirmwareInfo& info, bool locked)
{
    m_sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(m_sizer);
    m_panel = new SimpleFwPanel(this, info, locked);
    m_sizer->Add(m_panel, 1, wxEXPAND);
    if (wxSizer* buttons = CreateButtonSizer(wxOK | wxCANCEL))
        m_sizer->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
}

void SimpleFwDlg::Init(const FirmwareInfo* info)
{
    m_panel->Init(info);
    m_sizer->Fit(this);
    m_sizer->SetSizeHints(this);
}

void SimpleFwDlg::Init(ProjectIF* project)
{
    m_panel->Init(project);
    m_sizer->Fit(this);
    m_sizer->SetSizeHints(this);
}

FwPath* SimpleFwDlg::GetFwPath(wxString device, wxString version)
{
    return m_panel->GetFwPath(device, version);
}

void SimpleFwDlg::getFirmwareConfigItemArray(FirmwareConfigItemArray& items, FirmwareConfigItemOwner* owner)
{
    m_panel->getFirmwareConfigItemArray(items, owner);
}
