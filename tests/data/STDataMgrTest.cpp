// Configuration-data manager: queues and the exact write and burn requests online, confirmation of
// writes by read-back, the offline shield of whole elements, and the refresh gate of the page-refresh
// markers per manager.
#include "data/STDataMgr.h"
#include "comm/packets/VEZADescriptor.h"
#include "config/ErrorPresenter.h"
#include "data/STDataIO.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/RecordingSink.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {
class CountingViewer : public STDataViewerBase
{
public:
    void update() override { ++updates; }
    void requestRead() override
    {
        for (int page : pages)
            m_dataMgr->m_pagesToRead.insert(page);
    }
    void updateModel() override {}
    void requestWrite() override {}
    int updates = 0;
    std::vector<int> pages;
};

class BurnCounter : public onBurnListenerIF
{
public:
    void onBurn() override { ++burns; }
    int burns = 0;
};

class STDataMgrTest : public ::testing::Test
{
protected:
    STDataMgrTest() : edited(symbols.table, &layout), device(symbols.table, &layout), io(&sink, nullptr)
    {
        // A configuration block packet (type 13) fills page 1 from offset 0.
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        table = &symbols.array("t", 1, 0, 4, 2);
        wide = &symbols.scalar("w", 1, 20, 2);
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        mgr.setBurnListener(&burns);
        mgr.RegisterViewer(&viewer);
        deliverPendingEvents();
    }
    ~STDataMgrTest() override { mgr.UnregisterAll(false); }

    /// A page-1 block packet holding the device copy's bytes with the given changes.
    VEZAPacket page1(const std::map<int, unsigned char>& changes = {})
    {
        std::vector<unsigned char> bytes(device.getRawBuffer(1), device.getRawBuffer(1) + 32);
        for (const auto& change : changes)
            bytes[change.first] = change.second;
        return makePacket(13, bytes);
    }
    int refreshes()
    {
        deliverPendingEvents();
        const int count = viewer.updates;
        viewer.updates = 0;
        return count;
    }
    bool queued(const StringToIntSetH& queue, const wxString& name)
    {
        return queue.find(name) != queue.end();
    }

    VEZADescriptor layout;
    Symbols symbols;
    Symbol* table;
    Symbol* wide;
    STDataModelSerial edited;
    STDataModelSerial device;
    RecordingSink sink;
    STDataIOSIPR io;
    BurnCounter burns;
    CountingViewer viewer;
    STDataMgrFacade mgr;
};
} // namespace

TEST_F(STDataMgrTest, OnlineWriteSendsEachByteThenOneBurn)
{
    mgr.setLinkState(true, true);
    mgr.setModelData(*wide, 0, 0, 0);
    EXPECT_TRUE(mgr.m_writingQueue.empty());

    mgr.setModelData(*wide, 0, 0, 0x1234);
    ASSERT_TRUE(queued(mgr.m_writingQueue, "w"));
    mgr.requestWrite(*wide, 0, 0);
    const auto writes = sink.all<WritePageCommand>();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0]->page, 1u);
    EXPECT_EQ(writes[0]->offset, 20u);
    EXPECT_EQ(writes[0]->value, 0x12);
    EXPECT_EQ(writes[1]->offset, 21u);
    EXPECT_EQ(writes[1]->value, 0x34);
    EXPECT_FALSE(queued(mgr.m_writingQueue, "w"));
    EXPECT_TRUE(queued(mgr.m_burningQueue, "w"));
    // The device copy takes the value as it is sent; the ECU's page has yet to confirm it.
    EXPECT_TRUE(queued(mgr.getUnconfirmedWrites(), "w"));
    EXPECT_EQ(device.getRawData(1, 20), 0x12);
    EXPECT_EQ(device.getRawData(1, 21), 0x34);
    sink.commands.clear();
    mgr.requestWrite(*wide, 0, 0);
    EXPECT_TRUE(sink.all<WritePageCommand>().empty()) << "a written value was sent again";

    mgr.requestBurn();
    EXPECT_EQ(sink.all<BurnCommand>().size(), 1u);
    EXPECT_TRUE(mgr.m_burningQueue.empty());
    EXPECT_EQ(burns.burns, 1);
}

