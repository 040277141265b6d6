// The pie, polar and parametric charts and the surface renderer of the plot engine.
#include "rtdatastat/ui/RTPlotter.h"

#include "drawing/wxAgg2.h"
#include "tests/drawing/GoldenImage.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>

#include <cmath>

namespace {
double constantRadius(double)
{
    return 1;
}
double zero(double)
{
    return 0;
}
double cosine(double t)
{
    return std::cos(t);
}
double sine(double t)
{
    return std::sin(t);
}
// The same height everywhere, so a surface made from it has a height range of 0.
double flat(double, double)
{
    return 3;
}
double bowl(double x, double y)
{
    return (x * x + y * y) / 4;
}

// Runs the given callback on a plotter that paints into a white 400 by 300 bitmap and returns the
// picture. The plotter lives only inside this call, so checks of its state belong in the callback.
// The bitmap is taken out of the DC before it is converted, since its pixels can be read reliably
// only then.
wxImage draw(const std::function<void(RTPlotter&)>& paint)
{
    wxBitmap bitmap(400, 300, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    RTPlotter p(&dc, nullptr);
    p.SetViewPortSize(400, 300);
    paint(p);
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}
} // namespace

TEST(RTPlotterCharts, PieLegendSlicesAndPiesThatCannotBe)
{
    DoubleArray values;
    for (double v : {1.0, 1.0, 2.0})
        values.Add(v);
    // The shares are taken of the sum 1 + 1 + 2 = 4, so 1 gives 25 % and 2 gives 50 %. With no
    // names passed, entries are called Data and numbered from 1.
    const wxArrayString legend = RTPlotter::PieLegend(values, wxArrayString());
    ASSERT_EQ(legend.size(), 3u);
    EXPECT_EQ(legend[0], "Data 1(1.000, 25.00 %)");
    EXPECT_EQ(legend[2], "Data 3(2.000, 50.00 %)");
    const std::vector<wxColour> colours{wxColour(80, 150, 255), wxColour(255, 120, 0), wxColour(0, 160, 60)};
    const wxImage pie = draw([&](RTPlotter& p) { p.DrawPiechart(values, colours, wxArrayString()); });
    EXPECT_TRUE(golden::MatchesGolden(pie, "plotter_pie", {8, 400}));

    // A sum of 0 or a single colour for two values draws nothing.
    DoubleArray none;
    none.Add(0.0);
    none.Add(0.0);
    for (const auto& c :
         {std::make_pair(none, colours), std::make_pair(values, std::vector<wxColour>{colours[0]})})
    {
        // Starts as true so that the check below also fails if the callback never runs.
        bool drew = true;
        draw([&](RTPlotter& p) {
            p.DrawPiechart(c.first, c.second, wxArrayString());
            drew = p.m_canvas != nullptr;
        });
        EXPECT_FALSE(drew);
    }
}

TEST(RTPlotterCharts, PolarAndParametricRanges)
{
    draw([](RTPlotter& p) {
        // A radius of 1 over a full turn is the unit circle, which reaches 1 in x and -1 in y.
        p.DrawPolarPlot(constantRadius, 0, 2 * M_PI, 100);
        EXPECT_FLOAT_EQ(p.m_xMax, 1);
        EXPECT_FLOAT_EQ(p.m_yMin, -1);
        EXPECT_EQ(p.m_plotKind, 2);
        EXPECT_NE(p.m_canvas, nullptr);
    });
    draw([](RTPlotter& p) {
        p.DrawPolarPlot(constantRadius, 0, 1, 1);
        EXPECT_EQ(p.m_canvas, nullptr) << "one sample has no angle step";
        // Both refused calls use one plotter, so the canvas still being null shows that neither of
        // them got as far as making it.
        p.DrawPolarPlot(zero, 0, 1, 10);
        EXPECT_EQ(p.m_canvas, nullptr) << "a radius of 0 has no range";
    });
    RTPlotter p(nullptr, nullptr);
    p.SetViewPortSize(400, 300);
    p.CreateCanvas(-1);
    p.DrawParametricPlot(cosine, sine, 0, 2 * M_PI, 50, wxNullColour, "circle", false, wxNullColour);
    ASSERT_EQ(p.m_curves.size(), 1u);
    EXPECT_EQ(p.m_curves[0].m_label, "circle");
    // With 50 samples the step is about 0.13 radians, so a sample may miss the extreme by 0.064,
    // where the cosine is still 0.998. Hence the tolerance.
    EXPECT_NEAR(p.m_xMin, -1, 0.01);
    EXPECT_NEAR(p.m_yMax, 1, 0.01);
    // A parameter range from 1 to 1 is empty and adds no curve.
    p.DrawParametricPlot(cosine, sine, 1, 1, 50, wxNullColour, "none", false, wxNullColour);
    EXPECT_EQ(p.m_curves.size(), 1u);
}

TEST(SurfaceRenderer, ProjectionAndCells)
{
    const SurfaceRenderer top(0, 0, 40, 0, 0, 400, 300);
    EXPECT_EQ(top.m_sinTheta, 0);
    EXPECT_EQ(top.m_cosTheta, 1);
    // The origin lands in the middle of the picture. One unit of x then moves the point 35.02
    // pixels down and one unit of y the same distance to the right.
    const wxRealPoint origin = top.projectPoint(0, 0, 0);
    EXPECT_NEAR(origin.x, 200, 1e-3);
    EXPECT_NEAR(origin.y, 150, 1e-3);
    const wxRealPoint x = top.projectPoint(1, 0, 0);
    EXPECT_NEAR(x.x, 200, 1e-3);
    EXPECT_NEAR(x.y, 185.02, 0.01);
    const wxRealPoint y = top.projectPoint(0, 1, 0);
    EXPECT_NEAR(y.x, 235.02, 0.01);
    EXPECT_NEAR(y.y, 150, 1e-3);

    wxAgg2 canvas(400, 300, wxColour(0, 0, 0, 0));
    SurfaceRenderer r(20, 10, 40, 0, 0, 400, 300);
    r.SetFunction(flat);
    r.SetLimits(0, 0, 2, 2);
    EXPECT_EQ(r.RenderSurface(&canvas), 16u);
    r.SetDensity(0);
    EXPECT_EQ(r.RenderSurface(&canvas), 0u);
    QuorMatrix<double> table(2, 4, 5.0);
    wxArrayInt rows, cols;
    for (int v : {10, 20, 30})
        rows.Add(v);
    for (int v : {1, 2, 3, 4})
        cols.Add(v);
    // Three row values and four column values bound (3 - 1) * (4 - 1) = 6 cells. All are counted
    // although the table holds 8 values where the axes call for 12.
    EXPECT_EQ(r.Render3DTable(&canvas, table, rows, cols, 0, 10), 6u) << "a table smaller than its axes";
    EXPECT_EQ(SurfaceRenderer::Ramp(0), wxColour(255, 0, 0));
    EXPECT_EQ(SurfaceRenderer::Ramp(63), wxColour(255, 253, 0));

    const wxImage surface = draw([](RTPlotter& p) {
        p.SetCameraPos(30, 20, 0);
        // Over these limits the bowl rises from 0 in the middle to (16 + 16) / 4 = 8 at the
        // corners.
        p.Render3DFunc(bowl, -4, 4, -4, 4);
        EXPECT_EQ(p.m_plotKind, 3);
    });
    EXPECT_TRUE(golden::MatchesGolden(surface, "plotter_surface", {8, 400}));
}
