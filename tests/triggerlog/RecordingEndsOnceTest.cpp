// A trigger-log recording on the trigger-frame link or the menu-mode link whose link goes under it, against
// the simulated ECU on a pty: the cable pulled for good, pulled and plugged again with the same unit, or with
// another unit, before the first frame came or part-way. Each time the recording ends within its own bound,
// once, in one box that names the command and the reason, with no switch of it sent to the unit that came.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "comm/packets/TriggerFrame.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "config/ErrorPresenter.h"
#include "config/SerialConfig.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/EcuRelay.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/SimTriggerWheel.h"
#include "tests/support/TempDir.h"
#include "triggerlog/TriggerLogControllers.h"
#include "triggerlog/TriggerLogManager.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/thread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace recording_cut {

constexpr const char* OtherUnit = "v1.1_u777001";

enum class Cut
{
    ForGood,
    SameUnitBack,
    AnotherUnit,
};

struct CutCase
{
    const char* name;
    Cut cut;
    /// Cut after the first frames were taken (else before any came).
    bool partWay;
    /// Recorded over the menu-mode link (else the trigger-frame link).
    bool menu = false;
};

/// The boxes the user is shown, and the commands the link told not run.
class Boxes : public ErrorPresenterIF
{
public:
    void showError(const wxString& caption, const wxString& text) override { shown.push_back(text); }
    void userLog(int, const wxString&) override {}
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> shown;
};

class Side : public wxEvtHandler
{
public:
    Side()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [this](QuorDeviceControllerEvent& e) {
            events.push_back(e.GetId());
            if (e.GetId() == QDC_EVENT_DEVICE_CONNECTED || e.GetId() == QDC_EVENT_DEVICE_RECONNECTED)
                serials.push_back(e.getDeviceInfo().m_firmwareInfo.getSerialNumber());
        });
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            if (e.GetString() == QuorDeviceController::CommandNotRun)
                ++notRun;
            if (e.GetString() == TriggerLogManager::NOT_FINISHED_EVENT)
                ended.push_back(e.GetVariant().GetString());
        });
    }
    long count(int id) const { return std::count(events.begin(), events.end(), id); }
    std::vector<int> events;
    std::vector<wxString> ended;
    /// The serial number each connection named, in order.
    std::vector<wxString> serials;
    int notRun = 0;
};

class RecordingCut : public ::testing::TestWithParam<CutCase>
{
protected:
    RecordingCut() : RecordingCut(GetParam().menu) {}
    /// `menu`: the ECU on the menu-mode (text) link, else on the trigger-frame link.
    explicit RecordingCut(bool menu) : m_menu(menu), m_presenting(m_boxes)
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        DirHelper::SetPath(DH_WORKDIR, m_dir.path());
        addTestPages(m_ecu);
        m_ecu.setMode(m_menu ? SimK7Ecu::MAN : SimK7Ecu::TRIGGER_FRAME);
        m_ecu.setBaudRate(57600);
        m_wheel.spark = true;
        m_ecu.setTriggerLogStream(m_wheel.stream(4));
        m_ecu.setTriggerWheelTurning(true);
        DeviceControllerHooks hooks = DeviceControllerHooks::defaults();
        VEZADescriptor* layout = m_descriptor.get();
        hooks.description = [layout](const FirmwareInfo&) { return layout; };
        QuorDeviceController::setHooks(hooks);
        m_config.mode = "SERIAL";
        m_config.port = m_dir.file("ecu");
        m_config.serialBaudrate = 57600;
        m_config.preferredBaudrate = 57600;
        m_config.useFixedBaudrate = true;
        m_config.timeout = 1000;
    }
    ~RecordingCut() override
    {
        m_manager.reset();
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
        m_ecu.stop();
        QuorDeviceController::setHooks(DeviceControllerHooks::defaults());
    }
    bool connectedTimes(long times)
    {
        return runEventLoopUntil(
            [&] {
                return m_side.count(QDC_EVENT_DEVICE_CONNECTED) +
                           m_side.count(QDC_EVENT_DEVICE_RECONNECTED) >=
                       times;
            },
            60000);
    }
    /// The recording's switches of the ECU's logger that reached the unit on the line now. The link's own way
    /// out of the menu ("mde00bye."), which ends a run of whichever ECU answers, is none of them.
    long switchesTakenBy(const std::string& unit) const
    {
        if (m_menu)
        {
            const std::vector<unsigned char> bytes = m_ecu.receivedOn(m_ecu.connection());
            const std::string line(bytes.begin(), bytes.end());
            long switches = 0;
            for (size_t at = line.find("mde"); at != std::string::npos; at = line.find("mde", at + 1))
                switches += line.compare(at, 9, "mde00bye.") != 0;
            return switches;
        }
        const std::vector<int> types = m_ecu.triggerFrameTypesOf(unit);
        return std::count(types.begin(), types.end(), int(TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND));
    }

    const bool m_menu;
    DirHelper::Scope m_scope;
    TempDir m_dir;
    Boxes m_boxes;
    ErrorPresenter::Scoped m_presenting;
    SimK7Ecu m_ecu;
    SimTriggerWheel m_wheel;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    CommunicationConfig m_config;
    Side m_side;
    std::unique_ptr<QuorDeviceController> m_controller;
    std::unique_ptr<TriggerLogManager> m_manager;
};

