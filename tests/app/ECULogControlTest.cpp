// The ECU log file: names in the working folder, files read back with the real log reader, the analysis
// record of each run, the buffered-history policies, the MSQ export and the configuration checks.
#include "app/ECULogControl.h"

#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "common/LinkStateEvents.h"
#include "common/VariableData.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/QDPreferences.h"
#include "data/RTDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"
#include "tests/support/BlockLogReadBack.h"
#include "tests/support/LogWorld.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/filename.h>

#include <regex>
#include <vector>

namespace {

// The number is split into two bytes, low one first, with a fixed third byte. For seq 300 the
// payload is 44, 1, 7, and seqOf gives 44 | (1 << 8) = 300 again. Numbers above 65535 would lose
// their upper bits and come back as another number.
VEZAPacket packet(int type, int seq)
{
    const unsigned char payload[3] = {static_cast<unsigned char>(seq), static_cast<unsigned char>(seq >> 8),
                                      7};
    return VEZAPacket(0, static_cast<unsigned char>(type), 3, payload, 0);
}

// Undoes the split made by packet(). A payload shorter than two bytes gives -1, which cannot be
// mistaken for a number read back, as those lie between 0 and 65535.
int seqOf(const VEZAPacket& p)
{
    return p.size() >= 2 ? p.data()[0] | (p.data()[1] << 8) : -1;
}

// A history that lives in a vector. As one packet stands for one record, a packet's index, its
// record number and the sequence number grow() puts into it are the same value.
class MemoryHistory : public ECULogHistory
{
public:
    int getHistoryCount(int) override { return static_cast<int>(packets.size()); }
    bool getPacket(int index, VEZAPacket& out) override
    {
        // An index outside the vector returns false and leaves the caller's packet as it was.
        if (index < 0 || index >= static_cast<int>(packets.size()))
            return false;
        out = packets[index];
        return true;
    }
    bool hasGPSdata() override { return gps; }
    // Every packet here is a record.
    unsigned long getSessionRecords() override { return packets.size(); }
    int getFirstPacketOfRecord(unsigned long record) override { return static_cast<int>(record); }
    // Fills up to a total of count and does not add count more. After grow(100), grow(200) appends
    // the packets numbered 100 to 199. It never shrinks, so a test that wants to start at 0 has to
    // clear the vector first.
    void grow(int count)
    {
        while (static_cast<int>(packets.size()) < count)
            packets.push_back(packet(7, static_cast<int>(packets.size())));
    }
    std::vector<VEZAPacket> packets;
    bool gps = false;
};

class TestHost : public ECULogHost
{
public:
    // The model is built from symbols and the descriptor inside config, so both have to stay
    // declared above it: members are constructed in the order of their declaration.
    TestHost() : model(symbols, &config.getVEZADescriptor()) {}
    const FirmwareInfo& getFirmwareInfo() override { return info; }
    MTConfigData* getConfigData() override { return withModel ? &config : nullptr; }
    STDataModelBase* getViewerModel() override { return withModel ? &model : nullptr; }
    VariableData* getViewerValues() override { return &values; }
    RTDataMgrBase* getRTDataMgr() override { return &rt; }
    CommandRequestBase* getCommandSink() override { return &sink; }
    // A pointer set in realHistory wins over the vector. It is not owned here, so whoever sets it
    // has to reset it before the object it points to goes away.
    ECULogHistory* getLogHistory() override { return realHistory ? realHistory : &history; }
    wxString getStaticSourceAsString() override { return source; }
    // Appends without replacing an earlier entry for the same file, so the tests can count how
    // many records a run stored.
    void storeAnalysis(const wxString& file, const ECULogAnalysis& record) override
    {
        records.emplace_back(file, record);
    }

