/*
 * A relay thread carries bytes between the pty the program opens and the ends of two simulated
 * ECUs' ptys, one of which is on the line at a time. start() opens the descriptors and starts the
 * thread, and run() then works in passes of one poll each. swap() and endSilence() only leave a
 * request under m_lock; the thread carries it out at the start of a pass, so a swap falls between
 * two reads. stop() joins the thread before it closes the descriptors the thread uses.
 */
#include "tests/support/EcuRelay.h"

#include "tests/support/SimK7Ecu.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

/// Opens the far end of a simulated ECU's pty raw, as the adapter's side of its line.
int openEcuEnd(const std::string& path)
{
    // Non-blocking, so that a full buffer gives writeAll() EAGAIN and its bounded wait, not a
    // stuck write.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios raw{};
    // Raw mode keeps the line discipline from echoing bytes, translating line ends or holding
    // input until a newline.
    if (tcgetattr(fd, &raw) == 0)
    {
        cfmakeraw(&raw);
        tcsetattr(fd, TCSANOW, &raw);
    }
    return fd;
}

} // namespace

EcuRelay::EcuRelay(SimK7Ecu& first, SimK7Ecu& other) : m_first(first), m_other(other) {}

EcuRelay::~EcuRelay()
{
    stop();
}

bool EcuRelay::start()
{
    int slave = -1;
    char name[128] = {};
    if (openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
        return false;
    termios raw{};
    if (tcgetattr(slave, &raw) == 0)
    {
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    ::close(slave);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = name;
    m_ecuEnd[0] = openEcuEnd(m_first.slavePath());
    m_ecuEnd[1] = openEcuEnd(m_other.slavePath());
    // After a failure the descriptors already opened stay in the members until stop(), which the
    // destructor also calls, closes them.
    if (m_ecuEnd[0] < 0 || m_ecuEnd[1] < 0)
        return false;
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void EcuRelay::swap(int silenceMs, bool holdHostBytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_swapPending = true;
    m_holdHostBytes = holdHostBytes;
    // With 0 the deadline has passed by the relay's next look, so the swap happens there without a
    // silent pass.
    m_silenceEnds = std::chrono::steady_clock::now() + std::chrono::milliseconds(silenceMs);
}

void EcuRelay::endSilence()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_swapPending)
        m_silenceEnds = std::chrono::steady_clock::now();
}

void EcuRelay::stop()
{
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    for (int& end : m_ecuEnd)
    {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
    if (m_master >= 0)
    {
        m_number.hold(m_slavePath);
        ::close(m_master);
    }
    m_master = -1;
}

void EcuRelay::mirrorRate()
{
    termios settings{};
    // A pty's master reports the settings made on its slave, so a look on each pass finds the
    // program's rate changes.
    if (tcgetattr(m_master, &settings) != 0)
        return;
    const speed_t speed = cfgetospeed(&settings);
    if (speed == m_lastSpeed)
        return;
    m_lastSpeed = speed;
    for (int end : m_ecuEnd)
    {
        termios line{};
        if (tcgetattr(end, &line) != 0)
            continue;
        cfsetispeed(&line, speed);
        cfsetospeed(&line, speed);
        tcsetattr(end, TCSANOW, &line);
    }
}

void EcuRelay::writeAll(int fd, const unsigned char* data, size_t length)
{
    size_t sent = 0;
    while (sent < length)
    {
        // A write may take only part: if 1000 of 4096 bytes go, the next starts at offset 1000
        // with 3096 left. Each wait below gets a fresh second, so the limit is on a stall, not on
        // the whole write.
        const ssize_t n = ::write(fd, data + sent, length - sent);
        if (n > 0)
        {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return;
        pollfd p = {fd, POLLOUT, 0};
        // A side that reads nothing for a second loses the rest, as a wire does.
        if (::poll(&p, 1, 1000) <= 0 || !(p.revents & POLLOUT))
            return;
    }
}

void EcuRelay::run()
{
    unsigned char buffer[4096];
    while (m_running)
    {
        bool silent = false;
        bool hold = false;
        bool swappedNow = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_swapPending)
            {
                silent = std::chrono::steady_clock::now() < m_silenceEnds;
                hold = m_holdHostBytes;
                if (!silent)
                {
                    swappedNow = true;
                    m_swapPending = false;
                    // Rate and mode go over before m_onOther is set, so whoever sees swapped()
                    // true finds the other unit set up.
                    m_other.setBaudRate(m_first.baudRate());
                    m_other.setMode(m_first.mode());
                    m_onOther = true;
                }
            }
        }
        mirrorRate();
        const int on = m_onOther ? 1 : 0;
        // Sent before this pass reads the host again, so held bytes stay ahead of newer ones.
        if (swappedNow && !m_held.empty())
        {
            writeAll(m_ecuEnd[on], m_held.data(), m_held.size());
            m_held.clear();
        }
        pollfd fds[3] = {{m_master, POLLIN, 0}, {m_ecuEnd[0], POLLIN, 0}, {m_ecuEnd[1], POLLIN, 0}};
        // The 5 ms limit is also how soon a quiet line notices a swap, a rate change or stop().
        if (::poll(fds, 3, 5) < 0 && errno != EINTR)
            break;
        bool idle = true;
        if (fds[0].revents & POLLIN)
        {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
            {
                idle = false;
                if (silent && hold)
                {
                    m_held.insert(m_held.end(), buffer, buffer + n);
                    m_heldCount += n;
                }
                else if (silent)
                    m_dropped += n;
                else
                    writeAll(m_ecuEnd[on], buffer, static_cast<size_t>(n));
            }
        }
        for (int unit = 0; unit < 2; ++unit)
        {
            if (!(fds[1 + unit].revents & POLLIN))
                continue;
            // Both ends are drained even when their bytes go nowhere; otherwise the other unit's
            // old output would wait in its pty and reach the program after the swap.
            const ssize_t n = ::read(m_ecuEnd[unit], buffer, sizeof buffer);
            // The unit off the cable talks to no one.
            if (n > 0 && unit == on && !silent)
                writeAll(m_master, buffer, static_cast<size_t>(n));
            idle = idle && n <= 0;
        }
        // The program's side closed reports a hang-up at once; the relay waits for it to open again.
        if (idle && (fds[0].revents & (POLLHUP | POLLERR)))
            ::usleep(5000);
    }
}
