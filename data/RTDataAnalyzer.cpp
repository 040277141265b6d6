// Realtime analyzers and the tab-separated text writer.
#include "data/RTDataAnalyzer.h"
#include "common/Logger.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {
/// Lines are gathered up to this size before they go to the file.
constexpr size_t FLUSH_BYTES = 64 * 1024;

// Looks the name up with find rather than the index operator, so that asking for a missing name
// does not add it to the shared table. On failure out keeps its old value, so callers must test
// the result before they use it.
bool findValue(const DoubleHash* values, const wxString& name, double& out)
{
    if (!values)
        return false;
    const auto it = values->find(name);
    if (it == values->end())
        return false;
    out = it->second;
    return true;
}

/// Truncation toward zero that stays defined for values beyond the int range and NaN.
int toInt(double value)
{
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it; it becomes 0 here. Ordinary values lose their fraction: 3499.9 gives 3499 and -3.9 gives
    // -3.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, so its
    // negation would not be an int constant.
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}
} // namespace

// Within a destructor the call reaches this class's own unregisterSymbols, not an override further
// down. The manager, if set, must still be alive here.
RTDataAnalyzerBase::~RTDataAnalyzerBase()
{
    unregisterSymbols();
}

void RTDataAnalyzerBase::setRequiredSymbols(const wxArrayString& names)
{
    m_requiredSymbols.clear();
    for (const wxString& name : names)
        m_requiredSymbols.insert(name);
}

void RTDataAnalyzerBase::require()
{
    // The manager counts registrations and may call require again after any change among its
    // viewers. Without this test each pass would raise the counts, and the single release later
    // could not bring them back to zero.
    if (m_symbolsRegistered || !m_mgr)
        return;
    for (const wxString& name : m_requiredSymbols)
        m_mgr->registerSymbol(name);
    m_registeredSymbols = m_requiredSymbols;
    m_symbolsRegistered = true;
}

void RTDataAnalyzerBase::unregisterSymbols()
{
    if (!m_symbolsRegistered || !m_mgr)
        return;
    for (const wxString& name : m_registeredSymbols)
        m_mgr->unregisterSymbol(name);
    m_registeredSymbols.clear();
    m_symbolsRegistered = false;
}

void RTDataAnalyzerBase::refresh(DoubleHash* values)
{
    m_currentValues = values;
    processData();
    m_currentValues = nullptr;
}

RTDataAnalyzer::RTDataAnalyzer()
{
    resetValues();
    wxArrayString names;
    names.Add("rpm");
    names.Add("map");
    names.Add("isTriggerError");
    setRequiredSymbols(names);
}

// A name missing from the table leaves its figure, and for the trigger error also the remembered
// flag state, as it was. The shared local is read only after a successful look-up, so one name's
// value never stands in for another's.
void RTDataAnalyzer::processData()
{
    double value = 0;
    if (findValue(m_currentValues, "rpm", value) && toInt(value) > m_rpmMax)
        m_rpmMax = toInt(value);
    if (findValue(m_currentValues, "map", value) && toInt(value) > m_mapMax)
        m_mapMax = toInt(value);
    if (findValue(m_currentValues, "isTriggerError", value))
    {
        // Rising edges of the flag, not samples with an error; NaN counts as set.
        if (value == 0)
            m_triggerErrorActive = false;
        else if (!m_triggerErrorActive)
        {
            m_triggerErrorActive = true;
            // The readings 0, 1, 1, 0, 1 count 2: the third finds the flag already active, and the
            // 0 arms it again.
            ++m_triggerErrorCount;
        }
    }
}

// Because the flag state survives, an error still on at the reset is not counted again until the
// flag has gone to 0 and come back.
void RTDataAnalyzer::resetValues()
{
    m_rpmMax = -1;
    m_mapMax = -1;
    m_triggerErrorCount = 0;
    m_results["rpmMax"] = -1.0;
    m_results["mapMax"] = -1.0;
    m_results["triggerError"] = 0;
}

// The figures are copied into the result table only here, so a pointer kept from an earlier call
// shows newer figures only after another call.
DoubleHash* RTDataAnalyzer::getValues()
{
    m_results["rpmMax"] = m_rpmMax;
    m_results["mapMax"] = m_mapMax;
    m_results["triggerError"] = m_triggerErrorCount;
    return &m_results;
}

RTDataCSVWriter::RTDataCSVWriter(const DataLogEntryArray* columns) : m_columns(columns) {}

