/*
 * Reads and writes colour text, alters colours, draws arc, multi-line and tiny text, and loads and
 * scales images, all through static functions. The only state they share is the tiny glyph table
 * and its flag, filled from the character pictures below on the first tiny drawing or measuring
 * call. Functions that alter a colour go through wxColorEx or wxHSLColor, so an invalid colour
 * acts as opaque black there. An unusable DC or bitmap ends a drawing call early, and an image
 * that cannot be found is replaced by placeholder art.
 */
#include "drawing/DrawHelper.h"

#include "common/Logger.h"
#include "common/StringHelper.h"
#include "drawing/ColorTypes.h"

#include <wx/artprov.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/pen.h>

#include <cmath>

// Set once the table is filled; the tiny text functions test it before they look up a glyph.
bool DrawHelper::m_tinyInit = false;
TinyCharHash DrawHelper::m_tinyChars;

namespace {

// Source form of a glyph. The rows are separated by one blank, and width tells the loader how many
// characters belong to each row, so the two must agree.
struct DrawHelperGlyph
{
    int key;
    unsigned char width;
    const char* rows; // five rows of `width` characters, '#' for a pixel
};

// Glyphs A-Z, then the fallback block (key 0), space and slash.
const DrawHelperGlyph drawHelperGlyphs[] = {
    {'A', 5, "##### #...# ##### #...# #...#"},
    {'B', 5, "##### #...# ####. #...# #####"},
    {'C', 4, "#### #... #... #... ####"},
    {'D', 5, "####. #...# #...# #...# ####."},
    {'E', 5, "##### #.... ####. #.... #####"},
    {'F', 4, "#### #... ###. #... #..."},
    {'G', 5, "##### #.... #.### #...# #####"},
    {'H', 5, "#...# #...# ##### #...# #...#"},
    {'I', 1, "# # # # #"},
    {'J', 5, "....# ....# ....# #...# #####"},
    {'K', 5, "#...# #..#. ###.. #..#. #...#"},
    {'L', 4, "#... #... #... #... ####"},
    {'M', 5, "#...# ##.## #.#.# #...# #...#"},
    {'N', 5, "#...# ##..# #.#.# #..## #...#"},
    {'O', 4, "#### #..# #..# #..# ####"},
    {'P', 4, "#### #..# #### #... #..."},
    {'Q', 5, "##### #...# #...# #.#.# #####"},
    {'R', 4, "#### #..# #### #.#. #..#"},
    {'S', 4, "#### #... #### ...# ####"},
    {'T', 5, "##### ..#.. ..#.. ..#.. ..#.."},
    {'U', 5, "#...# #...# #...# #...# .###."},
    {'V', 5, "#...# #...# #...# .#.#. ..#.."},
    {'W', 5, "#...# #...# #.#.# ##.## #...#"},
    {'X', 5, "#...# .#.#. ..#.. .#.#. #...#"},
    {'Y', 5, "#...# .#.#. ..#.. ..#.. ..#.."},
    {'Z', 5, "##### ...#. ..#.. .#... #####"},
    {0, 5, "##### ##### ##### ##### #####"},
    {' ', 4, ".... .... .... .... ...."},
    {'/', 3, "..# .#. .#. .#. #.."},
};

// The glyph drawing uses for a character: characters outside 7-bit ASCII and those without a glyph
// take the fallback block.
const TinyChar& drawHelperGlyphFor(wxUniChar ch)
{
    // The table must be filled before this runs, since at(0) throws on an empty map. Digits have
    // no glyph and come out as the block.
    const int code = ch.IsAscii() ? static_cast<int>(ch.GetValue()) : 0;
    const auto it = DrawHelper::m_tinyChars.find(code);
    return it != DrawHelper::m_tinyChars.end() ? it->second : DrawHelper::m_tinyChars.at(0);
}

// Reads " ?d{1,3} ?" followed by `end` at `at`; advances past `end`. False when the form does not match.
bool drawHelperReadChannel(const wxString& text, size_t& at, wxUniChar end, int& value)
{
    // At most one blank is accepted on either side of the number. On failure the cursor may
    // already have moved, so callers give up that attempt.
    const size_t n = text.length();
    if (at < n && text[at] == ' ')
        ++at;
    int digits = 0;
    value = 0;
    // Three digits keep the value at 999 or less, so it cannot overflow; callers check the limit
    // of 255. A fourth digit fails the test for the end character: "1234," stops at the 4.
    while (at < n && digits < 3 && text[at] >= '0' && text[at] <= '9')
    {
        value = value * 10 + static_cast<int>(text[at].GetValue() - '0');
        ++at;
        ++digits;
    }
    if (digits == 0)
        return false;
    if (at < n && text[at] == ' ')
        ++at;
    if (at >= n || text[at] != end)
        return false;
    ++at;
    return true;
}

wxImage drawHelperMissingImage()
{
    return wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER, wxSize(16, 16)).ConvertToImage();
}

