/*
 * Switches a device between modes and changes its baud rate, in two clients that pass much of
 * their work to nested clients. DeviceModeSelector sends the command for a pair of modes, lets a
 * PortScanner find out which mode was reached, and tries again from there if it is the wrong one.
 * BaudRateSelector sends its rate command in MODE_MAN, so it uses DeviceModeSelectors for the way
 * in and back. A DeviceModeSelector may in turn use a BaudRateSelector to bring the link back to
 * its original rate.
 */
#include "comm/device/ModeSelectors.h"

#include "comm/device/DeviceLinkConstants.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/packets/TriggerFrame.h"
#include "common/Logger.h"

#include <algorithm>
#include <cstring>

namespace {
const unsigned char ExitFrame[4] = {0xB1, 0x7F, 0x34, 0x7E};

// Joins the parts by their sizes, not as C strings, so zero bytes inside a part are kept.
TxData bytesOf(std::initializer_list<TxData> parts)
{
    std::vector<unsigned char> all;
    for (const TxData& part : parts)
        all.insert(all.end(), part.data, part.data + part.size);
    return TxData(all.data(), static_cast<unsigned>(all.size()));
}

TxData goBootloaderFrame()
{
    const TriggerFrameEx frame(246, DeviceLink::GoBootloaderParam, -1, nullptr, 0);
    std::vector<unsigned char> bytes;
    for (int value : frame.getEscapedData())
        bytes.push_back(static_cast<unsigned char>(value));
    return TxData(bytes.data(), static_cast<unsigned>(bytes.size()));
}
} // namespace

// --- DeviceModeSelector -------------------------------------------------------------------------------

DeviceModeSelector::DeviceModeSelector(DeviceModeSelectorListener* listener, TimeoutListener* timeoutListener,
                                       CommunicationBase* port, const std::vector<int>& baudRates,
                                       ECUInfo::EcuMode sourceMode, ECUInfo::EcuMode targetMode,
                                       ECUInfo::EcuMode* callerMode, bool shortTable)
    : m_listener(listener), m_timeoutListener(timeoutListener), m_sourceMode(sourceMode),
      m_targetMode(targetMode), m_commands(buildCommands(shortTable)), m_port(port), m_baudRates(baudRates)
{
    m_originalBaudRate = m_port ? static_cast<unsigned>(m_port.baudRate()) : 0;
    m_client = std::make_unique<PortScanner>(this, port, m_baudRates, nullptr, m_originalBaudRate);
    Logger::log(LOG_MESSAGE, "m_sourceMode: " + ECUInfo::getStateAsString(m_sourceMode) +
                                 ", targetMode: " + ECUInfo::getStateAsString(m_targetMode));
}

DeviceModeSelector::~DeviceModeSelector() = default;

// Each row is one direct way between two modes. The full table goes from MODE_MEGATUNE to
// MODE_BOOT through the menu, with "Man" ahead of the reboot bytes used from MODE_MAN. The short
// table has its own row for that way and no other that starts in MODE_MEGATUNE. The four rows at
// the end belong to both tables.
ModeSelectCmdArray DeviceModeSelector::buildCommands(bool shortTable)
{
    const TxData reboot = bytesOf({TxData(DeviceLink::MenuRebootGuard), TxData(".")});
    const TxData exitFrame(ExitFrame, sizeof(ExitFrame));
    ModeSelectCmdArray table;
    if (!shortTable)
    {
        // The menu's runs end first ("mde00" ends the trigger logger and the calibration run): an ECU
        // that was not switched off keeps its logger streaming through a replug and through "bye", and
        // nothing the link asks it could be read from that stream.
        table.emplace_back(ECUInfo::MODE_MAN, ECUInfo::MODE_MEGATUNE, TxData("mde00bye."));
        table.emplace_back(ECUInfo::MODE_MAN, ECUInfo::MODE_BOOT, reboot);
        table.emplace_back(ECUInfo::MODE_MEGATUNE, ECUInfo::MODE_BOOT, bytesOf({TxData("Man"), reboot}));
        table.emplace_back(ECUInfo::MODE_MEGATUNE, ECUInfo::MODE_MAN, TxData("Man."));
        table.emplace_back(ECUInfo::MODE_MEGATUNE, ECUInfo::MODE_TRIGGER_FRAME, TxData("Mat"));
        const unsigned char crlf[2] = {0x0D, 0x0A};
        table.emplace_back(ECUInfo::MODE_GPS, ECUInfo::MODE_MEGATUNE, bytesOf({TxData(crlf, 2), exitFrame}));
        table.emplace_back(ECUInfo::MODE_TRIGGER_FRAME, ECUInfo::MODE_MEGATUNE, exitFrame);
        table.emplace_back(ECUInfo::MODE_TRIGGER_FRAME, ECUInfo::MODE_MAN,
                           bytesOf({exitFrame, TxData("Man")}));
    }
    else
    {
        const TxData displayReboot = bytesOf({TxData(DeviceLink::DisplayRebootGuard, 2), TxData(".")});
        table.emplace_back(ECUInfo::MODE_MEGATUNE, ECUInfo::MODE_BOOT, displayReboot);
    }
    table.emplace_back(ECUInfo::MODE_TRIGGER_FRAME, ECUInfo::MODE_BOOT, goBootloaderFrame());
    table.emplace_back(ECUInfo::MODE_BOOT, ECUInfo::MODE_TRIGGER_FRAME, TxData("EMat"));
    table.emplace_back(ECUInfo::MODE_BOOT, ECUInfo::MODE_MEGATUNE, TxData("E."));
    table.emplace_back(ECUInfo::MODE_BOOT, ECUInfo::MODE_MAN, TxData("E.Man."));
    return table;
}

