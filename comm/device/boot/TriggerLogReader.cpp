#include "comm/device/boot/TriggerLogReader.h"

#include "comm/device/DeviceLinkConstants.h"

#include "comm/device/PasswordHelper.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "firmware/id/FirmwareInfo.h"

#include <cstring>
#include <memory>

void TriggerLogReaderListeners::detach()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_timeout = nullptr;
    m_handler = nullptr;
}

void TriggerLogReaderListeners::post(wxEvent& event)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_handler)
        m_handler->AddPendingEvent(event);
}

void TriggerLogReaderListeners::timeout()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_timeout)
        m_timeout->OnTimeout();
}

TriggerLogReader::TriggerLogReader(TimeoutListener* listener, wxEvtHandler* handler)
    : TriggerLogReader(std::make_shared<TriggerLogReaderListeners>(listener, handler))
{
}

TriggerLogReader::TriggerLogReader(std::shared_ptr<TriggerLogReaderListeners> listeners)
    : m_listeners(std::move(listeners)),
      m_badPasswordRecognizer("BAD pw\r\n(\\w{1}\\d{1}.\\d{1}_\\w{1}\\d{6})")
{
    m_stopwatch.Start();
}

void TriggerLogReader::stop()
{
    m_request = REQUEST_STOP;
}

void TriggerLogReader::changeBaudrate(int rate)
{
    m_requestedBaudRate = rate;
    m_request = REQUEST_STOP;
}

void TriggerLogReader::takeRequest()
{
    // Requests from the GUI thread wait in an atomic until the worker's next cycle, so a state change
    // the worker makes at the same moment cannot overwrite them.
    if (m_request.exchange(REQUEST_NONE) != REQUEST_STOP)
        return;
    if (m_state != STOPPED && m_state != BAUD_DONE && m_state != BAD_PASSWORD && m_state != ANOTHER_ECU)
        m_state = STOP_LOG;
    else
        ++m_stopsDone;
}

void TriggerLogReader::post(wxEvent& event)
{
    m_listeners->post(event);
}

void TriggerLogReader::postGeneral(const wxString& text, int value)
{
    GeneralEvent event;
    event.SetString(text);
    event.SetInt(value);
    post(event);
}

void TriggerLogReader::sendText(const char* text, unsigned char* buffer, int& length)
{
    const size_t n = std::strlen(text);
    std::memcpy(buffer, text, n);
    length = int(n);
}

void TriggerLogReader::startLog(unsigned char* buffer, int& length)
{
    sendText("mde40", buffer, length);
    m_logOn = true;
    m_unitConfirmed = false;
    m_logCount = 0;
    m_idleCount = 0;
    m_state = WAIT_LOG;
}

void TriggerLogReader::endLog(unsigned char* buffer, int& length)
{
    sendText("mde00", buffer, length);
    m_logOn = false;
}

