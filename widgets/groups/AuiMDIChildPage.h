// A page of the main window's tabbed area: a frame of the tab framework that under GTK is a plain child
// window of the notebook, not a window of its own.
#pragma once

#include <wx/aui/tabmdi.h>

class AuiMDIChildPage : public wxAuiMDIChildFrame
{
public:
    AuiMDIChildPage() = default;
    /// Made in two steps, so that the page's own realization below already runs for its creation.
    AuiMDIChildPage(wxAuiMDIParentFrame* parent, wxWindowID id, const wxString& title,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr)
    {
        Create(parent, id, title, pos, size, style, name);
    }

#ifdef __WXGTK__
    /// The top-level window's steps of the realization (its resize grip, its decorations) would take the
    /// page's child widget for a GTK window, which GTK refuses with a critical for each page shown.
    void GTKHandleRealized() override
    {
        wxWindow::GTKHandleRealized();
    }
#endif
};