TEST_P(RecordingCut, EndsOnceInOneBoxThatNamesTheCommandAndWhy)
{
    const CutCase& row = GetParam();
    ASSERT_TRUE(m_ecu.startPty());
    ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
    m_controller = std::make_unique<QuorDeviceController>(m_config);
    m_controller->setEventHandler(&m_side);
    m_controller->start(m_config, 0);
    ASSERT_TRUE(connectedTimes(1)) << "the ECU was not connected";

    m_manager = std::make_unique<TriggerLogManager>(m_controller.get(), wxString(), &m_side);
    ASSERT_TRUE(m_manager->m_ready);
    if (!row.partWay)
        m_ecu.faults().frozen = true;
    m_manager->handleButtons(TriggerLogManager::BUTTON_START);
    ASSERT_EQ(dynamic_cast<TriggerLogControllerMan*>(m_manager->getController()) != nullptr, row.menu);
    if (row.partWay)
        ASSERT_TRUE(runEventLoopUntil([&] { return m_manager->m_triggerLog->m_rawData.size() > 64; }, 30000))
            << "no trigger frames came";

    m_ecu.pullCable();
    m_ecu.faults().frozen = false;
    // Ended within its own bound, the link's own notice of the pulled cable included.
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_boxes.shown.empty(); }, 30000)) << "the end was not told";
    if (row.cut != Cut::ForGood)
    {
        ASSERT_TRUE(row.cut == Cut::AnotherUnit ? m_ecu.plugCable(OtherUnit) : m_ecu.plugCable());
        ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
        if (!row.menu)
            ASSERT_TRUE(connectedTimes(2)) << "the ECU was not connected again";
    }
    // Long enough for anything queued behind the link's own to leave, or a second end to be told.
    runEventLoopFor(1500);

    ASSERT_EQ(m_boxes.shown.size(), 1u) << "told " << m_boxes.shown.size() << " times";
    const wxString& told = m_boxes.shown.front();
    EXPECT_TRUE(
        told.StartsWith("Tools > Record triggerlog was not finished: the link to the ECU was lost after "))
        << told;
    if (row.partWay)
        EXPECT_FALSE(told.Contains(" after 0 trigger frames")) << told;
    else
        EXPECT_TRUE(told.Contains(" after 0 trigger frames")) << told;
    // Nothing came before the cut: no file of a header alone is left, and the box does not claim one.
    if (row.partWay)
        EXPECT_TRUE(told.EndsWith("; what came is kept in " + m_manager->m_fileName)) << told;
    else
        EXPECT_TRUE(told.EndsWith("; no trigger frame came from the ECU, so no file was kept")) << told;
    EXPECT_EQ(wxFileExists(m_manager->m_fileName), row.partWay) << m_manager->m_fileName;
    ASSERT_EQ(m_side.ended.size(), 1u);
    EXPECT_EQ(m_side.ended.front(), told);
    EXPECT_EQ(m_side.notRun, 0) << "told not run as well";
    EXPECT_EQ(m_manager->getController(), nullptr) << "the recording goes on";
    if (row.cut == Cut::AnotherUnit)
        EXPECT_EQ(switchesTakenBy(OtherUnit), 0) << "the unit that came took a switch of the recording";
    if (row.cut == Cut::SameUnitBack && !row.menu)
        // Its logger ran on through the pulled cable: the recording's switch-off reached it once it was back.
        EXPECT_TRUE(runEventLoopUntil([&] { return m_ecu.triggerLogStops() > 0; }, 30000))
            << "the ECU's logger was left on";
    if (row.cut != Cut::ForGood && !row.menu)
    {
        // The link is the program's again: a new Start records from whichever ECU answers now.
        const int starts = m_ecu.triggerLogStarts();
        m_manager->handleButtons(TriggerLogManager::BUTTON_START);
        EXPECT_TRUE(runEventLoopUntil([&] { return m_ecu.triggerLogStarts() > starts; }, 30000))
            << "a new recording does not start";
        m_manager->handleButtons(TriggerLogManager::BUTTON_STOP);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, RecordingCut,
    ::testing::Values(CutCase{"ForGoodBeforeTheFirstFrame", Cut::ForGood, false},
                      CutCase{"ForGoodPartWay", Cut::ForGood, true},
                      CutCase{"SameUnitBackBeforeTheFirstFrame", Cut::SameUnitBack, false},
                      CutCase{"SameUnitBackPartWay", Cut::SameUnitBack, true},
                      CutCase{"AnotherUnitBeforeTheFirstFrame", Cut::AnotherUnit, false},
                      CutCase{"AnotherUnitPartWay", Cut::AnotherUnit, true}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    MenuCuts, RecordingCut,
    ::testing::Values(CutCase{"ForGoodBeforeTheFirstFrame", Cut::ForGood, false, true},
                      CutCase{"ForGoodPartWay", Cut::ForGood, true, true},
                      CutCase{"SameUnitBackBeforeTheFirstFrame", Cut::SameUnitBack, false, true},
                      CutCase{"SameUnitBackPartWay", Cut::SameUnitBack, true, true},
                      CutCase{"AnotherUnitBeforeTheFirstFrame", Cut::AnotherUnit, false, true},
                      CutCase{"AnotherUnitPartWay", Cut::AnotherUnit, true, true}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

namespace {

/// At 19200, the same ECU back with its logger still streaming: the first identity read after the replug
/// ends unanswered (as at a wrong rate), the next one is answered. It is found again with the serial number
/// it has.
class RecordingCutAtTheSlowRate : public RecordingCut
{
protected:
    RecordingCutAtTheSlowRate() : RecordingCut(false)
    {
        m_ecu.setBaudRate(19200);
        m_config.serialBaudrate = 19200;
        m_config.preferredBaudrate = 19200;
        m_config.useFixedBaudrate = false;
    }
};

} // namespace

TEST_F(RecordingCutAtTheSlowRate, TheSameUnitBackIsFoundWithItsSerialNumber)
{
    ASSERT_TRUE(m_ecu.startPty());
    ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
    m_controller = std::make_unique<QuorDeviceController>(m_config);
    m_controller->setEventHandler(&m_side);
    m_controller->start(m_config, 0);
    ASSERT_TRUE(connectedTimes(1)) << "the ECU was not connected";
    ASSERT_EQ(m_side.serials.size(), 1u);
    const wxString serial = m_side.serials.front();
    ASSERT_FALSE(serial.empty());

    m_manager = std::make_unique<TriggerLogManager>(m_controller.get(), wxString(), &m_side);
    ASSERT_TRUE(m_manager->m_ready);
    m_manager->handleButtons(TriggerLogManager::BUTTON_START);
    ASSERT_TRUE(runEventLoopUntil([&] { return m_manager->m_triggerLog->m_rawData.size() > 64; }, 30000))
        << "no trigger frames came";
    m_ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_boxes.shown.empty(); }, 30000)) << "the end was not told";
    const long lost = m_side.count(QDC_EVENT_DEVICE_DISCONNECTED);
    // The first identity read after the replug asks for the serial number three times, unanswered.
    m_ecu.faults().unansweredDetails = 3;
    ASSERT_TRUE(m_ecu.plugCable());
    ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
    ASSERT_TRUE(runEventLoopUntil([&] { return m_side.count(QDC_EVENT_DEVICE_DISCONNECTED) > lost; }, 60000))
        << "the unanswered identity read did not end";
    ASSERT_TRUE(connectedTimes(2)) << "the ECU was not connected again";

    // Taken for an ECU without a serial number even for a moment, it was synced as a new one, and what
    // waited for the same ECU was dropped.
    EXPECT_EQ(m_side.count(QDC_EVENT_DEVICE_FIRMWAREDATA_SYNCING), 1)
        << "the same unit was read as a new one";
    ASSERT_EQ(m_side.serials.size(), 2u);
    EXPECT_EQ(m_side.serials.back(), serial) << "the unit back was taken for one without its serial number";
    EXPECT_EQ(m_side.count(QDC_EVENT_DEVICE_RECONNECTED), 1) << "the same unit was taken for another";
    EXPECT_EQ(m_controller->getFirmwareInfo().getSerialNumber(), serial);
}

