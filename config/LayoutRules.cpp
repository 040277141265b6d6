/*
 * Scans and rewrites perspective text, and computes toolbar and window geometry from plain values,
 * keeping nothing between calls. CorrectPerspective cuts the text at its bars, finds the pane of
 * each piece through PaneName and passes a match through three rewriters in turn, each returning a
 * new string. IsSoundPerspective walks the same format but only judges it, without regard to which
 * toolbars are loaded. The scanners build on runLength and startsAt, which stop at the end of the
 * text.
 */
#include "config/LayoutRules.h"

#include <wx/arrstr.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {
// ASCII digits only, whatever the locale, so a run accepted here is one that strtoll can read.
bool isDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

/// Length of the run of characters from `at` for which `accept` holds.
template <class Accept> size_t runLength(const wxString& text, size_t at, Accept accept)
{
    size_t end = at;
    while (end < text.length() && accept(text[end]))
        ++end;
    return end - at;
}

bool startsAt(const wxString& text, size_t at, const char* word)
{
    // The length test comes first: a word that would run past the end is no match, and compare
    // gets a range inside the text.
    const wxString w(word);
    return at + w.length() <= text.length() && text.compare(at, w.length(), w) == 0;
}

/// Replaces every "bestw=<digits or ->;besth=<digits or ->;" by the given size.
wxString replaceBestSize(const wxString& piece, const wxSize& size)
{
    // The minus is accepted because a best size may be -1, as the ranges in soundPane allow.
    auto numeric = [](wxUniChar c) { return isDigit(c) || c == '-'; };
    wxString out;
    size_t at = 0;
    while (at < piece.length())
    {
        if (startsAt(piece, at, "bestw="))
        {
            // With size (100, 30), "bestw=40;besth=-1;" at 0 gives p = 6 and w = 2; ";besth="
            // matches at 8, so p becomes 15 and h is 2; the semicolon at 17 completes the field.
            // "bestw=100;besth=30;" is written and the scan resumes at 18.
            size_t p = at + 6;
            const size_t w = runLength(piece, p, numeric);
            if (w > 0 && startsAt(piece, p + w, ";besth="))
            {
                p += w + 7;
                const size_t h = runLength(piece, p, numeric);
                if (h > 0 && startsAt(piece, p + h, ";"))
                {
                    out << wxString::Format("bestw=%i;besth=%i;", size.x, size.y);
                    at = p + h + 1;
                    continue;
                }
            }
        }
        // A field that breaks off anywhere falls through to here and is copied one character at a
        // time, so incomplete text survives unchanged.
        out << piece[at];
        ++at;
    }
    return out;
}

/// Replaces every "dir=<one digit>;" by the given direction.
wxString replaceDirection(const wxString& piece, int direction)
{
    wxString out;
    size_t at = 0;
    while (at < piece.length())
    {
        // The length test guards the two index reads after it. "dir=4;" is six characters, hence
        // the step of 6 below; "dir=12;" has no semicolon after the first digit and stays as it
        // is.
        if (startsAt(piece, at, "dir=") && at + 5 < piece.length() && isDigit(piece[at + 4]) &&
            piece[at + 5] == ';')
        {
            out << wxString::Format("dir=%i;", direction);
            at += 6;
            continue;
        }
        out << piece[at];
        ++at;
    }
    return out;
}

/// Every "pos=<digits>;" of the piece: where each starts and how many digits it holds.
std::vector<std::pair<size_t, size_t>> positionFields(const wxString& piece)
{
    std::vector<std::pair<size_t, size_t>> found;
    size_t at = 0;
    while (at < piece.length())
    {
        if (startsAt(piece, at, "pos="))
        {
            // Digits only, so "pos=-3;" is not listed. For "pos=12;" n is 2 and the scan moves on
            // by 7, past the semicolon.
            const size_t n = runLength(piece, at + 4, isDigit);
            if (n > 0 && startsAt(piece, at + 4 + n, ";"))
            {
                found.emplace_back(at, n);
                at += 4 + n + 1;
                continue;
            }
        }
        ++at;
    }
    return found;
}

/// True when the digits stand for a number greater than `limit`; a number too long for any display is.
bool greaterThan(const wxString& digits, int limit)
{
    // Leading zeros go first so that length alone can settle the long numbers: thirteen or more
    // significant digits exceed any int, and twelve or fewer fit a long long. "0000000000005" is
    // therefore compared as 5.
    wxString trimmed = digits;
    while (trimmed.length() > 1 && trimmed[0] == '0')
        trimmed.Remove(0, 1);
    if (trimmed.length() > 12)
        return true;
    return std::strtoll(trimmed.utf8_str(), nullptr, 10) > limit;
}

