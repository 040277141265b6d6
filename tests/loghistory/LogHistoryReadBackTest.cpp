// Online, records memory dropped come back from the ECU log being written: the packets go through the
// real block-log writer and into the history as the controller hands them on, and what is read back is
// compared with a history that kept every record.
#include "tests/support/LogWorld.h"

#include "loghistory/LogHistoryMultigraph.h"

#include "comm/packets/VEZAFileLogger.h"
#include "data/RawLogHelper.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lhtest;

namespace {
VEZAPacket livePacket(unsigned char type, std::vector<unsigned char> payload)
{
    return VEZAPacket(0, type, static_cast<unsigned char>(payload.size()), payload.data(), 0);
}

VEZAPacket ecuTimeOf(unsigned ms)
{
    return livePacket(147, {static_cast<unsigned char>(ms >> 24), static_cast<unsigned char>(ms >> 16),
                            static_cast<unsigned char>(ms >> 8), static_cast<unsigned char>(ms)});
}

/// A live session: the writer and a history with a small bound fed packet by packet, and a history
/// without a bound fed the same packets as the reference.
struct LiveSession
{
    explicit LiveSession(LogWorld& world, unsigned bound = 400)
        : w(world), history(&w.rt, &w.st, &w.registry), reference(&w.rt, &w.st, &w.registry)
    {
        history.setLiveRecordLimit(bound);
        history.setSessionLogWriter(&logger);
        logger.setHeader(RawLogHelper::getQuorlogHeader(w.info, 2, false));
    }
    ~LiveSession() { history.setSessionLogWriter(nullptr); }

    void startLog(const wxString& name)
    {
        logger.setFile(w.dir.file(name));
        logger.enableLog(true);
    }
    void feed(const VEZAPacket& packet)
    {
        logger.process(packet);
        history.process(packet, -1);
        reference.process(packet, -1);
    }
    /// Records `from` to `to` (excluded): rpm and map follow the record's number; 10 ms apart, the
    /// ECU's clock starting again at record `restart`.
    void records(int from, int to, int restart = -1)
    {
        for (int i = from; i < to; ++i)
        {
            const unsigned ms = restart >= 0 && i >= restart ? 10u * static_cast<unsigned>(i - restart)
                                                             : 5000u + 10u * static_cast<unsigned>(i);
            feed(ecuTimeOf(ms));
            feed(w.record({{"rpm", double(i)}, {"map", double(i % 200)}}));
        }
    }

    LogWorld& w;
    VEZAFileLogger logger;
    LogHistoryMgr history;
    LogHistoryMgr reference;
};

DoubleHash referenceValues(LogHistoryMgr& reference, int record)
{
    IntArray wanted;
    wanted.push_back(record);
    DoubleHashArray fetched;
    reference.getHistory(wanted, fetched, false);
    DoubleHash values = *fetched[0];
    delete fetched[0];
    return values;
}
} // namespace

TEST(LogHistoryReadBackTest, RecordsMemoryDroppedAreReadBackFromTheLogExactlyAsTheyWere)
{
    LogWorld w;
    w.watch({"rpm", "map"});
    LiveSession s(w);
    s.startLog("session.quorlog");
    s.feed(livePacket(13, std::vector<unsigned char>(40, 7)));
    // 2000 records, the ECU's clock starting again at record 700; memory keeps at most 400.
    const int fed = 2000;
    s.records(0, 700);
    s.feed(livePacket(13, std::vector<unsigned char>(40, 9)));
    s.records(700, fed, 700);
    const unsigned long dropped = s.history.getDroppedLiveRecords();
    ASSERT_GE(dropped, 1600u);
    ASSERT_LE(s.history.getHistoryCount(LOG_CLASS_REALTIME), 400u);
    EXPECT_EQ(s.history.getFirstReadableRecord(), 0u);
    // A record is found from a checkpoint near it, not from the file's start.
    EXPECT_GE(s.history.getStore()->archive.checkpointCount(), fed / SessionArchive::CheckpointEvery - 1);
    EXPECT_EQ(s.reference.getHistoryCount(LOG_CLASS_REALTIME), static_cast<unsigned>(fed));

    // Every dropped record, oldest first, as a reader of the oldest part asks for it.
    std::vector<unsigned long> oldest;
    for (unsigned long r = 0; r < dropped; ++r)
        oldest.push_back(r);
    DoubleHashArray read;
    wxString why;
    s.history.readOlder(oldest, read, &why);
    ASSERT_EQ(read.size(), oldest.size());
    EXPECT_TRUE(why.empty()) << why;
    for (size_t k = 0; k < oldest.size(); ++k)
    {
        SCOPED_TRACE(oldest[k]);
        std::unique_ptr<DoubleHash> got(read[k]);
        const DoubleHash want = referenceValues(s.reference, static_cast<int>(oldest[k]));
        for (const char* name : {"rpm", "map", "time"})
        {
            ASSERT_NE(got->find(name), got->end()) << name;
            EXPECT_EQ((*got)[name], want.find(name)->second) << name;
        }
        EXPECT_EQ((*got)[strLogIdxPos], static_cast<double>(oldest[k]));
    }

    // Records asked for far apart and out of order each come back in their place.
    const std::vector<unsigned long> scattered = {1500, 3, 999, 700, 699, 0};
    DoubleHashArray some;
    s.history.readOlder(scattered, some);
    ASSERT_EQ(some.size(), scattered.size());
    for (size_t k = 0; k < scattered.size(); ++k)
    {
        std::unique_ptr<DoubleHash> got(some[k]);
        EXPECT_EQ((*got)["rpm"], static_cast<double>(scattered[k])) << scattered[k];
        EXPECT_EQ((*got)["time"],
                  referenceValues(s.reference, static_cast<int>(scattered[k])).find("time")->second);
    }
    s.logger.enableLog(false);
}

