// The recording manager: a file log, the names of recordings, and live recordings of a 60-2 wheel over a
// pty: on the real device controller against the simulated trigger-frame ECU, and through the menu
// client against the simulated k7 in its text menu.
#include "triggerlog/TriggerLogManager.h"

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "comm/packets/PacketEvents.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "config/SerialConfig.h"
#include "tests/comm_device/TriggerFrameDeviceRig.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HeldReadPort.h"
#include "tests/support/PtyDeviceController.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/SimPty.h"
#include "tests/support/SimTriggerFrameEcu.h"
#include "tests/support/SimTriggerWheel.h"
#include "tests/support/TempDir.h"
#include "triggerlog/TriggerLogControllers.h"

#include <wx/dir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
// The graph window's part: decoded frames, general notices and the offered rates.
class GraphSink : public wxEvtHandler, public TriggerLogBaudrateSink
{
public:
    GraphSink()
    {
        Bind(wxEVT_TRIGGERLOG, [this](TriggerLogEvent& e) {
            ++frames;
            if (e.GetFrame().m_type != 32)
                e.GetFrame().convertFrame2Time(times, offset, highest);
        });
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) { notices.push_back(e.GetString()); });
    }
    void setBaudrates(const std::vector<int>& r, int current) override
    {
        rates = r;
        currentRate = current;
    }
    int count(const wxString& notice) const
    {
        return static_cast<int>(std::count(notices.begin(), notices.end(), notice));
    }

    int frames = 0;
    Int2DoubleArrayHash times;
    int64_t offset = 0;
    int64_t highest = 0;
    std::vector<wxString> notices;
    std::vector<int> rates;
    int currentRate = 0;
};

wxArrayString triggerLogsIn(const wxString& folder)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, "*.triggerlog", wxDIR_FILES);
    files.Sort();
    return files;
}
} // namespace

TEST(TriggerLogManager, RecordingNamesCarryTheStartTimeAndNeverReuseAName)
{
    TempDir dir;
    const wxDateTime when(19, wxDateTime::Dec, 2026, 9, 5, 7);
    const wxString folder = dir.path() + "/";
    const wxString first = TriggerLogManager::recordingFileName(folder, "v7.1_u012345", when);
    EXPECT_EQ(first, folder + "v7.1_u012345-2026-12-19-09.05.07.triggerlog");
    dir.write("v7.1_u012345-2026-12-19-09.05.07.triggerlog", "taken");
    EXPECT_EQ(TriggerLogManager::recordingFileName(folder, "v7.1_u012345", when),
              folder + "v7.1_u012345-2026-12-19-09.05.07_2.triggerlog");
}

TEST(TriggerLogManager, FileManagerHoldsTheFileLog)
{
    TempDir dir;
    SimTriggerWheel wheel;
    const auto bytes = wheel.stream(1);
    const wxString path = dir.write("raw.triggerlog", std::string(bytes.begin(), bytes.end()));
    TriggerLogManager manager(nullptr, path, nullptr);
    EXPECT_TRUE(manager.m_ready);
    EXPECT_TRUE(manager.m_fromFile);
    EXPECT_FALSE(manager.m_live);
    EXPECT_EQ(manager.m_baudRate, -1);
    ASSERT_NE(manager.m_triggerLog, nullptr);
    EXPECT_EQ(manager.m_triggerLog->getNthTimeLine(1).size(), wheel.teethMs.size());
    manager.handleButtons(TriggerLogManager::BUTTON_START); // a file does not record
    EXPECT_EQ(manager.getController(), nullptr);
}

