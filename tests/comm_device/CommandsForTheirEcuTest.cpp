// The device controller's frame link against the simulated ECU on a pty, the cable pulled and plugged again
// with the same unit or another behind it: every kind of command given for the ECU the link had (a page
// write, a burn, a text command, an EEPROM write, an SD card command) reaches that ECU only. Given while the
// link looks for the ECU it waits to learn which ECU answers; queued as the line went, it waits with the
// link's other requests (a lock's text command, kept for nobody, is told not sent as the line goes and goes
// to no ECU after); when another unit answers it is dropped and told by its name. A command's scope open
// around a nested event loop (its box left open) reaches none of the link's own requests nor another's made
// from that loop, and a command refused for another unit is told once. On the link once it was stopped, a
// read the user gave is told not sent by its name, and the program's own read-back is told to nobody.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/LinkWork.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/SDCardControllerTF.h"
#include "comm/device/boot/TriggerFrameMemoryClients.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/packets/TriggerFrame.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "data/QuorCommand.h"
#include "data/STDataIO.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* OtherUnit = "v1.1_u777001";

/// A kind of command, how it is given to the link, and the frame type the ECU takes it as.
enum class Kind
{
    PageWrite,
    Burn,
    TextCommand,
    EepromWrite,
    SdCardCommand,
};

/// When the command is given: while the link looks for the ECU after the pull, or before the pull with the
/// ECU standing still, so that it waits in the link's queue as the line goes.
enum class Given
{
    WhileTheLinkLooks,
    QueuedAsTheLineGoes,
};

struct UnitCase
{
    const char* name;
    Kind kind;
    Given given;
    /// Another unit behind the plugged cable (else the same one comes back).
    bool otherUnit;
};

/// What the application hears of the link: its events, and the commands told not run.
class LinkSide : public wxEvtHandler
{
public:
    LinkSide()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
             [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            wxVariantHash values = e.GetValues();
            if (e.GetString() == QuorDeviceController::BurnsNotConfirmed)
                burnsLost += values["unsent"].GetLong() + values["unanswered"].GetLong();
            if (e.GetString() == QuorDeviceController::CommandNotSent)
                notSent.push_back(values["command"].GetString() + "|" + values["reason"].GetString());
            if (e.GetString() != QuorDeviceController::CommandNotRun)
                return;
            notRun.push_back(values["command"].GetString() + "|" + values["unit"].GetString() + "|" +
                             values["answers"].GetString());
        });
    }
    long count(int id) const { return std::count(events.begin(), events.end(), id); }
    std::vector<int> events;
    std::vector<wxString> notRun;
    /// The commands told not sent (CommandNotSent): "name|reason".
    std::vector<wxString> notSent;
    /// The burns the link told it dropped unconfirmed as it ended (BurnsNotConfirmed).
    long burnsLost = 0;
};

