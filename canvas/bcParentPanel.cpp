/*
 * Creates the windows that host canvas widgets and paints them. Each host first creates its wx
 * window and then passes itself to CreateBcParent. Paint events of the panel and the dialog end in
 * one shared routine, which clears a buffer and has the host draw its widgets into it. The page
 * panel also queues events about its visibility, which handlers receive later from the event loop.
 */
#include "canvas/bcParentPanel.h"

#include "common/EditorEvents.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>

namespace {

void paintHost(wxWindow* window, BitmapCanvasParentBase* host)
{
    // Drawing goes to a memory bitmap that is copied to the window when dc is destroyed, so
    // PaintWidgets has to finish within this scope.
    wxBufferedPaintDC dc(window);
    dc.SetBackground(wxBrush(window->GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    host->PaintWidgets(dc);
}

} // namespace

wxBEGIN_EVENT_TABLE(bcParentPanel, wxPanel)
    EVT_PAINT(bcParentPanel::OnPaint)
wxEND_EVENT_TABLE()

bcParentPanel::bcParentPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name)
{
    // The default base constructor makes no native window, so Create has to run before
    // CreateBcParent gets this object.
    wxPanel::Create(parent, id, pos, size, style, name);
    CreateBcParent(this);
}

bcParentPanel::~bcParentPanel() = default;

void bcParentPanel::Refresh(bool eraseBackground, const wxRect* rect)
{
    wxPanel::Refresh(eraseBackground, nullptr);
}

void bcParentPanel::OnPaint(wxPaintEvent& event)
{
    paintHost(this, this);
}

bcPageParentPanel::bcPageParentPanel(wxWindow* parent, long page, int id, const wxPoint& pos,
                                     const wxSize& size, long style, const wxString& name)
    : bcParentPanel(parent, id, pos, size, style, name), m_page(page), m_pageFlags(0)
{
}

bool bcPageParentPanel::Show(bool show)
{
    PagePerformEvent event(GetId(), wxEVT_PAGE_SHOW);
    AddPendingEvent(event);
    return bcParentPanel::Show(show);
}

bool bcPageParentPanel::Hide()
{
    // Show(false) queues its own wxEVT_PAGE_SHOW, so one Hide() delivers that event first and
    // wxEVT_PAGE_HIDE second.
    const bool result = Show(false);
    PagePerformEvent event(GetId(), wxEVT_PAGE_HIDE);
    AddPendingEvent(event);
    return result;
}

wxBEGIN_EVENT_TABLE(bcParentDialog, wxDialog)
    EVT_PAINT(bcParentDialog::OnPaint)
wxEND_EVENT_TABLE()

bcParentDialog::bcParentDialog(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name)
{
    if (!parent && wxTheApp)
        parent = wxTheApp->GetTopWindow();
    wxDialog::Create(parent, id, title, pos, size, style, name);
    CreateBcParent(this);
}

bcParentDialog::~bcParentDialog() = default;

bool bcParentDialog::Show(bool show)
{
    return wxDialog::Show(show);
}

void bcParentDialog::OnPaint(wxPaintEvent& event)
{
    paintHost(this, this);
}