TEST(LogHistoryReadBackTest, TheGraphSeesTheWholeLoggedSessionAndSaysWhereUnloggedRecordsWent)
{
    struct Case
    {
        const char* what;
        int logFrom; // the record from which on the session is logged; -1: never
        unsigned long firstShown;
    };
    const Case cases[] = {
        {"logged from the start", 0, 0},
        {"never logged", -1, 0},
        {"logged from record 900 on", 900, 900},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogWorld w;
        w.watch({"rpm"});
        LiveSession s(w);
        LogHistoryMultigraph graph(&s.history);
        const int fed = 2000;
        if (c.logFrom == 0)
            s.startLog("a.quorlog");
        s.records(0, c.logFrom > 0 ? c.logFrom : fed);
        if (c.logFrom > 0)
        {
            s.startLog("b.quorlog");
            s.records(c.logFrom, fed);
        }
        const unsigned long dropped = s.history.getDroppedLiveRecords();
        const unsigned held = s.history.getHistoryCount(LOG_CLASS_REALTIME);
        ASSERT_EQ(dropped + held, static_cast<unsigned long>(fed));
        // Never logged: the graph begins at memory's first record, and says so.
        const unsigned long firstShown = c.logFrom < 0 ? dropped : c.firstShown;
        ASSERT_EQ(graph.getHistoryCount(LOG_CLASS_REALTIME), fed - firstShown);
        EXPECT_EQ(graph.olderRecordsNote().empty(), firstShown == 0);
        if (firstShown > 0)
            EXPECT_TRUE(graph.olderRecordsNote().Contains(wxString::Format("%lu older records", firstShown)));
        // The graph's first record, one read back from the file (when any), the first and the last in
        // memory: each the session's record its place stands for.
        IntArray places;
        places.push_back(0);
        places.push_back(static_cast<int>(dropped - firstShown) / 2);
        places.push_back(static_cast<int>(dropped - firstShown));
        places.push_back(static_cast<int>(fed - firstShown - 1));
        const auto check = [&](unsigned long offset) {
            DoubleHashArray got;
            graph.getHistory(places, got, true);
            ASSERT_EQ(got.size(), places.size());
            const int shown = static_cast<int>(graph.getHistoryCount(LOG_CLASS_REALTIME));
            for (size_t k = 0; k < places.size(); ++k)
            {
                std::unique_ptr<DoubleHash> values(got[k]);
                if (places[k] >= shown)
                    continue;
                EXPECT_EQ((*values)["rpm"], static_cast<double>(offset + places[k])) << places[k];
                EXPECT_EQ((*values)[strLogIdxPos], static_cast<double>(places[k]));
            }
        };
        check(firstShown);
        // More records: memory drops its oldest quarter again. Logged, the graph's places stay the
        // session's; unlogged, they all move by what was dropped, and the values cached for them follow.
        s.records(fed, fed + 150);
        const unsigned long moved = s.history.getDroppedLiveRecords() - dropped;
        ASSERT_GT(moved, 0u);
        check(c.logFrom < 0 ? firstShown + moved : firstShown);
        s.logger.enableLog(false);
    }
}

TEST(LogHistoryReadBackTest, RecordsNoFileHasComeBackEmptyWithTheReason)
{
    LogWorld w;
    w.watch({"rpm"});
    LiveSession s(w);
    s.records(0, 1000);
    s.startLog("late.quorlog");
    s.records(1000, 1200);
    ASSERT_GT(s.history.getDroppedLiveRecords(), 500u);
    DoubleHashArray got;
    wxString why;
    s.history.readOlder({10, 500}, got, &why);
    ASSERT_EQ(got.size(), 2u);
    for (DoubleHash* values : got)
    {
        EXPECT_TRUE(values->empty());
        delete values;
    }
    EXPECT_EQ(why, "not written to a log file");
    // A log file gone from the disk: the records it had are reported, not made up.
    s.records(1200, 2200);
    s.logger.enableLog(false);
    ASSERT_GT(s.history.getDroppedLiveRecords(), 1100u);
    ASSERT_TRUE(wxRemoveFile(w.dir.file("late.quorlog")));
    DoubleHashArray gone;
    why.clear();
    s.history.readOlder({1100}, gone, &why);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_TRUE(gone[0]->empty());
    delete gone[0];
    EXPECT_TRUE(why.Contains("cannot be read")) << why;
}
