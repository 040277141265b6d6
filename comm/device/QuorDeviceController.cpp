#include "comm/device/QuorDeviceController.h"

#include "comm/device/AIMDetector.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/DeviceDescription.h"
#include "comm/device/FirmwareFetchers.h"
#include "comm/device/LinkWork.h"
#include "comm/device/ModeSelectors.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFrameMemoryHandler.h"
#include "comm/link/BufferedCommFileLogger.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/PassHolder.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "config/UserLog.h"

#include <wx/datetime.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>

wxDEFINE_EVENT(START_TIMER, wxThreadEvent);
wxDEFINE_EVENT(QDC_BIND_INPUT, wxThreadEvent);
wxDEFINE_EVENT(QDC_DISCONNECT_INPUT, wxThreadEvent);
wxDEFINE_EVENT(QDC_STOP, wxThreadEvent);

namespace {
// True between the start and the end marker of a page read; kept across stop and start.
std::atomic<bool> s_collectingPages{false};

/// The link's read of every page as it connects: from whichever ECU answers, never for a command's ECU.
std::unique_ptr<QuorCommand> linksOwnRead()
{
    auto read = std::make_unique<ReadAllPageCommand>();
    read->linksOwn = true;
    return read;
}

DeviceControllerHooks& hookStore()
{
    static DeviceControllerHooks hooks = DeviceControllerHooks::defaults();
    return hooks;
}

/// Stands in for a step this build cannot carry out: it ends at once and reports a time-out.
class StepFailure : public CommunicationControllerClient
{
public:
    explicit StepFailure(TimeoutListener* listener) : m_listener(listener) {}
    void write(unsigned char*, int&) override {}
    void read(unsigned char*, int) override {}
    bool isFinished() override { return true; }
    void finish() override { m_listener->OnTimeout(); }

private:
    TimeoutListener* m_listener;
};

enum : unsigned char
{
    VEZA_GET_TABLEDATA = 5,
    VEZA_GET_CONFIG_1 = 13,
    VEZA_GET_CONFIG_2 = 14,
    VEZA_LOG_MARKER = 146
};
constexpr unsigned char VEZA_PULSE_TRAIN = 128;
} // namespace

void QuorDeviceController::setHooks(const DeviceControllerHooks& hooks)
{
    hookStore() = hooks;
}

DeviceControllerHooks& QuorDeviceController::hooks()
{
    return hookStore();
}

QuorDeviceController::QuorDeviceController(const CommunicationConfig& config)
    : m_config(config), m_startTimer(this, StartTimerId)
{
    m_supportedBaudrates = allBaudRates();
    m_fsm = std::make_unique<QuorDeviceControllerFSM>(this);
    m_interWriteDelay = static_cast<unsigned>(std::max(0, m_config.interWriteDelay));
    m_timeout = static_cast<unsigned>(std::max(0, m_config.timeout));
    m_commController = new CommunicationController2();
    Bind(COMMUNICATION_CONTROLLER_START, &QuorDeviceController::OnStartEvent, this);
    Bind(wxEVT_TIMER, &QuorDeviceController::OnStartDetection, this, StartTimerId);
    Bind(START_TIMER, &QuorDeviceController::OnStartTimer, this);
    Bind(wxEVT_COMMUNICATION, &QuorDeviceController::OnCommunicationEvent, this);
    Bind(wxEVT_GENERAL, &QuorDeviceController::OnGeneralEvent, this);
    Bind(QDC_BIND_INPUT, [this](wxThreadEvent&) { connectInput(); });
    Bind(QDC_DISCONNECT_INPUT, [this](wxThreadEvent&) { disconnectInput(); });
    Bind(QDC_STOP, [this](wxThreadEvent& event) {
        // Asked for by a client's report before the link was stopped or lent: the link is no longer the
        // one that report was about (an operation controller may run its own client on it now).
        if (event.GetExtraLong() == m_startGeneration.load())
            stop(event.GetInt());
    });
}

QuorDeviceController::~QuorDeviceController()
{
    Unbind(COMMUNICATION_CONTROLLER_START, &QuorDeviceController::OnStartEvent, this);
    Unbind(wxEVT_TIMER, &QuorDeviceController::OnStartDetection, this, StartTimerId);
    Unbind(START_TIMER, &QuorDeviceController::OnStartTimer, this);
    Unbind(wxEVT_COMMUNICATION, &QuorDeviceController::OnCommunicationEvent, this);
    Unbind(wxEVT_GENERAL, &QuorDeviceController::OnGeneralEvent, this);
    disconnectInput();
    m_startTimer.Stop();
    // A pass is bounded by the client's time-out, so the worker normally ends well inside the bound; a port
    // whose read blocks beyond it would otherwise hold the window thread (the program's exit) for ever.
    const int boundMs = s_closeBoundMs;
    if (!m_commController->stopAndAwaitEnd(boundMs) && !m_commController->isCalledFromWorker())
    {
        leaveBlockedWorker(boundMs);
        return;
    }
    delete m_commController;
    m_commController = nullptr;
    clearCommBase();
    for (CommunicationBase* transport : m_heldTransports)
    {
        transport->close();
        delete transport;
    }
    m_heldTransports.clear();
    m_fsm.reset();
    delete exchangeClient(nullptr);
    delete m_previousClient;
    m_previousClient = nullptr;
    m_tfController.reset();
    if (m_commLogger)
        m_commLogger->disableLogging();
}

std::atomic<int> QuorDeviceController::s_closeBoundMs{QuorDeviceController::CloseBoundMs};

void QuorDeviceController::setCloseBound(int ms)
{
    s_closeBoundMs = ms > 0 ? ms : CloseBoundMs;
}

std::atomic<int> QuorDeviceController::s_transportReleaseMs{QuorDeviceController::TransportReleaseMs};

void QuorDeviceController::setTransportReleaseBound(int ms)
{
    s_transportReleaseMs = ms > 0 ? ms : TransportReleaseMs;
}

void QuorDeviceController::leaveBlockedWorker(int boundMs)
{
    // Nothing of this controller is reached from the worker any more: no client is called (their calls into
    // the port are made outside the client lock, and a pass back from the port finds itself cut off), and no
    // event is posted to the controller.
    m_commController->setEventHandler(nullptr);
    const bool clean = LinkWork::leaveBehind(*m_commController, boundMs, "QuorDeviceController",
                                             "the link is closed without waiting for it.");
    // The blocked pass still holds the worker, the port (and through it the port's logger) and may hold a
    // client: they are kept for it, and freed once the worker has ended (a link closed on a silent port
    // keeps them until the program ends). The clients go first, the ports before the logger registered on
    // them, as the controller's own end frees them.
    std::vector<PassHolder::Kept> uses;
    const auto keepClient = [&uses](CommunicationControllerClient* client) {
        if (client)
            uses.emplace_back(std::shared_ptr<CommunicationControllerClient>(client));
    };
    keepClient(exchangeClient(nullptr));
    keepClient(m_previousClient);
    m_previousClient = nullptr;
    for (std::unique_ptr<CommunicationControllerClient>& client : takeRetiredClients())
        uses.emplace_back(std::shared_ptr<CommunicationControllerClient>(std::move(client)));
    if (clean)
    {
        // No call into a client is under way, and none comes: the state machine and the trigger-frame link
        // the clients report to are used by no one.
        m_fsm.reset();
        m_tfController.reset();
    }
    else
    {
        // A client's own code still runs on the worker and may report into them before it returns: they
        // stay with it, but tell nothing to this controller any more.
        if (m_fsm)
        {
            m_fsm->SetEvtHandlerEnabled(false);
            m_fsm->DeletePendingEvents();
            uses.emplace_back(std::shared_ptr<QuorDeviceControllerFSM>(std::move(m_fsm)));
        }
        if (m_tfController)
        {
            m_tfController->detachOwner();
            uses.emplace_back(std::shared_ptr<TriggerFrameLink>(std::move(m_tfController)));
        }
    }
    if (m_commBase)
        uses.emplace_back(std::shared_ptr<CommunicationBase>(m_commBase));
    for (CommunicationBase* transport : m_heldTransports)
        uses.emplace_back(std::shared_ptr<CommunicationBase>(transport));
    if (m_commLogger)
        uses.emplace_back(std::shared_ptr<BufferedCommFileLogger>(std::move(m_commLogger)));
    PassHolder::keep(std::unique_ptr<CommunicationController2>(m_commController), std::move(uses));
    m_commController = nullptr;
    m_commBase = nullptr;
    m_heldTransports.clear();
    m_commLoggerPort = nullptr;
}

std::vector<int> QuorDeviceController::allBaudRates() const
{
    if (m_config.useFixedBaudrate)
        return {m_config.preferredBaudrate};
    return {19200, 9600, 57600, 115200};
}

VEZADescriptor* QuorDeviceController::description()
{
    const FirmwareInfo& info = m_deviceInfo.m_firmwareInfo;
    m_descriptor = hooks().description ? hooks().description(info) : DeviceDescription::parse(info);
    m_describedFirmware = info;
    m_described = true;
    return m_descriptor;
}

void QuorDeviceController::restoreConnectedDescription()
{
    if (m_prevDeviceInfo.m_deviceKind == ECUInfo::DEVICE_NONE || !m_described ||
        m_describedFirmware.isIdentical(m_prevDeviceInfo.m_firmwareInfo))
        return;
    if (!wxThread::IsMain())
    {
        // The description is read by the windows: it is parsed again on their thread.
        CallAfter([this] { restoreConnectedDescription(); });
        return;
    }
    Logger::log(LOG_MESSAGE, "the connection to " + m_describedFirmware.getFirmwareVersionText() +
                                 " failed: the description of " +
                                 m_prevDeviceInfo.m_firmwareInfo.getFirmwareVersionText() +
                                 " is loaded again");
    const FirmwareInfo& info = m_prevDeviceInfo.m_firmwareInfo;
    m_descriptor = hooks().description ? hooks().description(info) : DeviceDescription::parse(info);
    m_describedFirmware = info;
}

