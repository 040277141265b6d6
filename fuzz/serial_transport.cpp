// The serial transport's own reads on a real line: a pseudo-terminal whose far end plays the device. The
// input is a script of steps, each a header byte (low three bits the step, the rest its size) and, for the
// device's bytes and the program's writes, that many bytes after it: the device sends (in short bursts), the
// transport reads what waits, reads a string with its time-out, reads with counted attempts, drains, purges,
// writes, or the device hangs up (the far end closed, as a pulled adapter).
//
// What must hold: every read gives at most what was asked, and exactly the bytes the device sent, in order,
// as many as were waiting (the reads wait until the line discipline holds what was sent); a drain counts
// what it drained; a write reaches the far end whole; after a hang-up no read reports silence (0) while
// nothing is left to read: the transport says the device has gone (-1) and a write fails.
#include "comm/link/SerialPortHandlerSFile.h"
#include "common/QuorException.h"
#include "common/TextChars.h"
#include "config/SerialConfig.h"
#include "fuzz/FuzzFiles.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

namespace {
// A rate whose read time-outs round to 0 ms for the sizes below: a step never waits on the clock.
constexpr int Rate = 921600;
constexpr int MaxSteps = 64;

void check(bool holds)
{
    if (!holds)
        abort();
}

/// The pseudo-terminal: the far end is the device, the near end stays open here too, so that what the line
/// discipline holds can be counted while the transport has the line.
struct Line
{
    int device = -1;
    int near = -1;
    std::string path;

    Line()
    {
        char name[128];
        if (openpty(&device, &near, name, nullptr, nullptr) != 0)
            abort();
        path = name;
        fcntl(device, F_SETFL, O_NONBLOCK);
    }
    ~Line()
    {
        hangUp();
        if (near >= 0)
            ::close(near);
    }
    void hangUp()
    {
        if (device >= 0)
            ::close(device);
        device = -1;
    }
    int waiting() const
    {
        int n = 0;
        return ioctl(near, TIOCINQ, &n) == 0 ? n : -1;
    }
    /// Waits, with a generous bound, until the line holds `count` bytes for the program.
    void settle(size_t count) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waiting() < static_cast<int>(count))
        {
            check(std::chrono::steady_clock::now() < until);
            struct pollfd p = {near, POLLIN, 0};
            ::poll(&p, 1, 1);
        }
    }
    /// What the program wrote, waiting for `count` bytes with a generous bound.
    std::string take(size_t count) const
    {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got.size() < count && std::chrono::steady_clock::now() < until)
        {
            char buffer[256];
            const ssize_t n = ::read(device, buffer, std::min(sizeof buffer, count - got.size()));
            if (n > 0)
                got.append(buffer, static_cast<size_t>(n));
            else
            {
                struct pollfd p = {device, POLLIN, 0};
                ::poll(&p, 1, 1);
            }
        }
        return got;
    }
};

/// The transport's answer to a read of `asked` bytes against what the device sent and nobody read yet.
void checkRead(int n, const unsigned char* bytes, unsigned asked, std::deque<unsigned char>& sent, bool gone,
               bool whole)
{
    if (n < 0)
    {
        check(gone);
        return;
    }
    check(static_cast<unsigned>(n) <= asked && static_cast<size_t>(n) <= sent.size());
    // Before a hang-up everything sent is waiting: a read that may take it all must.
    if (!gone && whole)
        check(static_cast<size_t>(n) == std::min<size_t>(asked, sent.size()));
    if (gone && n == 0)
        check(!sent.empty());
    for (int i = 0; i < n; ++i)
    {
        check(bytes[i] == sent.front());
        sent.pop_front();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Line line;
    SerialConfig config;
    config.setPortName(TextChars::fromUtf8(line.path));
    config.setBaudRate(Rate);
    SerialPortHandlerSFile transport(&config);
    transport.open();
    std::deque<unsigned char> sent;
    bool gone = false;
    size_t at = 0;
    for (int step = 0; step < MaxSteps && at < size; ++step)
    {
        const uint8_t header = data[at++];
        const unsigned arg = header >> 3;
        unsigned char buffer[64];
        switch (header & 7)
        {
        case 0: // the device sends up to 31 bytes
        {
            const size_t count = std::min<size_t>(arg, size - at);
            if (!gone && count > 0)
            {
                check(::write(line.device, data + at, count) == static_cast<ssize_t>(count));
                sent.insert(sent.end(), data + at, data + at + count);
                line.settle(sent.size());
            }
            at += count;
            break;
        }
        case 1: {
            const int n = transport.Read(buffer, arg + 1);
            checkRead(n, buffer, arg + 1, sent, gone, true);
            break;
        }
        case 2: {
            const int n = transport.ReadString(buffer, arg + 1);
            checkRead(n, buffer, arg + 1, sent, gone, true);
            break;
        }
        case 3: {
            // Counted attempts add up short reads; a device that has gone ends them with what came.
            const int n = transport.ReadString(buffer, arg + 1, 1 + static_cast<int>(arg % 3));
            checkRead(n, buffer, arg + 1, sent, gone, true);
            break;
        }
        case 4: {
            const size_t before = sent.size();
            const int n = transport.clearSerialBuffer(arg);
            check(n >= 0 && static_cast<unsigned>(n) <= arg && static_cast<size_t>(n) <= before);
            if (!gone)
                check(static_cast<size_t>(n) == std::min<size_t>(arg, before));
            sent.erase(sent.begin(), sent.begin() + n);
            break;
        }
        case 5: {
            const unsigned chunk = 1 + arg % 8;
            const unsigned repeat = 1 + arg / 8;
            const size_t before = sent.size();
            const int n = transport.clearSerialBufferCircle(chunk, repeat);
            if (!gone)
            {
                check(before >= size_t(chunk) * repeat ? n == -1 : static_cast<size_t>(n) == before);
                sent.erase(sent.begin(), sent.begin() + std::min(before, size_t(chunk) * repeat));
            }
            else
            {
                check(n == -1 || (n >= 0 && static_cast<size_t>(n) <= before));
                sent.erase(sent.begin(), sent.begin() + (n < 0 ? std::min(before, size_t(chunk) * repeat)
                                                               : static_cast<size_t>(n)));
            }
            break;
        }
        case 6:
            transport.clear();
            if (!gone)
            {
                check(line.waiting() == 0);
                sent.clear();
            }
            break;
        default: // the program writes up to 15 bytes, or the device hangs up
        {
            if (arg >= 16)
            {
                line.hangUp();
                gone = true;
                break;
            }
            const size_t count = std::min<size_t>(arg, size - at);
            std::memcpy(buffer, data + at, count);
            at += count;
            try
            {
                check(transport.SendString(buffer, static_cast<unsigned>(count)) == static_cast<int>(count));
                check(count == 0 ||
                      (!gone && line.take(count) == std::string(reinterpret_cast<char*>(buffer), count)));
            }
            catch (const SerialException&)
            {
                check(gone);
            }
            break;
        }
        }
    }
    return 0;
}