    FirmwareInfo info;
    SymbolTable symbols;
    MTConfigData config;
    STDataModelSerial model;
    bool withModel = true;
    VariableDataDH values;
    RTDataMgrFacade rt;
    RecordingSink sink;
    MemoryHistory history;
    /// The program's own history instead, when set.
    ECULogHistory* realHistory = nullptr;
    wxString source = "ECU";
    std::vector<std::pair<wxString, ECULogAnalysis>> records;
};

struct LogEvents : wxEvtHandler
{
    LogEvents()
    {
        // Keeps the pairs of state and advanced flag in order of arrival, so that one comparison
        // checks both the number of events and their sequence.
        Bind(wxEVT_ECU_LOG, [this](ECULogEvent& e) { seen.push_back({e.GetState(), e.IsAdvanced()}); });
    }
    std::vector<std::pair<int, bool>> seen;
};

// Handles queued events so that LogEvents has them before a test looks at its list. It does
// nothing when there is no application object.
void deliver()
{
    // The limit of 100 rounds keeps a handler that queues a new event each time from holding the
    // test forever.
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        for (int i = 0; i < 100 && app->HasPendingEvents(); ++i)
            app->ProcessPendingEvents();
}

// Packets of types other than 7 are skipped, so what else the log holds does not disturb the
// counts. The order in the file is kept.
std::vector<int> realtimeSeqs(const BlockLogReadBack& log)
{
    std::vector<int> out;
    for (const VEZAPacket& p : log.packets)
        if (p.getType() == 7)
            out.push_back(seqOf(p));
    return out;
}

class ECULogControlTest : public ::testing::Test
{
protected:
    // The members are constructed before this body runs, so the log control already holds its
    // reference to the host when the device, serial number and version are filled in here. The
    // folders are made and set before the settings are initialised from them.
    ECULogControlTest()
    {
        wxFileName::Mkdir(temp.file("config"));
        wxFileName::Mkdir(temp.file("work"));
        DirHelper::SetPath(DH_CONFIG, temp.file("config"));
        DirHelper::SetPath(DH_WORKDIR, temp.file("work"));
        ConfigHelper2::init();
        host.info.setDevice(ECUInfo::DEVICE_K7);
        host.info.m_serialNumber = "K7_4711";
        host.info.setFirmwareVersion("1.1.85");
    }
    // Ends in a separator because the tests compare it with GetPathWithSep(), which does too.
    wxString work() const { return temp.file("work") + wxFileName::GetPathSeparator(); }
    void setComment(const wxString& comment)
    {
        // Through the settings file on disk, as the settings dialog leaves it.
        temp.write("config/v7azu.cfg", ("[environment]\nlogComment=" + comment + "\n").ToStdString());
        // The settings were already initialised by the constructor, so they are torn down and
        // initialised again for the new comment to be taken from the file.
        ConfigHelper2::cleanup();
        ConfigHelper2::init();
    }

    TempDir temp;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope settings;
    QDPreferences::Scope preferences;
    TestHost host;
    LogEvents events;
    // Declared last and so destroyed first, while the host and the event handler it was given
    // still exist.
    ECULogControl log{host, &events};
};

TEST_F(ECULogControlTest, NamesAFileInTheWorkingFolderByDeviceSerialAndComment)
{
    const char* stamp = R"(-\d{4}\.\d{2}\.\d{2}-\d{2}\.\d{2}\.\d{2}\.quorlog)";
    struct Case
    {
        int device;
        const char* serial;
        const char* comment;
        // A regular expression, not plain text, which is why the dots of the last case are
        // escaped. The stems "ECU-", "Arm- " and "UNKNOWN-" bring their own hyphen and the stamp
        // starts with one, so those names have two in a row.
        std::string stem;
    } cases[] = {
        {ECUInfo::DEVICE_K7, "K7_4711", "", "K7_4711"},
        {ECUInfo::DEVICE_K7, "K7_4711", "track day", "K7_4711-track day"},
        {ECUInfo::DEVICE_ZELTA, "ZL_9", "", "ZL_9"},
        {ECUInfo::DEVICE_AIM, "AIM_1", "ignored", "ECU-"},
        {ECUInfo::DEVICE_NONE, "", "", "ECU-"},
        {ECUInfo::DEVICE_ARM, "", "", "Arm-"},
        {ECUInfo::DEVICE_MODBUS, "", "", "UNKNOWN-"},
        // Serial and comment are one name: nothing climbs out of the folder or makes a subfolder.
        {ECUInfo::DEVICE_K7, "../..\\etc/K7", "a/b|c:d", "\\.\\._\\.\\._etc_K7-a_b_c_d"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stem);
        host.info.setDevice(c.device);
        host.info.m_serialNumber = c.serial;
        setComment(c.comment);
        const wxString path = log.fillLogHeader(false);
        const wxFileName name(path);
        // Checks the folder apart from the name: a separator left in the serial or comment would
        // show up here as a longer path.
        EXPECT_EQ(name.GetPathWithSep(), work());
        // regex_match has to cover the whole name, so a counter such as "-0" after the stamp would
        // fail the case.
        EXPECT_TRUE(std::regex_match(name.GetFullName().ToStdString(), std::regex(c.stem + stamp)))
            << name.GetFullName();
    }
}

TEST_F(ECULogControlTest, AStartInTheSameSecondAsAnExistingFileCounts)
{
    // The seconds may tick between two names; try again until three names share one second.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const wxString first = log.fillLogHeader(false);
        // The name alone reserves nothing. The file has to exist on disk for the next call to
        // count past it.
        ASSERT_TRUE(wxFile().Create(first, true));
        const wxString second = log.fillLogHeader(false);
        ASSERT_TRUE(wxFile().Create(second, true));
        const wxString third = log.fillLogHeader(false);
        // The stamp has dots of its own, so the cut is made at the last one, which takes off just
        // the extension.
        const wxString stem = first.BeforeLast('.');
        // With stem S, the three names in one second are S.quorlog, S-0.quorlog and S-1.quorlog. A
        // different second or third name means the clock went on, and the attempt is dropped.
        if (second != stem + "-0.quorlog" || third != stem + "-1.quorlog")
        {
            // The two files made by this attempt go before the next one. The third name was never
            // created, so there is nothing to remove for it.
            wxRemoveFile(first);
            wxRemoveFile(second);
            continue;
        }
        SUCCEED();
        return;
    }
    FAIL() << "no two names in one second";
}

