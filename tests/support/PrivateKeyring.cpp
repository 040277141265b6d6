/*
 * Runs a private D-Bus bus, and on request a prompter and a keyring daemon, as child processes
 * working in one temporary folder. Each start needs what the one before it printed: the bus its
 * address, the prompter its bus name, and the daemon is given both. The first step to fail leaves
 * its reason in `m_failure`, which is what `ok()` looks at, and the constructor goes no further.
 * Questions to the bus and the keyring go through short-lived command line clients, whose exit
 * code and output are the answer.
 */
#include "tests/support/PrivateKeyring.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
// Full paths, since `execve` does not search PATH.
const char* const KEYRING_DAEMON = "/usr/bin/gnome-keyring-daemon";
const char* const SECRET_TOOL = "/usr/bin/secret-tool";
const char* const SERVICE_NAME = "org.freedesktop.secrets";
// Daemons start slowly on a loaded machine; the waits end as soon as they answer.
const auto START_BOUND = std::chrono::seconds(60);

// A `pid` of 0 or less means that nothing was started. Whoever calls `spawn` owns the descriptors
// and closes them.
struct Child
{
    pid_t pid = -1;
    int out = -1; ///< the child's standard output, when asked for
    int in = -1;  ///< the child's standard input, when asked for
};

// The current environment with `overrides` ("NAME=value") in place of the variables they name.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // The "=" is part of the comparison, so only the whole name matches: for HOME the first
        // five characters must be "HOME=", and an override "HOMEPAGE=x" leaves HOME alone.
        for (const std::string& o : overrides)
            replaced = replaced || o.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

