/*
 * Compares the local data files with a list from the update server and downloads those that
 * differ, one at a time. Check() fetches the list on a worker; the workers and the observed
 * download report back through posted event codes, and onEvent() takes the next step from them:
 * list, digests, decision, downloads. m_files is the queue of a batch, with the file in transfer
 * at its front, and m_batch tells whether file events still count. The time of a list is recorded
 * once its update is settled, so that an unforced check can pass over the same list later.
 */
#include "web/QDFilesUpdater.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "common/ThreadProcess.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "web/DownloadProcess.h"
#include "web/HttpClient.h"
#include "web/WebHelper.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/textfile.h>

#include <climits>
#include <cstdlib>

// Shared by every updater object. Check() sets it when a request starts, and each way a check or
// batch can end clears it again.
std::atomic<bool> QDFilesUpdater::m_isRunning{false};

namespace {
const char* const CAPTION = "File updater";

wxString filesUpdateCfg()
{
    // The first line holds the time text of the last settled list. Without the file that time is
    // empty, and a list that carries a time counts as new.
    return DirHelper::GetPath(DH_CONFIG, true) + "filesupdate.cfg";
}

wxString failureText(long code, const wxString& error)
{
    // An answer that arrived whole with status 404 has no libcurl error and gives "ErrorCode: 404,
    // ErrorMessage: " with nothing after it.
    return wxString::Format("ErrorCode: %ld", code) + ", ErrorMessage: " + error;
}

/// The folder with every link resolved; empty when it does not exist.
wxString realFolder(const wxString& folder)
{
    char resolved[PATH_MAX];
    // A folder that cannot be resolved for any reason gives an empty text, which isInside() counts
    // as outside.
    if (!realpath(folder.fn_str(), resolved))
        return wxString();
    return wxString(resolved, wxConvFile);
}

bool isInside(const wxString& path, const wxString& root)
{
    // The added slash keeps out neighbours that merely share a prefix: the root "/data" takes
    // "/data" and "/data/a" but not "/database/a".
    return !root.empty() && !path.empty() &&
           (path == root || path.StartsWith(root.EndsWith("/") ? root : root + "/"));
}

/// Whether the folder of `file` (made when missing) stays inside `root` once links are resolved: a link on
/// the way must not carry a data file out of its folder.
bool folderStaysInside(const wxString& file, const wxString& root)
{
    // The root has to exist before it is resolved, since realFolder() gives nothing for a missing
    // folder and every file would then be refused.
    DirHelper::CheckDir(root);
    const wxString realRoot = realFolder(root);
    const wxString folder = wxFileName(file).GetPath(wxPATH_GET_VOLUME);
    // Climbs to the nearest part that exists, so the first test runs before any folder is made.
    // For "/data/a/b/x.txt" with only "/data" present it goes from "/data/a/b" over "/data/a" to
    // "/data". A plain file in the way also ends the climb.
    wxString existing = folder;
    while (!existing.empty() && !wxDirExists(existing) && !wxFileExists(existing))
        existing = wxFileName(existing).GetPath(wxPATH_GET_VOLUME);
    if (!isInside(realFolder(existing), realRoot))
        return false;
    // Made only after the first test, because creating folders through a link could leave them
    // outside the root. The second test covers the complete path.
    DirHelper::CheckDir(folder);
    return isInside(realFolder(folder), realRoot);
}

/// Runs one member step of the updater on a worker.
class UpdaterJob : public ProcessBase
{
public:
    UpdaterJob(QDFilesUpdater* owner, bool (QDFilesUpdater::*step)()) : m_owner(owner), m_step(step) {}
    // The worker has to end here and not in the base destructor: by then m_owner, m_step and the
    // override of process() are gone.
    ~UpdaterJob() override { stopForDestruction(); }
    bool process() override { return (m_owner->*m_step)(); }

private:
    QDFilesUpdater* m_owner;
    bool (QDFilesUpdater::*m_step)();
};
} // namespace

