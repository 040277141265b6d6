/*
 * Performs HTTP GET and multipart POST requests with libcurl, blocking the calling thread until
 * the transfer has ended. The public requests go through perform(), which resets the progress
 * marks, runs transfer() and queues the closing events when a handler is set. transfer() turns
 * away unusable descriptors before it creates a curl handle, then lets the callbacks above it fill
 * the HttpResult through a TransferState. Failures come back as fields of that result. A cancel is
 * a flag, read before the start and at each progress callback, so it takes effect at the next one.
 */
#include "web/HttpClient.h"

#include "common/TextChars.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "web/WebHelper.h"

#include <curl/curl.h>
#include <wx/thread.h>
#include <wx/uri.h>

#include <chrono>
#include <cstdio>
#include <mutex>

wxDEFINE_EVENT(wxEVT_HTTP_DOWNLOAD, HttpTransferEvent);
wxDEFINE_EVENT(wxEVT_HTTP_UPLOAD, HttpTransferEvent);
wxDEFINE_EVENT(wxEVT_HTTP_END, HttpTransferEvent);

namespace {
// Gathers the codes that mean the server's certificate was not accepted; other TLS failures, such
// as a broken handshake, stay ordinary errors.
bool isCertificateRefusal(CURLcode code)
{
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_ISSUER_ERROR ||
           code == CURLE_SSL_PINNEDPUBKEYNOTMATCH || code == CURLE_SSL_INVALIDCERTSTATUS;
}

/// "host" or "host:port" of an address.
wxString hostOf(const wxString& url)
{
    const wxURI uri(url);
    const wxString server = uri.GetServer();
    // An address without a server part is returned whole, so that the message still shows what was
    // asked.
    if (server.empty())
        return url;
    return uri.HasPort() ? server + ":" + uri.GetPort() : server;
}

void initCurlOnce()
{
    // curl_global_init must not run twice at the same time; call_once lets clients created on
    // several threads wait for the first one's call.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Links libcurl's C callbacks to one transfer. It lives on the stack of transfer() and is valid
// only while curl_easy_perform runs. With a null file the body is gathered in memory.
struct TransferState
{
    HttpClient* client = nullptr;
    HttpResult* result = nullptr;
    FILE* file = nullptr;
    size_t maxBody = 0;
    bool upload = false;
};

int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

size_t httpWriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    // Counts what really arrives, which also stops an answer that announced no length. With a
    // limit of 1000 and 900 bytes taken, a block of 200 is refused whole, while one of 100 still
    // fits. Returning a count other than the one given makes libcurl abort, and the flag keeps the
    // reason.
    if (state->result->bodySize + bytes > state->maxBody)
    {
        state->result->tooLarge = true;
        return 0;
    }
    if (state->file)
    {
        if (std::fwrite(data, 1, bytes, state->file) != bytes)
        {
            state->result->writeFailed = true;
            return 0;
        }
    }
    else
        state->result->body.append(data, bytes);
    state->result->bodySize += bytes;
    return bytes;
}

// Called for each header line of each answer, so after redirects the text holds the headers of the
// whole chain, and the size limit applies to their sum. The client's own callback sees a line
// before the limit is tested.
size_t httpCollectHeader(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    httpClientHeader(*state->client, data, bytes);
    if (state->result->headers.size() + bytes > HttpClient::MAX_HEADER_BYTES)
    {
        state->result->tooLarge = true;
        return 0;
    }
    state->result->headers.append(data, bytes);
    return bytes;
}

// libcurl passes the total before the count in both directions; httpClientProgress() takes the
// count first, so the pairs are swapped here.
int httpProgress(void* user, curl_off_t announced, curl_off_t received, curl_off_t total, curl_off_t sent)
{
    auto* state = static_cast<TransferState*>(user);
    return httpClientProgress(*state->client, received, announced, sent, total, state->upload);
}
} // namespace

