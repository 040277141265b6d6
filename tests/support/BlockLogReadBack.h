// A block log read back through the program's log reader: the header's result and values, and every
// packet after a header that reads.
#pragma once

#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZAPacket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

struct BlockLogReadBack
{
    int headerResult = -99;
    StringHash header;
    std::vector<VEZAPacket> packets;

    int count(int type) const
    {
        return static_cast<int>(std::count_if(packets.begin(), packets.end(),
                                              [type](const VEZAPacket& p) { return p.getType() == type; }));
    }
};

inline BlockLogReadBack readBlockLog(const wxString& path)
{
    BlockLogReadBack out;
    QuorLogReader reader;
    reader.SetInputFile(path);
    out.headerResult = reader.ParseHeader();
    if (out.headerResult != QuorLogReader::HEADER_OK)
        return out;
    out.header = reader.getHeader();
    VEZAPacket packet;
    while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
        out.packets.push_back(packet);
    return out;
}

/// The packets of a log whose header must read (a failure is reported against the path); its header
/// values in `header` when asked for.
inline std::vector<VEZAPacket> blockLogPackets(const wxString& path, StringHash* header = nullptr)
{
    BlockLogReadBack log = readBlockLog(path);
    EXPECT_EQ(log.headerResult, QuorLogReader::HEADER_OK) << path;
    if (header)
        *header = log.header;
    return std::move(log.packets);
}
