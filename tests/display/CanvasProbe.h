// Pixel probes on a drawing canvas: the colour at a point of what a picture drew.
#pragma once

#include "drawing/wxAgg2.h"

#include <wx/colour.h>

#include <cstdlib>

inline wxColour probe(const wxAgg2& canvas, double x, double y)
{
    const unsigned px = static_cast<unsigned>(x);
    const unsigned py = static_cast<unsigned>(y);
    const unsigned char* p = canvas.GetBuffer() + (py * canvas.GetWidth() + px) * 4;
    return wxColour(p[0], p[1], p[2], p[3]);
}

inline bool near(const wxColour& a, const wxColour& b, int tolerance = 40)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}
