// The drawer's pen, brush and flat shapes on a real 2-D canvas: pixels read back before the swap.
#include "tests/drawing/GoldenImage.h"
#include "tests/opengl/GLTestSupport.h"

namespace {

using namespace gltest;

// Adds nothing to its base; it gives the suite its name. Each test gets a new fixture and so a new
// frame and canvas, and pen or brush state does not leak between tests.
class OpenGLDrawer2D : public GLTest
{
};

TEST_F(OpenGLDrawer2D, ANewDrawerOutlinesUntilTheBrushFills)
{
    auto* canvas = make<Canvas2D>();
    // Returns the drawing for one of the two cases. The inner lambda runs after the outer call has
    // ended, so it holds solid by value; a reference would dangle.
    auto rectangle = [](bool solid) {
        return [solid](OpenGLDrawer& d) {
            d.enableAA(false);
            d.setPen(*wxRED);
            d.setBrush(*wxGREEN);
            if (solid)
                d.setBrushStyle(wxBRUSHSTYLE_SOLID);
            // The half pixel puts the outline through pixel centres, so the left edge falls on
            // column 20 alone. The right edge is at 60.5, which leaves column 70 outside.
            d.drawRectangle(20.5, 20.5, 40, 30);
        };
    };
    const wxImage outline = frameOf(canvas, rectangle(false));
    ASSERT_TRUE(outline.IsOk());
    EXPECT_TRUE(near(outline, 20, 35, kRed));
    EXPECT_TRUE(near(outline, 40, 35, kBlack));
    const wxImage filled = frameOf(canvas, rectangle(true));
    EXPECT_TRUE(near(filled, 20, 35, kRed));
    EXPECT_TRUE(near(filled, 40, 35, kGreen));
    EXPECT_TRUE(near(filled, 70, 35, kBlack));
}

TEST_F(OpenGLDrawer2D, PensAndBrushesSetTheLineStippleAndPolygonMode)
{
    auto* canvas = make<Canvas2D>();
    frameOf(canvas, [](OpenGLDrawer& d) {
        // The pattern counts only for stippled styles; for the others GL keeps whatever was set
        // before.
        struct Case
        {
            long style;
            bool stippled;
            GLint pattern;
        };
        // Each pattern is a mask of 16 pixels along the line: 0xAAAA is every other pixel, 0xFF00
        // eight on and eight off. The transparent pen is a stipple with no bit set, so its lines
        // are issued but leave no pixel.
        for (const Case& c :
             {Case{wxPENSTYLE_SOLID, false, 0}, Case{wxPENSTYLE_DOT, true, 0xAAAA},
              Case{wxPENSTYLE_LONG_DASH, true, 0xFF00}, Case{wxPENSTYLE_SHORT_DASH, true, 0xF0F0},
              Case{wxPENSTYLE_DOT_DASH, true, 0xF2F2}, Case{wxPENSTYLE_TRANSPARENT, true, 0},
              Case{wxPENSTYLE_STIPPLE, false, 0}})
        {
            SCOPED_TRACE(c.style);
            d.setPen(wxPen(wxColour(255, 0, 0), 3, wxPenStyle(c.style)));
            // Width, style and colour come from the drawer, stipple and pattern from GL itself, so
            // the test sees both the remembered and the applied state.
            EXPECT_EQ(d.getPenWidth(), 3);
            EXPECT_EQ(d.getPenStyle(), c.style);
            EXPECT_EQ(d.getPenColor().red, 1.0f);
            EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE) == GL_TRUE, c.stippled);
            GLint pattern = -1;
            glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
            if (c.stippled)
            {
                EXPECT_EQ(pattern, c.pattern);
            }
        }
        d.setPenStipple(wxPENSTYLE_USER_DASH, 0x0F0F, 3);
        GLint pattern = 0, factor = 0;
        glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
        glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &factor);
        EXPECT_EQ(pattern, 0x0F0F);
        // A factor of 3 repeats each bit three times: the runs of four in 0x0F0F become runs of
        // twelve pixels.
        EXPECT_EQ(factor, 3);
        // A pen without data: black, width 0, no stipple.
        d.setPen(wxPen());
        EXPECT_EQ(d.getPenWidth(), 0);
        EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));

        // Two elements, as GL may report a front and a back mode; a single integer could be
        // overrun.
        GLint modes[2] = {};
        // A transparent brush switches polygons to outlines and a hatch back to filling, where the
        // polygon stipple cuts the pattern out.
        d.setBrush(*wxTRANSPARENT_BRUSH);
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], GL_LINE);
        d.setBrush(wxBrush(*wxBLUE, wxBRUSHSTYLE_CROSS_HATCH));
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], GL_FILL);
        EXPECT_EQ(d.getBrushColor().blue, 1.0f);
        EXPECT_TRUE(glIsEnabled(GL_POLYGON_STIPPLE));
        // Styles 107 to 109 and the solid brush draw without a stipple.
        d.setBrushStyle(108);
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
    });
}

