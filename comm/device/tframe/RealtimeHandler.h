// Realtime polling in trigger-frame mode: keeps realtime requests queued (continuously, or one per
// tick of a timer) and turns each answer into a realtime, a time and, once a second, a frequency packet.
#pragma once

#include "comm/packets/TriggerFrame.h"

#include <wx/event.h>

#include <functional>
#include <wx/timer.h>

class TriggerFrameCommunicationController;
class VEZAPacket;

extern const int idTimerRTH;

class RealtimeHandler : public wxEvtHandler
{
public:
    /// Milliseconds of the UTC clock; the time and once-a-second frequency packets read it.
    using Clock = std::function<long long()>;

    /// Without a clock the system's UTC clock is read.
    RealtimeHandler(wxEvtHandler* owner, TriggerFrameCommunicationController* queue, Clock clock = Clock());
    ~RealtimeHandler() override;

    void enableDelayedMode(unsigned int intervalMs);
    void disableDelayedMode();
    void onReceiveTriggerFrame(const TriggerFrameExPtr& frame);
    void OnTimer(wxTimerEvent& event);
    void request();
    void sendRealtimeRequest();
    unsigned int outstanding() const { return m_outstanding; }

private:
    void sendRtPacket(const IntArray& body);
    void sendRtTimePacket();
    void sendUpdateFrequencyPacket(int count);
    void updateRealtimeFrequency();
    void post(const VEZAPacket& packet);

    Clock m_clock;
    wxEvtHandler* m_owner;
    TriggerFrameCommunicationController* m_queue;
    TriggerFrameExPtr m_requestFrame;
    long m_lastSecond;
    int m_answersThisSecond = 0;
    long long m_referenceTime;
    wxTimer m_timer;
    bool m_delayedMode = false;
    unsigned int m_outstanding = 0;
};
