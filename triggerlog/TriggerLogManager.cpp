#include "triggerlog/TriggerLogManager.h"

#include "comm/device/OperationEnd.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFrameLinkAdapter.h"
#include "comm/link/CommunicationBase.h"
#include "comm/packets/PacketEvents.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "data/RawLogHelper.h"
#include "triggerlog/TriggerLogControllers.h"

#include <wx/filename.h>

namespace {
TriggerLogResultsHost* g_resultsHost = nullptr;

std::function<wxDateTime()>& recordingClock()
{
    static std::function<wxDateTime()> now = [] { return wxDateTime::Now(); };
    return now;
}

TriggerFrameController* triggerFrameControllerOf(QuorDeviceControllerBase* dev)
{
    auto* link = dynamic_cast<QuorDeviceController*>(dev);
    auto* adapter =
        link ? dynamic_cast<TriggerFrameLinkAdapter*>(link->getTriggerFrameController()) : nullptr;
    return adapter ? &adapter->controller() : nullptr;
}

/// Whether the link runs its own traffic now: started, looking for its ECU or handed back to it. A link that
/// tells nothing of it is taken as stopped.
bool linkRunsItsOwn(QuorDeviceControllerBase* dev)
{
    auto* link = dynamic_cast<QuorDeviceController*>(dev);
    return link && link->isWorking();
}

/// Closes the recording's file as its link ends it, and says what was kept: a recording that took no trigger
/// frame leaves no file behind, whatever else the line carried into it (the answer to its start, realtime
/// records still on their way, an error frame).
wxString closeCutRecording(wxFile& file, const wxString& name, long framesTaken)
{
    if (!file.IsOpened())
        return "nothing was saved";
    file.Close();
    if (framesTaken > 0)
        return "what came is kept in " + name;
    wxRemoveFile(name);
    return "no trigger frame came from the ECU, so no file was kept";
}
} // namespace

void TriggerLogManager::setResultsHost(TriggerLogResultsHost* host)
{
    g_resultsHost = host;
}

void TriggerLogManager::setClock(std::function<wxDateTime()> now)
{
    recordingClock() = now ? std::move(now) : [] { return wxDateTime::Now(); };
}

wxString TriggerLogManager::recordingFileName(const wxString& folder, const wxString& serial,
                                              const wxDateTime& when)
{
    wxString stem = serial + "-" + when.Format("%Y-%m-%d") + "-" + when.Format("%H:%M:%S");
    stem.Replace(":", ".");
    wxString path = folder + stem + ".triggerlog";
    for (int n = 2; wxFileName::Exists(path); ++n)
        path = folder + stem + wxString::Format("_%d", n) + ".triggerlog";
    return path;
}

TriggerLogManager::TriggerLogManager(QuorDeviceControllerBase* dev, const wxString& fileName,
                                     wxEvtHandler* handler)
    : m_deviceController(dev)
{
    Bind(wxEVT_GENERAL, &TriggerLogManager::OnGeneralEvent, this);
    Bind(wxEVT_TRIGGERFRAME, &TriggerLogManager::OnTriggerFrameLogEvent, this);
    Bind(wxEVT_MEMBUFFER, &TriggerLogManager::OnMemoryBuffer, this);
    m_linkWatch.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { watchLink(); }, m_linkWatch.GetId());
    m_unescaper.init();
    m_hasDevice = dev != nullptr;
    if (!fileName.empty() || !dev)
    {
        m_baudRate = -1;
        m_fromFile = true;
        m_fileName = fileName;
        m_triggerLog = new TriggerLogImg(fileName);
        m_ready = true;
        return;
    }
    const FirmwareInfo info = dev->getFirmwareInfo();
    const ECUInfo::EcuMode mode = dev->getDeviceMode();
    CommunicationBase* port = dev->getCommunicationBase();
    if (!port)
        return;
    m_baudRate = port->getBaudRate();
    m_triggerLog = new TriggerLogK7(handler);
    m_eventHandler = handler;
    m_triggerLog->setFirmwareInfo(info);
    m_live = true;
    if (mode != ECUInfo::MODE_TRIGGER_FRAME)
        takeLink();
    if (auto* sink = dynamic_cast<TriggerLogBaudrateSink*>(handler))
        sink->setBaudrates(dev->getSupportedBaudrates(), m_baudRate);
    m_ready = true;
}

