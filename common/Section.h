// wxSection, a line segment in doubles that finds crossings and is clipped by wxRealRect, and Section,
// an integer range of positions (spans of log records).
#pragma once

#include "common/Geometry.h"

#include <wx/dynarray.h>
#include <wx/string.h>

class wxSection
{
public:
    wxSection();
    wxSection(const wxRealPointEx& p1, const wxRealPointEx& p2);
    virtual ~wxSection() = default;

    // Both end points (with their tolerances); the segment tolerance returns to 1e-9.
    void Set(const wxRealPointEx& p1, const wxRealPointEx& p2);
    void SetP1(const wxRealPointEx& p1);
    void SetP2(const wxRealPointEx& p2);
    // Recomputes gradient and validity from the end points.
    void Calc();

    double GetDistance() const;
    // At least the tolerance long.
    bool IsValid() const { return m_valid != 0.0; }
    // (y1 - y2) / (x1 - x2): infinite or not-a-number for a vertical segment.
    double GetGradient() const { return m_gradient; }
    // Vertical, i.e. perpendicular to the x axis.
    bool IsPerpendicular() const;
    // Height of the segment's line at x.
    double GetYByX(double x) const;
    const wxRealPointEx& P1() const { return m_p1; }
    const wxRealPointEx& P2() const { return m_p2; }
    double GetTolerance() const { return m_tolerance; }

    // End points equal in order, by this segment's point tolerances.
    bool operator==(const wxSection& other) const;
    bool operator!=(const wxSection& other) const;

    // On the line and inside the bounding box, both within the segment tolerance.
    bool Contains(const wxRealPointEx& p) const;

    enum IntersectResult
    {
        PARALLEL = 1,       // no crossing; point untouched
        SAME_LINE = 2,      // both on one line; point untouched
        LINES_CROSS = 3,    // the lines cross outside at least one segment; point is the crossing
        SEGMENTS_CROSS = 4, // the segments cross at point
    };
    int Intersect(const wxSection& other, wxRealPointEx& point) const;

    wxString ToString(int decimals) const;

private:
    wxRealPointEx m_p1;
    wxRealPointEx m_p2;
    double m_gradient = 0.0;
    double m_tolerance = 1e-9;
    double m_valid = 0.0;
};

// The invalid segment (-1, -1)-(-1, -1) that operations finding no segment return.
extern const wxSection wxDefaultSection;

WX_DECLARE_OBJARRAY(wxSection, wxSectionArray);

class Section
{
public:
    Section() = default;
    Section(int begin, int end) : begin(begin), end(end) {}

    // A non-empty range of non-negative positions.
    bool isOk() const { return begin >= 0 && end > 0 && begin < end; }
    // Both ends included.
    bool isIn(int pos) const { return begin <= pos && pos <= end; }
    int getLen() const { return static_cast<int>(static_cast<long long>(end) - begin); }
    bool operator==(const Section& other) const { return begin == other.begin && end == other.end; }
    wxString toString() const;

    int begin = -1;
    int end = -1;
};

extern const Section DefaultSection;

WX_DECLARE_OBJARRAY(Section, SectionArray);
