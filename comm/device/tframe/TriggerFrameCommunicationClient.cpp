#include "comm/device/tframe/TriggerFrameCommunicationClient.h"

#include "comm/device/PasswordHelper.h"
#include "comm/device/tframe/TriggerFrameCommunicationController.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "common/Logger.h"

#include <wx/thread.h>

#include <algorithm>
#include <cstring>

const char* const TriggerFramePasswordMissing = "PasswordMissing";

namespace {
/// Holds the queue's events for one answer and posts them however the scope is left.
class HeldEvents
{
public:
    explicit HeldEvents(TriggerFrameCommunicationController& queue) : m_queue(queue) { m_queue.holdEvents(); }
    // A pass cut off in the port leaves its owner's queue untouched: that owner may be gone.
    ~HeldEvents()
    {
        if (!CommunicationController2::isPassCutOff())
            m_queue.releaseEvents();
    }
    HeldEvents(const HeldEvents&) = delete;
    HeldEvents& operator=(const HeldEvents&) = delete;

private:
    TriggerFrameCommunicationController& m_queue;
};
} // namespace

TriggerFrameCommunicationClient::TriggerFrameCommunicationClient(
    TriggerFrameCommunicationController* controller, CommunicationBase* port)
    : m_controller(controller), m_port(port), m_badPasswordRecognizer(std::make_unique<RegExRecognizer>(
                                                  "BAD pw\r\n(\\w{1}\\d{1}.\\d{1}_\\w{1}\\d{6})")),
      m_passwordOkRecognizer(std::make_unique<StringRecognizer>("pwOK"))
{
    m_sleepTime = 2;
}

TriggerFrameCommunicationClient::~TriggerFrameCommunicationClient() = default;

void TriggerFrameCommunicationClient::write(unsigned char* buffer, int& length)
{
    length = 0;
    if (m_passwordState == 1)
    {
        const wxCharBuffer text = m_passwordAnswer.mb_str(wxConvISO8859_1);
        const size_t n = std::min<size_t>(text.length(), MaxWriteLength);
        std::memcpy(buffer, text.data(), n);
        length = static_cast<int>(n);
        m_passwordState = 2;
        requestSent(buffer, n);
        return;
    }
    if (m_sendModeCommand)
    {
        if (m_passwordState == 0)
        {
            m_sendModeCommand = false;
            std::memcpy(buffer, "Mat", 3);
            length = 3;
            requestSent(buffer, 3);
        }
        return;
    }
    if (m_passwordState != 0)
        return;
    TriggerFrameExPtr frame;
    if (!m_controller->poll(frame) || !frame)
        return;
    const IntArray& wire = frame->getEscapedData();
    if (wire.size() > static_cast<size_t>(MaxWriteLength))
    {
        // Never cut a frame: a half frame would be taken as garbage and the request would time out.
        Logger::log(LOG_ERROR, "Trigger frame too long to send: " + frame->getInfoString());
        return;
    }
    for (size_t i = 0; i < wire.size(); ++i)
        buffer[i] = static_cast<unsigned char>(wire[i]);
    length = static_cast<int>(wire.size());
    requestSent(buffer, wire.size());
}

void TriggerFrameCommunicationClient::requestSent(const unsigned char* wire, size_t length)
{
    m_request.assign(reinterpret_cast<const char*>(wire), length);
    m_controller->setLine(m_lineRate, m_bitsPerByte);
    m_controller->requestOnTheLine(length);
    const auto known = m_answerLengths.find(m_request);
    m_answerLength = known == m_answerLengths.end() ? 0 : known->second;
}

void TriggerFrameCommunicationClient::answerEnded(int frameLength)
{
    if (!m_request.empty() && frameLength > 0)
    {
        if (m_answerLengths.size() >= MaxKnownRequests && !m_answerLengths.count(m_request))
            m_answerLengths.clear();
        m_answerLengths[m_request] = frameLength;
    }
    m_request.clear();
    m_answerLength = 0;
}

int TriggerFrameCommunicationClient::bytesDue() const
{
    if (m_answerLength <= 0 || m_controller->isTriggerLogMode())
        return 0;
    // Escaped bytes take two on the wire, so the unescaped rest and the end flag are the least still due;
    // an answer longer than the last one still needs its end flag.
    return std::max(1, m_answerLength - m_frameParser.pendingSize() + 1);
}

