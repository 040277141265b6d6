// Multipart uploads on a worker (the uploader interface and its one implementation) and the small text
// helpers of the HTTP client's users: blanks escaped in paths, header lines collected as 7-bit text.
#pragma once

#include "common/Descriptors.h"
#include "common/Observable.h"
#include "common/ProcessBase.h"
#include "common/wxVariantHash.h"

#include <wx/event.h>
#include <wx/string.h>

#include <memory>
#include <string>

class HttpClient;

/// Sends local files and text fields to a service on a worker; the caller learns the result from events
/// posted to its handler under `m_eventId`.
class FileUploaderProviderBase : public ProcessBase, public Observable
{
public:
    explicit FileUploaderProviderBase(wxEvtHandler* handler) : m_handler(handler) { m_url.m_proxyPort = -1; }

    /// Starts the upload of `files` (form field name to local path) and `fields` (name to text) to `url`,
    /// with the credentials and proxy the uploader already holds; true when `files` holds an entry.
    virtual bool UploadFiles(const wxVariantHash& files, const wxString& url, wxVariantHash fields) = 0;
    /// The same to the descriptor's address with its credentials and proxy.
    virtual bool UploadFiles(const wxVariantHash& files, const URLDesc& url, wxVariantHash fields) = 0;

    /// The body of the last answer; read it only after the result event.
    virtual wxString GetResponse() const { return m_response; }
    /// Every field of the target.
    virtual void SetURL(const URLDesc& url) { m_url = url; }
    /// Only the address: names, passwords and proxy settings stay.
    virtual void SetURL(const wxString& url) { m_url.m_host = url; }
    /// Where the next upload's events go, under which id; set only while no upload runs.
    void SetEventHandler(wxEvtHandler* handler, int id)
    {
        m_handler = handler;
        m_eventId = id;
    }
    wxEvtHandler* GetEventHandler() const { return m_handler; }
    /// Ends a running upload and waits for its worker; no result event follows.
    virtual void Cancel() { stop(); }
    /// From the next upload on, only https addresses are sent to and no redirect leads to http (firmware
    /// packages); set only while no upload runs.
    void SetSecureOnly(bool secure) { m_secureOnly = secure; }
    bool IsSecureOnly() const { return m_secureOnly; }

    int m_eventId = -1;

protected:
    bool m_secureOnly = false;
    URLDesc m_url;
    wxEvtHandler* m_handler;
    wxString m_response;
};

/// Posts upload progress (HttpTransferEvent wxEVT_HTTP_UPLOAD, at most 20 a second) and, once the worker
/// ends, one ProgressEvent: key 1 true, 3 the answer's body, 4 the HTTP status (0 when none came). File
/// parts go first, then text parts, each set in the order of its names. Both sets empty: nothing is sent,
/// the result event still follows.
class HttpUploader : public FileUploaderProviderBase
{
public:
    explicit HttpUploader(wxEvtHandler* handler);
    ~HttpUploader() override;

    bool UploadFiles(const wxVariantHash& files, const URLDesc& target, wxVariantHash fields) override;
    bool UploadFiles(const wxVariantHash& files, const wxString& url, wxVariantHash fields) override;

    /// Ends a running upload within about a second and waits for the worker; no result event follows.
    void Cancel() override;

    bool process() override;
    void finished() override;

    long GetResponseCode() const { return m_responseCode; }

private:
    wxVariantHash m_files;
    wxVariantHash m_fields;
    long m_responseCode = 0;
    bool m_cancelled = false;
    std::unique_ptr<HttpClient> m_client;
};

class HttpHelper
{
public:
    /// Every blank of the text becomes "%20"; nothing else changes.
    static wxString Escape(const wxString& text);
    /// Appends one received header line to `collected` with every byte outside 7-bit ASCII as "_";
    /// returns the byte count taken (all of them).
    static size_t CollectHeader(std::string& collected, const char* data, size_t size);
};
