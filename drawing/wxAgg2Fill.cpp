// The fill and stroke pipeline of wxAgg2: clipping, fills (solid, hatch and bitmap patterns,
// gradients), dashed and solid strokes and the blur of the touched area.
#include "drawing/wxAgg2.h"

#include "drawing/wxAgg2Impl.h"

#include <agg_blur.h>
#include <agg_conv_curve.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_image_accessors.h>
#include <agg_renderer_scanline.h>
#include <agg_rounded_rect.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>
#include <agg_span_pattern_rgba.h>
#include <agg_trans_affine.h>

#include <cmath>

// Shared body of the three public overloads. The source goes through the canvas's one rasterizer
// up to twice, first for the fill and then for the stroke, so the pen lies over the edge of the
// fill. The blur comes last because it works on finished canvas pixels, including whatever was
// there before the shape. A shape with no brush fill can still be stroked, and the other way
// round.
template <class VertexSource> void wxAgg2::Impl::drawPath(wxAgg2& canvas, VertexSource& source)
{
    if (!canvas.m_created)
        return;
    Impl& impl = *canvas.m_impl;
    wxAggBrush& brush = *canvas.m_brush;
    wxAggPen& pen = *canvas.m_pen;
    impl.beginCall();

    const int fill = brush.GetStyle();
    if (fill != wxAggBrush::TRANSPARENT_FILL)
    {
        // The order matters: the old outline is dropped, then the clip box is set, then the path
        // is added, because clipping is applied to vertices as they enter the rasterizer.
        impl.resetRasterizer();
        canvas.applyClipping();
        // The rasterizer takes only straight segments, so curve commands in the source are split
        // into short lines first.
        agg::conv_curve<VertexSource> curve(source);
        impl.rasterizer.add_path(curve, 0);
        wxRealRect box;
        if (impl.cellBounds(box))
        {
            if (fill == wxAggBrush::GRADIENT)
            {
                // The value (-1, -1, 0, 0) stands for no chosen rectangle. The outline's box is
                // then stored in the brush itself, since gradient_rendering reads the rectangle
                // from there.
                if (brush.m_gradientRect == wxRealRect(-1, -1, 0, 0))
                    brush.setGradientRect(box);
                canvas.gradient_rendering();
            }
            else if (fill == wxAggBrush::SOLID)
            {
                canvas.renderSolid(brush.GetColour());
            }
            else
            {
                canvas.generatePattern();
                // The tile's origin on the outline box's top-left pixel.
                const unsigned int pw = impl.patternWidth;
                const unsigned int ph = impl.patternHeight;
                // A size of zero would divide by zero in the remainder. Example: with box.x 10 and
                // a tile 8 wide the offset is 8 - 10 % 8 = 6, so pixel 10 reads column (10 + 6) %
                // 8 = 0 of the tile.
                if (pw && ph)
                    canvas.renderPattern(pw - static_cast<unsigned int>(static_cast<int>(box.x)) % pw,
                                         ph - static_cast<unsigned int>(static_cast<int>(box.y)) % ph);
            }
        }
    }

    if (pen.GetStyle() != 1)
    {
        impl.resetRasterizer();
        canvas.applyClipping();
        wxAgg2Dashes::addStroke(impl.rasterizer, source, pen, true);
        canvas.renderSolid(pen.GetColour());
    }

    canvas.blur_rendering();
}

// The template body is defined in this source file, so these plain overloads are what other code
// can call.
void wxAgg2::drawPath(agg::rounded_rect& shape)
{
    Impl::drawPath(*this, shape);
}

void wxAgg2::drawPath(agg::ellipse& shape)
{
    Impl::drawPath(*this, shape);
}

void wxAgg2::drawPath(wxAggPathStorage& path)
{
    Impl::drawPath(*this, path);
}

