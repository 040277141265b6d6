// The spark tester's viewers and frame under the virtual X server: the time grid (missing, jumps in red,
// the row cap), the signal grid's scan, the spark phase chart's statistics, hand-over and pixels, the data
// file, the point map, the widget factory's kinds, and the frame whose menus open widgets and writers and
// whose closing ends both threads within the bound.
#include "audio/ui/SparkViewers.h"
#include "audio/AudioThread.h"
#include "audio/ui/SparkMyFrame.h"
#include "audio/ui/SparkPhaseWidgets.h"
#include "audio/ui/SparkTester.h"
#include "common/RingBuffer.h"
#include "data/RTDataInputRingBuffer.h"
#include "data/SignalProcessThread.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SparkSignal.h"
#include "widgets/gauges/QuorGridWidget.h"

#include <wx/grid.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace {

/// Delivers the events the viewers posted to themselves.
void deliver()
{
    // refresh() only queues a viewer's update. This handles what is queued without running an
    // event loop, so a test must call it before it reads cells, columns or markers.
    wxTheApp->ProcessPendingEvents();
}

// Hosts the widgets under test. They are created with new and not deleted by the tests, since a
// wxWidgets parent deletes its children when it is destroyed itself.
struct Frame
{
    Frame() : window(new wxFrame(nullptr, wxID_ANY, "viewers", wxDefaultPosition, wxSize(950, 850))) {}
    ~Frame() { window->Destroy(); }
    wxFrame* window;
};

TEST(GridByTime, RowsShowMissingAndJumpsInRedAndKeepTheLastTenThousand)
{
    Frame host;
    auto* grid = new GridByTime(host.window, wxID_ANY, "GridByTime");
    DoubleHash empty;
    grid->refresh(&empty);
    deliver();
    wxGrid* g = grid->grid();
    ASSERT_EQ(g->GetNumberRows(), 2);
    EXPECT_EQ(g->GetCellValue(0, 0), "") << "the starting row stays empty";
    EXPECT_EQ(g->GetCellValue(1, 0), "0");
    EXPECT_EQ(g->GetCellValue(1, 1), "0");

    // Each phase is compared with the one before it, starting from the 0 of the empty table. A
    // step of 2 (12 to 10, or 10 to 12) stays plain, while a step of 3 (12 to 9) turns red. A
    // missing spark is red too and shows a word in place of its phase. Fractions are cut towards
    // zero, so 359.9 shows 359 and -0.5 shows 0.
    const struct
    {
        double phase;
        double missing;
        const char* shown;
        bool red;
    } rows[] = {{12, 0, "12", true},      {10, 0, "10", false},    {12, 0, "12", false}, {9, 0, "9", true},
                {12, 1, "missing", true}, {359.9, 0, "359", true}, {-0.5, 0, "0", true}};
    for (const auto& r : rows)
    {
        DoubleHash table;
        table["phase"] = r.phase;
        table["missing"] = r.missing;
        table["rpm"] = 3000.7;
        table["dwell"] = 1320;
        grid->refresh(&table);
        deliver();
        // New rows are appended, so the latest refresh is in the last one.
        const int last = g->GetNumberRows() - 1;
        EXPECT_EQ(g->GetCellValue(last, 0), r.shown) << r.phase;
        EXPECT_EQ(g->GetCellValue(last, 1), "3000");
        EXPECT_EQ(g->GetCellValue(last, 2), "1320");
        // The colour is looked up in the rpm column, so the marking has to reach beyond the phase
        // cell.
        EXPECT_EQ(g->GetCellBackgroundColour(last, 1) == *wxRED, r.red) << r.phase;
    }

    DoubleHash table;
    // All refreshes are queued before one delivery, so the row cap must also hold for a burst.
    // With a cap of 10000, the rpm values run from 0 to 10004; row 0 stays the empty one, row 1
    // holds 5 and row 10000 holds 10004.
    for (int i = 0; i < GridByTime::MAX_ROWS + 5; ++i)
    {
        table["rpm"] = i;
        grid->refresh(&table);
    }
    deliver();
    EXPECT_EQ(g->GetNumberRows(), GridByTime::MAX_ROWS + 1);
    EXPECT_EQ(g->GetCellValue(GridByTime::MAX_ROWS, 1), wxString::Format("%d", GridByTime::MAX_ROWS + 4));
    EXPECT_EQ(g->GetCellValue(1, 1), "5") << "the oldest rows went";
}

