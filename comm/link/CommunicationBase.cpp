/*
 * Provides the parts of a transport that do not depend on its device. Text, numbers and split
 * blocks are turned into bytes here and leave through the virtual SendString(data, length), while
 * the repeated read is built on the two-argument ReadString. The log() calls pass each block or
 * state line to the registered loggers under m_mutex.
 */
#include "comm/link/CommunicationBase.h"

#include "common/Math.h"

#include <wx/datetime.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

void CommunicationBase::waitForInput(unsigned ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void CommunicationBase::awaitBytes(unsigned, unsigned) {}

wxString BufferedCommLoggerBase::createTimestamp() const
{
    const wxDateTime now = wxDateTime::UNow();
    return wxString::Format("%02d:%02d:%02d.%03d", now.GetHour(), now.GetMinute(), now.GetSecond(),
                            now.GetMillisecond());
}

// A block that fits one row is padded so the character column lines up with the rows above it; longer
// blocks become consecutive rows without padding.
wxString BufferedCommLoggerBase::formatData(const unsigned char* data, unsigned length, unsigned width)
{
    wxString out;
    if (!data || width == 0)
        return out;
    // Control bytes become dots, so a CR or LF in the traffic cannot break the log line.
    auto chars = [&](unsigned from, unsigned to) {
        for (unsigned i = from; i < to; ++i)
            out << ((data[i] >= 0x20 && data[i] <= 0x7E) ? wxUniChar(data[i]) : wxUniChar('.'));
    };
    auto hex = [&](unsigned from, unsigned to) {
        for (unsigned i = from; i < to; ++i)
            out << wxString::Format("%02X ", data[i]);
    };
    if (length <= width)
    {
        hex(0, length);
        // Each missing byte is filled with the three characters its hex form would take: 3 bytes
        // at width 16 give 9 characters of hex and 39 spaces before the text.
        for (unsigned i = length; i < width; ++i)
            out << "   ";
        chars(0, length);
        return out;
    }
    for (unsigned row = 0; row < length; row += width)
    {
        const unsigned end = std::min(length, row + width);
        hex(row, end);
        chars(row, end);
    }
    return out;
}

CommunicationBase::CommunicationBase(int portKind) : m_portKind(portKind) {}

CommunicationBase::~CommunicationBase()
{
    // The list holds plain pointers, so a logger destroyed before the transport must have
    // unregistered first.
    for (BufferedCommLoggerBase* logger : m_loggers)
    {
        logger->setCommControllerDestroyed();
        logger->disableLogging();
    }
}

std::string CommunicationBase::toBytes(const wxString& text)
{
    std::string bytes;
    bytes.reserve(text.length());
    // One byte per character: U+00E9 goes out as E9, U+20AC as a question mark.
    for (wxUniChar c : text)
        bytes.push_back(c.GetValue() < 256 ? static_cast<char>(c.GetValue()) : '?');
    return bytes;
}

int CommunicationBase::SendString(const wxString& text)
{
    const std::string bytes = toBytes(text);
    return SendString(reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<unsigned>(bytes.size()));
}

int CommunicationBase::SendString(const unsigned char* text)
{
    if (!text)
        return 0;
    // Counts up to the first zero byte, so binary data needs the form with a length.
    return SendString(text, static_cast<unsigned>(std::strlen(reinterpret_cast<const char*>(text))));
}

int CommunicationBase::sendStringBlock(unsigned char* data, unsigned length, unsigned blockSize)
{
    // With a step of zero the loop would never advance. For comparison, 10 bytes in blocks of 4 go
    // out as 4, 4 and 2.
    if (blockSize == 0)
        blockSize = length;
    int sent = 0;
    for (unsigned offset = 0; offset < length; offset += blockSize)
        sent += SendString(data + offset, std::min(blockSize, length - offset));
    return sent;
}

// The 1 ms pause after each empty read makes `attempts` a rough silence limit in milliseconds,
// restarted by every read that brings bytes. A positive result below `length` means the line fell
// silent or the device failed midway. With `attempts` 0 one read is still made.
int CommunicationBase::ReadString(unsigned char* buffer, unsigned length, int attempts)
{
    unsigned got = 0;
    int empty = 0;
    do
    {
        const int n = ReadString(buffer + got, length - got);
        if (n > 0)
        {
            got += static_cast<unsigned>(n);
            empty = 0;
            continue;
        }
        if (n < 0)
            return got > 0 ? static_cast<int>(got) : n;
        ++empty;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (got < length && empty < attempts);
    return static_cast<int>(got);
}

int CommunicationBase::sendNumber(unsigned value, int byteCount)
{
    unsigned char bytes[4];
    // A count outside 1 to 3, zero and negatives included, becomes 4, the size of the array.
    const unsigned count = (byteCount >= 1 && byteCount <= 3) ? static_cast<unsigned>(byteCount) : 4;
    Math::getBytes(static_cast<int>(value), bytes, static_cast<unsigned char>(count));
    return SendString(bytes, count);
}

int CommunicationBase::sendNumber(unsigned short value)
{
    const unsigned char bytes[2] = {static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value)};
    return SendString(bytes, 2);
}

void CommunicationBase::registerCommLogger(BufferedCommLoggerBase* logger)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (logger && std::find(m_loggers.begin(), m_loggers.end(), logger) == m_loggers.end())
        m_loggers.push_back(logger);
}

void CommunicationBase::unregisterCommLogger(BufferedCommLoggerBase* logger)
{
    // Waits for a log() call in progress, so once this returns the transport no longer calls into
    // the logger.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_loggers.erase(std::remove(m_loggers.begin(), m_loggers.end(), logger), m_loggers.end());
}

void CommunicationBase::log(bool written, const unsigned char* data, unsigned length)
{
    // Held while the loggers run, so a logger's add() must not call log() or the register
    // functions of the same transport, which would lock the mutex again.
    std::lock_guard<std::mutex> guard(m_mutex);
    for (BufferedCommLoggerBase* logger : m_loggers)
        logger->add(written, data, length);
}

void CommunicationBase::log(const wxString& text)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    for (BufferedCommLoggerBase* logger : m_loggers)
        logger->add(text);
}
