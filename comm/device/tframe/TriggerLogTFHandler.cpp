#include "comm/device/tframe/TriggerLogTFHandler.h"

#include "comm/device/tframe/TriggerFrameCommunicationController.h"
#include "data/QuorCommand.h"

const unsigned char TriggerLogTFHandler::m_enableBytes[2] = {0x40, 0x03};
const unsigned char TriggerLogTFHandler::m_disableBytes[2] = {0x00, 0x03};

TriggerLogTFHandler::TriggerLogTFHandler(wxEvtHandler* receiver, TriggerFrameCommunicationController* queue)
    : m_queue(queue)
{
}

void TriggerLogTFHandler::enableTriggerLog()
{
    const GivenForUnit* given = GivenForUnit::current();
    m_unit = given ? given->unit : std::string();
    m_givenBy = given ? given->givenBy : std::string();
    reenableTriggerLog();
}

void TriggerLogTFHandler::reenableTriggerLog()
{
    if (!m_queue)
        return;
    m_queue->setTriggerLogMode(true);
    doRequest(
        std::make_shared<TriggerFrameEx>(TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND, m_enableBytes, 2));
}

void TriggerLogTFHandler::disableTriggerLog(bool endToldAlready)
{
    if (!m_queue)
        return;
    m_queue->setTriggerLogMode(false);
    doRequest(
        std::make_shared<TriggerFrameEx>(TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND, m_disableBytes, 2),
        endToldAlready);
}

void TriggerLogTFHandler::doRequest(const TriggerFrameExPtr& frame, bool endToldAlready)
{
    TriggerFrameRequest request(frame, 1000, 0);
    request.unit = m_unit;
    request.givenBy = m_givenBy;
    request.endToldAlready = endToldAlready;
    // The recording ended by its link: the ECU's logger runs on until this reaches that ECU, whenever it is
    // back, and another ECU answering meanwhile does not take it away.
    request.waitsForItsUnit = endToldAlready;
    m_queue->request(request);
}
