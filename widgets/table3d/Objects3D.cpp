/*
 * Draws the parts of the 3-D table picture: the wire surface with its optional base, the axes, the
 * markers and the trail. The surface transforms its model points into a second list and can be
 * rendered again as it is, while the other shapes have their points overwritten by a render and
 * need them rebuilt. The draw methods expect points already transformed and divided by w. They
 * turn y over, because device rows count downwards.
 */
#include "widgets/table3d/Objects3D.h"

#include <wx/dc.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>

namespace {
/// Device position of a surface line end: the row counts from the top after truncating y.
wxPoint surfacePixel(const Point4D* p, int height)
{
    // With height 100 and y 10.6 this gives row 90, where linePixel gives 89.
    return wxPoint(int(p->x), height - int(p->y));
}

/// Device position of the other lines' ends: the row is truncated after turning y.
wxPoint linePixel(const Point4D* p, int height)
{
    return wxPoint(int(p->x), int(height - p->y));
}

void deleteAll(Point4DArray& list)
{
    for (Point4D* p : list)
        delete p;
    list.clear();
}
} // namespace

// ---- surface

Surface3D::~Surface3D()
{
    // The model points are freed by the base class; just the second list is freed here.
    deleteAll(transformedPoints);
}

// Both lists get the same length, because transform pairs them by index. The base corners are the
// four points from rows * cols on. Heights and minY return to 0, so setPoint and setMinY belong
// after this call.
void Surface3D::setSize(unsigned r, unsigned c)
{
    rows = r;
    cols = c;
    indices.clear();
    repeated.clear();
    clearPoints();
    deleteAll(transformedPoints);
    const unsigned count = rows * cols + (hasBase() ? 4 : 0);
    for (unsigned i = 0; i < count; ++i)
    {
        points.push_back(new Point4D(0, 0, 0, 1));
        transformedPoints.push_back(new Point4D(0, 0, 0, 1));
    }
    createIndicies();
    minY = 0.0;
}

void Surface3D::createIndicies()
{
    for (unsigned i = 1; i < rows; ++i)
        for (unsigned j = 1; j < cols; ++j)
        {
            // With 3 columns the cell i = 1, j = 1 has a = 4 and b = 1 and stores the edges 4-1,
            // 1-0, 0-3 and 3-4: right, top, left, bottom. The flags in repeated follow the same
            // order.
            const int a = int(i * cols + j);
            const int b = int((i - 1) * cols + j);
            indices.insert(indices.end(), {a, b, b, b - 1, b - 1, a - 1, a - 1, a});
            // The top edge repeats the bottom edge of the cell above, the left edge the right edge of
            // the cell before: drawn once.
            repeated.insert(repeated.end(), {0, char(i > 1), char(j > 1), 0});
        }
    if (!hasBase())
        return;
    const int n = int(rows * cols);
    const int c = int(cols);
    // One flag per edge: the 16 indices below make 8 edges.
    repeated.insert(repeated.end(), 8, 0);
    // First the ring of the base, then the four uprights. For 3 rows and 4 columns n is 12, and
    // the uprights are 12-0, 13-3, 14-8 and 15-11.
    indices.insert(indices.end(), {n, n + 1, n + 1, n + 3, n + 3, n + 2, n + 2, n});
    indices.insert(indices.end(), {n, 0, n + 1, c - 1, n + 2, int(rows - 1) * c, n + 3, n - 1});
}

void Surface3D::setPoint(unsigned row, unsigned col, const Point4D& p)
{
    Point4D* q = getPoint(row, col);
    q->x = p.x;
    q->y = p.y;
    q->z = p.z;
    q->w = p.w;
    setCornerPoint(row, col, p);
}

// Keeps a base corner directly beneath its surface corner, with the same x and z but y at minY.
// Points that are not corners change nothing.
void Surface3D::setCornerPoint(unsigned row, unsigned col, const Point4D& p)
{
    if (!hasBase())
        return;
    const unsigned n = rows * cols;
    int corner = -1;
    if (row == 0 && col == 0)
        corner = 0;
    else if (row == 0 && col == cols - 1)
        corner = 1;
    else if (row == rows - 1 && col == 0)
        corner = 2;
    else if (row == rows - 1 && col == cols - 1)
        corner = 3;
    if (corner < 0)
        return;
    *points[n + unsigned(corner)] = Point4D(p.x, minY, p.z, p.w);
}

