/*
 * Lays out a tooltip box with optional arrow and paints it into a bitmap, reading its settings
 * from the profile named by m_profileName. CalcSize and DrawBox both start from layOut, so the
 * announced size and the drawn bitmap agree. DrawBox walks the outline clockwise from the top
 * left, then paints box, border and text in that order. It also stores the arrow tip in the
 * profile, so GetArrowPoint has a result only after a DrawBox call.
 */
#include "controls/AggToolTip.h"

#include "common/Geometry.h"
#include "drawing/wxAgg.h"

#include <wx/regex.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>
#include <map>

// The variant gets the type name "wxColour", which GetColor tests for before unpacking; a colour
// stored as text reads as the null colour.
wxVariant TTPColour(const wxColour& colour)
{
    wxVariant value;
    value << colour;
    return value;
}

namespace {

// W0 and H0 measure the box with border and inner space, without arrow and margin. Sides count
// clockwise: 0 top, 1 right, 2 bottom, 3 left; another value means no arrow.
struct Layout
{
    wxArrayString lines;
    DoubleArray widths;
    double cw = 0, a = 0, sp = 0, fs = 0, bw = 0, m = 0;
    long side = 0;
    double W0 = 0, H0 = 0;
    bool arrowOnTopOrBottom() const { return side == 0 || side == 2; }
    bool arrowOnLeftOrRight() const { return side == 1 || side == 3; }
    wxSize size() const
    {
        const int width = int(std::ceil(W0 + (arrowOnLeftOrRight() ? a : 0))) + int(std::ceil(2 * m));
        // Rounding up keeps a fractional edge inside the bitmap. With the defaults, two lines give
        // H0 = 12 * 2 * 1.6 + 4 + 2 = 44.4; the top arrow adds 10, so the height is 55.
        const int height = int(std::ceil(H0 + (arrowOnTopOrBottom() ? a : 0))) + int(std::ceil(2 * m));
        return wxSize(width, height);
    }
};

Layout layOut(AggToolTip& tip)
{
    Layout l;
    // Must come before H0, which depends on the number of lines filled in here.
    l.cw = tip.CalcContentWidth(l.lines, l.widths);
    l.a = tip.GetArrowSize();
    l.sp = tip.GetDouble(TTP_INNER_SPACE);
    l.fs = tip.GetDouble(TTP_FONT_SIZE);
    l.bw = tip.GetDouble(TTP_BORDER_WIDTH);
    l.side = tip.GetLong(TTP_ARROW_SIDE);
    l.m = tip.GetDouble(TTP_MARGIN);
    l.W0 = l.cw + 2 * l.sp + 2 * l.bw;
    l.H0 = l.fs * double(l.lines.size()) * 1.6 + 2 * l.sp + 2 * l.bw;
    return l;
}
} // namespace

AggToolTip::AggToolTip() : m_profileName("DefaultProfile")
{
    InitProfile(m_profileName);
}

void AggToolTip::InitProfile(const wxString& name)
{
    wxVariantIntHash defaults;
    defaults[TTP_TEXT] = wxVariant("tooltip line 1\ntooltip line 2");
    defaults[TTP_MULTILINE] = wxVariant(true);
    defaults[TTP_TEXT_COLOR] = TTPColour(wxColour(0, 0, 0, 255));
    defaults[TTP_FONT_SIZE] = wxVariant(12.0);
    defaults[TTP_TEXT_WEIGHT] = wxVariant(1.0);
    defaults[TTP_INNER_SPACE] = wxVariant(2.0);
    defaults[TTP_TEXT_ALIGN] = wxVariant(0L);
    defaults[TTP_FILL_COLOR] = TTPColour(wxColour(255, 255, 255, 250));
    defaults[TTP_BORDER_WIDTH] = wxVariant(1.0);
    defaults[TTP_BORDER_COLOR] = TTPColour(wxColour(0, 0, 0, 255));
    defaults[TTP_ARROW_SIDE] = wxVariant(0L);
    defaults[TTP_ARROW_SIZE] = wxVariant(10.0);
    defaults[TTP_ARROW_POSITION] = wxVariant(0.5);
    defaults[TTP_CORNER_RADIUS] = wxVariant(5.0);
    defaults[TTP_CORNER_STYLE] = wxVariant(2L);
    defaults[TTP_MARGIN] = wxVariant(0.0);
    // Replaces the whole table, so a stored arrow point goes too. The current profile stays
    // selected; m_profileName alone decides that.
    m_profiles[name] = defaults;
}

