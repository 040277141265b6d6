// A small borderless window whose visible shape is exactly a painted tooltip box; it never keeps the
// keyboard focus. The replay slider shows its hover text in one.
#pragma once

#include <wx/frame.h>
#include <wx/region.h>

class AggToolTip;

class AggToolTipFrame : public wxFrame
{
public:
    /// Not shown; a null parent means the application's top window.
    AggToolTipFrame(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    ~AggToolTipFrame() override;

    /// Lines split at "\n"; the box and the window's shape follow at the next paint.
    void SetToolTipText(const wxString& text);
    const wxString& GetToolTipText() const { return m_toolTipText; }
    AggToolTip* GetToolTip() const { return m_toolTip; }
    /// The visible shape set at the last paint, in the frame's pixels.
    const wxRegion& GetShape() const { return m_shape; }
    /// The size of the box drawn at the last paint.
    const wxSize& GetBoxSize() const { return m_boxSize; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnFocus(wxFocusEvent& event);

    AggToolTip* m_toolTip;
    wxString m_toolTipText;
    wxRegion m_shape;
    wxSize m_boxSize;

    wxDECLARE_EVENT_TABLE();
};
