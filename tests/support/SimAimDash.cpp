/*
 * Sends bursts of five-byte records from a thread of its own until stopped. Each round builds the
 * burst afresh from the current records and switches, so a test can change them while the thread
 * runs. The record list is guarded by m_lock, the switches are atomics.
 */
#include "tests/support/SimAimDash.h"

#include <chrono>

SimAimDash::SimAimDash(int periodMs) : m_periodMs(periodMs) {}

SimAimDash::~SimAimDash()
{
    stop();
}

// Channel 5 with value 300 (0x012C) gives 05 A3 01 2C and the sum D5; a sumError of 1 makes that
// D6. Only the low 16 bits of the value are sent.
std::vector<unsigned char> SimAimDash::record(int channel, int value, int sumError)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(channel), 0xA3,
                                    static_cast<unsigned char>((value >> 8) & 0xFF),
                                    static_cast<unsigned char>(value & 0xFF)};
    const unsigned sum = bytes[0] + bytes[1] + bytes[2] + bytes[3] + static_cast<unsigned>(sumError);
    return {bytes[0], bytes[1], bytes[2], bytes[3], static_cast<unsigned char>(sum & 0xFF)};
}

void SimAimDash::setRecords(const std::vector<Record>& records)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_records = records;
}

void SimAimDash::start()
{
    // A second start while running does nothing; assigning over a joinable thread would end the
    // program.
    if (m_running.exchange(true))
        return;
    m_thread = std::thread([this] { run(); });
}

void SimAimDash::stop()
{
    // The flag is read once a round, so the join can last a whole period.
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
}

void SimAimDash::run()
{
    while (m_running)
    {
        if (!m_silent)
        {
            std::vector<unsigned char> burst;
            {
                // The lock covers only the copying, so setRecords does not wait for the write or
                // the sleep.
                std::lock_guard<std::mutex> guard(m_lock);
                for (const Record& r : m_records)
                {
                    const std::vector<unsigned char> bytes = record(r.channel, r.value);
                    burst.insert(burst.end(), bytes.begin(), bytes.end());
                }
            }
            if (m_badSum >= 0)
            {
                const std::vector<unsigned char> bytes = record(m_badSum, m_badSumValue, 1);
                burst.insert(burst.end(), bytes.begin(), bytes.end());
            }
            if (m_unlisted >= 0)
            {
                const std::vector<unsigned char> bytes = record(m_unlisted, m_unlistedValue);
                burst.insert(burst.end(), bytes.begin(), bytes.end());
            }
            // With the port side closed the write fails at once: the next burst tries again.
            if (m_pty.write(burst))
                ++m_bursts;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(m_periodMs));
    }
}