/// The device controller on the simulated ECU's pty, in trigger-frame mode, and what the application hears.
class LinkOnThePty : public ::testing::Test
{
protected:
    LinkOnThePty()
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        addTestPages(m_ecu);
        m_ecu.setMode(SimK7Ecu::TRIGGER_FRAME);
        m_ecu.setBaudRate(57600);
        // The configuration block the EEPROM page's writes go to.
        m_descriptor->addPage(30, "r", "w", "VEZA_GET_TABLEDATA", 1);
        m_descriptor->addVEZATable("VEZA_TABLE_CONFIG_EEPROM", 0, 64, "30");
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
    ~LinkOnThePty() override
    {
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

    /// The link connected to the simulated ECU in trigger-frame mode.
    void connectTheLink()
    {
        ASSERT_TRUE(m_ecu.startPty());
        ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
        m_controller = std::make_unique<QuorDeviceController>(m_config);
        m_controller->setEventHandler(&m_side);
        m_controller->start(m_config, 0);
        ASSERT_TRUE(connectedTimes(1)) << "the ECU was not connected";
        ASSERT_EQ(m_controller->getLinkMode(), 1) << "not in trigger-frame mode";
    }
    /// The same, its live data flowing.
    void connectStreaming()
    {
        ASSERT_NO_FATAL_FAILURE(connectTheLink());
        m_controller->enableRealtime();
        const int served = m_ecu.realtimeServed();
        ASSERT_TRUE(runEventLoopUntil([&] { return m_ecu.realtimeServed() > served + 2; }, 30000))
            << "no live data";
    }

    /// Gives the command of `kind` for the unit the link had, as the program hands a user's command on.
    void give(Kind kind)
    {
        const GivenForUnit given(SimK7Ecu::SerialText, kindName(kind));
        switch (kind)
        {
        case Kind::PageWrite:
            m_controller->request(std::make_unique<WritePageCommand>(1, 5, 0x42));
            break;
        case Kind::Burn:
            m_controller->request(std::make_unique<BurnCommand>());
            break;
        case Kind::TextCommand:
            m_controller->request(std::make_unique<StringCommand>("Manmda29mbye", 0, false));
            break;
        case Kind::EepromWrite:
            m_controller->request(std::make_unique<WritePageCommand>(30, 3, 0x11));
            break;
        case Kind::SdCardCommand:
            // The card's controller starts its step on the link the program has now.
            if (TriggerFrameController* link = SDCardControllerTF::linkOf(m_controller.get()))
                link->GetSDStatus();
            else
                ADD_FAILURE() << "no frame link for the card's command";
            break;
        }
    }
    static const char* kindName(Kind kind)
    {
        switch (kind)
        {
        case Kind::PageWrite:
            return "Table > Send";
        case Kind::Burn:
            return "Table > Burn";
        case Kind::TextCommand:
            return "Tools > Ignition Lock > Send";
        case Kind::EepromWrite:
            return "Config > Send";
        case Kind::SdCardCommand:
            return "Tools > SD Card log > Start";
        }
        return "";
    }
    static int frameType(Kind kind)
    {
        switch (kind)
        {
        case Kind::PageWrite:
            return TriggerFrameEx::SRAM_WRITE_REQUEST;
        case Kind::Burn:
            return TriggerFrameEx::EEPROM_CONTROL_REQUEST;
        case Kind::TextCommand:
            return TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND;
        case Kind::EepromWrite:
            return TriggerFrameEx::EEPROM_WRITE_REQUEST;
        case Kind::SdCardCommand:
            return TriggerFrameEx::SD_CMD_STUFFED_TYPE_COMMAND;
        }
        return -1;
    }
    long taken(const std::string& unit, Kind kind) const
    {
        const std::vector<int> types = m_ecu.triggerFrameTypesOf(unit);
        return std::count(types.begin(), types.end(), frameType(kind));
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    CommunicationConfig m_config;
    LinkSide m_side;
    std::unique_ptr<QuorDeviceController> m_controller;
};

class CommandForItsEcu : public LinkOnThePty, public ::testing::WithParamInterface<UnitCase>
{
};

} // namespace

TEST_P(CommandForItsEcu, ReachesOnlyTheEcuItWasGivenForAndIsToldByNameWhenAnotherAnswers)
{
    const UnitCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(connectTheLink());
    ASSERT_EQ(m_controller->unitOnTheLine(), SimK7Ecu::SerialText);
    const long before = taken(SimK7Ecu::SerialText, row.kind);

    if (row.given == Given::QueuedAsTheLineGoes)
    {
        // The live data flows, then the ECU answers nothing: what is given now waits in the link's queue
        // behind the realtime request in flight, as the line goes right after.
        m_controller->enableRealtime();
        const int served = m_ecu.realtimeServed();
        ASSERT_TRUE(runEventLoopUntil([&] { return m_ecu.realtimeServed() > served + 2; }, 30000))
            << "no live data";
        m_ecu.faults().frozen = true;
        runEventLoopFor(100);
        give(row.kind);
    }
    m_ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_side.count(QDC_EVENT_DEVICE_DISCONNECTED) > 0; }, 60000))
        << "the pulled cable was not noticed";
    EXPECT_TRUE(m_controller->unitOnTheLine().empty()) << "the link still takes the gone ECU as on its line";
    if (row.given == Given::WhileTheLinkLooks)
    {
        give(row.kind);
        EXPECT_EQ(m_controller->getBoundCommandCount(), row.kind == Kind::SdCardCommand ? 0u : 1u)
            << "the command does not wait for its ECU";
    }
    m_ecu.faults().frozen = false;
    ASSERT_TRUE(row.otherUnit ? m_ecu.plugCable(OtherUnit) : m_ecu.plugCable());
    ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
    ASSERT_TRUE(connectedTimes(2)) << "the ECU was not connected again";

    if (row.kind == Kind::TextCommand && row.given == Given::QueuedAsTheLineGoes)
    {
        // A lock's Send is kept for nobody: told not sent as the line goes, and no ECU takes it afterwards,
        // the same one back or another.
        const wxString told = wxString(kindName(row.kind)) + "|the link to the ECU was lost before it went";
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return std::find(m_side.notSent.begin(), m_side.notSent.end(), told) != m_side.notSent.end();
            },
            30000))
            << "not told: " << (m_side.notSent.empty() ? wxString("nothing") : m_side.notSent.back());
        // Long enough for a frame queued behind the link's own to leave.
        runEventLoopFor(1500);
        EXPECT_EQ(taken(OtherUnit, row.kind), 0) << "the other unit took the command";
        EXPECT_EQ(taken(SimK7Ecu::SerialText, row.kind), before) << "the ECU took it after its return";
        EXPECT_TRUE(m_side.notRun.empty()) << m_side.notRun.front();
        return;
    }
    if (row.otherUnit && row.kind == Kind::Burn && row.given == Given::QueuedAsTheLineGoes)
    {
        // A burn the line's end left unconfirmed is told then, and dropped: no ECU gets it afterwards.
        EXPECT_EQ(m_side.burnsLost, 1);
        runEventLoopFor(1500);
        EXPECT_EQ(taken(OtherUnit, row.kind), 0) << "the other unit took the burn";
        EXPECT_EQ(taken(SimK7Ecu::SerialText, row.kind), before) << "it left before the line went";
        EXPECT_TRUE(m_side.notRun.empty()) << m_side.notRun.front();
        return;
    }
    if (row.otherUnit)
    {
        const wxString told = wxString(kindName(row.kind)) + "|" + SimK7Ecu::SerialText + "|" + OtherUnit;
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return std::find(m_side.notRun.begin(), m_side.notRun.end(), told) != m_side.notRun.end();
            },
            30000))
            << "not told by name: " << (m_side.notRun.empty() ? wxString("nothing") : m_side.notRun.back());
        // Long enough for a frame queued behind the link's own to leave.
        runEventLoopFor(1500);
        EXPECT_EQ(taken(OtherUnit, row.kind), 0) << "the other unit took the command";
        // Told for its frames (an EEPROM write's read-back with it), and for nothing else.
        for (const wxString& told : m_side.notRun)
            EXPECT_EQ(told, wxString(kindName(row.kind)) + "|" + SimK7Ecu::SerialText + "|" + OtherUnit);
        if (row.given == Given::QueuedAsTheLineGoes)
            EXPECT_EQ(taken(SimK7Ecu::SerialText, row.kind), before) << "it left before the line went";
        return;
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return taken(SimK7Ecu::SerialText, row.kind) > before; }, 30000))
        << "the command never reached its ECU";
    EXPECT_TRUE(m_side.notRun.empty()) << m_side.notRun.front();
    EXPECT_EQ(m_controller->getBoundCommandCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CommandForItsEcu,
    ::testing::Values(
        UnitCase{"PageWriteWhileLookingAnotherUnit", Kind::PageWrite, Given::WhileTheLinkLooks, true},
        UnitCase{"BurnWhileLookingAnotherUnit", Kind::Burn, Given::WhileTheLinkLooks, true},
        UnitCase{"TextCommandWhileLookingAnotherUnit", Kind::TextCommand, Given::WhileTheLinkLooks, true},
        UnitCase{"EepromWriteWhileLookingAnotherUnit", Kind::EepromWrite, Given::WhileTheLinkLooks, true},
        UnitCase{"PageWriteQueuedAnotherUnit", Kind::PageWrite, Given::QueuedAsTheLineGoes, true},
        UnitCase{"BurnQueuedAnotherUnit", Kind::Burn, Given::QueuedAsTheLineGoes, true},
        UnitCase{"TextCommandQueuedAnotherUnit", Kind::TextCommand, Given::QueuedAsTheLineGoes, true},
        UnitCase{"EepromWriteQueuedAnotherUnit", Kind::EepromWrite, Given::QueuedAsTheLineGoes, true},
        UnitCase{"SdCardCommandQueuedAnotherUnit", Kind::SdCardCommand, Given::QueuedAsTheLineGoes, true},
        UnitCase{"TextCommandWhileLookingSameUnit", Kind::TextCommand, Given::WhileTheLinkLooks, false},
        UnitCase{"TextCommandQueuedSameUnit", Kind::TextCommand, Given::QueuedAsTheLineGoes, false},
        UnitCase{"EepromWriteWhileLookingSameUnit", Kind::EepromWrite, Given::WhileTheLinkLooks, false},
        UnitCase{"SdCardCommandQueuedSameUnit", Kind::SdCardCommand, Given::QueuedAsTheLineGoes, false}),
    [](const ::testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

using UnboundRequest = LinkOnThePty;

// A request that names neither the ECU it was given for nor the link as its maker (a maker that forgot its
// unit, outside any command's scope) is refused at the link: the ECU takes none of it, of any kind, while
// the same request given for the ECU reaches the line.
TEST_F(UnboundRequest, NeverReachesTheLineWhileTheSameRequestGivenForTheEcuDoes)
{
    ASSERT_NO_FATAL_FAILURE(connectStreaming());

    const Kind kinds[] = {Kind::PageWrite, Kind::Burn, Kind::TextCommand, Kind::EepromWrite};
    std::vector<long> before;
    for (Kind kind : kinds)
        before.push_back(taken(SimK7Ecu::SerialText, kind));
    m_controller->request(std::make_unique<WritePageCommand>(1, 5, 0x42));
    m_controller->request(std::make_unique<BurnCommand>());
    m_controller->request(std::make_unique<StringCommand>("Manmda29mbye", 0, false));
    m_controller->request(std::make_unique<WritePageCommand>(30, 3, 0x11));
    // The page write given for the ECU after them goes behind them on the line: once it is taken, they
    // would have been.
    give(Kind::PageWrite);
    ASSERT_TRUE(
        runEventLoopUntil([&] { return taken(SimK7Ecu::SerialText, Kind::PageWrite) > before[0]; }, 30000))
        << "the write given for the ECU did not reach it";
    runEventLoopFor(1000);
    EXPECT_EQ(taken(SimK7Ecu::SerialText, Kind::PageWrite), before[0] + 1) << "the unbound write was sent";
    for (size_t i = 1; i < before.size(); ++i)
        EXPECT_EQ(taken(SimK7Ecu::SerialText, kinds[i]), before[i]) << kindName(kinds[i]);
    EXPECT_TRUE(m_side.notRun.empty()) << m_side.notRun.front();
}

namespace {

/// A read of the ECU's pages given to the stopped link by the configuration's IO: the user's (a window's
/// Read), or the program's own read-back of a write the ECU did not confirm.
struct StoppedReadCase
{
    const char* name;
    bool readBack;
    /// The commands told not sent, in their order: the row's read, then the toolbar's Read given after it.
    std::vector<std::string> told;
};

class ReadOnAStoppedLink : public LinkOnThePty, public ::testing::WithParamInterface<StoppedReadCase>
{
};

} // namespace

// The link connected, then stopped as the user switches it off: the row's read, then the toolbar's Read given
// after it, both for the ECU the link had. Each read the user gave is told not sent, once, by its name; the
// program's read-back is no command of theirs, and is told to nobody.
TEST_P(ReadOnAStoppedLink, IsToldNotSentOnlyWhenTheUserGaveIt)
{
    ASSERT_NO_FATAL_FAILURE(connectTheLink());
    m_controller->stop(0);
    ASSERT_TRUE(runEventLoopUntil([&] { return m_side.count(QDC_EVENT_STOPPED) > 0; }, 30000));

    STDataIOSIPR io(m_controller.get(), nullptr);
    io.setPagesUnit([] { return wxString(SimK7Ecu::SerialText); });
    if (GetParam().readBack)
        io.readBack(1);
    else
        io.read(1);
    {
        const GivenForUnit given(SimK7Ecu::SerialText, "Toolbar > Read");
        m_controller->request(std::make_unique<ReadPageCommand>(1));
    }
    // The toolbar's Read is told last: once it is, the row's read would have been.
    const wxString last = wxString("Toolbar > Read|") + QuorDeviceController::LinkStopped;
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return std::find(m_side.notSent.begin(), m_side.notSent.end(), last) != m_side.notSent.end(); },
        30000))
        << "the toolbar's Read was not told";
    std::vector<std::string> told;
    for (const wxString& entry : m_side.notSent)
        told.push_back(entry.BeforeFirst('|').ToStdString());
    EXPECT_EQ(told, GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(Makers, ReadOnAStoppedLink,
                         ::testing::Values(StoppedReadCase{"TheUsersRead",
                                                           false,
                                                           {"The read of the ECU's pages", "Toolbar > Read"}},
                                           StoppedReadCase{"TheProgramsReadBack", true, {"Toolbar > Read"}}),
                         [](const ::testing::TestParamInfo<StoppedReadCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

/// The frame type of a realtime request, as the simulated ECU counts what it took.
constexpr int RealtimeRequestType = 160;

/// Where the main thread dispatches events, as the window side tells the scopes of the users' commands.
DispatchLevel dispatchLevel()
{
    DispatchLevel level;
    wxEventLoopBase* const active = wxEventLoopBase::GetActive();
    level.loop = active;
    level.yielding = active && active->IsYielding();
    return level;
}

/// Follows the event loops as the window side does.
class FollowingTheLoops : public ::testing::Environment
{
public:
    void SetUp() override { GivenForUnit::followDispatchLevel(&dispatchLevel); }
};
const ::testing::Environment* const s_following = ::testing::AddGlobalTestEnvironment(new FollowingTheLoops);

using NestedLoopInAScope = LinkOnThePty;

} // namespace

// A command's scope (Tools > Firmware > K7 reboot given for the ECU the link had) open around a nested event
// loop, as the command's question stands open, while the cable goes and another unit comes: the link's own
// requests (the search, the identity, the page reads, the realtime records) and a request another part of
// the program makes from that loop carry no unit, so the link connects to the new unit and it streams, and
// nothing is told not run. Once the loop returns, the command's own requests carry its unit again: the new
// unit takes none of them, and the command is told once however many of them the link drops.
TEST_F(NestedLoopInAScope, TheLinksOwnRequestsAndAnothersCarryNoUnitAndTheCommandIsToldOnce)
{
    ASSERT_NO_FATAL_FAILURE(connectStreaming());

    const wxString command = "Tools > Firmware > K7 reboot";
    const GivenForUnit given(SimK7Ecu::SerialText, command);
    bool connectedToTheOther = false, othersWriteTaken = false;
    // A loop of its own, as a modal box runs.
    wxEventLoopBase* const outer = wxEventLoopBase::GetActive();
    runEventLoopUntil([&] {
        EXPECT_NE(wxEventLoopBase::GetActive(), outer) << "the box's loop is the command's";
        m_ecu.pullCable();
        if (!runEventLoopUntil([&] { return m_side.count(QDC_EVENT_DEVICE_DISCONNECTED) > 0; }, 60000))
        {
            ADD_FAILURE() << "the pulled cable was not noticed";
            return true;
        }
        if (!m_ecu.plugCable(OtherUnit) || !pointPortAt(m_dir.file("ecu"), m_ecu))
        {
            ADD_FAILURE() << "the other unit was not plugged";
            return true;
        }
        connectedToTheOther = connectedTimes(2) &&
                              runEventLoopUntil(
                                  [&] {
                                      const std::vector<int> types = m_ecu.triggerFrameTypesOf(OtherUnit);
                                      return std::count(types.begin(), types.end(), RealtimeRequestType) > 2;
                                  },
                                  30000);
        // Another window's edit, made as the loop delivers it, for the unit whose pages that window shows.
        m_side.CallAfter([this] {
            m_controller->request(
                OperationUnit{OtherUnit, "Another window's edit"}.make<WritePageCommand>(1, 5, 0x42));
        });
        othersWriteTaken = runEventLoopUntil([&] { return taken(OtherUnit, Kind::PageWrite) > 0; }, 30000);
        return true;
    });
    EXPECT_TRUE(connectedToTheOther) << "the link did not connect to the new unit and stream from it";
    EXPECT_TRUE(othersWriteTaken) << "another part's request, made in the nested loop, did not reach the ECU";
    EXPECT_EQ(m_controller->unitOnTheLine(), OtherUnit);
    EXPECT_TRUE(m_side.notRun.empty()) << m_side.notRun.front();

    // The command's own requests after its box is answered still carry its unit.
    const long before = taken(OtherUnit, Kind::TextCommand);
    for (int i = 0; i < 3; ++i)
        m_controller->request(std::make_unique<StringCommand>("Manmda29mbye", 0, false));
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_side.notRun.empty(); }, 30000))
        << "the command was not told";
    runEventLoopFor(1500);
    EXPECT_EQ(taken(OtherUnit, Kind::TextCommand), before) << "the new unit took the command";
    ASSERT_EQ(m_side.notRun.size(), 1u) << "told " << m_side.notRun.size() << " times";
    EXPECT_EQ(m_side.notRun.front(), command + "|" + SimK7Ecu::SerialText + "|" + OtherUnit);
}

