/*
 * Runs one HTTP download on a worker and judges the result there, while observers are told from
 * m_relay's event handlers. process() has the client write the file, checks status, length and
 * digest, moves the file into place and posts an end record; the client queues its progress events
 * to the same m_relay. m_killed, guarded by m_postLock, ties both sides together: once it is set,
 * post() queues nothing more and events already queued are dropped on delivery.
 */
#include "web/DownloadProcess.h"

#include "common/FileHelper.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "common/QuietWxLog.h"
#include "common/TextChars.h"
#include "common/wxVariantHash.h"
#include "web/HttpClient.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cctype>

DownloadProcess::DownloadProcess(const URLDesc& desc, const wxString& target, bool useTemporaryFile,
                                 int index)
    : m_idx(index), m_desc(desc), m_target(target), m_useTemporaryFile(useTemporaryFile)
{
    // The settings are read here, on the owner's thread, never by the worker.
    m_client = std::make_shared<HttpClient>();
    m_client->applySettings();
    m_client->setEventHandler(&m_relay, wxID_ANY);
    // The client also queues wxEVT_HTTP_END, which stays unbound: at that moment the file is
    // neither checked nor in place, so process() tells the end instead.
    m_relay.Bind(wxEVT_GENERAL, &DownloadProcess::onNotice, this);
    m_relay.Bind(wxEVT_HTTP_DOWNLOAD, &DownloadProcess::onProgress, this);
}

// The flag goes up first so that no further record is queued, then the cancel makes the transfer
// give up, and stopForDestruction() comes while the members that process() uses still exist.
DownloadProcess::~DownloadProcess()
{
    {
        std::lock_guard<std::mutex> lock(m_postLock);
        m_killed = true;
    }
    m_client->cancel();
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

void DownloadProcess::SetMaxBytes(size_t bytes)
{
    m_client->setMaxBody(bytes);
}

void DownloadProcess::SetSecureOnly(bool secure)
{
    m_client->setSecureOnly(secure);
}

bool DownloadProcess::isKilled()
{
    std::lock_guard<std::mutex> lock(m_postLock);
    return m_killed;
}

void DownloadProcess::post(const wxVariantHash& values)
{
    // Testing the flag and queueing under one lock leaves no gap for a kill between them: it
    // either comes first and the record is dropped here, or comes later and onNotice() drops it.
    std::lock_guard<std::mutex> lock(m_postLock);
    if (m_killed)
        return;
    GeneralEvent event;
    event.SetValues(values);
    m_relay.QueueEvent(event.Clone());
}

bool DownloadProcess::process()
{
    // Passwords stay out of the log.
    URLDesc shown = m_desc;
    shown.m_password.clear();
    shown.m_proxyPassword.clear();
    Logger::logMilli(LOG_MESSAGE, "DownloadProcess process link=" + shown.ToString(false));
    // "maps.dat" is fetched as "maps.dat.tmp" beside its target; without a temporary file both
    // names are the same, and opening it for the transfer already empties an earlier file.
    const wxString file = m_useTemporaryFile ? m_target + ".tmp" : m_target;
    m_client->setTransferTimeoutSeconds(m_timeout);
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
            // The offset 15 is the length of "content-length:". A header "content-length: 1200"
            // gives the field " 1200" with its carriage return, trimmed to 1200; text that is no
            // number leaves announced at -1, and the length then goes unchecked.
            long long value = -1;
            wxString field = TextChars::fromUtf8(lower.substr(at + 15, lower.find('\n', at) - at - 15));
            if (field.Trim().Trim(false).ToLongLong(&value))
                announced = value;
        }
    }
    QuietWxLog quiet;
    const wxULongLong size = wxFileName::GetSize(file);
    const bool sizeMatches = size != wxInvalidSize &&
                             (announced < 0 || size.GetValue() == static_cast<unsigned long long>(announced));
    // A finished transfer is not yet a success: a 404 page also arrives complete, hence the status
    // range.
    bool success = result.complete && result.status >= 200 && result.status < 300 && sizeMatches;
    if (success && size == 0)
    {
        // An empty answer is no file: an earlier one stays.
        Logger::log(LOG_MESSAGE, "deleting m_dest=" + file);
        success = false;
    }
    bool digestDiffers = false;
    if (success && m_useTemporaryFile && !m_expectedMd5.empty() &&
        FileHelper::GetMD5File(file).Lower() != m_expectedMd5)
    {
        // Checked before anything is replaced: a file that is not the one expected never lands.
        Logger::log(LOG_WARNING, "The MD5 of " + file + " differs from the expected " + m_expectedMd5);
        digestDiffers = true;
        success = false;
    }
    if (success && m_useTemporaryFile)
    {
        if (m_keepEarlier && wxFileName::FileExists(m_target) &&
            !wxRenameFile(m_target, m_target + ".bak", true))
            Logger::log(LOG_WARNING, "Cannot keep a copy of " + m_target);
        if (!wxRenameFile(file, m_target, true))
            wxRemoveFile(file);
    }
    else if (!success)
        wxRemoveFile(file);
    const bool landed = success && wxFileName::FileExists(m_target);

    wxVariantHash values;
    values["cmd"] = 1L;
    values["idx"] = static_cast<long>(m_idx);
    values["response_code"] = result.status;
    values["successfull"] = landed;
    values["filename"] = m_target;
    values["response_header_string"] = TextChars::fromUtf8(result.headers);
    values["error_string"] = result.error;
    wxString detail;
    if (result.tooLarge)
        detail = "the answer is larger than allowed";
    else if (result.writeFailed)
        detail = "the file could not be written";
    else if (result.complete && !sizeMatches)
        detail = "the file is shorter or longer than announced";
    else if (digestDiffers)
        detail = "the file's MD5 differs from the expected one";
    else if (success && !landed)
        detail = "the file could not be put in place";
    values["detailed_error_string"] = detail;
    // A kill that comes after the transfer has finished leaves cancelled false; post() then drops
    // the record by m_killed.
    if (!result.cancelled)
        post(values);
    return false;
}

void DownloadProcess::onProgress(HttpTransferEvent& event)
{
    const long received = static_cast<long>(event.GetTransferred());
    // m_lastBytes starts at -1, so a first count of 0 is passed on: the counts 0, 0, 4096 give two
    // notices. A change of the announced total alone gives none.
    if (received == m_lastBytes || isKilled())
        return;
    m_lastBytes = received;
    wxVariantHash values;
    values["cmd"] = 3L;
    values["idx"] = static_cast<long>(m_idx);
    values["data"] = received;
    values["all"] = event.GetTotal();
    notifyObservers(values);
}

void DownloadProcess::onNotice(GeneralEvent& event)
{
    if (isKilled())
        return;
    wxVariantHash values = event.GetValues();
    notifyObservers(values);
}
