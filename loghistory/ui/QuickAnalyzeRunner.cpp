/*
 * Works through the list as a chain of calls: run resets the state, next starts the job for one
 * file and returns, and the job's finished message comes back through notify, which queues the
 * following step. Queued steps do nothing while m_active is false.
 */
#include "loghistory/ui/QuickAnalyzeRunner.h"

#include "loghistory/LogHistoryMgr.h"

#include <wx/filename.h>

const wxString QuickAnalyzeRunner::DoneText = "All files have been analyzed";

QuickAnalyzeRunner::QuickAnalyzeRunner(LogHistoryMgr* history, FileAnalyzeStore* store)
    : m_history(history), m_store(store)
{
}

QuickAnalyzeRunner::~QuickAnalyzeRunner()
{
    // The job joins its worker here; calls it queued before are dropped with this handler.
    m_job.reset();
}

void QuickAnalyzeRunner::run(const wxArrayString& files, std::function<void(const wxString&)> done)
{
    // A call during a run is ignored, and its done callback is dropped.
    if (m_active)
        return;
    m_files = files;
    m_nextFile = 0;
    m_errors.clear();
    m_analysed = 0;
    m_done = std::move(done);
    m_active = true;
    next();
}

void QuickAnalyzeRunner::next()
{
    while (m_active && m_nextFile < m_files.size())
    {
        const wxString file = m_files[m_nextFile++];
        if (m_progress)
            m_progress(static_cast<int>(m_nextFile - 1), file);
        // The progress callback may have called stop, which has already reported the end.
        if (!m_active)
            break;
        if (!wxFileName::FileExists(file) || QuickAnalyze::isAnalyzed(m_store, file))
            continue;
        wxString error;
        // A provider hands over a history that is already loaded, so loadLog runs only for the
        // runner's own.
        LogHistoryMgr* history = m_historyFor ? m_historyFor(file, &error) : m_history;
        if (!history || (!m_historyFor && !QuickAnalyze::loadLog(history, file, &error)))
        {
            m_errors.Add(error);
            continue;
        }
        // One job is reused for later files, so the observer is added only once.
        if (!m_job)
        {
            m_job = std::make_unique<QuickAnalyze>(history, file, m_store);
            m_job->m_observers.Add(this);
        }
        else
        {
            m_job->set(history, file);
        }
        m_job->start();
        return;
    }
    if (m_active)
        finish(DoneText);
}

void QuickAnalyzeRunner::notify(const wxString& message)
{
    // On the job's worker (or inside start() for an empty log): continue on the GUI thread, after the
    // worker has let go of the job.
    if (message != QuickAnalyze::FinishedText)
        return;
    CallAfter([this] {
        if (!m_active)
            return;
        // The message can arrive before the job has ended; the check is then queued again until it
        // has.
        if (m_job && !m_job->hasEnded())
        {
            CallAfter([this] { notify(QuickAnalyze::FinishedText); });
            return;
        }
        ++m_analysed;
        next();
    });
}

void QuickAnalyzeRunner::stop()
{
    if (!m_active)
        return;
    if (m_job)
        m_job->stop();
    finish("Analysis stopped");
}

void QuickAnalyzeRunner::finish(const wxString& message)
{
    // Cleared first, so isRunning is already false inside the callback.
    m_active = false;
    if (m_done)
        m_done(message);
}