namespace {
using OperationsOnThePty = LinkOnThePty;

/// An EEPROM write of a whole 64-byte image from address 0: the client an upload runs on the link.
CommunicationControllerClient* eepromWriter(wxEvtHandler* handler)
{
    auto image = std::make_shared<const std::vector<unsigned char>>(64, 0x5A);
    return new TriggerFrameWriterClient(image, unsigned(image->size()), 0,
                                        TriggerFrameEx::EEPROM_WRITE_REQUEST, handler);
}
} // namespace

// An operation that takes the link with clients of its own (an EEPROM upload's writer) carries the ECU it was
// given for, taken as its command was given: once another unit answers, the link runs none of its clients,
// in whatever later event they come, and tells the operation by its name once for that unit; the unit that
// came takes none of its frames. An operation that names no ECU is refused with a line of the log while a
// unit is on the line; the link's own runs; one given for the unit on the line runs on it.
TEST_F(OperationsOnThePty, RunOnlyOnTheEcuTheyWereGivenForAndAreToldOnceWhenAnotherAnswers)
{
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(connectTheLink());
    ASSERT_EQ(m_controller->unitOnTheLine(), SimK7Ecu::SerialText);

    const wxString command = "Dev > Upload QuorCfg2";
    // Given through the menu: the scope's unit and name, whatever ECU is on the line later.
    std::unique_ptr<LinkWork> upload;
    {
        const GivenForUnit given(SimK7Ecu::SerialText, command);
        upload = std::make_unique<LinkWork>(m_controller.get(), m_controller->unitGivenNow("unused"));
    }
    EXPECT_EQ(upload->unit().unit(), SimK7Ecu::SerialText);
    EXPECT_EQ(upload->unit().givenBy(), command);
    EXPECT_TRUE(upload->admitted());

    m_ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_side.count(QDC_EVENT_DEVICE_DISCONNECTED) > 0; }, 60000))
        << "the pulled cable was not noticed";
    ASSERT_TRUE(m_ecu.plugCable(OtherUnit));
    ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
    ASSERT_TRUE(connectedTimes(2)) << "the other unit was not connected";
    ASSERT_EQ(m_controller->unitOnTheLine(), OtherUnit);

    wxEvtHandler reports;
    const long writesBefore = taken(OtherUnit, Kind::EepromWrite);
    const int eepromWritesBefore = m_ecu.eepromWrites();
    // The operation's steps in two later events: neither reaches the unit that came.
    EXPECT_FALSE(upload->admitted());
    EXPECT_FALSE(upload->run(eepromWriter(&reports)));
    EXPECT_FALSE(upload->run(eepromWriter(&reports)));
    EXPECT_FALSE(upload->holdsLink());
    // One that names no ECU (given through no menu while the link knew none) is refused too, in the log.
    LinkWork forgetful(m_controller.get(), OperationUnit::given(wxString(), "Forgetful"));
    EXPECT_FALSE(forgetful.run(eepromWriter(&reports)));
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_side.notRun.empty(); }, 30000))
        << "the upload was not told";
    runEventLoopFor(1500);
    EXPECT_EQ(taken(OtherUnit, Kind::EepromWrite), writesBefore)
        << "the unit that came took the upload's writes";
    EXPECT_EQ(m_ecu.eepromWrites(), eepromWritesBefore);
    ASSERT_EQ(m_side.notRun.size(), 1u) << "told " << m_side.notRun.size() << " times";
    EXPECT_EQ(m_side.notRun.front(), command + "|" + SimK7Ecu::SerialText + "|" + OtherUnit);
    EXPECT_EQ(log.count("Forgetful names no ECU: its clients are not run on the ECU v1.1_u777001"), 1)
        << log.text();
    // The link kept its own client: it still reads the unit on the line.
    EXPECT_TRUE(m_controller->isConnected());

    // Given for the unit on the line, the operation runs there.
    LinkWork forTheOther(m_controller.get(), m_controller->unitGivenNow("Dev > Upload QuorCfg2"));
    ASSERT_TRUE(forTheOther.run(eepromWriter(&reports)));
    EXPECT_TRUE(runEventLoopUntil([&] { return m_ecu.eepromWrites() >= eepromWritesBefore + 4; }, 30000))
        << "the operation given for the unit on the line wrote nothing";
    EXPECT_EQ(m_side.notRun.size(), 1u);
    forTheOther.end();
    upload.reset();
}

