/*
 * Walks a link to an ECU from the first find to a running connection, one client report at a time.
 * Each listener call is wrapped in a lambda and passed through forward() to the current state on
 * the window thread; the state updates the controller's device record, starts the next step
 * through DeviceControllerSteps and may replace itself through setState. The usual path is
 * detection, a password and firmware version check for a K7, the firmware info, a sync or a read
 * of the pages, then Connected. A state that starts a step without changing the state stays
 * current to receive that step's report. The epoch voids reports queued before a reset, resume or
 * lend, while the lock and the depth counter keep a replaced state alive until its handler has
 * returned.
 */
#include "comm/device/QuorDeviceControllerFSM.h"

#include "comm/packets/PacketEvents.h"
#include "common/Logger.h"

#include <wx/thread.h>

namespace {
const unsigned Green = Logger::attribFromRgb(0, 255, 0);
const unsigned Red = Logger::attribFromRgb(255, 0, 0);
const unsigned Cyan = Logger::attribFromRgb(0, 255, 255);

void logLine(unsigned colour, const wxString& text)
{
    Logger::setTextAttrib(colour);
    Logger::log(LOG_MESSAGE, text);
}

const FirmwareVersion TriggerFrameFirmware(1, 1, 98);
} // namespace

// --- machine ------------------------------------------------------------------------------------------

QuorDeviceControllerFSM::QuorDeviceControllerFSM(DeviceControllerSteps* controller)
    : m_state(std::make_unique<Detecting>(this)), m_controller(controller)
{
}

// Reports still queued by CallAfter are discarded with the wxEvtHandler base, so none of them runs
// on a destroyed machine.
QuorDeviceControllerFSM::~QuorDeviceControllerFSM() = default;

// On the window thread the call runs at once on the current state; from another thread it is
// queued and comes back through this same function. `call` must own its data, because the caller's
// references are gone when the queue runs. `report` is kept as a bare pointer, so it has to be a
// string that outlives the queue, as the literals passed below do.
template <class Call> void QuorDeviceControllerFSM::forward(const char* report, Call call)
{
    if (!wxThread::IsMain())
    {
        // A client's report from the link's worker (its end or a step inside its pass): the states act on
        // the controller, its description and the windows' notices, all of the window thread, so the report
        // crosses to it with its values copied. One from before a reset, resume or lend meets a machine
        // that has moved on, and goes no further.
        const unsigned epoch = m_epoch.load();
        CallAfter([this, report, epoch, call] {
            // Checked when the queue runs, not when the report is made: a report queued at epoch 4
            // is dropped if a reset has raised the epoch to 5 in the meantime.
            if (epoch != m_epoch.load())
            {
                Logger::log(LOG_MESSAGE, wxString("QuorDeviceControllerFSM: ") + report +
                                             " of a client from before the link was reset, resumed or "
                                             "lent is dropped");
                return;
            }
            forward(report, call);
        });
        return;
    }
    // Held for the whole handler, so a setState, endReadingPages or lend from another thread waits
    // until it has returned. The handler's own setState takes the lock again on the same thread,
    // which needs the recursive mutex.
    std::lock_guard<std::recursive_mutex> guard(m_stateLock);
    Logger::log(LOG_MESSAGE, wxString("QuorDeviceControllerFSM::") + report + " " + m_state->name());
    // Counts nested reports. If a step reports back on this thread from inside a handler, the
    // depth goes 1, 2, 1, 0, and replaced states are freed at 0 alone, when no handler of theirs
    // is left on the stack.
    ++m_depth;
    call(*m_state);
    if (--m_depth == 0)
        m_retired.clear();
}