// Names come from data (descriptors, layouts); they may not climb out of their folder.
bool drawHelperNameStaysInFolder(const wxString& name)
{
    // Two dots are refused anywhere in the name, so "a..b.png" is turned down as well.
    return !name.empty() && name.find("..") == wxString::npos && name.find('/') == wxString::npos &&
           name.find('\\') == wxString::npos;
}

unsigned char drawHelperScaled(unsigned char v, double factor)
{
    const double s = std::trunc(factor * v);
    return s <= 0.0 ? 0 : s >= 255.0 ? 255 : static_cast<unsigned char>(s);
}

} // namespace

// Replaces all 25 cells but leaves width alone; the caller sets that separately.
void TinyChar::SetCharMatrix(const bool (*m)[5])
{
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            matrix[r][c] = m[r][c];
}

// An invalid colour counts as opaque black, so a delta of 0.5 turns it into grey 127.
wxColour DrawHelper::ModLuminance(const wxColour& colour, double delta)
{
    wxHSLColor hsl(colour);
    hsl.OffsetLum(delta);
    return hsl.ToRGB();
}

void DrawHelper::SetColorA(wxColour& colour, unsigned char alpha)
{
    // Assigned rather than constructed from the colour: only the assignment turns an invalid
    // colour into black, and the channel reads below need a valid one.
    wxColorEx c;
    c = colour;
    colour.Set(c.Red(), c.Green(), c.Blue(), alpha);
}

// The forms are tried in a fixed order, and each stage settles the texts it claims, with a colour
// or with none, so the framework's parser sees only six-digit HTML forms and names. "rgba(1,2,3)"
// fails the first scan for want of a fourth channel, then the rgb stage finds an "a" where the
// parenthesis should be and gives no colour.
wxColour DrawHelper::ParseExtColorStr(const wxString& text)
{
    // wx 3.2 reads "rgba(...)" itself with other rules, so the program's own form is looked for first.
    for (size_t start = text.find("rgba("); start != wxString::npos; start = text.find("rgba(", start + 1))
    {
        size_t at = start + 5;
        int ch[4];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i)
            ok = drawHelperReadChannel(text, at, i < 3 ? wxUniChar(',') : wxUniChar(')'), ch[i]);
        // A malformed occurrence only moves the scan on, while a well-formed one with a channel
        // above 255 ends it. "rgba(x) rgba(1,2,3,4)" gives the second colour; "rgba(300,0,0,255)
        // rgba(1,2,3,4)" gives none.
        if (!ok)
            continue;
        if (ch[0] > 255 || ch[1] > 255 || ch[2] > 255 || ch[3] > 255)
            return wxColour();
        return wxColour(ch[0], ch[1], ch[2], ch[3]);
    }
    // The framework's own rgba reading and its other hexadecimal lengths would give texts outside the
    // program's forms a colour; the HTML form is six digits only.
    wxColour parsed;
    const wxString trimmed = wxString(text).Trim(false).Trim(true);
    if (trimmed.StartsWith("#"))
    {
        if (trimmed.length() != 7 || trimmed.find_first_not_of("0123456789abcdefABCDEF", 1) != wxString::npos)
            return parsed;
    }
    // Every text of the rgb family is read here, whatever its case or blanks: the framework reads its own
    // variants (fractions, percentages, channels above 255) into a colour between the byte values, which
    // no text the program writes gives back. The program's form is three whole numbers up to 255, in any
    // case and with blanks before the parenthesis as the framework took them; the rest of the family is
    // no colour.
    if (trimmed.Lower().StartsWith("rgb"))
    {
        size_t at = 3;
        while (at < trimmed.length() && (trimmed[at] == ' ' || trimmed[at] == '\t'))
            ++at;
        if (at >= trimmed.length() || trimmed[at] != '(')
            return parsed;
        ++at;
        int ch[3];
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i)
            ok = drawHelperReadChannel(trimmed, at, i < 2 ? wxUniChar(',') : wxUniChar(')'), ch[i]);
        // Unlike the rgba form, this one must fill the whole trimmed text: "rgb(1,2,3) x" is no
        // colour.
        if (!ok || at != trimmed.length() || ch[0] > 255 || ch[1] > 255 || ch[2] > 255)
            return parsed;
        return wxColour(ch[0], ch[1], ch[2]);
    }
    // Names and the HTML form are ASCII. The framework hands the text to GTK as UTF-8, and a text read from a
    // file can hold a code that is no character, which its encoder refuses with an assertion.
    if (text.empty() || !text.IsAscii() || !parsed.Set(text))
        return wxColour();
    // The framework may keep a colour it read between the byte values; what the program holds, draws and
    // writes back is the bytes.
    return wxColour(parsed.Red(), parsed.Green(), parsed.Blue(), parsed.Alpha());
}

