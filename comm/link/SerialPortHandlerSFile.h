// The serial-port transports over the POSIX port layer (SFile): SerialPortHandlerSFile for the ECU,
// GPS, AIM, Modbus links and the port scanner, and its plainer twin SerialPortHandler (8N1, no traffic
// log). Both read the port name from their SerialConfig at every open.
#pragma once

#include "comm/link/CommunicationBase.h"
#include "comm/link/SFile.h"

#include <atomic>

class SerialConfig;

/// The shared body of the serial transports; the subclasses choose the flavour.
class SerialPortTransport : public CommunicationBase
{
public:
    using CommunicationBase::ReadString;
    using CommunicationBase::SendString;

    ~SerialPortTransport() override;

    int SendString(const unsigned char* data, unsigned length) override;
    /// The bytes already waiting, at most `max`; never waits. -1 when the device has gone.
    int Read(unsigned char* buffer, unsigned max) override;
    /// Waits for `length` bytes at most length × 12000 / rate + 120000 / rate ms; -1 when the device has
    /// gone.
    int ReadString(unsigned char* buffer, unsigned length) override;
    /// Waits on the device itself: the pause ends with the first byte that comes.
    void waitForInput(unsigned ms) override;
    void awaitBytes(unsigned count, unsigned maxMs) override;
    void setBaudRate(int rate) override;
    int getBaudRate() override { return m_baudRate; }
    void setPortName(const wxString&) override {}
    wxString getPortName() const override;
    int open() override;
    void close() override;
    /// Discards the driver's output queue; does not open a closed port.
    void dropOutput() override;
    /// Discards what the driver holds in both directions; does not open a closed port.
    int clear() override;
    bool IsOpen() override { return m_file.IsOpen(); }
    bool isLost() override { return m_file.IsLost(); }

    /// How many opens of `port` by `user` (a transport's name in the program log) failed since it last
    /// opened.
    static unsigned failedOpens(const char* user, const wxString& port);

    /// Milliseconds that a ReadString of `bytes` may wait: 12 bit times per byte plus ten byte times.
    int getTimeOut(unsigned bytes) const;
    /// Reads up to n bytes with ReadString and returns how many came.
    int clearSerialBuffer(unsigned n);
    /// Drains in reads of n bytes, at most `repeat` times: the bytes drained, or -1 when every read was full.
    int clearSerialBufferCircle(unsigned n, unsigned repeat);

protected:
    struct Flavour
    {
        const char* name;       // the class name in the program-log lines
        bool logsTraffic;       // passes blocks and state lines to the traffic loggers
        bool fixedLineSettings; // always 8N1 instead of the base's line settings
        bool countsReadString;  // ReadString adds to the incoming counter
        bool logsBaudBeforeApplying;
    };

    SerialPortTransport(SerialConfig* config, const Flavour& flavour);

    /// The name that the device is opened by.
    virtual wxString deviceName() const;
    /// Stores the rate and its timing; a rate the transport cannot use is refused (false).
    bool storeRate(int rate);
    void trafficText(const wxString& text);
    /// Reports a device that has gone (a pulled adapter) instead of quietly reopening it.
    int reportLost();

    SFile m_file;
    SerialConfig* m_config;
    // Set from the GUI thread (rate changes) while the worker reads with its timing.
    std::atomic<int> m_baudRate{19200};
    Flavour m_flavour;
};

class SerialPortHandlerSFile : public SerialPortTransport
{
public:
    /// Borrows the configuration, which must outlive the transport; the port stays closed.
    explicit SerialPortHandlerSFile(SerialConfig* config);
    ~SerialPortHandlerSFile() override;
};

class SerialPortHandler : public SerialPortTransport
{
public:
    explicit SerialPortHandler(SerialConfig* config);
    ~SerialPortHandler() override;
};
