// The steps an operation sends to the trigger-frame link from a later event than the one it was given in,
// past the device controller's request(): the SD card's start after its firmware-version answer, a trigger
// log's switch frames (its controller's stop, pressed after the swap), a window's SRAM read. The simulated
// ECU is on a pty; between the operation being given and its later step the cable is pulled and plugged
// again, with the same unit or another behind it. With another unit no frame of the step reaches it and the
// operation is told not run once; with the same unit the step runs.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/SDCardControllerTF.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/TriggerFrame.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "data/QuorCommand.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/SimSdCard.h"
#include "tests/support/TempDir.h"
#include "triggerlog/TriggerLogControllers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace later_steps {

constexpr const char* OtherUnit = "v1.1_u777001";

enum class Road
{
    SdStartAfterTheVersion,
    TriggerLogStop,
    SramRead,
};

struct StepCase
{
    const char* name;
    Road road;
    bool otherUnit;
};

/// The command each road's operation is given by, and the frame type its later step sends.
const char* commandOf(Road road)
{
    switch (road)
    {
    case Road::SdStartAfterTheVersion:
        return "Tools > SD Card log > Start";
    case Road::TriggerLogStop:
        return "Tools > Record triggerlog";
    case Road::SramRead:
        return "Dev > Read data from SRAM";
    }
    return "";
}
int frameTypeOf(Road road)
{
    switch (road)
    {
    case Road::SdStartAfterTheVersion:
        return TriggerFrameEx::SD_CMD_STUFFED_TYPE_COMMAND;
    case Road::TriggerLogStop:
        return TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND;
    case Road::SramRead:
        return TriggerFrameEx::SRAM_READ_REQUEST;
    }
    return -1;
}

/// What the application and the operation's own window hear.
class Side : public wxEvtHandler
{
public:
    Side()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
             [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            if (e.GetString() == QuorDeviceController::CommandNotRun)
            {
                wxVariantHash values = e.GetValues();
                notRun.push_back(values["command"].GetString() + "|" + values["unit"].GetString() + "|" +
                                 values["answers"].GetString());
            }
            // An SRAM answer: 16 bytes and the address.
            if (e.GetInt() == 19 && e.GetClientData())
                ++sramAnswers;
            if (e.GetInt() != 0)
                delete[] static_cast<unsigned char*>(e.GetClientData());
        });
        Bind(wxEVT_SDCARD, [this](SDCardEvent& e) { cardEvents.push_back(int(e.GetType())); });
    }
    long count(int id) const { return std::count(events.begin(), events.end(), id); }
    std::vector<int> events;
    std::vector<wxString> notRun;
    std::vector<int> cardEvents;
    int sramAnswers = 0;
};