VEZADescriptor* QuorDeviceController::currentDescription()
{
    if (!m_descriptor)
        m_descriptor = hooks().description ? hooks().description(m_deviceInfo.m_firmwareInfo)
                                           : DeviceDescription::current();
    return m_descriptor;
}

// --- start, port, clients -----------------------------------------------------------------------------

void QuorDeviceController::start(const CommunicationConfig& config, int flags)
{
    m_config = config;
    m_supportedBaudrates = allBaudRates();
    Logger::logf(LOG_MESSAGE, "m_config.timeout: %d", m_config.timeout);
    start(flags);
}

void QuorDeviceController::setUnknownDevice()
{
    m_deviceInfo.setDevice(ECUInfo::DEVICE_NONE);
    m_deviceInfo.setDeviceMode(ECUInfo::MODE_UNKNOWN);
}

wxVariantHash QuorDeviceController::scanOptions() const
{
    wxVariantHash options;
    options["checkAIM"] = static_cast<long>(m_config.forceAIM);
    options["aimfallbacktime"] = static_cast<long>(m_config.aimfallbacktime);
    return options;
}

void QuorDeviceController::registerScanner(const wxVariantHash* options, unsigned preferredRate)
{
    registerAndStartCommunicationClient(
        new PortScanner(m_fsm.get(), m_commBase, m_supportedBaudrates, options, preferredRate));
}

void QuorDeviceController::start(int flags)
{
    if (m_config.comm_enabled == 0)
        return;
    m_linkMode = 0;
    m_connectAttempts = 0;
    if (m_commController->isRunning())
        m_commController->stop();
    m_flags = flags;
    beginFreshRuns();
    m_reportPortError = true;
    m_resumeSearch = false;
    m_lossToldByOperation = false;
    m_isFirstDetection = true;
    m_isWorking = true;
    m_awaitingModbusAnswer = false;
    m_modbusSearch = false;
    setUnknownDevice();
    m_fsm->reset();
    initCommunication();
    initUserMegatuneConfig();
    if (m_config.modbusEnabled)
    {
        Logger::log(LOG_MESSAGE, "ECUInfo::DEVICE_MODBUS");
        m_deviceInfo.setDevice(ECUInfo::DEVICE_MODBUS);
        connect();
        m_fsm->setConnectedState();
        return;
    }
    const wxVariantHash options = scanOptions();
    registerScanner(&options, static_cast<unsigned>(m_config.preferredBaudrate));
    sendDeviceControllerEvent(QDC_EVENT_STARTED);
}

void QuorDeviceController::initCommunication()
{
    m_interWriteDelay = static_cast<unsigned>(std::max(0, m_config.interWriteDelay));
    clearCommBase();
    if (m_config.mode != "SERIAL")
    {
        m_deviceInfo.m_serialConfig.setPortName(m_config.tcpIp);
        m_timeout = static_cast<unsigned>(std::max(0, m_config.tcpTimeout));
        const wxString host = m_config.tcpIp.BeforeFirst(':');
        unsigned long port = 0;
        if (!m_config.tcpIp.AfterLast(':').ToULong(&port) || port > 65535)
            port = 0;
        m_commBase =
            SerialPortHandlerFactory::create(host, static_cast<unsigned short>(port), m_config.useTelnet);
        Logger::logf(LOG_MESSAGE, "Create TCPClientHandler! - ip: " + host + ", port: %d",
                     static_cast<int>(port));
    }
    else
    {
        m_baseTimeout = 0;
        m_timeout = static_cast<unsigned>(std::max(0, m_config.timeout));
        m_deviceInfo.m_serialConfig.setPortName(m_config.port);
        m_deviceInfo.m_serialConfig.setBaudRate(m_config.serialBaudrate);
        m_commBase = hooks().transport ? hooks().transport(m_config)
                                       : SerialPortHandlerFactory::create(&m_deviceInfo.m_serialConfig);
        if (m_config.modbusEnabled && m_commBase)
        {
            m_commBase->setDataBits(static_cast<unsigned char>(m_config.modbusDataBits));
            m_commBase->setParity(m_config.modbusParity == "E"   ? 'E'
                                  : m_config.modbusParity == "O" ? 'O'
                                                                 : 'N');
            m_commBase->setStopBits(static_cast<unsigned char>(m_config.modbusStopBits));
        }
    }
    m_isFirstDetection = true;
    startLogging();
    m_commController->setEventHandler(this);
    m_commController->setCommunicationBase(m_commBase);
    if (CommunicationControllerClient* client = getClient())
        m_commController->registerClient(client);
}

void QuorDeviceController::clearCommBase()
{
    Logger::logf(LOG_MESSAGE, "m_commBase: %p", static_cast<void*>(m_commBase));
    if (m_commBase)
    {
        bool released = true;
        if (m_commController)
        {
            m_commController->setCommunicationBase(nullptr);
            // A worker inside a pass still reads and writes this transport (a pass is bounded by the
            // client's time-out): it ends before the transport goes.
            released = m_commController->stopAndAwaitEnd(s_transportReleaseMs);
        }
        if (released)
        {
            m_commBase->clear();
            m_commBase->close();
            delete m_commBase;
        }
        else
        {
            // Still in a step after the wait, or asked from the worker itself: the transport stays until
            // the link is destroyed, when no step can use it any more. Its port is closed by the worker as
            // soon as that step has let go of it: left open, a serial device it locks for itself would
            // refuse every open of the new transport, and the link would never find the ECU again.
            // The link starts over on the new port: the pass left behind must not go back into its client
            // once the port lets go of it (a page sync would go on writing the controller's page list and
            // page sizes, which the new link's sync clears and fills), and the start the new link asks for
            // meanwhile is carried out when that pass has ended instead of being lost beside it.
            Logger::log(LOG_MESSAGE, "QuorDeviceController - the link's worker still uses the old port; "
                                     "it is closed once the worker lets go of it, and the clients of that "
                                     "worker are not called again");
            if (m_commController)
            {
                if (!m_commController->cutOffClients(CommunicationController2::CutOffBoundMs))
                    Logger::log(LOG_MESSAGE, "QuorDeviceController - the link's worker is still inside a "
                                             "client's own code; it stops at that client's next call "
                                             "into the port or its return");
                m_commController->retireTransport(m_commBase);
            }
            m_heldTransports.push_back(m_commBase);
        }
        m_commBase = nullptr;
    }
    Logger::logf(LOG_MESSAGE, "m_commBase: %p", static_cast<void*>(m_commBase));
}

void QuorDeviceController::registerAndStartCommunicationClient(CommunicationControllerClient* client)
{
    if (m_fsm->isLent())
    {
        // An operation controller's client owns the link: the controller's own client would share it.
        Logger::log(LOG_WARNING, "QuorDeviceController - the link is lent to an operation: no client of "
                                 "the controller's own is started");
        delete client;
        return;
    }
    m_commController->clear(64, 64);
    // A second registration before the start event: the older client may still be on the worker's
    // stack, so it joins the clients deleted on the GUI thread.
    retire(m_previousClient);
    m_previousClient = exchangeClient(client);
    // The client put aside may hold edits the user sent while an operation waited for the link (or the
    // choice of its file was open): they stay for the next MegaTune-style client.
    keepUnsentWrites(m_previousClient);
    client->m_timeout = static_cast<int>(m_timeout);
    client->m_interWriteDelay = static_cast<int>(m_interWriteDelay);
    m_commController->registerClient(client);
    Logger::logf(LOG_MESSAGE, "m_timeout: %d, m_interWriteDelay: %d", static_cast<int>(m_timeout),
                 static_cast<int>(m_interWriteDelay));
    auto* event = new wxThreadEvent(COMMUNICATION_CONTROLLER_START);
    event->SetId(-1);
    event->SetInt(m_startGeneration.load());
    QueueEvent(event);
}

void QuorDeviceController::OnStartEvent(wxThreadEvent& event)
{
    if (event.GetInt() != m_startGeneration.load())
    {
        // Queued before the link was stopped: the client it was for is no longer the link's to start.
        Logger::log(LOG_MESSAGE, "QuorDeviceController - a start from before the link stopped is dropped");
        return;
    }
    if (m_fsm->isHandling())
    {
        // A state on the worker thread registered this client and has not yet made its successor
        // current: the client starts once it has, so its report meets the right state.
        wxMilliSleep(1);
        auto* again = new wxThreadEvent(COMMUNICATION_CONTROLLER_START);
        again->SetInt(event.GetInt());
        QueueEvent(again);
        return;
    }
    // A worker still running the replaced client ends before that client is deleted; one whose pass blocks in
    // the port beyond the stop's wait keeps it until it has let go.
    if (m_commController->isRunning())
        m_commController->stop();
    retire(m_previousClient);
    m_previousClient = nullptr;
    deleteRetiredClients();
    Logger::logf(LOG_MESSAGE, "m_isWorking: %d", m_isWorking ? 1 : 0);
    if (!getClient())
        return;
    if (m_isWorking)
        m_commController->start(50);
    else
    {
        m_commController->registerClient(nullptr);
        retire(exchangeClient(nullptr));
        deleteRetiredClients();
    }
}

// --- detection loop -----------------------------------------------------------------------------------