namespace {

/// What the late ports of a test share: whether their opens are held, and how often the window's thread
/// looked at one closed since they were.
struct LateOpens
{
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    int closedLooks = 0;
};

/// A serial port that opens late once its opens are held, as a Bluetooth serial port takes seconds: an open
/// waits until the window's thread has looked at it closed twice, 5 s at most.
class LatePort : public SerialPortHandlerSFile
{
public:
    LatePort(SerialConfig* config, LateOpens& opens) : SerialPortHandlerSFile(config), m_opens(opens) {}
    int open() override
    {
        {
            std::unique_lock<std::mutex> guard(m_opens.lock);
            m_opens.changed.wait_for(guard, std::chrono::seconds(5),
                                     [&] { return !m_opens.held || m_opens.closedLooks >= 2; });
        }
        return SerialPortHandlerSFile::open();
    }
    bool IsOpen() override
    {
        const bool open = SerialPortHandlerSFile::IsOpen();
        if (!open && wxThread::IsMain())
        {
            std::lock_guard<std::mutex> guard(m_opens.lock);
            ++m_opens.closedLooks;
            m_opens.changed.notify_all();
        }
        return open;
    }

private:
    LateOpens& m_opens;
};

/// The menu-mode recording over a port that opens late.
class RecordingOnALatePort : public RecordingCut
{
protected:
    RecordingOnALatePort() : RecordingCut(true)
    {
        m_serial.setPortName(m_config.port);
        m_serial.setBaudRate(m_config.serialBaudrate);
        DeviceControllerHooks hooks = QuorDeviceController::hooks();
        hooks.transport = [this](const CommunicationConfig&) { return new LatePort(&m_serial, m_opens); };
        QuorDeviceController::setHooks(hooks);
    }
    ~RecordingOnALatePort() override
    {
        // The link goes (and its port with it) before what the port borrows.
        m_manager.reset();
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
    }

