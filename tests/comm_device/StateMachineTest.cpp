// The connection state machine as one table: (state, report, device, mode, conditions) -> the steps
// it asks of the controller, in order, and the state it leaves current.
#include "comm/device/QuorDeviceControllerFSM.h"
#include "comm/packets/PacketEvents.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {
/// A controller that records every step the states ask for.
class RecordingSteps : public DeviceControllerSteps
{
public:
    DeviceInfo& linkDeviceInfo() override { return info; }
    void setMegatuneFirmwareVersion(const FirmwareVersion& v) override { version = v; }
    void sendDeviceControllerEvent(QuorDeviceControllerEventType kind) override
    {
        calls.push_back("event:" + QuorDeviceControllerEventTypeToString(kind).ToStdString());
    }
    void checkPassword(bool announce) override
    {
        calls.push_back(announce ? "checkPassword(1)" : "checkPassword(0)");
    }
    void fetchFirmwareVersion() override { calls.push_back("fetchFirmwareVersion"); }
    void fetchFirmwareInfo() override { calls.push_back("fetchFirmwareInfo"); }
    void sync() override { calls.push_back("sync"); }
    void connect() override { calls.push_back("connect"); }
    void getAllPages() override { calls.push_back("getAllPages"); }
    void reconnect() override { calls.push_back("reconnect"); }
    void initTriggerFrameMode() override { calls.push_back("initTriggerFrameMode"); }
    void syncTriggerFrameMode() override { calls.push_back("syncTriggerFrameMode"); }
    void getAllPagesTriggerFrameMode() override { calls.push_back("getAllPagesTriggerFrameMode"); }
    void connectTriggerFrameMode() override { calls.push_back("connectTriggerFrameMode"); }
    void selectMegatuneMode() override { calls.push_back("selectMegatuneMode"); }
    void selectMegatuneMode2() override { calls.push_back("selectMegatuneMode2"); }
    void selectDeviceMode(ECUInfo::EcuMode mode) override
    {
        calls.push_back("selectDeviceMode(" + std::to_string(mode) + ")");
    }
    bool hasPreferredBaudrate() const override { return preferred; }
    void changeToPreferredBaudrate() override { calls.push_back("changeToPreferredBaudrate"); }
    void baudrateChanged() override { calls.push_back("baudrateChanged"); }
    void detectBootState() override { calls.push_back("detectBootState"); }
    void deviceFound() override { calls.push_back("deviceFound"); }
    void deviceNotFound() override { calls.push_back("deviceNotFound"); }
    bool isDeviceResumed() const override { return resumed; }
    bool isBaudrateResumed() const override { return baudResumed; }
    void resumeBaudrate() override { calls.push_back("resumeBaudrate"); }
    void deviceResumed() override { calls.push_back("deviceResumed"); }
    void identityRead(const FirmwareInfo&) override { calls.push_back("identityRead"); }
    bool isDeviceReconnected() const override { return reconnected; }
    bool isUseSerialComm() const override { return serial; }
    bool isLeaveBootModeEnabled() const override { return leaveBoot; }
    void timeout() override { calls.push_back("timeout"); }
    bool processPage(InputEvent&) override { return lastPage; }

    DeviceInfo info;
    FirmwareVersion version;
    std::vector<std::string> calls;
    bool preferred = false, serial = true, resumed = true, baudResumed = true, reconnected = false;
    bool leaveBoot = false, lastPage = false;
};

using StateFactory = std::function<QuorDeviceControllerState*(QuorDeviceControllerFSM*)>;
template <class S> StateFactory make()
{
    return [](QuorDeviceControllerFSM* fsm) { return new S(fsm); };
}
StateFactory makeResuming()
{
    return [](QuorDeviceControllerFSM* fsm) { return new Resuming(fsm, false); };
}

PortScannerEvent found(ECUInfo::Device device, ECUInfo::EcuMode mode, unsigned rate = 19200)
{
    PortScannerEvent e;
    e.m_device = device;
    e.m_mode = mode;
    e.m_baudRate = rate;
    return e;
}

struct Row
{
    const char* name;
    StateFactory state;
    std::function<void(QuorDeviceControllerFSM&)> report;
    ECUInfo::Device device;
    ECUInfo::EcuMode mode;
    std::function<void(RecordingSteps&)> conditions;
    std::vector<std::string> calls;
    const char* next;
};

