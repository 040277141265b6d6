// Serial over TCP with Telnet COM-port control (RFC 2217): the transport that escapes 0xFF, sets the
// server's baud rate, and the receive state machine that strips the server's Telnet sequences.
#pragma once

#include "comm/link/TCPClientHandler.h"

#include <vector>

/// Splits a Telnet stream into data bytes and control sequences. Every command form is consumed:
/// IAC IAC (one data byte 0xFF), IAC WILL/WONT/DO/DONT option, IAC SB ... IAC SE, and two-byte
/// commands; a subnegotiation that never ends is given up after MaxSubnegotiation bytes.
class ReducedTelnetFsm
{
public:
    enum State
    {
        WAIT_DATA = 0,
        WAIT_COMMAND = 1,
        WAIT_OPTION = 2,
        WAIT_SB_OPTION = 3,
        WAIT_SB_DATA = 4,
        WAIT_SB_IAC = 5
    };

    static constexpr unsigned char IAC = 0xFF;
    static constexpr unsigned char WILL = 0xFB;
    static constexpr unsigned char WONT = 0xFC;
    static constexpr unsigned char DO = 0xFD;
    static constexpr unsigned char DONT = 0xFE;
    static constexpr unsigned char SB = 0xFA;
    static constexpr unsigned char SE = 0xF0;
    static constexpr unsigned char COM_PORT_OPTION = 0x2C;
    static constexpr unsigned char SET_BAUDRATE = 0x01;
    static constexpr unsigned char SET_BAUDRATE_ANSWER = 0x65;
    static constexpr unsigned MaxSubnegotiation = 256;

    virtual ~ReducedTelnetFsm() = default;

    /// Feeds one received byte; true when it is serial data for the caller.
    bool read(unsigned char byte);
    /// Back to WAIT_DATA with nothing remembered, as for a new connection.
    void reset();
    State state() const { return m_state; }
    wxString stateAsString() const;
    void logError(unsigned char byte) const;
    /// The rate of the server's last SET-BAUDRATE answer; 0 before one came.
    long serverBaudRate() const { return m_serverBaudRate; }

private:
    void endSubnegotiation();

    State m_state = WAIT_DATA;
    std::vector<unsigned char> m_subnegotiation; // option and its bytes, unescaped
    unsigned m_subnegotiationLength = 0;
    long m_serverBaudRate = 0;
};

class RemoteSerialPort : public CommunicationBase
{
public:
    using CommunicationBase::SendString;

    /// Creates the connection (not connected); the rate is 19200.
    RemoteSerialPort(const wxString& host, unsigned short port);
    ~RemoteSerialPort() override;

    /// Connects; every new connection starts the receive state machine afresh.
    int open() override;
    void close() override { m_connection.close(); }
    int clear() override { return m_connection.clear(); }
    bool IsOpen() override { return m_connection.IsOpen(); }
    /// Sends IAC WILL COM-PORT-OPTION and SET-BAUDRATE; a rate outside the six known ones becomes
    /// 19200. Nothing happens while the connection is closed.
    void setBaudRate(int rate) override;
    int getBaudRate() override { return m_baudRate; }
    /// The data bytes among what has arrived, at most `max`; -1 when the link was lost.
    int Read(unsigned char* buffer, unsigned max) override;
    /// Reads data bytes until `length` came or `length` ms passed (at least 1 ms).
    int ReadString(unsigned char* buffer, unsigned length) override;
    int ReadString(unsigned char* buffer, unsigned length, int attempts) override;
    /// Sends all bytes with 0xFF doubled, in pieces of at most 512 data bytes; returns the count sent.
    int SendString(const unsigned char* data, unsigned length) override;
    void setPortName(const wxString&) override {}
    /// The host and port of the connection.
    wxString getPortName() const override { return m_connection.getPortName(); }

    void setConnectTimeout(int ms) { m_connection.setConnectTimeout(ms); }
    const ReducedTelnetFsm& telnet() const { return m_telnet; }

    static constexpr unsigned PieceSize = 512;

private:
    TCPClientHandler m_connection;
    ReducedTelnetFsm m_telnet;
    unsigned char m_readBuffer[PieceSize];
    unsigned char m_writeBuffer[2 * PieceSize];
    int m_baudRate = 19200;
};
