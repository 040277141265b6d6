// A start-up frame shown while the program loads its configuration: the logo on black, a status text and
// a progress bar along the bottom of the display, and a loader thread that reports by posted events.
#pragma once

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/thread.h>

#include <memory>

class ObserverBase;
class ProgressBarObserverWidget;
class wxStaticText;

/// A joinable worker that reports only by events posted to its handler; it touches no window.
class ThreadStatusSender : public wxThread
{
public:
    ThreadStatusSender() : wxThread(wxTHREAD_JOINABLE) {}

    /// What the thread reports about (not owned; may be null).
    void* m_statusSource = nullptr;
    /// Not owned; the loader never calls it from its own thread.
    ObserverBase* m_observer = nullptr;
    /// Receives the thread's events; null means nobody is told.
    wxEvtHandler* m_handler = nullptr;
};

class ConfigLoaderThread : public ThreadStatusSender
{
public:
    /// How long the loader waits before it reports.
    static constexpr int DelayMs = 250;

protected:
    /// Waits, then posts a control event with id 0 (its object the handler) to the handler, if any.
    ExitCode Entry() override;
};

class QuorInitialScreen : public wxFrame
{
public:
    QuorInitialScreen(wxWindow* parent, int id, const wxString& title, const wxPoint& position,
                      const wxSize& size, long style);
    /// Waits for the loader thread.
    ~QuorInitialScreen() override;

    /// Starts the loader thread; false (nothing runs) when its system thread cannot be created or it ran
    /// before. `handler` (may be null) receives the loader's event.
    bool ConfigInit(wxEvtHandler* handler = nullptr);
    void SetInitText(const wxString& text);
    wxString GetInitText() const;
    ProgressBarObserverWidget* GetProgressBar() const { return m_progress; }
    bool HasLogo() const { return m_logo.IsOk(); }
    /// Waits until the loader thread has ended (immediately when it never ran).
    void JoinLoader();

private:
    void OnPaint(wxPaintEvent& event);
    void OnClose(wxCloseEvent& event);

    wxStaticText* m_status;
    ProgressBarObserverWidget* m_progress;
    std::unique_ptr<ConfigLoaderThread> m_loader;
    bool m_loaderStarted = false;
    wxBitmap m_logo;

    wxDECLARE_EVENT_TABLE();
};
