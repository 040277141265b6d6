// The glass highlight of a push button face and the painter interface: where the highlight lies, how
// it fades, and what it leaves on the canvas brush.
#include "drawing/wxAgg2.h"
#include "tests/drawing/GoldenImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

int alphaAt(const wxAgg2& canvas, unsigned x, unsigned y)
{
    return canvas.GetBuffer()[(static_cast<size_t>(y) * canvas.GetWidth() + x) * 4 + 3];
}

} // namespace

TEST(wxAgg2Glass, ButtonFaceHighlight)
{
    // The push button's values on a 100 × 24 face with corner radius 2: inset 0.96, highlight box
    // G = (1.92, 1.92, 96.16, 12), bottom arc of radius 100 about (50, −86.08).
    wxAgg2GlassEffects canvas(100, 30, wxColour(0, 0, 0, 0));
    canvas.DrawButtonGlass(wxRealRect(0, 0, 100, 24), 2, 1.0, 0.5, 0.04);

    const wxAggBrush& brush = *canvas.getBrush();
    EXPECT_EQ(brush.m_gradientRect, wxRealRect(1.92, 1.92, 96.16, 12));
    EXPECT_EQ(brush.GetGradientOrientation(), 90);
    EXPECT_NEAR(brush.GetColour().a * 255, 180, 1e-9);
    EXPECT_NEAR(brush.GetEndColour().a * 255, 10, 1e-9);
    EXPECT_EQ(brush.GetColour().r + brush.GetColour().g + brush.GetColour().b, 3);
    EXPECT_EQ(brush.GetStyle(), wxAggBrush::TRANSPARENT_FILL) << "the style is left alone";

    // The lower edge follows the arc: clear a pixel below it, painted a pixel above it.
    const wxRealPoint centre(50, -86.08);
    EXPECT_NEAR(circle_point_y(centre, 100, 50), 13.92, 1e-9);
    for (unsigned x : {10u, 25u, 50u, 75u, 90u})
    {
        const double edge = circle_point_y(centre, 100, x + 0.5);
        EXPECT_GT(alphaAt(canvas, x, static_cast<unsigned>(std::floor(edge)) - 1), 0) << x;
        EXPECT_EQ(alphaAt(canvas, x, static_cast<unsigned>(std::ceil(edge))), 0) << x;
    }
    // Above the inset nothing is painted (row 1 only grazed); down the middle the white fades from 180
    // toward 10.
    EXPECT_EQ(alphaAt(canvas, 50, 0), 0);
    EXPECT_LT(alphaAt(canvas, 50, 1), 20);
    EXPECT_NEAR(alphaAt(canvas, 50, 3), 180 - 170 * (3.5 - 1.92) / 12, 3);
    EXPECT_NEAR(alphaAt(canvas, 50, 12), 180 - 170 * (12.5 - 1.92) / 12, 3);
    for (unsigned y = 3; y < 13; ++y)
        EXPECT_LT(alphaAt(canvas, 50, y + 1), alphaAt(canvas, 50, y)) << y;
    // Below the highlight the face stays as it was.
    for (unsigned x = 0; x < 100; ++x)
        EXPECT_EQ(alphaAt(canvas, x, 16), 0) << x;

    EXPECT_TRUE(std::isnan(circle_point_y(centre, 100, 151)));
}

TEST(wxAgg2Glass, NarrowArcIsAHalfCircle)
{
    // An arc radius below half of G's width: the arc is a half circle and straight lines close the gap.
    wxAgg2GlassEffects canvas(100, 40, wxColour(0, 0, 0, 0));
    canvas.DrawButtonGlass(wxRealRect(0, 0, 100, 40), 0, 0.2, 0.75, 0);
    // G = (0, 0, 100, 30); arc radius 20 about (50, 10): lowest at y 30, gone beside the half circle.
    EXPECT_GT(alphaAt(canvas, 50, 28), 0);
    EXPECT_EQ(alphaAt(canvas, 50, 31), 0);
    EXPECT_GT(alphaAt(canvas, 50, 5), 0);
    EXPECT_EQ(alphaAt(canvas, 10, 20), 0);
}

TEST(wxAgg2Glass, UncreatedCanvasAndPainters)
{
    wxAgg2GlassEffects none;
    none.DrawButtonGlass(wxRealRect(0, 0, 100, 24), 2, 1.0, 0.5, 0.04);
    EXPECT_FALSE(none.IsCreated());
    EXPECT_EQ(none.getBrush(), nullptr);

    // A painter draws with the canvas's own state and is deleted through its base.
    struct Frame : wxAgg2DrawerProviderBase
    {
        bool* gone;
        explicit Frame(bool* g) : gone(g) {}
        ~Frame() override { *gone = true; }
        bool Draw(wxAgg2& canvas) override
        {
            if (!canvas.IsCreated())
                return false;
            canvas.drawRectangle(1, 1, 8, 8);
            return true;
        }
    };
    bool gone = false;
    std::unique_ptr<wxAgg2DrawerProviderBase> painter(new Frame(&gone));
    wxAgg2 canvas(10, 10, wxColour(0, 0, 0, 0));
    canvas.setPen(wxAggPen(*wxWHITE, 1, 0));
    EXPECT_TRUE(painter->Draw(canvas));
    EXPECT_FALSE(painter->Draw(none));
    EXPECT_GT(alphaAt(canvas, 1, 5), 0);
    painter.reset();
    EXPECT_TRUE(gone);
}

TEST(wxAgg2Glass, BlurredButtonWithGlassMatchesGolden)
{
    // A dark face over a blurred drop shadow, with the push button's glass on top.
    wxAgg2GlassEffects canvas(120, 50, wxColour(230, 230, 230, 255));
    canvas.setBlur(wxAggBlur(0, 0, 3, wxNullColour));
    canvas.setBrush(wxAggBrush(wxColour(0, 0, 0, 160), wxAggBrush::SOLID));
    canvas.setTransparentPen();
    canvas.drawRoundedRectangle(14, 14, 96, 30, 6);
    canvas.disableBlur();
    wxAggBrush face(wxColour(40, 70, 150), wxAggBrush::GRADIENT);
    face.SetEndColor(wxColour(10, 20, 60));
    face.SetGradientOrientation(90);
    canvas.setBrush(face);
    canvas.setPen(wxAggPen(wxColour(5, 10, 30), 1, 0));
    canvas.drawRoundedRectangle(10.5, 10.5, 96, 30, 6);
    canvas.DrawButtonGlass(wxRealRect(10.5, 10.5, 96, 30), 6, 1.0, 0.5, 0.04);

    std::unique_ptr<wxImage> image(canvas.renderCopyToImage(true));
    ASSERT_TRUE(image && image->IsOk());
    EXPECT_TRUE(golden::MatchesGolden(*image, "agg2-glass-blur"));
}
