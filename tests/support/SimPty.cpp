#include "tests/support/SimPty.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

SimPty::SimPty()
{
    int slave = -1;
    char name[128] = {};
    if (openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
    {
        m_master = -1;
        return;
    }
    // Raw on both sides so that no byte is translated on its way through the line discipline.
    struct termios settings;
    if (tcgetattr(slave, &settings) == 0)
    {
        cfmakeraw(&settings);
        tcsetattr(slave, TCSANOW, &settings);
    }
    ::close(slave);
    m_slavePath = name;
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

SimPty::~SimPty()
{
    closeMaster();
}

void SimPty::closeMaster()
{
    if (m_master >= 0)
    {
        m_pulledNumber.hold(m_slavePath);
        ::close(m_master);
    }
    m_master = -1;
}

bool SimPty::write(const std::vector<unsigned char>& bytes)
{
    size_t sent = 0;
    while (m_master >= 0 && sent < bytes.size())
    {
        const ssize_t n = ::write(m_master, bytes.data() + sent, bytes.size() - sent);
        if (n > 0)
        {
            sent += static_cast<size_t>(n);
            continue;
        }
        // Only a full buffer is worth waiting for; with the port side closed the write fails at once
        // and poll reports the hang-up at once, which would otherwise spin here for ever.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        struct pollfd p = {m_master, POLLOUT, 0};
        if (::poll(&p, 1, 1000) <= 0 || !(p.revents & POLLOUT))
            return false;
    }
    return sent == bytes.size();
}

std::vector<unsigned char> SimPty::read(size_t count, int timeoutMs)
{
    std::vector<unsigned char> bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_master >= 0 && bytes.size() < count)
    {
        unsigned char buffer[256];
        const ssize_t n = ::read(m_master, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (n > 0)
        {
            bytes.insert(bytes.end(), buffer, buffer + n);
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        struct pollfd p = {m_master, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 20)));
    }
    return bytes;
}
