// The trigger-log graph window "Triggers" over file logs of the simulated 60-2 wheel, and its plotter: the
// time axis, the marks and baselines, follow mode, the legend switches, selection with degrees and
// counts, keys with their acceleration, zoom and its history, the firmware check and the statistics.
#include "triggerlog/ui/TriggerLogGraph.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcButton.h"
#include "canvas/bcCheckBox.h"
#include "canvas/bcLabel.h"
#include "comm/packets/PacketEvents.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "drawing/wxAgg2.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimTriggerWheel.h"
#include "tests/support/TempDir.h"
#include "triggerlog/TriggerLog.h"
#include "triggerlog/ui/TriggerLogGraphSettings.h"
#include "triggerlog/ui/TriggerLogPlotter.h"
#include "triggerlog/ui/TriggerLogSettingsHelper.h"

#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/imagpng.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/weakref.h>

#include <cmath>

namespace {

// The program's icons in the source tree, beside the tests.
wxString iconsFolder()
{
    // Replace leaves the path as it is when the fragment is not found, so the tests' data folder
    // has to keep this place in the source tree for the icons to load.
    wxString folder(QUOR_TEST_DATA_DIR);
    folder.Replace("tests/triggerlog_ui/data", "resources/graphics/icons");
    return folder;
}
const wxString kIcons = iconsFolder();

// The block is always 512 bytes long, cut or padded with zeros, so the wheel's stream appended to
// it starts where the file reader expects data after a header.
std::string headerBlock(const std::string& text)
{
    std::string block(512, '\0');
    block.replace(0, std::min<size_t>(text.size(), 512), text.substr(0, 512));
    return block;
}

DoubleArray arrayOf(std::initializer_list<double> values)
{
    DoubleArray out;
    for (double v : values)
        out.Add(v);
    return out;
}

// A plotter drawing into a memory bitmap of 800 x 400.
struct PlotterRig
{
    PlotterRig() : bitmap(800, 400), dc(bitmap), plotter(&dc, nullptr)
    {
        DirHelper::SetPath(DH_ICONS, kIcons);
        // The colours and offsets are static and shared by the tests of this program. Resetting
        // them here keeps an offset set by one test, such as the 30 for kind 8, out of the next
        // rig.
        TriggerLogSettingsHelper::setDefaults();
        plotter.SetViewPortSize(800, 400);
        plotter.CreateCanvas(-1);
    }
    // Draws on a canvas made anew, so no marks of an earlier call are left for markTop() to find.
    // The start is passed twice: as the view's left edge and again as the fifth argument.
    void draw(Int2DoubleArrayHash& events, double start, double end, bool follow = false)
    {
        plotter.CreateCanvas(-1);
        plotter.DrawTriggers(events, hidden, start, end, start, follow);
    }
    // The highest row above the baseline at column x that holds the kind's colour.
    double markTop(int kind, double x)
    {
        // The lane's colour as it stands over the white plot area.
        const wxColour c = TriggerLogSettingsHelper::tLogColors[kind];
        // The buffer holds blended pixels, so the lane's colour is mixed with white in the same
        // way before comparing. A red of 0 at alpha 51 is a fifth colour and four fifths white,
        // about 204.
        const double a = c.Alpha() / 255.0;
        const int r = int(c.Red() * a + 255 * (1 - a)), g = int(c.Green() * a + 255 * (1 - a)),
                  b = int(c.Blue() * a + 255 * (1 - a));
        // The buffer has four bytes per pixel, rows one after another, so the pixel at x, y starts
        // at (y * w + x) * 4.
        const unsigned char* px = plotter.m_canvas->GetBuffer();
        const unsigned w = plotter.m_canvas->GetWidth();
        const int base = int(plotter.baseline(kind));
        // Starting at the baseline makes a column without any matching pixel report a height of 0.
        int top = base;
        // Above the legend rows only.
        const int legendBottom = int(plotter.m_plotRect.y) + 45;
        // Rows count downwards on the screen, so a falling y climbs the mark. The scan goes on
        // after a miss, and the last hit is the highest.
        for (int y = base; y > legendBottom; --y)
        {
            bool hit = false;
            // One column to either side and 30 steps per colour channel allow for a mark that
            // falls between pixels and is smoothed over its neighbours.
            for (int dx = -1; dx <= 1 && !hit; ++dx)
            {
                const unsigned char* p = px + (size_t(y) * w + unsigned(std::lround(x) + dx)) * 4;
                hit = std::abs(p[0] - r) < 30 && std::abs(p[1] - g) < 30 && std::abs(p[2] - b) < 30;
            }
            if (hit)
                top = y;
        }
        return base - top;
    }

    DirHelper::Scope dirs;
    // The order of these members matters: the DC draws into the bitmap and the plotter keeps the
    // DC's address. They are built in this order and destroyed in reverse, so neither outlives
    // what it uses.
    wxBitmap bitmap;
    wxMemoryDC dc;
    TriggerLogPlotter plotter;
    // Filled by a test before draw(); a kind without an entry is shown.
    std::map<int, bool> hidden;
};

} // namespace

