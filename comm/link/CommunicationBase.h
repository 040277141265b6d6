// The byte transport interface behind every port of the program (serial, TCP, serial over TCP, the
// simulated ECU), the traffic-logger interface that observes it and the small object hand-over interface.
#pragma once

#include <wx/object.h>
#include <wx/string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

/// An observer of the blocks that pass a transport. The transport calls `add` under its own mutex.
class BufferedCommLoggerBase
{
public:
    BufferedCommLoggerBase() = default;
    virtual ~BufferedCommLoggerBase() = default;

    virtual void enableLogging() { m_enabled = true; }
    virtual void disableLogging() { m_enabled = false; }
    virtual bool isEnabled() const { return m_enabled; }
    /// One block; `written` is true for bytes sent. Empty blocks are ignored by the loggers.
    virtual void add(bool written, const unsigned char* data, unsigned length) = 0;
    /// One state line of the transport.
    virtual void add(const wxString& text) = 0;

    /// Marks that the transport went away: the owner must not unregister from it any more.
    void setCommControllerDestroyed() { m_commControllerDestroyed = true; }
    bool isCommControllerDestroyed() const { return m_commControllerDestroyed; }

    /// The local time now as "hh:mm:ss.mmm".
    wxString createTimestamp() const;
    /// The hex-and-characters row form shared by every logger (see the .cpp for the layout).
    static wxString formatData(const unsigned char* data, unsigned length, unsigned width);

protected:
    std::atomic<bool> m_enabled{true};
    std::atomic<bool> m_commControllerDestroyed{false};
};

/// The interface by which an owner hands a service object to a receiver waiting for objects of an id.
class SendObjectBase
{
public:
    virtual ~SendObjectBase() = default;
    virtual bool SendObject(int id, wxObject* object, const wxString& name) = 0;
};

/// A byte transport. The worker polls `Read` and writes with `SendString`; clients also call the
/// transport directly for baud-rate changes, clears and blocking reads.
///
/// Contract every transport honours: `Read` returns promptly (0 when nothing arrived, negative when the
/// port failed); `SendString(data, length)` sends everything or throws SerialException(-150); `open`
/// throws SerialException(-100) and is cheap to retry; `close` tolerates a closed or vanished device.
class CommunicationBase
{
public:
    /// Port kinds: 1 for the plain TCP client, 0 for every other transport.
    enum PortKind
    {
        PORT_KIND_OTHER = 0,
        PORT_KIND_TCP_CLIENT = 1
    };

    explicit CommunicationBase(int portKind);
    /// Marks every registered logger as orphaned and disables it; the loggers stay alive.
    virtual ~CommunicationBase();

    CommunicationBase(const CommunicationBase&) = delete;
    CommunicationBase& operator=(const CommunicationBase&) = delete;

    /// Sends the text as 8-bit characters (anything above 255 as '?'), without a terminator.
    virtual int SendString(const wxString& text);
    /// Sends a NUL-terminated byte string without the NUL.
    virtual int SendString(const unsigned char* text);
    virtual int SendString(const unsigned char* data, unsigned length) = 0;
    /// Sends consecutive pieces of at most `blockSize` bytes; returns the sum of the counts.
    virtual int sendStringBlock(unsigned char* data, unsigned length, unsigned blockSize);
    virtual int Read(unsigned char* buffer, unsigned max) = 0;
    virtual int ReadString(unsigned char* buffer, unsigned length) = 0;
    /// Repeats the two-argument form until `length` bytes came or `attempts` reads in a row were empty;
    /// -1 when the device went before any byte came.
    virtual int ReadString(unsigned char* buffer, unsigned length, int attempts);
    /// A quiet line's pause: returns once a byte has arrived, at the latest after `ms`. A transport that
    /// cannot wait on its input sleeps the whole time.
    virtual void waitForInput(unsigned ms);
    /// The wait for `count` more bytes of an answer arriving at the line's rate: returns once they can all
    /// be at the port (bytes already waiting count), at the latest after `maxMs`. A transport that cannot
    /// tell returns at once, and its answers are read as their bytes come.
    virtual void awaitBytes(unsigned count, unsigned maxMs);
    virtual void setBaudRate(int rate) = 0;
    virtual int getBaudRate() = 0;
    virtual void setPortName(const wxString& name) = 0;
    virtual wxString getPortName() const = 0;
    /// `value` as `byteCount` bytes (1 to 3, else 4), most significant first.
    virtual int sendNumber(unsigned value, int byteCount);
    /// The two bytes high, low.
    virtual int sendNumber(unsigned short value);
    virtual int getIncomingBytes() const { return m_incoming; }
    virtual int getOutgoingBytes() const { return m_outgoing; }
    virtual int open() = 0;
    virtual void close() = 0;
    /// Drops what was sent and has not left for the line yet (the driver's output queue): called when the
    /// link ends, before the close, so that no part of a request made for that link reaches the line of
    /// the next open. A transport that holds nothing unsent does nothing.
    virtual void dropOutput() {}
    virtual int clear() = 0;
    virtual bool IsOpen() = 0;
    /// Whether the open port's device has gone (a pulled cable or adapter: the driver's hang-up), looked at
    /// without reading or waiting; a transport that cannot tell answers false.
    virtual bool isLost() { return false; }

    void registerCommLogger(BufferedCommLoggerBase* logger);
    void unregisterCommLogger(BufferedCommLoggerBase* logger);
    void log(bool written, const unsigned char* data, unsigned length);
    void log(const wxString& text);

    void setDataBits(unsigned char bits) { m_dataBits = (bits == 7 || bits == 8) ? bits : 8; }
    unsigned char getDataBits() const { return m_dataBits; }
    void setParity(char parity)
    {
        m_parity = (parity == 'E' || parity == 'N' || parity == 'O') ? parity : 'N';
    }
    char getParity() const { return m_parity; }
    void setStopBits(unsigned char bits)
    {
        if (bits == 1 || bits == 2)
            m_stopBits = bits;
    }
    unsigned char getStopBits() const { return m_stopBits; }
    /// Start bit, data bits, parity bit and stop bits of one byte on the line.
    int bitsPerByte() const { return 1 + m_dataBits + (m_parity == 'N' ? 0 : 1) + m_stopBits; }
    int getPortKind() const { return m_portKind; }

    /// The text as the 8-bit bytes that SendString(wxString) puts on the wire.
    static std::string toBytes(const wxString& text);

protected:
    void resetCounters()
    {
        m_incoming = 0;
        m_outgoing = 0;
    }

    // Read by the GUI thread for the byte-count displays while the worker moves bytes.
    std::atomic<int> m_incoming{0};
    std::atomic<int> m_outgoing{0};

private:
    unsigned char m_dataBits = 8;
    char m_parity = 'N';
    unsigned char m_stopBits = 1;
    std::vector<BufferedCommLoggerBase*> m_loggers;
    // Guards m_loggers and every call into a logger, so a logger never sees two blocks at once.
    std::mutex m_mutex;
    int m_portKind;
};
