// One HTTP download into a file on a worker thread, observed from the GUI thread: progress notices while
// it runs and one end notice with the answer's status and whether the whole file arrived.
#pragma once

#include "common/Descriptors.h"
#include "common/Observable.h"
#include "common/ProcessBase.h"

#include <wx/event.h>
#include <wx/string.h>

#include <memory>
#include <mutex>

class HttpClient;
class HttpTransferEvent;
class GeneralEvent;

/// Observers get `notify(wxVariantHash&)` on the GUI thread: "cmd" 3 with "idx", "data" (bytes received,
/// long) and "all" (bytes announced, 0 while unknown) whenever the count changed, the first one (0 bytes)
/// always, at most 20 a second and the last count before the end; once at the end "cmd" 1 with "idx",
/// "response_code", "successfull", "filename", "response_header_string", "error_string" and
/// "detailed_error_string". The target holds a file only after a successful download: a failed one
/// leaves an earlier file untouched (with the temporary file) or removes the partial one (without). A
/// file that arrives empty, or with another digest than the expected one, is removed.
class DownloadProcess : public ProcessBase, public Observable
{
public:
    DownloadProcess(const URLDesc& desc, const wxString& target, bool useTemporaryFile, int index = 0);
    ~DownloadProcess() override;

    bool process() override;
    /// Ends a running transfer within about a second; no end notice follows, and the job does not start
    /// again.
    void kill() override;

    const wxString& GetTarget() const { return m_target; }
    /// With a temporary file: the MD5 (32 hex digits) the file must have; it is checked on the temporary
    /// file, and a file that differs is removed and fails without touching the target. Set before the start.
    void SetExpectedMd5(const wxString& md5) { m_expectedMd5 = md5.Lower(); }
    /// With a temporary file: an earlier target is kept as target + ".bak" when a checked file replaces it.
    /// Set before the start.
    void SetKeepEarlierCopy(bool keep) { m_keepEarlier = keep; }
    /// The largest file taken (64 MiB unless set); a longer answer fails. Set before the start.
    void SetMaxBytes(size_t bytes);
    /// Over https only, with no redirect to http (HttpClient::setSecureOnly). Set before the start.
    void SetSecureOnly(bool secure);

    /// The index reported as "idx"; set before the start.
    int m_idx;
    /// A time limit for the whole transfer in seconds, 0 for none; set before the start.
    int m_timeout = 0;

private:
    void onProgress(HttpTransferEvent& event);
    void onNotice(GeneralEvent& event);
    void post(const class wxVariantHash& values);
    bool isKilled();

    URLDesc m_desc;
    wxString m_target;
    bool m_useTemporaryFile;
    wxString m_expectedMd5;
    bool m_keepEarlier = false;
    /// Bytes of the last progress notice, -1 before the first.
    long m_lastBytes = -1;
    /// Carries the worker's and the client's events to the GUI thread; its pending events die with it.
    wxEvtHandler m_relay;
    std::mutex m_postLock;
    bool m_killed = false;
    std::shared_ptr<HttpClient> m_client;
};
