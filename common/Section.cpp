/*
 * Computes with line segments in double coordinates: builds them, finds where two of them cross
 * and clips them to a rectangle. Setters store end points and then run Calc, so the cached
 * gradient and validity follow the points. Intersect combines the gradients into a crossing point
 * and asks Contains of both segments whether it lies on them; the rectangle's Intersect runs that
 * against four edges.
 */
#include "common/Section.h"

#include <wx/arrimpl.cpp>

#include <algorithm>
#include <cmath>
#include <vector>

// The array macros expand to code that needs arrimpl.cpp included first and the complete element
// type in view.
WX_DEFINE_OBJARRAY(wxSectionArray)
WX_DEFINE_OBJARRAY(SectionArray)

const wxSection wxDefaultSection;
// A begin of -1 makes isOk() false, so this value can stand for no range.
const Section DefaultSection(-1, -1);

namespace {
constexpr double kSectionTolerance = 1e-9;

bool near(double a, double b, double tolerance)
{
    return std::fabs(a - b) < tolerance;
}
} // namespace

// The default point is built here rather than copied from wxDefaultRealPointEx, whose initialisation
// in another file may not have run yet when wxDefaultSection is made.
wxSection::wxSection()
{
    // Both points coincide, so Calc finds a distance of 0, below the tolerance, and the segment is
    // invalid.
    Set(wxRealPointEx(-1, -1), wxRealPointEx(-1, -1));
}

wxSection::wxSection(const wxRealPointEx& p1, const wxRealPointEx& p2)
{
    Set(p1, p2);
}

void wxSection::Set(const wxRealPointEx& p1, const wxRealPointEx& p2)
{
    m_p1 = p1;
    m_p2 = p2;
    m_tolerance = kSectionTolerance;
    Calc();
}

void wxSection::SetP1(const wxRealPointEx& p1)
{
    m_p1 = p1;
    Calc();
}

void wxSection::SetP2(const wxRealPointEx& p2)
{
    m_p2 = p2;
    Calc();
}

void wxSection::Calc()
{
    // There is no guard for equal x: the floating-point division then gives infinity or
    // not-a-number, which Contains and Intersect are written to cope with. Example: (0,0)-(2,4)
    // gives -4 / -2 = 2.
    m_gradient = (m_p1.y - m_p2.y) / (m_p1.x - m_p2.x);
    m_valid = GetDistance() >= m_tolerance ? 1.0 : 0.0;
}

double wxSection::GetDistance() const
{
    const double dy = m_p1.y - m_p2.y;
    const double dx = m_p1.x - m_p2.x;
    return std::sqrt(dy * dy + dx * dx);
}

bool wxSection::IsPerpendicular() const
{
    return std::fabs(m_p1.x - m_p2.x) < m_tolerance;
}

double wxSection::GetYByX(double x) const
{
    return m_p1.y + (x - m_p1.x) * m_gradient;
}

bool wxSection::operator==(const wxSection& other) const
{
    return m_p1 == other.m_p1 && m_p2 == other.m_p2;
}

bool wxSection::operator!=(const wxSection& other) const
{
    return !(*this == other);
}

bool wxSection::Contains(const wxRealPointEx& p) const
{
    const double t = m_tolerance;
    // A not-a-number distance (a vertical segment probed exactly at its x) does not reject the point;
    // the bounding box below decides.
    if (std::fabs(GetYByX(p.x) - p.y) > t)
        return false;
    const double minX = std::min(m_p1.x, m_p2.x);
    const double maxX = std::max(m_p1.x, m_p2.x);
    const double minY = std::min(m_p1.y, m_p2.y);
    const double maxY = std::max(m_p1.y, m_p2.y);
    return (p.x > minX || near(p.x, minX, t)) && (p.x < maxX || near(p.x, maxX, t)) &&
           (p.y > minY || near(p.y, minY, t)) && (p.y < maxY || near(p.y, maxY, t));
}

// Example: (0,0)-(4,4) has gradient 1 and intercept 0, (0,4)-(4,0) has -1 and 4, so x = (4 - 0) /
// (1 + 1) = 2 and y = 2, which both segments contain.
int wxSection::Intersect(const wxSection& other, wxRealPointEx& point) const
{
    const double t = m_tolerance;
    const double g = m_gradient;
    const double go = other.m_gradient;
    const double b = m_p1.y - m_p1.x * g;
    const double bo = other.m_p1.y - other.m_p1.x * go;
    if (std::fabs(go - g) < t)
        return near(bo, b, t) ? SAME_LINE : PARALLEL;
    // The intercept of a vertical segment is not finite, so these branches take x from the
    // vertical one and put it into the other line's equation.
    if (IsPerpendicular())
    {
        point.x = m_p1.x;
        point.y = other.m_p1.y + go * (m_p1.x - other.m_p1.x);
    }
    else if (other.IsPerpendicular())
    {
        point.x = other.m_p1.x;
        point.y = m_p1.y + g * (other.m_p1.x - m_p1.x);
    }
    else
    {
        point.x = (bo - b) / (g - go);
        point.y = m_p1.y + g * (point.x - m_p1.x);
    }
    return (Contains(point) && other.Contains(point)) ? SEGMENTS_CROSS : LINES_CROSS;
}

wxString wxSection::ToString(int decimals) const
{
    const int digits = std::max(decimals, 0);
    // Formatting runs twice: "%%" turns into "%" and the digit counts are filled in first, so 2
    // decimals give "P1.x=%.2f, y=%.2f" and so on for the second pass.
    const wxString format =
        wxString::Format("P1.x=%%.%if, y=%%.%if, P2.x=%%.%if, y=%%.%if", digits, digits, digits, digits);
    return wxString::Format(format, m_p1.x, m_p1.y, m_p2.x, m_p2.y);
}

wxString Section::toString() const
{
    return wxString::Format("begin=%i, end=%i", begin, end);
}

wxSection wxRealRect::Intersect(const wxSection& s) const
{
    if (!s.IsValid())
        return wxDefaultSection;
    const bool hasP1 = Contains(s.P1());
    const bool hasP2 = Contains(s.P2());
    if (hasP1 && hasP2)
        return s;

    const wxRealPointEx topLeft(x, y);
    const wxRealPointEx topRight(x + width, y);
    const wxRealPointEx bottomRight(x + width, y + height);
    const wxRealPointEx bottomLeft(x, y + height);
    const wxSection edges[] = {
        wxSection(topLeft, topRight),
        wxSection(topRight, bottomRight),
        wxSection(bottomRight, bottomLeft),
        wxSection(bottomLeft, topLeft),
    };
    std::vector<wxRealPointEx> crossings;
    for (const wxSection& edge : edges)
    {
        wxRealPointEx point(-1, -1);
        if (s.Intersect(edge, point) == wxSection::SEGMENTS_CROSS)
            crossings.push_back(point);
    }
    // One crossing is joined to the end point inside, two crossings to each other. The order
    // follows the edges, not s: in a 10 by 10 rectangle at the origin, (-5,5)-(15,5) meets the
    // right edge first and returns as (10,5)-(0,5).
    switch (crossings.size())
    {
    case 1:
        return wxSection(crossings[0], hasP1 ? s.P1() : s.P2());
    case 2:
        return wxSection(crossings[0], crossings[1]);
    default:
        return wxDefaultSection;
    }
}