TEST(TriggerLogManager, LiveDecoderDropsAnOverlongFrameAndKeepsNoMoreBytesThanItsLimit)
{
    SimTriggerWheel wheel;
    const auto frames = wheel.stream(1);
    TriggerLogManager manager(nullptr, wxString(), nullptr);
    ASSERT_NE(manager.m_triggerLog, nullptr);
    manager.m_liveByteLimit = 3 * frames.size();
    manager.decodeLive(frames.data(), frames.size());
    // Line noise without a frame end: the partial frame never grows past its bound, and what ends it is
    // not decoded as a frame.
    const std::vector<unsigned char> noise(1 << 20, 0x31);
    manager.decodeLive(noise.data(), noise.size());
    EXPECT_LE(manager.m_frameBytes.size(), TriggerLogManager::MAX_LIVE_FRAME_BYTES);
    const unsigned char end = TriggerLog::FRAME_END;
    manager.decodeLive(&end, 1);
    manager.decodeLive(frames.data(), frames.size());

    EXPECT_EQ(manager.m_triggerLog->m_rawData.size(), manager.m_liveByteLimit);
    EXPECT_EQ(manager.m_triggerLog->m_resultCounts[1], 2 * wheel.frameCounts[1])
        << "the frames on both sides of the noise decode";
    EXPECT_EQ(manager.m_triggerLog->m_resultCounts[TriggerFrame::TOO_SHORT], 0);
    EXPECT_EQ(manager.m_triggerLog->m_resultCounts[TriggerFrame::CRC_MISMATCH], 0);
}

struct TriggerFrameRecording : tfrig::TriggerFrameDevice
{
    TriggerFrameRecording()
    {
        DirHelper::SetPath(DH_WORKDIR, dir.path());
        wheel.spark = true;
        wheel.badCrcOnce = true;
        stream = wheel.stream(8);
        ecu.setTriggerLogStream(stream);
    }
    ~TriggerFrameRecording() override { TriggerLogManager::setClock(nullptr); }
    void connect()
    {
        controller = std::make_unique<QuorDeviceController>(config);
        controller->setEventHandler(&app);
        controller->start(config, 0);
        ASSERT_TRUE(runEventLoopUntil([&] { return app.has(QDC_EVENT_DEVICE_CONNECTED); }, 30000));
        ASSERT_EQ(controller->getDeviceMode(), ECUInfo::MODE_TRIGGER_FRAME);
    }

    SimTriggerWheel wheel;
    SimTriggerWheel::Bytes stream;
};

