// The central controller: its modules and registry names, the links it starts and stops, the road of
// every packet to the ECU log, the log history and the main window, the inputs it switches between,
// the configuration-constant viewers, and a whole session with the simulated ECU on a pseudo-terminal.
#include "app/QuorDeskController.h"
#include "app/ProgramModules.h"
#include "filebrowser/FileAnalyzeSQL.h"

#include "app/QuorDeskEventDispatcher.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZA2GPSConverter.h"
#include "comm/packets/VEZAFileLogger.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/QuorContext.h"
#include "common/RPNFunctions.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "data/RTDataMgr.h"
#include "data/RawLogHelper.h"
#include "data/STDataMgr.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/ECUInfo.h"
#include "gps/GPSCommunicationControllerIF.h"
#include "gps/GpsCommClient.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/MTConfigData.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/BlockLogReadBack.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/SimNmeaGps.h"
#include "tests/support/TempDir.h"
#include "widgets/WidgetFactory.h"

#include <gtest/gtest.h>

#include <wx/wxsqlite3.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds a packet with a three-byte payload: `first`, `second` and a constant 1. Both values are
// cut to a byte, so a counter above 255 has to be split by the caller; writeLog passes `i & 0xFF`
// and `i >> 8`, which makes packet 300 carry 44 and 1.
VEZAPacket packetOf(int type, int first, int second = 0)
{
    const unsigned char payload[3] = {static_cast<unsigned char>(first), static_cast<unsigned char>(second),
                                      1};
    return VEZAPacket(0, static_cast<unsigned char>(type), 3, payload, 0);
}

// A packet reduced to what the tests compare: its type, the first payload byte and the log index.
// The history and the main window sink both keep this form, so the two ends of the road can be
// checked against the same numbers.
struct Processed
{
    int type;
    int first;
    int index;
};

/// The main log history as the tests see it: it keeps what it is given, passes it to the data
/// managers as the real history does, and reads logs with the real log reader.
class RecordingHistory : public LogHistoryMgr
{
public:
    // Inside the initialisers `rt` and `st` in the casts are the parameters, not the members of
    // the same name. A manager of another type gives a null member, which process() tests before
    // it forwards.
    RecordingHistory(RTDataMgrBase* rt, STDataMgrBase* st)
        : LogHistoryMgr(rt, st, nullptr), rt(dynamic_cast<RTDataMgrFacade*>(rt)),
          st(dynamic_cast<STDataMgrFacade*>(st))
    {
    }

    // Notes the packet first and forwards it afterwards. `processed` is a running record that is
    // not cleared, while `stored` is what the history currently holds; tests use the difference to
    // tell "arrived and was emptied" from "did not arrive".
    void process(const VEZAPacket& packet, int index) override
    {
        // The size is tested first because an empty payload has no byte 0 to read; -1 stands for
        // that case and lies outside the range of a byte.
        processed.push_back({packet.getType(), packet.size() > 0 ? packet.data()[0] : -1, index});
        stored.push_back(packet);
        if (rt)
            rt->process(packet);
        if (st)
            st->process(packet);
    }
    // Clears `stored` but leaves `processed` alone, so a test can still see what had come in
    // before the history was emptied.
    void emptyHistory() override
    {
        stored.clear();
        ++empties;
    }
    void purgeCache() override { ++purges; }
    // The header is parsed before anything held is touched: a file that is missing or has no
    // readable header returns false with the earlier packets and header intact. Packets of a good
    // file go straight into `stored` without process(), so they do not show in `processed` and do
    // not reach the data managers from here.
    bool loadHistoryFromLog(const wxString& path) override
    {
        loads.push_back(path);
        QuorLogReader reader;
        reader.SetInputFile(path);
        if (reader.ParseHeader() != QuorLogReader::HEADER_OK)
            return false;
        header = reader.getHeader();
        stored.clear();
        VEZAPacket packet;
        // Reading ends at the first result other than NEXT_OK, whatever its reason, and the load
        // still counts as successful with the packets read up to there.
        while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
            stored.push_back(packet);
        return true;
    }
    StringHash getHeaderHash() override { return header; }
    void updateIniFileManager() override { ++iniUpdates; }
    void refresh(unsigned from, bool) override { refreshes.push_back(from); }
    using LogHistoryMgr::getPacket;
    // The pointer leads into the `stored` vector, so it holds only until the next packet is added
    // or the history is emptied or reloaded. An index past the end gives null.
    VEZAPacket* getPacket(unsigned index) override
    {
        return index < stored.size() ? &stored[index] : nullptr;
    }
    // The class argument is ignored: the count is that of the stored packets of whatever type.
    // Tests that need one type use countOfType().
    unsigned getHistoryCount(unsigned) override { return static_cast<unsigned>(stored.size()); }
    bool hasGPSdata() override { return gps; }
    void initST(const VEZADescriptor&) override { ++initSTs; }

    int countOfType(int type) const
    {
        return static_cast<int>(std::count_if(stored.begin(), stored.end(),
                                              [type](const VEZAPacket& p) { return p.getType() == type; }));
    }

    RTDataMgrFacade* rt;
    STDataMgrFacade* st;
    std::vector<Processed> processed;
    std::vector<VEZAPacket> stored;
    std::vector<wxString> loads;
    std::vector<unsigned> refreshes;
    StringHash header;
    int empties = 0;
    int purges = 0;
    int iniUpdates = 0;
    int initSTs = 0;
    bool gps = false;
};

/// The multigraph handle: forwards to the history and counts what reached it.
class CountingMultigraph : public LogHistoryMgr
{
public:
    // The base gets no managers of its own. The history passed in is kept as a plain pointer and
    // not owned; the publishing test compares it with the history the fixture made.
    explicit CountingMultigraph(LogHistoryBase* history)
        : LogHistoryMgr(nullptr, nullptr, nullptr), history(history)
    {
    }
    void purgeCache() override { ++purges; }
    void updateIniFileManager() override { ++iniUpdates; }
    LogHistoryBase* history;
    int purges = 0;
    int iniUpdates = 0;
};

// Writes the calls into one list instead of counting them, because the tests compare their order
// as well: going online must give "Stop" and then "disable", opening a configuration file "Reset"
// and then "disable".
class RecordingPlayer : public FilePlayCommander
{
public:
    void Stop() override { calls.push_back("Stop"); }
    void Reset() override { calls.push_back("Reset"); }
    void enableTools(bool on) override { calls.push_back(on ? "enable" : "disable"); }
    std::vector<std::string> calls;
};

// A receiver link reduced to one flag, with no thread or port behind it. Starting and stopping
// therefore show at once in isRunning(), and the state is 1 while it runs and 0 otherwise.
class FakeGps : public GPSCommunicationControllerIF
{
public:
    void start() override { running = true; }
    void stop() override { running = false; }
    bool isRunning() override { return running; }
    int getGpsState() override { return running ? 1 : 0; }
    bool running = false;
};

// A viewer whose update and request methods do nothing; what counts is that it answers true to
// isCamshaftLockViewer(). The fixture's hook makes a new one on each call, so registering again
// after a rebuild brings a new object.
class LockViewer : public STDataViewerBase
{
public:
    void update() override {}
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}
    bool isCamshaftLockViewer() const override { return true; }
};

// refresh() sets `live` and dataStopped() clears it, so the pair of fields shows order: one
// refresh with `live` false means the stop came after the refresh.
class CountingRtViewer : public RTDataViewerBase
{
public:
    void SetValue(double) override {}
    void refresh(DoubleHash*) override
    {
        ++refreshes;
        live = true;
    }
    void require() override {}
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
    void dataStopped() override { live = false; }
    int refreshes = 0;
    /// Refreshed since the last stop: what it shows counts as a live value.
    bool live = false;
};

