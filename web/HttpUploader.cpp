/*
 * Sends local files and text fields as one multipart POST on a worker. UploadFiles() copies its
 * arguments and sets up the HttpClient on the caller's thread before it starts the worker;
 * process() then waits in postForm() and keeps the body and status, and finished() turns them into
 * one ProgressEvent. Cancel() raises m_cancelled, which both sides share and which keeps that
 * event from being posted.
 */
#include "web/HttpUploader.h"

#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "web/HttpClient.h"

#include <wx/utils.h>

#include <algorithm>
#include <vector>

namespace {
/// The names of a bag in their sorted order, so that a form always goes out the same way.
std::vector<wxString> sortedNames(const wxVariantHash& values)
{
    std::vector<wxString> names;
    for (const auto& entry : values)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

HttpUploader::HttpUploader(wxEvtHandler* handler)
    : FileUploaderProviderBase(handler), m_client(new HttpClient)
{
}

HttpUploader::~HttpUploader()
{
    // Cancelling first makes a postForm() in progress give up, so the worker can end while the
    // members process() uses still exist.
    m_client->cancel();
    stopForDestruction();
}

bool HttpUploader::UploadFiles(const wxVariantHash& files, const URLDesc& target, wxVariantHash fields)
{
    m_url = target;
    return UploadFiles(files, target.m_host, std::move(fields));
}

bool HttpUploader::UploadFiles(const wxVariantHash& files, const wxString& url, wxVariantHash fields)
{
    // A running upload is left as it is and the new arguments are dropped, so true does not prove
    // that this call started one.
    if (isRunning())
        return !files.empty();
    m_files.clear();
    // wxVariant shares its data by reference, so the worker gets deep copies that the caller
    // cannot change meanwhile.
    for (const auto& entry : files)
        m_files[entry.first] = DeepCopyVariant(entry.second);
    m_fields.clear();
    for (const auto& entry : fields)
        m_fields[entry.first] = DeepCopyVariant(entry.second);
    m_url.m_host = url;
    m_cancelled = false;
    // A cancelled client refuses every later transfer; the next upload takes a fresh one.
    if (m_client->isCancelled())
        m_client = std::make_unique<HttpClient>();
    // Settings are read on the caller's thread, never by the worker.
    m_client->applySettings();
    m_client->setSecureOnly(m_secureOnly);
    m_client->setEventHandler(m_handler, m_eventId);
    start(50);
    return !files.empty();
}

void HttpUploader::Cancel()
{
    m_cancelled = true;
    m_client->cancel();
    stop();
    // stop() waits a bounded time; the client gives up within a second.
    for (int i = 0; i < 600 && !hasEnded(); ++i)
        wxMilliSleep(10);
}

bool HttpUploader::process()
{
    if (m_files.empty() && m_fields.empty())
        return false;
    std::vector<HttpFormPart> parts;
    for (const wxString& name : sortedNames(m_files))
        parts.push_back({std::string(name.utf8_str()), m_files[name].GetString(), true});
    for (const wxString& name : sortedNames(m_fields))
        parts.push_back({std::string(name.utf8_str()), m_fields[name].GetString(), false});
    const HttpResult result = m_client->postForm(m_url, parts);
    if (result.cancelled)
    {
        m_cancelled = true;
        return false;
    }
    // A failed transfer is logged and still stored, so the handler gets its event, with status 0
    // when no answer came.
    if (!result.complete)
        Logger::log(LOG_WARNING, "Upload to " + m_url.m_host + ": " + result.error);
    m_response = TextChars::fromUtf8(result.body.c_str(), result.body.size());
    m_responseCode = result.status;
    return false;
}

void HttpUploader::finished()
{
    if (m_cancelled || !m_handler)
        return;
    ProgressEvent end(m_eventId);
    end.SetValue(ProgressEvent::KEY_FINISHED, wxVariant(true));
    end.SetValue(ProgressEvent::KEY_RESULT_TEXT, wxVariant(wxString(m_response.wc_str())));
    end.SetValue(ProgressEvent::KEY_RESULT_CODE, wxVariant(m_responseCode));
    m_handler->AddPendingEvent(end);
}

wxString HttpHelper::Escape(const wxString& text)
{
    // A "%" stays as it is, so "a b%20c" becomes "a%20b%20c" and nothing is escaped twice.
    wxString escaped(text);
    escaped.Replace(" ", "%20");
    return escaped;
}

size_t HttpHelper::CollectHeader(std::string& collected, const char* data, size_t size)
{
    // Works on bytes, not characters: a letter of two UTF-8 bytes becomes "__", and the length is
    // kept.
    collected.reserve(collected.size() + size);
    for (size_t i = 0; i < size; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        collected.push_back(c < 0x80 ? static_cast<char>(c) : '_');
    }
    return size;
}