TEST(QuorSignalGridWidget, ScanWritesOccupiedCellsAndClosedEmptyRuns)
{
    Histogram none;
    EXPECT_TRUE(QuorSignalGridWidget::scan(none).empty()) << "an empty histogram's run never closes";

    Histogram single;
    for (int i = 0; i < 3; ++i)
        single.putInHistogram(0, 5);
    single.saveAmplitudeSums(100);
    const auto rows = QuorSignalGridWidget::scan(single);
    // The empty cells 0 to 4 are closed by the occupied cell 5 and become one summary row. The
    // empty cells after it run to the end without being closed, so they add no third row.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].summary);
    EXPECT_EQ(rows[0].cells[0], "0-0");
    EXPECT_EQ(rows[0].cells[1], "0-4");
    EXPECT_EQ(rows[0].cells[2], "...");
    EXPECT_EQ(rows[1].cells[0], "100");
    EXPECT_EQ(rows[1].cells[1], "5");
    // The third column is the hit count, here the three calls above.
    EXPECT_EQ(rows[1].cells[2], "3");
    EXPECT_EQ(rows[1].cells[3], "10000");

    Histogram first;
    first.putInHistogram(0, 0);
    first.putInHistogram(0, 2);
    const auto firstRows = QuorSignalGridWidget::scan(first);
    ASSERT_EQ(firstRows.size(), 2u) << "one empty cell between two occupied writes nothing";
    EXPECT_FALSE(firstRows[0].summary);
    EXPECT_EQ(firstRows[0].cells[1], "0");
    EXPECT_EQ(firstRows[1].cells[1], "2");

    // Every fourth position up to 696 is occupied, which makes 175 cells with gaps of three
    // between them. That is far more than fits, so the 40 expected here is the scan's upper limit.
    Histogram many;
    for (int p = 0; p < 700; p += 4)
        many.putInHistogram(1, static_cast<unsigned short>(p));
    EXPECT_EQ(QuorSignalGridWidget::scan(many).size(), 40u);

    Frame host;
    auto* widget = new QuorSignalGridWidget(host.window, wxID_ANY, "QuorSignalGridWidget");
    // This viewer is given no table at all: what it shows comes from the attached histogram.
    widget->refresh(nullptr);
    deliver();
    EXPECT_EQ(widget->grid()->GetCellValue(0, 0), "") << "no histogram attached, nothing shown";
    std::mutex lock;
    // The histogram is handed over together with the mutex that guards it, because in the running
    // program another thread fills it.
    widget->setHistogram(&single, &lock);
    widget->refresh(nullptr);
    deliver();
    // A row of scan() lands in the grid row of the same index, so this is the count of 3 checked
    // above.
    EXPECT_EQ(widget->grid()->GetCellValue(1, 2), "3");
}