QDFilesUpdater::QDFilesUpdater(QDFilesUpdaterUi* ui, const wxString& targetFolder)
    : m_ui(ui), m_targetDir(targetFolder), m_checkTimer(this, wxID_ANY)
{
    // An empty target means the data overlay folder; downloads are written below m_targetDir, and
    // folderStaysInside() measures against it.
    if (m_targetDir.empty())
        m_targetDir = DirHelper::GetPath(DH_DATA_OVERLAY, true);
    m_isRunning = false;
    getSettings();
    // This worker is made once and started again by each check, while checkMD5() makes a new one
    // for each digest pass.
    m_listWorker = std::make_unique<UpdaterJob>(this, &QDFilesUpdater::processList);
    Bind(wxEVT_GENERAL, &QDFilesUpdater::onEvent, this);
    Bind(wxEVT_TIMER, &QDFilesUpdater::onCheckTimeout, this, m_checkTimer.GetId());
}

QDFilesUpdater::~QDFilesUpdater()
{
    // The timer and the transfers stop first, then the workers that call back into this object are
    // destroyed while its members still exist.
    m_checkTimer.Stop();
    stop();
    m_listWorker.reset();
    m_md5Worker.reset();
    m_download.reset();
    m_oldDownload.reset();
    // A batch cut off by destruction still gets its closing call, so each BatchStarted() is
    // matched by a BatchEnded().
    if (m_batch && m_ui)
        m_ui->BatchEnded();
    m_isRunning = false;
}

void QDFilesUpdater::getSettings()
{
    m_lastUpdateTime.clear();
    wxTextFile file;
    if (wxFileExists(filesUpdateCfg()) && file.Open(filesUpdateCfg()) && file.GetLineCount() > 0)
        m_lastUpdateTime = file.GetFirstLine().Trim().Trim(false);
    wxString base, handler = "getfiles.php";
    // Remembers which setting supplied the address, so that the message about a server without
    // https can name the one to change.
    m_listSetting = "\"baseserver\" in the \"webservice\" group";
    if (ConfigBase* settings = ConfigHelper2::getConfig(0))
    {
        // "updateserver" wins over "baseserver". If both are empty, m_listUrl stays empty too,
        // which Check() takes as no server being set.
        base = settings->getValue("/updates", "updateserver", wxString());
        if (base.empty())
            base = settings->getValue("/webservice", "baseserver", wxString());
        else
            m_listSetting = "\"updateserver\" in the \"updates\" group";
        handler = settings->getValue("/webservice", "inihandler", "getfiles.php");
        if (handler.empty())
            handler = "getfiles.php";
    }
    m_listUrl = base.empty() ? wxString() : base + "/" + handler;
    // Keeps the lowest eight bits of the setting: 257 becomes 1, and 256 becomes 0, which turns
    // automatic checks off.
    m_policy = static_cast<int>(QDPreferences::GetValueLong("/general/qdfilesupdate", 1L) & 0xff);
    m_tryCount = QDPreferences::GetValueLong("/general/files_update_downloading_try_count", 10L);
    m_timeout = QDPreferences::GetValueLong("/general/files_update_downloading_timeout", 5L);
}

void QDFilesUpdater::saveLastUpdateTime()
{
    wxString error;
    // getSettings() reads this line back at the next check; a list with the same time then ends an
    // unforced check without comparing digests.
    if (!AtomicFile::write(filesUpdateCfg(), std::string(m_list.time.utf8_str()) + "\n", &error))
        Logger::log(LOG_WARNING, "File updater: cannot record the update time: " + error);
}

void QDFilesUpdater::post(int code, const wxString& text)
{
    GeneralEvent event(0);
    event.SetInt(code);
    event.SetString(text);
    // Marks the event as this object's own; onEvent() passes on events that carry another pointer.
    // AddPendingEvent() queues a copy, so a worker can post without running the handler itself.
    event.SetClientData(this);
    AddPendingEvent(event);
}