// libcurl calls this about once a second even when no data moves, which is what lets a cancel end
// a stalled transfer: a result other than 0 aborts it with CURLE_ABORTED_BY_CALLBACK. The two
// callbacks run at each call; only the queued events are thinned out by postProgress().
int httpClientProgress(HttpClient& client, int64_t received, int64_t announced, int64_t sent, int64_t total,
                       bool upload)
{
    if (upload)
        client.postProgress(wxEVT_HTTP_UPLOAD, sent, total, false);
    else
        client.postProgress(wxEVT_HTTP_DOWNLOAD, received, announced, false);
    if (client.m_progress)
        client.m_progress(received, announced);
    if (client.m_uploadProgress)
        client.m_uploadProgress(sent, total);
    return client.isCancelled() ? 1 : 0;
}

size_t httpClientHeader(HttpClient& client, const char* data, size_t size)
{
    if (client.m_headerCallback)
        client.m_headerCallback(data, size);
    return size;
}

void HttpClient::postProgress(wxEventType type, int64_t done, int64_t total, bool last)
{
    if (!m_handler)
        return;
    ProgressMark& mark = type == wxEVT_HTTP_UPLOAD ? m_upMark : m_downMark;
    // The same pair of numbers is not posted twice, not even as the last one.
    if (mark.posted && done == mark.done && total == mark.total)
        return;
    const int64_t now = steadyMilliseconds();
    // At 20 events a second the gap is 50 ms: after a post at 0 ms, a count at 30 ms is dropped
    // and one at 60 ms goes out. A dropped count leaves the mark alone, so the closing call with
    // last set still delivers it.
    if (mark.posted && !last && now - mark.postedAtMs < 1000 / MAX_PROGRESS_EVENTS_PER_SECOND)
        return;
    mark.posted = true;
    mark.done = done;
    mark.total = total;
    mark.postedAtMs = now;
    auto* event = new HttpTransferEvent(type, m_eventId);
    event->m_total = static_cast<double>(total);
    event->m_transferred = static_cast<double>(done);
    // QueueEvent takes over the event, which therefore must be on the heap and is not deleted
    // here; it may be called from a worker thread.
    m_handler->QueueEvent(event);
}

HttpClient::HttpClient()
{
    initCurlOnce();
}

void HttpClient::applySettings()
{
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    if (!settings)
        return;
    long seconds = 15;
    // Text such as "12s" does not convert and gives 15. Zero is turned away because libcurl would
    // read it as its own default for connecting and as no limit at all for a stalled answer.
    if (!settings->getValue("/webservice", "timeout_insec", "15").ToLong(&seconds) || seconds <= 0)
        seconds = 15;
    setTimeoutSeconds(seconds);
    setCaFile(settings->getValue("/webservice", "ca_file", wxString()));
}

bool HttpClient::IsWebUrl(const wxString& url)
{
    const wxString lower = url.Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}

bool HttpClient::IsSecureUrl(const wxString& url)
{
    return url.Lower().StartsWith("https://");
}

HttpResult HttpClient::get(const URLDesc& desc)
{
    return perform(desc, nullptr);
}

// The file is created before the request, so a failed transfer leaves an empty or partial one for
// the caller to remove. When it cannot be created, perform() is not reached and no end event is
// queued.
HttpResult HttpClient::getToFile(const URLDesc& desc, const wxString& path)
{
    FILE* file = std::fopen(path.fn_str(), "wb");
    if (!file)
    {
        HttpResult result;
        result.writeFailed = true;
        result.error = "cannot create " + path;
        return result;
    }
    HttpResult result = perform(desc, file);
    // fclose writes out what is still buffered, so a full disk may show only here. A transfer that
    // had already failed keeps its own error text.
    if (std::fclose(file) != 0 && result.complete)
    {
        result.writeFailed = true;
        result.complete = false;
        result.error = "cannot write " + path;
    }
    return result;
}

HttpResult HttpClient::postForm(const URLDesc& desc, const std::vector<HttpFormPart>& parts)
{
    // Opening each file beforehand reports an unreadable one by name before any connection is
    // made; as with getToFile(), no end event follows in that case.
    for (const HttpFormPart& part : parts)
    {
        FILE* probe = part.isFile ? std::fopen(part.value.fn_str(), "rb") : nullptr;
        if (part.isFile && !probe)
        {
            HttpResult result;
            result.error = "cannot read " + part.value;
            return result;
        }
        if (probe)
            std::fclose(probe);
    }
    return perform(desc, nullptr, &parts);
}

