// Start to main window: the time from exec of the program, as "make run" starts it (a writable root
// filled as on the first start, the sample log replayed with -play), until its main window "QuorDesk" is
// mapped on the display. "Fresh" gives every start a new root (the first run's work: databases and
// settings made); "Again" starts on the same root (the second run). Needs a display: the window is looked
// for every 5 ms on the display itself (a top-level window of the child's process, named "QuorDesk" and
// viewable), so the figure is within 5 ms of the mapping.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        if (pclose(pipe) != 0)
            out.clear();
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

/// A writable root filled as on the first start; the sample log's path.
std::string freshRoot(std::string& root)
{
    root = run("mktemp -d /tmp/quorstart.XXXXXX");
    if (root.empty())
        return {};
    // The program folder beside the binary holds the shipped files, as "make run" leaves it.
    const std::string program = std::string(QUOR_PROGRAM).substr(0, std::string(QUOR_PROGRAM).rfind('/'));
    run("mkdir -p '" + program + "/config' && for f in '" QUOR_SOURCE_DIR "'/resources/config/*; do [ -e '" +
        program + "/config/'$(basename $f) ] || cp -r $f '" + program + "/config/'; done; [ -e '" + program +
        "/graphics' ] || cp -r '" QUOR_SOURCE_DIR "/resources/graphics' '" + program + "/graphics'; echo ok");
    return run("bash '" QUOR_SOURCE_DIR "/scripts/first-run.sh' '" + root + "' '" QUOR_SAMPLE_TOOL "'");
}

/// The process id a window names in its _NET_WM_PID property; 0 without one.
unsigned long windowPid(Display* display, Window window)
{
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1)
        pid = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return pid;
}

/// True when `window` or a child of it (a window manager's frame holds the program's window) is the
/// process's viewable window named "QuorDesk".
bool isMainWindow(Display* display, Window window, pid_t pid, int depth)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name)
    {
        const bool named = std::string(name) == "QuorDesk";
        XFree(name);
        if (named && windowPid(display, window) == static_cast<unsigned long>(pid))
            return true;
    }
    if (depth == 0)
        return false;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(display, window, &root, &parent, &children, &count))
    {
        for (unsigned i = 0; i < count && !found; ++i)
            found = isMainWindow(display, children[i], pid, depth - 1);
        if (children)
            XFree(children);
    }
    return found;
}

/// Waits up to `seconds` for the process's main window to be viewable, looking every 5 ms.
bool waitForMainWindow(pid_t pid, double seconds)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // A window that goes away between the listing and the look is no error of the benchmark's.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool found = false;
    while (!found && std::chrono::steady_clock::now() < end)
    {
        Window root = DefaultRootWindow(display);
        Window rootOut = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, root, &rootOut, &parent, &children, &count))
        {
            for (unsigned i = 0; i < count && !found; ++i)
                found = isMainWindow(display, children[i], pid, 1);
            if (children)
                XFree(children);
        }
        if (!found)
            usleep(5000);
    }
    XCloseDisplay(display);
    return found;
}

/// Starts the program on the root and returns the seconds until its main window is mapped; negative when
/// it did not come up.
double startOnce(const std::string& root, const std::string& sample)
{
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        setenv("QUORDIR_RW", root.c_str(), 1);
        // The program's own chatter would mix with the figures.
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        execl(QUOR_PROGRAM, QUOR_PROGRAM, "-play", sample.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0)
        return -1;
    const bool found = waitForMainWindow(child, 60);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    kill(child, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i)
        usleep(100000);
    if (waitpid(child, &status, WNOHANG) == 0)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    return found ? seconds : -1;
}

void BM_StartToMainWindowFresh(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::string root;
        const std::string sample = freshRoot(root);
        state.ResumeTiming();
        const double seconds = sample.empty() ? -1 : startOnce(root, sample);
        if (seconds < 0)
        {
            state.SkipWithError("the main window did not come up");
            break;
        }
        state.SetIterationTime(seconds);
        run("rm -rf '" + root + "'");
    }
}
BENCHMARK(BM_StartToMainWindowFresh)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_StartToMainWindowAgain(benchmark::State& state)
{
    std::string root;
    const std::string sample = freshRoot(root);
    // The first start fills the root; the measured ones find it filled.
    if (sample.empty() || startOnce(root, sample) < 0)
    {
        state.SkipWithError("the first start failed");
        return;
    }
    for (auto _ : state)
    {
        const double seconds = startOnce(root, sample);
        if (seconds < 0)
        {
            state.SkipWithError("the main window did not come up");
            break;
        }
        state.SetIterationTime(seconds);
    }
    run("rm -rf '" + root + "'");
}
BENCHMARK(BM_StartToMainWindowAgain)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
