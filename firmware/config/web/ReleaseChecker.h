// The check for newer program releases: the maker's release list (JSON) against the program's build date,
// on a worker thread, answered to a handler as a GeneralEvent.
#pragma once

#include "common/ProcessBase.h"

#include <wx/string.h>

#include <memory>
#include <mutex>

class HttpClient;
class wxEvtHandler;

/// What one release list says against a build.
struct ReleaseDecision
{
    /// 0 when the list was read (the address may be empty: nothing newer); otherwise the answer state
    /// (WebUpdates) of the failure.
    int state = 0;
    /// The download address of the newer release, empty when none; for a refused certificate its host
    /// and reason (WebUpdates::GetResponseStatusText).
    wxString address;
};

class ReleaseChecker : public ProcessBase
{
public:
    ReleaseChecker(wxEvtHandler* handler, int id, bool reportUpToDate);
    ~ReleaseChecker() override;

    /// The result event carries the state in its int (0 read, else the failure state) and the address of a
    /// newer release (or nothing) in its text. A failed check is posted only when up-to-date answers are
    /// asked for: the silent check at start-up stays silent.
    void Set(wxEvtHandler* handler, int id, bool reportUpToDate);
    /// The build date YYYYMMDD the releases are compared with (the program's own by default).
    void SetBuildNumber(long build) { m_build = build; }

    bool process() override;
    void reset() override {}
    void finished() override {}
    /// Ends a running check within about a second; it then posts nothing.
    void Cancel();

    /// The service base ("/webservice" "releaseserver") + "/qd/getlastrls.php".
    static wxString GetReleaseListAddress();
    /// The release list read against a build: "stable" and "nightly" objects with "dates" (YYYYMMDD as a
    /// number or digits) and "filename" (an http or https address). Comments allowed, strict otherwise;
    /// any other shape is a failed check (state 3).
    static ReleaseDecision Decide(const std::string& json, long build, bool showNightly);
    /// "Click on this link to download:<br>" and the address as a link, escaped for the HTML text.
    static wxString GetLinkHtml(const wxString& address);

private:
    std::mutex m_lock;
    wxEvtHandler* m_handler;
    int m_id;
    bool m_reportUpToDate;
    long m_build;
    std::shared_ptr<HttpClient> m_client;
    wxString m_address;
    bool m_cancelled = false;
};

class ReleaseCheckerHelper
{
public:
    /// Starts a check unless one runs (which then answers to its own handler, id and flag).
    static void Check(wxEvtHandler* handler, int id, bool reportUpToDate);
    /// Ends and destroys the program's checker; before the handlers it reports to go away.
    static void Cleanup();

    static std::unique_ptr<ReleaseChecker> m_checker;
};
