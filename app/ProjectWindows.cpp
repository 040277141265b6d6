/*
 * Registers the windows that open, create, choose and show firmware projects, and keeps the
 * recent-projects menu in step with the project manager. Each window callback fetches the manager
 * through ProjectHelper when it runs and gives up with false if what it needs is absent. Opening,
 * creating and choosing all end in SortRecentProjects, which makes the project current and
 * rebuilds the menu. Opening a file or clicking a recent item then goes on to the configuration
 * upload, while the wizard and the chooser stop at the change of current project.
 */
#include "app/ProjectWindows.h"

#include "app/MainFrame.h"
#include "app/QuorDeskController.h"
#include "app/WindowRegistry.h"
#include "common/DirHelper.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"
#include "projects/ProjectManager.h"
#include "projects/ui/ProjectDialogs.h"
#include "projects/ui/ProjectFilesPrompter.h"
#include "projects/ui/ProjectSettingsFrame.h"
#include "projects/ui/ProjectWizard.h"

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

// The ampersand makes the first digit of the index the item's keyboard mnemonic: index 0 with path
// "a.quorprj" gives "&0  a.quorprj" plus a tab. wxMenu reads what follows a tab as the
// accelerator, here left empty.
wxString RecentProjectLabel(int index, const wxString& path)
{
    return "&" + wxString::Format("%i  ", index) + path + "\t";
}

