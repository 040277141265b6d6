// Geometry value types: point, size and rectangle in doubles, each comparing with its own tolerance,
// and the framework's integer point and size made into wxObjects so that they can travel in variants.
#pragma once

#include "common/wxVariantHash.h"

#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/object.h>
#include <wx/string.h>

#include <type_traits>

class wxSection;

// Tolerance of a value made without one, and the value an initialisation stores for a negative one.
constexpr double wxRealDefaultTolerance = 0.001;

class wxRealPointEx : public wxRealPoint, public wxObject
{
public:
    wxRealPointEx();
    wxRealPointEx(double x, double y);
    wxRealPointEx(const wxRealPointEx& other);
    wxRealPointEx(const wxRealPoint& point);

    wxRealPointEx& operator=(const wxRealPointEx& other);

    // Both coordinates closer than this point's tolerance; the other's tolerance is not consulted.
    bool operator==(const wxRealPointEx& other) const;
    bool operator!=(const wxRealPointEx& other) const;

    // Results carry this point's tolerance.
    wxRealPointEx operator+(const wxRealPointEx& other) const;
    wxRealPointEx operator-(const wxRealPointEx& other) const;
    wxRealPointEx operator*(double factor) const;
    wxRealPointEx operator/(double divisor) const;
    // Integer factors too, which would otherwise be ambiguous with the framework's wxRealPoint operators.
    template <typename N, typename = std::enable_if_t<std::is_integral<N>::value>>
    wxRealPointEx operator*(N factor) const
    {
        return *this * static_cast<double>(factor);
    }
    template <typename N, typename = std::enable_if_t<std::is_integral<N>::value>>
    wxRealPointEx operator/(N divisor) const
    {
        return *this / static_cast<double>(divisor);
    }
    wxRealPointEx& operator+=(const wxRealPointEx& other);
    wxRealPointEx& operator-=(const wxRealPointEx& other);
    wxRealPointEx& operator*=(double factor);
    wxRealPointEx& operator/=(double divisor);

    // Coordinates beyond the int range saturate; not-a-number gives 0.
    wxPoint Floor() const;
    wxPoint Ceil() const;

    double GetTolerance() const { return m_tolerance; }
    // A negative tolerance stores the default.
    void SetTolerance(double tolerance);

private:
    double m_tolerance;

    wxDECLARE_DYNAMIC_CLASS(wxRealPointEx);
};

class wxRealSize : public wxObject
{
public:
    wxRealSize();
    wxRealSize(double width, double height, double tolerance = -1);
    wxRealSize(const wxRealSize& other);

    // A negative tolerance stores the default.
    void Init(double width, double height, double tolerance);

    wxRealSize& operator=(const wxRealSize& other);
    wxRealSize& operator=(const wxSize& size);

    bool operator==(const wxRealSize& other) const;
    bool operator!=(const wxRealSize& other) const;

    wxRealSize operator+(const wxRealSize& other) const;
    wxRealSize operator-(const wxRealSize& other) const;
    wxRealSize operator*(double factor) const;
    wxRealSize operator/(double divisor) const;
    wxRealSize& operator+=(const wxRealSize& other);
    wxRealSize& operator-=(const wxRealSize& other);
    wxRealSize& operator*=(double factor);
    wxRealSize& operator/=(double divisor);

    wxSize Ceil() const;
    wxSize Floor() const;

    double GetWidth() const { return width; }
    double GetHeight() const { return height; }
    double GetTolerance() const { return m_tolerance; }

    double width;
    double height;

private:
    double m_tolerance;

    wxDECLARE_DYNAMIC_CLASS(wxRealSize);
};

class wxRealRect;
WX_DECLARE_OBJARRAY(wxRealRect, wxRealRectArray);

// A rectangle in doubles, y growing downwards; width and height may be negative until Normalize().
class wxRealRect : public wxObject
{
public:
    wxRealRect();
    wxRealRect(double x, double y, double width, double height, double tolerance = -1);
    wxRealRect(const wxRect& rect);
    wxRealRect(const wxRealRect& other);

    // A negative tolerance stores the default.
    void Init(double x, double y, double width, double height, double tolerance);

    wxRealRect& operator=(const wxRealRect& other);
    wxRealRect& operator=(const wxRect& rect);

    // Position and size each closer than this rectangle's tolerance.
    bool operator==(const wxRealRect& other) const;
    bool operator!=(const wxRealRect& other) const;

