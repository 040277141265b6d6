// The drawing pieces of the Zelta display's on-screen pictures: one slanted seven-segment digit cell with
// its decimal point, a small two-colour indicator LED and the point-in-polygon test that maps a click to a
// segment.
#pragma once

#include "common/Geometry.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxAgg2;

/// One seven-segment digit cell at a time. A segment mask has bit 0 segment a (top bar), bit 1 b (upper
/// right), bit 2 c (lower right), bit 3 d (bottom bar), bit 4 e (lower left), bit 5 f (upper left), bit 6 g
/// (middle bar) and bit 7 the decimal point. Every length of the cell is a fixed fraction of its height.
class LEDDisplay
{
public:
    static constexpr int SEGMENTS = 7;
    /// Outline points of segments a to g, then the decimal point's enclosing square.
    static constexpr int REGION_POINTS[SEGMENTS + 1] = {4, 5, 5, 4, 5, 5, 6, 4};
    static constexpr int MAX_POINTS = 6;

    /// Height 24, red on dark grey, slanted 8 degrees.
    LEDDisplay();
    /// Slanted 8 degrees; scheme 0 green on grey, any other red on dark grey.
    LEDDisplay(double height, int scheme);
    /// A negative incline becomes 8 degrees.
    LEDDisplay(double height, const wxColour& lit, double incline, const wxColour& unlit);
    ~LEDDisplay();
    LEDDisplay(const LEDDisplay&) = delete;
    LEDDisplay& operator=(const LEDDisplay&) = delete;

    void setCanvas(wxAgg2* canvas) { m_canvas = canvas; }
    /// Paints one cell with its point at (x, y) (nothing without a canvas) and moves the pen one cell on.
    void draw(unsigned char mask, double x, double y);
    /// The area drawn since the last start: from the start to the pen, one cell high.
    wxRealRect getLEDSize() const;

    double cellWidth() const { return m_cellWidth; }
    double height() const { return m_height; }
    /// Segment j's outline in cell coordinates, already slanted.
    const wxRealPoint* segment(int j) const { return m_segments[j]; }

    double m_height;
    wxColour m_litColor;
    wxColour m_unlitColor;
    wxAgg2* m_canvas = nullptr;
    wxRealPoint m_segments[SEGMENTS][MAX_POINTS];
    wxRealPoint m_dotCentre;
    double m_dotRadius = 0;
    double m_cellWidth = 0;
    double m_incline;
    wxRealPoint m_pos;
    wxRealPoint m_startPos;
    /// On-screen outlines of the last painted cell: segments a to g, then the point's square.
    wxPoint* m_segmentRegions[SEGMENTS + 1];

private:
    void init();
    void paintCell(unsigned char mask, bool withPoint);
};

/// A small square indicator: state 1 green, 2 red, 3 orange, -1 black, anything else off.
class SmallDoubleLED
{
public:
    explicit SmallDoubleLED(double size);

    void setCanvas(wxAgg2* canvas) { m_canvas = canvas; }
    /// Stores the state, moves the square to (x, y) and paints it when a canvas is set.
    void setState(int state, double x, double y);
    static wxColour colourOf(int state);

    wxAgg2* m_canvas = nullptr;
    int m_state = 0;
    /// The square, also its hit area.
    wxRealRect m_rect;
};

class PolygonHelper
{
public:
    /// True when p lies inside the polygon (box: its bounding box, computed when null).
    static bool PtInPolygon(const wxPoint* points, unsigned count, const wxPoint& p, const wxRect* box);
    /// The quick bounding-box test of PtInPolygon.
    static bool PtInPolyRect(const wxPoint* points, unsigned count, const wxPoint& p, const wxRect* box);
    /// True when segment a1-a2 crosses segment b1-b2.
    static bool Intersect(const wxPoint& a1, const wxPoint& a2, const wxPoint& b1, const wxPoint& b2);
};
