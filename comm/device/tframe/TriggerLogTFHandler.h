// Switches trigger logging on and off in one call: the request queue's trigger-log mode and the ECU's
// switch command (test tools, subtype 3).
#pragma once

#include "comm/packets/TriggerFrame.h"

#include <wx/event.h>

#include <string>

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
    void disableTriggerLog(bool endToldAlready = false);
    void onReceiveTriggerFrame(const TriggerFrameExPtr&) {}

private:
    void doRequest(const TriggerFrameExPtr& frame, bool endToldAlready = false);

    TriggerFrameCommunicationController* m_queue;
    // The ECU the recording under way was given for, and by what: every switch of it goes there only.
    std::string m_unit;
    std::string m_givenBy;
};
