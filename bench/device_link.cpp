// Realtime polling over a pseudo-terminal at 115200 baud: records per second of the connected
// MegaTune-style client with 75-byte CRC-checked records, against what the wire could carry.
#include "comm/device/Megatune.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "config/SerialConfig.h"
#include "tests/support/SimK7Ecu.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <chrono>
#include <thread>

namespace {
class NoTimeout : public TimeoutListener
{
public:
    void OnTimeout() override {}
};

void RealtimeRecordsPerSecond(benchmark::State& state)
{
    wxInitializer init;
    constexpr int Rate = 115200;
    constexpr int RecordLength = 75;
    SimK7Ecu ecu;
    ecu.setBaudRate(Rate);
    ecu.setRealtimeLength(RecordLength);
    if (!ecu.startPty())
    {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    SerialConfig serial;
    serial.setPortName(ecu.slavePath());
    serial.setBaudRate(Rate);
    std::unique_ptr<CommunicationBase> port(SerialPortHandlerFactory::create(&serial));
    MegatuneConfig config;
    config.realtimeCheckType = MegatuneConfig::CHECK_CRC;
    config.realtimeLength = RecordLength;
    config.rtTimeout = 200;
    NoTimeout listener;
    wxEvtHandler sink;
    double records = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        Megatune client(&listener, &sink, config, nullptr);
        client.enableRealtime();
        CommunicationController2 worker(nullptr, &client, port.get());
        const int before = ecu.realtimeServed();
        const auto start = std::chrono::steady_clock::now();
        worker.start(50);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        worker.stop();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        records += ecu.realtimeServed() - before;
    }
    state.counters["records_per_s"] = records / seconds;
    // Ten bits per byte on the line; the request byte travels the other way.
    state.counters["wire_limit_per_s"] = Rate / 10.0 / RecordLength;
    port->close();
}
} // namespace

BENCHMARK(RealtimeRecordsPerSecond)->Iterations(1)->Unit(benchmark::kSecond);
