#include "comm/device/tframe/TriggerFrameSyncer.h"

#include "comm/device/tframe/TriggerFramePageStore.h"
#include "comm/packets/VEZAPacketFactory.h"
#include "common/GeneralEvent.h"

TriggerFrameSyncer::TriggerFrameSyncer(CommandRequestBase* requester, wxEvtHandler* handler,
                                       TriggerFramePageStore* config, unsigned int)
    : m_requester(requester), m_handler(handler), m_config(config)
{
}

void TriggerFrameSyncer::sync(unsigned int pageCount)
{
    m_mode = SYNCING;
    readAllPage(pageCount);
}

void TriggerFrameSyncer::getAllPages(unsigned int pageCount)
{
    m_mode = READING_ALL;
    readAllPage(pageCount);
}

void TriggerFrameSyncer::readAllPage(unsigned int pageCount)
{
    m_received = 0;
    m_expected = pageCount;
    if (!m_requester)
        return;
    // The link reads the pages for itself: they come from whichever ECU answers.
    auto read = std::make_unique<ReadAllPageCommand>();
    read->linksOwn = true;
    m_requester->request(std::move(read));
}

void TriggerFrameSyncer::onSyncingEvent(TriggerFrameSyncingEvent& event)
{
    const TriggerFrameExPtr& frame = event.GetFrame();
    if (!frame)
        return;
    const int page = event.GetPageIndex();
    if (m_factory && m_config)
    {
        VEZAPacketList packets = m_factory->create(frame.get(), page);
        for (VEZAPacket* packet : packets)
            m_config->pages.emplace_back(packet);
    }
    if (m_mode == SYNCING)
        post("DevicePageSynced", true);
    // An SRAM answer carries the page, its address and the type; an EEPROM answer carries the page's
    // block in whatever layout the ECU gives it, so its length says nothing of the page's.
    if (m_config)
        m_config->pageSizes[page] = frame->getType() == TriggerFrameEx::EEPROM_READ_RESPONSE
                                        ? VEZAPacketFactory::EEPROM_PAGE_BYTES
                                        : static_cast<int>(frame->getData().size()) - 3;
    ++m_received;
    if (m_received < static_cast<int>(m_expected))
        return;
    post(m_mode == SYNCING ? "FirmwareDataSynced" : "AllPagesReceived", false);
    m_mode = IDLE;
}

void TriggerFrameSyncer::post(const wxString& name, bool withProgress)
{
    if (!m_handler)
        return;
    GeneralEvent event(static_cast<int>(m_read));
    event.SetString(name);
    if (withProgress)
    {
        wxVariantHash values;
        values["pageCount"] = static_cast<long>(m_expected);
        values["pageIdx"] = static_cast<long>(m_received + 1);
        event.SetValues(values);
    }
    m_handler->AddPendingEvent(event);
}
