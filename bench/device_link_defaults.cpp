// The whole road with the link settings' defaults: the device controller finds the simulated ECU on a
// pseudo-terminal (paced at the line rate), moves it to the preferred rate, synchronises and polls
// realtime records. Reports records per second beside what the wire carries, with the records lost,
// the time-outs, the drops of the link and the simulator's own worst lateness. Arguments: the seconds
// of realtime, the preferred rate (0: the settings' default, 19200 baud), 1 to run the simulated ECU
// ahead of the machine's other work, as a real ECU's own processor is (a simulator starved by a load
// falls silent on the line, which no client may take for a healthy ECU), and 1 to load the machine with
// busy threads, twice its processors, while the records stream. QUOR_LINK_SECONDS in the environment
// gives every case another length (a long session: 3600).
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/BusyMachine.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <wx/log.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace {
constexpr int RecordLength = 75;
// One initialisation for every case: the event loop of the test support lives as long as the process.
const wxInitializer s_wx;

void DefaultLinkRecordsPerSecond(benchmark::State& state)
{
    wxLog::EnableLogging(false);
    TempDir dir;
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, dir.path());
    std::unique_ptr<VEZADescriptor> descriptor = makeTestDescriptor();
    DeviceControllerHooks hooks;
    VEZADescriptor* shared = descriptor.get();
    hooks.description = [shared](const FirmwareInfo&) { return shared; };
    QuorDeviceController::setHooks(hooks);

    CommunicationConfig config; // the settings' defaults but for the port
    config.mode = "SERIAL";
    config.port = dir.file("ecu");
    if (state.range(1) > 0)
        config.preferredBaudrate = static_cast<int>(state.range(1));
    const int rate = config.preferredBaudrate;

    SimK7Ecu ecu;
    ecu.setBaudRate(rate);
    ecu.setRealtimeLength(RecordLength);
    ecu.setOwnProcessor(state.range(2) != 0);
    addTestPages(ecu);
    if (!ecu.isPaced() || !ecu.startPty() || ::symlink(ecu.slavePath().c_str(), config.port.c_str()) != 0)
    {
        state.SkipWithError("no paced pseudo-terminal");
        return;
    }

    long records = 0, lost = 0, timeouts = 0, disconnects = 0, connects = 0;
    unsigned char last = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        QuorDeviceController controller(config);
        wxEvtHandler app;
        controller.setEventHandler(&app);
        app.Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [&](QuorDeviceControllerEvent& e) {
            if (e.GetId() == QDC_EVENT_DEVICE_CONNECTED || e.GetId() == QDC_EVENT_DEVICE_RECONNECTED)
            {
                ++connects;
                controller.enableRealtime();
            }
            else if (e.GetId() == QDC_EVENT_DEVICE_DISCONNECTED ||
                     e.GetId() == QDC_EVENT_DEVICE_CANNOT_CONNECT)
                ++disconnects;
        });
        controller.Bind(wxEVT_INPUT, [&](InputEvent& e) {
            const VEZAPacket& packet = e.GetPacket();
            if (packet.getType() == 7 && packet.size() > 3)
            {
                // The simulated ECU starts each record with its record counter.
                if (records > 0)
                    lost += static_cast<unsigned char>(packet.data()[3] - last - 1);
                last = packet.data()[3];
                ++records;
            }
            else if (packet.getType() == 144)
                ++timeouts;
        });
        controller.start(config, 0);
        if (!runEventLoopUntil([&] { return records > 0; }, 60000))
        {
            state.SkipWithError("the controller did not connect");
            break;
        }
        // Counted from the first record on: the connection's own steps are not realtime.
        records = 0;
        lost = 0;
        timeouts = 0;
        disconnects = 0;
        long length = state.range(0);
        if (const char* asked = std::getenv("QUOR_LINK_SECONDS"))
            length = std::max(1L, std::atol(asked));
        std::optional<BusyMachine> busy;
        if (state.range(3) != 0)
            busy.emplace();
        const auto start = std::chrono::steady_clock::now();
        runEventLoopFor(static_cast<int>(length * 1000));
        busy.reset();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        controller.stop(QuorDeviceController::FLAG_SILENT_STOP);
        runEventLoopFor(100);
    }
    const double wireLimit = rate / 10.0 / RecordLength;
    state.counters["line_baud"] = rate;
    state.counters["records_per_s"] = records / seconds;
    state.counters["wire_limit_per_s"] = wireLimit;
    state.counters["share_of_wire_pct"] = 100.0 * records / seconds / wireLimit;
    state.counters["records_lost"] = static_cast<double>(lost);
    state.counters["timeouts"] = static_cast<double>(timeouts);
    state.counters["link_drops"] = static_cast<double>(disconnects);
    state.counters["connects"] = static_cast<double>(connects);
    state.counters["ecu_max_late_ms"] = ecu.maxLateMs();
    state.counters["ecu_own_processor"] = ecu.ranOnOwnProcessor() ? 1 : 0;
    ecu.stop();
    QuorDeviceController::setHooks(DeviceControllerHooks());
}
} // namespace

BENCHMARK(DefaultLinkRecordsPerSecond)
    ->ArgNames({"seconds", "rate", "own", "loaded"})
    ->Args({20, 0, 0, 0})
    ->Args({20, 115200, 0, 0})
    ->Args({20, 0, 1, 0})
    ->Args({20, 115200, 1, 0})
    ->Args({20, 115200, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
