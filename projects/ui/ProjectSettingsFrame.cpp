#include "projects/ui/ProjectSettingsFrame.h"

#include "common/Logger.h"
#include "common/wxXmlHelper.h"
#include "firmware/config/FirmwareStore.h"
#include "firmware/id/FirmwareVersion.h"
#include "projects/ProjectManager.h"
#include "projects/ui/ProjectDialogs.h"

#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
const char* const kRoot = "QuorDeskProjectFile";
const char* const kSettings = "ProjectSettings";

/// The element children of a node, comments and text left out.
std::vector<wxXmlNode*> elements(const wxXmlNode* parent)
{
    std::vector<wxXmlNode*> found;
    for (wxXmlNode* child = parent ? parent->GetChildren() : nullptr; child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE)
            found.push_back(child);
    return found;
}

// The settings' keys as the user reads them; the other pages show the file's own names.
wxString fieldLabel(const wxString& page, const wxString& key)
{
    if (page == kSettings)
    {
        if (key == "name")
            return "Name";
        if (key == "firmwareversion")
            return "Firmware version";
        if (key == "type")
            return "Table build";
    }
    return key;
}

// The table build as the project wizard offered it: "PS2" and "non-PS2" for the firmwares with the table
// variants (1.1.50 on), "12X12" and "16X14" before them. The file keeps the number.
wxString tableBuildText(const wxString& type, const wxString& version)
{
    const bool variants = FirmwareStore::Reaches(parseVersionText(version.Strip(wxString::both)),
                                                 FirmwareStore::DefaultLimits(), "tablevar");
    const bool build16 = type.Strip(wxString::both) == "1";
    if (variants)
        return build16 ? "non-PS2" : "PS2";
    return build16 ? "16X14" : "12X12";
}

// What a field shows of an attribute's value.
wxString fieldValue(const wxString& page, const wxXmlAttribute* attribute, const wxXmlNode* element)
{
    if (page == kSettings && attribute->GetName() == "type")
        return tableBuildText(attribute->GetValue(), element->GetAttribute("firmwareversion", "0.0.0"));
    return attribute->GetValue();
}
} // namespace

ProjectSettingsFrame::ProjectSettingsFrame(wxWindow* parent, Project* project, ProjectManager* manager,
                                           ProjectNodeTypes types)
    : m_manager(manager), m_types(types)
{
    if (!project && manager && !manager->projects().empty())
        project = manager->projects().front();
    Create(parent, wxID_ANY, project ? project->m_name : wxString(), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX);

    m_list = new wxListBox(this, idList);
    m_list->SetMinSize(wxSize(80, -1));
    m_path = new wxStaticText(this, wxID_ANY, wxString());
    m_notebook = new wxNotebook(this, idNotebook);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(m_path, 0, wxEXPAND | wxALL, 5);
    right->Add(m_notebook, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, idSave, "Save"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, idClose, "Close"), 0, wxALL, 5);
    right->Add(buttons, 0, wxALIGN_RIGHT);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_list, 0, wxEXPAND | wxALL, 5);
    top->Add(right, 1, wxEXPAND);
    SetSizer(top);

    Bind(wxEVT_BUTTON, &ProjectSettingsFrame::OnButton, this, idClose);
    Bind(wxEVT_BUTTON, &ProjectSettingsFrame::OnButton, this, idSave);
    Bind(wxEVT_LISTBOX, &ProjectSettingsFrame::OnListBoxSel, this, idList);

    Init(project);
    top->Fit(this);
}

void ProjectSettingsFrame::Init(Project* project)
{
    if (!m_manager || m_manager->projects().empty())
        return;
    for (Project* loaded : m_manager->projects())
        m_list->Append(loaded->m_name);
    m_list->SetSelection(0);
    LoadPrj(project, true);
}

void ProjectSettingsFrame::LoadPrj(Project* project, bool build)
{
    if (!project || !project->m_doc.GetRoot() || project->m_doc.GetRoot()->GetName() != kRoot)
        return;
    m_path->SetLabel(project->m_path);
    SetSize(GetBestSize());
    Logger::log(LOG_MESSAGE,
                wxString::Format("ProjectSettingsFrame::LoadPrj prj=%p", static_cast<void*>(project)));
    FillDlg(project, build);
}

