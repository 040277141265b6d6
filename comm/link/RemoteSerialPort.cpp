/*
 * Carries a serial stream over a TCP connection in telnet form. Outgoing data has each 0xFF
 * doubled; incoming bytes run through ReducedTelnetFsm, which passes on data and swallows
 * commands, noting the baud rate the server reports. The parser's state lasts from one Read() to
 * the next, so a command may be split between them, and open() resets it for a new connection.
 */
#include "comm/link/RemoteSerialPort.h"

#include "common/Logger.h"
#include "common/Math.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <poll.h>

// True only for a byte that belongs to the serial data. FF FF gives one 0xFF, reported at the
// second byte, while FF FB 2C gives nothing.
bool ReducedTelnetFsm::read(unsigned char byte)
{
    switch (m_state)
    {
    case WAIT_DATA:
        if (byte != IAC)
            return true;
        m_state = WAIT_COMMAND;
        return false;
    case WAIT_COMMAND:
        if (byte == IAC)
        {
            m_state = WAIT_DATA;
            return true;
        }
        if (byte == WILL || byte == WONT || byte == DO || byte == DONT)
            m_state = WAIT_OPTION;
        else if (byte == SB)
        {
            m_subnegotiation.clear();
            m_subnegotiationLength = 0;
            m_state = WAIT_SB_OPTION;
        }
        else
        {
            // SE without SB, NOP, data mark, break, go ahead...: nothing for the serial stream.
            if (byte < SE)
                logError(byte);
            m_state = WAIT_DATA;
        }
        return false;
    case WAIT_OPTION:
        m_state = WAIT_DATA;
        return false;
    case WAIT_SB_OPTION:
    case WAIT_SB_DATA:
        if (byte == IAC)
        {
            m_state = WAIT_SB_IAC;
            return false;
        }
        break;
    case WAIT_SB_IAC:
        if (byte == SE)
        {
            endSubnegotiation();
            return false;
        }
        if (byte != IAC)
        {
            // A command inside a subnegotiation: the subnegotiation was cut off.
            logError(byte);
            // The byte is read again as the command after IAC. This goes one level deep, since
            // WAIT_COMMAND does not call read() again.
            m_state = WAIT_COMMAND;
            return read(byte);
        }
        break;
    }
    // A byte of a subnegotiation (an escaped 0xFF included).
    if (++m_subnegotiationLength > MaxSubnegotiation)
    {
        // Without this limit a subnegotiation whose end was lost would swallow all later serial
        // data.
        logError(byte);
        m_state = WAIT_DATA;
        return false;
    }
    // Only the start is kept, yet that is more than the six bytes endSubnegotiation() accepts, so
    // a longer one cannot pass for a baud rate answer.
    if (m_subnegotiation.size() < 16)
        m_subnegotiation.push_back(byte);
    m_state = WAIT_SB_DATA;
    return false;
}

void ReducedTelnetFsm::endSubnegotiation()
{
    const auto& s = m_subnegotiation;
    // Option, command and a four-byte rate make six bytes; anything else is ignored and the last
    // known rate stays.
    if (s.size() == 6 && s[0] == COM_PORT_OPTION && s[1] == SET_BAUDRATE_ANSWER)
        m_serverBaudRate = static_cast<long>(Math::getNumber(&s[2], 4));
    m_state = WAIT_DATA;
}

void ReducedTelnetFsm::reset()
{
    m_state = WAIT_DATA;
    m_subnegotiation.clear();
    m_subnegotiationLength = 0;
    m_serverBaudRate = 0;
}

wxString ReducedTelnetFsm::stateAsString() const
{
    switch (m_state)
    {
    case WAIT_DATA:
        return "WAIT_DATA";
    case WAIT_COMMAND:
        return "WAIT_COMMAND";
    case WAIT_OPTION:
        return "WAIT_OPTION";
    case WAIT_SB_OPTION:
        return "WAIT_SB_OPTION";
    case WAIT_SB_DATA:
        return "WAIT_SB_DATA";
    case WAIT_SB_IAC:
        return "WAIT_SB_IAC";
    }
    return "UNKNOWN";
}

