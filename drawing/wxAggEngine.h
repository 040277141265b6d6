// The AGG side of wxAgg, shared by its source files only: the two planes with their pixel formats and
// renderers, the rasterizer and the FreeType engine. Not for other modules: it pulls in the AGG headers.
#pragma once

#include "drawing/wxAgg.h"

#include <agg_basics.h>
#include <agg_color_gray.h>
#include <agg_color_rgba.h>
#include <agg_font_freetype.h>
#include <agg_pixfmt_gray.h>
#include <agg_pixfmt_rgb.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#include <vector>

struct wxAgg::Engine
{
    typedef agg::pixfmt_rgb24 ColourFormat;
    typedef agg::renderer_base<ColourFormat> ColourBase;
    typedef agg::renderer_scanline_aa_solid<ColourBase> ColourSolid;
    typedef agg::pixfmt_gray8 AlphaFormat;
    typedef agg::renderer_base<AlphaFormat> AlphaBase;
    typedef agg::renderer_scanline_aa_solid<AlphaBase> AlphaSolid;
    typedef agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_int> Rasterizer;
    typedef agg::font_engine_freetype_int32 FontEngine;

    Engine(unsigned int width, unsigned int height);

    // The nearest byte of each channel, as both the draw path and clear convert.
    static agg::rgba8 toBytes(const agg::rgba& colour);

    // The rasterizer's add_path with the vertex initialised: AGG's ellipse ends on a command that leaves
    // the coordinates unset, which compilers flag.
    template <class VertexSource> void addPath(VertexSource& source)
    {
        double x = 0, y = 0;
        unsigned command;
        source.rewind(0);
        while (!agg::is_stop(command = source.vertex(&x, &y)))
            rasterizer.add_vertex(x, y, command);
    }

    std::vector<agg::int8u> colourPlane;
    std::vector<agg::int8u> alphaPlane;
    agg::rendering_buffer colourRows;
    agg::rendering_buffer alphaRows;
    ColourFormat colourFormat;
    ColourBase colourBase;
    ColourSolid colourSolid;
    AlphaFormat alphaFormat;
    AlphaBase alphaBase;
    AlphaSolid alphaSolid;
    agg::scanline_u8 scanline;
    Rasterizer rasterizer;
    FontEngine fontEngine;
    // A face loaded by the last load; AGG forgets the face when a load fails.
    bool fontLoaded = false;
    agg::rgba penColour;
    agg::rgba brushColour;
};
