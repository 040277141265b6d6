// Configuration pages into a block log.
#include "data/STDataModelWriter.h"
#include "comm/packets/VEZAFileLogger.h"
#include "comm/packets/VEZAPacketHelper.h"
#include "data/STDataModel.h"

#include <memory>

bool STDataModelWriter::logPages(STDataModelBase* model, VEZAFileLogger* logger, VEZADescriptor* descriptor)
{
    if (!model || !logger || !descriptor)
        return false;
    const int count = descriptor->getPageCount(0);
    for (int i = 0; i < count; ++i)
    {
        const int page = descriptor->getPageNumber(i);
        unsigned char* bytes = model->getRawBuffer(page);
        if (!bytes)
            continue;
        // Bounded by the image's page size: a layout naming more bytes than a page holds must not make
        // the cut read past it.
        VEZAPacketList packets =
            VEZAPacketHelper::createVEZAPackets(*descriptor, bytes, model->getPageSize(page), page);
        bool written = true;
        for (VEZAPacket* packet : packets)
        {
            std::unique_ptr<VEZAPacket> owned(packet);
            if (written && !logger->process(*owned))
                written = false;
        }
        if (!written)
            return false;
    }
    return true;
}