void QuorDeviceController::startDetecting()
{
    // A Modbus device answers no ECU's detection: the link goes back to the device the settings name, as
    // at its start, and is told connected once that answers. The pulled line's port was closed with the
    // loss, so the next pass opens it anew by its name; one still missing fails to open and is tried again
    // on the search's timer.
    if (m_config.modbusEnabled)
    {
        Logger::log(LOG_MESSAGE, "QuorDeviceController - the Modbus device is looked for again on " +
                                     m_deviceInfo.m_serialConfig.getPortName());
        m_deviceInfo.setDevice(ECUInfo::DEVICE_MODBUS);
        connect();
        m_fsm->setConnectedState();
        m_modbusSearch = true;
        return;
    }
    // The search after an ECU that was not found or was lost: the port is opened anew by its name, as
    // the old handle may stay on a line that is gone (a pulled cable) while the plugged one is new.
    const wxVariantHash options = scanOptions();
    auto* scanner = new PortScanner(m_fsm.get(), m_commBase, m_supportedBaudrates, &options,
                                    static_cast<unsigned>(m_config.preferredBaudrate));
    scanner->reopenPortFirst();
    registerAndStartCommunicationClient(scanner);
}

void QuorDeviceController::deviceFound()
{
    ++m_connectAttempts;
}

void QuorDeviceController::deviceNotFound()
{
    Logger::logf(LOG_MESSAGE, "m_isFirstDetection: %d", m_isFirstDetection ? 1 : 0);
    if (m_isFirstDetection)
    {
        m_isFirstDetection = false;
        sendDeviceControllerEvent(QDC_EVENT_DEVICE_NOT_FOUND);
    }
    startDetectingTimer();
}

void QuorDeviceController::startDetectingTimer()
{
    auto* event = new wxThreadEvent(START_TIMER);
    event->SetExtraLong(static_cast<long>(m_fsm->epoch()));
    QueueEvent(event);
}

void QuorDeviceController::armSearch()
{
    m_searchEpoch = m_fsm->epoch();
    m_startTimer.StartOnce(m_startTimerInterval);
}

void QuorDeviceController::OnStartTimer(wxThreadEvent& event)
{
    if (static_cast<unsigned>(event.GetExtraLong()) != m_fsm->epoch())
    {
        // Asked for by a loss or a failed scan before the link was resumed, lent or started again (an
        // operation took it the moment the window heard of the loss): that road looks for the ECU itself.
        Logger::log(LOG_MESSAGE, "QuorDeviceController - a search asked for before the link was resumed, "
                                 "lent or started again is dropped");
        return;
    }
    armSearch();
}

void QuorDeviceController::OnStartDetection(wxTimerEvent&)
{
    if (m_searchEpoch != m_fsm->epoch())
    {
        Logger::log(LOG_MESSAGE, "QuorDeviceController - a search armed before the link was resumed, lent "
                                 "or started again is dropped");
        return;
    }
    if (m_isWorking && !m_fsm->isLent())
        startDetecting();
}

void QuorDeviceController::detectBootState()
{
    if (hooks().bootStateDetector)
    {
        registerAndStartCommunicationClient(hooks().bootStateDetector(m_fsm.get(), m_fsm.get()));
        return;
    }
    Logger::log(LOG_ERROR, "no boot-state detector in this build: the bootloader is treated as unanswered");
    m_fsm->OnTimeout();
}

// --- resume and reconnection --------------------------------------------------------------------------

void QuorDeviceController::resume(int)
{
    if (m_config.comm_enabled == 0)
        return;
    beginFreshRuns();
    setUnknownDevice();
    m_isWorking = true;
    m_reportPortError = true;
    m_resumeSearch = true;
    m_lossToldByOperation = false;
    // The resume reads who answers itself.
    m_identityAskedAgain = false;
    // The frame link may run again before the resume reads who answers (a rate change): what waited in its
    // queue during the lend stays there until then.
    if (m_tfController)
        m_tfController->awaitIdentity();
    m_fsm->resume(false);
    initCommunication();
    registerScanner(nullptr, m_commBase ? static_cast<unsigned>(m_commBase->getBaudRate()) : 0);
}

void QuorDeviceController::resumeToMode(ECUInfo::EcuMode mode, int x)
{
    m_prevDeviceInfo.setDeviceMode(mode);
    resume(x);
}

bool QuorDeviceController::isDeviceResumed() const
{
    return m_deviceInfo.m_deviceKind == m_prevDeviceInfo.m_deviceKind &&
           m_deviceInfo.m_ecuMode == m_prevDeviceInfo.m_ecuMode;
}

bool QuorDeviceController::isBaudrateResumed() const
{
    return m_deviceInfo.m_serialConfig.getBaudRate() == m_prevDeviceInfo.m_serialConfig.getBaudRate();
}

void QuorDeviceController::resumeBaudrate()
{
    changeBaudRate(static_cast<unsigned>(m_prevDeviceInfo.m_serialConfig.getBaudRate()));
}

void QuorDeviceController::deviceResumed()
{
    // The port stayed open while another owned the link, and the cable behind it may have gone to another
    // car's ECU meanwhile: nothing the program holds for the ECU it lent the link from goes out before the
    // ECU that answers now has told who it is.
    const int mode = m_deviceInfo.getDeviceMode();
    const bool tellsItsSerial =
        !getFirmwareInfo().getSerialNumber().empty() &&
        (m_deviceInfo.m_deviceKind == ECUInfo::DEVICE_K7 ||
         m_deviceInfo.m_deviceKind == ECUInfo::DEVICE_ZELTA) &&
        (mode == ECUInfo::MODE_MEGATUNE || (mode == ECUInfo::MODE_TRIGGER_FRAME && m_tfController));
    if (!tellsItsSerial)
    {
        goOnWithTheEcuResumed();
        return;
    }
    m_fsm->setState(new ConfirmingIdentity(m_fsm.get()));
    if (mode == ECUInfo::MODE_TRIGGER_FRAME)
    {
        m_linkMode = 1;
        // What waited in the frame link's queue during the lend stays there until the identity is known.
        m_tfController->awaitIdentity();
        registerAndStartCommunicationClient(m_tfController->createClient(m_commBase));
        m_tfController->fetchFirmwareInfo();
        return;
    }
    m_linkMode = 0;
    if (isK7())
        registerAndStartCommunicationClient(new K7FirmwareInfoFetcher(m_fsm.get(), m_fsm.get()));
    else
        registerAndStartCommunicationClient(
            new ZeltaFirmwareInfoFetcher(m_fsm.get(), m_fsm.get(), getDeviceMode()));
}

void QuorDeviceController::identityRead(const FirmwareInfo& info)
{
    m_identityAskedAgain = false;
    const wxString kept = getFirmwareInfo().getSerialNumber();
    if (info.getSerialNumber() == kept)
    {
        if (dynamic_cast<ConfirmingIdentity*>(m_fsm->getState()))
            goOnWithTheEcuResumed();
        else if (m_linkMode == 1 && m_tfController)
            // The frame link after a gap: what it held goes on to the same ECU, in the step it was in.
            m_tfController->identityMatched(kept);
        return;
    }
    // Another ECU came behind the port the link kept open: it is found and named as any new unit, and what
    // was given for the one before is kept or told as after a pull; none of it reaches this one.
    Logger::log(LOG_ERROR, "another ECU answers (serial number " + info.getSerialNumber() + ", where " +
                               kept + " was): it is taken as a new unit");
    // A recording read who answers before its logger's restart: it ends naming the other ECU, before the
    // loss below would have it tell a lost link.
    if (m_tfController)
        m_tfController->tellRecordingOfAnotherEcu(info.getSerialNumber());
    m_isFirstDetection = false;
    lineLost(true, false);
}

void QuorDeviceController::goOnWithTheEcuResumed()
{
    m_resumeSearch = false;
    // The link goes on in the mode the resume found the ECU in or brought it into. The kind of the link
    // before is no guide: a link lost while it was being found again (a pulled cable, a port error) has
    // forgotten it, and a MegaTune-style client sent to an ECU that answers in frames reads nothing and
    // loses the link again just after the resume was told.
    if (m_deviceInfo.getDeviceMode() == ECUInfo::MODE_TRIGGER_FRAME)
        m_linkMode = 1;
    else if (m_deviceInfo.getDeviceMode() == ECUInfo::MODE_MEGATUNE)
        m_linkMode = 0;
    // The ECU's pages are read again: a download, dump or mode switch that ended, failed or broke off may
    // have left the ECU other than the pages of the last synchronisation show it, and what the window
    // takes from the resume is what it shows, counts unburnt and asks about at exit.
    if (m_linkMode == 1 && m_tfController)
    {
        // A resume goes on with the device the link was lent from; the pages it reads come after what
        // waited for it, so they show that too. The application shell hears of the resume once they are
        // in.
        m_tfController->identityMatched(getFirmwareInfo().getSerialNumber());
        unitIdentified();
        // Not connected until the pages are in: nothing shows or compares the program's own copy as the
        // ECU's meanwhile.
        m_fsm->setState(new ReadingPages(m_fsm.get()));
        if (!m_tfController->isClient(getClient()))
            registerAndStartCommunicationClient(m_tfController->createClient(m_commBase));
        m_pageReads = 0;
        CallAfter(&QuorDeviceController::readPagesOfResume);
        return;
    }
    // Here they come through the packet road as they are read, after the shell has heard of the resume.
    if (!m_fsm->isConnected())
        m_fsm->setConnectedState();
    startMegatuneClient(true, true, true);
    unitIdentified();
    // The application shell waits for this after a resume to switch its views back on line.
    sendDeviceControllerEvent(QDC_EVENT_RESUMED);
}

void QuorDeviceController::readPagesOfResume()
{
    if (!readsPagesOfResume() || !m_tfController)
        return;
    // Nothing of the last synchronisation is handed on as the ECU's pages if this read does not end whole.
    m_megatuneConfig.pages.clear();
    m_tfController->getAllPages();
}

bool QuorDeviceController::endPagesOfResume()
{
    if (!m_isWorking || !m_fsm->endReadingPages())
        return false;
    sendDeviceControllerEvent(QDC_EVENT_RESUMED);
    return true;
}

