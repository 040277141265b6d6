// The common ground of the one-request jobs of the maker's web services: a worker that fetches one
// address, decides the answer's state and posts it to a handler, and that can be cancelled so that its
// owner never waits long nor gets a result after it let go.
#pragma once

#include "common/Descriptors.h"
#include "common/ProcessBase.h"

#include <wx/string.h>

#include <memory>
#include <mutex>

class HttpClient;
class wxEvtHandler;

class WebServiceJob : public ProcessBase
{
public:
    /// The handler is not owned; it must outlive the job (or the job be destroyed first).
    WebServiceJob(wxEvtHandler* handler, const wxString& folder);
    ~WebServiceJob() override;

    /// The address of the current request with the proxy fields from the preferences.
    virtual URLDesc GetLink() const = 0;

    /// Ends a running request within about a second; it then posts nothing. The next request runs normally.
    void Cancel();

    bool process() override;
    void reset() override {}
    void finished() override {}

    /// A query value as the service reads it: text as is, whole numbers in decimal, flags as 1 or 0.
    static wxString ValueText(const wxVariant& value);

protected:
    /// Prepares a new transfer (address and settings read here, on the caller's thread) and starts the
    /// worker; false when a request still runs, in which case nothing changes.
    bool startRequest();
    /// For the worker: the id of the result event and whether answers are saved as files.
    virtual int eventId() const = 0;
    virtual bool savesFile() const = 0;
    /// Whether the job fetches over https only (no http address, no redirect to one).
    virtual bool secureOnly() const { return false; }

    /// Ends the worker for good; the destructor of the concrete job calls it first.
    void endForDestruction();

private:
    wxEvtHandler* m_handler;
    wxString m_folder;
    /// Held while a result is posted and while Cancel marks the request, so a cancelled request never posts.
    std::mutex m_postLock;
    std::shared_ptr<HttpClient> m_client;
    /// The address of the running request, taken on the caller's thread before the worker starts.
    URLDesc m_link;
    bool m_cancelled = false;
};