TEST_F(ECULogControlTest, PlainLogIsReadBackAndItsRunFiguresAreStoredForIt)
{
    host.history.gps = true;
    // Both runs use the same log control, so figures kept from the first would show in the second.
    // Should both start within one second, the second still gets its own file, as the first one's
    // name is taken.
    for (int run = 0; run < 2; ++run)
    {
        log.setECULog(true, false);
        const wxString path = log.getLogFileName();
        ASSERT_TRUE(log.isECULog());
        // Each run's own figures: the second run's lower rpm must not be hidden by the first.
        const double rpm = run == 0 ? 6000 : 3000;
        host.rt.getRequiredSymbols();
        host.rt.getValueTable()["rpm"] = rpm;
        host.rt.getValueTable()["map"] = 120 + run;
        host.rt.getValueTable()["isTriggerError"] = 0;
        // Comes after the values are in the table, so that the viewers are told when this run's
        // figures are there to be read.
        host.rt.notifyViewers();
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(log.process(packet(7, i)));
        // The log is stopped before it is read back, and the stop is also what stores the analysis
        // record checked below.
        log.setECULog(false, false);
        EXPECT_FALSE(log.isECULog());

        BlockLogReadBack back = readBlockLog(path);
        ASSERT_EQ(back.headerResult, QuorLogReader::HEADER_OK);
        EXPECT_EQ(back.header["LogVersion"], "2");
        EXPECT_EQ(back.header["SerialNumber"], "K7_4711");
        EXPECT_EQ(back.header["Version"], "1.1.85");
        EXPECT_EQ(realtimeSeqs(back).size(), 300u);

        // One record per run: one after the first stop, two after the second.
        ASSERT_EQ(host.records.size(), static_cast<size_t>(run + 1));
        const auto& record = host.records.back();
        EXPECT_EQ(record.first, path);
        EXPECT_EQ(record.second.fileType, "QUORLOG file");
        // Folds the three version parts into one number: 1.1.85 gives 1 * 10000 + 1 * 100 + 85 =
        // 10185.
        EXPECT_EQ(record.second.major * 10000 + record.second.minor * 100 + record.second.patch, 10185);
        EXPECT_EQ(record.second.rpmMax, rpm);
        EXPECT_EQ(record.second.mapMax, 120 + run);
        EXPECT_EQ(record.second.triggerError, 0);
        EXPECT_TRUE(record.second.hasGPSdata);
    }
    // The events of both runs are delivered here together, a start and a stop for each, hence the
    // four pairs expected.
    deliver();
    const std::vector<std::pair<int, bool>> expected = {{1, false}, {0, false}, {1, false}, {0, false}};
    EXPECT_EQ(events.seen, expected);
}