TEST_F(OpenGLDrawer2D, HatchesAndStipplesMatchTheirPicture)
{
    auto* canvas = make<Canvas2D>(wxSize(240, 80));
    const long styles[] = {wxBRUSHSTYLE_BDIAGONAL_HATCH,  wxBRUSHSTYLE_CROSSDIAG_HATCH,
                           wxBRUSHSTYLE_FDIAGONAL_HATCH,  wxBRUSHSTYLE_CROSS_HATCH,
                           wxBRUSHSTYLE_HORIZONTAL_HATCH, wxBRUSHSTYLE_VERTICAL_HATCH};
    const wxImage image = frameOf(canvas, [&](OpenGLDrawer& d) {
        d.enableAA(false);
        d.setBrush(*wxWHITE);
        // With an invisible pen the squares show nothing but their fill.
        d.setPenStipple(wxPENSTYLE_TRANSPARENT);
        // Squares of 34 pixels every 39 leave gaps of 5; the last spans x 199 to 233 and still
        // fits the width of 240. The order of styles decides which hatch is in force afterwards.
        for (int i = 0; i < 6; ++i)
        {
            d.setBrushStyle(styles[i]);
            d.drawRectangle(4 + i * 39, 4, 34, 34);
        }
        // A stipple without a pattern keeps the one in force (the vertical hatch).
        d.setBrushStyle(wxBRUSHSTYLE_STIPPLE);
        d.drawRectangle(4, 42, 34, 34);
        // A polygon stipple is 32 by 32 bits, four bytes to a row. i / 4 is the row, and 0x55 and
        // 0xAA are shifted by one bit against each other, which gives a checkerboard of single
        // pixels.
        unsigned char checker[128];
        for (int i = 0; i < 128; ++i)
            checker[i] = (i / 4) % 2 ? 0xAA : 0x55;
        d.setBrushStyle(wxBRUSHSTYLE_STIPPLE, checker);
        d.drawRectangle(43, 42, 34, 34);
        d.setBrushStyle(wxBRUSHSTYLE_SOLID);
        d.drawRectangle(82, 42, 34, 34);
        // Dashed lines: dot, long dash, short dash, dot dash.
        d.setPen(*wxCYAN);
        const long pens[] = {wxPENSTYLE_DOT, wxPENSTYLE_LONG_DASH, wxPENSTYLE_SHORT_DASH,
                             wxPENSTYLE_DOT_DASH};
        for (int i = 0; i < 4; ++i)
        {
            d.setPenStipple(pens[i]);
            // Rows 44.5, 52.5, 60.5 and 68.5: the half keeps each line on one row of pixels.
            d.drawLine(122.f, 44.5f + i * 8, 236.f, 44.5f + i * 8);
        }
    });
    ASSERT_TRUE(image.IsOk());
    EXPECT_TRUE(golden::MatchesGolden(image, "brush_and_pen_styles"));
}

