// The small stay-on-top window that saves a log history into a new block log on a worker of its own,
// shows how far it has got and closes itself at the end; a failure or an empty history is said.
//
// Threads: the worker reaches the window only through a link that the window cuts when it goes, so a
// progress or end report never meets a destroyed window; both cross to the GUI thread as posted events.
#pragma once

#include "common/ProcessBase.h"
#include "firmware/id/FirmwareInfo.h"
#include "tools/LogBufferSaver.h"
#include "tools/ui/WindowLink.h"

#include <wx/frame.h>

#include <atomic>
#include <memory>

class LogHistoryBase;
class ProgressBarObserverWidget;
class wxThreadEvent;

using SaveLogBufferLink = WindowLink;

/// The save itself on its worker: one step, then the end report through the link.
class SaveLogBufferProcess : public ProcessBase
{
public:
    SaveLogBufferProcess(std::shared_ptr<SaveLogBufferLink> link, LogHistoryBase* history,
                         std::shared_ptr<LogHistoryBase> ownedHistory, const FirmwareInfo& info,
                         const wxString& fileName, int first, int last);
    ~SaveLogBufferProcess() override;

    bool process() override;
    /// Starts the worker; a job destroyed before its worker began the save then saves on the way out.
    void start(int priority) override;
    /// Whether the worker has begun the save.
    bool hasRun() const { return m_ran; }

private:
    std::atomic<bool> m_ran{false};
    bool m_started = false;
    std::shared_ptr<SaveLogBufferLink> m_link;
    LogHistoryBase* m_history;
    std::shared_ptr<LogHistoryBase> m_ownedHistory;
    FirmwareInfo m_info;
    wxString m_fileName;
    int m_first;
    int m_last;
};

class SaveLogBufferDialog : public wxFrame
{
public:
    /// Starts saving at once; the caller shows the window. `ownedHistory` (optional) is kept alive for
    /// the job, e.g. a copy of the main history made for it; otherwise `history` must outlive the window.
    SaveLogBufferDialog(wxWindow* parent, LogHistoryBase* history, const FirmwareInfo& info,
                        const wxString& fileName, int first, int last,
                        std::shared_ptr<LogHistoryBase> ownedHistory = {});
    /// Waits for a running save to end: the file is finished, never left half written.
    ~SaveLogBufferDialog() override;

    bool isSaving() const { return !m_ended; }
    ProgressBarObserverWidget* progressWidget() const { return m_progress; }

private:
    void buildGUI();
    void OnClose(wxCloseEvent& event);
    void OnProgress(wxThreadEvent& event);
    void OnFinish(wxThreadEvent& event);

    ProgressBarObserverWidget* m_progress = nullptr;
    std::shared_ptr<SaveLogBufferLink> m_link;
    std::unique_ptr<SaveLogBufferProcess> m_job;
    bool m_ended = false;
};