    // Closed on every edge and widened by the tolerance.
    bool Contains(double px, double py) const;
    bool Contains(const wxRealPoint& p) const { return Contains(p.x, p.y); }

    // In place: the overlap of both; an empty overlap has width and height 0.
    wxRealRect& Intersect(const wxRealRect& other);
    wxRealRect Intersect(const wxRealRect& other) const;
    // The overlap is at least the tolerance wide.
    bool Intersects(const wxRealRect& other) const;
    // The part of the segment inside this rectangle, or an invalid segment.
    wxSection Intersect(const wxSection& section) const;

    // Covers both, except that an empty side is replaced by or ignores the other.
    wxRealRect& Union(const wxRealRect& other);
    // Covering rectangle without the emptiness rules (tolerance 0.001 / kept).
    wxRealRect operator+(const wxRealRect& other) const;
    wxRealRect& operator+=(const wxRealRect& other);

    // Grows each side by dx / dy; a shrink beyond the extent collapses onto the centre line.
    wxRealRect& Inflate(double dx, double dy);
    // Scales the extent around the centre by the factors.
    wxRealRect& InflateRef(double fx, double fy);
    // Moves the corner by the given fractions of its own coordinates.
    wxRealRect& OffsetRef(const wxRealSize& size);
    void Normalize();
    // Snaps so that an outline of lineWidth (truncated to whole pixels) falls on pixel centres or edges.
    void SubPixelNormalize(double lineWidth);

    // Smallest integer box covering the rectangle, right and bottom pixel included.
    wxRect GetOuterBox() const;
    // Largest integer box inside the rectangle, right and bottom pixel included.
    wxRect GetInnerBox() const;
    wxRealRect& MakeOuterBox();
    wxRealRect& MakeInnerBox();

    // The parts of this rectangle the given rectangles leave uncovered, as grid cells in row order;
    // dropThin leaves out cells thinner than the tolerance.
    wxRealRectArray Subtract(const wxRealRectArray& rects, bool dropThin) const;
    wxRealRectArray Subtract(const wxRealRect& other) const;

    wxString GetAsString(int decimals) const;
    wxString GetAsStringBorders(int decimals) const;

    double GetX() const { return x; }
    double GetY() const { return y; }
    double GetWidth() const { return width; }
    double GetHeight() const { return height; }
    double GetLeft() const { return x; }
    double GetTop() const { return y; }
    double GetRight() const { return x + width; }
    double GetBottom() const { return y + height; }
    wxRealPointEx GetPosition() const { return wxRealPointEx(x, y); }
    wxRealSize GetSize() const { return wxRealSize(width, height); }
    double GetTolerance() const { return m_tolerance; }
    void SetTolerance(double tolerance);

    double x;
    double y;
    double width;
    double height;

private:
    double m_tolerance;

    wxDECLARE_DYNAMIC_CLASS(wxRealRect);
};

class wxPointEx : public wxPoint, public wxObject
{
public:
    wxPointEx() : wxPoint(0, 0) {}
    wxPointEx(int x, int y) : wxPoint(x, y) {}
    wxPointEx(const wxPoint& point) : wxPoint(point) {}

private:
    wxDECLARE_DYNAMIC_CLASS(wxPointEx);
};

class wxSizeEx : public wxSize, public wxObject
{
public:
    wxSizeEx() : wxSize(0, 0) {}
    wxSizeEx(int width, int height) : wxSize(width, height) {}
    wxSizeEx(const wxSize& size) : wxSize(size) {}
    // The point's x becomes the width, its y the height.
    explicit wxSizeEx(const wxPoint& point) : wxSize(point.x, point.y) {}

private:
    wxDECLARE_DYNAMIC_CLASS(wxSizeEx);
};

// Each travels inside a wxVariant under its class name ("wxRealRect", ...); a value stored and taken
// out again keeps every field, its tolerance included.
QUOR_VARIANT_TYPE(wxRealPointEx)
QUOR_VARIANT_TYPE(wxRealSize)
QUOR_VARIANT_TYPE(wxRealRect)
QUOR_VARIANT_TYPE(wxPointEx)
QUOR_VARIANT_TYPE(wxSizeEx)

extern const wxRealRect wxNullRealRect;
extern const wxRealRect wxDefaultRealRect;
extern const wxRect wxDefaultRect;
extern const wxRealSize wxDefaultRealSize;
extern const wxRealPointEx wxDefaultRealPointEx;

// Ascending order of doubles held by pointer, for sorting a DoubleArray.
int double_sort_func(double** a, double** b);