TEST_F(TriggerFrameRecording, RecordsTheWheelIntoTheLogAndTheFile)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    GraphSink graph;
    auto manager = std::make_unique<TriggerLogManager>(controller.get(), wxString(), &graph);
    ASSERT_TRUE(manager->m_ready);
    EXPECT_TRUE(manager->m_live);
    EXPECT_EQ(graph.currentRate, 115200);
    EXPECT_FALSE(graph.rates.empty());

    TriggerLogManager::setClock([] { return wxDateTime(19, wxDateTime::Dec, 2026, 9, 5, 7); });
    manager->handleButtons(TriggerLogManager::BUTTON_START);
    ASSERT_NE(dynamic_cast<TriggerLogControllerTF*>(manager->getController()), nullptr);
    const int expectedFrames = wheel.frameCounts[1] + wheel.frameCounts[2] + wheel.frameCounts[8];
    ASSERT_TRUE(runEventLoopUntil([&] { return graph.frames >= expectedFrames; }, 30000)) << graph.frames;
    const wxString file = manager->m_fileName;
    EXPECT_TRUE(file.EndsWith("-2026-12-19-09.05.07.triggerlog")) << file;
    ASSERT_TRUE(runEventLoopUntil([&] { return TempDir::read(file).size() >= 512 + stream.size(); }, 30000));

    // A baud change is answered: the window hears "chb_finished".
    GeneralEvent chb(0);
    chb.SetString("chb");
    chb.SetInt(115200);
    chb.SetClientData(static_cast<wxEvtHandler*>(&graph));
    manager->AddPendingEvent(chb);
    ASSERT_TRUE(runEventLoopUntil([&] { return graph.count("chb_finished") == 1; }, 30000));
    const SimTriggerWheel::Bytes baudAnswer = SimTriggerWheel::wire({0x7C});
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return TempDir::read(file).size() >= 512 + stream.size() + baudAnswer.size(); }, 30000));

    manager->handleButtons(TriggerLogManager::BUTTON_STOP);
    ASSERT_TRUE(runEventLoopUntil([&] { return !ecu.triggerLogRunning(); }, 30000));

    // The file: the header block, then exactly the bytes the link received.
    const std::string content = TempDir::read(file);
    {
        const std::string sent(stream.begin(), stream.end());
        size_t at = 0;
        while (at < sent.size() && 512 + at < content.size() && content[512 + at] == sent[at])
            ++at;
        std::string dump;
        for (size_t i = 512 + at; i < std::min(content.size(), 512 + at + 40); ++i)
            dump += wxString::Format("%02x ", static_cast<unsigned char>(content[i])).ToStdString();
        ASSERT_EQ(at, sent.size()) << "first difference at " << at << ": " << dump;
    }
    // After the stream only the answer to the baud change came.
    ASSERT_EQ(content.size(), 512 + stream.size() + baudAnswer.size());
    EXPECT_EQ(content.substr(0, 36), "# Quor Trigger Log Header, 512 byte\n");
    EXPECT_NE(content.find("SerialNumber="), std::string::npos);
    EXPECT_EQ(content.substr(512),
              std::string(stream.begin(), stream.end()) + std::string(baudAnswer.begin(), baudAnswer.end()));

    // The live times are those sent, and so are the ones the file gives back.
    ASSERT_EQ(graph.times[1].size(), wheel.teethMs.size());
    for (size_t i = 0; i < wheel.teethMs.size(); ++i)
        ASSERT_DOUBLE_EQ(graph.times[1][i], wheel.teethMs[i]) << i;
    TriggerLogImg reread(file);
    EXPECT_EQ(reread.getNthTimeLine(1).size(), wheel.teethMs.size());
    EXPECT_EQ(reread.getNthTimeLine(8).size(), wheel.eventsMs[8].size());
    EXPECT_EQ(reread.m_resultCounts[259], 1);
    EXPECT_EQ(manager->m_triggerLog->m_resultCounts[1], wheel.frameCounts[1]);

    // A second start in the same second writes a file of its own; the first stays whole.
    manager->handleButtons(TriggerLogManager::BUTTON_START);
    EXPECT_TRUE(manager->m_fileName.EndsWith("-09.05.07_2.triggerlog")) << manager->m_fileName;
    EXPECT_TRUE(manager->getFileError().empty());
    ASSERT_TRUE(runEventLoopUntil([&] { return graph.frames >= 2 * expectedFrames; }, 30000));
    manager->handleButtons(TriggerLogManager::BUTTON_STOP);
    ASSERT_TRUE(
        runEventLoopUntil([&] { return ecu.countRequests(0xF7) == 4 && !ecu.triggerLogRunning(); }, 30000));
    EXPECT_EQ(TempDir::read(file), content);
    EXPECT_EQ(triggerLogsIn(dir.path()).size(), 2u);
    manager->handleButtons(TriggerLogManager::BUTTON_CLOSE);
    manager.reset();
}

TEST_F(TriggerFrameRecording, UnansweredBaudChangeLeavesTheRecordingStoppable)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    ecu.setAnswerBaudChange(false);
    GraphSink graph;
    TriggerLogManager manager(controller.get(), wxString(), &graph);
    manager.handleButtons(TriggerLogManager::BUTTON_START);
    ASSERT_TRUE(runEventLoopUntil([&] { return graph.frames > 0; }, 30000));
    GeneralEvent chb(0);
    chb.SetString("chb");
    chb.SetInt(115200);
    chb.SetClientData(static_cast<wxEvtHandler*>(&graph));
    manager.AddPendingEvent(chb);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.countRequests(0xFC) == 1; }, 30000));
    EXPECT_EQ(graph.count("chb_finished"), 0);
    manager.handleButtons(TriggerLogManager::BUTTON_STOP);
    ASSERT_TRUE(runEventLoopUntil([&] { return !ecu.triggerLogRunning(); }, 30000));
}

