// The history's store: live input by packet type, loading and emptying, copies sharing the store, the
// replay pause, positions from the slider, markers and the nearest record in time.
#include "tests/support/LogWorld.h"

#include "comm/packets/VEZAPacket.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace lhtest;

namespace {
// The size goes into one byte, so keep payloads at 255 bytes or fewer: 300 bytes would be
// announced as 44.
VEZAPacket packetOf(unsigned char type, std::vector<unsigned char> payload)
{
    return VEZAPacket(0, type, static_cast<unsigned char>(payload.size()), payload.data(), 0);
}
} // namespace

TEST(LogHistoryStoreTest, LiveInputStoresByPacketType)
{
    // The world comes first because the history is handed pointers to its members; locals die in
    // reverse order, so the history goes first.
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    Viewer& viewer = w.watch({"rpm"});
    struct Case
    {
        const char* what;
        VEZAPacket packet;
        unsigned stored;
    };
    const std::vector<Case> cases = {
        {"realtime record", w.record({{"rpm", 1200}}), 1},
        {"AIM answer", packetOf(145, {0, 1, 2, 3, 4, 5, 6, 7}), 1},
        {"realtime time", packetOf(147, {0, 0, 1, 0}), 1},
        {"EEPROM data", packetOf(160, {1, 2, 3}), 0},
        {"unknown type", packetOf(99, {1}), 0},
        {"log marker", packetOf(146, {1}), 1},
    };
    for (const Case& c : cases)
    {
        const unsigned before = history.getHistoryCount(LOG_CLASS_ALL);
        history.process(c.packet, -1);
        EXPECT_EQ(history.getHistoryCount(LOG_CLASS_ALL) - before, c.stored) << c.what;
    }
    // The realtime record reached the viewers with its values; in log mode nothing more is appended.
    ASSERT_FALSE(viewer.seen.empty());
    EXPECT_EQ(viewer.seen.front()["rpm"], 1200);
    EXPECT_EQ(history.getHistoryCount(LOG_CLASS_REALTIME), 1u);
    EXPECT_EQ(history.getLogFileName(), "");
}

// The same slider value 50 is sent in both modes over 201 records: live it means half way, record
// 100, and with a log loaded it means record 50 itself.
TEST(LogHistoryStoreTest, SliderPositionIsPercentLiveAndRecordInLog)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    for (int i = 0; i < 201; ++i)
        history.process(w.record({{"rpm", double(i)}}), -1);
    ASSERT_EQ(history.getHistoryCount(LOG_CLASS_REALTIME), 201u);
    history.notify(50);
    EXPECT_EQ(history.getLastPosition(), 100);

    // 67 seconds at 3 records a second give 201 records, matching the live part, so the mode is
    // what differs.
    const wxString file = w.rampLog("201.quorlog", 67, 3);
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(history.loadHistoryFromLog(file));
    ASSERT_EQ(history.getHistoryCount(LOG_CLASS_REALTIME), 201u);
    history.notify(50);
    EXPECT_EQ(history.getLastPosition(), 50);
}