// The result points into the table, so it is valid only while the table is unchanged; null means
// there is no direct way.
const TxData* DeviceModeSelector::findCommand(const ModeSelectCmdArray& table, ECUInfo::EcuMode source,
                                              ECUInfo::EcuMode target)
{
    for (const ModeSelectCmd& row : table)
        if (row.m_source == source && row.m_target == target)
            return &row.m_bytes;
    return nullptr;
}

// The old client may be the one whose callback led here, so it must outlive this call. It is
// parked in m_retired and freed by the next startProcess(). There is room for one: a second
// replacement before that would destroy the first parked client.
void DeviceModeSelector::replaceClient(CommunicationControllerClient* client)
{
    m_retired = std::move(m_client);
    m_client.reset(client);
}

bool DeviceModeSelector::startProcess()
{
    m_retired.reset();
    if (m_state == STATE_CLIENT && m_client)
        m_client->startProcess();
    return true;
}

void DeviceModeSelector::write(unsigned char* buffer, int& length)
{
    if (m_state == STATE_CLIENT && m_client)
    {
        m_client->write(buffer, length);
        return;
    }
    if (m_state != STATE_SEND)
        return;
    // Nothing is sent and no scan is made when source and target agree; the source mode is
    // reported as reached.
    if (m_sourceMode == m_targetMode)
    {
        m_reachedMode = m_sourceMode;
        m_state = STATE_SELECTED;
        return;
    }
    const TxData* command = findCommand(m_commands, m_sourceMode, m_targetMode);
    if (!command)
    {
        Logger::log(LOG_MESSAGE, "INVALID MODE SELECT - source: " + ECUInfo::getStateAsString(m_sourceMode) +
                                     ", target: " + ECUInfo::getStateAsString(m_targetMode));
        // No way from here to there: a failure the owner hears of, not a silent stall.
        m_state = STATE_FAILED;
        return;
    }
    put(buffer, length, command->data, command->size);
    const int rate = m_port ? m_port.baudRate() : 0;
    // Ten bits per byte on the wire, in milliseconds: nine bytes at 9600 baud add 90000 / 9600 = 9
    // ms to the settling time. The test of the rate also prevents a division by zero.
    m_commandPause = CommandSettleMs + (rate > 0 ? static_cast<int>(command->size * 10000u / rate) : 0);
    // The scanner was made in the constructor, before the owner could set these values, so they
    // are handed on just before it takes over.
    m_client->m_timeout = m_timeout;
    m_client->m_interWriteDelay = m_interWriteDelay;
    m_state = STATE_CLIENT;
}

// The pause after a mode command is given out once and then cleared, so it delays just the first
// write that follows. Later calls return the nested client's delay.
int DeviceModeSelector::getInterWriteDelay()
{
    if (m_commandPause > 0)
    {
        const int pause = std::max(m_interWriteDelay, m_commandPause);
        m_commandPause = 0;
        return pause;
    }
    if (m_state == STATE_CLIENT && m_client)
        return m_client->getInterWriteDelay();
    return m_interWriteDelay;
}

void DeviceModeSelector::read(unsigned char* data, int length)
{
    if (m_state == STATE_CLIENT && m_client)
    {
        m_client->read(data, length);
        if (m_client->isFinished())
            m_client->finish();
    }
    else if (m_state == STATE_SETTLE)
    {
        if (m_timer2.isTimedout())
            m_state = STATE_SELECTED;
        else
            sleepMs(1);
    }
}

void DeviceModeSelector::finish()
{
    if (m_state == STATE_SELECTED)
        report([listener = m_listener, value = m_reachedMode] { listener->OnDeviceModeSelected(value); });
    else if (m_state == STATE_FAILED)
        report([listener = m_timeoutListener] { listener->OnTimeout(); });
}

