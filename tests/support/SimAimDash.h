// A simulated AIM data source on a pseudo-terminal, written from the dash record: five bytes, the
// channel, the sign 0xA3, the value's high and low byte, and the sum of those four modulo 256. It sends
// its records over and over, a burst every period, with switches for a wrong sum, a channel nobody
// listens to, and silence.
#pragma once

#include "tests/support/SimPty.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class SimAimDash
{
public:
    struct Record
    {
        int channel;
        int value;
    };

    explicit SimAimDash(int periodMs = 20);
    ~SimAimDash();
    SimAimDash(const SimAimDash&) = delete;
    SimAimDash& operator=(const SimAimDash&) = delete;

    /// The record's five bytes; `sumError` is added to the checksum.
    static std::vector<unsigned char> record(int channel, int value, int sumError = 0);

    bool ok() const { return m_pty.ok(); }
    /// The path the program opens as its AIM port.
    const std::string& portPath() const { return m_pty.slavePath(); }

    /// The good records of every burst.
    void setRecords(const std::vector<Record>& records);
    /// Each burst also carries this record with a wrong checksum (channel -1: none).
    void setBadSum(Record record) { m_badSum = record.channel, m_badSumValue = record.value; }
    /// Each burst also carries this good record of a channel the display does not use (channel -1: none).
    void setUnlisted(Record record) { m_unlisted = record.channel, m_unlistedValue = record.value; }
    /// Nothing is sent while set.
    void setSilent(bool silent) { m_silent = silent; }
    /// Bursts put on the line so far.
    int burstsSent() const { return m_bursts; }

    void start();
    void stop();

private:
    void run();

    SimPty m_pty;
    int m_periodMs;
    std::mutex m_lock;
    std::vector<Record> m_records;
    std::atomic<int> m_badSum{-1}, m_badSumValue{0};
    std::atomic<int> m_unlisted{-1}, m_unlistedValue{0};
    std::atomic<bool> m_silent{false};
    std::atomic<int> m_bursts{0};
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};