const auto K7 = ECUInfo::DEVICE_K7;
const auto ZELTA = ECUInfo::DEVICE_ZELTA;
const auto MT = ECUInfo::MODE_MEGATUNE;
const auto none = [](RecordingSteps&) {};

template <class F> std::function<void(QuorDeviceControllerFSM&)> on(F f)
{
    return f;
}
} // namespace

TEST(StateMachine, TransitionTable)
{
    const std::string tfMode = std::to_string(ECUInfo::MODE_TRIGGER_FRAME);
    const std::vector<Row> rows = {
        // Detecting
        {"aim found",
         make<Detecting>(),
         on([](auto& f) {
             auto e = found(ECUInfo::DEVICE_AIM, ECUInfo::MODE_AIM);
             f.OnDeviceFound(e);
         }),
         K7,
         MT,
         none,
         {"deviceFound", "connect"},
         "Connected"},
        {"boot found",
         make<Detecting>(),
         on([](auto& f) {
             auto e = found(K7, ECUInfo::MODE_BOOT);
             f.OnDeviceFound(e);
         }),
         K7,
         MT,
         none,
         {"deviceFound", "detectBootState"},
         "Detecting"},
        {"megatune, rate to change",
         make<Detecting>(),
         on([](auto& f) {
             auto e = found(K7, MT, 9600);
             f.OnDeviceFound(e);
         }),
         K7,
         MT,
         [](auto& s) { s.preferred = true; },
         {"deviceFound", "changeToPreferredBaudrate"},
         "Detecting"},
        {"megatune, rate fixed link",
         make<Detecting>(),
         on([](auto& f) {
             auto e = found(K7, MT, 9600);
             f.OnDeviceFound(e);
         }),
         K7,
         MT,
         [](auto& s) {
             s.preferred = true;
             s.serial = false;
         },
         {"deviceFound", "checkPassword(1)"},
         "CheckingPassword"},
        {"megatune k7",
         make<Detecting>(),
         on([](auto& f) {
             auto e = found(K7, MT);
             f.OnDeviceFound(e);
         }),
         K7,
         MT,
         none,
         {"deviceFound", "checkPassword(1)"},
         "CheckingPassword"},
        {"megatune zelta",
         make<Detecting>(),
         on([](auto& f) {
             auto e = found(ZELTA, MT);
             f.OnDeviceFound(e);
         }),
         ZELTA,
         MT,
         none,
         {"deviceFound", "fetchFirmwareInfo"},
         "FetchingFirmwareInfo"},
        {"man found",
         make<Detecting>(),
         on([](auto& f) {
             auto e = found(K7, ECUInfo::MODE_MAN);
             f.OnDeviceFound(e);
         }),
         K7,
         MT,
         none,
         {"deviceFound", "selectMegatuneMode"},
         "Detecting"},
        {"gps found",
         make<Detecting>(),
         on([](auto& f) {
             auto e = found(K7, ECUInfo::MODE_GPS);
             f.OnDeviceFound(e);
         }),
         K7,
         MT,
         none,
         {"deviceFound", "selectMegatuneMode"},
         "Detecting"},
        {"trigger frames found",
         make<Detecting>(),
         on([](auto& f) {
             auto e = found(K7, ECUInfo::MODE_TRIGGER_FRAME);
             f.OnDeviceFound(e);
         }),
         K7,
         MT,
         none,
         {"deviceFound", "initTriggerFrameMode"},
         "InitTriggerFrameMode"},
        {"unhandled mode is reported",
         make<Detecting>(),
         on([](auto& f) {
             auto e = found(K7, ECUInfo::MODE_VEZA);
             f.OnDeviceFound(e);
         }),
         K7,
         MT,
         none,
         {"deviceFound", "timeout"},
         "Detecting"},
        {"nothing found",
         make<Detecting>(),
         on([](auto& f) { f.OnDeviceNotFound(); }),
         K7,
         MT,
         none,
         {"deviceNotFound"},
         "Detecting"},
        {"first time-out",
         make<Detecting>(),
         on([](auto& f) { f.OnTimeout(); }),
         K7,
         MT,
         none,
         {"selectMegatuneMode2"},
         "Detecting"},
        {"mode selected",
         make<Detecting>(),
         on([](auto& f) { f.OnDeviceModeSelected(MT); }),
         K7,
         ECUInfo::MODE_MAN,
         none,
         {"checkPassword(1)"},
         "CheckingPassword"},
        {"rate changed",
         make<Detecting>(),
         on([](auto& f) { f.OnBaudrateChanged(19200); }),
         K7,
         MT,
         none,
         {"checkPassword(1)"},
         "CheckingPassword"},
        {"boot state, may leave",
         make<Detecting>(),
         on([](auto& f) { f.OnBootStateDetected(FirmwareInfo()); }),
         K7,
         ECUInfo::MODE_BOOT,
         [](auto& s) { s.leaveBoot = true; },
         {"selectMegatuneMode2"},
         "Detecting"},
        {"boot state, stays",
         make<Detecting>(),
         on([](auto& f) { f.OnBootStateDetected(FirmwareInfo()); }),
         K7,
         ECUInfo::MODE_BOOT,
         none,
         {"event:QDC_EVENT_DEVICE_FOUND"},
         "BootMode"},
        // CheckingPassword
        {"locked",
         make<CheckingPassword>(),
         on([](auto& f) { f.OnDeviceProtected("v1.1_u482913"); }),
         K7,
         MT,
         none,
         {"event:QDC_EVENT_DEVICE_PROTECTED"},
         "CheckingPassword"},
        {"unlocked k7",
         make<CheckingPassword>(),
         on([](auto& f) { f.OnDeviceNotProtected(""); }),
         K7,
         MT,
         none,
         {"fetchFirmwareVersion"},
         "FetchingFirmwareVersion"},
        {"unlocked other",
         make<CheckingPassword>(),
         on([](auto& f) { f.OnDeviceNotProtected(""); }),
         ZELTA,
         MT,
         none,
         {"fetchFirmwareInfo"},
         "FetchingFirmwareInfo"},
        {"password check has no time-out",
         make<CheckingPassword>(),
         on([](auto& f) { f.OnTimeout(); }),
         K7,
         MT,
         none,
         {},
         "CheckingPassword"},
        // FetchingFirmwareVersion
        {"1.1.98",
         make<FetchingFirmwareVersion>(),
         on([](auto& f) { f.OnFirmwareVersion(FirmwareVersion(1, 1, 98)); }),
         K7,
         MT,
         none,
         {"selectDeviceMode(" + tfMode + ")"},
         "FetchingFirmwareVersion"},
        {"1.1.97",
         make<FetchingFirmwareVersion>(),
         on([](auto& f) { f.OnFirmwareVersion(FirmwareVersion(1, 1, 97)); }),
         K7,
         MT,
         none,
         {"fetchFirmwareInfo"},
         "FetchingFirmwareInfo"},
        {"to trigger frames",
         make<FetchingFirmwareVersion>(),
         on([](auto& f) { f.OnDeviceModeSelected(ECUInfo::MODE_TRIGGER_FRAME); }),
         K7,
         MT,
         none,
         {"initTriggerFrameMode"},
         "InitTriggerFrameMode"},
        {"version time-out",
         make<FetchingFirmwareVersion>(),
         on([](auto& f) { f.OnTimeout(); }),
         K7,
         MT,
         none,
         {"timeout"},
         "FetchingFirmwareVersion"},
        // FetchingFirmwareInfo
        {"info, same device",
         make<FetchingFirmwareInfo>(),
         on([](auto& f) { f.OnFirmwareInfoFetched(FirmwareInfo()); }),
         K7,
         MT,
         [](auto& s) { s.reconnected = true; },
         {"getAllPages"},
         "FetchingFirmwareInfo"},
        {"info, new device",
         make<FetchingFirmwareInfo>(),
         on([](auto& f) { f.OnFirmwareInfoFetched(FirmwareInfo()); }),
         K7,
         MT,
         none,
         {"sync"},
         "Syncing"},
        {"all pages read",
         make<FetchingFirmwareInfo>(),
         on([](auto& f) { f.OnAllPageReceived(); }),
         K7,
         MT,
         none,
         {"reconnect", "event:QDC_EVENT_DEVICE_RECONNECTED"},
         "Connected"},
        {"info, mode selected",
         make<FetchingFirmwareInfo>(),
         on([](auto& f) { f.OnDeviceModeSelected(MT); }),
         K7,
         MT,
         none,
         {"sync"},
         "Syncing"},
        {"info time-out",
         make<FetchingFirmwareInfo>(),
         on([](auto& f) { f.OnTimeout(); }),
         K7,
         MT,
         none,
         {"timeout"},
         "FetchingFirmwareInfo"},
        // Syncing
        {"synced",
         make<Syncing>(),
         on([](auto& f) { f.OnFirmwareDataSynced(); }),
         K7,
         MT,
         none,
         {"connect"},
         "Connected"},
        {"sync, mode selected",
         make<Syncing>(),
         on([](auto& f) { f.OnDeviceModeSelected(MT); }),
         K7,
         MT,
         none,
         {"connect"},
         "Connected"},
        {"sync time-out",
         make<Syncing>(),
         on([](auto& f) { f.OnTimeout(); }),
         K7,
         MT,
         none,
         {"timeout"},
         "Syncing"},
        {"found while syncing",
         make<Syncing>(),
         on([](auto& f) {
             auto e = found(K7, MT);
             f.OnDeviceFound(e);
         }),
         K7,
         MT,
         none,
         {},
         "Syncing"},
        // InitTriggerFrameMode
        {"tf info, same device",
         make<InitTriggerFrameMode>(),
         on([](auto& f) { f.OnFirmwareInfoFetched(FirmwareInfo()); }),
         K7,
         MT,
         [](auto& s) { s.reconnected = true; },
         {"getAllPagesTriggerFrameMode"},
         "InitTriggerFrameMode"},
        {"tf info, new device",
         make<InitTriggerFrameMode>(),
         on([](auto& f) { f.OnFirmwareInfoFetched(FirmwareInfo()); }),
         K7,
         MT,
         none,
         {"syncTriggerFrameMode"},
         "InitTriggerFrameMode"},
        {"tf synced, rate to change",
         make<InitTriggerFrameMode>(),
         on([](auto& f) { f.OnFirmwareDataSynced(); }),
         K7,
         MT,
         [](auto& s) { s.preferred = true; },
         {"changeToPreferredBaudrate"},
         "InitTriggerFrameMode"},
        {"tf synced",
         make<InitTriggerFrameMode>(),
         on([](auto& f) { f.OnFirmwareDataSynced(); }),
         K7,
         MT,
         none,
         {"connectTriggerFrameMode"},
         "Connected"},
        {"tf rate changed",
         make<InitTriggerFrameMode>(),
         on([](auto& f) { f.OnBaudrateChanged(115200); }),
         K7,
         MT,
         none,
         {"connectTriggerFrameMode"},
         "Connected"},
        {"tf all pages",
         make<InitTriggerFrameMode>(),
         on([](auto& f) { f.OnAllPageReceived(); }),
         K7,
         MT,
         none,
         {"reconnect", "event:QDC_EVENT_DEVICE_RECONNECTED"},
         "Connected"},
        {"tf time-out",
         make<InitTriggerFrameMode>(),
         on([](auto& f) { f.OnTimeout(); }),
         K7,
         MT,
         none,
         {"timeout"},
         "InitTriggerFrameMode"},
        // BootMode
        {"boot left",
         make<BootMode>(),
         on([](auto& f) { f.OnDeviceModeSelected(MT); }),
         K7,
         ECUInfo::MODE_BOOT,
         none,
         {"fetchFirmwareInfo"},
         "FetchingFirmwareInfo"},
        {"boot not left",
         make<BootMode>(),
         on([](auto& f) { f.OnTimeout(); }),
         K7,
         ECUInfo::MODE_BOOT,
         none,
         {"event:QDC_EVENT_CANNOT_LEAVE_BOOT_MODE"},
         "BootMode"},
        // Connected
        {"connected time-out",
         make<Connected>(),
         on([](auto& f) { f.OnTimeout(); }),
         K7,
         MT,
         none,
         {"timeout"},
         "Connected"},
        {"connected rate changed",
         make<Connected>(),
         on([](auto& f) { f.OnBaudrateChanged(57600); }),
         K7,
         MT,
         none,
         {"baudrateChanged"},
         "Connected"},
        {"connected mode, rate to change",
         make<Connected>(),
         on([](auto& f) { f.OnDeviceModeSelected(ECUInfo::MODE_MAN); }),
         K7,
         ECUInfo::MODE_TRIGGER_FRAME,
         [](auto& s) { s.preferred = true; },
         {"changeToPreferredBaudrate"},
         "Connected"},
        {"connected mode",
         make<Connected>(),
         on([](auto& f) { f.OnDeviceModeSelected(ECUInfo::MODE_MAN); }),
         K7,
         ECUInfo::MODE_TRIGGER_FRAME,
         none,
         {"checkPassword(1)"},
         "CheckingPassword"},
        {"connected version report",
         make<Connected>(),
         on([](auto& f) { f.OnFirmwareVersion(FirmwareVersion(1, 1, 1)); }),
         K7,
         MT,
         none,
         {},
         "Connected"},
        // Resuming
        {"resume, other device",
         makeResuming(),
         on([](auto& f) {
             auto e = found(K7, ECUInfo::MODE_MAN);
             f.OnDeviceFound(e);
         }),
         K7,
         MT,
         [](auto& s) { s.resumed = false; },
         {"selectMegatuneMode"},
         "Resuming"},
        {"resume, other rate",
         makeResuming(),
         on([](auto& f) {
             auto e = found(K7, MT);
             f.OnDeviceFound(e);
         }),
         K7,
         MT,
         [](auto& s) { s.baudResumed = false; },
         {"resumeBaudrate"},
         "Resuming"},
        {"resume, bootloader",
         makeResuming(),
         on([](auto& f) {
             auto e = found(K7, ECUInfo::MODE_BOOT);
             f.OnDeviceFound(e);
         }),
         K7,
         MT,
         none,
         {"event:QDC_EVENT_DEVICE_FOUND"},
         "BootMode"},
        {"resume, same",
         makeResuming(),
         on([](auto& f) {
             auto e = found(K7, MT);
             f.OnDeviceFound(e);
         }),
         K7,
         MT,
         none,
         {"deviceResumed"},
         "Connected"},
        {"resume mode, k7",
         makeResuming(),
         on([](auto& f) { f.OnDeviceModeSelected(MT); }),
         K7,
         MT,
         none,
         {"checkPassword(0)"},
         "Resuming"},
        {"resume mode, other rate",
         makeResuming(),
         on([](auto& f) { f.OnDeviceModeSelected(MT); }),
         ZELTA,
         MT,
         [](auto& s) { s.baudResumed = false; },
         {"resumeBaudrate"},
         "Resuming"},
        {"resume mode",
         makeResuming(),
         on([](auto& f) { f.OnDeviceModeSelected(MT); }),
         ZELTA,
         MT,
         none,
         {"deviceResumed"},
         "Connected"},
        {"resume unlocked, new firmware",
         makeResuming(),
         on([](auto& f) { f.OnDeviceNotProtected(""); }),
         K7,
         MT,
         [](auto& s) { s.info.m_firmwareInfo.setFirmwareVersion("1.1.98"); },
         {"selectDeviceMode(" + tfMode + ")"},
         "Resuming"},
        {"resume unlocked, other rate",
         makeResuming(),
         on([](auto& f) { f.OnDeviceNotProtected(""); }),
         K7,
         MT,
         [](auto& s) { s.baudResumed = false; },
         {"resumeBaudrate"},
         "Resuming"},
        {"resume unlocked",
         makeResuming(),
         on([](auto& f) { f.OnDeviceNotProtected(""); }),
         K7,
         MT,
         none,
         {"deviceResumed"},
         "Connected"},
        {"resume rate changed",
         makeResuming(),
         on([](auto& f) { f.OnBaudrateChanged(19200); }),
         K7,
         MT,
         none,
         {"deviceResumed"},
         "Connected"},
        {"resume all pages",
         makeResuming(),
         on([](auto& f) { f.OnAllPageReceived(); }),
         K7,
         MT,
         none,
         {},
         "Connected"},
        {"resume not found",
         makeResuming(),
         on([](auto& f) { f.OnDeviceNotFound(); }),
         K7,
         MT,
         none,
         {"timeout"},
         "Resuming"},
        {"resume time-out",
         makeResuming(),
         on([](auto& f) { f.OnTimeout(); }),
         K7,
         MT,
         none,
         {"timeout"},
         "Resuming"},
        {"resume locked",
         makeResuming(),
         on([](auto& f) { f.OnDeviceProtected("x"); }),
         K7,
         MT,
         none,
         {"timeout"},
         "Resuming"},
    };
    for (const Row& row : rows)
    {
        RecordingSteps steps;
        steps.info.setDevice(row.device);
        steps.info.setDeviceMode(row.mode);
        row.conditions(steps);
        QuorDeviceControllerFSM fsm(&steps);
        fsm.setState(row.state(&fsm));
        row.report(fsm);
        EXPECT_EQ(steps.calls, row.calls) << row.name;
        EXPECT_STREQ(fsm.getState()->name(), row.next) << row.name;
    }
}

