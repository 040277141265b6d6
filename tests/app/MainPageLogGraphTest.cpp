// The log graph of the Main page through the program's own start-up: a log opened from the File menu after
// the start, and another one after it, are drawn in the graph's lanes at once, without the Update button.
#include "app/MainFrame.h"
#include "app/SampleLog.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "loghistory/LogHistoryBase.h"
#include "loghistory/graph/MultiValueGraph.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <gtest/gtest.h>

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