wxString DrawHelper::GetColorAsString(const wxColour& colour, long flags)
{
    if (!colour.IsOk())
        return wxString();
    // Only opaque colours honour the flags. Below alpha 255 the text is the form ParseExtColorStr
    // scans for, such as "rgba(255,0,0,128)".
    if (colour.Alpha() == 255)
        return colour.GetAsString(flags);
    return wxString::Format("rgba(%i,%i,%i,%i)", colour.Red(), colour.Green(), colour.Blue(), colour.Alpha());
}

wxColour DrawHelper::InvertColor(const wxColour& colour, int, int flags)
{
    wxColorEx c;
    c = colour;
    // The complement is taken as int and cut back to a byte, which gives 255 - v: 200 becomes 55.
    // Without the flag an opaque colour therefore comes out with alpha 0.
    const unsigned char alpha = (flags & 2) ? c.Alpha() : static_cast<unsigned char>(~c.Alpha());
    return wxColour(static_cast<unsigned char>(~c.Red()), static_cast<unsigned char>(~c.Green()),
                    static_cast<unsigned char>(~c.Blue()), alpha);
}

void DrawHelper::DrawArcText(wxDC* dc, const wxString& text, const wxPoint& center, double radius,
                             double angle, double textExpandAngle, short maxTextHeight)
{
    if (!dc || !dc->IsOk())
        return;
    wxFont font = dc->GetFont();
    if (!font.IsOk())
        return;
    Logger::logf(LOG_MESSAGE,
                 "DrawHelper::DrawArcText str=%s, center.x=%i, center.y=%i, radius=%.1f, angle=%.1f, "
                 "textExpandAngle=%.1f, maxTextHeight=%i",
                 text, center.x, center.y, radius, angle, textExpandAngle, static_cast<int>(maxTextHeight));
    // The negated test also rejects a NaN radius, and it keeps the circumference from being a zero
    // divisor.
    if (text.empty() || !(radius > 0.0))
        return;
    const double circumference = 2.0 * M_PI * radius;
    wxCoord width = dc->GetTextExtent(text).x;
    if (width <= 0)
        return;
    // The text's share of the circle in degrees: 50 pixels on radius 100 are 50 / 628.3 * 360,
    // about 28.6.
    double textAngle = width / circumference * 360.0;
    if (textExpandAngle != -1.0)
    {
        // The font grows by a whole multiple, rounded up: 90 degrees asked for a text spanning 40
        // gives 3, so 10 points become 30. The limit is compared with the point size and can also
        // bring it below the original.
        int size = static_cast<int>(std::ceil(textExpandAngle / textAngle)) * font.GetPointSize();
        if (maxTextHeight != -1 && size > maxTextHeight)
            size = maxTextHeight;
        if (size > 0)
        {
            font.SetPointSize(size);
            dc->SetFont(font);
        }
        // The width and the angle belong to the old font until measured again, and the loop below
        // spaces the characters by both.
        width = dc->GetTextExtent(text).x;
        if (width <= 0)
            return;
        textAngle = width / circumference * 360.0;
    }
    // The caller's angle runs counterclockwise from the right; phi is the text rotation, 0 at the
    // bottom of the circle. Whole turns are dropped, then half the text's angle is taken off to
    // centre it: 700 gives 430, then 70.
    const double a = angle - 270.0;
    double phi = a - 360.0 * std::trunc(std::trunc(a) / 360.0) - textAngle / 2.0;
    for (const wxUniChar ch : text)
    {
        const wxString one(ch);
        // At phi 0 theta is 90 degrees, so x is center.x and y lies 0.96 * radius below the
        // centre.
        const double theta = phi * M_PI / 180.0 + M_PI / 2.0;
        const int x = static_cast<int>(std::trunc(center.x - 0.96 * radius * std::cos(theta)));
        const int y = static_cast<int>(std::trunc(center.y + 0.96 * radius * std::sin(theta)));
        dc->DrawRotatedText(one, x, y, phi);
        // Each character advances by its share of the width. The cast avoids an integer division,
        // which would give 0 for a character narrower than the text.
        phi += static_cast<double>(dc->GetTextExtent(one).x) / width * textAngle;
    }
}

