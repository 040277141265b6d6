#include "projects/ui/ProjectFilesPrompter.h"

#include "projects/ProjectManager.h"
#include "projects/ui/Unidlg2Test.h"

namespace {
ProjectFilesPrompter::Shower& shower()
{
    static ProjectFilesPrompter::Shower show;
    return show;
}
} // namespace

void ProjectFilesPrompter::SetShower(Shower show)
{
    shower() = std::move(show);
}

bool ProjectFilesPrompter::chooseProjectFiles(wxWindow* parent, const wxString& type, const wxString& title,
                                              const wxString& okLabel, const FirmwareConfigItemArray& items,
                                              wxArrayString& files)
{
    Unidlg2Test dialog(parent, wxID_ANY);
    dialog.setDialogType(type);
    dialog.SetLabel(title);
    dialog.setButtonOK(okLabel);
    Project* project =
        ProjectHelper::m_projectManager ? ProjectHelper::m_projectManager->GetCurrPrj() : nullptr;
    dialog.m_prjCfgSaver = project;
    dialog.loadProject(project ? project->CreateFirmwareConfigItems(dialog.m_types) : items);
    const int answer = shower() ? shower()(dialog) : dialog.ShowModal();
    if (answer != wxID_OK)
        return false;
    files = dialog.getConfigFiles();
    return true;
}