    SerialConfig m_serial;
    LateOpens m_opens;
};

} // namespace

// The recording opens its port on the link's worker, after the window's thread has looked at it closed:
// it records, told lost by nothing but the link's own end.
TEST_F(RecordingOnALatePort, RecordsAndIsNotToldLost)
{
    ASSERT_TRUE(m_ecu.startPty());
    ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
    m_controller = std::make_unique<QuorDeviceController>(m_config);
    m_controller->setEventHandler(&m_side);
    m_controller->start(m_config, 0);
    ASSERT_TRUE(connectedTimes(1)) << "the ECU was not connected";

    m_manager = std::make_unique<TriggerLogManager>(m_controller.get(), wxString(), &m_side);
    ASSERT_TRUE(m_manager->m_ready);
    {
        std::lock_guard<std::mutex> guard(m_opens.lock);
        m_opens.held = true;
        m_opens.closedLooks = 0;
    }
    m_manager->handleButtons(TriggerLogManager::BUTTON_START);
    ASSERT_NE(dynamic_cast<TriggerLogControllerMan*>(m_manager->getController()), nullptr);
    const bool recorded = runEventLoopUntil(
        [&] { return !m_boxes.shown.empty() || m_manager->m_triggerLog->m_rawData.size() > 64; }, 30000);
    ASSERT_TRUE(m_boxes.shown.empty()) << m_boxes.shown.front();
    ASSERT_TRUE(recorded) << "no trigger frames came";
    {
        std::lock_guard<std::mutex> guard(m_opens.lock);
        EXPECT_GE(m_opens.closedLooks, 2) << "the port was not looked at before it opened";
    }
    EXPECT_GT(m_ecu.triggerLogStarts(), 0);
    EXPECT_NE(m_manager->getController(), nullptr) << "the recording ended";
    EXPECT_TRUE(m_side.ended.empty());
    m_manager->handleButtons(TriggerLogManager::BUTTON_STOP);
    EXPECT_TRUE(runEventLoopUntil([&] { return m_ecu.triggerLogStops() == m_ecu.triggerLogStarts(); }, 30000))
        << m_ecu.triggerLogStarts() << " start(s), " << m_ecu.triggerLogStops() << " stop(s)";
}

