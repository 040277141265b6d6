// The converter of recorded trigger-frame answer streams into block logs: the output name, the order of
// the details, page flags, realtime and GPS packets, progress, and a replay of the block log that gives
// the realtime packets the live link gives for the same answers.
#include "comm/device/tframe/RealtimeHandler.h"
#include "comm/device/tframe/TriggerFrameCommunicationController.h"
#include "comm/device/tframe/TriggerFrameToVezaLogConverter.h"
#include "comm/packets/QuorLogReader.h"
#include "parsers/MTConfigData.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"
#include "tests/support/SimTriggerFrameEcu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {
using Bytes = SimTriggerFrameEcu::Bytes;

Bytes realtime(int seed)
{
    Bytes body;
    for (int i = 0; i < 20; ++i)
        body.push_back(static_cast<uint8_t>(seed + i));
    body.push_back(0x20);
    return body;
}

struct Progress : ObserverBase
{
    void notify(int current, int total) override { calls.emplace_back(current, total); }
    std::vector<std::pair<int, int>> calls;
};

struct ConverterFixture : ::testing::Test
{
    std::string record(const std::vector<Bytes>& bodies) const
    {
        std::string stream;
        for (const Bytes& body : bodies)
        {
            const Bytes wire = SimTriggerFrameEcu::wire(body);
            stream.append(wire.begin(), wire.end());
        }
        return stream;
    }

    std::unique_ptr<TriggerFrameToVezaLogConverter> converter()
    {
        return std::make_unique<TriggerFrameToVezaLogConverter>(
            [](const FirmwareInfo&, MTConfigData& data) { describeEcu(data.getVEZADescriptor(), false); });
    }

    TempDir dir;
};
} // namespace

TEST_F(ConverterFixture, RecordingReplaysToTheLinksRealtimePackets)
{
    // ECU ids 5 and 6 are flagged; 4 flags in the third group of the page list.
    const std::vector<Bytes> realtimeAnswers = {realtime(1), realtime(2), realtime(3)};
    std::vector<Bytes> bodies = {
        ecuDetailBody("v7.1_u012345", 3),
        ecuDetailBody("2011-11-24 15:15", 2),
        ecuDetailBody("QUOR v1.1.98", 5),
        ecuDetailBody("QuorK7, 1.2.23", 4),
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0x78},
        {1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 5, 0x74},
        {9, 9, 9, 9, 9, 9, 9, 9, 0xFF, 6, 0x74}};
    bodies.insert(bodies.end(), realtimeAnswers.begin(), realtimeAnswers.end());
    bodies.push_back({18, 126, 19, 136, 0, 10, 0, 20, 1, 0, 50, 5, 3, 1, 2, 3, 4, 0, 0x30});
    bodies.push_back({1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 5, 0x74});
    const wxString input = dir.write("drive.bin", record(bodies));

    auto conv = converter();
    Progress progress;
    conv->m_observers.Add(&progress);
    const wxString output = conv->convert(input);
    EXPECT_EQ(output, dir.file("v7.1_u012345-drive.bin").BeforeLast('.') + ".quorlog");
    EXPECT_EQ(conv->getFirmwareInfo().getFirmwareVersionText(), "1.2.23");
    EXPECT_EQ(progress.calls.size(), bodies.size() + 1);
    conv.reset();

    // The same answers through the live realtime handler.
    EventRecorder live;
    TriggerFrameCommunicationController queue(nullptr);
    RealtimeHandler handler(&live, &queue);
    for (const Bytes& body : realtimeAnswers)
        handler.onReceiveTriggerFrame(frameOf(Body(body.begin(), body.end())));
    std::vector<std::vector<int>> expected;
    for (const auto& r : live.ofType(wxEVT_INPUT))
        if (r.packetType == 7)
            expected.push_back(r.payload);

    QuorLogReader reader;
    reader.SetInputFile(output);
    ASSERT_EQ(reader.ParseHeader(), 0);
    std::vector<std::vector<int>> replayed;
    std::vector<int> types;
    VEZAPacket packet;
    while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
    {
        types.push_back(packet.getType());
        if (packet.getType() == 7 && packet.getSubType() == 1)
            replayed.push_back(std::vector<int>(packet.data(), packet.data() + packet.size()));
        if (packet.getType() == 7 && packet.getSubType() == 32)
        {
            EXPECT_EQ(std::vector<int>(packet.data() + 3, packet.data() + 7),
                      std::vector<int>({2, 210, 109, 104}));
        }
    }
    EXPECT_EQ(replayed, expected);
    EXPECT_EQ(types, std::vector<int>({5, 5, 13, 7, 7, 7, 7}));
}

TEST_F(ConverterFixture, UnreadableAndEmptyInputs)
{
    auto conv = converter();
    Progress progress;
    conv->m_observers.Add(&progress);
    EXPECT_TRUE(conv->convert(dir.file("missing.bin")).empty());
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_TRUE(conv->convert(dir.write("empty.bin", "")).empty());
    EXPECT_EQ(progress.calls, (std::vector<std::pair<int, int>>{{1, 1}}));

    // Short and malformed frames of every kind are refused without reading past them.
    auto other = converter();
    const std::string stream = record({{0x72},
                                       {0x01, 0x72},
                                       ecuDetailBody("A", 3),
                                       ecuDetailBody("B", 2),
                                       ecuDetailBody("C", 5),
                                       ecuDetailBody("D", 4),
                                       {0x78},
                                       {0x74},
                                       {0x20},
                                       {0x30},
                                       {1, 0x30}});
    EXPECT_FALSE(other->convert(dir.write("short.bin", stream)).empty());
}
