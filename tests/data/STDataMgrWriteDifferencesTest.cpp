// Writing the differences of the edited copy after a reconnect: the device copy takes the bytes as they
// are sent and the ECU's page confirms them, a page without them brings the ECU's values back, a silent ECU
// is read back, and without a link the edited bytes survive replayed pages.
#include "comm/packets/VEZADescriptor.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {
class WriteDifferencesTest : public ::testing::Test
{
protected:
    WriteDifferencesTest()
        : edited(symbols.table, &layout), device(symbols.table, &layout), io(&sink, nullptr)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        edited.setRawData(5, 1, 30, USER);
        edited.setRawData(6, 1, 31, USER);
        list[1].insert(30);
        list[1].insert(31);
    }
    /// A page-1 block packet of 32 bytes: zeros with the given bytes.
    static VEZAPacket page1(const std::map<int, unsigned char>& bytes)
    {
        std::vector<unsigned char> payload(32, 0);
        for (const auto& b : bytes)
            payload[b.first] = b.second;
        return makePacket(13, payload);
    }

    VEZADescriptor layout;
    Symbols symbols;
    STDataModelSerial edited;
    STDataModelSerial device;
    RecordingSink sink;
    STDataIOSIPR io;
    STDataMgrFacade mgr;
    IntToIntSetHash list;
};
} // namespace

TEST_F(WriteDifferencesTest, DeviceCopyFollowsTheEcusPage)
{
    struct Case
    {
        std::map<int, unsigned char> answer;
        unsigned char edited30, edited31;
    };
    // Taken: both copies agree. Not taken: the ECU's bytes are shown again.
    for (const Case& c : {Case{{{30, 5}, {31, 6}}, 5, 6}, Case{{{30, 5}, {31, 9}}, 5, 9}})
    {
        mgr.setLinkState(true, true);
        edited.setRawData(5, 1, 30, USER);
        edited.setRawData(6, 1, 31, USER);
        device.clear();
        sink.commands.clear();
        mgr.requestWriteDifferences(list);
        ASSERT_EQ(sink.all<WritePageCommand>().size(), 2u);
        EXPECT_TRUE(sink.all<BurnCommand>().empty()) << "a write burnt";
        EXPECT_EQ(device.getRawData(1, 30), 5);
        EXPECT_EQ(device.getRawData(1, 31), 6);

        mgr.process(page1(c.answer));
        if (c.answer.at(31) != 6)
        {
            // A page without the bytes may have been read before the write: it is read again behind it,
            // and only that answer shows the ECU's bytes again.
            EXPECT_EQ(edited.getRawData(1, 31), 6);
            EXPECT_EQ(sink.all<ReadPageCommand>().size(), 1u);
            mgr.process(page1(c.answer));
        }
        EXPECT_EQ(device.getRawData(1, 30), c.answer.at(30));
        EXPECT_EQ(edited.getRawData(1, 30), c.edited30);
        EXPECT_EQ(edited.getRawData(1, 31), c.edited31);
        sink.commands.clear();
        mgr.checkTimeouts(wxGetLocalTimeMillis() + 10 * STDataMgrFacade::WRITE_CONFIRM_TIMEOUT_MS);
        EXPECT_TRUE(sink.all<ReadPageCommand>().empty());
    }
}

TEST_F(WriteDifferencesTest, SilentEcuIsReadBackAndEditsStayShielded)
{
    mgr.setLinkState(true, true);
    mgr.requestWriteDifferences(list);
    sink.commands.clear();
    mgr.checkTimeouts(wxGetLocalTimeMillis() + STDataMgrFacade::WRITE_CONFIRM_TIMEOUT_MS + 1);
    const auto reads = sink.all<ReadPageCommand>();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0]->page, 1);

    // The link goes before any answer: the edited bytes stay and replayed pages keep off them.
    mgr.setLinkState(true, false);
    mgr.process(page1({}));
    EXPECT_EQ(edited.getRawData(1, 30), 5);
    EXPECT_EQ(edited.getRawData(1, 31), 6);
    EXPECT_EQ(device.getRawData(1, 30), 0) << "an unconfirmed write still counts as taken";
}

TEST_F(WriteDifferencesTest, WithoutAnIoTheEditedValuesAreTheDeviceCopy)
{
    mgr.setInput(nullptr);
    mgr.requestWriteDifferences(list);
    EXPECT_TRUE(sink.commands.empty());
    EXPECT_EQ(device.getRawData(1, 30), 5);
    EXPECT_EQ(device.getRawData(1, 31), 6);
}

TEST_F(WriteDifferencesTest, TheWrittenBytesWaitUnburntForTheUsersBurn)
{
    Symbol& written = symbols.scalar("d", 1, 30, 1);
    mgr.setLinkState(true, true);
    mgr.requestWriteDifferences(list);
    mgr.process(page1({{30, 5}, {31, 6}}));
    EXPECT_TRUE(sink.all<BurnCommand>().empty());
    EXPECT_EQ(mgr.getDataFromDeviceModel(written, 0, 0), 5) << "not in the ECU's RAM";
    EXPECT_EQ(mgr.getDataFromBurntModel(written, 0, 0), 0) << "shown burnt";
    EXPECT_FALSE(mgr.m_burningQueue.empty()) << "nothing waits for a burn";

    mgr.requestBurn();
    EXPECT_EQ(sink.all<BurnCommand>().size(), 1u);
    EXPECT_EQ(mgr.getDataFromBurntModel(written, 0, 0), 5);
    EXPECT_TRUE(mgr.m_burningQueue.empty());
}
