// The transport of a device reached over TCP (a serial server or a Wi-Fi serial module): a POSIX socket
// with a bounded connect, non-blocking reads and writes, and a peer's close reported as a lost link.
#pragma once

#include "comm/link/CommunicationBase.h"

class TCPClientHandler : public CommunicationBase
{
public:
    using CommunicationBase::SendString;

    /// Keeps host and port; does not connect.
    TCPClientHandler(const wxString& host, unsigned short port);
    ~TCPClientHandler() override;

    /// Connects within the connect time-out; SerialException(-100) when it cannot.
    int open() override;
    void close() override;
    bool IsOpen() override { return m_fd >= 0; }
    /// Whatever has arrived, at most `max`, without waiting; -1 when the peer closed or the link failed.
    int Read(unsigned char* buffer, unsigned max) override;
    /// Reads until `length` bytes came or `length` ms passed (at least 1 ms).
    int ReadString(unsigned char* buffer, unsigned length) override;
    /// The same as the two-argument form: the wait already covers the byte count.
    int ReadString(unsigned char* buffer, unsigned length, int attempts) override;
    /// Sends everything; SerialException(-150) on a socket error or a peer that takes nothing for 1 s.
    int SendString(const unsigned char* data, unsigned length) override;
    void setBaudRate(int) override {}
    int getBaudRate() override { return -1; }
    void setPortName(const wxString&) override {}
    /// "host:port".
    wxString getPortName() const override;
    /// Discards the bytes that have arrived and not been read; returns 1.
    int clear() override;

    unsigned getTimeOut(unsigned bytes) const { return bytes; }
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms > 0 ? ms : DefaultConnectTimeoutMs; }
    /// True once the peer has closed the connection (until the next open).
    bool peerClosed() const { return m_peerClosed; }

    static constexpr int DefaultConnectTimeoutMs = 5000;

private:
    int lost(const wxString& why);

    wxString m_host;
    unsigned short m_port;
    int m_fd = -1;
    bool m_peerClosed = false;
    int m_connectTimeoutMs = DefaultConnectTimeoutMs;
};