/// The main window's side of the packet road and of the device events.
class MainWindowSink : public wxEvtHandler
{
public:
    // Binds the handlers to the object itself, so the captured `this` lives as long as the
    // bindings. `history` is filled in later by the fixture's hook and stays null in a test
    // without a history, where the sizes are noted as 0.
    MainWindowSink()
    {
        Bind(wxEVT_INPUT, [this](InputEvent& e) {
            packets.push_back({e.GetPacket().getType(), e.GetPacket().size() ? e.GetPacket().data()[0] : -1,
                               e.GetLogIndex()});
            // Takes the size of the history at the moment of arrival. This is how a test proves
            // that the history had the packet before the window: checking the sizes after the loop
            // has run would not show the order.
            historyAtArrival.push_back(history ? history->stored.size() : 0);
        });
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [this](QuorDeviceControllerEvent& e) {
            events.push_back(e.GetId());
            // Uses `processed` here and not `stored`, because a connecting device empties the
            // stored packets while `processed` just grows. The entry has the same position as the
            // event's id in `events`.
            historyAtEvent.push_back(history ? history->processed.size() : 0);
        });
    }
    int count(int type) const
    {
        // Counts by type because a session with an ECU mixes sensor records, pages and markers, so
        // the plain number of packets would say little.
        return static_cast<int>(std::count_if(packets.begin(), packets.end(),
                                              [type](const Processed& p) { return p.type == type; }));
    }
    int eventCount(int id) const { return static_cast<int>(std::count(events.begin(), events.end(), id)); }

    RecordingHistory* history = nullptr;
    std::vector<Processed> packets;
    std::vector<size_t> historyAtArrival;
    std::vector<int> events;
    std::vector<size_t> historyAtEvent;
};

/// A block log as the ECU log writes it, with the header of `logVersion` for the device of `serial`
/// ("v..." a k7 ECU, "r..." a Zelta display).
wxString writeLog(const TempDir& temp, const wxString& name, int logVersion, int packets,
                  const wxString& serial = "v1.1_u4711")
{
    FirmwareInfo info;
    info.setSerialNumber(serial);
    info.setFirmwareVersion("1.1.85");
    const wxString path = temp.file(name + ".quorlog");
    VEZAFileLogger logger;
    // The version asked for goes into the header, while the serial number in `info` decides which
    // device the log belongs to when it is opened again.
    logger.setHeader(RawLogHelper::getQuorlogHeader(info, logVersion, false));
    logger.setFile(path);
    logger.enableLog(true);
    // Type 7 marks the packets written here, so tests can count them apart from others. The index
    // is split low byte first: packet 39 carries 39 and 0.
    for (int i = 0; i < packets; ++i)
        logger.process(packetOf(7, i & 0xFF, i >> 8));
    // Logging is switched off before the path is handed out, so that the caller opens a log the
    // writer has finished with.
    logger.enableLog(false);
    return path;
}

/// A first-version log: a header naming the record length, then bare realtime records.
wxString writeVersion1Log(const TempDir& temp, const wxString& name)
{
    std::string bytes = "# Quor Log Header, 512 byte\nBlockSize=512\nLogVersion=1\nDataLength=3\n"
                        "Version=1.1.85\nSerialNumber=v1.1_u4711\n";
    // The header text is shorter than 512 bytes, so this pads it with zeros to the block size it
    // names; the records have to start exactly at byte 512.
    bytes.resize(512, '\0');
    // 170 records of 3 bytes are 510 bytes, the most that fit a 512-byte block. The braces build a
    // string of three characters, so the zero in the middle is kept as data and does not end the
    // string.
    for (int i = 0; i < 170; ++i)
        bytes += std::string{char(i), char(0), char(1)};
    // The records end at 512 + 510 = 1022; two zero bytes fill the second block up to 1024.
    bytes.resize(1024, '\0');
    return temp.write(name + ".quorlog", bytes);
}

wxArrayString logsIn(const wxString& folder)
{
    wxArrayString files;
    // Looks in the folder itself and not below it, as wxDIR_SUBDIRS is not given. The sorting
    // afterwards makes the result independent of the order in which the file system lists the
    // files.
    wxDir::GetAllFiles(folder, &files, "*.quorlog", wxDIR_FILES);
    files.Sort();
    return files;
}

class ControllerTest : public ::testing::Test
{
protected:
    // Everything a controller reads while it is made is prepared here: folders, settings and
    // hooks. The controller itself is not made, so a test can still change settings or single
    // hooks before it calls create().
    ControllerTest()
    {
        for (const char* folder : {"config", "work", "logs"})
            wxFileName::Mkdir(temp.file(folder));
        DirHelper::SetPath(DH_CONFIG, temp.file("config"));
        DirHelper::SetPath(DH_WORKDIR, temp.file("work"));
        DirHelper::SetPath(DH_LOGS, temp.file("logs"));
        // Links are off by default, so most tests run without opening a port. A test that needs
        // the link writes settings with `comm_enabled=1` and a port before create().
        writeSettings("comm_enabled=0\n");

        QuorDeskControllerHooks hooks;
        hooks.logHistory = [this](RTDataMgrBase* rt, STDataMgrBase* st, SymbolMgr* symbols) {
            historyArgs = {rt, st, symbols};
            auto made = std::make_unique<RecordingHistory>(rt, st);
            history = made.get();
            // The sink needs the history to note its size at each arrival. It is set here because
            // the history does not exist before the controller asks for it.
            window.history = history;
            return std::unique_ptr<LogHistoryBase>(std::move(made));
        };
        hooks.multigraph = [this](LogHistoryBase* over) {
            auto made = std::make_unique<CountingMultigraph>(over);
            multigraph = made.get();
            return std::unique_ptr<LogHistoryBase>(std::move(made));
        };
        hooks.filePlayCommander = [this](QuorDeskController*) {
            auto made = std::make_unique<RecordingPlayer>();
            player = made.get();
            return std::unique_ptr<FilePlayCommander>(std::move(made));
        };
        hooks.gpsLink = [this](wxEvtHandler*, const wxString&) {
            auto made = std::make_unique<FakeGps>();
            gps = made.get();
            return std::unique_ptr<GPSCommunicationControllerIF>(std::move(made));
        };
        hooks.camshaftLocker = [] { return std::make_unique<LockViewer>(); };
        // Keeps the records in memory, so that tests can look at the file name and analysis
        // directly. The test of the details database removes this hook to get the controller's own
        // way of storing.
        hooks.storeAnalysis = [this](const wxString& file, const ECULogAnalysis& record) {
            records.emplace_back(file, record);
        };
        // The hooks belong to the process and not to a controller, and the lambdas above hold
        // `this`. They must not stay installed after the fixture is gone, which is why the
        // destructor puts empty ones in their place.
        QuorDeskController::setHooks(hooks);
    }

    // The order matters. The controller goes first, then the modules that outlive it, and the
    // hooks are exchanged last. This runs before the members are destroyed, so the folders,
    // settings and registry of the test are still in place while the modules are released.
    ~ControllerTest() override
    {
        controller.reset();
        QuorDeskController::releaseRetainedModules();
        QuorDeskController::setHooks(QuorDeskControllerHooks());
        QuorDeviceController::setHooks(DeviceControllerHooks::defaults());
    }

    /// The k7 firmware 1.2.23's description and header in the program's folders, so that its
    /// configuration files can be read.
    void installFirmware1223()
    {
        // The description file goes where DH_CONFIG points and the header below the folder set as
        // DH_FW_DESC. Tests call this before create(), so both are there when the controller is
        // made.
        temp.write("config/quorDesk-k7-1.2.23.ini",
                   TempDir::read(QUOR_SOURCE_DIR "/compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini"));
        temp.write("config/fw_desc/firmware_1.2.23/global.h",
                   TempDir::read(QUOR_SOURCE_DIR "/resources/sample/fw_desc/firmware_1.2.23/global.h"));
        DirHelper::SetPath(DH_FW_DESC, temp.file("config/fw_desc"));
    }

    /// A configuration text of the k7 firmware 1.2.23 with `values` after its header lines (lines 3 on).
    static std::string firmware1223Config(const std::string& values)
    {
        return "#Version: 1.2.23\n#SerialNumber: v1.2_u000001\n" + values;
    }

    void writeSettings(const std::string& text)
    {
        // The settings are dropped and read again, because the configuration already in memory
        // would otherwise keep the earlier text. Tests call this ahead of create() so that the new
        // controller starts from the new values.
        temp.write("config/v7azu.cfg", text);
        ConfigHelper2::cleanup();
        ConfigHelper2::init();
    }

    void create()
    {
        controller = std::make_unique<QuorDeskController>(&window);
        controller->init();
    }

    /// Hands a packet to the controller as the GPS link and the replay do: posted to it.
    void post(const VEZAPacket& packet, int index = -1)
    {
        // AddPendingEvent queues a copy of the event, so nothing has happened when this returns. A
        // test must run the event loop, usually until the window has counted the packet, before it
        // looks at results.
        InputEvent event;
        event.SetPacket(packet);
        event.SetLogIndex(index);
        controller->AddPendingEvent(event);
    }