// What is known of the flash is told to its keeper each time it changes, and only then: the first write
// of a byte since the last burn, a burn of written bytes, a record taken back, the copies emptied. A byte
// written again, a burn with nothing written and an empty record change nothing.
TEST_F(STDataMgrTest, TheFlashBytesListenerHearsEachChangeOfWhatIsKnownOfTheFlash)
{
    int heard = 0;
    mgr.setFlashBytesListener([&] { ++heard; });
    mgr.setLinkState(true, true);
    const auto write = [&](const Symbol& symbol, double value) {
        mgr.setModelData(symbol, 0, 0, value);
        mgr.requestWrite(symbol, 0, 0);
    };
    struct Step
    {
        const char* what;
        std::function<void()> act;
        int heard;
        size_t known;
    };
    const Step steps[] = {
        {"a first write", [&] { write(*wide, 0x0102); }, 1, 2},
        {"the same bytes written again", [&] { write(*wide, 0x0304); }, 0, 2},
        {"a write of another byte", [&] { write(*table, 7); }, 1, 3},
        {"a burn", [&] { mgr.requestBurn(); }, 1, 0},
        {"a burn with nothing written", [&] { mgr.requestBurn(); }, 0, 0},
        {"a record taken back",
         [&] {
             EXPECT_EQ(mgr.restoreFlashBytes({{{1, 20}, 0x55}}), 1u);
         },
         1, 1},
        {"an empty record", [&] { EXPECT_EQ(mgr.restoreFlashBytes({}), 0u); }, 0, 1},
        {"another ECU", [&] { mgr.takeAnotherEcu(); }, 1, 0},
        {"a write after it", [&] { write(*wide, 0x0506); }, 1, 2},
        {"the copies emptied", [&] { mgr.clear(); }, 1, 0},
        {"emptied again", [&] { mgr.clear(); }, 0, 0},
    };
    for (const Step& step : steps)
    {
        heard = 0;
        step.act();
        EXPECT_EQ(heard, step.heard) << step.what;
        EXPECT_EQ(mgr.getFlashBytes().size(), step.known) << step.what;
    }
    mgr.setFlashBytesListener({});
}

// A raw 16-bit value goes to the ECU as both its bytes; one its element cannot hold is refused and never
// queued, so nothing of it can be written.
TEST_F(STDataMgrTest, RawWideValuesAreWrittenWholeAndRefusedOnesNeverQueued)
{
    mgr.setLinkState(true, true);
    EXPECT_FALSE(mgr.setRawModelData(*wide, 0, 0, 0x10000));
    EXPECT_FALSE(mgr.setRawModelData(*wide, 0, 0, -1));
    EXPECT_TRUE(mgr.m_writingQueue.empty());
    EXPECT_EQ(mgr.getRawModelData(*wide, 0, 0), 0);

    ASSERT_TRUE(mgr.setRawModelData(*wide, 0, 0, 0xABCD));
    ASSERT_TRUE(queued(mgr.m_writingQueue, "w"));
    EXPECT_EQ(mgr.getRawModelData(*wide, 0, 0), 0xABCD);
    mgr.requestWrite(*wide, 0, 0);
    const auto writes = sink.all<WritePageCommand>();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0]->offset, 20u);
    EXPECT_EQ(writes[0]->value, 0xAB);
    EXPECT_EQ(writes[1]->offset, 21u);
    EXPECT_EQ(writes[1]->value, 0xCD);
}

