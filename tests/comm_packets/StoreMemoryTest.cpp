// The packet table's chunks, reserved ahead and paged in on another thread while packets fill them or made
// as packets come: every packet stays where it was put and holds what it was given.
#include "comm/packets/StoreMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(PacketTable, PacketsStayWhereTheyWerePutHoweverTheirChunksWereMade)
{
    constexpr size_t kChunk = size_t(1) << 15; // packets in a chunk
    struct Case
    {
        const char* name;
        bool pageAhead;
        size_t reserved;
        size_t added;
    };
    const Case cases[] = {
        {"nothing reserved", true, 0, 3 * kChunk + 5},
        {"fewer reserved than added", true, kChunk + 1, 4 * kChunk},
        {"as many reserved as added", true, 3 * kChunk, 3 * kChunk},
        // Trimmed while the chunks it never reached may still be paged in.
        {"far more reserved than added", true, 80 * kChunk, kChunk / 2},
        {"reserved without paging ahead", false, 2 * kChunk, 2 * kChunk + 7},
    };
    // Each packet points at a byte of its own (never read): a packet written over by another, in a chunk
    // that overlaps one before it, points elsewhere.
    std::vector<unsigned char> frames(4 * kChunk + 8);
    const auto frameOf = [&frames](size_t i) { return frames.data() + i; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PacketTable table;
        // Twice: the second time into the chunks the first one kept, reserved again as a reopened log is.
        for (int fill = 0; fill < 2; ++fill)
        {
            table.clear(true);
            table.pageAhead(c.pageAhead);
            // A load is told the file's size a little way in, with some packets stored.
            const size_t before = std::min<size_t>(c.added, 100);
            for (size_t i = 0; i < before; ++i)
                table.emplace_back(frameOf(i), VEZAPacket::StoredFrame{});
            table.reserve(c.reserved);
            std::vector<const VEZAPacket*> where;
            for (size_t i = 0; i < before; ++i)
                where.push_back(&table[i]);
            for (size_t i = before; i < c.added; ++i)
            {
                table.emplace_back(frameOf(i), VEZAPacket::StoredFrame{});
                where.push_back(&table.back());
            }
            table.pageAhead(false);
            table.trim();
            ASSERT_EQ(table.size(), c.added);
            for (size_t i = 0; i < c.added; ++i)
            {
                ASSERT_EQ(&table[i], where[i]) << "packet " << i << ", fill " << fill;
                ASSERT_EQ(table[i].frame(), frameOf(i)) << "packet " << i << ", fill " << fill;
            }
        }
    }
}