void TriggerFrameCommunicationClient::read(unsigned char* data, int length)
{
    const bool tl = m_controller->isTriggerLogMode();
    if (!tl && m_rawCount > 0)
        flushRaw();
    if (length <= 0 || !data)
    {
        // A quiet line hands on what a trigger log received so far: a recording stopped now keeps its
        // last bytes instead of leaving them in the buffer.
        if (tl && m_rawCount > 0)
            flushRaw();
        // The pause ends with the answer's first byte: a fixed sleep here left the line idle for up to
        // its length after every answer, as the next request goes out only when this one is whole.
        const unsigned sleep = m_sleepTime;
        if (sleep && m_port)
            m_port.waitForInput(sleep);
        else if (sleep)
            sleepMs(sleep);
        if (tl)
        {
            if (!m_controller->onTriggerLogIdle())
            {
                m_finished = true;
                return;
            }
            if (++m_idleCount > IdleLimit)
            {
                m_controller->onTriggerLogNoData();
                m_idleCount = 0;
                // Nothing else reaches the line while the link reads who answers: the mode command would
                // run into the read's frames on the ECU's side.
                if (!m_lastFrameWasCrcError && !m_controller->identityAwaited())
                    m_sendModeCommand = true;
            }
        }
        else if (!m_controller->onIdle())
        {
            m_finished = true;
        }
        return;
    }
    const unsigned char byte = data[0];
    m_controller->byteHeard();
    m_idleCount = 0;
    if (!tl)
        m_passwordState = 0;
    bool frame = false;
    try
    {
        frame = m_frameParser.parse(byte);
    }
    catch (const TriggerFrameFSMCRCException&)
    {
        answerEnded(0);
        return;
    }
    if (frame)
    {
        if (tl)
            appendRaw(byte);
        m_aimCount = 0;
        answerEnded(m_frameParser.getFrameSize());
        auto received = std::make_shared<TriggerFrameEx>(m_frameParser.getFrame(), true);
        m_lastFrameWasCrcError = received->getType() == TriggerFrameEx::TRIGGERFRAME_ERROR_TYPE &&
                                 received->getData().size() >= 2 &&
                                 received->getData()[received->getData().size() - 2] == 2;
        m_noFrameByteCount = 0;
        if (received->getType() == TriggerFrameEx::CHANGE_BAUDRATE_RESPONSE)
        {
            // The ECU answered at the old rate and listens at the new one: the line follows before the
            // answer is told and before the next request leaves. A call that blocks holds this worker, never
            // the window; a port that fails ends the pass as any port failure does.
            const int rate = m_controller->rateOnAnswer();
            if (rate > 0 && m_port)
            {
                m_port.setBaudRate(rate);
                // The request sent next in this pass, and its answer, cross the line at the new rate.
                setLine(rate, m_bitsPerByte);
            }
        }
        if (tl)
        {
            m_controller->onReceiveTriggerFrame(received);
            return;
        }
        // The next request leaves before the answer crosses to the GUI thread: posting wakes that thread,
        // and every moment spent on it (or waiting for a lock it holds) would idle the line.
        HeldEvents held(*m_controller);
        m_controller->onReceiveTriggerFrame(received);
        sendNextRequest();
        return;
    }
    if (tl && handleText(byte))
        return;
    if (m_frameParser.getStatus() == TriggerFrameFSMCRC::STATUS_CRC_ERROR)
    {
        answerEnded(0);
        // A trigger log keeps every received byte, the end of a frame with a bad CRC too.
        if (tl)
            appendRaw(byte);
        if (!m_controller->onCRCError())
            m_finished = true;
        return;
    }
    if (tl)
    {
        if (++m_noFrameByteCount > NoFrameByteLimit)
        {
            if (m_port)
                m_port.setBaudRate(19200);
            m_controller->onBaudRateReset();
            m_noFrameByteCount = 0;
        }
        appendRaw(byte);
        return;
    }
    if (!m_controller->onIdle())
        m_finished = true;
}

void TriggerFrameCommunicationClient::sendNextRequest()
{
    if (!m_port)
        return;
    unsigned char buffer[MaxWriteLength];
    int length = 0;
    write(buffer, length);
    if (length <= 0)
        return;
    const int delay = getInterWriteDelay();
    m_port.send(buffer, static_cast<unsigned>(length));
    if (delay > 0)
        sleepMs(static_cast<unsigned>(delay));
}

bool TriggerFrameCommunicationClient::handleText(unsigned char byte)
{
    if (m_aimRecognizer.feed(static_cast<char>(byte)))
    {
        if (++m_aimCount > 2)
        {
            m_aimCount = 0;
            m_sendModeCommand = true;
        }
        return true;
    }
    if (m_passwordState == 0 && m_badPasswordRecognizer->feed(static_cast<char>(byte)))
    {
        std::unique_ptr<TxData> group(m_badPasswordRecognizer->getReceivedData());
        const wxString text = group ? group->toString() : wxString();
        const wxString serial = text.Right(6);
        wxString answer;
        if (PasswordHelper::checkPassword(serial, &answer) == PasswordHelper::PASSWORD_OK)
        {
            m_passwordAnswer = answer + ".";
            m_passwordState = 1;
        }
        else
        {
            // Nothing can answer the prompt: say so instead of waiting for a "pwOK" that never comes.
            m_passwordAnswer.clear();
            m_controller->reportProblem(TriggerFramePasswordMissing, serial);
        }
        m_badPasswordRecognizer->reset();
        m_noFrameByteCount = 0;
        return true;
    }
    if (m_passwordState == 2 && m_passwordOkRecognizer->feed(static_cast<char>(byte)))
    {
        m_passwordState = 0;
        m_sendModeCommand = true;
        m_passwordOkRecognizer->reset();
        m_noFrameByteCount = 0;
        return true;
    }
    return false;
}

void TriggerFrameCommunicationClient::appendRaw(unsigned char byte)
{
    m_rawBuffer[m_rawCount++] = byte;
    if (m_rawCount >= RawBufferSize)
        flushRaw();
}

void TriggerFrameCommunicationClient::flushRaw()
{
    wxMemoryBuffer buffer(m_rawCount);
    buffer.AppendData(m_rawBuffer, m_rawCount);
    m_rawCount = 0;
    m_controller->onRawInput(buffer);
}

void TriggerFrameCommunicationClient::finish()
{
    m_controller->timeout();
}