TriggerLogManager::~TriggerLogManager()
{
    m_linkWatch.Stop();
    delete m_triggerLog;
    m_triggerLog = nullptr;
    if (m_controller)
    {
        stopController();
        deleteController();
    }
    if (m_deviceController)
    {
        if (m_deviceController->getDeviceMode() == ECUInfo::MODE_TRIGGER_FRAME)
        {
            if (TriggerFrameController* tf = triggerFrameControllerOf(m_deviceController))
                tf->enableRealtime();
        }
        else if (m_linkTaken && !linkRunsItsOwn(m_deviceController))
        {
            // Given back as it was found: the link this window stopped starts again, unless it came back
            // since (a recording cut by its line hands it back at once, and a second start would drop the
            // connection it has found again).
            m_deviceController->start(0);
        }
    }
    if (m_file.IsOpened())
        m_file.Close();
}

void TriggerLogManager::takeLink()
{
    // A link that was not running when the window took it (switched off, given up) stays so at the close.
    if (linkRunsItsOwn(m_deviceController) || !dynamic_cast<QuorDeviceController*>(m_deviceController))
        m_linkTaken = true;
    m_deviceController->stop(1);
}

bool TriggerLogManager::isManController() const
{
    return dynamic_cast<TriggerLogControllerMan*>(m_controller) != nullptr;
}

void TriggerLogManager::connectRaw(bool on)
{
    if (!isManController())
        return;
    if (on)
        m_controller->Bind(wxEVT_RAW_TRIGGER_LOG, &TriggerLogManager::OnRawTriggerLogEvent, this);
    else
        m_controller->Unbind(wxEVT_RAW_TRIGGER_LOG, &TriggerLogManager::OnRawTriggerLogEvent, this);
}

void TriggerLogManager::stopController()
{
    m_linkWatch.Stop();
    connectRaw(false);
    m_controller->stop();
}

void TriggerLogManager::deleteController()
{
    delete m_controller;
    m_controller = nullptr;
}

void TriggerLogManager::handleButtons(int code)
{
    switch (code)
    {
    case BUTTON_START:
        if (m_live && m_triggerLog)
            start();
        break;
    case BUTTON_STOP:
        if (m_controller)
            stopController();
        if (m_file.IsOpened())
            m_file.Close();
        break;
    case BUTTON_RESULTS:
        showResults();
        break;
    case BUTTON_CLOSE:
        if (g_resultsHost)
            g_resultsHost->destroy(m_parent);
        if (m_file.IsOpened())
            m_file.Close();
        if (m_controller)
            stopController();
        m_frameBytes.clear();
        break;
    default:
        break;
    }
}

void TriggerLogManager::start()
{
    m_triggerLog->clearData();
    m_liveBytesFull = false;
    if (m_controller)
    {
        if (isManController())
        {
            stopController();
        }
        deleteController();
    }
    // Given now, by the window's Start, for the ECU on the line now (or the command's, when one gives it).
    m_unit = m_deviceController->unitGivenNow(RecordName);
    m_framesTaken = 0;
    m_endedByItsLink = false;
    m_anotherEcu.clear();
    if (m_deviceController->getDeviceMode() == ECUInfo::MODE_TRIGGER_FRAME)
    {
        TriggerFrameController* tf = triggerFrameControllerOf(m_deviceController);
        if (!tf)
        {
            Logger::log(LOG_ERROR, "TriggerLogManager: the link is in trigger-frame mode but has no "
                                   "trigger-frame controller");
            return;
        }
        m_controller = new TriggerLogControllerTF(tf, this, m_unit);
    }
    else
    {
        // A recording cut by its line gave the link back to its own traffic: a new one takes it again, so
        // that the link's own search does not run beside it.
        if (linkRunsItsOwn(m_deviceController))
            takeLink();
        m_controller = new TriggerLogControllerMan(m_deviceController);
    }
    m_linkWatch.Start(LINK_WATCH_MS);
    m_controller->start();
    connectRaw(true);

    if (m_file.IsOpened())
        m_file.Close();
    m_fileError.clear();
    const wxDateTime now = recordingClock()();
    m_triggerLog->m_creationTime = now.Format("%Y-%m-%d") + " " + now.Format("%H:%M:%S");
    m_fileName = recordingFileName(DirHelper::GetPath(DH_WORKDIR, true),
                                   m_deviceController->getFirmwareInfo().getSerialNumber(), now);
    if (!m_file.Create(m_fileName, false,
                       wxS_IRUSR | wxS_IWUSR | wxS_IRGRP | wxS_IWGRP | wxS_IROTH | wxS_IWOTH) ||
        !m_file.IsOpened())
    {
        reportFileError("The trigger log file \"" + m_fileName +
                        "\" cannot be created; this recording is not saved.");
        return;
    }
    writeToLogFile(nullptr, true);
}

