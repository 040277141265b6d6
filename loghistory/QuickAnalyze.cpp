/*
 * Computes a log's summary figures on a worker: attach copies the source history and registers an
 * analyzer with the copy's realtime manager, process runs the analysis and reads the figures from
 * the analyzer, and finished stores and reports them. A history without realtime records skips the
 * worker, and start reports zeros itself. An abort travels through m_aborted, which keeps finished
 * from storing anything.
 */
#include "loghistory/QuickAnalyze.h"

#include "loghistory/LogHistoryMgr.h"

#include "common/Logger.h"
#include "data/RTDataAnalyzer.h"

#include <wx/filename.h>

#include <chrono>
#include <thread>

const wxString QuickAnalyze::FinishedText = "qaFinished";

namespace {
constexpr int kPriority = 25;

// A missing key gives 0, and the fraction is cut off: 6499.8 becomes 6499.
int figure(const DoubleHash& values, const char* name)
{
    const auto found = values.find(name);
    return found == values.end() ? 0 : static_cast<int>(found->second);
}
} // namespace

QuickAnalyze::QuickAnalyze(LogHistoryMgr* source, const wxString& file, FileAnalyzeStore* store)
    : m_fileName(file), m_store(store)
{
    attach(source);
}

QuickAnalyze::~QuickAnalyze()
{
    // process() uses the copy and the analyzer, so the worker has to be stopped before detach()
    // frees them.
    stopForDestruction();
    detach();
}

void QuickAnalyze::attach(LogHistoryMgr* source)
{
    m_historyCopy = std::make_unique<LogHistoryMgr>(*source);
    m_analyzer = std::make_unique<RTDataAnalyzer>();
    RTDataMgrBase* rt = m_historyCopy->GetRTDataMgr();
    rt->RegisterViewer(m_analyzer.get());
    m_analyzer->m_mgr = rt;
    rt->requireChanged();
    m_rpmMax = 0;
    m_mapMax = 0;
    m_triggerError = 0;
    m_hasGPS = false;
    m_aborted = false;
    m_running = false;
}

void QuickAnalyze::detach()
{
    // The viewer is unregistered before it is destroyed, so the manager is not left with its
    // address. The analyzer goes before the history because its m_mgr points to the copy's
    // manager.
    if (m_historyCopy && m_analyzer)
        m_historyCopy->GetRTDataMgr()->UnRegisterViewer(m_analyzer.get());
    m_analyzer.reset();
    m_historyCopy.reset();
}

void QuickAnalyze::set(LogHistoryMgr* source, const wxString& file)
{
    // A stopped step may still be reading the copy (stop() waits only a bounded time); the copy goes
    // only after the step has left it. From the worker's own finished() nothing runs any more.
    while (ProcessBase::isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    detach();
    m_fileName = file;
    attach(source);
}

void QuickAnalyze::start()
{
    m_stopped = false;
    if (m_historyCopy->getHistoryCount(LOG_CLASS_REALTIME) > 0)
    {
        ProcessBase::start(kPriority);
        return;
    }
    m_stopped = true;
    m_running = false;
    m_rpmMax = 0;
    m_mapMax = 0;
    m_triggerError = 0;
    m_hasGPS = false;
    storeAndReport();
}

bool QuickAnalyze::process()
{
    // The base's stop flag belongs to the starting thread; an abort reaches the worker through m_aborted.
    if (m_aborted || m_running)
        return false;
    // Stays set after the step, so a repeated call returns false and the history is analysed once
    // per run.
    m_running = true;
    m_historyCopy->analyzeHistory();
    const DoubleHash& values = *m_analyzer->getValues();
    m_rpmMax = figure(values, "rpmMax");
    m_mapMax = figure(values, "mapMax");
    m_triggerError = figure(values, "triggerError");
    m_hasGPS = m_historyCopy->hasGPSdata();
    return true;
}

void QuickAnalyze::stop()
{
    // Set before the base's stop, so that finished() already sees the abort. Only attach() clears
    // it, so after a stop the job needs set() before process() works again.
    m_aborted = true;
    m_running = false;
    m_stopped = true;
    ProcessBase::stop();
    notifyObservers(1);
}

void QuickAnalyze::finished()
{
    m_running = false;
    if (!m_aborted)
        storeAndReport();
}

void QuickAnalyze::storeAndReport()
{
    FileAnalysis info;
    info.rpmMax = m_rpmMax;
    info.mapMax = m_mapMax;
    info.triggerErrors = m_triggerError;
    info.hasGPS = m_hasGPS;
    if (m_store)
        m_store->addData(m_fileName, info);
    else
        Logger::logf(LOG_ERROR, "QuickAnalyze: no store for %s",
                     static_cast<const char*>(m_fileName.utf8_str()));
    // Sent without a store too, so observers still learn that the job has ended.
    notifyObservers(FinishedText);
}

bool QuickAnalyze::isAnalyzed(FileAnalyzeStore* store, const wxString& file)
{
    return store && store->isAnalyzed(file);
}

bool QuickAnalyze::loadLog(LogHistoryMgr* history, const wxString& path, wxString* error)
{
    wxString reason;
    if (!wxFileName::FileExists(path))
        reason = wxString::Format("Log file not found: %s", path);
    else if (!history->loadHistoryFromLog(path))
        reason = wxString::Format("Not a readable log file (damaged or of another kind): %s", path);
    // An empty reason marks success; any other is logged even when the caller passes no error
    // pointer.
    if (reason.empty())
        return true;
    Logger::logf(LOG_ERROR, "QuickAnalyze: %s", static_cast<const char*>(reason.utf8_str()));
    if (error)
        *error = reason;
    return false;
}
