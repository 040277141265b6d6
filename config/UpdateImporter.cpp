#include "config/UpdateImporter.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/Logger.h"
#include "common/QuietWxLog.h"
#include "common/TextChars.h"
#include "common/ZipJobs.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const char* const UpdateImporter::BACKUP_NAME = "cfgbkup.zip";

namespace {
UpdateImporter* s_instance = nullptr;
UpdateImporterUi* s_ui = nullptr;

const char* const FIXED_CONFIG_FILES[] = {
    "MultiGraphDesc.cfg", "gui.cfg",         "v7azu.cfg", "qdsettings.ini",
    "password.txt",       "graphcolors.xml", "maps.xml"};
/// The names under which an installation's program file may stand.
const char* const PROGRAM_FILES[] = {"quorDesk.exe", "quordesk"};

wxString configFolder()
{
    return DirHelper::GetPath(DH_CONFIG, true);
}

wxString hotkeyFolder(const wxString& config)
{
    return config + "hotkeys" + DirHelper::Separ();
}

wxString oldConfigFolder(const wxString& installation)
{
    return installation + DirHelper::Separ() + "config" + DirHelper::Separ();
}

/// The file names (no folder) of the "*.db" files directly in `folder`.
wxArrayString databasesIn(const wxString& folder)
{
    wxArrayString names;
    if (!wxDirExists(folder))
        return names;
    QuietWxLog quiet;
    wxArrayString paths;
    FileHelper::GetAllFiles(folder, &paths, "*.db", wxDIR_FILES);
    for (const wxString& path : paths)
        names.Add(wxFileName(path).GetFullName());
    return names;
}

/// The folder with every link resolved; empty when it does not exist.
wxString realFolder(const wxString& folder)
{
    char resolved[PATH_MAX];
    if (!realpath(folder.fn_str(), resolved))
        return wxString();
    return wxString(resolved, wxConvFile);
}

bool isInside(const wxString& path, const wxString& root)
{
    return !root.empty() && (path == root || path.StartsWith(root.EndsWith("/") ? root : root + "/"));
}

/// Whether `folder` (made when missing) stays inside `root` once links are resolved: a link in the
/// folder's place or on its way must not carry a file out of the settings.
bool folderStaysInside(const wxString& folder, const wxString& root)
{
    const wxString realRoot = realFolder(root);
    wxString existing = folder;
    while (!existing.empty() && !wxDirExists(existing) && !wxFileExists(existing))
        existing = wxFileName(existing).GetPath();
    if (!isInside(realFolder(existing), realRoot))
        return false;
    DirHelper::CheckDir(folder);
    return isInside(realFolder(folder), realRoot);
}

/// A database file must at least look like one: the import never puts a damaged file in a store's place.
bool looksLikeDatabase(const wxString& path)
{
    static const char header[] = "SQLite format 3";
    std::ifstream in(path.fn_str(), std::ios::binary);
    char bytes[sizeof header] = {};
    in.read(bytes, sizeof bytes);
    // An empty file is a database without tables.
    return in.gcount() == 0 || (in.gcount() == sizeof bytes && memcmp(bytes, header, sizeof bytes) == 0);
}

enum class CopyResult
{
    Copied,
    NoSource,
    Failed
};

/// Copies one file of the old installation over the current one, replacing it only with a complete copy.
CopyResult importFile(const wxString& source, const wxString& sourceRoot, const wxString& target,
                      const wxString& targetRoot)
{
    struct stat st;
    if (lstat(source.fn_str(), &st) != 0)
        return CopyResult::NoSource;
    wxString why;
    if (S_ISLNK(st.st_mode))
        why = "it is a link";
    else if (!S_ISREG(st.st_mode))
        why = "it is not a file";
    else if (!isInside(realFolder(wxFileName(source).GetPath()), realFolder(sourceRoot)))
        why = "its folder lies outside the installation's settings";
    else if (source.Lower().EndsWith(".db") && !looksLikeDatabase(source))
        why = "it is not a database (damaged?)";
    else if (!folderStaysInside(wxFileName(target).GetPath(), targetRoot))
        why = "its place lies outside the settings folder";
    else if (!AtomicFile::copy(source, target, &why))
        ;
    else
        return CopyResult::Copied;
    Logger::log(LOG_ERROR, "Import: " + source + " not imported: " + why);
    return CopyResult::Failed;
}

/// Removes the staging folder of a restore (only what the unpacking made there).
void removeStaging(const wxString& folder)
{
    QuietWxLog quiet;
    if (wxDirExists(folder))
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}
} // namespace

UpdateImporter::UpdateImporter()
{
    Bind(wxEVT_PROGRESS, &UpdateImporter::OnProgressEvent, this);
}

UpdateImporter::~UpdateImporter()
{
    delete m_zipCreator;
}

UpdateImporter* UpdateImporter::getInstance()
{
    // Never destroyed: the exit step runs after every other object of the program is gone.
    if (!s_instance)
        s_instance = new UpdateImporter;
    return s_instance;
}

void UpdateImporter::SetUi(UpdateImporterUi* ui)
{
    s_ui = ui;
}

