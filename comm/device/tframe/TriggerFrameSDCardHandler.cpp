#include "comm/device/tframe/TriggerFrameSDCardHandler.h"

#include "comm/device/tframe/TriggerFrameCommunicationController.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/Math.h"
#include "data/QuorCommand.h"

TriggerFrameSDCardHandler::TriggerFrameSDCardHandler(wxEvtHandler* receiver,
                                                     TriggerFrameCommunicationController* queue)
    : m_receiver(receiver), m_queue(queue)
{
}

void TriggerFrameSDCardHandler::command(unsigned char code, int pending)
{
    const TriggerFrameExPtr frame =
        doRequest(std::make_shared<TriggerFrameEx>(TriggerFrameEx::SD_CMD_STUFFED_TYPE_COMMAND, &code, 1));
    const GivenForUnit* given = GivenForUnit::current();
    remember(
        {pending, 0, given ? given->unit : std::string(), given ? given->givenBy : std::string(), frame});
    m_pending = m_queued.front().kind;
}

void TriggerFrameSDCardHandler::remember(const Queued& request)
{
    // Only a handful are ever waiting; a request lost without a report must not pile up.
    if (m_queued.size() >= MaxQueued)
        m_queued.pop_front();
    m_queued.push_back(request);
}

void TriggerFrameSDCardHandler::startLog()
{
    command(2, START_LOG);
}
void TriggerFrameSDCardHandler::stopLog()
{
    command(3, STOP_LOG);
}
void TriggerFrameSDCardHandler::eraseCard()
{
    command(4, ERASE);
}
void TriggerFrameSDCardHandler::getStatus()
{
    command(1, STATUS);
}

void TriggerFrameSDCardHandler::getBlock(unsigned int block)
{
    const TriggerFrameExPtr frame = doRequest(std::make_shared<TriggerFrameEx>(
        TriggerFrameEx::READ_SDCARD_STUFFED_TYPE_COMMAND, static_cast<int>(block & 0xFFFFFF)));
    remember({GET_BLOCK, block, std::string(), std::string(), frame});
    m_pending = m_queued.front().kind;
    m_blockNumber = m_queued.front().block;
}

TriggerFrameExPtr TriggerFrameSDCardHandler::doRequest(const TriggerFrameExPtr& frame)
{
    if (m_queue)
        m_queue->request(TriggerFrameRequest(frame, 1000, 3));
    return frame;
}

void TriggerFrameSDCardHandler::forgetQueued()
{
    std::vector<TriggerFrameExPtr> frames;
    for (const Queued& request : m_queued)
        if (request.frame)
            frames.push_back(request.frame);
    if (m_queue && !frames.empty())
    {
        m_queue->endToldFor(frames);
        m_queue->dropQueued(frames);
    }
    m_queued.clear();
    m_pending = NONE;
}

int TriggerFrameSDCardHandler::getECUState(unsigned char status)
{
    const int value = static_cast<signed char>(status);
    if (value == 0)
        return 2;
    if (value == -1 || value == -2)
        return 1;
    if (value == -3 || value == -4)
        return 3;
    if (value == 8)
        return 5;
    if (value >= -35 && value <= -5)
        return 4;
    if (value >= -63 && value <= -36)
        return 6;
    return 0;
}

bool TriggerFrameSDCardHandler::isCRCValid(const unsigned char* block, unsigned int length)
{
    if (!block || length < 2)
        return false;
    const unsigned short crc = Math::crc16(0, block, length - 2);
    const unsigned received = (unsigned(block[length - 2]) << 8) | block[length - 1];
    if (crc == received)
        return true;
    Logger::logf(LOG_MESSAGE, "SDCard block invalid CRC, calculated=%04x, received=%04x", unsigned(crc),
                 received);
    return false;
}

void TriggerFrameSDCardHandler::onRequestDropped(const TriggerFrameExPtr& frame, bool tell)
{
    if (!frame || m_queued.empty())
        return;
    const int type = frame->getType();
    const bool block = m_queued.front().kind == GET_BLOCK;
    if ((type == TriggerFrameEx::READ_SDCARD_STUFFED_TYPE_COMMAND && block) ||
        (type == TriggerFrameEx::SD_CMD_STUFFED_TYPE_COMMAND && !block))
    {
        m_queued.pop_front();
        if (tell)
        {
            m_pending = m_queued.empty() ? NONE : m_queued.front().kind;
            m_previousCommand = NONE;
            sendEvent(Dropped, nullptr);
        }
    }
}