TEST(ShowSparkPhaseWidget, StatisticsHandOverAndMissingCounts)
{
    Frame host;
    auto* widget = new ShowSparkPhaseWidget(host.window, wxID_ANY, wxDefaultPosition, wxSize(900, 800));
    // The widget's repaint gate starts at the wall clock's now.
    int64_t clock = wxDateTime::UNow().GetValue().GetValue() + 10;
    // The lambda holds a reference to the local variable, so adding to clock moves the widget's
    // time without any sleeping.
    widget->setClock([&clock] { return clock; });
    DoubleHash table;
    widget->refresh(&table);
    EXPECT_TRUE(table.count("phase") && table.count("dwell2")) << "names read are added with 0";
    deliver();
    EXPECT_EQ(widget->column(), 1) << "the first refresh posts";
    // The gate opens only when more than 1000 ms have passed since the last posted update; exactly
    // 1000 is still too early.
    clock += 1000;
    widget->refresh(&table);
    deliver();
    EXPECT_EQ(widget->column(), 1) << "1000 ms later nothing is posted";
    clock += 1;
    widget->refresh(&table);
    deliver();
    EXPECT_EQ(widget->column(), 2) << "1001 ms later again";

    // The value is folded to 16 bits without a sign, 65536 - 1 = 65535. That is the highest value
    // possible, so the 40 that follows can replace only the minimum.
    table["phase"] = -1;
    widget->refresh(&table);
    table["phase"] = 40;
    widget->refresh(&table);
    EXPECT_EQ(widget->currentStats(ShowSparkPhaseWidget::PHASE1).max, 65535) << "-1 folds in as 65535";
    EXPECT_EQ(widget->currentStats(ShowSparkPhaseWidget::PHASE1).min, 40)
        << "the first value after the reset set both, the next one the minimum";

    for (int i = 0; i < 50; ++i)
    {
        table["missing"] = 1;
        table["missing2"] = 1;
        widget->refresh(&table);
    }
    EXPECT_EQ(widget->missingRatio(), 102);
    EXPECT_EQ(widget->missingRatio2(), 100);
    // Fifty refreshes without a miss lower both ratios by 100, so each refresh counts for 2 and a
    // run of 50 is enough to push the earlier misses out.
    for (int i = 0; i < 50; ++i)
    {
        table["missing"] = 0;
        table["missing2"] = 0;
        widget->refresh(&table);
    }
    EXPECT_EQ(widget->missingRatio(), 2);
    EXPECT_EQ(widget->missingRatio2(), 0);
    // The clock stands still from here, so these thousands of refreshes change the counters but
    // post no column.
    table["missing"] = 1;
    while (widget->missingCount() < 11520)
        widget->refresh(&table);
    table["missing"] = 0;
    // A refresh without a miss leaves the count where it is, even at the limit. The wrap comes
    // with the next miss, which restarts the count at 1 and not at 0.
    widget->refresh(&table);
    EXPECT_EQ(widget->missingCount(), 11520);
    table["missing"] = 1;
    widget->refresh(&table);
    EXPECT_EQ(widget->missingCount(), 1) << "wraps after 11520";

    // Columns advance once per posted update; the 151st starts the next pass.
    while (widget->column() < 150)
    {
        // Each round needs its own 1001 ms and its own delivery; without either the column would
        // not advance and the loop would not end.
        clock += 1001;
        widget->refresh(&table);
        deliver();
    }
    // Column 150 still belongs to the first pass. Only the step from 150 back to 0 is counted.
    EXPECT_EQ(widget->passCount(), 0);
    clock += 1001;
    widget->refresh(&table);
    deliver();
    EXPECT_EQ(widget->column(), 0);
    EXPECT_EQ(widget->passCount(), 1);
}