    void deviceEvent(int id)
    {
        // ProcessEvent handles the event before it returns, unlike post(), so tests can check the
        // effects on the next line without running the event loop.
        QuorDeviceControllerEvent event(id);
        controller->ProcessEvent(event);
    }

    STDataMgrFacade& st() { return *controller->getSTDataMgr(); }
    // The connected flag comes first and the online flag second; the expected pairs in the tests
    // follow this order.
    std::pair<bool, bool> flags() { return {st().m_connected, st().m_online}; }

    // The order of the members is part of the teardown: they are destroyed from the last to the
    // first. The temporary folder, declared first, goes last, after the scopes have put back the
    // paths and settings that pointed into it.
    TempDir temp;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope settings;
    QDPreferences::Scope preferences;
    QuorContextHelper::Scope registry;
    MainWindowSink window;
    // These pointers only observe. They are null until the matching hook has run, belong to the
    // controller or to the modules it retains, and must not be followed after those are released.
    // A test that makes several controllers sees the pointers of the latest one.
    RecordingHistory* history = nullptr;
    CountingMultigraph* multigraph = nullptr;
    RecordingPlayer* player = nullptr;
    FakeGps* gps = nullptr;
    struct
    {
        RTDataMgrBase* rt;
        STDataMgrBase* st;
        SymbolMgr* symbols;
    } historyArgs{};
    std::vector<std::pair<wxString, ECULogAnalysis>> records;
    std::unique_ptr<QuorDeskController> controller;
};

} // namespace

// Checks the two lifetimes of registered modules: some names disappear with the controller, the
// others stay until releaseRetainedModules().
TEST_F(ControllerTest, PublishesItsModulesAndTheyOutliveItUntilReleased)
{
    create();
    QuorDeskController& c = *controller;
    struct Name
    {
        const char* name;
        wxObject* object;
    } names[] = {
        {"FirmwareInfo", c.getFirmwareInfo()}, {"FilePlayCommander", player},
        {"RTDataMgrBase", c.getRTDataMgr()},   {"STDataModelBase", c.getSTDataMgr()->m_model},
        {"STDataMgrBase", c.getSTDataMgr()},   {"LogHistoryBase", history},
        {"LogHistoryMultigraph", multigraph},  {QuorDeviceController::RegistryName, c.getDeviceController()},
    };
    for (const Name& n : names)
    {
        SCOPED_TRACE(n.name);
        ASSERT_NE(n.object, nullptr);
        // Compares the addresses, not just that something is registered: another object of the
        // same type under the name would leave its users with different data.
        EXPECT_EQ(QuorContextHelper::getObject(n.name), n.object);
    }
    EXPECT_NE(QuorContextHelper::getObject("GaugeDescManager"), nullptr);
    EXPECT_NE(QuorContextHelper::getObject("IPredefinedSymbolHelper"), nullptr);

    // The history is built over the two managers and the description's symbols; the multigraph over it.
    EXPECT_EQ(historyArgs.rt, c.getRTDataMgr());
    EXPECT_EQ(historyArgs.st, c.getSTDataMgr());
    EXPECT_EQ(historyArgs.symbols, &c.getConfigData()->getSymbolMgr());
    EXPECT_EQ(multigraph->history, history);
    EXPECT_EQ(c.getLogHistory(), history);
    EXPECT_EQ(c.getLogHistoryMgr(), history);
    // Expressions read their tables from the configuration the user sees.
    EXPECT_TRUE(RPNStaticVariables::isSet());
    EXPECT_EQ(c.getRTDataMgr()->getInputType(), QuorDeskController::INPUT_ECU);

    // A later assignment to the firmware information is seen through the registry.
    c.getFirmwareInfo()->m_serialNumber = "K7_77";
    EXPECT_EQ(static_cast<FirmwareInfo*>(QuorContextHelper::getObject("FirmwareInfo"))->getSerialNumber(),
              "K7_77");

    controller.reset();
    // What the controller owned is gone from the registry; what others still reach stays until released.
    EXPECT_EQ(QuorContextHelper::getObject("FirmwareInfo"), nullptr);
    EXPECT_EQ(QuorContextHelper::getObject("FilePlayCommander"), nullptr);
    // The retained history can still be compared here because it has not been destroyed yet; after
    // the release the fixture's pointer must no longer be used.
    EXPECT_EQ(QuorContextHelper::getObject("LogHistoryBase"), history);
    EXPECT_NE(QuorContextHelper::getObject("STDataMgrBase"), nullptr);
    QuorDeskController::releaseRetainedModules();
    // The release has to clear the names too. A name left behind would hand out a pointer to a
    // destroyed module.
    for (const char* name :
         {"GaugeDescManager", "RTDataMgrBase", "STDataModelBase", "STDataMgrBase", "LogHistoryBase",
          "LogHistoryMultigraph", "IPredefinedSymbolHelper", QuorDeviceController::RegistryName})
        EXPECT_EQ(QuorContextHelper::getObject(name), nullptr) << name;
    EXPECT_FALSE(RPNStaticVariables::isSet());
}

// The history reads the records it drops online back from the ECU log the controller writes; the
// history outlives the controller, and no longer reaches that log's writer once the controller is gone.
TEST_F(ControllerTest, TheHistoryReadsDroppedRecordsFromTheControllersEcuLogWhileTheControllerLives)
{
    create();
    ASSERT_NE(history, nullptr);
    // Holds a share of the store, so that its archive can still be asked once the controller is
    // gone. What must end with the controller is the archive's pointer to the log writer, not the
    // store.
    const std::shared_ptr<LogStore> store = history->getStore();
    EXPECT_EQ(store->archive.writer(), &controller->getECULogControl().getFileLogger());
    controller.reset();
    EXPECT_EQ(QuorContextHelper::getObject("LogHistoryBase"), history);
    EXPECT_EQ(store->archive.writer(), nullptr);
    QuorDeskController::releaseRetainedModules();
}

TEST_F(ControllerTest, WithoutAHistoryCreatorPacketsStillReachTheMainWindow)
{
    // hooks() gives access to the installed hooks, so a single one can be taken out after the
    // fixture has set them. This has to happen before create(); the fixture's destructor resets
    // the whole set.
    QuorDeskController::hooks().logHistory = nullptr;
    create();
    EXPECT_EQ(controller->getLogHistory(), nullptr);
    EXPECT_EQ(QuorContextHelper::getObject("LogHistoryBase"), nullptr);
    post(packetOf(7, 1));
    ASSERT_TRUE(runEventLoopUntil([&] { return window.packets.size() == 1; }, 20000));
    EXPECT_EQ(controller->getRealtimeSourceAsString(), "None");
}

