// Requests handed straight to the link's own objects (the serial client, the trigger-frame controller), past
// the device controller, against the simulated ECU on a pty with another unit plugged in after the first:
// they keep the device controller's rule. One given for the unit that went, or for none and not the link's
// own, never reaches the line and is told once as the device controller tells it, by the object it was handed
// to before the hand returns (not by a later check on the way to the line); one given for the unit on the
// line goes.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/Megatune.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFrameLinkAdapter.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "data/QuorCommand.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* OtherUnit = "v1.1_u777001";

/// The window's side of the device controller: counts the commands told not run as they are queued to it,
/// before any event loop delivers them.
class WindowSide : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        const auto* general = dynamic_cast<const GeneralEvent*>(event);
        if (general && general->GetString() == QuorDeviceController::CommandNotRun)
            ++toldNotRun;
        wxEvtHandler::QueueEvent(event);
    }
    std::atomic<int> toldNotRun{0};
};

/// How the ECU talks, and which of the link's objects a request is handed to straight.
struct StraightRoad
{
    const char* name;
    SimK7Ecu::Mode mode;
    /// QuorDeviceController::getLinkMode once connected: 1 for trigger frames.
    int linkMode;
};

class HandedPastTheDeviceController : public ::testing::TestWithParam<StraightRoad>
{
protected:
    HandedPastTheDeviceController()
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        addTestPages(m_ecu);
        m_ecu.setMode(GetParam().mode);
        m_ecu.setBaudRate(57600);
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
        m_side.Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [this](QuorDeviceControllerEvent& e) {
            if (e.GetId() == QDC_EVENT_DEVICE_CONNECTED || e.GetId() == QDC_EVENT_DEVICE_RECONNECTED)
                ++m_connected;
            if (e.GetId() == QDC_EVENT_DEVICE_DISCONNECTED)
                ++m_disconnected;
        });
        m_side.Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            wxVariantHash values = e.GetValues();
            if (e.GetString() == QuorDeviceController::CommandNotRun)
                m_notRun.push_back(values["command"].GetString() + "|" + values["unit"].GetString() + "|" +
                                   values["answers"].GetString());
        });
    }
    ~HandedPastTheDeviceController() override
    {
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
        m_ecu.stop();
        QuorDeviceController::setHooks(DeviceControllerHooks::defaults());
    }

    /// The link connected to the ECU, then the cable pulled and another unit plugged in and connected.
    void connectToTheOtherUnit()
    {
        ASSERT_TRUE(m_ecu.startPty());
        ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
        m_controller = std::make_unique<QuorDeviceController>(m_config);
        m_controller->setEventHandler(&m_side);
        m_controller->start(m_config, 0);
        ASSERT_TRUE(runEventLoopUntil([&] { return m_connected > 0; }, 60000)) << "the ECU was not connected";
        ASSERT_EQ(m_controller->getLinkMode(), GetParam().linkMode);
        m_ecu.pullCable();
        ASSERT_TRUE(runEventLoopUntil([&] { return m_disconnected > 0; }, 60000))
            << "the pulled cable was not noticed";
        ASSERT_TRUE(m_ecu.plugCable(OtherUnit));
        ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
        ASSERT_TRUE(runEventLoopUntil([&] { return m_connected > 1; }, 60000))
            << "the other unit was not connected";
        ASSERT_EQ(m_controller->unitOnTheLine(), OtherUnit);
        ASSERT_EQ(m_controller->getLinkMode(), GetParam().linkMode);
    }
    /// The link's object that carries requests to the line now, as a dialog that holds it hands them.
    CommandRequestBase* straight() const
    {
        if (GetParam().linkMode == 1)
        {
            auto* adapter = dynamic_cast<TriggerFrameLinkAdapter*>(m_controller->getTriggerFrameController());
            return adapter ? &adapter->controller() : nullptr;
        }
        return dynamic_cast<Megatune*>(m_controller->getClient());
    }
    /// The ignition advance lock of `advance` (two hex digits), given for `unit` by `givenBy`.
    static std::unique_ptr<StringCommand> advanceLock(const char* advance, const wxString& unit,
                                                      const wxString& givenBy)
    {
        auto lock = std::make_unique<StringCommand>(wxString("Manmda") + advance + "mbye", 0, false);
        lock->unit = unit;
        lock->givenBy = givenBy;
        return lock;
    }
    bool took(const std::string& unit, const std::string& lock) const
    {
        const std::vector<std::string> taken = m_ecu.lockCommandsOf(unit);
        return std::find(taken.begin(), taken.end(), lock) != taken.end();
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    CommunicationConfig m_config;
    WindowSide m_side;
    int m_connected = 0;
    int m_disconnected = 0;
    std::vector<wxString> m_notRun;
    std::unique_ptr<QuorDeviceController> m_controller;
};

} // namespace

// A lock given for the unit that went (twice) and one that names no unit, handed straight to the link's
// object once another unit answers, then one given for the unit on the line: only the last reaches the line
// (the line keeps their order, so the earlier ones would be in by then); the first is told not run once, by
// its name, as soon as it is handed, the second is told not sent.
TEST_P(HandedPastTheDeviceController, OnlyARequestForTheUnitOnTheLineReachesIt)
{
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(connectToTheOtherUnit());
    const wxString lockName = "Tools > Ignition Lock > Send";

    ASSERT_NE(straight(), nullptr) << "no link object carries requests";
    straight()->request(advanceLock("29", SimK7Ecu::SerialText, lockName));
    EXPECT_EQ(m_side.toldNotRun, 1) << "the lock given for the unit that went was taken by the object it was "
                                       "handed to, not refused there";
    straight()->request(advanceLock("29", SimK7Ecu::SerialText, lockName));
    straight()->request(advanceLock("2A", wxString(), "A forgetful dialog"));
    straight()->request(advanceLock("31", OtherUnit, lockName));
    ASSERT_TRUE(runEventLoopUntil([&] { return took(OtherUnit, "mda31"); }, 30000))
        << "the lock given for the unit on the line did not reach it";

    EXPECT_FALSE(took(OtherUnit, "mda29"))
        << "the unit on the line took the lock given for the one that went";
    EXPECT_FALSE(took(OtherUnit, "mda2A")) << "the unit on the line took the lock given for no unit";
    ASSERT_EQ(m_notRun.size(), 1u) << "told " << m_notRun.size() << " times";
    EXPECT_EQ(m_notRun.front(), lockName + "|" + SimK7Ecu::SerialText + "|" + OtherUnit);
    EXPECT_EQ(log.count("A text command of A forgetful dialog was not sent: it names no ECU"), 1)
        << log.text();
}

INSTANTIATE_TEST_SUITE_P(EachLinkObject, HandedPastTheDeviceController,
                         ::testing::Values(StraightRoad{"SerialClient", SimK7Ecu::MEGATUNE, 0},
                                           StraightRoad{"TriggerFrameController", SimK7Ecu::TRIGGER_FRAME,
                                                        1}),
                         [](const ::testing::TestParamInfo<StraightRoad>& info) { return info.param.name; });