wxColour pixel(const wxBitmap& bitmap, int x, int y)
{
    // A wxBitmap offers no portable way to read a single pixel, so the whole bitmap is converted
    // for each call. That is fine for a few checks but slow in a loop.
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST(ShowSparkPhaseWidget, ColumnsAreFivePixelsAndScrollAfterTheFirstPass)
{
    Frame host;
    auto* widget = new ShowSparkPhaseWidget(host.window, wxID_ANY, wxDefaultPosition, wxSize(900, 800));
    // The columns are drawn while painting, and a hidden window gets no paint events.
    host.window->Show();
    // The widget's repaint gate starts at the wall clock's now.
    int64_t clock = wxDateTime::UNow().GetValue().GetValue() + 10;
    widget->setClock([&clock] { return clock; });
    // Setting a box from code sends no event, so each change is followed by a wxEVT_CHECKBOX sent
    // by hand. Only the first spark's curve is left on, so the pixels checked below cannot come
    // from another curve.
    for (int box = 0; box < ShowSparkPhaseWidget::BOXES; ++box)
        widget->box(box)->SetValue(false);
    wxCommandEvent check(wxEVT_CHECKBOX, widget->box(ShowSparkPhaseWidget::BOX_SPARK1)->GetId());
    check.SetEventObject(widget->box(ShowSparkPhaseWidget::BOX_SPARK1));
    check.SetInt(1);
    widget->box(ShowSparkPhaseWidget::BOX_SPARK1)->SetValue(true);
    widget->box(ShowSparkPhaseWidget::BOX_SPARK1)->ProcessWindowEvent(check);
    for (int box = 0; box < ShowSparkPhaseWidget::BOXES; ++box)
        if (box != ShowSparkPhaseWidget::BOX_SPARK1)
        {
            wxCommandEvent off(wxEVT_CHECKBOX, widget->box(box)->GetId());
            off.SetInt(0);
            widget->box(box)->ProcessWindowEvent(off);
        }
    // Painting can be relied on only once the window is really on the screen.
    ASSERT_TRUE(runEventLoopUntil([widget] { return widget->IsShownOnScreen(); }, 20000));
    DoubleHash table;
    table["phase"] = 100;
    // Each column is painted before the next is asked for (two asks before a paint draw one column).
    const auto column = [&] {
        // One call draws one column: the clock passes the gate, refresh() queues the update,
        // deliver() runs it and Update() forces the paint. The wait then repeats Update() until
        // the column is no longer pending. A failed ASSERT in here leaves only this lambda, not
        // the test.
        clock += 1001;
        widget->refresh(&table);
        deliver();
        widget->Update();
        ASSERT_TRUE(runEventLoopUntil(
            [widget] {
                widget->Update();
                return !widget->columnPending();
            },
            20000));
    };
    column();
    column();
    // The chart puts a phase at y = 740 - phase: 100 is at 640, 300 at 440 and 500 at 240.
    const wxColour spark(0, 0, 194);
    // Column 1 runs from the axis up to 100 over x 30 to 35; column 2 is flat at y 640 over x 35 to 40.
    EXPECT_EQ(pixel(widget->chart(), 37, 640), spark);
    EXPECT_EQ(pixel(widget->chart(), 42, 640), *wxWHITE) << "nothing right of the second column";
    table["phase"] = 300;
    // Column c covers x from 25 + 5 * c, five pixels wide: column 2 starts at 35, and column 150,
    // the last of the pass, at 775.
    while (widget->passCount() == 0)
        column();
    EXPECT_EQ(pixel(widget->chart(), 777, 440), spark) << "the last column of the pass at x 775 to 780";
    // From now on every column moves the chart 5 pixels left and draws at 775 to 780.
    table["phase"] = 500;
    // Two columns are needed: the first holds the rise from 300 to 500, and only the second is
    // flat at 240. Together they move the older flat column from x 777 to 767.
    column();
    column();
    EXPECT_EQ(pixel(widget->chart(), 777, 240), spark);
    EXPECT_EQ(pixel(widget->chart(), 777, 440), *wxWHITE) << "the flat column at 440 moved left";
    EXPECT_EQ(pixel(widget->chart(), 767, 440), spark) << "by 10 pixels after two columns";
}

TEST(WriteInFileByTime, FileHeaderWarmUpAndRows)
{
    // Must stand before the writers, which open their files in its logs folder when constructed.
    ConfigFolders folders;
    WriteInFileByTime writer;
    ASSERT_TRUE(writer.isOpen()) << writer.error();
    EXPECT_TRUE(writer.path().StartsWith(folders.logs()));
    WriteInFileByTime second;
    ASSERT_TRUE(second.isOpen());
    EXPECT_NE(second.path(), writer.path()) << "two writers in one second get two files";

    DoubleHash table;
    // The first 100 refreshes of a writer are a warm-up, and the file then holds just its two
    // header lines. The 101st refresh below writes the first row.
    for (int i = 0; i < 100; ++i)
        writer.refresh(&table);
    deliver();
    std::string text = TempDir::read(writer.path());
    EXPECT_EQ(
        text,
        "#v7AZU\ntime\tSpark\tSparkW\tSpark_ch2\tSparkW_ch2\trpm\tdwell\tdwell_ch2\tmissing\tmissingRatio\t"
        "missing_ch2\tmissingRatio_ch2\tpw_ch1\tpw_ch2\tdwell_pos_ch1\tdwell_pos_ch2\n")
        << "100 refreshes write no row";
    // Nothing was put into the table, so this row is all zeros except for the two folded phases,
    // where 0 gives 117.
    writer.refresh(&table);
    deliver();
    table["missing"] = 1;
    table["phase"] = 719.9;
    table["rpm"] = 7116;
    writer.refresh(&table);
    deliver();
    text = TempDir::read(writer.path());
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line))
        rows.push_back(line);
    // Two header lines and two data rows; the data starts at index 2.
    ASSERT_EQ(rows.size(), 4u);
    // The text before the first tab is the time, which differs from run to run, so the comparison
    // starts at the tab.
    EXPECT_EQ(rows[2].substr(rows[2].find('\t')), "\t0\t117\t0\t117\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0");
    // 719.9 is cut to 719. Its folded value of 218 equals that of 359, as the folding repeats
    // every 360. The single miss shows as a count of 1 and a ratio of 2.
    EXPECT_EQ(rows[3].substr(rows[3].find('\t')), "\t719\t218\t0\t117\t7116\t0\t0\t1\t2\t0\t0\t0\t0\t0\t0");
    // The dot at index 2 means the seconds always take two digits, so 5 seconds must be written as
    // 05.
    EXPECT_EQ(rows[2].find('.'), 2u) << "seconds.milliseconds";

    // The middle passes unchanged (200 and 230), while both sides are squeezed to a tenth: 100
    // gives 117 + 10 = 127, 240 gives 230 - 1 = 229, and 359 gives 230 - 12 = 218. At 360 the
    // curve starts again with 117.
    const struct
    {
        int spark;
        int folded;
    } folds[] = {{0, 117},   {100, 127}, {125, 130}, {200, 200}, {230, 230},
                 {235, 230}, {240, 229}, {359, 218}, {360, 117}, {-10, 116}};
    for (const auto& f : folds)
        EXPECT_EQ(WriteInFileByTime::foldPhase(f.spark), f.folded) << f.spark;
}

