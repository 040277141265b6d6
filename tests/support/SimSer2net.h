// A real RFC 2217 serial server for tests: runs ser2net on loopback with a generated configuration,
// a Telnet COM-port-control accepter on a free port in front of a serial device (a pty in tests).
#pragma once

#include <string>

class SimSer2net
{
public:
    /// The ser2net executable, or empty when it is not installed.
    static std::string executable();

    /// Starts ser2net for `device` with its configuration in `folder`; check `ok()`.
    SimSer2net(const std::string& device, const std::string& folder);
    /// Ends the server it started (by its process id) and waits for it.
    ~SimSer2net();
    SimSer2net(const SimSer2net&) = delete;
    SimSer2net& operator=(const SimSer2net&) = delete;

    /// True once the server accepts connections.
    bool ok() const { return m_ready; }
    unsigned short port() const { return m_port; }
    const std::string& error() const { return m_error; }

private:
    int m_pid = -1;
    unsigned short m_port = 0;
    bool m_ready = false;
    std::string m_error;
};
