/*
 * Gathers a transport's traffic in memory and writes it to a text file in batches. Received bytes
 * wait in m_gathered until a row is full, then join the sent blocks and state lines in m_pending,
 * which flush() writes in one go. Enabling, disabling and adding take m_lock; queueGathered,
 * flushIfDue and flush expect it held already, since a std::mutex must not be locked twice by one
 * thread.
 */
#include "comm/link/BufferedCommFileLogger.h"

#include <wx/datetime.h>
#include <wx/filefn.h>

#include <algorithm>

namespace {

void writeUtf8(wxFile& file, const wxString& text)
{
    // The length comes from the converted buffer, because a character outside ASCII takes more
    // than one byte in UTF-8.
    const wxScopedCharBuffer bytes = text.utf8_str();
    file.Write(bytes.data(), bytes.length());
}

} // namespace

BufferedCommFileLogger::BufferedCommFileLogger(const wxString& fileName, bool overwrite)
    : m_fileName(fileName), m_overwrite(overwrite)
{
    // The base class starts with m_enabled true, and in that state enableLogging() returns without
    // opening the file.
    m_enabled = false;
    enableLogging();
}

BufferedCommFileLogger::~BufferedCommFileLogger()
{
    disableLogging();
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_file.IsOpened())
        m_file.Close();
}

wxString BufferedCommFileLogger::makeFileName(const wxDateTime& when)
{
    return "comm-" + when.Format("%Y%m%d_%H%M%S") + ".log";
}

void BufferedCommFileLogger::enableLogging()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_enabled)
        return;
    m_flushWatch.Start();
    if (m_file.IsOpened())
        m_file.Close();
    if (!wxFileExists(m_fileName) || m_overwrite)
        m_file.Create(m_fileName, true,
                      wxS_IRUSR | wxS_IWUSR | wxS_IRGRP | wxS_IWGRP | wxS_IROTH | wxS_IWOTH);
    else if (m_file.Open(m_fileName, wxFile::write_append))
        m_file.SeekEnd();
    // Set even when the file could not be opened; add() then drops its input because it also
    // checks IsOpened().
    m_enabled = true;
    m_gathered.clear();
    if (m_file.IsOpened())
        writeUtf8(m_file, "-------------------\r\nLogging started on " +
                              wxDateTime::Now().Format("%Y-%m-%d") + "\r\n");
}

void BufferedCommFileLogger::disableLogging()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_enabled)
        return;
    if (m_file.IsOpened())
    {
        const wxString timestamp = createTimestamp();
        queueGathered(timestamp);
        m_pending.Add(timestamp + " [INFO] Logging disabled ");
        flush();
        m_file.Flush();
        m_file.Close();
    }
    // Cleared last, since flush() does nothing once m_enabled is false and the lines queued above
    // would stay unwritten.
    m_enabled = false;
}

// Tells about queued lines only; received bytes still short of a full row do not count.
bool BufferedCommFileLogger::isBufferEmpty() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pending.IsEmpty();
}

void BufferedCommFileLogger::add(const wxString& text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_enabled || !m_file.IsOpened() || text.empty())
        return;
    const wxString timestamp = createTimestamp();
    // A state line (the port closed, opened, cleared) ends the row gathered so far: bytes read before
    // it must not show after it, as if a new connection had delivered them.
    queueGathered(timestamp);
    m_pending.Add(timestamp + " " + text);
    flushIfDue();
}

void BufferedCommFileLogger::add(bool written, const unsigned char* data, unsigned length)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_enabled || !m_file.IsOpened() || !data || length == 0)
        return;
    const wxString timestamp = createTimestamp();
    if (written)
    {
        m_pending.Add(timestamp + " [ W ] " + formatData(data, length, RowWidth));
    }
    else
    {
        m_gathered.insert(m_gathered.end(), data, data + length);
        // Ten bytes followed by ten more make 20, queued as a row of 16 and a row of 4, both
        // stamped with the time of the second call.
        if (m_gathered.size() >= RowWidth)
            queueGathered(timestamp);
    }
    flushIfDue();
}

void BufferedCommFileLogger::queueGathered(const wxString& timestamp)
{
    for (size_t row = 0; row < m_gathered.size(); row += RowWidth)
    {
        const unsigned n = static_cast<unsigned>(std::min<size_t>(RowWidth, m_gathered.size() - row));
        m_pending.Add(timestamp + " [ R ] " + formatData(m_gathered.data() + row, n, RowWidth));
    }
    m_gathered.clear();
}

void BufferedCommFileLogger::flushIfDue()
{
    // Checked only when something is added, so on a quiet line the pending lines wait for the next
    // add() or for disableLogging().
    if (m_flushWatch.Time() > FlushIntervalMs)
        flush();
}

void BufferedCommFileLogger::flush()
{
    if (!m_enabled || !m_file.IsOpened())
        return;
    wxString batch;
    for (const wxString& line : m_pending)
        batch << line << "\r\n";
    writeUtf8(m_file, batch);
    m_flushWatch.Start();
    m_pending.Clear();
}