void QuorDeviceController::readPagesAgain()
{
    if (!m_tfController || !m_tfController->isClient(getClient()))
        return;
    if (readsPagesOfResume())
    {
        readPagesOfResume();
        return;
    }
    // The connection step still waits for its pages (a time-out or a loss since has moved it on).
    if (!dynamic_cast<InitTriggerFrameMode*>(m_fsm->getState()))
        return;
    m_megatuneConfig.pages.clear();
    if (m_stepSyncs)
        m_tfController->sync();
    else
        m_tfController->getAllPages();
}

void QuorDeviceController::lendLink()
{
    // Starts queued by the controller's own steps are void, and a detection waiting for its timer stays.
    ++m_startGeneration;
    beginFreshRuns();
    m_startTimer.Stop();
    // A resume or detection under way may be switching the device's mode right now: the operation finds
    // the device itself rather than trust a record that may be out of date.
    if (!m_fsm->lend())
        setUnknownDevice();
}

bool QuorDeviceController::admitsOperation(const OperationUnit& unit)
{
    if (unit.isLinksOwn() || unit.unit() == m_unitOnTheLine)
        return true;
    const wxString name = unit.givenBy().empty() ? wxString("An operation") : unit.givenBy();
    if (unit.unit().empty())
    {
        // Nothing tells that it was given for the ECU that answers: an operation that forgot to take its
        // unit is caught here rather than let through to whichever ECU is on the line.
        Logger::log(LOG_ERROR, name + " names no ECU: its clients are not run on the ECU " + m_unitOnTheLine);
        return false;
    }
    // Another ECU answers, or the link looks for one: the operation goes no further, whatever event it is in
    // (its summary answered, a step of its own ended).
    tellNotRun(unit.givenBy(), unit.unit(), m_unitOnTheLine);
    return false;
}

void QuorDeviceController::reconnect()
{
    m_flags = 0;
    m_connectAttempts = 0;
}

bool QuorDeviceController::isDeviceReconnected() const
{
    const bool unknown = m_prevDeviceInfo.m_deviceKind == ECUInfo::DEVICE_NONE;
    const bool unknownMode = m_prevDeviceInfo.m_ecuMode == ECUInfo::MODE_UNKNOWN;
    Logger::logf(LOG_MESSAGE, "m_prevDeviceInfo.isUnknown(): %d", unknown ? 1 : 0);
    Logger::logf(LOG_MESSAGE, "m_prevDeviceInfo.isUnknownMode(): %d", unknownMode ? 1 : 0);
    Logger::logf(LOG_MESSAGE, "m_flags: %d", m_flags);
    if (unknown || unknownMode || (m_flags & FLAG_NO_RECONNECT))
        return false;
    return m_deviceInfo.m_firmwareInfo.isIdentical(m_prevDeviceInfo.m_firmwareInfo);
}

bool QuorDeviceController::isUseSerialComm() const
{
    return m_config.mode == "SERIAL" || (m_config.mode == "TCP" && m_config.useTelnet);
}

// --- connection steps ---------------------------------------------------------------------------------

void QuorDeviceController::startMegatuneClient(bool realtime, bool readAll, bool sameDevice)
{
    auto* client = new Megatune(m_fsm.get(), this, m_megatuneConfig, description());
    client->setAdmission(this);
    // A k7 tells its serial number through its menu: a gap in the stream has the client ask it again.
    if (isK7() && getDeviceMode() == ECUInfo::MODE_MEGATUNE)
        client->checkIdentityAfterGaps(getFirmwareInfo().getSerialNumber());
    // What the client this one replaces still holds goes with the edits kept before it, in their order.
    keepUnfinishedWrites();
    std::vector<std::unique_ptr<QuorCommand>> kept;
    {
        std::lock_guard<std::mutex> guard(m_writesLock);
        kept.swap(m_unfinishedWrites);
    }
    if (sameDevice)
    {
        // The same ECU is back: the edits the link dropped are written before the pages are read.
        client->resendWrites(std::move(kept));
    }
    else if (!kept.empty())
        Logger::logf(LOG_ERROR, "%d page writes or burns not sent: the link came back without the same ECU",
                     static_cast<int>(kept.size()));
    if (readAll)
        client->request(linksOwnRead());
    if (realtime)
        client->enableRealtime();
    client->holdRealtime(!m_pulseTrainReaders.empty());
    registerAndStartCommunicationClient(client);
}

void QuorDeviceController::connect()
{
    const int kind = m_deviceInfo.m_deviceKind;
    if (kind == ECUInfo::DEVICE_AIM)
    {
        description();
        registerAndStartCommunicationClient(new AIMDetector(this));
        sendDeviceControllerEvent(QDC_EVENT_DEVICE_CONNECTED);
        m_prevDeviceInfo = m_deviceInfo;
        m_flags = 0;
        m_isFirstDetection = false;
        m_connectAttempts = 0;
        return;
    }
    if (kind == ECUInfo::DEVICE_MODBUS)
    {
        description();
        if (!hooks().modbusClient)
        {
            Logger::log(LOG_ERROR, "no Modbus client in this build: the Modbus link cannot be connected");
            sendDeviceControllerEvent(QDC_EVENT_DEVICE_CANNOT_CONNECT);
            return;
        }
        m_modbusClient = hooks().modbusClient(this, m_config);
        ++m_modbusRun;
        // Connected is told once a device has answered (its first packet), not when the polls begin: an
        // unopenable port or a silent line has connected nothing.
        m_awaitingModbusAnswer = true;
        registerAndStartCommunicationClient(m_modbusClient);
        m_prevDeviceInfo = m_deviceInfo;
        m_flags = 0;
        m_isFirstDetection = false;
        m_connectAttempts = 0;
        request(linksOwnRead());
        return;
    }
    // Edits kept from a dropped link belong to the ECU that was on it.
    const bool sameDevice = m_prevDeviceInfo.m_deviceKind != ECUInfo::DEVICE_NONE &&
                            m_deviceInfo.m_firmwareInfo.isIdentical(m_prevDeviceInfo.m_firmwareInfo);
    m_flags = 0;
    m_isFirstDetection = false;
    m_connectAttempts = 0;
    save();
    logConnectionParams();
    startMegatuneClient(false, false, sameDevice);
    sendDeviceControllerEvent(QDC_EVENT_DEVICE_CONNECTED);
}

void QuorDeviceController::checkPassword(bool announce)
{
    if (announce)
        sendDeviceControllerEvent(QDC_EVENT_DEVICE_CHECKING_PASSWORD);
    registerAndStartCommunicationClient(new PasswordChecker(m_fsm.get()));
}

void QuorDeviceController::fetchFirmwareVersion()
{
    registerAndStartCommunicationClient(new K7FirmwareVersionFetcher(m_fsm.get(), m_fsm.get()));
}

void QuorDeviceController::fetchFirmwareInfo()
{
    sendDeviceControllerEvent(QDC_EVENT_DEVICE_FIRMWAREINFO_FETCHING);
    if (isK7())
        registerAndStartCommunicationClient(new K7FirmwareInfoFetcher(m_fsm.get(), m_fsm.get()));
    else
        registerAndStartCommunicationClient(
            new ZeltaFirmwareInfoFetcher(m_fsm.get(), m_fsm.get(), getDeviceMode()));
}

void QuorDeviceController::sync()
{
    sendDeviceControllerEvent(QDC_EVENT_DEVICE_PARSING_CONFIG_FILES);
    initDetectedMegatuneConfig();
    VEZADescriptor* descriptor = description();
    if (m_eventHandler)
    {
        QuorDeviceControllerEvent event(QDC_EVENT_DEVICE_FIRMWAREDATA_SYNCING);
        event.setDeviceInfo(m_deviceInfo);
        event.m_progressTotal = descriptor ? descriptor->getPageCount(0) : 0;
        m_eventHandler->AddPendingEvent(event);
    }
    registerAndStartCommunicationClient(
        new MegatuneSyncer(m_eventHandler, m_fsm.get(), m_fsm.get(), descriptor, &m_megatuneConfig));
    unitIdentified();
}

void QuorDeviceController::getAllPages()
{
    m_megatuneConfig.pages.clear();
    // Handlers change on the GUI thread only; queued before the client starts, the binding is in place
    // before its first page packet is handled.
    QueueEvent(new wxThreadEvent(QDC_BIND_INPUT));
    startMegatuneClient(false, true, true);
    unitIdentified();
}

void QuorDeviceController::addPulseTrainReader(wxEvtHandler* reader)
{
    if (!reader || hasPulseTrainReader(reader))
        return;
    m_pulseTrainReaders.push_back(reader);
    applyRealtimeHold();
}

void QuorDeviceController::removePulseTrainReader(wxEvtHandler* reader)
{
    m_pulseTrainReaders.erase(std::remove(m_pulseTrainReaders.begin(), m_pulseTrainReaders.end(), reader),
                              m_pulseTrainReaders.end());
    applyRealtimeHold();
}

bool QuorDeviceController::hasPulseTrainReader(const wxEvtHandler* reader) const
{
    return std::find(m_pulseTrainReaders.begin(), m_pulseTrainReaders.end(), reader) !=
           m_pulseTrainReaders.end();
}

void QuorDeviceController::applyRealtimeHold()
{
    if (auto* client = dynamic_cast<Megatune*>(getClient()))
        client->holdRealtime(!m_pulseTrainReaders.empty());
}

bool QuorDeviceController::TryBefore(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_INPUT && m_awaitingModbusAnswer && m_config.modbusEnabled)
    {
        m_awaitingModbusAnswer = false;
        m_modbusSearch = false;
        sendDeviceControllerEvent(QDC_EVENT_DEVICE_CONNECTED);
    }
    if (event.GetEventType() == wxEVT_INPUT && !m_pulseTrainReaders.empty() &&
        static_cast<InputEvent&>(event).GetPacket().getType() == VEZA_PULSE_TRAIN)
    {
        // A reader may leave while it handles the packet: the walk goes over a copy of the list.
        const std::vector<wxEvtHandler*> readers = m_pulseTrainReaders;
        for (wxEvtHandler* reader : readers)
        {
            if (!hasPulseTrainReader(reader))
                continue;
            std::unique_ptr<wxEvent> copy(event.Clone());
            reader->ProcessEvent(*copy);
        }
    }
    return QuorDeviceControllerBase::TryBefore(event);
}

