// Assembles an ECU's identity from ECU details that arrive as named values of GeneralEvents and posts
// it as "FirmwareInfoFetched" whenever the code version arrives.
#pragma once

#include "common/GeneralEvent.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/event.h>

class TriggerFrameCommunicationController;

class TriggerFrameFirmwareInfoFetcher : public wxEvtHandler
{
public:
    TriggerFrameFirmwareInfoFetcher(TriggerFrameCommunicationController* queue, wxEvtHandler* listener);

    void fetchFirmwareInfo() {}
    void OnFirmwareInfoHandler(GeneralEvent& event);
    const FirmwareInfo& getInfo() const { return m_info; }

private:
    void sendFirmwareInfoFetchedEvent();

    FirmwareInfo m_info;
    wxEvtHandler* m_listener;
};
