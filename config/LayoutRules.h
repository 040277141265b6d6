// The pure rules of the main window's layout: the saved perspective corrected for the toolbars loaded now
// (their sizes, their dock side, a dock position beyond the display), the test that a perspective text is
// one the docking manager can take, the image sizes of a stored toolbar and the saved window position
// brought back onto the display. No window is touched here, so the rules are tested and fuzzed headless.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <map>

/// What the perspective correction needs of one loaded toolbar pane.
struct LayoutPaneFix
{
    wxSize bestSize;
    /// 4 (left) for a vertical toolbar, 1 (top) for a horizontal one.
    int direction = 4;
};
using LayoutPaneFixes = std::map<wxString, LayoutPaneFix>;

namespace LayoutRules {
/// The perspective with every piece of a loaded toolbar corrected: its best size becomes the toolbar's
/// size, its dock direction the toolbar's own side, and a dock position beyond the display width 0. Other
/// pieces pass unchanged; every piece is followed by one "|". `logPiece` (may be null) sees each corrected
/// piece.
wxString CorrectPerspective(const wxString& perspective, const LayoutPaneFixes& panes, int displayWidth,
                            void (*logPiece)(const wxString&) = nullptr);

/// The captured pane name of the first "name=<one or more non-';'>;" in the piece; empty when none.
wxString PaneName(const wxString& piece);

/// True when the text is a perspective the docking manager reads without surprises: the "layout2" header,
/// then pane pieces of known fields with whole-number values in range and dock-size pieces. Anything else
/// is corrupt and the panes keep their default places.
bool IsSoundPerspective(const wxString& perspective);

/// Sizes of one stored toolbar row.
struct ToolBarSizes
{
    wxSize image;
    int flagSize = 0;
    /// Height of the controls placed on a horizontal toolbar (the adjusted icon height minus 1).
    int controlHeight = 0;
};

/// Computes the sizes of a toolbar row: vertical (FlagSize, FlagSize/4 - 5) with the flag size FlagSize;
/// horizontal (IconWidth, IconHeight) with IconWidth -1 meaning IconHeight, an IconHeight of 20 or less
/// becoming 17 with flag size 20, else flag size IconHeight + 3. False when a tool image would be under one
/// pixel in either direction (a vertical FlagSize below 24, say): such a row cannot be shown.
bool ComputeToolBarSizes(bool horizontal, int flagSize, int iconWidth, int iconHeight, ToolBarSizes& out);

/// The saved main-window position brought back onto the display, each test on the values corrected so
/// far: x at or beyond the display's width, y at or beyond its height, x more than one window width left of
/// the display or y more than one window height above it each become 50. The size never changes.
wxPoint CorrectFramePosition(const wxPoint& position, const wxSize& size, const wxSize& display);

/// The main window's rectangle when no size was saved (a first start): the display's whole work area, so
/// the start-up gauges, laid out for the display, are all in view.
wxRect FirstStartFrameRect(const wxRect& workArea);
} // namespace LayoutRules