// Takes ownership of `state`, which must come from new.
void QuorDeviceControllerFSM::setState(QuorDeviceControllerState* state)
{
    std::lock_guard<std::recursive_mutex> guard(m_stateLock);
    // The old state is parked rather than deleted, since it is often the object whose handler is
    // making this call.
    if (m_state)
        m_retired.push_back(std::move(m_state));
    m_state.reset(state);
    // The two flags are derived from the new state's type here, so that isConnected and isLent can
    // be asked from any thread without touching the state object.
    m_connected = dynamic_cast<Connected*>(state) != nullptr;
    m_lent = dynamic_cast<LinkLent*>(state) != nullptr;
    // Outside a report no handler can be running in the old state, so it is freed at once;
    // otherwise forward() frees it at the end of the outermost report.
    if (m_depth == 0)
        m_retired.clear();
}

// Drops whatever the worker has queued so far and starts detection afresh; the new Detecting also
// begins with a time-out count of zero.
void QuorDeviceControllerFSM::reset()
{
    ++m_epoch;
    setState(new Detecting(this));
}

// Leaves the epoch alone, unlike reset, resume and lend: reports already queued still arrive and
// are handled by Connected.
void QuorDeviceControllerFSM::setConnectedState()
{
    setState(new Connected(this));
}

bool QuorDeviceControllerFSM::endReadingPages()
{
    // The read's end may be reported on the worker while the GUI thread ends the read another way.
    std::lock_guard<std::recursive_mutex> guard(m_stateLock);
    // The test and the change share one hold of the lock. If two threads end the same read, the
    // second finds Connected here and gets false, so what follows the end of a read is done once.
    if (!isReadingPages())
        return false;
    setConnectedState();
    return true;
}

void QuorDeviceControllerFSM::resume(bool flag)
{
    Logger::log(LOG_MESSAGE, wxString("QuorDeviceControllerFSM::resume ") + m_state->name());
    ++m_epoch;
    setState(new Resuming(this, flag));
}

bool QuorDeviceControllerFSM::lend()
{
    // Waits for a handler running on the worker: what it starts is replaced by the operation's client.
    std::lock_guard<std::recursive_mutex> guard(m_stateLock);
    Logger::log(LOG_MESSAGE, wxString("QuorDeviceControllerFSM::lend ") + m_state->name());
    // Has to be worked out before setState below replaces the state it looks at. A link that is
    // already lent counts as settled too.
    const bool settled = dynamic_cast<Connected*>(m_state.get()) || dynamic_cast<BootMode*>(m_state.get()) ||
                         dynamic_cast<LinkLent*>(m_state.get());
    ++m_epoch;
    setState(new LinkLent(this));
    return settled;
}

bool QuorDeviceControllerFSM::isConnected() const
{
    return m_connected;
}

bool QuorDeviceControllerFSM::isDetecting() const
{
    return dynamic_cast<Detecting*>(m_state.get()) != nullptr;
}

bool QuorDeviceControllerFSM::isReadingPages() const
{
    return dynamic_cast<ReadingPages*>(m_state.get()) != nullptr;
}

// Asks the state itself through readsTheEcu, so a new state class takes part by its own answer.
// Detecting, BootMode, LinkLent and Connected answer false, and so does a machine without a state.
bool QuorDeviceControllerFSM::isReadingTheEcu() const
{
    const QuorDeviceControllerState* state = m_state.get();
    return state && !isConnected() && state->readsTheEcu();
}

bool QuorDeviceControllerFSM::isBootMode() const
{
    return dynamic_cast<BootMode*>(m_state.get()) != nullptr;
}

void QuorDeviceControllerFSM::OnDeviceFound(PortScannerEvent& event)
{
    // The capture is const inside the lambda while the listener takes a non-const reference, hence
    // the second copy. The first copy lets the event outlive the caller's when the report is
    // queued.
    forward("OnDeviceFound", [found = event](QuorDeviceControllerState& s) {
        PortScannerEvent copy = found;
        s.OnDeviceFound(copy);
    });
}

void QuorDeviceControllerFSM::OnDeviceNotFound()
{
    forward("OnDeviceNotFound", [](QuorDeviceControllerState& s) { s.OnDeviceNotFound(); });
}

void QuorDeviceControllerFSM::OnFirmwareInfoFetched(const FirmwareInfo& info)
{
    forward("OnFirmwareInfoFetched", [info](QuorDeviceControllerState& s) { s.OnFirmwareInfoFetched(info); });
}