void wxAgg2::applyClipping()
{
    if (!m_created)
        return;
    // The rectangle is turned into two corners: x 10 and width 30 give a box from 10 to 40.
    if (m_clipRect != wxRealRect(-1, -1, 0, 0))
        m_impl->rasterizer.clip_box(m_clipRect.x, m_clipRect.y, m_clipRect.x + m_clipRect.width,
                                    m_clipRect.y + m_clipRect.height);
    else
        m_impl->rasterizer.clip_box(0, 0, m_width, m_height);
}

// Draws whatever outline the rasterizer holds, blended by its coverage, so the caller must have
// clipped and added the path beforehand.
void wxAgg2::renderSolid(const wxAggColour& colour)
{
    agg::render_scanlines_aa_solid(m_impl->rasterizer, m_impl->scanline, m_impl->rendererBase,
                                   Impl::toRgba8(colour));
}

bool wxAgg2::renderPattern(unsigned int offsetX, unsigned int offsetY)
{
    Impl& impl = *m_impl;
    // Before any tile exists there is nothing to repeat (a period of 0).
    if (impl.patternWidth == 0 || impl.patternHeight == 0 || impl.patternData.empty())
        return false;
    using Accessor =
        agg::image_accessor_wrap<Impl::PixelFormat, agg::wrap_mode_repeat, agg::wrap_mode_repeat>;
    Impl::PixelFormat tile(impl.patternBuffer);
    Accessor accessor(tile);
    agg::span_pattern_rgba<Accessor> spans(accessor, offsetX, offsetY);
    agg::span_allocator<agg::rgba8> allocator;
    // The spans point to the accessor and the accessor to the tile, so these locals must all
    // outlive this call.
    agg::render_scanlines_aa(impl.rasterizer, impl.scanline, impl.rendererBase, allocator, spans);
    return true;
}

// Leaves its result in patternData, patternBuffer, patternWidth and patternHeight, which
// renderPattern reads. drawPath calls it for each pattern fill, so a changed brush colour or style
// shows in the next shape.
void wxAgg2::generatePattern()
{
    if (!m_created)
        return;
    const int style = m_brush->GetStyle();
    Impl& impl = *m_impl;
    if (style == wxAggBrush::BITMAP_PATTERN)
    {
        const wxBitmap& bitmap = m_brush->GetBitmap();
        if (!bitmap.IsOk())
            return;
        const wxImage image = bitmap.ConvertToImage();
        if (!image.IsOk() || image.GetWidth() < 1 || image.GetHeight() < 1)
            return;
        const unsigned int w = static_cast<unsigned int>(image.GetWidth());
        const unsigned int h = static_cast<unsigned int>(image.GetHeight());
        // Starting at 255 makes the tile opaque when the image has no alpha; otherwise the loop
        // overwrites every fourth byte.
        impl.patternData.assign(static_cast<size_t>(w) * h * 4, 255);
        const unsigned char* rgb = image.GetData();
        const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
        for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
        {
            impl.patternData[i * 4] = rgb[i * 3];
            impl.patternData[i * 4 + 1] = rgb[i * 3 + 1];
            impl.patternData[i * 4 + 2] = rgb[i * 3 + 2];
            if (alpha)
                impl.patternData[i * 4 + 3] = alpha[i];
        }
        // The buffer keeps a raw pointer into the vector, so it must be attached again after each
        // assign, which may move the storage.
        impl.patternBuffer.attach(impl.patternData.data(), w, h, static_cast<int>(w * 4));
        impl.patternWidth = w;
        impl.patternHeight = h;
        return;
    }
    // This range test relies on the hatch constants lying between these two values; the default
    // case below draws whatever style in the range has no case of its own.
    if (style < wxAggBrush::BDIAGONAL_HATCH || style > wxAggBrush::VERTICAL_HATCH)
        return;

    // All bytes zero means alpha 0, so the canvas shows through between the hatch lines.
    impl.patternData.assign(8 * 8 * 4, 0);
    impl.patternBuffer.attach(impl.patternData.data(), 8, 8, 32);
    impl.patternWidth = 8;
    impl.patternHeight = 8;

    agg::path_storage lines;
    auto line = [&lines](double x1, double y1, double x2, double y2) {
        lines.move_to(x1, y1);
        lines.line_to(x2, y2);
    };
    // Lines run from edge to edge or corner to corner, so neighbouring tiles join into unbroken
    // lines. Rows go downwards, so (0, 0) to (8, 8) falls to the right.
    switch (style)
    {
    case wxAggBrush::BDIAGONAL_HATCH:
        line(0, 0, 8, 8);
        break;
    case wxAggBrush::CROSSDIAG_HATCH:
        line(0, 0, 8, 8);
        line(8, 0, 0, 8);
        break;
    case wxAggBrush::FDIAGONAL_HATCH:
        line(8, 0, 0, 8);
        break;
    case wxAggBrush::CROSS_HATCH:
        line(0, 4, 8, 4);
        line(4, 0, 4, 8);
        break;
    case wxAggBrush::HORIZONTAL_HATCH:
        line(0, 4, 8, 4);
        break;
    default:
        line(4, 0, 4, 8);
        break;
    }
    // A rasterizer of its own: the canvas's keeps the caller's outline and clip box.
    Impl::PixelFormat tile(impl.patternBuffer);
    Impl::RendererBase renderer(tile);
    Impl::Rasterizer rasterizer;
    agg::scanline_p8 scanline;
    agg::conv_stroke<agg::path_storage> stroke(lines);
    stroke.width(1.0);
    stroke.line_cap(agg::butt_cap);
    stroke.line_join(agg::miter_join);
    rasterizer.add_path(stroke);
    agg::render_scanlines_aa_solid(rasterizer, scanline, renderer, Impl::toRgba8(m_brush->GetColour()));
}

