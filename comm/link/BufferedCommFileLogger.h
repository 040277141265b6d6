// The traffic log file of a transport ("comm-<date>_<time>.log"): sent blocks as one " [ W ] " line,
// received bytes gathered into " [ R ] " rows of 16 (a state line ends a row), state lines; written in
// batches.
#pragma once

#include "comm/link/CommunicationBase.h"

#include <wx/arrstr.h>
#include <wx/file.h>
#include <wx/stopwatch.h>

#include <mutex>
#include <vector>

class BufferedCommFileLogger : public BufferedCommLoggerBase
{
public:
    /// Pending lines go to disk when more than this many ms passed since the last write.
    static constexpr long FlushIntervalMs = 10000;
    static constexpr unsigned RowWidth = 16;

    /// Stores the name and enables logging (the file is created or opened for appending).
    BufferedCommFileLogger(const wxString& fileName, bool overwrite);
    ~BufferedCommFileLogger() override;

    void enableLogging() override;
    /// Writes the gathered received bytes and the pending lines, then closes the file.
    void disableLogging() override;
    void add(bool written, const unsigned char* data, unsigned length) override;
    void add(const wxString& text) override;

    bool isBufferEmpty() const;
    const wxString& getFileName() const { return m_fileName; }

    /// The traffic log name for a moment: "comm-" + YYYYMMDD_HHMMSS + ".log".
    static wxString makeFileName(const wxDateTime& when);

private:
    void queueGathered(const wxString& timestamp);
    void flushIfDue();
    void flush();

    // Serialises the worker's add() with enable and disable from the GUI thread. Taken after the
    // transport's logger mutex (add runs under it), never before it.
    mutable std::mutex m_lock;
    wxFile m_file;
    std::vector<unsigned char> m_gathered;
    wxArrayString m_pending;
    wxStopWatch m_flushWatch;
    wxString m_fileName;
    bool m_overwrite;
};