void QuorDeviceControllerFSM::OnFirmwareDataSynced()
{
    forward("OnFirmwareDataSynced", [](QuorDeviceControllerState& s) { s.OnFirmwareDataSynced(); });
}

void QuorDeviceControllerFSM::OnTimeout()
{
    forward("OnTimeout", [](QuorDeviceControllerState& s) { s.OnTimeout(); });
}

void QuorDeviceControllerFSM::OnDeviceModeSelected(ECUInfo::EcuMode mode)
{
    forward("OnDeviceModeSelected", [mode](QuorDeviceControllerState& s) { s.OnDeviceModeSelected(mode); });
}

void QuorDeviceControllerFSM::OnBaudrateChanged(unsigned baudRate)
{
    forward("OnBaudrateChanged", [baudRate](QuorDeviceControllerState& s) { s.OnBaudrateChanged(baudRate); });
}

void QuorDeviceControllerFSM::OnDeviceProtected(const wxString& text)
{
    forward("OnDeviceProtected", [text](QuorDeviceControllerState& s) { s.OnDeviceProtected(text); });
}

void QuorDeviceControllerFSM::OnDeviceNotProtected(const wxString& text)
{
    forward("OnDeviceNotProtected", [text](QuorDeviceControllerState& s) { s.OnDeviceNotProtected(text); });
}

void QuorDeviceControllerFSM::OnBootStateDetected(const FirmwareInfo& info)
{
    forward("OnBootStateDetected", [info](QuorDeviceControllerState& s) { s.OnBootStateDetected(info); });
}

void QuorDeviceControllerFSM::OnFirmwareVersion(const FirmwareVersion& version)
{
    forward("OnFirmwareVersion", [version](QuorDeviceControllerState& s) { s.OnFirmwareVersion(version); });
}

void QuorDeviceControllerFSM::OnAllPageReceived()
{
    forward("OnAllPageReceived", [](QuorDeviceControllerState& s) { s.OnAllPageReceived(); });
}

// The packet goes to the controller directly on the calling thread, without passing the states or
// the lock. Just the packet that ends the read becomes a report, which then takes the usual way
// through forward().
void QuorDeviceControllerFSM::OnVEZAInput(InputEvent& event)
{
    if (m_controller->processPage(event))
        OnAllPageReceived();
}

// Returns a copy: changes made to it do not reach the controller's record, which the setters below
// write through the reference. A copy taken before a setter call keeps the old values.
DeviceInfo QuorDeviceControllerFSM::getDeviceInfo() const
{
    return m_controller->linkDeviceInfo();
}

void QuorDeviceControllerFSM::setDevice(ECUInfo::Device device)
{
    m_controller->linkDeviceInfo().setDevice(device);
}

void QuorDeviceControllerFSM::setDeviceMode(ECUInfo::EcuMode mode)
{
    m_controller->linkDeviceInfo().setDeviceMode(mode);
}

void QuorDeviceControllerFSM::setBaudrate(unsigned baudRate)
{
    m_controller->linkDeviceInfo().m_serialConfig.setBaudRate(baudRate);
}

// Replaces the whole firmware part of the record, including a serial number stored earlier by
// setSeriaNumber.
void QuorDeviceControllerFSM::setFirmwareInfo(const FirmwareInfo& info)
{
    FirmwareInfo& target = m_controller->linkDeviceInfo().m_firmwareInfo;
    target = info;
    Logger::log(LOG_MESSAGE, target.getSerialNumberRawHEX());
    Logger::log(LOG_MESSAGE, target.getSerialNumber());
}

void QuorDeviceControllerFSM::setFirmwareVersion(const FirmwareVersion& version)
{
    m_controller->setMegatuneFirmwareVersion(version);
}

void QuorDeviceControllerFSM::setSeriaNumber(const wxString& text)
{
    m_controller->linkDeviceInfo().m_firmwareInfo.setSerialNumber(text);
}

