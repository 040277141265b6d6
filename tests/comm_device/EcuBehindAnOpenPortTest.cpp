// The device controller against the simulated ECU on a pty whose line stays open while the ECU behind it
// changes (an adapter left plugged in while its cable goes from one car's ECU to another's), on the menu-mode
// link (1.1.90) and the trigger-frame link (1.2.23): after a lend given back, a mode switch's resume or a gap
// in the running stream, the link reads who answers before anything goes out. The other unit (777001) is
// found and connected as a new one, and no write or burn given for the first reaches it; the same ECU back
// takes what waited for it.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/TriggerFrame.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "data/QuorCommand.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* OtherUnit = "v1.1_u777001";
constexpr int ReadSensors = 7;

enum class Link
{
    MenuMode,     ///< 1.1.90, the MegaTune-style client
    TriggerFrame, ///< 1.2.23, the frame link
};

/// How the link starts talking again after the ECU behind the port changed.
enum class Road
{
    /// An operation held the link (the port closed and opened again by the link) and gives it back.
    ResumeAfterALend,
    /// The toolbar's mode switch ended: the link resumes to the mode it came from.
    ResumeToAMode,
    /// The link simply runs; the ECU behind it falls silent for PauseMs, then another answers.
    RunningLinkWithAPause,
    /// A page read is on the line when the cable goes; the adapter holds the page's answer (made, not yet
    /// sent), and after PauseMs it comes from behind the port as if from the ECU that answers there now.
    PageReadWithAPause,
};

struct SwapCase
{
    const char* name;
    Link link;
    Road road;
    /// Another unit behind the port (else the same ECU answers again).
    bool otherUnit;
    /// The ECU back answers the serial number of the identity read this late (0: at once): later than the
    /// read's own wait for it, well inside the silence the link takes as lost. The link then goes on with
    /// no loss told.
    int lateSerialMs = 0;
};

/// What the application hears of the link: its events in arrival order.
class AppSide : public wxEvtHandler
{
public:
    AppSide()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
             [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
    }
    void listenTo(wxEvtHandler& controller)
    {
        controller.Bind(wxEVT_INPUT, [this](InputEvent& e) {
            if (e.GetPacket().getType() == ReadSensors)
                ++records;
            e.Skip();
        });
    }
    long countSince(size_t mark, int id) const
    {
        return std::count(events.begin() + long(std::min(mark, events.size())), events.end(), id);
    }
    std::vector<int> events;
    long records = 0;
};

class EcuBehindAnOpenPort : public ::testing::TestWithParam<SwapCase>
{
protected:
    static constexpr int PauseMs = 1000;

