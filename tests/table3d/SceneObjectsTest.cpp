// The drawables of the 3-D view: the surface's points, line list, floor and hidden far corner; the axis
// ends; marker strokes and circles as pixels on a memory canvas; the trail's sensitivity and length.
#include "widgets/table3d/Objects3D.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

namespace {
/// A black memory canvas to draw on and probe.
struct Canvas
{
    explicit Canvas(int w = 200, int h = 100) : bitmap(w, h, 24)
    {
        dc.SelectObject(bitmap);
        // Clear paints with the background brush, so the brush has to be set first.
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
    }
    wxColour at(int x, int y)
    {
        wxColour c;
        dc.GetPixel(x, y, &c);
        return c;
    }
    /// The canvas antialiases: a pixel is lit when any channel rises clearly above black.
    bool lit(int x, int y)
    {
        const wxColour c = at(x, y);
        return c.Red() > 60 || c.Green() > 60 || c.Blue() > 60;
    }
    /// Mostly the colour: its strong channels strong, its dark ones dark.
    bool near(int x, int y, const wxColour& want)
    {
        const wxColour c = at(x, y);
        const int got[3] = {c.Red(), c.Green(), c.Blue()};
        const int ref[3] = {want.Red(), want.Green(), want.Blue()};
        // Channels of want above 127 need at least 110 here, the others at most 90. Against red,
        // (200, 40, 40) passes, while a faint edge pixel such as (100, 0, 0) fails although lit()
        // accepts it.
        for (int i = 0; i < 3; ++i)
            if (ref[i] > 127 ? got[i] < 110 : got[i] > 90)
                return false;
        return true;
    }
    // Has to stay declared before dc: members are destroyed in reverse order, so the dc lets go of
    // the bitmap while it still exists.
    wxBitmap bitmap;
    wxMemoryDC dc;
};
} // namespace

// The six surface points are numbered row by row (row * 3 + column). One floor point for each
// corner follows: 6 for (0, 0), 7 for (0, 2), 8 for (1, 0) and 9 for (1, 2).
TEST(SceneObjects, SurfaceOfTwoByThreeListsCellAndFloorEdges)
{
    Surface3D s(2, 3);
    EXPECT_EQ(s.getPoints().size(), 10u);
    EXPECT_EQ(s.getTransformedPoints().size(), 10u);
    // Two ints make one line. The first 16 are the four edges of both cells, so the shared edge
    // 1-4 is listed twice; positions 16 to 23 outline the floor and 24 to 31 join each floor point
    // to its corner. The order matters because invisible edges are given as positions in this
    // list.
    const std::vector<int> expected = {4, 1, 1, 0, 0, 3, 3, 4, 5, 2, 2, 1, 1, 4, 4, 5,
                                       6, 7, 7, 9, 9, 8, 8, 6, 6, 0, 7, 2, 8, 3, 9, 5};
    EXPECT_EQ(s.getIndices(), expected);

    // A single row or column has no cell, so it gets neither floor points nor lines, and render
    // has to cope with an empty list.
    for (auto [rows, cols] : {std::pair{1u, 5u}, std::pair{5u, 1u}})
    {
        Surface3D line(rows, cols);
        EXPECT_EQ(line.getPoints().size(), 5u);
        EXPECT_TRUE(line.getIndices().empty());
        line.setMinY(3);
        for (Point4D* p : line.getPoints())
            EXPECT_EQ(p->y, 0);
        Canvas c;
        const Matrix identity;
        line.render(c.dc, 200, 100, &identity);
        EXPECT_FALSE(c.lit(0, 99));
    }
}

