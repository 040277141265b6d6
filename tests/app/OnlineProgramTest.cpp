// The real program online, as a user starts it: a fresh writable root filled by the first-run script with
// the port of the simulated ECU (the sample description's pages behind a pseudo-terminal), the ECU already
// named in the working-folder database. The program connects, its start-up group shows the VE table
// editor, and keys typed into that window through the display's keyboard change the ECU's page RAM and
// burn it into flash.
#include "config/LogDirManager.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/SampleEcu.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitBounds.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/textfile.h>
#include <wx/xml/xml.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

/// The table's last data row comes first on the screen: Home puts the cursor on data row 13, column 0.
constexpr size_t HomeCellOffset = 13 * 16 + 0;

/// The sample description's constants as an MSQ export keeps them: the page (in the ECU's order), the
/// first byte, the count of bytes, the physical value's scale, translation and shown precision.
struct SampleTuneItem
{
    const char* name;
    int page;
    int offset;
    int count;
    double scale;
    double translate;
    double tolerance;
};
constexpr SampleTuneItem SampleTuneItems[] = {
    {"veTable", 0, 0, 224, 1, 0, 0.5},         {"rpmBinsVE", 0, 224, 16, 100, 0, 0.5},
    {"mapBinsVE", 0, 240, 14, 1, 0, 0.5},      {"lambdaTable", 1, 0, 64, 0.00390625, 73, 0.0005},
    {"rpmBinsLambda", 1, 64, 8, 100, 0, 0.5},  {"mapBinsLambda", 1, 72, 8, 1, 0, 0.5},
    {"sparkTable", 2, 0, 144, 0.25, 0, 0.005}, {"rpmBinsSpark", 2, 144, 12, 100, 0, 0.5},
    {"mapBinsSpark", 2, 156, 12, 1, 0, 0.5},
};

std::string fileText(const wxString& path)
{
    std::ifstream in(path.ToStdString());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Finished
{
    int status = -1;
    std::string output;
};

/// Runs a program to its end (bounded) and returns its exit status and standard output.
Finished runToEnd(const std::vector<std::string>& args, int timeoutMs = 60000)
{
    Finished result;
    int out[2];
    if (::pipe(out) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0)
    {
        ::close(out[0]);
        return result;
    }
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;)
    {
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(out[0], buffer, sizeof buffer)) > 0)
            result.output.append(buffer, static_cast<size_t>(got));
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(out[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(got));
    ::close(out[0]);
    result.status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

/// Polls `condition` until it holds or `timeoutMs` has passed (a plain tree's bound: the started program
/// of an instrumented tree is given as many times longer as its code runs slower).
bool pollUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitbounds::generousMs(timeoutMs));
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

/// The program started in the background with its writable root; stopped when the test ends.
class RunningProgram
{
public:
    /// The program's home is `home`: the ECU folders it makes there stay out of the user's.
    RunningProgram(const wxString& program, const wxString& root, const wxString& home,
                   const wxString& output)
    {
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry)
        {
            const std::string text(*entry);
            if (text.rfind("QUORDIR_RW=", 0) != 0 && text.rfind("HOME=", 0) != 0)
                env.push_back(text);
        }
        env.push_back("QUORDIR_RW=" + root.ToStdString());
        env.push_back("HOME=" + home.ToStdString());
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(&entry[0]);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const std::string path = program.ToStdString();
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningProgram() { stop(); }

    pid_t pid() const { return m_pid; }
    bool running()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_pid = -1;
            return false;
        }
        return true;
    }
    void stop()
    {
        if (!running())
            return;
        ::kill(m_pid, SIGTERM);
        if (!pollUntil([this] { return !running(); }, 20000))
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
};

