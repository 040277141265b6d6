/*
 * Talks to the user about bringing in settings from an older installation and about restoring a
 * backup, while UpdateImporter does the work on the files. Questions, errors and the folder choice
 * pass through the prompter current at that moment, so replacing it redirects them all. The two
 * commands run as a chain of steps, where a refusal or a failed check of the backup ends the
 * command early. The progress window is separate from the prompter and exists between
 * BackupStarted and BackupEnded.
 */
#include "web/ui/UpdateImporterWindows.h"

#include "canvas/bcMessageDialog.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/ui/ModalQueue.h"

#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/progdlg.h>

namespace {
ImportPrompter s_real;
// Null means that s_real answers.
ImportPrompter* s_installed = nullptr;

const char* const IMPORT_QUESTION =
    "Please note that structure of the databases may have been changed,\nso some files may be unusable after "
    "importing the old files\n(Using very old versions of QuorDesk). In this case you have to restore\nthe "
    "backup files of the current installation\n\nWould you like to continue and import the files\nfrom the "
    "old "
    "installation?";
} // namespace

int ImportPrompter::box(wxWindow* parent, const wxString& message, const wxString& caption, long style)
{
    return bcMessageBox(message, caption, style, MsgDlgExtraButtonsObjArray(), parent);
}

// On cancel the caller's folder keeps its old value.
bool ImportPrompter::chooseFolder(wxWindow* parent, const wxString& title, wxString& folder)
{
    wxDirDialog dialog(parent, title, wxEmptyString);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    folder = dialog.GetPath();
    return true;
}

ImportPrompter& ImportPrompter::get()
{
    return s_installed ? *s_installed : s_real;
}

// The returned pointer lets a caller put the former state back. Starting from the real boxes,
// install(&a) returns null, and passing that null to install later restores them and returns &a.
// The installed prompter must stay alive until it is replaced.
ImportPrompter* ImportPrompter::install(ImportPrompter* prompter)
{
    ImportPrompter* previous = s_installed;
    s_installed = prompter;
    return previous;
}

UpdateImporterWindows::~UpdateImporterWindows()
{
    // Covers an object that goes away in the middle of a backup.
    if (m_progressDialog)
        m_progressDialog->Destroy();
}

void UpdateImporterWindows::BackupStarted(const wxString& title, const wxString& message)
{
    // A second start without an end in between replaces the window instead of leaking it.
    if (m_progressDialog)
        m_progressDialog->Destroy();
    // The window is driven by Pulse, which never reaches the maximum of 100, so automatic hiding
    // does not come into play and BackupEnded has to take the window down.
    m_progressDialog = new wxProgressDialog(title, message, 100, ModalQueue::OwnerFor(nullptr),
                                            wxPD_APP_MODAL | wxPD_AUTO_HIDE);
}

void UpdateImporterWindows::BackupProgress()
{
    // Pulse moves the bar without a value, as the importer reports activity and no amount.
    if (m_progressDialog)
        m_progressDialog->Pulse();
}

void UpdateImporterWindows::BackupEnded()
{
    if (!m_progressDialog)
        return;
    m_progressDialog->Destroy();
    // Cleared so that the destructor and late progress calls do not touch the destroyed window.
    m_progressDialog = nullptr;
}

void UpdateImporterWindows::Message(const wxString& caption, const wxString& text, long style)
{
    ImportPrompter::get().box(nullptr, text, caption, style);
}

void ImportAfterInstall(wxWindow* parent)
{
    ImportPrompter& prompter = ImportPrompter::get();
    // No is the default button, so pressing Enter by habit imports nothing. Up to the folder
    // choice, leaving has no effect on the importer.
    if (prompter.box(parent, IMPORT_QUESTION, "Information", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) !=
        wxYES)
        return;
    wxString folder;
    if (!prompter.chooseFolder(parent, "Select QuorDesk installation directory", folder))
        return;
    UpdateImporter* importer = UpdateImporter::getInstance();
    // A refused folder is reported but does not end the command.
    if (!importer->SetOldInstallationDir(folder))
        prompter.box(parent,
                     "No QuorDesk installation found in the given directory\nNo files will be imported",
                     "Error", wxOK | wxICON_ERROR);
    // The current settings are backed up either way: the backup is what a later restore brings back.
    importer->CreateBackup();
}

void RestoreBackup(wxWindow* parent)
{
    ImportPrompter& prompter = ImportPrompter::get();
    const wxString backup = DirHelper::GetPath(DH_CONFIG, true) + UpdateImporter::BACKUP_NAME;
    if (!wxFileName::FileExists(backup))
    {
        prompter.box(parent, "No backup file found in the config directory", "Error", wxOK | wxICON_ERROR);
        return;
    }
    // A damaged backup is refused now, while the user can still be told, not at the exit.
    wxString error;
    // On failure the reason comes back in error; it is logged as it is, and the box adds that
    // nothing will be restored.
    if (!UpdateImporter::CheckBackup(backup, &error))
    {
        Logger::log(LOG_ERROR, error);
        prompter.box(parent, error + "\nNothing will be restored", "Error", wxOK | wxICON_ERROR);
        return;
    }
    // This records the request for later and leaves the current settings in use, which is why the
    // user is told to restart.
    UpdateImporter::getInstance()->SetRestoreBackupFlag(backup);
    prompter.box(parent, "You need to restart QuorDesk to restore the backup", "Information",
                 wxOK | wxICON_INFORMATION);
}