// Moves the existing base corners and keeps the value for later corner points, so it works before
// or after setPoint.
void Surface3D::setMinY(double y)
{
    minY = y;
    if (!hasBase())
        return;
    for (size_t i = rows * cols; i < points.size(); ++i)
        points[i]->y = y;
}

void Surface3D::transform(const Matrix* m)
{
    // The model points stay untouched, so a new matrix starts from them and not from the last
    // picture.
    for (size_t i = 0; i < points.size(); ++i)
        *transformedPoints[i] = Basic3DMath::transform(*points[i], *m);
}

void Surface3D::homDiv()
{
    for (Point4D* p : transformedPoints)
        p->homDiv();
}

void Surface3D::findInvisibleEdges()
{
    if (!hasBase())
        return;
    const int n = int(rows * cols);
    const int c = int(cols);
    // The base corners come first, so the search below can compare just the first four entries.
    std::vector<int> kept = {n, n + 1, n + 2, n + 3, 0, c - 1, int(rows - 1) * c, n - 1};
    int farthest = 0;
    // After the camera's projection the smallest z is the farthest; on a tie the earlier corner
    // stays chosen.
    for (int i = 1; i < 4; ++i)
        if (transformedPoints[size_t(kept[size_t(i)])]->z <
            transformedPoints[size_t(kept[size_t(farthest)])]->z)
            farthest = i;
    // Without this corner, the edges that end in it count as not shown: two of the ring and one
    // upright. If it is n + 2, they are n + 3 to n + 2, n + 2 to n, and n + 2 to the surface
    // corner above it.
    kept.erase(kept.begin() + farthest);
    invisibleEdges.clear();
    // Each cell stored 8 indices, so the base edges start here: at 8 * 2 * 3 = 48 for 3 rows and 4
    // columns.
    const size_t first = size_t(8 * (rows - 1) * (cols - 1));
    for (size_t k = first; k + 1 < indices.size(); k += 2)
    {
        const bool shown = std::find(kept.begin(), kept.end(), indices[k]) != kept.end() &&
                           std::find(kept.begin(), kept.end(), indices[k + 1]) != kept.end();
        if (!shown)
        {
            invisibleEdges.push_back(int(k));
            invisibleEdges.push_back(int(k + 1));
        }
    }
}

void Surface3D::draw(wxDC& dc, int, int height)
{
    findInvisibleEdges();
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    auto hidden = [this](size_t i) {
        return std::find(invisibleEdges.begin(), invisibleEdges.end(), int(i)) != invisibleEdges.end();
    };
    // Hairlines without antialiasing, as a plain device context draws them: antialiased strokes of a
    // large table cost several frames.
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    // The device context may have no graphics context. Where it has one, its mode is put back at
    // the end for whatever is drawn next.
    const wxAntialiasMode mode = gc ? gc->GetAntialiasMode() : wxANTIALIAS_NONE;
    if (gc)
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
    for (size_t i = 1; i < indices.size(); i += 2)
    {
        // i is the second index of its edge and i / 2 the number of the edge: i = 3 belongs to
        // edge 1.
        if (repeated[i / 2] || hidden(i))
            continue;
        dc.DrawLine(surfacePixel(transformedPoints[size_t(indices[i])], height),
                    surfacePixel(transformedPoints[size_t(indices[i - 1])], height));
    }
    if (gc)
        gc->SetAntialiasMode(mode);
}

// ---- axes

Axis3D::Axis3D()
{
    createPoints(Point4D(0, 0, 0, 1));
    createIndicies();
    createColors();
}

void Axis3D::createPoints(const Point4D& p)
{
    clearPoints();
    points.push_back(new Point4D(p.x, p.y, p.z, p.w));
    points.push_back(new Point4D(p.x + 1, p.y, p.z, 1));
    points.push_back(new Point4D(p.x, p.y + 1, p.z, 1));
    points.push_back(new Point4D(p.x, p.y, p.z + 1, 1));
}

void Axis3D::createIndicies()
{
    indices = {0, 1, 0, 2, 0, 3};
}

void Axis3D::createColors()
{
    colours.assign(3, wxColour(255, 255, 255));
}

// Rebuilds all four points, which also takes the axes back to length 1, so setAxisLength comes
// after it.
void Axis3D::setCenter(const Point4D& p)
{
    createPoints(p);
}

