#include "triggerlog/TriggerLogControllers.h"

#include "comm/device/ModeSelectors.h"
#include "comm/device/OperationEnd.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/TriggerLogReader.h"
#include "comm/device/boot/WorkerWait.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/packets/PacketEvents.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"

#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <mutex>

namespace {
void logRed(const wxString& text)
{
    Logger::setTextAttrib(Logger::attribFromRgb(255, 0, 0));
    Logger::logf(LOG_MESSAGE, "%s", text);
}
} // namespace

TriggerLogControllerBase::TriggerLogControllerBase()
{
    Bind(wxEVT_GENERAL, &TriggerLogControllerBase::OnGeneralEvent, this);
}

void TriggerLogControllerBase::OnGeneralEvent(GeneralEvent& event)
{
    const wxString name = event.GetString();
    logRed(name);
    if (name == "TRIGGER_LOG_STOPPED")
        responseToStop(event);
    else if (name == "TRIGGER_LOG_BADPASS")
        responseToBadPassword(event);
    else if (name == "BAUDRATE_CHANGED")
        responseToBaudrateChange(event);
    else if (name == "TRIGGER_LOG_ANOTHER_ECU")
        responseToAnotherEcu(event);
}

void TriggerLogControllerBase::postBaudChangeFinished()
{
    if (!m_baudChangeHandler)
        return;
    GeneralEvent done(0);
    done.SetString("chb_finished");
    m_baudChangeHandler->AddPendingEvent(done);
}

TriggerLogControllerTF::TriggerLogControllerTF(TriggerFrameController* controller, wxEvtHandler* handler,
                                               const OperationUnit& unit)
    : m_triggerFrameController(controller), m_eventHandler(handler), m_unit(unit)
{
    Bind(wxEVT_TRIGGERFRAME, &TriggerLogControllerTF::OnTriggerFrame, this);
    m_triggerFrameController->disableRealtime();
}

TriggerLogControllerTF::~TriggerLogControllerTF()
{
    if (m_registered)
        m_triggerFrameController->getQueue()->unregisterForRawInput(this);
    m_triggerFrameController->enableRealtime();
}

void TriggerLogControllerTF::start()
{
    m_triggerFrameController->SetTriggerLogEventHandler(m_eventHandler);
    m_triggerFrameController->getQueue()->registerForRawInput(this);
    m_registered = true;
    // The switch frames go past the device controller's request(): they carry the ECU through this scope.
    const GivenForUnit given(m_unit.unit(), m_unit.givenBy());
    m_triggerFrameController->enableTriggerLog();
}

void TriggerLogControllerTF::stop()
{
    m_triggerFrameController->getQueue()->unregisterForRawInput(this);
    m_registered = false;
    m_triggerFrameController->SetTriggerLogEventHandler(nullptr);
    const GivenForUnit given(m_unit.unit(), m_unit.givenBy());
    m_triggerFrameController->disableTriggerLog();
}

void TriggerLogControllerTF::abandon()
{
    if (m_registered)
        m_triggerFrameController->getQueue()->unregisterForRawInput(this);
    m_registered = false;
    m_triggerFrameController->SetTriggerLogEventHandler(nullptr);
    // The ECU's logger runs on through a pulled cable: the switch-off waits for that ECU, and goes to no
    // other, whose refusal would tell the end a second time.
    const GivenForUnit given(m_unit.unit(), m_unit.givenBy());
    m_triggerFrameController->disableTriggerLog(true);
}

void TriggerLogControllerTF::changeBaudrate(int baudRate, wxEvtHandler* doneHandler)
{
    m_baudChangeHandler = doneHandler;
    const GivenForUnit given(m_unit.unit(), m_unit.givenBy());
    m_triggerFrameController->changeBaudrate(baudRate, nullptr);
}

void TriggerLogControllerTF::reenableRealtime()
{
    m_triggerFrameController->enableRealtime();
}

void TriggerLogControllerTF::OnRawInput(const wxMemoryBuffer& bytes)
{
    MemBufferEvent event(0);
    event.SetData(bytes);
    m_eventHandler->AddPendingEvent(event);
}

void TriggerLogControllerTF::OnTriggerFrame(TriggerFrameEvent& event)
{
    const TriggerFrameExPtr& frame = event.GetFrame();
    if (frame && frame->getType() == TriggerFrameEx::CHANGE_BAUDRATE_RESPONSE)
        postBaudChangeFinished();
}

// The mode selector and the menu client run on the link's worker and live on in the link's client list
// after the GUI thread has deleted the controller that started them (a new recording, the window closed).
// They reach the controller only through this pointer, which the controller clears under the lock as it
// goes; what they report crosses to the GUI thread as queued events, which the controller drops with
// itself.
class TriggerLogControllerMan::ClientRelay
{
public:
    explicit ClientRelay(TriggerLogControllerMan* controller) : m_controller(controller) {}

    void detach()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_controller = nullptr;
    }
    /// Takes `event` (deletes it when the controller is gone).
    void queue(wxEvent* event)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_controller)
            m_controller->QueueEvent(event);
        else
            delete event;
    }
    void modeSelected(ECUInfo::EcuMode mode)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_controller)
            m_controller->CallAfter(&TriggerLogControllerMan::onDeviceModeSelected, mode);
    }

