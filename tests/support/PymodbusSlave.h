// The Modbus ASCII slave of another make (pymodbus_slave.py, python3-pymodbus) on a serial path for a
// test's life, its registers from a JSON fixture; every register it is written is kept, in order.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

class PymodbusSlave
{
public:
    /// The fixture of tests/support/ that the slave loads unless given another.
    static std::string defaultFixture();

    /// Starts the slave on `port` and waits (generously) until it has opened it; `ok()` tells whether it did.
    explicit PymodbusSlave(const std::string& port, const std::string& fixture = defaultFixture());
    ~PymodbusSlave();
    PymodbusSlave(const PymodbusSlave&) = delete;
    PymodbusSlave& operator=(const PymodbusSlave&) = delete;

    bool ok() const { return m_ready; }
    /// The writes the slave printed so far, as "0xAAAA 0xVVVV" (register, value).
    std::vector<std::string> writes() const;
    /// Everything else the slave said on its output (its start-up failure, if any).
    std::string otherOutput() const;

private:
    void readOutput(int fd);

    pid_t m_pid = -1;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::vector<std::string> m_writes;
    std::string m_other;
    std::thread m_reader;
};
