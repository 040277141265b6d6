/*
 * Finds and launches a ser2net process on a loopback port, then probes that port until a TCP
 * connection succeeds. The constructor writes the configuration, forks, and leaves either the
 * ready flag set or an error text behind. The child's process id is the state that ties start to
 * shutdown: the destructor signals and reaps whatever the constructor left in it.
 */
#include "tests/support/SimSer2net.h"

#include "tests/support/SimTcpServer.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool accepts(unsigned short port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

} // namespace

// The system directories follow PATH, so a program in /usr/sbin is found even when PATH omits it.
// Empty PATH entries are skipped.
std::string SimSer2net::executable()
{
    std::string path = "/usr/sbin:/usr/bin:/sbin:/bin";
    if (const char* env = std::getenv("PATH"))
        path = std::string(env) + ":" + path;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':'))
    {
        const std::string candidate = dir + "/ser2net";
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

SimSer2net::SimSer2net(const std::string& device, const std::string& folder)
{
    const std::string program = executable();
    if (program.empty())
    {
        m_error = "ser2net is not installed";
        return;
    }
    m_port = SimTcpServer::unusedPort();
    const std::string config = folder + "/ser2net.yaml";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child reads it.
    std::ofstream(config) << "connection: &link\n"
                          << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << m_port << "\n"
                          << "  connector: serialdev," << device << ",19200n81,local\n"
                          << "  options:\n"
                          << "    kickolduser: true\n";
    const std::string pidFile = folder + "/ser2net.pid";
    const std::string logFile = folder + "/ser2net.log";
    // With -n ser2net stays in the foreground, so this id remains the server's own and can be
    // waited for and signalled.
    m_pid = ::fork();
    if (m_pid == 0)
    {
        const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0)
        {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        ::execl(program.c_str(), program.c_str(), "-n", "-u", "-c", config.c_str(), "-P", pidFile.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (m_pid < 0)
    {
        m_error = "cannot start ser2net";
        return;
    }
    // Up to 300 tries with 10 ms pauses, so roughly 3 s.
    for (int i = 0; i < 300 && !m_ready; ++i)
    {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            // The child is already reaped; -1 keeps the destructor from signalling an id the
            // system may have reused.
            m_pid = -1;
            m_error = "ser2net ended at start; see " + logFile;
            return;
        }
        m_ready = accepts(m_port);
        if (!m_ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!m_ready)
        m_error = "ser2net does not accept connections on its port";
}

SimSer2net::~SimSer2net()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    // SIGTERM gets about 2 s (200 x 10 ms) before SIGKILL and a blocking wait, so no zombie
    // remains.
    for (int i = 0; i < 200; ++i)
    {
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &status, 0);
}
