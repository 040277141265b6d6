// The first start's dashboard online: the real program, as "make run PORT=..." starts it on a fresh root,
// connected to the simulated ECU of firmware 1.2.23 (trigger-frame mode) at the first start's preferred
// rate (19200 baud) or, with the argument 115200, at the wire rate a tuner sets for live work, showing the
// shipped first-start page with its gauges, the log graph and the VE table with its load trail (on by
// default). Watched from outside: the processor time of the program's GUI thread (its main thread) and of
// the whole process over 20 seconds of records, the bytes the ECU sent in that time against what the wire
// carries (ecu_share_of_wire) and the GUI thread's milliseconds a record (gui_ms_per_record): the page runs
// at the rate the framed link reaches, so the GUI share is read beside it. The records are the realtime
// records the ECU answered, as it counts them; the frames on its line, counted apart from them, must agree
// (online the program asks for nothing else), or the run fails. Each iteration is a fresh start;
// measuring begins once the ECU streams records. A fresh start asks for a name for the ECU's serial number:
// the benchmark presses Return on the display's keyboard (leaving it "unknown") until the records come.
#include "bench/StartedProgram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace startedprogram;

/// Processor seconds of a /proc stat file (user and system time, fields 14 and 15); negative without it.
double statSeconds(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line))
        return -1;
    // The name in parentheses may hold spaces: the fields are counted after its closing one.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; fields >> field; ++i)
    {
        if (i == 14)
            user = std::stoull(field);
        else if (i == 15)
        {
            system = std::stoull(field);
            break;
        }
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

/// What the simulated ECU served and what its line carried so far, from the file it renews (its --counts).
struct EcuCounts
{
    bool ok = false;
    double records = 0;      ///< realtime records answered
    double frameEndsIn = 0;  ///< frames the program put on the line
    double frameEndsOut = 0; ///< frames the ECU put on it
    double bytesOut = 0;
};

EcuCounts readCounts(const std::string& path)
{
    EcuCounts counts;
    std::ifstream in(path);
    std::string key;
    double value = 0;
    int found = 0;
    while (in >> key >> value)
    {
        if (key == "records")
            counts.records = value, ++found;
        else if (key == "frame_ends_in")
            counts.frameEndsIn = value, ++found;
        else if (key == "frame_ends_out")
            counts.frameEndsOut = value, ++found;
        else if (key == "bytes_out")
            counts.bytesOut = value, ++found;
    }
    counts.ok = found == 4;
    return counts;
}

// Frames that may be on their way when the counts are taken, at either end of the measure: a request the
// ECU has read and not answered yet, an answer not yet written.
constexpr double FramesInFlight = 2;

/// The simulated ECU, keeping its counts in `counts`, with its port read from its first line of output;
/// pid 0 when it did not start.
pid_t startEcu(std::string& port, const std::string& counts)
{
    int out[2];
    if (pipe(out) != 0)
        return 0;
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(QUOR_SIM_ECU, QUOR_SIM_ECU, "--counts", counts.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* read = fdopen(out[0], "r");
    char line[256] = {};
    if (child > 0 && read && fgets(line, sizeof line, read))
    {
        port = line;
        while (!port.empty() && (port.back() == '\n' || port.back() == '\r'))
            port.pop_back();
    }
    // The ECU prints nothing more; its output stays open so that it never writes into a closed pipe.
    if (port.empty())
    {
        stopProcess(child);
        return 0;
    }
    return child;
}

/// Return pressed on the display's keyboard, for whichever window has the focus.
void pressReturn()
{
    if (Display* display = XOpenDisplay(nullptr))
    {
        const KeyCode key = XKeysymToKeycode(display, XK_Return);
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XFlush(display);
        XCloseDisplay(display);
    }
}

void FirstStartDashboardOnline(benchmark::State& state)
{
    state.SetLabel("aim gui_busy_pct <= 25, gui_ms_per_record <= 1.2 at 115200");
    const int baud = static_cast<int>(state.range(0));
    const double wireBytesPerSecond = baud / 10.0;
    double gui = 0, process = 0, elapsed = 0, ecuBytes = 0, records = 0;
    for (auto _ : state)
    {
        const std::string folder = run("mktemp -d /tmp/quorcounts.XXXXXX");
        const std::string countsFile = folder + "/counts";
        std::string port;
        const pid_t ecu = folder.empty() ? 0 : startEcu(port, countsFile);
        std::string root;
        const std::string sample = ecu ? freshRoot(root, port) : std::string();
        const auto cleanUp = [&] { run("rm -rf '" + root + "' '" + folder + "'"); };
        if (sample.empty())
        {
            stopProcess(ecu);
            cleanUp();
            state.SkipWithError("no simulated ECU or no root");
            return;
        }
        // The settings' root section comes before their first "[section]": the rate the program switches
        // the link to once it has found the ECU.
        if (baud != 19200)
            run("sed -i '1i preferredBaudrate=" + std::to_string(baud) + "' '" + root + "/config/v7azu.cfg'");
        const pid_t program = startProgram(root);
        // Online: the ECU sends records, a tenth of the wire's bytes a second at least for three seconds
        // in a row (its answers to the detection and the page reads before them come in a burst).
        bool streaming = waitForMainWindow(program, 60);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        for (int busySeconds = 0; streaming && busySeconds < 3;)
        {
            const double before = readCounts(countsFile).bytesOut;
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (readCounts(countsFile).bytesOut - before > wireBytesPerSecond / 10)
                ++busySeconds;
            else
            {
                busySeconds = 0;
                pressReturn();
            }
            streaming = std::chrono::steady_clock::now() < deadline;
        }
        if (!streaming)
        {
            stopProcess(program);
            stopProcess(ecu);
            cleanUp();
            state.SkipWithError("the program did not come online within a minute");
            return;
        }
        // The page settles (its first full paints, the log graph's history) before the measure.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const std::string proc = "/proc/" + std::to_string(program);
        const double gui0 = statSeconds(proc + "/task/" + std::to_string(program) + "/stat");
        const double process0 = statSeconds(proc + "/stat");
        const EcuCounts counts0 = readCounts(countsFile);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(20));
        gui += statSeconds(proc + "/task/" + std::to_string(program) + "/stat") - gui0;
        process += statSeconds(proc + "/stat") - process0;
        const EcuCounts counts1 = readCounts(countsFile);
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stopProcess(program);
        stopProcess(ecu);
        cleanUp();
        if (!counts0.ok || !counts1.ok)
        {
            state.SkipWithError("the simulated ECU kept no counts");
            return;
        }
        // Each record is one request frame in and one answer frame out; a count that differs from the
        // wire's counts something else than records, and every figure a record would be wrong.
        const double served = counts1.records - counts0.records;
        const double framesIn = counts1.frameEndsIn - counts0.frameEndsIn;
        const double framesOut = counts1.frameEndsOut - counts0.frameEndsOut;
        if (served <= 0 || std::abs(framesIn - served) > FramesInFlight ||
            std::abs(framesOut - served) > FramesInFlight)
        {
            char why[200];
            std::snprintf(
                why, sizeof why,
                "records counted %.0f, frames on the wire %.0f in and %.0f out: the counts disagree", served,
                framesIn, framesOut);
            state.SkipWithError(why);
            return;
        }
        records += served;
        ecuBytes += counts1.bytesOut - counts0.bytesOut;
    }
    state.counters["gui_busy_pct"] = elapsed > 0 ? 100.0 * gui / elapsed : 0.0;
    state.counters["process_cpu_pct"] = elapsed > 0 ? 100.0 * process / elapsed : 0.0;
    state.counters["ecu_share_of_wire"] = elapsed > 0 ? ecuBytes / elapsed / wireBytesPerSecond : 0.0;
    // What a record costs the GUI thread, the figure that tells whether it keeps up at a faster line.
    state.counters["records_per_s"] = elapsed > 0 ? records / elapsed : 0.0;
    state.counters["gui_ms_per_record"] = records > 0 ? 1e3 * gui / records : 0.0;
}
BENCHMARK(FirstStartDashboardOnline)->Arg(19200)->Arg(115200)->Iterations(3)->Unit(benchmark::kSecond);

} // namespace
