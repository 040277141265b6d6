#include "app/ProjectWindows.h"

#include "app/LaterWindows.h"
#include "app/MainFrame.h"
#include "common/DirHelper.h"
#include "config/ErrorPresenter.h"
#include "projects/ProjectManager.h"
#include "projects/ui/ProjectFilesPrompter.h"

#include <wx/filedlg.h>
#include <wx/menu.h>

wxString RecentProjectLabel(int index, const wxString& path)
{
    return "&" + wxString::Format("%i  ", index) + path + "\t";
}

void SortRecentProjects(MainFrame* frame, Project* project)
{
    ProjectManager* manager = ProjectHelper::m_projectManager;
    wxMenu* menu = frame ? frame->GetRecentProjectsMenu() : nullptr;
    if (!manager || !menu)
        return;
    if (project)
        manager->SetCurrPrj(project);
    for (Project* loaded : manager->projects())
        if (loaded->m_menuId != -1 && menu->FindItem(loaded->m_menuId))
            menu->Destroy(loaded->m_menuId);
    int position = 0;
    for (Project* loaded : manager->projects())
    {
        if (loaded->m_menuId == -1)
        {
            loaded->m_menuId = wxWindow::NewControlId();
            const int id = loaded->m_menuId;
            frame->Bind(
                wxEVT_MENU,
                [frame, id](wxCommandEvent&) {
                    ProjectManager* projects = ProjectHelper::m_projectManager;
                    Project* chosen = projects ? projects->GetProjectByMenuID(id) : nullptr;
                    if (!chosen)
                        return;
                    SortRecentProjects(frame, chosen);
                    frame->UploadConfigFromProject(chosen);
                },
                id);
        }
        menu->Append(loaded->m_menuId, RecentProjectLabel(position++, loaded->m_path), loaded->m_name);
    }
}

void RegisterProjectWindows()
{
    // The project dialog of the configuration upload is the file-set dialog over the current project; a
    // prompter installed before (a test's) stays.
    static ProjectFilesPrompter prompter;
    if (FirmwareUiPrompter* previous = FirmwareUiPrompter::install(&prompter))
        FirmwareUiPrompter::install(previous);
    LaterWindows::RegisterWindow("ProjectConfigUpload", [](wxWindow* parent, const wxVariantHash& args) {
        auto* frame = dynamic_cast<MainFrame*>(parent);
        ProjectManager* manager = ProjectHelper::m_projectManager;
        if (!frame || !manager)
            return false;
        wxVariantHash given(args);
        const auto file = given.find("file");
        wxString path;
        if (file != given.end())
            path = file->second.GetString();
        else
        {
            wxFileDialog dialog(
                parent, "Open",
                DirHelper::GetPath(DH_DEFAULT_FW_CONFIGS, true) + "audi" + wxFileName::GetPathSeparator(),
                wxString(), "QuorDesk project (*.quorprj)|*.quorprj", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
            if (dialog.ShowModal() != wxID_OK)
                return true;
            path = dialog.GetPath();
        }
        Project* project = manager->GetProjectByPath(path);
        if (!project)
        {
            wxString why;
            if (std::unique_ptr<Project> loaded = Project::Load(path, &why))
            {
                manager->InsertProject(std::move(loaded), int(manager->projects().size()));
                project = manager->GetProjectByPath(path);
            }
            else
            {
                ErrorPresenter::get().showError("Error", "The project could not be opened:\n" + why);
                return true;
            }
        }
        SortRecentProjects(frame, project);
        frame->UploadConfigFromProject(project);
        return true;
    });
}