void AggToolTip::SetProperties(wxVariantIntHash properties)
{
    wxVariantIntHash& profile = current();
    for (const auto& entry : properties)
        profile[entry.first] = entry.second;
}

void AggToolTip::SetProperty(int id, const wxVariant& value)
{
    current()[id] = value;
}

void AggToolTip::SetColorProp(int id, const wxColour& colour)
{
    current()[id] = TTPColour(colour);
}

wxVariant AggToolTip::GetProperty(int id, const wxVariant& defaultValue) const
{
    const auto profile = m_profiles.find(m_profileName);
    if (profile == m_profiles.end())
        return defaultValue;
    const auto found = profile->second.find(id);
    return found == profile->second.end() ? defaultValue : found->second;
}

double AggToolTip::GetDouble(int id)
{
    double value = 0;
    const wxVariant& stored = current()[id];
    return !stored.IsNull() && stored.Convert(&value) ? value : 0.0;
}

bool AggToolTip::GetBool(int id)
{
    bool value = false;
    const wxVariant& stored = current()[id];
    return !stored.IsNull() && stored.Convert(&value) && value;
}

long AggToolTip::GetLong(int id)
{
    long value = 0;
    const wxVariant& stored = current()[id];
    return !stored.IsNull() && stored.Convert(&value) ? value : 0L;
}

wxString AggToolTip::GetStr(int id)
{
    const wxVariant& stored = current()[id];
    return stored.IsNull() ? wxString() : stored.MakeString();
}

wxColour AggToolTip::GetColor(int id)
{
    const wxVariant& stored = current()[id];
    if (stored.GetType() != "wxColour")
        return wxNullColour;
    wxColour colour;
    colour << stored;
    return colour;
}

double AggToolTip::CalcContentWidth(wxArrayString& lines, DoubleArray& widths)
{
    const double fs = GetDouble(TTP_FONT_SIZE);
    if (!GetBool(TTP_MULTILINE))
    {
        const wxString text = GetStr(TTP_TEXT);
        lines.Add(text);
        const double width = wxAgg::getTextWidth(text, fs);
        widths.Add(width);
        return width;
    }
    double widest = -1;
    // With a delimiter that is white space the tokenizer works like strtok and drops empty lines:
    // "a\n\nb" gives two lines, not three.
    for (const wxString& line : wxStringTokenize(GetStr(TTP_TEXT), "\n"))
    {
        lines.Add(line);
        const double width = wxAgg::getTextWidth(line, fs);
        widths.Add(width);
        if (width > widest)
            widest = width;
    }
    return widest;
}

double AggToolTip::GetArrowSize()
{
    const wxVariant& stored = current()[TTP_ARROW_SIZE];
    if (stored.GetType() != "string")
        return GetDouble(TTP_ARROW_SIZE);
    // "50%" with font size 12 gives an arrow of 6. A text without the percent sign gives the fixed
    // 10, even when it is a number.
    static const wxRegEx percent("([0-9]{1,3})%$", 0);
    const wxString text = stored.GetString();
    if (!percent.IsValid() || !percent.Matches(text))
        return 10;
    long share = 0;
    percent.GetMatch(text, 1).ToLong(&share);
    return GetDouble(TTP_FONT_SIZE) * double(share) / 100.0;
}

wxSize AggToolTip::CalcSize()
{
    return layOut(*this).size();
}

wxPoint AggToolTip::GetArrowPoint()
{
    const wxVariant& stored = current()[TTP_ARROW_POINT];
    if (stored.GetType() != "wxPointEx")
        return wxPoint(0, 0);
    wxPointEx point;
    point << stored;
    return point;
}

