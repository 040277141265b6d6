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
    {
        std::lock_guard<std::mutex> guard(m_switchOnsLock);
        m_switchOns.clear();
    }
    reenableTriggerLog();
}

void TriggerLogTFHandler::reenableTriggerLog()
{
    if (!m_queue)
        return;
    m_queue->setTriggerLogMode(true);
    auto frame =
        std::make_shared<TriggerFrameEx>(TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND, m_enableBytes, 2);
    {
        std::lock_guard<std::mutex> guard(m_switchOnsLock);
        m_switchOns.push_back(frame);
        if (m_switchOns.size() > SwitchOnsKept)
            m_switchOns.erase(m_switchOns.begin());
    }
    doRequest(frame);
}

void TriggerLogTFHandler::disableTriggerLog(bool endToldAlready)
{
    if (!m_queue)
        return;
    m_queue->setTriggerLogMode(false);
    if (endToldAlready)
    {
        // Cut before the ECU answered its start (or while the start was sent again after a silence): the
        // start waits in the queue or for its retry for a line that may bring another ECU, whose refusal of
        // it would tell the recording's end a second time. It is not sent, and no refusal of it is told.
        std::vector<TriggerFrameExPtr> switchOns;
        {
            std::lock_guard<std::mutex> guard(m_switchOnsLock);
            switchOns.swap(m_switchOns);
        }
        if (!switchOns.empty())
        {
            m_queue->endToldFor(switchOns);
            m_queue->dropQueued(switchOns);
        }
    }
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