TEST(WriteInFileByTime, NoLogsFolderIsReportedAndAPlantedLinkIsNotFollowed)
{
    // No logs folder is set up in this test, so the writer has nowhere to go and must say so
    // through isOpen() and error() without throwing.
    DirHelper::Scope dirs;
    WriteInFileByTime nowhere;
    EXPECT_FALSE(nowhere.isOpen());
    EXPECT_FALSE(nowhere.error().empty());
    TempDir dir;
    // A folder that does not exist makes the opening fail, and the error has to name the path so
    // that a user can find it.
    WriteInFileByTime missing(dir.file("missing"));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_NE(missing.error().Find("missing"), wxNOT_FOUND);
}

TEST(Quor2DHistogramWidget, ColoursPointsAndLens)
{
    // The scale runs from white for no hits over pale yellow and orange to black at the maximum.
    // One hit in 1000 already differs from white, so rare points stay visible.
    const struct
    {
        uint16_t count, max;
        wxColour colour;
    } colours[] = {{0, 5, wxColour(255, 255, 255)},
                   {1, 1000, wxColour(255, 255, 200)},
                   {100, 1000, wxColour(255, 255, 179)},
                   {500, 1000, wxColour(255, 128, 0)},
                   {1000, 1000, wxColour(0, 0, 0)}};
    for (const auto& c : colours)
        EXPECT_EQ(Quor2DHistogramWidget::colorGradient(c.count, c.max), c.colour) << c.count;

    Frame host;
    auto* widget = new Quor2DHistogramWidget(host.window, wxID_ANY, wxDefaultPosition, wxSize(800, 400));
    Histogram histogram;
    std::mutex lock;
    DoubleHash table;
    table["phase"] = 100;
    table["ampl"] = 10;
    widget->refresh(&table);
    deliver();
    EXPECT_EQ(widget->markerX(), -1) << "no histogram, no point";
    widget->setHistogram(&histogram, &lock);
    // A point is drawn at x = 35 + phase and y = 265 - amplitude, so 100 and 255 give 135 and 10.
    // Phase 720 is held at 719, which gives x 754. An amplitude of 256 is not drawn: the marker
    // stays at the previous 754, 260, where phase 3 would have given x 38.
    const struct
    {
        double phase, ampl;
        int x, y;
    } points[] = {
        {100, 0, 135, 265}, {100, 255, 135, 10}, {720, 5, 754, 260}, {-1, 5, 754, 260}, {3, 256, 754, 260}};
    for (const auto& p : points)
    {
        table["phase"] = p.phase;
        table["ampl"] = p.ampl;
        widget->refresh(&table);
        deliver();
        EXPECT_EQ(widget->markerX(), p.x) << p.phase << "/" << p.ampl;
        EXPECT_EQ(widget->markerY(), p.y) << p.phase << "/" << p.ampl;
    }

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    widget->ProcessWindowEvent(wheel);
    EXPECT_EQ(widget->zoom(), 4) << "the wheel does nothing while the lens is off";
    // The middle button switches the lens on; its position is set by hand because the event does
    // not come from a real mouse.
    wxMouseEvent middle(wxEVT_MIDDLE_DOWN);
    middle.m_x = 135;
    middle.m_y = 100;
    widget->ProcessWindowEvent(middle);
    EXPECT_EQ(widget->zoomMode(), 1);
    // The event carries no rotation, and with the lens on it steps the zoom from 4 to 8 and the
    // next time back to 4.
    widget->ProcessWindowEvent(wheel);
    EXPECT_EQ(widget->zoom(), 8);
    widget->ProcessWindowEvent(wheel);
    EXPECT_EQ(widget->zoom(), 4);
}

