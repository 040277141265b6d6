// A realtime viewer that writes the stream into a tab-separated text log, one line per record, with a
// time rebuilt from the ECU's seconds counter and the GPS distance spread over the records between two
// fixes. Records are held back until the next fix or flushBuffers.
#pragma once

#include "common/Descriptors.h"
#include "data/RTDataMgr.h"
#include "loghistory/InterpolateViewerData.h"

#include <wx/file.h>

class RTDataLogWriter : public RTDataViewerBase
{
public:
    /// The value a record carries when it comes with a GPS fix; its presence marks the fix.
    static const char* const GPS_FIX_KEY;

    /// The entries are not owned and must outlive the writer.
    explicit RTDataLogWriter(const DataLogEntryArray* entries);
    ~RTDataLogWriter() override;
    RTDataLogWriter(const RTDataLogWriter&) = delete;
    RTDataLogWriter& operator=(const RTDataLogWriter&) = delete;

    void SetValue(double) override {}
    void refresh(DoubleHash* values) override;
    void require() override;
    void unregisterSymbols() override;
    void SetValueIdx(int) override {}

    void setFileName(const wxString& path) { m_path = path; }
    const wxString& getFilePath() const { return m_path; }
    wxString getFileName() const;
    /// Creates or truncates the file and writes the two header lines; false when it cannot.
    bool writeHeaders();
    void init();
    /// Writes the held records without interpolation and empties the group.
    bool flushBuffers();
    /// Writes the held records without interpolation and keeps them.
    bool writeLogWithoutInterpolate();
    /// A write failed since writeHeaders: the file lacks lines.
    bool hasError() const { return m_error; }

private:
    bool writeText(const wxString& text);

    const DataLogEntryArray* m_entries;
    InterpolateViewerData m_interpolator;
    wxFile m_file;
    wxString m_path;
    double m_step = 0.1;
    int m_recordCount = 0;
    unsigned m_secondChanges = 0;
    double m_time = 0;
    double m_lastSeconds = 0;
    int m_sinceChange = 0;
    int m_captureLine = 0;
    bool m_error = false;
    bool m_symbolsRegistered = false;
};