void QuorDeviceController::connectInput()
{
    if (m_inputConnected)
        return;
    Bind(wxEVT_INPUT, &QuorDeviceControllerFSM::OnVEZAInput, m_fsm.get());
    m_inputConnected = true;
}

void QuorDeviceController::disconnectInput()
{
    if (!m_inputConnected || !m_fsm)
        return;
    Unbind(wxEVT_INPUT, &QuorDeviceControllerFSM::OnVEZAInput, m_fsm.get());
    m_inputConnected = false;
}

void QuorDeviceController::initDetectedMegatuneConfig()
{
    MegatuneConfig& c = m_megatuneConfig;
    c.hasPageSizeAndCrc = false;
    if (m_deviceInfo.m_deviceKind == ECUInfo::DEVICE_K7)
    {
        c.realtimeFallback = 1;
        c.hasPageSizeAndCrc = c.firmwareVersion >= FirmwareVersion(1, 1, 89);
        if (c.firmwareVersion >= FirmwareVersion(1, 1, 86))
            c.realtimeCheckType = c.pageCheckType = MegatuneConfig::CHECK_CRC;
        else if (c.firmwareVersion >= FirmwareVersion(1, 1, 75))
        {
            c.realtimeCheckType = MegatuneConfig::CHECK_CRC;
            c.pageCheckType = MegatuneConfig::CHECK_LENGTH;
        }
        else
            c.realtimeCheckType = c.pageCheckType = MegatuneConfig::CHECK_LENGTH;
        c.realtimeCommand = "D";
    }
    else
    {
        c.realtimeFallback = 0;
        c.realtimeCheckType = c.pageCheckType = MegatuneConfig::CHECK_LENGTH;
        c.realtimeCommand = "A.";
    }
    c.device = m_deviceInfo.m_deviceKind;
    c.realtimeLength = 100;
    c.minRealtimeLength = isK7() ? 45 : 30;
    c.maxRealtimeLength = 128;
    if (c.device == ECUInfo::DEVICE_K7)
        c.realtimeSubtype = 1;
    else if (c.device == ECUInfo::DEVICE_ZELTA)
        c.realtimeSubtype = 3;
    c.pages.clear();
    Logger::logf(LOG_MESSAGE, "m_megatuneConfig.pages.GetCount(): %d", static_cast<int>(c.pages.size()));
}

void QuorDeviceController::initUserMegatuneConfig()
{
    m_megatuneConfig.rtTimeout = m_config.mode != "SERIAL" ? m_config.tcpTimeout : m_config.timeout;
    m_megatuneConfig.interWriteDelay = m_config.interWriteDelay;
    m_megatuneConfig.rtErrorCount = m_config.rterrorcount;
    m_megatuneConfig.rtDelay = m_config.rtDelay;
}

void QuorDeviceController::initTriggerFrameMode()
{
    // The link keeps the layout it is given; the layout is filled again in place when the firmware's
    // description is parsed, once the ECU has told its identity in frames (syncTriggerFrameMode). Parsing
    // here would look for the description of an identity not read yet.
    if (!m_tfController && hooks().triggerFrameLink)
        m_tfController = hooks().triggerFrameLink(this, currentDescription(), &m_megatuneConfig);
    m_linkMode = 1;
    if (!m_tfController)
    {
        Logger::log(LOG_ERROR,
                    "no trigger-frame link in this build: the ECU cannot be connected in that mode");
        // Reported as the step's time-out, by a client that runs after the state machine moved on.
        registerAndStartCommunicationClient(new StepFailure(m_fsm.get()));
        return;
    }
    // Nothing but the ECU's details goes before it is known; their answer is this step's, not that of a read
    // after a gap on a link before.
    m_identityAskedAgain = false;
    m_tfController->awaitIdentity();
    registerAndStartCommunicationClient(m_tfController->createClient(m_commBase));
    m_tfController->fetchFirmwareInfo();
}

void QuorDeviceController::syncTriggerFrameMode()
{
    sendDeviceControllerEvent(QDC_EVENT_DEVICE_PARSING_CONFIG_FILES);
    initDetectedMegatuneConfig();
    VEZADescriptor* descriptor = description();
    Logger::logf(LOG_MESSAGE, "sramPageCount: %d, eepromPageCount: %d",
                 descriptor ? descriptor->getPageCount(0) : 0, descriptor ? descriptor->getPageCount(1) : 0);
    if (m_eventHandler)
    {
        QuorDeviceControllerEvent event(QDC_EVENT_DEVICE_FIRMWAREDATA_SYNCING);
        event.setDeviceInfo(m_deviceInfo);
        event.m_progressTotal = descriptor ? descriptor->getPageCount(0) : 0;
        m_eventHandler->AddPendingEvent(event);
    }
    if (m_tfController)
    {
        // A new ECU, or one not taken as the same: nothing kept for the ECU before it is written to it.
        if (const size_t dropped = m_tfController->anotherEcu(getFirmwareInfo().getSerialNumber()))
            Logger::logf(LOG_ERROR,
                         "%d page writes or burns not sent: the link came back without the same ECU",
                         static_cast<int>(dropped));
        unitIdentified();
        m_pageReads = 0;
        m_stepSyncs = true;
        m_tfController->sync();
    }
}

void QuorDeviceController::getAllPagesTriggerFrameMode()
{
    m_megatuneConfig.pages.clear();
    // Back from a log or a file of another layout: the pages are read and shown with the ECU's own.
    if (!m_described)
        description();
    if (m_tfController)
    {
        // The same ECU is back: what waited for it goes before its pages are read, which then show it.
        m_tfController->identityMatched(getFirmwareInfo().getSerialNumber());
        unitIdentified();
        m_pageReads = 0;
        m_stepSyncs = false;
        m_tfController->getAllPages();
    }
}

void QuorDeviceController::connectTriggerFrameMode()
{
    if (isDeviceReconnected())
    {
        sendDeviceControllerEvent(QDC_EVENT_DEVICE_RECONNECTED);
        return;
    }
    m_flags = 0;
    m_connectAttempts = 0;
    m_isFirstDetection = false;
    save();
    logConnectionParams();
    sendDeviceControllerEvent(QDC_EVENT_DEVICE_CONNECTED);
}

void QuorDeviceController::runModeSelector(ECUInfo::EcuMode source, ECUInfo::EcuMode target,
                                           const std::vector<int>& rates)
{
    registerAndStartCommunicationClient(
        new DeviceModeSelector(m_fsm.get(), m_fsm.get(), m_commBase, rates, source, target,
                               reinterpret_cast<ECUInfo::EcuMode*>(&m_deviceInfo.m_ecuMode), false));
}

void QuorDeviceController::selectDeviceMode(ECUInfo::EcuMode target)
{
    runModeSelector(getDeviceMode(), target, allBaudRates());
}

void QuorDeviceController::selectMegatuneMode()
{
    selectDeviceMode(ECUInfo::MODE_MEGATUNE);
}

void QuorDeviceController::selectMegatuneMode2()
{
    runModeSelector(getDeviceMode(), ECUInfo::MODE_MEGATUNE, {19200, 9600});
}

void QuorDeviceController::leaveTFMode()
{
    selectMegatuneMode();
}

void QuorDeviceController::leaveBootMode()
{
    sendDeviceControllerEvent(QDC_EVENT_LEAVING_BOOT_MODE);
    runModeSelector(ECUInfo::MODE_BOOT, ECUInfo::MODE_MEGATUNE, m_supportedBaudrates);
}

unsigned QuorDeviceController::getPreferredBaudrate() const
{
    if (m_config.mode == "TCP" && m_config.useTelnet)
        return static_cast<unsigned>(m_config.telnetPreferredBaudrate);
    return static_cast<unsigned>(m_config.preferredBaudrate);
}

bool QuorDeviceController::hasPreferredBaudrate() const
{
    return static_cast<unsigned>(m_deviceInfo.m_serialConfig.getBaudRate()) != getPreferredBaudrate();
}

void QuorDeviceController::changeToPreferredBaudrate()
{
    changeBaudRate(getPreferredBaudrate());
}

void QuorDeviceController::baudrateChanged()
{
    sendDeviceControllerEvent(QDC_EVENT_DEVICE_BAUDRATE_CHANGED);
}

void QuorDeviceController::changeBaudRate(unsigned rate)
{
    const int current = m_commBase ? m_commBase->getBaudRate() : 0;
    Logger::logf(LOG_MESSAGE, " m_commBase->getBaudRate(): %d, baudrate: %d", current,
                 static_cast<int>(rate));
    if (static_cast<int>(rate) == current)
    {
        // The port is at that rate already (a mode switch's scan found the ECU there, while the device's
        // record still names the rate the search found it at): the step goes on as after a change, the
        // record taking the rate, instead of waiting for a change that never comes.
        const unsigned epoch = m_fsm->epoch();
        CallAfter([this, epoch, rate] {
            if (m_fsm->epoch() == epoch)
                m_fsm->OnBaudrateChanged(rate);
        });
        return;
    }
    if (m_linkMode == 1 && m_tfController)
    {
        if (!m_tfController->isClient(getClient()))
            registerAndStartCommunicationClient(m_tfController->createClient(m_commBase));
        m_tfController->changeBaudrate(static_cast<int>(rate), this);
        return;
    }
    // The worker is not stopped here: from a client's report it is leaving its thread already, and
    // from the GUI thread the start event stops it before the new client runs.
    registerAndStartCommunicationClient(new BaudRateSelector(m_fsm.get(), m_fsm.get(), m_commBase,
                                                             allBaudRates(), getDeviceMode(),
                                                             static_cast<unsigned>(current), rate));
}