void QDFilesUpdater::Check(bool forced)
{
    // While digests are compared the worker reads m_list, and a second check could replace that
    // list under it.
    if (m_checking)
    {
        m_ui->Message(CAPTION, "Checking in files in progress.");
        return;
    }
    getSettings();
    // Worked out first as for an automatic check, so that 0 ends an unforced one here. The forced
    // case is applied further down, just before the request.
    m_policy = FilesUpdate::EffectivePolicy(m_policy, false);
    if (!forced && m_policy == 0)
    {
        m_isRunning = false;
        return;
    }
    if (!forced && m_listUrl.empty())
    {
        // No service is set up: an automatic check has nobody to ask.
        Logger::log(LOG_MESSAGE, "File updater: no update server is set");
        m_isRunning = false;
        return;
    }
    if (m_listUrl.empty())
    {
        // Asked by the user with no service set up: the address is not his mistake to "try again", it is a
        // setting that is missing, and he learns where it goes.
        m_isRunning = false;
        m_ui->Message(CAPTION,
                      "No update server is set.\nEnter its address as \"updateserver\" in the "
                      "\"[updates]\" group (or as \"baseserver\" in the \"[webservice]\" group) of\n" +
                          ConfigHelper2::getConfigFile(0) + "\nand ask again.");
        return;
    }
    if (!HttpClient::IsSecureUrl(m_listUrl))
    {
        // Data files steer what the program sends to the ECU: they come over https only.
        m_ui->Message(CAPTION, "The update server " + m_listUrl +
                                   " is not an https address: data files are fetched over https only, so it "
                                   "was not asked.\nChange the setting " +
                                   m_listSetting + " of the program settings to the server's https address.");
        m_isRunning = false;
        return;
    }
    m_policy = FilesUpdate::EffectivePolicy(m_policy, forced);
    m_ui->Notify(CAPTION, "Checking for file updates...", FLAGS_INFO, 1500);
    m_forced = forced;
    m_isRunning = true;
    // Settings are read here, on the GUI thread, never by the worker.
    m_listClient = std::make_unique<HttpClient>();
    // The client is new for each check because a cancelled one stays cancelled, as it would after
    // a time-out.
    m_listClient->applySettings();
    m_listClient->setSecureOnly(true);
    m_listWorker->start(50);
    // This timer also decides whether an answer counts: onEvent() drops list results once it no
    // longer runs. It may start after the worker, since the posted answer waits in the event queue
    // until this method has returned.
    m_checkTimer.StartOnce(m_listTimeoutMs);
}

bool QDFilesUpdater::processList()
{
    URLDesc desc;
    WebProxyHelper::Fill(desc);
    // Set after Fill(), so the list address stands whatever the helper put into the descriptor.
    desc.m_host = m_listUrl;
    const HttpResult result = m_listClient->get(desc);
    // Nothing is posted, because whoever cancelled deals with the end: onCheckTimeout() tells the
    // user, and stop() needs no message.
    if (result.cancelled)
        return false;
    // `complete` says only that the transfer ran through; an error page with status 404 is
    // complete too, so the status has to be 2xx as well.
    if (result.complete && result.status >= 200 && result.status <= 299)
        post(UPD_LIST_RECEIVED, TextChars::fromUtf8(result.body.data(), result.body.size()));
    else if (result.certificateRefused || result.settingRefused)
        post(UPD_LIST_REFUSED, result.error);
    else
        post(UPD_LIST_FAILED, failureText(result.status, result.complete ? wxString() : result.error));
    return false;
}

void QDFilesUpdater::onCheckTimeout(wxTimerEvent&)
{
    // The request is cancelled, never left running: its answer would come after the user was told.
    if (m_listClient)
        m_listClient->cancel();
    // The client is cancelled before this, so the request is already giving up when its worker is
    // ended.
    m_listWorker->kill();
    m_ui->Notify(CAPTION, "No answer from the server\nPlease try later", FLAGS_WARNING, 1500);
    m_isRunning = false;
}

bool QDFilesUpdater::processDigests()
{
    wxArrayString changed;
    for (const FilesUpdateEntry& entry : m_list.files)
    {
        const wxString local = DirHelper::FindDataFile(entry.path);
        // A missing file counts as changed without a digest being computed. The local digest is
        // put in lower case, so the comparison relies on the list's digests being lower case
        // already.
        if (!wxFileExists(local) || FileHelper::GetMD5File(local).Lower() != entry.md5)
            changed.Add(entry.path);
    }
    // Stored before the event is posted; doDownload() reads m_changed only after UPD_MD5_DONE, so
    // the two threads do not use it at once.
    m_changed = changed;
    GeneralEvent event(0);
    event.SetInt(UPD_MD5_DONE);
    event.SetClientData(this);
    AddPendingEvent(event);
    return false;
}

void QDFilesUpdater::checkMD5()
{
    m_checking = true;
    // A pass still running is left to finish and post its own UPD_MD5_DONE.
    if (m_md5Worker && m_md5Worker->isRunning())
        return;
    m_md5Worker = std::make_unique<UpdaterJob>(this, &QDFilesUpdater::processDigests);
    m_md5Worker->start(50);
}