namespace {

struct SwapCut
{
    const char* name;
    /// The silence between the first unit's last byte and the other's first.
    int silenceMs;
    /// What the program sends during the silence reaches the other unit first (else it is lost).
    bool held;
};

/// A recording through one port that stays open while the cable may go from the first unit to the other
/// (unit 777001), whose logger is off and whose wheel turns as the first one's.
class RecordingBehindAnOpenPort : public RecordingCut
{
protected:
    explicit RecordingBehindAnOpenPort(bool menuMode) : RecordingCut(menuMode)
    {
        addTestPages(m_other);
        m_other.setSerialText(OtherUnit);
        m_other.setMode(menuMode ? SimK7Ecu::MAN : SimK7Ecu::TRIGGER_FRAME);
        m_other.setBaudRate(57600);
        m_other.setTriggerLogStream(m_wheel.stream(4));
        m_other.setTriggerWheelTurning(true);
    }
    ~RecordingBehindAnOpenPort() override
    {
        m_manager.reset();
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
        m_relay.stop();
        m_other.stop();
    }

    /// Connects the first unit through the relay and records until trigger frames came.
    template <class Controller> void recordThroughTheRelay()
    {
        ASSERT_TRUE(m_ecu.startPty());
        ASSERT_TRUE(m_other.startPty());
        ASSERT_TRUE(m_relay.start());
        ::unlink(m_dir.file("ecu").c_str());
        ASSERT_EQ(::symlink(m_relay.slavePath().c_str(), m_dir.file("ecu").c_str()), 0);
        m_controller = std::make_unique<QuorDeviceController>(m_config);
        m_controller->setEventHandler(&m_side);
        m_controller->start(m_config, 0);
        ASSERT_TRUE(connectedTimes(1)) << "the ECU was not connected";

        m_manager = std::make_unique<TriggerLogManager>(m_controller.get(), wxString(), &m_side);
        ASSERT_TRUE(m_manager->m_ready);
        m_manager->handleButtons(TriggerLogManager::BUTTON_START);
        ASSERT_NE(dynamic_cast<Controller*>(m_manager->getController()), nullptr);
        ASSERT_TRUE(runEventLoopUntil([&] { return m_manager->m_triggerLog->m_rawData.size() > 64; }, 30000))
            << "no trigger frames came";
    }

