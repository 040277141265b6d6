// The windows of the settings import: the boxes and the folder chooser behind one replaceable prompter,
// the backup's progress window, and the main window's two commands (import an older installation,
// restore the backup).
#pragma once

#include "config/UpdateImporter.h"

class wxProgressDialog;
class wxWindow;

/// The boxes and the chooser of the import, replaceable so that a scripted prompter can answer them.
class ImportPrompter
{
public:
    virtual ~ImportPrompter() = default;

    /// A modal message box with the framework's style flags; the pressed button (wxYES, wxNO, wxOK ...).
    virtual int box(wxWindow* parent, const wxString& message, const wxString& caption, long style);
    /// A folder chooser; true with the chosen folder when the user pressed OK.
    virtual bool chooseFolder(wxWindow* parent, const wxString& title, wxString& folder);

    /// The installed prompter, or the one that shows real boxes.
    static ImportPrompter& get();
    /// Makes `prompter` (not owned; null: the real boxes) the prompter; returns the one it replaces.
    static ImportPrompter* install(ImportPrompter* prompter);
};

/// The importer's window side: an application-modal progress window while the backup is written, its
/// messages through the prompter.
class UpdateImporterWindows : public UpdateImporterUi
{
public:
    ~UpdateImporterWindows() override;

    void BackupStarted(const wxString& title, const wxString& message) override;
    void BackupProgress() override;
    void BackupEnded() override;
    void Message(const wxString& caption, const wxString& text, long style) override;

    wxProgressDialog* GetProgressDialog() const { return m_progressDialog; }

private:
    wxProgressDialog* m_progressDialog = nullptr;
};

/// "Import configuration...": asks, lets the user choose the older installation, hands it to the importer
/// and writes the backup of the current settings; the files come over when the program exits.
void ImportAfterInstall(wxWindow* parent);
/// "Restore backup": checks the backup in the config folder and has it restored when the program exits.
void RestoreBackup(wxWindow* parent);
