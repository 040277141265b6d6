// The AGG objects of a wxAgg2 canvas, for the canvas's own drawing code only (never include this from a
// public header: it pulls in AGG's rasterizer and renderer templates).
#pragma once

#include "drawing/wxAgg2.h"

#include <agg_array.h>
#include <agg_basics.h>
#include <agg_color_rgba.h>
#include <agg_conv_curve.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>

#include <cmath>
#include <vector>

struct wxAgg2::Impl
{
    using PixelFormat = agg::pixfmt_rgba32_plain;
    using RendererBase = agg::renderer_base<PixelFormat>;
    using Rasterizer = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip<agg::ras_conv_int>>;
    using ColourTable = agg::pod_auto_array<agg::rgba8, 256u>;

    // Attaches buffer, pixel format and renderer at the size (the buffer is allocated here).
    explicit Impl(unsigned int width, unsigned int height);
    void attach(unsigned int width, unsigned int height);

    // Empties the rasterizer and marks that what it holds next was rasterized by the current call; the
    // blur step blurs only such fresh outlines, never the bounds a previous call left behind.
    void resetRasterizer()
    {
        rasterizer.reset();
        fresh = true;
    }
    // Starts a drawing call: until it rasterizes something, the blur step has nothing of its own to blur.
    void beginCall() { fresh = false; }
    // The outline's box from the rasterizer's cells (x, y, max − min); false when it holds no cells.
    bool cellBounds(wxRealRect& box) const;

    // Channel by channel, the integer part of value × 255 + 0.5.
    static agg::rgba8 toRgba8(const wxAggColour& colour);
    // entry[i] = begin + floor((end − begin) × i / 256), per channel; entry 255 stops one step short.
    static void fillColorArray(ColourTable& table, agg::rgba8 begin, agg::rgba8 end);

    // drawPath's body for every vertex source: fill with the brush, stroke with the pen, blur.
    template <class VertexSource> static void drawPath(wxAgg2& canvas, VertexSource& source);

    std::vector<unsigned char> buffer;
    agg::rendering_buffer renderingBuffer;
    PixelFormat pixelFormat;
    RendererBase rendererBase;
    Rasterizer rasterizer;
    agg::scanline_p8 scanline;
    bool fresh = false;

    // Tile of the current hatch or bitmap brush (RGBA, rows top-down), empty before the first one.
    std::vector<unsigned char> patternData;
    agg::rendering_buffer patternBuffer;
    unsigned int patternWidth = 0;
    unsigned int patternHeight = 0;
};

// The pen's dash pattern and stroke as the stroke pipelines of the canvas use them.
namespace wxAgg2Dashes {
// AGG's dash generator holds at most this many pairs.
constexpr int maxPairs = 16;

// True when the pen's pairs make a pattern AGG can walk: a pattern of total length 0 (or with a negative or
// non-finite length) never advances along the path, so such a pen strokes solid instead.
inline bool walkable(wxAggPen& pen)
{
    double* pairs = nullptr;
    const int count = pen.GetDashes(&pairs);
    if (count <= 0 || !pairs)
        return true;
    double total = 0;
    for (int i = 0; i < count && i < maxPairs; ++i)
    {
        const double dash = pairs[2 * i];
        const double gap = pairs[2 * i + 1];
        if (!std::isfinite(dash) || !std::isfinite(gap) || dash < 0 || gap < 0)
            return false;
        total += dash + gap;
    }
    return total > 0;
}

// Gives `dash` the pen's pairs (10 on, 10 off for a pen without its own), starting half a gap in.
template <class Source> void add(agg::conv_dash<Source>& dash, wxAggPen& pen)
{
    double* pairs = nullptr;
    const int count = pen.GetDashes(&pairs);
    if (count <= 0 || !pairs)
    {
        dash.add_dash(10, 10);
        dash.dash_start(15);
        return;
    }
    for (int i = 0; i < count && i < maxPairs; ++i)
        dash.add_dash(pairs[2 * i], pairs[2 * i + 1]);
    dash.dash_start(pairs[0] + pairs[1] / 2);
}

// Adds the pen's stroke of `source` to the rasterizer: straight through conv_stroke for a solid pen (the
// source flattened first when it has curves), curves → dashes → stroke for a dashed one.
template <class Source>
void addStroke(wxAgg2::Impl::Rasterizer& rasterizer, Source& source, wxAggPen& pen, bool hasCurves)
{
    const auto cap = static_cast<agg::line_cap_e>(pen.GetCap());
    if (pen.GetStyle() == 0 || !walkable(pen))
    {
        if (hasCurves)
        {
            agg::conv_curve<Source> curve(source);
            agg::conv_stroke<agg::conv_curve<Source>> stroke(curve);
            stroke.width(pen.GetWidth());
            stroke.line_cap(cap);
            rasterizer.add_path(stroke, 0);
        }
        else
        {
            agg::conv_stroke<Source> stroke(source);
            stroke.width(pen.GetWidth());
            stroke.line_cap(cap);
            rasterizer.add_path(stroke, 0);
        }
        return;
    }
    agg::conv_curve<Source> curve(source);
    agg::conv_dash<agg::conv_curve<Source>> dash(curve);
    add(dash, pen);
    agg::conv_stroke<agg::conv_dash<agg::conv_curve<Source>>> stroke(dash);
    stroke.width(pen.GetWidth());
    stroke.line_cap(cap);
    rasterizer.add_path(stroke, 0);
}
} // namespace wxAgg2Dashes