TEST(SceneObjects, CornersCarryTheirFloorCopies)
{
    Surface3D s(2, 3);
    s.setMinY(-1);
    s.setPoint(1, 2, Point4D(0.5, 7, 0.25, 1));
    const Point4D* floor = s.getPoint(9u);
    EXPECT_EQ(floor->x, 0.5);
    EXPECT_EQ(floor->y, -1);
    EXPECT_EQ(floor->z, 0.25);
    EXPECT_EQ(s.getPoint(1, 2)->y, 7);
    s.setPoint(0, 1, Point4D(3, 3, 3, 1));
    for (unsigned i = 6; i < 10; ++i)
        EXPECT_NE(s.getPoint(i)->x, 3) << i;
    s.setMinY(4);
    EXPECT_EQ(s.getPoint(9u)->y, 4);
    EXPECT_EQ(s.getPoint(1, 2)->y, 7);
    // setSize starts over even when the size is unchanged: floor level and heights return to 0, so
    // setMinY and setPoint have to be called again after it.
    s.setSize(2, 3);
    EXPECT_EQ(s.getMinY(), 0);
    EXPECT_EQ(s.getPoint(1, 2)->y, 0);
}

TEST(SceneObjects, TheFarthestFloorCornerHidesItsThreeEdgesFirstTieWins)
{
    Surface3D s(2, 3);
    const double z[4] = {1.8, 1.7, 1.7, 1.9};
    const unsigned corners[4][2] = {{0, 0}, {0, 2}, {1, 0}, {1, 2}};
    for (int i = 0; i < 4; ++i)
        s.setPoint(corners[i][0], corners[i][1], Point4D(0, 0, z[i], 1));
    Matrix identity;
    s.transform(&identity);
    s.findInvisibleEdges();
    // Pairs (n, n+1) at 16, (n+1, n+3) at 18 and (n+1, cols-1) at 26.
    EXPECT_EQ(s.getInvisibleEdges(), (std::vector<int>{16, 17, 18, 19, 26, 27}));
}

TEST(SceneObjects, AxisEndsAreCoordinatesNotLengths)
{
    Axis3D axes;
    axes.setCenter(Point4D(1, 1, 1, 1));
    axes.setAxisLength(Axis3D::AXIS_Y, 2.5);
    const Point4D* yEnd = axes.getPoints()[2];
    EXPECT_EQ(yEnd->x, 1);
    // Measured from the centre at 1, a length of 2.5 would end at 3.5. The value is taken as the
    // end's own y instead.
    EXPECT_EQ(yEnd->y, 2.5);
    EXPECT_EQ(yEnd->z, 1);
    EXPECT_EQ(axes.getPoints()[1]->x, 2);
    axes.setAxisLength(Axis3D::Axis(7), 9);
    EXPECT_EQ(axes.getPoints()[3]->z, 2);
}

TEST(SceneObjects, MarkersDrawTheirCrossStrokesAndCircle)
{
    const Matrix identity;
    {
        Canvas c;
        // Device row = height - y: a point at y 50 of 100 is centred on row 50.
        Marker3D cross(Point3D(100, 50, 0), Point3D(0, 0, 0), 5, Marker3D::MARKER_CROSS, *wxRED, false);
        cross.render(c.dc, 200, 100, &identity);
        for (auto [x, y] : {std::pair{96, 46}, std::pair{104, 46}, std::pair{96, 54}, std::pair{104, 54}})
            EXPECT_TRUE(c.near(x, y, *wxRED)) << x << "," << y;
        // Between the strokes and outside the square nothing is drawn.
        for (auto [x, y] : {std::pair{105, 50}, std::pair{95, 50}, std::pair{100, 45}, std::pair{108, 50}})
            EXPECT_FALSE(c.lit(x, y)) << x << "," << y;
    }
    {
        Canvas c;
        Marker3D circle(Point3D(100, 50, 0), Point3D(0, 0, 0), 5, Marker3D::MARKER_CIRCLE, *wxGREEN, false);
        circle.render(c.dc, 200, 100, &identity);
        EXPECT_TRUE(c.near(100, 50, *wxGREEN));
        EXPECT_TRUE(c.near(97, 50, *wxGREEN));
        EXPECT_FALSE(c.lit(93, 50));
        EXPECT_FALSE(c.lit(100, 57));
    }
    {
        Canvas c;
        // Drop lines from the foot (x, floor, z) to the point and to the two back edges.
        Marker3D dropped(Point3D(100, 80, 0), Point3D(20, 10, 0), 2, Marker3D::MARKER_CIRCLE, *wxBLUE, true);
        // The point lands on row 20 (100 - 80) and its foot on row 90 (100 - 10). The first probe
        // lies between them on column 100, the second on row 90, half-way from x 100 to the edge
        // at x 20.
        dropped.render(c.dc, 200, 100, &identity);
        EXPECT_TRUE(c.near(100, 50, *wxBLUE)) << "the vertical drop line";
        EXPECT_TRUE(c.near(60, 90, *wxBLUE)) << "the line to the back edge";
    }
}

