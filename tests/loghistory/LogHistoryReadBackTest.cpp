// Online, records memory dropped come back from the ECU log being written: the packets go through the
// real block-log writer and into the history as the controller hands them on, and what is read back is
// compared with a history that kept every record.
#include "tests/support/LogWorld.h"

#include "loghistory/LogHistoryMultigraph.h"
#include "loghistory/SessionArchive.h"
#include "tests/support/TempDir.h"

#include "comm/packets/VEZAFileLogger.h"
#include "config/UserLog.h"
#include "data/LogFilter.h"
#include "data/RawLogHelper.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filefn.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <csignal>

#include <ctime>

#include <algorithm>
#include <atomic>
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
        history.setSpillFolder(w.dir.path());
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

TEST(LogHistoryReadBackTest, TheGraphSeesTheWholeSessionAndSaysWhereRecordsThatCouldNotBeKeptWent)
{
    struct Case
    {
        const char* what;
        int logFrom;     // the record from which on the session is logged; -1: never
        bool spill;      // whether the spill file can be made
        long firstShown; // -1: the first record memory holds
    };
    const Case cases[] = {
        {"logged from the start", 0, true, 0},
        {"never logged", -1, true, 0},
        {"logged from record 900 on", 900, true, 0},
        {"never logged, no spill file", -1, false, -1},
        {"logged from record 900 on, no spill file", 900, false, 900},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogWorld w;
        w.watch({"rpm"});
        LiveSession s(w);
        if (!c.spill)
            s.history.setSpillFolder(wxString());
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
        // Records neither logged nor spilled: the graph begins after them, and says so and why.
        const unsigned long firstShown =
            c.firstShown < 0 ? dropped : static_cast<unsigned long>(c.firstShown);
        ASSERT_EQ(graph.getHistoryCount(LOG_CLASS_REALTIME), fed - firstShown);
        EXPECT_EQ(graph.olderRecordsNote().empty(), firstShown == 0);
        if (firstShown > 0)
        {
            EXPECT_TRUE(graph.olderRecordsNote().Contains(wxString::Format("%lu older records", firstShown)));
            EXPECT_TRUE(graph.olderRecordsNote().Contains("no folder for the session spill file"))
                << graph.olderRecordsNote();
        }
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
        check(c.firstShown < 0 ? firstShown + moved : firstShown);
        s.logger.enableLog(false);
    }
}

