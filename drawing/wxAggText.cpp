/*
 * Measures and draws text in two independent ways: with AGG's built-in stroke font, and with
 * FreeType outlines from a font file. For the latter, a face must first be opened in the engine,
 * which records success in fontLoaded; walkGlyphs then lays out the text for both measuring and
 * drawing. The open face, its size and its rotation are shared engine state, so each call affects
 * the ones after it.
 */
#include "drawing/wxAgg.h"

#include "drawing/FontFiles.h"
#include "drawing/wxAggEngine.h"

#include <agg_bounding_rect.h>
#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_font_cache_manager.h>
#include <agg_gamma_functions.h>
#include <agg_gsv_text.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The text as UTF-16 code units, the character codes the glyph cache is keyed by (it keeps 16 bits).
std::vector<unsigned> wxAggCodeUnits(const wxString& text)
{
    std::vector<unsigned> units;
    units.reserve(text.length());
    for (wxUniChar c : text)
    {
        const unsigned code = c.GetValue();
        // Codes above 16 bits are split into a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
        // which gives 0xD83D and 0xDE00.
        if (code > 0xFFFF)
        {
            units.push_back(0xD800 + ((code - 0x10000) >> 10));
            units.push_back(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            units.push_back(code);
    }
    return units;
}

// Opens a face the way every TrueType call of the canvas wants it: outlines, hinted, upright in the
// top-down canvas, Unicode codes.
bool wxAggOpenFace(agg::font_engine_freetype_int32& engine, const wxString& file, double height, double width)
{
    const wxString path = FontFiles::Resolve(file);
    if (path.empty() || !engine.load_font(path.fn_str(), 0, agg::glyph_ren_outline))
        return false;
    // These settings come after load_font because the character map is selected on the face that
    // is currently open.
    engine.hinting(true);
    engine.height(height);
    engine.width(width);
    engine.flip_y(true);
    engine.char_map(FT_ENCODING_UNICODE);
    return true;
}

} // namespace

// The built-in font consists of bare lines, so lineWidth sets the thickness of the letters. The
// unnamed parameter has no effect.
void wxAgg::drawText(const wxString& text, double x, double y, double, double height, double lineWidth)
{
    if (!m_engine)
        return;
    beginPass();
    agg::gsv_text vector;
    // A width of 0 lets AGG derive the character width from the height.
    vector.size(height, 0);
    vector.text(text.utf8_str());
    vector.start_point(x, y);
    vector.flip(true);
    agg::conv_stroke<agg::gsv_text> stroke(vector);
    stroke.width(lineWidth);
    m_engine->rasterizer.add_path(stroke);
    finishPass(m_engine->penColour);
}

// Measures the bare lines of the stroke font, so the line width used for drawing is not included.
// No engine is needed.
double wxAgg::getTextWidth(const wxString& text, double height)
{
    agg::gsv_text vector;
    vector.size(height, 0);
    vector.text(text.utf8_str());
    vector.start_point(0, 0);
    vector.flip(true);
    double left = 0, top = 0, right = 0, bottom = 0;
    agg::bounding_rect_single(vector, 0, &left, &top, &right, &bottom);
    return right - left;
}

// A width of 0 means the same as the height. On failure fontLoaded is false, so no glyphs are
// drawn until a face opens, while m_textWeight keeps its earlier value.
bool wxAgg::loadTTFont(const wxString& file, double height, double weight, double width)
{
    if (!m_engine)
        return false;
    m_engine->fontEngine.gamma(agg::gamma_none());
    m_engine->fontLoaded = wxAggOpenFace(m_engine->fontEngine, file, height, width == 0 ? height : width);
    if (!m_engine->fontLoaded)
        return false;
    m_textWeight = weight;
    return true;
}

void wxAgg::setFontHeight(double height)
{
    if (!m_engine)
        return;
    m_engine->fontEngine.height(height);
    // Also resets the width, so a separate width passed to loadTTFont is lost.
    m_engine->fontEngine.width(height);
}

double wxAgg::getFontHeight() const
{
    return m_engine ? m_engine->fontEngine.height() : -1;
}

// Moves a pen position through the text and returns the box it covers, adding outlines to the
// rasterizer only when draw is set. Callers must have checked m_engine and, for drawing, have
// begun a pass.
wxRealRect wxAgg::walkGlyphs(const wxString& text, double angle, double x, double y, double fontHeight,
                             double weight, bool draw)
{
    typedef agg::font_cache_manager<Engine::FontEngine> Cache;
    typedef agg::conv_curve<Cache::path_adaptor_type> Curves;
    typedef agg::conv_contour<Curves> Contour;

    Engine& e = *m_engine;
    const double radians = angle * 3.141592653589793 / 180;
    // The engine's transform turns the outlines and also the advances and kerning, so the pen
    // position follows the slanted baseline.
    e.fontEngine.transform(agg::trans_affine_rotation(radians));

    Cache cache(e.fontEngine);
    Curves curves(cache.path_adaptor());
    curves.approximation_scale(2.0);
    Contour contour(curves);
    // Thickening grows with the font size: height 20 and weight 0.5 give 20 * 0.5 * 0.05 = 0.5.
    // Weights within 0.01 of zero use the plain outline.
    contour.width(fontHeight * weight * 0.05);
    const bool embolden = std::fabs(weight) > 0.01;

    double px = x, py = y, tallest = 0;
    unsigned lastIndex = 0;
    if (e.fontLoaded)
    {
        for (unsigned code : wxAggCodeUnits(text))
        {
            const agg::glyph_cache* glyph = cache.glyph(code);
            // FreeType answers a code the face lacks with its empty-box glyph 0: such characters are
            // left out, and a corrupt face may give data that is no outline.
            if (!glyph || glyph->glyph_index == 0 || glyph->data_type != agg::glyph_data_outline)
                continue;
            // Index 0 can stand for "no previous glyph" because glyph 0 is skipped above. Kerning
            // must be applied before the glyph is placed.
            if (lastIndex)
                e.fontEngine.add_kerning(lastIndex, glyph->glyph_index, &px, &py);
            lastIndex = glyph->glyph_index;
            if (draw)
            {
                // Points the shared path adaptor at this glyph; curves and contour both read
                // through it, so they need no rebuilding.
                cache.init_embedded_adaptors(glyph, px, py);
                if (embolden)
                    e.rasterizer.add_path(contour);
                else
                    e.rasterizer.add_path(curves);
            }
            px += glyph->advance_x;
            py += glyph->advance_y;
            tallest = std::max(tallest, std::fabs(double(glyph->bounds.y2 - glyph->bounds.y1)));
            // Drawing stops once the pen passes the right or bottom edge, and the returned box
            // then ends there. Measuring covers the whole text.
            if (draw && (px > m_width - 0.5 || py > m_height - 0.5))
                break;
        }
    }
    // At angle 0 the width is the summed advance and the height is fontHeight, each plus
    // m_textWeight. At 90 degrees the tallest glyph gives the width and the advance the height.
    return wxRealRect(x, y, std::sin(radians) * tallest + (px - x) + m_textWeight,
                      fontHeight * std::cos(radians) + (py - y) + m_textWeight);
}

wxRealRect wxAgg::getTTFTextBound(const wxString& text, double angle, double x, double y)
{
    if (!m_engine)
        return wxNullRealRect;
    m_engine->fontEngine.gamma(agg::gamma_none());
    return walkGlyphs(text, angle, x, y, m_engine->fontEngine.height(), m_textWeight, false);
}

wxRealRect wxAgg::drawTTFText(double x, double y, const wxString& text, double angle)
{
    if (!m_engine)
        return wxNullRealRect;
    beginPass();
    m_engine->rasterizer.gamma(agg::gamma_none());
    m_engine->fontEngine.gamma(agg::gamma_none());
    const wxRealRect box = walkGlyphs(text, angle, x, y, m_engine->fontEngine.height(), m_textWeight, true);
    finishPass(m_engine->penColour);
    return box;
}

// Opens the given face in place of the engine's current one, so later calls without a file use it
// too. If it fails to open, the result is an empty box at (x, y) and the earlier font is no longer
// available.
wxRealRect wxAgg::drawTTFText(double x, double y, const wxString& text, double height, double weight,
                              const wxString& fontFile, double angle, double width)
{
    if (!m_engine)
        return wxNullRealRect;
    // A width of about -1 means "same as the height"; the tolerance avoids an exact comparison of
    // doubles.
    if (std::fabs(width + 1) < 0.05)
        width = height;
    m_engine->fontLoaded = wxAggOpenFace(m_engine->fontEngine, fontFile, height, width);
    if (!m_engine->fontLoaded)
        return wxRealRect(x, y, 0, 0);
    beginPass();
    m_engine->rasterizer.gamma(agg::gamma_none());
    m_engine->fontEngine.gamma(agg::gamma_none());
    const wxRealRect box = walkGlyphs(text, angle, x, y, height, weight, true);
    finishPass(m_engine->penColour);
    return box;
}