namespace {
// The link's controller over the simulated ECU's pty, counting the stops and restarts the recording asks.
class MenuLink : public PtyDeviceController
{
public:
    MenuLink(const std::string& path, ECUInfo::EcuMode mode) : PtyDeviceController(path, mode) {}
    void stop(int flags) override { stops.push_back(flags); }
    std::vector<int> stops;
};

struct MenuRecording : ::testing::Test
{
    MenuRecording()
    {
        DirHelper::SetPath(DH_WORKDIR, dir.path());
        wheel.badCrcOnce = true;
        stream = wheel.stream(4);
        ecu.setPaced(false);
        ecu.setBaudRate(115200);
        ecu.setTriggerLogStream(stream);
    }
    DirHelper::Scope scope;
    TempDir dir;
    SimK7Ecu ecu;
    SimTriggerWheel wheel;
    SimTriggerWheel::Bytes stream;
};
} // namespace

// The menu's trigger log recorded from a running engine (its wheel keeps turning) and stopped: the file and
// the log hold the same bytes, nothing joins the log after the stop, and every start of the ECU's logger has
// its stop. The stop may come after any number of turns: on a loaded machine it came late.
TEST_F(MenuRecording, FileAndLogHoldTheSameBytesAndTheStopEndsTheLink)
{
    ecu.setMode(SimK7Ecu::MAN);
    ecu.setTriggerWheelTurning(true);
    ASSERT_TRUE(ecu.startPty());
    MenuLink link(ecu.slavePath(), ECUInfo::MODE_MAN);
    GraphSink graph;
    {
        TriggerLogManager manager(&link, wxString(), &graph);
        ASSERT_TRUE(manager.m_ready);
        EXPECT_EQ(link.stops, std::vector<int>({1})) << "the link's own traffic stops for the menu client";
        manager.handleButtons(TriggerLogManager::BUTTON_START);
        ASSERT_NE(dynamic_cast<TriggerLogControllerMan*>(manager.getController()), nullptr);
        ASSERT_TRUE(runEventLoopUntil([&] { return manager.m_triggerLog->m_rawData.size() >= stream.size(); },
                                      30000));
        manager.handleButtons(TriggerLogManager::BUTTON_STOP);
        ASSERT_TRUE(runEventLoopUntil([&] { return link.stops.size() == 2; }, 30000))
            << "TRIGGER_LOG_STOPPED stops the link";
        EXPECT_TRUE(runEventLoopUntil(
            [&] { return ecu.triggerLogStarts() > 0 && ecu.triggerLogStops() == ecu.triggerLogStarts(); },
            30000))
            << "mde00 reached the ECU after each start (starts " << ecu.triggerLogStarts() << ", stops "
            << ecu.triggerLogStops() << ")";
        const int framesAtTheStop = graph.frames;
        runEventLoopFor(200);
        EXPECT_EQ(graph.frames, framesAtTheStop) << "frames joined the log after the stop";

        // The file holds what the log holds, at least a turn of the wheel, and reads back as the log was
        // decoded live. The bytes are not compared with the ECU's stream: a reader that hears nothing for a
        // tenth of a second restarts the log (the stop, "Man", the start) and takes the bytes that come
        // meanwhile for the menu's answer, and on a loaded machine the simulated ECU answers that late.
        const std::string content = TempDir::read(manager.m_fileName).substr(512);
        const IntArray& raw = manager.m_triggerLog->m_rawData;
        EXPECT_EQ(content, std::string(raw.begin(), raw.end()));
        EXPECT_GE(content.size(), stream.size());
        TriggerLogImg reread(manager.m_fileName);
        TriggerLog& live = *manager.m_triggerLog;
        EXPECT_GE(live.m_resultCounts[1], wheel.frameCounts[1]);
        EXPECT_EQ(reread.m_resultCounts[1], live.m_resultCounts[1]);
        EXPECT_EQ(reread.m_resultCounts[2], live.m_resultCounts[2]);
        EXPECT_EQ(reread.m_resultCounts[TriggerFrame::CRC_MISMATCH],
                  live.m_resultCounts[TriggerFrame::CRC_MISMATCH]);
        EXPECT_EQ(graph.frames, live.m_resultCounts[1] + live.m_resultCounts[2]);
        manager.handleButtons(TriggerLogManager::BUTTON_CLOSE);
    }
    EXPECT_EQ(link.starts, std::vector<int>({0})) << "closing gives the link back to its own traffic";
}

