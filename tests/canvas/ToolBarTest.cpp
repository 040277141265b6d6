// The canvas tool bar on real (hidden) windows: tools and their records, the commands and status texts the
// tools give the frame, the gradient and the pane grippers.
#include "canvas/bcButton.h"
#include "canvas/bcStaticLine.h"
#include "canvas/bcStatusBar.h"
#include "canvas/bcToolBar.h"
#include "common/wxVariantHelper.h"
#include "drawing/ColorTypes.h"
#include "tests/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/framemanager.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <vector>

namespace tool_bar_tests {

using namespace canvastest;

namespace {

wxImage plainImage(int w, int h, const wxColour& colour = wxColour(30, 120, 200))
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    return image;
}

struct Command
{
    wxEventType type;
    int id;
    int checked;
};

struct BarFixture
{
    explicit BarFixture(long style = wxTB_HORIZONTAL)
    {
        BitmapCanvasSystemSettings::Init(-1);
        frame = new wxFrame(nullptr, wxID_ANY, "tool bar", wxDefaultPosition, wxSize(500, 200));
        status = new bcStatusBar(frame);
        frame->SetStatusBar(status);
        const int widths[] = {-1, 100};
        status->SetStatusWidths(2, widths);
        bar = new bcToolBar(frame, wxID_ANY, "tools", style);
        wxTheApp->SetTopWindow(frame);
        for (wxEventType type : {wxEVT_MENU, wxEVT_TOOL_RCLICKED})
            frame->Bind(wxEventTypeTag<wxCommandEvent>(type), [this](wxCommandEvent& e) {
                commands.push_back({e.GetEventType(), e.GetId(), e.GetInt()});
            });
    }
    ~BarFixture()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    void pump()
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessPendingEvents();
    }
    void route(wxEventType type, const wxPoint& at)
    {
        // Through the window's handlers, as the window system's events come: routing first, then the
        // bar's own table.
        wxMouseEvent e = mouse(type, at.x, at.y);
        e.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(e);
        pump();
    }
    wxPoint centreOf(int id) { return bar->GetToolWidget(id)->GetRect().GetPosition() + wxPoint(4, 4); }

    wxFrame* frame;
    bcStatusBar* status;
    bcToolBar* bar;
    std::vector<Command> commands;
};

TEST(ToolBar, ImagesAreFittedAcrossTheRunningDirection)
{
    struct Case
    {
        long style;
        wxSize bitmapSize;
        wxSize image;
        wxSize fitted;
    };
    const std::vector<Case> cases = {
        {wxTB_HORIZONTAL, {24, 24}, {32, 32}, {24, 24}}, {wxTB_HORIZONTAL, {24, 24}, {48, 32}, {36, 24}},
        {wxTB_HORIZONTAL, {24, 24}, {20, 16}, {20, 16}}, {wxTB_VERTICAL, {24, 24}, {24, 48}, {24, 48}},
        {wxTB_VERTICAL, {24, 24}, {48, 30}, {24, 15}},   {wxTB_HORIZONTAL, {16, 16}, {40, 20}, {32, 16}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.image.x << "x" << c.image.y);
        BarFixture f(c.style);
        f.bar->SetToolBitmapSize(c.bitmapSize);
        // A small image that needs no fitting tells the button's frame around its image.
        ASSERT_EQ(f.bar->AddTool(1, plainImage(8, 8), "").m_id, 1);
        ASSERT_EQ(f.bar->AddTool(2, plainImage(c.image.x, c.image.y), "").m_id, 2);
        const wxSize frameSize = f.bar->GetToolWidget(1)->GetSize().Ceil() - wxSize(8, 8);
        EXPECT_EQ(f.bar->GetToolWidget(2)->GetSize().Ceil() - frameSize, c.fitted);
    }
}

