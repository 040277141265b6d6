// The log graph of the Main page through the program's own start-up: a log opened from the File menu after
// the start, and another one after it, are drawn in the graph's lanes at once, without the Update button.
#include "app/MainFrame.h"
#include "app/QuorDeskController.h"
#include "app/SampleLog.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "data/RTDataMgr.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryBase.h"
#include "loghistory/graph/MVG_ToolbarPanel.h"
#include "loghistory/graph/MultiValueGraph.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <gtest/gtest.h>

#include <cmath>

#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>

namespace {

using mainframetest::findIn;
using mainframetest::MainFrameStart;

/// The log graph on the main window's pages, or null.
MultiValueGraph* mainPageGraph(MainFrame* frame)
{
    MultiValueGraph* graph = findIn<MultiValueGraph>(frame);
    return graph && !graph->IsBeingDeleted() ? graph : nullptr;
}

using mainframetest::PixelsNear;

/// Columns of the lanes that hold a record of the log.
int columnsWithRecords(MultiValueGraph* graph)
{
    int filled = 0;
    for (const auto& column : const_cast<loggraph::LaneComposer&>(graph->Lanes()).Columns())
        filled += column && column->recordIndex >= 0 && column->GetValues() && !column->GetValues()->empty();
    return filled;
}

} // namespace

TEST_F(MainFrameStart, TheMainPagesLogGraphDrawsEachLogOpenedAfterTheStartWithoutUpdate)
{
    // The shipped dashboard as a first start lays it out: the k7's groups with the log graph on the Main
    // page, its gauges, their descriptors and the log graph's lanes.
    const wxString resources = QUOR_SOURCE_DIR "/resources/config/";
    ASSERT_TRUE(wxFileName::Mkdir(temp.file("config"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    for (const char* store : {"groups.db", "gauges-1024x768.db", "k7desc.db", "MultiGraphDesc.db"})
        ASSERT_TRUE(wxCopyFile(resources + store, temp.file(wxString("config/") + store))) << store;
    for (const char* script : {"MultiGraphDescDef.sql", "MultiGraphThemeDefProfiles.sql",
                               "MultiGraphThemeDefProps.sql", "MultiGraphThemeDefValues.sql"})
        temp.write(wxString("config/defaultstatements/") + script,
                   TempDir::read(resources + "defaultstatements/" + script));
    const wxString first = writeSampleDrive();
    ASSERT_FALSE(first.empty());
    const wxString second = temp.file("second.quorlog");
    wxString error;
    ASSERT_TRUE(
        SampleLog::Write(QUOR_SOURCE_DIR "/resources/sample/quorDesk-k7-1.1.90.ini", second, 3, &error))
        << error;
    // A log long enough that the graph shows only its last screen.
    const wxString longer = temp.file("long.quorlog");
    ASSERT_TRUE(
        SampleLog::Write(QUOR_SOURCE_DIR "/resources/sample/quorDesk-k7-1.1.90.ini", longer, 120, &error))
        << error;

    MainFrame* frame = startWith("comm_enabled=0\nport=" + temp.file("none") +
                                     "\n[devices/k7/defaultgaugesfiles]\nr_4_3=gauges-1024x768.db\n"
                                     "[devices/k7]\ngroupFile=groups.db\ndescriptorFile=k7desc.db\n"
                                     "multigraphDescFile=MultiGraphDesc.db\n",
                                 {"-triggerlog"});
    ASSERT_TRUE(frame);

    const wxColour rpm(0xFF, 0x5A, 0x3C);
    struct Opened
    {
        const char* what;
        wxString log;
        unsigned records;
    };
    const Opened logs[] = {{"the first log after the start", first, unsigned(SampleLog::PACKETS_PER_SECOND)},
                           {"another log after it", second, unsigned(3 * SampleLog::PACKETS_PER_SECOND)},
                           {"a long log", longer, unsigned(120 * SampleLog::PACKETS_PER_SECOND)},
                           {"the first log again", first, unsigned(SampleLog::PACKETS_PER_SECOND)}};
    for (const Opened& opened : logs)
    {
        SCOPED_TRACE(opened.what);
        openLog(frame, opened.log);
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return frame->GetController()->getLogHistory()->getHistoryCount(1) == opened.records; },
            30000))
            << "records: " << frame->GetController()->getLogHistory()->getHistoryCount(1);
        MultiValueGraph* graph = nullptr;
        // Drawn without any press of Update: the lanes hold the log's records and the rpm curve shows.
        const bool drawn = runEventLoopUntil(
            [&] {
                graph = mainPageGraph(frame);
                return graph && graph->IsShownOnScreen() && graph->IsInitialised() &&
                       columnsWithRecords(graph) > 0 && PixelsNear(graph, rpm) > 20;
            },
            30000);
        ASSERT_TRUE(graph) << "no log graph on the Main page";
        EXPECT_TRUE(drawn) << "initialised: " << graph->IsInitialised()
                           << ", history length: " << graph->getHistoryLen()
                           << ", columns with records: " << columnsWithRecords(graph)
                           << ", rpm pixels: " << PixelsNear(graph, rpm)
                           << ", profile: " << graph->Desc().m_title;
        EXPECT_EQ(graph->getHistoryLen(), int(opened.records));
        // One press of Update (its toolbar command) keeps them drawn once its statistics are done.
        ASSERT_TRUE(graph->SendToolBarCommand("refreshlockedlen", wxVariant(0L)));
        ASSERT_TRUE(runEventLoopUntil([&] { return !graph->IsStatRunning(); }, 30000));
        wxTheApp->ProcessPendingEvents();
        EXPECT_GT(columnsWithRecords(graph), 0) << "after one Update";
        EXPECT_GT(PixelsNear(graph, rpm), 20) << "after one Update";
    }
}

