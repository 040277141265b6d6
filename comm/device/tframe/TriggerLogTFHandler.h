// Switches trigger logging on and off in one call: the request queue's trigger-log mode and the ECU's
// switch command (test tools, subtype 3).
#pragma once

#include "comm/packets/TriggerFrame.h"

#include <wx/event.h>

class TriggerFrameCommunicationController;

class TriggerLogTFHandler : public wxEvtHandler
{
public:
    static const unsigned char m_enableBytes[2];
    static const unsigned char m_disableBytes[2];

    TriggerLogTFHandler(wxEvtHandler* receiver, TriggerFrameCommunicationController* queue);

    void enableTriggerLog();
    void disableTriggerLog();
    void onReceiveTriggerFrame(const TriggerFrameExPtr&) {}

private:
    void doRequest(const TriggerFrameExPtr& frame);

    TriggerFrameCommunicationController* m_queue;
};
