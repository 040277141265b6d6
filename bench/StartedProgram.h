// The real program started as a user starts it, for the benchmarks that watch it from outside: a writable
// root filled as on the first start, and its main window looked for on the display. The including file
// defines QUOR_SOURCE_DIR, QUOR_PROGRAM and QUOR_SAMPLE_TOOL.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace startedprogram {

inline std::string run(const std::string& command)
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

/// A writable root filled as on the first start, with the ECU on `port` when one is named; the sample
/// log's path.
inline std::string freshRoot(std::string& root, const std::string& port = {})
{
    root = run("mktemp -d /tmp/quorstart.XXXXXX");
    if (root.empty())
        return {};
    // The program folder beside the binary holds the shipped files, as "make run" leaves it.
    const std::string program = std::string(QUOR_PROGRAM).substr(0, std::string(QUOR_PROGRAM).rfind('/'));
    run("mkdir -p '" + program + "/config' && for f in '" QUOR_SOURCE_DIR "'/resources/config/*; do [ -e '" +
        program + "/config/'$(basename $f) ] || cp -r $f '" + program + "/config/'; done; [ -e '" + program +
        "/graphics' ] || cp -r '" QUOR_SOURCE_DIR "/resources/graphics' '" + program + "/graphics'; echo ok");
    return run("bash '" QUOR_SOURCE_DIR "/scripts/first-run.sh' '" + root + "' '" QUOR_SAMPLE_TOOL "' '" +
               port + "'");
}

/// The process id a window names in its _NET_WM_PID property; 0 without one.
inline unsigned long windowPid(Display* display, Window window)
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
inline bool isMainWindow(Display* display, Window window, pid_t pid, int depth)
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
inline bool waitForMainWindow(pid_t pid, double seconds)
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

/// Starts the program on the root, playing `log` when one is named, its output dropped (the program's own
/// chatter would mix with the figures); its process id, negative when it could not be started.
inline pid_t startProgram(const std::string& root, const std::string& log = {})
{
    const pid_t child = fork();
    if (child == 0)
    {
        setenv("QUORDIR_RW", root.c_str(), 1);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        if (log.empty())
            execl(QUOR_PROGRAM, QUOR_PROGRAM, static_cast<char*>(nullptr));
        else
            execl(QUOR_PROGRAM, QUOR_PROGRAM, "-play", log.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

/// Ends a started process: asked first, killed when it has not ended within ten seconds.
inline void stopProcess(pid_t child)
{
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i)
        usleep(100000);
    if (waitpid(child, &status, WNOHANG) == 0)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
}

} // namespace startedprogram