UpdateImporter::Scope::Scope() : m_previous(s_instance)
{
    s_instance = new UpdateImporter;
}

UpdateImporter::Scope::~Scope()
{
    delete s_instance;
    s_instance = m_previous;
}

void UpdateImporter::message(const wxString& caption, const wxString& text, long style)
{
    if (s_ui)
        s_ui->Message(caption, text, style);
    else
        Logger::log((style & wxICON_ERROR) ? LOG_ERROR : LOG_MESSAGE, caption + ": " + text);
}

bool UpdateImporter::SetOldInstallationDir(const wxString& dir)
{
    if (dir.empty())
        return false;
    bool found = wxDirExists(oldConfigFolder(dir));
    for (const char* program : PROGRAM_FILES)
        found = found || wxFileExists(dir + DirHelper::Separ() + program);
    if (!found)
        return false;
    m_oldInstallationDir = dir;
    m_needsUpdate = true;
    _Init();
    return true;
}

void UpdateImporter::_Init()
{
    m_hotkeyFiles = databasesIn(hotkeyFolder(configFolder()));
    m_configFiles.Clear();
    for (const char* name : FIXED_CONFIG_FILES)
        m_configFiles.Add(name);
    for (const wxString& name : databasesIn(configFolder()))
        m_configFiles.Add(name);
}

