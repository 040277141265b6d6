// QuickAnalyze: the once-per-file figures of a log (highest rpm and MAP, trigger-error edges, whether it
// holds GPS fixes) computed on a worker over a private copy of a loaded history and handed to the
// file-details store. The file browser re-targets one job from file to file.
#pragma once
#include "common/Observable.h"
#include "common/ProcessBase.h"

#include <wx/string.h>

#include <atomic>
#include <memory>

class LogHistoryMgr;
class RTDataAnalyzer;

/// The analysis values of one file as the file-details store keeps them ("rpmmax", "mapmax", "trigerr",
/// "hasGPS").
struct FileAnalysis
{
    int rpmMax = 0;
    int mapMax = 0;
    int triggerErrors = 0;
    bool hasGPS = false;
};

/// Where the figures go; the file-details database implements it. Errors are the store's own to log.
class FileAnalyzeStore
{
public:
    virtual ~FileAnalyzeStore() = default;
    virtual void addData(const wxString& file, const FileAnalysis& info) = 0;
    virtual bool isAnalyzed(const wxString& file) = 0;
};

class QuickAnalyze : public ProcessBase, public Observable
{
public:
    static const wxString FinishedText;

    /// `source` must stay loaded until "qaFinished"; `store` is not owned and must outlive the job.
    QuickAnalyze(LogHistoryMgr* source, const wxString& file, FileAnalyzeStore* store);
    ~QuickAnalyze() override;

    /// Re-targets the job to the next file, first waiting for a stopped step to leave the old copy;
    /// clears the stop of an earlier `stop()`.
    void set(LogHistoryMgr* source, const wxString& file);
    /// Analyses on a worker; with no records the zero result is stored and reported before it returns.
    void start();
    using ProcessBase::start;
    bool process() override;
    /// Nothing is stored or reported for this file; observers get notify(1).
    void stop() override;
    void reset() override {}
    bool isRunning() override { return ProcessBase::isRunning(); }
    void finished() override;

    static bool isAnalyzed(FileAnalyzeStore* store, const wxString& file);
    /// Loads a log file into `history` for analysis. A file that is missing, cut short or not a log
    /// gives false and, in `error`, a message naming it: the caller stores nothing for it.
    static bool loadLog(LogHistoryMgr* history, const wxString& path, wxString* error);

    wxString fileName() const { return m_fileName; }
    int rpmMax() const { return m_rpmMax; }
    int mapMax() const { return m_mapMax; }
    int triggerErrors() const { return m_triggerError; }
    bool hasGPS() const { return m_hasGPS; }

private:
    void attach(LogHistoryMgr* source);
    void detach();
    void storeAndReport();

    wxString m_fileName;
    FileAnalyzeStore* m_store;
    std::unique_ptr<LogHistoryMgr> m_historyCopy;
    std::unique_ptr<RTDataAnalyzer> m_analyzer;
    std::atomic<int> m_rpmMax{0};
    std::atomic<int> m_mapMax{0};
    std::atomic<int> m_triggerError{0};
    std::atomic<bool> m_hasGPS{false};
    std::atomic<bool> m_aborted{false};
    std::atomic<bool> m_running{false};
};