TEST_F(STDataMgrTest, NothingIsBurntOnBehalfOfADescriptionThatCouldNotBeRead)
{
    mgr.setLinkState(true, true);
    MTConfigData failed;
    failed.m_failed = true;
    MTConfigData* previous = MTConfigHelper::s_mtConfigData;
    MTConfigHelper::s_mtConfigData = &failed;
    mgr.requestWriteAll();
    mgr.requestBurn();
    MTConfigHelper::s_mtConfigData = previous;
    EXPECT_TRUE(sink.all<BurnCommand>().empty());
    EXPECT_EQ(burns.burns, 0);
    // A description that loads lifts the refusal.
    failed.clear();
    MTConfigHelper::s_mtConfigData = &failed;
    mgr.requestBurn();
    MTConfigHelper::s_mtConfigData = previous;
    EXPECT_EQ(sink.all<BurnCommand>().size(), 1u);
}

// A table of another description (a log's, a file's) may name a page or a byte the ECU's description does
// not have: such a write never leaves the program, and the user is told.
TEST_F(STDataMgrTest, AWriteOutsideTheEcusDescriptionIsRefusedAndTold)
{
    mgr.setLinkState(true, true);
    MTConfigData ecus;
    VEZADescriptor& pages = ecus.getVEZADescriptor();
    pages.addPage(1, "r", "w", "VEZA_GET_TABLEDATA", 0);
    pages.addVEZATable("VEZA_TABLE_VE", 0, 24, "ve");
    pages.addVEZATableToPage(1, "VEZA_TABLE_VE");
    ASSERT_EQ(pages.getPageSize(1), 24);
    Symbol& past = symbols.scalar("past", 1, 30, 1);
    Symbol& otherPage = symbols.scalar("other", 2, 0, 1);
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scoped{presenter};
    MTConfigData* previous = MTConfigHelper::s_mtConfigData;
    MTConfigHelper::s_mtConfigData = &ecus;
    struct Case
    {
        const char* what;
        Symbol* symbol;
        bool sent;
    };
    const Case cases[] = {{"past the page's end", &past, false},
                          {"on a page the description has not", &otherPage, false},
                          {"inside the page", wide, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        sink.commands.clear();
        presenter.lines.clear();
        mgr.setModelData(*c.symbol, 0, 0, 7);
        mgr.requestWrite(*c.symbol, 0, 0);
        EXPECT_EQ(c.sent, !sink.all<WritePageCommand>().empty());
        if (c.sent)
            EXPECT_TRUE(presenter.lines.empty());
        else
        {
            ASSERT_EQ(presenter.lines.size(), 1u);
            EXPECT_TRUE(presenter.lines[0].StartsWith("2|" + c.symbol->getName() + "[0, 0] was not written"))
                << presenter.lines[0];
            // Still to be written: the edit is not lost, and not burnt.
            EXPECT_TRUE(queued(mgr.m_writingQueue, c.symbol->getName()));
            EXPECT_FALSE(queued(mgr.m_burningQueue, c.symbol->getName()));
        }
    }
    MTConfigHelper::s_mtConfigData = previous;
}

TEST_F(STDataMgrTest, ReadBackConfirmsOrRevertsAWrite)
{
    mgr.setLinkState(true, true);
    mgr.setModelData(*table, 1, 2, 9); // index 6
    mgr.setModelData(*wide, 0, 0, 0x0102);
    mgr.requestWrite(*table, 1, 2);
    mgr.requestWrite(*wide, 0, 0);

    // A page without the wide write: the edits stay shielded until it is judged. That page may have
    // been read before the write reached the ECU, so the page is read once more behind it.
    sink.commands.clear();
    mgr.process(page1({{6, 9}, {20, 0}, {21, 0}}));
    EXPECT_EQ(device.getRawData(1, 6), 9);
    EXPECT_TRUE(mgr.wasDataWritten(*table, 1, 2));
    EXPECT_FALSE(queued(mgr.getUnconfirmedWrites(), "t"));
    EXPECT_TRUE(queued(mgr.m_burningQueue, "t"));
    EXPECT_TRUE(queued(mgr.getUnconfirmedWrites(), "w"));
    EXPECT_TRUE(mgr.wasDataWritten(*wide, 0, 0)) << "the device copy keeps the sent value meanwhile";
    const auto reads = sink.all<ReadPageCommand>();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0]->page, 1);

    // The page read behind the write still lacks it: the ECU did not take the wide write; its value
    // comes back and it leaves the burning queue.
    mgr.process(page1({{20, 0}, {21, 0}}));
    EXPECT_FALSE(queued(mgr.getUnconfirmedWrites(), "w"));
    EXPECT_FALSE(queued(mgr.m_burningQueue, "w"));
    EXPECT_EQ(edited.getRawData(1, 20), 0);
    EXPECT_EQ(edited.getRawData(1, 21), 0);
}

