// One HTTP download into a file on a worker thread, observed from the GUI thread: progress notices while
// it runs and one end notice with the answer's status and whether the whole file arrived.
#pragma once

#include "common/Descriptors.h"
#include "common/Observable.h"
#include "common/ProcessBase.h"

#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class HttpClient;
class GeneralEvent;

/// Observers get `notify(wxVariantHash&)` on the GUI thread: "cmd" 3 with "idx", "data" (bytes received)
/// and "all" (bytes announced, 0 while unknown) during the transfer; once at the end "cmd" 1 with "idx",
/// "response_code", "successfull", "filename", "response_header_string", "error_string" and
/// "detailed_error_string". The target holds a file only after a successful download: a failed one
/// leaves an earlier file untouched (with the temporary file) or removes the partial one (without).
class DownloadProcess : public ProcessBase, public Observable
{
public:
    DownloadProcess(const URLDesc& desc, const wxString& target, bool useTemporaryFile, int index = 0);
    ~DownloadProcess() override;

    bool process() override;
    /// Ends a running transfer within about a second; no end notice follows, and the job does not start again.
    void kill() override;

    const wxString& GetTarget() const { return m_target; }

private:
    void onNotice(GeneralEvent& event);
    void post(const class wxVariantHash& values);

    URLDesc m_desc;
    wxString m_target;
    bool m_useTemporaryFile;
    int m_index;
    /// Carries the worker's notices to the GUI thread; its pending events die with it.
    wxEvtHandler m_relay;
    std::mutex m_postLock;
    bool m_killed = false;
    std::shared_ptr<HttpClient> m_client;
};