void DrawHelper::DrawMultiLineText(wxDC* dc, const wxString& text, const wxPoint& pos, int align)
{
    if (!dc || !dc->IsOk())
        return;
    wxArrayString lines;
    StringHelper::Split(text, L'\n', lines, true);
    wxCoord blockWidth = 0;
    wxCoord blockHeight = 0;
    dc->GetMultiLineTextExtent(text, &blockWidth, &blockHeight);
    const double first = lines.size() == 1 ? 0.5 : 0.0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        wxCoord lw = 0;
        wxCoord lh = 0;
        dc->GetTextExtent(lines[i], &lw, &lh);
        int x = pos.x;
        if (align & (wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL))
            x = pos.x + (blockWidth - lw) / 2;
        if (align & wxALIGN_RIGHT)
            x = pos.x + blockWidth - lw;
        const int y = static_cast<int>(std::trunc(pos.y + (first + static_cast<double>(i)) * lh));
        dc->DrawText(lines[i], x, y);
    }
}

wxSize DrawHelper::GetTextExtent(const wxString& text, int pointSize, bool multiLine)
{
    // Works on a copy, so the shared stock font keeps its size.
    wxFont font = *wxNORMAL_FONT;
    font.SetPointSize(pointSize);
    return GetTextExtent(text, font, multiLine);
}

wxSize DrawHelper::GetTextExtent(const wxString& text, const wxFont& font, bool multiLine)
{
    wxMemoryDC dc;
    if (font.IsOk())
        dc.SetFont(font);
    wxCoord w = 0;
    wxCoord h = 0;
    if (multiLine)
        dc.GetMultiLineTextExtent(text, &w, &h);
    else
        dc.GetTextExtent(text, &w, &h);
    return wxSize(w, h);
}

void DrawHelper::InitTinyCharContainer()
{
    for (const auto& g : drawHelperGlyphs)
    {
        // Starts with every cell false, so columns beyond the glyph's width stay empty.
        TinyChar glyph;
        glyph.width = g.width;
        const char* p = g.rows;
        for (int r = 0; r < 5; ++r)
        {
            for (int c = 0; c < g.width; ++c)
                glyph.matrix[r][c] = *p++ == '#';
            // Steps over the blank between rows; after the fifth row the string has ended and
            // nothing is skipped.
            if (*p == ' ')
                ++p;
        }
        m_tinyChars[g.key] = glyph;
    }
    m_tinyInit = true;
}

void DrawHelper::DrawTinyText(wxDC* dc, const wxString& text, const wxPoint& pos, const wxColour& colour,
                              bool)
{
    if (!m_tinyInit)
        InitTinyCharContainer();
    if (!dc || !dc->IsOk())
        return;
    // DrawPoint paints with the pen, which stays selected in the caller's DC afterwards.
    dc->SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    int x = pos.x;
    // Letters exist in upper case only, so without this a lower-case letter would be drawn as the
    // block.
    for (const wxUniChar ch : text.Upper())
    {
        const TinyChar& glyph = drawHelperGlyphFor(ch);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < glyph.width; ++c)
                if (glyph.matrix[r][c])
                    dc->DrawPoint(x + c, pos.y + r);
        x += glyph.width + 1;
    }
}

void DrawHelper::DrawTinyText(wxBitmap* bitmap, const wxString& text, const wxPoint& pos,
                              const wxColour& colour, bool multiLine)
{
    if (!bitmap || !bitmap->IsOk())
        return;
    wxMemoryDC dc(*bitmap);
    DrawTinyText(&dc, text, pos, colour, multiLine);
    // Releases the bitmap, so that the caller can use it or select it into another DC.
    dc.SelectObject(wxNullBitmap);
}