void QuorDeviceControllerFSM::bootModeFound()
{
    m_controller->sendDeviceControllerEvent(QDC_EVENT_DEVICE_FOUND);
}

void QuorDeviceControllerFSM::sendDeviceReconnectedEvent()
{
    m_controller->sendDeviceControllerEvent(QDC_EVENT_DEVICE_RECONNECTED);
}

void QuorDeviceControllerFSM::sendDeviceProtectedEvent()
{
    m_controller->sendDeviceControllerEvent(QDC_EVENT_DEVICE_PROTECTED);
}

void QuorDeviceControllerFSM::sendCannotLeaveBootMode()
{
    m_controller->sendDeviceControllerEvent(QDC_EVENT_CANNOT_LEAVE_BOOT_MODE);
}

// --- Detecting ----------------------------------------------------------------------------------------

void Detecting::OnMegatuneMode()
{
    DeviceControllerSteps* c = m_fsm->steps();
    if (c->hasPreferredBaudrate() && c->isUseSerialComm())
    {
        // The state stays Detecting, and OnBaudrateChanged leads back to this method.
        // hasPreferredBaudrate must be false by then, or the same change is asked for again.
        c->changeToPreferredBaudrate();
        return;
    }
    if (m_fsm->getDeviceInfo().getDevice() == ECUInfo::DEVICE_K7)
    {
        // The step is started before the state is replaced. A report from the worker is queued to
        // this thread and so finds the new state; one made directly from inside the step would
        // still meet Detecting.
        c->checkPassword(true);
        m_fsm->setState(new CheckingPassword(m_fsm));
        return;
    }
    c->fetchFirmwareInfo();
    m_fsm->setState(new FetchingFirmwareInfo(m_fsm));
}

void Detecting::OnDeviceFound(PortScannerEvent& event)
{
    DeviceControllerSteps* c = m_fsm->steps();
    Logger::logf(LOG_MESSAGE,
                 "device: " + ECUInfo::getDeviceAsString(event.m_device) +
                     ", deviceMode: " + ECUInfo::getStateAsString(event.m_mode) + ", baudrate: %d",
                 static_cast<int>(event.m_baudRate));
    Logger::logf(LOG_MESSAGE, "m_fsm: %p", static_cast<void*>(m_fsm));
    // The record is filled before any step starts, because the later choices, such as the K7 test
    // in OnMegatuneMode, read the device from it and not from the event.
    m_fsm->setDevice(event.m_device);
    m_fsm->setDeviceMode(event.m_mode);
    m_fsm->setBaudrate(event.m_baudRate);
    c->deviceFound();
    // This device needs no mode switch, password or firmware read: it counts as connected as soon
    // as it is found.
    if (event.m_device == ECUInfo::DEVICE_AIM)
    {
        // The state is set before the notice leaves: its handler finds the controller connected.
        m_fsm->setState(new Connected(m_fsm));
        c->connect();
        return;
    }
    switch (event.m_mode)
    {
    case ECUInfo::MODE_BOOT:
        Logger::log(LOG_MESSAGE, "Detecting::OnDeviceFound detectBootState");
        // No change of state: OnBootStateDetected of Detecting decides whether the ECU is to leave
        // the boot mode or stay in it.
        c->detectBootState();
        Logger::log(LOG_MESSAGE, "Detecting::OnDeviceFound detectBootState started");
        return;
    case ECUInfo::MODE_MEGATUNE:
        OnMegatuneMode();
        return;
    case ECUInfo::MODE_MAN:
    case ECUInfo::MODE_GPS:
        // Detecting stays current until OnDeviceModeSelected reports the switch and continues with
        // OnMegatuneMode.
        c->selectMegatuneMode();
        return;
    case ECUInfo::MODE_TRIGGER_FRAME:
        c->initTriggerFrameMode();
        m_fsm->setState(new InitTriggerFrameMode(m_fsm));
        return;
    default:
        Logger::log(LOG_MESSAGE, "UNHANDLED DEVICE_MODE: " + ECUInfo::getStateAsString(event.m_mode));
        // Left idle the link would say nothing; as a failed step it is reported and detection goes on.
        c->timeout();
        return;
    }
}

