// The updater of the program's data files: it fetches the service's file list over https, compares the
// listed MD5 digests with the local copies on a worker, and downloads the changed files one after another,
// from the configured server only, into the data-file overlay of the writable root. Each file is checked
// against its listed digest before it replaces the copy in place (kept as ".bak"); a file that fails
// leaves that copy as it was. Its windows (notifications, the question, the progress dialog) come through
// `QDFilesUpdaterUi`, so the decisions run without a display.
#pragma once

#include "common/Observable.h"
#include "common/ProcessBase.h"
#include "web/FilesUpdateList.h"

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/timer.h>

#include <atomic>
#include <memory>

class DownloadProcess;
class GeneralEvent;
class HttpClient;

/// What the updater shows; every call comes on the GUI thread.
class QDFilesUpdaterUi
{
public:
    virtual ~QDFilesUpdaterUi() = default;
    /// A pop-up notification (flags of InfoWindow) for `showMs`.
    virtual void Notify(const wxString& caption, const wxString& message, int flags, unsigned showMs) = 0;
    /// A message box the user closes.
    virtual void Message(const wxString& caption, const wxString& message) = 0;
    /// Asks whether to download `count` files; `dontAskAgain` the state of the check box.
    virtual bool Ask(int count, bool& dontAskAgain) = 0;
    /// A batch starts: the progress window opens (without blocking); its "Stop" calls
    /// `QDFilesUpdater::Abort`.
    virtual void BatchStarted() = 0;
    virtual void SetMessage(const wxString& text) = 0;
    /// Percentages of the current file and of the batch; a value below 0 leaves its gauge.
    virtual void UpdateValue(double file, double total) = 0;
    /// Shows the progress window again after it went to the background.
    virtual void ShowProgress() = 0;
    /// The batch has ended: the progress window goes.
    virtual void BatchEnded() = 0;
};

class QDFilesUpdater : public wxEvtHandler, public ObserverBase
{
public:
    /// Event codes (the int of the GeneralEvents the updater posts to itself).
    enum
    {
        UPD_BATCH_DONE = 1,
        UPD_ABORTED = 2,
        UPD_FILE_DONE = 3,
        UPD_FILE_PROGRESS = 5,
        UPD_LIST_RECEIVED = 6,
        UPD_LIST_FAILED = 7,
        UPD_FILE_FAILED = 8,
        UPD_UPDATE_FAILED = 9,
        /// The list server's certificate was refused; the text names the host and the reason.
        UPD_LIST_REFUSED = 10,
        UPD_MD5_DONE = 300
    };
    /// How long the list request may go unanswered.
    static const int LIST_ANSWER_TIMEOUT_MS = 90000;
    /// Notification flags (those of InfoWindow: fade and slide with the look).
    static const int FLAGS_INFO = 0x83;
    static const int FLAGS_WARNING = 0x43;
    static const int FLAGS_ERROR = 0xA3;

    /// Files are stored below `targetFolder` (with its trailing separator; the data-file overlay when
    /// empty) and compared with the copies DirHelper finds first.
    explicit QDFilesUpdater(QDFilesUpdaterUi* ui, const wxString& targetFolder = wxString());
    ~QDFilesUpdater() override;

    /// Starts a check; `forced` for the menu command.
    void Check(bool forced);
    /// The user's "Stop": the running transfer is cancelled; the file in place stays as it was.
    void Abort();
    void showProgressDlg();
    /// Ends the list request and the transfer (the main window closes).
    void stop();

    /// True from the start of a check until it or its batch has ended.
    static std::atomic<bool> m_isRunning;

    /// The answer time-out of the list request (tests shorten it).
    int m_listTimeoutMs = LIST_ANSWER_TIMEOUT_MS;

    using ObserverBase::notify;
    void notify(wxVariantHash& values) override;

    /// Worker steps.
    bool processList();
    bool processDigests();

    // For tests and the window: the state of the last check.
    const FilesUpdateList& GetList() const { return m_list; }
    const wxArrayString& GetPending() const { return m_files; }
    int GetPolicy() const { return m_policy; }

private:
    void getSettings();
    void saveLastUpdateTime();
    void onEvent(GeneralEvent& event);
    void onCheckTimeout(wxTimerEvent& event);
    void post(int code, const wxString& text = wxString());
    void checkMD5();
    void doDownload();
    void downloadNextFile();
    void endBatch();
    wxString localFile(const wxString& path) const;

    QDFilesUpdaterUi* m_ui;
    bool m_aborted = false;
    bool m_checking = false;
    bool m_forced = false;
    bool m_batch = false;
    FilesUpdateList m_list;
    wxString m_listUrl;
    /// The setting the list address comes from, as the user is told to change it.
    wxString m_listSetting;
    wxString m_targetDir;
    wxArrayString m_files;
    wxArrayString m_changed;
    int m_batchSize = 0;
    wxString m_lastUpdateTime;
    int m_policy = 0;
    long m_fileTotal = 0;
    long m_fileDone = 0;
    wxTimer m_checkTimer;
    std::unique_ptr<DownloadProcess> m_download;
    /// Finished transfers, deleted once their own notification has returned.
    std::unique_ptr<DownloadProcess> m_oldDownload;
    long m_tryCount = 10;
    int m_tries = 0;
    long m_timeout = 5;
    std::unique_ptr<HttpClient> m_listClient;
    std::unique_ptr<ProcessBase> m_listWorker;
    std::unique_ptr<ProcessBase> m_md5Worker;
};
