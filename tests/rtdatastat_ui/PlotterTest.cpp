// The plot engine: layout, binning, the value box, the pixel and value mapping and a histogram picture.
#include "rtdatastat/ui/RTPlotter.h"

#include "common/DirHelper.h"
#include "drawing/wxAgg2.h"
#include "tests/drawing/GoldenImage.h"

#include <gtest/gtest.h>

#include <cmath>

#include <wx/dcmemory.h>

TEST(RTPlotter, LayoutOfANewPlotter)
{
    // Neither a DC nor a window is needed to work out the layout; the canvas alone is enough.
    RTPlotter p(nullptr, nullptr);
    p.SetViewPortSize(400, 300);
    p.CreateCanvas(-1);
    EXPECT_FLOAT_EQ(p.m_fontSize, 15);
    p.GetRectSize();
    // The area runs from 20.4 to 380 across and from 25 to 260 down, which leaves 20 pixels at the
    // right and 40 at the bottom.
    EXPECT_NEAR(p.m_plotRect.x, 20.4, 1e-9);
    EXPECT_NEAR(p.m_plotRect.y, 25, 1e-9);
    EXPECT_NEAR(p.m_plotRect.width, 359.6, 1e-9);
    EXPECT_NEAR(p.m_plotRect.height, 235, 1e-9);
    // The font size is set anew by each call: 20 leads to 40, and 10 brings back the 15 that -1
    // gave.
    p.CreateCanvas(20);
    EXPECT_FLOAT_EQ(p.m_fontSize, 40);
    p.CreateCanvas(10);
    EXPECT_FLOAT_EQ(p.m_fontSize, 15);
    // Division counts below 1 are raised to 1, whether 0 or negative.
    p.SetAxisDivision(0, -3);
    EXPECT_EQ(p.m_yDivisions, 1);
    EXPECT_EQ(p.m_xDivisions, 1);
    // The ends may come in either order; the smaller one is stored as the start.
    p.SetSelection(5, 2);
    EXPECT_EQ(p.m_selStart, 2);
    EXPECT_EQ(p.m_selEnd, 5);
}

TEST(RTPlotter, HistogramBinsKeepTheValuesJustOutsideTheRange)
{
    const double values[] = {0, 1, 1, 2, 10};
    // Each bin is 2 wide. 0, 1 and 1 fall into the first and 2 opens the second, while 10, the
    // upper limit itself, is counted in the last bin and not in a sixth.
    EXPECT_EQ(RTPlotter::Bin(5, values, 0, 10, 5), (std::vector<unsigned>{3, 1, 0, 0, 1}));
    const double edges[] = {-1, 11, -2.5, 12};
    // -1 and 11 lie less than a bin width outside the range and go to the edge bins. -2.5 is
    // further out, and 12 is exactly one width above the limit; both are dropped.
    EXPECT_EQ(RTPlotter::Bin(4, edges, 0, 10, 5), (std::vector<unsigned>{1, 0, 0, 0, 1}));
    // An empty range has no bin width to divide by, so the counts stay 0.
    EXPECT_EQ(RTPlotter::Bin(5, values, 10, 10, 5), (std::vector<unsigned>{0, 0, 0, 0, 0}));
}