// v is the coordinate at which the axis ends, not a distance from the centre: with the centre at x
// = -0.5, a v of 0.5 gives a line of length 1.
void Axis3D::setAxisLength(Axis a, double v)
{
    switch (a)
    {
    case AXIS_X:
        points[1]->x = v;
        break;
    case AXIS_Y:
        points[2]->y = v;
        break;
    case AXIS_Z:
        points[3]->z = v;
        break;
    }
}

void Axis3D::draw(wxDC& dc, int, int height)
{
    if (!visible || indices.size() < 2)
        return;
    for (size_t j = 0; j < 3; ++j)
    {
        dc.SetPen(wxPen(colours[j], 1, wxPENSTYLE_SOLID));
        dc.DrawLine(linePixel(points[size_t(indices[2 * j])], height),
                    linePixel(points[size_t(indices[2 * j + 1])], height));
    }
}

// ---- markers

Marker3D::Marker3D(const Point3D& pos, const Point3D& base, int s, MarkerType t, wxColour c, bool lines)
{
    init(pos, base, s, t, c, lines);
}

void Marker3D::init(const Point3D& pos, const Point3D& base, int s, MarkerType t, wxColour c, bool lines)
{
    size = s;
    colour = c;
    type = t;
    drawLines = lines;
    // Point 0 is the marker's foot at base height and point 1 the marker itself. Points 2 and 3
    // lie at the foot's height, moved to base.z and to base.x; draw joins point 0 to each of the
    // others.
    points.push_back(new Point4D(pos.x, base.y, pos.z, 1));
    points.push_back(new Point4D(pos.x, pos.y, pos.z, 1));
    points.push_back(new Point4D(pos.x, base.y, base.z, 1));
    points.push_back(new Point4D(base.x, base.y, pos.z, 1));
}

void Marker3D::draw(wxDC& dc, int, int height)
{
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    if (drawLines)
        for (size_t i = 1; i < 4; ++i)
            dc.DrawLine(linePixel(points[0], height), linePixel(points[i], height));
    const int cx = int(points[1]->x);
    // Truncates y before turning it, as surfacePixel does, so a marker on a surface point lands on
    // the same pixel.
    const int cy = height - int(points[1]->y);
    const int r = size;
    if (type == MARKER_CROSS)
    {
        wxPen pen = dc.GetPen();
        pen.SetWidth(2);
        dc.SetPen(pen);
        // Four diagonal strokes that leave the centre open: with the centre at 50 and r = 5 this
        // one runs from 45 to 49.
        dc.DrawLine(cx - r, cy - r, cx - 1, cy - 1);
        dc.DrawLine(cx + r, cy - r, cx + 1, cy - 1);
        dc.DrawLine(cx - r, cy + r, cx - 1, cy + 1);
        dc.DrawLine(cx + r, cy + r, cx + 1, cy + 1);
    }
    else
    {
        dc.DrawEllipse(cx - r, cy - r, 2 * r, 2 * r);
    }
}

// ---- trail

void Trail3D::addTrailPoint(const Point3D& p)
{
    if (!enabled)
        return;
    const size_t limit = size_t(std::clamp(maxLength, 1, MaxLength));
    // The newest point is at the front, so the oldest ones go. A reduced maxLength takes effect
    // here, at the next point.
    while (history.size() >= limit)
        history.pop_back();
    // Hundredths of a coordinate unit: a sensitivity of 2 asks for a step of more than 0.02 in x
    // or in z. A change in y alone adds no point.
    const double least = sensitivity / 100.0;
    if (history.empty() || std::fabs(history.front().x - p.x) > least ||
        std::fabs(history.front().z - p.z) > least)
        history.push_front(p);
    // Done even when no point was added, because a render leaves pixels in points; history keeps
    // the model coordinates.
    rebuildPoints();
}

void Trail3D::rebuildPoints()
{
    clearPoints();
    for (const Point3D& h : history)
        points.push_back(new Point4D(h.x, h.y, h.z, 1));
}

void Trail3D::clear()
{
    history.clear();
    clearPoints();
}

void Trail3D::draw(wxDC& dc, int, int height)
{
    if (!enabled)
        return;
    const wxPen pen = dc.GetPen();
    const wxBrush brush = dc.GetBrush();
    dc.SetPen(wxPen(trailColour, lineWidth, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(trailColour, wxBRUSHSTYLE_SOLID));
    // Joins neighbours in time, so a trail of one point draws nothing.
    for (size_t i = 1; i < points.size(); ++i)
        dc.DrawLine(linePixel(points[i - 1], height), linePixel(points[i], height));
    dc.SetPen(pen);
    dc.SetBrush(brush);
}
