/*
 * A thread writes the chosen cycle of sentences to the master side of a pty, one character at a
 * time, and compares the port's speed with m_rate before each. start opens the pair and launches
 * the thread; stop joins it and then closes the master. pullCable may close the master while the
 * thread runs, so both use it under m_lock, and a failed put ends the thread.
 */
#include "tests/support/SimNmeaGps.h"

#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
// An unlisted speed gives 0, which matches no usable m_rate, so the characters go out garbled.
int rateOfSpeed(speed_t speed)
{
    switch (speed)
    {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}
} // namespace

SimNmeaGps::SimNmeaGps() = default;

SimNmeaGps::~SimNmeaGps()
{
    stop();
}

std::string SimNmeaGps::frame(const std::string& body)
{
    unsigned char sum = 0;
    // For the body "AB" this is 0x41 ^ 0x42 = 0x03, framed as "$AB*03" and CR LF.
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

std::string SimNmeaGps::body(Sentence kind)
{
    switch (kind)
    {
    case RMC:
        return "GPRMC,101530.250,A,1234.5678,N,09845.5432,E,10.0,45.9,150315,1.5,E,A";
    case OLD_RMC:
        return "GPRMC,101530.250,A,1234.5678,N,09845.5432,E,10.0,45.9,150315,1.5,E";
    case GGA:
    // Same body as GGA; run spoils the checksum after framing.
    case BAD_CHECKSUM:
        return "GPGGA,101530.250,1234.5678,N,09845.5432,E,1,05,0.9,25.7,M,12.3,M,,0000";
    case GSV:
        return "GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00";
    }
    return {};
}

void SimNmeaGps::setSentences(const std::vector<Sentence>& cycle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_cycle = cycle;
}

bool SimNmeaGps::start()
{
    int slave = -1;
    char name[128] = {};
    int master = -1;
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return false;
    termios settings{};
    if (tcgetattr(slave, &settings) == 0)
    {
        cfmakeraw(&settings);
        tcsetattr(slave, TCSANOW, &settings);
    }
    ::close(slave);
    // put writes with m_lock held, so a full buffer must not block it: pullCable and lineRate wait
    // for the same lock.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_master = master;
    }
    m_slavePath = name;
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void SimNmeaGps::stop()
{
    // The thread looks at the flag between sentences, so the join may wait for the current one to
    // finish.
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    pullCable();
}

void SimNmeaGps::pullCable()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_master >= 0)
    {
        m_pulledNumbers.hold(m_slavePath);
        ::close(m_master);
    }
    m_master = -1;
}

int SimNmeaGps::lineRate() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    termios settings{};
    // On Linux the master side reports the settings that the program made on the slave side.
    if (m_master < 0 || tcgetattr(m_master, &settings) != 0)
        return 0;
    return rateOfSpeed(cfgetospeed(&settings));
}

bool SimNmeaGps::put(char c)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A pulled line and a failed write look the same to run. The lock is released before the
        // pause, which is 2083 microseconds at 4800 baud.
        if (m_master < 0 || ::write(m_master, &c, 1) != 1)
            return false;
    }
    // Ten bits a character on the wire.
    std::this_thread::sleep_for(std::chrono::microseconds(10000000 / m_rate));
    return true;
}

void SimNmeaGps::run()
{
    using Clock = std::chrono::steady_clock;
    unsigned noise = 12345;
    int lastRate = -1;
    while (m_running)
    {
        // Sending counts towards the cycle. The default RMC and GGA are 150 characters, about 312
        // ms at 4800 baud, so the 200 ms cycle is then over and the next follows at once.
        const auto cycleEnd = Clock::now() + std::chrono::milliseconds(m_cycleMs.load());
        std::vector<Sentence> cycle;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Works on a copy, so setSentences takes effect from the next cycle.
            cycle = m_cycle;
        }
        for (size_t i = 0; !m_silent && i < cycle.size() && m_running; ++i)
        {
            std::string text = frame(body(cycle[i]));
            // Third from the end is the checksum's second digit, just before CR LF.
            if (cycle[i] == BAD_CHECKSUM)
                ++text[text.size() - 3];
            bool whole = true;
            for (char c : text)
            {
                // Every character is read at the port's rate of the moment; what the port held at another
                // rate is gone with the port's reopening.
                const int rate = lineRate();
                if (rate != lastRate)
                {
                    std::lock_guard<std::mutex> guard(m_lock);
                    if (m_master >= 0)
                        tcflush(m_master, TCOFLUSH);
                    lastRate = rate;
                }
                if (rate != m_rate)
                {
                    // A character read at the wrong rate: never a '$', never a line end.
                    noise = noise * 1103515245u + 12345u;
                    // The set top bit keeps each value within 0x80 to 0xFF, outside ASCII. The
                    // fixed seed gives the same noise sequence in every run.
                    c = static_cast<char>(0x80 | ((noise >> 16) & 0x7F));
                    whole = false;
                    ++m_garbled;
                }
                if (!put(c))
                    return;
            }
            // One garbled character is enough to leave a sentence out of the count.
            if (whole)
                ++m_sent;
        }
        while (m_running && Clock::now() < cycleEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