TEST_F(ECULogControlTest, AReconnectWhileLoggingGoesOnInANewFileThatGetsTheRecord)
{
    log.setECULog(true, false);
    const wxString first = log.getLogFileName();
    // Packets 0 to 9 go in before the reconnect and 10 to 29 after it. Counts of 10 and 20, with
    // 10 at the head of the second file, show that none was lost or written twice at the change.
    for (int i = 0; i < 10; ++i)
        log.process(packet(7, i));
    log.onDeviceReconnected();
    const wxString second = log.getLogFileName();
    EXPECT_NE(second, first);
    for (int i = 10; i < 30; ++i)
        log.process(packet(7, i));
    log.setECULog(false, false);

    EXPECT_EQ(realtimeSeqs(readBlockLog(first)).size(), 10u);
    const std::vector<int> rest = realtimeSeqs(readBlockLog(second));
    ASSERT_EQ(rest.size(), 20u);
    EXPECT_EQ(rest.front(), 10);
    // Two files were written but there was one stop, so there is one record, and it carries the
    // name of the later file.
    ASSERT_EQ(host.records.size(), 1u);
    EXPECT_EQ(host.records[0].first, second);
}

TEST_F(ECULogControlTest, NothingHappensOnAReconnectWithoutALog)
{
    log.onDeviceReconnected();
    EXPECT_FALSE(log.isECULog());
    EXPECT_TRUE(log.getLogFileName().empty());
}

TEST_F(ECULogControlTest, APlainStopOfAnAdvancedLogStoresARecordWithoutFigures)
{
    // Policy 0 takes nothing from the buffered history, so the log begins with what process() is
    // given.
    QDPreferences::SetValue("/general/quorlogpreferences", 0L);
    log.setECUAdvLog(true);
    log.process(packet(7, 1));
    // The advanced log is ended through the plain switch on purpose. That way stores a record with
    // its figures at 0, while ending it with setECUAdvLog(false) stores none, as the policy test
    // below checks.
    log.setECULog(false, false);
    ASSERT_EQ(host.records.size(), 1u);
    EXPECT_EQ(host.records[0].first, log.getLogFileName());
    EXPECT_EQ(host.records[0].second.rpmMax, 0);
    EXPECT_EQ(host.records[0].second.mapMax, 0);
    EXPECT_EQ(host.records[0].second.triggerError, 0);
}

TEST_F(ECULogControlTest, AdvancedLogWritesTheBufferedHistoryByPolicy)
{
    // Traced with 200 buffered packets and one live packet, the files hold 1 packet for policy 0,
    // 201 for policy 1 (0 to 199 and the live one), 101 for policy 2 (100 to 199 and the live one)
    // and none for policy 7.
    struct Case
    {
        long policy;
        int firstBuffered; // -1: nothing from the buffer
        bool forwards;
    } cases[] = {{0, -1, true}, {1, 0, true}, {2, 100, true}, {7, -1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.policy);
        // Needed because grow() just tops up: the 200 packets of the case before would otherwise
        // stay, and the stop below would be marked at 200 instead of 100.
        host.history.packets.clear();
        host.history.grow(100);
        // A stop after 100 records marks where policy 2 picks up.
        QDPreferences::SetValue("/general/quorlogpreferences", 0L);
        log.setECUAdvLog(true);
        log.setECUAdvLog(false);
        ASSERT_EQ(log.getLoggedRecords(), 100u);
        host.history.grow(200);

        QDPreferences::SetValue("/general/quorlogpreferences", c.policy);
        log.setECUAdvLog(true);
        EXPECT_TRUE(log.isECUAdvLog());
        EXPECT_EQ(log.isForwardingToLogger(), c.forwards);
        // 5000 lies outside the buffered numbers 0 to 199, so the live packet can be told from
        // them in the file.
        log.process(packet(7, 5000));
        const wxString path = log.getLogFileName();
        log.setECUAdvLog(false);

        std::vector<int> expected;
        if (c.firstBuffered >= 0)
            for (int i = c.firstBuffered; i < 200; ++i)
                expected.push_back(i);
        if (c.forwards)
            expected.push_back(5000);
        BlockLogReadBack back = readBlockLog(path);
        EXPECT_EQ(realtimeSeqs(back), expected);
        // Neither the marking stop nor the stop of the case itself stores an analysis record.
        EXPECT_TRUE(host.records.empty());
    }
}

