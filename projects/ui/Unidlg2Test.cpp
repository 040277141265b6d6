#include "projects/ui/Unidlg2Test.h"

#include "common/Logger.h"
#include "common/ui/Helper.h"
#include "projects/Project.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
Unidlg2Test::FileChooser& fileChooser()
{
    static Unidlg2Test::FileChooser chooser;
    return chooser;
}
const wchar_t* const kValid = L"\u2714";
const wchar_t* const kInvalid = L"\u2718";
} // namespace

void Unidlg2Test::SetFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

wxString Unidlg2Test::k7FileDialog(const wxString& title, const wxString& folder, const wxString& filter,
                                   bool multiple)
{
    if (fileChooser())
        return fileChooser()(title, folder, filter);
    wxFileDialog dialog(nullptr, title, folder, wxString(), filter,
                        wxFD_OPEN | wxFD_CHANGE_DIR | (multiple ? wxFD_MULTIPLE : 0));
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

Unidlg2Test::Unidlg2Test(wxWindow* parent, wxWindowID id)
    : wxDialog(parent, id, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_boxesSizer = new wxBoxSizer(wxVERTICAL);
    top->Add(m_boxesSizer, 1, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_saveButton = new wxButton(this, wxID_ANY, "Save prj");
    m_okButton = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    buttons->Add(m_saveButton, 0, wxRIGHT, 6);
    buttons->AddStretchSpacer();
    buttons->Add(m_okButton, 0, wxRIGHT, 6);
    buttons->Add(cancel);
    top->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizer(top);
    m_saveButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); });
}

Unidlg2Test::~Unidlg2Test() = default;

void Unidlg2Test::setDialogType(const wxString& kind)
{
    struct Kind
    {
        const char* name;
        std::vector<const char*> types;
        std::vector<std::pair<const char*, const char*>> boxes;
    };
    static const Kind kinds[] = {
        {"config",
         {"base", "header", "config"},
         {{"base", "Base"}, {"header", "Base"}, {"config", "Config Files"}}},
        {"config_upload",
         {"base", "header", "config_download", "config"},
         {{"base", "Base"}, {"header", "Base"}, {"config", "Config Files"}}},
        {"config_download",
         {"base", "config_download"},
         {{"base", "Base"}, {"config_download", "Config Files"}}},
        {"firmware",
         {"base", "firmware", "firmware_patch"},
         {{"base", "Base"}, {"firmware", "Base"}, {"firmware_patch", "Patch Files"}}},
    };
    for (const Kind& k : kinds)
    {
        if (kind != k.name)
            continue;
        for (const char* type : k.types)
            m_types.Add(type);
        for (const auto& [type, box] : k.boxes)
        {
            m_typeBoxes[type] = box;
            if (!m_boxGrids.count(box))
                addBox(box);
        }
    }
}

void Unidlg2Test::setButtonOK(const wxString& label)
{
    m_okButton->SetLabel(label);
}

void Unidlg2Test::addBox(const wxString& name)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, name);
    auto* grid = new wxFlexGridSizer(6, 4, 6);
    grid->AddGrowableCol(4, 1);
    box->Add(grid, 1, wxEXPAND | wxALL, 4);
    m_boxesSizer->Add(box, 0, wxEXPAND | wxBOTTOM, 6);
    m_boxGrids[name] = grid;
    m_boxOrder.push_back(name);
    m_currBoxName = name;
}

void Unidlg2Test::addAddLineRow(const wxString& box)
{
    wxFlexGridSizer* grid = m_boxGrids[box];
    m_addButton = new wxButton(this, wxID_ANY, "Add", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_addCombo = new wxComboBox(this, wxID_ANY, "Config", wxDefaultPosition, wxSize(160, -1), 0, nullptr,
                                wxCB_DROPDOWN, wxDefaultValidator, "ADD_LINE_COMBO");
    grid->Add(m_addButton, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_addCombo, 0, wxALIGN_CENTER_VERTICAL);
    for (int i = 0; i < 4; ++i)
        grid->AddSpacer(0);
    m_addButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddLine(); });
}

