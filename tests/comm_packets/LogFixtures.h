// Shared helpers of the block-log tests: a mixed packet stream, writing it through the logger and
// reading a log back, plus where each frame lands in the file.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <wx/string.h>

#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZAFileLogger.h"
#include "comm/packets/VEZAPacket.h"

namespace logfixtures {
using Bytes = std::vector<unsigned char>;

// Builds packets, writes them as a block log and turns a log back into frames that tests compare
// byte for byte. The typed builders go through makePacket, and mixedPackets combines them with
// random packets into one stream. writeLog stores such a stream, readLog returns what the reader
// delivers, and firstDifference describes a mismatch. frameEnds predicts file positions without
// opening the file, so its 512 must agree with the block size in writeLog and testHeader.
inline Bytes frameOf(const VEZAPacket& packet)
{
    return Bytes(packet.frame(), packet.frame() + packet.frameSize());
}

// The length is narrowed to one byte, so a payload may hold at most 255 bytes; 256 would wrap to a
// length of 0.
inline VEZAPacket makePacket(unsigned char header, unsigned char type, const Bytes& payload)
{
    return VEZAPacket(header, type, static_cast<unsigned char>(payload.size()),
                      payload.empty() ? nullptr : payload.data(), 0);
}

inline VEZAPacket gpsPacket(int latitude, int longitude)
{
    Bytes payload = {0, 0, 32};
    // Latitude lands in payload bytes 3 to 6 and longitude in 7 to 10, high byte first: 46300000
    // becomes 02 C2 7B 60. The cast to unsigned lets negative coordinates keep their two's
    // complement bytes.
    for (int value : {latitude, longitude})
        for (int shift = 24; shift >= 0; shift -= 8)
            payload.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> shift));
    payload.resize(17, 0);
    return makePacket(0, 7, payload);
}

inline VEZAPacket rtTimePacket(uint32_t ms)
{
    return makePacket(0, 147,
                      {static_cast<unsigned char>(ms >> 24), static_cast<unsigned char>(ms >> 16),
                       static_cast<unsigned char>(ms >> 8), static_cast<unsigned char>(ms)});
}

/// Realtime packet of subtype 1 whose seconds counter is `second`, padded to `length` payload bytes.
inline VEZAPacket secondsPacket(unsigned char second, int length = 40, unsigned char fill = 0x0A)
{
    // `length` must be at least 4, because the counter is written to payload[3] whatever the size.
    Bytes payload(static_cast<size_t>(length), fill);
    payload[0] = 0;
    payload[1] = 0;
    payload[2] = 1;
    payload[3] = second;
    return makePacket(0, 7, payload);
}

/// A reproducible stream of every kind of packet the store classifies, with payloads full of 0x0A.
inline std::vector<VEZAPacket> mixedPackets(size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<VEZAPacket> packets;
    packets.reserve(count);
    int second = 0;
    int latitude = 46300000;
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned pick = rng() % 20;
        if (pick < 10)
        {
            // The counter moves only when a seconds packet falls on a multiple of 8, so several
            // packets usually share one second. The cast below wraps it from 255 to 0.
            if (i % 8 == 0)
                ++second;
            packets.push_back(secondsPacket(static_cast<unsigned char>(second), 4 + rng() % 120,
                                            static_cast<unsigned char>(rng())));
        }
        else if (pick == 10)
        {
            // Steps of 0 to 2 keep consecutive fixes close together, since the store drops a fix
            // that jumps too far.
            latitude += static_cast<int>(rng() % 3);
            packets.push_back(gpsPacket(latitude, 14500000));
        }
        else if (pick == 11)
        {
            // 0x0A is also the frame start sign, so this payload checks that a reader does not
            // take its content for new frames.
            Bytes table(1 + rng() % 200, 0x0A);
            table[0] = static_cast<unsigned char>(1 + rng() % 21);
            packets.push_back(makePacket(0, 5, table));
        }
        else if (pick == 12)
        {
            packets.push_back(makePacket(0, static_cast<unsigned char>(13 + rng() % 2), Bytes(100, 0x5A)));
        }
        else if (pick == 13)
        {
            packets.push_back(rtTimePacket(static_cast<uint32_t>(i * 10)));
        }
        else if (pick == 14)
        {
            packets.push_back(makePacket(0, 63, Bytes(1 + rng() % 60, static_cast<unsigned char>(i))));
        }
        else if (pick == 15)
        {
            packets.push_back(makePacket(0, 146, {static_cast<unsigned char>(2 + rng() % 2)}));
        }
        else if (pick == 16)
        {
            packets.push_back(makePacket(0, 145, {5, 3, 0xE8}));
        }
        else
        {
            // Sizes run from 0 to 255, the full range of the length byte. Header and type are
            // unrestricted too, so such a packet can share a type with the branches above yet be
            // too short for it.
            Bytes any(rng() % 256);
            for (unsigned char& b : any)
                b = static_cast<unsigned char>(rng());
            packets.push_back(
                makePacket(static_cast<unsigned char>(i), static_cast<unsigned char>(rng()), any));
        }
    }
    return packets;
}

