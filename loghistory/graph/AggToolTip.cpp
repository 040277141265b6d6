/*
 * Turns a table of numbered properties into a bitmap of a text box with a pointer below it.
 * CalcBoxSize() measures the text, GetArrowPoint() derives the tip from that size, and DrawBox()
 * uses both, so size, tip and picture agree as long as no property changes between the calls.
 */
#include "loghistory/graph/AggToolTip.h"

#include "drawing/wxAgg.h"
#include "loghistory/graph/GraphText.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A value that is not a wxColour is read as text, such as "red" or "#FF0000"; null or unreadable
// values give the fallback.
wxColour aggTipColour(const wxVariant& v, const wxColour& fallback)
{
    if (v.IsNull())
        return fallback;
    if (v.GetType() == "wxColour")
    {
        wxColour c;
        c << v;
        return c.IsOk() ? c : fallback;
    }
    const wxColour c(v.MakeString());
    return c.IsOk() ? c : fallback;
}

// One face serves all tooltips, so every use must set its height again through this call; heights
// below 6 become 6.
loggraph::GraphText& aggTipFace(long height)
{
    static loggraph::GraphText face;
    face.SetHeight(static_cast<double>(std::max(6L, height)));
    return face;
}

} // namespace

AggToolTip::AggToolTip()
{
    m_props[PROP_TEXT_COLOUR] = ColourValue(wxColour(0, 0, 0));
    m_props[PROP_FILL_COLOUR] = ColourValue(wxColour(255, 255, 225));
    m_props[PROP_BORDER_COLOUR] = ColourValue(wxColour(60, 60, 60));
    m_props[PROP_TEXT_HEIGHT] = 11L;
    m_props[PROP_BORDER_WIDTH] = 1.0;
    m_props[PROP_CORNER_RADIUS] = 3.0;
    m_props[PROP_ARROW_POS] = 0.5;
}

wxVariant AggToolTip::ColourValue(const wxColour& colour)
{
    wxVariant v;
    v << colour;
    return v;
}

wxVariant AggToolTip::GetProperty(int id, const wxVariant& fallback) const
{
    const auto it = m_props.find(id);
    return it == m_props.end() ? fallback : it->second;
}

wxSize AggToolTip::CalcBoxSize() const
{
    const wxSize text = aggTipFace(GetProperty(PROP_TEXT_HEIGHT, 11L).GetLong())
                            .Measure(GetProperty(PROP_TEXT, wxString()).MakeString());
    // Without text the box is just its padding, 8 by 8.
    return wxSize(text.x + 2 * kPadding, text.y + 2 * kPadding);
}

wxPoint AggToolTip::GetArrowPoint() const
{
    const wxSize box = CalcBoxSize();
    const double f = std::clamp(GetProperty(PROP_ARROW_POS, 0.5).GetDouble(), 0.0, 1.0);
    // The fraction runs over pixel columns 0 to box.x - 1: a box 101 wide at 0.5 gives 50, and 1.0
    // gives the last column, 100. The row is the last one of the bitmap.
    return wxPoint(static_cast<int>(std::lround(f * (box.x - 1))), box.y + kArrowHeight - 1);
}

wxBitmap AggToolTip::DrawBox() const
{
    const wxSize box = CalcBoxSize();
    const int height = box.y + kArrowHeight;
    wxAgg canvas(box.x, height);
    // The ground stays transparent, so the owner's picture shows around the rounded corners and
    // the pointer.
    canvas.clear(wxColour(0, 0, 0, 0));
    const wxColour fill = aggTipColour(GetProperty(PROP_FILL_COLOUR, wxVariant()), wxColour(255, 255, 225));
    const wxColour border = aggTipColour(GetProperty(PROP_BORDER_COLOUR, wxVariant()), wxColour(60, 60, 60));
    const double bw = std::max(0.0, GetProperty(PROP_BORDER_WIDTH, 1.0).GetDouble());
    const double radius = std::max(0.0, GetProperty(PROP_CORNER_RADIUS, 3.0).GetDouble());
    canvas.setBrush(fill);
    canvas.setPen(border);
    canvas.drawFilledRoundedRectangle(0.5, 0.5, box.x - 1, box.y - 1, radius, bw);
    const wxPoint tip = GetArrowPoint();
    const double half = kArrowHeight;
    // The pointer's base is 12 wide and stays under the box while the tip may lean out to the
    // side: in a box 100 wide with the tip at 99, left goes from 93 to 88. The inner max keeps the
    // upper limit from falling below 0 in a narrower box, which std::clamp requires.
    const double left = std::clamp(tip.x - half, 0.0, std::max(0.0, box.x - 2 * half));
    RealPointArray arrow;
    arrow.push_back(wxRealPoint(left, box.y - 1.0));
    arrow.push_back(wxRealPoint(left + 2 * half, box.y - 1.0));
    arrow.push_back(wxRealPoint(tip.x + 0.5, tip.y + 0.5));
    canvas.setBrush(fill);
    canvas.drawSolidPolygon(arrow, bw);
    // The box's lower border stays open where the pointer leaves it.
    canvas.setPen(fill);
    canvas.drawLine(left + bw, box.y - 1.0, left + 2 * half - bw, box.y - 1.0, bw + 0.5, wxAgg::ButtCap);
    std::unique_ptr<wxImage> image(canvas.renderCopyToImage());
    if (!image)
        return wxBitmap();
    // The text goes on after the shapes are rendered, so it lies over the fill, inset by the same
    // padding that CalcBoxSize() added.
    aggTipFace(GetProperty(PROP_TEXT_HEIGHT, 11L).GetLong())
        .DrawOn(*image, GetProperty(PROP_TEXT, wxString()).MakeString(), kPadding, kPadding,
                aggTipColour(GetProperty(PROP_TEXT_COLOUR, wxVariant()), *wxBLACK));
    return wxBitmap(*image, 32);
}