    /// Waits for the recording's end and the other unit's connection after a swap, then checks that the
    /// recording ended once, in one box naming the other ECU, and that the other unit's logger was not
    /// switched on.
    void expectTheRecordingEndedNamingTheOther()
    {
        ASSERT_TRUE(runEventLoopUntil([&] { return !m_boxes.shown.empty(); }, 60000))
            << "the end was not told";
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return std::find(m_side.serials.begin(), m_side.serials.end(), OtherUnit) !=
                       m_side.serials.end();
            },
            60000))
            << "the other unit was not connected";
        // Long enough for anything queued behind the link's own to leave, or a second end to be told.
        runEventLoopFor(1000);

        EXPECT_EQ(m_other.triggerLogStarts(), 0);
        ASSERT_EQ(m_boxes.shown.size(), 1u) << "told " << m_boxes.shown.size() << " times";
        const wxString& told = m_boxes.shown.front();
        EXPECT_TRUE(told.StartsWith("Tools > Record triggerlog was not finished: another ECU answers now "
                                    "(serial number v1.1_u777001, where v1.1_u482913 was) after "))
            << told;
        EXPECT_TRUE(told.EndsWith("; what came is kept in " + m_manager->m_fileName)) << told;
        ASSERT_EQ(m_side.ended.size(), 1u);
        EXPECT_EQ(m_side.ended.front(), told);
        EXPECT_EQ(m_manager->getController(), nullptr) << "the recording goes on";
    }

    SimK7Ecu m_other;
    EcuRelay m_relay{m_ecu, m_other};
};

/// The menu-mode recording through that port: the first unit's log falls silent for the reader as the cable
/// goes.
class MenuRecordingBehindAnOpenPort : public RecordingBehindAnOpenPort
{
protected:
    MenuRecordingBehindAnOpenPort() : RecordingBehindAnOpenPort(true) {}
    /// The switches of a trigger logger the other unit took, the link's own way out of the menu
    /// ("mde00bye.") not among them.
    long switchesTakenByTheOther() const
    {
        const std::vector<unsigned char> bytes = m_other.receivedOn(m_other.connection());
        const std::string line(bytes.begin(), bytes.end());
        long switches = 0;
        for (size_t at = line.find("mde"); at != std::string::npos; at = line.find("mde", at + 1))
            switches += line.compare(at, 9, "mde00bye.") != 0;
        return switches;
    }

    void recordAndSwap(const SwapCut& cut);
};

/// The cable's moves: between two bytes, after a silence in which what the program sends is lost, and
/// after one in which it is held and handed to the other unit first.
const SwapCut SwapCuts[] = {
    {"BetweenTwoBytes", 0, false},
    {"AfterASilence", 1500, false},
    {"AfterASilenceHeld", 1500, true},
};

} // namespace

// The first unit's log falls silent as the cable goes: the reader reads who answers before anything else
// goes. The other unit takes no switch of its logger (neither the silent log's stop nor its start again),
// the recording ends in one box that names the other ECU, and the link then connects the other unit as
// after a pull. Before, the silent log's stop went to whichever ECU answered.
void MenuRecordingBehindAnOpenPort::recordAndSwap(const SwapCut& cut)
{
    ASSERT_NO_FATAL_FAILURE(recordThroughTheRelay<TriggerLogControllerMan>());
    m_relay.swap(cut.silenceMs, cut.held);
    expectTheRecordingEndedNamingTheOther();
    EXPECT_EQ(switchesTakenByTheOther(), 0) << "the other unit took a switch of the first unit's logger";
}

TEST_F(MenuRecordingBehindAnOpenPort, BetweenTwoBytesTheOtherUnitTakesNoSwitchOfTheRecording)
{
    recordAndSwap(SwapCuts[0]);
}

TEST_F(MenuRecordingBehindAnOpenPort, AfterASilenceTheOtherUnitTakesNoSwitchOfTheRecording)
{
    recordAndSwap(SwapCuts[1]);
}

TEST_F(MenuRecordingBehindAnOpenPort, AfterASilenceHeldTheOtherUnitTakesNoSwitchOfTheRecording)
{
    recordAndSwap(SwapCuts[2]);
}