TEST(LogHistoryReadBackTest, RecordsNoFileHasComeBackEmptyWithTheReason)
{
    LogWorld w;
    w.watch({"rpm"});
    LiveSession s(w);
    // The spill file cannot be made: the folder meant for it is not there.
    s.history.setSpillFolder(w.dir.file("gone"));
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
    EXPECT_TRUE(why.StartsWith("not written to a log file, and cannot create the session spill file in"))
        << why;
    EXPECT_EQ(s.history.getStore()->archive.spillFile(), wxString());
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

namespace {
/// The warnings the user's message log is handed while the object lives.
struct UserWarnings : UserLogSinkIF
{
    UserWarnings() { UserLog::Init(this, UL_SIZE_M); }
    ~UserWarnings() override { UserLog::Init(nullptr, UL_SIZE_M); }
    void PutLog(UserLogType type, const wxString& html, UserLogLineSize, ShowPolicy) override
    {
        if (type == UL_WARNING)
            texts.push_back(html);
    }
    std::vector<wxString> texts;
};

/// Files of the process may grow to `bytes` while the object lives, as on a disk that fills up (a write
/// past it fails instead of ending the process).
struct FullDisk
{
    explicit FullDisk(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};
} // namespace

TEST(LogHistoryReadBackTest, RecordsNoFileCanTakeStayInMemoryAndTheUserIsToldOnce)
{
    struct Case
    {
        const char* what;
        bool fillsUp; // the spill file is made in the test's folder, and the disk fills up
        const char* why;
    };
    const Case cases[] = {
        {"a folder that takes no file", false, "cannot create the session spill file in /proc"},
        {"a disk that fills up", true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogWorld w;
        w.watch({"rpm"});
        LiveSession s(w);
        if (!c.fillsUp)
            s.history.setSpillFolder("/proc");
        UserWarnings warnings;
        const int fed = 2000;
        {
            std::unique_ptr<FullDisk> full(c.fillsUp ? new FullDisk(16384) : nullptr);
            s.records(0, fed);
        }
        EXPECT_TRUE(s.history.keepsEveryRecord());
        const unsigned long dropped = s.history.getDroppedLiveRecords();
        const unsigned held = s.history.getHistoryCount(LOG_CLASS_REALTIME);
        ASSERT_EQ(dropped + held, static_cast<unsigned long>(fed));
        // Past the bound of 400: memory kept what no file could take; on the disk that filled up, the first
        // records dropped went to the spill file while it had room.
        EXPECT_GT(held, 1500u);
        EXPECT_EQ(dropped > 0, c.fillsUp) << dropped;
        // Every record of the session is there, those a spill file took before the disk filled read back
        // from it: none is handed out empty.
        std::vector<unsigned long> older;
        for (unsigned long r = 0; r < dropped; ++r)
            older.push_back(r);
        DoubleHashArray read;
        wxString why;
        s.history.readOlder(older, read, &why);
        ASSERT_EQ(read.size(), older.size());
        EXPECT_TRUE(why.empty()) << why;
        for (size_t k = 0; k < read.size(); ++k)
        {
            std::unique_ptr<DoubleHash> got(read[k]);
            EXPECT_EQ((*got)["rpm"], static_cast<double>(older[k])) << older[k];
        }
        IntArray places;
        for (unsigned i = 0; i < held; ++i)
            places.push_back(static_cast<int>(i));
        DoubleHashArray kept;
        s.history.getHistory(places, kept, false);
        ASSERT_EQ(kept.size(), places.size());
        for (size_t k = 0; k < kept.size(); ++k)
        {
            std::unique_ptr<DoubleHash> got(kept[k]);
            ASSERT_NE(got->find("rpm"), got->end()) << k;
            EXPECT_EQ((*got)["rpm"], static_cast<double>(dropped + k)) << k;
        }
        // Said once, with the reason, however many records came after.
        ASSERT_EQ(warnings.texts.size(), 1u);
        EXPECT_TRUE(warnings.texts[0].Contains("keeps every record in memory")) << warnings.texts[0];
        EXPECT_TRUE(warnings.texts[0].Contains(c.why)) << warnings.texts[0];
        // An emptied history holds to its bound again.
        s.history.emptyHistory();
        EXPECT_FALSE(s.history.keepsEveryRecord());
    }
}

namespace {
/// The spill files of the session in `folder`.
wxArrayString spillFilesIn(const wxString& folder)
{
    wxArrayString found;
    wxDir::GetAllFiles(folder, &found, ".quordesk-session-*", wxDIR_FILES | wxDIR_HIDDEN);
    return found;
}
} // namespace

TEST(LogHistoryReadBackTest, TheWholeSessionComesBackFromTheLogsTheSpillFileAndMemoryPacketByPacket)
{
    // Stretches unlogged and logged, a page changed and a marker set within each, the ECU's clock
    // starting again in a logged stretch: memory keeps at most 400 of 2400 records.
    LogWorld w;
    w.watch({"rpm", "map"});
    LiveSession s(w);
    s.feed(livePacket(13, std::vector<unsigned char>(40, 7)));
    s.records(0, 300);
    s.feed(livePacket(13, std::vector<unsigned char>(40, 8)));
    s.feed(livePacket(VezaTypesHelper::VEZA_LOG_MARKER, {1}));
    s.records(300, 700);
    s.startLog("middle.quorlog");
    s.records(700, 1000);
    s.feed(livePacket(13, std::vector<unsigned char>(40, 9)));
    s.records(1000, 1400, 1000);
    s.logger.enableLog(false);
    s.feed(livePacket(VezaTypesHelper::VEZA_LOG_MARKER, {2}));
    s.records(1400, 2400, 1000);
    const int fed = 2400;
    const unsigned long dropped = s.history.getDroppedLiveRecords();
    ASSERT_GE(dropped, 2000u);
    EXPECT_EQ(s.history.getFirstReadableRecord(), 0u);
    EXPECT_TRUE(s.history.whyOlderUnreadable().empty()) << s.history.whyOlderUnreadable();

    // The spill file: in the folder given, owner-only, holding only what no log has.
    const wxString spill = s.history.getStore()->archive.spillFile();
    ASSERT_FALSE(spill.empty());
    EXPECT_EQ(spillFilesIn(w.dir.path()).size(), 1u);
    struct stat info;
    ASSERT_EQ(::stat(spill.fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(s.history.getStore()->archive.logged(100));
    EXPECT_TRUE(s.history.getStore()->archive.logged(800));

    // The older part and then memory, as the full-buffer save writes them, into a log of its own.
    VEZAFileLogger saved;
    saved.setHeader(RawLogHelper::getQuorlogHeader(w.info, 2, false));
    saved.setFile(w.dir.file("full.quorlog"));
    saved.enableLog(true);
    std::vector<VEZAPacket> markers;
    auto write = [&](const VEZAPacket& packet) {
        if (packet.getType() == VezaTypesHelper::VEZA_LOG_MARKER)
            markers.push_back(packet);
        return saved.process(packet);
    };
    wxString why;
    EXPECT_EQ(s.history.copyOlderPackets(0, write, &why), dropped) << why;
    const unsigned held = s.history.getHistoryCount(QUORLogBuffer::CLASS_ALL);
    for (unsigned i = 0; i < held; ++i)
        ASSERT_TRUE(write(*s.history.getPacket(i)));
    saved.enableLog(false);
    ASSERT_FALSE(saved.hasError()) << saved.getLastError();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].data()[0], 1);
    EXPECT_EQ(markers[1].data()[0], 2);

    // Opened as a log, it has every record of the session, each with the values and time it had live,
    // and no record the session did not have.
    LogHistoryMgr opened(&w.rt, &w.st, &w.registry);
    ASSERT_TRUE(opened.loadHistoryFromLog(w.dir.file("full.quorlog")));
    ASSERT_EQ(opened.getHistoryCount(LOG_CLASS_REALTIME), static_cast<unsigned>(fed));
    ASSERT_EQ(s.reference.getHistoryCount(LOG_CLASS_REALTIME), static_cast<unsigned>(fed));
    for (int r = 0; r < fed; ++r)
    {
        SCOPED_TRACE(r);
        const DoubleHash want = referenceValues(s.reference, r);
        const DoubleHash got = referenceValues(opened, r);
        for (const char* name : {"rpm", "map", "time"})
        {
            ASSERT_NE(got.find(name), got.end()) << name;
            ASSERT_EQ(got.find(name)->second, want.find(name)->second) << name;
        }
    }
    // The configuration each record was made with came along: the page as it was at record 100, 500
    // and 1200.
    for (const auto& [record, fill] :
         std::vector<std::pair<int, unsigned char>>{{100, 7}, {500, 8}, {1200, 9}})
    {
        std::vector<VEZAPacket*> pages;
        opened.getSTData(static_cast<unsigned>(record), pages);
        ASSERT_FALSE(pages.empty()) << record;
        EXPECT_EQ(pages.front()->data()[0], fill) << record;
    }

    // The spill file goes with the session.
    s.history.emptyHistory();
    EXPECT_FALSE(wxFileExists(spill));
    EXPECT_TRUE(spillFilesIn(w.dir.path()).empty());
}

namespace {
/// What a filter pass hands a filter: each record's rpm, map, expression value and verdict.
struct SeenRecords : LogFilter
{
    SeenRecords()
    {
        m_filter = "map > 50";
        m_expression = "rpm * 2";
    }
    void processData(const DoubleHash& values, bool passed) override
    {
        auto value = [&values](const wxString& name) {
            auto it = values.find(name);
            return it == values.end() ? -1.0 : it->second;
        };
        seen.push_back({value("rpm"), value("map"), value(LogFilter::expressionValue), passed ? 1.0 : 0.0});
    }
    std::vector<std::vector<double>> seen;
};
} // namespace

TEST(LogHistoryReadBackTest, AFilterPassOnlineTakesTheWholeSessionAsAPassOverEveryRecordWould)
{
    // Unlogged, logged from record 600 to 1100, unlogged again; memory keeps at most 400 of 2000.
    LogWorld w;
    w.watch({"rpm", "map"});
    LiveSession s(w);
    s.records(0, 600);
    s.startLog("stretch.quorlog");
    s.records(600, 1100);
    s.logger.enableLog(false);
    s.records(1100, 2000);
    const unsigned held = s.history.getHistoryCount(LOG_CLASS_REALTIME);
    ASSERT_GE(s.history.getDroppedLiveRecords(), 1600u);
    EXPECT_EQ(s.history.sessionRecordsReadable(), 2000u);

    SeenRecords all;
    s.reference.registerLogFilter(&all);
    s.reference.processFilter(0, 1999);
    s.reference.unregisterLogFilter(&all);
    ASSERT_EQ(all.seen.size(), 2000u);

    // As the statistics windows' job runs it: on a copy, the older records first.
    LogHistoryMgr copy(s.history);
    SeenRecords session;
    copy.registerLogFilter(&session);
    bool aborted = true;
    std::atomic<bool> abort{false};
    EXPECT_EQ(copy.processOlderFilterWith(abort, nullptr, aborted), s.history.getDroppedLiveRecords());
    EXPECT_FALSE(aborted);
    copy.processFilterWith(0, held - 1, abort, nullptr);
    copy.unregisterLogFilter(&session);
    ASSERT_EQ(session.seen.size(), all.seen.size());
    for (size_t r = 0; r < all.seen.size(); ++r)
        ASSERT_EQ(session.seen[r], all.seen[r]) << r;
    // Passed and failed records both among them.
    EXPECT_GT(std::count_if(all.seen.begin(), all.seen.end(), [](const auto& v) { return v[3] > 0; }), 0);
    EXPECT_GT(std::count_if(all.seen.begin(), all.seen.end(), [](const auto& v) { return v[3] == 0; }), 0);

    // An abort request during the older records ends the run there, answered as the pass over memory
    // answers one.
    SeenRecords stopped;
    copy.registerLogFilter(&stopped);
    abort = true;
    EXPECT_EQ(copy.processOlderFilterWith(abort, nullptr, aborted), 0u);
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(abort.load());
    EXPECT_TRUE(stopped.seen.empty());
    copy.unregisterLogFilter(&stopped);
}

// A name the toolkit decodes to a code beyond U+10FFFF (F4 90 80 80) names no file it can open; listing the
// folder raised an assertion inside the toolkit, and such a file is left where it is.
TEST(LogHistoryReadBackTest, StaleSpillFilesGoBesideNamesThatDecodeToNoCharacter)
{
    TempDir dir;
    const std::string prefix = SessionArchive::SpillPrefix;
    const struct
    {
        std::string name;
        bool stays;
    } cases[] = {
        {prefix + "ended", false},
        {prefix + "ended\xF4\x90\x80\x80", true},
        {"other\xF4\x90\x80\x80", true},
        {prefix + "ended-too", false},
    };
    const time_t old = std::time(nullptr) - 600;
    const struct utimbuf times = {old, old};
    for (const auto& c : cases)
    {
        dir.writeNamedBytes(c.name, "old");
        ASSERT_EQ(::utime((dir.path().utf8_string() + "/" + c.name).c_str(), &times), 0);
    }
    EXPECT_EQ(SessionArchive::removeStaleSpillFiles(dir.path()), 2u);
    for (const auto& c : cases)
    {
        struct stat info;
        EXPECT_EQ(::stat((dir.path().utf8_string() + "/" + c.name).c_str(), &info) == 0, c.stays) << c.name;
    }
}

TEST(LogHistoryReadBackTest, ASpillFileLeftByAnEndedSessionGoesAndOneInUseOrJustMadeStays)
{
    LogWorld w;
    w.watch({"rpm"});
    LiveSession s(w);
    s.records(0, 1000);
    const wxString live = s.history.getStore()->archive.spillFile();
    ASSERT_FALSE(live.empty());
    const wxString left = w.dir.write(wxString(SessionArchive::SpillPrefix) + "ended", "old");
    const wxString fresh = w.dir.write(wxString(SessionArchive::SpillPrefix) + "new", "new");
    // The session's own file and the one left behind are both old; the fresh one was just made.
    const time_t old = std::time(nullptr) - 600;
    const struct utimbuf times = {old, old};
    ASSERT_EQ(::utime(live.fn_str(), &times), 0);
    ASSERT_EQ(::utime(left.fn_str(), &times), 0);

    EXPECT_EQ(SessionArchive::removeStaleSpillFiles(w.dir.path()), 1u);
    EXPECT_FALSE(wxFileExists(left));
    EXPECT_TRUE(wxFileExists(fresh));
    EXPECT_TRUE(wxFileExists(live));
    DoubleHashArray got;
    wxString why;
    s.history.readOlder({10}, got, &why);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ((*got[0])["rpm"], 10.0) << why;
    delete got[0];
}
