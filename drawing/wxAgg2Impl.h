// The AGG objects of a wxAgg2 canvas, for the canvas's own drawing code only (never include this from a
// public header: it pulls in AGG's rasterizer and renderer templates).
#pragma once

#include "drawing/wxAgg2.h"

#include <agg_array.h>
#include <agg_basics.h>
#include <agg_color_rgba.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>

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
