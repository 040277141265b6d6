// Trigger frames on the wire: the escaped form with CRC and end byte, the receivers that cut a byte
// stream back into frames, the request frames built from page numbers and the page packets built from
// read answers.
#include "comm/packets/TriggerFrameReceiver.h"
#include "comm/packets/TriggerFrameFactory.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacketFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace trigger_frame_receiver_tests {

namespace {
using Bytes = std::vector<int>;

Bytes toBytes(const IntArray& values)
{
    return Bytes(values.begin(), values.end());
}

IntArray toArray(const Bytes& bytes)
{
    IntArray array;
    for (int b : bytes)
        array.push_back(b);
    return array;
}

Bytes wireOf(const Bytes& body)
{
    TriggerFrameEx frame;
    frame.setData(toArray(body));
    return toBytes(frame.getEscapedData());
}

/// Feeds every byte; returns the frames the receiver completed with a good CRC.
std::vector<Bytes> receive(TriggerFrameFSMCRC& receiver, const Bytes& stream, int* crcErrors = nullptr)
{
    std::vector<Bytes> frames;
    for (int b : stream)
    {
        if (receiver.parse(static_cast<unsigned char>(b)))
            frames.push_back(toBytes(receiver.getFrame()));
        else if (crcErrors && receiver.getStatus() == TriggerFrameFSMCRC::STATUS_CRC_ERROR)
            ++*crcErrors;
    }
    return frames;
}

/// Pages 1 (ECU id 5, tables 1 and 2), 2 (ECU id 300: no SRAM address), 3 (ECU id 7, config block 13).
void describe(VEZADescriptor& descriptor, bool withEeprom)
{
    descriptor.addPage(1, "r", "w", "VEZA_GET_TABLEDATA", 0);
    descriptor.addQd2EcuId(1, 5);
    descriptor.addVEZATable("VEZA_TABLE_RPM", 0, 4, "1");
    descriptor.addVEZATable("VEZA_TABLE_KPA", 4, 2, "2");
    descriptor.addVEZATableToPage(1, "VEZA_TABLE_RPM");
    descriptor.addVEZATableToPage(1, "VEZA_TABLE_KPA");
    descriptor.addPage(2, "r", "w", "VEZA_GET_TABLEDATA", 0);
    descriptor.addQd2EcuId(2, 300);
    descriptor.addPage(3, "r", "w", "VEZA_GET_CONFIG_1", 0);
    descriptor.addQd2EcuId(3, 7);
    descriptor.addVEZAConfig("VEZA_GET_CONFIG_1", 0, 3, "c");
    if (withEeprom)
        descriptor.addPage(30, "r", "w", "VEZA_GET_TABLEDATA", 1);
}
} // namespace

TEST(TriggerFrameWire, EscapeCrcAndEndByte)
{
    const struct
    {
        Bytes body;
        Bytes wire;
    } cases[] = {
        {{0x04, 0xEF}, {0x04, 0xEF, 0x42, 0xFC, 0x7E}},
        {{0xA0}, {0xA0, 0xBF, 0x38, 0x7E}},
        {{0x7E, 0x7D, 0xF0}, {0x7D, 0x5E, 0x7D, 0x5D, 0xF0, 0x30, 0xCC, 0x7E}},
        {{}, {0xFF, 0xFF, 0x7E}},
        {{0x02, 0x7F}, {0x02, 0x7F, 0x41, 0x30, 0x7E}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wireOf(c.body), c.wire);
}

TEST(TriggerFrameWire, EveryWireFormReadsBackToItsBody)
{
    // Bodies whose bytes or CRC bytes need escaping come through unchanged.
    for (int first = 0; first < 256; ++first)
    {
        const Bytes body = {first, 0x7D, 0x7E, 0xF4};
        TriggerFrameFSMCRC receiver;
        const std::vector<Bytes> frames = receive(receiver, wireOf(body));
        ASSERT_EQ(frames.size(), 1u) << first;
        EXPECT_EQ(Bytes(frames[0].begin(), frames[0].end() - 2), body);
        EXPECT_EQ(receiver.getType(), 0xF4);
    }
}

TEST(TriggerFrameReceivers, EmptyFramesBadEscapesAndStatus)
{
    TriggerFrameFSMCRC receiver;
    int crcErrors = 0;
    EXPECT_TRUE(receive(receiver, {0x7E, 0x7E}, &crcErrors).empty());
    EXPECT_EQ(crcErrors, 2);

    // 7D 7E drops what came so far and ends no frame; the next frame is whole.
    TriggerFrameFSMCRC second;
    crcErrors = 0;
    Bytes stream = {0xA0, 0x7D, 0x7E};
    const Bytes good = wireOf({0x01, 0x20});
    stream.insert(stream.end(), good.begin(), good.end());
    const std::vector<Bytes> frames = receive(second, stream, &crcErrors);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], Bytes({0x01, 0x20, good[2], good[3]}));
    EXPECT_EQ(crcErrors, 0);
    EXPECT_EQ(second.getFrameSize(), 4);
    second.parse(0x10);
    EXPECT_LE(second.getFrameSize(), 1);
}