TEST(RTPlotter, MappingAndTheValueBox)
{
    RTPlotter p(nullptr, nullptr);
    p.SetViewPortSize(400, 300);
    p.CreateCanvas(-1);
    // Preset to 7 so that the zeros below prove the outputs are written even when the call fails.
    double x = 7, y = 7;
    EXPECT_FALSE(p.GetXYValue(100, 100, x, y)) << "nothing drawn yet";
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    p.SetViewPortLimits(0, 2, 0, 0.5);
    p.GetRectSize();
    // Drawing the axes sets the plot kind, and the mapping calls that follow work on the limits
    // and the rectangle fixed just before.
    p.DrawAxes();
    EXPECT_EQ(p.m_plotKind, 1);
    double px, py;
    // Pixel rows grow downwards, so the largest y value, 0.5, belongs to the top edge and the
    // smallest x to the left edge.
    ASSERT_TRUE(p.GetXYPos(0, 0.5, px, py));
    EXPECT_DOUBLE_EQ(px, p.m_plotRect.x);
    EXPECT_DOUBLE_EQ(py, p.m_plotRect.y);
    EXPECT_FALSE(p.GetXYPos(2.1, 0.2, px, py));
    ASSERT_TRUE(p.GetXYPos(1.5, 0.25, px, py));
    p.m_xUnit = "ms";
    p.m_yFormat = "%.2g"; // the pointer sits on whole pixels
    p.SetMousePos(wxPoint(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))));
    const wxString text = p.ValueText();
    // Only the start is compared, because the rounded pixel can add further digits to x, which has
    // no short format set here.
    EXPECT_TRUE(text.StartsWith("x = 1.5")) << text;
    EXPECT_TRUE(text.Contains(" ms, y = 0.25")) << text;
    p.m_showXLabels = p.m_showYLabels = false;
    EXPECT_TRUE(p.ValueText().empty());
    p.m_showXLabels = true;
    p.SetSelection(0.5, 1.5);
    // The selection adds a second line with its length, 1.5 - 0.5 = 1, in the unit of the x axis.
    EXPECT_TRUE(p.ValueText().EndsWith("\nSelection:1 ms")) << p.ValueText();
    p.SetMousePos(wxPoint(0, 0));
    EXPECT_TRUE(p.ValueText().empty()) << "outside the plot area";
}