TEST(SceneObjects, TrailKeepsPointsThatMovedSidewaysAndAtMostItsLength)
{
    Trail3D trail;
    trail.enabled = true;
    trail.maxLength = 10;
    trail.addTrailPoint(Point3D(1.00, 0, 2.00));
    // Only x and z count, so 9 in y adds nothing. A shift of 0.04 in both x and z is too small,
    // 0.06 in x is enough. Rejected points are not stored, so all three moves are compared with
    // the first point.
    const struct
    {
        Point3D p;
        bool added;
    } moves[] = {{{1.04, 0, 2.04}, false}, {{1.00, 9.0, 2.00}, false}, {{1.06, 0, 2.00}, true}};
    size_t expected = 1;
    for (const auto& m : moves)
    {
        trail.addTrailPoint(m.p);
        expected += m.added ? 1 : 0;
        EXPECT_EQ(trail.getHistory().size(), expected) << m.p.x << "," << m.p.y << "," << m.p.z;
    }
    EXPECT_EQ(trail.getPoints().size(), expected);
    EXPECT_EQ(trail.getPoints().front()->x, 1.06) << "newest first";

    Trail3D full;
    full.enabled = true;
    full.maxLength = 3;
    for (int i = 0; i < 3; ++i)
        full.addTrailPoint(Point3D(i, 0, 0));
    // The full trail holds 2, 1, 0. The oldest, 0, makes room, which leaves 5, 2, 1 with the
    // newest in front.
    full.addTrailPoint(Point3D(5, 0, 0));
    EXPECT_EQ(full.getHistory().size(), 3u);
    EXPECT_EQ(full.getHistory().back().x, 1);
    // A full trail gives up its oldest point even when the new one is rejected for not having
    // moved: 5, 2 remain.
    full.addTrailPoint(Point3D(5, 0, 0));
    EXPECT_EQ(full.getHistory().size(), 2u);

    // A length below 1 still bounds the trail.
    for (int length : {0, -5})
    {
        Trail3D odd;
        odd.enabled = true;
        odd.maxLength = length;
        for (int i = 0; i < 50; ++i)
            odd.addTrailPoint(Point3D(i, 0, 0));
        EXPECT_EQ(odd.getHistory().size(), 1u) << length;
    }
    Trail3D huge;
    huge.enabled = true;
    huge.maxLength = 1 << 30;
    for (int i = 0; i < 1200; ++i)
        huge.addTrailPoint(Point3D(i, 0, 0));
    EXPECT_EQ(huge.getHistory().size(), size_t(Trail3D::MaxLength));
}

TEST(SceneObjects, ADisabledTrailNeitherRecordsNorDrawsAndClearEmptiesIt)
{
    const Matrix identity;
    Trail3D trail;
    trail.enabled = true;
    trail.addTrailPoint(Point3D(10, 50, 0));
    trail.addTrailPoint(Point3D(150, 50, 0));
    {
        Canvas c;
        trail.render(c.dc, 200, 100, &identity);
        EXPECT_TRUE(c.near(80, 50, wxColour(0, 255, 255)) || c.near(80, 49, wxColour(0, 255, 255)));
    }
    trail.enabled = false;
    trail.addTrailPoint(Point3D(190, 50, 0));
    EXPECT_EQ(trail.getHistory().size(), 2u);
    {
        Canvas c;
        // Refused like the point before it, so the two old points are still held; the dark pixel
        // shows that render itself respects enabled.
        trail.addTrailPoint(Point3D(10, 50, 0));
        trail.render(c.dc, 200, 100, &identity);
        EXPECT_FALSE(c.lit(80, 50));
    }
    trail.clear();
    EXPECT_TRUE(trail.getHistory().empty());
    trail.enabled = true;
    trail.addTrailPoint(Point3D(1, 1, 1));
    EXPECT_EQ(trail.getHistory().size(), 1u);
}