TEST_F(MenuRecording, ClosingDuringTheModeSwitchLeavesTheSwitchNobodyToReportTo)
{
    ecu.setMode(SimK7Ecu::MEGATUNE);
    ASSERT_TRUE(ecu.startPty());
    MenuLink link(ecu.slavePath(), ECUInfo::MODE_MEGATUNE);
    GraphSink graph;
    {
        TriggerLogManager manager(&link, wxString(), &graph);
        manager.handleButtons(TriggerLogManager::BUTTON_START);
    }
    // The mode switch goes on on the link's worker after its controller is gone; its report finds no
    // one, and nothing it would have started runs.
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.mode() == SimK7Ecu::MAN; }, 30000));
    ASSERT_TRUE(link.idle());
    runEventLoopFor(200);
    EXPECT_EQ(link.getDeviceMode(), ECUInfo::MODE_MEGATUNE);
    EXPECT_EQ(ecu.triggerLogStarts(), 0);
    EXPECT_EQ(graph.frames, 0);
}

TEST_F(MenuRecording, StopDuringTheModeSwitchStartsNothing)
{
    ecu.setMode(SimK7Ecu::MEGATUNE);
    ASSERT_TRUE(ecu.startPty());
    MenuLink link(ecu.slavePath(), ECUInfo::MODE_MEGATUNE);
    GraphSink graph;
    TriggerLogManager manager(&link, wxString(), &graph);
    manager.handleButtons(TriggerLogManager::BUTTON_START);
    manager.handleButtons(TriggerLogManager::BUTTON_STOP);
    ASSERT_TRUE(runEventLoopUntil([&] { return link.stops.size() == 2; }, 30000));
    EXPECT_EQ(link.getDeviceMode(), ECUInfo::MODE_MAN);
    auto* controller = dynamic_cast<TriggerLogControllerMan*>(manager.getController());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->getReader(), nullptr);
    runEventLoopFor(200);
    EXPECT_EQ(ecu.triggerLogStarts(), 0);
    EXPECT_TRUE(manager.m_triggerLog->m_rawData.empty());
}

// An ECU whose logger sends nothing (no wheel turns) gets its log restarted by the menu client; the window
// closed at any moment of that leaves no start of the recording running on the ECU: every start has had its
// stop when the manager is gone, whether it went before, during or after a restart.
TEST_F(MenuRecording, ClosingAfterTheSilentLogWasRestartedLeavesNoStartRunning)
{
    ecu.setMode(SimK7Ecu::MAN);
    ecu.setTriggerLogStream({});
    ASSERT_TRUE(ecu.startPty());
    MenuLink link(ecu.slavePath(), ECUInfo::MODE_MAN);
    GraphSink graph;
    // Closed once the first restart has sent its start, and once a later one has.
    for (const int startsSeen : {2, 3})
    {
        SCOPED_TRACE(startsSeen);
        const int startsBefore = ecu.triggerLogStarts();
        const int stopsBefore = ecu.triggerLogStops();
        ASSERT_EQ(startsBefore, stopsBefore);
        {
            TriggerLogManager manager(&link, wxString(), &graph);
            ASSERT_TRUE(manager.m_ready);
            manager.handleButtons(TriggerLogManager::BUTTON_START);
            ASSERT_TRUE(runEventLoopUntil([&] { return ecu.triggerLogStarts() >= startsBefore + startsSeen; },
                                          60000));
            manager.handleButtons(TriggerLogManager::BUTTON_CLOSE);
        }
        // The manager's end waited for the stop to be on the line; the ECU has read it once its reply time
        // has passed.
        EXPECT_TRUE(runEventLoopUntil([&] { return ecu.triggerLogStops() == ecu.triggerLogStarts(); }, 30000))
            << ecu.triggerLogStarts() - startsBefore << " start(s), " << ecu.triggerLogStops() - stopsBefore
            << " stop(s)";
        ASSERT_TRUE(link.idle());
        EXPECT_EQ(ecu.triggerLogStops(), ecu.triggerLogStarts()) << "nothing started after the close";
    }
}

