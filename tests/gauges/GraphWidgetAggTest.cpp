// The value-history graph on the anti-aliased canvas, made by the real factory and fed through the real
// realtime manager: history length, the curve's edge pixels, clamping, descriptor and theme changes,
// hot keys through the real dialogs, settings over a restart and the repaint timer.
#include "tests/drawing/GoldenImage.h"
#include "tests/gauges/FlagGraphTestSupport.h"
#include "tests/gauges/GraphTestSupport.h"
#include "widgets/gauges/QuorGraphWidgetAgg.h"

#include <wx/dcmemory.h>

using namespace gaugestest;

namespace {
// Exercises the history graph through values, keys and dialogs, and checks both its history data
// and its drawn pixels. The fixture gives the pressure descriptors a range of 0 to 100 and puts
// its own theme on the graph after the factory has made it, so the pixel probes can rely on a
// green curve on black. Values come as packets or directly through refresh(); face() then draws
// the graph into an image. The database id passed to makeGraph() also selects where the graph
// keeps its options.
class GraphWidgetAggTest : public ::testing::Test
{
protected:
    GraphWidgetAggTest() { prepareGraphWorld(page.world, theme); }

    QuorGraphWidgetAgg* makeGraph(const wxRect& rect = wxRect(0, 0, 350, 200), int dbId = 7)
    {
        auto* graph = page.make<QuorGraphWidgetAgg>(GaugeType::Graph, "map", rect, dbId);
        if (graph)
            graph->SetNewTheme(&theme);
        return graph;
    }
    static wxImage face(QuorGraphWidgetAgg* graph)
    {
        wxBitmap bitmap(graph->GetSize());
        {
            wxMemoryDC dc(bitmap);
            graph->Draw(dc);
        }
        return bitmap.ConvertToImage();
    }

    // Graphs are handed the address of this theme, so it is declared before the page and outlives
    // the windows on it.
    WidgetThemeTable theme = fixtureTheme();
    GaugePage page;
};
} // namespace