// What a wxYield inside a command delivers was given by nobody in the command: no scope holds there, and
// the command's scope holds again once the yield returns; a scope of the link's own inside a command's
// holds what is made in it as the link's.
TEST(GivenForUnitScope, HoldsNeitherInAYieldNorUnderTheLinksOwn)
{
    runEventLoopUntil([] {
        const GivenForUnit given(SimK7Ecu::SerialText, "Tools > Firmware > K7 reboot");
        EXPECT_EQ(GivenForUnit::current(), &given);
        bool delivered = false;
        const GivenForUnit* inTheYield = &given;
        wxTheApp->CallAfter([&] {
            delivered = true;
            inTheYield = GivenForUnit::current();
        });
        for (int i = 0; i < 100 && !delivered; ++i)
            wxTheApp->Yield(true);
        EXPECT_TRUE(delivered) << "the yield delivered nothing";
        EXPECT_EQ(inTheYield, nullptr) << "the command's scope holds in the yield";
        EXPECT_EQ(GivenForUnit::current(), &given);
        {
            const LinksOwnRequests own;
            EXPECT_EQ(GivenForUnit::current(), nullptr);
            WritePageCommand read(1, 5, 0x42);
            GivenForUnit::stamp(read);
            EXPECT_TRUE(read.unit.empty()) << read.unit;
        }
        EXPECT_EQ(GivenForUnit::current(), &given);
        return true;
    });
}

