// The owner-drawn progress bar: which offered values are shown, its fill over the range (also an empty
// one), its font after sizing, its observer form and the picture of a half-full bar with its value.
#include "controls/ProgressBar.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {
class ProgressBarTest : public ::testing::Test
{
protected:
    ProgressBarTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bars", wxPoint(0, 0), wxSize(300, 100));
        // A panel between: the frame would stretch a single child over its whole client area.
        panel = new wxPanel(frame);
        frame->Show();
    }
    ~ProgressBarTest() override { frame->Destroy(); }
    wxFrame* frame;
    wxPanel* panel;
};
} // namespace

TEST_F(ProgressBarTest, OfferedValuesWithinTheRangeAndBeyondTheStepAreShown)
{
    auto* bar = new ProgressBar(panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 20));
    const struct
    {
        double from, value;
        bool useStep;
        double shown;
    } cases[] = {
        {50.0, 50.05, true, 50.0},
        {50.0, 50.1, true, 50.1},
        {99.99, 100, true, 100},
        {50.0, 100.5, true, 50.0},
        {50.0, 50.05, false, 50.05},
        {50.0, -0.1, false, 50.0},
        {50.0, std::numeric_limits<double>::quiet_NaN(), false, 50.0},
        {0.05, 0, true, 0},
    };
    for (const auto& c : cases)
    {
        bar->Update(c.from, false);
        bar->Update(c.value, c.useStep);
        EXPECT_DOUBLE_EQ(bar->GetValue(), c.shown) << c.from << " -> " << c.value;
    }
    // Offered from a worker, shown by the GUI thread.
    std::thread worker([bar] { bar->Update(42, false); });
    worker.join();
    EXPECT_DOUBLE_EQ(bar->GetValue(), 42);
}

TEST_F(ProgressBarTest, TheFillFollowsTheRangeAndAnEmptyRangeShowsAnEmptyBar)
{
    const struct
    {
        double value, minimum, maximum;
        int width, fill;
    } cases[] = {{0, 0, 100, 200, 0}, {100, 0, 100, 200, 200}, {50, 0, 100, 201, 100},
                 {5, 5, 5, 200, 0},   {7, 5, 5, 200, 0},       {-10, -20, 0, 100, 50}};
    for (const auto& c : cases)
        EXPECT_EQ(ProgressBar::FillWidth(c.value, c.minimum, c.maximum, c.width), c.fill)
            << c.value << " in " << c.minimum << ".." << c.maximum;
}

TEST_F(ProgressBarTest, AFontOfTheHeightAndObserversThatMoveTheBar)
{
    auto* bar = new ProgressBarObserverWidget(panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 20));
    EXPECT_EQ(bar->GetValueFont().GetPointSize(), 8);
    // A new height takes 0.6 of it; the same height again keeps the font.
    bar->SetSize(200, 30);
    EXPECT_TRUE(runEventLoopUntil([bar] { return bar->GetClientSize().y > 20; }, 20000));
    wxSizeEvent resized(bar->GetSize());
    bar->GetEventHandler()->ProcessEvent(resized);
    const int expected = int(0.6 * bar->GetClientSize().y);
    EXPECT_EQ(bar->GetValueFont().GetPointSize(), expected);
    bar->GetEventHandler()->ProcessEvent(resized);
    EXPECT_EQ(bar->GetValueFont().GetPointSize(), expected);

    ObserverBase* observer = bar;
    observer->notify(3, 4);
    EXPECT_DOUBLE_EQ(bar->GetValue(), 75);
    observer->notify(5, 4);
    EXPECT_DOUBLE_EQ(bar->GetValue(), 75);
    observer->notify(0, 0);
    EXPECT_DOUBLE_EQ(bar->GetValue(), 75);
    observer->notify(100);
    EXPECT_DOUBLE_EQ(bar->GetValue(), 100);
}

TEST_F(ProgressBarTest, AHalfFullBarShowsBothColoursAndItsValueInTheOtherColour)
{
    auto* bar = new ProgressBar(panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 24));
    bar->SetProgressStyle(ProgressBar::PBSTYLE_SHOW_VALUE);
    bar->SetValueFormat("%.0f");
    bar->Update(50, false);
    // Drawn into a bitmap: what the screen shows there may be another test's window on the display.
    wxBitmap shot(200, 24);
    {
        wxMemoryDC copy(shot);
        bar->Render(copy);
    }
    const wxImage image = shot.ConvertToImage();
    EXPECT_EQ(image.GetRed(20, 2), 0);
    EXPECT_EQ(image.GetGreen(20, 2), 102);
    EXPECT_EQ(image.GetRed(180, 2), 255);
    // The text "50" straddles the fill edge: white letters on the left half, blue ones on the right.
    int whiteOnFill = 0, blueOnEmpty = 0;
    for (int x = 80; x < 120; ++x)
        for (int y = 4; y < 20; ++y)
        {
            const bool white = image.GetRed(x, y) > 200 && image.GetBlue(x, y) > 200;
            const bool blue = image.GetRed(x, y) < 60 && image.GetBlue(x, y) > 100;
            if (x < 100 && white)
                ++whiteOnFill;
            if (x >= 100 && blue)
                ++blueOnEmpty;
        }
    EXPECT_GT(whiteOnFill, 5);
    EXPECT_GT(blueOnEmpty, 5);
}

TEST_F(ProgressBarTest, AnEmptyOrAFullBarStillDrawsItselfAndTheWindowAroundIt)
{
    // A bar at an end value paints one of its two parts with no width; that must not spoil the drawing
    // of the bar, nor reach beyond it into the window around it. Drawn into a picture of that window
    // (magenta all over) rather than read off the screen, where a window of another test, or a frame the
    // server has not mapped yet, shows instead.
    for (double value : {0.0, 100.0})
    {
        SCOPED_TRACE(value);
        auto* bar = new ProgressBar(panel, wxID_ANY, wxPoint(10, 10), wxSize(200, 20));
        bar->Update(value, false);
        const wxColour around(250, 0, 250);
        wxBitmap shot(300, 100);
        {
            wxMemoryDC dc(shot);
            dc.SetBackground(wxBrush(around));
            dc.Clear();
            dc.SetDeviceOrigin(10, 10);
            bar->Render(dc);
        }
        const wxImage image = shot.ConvertToImage();
        auto at = [&image](int x, int y) {
            return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        };
        const wxColour expected = value > 0 ? wxColour(0, 102, 151) : wxColour(255, 255, 255);
        EXPECT_EQ(at(10 + 190, 10 + 3), expected) << at(10 + 190, 10 + 3).GetAsString(wxC2S_HTML_SYNTAX);
        EXPECT_EQ(at(10 + 5, 10 + 10), expected) << at(10 + 5, 10 + 10).GetAsString(wxC2S_HTML_SYNTAX);
        // Every pixel beyond the bar's 200 x 20 keeps the window's colour.
        int spoiled = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 300; ++x)
                if ((x < 10 || x >= 210 || y < 10 || y >= 30) && at(x, y) != around)
                    ++spoiled;
        EXPECT_EQ(spoiled, 0) << "the bar drew beyond itself";
        bar->Destroy();
    }
}
