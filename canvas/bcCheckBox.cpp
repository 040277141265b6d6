/*
 * Paints a check box with its label into a bitmap and toggles it on mouse release. The handlers
 * and setters change m_flags or the custom marker and call Refresh; DrawWidget then derives the
 * box size from the label's first glyph, the widget height or a font property, and leaves the
 * marker to paintCheckMarker. GetFitSize measures the same label with its own sums, so a change to
 * the box layout concerns both.
 */
#include "canvas/bcCheckBox.h"

#include "canvas/BitmapCanvasParentBase.h"
#include "canvas/bcMarkedFace.h"

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(bcCheckBox, BitmapCanvasWidgetBase);

// clang-format off
wxBEGIN_EVENT_TABLE(bcCheckBox, BitmapCanvasWidgetBase)
    EVT_LEFT_DOWN(bcCheckBox::OnLeftDown)
    EVT_LEFT_UP(bcCheckBox::OnLeftUp)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
constexpr int kBoxPenSolid = 0;
constexpr int kBoxPenTransparent = 1;

// Maps fractions of the rectangle to pixels: with x = 4.5 and a width of 9, fx = 0.5 gives 9.
void addBoxPoint(RealPointArray& points, const wxRealRect& r, double fx, double fy)
{
    points.Add(wxRealPoint(r.x + fx * r.width, r.y + fy * r.height));
}

// The integer inner box of the marker area, one pixel narrower and lower.
wxRealRect markerSquare(const wxRealRect& r)
{
    const wxRect inner = r.GetInnerBox();
    return wxRealRect(inner.x, inner.y, inner.width - 1, inner.height - 1);
}
} // namespace

bcCheckBox::bcCheckBox() = default;

bcCheckBox::bcCheckBox(BitmapCanvasParentBase* parent, int id, const wxString& label, const wxPoint& pos,
                       const wxSize& size, long style)
    : BitmapCanvasWidgetBase(parent, id, pos, size, -1, style)
{
    // Fills in only a missing size. The label has to be stored before DrawWidget, which measures
    // it.
    if (size == wxDefaultSize)
        SetProperty(BCW_SIZE, wxRealSize(100, 18), false);
    m_flags = 0;
    m_label = label;
    DrawWidget();
}

bcCheckBox::~bcCheckBox() = default;

void bcCheckBox::SetValue(bool value)
{
    if (value == GetValue())
        return;
    // The early return above guarantees that the value differs, so flipping the bit is enough to
    // set it.
    m_flags ^= BCCB_CHECKED;
    Refresh(true);
}

void bcCheckBox::SetCustomCheckPoints(const RealPointArray& points)
{
    m_customCheckPoints = points;
    Refresh(true);
}

wxRealRect bcCheckBox::GetBoxRect()
{
    return wxNullRealRect;
}

// Pressing only changes the look; the value changes on release.
void bcCheckBox::OnLeftDown(wxMouseEvent& event)
{
    event.Skip();
    m_flags |= BCCB_PRESSED;
    Refresh(true);
}

void bcCheckBox::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    // A release toggles whether or not the press began on the box.
    m_flags = (m_flags & ~BCCB_PRESSED) ^ BCCB_CHECKED;
    wxCommandEvent clicked(wxEVT_CHECKBOX, int(GetPropLong(BCW_ID, 0)));
    // The flag has already been flipped, so the event carries the new value.
    clicked.SetInt(GetValue() ? 1 : 0);
    DropEvent(clicked);
    Refresh(true);
}

bool bcCheckBox::loadFont(wxAgg2& canvas)
{
    return bcMarkedFace::loadFont(canvas, *this);
}

wxSize bcCheckBox::GetFitSize()
{
    wxAgg2 scratch(10, 10, bcMarkedFace::cleared);
    if (!loadFont(scratch))
        return wxDefaultSize;
    wxRealRectArray glyphs;
    wxRealRect text = scratch.getTTFTextBound(m_label, glyphs, 0, 0, 0);
    const wxRealSize size = GetSize();
    double side;
    // At a height of 18 this gives a side of 13, which DrawWidget places from 2.5 to 15.5, leaving
    // 2.5 pixels above and below.
    if (GetStyle() & BCCB_BOX_FROM_HEIGHT)
        side = size.height - 5;
    else if (!glyphs.IsEmpty())
        side = glyphs[0].height + 2;
    else
        side = GetSysDouble(2010);
    // A side of 13 gives a 20-pixel square, with the label starting at 24.
    const double h = side + 7;
    const wxRealRect box(0, 0, h, h);
    text.x = h + 4;
    return bcMarkedFace::fitOf(box, text);
}