void wxAgg2::blur_rendering()
{
    if (!m_created)
        return;
    Impl& impl = *m_impl;
    // Only what the current call rasterized: with nothing new the old bounds would be blurred again.
    const bool fresh = impl.fresh;
    // Cleared before the radius is tested, so switching the blur on later does not blur an outline
    // drawn without it.
    impl.fresh = false;
    // The negated comparison below also turns away a radius that is not a number.
    const double radius = m_blur->m_radius;
    if (!(radius > 0) || !fresh)
        return;
    wxRealRect box;
    if (!impl.cellBounds(box))
        return;
    box.Inflate(2 * radius, 2 * radius);
    const double right = box.x + box.width;
    const double bottom = box.y + box.height;
    if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(right) || !std::isfinite(bottom))
        return;
    // Cuts the grown box to inclusive pixel indices. Example on a canvas 100 wide: a box from -4.5
    // to 130 gives -1 and 100 here, then 0 and 99 after the second clamp, so 100 columns are
    // blurred. A box wholly outside ends with its start above its end and is skipped.
    long x1 = static_cast<long>(std::max(box.x, -1.0));
    long y1 = static_cast<long>(std::max(box.y, -1.0));
    long x2 = static_cast<long>(std::min(right, static_cast<double>(m_width)));
    long y2 = static_cast<long>(std::min(bottom, static_cast<double>(m_height)));
    x1 = std::max(x1, 0L);
    y1 = std::max(y1, 0L);
    x2 = std::min(x2, static_cast<long>(m_width) - 1);
    y2 = std::min(y2, static_cast<long>(m_height) - 1);
    if (x1 > x2 || y1 > y2)
        return;
    // A window onto the canvas's own pixels: it starts at pixel (x1, y1) but keeps the full row
    // stride, so the blur works in place.
    agg::rendering_buffer area(impl.buffer.data() + (static_cast<size_t>(y1) * m_width + x1) * 4,
                               static_cast<unsigned>(x2 - x1 + 1), static_cast<unsigned>(y2 - y1 + 1),
                               static_cast<int>(m_width * 4));
    Impl::PixelFormat pixels(area);
    // Rounds to the nearest whole radius: 2.4 gives 2 and 2.5 gives 3. Below 0.5 it is 0, which
    // leaves the pixels unchanged.
    const unsigned steps = static_cast<unsigned>(radius + 0.5);
    agg::stack_blur_rgba32(pixels, steps, steps);
}

