#include "web/DataTransferMgr.h"

#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "web/DownloadProcess.h"
#include "web/HttpUploader.h"

#include <wx/filename.h>

namespace {
long recordLong(const wxVariantHash& record, const char* key)
{
    const auto found = record.find(key);
    if (found == record.end() || found->second.IsNull())
        return 0;
    if (found->second.GetType() == "double")
        return static_cast<long>(found->second.GetDouble());
    return found->second.GetLong();
}
} // namespace

DataTransferMgr::DataTransferMgr(bool absolutePaths) : m_absolutePaths(absolutePaths)
{
    m_uploadEvents.Bind(wxEVT_PROGRESS, &DataTransferMgr::onUploadResult, this);
}

DataTransferMgr::~DataTransferMgr()
{
    // The uploader outlives the manager: it must neither run on for us nor post to our handler.
    if (m_uploadIndex >= 0 && m_uploader)
        m_uploader->Cancel();
    releaseUploader();
    for (auto& worker : m_workers)
        worker->kill();
    m_workers.clear();
}

void DataTransferMgr::AddItem(const URLDesc& remote, const wxString& local)
{
    m_remoteFiles.Add(remote);
    m_localFiles.Add(local);
}

void DataTransferMgr::Clear()
{
    m_remoteFiles.Clear();
    m_localFiles.Clear();
}

wxString DataTransferMgr::GetLocalPath(size_t index) const
{
    if (index >= m_localFiles.size())
        return wxString();
    return m_absolutePaths ? m_localFiles[index]
                           : DirHelper::GetPath(DH_WEBCACHE, true) + m_localFiles[index];
}

bool DataTransferMgr::Start(int direction)
{
    Logger::logf(LOG_MESSAGE, "dir=%i", direction);
    m_totalTransmitted = 0;
    m_currTransmitted = 0;
    m_direction = direction;
    m_itemInfo.clear();
    // Workers of earlier runs have ended or were cancelled; only the running one is kept.
    for (auto it = m_workers.begin(); it != m_workers.end();)
    {
        if (it->get() != m_currProcess && !(*it)->isRunning())
            it = m_workers.erase(it);
        else
            ++it;
    }
    return TransferNextFile();
}

bool DataTransferMgr::TransferNextFile()
{
    if (m_localFiles.empty() || m_remoteFiles.empty())
        return false;
    const unsigned short index = static_cast<unsigned short>(m_localFiles.size() - 1);
    if (m_direction == DIRECTION_DOWNLOAD)
        DownloadFile(index);
    else if (m_direction == DIRECTION_UPLOAD)
        UploadFile(index);
    return true;
}

bool DataTransferMgr::DownloadFile(unsigned short index)
{
    if (index >= m_remoteFiles.size() || index >= m_localFiles.size())
        return false;
    const wxString local = GetLocalPath(index);
    DirHelper::CheckDir(wxFileName(local).GetPath(wxPATH_GET_VOLUME));
    auto worker = std::make_unique<DownloadProcess>(m_remoteFiles[index], local, true, index);
    worker->SetSecureOnly(m_secureOnly);
    worker->m_observers.Add(this);
    m_itemInfo[index]["url"] = m_remoteFiles[index].m_host;
    m_currProcess = worker.get();
    m_workers.push_back(std::move(worker));
    m_currProcess->start(50);
    return true;
}

bool DataTransferMgr::UploadFile(unsigned short index)
{
    if (!m_uploader || index >= m_localFiles.size() || index >= m_remoteFiles.size())
        return false;
    if (m_uploader->m_observers.Index(this) == wxNOT_FOUND)
        m_uploader->m_observers.Add(this);
    if (m_uploader->isRunning())
    {
        // Busy with someone else's upload: this item fails, the run goes on.
        Logger::log(LOG_WARNING, "DataTransferMgr: the uploader is busy, not sent: " + GetLocalPath(index));
        itemEnded(index, false, 0, wxString());
        return false;
    }
    if (m_uploadIndex < 0 && m_uploader->GetEventHandler() != &m_uploadEvents)
    {
        m_uploaderHandler = m_uploader->GetEventHandler();
        m_uploaderEventId = m_uploader->m_eventId;
    }
    m_uploader->SetEventHandler(&m_uploadEvents, index);
    m_uploadIndex = index;
    wxVariantHash files;
    files["file"] = GetLocalPath(index);
    return m_uploader->UploadFiles(files, m_remoteFiles[index].m_host, wxVariantHash());
}

void DataTransferMgr::onUploadResult(ProgressEvent& event)
{
    if (m_uploadIndex < 0 || event.GetId() != m_uploadIndex ||
        !event.GetValue(ProgressEvent::KEY_FINISHED, wxVariant(false)).GetBool())
        return; // a cancelled run's answer, or progress
    const long index = m_uploadIndex;
    m_uploadIndex = -1;
    const long code = event.GetValue(ProgressEvent::KEY_RESULT_CODE, wxVariant(0L)).GetLong();
    itemEnded(index, code >= 200 && code <= 299, code, wxString());
}