TEST(LogHistoryStoreTest, LoadingTellsPositionsAndTotalTime)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    Recorder observer;
    history.m_observers.Add(&observer);
    const wxString file = w.rampLog();
    ASSERT_TRUE(history.loadHistoryFromLog(file));
    const unsigned n = history.getHistoryCount(LOG_CLASS_REALTIME);
    ASSERT_EQ(n, 100u);
    ASSERT_EQ(observer.positions.size(), 1u);
    // A load sends -1 with the index of the last record, 99 of 100. Emptying sends -2 with 0, and
    // replay sends a record's index with the count, so a negative first number cannot be mistaken
    // for a record.
    EXPECT_EQ(observer.positions[0], std::make_pair(-1, 99));
    ASSERT_EQ(observer.texts.size(), 1u);
    // The text is the last record's time with two decimals: 99 steps of 0.04 s make 3.96.
    EXPECT_EQ(observer.texts[0], wxString::Format("%.2f", history.recordTime(99)));
    EXPECT_NEAR(history.recordTime(99), 99 * 0.04, 0.002);
    EXPECT_EQ(history.getLogFileName(), file);
    EXPECT_EQ(history.getHeaderHash()["Version"], "1.2.23");

    // A file that cannot be read is reported; the history stays in log mode and appends nothing.
    EXPECT_FALSE(history.loadHistoryFromLog(w.dir.file("missing.quorlog")));
    // Counted after the failed load, so the check is that the live record adds nothing, not that
    // the earlier records were kept.
    const unsigned all = history.getHistoryCount(LOG_CLASS_ALL);
    history.process(w.record({{"rpm", 5}}), -1);
    EXPECT_EQ(history.getHistoryCount(LOG_CLASS_ALL), all);

    history.emptyHistory();
    EXPECT_EQ(observer.positions.back(), std::make_pair(-2, 0));
    EXPECT_EQ(history.getLogFileName(), "");
    // Emptying also ends log mode: a live record is stored again, and a count of 1 shows the log's
    // records are gone.
    history.process(w.record({{"rpm", 5}}), -1);
    EXPECT_EQ(history.getHistoryCount(LOG_CLASS_REALTIME), 1u);
    // The observer is declared after the history and so dies first; it leaves the list before its
    // pointer goes stale.
    history.m_observers.Remove(&observer);
}

TEST(LogHistoryStoreTest, CopiesShareTheStore)
{
    LogWorld w;
    auto main = std::make_unique<LogHistoryMgr>(&w.rt, &w.st, &w.registry);
    ASSERT_TRUE(main->loadHistoryFromLog(w.rampLog()));
    {
        LogHistoryMgr copy(*main);
        EXPECT_EQ(copy.getHistoryCount(LOG_CLASS_REALTIME), 100u);
        EXPECT_EQ(copy.getLogFileName(), main->getLogFileName());
        EXPECT_NE(copy.m_rtDataMgr, main->m_rtDataMgr);
    }
    // The copy is gone; the packets it shared are not.
    EXPECT_EQ(main->getHistoryCount(LOG_CLASS_REALTIME), 100u);
    ASSERT_NE(main->getPacket(0u), nullptr);

    auto copy = std::make_unique<LogHistoryMgr>(*main);
    const wxString other = w.rampLog("other.quorlog", 2, 10);
    copy->emptyHistory();
    ASSERT_TRUE(copy->loadHistoryFromLog(other));
    // The load went through the copy, yet the original counts 20 too, as both look at one store.
    // The file name is kept apart: the original does not take over the new one.
    EXPECT_EQ(main->getHistoryCount(LOG_CLASS_REALTIME), 20u);
    EXPECT_NE(main->getLogFileName(), other);
    // The store outlives the history it was made by.
    main.reset();
    EXPECT_EQ(copy->getHistoryCount(LOG_CLASS_REALTIME), 20u);
}

TEST(LogHistoryStoreTest, ReplayPauseFollowsRecordTimes)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    ASSERT_TRUE(history.loadHistoryFromLog(w.rampLog()));
    Recorder observer;
    history.m_observers.Add(&observer);
    // getPacket counts all stored packets while records have numbers of their own; getIdxByRTIdx
    // turns a record number into the packet index.
    const int first = history.getIdxByRTIdx(0);
    const int last = history.getIdxByRTIdx(99);
    // Something must lie before the first record, or the unsigned first - 1 used below would wrap
    // round to a huge index.
    ASSERT_GE(first, 1);
    VEZAPacket* packet = nullptr;
    EXPECT_NEAR(history.getPacket(unsigned(first), &packet), 40, 1);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->getType(), 7);
    EXPECT_EQ(observer.positions.back(), std::make_pair(0, 100));
    // The last record has no next time; a configuration page and a time packet pause 5 ms.
    EXPECT_EQ(history.getPacket(unsigned(last), &packet), 80);
    EXPECT_EQ(history.getPacket(0u, &packet), 5);
    EXPECT_EQ(packet->getType(), 13);
    EXPECT_EQ(history.getPacket(unsigned(first - 1), &packet), 5);
    // An index past the end still gives a 5 ms pause, but the pointer is set to null instead of
    // keeping the packet from the call before, so callers must test the pointer, not the pause.
    EXPECT_EQ(history.getPacket(100000u, &packet), 5);
    EXPECT_EQ(packet, nullptr);
    VEZAPacket copy;
    EXPECT_NEAR(history.copyPacket(unsigned(first), copy), 40, 1);
    EXPECT_EQ(copy.getType(), 7);
    // copyPacket has no pointer to clear, so it tells a bad index by returning -1, where getPacket
    // returns 5.
    EXPECT_EQ(history.copyPacket(100000u, copy), -1);
    history.m_observers.Remove(&observer);
}