void Detecting::OnDeviceNotFound()
{
    m_fsm->steps()->deviceNotFound();
}

void Detecting::OnTimeout()
{
    // The first and second time-outs each try the mode switch again; the third and later ones send
    // the notice instead. The count lives in this state object, so a new Detecting starts at zero.
    ++m_timeoutCount;
    if (m_timeoutCount > 2)
        m_fsm->sendCannotLeaveBootMode();
    else
        m_fsm->steps()->selectMegatuneMode2();
}

void Detecting::OnDeviceModeSelected(ECUInfo::EcuMode mode)
{
    m_fsm->setDeviceMode(mode);
    OnMegatuneMode();
}

void Detecting::OnBaudrateChanged(unsigned baudRate)
{
    logLine(Green, wxString::Format("Detecting::OnBaudrateChanged %u", baudRate));
    m_fsm->setBaudrate(baudRate);
    OnMegatuneMode();
}

void Detecting::OnBootStateDetected(const FirmwareInfo& info)
{
    Logger::log(LOG_MESSAGE, ECUInfo::getBootStateAsString(info.getBootState()));
    Logger::log(LOG_MESSAGE, ECUInfo::getBootTypeAsString(info.getBootType()));
    m_fsm->setFirmwareInfo(info);
    if (m_fsm->steps()->isLeaveBootModeEnabled())
    {
        // Detecting stays current while the ECU is asked to leave the boot mode: success arrives
        // as OnDeviceModeSelected, failure as OnTimeout with its limited retries.
        m_fsm->steps()->selectMegatuneMode2();
        return;
    }
    m_fsm->bootModeFound();
    m_fsm->setState(new BootMode(m_fsm));
}

// --- Resuming -----------------------------------------------------------------------------------------

void Resuming::OnDeviceFound(PortScannerEvent& event)
{
    DeviceControllerSteps* c = m_fsm->steps();
    m_fsm->setDevice(event.m_device);
    m_fsm->setDeviceMode(event.m_mode);
    m_fsm->setBaudrate(event.m_baudRate);
    Logger::logf(LOG_MESSAGE,
                 "Device: " + ECUInfo::getDeviceAsString(event.m_device) + "\n" +
                     "DeviceMode: " + ECUInfo::getStateAsString(event.m_mode) + "\n" + "Baudrate: %d",
                 static_cast<int>(event.m_baudRate));
    // Takes the first thing still missing: the mode, then the baud rate. The boot mode is looked
    // at after both, so an ECU found in it is first sent a mode switch if the device does not yet
    // count as resumed.
    if (!c->isDeviceResumed())
        c->selectMegatuneMode();
    else if (!c->isBaudrateResumed())
        c->resumeBaudrate();
    else if (m_fsm->getDeviceInfo().getDeviceMode() == ECUInfo::MODE_BOOT)
    {
        m_fsm->bootModeFound();
        m_fsm->setState(new BootMode(m_fsm));
    }
    else
    {
        m_fsm->setState(new Connected(m_fsm));
        c->deviceResumed();
    }
}

void Resuming::OnDeviceModeSelected(ECUInfo::EcuMode mode)
{
    DeviceControllerSteps* c = m_fsm->steps();
    m_fsm->setDeviceMode(mode);
    // Copied after setDeviceMode, so it holds the mode just selected.
    const DeviceInfo info = m_fsm->getDeviceInfo();
    // A K7 passes here twice when its firmware is new enough: first in the Megatune mode, which
    // leads to the password check, then in the trigger-frame mode selected by
    // OnDeviceNotProtected. The second time the mode test fails and the baud rate is next, so the
    // password is not asked for again.
    if (info.getDeviceMode() == ECUInfo::MODE_MEGATUNE && info.getDevice() == ECUInfo::DEVICE_K7)
        c->checkPassword(false);
    else if (!c->isBaudrateResumed())
        c->resumeBaudrate();
    else
    {
        m_fsm->setState(new Connected(m_fsm));
        c->deviceResumed();
    }
}