void QuorDeviceController::logConnectionParams()
{
    const MegatuneConfig& c = m_megatuneConfig;
    VEZADescriptor* descriptor = m_descriptor;
    wxString text = "\n>>>DEVICE CONNECTED SUCCESSFULLY!\n";
    text += "\tPort: " + m_deviceInfo.m_serialConfig.getPortName() +
            wxString::Format(", Baudrate: %ld\n", m_deviceInfo.m_serialConfig.getBaudRate());
    text += "\tdevice: " + ECUInfo::getDeviceAsString(m_deviceInfo.m_deviceKind) +
            ", mode: " + ECUInfo::getStateAsString(m_deviceInfo.m_ecuMode) + "\n";
    text += "\tFirmware version: " + m_deviceInfo.m_firmwareInfo.getFirmwareVersionText() + "\n";
    text += "\tRealtime Check Type: " + MegatuneConfig::checkTypeName(c.realtimeCheckType) + "\n";
    text += wxString::Format("\tRealtime length: %d\n", c.realtimeLength);
    text += wxString::Format("\tmaxUsedRealtimeOffset: %d\n", DeviceDescription::maxUsedRealtimeOffset());
    text += "\tPage Check Type: " + MegatuneConfig::checkTypeName(c.pageCheckType) + "\n";
    const int pageCount = descriptor ? descriptor->getPageCount(0) : 0;
    text += wxString::Format("\tPages detected(Ini/ECU): %d / %d \n", pageCount,
                             static_cast<int>(c.pageSizes.size()) - (m_linkMode == 1 ? 1 : 0));
    text += "\t\t| page | map |  crc  |           size           |\n";
    text += "\t\t|      |     |       | config | detected | used |\n";
    for (int i = 0; i < pageCount; ++i)
    {
        const int page = descriptor->getPageNumber(i);
        const auto crc = c.pageCrcs.find(page);
        const auto size = c.pageSizes.find(page);
        int detected = size == c.pageSizes.end() ? 0 : size->second;
        if (size != c.pageSizes.end() && c.pageCheckType == MegatuneConfig::CHECK_CRC && m_linkMode != 1)
            detected -= 2;
        text +=
            wxString::Format("\t\t|   %2d |  %2d |  %04X |    %3d |      %3d |  %3d |\n", page,
                             descriptor->getEcuPageId(page), crc == c.pageCrcs.end() ? 0 : crc->second,
                             descriptor->getPageSize(page), detected, DeviceDescription::usedPageSize(page));
    }
    if (m_linkMode == 1)
        text += wxString::Format("\tEEPROM Page detected(Ini/ECU): %d / %d \n",
                                 descriptor ? descriptor->getPageCount(1) : 0,
                                 descriptor ? descriptor->getPageCount(1) : 0);
    text += ">>>\n";
    Logger::log(LOG_MESSAGE, text);
}

void QuorDeviceController::setMegatuneFirmwareVersion(const FirmwareVersion& version)
{
    m_megatuneConfig.firmwareVersion = version;
}

// --- events, requests, logging, stop ------------------------------------------------------------------

void QuorDeviceController::sendDeviceControllerEvent(QuorDeviceControllerEventType kind)
{
    if (!m_eventHandler)
        return;
    QuorDeviceControllerEvent event(kind);
    event.setDeviceInfo(m_deviceInfo);
    m_eventHandler->AddPendingEvent(event);
}

void QuorDeviceController::OnGeneralEvent(GeneralEvent& event)
{
    const wxString text = event.GetString();
    // The fetched identity comes as the event's object, which the sender leaves to this receiver.
    std::unique_ptr<wxObject> fetched;
    if (text == "FirmwareInfoFetched")
    {
        fetched.reset(event.GetClientObject());
        event.SetClientObject(nullptr);
    }
    // A request the frame link did not send to the ECU that answers now: told as the controller's own.
    if (text == TriggerFrameCommunicationController::NotForThisEcu)
    {
        const wxVariantHash values = event.GetValues();
        const auto value = [&values](const char* key) {
            const auto found = values.find(key);
            return found == values.end() ? wxString() : found->second.GetString();
        };
        tellNotRun(value("command"), value("unit"), value("answers"));
        return;
    }
    // A command kept for nobody that was on the line, unanswered, when the link went.
    if (text == TriggerFrameCommunicationController::NotSentLinkLost)
    {
        const wxVariantHash values = event.GetValues();
        const auto found = values.find("command");
        tellNotSent(found == values.end() ? wxString() : found->second.GetString(),
                    "the link to the ECU was lost before the ECU answered it, and it is not sent again",
                    true);
        return;
    }
    // A command the link has no form for: told on, as it came (at once while the command is given).
    if (text == CommandNotSent)
    {
        if (m_eventHandler && wxThread::IsMain())
            m_eventHandler->ProcessEvent(event);
        else if (m_eventHandler)
            m_eventHandler->AddPendingEvent(event);
        return;
    }
    // A write the ECU answered is taken whatever became of the link since: the ECU holds its byte.
    if (text == TriggerFrameWriteConfirmed)
    {
        if (m_eventHandler)
            m_eventHandler->AddPendingEvent(event);
        return;
    }
    if (m_linkMode != 1)
        return;
    if (!m_tfController || !m_tfController->isClient(getClient()))
    {
        // A report of the trigger-frame client that ran before the link was resumed, lent or looked for
        // again, handed on after it: a time-out would end the resume as a lost link, the end of a page read
        // would take a resume still finding the ECU as connected with nothing running. The link's own
        // client reports again.
        Logger::log(LOG_MESSAGE,
                    "QuorDeviceController - \"" + text +
                        "\" of the trigger-frame link while another client runs on it is dropped");
        return;
    }
    if (text == TriggerFrameCommunicationController::IdentityInDoubt)
    {
        // The frame link holds everything queued meanwhile, in whatever step the link is (streaming, reading
        // the pages, changing the rate): the ECU tells who it is first, and the step goes on once it is the
        // same one. A read of who answers under way goes on: its gaps and time-outs are its link's own.
        if (m_identityAskedAgain || dynamic_cast<ConfirmingIdentity*>(m_fsm->getState()))
            return;
        m_identityAskedAgain = true;
        m_tfController->fetchFirmwareInfo();
    }
    else if (text == "FirmwareInfoFetched")
    {
        auto* info = dynamic_cast<FirmwareInfo*>(fetched.get());
        // The answer of a read after a gap is the link's own, whatever step it came in.
        if (info && m_identityAskedAgain)
            identityRead(*info);
        else if (info)
            m_fsm->OnFirmwareInfoFetched(*info);
    }
    else if (text == "FirmwareDataSynced")
        m_fsm->OnFirmwareDataSynced();
    else if (text == "DevicePageSynced")
    {
        wxVariantHash values = event.GetValues();
        QuorDeviceControllerEvent progress(QDC_EVENT_DEVICE_PAGE_SYNCED);
        progress.m_progressTotal = static_cast<int>(DeviceDetector::optionValue(values, "pageCount"));
        progress.m_progressDone = static_cast<int>(DeviceDetector::optionValue(values, "pageIdx"));
        if (m_eventHandler)
            m_eventHandler->AddPendingEvent(progress);
    }
    else if (text == "AllPagesReceived")
    {
        if (!endPagesOfResume())
            m_fsm->OnAllPageReceived();
    }
    else if (text == "BaudRateChanged")
        m_fsm->OnBaudrateChanged(static_cast<unsigned>(event.GetInt()));
    else if (text == "TIMEOUT")
    {
        {
            std::lock_guard<std::mutex> lock(m_notUnderstoodLock);
            m_notUnderstood.clear();
        }
        m_fsm->OnTimeout();
    }
    else if (text == TriggerFramePagesLost)
    {
        const wxVariantHash values = event.GetValues();
        const auto said = values.find("notUnderstood");
        const wxString notUnderstood = said == values.end() ? wxString() : said->second.GetString();
        Logger::log(LOG_ERROR, wxString::Format("%d page(s) of the ECU could not be read", event.GetInt()) +
                                   (notUnderstood.empty() ? wxString() : ": " + notUnderstood));
        // A read of all the pages (a read of one page has no number) that a road to "connected" waits for:
        // a resume's, the first synchronisation, or the read of the same ECU found again after a loss.
        const bool ofRoad = event.GetId() != 0 &&
                            (readsPagesOfResume() || dynamic_cast<InitTriggerFrameMode*>(m_fsm->getState()));
        if (ofRoad)
        {
            // The link is not told connected with a page missing: the window would go on with its own copy
            // of that page as the ECU's, compare the user's changes with it and offer them against it,
            // while what stopped the link (a cut upload) may have changed the ECU's. The pages are read
            // again; when they still do not come the link is taken as lost, and the ECU is found and read
            // anew.
            if (++m_pageReads < PageReads)
            {
                Logger::logf(LOG_MESSAGE, "the ECU's pages are read again (read %d of %d)", m_pageReads + 1,
                             PageReads);
                const unsigned epoch = m_fsm->epoch();
                CallAfter([this, epoch] {
                    if (epoch == m_fsm->epoch())
                        readPagesAgain();
                });
                return;
            }
            Logger::log(LOG_ERROR, "the ECU's pages could not all be read: the link is taken as lost and "
                                   "the ECU is looked for again");
        }
        else if (m_fsm->isConnected() || m_fsm->isReadingPages())
            return;
        // The read of the pages cannot complete, so the connection would wait for it for ever: the step
        // failed (detection starts again, and the user hears of it after the last try, with what the ECU
        // answered that could not be understood).
        {
            std::lock_guard<std::mutex> lock(m_notUnderstoodLock);
            m_notUnderstood = notUnderstood;
        }
        m_fsm->OnTimeout();
    }
}

