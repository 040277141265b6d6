// The memory-layout descriptor, the read-command helper, the [SRAM] printer and page packets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacketHelper.h"
#include "tests/support/LogCapture.h"

namespace descriptor_tests {

namespace {
using Bytes = std::vector<unsigned char>;

std::vector<int> ints(const wxArrayInt& array)
{
    return std::vector<int>(array.begin(), array.end());
}

/// Takes the packets out of the list, deleting them as their receiver must.
std::vector<Bytes> take(VEZAPacketList list)
{
    std::vector<Bytes> frames;
    for (VEZAPacket* packet : list)
    {
        frames.emplace_back(packet->data(), packet->data() + packet->size());
        // The type goes in front of the payload, so an expected frame reads as type, then payload;
        // for a table the payload begins with the subtype. The bytes are copied before the packet
        // is deleted.
        frames.back().insert(frames.back().begin(), packet->getType());
        delete packet;
    }
    return frames;
}

// Takes ownership of data and frees it. A null pointer shows up as the single byte 0xEE, so a
// command that was refused fails as a mismatch and not as a crash.
Bytes bytesOf(TxData* data)
{
    std::unique_ptr<TxData> owned(data);
    return owned ? Bytes(owned->data, owned->data + owned->size) : Bytes{0xEE};
}
} // namespace

TEST(VEZADescriptor, PagesAndTheirOrder)
{
    LogCapture log;
    VEZADescriptor descriptor;
    // The last argument sorts pages into two groups. getPageNumber(i) walks group 0 in the order
    // of adding and not by id, so 3 comes before 1 and page 7 is passed over. getPageCount takes
    // the group, or 2 for both together.
    descriptor.addPage(3, "r3", "w3", "VEZA_GET_TABLEDATA", 0);
    descriptor.addPage(7, "r7", "", "veza_get_config_1", 1);
    descriptor.addPage(1, "r1", "w1", "SOMETHING_ELSE", 0);
    EXPECT_EQ(descriptor.getPageNumber(0), 3);
    EXPECT_EQ(descriptor.getPageNumber(1), 1);
    EXPECT_EQ(descriptor.getPageNumber(2), -1);
    EXPECT_EQ(descriptor.getPageNumber(-1), -1);
    EXPECT_EQ(descriptor.getPageCount(0), 2);
    EXPECT_EQ(descriptor.getPageCount(1), 1);
    EXPECT_EQ(descriptor.getPageCount(2), 3);
    // The lower-case command name is still matched and gives 13. An unknown name gives type 0, and
    // an unknown page gives -1.
    EXPECT_EQ(descriptor.getPageType(7), 13);
    EXPECT_EQ(descriptor.getPageType(1), 0);
    EXPECT_EQ(descriptor.getPageType(99), -1);
    EXPECT_EQ(ints(descriptor.getPages(13, 13)), std::vector<int>{7});
    EXPECT_EQ(descriptor.getPageReadCommand(3), "r3");
    EXPECT_EQ(descriptor.getPageWriteCommand(99), "");

    descriptor.addVEZATable("VEZA_TABLE_VE", 10, 20, "ve");
    descriptor.addVEZATableToPage(3, "veza_table_ve");
    descriptor.addVEZATableToPage(3, "VEZA_TABLE_NOT_THERE");
    descriptor.addVEZATableToPage(42, "VEZA_TABLE_IGN");
    EXPECT_FALSE(descriptor.isPageExist(42)) << "no page is made up for an undeclared id";
    EXPECT_EQ(descriptor.getSize(5, 3), -1);
    EXPECT_EQ(ints(descriptor.getTables(3)), std::vector<int>{5});
    EXPECT_EQ(ints(descriptor.getPages(5, 5)), std::vector<int>{3});
    EXPECT_EQ(descriptor.getOffset(5, 5), 10);
    EXPECT_EQ(descriptor.getSize(5, 5), 20);
    EXPECT_EQ(descriptor.getConfigFileID(5, 5), "ve");
    descriptor.addVEZATable("VEZA_TABLE_IGN", 30, 30, "ign");
    descriptor.addVEZATableToPage(3, "VEZA_TABLE_IGN");
    // The sizes are added up, 20 + 30, without regard to the offsets: the last table ends at 60,
    // yet the page size is 50.
    EXPECT_EQ(descriptor.getPageSize(3), 50);
    EXPECT_EQ(descriptor.getPageSize(99), 0);
    descriptor.addVEZAConfig("VEZA_GET_CONFIG_1", 0, 100, "cfg1");
    EXPECT_EQ(descriptor.getPageSize(7), 100);
    EXPECT_EQ(descriptor.getConfigPageSize(7), 100);
    EXPECT_EQ(descriptor.getConfigPageSize(3), 0);

    descriptor.addQd2EcuId(3, 2);
    descriptor.addQd2EcuId(99, 2);
    EXPECT_EQ(descriptor.getEcuPageId(3), 2);
    EXPECT_EQ(descriptor.getEcuPageId(1), -1);
    EXPECT_EQ(descriptor.getQdPageNo(2), 3);
    EXPECT_EQ(descriptor.getQdPageNo(5), -1);

    // The new record starts without tables, so they must be added to the page again, while the
    // page keeps its first place in the order.
    descriptor.addPage(3, "again", "w", "VEZA_GET_TABLEDATA", 0);
    EXPECT_TRUE(descriptor.getTables(3).empty()) << "a page added again replaces its record";
    EXPECT_EQ(descriptor.getPageNumber(0), 3);

    descriptor.addRealTimePage("A", "VEZA_RT_MT_NORMAL");
    // Unlike the table names above, these names are matched with case. The lower-case one is
    // refused with a log entry, so the command stays A.
    descriptor.addRealTimePage("B", "veza_rt_mt_normal");
    EXPECT_EQ(descriptor.getMTReadRealTimeCommand(1), "A");
    EXPECT_EQ(descriptor.getMTReadRealTimeCommand("VEZA_RT_MT_NORMAL"), "A");
    EXPECT_EQ(descriptor.getMTReadRealTimeCommand("nothing"), "");
    EXPECT_EQ(log.count("pageNo: 3, table: VEZA_TABLE_NOT_THERE"), 1);
    EXPECT_EQ(log.count("Page not found! ( id = 99 )"), 1);
    EXPECT_EQ(log.count("INVALID PAGETYPE - pageNo: 99"), 1);
    EXPECT_EQ(
        log.count("VEZADescriptor::addRealTimePage() - VezaSensorType not found for ->veza_rt_mt_normal<-"),
        1);

    descriptor.m_burnCommand = "B";
    descriptor.clear();
    EXPECT_EQ(descriptor.getPageCount(2), 0);
    EXPECT_EQ(descriptor.getVezaTableCount(), 0);
    EXPECT_EQ(descriptor.m_burnCommand, "");
    descriptor.addRealTimePage("C", "VEZA_RT_MT_EXT");
    EXPECT_EQ(descriptor.getMTReadRealTimeCommand(2), "C") << "the kind names survive clear";
}

// Text starting with 0x or 0X is a hex number cut to its low byte, 0x152 giving 0x52; other text
// is sent character by character. A last argument of 2 appends a full stop, 0x2E, and 1 does not.
// Empty text or bad hex digits give null, which a caller must check for.
TEST(VEZADescriptor, ReadCommands)
{
    EXPECT_EQ(bytesOf(VezaDescHelper::getPageReadCommand("0x52", 2)), (Bytes{0x52, 0x2E}));
    EXPECT_EQ(bytesOf(VezaDescHelper::getPageReadCommand("0X152", 1)), (Bytes{0x52}));
    EXPECT_EQ(VezaDescHelper::getPageReadCommand("0xZZ", 1), nullptr);
    EXPECT_EQ(bytesOf(VezaDescHelper::getPageReadCommand("abc", 2)), (Bytes{'a', 'b', 'c', '.'}));
    EXPECT_EQ(VezaDescHelper::getPageReadCommand("", 2), nullptr);
    EXPECT_EQ(bytesOf(VezaDescHelper::getPageReadCommand(0xF4, "0x03", 2)), (Bytes{0xF4, 0x03, 0x2E}));
    EXPECT_EQ(VezaDescHelper::getPageReadCommand(0xF4, "", 2), nullptr);
    EXPECT_EQ(bytesOf(VezaDescHelper::getPageReadCommand(0xF4, 2, 1)), (Bytes{0xF4, 0x02}));
}

TEST(VEZADescriptor, SramSectionText)
{
    SramSection section;
    section.readRealtimeEnabled = true;
    section.maxVezaPacketLength = 200;
    section.maxReadSramLength = 64;
    section.maxReadSramTryCunt = 3;
    SramRealtimeStruct rt;
    rt.name = "rt";
    rt.refreshRate = 10;
    rt.address = 0x1A2;
    rt.size = 8;
    // One packet made of two reads of 4 bytes, together the size of 8. The printed counts follow
    // these nested lists, and addresses are padded to four hex digits, 0x1A2 becoming 01A2.
    rt.vezaPacketParts = {{{0x1A2, 4}, {0x1B0, 4}}};
    section.realtimeStructs.push_back(rt);
    EXPECT_EQ(
        SramSectionPrinter::print(section),
        "[SRAM]\n\treadRealtimeEnabled = 1\n\tmaxVezaPacketLength = 200\n\tmaxReadSramLength = 64\n"
        "\tmaxReadSramTryCunt = 3\n\tSramRealtimeStructCount = 1\n\t\tname = rt\n\t\t\trefreshRate = 10\n"
        "\t\t\taddress = 01A2\n\t\t\tsize = 8\n\t\t\tvezaPacketParts = 1\n\t\t\t\tsramReadParts = 2\n"
        "\t\t\t\t\taddress = 01A2, size = 4\n\t\t\t\t\taddress = 01B0, size = 4\n");
}

TEST(VEZAPacketHelper, PagesCutIntoPackets)
{
    VEZADescriptor descriptor;
    descriptor.addPage(2, "r", "w", "VEZA_GET_TABLEDATA", 0);
    descriptor.addVEZATable("VEZA_TABLE_RPM", 0, 4, "rpm");
    descriptor.addVEZATableToPage(2, "VEZA_TABLE_RPM");
    // This table joins the page before it has an offset and a size. Those are looked up when the
    // packets are cut, so the later addVEZATable call is enough to bring it in.
    descriptor.addVEZATableToPage(2, "VEZA_TABLE_KPA");
    unsigned char page[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
    EXPECT_EQ(take(VEZAPacketHelper::createVEZAPackets(descriptor, page, 2)),
              (std::vector<Bytes>{{5, 1, 0x10, 0x11, 0x12, 0x13}}))
        << "a table without a size is skipped";
    descriptor.addVEZATable("VEZA_TABLE_KPA", 4, 2, "kpa");
    EXPECT_EQ(take(VEZAPacketHelper::createVEZAPackets(descriptor, page, 2)),
              (std::vector<Bytes>{{5, 1, 0x10, 0x11, 0x12, 0x13}, {5, 2, 0x14, 0x15}}));
    // Here 5 is the number of bytes received. VEZA_TABLE_KPA covers bytes 4 and 5 and needs 6 of
    // them, so VEZA_TABLE_RPM alone is passed on.
    EXPECT_EQ(take(VEZAPacketHelper::createVEZAPackets(descriptor, page, 5, 2)),
              (std::vector<Bytes>{{5, 1, 0x10, 0x11, 0x12, 0x13}}))
        << "a short answer: the cut table is left out";
    EXPECT_TRUE(take(VEZAPacketHelper::createVEZAPackets(descriptor, page, 9)).empty());

    descriptor.addPage(4, "r", "w", "VEZA_GET_CONFIG_1", 0);
    // Offset 50 plus size 100 would run to 150, past the 120-byte buffer, so applying the offset
    // to this block would read beyond its end.
    descriptor.addVEZAConfig("VEZA_GET_CONFIG_1", 50, 100, "cfg");
    std::vector<unsigned char> config(120);
    for (size_t i = 0; i < config.size(); ++i)
        config[i] = static_cast<unsigned char>(i);
    const std::vector<Bytes> one = take(VEZAPacketHelper::createVEZAPackets(descriptor, config.data(), 4));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), 101u);
    EXPECT_EQ(one[0][0], 13);
    EXPECT_EQ(one[0][1], 0) << "the block is taken from the start of the page, whatever its offset";
    // With 99 bytes received the block of 100 is one short, and no partial packet is made.
    EXPECT_TRUE(take(VEZAPacketHelper::createVEZAPackets(descriptor, config.data(), 99, 4)).empty());

    // A frame states its payload length in one byte, so 300 cannot fit. The 400-byte buffer rules
    // out a short answer as the reason, and the two packets that remain are the tables of 4 and 2
    // bytes.
    descriptor.addVEZATable("VEZA_TABLE_VE", 0, 300, "ve");
    descriptor.addVEZATableToPage(2, "VEZA_TABLE_VE");
    std::vector<unsigned char> big(400);
    EXPECT_EQ(take(VEZAPacketHelper::createVEZAPackets(descriptor, big.data(), 2)).size(), 2u)
        << "a table too large for one packet is refused";
}

} // namespace descriptor_tests