TEST_F(GraphWidgetAggTest, HistoryLengthFollowsWidthAndBase)
{
    struct Case
    {
        unsigned width, base, expected;
    };
    // The expected numbers fit base + remainder / step, where step = width / base in whole
    // numbers. For 350 and 100 the step is 3 and the remainder 50, so 100 + 50 / 3 = 116. A width
    // below the base counts as step 1: 50 gives 100 + 50 = 150.
    const Case cases[] = {
        {350, 100, 116}, {300, 100, 100}, {50, 100, 150}, {99, 10, 10 + 9 / 9}, {0, 100, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(GraphHistory::CalcHistoryLen(c.width, c.base), c.expected) << c.width << "/" << c.base;

    QuorGraphWidgetAgg* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetHistory().historyLength, 116u);
}

TEST_F(GraphWidgetAggTest, GeneratedValuesDrawTheCurveEndingAtTheRightEdge)
{
    QuorGraphWidgetAgg* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    // Range 0..100 over 160 plot pixels: 50 lies on y = 20 + 1.6 * 50 = 100.
    page.world.feed({{"map", 50}});
    // A segment joins two neighbouring values, so the first value draws nothing and N values give
    // N - 1 segments.
    EXPECT_EQ(graph->GetSegmentCount(), 0u);
    EXPECT_FALSE(isCurve(face(graph), 348, 99));

    const int N = 6;
    for (int i = 1; i < N; ++i)
        page.world.feed({{"map", 50}});
    ASSERT_EQ(graph->GetSegmentCount(), static_cast<size_t>(N - 1));
    const wxImage image = face(graph);
    // Segments are 3 pixels wide (350 / 116): five of them span x = 335 .. 350.
    EXPECT_TRUE(isCurve(image, 349, 99));
    EXPECT_TRUE(isCurve(image, 336, 99));
    // Five segments of 3 pixels reach back from 350 to 335, so x = 333 must still be empty.
    EXPECT_FALSE(isCurve(image, 333, 99));
    EXPECT_FALSE(isCurve(image, 349, 90));
    EXPECT_EQ(graph->m_value, 50);
}

TEST_F(GraphWidgetAggTest, ValuesAreClampedIntoTheRangeAndKeepTheirExtremes)
{
    QuorGraphWidgetAgg* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    DoubleHash values;
    for (double v : {-40.0, 130.0, 35.0})
    {
        values["map"] = v;
        graph->refresh(&values);
    }
    const std::vector<double> expected = {0, 100, 35};
    EXPECT_EQ(graph->GetHistory().values, expected);
    EXPECT_EQ(graph->GetHistory().historyMin, 0);
    EXPECT_EQ(graph->GetHistory().historyMax, 100);
    EXPECT_EQ(graph->m_value, 35);
    // Clamping applies to the history only: it stores 100 for this value, while m_value keeps the
    // 130 that was fed.
    values["map"] = 130;
    graph->refresh(&values);
    EXPECT_EQ(graph->m_value, 130);

    // The history holds at most twice the base.
    for (int i = 0; i < 250; ++i)
        graph->refresh(&values);
    // 254 values have been fed by now and the history stops at 2 x 100. Only the newest part is
    // drawn: 116 segments at this width.
    EXPECT_EQ(graph->GetHistory().values.size(), 200u);
    EXPECT_EQ(graph->GetSegmentCount(), graph->GetHistory().historyLength);
}

TEST_F(GraphWidgetAggTest, AnotherDescriptorStartsAFreshHistoryAndFace)
{
    QuorGraphWidgetAgg* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    for (int i = 0; i < 5; ++i)
        page.world.feed({{"map", 50}});
    ASSERT_EQ(graph->GetSegmentCount(), 4u);
    ASSERT_EQ(graph->GetCurrentDesc()->GetName(), "pressure");
    // Both descriptors cover the same range, so a leftover curve would still lie on row 99, where
    // the last probe would find it.
    graph->SetGaugeDescByName("pressure2");
    ASSERT_EQ(graph->GetCurrentDesc()->GetName(), "pressure2");
    page.world.feed({{"map", 50}});
    EXPECT_EQ(graph->GetHistory().values.size(), 1u);
    EXPECT_EQ(graph->GetSegmentCount(), 0u);
    EXPECT_FALSE(isCurve(face(graph), 349, 99));
}

TEST_F(GraphWidgetAggTest, ANewThemeRedrawsTheCurveInItsColour)
{
    QuorGraphWidgetAgg* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    for (int i = 0; i < 3; ++i)
        page.world.feed({{"map", 50}});
    WidgetThemeTable red = theme;
    red.pointer = wxColour(255, 0, 0);
    // The values were fed under the green theme, so segments that already exist have to change
    // colour too, not just later ones.
    graph->SetNewTheme(&red);
    const wxImage image = face(graph);
    EXPECT_GT(image.GetRed(349, 99), 200);
    EXPECT_LT(image.GetGreen(349, 99), 60);
    // "red" is a local and the graph lives on until the page goes, so the graph gets the fixture's
    // theme back before "red" is destroyed.
    graph->SetNewTheme(&theme);
}

TEST_F(GraphWidgetAggTest, HotKeysToggleTheFaceAndPassOnInEditMode)
{
    QuorGraphWidgetAgg* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    // Grid lines of five divisions lie at y = 52, 84, 116, 148.
    const auto gridShown = [&] { return face(graph).GetRed(200, 84) > 40; };
    const bool before = gridShown();
    press(graph, 'L');
    EXPECT_NE(gridShown(), before);
    press(graph, 'L');
    EXPECT_EQ(gridShown(), before);

    EXPECT_FALSE(graph->IsHelpShown());
    press(graph, WXK_F1);
    EXPECT_TRUE(graph->IsHelpShown());

    // Help is already on, so a toggle that slipped through in edit mode would turn it off and show
    // in the next check.
    page.world.groups.editMode = true;
    press(graph, WXK_F1);
    EXPECT_TRUE(graph->IsHelpShown());
    page.world.groups.editMode = false;

    // A key without a binding is passed on untouched.
    EXPECT_TRUE(press(graph, 'Q'));

    // The help box lists the graph's own profile, ordered by title.
    wxHotKeyManager* keys = graph->GetHotKeyManager();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetHotKeyStringBySymbol("TOGGLE_HELP"), "F1");
    HotKeyDescArray lines;
    keys->GetHotKeyList(lines);
    ASSERT_EQ(lines.GetCount(), 7u);
    EXPECT_EQ(lines[0].m_title + ": " + lines[0].m_keystring, "Set font sizes: F");
    EXPECT_EQ(lines[6].m_title + ": " + lines[6].m_keystring, "Toggle marker line: K");
}

TEST_F(GraphWidgetAggTest, HistoryLengthIsSetThroughItsDialogWithinTenToThreeHundred)
{
    QuorGraphWidgetAgg* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    struct Case
    {
        long answer; // -1 cancels
        unsigned expectedBase;
    };
    // The cases build on each other within one graph: the cancelled dialog must leave the 50 of
    // the case before it. 5 and 400 lie outside the limits and end as 10 and 300.
    const Case cases[] = {{50, 50}, {-1, 50}, {300, 300}, {10, 10}, {5, 10}, {400, 300}};
    for (const Case& c : cases)
    {
        // Must exist before the key press: press() does not return while the modal dialog is open,
        // and this timer closes it from within the dialog's event loop.
        DialogAnswer answer(c.answer);
        press(graph, 'H');
        EXPECT_TRUE(answer.answered()) << c.answer;
        EXPECT_EQ(graph->GetHistory().historyLengthBase, c.expectedBase) << c.answer;
        EXPECT_EQ(graph->GetHistory().historyLength, GraphHistory::CalcHistoryLen(350, c.expectedBase));
    }
}