void QuorDeviceController::beginFreshRuns()
{
    m_freshRunsFrom = m_commController ? m_commController->registration() + 1 : 0;
}

void QuorDeviceController::OnCommunicationEvent(CommunicationEvent& event)
{
    Logger::log(LOG_MESSAGE, event.toString());
    // A line that went under the run before a lend is the line the lend's operation took: the operation's
    // ECU went with it, and whichever comes is found and asked who it is, as for a line lost under the
    // operation.
    const bool lineLostUnderTheLend =
        m_fsm->isLent() && event.GetId() == CommunicationEvent::PORT_CLOSED && !m_unitOnTheLine.empty();
    if (event.getRun() >= 0 && event.getRun() < m_freshRunsFrom && !lineLostUnderTheLend)
    {
        // The run failed on the port the link had before it was resumed, restarted or lent, and the link
        // has another since (or the lend's operation owns it): the link as it is now reports its own
        // failures. Acted on, this one would reset the resume or the operation under way, take the device as
        // unknown and tell the window the port cannot be opened.
        Logger::log(LOG_MESSAGE,
                    "QuorDeviceController - " + event.toString() +
                        " of a run from before the link was resumed, restarted or lent is dropped");
        return;
    }
    switch (event.GetId())
    {
    case CommunicationEvent::CANNOT_OPEN_PORT:
        m_fsm->reset();
        if (m_restartOnPortError)
            armSearch();
        // A run on a link stopped for an operation that holds the port itself (a menu-mode recording whose
        // cable went as it opened the port) is that operation's, which tells its own end.
        if (m_reportPortError && !m_lossToldByOperation && (m_isWorking || m_fsm->isLent()))
        {
            m_reportPortError = false;
            if (m_eventHandler)
                m_eventHandler->AddPendingEvent(event);
        }
        break;
    case CommunicationEvent::PORT_CLOSED: {
        ++m_linkEnds;
        // A resume that reads the pages before it is told was on line for the window as the lend began. A
        // link stopped for an operation that holds the port itself (a menu-mode recording, a card command)
        // lost the port that operation had open, and so did the resume that finds the ECU after it: neither
        // is a port that cannot be opened.
        lineLost(isConnected() || m_fsm->isReadingPages(), m_isWorking && !m_resumeSearch);
        if (m_eventHandler)
            m_eventHandler->AddPendingEvent(event);
        break;
    }
    default:
        if (m_eventHandler)
            m_eventHandler->AddPendingEvent(event);
        break;
    }
}

size_t QuorDeviceController::getUnfinishedWriteCount() const
{
    std::lock_guard<std::mutex> guard(m_writesLock);
    return m_unfinishedWrites.size();
}

size_t QuorDeviceController::getQueuedCommandCount()
{
    auto* client = dynamic_cast<Megatune*>(getClient());
    return client ? client->queuedCommandCount() : 0;
}

void QuorDeviceController::timeout()
{
    Logger::log(LOG_MESSAGE, "QuorDeviceController::timeout");
    dropBurnsOfEndedLink();
    keepUnfinishedWrites();
    // A link that ends on the ECU's silence ends the operation that was writing as a pull does: the rest of
    // it waits for nobody, and the same ECU back first hears what the user decides about it.
    dropOperationOfEndedLink();
    if (m_tfController)
        m_tfController->awaitIdentity();
    dropCommandsOfEndedLink();
    unitGone();
    restoreConnectedDescription();
    if (m_connectAttempts > 2)
    {
        m_connectAttempts = 0;
        wxString notUnderstood;
        {
            std::lock_guard<std::mutex> lock(m_notUnderstoodLock);
            notUnderstood.swap(m_notUnderstood);
        }
        if (m_eventHandler)
        {
            QuorDeviceControllerEvent failed(QDC_EVENT_DEVICE_CANNOT_CONNECT);
            failed.setDeviceInfo(m_deviceInfo);
            failed.m_notUnderstood = notUnderstood;
            m_eventHandler->AddPendingEvent(failed);
        }
        m_linkMode = 0;
        setUnknownDevice();
        if (wxThread::IsMain())
            stop(0);
        else
        {
            // From a client's report: the timer and the worker belong to the GUI thread.
            m_isWorking = false;
            auto* event = new wxThreadEvent(QDC_STOP);
            event->SetInt(0);
            event->SetExtraLong(m_startGeneration.load());
            QueueEvent(event);
        }
        return;
    }
    m_fsm->reset();
    m_isWorking = true;
    m_isFirstDetection = false;
    QueueEvent(new wxThreadEvent(QDC_DISCONNECT_INPUT));
    m_linkMode = 0;
    setUnknownDevice();
    sendDeviceControllerEvent(QDC_EVENT_DEVICE_DISCONNECTED);
    startDetectingTimer();
}

wxString QuorDeviceController::whyNotCarried(const QuorCommand& command) const
{
    // A write waits for the link to come back (request); anything else given to a stopped link would go
    // nowhere, or to whatever ECU the link found once it was started again.
    const bool write = dynamic_cast<const WritePageCommand*>(&command) ||
                       dynamic_cast<const BurnCommand*>(&command) || command.keepAcrossReconnect;
    if (!write && !m_isWorking && !m_fsm->isLent())
        return LinkStopped;
    if (m_linkMode == 1)
        return m_tfController ? m_tfController->whyNotCarried(command) : wxString(TriggerFrameLinkNotSetUp);
    // The menu-mode link once connected; before it is, a write waits for whichever link the ECU takes.
    if (const auto* client = dynamic_cast<const Megatune*>(getClient()))
        return client->whyNotCarried(command);
    return wxString();
}

bool QuorDeviceController::carriesModbusRequests() const
{
    // The Modbus client is kept after a stop, but nothing reads or writes its queue then: a request given
    // to it would never go and never be answered.
    return m_config.modbusEnabled && m_isWorking && hooks().modbusRequest && m_modbusClient &&
           getClient() == m_modbusClient && !m_modbusSearch;
}

bool QuorDeviceController::request(std::shared_ptr<ModbusRequest> request)
{
    if (!request || !carriesModbusRequests())
        return false;
    return hooks().modbusRequest(getClient(), std::move(request));
}

OperationWrites QuorDeviceController::queuedOperationWrites()
{
    if (m_linkMode == 1)
        return m_tfController ? m_tfController->queuedOperationWrites() : OperationWrites();
    auto* client = dynamic_cast<Megatune*>(getClient());
    return client ? client->queuedOperationWrites() : OperationWrites();
}

OperationWrites QuorDeviceController::withdrawOperationWrites()
{
    OperationWrites withdrawn;
    {
        // Kept while the link was set up again: they would go out once it is back.
        std::lock_guard<std::mutex> guard(m_writesLock);
        for (auto it = m_unfinishedWrites.begin(); it != m_unfinishedWrites.end();)
        {
            if (!(*it)->dropOnLinkLoss)
            {
                ++it;
                continue;
            }
            Megatune::countOperationWrite(**it, withdrawn);
            it = m_unfinishedWrites.erase(it);
        }
        withdrawn += m_operationLoss.unsent;
        m_operationLoss.unsent = OperationWrites();
    }
    OperationWrites queued;
    if (m_linkMode == 1)
    {
        if (m_tfController)
            queued = m_tfController->withdrawOperationWrites();
    }
    else if (auto* client = dynamic_cast<Megatune*>(getClient()))
        queued = client->withdrawOperationWrites();
    return withdrawn += queued;
}

OperationWrites QuorDeviceController::takeUnansweredOperationWrites()
{
    std::lock_guard<std::mutex> guard(m_writesLock);
    const OperationWrites unanswered = m_operationLoss.unanswered;
    m_operationLoss.unanswered = OperationWrites();
    return unanswered;
}

void QuorDeviceController::unitIdentified()
{
    m_unitOnTheLine = getFirmwareInfo().getSerialNumber();
    m_lossToldByOperation = false;
    // An ECU found on a new line: a command refused for it is told anew.
    m_toldNotRun.clear();
    m_toldNotRunOn = m_unitOnTheLine;
    if (m_boundCommands.empty())
        return;
    std::vector<std::unique_ptr<QuorCommand>> waiting;
    waiting.swap(m_boundCommands);
    // Those given for this ECU go (request sends them on); the others are told.
    for (std::unique_ptr<QuorCommand>& command : waiting)
        request(std::move(command));
}

void QuorDeviceController::tellNotRun(const wxString& command, const wxString& unit, const wxString& answers)
{
    if (!answers.empty())
    {
        if (answers != m_toldNotRunOn)
        {
            m_toldNotRun.clear();
            m_toldNotRunOn = answers;
        }
        if (!m_toldNotRun.emplace(command, unit).second)
            return;
    }
    Logger::log(LOG_ERROR,
                (command.empty() ? wxString("A command") : command) + " given for the ECU " + unit +
                    " not sent: " +
                    (answers.empty() ? wxString("the link ended") : "the ECU " + answers + " answers"));
    wxVariantHash values;
    values["command"] = command;
    values["unit"] = unit;
    values["answers"] = answers;
    tellWindow(CommandNotRun, values);
}

bool QuorDeviceController::goesOnFor(const OperationUnit& given)
{
    if (given.empty() || !m_isWorking || m_unitOnTheLine.empty() || m_unitOnTheLine == given.unit())
        return true;
    tellNotRun(given.givenBy(), given.unit(), m_unitOnTheLine);
    return false;
}

bool QuorDeviceController::admitsRequest(QuorCommand& command)
{
    GivenForUnit::stamp(command);
    if (refusedAsUnbound(command))
        return false;
    // While the link looks for the ECU, what names one waits in the link's queue for the identity
    // (TriggerFrameLink::anotherEcu drops it when another ECU answers).
    if (command.unit.empty() || !m_isWorking || !wxThread::IsMain() || m_unitOnTheLine.empty() ||
        m_unitOnTheLine == command.unit)
        return true;
    tellNotRun(command.givenBy, command.unit, m_unitOnTheLine);
    return false;
}

