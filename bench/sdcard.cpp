// SD-card logs: a Man-mode download over a pseudo-terminal at 115200 baud, the simulated ECU's output
// paced at the line rate, in sectors per second beside what the wire carries; and the conversion of a
// 16 MB trigger-frame log into a block log and a trigger log, in MB per second.
#include "comm/device/sdcard/SDCardManClients.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "config/SerialConfig.h"
#include "firmware/id/FirmwareInfo.h"
#include "sdcard/SDCardLogConverter.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/SimSdCard.h"

#include <benchmark/benchmark.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

/// Takes the client's final event on the worker thread, without an event loop.
class Done : public wxEvtHandler
{
public:
    // Overrides the queueing itself, so the event is handled at once in the posting thread.
    // wxWidgets hands over ownership with the call, hence the unique_ptr, which deletes the event
    // on each path, even one of a type not looked at here.
    void QueueEvent(wxEvent* event) override
    {
        std::unique_ptr<wxEvent> owned(event);
        auto* card = dynamic_cast<SDCardEvent*>(event);
        if (card && card->GetType() == SDCardEvent::DOWNLOADING_FINISHED)
        {
            // The size is stored before the flag: the waiting thread reads bytes once it sees
            // finished, and the other order could give it 0 for a complete download.
            bytes = card->GetData() ? card->GetData()->size() : 0;
            finished = true;
        }
        else if (card &&
                 (card->GetType() == SDCardEvent::TIMEOUT || card->GetType() == SDCardEvent::INTERRUPTED))
        {
            // A failed download ends the wait too, but leaves bytes at 0, so its time lowers the
            // reported rate.
            finished = true;
        }
    }
    std::atomic<bool> finished{false};
    std::atomic<size_t> bytes{0};
};

void ManModeDownloadSectorsPerSecond(benchmark::State& state)
{
    wxInitializer init;
    constexpr int Rate = 115200;
    const unsigned sectors = static_cast<unsigned>(state.range(0));
    SimSdCard card;
    card.addBlockLog(sectors);
    SimSdCardMenu menu(card);
    SimK7Ecu ecu;
    ecu.setBaudRate(Rate);
    ecu.setMode(SimK7Ecu::MAN);
    ecu.setSdCard(&menu);
    if (!ecu.isPaced() || !ecu.startPty())
    {
        state.SkipWithError("no paced pseudo-terminal");
        return;
    }
    SerialConfig serial;
    serial.setPortName(ecu.slavePath());
    serial.setBaudRate(Rate);
    std::unique_ptr<CommunicationBase> port(SerialPortHandlerFactory::create(&serial));
    MMCFilesDesc file;
    file.m_startIdx = card.logs()[0].start;
    file.m_endIdx = card.logs()[0].end;
    file.m_stopIdx = card.stopIndex();
    file.m_dataType = 1;
    double seconds = 0;
    size_t bytes = 0;
    for (auto _ : state)
    {
        // Declared before the client, which is given its address, and the worker, which is given
        // the client's, so that it is destroyed after both.
        Done done;
        SDCardFileDownloader client(file, &done, 60);
        CommunicationController2 worker(nullptr, &client, port.get());
        const auto start = std::chrono::steady_clock::now();
        worker.start(50);
        // Polling every 5 ms can add about that much to the measured time. At the wire limit 600
        // sectors take about 27 s, so five minutes leaves ample room before the wait gives up.
        while (!done.finished && std::chrono::steady_clock::now() - start < std::chrono::minutes(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worker.stop();
        bytes += done.bytes;
    }
    // Counts the 512 data bytes of a sector, while the wire limit below counts 514: 115200 / 10 /
    // 514 gives about 22.4 sectors per second.
    const double perSecond = bytes / 512.0 / seconds;
    state.counters["sectors_per_s"] = perSecond;
    // Ten bits a byte on the line, 514 bytes a sector.
    const double wireLimit = Rate / 10.0 / 514.0;
    state.counters["wire_limit_per_s"] = wireLimit;
    state.counters["share_of_wire_pct"] = 100.0 * perSecond / wireLimit;
    port->close();
}

void ConvertTriggerLogMBPerSecond(benchmark::State& state)
{
    wxInitializer init;
    SimSdCard card;
    // About 16 MB of trigger frames.
    card.addTriggerLog(200000);
    const SimSdCard::Log& log = card.logs()[0];
    std::vector<unsigned char> data;
    // The end sector is included. The size is tested before a sector is added, so the last one may
    // carry data past 16 MiB.
    for (unsigned s = log.start; s <= log.end && data.size() < 16u * 1024 * 1024; ++s)
    {
        const SimSdCard::Bytes one = card.sector(s);
        data.insert(data.end(), one.begin(), one.end());
    }
    const wxString folder = wxFileName::CreateTempFileName("sdbench");
    // The call above created a file to reserve the name; it must go before a directory can take
    // that name.
    wxRemoveFile(folder);
    wxFileName::Mkdir(folder);
    DirHelper::SetPath(DH_WORKDIR, folder);
    FirmwareInfo info;
    for (auto _ : state)
    {
        SDCardLogConverter converter(&info, nullptr, nullptr);
        converter.SaveTFDataToFile(data.data(), static_cast<unsigned>(data.size()));
        // Deleting the outputs is kept off the clock, and the next pass again starts without them.
        state.PauseTiming();
        wxRemoveFile(converter.getBlockLogPath());
        wxRemoveFile(converter.getTriggerLogPath());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.counters["log_MB"] = data.size() / 1e6;
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}
} // namespace

BENCHMARK(ManModeDownloadSectorsPerSecond)->Arg(600)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ConvertTriggerLogMBPerSecond)->Unit(benchmark::kMillisecond)->Iterations(3);