TEST(ToolBar, ToolRecordsFollowAddingTogglingAndDeleting)
{
    BarFixture f;
    EXPECT_EQ(f.bar->AddTool(10, plainImage(16, 16), wxNullImage, wxITEM_NORMAL, "ten", "the tenth").m_id,
              10);
    EXPECT_EQ(f.bar->AddTool(11, plainImage(16, 16), wxNullImage, wxITEM_CHECK, "", "").m_id, 11);
    // A taken id or an invalid image adds nothing.
    EXPECT_EQ(f.bar->AddTool(10, plainImage(16, 16), "").m_id, -1);
    EXPECT_EQ(f.bar->AddTool(12, wxNullImage, "").m_id, -1);
    EXPECT_EQ(f.bar->AddWindow(nullptr, 2).m_id, -1);
    EXPECT_EQ(f.bar->GetToolsCount(), 2);
    // Inserted first, but the order of ids is the order of adding.
    EXPECT_EQ(f.bar->InsertTool(0, 13, plainImage(16, 16), wxNullImage, wxITEM_NORMAL, "", "").m_id, 13);
    EXPECT_EQ(f.bar->GetToolPos(13), 2);
    EXPECT_LT(f.bar->GetToolWidget(13)->GetPosition().x, f.bar->GetToolWidget(10)->GetPosition().x);

    // Only check tools toggle.
    f.bar->ToggleTool(10, true);
    EXPECT_FALSE(f.bar->GetToolState(10));
    EXPECT_FALSE(f.bar->GetToolWidget(10)->GetToggleValue());
    f.bar->ToggleTool(11, true);
    EXPECT_TRUE(f.bar->GetToolState(11));
    EXPECT_TRUE(f.bar->GetToolWidget(11)->GetToggleValue());

    f.bar->EnableTool(10, false);
    EXPECT_FALSE(f.bar->GetToolEnabled(10));
    EXPECT_TRUE(f.bar->GetToolEnabled(11));
    EXPECT_FALSE(f.bar->GetToolEnabled(99));

    // The short help is a tooltip widget on the bar, kept with the record.
    EXPECT_NE(f.bar->GetToolWidget(10)->GetBcToolTip(), nullptr);
    EXPECT_EQ(f.bar->GetToolWidget(11)->GetBcToolTip(), nullptr);
    f.bar->SetToolLongHelp(11, "eleven");
    EXPECT_EQ(f.bar->GetToolLongHelp(11), "eleven");

    EXPECT_FALSE(f.bar->DeleteToolByPos(unsigned(f.bar->GetToolsCount())));
    EXPECT_FALSE(f.bar->DeleteTool(99));
    EXPECT_TRUE(f.bar->DeleteToolByPos(0)); // id 10
    EXPECT_EQ(f.bar->GetToolPos(10), -1);
    EXPECT_EQ(f.bar->GetToolWidget(10), nullptr);
    EXPECT_EQ(f.bar->GetToolPos(13), 1);
    f.bar->ClearTools();
    EXPECT_EQ(f.bar->GetToolsCount(), 0);
    EXPECT_EQ(f.bar->GetToolPos(11), -1);
    EXPECT_EQ(f.bar->GetToolPos(13), -1);
}

TEST(ToolBar, SeparatorsAreThinLinesAcrossTheRunningDirection)
{
    for (long style : {long(wxTB_HORIZONTAL), long(wxTB_VERTICAL)})
    {
        SCOPED_TRACE(style);
        BarFixture f(style);
        f.bar->AddTool(1, plainImage(16, 16), "");
        const bcToolBarTool& separator = f.bar->AddSeparator();
        f.bar->AddTool(2, plainImage(16, 16), "");
        f.bar->Realize();
        EXPECT_EQ(f.bar->GetToolsCount(), 3);
        EXPECT_EQ(f.bar->GetToolPos(separator.m_id), 1);
        auto* line = dynamic_cast<bcStaticLine*>(separator.m_widget);
        ASSERT_NE(line, nullptr);
        const wxRect before = f.bar->GetToolWidget(1)->GetRect();
        const wxRect sep = line->GetRect();
        const wxRect after = f.bar->GetToolWidget(2)->GetRect();
        // Three pixels thick, as long as a tool image, with three pixels of border on each side.
        if (style == wxTB_HORIZONTAL)
        {
            EXPECT_EQ(sep.GetSize(), wxSize(3, 16));
            EXPECT_TRUE(line->GetStyle() & BCSL_VERTICAL);
            EXPECT_EQ(sep.x - before.GetRight() - 1, 3);
            EXPECT_EQ(after.x - sep.GetRight() - 1, 3);
        }
        else
        {
            EXPECT_EQ(sep.GetSize(), wxSize(16, 3));
            EXPECT_TRUE(line->GetStyle() & BCSL_HORIZONTAL);
            EXPECT_EQ(sep.y - before.GetBottom() - 1, 3);
            EXPECT_EQ(after.y - sep.GetBottom() - 1, 3);
        }
        // A separator is no button: enabling and toggling leave it alone.
        EXPECT_EQ(f.bar->GetToolWidget(separator.m_id), nullptr);
        EXPECT_TRUE(f.bar->DeleteTool(separator.m_id));
        EXPECT_EQ(f.bar->GetToolsCount(), 2);
    }
}

