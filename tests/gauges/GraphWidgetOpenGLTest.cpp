// The value-history graph on an OpenGL canvas (Mesa under the virtual display), made by the real factory
// and fed through the real realtime manager; frames are read back from the GL back buffer.
#include "tests/drawing/GoldenImage.h"
#include "tests/gauges/FlagGraphTestSupport.h"
#include "tests/gauges/GraphTestSupport.h"
#include "widgets/gauges/QuorGraphWidgetOpenGL.h"

using namespace gaugestest;

namespace {
using GLGraph = QuorOpenGLWidget<QuorGraphWidgetOpenGL>;

// Each test gets a fresh page and builds its graph with makeGraph, then feeds values or presses
// keys and checks canvas state or pixels from ReadBack.
class GraphWidgetOpenGLTest : public ::testing::Test
{
protected:
    GraphWidgetOpenGLTest() { prepareGraphWorld(page.world, theme); }

    // Returns null when the factory makes no graph of this type, so each caller asserts on the
    // result first. The result of the wait is not checked: after 20 seconds the graph is returned
    // even if it was never painted.
    GLGraph* makeGraph(int dbId = 7, const wxRect& rect = wxRect(0, 0, 350, 200))
    {
        auto* graph = page.make<GLGraph>(GaugeType::GraphHWA, "map", rect, dbId);
        if (!graph)
            return nullptr;
        graph->SetNewTheme(&theme);
        QuorGraphWidgetOpenGL* canvas = graph->GetCanvas();
        // The window system has the canvas's drawable once the canvas got its first paint.
        runEventLoopUntil(
            [&] {
                // The size is part of the condition because the tests read fixed pixel positions
                // that hold only for a canvas of exactly rect's size.
                return canvas->IsShownOnScreen() && canvas->GetSize() == rect.GetSize() &&
                       canvas->GetPaintCount() > 0;
            },
            20000);
        return graph;
    }
    static bool redAt(const wxImage& image, int x, int y)
    {
        return image.GetRed(x, y) > 150 && image.GetGreen(x, y) < 100;
    }
    // Accepts the curve one row above or below y, so a line on y = 100 that is rasterised on row
    // 99 or 101 still counts. Callers keep y at least one row inside the image.
    static bool curveNear(const wxImage& image, int x, int y)
    {
        return isCurve(image, x, y) || isCurve(image, x, y + 1) || isCurve(image, x, y - 1);
    }

    // Declared before page so that it is destroyed after it: the graphs on the page were given a
    // pointer to this theme.
    WidgetThemeTable theme = fixtureTheme();
    GaugePage page;
};
} // namespace

TEST_F(GraphWidgetOpenGLTest, TheFactoryMakesAHostCarryingAnInitialisedCanvas)
{
    GLGraph* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetTypeName(), "GraphHWA");
    ASSERT_TRUE(graph->GetCanvas()->IsInitialised());
    EXPECT_EQ(graph->GetCanvas()->GetHost(), graph);
    // One point every 3 pixels: 350 / 3, rounded down, is 116.
    EXPECT_EQ(graph->GetCanvas()->GetHistory().historyLength, 116u);
    // The box overlaps the canvas edge at the left and top: it covers x from -2 to 349 and y from
    // -3 to 198.
    EXPECT_EQ(graph->GetShape().GetBox(), wxRect(-2, -3, 352, 202));

    // A canvas on another parent stays inert.
    auto* loose = new QuorGraphWidgetOpenGL(page.page, wxID_ANY, wxDefaultPosition, wxSize(50, 50), 0);
    EXPECT_FALSE(loose->IsInitialised());
    EXPECT_TRUE(loose->GetShape().IsEmpty());
    loose->SetValue(5);
    EXPECT_TRUE(loose->GetHistory().values.empty());
    loose->Destroy();
}

TEST_F(GraphWidgetOpenGLTest, GeneratedValuesDrawAPolylineEndingAtTheRightEdge)
{
    GLGraph* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    QuorGraphWidgetOpenGL* canvas = graph->GetCanvas();
    page.world.feed({{"map", 50}});
    wxImage frame = canvas->ReadBack();
    ASSERT_TRUE(frame.IsOk()) << "no GL context on the display";
    // A single value is one point and gives no segment, so nothing is drawn yet at the right edge.
    EXPECT_FALSE(curveNear(frame, 347, 100));

    page.world.feed({{"map", 50}});
    frame = canvas->ReadBack();
    // Two values: one segment from x = 347 to x = 350 on y = 100.
    EXPECT_TRUE(curveNear(frame, 348, 100));
    EXPECT_FALSE(curveNear(frame, 340, 100));

    // L + 5 values draw only the newest L points: 116 points reach x = 350 - 115 * 3 = 5.
    for (int i = 0; i < 119; ++i)
        page.world.feed({{"map", 50}});
    // 2 + 119 = 121 values have been fed by now, five more than the 116 that fit.
    frame = canvas->ReadBack();
    EXPECT_TRUE(curveNear(frame, 8, 100));
    EXPECT_FALSE(curveNear(frame, 2, 100));
    EXPECT_EQ(graph->m_value, 50);
}