namespace {

struct SilentLoggerCase
{
    const char* name;
    /// The cable goes to the other unit (777001), whose logger is off, after a silence; else the same
    /// unit's logger falls silent (the wheel stops).
    bool otherUnit;
    /// Requests for the ECU's details the same unit leaves unanswered, as at a line it hears badly.
    int unansweredDetails;
};

/// The trigger-frame recording through one port that stays open: its logger falls silent, and the link
/// starts it again only once the ECU behind the port has told its serial number.
class FrameRecordingBehindAnOpenPort : public RecordingBehindAnOpenPort
{
protected:
    FrameRecordingBehindAnOpenPort() : RecordingBehindAnOpenPort(false) {}

    void silenceTheLogger(const SilentLoggerCase& row);
};

/// Each way the logger falls silent.
const SilentLoggerCase SilentLoggers[] = {
    {"SameUnit", false, 0},
    {"AnotherUnit", true, 0},
    {"SameUnitAfterAnUnansweredRead", false, 1},
};

constexpr int LoggerSwitch = TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND;
constexpr int DetailsRead = TriggerFrameEx::READ_ECU_DETAILS_REQUEST;

} // namespace

// Same unit: the restart goes, after the serial number was read (also when that read went unanswered at
// first). Another unit: it takes no switch of a logger, and the recording ends naming it. Before, the
// restart went at once to whichever ECU answered.
void FrameRecordingBehindAnOpenPort::silenceTheLogger(const SilentLoggerCase& row)
{
    ASSERT_NO_FATAL_FAILURE(recordThroughTheRelay<TriggerLogControllerTF>());
    const int starts = m_ecu.triggerLogStarts();

    if (row.otherUnit)
    {
        m_relay.swap(1500, false);
        expectTheRecordingEndedNamingTheOther();
        const std::vector<int> taken = m_other.triggerFrameTypesOf(OtherUnit);
        EXPECT_EQ(std::count(taken.begin(), taken.end(), LoggerSwitch), 0)
            << "the other unit took a switch of the first unit's logger";
        return;
    }

    m_ecu.faults().unansweredDetails = row.unansweredDetails;
    m_ecu.setTriggerWheelTurning(false);
    ASSERT_TRUE(runEventLoopUntil([&] { return m_ecu.triggerLogStarts() > starts; }, 60000))
        << "the silent logger was not started again";
    ASSERT_TRUE(m_boxes.shown.empty()) << m_boxes.shown.front();
    const std::vector<int> taken = m_ecu.triggerFrameTypesOf(SimK7Ecu::SerialText);
    const auto restart = std::find(taken.rbegin(), taken.rend(), LoggerSwitch);
    ASSERT_NE(restart, taken.rend());
    const auto before = std::find(restart + 1, taken.rend(), LoggerSwitch);
    const long reads = std::count(restart + 1, before, DetailsRead);
    EXPECT_GE(reads, 4 + row.unansweredDetails) << "the restart went before the ECU's serial number was read";
    EXPECT_NE(m_manager->getController(), nullptr) << "the recording ended";
    EXPECT_TRUE(m_side.ended.empty());
    EXPECT_EQ(m_side.count(QDC_EVENT_DEVICE_DISCONNECTED), 0) << "the same unit was taken as lost";
    m_manager->handleButtons(TriggerLogManager::BUTTON_STOP);
    EXPECT_TRUE(runEventLoopUntil([&] { return m_ecu.triggerLogStops() > 0; }, 30000))
        << "the ECU's logger was left on";
}

TEST_F(FrameRecordingBehindAnOpenPort, TheSameUnitsSilentLoggerIsStartedAgainAfterItsSerialNumber)
{
    silenceTheLogger(SilentLoggers[0]);
}

TEST_F(FrameRecordingBehindAnOpenPort, AnotherUnitTakesNoStartOfTheLoggerAndTheRecordingEndsNamingIt)
{
    silenceTheLogger(SilentLoggers[1]);
}

TEST_F(FrameRecordingBehindAnOpenPort, AnUnansweredReadOfTheSerialNumberIsAskedAgainAndTheLoggerStarts)
{
    silenceTheLogger(SilentLoggers[2]);
}

} // namespace recording_cut
