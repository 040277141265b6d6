// A small borderless window whose visible shape is exactly a painted tooltip box; it never keeps the
// keyboard focus. The replay slider shows its hover text in one.
#pragma once

#include <wx/frame.h>
#include <wx/region.h>

#include <memory>

class AggToolTip;
class wxBitmap;

class AggToolTipFrame : public wxFrame
{
public:
    /// Not shown; a null parent means the application's top window.
    AggToolTipFrame(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    ~AggToolTipFrame() override;

    /// Lines split at "\n"; the window's shape follows at once, the box at the next paint.
    void SetToolTipText(const wxString& text);
    const wxString& GetToolTipText() const { return m_toolTipText; }
    AggToolTip* GetToolTip() const { return m_toolTip.get(); }
    /// The visible shape, in the frame's pixels.
    const wxRegion& GetShape() const { return m_shape; }
    /// The size of the box for the text.
    const wxSize& GetBoxSize() const { return m_boxSize; }

private:
    /// Draws the box for the text and shapes the window to it; the box, or null where none was drawn.
    std::unique_ptr<wxBitmap> Reshape();
    void OnPaint(wxPaintEvent& event);
    void OnFocus(wxFocusEvent& event);

    std::unique_ptr<AggToolTip> m_toolTip;
    wxString m_toolTipText;
    wxRegion m_shape;
    wxSize m_boxSize;

    wxDECLARE_EVENT_TABLE();
};
