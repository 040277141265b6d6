// What a trigger-log window needs of the program's fan-out of device and link events: to be handed the
// communication events (link errors, a closed port, missing trigger input, a baud rate reset) while it
// lives. The program installs its dispatcher behind this.
#pragma once

class wxEvtHandler;

class TriggerLogEventSource
{
public:
    virtual ~TriggerLogEventSource() = default;
    virtual void addEventHandler(wxEvtHandler* handler) = 0;
    virtual void removeEventHandler(wxEvtHandler* handler) = 0;
};
