// The anti-aliased drawing canvas: an RGBA pixel block (4 bytes a pixel, red, green, blue, alpha, not
// premultiplied, rows top-down without padding), the current pen, brush, font and blur with a stack to
// save them on, the shape and text calls that draw into it and the ways of handing the pixels to wx.
//
// A canvas is made for one picture at a size; below 1 pixel on either side it stays uncreated and every
// call does nothing (or returns its stated empty value). AGG's rasterizer and renderers live in the
// implementation (wxAgg2::Impl, drawing/wxAgg2Impl.h), so this header includes no AGG header.
#pragma once

#include "common/Containers.h"
#include "common/Geometry.h"
#include "common/Section.h"
#include "drawing/wxAggBrush.h"
#include "drawing/wxAggObjects.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>
#include <wx/window.h>

#include <memory>

namespace agg {
class rounded_rect;
class ellipse;
template <class T, unsigned BlockShift, unsigned BlockPool> class vertex_block_storage;
template <class VertexContainer> class path_base;
} // namespace agg

// AGG's path storage of doubles, the outline type of most shapes.
using wxAggPathStorage = agg::path_base<agg::vertex_block_storage<double, 8u, 256u>>;

class BitmapCanvasWidgetBase;

class wxAgg2
{
public:
    wxAgg2();
    wxAgg2(unsigned int width, unsigned int height, const wxColour& background);
    wxAgg2(const wxSize& size, const wxColour& background);
    // At the window's full size (not its client size); a null window leaves the canvas uncreated.
    wxAgg2(wxWindow* window, const wxColour& background);
    // A copy of the bitmap's pixels and alpha; an invalid bitmap leaves the canvas uncreated.
    explicit wxAgg2(wxBitmap* bitmap);
    // At a canvas widget's size rounded up to whole pixels; a null widget leaves the canvas uncreated.
    // The canvas toolkit, which owns the widgets, defines it, so only its users can call it.
    wxAgg2(BitmapCanvasWidgetBase* widget, const wxColour& background);
    wxAgg2(const wxAgg2&) = delete;
    wxAgg2& operator=(const wxAgg2&) = delete;
    virtual ~wxAgg2();

    // Creations of a canvas made with wxAgg2(); nothing on a created one. True when created afterwards.
    bool Create(unsigned int width, unsigned int height, const wxColour& background);
    bool Create(const wxSize& size, const wxColour& background);
    bool Create(wxBitmap* bitmap);
    // Created only: a new size, cleared to the colour; pen, brush, fonts, blur, stack and clip stay.
    void Recreate(unsigned int width, unsigned int height, const wxColour& background);
    void Recreate(const wxSize& size, const wxColour& background);

    bool IsCreated() const { return m_created; }
    unsigned int GetWidth() const { return m_width; }
    unsigned int GetHeight() const { return m_height; }
    // The pixels (width × height × 4 bytes), null when uncreated.
    const unsigned char* GetBuffer() const;

    // --- pixels and output (created only) ---

    // Every pixel becomes the colour, replaced, not blended.
    void clear(const wxColour& colour);
    // Blends the image (Porter and Duff over, truncated) with its top-left corner at the point; pixels
    // outside the canvas are skipped. An image without alpha is copied with alpha 255.
    void drawImage(wxImage* image, const wxPoint& position);
    void drawBitmap(wxBitmap* bitmap, const wxPoint& position);
    // Paints the part of the canvas that fits between (x, y) and the context's bottom-right corner.
    void render(wxDC& dc, unsigned int x, unsigned int y);
    // A new 32-bit bitmap with alpha of the part inside the rectangle (wxDefaultRect: all); the caller
    // owns it; null when uncreated or when the part is empty. The flag has no effect.
    wxBitmap* renderToBitmap(bool withAlpha = true, const wxRect& rect = wxDefaultRect);
    // A new image of the whole canvas, with alpha when asked; the caller owns it and its pixels.
    wxImage* renderToImage(bool withAlpha);
    wxImage* renderCopyToImage(bool withAlpha);
    // Saves the whole canvas with alpha; types 1, 3, 5, 9, 15, 17, 19 and 21 only (BMP, ICO, CUR, XPM,
    // PNG, JPEG, PNM, PCX), anything else is false without writing.
    bool renderToFile(const wxString& fileName, long type);