wxString QDFilesUpdater::localFile(const wxString& path) const
{
    return FilesUpdate::LocalPath(m_targetDir, path);
}

void QDFilesUpdater::onEvent(GeneralEvent& event)
{
    if (event.GetClientData() != this)
    {
        event.Skip();
        return;
    }
    const wxString text = event.GetString();
    switch (event.GetInt())
    {
    case UPD_LIST_RECEIVED: {
        if (!m_checkTimer.IsRunning())
            return; // answered after the time-out
        m_checkTimer.Stop();
        // The event carries text, so it is turned back into UTF-8 bytes for the parser.
        const std::string body(text.utf8_str());
        if (!FilesUpdate::Parse(body, m_list))
        {
            m_ui->Notify(
                CAPTION,
                "Downloading the file list from the server is failed.\n(the answer is no file list)\n"
                "\nPlease try again",
                FLAGS_ERROR, 5000);
            m_isRunning = false;
            return;
        }
        for (const wxString& skipped : m_list.skipped)
            Logger::log(LOG_WARNING, "File updater: " + skipped);
        if (!FilesUpdate::SameServer(m_list.base, m_listUrl))
        {
            // The list may name files, never the place they come from.
            Logger::log(LOG_ERROR,
                        "File updater: the list names the server " + m_list.base + ", not " + m_listUrl);
            m_ui->Notify(CAPTION,
                         "The file list names another server (" + m_list.base +
                             ") than the update server.\nNothing was downloaded.",
                         FLAGS_ERROR, 5000);
            // The refused list is emptied, so its server address cannot reach a later step.
            m_list = FilesUpdateList();
            m_isRunning = false;
            return;
        }
        // The times are compared as text for being different, not newer: a list with an older time
        // also leads to a digest pass. A forced check compares digests even when the times match.
        if (m_list.time != m_lastUpdateTime || m_forced)
            checkMD5();
        else
        {
            m_isRunning = false;
            m_ui->Notify(CAPTION, "Nothing to download", FLAGS_INFO, 1500);
        }
        break;
    }
    case UPD_LIST_REFUSED:
        if (!m_checkTimer.IsRunning())
            return;
        m_checkTimer.Stop();
        // Trying again meets the same certificate (or setting): what to check is the server or the trusted
        // CAs, or the setting named.
        Logger::log(LOG_ERROR, "File updater: " + text);
        m_ui->Notify(CAPTION, "The file list was not downloaded: " + text + ".", FLAGS_ERROR, 10000);
        m_isRunning = false;
        break;
    case UPD_LIST_FAILED:
        if (!m_checkTimer.IsRunning())
            return;
        m_checkTimer.Stop();
        m_ui->Notify(CAPTION,
                     "Downloading the file list from the server is failed.\n(" + text +
                         ")\n\nPlease try again",
                     FLAGS_ERROR, 5000);
        m_isRunning = false;
        break;
    case UPD_MD5_DONE:
        // Cleared before the decision, as the worker no longer reads m_list and a new check may
        // replace it.
        m_checking = false;
        doDownload();
        break;
    case UPD_FILE_PROGRESS:
        // A total of 0 means it is still unknown and would divide by zero. With 50 of 200 bytes
        // the file's share is 25.
        if (m_batch && m_fileTotal > 0)
            m_ui->UpdateValue(100.0 * static_cast<double>(m_fileDone) / static_cast<double>(m_fileTotal), -1);
        break;
    case UPD_FILE_DONE:
        m_fileTotal = m_fileDone = 0;
        // Each file gets its full number of attempts, whatever the one before it used up.
        m_tries = 0;
        // An event may already have been queued when Abort() ended the batch; it must not start
        // another file.
        if (!m_batch)
            return;
        m_ui->UpdateValue(0, -1);
        // The file that just arrived is at the front, so removing it makes the next one current.
        if (!m_files.empty())
            m_files.RemoveAt(0);
        if (!m_files.empty())
            downloadNextFile();
        else
        {
            // Every file arrived: only now is this list's update done.
            saveLastUpdateTime();
            endBatch();
            m_ui->Notify(CAPTION, "All files have been downloaded", FLAGS_INFO, 5000);
        }
        break;
    case UPD_FILE_FAILED:
        m_fileTotal = m_fileDone = 0;
        if (!m_batch)
            return;
        m_ui->UpdateValue(0, -1);
        ++m_tries;
        // m_tries counts failures of the current file. With a limit of 10, the tenth failure makes
        // 10 < 10 false, so there are ten attempts in all, the first included.
        if (m_tries < m_tryCount && !m_files.empty())
            downloadNextFile();
        else
        {
            // The failed file never replaced the one in place: nothing is to be put back.
            m_tries = 0;
            // Counted before endBatch() empties the queue. The failed file is still in it: of 5
            // files with 2 left, 3 are done.
            const int done = m_batchSize - static_cast<int>(m_files.size());
            endBatch();
            m_ui->Notify(CAPTION,
                         "Error occured.(" + text + ")\n" +
                             wxString::Format("Downloaded %d files from %d", done, m_batchSize) +
                             "\nUpdate has failed.\nPlease try again.",
                         FLAGS_ERROR, 5000);
        }
        break;
    default:
        break;
    }
}

