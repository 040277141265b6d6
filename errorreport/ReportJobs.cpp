/*
 * Reads what a request needs (service address, proxy, stored reports) on the calling thread,
 * starts a worker, and lets the worker answer with queued events, so no handler code runs on the
 * worker. An upload serves one handler, and a second one is refused while it runs. A state check
 * is shared: ErrorReportHelper keeps one checker, and askers arriving during a check join its
 * list. A mutex guards that list, the posted mark and the last result; the request data is written
 * before start() and then left to the worker.
 */
#include "errorreport/ReportJobs.h"

#include "common/Logger.h"
#include "common/TextChars.h"
#include "errorreport/ErrorReportDesc.h"
#include "errorreport/ErrorReportManager.h"
#include "web/HttpClient.h"
#include "web/WebHelper.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <chrono>

namespace {
URLDesc serviceDesc(const char* handler)
{
    // The defaults go in before WebProxyHelper::Fill, so whatever it writes stands; the host is
    // set last.
    URLDesc desc;
    desc.m_userName = wxString();
    desc.m_password = wxString();
    desc.m_useProxy = false;
    desc.m_proxyPort = -1;
    WebProxyHelper::Fill(desc);
    desc.m_host = ErrorReportDesc::Server() + handler;
    return desc;
}

wxVariantHash deepCopy(const wxVariantHash& record)
{
    // Keys are rebuilt from their characters and values deep-copied, because a plain copy could
    // still share counted data between the GUI thread and the worker.
    wxVariantHash copy;
    for (const auto& entry : record)
        copy[wxString(entry.first.wc_str())] = DeepCopyVariant(entry.second);
    return copy;
}
} // namespace

ReportUploader::ReportUploader(wxEvtHandler* handler, int eventId)
    : m_handler(handler), m_eventId(eventId), m_client(new HttpClient)
{
    // A report carries the user's logs and configuration: over https only, never redirected to http.
    m_client->setSecureOnly(true);
}

ReportUploader::~ReportUploader()
{
    // The worker may be inside postForm, so the client is cancelled first; otherwise stopping
    // could take as long as the transfer. This belongs in this destructor because the members the
    // worker uses are gone when the base destructor runs.
    m_client->cancel();
    stopForDestruction();
}

bool ReportUploader::UploadFiles(const wxString& packagePath, long status)
{
    if (packagePath.empty() || !wxFileName::FileExists(packagePath) || isRunning())
        return false;
    // The worker reads these fields without a lock, which works because a running upload was
    // refused above and start() comes last.
    m_package = packagePath;
    m_status = status;
    m_desc = serviceDesc(ErrorReportDesc::UploadHandler);
    m_client->applySettings();
    start(50);
    return true;
}

void ReportUploader::Cancel()
{
    m_client->cancel();
    stop();
    // stop() waits a bounded time; the client gives up within a second, so wait for the end.
    for (int i = 0; i < 600 && !hasEnded(); ++i)
        wxMilliSleep(10);
}

bool ReportUploader::process()
{
    // Starting one second back lets the first report pass the 50 ms test at once.
    auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    m_client->setUploadProgress([this, &last](int64_t sent, int64_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (total <= 0 || now - last < std::chrono::milliseconds(50))
            return;
        last = now;
        ProgressEvent progress(m_eventId);
        progress.SetValue(ProgressEvent::KEY_TOTAL, wxVariant(static_cast<long>(total)));
        progress.SetValue(ProgressEvent::KEY_DONE, wxVariant(static_cast<long>(sent)));
        m_handler->AddPendingEvent(progress);
    });
    std::vector<HttpFormPart> parts(2);
    parts[0].name = "uploadedfile";
    parts[0].value = m_package;
    parts[0].isFile = true;
    parts[1].name = "status";
    parts[1].value = wxString::Format("%ld", m_status);
    const HttpResult result = m_client->postForm(m_desc, parts);
    // A cancelled upload posts nothing, as its canceller already waits for the worker. Other ends,
    // failed ones included, post the finished event, which the dialog needs to leave its busy
    // state.
    if (result.cancelled)
        return false;
    if (!result.complete)
        Logger::log(LOG_WARNING, "Report upload: " + result.error);
    ProgressEvent end(m_eventId);
    end.SetValue(ProgressEvent::KEY_FINISHED, wxVariant(true));
    end.SetValue(ProgressEvent::KEY_RESULT_TEXT,
                 wxVariant(result.complete ? TextChars::fromUtf8(result.body.c_str(), result.body.size())
                                           : wxString()));
    end.SetValue(ProgressEvent::KEY_RESULT_CODE, wxVariant(result.status));
    if (result.settingRefused)
        end.SetValue(ProgressEvent::KEY_STOPPED_BY, wxVariant(result.error));
    m_handler->AddPendingEvent(end);
    return false;
}

