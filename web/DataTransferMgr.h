// A queue of files moved between the package service and the local disk, one at a time and in one
// direction per run, reported to the manager's observers as progress, errors, arrived files and the end.
#pragma once

#include "common/Descriptors.h"
#include "common/Observable.h"
#include "common/wxVariantHash.h"

#include <wx/arrstr.h>
#include <wx/event.h>

#include <memory>
#include <vector>

class DownloadProcess;
class FileUploaderProviderBase;
class ProgressEvent;

/// What the manager tells its observers: `notify(wxVariantHash&)` with "cmd" 3 (progress:
/// "total_transmitted", "total_all", "curr_all", "curr_transmitted", "curr_url") or "cmd" 5 (an item failed:
/// "response_code", "remote_file", "local_file"); `notify(const wxString&)` with the full path of each
/// downloaded file; `notify(WEB_ENDSESSION)` once the queue is empty, also after `Stop`. An upload run
/// takes the uploader's result events for its own while it runs (the uploader's handler is given back at
/// the end of the run), so an upload ends its item like a download, without a file name. Everything runs
/// on the GUI thread.
class DataTransferMgr : public ObserverBase, public Observable
{
public:
    enum
    {
        WEB_ENDSESSION = 1,
        WEB_ERROR = 5
    };
    enum Direction
    {
        DIRECTION_DOWNLOAD = 1,
        DIRECTION_UPLOAD = 2
    };

    /// With `absolutePaths` false, local ends are relative to the web cache folder.
    explicit DataTransferMgr(bool absolutePaths);
    /// Downloads over https only (DownloadProcess::SetSecureOnly); set before Start.
    void SetSecureOnly(bool secure) { m_secureOnly = secure; }
    ~DataTransferMgr() override;

    void AddItem(const URLDesc& remote, const wxString& local);
    void Clear();
    size_t GetCount() const { return m_localFiles.size(); }

    /// Starts a run in `direction` with the last item queued; false when the queue is empty.
    bool Start(int direction);
    /// Ends the run: the queue is emptied, a running transfer cancelled, and the end of the run reported.
    /// False (nothing changes) when no transfer runs.
    bool Stop();
    /// Starts the last item; false when the queue is empty.
    bool TransferNextFile();
    bool DownloadFile(unsigned short index);
    bool UploadFile(unsigned short index);

    /// The full local path of item `index`.
    wxString GetLocalPath(size_t index) const;

    using ObserverBase::notify;
    void notify(int current, int kind) override;
    void notify(const wxString& message) override;
    void notify(wxVariantHash& record) override;

    /// The run's byte total as the caller announces it.
    long m_totalAll = 0;
    /// The uploader of upload runs; not owned.
    FileUploaderProviderBase* m_uploader = nullptr;

private:
    void removeItem(long index);
    /// An item's transfer is over: the error report when it failed, its removal, the end of the run when
    /// the queue is empty, the arrived file's name (downloads), then the next item.
    /// Ends an item; a failed one is told to the observers (WEB_ERROR) with its status and `why`.
    void itemEnded(long index, bool ok, long code, const wxString& arrived, const wxString& why = wxString());
    void onUploadResult(ProgressEvent& event);
    /// Gives the uploader its own event handler back.
    void releaseUploader();

    URLDescObjArray m_remoteFiles;
    wxArrayString m_localFiles;
    long m_totalTransmitted = 0;
    long m_currTransmitted = 0;
    int m_direction = 0;
    DownloadProcess* m_currProcess = nullptr;
    Int2wxVariantHashHash m_itemInfo;
    bool m_absolutePaths;
    bool m_secureOnly = false;
    /// Every worker the manager started; a finished one is deleted when the next run starts or with
    /// the manager, never inside its own notification.
    std::vector<std::unique_ptr<DownloadProcess>> m_workers;
    /// Receives the uploader's result events during an upload run.
    wxEvtHandler m_uploadEvents;
    /// The item being uploaded, -1 when no upload runs.
    long m_uploadIndex = -1;
    wxEvtHandler* m_uploaderHandler = nullptr;
    int m_uploaderEventId = -1;
};
