// Fill state of the anti-aliased canvas: a plain colour, nothing, a hatch, a two-colour gradient or a
// tiled bitmap. A small value object, copied field by field (the bitmap is shared by reference count).
#pragma once

#include "common/Geometry.h"
#include "drawing/wxAggObjects.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/colour.h>

class wxAggBrush : public wxAggObject
{
public:
    // Fill styles.
    enum
    {
        SOLID = 0,
        TRANSPARENT_FILL = 1,
        BDIAGONAL_HATCH = 2,
        CROSSDIAG_HATCH = 3,
        FDIAGONAL_HATCH = 4,
        CROSS_HATCH = 5,
        HORIZONTAL_HATCH = 6,
        VERTICAL_HATCH = 7,
        GRADIENT = 8,
        BITMAP_PATTERN = 9
    };

    // Opaque white, transparent (nothing is filled until a style is set).
    wxAggBrush();
    // Colour and end colour both the colour; a style outside 0 to 9 becomes 0.
    wxAggBrush(const wxColour& colour, int style);
    explicit wxAggBrush(const wxBrush& brush);
    wxAggBrush(const wxAggBrush& other);
    // A tiled bitmap (style 9) with transparent black colours.
    explicit wxAggBrush(const wxBitmap& bitmap);
    wxAggBrush& operator=(const wxAggBrush& other);
    ~wxAggBrush() override = default;

    void SetBrush(const wxAggBrush& other);
    // The framework brush's colour and style (106 transparent, 111 to 116 the hatches, anything else
    // solid); a stipple brush (110) lends its bitmap. The orientation returns to 0; end colour, gradient
    // type, rectangle and size stay.
    void SetBrush(const wxBrush& brush);
    // A style outside 0 to 9 becomes 0; every style but 1 and 9 drops the bitmap.
    void SetStyle(int style);
    void SetColor(const wxColour& colour);
    void SetColor(const agg::rgba& colour);
    void SetColor(const wxAggColour& colour) { m_color = colour; }
    void SetEndColor(const wxColour& colour);
    void SetEndColor(const agg::rgba& colour);
    void SetEndColor(const wxAggColour& colour) { m_endColor = colour; }
    void SetGradientOrientation(const double& degrees) { m_gradientOrientation = degrees; }
    void SetBitmap(const wxBitmap& bitmap) { m_bitmap = bitmap; }
    void setGradientRect(const wxRealRect& rect) { m_gradientRect = rect; }
    // The tolerance of the stored rectangle stays as it was.
    void setGradientRect(const wxRealPoint& position, const wxRealSize& size);

    bool IsOk() const { return m_ok; }
    int GetStyle() const { return m_style; }
    agg::rgba GetAggColor() const;
    agg::rgba GetAggEndColor() const;
    const wxAggColour& GetColour() const { return m_color; }
    const wxAggColour& GetEndColour() const { return m_endColor; }
    wxColour GetWxColor() const;
    double GetGradientOrientation() const { return m_gradientOrientation; }
    wxBitmap& GetBitmap() { return m_bitmap; }
    const wxBitmap& GetBitmap() const { return m_bitmap; }

    bool m_ok = true;
    wxAggColour m_color{1.0, 1.0, 1.0, 1.0};
    wxAggColour m_endColor{1.0, 1.0, 1.0, 1.0};
    int m_style = TRANSPARENT_FILL;
    double m_gradientOrientation = 0.0;
    // 0 x, 1 y, 2 xy, 3 diamond, 4 square root of xy, 5 conic, 6 radial with focus, 7 exact radial,
    // 8 radial; any other value fills like 0.
    int m_gradientType = 0;
    wxBitmap m_bitmap;
    // Where the gradient square is mapped; wxDefaultRealRect means "the first shape filled".
    wxRealRect m_gradientRect;
    // Side of the square gradient space in gradient units.
    int m_gradientSize = 100;

private:
    wxDECLARE_DYNAMIC_CLASS(wxAggBrush);
};

extern const wxAggBrush wxDefaultAggBrush;
extern const wxAggBrush wxTransparentAggBrush;
