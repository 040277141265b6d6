#include "projects/ui/ProjectDialogs.h"

#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/Logger.h"
#include "common/ui/ProgramIcon.h"
#include "firstwindows/ConfigEditors.h"
#include "projects/Project.h"
#include "projects/ProjectManager.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace {
ProjectMessageBox& messageBox()
{
    static ProjectMessageBox box;
    return box;
}
} // namespace

void SetProjectMessageBox(ProjectMessageBox box)
{
    messageBox() = std::move(box);
}

int ProjectMessage(const wxString& text, const wxString& caption, long style, wxWindow* parent)
{
    if (messageBox())
        return messageBox()(text, caption, style, parent);
    return wxMessageBox(text, caption, style, parent);
}

NoProjectDialog::NoProjectDialog(wxWindow* parent, int id, const wxString& /*title*/, const wxPoint& pos,
                                 const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, "No project selected!", pos, size, style, name)
{
    setProgramIcon(this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX)),
              0, wxALL, 5);
    head->AddStretchSpacer();
    head->Add(new wxStaticText(this, wxID_ANY, "No project selected!", wxDefaultPosition, wxDefaultSize,
                               wxALIGN_CENTRE_HORIZONTAL),
              1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    top->Add(head, 0, wxEXPAND);
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, idOpen, "Open project..."), 0, wxALL, 5);
    buttons->Add(new wxButton(this, idRecent, "Select recent project..."), 0, wxALL, 5);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, idCancel, "Cancel"), 0, wxALL, 5);
    top->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(top);
    for (int button : {idOpen, idRecent, idCancel})
        Bind(wxEVT_BUTTON, &NoProjectDialog::OnButton, this, button);
}

void NoProjectDialog::OnButton(wxCommandEvent& event)
{
    EndModal(event.GetId());
}

const wxWindowID ProjectChooserFrame::idProjectList = wxWindow::NewControlId();

ProjectChooserFrame::ProjectChooserFrame(ProjectManager* manager, wxWindow* parent, int id,
                                         const wxString& title, const wxPoint& pos, const wxSize& size,
                                         long /*style*/, const wxString& name)
    : wxDialog(parent, id, title, pos, size,
               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxRESIZE_BORDER | wxCLIP_CHILDREN, name),
      m_manager(manager)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* label = new wxStaticText(this, wxID_ANY, "Select a project:");
    label->SetFont(label->GetFont().Bold());
    m_list = new wxListCtrl(this, idProjectList, wxDefaultPosition, wxSize(200, 150), wxLC_REPORT);
    m_list->InsertColumn(0, "Name");
    m_list->InsertColumn(1, "Path");
    auto* load = new wxButton(this, idLoad, "Load");
    auto* create = new wxButton(this, idCreate, "Create...");
    auto* cancel = new wxButton(this, idCancel, "Cancel");
    create->Disable();
    m_list->Bind(wxEVT_KEY_DOWN, &ProjectChooserFrame::OnKeyDown, this);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(label, 0, wxALL, 5);
    top->Add(m_list, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* button : {load, cancel, create})
        buttons->Add(button, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    top->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizer(top);
    top->Fit(this);
    top->SetSizeHints(this);

    for (int button : {idLoad, idCreate, idCancel})
        Bind(wxEVT_BUTTON, &ProjectChooserFrame::OnButton, this, button);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &ProjectChooserFrame::OnListAcitvated, this, idProjectList);

    InitList();
    LoadRecents();
}

bool ProjectChooserFrame::IsEmpty() const
{
    return m_list->GetItemCount() == 0;
}

void ProjectChooserFrame::InitList()
{
    Layout();
    const short width = static_cast<short>((m_list->GetSize().GetWidth() - 4) / 4);
    m_list->SetColumnWidth(0, width);
    m_list->SetColumnWidth(1, 3 * width);
}