private:
    std::mutex m_lock;
    TriggerLogControllerMan* m_controller;
};

namespace {
// What a client started by the controller calls on the worker: the listeners and the event handler it was
// given, all ending in the relay. Each client owns its own, so they live exactly as long as it.
class RelayEnds : public DeviceModeSelectorListener, public TimeoutListener
{
public:
    explicit RelayEnds(std::shared_ptr<TriggerLogControllerMan::ClientRelay> relay)
        : m_relay(std::move(relay)), m_handler(m_relay)
    {
    }
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override { m_relay->modeSelected(mode); }
    void OnTimeout() override {}

protected:
    RelayEnds* ends() { return this; }

    class Handler : public wxEvtHandler
    {
    public:
        explicit Handler(std::shared_ptr<TriggerLogControllerMan::ClientRelay> relay)
            : m_relay(std::move(relay))
        {
        }
        void QueueEvent(wxEvent* event) override { m_relay->queue(event); }

    private:
        std::shared_ptr<TriggerLogControllerMan::ClientRelay> m_relay;
    };

    std::shared_ptr<TriggerLogControllerMan::ClientRelay> m_relay;
    Handler m_handler;
    // Where the selector writes the mode it reached; nothing reads it but the selector.
    ECUInfo::EcuMode m_selectedMode = ECUInfo::MODE_UNKNOWN;
};

class RelayedModeSelector final : private RelayEnds, public DeviceModeSelector
{
public:
    RelayedModeSelector(std::shared_ptr<TriggerLogControllerMan::ClientRelay> relay,
                        QuorDeviceControllerBase* dev)
        : RelayEnds(std::move(relay)),
          DeviceModeSelector(ends(), ends(), dev->getCommunicationBase(), dev->getSupportedBaudrates(),
                             dev->getDeviceMode(), ECUInfo::MODE_MAN, &m_selectedMode, false)
    {
    }
};

class RelayedTriggerLogReader final : private RelayEnds, public TriggerLogReader
{
public:
    RelayedTriggerLogReader(std::shared_ptr<TriggerLogControllerMan::ClientRelay> relay,
                            CommunicationBase* port)
        : RelayEnds(std::move(relay)), TriggerLogReader(ends(), &m_handler)
    {
        setPort(port);
    }
};
} // namespace

TriggerLogControllerMan::TriggerLogControllerMan(QuorDeviceControllerBase* dev)
    : m_deviceController(dev), m_relay(std::make_shared<ClientRelay>(this)),
      m_unit(dev ? dev->unitGivenNow(RecordName) : OperationUnit::linksOwn())
{
    Bind(wxEVT_COMMUNICATION, &TriggerLogControllerMan::OnCommunicationEvent, this);
}

TriggerLogControllerMan::~TriggerLogControllerMan()
{
    // The ECU's logger ends with what started it: a window closed while it records would otherwise hand
    // the link back before the reader's next pass sent the stop, and the ECU would go on logging. A pass
    // is bounded by the port's read time-out; the reader stays the link's client (and alive: replaced
    // clients are deleted on this thread) while this waits.
    // A port whose call blocks beyond the bound holds the reader's pass: the window goes without waiting for
    // it (the reader stays the link's client, and its reports find no one), and the user is told.
    auto* reader = dynamic_cast<TriggerLogReader*>(m_deviceController->getClient());
    if (reader && !m_abandoned && !WorkerWait::workerEnded(m_deviceController))
    {
        const unsigned before = reader->stopsDone();
        reader->stop();
        const int boundMs = s_stopBoundMs;
        wxStopWatch waited;
        const auto stopDone = [&] {
            return reader->stopsDone() != before || WorkerWait::workerEnded(m_deviceController);
        };
        while (!stopDone() && waited.Time() < boundMs)
            wxMilliSleep(2);
        if (!stopDone())
            CommunicationController2::tellLeftBehind(
                "ECU's", WorkerWait::workerHold(m_deviceController), int(waited.Time()), true,
                "TriggerLogControllerMan",
                "the trigger log is closed without waiting for it; the ECU's logger gets its stop once the "
                "port answers.");
    }
    m_relay->detach();
}

std::atomic<int> TriggerLogControllerMan::s_stopBoundMs{TriggerLogControllerMan::StopBoundMs};

void TriggerLogControllerMan::setStopBound(int ms)
{
    s_stopBoundMs = ms > 0 ? ms : StopBoundMs;
}