void ProjectSettingsFrame::FillDlg(Project* project, bool build)
{
    SetProjectToTitle(project);
    if (!build)
        EnableTextControls(false);
    for (wxXmlNode* element : elements(project->m_doc.GetRoot()))
    {
        const wxString pageName = element->GetName();
        if ((m_types & ProjectNodeSettingsOnly) && pageName != kSettings)
            continue;
        wxPanel* page = nullptr;
        wxBoxSizer* pageSizer = nullptr;
        if (build)
        {
            m_items[pageName];
            page = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxNO_BORDER | wxTAB_TRAVERSAL);
            m_pages[pageName] = page;
            pageSizer = new wxBoxSizer(wxHORIZONTAL);
            m_notebook->AddPage(page, pageName, false);
        }
        auto groups = m_items.find(pageName);
        const std::vector<wxXmlNode*> children = elements(element);
        for (size_t at = 0; at < children.size(); ++at)
        {
            if (build)
            {
                groups->second.emplace_back();
                PropertyGuiItemHash& group = groups->second.back();
                auto* grid = new wxGridBagSizer();
                int row = 0;
                for (wxXmlAttribute* attribute = children[at]->GetAttributes(); attribute;
                     attribute = attribute->GetNext())
                {
                    // The table build is the project's own: Save keeps it, so it is not edited here.
                    const bool fixed = pageName == kSettings && attribute->GetName() == "type";
                    auto* text =
                        new wxTextCtrl(page, wxID_ANY, fieldValue(pageName, attribute, children[at]),
                                       wxDefaultPosition, wxSize(150, 25), fixed ? wxTE_READONLY : 0);
                    text->SetSize(text->GetBestSize());
                    auto* label = new wxStaticText(page, wxID_ANY, fieldLabel(pageName, attribute->GetName()),
                                                   wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
                    group[attribute->GetName()] = PropertyGuiItem{label, text};
                    grid->Add(label, wxGBPosition(row, 0), wxDefaultSpan,
                              wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 2);
                    grid->Add(text, wxGBPosition(row, 1), wxDefaultSpan, wxEXPAND | wxALL, 2);
                    ++row;
                }
                pageSizer->Add(grid, 0, wxALL, 3);
                continue;
            }
            // A later fill fills only the fields the first one built; the others are left out.
            if (groups == m_items.end() || at >= groups->second.size())
                continue;
            PropertyGuiItemHash& group = groups->second[at];
            for (wxXmlAttribute* attribute = children[at]->GetAttributes(); attribute;
                 attribute = attribute->GetNext())
            {
                auto item = group.find(attribute->GetName());
                if (item == group.end())
                    continue;
                item->second.text->Enable();
                item->second.text->ChangeValue(fieldValue(pageName, attribute, children[at]));
            }
        }
        if (build)
        {
            page->SetSizer(pageSizer);
            pageSizer->Fit(page);
        }
    }
    HideNotValidPages(project);
}

void ProjectSettingsFrame::SetProjectToTitle(Project* project)
{
    SetTitle(project->m_name + " settings");
}

void ProjectSettingsFrame::EnableTextControls(bool enable)
{
    for (auto& page : m_items)
        for (auto& group : page.second)
            for (auto& item : group)
                item.second.text->Enable(enable);
}

void ProjectSettingsFrame::HideNotValidPages(Project* project)
{
    std::vector<wxString> present;
    for (wxXmlNode* element : elements(project->m_doc.GetRoot()))
        present.push_back(element->GetName());
    for (auto& page : m_pages)
        if (std::find(present.begin(), present.end(), page.first) == present.end())
        {
            page.second->Hide();
            RemovePageByName(page.first, m_notebook);
        }
}

void ProjectSettingsFrame::RemovePageByName(const wxString& name, wxNotebook* notebook)
{
    for (size_t at = 0; at < notebook->GetPageCount(); ++at)
        if (notebook->GetPageText(at) == name)
        {
            notebook->RemovePage(at);
            return;
        }
}

void ProjectSettingsFrame::EnablePages(bool enable)
{
    for (auto& page : m_pages)
        page.second->Show(enable);
}

void ProjectSettingsFrame::RemovePages(wxNotebook* notebook)
{
    while (notebook->GetPageCount() > 0)
    {
        notebook->GetPage(0)->Hide();
        notebook->RemovePage(0);
    }
}

wxWindow* ProjectSettingsFrame::GetPageByName(const wxString& name, wxNotebook* notebook)
{
    for (size_t at = 0; at < notebook->GetPageCount(); ++at)
        if (notebook->GetPageText(at) == name)
            return notebook->GetPage(at);
    return nullptr;
}

wxTextCtrl* ProjectSettingsFrame::field(const wxString& page, size_t group, const wxString& attribute) const
{
    auto groups = m_items.find(page);
    if (groups == m_items.end() || group >= groups->second.size())
        return nullptr;
    auto item = groups->second[group].find(attribute);
    return item == groups->second[group].end() ? nullptr : item->second.text;
}

bool ProjectSettingsFrame::Save()
{
    Project* project = m_manager ? m_manager->GetProjectByPath(m_path->GetLabel()) : nullptr;
    wxXmlNode* set = project ? wxXmlHelper::GetNodeByName(
                                   "set", wxXmlHelper::GetNodeByName(kSettings, project->m_doc.GetRoot()))
                             : nullptr;
    wxTextCtrl* name = field(kSettings, 0, "name");
    wxTextCtrl* version = field(kSettings, 0, "firmwareversion");
    if (!set || !name || !version)
    {
        ProjectMessage("The project file has no name and firmware version to save.\n" + m_path->GetLabel(),
                       "Project error", wxOK | wxICON_ERROR | wxCENTRE, this);
        return false;
    }
    wxXmlHelper::SetPropVal(set, "name", name->GetValue(), true);
    project->m_name = name->GetValue();
    wxXmlHelper::SetPropVal(set, "firmwareversion", version->GetValue(), true);
    project->SetFwVers(version->GetValue());
    const bool saved = project->SaveSettings();
    m_manager->UpdateStatusBar();
    if (m_list->GetSelection() != wxNOT_FOUND)
        m_list->SetString(m_list->GetSelection(), project->m_name);
    SetProjectToTitle(project);
    if (!saved)
        ProjectMessage("Could not save the project file.\n" + project->m_path, "Project error",
                       wxOK | wxICON_ERROR | wxCENTRE, this);
    return saved;
}

void ProjectSettingsFrame::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == idClose)
        EndModal(wxID_OK);
    else if (event.GetId() == idSave)
        Save();
}

void ProjectSettingsFrame::OnListBoxSel(wxCommandEvent& event)
{
    const int at = event.GetSelection();
    const std::vector<Project*> projects = m_manager ? m_manager->projects() : std::vector<Project*>();
    if (at >= 0 && static_cast<size_t>(at) < projects.size())
        LoadPrj(projects[at], false);
}