/// The program's log files of the root, joined.
std::string programLogOf(const wxString& root)
{
    std::string all;
    wxArrayString files;
    wxDir::GetAllFiles(root + "/logs", &files, "filelog-*.log", wxDIR_FILES);
    for (const wxString& file : files)
    {
        std::ifstream in(file.ToStdString());
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

/// `what` went wrong, followed by the tail of the program's log for the failure message.
std::string withLogTail(const wxString& root, const std::string& what)
{
    std::string log = programLogOf(root);
    if (log.size() > 6000)
        log = log.substr(log.size() - 6000);
    return what + "\n--- program log tail ---\n" + log;
}

/// Waits (60 s at most, in a plain tree) until the program's log tells that it connected to the ECU; whether
/// it did.
bool untilConnected(const wxString& root)
{
    return pollUntil(
        [&] { return programLogOf(root).find("DEVICE CONNECTED SUCCESSFULLY") != std::string::npos; }, 60000);
}

/// Waits (60 s at most, in a plain tree) until the program's window has not shown a dashboard group again for
/// two seconds, as the log tells; whether it settled so. The window rebuilds its dashboard for the ECU after
/// the connection, and a loaded machine may bring that late.
bool untilDashboardSettles(const wxString& root)
{
    auto groupShows = [&] {
        const std::string log = programLogOf(root);
        size_t count = 0;
        for (size_t at = log.find("GaugeGroupManager::OnShowGroup"); at != std::string::npos;
             at = log.find("GaugeGroupManager::OnShowGroup", at + 1))
            ++count;
        return count;
    };
    size_t shows = groupShows();
    auto since = std::chrono::steady_clock::now();
    return pollUntil(
        [&] {
            const size_t now = groupShows();
            if (now != shows)
            {
                shows = now;
                since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since >= std::chrono::seconds(2);
        },
        60000);
}

/// A mapped window of the process with exactly that title, as xdotool finds it; empty when there is none.
std::string mappedWindowOf(pid_t pid, const std::string& title)
{
    // "--all": without it xdotool takes a window matching any one of the criteria, any window of the pid.
    const Finished found = runToEnd({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                     std::to_string(pid), "--name", "^" + title + "$"},
                                    20000);
    if (found.status != 0)
        return std::string();
    return found.output.substr(0, found.output.find('\n'));
}

/// The program beside its read-only files, as the build folder holds it; the folder's path.
wxString installProgram(const wxString& work)
{
    const wxString repo = QUOR_SOURCE_DIR;
    const wxString app = work + "/app";
    if (!wxFileName::Mkdir(app + "/config", 0700, wxPATH_MKDIR_FULL) ||
        ::symlink(QUORDESK_PROGRAM, (app + "/quordesk").c_str()) != 0 ||
        ::symlink((repo + "/resources/graphics").c_str(), (app + "/graphics").c_str()) != 0)
        return wxString();
    wxArrayString shipped;
    wxDir::GetAllFiles(repo + "/resources/config", &shipped, wxEmptyString, wxDIR_FILES);
    for (const wxString& file : shipped)
        if (!wxCopyFile(file, app + "/config/" + wxFileName(file).GetFullName()))
            return wxString();
    return app;
}

/// Names the simulated ECU in the root's working-folder database, so the program asks nothing about it.
bool nameTheEcu(const wxString& root)
{
    LogDirManager::Scope fresh;
    LogDirManager::SetDbPath(root + "/config/");
    FirmwareInfo ecuIdentity;
    ecuIdentity.setSerialNumber(SimK7Ecu::SerialText);
    const long serial = std::max(0L, ecuIdentity.getSerialNumberAsLong());
    return LogDirManager::insertSerialNumber(static_cast<unsigned>(serial), "sim_car", "", -1);
}

struct Geometry
{
    int x = 0, y = 0, width = 0, height = 0;
};

/// A window's place on the screen as xdotool reports it.
Geometry geometryOf(const std::string& window)
{
    Geometry g;
    const Finished shell = runToEnd({"xdotool", "getwindowgeometry", "--shell", window}, 20000);
    std::istringstream lines(shell.output);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X")
            g.x = value;
        else if (key == "Y")
            g.y = value;
        else if (key == "WIDTH")
            g.width = value;
        else if (key == "HEIGHT")
            g.height = value;
    }
    return g;
}

/// The screen reader of the end-to-end tests (tests/app/xscreen.py) with the system's own Python.
std::vector<std::string> xscreen(std::vector<std::string> args)
{
    const std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    args.insert(args.begin(), {python, std::string(QUOR_SOURCE_DIR) + "/tests/app/xscreen.py"});
    return args;
}

/// The window manager of the display, started when none runs yet (a second one would end at once).
class WindowManager
{
public:
    WindowManager()
    {
        char* argv[] = {const_cast<char*>("openbox"), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&m_pid, "openbox", &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~WindowManager()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    bool started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

/// The root window's pixels, as xscreen.py shoots them ("P6" PPM).
struct Shot
{
    int width = 0, height = 0;
    std::string pixels;

    bool take(const wxString& file)
    {
        if (runToEnd(xscreen({"shot", file.ToStdString()}), 30000).status != 0)
            return false;
        std::ifstream in(file.ToStdString(), std::ios::binary);
        std::string magic;
        int depth = 0;
        in >> magic >> width >> height >> depth;
        in.get();
        pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return magic == "P6" && pixels.size() >= size_t(width) * height * 3;
    }
    bool black(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        const size_t i = (size_t(y) * width + x) * 3;
        return pixels[i] == 0 && pixels[i + 1] == 0 && pixels[i + 2] == 0;
    }
    /// Pixels within 12 of the colour inside the rectangle.
    int count(const Geometry& r, int red, int green, int blue) const
    {
        int found = 0;
        for (int y = std::max(0, r.y); y < std::min(height, r.y + r.height); ++y)
            for (int x = std::max(0, r.x); x < std::min(width, r.x + r.width); ++x)
            {
                const size_t i = (size_t(y) * width + x) * 3;
                found += std::abs((unsigned char)pixels[i] - red) <= 12 &&
                         std::abs((unsigned char)pixels[i + 1] - green) <= 12 &&
                         std::abs((unsigned char)pixels[i + 2] - blue) <= 12;
            }
        return found;
    }
};

/// Whether the black rows starting at (x, y) are the "Start here" page's banner strip rather than a
/// dashboard's canvas: the strip is a band of black that ends within a few hundred rows in a row of the
/// page's plain light-grey gradient across its width, which a dashboard page never shows.
bool welcomeStrip(const Shot& shot, int x, int y)
{
    int end = y;
    while (end < y + 200 && shot.black(x + 4, end))
        ++end;
    if (end == y + 200)
        return false;
    const auto lightGrey = [&](int px, int py) {
        const size_t i = (size_t(py) * shot.width + px) * 3;
        const int r = (unsigned char)shot.pixels[i], g = (unsigned char)shot.pixels[i + 1],
                  b = (unsigned char)shot.pixels[i + 2];
        return std::min({r, g, b}) >= 160 && std::max({r, g, b}) - std::min({r, g, b}) <= 6;
    };
    for (int row = end; row < std::min(end + 10, shot.height); ++row)
    {
        int grey = 0, all = 0;
        for (int px = x; px < std::min(x + 400, shot.width); ++px, ++all)
            grey += lightGrey(px, row);
        if (all > 0 && grey * 5 >= all * 4)
            return true;
    }
    return false;
}

/// Where the table editor of the start-up group lies on the screen: the group's page is the black
/// canvas below the main window's tab strip (its first rows of black along the window's left side),
/// the editor at its stored place there (8, 246, 600 x 370 of the 1024-pixel reference, scaled to the
/// screen's width). Empty when the page is not on the screen; the "Start here" page, whose banner is a
/// black strip too, is no dashboard page.
Geometry tablePlace(const Shot& shot, const Geometry& main)
{
    const double ratio = shot.width / 1024.0;
    for (int y = main.y; y < main.y + main.height - 40; ++y)
        for (int x = main.x; x < main.x + 12; ++x)
        {
            bool canvas = true;
            for (int below = 0; below < 8 && canvas; ++below)
                canvas = shot.black(x, y + below) && shot.black(x + 4, y + below);
            if (canvas && welcomeStrip(shot, x, y))
                return {};
            if (canvas)
                return {x + int(8 * ratio + 0.5), y + int(246 * ratio + 0.5), int(600 * ratio),
                        int(370 * ratio)};
        }
    return {};
}

/// The marking the table shows: unsent cells carry red digits, unburnt ones blue, burnt ones black.
enum class Marking
{
    Burnt,
    Unburnt,
    Unsent
};

const char* nameOf(Marking marking)
{
    return marking == Marking::Unsent ? "unsent" : marking == Marking::Unburnt ? "unburnt" : "burnt";
}

Marking markingOf(const Shot& shot, const Geometry& table)
{
    // A cell's number in a colour is a few dozen pixels; single pixels of anti-aliasing are not.
    if (shot.count(table, 255, 0, 0) >= 20)
        return Marking::Unsent;
    if (shot.count(table, 0, 0, 220) >= 20)
        return Marking::Unburnt;
    return Marking::Burnt;
}

/// Finds the start-up group's table editor in the main window of the program, clicks into it and puts
/// its cursor on the first cell with Home; the table's place, empty when it never showed.
Geometry focusTable(pid_t pid, const wxString& shotFile)
{
    Geometry table;
    pollUntil(
        [&] {
            const std::string main = mappedWindowOf(pid, "QuorDesk");
            Shot shot;
            if (main.empty() || !shot.take(shotFile))
                return false;
            table = tablePlace(shot, geometryOf(main));
            // The grid is drawn once the page is read: its cells are no longer the canvas's black.
            return table.width > 0 && shot.count(table, 0, 0, 0) < table.width * table.height / 2;
        },
        60000);
    if (table.width == 0)
        return table;
    runToEnd({"xdotool", "mousemove", "--sync", std::to_string(table.x + table.width / 2),
              std::to_string(table.y + table.height / 2), "click", "1"});
    runToEnd({"xdotool", "key", "--delay", "100", "Home"});
    return table;
}

} // namespace

TEST(OnlineProgram, PointerKeysInTheVeTableOfTheStartedProgramReachTheEcuAndItsFlash)
{
    ASSERT_EQ(runToEnd({"xdotool", "version"}).status, 0) << "xdotool is needed (scripts/install-deps.sh)";
    TempDir work;
    const wxString repo = QUOR_SOURCE_DIR;
    const wxString root = work.path() + "/root";

    const wxString app = installProgram(work.path());
    ASSERT_FALSE(app.empty());

    SimK7Ecu ecu;
    loadSamplePages(ecu);
    const std::vector<unsigned char> page = samplePage(SamplePages[0]);
    ASSERT_TRUE(ecu.startPty());

    // The first start's root with the ECU's port in the settings.
    const Finished filled = runToEnd({"bash", (repo + "/scripts/first-run.sh").ToStdString(),
                                      root.ToStdString(), QUORDESK_SAMPLE_LOG_TOOL, ecu.slavePath()});
    ASSERT_EQ(filled.status, 0) << filled.output;
    // The link waits 10 ms for a realtime record by default, less than the simulator's record takes on
    // the line: the user's longer wait goes into the settings' root section (its first lines).
    const wxString settings = root + "/config/v7azu.cfg";
    const std::string before = TempDir::read(settings);
    ASSERT_FALSE(before.empty());
    std::ofstream(settings.ToStdString()) << "timeout=200\n" << before;

    // The ECU is known by name, so the program asks nothing when it connects.
    ASSERT_TRUE(nameTheEcu(root));

    // The keys go to the display's focused window: no other test may move the focus meanwhile.
    DisplayInputLock turn;
    RunningProgram program(app + "/quordesk", root, work.path(), work.path() + "/out.txt");
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(untilConnected(root)) << withLogTail(root, "the program never connected");

    // The start-up group is docked in the main window: its table editor is clicked into there. The
    // page is read once the ECU is up; the key edit then starts from the ECU's own value.
    ASSERT_GT(focusTable(program.pid(), work.path() + "/shot.ppm").width, 0)
        << withLogTail(root, "no VE table");
    ASSERT_TRUE(program.running());
    ASSERT_EQ(runToEnd({"xdotool", "key", "--delay", "100", "e"}).status, 0);
    const unsigned char was = page[HomeCellOffset];
    ASSERT_TRUE(pollUntil([&] { return ecu.pageRam(0)[HomeCellOffset] != was; }, 60000))
        << withLogTail(root, "the key edit never reached the ECU");
    EXPECT_EQ(ecu.pageRam(0)[HomeCellOffset], was + 1);
    EXPECT_EQ(ecu.pageFlash(0)[HomeCellOffset], was) << "an edit is not burnt before the user asks";
    std::vector<unsigned char> expected = page;
    expected[HomeCellOffset] = static_cast<unsigned char>(was + 1);
    EXPECT_EQ(ecu.pageRam(0), expected) << "only the cell under the cursor changes";
    for (size_t other = 1; other < std::size(SamplePages); ++other)
        EXPECT_EQ(ecu.pageRam(other), samplePage(SamplePages[other])) << "page " << other;

    const int burnsBefore = ecu.burns();
    ASSERT_EQ(runToEnd({"xdotool", "key", "alt+b"}).status, 0);
    ASSERT_TRUE(pollUntil([&] { return ecu.burns() > burnsBefore; }, 60000))
        << withLogTail(root, "Alt+B never burnt");
    EXPECT_EQ(ecu.pageFlash(0), expected);
    EXPECT_TRUE(program.running());
    EXPECT_EQ(programLogOf(root).find("WidgetFactoryManager: no"), std::string::npos)
        << "a gauge was not built";

    program.stop();
    ecu.stop();
}

// The core job as a tuner does it, through the window only, with a window manager on the display: the
// program started as "make run PORT=" starts it on a fresh root with the settings' defaults, the simulated
// ECU on a pseudo-terminal paced at the line rate and moved to the rate the program asks for. It connects
// within seconds and polls realtime near the wire's limit; a VE cell is edited, undone, sent, edited
// again and burnt, the ECU's RAM and flash and the grid's marking checked after every step; the cable is
// pulled with an edit unsent, and after the reconnection the question of the changed configuration is on
// top with the keyboard; its answer writes the edit into the ECU's RAM, where it waits unburnt.
TEST(OnlineProgram, PointerTheCoreJobEditUndoSendBurnAndAPulledCable)
{
    ASSERT_EQ(runToEnd({"xdotool", "version"}).status, 0) << "xdotool is needed (scripts/install-deps.sh)";
    ASSERT_EQ(runToEnd({"openbox", "--version"}).status, 0) << "openbox is needed (scripts/install-deps.sh)";
    TempDir work;
    const wxString repo = QUOR_SOURCE_DIR;
    const wxString root = work.path() + "/root";
    const wxString app = installProgram(work.path());
    ASSERT_FALSE(app.empty());

    SimK7Ecu ecu;
    loadSamplePages(ecu);
    ecu.setOwnProcessor(true);
    ASSERT_TRUE(ecu.isPaced());
    ASSERT_TRUE(ecu.startPty());
    // The port the settings name follows the ECU's line as a cable plugged into the same socket does.
    const std::string port = (work.path() + "/ttyECU").ToStdString();
    ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);

    const Finished filled = runToEnd({"bash", (repo + "/scripts/first-run.sh").ToStdString(),
                                      root.ToStdString(), QUORDESK_SAMPLE_LOG_TOOL, port});
    ASSERT_EQ(filled.status, 0) << filled.output;
    ASSERT_TRUE(nameTheEcu(root));

    DisplayInputLock turn;
    WindowManager windowManager;
    ASSERT_TRUE(windowManager.started());
    const auto started = std::chrono::steady_clock::now();
    RunningProgram program(app + "/quordesk", root, work.path(), work.path() + "/out.txt");
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(untilConnected(root)) << withLogTail(root, "the program never connected");
    const double connectSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The program's own start is part of it; a loaded machine stretches both.
    EXPECT_LT(connectSeconds, 30.0) << "connected only after " << connectSeconds << " s";

    const wxString shotFile = work.path() + "/shot.ppm";
    const Geometry table = focusTable(program.pid(), shotFile);
    ASSERT_GT(table.width, 0) << withLogTail(root, "no VE table in the main window");
    // Realtime once the pages are read and shown, over four seconds, against what the wire carries at the
    // rate in use: the record and its one-byte request, ten bits a byte. The floor catches a link that
    // stalls or waits out time-outs while a busy machine may hold the program back; the share itself is
    // printed (the device-link benchmark measures it against the wire's limit).
    const int servedBefore = ecu.realtimeServed();
    const auto from = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    const double perSecond = (ecu.realtimeServed() - servedBefore) / seconds;
    const double wire = ecu.baudRate() / 10.0 / (75 + 1);
    std::cout << "realtime: " << perSecond << " records/s at " << ecu.baudRate() << " baud, "
              << 100.0 * perSecond / wire << " % of the wire; connected after " << connectSeconds << " s\n";
    EXPECT_GE(perSecond, 0.6 * wire) << "at " << ecu.baudRate() << " baud";

    // The window rebuilds its dashboard for the ECU after the connection (a loaded machine may bring that
    // late): the keys go to the table once no group has been shown again for two seconds.
    ASSERT_TRUE(untilDashboardSettles(root)) << withLogTail(root, "the dashboard never settled");
    ASSERT_GT(focusTable(program.pid(), shotFile).width, 0) << withLogTail(root, "the VE table went");

    const std::vector<unsigned char> page = samplePage(SamplePages[0]);
    const unsigned char was = page[HomeCellOffset];
    auto ram = [&] { return ecu.pageRam(0)[HomeCellOffset]; };
    auto flash = [&] { return ecu.pageFlash(0)[HomeCellOffset]; };
    auto markingNow = [&] {
        Shot shot;
        return shot.take(shotFile) ? markingOf(shot, table) : Marking::Burnt;
    };
    // Each step: the keys, then the ECU's RAM and flash and the grid's marking as awaited.
    struct Step
    {
        const char* what;
        std::vector<std::string> keys;
        int ram;
        int flash;
        Marking marking;
    };
    // Online an edit and its undo go to the ECU at once; Send then has nothing left to write.
    const Step steps[] = {
        {"edit", {"e"}, was + 1, was, Marking::Unburnt},
        {"undo", {"u"}, was, was, Marking::Burnt},
        {"edit again", {"e"}, was + 1, was, Marking::Unburnt},
        {"send", {"alt+w"}, was + 1, was, Marking::Unburnt},
        {"burn", {"alt+b"}, was + 1, was + 1, Marking::Burnt},
    };
    const int writesBefore = ecu.writesApplied();
    for (const Step& step : steps)
    {
        std::vector<std::string> command = {"xdotool", "key", "--delay", "150"};
        command.insert(command.end(), step.keys.begin(), step.keys.end());
        ASSERT_EQ(runToEnd(command).status, 0);
        Marking seen = Marking::Burnt;
        const bool reached = pollUntil(
            [&] {
                return ram() == step.ram && flash() == step.flash && (seen = markingNow()) == step.marking;
            },
            60000);
        EXPECT_TRUE(reached) << step.what << ": RAM " << int(ram()) << " (awaited " << step.ram << "), flash "
                             << int(flash()) << " (awaited " << step.flash << "), the grid shows "
                             << nameOf(seen) << " (awaited " << nameOf(step.marking) << ")";
        if (!reached)
            break;
    }
    ASSERT_FALSE(HasFailure()) << withLogTail(root, "the edit road failed");
    EXPECT_EQ(ecu.writesApplied() - writesBefore, 3) << "each edit and the undo are written once";
    std::vector<unsigned char> expected = page;
    expected[HomeCellOffset] = static_cast<unsigned char>(was + 1);
    EXPECT_EQ(ecu.pageRam(0), expected) << "only the cell under the cursor changed";

    // The cable is pulled; an edit made while the link looks for the ECU is kept, red, unwritten.
    ecu.pullCable();
    ASSERT_TRUE(pollUntil(
        [&] { return programLogOf(root).find("Device Disconnected!") != std::string::npos; }, 60000))
        << withLogTail(root, "the pulled cable was not noticed");
    ASSERT_EQ(runToEnd({"xdotool", "key", "e"}).status, 0);
    ASSERT_TRUE(pollUntil([&] { return markingNow() == Marking::Unsent; }, 60000))
        << withLogTail(root, "the offline edit is not shown unsent");
    EXPECT_EQ(ram(), was + 1);

    // Plugged in again: the same ECU is back, and the program asks of the kept edit, on top and with the
    // keyboard.
    ASSERT_TRUE(ecu.plugCable());
    ASSERT_EQ(::unlink(port.c_str()), 0);
    ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
    std::string question;
    ASSERT_TRUE(
        pollUntil([&] { return !(question = mappedWindowOf(program.pid(), "Config")).empty(); }, 90000))
        << withLogTail(root,
                       "no question after the reconnection; the ECU at " + std::to_string(ecu.baudRate()) +
                           " baud, its line at " + std::to_string(ecu.lineRate()) + ", bytes in " +
                           std::to_string(ecu.bytesReceived()) + ", out " + std::to_string(ecu.bytesSent()));
    std::string active;
    EXPECT_TRUE(pollUntil(
        [&] {
            const Finished found = runToEnd({"xdotool", "getactivewindow"});
            active = found.output.substr(0, found.output.find('\n'));
            return active == question;
        },
        20000))
        << "the question " << question << " does not have the keyboard; the active window is " << active;
    // Its preselected answer, "Write changes to ECU", writes the changes into the ECU's RAM; the burn is
    // the user's: the flash keeps the burnt value and the cell shows unburnt.
    const int burnsBeforeAnswer = ecu.burns();
    ASSERT_EQ(runToEnd({"xdotool", "key", "Return"}).status, 0);
    EXPECT_TRUE(pollUntil([&] { return ram() == was + 2; }, 60000))
        << withLogTail(root, "the answer did not write the edit: RAM " + std::to_string(ram()));
    EXPECT_TRUE(pollUntil([&] { return markingNow() == Marking::Unburnt; }, 60000))
        << "the grid after the write";
    EXPECT_EQ(flash(), was + 1) << "the answer burnt the write";
    EXPECT_EQ(ecu.burns(), burnsBeforeAnswer) << "the answer burnt the write";
    EXPECT_TRUE(program.running());

    // The tune is kept: File > Save Config file through the file chooser writes the ECU's identity (the
    // sample description has no items of the configuration file's format).
    const wxString kept = work.path() + "/kept.quorcfg";
    // F10 opens the File menu; its eighth item is "Save Config file" (mnemonics shared by two items
    // only select, so the arrow keys go there).
    std::vector<std::string> toSave = {"xdotool", "key", "--delay", "200", "F10"};
    toSave.insert(toSave.end(), 8, "Down");
    toSave.push_back("Return");
    ASSERT_EQ(runToEnd(toSave).status, 0);
    std::string chooser;
    ASSERT_TRUE(
        pollUntil([&] { return !(chooser = mappedWindowOf(program.pid(), "Save config")).empty(); }, 30000))
        << withLogTail(root, "File > Save Config file opened no file chooser");
    ASSERT_EQ(runToEnd({"xdotool", "key", "--delay", "100", "ctrl+a"}).status, 0);
    ASSERT_EQ(runToEnd({"xdotool", "type", "--delay", "20", kept.ToStdString()}).status, 0);
    ASSERT_EQ(runToEnd({"xdotool", "key", "Return"}).status, 0);
    ASSERT_TRUE(pollUntil(
        [&] {
            return fileText(kept).find(std::string("# SerialNumber: ") + SimK7Ecu::SerialText) !=
                   std::string::npos;
        },
        30000))
        << withLogTail(root, "the chosen file does not name the ECU:\n" + fileText(kept));
    // Tools > MSQ export, the seventh item of Tools, names its file in a box; the export holds every
    // constant of the description, read back item by item against the ECU's RAM. Tools opens by its
    // mnemonic, which selects its first item (the description's own menus come before it on the bar).
    std::vector<std::string> toExport = {"xdotool", "key", "--delay", "200", "alt+t"};
    toExport.insert(toExport.end(), 6, "Down");
    toExport.push_back("Return");
    ASSERT_EQ(runToEnd(toExport).status, 0);
    wxString msq;
    ASSERT_TRUE(pollUntil(
        [&] {
            wxArrayString found;
            wxDir::GetAllFiles(root, &found, "*.msq");
            if (found.size() == 1 && !fileText(found[0]).empty() &&
                fileText(found[0]).find("</msq>") != std::string::npos)
                msq = found[0];
            return !msq.empty();
        },
        30000))
        << withLogTail(root, "Tools > MSQ export wrote no file");
    // The box naming the file is answered once it is up.
    EXPECT_TRUE(pollUntil([&] { return !mappedWindowOf(program.pid(), "Message").empty(); }, 30000))
        << "no box names the exported file";
    ASSERT_EQ(runToEnd({"xdotool", "key", "Return"}).status, 0);
    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load(msq));
    std::map<std::string, std::vector<double>> constants;
    for (wxXmlNode* pageNode = doc.GetRoot()->GetChildren(); pageNode; pageNode = pageNode->GetNext())
        for (wxXmlNode* node = pageNode->GetChildren(); node; node = node->GetNext())
            if (node->GetName() == "constant")
            {
                std::istringstream values(node->GetNodeContent().ToStdString());
                std::vector<double>& numbers = constants[node->GetAttribute("name").ToStdString()];
                double value = 0;
                while (values >> value)
                    numbers.push_back(value);
            }
    for (const SampleTuneItem& item : SampleTuneItems)
    {
        SCOPED_TRACE(item.name);
        ASSERT_EQ(constants.count(item.name), 1u) << "the constant is missing";
        const std::vector<double>& values = constants.at(item.name);
        ASSERT_EQ(values.size(), size_t(item.count));
        const std::vector<unsigned char> ram = ecu.pageRam(item.page);
        for (int i = 0; i < item.count; ++i)
            EXPECT_NEAR(values[i], (ram[item.offset + i] + item.translate) * item.scale, item.tolerance)
                << "element " << i;
    }
    EXPECT_EQ(constants.at("veTable")[HomeCellOffset], was + 2) << "the edit of the pulled cable is kept";

    program.stop();
    ecu.stop();
}

namespace {

/// What the started-program tests with a window manager stand on: the program installed in a work folder,
/// the simulated ECU with the sample pages on a pseudo-terminal and a processor of its own, a root the
/// first-run script filled with the ECU's port, the ECU named there, the display's input held and a window
/// manager on the display. Each step asserts: call prepare() through ASSERT_NO_FATAL_FAILURE.
struct StartedProgramWorld
{
    void prepare()
    {
        ASSERT_EQ(runToEnd({"xdotool", "version"}).status, 0)
            << "xdotool is needed (scripts/install-deps.sh)";
        ASSERT_EQ(runToEnd({"openbox", "--version"}).status, 0)
            << "openbox is needed (scripts/install-deps.sh)";
        app = installProgram(work.path());
        ASSERT_FALSE(app.empty());

        loadSamplePages(ecu);
        ecu.setOwnProcessor(true);
        ASSERT_TRUE(ecu.startPty());
        const wxString repo = QUOR_SOURCE_DIR;
        const Finished filled = runToEnd({"bash", (repo + "/scripts/first-run.sh").ToStdString(),
                                          root.ToStdString(), QUORDESK_SAMPLE_LOG_TOOL, ecu.slavePath()});
        ASSERT_EQ(filled.status, 0) << filled.output;
        ASSERT_TRUE(nameTheEcu(root));

        turn = std::make_unique<DisplayInputLock>();
        windowManager = std::make_unique<WindowManager>();
        ASSERT_TRUE(windowManager->started());
    }

    TempDir work;
    const wxString root = work.path() + "/root";
    wxString app;
    SimK7Ecu ecu;
    std::unique_ptr<DisplayInputLock> turn;
    std::unique_ptr<WindowManager> windowManager;
};

} // namespace

// An edit left unsent beside a write, through the window of the program started as "make run PORT="
// starts it, with the simulated ECU paced at the line rate: a VE cell is edited (written at once), the
// cell below it takes its value by Shift+Down and waits, red, for Send, and the first cell is written
// again. The read of the page that confirms the write comes and goes; the copied cell is still red and
// still the user's value, and Send writes it once.
TEST(OnlineProgram, PointerAnEditLeftUnsentOutlivesTheReadBackOfAWriteAndIsSentOnce)
{
    StartedProgramWorld world;
    ASSERT_NO_FATAL_FAILURE(world.prepare());
    ASSERT_TRUE(world.ecu.isPaced());
    TempDir& work = world.work;
    const wxString& root = world.root;
    const wxString& app = world.app;
    SimK7Ecu& ecu = world.ecu;
    RunningProgram program(app + "/quordesk", root, work.path(), work.path() + "/out.txt");
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(untilConnected(root)) << withLogTail(root, "the program never connected");

    // The keys go to the table once the dashboard has not been shown again for two seconds.
    ASSERT_TRUE(untilDashboardSettles(root)) << withLogTail(root, "the dashboard never settled");
    const wxString shotFile = work.path() + "/shot.ppm";
    const Geometry table = focusTable(program.pid(), shotFile);
    ASSERT_GT(table.width, 0) << withLogTail(root, "no VE table in the main window");

    const std::vector<unsigned char> page = samplePage(SamplePages[0]);
    // Shift+Down moves the cursor one shown row down, with the value: data row 12, column 0.
    constexpr size_t CopiedCellOffset = HomeCellOffset - 16;
    const unsigned char was = page[HomeCellOffset];
    ASSERT_NE(page[CopiedCellOffset], was + 1) << "the copy would change nothing";
    auto markingNow = [&] {
        Shot shot;
        return shot.take(shotFile) ? markingOf(shot, table) : Marking::Burnt;
    };
    const int writesBefore = ecu.writesApplied();
    auto press = [](const std::string& key) {
        return runToEnd({"xdotool", "key", "--delay", "150", key}).status == 0;
    };

    ASSERT_TRUE(press("e"));
    ASSERT_TRUE(pollUntil([&] { return ecu.pageRam(0)[HomeCellOffset] == was + 1; }, 60000))
        << withLogTail(root, "the edit never reached the ECU");
    ASSERT_TRUE(press("shift+Down"));
    ASSERT_TRUE(pollUntil([&] { return markingNow() == Marking::Unsent; }, 60000))
        << withLogTail(root, "the copied cell is not shown unsent");
    // Back on the first cell, a second write: its read-back comes after the copy whatever the machine's
    // pace, while the copy waits.
    ASSERT_TRUE(press("Up"));
    const int readsBefore = ecu.pageReads();
    ASSERT_TRUE(press("e"));
    ASSERT_TRUE(pollUntil([&] { return ecu.pageRam(0)[HomeCellOffset] == was + 2; }, 60000))
        << withLogTail(root, "the second edit never reached the ECU");

    // The write is confirmed by a read of its page; once the ECU has answered it and two more seconds of
    // realtime records have followed that answer on the line, the window has taken the page.
    ASSERT_TRUE(pollUntil([&] { return ecu.pageReads() > readsBefore; }, 60000))
        << withLogTail(root, "the written page was never read back");
    const int servedAtRead = ecu.realtimeServed();
    const int twoSeconds = int(2 * ecu.baudRate() / 10.0 / (75 + 1));
    ASSERT_TRUE(pollUntil([&] { return ecu.realtimeServed() - servedAtRead >= twoSeconds; }, 60000))
        << withLogTail(root, "realtime stopped after the read-back");
    EXPECT_STREQ(nameOf(markingNow()), nameOf(Marking::Unsent))
        << withLogTail(root, "the read-back took the unsent edit away");
    EXPECT_EQ(ecu.pageRam(0)[CopiedCellOffset], page[CopiedCellOffset]) << "the copy was sent unasked";
    EXPECT_EQ(ecu.writesApplied() - writesBefore, 2);

    // Send writes the copied cell, once; both cells then show unburnt.
    ASSERT_TRUE(press("alt+w"));
    EXPECT_TRUE(pollUntil(
        [&] { return ecu.pageRam(0)[CopiedCellOffset] == was + 1 && markingNow() == Marking::Unburnt; },
        60000))
        << withLogTail(root, "Send did not write the copied cell: RAM " +
                                 std::to_string(ecu.pageRam(0)[CopiedCellOffset]));
    EXPECT_EQ(ecu.writesApplied() - writesBefore, 3) << "each write goes once";
    std::vector<unsigned char> expected = page;
    expected[HomeCellOffset] = static_cast<unsigned char>(was + 2);
    expected[CopiedCellOffset] = static_cast<unsigned char>(was + 1);
    EXPECT_EQ(ecu.pageRam(0), expected) << "only the two cells changed";
    EXPECT_EQ(ecu.pageFlash(0), page) << "nothing was burnt";
    EXPECT_TRUE(program.running());

    program.stop();
    ecu.stop();
}

namespace {

/// How many times the program's log tells that it connected to the ECU.
size_t connectionsIn(const wxString& root)
{
    const std::string log = programLogOf(root);
    size_t count = 0;
    for (size_t at = log.find("DEVICE CONNECTED SUCCESSFULLY"); at != std::string::npos;
         at = log.find("DEVICE CONNECTED SUCCESSFULLY", at + 1))
        ++count;
    return count;
}

/// The text of the record of the ECU's unburnt bytes the program keeps in its root; empty when there is
/// none.
std::string unburntRecordIn(const wxString& root)
{
    wxArrayString files;
    if (wxDir::Exists(root))
        wxDir::GetAllFiles(root, &files, "unburnt-*.txt", wxDIR_FILES | wxDIR_DIRS);
    return files.empty() ? std::string() : fileText(files[0]);
}

} // namespace

// A program that ends without closing (killed, crashed, its power lost) while the ECU's RAM holds an edit
// that is not burnt: the next start still shows the cell unburnt, as the flash does not hold it. The
// record the program keeps of the unburnt bytes follows the edit while it runs, not only at its close.
TEST(OnlineProgram, PointerAnEditNotBurntIsShownUnburntAfterTheProgramWasKilled)
{
    StartedProgramWorld world;
    ASSERT_NO_FATAL_FAILURE(world.prepare());
    TempDir& work = world.work;
    const wxString& root = world.root;
    const wxString& app = world.app;
    SimK7Ecu& ecu = world.ecu;
    const wxString shotFile = work.path() + "/shot.ppm";
    const unsigned char was = samplePage(SamplePages[0])[HomeCellOffset];
    Geometry table;
    auto markingNow = [&] {
        Shot shot;
        return shot.take(shotFile) ? markingOf(shot, table) : Marking::Burnt;
    };
    {
        RunningProgram program(app + "/quordesk", root, work.path(), work.path() + "/out.txt");
        ASSERT_GT(program.pid(), 0);
        ASSERT_TRUE(untilConnected(root)) << withLogTail(root, "the program never connected");
        ASSERT_TRUE(untilDashboardSettles(root)) << withLogTail(root, "the dashboard never settled");
        table = focusTable(program.pid(), shotFile);
        ASSERT_GT(table.width, 0) << withLogTail(root, "no VE table in the main window");

        // The edit goes into the ECU's RAM at once and waits there, unburnt.
        ASSERT_EQ(runToEnd({"xdotool", "key", "--delay", "150", "e"}).status, 0);
        ASSERT_TRUE(pollUntil([&] { return ecu.pageRam(0)[HomeCellOffset] == was + 1; }, 60000))
            << withLogTail(root, "the edit never reached the ECU");
        const auto written = std::chrono::steady_clock::now();
        ASSERT_TRUE(pollUntil([&] { return markingNow() == Marking::Unburnt; }, 60000))
            << withLogTail(root, "the edit is not shown unburnt");

        // While the program runs, its record names the cell's flash byte ("page offset byte").
        const std::string line = " " + std::to_string(HomeCellOffset) + " " + std::to_string(int(was)) + "\n";
        ASSERT_TRUE(pollUntil([&] { return unburntRecordIn(root).find(line) != std::string::npos; }, 30000))
            << withLogTail(root,
                           "no record of the unburnt cell while the program runs:\n" + unburntRecordIn(root));
        std::cout << "the record named the cell "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - written).count()
                  << " s after the ECU took the edit\n";

        // Killed: no close, no question, nothing written on the way out.
        ASSERT_EQ(::kill(program.pid(), SIGKILL), 0);
        ASSERT_TRUE(pollUntil([&] { return !program.running(); }, 20000));
    }
    EXPECT_EQ(ecu.pageRam(0)[HomeCellOffset], was + 1);
    EXPECT_EQ(ecu.pageFlash(0)[HomeCellOffset], was) << "nothing was burnt";

    // The next start shows the cell as the ECU holds it: in RAM, not burnt.
    const size_t connectionsBefore = connectionsIn(root);
    RunningProgram again(app + "/quordesk", root, work.path(), work.path() + "/again.txt");
    ASSERT_GT(again.pid(), 0);
    ASSERT_TRUE(pollUntil([&] { return connectionsIn(root) > connectionsBefore; }, 60000))
        << withLogTail(root, "the second start never connected");
    ASSERT_TRUE(untilDashboardSettles(root)) << withLogTail(root, "the dashboard never settled");
    table = focusTable(again.pid(), shotFile);
    ASSERT_GT(table.width, 0) << withLogTail(root, "no VE table after the second start");
    Marking seen = Marking::Burnt;
    EXPECT_TRUE(pollUntil([&] { return (seen = markingNow()) == Marking::Unburnt; }, 60000))
        << withLogTail(root, std::string("the cell the flash does not hold is shown ") + nameOf(seen));
    EXPECT_TRUE(again.running());

    again.stop();
    ecu.stop();
}
