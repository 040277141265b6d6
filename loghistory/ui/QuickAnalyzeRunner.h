// QuickAnalyzeRunner: analyses a list of log files one after the other with one QuickAnalyze job it owns.
// Each file is loaded into the given history on the GUI thread; the job's end report, which arrives on
// its worker, is turned into a queued call, so the next load never runs on the worker.
#pragma once
#include "loghistory/QuickAnalyze.h"

#include "common/Observable.h"

#include <wx/arrstr.h>
#include <wx/event.h>

#include <functional>
#include <memory>

class LogHistoryMgr;

class QuickAnalyzeRunner : public wxEvtHandler, public ObserverBase
{
public:
    static const wxString DoneText;

    /// Neither is owned; both must outlive the runner.
    QuickAnalyzeRunner(LogHistoryMgr* history, FileAnalyzeStore* store);
    /// Stops and joins the job before anything it uses goes.
    ~QuickAnalyzeRunner() override;

    /// Gives the history a file is analysed over, loaded with it; null with `error` set when the file cannot
    /// be read. Without one every file is loaded into the runner's own history.
    using HistoryFor = std::function<LogHistoryMgr*(const wxString& file, wxString* error)>;
    void setHistoryFor(HistoryFor provider) { m_historyFor = std::move(provider); }
    /// Told on the GUI thread before each file of the list is looked at (its index and path).
    void setProgress(std::function<void(int index, const wxString& file)> progress)
    {
        m_progress = std::move(progress);
    }

    /// Starts with the first file that exists and has no result yet; files already analysed are kept
    /// as they are. `done` is called on the GUI thread when the list is through or stopped.
    void run(const wxArrayString& files, std::function<void(const wxString&)> done);
    /// Ends the run: the file in progress gets no result.
    void stop();
    bool isRunning() const { return m_active; }

    /// Files that could not be read, each with the reason naming it.
    const wxArrayString& errors() const { return m_errors; }
    int analysed() const { return m_analysed; }

    void notify(const wxString& message) override;

private:
    void next();
    void finish(const wxString& message);

    LogHistoryMgr* m_history;
    HistoryFor m_historyFor;
    std::function<void(int, const wxString&)> m_progress;
    FileAnalyzeStore* m_store;
    std::unique_ptr<QuickAnalyze> m_job;
    wxArrayString m_files;
    size_t m_nextFile = 0;
    wxArrayString m_errors;
    int m_analysed = 0;
    bool m_active = false;
    std::function<void(const wxString&)> m_done;
};
