/*
 * Plays a slave on a thread of its own: run cuts the incoming characters into lines, handle checks
 * and decodes one line, changes or reads the registers, and sends the answer through frame and
 * writePaced. The test's thread shares the registers and the recorded writes under m_lock, while
 * the switches and the request counter are atomics. The descriptor is used but not closed here, so
 * it has to stay open until stop has joined the thread.
 */
#include "tests/support/SimModbusDrive.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <chrono>

namespace {
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

SimModbusDrive::SimModbusDrive(int fd, uint8_t address, int baud) : m_fd(fd), m_address(address), m_baud(baud)
{
    // Started in the constructor's body, when all the members that run uses are already
    // initialised.
    m_thread = std::thread([this] { run(); });
}

SimModbusDrive::~SimModbusDrive()
{
    stop();
}

void SimModbusDrive::stop()
{
    {
        // The flag is set under the lock of the held answer's wait. Without it the notification
        // could fall between that wait's check and its sleep, and the join would last for the
        // whole delay.
        std::lock_guard<std::mutex> guard(m_stopLock);
        m_stop = true;
    }
    m_stopped.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SimModbusDrive::setRegister(uint16_t address, uint16_t value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_registers[address] = value;
}

uint16_t SimModbusDrive::reg(uint16_t address) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_registers.find(address);
    // A register nobody has set reads as 0, and looking it up adds no entry.
    return it == m_registers.end() ? 0 : it->second;
}

std::vector<SimModbusDrive::Write> SimModbusDrive::writes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_writes;
}

uint8_t SimModbusDrive::lrc(const std::vector<uint8_t>& bytes)
{
    uint8_t sum = 0;
    // The sum wraps at 256. For 01 03 00 00 00 01 it is 05, so the result is FB, and the sum of
    // all the bytes with it is 0.
    for (uint8_t b : bytes)
        sum = static_cast<uint8_t>(sum + b);
    return static_cast<uint8_t>(-sum);
}

std::string SimModbusDrive::frame(const std::vector<uint8_t>& bytes, bool lowerCase, bool badLrc)
{
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    std::vector<uint8_t> all = bytes;
    all.push_back(static_cast<uint8_t>(lrc(bytes) + (badLrc ? 1 : 0)));
    std::string text = ":";
    for (uint8_t b : all)
    {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text + "\r\n";
}

void SimModbusDrive::run()
{
    std::string line;
    bool inFrame = false;
    while (!m_stop)
    {
        struct pollfd p = {m_fd, POLLIN, 0};
        // The 20 ms limit lets the loop look at m_stop again while the line is idle.
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        char buffer[64];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        for (ssize_t i = 0; i < n; ++i)
        {
            const char c = buffer[i];
            // A colon starts afresh even inside a frame, so a request cut off halfway is dropped.
            // Both line and inFrame outlive one read, as a frame may arrive in several pieces.
            if (c == ':')
            {
                line.clear();
                inFrame = true;
            }
            else if (inFrame && c == '\n')
            {
                inFrame = false;
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                handle(line);
            }
            else if (inFrame)
                line += c;
        }
    }
}

void SimModbusDrive::handle(const std::string& hex)
{
    // Counted before the checks, so frames for other addresses and unanswered ones are included.
    ++m_requests;
    if (hex.size() % 2 != 0 || hex.size() < 4)
        return;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        const int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    const uint8_t got = bytes.back();
    bytes.pop_back();
    if (lrc(bytes) != got || bytes[0] != m_address || m_fault == SILENT)
        return;
    // High byte first: in 01 03 00 10 00 02, word(2) is 0x0010 and word(4) is 2.
    auto word = [&](size_t at) { return static_cast<uint16_t>(bytes.at(at) << 8 | bytes.at(at + 1)); };
    const uint8_t function = bytes[1];
    std::vector<uint8_t> answer = {m_address, function};
    // Tested before the functions, so a write request under this fault changes no register and
    // records nothing.
    if (m_fault == EXCEPTION)
        answer = {m_address, static_cast<uint8_t>(function | 0x80), 0x02};
    else if (function == 0x03 && bytes.size() >= 6)
    {
        const uint16_t start = word(2), count = word(4);
        answer.push_back(static_cast<uint8_t>(2 * count));
        for (uint16_t r = 0; r < count; ++r)
        {
            const uint16_t v = reg(static_cast<uint16_t>(start + r));
            answer.push_back(static_cast<uint8_t>(v >> 8));
            answer.push_back(static_cast<uint8_t>(v));
        }
    }
    else if (function == 0x06 && bytes.size() >= 6)
    {
        {
            // Register and record change under one lock, so a test that sees the record also finds
            // the new value.
            std::lock_guard<std::mutex> guard(m_lock);
            m_registers[word(2)] = word(4);
            m_writes.push_back({word(2), word(4)});
        }
        answer.insert(answer.end(), bytes.begin() + 2, bytes.begin() + 6);
    }
    else if (function == 0x10 && bytes.size() >= 7)
    {
        const uint16_t start = word(2), count = word(4);
        // The data starts at byte 7, and the loop ends with it even if the count asks for more:
        // with 11 bytes and a count of 3, only two registers are written.
        for (uint16_t r = 0; r < count && 7u + 2u * r + 1 < bytes.size(); ++r)
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_registers[static_cast<uint16_t>(start + r)] = word(7 + 2 * r);
            m_writes.push_back({static_cast<uint16_t>(start + r), word(7 + 2 * r)});
        }
        answer.insert(answer.end(), bytes.begin() + 2, bytes.begin() + 6);
    }
    else if (function == 0x08)
        answer.insert(answer.end(), bytes.begin() + 2, bytes.end());
    else
        answer = {m_address, static_cast<uint8_t>(function | 0x80), 0x01};

    // The stray frame has a correct LRC, so only its address tells the master that it is not the
    // answer.
    if (m_fault == STRAY_FIRST)
        send(frame({static_cast<uint8_t>(m_address + 1), 0x03, 0x02, 0x12, 0x34}));
    if (m_fault == LATE)
    {
        // By now a write request has already taken effect; only its answer is late. The wait
        // doesn't hold m_lock, so the registers stay accessible.
        std::unique_lock<std::mutex> held(m_stopLock);
        if (m_stopped.wait_for(held, std::chrono::milliseconds(m_lateMs.load()),
                               [this] { return m_stop.load(); }))
            return;
    }
    std::string text = frame(answer, m_fault == LOWER_CASE, m_fault == BAD_LRC);
    // Index 3 is the first digit of the function code, after the colon and the two address digits.
    if (m_fault == NOT_HEX)
        text[3] = 'G';
    send(text);
}

void SimModbusDrive::send(const std::string& text)
{
    writePaced(m_fd, text, m_baud);
}

void SimModbusDrive::writePaced(int fd, const std::string& text, int baud)
{
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Each character is timed from the common start, so late wake-ups do not add up. At 9600
        // baud character 96 is due after 100,000 microseconds.
        if (baud > 0)
            std::this_thread::sleep_until(
                start + std::chrono::microseconds(static_cast<int64_t>(i) * 10'000'000 / baud));
        size_t done = 0;
        while (done < 1)
        {
            const ssize_t n = ::write(fd, text.data() + i, 1);
            if (n < 0)
                return;
            done += static_cast<size_t>(n);
        }
    }
}