// The input is given pointers to the ring and the sync object, so both are declared before it and
// outlive it. The constructor connects the input to the manager and sets up the signal processing
// before a test builds its factory, because the viewers take their histogram from there.
struct FactoryRig
{
    FactoryRig()
    {
        manager.SetInput(&input);
        input.initSignalProcess();
    }
    ConfigFolders folders;
    RingBuffer ring{8, 4096};
    SyncObj sync;
    RTDataMgrFacade manager;
    RTDataInputSignalgen input{&ring, nullptr, &sync};
};

TEST(SparkTesterWidgetFactory, EveryKindRegistersItsViewerAndUnknownKindsNothing)
{
    FactoryRig rig;
    Frame host;
    {
        // The inner block ends the factory's life before the last count is checked.
        SparkTesterWidgetFactory factory(host.window, &rig.manager);
        EXPECT_FALSE(factory.ShowWidget(6));
        EXPECT_FALSE(factory.ShowWidget(-1));
        EXPECT_EQ(rig.manager.getRegisteredCount(), 0);
        // Counted after the two refused kinds, so that the difference below comes from the six
        // valid ones alone.
        const size_t windows = host.window->GetChildren().size();
        for (int kind = 0; kind <= 5; ++kind)
            EXPECT_TRUE(factory.ShowWidget(kind)) << kind;
        EXPECT_EQ(rig.manager.getRegisteredCount(), 6);
        EXPECT_EQ(host.window->GetChildren().size(), windows + 4) << "kinds 4 and 5 open no window";
        // Kinds 4 and 5 are the file writers; each opens its own file in the logs folder.
        EXPECT_EQ(factory.writers().size(), 2u);
        EXPECT_EQ(wxDir(rig.folders.logs()).HasFiles("test*.txt"), true);

        // Viewers that read the histogram got the analyser's.
        for (wxWindow* child : host.window->GetChildren())
            if (auto* grid = dynamic_cast<QuorSignalGridWidget*>(child))
            {
                EXPECT_TRUE(grid->hasHistogram());
            }
        // Closing one window unregisters its viewer; the others stay.
        // Found first, deleted after the walk: deleting a child takes it out of the list being walked.
        GridByTime* timeGrid = nullptr;
        for (wxWindow* child : host.window->GetChildren())
            if (auto* grid = dynamic_cast<GridByTime*>(child))
                timeGrid = grid;
        ASSERT_NE(timeGrid, nullptr);
        delete timeGrid;
        int live = 0;
        // Called for its side effect: deleting the window alone does not lower the count, the
        // rebuild done here drops the dead entry.
        rig.manager.getRequiredSymbols();
        live = rig.manager.getRegisteredCount();
        EXPECT_EQ(live, 5);
    }
    EXPECT_EQ(rig.manager.getRegisteredCount(), 5) << "entries stay until the next rebuild";
}