void QDFilesUpdater::doDownload()
{
    m_tryCount = QDPreferences::GetValueLong("/general/files_update_downloading_try_count", 10L);
    m_timeout = QDPreferences::GetValueLong("/general/files_update_downloading_timeout", 5L);
    // The queue is a copy that shrinks as files arrive, while m_batchSize keeps the starting count
    // for progress and messages.
    m_files = m_changed;
    const int count = static_cast<int>(m_files.size());
    switch (FilesUpdate::Decide(m_policy, m_forced, m_files.size()))
    {
    case FilesUpdate::DECIDE_RECORD_QUIETLY:
        m_isRunning = false;
        // Recording the time lets the next unforced check stop at this list without comparing
        // digests again.
        saveLastUpdateTime();
        m_batchSize = 0;
        return;
    case FilesUpdate::DECIDE_NOTHING_FOUND:
        m_ui->Notify(CAPTION, "No new/modified files found", FLAGS_INFO, 5000);
        m_isRunning = false;
        return;
    case FilesUpdate::DECIDE_ASK: {
        bool dontAsk = false;
        // `dontAsk` matters only together with a refusal; after a yes the batch starts and the
        // answer is not looked at.
        if (!m_ui->Ask(count, dontAsk))
        {
            m_isRunning = false;
            // Declined for good: the same list is not offered again.
            if (dontAsk)
                saveLastUpdateTime();
            m_batchSize = 0;
            m_files.Clear();
            return;
        }
        break;
    }
    case FilesUpdate::DECIDE_DOWNLOAD:
        break;
    case FilesUpdate::DECIDE_NOTHING:
        m_isRunning = false;
        m_batchSize = 0;
        m_files.Clear();
        return;
    }
    m_batchSize = count;
    m_aborted = false;
    // Has to be set before the first download starts, because onEvent() ignores file results
    // outside a batch.
    m_batch = true;
    m_tries = 0;
    m_ui->BatchStarted();
    downloadNextFile();
}

void QDFilesUpdater::downloadNextFile()
{
    // Needs a queue with at least one entry. The file leaves the queue only when it has arrived,
    // so a retry finds it here again.
    const wxString path = m_files[0];
    const wxString local = localFile(path);
    m_ui->SetMessage("Downloading: " + path);
    if (!folderStaysInside(local, m_targetDir))
    {
        Logger::log(LOG_ERROR, "File updater: " + path + " would land outside " + m_targetDir);
        // No attempt can bring such a file: the batch ends with it.
        m_tries = static_cast<int>(m_tryCount);
        // Posted, so the failure branch of onEvent() closes the batch and reports. With a limit of
        // 10 it raises m_tries from 10 to 11 and does not retry.
        post(UPD_FILE_FAILED, "the place of " + path + " lies outside the data folder");
        return;
    }
    if (m_download)
    {
        // Taking this object off the old transfer first keeps a late notice from being counted for
        // the new file.
        const int at = m_download->m_observers.Index(this);
        if (at != wxNOT_FOUND)
            m_download->m_observers.RemoveAt(at);
        // The old transfer is set aside rather than destroyed at once, since its worker may still
        // be returning from notify(). It goes when the next one takes its place or the updater is
        // destroyed.
        m_oldDownload = std::move(m_download);
    }
    URLDesc desc;
    // onEvent() has already checked that the list's base belongs to the update server.
    desc.m_host = FilesUpdate::DownloadAddress(m_list.base, path);
    m_download = std::make_unique<DownloadProcess>(desc, local, true);
    // The file replaces the one in place only once its temporary copy has the list's digest; the earlier
    // copy is then kept as ".bak".
    m_download->SetSecureOnly(true);
    m_download->SetKeepEarlierCopy(true);
    // m_files holds paths alone, so the digest is looked up in the list by path.
    for (const FilesUpdateEntry& entry : m_list.files)
        if (entry.path == path)
            m_download->SetExpectedMd5(entry.md5);
    // The first attempt of a batch may take its time; the retries are bounded.
    if (m_batchSize != static_cast<int>(m_files.size()) || m_tries > 0)
        m_download->m_timeout = static_cast<int>(m_timeout);
    // The batch share counts finished files: with 4 files and 3 still queued it is (4 - 3) * 100 /
    // 4 = 25.
    if (m_batchSize > 0)
        m_ui->UpdateValue(-1, (m_batchSize - static_cast<int>(m_files.size())) * 100.0 / m_batchSize);
    // Added before the start, so no notice of the transfer is missed.
    m_download->m_observers.Add(this);
    m_download->start(50);
}

