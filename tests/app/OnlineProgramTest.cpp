// The real program online, as a user starts it: a fresh writable root filled by the first-run script with
// the port of the simulated ECU (the sample description's pages behind a pseudo-terminal), the ECU already
// named in the working-folder database. The program connects, its start-up group shows the VE table
// editor, and keys typed into that window through the display's keyboard change the ECU's page RAM and
// burn it into flash.
#include "config/LogDirManager.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/textfile.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

/// The sample description's pages in the ECU's order, each read with its own command: the VE page (14 rows
/// of 16 cells, then 16 engine-speed bins in hundreds of rpm and 14 pressure bins in kPa), the lambda page
/// (8 x 8, then 8 + 8 bins) and the ignition page (12 x 12, then 12 + 12 bins).
struct SamplePage
{
    unsigned char read;
    unsigned char write;
    int rows;
    int columns;
};
constexpr SamplePage SamplePages[] = {{'r', 'w', 14, 16}, {'l', 'L', 8, 8}, {'i', 'I', 12, 12}};

std::vector<unsigned char> samplePage(const SamplePage& layout)
{
    std::vector<unsigned char> page;
    for (int row = 0; row < layout.rows; ++row)
        for (int column = 0; column < layout.columns; ++column)
            page.push_back(static_cast<unsigned char>(40 + row * 3 + column));
    for (int column = 0; column < layout.columns; ++column)
        page.push_back(static_cast<unsigned char>(5 + column * 4));
    for (int row = 0; row < layout.rows; ++row)
        page.push_back(static_cast<unsigned char>(20 + row * 12));
    return page;
}

/// The table's last data row comes first on the screen: Home puts the cursor on data row 13, column 0.
constexpr size_t HomeCellOffset = 13 * 16 + 0;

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

/// Polls `condition` until it holds or `timeoutMs` has passed.
bool pollUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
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

} // namespace

TEST(OnlineProgram, PointerKeysInTheVeTableOfTheStartedProgramReachTheEcuAndItsFlash)
{
    ASSERT_EQ(runToEnd({"xdotool", "version"}).status, 0) << "xdotool is needed (scripts/install-deps.sh)";
    TempDir work;
    const wxString repo = QUOR_SOURCE_DIR;
    const wxString root = work.path() + "/root";

    // The program beside its read-only files, as the build folder holds it.
    const wxString app = work.path() + "/app";
    ASSERT_TRUE(wxFileName::Mkdir(app + "/config", 0700, wxPATH_MKDIR_FULL));
    ASSERT_EQ(::symlink(QUORDESK_PROGRAM, (app + "/quordesk").c_str()), 0);
    ASSERT_EQ(::symlink((repo + "/resources/graphics").c_str(), (app + "/graphics").c_str()), 0);
    wxArrayString shipped;
    wxDir::GetAllFiles(repo + "/resources/config", &shipped, wxEmptyString, wxDIR_FILES);
    for (const wxString& file : shipped)
        ASSERT_TRUE(wxCopyFile(file, app + "/config/" + wxFileName(file).GetFullName()));

    SimK7Ecu ecu;
    for (const SamplePage& layout : SamplePages)
        ecu.addPage(layout.read, layout.write, samplePage(layout));
    const std::vector<unsigned char> page = samplePage(SamplePages[0]);
    ecu.setBurnCommand('B');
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
    {
        LogDirManager::Scope fresh;
        LogDirManager::SetDbPath(root + "/config/");
        FirmwareInfo ecuIdentity;
        ecuIdentity.setSerialNumber(SimK7Ecu::SerialText);
        const long serial = std::max(0L, ecuIdentity.getSerialNumberAsLong());
        ASSERT_TRUE(LogDirManager::insertSerialNumber(static_cast<unsigned>(serial), "sim_car", "", -1));
    }

    // The keys go to the display's focused window: no other test may move the focus meanwhile.
    DisplayInputLock turn;
    RunningProgram program(app + "/quordesk", root, work.path(), work.path() + "/out.txt");
    ASSERT_GT(program.pid(), 0);
    auto failWithLog = [&](const char* what) {
        std::string log = programLogOf(root);
        if (log.size() > 6000)
            log = log.substr(log.size() - 6000);
        return std::string(what) + "\n--- program log tail ---\n" + log;
    };
    ASSERT_TRUE(pollUntil(
        [&] { return programLogOf(root).find("DEVICE CONNECTED SUCCESSFULLY") != std::string::npos; }, 60000))
        << failWithLog("the program never connected");

    std::string table;
    ASSERT_TRUE(
        pollUntil([&] { return !(table = mappedWindowOf(program.pid(), "VE Table")).empty(); }, 60000))
        << failWithLog("no VE table window");
    ASSERT_TRUE(program.running());
    // The page is read once the ECU is up; the key edit then starts from the ECU's own value.
    ASSERT_EQ(runToEnd({"xdotool", "windowfocus", "--sync", table}).status, 0);
    ASSERT_EQ(runToEnd({"xdotool", "key", "--delay", "100", "Home", "e"}).status, 0);
    const unsigned char was = page[HomeCellOffset];
    ASSERT_TRUE(pollUntil([&] { return ecu.pageRam(0)[HomeCellOffset] != was; }, 60000))
        << failWithLog("the key edit never reached the ECU");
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
        << failWithLog("Alt+B never burnt");
    EXPECT_EQ(ecu.pageFlash(0), expected);
    EXPECT_TRUE(program.running());
    EXPECT_EQ(programLogOf(root).find("WidgetFactoryManager: no"), std::string::npos)
        << "a gauge was not built";

    program.stop();
    ecu.stop();
}
