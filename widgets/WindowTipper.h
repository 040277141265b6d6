// A small captionless window in the tooltip colour that shows one text for a limited time, used as
// feedback while a dashboard item is moved or resized.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

class wxShowEvent;

class wxBoxSizer;
class wxStaticText;

class WindowTipper : public wxFrame
{
public:
    /// `parent` is the target window: the tip is placed over it and hands the focus back to it.
    WindowTipper(wxWindow* parent, int id, const wxPoint& position);
    ~WindowTipper() override;

    /// Shows `text` for `ms` milliseconds (a shown text is replaced and the full time starts again);
    /// with `place` the tip first moves to the target's top-left corner on the screen.
    void ShowMsg(const wxString& text, int ms, bool place);
    /// Hides the tip at once and stops the timer.
    void HideWin();
    void OnTimer(wxTimerEvent& event);

    wxString GetText() const;

private:
    void OnShow(wxShowEvent& event);
    void Conceal();

    /// Whether a message is meant to be visible: a late map of a tip hidden at once shows it again.
    bool m_wanted = false;
    wxWindow* m_target;
    wxTimer m_timer;
    wxStaticText* m_text;
    wxBoxSizer* m_sizer;

    wxDECLARE_EVENT_TABLE();
};