class LaterStepForItsEcu : public ::testing::TestWithParam<StepCase>
{
protected:
    LaterStepForItsEcu()
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        DirHelper::SetPath(DH_WORKDIR, m_dir.path());
        addTestPages(m_ecu);
        m_ecu.setMode(SimK7Ecu::TRIGGER_FRAME);
        m_ecu.setBaudRate(57600);
        m_card.addTriggerLog(20);
        m_ecu.setTriggerFrameSdCard(&m_card);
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
    ~LaterStepForItsEcu() override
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
    void connect()
    {
        ASSERT_TRUE(m_ecu.startPty());
        ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
        m_controller = std::make_unique<QuorDeviceController>(m_config);
        m_controller->setEventHandler(&m_side);
        m_controller->start(m_config, 0);
        ASSERT_TRUE(connectedTimes(1)) << "the ECU was not connected";
        ASSERT_EQ(m_controller->unitOnTheLine(), SimK7Ecu::SerialText);
    }
    /// The cable pulled and plugged again, the same unit or another behind it, and the link connected.
    void swap(bool otherUnit)
    {
        m_ecu.pullCable();
        ASSERT_TRUE(runEventLoopUntil([&] { return m_side.count(QDC_EVENT_DEVICE_DISCONNECTED) > 0; }, 60000))
            << "the pulled cable was not noticed";
        ASSERT_TRUE(otherUnit ? m_ecu.plugCable(OtherUnit) : m_ecu.plugCable());
        ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
        ASSERT_TRUE(connectedTimes(2)) << "the ECU was not connected again";
        ASSERT_EQ(m_controller->unitOnTheLine(), otherUnit ? OtherUnit : SimK7Ecu::SerialText);
    }
    long taken(const std::string& unit, Road road) const
    {
        const std::vector<int> types = m_ecu.triggerFrameTypesOf(unit);
        return std::count(types.begin(), types.end(), frameTypeOf(road));
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
    SimK7Ecu m_ecu;
    SimSdCard m_card;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    CommunicationConfig m_config;
    Side m_side;
    std::unique_ptr<QuorDeviceController> m_controller;
};

TEST_P(LaterStepForItsEcu, ReachesOnlyTheEcuItWasGivenForAndIsToldOnceWhenAnotherAnswers)
{
    const StepCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(connect());
    const wxString command = commandOf(row.road);
    TriggerFrameController* link = SDCardControllerTF::linkOf(m_controller.get());
    ASSERT_NE(link, nullptr);

    // The operation is given for the ECU on the line, through its command's scope, and starts.
    std::unique_ptr<SDCardControllerTF> card;
    std::unique_ptr<TriggerLogControllerTF> recording;
    OperationUnit sramUnit{wxString(), wxString()};
    switch (row.road)
    {
    case Road::SdStartAfterTheVersion:
        card = std::make_unique<SDCardControllerTF>(&m_side, link);
        {
            const GivenForUnit given(SimK7Ecu::SerialText, command);
            card->getFwVersion();
        }
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return std::count(m_side.cardEvents.begin(), m_side.cardEvents.end(),
                                  int(SDCardEvent::FIRMWARE_VERSION)) > 0;
            },
            30000))
            << "the card's firmware version was not read";
        break;
    case Road::TriggerLogStop:
        // The recording's controller as its window's Start makes it, for the ECU on the line.
        recording = std::make_unique<TriggerLogControllerTF>(
            link, &m_side, OperationUnit::given(m_controller->unitOnTheLine(), command));
        recording->start();
        ASSERT_TRUE(runEventLoopUntil([&] { return m_ecu.triggerLogStarts() > 0; }, 30000))
            << "the recording did not start";
        break;
    case Road::SramRead:
        sramUnit = OperationUnit::given(m_controller->unitOnTheLine(), command);
        m_controller->readSRAM(0x0120, &m_side, sramUnit);
        ASSERT_TRUE(runEventLoopUntil([&] { return m_side.sramAnswers > 0; }, 30000)) << "nothing read";
        break;
    }
    const long before = taken(SimK7Ecu::SerialText, row.road);

    ASSERT_NO_FATAL_FAILURE(swap(row.otherUnit));
    // What the link itself sent the other unit (its identity and page reads, in frames of the same types).
    const long linksOwn = taken(OtherUnit, row.road);

    // Its later step, in an event of its own, with no command's scope open.
    switch (row.road)
    {
    case Road::SdStartAfterTheVersion:
        card->startLog();
        break;
    case Road::TriggerLogStop:
        recording->stop();
        break;
    case Road::SramRead:
        m_controller->readSRAM(0x0120, &m_side, sramUnit);
        break;
    }

    if (!row.otherUnit)
    {
        ASSERT_TRUE(runEventLoopUntil([&] { return taken(SimK7Ecu::SerialText, row.road) > before; }, 30000))
            << "the step never reached the ECU it was given for";
        EXPECT_TRUE(m_side.notRun.empty()) << m_side.notRun.front();
        return;
    }
    const wxString told = command + "|" + SimK7Ecu::SerialText + "|" + OtherUnit;
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_side.notRun.empty(); }, 30000))
        << "the operation was not told";
    // Long enough for a frame queued behind the link's own to leave.
    runEventLoopFor(1500);
    EXPECT_EQ(taken(OtherUnit, row.road), linksOwn) << "the other unit took the operation's step";
    ASSERT_EQ(m_side.notRun.size(), 1u) << "told " << m_side.notRun.size() << " times";
    EXPECT_EQ(m_side.notRun.front(), told);
    if (card)
    {
        // The card's operation ended with its step dropped, told by the link alone: the card takes commands
        // again rather than refusing them all as busy.
        EXPECT_EQ(card->getState(), SDCardControllerTF::IDLE) << "the card's operation never ends";
        EXPECT_EQ(
            std::count(m_side.cardEvents.begin(), m_side.cardEvents.end(), int(SDCardEvent::INTERRUPTED)), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LaterStepForItsEcu,
    ::testing::Values(StepCase{"SdStartAfterTheVersionAnotherUnit", Road::SdStartAfterTheVersion, true},
                      StepCase{"SdStartAfterTheVersionSameUnit", Road::SdStartAfterTheVersion, false},
                      StepCase{"TriggerLogStopAnotherUnit", Road::TriggerLogStop, true},
                      StepCase{"TriggerLogStopSameUnit", Road::TriggerLogStop, false},
                      StepCase{"SramReadAnotherUnit", Road::SramRead, true},
                      StepCase{"SramReadSameUnit", Road::SramRead, false}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

} // namespace later_steps