ReportChecker* ErrorReportHelper::m_checker = nullptr;

ReportChecker::ReportChecker(wxEvtHandler* handler, ErrorReportManagerIF* store, int eventId)
    : m_handlers{{handler, eventId}}, m_store(store), m_client(new HttpClient)
{
    m_client->setSecureOnly(true);
}

ReportChecker::~ReportChecker()
{
    stopForDestruction();
}

void ReportChecker::Prepare(wxEvtHandler* handler, ErrorReportManagerIF* store, int eventId)
{
    // Call this only while no check runs, since the descriptor and client are set outside the
    // lock. The local copies are gone before the caller starts the worker, and a null store gives
    // an empty list.
    wxVariantHashHash listed;
    if (store)
        store->GetReportList(listed, "time", false);
    wxVariantHashHash copy;
    for (const auto& entry : listed)
        copy[wxString(entry.first.wc_str())] = deepCopy(entry.second);
    m_desc = serviceDesc(ErrorReportDesc::StatusUpdater);
    m_client->applySettings();
    std::lock_guard<std::mutex> guard(m_lock);
    m_handlers.assign(1, {handler, eventId});
    m_posted = false;
    m_store = store;
    m_stored = copy;
}

void ReportChecker::Withdraw(wxEvtHandler* handler)
{
    // The worker posts under this same lock, so once this returns the handler gets no further
    // event from the check.
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& waiting : m_handlers)
        if (waiting.first == handler)
            waiting.first = nullptr;
}

bool ReportChecker::Join(wxEvtHandler* handler, int eventId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_posted)
        return false;
    m_handlers.emplace_back(handler, eventId);
    return true;
}

std::shared_ptr<const ReportCheckResult> ReportChecker::Last() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_last;
}

bool ReportChecker::process()
{
    // Only this worker touches the stored copy and the descriptions while it runs.
    std::vector<HttpFormPart> fields;
    int index = 0;
    // Two stored reports become the fields keys[0] and keys[1], each holding a report's key, in
    // the map's own order.
    for (const auto& entry : m_stored)
    {
        HttpFormPart field;
        field.name = std::string(wxString::Format("keys[%i]", index++).utf8_str());
        field.value = entry.first;
        fields.push_back(field);
    }
    const HttpResult answer = m_client->postForm(m_desc, fields);

    auto result = std::make_shared<ReportCheckResult>();
    // The answer is read on top of the descriptions known so far; they are kept only on success,
    // so a bad answer cannot damage them.
    result->statusDescs = m_statusDescs;
    if (answer.complete && ReadReportStatusAnswer(answer.body, m_stored, *result))
        m_statusDescs = result->statusDescs;
    else
    {
        Logger::log(LOG_WARNING, "Report states could not be fetched: " +
                                     (answer.complete ? wxString("bad answer") : answer.error));
        result->ok = false;
    }

    // The request ran unlocked so that Join and Withdraw never wait for the network. Result,
    // posting and m_posted change under one lock: a handler that joined before is served here, and
    // a later one is refused and can rely on Last().
    std::lock_guard<std::mutex> guard(m_lock);
    m_last = result;
    for (const auto& waiting : m_handlers)
    {
        if (!waiting.first)
            continue;
        ReportCheckEvent event(waiting.second);
        event.SetInt(static_cast<int>(result->states.size()));
        event.SetClientObject(this);
        event.result = result;
        waiting.first->AddPendingEvent(event);
    }
    m_posted = true;
    return false;
}

void ErrorReportHelper::Check(wxEvtHandler* handler, ErrorReportManagerIF* store, int eventId)
{
    if (!m_checker)
        m_checker = new ReportChecker(handler, store, eventId);
    if (m_checker->isRunning())
    {
        // A second asker waits for the same answer instead of waiting for ever.
        if (!m_checker->Join(handler, eventId) && handler)
        {
            ReportCheckEvent event(eventId);
            event.SetClientObject(m_checker);
            event.result = m_checker->Last();
            if (!event.result)
                event.result = std::make_shared<const ReportCheckResult>();
            handler->AddPendingEvent(event);
        }
        return;
    }
    if (!store)
    {
        ReportCheckEvent event(eventId);
        event.SetClientObject(m_checker);
        event.result = std::make_shared<const ReportCheckResult>();
        if (handler)
            handler->AddPendingEvent(event);
        return;
    }
    m_checker->Prepare(handler, store, eventId);
    m_checker->start(50);
}

void ErrorReportHelper::Withdraw(wxEvtHandler* handler)
{
    if (m_checker)
        m_checker->Withdraw(handler);
}

void ErrorReportHelper::Shutdown()
{
    // The next Check builds a new checker, which starts without the descriptions gathered so far.
    delete m_checker;
    m_checker = nullptr;
}