    EcuBehindAnOpenPort()
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        // The program's own links (the frame link among them), with the test's description.
        DeviceControllerHooks hooks = DeviceControllerHooks::defaults();
        VEZADescriptor* layout = m_descriptor.get();
        hooks.description = [layout](const FirmwareInfo&) { return layout; };
        QuorDeviceController::setHooks(hooks);
        addTestPages(m_ecu);
        m_ecu.setBaudRate(57600);
        if (GetParam().link == Link::TriggerFrame)
        {
            m_ecu.setFirmwareVersion("1.2.23");
            m_ecu.setMode(SimK7Ecu::TRIGGER_FRAME);
        }
        m_config.mode = "SERIAL";
        m_config.port = m_dir.file("ecu");
        m_config.serialBaudrate = 57600;
        m_config.preferredBaudrate = 57600;
        m_config.useFixedBaudrate = true;
        // Generous: a loaded machine may keep the simulator from answering for a while.
        m_config.timeout = 500;
        m_config.rterrorcount = 3;
    }
    ~EcuBehindAnOpenPort() override
    {
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
        m_ecu.stop();
        QuorDeviceController::setHooks(DeviceControllerHooks::defaults());
    }

    void connectStreaming()
    {
        ASSERT_TRUE(m_ecu.startPty());
        ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
        m_controller = std::make_unique<QuorDeviceController>(m_config);
        m_controller->setEventHandler(&m_app);
        m_app.listenTo(*m_controller);
        m_controller->start(m_config, 0);
        ASSERT_TRUE(
            runEventLoopUntil([&] { return m_app.countSince(0, QDC_EVENT_DEVICE_CONNECTED) > 0; }, 60000))
            << "the ECU was not connected";
        ASSERT_EQ(m_controller->getLinkMode(), GetParam().link == Link::TriggerFrame ? 1 : 0);
        ASSERT_EQ(m_controller->unitOnTheLine(), SimK7Ecu::SerialText);
        m_controller->enableRealtime();
        streams();
    }
    void streams()
    {
        const long before = m_app.records;
        ASSERT_TRUE(runEventLoopUntil([&] { return m_app.records > before + 3; }, 60000)) << "no live data";
    }

    /// A typed cell and the toolbar's burn, given for the first ECU as the program gives a user's edit.
    void editAndBurn()
    {
        const GivenForUnit given(SimK7Ecu::SerialText, "Table > Send");
        m_controller->request(std::make_unique<WritePageCommand>(1, 5, 0x42));
        m_controller->request(std::make_unique<BurnCommand>());
    }

    /// The ECU behind the port changes (or stays, for the same unit) on the road of the case, the edit given
    /// for the first ECU while it does.
    void changeTheEcuOnTheRoad()
    {
        const SwapCase& row = GetParam();
        const std::string next = row.otherUnit ? OtherUnit : SimK7Ecu::SerialText;
        switch (row.road)
        {
        case Road::ResumeAfterALend:
        case Road::ResumeToAMode:
            // The operation that holds the link stops it silently and gives it back once done; the edit
            // waits for the link meanwhile.
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
            editAndBurn();
            m_ecu.swapEcuBehindTheLine(next);
            if (row.road == Road::ResumeAfterALend)
                m_controller->resume(0);
            else
                m_controller->resumeToMode(
                    row.link == Link::TriggerFrame ? ECUInfo::MODE_TRIGGER_FRAME : ECUInfo::MODE_MEGATUNE, 0);
            break;
        case Road::RunningLinkWithAPause:
            // The cable goes from one car's ECU to the other's; the adapter and its port stay. The pause
            // itself is the case's scenario, not a wait for the program.
            // What the program sends while no ECU is on the cable is lost on the line.
            m_ecu.faults().silent = true;
            runEventLoopFor(PauseMs / 2);
            editAndBurn();
            runEventLoopFor(PauseMs / 2);
            m_ecu.swapEcuBehindTheLine(next);
            if (row.lateSerialMs > 0)
            {
                m_ecu.faults().lateSerialMs = row.lateSerialMs;
                m_ecu.faults().lateSerials = 1;
            }
            m_ecu.faults().silent = false;
            break;
        case Road::PageReadWithAPause:
            m_ecu.faults().pauseAtMenuPageReads = m_ecu.pageReads() + 1;
            {
                const GivenForUnit given(SimK7Ecu::SerialText, "Table > Read");
                m_controller->request(std::make_unique<ReadPageCommand>(1));
            }
            ASSERT_TRUE(runEventLoopUntil([&] { return m_ecu.faults().paused.load(); }, 60000))
                << "the page was not asked for";
            editAndBurn();
            runEventLoopFor(PauseMs);
            m_ecu.swapEcuBehindTheLine(next);
            m_ecu.faults().paused = false;
            break;
        }
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    CommunicationConfig m_config;
    AppSide m_app;
    std::unique_ptr<QuorDeviceController> m_controller;
};

} // namespace