void UpdateImporter::CreateBackup()
{
    if (m_zipCreator)
    {
        Logger::log(LOG_WARNING, "Import: a backup is being written already");
        return;
    }
    m_backupCreated = false;
    // Without an accepted installation the lists are still empty; the backup holds the current files all
    // the same, never an empty archive in place of an earlier backup.
    if (m_configFiles.IsEmpty())
        _Init();
    const wxString config = configFolder();
    wxZipDataEntryBasePtrArray entries;
    for (const wxString& name : m_hotkeyFiles)
        entries.Add(new wxZipDataEntryFile(hotkeyFolder(config) + name, "hotkeys"));
    for (const wxString& name : m_configFiles)
        entries.Add(new wxZipDataEntryFile(config + name, wxString()));
    // The job writes beside the backup; an earlier backup stays until this one is whole.
    m_partialBackup = config + BACKUP_NAME + ".part";
    {
        QuietWxLog quiet;
        if (wxFileExists(m_partialBackup))
            wxRemoveFile(m_partialBackup);
    }
    // The backup carries "password.txt" with the ECU passwords: it is made readable by its owner only
    // before the first byte goes in, and the rename onto the backup keeps that.
    const int fd = open(m_partialBackup.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
    if (fd >= 0)
    {
        fchmod(fd, S_IRUSR | S_IWUSR);
        close(fd);
    }
    if (s_ui)
        s_ui->BackupStarted("Please wait, creating backup...", "Info");
    m_zipCreator = new wxZipArchiveCreator(m_partialBackup, entries, this);
    m_zipCreator->start(50);
}

void UpdateImporter::OnProgressEvent(ProgressEvent& event)
{
    if (!m_zipCreator)
        return;
    if (!event.GetValue(ProgressEvent::KEY_FINISHED, false).GetBool())
    {
        if (s_ui)
            s_ui->BackupProgress();
        return;
    }
    const bool written = event.GetValue(ProgressEvent::KEY_RESULT_CODE, 0L).GetLong() != -1;
    delete m_zipCreator;
    m_zipCreator = nullptr;
    if (s_ui)
        s_ui->BackupEnded();
    const wxString config = configFolder();
    const wxString backup = config + BACKUP_NAME;
    wxString error;
    if (written && wxRename(m_partialBackup, backup) == 0)
    {
        m_backupCreated = true;
        // The ECU passwords stay in the backup: the import replaces their file, and only the backup can
        // give them back on a restore. So the user is told what the archive holds.
        const wxString passwords =
            wxFileExists(config + "password.txt")
                ? "\nThe backup " + backup +
                      " holds your ECU passwords (password.txt); only your user can read it, keep it so."
                : wxString();
        if (m_needsUpdate)
            message("Information", "Please restart QuorDesk to do the update process" + passwords,
                    wxOK | wxICON_INFORMATION);
        else
            ErrorPresenter::get().userLog(UL_INFO,
                                          "The current settings were backed up to " + backup + passwords);
        return;
    }
    {
        QuietWxLog quiet;
        wxRemoveFile(m_partialBackup);
    }
    Logger::log(LOG_ERROR, "Import: the backup " + backup + " could not be written");
    m_backupCreated = false;
    message("Error", "Error creating backup\nNo files will be imported", wxCANCEL | wxICON_ERROR);
}

bool UpdateImporter::ApplyUpdate()
{
    if (!m_backupCreated)
    {
        Logger::log(LOG_WARNING, "Import: no backup of the current settings was written, nothing imported");
        return false;
    }
    const wxString config = configFolder();
    const wxString oldConfig = oldConfigFolder(m_oldInstallationDir);
    bool complete = true;
    int copied = 0;
    auto bring = [&](const wxString& from, const wxString& to) {
        const CopyResult result = importFile(from, oldConfig, to, config);
        complete = complete && result != CopyResult::Failed;
        copied += result == CopyResult::Copied ? 1 : 0;
    };
    for (const wxString& name : m_hotkeyFiles)
        bring(hotkeyFolder(oldConfig) + name, hotkeyFolder(config) + name);
    for (const wxString& name : m_configFiles)
        bring(oldConfig + name, config + name);
    Logger::log(complete ? LOG_MESSAGE : LOG_ERROR,
                wxString::Format("Import: %d files imported from ", copied) + m_oldInstallationDir);
    return complete;
}

bool UpdateImporter::CheckBackup(const wxString& path, wxString* error)
{
    return readBackup(path, nullptr, error);
}

bool UpdateImporter::readBackup(const wxString& path, int* fileCount, wxString* error)
{
    auto failed = [&](const wxString& why) {
        if (error)
            *error = why;
        return false;
    };
    QuietWxLog quiet;
    wxFFileInputStream file(path, "rb");
    if (!file.IsOk())
        return failed("The backup " + path + " cannot be read");
    const wxString refusal = ZipArchiveRefusal(file);
    if (!refusal.empty())
        return failed("The backup " + path + " is not a readable zip archive: " + refusal);
    // The restore unpacks all or nothing: a file it would skip for its name fails it, so it is refused now.
    const std::vector<wxString> unnamed = ZipEntriesNotUnpacked(file);
    if (!unnamed.empty())
        return failed("The backup " + path +
                      " holds a file that cannot be unpacked under its name: " + unnamed.front());
    wxZipInputStream zip(file, wxConvUTF8);
    std::vector<char> buffer(64 * 1024);
    int files = 0;
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
    {
        if (entry->IsDir())
            continue;
        const wxString name = TextChars::charactersOnly(entry->GetName(wxPATH_UNIX));
        while (zip.Read(buffer.data(), buffer.size()).LastRead() > 0)
            ;
        if (zip.GetLastError() == wxSTREAM_READ_ERROR)
            return failed("The backup " + path + " is damaged at " + name);
        ++files;
    }
    if (zip.GetLastError() == wxSTREAM_READ_ERROR)
        return failed("The backup " + path + " is not a readable zip archive");
    if (files == 0)
        return failed("The backup " + path + " holds no files");
    if (fileCount)
        *fileCount = files;
    return true;
}

bool UpdateImporter::DoRestore()
{
    if (m_restoreBackupFile.empty())
        return false;
    const wxString config = configFolder();
    wxString error;
    int expected = 0;
    if (!readBackup(m_restoreBackupFile, &expected, &error))
    {
        Logger::log(LOG_ERROR, "Restore: " + error + "; nothing restored");
        return false;
    }
    // Everything is unpacked beside the settings first; only a complete unpacking replaces them.
    std::string pattern = std::string(config.fn_str()) + ".restore-XXXXXX";
    if (!mkdtemp(&pattern[0]))
    {
        Logger::log(LOG_ERROR, "Restore: no room to unpack " + m_restoreBackupFile + "; nothing restored");
        return false;
    }
    const wxString staging = wxString(pattern.c_str(), wxConvFile) + DirHelper::Separ();
    std::vector<ZipExtractedFile> unpacked;
    {
        QuietWxLog quiet;
        wxFFileInputStream file(m_restoreBackupFile, "rb");
        if (file.IsOk())
            ExtractZipStream(file, staging, [&](const ZipExtractedFile& f) { unpacked.push_back(f); });
    }
    if (static_cast<int>(unpacked.size()) != expected)
    {
        removeStaging(staging);
        Logger::log(LOG_ERROR,
                    wxString::Format("Restore: only %d of %d files of ", int(unpacked.size()), expected) +
                        m_restoreBackupFile + " could be unpacked; nothing restored");
        return false;
    }
    bool complete = true;
    for (const ZipExtractedFile& f : unpacked)
    {
        const wxString target = config + f.target.Mid(staging.length());
        // A settings file keeps the permissions it had ("password.txt" may be the owner's alone).
        struct stat current;
        if (stat(target.fn_str(), &current) == 0 && S_ISREG(current.st_mode))
            chmod(f.target.fn_str(), current.st_mode & 07777);
        if (!folderStaysInside(wxFileName(target).GetPath(), config) || wxDirExists(target) ||
            wxRename(f.target, target) != 0)
        {
            Logger::log(LOG_ERROR, "Restore: " + target + " could not be restored");
            complete = false;
            continue;
        }
        wxVariantHash values;
        values["percent"] = static_cast<long>(f.percent);
        values["filename"] = target;
        notify(values);
    }
    removeStaging(staging);
    return complete;
}

void UpdateImporter::notify(wxVariantHash& values)
{
    if (values.find("percent") == values.end())
        return;
    const long percent = values["percent"].GetLong();
    if (percent == 100)
        Logger::log(LOG_MESSAGE, "Backup restored");
    else
        Logger::log(LOG_MESSAGE, wxString::Format("[%d %%] ", int(percent)) + values["filename"].GetString() +
                                     " restored");
}
