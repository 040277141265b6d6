// Realtime polling over a pseudo-terminal at 115200 baud, the simulated ECU's output paced at the line
// rate: records per second of the connected MegaTune-style client with 75-byte CRC-checked records at
// the link's default settings, beside what the wire could carry, with the CRC errors, time-outs and
// records lost over the run; and the same for the trigger-frame link of firmware 1.2.23 (the first
// start's), its records against the frames per second the wire carries at the frames' measured length.
// The argument is the length of the run in seconds. The framed link runs twice: with the ECU on a processor
// of its own and with the shipped simulator's scheduling.
#include "comm/device/Megatune.h"
#include "comm/device/tframe/TriggerFrameCommunicationClient.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFramePageStore.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "common/LinkEvents.h"
#include "config/CommunicationConfig.h"
#include "config/SerialConfig.h"
#include "tests/support/SampleEcu.h"
#include "tests/support/SimK7Ecu.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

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

/// Counts the realtime records the trigger-frame link hands its owner (on the calling thread).
class FramedRecordCounter : public wxEvtHandler
{
public:
    FramedRecordCounter()
    {
        Bind(wxEVT_INPUT, [this](InputEvent& event) {
            if (event.GetPacket().getType() == VezaTypesHelper::VEZA_READ_SENSORS)
                ++records;
        });
        Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent&) { ++linkEvents; });
    }
    long records = 0;
    long linkEvents = 0;
};

/// The trigger-frame client as the worker runs it, noting the worker's thread id.
class ObservedFrameClient : public TriggerFrameCommunicationClient
{
public:
    using TriggerFrameCommunicationClient::TriggerFrameCommunicationClient;
    bool startProcess() override
    {
        // Once: a system call on every pass would add to the work and the wake-ups measured.
        if (tid == 0)
            tid = static_cast<pid_t>(::syscall(SYS_gettid));
        return TriggerFrameCommunicationClient::startProcess();
    }
    std::atomic<pid_t> tid{0};
};

/// What the scheduler counted for one thread of this process: its processor time and the times it went
/// to sleep (each one a wake-up later).
struct ThreadCounts
{
    double cpuSeconds = 0;
    long sleeps = 0;
};

ThreadCounts threadCounts(pid_t tid)
{
    ThreadCounts counts;
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    std::ifstream schedstat(task + "/schedstat");
    double ns = 0;
    if (schedstat >> ns)
        counts.cpuSeconds = ns / 1e9;
    std::ifstream status(task + "/status");
    std::string key;
    while (status >> key)
    {
        if (key == "voluntary_ctxt_switches:")
        {
            status >> counts.sleeps;
            break;
        }
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return counts;
}

// The framed link of firmware 1.2.23 at 115200 baud, with the simulated ECU on a processor of its own
// (real-time class, the answer's last byte put out on time as a UART does) or scheduled as the shipped
// simulator is, an ordinary thread of a loaded machine. Beside the records: the link worker's share of a
// processor and its wake-ups a record.
void FramedRealtimeRecordsPerSecond(benchmark::State& state, bool ecuOnOwnProcessor)
{
    wxInitializer init;
    constexpr int Rate = 115200;
    SimK7Ecu ecu;
    loadK7Pages1223(ecu);
    ecu.setMode(SimK7Ecu::TRIGGER_FRAME);
    ecu.setBaudRate(Rate);
    ecu.setOwnProcessor(ecuOnOwnProcessor);
    if (!ecu.isPaced() || !ecu.startPty())
    {
        state.SkipWithError("no paced pseudo-terminal");
        return;
    }
    SerialConfig serial;
    serial.setPortName(ecu.slavePath());
    serial.setBaudRate(Rate);
    std::unique_ptr<CommunicationBase> port(SerialPortHandlerFactory::create(&serial));
    port->open();
    VEZADescriptor descriptor;
    TriggerFramePageStore pages;
    FramedRecordCounter counter;
    double seconds = 0;
    long served = 0;
    long bytes = 0;
    ThreadCounts worker;
    for (auto _ : state)
    {
        TriggerFrameController controller(&counter, &descriptor, &pages, port.get());
        ObservedFrameClient client(controller.getQueue(), port.get());
        CommunicationController2 link(&counter, &client, port.get());
        link.start(50);
        while (client.tid == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const ThreadCounts workerBefore = threadCounts(client.tid);
        const int servedBefore = ecu.realtimeServed();
        const long bytesBefore = ecu.bytesSent();
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(state.range(0));
        controller.enableRealtime();
        // The GUI thread's part: the answers come back to it as posted events, and it keeps the requests
        // coming. It looks every millisecond, as a busy event loop would.
        while (std::chrono::steady_clock::now() < end && counter.linkEvents == 0)
        {
            wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        controller.disableRealtime();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const ThreadCounts workerAfter = threadCounts(client.tid);
        worker.cpuSeconds += workerAfter.cpuSeconds - workerBefore.cpuSeconds;
        worker.sleeps += workerAfter.sleeps - workerBefore.sleeps;
        link.stop();
        wxTheApp->ProcessPendingEvents();
        served += ecu.realtimeServed() - servedBefore;
        bytes += ecu.bytesSent() - bytesBefore;
    }
    const double perSecond = counter.records / seconds;
    state.counters["records_per_s"] = perSecond;
    // The frames' length on the wire, escapes and flags included; ten bits per byte.
    const double frameBytes = served > 0 ? static_cast<double>(bytes) / static_cast<double>(served) : 0.0;
    const double wireFrames = frameBytes > 0 ? Rate / 10.0 / frameBytes : 0.0;
    state.counters["frame_bytes"] = frameBytes;
    state.counters["wire_frames_per_s"] = wireFrames;
    state.counters["share_of_wire"] = wireFrames > 0 ? perSecond / wireFrames : 0.0;
    state.counters["served_not_received"] = static_cast<double>(served - counter.records);
    state.counters["link_events"] = static_cast<double>(counter.linkEvents);
    state.counters["ecu_max_late_ms"] = ecu.maxLateMs();
    state.counters["ecu_own_processor"] = ecu.ranOnOwnProcessor() ? 1 : 0;
    state.counters["worker_cpu_pct"] = seconds > 0 ? 100.0 * worker.cpuSeconds / seconds : 0.0;
    state.counters["worker_wakeups_per_record"] =
        counter.records > 0 ? static_cast<double>(worker.sleeps) / static_cast<double>(counter.records) : 0.0;
    state.SetLabel(ecuOnOwnProcessor ? "aim share_of_wire >= 0.98, worker_cpu_pct <= 3, "
                                       "worker_wakeups_per_record <= 4"
                                     : "aim worker_cpu_pct <= 3, worker_wakeups_per_record <= 4");
    port->close();
}
} // namespace

BENCHMARK(RealtimeRecordsPerSecond)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(FramedRealtimeRecordsPerSecond, ecu_on_own_processor, true)
    ->Arg(60)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(FramedRealtimeRecordsPerSecond, shipped_ecu, false)
    ->Arg(60)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