TEST_F(STDataMgrTest, APageReadBeforeTheWriteReachedTheEcuNeitherRefusesNorBurnsIt)
{
    // Under load a page answer read before the write (or the connection's pages handed on late) comes
    // after it: the cell stays written and unburnt, and the read asked behind the write confirms it.
    mgr.setLinkState(true, true);
    mgr.process(page1({{3, 40}}));
    mgr.setModelData(*table, 0, 3, 41); // index 3
    mgr.requestWrite(*table, 0, 3);
    ASSERT_EQ(mgr.getDataFromBurntModel(*table, 0, 3), 40);
    struct Case
    {
        const char* what;
        unsigned char ecuHolds;
        bool unconfirmed;
    };
    const Case cases[] = {{"the page read before the write", 40, true},
                          {"the page read behind it", 41, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mgr.process(page1({{3, c.ecuHolds}}));
        EXPECT_EQ(queued(mgr.getUnconfirmedWrites(), "t"), c.unconfirmed);
        EXPECT_EQ(mgr.getDataFromViewerModel(*table, 0, 3), 41);
        EXPECT_EQ(mgr.getDataFromDeviceModel(*table, 0, 3), 41);
        EXPECT_EQ(mgr.getDataFromBurntModel(*table, 0, 3), 40) << "shown burnt";
        EXPECT_TRUE(queued(mgr.m_burningQueue, "t"));
    }
}

TEST_F(STDataMgrTest, UnconfirmedWriteIsReadBackAfterTheTimeOut)
{
    mgr.setLinkState(true, true);
    mgr.setModelData(*wide, 0, 0, 7);
    mgr.requestWrite(*wide, 0, 0);
    sink.commands.clear();
    mgr.checkTimeouts(wxGetLocalTimeMillis());
    EXPECT_TRUE(sink.commands.empty());
    mgr.checkTimeouts(wxGetLocalTimeMillis() + STDataMgrFacade::WRITE_CONFIRM_TIMEOUT_MS + 1);
    const auto reads = sink.all<ReadPageCommand>();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0]->page, 1);

    mgr.process(page1({{21, 7}}));
    EXPECT_TRUE(mgr.getUnconfirmedWrites().empty());
    EXPECT_TRUE(mgr.wasDataWritten(*wide, 0, 0));
}

TEST_F(STDataMgrTest, GoingBackBeforeTheWriteIsConfirmedReachesTheEcu)
{
    // A hand test sets an output to 0xFF and ends at once: the old value must be written again though
    // the device copy still holds it, or the ECU keeps the output disabled.
    mgr.setLinkState(true, true);
    mgr.setModelData(*wide, 0, 0, 0x00FF);
    mgr.requestWrite(*wide, 0, 0);
    sink.commands.clear();
    mgr.setModelData(*wide, 0, 0, 0);
    mgr.requestWrite(*wide, 0, 0);
    const auto writes = sink.all<WritePageCommand>();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1]->offset, 21u);
    EXPECT_EQ(writes[1]->value, 0);
    EXPECT_TRUE(queued(mgr.getUnconfirmedWrites(), "w"));

    // The page showing the old value confirms the second write; nothing is sent once it is confirmed.
    mgr.process(page1());
    EXPECT_TRUE(mgr.getUnconfirmedWrites().empty());
    EXPECT_EQ(edited.getRawData(1, 21), 0);
    sink.commands.clear();
    mgr.requestWrite(*wide, 0, 0);
    EXPECT_TRUE(sink.all<WritePageCommand>().empty());
}