void ReducedTelnetFsm::logError(unsigned char byte) const
{
    Logger::log(LOG_MESSAGE,
                "m_state = " + stateAsString() + wxString::Format(", byte: %02X, accepted: %d", byte, 0));
}

RemoteSerialPort::RemoteSerialPort(const wxString& host, unsigned short port)
    : CommunicationBase(PORT_KIND_OTHER), m_connection(host, port)
{
}

RemoteSerialPort::~RemoteSerialPort() = default;

int RemoteSerialPort::open()
{
    if (m_connection.IsOpen())
        return 0;
    m_connection.open();
    // A half-read command from the former connection would otherwise swallow the first bytes of
    // the new one.
    m_telnet.reset();
    resetCounters();
    return 0;
}

void RemoteSerialPort::setBaudRate(int rate)
{
    if (!m_connection.IsOpen())
        return;
    // The four bytes at offset 7 hold the rate. They start as 00 00 4B 00, which is 19200, so the
    // default case below needs to set only m_baudRate.
    unsigned char message[13] = {0xFF, 0xFB, 0x2C, 0xFF, 0xFA, 0x2C, 0x01,
                                 0x00, 0x00, 0x4B, 0x00, 0xFF, 0xF0};
    switch (rate)
    {
    case 4800:
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
        m_baudRate = rate;
        Math::getBytes(rate, message + 7, 4);
        break;
    default:
        m_baudRate = 19200;
    }
    m_connection.SendString(message, sizeof message);
}

int RemoteSerialPort::SendString(const unsigned char* data, unsigned length)
{
    unsigned sent = 0;
    while (sent < length)
    {
        // Escaping can double a piece, so m_writeBuffer must hold twice PieceSize.
        const unsigned piece = std::min(PieceSize, length - sent);
        unsigned escaped = 0;
        for (unsigned i = 0; i < piece; ++i)
        {
            m_writeBuffer[escaped++] = data[sent + i];
            if (data[sent + i] == 0xFF)
                m_writeBuffer[escaped++] = 0xFF;
        }
        m_connection.SendString(m_writeBuffer, escaped);
        m_outgoing += static_cast<int>(escaped);
        log(true, m_writeBuffer, escaped);
        sent += piece;
    }
    // Counts the caller's bytes, whereas m_outgoing counts the escaped ones: sending 01 FF returns
    // 2 and adds 3.
    return static_cast<int>(sent);
}

int RemoteSerialPort::Read(unsigned char* buffer, unsigned max)
{
    const int n = m_connection.Read(m_readBuffer, std::min(max, PieceSize));
    if (n <= 0)
        return n;
    // Can end at 0 although bytes arrived, when all were telnet commands; 0 is therefore no sign
    // of a closed connection.
    unsigned accepted = 0;
    for (int i = 0; i < n; ++i)
        if (m_telnet.read(m_readBuffer[i]))
            buffer[accepted++] = m_readBuffer[i];
    log(false, buffer, accepted);
    m_incoming += static_cast<int>(accepted);
    return static_cast<int>(accepted);
}

int RemoteSerialPort::ReadString(unsigned char* buffer, unsigned length)
{
    // Allows one millisecond per byte wanted and at least one: 50 bytes get 50 ms. The time is
    // checked after each read, so one read is made even if the deadline has passed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(1u, length));
    unsigned got = 0;
    while (got < length)
    {
        const int n = Read(buffer + got, length - got);
        // Bytes already received are returned in preference to the error.
        if (n < 0)
            return got > 0 ? static_cast<int>(got) : n;
        got += static_cast<unsigned>(n);
        if (got == length || std::chrono::steady_clock::now() >= deadline)
            break;
        // Pauses only when nothing came, so the wait neither spins nor slows a running stream.
        if (n == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return static_cast<int>(got);
}

int RemoteSerialPort::ReadString(unsigned char* buffer, unsigned length, int)
{
    // The number of attempts is ignored; the deadline alone limits the wait.
    return ReadString(buffer, length);
}
