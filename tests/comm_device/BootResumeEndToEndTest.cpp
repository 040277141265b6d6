// A firmware verify started while the link is still resuming from the transfer before it, against the real
// device controller over a pty to the simulated k7 ECU and its bootloader: the verify owns the line until it
// ends (the resume it cut short starts no client of its own under it, nor reports the link resumed), and the
// one resume asked for after it brings the ECU back into MegaTune mode once.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/boot/FirmwareVerifyController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/EventLoop.h"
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
        m_verify = std::make_unique<FirmwareVerifyController>(m_controller.get(), &m_transfer);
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

INSTANTIATE_TEST_SUITE_P(WhileResuming, BootResumeEndToEnd, ::testing::Range<size_t>(0, std::size(Stages)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return Stages[info.param].name;
                         });

} // namespace boot_resume_tests