void TriggerFrameSDCardHandler::onRequestRefused(const TriggerFrameExPtr& frame, int errorCode)
{
    if (!frame || m_queued.empty())
        return;
    const int type = frame->getType();
    if (type != TriggerFrameEx::READ_SDCARD_STUFFED_TYPE_COMMAND &&
        type != TriggerFrameEx::SD_CMD_STUFFED_TYPE_COMMAND)
        return;
    onRequestDropped(frame);
    m_pending = m_queued.empty() ? NONE : m_queued.front().kind;
    m_previousCommand = NONE;
    m_ecuState = errorCode;
    sendEvent(Refused, nullptr);
}

void TriggerFrameSDCardHandler::onReceiveTriggerFrame(const TriggerFrameExPtr& frame)
{
    if (!frame)
        return;
    // The answer is the oldest waiting request's of its kind; older ones of the other kind went
    // unanswered.
    const int type = frame->getType();
    if (type == TriggerFrameEx::SDCARD_GETBLOCK_RESPONSE)
        while (!m_queued.empty() && m_queued.front().kind != GET_BLOCK)
            m_queued.pop_front();
    else if (type == TriggerFrameEx::SDCARD_RESPONSE)
        while (!m_queued.empty() && m_queued.front().kind == GET_BLOCK)
            m_queued.pop_front();
    m_pending = m_queued.empty() ? NONE : m_queued.front().kind;
    if (!m_queued.empty())
        m_blockNumber = m_queued.front().block;
    if (frame->isSDCardErrorType())
    {
        if (!m_queued.empty())
            m_queued.pop_front();
        m_ecuState = 0;
        sendEvent(6, nullptr);
        return;
    }
    switch (frame->getType())
    {
    case TriggerFrameEx::SDCARD_GETBLOCK_RESPONSE:
        if (m_pending == GET_BLOCK)
        {
            m_queued.pop_front();
            handleGetBlock(*frame);
        }
        m_pending = NONE;
        m_previousCommand = NONE;
        break;
    case TriggerFrameEx::SDCARD_RESPONSE:
        switch (m_pending)
        {
        case NONE:
            Logger::logf(LOG_MESSAGE, "Strange....");
            break;
        case START_LOG:
        case STOP_LOG: {
            const Queued answered = m_queued.front();
            m_queued.pop_front();
            m_previousCommand = m_pending;
            const GivenForUnit given(answered.unit, answered.givenBy);
            getStatus();
            break;
        }
        case STATUS:
            m_queued.pop_front();
            handleStatus(*frame);
            break;
        case ERASE:
            m_queued.pop_front();
            m_pending = NONE;
            m_previousCommand = NONE;
            sendEvent(5, nullptr);
            break;
        default:
            break;
        }
        break;
    default:
        Logger::setTextAttrib(Logger::attribFromRgb(255, 0, 0));
        Logger::logf(LOG_MESSAGE, "Unexpected response");
        break;
    }
}

void TriggerFrameSDCardHandler::handleGetBlock(const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    if (body.size() != BlockAnswerLength)
    {
        sendEvent(3, nullptr);
        m_pending = NONE;
        return;
    }
    std::vector<unsigned char> block(BlockLength);
    for (size_t i = 0; i < BlockLength; ++i)
        block[i] = static_cast<unsigned char>(body[i]);
    if (isCRCValid(block.data(), BlockLength))
        sendEvent(2, &block);
    else
        sendEvent(3, nullptr);
    m_pending = NONE;
}

void TriggerFrameSDCardHandler::handleStatus(const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    if (body.size() != 2)
        return;
    m_ecuState = getECUState(static_cast<unsigned char>(body[0]));
    sendEvent(4, nullptr);
    if (m_previousCommand == START_LOG || m_previousCommand == STOP_LOG)
        m_previousCommand = NONE;
    m_pending = NONE;
}

void TriggerFrameSDCardHandler::sendEvent(int response, std::vector<unsigned char>* block)
{
    if (!m_receiver)
        return;
    TriggerFrameSDCardEvent event(0);
    event.setResponse(response);
    if (response == 2 || response == 3)
        event.setBlockNumber(m_blockNumber);
    if (response == 4 || response == 6 || response == Refused)
        event.setECUState(m_ecuState);
    if (block)
        event.setBlock(std::make_shared<std::vector<unsigned char>>(std::move(*block)));
    m_receiver->AddPendingEvent(event);
}