TEST(StateMachine, DetectingRecordsWhatItFoundAndCountsTimeouts)
{
    RecordingSteps steps;
    QuorDeviceControllerFSM fsm(&steps);
    EXPECT_TRUE(fsm.isDetecting());
    auto e = found(ECUInfo::DEVICE_K7, ECUInfo::MODE_MAN, 57600);
    fsm.OnDeviceFound(e);
    EXPECT_EQ(steps.info.getDevice(), ECUInfo::DEVICE_K7);
    EXPECT_EQ(steps.info.getDeviceMode(), ECUInfo::MODE_MAN);
    EXPECT_EQ(steps.info.m_serialConfig.getBaudRate(), 57600);

    steps.calls.clear();
    fsm.OnTimeout();
    fsm.OnTimeout();
    fsm.OnTimeout();
    fsm.OnTimeout();
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"selectMegatuneMode2", "selectMegatuneMode2",
                                                     "event:QDC_EVENT_CANNOT_LEAVE_BOOT_MODE",
                                                     "event:QDC_EVENT_CANNOT_LEAVE_BOOT_MODE"}));
    fsm.reset();
    steps.calls.clear();
    fsm.OnTimeout();
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"selectMegatuneMode2"}));
}

TEST(StateMachine, StoresFirmwareFactsAndReadAllEndsOnlyAtTheLastPage)
{
    RecordingSteps steps;
    steps.info.setDevice(ECUInfo::DEVICE_K7);
    QuorDeviceControllerFSM fsm(&steps);
    fsm.setState(new FetchingFirmwareInfo(&fsm));
    FirmwareInfo info;
    info.setFirmwareVersion("1.1.90");
    info.setSerialNumber("v1.1_u482913");
    fsm.OnFirmwareInfoFetched(info);
    EXPECT_EQ(steps.info.m_firmwareInfo.getSerialNumber(), "v1.1_u482913");
    EXPECT_EQ(steps.version.getPatch(), 90);

    fsm.setState(new FetchingFirmwareInfo(&fsm));
    steps.calls.clear();
    InputEvent page(0);
    fsm.OnVEZAInput(page);
    EXPECT_TRUE(steps.calls.empty());
    steps.lastPage = true;
    fsm.OnVEZAInput(page);
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"reconnect", "event:QDC_EVENT_DEVICE_RECONNECTED"}));
    EXPECT_TRUE(fsm.isConnected());
}

