// A firmware verify started while the link is still resuming from the transfer before it, against the real
// device controller over a pty to the simulated k7 ECU and its bootloader: the verify owns the line until it
// ends (the resume it cut short starts no client of its own under it, nor reports the link resumed), and the
// one resume asked for after it brings the ECU back into MegaTune mode once. Edits the connected client had
// not sent when a verify or a configuration download took the link reach the ECU once after it.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/boot/FirmwareVerifyController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "data/QuorCommand.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/GivenRequests.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace boot_resume_tests {

namespace {

constexpr int ReadSensors = 7;

/// The application's side of the link, or the transfer window's side of a transfer: every notice in
/// arrival order.
class Sink : public wxEvtHandler
{
public:
    Sink()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
             [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
        Bind(wxEVT_FIRMWARE_VERIFY, [this](FirmwareVerifyEvent& e) { verifies.push_back(e.GetId()); });
        Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) { communication.push_back(e.GetId()); });
    }
    void listenTo(wxEvtHandler& controller)
    {
        controller.Bind(wxEVT_INPUT, [this](InputEvent& e) {
            packets.push_back(e.GetPacket().getType());
            e.Skip();
        });
    }
    /// The running verify has a result, or the link ended it.
    bool verifyEnded() const
    {
        return !communication.empty() ||
               (!verifies.empty() && verifies.back() != FirmwareVerifyEvent::PAGE_VERIFIED &&
                verifies.back() != FirmwareVerifyEvent::PAGE_VERIFIED_AND_PATCHED);
    }
    int eventCountSince(size_t mark, int event) const
    {
        return static_cast<int>(
            std::count(events.begin() + long(std::min(mark, events.size())), events.end(), event));
    }
    int packetCountSince(size_t mark, int type) const
    {
        return static_cast<int>(
            std::count(packets.begin() + long(std::min(mark, packets.size())), packets.end(), type));
    }

    std::vector<int> events, verifies, communication, packets;
};

std::vector<unsigned char> flashPage(unsigned page)
{
    std::vector<unsigned char> bytes(256);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(page * 5 + i);
    return bytes;
}

/// How far the resume after the transfer before has come when the next verify is asked for.
struct Stage
{
    const char* name;
    std::function<bool(const SimK7Ecu&, const SimBootloader&, size_t queriesBefore)> reached;
};

size_t bootQueries(const SimBootloader& boot)
{
    const std::vector<std::string> commands = boot.commands();
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), std::string("S")));
}

const Stage Stages[] = {
    {"AtOnce", [](const SimK7Ecu&, const SimBootloader&, size_t) { return true; }},
    {"OnceTheResumesScanReachedTheBootloader",
     [](const SimK7Ecu&, const SimBootloader& boot, size_t before) { return bootQueries(boot) > before; }},
    {"OnceTheResumeTookTheEcuOutOfItsBootloader",
     [](const SimK7Ecu& ecu, const SimBootloader&, size_t) { return ecu.mode() != SimK7Ecu::BOOT; }},
};

class BootResumeEndToEnd : public ::testing::TestWithParam<size_t>
{
protected:
    BootResumeEndToEnd()
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        addTestPages(m_ecu);
        for (unsigned page : Pages)
        {
            m_boot.setPage(page, flashPage(page));
            m_image.setPageData(page, 0, flashPage(page).data(), 256);
        }
        m_ecu.setBaudRate(57600);
        m_ecu.setBootloader(&m_boot);
        m_config.mode = "SERIAL";
        m_config.port = m_dir.file("ecu");
        m_config.serialBaudrate = 57600;
        m_config.preferredBaudrate = 57600;
        // Generous: a loaded machine may keep the simulator from answering for a while.
        m_config.timeout = 500;
        m_config.rterrorcount = 3;
    }
    ~BootResumeEndToEnd() override
    {
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_verify.reset();
        m_controller.reset();
        m_ecu.stop();
    }

    void connect()
    {
        ASSERT_TRUE(m_ecu.startPty());
        ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
        m_controller = std::make_unique<QuorDeviceController>(m_config);
        m_controller->setEventHandler(&m_link);
        m_link.listenTo(*m_controller);
        m_verify = std::make_unique<FirmwareVerifyController>(m_controller.get(), &m_transfer,
                                                              OperationUnit::linksOwn());
        m_controller->start(m_config, 0);
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return m_link.eventCountSince(0, QDC_EVENT_DEVICE_CONNECTED) > 0; }, 60000));
    }

    /// Verifies the flash as the firmware transfer does and waits for its result.
    void verifyFlash(const char* which)
    {
        SCOPED_TRACE(which);
        m_transfer.verifies.clear();
        m_transfer.communication.clear();
        m_verify->verify(&m_image);
        ASSERT_TRUE(runEventLoopUntil([&] { return m_transfer.verifyEnded(); }, 60000))
            << "the verify hangs: no result and no link event";
        EXPECT_TRUE(m_transfer.communication.empty())
            << "the link ended the verify (link event " << m_transfer.communication.front() << ")";
        ASSERT_FALSE(m_transfer.verifies.empty());
        EXPECT_EQ(m_transfer.verifies.back(), FirmwareVerifyEvent::SUCCEEDED);
        EXPECT_EQ(m_transfer.verifies.size(), Pages.size() + 1) << "each page checked once, then the result";
    }

    const std::vector<unsigned> Pages = {4, 5, 9};
    DirHelper::Scope m_scope;
    TempDir m_dir;
    SimBootloader m_boot{SimBootloader::Options{}};
    SimK7Ecu m_ecu;
    FirmwareData m_image{ECUInfo::DEVICE_K7};
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    DescriptionHookScope m_hook{m_descriptor.get()};
    CommunicationConfig m_config;
    Sink m_link;
    Sink m_transfer;
    std::unique_ptr<QuorDeviceController> m_controller;
    std::unique_ptr<FirmwareVerifyController> m_verify;
};

} // namespace

