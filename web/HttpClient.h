// One HTTP(S) GET over libcurl, bounded in every dimension an answer can grow or stall in, and cancellable
// from another thread.
#pragma once

#include "common/Descriptors.h"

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

/// What one transfer brought back.
struct HttpResult
{
    /// The HTTP status of the last answer; 0 when no answer arrived.
    long status = 0;
    /// The answer body (buffer transfers only).
    std::string body;
    /// Bytes of the body received (buffer and file transfers).
    size_t bodySize = 0;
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

private:
    friend int httpClientProgress(HttpClient& client, int64_t received, int64_t announced, int64_t sent,
                                  int64_t total);
    HttpResult perform(const URLDesc& desc, FILE* file, const std::vector<HttpFormPart>* form = nullptr);

    size_t m_maxBody = DEFAULT_MAX_BODY;
    long m_timeoutSeconds = 15;
    wxString m_caFile;
    std::function<void(int64_t, int64_t)> m_progress;
    std::function<void(int64_t, int64_t)> m_uploadProgress;
    std::atomic<bool> m_cancel{false};
};