void Unidlg2Test::loadProject(FirmwareConfigItemArray items)
{
    m_items = items;
    bool configLines = false;
    for (size_t i = 0; i < m_items.size(); ++i)
    {
        FirmwareConfigItem* item = m_items[i];
        if (!item || item->m_editState == FirmwareConfigItem::EDIT_DELETED)
            continue;
        if (item->m_name == "Base")
            m_defaultParent = item;
        const auto box = m_typeBoxes.find(item->m_type);
        if (box == m_typeBoxes.end())
            continue;
        if (item->m_type == "config" && !configLines)
        {
            addAddLineRow(box->second);
            configLines = true;
        }
        item->m_isLast = i + 1 == m_items.size();
        addLine(item, box->second);
    }
    const auto configBox = m_typeBoxes.find("config");
    if (!configLines && configBox != m_typeBoxes.end())
        addAddLineRow(configBox->second);
    // Lines added by the user go to the configuration box whatever the project's order.
    if (configBox != m_typeBoxes.end())
        m_currBoxName = configBox->second;
    refreshAllBitmap();
    Fit();
}

void Unidlg2Test::addLine(FirmwareConfigItem* item, const wxString& box)
{
    wxFlexGridSizer* grid = m_boxGrids[box];
    auto line = std::make_unique<Line>();
    Line* l = line.get();
    l->item = item;
    l->box = box;
    if (item->m_type == "config" || item->m_type == "firmware_patch")
    {
        auto* remove = new wxButton(this, wxID_ANY, "X", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        remove->Bind(wxEVT_BUTTON, [this, l](wxCommandEvent&) { OnDelete(l); });
        l->remove = remove;
    }
    else
        l->remove = new wxStaticText(this, wxID_ANY, wxString());
    l->label = new wxStaticText(this, wxID_ANY, item->m_name);
    if (!item->m_mandatory && !item->m_group.empty())
    {
        // The first line of a group starts a new group of radio buttons.
        bool first = true;
        for (const auto& other : m_lines)
            if (other->item->m_group == item->m_group)
                first = false;
        auto* radio = new wxRadioButton(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                        first ? wxRB_GROUP : 0, wxDefaultValidator, item->m_name + "_chkbox");
        radio->SetValue(item->m_active);
        if (item->m_active)
            m_lastRadio[item->m_group] = l;
        radio->Bind(wxEVT_RADIOBUTTON, [this, l](wxCommandEvent&) { OnChoice(l); });
        l->choice = radio;
    }
    else if (!item->m_mandatory)
    {
        auto* check = new wxCheckBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, item->m_name + "_chkbox");
        check->SetValue(item->m_active);
        check->Bind(wxEVT_CHECKBOX, [this, l](wxCommandEvent&) { OnChoice(l); });
        l->choice = check;
    }
    else
        l->choice = new wxStaticText(this, wxID_ANY, wxString());
    l->mark = new wxStaticText(this, wxID_ANY, kInvalid, wxDefaultPosition, wxDefaultSize, 0,
                               item->m_name + "_bmap");
    l->text = new wxTextCtrl(this, wxID_ANY, item->m_value, wxDefaultPosition, wxSize(360, -1), 0,
                             wxDefaultValidator, item->m_name + "_ctrl");
    l->text->Enable(item->m_mandatory || item->m_active);
    l->browse = new wxButton(this, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT,
                             wxDefaultValidator, item->m_name + "_button");
    for (wxWindow* window :
         {l->remove, static_cast<wxWindow*>(l->label), l->choice, static_cast<wxWindow*>(l->mark),
          static_cast<wxWindow*>(l->text), static_cast<wxWindow*>(l->browse)})
        grid->Add(window, 0, wxALIGN_CENTER_VERTICAL | (window == l->text ? wxEXPAND : 0));
    // Bound after the initial text: filling changes no item.
    l->text->Bind(wxEVT_TEXT, [this, l](wxCommandEvent&) { OnTextChange(l); });
    l->browse->Bind(wxEVT_BUTTON, [this, l](wxCommandEvent&) { OnBrowse(l); });
    m_lines.push_back(std::move(line));
}