void Resuming::OnDeviceNotProtected(const wxString&)
{
    DeviceControllerSteps* c = m_fsm->steps();
    // Uses the firmware version already in the record; no version is fetched during a resume. With
    // 1.1.98 the trigger-frame mode is selected, with 1.1.97 the baud rate follows directly.
    if (m_fsm->getDeviceInfo().m_firmwareInfo.getFirmwareVersion() >= TriggerFrameFirmware)
        c->selectDeviceMode(ECUInfo::MODE_TRIGGER_FRAME);
    else if (!c->isBaudrateResumed())
        c->resumeBaudrate();
    else
    {
        m_fsm->setState(new Connected(m_fsm));
        c->deviceResumed();
    }
}

void Resuming::OnBaudrateChanged(unsigned baudRate)
{
    logLine(Green, wxString::Format("Resuming::OnBaudrateChanged %u", baudRate));
    // Taken before setState so that nothing is read from this object after it has been replaced.
    QuorDeviceControllerFSM* fsm = m_fsm;
    fsm->setBaudrate(baudRate);
    fsm->setState(new Connected(fsm));
    fsm->steps()->deviceResumed();
}

// Makes the link connected without calling deviceResumed, unlike the other ways out of this state
// to Connected.
void Resuming::OnAllPageReceived()
{
    m_fsm->setState(new Connected(m_fsm));
}

void Resuming::OnDeviceNotFound()
{
    m_fsm->steps()->timeout();
}

void Resuming::OnTimeout()
{
    m_fsm->steps()->timeout();
}

// A resume does not announce a protected ECU: the report ends it in the same way as a time-out or
// a device not found.
void Resuming::OnDeviceProtected(const wxString&)
{
    m_fsm->steps()->timeout();
}

// --- CheckingPassword ---------------------------------------------------------------------------------

void CheckingPassword::OnDeviceProtected(const wxString& text)
{
    m_fsm->setSeriaNumber(text);
    m_fsm->sendDeviceProtectedEvent();
}

void CheckingPassword::OnDeviceNotProtected(const wxString&)
{
    const bool k7 = m_fsm->getDeviceInfo().getDevice() == ECUInfo::DEVICE_K7;
    logLine(Green, wxString::Format("m_fsm->getDeviceInfo().isK7(): %d", k7 ? 1 : 0));
    logLine(Red, "CheckingPassword::OnDeviceNotProtected");
    // A K7 has to tell its version first, since that decides between the trigger-frame mode and
    // the plain firmware info. Other devices get here from Connected, which checks the password
    // whatever the device is.
    if (k7)
    {
        m_fsm->steps()->fetchFirmwareVersion();
        m_fsm->setState(new FetchingFirmwareVersion(m_fsm));
        return;
    }
    m_fsm->steps()->fetchFirmwareInfo();
    m_fsm->setState(new FetchingFirmwareInfo(m_fsm));
}

// --- FetchingFirmwareVersion --------------------------------------------------------------------------

void FetchingFirmwareVersion::OnFirmwareVersion(const FirmwareVersion& version)
{
    logLine(Red, "FetchingFirmwareVersion::OnFirmwareVersion " + version.toString());
    if (version >= TriggerFrameFirmware)
    {
        logLine(Red, "FetchingFirmwareVersion::OnFirmwareVersion trigger-frame mode");
        // The state is kept until the switch is reported; OnDeviceModeSelected below then starts
        // the trigger-frame set-up.
        m_fsm->steps()->selectDeviceMode(ECUInfo::MODE_TRIGGER_FRAME);
        return;
    }
    logLine(Red, "FetchingFirmwareVersion::OnFirmwareVersion firmware info");
    m_fsm->steps()->fetchFirmwareInfo();
    m_fsm->setState(new FetchingFirmwareInfo(m_fsm));
}