TEST(TriggerLogPlotter, ResolutionAndLabelsFollowTheRange)
{
    // The result is the power of ten of the axis step in microseconds. The change falls just above
    // 20: 21 gives steps of 10, while 20 still gives steps of 1. Ranges of 1 and 0 have no step
    // and give -1, and a huge range stays at 7.
    const struct
    {
        unsigned long long micros;
        int n;
    } cases[] = {{100000, 4}, {25000, 4}, {21, 1}, {20, 0}, {2, 0}, {1, -1}, {0, -1}, {1000000000000ULL, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(TriggerLogPlotter::getResolution(c.micros), c.n) << c.micros;
    PlotterRig rig;
    // The step's exponent picks the unit and the decimals: steps of 100 us need tenths of a
    // millisecond, steps of 10 ms need whole ones, and a step of a second is written in seconds.
    EXPECT_EQ(rig.plotter.label(2, 12000), "12.0 ms");
    EXPECT_EQ(rig.plotter.label(2, 400), "0.4 ms");
    EXPECT_EQ(rig.plotter.label(4, 100000), "100 ms");
    EXPECT_EQ(rig.plotter.label(0, 7), "7 us");
    EXPECT_EQ(rig.plotter.label(6, 3000000), "3 s");
}

TEST(TriggerLogPlotter, MarksStandAtTheirTimesAndAGapStandsTaller)
{
    PlotterRig rig;
    Int2DoubleArrayHash events;
    // Teeth every 1 ms with one gap of 3 ms after 10 ms.
    DoubleArray teeth;
    // Ten teeth, a gap, and eight more make 18 marks. Index 10 is the tooth at 13 ms, the first
    // after the gap.
    for (int t = 1; t <= 10; ++t)
        teeth.Add(t);
    for (int t = 13; t <= 20; ++t)
        teeth.Add(t);
    events[1] = teeth;
    events[8] = arrayOf({5.5});
    TriggerLogSettingsHelper::tLogVerticalOffsets[8] = 30;
    rig.draw(events, 0, 21);

    const wxRealRect R = rig.plotter.m_plotRect;
    // The lanes share a baseline at four fifths of the plot's height. An offset is subtracted from
    // it because y grows downwards.
    const double h = R.height;
    EXPECT_NEAR(rig.plotter.baseline(1), R.y + h / 5 * 4, 1e-9);
    EXPECT_NEAR(rig.plotter.baseline(8), R.y + h / 5 * 4 - 30, 1e-9) << "a positive offset lifts the lane";
    const std::vector<double>& xs = rig.plotter.markXs().at(1);
    ASSERT_EQ(xs.size(), teeth.GetCount());
    // Time maps linearly onto the plot: a tooth at 7 ms in the view of 0 to 21 ms stands one third
    // of the width from the left edge.
    for (size_t j = 0; j < xs.size(); ++j)
        EXPECT_NEAR(xs[j], R.x + teeth[j] * R.width / 21, 1e-3) << j;

    // The average divides by the number of teeth, not of gaps: 19 ms / 18 = 1.056 ms. A normal
    // tooth is then 0.2 h / 1.056 = 0.19 h high, and the one after the 3 ms gap 0.57 h, just below
    // the cap of 0.62 h.
    const double period = (20.0 - 1.0) / teeth.GetCount();
    EXPECT_NEAR(rig.markTop(1, xs[0]), 0.3 * h, 2.5) << "the first three teeth stand 0.3 h";
    EXPECT_NEAR(rig.markTop(1, xs[5]), 0.2 * h * (1.0 / period), 2.5) << "a tooth like the average";
    EXPECT_NEAR(rig.markTop(1, xs[10]), std::min(0.2 * h * 3.0 / period, 0.62 * h), 2.5) << "after the gap";
    EXPECT_GT(rig.markTop(1, xs[10]), 2.5 * rig.markTop(1, xs[5]));
}

TEST(TriggerLogPlotter, FollowModeKeepsTheLastSecondaryEventAtFourFifths)
{
    PlotterRig rig;
    Int2DoubleArrayHash events;
    events[1] = arrayOf({10, 100, 300, 500});
    events[2] = arrayOf({100, 500});
    // The range asked for gives only its span of 100 ms here. The last kind 2 event, at 500, is
    // put at four fifths of it: 500 - 80 = 420 to 520.
    rig.draw(events, 300, 400, true);
    EXPECT_DOUBLE_EQ(rig.plotter.drawnStart(), 420);
    EXPECT_DOUBLE_EQ(rig.plotter.drawnEnd(), 520);
    // 50 - 80 would start at -30, so the view is moved to begin at 0 and keeps its full span.
    events[2] = arrayOf({50});
    rig.draw(events, 20, 120, true);
    EXPECT_DOUBLE_EQ(rig.plotter.drawnStart(), 0);
    EXPECT_DOUBLE_EQ(rig.plotter.drawnEnd(), 100);
    rig.draw(events, 20, 120, false);
    EXPECT_DOUBLE_EQ(rig.plotter.drawnStart(), 20) << "without follow the range stays";
}

TEST(TriggerLogPlotter, HiddenKindsHaveNoLaneButAGreyLegendRow)
{
    PlotterRig rig;
    Int2DoubleArrayHash events;
    events[1] = arrayOf({1, 2, 3, 4});
    events[2] = arrayOf({2});
    events[32] = arrayOf({1.5});
    rig.hidden[2] = true;
    rig.draw(events, 0, 5);
    EXPECT_EQ(rig.plotter.markXs().count(2), 0u);
    EXPECT_EQ(rig.plotter.markXs().count(32), 0u) << "realtime answers are not in the display order";
    // The hidden kind 2 must still have its switch, or it could never be shown again. The count is
    // asserted before the lookup below, since operator[] would add an empty rectangle for a
    // missing kind.
    ASSERT_EQ(rig.plotter.m_switches.count(1), 1u);
    ASSERT_EQ(rig.plotter.m_switches.count(2), 1u);
    const wxRealRect s1 = rig.plotter.m_switches[1];
    EXPECT_EQ(rig.plotter.IsOnSwitch(wxPoint(int(s1.x + 2), int(s1.y + 2))), 1);
    // A point outside the switches gives -1, which cannot be mistaken for a kind.
    EXPECT_EQ(rig.plotter.IsOnSwitch(wxPoint(5, 399)), -1);
}

TEST(TriggerLogPlotter, NarrowViewsAndEmptyLogsDrawWithoutHanging)
{
    PlotterRig rig;
    Int2DoubleArrayHash none;
    rig.draw(none, 0, 10);
    EXPECT_TRUE(rig.plotter.markXs().empty());
    Int2DoubleArrayHash events;
    events[1] = arrayOf({1.0, 1.0005, 1.001});
    rig.draw(events, 1.0, 1.0009); // 0.9 µs: below the axis' finest step
    // The marks at 1.0 and 1.0005 are in the view, the first on its left edge; the one at 1.001
    // lies past the end at 1.0009 and gets no mark.
    EXPECT_EQ(rig.plotter.markXs().at(1).size(), 2u);
    rig.draw(events, 1.0, 1.0); // equal limits draw nothing
    EXPECT_EQ(rig.plotter.markXs().count(1), 0u);
}

// ---- the window ----------------------------------------------------------------------------------------

namespace {

class GraphWindow : public ::testing::Test
{
protected:
    // The steps here come before any window exists, because open() builds the graph and paints it
    // at once, with the icons and the canvas look it needs.
    void SetUp() override
    {
        // As the program has it: the canvas look set up, the eyes of the legend and the saved pictures
        // are PNG files.
        BitmapCanvasSystemSettings::Init(-1);
        // Image handlers belong to the whole process, and wxImage takes ownership of the one
        // added. The check keeps later tests from adding another.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        DirHelper::SetPath(DH_ICONS, kIcons);
        // Settings and fonts are looked for in the empty temporary folder, so nothing stored on
        // the machine changes the result.
        DirHelper::SetPath(DH_CONFIG, dir.path());
        DirHelper::SetPath(DH_FONTS, dir.path());
    }
    // The clock is put back before the window is deleted: the one set by the held-key test refers
    // to a local variable that is gone by now. A null graph, after a test that never opened one,
    // may be deleted too.
    void TearDown() override
    {
        TriggerLogGraph::keyClock() = [](const wxStopWatch& w) { return w.Time(); };
        // Deleted now, not at idle time: its recording lets go of the link before the link goes.
        delete graph;
        // Lets events still queued at the time of the deletion be handled before the next test
        // starts.
        runEventLoopFor(50);
    }

    // Writes the content as a log file and opens the window on it. An ASSERT leaves only this
    // function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void open(const std::string& content)
    {
        const wxString path = dir.write("wheel.triggerlog", content);
        graph = new TriggerLogGraph(nullptr, nullptr, dir.path());
        // Without a device controller, the manager reads the given file instead of recording. It
        // is not deleted by the fixture, which deletes just the graph.
        manager = new TriggerLogManager(nullptr, path, graph);
        graph->setTriggerLogMgr(manager);
        // The times and the layout arrive through the event loop, so a test may use pixels only
        // after both the total time and the plot's width are known.
        ASSERT_TRUE(
            runEventLoopUntil([&] { return graph->totalTime() > 0 && graph->plotWidth() > 0; }, 20000));
        paint();
    }
    // The wheel's switches, such as realtime, have to be set before this call, because the stream
    // is generated here. Four cycles make a log of about 160 ms.
    void openWheel(int cycles)
    {
        wheel.rpm = 3000; // 40 ms per cycle
        const auto bytes = wheel.stream(cycles);
        open(std::string(bytes.begin(), bytes.end()));
    }
    // Forces a paint and then waits for a pending redraw to finish, since markXs(), the switches
    // and pixelOf() describe the last drawing. A test that changes the view calls this before it
    // asks for pixels.
    void paint()
    {
        graph->Refresh(false);
        graph->Update();
        runEventLoopUntil([&] { return !graph->isRedrawPending(); }, 5000);
    }
    // Turns a time into a column of the view as last drawn. A time the plotter cannot place fails
    // the test, but a column is still returned.
    int pixelOf(double ms)
    {
        double px = 0, py = 0;
        EXPECT_TRUE(graph->plotter()->GetXYPos(ms, 1, px, py)) << ms;
        return int(std::lround(px));
    }
    // A height inside the plot, well above the baseline at four fifths, for mouse events where
    // only the column matters.
    int midY()
    {
        const wxRealRect R = graph->plotter()->m_plotRect;
        return int(R.y + R.height * 0.3);
    }
    // The event goes straight to the window's handlers and is finished on return, so no event loop
    // has to run between two steps of a drag.
    void mouse(wxEventType type, int x, bool leftDown)
    {
        wxMouseEvent e(type);
        e.m_x = x;
        e.m_y = midY();
        e.m_leftDown = leftDown;
        e.SetEventObject(graph);
        graph->ProcessWindowEvent(e);
    }
    // The button is held during both motions and reported as up on release, as a real drag does.
    // The selection runs from the first column to the last, and the motion halfway must leave no
    // trace in it.
    void drag(int from, int to)
    {
        mouse(wxEVT_LEFT_DOWN, from, true);
        mouse(wxEVT_MOTION, (from + to) / 2, true);
        mouse(wxEVT_MOTION, to, true);
        mouse(wxEVT_LEFT_UP, to, false);
    }
    // Passing wxEVT_KEY_UP as the type releases a key, which ends the acceleration of a held
    // cursor key.
    void key(int code, int modifiers = 0, wxEventType type = wxEVT_KEY_DOWN)
    {
        wxKeyEvent e(type);
        e.m_keyCode = code;
        e.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        e.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        e.SetEventObject(graph);
        graph->ProcessWindowEvent(e);
    }
    // The width of the view in milliseconds; a zoom changes it and a plain move does not.
    double span() const { return graph->viewEnd() - graph->viewStart(); }
    /// The first tooth: the wheel's stamps start well after tick 0.
    double t0() const { return graph->times().find(1)->second[0]; }

    DirHelper::Scope dirs;
    TempDir dir;
    SimTriggerWheel wheel;
    TriggerLogGraph* graph = nullptr;
    TriggerLogManager* manager = nullptr;
};

} // namespace

TEST_F(GraphWindow, FileLogShowsEveryToothOverTheWholeLog)
{
    ASSERT_NO_FATAL_FAILURE(openWheel(4));
    EXPECT_EQ(graph->GetTitle(), "Triggers");
    EXPECT_TRUE(graph->isSupported());
    EXPECT_TRUE(graph->isFinished());
    EXPECT_FALSE(graph->isLive());
    EXPECT_TRUE(graph->button(idTLogGK7ShowResButton)->IsEnabled()) << "a file log has results";
    EXPECT_FALSE(graph->button(idTLogGK7StartButton)->IsEnabled());
    EXPECT_FALSE(graph->button(idTLogGK7StopButton)->IsEnabled());
    EXPECT_FALSE(graph->secondaryCheckBox()->IsEnabled());
    const auto& times = graph->times();
    ASSERT_TRUE(times.find(1) != times.end());
    ASSERT_EQ(times.find(1)->second.GetCount(), wheel.teethMs.size());
    // The log ends with its last mark of either kind, so the later of the last tooth and the last
    // secondary event counts.
    EXPECT_DOUBLE_EQ(graph->totalTime(), std::max(wheel.teethMs.back(), wheel.eventsMs[2].back()));
    EXPECT_DOUBLE_EQ(graph->viewEnd(), graph->totalTime());
    EXPECT_EQ(graph->totalTimeLabel()->GetLabel(), wxString::Format("Total time: %.2f", graph->totalTime()));
    EXPECT_TRUE(
        graph->statisticsLabel()->GetLabel().StartsWith("Statistics\nTotal number of received bytes: "));
    EXPECT_EQ(graph->plotter()->markXs().at(1).size(), wheel.teethMs.size());
    // The plot takes the window's client width less 40 pixels; the PNG export below relies on the
    // same margin, with 720 giving 680.
    EXPECT_EQ(graph->plotWidth(), graph->GetClientSize().x - 40);
}

TEST_F(GraphWindow, EscapeClosesTheWindowAsItsTitleStripsXDoes)
{
    ASSERT_NO_FATAL_FAILURE(openWheel(2));
    // The weak reference turns null when the window is destroyed, so the test can look at it after
    // a close without touching a deleted object.
    wxWeakRef<TriggerLogGraph> shown(graph);
    key(WXK_ESCAPE, wxMOD_SHIFT);
    runEventLoopFor(50);
    ASSERT_TRUE(shown) << "Shift+Escape is no close";
    key(WXK_ESCAPE);
    // Closing a top-level window may only put it on the list for deletion at idle time. Either
    // state counts as closed.
    EXPECT_TRUE(
        runEventLoopUntil([&] { return !shown || wxTheApp->IsScheduledForDestruction(shown); }, 20000));
    // Gone, or about to go: the fixture's delete takes it off the list of windows to delete.
    graph = shown.get();
}

TEST_F(GraphWindow, PngAndSoundExportsGoWhereTheNameSays)
{
    ASSERT_NO_FATAL_FAILURE(openWheel(2));
    graph->SetClientSize(720, 600);
    // A window manager may apply the new size later. The picture's size is checked exactly, so the
    // test waits until the window really has it.
    ASSERT_TRUE(runEventLoopUntil([&] { return graph->GetClientSize() == wxSize(720, 600); }, 20000));
    paint();
    ASSERT_TRUE(graph->savePngTo(dir.file("graph.png")));
    wxImage picture(dir.file("graph.png"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.GetSize(), wxSize(680, 470));
    EXPECT_FALSE(graph->savePngTo(dir.file("no/such/folder/graph.png")));

    // The extension decides the format whatever its case. A name with another extension, or with
    // none, gets ".WAV" added and not exchanged: e.dat becomes e.dat.WAV. The returned path must
    // be the name really written.
    const struct
    {
        const char* chosen;
        const char* written;
        bool riff;
    } cases[] = {{"a.raw", "a.raw", false}, {"b.RAW", "b.RAW", false},    {"c.wav", "c.wav", true},
                 {"d.WAV", "d.WAV", true},  {"e.dat", "e.dat.WAV", true}, {"f", "f.WAV", true}};
    for (const auto& c : cases)
    {
        wxString error;
        EXPECT_EQ(graph->saveWavTo(dir.file(c.chosen), &error), dir.file(c.written)) << c.chosen;
        EXPECT_TRUE(error.empty()) << c.chosen << ": " << error;
        const std::string bytes = TempDir::read(dir.file(c.written));
        // More than 44 bytes means there are samples after a WAV header; a raw file of this log
        // must be longer than that too.
        ASSERT_GT(bytes.size(), 44u) << c.chosen;
        EXPECT_EQ(bytes.compare(0, 4, "RIFF") == 0, c.riff) << c.chosen;
    }
    wxString error;
    // The error text, not the returned path, tells that the export failed.
    graph->saveWavTo(dir.file("no/such/folder/x.wav"), &error);
    EXPECT_FALSE(error.empty()) << "a failed export is told";
}

TEST_F(GraphWindow, RealtimeAnswersInTheLogShiftNoTime)
{
    // The answers are mixed into the stream as frames of their own. They carry no tooth, so they
    // must neither move the times nor appear as kind 32.
    wheel.realtime = true;
    ASSERT_NO_FATAL_FAILURE(openWheel(3));
    const DoubleArray& teeth = graph->times().find(1)->second;
    ASSERT_EQ(teeth.GetCount(), wheel.teethMs.size());
    for (size_t i = 0; i < wheel.teethMs.size(); ++i)
        ASSERT_DOUBLE_EQ(teeth[i], wheel.teethMs[i]) << i;
    EXPECT_TRUE(graph->times().find(32) == graph->times().end());
}

TEST_F(GraphWindow, DragSelectsAndTellsDegreesAndCounts)
{
    ASSERT_NO_FATAL_FAILURE(openWheel(4));
    // 100 ms from the first tooth leaves room for the longest drag below, which ends 10 + 80 ms
    // after it.
    graph->setView(t0(), t0() + 100);
    paint();
    // k is 10 ms in whole pixels, a quarter of the 40 ms cycle. Measuring the drags and the cycle
    // in the same k keeps the rounding out of the degrees: one step is exactly 180.0.
    const int p10 = pixelOf(t0() + 10), k = pixelOf(t0() + 20) - p10;
    // Without a cycle length only the counts show.
    drag(p10, p10 + k);
    int primary = 0, secondary = 0;
    graph->GetSelectedTriggerNum(graph->selStart(), graph->selEnd(), primary, secondary);
    EXPECT_GT(primary, 0);
    EXPECT_EQ(graph->selectionText(),
              wxString::Format("Selected: %d primary, %d secondary", primary, secondary));
    // -1 stands for "no cycle length set", and the text then leaves out the distance.
    EXPECT_EQ(graph->GetDegDistance(), -1);
    // F5 takes a selection of four such steps as the 720-degree cycle.
    drag(p10, p10 + 4 * k);
    key(WXK_F5);
    EXPECT_NEAR(graph->cycleLength(), std::fabs(graph->selEnd() - graph->selStart()), 1e-12);
    // The distance wraps at 720 degrees: six steps are 1080 and show 360.0. Eight steps are 1440,
    // a whole number of cycles, and show 720.0, not 0.
    const struct
    {
        int steps;
        const char* degrees;
    } cases[] = {{1, "180.0"}, {2, "360.0"}, {8, "720.0"}, {6, "360.0"}};
    for (const auto& c : cases)
    {
        drag(p10, p10 + c.steps * k);
        EXPECT_TRUE(graph->selectionText().StartsWith(wxString::FromUTF8("Distance = ") + c.degrees +
                                                      wxString::FromUTF8(" \u00b0\nSelected: ")))
            << c.steps << ": " << graph->selectionText();
    }
    // F6 forgets the cycle length again, back to -1.
    key(WXK_F6);
    EXPECT_EQ(graph->cycleLength(), -1);
    // A click without motion puts the cursor there and leaves an empty selection: Enter does nothing.
    const double before = span();
    mouse(wxEVT_LEFT_DOWN, p10 + 3, true);
    mouse(wxEVT_LEFT_UP, p10 + 3, false);
    EXPECT_EQ(graph->selStart(), graph->selEnd());
    EXPECT_NEAR(graph->cursor(), graph->selStart(), 1e-12);
    // Zooming to an empty selection would make a view of no width, so the span has to stay as it
    // was.
    key(WXK_RETURN);
    EXPECT_DOUBLE_EQ(span(), before);
}

TEST_F(GraphWindow, CountsTakeTheStartAndLeaveTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(openWheel(1));
    const DoubleArray& teeth = graph->times().find(1)->second;
    int primary = 0, secondary = 0;
    // The limits are given in reverse, as after a drag to the left. They are put in order first,
    // and then the earlier one is included and the later one is not.
    graph->GetSelectedTriggerNum(teeth[4], teeth[1], primary, secondary);
    EXPECT_EQ(primary, 3) << "teeth 1, 2 and 3; tooth 4 is at the end";
}

TEST_F(GraphWindow, ZoomHistoryAndItsLimits)
{
    ASSERT_NO_FATAL_FAILURE(openWheel(4));
    const double total = graph->totalTime();
    // Zooming out at the start keeps the view inside the log.
    graph->setView(0, 20);
    // Zooming out from 0 to 20 around its middle would begin before the log, so the view is held
    // at 0.
    key(WXK_DOWN);
    EXPECT_DOUBLE_EQ(graph->viewStart(), 0);
    EXPECT_LE(graph->viewEnd(), total);
    // Two Enter presses over a selection push two views; two Backspace presses return to the first.
    graph->setView(0, 100);
    paint();
    // The selection follows whole pixels, so its limits are only near 20 and 60 ms. That is why
    // the start is checked to within half a millisecond.
    drag(pixelOf(20), pixelOf(60));
    key(WXK_RETURN);
    const double firstZoomStart = graph->viewStart();
    EXPECT_NEAR(firstZoomStart, 20, 0.5);
    // The selection outlives the first zoom, so a second Enter stores another view even though the
    // range stays the same.
    key(WXK_RETURN);
    EXPECT_EQ(graph->zoomDepth(), 2u);
    key(WXK_BACK);
    key(WXK_BACK);
    EXPECT_EQ(graph->zoomDepth(), 0u);
    EXPECT_NEAR(graph->viewStart(), 0, 1e-9);
    EXPECT_NEAR(graph->viewEnd(), 100, 1e-9);
    // An empty history only clears the selection.
    key(WXK_BACK);
    // -1 means that there is no selection, which differs from the empty one a click leaves, where
    // start and end are equal.
    EXPECT_EQ(graph->selStart(), -1);
    EXPECT_NEAR(graph->viewEnd(), 100, 1e-9);
    // Zooming in stops at the narrowest view, and the graph still draws there.
    for (int i = 0; i < 40; ++i)
        key(WXK_UP);
    // Forty steps would shrink the view far below the limit, so the span ends exactly on it.
    EXPECT_NEAR(span(), TriggerLogPlotter::MIN_SPAN_MS, 1e-9);
    paint();
    EXPECT_FALSE(graph->isRedrawPending());
}

TEST_F(GraphWindow, HeldCursorKeyGathersSpeedOnItsClock)
{
    ASSERT_NO_FATAL_FAILURE(openWheel(4));
    graph->setView(0, 100);
    paint();
    // The replaced clock reads this variable by reference, so the test sets how long the key has
    // been held instead of waiting. TearDown puts the real clock back.
    long held = 0;
    TriggerLogGraph::keyClock() = [&held](const wxStopWatch&) { return held; };
    // Milliseconds per pixel: the distance the cursor moves at speed 1.
    const double pixel = span() / graph->plotWidth();
    // The speed goes up in steps with the time held. The first press and a press after 300 ms
    // still move by one pixel, so a short tap stays precise; after 2100 ms a press moves by forty.
    const struct
    {
        long heldMs;
        double speed;
    } cases[] = {{0, 1}, {300, 1}, {600, 12}, {1600, 24}, {2100, 40}};
    for (const auto& c : cases)
    {
        held = c.heldMs;
        key(WXK_RIGHT);
        EXPECT_DOUBLE_EQ(graph->keySpeed(), c.speed) << c.heldMs;
    }
    held = 2100;
    const double before = graph->cursor();
    key(WXK_RIGHT);
    EXPECT_NEAR(graph->cursor() - before, 40 * pixel, 1e-9) << "forty pixels' worth";
    // Releasing the key takes the speed back to 1, so the next press starts slowly again.
    key(WXK_RIGHT, 0, wxEVT_KEY_UP);
    EXPECT_DOUBLE_EQ(graph->keySpeed(), 1.0);
    held = 0;
    // Shift with a cursor key selects; Ctrl moves the view by half a span; Page Down at the end shows
    // the last span.
    key(WXK_LEFT);
    // Two shifted presses select one pixel, not two: the first sets the anchor and the second
    // extends from it. Moving left puts the end before the start, hence start minus end.
    key(WXK_LEFT, wxMOD_SHIFT);
    key(WXK_LEFT, wxMOD_SHIFT);
    EXPECT_NEAR(graph->selStart() - graph->selEnd(), pixel, 1e-9);
    EXPECT_TRUE(graph->selectionText().StartsWith("Selected: "));
    graph->setView(0, 100);
    // Half of the 100 ms span is 50 ms. The log is about 160 ms long, so the move does not reach
    // its end.
    key(WXK_RIGHT, wxMOD_CONTROL);
    EXPECT_DOUBLE_EQ(graph->viewStart(), 50);
    graph->setView(graph->totalTime() - 100, graph->totalTime());
    // There is nothing after this view, so the span must neither shrink nor run past the log.
    key(WXK_PAGEDOWN);
    EXPECT_DOUBLE_EQ(graph->viewEnd(), graph->totalTime());
    EXPECT_DOUBLE_EQ(graph->viewStart(), graph->totalTime() - 100);
}

TEST_F(GraphWindow, LegendSwitchesHideKindsButNeverTheLastShown)
{
    ASSERT_NO_FATAL_FAILURE(openWheel(2));
    // A release over the switch is enough to toggle it; no button press is sent. The repaint is
    // needed because the marks checked afterwards come from the last drawing.
    auto click = [&](int kind) {
        const wxRealRect s = graph->plotter()->m_switches[kind];
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.m_x = int(s.x + s.width / 2);
        up.m_y = int(s.y + s.height / 2);
        graph->ProcessWindowEvent(up);
        paint();
    };
    ASSERT_EQ(graph->plotter()->m_switches.count(1), 1u);
    ASSERT_EQ(graph->plotter()->m_switches.count(2), 1u);
    click(1);
    EXPECT_TRUE(graph->hidden()[1]);
    EXPECT_EQ(graph->plotter()->markXs().count(1), 0u);
    // Kind 1 is hidden by now, so kind 2 is the last one shown and the click on it is refused.
    // Otherwise the plot would be left without any lane.
    click(2);
    EXPECT_FALSE(graph->hidden()[2]) << "the last shown kind stays";
    click(1);
    EXPECT_FALSE(graph->hidden()[1]);
    EXPECT_EQ(graph->plotter()->markXs().at(1).size(), wheel.teethMs.size());
}

TEST_F(GraphWindow, OldFirmwareWithASerialShowsTheMessageOnly)
{
    wheel.rpm = 3000;
    const auto bytes = wheel.stream(1);
    const std::string body(bytes.begin(), bytes.end());
    // open() cannot be used here: it waits for a total time above 0, and this log never gets one
    // because its frames are not added.
    const wxString path = dir.write(
        "old.triggerlog",
        headerBlock("# Quor Trigger Log Header, 512 byte\nVersion=1.1.77\nSerialNumber=v7\n") + body);
    graph = new TriggerLogGraph(nullptr, nullptr, dir.path());
    graph->setTriggerLogMgr(new TriggerLogManager(nullptr, path, graph));
    EXPECT_FALSE(graph->isSupported());
    EXPECT_TRUE(graph->times().empty()) << "no frames are added";
    const double before = span();
    // The view's commands are dead while the message stands, so zooming leaves the span alone.
    graph->Zoom(true);
    EXPECT_DOUBLE_EQ(span(), before);
}

TEST_F(GraphWindow, LinkConditionsShowAndAFrameClearsThem)
{
    ASSERT_NO_FATAL_FAILURE(openWheel(1));
    // The handler runs before send() returns, so a text that is set directly can be checked on the
    // next line.
    auto send = [&](int id) {
        CommunicationEvent e(id);
        graph->ProcessWindowEvent(e);
    };
    // A communication error blinks in red until a frame arrives.
    send(CommunicationEvent::COMMUNICATION_ERROR);
    // A blinking text may be empty at any one moment, so the test waits for a phase in which it is
    // visible.
    ASSERT_TRUE(runEventLoopUntil([&] { return !graph->statusLabel()->GetLabel().empty(); }, 20000));
    EXPECT_EQ(graph->statusLabel()->GetLabel(), "Communication error. Check cables\nand the AC/DC adapter");
    EXPECT_EQ(graph->statusLabel()->GetLabelDesc().m_colour, wxColour(180, 0, 0, 255));
    TriggerFrame teeth;
    // A type 1 frame, primary only, is enough to show that the link is alive.
    teeth.m_type = 1;
    TriggerLogEvent frame;
    frame.SetFrame(teeth);
    graph->ProcessWindowEvent(frame);
    EXPECT_TRUE(graph->statusLabel()->GetLabel().empty());
    // Gives a blink that was still running time to bring the text back.
    runEventLoopFor(1200);
    EXPECT_TRUE(graph->statusLabel()->GetLabel().empty()) << "the blinking stopped";
    // No trigger input; a reset baud rate shows in the combo box only.
    send(CommunicationEvent::TRIGGER_LOG_NO_DATA);
    EXPECT_EQ(graph->statusLabel()->GetLabel(), "No trigger input");
    send(CommunicationEvent::TRIGGER_LOG_BAUDRATE_RESET);
    EXPECT_EQ(graph->baudCombo()->GetValue(), "19200");
}

TEST(TriggerLogGraphFirmware, VersionsCompareByTheirNumbers)
{
    // Compared as text, 1.1.8 would come after 1.1.77 and 1.1.100 before it; by numbers 8 < 77 <
    // 100. In this table 1.1.77 is refused with a serial number and accepted without one.
    const struct
    {
        const char* version;
        const char* serial;
        bool supported;
    } cases[] = {{"1.1.77", "v7", false}, {"1.1.77", "", true},    {"1.1.78", "v7", true},
                 {"1.1.8", "v7", false},  {"1.1.100", "v7", true}, {"1.2.23", "v7", true}};
    for (const auto& c : cases)
        EXPECT_EQ(TriggerLogGraph::isSupportedFirmware(c.version, c.serial), c.supported)
            << c.version << " " << c.serial;
}

TEST(TriggerLogGraphStatistics, TextsOfTheFrameCounts)
{
    TriggerLog log;
    log.m_rawData.assign(7, 0);
    EXPECT_EQ(TriggerLogGraph::statisticsText(log),
              "Statistics\nTotal number of received bytes: 7\nNo statistics available");
    // The total is 30 + 10 + 5 + 7 + 1 + 2 = 55. The percentages are shares of types 1 and 2
    // alone, 30 and 10 of 40. The other frames are what is left after these two, the real-time and
    // the CRC frames: 55 - 30 - 10 - 7 - 2 = 6, so the unsupported one is in there again.
    log.m_resultCounts[1] = 30;
    log.m_resultCounts[2] = 10;
    log.m_resultCounts[3] = 5;
    log.m_resultCounts[32] = 7;
    log.m_resultCounts[257] = 1;
    log.m_resultCounts[259] = 2;
    EXPECT_EQ(TriggerLogGraph::statisticsText(log),
              "Statistics\nTotal number of received bytes: 7\nTotal number of frames: 55\n"
              "Primary only frame: 30 (75%), primary + secondary trigger frame: 10 (25%)\n"
              "Unsupported frames: 1, small sized frames: 0\n"
              "Frames with CRC-error:2, RT frames=7, other frames: 6\n");
    // Without any trigger frames a share would divide by zero. A different text is used then,
    // built from the real-time frames and the faulty ones: 7 + 2 = 9.
    log.m_resultCounts.clear();
    log.m_resultCounts[32] = 7;
    log.m_resultCounts[258] = 2;
    EXPECT_EQ(TriggerLogGraph::statisticsText(log),
              "Statistics\nTotal number of received bytes: 7\nTotal number of frames: 9\n"
              "Number of real-time data frames: 7\nSmall-sized frames: 2, other frames: 0\n"
              "Frames with CRC-error: 0, unsupported frames: 0");
}

TEST(TriggerLogGraphSettings, ApplyWritesEveryRowAndCancelKeepsTheStore)
{
    DirHelper::Scope dirs;
    TempDir dir;
    // The store is written under the configuration folder, so it is pointed at the temporary one
    // before anything is applied.
    DirHelper::SetPath(DH_CONFIG, dir.path());
    TriggerLogSettingsHelper::setDefaults();
    const wxColour picked(12, 34, 56);
    // The picker is static and shared. Its copy is put back at the end, because the replacement
    // refers to a local colour of this test.
    const auto realPicker = TriggerLogGraphSettings::colourPicker();
    TriggerLogGraphSettings::colourPicker() = [&](wxWindow*, wxColour& c) {
        c = picked;
        return true;
    };
    // Opens the dialog, lets act work on it and returns the id that ended it. The call is queued
    // before ShowModal() blocks and runs inside the modal loop. act must therefore end with a
    // button that closes the dialog, or ShowModal() does not return.
    auto run = [&](std::function<void(TriggerLogGraphSettings&)> act) {
        TriggerLogGraphSettings dialog(nullptr);
        EXPECT_EQ(dialog.m_kindSwatches.size(), TriggerLogSettingsHelper::tLogEventsOrder.size());
        int result = 0;
        dialog.CallAfter([&] { act(dialog); });
        result = dialog.ShowModal();
        return result;
    };
    // Calls the handler directly, so the outcome does not depend on focus or on the button being
    // visible.
    auto press = [](TriggerLogGraphSettings& d, int id) {
        wxCommandEvent e(wxEVT_BUTTON, id);
        d.OnButton(e);
    };
    // A picked colour and a changed offset, then Cancel: the store stays.
    const int first = TriggerLogSettingsHelper::tLogEventsOrder[0];
    // A copy, because the store's own entry is what the dialog might change.
    const wxColour before = TriggerLogSettingsHelper::tLogColors[first];
    EXPECT_EQ(run([&](TriggerLogGraphSettings& d) {
                  press(d, d.m_changeIds[0]);
                  d.m_offsets[0]->SetValue(7);
                  press(d, idTLogColCancel);
              }),
              idTLogColCancel);
    // Changes stay in the dialog until Apply, so after Cancel both the colour, alpha included, and
    // the offset are as before.
    EXPECT_EQ(TriggerLogSettingsHelper::tLogColors[first], before);
    EXPECT_EQ(TriggerLogSettingsHelper::tLogVerticalOffsets[first], 0);
    // The same with Apply: the colour and the whole offset reach the store.
    EXPECT_EQ(run([&](TriggerLogGraphSettings& d) {
                  press(d, d.m_changeIds[0]);
                  press(d, idTLogGBGColor);
                  d.m_offsets[0]->SetValue(7);
                  press(d, idTLogColApply);
              }),
              idTLogColApply);
    // GetRGB() leaves out the alpha, so the lane may keep a transparency of its own that the
    // picked colour does not have.
    EXPECT_EQ(TriggerLogSettingsHelper::tLogColors[first].GetRGB(), picked.GetRGB());
    EXPECT_EQ(TriggerLogSettingsHelper::tLog_bg.GetRGB(), picked.GetRGB());
    EXPECT_EQ(TriggerLogSettingsHelper::tLogVerticalOffsets[first], 7);
    // Default values reset the store at once; Cancel does not undo it.
    run([&](TriggerLogGraphSettings& d) {
        // The defaults go straight into the store and into the dialog's fields, which is why the
        // offset control reads 0 before the dialog closes.
        press(d, idTlogColDefault);
        EXPECT_EQ(d.m_offsets[0]->GetValue(), 0);
        press(d, idTLogColCancel);
    });
    EXPECT_EQ(TriggerLogSettingsHelper::tLogVerticalOffsets[first], 0);
    // The background applied by the run before is gone too, so the reset covers more than the rows
    // of the kinds.
    EXPECT_NE(TriggerLogSettingsHelper::tLog_bg.GetRGB(), picked.GetRGB());
    TriggerLogGraphSettings::colourPicker() = realPicker;
}