wxBitmap* AggToolTip::DrawBox(const wxVariant& value, int id)
{
    // Stored before the layout, so the new value already counts in this drawing.
    if (!value.IsNull())
        SetProperty(id, value);
    const bool draw = id != TTP_NO_DRAW;
    const Layout l = layOut(*this);
    const double tw = GetDouble(TTP_TEXT_WEIGHT);
    const long align = GetLong(TTP_TEXT_ALIGN);
    const long style = GetLong(TTP_CORNER_STYLE);
    const double r = style == 2 ? 0.0 : GetDouble(TTP_CORNER_RADIUS);
    const double a = l.a, bw = l.bw;

    std::unique_ptr<wxAgg> canvas;
    if (draw)
    {
        const wxSize size = l.size();
        canvas = std::make_unique<wxAgg>(size);
        canvas->clear(wxColour(0, 0, 0, 0));
    }

    // The arrow's centre, from the corner where the walk enters its side.
    const double L = l.arrowOnTopOrBottom() ? l.W0 : l.H0;
    const double p = GetDouble(TTP_ARROW_POSITION);
    // The position runs from the left on the top and bottom sides and from the lower end on the
    // left and right ones. The walk crosses the right side downwards and the bottom one leftwards,
    // against that direction, hence 1 - p.
    const double pp = (l.side == 1 || l.side == 2) ? 1 - p : p;
    // Keeps the arrow's base off the corners: with L = 100, r = 5 and a = 10, position 0 gives 10,
    // not 0, so the base starts where the corner ends.
    const double c = std::min(std::max(pp * L, r + a / 2), L - a / 2 - r);

    // The outline runs along the middle of the border, half its width inside the box. An arrow on
    // the left or top pushes the box away from that edge to make room.
    const double X0 = l.m + bw / 2 + (l.side == 3 ? a : 0);
    const double Y0 = l.m + bw / 2 + (l.side == 0 ? a : 0);
    const double SW = l.W0 - bw - 2 * r;
    const double SH = l.H0 - bw - 2 * r;

    RealPointArray outline;
    // Each side is also kept without its corner piece, so that rounded corners can be stroked as
    // arcs instead of straight cuts.
    std::map<int, RealPointArray> sides;
    outline.Add(wxRealPoint(X0 + r, Y0));
    const double dirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const double corners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i)
    {
        const double dx = dirs[i][0], dy = dirs[i][1];
        const wxRealPoint P0 = outline.Last();
        RealPointArray& list = sides[i];
        list.Add(P0);
        if (l.side == i)
        {
            const double D = c - r;
            const wxRealPoint B(P0.x + (D - a / 2) * dx, P0.y + (D - a / 2) * dy);
            // (dy, -dx) is the walking direction turned outwards: on the top side (1, 0) becomes
            // (0, -1), so the tip lies a above the middle of the base, which is also a wide.
            const wxRealPoint T(B.x + a / 2 * dx + a * dy, B.y + a / 2 * dy - a * dx);
            const wxRealPoint E(B.x + a * dx, B.y + a * dy);
            for (const wxRealPoint& point : {B, T, E})
            {
                outline.Add(point);
                list.Add(point);
            }
            wxVariant tip;
            tip << wxPointEx(int(T.x), int(T.y));
            // Saved even when only laying out, so TTP_NO_DRAW is enough to learn the tip's place.
            SetProperty(TTP_ARROW_POINT, tip);
        }
        const wxRealPoint S(P0.x + SW * dx, P0.y + SH * dy);
        outline.Add(S);
        list.Add(S);
        // Leads diagonally to the start of the next side. With square corners r is 0 and S is
        // already that point.
        if (style != 2)
            outline.Add(wxRealPoint(S.x + r * corners[i][0], S.y + r * corners[i][1]));
    }

    if (!draw)
        return nullptr;
    const wxColour fill = GetColor(TTP_FILL_COLOR);
    const wxColour stroke = GetColor(TTP_BORDER_COLOR);
    canvas->setBrush(fill);
    canvas->setPen(stroke);
    if (style == 0)
    {
        // The polygon has cut corners; the filled arcs below round them out, and the border is
        // stroked side by side and arc by arc.
        canvas->drawPolygon(outline);
        for (int j = 0; j < 4; ++j)
        {
            const double angle = j * M_PI / 2;
            if (bw > 0.01)
                canvas->drawLine(sides[j], bw, wxAgg::ButtCap);
            const wxRealPoint N = sides[j].Last();
            // The centre lies r inwards from the side's end: straight below it for the top side,
            // straight left of it for the right side.
            const double cx = N.x - r * std::sin(angle), cy = N.y + r * std::cos(angle);
            canvas->drawFilledArc(cx, cy, r, angle - M_PI / 2, M_PI / 2);
            if (bw > 0.01)
                canvas->drawArc(cx, cy, r, angle - M_PI / 2, M_PI / 2, bw);
        }
    }
    else if (style == 1 || style == 2)
        canvas->drawSolidPolygon(outline, bw);

    canvas->setPen(GetColor(TTP_TEXT_COLOR));
    for (size_t j = 0; j < l.lines.size(); ++j)
    {
        // Alignment scales the free space beside a line: 0 puts it left, 1 in the middle, 2 right.
        const double x = X0 + bw / 2 + l.sp + (l.cw - l.widths[j]) * 0.5 * double(align);
        const double y = Y0 + bw / 2 + l.sp + 1.3 * l.fs + 1.6 * l.fs * double(j);
        canvas->drawText(l.lines[j], x, y, 0, l.fs, tw);
    }
    return canvas->renderToBitmap();
}