void DataTransferMgr::releaseUploader()
{
    if (m_uploader && m_uploader->GetEventHandler() == &m_uploadEvents)
        m_uploader->SetEventHandler(m_uploaderHandler, m_uploaderEventId);
    m_uploaderHandler = nullptr;
    m_uploaderEventId = -1;
}

void DataTransferMgr::removeItem(long index)
{
    if (index < 0)
        return;
    if (static_cast<size_t>(index) < m_remoteFiles.size())
        m_remoteFiles.RemoveAt(index);
    if (static_cast<size_t>(index) < m_localFiles.size())
        m_localFiles.RemoveAt(index);
}

bool DataTransferMgr::Stop()
{
    if (m_uploadIndex >= 0)
    {
        Clear();
        m_uploadIndex = -1;
        if (m_uploader)
            m_uploader->Cancel();
        releaseUploader();
        notifyObservers(WEB_ENDSESSION);
        return true;
    }
    if (!m_currProcess)
    {
        Logger::log(LOG_MESSAGE, "m_currProcess is null!!");
        return false;
    }
    Clear();
    // The cancelled worker sends no end of its own: the run ends here.
    m_currProcess->kill();
    m_currProcess = nullptr;
    notifyObservers(WEB_ENDSESSION);
    return true;
}

void DataTransferMgr::itemEnded(long index, bool ok, long code, const wxString& arrived, const wxString& why)
{
    if (code < 200 || code > 299 || !ok)
    {
        wxVariantHash error;
        error["cmd"] = static_cast<long>(WEB_ERROR);
        error["response_code"] = code;
        error["error_string"] = why;
        if (index >= 0 && static_cast<size_t>(index) < m_remoteFiles.size())
        {
            wxVariant remote;
            remote << m_remoteFiles[index];
            error["remote_file"] = remote;
        }
        if (index >= 0 && static_cast<size_t>(index) < m_localFiles.size())
            error["local_file"] = m_localFiles[index];
        notifyObservers(error);
    }
    removeItem(index);
    if (m_localFiles.empty())
    {
        releaseUploader();
        notifyObservers(WEB_ENDSESSION);
    }
    if (ok && !arrived.empty())
        notifyObservers(arrived);
    TransferNextFile();
}

void DataTransferMgr::notify(int value, int kind)
{
    switch (kind)
    {
    case 0:
        m_totalAll += value;
        break;
    case 1:
        removeItem(value);
        if (m_localFiles.empty())
            notifyObservers(WEB_ENDSESSION);
        m_totalTransmitted += m_currTransmitted;
        m_currTransmitted = 0;
        break;
    case 2:
        m_totalTransmitted += value;
        notifyObservers(static_cast<int>(m_totalTransmitted), static_cast<int>(m_totalAll));
        break;
    case 3:
        m_currTransmitted = value;
        notifyObservers(static_cast<int>(value + m_totalTransmitted), static_cast<int>(m_totalAll));
        break;
    default:
        break;
    }
}

void DataTransferMgr::notify(const wxString& message)
{
    notifyObservers(message);
}

void DataTransferMgr::notify(wxVariantHash& record)
{
    const long cmd = recordLong(record, "cmd");
    const long index = recordLong(record, "idx");
    if (cmd == 1)
    {
        const DownloadProcess* sender = nullptr;
        for (const auto& worker : m_workers)
            if (worker.get() == m_currProcess)
                sender = worker.get();
        if (!sender)
            return; // a cancelled run's worker
        const auto found = record.find("successfull");
        const bool ok = found != record.end() && !found->second.IsNull() && found->second.GetBool();
        m_currProcess = nullptr;
        const auto why = record.find("error_string");
        itemEnded(index, ok, recordLong(record, "response_code"),
                  ok ? record["filename"].GetString() : wxString(),
                  ok || why == record.end() || why->second.IsNull() ? wxString() : why->second.GetString());
    }
    else if (cmd == 3)
    {
        m_itemInfo[index]["transmitted"] = recordLong(record, "data");
        long sum = 0;
        for (auto& item : m_itemInfo)
        {
            const auto transmitted = item.second.find("transmitted");
            if (transmitted != item.second.end())
                sum += transmitted->second.GetLong();
        }
        const auto url = m_itemInfo[index].find("url");
        wxVariantHash progress;
        progress["cmd"] = 3L;
        progress["total_transmitted"] = sum;
        progress["total_all"] = m_totalAll;
        progress["curr_all"] = recordLong(record, "all");
        progress["curr_transmitted"] = recordLong(record, "data");
        progress["curr_url"] = url == m_itemInfo[index].end() ? wxString() : url->second.GetString();
        notifyObservers(progress);
    }
}
