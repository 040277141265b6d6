// Realtime viewers that consume the value table without showing it: the analyzer base with a fixed set
// of needed names, the recording figures (highest rpm and MAP, trigger-error edges), and the writer of
// tab-separated text lines that also runs as a log filter.
#pragma once
#include "common/Descriptors.h"
#include "data/LogFilter.h"
#include "data/RTDataMgr.h"

#include <wx/arrstr.h>

#include <mutex>
#include <string>

class RTDataAnalyzerBase : public RTDataViewerBase
{
public:
    /// Unregisters the names first.
    ~RTDataAnalyzerBase() override;

    void SetValue(double) override {}
    /// Keeps the table for the call and runs processData.
    void refresh(DoubleHash* values) override;
    void require() override;
    void unregisterSymbols() override;
    void SetValueIdx(int) override {}
    /// The work of one refresh over m_currentValues.
    virtual void processData() = 0;

    /// Takes effect at the next require after an unregisterSymbols (or before the first).
    void setRequiredSymbols(const wxArrayString& names);

protected:
    StringSet m_requiredSymbols;
    /// The names require registered: a set changed meanwhile must not release names never registered.
    StringSet m_registeredSymbols;
    bool m_symbolsRegistered = false;
    DoubleHash* m_currentValues = nullptr;
};

/// Figures of one recording: highest rpm, highest MAP, and how often the trigger-error flag came on.
class RTDataAnalyzer : public RTDataAnalyzerBase
{
public:
    RTDataAnalyzer();

    void processData() override;
    /// Maxima back to -1 and the count to 0; the flag keeps its state.
    void resetValues();
    /// "rpmMax", "mapMax" and "triggerError"; the table stays the analyzer's.
    DoubleHash* getValues();

private:
    int m_rpmMax = -1;
    int m_mapMax = -1;
    int m_triggerErrorCount = 0;
    bool m_triggerErrorActive = false;
    DoubleHash m_results;
};

/// One tab-separated line per record. It runs as a viewer (so the columns' names are decoded) and as a
/// log filter on the history's filter worker; every file operation is guarded, so a close from the GUI
/// thread cannot pull the file from under a line being written.
class RTDataCSVWriter : public RTDataViewerBase, public LogFilter
{
public:
    /// The columns are not owned and must outlive the writer.
    explicit RTDataCSVWriter(const DataLogEntryArray* columns);
    /// Unregisters from its manager and closes the file.
    ~RTDataCSVWriter() override;
    RTDataCSVWriter(const RTDataCSVWriter&) = delete;
    RTDataCSVWriter& operator=(const RTDataCSVWriter&) = delete;

    void SetValue(double) override {}
    void refresh(DoubleHash*) override {}
    void require() override;
    void unregisterSymbols() override;
    void SetValueIdx(int) override {}
    /// Appends one line; after a failed write nothing more is written (see hasError).
    void processData(const DoubleHash& values, bool passed) override;

    /// Used by the next writeHeaders.
    void setFileName(const wxString& name);
    /// Creates or truncates the file and writes the header text and the column line; false when the
    /// file cannot be opened or written.
    bool writeHeaders(const wxString& header);
    /// Writes what is still buffered and closes; false when any write or the close failed.
    bool closeFile();
    bool hasError() const;
    wxString getLastError() const;

private:
    bool flushLocked();
    void failLocked(const wxString& what, int error);
    void closeLocked();

    mutable std::mutex m_mutex;
    int m_fd = -1;
    std::string m_pending;
    wxString m_fileName;
    wxString m_error;
    const DataLogEntryArray* m_columns;
    bool m_symbolsRegistered = false;
};