// Records lie 100 ms apart, numbered 0 to 9. From record 2, at 200 ms, a delay of 340 aims at 540
// and finds record 5, while 360 aims at 560 and finds 6. A delay of 0 returns the number given
// without a range check, so 50 stays 50; with a delay of 100 it gives -1. A target past the last
// record, such as 1300 ms from record 8, gives -1, and so does stepping back from record 3 to time
// 0.
TEST(LogHistoryStoreTest, NearestRecordInTime)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    ASSERT_TRUE(history.loadHistoryFromLog(w.rampLog("ten.quorlog", 1, 10)));
    ASSERT_EQ(history.getHistoryCount(LOG_CLASS_REALTIME), 10u);
    struct Case
    {
        unsigned record;
        long delay;
        int expected;
    };
    for (const Case& c :
         {Case{3, 0, 3}, Case{50, 0, 50}, Case{50, 100, -1}, Case{2, 300, 5}, Case{2, 340, 5},
          Case{2, 360, 6}, Case{8, 500, -1}, Case{6, -300, 3}, Case{6, -360, 2}, Case{3, -300, -1}})
        EXPECT_EQ(history.findPacketByDelay(c.record, c.delay), c.expected) << c.record << " " << c.delay;
}

TEST(LogHistoryStoreTest, MarkersAreRecordsAfterTheMarkerPackets)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    for (int i = 0; i < 10; ++i)
    {
        if (i == 3 || i == 7)
            history.process(packetOf(146, {1}), -1);
        history.process(w.record({{"rpm", double(i)}}), -1);
    }
    // Two markers before the same record count once.
    history.process(packetOf(146, {1}), -1);
    history.process(packetOf(146, {1}), -1);
    history.process(w.record({{"rpm", 10}}), -1);
    // A marker after the last record has no record.
    history.process(packetOf(146, {1}), -1);
    for (unsigned char kind : {1, 3})
    {
        IntArray markers;
        // A leftover entry shows that getMarkers clears the array first: appending would give 4
        // entries with 99 in front.
        markers.Add(99);
        history.getMarkers(markers, kind);
        ASSERT_EQ(markers.size(), 3u) << int(kind);
        EXPECT_EQ(markers[0], 3);
        EXPECT_EQ(markers[1], 7);
        EXPECT_EQ(markers[2], 10);
    }
}

TEST(LogHistoryStoreTest, ReplayPauseOfAnHoursLongGapIsBounded)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    const unsigned hours = 10u * 3600u * 1000u;
    // The record times are 0, 36000000, 36000040 and 36000080 ms: one gap of ten hours, then
    // ordinary steps of 40 ms.
    for (unsigned ms : {0u, hours, hours + 40u, hours + 80u})
    {
        // The time is sent as four bytes, highest first: 36000000 goes out as 2, 37, 81, 0. It
        // precedes its record because a record takes the time last received.
        history.process(
            packetOf(147, {static_cast<unsigned char>(ms >> 24), static_cast<unsigned char>(ms >> 16),
                           static_cast<unsigned char>(ms >> 8), static_cast<unsigned char>(ms)}),
            -1);
        history.process(w.record({{"rpm", 1}}), -1);
    }
    ASSERT_EQ(history.getHistoryCount(LOG_CLASS_REALTIME), 4u);
    VEZAPacket* packet = nullptr;
    EXPECT_EQ(history.getPacket(unsigned(history.getIdxByRTIdx(0)), &packet),
              LogHistoryMgr::MaxReplayPauseMs);
    EXPECT_EQ(history.getPacket(unsigned(history.getIdxByRTIdx(1)), &packet), 40);
}