// Reports a lost link as a timeout, if the owner asked for that. The isFinished() test keeps a
// selector that already has a result from reporting a second one.
void DeviceModeSelector::linkFailed()
{
    if (!m_reportsLinkFailure || isFinished())
        return;
    m_state = STATE_FAILED;
    finish();
}

void DeviceModeSelector::OnDeviceFound(PortScannerEvent& event)
{
    Logger::log(LOG_MESSAGE, ECUInfo::getStateAsString(event.m_mode));
    m_reachedMode = event.m_mode;
    // A wrong mode is not yet a failure: the mode found becomes the new source, and the command
    // from there to the target is sent next, until MaxAttempts is reached.
    if (event.m_mode != m_targetMode)
    {
        ++m_attempts;
        if (m_attempts < MaxAttempts)
        {
            m_sourceMode = event.m_mode;
            // This is the client's own reset(), not that of the smart pointer: the same scanner is
            // used again after the next command.
            m_client->reset();
            m_state = STATE_SEND;
        }
        else
            m_state = STATE_FAILED;
        return;
    }
    // Only a device that came out of MODE_BOOT at another rate than the port had at the start
    // needs a change. If the port began at 115200 and the device is found at 9600, a
    // BaudRateSelector is started to set 115200 again; otherwise a settling time is enough.
    if (m_sourceMode != ECUInfo::MODE_BOOT || event.m_baudRate == m_originalBaudRate)
    {
        m_timer2.start(SettleMs);
        m_state = STATE_SETTLE;
        return;
    }
    auto* selector = new BaudRateSelector(this, this, m_port.port(), m_baudRates, m_reachedMode,
                                          event.m_baudRate, m_originalBaudRate);
    selector->m_timeout = m_timeout;
    selector->m_interWriteDelay = m_interWriteDelay;
    replaceClient(selector);
    m_state = STATE_CLIENT;
}

void DeviceModeSelector::OnDeviceNotFound()
{
    m_state = STATE_FAILED;
}

void DeviceModeSelector::OnBaudrateChanged(unsigned)
{
    m_timer2.start(SettleMs);
    m_state = STATE_SETTLE;
}

void DeviceModeSelector::OnTimeout()
{
    m_state = STATE_FAILED;
}

// --- BaudRateSelector ---------------------------------------------------------------------------------

BaudRateSelector::BaudRateSelector(BaudRateSelectorListener* listener, TimeoutListener* timeoutListener,
                                   CommunicationBase* port, const std::vector<int>& baudRates,
                                   ECUInfo::EcuMode mode, unsigned currentBaudRate, unsigned newBaudRate)
    : m_listener(listener), m_timeoutListener(timeoutListener), m_port(port), m_startMode(mode),
      m_newBaudRate(newBaudRate), m_okRecognizer(std::make_unique<StringRecognizer>("OK\r\n")),
      m_baudRates(baudRates)
{
    // A rate without a divisor fails here, before anything is sent or a nested client is created.
    if (DeviceLink::baudDivisor(static_cast<int>(newBaudRate)) < 0)
    {
        Logger::logf(LOG_ERROR, "baud rate %u cannot be set on the device", newBaudRate);
        m_state = STATE_FAILED;
        return;
    }
    if (mode == ECUInfo::MODE_MAN)
    {
        m_enteringMan = false;
        m_state = STATE_SEND;
        return;
    }
    m_enteringMan = true;
    // The last argument asks for the full table, because the short one has no row from
    // MODE_MEGATUNE or MODE_TRIGGER_FRAME to MODE_MAN.
    m_subClient = std::make_unique<DeviceModeSelector>(this, this, port, m_baudRates, mode, ECUInfo::MODE_MAN,
                                                       nullptr, false);
    m_state = STATE_CLIENT;
}

BaudRateSelector::~BaudRateSelector() = default;

// The divisor is written as at least two hex digits, so 12 gives "mcB0C". A rate that cannot be
// set gives an empty string.
wxString BaudRateSelector::rateCommand(unsigned rate)
{
    const int divisor = DeviceLink::baudDivisor(static_cast<int>(rate));
    return divisor < 0 ? wxString() : wxString::Format("mcB%02X", divisor);
}

void BaudRateSelector::replaceClient(CommunicationControllerClient* client)
{
    m_retired = std::move(m_subClient);
    m_subClient.reset(client);
}

// Passing on the nested client's delay lets the pause that a DeviceModeSelector wants after its
// command reach the owner of the link.
int BaudRateSelector::getInterWriteDelay()
{
    if (m_state == STATE_CLIENT && m_subClient)
        return m_subClient->getInterWriteDelay();
    return m_interWriteDelay;
}

