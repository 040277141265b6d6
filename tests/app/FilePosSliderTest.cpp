// The replay position slider on a real toolbar: its time texts, the range and total from the log
// history's reports, position reports held off while the button is down, a user move that refreshes the
// history and moves the replay controller, and the hover text and window under the mouse.
#include "app/toolbar/FilePosSlider.h"
#include "common/EditorEvents.h"
#include "loghistory/FilePlayCommander.h"
#include "tests/app/ToolbarTestSupport.h"
#include "tests/support/EventLoop.h"

namespace {

TEST(FilePosSliderText, TimesAreMinutesAndSeconds)
{
    struct Case
    {
        int seconds;
        const char* text;
    } cases[] = {{0, "0:00"},  {5, "0:05"},  {9, "0:09"},    {10, "0:10"},   {59, "0:59"},
                 {60, "1:00"}, {75, "1:15"}, {600, "10:00"}, {3725, "62:05"}};
    for (const Case& c : cases)
        EXPECT_EQ(FilePosSlider::TimeText(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(FilePosSlider::PositionTime(150, 1000, 200.0), 30);
    EXPECT_EQ(FilePosSlider::PositionTime(150, 0, 200.0), 0) << "no range, no time";
}

TEST(FilePosSliderText, HoverTextNamesTheRecordAndTimeUnderTheMouse)
{
    struct Case
    {
        int x, width;
        const char* text;
    } cases[] = {{113, 228, "appr. 500 / 1000\nappr. 1:40 / 3:20"},
                 {0, 228, "appr. 0 / 1000\nappr. 0:00 / 3:20"}, // left margin
                 {13, 228, "appr. 0 / 1000\nappr. 0:00 / 3:20"},
                 {213, 228, "appr. 1000 / 1000\nappr. 3:20 / 3:20"}, // right margin
                 {227, 228, "appr. 1000 / 1000\nappr. 3:20 / 3:20"},
                 {20, 28, "appr. 0 / 1000\nappr. 0:00 / 3:20"}, // no track: no division by zero
                 {5, 10, "appr. 0 / 1000\nappr. 0:00 / 3:20"}};
    for (const Case& c : cases)
        EXPECT_EQ(FilePosSlider::HoverText(c.x, c.width, 1000, 200.0, "3:20"), c.text)
            << c.x << "/" << c.width;
}

/// The main log history as the slider sees it: it records the positions the slider tells it.
class History : public wxObject, public Observable, public ObserverBase
{
public:
    void notify(int position) override { positions.push_back(position); }
    using ObserverBase::notify;
    std::vector<int> positions;
};

/// Records the slider's position events.
class Commander : public FilePlayCommander
{
public:
    Commander() : FilePlayCommander(nullptr, &target, {})
    {
        Bind(wxEVT_SLIDERPOS, [this](SliderPosEvent& e) { events.emplace_back(e.GetPos(), e.GetMax()); });
    }
    wxEvtHandler target;
    std::vector<std::pair<int, unsigned>> events;
};

class Slider : public toolbartest::ToolbarFixture
{
protected:
    Slider()
    {
        for (BitmapCanvasWidgetBase* control : handler->GetControls())
            if (auto* found = dynamic_cast<FilePosSlider*>(control))
                slider = found;
        context.setObject("FilePlayCommander", &commander);
        if (slider)
            slider->m_observers.Add(&history);
        m_previous = QuorContextHelper::setContext(&context);
    }
    ~Slider() override
    {
        QuorContextHelper::setContext(m_previous);
        context.removeObject("FilePlayCommander");
    }
    /// The log history's reports for a log of n records ending at `total` seconds.
    void loadLog(int n, double total)
    {
        slider->notify(-1, n - 1);
        slider->notify(wxString::Format("%.2f", total));
        runEventLoopFor(0);
    }
    void scroll(wxEventType type, int position)
    {
        wxScrollEvent event(type, slider->GetPropLong(BCW_ID, 0), position);
        slider->ProcessEvent(event);
        runEventLoopFor(0);
    }

    FilePosSlider* slider = nullptr;
    QuorContext* m_previous = nullptr;
    History history;
    Commander commander;
};

TEST_F(Slider, ALoadedLogSetsTheRangeTheTotalAndTheStatusText)
{
    ASSERT_TRUE(slider);
    EXPECT_FALSE(slider->IsEnabled());
    loadLog(1001, 200.5);
    EXPECT_TRUE(slider->IsEnabled());
    EXPECT_EQ(slider->GetSensibility(), 1000u);
    EXPECT_EQ(slider->GetMax(), 1000);
    EXPECT_EQ(slider->GetTotalText(), "3:20");
    EXPECT_EQ(slider->GetStatusText(), "00:00 / 3:20 (0 /1000)");

    struct Total
    {
        const char* text;
        const char* shown;
    } totals[] = {
        {"60.00", "1:00"}, {"59.99", "0:59"}, {"3725.40", "62:05"}, {"garbage", "0:00"}, {"", "0:00"}};
    for (const Total& t : totals)
    {
        slider->notify(wxString(t.text));
        runEventLoopFor(0);
        EXPECT_EQ(slider->GetTotalText(), t.shown) << t.text;
    }

    // No log: back to 0 and disabled; an ordinary report enables it again.
    slider->notify(-2, 0);
    runEventLoopFor(0);
    EXPECT_FALSE(slider->IsEnabled());
    EXPECT_EQ(slider->GetValue(), 0);
    slider->notify(0, 1000);
    runEventLoopFor(0);
    EXPECT_TRUE(slider->IsEnabled());
}

TEST_F(Slider, PositionReportsMoveItUnlessTheButtonIsHeld)
{
    ASSERT_TRUE(slider);
    loadLog(1001, 200.0);
    slider->notify(40, this);
    slider->notify(250, 1000);
    runEventLoopFor(0);
    EXPECT_EQ(slider->GetValue(), 250);
    EXPECT_EQ(slider->GetStatusText(), "0:40 / 3:20 (250 / 1000)");
    slider->notify(10, 0);
    runEventLoopFor(0);
    EXPECT_EQ(slider->GetValue(), 0) << "a report over no records";

    // A press holds the reports off until the next scroll event.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    slider->ProcessEvent(press);
    EXPECT_TRUE(slider->IsMouseDown());
    const long held = slider->GetValue();
    slider->notify(900, 1000);
    runEventLoopFor(0);
    EXPECT_EQ(slider->GetValue(), held);
    scroll(wxEVT_SCROLL_THUMBRELEASE, held);
    EXPECT_FALSE(slider->IsMouseDown());
    slider->notify(900, 1000);
    runEventLoopFor(0);
    EXPECT_EQ(slider->GetValue(), 900);
}

TEST_F(Slider, AUserMoveRefreshesTheHistoryAndMovesTheReplay)
{
    ASSERT_TRUE(slider);
    loadLog(1001, 200.0);
    scroll(wxEVT_SCROLL_CHANGED, 150);
    EXPECT_EQ(history.positions, std::vector<int>{150});
    EXPECT_EQ(slider->GetStatusText(), "0:30 / 3:20 (150 / 1000)");
    ASSERT_EQ(commander.events.size(), 1u);
    EXPECT_EQ(commander.events[0], std::make_pair(150, 1000u));
    // A keyboard step moves the replay but leaves the gauges on their record.
    scroll(wxEVT_SCROLL_LINEDOWN, 151);
    EXPECT_EQ(history.positions.size(), 1u);
    EXPECT_EQ(commander.events.size(), 2u);
    // Without a replay controller in the registry the history is still refreshed.
    context.removeObject("FilePlayCommander");
    scroll(wxEVT_SCROLL_CHANGED, 10);
    EXPECT_EQ(history.positions.size(), 2u);
    EXPECT_EQ(commander.events.size(), 2u);
}

TEST_F(Slider, HoverShowsTheTextBelowTheMouseAndGoesWithItsWindow)
{
    ASSERT_TRUE(slider);
    loadLog(1001, 200.0);
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    enter.m_x = 13;
    slider->ProcessEvent(enter);
    AggToolTipFrame* hover = slider->GetHoverWindow();
    ASSERT_TRUE(hover);
    EXPECT_TRUE(hover->IsShown());
    EXPECT_EQ(hover->GetParent(), wxGetTopLevelParent(bar("Replay on log"))) << "a child of the main window";
    EXPECT_TRUE(hover->GetToolTipText().StartsWith("appr. 0 / 1000\n"));
    // Only the painted box is the window: its shape comes with the first paint.
    hover->Update();
    EXPECT_TRUE(runEventLoopUntil([&] { return !hover->GetShape().IsEmpty(); }, 20000));
    wxMouseEvent move(wxEVT_MOTION);
    move.m_x = 60;
    move.m_y = 3;
    slider->ProcessEvent(move);
    EXPECT_EQ(slider->GetHoverWindow(), hover) << "made once";
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    slider->ProcessEvent(leave);
    EXPECT_FALSE(hover->IsShown());
    // The main window closing takes the hover window with it; nothing is left to keep the program up.
    delete handler;
    handler = nullptr;
    wxWindow* main = frame;
    frame = nullptr;
    main->Destroy();
    EXPECT_TRUE(runEventLoopUntil([&] { return !wxTopLevelWindows.Find(main); }, 20000));
    EXPECT_FALSE(wxTopLevelWindows.Find(hover));
}

} // namespace
