// A slim caption strip in the window-caption colours at the top of a configuration editor: it shows the
// editor's title, looks active while the editor has the focus, and in edit mode drags the editor around
// its carrier.
#pragma once

#include <wx/panel.h>

class GaugeGroupManagerIF;
class WindowTipper;
class wxStaticText;

class TitleBarControl : public wxPanel
{
public:
    TitleBarControl(wxWindow* parent, int id, const wxString& text);
    ~TitleBarControl() override;

    void SetActive(bool active);
    void SetText(const wxString& text);
    wxString GetText() const;
    bool IsDragging() const { return m_dragOffset != wxDefaultPosition; }

    void OnTextMouse(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OutFocus(wxFocusEvent& event);

    wxStaticText* m_text;
    /// Asked whether edit mode is on; the owner sets it right after construction. Without one the strip
    /// never drags.
    GaugeGroupManagerIF* m_groupManager = nullptr;
    /// Shows the editor's position during a drag when set (not owned).
    WindowTipper* m_tipper = nullptr;

private:
    bool editMode() const;
    wxWindow* eventWindow(wxMouseEvent& event);
    void passToCarrier(wxMouseEvent& event);
    /// Releases the mouse from whichever of the strip and its caption holds it, and ends the drag.
    void endDrag();

    /// Where, relative to the editor's position, the strip was grabbed; the default position when idle.
    wxPoint m_dragOffset = wxDefaultPosition;

    wxDECLARE_EVENT_TABLE();
};
