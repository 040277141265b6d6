// One HTTP(S) GET over libcurl, bounded in every dimension an answer can grow or stall in, and cancellable
// from another thread.
#pragma once

#include "common/Descriptors.h"

#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// One part of a multipart form: a text field, or a file sent under its own name.
struct HttpFormPart
{
    std::string name;
    /// The text, or the file's path when `isFile`.
    wxString value;
    bool isFile = false;
};

/// Progress or end of one transfer, posted to the handler a client was given, under its id.
/// Download and upload progress carry the transfer's total (0 while unknown) and the bytes so far;
/// the end event carries the HTTP status (0 when no answer arrived).
class HttpTransferEvent : public wxEvent
{
public:
    HttpTransferEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxEvent(id, type) {}
    wxEvent* Clone() const override { return new HttpTransferEvent(*this); }

    double GetTotal() const { return m_total; }
    double GetTransferred() const { return m_transferred; }
    long GetResponseCode() const { return m_responseCode; }

    double m_total = 0;
    double m_transferred = 0;
    long m_responseCode = 0;
};

wxDECLARE_EVENT(wxEVT_HTTP_DOWNLOAD, HttpTransferEvent);
wxDECLARE_EVENT(wxEVT_HTTP_UPLOAD, HttpTransferEvent);
wxDECLARE_EVENT(wxEVT_HTTP_END, HttpTransferEvent);

/// What one transfer brought back.
struct HttpResult
{
    /// The HTTP status of the last answer; 0 when no answer arrived.
    long status = 0;
    /// The answer body (buffer transfers only).
    std::string body;
    /// Bytes of the body received (buffer and file transfers).
    size_t bodySize = 0;
    /// The body size the last answer announced; 0 when it announced none.
    int64_t announced = 0;
    /// Request body bytes sent, and the request body's size (POST).
    int64_t uploaded = 0;
    int64_t uploadTotal = 0;
    /// Every header line received, those of redirect answers included, in arrival order.
    std::string headers;
    /// True when the transfer ran to its end without any error.
    bool complete = false;
    /// The transfer was ended through `HttpClient::cancel`.
    bool cancelled = false;
    /// The body or the headers went over their bound.
    bool tooLarge = false;
    /// The body could not be written to the file.
    bool writeFailed = false;
    /// The server's certificate was not trusted (unknown issuer, self-signed, another name, expired):
    /// nothing was sent or received. `error` then names the host.
    bool certificateRefused = false;
    /// A setting of the user's stopped the transfer before anything was sent (a proxy port that is no
    /// port): `error` names the setting and where it is set.
    bool settingRefused = false;
    /// libcurl's reason when the transfer did not complete.
    wxString error;
};

class HttpClient
{
public:
    /// Longest body a buffer or file transfer takes unless the caller says otherwise.
    static const size_t DEFAULT_MAX_BODY = 64u * 1024u * 1024u;
    /// Longest run of header lines over a whole redirect chain.
    static const size_t MAX_HEADER_BYTES = 64u * 1024u;
    /// Redirects followed at most.
    static const long MAX_REDIRECTS = 5;

    HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void setMaxBody(size_t bytes) { m_maxBody = bytes; }
    /// Connect time-out, and the time an answer may deliver nothing before it fails.
    void setTimeoutSeconds(long seconds) { m_timeoutSeconds = seconds > 0 ? seconds : 15; }
    /// A CA bundle that replaces the system's (tests); verification itself stays on.
    void setCaFile(const wxString& path) { m_caFile = path; }
    /// Only https addresses are fetched from now on, and no redirect leads anywhere else: for what goes
    /// into the ECU or replaces the program's data files.
    void setSecureOnly(bool secure) { m_secureOnly = secure; }
    bool isSecureOnly() const { return m_secureOnly; }
    /// Called on the transfer's thread with the body bytes received and announced (0 while unknown).
    void setProgress(std::function<void(int64_t received, int64_t announced)> progress)
    {
        m_progress = std::move(progress);
    }

    /// Called on the transfer's thread with the request body bytes sent and their total (0 while unknown).
    void setUploadProgress(std::function<void(int64_t sent, int64_t total)> progress)
    {
        m_uploadProgress = std::move(progress);
    }

    /// Most progress events posted per second and direction; the first and the last of a transfer are
    /// always posted.
    static const int MAX_PROGRESS_EVENTS_PER_SECOND = 20;

    /// Progress events (download and upload) and one end event per transfer are posted to `handler`
    /// under `id`; null posts nothing. The handler must outlive every transfer of this client.
    void setEventHandler(wxEvtHandler* handler, int id)
    {
        m_handler = handler;
        m_eventId = id;
    }
    /// A time limit for the whole transfer in seconds; 0 (the default) sets none.
    void setTransferTimeoutSeconds(long seconds) { m_transferTimeout = seconds > 0 ? seconds : 0; }
    /// Called on the transfer's thread once per header line received (line end included), before the
    /// client stores it.
    void setHeaderCallback(std::function<void(const char* data, size_t size)> callback)
    {
        m_headerCallback = std::move(callback);
    }

    /// Time-out from "/webservice" "timeout_insec" (15 s when unset or not a positive number) and the CA
    /// bundle from "/webservice" "ca_file" (system CAs when empty).
    void applySettings();

    /// GET of desc.m_host into memory. Credentials and, when desc.m_useProxy, the proxy are taken from desc.
    HttpResult get(const URLDesc& desc);
    /// GET of desc.m_host into the file at `path` (created or truncated). The caller renames or removes it.
    HttpResult getToFile(const URLDesc& desc, const wxString& path);

    /// POST of a multipart/form-data body to desc.m_host, the answer into memory. A file part whose file
    /// cannot be read fails the request before anything is sent.
    HttpResult postForm(const URLDesc& desc, const std::vector<HttpFormPart>& parts);

    /// Ends a running transfer soon (libcurl asks at least once a second); callable from any thread.
    /// Once set it stays set: every later transfer of this client ends at once.
    void cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel; }

    /// Only http and https URLs are fetched, also as redirect targets.
    static bool IsWebUrl(const wxString& url);
    /// An https URL.
    static bool IsSecureUrl(const wxString& url);

private:
    friend int httpClientProgress(HttpClient& client, int64_t received, int64_t announced, int64_t sent,
                                  int64_t total, bool upload);
    friend size_t httpClientHeader(HttpClient& client, const char* data, size_t size);
    /// Posts a progress event unless one of its kind went out less than 1/20 s ago; `last` forces it.
    void postProgress(wxEventType type, int64_t done, int64_t total, bool last);
    HttpResult perform(const URLDesc& desc, FILE* file, const std::vector<HttpFormPart>* form = nullptr);
    HttpResult transfer(const URLDesc& desc, FILE* file, const std::vector<HttpFormPart>* form);

    size_t m_maxBody = DEFAULT_MAX_BODY;
    long m_timeoutSeconds = 15;
    wxString m_caFile;
    bool m_secureOnly = false;
    std::function<void(int64_t, int64_t)> m_progress;
    std::function<void(int64_t, int64_t)> m_uploadProgress;
    std::atomic<bool> m_cancel{false};
    wxEvtHandler* m_handler = nullptr;
    int m_eventId = -1;
    long m_transferTimeout = 0;
    std::function<void(const char*, size_t)> m_headerCallback;

    /// Per transfer: what was last posted of each direction, and when.
    struct ProgressMark
    {
        int64_t done = -1;
        int64_t total = -1;
        int64_t postedAtMs = 0;
        bool posted = false;
    };
    ProgressMark m_downMark;
    ProgressMark m_upMark;
};