// Called by the observed download, possibly on its worker, so it only stores numbers and posts
// events; the user interface is updated from onEvent().
void QDFilesUpdater::notify(wxVariantHash& values)
{
    // A missing or null value reads as 0, and a double loses its fraction, 12.9 giving 12. Looking
    // up with find() avoids adding the key to the caller's hash.
    const auto number = [&values](const char* key) {
        const auto found = values.find(key);
        if (found == values.end() || found->second.IsNull())
            return 0L;
        return found->second.GetType() == "double" ? static_cast<long>(found->second.GetDouble())
                                                   : found->second.GetLong();
    };
    const long cmd = number("cmd");
    if (cmd == 3)
    {
        m_fileDone = number("data");
        // Without a total in this notice, the last one known stays in use.
        if (values.find("all") != values.end())
            m_fileTotal = number("all");
        post(UPD_FILE_PROGRESS);
    }
    else if (cmd == 1)
    {
        // Success needs both the flag and a 2xx status: a flag of true with 404 still counts as a
        // failed attempt.
        const long code = number("response_code");
        const auto ok = values.find("successfull");
        // The transfer checked the list's digest before the file replaced anything; a failed one left the
        // file in place as it was.
        const bool arrived =
            ok != values.end() && !ok->second.IsNull() && ok->second.GetBool() && code >= 200 && code <= 299;
        wxString error = values["error_string"].GetString();
        if (error.empty())
            error = values["detailed_error_string"].GetString();
        post(arrived ? UPD_FILE_DONE : UPD_FILE_FAILED, failureText(code, error));
    }
}

void QDFilesUpdater::endBatch()
{
    // Ends a batch for success, failure and abort alike. m_batchSize is left alone because the
    // failure message still reads it afterwards.
    m_batch = false;
    m_files.Clear();
    m_isRunning = false;
    m_ui->BatchEnded();
}

void QDFilesUpdater::Abort()
{
    if (!m_batch)
        return;
    m_aborted = true;
    if (m_download)
    {
        // Observing ends before the transfer is killed, so its end is not reported as a failure
        // that would start a retry.
        const int at = m_download->m_observers.Index(this);
        if (at != wxNOT_FOUND)
            m_download->m_observers.RemoveAt(at);
        m_download->kill();
    }
    endBatch();
    m_ui->Notify("Info", "Download aborted", FLAGS_WARNING, 5000);
    // The next check compares every digest again.
    wxRemoveFile(filesUpdateCfg());
}

void QDFilesUpdater::showProgressDlg()
{
    if (m_batch)
        m_ui->ShowProgress();
}

void QDFilesUpdater::stop()
{
    // Each request is told to give up before its worker is ended. The digest worker is not stopped
    // here; the destructor ends it by destroying it. The batch state stays too, so the destructor
    // can still tell whether to close the batch.
    if (m_listClient)
        m_listClient->cancel();
    if (m_listWorker)
        m_listWorker->kill();
    if (m_download)
    {
        const int at = m_download->m_observers.Index(this);
        if (at != wxNOT_FOUND)
            m_download->m_observers.RemoveAt(at);
        m_download->kill();
    }
}
