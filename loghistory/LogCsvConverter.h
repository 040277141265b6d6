// Block logs turned into tab-separated text: a preamble of "#" lines (program, source file, its MD5
// digest, firmware version), the column labels with their units, and one line per realtime record. Each
// log is loaded into a store of the converter's own, so the open log and a live recording are never
// touched, and the output is written under a temporary name and renamed when complete.
#pragma once

#include "common/Descriptors.h"
#include "common/ProcessBase.h"

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <functional>
#include <mutex>

class FirmwareInfo;
class SymbolMgr;

/// What a log's firmware needs for its conversion: the symbols that decode its records and the columns.
struct CsvDescription
{
    SymbolMgr* symbols = nullptr;
    const DataLogEntryArray* entries = nullptr;
};

class LogCsvConverter
{
public:
    /// The description of a log's firmware; false when there is none.
    using DescriptionLookup = std::function<bool(const FirmwareInfo&, CsvDescription&)>;

    explicit LogCsvConverter(DescriptionLookup lookup) : m_lookup(std::move(lookup)) {}

    /// `folder`, the path separator, the input's name without its last extension, and "." + `extension`
    /// unless that is empty.
    static wxString outputName(const wxString& input, const wxString& folder, const wxString& extension);
    /// The file's MD5 digest as 32 lowercase hex digits; "-1" when it cannot be read.
    static wxString md5OfFile(const wxString& path);
    static wxString preamble(const wxString& input, const wxString& md5, const wxString& firmwareVersion);
    /// The columns' titles, each followed by a tab; a column whose symbol has a unit names it after the
    /// title ("CLT (C)"), so the numbers below say what they measure.
    static wxString labelLine(const DataLogEntryArray& entries, const SymbolMgr* symbols);

    /// Converts one log. False with a one-line message when the log's header is damaged, its firmware
    /// has no description, the output would replace the input, the output cannot be written, or `abort`
    /// was set meanwhile; an existing output is then left as it was.
    /// `progress`, when set, is told the share of the log written so far (0..100) as it changes.
    bool convert(const wxString& input, const wxString& output, wxString& message,
                 const std::atomic<bool>* abort = nullptr,
                 const std::function<void(int)>& progress = std::function<void(int)>());

private:
    DescriptionLookup m_lookup;
};

/// A batch of conversions on a worker thread, one log per step. Each log ends with an information or
/// error line, posted to the handler as a GeneralEvent named "LogCsvFileFinished" (int 1 when converted;
/// its variant a list of the line and the log's path); the end of the batch, stopped or not, as one named
/// "LogCsvBatchFinished" whose int is the number of logs converted and whose double the number failed.
class LogCsvBatchJob : public ProcessBase
{
public:
    static const wxString FileFinishedName;
    static const wxString BatchFinishedName;

    /// The handler is not owned and must outlive the job.
    LogCsvBatchJob(LogCsvConverter::DescriptionLookup lookup, wxEvtHandler* handler);
    ~LogCsvBatchJob() override;

    /// Adds logs to the batch; also while it runs.
    void addInputs(const wxArrayString& inputs);
    /// Drops the logs not yet started; a running batch ends after the log it converts.
    void clearPending();
    /// Called on the worker with each log's share written so far (0..100); set before the start.
    void setProgress(std::function<void(int)> progress) { m_progress = std::move(progress); }
    void setOutput(const wxString& folder, const wxString& extension);
    /// Starts the batch; false when the queue is empty or a batch runs.
    bool startBatch();
    /// Ends the running log at its next record, leaving no output of it, and the batch after it.
    void abort() { m_abort = true; }

    bool process() override;
    void finished() override;

    /// The information and error lines so far.
    wxArrayString getLines();

private:
    LogCsvConverter m_converter;
    wxEvtHandler* m_handler;
    std::mutex m_lock;
    wxArrayString m_queue;
    wxArrayString m_lines;
    wxString m_folder;
    wxString m_extension = "csv";
    std::atomic<bool> m_abort{false};
    std::function<void(int)> m_progress;
    int m_converted = 0;
    int m_failed = 0;
};