void TriggerLogReader::write(unsigned char* buffer, int& length)
{
    takeRequest();
    switch (m_state)
    {
    case START_LOG:
        startLog(buffer, length);
        break;
    case STOP_LOG:
        if (m_logOn && unitInDoubt())
        {
            // The log went silent since the ECU last told its serial: the cable may have gone to another
            // ECU meanwhile, whose logger this stop would switch off.
            m_stopAfterSerial = true;
            enterMenuThen(SEND_SERIAL_QUERY, buffer, length);
            break;
        }
        m_stopAfterSerial = false;
        if (m_logOn)
        {
            endLog(buffer, length);
            m_stopSending = true;
        }
        else
        {
            // No start of this reader's is running on the ECU: there is nothing to stop.
            ++m_stopsDone;
        }
        m_logCount = 0;
        m_idleCount = 0;
        m_state = m_requestedBaudRate > 0 ? WAIT_QUIET : STOPPED;
        break;
    case RESTART:
        // The log that went silent is stopped before it is started again: every start has its stop, and a
        // recording ended at any moment leaves no start behind on the ECU. Where the ECU is known, its
        // serial is read first: nothing goes to another ECU behind the port.
        if (m_logOn && (m_expectedUnit.empty() || m_unitConfirmed))
            endLog(buffer, length);
        else if (!m_logOn && m_unitConfirmed)
            startLog(buffer, length); // the serial was read in the menu just now
        else if (++m_restartCount <= MaxRestarts)
            restartThroughMenu(buffer, length);
        else
            m_state = QUERY_LINK;
        break;
    case QUERY_LINK:
        m_restartCount = 0;
        m_badPasswordRecognizer.reset();
        enterMenuThen(SEND_LINK_QUERY, buffer, length);
        break;
    case SEND_LINK_QUERY:
        // Only the answer to "mxc" is examined: the answer to "Man" before it is over.
        m_queryReplyCount = 0;
        m_queryIdleCount = 0;
        sendText("mxc", buffer, length);
        m_state = WAIT_LINK_REPLY;
        break;
    case SEND_START:
        startLog(buffer, length);
        break;
    case SEND_SERIAL_QUERY:
        m_serialRecognizer.reset();
        m_badPasswordRecognizer.reset();
        m_serialIdleCount = 0;
        sendText("mci", buffer, length);
        m_state = WAIT_SERIAL;
        break;
    case RESUME_LOG:
        if (m_stopwatch.Time() <= RestartPauseMs)
            m_state = WAIT_LOG;
        else if (m_logOn && m_expectedUnit.empty())
            endLog(buffer, length); // as a restart: the log is stopped first, the next pass starts it
        else
        {
            // A known ECU tells its serial first; the restart's own pass then stops and starts its log.
            m_stopwatch.Start();
            restartThroughMenu(buffer, length);
        }
        break;
    case SEND_PASSWORD: {
        const std::string answer = m_passwordAnswer.ToStdString();
        const size_t n = std::min<size_t>(answer.size(), MaxWriteLength);
        std::memcpy(buffer, answer.data(), n);
        length = int(n);
        m_idleCount = 0;
        m_passwordOkRecognizer.reset();
        m_state = WAIT_PASSWORD_OK;
        break;
    }
    case CHANGE_BAUD: {
        m_baudReply.clear();
        const int divisor = DeviceLink::baudDivisor(m_requestedBaudRate);
        if (divisor < 0)
        {
            // No command byte can carry this rate: it ends as a rate that was not set, so an owner
            // waiting for the rate hears the failure.
            Logger::logf(LOG_ERROR, "TriggerLogReader: baud rate %d cannot be set on the device",
                         int(m_requestedBaudRate));
            postGeneral("BAUDRATE_CHANGED", -1);
            m_logCount = 0;
            m_baudAfterPassword = false;
            m_state = BAUD_DONE;
            break;
        }
        const std::string command = wxString::Format("mcB%02X", divisor).ToStdString();
        sendText(command.c_str(), buffer, length);
        m_logCount = 0;
        m_idleCount = 0;
        m_state = WAIT_BAUD_OK;
        break;
    }
    case PASSWORD_ACCEPTED:
        if (m_requestedBaudRate == -1)
            m_state = START_LOG;
        else
        {
            m_baudAfterPassword = true;
            m_state = CHANGE_BAUD;
        }
        break;
    default:
        break;
    }
}

void TriggerLogReader::read(unsigned char* data, int length)
{
    // The worker reads only after it has sent what write() gave it.
    if (m_stopSending)
    {
        m_stopSending = false;
        ++m_stopsDone;
    }
    switch (m_state)
    {
    case WAIT_LOG:
        collect(data, length);
        break;
    case WAIT_LINK_REPLY:
        examineLinkReply(data, length);
        break;
    case WAIT_MAN_ANSWER:
        waitManAnswer(data, length);
        break;
    case WAIT_SERIAL:
        waitSerial(data, length);
        break;
    case WAIT_QUIET:
        if (length > 0)
            m_idleCount = 0;
        else
        {
            sleepMs(1);
            if (++m_idleCount > QuietCycles)
                m_state = CHANGE_BAUD;
        }
        break;
    case WAIT_PASSWORD_OK:
        if (length > 0)
        {
            if (m_passwordOkRecognizer.feed(char(data[0])))
            {
                m_passwordOkRecognizer.reset();
                m_passwordAnswer.clear();
                m_state = PASSWORD_ACCEPTED;
            }
        }
        else
        {
            sleepMs(1);
            if (++m_idleCount >= QuietCycles)
                m_state = BAD_PASSWORD;
        }
        break;
    case WAIT_BAUD_OK:
        waitBaudOk(data, length);
        break;
    default:
        break;
    }
}

void TriggerLogReader::collect(unsigned char* data, int length)
{
    if (length > 0)
    {
        m_logBuffer[m_logCount++] = data[0];
        if (m_logCount >= ChunkBytes)
            handOn();
        return;
    }
    sleepMs(getSleepTime());
    if (++m_idleCount < LogIdleCycles)
        return;
    m_idleCount = 0;
    m_silentSinceSerial = true;
    if (m_logCount > 0)
    {
        handOn();
        if (m_state == WAIT_LOG)
            m_state = RESUME_LOG;
    }
    else
        m_state = RESTART;
}

