// Page packets: a configuration page cut into VEZA packets as the memory-layout descriptor lays it out
// (one GET_TABLEDATA packet per table, or one GET_CONFIG packet per configuration block), and the
// callback through which the log history hands a stored packet to a processor.
#pragma once

#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"

class VEZAPacketHelper
{
public:
    /// Largest table that fits one packet beside its table id.
    static constexpr int MAX_TABLE_SIZE = VEZAPacket::VEZA_MAX_DATA_SIZE - 1;

    virtual ~VEZAPacketHelper() = default;

    /// The packets of one page (program page id), built on the heap; the caller deletes them. pageBytes
    /// must hold the page as the descriptor lays it out.
    static VEZAPacketList createVEZAPackets(VEZADescriptor& descriptor, unsigned char* pageBytes, int pageNo);
    /// The same for a page of which only `length` bytes are at hand (a short device answer): a table or
    /// block reaching beyond them is left out rather than filled with bytes never received.
    static VEZAPacketList createVEZAPackets(VEZADescriptor& descriptor, const unsigned char* pageBytes,
                                            int length, int pageNo);
};

/// Receives stored packets from the log history; null when there is none.
class VEZAPacketProcesser
{
public:
    virtual void processVEZA(VEZAPacket* packet) = 0;
    virtual ~VEZAPacketProcesser() = default;
};