TEST_F(OpenGLDrawer2D, PerVertexColoursOfLinesAndPolygons)
{
    auto* canvas = make<Canvas2D>(wxSize(120, 80));
    // Copies of GL's current colour after each call, kept outside the drawing for the checks after
    // the frame.
    GLfloat afterThree[4], afterTwo[4], afterOne[4], afterMany[4];
    const wxImage image = frameOf(canvas, [&](OpenGLDrawer& d) {
        d.enableAA(false);
        // Without smooth shading a segment would take one colour and the blend from red to blue
        // would not appear.
        d.enableShading(true);
        d.setPen(*wxWHITE);
        d.setPenWidth(3);
        // Three colours: the segment is drawn in the current colour.
        d.drawLine(10.f, 10.5f, 110.f, 10.5f, {*wxRED, *wxGREEN, *wxBLUE});
        glGetFloatv(GL_CURRENT_COLOR, afterThree);
        // Two: shaded from red to blue, the pen current again.
        d.drawLine(10.f, 30.5f, 110.f, 30.5f, {*wxRED, *wxBLUE});
        glGetFloatv(GL_CURRENT_COLOR, afterTwo);
        RealPointArray triangle;
        triangle.Add(wxRealPoint(10, 50));
        triangle.Add(wxRealPoint(30, 50));
        triangle.Add(wxRealPoint(20, 70));
        // A single colour fills the polygon and stays current: afterOne reads green, not the white
        // pen.
        d.drawPolygon(triangle, {*wxGREEN});
        glGetFloatv(GL_CURRENT_COLOR, afterOne);
        // Two colours for three corners. Afterwards red and blue are both 1, which neither green
        // nor red could give, so the pen's white is current again.
        d.drawPolygon(triangle, {*wxGREEN, *wxRED});
        glGetFloatv(GL_CURRENT_COLOR, afterMany);
    });
    ASSERT_TRUE(image.IsOk());
    EXPECT_TRUE(near(image, 60, 10, RGB{255, 255, 255}));
    EXPECT_TRUE(near(image, 12, 30, kRed, 20));
    EXPECT_TRUE(near(image, 108, 30, kBlue, 20));
    // Halfway between x 10 and 110 red and blue each have half their strength, about 128.
    EXPECT_TRUE(near(image, 60, 30, RGB{128, 0, 128}, 20));
    EXPECT_EQ(afterThree[1], 1.0f);
    EXPECT_EQ(afterTwo[0], 1.0f);
    EXPECT_EQ(afterTwo[1], 1.0f);
    EXPECT_EQ(afterOne[0], 0.0f);
    EXPECT_EQ(afterOne[1], 1.0f);
    EXPECT_EQ(afterMany[0], 1.0f);
    EXPECT_EQ(afterMany[2], 1.0f);
}

TEST_F(OpenGLDrawer2D, TooFewPointsDrawNothing)
{
    auto* canvas = make<Canvas2D>();
    const wxImage image = frameOf(canvas, [](OpenGLDrawer& d) {
        // White pen and solid brush, so a stray pixel would show against the black.
        d.setPen(*wxWHITE);
        d.setBrushStyle(wxBRUSHSTYLE_SOLID);
        RealPointArray one, two;
        one.Add(wxRealPoint(10, 10));
        two.Add(wxRealPoint(10, 10));
        two.Add(wxRealPoint(60, 60));
        d.drawLine(one, false);
        // With the flag set even two points are too few; without it a single point is.
        d.drawLine(two, true);
        d.drawPolygon(two);
        // GL rejects point sizes of 0 and below as invalid, so these calls check that such values
        // pass without leaving a mark.
        d.setPointSize(0);
        d.setPointSize(-1);
    });
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(countNot(image, kBlack), 0u);
}

TEST_F(OpenGLDrawer2D, ShapesMatchTheirPicture)
{
    auto* canvas = make<Canvas2D>(wxSize(240, 120));
    const wxImage image = frameOf(canvas, [](OpenGLDrawer& d) {
        // Antialiasing is left as a new drawer has it, unlike in the tests that probe single
        // pixels with a tight tolerance.
        d.setPen(*wxWHITE);
        d.setBrush(wxColour(0, 128, 255));
        d.setBrushStyle(wxBRUSHSTYLE_SOLID);
        d.drawCircle(30, 30, 20);
        d.drawEllipse(80, 30, 25, 12);
        // The angles are radians: 1.5 is just under a quarter turn. (150, 40) lies 10 right and 10
        // below the centre, at 45 degrees and about 14 from it, well within the radius of 22.
        d.drawArc(wxRealPoint(140, 30), 22, 0, 1.5);
        d.drawFilledCircleSection(190, 30, 22, 3.5, 2.5);
        d.drawRoundedRectangle(10, 65, 60, 45, 10);
        // A corner radius of 0 is the limiting case and must still give a rectangle.
        d.drawRoundedRectangle(80, 65, 60, 45, 0);
        d.drawRotatedRectangle(160, 70, 50, 30, 30);
        d.setPointSize(3);
        d.drawPoint(230, 110);
    });
    ASSERT_TRUE(image.IsOk());
    EXPECT_TRUE(golden::MatchesGolden(image, "shapes"));
    // A pie slice of the lower right quarter (angles run clockwise on the canvas): inside filled, the
    // opposite quarter empty.
    EXPECT_TRUE(near(image, 150, 40, RGB{0, 128, 255}, 30));
    EXPECT_TRUE(near(image, 130, 20, kBlack));
}