wxString correctPosition(const wxString& piece, int displayWidth)
{
    // The first field alone decides, and then every position field in the piece becomes 0. With a
    // width of 1920, "pos=1920;" stays and "pos=1921;" turns into "pos=0;".
    const auto fields = positionFields(piece);
    if (fields.empty() ||
        !greaterThan(piece.Mid(fields.front().first + 4, fields.front().second), displayWidth))
        return piece;
    wxString out;
    size_t at = 0;
    for (const auto& field : fields)
    {
        // Copies the text between the previous field and this one; the next copy starts after this
        // field's semicolon (4 for "pos=", the digits, 1).
        out << piece.Mid(at, field.first - at) << "pos=0;";
        at = field.first + 4 + field.second + 1;
    }
    out << piece.Mid(at);
    return out;
}

/// A whole number of at most ten digits with an optional minus sign, within [low, high].
bool wholeNumberIn(const wxString& text, long long low, long long high)
{
    // The run of digits must reach the end of the text, so "12px", "+5", "-" and an empty text all
    // fail. The cap of ten digits keeps the value within a long long before the range is tested.
    size_t at = 0;
    if (at < text.length() && text[at] == '-')
        ++at;
    const size_t digits = runLength(text, at, isDigit);
    if (digits == 0 || digits > 10 || at + digits != text.length())
        return false;
    const long long value = std::strtoll(text.utf8_str(), nullptr, 10);
    return value >= low && value <= high;
}

bool soundDockSize(const wxString& piece)
{
    // For "dock_size(4,0,1)=32" the head is "dock_size(4,0,1)" and the value "32". The head has 16
    // characters, so the Mid below takes 5 from position 10, "4,0,1", which must split into
    // exactly three numbers.
    const wxString head = piece.BeforeFirst('=');
    const wxString value = piece.AfterFirst('=').Strip(wxString::both);
    if (!head.StartsWith("dock_size(") || !head.EndsWith(")") || !wholeNumberIn(value, 0, 100000))
        return false;
    const wxString inner = head.Mid(10, head.length() - 11);
    wxArrayString numbers = wxSplit(inner, ',', '\0');
    return numbers.size() == 3 && wholeNumberIn(numbers[0], 0, 5) && wholeNumberIn(numbers[1], 0, 1000) &&
           wholeNumberIn(numbers[2], 0, 1000);
}

bool soundPane(const wxString& piece)
{
    // Allowed range of each numeric field, both ends included. A field missing from this table
    // makes its piece unsound, so a new one has to be added here. The largest limit has ten
    // digits, just within the cap of wholeNumberIn.
    static const std::map<wxString, std::pair<long long, long long>> numeric = {
        {"state", {0, 4294967295LL}},  {"dir", {0, 5}},
        {"layer", {0, 1000}},          {"row", {0, 1000}},
        {"pos", {0, 1000000}},         {"prop", {0, 100000000}},
        {"bestw", {-1, 100000}},       {"besth", {-1, 100000}},
        {"minw", {-1, 100000}},        {"minh", {-1, 100000}},
        {"maxw", {-1, 100000}},        {"maxh", {-1, 100000}},
        {"floatx", {-100000, 100000}}, {"floaty", {-100000, 100000}},
        {"floatw", {-1, 100000}},      {"floath", {-1, 100000}}};
    wxString rest = piece;
    bool named = false;
    for (;;)
    {
        const wxString part = rest.BeforeFirst(';');
        rest = rest.AfterFirst(';');
        wxString key = part.BeforeFirst('=').Lower().Strip(wxString::both);
        const wxString value = part.AfterFirst('=').Strip(wxString::both);
        // An empty key ends the walk: BeforeFirst and AfterFirst give empty strings once the text
        // is used up, and a doubled semicolon has the same effect.
        if (key.empty())
            break;
        // A later "name" replaces the verdict of an earlier one, and a piece that has none is
        // unsound even if its numbers are fine. Captions are free text and are not tested.
        if (key == "name")
            named = !value.empty();
        else if (key == "caption")
            continue;
        else
        {
            const auto range = numeric.find(key);
            if (range == numeric.end() || !wholeNumberIn(value, range->second.first, range->second.second))
                return false;
        }
    }
    return named;
}
} // namespace

