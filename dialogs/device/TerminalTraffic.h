// What the terminal's traffic pages gather on the transport's thread, without any window: the pending
// entries ("I@text", "W@time bytes", "R@time bytes"), the combined view's read grouping, the separated
// views' byte store per direction and the trigger-frame decoding of both streams. Every store is bounded:
// what does not fit is counted and shown as a marked gap instead of overrunning a buffer or growing
// without end while the screen lags behind the line.
#pragma once

#include "comm/packets/TriggerFrameReceiver.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

/// Pending entries, oldest first, at most `capacity`; later ones are dropped and counted until taken.
class TrafficEntries
{
public:
    static constexpr size_t DefaultCapacity = 20000;

    explicit TrafficEntries(size_t capacity = DefaultCapacity) : m_capacity(capacity) {}

    void push(char tag, const wxString& text);
    /// Hands over the entries; when some were dropped, a last "I@" entry says how many.
    std::vector<wxString> take();
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty() && m_dropped == 0; }

    /// Splits an entry into its tag and the rest (the text after the first "@"); for "W" and "R" the
    /// rest splits again at its first blank into the time stamp and the bytes. False for a malformed entry.
    static bool split(const wxString& entry, char& tag, wxString& time, wxString& text);

private:
    size_t m_capacity;
    std::vector<wxString> m_entries;
    size_t m_dropped = 0;
};

/// The combined view's entries: written blocks whole, read bytes in groups of 16, flushed when 16 or more
/// wait after a block or once the line has been quiet for `FlushAfterMs`. Times are the caller's clock
/// (milliseconds), so the flush is decided on the GUI thread's tick.
class CombinedTraffic
{
public:
    static constexpr int64_t FlushAfterMs = 1500;

    void addBlock(bool written, const unsigned char* data, unsigned length, const wxString& stamp,
                  int64_t nowMs);
    void addText(const wxString& text);
    /// The waiting read bytes as entries stamped `stamp` when the last block is `FlushAfterMs` old.
    bool flushIfQuiet(int64_t nowMs, const wxString& stamp);
    unsigned waitingReadBytes() const { return unsigned(m_read.size()); }
    TrafficEntries& entries() { return m_entries; }

private:
    void flushRead(const wxString& stamp);

    TrafficEntries m_entries;
    std::vector<unsigned char> m_read; // fewer than 16 between calls
    int64_t m_lastBlockMs = 0;
    bool m_flushArmed = false;
};

/// One direction of the separated views: bytes not yet shown plus the line in progress, at most
/// `Capacity`; bytes beyond it are dropped and counted.
class TrafficDirection
{
public:
    static constexpr size_t Capacity = 32 * 1024;

    void add(const unsigned char* data, unsigned length);
    std::vector<unsigned char>& bytes() { return m_bytes; }
    /// Bytes dropped since the last call.
    size_t takeDropped();
    void clear()
    {
        m_bytes.clear();
        m_dropped = 0;
    }

private:
    std::vector<unsigned char> m_bytes;
    size_t m_dropped = 0;
};

/// The trigger-frame view's decoding: each stream through its own CRC-checking receiver; entries for runs
/// of at most 16 raw bytes, for each completed frame (its type name) and for each failed CRC.
class TriggerFrameTraffic
{
public:
    TriggerFrameTraffic();

    /// One block; every entry it makes carries `stamp`.
    void addBlock(bool written, const unsigned char* data, unsigned length, const wxString& stamp);
    void addText(const wxString& text);
    /// The tick: the read run becomes an entry (written runs wait for a frame end or 16 bytes).
    void flushReadRun();
    TrafficEntries& entries() { return m_entries; }

    /// The run form: "%02X " per byte, blanks up to 16 places, then the bytes as characters.
    static wxString getFormattedData(const std::vector<int>& bytes);

private:
    struct Stream
    {
        std::vector<int> run;
        TriggerFrameFSMCRC receiver;
        char tag;
    };
    void addByte(Stream& stream, unsigned char byte);
    void flushRun(Stream& stream);

    Stream m_read;
    Stream m_written;
    wxString m_timestamp;
    TrafficEntries m_entries;
};