bool TriggerLogReader::isAimChunk() const
{
    const int n = int(m_logCount);
    int records = 0;
    for (int j = 1; j + 4 < n; ++j)
    {
        if (m_logBuffer[j] != 0xA3)
            continue;
        const unsigned sum = m_logBuffer[j - 1] + m_logBuffer[j] + m_logBuffer[j + 1] + m_logBuffer[j + 2];
        if ((sum & 0xFF) == m_logBuffer[j + 3] && ++records == 3)
            return true;
    }
    return false;
}

void TriggerLogReader::handOn()
{
    if (isAimChunk())
    {
        Logger::log(LOG_MESSAGE, "Incoming AIM data -> Manmde40");
        m_logCount = 0;
        m_idleCount = 0;
        m_restartCount = 0;
        m_state = RESTART;
        return;
    }
    RawTriggerLogEvent event(0);
    wxMemoryBuffer bytes(m_logCount);
    bytes.AppendData(m_logBuffer, m_logCount);
    event.SetData(bytes);
    post(event);
    m_logCount = 0;
    m_idleCount = 0;
}

void TriggerLogReader::examineLinkReply(unsigned char* data, int length)
{
    if (length == 0)
    {
        sleepMs(1);
        if (++m_queryIdleCount > QueryIdleCycles)
        {
            Logger::log(LOG_MESSAGE, "COMM DOES NOT WORK");
            m_silentSinceSerial = true;
            CommunicationEvent event(CommunicationEvent::COMMUNICATION_ERROR);
            post(event);
            m_queryIdleCount = 0;
            m_state = RESTART;
        }
        return;
    }
    m_queryIdleCount = 0;
    if (m_queryReplyCount < QueryReplyBytes)
        m_queryReply[m_queryReplyCount] = data[0];
    ++m_queryReplyCount;
    if (passwordPrompt(data[0]))
        return;
    if (m_queryReplyCount == QueryReplyBytes)
    {
        if (std::memcmp(m_queryReply, "Yes,", 4) == 0)
        {
            Logger::log(LOG_MESSAGE, "COMM WORX, NO TRIGGER INPUT");
            CommunicationEvent event(CommunicationEvent::TRIGGER_LOG_NO_DATA);
            post(event);
        }
        else
        {
            Logger::log(LOG_MESSAGE, "OOPS! SOMETHING STRANGE REPLY CAME FROM THE ECU AFTER MXC COMMAND");
            CommunicationEvent event(CommunicationEvent::TRIGGER_LOG_STRANGE_REPLY);
            post(event);
        }
        m_state = RESTART;
    }
}

bool TriggerLogReader::passwordPrompt(unsigned char byte)
{
    if (!m_badPasswordRecognizer.feed(char(byte)))
        return false;
    const std::unique_ptr<TxData> group(m_badPasswordRecognizer.getReceivedData());
    // A recognised prompt is answered once; the next query starts from a clean recognizer.
    m_badPasswordRecognizer.reset();
    const wxString text = group ? group->toString() : wxString();
    const wxString serial = text.Right(6);
    wxString password;
    if (PasswordHelper::checkPassword(serial, &password) == PasswordHelper::PASSWORD_OK)
    {
        m_passwordAnswer = password.Upper() + ".";
        m_state = SEND_PASSWORD;
    }
    else
    {
        m_passwordAnswer.clear();
        m_state = BAD_PASSWORD;
    }
    return true;
}

void TriggerLogReader::enterMenuThen(int next, unsigned char* buffer, int& length)
{
    sendText("Man", buffer, length);
    m_afterMan = next;
    m_manAnswerCount = 0;
    m_manIdleCount = 0;
    m_state = WAIT_MAN_ANSWER;
}

void TriggerLogReader::waitManAnswer(unsigned char* data, int length)
{
    if (length > 0)
    {
        m_manIdleCount = 0;
        // A locked ECU may ask for its password as soon as the menu is entered.
        if (passwordPrompt(data[0]))
            return;
        // The answer has its fixed length: bytes after it belong to what the next command starts.
        if (++m_manAnswerCount >= ManAnswerBytes)
            m_state = m_afterMan;
        return;
    }
    sleepMs(1);
    if (++m_manIdleCount >= ManAnswerIdleCycles)
        m_state = m_afterMan;
}

void TriggerLogReader::restartThroughMenu(unsigned char* buffer, int& length)
{
    enterMenuThen(m_expectedUnit.empty() ? SEND_START : SEND_SERIAL_QUERY, buffer, length);
}