    // --- drawing state ---

    void setPen(const wxColour& colour);
    void setPen(const wxPen& pen);
    void setPen(const wxAggPen& pen);
    void setPenWidth(double width);
    void setTransparentPen();
    // -1 when uncreated.
    double getPenWidth() const;
    // The canvas's own pen and brush, changed in place by callers; null when uncreated.
    wxAggPen* getPen();
    wxAggBrush* getBrush();

    // The colour only: a transparent brush stays transparent.
    void setBrush(const wxColour& colour);
    void setBrush(const wxBrush& brush);
    void setBrush(const wxAggBrush& brush);
    void setTransparentBrush();

    void setBlur(const wxAggBlur& blur);
    void disableBlur();
    // Offsets 2 × radius, the radius, grey (128, 128, 128, 255).
    void setDropShadow(double radius);
    const wxAggBlur* getBlur() const { return m_blur.get(); }

    // Loads the canvas font (width 0: as the height); false when uncreated or the file does not load.
    bool loadTTFont(const wxString& file, double height, double weight = 0.0, double width = 0.0);
    void setFontHeight(double height);
    void setFontWidth(double width);
    // -1 when uncreated or nothing is loaded.
    double getFontHeight() const;
    double getFontWidth() const;
    // A font lent by the caller, used by the text calls instead of the canvas font; never freed here.
    void setCustomFont(wxAggFont* font) { m_customFont = font; }
    wxAggFont* getCustomFont() const { return m_customFont; }
    wxAggFont* getUsedFont() const { return m_customFont ? m_customFont : m_font.get(); }

    // Pushes copies of brush, pen, font and blur; restoreState pops and applies them (an empty stack is
    // logged, what was applied stays).
    void saveState();
    void restoreState();

    // The colour at `ratio` between two colours (not clamped); each channel truncated.
    static wxColour gradient(const wxColour& first, const wxColour& second, double ratio);

    // --- fill and stroke pipeline ---

    // Fills the outline with the brush, strokes it with the pen, then blurs the touched area.
    void drawPath(agg::rounded_rect& shape);
    void drawPath(agg::ellipse& shape);
    void drawPath(wxAggPathStorage& path);
    // The rasterizer's clip box: m_clipRect, or the whole canvas when that is wxDefaultRect.
    void applyClipping();
    // The tile of the current hatch or bitmap brush.
    void generatePattern();
    // Stack blur over the last rasterized outline's box, grown by twice the radius.
    void blur_rendering();
    // Fills the rasterizer's outline with the brush's gradient over its gradient rectangle.
    void gradient_rendering();

    // --- shapes ---

    void drawLine(const RealPointArray& points, bool close = false);
    void drawLine(const wxRealPoint& start, const wxRealPoint& end);
    void drawLine(double x1, double y1, double x2, double y2);
    void drawSection(const wxSection& section);
    void drawSections(const wxSectionArray& sections);
    void drawPolygon(const RealPointArray& points, bool anchorPattern = false);
    void drawRectangle(double x, double y, double width, double height);
    void drawRotatedRectangle(double x, double y, double width, double height, double angle);
    void drawRoundedRectangle(double x, double y, double width, double height, double radius);
    void drawRoundedRectangle(const wxRealRect& rect, double radius);
    void drawRoundedRectangle(const wxRealRect& rect, double topLeft, double topRight, double bottomRight,
                              double bottomLeft);
    void drawEllipse(double cx, double cy, double rx, double ry);
    void drawCircle(const wxRealPoint& centre, double radius);
    void drawCircle(double cx, double cy, double radius);
    void drawEllipse(double cx, double cy, double rx, double ry, double start, double sweep);
    void drawArc(double cx, double cy, double radius, double start, double sweep);
    void drawArc(const wxRealPoint& centre, double radius, double start, double sweep);
    void drawArc(const wxPoint& centre, double radius, double start, double sweep);
    void drawArc(const wxRealPoint& first, const wxRealPoint& middle, const wxRealPoint& last);
    void drawArc2(double cx, double cy, double rx, double ry, double start, double sweep);
    void drawFilledCircleSection(double cx, double cy, double radius, double start, double sweep);
    void drawRing(const wxRealPoint& centre, double outerRadius, double ringWidth);
    void drawGradientFilledCircle(const wxColour& first, const wxColour& second, double angle, double cx,
                                  double cy, double radius);
    void drawInnerRectShadow(int lineCount, int startAlpha, const wxRealRect& rect, const wxColour& colour);
    void drawInnerRectShadow(int lineCount, int startAlpha, const wxRect& rect, const wxColour& colour);