TEST(LogHistoryStoreTest, OnlineTheOldestQuarterGoesAtTheBoundAndTheRestKeepTimesRecordsAndConfiguration)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    history.setLiveRecordLimit(40);
    // Stored before any record, the page is the oldest packet and would be the first to go if
    // dropping went by age alone.
    const VEZAPacket page = packetOf(13, std::vector<unsigned char>(40, 7));
    history.process(page, -1);
    const int fed = 100;
    for (int i = 0; i < fed; ++i)
    {
        // Time starts at 5000 ms rather than 0, so the checks below can tell a time counted from
        // the session's start from the raw time sent.
        const unsigned ms = 5000u + 10u * static_cast<unsigned>(i);
        history.process(
            packetOf(147, {static_cast<unsigned char>(ms >> 24), static_cast<unsigned char>(ms >> 16),
                           static_cast<unsigned char>(ms >> 8), static_cast<unsigned char>(ms)}),
            -1);
        history.process(w.record({{"rpm", double(i)}}), -1);
    }
    const unsigned held = history.getHistoryCount(LOG_CLASS_REALTIME);
    EXPECT_LE(held, 40u);
    // Dropping a quarter of 40 removes 10 records, so once the bound is reached the count stays
    // from 30 to 40.
    EXPECT_GE(held, 30u);
    EXPECT_EQ(history.getDroppedLiveRecords() + held, static_cast<unsigned long>(fed));
    // The records kept are the newest, each with its own time from the session's start.
    const int first = fed - static_cast<int>(held);
    // With 40 records held of 100, for example, first is 60, so index 0 must show 0.60 s and an
    // rpm of 60.
    for (unsigned r = 0; r < held; ++r)
    {
        SCOPED_TRACE(r);
        EXPECT_NEAR(history.recordTime(static_cast<int>(r)), 0.01 * (first + static_cast<int>(r)), 1e-9);
        VEZAPacket* stored = history.getPacket(static_cast<unsigned>(history.getIdxByRTIdx(r)));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->toString(), w.record({{"rpm", double(first + static_cast<int>(r))}}).toString());
    }
    // The configuration page the kept records were made with is still theirs.
    std::vector<VEZAPacket*> pages;
    history.getSTData(0, pages);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.front()->toString(), page.toString());
    // Emptying starts the count again.
    history.emptyHistory();
    EXPECT_EQ(history.getDroppedLiveRecords(), 0u);
}

// A live record that arrives while a log is shown (the stopped link still had it on its way) is the ECU's:
// the log's history keeps its own records and the gauges keep showing the log's.
TEST(LogHistoryStoreTest, ALiveRecordWhileALogIsShownIsNeitherStoredNorShown)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    Viewer& gauge = w.watch({"rpm"});
    ASSERT_TRUE(history.loadHistoryFromLog(w.rampLog()));
    history.refresh(10, false);
    ASSERT_FALSE(gauge.seen.empty());
    const double shown = gauge.seen.back()["rpm"];
    const size_t refreshes = gauge.seen.size();
    const unsigned records = history.getHistoryCount(LOG_CLASS_REALTIME);
    ASSERT_NE(shown, 4321);
    // The -1 marks a live record; the same record is passed with 20 further down as a replayed
    // one, and that difference alone decides whether the gauges get it.
    history.takeRecord(w.record({{"rpm", 4321}}), -1);
    w.rt.notifyViewers();
    EXPECT_EQ(history.getHistoryCount(LOG_CLASS_REALTIME), records);
    for (size_t i = refreshes; i < gauge.seen.size(); ++i)
        EXPECT_EQ(gauge.seen[i]["rpm"], shown) << i;
    // The log's own record, replayed, is shown.
    history.takeRecord(w.record({{"rpm", 4321}}), 20);
    w.rt.notifyViewers();
    EXPECT_EQ(gauge.seen.back()["rpm"], 4321);
}
