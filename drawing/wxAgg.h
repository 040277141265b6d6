// The older smooth-drawing canvas: a 24-bit colour plane beside an 8-bit alpha plane, painted by AGG and
// handed to wx as an image, a bitmap or straight onto a DC; with stroked vector text, TrueType text and
// shapes.
#pragma once

#include "common/Containers.h"
#include "common/Geometry.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>

class wxBitmap;
class wxDC;
class wxImage;
class wxPen;
class wxWindow;

// The AGG types of the signatures; callers that use them include the AGG headers themselves.
namespace agg {
struct rgba;
struct linear;
template <class Colorspace> struct rgba8T;
typedef rgba8T<linear> rgba8;
template <class T, unsigned Size> class pod_auto_array;
} // namespace agg

// A canvas is made with its final size; a width or height below 1 (as a signed number) leaves it uncreated,
// and then every call does nothing and the outputs are null. Every stroke takes its width from the call and
// is drawn in the pen colour, every fill in the brush colour. The alpha plane keeps the opacity of the last
// thing drawn on each pixel, not a composite, so a translucent shape makes what it covers translucent.
class wxAgg
{
public:
    // The ends of stroked lines; the numbers are AGG's own.
    enum LineCap
    {
        ButtCap = 0,
        SquareCap = 1,
        RoundCap = 2
    };

    wxAgg(unsigned int width, unsigned int height);
    explicit wxAgg(const wxSize& size);
    // The window's full size, not its client size; a null window leaves the canvas uncreated.
    explicit wxAgg(wxWindow* window);
    virtual ~wxAgg();

    wxAgg(const wxAgg&) = delete;
    wxAgg& operator=(const wxAgg&) = delete;

    bool IsCreated() const { return m_engine != nullptr; }
    unsigned int GetWidth() const { return m_width; }
    unsigned int GetHeight() const { return m_height; }

    static agg::rgba convertToRGBA(const wxColour& colour);
    // Channels times 255 with the fraction cut off.
    static wxColour convertToColor(const agg::rgba& colour);
    // The colour at fraction t from a to b, alpha included; t is not clamped.
    static wxColour gradient(const wxColour& a, const wxColour& b, double t);
    // A 256-step ramp from begin towards end; the last entry stops one step short of end.
    static void fillColorArray(agg::pod_auto_array<agg::rgba8, 256>& colors, agg::rgba8 begin,
                               agg::rgba8 end);

    void setPen(const wxColour& colour);
    void setBrush(const wxColour& colour);
    // Colour plane to the colour, alpha plane to its alpha; the clipping does not apply.
    void clear(const wxColour& colour);

    // Paints the canvas with its transparency with its top left corner at `at` of the DC.
    void render(wxDC& dc, const wxPoint& at = wxPoint(0, 0));
    // A new bitmap with alpha; the caller owns it.
    wxBitmap* renderToBitmap();
    // A new image object over the canvas's own planes: it shows later drawing, must not outlive the
    // canvas, and deleting it leaves the planes alone. Use renderCopyToImage for an independent picture.
    wxImage* renderToImage();
    // A new image copying the part of the canvas inside rect (wxDefaultRect: all of it); null when rect
    // misses the canvas.
    wxImage* renderCopyToImage(const wxRect& rect = wxDefaultRect);

    // The rasterizer's clip box from the clipping rectangle (the whole canvas by default).
    void applyClipping();
    // Paints the cells the rasterizer holds into the alpha plane with the opacity alpha (0 to 1).
    void renderAlphaMask(double alpha);

    // Vector text in AGG's stroked font with its base line starting at (x, y); the fourth argument has
    // no effect.
    void drawText(const wxString& text, double x, double y, double, double height, double lineWidth);
    // Horizontal extent of the vector text at that height, without the stroke; −1 for an empty text.
    static double getTextWidth(const wxString& text, double height);

