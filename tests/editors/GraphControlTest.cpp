// The point graph in a real window: its default picture, interpolation, the throttled and snapped drag,
// the callbacks a press makes, and axes the description gets wrong.
#include "editors/AggGraphControl.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace {

struct Recorder : agg_graph_control::EventHandler
{
    void onEmptyAreaSelected() override { calls.push_back("empty"); }
    void onPointSelected(int i) override { calls.push_back("selected " + std::to_string(i)); }
    void onPointsSelected(int i) override { calls.push_back("range " + std::to_string(i)); }
    void onPointDeselected(int i) override { calls.push_back("deselected " + std::to_string(i)); }
    void onPointMoved(const agg_graph_control::Point& p) override
    {
        calls.push_back("moved " + std::to_string(p.index));
        moved.push_back(p);
    }
    void onPointDropped() override { calls.push_back("dropped"); }
    std::vector<std::string> calls;
    std::vector<agg_graph_control::Point> moved;
};

struct GraphWindow
{
    explicit GraphWindow(agg_graph_control::EventHandler* handler = nullptr, wxSize size = wxSize(400, 400))
    {
        frame = new wxFrame(nullptr, wxID_ANY, "graph", wxPoint(0, 0), size + wxSize(20, 20));
        frame->SetClientSize(size);
        // The frame's only child fills its client area.
        graph = new AggGraphControl(frame, handler);
        frame->SendSizeEvent();
        graph->SetSize(size);
    }
    ~GraphWindow() { frame->Destroy(); }

    void mouse(wxEventType type, wxPoint at, long stamp, bool shift = false)
    {
        wxMouseEvent event(type);
        event.m_x = at.x;
        event.m_y = at.y;
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION;
        event.m_shiftDown = shift;
        event.SetTimestamp(stamp);
        event.SetEventObject(graph);
        graph->GetEventHandler()->ProcessEvent(event);
    }
    wxPoint screen(double x, double y)
    {
        const wxRealPoint p = graph->transformFromWorldToScreen(x - graph->m_xMin, y - graph->m_yMin, false);
        return wxPoint(int(std::floor(p.x)), int(std::floor(p.y)));
    }

    wxFrame* frame;
    AggGraphControl* graph;
};

} // namespace

TEST(GraphControl, DefaultGraphMatchesTheReference)
{
    GraphWindow w;
    const wxImage image = w.graph->PaintFrame().ConvertToImage();
    ASSERT_EQ(image.GetSize(), wxSize(400, 400));
    EXPECT_TRUE(golden::MatchesGolden(image, "graph_default", {16, 900}));
}

TEST(GraphControl, InterpolatesAlongThePointsAndFlatBeyond)
{
    GraphWindow w;
    EXPECT_EQ(w.graph->interpolate(42), 0) << "no points: the y minimum";
    w.graph->m_yMin = -5;
    EXPECT_EQ(w.graph->interpolate(42), -5);
    for (auto p : {std::make_pair(0.0, 10.0), {10.0, 30.0}, {10.0, 50.0}, {20.0, 40.0}})
        w.graph->addPoint(p.first, p.second);
    const std::pair<double, double> cases[] = {{-3, 10}, {0, 10}, {5, 20}, {10, 30}, {15, 45}, {25, 40}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(w.graph->interpolate(c.first), c.second) << c.first;
}

TEST(GraphControl, DragSnapsToTheStepAndHoldsTheLimits)
{
    struct Case
    {
        int dx, dy;
        double x, y;
    };
    // Step 1 and 4 pixels a unit: a quarter unit stays, a half goes up, three quarters go down a whole.
    const Case cases[] = {{1, 0, 10, 50}, {2, 0, 11, 50},    {-2, 0, 10, 50},
                          {-3, 0, 9, 50}, {0, -400, 10, 60}, {-400, 0, 5, 50}};
    for (const Case& c : cases)
    {
        Recorder recorder;
        GraphWindow w(&recorder);
        w.graph->EnsureLayout();
        const double plotWidth = w.graph->GetXScale() * 100;
        w.graph->m_xMax = plotWidth / 4;
        w.graph->m_xLimitMin = 5;
        w.graph->m_yLimitMax = 60;
        w.graph->addPoint(10, 50);
        w.graph->EnsureLayout();
        ASSERT_NEAR(w.graph->GetXScale(), 4.0, 1e-9);
        const wxPoint at = w.screen(10, 50);
        w.mouse(wxEVT_LEFT_DOWN, at, 1000);
        w.mouse(wxEVT_MOTION, at + wxPoint(c.dx, c.dy), 1200);
        w.mouse(wxEVT_MOTION, at + wxPoint(c.dx, c.dy) * 2, 1250);
        ASSERT_EQ(recorder.moved.size(), 1u) << "a move within 100 ms of the last one is dropped";
        EXPECT_DOUBLE_EQ(recorder.moved[0].x, c.x) << c.dx;
        EXPECT_DOUBLE_EQ(recorder.moved[0].y, c.y) << c.dy;
        w.mouse(wxEVT_LEFT_UP, at, 1300);
        EXPECT_EQ(recorder.calls.back(), "dropped");
    }
}

TEST(GraphControl, PressesReportSelectionsInOrder)
{
    Recorder recorder;
    GraphWindow w(&recorder);
    for (int i = 0; i < 3; ++i)
        w.graph->addPoint(20 + 30 * i, 50);
    w.graph->EnsureLayout();
    w.mouse(wxEVT_LEFT_DOWN, w.screen(50, 50), 10);
    w.mouse(wxEVT_LEFT_UP, w.screen(50, 50), 20);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"deselected 0", "deselected 1", "deselected 2",
                                                        "selected 1", "dropped"}));
    recorder.calls.clear();
    w.mouse(wxEVT_LEFT_DOWN, w.screen(80, 50), 30, true);
    w.mouse(wxEVT_LEFT_UP, w.screen(80, 50), 40);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"range 2", "dropped"}));
    EXPECT_TRUE(w.graph->m_points[1].selected && w.graph->m_points[2].selected &&
                !w.graph->m_points[0].selected);
    recorder.calls.clear();
    w.mouse(wxEVT_LEFT_DOWN, wxPoint(395, 5), 50);
    w.mouse(wxEVT_LEFT_UP, wxPoint(395, 5), 60);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"empty"}));
    EXPECT_EQ(w.graph->getSelectionStartIdx(), -1);
}

TEST(GraphControl, BrokenAxesStillPaint)
{
    struct Case
    {
        double gridLines, xMin, xMax;
        int width;
        const char* format;
    };
    const Case cases[] = {
        {1, 0, 100, 400, "%.0f"}, {0, 50, 50, 400, "%s"}, {11, 0, 100, 30, "%d"}, {-3, 0, 0, 400, "%5.1f"}};
    for (const Case& c : cases)
    {
        GraphWindow w(nullptr, wxSize(c.width, 200));
        w.graph->m_xGridLines = c.gridLines;
        w.graph->m_xMin = c.xMin;
        w.graph->m_xMax = c.xMax;
        w.graph->m_xLabelFormat = c.format;
        w.graph->addPoint(c.xMin, 10);
        const wxImage image = w.graph->PaintFrame().ConvertToImage();
        EXPECT_TRUE(image.IsOk());
        EXPECT_TRUE(std::isfinite(w.graph->GetXScale())) << c.gridLines;
        EXPECT_GE(w.graph->GetFontSize(), 6) << c.width;
        EXPECT_LE(w.graph->GetFontSize(), 10) << c.width;
    }
}
