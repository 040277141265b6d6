/*
 * Drives a serial device through a non-blocking POSIX descriptor. Opening claims the device,
 * applies raw settings and empties its buffers; after that the read calls take what is waiting and
 * the write call loops until everything is out or its time is up. Failing system calls pass
 * through one helper that stores errno and returns false, so a caller sees the result first and
 * asks for the reason afterwards. Closing and reopening change the descriptor and a generation
 * counter together under the write lock, which is how a write running on another thread notices
 * that its device is gone.
 */
#include "comm/link/SFile.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int WriteWaitMs = 1000;

speed_t speedConstant(unsigned long rate)
{
    switch (rate)
    {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 921600:
        return B921600;
    default:
        // B0 serves as the mark for "no constant"; callers test for it and never set it as a
        // speed, since termios takes B0 as a request to hang up.
        return B0;
    }
}

// Rounds down and never goes negative: with 0.6 ms left the result is 0, which Write() already
// takes as time run out.
int millisecondsUntil(SFile::Deadline deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

bool SFile::supportsBaudRate(unsigned long baudRate)
{
    return speedConstant(baudRate) != B0;
}

void makeRawLineSettings(struct termios& settings, unsigned char dataBits, char parity,
                         unsigned char stopBits)
{
    cfmakeraw(&settings);
    // The size field is cleared first because CS7 and CS8 are patterns in the same bits, so OR-ing
    // onto an old value could mix them. Without HUPCL the last close does not lower the modem
    // lines.
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
    // CLOCAL makes the driver ignore the carrier line, and CREAD switches the receiver on.
    settings.c_cflag |= CLOCAL | CREAD | (dataBits == 7 ? CS7 : CS8);
    if (parity == 'E')
        settings.c_cflag |= PARENB;
    else if (parity == 'O')
        settings.c_cflag |= PARENB | PARODD;
    if (stopBits == 2)
        settings.c_cflag |= CSTOPB;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read returns at once, with 0 bytes when nothing waits. Zero bytes are
    // therefore no sign of an end of file, and Readv() has to ask IsLost() separately.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
}

SFile::~SFile()
{
    Close();
}

bool SFile::fail()
{
    m_lastError = errno;
    return false;
}

bool SFile::Open(const wxString& device, unsigned long baudRate)
{
    if (IsOpen())
        Close();
    // O_NONBLOCK keeps the open from waiting for a carrier and makes later reads and writes return
    // EAGAIN instead of blocking; O_NOCTTY keeps the port from becoming the controlling terminal.
    const int fd = ::open(device.fn_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail();
    {
        std::lock_guard<std::mutex> guard(m_writeLock);
        m_fd = fd;
        ++m_generation;
    }
    // TIOCEXCL keeps other users out, but not a privileged one; the lock covers that case too.
    if (ioctl(m_fd, TIOCEXCL) != 0 || flock(m_fd, LOCK_EX | LOCK_NB) != 0)
    {
        // Saves errno before the calls in Close() can overwrite it.
        fail();
        Close();
        return false;
    }
    if (!applyLineSettings(baudRate))
    {
        const int error = m_lastError;
        Close();
        m_lastError = error;
        return false;
    }
    // DTR and RTS stay off: the ECU adapters take a raised line as a reset request. Devices without
    // modem lines (ptys) refuse the request, which is harmless.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(m_fd, TIOCMBIC, &lines);
    PurgeComm();
    return true;
}

bool SFile::applyLineSettings(unsigned long baudRate)
{
    struct termios settings;
    if (tcgetattr(m_fd, &settings) != 0)
        return fail();
    makeRawLineSettings(settings, m_dataBits, m_parity, m_stopBits);
    const speed_t speed = speedConstant(baudRate);
    if (speed != B0)
    {
        cfsetispeed(&settings, speed);
        cfsetospeed(&settings, speed);
    }
    if (tcsetattr(m_fd, TCSANOW, &settings) != 0)
        return fail();
    // Comes after tcsetattr() because the helper reads the settings back from the driver and
    // changes only the speed, so the raw mode just applied is kept.
    if (speed == B0 && !setArbitraryBaudRate(m_fd, baudRate))
        return fail();
    m_baudRate = baudRate;
    return true;
}

bool SFile::Close()
{
    if (!IsOpen())
        return false;
    // The descriptor is gone after close() whatever it reports (a vanished device reports EIO). A writer on
    // another thread sees the new generation before its next write and stops there.
    {
        std::lock_guard<std::mutex> guard(m_writeLock);
        ::close(m_fd);
        m_fd = -1;
        ++m_generation;
    }
    m_baudRate = 0;
    return true;
}

bool SFile::DropOutput()
{
    if (!IsOpen())
        return false;
    return tcflush(m_fd, TCOFLUSH) == 0 || fail();
}

bool SFile::Read(unsigned char* buffer, unsigned count, unsigned* read)
{
    if (read)
        *read = 0;
    if (!IsOpen())
        return false;
    if (count == 0)
        return true;
    const ssize_t n = ::read(m_fd, buffer, count);
    if (n < 0)
    {
        // Nothing waiting, or a signal, is a success with 0 bytes; only other errors count as a
        // failed device.
        if (errno == EAGAIN || errno == EINTR)
            return true;
        return fail();
    }
    if (read)
        *read = static_cast<unsigned>(n);
    return true;
}

// A failure after some bytes returns those bytes, and the next call then reports -1. The deadline
// is tested after the read, so even one already past gets a single attempt. Without
// `sleepWhenIdle` the loop polls the device without pause.
int SFile::Readv(unsigned char* buffer, unsigned count, Deadline deadline, bool sleepWhenIdle)
{
    unsigned got = 0;
    while (got < count)
    {
        unsigned n = 0;
        if (!Read(buffer + got, count - got, &n) || (n == 0 && IsLost()))
            return got > 0 ? static_cast<int>(got) : -1;
        got += n;
        if (got == count || std::chrono::steady_clock::now() >= deadline)
            break;
        if (n == 0 && sleepWhenIdle)
        {
            struct pollfd p = {m_fd, POLLIN, 0};
            ::poll(&p, 1, std::min(1, millisecondsUntil(deadline)));
        }
    }
    return static_cast<int>(got);
}

bool SFile::Write(const unsigned char* buffer, unsigned count, unsigned* written)
{
    if (written)
        *written = 0;
    int fd;
    unsigned generation;
    {
        // Descriptor and generation are taken together, so they describe the same opening of the
        // device.
        std::lock_guard<std::mutex> guard(m_writeLock);
        fd = m_fd;
        generation = m_generation;
    }
    if (fd < 0)
        return false;
    // One deadline covers the whole call and is not renewed by progress. If the driver takes 60 of
    // 100 bytes and is then full for 300 ms, about 700 ms remain for the other 40.
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WriteWaitMs);
    unsigned sent = 0;
    while (sent < count)
    {
        ssize_t n;
        {
            // The descriptor's number may belong to another device by now: the one opened after a close.
            std::lock_guard<std::mutex> guard(m_writeLock);
            if (m_generation != generation)
            {
                m_lastError = ENODEV;
                break;
            }
            // Written under the lock, so Close() cannot release the descriptor in the middle of
            // the call; being non-blocking, the write holds the lock only briefly.
            n = ::write(fd, buffer + sent, count - sent);
        }
        if (n > 0)
        {
            sent += static_cast<unsigned>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
        {
            fail();
            break;
        }
        const int waitMs = millisecondsUntil(deadline);
        if (waitMs == 0)
        {
            m_lastError = ETIMEDOUT;
            break;
        }
        // Waits outside the lock, so that a Close() on another thread is not held up for the
        // remaining time. If the device was swapped meanwhile, the generation test at the top of
        // the loop ends the write.
        struct pollfd p = {fd, POLLOUT, 0};
        if (::poll(&p, 1, waitMs) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
        {
            m_lastError = EIO;
            break;
        }
    }
    if (written)
        *written = sent;
    return sent == count;
}

bool SFile::ReadByte(unsigned char* byte)
{
    unsigned n = 0;
    return Read(byte, 1, &n) && n == 1;
}

bool SFile::WriteByte(unsigned char byte)
{
    unsigned n = 0;
    return Write(&byte, 1, &n) && n == 1;
}

bool SFile::SetBaudRate(unsigned long baudRate)
{
    if (!IsOpen())
        return false;
    struct termios settings;
    if (tcgetattr(m_fd, &settings) != 0)
        return fail();
    const speed_t speed = speedConstant(baudRate);
    if (speed == B0)
    {
        if (!setArbitraryBaudRate(m_fd, baudRate))
            return fail();
    }
    else
    {
        cfsetispeed(&settings, speed);
        cfsetospeed(&settings, speed);
        if (tcsetattr(m_fd, TCSANOW, &settings) != 0)
            return fail();
    }
    m_baudRate = baudRate;
    return true;
}

unsigned SFile::BytesInComm()
{
    int waiting = 0;
    if (!IsOpen() || ioctl(m_fd, FIONREAD, &waiting) != 0 || waiting < 0)
        return 0;
    return static_cast<unsigned>(waiting);
}

bool SFile::IsLost()
{
    if (!IsOpen())
        return false;
    // Error and hang-up are reported whether requested or not, and the zero timeout makes this a
    // pure query.
    struct pollfd p = {m_fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

bool SFile::WaitReadable(unsigned ms)
{
    // Fixed before the poll, so that an early return from it sleeps only the remainder. A closed
    // port sleeps the full time as well.
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    if (IsOpen())
    {
        struct pollfd p = {m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(ms));
        if (ready > 0 && (p.revents & POLLIN))
            return true;
    }
    // A hang-up is reported at once and again: the rest of the time is slept, so that no caller spins.
    std::this_thread::sleep_until(deadline);
    return false;
}

bool SFile::PurgeComm()
{
    if (!IsOpen())
        return false;
    return tcflush(m_fd, TCIOFLUSH) == 0 || fail();
}