bool QuorDeviceController::refusedAsUnbound(const QuorCommand& command)
{
    // A Modbus drive tells no serial number: no request to it can name one.
    if (!command.unit.empty() || command.linksOwn || m_deviceInfo.m_deviceKind == ECUInfo::DEVICE_MODBUS)
        return false;
    // Neither a command's nor the link's: it would go to whichever ECU answers, which may be another than
    // the one it was made for. A maker that forgot its unit is a fault of the program, not the user's.
    const QuorCommand* kind = &command;
    const wxString what =
        dynamic_cast<const WritePageCommand*>(kind) ? "page write"
        : dynamic_cast<const BurnCommand*>(kind)    ? "burn"
        : dynamic_cast<const ReadPageCommand*>(kind) || dynamic_cast<const ReadAllPageCommand*>(kind)
            ? "page read"
        : dynamic_cast<const StringCommand*>(kind) ? "text command"
                                                   : "request";
    const wxString text = "A " + what + (command.givenBy.empty() ? wxString() : " of " + command.givenBy) +
                          " was not sent: it names no ECU it was given for, and the ECU on the line may be "
                          "another one.";
    Logger::log(LOG_ERROR, text);
    // The user hears of each maker once: an operation that forgot its unit refuses every one of its requests.
    if (m_unboundTold.insert(text).second)
        UserLog::uLog(UL_ERROR, text);
    return true;
}

void QuorDeviceController::request(std::unique_ptr<QuorCommand> command)
{
    if (command)
        GivenForUnit::stamp(*command);
    if (command && refusedAsUnbound(*command))
        return;
    // A command given for an ECU reaches that ECU only. While the link looks for an ECU (after a pull,
    // before the found one has told who it is) it waits to learn which ECU answers.
    if (command && !command->unit.empty() && m_isWorking && wxThread::IsMain())
    {
        if (m_unitOnTheLine.empty())
        {
            Logger::log(LOG_MESSAGE, command->givenBy + " waits for the ECU " + command->unit +
                                         " while the link looks for the ECU");
            m_boundCommands.push_back(std::move(command));
            return;
        }
        if (m_unitOnTheLine != command->unit)
        {
            tellNotRun(command->givenBy, command->unit, m_unitOnTheLine);
            return;
        }
    }
    const bool kept = command && command->keepAcrossReconnect;
    const bool write =
        dynamic_cast<WritePageCommand*>(command.get()) || dynamic_cast<BurnCommand*>(command.get()) || kept;
    if (command && !write && !m_isWorking && !m_fsm->isLent())
    {
        tellNotSent(*command, LinkStopped);
        return;
    }
    if (m_linkMode == 1)
    {
        if (m_tfController)
        {
            m_tfController->request(std::move(command));
            return;
        }
        // The frame link could not be set up (the step fails and detection starts again): a write or a
        // burn waits for the ECU's link as it does while the other link is set up again.
        if (write)
        {
            Logger::log(LOG_WARNING,
                        "a page write or burn waits for the link: the trigger-frame link is not set up");
            std::lock_guard<std::mutex> guard(m_writesLock);
            m_unfinishedWrites.push_back(std::move(command));
        }
        else if (command)
            tellNotSent(*command, TriggerFrameLinkNotSetUp);
        return;
    }
    // The worker may replace the client from a report while this runs: the pointer is read once,
    // under the lock; replaced clients are deleted only on the GUI thread.
    CommunicationControllerClient* client = getClient();
    // The Modbus device's client carries page writes itself, as the MegaTune-style one does.
    // A lock's release must not go to a client whose link has just gone either: it would die with it.
    // While an operation holds the link (a firmware verify, a configuration download) the edit waits for
    // the link to be given back, whichever client runs now.
    const bool lent = m_fsm->isLent();
    if (write && (lent || !dynamic_cast<Megatune*>(client) || (kept && !isConnected())) &&
        (!client || client != m_modbusClient) && (m_isWorking || lent))
    {
        // The link is being set up again: the edit waits for the ECU instead of being lost.
        std::lock_guard<std::mutex> guard(m_writesLock);
        m_unfinishedWrites.push_back(std::move(command));
        return;
    }
    if (client)
        client->request(std::move(command));
    else if (command && command->keepAcrossReconnect)
        // A release as the program closes meets the link it stopped: there is no one left to tell.
        Logger::log(LOG_WARNING, command->givenBy + " dropped: no client runs on the link");
    else if (command)
        tellNotSent(*command, m_isWorking ? "the link to the ECU was being set up again" : LinkStopped);
}

bool QuorDeviceController::processPage(InputEvent& event)
{
    const VEZAPacket packet = event.GetPacket();
    switch (packet.getType())
    {
    case VEZA_GET_TABLEDATA:
    case VEZA_GET_CONFIG_1:
    case VEZA_GET_CONFIG_2:
        if (s_collectingPages)
            m_megatuneConfig.pages.push_back(std::make_shared<VEZAPacket>(packet));
        return false;
    case VEZA_LOG_MARKER:
        if (packet.size() > 0 && packet.data()[0] == 2)
            s_collectingPages = true;
        else if (packet.size() > 0 && packet.data()[0] == 3)
        {
            s_collectingPages = false;
            disconnectInput();
            return true;
        }
        return false;
    default:
        // Acknowledges and the like belong to whoever made the request, not to the page collection.
        event.Skip();
        return false;
    }
}

void QuorDeviceController::enableRealtime()
{
    if (m_linkMode == 1)
    {
        if (m_tfController)
            m_tfController->enableRealtime();
        return;
    }
    if (auto* client = dynamic_cast<Megatune*>(getClient()))
        client->enableRealtime();
}

void QuorDeviceController::readSRAM(int address, wxEvtHandler* handler, const OperationUnit& unit)
{
    // A trigger-frame link kept from an ECU before is not the link running on the menu-mode link.
    if (!readsSRAM() || !goesOnFor(unit))
        return;
    // The read goes past request(): its frame carries the ECU through this scope.
    const GivenForUnit given(unit.unit(), unit.givenBy());
    m_tfController->readSRAMAddress(address, handler);
}

void QuorDeviceController::enableFileLogging()
{
    m_fileLoggingEnabled = true;
    startLogging();
}

void QuorDeviceController::disableFileLogging()
{
    m_fileLoggingEnabled = false;
    stopLogging();
}

void QuorDeviceController::startLogging()
{
    // A port that goes tells its loggers so (its successor may be made at the same address).
    const bool portGone =
        m_commLogger && (m_commLogger->isCommControllerDestroyed() || m_commLoggerPort != m_commBase);
    if (!m_fileLoggingEnabled || (m_fileLoggingActive && !portGone))
        return;
    if (!m_commBase)
    {
        Logger::log(LOG_MESSAGE, "CommunicationBase is NULL. Can not register logger.");
        return;
    }
    // The link opens a port of its own at every resume and start: a logger left on the port before would
    // record nothing of the link from then on (a Config Download's return, a verify's), while the user takes
    // the log for the whole link. The log goes on in the same file on the new port.
    bool sameFile = false;
    if (portGone)
    {
        // A port kept for a worker that has not let go of it still holds the logger.
        if (!m_commLogger->isCommControllerDestroyed() && m_commLoggerPort)
            m_commLoggerPort->unregisterCommLogger(m_commLogger.get());
        m_commLogger.reset();
        sameFile = m_fileLoggingActive;
    }
    if (!m_commLogger)
    {
        if (!sameFile)
            m_commLogFile = DirHelper::GetPath(DH_LOGS, true) + "comm-" +
                            wxDateTime::Now().Format("%Y%m%d_%H%M%S") + ".log";
        m_commLogger = std::make_unique<BufferedCommFileLogger>(m_commLogFile, false);
        m_commBase->registerCommLogger(m_commLogger.get());
        m_commLoggerPort = m_commBase;
    }
    else
        m_commLogger->enableLogging();
    m_fileLoggingActive = true;
}

void QuorDeviceController::stopLogging()
{
    m_fileLoggingActive = false;
    if (!m_commLogger)
        return;
    m_commLogger->disableLogging();
    if (m_commLogger->isCommControllerDestroyed())
        m_commLogger.reset();
}

void QuorDeviceController::save()
{
    m_prevDeviceInfo = m_deviceInfo;
}

bool QuorDeviceController::isConnected() const
{
    // A Modbus link polls from its start, but has connected a device only once one answered.
    return m_isWorking && m_fsm->isConnected() && !m_awaitingModbusAnswer;
}

bool QuorDeviceController::isReadingTheEcu() const
{
    return m_isWorking && m_fsm->isReadingTheEcu();
}

bool QuorDeviceController::isBootMode() const
{
    return m_isWorking && m_fsm->isBootMode();
}

void QuorDeviceController::stop(int flags)
{
    ++m_startGeneration;
    m_startTimer.Stop();
    if (m_commController)
        m_commController->stop();
    keepUnfinishedWrites(LinkStoppedBeforeItWent);
    if (m_commBase)
        m_commBase->close();
    m_isWorking = false;
    save();
    unitGone();
    // What waited for its ECU waits for nothing now (a silent stop tells nobody: the window may be going).
    std::vector<std::unique_ptr<QuorCommand>> waiting;
    waiting.swap(m_boundCommands);
    for (const std::unique_ptr<QuorCommand>& command : waiting)
        if (!(flags & FLAG_SILENT_STOP))
            tellNotRun(command->givenBy, command->unit, wxString());
    if (!(flags & FLAG_SILENT_STOP))
        sendDeviceControllerEvent(QDC_EVENT_STOPPED);
    stopLogging();
}
