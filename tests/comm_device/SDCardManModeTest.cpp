// The Man-mode SD-card controller on a device controller without a worker: which client each operation
// registers at each baud rate and mode, what the switch and rate-change reports lead to, and the
// events a failed switch posts. The callbacks are called here as the worker would call them.
#include "comm/device/ModeSelectors.h"
#include "comm/device/SDCardControllerManMode.h"
#include "comm/device/sdcard/SDCardManClients.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace sdcard_manmode_tests {

namespace {

struct SettingsScope
{
    explicit SettingsScope(const std::string& content)
    {
        DirHelper::SetPath(DH_CONFIG, dir.path());
        ConfigHelper2::init();
        dir.write("v7azu.cfg", content);
    }
    TempDir dir;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope configs;
};

/// The device controller's base over a port that only keeps its rate.
class FakeController : public BareDeviceController
{
public:
    FakeController(int portRate, ECUInfo::EcuMode mode) : m_port(portRate)
    {
        m_commBase = &m_port;
        m_supportedBaudrates = {19200, 115200};
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        SetDeviceMode(mode);
    }

    template <class T> T* client() const { return dynamic_cast<T*>(getClient()); }

    RatePort m_port;
};

class EventSink : public wxEvtHandler
{
public:
    EventSink()
    {
        Bind(wxEVT_SDCARD, [this](SDCardEvent& e) {
            types.push_back(e.GetType());
            texts.push_back(e.GetString());
        });
    }
    std::vector<unsigned> types;
    std::vector<wxString> texts;
};

MMCFilesDesc fileNumbered(int identifier)
{
    MMCFilesDesc file;
    file.m_spare = identifier;
    file.m_startIdx = 100;
    file.m_endIdx = 200;
    return file;
}

} // namespace

// Each step names the client expected after the previous one reported; the search ends in the file
// search however many steps the rate and mode need.
TEST(SDCardManMode, SearchReachesTheCardRateAndManModeFirst)
{
    enum Step
    {
        RATE,
        MODE,
        SEARCH
    };
    struct Case
    {
        const char* settings;
        int portRate;
        ECUInfo::EcuMode mode;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"", 19200, ECUInfo::MODE_MAN, {RATE, SEARCH}},
        {"", 115200, ECUInfo::MODE_MEGATUNE, {MODE, SEARCH}},
        {"", 19200, ECUInfo::MODE_MEGATUNE, {RATE, MODE, SEARCH}},
        {"", 115200, ECUInfo::MODE_MAN, {SEARCH}},
        {"[sdcard]\nbaudrate=57600\n", 57600, ECUInfo::MODE_MAN, {SEARCH}},
        // A fixed serial rate is the card's rate too.
        {"preferredBaudrate=19200\n[communication/serial]\nuseFixedBaudrate=1\n",
         19200,
         ECUInfo::MODE_MEGATUNE,
         {MODE, SEARCH}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.settings) + " at " + std::to_string(c.portRate));
        SettingsScope settings(c.settings);
        FakeController device(c.portRate, c.mode);
        SDCardControllerManMode controller(&device, nullptr);
        controller.search();
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            switch (c.steps[i])
            {
            case RATE:
                ASSERT_NE(device.client<BaudRateSelector>(), nullptr);
                controller.OnBaudrateChanged(115200);
                EXPECT_TRUE(runEventLoopUntil(
                    [&] { return device.getDeviceInfo().m_serialConfig.getBaudRate() == 115200; }, 20000));
                break;
            case MODE:
                ASSERT_NE(device.client<DeviceModeSelector>(), nullptr);
                controller.OnDeviceModeSelected(ECUInfo::MODE_MAN);
                break;
            case SEARCH:
                EXPECT_NE(device.client<SDCardFileSearch>(), nullptr);
                EXPECT_EQ(i + 1, c.steps.size());
                break;
            }
        }
        EXPECT_EQ(controller.getPendingOperation(), SDCardControllerManMode::OP_SEARCH);
    }
}

TEST(SDCardManMode, DownloadKeepsTheFileAcrossTheSwitches)
{
    SettingsScope settings("");
    FakeController device(19200, ECUInfo::MODE_MEGATUNE);
    SDCardControllerManMode controller(&device, nullptr);
    controller.download(fileNumbered(7));
    ASSERT_NE(device.client<BaudRateSelector>(), nullptr);
    controller.OnBaudrateChanged(115200);
    ASSERT_NE(device.client<DeviceModeSelector>(), nullptr);
    controller.OnDeviceModeSelected(ECUInfo::MODE_MAN);
    auto* downloader = device.client<SDCardFileDownloader>();
    ASSERT_NE(downloader, nullptr);
    EXPECT_EQ(downloader->getFile().m_spare, 7);
    EXPECT_EQ(downloader->getSectorsPerRequest(), 60u);
    EXPECT_FALSE(controller.isBusy());

    // Already at the rate and in Man mode, the download starts at once; abort reaches it.
    device.m_port.m_rate = 115200;
    device.SetDeviceMode(ECUInfo::MODE_MAN);
    controller.download(fileNumbered(9));
    downloader = device.client<SDCardFileDownloader>();
    ASSERT_NE(downloader, nullptr);
    EXPECT_EQ(downloader->getFile().m_spare, 9);
    controller.abort();
    EXPECT_TRUE(downloader->IsAborted());
}