namespace {

// Colours the rasterizer's current outline by mapping each pixel back into a square of side
// m_gradientSize, where GradientF turns the position into a distance that picks an entry of the
// colour table.
template <class GradientF> void renderGradient(wxAgg2::Impl& impl, const wxAggBrush& brush)
{
    const wxRealRect rect = brush.m_gradientRect;
    const int size = brush.m_gradientSize;
    // A square of no size or a rectangle without extent has no inverse mapping: nothing to fill.
    if (size <= 0 || rect.width == 0 || rect.height == 0 || !std::isfinite(rect.x) ||
        !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height) ||
        !std::isfinite(brush.GetGradientOrientation()))
        return;

    wxAgg2::Impl::ColourTable table;
    wxAgg2::Impl::fillColorArray(table, wxAgg2::Impl::toRgba8(brush.GetColour()),
                                 wxAgg2::Impl::toRgba8(brush.GetEndColour()));
    const double angle = brush.GetGradientOrientation() * agg::pi / 180.0;
    const double half = size / 2;
    agg::trans_affine matrix;
    // Built from square to canvas: rotate about the square's centre, stretch to the rectangle,
    // move into place. With size 100, angle 0 and rectangle (20, 30, 200, 50), the point (50, 50)
    // scales to (100, 25) and lands on (120, 55), the rectangle's centre. Spans need the way from
    // canvas to square, hence the inversion at the end.
    matrix *= agg::trans_affine_translation(-half, -half);
    matrix *= agg::trans_affine_rotation(angle);
    matrix *= agg::trans_affine_translation(half, half);
    matrix *= agg::trans_affine_scaling(rect.width / size, rect.height / size);
    matrix *= agg::trans_affine_translation(rect.x, rect.y);
    matrix.invert();

    using Interpolator = agg::span_interpolator_linear<agg::trans_affine, 8u>;
    using Spans = agg::span_gradient<agg::rgba8, Interpolator, GradientF, wxAgg2::Impl::ColourTable>;
    Interpolator interpolator(matrix);
    GradientF function;
    // Distances from 0 to size spread over the whole table; those beyond either end take the
    // nearest end colour.
    Spans spans(interpolator, function, table, 0, size);
    agg::span_allocator<agg::rgba8> allocator;
    agg::render_scanlines_aa(impl.rasterizer, impl.scanline, impl.rendererBase, allocator, spans);
}

} // namespace

void wxAgg2::gradient_rendering()
{
    if (!m_created)
        return;
    // The gradient function is a template argument, so the runtime type has to be matched to an
    // instantiation here. The cast makes negative values large, so they join 0 and values above 8
    // in the default, a gradient along x.
    switch (static_cast<unsigned>(m_brush->m_gradientType))
    {
    case 1:
        renderGradient<agg::gradient_y>(*m_impl, *m_brush);
        break;
    case 2:
        renderGradient<agg::gradient_xy>(*m_impl, *m_brush);
        break;
    case 3:
        renderGradient<agg::gradient_diamond>(*m_impl, *m_brush);
        break;
    case 4:
        renderGradient<agg::gradient_sqrt_xy>(*m_impl, *m_brush);
        break;
    case 5:
        renderGradient<agg::gradient_conic>(*m_impl, *m_brush);
        break;
    case 6:
        renderGradient<agg::gradient_radial_focus>(*m_impl, *m_brush);
        break;
    case 7:
        renderGradient<agg::gradient_radial_d>(*m_impl, *m_brush);
        break;
    case 8:
        renderGradient<agg::gradient_radial>(*m_impl, *m_brush);
        break;
    default:
        renderGradient<agg::gradient_x>(*m_impl, *m_brush);
        break;
    }
}
