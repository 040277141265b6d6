// The toolkit's ready-made host windows: a panel, a page panel that announces when it is shown or hidden,
// and a dialog; each paints its widgets double-buffered over its background colour.
#pragma once

#include "canvas/BitmapCanvasParentBase.h"

#include <wx/dialog.h>
#include <wx/panel.h>

class bcStdDialogButtonSizer;

class bcParentPanel : public wxPanel, public BitmapCanvasParentBase
{
public:
    bcParentPanel(wxWindow* parent, int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                  const wxString& name = wxPanelNameStr);
    ~bcParentPanel() override;

    /// Always repaints the whole panel; the rectangle is ignored.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

    virtual void OnPaint(wxPaintEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

class bcPageParentPanel : public bcParentPanel
{
public:
    bcPageParentPanel(wxWindow* parent, long page, int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                      const wxString& name = wxPanelNameStr);

    /// Queues wxEVT_PAGE_SHOW on the panel, whatever `show` is, then shows or hides it.
    bool Show(bool show = true) override;
    /// Show(false), then queues wxEVT_PAGE_HIDE.
    virtual bool Hide();

    long m_page;
    unsigned int m_pageFlags;
};

class bcParentDialog : public wxDialog, public BitmapCanvasParentBase
{
public:
    /// A null parent is replaced by the application's top window.
    bcParentDialog(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE,
                   const wxString& name = wxDialogNameStr);
    ~bcParentDialog() override;

    bool Show(bool show = true) override;

    void OnPaint(wxPaintEvent& event);

    /// The standard button row for wxOK, wxCANCEL, wxYES, wxNO and wxHELP: OK (or Yes) takes the focus,
    /// No with wxNO_DEFAULT. The caller adds the row to the dialog's sizer, which then owns it.
    bcStdDialogButtonSizer* CreateBcStdDialogButtonSizer(long flags);

private:
    wxDECLARE_EVENT_TABLE();
};
