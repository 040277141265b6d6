// Keyboard move and resize of one window by the arrow keys, and the widget command that lets the other
// selected gauges of the group follow.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;
class WindowTipper;
class GaugeGroupManagerIF;

class WindowHelper
{
public:
    enum
    {
        NotUsed = 0,
        Moved = 1,
        Resized = 2
    };

    /// `tip` (may be null) shows the new position or size for 1000 ms.
    WindowHelper(wxWindow* target, WindowTipper* tip);

    /// Arrow keys: Shift moves by 1 pixel, Alt by 10; Shift+Ctrl resizes by 1, Shift+Alt by 10 (Right and
    /// Down grow). A positive aspect ratio is kept while resizing. Returns NotUsed, Moved or Resized; a
    /// resize below 1 pixel is not done.
    int Action(wxKeyEvent& event);

    /// After Action: sends "gauge_move" with "deltapos" or "gauge_size" with "deltasize" to the group
    /// manager, with "groupname", "sender_id" (the target's id) and "target_id" "0", and returns true.
    /// A key that Action did not use is posted to the group's carrier window when `forward` is set.
    bool GroupAction(GaugeGroupManagerIF* manager, int action, const wxString& groupName, bool forward);

    /// Width ÷ height kept while resizing; -1 leaves it free.
    double m_aspectRatio = -1;

    wxPoint GetDeltaPos() const { return m_deltaPos; }
    wxSize GetDeltaSize() const { return m_deltaSize; }

private:
    wxWindow* m_target;
    WindowTipper* m_tip;
    wxPoint m_deltaPos;
    wxSize m_deltaSize;
    /// A copy of the key Action was last given, for the carrier when the key is not used here.
    wxKeyEvent m_key;
    bool m_haveKey = false;
};
