// A scripted Modbus ASCII master for the slave side's tests: it writes request frames given as their
// line text (':' then hex digits, LRC, CR LF), paced to the line rate, and reads back whole answer lines.
#pragma once

#include <string>

class SimModbusMaster
{
public:
    /// Speaks on the master side `fd` of a pty at `baud` (0: not paced).
    SimModbusMaster(int fd, int baud) : m_fd(fd), m_baud(baud) {}

    /// Sends `frame` and returns the next line the slave sends back (CR LF included), empty when none
    /// completes within `timeoutMs`.
    std::string ask(const std::string& frame, int timeoutMs);
    void send(const std::string& frame);
    /// The next whole line from the slave, empty after `timeoutMs` without one.
    std::string readLine(int timeoutMs);
    /// Sends `frame` and keeps the program's events flowing until the slave's answer line is back; like
    /// a real master it tries again after silence (`attempts` in all), as the slave's port opens on its
    /// worker's first pass and may flush what came before. Empty when no try was answered.
    std::string askWhileRunning(const std::string& frame, int attempts = 4);
    /// Drops whatever the slave sent and nobody read yet (late answers to an earlier try).
    void drain();

private:
    int m_fd;
    int m_baud;
    std::string m_pending;
};