void ProjectChooserFrame::LoadRecents()
{
    if (m_manager)
        for (Project* project : m_manager->projects())
            AddLineToList(project->m_name, project->m_path);
    // The projects saved in the user's projects folder are offered too, loaded when chosen.
    const wxString folder = DirHelper::GetPath(DH_PROJECTS, false);
    wxArrayString files;
    if (!folder.empty() && wxDirExists(folder))
        FileHelper::GetAllFiles(folder, &files, "*.quorprj", wxDIR_FILES);
    files.Sort();
    for (const wxString& file : files)
    {
        if (m_manager && m_manager->GetProjectByPath(file))
            continue;
        std::unique_ptr<Project> project = Project::Load(file);
        AddLineToList(project ? project->m_name : wxFileName(file).GetName(), file);
    }
    SelectLine(0, true);
}

void ProjectChooserFrame::AddLineToList(const wxString& name, const wxString& path)
{
    const long row = m_list->InsertItem(m_list->GetItemCount(), name);
    m_list->SetItem(row, 1, path);
    m_list->SetColumnWidth(0, wxLIST_AUTOSIZE);
    m_list->SetColumnWidth(1, wxLIST_AUTOSIZE);
    SetSize(m_list->GetColumnWidth(0) + m_list->GetColumnWidth(1) + 22, GetSize().GetHeight());
}

bool ProjectChooserFrame::SelectLine(long row, bool select)
{
    if (row < 0 || row >= m_list->GetItemCount())
        return false;
    m_list->SetItemState(row, select ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    Logger::log(LOG_MESSAGE, "ProjectChooserFrame::SelectLine: " + m_list->GetItemText(row, 0));
    return true;
}

void ProjectChooserFrame::SelectProject()
{
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
    {
        ProjectMessage(IsEmpty()
                           ? "There is no project to load: make one with Tools > Projects > New project..."
                           : "Select a project in the list first.",
                       "Choose project", wxOK | wxCENTRE, this);
        return;
    }
    const wxString path = m_list->GetItemText(row, 1);
    m_project = m_manager && !path.empty() ? m_manager->GetProjectByPath(path) : nullptr;
    // Why the row is no project, with the file it names: the user has to find the file to mend it.
    wxString why;
    if (!m_project && m_manager && !path.empty())
    {
        if (!wxFileName::FileExists(path))
            why = path + ": there is no such file";
        // A project of the projects folder not loaded yet.
        else if (std::unique_ptr<Project> loaded = Project::Load(path, &why))
        {
            m_manager->InsertProject(std::move(loaded), static_cast<int>(m_manager->projects().size()));
            m_project = m_manager->GetProjectByPath(path);
        }
    }
    if (m_project)
        EndModal(wxID_OK);
    else
        ProjectMessage(why.empty() ? wxString("Wrong project file") : "Wrong project file " + why,
                       "Project error", wxOK | wxCENTRE, this);
}

void ProjectChooserFrame::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == idLoad)
        SelectProject();
    else if (event.GetId() == idCancel)
        EndModal(wxID_CANCEL);
}

void ProjectChooserFrame::OnListAcitvated(wxListEvent& /*event*/)
{
    SelectProject();
}

void ProjectChooserFrame::OnKeyDown(wxKeyEvent& event)
{
    Logger::log(LOG_MESSAGE, wxString::Format("ProjectChooserFrame::OnListKeyDown = %i", event.GetKeyCode()));
    if (event.GetKeyCode() == WXK_ESCAPE)
    {
        wxCommandEvent cancel(wxEVT_BUTTON, idCancel);
        cancel.SetEventObject(this);
        wxPostEvent(this, cancel);
    }
    event.Skip();
}

SessionSelectFrame::SessionSelectFrame(wxWindow* parent, int id, const wxString& title)
    : wxFrame(parent, id, title)
{
    auto* holder =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_panel = new SessionSelectPanel(holder, wxID_ANY, "Project");
    sizer->Add(m_panel, 0, wxEXPAND | wxALL, 5);
    holder->SetSizer(sizer);
    m_panel->m_observers.Add(this);
    sizer->Fit(holder);
    SetClientSize(holder->GetSize());
    SetMinSize(GetSize());
}

SessionSelectFrame::~SessionSelectFrame()
{
    const int at = m_panel->m_observers.Index(this);
    if (at != wxNOT_FOUND)
        m_panel->m_observers.RemoveAt(at);
}
