#include "comm/packets/VEZAPacketHelper.h"

#include <climits>
#include <vector>

#include "common/Logger.h"

VEZAPacketList VEZAPacketHelper::createVEZAPackets(VEZADescriptor& descriptor, unsigned char* pageBytes,
                                                   int pageNo)
{
    return createVEZAPackets(descriptor, pageBytes, INT_MAX, pageNo);
}

VEZAPacketList VEZAPacketHelper::createVEZAPackets(VEZADescriptor& descriptor, const unsigned char* pageBytes,
                                                   int length, int pageNo)
{
    VEZAPacketList packets;
    if (!pageBytes || length <= 0)
        return packets;
    const int type = descriptor.getPageType(pageNo);
    if (type == VEZADescriptor::PAGE_TABLES)
    {
        for (int id : descriptor.getTables(pageNo))
        {
            const int offset = descriptor.getOffset(type, id);
            const int size = descriptor.getSize(type, id);
            if (offset < 0 || size < 0)
                continue;
            if (size > MAX_TABLE_SIZE || offset > length - size)
            {
                Logger::log(LOG_WARNING,
                            wxString::Format("VEZAPacketHelper: table %d (offset %d, size %d) does not "
                                             "fit page %d of %d bytes",
                                             id, offset, size, pageNo, length));
                continue;
            }
            std::vector<unsigned char> payload(static_cast<size_t>(size) + 1);
            payload[0] = static_cast<unsigned char>(id);
            std::copy(pageBytes + offset, pageBytes + offset + size, payload.begin() + 1);
            packets.Append(new VEZAPacket(0, VezaTypesHelper::VEZA_GET_TABLEDATA,
                                          static_cast<unsigned char>(size + 1), payload.data(), 0));
        }
    }
    else if (type == VEZADescriptor::PAGE_CONFIG_1 || type == VEZADescriptor::PAGE_CONFIG_2)
    {
        const int size = descriptor.getSize(type, type);
        if (size < 0)
            return packets;
        if (size > VEZAPacket::VEZA_MAX_DATA_SIZE || size > length)
        {
            Logger::log(LOG_WARNING,
                        wxString::Format("VEZAPacketHelper: configuration block %d of %d bytes does not "
                                         "fit page %d of %d bytes",
                                         type, size, pageNo, length));
            return packets;
        }
        packets.Append(new VEZAPacket(0, static_cast<unsigned char>(type), static_cast<unsigned char>(size),
                                      pageBytes, 0));
    }
    return packets;
}
