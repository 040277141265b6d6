// The settings importer: carries the hot-key databases and settings files of an older installation into
// this one at program exit, after a backup "cfgbkup.zip" of the files it will replace, and restores that
// backup at exit when asked. Headless; its progress and messages reach the user through UpdateImporterUi.
#pragma once

#include "common/GeneralEvent.h"
#include "common/Observable.h"

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

class wxZipArchiveCreator;

/// What the user sees of the backup: a progress window while it is written and the closing message.
class UpdateImporterUi
{
public:
    virtual ~UpdateImporterUi() = default;
    virtual void BackupStarted(const wxString& title, const wxString& message) = 0;
    /// The job wrote another piece; the size of the whole is not known to the user.
    virtual void BackupProgress() = 0;
    virtual void BackupEnded() = 0;
    /// A modal message with the framework's box style (wxOK, wxICON_ERROR and the like).
    virtual void Message(const wxString& caption, const wxString& text, long style) = 0;
};

class UpdateImporter : public wxEvtHandler, public ObserverBase
{
public:
    /// The backup archive in the config folder.
    static const char* const BACKUP_NAME;

    /// The single importer, created on first use.
    static UpdateImporter* getInstance();
    /// Installs the window side (not owned); null sends the messages to the program log.
    static void SetUi(UpdateImporterUi* ui);

    /// Accepts `dir` as an older installation when it holds the program ("quorDesk.exe" or "quordesk") or
    /// a "config" folder: remembers it, marks the import as pending and lists the files to carry over.
    /// False changes nothing.
    bool SetOldInstallationDir(const wxString& dir);
    /// Starts writing the backup of the files the import replaces, on a worker.
    void CreateBackup();
    void OnProgressEvent(ProgressEvent& event);
    /// The import at exit: only after this run's backup was written. False when nothing was imported
    /// for that reason, or when a file that exists in the old installation could not be brought over.
    bool ApplyUpdate();

    /// The backup archive to restore at exit; the caller checked it (CheckBackup).
    void SetRestoreBackupFlag(const wxString& path) { m_restoreBackupFile = path; }
    bool NeedsBackupRestore() const { return !m_restoreBackupFile.empty(); }
    bool NeedsUpdate() const { return m_needsUpdate; }
    /// The restore at exit: the archive is unpacked beside the config folder's files and only a complete,
    /// undamaged unpacking replaces them, each file by a rename. False when nothing or not all was restored.
    bool DoRestore();
    /// The restore's progress: {"percent", "filename"} of each restored file.
    void notify(wxVariantHash& values) override;

    /// Whether `path` is a readable backup archive: every entry reads back with its check sum and there is
    /// at least one file. On false, `error` says why.
    static bool CheckBackup(const wxString& path, wxString* error);

    const wxString& GetOldInstallationDir() const { return m_oldInstallationDir; }
    const wxArrayString& GetHotkeyFiles() const { return m_hotkeyFiles; }
    const wxArrayString& GetConfigFiles() const { return m_configFiles; }
    bool IsBackupRunning() const { return m_zipCreator != nullptr; }
    bool IsBackupCreated() const { return m_backupCreated; }

    /// A fresh importer in place of the program's for the life of the object (tests).
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        UpdateImporter* m_previous;
    };

    ~UpdateImporter() override;

private:
    UpdateImporter();
    void _Init();
    /// Reads every entry of the backup through; the number of files in `fileCount` when it is sound.
    static bool readBackup(const wxString& path, int* fileCount, wxString* error);
    void message(const wxString& caption, const wxString& text, long style);

    wxString m_oldInstallationDir;
    wxArrayString m_hotkeyFiles;
    wxArrayString m_configFiles;
    wxString m_restoreBackupFile;
    bool m_backupCreated = false;
    bool m_needsUpdate = false;
    wxZipArchiveCreator* m_zipCreator = nullptr;
    /// Where the job writes; renamed onto the backup only once the whole archive is on disk.
    wxString m_partialBackup;
};