TEST_F(ControllerTest, LinksStartOnlyWhenTheSettingsEnableThem)
{
    // Each case names a setting, one or two calls, and whether the link should run afterwards. The
    // cases without a link prove that none of the four ways to start it passes over the setting.
    struct Case
    {
        const char* what;
        int enabled;
        std::function<void(QuorDeskController&)> act;
        bool online;
    } cases[] = {
        {"setECUOnline, disabled", 0, [](QuorDeskController& c) { c.setECUOnline(true); }, false},
        {"setOnline reload, disabled", 0, [](QuorDeskController& c) { c.setOnline(true); }, false},
        {"setOnline, disabled", 0, [](QuorDeskController& c) { c.setOnline(false); }, false},
        {"startThreads, disabled", 0, [](QuorDeskController& c) { c.startThreads(); }, false},
        {"setECUOnline, enabled", 1, [](QuorDeskController& c) { c.setECUOnline(true); }, true},
        {"setOnline reload, enabled", 1, [](QuorDeskController& c) { c.setOnline(true); }, true},
        {"startThreads, enabled", 1, [](QuorDeskController& c) { c.startThreads(); }, true},
        {"setECUOnline then off", 1,
         [](QuorDeskController& c) {
             c.setECUOnline(true);
             c.setECUOnline(false);
         },
         false},
        {"setOnline then setOffline", 1,
         [](QuorDeskController& c) {
             c.setOnline(true);
             c.setOffline();
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A port nobody answers on: the link runs (detection retries) without a device.
        writeSettings(
            wxString::Format("comm_enabled=%d\nport=%s\n", c.enabled, temp.file("none")).ToStdString());
        create();
        c.act(*controller);
        // Two different questions: isOnline() tells that the link is running, isECUOnline() that a
        // device answers. With a port that does not exist the first can be true while the second
        // stays false.
        EXPECT_EQ(controller->isOnline(), c.online);
        EXPECT_FALSE(controller->isECUOnline());
        controller->setOffline();
        // Each case tears its controller down completely, so that the next one is made from the
        // newly written settings and its modules take free names in the registry.
        controller.reset();
        QuorDeskController::releaseRetainedModules();
    }
}

// The device controller's hooks are the process's: a fixture that sets its own gives back the program's
// (its trigger-frame link, its boot-state detector), or every started program after it in the process finds
// no trigger-frame link and a 1.2.23 ECU never comes online.
TEST(ControllerTestTeardown, GivesTheDeviceControllerTheProgramsHooksBack)
{
    // The fixture is made by hand in a plain test, because its destructor has to run before the
    // checks; with TEST_F it would run after the body. The empty TestBody is needed since the base
    // class declares it pure virtual.
    struct Fixture : ControllerTest
    {
        void TestBody() override {}
    };
    {
        Fixture fixture;
    }
    EXPECT_TRUE(QuorDeviceController::hooks().triggerFrameLink) << "the trigger-frame link is gone";
    EXPECT_TRUE(QuorDeviceController::hooks().bootStateDetector) << "the boot-state detector is gone";
}

TEST_F(ControllerTest, SetOnlineStopsTheReplayAndTheGpsFollowsItsSwitch)
{
    create();
    controller->setOnline(true);
    // The settings have the link switched off here, yet the replay is stopped and its tools are
    // disabled. The receiver does not follow setOnline(); it starts with startThreads() and has
    // its own switch.
    EXPECT_EQ(player->calls, (std::vector<std::string>{"Stop", "disable"}));
    EXPECT_FALSE(controller->isGPSOnline());
    controller->startThreads();
    EXPECT_TRUE(controller->isGPSOnline());
    EXPECT_EQ(controller->getGPSState(), 1);
    controller->setGPSOnline(false);
    EXPECT_FALSE(controller->isGPSOnline());
}

TEST_F(ControllerTest, EveryPacketGoesToTheLogThenTheHistoryThenTheMainWindow)
{
    create();
    // The indexes 10 to 12 differ from the first bytes 0 to 2, so a swap of the two along the road
    // would show.
    for (int i = 0; i < 3; ++i)
        post(packetOf(7, i), 10 + i);
    ASSERT_TRUE(runEventLoopUntil([&] { return window.packets.size() == 3; }, 20000));
    ASSERT_EQ(history->processed.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(history->processed[i].first, i);
        EXPECT_EQ(history->processed[i].index, 10 + i);
        // The same event reaches the main window, after the history took it.
        EXPECT_EQ(window.packets[i].first, i);
        EXPECT_EQ(window.packets[i].index, 10 + i);
        // Packet `i` is the history's number i + 1, so at its arrival at least that many must be
        // stored: 1 for the first, 3 for the third. A window served before the history would see
        // one too few.
        EXPECT_GE(window.historyAtArrival[i], static_cast<size_t>(i + 1));
    }

    // Only packets arriving while the ECU log runs are in its file.
    controller->getFirmwareInfo()->setDevice(ECUInfo::DEVICE_K7);
    // Device and serial number are set before the log starts, because its header takes them from
    // the firmware information; "K7_5" is read back from the file below.
    controller->getFirmwareInfo()->m_serialNumber = "K7_5";
    controller->setECULog(true, false);
    ASSERT_TRUE(controller->isECULog());
    EXPECT_TRUE(controller->isECUAdvLog());
    for (int i = 0; i < 5; ++i)
        post(packetOf(7, 100 + i));
    ASSERT_TRUE(runEventLoopUntil([&] { return window.packets.size() == 8; }, 20000));
    controller->setECULog(false, false);
    // Sent after the log was stopped. It must reach the window as packet 9 (3 before the log, 5
    // during it, 1 after) and must be absent from the file, as must the first three.
    post(packetOf(7, 200));
    ASSERT_TRUE(runEventLoopUntil([&] { return window.packets.size() == 9; }, 20000));

    ASSERT_EQ(records.size(), 1u);
    BlockLogReadBack log = readBlockLog(records[0].first);
    ASSERT_EQ(log.headerResult, QuorLogReader::HEADER_OK);
    EXPECT_EQ(log.header["LogVersion"], "2");
    EXPECT_EQ(log.header["SerialNumber"], "K7_5");
    // Picks out type 7, so that packets of other types in the log do not disturb the comparison.
    // The list checks content and order: 100 to 104 and neither 0 to 2 nor 200.
    std::vector<int> firsts;
    for (const VEZAPacket& p : log.packets)
        if (p.getType() == 7)
            firsts.push_back(p.data()[0]);
    EXPECT_EQ(firsts, (std::vector<int>{100, 101, 102, 103, 104}));
}

TEST_F(ControllerTest, GpsFixesGoIntoTheEcuLogAndComeBackAsATrack)
{
    create();
    controller->getFirmwareInfo()->setDevice(ECUInfo::DEVICE_K7);
    controller->setECULog(true, false);
    ASSERT_TRUE(controller->isECULog());
    // The receiver client posts to the controller as on the live link: an RMC, then a GGA.
    GpsCommClient receiver(controller.get());
    // The bytes go in one at a time, so the client has to put the sentences together itself. The
    // RMC comes first because it carries the date, which a GGA does not have.
    for (SimNmeaGps::Sentence kind : {SimNmeaGps::RMC, SimNmeaGps::GGA})
        for (char c : SimNmeaGps::frame(SimNmeaGps::body(kind)))
        {
            unsigned char byte = static_cast<unsigned char>(c);
            receiver.read(&byte, 1);
        }
    ASSERT_TRUE(runEventLoopUntil([&] { return window.packets.size() == 2; }, 20000));
    controller->setECULog(false, false);
    ASSERT_EQ(records.size(), 1u);
    BlockLogReadBack log = readBlockLog(records[0].first);
    ASSERT_EQ(log.headerResult, QuorLogReader::HEADER_OK);
    VEZA2GPSConverter track;
    for (VEZAPacket& p : log.packets)
        track.processVEZA(&p);
    const GPSDataA fixes = track.getData();
    ASSERT_EQ(fixes.size(), 2u);
    for (const GPSData& fix : fixes)
    {
        EXPECT_NEAR(fix.latitude, 12.5761300, 1e-7);
        EXPECT_NEAR(fix.longitude, 98.7590533, 1e-7);
        // Both fixes must show the date, so the second one has taken it over from the RMC before
        // it. The altitude is checked on the GGA fix and the speed on the RMC fix, the sentences
        // that carry these values.
        EXPECT_EQ(std::vector<int>({fix.day, fix.month, fix.year}), std::vector<int>({15, 3, 15}));
    }
    EXPECT_NEAR(fixes[1].altitude, 25.7, 1e-9);
    EXPECT_NEAR(fixes[0].speed, 18.52, 1e-9);
}

TEST_F(ControllerTest, DeviceEventsSetTheConfigurationLinkFlags)
{
    create();
    // The steps run one after the other on the same controller, so each expected pair depends on
    // the step before. "Not found" and "cannot open port" change nothing: they follow a
    // reconnection and leave both flags true.
    struct Step
    {
        int event;
        std::pair<bool, bool> flags;
    } steps[] = {
        {QDC_EVENT_DEVICE_CONNECTED, {true, true}},
        {QDC_EVENT_DEVICE_DISCONNECTED, {false, false}},
        {QDC_EVENT_RESUMED, {true, true}},
        {QDC_EVENT_STOPPED, {false, false}},
        {QDC_EVENT_DEVICE_RECONNECTED, {true, true}},
        {QDC_EVENT_DEVICE_NOT_FOUND, {true, true}},
        {QDC_EVENT_CANNOT_OPEN_PORT, {true, true}},
        {QDC_EVENT_STOPPED, {false, false}},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(QuorDeviceControllerEventTypeToString(s.event));
        deviceEvent(s.event);
        EXPECT_EQ(flags(), s.flags);
    }
    // No page was detected: no markers went into the history.
    EXPECT_TRUE(history->processed.empty());
}

TEST_F(ControllerTest, AnotherEcuConnectedShowsItsBytesWhileTheSameEcuBackKeepsTheUnsentEdits)
{
    create();
    // The cases form one story and their order matters: what counts as the same ECU is decided
    // against the serial number of the case before. The first connection has no earlier ECU to
    // match, so the model takes the device's bytes.
    const struct
    {
        const char* what;
        int event;
        const char* serial;
        bool editKept;
    } cases[] = {
        {"the first ECU connects", QDC_EVENT_DEVICE_CONNECTED, "v1.1_u000001", false},
        {"it reconnects", QDC_EVENT_DEVICE_RECONNECTED, "v1.1_u000001", true},
        {"its link resumes", QDC_EVENT_RESUMED, "v1.1_u000001", true},
        {"it is taken on line again", QDC_EVENT_DEVICE_CONNECTED, "v1.1_u000001", true},
        {"another ECU connects", QDC_EVENT_DEVICE_CONNECTED, "v1.1_u000002", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        controller->getDeviceController()->linkDeviceInfo().m_firmwareInfo.setSerialNumber(c.serial);
        // Sets up an edit the ECU has not received: the device copy holds 0x10 at offset 9 of page
        // 0, the user's model 0x77, and the writing queue is not empty. After the event the model
        // must show 0x77 if the edit was kept and 0x10 if it was dropped.
        st().m_deviceModel->setRawData(0x10, 0, 9, ECU);
        st().m_model->setRawData(0x10, 0, 9, ECU);
        st().m_model->setRawData(0x77, 0, 9, USER);
        st().m_writingQueue["edited"].insert(0);
        deviceEvent(c.event);
        EXPECT_EQ(st().m_model->getRawData(0, 9), c.editKept ? 0x77 : 0x10);
        EXPECT_EQ(st().m_writingQueue.empty(), !c.editKept);
        // A kept edit leaves its queue entry behind. It is removed here so that the next case
        // starts with its own entry alone.
        st().m_writingQueue.clear();
    }
}

TEST_F(ControllerTest, StoppingTheLinkClosesARunningLogAndStoresItsRecord)
{
    create();
    controller->getFirmwareInfo()->setDevice(ECUInfo::DEVICE_K7);
    controller->getFirmwareInfo()->m_serialNumber = "K7_9";
    controller->setECULog(true, false);
    // The name is taken while the log is running, for the comparison with the stored record after
    // it has been closed.
    const wxString file = controller->getLogFileName();
    deviceEvent(QDC_EVENT_DEVICE_DISCONNECTED);
    // A lost connection may come back, so the log stays open; the stopped event is what closes it
    // and stores the record.
    EXPECT_TRUE(controller->isECULog());
    deviceEvent(QDC_EVENT_STOPPED);
    EXPECT_FALSE(controller->isECULog());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].first, file);
    EXPECT_EQ(records[0].second.fileType, "QUORLOG file");
}

TEST_F(ControllerTest, WithoutAStoreHookTheRecordGoesToTheLogFoldersDetailsDatabase)
{
    QuorDeskController::hooks().storeAnalysis = nullptr;
    create();
    controller->getFirmwareInfo()->setDevice(ECUInfo::DEVICE_K7);
    controller->getFirmwareInfo()->m_serialNumber = "K7_9";
    // A version whose three parts differ, so that the columns for major, minor and build cannot be
    // mixed up without the test noticing.
    controller->getFirmwareInfo()->setFirmwareVersion("1.2.31");
    controller->setECULog(true, false);
    const wxString file = controller->getLogFileName();
    for (int i = 0; i < 3; ++i)
        post(packetOf(7, i));
    ASSERT_TRUE(runEventLoopUntil([&] { return window.packets.size() == 3; }, 20000));
    controller->setECULog(false, false);
    ASSERT_TRUE(wxFileExists(file));

    // Closes the connection through which the record was stored before the test opens the same
    // database by itself.
    FileAnalyzeSQL::close();
    wxSQLite3Database db;
    db.Open(wxFileName(file).GetPath() + "/quordetails.db");
    wxSQLite3Statement q =
        db.PrepareStatement("SELECT ftype, fw_major, fw_minor, fw_build, rpmmax FROM files "
                            "WHERE fname = ?");
    // Parameters of the statement count from 1, the result columns below from 0. The files are
    // found by bare name, since the database lies in the folder of the log.
    q.Bind(1, wxFileName(file).GetFullName());
    wxSQLite3ResultSet row = q.ExecuteQuery();
    ASSERT_TRUE(row.NextRow());
    EXPECT_EQ(row.GetString(0), "QUORLOG file");
    EXPECT_EQ(row.GetInt(1), 1);
    EXPECT_EQ(row.GetInt(2), 2);
    EXPECT_EQ(row.GetInt(3), 31);
    EXPECT_FALSE(row.IsNull(4));
}

TEST_F(ControllerTest, OnlyRestartThreadsRestartsTheLinks)
{
    writeSettings(wxString::Format("comm_enabled=1\nport=%s\n", temp.file("none")).ToStdString());
    create();
    // Texts close to the command: empty, only its beginning, and the command with a blank after
    // it. None may restart anything, so the comparison has to be exact.
    for (const char* text : {"", "restart", "restartthreads "})
    {
        GeneralEvent event;
        event.SetString(text);
        controller->ProcessEvent(event);
    }
    EXPECT_TRUE(player->calls.empty());
    EXPECT_FALSE(controller->isOnline());
    EXPECT_FALSE(controller->isGPSOnline());

    // Puts a packet into the history directly, so that the empty history after the restart shows
    // that it was emptied and not that it had held nothing.
    history->process(packetOf(7, 1), -1);
    GeneralEvent restart;
    restart.SetString("restartthreads");
    controller->ProcessEvent(restart);
    // The restart halts the replay twice in this sequence. The list is compared as a whole, so a
    // changed path through the restart shows here even if the final state is the same.
    EXPECT_EQ(player->calls, (std::vector<std::string>{"Stop", "disable", "Stop", "disable"}));
    EXPECT_TRUE(history->stored.empty());
    EXPECT_TRUE(controller->isOnline());
    EXPECT_TRUE(controller->isGPSOnline());
    controller->setOffline();
}

TEST_F(ControllerTest, APlayedLogBecomesTheInputWithItsPacketsInTheHistory)
{
    writeSettings(wxString::Format("comm_enabled=1\nport=%s\n", temp.file("none")).ToStdString());
    create();
    // No main window is there to pass device events on, so the controller is made their receiver.
    // Without this a stopped event would not reach it, and the check that the ECU log keeps
    // running would prove nothing.
    controller->getDeviceController()->setEventHandler(controller.get());
    const wxString log = writeLog(temp, "play", 2, 40);
    controller->startThreads();
    ASSERT_TRUE(controller->isOnline());
    // A running ECU log goes on while a log file is opened: the link stops without a stopped event.
    controller->getFirmwareInfo()->setSerialNumber("v1.1_u1");
    controller->setECULog(true, false);
    ASSERT_TRUE(controller->selectInputFile(log));
    // Whatever the stop posted is handled before this packet reaches the main window.
    post(packetOf(9, 1));
    // Type 9 does not occur in the written log, so a single hit must be the packet just posted,
    // and the count of 40 packets of type 7 further down is not affected by it.
    ASSERT_TRUE(runEventLoopUntil([&] { return window.count(9) == 1; }, 20000));
    EXPECT_TRUE(controller->isECULog());
    EXPECT_TRUE(records.empty());
    QuorDeskController& c = *controller;
    EXPECT_EQ(c.getSelectedInput(), QuorDeskController::INPUT_LOG);
    EXPECT_EQ(c.getInputKind(), QuorDeskController::INPUT_KIND_LOG);
    EXPECT_EQ(c.getInputFileName(), log);
    EXPECT_EQ(c.getLogVersion(), 2);
    EXPECT_EQ(c.getRealtimeSourceAsString(), log);
    EXPECT_EQ(c.getStaticSourceAsString(), log);
    // The firmware information now comes from the header of the opened log: the serial number
    // "v1.1_u1" set before is replaced.
    EXPECT_EQ(c.getFirmwareInfo()->getSerialNumber(), "v1.1_u4711");
    EXPECT_EQ(c.getDevice(), ECUInfo::DEVICE_K7);
    EXPECT_EQ(history->countOfType(7), 40);
    // Expects exactly one refresh, from the first packet on; a second one would mean the views are
    // drawn twice for one opened file.
    EXPECT_EQ(history->refreshes, (std::vector<unsigned>{0}));
    EXPECT_GE(history->iniUpdates, 1);
    EXPECT_GE(multigraph->purges, 1);
    EXPECT_EQ(player->calls.front(), "Stop");
    EXPECT_FALSE(c.isOnline());
    EXPECT_FALSE(c.isGPSOnline());
    EXPECT_EQ(flags(), std::make_pair(false, false));

    // Back to the ECU: the history empties and the links start again.
    c.selectInputECU();
    EXPECT_EQ(c.getInputKind(), QuorDeskController::INPUT_KIND_ECU);
    EXPECT_EQ(c.getSelectedInput(), QuorDeskController::INPUT_ECU);
    EXPECT_TRUE(c.getInputFileName().empty());
    EXPECT_TRUE(history->stored.empty());
    EXPECT_TRUE(c.isGPSOnline());
}

TEST_F(ControllerTest, SourceTextsFollowTheInput)
{
    create();
    QuorDeskController& c = *controller;
    EXPECT_EQ(c.getRealtimeSourceAsString(), "None");
    EXPECT_EQ(c.getStaticSourceAsString(), "None");

    // The realtime source is the log in every case, while the configuration source depends on the
    // log version. The device follows the serial number: "v" gives the K7 and "r" the Zelta.
    struct Case
    {
        const char* name;
        int logVersion;
        const char* serial;
        int device;
        bool staticIsFile;
    } cases[] = {
        {"v2", 2, "v1.1_u4711", ECUInfo::DEVICE_K7, true},
        {"v3", 3, "v1.1_u4711", ECUInfo::DEVICE_K7, true},
        {"zelta", 2, "r2_4000", ECUInfo::DEVICE_ZELTA, true},
        // A first-version log carries no configuration pages.
        {"v1", 1, "v1.1_u4711", ECUInfo::DEVICE_K7, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const wxString log = k.logVersion == 1 ? writeVersion1Log(temp, k.name)
                                               : writeLog(temp, k.name, k.logVersion, 3, k.serial);
        ASSERT_TRUE(c.selectInputFile(log));
        EXPECT_EQ(c.getLogVersion(), k.logVersion);
        // Before any device connects, the device is the log's.
        EXPECT_EQ(c.getDevice(), k.device);
        EXPECT_EQ(c.getRealtimeSourceAsString(), log);
        EXPECT_EQ(c.getStaticSourceAsString(), k.staticIsFile ? log : wxString("None"));
    }
}

TEST_F(ControllerTest, ALogThatCannotBeLoadedGivesThePreviousInputBack)
{
    writeSettings(wxString::Format("comm_enabled=1\nport=%s\n", temp.file("none")).ToStdString());
    create();
    const wxString good = writeLog(temp, "good", 2, 12);
    // 700 bytes are more than a 512-byte header block, so the file is long enough to be read but
    // holds no header fields. Together with the missing path this covers a file that does not
    // exist and one that is no log.
    const wxString junk = temp.write("junk.quorlog", std::string(700, 'x'));
    struct Case
    {
        const char* what;
        std::function<void(QuorDeskController&)> before;
        int kind;
        bool online;
        int historyPackets;
    } cases[] = {
        {"from the ECU", [](QuorDeskController& c) { c.selectInputECU(); },
         QuorDeskController::INPUT_KIND_ECU, true, 0},
        {"from a log", [&](QuorDeskController& c) { ASSERT_TRUE(c.selectInputFile(good)); },
         QuorDeskController::INPUT_KIND_LOG, false, 12},
    };
    for (const Case& k : cases)
    {
        for (const wxString& bad : {temp.file("missing.quorlog"), junk})
        {
            SCOPED_TRACE(std::string(k.what) + " to " + bad.ToStdString());
            // Runs for each bad file anew, so the second one does not start from what the first
            // left behind. Two starting inputs and two files make four combinations.
            k.before(*controller);
            const wxString inputBefore = controller->getInputFileName();
            const int selectedBefore = controller->getSelectedInput();
            const bool gpsBefore = controller->isGPSOnline();
            EXPECT_FALSE(controller->selectInputFile(bad));
            EXPECT_EQ(controller->getInputKind(), k.kind);
            EXPECT_EQ(controller->getInputFileName(), inputBefore);
            EXPECT_EQ(controller->getSelectedInput(), selectedBefore);
            // The link was taken down for the attempt or was already down: from the ECU it has to
            // run again, from a log it has to stay off.
            EXPECT_EQ(controller->isOnline(), k.online);
            EXPECT_EQ(controller->isGPSOnline(), gpsBefore);
            // Coming from the ECU the history is empty, coming from the good log its 12 packets
            // must still be there.
            EXPECT_EQ(history->countOfType(7), k.historyPackets);
            if (k.kind == QuorDeskController::INPUT_KIND_LOG)
            {
                EXPECT_EQ(controller->getRealtimeSourceAsString(), good);
            }
        }
    }
    controller->setOffline();
}

TEST_F(ControllerTest, AConfigurationFileKeepsTheRealtimeInputAndCanForceARefreshThatShowsNoLiveValue)
{
    installFirmware1223();
    create();
    CountingRtViewer viewer;
    controller->getRTDataMgr()->RegisterViewer(&viewer);
    // Nothing happens while the ECU is the input.
    controller->forceRefreshRealtimeViewer();
    EXPECT_EQ(viewer.refreshes, 0);

    const wxString config = temp.write("tune.quorcfg", firmware1223Config("primePulse=10\n"));
    wxString refusal;
    wxArrayString leftOut;
    ASSERT_TRUE(controller->selectInputQuorCfg(config, refusal, leftOut)) << refusal;
    EXPECT_EQ(controller->getInputKind(), QuorDeskController::INPUT_KIND_CONFIG);
    // Two separate answers: the input kind is now the configuration file, while the selected
    // realtime input remains the ECU.
    EXPECT_EQ(controller->getSelectedInput(), QuorDeskController::INPUT_ECU);
    EXPECT_EQ(controller->getStaticSourceAsString(), config);
    EXPECT_EQ(player->calls, (std::vector<std::string>{"Reset", "disable"}));
    EXPECT_EQ(flags(), std::make_pair(false, false));
    EXPECT_FALSE(controller->isOnline());

    controller->forceRefreshRealtimeViewer();
    EXPECT_EQ(viewer.refreshes, 1);
    // The viewer was refreshed once and told afterwards that the data has stopped. Without the
    // second step the old numbers would pass for live ones.
    EXPECT_FALSE(viewer.live) << "the ECU's last values are shown as live while a file is the input";
    // The viewer is a local variable and the manager outlives it, so it has to be taken off the
    // manager before the test ends.
    controller->getRTDataMgr()->UnRegisterViewer(&viewer);
}

// A configuration file that cannot be read whole is refused with the file, the line and the value, and the
// input, its name and the description stay as they were; a name the firmware does not know is told.
TEST_F(ControllerTest, AConfigurationThatCannotBeReadIsRefusedAndLeavesTheInputAsItWas)
{
    installFirmware1223();
    create();
    const wxString log = writeLog(temp, "drive", 2, 3);
    ASSERT_TRUE(controller->selectInputFile(log));
    const wxString versionBefore = controller->getFirmwareInfo()->getFirmwareVersionText();
    const std::string whole = firmware1223Config("primePulse=10\nprimep_temp_scaling=20\n");
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> refusal; // each in the refusal; none: opened
        std::vector<wxString> leftOut;
    };
    const std::vector<Case> cases = {
        {"a value not a number",
         firmware1223Config("primePulse=ZZ\n"),
         {"tune.quorcfg:3:", "\"ZZ\" of primePulse"},
         {}},
        {"bytes that are no character",
         firmware1223Config("primePulse=1\xff\xfe\n"),
         // A line that is no UTF-8 is read as Latin-1, as every text file of the program.
         {"tune.quorcfg:3:", "\"1\xc3\xbf\xc3\xbe\" of primePulse"},
         {}},
        {"a cut file",
         whole.substr(0, whole.size() - 10),
         {"tune.quorcfg:4:", "\"primep_temp_s\" is no name=value line"},
         {}},
        {"a file cut right after \"=\"",
         whole.substr(0, whole.size() - 3),
         {"tune.quorcfg:4:", "\"primep_temp_scaling=\" is no name=value line"},
         {}},
        {"an unknown key",
         firmware1223Config("primePulse=10\nprimePulsX=30\n"),
         {},
         {"primePulsX (line 4): firmware 1.2.23 has no value of that name"}},
        {"a whole file", whole, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Opens the log again in each pass, since a configuration opened by an earlier case would
        // otherwise be the input that must be left as it was.
        ASSERT_TRUE(controller->selectInputFile(log));
        // The same name is written again for each case, so all expected messages can begin with
        // "tune.quorcfg:".
        const wxString path = temp.write("tune.quorcfg", c.text);
        wxString refusal;
        wxArrayString leftOut;
        const bool opened = controller->selectInputQuorCfg(path, refusal, leftOut);
        EXPECT_EQ(opened, c.refusal.empty()) << refusal;
        // The message is searched as UTF-8 because the expected parts are: the bytes FF and FE,
        // read as Latin-1, become C3 BF and C3 BE.
        for (const std::string& part : c.refusal)
            EXPECT_NE(refusal.utf8_string().find(part), std::string::npos) << part << " in " << refusal;
        // Compared for refused files too, where the list must be empty: names left out are
        // reported only together with a file that was opened.
        EXPECT_EQ(std::vector<wxString>(leftOut.begin(), leftOut.end()), c.leftOut);
        if (opened)
        {
            EXPECT_EQ(controller->getInputKind(), QuorDeskController::INPUT_KIND_CONFIG);
            EXPECT_EQ(controller->getConfigFileName(), path);
            EXPECT_EQ(controller->getFirmwareInfo()->getFirmwareVersionText(), "1.2.23");
            continue;
        }
        EXPECT_EQ(controller->getInputKind(), QuorDeskController::INPUT_KIND_LOG);
        EXPECT_EQ(controller->getInputFileName(), log);
        EXPECT_EQ(controller->getRealtimeSourceAsString(), log);
        // A refused file must not leave its own version behind. The files name 1.2.23 in their
        // first line, so a description changed before the values were checked would show here.
        EXPECT_EQ(controller->getFirmwareInfo()->getFirmwareVersionText(), versionBefore);
    }
}

TEST_F(ControllerTest, ARebuildReplacesTheViewersItRegistered)
{
    create();
    // A constant that an expression reads, and one that none reads.
    SymbolMgr& symbols = controller->getConfigData()->getSymbolMgr();
    // The constant lies on page 1 at offset 10; the value 42 is written to the same place at the
    // end of the test.
    symbols.addSymbol(Symbol::createScalar("c", 1, 10, 5));
    symbols.addSymbol(Symbol::createScalar("unused", 1, 11, 5));
    Symbol* expression = new Symbol();
    expression->setExpr("e", "c * 2");
    symbols.addSymbol(expression);
    STDataMgrFacade& manager = st();
    // Taken before the registration, as the manager may already have viewers from the controller's
    // start. The checks compare with this number and do not assume zero.
    const int base = manager.getRegisteredCount();
    controller->registerSTConst();
    controller->registerCamshaftLocker();
    const int once = manager.getRegisteredCount();
    const size_t constViewers = controller->getSTConstViewerCount();
    STDataViewerBase* firstLocker = controller->getCamshaftLocker();
    ASSERT_NE(firstLocker, nullptr);
    // One viewer for each constant in use and one for the camshaft locker. With the single
    // constant `c` that is the base count plus 2.
    EXPECT_EQ(once, base + static_cast<int>(constViewers) + 1);
    EXPECT_EQ(history->initSTs, 1);

    for (int rebuild = 0; rebuild < 3; ++rebuild)
    {
        controller->registerSTConst();
        controller->registerCamshaftLocker();
    }
    // After three more rounds the count is the same as after the first: the earlier viewers were
    // taken out, not joined by new ones. The history was told each time, which makes 1 + 3 = 4.
    EXPECT_EQ(manager.getRegisteredCount(), once);
    EXPECT_EQ(controller->getSTConstViewerCount(), constViewers);
    EXPECT_EQ(history->initSTs, 4);

    // The one viewer of the used constant puts its configuration value into the realtime value table.
    ASSERT_EQ(constViewers, 1u);
    manager.m_model->setRawData(42, 1, 10, USER);
    manager.updateRegisteredViewers();
    DoubleHash& values = controller->getValueTable();
    // The value arrives through the event loop, hence the wait. count() is asked before the index
    // operator, because that operator would add a missing name to the table and so change what is
    // tested.
    ASSERT_TRUE(runEventLoopUntil([&] { return values.count("c") && values["c"] == 42; }, 20000));
    EXPECT_EQ(values.count("unused"), 0u);
}

TEST_F(ControllerTest, ConnectedDeviceWithoutPagesSendsNoMarkers)
{
    create();
    history->process(packetOf(7, 1), -1);
    deviceEvent(QDC_EVENT_DEVICE_CONNECTED);
    EXPECT_TRUE(history->stored.empty());
    // The one entry is the packet the test itself put in. An empty `stored` beside it shows that
    // connecting emptied the history and that no start or end marker came after.
    EXPECT_EQ(history->processed.size(), 1u);
    EXPECT_EQ(controller->getInputKind(), QuorDeskController::INPUT_KIND_ECU);
    EXPECT_EQ(multigraph->purges, 1);
    EXPECT_EQ(multigraph->iniUpdates, 1);
    EXPECT_EQ(history->iniUpdates, 1);
}

// ---- a session with the simulated ECU on a pseudo-terminal ---------------------------------------

namespace {

class EcuSession : public ControllerTest
{
protected:
    EcuSession()
    {
        // The simulator gets its pages and speed before the line is opened. The settings name the
        // same speed twice, as preferred rate and as serial rate, so that detection finds the ECU
        // at 57600.
        addTestPages(ecu);
        ecu.setBaudRate(57600);
        writeSettings(wxString::Format("comm_enabled=1\nport=%s\ntimeout=100\npreferredBaudrate=57600\n"
                                       "[communication/serial]\nbaudrate=57600\n",
                                       temp.file("ecu"))
                          .ToStdString());
    }
    // The controller is torn down here and not left to the base class: `ecu` and `dispatcher` are
    // destroyed before the base destructor runs, and the running link still uses both. The silent
    // stop comes first, and the simulator is stopped once nothing talks to it.
    ~EcuSession() override
    {
        if (controller)
            controller->getDeviceController()->stop(QuorDeviceController::FLAG_SILENT_STOP);
        controller.reset();
        QuorDeskController::releaseRetainedModules();
        ecu.stop();
    }

    /// Points the configured port at the simulator's current line.
    void link()
    {
        // The settings keep one fixed path while the simulator's terminal has a new name after the
        // cable is plugged in again. The old link is removed first, because symlink() fails on an
        // existing name.
        const wxString path = temp.file("ecu");
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), path.c_str()), 0);
    }

    void createWired()
    {
        create();
        // The description the device synchronises with is the controller's own.
        VEZADescriptor& layout = controller->getConfigData()->getVEZADescriptor();
        const char* tables[TestPageCount] = {"VEZA_TABLE_VE", "VEZA_TABLE_IGN", "VEZA_TABLE_LAMBDA"};
        for (int page = 0; page < TestPageCount; ++page)
        {
            // The commands are numbered by page: page 2 gets "0xE2" and "0xD2". Each page holds
            // one table of the full page size, and program and ECU use the same page numbers.
            layout.addPage(page, wxString::Format("0x%02X", 0xE0 + page),
                           wxString::Format("0x%02X", 0xD0 + page), "VEZA_GET_TABLEDATA", 0);
            layout.addVEZATable(tables[page], 0, TestPageSize, wxString::Format("t%d", page));
            layout.addVEZATableToPage(page, tables[page]);
            layout.addQd2EcuId(page, page);
        }
        layout.m_burnCommand = "B";
        // Starts from the default hooks and replaces just the description, so that the others,
        // such as the trigger-frame link, keep working. The lambda refers to the controller's own
        // description, so these hooks must not be used after the controller is gone; the base
        // destructor restores the defaults.
        DeviceControllerHooks hooks = DeviceControllerHooks::defaults();
        hooks.description = [&layout](const FirmwareInfo&) { return &layout; };
        QuorDeviceController::setHooks(hooks);

        // The main window makes the fan-out the device link's event handler, the controller first.
        dispatcher.addEventHandler(controller.get());
        dispatcher.addEventHandler(&window);
        controller->getDeviceController()->setEventHandler(&dispatcher);
    }

    // `count` is the total since the start of the test, not the number of new events. To wait for
    // one more, a test reads the count first and passes it plus one.
    bool waitForEvent(int id, int count = 1, int ms = 30000)
    {
        return runEventLoopUntil([&] { return window.eventCount(id) >= count; }, ms);
    }

    STDataModelBase& viewerModel() { return *st().m_model; }
    STDataModelBase& deviceModel() { return *st().m_deviceModel; }

    SimK7Ecu ecu;
    QuorDeskEventDispatcher dispatcher;
};

} // namespace