namespace {
/// The user message log's lines.
class UserLines : public ErrorPresenterIF
{
public:
    // The three kinds of message go into one list with a prefix, so an unexpected message of
    // another kind also breaks the checks on the list's size.
    void showError(const wxString&, const wxString& text) override { lines.push_back("error|" + text); }
    void userLog(int type, const wxString& text) override
    {
        lines.push_back(wxString::Format("%d|", type) + text);
    }
    void userMessage(const wxString& name, const std::map<wxString, wxString>&) override
    {
        lines.push_back("message|" + name);
    }
    std::vector<wxString> lines;
};
} // namespace

TEST_F(ECULogControlTest, TheBufferWrittenHoldsEveryRecordItIsForOrSaysWhichItLacks)
{
    struct Case
    {
        const char* what;
        long policy;
        bool spill;    // whether the history can make its spill file
        int stoppedAt; // records of the session when a log stopped; -1: none did
        int first;     // the first record of the session in the file; -1: memory's first
    } cases[] = {
        {"the full buffer with the spill file", 1, true, -1, 0},
        {"the full buffer without a folder for the spill file", 1, false, -1, -1},
        {"from the last stop, memory having dropped it since", 2, true, 500, 500},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The program's history with a small bound, unlogged for its session of 1500 records.
        lhtest::LogWorld w;
        w.watch({"rpm"});
        LogHistoryMgr history(&w.rt, &w.st, &w.registry);
        // With 1500 records fed and 400 kept in memory, at least 1100 have been dropped by the
        // end, which is checked below before the buffer is written.
        history.setLiveRecordLimit(400);
        history.setSessionLogWriter(&log.getFileLogger());
        history.setSpillFolder(c.spill ? w.dir.path() : wxString());
        ECULogHistoryOf view(&history);
        host.realHistory = &view;
        const int fed = 1500;
        for (int i = 0; i < fed; ++i)
        {
            // The log is started and stopped before record 500 is fed, so records 0 to 499 lie
            // before the stop and the file has to begin with 500. A stoppedAt of -1 never equals
            // i, so those cases have no stop.
            if (i == c.stoppedAt)
            {
                QDPreferences::SetValue("/general/quorlogpreferences", 0L);
                log.setECUAdvLog(true);
                log.setECUAdvLog(false);
                ASSERT_EQ(log.getLoggedRecords(), static_cast<unsigned long>(c.stoppedAt));
            }
            w.feedTimedRecord(history, i);
        }
        const unsigned long dropped = history.getDroppedLiveRecords();
        ASSERT_GE(dropped, 1100u);
        UserLines user;
        ErrorPresenter::Scoped shown(user);

        QDPreferences::SetValue("/general/quorlogpreferences", c.policy);
        log.setECUAdvLog(true);
        const wxString path = log.getLogFileName();
        log.setECUAdvLog(false);
        // The history and its view end with this round of the loop, while the log control and the
        // host live on. Both links are cut here so that neither is left pointing at a destroyed
        // object.
        history.setSessionLogWriter(nullptr);
        host.realHistory = nullptr;

        // Opened as a log: every record from the one it is for, or from memory's first with a line that
        // says which records are missing and why.
        const unsigned long first = c.first < 0 ? dropped : static_cast<unsigned long>(c.first);
        // Records are numbered from 0, so the first one still in memory has the number of dropped
        // ones as its index. With 1100 dropped, the file starts at record 1100, and the message,
        // which counts from 1, names records 1 to 1100 as missing.
        ASSERT_NO_FATAL_FAILURE(w.expectRecordsFrom(path, fed, first));
        if (c.first >= 0)
        {
            EXPECT_TRUE(user.lines.empty());
            continue;
        }
        ASSERT_EQ(user.lines.size(), 1u);
        EXPECT_TRUE(user.lines[0].StartsWith("1|The buffer written to " + path)) << user.lines[0];
        EXPECT_TRUE(user.lines[0].Contains(wxString::Format(
            "starts with the records still in memory: records 1 to %lu of the session before them", dropped)))
            << user.lines[0];
        EXPECT_TRUE(user.lines[0].Contains("no folder for the session spill file")) << user.lines[0];
    }
}