// A client's report from the link's worker crosses to the window thread; a reset, resume or lend made before
// it arrives has moved the machine on, and the report of the client from before must not act on the new
// state. Without one in between, the same report acts.
TEST(StateMachine, AWorkersReportQueuedBeforeAResetResumeOrLendIsDropped)
{
    struct Case
    {
        const char* name;
        std::function<void(QuorDeviceControllerFSM&)> between; ///< on the window thread, before the loop runs
        bool acts;
    };
    const Case cases[] = {
        {"nothing in between", [](QuorDeviceControllerFSM&) {}, true},
        {"a reset", [](QuorDeviceControllerFSM& f) { f.reset(); }, false},
        {"a resume", [](QuorDeviceControllerFSM& f) { f.resume(false); }, false},
        {"a lend", [](QuorDeviceControllerFSM& f) { static_cast<void>(f.lend()); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingSteps steps;
        QuorDeviceControllerFSM fsm(&steps);
        std::atomic<bool> arrived{false};
        // The scan's end and a time-out, as the worker reports them, then a marker behind them.
        std::thread worker([&] {
            auto e = found(K7, ECUInfo::MODE_MAN, 57600);
            fsm.OnDeviceFound(e);
            fsm.OnTimeout();
            fsm.CallAfter([&] { arrived = true; });
        });
        worker.join();
        EXPECT_TRUE(steps.calls.empty()) << "acted on the worker";
        c.between(fsm);
        const std::vector<std::string> before = steps.calls;
        ASSERT_TRUE(runEventLoopUntil([&] { return arrived.load(); }, 60000));
        if (c.acts)
            EXPECT_NE(steps.calls, before);
        else
            EXPECT_EQ(steps.calls, before) << "the report of the client from before acted";
        EXPECT_EQ(steps.info.getDeviceMode() == ECUInfo::MODE_MAN, c.acts);
    }
}