TEST(ToolBar, NativeWindowToolsResizeTheBar)
{
    struct Listener : bcToolBarSizeListener
    {
        void OnToolBarSize(const wxVariantHash& info) override
        {
            diffs.push_back(wxVariantHelper::GetSizeEx(info.find("size_diff")->second));
            sender = info.find("sender_id")->second.GetLong();
        }
        std::vector<wxSize> diffs;
        long sender = 0;
    };
    BarFixture f;
    Listener listener;
    f.bar->SetSizeListener(&listener);
    auto* panel = new wxPanel(f.bar, wxID_ANY, wxDefaultPosition, wxSize(40, 20));
    ASSERT_EQ(f.bar->AddWindow(panel, 2).m_id, panel->GetId());
    EXPECT_EQ(f.bar->FindWindow(panel->GetId()), panel);
    const wxSize before = f.bar->GetSize();
    panel->SetSize(wxSize(90, 30));
    ASSERT_TRUE(runEventLoopUntil([&] { return !listener.diffs.empty(); }, 20000));
    EXPECT_EQ(f.bar->GetSize(), before + wxSize(50, 10));
    EXPECT_EQ(listener.sender, f.bar->GetId());
    // Deleting the tool deletes its window.
    const int id = panel->GetId();
    EXPECT_TRUE(f.bar->DeleteTool(id));
    EXPECT_EQ(f.bar->FindWindow(id), nullptr);
}

TEST(ToolBar, ANativeWindowToolKeepsItsSizeAfterTheBarWasSqueezed)
{
    // A frame not yet sized by the window manager gives its bars too little room for a while; once they
    // have room again their native tools are as big as before, and nobody is told of a change of size.
    int told = 0;
    struct Listener : bcToolBarSizeListener
    {
        explicit Listener(int& told) : told(told) {}
        void OnToolBarSize(const wxVariantHash&) override { ++told; }
        int& told;
    };
    BarFixture f;
    Listener listener(told);
    auto* panel = new wxPanel(f.bar, wxID_ANY, wxDefaultPosition, wxSize(108, 27));
    ASSERT_EQ(f.bar->AddWindow(panel, 0).m_id, panel->GetId());
    f.bar->Realize();
    f.bar->SetSizeListener(&listener);
    const wxSize minimum = f.bar->GetMinSize();
    for (const wxSize& squeezed : {wxSize(0, 0), wxSize(30, 10), wxSize(1, 40)})
    {
        f.bar->SetSize(squeezed);
        wxTheApp->ProcessPendingEvents();
        f.bar->SetSize(wxSize(300, 40));
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(panel->GetSize(), wxSize(108, 27)) << squeezed.x << " x " << squeezed.y;
        EXPECT_EQ(f.bar->GetMinSize(), minimum) << squeezed.x << " x " << squeezed.y;
    }
    EXPECT_EQ(told, 0);
    // A size the tool gives itself is still its room in the row.
    panel->SetSize(wxSize(150, 27));
    EXPECT_EQ(f.bar->GetMinSize(), minimum + wxSize(42, 0));
    EXPECT_EQ(told, 1);
}

