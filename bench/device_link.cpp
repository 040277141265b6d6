// Realtime polling over a pseudo-terminal at 115200 baud, the simulated ECU's output paced at the line
// rate: records per second of the connected MegaTune-style client with 75-byte CRC-checked records at
// the link's default settings, beside what the wire could carry, with the CRC errors, time-outs and
// records lost over the run. The argument is the length of the run in seconds.
#include "comm/device/Megatune.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "config/CommunicationConfig.h"
#include "config/SerialConfig.h"
#include "tests/support/SimK7Ecu.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {
class Finished : public TimeoutListener
{
public:
    void OnTimeout() override { finished = true; }
    std::atomic<bool> finished{false};
};

/// Counts the client's packets as they are posted (on the worker thread), without an event loop.
class PacketCounter : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        std::unique_ptr<wxEvent> owned(event);
        auto* input = dynamic_cast<InputEvent*>(event);
        if (!input)
            return;
        const VEZAPacket& packet = input->GetPacket();
        std::lock_guard<std::mutex> guard(m_lock);
        switch (packet.getType())
        {
        case 7:
            // The simulated ECU starts each record with its record counter.
            if (records > 0)
                lost += static_cast<unsigned char>(packet.data()[3] - m_last - 1);
            m_last = packet.data()[3];
            ++records;
            break;
        case 144:
            ++timeouts;
            break;
        case 150:
            ++crcErrors;
            break;
        default:
            break;
        }
    }

    long records = 0;
    long lost = 0;
    long timeouts = 0;
    long crcErrors = 0;

private:
    std::mutex m_lock;
    unsigned char m_last = 0;
};

void RealtimeRecordsPerSecond(benchmark::State& state)
{
    wxInitializer init;
    constexpr int Rate = 115200;
    constexpr int RecordLength = 75;
    SimK7Ecu ecu;
    ecu.setBaudRate(Rate);
    ecu.setRealtimeLength(RecordLength);
    if (!ecu.isPaced() || !ecu.startPty())
    {
        state.SkipWithError("no paced pseudo-terminal");
        return;
    }
    SerialConfig serial;
    serial.setPortName(ecu.slavePath());
    serial.setBaudRate(Rate);
    std::unique_ptr<CommunicationBase> port(SerialPortHandlerFactory::create(&serial));
    // The link's default settings, as the device controller hands them to the client.
    const CommunicationConfig defaults;
    MegatuneConfig config;
    config.rtTimeout = defaults.timeout;
    config.rtErrorCount = defaults.rterrorcount;
    config.interWriteDelay = defaults.interWriteDelay;
    config.rtDelay = defaults.rtDelay;
    config.realtimeCheckType = MegatuneConfig::CHECK_CRC;
    config.realtimeLength = RecordLength;
    Finished listener;
    PacketCounter counter;
    double seconds = 0;
    long served = 0;
    for (auto _ : state)
    {
        Megatune client(&listener, &counter, config, nullptr);
        client.enableRealtime();
        CommunicationController2 worker(nullptr, &client, port.get());
        const int before = ecu.realtimeServed();
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(state.range(0));
        worker.start(50);
        while (std::chrono::steady_clock::now() < end && !listener.finished)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        worker.stop();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        served += ecu.realtimeServed() - before;
    }
    state.counters["records_per_s"] = counter.records / seconds;
    // Ten bits per byte on the line; the request byte travels the other way.
    const double wireLimit = Rate / 10.0 / RecordLength;
    state.counters["wire_limit_per_s"] = wireLimit;
    state.counters["share_of_wire_pct"] = 100.0 * counter.records / seconds / wireLimit;
    state.counters["crc_errors"] = static_cast<double>(counter.crcErrors);
    state.counters["timeouts"] = static_cast<double>(counter.timeouts);
    // Records skipped in the stream, and those served but not received (at most the two a stopped
    // worker leaves outstanding).
    state.counters["records_lost"] = static_cast<double>(counter.lost);
    state.counters["served_not_received"] = static_cast<double>(served - counter.records);
    state.counters["client_finished"] = listener.finished ? 1 : 0;
    // The simulated ECU's own worst lateness: a starved simulator is silent on the line.
    state.counters["ecu_max_late_ms"] = ecu.maxLateMs();
    port->close();
}
} // namespace

BENCHMARK(RealtimeRecordsPerSecond)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);
