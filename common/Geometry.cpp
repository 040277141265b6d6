/*
 * Does tolerant arithmetic, comparison and box-making on points, sizes and rectangles held as
 * doubles. Comparisons use the tolerance of the left operand, and tolerances given by callers pass
 * through validTolerance. Rectangle methods build on each other: Intersects measures the result of
 * Intersect, and Subtract uses Intersects to choose its grid lines and Contains to discard covered
 * cells. Conversion to integers goes through toInt and boxOf, which saturate. A rectangle with
 * negative extents needs Normalize first, because Intersect, Contains and Inflate take x and y as
 * its left and top edges.
 */
#include "common/Geometry.h"

#include "common/Containers.h"

#include <wx/arrimpl.cpp>

#include <algorithm>
#include <climits>
#include <cmath>

// Needs wx/arrimpl.cpp included above and wxRealRect complete at this point, because the array
// code copies and deletes its elements.
WX_DEFINE_OBJARRAY(wxRealRectArray)

wxIMPLEMENT_DYNAMIC_CLASS(wxRealPointEx, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(wxRealSize, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(wxRealRect, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(wxPointEx, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(wxSizeEx, wxObject);

const wxRealRect wxNullRealRect(0, 0, 0, 0);
// Holds the same values as a default-constructed wxRealRect, so comparing with it finds a
// rectangle that was never set.
const wxRealRect wxDefaultRealRect(-1, -1, 0, 0);
const wxRect wxDefaultRect(-1, -1, 0, 0);
const wxRealSize wxDefaultRealSize(-1, -1);
const wxRealPointEx wxDefaultRealPointEx(-1, -1);

namespace {
// Zero is kept as given; only a negative tolerance, the constructors' default argument, is
// replaced.
double validTolerance(double tolerance)
{
    return tolerance < 0 ? wxRealDefaultTolerance : tolerance;
}

// The comparison is strict: a difference equal to the tolerance already counts as different, and
// so does one involving not-a-number.
bool near(double a, double b, double tolerance)
{
    return std::fabs(a - b) < tolerance;
}

// Pixel coordinates come from doubles that may be far outside the int range (a zoomed-in view);
// converting those directly is undefined, so they saturate.
int toInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // The cast cuts towards zero, so callers that need another rounding apply floor or ceil first.
    return static_cast<int>(v);
}

// Callers compute in long long, since the distance between two ints can exceed the int range, as
// from INT_MIN to INT_MAX.
int saturate(long long v)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

// An integer box from its left/top edges and its right/bottom pixels (both included).
wxRect boxOf(int left, int top, int right, int bottom)
{
    // Both end pixels count, hence the + 1: left 2 and right 5 give a width of 4, while left 1 and
    // right 0 give 0.
    return wxRect(left, top, saturate(static_cast<long long>(right) - left + 1),
                  saturate(static_cast<long long>(bottom) - top + 1));
}

// The precision goes into the template first, so that each value is printed with `decimals` digits.
wxString formatFour(const char* format, int decimals, double a, double b, double c, double d)
{
    const int digits = std::max(decimals, 0);
    // With two digits, "x=%%.%if" becomes "x=%.2f" in this pass; the second pass then prints the
    // values.
    const wxString valueFormat = wxString::Format(format, digits, digits, digits, digits);
    return wxString::Format(valueFormat, a, b, c, d);
}
} // namespace

// Compares instead of returning the difference, which would be cut to 0 for values such as 1.3 and
// 1.0 and leave them unsorted.
int double_sort_func(double** a, double** b)
{
    if (**a > **b)
        return 1;
    if (**a < **b)
        return -1;
    return 0;
}

// ---- wxRealPointEx

wxRealPointEx::wxRealPointEx() : wxRealPoint(-1, -1), m_tolerance(wxRealDefaultTolerance) {}

wxRealPointEx::wxRealPointEx(double x, double y) : wxRealPoint(x, y), m_tolerance(wxRealDefaultTolerance) {}

wxRealPointEx::wxRealPointEx(const wxRealPointEx& other)
    : wxRealPoint(other), wxObject(), m_tolerance(other.m_tolerance)
{
}

wxRealPointEx::wxRealPointEx(const wxRealPoint& point)
    : wxRealPoint(point), m_tolerance(wxRealDefaultTolerance)
{
}

wxRealPointEx& wxRealPointEx::operator=(const wxRealPointEx& other)
{
    x = other.x;
    y = other.y;
    m_tolerance = other.m_tolerance;
    return *this;
}

// The result can depend on the order of the operands: 1.0 and 1.005 are equal when the left
// point's tolerance is 0.01, but not when it is 0.001.
bool wxRealPointEx::operator==(const wxRealPointEx& other) const
{
    return near(x, other.x, m_tolerance) && near(y, other.y, m_tolerance);
}

bool wxRealPointEx::operator!=(const wxRealPointEx& other) const
{
    return !(*this == other);
}

// Starting from a copy of this point is what carries its tolerance into the result, since the
// compound operators change only the coordinates.
wxRealPointEx wxRealPointEx::operator+(const wxRealPointEx& other) const
{
    wxRealPointEx result(*this);
    return result += other;
}

wxRealPointEx wxRealPointEx::operator-(const wxRealPointEx& other) const
{
    wxRealPointEx result(*this);
    return result -= other;
}

wxRealPointEx wxRealPointEx::operator*(double factor) const
{
    wxRealPointEx result(*this);
    return result *= factor;
}

wxRealPointEx wxRealPointEx::operator/(double divisor) const
{
    wxRealPointEx result(*this);
    return result /= divisor;
}

wxRealPointEx& wxRealPointEx::operator+=(const wxRealPointEx& other)
{
    x += other.x;
    y += other.y;
    return *this;
}

wxRealPointEx& wxRealPointEx::operator-=(const wxRealPointEx& other)
{
    x -= other.x;
    y -= other.y;
    return *this;
}

wxRealPointEx& wxRealPointEx::operator*=(double factor)
{
    x *= factor;
    y *= factor;
    return *this;
}

// Division by zero is not caught: it leaves infinities or not-a-number in the coordinates, which
// Floor and Ceil later turn into the int limits or 0.
wxRealPointEx& wxRealPointEx::operator/=(double divisor)
{
    x /= divisor;
    y /= divisor;
    return *this;
}

// Rounding down before the conversion matters for negative values: -0.5 becomes -1, where the cast
// alone would give 0.
wxPoint wxRealPointEx::Floor() const
{
    return wxPoint(toInt(std::floor(x)), toInt(std::floor(y)));
}

wxPoint wxRealPointEx::Ceil() const
{
    return wxPoint(toInt(std::ceil(x)), toInt(std::ceil(y)));
}

void wxRealPointEx::SetTolerance(double tolerance)
{
    m_tolerance = validTolerance(tolerance);
}

// ---- wxRealSize

wxRealSize::wxRealSize() : width(-1), height(-1), m_tolerance(wxRealDefaultTolerance) {}

wxRealSize::wxRealSize(double width, double height, double tolerance)
    : width(width), height(height), m_tolerance(validTolerance(tolerance))
{
}

wxRealSize::wxRealSize(const wxRealSize& other)
    : wxObject(), width(other.width), height(other.height), m_tolerance(other.m_tolerance)
{
}

void wxRealSize::Init(double w, double h, double tolerance)
{
    width = w;
    height = h;
    m_tolerance = validTolerance(tolerance);
}

wxRealSize& wxRealSize::operator=(const wxRealSize& other)
{
    width = other.width;
    height = other.height;
    m_tolerance = other.m_tolerance;
    return *this;
}

// Unlike assignment from another wxRealSize, this resets the tolerance to the default, because a
// wxSize has none to pass on.
wxRealSize& wxRealSize::operator=(const wxSize& size)
{
    Init(size.x, size.y, wxRealDefaultTolerance);
    return *this;
}

bool wxRealSize::operator==(const wxRealSize& other) const
{
    return near(width, other.width, m_tolerance) && near(height, other.height, m_tolerance);
}

bool wxRealSize::operator!=(const wxRealSize& other) const
{
    return !(*this == other);
}

// The tolerance is passed on explicitly; without it the constructor would give the result the
// default one.
wxRealSize wxRealSize::operator+(const wxRealSize& other) const
{
    return wxRealSize(width + other.width, height + other.height, m_tolerance);
}

wxRealSize wxRealSize::operator-(const wxRealSize& other) const
{
    return wxRealSize(width - other.width, height - other.height, m_tolerance);
}

wxRealSize wxRealSize::operator*(double factor) const
{
    return wxRealSize(width * factor, height * factor, m_tolerance);
}

wxRealSize wxRealSize::operator/(double divisor) const
{
    return wxRealSize(width / divisor, height / divisor, m_tolerance);
}

wxRealSize& wxRealSize::operator+=(const wxRealSize& other)
{
    width += other.width;
    height += other.height;
    return *this;
}

wxRealSize& wxRealSize::operator-=(const wxRealSize& other)
{
    width -= other.width;
    height -= other.height;
    return *this;
}

wxRealSize& wxRealSize::operator*=(double factor)
{
    width *= factor;
    height *= factor;
    return *this;
}

wxRealSize& wxRealSize::operator/=(double divisor)
{
    width /= divisor;
    height /= divisor;
    return *this;
}

wxSize wxRealSize::Ceil() const
{
    return wxSize(toInt(std::ceil(width)), toInt(std::ceil(height)));
}

wxSize wxRealSize::Floor() const
{
    return wxSize(toInt(std::floor(width)), toInt(std::floor(height)));
}

// ---- wxRealRect

wxRealRect::wxRealRect() : x(-1), y(-1), width(0), height(0), m_tolerance(wxRealDefaultTolerance) {}

wxRealRect::wxRealRect(double x, double y, double width, double height, double tolerance)
    : x(x), y(y), width(width), height(height), m_tolerance(validTolerance(tolerance))
{
}

wxRealRect::wxRealRect(const wxRect& rect)
    : x(rect.x), y(rect.y), width(rect.width), height(rect.height), m_tolerance(wxRealDefaultTolerance)
{
}

wxRealRect::wxRealRect(const wxRealRect& other)
    : wxObject(), x(other.x), y(other.y), width(other.width), height(other.height),
      m_tolerance(other.m_tolerance)
{
}

void wxRealRect::Init(double nx, double ny, double w, double h, double tolerance)
{
    x = nx;
    y = ny;
    width = w;
    height = h;
    m_tolerance = validTolerance(tolerance);
}

void wxRealRect::SetTolerance(double tolerance)
{
    m_tolerance = validTolerance(tolerance);
}

wxRealRect& wxRealRect::operator=(const wxRealRect& other)
{
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    m_tolerance = other.m_tolerance;
    return *this;
}

wxRealRect& wxRealRect::operator=(const wxRect& rect)
{
    Init(rect.x, rect.y, rect.width, rect.height, wxRealDefaultTolerance);
    return *this;
}

// Compares the stored fields, not the area covered: (0, 0, 10, 10) and (10, 10, -10, -10) differ
// until the second is normalized.
bool wxRealRect::operator==(const wxRealRect& other) const
{
    return near(x, other.x, m_tolerance) && near(y, other.y, m_tolerance) &&
           near(width, other.width, m_tolerance) && near(height, other.height, m_tolerance);
}

bool wxRealRect::operator!=(const wxRealRect& other) const
{
    return !(*this == other);
}

// With x 0, width 10 and tolerance 0.001, a px of 10.0005 is inside and 10.002 is outside. A
// clearly negative width or height contains nothing, as no point can satisfy both of its edges.
bool wxRealRect::Contains(double px, double py) const
{
    const double t = m_tolerance;
    return (px > x || near(px, x, t)) && (py > y || near(py, y, t)) &&
           (py - y < height || near(py - y, height, t)) && (px - x < width || near(px - x, width, t));
}

wxRealRect& wxRealRect::Intersect(const wxRealRect& other)
{
    // The far edges must be computed before x and y are overwritten below, since they depend on
    // the old corner.
    const double right = std::min(x + width, other.x + other.width);
    const double bottom = std::min(y + height, other.y + other.height);
    x = std::max(x, other.x);
    y = std::max(y, other.y);
    width = right - x;
    height = bottom - y;
    // Rectangles that merely touch end here too: 0 to 10 and 10 to 20 leave a width of 0. Both
    // extents are cleared together, which lets Intersects look at the width alone.
    if (width <= 0 || height <= 0)
    {
        width = 0;
        height = 0;
    }
    return *this;
}

wxRealRect wxRealRect::Intersect(const wxRealRect& other) const
{
    wxRealRect overlap(*this);
    overlap.Intersect(other);
    return overlap;
}

bool wxRealRect::Intersects(const wxRealRect& other) const
{
    const wxRealRect& self = *this;
    return std::fabs(self.Intersect(other).width) >= m_tolerance;
}

// The two sides are judged differently. This rectangle is replaced when either of its extents is
// below the tolerance, but the other is ignored only when both of its extents are that small. So
// (0, 0, 10, 10) joined with the vertical line (20, 0, 0, 5) grows to a width of 20.
wxRealRect& wxRealRect::Union(const wxRealRect& other)
{
    const double t = m_tolerance;
    if (std::fabs(width) < t || std::fabs(height) < t)
    {
        *this = other;
        return *this;
    }
    if (std::fabs(other.width) <= t && std::fabs(other.height) <= t)
        return *this;
    return *this += other;
}

wxRealRect wxRealRect::operator+(const wxRealRect& other) const
{
    wxRealRect cover(*this);
    cover += other;
    // The compound operator keeps this rectangle's tolerance, so the default is set here; sums of
    // points and sizes keep the left operand's instead.
    cover.m_tolerance = wxRealDefaultTolerance;
    return cover;
}

wxRealRect& wxRealRect::operator+=(const wxRealRect& other)
{
    // The new corner stays in locals until both extents are computed from the old x and y. Adding
    // (5, -5, 10, 10) to (0, 0, 10, 10) gives left 0, top -5, width 15 and height 15.
    const double left = std::min(x, other.x);
    const double top = std::min(y, other.y);
    width = std::max(x + width, other.x + other.width) - left;
    height = std::max(y + height, other.y + other.height) - top;
    x = left;
    y = top;
    return *this;
}

wxRealRect& wxRealRect::Inflate(double dx, double dy)
{
    // A width of 4 with dx -3 would lose 6, so it collapses to its centre at x + 2; with dx -1 it
    // shrinks to 2. A negative width of -10 passes this test even with dx 0, so extents must be
    // normalized beforehand.
    if (-2 * dx > width)
    {
        x += width / 2;
        width = 0;
    }
    else
    {
        x -= dx;
        width += 2 * dx;
    }
    if (-2 * dy > height)
    {
        y += height / 2;
        height = 0;
    }
    else
    {
        y -= dy;
        height += 2 * dy;
    }
    return *this;
}

wxRealRect& wxRealRect::InflateRef(double fx, double fy)
{
    return Inflate(fx * width - width, fy * height - height);
}

// The shift is relative to the corner itself: x 100 with a fraction of 0.1 moves to 110, while a
// corner at 0 stays where it is.
wxRealRect& wxRealRect::OffsetRef(const wxRealSize& size)
{
    x += x * size.width;
    y += y * size.height;
    return *this;
}

void wxRealRect::Normalize()
{
    if (width < 0)
    {
        // The corner moves before the sign is flipped: x 10 with width -4 becomes x 6 with width
        // 4.
        x += width;
        width = -width;
    }
    if (height < 0)
    {
        y += height;
        height = -height;
    }
}

void wxRealRect::SubPixelNormalize(double lineWidth)
{
    const int n = toInt(lineWidth);
    // An odd line width gets an offset of 0.5, so that the line centred there fills whole pixels;
    // an even one gets 0. For a width of 1, an x of 3.7 becomes 3.5; for 2 it becomes 3.
    const double offset = 0.5 * (n % 2);
    x = std::floor(x) + offset;
    y = std::floor(y) + offset;
    width = std::ceil(width);
    height = std::ceil(height);
}

// From x 1.2 with width 2.5, the edges 1.2 and 3.7 round outwards to pixels 1 and 4, a width of 4.
// Whole-number edges count their pixel as well, so 0 to 10 gives 11.
wxRect wxRealRect::GetOuterBox() const
{
    return boxOf(toInt(std::floor(x)), toInt(std::floor(y)), toInt(std::ceil(x + width)),
                 toInt(std::ceil(y + height)));
}

// The same edges 1.2 and 3.7 round inwards to pixels 2 and 3, a width of 2.
wxRect wxRealRect::GetInnerBox() const
{
    return boxOf(toInt(std::ceil(x)), toInt(std::ceil(y)), toInt(std::floor(x + width)),
                 toInt(std::floor(y + height)));
}

wxRealRect& wxRealRect::MakeOuterBox()
{
    // Going through wxRect also resets the tolerance to the default, as it does in MakeInnerBox.
    return *this = wxRealRect(GetOuterBox());
}

wxRealRect& wxRealRect::MakeInnerBox()
{
    return *this = wxRealRect(GetInnerBox());
}

// Cuts this rectangle along the edges of the intersecting ones and keeps the cells that no single
// rectangle covers. For (0, 0, 10, 10) less (4, 0, 2, 10), the x lines are 0, 4, 6 and 10, which
// with dropThin leaves (0, 0, 4, 10) and (6, 0, 4, 10). Neighbouring cells are not merged.
wxRealRectArray wxRealRect::Subtract(const wxRealRectArray& rects, bool dropThin) const
{
    DoubleArray xs;
    DoubleArray ys;
    for (size_t i = 0; i < rects.GetCount(); ++i)
    {
        const wxRealRect& r = rects[i];
        // Rectangles that miss this one add no grid lines, so they do not split the result
        // needlessly.
        if (!Intersects(r))
            continue;
        xs.Add(r.x);
        xs.Add(r.x + r.width);
        ys.Add(r.y);
        ys.Add(r.y + r.height);
    }
    wxRealRectArray result;
    // Tested before this rectangle's own edges are added, after which the list could not be empty.
    // The whole rectangle is returned here even if it is thin and dropThin is set.
    if (xs.IsEmpty())
    {
        result.Add(*this);
        return result;
    }
    xs.Add(x);
    xs.Add(x + width);
    ys.Add(y);
    ys.Add(y + height);
    xs.Sort(double_sort_func);
    ys.Sort(double_sort_func);

    // The grid spans the edges of every intersecting rectangle, also where they reach beyond this one;
    // cells out there are not part of this rectangle, so they are never returned as uncovered parts.
    const double left = std::min(x, x + width);
    const double right = std::max(x, x + width);
    const double top = std::min(y, y + height);
    const double bottom = std::max(y, y + height);
    for (size_t i = 0; i + 1 < ys.GetCount(); ++i)
    {
        // The bounds come from the same sums that were added to the lists, so exact comparison
        // keeps the cells along this rectangle's own border.
        if (ys[i] < top || ys[i + 1] > bottom)
            continue;
        for (size_t j = 0; j + 1 < xs.GetCount(); ++j)
        {
            if (xs[j] < left || xs[j + 1] > right)
                continue;
            const wxRealRect cell(xs[j], ys[i], xs[j + 1] - xs[j], ys[i + 1] - ys[i]);
            // Edges that coincide appear twice in the lists and produce cells of zero width or
            // height; without dropThin the uncovered ones among them are returned.
            if (dropThin && (cell.width < m_tolerance || cell.height < m_tolerance))
                continue;
            bool covered = false;
            for (size_t k = 0; k < rects.GetCount() && !covered; ++k)
            {
                // Two opposite corners suffice because a rectangle containing both contains the
                // whole cell. The grid lines keep edges of intersecting rectangles from running
                // through a cell's interior, so coverage need not be pieced together from several
                // rectangles. The tolerance in Contains absorbs rounding in the recomputed far
                // corner.
                covered = rects[k].Contains(cell.x, cell.y) &&
                          rects[k].Contains(cell.x + cell.width, cell.y + cell.height);
            }
            if (!covered)
                result.Add(cell);
        }
    }
    return result;
}

// A hole strictly inside this rectangle gives a grid of three by three cells, of which the eight
// around the middle are returned.
wxRealRectArray wxRealRect::Subtract(const wxRealRect& other) const
{
    wxRealRectArray rects;
    rects.Add(other);
    return Subtract(rects, true);
}

wxString wxRealRect::GetAsString(int decimals) const
{
    return formatFour("x=%%.%if, y=%%.%if, w=%%.%if, h=%%.%if", decimals, x, y, width, height);
}

// Prints edges instead of extents, vertical before horizontal in each pair, so the arguments must
// follow the order y, x, bottom, right.
wxString wxRealRect::GetAsStringBorders(int decimals) const
{
    return formatFour("top=%%.%if, left=%%.%if, bottom=%%.%if, right=%%.%if", decimals, y, x, y + height,
                      x + width);
}
