// CompiledLogWriter: writes a block log of firmware 1.2.23 for the compiled description's tests: seeded
// realtime records and configuration pages (pages 5 and 9 and every table page) that mix uniform bytes with
// the edge bytes 0, 1, 0x7F, 0x80, 0xFE and 0xFF, a second configuration snapshot midway, records 0.1 s apart
// with one long gap, and a GPS fix before every other record (from a chosen record on: the ones before have
// none).
#pragma once

#include "comm/packets/VEZAFileLogger.h"
#include "comm/packets/VEZAPacket.h"
#include "tests/support/CompiledTablePages.h"

#include <cstdint>
#include <random>
#include <vector>

class CompiledLogWriter
{
public:
    explicit CompiledLogWriter(unsigned seed = 7) : m_random(seed) {}

    /// The first fix comes before record `record` (at or after it: the log has no fix at all).
    CompiledLogWriter& firstFixAt(unsigned record)
    {
        m_firstFix = record;
        return *this;
    }

    /// Writes `records` records; false when the file cannot be written.
    bool write(const wxString& path, unsigned records)
    {
        VEZAFileLogger logger(512);
        logger.setFile(path);
        logger.setHeader("# Quor Log Header, 512 byte\nBlockSize=512\nLogVersion=2\nVersion=1.2.23\n"
                         "Signature=QK7 1.2.23 12x12 kpa=4,2\nCompileOptions=00000FFF\n");
        logger.enableLog(true);
        bool ok = logger.process(config()) && tables(logger);
        uint32_t ms = 1000;
        int32_t lat = 48301200, lon = 16000000;
        for (unsigned r = 0; r < records && ok; ++r)
        {
            if (r == records / 2)
                ok = logger.process(config()) && tables(logger);
            if (r % 2 == 0 && r >= m_firstFix)
            {
                lat += 37;
                lon += 53;
                ok = ok && logger.process(gps(lat, lon));
            }
            ms += r == records / 3 ? 5000 : 100;
            ok = ok && logger.process(rtTime(ms)) && logger.process(realtime());
        }
        logger.enableLog(false);
        return ok && !logger.hasError();
    }

private:
    unsigned char byte()
    {
        static const unsigned char edges[] = {0, 1, 0x7F, 0x80, 0xFE, 0xFF};
        const unsigned pick = m_random() % 4;
        return pick == 0 ? edges[m_random() % 6] : static_cast<unsigned char>(m_random() % 256);
    }
    std::vector<unsigned char> bytes(size_t n)
    {
        std::vector<unsigned char> out(n);
        for (unsigned char& b : out)
            b = byte();
        return out;
    }
    /// A configuration block: type 13 carries page 5, type 14 page 9.
    VEZAPacket config(unsigned char type = 13)
    {
        const std::vector<unsigned char> page = bytes(255);
        return VEZAPacket(0x4B, type, 255, page.data(), 0);
    }
    /// A table packet as the firmware sends it: the table's id, then `size` bytes.
    VEZAPacket table(unsigned char id, size_t size)
    {
        std::vector<unsigned char> payload = {id};
        const std::vector<unsigned char> data = bytes(size);
        payload.insert(payload.end(), data.begin(), data.end());
        return VEZAPacket(0x4B, 5, static_cast<unsigned char>(payload.size()), payload.data(), 0);
    }
    /// Every table page (kTablePages), then page 9, the second configuration block.
    bool tables(VEZAFileLogger& logger)
    {
        for (const compiledtest::TablePage& t : compiledtest::kTablePages)
            if (!logger.process(table(t.id, static_cast<size_t>(t.size))))
                return false;
        return logger.process(config(14));
    }
    VEZAPacket realtime()
    {
        std::vector<unsigned char> payload = {0, 0, 3};
        const std::vector<unsigned char> data = bytes(75);
        payload.insert(payload.end(), data.begin(), data.end());
        return VEZAPacket(0x4B, 7, static_cast<unsigned char>(payload.size()), payload.data(), 0);
    }
    static VEZAPacket rtTime(uint32_t ms)
    {
        const unsigned char p[] = {static_cast<unsigned char>(ms >> 24), static_cast<unsigned char>(ms >> 16),
                                   static_cast<unsigned char>(ms >> 8), static_cast<unsigned char>(ms)};
        return VEZAPacket(0x4B, 147, 4, p, 0);
    }
    VEZAPacket gps(int32_t lat, int32_t lon)
    {
        std::vector<unsigned char> p = bytes(21);
        p[0] = 0, p[1] = 0, p[2] = 32;
        for (int i = 0; i < 4; ++i)
        {
            p[3 + i] = static_cast<unsigned char>(static_cast<uint32_t>(lat) >> (24 - 8 * i));
            p[7 + i] = static_cast<unsigned char>(static_cast<uint32_t>(lon) >> (24 - 8 * i));
        }
        return VEZAPacket(0x4B, 7, static_cast<unsigned char>(p.size()), p.data(), 0);
    }

    std::mt19937 m_random;
    unsigned m_firstFix = 0;
};