namespace {
using quor_test::HeldReadPort;
using quor_test::ToldErrors;

// A k7 in its text menu on a port whose reads do not return until the test lets them go (a driver that
// hangs), with the link's real worker.
class HeldPortLink : public BareDeviceController
{
public:
    explicit HeldPortLink(HeldReadPort::Shared& shared) : m_shared(shared), m_port(shared, 115200)
    {
        m_commBase = &m_port;
        m_worker = std::make_unique<CommunicationController2>(nullptr, nullptr, &m_port);
        m_commController = m_worker.get();
        m_timeout = 1500;
        m_supportedBaudrates = {115200};
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.setDeviceMode(ECUInfo::MODE_MAN);
    }
    ~HeldPortLink() override
    {
        // Let go of the port whatever the test found, so that the worker ends.
        {
            std::lock_guard<std::mutex> guard(m_shared.lock);
            m_shared.hold = false;
            m_shared.changed.notify_all();
        }
        m_worker->stop();
        registerClient(nullptr, OperationUnit::linksOwn());
        deleteRetiredClients();
        m_commController = nullptr;
        m_commBase = nullptr;
    }
    bool reading()
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        return m_shared.reading > 0;
    }

private:
    HeldReadPort::Shared& m_shared;
    HeldReadPort m_port;
    std::unique_ptr<CommunicationController2> m_worker;
};

constexpr int Generous = 60000;
} // namespace

// The recording window closed while the menu client's pass is held in a port read that does not return:
// the end returns after its bound with the read still blocked and tells the user, instead of holding the
// window thread for 20 s without a word; once the port lets go, the reader's reports find no one.
TEST(TriggerLogControllerMan, AnEndWhileThePortBlocksIsBoundedAndTold)
{
    HeldReadPort::Shared shared;
    HeldPortLink link(shared);
    TriggerLogControllerMan::setStopBound(300);
    ToldErrors told;
    UserLog::Scoped log(&told);
    auto* controller = new TriggerLogControllerMan(&link);
    controller->start();
    ASSERT_NE(controller->getReader(), nullptr);
    ASSERT_TRUE(runEventLoopUntil([&] { return link.reading(); }, Generous)) << "the reader never read";

    // The last resort lets the port go, so that a close that waits for it fails instead of hanging.
    bool closed = false;
    std::thread lastResort([&] {
        std::unique_lock<std::mutex> guard(shared.lock);
        if (!shared.changed.wait_for(guard, std::chrono::milliseconds(Generous), [&] { return closed; }))
        {
            shared.hold = false;
            shared.changed.notify_all();
        }
    });
    delete controller;
    bool stillBlocked = false;
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        closed = true;
        stillBlocked = shared.reading > 0;
        shared.changed.notify_all();
    }
    lastResort.join();
    EXPECT_TRUE(stillBlocked) << "the end waited until the port let go";
    ASSERT_EQ(told.errors.size(), 1u);
    EXPECT_TRUE(told.errors[0].Contains("port has not answered for "));
    EXPECT_TRUE(told.errors[0].Contains("for it: the trigger log is closed without waiting for it"))
        << told.errors[0];

    {
        std::lock_guard<std::mutex> guard(shared.lock);
        shared.hold = false;
        shared.changed.notify_all();
    }
    // The reader goes on as the link's client; what it reports of its stop is dropped with the controller.
    EXPECT_TRUE(runEventLoopUntil([&] { return link.getClient() && !link.reading(); }, Generous));
    runEventLoopFor(300);
    EXPECT_EQ(told.errors.size(), 1u);
    TriggerLogControllerMan::setStopBound(0);
}

