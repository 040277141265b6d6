#include "tools/ui/SaveLogBufferDialog.h"

#include "common/Logger.h"
#include "common/ui/ProgramIcon.h"
#include "config/ErrorPresenter.h"
#include "controls/ProgressBar.h"
#include "loghistory/LogHistoryBase.h"

#include <wx/event.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace {
enum
{
    kProgress = 1,
    kFinish = 2
};
const char* const kCaption = "Saving Log Buffer";
} // namespace

SaveLogBufferProcess::SaveLogBufferProcess(std::shared_ptr<SaveLogBufferLink> link, LogHistoryBase* history,
                                           std::shared_ptr<LogHistoryBase> ownedHistory,
                                           const FirmwareInfo& info, const wxString& fileName, int first,
                                           int last)
    : m_link(std::move(link)), m_history(history), m_ownedHistory(std::move(ownedHistory)), m_info(info),
      m_fileName(fileName), m_first(first), m_last(last)
{
}

SaveLogBufferProcess::~SaveLogBufferProcess()
{
    stopForDestruction();
    // The window went (destroyed with a closing parent, say) before the worker began: the save is
    // carried out here, with its reports dropped by the cut link. A save once started is never lost.
    if (m_started && !m_ran)
        process();
}

void SaveLogBufferProcess::start(int priority)
{
    ProcessBase::start(priority);
    m_started = isRunning() || m_ran;
}

bool SaveLogBufferProcess::process()
{
    m_ran = true;
    int shown = -1;
    const logbuffer::SaveResult result = logbuffer::SaveLogBuffer(
        *m_history, m_info, m_fileName, m_first, m_last, [&](unsigned done, unsigned total) {
            // Tenths of a percent: the bar shows no finer steps, the queue gets no flood.
            const int permille = total ? int(uint64_t(done) * 1000 / total) : 1000;
            if (permille == shown)
                return;
            shown = permille;
            auto* event = new wxThreadEvent(wxEVT_THREAD, kProgress);
            event->SetInt(permille);
            m_link->post(event);
        });
    auto* end = new wxThreadEvent(wxEVT_THREAD, kFinish);
    end->SetPayload(result);
    m_link->post(end);
    return false;
}

SaveLogBufferDialog::SaveLogBufferDialog(wxWindow* parent, LogHistoryBase* history, const FirmwareInfo& info,
                                         const wxString& fileName, int first, int last,
                                         std::shared_ptr<LogHistoryBase> ownedHistory)
    : wxFrame(parent, wxNewId(), kCaption, wxDefaultPosition, wxSize(640, -1),
              wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    setProgramIcon(this);
    buildGUI();
    Bind(wxEVT_CLOSE_WINDOW, &SaveLogBufferDialog::OnClose, this);
    Bind(wxEVT_THREAD, &SaveLogBufferDialog::OnProgress, this, kProgress);
    Bind(wxEVT_THREAD, &SaveLogBufferDialog::OnFinish, this, kFinish);

    m_link = std::make_shared<SaveLogBufferLink>(this);
    m_job = std::make_unique<SaveLogBufferProcess>(m_link, history, std::move(ownedHistory), info, fileName,
                                                   first, last);
    m_job->start(50);
    if (!m_job->isRunning() && !m_job->hasRun())
    {
        // No worker could be made: nothing was written, and the user is told so.
        m_ended = true;
        ErrorPresenter::get().showError(kCaption, "The log buffer was not saved: the save could not start.");
    }
}

SaveLogBufferDialog::~SaveLogBufferDialog()
{
    m_link->cut();
    m_job.reset();
}

void SaveLogBufferDialog::buildGUI()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_progress = new ProgressBarObserverWidget(this, -1, wxDefaultPosition, wxSize(640, 20), 0);
    sizer->Add(m_progress, 0, wxEXPAND | wxALL, 5);
    m_progress->SetWindowStyle(wxSUNKEN_BORDER);
    m_progress->SetProgressStyle(ProgressBar::PBSTYLE_SHOW_VALUE);
    m_progress->Update(0.0, false);
    SetSizer(sizer);
    Fit();
    sizer->SetSizeHints(this);
}

void SaveLogBufferDialog::OnClose(wxCloseEvent& event)
{
    // A save is never cut short: the window stays until its file is complete.
    if (!m_ended && event.CanVeto())
    {
        event.Veto();
        return;
    }
    Destroy();
}

void SaveLogBufferDialog::OnProgress(wxThreadEvent& event)
{
    m_progress->notify(event.GetInt(), 1000);
}

void SaveLogBufferDialog::OnFinish(wxThreadEvent& event)
{
    m_ended = true;
    const auto result = event.GetPayload<logbuffer::SaveResult>();
    // The box that tells the end is modal: a bar left above it would read as a save still going on.
    Hide();
    switch (result.state)
    {
    case logbuffer::SaveResult::Saved:
        ErrorPresenter::get().userLog(0, "Log buffer saved to " + result.fileName);
        if (!result.lacking.empty())
            ErrorPresenter::get().userLog(1, result.lacking);
        ErrorPresenter::get().showInfo(kCaption,
                                       "The log buffer is saved to\n" + result.fileName +
                                           (result.lacking.empty() ? wxString() : "\n\n" + result.lacking));
        break;
    case logbuffer::SaveResult::NothingToSave:
        ErrorPresenter::get().showError(kCaption,
                                        "The log buffer holds no packets: there is nothing to save.");
        break;
    case logbuffer::SaveResult::Failed:
        ErrorPresenter::get().showError(kCaption, "The log buffer was not saved. " + result.error);
        break;
    }
    Close(true);
}
