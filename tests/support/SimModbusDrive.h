// A scripted Modbus ASCII slave for the link's tests, written from the frame format itself (':' then
// two hexadecimal digits per byte, the LRC as the two's complement of the byte sum, CR LF) and not
// with the program's encoder: holding registers from a table, functions 0x03, 0x06, 0x08 and 0x10,
// every write recorded, answers paced to the line rate, and switches for the faults of real lines.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SimModbusDrive
{
public:
    enum Fault
    {
        NONE,
        /// Never answers.
        SILENT,
        /// Answers every request with exception 02.
        EXCEPTION,
        /// Answers with a wrong LRC.
        BAD_LRC,
        /// Answers in lower-case hex digits.
        LOWER_CASE,
        /// Sends an unrelated frame (another slave's answer) before each answer.
        STRAY_FIRST,
        /// Holds the answer `lateMs` and sends it only then (none when stopped meanwhile).
        LATE,
        /// Answers with a frame one of whose digits is no hexadecimal digit (noise inside the frame).
        NOT_HEX
    };

    struct Write
    {
        uint16_t address;
        uint16_t value;
    };

    /// Plays the slave `address` on the master side `fd` of a pty at `baud` (0: not paced).
    SimModbusDrive(int fd, uint8_t address, int baud);
    ~SimModbusDrive();
    /// Ends the slave's thread, as a drive whose cable is pulled: its side of the line can then be closed.
    void stop();
    SimModbusDrive(const SimModbusDrive&) = delete;
    SimModbusDrive& operator=(const SimModbusDrive&) = delete;

    void setRegister(uint16_t address, uint16_t value);
    uint16_t reg(uint16_t address) const;
    void setFault(Fault fault, int lateMs = 0)
    {
        m_fault = fault;
        m_lateMs = lateMs;
    }
    std::vector<Write> writes() const;
    /// Request frames received (whole, LRC right or wrong).
    int requests() const { return m_requests; }

    static uint8_t lrc(const std::vector<uint8_t>& bytes);
    /// ':' + upper-case hex of bytes and their LRC + CR LF.
    static std::string frame(const std::vector<uint8_t>& bytes, bool lowerCase = false, bool badLrc = false);
    /// Writes `text` to `fd` one character after the other at `baud` (10 bits a character; 0: at once).
    static void writePaced(int fd, const std::string& text, int baud);

private:
    void run();
    void handle(const std::string& hex);
    void send(const std::string& text);

    int m_fd;
    uint8_t m_address;
    int m_baud;
    std::atomic<Fault> m_fault{NONE};
    std::atomic<int> m_lateMs{0};
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_stop{false};
    /// Wakes a held answer when the drive is stopped: a pull does not wait for it.
    std::mutex m_stopLock;
    std::condition_variable m_stopped;
    mutable std::mutex m_lock;
    std::map<uint16_t, uint16_t> m_registers;
    std::vector<Write> m_writes;
    std::thread m_thread;
};
