#include "comm/packets/VEZAPacketFactory.h"

#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacketHelper.h"
#include "common/Logger.h"

#include <vector>

namespace {
void logColoured(unsigned char red, unsigned char blue, const wxString& text)
{
    Logger::setTextAttrib(Logger::attribFromRgb(red, 0, blue));
    Logger::logf(LOG_MESSAGE, "%s", text);
}
} // namespace

VEZAPacketList VEZAPacketFactory::create(const TriggerFrameEx* frame, int pageNo)
{
    VEZAPacketList packets;
    if (!frame)
        return packets;
    const IntArray& body = frame->getData();
    const int n = static_cast<int>(body.size());
    switch (frame->getType())
    {
    case TriggerFrameEx::EEPROM_READ_RESPONSE: {
        // A frame not marked OK holds no received bytes: never fill a packet with anything else.
        if (n <= EEPROM_PAGE_BYTES || !frame->isOK())
            return packets;
        unsigned char payload[EEPROM_PAGE_BYTES + 1];
        // The block holds the bytes of the page it was read for: a description that lays that page out
        // gets them where its tables lie (page 30 of firmware 1.2.23 is the shared table, and its
        // EEPROM table belongs to page 31, which these bytes must not overwrite).
        if (m_descriptor && m_descriptor->getPageType(pageNo) == VEZADescriptor::PAGE_TABLES &&
            !m_descriptor->getTables(pageNo).IsEmpty())
        {
            frame->getAsByteArray(payload, EEPROM_PAGE_BYTES);
            return VEZAPacketHelper::createVEZAPackets(*m_descriptor, payload, EEPROM_PAGE_BYTES, pageNo);
        }
        payload[0] = VEZADescriptor::VEZA_TABLE_CONFIG_EEPROM;
        frame->getAsByteArray(payload + 1, EEPROM_PAGE_BYTES);
        packets.Append(
            new VEZAPacket(0, VezaTypesHelper::VEZA_GET_TABLEDATA, EEPROM_PAGE_BYTES + 1, payload, 0));
        return packets;
    }
    case TriggerFrameEx::SRAM_READ_RESPONSE: {
        if (n <= 2)
        {
            logColoured(255, 0, "Invalid TriggerFrame size!");
            return packets;
        }
        if (n == 3)
        {
            logColoured(0, 255, "Packet size = 0!");
            return packets;
        }
        if (!m_descriptor)
            return packets;
        std::vector<unsigned char> page(static_cast<size_t>(n - 3));
        for (int i = 0; i < n - 3; ++i)
            page[static_cast<size_t>(i)] = static_cast<unsigned char>(body[static_cast<size_t>(i)]);
        // Only the bytes received are cut: a table reaching beyond them is left out.
        return VEZAPacketHelper::createVEZAPackets(*m_descriptor, page.data(), n - 3, pageNo);
    }
    default:
        logColoured(0, 255, "Unhandled TriggerFrame type!");
        return packets;
    }
}