RTDataCSVWriter::~RTDataCSVWriter()
{
    // The manager calls back into unregisterSymbols, which still reaches this class's version
    // while this destructor body runs. Leaving the manager comes before closing the file.
    if (m_mgr)
        m_mgr->UnRegisterViewer(this);
    onUnRegisterviewer();
    closeFile();
}

void RTDataCSVWriter::require()
{
    if (!m_symbolsRegistered && m_mgr && m_columns)
    {
        for (const DataLogEntry* column : *m_columns)
            m_mgr->registerSymbol(column->m_name);
        m_symbolsRegistered = true;
    }
    if (m_mgr)
        m_mgr->requireChanged();
}

// The names are read from the columns again, not from a copy, so the column list must hold the
// same names as when require ran; otherwise the manager's counts no longer balance.
void RTDataCSVWriter::unregisterSymbols()
{
    if (!m_symbolsRegistered || !m_mgr || !m_columns)
        return;
    for (const DataLogEntry* column : *m_columns)
        m_mgr->unregisterSymbol(column->m_name);
    m_symbolsRegistered = false;
}

void RTDataCSVWriter::setFileName(const wxString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fileName = name;
}

bool RTDataCSVWriter::writeHeaders(const wxString& header)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Closing first writes out what an earlier file still had buffered. The error is cleared only
    // afterwards, so a failure of the old file does not count against the new one.
    closeLocked();
    m_error.clear();
    m_pending.clear();
    m_fd = ::open(m_fileName.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
    {
        failLocked("cannot open", errno);
        return false;
    }
    m_pending.append(header.utf8_str().data());
    wxString labels;
    if (m_columns)
        for (const DataLogEntry* column : *m_columns)
            labels << column->m_label << "\t";
    // Each label carries its own tab, the last one too: the labels rpm and map give "rpm", tab,
    // "map", tab, newline. The header text goes in as passed, with no line break added.
    labels << "\n";
    m_pending.append(labels.utf8_str().data());
    // Flushed at once rather than left in the buffer, so an unwritable file is reported before
    // recording begins.
    return flushLocked();
}

void RTDataCSVWriter::processData(const DoubleHash& values, bool)
{
    // The line is formatted before the lock is taken, so other threads wait only for the append
    // and an occasional flush.
    const wxString line = (m_columns ? CSVConverter::getLine(*m_columns, values) : wxString()) + "\n";
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0)
        return;
    m_pending.append(line.utf8_str().data());
    // With lines of 200 bytes, the 328th brings the buffer to 65600 bytes, past the limit of
    // 65536, and triggers the write.
    if (m_pending.size() >= FLUSH_BYTES)
        flushLocked();
}

bool RTDataCSVWriter::closeFile()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
    return m_error.empty();
}

bool RTDataCSVWriter::hasError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_error.empty();
}

wxString RTDataCSVWriter::getLastError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

// The caller must hold the mutex, which is not recursive. The result reflects the stored error, so
// it stays false after a failure until writeHeaders clears it.
bool RTDataCSVWriter::flushLocked()
{
    size_t done = 0;
    while (m_fd >= 0 && done < m_pending.size())
    {
        // A write may take only part of the data: if 600 of 1000 bytes are accepted, the next turn
        // offers the remaining 400 from offset 600.
        const ssize_t n = ::write(m_fd, m_pending.data() + done, m_pending.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so it is reported as a full disk instead of being retried
        // forever.
        if (n <= 0)
        {
            failLocked("cannot write", n < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<size_t>(n);
    }
    m_pending.clear();
    return m_error.empty();
}

void RTDataCSVWriter::closeLocked()
{
    if (m_fd < 0)
        return;
    flushLocked();
    // The flush may have failed and closed the descriptor already, hence the second test.
    if (m_fd >= 0 && ::close(m_fd) != 0)
    {
        // Cleared before failLocked, which would otherwise close the same number again; by then
        // another thread could have been given it for a different file.
        m_fd = -1;
        failLocked("cannot close", errno);
    }
    m_fd = -1;
}

// The error number comes in as an argument because formatting and logging may change errno.
void RTDataCSVWriter::failLocked(const wxString& what, int error)
{
    m_error =
        wxString::Format("RTDataCSVWriter: %s %s: %s", what, m_fileName, wxString(std::strerror(error)));
    Logger::log(LOG_ERROR, m_error);
    // Nothing more goes to a file that lost a write: a gap in the lines would go unnoticed.
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
}