TEST_F(ECULogControlTest, SafetyModeAndAimFollowFirmwareVersionAndConfiguration)
{
    FirmwareInfo probe = host.info;
    // Asks a copy for the prohibit value of 1.1.83, so that the cases are built from what the
    // firmware info itself gives and not from a number repeated here.
    probe.setFirmwareVersion("1.1.83");
    int own = 0;
    probe.getProhibit(own);
    // Flipping the lowest bit of the high byte gives a value sure to differ from the firmware's
    // own: 0x12 would become 0x13.
    const double otherHigh = ((own >> 8) ^ 1) & 0xFF;
    const double ownLow = own & 0xFF, ownHigh = (own >> 8) & 0xFF;
    // The first row is the one that turns safety mode on. The others change one thing about it: an
    // older version, the firmware's own value, both bytes 0xFF, a raw value of 0x80, or a value
    // left out.
    struct Case
    {
        const char* version;
        double high, low, raw; // -1: not in the configuration
        bool safety;
    } cases[] = {
        {"1.1.83", otherHigh, ownLow, 0, true},     {"1.1.82", otherHigh, ownLow, 0, false},
        {"1.1.83", ownHigh, ownLow, 0, false},      {"1.1.83", 0xFF, 0xFF, 0, false},
        {"1.1.83", otherHigh, ownLow, 0x80, false}, {"1.1.83", otherHigh, ownLow, -1, false},
        {"1.1.83", -1, ownLow, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("%s %g %g %g", c.version, c.high, c.low, c.raw).ToStdString());
        host.info.setFirmwareVersion(c.version);
        // Values of the case before would otherwise remain, and a case meant to lack one would
        // still find it.
        host.values.getDoubleHash()->clear();
        if (c.high >= 0)
            host.values.addValue("prohibit_h", c.high);
        host.values.addValue("prohibit_l", c.low);
        if (c.raw >= 0)
            host.values.addValue("prohibit_config_raw", c.raw);
        EXPECT_EQ(log.isSafetyModeActive(), c.safety);
    }

    // The rows put the limits on both sides: version 1.1.81 enables it and 1.1.80 does not, a
    // value of 1 or 3 does and 0.5 does not, and a missing value leaves it off even on 2.0.0.
    struct AimCase
    {
        const char* version;
        double aim; // -1: not in the configuration
        bool enabled;
    } aims[] = {{"1.1.81", 1, true},
                {"1.1.81", 0.5, false},
                {"1.1.80", 1, false},
                {"2.0.0", -1, false},
                {"1.2.0", 3, true}};
    for (const AimCase& c : aims)
    {
        SCOPED_TRACE(c.version);
        host.info.setFirmwareVersion(c.version);
        host.values.getDoubleHash()->clear();
        if (c.aim >= 0)
            host.values.addValue("lcd_c0_aim", c.aim);
        EXPECT_EQ(log.isAimEnabled(), c.enabled);
    }
}

TEST_F(ECULogControlTest, CommandsAreFixedMenuTexts)
{
    const OperationUnit given{"v1.1_u482913", "Tools > Firmware > K7 reboot"};
    log.enableAim(given);
    log.rebootECU(given);
    // The commands come back in the order given, the aim command first and the reboot second.
    // Their texts are checked by length alone.
    const auto sent = host.sink.all<StringCommand>();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->text.length(), 10u);
    EXPECT_EQ(sent[1]->text.length(), 11u);
    for (const StringCommand* command : sent)
    {
        EXPECT_EQ(command->sleepAfterWrite, 0u);
        EXPECT_FALSE(command->sendAck);
        // Given for the ECU the command named, not whichever answers as it goes.
        EXPECT_EQ(command->unit, given.unit());
    }
}