    // --- text ---

    wxRealRect drawTTFText(double x, double y, const wxString& text, double angle = 0.0);
    wxRealRect drawTTFText(const wxString& text, double x, double y, double angle = 0.0);
    wxRealRect getTTFTextBound(const wxString& text, wxRealRectArray& glyphs, double x, double y,
                               double angle = 0.0);
    wxRealRect getTTFTextBound(const wxString& text, double x, double y, double angle = 0.0);
    wxRealRect getTTFTextBoundReal(const wxString& text, double x, double y, double angle = 0.0);
    void drawText(const wxString& text, double x, double y, double unused, double height, double strokeWidth);
    static double getTextWidth(const wxString& text, double height);

    // Clip rectangle in pixels; wxDefaultRect (−1, −1, 0, 0) means none. Callers set it around drawing.
    wxRealRect m_clipRect;

    // AGG objects of the canvas; defined in drawing/wxAgg2Impl.h for the drawing code.
    struct Impl;

protected:
    bool createInternal(unsigned int width, unsigned int height, const wxColour& background);
    // Renders the rasterizer's outline in one colour.
    void renderSolid(const wxAggColour& colour);
    // Renders the rasterizer's outline with the pattern tile repeated, the tile's origin at
    // (offsetX, offsetY) modulo its size; false when there is no tile to repeat.
    bool renderPattern(unsigned int offsetX, unsigned int offsetY);

    bool m_created = false;
    std::unique_ptr<wxAggObjectStack> m_stateStack;
    unsigned int m_width = 0;
    unsigned int m_height = 0;
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<wxAggPen> m_pen;
    std::unique_ptr<wxAggBrush> m_brush;
    std::unique_ptr<wxAggFont> m_font;
    std::unique_ptr<wxAggBlur> m_blur;
    wxAggFont* m_customFont = nullptr;
};

// A canvas with the glossy highlight of a glass-look button.
class wxAgg2GlassEffects : public wxAgg2
{
public:
    wxAgg2GlassEffects() = default;
    wxAgg2GlassEffects(unsigned int width, unsigned int height, const wxColour& background)
        : wxAgg2(width, height, background)
    {
    }
    wxAgg2GlassEffects(const wxSize& size, const wxColour& background) : wxAgg2(size, background) {}
    wxAgg2GlassEffects(wxWindow* window, const wxColour& background) : wxAgg2(window, background) {}
    explicit wxAgg2GlassEffects(wxBitmap* bitmap) : wxAgg2(bitmap) {}
    wxAgg2GlassEffects(BitmapCanvasWidgetBase* widget, const wxColour& background)
        : wxAgg2(widget, background)
    {
    }
    ~wxAgg2GlassEffects() override = default;

    // Face rectangle, its corner radius, the bottom arc's radius as a multiple of the face width, the
    // highlight's height as a fraction of the face height, the inset as a fraction of the smaller side.
    void DrawButtonGlass(const wxRealRect& face, double cornerRadius, double arcRatio, double heightRatio,
                         double insetRatio);
};

// The y of the circle's lower point at abscissa x (not a number outside the circle).
double circle_point_y(wxRealPoint centre, double radius, double x);

// A painter that draws onto a canvas with the canvas's own state; true when it painted.
class wxAgg2DrawerProviderBase
{
public:
    wxAgg2DrawerProviderBase() = default;
    virtual ~wxAgg2DrawerProviderBase() = default;
    virtual bool Draw(wxAgg2& canvas) = 0;
};
