/*
 * Keeps realtime requests flowing to the ECU and converts each answer into packets for the owner.
 * In continuous mode an answer itself triggers the next requests; in delayed mode the timer does.
 * m_outstanding, the count of requests not yet answered, links the two: requests raise it,
 * onReceiveTriggerFrame() lowers it, and both ways of polling consult it before asking again.
 */
#include "comm/device/tframe/RealtimeHandler.h"

#include "comm/device/tframe/TriggerFrameCommunicationController.h"
#include "comm/packets/PacketEvents.h"
#include "common/Logger.h"
#include "common/Math.h"

#include <wx/time.h>

const int idTimerRTH = wxNewId();

// The clock must stay the first member: m_lastSecond and m_referenceTime already call it while the
// members are initialised. Polling starts at once, in continuous mode.
RealtimeHandler::RealtimeHandler(wxEvtHandler* owner, TriggerFrameCommunicationController* queue, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return wxGetUTCTimeMillis().GetValue(); })),
      m_owner(owner), m_queue(queue),
      m_requestFrame(std::make_shared<TriggerFrameEx>(TriggerFrameEx::READ_REALTIME_REQUEST, nullptr, 0)),
      m_lastSecond(static_cast<long>(m_clock() / 1000)), m_referenceTime(m_clock()), m_timer(this, idTimerRTH)
{
    Bind(wxEVT_TIMER, &RealtimeHandler::OnTimer, this, idTimerRTH);
    sendRealtimeRequest();
}

RealtimeHandler::~RealtimeHandler()
{
    m_timer.Stop();
}

// Asks once immediately instead of waiting for the first tick. Requests left from continuous mode
// still count, so the timer adds none until they are answered.
void RealtimeHandler::enableDelayedMode(unsigned int intervalMs)
{
    m_delayedMode = true;
    m_timer.Start(static_cast<int>(intervalMs));
    request();
    ++m_outstanding;
}

void RealtimeHandler::disableDelayedMode()
{
    m_delayedMode = false;
    m_timer.Stop();
    // This request restarts the continuous cycle: its answer arrives with delayed mode off and
    // leads to sendRealtimeRequest().
    request();
    ++m_outstanding;
}

void RealtimeHandler::request()
{
    // The realtime records are the link's own: they come from whichever ECU answers.
    const LinksOwnRequests own;
    if (m_queue)
        m_queue->request(TriggerFrameRequest(m_requestFrame, 1000, 1));
}

void RealtimeHandler::sendRealtimeRequest()
{
    // Keeps a small reserve queued so that the link need not idle between answers. From 0 the
    // count goes to 2; an answer makes it 1 and then 3, the next 2 and then 4, and the one after
    // that leaves 3 and adds nothing.
    if (m_outstanding > 2)
        return;
    request();
    request();
    m_outstanding += 2;
}

void RealtimeHandler::OnTimer(wxTimerEvent&)
{
    // A tick is skipped while an answer is due, so an interval shorter than the ECU's reply time
    // does not pile up requests.
    if (m_outstanding != 0)
        return;
    request();
    m_outstanding = 1;
}

void RealtimeHandler::onReceiveTriggerFrame(const TriggerFrameExPtr& frame)
{
    if (!frame)
        return;
    // request() can be called without counting, so an answer may find 0 here; the unsigned count
    // would otherwise wrap to a huge value and stop the polling.
    if (m_outstanding != 0)
        --m_outstanding;
    sendRtTimePacket();
    sendRtPacket(frame->getData());
    updateRealtimeFrequency();
    if (!m_delayedMode)
        sendRealtimeRequest();
}

void RealtimeHandler::sendRtPacket(const IntArray& body)
{
    if (body.empty())
        return;
    // The last body byte is not part of the record: a body of 101 bytes is announced as 100.
    const size_t data = body.size() - 1;
    if (data > static_cast<size_t>(VEZAPacket::VEZA_MAX_INT_DATA))
    {
        // The one-byte VEZA length cannot carry it; a cut record would decode to wrong values.
        Logger::log(LOG_ERROR, wxString::Format("Realtime record of %u bytes refused", unsigned(data)));
        return;
    }
    post(VEZAPacket(0, VezaTypesHelper::VEZA_READ_SENSORS, 1, static_cast<unsigned char>(data), body));
}

void RealtimeHandler::sendRtTimePacket()
{
    // Milliseconds since this handler was built, cut to 32 bits, so the value starts again from 0
    // after about 49.7 days.
    const long long elapsed = m_clock() - m_referenceTime;
    unsigned char bytes[4];
    Math::getBytes(static_cast<int>(static_cast<unsigned int>(elapsed & 0xFFFFFFFFLL)), bytes, 4);
    post(VEZAPacket(0, VezaTypesHelper::VEZA_RT_TIME, 4, bytes, 0));
}

void RealtimeHandler::sendUpdateFrequencyPacket(int count)
{
    unsigned char bytes[4];
    Math::getBytes(count, bytes, 4);
    post(VEZAPacket(0, VezaTypesHelper::VEZA_UPDATE_FREQUENCY, 4, bytes, 0));
}

// Driven by answers, not by the timer: the packet goes out with the first answer that falls in a
// new second, and seconds without answers produce none.
void RealtimeHandler::updateRealtimeFrequency()
{
    const long now = static_cast<long>(m_clock() / 1000);
    if (now == m_lastSecond)
    {
        ++m_answersThisSecond;
        return;
    }
    m_lastSecond = now;
    const int count = m_answersThisSecond;
    m_answersThisSecond = 0;
    if (count != -1)
        sendUpdateFrequencyPacket(count);
}

void RealtimeHandler::post(const VEZAPacket& packet)
{
    if (!m_owner)
        return;
    // The handler runs on the GUI thread, within the owner's handling of the answer: the owner takes the
    // record at once and queues it once, onto the record's road, as the MegaTune link's records are.
    InputEvent event(0);
    event.SetPacket(packet);
    // ProcessEvent() returns only after the owner has handled the event, which is why it can live
    // on the stack.
    m_owner->ProcessEvent(event);
}