TEST_P(BootResumeEndToEnd, AVerifyStartedWhileTheLinkResumesOwnsTheLineAndTheLinkResumesOnceAfterIt)
{
    const Stage& stage = Stages[GetParam()];
    connect();
    if (HasFatalFailure())
        return;
    verifyFlash("the transfer before");
    if (HasFatalFailure())
        return;
    ASSERT_EQ(m_ecu.mode(), SimK7Ecu::BOOT);

    // The transfer has ended: the link resumes in the mode the ECU had, and the next verify is asked for
    // before that resume is through.
    const size_t queriesBefore = bootQueries(m_boot);
    m_controller->resumeToMode(ECUInfo::MODE_MEGATUNE, 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return stage.reached(m_ecu, m_boot, queriesBefore); }, 60000));
    const size_t linkMark = m_link.events.size();
    const size_t packetMark = m_link.packets.size();
    verifyFlash("the verify during the resume");
    if (HasFatalFailure())
        return;
    EXPECT_EQ(m_link.eventCountSince(linkMark, QDC_EVENT_RESUMED), 0)
        << "the resume that was cut short reported the link resumed under the verify";
    EXPECT_EQ(m_link.packetCountSince(packetMark, ReadSensors), 0)
        << "a MegaTune client ran beside the verify";
    EXPECT_FALSE(m_controller->isConnected()) << "the link reads connected while the verify holds it";
    EXPECT_EQ(m_ecu.mode(), SimK7Ecu::BOOT) << "something took the ECU out of its bootloader";

    // The verify has ended: the resume asked for after it is the one that brings the ECU back, once.
    const size_t resumeMark = m_link.events.size();
    const size_t streamMark = m_link.packets.size();
    m_controller->resumeToMode(ECUInfo::MODE_MEGATUNE, 0);
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return m_link.eventCountSince(resumeMark, QDC_EVENT_RESUMED) > 0 &&
                   m_link.packetCountSince(streamMark, ReadSensors) >= 5;
        },
        60000))
        << "the link did not come back after the verify";
    EXPECT_EQ(m_link.eventCountSince(resumeMark, QDC_EVENT_RESUMED), 1);
    EXPECT_TRUE(m_controller->isConnected());
    EXPECT_EQ(m_ecu.mode(), SimK7Ecu::MEGATUNE);
}

namespace {

/// The link of BootResumeEndToEnd taken by an operation (a firmware verify, a configuration download)
/// while the connected MegaTune-style client still holds an edit it has not sent.
class EditsOverATakenLink : public BootResumeEndToEnd
{
protected:
    EditsOverATakenLink()
    {
        m_ecu.setConfigDump({"#Version: 1.1.90", "rpm_limit=10", "kpa_conf=11"}, {"j[0]=01"});
        m_dump.Bind(wxEVT_INPUT, [this](InputEvent& e) { dumped.push_back(e.GetPacket().getType()); });
        m_dump.Bind(wxEVT_COMMUNICATION,
                    [this](CommunicationEvent& e) { dumpFailures.push_back(e.GetId()); });
    }

    /// Connects with the realtime stream on, then makes every answer of the ECU late, so that the client
    /// waits on a record while the next edit sits in its queue.
    void connectWithTheClientWaiting()
    {
        connect();
        if (HasFatalFailure())
            return;
        m_controller->enableRealtime();
        const size_t mark = m_link.packets.size();
        ASSERT_TRUE(
            runEventLoopUntil([&] { return m_link.packetCountSince(mark, ReadSensors) >= 3; }, 60000));
        m_ecu.faults().lateMs = 300;
        const size_t late = m_link.packets.size();
        ASSERT_TRUE(
            runEventLoopUntil([&] { return m_link.packetCountSince(late, ReadSensors) >= 1; }, 60000));
    }

