// TrueType and vector text of wxAgg2. TrueType glyphs come from the used font's FreeType engine as
// outlines, rotated by the engine's transform, and are laid out here: line feeds (and, when drawing,
// carriage returns) start a new line, tabs jump to the next stop along the rotated base line, kerning
// applies between neighbouring glyphs. The vector font is AGG's built-in single-stroke font.
#include "drawing/wxAgg2.h"

#include "drawing/wxAgg2Impl.h"

#include <agg_bounding_rect.h>
#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_font_cache_manager.h>
#include <agg_font_freetype.h>
#include <agg_gamma_functions.h>
#include <agg_gsv_text.h>
#include <agg_renderer_scanline.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>

namespace {

using FontEngine = agg::font_engine_freetype_int32;
using GlyphCache = agg::font_cache_manager<FontEngine>;
using GlyphCurves = agg::conv_curve<GlyphCache::path_adaptor_type>;

enum class TextCall
{
    Draw,       // drawTTFText: carriage returns break lines, stops at the canvas edge
    Measure,    // getTTFTextBound: advances only
    MeasureReal // getTTFTextBoundReal: outlines into the rasterizer
};

struct Layout
{
    double endX = 0;
    double endY = 0;
    double tallestGlyph = 0;
};

// Walks the text as the canvas lays it out. `place` receives each glyph that exists in the font, with
// the pen on its base line after kerning and before its advance; it returns false to stop the walk.
template <class Place>
Layout walkText(GlyphCache& cache, FontEngine& engine, const wxAggFont& font, TextCall call,
                const wxString& text, double x, double y, double angle, Place place)
{
    const double radians = angle * agg::pi / 180.0;
    engine.transform(agg::trans_affine_rotation(radians));
    const double height = engine.height();
    const double tabStep = font.getTabSize() * height;
    const double lineAdvance = font.getLineSpacingRatio() * height;
    const double lineCos = std::cos(radians + agg::pi / 2);
    const double lineSin = std::sin(radians + agg::pi / 2);

    Layout layout;
    double penX = x, penY = y;
    double startX = x, startY = y;
    unsigned lines = 1;
    const agg::glyph_cache* previous = nullptr;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const unsigned code = static_cast<wxUniChar>(*it).GetValue();
        // Text is laid out in 16-bit units: a character beyond them is a surrogate pair, and surrogates
        // have no glyphs.
        if (code > 0xFFFF)
            continue;
        if (call == TextCall::Draw && code == 0)
            continue;
        if (code == 10 || (code == 13 && call == TextCall::Draw))
        {
            startX = x + lines * lineAdvance * lineCos;
            startY = y + lines * lineAdvance * lineSin;
            ++lines;
            penX = startX;
            penY = startY;
            continue;
        }
        if (code == 9)
        {
            // The distance run along the base line, in tab steps. Projected onto the base line rather
            // than divided by cos(angle): near 90° and 270° the x run vanishes into rounding and the tab
            // would jump back into the text.
            const double done =
                ((penX - startX) * std::cos(radians) + (penY - startY) * std::sin(radians)) / tabStep;
            const double distance = (std::floor(done) + 1) * tabStep;
            penX = startX + distance * std::cos(radians);
            penY = startY + distance * std::sin(radians);
            continue;
        }
        const agg::glyph_cache* glyph = cache.glyph(code);
        // Index 0 is the face's "missing glyph" box: the character has no glyph of its own.
        if (!glyph || glyph->glyph_index == 0)
            continue;
        if (previous)
            engine.add_kerning(previous->glyph_index, glyph->glyph_index, &penX, &penY);
        previous = glyph;
        // A non-finite position (a degenerate font size or angle) would reach AGG's integer cells.
        if (!std::isfinite(penX) || !std::isfinite(penY))
            break;
        if (!place(glyph, penX, penY))
            break;
        layout.tallestGlyph =
            std::max(layout.tallestGlyph, static_cast<double>(std::abs(glyph->bounds.y2 - glyph->bounds.y1)));
        penX += glyph->advance_x;
        penY += glyph->advance_y;
        if (call == TextCall::Draw && (penX > place.right || penY > place.bottom))
            break;
    }
    layout.endX = penX;
    layout.endY = penY;
    return layout;
}

// Adds each glyph's outline to the rasterizer, through a contour that thickens it when asked.
struct OutlinePlacer
{
    GlyphCache& cache;
    wxAgg2::Impl::Rasterizer& rasterizer;
    GlyphCurves& curves;
    agg::conv_contour<GlyphCurves>* contour;
    double right;
    double bottom;

    bool operator()(const agg::glyph_cache* glyph, double x, double y) const
    {
        if (glyph->data_type != agg::glyph_data_outline)
            return true;
        cache.init_embedded_adaptors(glyph, x, y);
        if (contour)
            rasterizer.add_path(*contour);
        else
            rasterizer.add_path(curves);
        return true;
    }
};

// Appends one box per glyph: the pen position, the advance and the glyph's pixel height.
struct AdvancePlacer
{
    wxRealRectArray& boxes;
    double right;
    double bottom;