bool Unidlg2Test::hasLineNamed(const wxString& box, const wxString& name) const
{
    for (const auto& line : m_lines)
        if (line->box == box && line->item->m_editState != FirmwareConfigItem::EDIT_DELETED &&
            line->item->m_name == name)
            return true;
    return false;
}

void Unidlg2Test::markChanged(FirmwareConfigItem* item)
{
    // A line added in this dialog stays new: the project saver adds only new lines.
    if (item->m_editState != FirmwareConfigItem::EDIT_ADDED)
        item->m_editState = FirmwareConfigItem::EDIT_CHANGED;
}

void Unidlg2Test::OnTextChange(Line* line)
{
    if (line->item->m_editState == FirmwareConfigItem::EDIT_DELETED)
        return;
    line->item->m_value = line->text->GetValue();
    markChanged(line->item);
    refreshAllBitmap();
}

void Unidlg2Test::OnChoice(Line* line)
{
    FirmwareConfigItem* item = line->item;
    if (auto* radio = dynamic_cast<wxRadioButton*>(line->choice))
    {
        if (!radio->GetValue())
            return;
        item->m_active = true;
        markChanged(item);
        line->text->Enable(true);
        const auto last = m_lastRadio.find(item->m_group);
        if (last != m_lastRadio.end() && last->second != line)
        {
            last->second->item->m_active = false;
            markChanged(last->second->item);
            last->second->text->Enable(false);
        }
        m_lastRadio[item->m_group] = line;
    }
    else if (auto* check = dynamic_cast<wxCheckBox*>(line->choice))
    {
        item->m_active = check->GetValue();
        markChanged(item);
        line->text->Enable(item->m_active);
    }
    refreshAllBitmap();
}