    /// The link given back: the ECU in MegaTune mode again, its realtime stream going, and well after the
    /// kept edits went (a second copy of one would have reached the ECU by then).
    void awaitTheLinkBack(size_t eventMark, const std::function<bool()>& edited)
    {
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return m_link.eventCountSince(eventMark, QDC_EVENT_RESUMED) > 0 && edited(); }, 60000))
            << "the edits kept over the operation did not reach the ECU";
        const size_t streamMark = m_link.packets.size();
        ASSERT_TRUE(
            runEventLoopUntil([&] { return m_link.packetCountSince(streamMark, ReadSensors) >= 10; }, 60000));
        EXPECT_TRUE(m_controller->isConnected());
        EXPECT_EQ(m_controller->getUnfinishedWriteCount(), 0u);
    }

    std::unique_ptr<QuorCommand> write(unsigned page, unsigned offset, unsigned char value) const
    {
        return givenForTheSimEcu<WritePageCommand>(page, offset, value);
    }

    /// The download's side: its lines and the end of the dump, or its failure.
    wxEvtHandler m_dump;
    std::vector<int> dumped, dumpFailures;
};

} // namespace

TEST_F(EditsOverATakenLink, EditsQueuedBeforeAVerifyOrSentDuringItReachTheEcuOnceAfterTheResume)
{
    connectWithTheClientWaiting();
    if (HasFatalFailure())
        return;
    const int applied = m_ecu.writesApplied();
    const int burns = m_ecu.burns();
    const size_t packetMark = m_link.packets.size();
    // Still in the client's queue when the verify takes the link.
    m_controller->request(write(0, 9, 0x77));
    m_transfer.verifies.clear();
    m_transfer.communication.clear();
    m_verify->verify(&m_image);
    m_ecu.faults().lateMs = 0;
    // Sent while the verify holds the link: a write and the burn after it.
    m_controller->request(write(0, 10, 0x78));
    m_controller->request(givenForTheSimEcu<BurnCommand>());
    ASSERT_TRUE(runEventLoopUntil([&] { return m_transfer.verifyEnded(); }, 60000));
    ASSERT_FALSE(m_transfer.verifies.empty());
    EXPECT_EQ(m_transfer.verifies.back(), FirmwareVerifyEvent::SUCCEEDED);
    EXPECT_EQ(m_ecu.pageRam(0)[10], testPageBytes(0)[10]) << "a write went to the line under the verify";
    EXPECT_EQ(m_ecu.burns(), burns);

    const size_t resumeMark = m_link.events.size();
    m_controller->resumeToMode(ECUInfo::MODE_MEGATUNE, 0);
    awaitTheLinkBack(resumeMark, [&] {
        return m_ecu.pageRam(0)[9] == 0x77 && m_ecu.pageRam(0)[10] == 0x78 && m_ecu.burns() > burns;
    });
    EXPECT_EQ(m_ecu.writesApplied() - applied, 2) << "each edit reaches the ECU once";
    EXPECT_EQ(m_ecu.burns() - burns, 1);
    EXPECT_EQ(m_ecu.pageFlash(0)[9], 0x77);
    EXPECT_EQ(m_ecu.pageFlash(0)[10], 0x78);
    // Each write and the burn is acknowledged once to whoever asked for it.
    EXPECT_EQ(m_link.packetCountSince(packetMark, VezaTypesHelper::VEZA_ACK), 3);
}

TEST_F(EditsOverATakenLink, AnEditMadeJustBeforeAConfigDownloadIsNeitherLostNorSentTwice)
{
    connectWithTheClientWaiting();
    if (HasFatalFailure())
        return;
    const int applied = m_ecu.writesApplied();
    const size_t packetMark = m_link.packets.size();
    ConfigDownloadController download(m_controller.get(), &m_dump, OperationUnit::linksOwn());
    m_controller->request(write(1, 5, 0x42));
    download.start();
    m_ecu.faults().lateMs = 0;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return !dumpFailures.empty() ||
                   std::count(dumped.begin(), dumped.end(), int(VezaTypesHelper::VEZA_TABLES_END)) > 0;
        },
        60000));
    EXPECT_TRUE(dumpFailures.empty()) << "the download failed (link event " << dumpFailures.front() << ")";
    EXPECT_EQ(std::count(dumped.begin(), dumped.end(), int(VezaTypesHelper::VEZA_CONFIG_LINE)), 4);

    // The download's end gives the link back as its director does.
    const size_t resumeMark = m_link.events.size();
    m_controller->resume(0);
    awaitTheLinkBack(resumeMark, [&] { return m_ecu.pageRam(1)[5] == 0x42; });
    EXPECT_EQ(m_ecu.writesApplied() - applied, 1) << "the edit reaches the ECU once";
    EXPECT_EQ(m_link.packetCountSince(packetMark, VezaTypesHelper::VEZA_ACK), 1);
}

INSTANTIATE_TEST_SUITE_P(WhileResuming, BootResumeEndToEnd, ::testing::Range<size_t>(0, std::size(Stages)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return Stages[info.param].name;
                         });

} // namespace boot_resume_tests
