// The program's own serial port over POSIX termios: exclusive open with line settings in raw mode,
// reads of what is waiting, bounded writes, purge, baud-rate changes (any rate) and close.
#pragma once

#include <wx/string.h>

#include <atomic>
#include <chrono>
#include <mutex>

struct termios;

class SFile
{
public:
    using Deadline = std::chrono::steady_clock::time_point;

    /// Whether a serial line here can be set to `baudRate`.
    static bool supportsBaudRate(unsigned long baudRate);

    SFile() = default;
    virtual ~SFile();
    SFile(const SFile&) = delete;
    SFile& operator=(const SFile&) = delete;

    /// Opens the device path for exclusive use in raw mode with the line settings and `baudRate`,
    /// DTR and RTS off, both directions purged. False (with `lastError()` set) when any step fails.
    bool Open(const wxString& device, unsigned long baudRate);
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }
    /// Discards what was written and has not left the driver yet, so that none of it reaches the line.
    bool DropOutput();

    /// Reads up to `count` bytes that are already waiting; false when the device failed.
    bool Read(unsigned char* buffer, unsigned count, unsigned* read);
    /// Reads until `count` bytes came or the deadline passed; sleeps 1 ms while idle when asked.
    /// Returns the bytes read, or -1 when the device failed before any byte came.
    int Readv(unsigned char* buffer, unsigned count, Deadline deadline, bool sleepWhenIdle);
    /// Writes all bytes, waiting up to 1000 ms for the driver; `written` gets what went out. Only to the
    /// device open when it starts: once that is closed (from any thread), the rest is not written, also
    /// not to a device opened meanwhile (the line of the next link gets no part of an earlier request).
    bool Write(const unsigned char* buffer, unsigned count, unsigned* written);
    bool ReadByte(unsigned char* byte);
    bool WriteByte(unsigned char byte);
    /// Applies the rate to the open device (a termios constant where one exists, else any rate).
    bool SetBaudRate(unsigned long baudRate);
    /// The bytes waiting in the driver's input queue; 0 when closed or the query fails.
    unsigned BytesInComm();
    /// True when the device reports a hang-up or an error (a pulled adapter, a closed pty master).
    bool IsLost();
    /// Waits until a byte is waiting or `ms` have passed; a device that reports a hang-up or an error
    /// waits the whole time (the next read tells the caller). True when a byte is waiting.
    bool WaitReadable(unsigned ms);
    /// Discards both directions of the driver's buffers.
    bool PurgeComm();

    void setDataBits(unsigned char bits) { m_dataBits = (bits == 7 || bits == 8) ? bits : 8; }
    void setParity(char parity)
    {
        m_parity = (parity == 'E' || parity == 'N' || parity == 'O') ? parity : 'N';
    }
    void setStopBits(unsigned char bits)
    {
        if (bits == 1 || bits == 2)
            m_stopBits = bits;
    }
    unsigned char getDataBits() const { return m_dataBits; }
    char getParity() const { return m_parity; }
    unsigned char getStopBits() const { return m_stopBits; }
    unsigned long getBaudRate() const { return m_baudRate; }
    /// errno of the last failed step.
    int lastError() const { return m_lastError; }

private:
    bool applyLineSettings(unsigned long baudRate);
    bool fail();

    // Read by a writer on one thread while another may close or open the device: the writer compares the
    // generation (one more at every open and close) under m_writeLock before each write.
    std::atomic<int> m_fd{-1};
    std::atomic<unsigned> m_generation{0};
    std::mutex m_writeLock;
    unsigned long m_baudRate = 0;
    unsigned char m_dataBits = 8;
    char m_parity = 'N';
    unsigned char m_stopBits = 1;
    int m_lastError = 0;
};

/// Fills `settings` for raw 8-bit-clean use with the given data bits, parity and stop bits: no echo,
/// no line editing, no flow control, reads that return at once.
void makeRawLineSettings(struct termios& settings, unsigned char dataBits, char parity,
                         unsigned char stopBits);

/// Sets a rate without a termios constant through the kernel's arbitrary-rate interface (BOTHER).
/// Kept apart from SFile.cpp because that interface's headers clash with <termios.h>.
bool setArbitraryBaudRate(int fd, unsigned long baudRate);