void bcCheckBox::DrawWidget()
{
    const long style = GetStyle();
    const wxRealSize size = bcMarkedFace::drawnSize(*this, style & BCCB_FITSIZE);
    // Below one pixel there is nothing to show; the widget keeps what it showed last.
    if (!(size.width >= 1 && size.height >= 1))
        return;
    wxAgg2 canvas = bcMarkedFace::canvasOf(size);
    // Without its font the box keeps its previous look rather than showing a box without a label.
    if (!canvas.IsCreated() || !loadFont(canvas))
        return;

    wxRealRectArray glyphs;
    const wxRealRect text = canvas.getTTFTextBound(m_label, glyphs, 0, 0, 0);
    const bool hasGlyph = !glyphs.IsEmpty();
    double side;
    if (style & BCCB_BOX_FROM_HEIGHT)
        side = size.height - 5;
    else if (hasGlyph)
        side = glyphs[0].height + 4;
    else
        side = GetSysDouble(2010);
    // The half-pixel origin centres the one-pixel frame on whole pixels: a line at 2.5 covers 2 to
    // 3.
    const wxRealRect box(2.5, 2.5, side, side);

    const bool pressed = (m_flags & BCCB_PRESSED) != 0;
    canvas.setPen(GetSysColor(2002));
    canvas.setPenWidth(1);
    canvas.setBrush(bcMarkedFace::gradient(GetSysColor(2000), -0.3,
                                           bcMarkedFace::faceAngle(style & BCCB_REVERSE_GRADIENT, pressed)));
    canvas.drawRectangle(box.x, box.y, box.width, box.height);

    if (m_flags & BCCB_CHECKED)
        paintCheckMarker(canvas, box);

    // paintCheckMarker leaves the pen transparent, so it is made solid again before the label.
    canvas.getPen()->SetStyle(kBoxPenSolid);
    double x = box.x + box.width + 4;
    double y;
    // The text block is centred vertically and the first glyph's lower edge sets the line. Without
    // glyphs, as with an empty label, the line comes from the text height alone.
    if (hasGlyph)
        y = (size.height - text.height) / 2 + glyphs[0].y + glyphs[0].height + 2;
    else
        y = size.height - (size.height - text.height) / 2 - 2;
    x = std::floor(x);
    y = std::floor(y);
    bcMarkedFace::drawLabel(canvas, *this, x, y, m_label, style & BCCB_SHADOW);
    render(canvas);
}

// Paints one marker inside the box, 2 pixels in from its edges. The styles are tested in order, so
// the tick wins if several are set, and with no marker style nothing is painted.
void bcCheckBox::paintCheckMarker(wxAgg2& canvas, const wxRealRect& box)
{
    const long style = GetStyle();
    wxRealRect r(box);
    r.Inflate(-2, -2);
    canvas.getPen()->SetStyle(kBoxPenTransparent);
    const bool pressed = (m_flags & BCCB_PRESSED) != 0;
    // Always against the face's gradient.
    canvas.setBrush(bcMarkedFace::gradient(
        GetSysColor(2018), -0.2, bcMarkedFace::faceAngle(!(style & BCCB_REVERSE_GRADIENT), pressed)));

    RealPointArray points;
    if (style & BCCB_MARK_TICK)
    {
        // Corners as fractions of the marker area. In an area of side 9 at 4.5, the lowest point
        // (0.431718, 1) lands at about (8.4, 13.5).
        static const double tick[][2] = {{0, 0.612648}, {0.431718, 1},        {1, 0.44664},
                                         {1, 0},        {0.431718, 0.743083}, {0.237886, 0.44664}};
        for (const auto& p : tick)
            addBoxPoint(points, r, p[0], p[1]);
        canvas.drawPolygon(points);
    }
    else if (style & BCCB_MARK_SQUARE)
    {
        const wxRealRect q = markerSquare(r);
        canvas.drawRectangle(q.x, q.y, q.width, q.height);
    }
    else if (style & BCCB_MARK_CUSTOM)
    {
        // These points are not scaled to the box, so they do not follow a change of its size.
        canvas.drawPolygon(m_customCheckPoints);
    }
    else if (style & (BCCB_MARK_CROSS | BCCB_MARK_SQUARE_CROSS))
    {
        const wxRealRect q = markerSquare(r);
        const bool squareCorners = (style & BCCB_MARK_SQUARE_CROSS) != 0;
        // Three points per arm end; square corners add the corner itself before each quarter.
        static const double cross[][2] = {{0.2, 0}, {0.5, 0.3}, {0.8, 0}, {1, 0.2}, {0.7, 0.5}, {1, 0.8},
                                          {0.8, 1}, {0.5, 0.7}, {0.2, 1}, {0, 0.8}, {0.3, 0.5}, {0, 0.2}};
        static const double corners[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // The corner goes in before points 0, 3, 6 and 9, making 16 points instead of 12. Between
        // (0.8, 0) and (1, 0.2) the outline then runs through (1, 0) instead of cutting straight
        // across.
        for (int i = 0; i < 12; ++i)
        {
            if (squareCorners && i % 3 == 0)
                addBoxPoint(points, q, corners[i / 3][0], corners[i / 3][1]);
            addBoxPoint(points, q, cross[i][0], cross[i][1]);
        }
        canvas.drawPolygon(points);
    }
}