TEST_F(GraphWidgetOpenGLTest, AValueThatMovesNothingAsksForNoFrame)
{
    GLGraph* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    QuorGraphWidgetOpenGL* canvas = graph->GetCanvas();
    const unsigned L = canvas->GetHistory().historyLength;
    // Fills the whole history first. While it is still filling, an equal value would lengthen the
    // trace and so change the picture.
    for (unsigned i = 0; i < L; ++i)
        page.world.feed({{"map", 50}});
    const wxImage full = canvas->ReadBack();
    ASSERT_TRUE(full.IsOk()) << "no GL context on the display";
    // The order matters, as each step builds on the trace the earlier ones left: after the third
    // it ends in 50, 60 and after the fourth in 60, 60.
    const struct
    {
        double value;
        bool frame;
        const char* what;
    } steps[] = {
        {50, false, "the whole visible trace and the texts stay as they are"},
        {50, false, "again"},
        {60, true, "a new newest point"},
        {60, true, "the trace scrolls: its last two points are both 60 now"},
    };
    for (const auto& s : steps)
    {
        // Taken anew for each step, so the ReadBack of an earlier step cannot affect the
        // difference.
        const unsigned long before = canvas->GetValueFrames();
        page.world.feed({{"map", s.value}});
        EXPECT_EQ(s.frame ? before + 1 : before, canvas->GetValueFrames()) << s.what;
        if (!s.frame)
            EXPECT_EQ(golden::DifferingPixels(canvas->ReadBack(), full), 0u) << s.what;
    }
    // Counter-check: the same comparison does report a difference once the trace has moved.
    EXPECT_GT(golden::DifferingPixels(canvas->ReadBack(), full), 0u);
}

TEST_F(GraphWidgetOpenGLTest, TheMarkerIsSetByDialogAndShowsAtTheNextFrame)
{
    GLGraph* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    QuorGraphWidgetOpenGL* canvas = graph->GetCanvas();
    {
        // The maximum itself is refused; 50 lies on y = 100.
        DialogAnswer refused(wxString("100"));
        press(canvas, 'M');
        EXPECT_TRUE(refused.answered());
    }
    // The refused answer leaves the marker value as it was.
    EXPECT_EQ(canvas->GetHistory().markerValue, 0);
    {
        DialogAnswer accepted(wxString("50"));
        press(canvas, 'M');
    }
    EXPECT_EQ(canvas->GetHistory().markerValue, 50);
    // Whether the marker starts out visible is read, not assumed; K then has to turn it into the
    // opposite. No value was fed, so no curve can be taken for the marker at (200, 100).
    const bool shown = canvas->GetHistory().showMarker;
    EXPECT_EQ(redAt(canvas->ReadBack(), 200, 100), shown);
    press(canvas, 'K');
    EXPECT_EQ(redAt(canvas->ReadBack(), 200, 100), !shown);
}

TEST_F(GraphWidgetOpenGLTest, KeysOnTheHostReachTheGraphExceptInEditMode)
{
    GLGraph* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    QuorGraphWidgetOpenGL* canvas = graph->GetCanvas();
    EXPECT_FALSE(canvas->IsHelpShown());
    press(graph, WXK_F1);
    EXPECT_TRUE(canvas->IsHelpShown());
    // Set after the graph was made, so it has to take effect on an existing widget.
    page.world.groups.editMode = true;
    press(graph, WXK_F1);
    press(canvas, WXK_F1);
    EXPECT_TRUE(canvas->IsHelpShown());
}

TEST_F(GraphWidgetOpenGLTest, TheHelpBoxShowsItsTextsOverItsFill)
{
    GLGraph* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    QuorGraphWidgetOpenGL* canvas = graph->GetCanvas();
    press(graph, WXK_F1);
    ASSERT_TRUE(canvas->IsHelpShown());
    const wxImage frame = canvas->ReadBack();
    ASSERT_TRUE(frame.IsOk());
    // The box's own colour at its centre; the texts are what differs from it inside the box.
    const int cx = 175, cy = 100;
    // Sampled at (85, 100), the left end of the middle row of the scanned area, which spans x 85
    // to 264 and y 60 to 139.
    const unsigned char r = frame.GetRed(cx - 90, cy), g = frame.GetGreen(cx - 90, cy);
    int text = 0;
    for (int y = cy - 40; y < cy + 40; ++y)
        for (int x = cx - 90; x < cx + 90; ++x)
            text += std::abs(frame.GetRed(x, y) - r) + std::abs(frame.GetGreen(x, y) - g) > 60 ? 1 : 0;
    EXPECT_GT(text, 50);
}

TEST_F(GraphWidgetOpenGLTest, OptionsAreKeptApartFromTheOtherGraphType)
{
    GLGraph* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    {
        DialogAnswer answer(77);
        press(graph->GetCanvas(), 'H');
    }
    // Empties the carrier's widget list before the delete, so that it keeps no pointer to the
    // deleted graph.
    page.world.carrier.m_widgets.clear();
    delete graph;
    // The key is the type name and the database id, which keeps two graph types with the same id
    // apart.
    EXPECT_EQ(page.world.store.stored.count("GraphHWA/7"), 1u);
    EXPECT_EQ(page.world.store.stored.count("Graph/7"), 0u);

    // Same type and id as the deleted graph, so the new one has to pick up the stored 77.
    graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetCanvas()->GetHistory().historyLengthBase, 77u);
}

TEST_F(GraphWidgetOpenGLTest, GoldenImage)
{
    GLGraph* graph = makeGraph(-1, wxRect(0, 0, 300, 160));
    ASSERT_NE(graph, nullptr);
    DoubleHash values;
    for (int i = 0; i < 60; ++i)
    {
        // Swings between 10 and 90. The 60 points span 59 * 3 = 177 pixels, so the curve starts
        // near x = 123 and leaves the left part of the picture empty.
        values["map"] = 50 + 40 * std::sin(i / 6.0);
        // Passes the values straight to the widget instead of through the realtime feed.
        graph->refresh(&values);
    }
    const wxImage frame = graph->GetCanvas()->ReadBack();
    ASSERT_TRUE(frame.IsOk());
    golden::Options options;
    options.tolerance = 48;
    options.pixelBudget = 600;
    EXPECT_TRUE(golden::MatchesGolden(frame, "history_graph_gl", options));
}