void TriggerLogReader::waitSerial(unsigned char* data, int length)
{
    if (length > 0)
    {
        m_serialIdleCount = 0;
        if (passwordPrompt(data[0]))
            return;
        // Found anywhere in what comes: a late answer to "Man" or bytes an adapter held over the silence
        // may be ahead of it.
        if (!m_serialRecognizer.feed(char(data[0])))
            return;
        const std::unique_ptr<TxData> group(m_serialRecognizer.getReceivedData());
        m_serialRecognizer.reset();
        FirmwareInfo told;
        told.setSerialNumber(group ? group->toString() : wxString());
        const wxString serial = told.getSerialNumber();
        if (serial == m_expectedUnit)
        {
            Logger::log(LOG_MESSAGE, "TriggerLogReader: the same ECU answers (" + serial + "): the log is " +
                                         (m_stopAfterSerial ? "stopped" : "started again"));
            m_silentSinceSerial = false;
            m_unitConfirmed = true;
            m_state = m_stopAfterSerial ? STOP_LOG : RESTART;
            return;
        }
        Logger::log(LOG_ERROR, "TriggerLogReader: another ECU answers (serial number " + serial + ", where " +
                                   m_expectedUnit + " was): the recording ends as on a lost link; " +
                                   (m_stopAfterSerial ? "the stop asked is not" : "nothing more is") +
                                   " sent to it");
        m_otherUnit = serial;
        // Nothing is left to stop on this line: the stop asked is carried out by sending none.
        if (m_stopAfterSerial)
            ++m_stopsDone;
        m_state = ANOTHER_ECU;
        return;
    }
    sleepMs(1);
    if (++m_serialIdleCount < ManAnswerIdleCycles)
        return;
    m_idleCount = 0;
    if (m_stopAfterSerial)
    {
        // Nobody said who answers the stop: it goes to no one, and the recording ends as stopped. An ECU
        // that tells nothing in the menu is not there to switch off.
        Logger::log(LOG_ERROR, "TriggerLogReader: no ECU told its serial number: the log's stop is not sent");
        m_logOn = false;
        m_stopAfterSerial = false;
        ++m_stopsDone;
        if (m_requestedBaudRate > 0)
        {
            // Nor the rate's change: the rate stays as it was.
            postGeneral("BAUDRATE_CHANGED", -1);
            m_requestedBaudRate = -1;
            m_state = BAUD_DONE;
        }
        else
            m_state = STOPPED;
        return;
    }
    // Nobody said who answers: no start goes, the next restart asks again (and the link's query follows
    // the last one, as for a log that stays silent).
    m_state = RESTART;
}

bool TriggerLogReader::unitInDoubt() const
{
    return !m_expectedUnit.empty() && m_silentSinceSerial;
}

void TriggerLogReader::waitBaudOk(unsigned char* data, int length)
{
    if (length > 0)
    {
        m_idleCount = 0;
        m_baudReply.push_back(data[0]);
        if (m_baudReply.size() < 4)
            return;
        const std::string reply(m_baudReply.begin(), m_baudReply.end());
        if (reply.find("OK\r") == std::string::npos)
        {
            // The reply is only searched for the acknowledgement: keep the tail that may still complete it.
            if (m_baudReply.size() > 64)
                m_baudReply.erase(m_baudReply.begin(), m_baudReply.end() - 2);
            return;
        }
        if (m_baudAfterPassword)
        {
            m_baudAfterPassword = false;
            m_state = START_LOG;
            return;
        }
        // The line follows the ECU at once, in order with what the link sends next; a call that blocks holds
        // the link's worker, never the window, and a port that fails ends the pass as any port failure.
        if (m_port)
            m_port.setBaudRate(m_requestedBaudRate);
        postGeneral("BAUDRATE_CHANGED", m_requestedBaudRate);
        m_requestedBaudRate = -1;
        m_logCount = 0;
        m_state = BAUD_DONE;
        return;
    }
    sleepMs(1);
    if (++m_idleCount > QuietCycles)
    {
        postGeneral("BAUDRATE_CHANGED", -1);
        m_logCount = 0;
        m_state = BAUD_DONE;
        if (m_baudAfterPassword)
            Logger::log(LOG_MESSAGE, "Could not changed baudrata");
    }
}

bool TriggerLogReader::isFinished()
{
    return m_state == BAUD_DONE || m_state == STOPPED || m_state == BAD_PASSWORD || m_state == ANOTHER_ECU;
}

void TriggerLogReader::finish()
{
    if (m_state == STOPPED)
        postGeneral("TRIGGER_LOG_STOPPED", 0);
    else if (m_state == BAD_PASSWORD)
        postGeneral("TRIGGER_LOG_BADPASS", 0);
    else if (m_state == ANOTHER_ECU)
    {
        GeneralEvent event;
        event.SetString("TRIGGER_LOG_ANOTHER_ECU");
        event.SetInt(0);
        event.SetVariant(wxVariant(m_otherUnit));
        post(event);
    }
    else if (m_state != BAUD_DONE)
        m_listeners->timeout();
}