TEST(ToolBar, ToolsTalkToTheFrameLikeFrameworkTools)
{
    BarFixture f;
    f.bar->AddTool(20, plainImage(16, 16), wxNullImage, wxITEM_NORMAL, "", "");
    f.bar->AddTool(21, plainImage(16, 16), wxNullImage, wxITEM_NORMAL, "", "");
    f.bar->SetToolLongHelp(20, "open a file");
    f.bar->Realize();
    f.status->SetStatusText("before", 0);

    // The pointer may come into the bar straight onto a tool.
    f.route(wxEVT_ENTER_WINDOW, f.centreOf(20));
    EXPECT_EQ(f.status->GetStatusText(0), "open a file");
    f.route(wxEVT_LEFT_DOWN, f.centreOf(20));
    f.route(wxEVT_LEFT_UP, f.centreOf(20));
    f.route(wxEVT_RIGHT_DOWN, f.centreOf(20));
    f.route(wxEVT_RIGHT_UP, f.centreOf(20));
    // A tool without long help shows an empty text; leaving the bar clears the field, also from the help
    // of a tool it left last, and keeps a text a command told there meanwhile (a tool's click).
    f.route(wxEVT_MOTION, f.centreOf(21));
    EXPECT_EQ(f.status->GetStatusText(0), "");
    f.route(wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
    EXPECT_EQ(f.status->GetStatusText(0), "");
    f.route(wxEVT_ENTER_WINDOW, f.centreOf(20));
    EXPECT_EQ(f.status->GetStatusText(0), "open a file");
    f.route(wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
    EXPECT_EQ(f.status->GetStatusText(0), "");
    f.status->SetStatusText("told before", 0);
    f.route(wxEVT_ENTER_WINDOW, f.centreOf(20));
    EXPECT_EQ(f.status->GetStatusText(0), "open a file");
    f.status->SetStatusText("something", 0);
    f.route(wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
    EXPECT_EQ(f.status->GetStatusText(0), "something");
    // The next help does not give back what the field said under an earlier one.
    f.route(wxEVT_ENTER_WINDOW, f.centreOf(20));
    f.route(wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
    EXPECT_EQ(f.status->GetStatusText(0), "");

    ASSERT_EQ(f.commands.size(), 2u);
    EXPECT_EQ(f.commands[0].type, wxEVT_MENU);
    EXPECT_EQ(f.commands[0].id, 20);
    EXPECT_EQ(f.commands[1].type, wxEVT_TOOL_RCLICKED);
    EXPECT_EQ(f.commands[1].id, 20);

    // A check tool gives a command each click, checking and unchecking, with its new state.
    f.commands.clear();
    f.bar->AddTool(22, plainImage(16, 16), wxNullImage, wxITEM_CHECK, "", "");
    f.bar->Realize();
    for (bool expected : {true, false})
    {
        f.route(wxEVT_LEFT_DOWN, f.centreOf(22));
        f.route(wxEVT_LEFT_UP, f.centreOf(22));
        EXPECT_EQ(f.bar->GetToolState(22), expected);
    }
    ASSERT_EQ(f.commands.size(), 2u);
    EXPECT_EQ(f.commands[0].id, 22);
    EXPECT_EQ(f.commands[0].checked, 1);
    EXPECT_EQ(f.commands[1].id, 22);
    EXPECT_EQ(f.commands[1].checked, 0);

    // A tool deleted and made again under its id still gives one command per click.
    f.commands.clear();
    ASSERT_TRUE(f.bar->DeleteTool(20));
    f.bar->AddTool(20, plainImage(16, 16), "");
    f.bar->Realize();
    f.route(wxEVT_LEFT_DOWN, f.centreOf(20));
    f.route(wxEVT_LEFT_UP, f.centreOf(20));
    ASSERT_EQ(f.commands.size(), 1u);
    EXPECT_EQ(f.commands[0].id, 20);
}

TEST(ToolBar, GradientAndGrippers)
{
    wxBitmap bitmap(20, 40);
    {
        wxMemoryDC dc(bitmap);
        DrawToolbarGradient(dc, wxRect(0, 0, 20, 40));
    }
    const wxImage image = bitmap.ConvertToImage();
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    wxHSLColor shade(face);
    shade.OffsetLum(-0.15);
    const wxColour end = shade.ToRGB();
    auto near = [&](int y, const wxColour& c) {
        return std::abs(image.GetRed(10, y) - c.Red()) <= 4 &&
               std::abs(image.GetGreen(10, y) - c.Green()) <= 4 &&
               std::abs(image.GetBlue(10, y) - c.Blue()) <= 4;
    };
    EXPECT_TRUE(near(0, face));
    EXPECT_TRUE(near(39, end));
    for (int y = 1; y < 40; ++y)
        EXPECT_LE(image.GetRed(10, y), image.GetRed(10, y - 1)) << y;

    // Gripper dots in groups every 4 pixels from 5 while below the height less 6.
    struct Art : wxAuiDefaultDockArtbcToolBar
    {
        Art() { m_gripperPen1 = wxPen(wxColour(255, 0, 0)); }
    } art;
    wxBitmap gripper(10, 40);
    {
        wxMemoryDC dc(gripper);
        wxAuiPaneInfo pane;
        art.DrawGripper(dc, nullptr, wxRect(0, 0, 10, 40), pane);
    }
    const wxImage dots = gripper.ConvertToImage();
    std::vector<int> rows;
    for (int y = 0; y < 40; ++y)
    {
        if (dots.GetRed(3, y) == 255 && dots.GetGreen(3, y) == 0)
            rows.push_back(y);
    }
    EXPECT_EQ(rows, (std::vector<int>{5, 9, 13, 17, 21, 25, 29, 33}));
}

} // namespace

} // namespace tool_bar_tests