TEST_F(EcuSession, ConnectsLogsSurvivesAPulledCableAndStoresTheRecordOfTheRightFile)
{
    // The order is fixed: the simulator's line must exist before the link can point at it, and the
    // hooks and event handlers must be in place before the threads start.
    ASSERT_TRUE(ecu.startPty());
    link();
    createWired();
    controller->startThreads();
    ASSERT_TRUE(waitForEvent(QDC_EVENT_DEVICE_CONNECTED));
    QuorDeskController& c = *controller;

    // The controller handled the event before the main window saw it: the pages were already there.
    const size_t connectedAt = window.historyAtEvent[std::find(window.events.begin(), window.events.end(),
                                                               QDC_EVENT_DEVICE_CONNECTED) -
                                                     window.events.begin()];
    // `historyAtEvent` is read at the position of the event's id in `events`. The number covers
    // the pages and the two markers around them.
    EXPECT_GE(connectedAt, static_cast<size_t>(TestPageCount + 2));

    // The detected pages reach the history between the two markers.
    std::vector<Processed> seen = history->processed;
    // A marker with first byte 2 opens the block of pages and one with 3 closes it. The end is
    // searched from the beginning found, so an earlier closing marker is not taken.
    auto begin = std::find_if(seen.begin(), seen.end(), [](const Processed& p) {
        return p.type == VezaTypesHelper::VEZA_LOG_MARKER && p.first == 2;
    });
    ASSERT_NE(begin, seen.end());
    auto end = std::find_if(begin, seen.end(), [](const Processed& p) {
        return p.type == VezaTypesHelper::VEZA_LOG_MARKER && p.first == 3;
    });
    ASSERT_NE(end, seen.end());
    // The distance between the two markers less one is the number of packets between them, and it
    // must be the number of pages exactly.
    EXPECT_EQ(end - begin - 1, TestPageCount);
    for (auto p = begin; p <= end; ++p)
    {
        // The packets do not come from a log file, so they carry -1 in place of a position.
        EXPECT_EQ(p->index, -1);
        if (p != begin && p != end)
        {
            EXPECT_EQ(p->type, VezaTypesHelper::VEZA_GET_TABLEDATA);
        }
    }

    EXPECT_TRUE(c.isECUOnline());
    EXPECT_TRUE(c.isK7Online());
    EXPECT_EQ(c.getDevice(), ECUInfo::DEVICE_K7);
    EXPECT_EQ(c.getRealtimeSourceAsString(), "ECU");
    EXPECT_EQ(c.getStaticSourceAsString(), "ECU");
    EXPECT_EQ(c.getFirmwareInfo()->getSerialNumber(), SimK7Ecu::SerialText);
    EXPECT_EQ(flags(), std::make_pair(true, true));
    EXPECT_EQ(viewerModel().getRawData(0, 9), testPageBytes(0)[9]);

    // An ECU log with realtime records.
    c.setECULog(true, false);
    const wxString firstFile = c.getLogFileName();
    c.enableRealtime();
    ASSERT_TRUE(
        runEventLoopUntil([&] { return window.count(VezaTypesHelper::VEZA_READ_SENSORS) >= 10; }, 20000));

    // An edit not yet written to the ECU, then the cable goes and comes back.
    viewerModel().setRawData(0x77, 0, 9, USER);
    const size_t historyBefore = history->stored.size();
    // Counted from here: a slow start may already have had a disconnection of its own.
    const int disconnects = window.eventCount(QDC_EVENT_DEVICE_DISCONNECTED);
    const int reconnects = window.eventCount(QDC_EVENT_DEVICE_RECONNECTED);
    ecu.pullCable();
    ASSERT_TRUE(waitForEvent(QDC_EVENT_DEVICE_DISCONNECTED, disconnects + 1, 20000));
    EXPECT_EQ(flags(), std::make_pair(false, false));
    ASSERT_TRUE(ecu.plugCable());
    // The simulator has a new terminal after plugging in, so the configured path must be pointed
    // at it; otherwise the device would not be found again.
    link();
    ASSERT_TRUE(waitForEvent(QDC_EVENT_DEVICE_RECONNECTED, reconnects + 1, 60000));

    // The log goes on in a new file; the edit stays while the device copy takes the ECU's pages.
    const wxString secondFile = c.getLogFileName();
    EXPECT_NE(secondFile, firstFile);
    EXPECT_TRUE(wxFileName::FileExists(firstFile));
    // The two copies must differ now: the user's model keeps the edit 0x77, while the device copy
    // has the byte read again from the ECU.
    EXPECT_EQ(viewerModel().getRawData(0, 9), 0x77);
    EXPECT_EQ(deviceModel().getRawData(0, 9), testPageBytes(0)[9]);
    EXPECT_EQ(flags(), std::make_pair(true, true));
    EXPECT_GE(history->stored.size(), historyBefore);
    EXPECT_EQ(c.getInputKind(), QuorDeskController::INPUT_KIND_ECU);

    // Waits for five more sensor records after the reconnection, so that the second file certainly
    // has some when it is read back below.
    const int before = window.count(VezaTypesHelper::VEZA_READ_SENSORS);
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return window.count(VezaTypesHelper::VEZA_READ_SENSORS) >= before + 5; }, 20000));

    // Stopping the link closes the log; the record is that of the file written last.
    const int stops = window.eventCount(QDC_EVENT_STOPPED);
    c.setOffline();
    ASSERT_TRUE(waitForEvent(QDC_EVENT_STOPPED, stops + 1, 20000));
    EXPECT_FALSE(c.isECULog());
    // Two files were written but one record is stored: changing the file at the reconnection adds
    // none, and the record names the file that was open at the end.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].first, secondFile);
    EXPECT_EQ(records[0].second.major, 1);

    for (const wxString& file : {firstFile, secondFile})
    {
        SCOPED_TRACE(file.ToStdString());
        BlockLogReadBack log = readBlockLog(file);
        ASSERT_EQ(log.headerResult, QuorLogReader::HEADER_OK);
        EXPECT_EQ(log.header["LogVersion"], "2");
        EXPECT_EQ(log.header["SerialNumber"], SimK7Ecu::SerialText);
        EXPECT_GE(log.count(VezaTypesHelper::VEZA_READ_SENSORS), 1);
    }
    // Both logs are found in the folder set as DH_WORKDIR, which shows where the controller puts
    // its files.
    EXPECT_GE(logsIn(temp.file("work")).size(), 2u);
}