// The mode is not tested: the one switch this state asks for is to the trigger-frame mode.
void FetchingFirmwareVersion::OnDeviceModeSelected(ECUInfo::EcuMode mode)
{
    m_fsm->setDeviceMode(mode);
    m_fsm->steps()->initTriggerFrameMode();
    m_fsm->setState(new InitTriggerFrameMode(m_fsm));
}

void FetchingFirmwareVersion::OnTimeout()
{
    m_fsm->steps()->timeout();
}

// --- FetchingFirmwareInfo -----------------------------------------------------------------------------

void FetchingFirmwareInfo::OnFirmwareInfoFetched(const FirmwareInfo& info)
{
    m_fsm->setFirmwareInfo(info);
    m_fsm->setFirmwareVersion(info.getFirmwareVersion());
    // For a reconnected device the pages are read while this state stays current, and
    // OnAllPageReceived ends it. Otherwise the firmware's data are synced and Syncing takes over.
    if (m_fsm->steps()->isDeviceReconnected())
    {
        m_fsm->steps()->getAllPages();
        return;
    }
    m_fsm->steps()->sync();
    m_fsm->setState(new Syncing(m_fsm));
}

void FetchingFirmwareInfo::OnAllPageReceived()
{
    // The state is set before the notice leaves: its handler finds the controller connected. This state
    // stays alive until the call returns.
    QuorDeviceControllerFSM* fsm = m_fsm;
    fsm->setState(new Connected(fsm));
    fsm->steps()->reconnect();
    fsm->sendDeviceReconnectedEvent();
}

// Goes on to the sync without storing the reported mode, so the record keeps the one it had.
void FetchingFirmwareInfo::OnDeviceModeSelected(ECUInfo::EcuMode)
{
    m_fsm->steps()->sync();
    m_fsm->setState(new Syncing(m_fsm));
}

void FetchingFirmwareInfo::OnTimeout()
{
    m_fsm->steps()->timeout();
}

// --- Syncing ------------------------------------------------------------------------------------------

void Syncing::OnFirmwareDataSynced()
{
    // The state is set before the notice leaves: its handler finds the controller connected.
    QuorDeviceControllerFSM* fsm = m_fsm;
    fsm->setState(new Connected(fsm));
    fsm->steps()->connect();
}

// A mode switch reported during the sync completes the connection just as the end of the sync
// does. The mode is recorded first, so connect() finds it in the record.
void Syncing::OnDeviceModeSelected(ECUInfo::EcuMode mode)
{
    QuorDeviceControllerFSM* fsm = m_fsm;
    fsm->setDeviceMode(mode);
    fsm->setState(new Connected(fsm));
    fsm->steps()->connect();
}

void Syncing::OnTimeout()
{
    m_fsm->steps()->timeout();
}

// --- InitTriggerFrameMode -----------------------------------------------------------------------------

void InitTriggerFrameMode::OnFirmwareInfoFetched(const FirmwareInfo& info)
{
    logLine(Cyan, "FirmwareVersion = " + info.getFirmwareVersionText());
    m_fsm->setFirmwareInfo(info);
    m_fsm->setFirmwareVersion(info.getFirmwareVersion());
    if (m_fsm->steps()->isDeviceReconnected())
        m_fsm->steps()->getAllPagesTriggerFrameMode();
    else
        m_fsm->steps()->syncTriggerFrameMode();
}

void InitTriggerFrameMode::OnFirmwareDataSynced()
{
    DeviceControllerSteps* c = m_fsm->steps();
    // Here the baud rate is changed after the sync, whereas Detecting changes it before anything
    // is read. The link is not connected until OnBaudrateChanged arrives.
    if (c->hasPreferredBaudrate() && c->isUseSerialComm())
    {
        c->changeToPreferredBaudrate();
        return;
    }
    m_fsm->setState(new Connected(m_fsm));
    c->connectTriggerFrameMode();
}

