// Where a top-level window opens: at its stored place or centred on its parent, wholly on the screen with
// the window manager's frame and title bar, and at least its minimum size.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

namespace WindowPlace {
/// The part of the screen windows may take (the work area, without panels) of the display that holds
/// `window`, the first display for none.
wxRect ScreenArea(const wxWindow* window = nullptr);

/// The height the inside of a window may take on the screen that holds `window`: the work area less the
/// room the window manager's title bar and frame take.
int InsideHeight(const wxWindow* window = nullptr);

/// `rect` made to lie wholly inside `area`: no larger than the area, then moved in from each edge it
/// crosses. A rect already inside comes back unchanged.
wxRect FitInside(wxRect rect, const wxRect& area);

/// Centres `window` on `parent` (on the screen without one), at least its minimum size, and keeps it on
/// the screen, also once the window manager has put its frame around it.
void CentreOnParent(wxTopLevelWindow* window, wxWindow* parent);

/// Keeps `window` where it is as far as it lies wholly on the screen, and brings it in otherwise; again
/// when it is shown, once the window manager's frame is known.
void KeepOnScreen(wxTopLevelWindow* window);

/// Brings a window that is showing wholly onto the screen, now and in its first moments on the screen
/// while the window manager puts its frame around it; the program calls it for every window it shows.
void Settle(wxTopLevelWindow* window);

/// As Settle, and first centres on `owner` a window that shows for the first time where the framework
/// leaves one that nothing placed (no remembered or described place): at the screen's top-left corner, or,
/// with `screenCentreIsUnplaced`, in the middle of the screen, where the framework's dialogs centre
/// themselves whatever window they belong to.
void SettleFirstShow(wxTopLevelWindow* window, wxWindow* owner, bool screenCentreIsUnplaced = true);
} // namespace WindowPlace