    bool operator()(const agg::glyph_cache* glyph, double x, double y) const
    {
        boxes.Add(wxRealRect(x, y, glyph->advance_x, std::abs(glyph->bounds.y2 - glyph->bounds.y1)));
        return true;
    }
};

} // namespace

wxRealRect wxAgg2::drawTTFText(double x, double y, const wxString& text, double angle)
{
    if (!m_created)
        return wxNullRealRect;
    wxAggFont* font = getUsedFont();
    if (!font || !font->isLoaded() || !font->getFontEngine() || m_pen->GetStyle() == 1)
        return wxNullRealRect;
    FontEngine& engine = *font->getFontEngine();
    Impl& impl = *m_impl;

    GlyphCache cache(engine);
    GlyphCurves curves(cache.path_adaptor());
    curves.approximation_scale(2.0);
    agg::conv_contour<GlyphCurves> contour(curves);
    contour.auto_detect_orientation(false);
    const double weight = font->getFontWeight();
    const bool thicken = std::fabs(weight) > 0.01;

    impl.beginCall();
    impl.resetRasterizer();
    applyClipping();
    impl.rasterizer.gamma(agg::gamma_none());
    contour.width(weight * engine.height() * 0.05);

    OutlinePlacer placer{cache,         impl.rasterizer, curves, thicken ? &contour : nullptr,
                         m_width - 0.5, m_height - 0.5};
    walkText(cache, engine, *font, TextCall::Draw, text, x, y, angle, placer);

    // Nothing rasterized (no text, only breaks, tabs and blanks, or no glyphs in the face): no box.
    wxRealRect box;
    if (!impl.cellBounds(box))
        return wxNullRealRect;
    renderSolid(m_pen->GetColour());
    return box;
}

wxRealRect wxAgg2::drawTTFText(const wxString& text, double x, double y, double angle)
{
    return drawTTFText(x, y, text, angle);
}

wxRealRect wxAgg2::getTTFTextBound(const wxString& text, wxRealRectArray& glyphs, double x, double y,
                                   double angle)
{
    if (!m_created)
        return wxNullRealRect;
    wxAggFont* font = getUsedFont();
    if (!font || !font->isLoaded() || !font->getFontEngine())
        return wxNullRealRect;
    FontEngine& engine = *font->getFontEngine();
    m_impl->resetRasterizer();

    GlyphCache cache(engine);
    AdvancePlacer placer{glyphs, m_width - 0.5, m_height - 0.5};
    const Layout layout = walkText(cache, engine, *font, TextCall::Measure, text, x, y, angle, placer);
    const double radians = angle * agg::pi / 180.0;
    const double weight = font->getFontWeight();
    return wxRealRect(x, y, std::sin(radians) * layout.tallestGlyph + (layout.endX - x) + weight,
                      engine.height() * std::cos(radians) + (layout.endY - y) + weight);
}

wxRealRect wxAgg2::getTTFTextBound(const wxString& text, double x, double y, double angle)
{
    wxRealRectArray glyphs;
    return getTTFTextBound(text, glyphs, x, y, angle);
}

wxRealRect wxAgg2::getTTFTextBoundReal(const wxString& text, double x, double y, double angle)
{
    if (!m_created)
        return wxNullRealRect;
    wxAggFont* font = getUsedFont();
    if (!font || !font->isLoaded() || !font->getFontEngine())
        return wxNullRealRect;
    FontEngine& engine = *font->getFontEngine();
    Impl& impl = *m_impl;
    impl.resetRasterizer();

    GlyphCache cache(engine);
    GlyphCurves curves(cache.path_adaptor());
    OutlinePlacer placer{cache, impl.rasterizer, curves, nullptr, m_width - 0.5, m_height - 0.5};
    walkText(cache, engine, *font, TextCall::MeasureReal, text, x, y, angle, placer);

    wxRealRect box;
    if (!impl.cellBounds(box))
        return wxNullRealRect;
    return box;
}

void wxAgg2::drawText(const wxString& text, double x, double y, double, double height, double strokeWidth)
{
    if (!m_created || m_pen->GetStyle() == 1)
        return;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    agg::gsv_text vector;
    vector.size(height, 0);
    vector.text(utf8.data());
    vector.start_point(x, y);
    vector.flip(true);
    agg::conv_stroke<agg::gsv_text> stroke(vector);
    stroke.width(strokeWidth);

    Impl& impl = *m_impl;
    impl.beginCall();
    impl.resetRasterizer();
    applyClipping();
    impl.rasterizer.add_path(stroke);
    renderSolid(m_pen->GetColour());
}

double wxAgg2::getTextWidth(const wxString& text, double height)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    agg::gsv_text vector;
    vector.size(height, 0);
    vector.text(utf8.data());
    vector.start_point(0, 0);
    vector.flip(true);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // A text without strokes has no extent (AGG's empty box would give −1).
    if (!agg::bounding_rect_single(vector, 0, &x1, &y1, &x2, &y2))
        return 0.0;
    return x2 - x1;
}