// Goes straight to Connected without asking for the preferred baud rate again, so one change is
// enough and no loop can arise.
void InitTriggerFrameMode::OnBaudrateChanged(unsigned baudRate)
{
    logLine(Green, wxString::Format("InitTriggerFrameMode::OnBaudrateChanged %u", baudRate));
    QuorDeviceControllerFSM* fsm = m_fsm;
    fsm->setBaudrate(baudRate);
    fsm->setState(new Connected(fsm));
    fsm->steps()->connectTriggerFrameMode();
}

void InitTriggerFrameMode::OnAllPageReceived()
{
    logLine(Red, "InitTriggerFrameMode::OnAllPageReceived");
    QuorDeviceControllerFSM* fsm = m_fsm;
    fsm->setState(new Connected(fsm));
    fsm->steps()->reconnect();
    fsm->sendDeviceReconnectedEvent();
}

void InitTriggerFrameMode::OnTimeout()
{
    m_fsm->steps()->timeout();
}

// --- BootMode -----------------------------------------------------------------------------------------

void BootMode::OnDeviceModeSelected(ECUInfo::EcuMode mode)
{
    m_fsm->setDeviceMode(mode);
    m_fsm->steps()->fetchFirmwareInfo();
    m_fsm->setState(new FetchingFirmwareInfo(m_fsm));
}

// The notice goes out at the first time-out, without the retries of Detecting, and the boot mode
// stays current.
void BootMode::OnTimeout()
{
    m_fsm->sendCannotLeaveBootMode();
}

// --- ReadingPages -------------------------------------------------------------------------------------

void ReadingPages::OnTimeout()
{
    m_fsm->steps()->timeout();
}

// --- ConfirmingIdentity ------------------------------------------------------------------------------

void ConfirmingIdentity::OnFirmwareInfoFetched(const FirmwareInfo& info)
{
    m_fsm->steps()->identityRead(info);
}

void ConfirmingIdentity::OnTimeout()
{
    // No identity, no knowing who answers: the link is taken as lost and the ECU found anew.
    m_fsm->steps()->timeout();
}

// --- LinkLent -----------------------------------------------------------------------------------------

void LinkLent::OnDeviceFound(PortScannerEvent&)
{
    Logger::log(LOG_MESSAGE,
                "LinkLent: a device found by the controller's scan while the link is lent is ignored");
}

void LinkLent::OnDeviceModeSelected(ECUInfo::EcuMode)
{
    Logger::log(LOG_MESSAGE,
                "LinkLent: a mode switch of the controller ended while the link is lent: ignored");
}

void LinkLent::OnTimeout()
{
    Logger::log(LOG_MESSAGE,
                "LinkLent: a time-out of the controller's client while the link is lent is ignored");
}

// --- Connected ----------------------------------------------------------------------------------------

void Connected::OnFirmwareInfoFetched(const FirmwareInfo& info)
{
    m_fsm->steps()->identityRead(info);
}

void Connected::OnTimeout()
{
    logLine(Red, "Connected::OnTimeout");
    m_fsm->steps()->timeout();
}

// The link stays connected through the change; the new rate is recorded before the controller is
// told of it.
void Connected::OnBaudrateChanged(unsigned baudRate)
{
    logLine(Green, wxString::Format("Connected::OnBaudrateChanged %u", baudRate));
    m_fsm->setBaudrate(baudRate);
    m_fsm->steps()->baudrateChanged();
}

void Connected::OnDeviceModeSelected(ECUInfo::EcuMode)
{
    // The reported mode is not used: after a switch on a running link the record is set to the
    // Megatune mode in each case.
    m_fsm->setDeviceMode(ECUInfo::MODE_MEGATUNE);
    if (m_fsm->steps()->hasPreferredBaudrate())
    {
        m_fsm->steps()->changeToPreferredBaudrate();
        return;
    }
    m_fsm->steps()->checkPassword(true);
    // Ends the connected state: isConnected turns false, and the link goes through the password
    // and firmware steps again before it is connected anew.
    m_fsm->setState(new CheckingPassword(m_fsm));
}