void Unidlg2Test::OnBrowse(Line* line)
{
    FirmwareConfigItem* item = line->item;
    wxString folder = item->getListDir();
    if (!item->m_isFile)
    {
        const wxString chosen =
            fileChooser() ? fileChooser()("Directory select:", folder, wxString())
                          : Helper::ChooseDirectory(this, "Directory select:", folder, folder, false);
        if (!chosen.empty())
            line->text->SetValue(
                wxFileName::DirName(chosen).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
        return;
    }
    wxString filter = "*.*";
    if (item->m_type == "firmware")
        filter = "Hex files (*.hex)|*.hex|All files (*.*)|*.*";
    else if (item->m_type == "firmware_patch")
    {
        const bool air = item->m_name == "Air patch file";
        filter = air ? "Air patch files (*.air)|*.air|All files (*.*)|*.*"
                     : "Coolant patch files (*.clt)|*.clt|All files (*.*)|*.*";
        const wxString sub = air ? "matfactor" : "coolantfactor";
        if (!folder.Contains(sub))
            folder += wxFileName::GetPathSeparator() + sub;
    }
    else if (item->m_type == "config")
        filter = "*.txt";
    const wxString chosen = k7FileDialog("File select:", folder, filter, false);
    // A cancelled choice changes nothing.
    if (chosen.empty())
        return;
    item->m_active = true;
    line->text->Enable(true);
    wxFileName path(chosen);
    const wxString base = item->getRelativeTo();
    if (!base.empty() && chosen.StartsWith(base))
        path.MakeRelativeTo(base);
    line->text->SetValue(path.GetFullPath());
    if (auto* check = dynamic_cast<wxCheckBox*>(line->choice))
        check->SetValue(true);
}

void Unidlg2Test::OnAddLine()
{
    const wxString name = m_addCombo ? m_addCombo->GetValue().Trim(true).Trim(false) : wxString();
    if (name.empty())
        return;
    if (hasLineNamed(m_currBoxName, name) || name == "addNewLine BUTTON" || name == "CAPTION")
    {
        wxMessageBox("Config name: \"" + name + "\" already exist!\nPlease give/select unique name!\n",
                     "Add new line error!", wxOK | wxICON_ERROR | wxSTAY_ON_TOP, this);
        return;
    }
    auto item = std::make_unique<FirmwareConfigItem>();
    item->m_name = name;
    item->m_type = "config";
    item->m_active = item->m_validate = item->m_isFile = true;
    item->m_relativeTo = m_defaultParent;
    item->m_parentName = m_defaultParent ? m_defaultParent->m_name : wxString();
    item->m_editState = FirmwareConfigItem::EDIT_ADDED;
    m_items.Add(item.get());
    addLine(item.get(), m_currBoxName);
    m_addedItems.push_back(std::move(item));
    Layout();
    Fit();
}

void Unidlg2Test::OnDelete(Line* line)
{
    if (line->item->m_editState == FirmwareConfigItem::EDIT_DELETED)
        return;
    for (wxWindow* window :
         {line->remove, static_cast<wxWindow*>(line->label), line->choice, static_cast<wxWindow*>(line->mark),
          static_cast<wxWindow*>(line->text), static_cast<wxWindow*>(line->browse)})
    {
        m_boxGrids[line->box]->Detach(window);
        window->Hide();
    }
    line->item->m_editState = FirmwareConfigItem::EDIT_DELETED;
    Layout();
}

void Unidlg2Test::OnSave()
{
    if (!m_prjCfgSaver)
    {
        Logger::log(LOG_MESSAGE, "Unidlg2Test::OnButton idSaveProject m_prjCfgSaver = NULL !!!");
        return;
    }
    if (!m_prjCfgSaver->SaveConfig(m_items))
    {
        wxString why;
        if (auto* project = dynamic_cast<Project*>(m_prjCfgSaver))
            why = "\n" + wxJoin(project->saveProblems(), '\n', 0);
        wxMessageBox("The project could not be saved completely." + why, "Error", wxOK | wxICON_ERROR, this);
    }
}

void Unidlg2Test::refreshAllBitmap()
{
    bool allValid = true;
    for (const auto& line : m_lines)
    {
        const FirmwareConfigItem* item = line->item;
        if (item->m_editState == FirmwareConfigItem::EDIT_DELETED)
            continue;
        const wxString path = item->getAbsolutePath();
        const bool valid = item->m_isFile ? wxFileName::FileExists(path) : wxFileName::DirExists(path);
        line->mark->SetLabel(valid ? kValid : kInvalid);
        line->mark->SetForegroundColour(valid ? wxColour(0, 140, 0) : wxColour(200, 0, 0));
        auto* check = dynamic_cast<wxCheckBox*>(line->choice);
        const bool mandatory = !check && !dynamic_cast<wxRadioButton*>(line->choice);
        if (!valid && (mandatory || (check && check->GetValue())))
            allValid = false;
    }
    m_okButton->Enable(allValid);
}

wxArrayString Unidlg2Test::getFiles(const wxString& type) const
{
    wxArrayString files;
    for (const FirmwareConfigItem* item : m_items)
        if (item && item->m_type == type && item->m_editState != FirmwareConfigItem::EDIT_DELETED &&
            item->m_active)
            files.Add(item->getAbsolutePath());
    return files;
}

wxArrayString Unidlg2Test::getDownloadConfigFiles() const
{
    wxArrayString files;
    for (const FirmwareConfigItem* item : m_items)
        if (item && item->m_type == "config_download" &&
            item->m_editState != FirmwareConfigItem::EDIT_DELETED)
            files.Add(item->getAbsolutePath());
    return files;
}

wxString Unidlg2Test::getHeaderFile() const
{
    for (const FirmwareConfigItem* item : m_items)
        if (item && item->m_type == "header" && item->m_editState != FirmwareConfigItem::EDIT_DELETED)
            return item->getAbsolutePath();
    return wxString();
}