// The first screen as `make run` shows it: the sample at 0:00, the log graph on the Main page beside the
// engine-speed gauges. The graph shows the log's start, not its end, and its titles show the record the
// gauges show, the caption naming it; the replay going on, they go with it, cursor following or not,
// until the user chooses a record in the graph.
TEST_F(MainFrameStart, TheFirstScreensLogGraphTitlesShowTheRecordTheGaugesShowAndNameIt)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    MainFrame* frame = startOnDashboard(sample);
    ASSERT_TRUE(frame);
    QuorDeskController* controller = frame->GetController();
    MultiValueGraph* graph = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            graph = mainPageGraph(frame);
            return graph && graph->IsShownOnScreen() && graph->IsInitialised() &&
                   columnsWithRecords(graph) > 0;
        },
        30000));
    const unsigned records = controller->getLogHistory()->getHistoryCount(1);
    EXPECT_LT(graph->GetRightIdx(), int(records) - 1) << "the first screen is the log's end";
    EXPECT_LE(graph->GetLeftIdx(), 2 * graph->GetZoom().resolution)
        << "the first screen is not the log's start";

    DoubleHash& shown = controller->getRTDataMgr()->getValueTable();
    // What the titles showed at the graph's own last paint (on its refresh timer) agrees with the record
    // the gauges show, its engine speed and the caption's moment.
    auto agrees = [&](wxString& why) {
        const DoubleHash& titles = graph->GetTitleValuesPainted();
        const auto idx = titles.find("rtidx"), rpm = titles.find("rpm"), time = titles.find("time");
        if (idx == titles.end() || rpm == titles.end() || time == titles.end())
        {
            why = "the titles show no record";
            return false;
        }
        why = wxString::Format("titles: record %g at %g rpm, %s; gauges: record %g at %g rpm", idx->second,
                               rpm->second, graph->GetInfoTextPainted(), shown["rtidx"], shown["rpm"]);
        return idx->second == shown["rtidx"] && std::fabs(rpm->second - shown["rpm"]) < 0.5 &&
               graph->GetInfoTextPainted() ==
                   loggraph::CurrentTimeText(int(std::lround(time->second * 1000)), int(idx->second));
    };
    wxString why;
    EXPECT_TRUE(runEventLoopUntil([&] { return agrees(why); }, 30000)) << "at 0:00: " << why;
    EXPECT_EQ(shown["rtidx"], 0) << "the start shows the log's first record";

    FilePlayCommander* replay = controller->getFilePlayCommander();
    ASSERT_TRUE(replay);
    replay->enableTools(true);
    for (const bool follow : {false, true})
    {
        SCOPED_TRACE(follow ? "the cursor following" : "the cursor not following");
        graph->Toolbar().SendCommand("refreshgauges", follow);
        const double before = shown["rtidx"];
        replay->setReplaySpeed(8);
        replay->Play();
        ASSERT_TRUE(runEventLoopUntil([&] { return shown["rtidx"] > before + 60; }, 30000));
        replay->Pause();
        EXPECT_TRUE(runEventLoopUntil([&] { return agrees(why); }, 30000)) << why;
        EXPECT_FALSE(graph->IsCursorChosen());
    }
    replay->Stop();
}
