// The two network jobs of error reporting, each on a worker of its own: the upload of one package (answer
// posted as a ProgressEvent) and the check of all stored reports' states (posted as a ReportCheckEvent).
#pragma once

#include "common/Descriptors.h"
#include "common/GeneralEvent.h"
#include "common/ProcessBase.h"
#include "errorreport/ReportAnswers.h"

#include <wx/event.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class ErrorReportManagerIF;
class HttpClient;

/// The result of a state check; every event carries its own result, whatever checks follow.
class ReportCheckEvent : public GeneralEvent
{
public:
    explicit ReportCheckEvent(int id = 0) : GeneralEvent(id) {}
    wxEvent* Clone() const override { return new ReportCheckEvent(*this); }

    std::shared_ptr<const ReportCheckResult> result;
};

/// Sends one package with its "status" field. Events (id given): ProgressEvent key 0 total and 2 sent
/// while sending, at most 20 a second; at the end key 1 = true, 3 = the answer text, 4 = the HTTP status.
class ReportUploader : public ProcessBase
{
public:
    ReportUploader(wxEvtHandler* handler, int eventId);
    ~ReportUploader() override;

    /// Starts the upload with the service address and web settings read now, on the caller's (GUI)
    /// thread; false (nothing started) for an empty or missing package.
    bool UploadFiles(const wxString& packagePath, long status);
    /// Ends a running upload soon through the client, and waits for the worker.
    void Cancel();

    bool process() override;

private:
    wxEvtHandler* m_handler;
    int m_eventId;
    wxString m_package;
    long m_status = 0;
    URLDesc m_desc;
    std::unique_ptr<HttpClient> m_client;
};

/// Asks the service for the states of all stored reports, one request per check.
class ReportChecker : public ProcessBase
{
public:
    ReportChecker(wxEvtHandler* handler, ErrorReportManagerIF* store, int eventId);
    ~ReportChecker() override;

    bool process() override;
    void reset() override {}
    void finished() override {}

    /// Takes the request; the stored reports, the service address and the web settings are read now, on
    /// the caller's (GUI) thread.
    void Prepare(wxEvtHandler* handler, ErrorReportManagerIF* store, int eventId);
    /// A further handler of the running check, posted to with its own id; false once the result is out.
    bool Join(wxEvtHandler* handler, int eventId);
    /// The handler will not be posted to any more (it is being destroyed).
    void Withdraw(wxEvtHandler* handler);

    /// The last check's result; null before the first ended.
    std::shared_ptr<const ReportCheckResult> Last() const;

private:
    mutable std::mutex m_lock;
    // Everyone waiting for the running check, with the event id each asked for; a withdrawn one is null.
    std::vector<std::pair<wxEvtHandler*, int>> m_handlers;
    bool m_posted = false;
    ErrorReportManagerIF* m_store;
    wxVariantHashHash m_stored;
    URLDesc m_desc;
    std::unique_ptr<HttpClient> m_client;
    // Descriptions grow over the checks.
    Int2wxVariantHashHash m_statusDescs;
    std::shared_ptr<const ReportCheckResult> m_last;
};

class ErrorReportHelper
{
public:
    virtual ~ErrorReportHelper() {}

    /// Starts a check for the handler; while one runs the handler joins it (or, when its result is just out,
    /// gets that result). Without a store the handler gets a failed result at once.
    static void Check(wxEvtHandler* handler, ErrorReportManagerIF* store, int eventId);
    /// A handler that goes away withdraws from the running check.
    static void Withdraw(wxEvtHandler* handler);
    /// Ends the running check (at exit, and between tests).
    static void Shutdown();

    static ReportChecker* m_checker;
};