// A request's ECU and an operation's follow one rule: in a command's scope, the scope's ECU and the name the
// user gave the command by (its menu item) win over what the maker knows; the maker's name stands where the
// scope has none, and outside any scope the maker's ECU and name stand.
TEST(GivenForUnitScope, TheScopesUnitAndTheUsersNameWinOverTheMakers)
{
    struct Row
    {
        const char* scopeName;
        bool scopeOpen;
        const char* unit;
        const char* givenBy;
    };
    const Row rows[] = {
        {"Tools > Firmware > K7 reboot", true, SimK7Ecu::SerialText, "Tools > Firmware > K7 reboot"},
        {"", true, SimK7Ecu::SerialText, "Enable AIM on ECU at exit"},
        {"", false, OtherUnit, "Enable AIM on ECU at exit"},
    };
    for (const Row& row : rows)
        runEventLoopUntil([&] {
            std::unique_ptr<GivenForUnit> scope;
            if (row.scopeOpen)
                scope = std::make_unique<GivenForUnit>(SimK7Ecu::SerialText, row.scopeName);
            const OperationUnit given = OperationUnit::given(OtherUnit, "Enable AIM on ECU at exit");
            EXPECT_EQ(given.unit(), wxString(row.unit)) << row.scopeName << row.scopeOpen;
            EXPECT_EQ(given.givenBy(), wxString(row.givenBy)) << row.scopeName << row.scopeOpen;
            EXPECT_FALSE(given.isLinksOwn());
            return true;
        });
}