inline wxString testHeader()
{
    return "# Quor Log Header, 512 byte\nBlockSize=512\nLogVersion=2\nVersion=1.2.23\n";
}

/// Writes the packets as a block log through VEZAFileLogger.
inline bool writeLog(const wxString& path, const std::vector<VEZAPacket>& packets,
                     const wxString& header = testHeader())
{
    VEZAFileLogger logger(512);
    logger.setFile(path);
    logger.setHeader(header);
    logger.enableLog(true);
    for (const VEZAPacket& packet : packets)
        if (!logger.process(packet))
            return false;
    // Logging is switched off before hasError is asked, so an error noted while stopping counts as
    // well.
    logger.enableLog(false);
    return !logger.hasError();
}

/// File offset just past each frame, as the writer places them (frames never span blocks).
inline std::vector<size_t> frameEnds(const std::vector<VEZAPacket>& packets)
{
    std::vector<size_t> ends;
    // Block 0 is the header, so the first frame starts at offset 512.
    size_t block = 1;
    size_t fill = 0;
    for (const VEZAPacket& packet : packets)
    {
        const size_t n = static_cast<size_t>(packet.frameSize());
        // A frame that exactly fills the block stays in it. Frames of 300, 200 and 100 bytes end
        // at 812, 1012 and 1124: the third would reach 600, so it opens block 2.
        if (fill + n > 512)
        {
            ++block;
            fill = 0;
        }
        fill += n;
        ends.push_back(block * 512 + fill);
    }
    return ends;
}

/// Empty when both frame lists are equal, else where they first differ.
inline std::string firstDifference(const std::vector<Bytes>& got, const std::vector<Bytes>& expected)
{
    // Only the common length is compared here, so differing content is reported ahead of a
    // differing count.
    for (size_t i = 0; i < got.size() && i < expected.size(); ++i)
        if (got[i] != expected[i])
            return "frames differ at " + std::to_string(i) + " of " + std::to_string(got.size()) + " got, " +
                   std::to_string(expected.size()) + " expected";
    if (got.size() != expected.size())
        return std::to_string(got.size()) + " frames instead of " + std::to_string(expected.size());
    return std::string();
}

/// Every packet a reader delivers until the end; `result` gets ParseHeader's result.
inline std::vector<Bytes> readLog(const wxString& path, int* result = nullptr)
{
    QuorLogReader reader;
    reader.SetInputFile(path);
    const int parsed = reader.ParseHeader();
    // Stored before the early return, so a caller can tell a rejected header from a log without
    // frames; both give an empty list.
    if (result)
        *result = parsed;
    std::vector<Bytes> frames;
    if (parsed != 0)
        return frames;
    reader.reset();
    // One packet object is refilled by the loop, so frameOf has to copy its bytes before the next
    // call.
    VEZAPacket packet;
    while (reader.getNext(packet) == 0)
        frames.push_back(frameOf(packet));
    return frames;
}
} // namespace logfixtures
