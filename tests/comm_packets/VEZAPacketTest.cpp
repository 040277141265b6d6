// VEZA frames as built and as parsed: wire examples, the array form, subtypes, type names, copies and
// the deadlines that go with them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "comm/packets/VEZAPacket.h"
#include "comm/packets/VEZAParser.h"

namespace {
using Bytes = std::vector<unsigned char>;

Bytes frameOf(const VEZAPacket& packet)
{
    return Bytes(packet.frame(), packet.frame() + packet.frameSize());
}

std::vector<int> feedAll(VEZAParser& parser, const Bytes& bytes)
{
    std::vector<int> results;
    for (unsigned char b : bytes)
        results.push_back(parser.feed(b));
    return results;
}
} // namespace

TEST(VEZAPacket, WireExamples)
{
    // A crc of 0 asks the constructor to work the CRC out; another value is stored as given, which
    // is how a frame with a wrong CRC is made. 0x1234 appears as 0x34, 0x12, low byte first, after
    // the start sign 0x0A, header, type and length. An empty expected list means the bytes are not
    // compared.
    struct Case
    {
        const char* name;
        unsigned char header, type;
        Bytes payload;
        unsigned short crc;
        Bytes expected;
    };
    const Case cases[] = {
        {"acknowledge", 0, 1, {}, 0, {0x0A, 0x00, 0x01, 0x00, 0x70, 0x50}},
        {"given CRC kept even when wrong", 0, 1, {}, 0x1234, {0x0A, 0x00, 0x01, 0x00, 0x34, 0x12}},
        {"payload with the start sign", 7, 146, {0x0A}, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VEZAPacket packet(c.header, c.type, static_cast<unsigned char>(c.payload.size()),
                                c.payload.empty() ? nullptr : c.payload.data(), c.crc);
        if (!c.expected.empty())
        {
            EXPECT_EQ(frameOf(packet), c.expected);
        }
        EXPECT_EQ(packet.size(), c.payload.size());
        EXPECT_EQ(packet.data() == nullptr, c.payload.empty());
        EXPECT_EQ(packet.isCRCValid(), c.crc == 0);
    }
    EXPECT_EQ(VEZAPacket(0, 1, 0, nullptr, 0).toString(), "0A0001007050");
}

TEST(VEZAPacket, ArrayFormAndSubtypes)
{
    wxArrayInt values;
    values.Add(0x1D0);
    values.Add(0xD1);
    values.Add(0xD2);
    // The payload is 0, 0, the subtype 1, then one byte per value, with 0x1D0 cut to 0xD0. Four
    // bytes ahead of the payload and two of CRC turn these 6 bytes into a frame of 12.
    const VEZAPacket realtime(0, 7, 1, 3, values);
    EXPECT_EQ(frameOf(realtime).size(), 12u);
    EXPECT_EQ(realtime.size(), 6);
    EXPECT_EQ(Bytes(realtime.data(), realtime.data() + 6), (Bytes{0, 0, 1, 0xD0, 0xD1, 0xD2}));
    EXPECT_TRUE(realtime.isCRCValid());
    EXPECT_EQ(realtime.getSubType(), 1);

    // A count beyond the array is cut to the array instead of reading past it.
    const VEZAPacket shortArray(0, 7, 32, 200, values);
    EXPECT_EQ(shortArray.size(), 6);

    struct Case
    {
        unsigned char type;
        Bytes payload;
        int subtype;
    };
    // Type 5 has its subtype in the first payload byte and type 7 in the third. A payload too
    // short to reach it gives -1, and so do the other types listed here.
    const Case cases[] = {
        {5, {7, 1, 2}, 7}, {5, {}, -1},         {7, {0, 0, 32, 9}, 32}, {7, {0, 0}, -1},
        {146, {2}, -1},    {65, {1, 2, 3}, -1}, {13, {1}, -1},
    };
    for (const Case& c : cases)
    {
        const VEZAPacket packet(0, c.type, static_cast<unsigned char>(c.payload.size()), c.payload.data(), 0);
        EXPECT_EQ(packet.getSubType(), c.subtype) << int(c.type) << " with " << c.payload.size() << " bytes";
    }
}

TEST(VEZAPacket, TypeNames)
{
    // 17 and 131 are gaps between named types, while -1 and 256 lie outside a byte. The lookup has
    // to answer INVALID for both kinds and not index a table with them.
    const std::pair<int, const char*> cases[] = {
        {0, "VEZA_NACK"},          {1, "VEZA_ACK"},
        {7, "VEZA_READ_SENSORS"},  {16, "VEZA_GET_MT_SIGNATURE"},
        {17, "INVALID"},           {65, "VEZA_READ_MEMORY_32"},
        {130, "VEZA_SD_LOG_STOP"}, {131, "INVALID"},
        {132, "VEZA_SD_EMPTY"},    {147, "VEZA_RT_TIME"},
        {200, "VEZA_MODBUS_READ"}, {255, "VEZA_RESERVED"},
        {-1, "INVALID"},           {256, "INVALID"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VezaTypesHelper::getTypeAsString(c.first), c.second) << c.first;
}

TEST(VEZAPacket, CopiesAreDeepAndClearTheTimeout)
{
    const unsigned char payload[] = {1, 2, 3};
    VEZAPacket original(4, 160, 3, payload, 0);
    original.set_timeout(500);
    VEZAPacket copy(original);
    EXPECT_EQ(copy.get_timeout(), -1);
    EXPECT_EQ(frameOf(copy), frameOf(original));
    copy.data()[0] = 9;
    EXPECT_EQ(original.data()[0], 1);

    VEZAPacket assigned;
    // The target's own deadline goes as well: after the assignment neither its 10 nor the source's
    // 500 is left, and -1 stands for none.
    assigned.set_timeout(10);
    assigned = original;
    EXPECT_EQ(assigned.get_timeout(), -1);
    EXPECT_EQ(frameOf(assigned), frameOf(original));

    VEZAPacket empty;
    EXPECT_EQ(empty.size(), 0);
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_FALSE(empty.is_timed_out());
    empty.set_timeout(60000);
    empty.start_timer();
    EXPECT_FALSE(empty.is_timed_out());
}

TEST(VEZAParser, ReturnSequences)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::vector<int> results;
    };
    // A result tells the step just finished: 1 start sign, 2 header, 3 type, 4 length with a
    // payload to come, 5 payload complete, 6 first CRC byte, 7 good frame, 8 wrong CRC. The
    // acknowledge has length 0, so its length byte gives 5 at once and 4 is left out. 0 is a byte
    // skipped while looking for the sign.
    const Case cases[] = {
        {"acknowledge", {0x0A, 0x00, 0x01, 0x00, 0x70, 0x50}, {1, 2, 3, 5, 6, 7}},
        {"bad CRC", {0x0A, 0x00, 0x01, 0x00, 0x70, 0x51}, {1, 2, 3, 5, 6, 8}},
        {"noise before the sign", {0x55, 0xAA, 0x0A}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VEZAParser parser;
        EXPECT_EQ(feedAll(parser, c.bytes), c.results);
    }

    VEZAParser parser;
    feedAll(parser, {0x0A, 0x00, 0x01, 0x00, 0x70, 0x51});
    // The fields of a rejected frame stay readable, and the parser takes the next start sign
    // without a reset.
    EXPECT_EQ(parser.m_header, 0);
    EXPECT_EQ(parser.m_type, 1);
    EXPECT_EQ(parser.m_length, 0);
    EXPECT_EQ(parser.feed(0x0A), 1);
}

TEST(VEZAParser, PayloadsWithTheSignAndOfFullLength)
{
    const unsigned char one[] = {0x0A};
    const VEZAPacket withSign(3, 146, 1, one, 0);
    VEZAParser parser;
    // The 0x0A in the payload counts as data and does not start a new frame, because the announced
    // length decides where the payload ends.
    EXPECT_EQ(feedAll(parser, frameOf(withSign)), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(parser.m_data[0], 0x0A);
    EXPECT_EQ(parser.toString(), "0A ");

    Bytes full(255);
    for (int i = 0; i < 255; ++i)
        full[i] = static_cast<unsigned char>(i);
    const VEZAPacket longest(1, 160, 255, full.data(), 0);
    const std::vector<int> results = feedAll(parser, frameOf(longest));
    EXPECT_EQ(results.back(), 7);
    EXPECT_EQ(Bytes(parser.m_data, parser.m_data + 255), full);
    EXPECT_EQ(frameOf(parser.toPacket()), frameOf(longest));

    // A short frame after the longest one on the same parser: the text must stop at its own 2
    // bytes and show none of the 255 before.
    const unsigned char two[] = {0x07, 0x1F};
    feedAll(parser, frameOf(VEZAPacket(0, 5, 2, two, 0)));
    EXPECT_EQ(parser.toString(), "07 1F ");
}

TEST(VEZAParser, BulkFeedMatchesByteFeed)
{
    // A stream of frames with noise, a corrupted frame and a frame cut at the end.
    Bytes stream = {0x00, 0x55};
    const unsigned char payload[] = {0x0A, 0x0A, 0x33};
    for (int i = 0; i < 4; ++i)
    {
        const Bytes frame = frameOf(VEZAPacket(static_cast<unsigned char>(i), 7, 3, payload, 0));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    // Index 12 is the header of the second frame: 2 noise bytes, the 9 bytes of the first frame
    // and a start sign come before it. The length byte stays intact, so the frames behind it keep
    // their places.
    stream[12] ^= 0x40;
    // Announces 9 payload bytes and delivers one, so both parsers end in the middle of a payload
    // and the closing comparison of state and count covers an unfinished frame.
    stream.insert(stream.end(), {0x0A, 0x01, 0x07, 0x09, 0x01});

    VEZAParser single;
    std::vector<int> expected;
    for (unsigned char b : stream)
    {
        const int r = single.feed(b);
        if (r == 7 || r == 8)
            expected.push_back(r);
    }
    VEZAParser bulk;
    std::vector<int> got;
    size_t at = 0;
    while (at < stream.size())
    {
        // The bulk call may return before the input is used up, so that a finished frame can be
        // reported. used tells how far it got, and the loop goes on from there; it would not end
        // if used stayed 0.
        size_t used = 0;
        const int r = bulk.feed(stream.data() + at, stream.size() - at, used);
        at += used;
        if (r == 7 || r == 8)
            got.push_back(r);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(bulk.m_state, single.m_state);
    EXPECT_EQ(bulk.m_count, single.m_count);
}

// A packet over a store's frame never frees it; what is copied or moved out owns its bytes and outlives
// the frame. Filling a packet again gives the frame the constructor gives, shorter or longer.
TEST(VEZAPacket, StoredFramesStayWithTheStoreAndRefillsMatchTheConstructor)
{
    const unsigned char payload[] = {7, 8, 9, 10};
    const VEZAPacket built(2, 7, 4, payload, 0);
    std::vector<unsigned char> block(frameOf(built));
    VEZAPacket copied, moved;
    {
        // Wraps the block without copying it, so the block has to outlive this packet.
        VEZAPacket stored(block.data(), VEZAPacket::StoredFrame{});
        EXPECT_TRUE(stored.isStoredFrame());
        EXPECT_EQ(frameOf(stored), frameOf(built));
        copied = stored;
        moved = std::move(stored);
        VEZAPacket constructed(std::move(copied));
        copied = constructed;
        EXPECT_FALSE(constructed.isStoredFrame());
    }
    // Wiping the block shows that the packets taken from it hold their own bytes; a pointer kept
    // into it would now read zeros.
    std::fill(block.begin(), block.end(), 0);
    EXPECT_EQ(frameOf(copied), frameOf(built));
    EXPECT_EQ(frameOf(moved), frameOf(built));
    EXPECT_FALSE(moved.isStoredFrame());

    VEZAPacket refilled;
    const unsigned char longer[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Puts 4, 9, 2 and 0 bytes into the same packet, so it grows, shrinks and is emptied. A stale
    // length, leftover bytes or an old CRC would differ from the freshly built frame.
    for (const std::vector<unsigned char>& bytes :
         {std::vector<unsigned char>(payload, payload + 4), std::vector<unsigned char>(longer, longer + 9),
          std::vector<unsigned char>(payload, payload + 2), std::vector<unsigned char>()})
    {
        const unsigned char length = static_cast<unsigned char>(bytes.size());
        refilled.assign(3, 5, length, bytes.empty() ? nullptr : bytes.data(), 0);
        EXPECT_EQ(frameOf(refilled), frameOf(VEZAPacket(3, 5, length, bytes.data(), 0)));
        EXPECT_TRUE(refilled.isCRCValid());
    }
    // Its own payload given back to it, as a caller shortening a packet does.
    refilled.assign(3, 5, 9, longer, 0);
    // The source lies inside the packet's own frame, so assign must not free or overwrite it
    // before reading it. The bytes 3, 4, 5 are kept and move to the front of the payload.
    refilled.assign(4, 6, 3, refilled.data() + 2, 0);
    EXPECT_EQ(frameOf(refilled), frameOf(VEZAPacket(4, 6, 3, longer + 2, 0)));
}

namespace {
/// Whether the packet's deadline of 0 ms has passed once that of a packet started after it has (waited for
/// with a generous bound): a packet whose timer runs has, one whose timer never started has not.
bool timesOut(const VEZAPacket& packet)
{
    // Started after packet and with the same deadline of 0, so once this one has expired the other
    // must have too, if its timer runs. That avoids a fixed sleep. The 30 second bound keeps a
    // timer that does not work from hanging the test.
    VEZAPacket later;
    later.set_timeout(0);
    later.start_timer();
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!later.is_timed_out() && std::chrono::steady_clock::now() < bound)
        std::this_thread::yield();
    EXPECT_TRUE(later.is_timed_out()) << "a started deadline of 0 ms never passed";
    return packet.is_timed_out();
}
} // namespace

TEST(VEZAPacket, DeadlinesGoWithThePacketGivenThemAndNeverIntoAStoresBlock)
{
    const unsigned char payload[] = {7, 8, 9, 10};
    const VEZAPacket built(2, 7, 4, payload, 0);
    std::vector<unsigned char> block(frameOf(built));
    const std::vector<unsigned char> blockBefore = block;

    // A stored packet given a deadline takes its own copy of the frame: the store's bytes stay as they
    // were, whatever is done to the packet then.
    VEZAPacket stored(block.data(), VEZAPacket::StoredFrame{});
    EXPECT_EQ(stored.get_timeout(), -1);
    stored.set_timeout(0);
    EXPECT_FALSE(stored.isStoredFrame());
    EXPECT_NE(stored.frame(), block.data());
    EXPECT_EQ(frameOf(stored), frameOf(built));
    EXPECT_EQ(stored.get_timeout(), 0);
    EXPECT_FALSE(stored.is_timed_out()) << "no timer was started";
    stored.start_timer();
    EXPECT_TRUE(timesOut(stored));
    stored.data()[0] = 99;
    EXPECT_EQ(block, blockBefore);

    struct Case
    {
        const char* name;
        bool started; // start_timer() called on the source before it is copied or moved
        bool moved;
        bool expectTimesOut; // after set_timeout(0) on the result
    };
    const Case cases[] = {
        {"a copy starts no timer", true, false, false},
        {"a move takes the start time but not the deadline", true, true, true},
        {"a move of an unstarted packet starts none", false, true, false},
    };
    for (const Case& c : cases)
    {
        VEZAPacket source(2, 7, 4, payload, 0);
        source.set_timeout(60000);
        if (c.started)
            source.start_timer();
        VEZAPacket result = c.moved ? VEZAPacket(std::move(source)) : VEZAPacket(source);
        EXPECT_EQ(result.get_timeout(), -1) << c.name;
        EXPECT_EQ(frameOf(result), frameOf(built)) << c.name;
        // The 60000 did not come along, so a deadline of 0 is set afresh. Whether it passes
        // reveals if a start time was taken over: it is by a move from a started packet, and not
        // by a copy.
        result.set_timeout(0);
        EXPECT_EQ(timesOut(result), c.expectTimesOut) << c.name;
    }

    // A packet moved over keeps its own start time, not the one of the packet moved into it.
    VEZAPacket startedTarget(1, 1, 0, nullptr, 0);
    // Move assignment differs here from the move constructor in the table above. The temporary was
    // never started, yet the packet times out later, counted from the target's own start.
    startedTarget.start_timer();
    startedTarget = VEZAPacket(2, 7, 4, payload, 0);
    EXPECT_EQ(frameOf(startedTarget), frameOf(built));
    EXPECT_EQ(startedTarget.get_timeout(), -1);
    startedTarget.set_timeout(0);
    EXPECT_TRUE(timesOut(startedTarget));

    VEZAPacket unstartedTarget(1, 1, 0, nullptr, 0);
    VEZAPacket startedSource(2, 7, 4, payload, 0);
    startedSource.start_timer();
    // In the opposite case the source's running timer is not passed on, so a caller has to call
    // start_timer on the target after such an assignment.
    unstartedTarget = std::move(startedSource);
    EXPECT_EQ(frameOf(unstartedTarget), frameOf(built));
    unstartedTarget.set_timeout(0);
    EXPECT_FALSE(timesOut(unstartedTarget));

    // A packet left without a frame by a move still takes a deadline.
    VEZAPacket emptied(2, 7, 4, payload, 0);
    VEZAPacket taker(std::move(emptied));
    emptied.set_timeout(0);
    emptied.start_timer();
    EXPECT_EQ(emptied.size(), 0);
    EXPECT_TRUE(timesOut(emptied));
}