namespace {
using quor_test::ClosedOwner;
using quor_test::HeldRatePort;

// A k7 in its text menu on the simulated ECU's line, whose rate changes do not return until the test lets
// them go (a driver that hangs), with the link's real worker.
class HeldRateLink : public BareDeviceController
{
public:
    HeldRateLink(HeldReadPort::Shared& shared, const std::string& path) : m_shared(shared)
    {
        m_settings.setPortName(path);
        m_settings.setBaudRate(115200);
        m_line = std::make_unique<SerialPortHandlerSFile>(&m_settings);
        m_line->open();
        m_port = std::make_unique<HeldRatePort>(shared, *m_line);
        m_commBase = m_port.get();
        m_worker = std::make_unique<CommunicationController2>(nullptr, nullptr, m_port.get());
        m_commController = m_worker.get();
        m_timeout = 1500;
        m_supportedBaudrates = {115200, 57600};
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.setDeviceMode(ECUInfo::MODE_MAN);
    }
    ~HeldRateLink() override
    {
        {
            std::lock_guard<std::mutex> guard(m_shared.lock);
            m_shared.hold = false;
            m_shared.changed.notify_all();
        }
        m_worker->stop();
        registerClient(nullptr, OperationUnit::linksOwn());
        deleteRetiredClients();
        m_commController = nullptr;
        m_commBase = nullptr;
    }
    bool settingRate() const { return m_port->settingRate(); }
    CommunicationController2& worker() { return *m_worker; }

private:
    HeldReadPort::Shared& m_shared;
    SerialConfig m_settings;
    std::unique_ptr<SerialPortHandlerSFile> m_line;
    std::unique_ptr<HeldRatePort> m_port;
    std::unique_ptr<CommunicationController2> m_worker;
};
} // namespace

// The ECU took a rate change the recording asked for and the port's own rate change then never returns: the
// window thread is not held in it (the menu client sets the rate on the link's worker); the recording closed
// meanwhile returns after its bound and tells the user, and once the port lets go nothing reaches the one who
// asked for the change.
TEST(TriggerLogControllerMan, APortRateChangeThatNeverReturnsHoldsTheWorkerNotTheWindowAndItsEndIsBounded)
{
    SimK7Ecu ecu;
    ecu.setPaced(false);
    ecu.setBaudRate(115200);
    ecu.setMode(SimK7Ecu::MAN);
    ecu.setTriggerLogStream({});
    ASSERT_TRUE(ecu.startPty());
    HeldReadPort::Shared shared;
    HeldRateLink link(shared, ecu.slavePath());
    TriggerLogControllerMan::setStopBound(300);
    ToldErrors told;
    UserLog::Scoped log(&told);
    ClosedOwner asker;

    // The last resort lets the port go, so that a rate change held on the window thread fails the test
    // instead of hanging it.
    bool over = false;
    std::thread lastResort([&] {
        std::unique_lock<std::mutex> guard(shared.lock);
        if (!shared.changed.wait_for(guard, std::chrono::milliseconds(Generous), [&] { return over; }))
        {
            shared.hold = false;
            shared.changed.notify_all();
        }
    });
    const auto letGo = [&] {
        std::lock_guard<std::mutex> guard(shared.lock);
        over = true;
        shared.hold = false;
        shared.changed.notify_all();
    };

    auto* controller = new TriggerLogControllerMan(&link);
    controller->start();
    ASSERT_NE(controller->getReader(), nullptr);
    controller->changeBaudrate(57600, &asker);
    const bool heldOnTheWorker = runEventLoopUntil([&] { return link.settingRate(); }, Generous);
    if (!heldOnTheWorker)
    {
        letGo();
        lastResort.join();
        delete controller;
        FAIL() << "the rate change was not made on the link's worker (the window thread was held in it)";
    }

    delete controller;
    asker.closed = true;
    bool stillBlocked = false;
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        stillBlocked = shared.settingRate > 0;
    }
    EXPECT_TRUE(stillBlocked) << "the end waited until the port let go";
    ASSERT_EQ(told.errors.size(), 1u);
    EXPECT_TRUE(told.errors[0].Contains("port has not answered for ")) << told.errors[0];
    EXPECT_TRUE(told.errors[0].Contains("the trigger log is closed without waiting for it"))
        << told.errors[0];

    letGo();
    lastResort.join();
    // The reader ends its change as the link's client; what it reports finds no one.
    EXPECT_TRUE(runEventLoopUntil([&] { return !link.settingRate() && link.worker().hasEnded(); }, Generous));
    runEventLoopFor(300);
    EXPECT_EQ(asker.toldAfterTheClose, 0);
    EXPECT_EQ(told.errors.size(), 1u);
    TriggerLogControllerMan::setStopBound(0);
}
