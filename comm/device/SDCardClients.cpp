/*
 * Ends a client's pass by queuing a COMM_FAILED event for its handler; without a handler nothing
 * is sent, and the queue lets the handler run later in its own event loop.
 */
#include "comm/device/SDCardClients.h"

#include "common/DeviceEvents.h"

void SDCardManClient::finish()
{
    post(SDCardEvent::COMM_FAILED);
}

void SDCardManClient::post(unsigned type)
{
    if (!m_handler)
        return;
    SDCardEvent event(0);
    event.SetType(type);
    m_handler->AddPendingEvent(event);
}

SDCardFileDownloader::SDCardFileDownloader(const MMCFilesDesc& file, wxEvtHandler* handler,
                                           unsigned sectorsPerRequest)
    : SDCardManClient(handler), m_file(file), m_sectorsPerRequest(sectorsPerRequest == 60 ? 60 : 1)
{
}