void TriggerLogManager::watchLink()
{
    if (!m_controller || !m_deviceController)
    {
        m_linkWatch.Stop();
        return;
    }
    // No command's scope holds in a timer's event: this is the ECU on the line, empty while the link
    // looks for one.
    const wxString answers = m_deviceController->unitGivenNow(RecordName).unit();
    wxString why;
    // The menu-mode reader holds the port itself, outside the link's own connection: its loss is the port's.
    auto* menuRecording = dynamic_cast<TriggerLogControllerMan*>(m_controller);
    const bool lost = menuRecording ? menuRecording->linkEnded() : !m_deviceController->isConnected();
    if (menuRecording && !menuRecording->anotherEcu().empty())
        why = OperationEnd::anotherEcuAnswers(menuRecording->anotherEcu(), menuRecording->recordedEcu());
    else if (!menuRecording && !m_anotherEcu.empty())
        why = OperationEnd::anotherEcuAnswers(m_anotherEcu, m_unit.unit());
    else if (lost)
        why = "the link to the ECU was lost";
    else if (!m_unit.empty() && !answers.empty() && answers != m_unit.unit())
        why = OperationEnd::anotherEcuAnswers(answers, m_unit.unit());
    if (why.empty())
        return;
    m_linkWatch.Stop();
    m_endedByItsLink = true;
    connectRaw(false);
    if (auto* recording = dynamic_cast<TriggerLogControllerTF*>(m_controller))
        recording->abandon();
    else if (auto* menu = dynamic_cast<TriggerLogControllerMan*>(m_controller))
        menu->abandon();
    const bool menu = isManController();
    deleteController();
    // The menu-mode recording had taken the link from its own traffic: the link goes on as after a pull,
    // on its own retry timer and comparing the ECU that answers with the one that went.
    if (menu)
    {
        m_linkTaken = false;
        m_deviceController->lineLostUnderOperation();
    }
    why += wxString::Format(" after %ld trigger frames", m_framesTaken);
    const wxString kept = closeCutRecording(m_file, m_fileName, m_framesTaken);
    const wxString text = OperationEnd::text(RecordName, why, kept);
    if (m_eventHandler)
    {
        GeneralEvent event(0);
        event.SetString(NOT_FINISHED_EVENT);
        event.SetVariant(wxVariant(text));
        m_eventHandler->AddPendingEvent(event);
    }
    OperationEnd::tell(RecordName, why, kept);
}

void TriggerLogManager::reportFileError(const wxString& text)
{
    if (m_file.IsOpened())
        m_file.Close();
    if (!m_fileError.empty())
        return;
    m_fileError = text;
    Logger::log(LOG_ERROR, text);
    if (m_eventHandler)
    {
        GeneralEvent event(0);
        event.SetString(FILE_ERROR_EVENT);
        event.SetVariant(wxVariant(text));
        m_eventHandler->AddPendingEvent(event);
    }
}