TEST(TriggerFrameReceivers, ThirdConsecutiveBadFrameThrowsAndAGoodOneResets)
{
    TriggerFrameFSMCRC receiver;
    receiver.m_crcErrorLimit = 3;
    const Bytes bad = {0x01, 0x02, 0x03, 0x7E};
    const Bytes good = wireOf({0xA0});
    receive(receiver, bad);
    receive(receiver, bad);
    receive(receiver, good);
    receive(receiver, bad);
    receive(receiver, bad);
    EXPECT_THROW(receive(receiver, bad), TriggerFrameFSMCRCException);
    EXPECT_THROW(receive(receiver, bad), TriggerFrameFSMCRCException);
}

TEST(TriggerFrameReceivers, EndlessJunkIsBounded)
{
    TriggerFrameFSM receiver;
    for (int i = 0; i < 100000; ++i)
        receiver.parse(0x41);
    EXPECT_LT(receiver.getFrameSize(), 4096);
}

TEST(TriggerFrameFactory, PageFramesAndWrites)
{
    VEZADescriptor descriptor;
    describe(descriptor, true);
    TriggerFrameFactory factory(&descriptor);
    EXPECT_EQ(toBytes(factory.createReadPageTF(1)->getData()), Bytes({0xFF, 0x05, 0xF4}));
    EXPECT_EQ(factory.createReadPageTF(2), nullptr);
    EXPECT_TRUE(factory.createReadPage(2).empty());
    EXPECT_TRUE(factory.createReadPage(99).empty());
    EXPECT_EQ(toBytes(factory.createReadPage(30).at(0)->getData()), Bytes({12, 0xF5}));

    const struct
    {
        int page;
        int offset;
        Bytes body;
    } writes[] = {
        {1, 300, {0xAB, 0x2C, 0x7F, 0x05, 0xFB}},
        {1, 255, {0xAB, 0xFF, 0xFF, 0x05, 0xFB}},
        {30, 3, {0xAB, 0x00, 0xC3, 0xF9}},
    };
    for (const auto& w : writes)
    {
        const TriggerFrameList frames = factory.createWrite(w.page, w.offset, 0xAB);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(toBytes(frames[0]->getData()), w.body);
    }
    EXPECT_TRUE(factory.createWrite(1, 512, 1).empty());
    EXPECT_EQ(TriggerFrameFactory::createWriteEEPROM(192, 64, 1), nullptr);
    EXPECT_NE(TriggerFrameFactory::createWriteEEPROM(4000, 63, 1), nullptr);
    EXPECT_EQ(TriggerFrameFactory::createWriteEEPROM(4040, 56, 1), nullptr);
    const TriggerFrameList burn = TriggerFrameFactory::createBurn();
    ASSERT_EQ(burn.size(), 1u);
    EXPECT_EQ(toBytes(burn[0]->getData()), Bytes({0x04, 0xEF}));
}

TEST(TriggerFrameFactory, ReadAllFramesAndExpectedPagesComeFromOneList)
{
    for (bool eeprom : {false, true})
    {
        VEZADescriptor descriptor;
        describe(descriptor, eeprom);
        TriggerFrameFactory factory(&descriptor);
        const TriggerFrameList frames = factory.createReadAllPage();
        const std::vector<int> pages = factory.readAllPageIds();
        ASSERT_EQ(frames.size(), pages.size());
        EXPECT_EQ(pages, eeprom ? std::vector<int>({1, 3, 30}) : std::vector<int>({1, 3}));
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(toBytes(frames[i]->getData()),
                      toBytes(factory.createReadPage(pages[i]).at(0)->getData()));
    }
}

TEST(TriggerFrameFactory, PageThirtyAsAMemoryPageIsReadFromTheEepromBlockItIsWrittenToWithAllPagesAndAlone)
{
    // As firmware 1.2.23 declares it: page 30 is a memory page at ECU page 12, beside page 31 at 13. Its
    // writes go to the EEPROM, which is where every read of it looks: the SRAM page 12 need not follow.
    VEZADescriptor descriptor;
    describe(descriptor, false);
    descriptor.addPage(30, "s", "S", "VEZA_GET_TABLEDATA", 0);
    descriptor.addQd2EcuId(30, 12);
    descriptor.addPage(31, "e", "E", "VEZA_GET_TABLEDATA", 0);
    descriptor.addQd2EcuId(31, 13);
    TriggerFrameFactory factory(&descriptor);
    std::vector<Bytes> all;
    for (const TriggerFrameExPtr& frame : factory.createReadAllPage())
        all.push_back(toBytes(frame->getData()));
    EXPECT_EQ(all,
              std::vector<Bytes>({{0xFF, 0x05, 0xF4}, {0xFF, 0x07, 0xF4}, {0x0C, 0xF5}, {0xFF, 0x0D, 0xF4}}));
    EXPECT_EQ(factory.readAllPageIds(), std::vector<int>({1, 3, 30, 31}));
    EXPECT_EQ(toBytes(factory.createReadPage(30).at(0)->getData()), Bytes({0x0C, 0xF5}));
    EXPECT_EQ(toBytes(factory.createWrite(30, 5, 0x77).at(0)->getData()), Bytes({0x77, 0x00, 0xC5, 0xF9}));
}