// Starts `argv` with exactly the environment `env`, without waiting for it. A program that cannot
// be executed still gives a valid pid; it shows later as exit code 127.
Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool pipeIn,
            bool pipeOut, const std::string& logFile)
{
    Child child;
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    // Close-on-exec keeps these ends out of programs started elsewhere in the test program. The
    // copies `dup2` makes in the child do not carry the flag, so its standard streams survive
    // `execve`.
    if ((pipeIn && pipe2(in, O_CLOEXEC) != 0) || (pipeOut && pipe2(out, O_CLOEXEC) != 0))
        return child;
    // Both pointer arrays are built before the fork: if other threads run, the child may not
    // safely allocate memory. They point into the caller's strings, which outlive the call.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    child.pid = fork();
    if (child.pid == 0)
    {
        // A test program that dies leaves no daemon behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Appending lets a restarted daemon add to the log of the one before it. Standard error
        // goes there too, and so does standard output unless it is piped.
        const int log =
            open(logFile.empty() ? "/dev/null" : logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int null = open("/dev/null", O_RDONLY);
        dup2(pipeIn ? in[0] : null, 0);
        dup2(pipeOut ? out[1] : log, 1);
        dup2(log, 2);
        // Nothing else of the test program's: a daemon holding its sockets, ptys or the runner's files
        // would keep their other ends from seeing them closed.
        closefrom(3);
        execve(args[0], args.data(), envp.data());
        // `_exit` skips the exit handlers and buffered output that the fork copied from the test
        // program.
        _exit(127);
    }
    // The parent drops the child's ends. If it kept the writing end of `out`, reading would never
    // come to an end of file. When the fork failed, its own ends are closed as well and stay -1.
    if (pipeIn)
    {
        close(in[0]);
        child.in = child.pid > 0 ? in[1] : (close(in[1]), -1);
    }
    if (pipeOut)
    {
        close(out[1]);
        child.out = child.pid > 0 ? out[0] : (close(out[0]), -1);
    }
    return child;
}

// Everything the child writes until it closes its output or the bound passes.
std::string readAll(int fd, std::chrono::steady_clock::duration bound, bool firstLineOnly)
{
    std::string text;
    const auto end = std::chrono::steady_clock::now() + bound;
    char buffer[256];
    // With `firstLineOnly` the text may run past the line break, so callers cut it there. A daemon
    // needs this mode, since it keeps its output open while it runs.
    while (std::chrono::steady_clock::now() < end && (!firstLineOnly || text.find('\n') == std::string::npos))
    {
        pollfd p{fd, POLLIN, 0};
        // Short waits, so that the bound is looked at again even when the child stays silent.
        if (poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

// Reaps the child and gives its exit code, or -1 when a signal ended it, when it cannot be waited
// for, or when it had to be killed after the bound.
int waitFor(pid_t pid)
{
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + START_BOUND;
    while (std::chrono::steady_clock::now() < end)
    {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    // This wait may block, as SIGKILL cannot be caught; it keeps a zombie from staying behind.
    waitpid(pid, &status, 0);
    return -1;
}

// Sets the pid to -1, so that stopping twice does nothing.
void stop(pid_t& pid)
{
    // `kill` takes 0 for the caller's process group and -1 for every process it may signal, so an
    // unset pid must not get there.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitFor(pid);
    pid = -1;
}

// The output and exit code of a short client run on the bus.
int run(const std::vector<std::string>& argv, const std::string& address, std::string& output)
{
    Child child = spawn(argv, environmentWith({"DBUS_SESSION_BUS_ADDRESS=" + address}), false, true, "");
    if (child.pid <= 0)
        return -1;
    // Read before waiting: a client whose output fills the pipe would otherwise block and never
    // exit.
    output = readAll(child.out, START_BOUND, false);
    close(child.out);
    return waitFor(child.pid);
}
} // namespace

bool PrivateKeyring::keyringInstalled()
{
    return access(KEYRING_DAEMON, X_OK) == 0 && access(SECRET_TOOL, X_OK) == 0;
}

PrivateKeyring::PrivateKeyring(Service service, const std::vector<std::string>& promptAnswers)
{
    // No service folder: the bus starts nothing on demand, so the user's installed services stay out.
    const std::string conf = std::string(m_dir.file("bus.conf").utf8_str());
    const std::string socket = std::string(m_dir.file("bus").utf8_str());
    m_dir.write(
        "bus.conf",
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:path=" +
            socket +
            "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
            "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    Child bus = spawn({"/usr/bin/dbus-daemon", "--config-file=" + conf, "--nofork", "--print-address=1"},
                      environmentWith({}), false, true, "");
    m_bus = bus.pid;
    if (m_bus <= 0)
    {
        m_failure = "dbus-daemon could not be started";
        return;
    }
    // The address line is also what the constructor waits for before it lets any client near the
    // bus.
    std::string line = readAll(bus.out, START_BOUND, true);
    close(bus.out);
    m_address = line.substr(0, line.find('\n'));
    if (m_address.empty())
    {
        m_failure = "dbus-daemon gave no address";
        return;
    }
    // Kept in a member because a later `startService` needs it again. It is also true for
    // `NoService`, so a service started there afterwards gets an unlocked login keyring.
    m_login = service != KeyringWithoutLogin && service != KeyringThatAsks;
    if (service == KeyringThatAsks)
    {
        std::vector<std::string> argv{QUOR_TEST_PROMPTER};
        argv.insert(argv.end(), promptAnswers.begin(), promptAnswers.end());
        Child prompter = spawn(argv, environmentWith({"DBUS_SESSION_BUS_ADDRESS=" + m_address}), true, true,
                               std::string(m_dir.file("prompter.log").utf8_str()));
        m_prompter = prompter.pid;
        m_prompterInput = prompter.in;
        if (m_prompter <= 0)
        {
            m_failure = "the prompter could not be started";
            return;
        }
        const std::string name = readAll(prompter.out, START_BOUND, true);
        close(prompter.out);
        m_prompterName = name.substr(0, name.find('\n'));
        if (m_prompterName.empty())
        {
            m_failure = "the prompter gave no bus name: " + TempDir::read(m_dir.file("prompter.log"));
            return;
        }
    }
    if (service != NoService)
        startService();
}

void PrivateKeyring::holdPrompts()
{
    tellPrompter('h');
}

void PrivateKeyring::answerPrompts()
{
    tellPrompter('a');
}

// One letter per command. Without a prompter this does nothing, so the other kinds of service may
// call it too.
void PrivateKeyring::tellPrompter(char command)
{
    if (m_prompter > 0 && m_prompterInput >= 0 && write(m_prompterInput, &command, 1) != 1)
        m_failure = "the prompter took no word";
}

PrivateKeyring::HeldPrompts::HeldPrompts(PrivateKeyring& keyring, std::chrono::seconds bound)
    : m_keyring(keyring)
{
    // Hold first, then start the thread: the other way round, a very short bound could answer
    // before the hold, and the prompts would stay held.
    m_keyring.holdPrompts();
    m_bound = std::thread([this, bound] {
        std::unique_lock<std::mutex> held(m_lock);
        // The predicate covers an answer given before the wait began as well as spurious wake-ups;
        // only a real time-out gets inside.
        if (!m_wake.wait_for(held, bound, [this] { return m_answered; }))
        {
            m_byTheBound = true;
            m_keyring.answerPrompts();
        }
    });
}

PrivateKeyring::HeldPrompts::~HeldPrompts()
{
    answer();
    // A thread still joinable when destroyed would terminate the program; `answer()` has just
    // woken it.
    m_bound.join();
}

void PrivateKeyring::HeldPrompts::answer()
{
    {
        // Under the lock, the flag cannot change between the thread's check and its going to
        // sleep, which would lose the wake-up.
        std::lock_guard<std::mutex> held(m_lock);
        m_answered = true;
    }
    m_wake.notify_all();
    m_keyring.answerPrompts();
}

PrivateKeyring& PrivateKeyring::shared()
{
    static PrivateKeyring keyring(UnlockedKeyring);
    return keyring;
}

bool PrivateKeyring::startService()
{
    if (!keyringInstalled())
    {
        m_failure = std::string(KEYRING_DAEMON) + " or " + SECRET_TOOL + " is not installed";
        return false;
    }
    // The old daemon goes first, while its files under `home` stay; this is how a restart finds
    // the same keyring.
    stop(m_keyring);
    const std::string home = std::string(m_dir.file("home").utf8_str());
    const std::string log = std::string(m_dir.file("keyring.log").utf8_str());
    // In the foreground the daemon keeps the pid that `spawn` returned, the one `stop` signals.
    std::vector<std::string> argv{KEYRING_DAEMON, "--foreground", "--components=secrets"};
    if (m_login)
        argv.push_back("--unlock");
    std::vector<std::string> env{"DBUS_SESSION_BUS_ADDRESS=" + m_address, "HOME=" + home,
                                 "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
                                 "XDG_RUNTIME_DIR=" + std::string(m_dir.path().utf8_str())};
    // The daemon asks this prompter instead of the desktop's, which the private bus does not start.
    if (!m_prompterName.empty())
        env.push_back("GNOME_KEYRING_TEST_PROMPTER=" + m_prompterName);
    Child keyring = spawn(argv, environmentWith(env), true, false, log);
    m_keyring = keyring.pid;
    if (m_keyring <= 0)
    {
        m_failure = "gnome-keyring-daemon could not be started";
        return false;
    }
    // The password of the login keyring (made on the first start), which the daemon reads up to the end of
    // its input.
    const char password[] = "test-keyring";
    // `sizeof` counts the closing zero, which is not part of the password: 13 - 1 = 12 bytes are
    // sent.
    const bool written =
        !m_login || write(keyring.in, password, sizeof password - 1) == ssize_t(sizeof password - 1);
    close(keyring.in);
    const auto end = std::chrono::steady_clock::now() + START_BOUND;
    while (written && !nameOwned(SERVICE_NAME) && std::chrono::steady_clock::now() < end &&
           waitpid(m_keyring, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Asked once more, so that owning the name decides, whatever ended the loop.
    if (!nameOwned(SERVICE_NAME))
    {
        m_failure = "gnome-keyring-daemon did not take the Secret Service's name: " + TempDir::read(log);
        return false;
    }
    // Clears what `stopService` or an earlier failed start left, so `ok()` holds again.
    m_failure.clear();
    return true;
}

PrivateKeyring::~PrivateKeyring()
{
    stop(m_keyring);
    if (m_prompter > 0)
    {
        // Its input's end ends it.
        close(m_prompterInput);
        stop(m_prompter);
    }
    // The bus goes last, as the other two are its clients.
    stop(m_bus);
}

void PrivateKeyring::stopService()
{
    stop(m_keyring);
    // Gone only once the bus has seen it go.
    const auto end = std::chrono::steady_clock::now() + START_BOUND;
    while (nameOwned(SERVICE_NAME) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_failure = "the Secret Service was stopped";
}

// Asks the bus itself, not the owner of the name, so it works while no service is there.
bool PrivateKeyring::nameOwned(const std::string& name) const
{
    std::string reply;
    return run({"/usr/bin/dbus-send", "--bus=" + m_address, "--print-reply", "--dest=org.freedesktop.DBus",
                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name},
               m_address, reply) == 0 &&
           reply.find("boolean true") != std::string::npos;
}

std::string PrivateKeyring::log() const
{
    return "keyring: " + TempDir::read(m_dir.file("keyring.log")) +
           "\nprompter: " + TempDir::read(m_dir.file("prompter.log"));
}

// Counts over all starts of the daemon, since they append to one log.
int PrivateKeyring::answersLost() const
{
    const std::string text = TempDir::read(m_dir.file("keyring.log"));
    const std::string mark = "Cannot import an invalid key";
    int lost = 0;
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + mark.size()))
        ++lost;
    return lost;
}

bool PrivateKeyring::lockDefault() const
{
    std::string reply;
    // Exit code 0 only says that the call returned; the collection counts as locked when the reply
    // names it.
    return run({"/usr/bin/dbus-send", "--bus=" + m_address, "--print-reply",
                "--dest=" + std::string(SERVICE_NAME), "/org/freedesktop/secrets",
                "org.freedesktop.Secret.Service.Lock",
                "array:objpath:/org/freedesktop/secrets/aliases/default"},
               m_address, reply) == 0 &&
           reply.find("aliases/default") != std::string::npos;
}

// `attributes` alternates names and values, as secret-tool takes them.
bool PrivateKeyring::lookUp(const std::vector<std::string>& attributes, std::string& secret) const
{
    std::vector<std::string> argv{SECRET_TOOL, "lookup"};
    argv.insert(argv.end(), attributes.begin(), attributes.end());
    return run(argv, m_address, secret) == 0;
}

void PrivateKeyring::clear(const std::vector<std::string>& attributes) const
{
    std::vector<std::string> argv{SECRET_TOOL, "clear"};
    argv.insert(argv.end(), attributes.begin(), attributes.end());
    std::string ignored;
    run(argv, m_address, ignored);
}