TEST_P(EcuBehindAnOpenPort, TheLinkReadsWhoAnswersAndGivesNothingOfTheFirstEcuToAnother)
{
    const SwapCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(connectStreaming());
    const size_t mark = m_app.events.size();
    const std::vector<std::string> firstTook = m_ecu.writesOf(SimK7Ecu::SerialText);
    const int menuEntries = m_ecu.menuEntryRequests();
    ASSERT_NO_FATAL_FAILURE(changeTheEcuOnTheRoad());

    if (!row.otherUnit)
    {
        // The same ECU answers: what waited for it reaches it, and the link goes on as before. A pause whose
        // silence outlasts the identity read's own request as well is taken as the link's loss: the burn is
        // then told not confirmed and sent to no ECU again, and the write kept goes to the same ECU back.
        const auto took = [&] { return m_ecu.writesOf(SimK7Ecu::SerialText).size() - firstTook.size(); };
        const auto lost = [&] { return m_app.countSince(mark, QDC_EVENT_DEVICE_DISCONNECTED) > 0; };
        ASSERT_TRUE(runEventLoopUntil([&] { return took() >= 2 || (took() >= 1 && lost()); }, 60000))
            << "the edit kept for the same ECU did not reach it";
        EXPECT_EQ(m_ecu.pageRam(1)[5], 0x42);
        EXPECT_EQ(m_app.countSince(mark, QDC_EVENT_DEVICE_CONNECTED), 0) << "the same ECU was taken as new";
        if (row.lateSerialMs > 0 || row.road == Road::PageReadWithAPause)
        {
            // The link that read who answers (its serial number late, or after the page) carried the write
            // and the burn on.
            EXPECT_FALSE(lost()) << "the identity read after the pause ended the link";
            EXPECT_GT(m_ecu.menuEntryRequests(), menuEntries) << "the ECU was not asked who it is";
        }
        EXPECT_EQ(m_controller->unitOnTheLine(), SimK7Ecu::SerialText);
        if (lost())
            m_controller->enableRealtime();
        ASSERT_NO_FATAL_FAILURE(streams());
        return;
    }
    // The other unit is connected as a new one (the window names it), not resumed or streamed as the first.
    ASSERT_TRUE(
        runEventLoopUntil([&] { return m_app.countSince(mark, QDC_EVENT_DEVICE_CONNECTED) > 0; }, 60000))
        << "the other unit was not connected as a new one (" << m_app.countSince(mark, QDC_EVENT_RESUMED)
        << " resumes told)";
    EXPECT_EQ(m_controller->unitOnTheLine(), OtherUnit);
    EXPECT_EQ(m_app.countSince(mark, QDC_EVENT_RESUMED), 0) << "the other unit was told as the ECU resumed";
    // The window turns the live data of a new unit on, as at any connection.
    m_controller->enableRealtime();
    ASSERT_NO_FATAL_FAILURE(streams());
    // Long enough for a write kept behind the link's own requests to leave.
    runEventLoopFor(1500);
    EXPECT_TRUE(m_ecu.writesOf(OtherUnit).empty())
        << "the other unit took " << m_ecu.writesOf(OtherUnit).size() << " write(s) or burn(s) of the first";
    EXPECT_EQ(m_ecu.pageRam(1)[5], m_ecu.pageFlash(1)[5])
        << "the first ECU's typed cell is in the other's RAM";
    EXPECT_EQ(m_ecu.writesOf(SimK7Ecu::SerialText), firstTook);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, EcuBehindAnOpenPort,
    ::testing::Values(
        SwapCase{"MenuModeLendOtherUnit", Link::MenuMode, Road::ResumeAfterALend, true},
        SwapCase{"MenuModeLendSameUnit", Link::MenuMode, Road::ResumeAfterALend, false},
        SwapCase{"MenuModeModeSwitchOtherUnit", Link::MenuMode, Road::ResumeToAMode, true},
        SwapCase{"MenuModeRunningWithAPauseOtherUnit", Link::MenuMode, Road::RunningLinkWithAPause, true},
        SwapCase{"MenuModeRunningWithAPauseSameUnit", Link::MenuMode, Road::RunningLinkWithAPause, false},
        SwapCase{"MenuModePageReadWithAPauseOtherUnit", Link::MenuMode, Road::PageReadWithAPause, true},
        SwapCase{"MenuModePageReadWithAPauseSameUnit", Link::MenuMode, Road::PageReadWithAPause, false},
        SwapCase{"MenuModeRunningWithAPauseSameUnitSerialLate", Link::MenuMode, Road::RunningLinkWithAPause,
                 false, 1200},
        SwapCase{"TriggerFrameLendOtherUnit", Link::TriggerFrame, Road::ResumeAfterALend, true},
        SwapCase{"TriggerFrameLendSameUnit", Link::TriggerFrame, Road::ResumeAfterALend, false},
        SwapCase{"TriggerFrameRunningWithAPauseOtherUnit", Link::TriggerFrame, Road::RunningLinkWithAPause,
                 true},
        SwapCase{"TriggerFrameRunningWithAPauseSameUnit", Link::TriggerFrame, Road::RunningLinkWithAPause,
                 false}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

namespace {
class EcuIdentityReadAfterAGap : public EcuBehindAnOpenPort
{
};
} // namespace

// The running frame link: the ECU falls silent while an edit is given, and answers again; the link reads who
// answers, and the first request of that read goes unanswered too (as at a line the ECU does not hear well).
// The read is sent again as the link's requests are, not taken for a second gap that ends the link: the same
// ECU goes on without a loss told, and the edit kept for it reaches it.
TEST_P(EcuIdentityReadAfterAGap, AnUnansweredIdentityReadIsSentAgainAndTheSameEcuGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(connectStreaming());
    const size_t mark = m_app.events.size();
    const std::vector<std::string> firstTook = m_ecu.writesOf(SimK7Ecu::SerialText);
    const auto details = [&] {
        const std::vector<int> types = m_ecu.triggerFrameTypesOf(SimK7Ecu::SerialText);
        return std::count(types.begin(), types.end(), int(TriggerFrameEx::READ_ECU_DETAILS_REQUEST));
    };
    const long detailsBefore = details();

    m_ecu.faults().unansweredDetails = 1;
    m_ecu.faults().silent = true;
    const long heard = m_ecu.frameEndsReceived();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_ecu.frameEndsReceived() > heard; }, 60000))
        << "no request reached the silent ECU";
    editAndBurn();
    m_ecu.faults().silent = false;

    const auto took = [&] { return m_ecu.writesOf(SimK7Ecu::SerialText).size() - firstTook.size(); };
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return took() >= 2 || m_app.countSince(mark, QDC_EVENT_DEVICE_DISCONNECTED) > 0; }, 60000))
        << "the edit kept for the same ECU did not reach it";
    EXPECT_EQ(m_app.countSince(mark, QDC_EVENT_DEVICE_DISCONNECTED), 0) << "the link was taken as lost";
    EXPECT_EQ(took(), 2u);
    EXPECT_EQ(m_ecu.pageRam(1)[5], 0x42);
    EXPECT_GE(details(), detailsBefore + 4) << "who answers was not read again";
    EXPECT_EQ(m_controller->unitOnTheLine(), SimK7Ecu::SerialText);
    ASSERT_NO_FATAL_FAILURE(streams());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, EcuIdentityReadAfterAGap,
    ::testing::Values(SwapCase{"TriggerFrame", Link::TriggerFrame, Road::RunningLinkWithAPause, false}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });
