// The AIM record protocol: received records and their events, idle ticks and the pending disable, and
// the bounded queue of channel records.
#include "comm/device/AIMParser.h"
#include "comm/packets/PacketEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Recorder : wxEvtHandler
{
    Recorder()
    {
        Bind(wxEVT_INPUT, [this](InputEvent& event) { packets.push_back(event.GetPacket()); });
    }
    void drain()
    {
        while (m_pendingEvents && !m_pendingEvents->IsEmpty())
            ProcessPendingEvents();
    }
    std::vector<VEZAPacket> packets;
};

std::vector<unsigned char> sendNext(AIMParser& parser)
{
    unsigned char buffer[16] = {};
    int length = -1;
    parser.tx(buffer, length);
    return length < 0 ? std::vector<unsigned char>() : std::vector<unsigned char>(buffer, buffer + length);
}
} // namespace

TEST(AIMParser, ReceivesRecordsByteByByteAndInChunks)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<unsigned char>> chunks;
        std::vector<unsigned char> lastResults; // the feed results of the last chunk
        int records;
    };
    const std::vector<Case> cases = {
        {"good record", {{0x05, 0xA3, 0x03, 0xE8, 0x93}}, {0, 2, 3, 4, 5}, 1},
        {"bad checksum", {{0x05, 0xA3, 0x03, 0xE8, 0x94}}, {0, 2, 3, 4, 6}, 0},
        {"stray byte first", {{0x07, 0x05, 0xA3, 0x03, 0xE8, 0x93}}, {0, 0, 2, 3, 4, 5}, 1},
        {"split record", {{0x05, 0xA3}, {0x03}, {0xE8, 0x93}}, {4, 5}, 1},
        {"sign as data, then resync",
         {{0x05, 0xA3, 0xA3, 0x00, 0x00, 0x05, 0xA3, 0x03, 0xE8, 0x93}},
         {0, 2, 3, 4, 6, 0, 2, 3, 4, 5},
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AIMParser feeder(nullptr);
        std::vector<unsigned char> results;
        for (const auto& chunk : c.chunks)
        {
            results.clear();
            for (unsigned char byte : chunk)
                results.push_back(feeder.feed(byte));
        }
        EXPECT_EQ(results, c.lastResults);

        Recorder recorder;
        AIMParser parser(&recorder);
        for (auto chunk : c.chunks)
            parser.rx(chunk.data(), static_cast<int>(chunk.size()));
        recorder.drain();
        ASSERT_EQ(static_cast<int>(recorder.packets.size()), c.records);
        if (c.records == 0)
            continue;
        const VEZAPacket& packet = recorder.packets.front();
        EXPECT_EQ(packet.getHeader(), 0);
        EXPECT_EQ(packet.getType(), VezaTypesHelper::VEZA_AIM);
        ASSERT_EQ(packet.size(), 3);
        EXPECT_EQ(std::vector<unsigned char>(packet.data(), packet.data() + 3),
                  (std::vector<unsigned char>{0x05, 0x03, 0xE8}));
        EXPECT_EQ(parser.getRecord().channel, 0x05);
        EXPECT_EQ(parser.getRecord().checksum, 0x93);
    }
}

TEST(AIMParser, SyncRecordFindsGoodRecordsOrTheSign)
{
    const std::vector<std::pair<std::vector<unsigned char>, int>> cases = {
        {{0x05, 0xA3, 0x03, 0xE8, 0x93}, 5}, {{0xA3, 0x00, 0x00, 0x00, 0x01}, 4},
        {{0x00, 0x01, 0xA3, 0x00, 0x01}, 1}, {{0x00, 0x01, 0x02, 0xA3, 0x01}, 2},
        {{0x00, 0x01, 0x02, 0x03, 0xA3}, 4}, {{0x00, 0x01, 0x02, 0x03, 0x04}, -1},
    };
    for (const auto& [bytes, expected] : cases)
    {
        AIMParser parser(nullptr);
        EXPECT_EQ(parser.syncRecord(bytes.data()), expected) << int(bytes[0]) << ' ' << int(bytes[4]);
    }
}

TEST(AIMParser, PendingDisableTakesEffectOnTheEleventhIdleTick)
{
    AIMParser parser(nullptr);
    unsigned char byte = 0x11;
    for (int i = 0; i < 5; ++i)
        parser.rx(nullptr, 0);
    parser.rx(&byte, 1); // bytes break the run of idle ticks
    parser.disable();
    for (int i = 0; i < 10; ++i)
        parser.rx(nullptr, 0);
    EXPECT_FALSE(parser.isDisabled());
    parser.rx(nullptr, 0);
    EXPECT_TRUE(parser.isDisabled());

    parser.enable();
    for (int i = 0; i < 11; ++i)
        parser.rx(nullptr, 0);
    EXPECT_FALSE(parser.isDisabled()) << "the request was used up";

    parser.disable();
    parser.reset();
    for (int i = 0; i < 11; ++i)
        parser.rx(nullptr, 0);
    EXPECT_FALSE(parser.isDisabled()) << "reset drops a pending request";
    EXPECT_EQ(parser.type(), 15);
    EXPECT_FALSE(parser.hasError());
}

TEST(AIMParser, SendsQueuedChannelRecordsInOrderOnePerChannel)
{
    AIMParser parser(nullptr);
    parser.channelValues()[5] = 1000;
    parser.channelValues()[7] = 0x1A3;
    parser.channelValues()[9] = 0x12345; // only the low 16 bits go out

    parser.sendChannel(4); // no value: nothing queued
    EXPECT_TRUE(sendNext(parser).empty()) << "empty queue leaves length untouched";

    parser.sendChannel(5);
    parser.sendChannel(7);
    parser.sendChannel(9);
    parser.channelValues()[5] = 1001;
    parser.sendChannel(5); // replaces the unsent older value and goes to the back
    EXPECT_EQ(parser.queuedCount(), 3u);

    using Bytes = std::vector<unsigned char>;
    EXPECT_EQ(sendNext(parser), (Bytes{0x07, 0xA3, 0x01, 0xA3, 0x4E}));
    EXPECT_EQ(sendNext(parser), (Bytes{0x09, 0xA3, 0x23, 0x45, 0x14}));
    EXPECT_EQ(sendNext(parser), (Bytes{0x05, 0xA3, 0x03, 0xE9, 0x94}));
    EXPECT_TRUE(sendNext(parser).empty());

    for (int i = 0; i < 1000; ++i)
        parser.sendChannel(7);
    EXPECT_EQ(parser.queuedCount(), 1u);

    TxData data(4u);
    data.data[0] = 0xFF, data.data[1] = 0x02, data.data[2] = 0x03;
    EXPECT_EQ(AIMParser::setSum(&data), 4);
    EXPECT_EQ(data.data[3], 0x04);
}