TEST_F(ECULogControlTest, MsqGoesNextToTheSourceOrIntoTheWorkingFolder)
{
    const wxString source = temp.write("tune.quorcfg", "data");
    host.source = source;
    // A marker that shows whether a call wrote to the path. It is set again before calls that are
    // expected to fail.
    wxString path = "untouched";
    ASSERT_TRUE(log.saveMSQ(path));
    EXPECT_EQ(path, temp.file("tune.msq"));
    EXPECT_TRUE(wxFileExists(path));

    // An MSQ file already there goes only when the answer is yes; without a question it stays.
    temp.write("tune.msq", "mine");
    std::vector<wxString> asked;
    // Builds the question's callback: the answer is captured by value, as the inner function
    // outlives this call, and the list by reference, so that both callbacks add to the same one.
    auto answer = [&asked](bool yes) {
        return [&asked, yes](const wxString& file) {
            asked.push_back(file);
            return yes;
        };
    };
    wxString error;
    path = "untouched";
    // No callback is given, so the existing file makes the call fail with a text that says why.
    EXPECT_FALSE(log.saveMSQ(path, &error));
    EXPECT_TRUE(error.Contains("exists already")) << error;
    EXPECT_FALSE(log.saveMSQ(path, &error, answer(false)));
    // The text of the call before is still in error when this one starts, so an empty string shows
    // that it was cleared. A refusal by the user is not reported as an error.
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(path, "untouched");
    EXPECT_EQ(TempDir::read(temp.file("tune.msq")), "mine");
    ASSERT_TRUE(log.saveMSQ(path, &error, answer(true)));
    EXPECT_EQ(path, temp.file("tune.msq"));
    EXPECT_NE(TempDir::read(temp.file("tune.msq")).find("<msq"), std::string::npos);
    // Two entries for three calls: the one without a callback could not ask.
    EXPECT_EQ(asked, (std::vector<wxString>{temp.file("tune.msq"), temp.file("tune.msq")}));

    // This source is not a file with a folder of its own, so the name is built from the serial
    // number and a time stamp and goes into the working folder.
    host.source = "ECU";
    ASSERT_TRUE(log.saveMSQ(path));
    EXPECT_TRUE(std::regex_match(wxFileName(path).GetFullName().ToStdString(),
                                 std::regex(R"(K7_4711-\d{4}\.\d{2}\.\d{2}-\d{2}\.\d{2}\.\d{2}\.msq)")))
        << path;
    EXPECT_EQ(wxFileName(path).GetPathWithSep(), work());

    host.info.setDevice(ECUInfo::DEVICE_ZELTA);
    path = "untouched";
    EXPECT_FALSE(log.saveMSQ(path));
    EXPECT_EQ(path, "untouched");
}

TEST_F(ECULogControlTest, AnMsqExportWritesFormulaValuesAndNamesTheConstantsItCannotCompute)
{
    host.config.getVEZADescriptor().addPage(5, "r", "w", "VEZA_GET_CONFIG_1", 0);
    Symbol* prime = host.config.getSymbolMgr().addSymbol(Symbol::createScalar("primePulse", 5, 0, -1));
    prime->setFormat(0, 0, 0, 255, 1);
    // The two halves meet at raw 200, which is 20 in both. Raw 55 takes the first: 0.1 * 55 = 5.5,
    // the value looked for in the file. Raw 210 would take the second: 10 * 0.5 + 20 = 25.
    prime->setExpressionsForTransformations("x < 200 ? 0.1 * x : (x - 200) * 0.5 + 20",
                                            "x < 20 ? x / 0.1 : (x - 20) / 0.5 + 200");
    Symbol* unknown = host.config.getSymbolMgr().addSymbol(Symbol::createScalar("unknownFactor", 5, 1, -1));
    // Nothing here defines undefinedFactor, so the formula has no result whatever the raw value
    // is.
    unknown->setExpressionsForTransformations("x * undefinedFactor", "x / undefinedFactor");
    // The raw values go to page 5 at offsets 0 and 1, where the two symbols were placed.
    host.model.setRawData(55, 5, 0, ECU);
    host.model.setRawData(9, 5, 1, ECU);
    wxString path;
    wxArrayString leftOut;
    // A constant that cannot be computed does not fail the export: the call succeeds, the constant
    // is missing from the file, and leftOut tells its name, formula and raw value.
    ASSERT_TRUE(log.saveMSQ(path, nullptr, {}, &leftOut));
    const std::string text = TempDir::read(path);
    EXPECT_NE(text.find("<constant name=\"primePulse\" offset=\"0\">5.5</constant>"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("unknownFactor"), std::string::npos) << text;
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(leftOut[0], "unknownFactor: its conversion x * undefinedFactor gives no value for raw 9");
}

TEST_F(ECULogControlTest, AFailedMsqWriteIsReported)
{
    host.source = "ECU";
    DirHelper::SetPath(DH_WORKDIR, temp.file("work"));
    // Without flags Rmdir removes just an empty folder, so this has to run before anything is
    // written there. With the folder gone, the file cannot be created and the system's own message
    // is expected in error.
    ASSERT_TRUE(wxFileName::Rmdir(temp.file("work")));
    wxString path = "untouched", error;
    EXPECT_FALSE(log.saveMSQ(path, &error));
    EXPECT_EQ(path, "untouched");
    EXPECT_TRUE(error.Contains("No such file or directory")) << error;
}

} // namespace
