#include "comm/device/tframe/TriggerLogTFHandler.h"

#include "comm/device/tframe/TriggerFrameCommunicationController.h"

const unsigned char TriggerLogTFHandler::m_enableBytes[2] = {0x40, 0x03};
const unsigned char TriggerLogTFHandler::m_disableBytes[2] = {0x00, 0x03};

TriggerLogTFHandler::TriggerLogTFHandler(wxEvtHandler* receiver, TriggerFrameCommunicationController* queue)
    : m_queue(queue)
{
}

void TriggerLogTFHandler::enableTriggerLog()
{
    if (!m_queue)
        return;
    m_queue->setTriggerLogMode(true);
    doRequest(
        std::make_shared<TriggerFrameEx>(TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND, m_enableBytes, 2));
}

void TriggerLogTFHandler::disableTriggerLog()
{
    if (!m_queue)
        return;
    m_queue->setTriggerLogMode(false);
    doRequest(
        std::make_shared<TriggerFrameEx>(TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND, m_disableBytes, 2));
}

void TriggerLogTFHandler::doRequest(const TriggerFrameExPtr& frame)
{
    m_queue->request(TriggerFrameRequest(frame, 1000, 0));
}