TEST_F(STDataMgrTest, OnlinePageKeepsAnUnsentEditAndTakesEverythingElse)
{
    mgr.setLinkState(true, true);
    mgr.setModelData(*table, 0, 1, 5); // index 1
    struct Case
    {
        const char* what;
        unsigned char ecuHolds;
        bool stillUnsent;
    };
    // The ECU's other bytes change too (byte 2): the edited copy follows them.
    const Case cases[] = {{"the ECU holds another value", 3, true},
                          {"the ECU holds another value again", 4, true},
                          {"the ECU holds the edited value", 5, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mgr.process(page1({{1, c.ecuHolds}, {2, static_cast<unsigned char>(c.ecuHolds + 10)}}));
        EXPECT_EQ(device.getRawData(1, 1), c.ecuHolds);
        EXPECT_EQ(edited.getRawData(1, 1), 5) << "the unsent edit was replaced";
        EXPECT_EQ(edited.getRawData(1, 2), c.ecuHolds + 10);
        EXPECT_EQ(queued(mgr.m_writingQueue, "t"), c.stillUnsent);
        EXPECT_EQ(mgr.wasDataWritten(*table, 0, 1), !c.stillUnsent);
    }
}

TEST_F(STDataMgrTest, TheReadBackOfAWriteConfirmsItsBytesAndLeavesAnEditMadeAfterItUnsent)
{
    mgr.setLinkState(true, true);
    mgr.setModelData(*wide, 0, 0, 0x0102);
    mgr.requestWrite(*wide, 0, 0);
    // Typed after the write and not sent: a cell of the table, and a second change of the written value.
    mgr.setModelData(*table, 1, 0, 7); // index 4
    sink.commands.clear();
    mgr.checkTimeouts(wxGetLocalTimeMillis() + STDataMgrFacade::WRITE_CONFIRM_TIMEOUT_MS + 1);
    ASSERT_EQ(sink.all<ReadPageCommand>().size(), 1u);

    mgr.process(page1({{20, 0x01}, {21, 0x02}}));
    EXPECT_TRUE(mgr.getUnconfirmedWrites().empty()) << "the write is not confirmed";
    EXPECT_TRUE(queued(mgr.m_burningQueue, "w"));
    EXPECT_EQ(edited.getRawData(1, 4), 7) << "the read-back replaced the unsent edit";
    EXPECT_EQ(device.getRawData(1, 4), 0);
    EXPECT_TRUE(queued(mgr.m_writingQueue, "t"));

    // Sent once, and only the edit.
    sink.commands.clear();
    mgr.requestWrite(*table, 1, 0);
    mgr.requestWrite(*wide, 0, 0);
    const auto writes = sink.all<WritePageCommand>();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]->offset, 4u);
    EXPECT_EQ(writes[0]->value, 7);
}

TEST_F(STDataMgrTest, OfflineEditsKeepEveryByteAgainstReplayedPages)
{
    mgr.setModelData(*wide, 0, 0, 0xABCD);
    mgr.requestWrite(*wide, 0, 0);
    EXPECT_TRUE(sink.commands.empty());
    EXPECT_TRUE(queued(mgr.m_writingQueue, "w"));

    mgr.process(page1({{20, 0x11}, {21, 0x22}, {22, 0x33}}));
    EXPECT_EQ(edited.getRawData(1, 20), 0xAB);
    EXPECT_EQ(edited.getRawData(1, 21), 0xCD);
    EXPECT_EQ(edited.getRawData(1, 22), 0x33);
    EXPECT_EQ(device.getRawData(1, 20), 0x11);
    EXPECT_EQ(device.getRawData(1, 21), 0x22);

    mgr.requestBurn();
    EXPECT_TRUE(sink.commands.empty());

    // Reading the page offline serves the device copy and lifts the shield.
    viewer.pages = {1};
    mgr.requestReadPage();
    EXPECT_EQ(edited.getRawData(1, 21), 0x22);
    EXPECT_FALSE(mgr.getFilter().isFiltered(1, 21));
}

