// The bookkeeping of a read of all pages in trigger-frame mode: starts it with one ReadAllPageCommand,
// stores each page answer's packets and size in the connection's page store, and reports progress and
// completion ("DevicePageSynced", "FirmwareDataSynced" or "AllPagesReceived").
#pragma once

#include "comm/packets/PacketEvents.h"
#include "data/QuorCommand.h"

#include <wx/event.h>

struct TriggerFramePageStore;
class VEZAPacketFactoryI;

class TriggerFrameSyncer
{
public:
    enum Mode
    {
        IDLE = 0,
        SYNCING = 1,
        READING_ALL = 2
    };

    TriggerFrameSyncer(CommandRequestBase* requester, wxEvtHandler* handler, TriggerFramePageStore* config,
                       unsigned int pageCount);
    virtual ~TriggerFrameSyncer() = default;

    void sync(unsigned int pageCount);
    void getAllPages(unsigned int pageCount);
    void readAllPage(unsigned int pageCount);
    void setVezaPacketFactory(VEZAPacketFactoryI* factory) { m_factory = factory; }
    void onSyncingEvent(TriggerFrameSyncingEvent& event);
    int getMode() const { return m_mode; }
    /// The number of the read just started; its end is told under it (the event's id).
    void setRead(unsigned read) { m_read = read; }

private:
    void post(const wxString& name, bool withProgress);

    CommandRequestBase* m_requester;
    VEZAPacketFactoryI* m_factory = nullptr;
    wxEvtHandler* m_handler;
    TriggerFramePageStore* m_config;
    int m_mode = IDLE;
    int m_received = 0;
    unsigned int m_expected = 0;
    unsigned m_read = 0;
};
