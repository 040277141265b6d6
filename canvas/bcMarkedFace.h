// What the check box and the radio button draw alike: the label font from the look, the gradient face that
// turns over while pressed, the marker's gradient against it, and the label with its optional shadow.
#pragma once

#include "canvas/BitmapCanvasWidgetBase.h"
#include "common/DirHelper.h"
#include "drawing/DrawHelper.h"
#include "drawing/wxAgg2.h"
#include "drawing/wxAggBrush.h"

#include <cmath>

namespace bcMarkedFace {

/// The fully transparent colour both widgets start their drawing from.
inline const wxColour cleared{0, 0, 0, 0};

/// The size that holds both the marker's shape `mark` and the label's bounds `text`, whole pixels up; the
/// mark alone when the label has no extent.
inline wxSize fitOf(const wxRealRect& mark, const wxRealRect& text)
{
    wxRealRect all = mark;
    if (text.width > 0 && text.height > 0)
    {
        all = text;
        all.Union(mark);
    }
    return wxSize(int(std::ceil(all.width)), int(std::ceil(all.height)));
}

/// The size `widget` draws at: with `fit` its fit size, which becomes its size (the place it held before
/// marked for refresh on the host); else its size.
template <class Widget> wxRealSize drawnSize(Widget& widget, bool fit)
{
    if (!fit)
        return widget.GetSize();
    if (widget.GetParent())
        widget.GetParent()->AddRefreshRect(widget.GetRect());
    const wxSize size = widget.GetFitSize();
    const wxRealSize drawn(size.x, size.y);
    widget.SetProperty(BCW_SIZE, drawn, false);
    return drawn;
}

/// A cleared canvas of `size` in whole pixels up (a size of one pixel or more either way).
inline wxAgg2 canvasOf(const wxRealSize& size)
{
    return wxAgg2(unsigned(std::ceil(size.width)), unsigned(std::ceil(size.height)), cleared);
}

/// The look's label font (2009 in the fonts folder, size 2010); false when it does not load.
inline bool loadFont(wxAgg2& canvas, const BitmapCanvasWidgetBase& widget)
{
    return canvas.loadTTFont(DirHelper::GetPath(DH_FONTS, true) + widget.GetSysString(2009),
                             widget.GetSysDouble(2010), 0, 0);
}

/// A fresh gradient brush, so that its gradient spans the shape drawn with it and not an earlier one.
inline wxAggBrush gradient(const wxColour& start, double luminance, double orientation)
{
    wxAggBrush brush(start, wxAggBrush::GRADIENT);
    brush.SetEndColor(DrawHelper::ModLuminance(start, luminance));
    brush.SetGradientOrientation(orientation);
    return brush;
}

/// The face's gradient angle: 90 (270 reversed), turned over by 180 unless pressed.
inline double faceAngle(bool reversed, bool pressed)
{
    return (reversed ? 270 : 90) + (pressed ? 0 : 180);
}

/// The label at (x, y) in the look's text colour (2012), over its shadow (2014) one pixel down and right.
inline void drawLabel(wxAgg2& canvas, const BitmapCanvasWidgetBase& widget, double x, double y,
                      const wxString& label, bool shadow)
{
    if (shadow)
    {
        canvas.setPen(widget.GetSysColor(2014));
        canvas.drawTTFText(x + 1, y + 1, label, 0);
    }
    canvas.setPen(widget.GetSysColor(2012));
    canvas.drawTTFText(x, y, label, 0);
}

} // namespace bcMarkedFace