HttpResult HttpClient::perform(const URLDesc& desc, FILE* file, const std::vector<HttpFormPart>* form)
{
    // Without fresh marks, a second transfer whose first counts equal the last ones posted would
    // start in silence.
    m_downMark = ProgressMark();
    m_upMark = ProgressMark();
    HttpResult result = transfer(desc, file, form);
    if (m_handler)
    {
        // The final count is queued before the end event, so a handler sees the full number first.
        // A download with status 0 got no answer and has no count to tell. The end event follows
        // for refused and cancelled transfers too.
        if (form)
            postProgress(wxEVT_HTTP_UPLOAD, result.uploaded, result.uploadTotal, true);
        else if (result.status != 0)
            postProgress(wxEVT_HTTP_DOWNLOAD, static_cast<int64_t>(result.bodySize), result.announced, true);
        auto* end = new HttpTransferEvent(wxEVT_HTTP_END, m_eventId);
        end->m_responseCode = result.status;
        end->m_total = static_cast<double>(result.announced);
        end->m_transferred = static_cast<double>(result.bodySize);
        m_handler->QueueEvent(end);
    }
    return result;
}

HttpResult HttpClient::transfer(const URLDesc& desc, FILE* file, const std::vector<HttpFormPart>* form)
{
    HttpResult result;
    // The early returns down to curl_easy_init have nothing to free. After it, each path must
    // reach the cleanup below.
    if (m_cancel)
    {
        result.cancelled = true;
        return result;
    }
    if (!IsWebUrl(desc.m_host))
    {
        result.error = "not an http or https address";
        return result;
    }
    if (m_secureOnly && !IsSecureUrl(desc.m_host))
    {
        result.error = "not an https address";
        return result;
    }
    // The transfer library refuses a port beyond 16 bits without a word and goes through its own default
    // port instead; -1 is a proxy without a port of its own. A setting that reads as no number is named as
    // it is written.
    if (desc.m_useProxy && !desc.m_proxyPortUnread.empty())
    {
        result.error = "the proxy port " + desc.m_proxyPortUnread +
                       " is not a port from 0 to 65535 (Preferences > Network, \"Proxy port\")";
        result.settingRefused = true;
        return result;
    }
    // -1 and 0 pass, 70000 does not; a passing value below 1 is simply not handed to libcurl
    // further down.
    if (desc.m_useProxy && (desc.m_proxyPort < -1 || desc.m_proxyPort > 65535))
    {
        result.error =
            wxString::Format("the proxy port %d is not a port from 0 to 65535 (Preferences > Network, "
                             "\"Proxy port\")",
                             desc.m_proxyPort);
        result.settingRefused = true;
        return result;
    }
    CURL* curl = curl_easy_init();
    if (!curl)
    {
        result.error = "cannot start a transfer";
        return result;
    }

    TransferState state;
    state.client = this;
    state.result = &result;
    state.file = file;
    state.maxBody = m_maxBody;
    state.upload = form != nullptr;
    // libcurl writes here during the transfer, so the buffer must outlive it. It starts empty,
    // which later tells that libcurl left no text and the general one for the code is used.
    char errorText[CURL_ERROR_SIZE] = {0};

    const std::string url(desc.m_host.utf8_str());
    const std::string agent(WebHelper::GetUserAgent().utf8_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_mime* mime = nullptr;
    if (form)
    {
        mime = curl_mime_init(curl);
        for (const HttpFormPart& part : *form)
        {
            curl_mimepart* field = curl_mime_addpart(mime);
            curl_mime_name(field, part.name.c_str());
            // libcurl copies the name or value, so the temporary strings may go at once; a file's
            // content is read only while it is sent.
            if (part.isFile)
                curl_mime_filedata(field, std::string(part.value.fn_str()).c_str());
            else
                curl_mime_data(field, std::string(part.value.utf8_str()).c_str(), CURL_ZERO_TERMINATED);
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    }
    else
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its time-outs, which do not go together with transfers
    // on several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    const char* protocols = m_secureOnly ? "https" : "http,https";
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    // Redirects are held to the same list: with m_secureOnly, an https address that leads on to
    // http fails instead of being followed.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    // Both checks are needed: the first tests the certificate's chain, the second that it was
    // issued for the host asked.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile(m_caFile.fn_str());
    if (!caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_timeoutSeconds);
    // An answer that delivers nothing for the whole time-out is a dead one, however it started.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_timeoutSeconds);
    // With 0 there is no limit on the whole time, so a large file may take as long as it needs
    // while bytes keep coming.
    if (m_transferTimeout > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, m_transferTimeout);
    // Refuses an answer by its announced length before the body is read; httpWriteBody() covers
    // those that announce none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_maxBody));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, httpWriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, httpCollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    // Progress is off by default in libcurl; without this line httpProgress would not be called
    // and a cancel would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, httpProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);

    const std::string user(desc.m_userName.utf8_str());
    const std::string password(desc.m_password.utf8_str());
    if (!user.empty() || !password.empty())
    {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    }
    const std::string proxyHost(desc.m_proxyHost.utf8_str());
    const std::string proxyUser(desc.m_proxyUserName.utf8_str());
    // Replaced below only when proxy host and user name are those of the preferences, so the
    // stored password does not go to a different proxy.
    wxString proxyPasswordText = desc.m_proxyPassword;
    // A descriptor filled on the GUI thread while the desktop's keyring was still asked has no password:
    // the transfer runs on a worker, which may wait for the keyring's answer.
    if (desc.m_useProxy && proxyPasswordText.empty() && !wxIsMainThread() &&
        QDPreferences::GetValueLong("/web/proxy_enabled", 0L) != 0 &&
        desc.m_proxyHost == QDPreferences::GetValue("/web/proxy_host") &&
        desc.m_proxyUserName == QDPreferences::GetValue("/web/proxy_username"))
        proxyPasswordText = QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY);
    const std::string proxyPassword(proxyPasswordText.utf8_str());
    if (desc.m_useProxy)
    {
        if (!proxyHost.empty())
            curl_easy_setopt(curl, CURLOPT_PROXY, proxyHost.c_str());
        if (desc.m_proxyPort > 0)
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(desc.m_proxyPort));
        if (!proxyUser.empty() || !proxyPassword.empty())
        {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.c_str());
        }
    }
    else
    {
        // The environment's proxy variables are not the user's choice in the preferences.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // A redirect may have led to another host: the refused certificate is the last one asked.
    char* effective = nullptr;
    // The text belongs to the curl handle, so it is copied into lastUrl before the cleanup.
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    const wxString lastUrl = effective ? TextChars::fromUtf8(effective) : desc.m_host;
    curl_off_t announced = -1, uploaded = 0, uploadTotal = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &uploadTotal);
    // libcurl gives -1 for an unknown length, which becomes 0 here. An unknown upload total
    // becomes the number of bytes sent, so the last progress event reads as finished.
    result.announced = announced > 0 ? announced : 0;
    result.uploaded = uploaded;
    result.uploadTotal = uploadTotal > 0 ? uploadTotal : uploaded;
    curl_easy_cleanup(curl);
    // Freed after the handle that refers to it; for a GET it is null, which curl_mime_free
    // accepts.
    curl_mime_free(mime);

    // Complete means that the exchange ran to its end, whatever the status: a 404 gets here too,
    // and callers must test the status themselves.
    if (code == CURLE_OK)
        result.complete = true;
    else
    {
        // Any error that occurs once the cancel flag is set counts as cancelled, so a user's stop
        // is not reported as a network failure.
        if (code == CURLE_ABORTED_BY_CALLBACK || m_cancel)
            result.cancelled = true;
        // An answer refused by its announced length does not pass through httpWriteBody(), so the
        // flag is set here.
        if (code == CURLE_FILESIZE_EXCEEDED)
            result.tooLarge = true;
        result.error =
            errorText[0] ? TextChars::fromUtf8(errorText) : TextChars::fromUtf8(curl_easy_strerror(code));
        if (isCertificateRefusal(code))
        {
            // Told as what it is, with the host: not as a missing network, which a user would try again.
            result.certificateRefused = true;
            result.error = "the certificate of " + hostOf(lastUrl) + " was refused (" + result.error +
                           "): nothing was taken from it or sent to it";
        }
    }
    return result;
}