void TriggerLogControllerMan::startReader()
{
    m_reader = new RelayedTriggerLogReader(m_relay, m_deviceController->getCommunicationBase());
    // The ECU behind a port kept open may change while the log is silent: the reader asks who answers
    // before it starts the log again. The link taken for the recording no longer names the ECU on its line;
    // the one it kept is the one the recording starts on.
    const wxString unit =
        m_unit.empty() ? m_deviceController->getFirmwareInfo().getSerialNumber() : m_unit.unit();
    m_recordedEcu = unit;
    if (unit != "UNKNOWN")
        m_reader->checkIdentityBeforeRestart(unit);
    if (m_deviceController->registerClient(m_reader, m_unit) == 0)
    {
        // Another ECU answers than the one the recording was given for (the link told the user so).
        m_reader = nullptr;
        m_pendingBaudRate = -1;
        logRed("Trigger log not recorded: another ECU answers than the one it was given for.");
        return;
    }
    if (m_pendingBaudRate > 0)
    {
        m_reader->changeBaudrate(m_pendingBaudRate);
        m_pendingBaudRate = -1;
    }
    m_deviceController->startCommControllerNow();
}

void TriggerLogControllerMan::start()
{
    m_stopPending = false;
    m_anotherEcuAnswered = false;
    m_anotherEcu.clear();
    m_stopAsked = false;
    m_portSeenOpen = false;
    m_runsFrom =
        m_deviceController->m_commController ? m_deviceController->m_commController->registration() + 1 : 0;
    // The recording is given now, for the ECU on the line now: its mode switch and its reader reach no
    // other.
    m_unit = m_deviceController->unitGivenNow(RecordName);
    if (m_deviceController->isManMode())
    {
        startReader();
        return;
    }
    m_reader = nullptr;
    registerDeviceModeSelector();
    m_deviceController->startCommControllerNow();
}

void TriggerLogControllerMan::registerDeviceModeSelector()
{
    if (m_deviceController->registerClient(new RelayedModeSelector(m_relay, m_deviceController), m_unit) == 0)
        logRed("Trigger log not recorded: another ECU answers than the one it was given for.");
}

void TriggerLogControllerMan::onDeviceModeSelected(ECUInfo::EcuMode mode)
{
    m_deviceController->SetDeviceMode(mode);
    if (m_stopPending)
    {
        // The user stopped while the ECU was switching: no reader starts, and the link goes quiet as
        // after any other stop.
        m_stopPending = false;
        m_pendingBaudRate = -1;
        logRed("Trigger log stopped during the mode switch; nothing is recorded.");
        m_deviceController->stop(1);
        return;
    }
    startReader();
}

void TriggerLogControllerMan::stop()
{
    auto* reader = dynamic_cast<TriggerLogReader*>(m_deviceController->getClient());
    if (reader)
    {
        m_stopAsked = true;
        reader->stop();
        return;
    }
    Logger::log(LOG_MESSAGE, "Cannot cast client to TriggerLogReader!");
    if (!m_reader)
        m_stopPending = true;
}

void TriggerLogControllerMan::abandon()
{
    m_abandoned = true;
    m_stopPending = false;
    m_pendingBaudRate = -1;
    if (auto* reader = dynamic_cast<TriggerLogReader*>(m_deviceController->getClient()))
        reader->stop();
}

bool TriggerLogControllerMan::linkEnded()
{
    CommunicationBase* port = m_deviceController->getCommunicationBase();
    if (!port)
        return true;
    const bool open = port->IsOpen();
    const bool closedSince = m_portSeenOpen && !open;
    m_portSeenOpen = m_portSeenOpen || open;
    const CommunicationController2* worker = m_deviceController->m_commController;
    return m_anotherEcuAnswered || closedSince || (worker && worker->failedRun(nullptr) >= m_runsFrom);
}

void TriggerLogControllerMan::changeBaudrate(int baudRate, wxEvtHandler* doneHandler)
{
    m_baudChangeHandler = doneHandler;
    if (m_reader)
        m_reader->changeBaudrate(baudRate);
    else
        m_pendingBaudRate = baudRate;
}

void TriggerLogControllerMan::responseToStop(const GeneralEvent&)
{
    m_deviceController->stop(1);
}

void TriggerLogControllerMan::responseToBadPassword(const GeneralEvent&)
{
    m_deviceController->stop(1);
}

void TriggerLogControllerMan::responseToBaudrateChange(const GeneralEvent& event)
{
    // The reader changed the port's rate on the link's worker before it told of the change.
    stop();
    start();
    postBaudChangeFinished();
}

void TriggerLogControllerMan::responseToAnotherEcu(const GeneralEvent& event)
{
    m_anotherEcuAnswered = true;
    m_anotherEcu = event.GetVariant().IsNull() ? wxString() : event.GetVariant().GetString();
    if (!m_stopAsked || m_abandoned)
        return;
    // The recording was stopped, and its watch with it: the stop that went to no ECU is told here, and the
    // link stays stopped as after any stop, until the window gives it back and it reads who answers.
    const wxString words = wxString(RecordName) + " > Stop was not sent: " +
                           OperationEnd::anotherEcuAnswers(m_anotherEcu, m_recordedEcu) +
                           ", and the recording's stop was given for the ECU before.";
    ErrorPresenter::get().userLog(UL_ERROR, words);
    ErrorPresenter::get().showError("Error", words);
    m_deviceController->stop(1);
}

void TriggerLogControllerMan::OnCommunicationEvent(CommunicationEvent& event)
{
    m_deviceController->AddPendingEvent(event);
}
