// DrawHelper: the static drawing toolbox: colour arithmetic, the program's colour text (with alpha),
// the built-in 5-pixel tiny font, text measurement, images by file name and small image transforms.
#pragma once

#include "common/Containers.h"
#include "common/DirHelper.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <unordered_map>

class wxDC;
class wxFont;

/// One glyph of the tiny font: `width` used columns of a 5 x 5 matrix, row 0 at the top.
struct TinyChar
{
    unsigned char width = 0;
    bool matrix[5][5] = {};
    void SetCharMatrix(const bool (*m)[5]);
};

using TinyCharHash = std::unordered_map<int, TinyChar>;

class DrawHelper
{
public:
    DrawHelper() = default;
    virtual ~DrawHelper() = default;

    /// Luminance shifted by `delta` (held within 0..1) in HSL; alpha unchanged.
    static wxColour ModLuminance(const wxColour& colour, double delta);
    static void SetColorA(wxColour& colour, unsigned char alpha);
    /// "rgba(r,g,b,a)" found anywhere in the text, "rgb(r,g,b)", "#RRGGBB", else the framework's colour
    /// names. Channels are whole numbers up to 255; any other text starting with "rgb" in any case (a
    /// fraction, a wider channel, a blank before the parenthesis) is no colour (invalid). A colour given
    /// holds byte values only, so that what GetColorAsString writes of it reads back the same.
    static wxColour ParseExtColorStr(const wxString& text);
    /// The framework's text for opaque colours, "rgba(r,g,b,a)" below alpha 255; empty for no colour.
    static wxString GetColorAsString(const wxColour& colour, long flags);
    /// Complements red, green, blue; alpha too unless bit 2 of `flags` is set.
    static wxColour InvertColor(const wxColour& colour, int mode, int flags);

    /// Text centred on `angle` (degrees) along a circle; textExpandAngle -1 keeps the font size,
    /// maxTextHeight -1 sets no limit on the enlarged size. The enlarged font stays selected.
    static void DrawArcText(wxDC* dc, const wxString& text, const wxPoint& center, double radius,
                            double angle, double textExpandAngle, short maxTextHeight);
    /// Lines split at newlines (blank lines dropped) drawn as a block at pos, each aligned inside it;
    /// a single line is drawn half its height lower.
    static void DrawMultiLineText(wxDC* dc, const wxString& text, const wxPoint& pos, int align);
    static wxSize GetTextExtent(const wxString& text, int pointSize, bool multiLine);
    static wxSize GetTextExtent(const wxString& text, const wxFont& font, bool multiLine);

    static void DrawTinyText(wxDC* dc, const wxString& text, const wxPoint& pos, const wxColour& colour,
                             bool multiLine);
    static void DrawTinyText(wxBitmap* bitmap, const wxString& text, const wxPoint& pos,
                             const wxColour& colour, bool multiLine);
    static wxSize GetTinyTextExtent(const wxString& text);
    static void InitTinyCharContainer();

    /// The missing-image art for names that leave their folder or files that do not exist.
    static wxBitmap GetBitmap(const wxString& fileName);
    static wxImage GetImage(const wxString& fileName, DirHelperTypes folder);
    static wxImage GetIconImg(const wxString& fileName);

    /// Scales red, green and blue of every pixel, held within 0..255; alpha untouched.
    static void Brightness(wxImage& image, double factor);
    static void resizeBitmapToSize(wxBitmap& bitmap, unsigned int width, unsigned int height);
    static void resizeBitmapByFactor(wxBitmap& bitmap, double factorX, double factorY);
    static void resizeBitmap(wxBitmap& bitmap, double factor);
    /// Shrunk into a box x box square with its aspect kept; unchanged when it fits.
    static wxImage BoxShrink(const wxImage& image, int box);

    static void OffsetPath(RealPointArray& points, const wxRealPoint& offset);

    static bool m_tinyInit;
    static TinyCharHash m_tinyChars;
};
