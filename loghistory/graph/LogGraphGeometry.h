#pragma once
// Navigation, zoom and text rules of the log graph as plain functions of its state, so that the window
// only draws what these decide and every rule can be checked without one.
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace loggraph {

// Cursor state bits of the mouse handling.
enum CursorStateBits : int
{
    MGCS_OVER_SYMBOL_TITLE = 0x0001,
    MGCS_OVER_GRAPH = 0x0002,
    MGCS_OVER_HELPPANEL = 0x0004,
    MGCS_OVER_SELECTION = 0x0008,
    MGCS_OVER_SELECT_RESIZE_START = 0x0010,
    MGCS_OVER_SELECT_RESIZE_CURRENT = 0x0020,
    MGCS_OVER_SUMMARYBAR = 0x0040,
    MGCS_IN_SELECT = 0x0080,
    MGCS_IN_SELECT_RESIZE_START = 0x0100,
    MGCS_IN_SELECT_RESIZE_CURRENT = 0x0200,
    MGCS_IN_SELECT_MOVE = 0x0400,
    MGCS_OVER_MARKER = 0x0800,
    MGCS_IN_PAN = 0x1000,
};

struct Zoom
{
    int magnify = 1;
    int resolution = 1;
    bool operator==(const Zoom& o) const { return magnify == o.magnify && resolution == o.resolution; }
};

// The navigation state the rules read; the window keeps one and writes back what they return.
struct LogGraphState
{
    int records = 0;     // N
    int clientWidth = 0; // W
    int minDataSize = 1; // theme "mindatasize"
    int maxMagnify = 1;  // theme "maxmagnify"
    Zoom zoom;           // current magnify ratio and resolution
    int left = -1;       // L
    int right = -1;      // R
    int cursor = -1;     // C
    int anchor = -1;     // A
};

// Time span text; a negative span carries one sign in front of the whole text.
wxString FormatTimeSpan(int ms, bool compact);
// The caption's info label: the moment whose values the titles show, "Time: 0:07.350, idx=147".
wxString CurrentTimeText(int ms, int index);
// Printable form of the named cursor state bits, joined by " | ".
wxString CursorStateToStr(int flags);

// Column geometry.  A "mindatasize" below 1 would divide by zero; it counts as 1.
int ColumnWidth(const LogGraphState& s);      // getStep
int ScreenDataCount(const LogGraphState& s);  // getScreenDataCount
int ScreenDataMaxLen(const LogGraphState& s); // getScreenDataMaxLen
int getMaxResolution(int records, int clientWidth, int minDataSize);
// Record indices to fetch for the columns from..to: the predecessor of the first column, then every
// resolution-th record.  A resolution below 1 is stored back as 1.
std::vector<int> GetNeededIdxs(int from, int to, int& resolution, bool slimData = false);

// Time ruler step: the span share taken to one significant digit, halves going up; 0 for 0.
int RulerStep(int share);
// The share the ruler divides the visible span into; a divisor of 0 or less counts as the default 5.
int RulerShare(int t0, int t1, int majorDiv);

// Zoom rules.
Zoom LimitZoom(Zoom z, int maxMagnify, int maxResolution);
Zoom MagnifyByFactor(Zoom z, double factor);
Zoom MagnifyByDelta(Zoom z, long delta);
Zoom MaxZoom(int records, int screenDataCount);
wxString ZoomText(Zoom z);
// The zoom box's entries: "k00%" from "maxmagnify" down to 1, then "1/i" for i from 2 up to r_max.
std::vector<wxString> ZoomBoxEntries(int maxMagnify, int maxResolution);
// The status bar's "magnify" bubble text.
wxString MagnifyBubbleText(Zoom z);
// Reads a zoom box text ("300%", "1/4", "100"); false when the text's number is -1.
bool ParseZoomText(const wxString& text, Zoom& out);

// Zoom history with a bound: the oldest entries go first once it is full.
class ZoomHistory
{
public:
    static constexpr size_t kMaxEntries = 64;
    void Add(Zoom z);
    // Drops the last entry and gives the one before it; false when there is none.
    bool Previous(Zoom& out);
    size_t size() const { return m_items.size(); }
    const std::vector<Zoom>& items() const { return m_items; }

private:
    std::vector<Zoom> m_items;
};

// A cursor step clamped into r..N-1.
int ClampCursorIndex(int index, int resolution, int records);

// The value box's change test: stores v and reports whether it moved by more than 0.001.
bool IsChangedValue(double& last, double v);

// Marker jumps: the next (or previous) index after (before) the cursor, wrapping around; -1 when the list
// is empty.
int MarkerJumpTarget(std::vector<int> markers, int cursor, bool next);
// Where a tooltip box of width `boxWidth` puts its pointer (a fraction of its width) so that the pointer
// shows graph column x and the box stays inside the client width: centred, or pinned to an edge.
// x -2000 means no anchor (centred).
double TooltipPointerFraction(double x, int boxWidth, int clientWidth);

// The repaint pacer of the refresh timer.
class RepaintPacer
{
public:
    using Clock = std::function<int64_t()>;
    enum class Action
    {
        Nothing,
        SkipRepaint,
        Repaint,
        Prefetch
    };
    struct Painted
    {
        int width = -1, height = -1, left = -1, right = -1;
        bool operator==(const Painted& o) const
        {
            return width == o.width && height == o.height && left == o.left && right == o.right;
        }
    };

    explicit RepaintPacer(Clock clock);
    // One timer tick.  Clears needRepaint and changeFlags as a repaint or a skip would.
    Action Tick(bool& needRepaint, int& changeFlags, const Painted& now);

private:
    Clock m_clock;
    int64_t m_lastTick;
    int64_t m_lastRepaint;
    Painted m_last;
};

} // namespace loggraph