void TriggerLogManager::writeToLogFile(const wxMemoryBuffer* bytes, bool header)
{
    if (!m_file.IsOpened())
        return;
    if (header)
    {
        const FirmwareInfo info = m_deviceController ? m_deviceController->getFirmwareInfo() : FirmwareInfo();
        const wxString text = RawLogHelper::getQuorlogHeader(info, 2, true, recordingClock()());
        unsigned char block[RawLogHelper::LOG_HEADER_BLOCK] = {};
        const size_t n = std::min<size_t>(text.length(), sizeof block);
        for (size_t i = 0; i < n; ++i)
            block[i] = static_cast<unsigned char>(text[i].GetValue() & 0xFF);
        if (m_file.Write(block, sizeof block) != sizeof block)
        {
            reportFileError("The trigger log file \"" + m_fileName +
                            "\" cannot be written; the recording "
                            "goes on unsaved.");
            return;
        }
    }
    if (bytes && bytes->GetDataLen() > 0 &&
        m_file.Write(bytes->GetData(), bytes->GetDataLen()) != bytes->GetDataLen())
        reportFileError("The trigger log file \"" + m_fileName +
                        "\" cannot be written; the recording goes on "
                        "unsaved.");
}

void TriggerLogManager::showResults()
{
    if (!g_resultsHost)
    {
        Logger::log(LOG_ERROR, "TriggerLogManager: no results window is installed");
        return;
    }
    Logger::setTextAttrib(Logger::attribFromRgb(255, 0, 0));
    g_resultsHost->show(m_parent, m_triggerLog, m_fileName);
}

void TriggerLogManager::OnGeneralEvent(GeneralEvent& event)
{
    if (event.GetString() == "chb" && m_controller)
        m_controller->changeBaudrate(event.GetInt(), static_cast<wxEvtHandler*>(event.GetClientData()));
    // The frame link read another ECU than the recording's after its logger fell silent: told now, before the
    // link's loss that follows would end it as a lost link.
    if (event.GetString() == "TRIGGER_LOG_ANOTHER_ECU" && dynamic_cast<TriggerLogControllerTF*>(m_controller))
    {
        m_anotherEcu = event.GetVariant().IsNull() ? wxString() : event.GetVariant().GetString();
        watchLink();
    }
}

void TriggerLogManager::OnTriggerFrameLogEvent(TriggerFrameEvent& event)
{
    const TriggerFrameExPtr& frame = event.GetFrame();
    if (!frame)
        return;
    const int type = frame->getType();
    if (type == TriggerFrameEx::CHANGE_BAUDRATE_RESPONSE)
    {
        if (m_controller)
            m_controller->AddPendingEvent(event);
        return;
    }
    if (type <= 97 && frame->getData().size() > 2)
    {
        const IntArray& wire = frame->getEscapedData();
        std::vector<unsigned char> bytes(wire.begin(), wire.end());
        decodeLive(bytes.data(), bytes.size());
    }
}

void TriggerLogManager::OnRawTriggerLogEvent(RawTriggerLogEvent& event)
{
    const wxMemoryBuffer data = event.GetData();
    writeToLogFile(&data, false);
    decodeLive(static_cast<const unsigned char*>(data.GetData()), data.GetDataLen());
}

void TriggerLogManager::OnMemoryBuffer(MemBufferEvent& event)
{
    const wxMemoryBuffer data = event.GetData();
    writeToLogFile(&data, false);
}

void TriggerLogManager::decodeLive(const unsigned char* bytes, size_t count)
{
    if (!m_triggerLog)
        return;
    IntArray& raw = m_triggerLog->m_rawData;
    unsigned char out = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char b = bytes[i];
        if (raw.size() < m_liveByteLimit)
        {
            raw.push_back(b);
        }
        else if (!m_liveBytesFull)
        {
            m_liveBytesFull = true;
            Logger::logf(LOG_ERROR,
                         "The trigger log holds %zu bytes, as many as its results can take; the "
                         "rest of the recording goes to its file only.",
                         raw.size());
        }
        if (b == TriggerLog::FRAME_END)
        {
            if (!m_skippingFrame)
            {
                m_triggerLog->completeFrame(m_frameBytes, m_eventHandler);
                ++m_framesTaken;
            }
            m_skippingFrame = false;
            m_frameBytes.clear();
            m_unescaper.init();
        }
        else if (m_unescaper.parse(b, out) && !m_skippingFrame)
        {
            if (m_frameBytes.size() < MAX_LIVE_FRAME_BYTES)
            {
                m_frameBytes.push_back(out);
            }
            else
            {
                m_skippingFrame = true;
                m_frameBytes.clear();
            }
        }
    }
}
