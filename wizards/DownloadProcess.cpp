/*
 * Runs one HTTP download on a worker thread and reports it to observers on the owner's thread.
 * process() does the transfer, judges the received file by status and length, and gives its
 * notices to post(), which queues them on m_relay; onNotice then passes them to the observers.
 * m_postLock guards m_killed, which is set before the client is cancelled, so that the cancelled
 * transfer cannot announce anything on its way out.
 */
#include "wizards/DownloadProcess.h"

#include "common/GeneralEvent.h"
#include "common/wxVariantHash.h"
#include "web/HttpClient.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace {
/// Progress notices are spaced at least this far apart; the last one before the end may be dropped.
const std::chrono::milliseconds DOWNLOAD_PROGRESS_SPACING(100);
} // namespace

DownloadProcess::DownloadProcess(const URLDesc& desc, const wxString& target, bool useTemporaryFile, int index)
    : m_desc(desc), m_target(target), m_useTemporaryFile(useTemporaryFile), m_index(index)
{
    // The settings are read here, on the owner's thread, never by the worker.
    m_client = std::make_shared<HttpClient>();
    m_client->applySettings();
    m_relay.Bind(wxEVT_GENERAL, &DownloadProcess::onNotice, this);
}

DownloadProcess::~DownloadProcess()
{
    {
        std::lock_guard<std::mutex> lock(m_postLock);
        m_killed = true;
    }
    m_client->cancel();
    // The worker has to be stopped here: process() uses this class's members, which are destroyed
    // before a base class destructor runs. The cancel comes first so that a transfer under way
    // does not hold this up.
    stopForDestruction();
}

void DownloadProcess::kill()
{
    {
        std::lock_guard<std::mutex> lock(m_postLock);
        m_killed = true;
    }
    m_client->cancel();
    ProcessBase::kill();
}

void DownloadProcess::post(const wxVariantHash& values)
{
    // Check and queueing share one lock, so nothing is queued once the flag is set. A notice
    // queued before that may still be pending.
    std::lock_guard<std::mutex> lock(m_postLock);
    if (m_killed)
        return;
    GeneralEvent event;
    event.SetValues(values);
    // QueueEvent may be called from the worker and takes ownership of the heap copy; the handler
    // runs later, from the event loop.
    m_relay.QueueEvent(event.Clone());
}

bool DownloadProcess::process()
{
    const wxString file = m_useTemporaryFile ? m_target + ".tmp" : m_target;
    // Dated back by one spacing so that the first progress call is reported at once. With calls at
    // 0, 40 and 120 ms, the one at 40 is dropped and the one at 120 goes out.
    auto last = std::chrono::steady_clock::now() - DOWNLOAD_PROGRESS_SPACING;
    m_client->setProgress([this, &last](int64_t received, int64_t announced) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last < DOWNLOAD_PROGRESS_SPACING)
            return;
        last = now;
        wxVariantHash values;
        values["cmd"] = 3L;
        values["idx"] = static_cast<long>(m_index);
        values["data"] = static_cast<double>(received);
        values["all"] = static_cast<double>(announced);
        post(values);
    });
    const HttpResult result = m_client->getToFile(m_desc, file);

    int64_t announced = -1;
    {
        // The last Content-Length of the chain is the one of the body that was received.
        std::string lower = result.headers;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const size_t at = lower.rfind("content-length:");
        if (at != std::string::npos)
        {
            long long value = -1;
            // The value starts 15 characters on, after the name and its colon, and ends at the
            // line break; trimming takes off blanks and the carriage return. "content-length:
            // 1000" gives 1000, while a value that is no number leaves announced at -1.
            wxString field = wxString::FromUTF8(lower.substr(at + 15, lower.find('\n', at) - at - 15));
            if (field.Trim().Trim(false).ToLongLong(&value))
                announced = value;
        }
    }
    wxLogNull quiet;
    const wxULongLong size = wxFileName::GetSize(file);
    // Without an announced length any existing file passes. With 1000 announced, a file of 990
    // bytes fails even if the status is 200.
    const bool sizeMatches = size != wxInvalidSize &&
                             (announced < 0 || size.GetValue() == static_cast<unsigned long long>(announced));
    const bool success = result.complete && result.status >= 200 && result.status < 300 && sizeMatches;
    if (success && m_useTemporaryFile)
    {
        if (!wxRenameFile(file, m_target, true))
            wxRemoveFile(file);
    }
    else if (!success)
        wxRemoveFile(file);
    const bool landed = success && wxFileName::FileExists(m_target);

    wxVariantHash values;
    values["cmd"] = 1L;
    values["idx"] = static_cast<long>(m_index);
    values["response_code"] = result.status;
    values["successfull"] = landed;
    values["filename"] = m_target;
    values["response_header_string"] = wxString::FromUTF8(result.headers);
    values["error_string"] = result.error;
    // Stays empty when the answer arrived whole but its status is an error, such as 404:
    // response_code tells that case.
    wxString detail;
    if (result.tooLarge)
        detail = "the answer is larger than allowed";
    else if (result.writeFailed)
        detail = "the file could not be written";
    else if (result.complete && !sizeMatches)
        detail = "the file is shorter or longer than announced";
    else if (success && !landed)
        detail = "the file could not be put in place";
    values["detailed_error_string"] = detail;
    if (!result.cancelled)
        post(values);
    return false;
}

void DownloadProcess::onNotice(GeneralEvent& event)
{
    wxVariantHash values = event.GetValues();
    notifyObservers(values);
}
