// Synthetic packet generator: parameter limits, the stream's shape and times, channel encoding within
// the data area, and channels that read other channels.
#include "data/VezaPacketGenerator.h"
#include "data/symbols/SymbolMgr.h"

#include <gtest/gtest.h>

namespace {
class GeneratorTest : public ::testing::Test
{
protected:
    // The generators are locals of the test bodies and hold a pointer to this registry, so they
    // are gone before the registry is cleared here.
    ~GeneratorTest() override { registry.clear(); }
    // The caller gets what addSymbol returns, not the new object: for a name already registered
    // the manager keeps the old object and returns that one.
    Symbol* channel(const wxString& name, int offset, int size = 1, double scale = 1)
    {
        auto* s = new Symbol;
        s->setBasic(name, "", false, 0, offset);
        s->setType(false, size, false);
        s->setFormat(scale, 0, 0, 0, 0);
        s->m_source = 1;
        return registry.addSymbol(s);
    }
    static wxVariantHash params(long seconds, long perSecond)
    {
        wxVariantHash p;
        p["logLengthInSec"] = seconds;
        p["packetPerSecond"] = perSecond;
        return p;
    }
    // Channel offsets count from the fourth payload byte. With a record payload of 78 bytes that
    // leaves 75 bytes, offsets 0 to 74.
    static const unsigned char* channelData(const VEZAPacket& packet) { return packet.data() + 3; }

    SymbolMgr registry;
};
} // namespace

TEST_F(GeneratorTest, ParametersAreBounded)
{
    VezaPacketGenerator generator(&registry);
    struct Case
    {
        long perSecond, seconds;
        int expectedPerSecond, expectedSeconds;
    };
    // Zero is raised to 1 for both parameters, but a rate of -5 comes back as the upper limit 64,
    // like 100 does. A length of 128 is cut to 120.
    for (const Case& c : {Case{0, 0, 1, 1}, Case{-5, 1, 64, 1}, Case{100, 128, 64, 120}})
    {
        const auto packets = generator.createVezaPackets(params(c.seconds, c.perSecond), StringHash());
        EXPECT_EQ(generator.getPacketPerSecond(), c.expectedPerSecond);
        EXPECT_EQ(generator.getLogLengthInSec(), c.expectedSeconds);
        // Each step yields a time packet followed by a record, hence the factor of two.
        EXPECT_EQ(packets.size(), 2u * c.expectedPerSecond * c.expectedSeconds);
    }
}

TEST_F(GeneratorTest, DefaultStreamAndTimes)
{
    channel("zero", 0);
    VezaPacketGenerator generator(&registry);
    const auto packets = generator.createVezaPackets(wxVariantHash(), StringHash());
    ASSERT_EQ(packets.size(), 2u * 1920);
    // Without parameters the steps are 1/32 s apart and the time is cut to whole milliseconds:
    // step 3 is 93.75 and gives 93, step 5 is 156.25 and gives 156. The 1920 steps therefore cover
    // 60 seconds.
    const std::vector<int> times = {0, 31, 62, 93, 125, 156};
    for (size_t step = 0; step < times.size(); ++step)
    {
        const VEZAPacket& time = packets[2 * step];
        ASSERT_EQ(time.getType(), 147);
        ASSERT_EQ(time.size(), 4);
        // The four time bytes are big-endian, highest byte first.
        const int ms =
            (time.data()[0] << 24) | (time.data()[1] << 16) | (time.data()[2] << 8) | time.data()[3];
        EXPECT_EQ(ms, times[step]);
        const VEZAPacket& record = packets[2 * step + 1];
        EXPECT_EQ(record.getType(), 7);
        EXPECT_EQ(record.size(), 78);
        EXPECT_EQ(record.data()[2], 1);
        EXPECT_TRUE(record.isCRCValid());
    }
    EXPECT_EQ(channelData(packets[11])[0], 0);
}

// With scale 0.5 the value 300 becomes raw 600 and is clamped to 255, while -3 becomes -6 and is
// clamped to 0. The two-byte channel at offset 74 has room for its high byte alone: 4660 is
// 0x1234, so 0x12 lands in the last data byte.
TEST_F(GeneratorTest, ChannelsAreEncodedInsideTheDataArea)
{
    channel("big", 0, 1, 0.5);
    channel("neg", 1, 1, 0.5);
    channel("edge", 74, 2);
    VezaPacketGenerator generator(&registry);
    StringHash expressions;
    expressions["big"] = "{300}";
    expressions["neg"] = "{-3}";
    expressions["edge"] = "{4660}";
    const auto packets = generator.createVezaPackets(params(1, 1), expressions);
    ASSERT_EQ(packets.size(), 2u);
    const unsigned char* data = channelData(packets[1]);
    EXPECT_EQ(data[0], 255);
    EXPECT_EQ(data[1], 0);
    EXPECT_EQ(data[74], 0x12);
}

TEST_F(GeneratorTest, ChannelsReadTheChannelsTheyDependOn)
{
    channel("a", 0);
    channel("b", 1);
    channel("c", 2);
    channel("d", 3);
    VezaPacketGenerator generator(&registry);
    StringHash expressions;
    expressions["a"] = "time / 10";
    expressions["b"] = "a * 2";
    expressions["c"] = "d + 1";
    // c and d read each other, so no order of evaluation can satisfy both, and each is expected to
    // stay 0. The chain from time through a to b still works: 250 / 10 = 25, then 25 * 2 = 50.
    expressions["d"] = "c + 1";
    const auto packets = generator.createVezaPackets(params(1, 4), expressions);
    ASSERT_EQ(packets.size(), 8u);
    const unsigned char* data = channelData(packets[3]); // step 1: 250 ms
    EXPECT_EQ(data[0], 25);
    EXPECT_EQ(data[1], 50);
    EXPECT_EQ(data[2], 0);
    EXPECT_EQ(data[3], 0);
}
