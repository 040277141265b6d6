// A 200 MB download over loopback through the download job, as the package window and the data-file
// updater run it: the figures are the throughput ("bytes_per_second") and the progress notices the GUI
// thread handles a second ("gui_events_per_s", at most 20 wanted).
#include <benchmark/benchmark.h>

#include "common/Observable.h"
#include "common/wxVariantHash.h"
#include "web/DownloadProcess.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {
// Measures a DownloadProcess fetching a fixed body from an HTTP server that runs on a second
// thread of the same process. LoopbackServer sends the bytes, DownloadProcess receives them for a
// temporary file, and Counter, attached as an observer, tallies progress notices and records the
// end. The benchmark loop pumps wx events until Counter reports that end, then adds the pass to
// its totals for the rates.
const long long BENCH_BYTES = 200LL * 1024 * 1024;

/// Answers every connection with one 200 MB body, written in 1 MiB blocks.
class LoopbackServer
{
public:
    LoopbackServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        // sin_port stays 0, so the system picks a free port, which getsockname reads back below.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_socket, 4);
        // Started last, once the socket is listening and m_port is set, since serve accepts at
        // once.
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        // The flag is set before shutdown wakes a blocked accept, so serve leaves its loop and
        // join can return.
        m_stop = true;
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    // Clients are served one after another; a further connection waits in the listen queue.
    void serve()
    {
        // 1 << 20 is 1,048,576 bytes, so 200 whole blocks make exactly the 209,715,200 announced
        // in Content-Length. A size that is no multiple of the block would send too much.
        const std::string block(1 << 20, 'd');
        while (!m_stop)
        {
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            char request[4096];
            (void)::recv(client, request, sizeof(request), 0);
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(BENCH_BYTES) +
                                     "\r\nConnection: close\r\n\r\n";
            // MSG_NOSIGNAL turns a client that hung up into a failed send; otherwise SIGPIPE would
            // end the process. A failed or short send stops the body.
            bool ok = ::send(client, head.data(), head.size(), MSG_NOSIGNAL) > 0;
            for (long long sent = 0; ok && sent < BENCH_BYTES; sent += static_cast<long long>(block.size()))
                ok = ::send(client, block.data(), block.size(), MSG_NOSIGNAL) ==
                     static_cast<ssize_t>(block.size());
            ::close(client);
        }
    }
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Counter : public ObserverBase
{
    using ObserverBase::notify;
    void notify(wxVariantHash& values) override
    {
        // Command 3 counts as progress; any other command is taken as the end and must carry the
        // result.
        if (values["cmd"].GetLong() == 3)
            ++progress;
        else
        {
            ended = true;
            ok = values["successfull"].GetBool();
        }
    }
    long progress = 0;
    bool ended = false;
    bool ok = false;
};

void BM_Download200MBLoopback(benchmark::State& state)
{
    // Kept for the life of the process, so wxTheApp remains available to each run.
    static wxInitializer* init = new wxInitializer;
    (void)init;
    LoopbackServer server;
    const wxString target = wxFileName::CreateTempFileName("web-bench");
    long events = 0;
    double seconds = 0;
    bool ok = true;
    for (auto _ : state)
    {
        URLDesc desc;
        desc.m_host = wxString::Format("http://127.0.0.1:%d/big", server.port());
        DownloadProcess download(desc, target, true);
        download.SetMaxBytes(static_cast<size_t>(BENCH_BYTES));
        Counter counter;
        // Attached before start, so that no notice is missed.
        download.m_observers.Add(&counter);
        const auto started = std::chrono::steady_clock::now();
        download.start(50);
        // No event loop runs here, so queued events are handled by hand. The 2 ms sleep avoids a
        // busy wait and adds little to a pass.
        while (!counter.ended)
        {
            wxTheApp->ProcessPendingEvents();
            wxMilliSleep(2);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        events += counter.progress;
        // One failed pass keeps this false for the whole run.
        ok = ok && counter.ok;
    }
    wxRemoveFile(target);
    if (!ok)
        state.SkipWithError("the download failed");
    state.SetBytesProcessed(static_cast<int64_t>(BENCH_BYTES) * state.iterations());
    // 30 notices over 2 seconds of downloading would give 15.
    state.counters["gui_events_per_s"] = static_cast<double>(events) / seconds;
}
// Real time is needed because this thread mostly sleeps; its CPU time would make the throughput
// look far too high.
BENCHMARK(BM_Download200MBLoopback)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
} // namespace
