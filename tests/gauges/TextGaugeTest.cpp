// The text gauge made by the real factory and fed through the real realtime pipeline: its value text,
// faces drawn only for a changed text, the font rule, the keyboard resize that keeps 10/3, its shape and
// the reference picture.
#include "tests/drawing/GoldenImage.h"
#include "tests/gauges/GaugesTestSupport.h"
#include "widgets/gauges/QuorTextWidget.h"

#include <gtest/gtest.h>

using namespace gaugestest;

namespace {
class TextGaugeTest : public ::testing::Test
{
protected:
    GaugesWorld world;
};
} // namespace

TEST_F(TextGaugeTest, FacesFollowTheValueText)
{
    auto* g = world.make<QuorTextWidget>(2, "rpm", wxRect(10, 10, 150, 45));
    ASSERT_TRUE(g);
    EXPECT_EQ("N/A", g->FormatValue()) << "no value yet";
    ASSERT_TRUE(g->GetFace());

    struct Step
    {
        double fed;
        const char* text;
        bool redraws;
    } steps[] = {
        {4000, "4000", true}, {4000, "4000", false}, // the same value again
        {-1e6, "N/A", true},                         // no value
        {-1e6, "N/A", false}, {20, "20", true},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.fed);
        const unsigned long faces = g->GetFaceCount();
        world.feed({{"rpm", s.fed}});
        EXPECT_EQ(s.text, g->GetLastValueText());
        // The face is drawn by the paint that shows the value.
        EXPECT_EQ(faces, g->GetFaceCount());
        const wxImage shown = Snapshot(g);
        EXPECT_EQ(s.redraws ? faces + 1 : faces, g->GetFaceCount());
        // A paint again copies the same face.
        EXPECT_EQ(golden::DifferingPixels(Snapshot(g), shown), 0u);
        EXPECT_EQ(s.redraws ? faces + 1 : faces, g->GetFaceCount());
    }
    // Different values of the same text draw nothing.
    world.store.desc("rpmdial", "speed")["numformat"] = wxString("%.0e");
    g->SetValue(2000);
    Snapshot(g);
    const unsigned long faces = g->GetFaceCount();
    g->SetValue(2010);
    Snapshot(g);
    EXPECT_EQ(faces, g->GetFaceCount());
    // Values that come faster than the window paints draw one face, of the last value, when it paints.
    for (double v : {1000.0, 3000.0, 5000.0})
        g->SetValue(v);
    EXPECT_EQ(faces, g->GetFaceCount());
    const wxImage last = Snapshot(g);
    EXPECT_EQ(faces + 1, g->GetFaceCount());
    auto* fresh = world.make<QuorTextWidget>(2, "rpm", wxRect(10, 100, 150, 45));
    ASSERT_TRUE(fresh);
    world.feed({{"rpm", 5000}});
    EXPECT_EQ(golden::DifferingPixels(Snapshot(fresh), last), 0u);
}

TEST_F(TextGaugeTest, FontRule)
{
    const struct
    {
        int w, h, points;
    } cases[] = {{300, 60, 20}, {150, 90, 14}, {100, 30, 9}, {15, 40, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.points, QuorTextWidget::FontPointSize(c.w, c.h)) << c.w << "x" << c.h;
    // A face narrower than 20 pixels still draws.
    auto* narrow = world.make<QuorTextWidget>(2, "rpm", wxRect(10, 10, 15, 40));
    ASSERT_TRUE(narrow);
    narrow->UpdateSize();
    EXPECT_TRUE(narrow->GetFace());
}

TEST_F(TextGaugeTest, KeyboardResizeKeepsTenToThree)
{
    auto* g = world.make<QuorTextWidget>(2, "rpm", wxRect(10, 10, 100, 30));
    ASSERT_TRUE(g);
    world.groups.editMode = true;
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_RIGHT;
    key.m_shiftDown = true;
    key.m_altDown = true;
    key.SetEventObject(g);
    g->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(wxSize(110, 33), g->GetSize());
}

TEST_F(TextGaugeTest, ShapeAndReferencePicture)
{
    auto* g = world.make<QuorTextWidget>(2, "rpm", wxRect(10, 10, 100, 40));
    ASSERT_TRUE(g);
    EXPECT_EQ(wxRect(-2, -3, 102, 42), g->GetShape().GetBox());

    auto* shown = world.make<QuorTextWidget>(2, "rpm", wxRect(10, 100, 160, 48));
    ASSERT_TRUE(shown);
    world.feed({{"rpm", 4000}});
    const wxImage image = Snapshot(shown);
    // Value text on the right in the value colour, title top left in the title colour.
    EXPECT_TRUE(golden::MatchesGolden(image, "text-4000", {16, 300}));
}