TEST_F(ControllerTest, TheProgramsReplayPlaysAnOpenedLogThroughTheControllersRoad)
{
    // The modules of the running program, not the recording stand-ins of this fixture.
    QuorDeskController::setHooks(QuorDeskControllerHooks());
    // Comes after the fixture's hooks were emptied and before create(). The fixture's pointers
    // `history` and `player` stay null here, so the test goes through the controller and the
    // registry instead.
    InstallProgramModules();
    writeSettings("comm_enabled=0\n");
    create();
    FilePlayCommander* replay = controller->getFilePlayCommander();
    ASSERT_NE(replay, nullptr) << "the replay is made once the main history exists";
    EXPECT_EQ(QuorContextHelper::getObject("FilePlayCommander"), replay);

    const wxString log = writeLog(temp, "replayed", 2, 40);
    ASSERT_TRUE(controller->selectInputFile(log));
    // The replay is brought back to the start and its tools are enabled before Play(). The higher
    // speed merely shortens the wait for the 40 packets.
    replay->Reset();
    replay->enableTools(true);
    replay->setReplaySpeed(8);
    replay->Play();
    ASSERT_TRUE(runEventLoopUntil([&] { return window.count(7) == 40; }, 20000)) << window.count(7);
    // The history replays what it holds; it does not record the replayed packets again.
    EXPECT_EQ(controller->getLogHistory()->getHistoryCount(LOG_CLASS_ALL), 40u);
    replay->Stop();
}