TEST(SparkMyFrame, MenusOpenWidgetsAndWritersAndClosingEndsBothThreads)
{
    ConfigFolders folders;
    TempDir dir;
    const wxString wav = dir.file("spark.wav");
    ASSERT_TRUE(writeWav(std::string(wav.fn_str()), SparkSignal().frames(60), 44100));
    auto* frame = new SparkMyFrame(nullptr, "Spark Tester");
    frame->Show();
    // The source is replaced before the menu command starts the capture, so the thread reads the
    // WAV file and needs no sound card. The path is captured by value, which keeps the lambda
    // independent of this function's variables.
    frame->audioThread()->setSourceFactory([wav](int) { return std::make_unique<WavFileInput>(wav, 0); });
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabelText(2), "Test Gauges");

    const auto command = [frame](int id) {
        // The event goes straight to the frame and is handled before the call returns, so the
        // widgets exist once the loop below is done.
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
    };
    for (int id : {SparkMyFrame::idAddGrid, SparkMyFrame::idAdd2DHist, SparkMyFrame::idAddShowspark,
                   SparkMyFrame::idAddGridByTime, SparkMyFrame::idAddQuorGauge, SparkMyFrame::idWriteInFile,
                   SparkMyFrame::idMenuAddGauge})
        command(id);
    EXPECT_EQ(frame->factory()->writers().size(), 2u) << "QuorGauge and Write In File each start a writer";
    GridByTime* grid = nullptr;
    for (wxWindow* child : frame->GetChildren())
        if (auto* found = dynamic_cast<GridByTime*>(child))
            grid = found;
    ASSERT_TRUE(grid);

    command(SparkMyFrame::idFullDuplex0);
    // The sound flows: ring, consumer thread, analyser, and the time grid's rows on this thread.
    EXPECT_TRUE(runEventLoopUntil(
        [grid] {
            const int rows = grid->grid()->GetNumberRows();
            // The row count is tested first, and the last row must show the signal's speed, so the
            // wait ends only when values have come through the whole chain.
            return rows > 20 && grid->grid()->GetCellValue(rows - 1, 1) == "7116";
        },
        20000));
    QuorGridWidget* testGrid = nullptr;
    for (wxWindow* child : frame->GetChildren())
        if (auto* found = dynamic_cast<QuorGridWidget*>(child))
            testGrid = found;
    ASSERT_TRUE(testGrid);
    // This grid shows one decimal, unlike the time grid, which cuts to whole numbers.
    EXPECT_TRUE(
        runEventLoopUntil([testGrid] { return testGrid->GetGrid()->GetCellValue(0, 0) == "7116.0"; }, 20000))
        << "the test grid is filled on this thread from the consumer's values";
    // The path is copied now because the frame and its factory must not be used after Close().
    const wxString writerPath = frame->factory()->writers().front()->path();

    const auto started = std::chrono::steady_clock::now();
    // With true the close cannot be vetoed. The time is taken around this call, so waiting for the
    // threads counts towards the two seconds.
    frame->Close(true);
    // The result is asked from the class and not from the frame, which may already be on its way
    // out.
    EXPECT_TRUE(SparkMyFrame::lastCloseJoined());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    // wxWidgets deletes a closed frame later, from the event loop, so the loop runs briefly before
    // the file is read.
    runEventLoopFor(50);
    EXPECT_TRUE(TempDir::read(writerPath).find("#v7AZU\n") == 0);
}

TEST(SparkMyFrame, ACaptureErrorIsShownOnTheLogPage)
{
    ConfigFolders folders;
    auto* frame = new SparkMyFrame(nullptr, "Spark Tester");
    // The path leads to no file, so the capture fails when it opens its source.
    frame->audioThread()->setSourceFactory(
        [](int) { return std::make_unique<WavFileInput>("/nonexistent/spark.wav", 0); });
    wxCommandEvent event(wxEVT_MENU, SparkMyFrame::idFullDuplex1);
    frame->ProcessWindowEvent(event);
    // The message reaches the log page through the event loop, so the test has to keep it running
    // and wait.
    EXPECT_TRUE(
        runEventLoopUntil([frame] { return frame->logText()->GetValue().Contains("cannot open"); }, 20000));
    // Closing has to join the threads after a failed capture as well.
    frame->Close(true);
    EXPECT_TRUE(SparkMyFrame::lastCloseJoined());
    runEventLoopFor(20);
}

} // namespace