TEST(VEZAPacketFactory, AnEepromBlockReadForAPageLaidOutAsTablesLandsInThatPagesTables)
{
    // Page 30 holds the shared table (id 21); the EEPROM table (id 30) belongs to page 31, whose bytes the
    // block must not overwrite.
    VEZADescriptor descriptor;
    descriptor.addPage(30, "s", "S", "VEZA_GET_TABLEDATA", 0);
    descriptor.addVEZATable("VEZA_TABLE_CONFIG_SHARED", 0, 64, "shared");
    descriptor.addVEZATableToPage(30, "VEZA_TABLE_CONFIG_SHARED");
    descriptor.addPage(31, "e", "E", "VEZA_GET_TABLEDATA", 0);
    descriptor.addVEZATable("VEZA_TABLE_CONFIG_EEPROM", 0, 176, "eeprom");
    descriptor.addVEZATableToPage(31, "VEZA_TABLE_CONFIG_EEPROM");
    VEZAPacketFactory factory(&descriptor);
    Bytes answer;
    for (int i = 0; i < 64; ++i)
        answer.push_back(static_cast<uint8_t>(0x4A + 3 * i));
    answer.push_back(0x0C);
    answer.push_back(0x75);
    TriggerFrameEx frame;
    frame.setData(toArray(answer));
    std::vector<Bytes> packets;
    for (VEZAPacket* p : factory.create(&frame, 30))
    {
        Bytes bytes = {p->getType()};
        bytes.insert(bytes.end(), p->data(), p->data() + p->size());
        packets.push_back(bytes);
        delete p;
    }
    Bytes shared = {5, 21};
    shared.insert(shared.end(), answer.begin(), answer.begin() + 64);
    EXPECT_EQ(packets, std::vector<Bytes>({shared}));
}

TEST(VEZAPacketFactory, PagePacketsFromReadAnswers)
{
    VEZADescriptor descriptor;
    describe(descriptor, true);
    VEZAPacketFactory factory(&descriptor);
    auto packetsOf = [&](const Bytes& body, int page) {
        TriggerFrameEx frame;
        frame.setData(toArray(body));
        VEZAPacketList list = factory.create(&frame, page);
        std::vector<Bytes> packets;
        for (VEZAPacket* p : list)
        {
            Bytes bytes = {p->getType()};
            bytes.insert(bytes.end(), p->data(), p->data() + p->size());
            packets.push_back(bytes);
            delete p;
        }
        return packets;
    };
    EXPECT_EQ(packetsOf({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0xFF, 0x05, 0x74}, 1),
              std::vector<Bytes>({{5, 1, 0x10, 0x11, 0x12, 0x13}, {5, 2, 0x14, 0x15}}));
    // A short answer never lends bytes it did not bring.
    EXPECT_EQ(packetsOf({0x10, 0x11, 0x12, 0x13, 0x14, 0xFF, 0x05, 0x74}, 1),
              std::vector<Bytes>({{5, 1, 0x10, 0x11, 0x12, 0x13}}));
    EXPECT_EQ(packetsOf({1, 2, 3, 4, 0xFF, 0x07, 0x74}, 3), std::vector<Bytes>({{13, 1, 2, 3}}));
    EXPECT_TRUE(packetsOf({0xFF, 0x05, 0x74}, 1).empty());
    EXPECT_TRUE(packetsOf({0x05, 0x74}, 1).empty());
    EXPECT_TRUE(packetsOf({0x01, 0x72}, 1).empty());

    Bytes eeprom(63, 0x33);
    eeprom.push_back(0x75);
    EXPECT_TRUE(packetsOf(eeprom, 30).empty());
    eeprom.back() = 0x33;
    eeprom.push_back(12);
    eeprom.push_back(0x75);
    const std::vector<Bytes> packets = packetsOf(eeprom, 30);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].size(), 66u);
    EXPECT_EQ(packets[0][1], 30);
    EXPECT_EQ(packets[0][2], 0x33);
}

} // namespace trigger_frame_receiver_tests