// The worker reports the new rate; the device record, which the GUI thread reads at any time, takes
// it only on the GUI thread.
TEST(SDCardManMode, TheNewRateIsAppliedOnTheGuiThread)
{
    SettingsScope settings("");
    FakeController device(19200, ECUInfo::MODE_MAN);
    device.m_deviceInfo.m_serialConfig.setBaudRate(19200);
    SDCardControllerManMode controller(&device, nullptr);
    controller.search();
    ASSERT_NE(device.client<BaudRateSelector>(), nullptr);
    std::thread worker([&] { controller.OnBaudrateChanged(115200); });
    worker.join();
    EXPECT_EQ(device.getDeviceInfo().m_serialConfig.getBaudRate(), 19200);
    EXPECT_NE(device.client<SDCardFileSearch>(), nullptr);
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return device.getDeviceInfo().m_serialConfig.getBaudRate() == 115200; }, 20000));
}

TEST(SDCardManMode, SummaryAndLoggingCommands)
{
    SettingsScope settings("");
    FakeController device(19200, ECUInfo::MODE_MEGATUNE);
    SDCardControllerManMode controller(&device, nullptr);

    // Away from the card's rate and Man mode (a cut gave the link back since the search, and another unit
    // answers) the summary brings the link there first, as a download does, and keeps its log across the
    // switches; there, it starts at once.
    controller.createSummary(fileNumbered(3));
    ASSERT_NE(device.client<BaudRateSelector>(), nullptr);
    controller.OnBaudrateChanged(115200);
    ASSERT_NE(device.client<DeviceModeSelector>(), nullptr);
    controller.OnDeviceModeSelected(ECUInfo::MODE_MAN);
    auto* summary = device.client<SDCardFileSummary>();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->getFile().m_spare, 3);
    device.m_port.m_rate = 115200;
    device.SetDeviceMode(ECUInfo::MODE_MAN);
    controller.createSummary(fileNumbered(4));
    summary = device.client<SDCardFileSummary>();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->getFile().m_spare, 4);

    struct Case
    {
        void (SDCardControllerManMode::*operation)();
        SDLogCommand command;
    };
    const Case cases[] = {{&SDCardControllerManMode::startLog, SD_LOG_START},
                          {&SDCardControllerManMode::stopLog, SD_LOG_STOP},
                          {&SDCardControllerManMode::erase, SD_LOG_ERASE},
                          {&SDCardControllerManMode::getFwVersion, SD_LOG_FW_VERSION}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        // Outside Man mode the switch comes first, whatever the port's rate.
        device.SetDeviceMode(ECUInfo::MODE_MEGATUNE);
        (controller.*c.operation)();
        ASSERT_NE(device.client<DeviceModeSelector>(), nullptr);
        controller.OnDeviceModeSelected(ECUInfo::MODE_MAN);
        ASSERT_NE(device.client<SDCardK7Logger>(), nullptr);
        EXPECT_EQ(device.client<SDCardK7Logger>()->getCommand(), c.command);

        device.SetDeviceMode(ECUInfo::MODE_MAN);
        (controller.*c.operation)();
        ASSERT_NE(device.client<SDCardK7Logger>(), nullptr);
        EXPECT_EQ(device.client<SDCardK7Logger>()->getCommand(), c.command);
    }

    // A logging command cannot be interrupted: abort leaves it in place.
    controller.abort();
    EXPECT_NE(device.client<SDCardK7Logger>(), nullptr);
}

// A switch that ends elsewhere or a time-out ends the operation with an event, so a waiting dialog
// hears of it; the clients' own events pass through unchanged.
TEST(SDCardManMode, FailuresAndClientEventsReachTheHandler)
{
    SettingsScope settings("");
    FakeController device(115200, ECUInfo::MODE_MEGATUNE);
    EventSink sink;
    SDCardControllerManMode controller(&device, &sink);

    controller.search();
    CommunicationControllerClient* selector = device.getClient();
    controller.OnDeviceModeSelected(ECUInfo::MODE_MEGATUNE);
    EXPECT_EQ(device.getClient(), selector);
    controller.OnTimeout();
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.types.size() == 2; }, 20000));
    EXPECT_EQ(sink.types, std::vector<unsigned>({SDCardEvent::COMM_FAILED, SDCardEvent::TIMEOUT}));

    SDCardEvent found(0);
    found.SetType(SDCardEvent::SEARCHING_FINISHED);
    found.SetString("3 files");
    controller.AddPendingEvent(found);
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.types.size() == 3; }, 20000));
    EXPECT_EQ(sink.types.back(), static_cast<unsigned>(SDCardEvent::SEARCHING_FINISHED));
    EXPECT_EQ(sink.texts.back(), "3 files");
}

} // namespace sdcard_manmode_tests
