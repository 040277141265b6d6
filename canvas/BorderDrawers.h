// Painters that give a rectangle on a canvas a sunken or raised frame: the rectangle is filled with the
// canvas brush and its edges stroked with a darker and a lighter shade of the brush colour.
#pragma once

#include "common/Geometry.h"
#include "drawing/wxAgg2.h"

class BorderProviderBase : public wxAgg2DrawerProviderBase
{
public:
    explicit BorderProviderBase(long style) : m_style(style) {}
    ~BorderProviderBase() override = default;

    /// Frames the whole canvas.
    bool Draw(wxAgg2& canvas) override;
    /// Frames the rectangle; false, with nothing drawn, on an uncreated canvas.
    virtual bool Draw(wxAgg2& canvas, const wxRealRect& rect) = 0;

    long GetBorderStyle() const { return m_style; }

protected:
    /// The brush colour with its luminance lowered (dark) or raised (light).
    static wxColour DarkShade(const wxColour& base);
    static wxColour LightShade(const wxColour& base);
    /// Strokes top and left in `first`, bottom and right in `second`.
    static void StrokeEdges(wxAgg2& canvas, const wxRealRect& rect, const wxColour& first,
                            const wxColour& second);

private:
    long m_style;
};

class SunkenBorderDrawer : public BorderProviderBase
{
public:
    explicit SunkenBorderDrawer(long style) : BorderProviderBase(style) {}
    ~SunkenBorderDrawer() override = default;

    using BorderProviderBase::Draw;
    bool Draw(wxAgg2& canvas, const wxRealRect& rect) override;
};

class RaisedBorderDrawer : public BorderProviderBase
{
public:
    RaisedBorderDrawer() : BorderProviderBase(0) {}
    ~RaisedBorderDrawer() override = default;

    using BorderProviderBase::Draw;
    bool Draw(wxAgg2& canvas, const wxRealRect& rect) override;
};
