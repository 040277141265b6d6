// Widgets rendered through a real canvas, and the border drawers' frame and the pen state they leave.
#include "canvas/BorderDrawers.h"
#include "drawing/ColorTypes.h"
#include "drawing/wxAggBrush.h"
#include "drawing/wxAggObjects.h"
#include "tests/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// Draws itself through a canvas of its size cleared to its colour.
class CanvasWidget : public TestWidget
{
public:
    using TestWidget::TestWidget;
    void DrawWidget() override
    {
        ++draws;
        wxAgg2 canvas(GetSize().Ceil(), GetPropColor(TW_COLOUR, wxColour(10, 20, 30)));
        render(canvas);
    }
    wxBitmap* renderUncreated()
    {
        wxAgg2 canvas;
        return render(canvas);
    }
};

TEST(CanvasRender, WidgetTakesTheCanvasContentAndKeepsItWhenTheCanvasIsUncreated)
{
    BitmapCanvasParentBase host;
    auto* w = new CanvasWidget(&host, "w", wxPoint(0, 0), wxSize(5, 3));
    w->DrawWidget();
    ASSERT_NE(w->GetImage(), nullptr);
    EXPECT_EQ(w->GetImage()->GetSize(), wxSize(5, 3));
    EXPECT_EQ(w->GetImage()->GetRed(4, 2), 10);
    EXPECT_EQ(w->GetImage()->GetBlue(4, 2), 30);
    ASSERT_TRUE(w->GetImage()->HasAlpha());
    EXPECT_EQ(w->GetImage()->GetAlpha(4, 2), 255);
    w->SetAlpha(50, false);
    const wxBitmap* bitmap = w->GetBitmap(true);

    EXPECT_EQ(w->renderUncreated(), nullptr);
    ASSERT_NE(w->GetImage(), nullptr);
    EXPECT_EQ(w->GetBitmap(true), bitmap);
    EXPECT_EQ(w->GetImage()->GetAlpha(0, 0), 127);
    EXPECT_EQ(w->GetAlpha(), 50);

    // A widget sized 0 gets an uncreated canvas: no look at all, and nothing breaks.
    auto* empty = new CanvasWidget(&host, "e", wxPoint(0, 0), wxSize(0, 0));
    empty->DrawWidget();
    EXPECT_EQ(empty->GetBitmap(true), nullptr);
}

TEST(BorderDrawers, PenEndsInTheSecondShadeAndSolid)
{
    struct Case
    {
        const char* name;
        bool sunken;
        wxColour brush;
        int secondGrey; // the grey level of the bottom and right edges
    };
    // Mid grey (luminance 0.502): dark 0.345 (88), light 0.737 (188); white stays white when lightened,
    // black stays black when darkened.
    const Case cases[] = {
        {"sunken grey", true, wxColour(128, 128, 128), 188},
        {"raised grey", false, wxColour(128, 128, 128), 88},
        {"sunken white", true, wxColour(255, 255, 255), 255},
        {"raised white", false, wxColour(255, 255, 255), 215},
        {"raised black", false, wxColour(0, 0, 0), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxAgg2 canvas(40, 20, *wxWHITE);
        canvas.setBrush(c.brush);
        canvas.getPen()->SetStyle(1);
        std::unique_ptr<BorderProviderBase> drawer;
        if (c.sunken)
            drawer = std::make_unique<SunkenBorderDrawer>(0);
        else
            drawer = std::make_unique<RaisedBorderDrawer>();
        EXPECT_TRUE(drawer->Draw(canvas));
        EXPECT_EQ(canvas.getPen()->GetStyle(), 0);
        const wxColour pen = canvas.getPen()->GetWxColor();
        EXPECT_NEAR(pen.Red(), c.secondGrey, 1);
        EXPECT_EQ(pen.Red(), pen.Green());
        EXPECT_EQ(canvas.getBrush()->GetWxColor(), c.brush);
    }
    wxAgg2 uncreated;
    SunkenBorderDrawer sunken(0);
    RaisedBorderDrawer raised;
    EXPECT_FALSE(sunken.Draw(uncreated));
    EXPECT_FALSE(raised.Draw(uncreated, wxRealRect(0, 0, 4, 4)));
}

} // namespace
