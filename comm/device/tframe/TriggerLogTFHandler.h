// Switches trigger logging on and off in one call: the request queue's trigger-log mode and the ECU's
// switch command (test tools, subtype 3).
#pragma once

#include "comm/packets/TriggerFrame.h"

#include <wx/event.h>

#include <mutex>
#include <string>
#include <vector>

class TriggerFrameCommunicationController;

class TriggerLogTFHandler : public wxEvtHandler
{
public:
    static const unsigned char m_enableBytes[2];
    static const unsigned char m_disableBytes[2];

    TriggerLogTFHandler(wxEvtHandler* receiver, TriggerFrameCommunicationController* queue);

    /// Switches the ECU's logger on for the ECU of the command's scope open now (none: whichever answers).
    void enableTriggerLog();
    /// Switches it on again after the line was silent, for the ECU the recording was given for.
    void reenableTriggerLog();
    /// `endToldAlready`: the recording was told ended by its link; the switch-ons it queued and that have not
    /// gone are not sent, and another ECU's refusal of one is no second end of it.
    void disableTriggerLog(bool endToldAlready = false);
    void onReceiveTriggerFrame(const TriggerFrameExPtr&) {}

private:
    void doRequest(const TriggerFrameExPtr& frame, bool endToldAlready = false);

    TriggerFrameCommunicationController* m_queue;
    // The ECU the recording under way was given for, and by what: every switch of it goes there only.
    std::string m_unit;
    std::string m_givenBy;
    /// The switch-ons of the recording under way, the newest kept (m_switchOnsLock held).
    std::vector<TriggerFrameExPtr> m_switchOns;
    std::mutex m_switchOnsLock;
    static constexpr size_t SwitchOnsKept = 16;
};