TEST_F(STDataMgrTest, MarkersFrameOneRefresh)
{
    refreshes();
    mgr.process(makePacket(146, {2}));
    for (int i = 0; i < 10; ++i)
        mgr.process(page1({{i, static_cast<unsigned char>(i + 1)}}));
    EXPECT_EQ(refreshes(), 0);
    mgr.process(makePacket(146, {3}));
    EXPECT_EQ(refreshes(), 1);
    EXPECT_EQ(edited.getRawData(1, 9), 10);
    EXPECT_EQ(device.getRawData(1, 9), 10);
}

TEST_F(STDataMgrTest, DanglingStartMarkerEndsWithTimeOutClearOrReconnect)
{
    refreshes();
    struct Case
    {
        const char* name;
        std::function<void(STDataMgrFacade&)> end;
    };
    const std::vector<Case> cases = {
        {"time-out",
         [](STDataMgrFacade& m) {
             m.checkTimeouts(wxGetLocalTimeMillis() + STDataMgrFacade::REFRESH_SUSPEND_TIMEOUT_MS + 1);
         }},
        {"clear", [](STDataMgrFacade& m) { m.clear(); }},
        {"reconnect", [](STDataMgrFacade& m) { m.setLinkState(true, true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mgr.process(makePacket(146, {2}));
        mgr.process(page1());
        EXPECT_EQ(refreshes(), 0);
        c.end(mgr);
        refreshes();
        mgr.process(page1());
        EXPECT_EQ(refreshes(), 1);
    }
}

TEST_F(STDataMgrTest, MarkerOnAWorkerThreadLeavesTheTimerToTheGuiThread)
{
    // A history copy filters on a worker; its managers see the markers there.
    static std::atomic<int> asserts{0};
    asserts = 0;
    wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++asserts; });
    std::thread worker([this] { mgr.process(makePacket(146, {2})); });
    worker.join();
    deliverPendingEvents();
    wxSetAssertHandler(previous);
    EXPECT_EQ(asserts, 0);
    // The suspended refresh still ends by its time-out.
    mgr.process(page1());
    EXPECT_EQ(refreshes(), 0);
    mgr.checkTimeouts(wxGetLocalTimeMillis() + STDataMgrFacade::REFRESH_SUSPEND_TIMEOUT_MS + 1);
    refreshes();
    mgr.process(page1());
    EXPECT_EQ(refreshes(), 1);
}

TEST_F(STDataMgrTest, RefreshGateBelongsToEachManager)
{
    STDataMgrFacade other;
    CountingViewer otherViewer;
    other.RegisterViewer(&otherViewer);
    mgr.process(makePacket(146, {2}));
    other.process(makePacket(13, {1}));
    deliverPendingEvents();
    EXPECT_EQ(otherViewer.updates, 1);
    other.UnregisterAll(false);
}

TEST_F(STDataMgrTest, DeviceOnlyPacketsSkipTheEditedCopy)
{
    mgr.process(makePacket(146, {2}));
    refreshes();
    mgr.m_deviceOnly = true;
    mgr.process(page1({{3, 0x44}}));
    EXPECT_EQ(device.getRawData(1, 3), 0x44);
    EXPECT_EQ(edited.getRawData(1, 3), 0);
    EXPECT_EQ(refreshes(), 1);
}

TEST_F(STDataMgrTest, ViewerRegistrationAndWrittenTolerance)
{
    mgr.RegisterViewer(&viewer);
    EXPECT_EQ(mgr.getRegisteredCount(), 1);
    EXPECT_EQ(viewer.m_dataMgr, &mgr);

    Symbol& fine = symbols.scalar("fine", 2, 0, 4);
    fine.setFormat(0.0000001, 0, 0, 0, 0);
    device.setRawData(0x98, 2, 3, ECU); // 152 × 1e-7
    struct Case
    {
        unsigned char edited;
        bool written;
    };
    for (const Case& c : {Case{0x98, true}, Case{0x9C, true}, Case{0xFF, false}})
    {
        edited.setRawData(c.edited, 2, 3, ECU);
        EXPECT_EQ(mgr.wasDataWritten(fine, 0, 0), c.written) << int(c.edited);
    }

    mgr.UnRegisterViewer(&viewer);
    auto* owned = new CountingViewer;
    mgr.RegisterViewer(owned);
    mgr.RegisterTableViewer(owned);
    mgr.UnregisterAll(true);
    EXPECT_EQ(mgr.getRegisteredCount(), 0);
    EXPECT_TRUE(mgr.m_tableViewers->empty());
}

TEST_F(STDataMgrTest, WriteDifferencesWritesWithoutBurning)
{
    edited.setRawData(5, 1, 30, USER);
    IntToIntSetHash list;
    list[1].insert(30);
    mgr.requestWriteDifferences(list);
    const auto writes = sink.all<WritePageCommand>();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]->offset, 30u);
    EXPECT_EQ(writes[0]->value, 5);
    EXPECT_TRUE(sink.all<BurnCommand>().empty()) << "a write burnt";
    // The device copy waits for the ECU's page.
    EXPECT_EQ(device.getRawData(1, 30), 0);
}