    // TrueType text. file is a path or a bare name looked up by FontFiles; width 0 means the height.
    bool loadTTFont(const wxString& file, double height, double weight, double width);
    void setFontHeight(double height);
    // −1 on an uncreated canvas.
    double getFontHeight() const;
    // The box the text takes from (x, y) at angle degrees (growing clockwise): the advances and
    // kernings plus the rotated height, each grown by the weight of loadTTFont.
    wxRealRect getTTFTextBound(const wxString& text, double angle, double x, double y);
    // Draws in the pen colour with the loaded font and weight and returns the box; glyphs past the
    // canvas's right or bottom edge are neither drawn nor measured.
    wxRealRect drawTTFText(double x, double y, const wxString& text, double angle);
    // Loads fontFile first (width −1 means the height, and the font stays loaded); (x, y, 0, 0) and
    // nothing drawn when it does not load.
    wxRealRect drawTTFText(double x, double y, const wxString& text, double height, double weight,
                           const wxString& fontFile, double angle, double width);

    // Shapes. Angles of arcs are radians growing clockwise on the screen, the sweep signed; the rotated
    // rectangle and the gradient circle take degrees.
    void drawLine(double x1, double y1, double x2, double y2, double lineWidth, LineCap cap);
    void drawLine(RealPointArray points, double lineWidth, LineCap cap);
    // dashes holds count pairs (dash, gap), started in the middle of the first gap; null draws dashes
    // and gaps of 10 starting 5 into a gap.
    void drawDashedLine(double x1, double y1, double x2, double y2, double lineWidth, int count,
                        double* dashes, LineCap cap);
    // Dashed after the pen's style, in the pen's colour and width; the canvas's pen colour is kept.
    void drawDashedLine(double x1, double y1, double x2, double y2, wxPen& pen);
    void drawRectangle(double x, double y, double width, double height, double lineWidth);
    void drawSolidRectangle(double x, double y, double width, double height);
    void drawFilledRectangle(double x, double y, double width, double height, double lineWidth);
    // Turned by angle degrees about the centre.
    void drawRotatedRectangle(double x, double y, double width, double height, double lineWidth,
                              double angle);
    void drawRoundedRectangle(double x, double y, double width, double height, double radius,
                              double lineWidth);
    void drawFilledRoundedRectangle(double x, double y, double width, double height, double radius,
                                    double lineWidth);
    void drawPolygon(const RealPointArray& points);
    void drawSolidPolygon(const RealPointArray& points, double lineWidth);
    void drawCircle(double cx, double cy, double radius, double lineWidth);
    void drawFilledCircle(double cx, double cy, double radius);
    void drawEllipse(double cx, double cy, double rx, double ry, double lineWidth);
    void drawArc(double cx, double cy, double radius, double start, double sweep, double lineWidth);
    // A pie slice.
    void drawFilledArc(double cx, double cy, double radius, double start, double sweep);
    // An elliptic pie slice.
    void drawFilledEllipse(double cx, double cy, double rx, double ry, double start, double sweep);
    // The arc closed by its chord.
    void drawFilledCircleSection(double cx, double cy, double radius, double start, double sweep);
    // A linear ramp from first (at the edge in direction 180 − angle degrees) across the circle towards
    // second, painted with the brush's opacity.
    void drawGradientFilledCircle(const wxColour& first, const wxColour& second, double angle, double cx,
                                  double cy, double radius);
    // steps fading lines inside the top and left edges, from alpha down by alpha / steps each; leaves
    // the last shade as the pen colour.
    void drawInnerRectShadow(int steps, int alpha, const wxRealRect& rect, const wxColour& colour);
    // The same on pixel centres: the lines run along the rectangle's first row and column.
    void drawInnerRectShadow(int steps, int alpha, const wxRect& rect, const wxColour& colour);

private:
    struct Engine;

    void Create(unsigned int width, unsigned int height);
    // Starts a pass: rasterizer emptied and clipped.
    void beginPass();
    // Ends a pass: the rasterized cells in colour into the colour plane, its alpha into the alpha plane.
    void finishPass(const agg::rgba& colour);
    // The glyph walk of the TrueType calls; draws when draw is set, stopping at the canvas edge.
    wxRealRect walkGlyphs(const wxString& text, double angle, double x, double y, double fontHeight,
                          double weight, bool draw);

    wxRect m_clipRect;
    double m_textWeight = 0;
    unsigned int m_width = 0;
    unsigned int m_height = 0;
    std::unique_ptr<Engine> m_engine;
};
