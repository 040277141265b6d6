/*
 * Shows a start-up frame and runs one background thread that waits briefly and then posts an
 * event. The constructor builds the controls and an idle thread object, and ConfigInit hands that
 * thread its handler and starts it. JoinLoader is shared by the close handler and the destructor,
 * and m_loaderStarted tells it whether there is still a thread to wait for.
 */
#include "widgets/QuorInitialScreen.h"
#include "common/DirHelper.h"
#include "common/ui/SizerHelper.h"
#include "controls/ProgressBar.h"
#include "data/STDataMgr.h"

#include <wx/dcbuffer.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(QuorInitialScreen, wxFrame)
    EVT_PAINT(QuorInitialScreen::OnPaint)
    EVT_CLOSE(QuorInitialScreen::OnClose)
wxEND_EVENT_TABLE()

wxThread::ExitCode ConfigLoaderThread::Entry()
{
    wxThread::Sleep(DelayMs);
    if (m_handler)
    {
        QuorControlEvent event(0);
        event.SetEventObject(m_handler);
        // AddPendingEvent queues a copy and may be called from a worker thread, so the local event
        // can go out of scope here. The handler has to outlive the thread.
        m_handler->AddPendingEvent(event);
    }
    return 0;
}

QuorInitialScreen::QuorInitialScreen(wxWindow* parent, int id, const wxString& title, const wxPoint& position,
                                     const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style, wxFrameNameStr)
{
    SetBackgroundColour(wxColour(30, 0, 0, 255));
    const wxSize display = DisplayHelper::GetDisplaySize();
    // Placed from the display height, not the frame's: on a display 1080 high the text starts at y
    // 990 and the bar at 1020.
    m_status = new wxStaticText(this, wxID_ANY, "Loading...", wxPoint(5, display.y - 90), wxDefaultSize, 0);
    m_status->SetForegroundColour(wxColour(255, 255, 255, 255));
    m_progress =
        new ProgressBarObserverWidget(this, wxID_ANY, wxPoint(10, display.y - 60), wxSize(display.x - 20, 20),
                                      0, wxDefaultValidator, "progressBar");
    m_progress->SetValueLimits(0, 100, 2);
    m_progress->SetWindowStyle(wxBORDER_SUNKEN);
    m_progress->SetProgressStyle(ProgressBar::PBSTYLE_SHOW_VALUE);
    m_progress->Update(0, false);
    m_loader = std::make_unique<ConfigLoaderThread>();
    const wxString logo = DirHelper::GetPath(DH_GRAPHICS, true) + "QuorLogo.png";
    if (wxFileName::FileExists(logo))
    {
        wxLogNull quiet;
        m_logo.LoadFile(logo, wxBITMAP_TYPE_PNG);
    }
}

QuorInitialScreen::~QuorInitialScreen()
{
    // The wait has to come before m_loader frees the thread object, which must not vanish while
    // Entry runs.
    JoinLoader();
}

bool QuorInitialScreen::ConfigInit(wxEvtHandler* handler)
{
    if (m_loaderStarted || !m_loader || m_loader->Create() != wxTHREAD_NO_ERROR)
        return false;
    m_loader->m_handler = handler;
    m_loader->SetPriority(50);
    if (m_loader->Run() != wxTHREAD_NO_ERROR)
        return false;
    m_loaderStarted = true;
    return true;
}

void QuorInitialScreen::JoinLoader()
{
    if (m_loaderStarted && m_loader)
    {
        m_loader->Wait();
        m_loaderStarted = false;
    }
}

void QuorInitialScreen::SetInitText(const wxString& text)
{
    m_status->SetLabel(text);
    m_status->Refresh();
    // Update repaints at once, so the text shows even if the caller keeps the event loop busy.
    m_status->Update();
}

wxString QuorInitialScreen::GetInitText() const
{
    return m_status->GetLabel();
}

void QuorInitialScreen::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    if (m_logo.IsOk())
        dc.DrawBitmap(m_logo, 5, 20, true);
}

void QuorInitialScreen::OnClose(wxCloseEvent& event)
{
    JoinLoader();
    event.Skip();
}