TEST_F(STDataMgrTest, FlashValueStaysUntilABurnAndAnUndoToItIsWrittenOnce)
{
    mgr.setLinkState(true, true);
    mgr.setModelData(*table, 1, 2, 9); // index 6
    mgr.requestWrite(*table, 1, 2);
    mgr.setModelData(*table, 1, 2, 12);
    mgr.requestWrite(*table, 1, 2);
    EXPECT_EQ(mgr.getDataFromDeviceModel(*table, 1, 2), 12);
    EXPECT_EQ(mgr.getDataFromBurntModel(*table, 1, 2), 0) << "the flash holds what it held before both";

    // Undo: the flash value is an edit the RAM does not have yet; it goes out once.
    mgr.updateFromBurntModel(*table, 1, 2);
    EXPECT_EQ(edited.getRawData(1, 6), 0);
    EXPECT_TRUE(queued(mgr.m_writingQueue, "t"));
    sink.commands.clear();
    mgr.requestWrite(*table, 1, 2);
    mgr.requestWrite(*table, 1, 2);
    const auto writes = sink.all<WritePageCommand>();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]->value, 0);
    EXPECT_EQ(mgr.getDataFromDeviceModel(*table, 1, 2), 0);

    // A burn makes the RAM's value the flash's.
    mgr.setModelData(*table, 1, 2, 7);
    mgr.requestWrite(*table, 1, 2);
    EXPECT_EQ(mgr.getDataFromBurntModel(*table, 1, 2), 0);
    mgr.requestBurn();
    EXPECT_EQ(mgr.getDataFromBurntModel(*table, 1, 2), 7);
}

TEST_F(STDataMgrTest, DroppedEditsAndAnotherEcuLeaveNothingOfWhatWentBefore)
{
    // An offline edit shields its bytes from replayed pages; once the user takes the ECU's values instead,
    // a replayed page reaches those bytes again.
    mgr.setModelData(*wide, 0, 0, 0xABCD);
    mgr.requestWrite(*wide, 0, 0);
    ASSERT_TRUE(mgr.getFilter().isFiltered(1, 20));
    mgr.refreshViewerModel();
    EXPECT_FALSE(mgr.getFilter().isFiltered(1, 20));
    mgr.process(page1({{20, 0x11}, {21, 0x22}}));
    EXPECT_EQ(edited.getRawData(1, 20), 0x11);
    EXPECT_EQ(edited.getRawData(1, 21), 0x22);

    // A write since the last burn keeps the flash byte it replaced, shown as the burnt value...
    mgr.setLinkState(true, true);
    mgr.setModelData(*table, 1, 2, 9);
    mgr.requestWrite(*table, 1, 2);
    ASSERT_EQ(mgr.getDataFromBurntModel(*table, 1, 2), 0);
    // ...until another ECU is on line: its flash is not the first one's, and an undo to the burnt value
    // must not bring the first ECU's byte onto it.
    mgr.setLinkState(false, false);
    mgr.setLinkState(true, true);
    mgr.process(page1({{6, 31}}));
    mgr.takeAnotherEcu();
    EXPECT_EQ(mgr.getDataFromBurntModel(*table, 1, 2), 31);
    mgr.updateFromBurntModel(*table, 1, 2);
    EXPECT_EQ(edited.getRawData(1, 6), 31);
}