wxSize DrawHelper::GetTinyTextExtent(const wxString& text)
{
    if (!m_tinyInit)
        InitTinyCharContainer();
    // Each glyph adds its width and one gap column; starting at -1 removes the gap after the last
    // one. "IT" gives -1 + 2 + 6 = 7, and an empty text gives -1.
    long width = -1;
    for (const wxUniChar ch : text.Upper())
        width += drawHelperGlyphFor(ch).width + 1;
    return wxSize(static_cast<int>(std::min<long>(width, INT32_MAX)), 5);
}

wxBitmap DrawHelper::GetBitmap(const wxString& fileName)
{
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + fileName;
    // The name is tested first, so a refused one is never looked up on disk.
    if (!drawHelperNameStaysInFolder(fileName) || !wxFileName::FileExists(path))
        return wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER, wxSize(16, 16));
    return wxBitmap(path, wxBITMAP_TYPE_PNG);
}

wxImage DrawHelper::GetImage(const wxString& fileName, DirHelperTypes folder)
{
    const wxString path = DirHelper::GetPath(folder, true) + fileName;
    if (!drawHelperNameStaysInFolder(fileName) || !wxFileName::FileExists(path))
    {
        Logger::log(LOG_MESSAGE, "DrawHelper::GetImage() not found: " + path);
        return drawHelperMissingImage();
    }
    // A file that exists but cannot be decoded as PNG gives an invalid image, not the placeholder.
    return wxImage(path, wxBITMAP_TYPE_PNG);
}

wxImage DrawHelper::GetIconImg(const wxString& fileName)
{
    return GetImage(fileName, DH_ICONS);
}

void DrawHelper::Brightness(wxImage& image, double factor)
{
    if (!image.IsOk())
        return;
    // Three bytes per pixel; wxImage keeps alpha in a separate buffer. Widening before the
    // multiplication avoids an int overflow on large images.
    const size_t count = static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight()) * 3;
    unsigned char* data = image.GetData();
    for (size_t i = 0; i < count; ++i)
        data[i] = drawHelperScaled(data[i], factor);
}

void DrawHelper::resizeBitmapToSize(wxBitmap& bitmap, unsigned int width, unsigned int height)
{
    if (!bitmap.IsOk() || width == 0 || height == 0)
        return;
    wxImage image = bitmap.ConvertToImage();
    image.Rescale(static_cast<int>(width), static_cast<int>(height), wxIMAGE_QUALITY_NORMAL);
    bitmap = wxBitmap(image);
}

void DrawHelper::resizeBitmapByFactor(wxBitmap& bitmap, double factorX, double factorY)
{
    const int w = bitmap.IsOk() ? bitmap.GetWidth() : 0;
    const int h = bitmap.IsOk() ? bitmap.GetHeight() : 0;
    // Negative products are raised to 0 because converting them to unsigned would be undefined. A
    // size of 0 leaves the bitmap as it was: 10 pixels by 0.05 truncates to 0 and nothing is
    // resized.
    resizeBitmapToSize(bitmap, static_cast<unsigned int>(std::max(0.0, std::trunc(factorX * w))),
                       static_cast<unsigned int>(std::max(0.0, std::trunc(factorY * h))));
}

void DrawHelper::resizeBitmap(wxBitmap& bitmap, double factor)
{
    resizeBitmapByFactor(bitmap, factor, factor);
}

wxImage DrawHelper::BoxShrink(const wxImage& image, int box)
{
    if (!image.IsOk() || box <= 0)
        return image;
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    if (w <= box && h <= box)
        return image;
    const double aspect = static_cast<double>(w) / h;
    int nw = box;
    int nh = box;
    // The longer side takes the box size and the other follows the aspect: 400 x 100 into 64 gives
    // 64 x 16.
    if (w > h)
        nh = static_cast<int>(std::trunc(box / aspect));
    else
        nw = static_cast<int>(std::trunc(aspect * box));
    // A very thin image can truncate to 0, which is no valid size: 1000 x 2 into 64 gives height
    // 0, raised to 1.
    return image.Scale(std::max(1, nw), std::max(1, nh), wxIMAGE_QUALITY_BICUBIC);
}

void DrawHelper::OffsetPath(RealPointArray& points, const wxRealPoint& offset)
{
    for (size_t i = 0; i < points.GetCount(); ++i)
    {
        points[i].x += offset.x;
        points[i].y += offset.y;
    }
}
