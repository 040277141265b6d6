// Realtime polling of a Modbus device in place of the ECU at 19200 baud: answers per second of the
// program's Modbus client reading the 11-register realtime block from the scripted drive on a
// pseudo-terminal, the drive's answers paced to the line rate, beside what the wire could carry (one
// request and one answer after the other on the half-duplex line) and the aim of 90 % of it. A pty
// carries the request at once, so the drive holds each answer for the request's time on the wire. The
// arguments are the length of the run in seconds and the answer time-out in milliseconds beyond the
// exchange's wire time (the link's default, and a generous one).
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "config/CommunicationConfig.h"
#include "config/SerialConfig.h"
#include "modbus/QuorModbusClient.h"
#include "tests/support/SimModbusDrive.h"
#include "tests/support/SimPty.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {
constexpr int Rate = 19200;
constexpr int Registers = 11;
constexpr double AimPct = 90.0;

/// Counts the client's realtime answers as they are posted (on the worker thread).
class AnswerCounter : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        std::unique_ptr<wxEvent> owned(event);
        std::lock_guard<std::mutex> guard(m_lock);
        if (auto* input = dynamic_cast<InputEvent*>(event))
        {
            const VEZAPacket& packet = input->GetPacket();
            if (packet.getType() == QuorModbusClient::VezaModbusRead && packet.size() == 2 + 2 * Registers)
                ++answers;
        }
    }
    long count()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return answers;
    }

    long answers = 0;

private:
    std::mutex m_lock;
};

/// Characters of one exchange on the line: the request ':' 01 03 2100 000B LRC CR LF and the answer
/// ':' 01 03 16 and 11 registers, LRC, CR LF.
constexpr int RequestChars = 1 + 2 * 7 + 2;
constexpr int ExchangeChars = RequestChars + (1 + 2 * (3 + 2 * Registers + 1) + 2);

void RealtimeAnswersPerSecond(benchmark::State& state)
{
    wxInitializer init;
    SimPty pty;
    if (!pty.ok())
    {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    SimModbusDrive drive(pty.masterFd(), 1, Rate);
    for (uint16_t r = 0; r < Registers; ++r)
        drive.setRegister(static_cast<uint16_t>(0x2100 + r), static_cast<uint16_t>(1000 + r));
    // Ten bits a character (start, eight data bits, stop), rounded up to the millisecond.
    drive.setFault(SimModbusDrive::LATE, (RequestChars * 10 * 1000 + Rate - 1) / Rate);
    SerialConfig serial;
    serial.setPortName(pty.slavePath());
    serial.setBaudRate(Rate);
    std::unique_ptr<CommunicationBase> port(SerialPortHandlerFactory::create(&serial));
    const CommunicationConfig defaults;
    QuorModbusConfig config;
    config.deviceId = 1;
    config.realtimeAddress = 0x2100;
    config.realtimeLength = Registers;
    AnswerCounter counter;
    double seconds = 0;
    long answered = 0;
    long requests = 0;
    for (auto _ : state)
    {
        QuorModbusClient client(&counter, config);
        client.setTimeout(static_cast<int>(state.range(1)));
        client.setInterWriteDelay(defaults.interWriteDelay);
        client.setRealtimeEnabled(true);
        CommunicationController2 worker(nullptr, &client, port.get());
        worker.start(50);
        // The first answer starts the clock: opening the port is not polling.
        const auto opened = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (counter.count() == 0 && std::chrono::steady_clock::now() < opened)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const long before = counter.count();
        const int requestsBefore = drive.requests();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(state.range(0)));
        const long after = counter.count();
        const int requestsAfter = drive.requests();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worker.stop();
        answered += after - before;
        requests += requestsAfter - requestsBefore;
    }
    const double perSecond = answered / seconds;
    const double wireLimit = Rate / 10.0 / ExchangeChars;
    state.counters["answers_per_s"] = perSecond;
    state.counters["wire_limit_per_s"] = wireLimit;
    state.counters["share_of_wire_pct"] = 100.0 * perSecond / wireLimit;
    state.counters["aim_pct"] = AimPct;
    state.counters["aim_met"] = 100.0 * perSecond / wireLimit >= AimPct ? 1 : 0;
    // Requests the drive received in the measured time that did not come back as realtime values: the
    // client's repeats after an answer that came too late, and its own time-outs (logged).
    state.counters["requests_not_answered"] = static_cast<double>(requests - answered);
    port->close();
}
} // namespace

BENCHMARK(RealtimeAnswersPerSecond)
    ->Args({20, CommunicationConfig().timeout})
    ->Args({20, 100})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
