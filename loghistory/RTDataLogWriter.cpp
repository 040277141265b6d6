// The realtime stream as a text log.
#include "loghistory/RTDataLogWriter.h"

#include "common/QuietWxLog.h"

#include <wx/filename.h>
#include <wx/log.h>

const char* const RTDataLogWriter::GPS_FIX_KEY = "distanceSum";

RTDataLogWriter::RTDataLogWriter(const DataLogEntryArray* entries)
    : m_entries(entries), m_interpolator(entries)
{
    // Distances are interpolated against gpsCaptureLine, the count that refresh() puts into each
    // record.
    m_interpolator.SetRefKey("gpsCaptureLine");
    wxArrayString keys;
    keys.Add("distanceSum");
    m_interpolator.SetValues(keys);
    init();
}

// Records still held by the interpolator are not written here, so flushBuffers() has to run first.
RTDataLogWriter::~RTDataLogWriter()
{
    if (m_mgr)
        m_mgr->UnRegisterViewer(this);
    if (m_file.IsOpened())
        m_file.Close();
}

wxString RTDataLogWriter::getFileName() const
{
    return wxFileName(m_path).GetFullName();
}

// m_time and m_lastSeconds are left alone, because the record that finds m_recordCount at 0 sets
// them.
void RTDataLogWriter::init()
{
    m_step = 0.1;
    m_recordCount = 0;
    m_secondChanges = 0;
    m_captureLine = 0;
}

bool RTDataLogWriter::writeHeaders()
{
    QuietWxLog quiet;
    if (m_file.IsOpened())
        m_file.Close();
    if (!m_file.Create(m_path, true))
        return false;
    m_error = false;
    wxString text = "#QuorDesk\n";
    // The labels form the second line, where QUORLogParser looks for the column names; it ignores
    // the tab after the last label.
    if (m_entries)
        for (const DataLogEntry* entry : *m_entries)
            text << entry->m_label << "\t";
    text << "\n";
    init();
    return writeText(text);
}

bool RTDataLogWriter::writeText(const wxString& text)
{
    if (!m_file.IsOpened() || text.empty())
        return m_file.IsOpened();
    QuietWxLog quiet;
    const wxScopedCharBuffer bytes = text.utf8_str();
    // m_error is kept until the next writeHeaders(), so after one failed write later calls that
    // have text also return false.
    if (m_file.Write(bytes.data(), bytes.length()) != bytes.length())
        m_error = true;
    return !m_error;
}

void RTDataLogWriter::require()
{
    if (m_symbolsRegistered || !m_mgr || !m_entries)
        return;
    for (const DataLogEntry* entry : *m_entries)
        m_mgr->registerSymbol(entry->m_name);
    m_symbolsRegistered = true;
}

void RTDataLogWriter::unregisterSymbols()
{
    if (!m_symbolsRegistered)
        return;
    if (m_mgr && m_entries)
        for (const DataLogEntry* entry : *m_entries)
            m_mgr->unregisterSymbol(entry->m_name);
    m_symbolsRegistered = false;
}

void RTDataLogWriter::refresh(DoubleHash* values)
{
    if (!values)
        return;
    DoubleHash& record = *values;
    // A record that comes with a new fix carries its distance; the records after it count down from 0.
    const bool gpsCaptured = record.find(GPS_FIX_KEY) != record.end();
    m_captureLine = gpsCaptured ? 0 : m_captureLine - 1;
    record["gpsCaptureLine"] = m_captureLine;

    const auto secl = record.find("secl");
    const double seconds = secl == record.end() ? 0.0 : secl->second;
    if (m_recordCount == 0)
    {
        m_time = 0;
        m_lastSeconds = seconds;
        m_sinceChange = 1;
    }
    else if (seconds == m_lastSeconds)
    {
        ++m_sinceChange;
        m_time += m_step;
    }
    else if (m_secondChanges < 2)
    {
        // The first two changes of secl keep the step as it is; it is adjusted from the third on.
        m_time += m_step;
        ++m_secondChanges;
        m_sinceChange = 1;
        m_lastSeconds = seconds;
    }
    else
    {
        const unsigned k = m_secondChanges;
        const int e = m_sinceChange;
        // The new step is the mean of the old one and the one measured since the last change: with
        // step 0.1, e 20 and k 2 it becomes 0.075, and the time 2 + 21 * 0.075 = 3.575. e is at
        // least 1, so the division is defined.
        m_step = (m_step + 1.0 / e) * 0.5;
        m_time = k + (e + 1) * m_step;
        m_secondChanges = k + 1;
        m_sinceChange = 1;
        m_lastSeconds = seconds;
    }
    ++m_recordCount;
    record["time"] = m_time;

    // time and gpsCaptureLine must be in the record before this call. A failed write shows only in
    // hasError().
    if (m_interpolator.AddRecord(record))
        writeText(m_interpolator.getLines());
}

bool RTDataLogWriter::flushBuffers()
{
    const bool written = writeLogWithoutInterpolate();
    // The group is emptied even if the write failed.
    m_interpolator.clearDoubleHashArray();
    return written;
}

// The records stay held, so a later flushBuffers() writes them again.
bool RTDataLogWriter::writeLogWithoutInterpolate()
{
    m_interpolator.interlaceStringLines();
    return writeText(m_interpolator.getLines());
}