namespace LayoutRules {
wxString PaneName(const wxString& piece)
{
    size_t at = 0;
    while ((at = piece.find("name=", at)) != wxString::npos)
    {
        // A name counts only if it is not empty and a semicolon closes it. Otherwise the search
        // goes on one character later, so "name=;name=bar;" still gives "bar".
        const size_t start = at + 5;
        const size_t n = runLength(piece, start, [](wxUniChar c) { return c != ';'; });
        if (n > 0 && start + n < piece.length())
            return piece.Mid(start, n);
        ++at;
    }
    return wxString();
}

wxString CorrectPerspective(const wxString& perspective, const LayoutPaneFixes& panes, int displayWidth,
                            void (*logPiece)(const wxString&))
{
    // An empty piece between two bars is kept, but a closing bar adds no empty piece at the end.
    // "a|b" and "a|b|" both come out as "a|b|".
    std::vector<wxString> pieces;
    size_t at = 0;
    while (at < perspective.length())
    {
        const size_t bar = perspective.find('|', at);
        if (bar == wxString::npos)
        {
            pieces.push_back(perspective.Mid(at));
            break;
        }
        pieces.push_back(perspective.Mid(at, bar - at));
        at = bar + 1;
    }
    wxString out;
    for (wxString piece : pieces)
    {
        // Pieces without a name, such as the "layout2" header, give an empty text here. The second
        // test keeps them untouched even if the map holds an entry with an empty name.
        const auto pane = panes.find(PaneName(piece));
        if (pane != panes.end() && !pane->first.empty())
        {
            piece = replaceBestSize(piece, pane->second.bestSize);
            piece = replaceDirection(piece, pane->second.direction);
            piece = correctPosition(piece, displayWidth);
            // Called after all three corrections, so the log shows the piece as it goes into the
            // result.
            if (logPiece)
                logPiece("panelayout=" + piece);
        }
        out << piece << "|";
    }
    return out;
}

bool IsSoundPerspective(const wxString& perspective)
{
    // Escaped bars and semicolons inside names or captions are swapped for control characters in a
    // copy, so that the splitting here and in soundPane does not cut at them.
    wxString input = perspective;
    input.Replace("\\|", "\a");
    input.Replace("\\;", "\b");
    if (input.BeforeFirst('|').Strip(wxString::both) != "layout2")
        return false;
    input = input.AfterFirst('|');
    for (;;)
    {
        wxString piece = input.BeforeFirst('|');
        input = input.AfterFirst('|');
        piece.Trim(true);
        // The first empty piece ends the check, whether it is the end of the text or a doubled
        // bar. A header with no pieces after it is therefore sound.
        if (piece.empty())
            return true;
        if (piece.StartsWith("dock_size") ? !soundDockSize(piece) : !soundPane(piece))
            return false;
    }
}

bool ComputeToolBarSizes(bool horizontal, int flagSize, int iconWidth, int iconHeight, ToolBarSizes& out)
{
    if (!horizontal)
    {
        // A flag size of 64 gives an image of 64 by 11 (64 / 4 - 5). At 24 the height is 1, the
        // smallest that passes the test at the end; 23 gives 0.
        out.image = wxSize(flagSize, flagSize / 4 - 5);
        out.flagSize = flagSize;
        out.controlHeight = iconHeight - 1;
    }
    else
    {
        // Taken before the height is adjusted: width -1 with height 16 gives an image of 16 by 17,
        // flag size 20 and control height 16. With height 32 the image is 32 by 32, the flag size
        // 35 and the control height 31.
        if (iconWidth == -1)
            iconWidth = iconHeight;
        if (iconHeight <= 20)
        {
            out.flagSize = 20;
            iconHeight = 17;
        }
        else
            out.flagSize = iconHeight + 3;
        out.image = wxSize(iconWidth, iconHeight);
        out.controlHeight = iconHeight - 1;
    }
    // The sizes in `out` are filled in even when the result is false.
    return out.image.x >= 1 && out.image.y >= 1;
}

wxPoint CorrectFramePosition(const wxPoint& position, const wxSize& size, const wxSize& display)
{
    // On a 1920 by 1080 display, an 800 by 600 window saved at (2000, -700) comes back at (50,
    // 50). One at x = -800 is kept, as only values below the negative width are moved.
    wxPoint p = position;
    if (p.x >= display.x)
        p.x = 50;
    if (p.y >= display.y)
        p.y = 50;
    if (p.x < -size.x)
        p.x = 50;
    if (p.y < -size.y)
        p.y = 50;
    return p;
}

// Keeps the work area's origin, so (0, 25, 1920, 1055) passes through as it is; a negative width
// or height becomes 0.
wxRect FirstStartFrameRect(const wxRect& workArea)
{
    // The shipped dashboard is laid out for the whole width of the display: a narrower window cut off its
    // right-hand gauges, among them the newest values of the value-history graph.
    return wxRect(workArea.x, workArea.y, std::max(0, workArea.width), std::max(0, workArea.height));
}

} // namespace LayoutRules
