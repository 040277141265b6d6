// Two pty pairs joined back to back: what one port sends, the other receives, as on a null-modem cable.
// Two programs (or a program and a peer of another make) each open one of the slave paths.
#pragma once

#include "tests/support/SimModbusDrive.h"
#include "tests/support/SimPty.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class PtyCable
{
public:
    PtyCable()
    {
        m_thread = std::thread([this] {
            char buffer[256];
            while (!m_stop)
            {
                pollfd fds[2] = {{a.masterFd(), POLLIN, 0}, {b.masterFd(), POLLIN, 0}};
                if (::poll(fds, 2, 20) <= 0)
                    continue;
                for (int side = 0; side < 2; ++side)
                    if (fds[side].revents & POLLIN)
                    {
                        const ssize_t n = ::read(fds[side].fd, buffer, sizeof buffer);
                        if (n > 0)
                            SimModbusDrive::writePaced(fds[1 - side].fd, std::string(buffer, n), 0);
                    }
                    else if (fds[side].revents & POLLHUP)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // that port is closed
            }
        });
    }
    ~PtyCable()
    {
        m_stop = true;
        m_thread.join();
    }
    PtyCable(const PtyCable&) = delete;
    PtyCable& operator=(const PtyCable&) = delete;
    SimPty a, b;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
