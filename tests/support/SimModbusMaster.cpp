/*
 * Sends request text through the drive's paced writer and cuts what comes back into lines at CR
 * LF. Bytes after a returned line, and a line still incomplete at the timeout, stay in m_pending
 * for the next readLine.
 */
#include "tests/support/SimModbusMaster.h"

#include "tests/support/EventLoop.h"
#include "tests/support/SimModbusDrive.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

std::string SimModbusMaster::ask(const std::string& frame, int timeoutMs)
{
    send(frame);
    return readLine(timeoutMs);
}

void SimModbusMaster::send(const std::string& frame)
{
    SimModbusDrive::writePaced(m_fd, frame, m_baud);
}

std::string SimModbusMaster::readLine(int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        const size_t end = m_pending.find("\r\n");
        if (end != std::string::npos)
        {
            std::string line = m_pending.substr(0, end + 2);
            m_pending.erase(0, end + 2);
            return line;
        }
        // Checked after the search, so a line already pending is returned even with a timeout of
        // 0.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::string();
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0)
            m_pending.append(buffer, static_cast<size_t>(n));
    }
}

void SimModbusMaster::drain()
{
    m_pending.clear();
    char buffer[256];
    pollfd p{m_fd, POLLIN, 0};
    // The zero timeout takes only what has already arrived and doesn't wait for more.
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && ::read(m_fd, buffer, sizeof buffer) > 0)
    {
    }
}

std::string SimModbusMaster::askWhileRunning(const std::string& frame, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        drain();
        send(frame);
        std::string line;
        if (runEventLoopUntil(
                [&] {
                    // The short wait returns control to the event loop soon. A line arriving in
                    // pieces still completes, as m_pending keeps them between calls.
                    line = readLine(5);
                    return !line.empty();
                },
                attempt == 0 ? 300 : 2000))
            return line;
    }
    return std::string();
}
