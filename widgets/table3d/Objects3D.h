// The drawables of the 3-D table view: the wire-frame surface on its floor, the three axis lines, point
// markers with drop lines and the trail of recent load points. Each draws in device pixels after the
// pipeline has transformed and divided its points (y grows upward until drawing turns it into a row).
#pragma once

#include "widgets/table3d/Basic3D.h"

#include <deque>
#include <vector>

/// rows x cols grid points (row * cols + col) and, for a grid of at least 2 x 2, four floor corners
/// behind them: n = rows * cols is the floor copy of (0, 0), n+1 of (0, cols-1), n+2 of (rows-1, 0),
/// n+3 of (rows-1, cols-1).
class Surface3D : public Primitive3D
{
public:
    Surface3D() { setSize(0, 0); }
    Surface3D(unsigned rows, unsigned cols) { setSize(rows, cols); }
    ~Surface3D() override;

    void transform(const Matrix* m) override;
    void homDiv() override;
    void draw(wxDC& dc, int width, int height) override;

    void setSize(unsigned rows, unsigned cols);
    void setPoint(unsigned row, unsigned col, const Point4D& p);
    /// A corner's floor copy follows the corner at the floor height; other points do nothing.
    void setCornerPoint(unsigned row, unsigned col, const Point4D& p);
    void setMinY(double y);
    double getMinY() const { return minY; }
    Point4D* getPoint(unsigned row, unsigned col) { return points[row * cols + col]; }
    Point4D* getPoint(unsigned index) { return points[index]; }
    Point4D* getTransformedPoint(unsigned row, unsigned col) { return transformedPoints[row * cols + col]; }
    /// Hides the two floor edges and the post that meet at the floor corner farthest from the eye.
    void findInvisibleEdges();

    const std::vector<int>& getIndices() const { return indices; }
    const std::vector<int>& getInvisibleEdges() const { return invisibleEdges; }
    const Point4DArray& getTransformedPoints() const { return transformedPoints; }
    unsigned getRows() const { return rows; }
    unsigned getCols() const { return cols; }

private:
    void createIndicies();
    bool hasBase() const { return rows > 1 && cols > 1; }

    Point4DArray transformedPoints;
    std::vector<int> indices;
    std::vector<int> invisibleEdges;
    /// Per pair of indices: the same edge as an earlier pair, which drawing skips.
    std::vector<char> repeated;
    unsigned rows = 0;
    unsigned cols = 0;
    double minY = 0.0;
};

/// Origin and the three axis ends; the lines (0,1), (0,2), (0,3) in the x, y and z colours.
class Axis3D : public Primitive3D
{
public:
    // An axis number outside the list is checked where it is used.
    enum Axis : int
    {
        AXIS_X = 0,
        AXIS_Y = 1,
        AXIS_Z = 2
    };

    Axis3D();
    ~Axis3D() override = default;
    void draw(wxDC& dc, int width, int height) override;

    /// Origin p and each end one unit along its axis.
    void setCenter(const Point4D& p);
    /// Sets the end's coordinate on its own axis (a coordinate, not a length).
    void setAxisLength(Axis a, double v);
    void setAxisColour(Axis a, const wxColour& c) { colours[a] = c; }
    wxColour getAxisColour(Axis a) const { return colours[a]; }

    bool visible = true;

private:
    void createPoints(const Point4D& p);
    void createIndicies();
    void createColors();

    std::vector<int> indices;
    std::vector<wxColour> colours;
};

/// A marked point: a filled circle or a cross, with optional drop lines to the floor's back edges.
class Marker3D : public Primitive3D
{
public:
    enum MarkerType
    {
        MARKER_CIRCLE = 0,
        MARKER_CROSS = 1
    };

    Marker3D(const Point3D& pos, const Point3D& base, int size, MarkerType type, wxColour colour,
             bool drawLines);
    ~Marker3D() override = default;
    void draw(wxDC& dc, int width, int height) override;

private:
    void init(const Point3D& pos, const Point3D& base, int size, MarkerType type, wxColour colour,
              bool drawLines);

    MarkerType type = MARKER_CIRCLE;
    bool drawLines = false;
    int size = 0;
};

/// The recent load points, newest first; a point joins only when it moved far enough sideways.
class Trail3D : public Primitive3D
{
public:
    /// The longest trail kept whatever the settings ask for.
    static constexpr int MaxLength = 1000;

    Trail3D() = default;
    ~Trail3D() override = default;
    void draw(wxDC& dc, int width, int height) override;

    void addTrailPoint(const Point3D& p);
    void clear();
    const std::deque<Point3D>& getHistory() const { return history; }

    bool enabled = false;
    /// Clamped to 1..MaxLength when used: a length below 1 would let the trail grow without bound.
    int maxLength = 100;
    /// Least sideways movement that adds a point, in hundredths of a model unit.
    int sensitivity = 5;
    int lineWidth = 2;
    wxColour trailColour{0, 255, 255};

private:
    void rebuildPoints();

    std::deque<Point3D> history;
};
