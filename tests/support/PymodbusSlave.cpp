/*
 * Runs the slave script as a child process and turns its printed lines into state a test can ask
 * for. The constructor joins the child's output to a pipe, starts the reader thread and waits for
 * the line "ready". That thread sorts the other lines into writes and the rest, both guarded by
 * m_lock.
 */
#include "tests/support/PymodbusSlave.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef QUOR_TEST_SUPPORT_DIR
#error "QUOR_TEST_SUPPORT_DIR names the folder of the test support files"
#endif

std::string PymodbusSlave::defaultFixture()
{
    return std::string(QUOR_TEST_SUPPORT_DIR) + "/pymodbus_drive.json";
}

PymodbusSlave::PymodbusSlave(const std::string& port, const std::string& fixture)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    const std::string script = std::string(QUOR_TEST_SUPPORT_DIR) + "/pymodbus_slave.py";
    m_pid = fork();
    if (m_pid == 0)
    {
        // dup2 leaves close-on-exec off the copies, so the script keeps stdout and stderr while
        // the pipe's own descriptors close at the exec.
        dup2(out[1], 1);
        dup2(out[1], 2);
        // The library lives with the system's own interpreter.
        execl("/usr/bin/python3", "python3", script.c_str(), port.c_str(), fixture.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // With its own write end open, the parent would never read an end of output after the child
    // exits.
    close(out[1]);
    if (m_pid < 0)
    {
        close(out[0]);
        return;
    }
    m_reader = std::thread([this, fd = out[0]] { readOutput(fd); });
    // The interpreter and the library take a while to load on a loaded machine.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // waitpid gives 0 while the child runs, so a script that fails to start ends the wait early.
    while (!m_ready && std::chrono::steady_clock::now() < end && waitpid(m_pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

PymodbusSlave::~PymodbusSlave()
{
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    m_stop = true;
    if (m_reader.joinable())
        m_reader.join();
}

void PymodbusSlave::readOutput(int fd)
{
    std::string pending;
    char buffer[512];
    while (!m_stop)
    {
        pollfd p{fd, POLLIN, 0};
        // The 50 ms timeout lets the loop notice m_stop while the slave prints nothing.
        if (poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break; // the slave has ended
        pending.append(buffer, static_cast<size_t>(got));
        // A read may stop inside a line, whose start then waits in pending. "write 0x0010 0x0001"
        // is kept as "0x0010 0x0001".
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
        {
            const std::string line = pending.substr(0, end);
            std::lock_guard<std::mutex> guard(m_lock);
            if (line == "ready")
                m_ready = true;
            else if (line.rfind("write ", 0) == 0)
                m_writes.push_back(line.substr(6));
            else
                m_other += line + "\n";
        }
    }
    close(fd);
}

std::vector<std::string> PymodbusSlave::writes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_writes;
}

std::string PymodbusSlave::otherOutput() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_other;
}