TEST_F(STDataMgrTest, LinkLostBeforeTheReadBackLeavesTheWriteUnsent)
{
    mgr.setLinkState(true, true);
    mgr.setModelData(*wide, 0, 0, 0x0506);
    mgr.requestWrite(*wide, 0, 0);
    mgr.setLinkState(false, false);
    EXPECT_EQ(device.getRawData(1, 20), 0);
    EXPECT_EQ(device.getRawData(1, 21), 0);
    EXPECT_FALSE(mgr.wasDataWritten(*wide, 0, 0));
    EXPECT_TRUE(queued(mgr.m_writingQueue, "w"));
}

// The ECU's answer to each byte written confirms the write once every byte of it is answered with the byte
// sent: no page is read back for it, a page read before it that comes late does not undo it, and it is no
// unwritten change when the link goes. A write without its answers is one.
TEST_F(STDataMgrTest, TheEcusAnswersConfirmAWriteByteByByte)
{
    mgr.setLinkState(true, true);
    mgr.setModelData(*wide, 0, 0, 0x1234);
    mgr.requestWrite(*wide, 0, 0);
    const struct
    {
        int offset;
        unsigned char value;
        bool confirmed;
    } answers[] = {{20, 0x12, false}, {21, 0x35, false}, {22, 0x34, false}, {21, 0x34, true}};
    for (const auto& a : answers)
    {
        mgr.confirmWrite(1, a.offset, a.value);
        EXPECT_EQ(queued(mgr.getUnconfirmedWrites(), "w"), !a.confirmed) << a.offset << " " << int(a.value);
    }
    sink.commands.clear();
    mgr.checkTimeouts(wxGetLocalTimeMillis() + 2 * STDataMgrFacade::WRITE_CONFIRM_TIMEOUT_MS);
    EXPECT_TRUE(sink.all<ReadPageCommand>().empty()) << "a page was read back for an answered write";

    // A page the ECU sent before it took the write, handed on after its answers.
    mgr.setModelData(*table, 0, 0, 7);
    mgr.requestWrite(*table, 0, 0);
    mgr.confirmWrite(1, 0, 7);
    mgr.process(page1({{0, 0}}));
    EXPECT_EQ(device.getRawData(1, 0), 7);
    EXPECT_EQ(edited.getRawData(1, 0), 7);
    EXPECT_FALSE(queued(mgr.m_writingQueue, "t"));

    // One more write the ECU never answers; then the link goes.
    mgr.setModelData(*table, 0, 1, 9);
    mgr.requestWrite(*table, 0, 1);
    mgr.setLinkState(false, false);
    EXPECT_FALSE(queued(mgr.m_writingQueue, "w"));
    const auto unwritten = mgr.m_writingQueue.find("t");
    ASSERT_NE(unwritten, mgr.m_writingQueue.end());
    EXPECT_EQ(unwritten->second.size(), 1u) << "only the unanswered element waits to be written again";
    EXPECT_EQ(unwritten->second.count(1), 1u);
    EXPECT_EQ(device.getRawData(1, 21), 0x34);
    EXPECT_EQ(device.getRawData(1, 0), 7);
    EXPECT_NE(device.getRawData(1, 1), 9);
}