void SortRecentProjects(MainFrame* frame, Project* project)
{
    ProjectManager* manager = ProjectHelper::m_projectManager;
    wxMenu* menu = frame ? frame->GetRecentProjectsMenu() : nullptr;
    // Without a manager or menu nothing happens at all: a given project is not made current
    // either.
    if (!manager || !menu)
        return;
    // A null project only rebuilds the menu; the current project stays as it is.
    if (project)
    {
        manager->SetCurrPrj(project);
        manager->UpdateStatusBar();
    }
    // All old items go before any is added, so the second loop can append them in the manager's
    // present order. The ids stay in the projects, which keeps the handlers bound to them valid.
    // FindItem guards Destroy against an id that this menu does not hold.
    for (Project* loaded : manager->projects())
        if (loaded->m_menuId != -1 && menu->FindItem(loaded->m_menuId))
            menu->Destroy(loaded->m_menuId);
    int position = 0;
    for (Project* loaded : manager->projects())
    {
        // An id of -1 marks a project never listed before. Reserving the id and binding its
        // handler happen once per project, since binding again on every rebuild would run the
        // upload several times for one click.
        if (loaded->m_menuId == -1)
        {
            loaded->m_menuId = wxWindow::NewControlId();
            const int id = loaded->m_menuId;
            frame->Bind(
                wxEVT_MENU,
                [frame, id](wxCommandEvent&) {
                    ProjectManager* projects = ProjectHelper::m_projectManager;
                    // The handler captures the id rather than the project pointer and looks the
                    // project up at the click, so a project the manager no longer finds is
                    // ignored.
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
    // install() returns the prompter it replaced, which is how an earlier one is detected and put
    // back. The local one is static because its address stays installed after this function
    // returns.
    if (FirmwareUiPrompter* previous = FirmwareUiPrompter::install(&prompter))
        FirmwareUiPrompter::install(previous);
    // False means the window could not be opened for lack of a main frame or manager; a cancelled
    // dialog or a reported load error counts as handled and returns true.
    WindowRegistry::RegisterWindow("ProjectConfigUpload", [](wxWindow* parent, const wxVariantHash& args) {
        auto* frame = dynamic_cast<MainFrame*>(parent);
        ProjectManager* manager = ProjectHelper::m_projectManager;
        if (!frame || !manager)
            return false;
        wxVariantHash given(args);
        const auto file = given.find("file");
        wxString path;
        // Any "file" entry skips the dialog, even one holding an empty string.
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
        // A project already loaded under this path is used again, without reading its file a
        // second time.
        Project* project = manager->GetProjectByPath(path);
        if (!project)
        {
            wxString why;
            if (std::unique_ptr<Project> loaded = Project::Load(path, &why))
            {
                // The move hands ownership to the manager, so the pointer is fetched again by
                // path. The size as index appends: with three projects loaded, the new one goes in
                // at 3.
                manager->InsertProject(std::move(loaded), int(manager->projects().size()));
                project = manager->GetProjectByPath(path);
                // Told where the user looks, not only in the Log tab; the upload that follows may say more.
                const wxString told = "Project \"" + project->m_name + "\" loaded from " + path;
                UserLog::uLog(UL_OK, told + ".");
                if (wxStatusBar* status = frame->GetStatusBar())
                    status->SetStatusText(told, 0);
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

    // Tools > Projects: a new project file for the device's firmware ("Save and Load" makes it current),
    // the choice of the current one among the loaded projects, and the loaded project files as fields.
    WindowRegistry::RegisterWindow("ProjectWizard", [](wxWindow* parent, const wxVariantHash&) {
        auto* frame = dynamic_cast<MainFrame*>(parent);
        ProjectManager* manager = ProjectHelper::m_projectManager;
        QuorDeskController* controller = frame ? frame->GetController() : nullptr;
        if (!frame || !manager || !controller)
            return false;
        ProjectWizard wizard(*controller->getFirmwareInfo(), parent);
        const int answer = wizard.ShowModal();
        // An empty saved path means that no file was written, whatever button closed the wizard.
        if (wizard.savedPath().empty())
            return true;
        // Saved, but not with the answer that also loads: the project stays out of the manager and
        // the user is told how to open it.
        if (answer != wxID_APPLY)
        {
            ErrorPresenter::get().showInfo("New project",
                                           "The project was saved to " + wizard.savedPath() +
                                               ".\nTools > Projects > Choose project... loads it.");
            return true;
        }
        wxString why;
        Project* project = manager->GetProjectByPath(wizard.savedPath());
        if (!project)
        {
            std::unique_ptr<Project> loaded = Project::Load(wizard.savedPath(), &why);
            if (!loaded)
            {
                ErrorPresenter::get().showError("Error", "The project could not be opened:\n" + why);
                return true;
            }
            // Unlike an opened file, a new project goes in at the front of the list.
            manager->InsertProject(std::move(loaded), 0);
            project = manager->GetProjectByPath(wizard.savedPath());
        }
        SortRecentProjects(frame, project);
        ErrorPresenter::get().showInfo("New project", "The project \"" + project->m_name +
                                                          "\" was saved to " + wizard.savedPath() +
                                                          " and is the current project now.");
        return true;
    });
    WindowRegistry::RegisterWindow("ProjectChooserFrame", [](wxWindow* parent, const wxVariantHash&) {
        auto* frame = dynamic_cast<MainFrame*>(parent);
        ProjectManager* manager = ProjectHelper::m_projectManager;
        if (!frame || !manager)
            return false;
        ProjectChooserFrame chooser(manager, parent);
        if (chooser.ShowModal() == wxID_OK && chooser.chosenProject())
        {
            // Choosing starts no upload; it changes the current project and the menu order only.
            SortRecentProjects(frame, chooser.chosenProject());
            const wxString told = "The project \"" + chooser.chosenProject()->m_name + "\" (" +
                                  chooser.chosenProject()->m_path + ") is the current project now";
            UserLog::uLog(UL_OK, told + ".");
            if (wxStatusBar* status = frame->GetStatusBar())
                status->SetStatusText(told, 0);
        }
        return true;
    });
    WindowRegistry::RegisterWindow("ProjectSettingsFrame", [](wxWindow* parent, const wxVariantHash&) {
        ProjectManager* manager = ProjectHelper::m_projectManager;
        if (!manager)
            return false;
        // With an empty list there is no current project to show, so the user gets directions
        // instead of the dialog.
        if (manager->projects().empty())
        {
            ErrorPresenter::get().showInfo(
                "Project settings", "No project is loaded: make one with Tools > Projects > New project... "
                                    "or open one with Tools > Firmware > Audi config upload > Open...");
            return true;
        }
        ProjectSettingsFrame dialog(parent, manager->GetCurrPrj(), manager, 0);
        dialog.ShowModal();
        return true;
    });
}