TEST_F(OpenGLDrawer2D, TheRoundedRectanglesFourColoursBlendAlongItsEdges)
{
    auto* canvas = make<Canvas2D>(wxSize(140, 80));
    const wxImage image = frameOf(canvas, [](OpenGLDrawer& d) {
        d.enableAA(false);
        d.enableShading(true);
        d.setBrushStyle(wxBRUSHSTYLE_SOLID);
        // The colours go clockwise from the top left corner: red, green, blue, white.
        d.drawRoundedRectangle(20, 10, 100, 60, 10, {*wxRED, *wxGREEN, *wxBLUE, *wxWHITE});
    });
    ASSERT_TRUE(image.IsOk());
    // The probes lie a little inside the corners, so the neighbour's colour has begun to mix in:
    // 230 and 25 are about nine tenths red and one tenth green.
    EXPECT_TRUE(near(image, 32, 14, RGB{230, 25, 0}, 40));
    EXPECT_TRUE(near(image, 108, 14, RGB{25, 230, 0}, 40));
    EXPECT_TRUE(near(image, 108, 66, kBlue, 60));
    // Green alone is tested here, as it tells the white corner from its red and blue neighbours,
    // which have none.
    EXPECT_GT(at(image, 32, 66).g, 150);
}

TEST_F(OpenGLDrawer2D, TheGradientDiscRunsFromTopToBottomAndTurns)
{
    auto* canvas = make<Canvas2D>(wxSize(140, 70));
    const wxImage image = frameOf(canvas, [](OpenGLDrawer& d) {
        // Two discs of radius 30 about x 35 and x 105 that differ only in the angle, 0 and 90.
        d.drawGradientFilledCircle(*wxRED, *wxBLUE, 0, 35, 35, 30);
        d.drawGradientFilledCircle(*wxRED, *wxBLUE, 90, 105, 35, 30);
    });
    ASSERT_TRUE(image.IsOk());
    // The disc spans y 5 to 65, so 7 and 63 lie two pixels inside its ends, where the colours are
    // almost pure, and 35 is the even mix.
    EXPECT_TRUE(near(image, 35, 7, kRed, 30));
    EXPECT_TRUE(near(image, 35, 63, kBlue, 30));
    EXPECT_TRUE(near(image, 35, 35, RGB{128, 0, 128}, 30));
    // Turned by 90 degrees the red side lies on the right.
    EXPECT_TRUE(near(image, 133, 35, kRed, 30));
    EXPECT_TRUE(near(image, 77, 35, kBlue, 30));
}

TEST_F(OpenGLDrawer2D, ClippingKeepsDrawingInsideTheRectangle)
{
    auto* canvas = make<Canvas2D>();
    const wxImage image = frameOf(canvas, [](OpenGLDrawer& d) {
        d.setBrush(*wxWHITE);
        d.setBrushStyle(wxBRUSHSTYLE_SOLID);
        // The clip keeps x 30 to 70 and y 20 to 50 of a rectangle that covers the whole canvas.
        d.setClippingRect(wxRect(30, 20, 40, 30));
        d.drawRectangle(0, 0, 120, 80);
        d.clearClipping();
        // Lies wholly outside the former clip, so its white pixel at (105, 72) shows that clearing
        // took effect.
        d.drawRectangle(100, 70, 10, 5);
    });
    ASSERT_TRUE(image.IsOk());
    EXPECT_TRUE(near(image, 50, 35, RGB{255, 255, 255}));
    EXPECT_TRUE(near(image, 20, 35, kBlack));
    EXPECT_TRUE(near(image, 50, 60, kBlack));
    EXPECT_TRUE(near(image, 105, 72, RGB{255, 255, 255}));
}

} // namespace