bool BaudRateSelector::startProcess()
{
    m_retired.reset();
    if (m_state == STATE_CLIENT && m_subClient)
    {
        // Nested clients are created without timing values, so they get them here, before they
        // start.
        m_subClient->m_timeout = m_timeout;
        m_subClient->m_interWriteDelay = m_interWriteDelay;
        m_subClient->startProcess();
    }
    return true;
}

void BaudRateSelector::write(unsigned char* buffer, int& length)
{
    if (m_state == STATE_CLIENT && m_subClient)
        m_subClient->write(buffer, length);
    else if (m_state == STATE_SEND)
    {
        const std::string command = rateCommand(m_newBaudRate).ToStdString();
        put(buffer, length, reinterpret_cast<const unsigned char*>(command.data()), command.size());
        m_timer.start(OkTimeoutMs);
        m_state = STATE_WAIT_OK;
    }
}

void BaudRateSelector::read(unsigned char* data, int length)
{
    if (m_state == STATE_CLIENT && m_subClient)
    {
        m_subClient->read(data, length);
        if (m_subClient->isFinished())
            m_subClient->finish();
        return;
    }
    if (m_state != STATE_WAIT_OK)
        return;
    if (length > 0 && m_okRecognizer->feed(static_cast<char>(data[0])))
    {
        // The port changes its rate only after the whole "OK\r\n" was read, so that answer is
        // still received at the old rate.
        m_port.setBaudRate(static_cast<int>(m_newBaudRate));
        m_reachedBaudRate = m_newBaudRate;
        if (m_startMode == ECUInfo::MODE_MAN)
        {
            m_state = STATE_DONE;
            return;
        }
        m_enteringMan = false;
        // The rate is settled now, so the way back to the start mode searches at this one rate
        // only.
        replaceClient(new DeviceModeSelector(this, this, m_port.port(), {static_cast<int>(m_newBaudRate)},
                                             ECUInfo::MODE_MAN, m_startMode, nullptr, false));
        m_state = STATE_CLIENT;
        return;
    }
    if (m_timer.isTimedout())
    {
        // A missing OK does not tell whether the device changed its rate, so the scan looks for it
        // at all the rates in m_baudRates.
        replaceClient(new PortScanner(this, m_port.port(), m_baudRates, nullptr, 0));
        m_state = STATE_CLIENT;
    }
}

// Any state but STATE_DONE is reported as a timeout, so call this only when the work has ended.
void BaudRateSelector::finish()
{
    if (m_state == STATE_DONE)
        report([listener = m_listener, value = m_reachedBaudRate] { listener->OnBaudrateChanged(value); });
    else
        report([listener = m_timeoutListener] { listener->OnTimeout(); });
}

// Serves both nested mode changes, told apart by m_enteringMan: on the way in the rate command
// comes next, on the way back the work is done.
void BaudRateSelector::OnDeviceModeSelected(ECUInfo::EcuMode)
{
    if (m_enteringMan)
        m_state = STATE_SEND;
    else
    {
        if (m_reachedBaudRate == 0 && m_port)
            m_reachedBaudRate = static_cast<unsigned>(m_port.baudRate());
        m_state = STATE_DONE;
    }
}

// Ends the scan that follows a missing OK. Success here means the device was found, not that the
// new rate was set, so the listener must go by the rate it is given. If the device is in another
// mode than at the start, it is led back there first.
void BaudRateSelector::OnDeviceFound(PortScannerEvent& event)
{
    Logger::logf(LOG_MESSAGE,
                 "Device: " + ECUInfo::getDeviceAsString(event.m_device) + "\n" +
                     "DeviceMode: " + ECUInfo::getStateAsString(event.m_mode) + "\n" + "Baudrate: %d",
                 static_cast<int>(event.m_baudRate));
    // The device answers at the rate the scan found it at, which need not be the one asked for.
    m_reachedBaudRate = event.m_baudRate;
    if (event.m_mode == m_startMode)
    {
        m_state = STATE_DONE;
        return;
    }
    m_enteringMan = false;
    replaceClient(new DeviceModeSelector(this, this, m_port.port(), m_baudRates, event.m_mode, m_startMode,
                                         nullptr, false));
    m_state = STATE_CLIENT;
}

void BaudRateSelector::OnDeviceNotFound()
{
    m_state = STATE_FAILED;
}

// Comes from a nested mode selector that failed, on the way into MODE_MAN or back, and ends the
// whole change.
void BaudRateSelector::OnTimeout()
{
    m_state = STATE_FAILED;
}