TEST(RTPlotter, HistogramWithCurvesPicture)
{
    wxBitmap bitmap(400, 300, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    RTPlotter p(&dc, nullptr);
    p.SetViewPortSize(400, 300);
    p.CreateCanvas(-1);
    p.m_barColour = wxColour(102, 153, 204, 208);
    p.SetViewPortLimits(0, 10, 0, 1);
    const double values[] = {0, 1, 1, 2, 10, 4, 4.5, 5, 5.5, 6};
    // The bins are 2 wide. The first holds 0, 1 and 1, which is 3 of 10 values and gives a bar of
    // 0.3. The y limit set before stays at 1.
    p.DrawHistogram(10, values, 0, 10, 5, true, true);
    EXPECT_FLOAT_EQ(p.m_yMax, 1);
    RealPointArray curve;
    // A parabola that is 0 at both ends and 0.04 * 5 * 5 = 1 at its top, so it just reaches the
    // upper y limit.
    for (int i = 0; i <= 10; ++i)
        curve.Add(wxRealPoint(i, 0.04 * i * (10 - i)));
    p.AddCurve(curve, wxColour(255, 0, 0), "Without filtering", false, wxNullColour);
    ASSERT_EQ(p.m_curves.size(), 1u);
    EXPECT_EQ(p.m_curves[0].m_yMax, 1.0);
    // The curves must be drawn while the bitmap is still selected into the DC.
    p.DrawCurves(false, false);
    dc.SelectObject(wxNullBitmap);
    // Bars of 0.3 of the height: the first bar's middle is bar colour, above it plot white.
    const wxImage image = bitmap.ConvertToImage();
    // At 0.15 of the width the column stands for x = 1.5, inside the first bar, which covers 0 to
    // 2.
    const int bx = static_cast<int>(p.m_plotRect.x + p.m_plotRect.width * 0.15);
    const int bottom = static_cast<int>(p.m_plotRect.y + p.m_plotRect.height);
    // The bar colour with its alpha of 208 over white comes to about 130 in red and 213 in blue,
    // so it meets this check and the next.
    EXPECT_LT(image.GetRed(bx, bottom - 10), 200) << "inside the first bar";
    EXPECT_GT(image.GetBlue(bx, bottom - 10), image.GetRed(bx, bottom - 10)) << "in the bar colour";
    EXPECT_EQ(image.GetRed(bx, bottom - static_cast<int>(0.55 * p.m_plotRect.height)), 255) << "above it";
    EXPECT_TRUE(golden::MatchesGolden(image, "plotter_histogram", {8, 400}));
}

static double namedSine(double x)
{
    return std::sin(x);
}

static double namedSquare(double x)
{
    return x * x;
}

TEST(RTPlotter, ANamedFunctionIsSampledOnePointPerPixelColumnAndSetsTheLimits)
{
    // Functions are registered on the class and not on a plotter, so this can happen before any
    // plotter exists.
    RTPlotter::AddFunction("sine", namedSine);
    RTPlotter p(nullptr, nullptr);
    p.SetViewPortSize(400, 300);
    p.CreateCanvas(-1);
    // A null colour and an empty label ask for the defaults, the foreground colour and the
    // function's name. The y limits come from the samples.
    p.AddCurve("sine", 0, 6.283, wxNullColour, "", false, wxNullColour);
    ASSERT_EQ(p.m_curves.size(), 1u) << "plot area of 359.6 pixels";
    const Curve& c = p.m_curves[0];
    EXPECT_EQ(c.count(), 359u);
    EXPECT_EQ(c.m_x.front(), 0);
    EXPECT_NEAR(c.m_x.back(), 6.283, 1e-9);
    EXPECT_EQ(c.m_name, "sine");
    EXPECT_EQ(c.m_label, "sine") << "no label given: the function's name";
    EXPECT_EQ(c.m_colour, p.m_fgColour);
    // The 359 samples are about 0.0176 apart, so the nearest one misses a peak by at most 0.0088,
    // far too little to exceed the tolerance.
    EXPECT_NEAR(p.m_yMin, -1, 1e-3);
    EXPECT_NEAR(p.m_yMax, 1, 1e-3);
    EXPECT_FLOAT_EQ(p.m_xMax, 6.283f);

    // Neither an unknown name nor too narrow a plot area adds a curve, so the count stays at 1.
    p.AddCurve("no such function", 0, 1, wxNullColour, "", false, wxNullColour);
    p.SetViewPortSize(21, 300); // a plot area under 2 pixels wide
    p.AddCurve("sine", 0, 1, wxNullColour, "", false, wxNullColour);
    EXPECT_EQ(p.m_curves.size(), 1u);
}

TEST(RTPlotter, ANamedFunctionIsDrawnBetweenItsTwoLimits)
{
    RTPlotter::AddFunction("square", namedSquare);
    RTPlotter::AddFunction("square", namedSquare); // registering again replaces it
    wxBitmap bitmap(400, 300, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    RTPlotter p(&dc, nullptr);
    p.SetViewPortSize(400, 300);
    p.CreateCanvas(-1);
    p.AddCurve("square", -2, 2, wxColour(255, 0, 0), "x squared", false, wxNullColour);
    ASSERT_EQ(p.m_curves.size(), 1u);
    EXPECT_EQ(p.m_curves[0].m_label, "x squared");
    EXPECT_FLOAT_EQ(p.m_xMin, -2);
    EXPECT_FLOAT_EQ(p.m_xMax, 2);
    EXPECT_NEAR(p.m_yMin, 0, 1e-3);
    EXPECT_FLOAT_EQ(p.m_yMax, 4);
    p.DrawCurves(true, false);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    // Red where the curve passes, mapped over the plot area the curves were drawn in.
    const wxRealRect R = p.m_plotRect;
    // Maps a point in plot values to pixels, y turned over, and looks for red in the 7 by 7 pixels
    // around it. The point (1, 1), for example, lies (1 + 2) / 4 = 0.75 of the width from the left
    // and (4 - 1) / 4 = 0.75 of the height from the top. The colour bounds admit softened line
    // edges but not white, whose green is 255.
    auto redNear = [&](double x, double y) {
        const double px = R.x + R.width * (x - p.m_xMin) / (p.m_xMax - p.m_xMin);
        const double py = R.y + R.height * (p.m_yMax - y) / (p.m_yMax - p.m_yMin);
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
            {
                const int ix = static_cast<int>(px) + dx, iy = static_cast<int>(py) + dy;
                // The searched square can hang over the edge of the picture, where no pixel may be
                // read.
                if (ix >= 0 && iy >= 0 && ix < image.GetWidth() && iy < image.GetHeight() &&
                    image.GetRed(ix, iy) > 180 && image.GetGreen(ix, iy) < 120)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(redNear(0, 0));
    EXPECT_TRUE(redNear(1, 1));
    EXPECT_TRUE(redNear(-1.5, 2.25));
    // The function reaches 3 only near x = 1.73 and x = -1.73, far outside the searched square.
    EXPECT_FALSE(redNear(0, 3)) << "nothing drawn where the function does not pass";
}