TEST_F(GraphWidgetAggTest, OptionsAreKeptOverARestart)
{
    struct Case
    {
        const char* where;
        int dbId;
    };
    // With id -1 the options go to the settings file, with 7 to the gauge settings store, so the
    // two rounds do not read each other's values.
    for (const Case& c : {Case{"settings file", -1}, Case{"gauge settings store", 7}})
    {
        QuorGraphWidgetAgg* graph = makeGraph(wxRect(0, 0, 350, 200), c.dbId);
        ASSERT_NE(graph, nullptr) << c.where;
        const bool lines = graph->GetHistory().showLines;
        press(graph, 'L');
        press(graph, 'K');
        {
            DialogAnswer answer(42);
            press(graph, 'H');
        }
        // Written straight into the table without a key or dialog, so it survives only if the
        // options are still saved when the graph is deleted.
        graph->GetFontSizes()["title"]["value"] = 14L;
        // Empties the carrier's list first, so that it keeps no pointer to the graph deleted next.
        page.world.carrier.m_widgets.clear();
        delete graph;

        graph = makeGraph(wxRect(0, 0, 350, 200), c.dbId);
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->GetHistory().showLines, !lines) << c.where;
        EXPECT_TRUE(graph->GetHistory().showMarker) << c.where;
        EXPECT_EQ(graph->GetHistory().historyLengthBase, 42u) << c.where;
        long title = 0;
        // Convert() makes the check independent of the type the value has after being loaded.
        graph->GetFontSizes()["title"]["value"].Convert(&title);
        EXPECT_EQ(title, 14) << c.where;
        page.world.carrier.m_widgets.clear();
        delete graph;
    }
    EXPECT_EQ(page.world.store.stored.count("Graph/7"), 1u);
}

TEST_F(GraphWidgetAggTest, TheRepaintTimerPaintsAfterANewValue)
{
    QuorGraphWidgetAgg* graph = makeGraph();
    ASSERT_NE(graph, nullptr);
    // A new graph starts out dirty. Waiting for it to become clean keeps its first paint out of
    // the count taken next.
    ASSERT_TRUE(runEventLoopUntil([&] { return !graph->IsDirty(); }, 20000));
    const int paints = graph->GetPaintCount();
    page.world.feed({{"map", 50}});
    EXPECT_TRUE(graph->IsDirty());
    EXPECT_TRUE(
        runEventLoopUntil([&] { return graph->GetPaintCount() > paints && !graph->IsDirty(); }, 20000));
}

TEST_F(GraphWidgetAggTest, TheCurvePaintedAfterEveryValueIsTheCurveOfAGraphPaintedOnce)
{
    // One graph paints after every value, so the pieces of its curve kept from paint to paint scroll and
    // drop off the left; another, fed the same values, paints for the first time. Before and past the
    // history's length (116 segments at this width) the two faces are the same to the last bit.
    QuorGraphWidgetAgg* painted = makeGraph(wxRect(0, 0, 350, 200), 7);
    ASSERT_NE(painted, nullptr);
    // Stays between 5 and 95, so nothing is clamped, and depends on i alone, so both graphs can be
    // fed the same series.
    const auto value = [](int i) { return 50 + 45 * std::sin(i / 5.0) * std::cos(i / 17.0); };
    DoubleHash values;
    for (int i = 0; i < 260; ++i)
    {
        values["map"] = value(i);
        painted->refresh(&values);
        // Has to run on every pass, before the skip below, because painting after each value is
        // what makes this graph differ from the other.
        const wxImage shown = face(painted);
        // Compares at multiples of 37 and around the full width: at i = 116 the 117 values make
        // 116 segments, and at i = 117 the oldest drops off. The rounds at 222 and 259 also lie
        // past the history's limit of 200 values.
        if (i % 37 != 0 && i != 116 && i != 117 && i != 259)
            continue;
        SCOPED_TRACE(i);
        QuorGraphWidgetAgg* once = makeGraph(wxRect(0, 0, 350, 200), -1);
        ASSERT_NE(once, nullptr);
        DoubleHash fed;
        for (int k = 0; k <= i; ++k)
        {
            fed["map"] = value(k);
            once->refresh(&fed);
        }
        EXPECT_EQ(golden::DifferingPixels(shown, face(once), 0), 0u);
        once->Destroy();
    }
}

TEST_F(GraphWidgetAggTest, GoldenImage)
{
    // At a base of 100 a width of 300 gives steps of 3 pixels, so the 59 segments of 60 values
    // cover the right 177 pixels and nothing has scrolled off yet.
    QuorGraphWidgetAgg* graph = makeGraph(wxRect(0, 0, 300, 160), -1);
    ASSERT_NE(graph, nullptr);
    DoubleHash values;
    for (int i = 0; i < 60; ++i)
    {
        values["map"] = 50 + 40 * std::sin(i / 6.0);
        graph->refresh(&values);
    }
    golden::Options options;
    options.tolerance = 48;
    options.pixelBudget = 600;
    EXPECT_TRUE(golden::MatchesGolden(face(graph), "history_graph", options));
}
