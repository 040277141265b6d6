// The log graph of the Main page while the program records a quorlog online: started on the simulated ECU
// over a pty with the shipped dashboard, a new quorlog started from the Tools menu grows with the live
// records. The graph keeps the length it took until the user presses Update; one press takes the records
// logged since and draws them, and a later press takes the newer ones again.
#include "app/MainFrameIds.h"
#include "loghistory/LogHistoryBase.h"
#include "loghistory/graph/MultiValueGraph.h"
#include "tests/app/OnlineStart.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <unistd.h>

#include <algorithm>

using namespace mainframetest;

namespace {

MultiValueGraph* mainPageGraph(MainFrame* frame)
{
    MultiValueGraph* graph = findIn<MultiValueGraph>(frame);
    return graph && !graph->IsBeingDeleted() ? graph : nullptr;
}

/// The last record index the lanes hold, -1 when they hold none.
int lastRecordInLanes(MultiValueGraph* graph)
{
    int last = -1;
    for (const auto& column : const_cast<loggraph::LaneComposer&>(graph->Lanes()).Columns())
        if (column && column->GetValues() && !column->GetValues()->empty())
            last = std::max(last, column->recordIndex);
    return last;
}

std::vector<unsigned char> zeros(size_t n)
{
    return std::vector<unsigned char>(n, 0);
}

class LogGraphRecordingOnline : public OnlineStart
{
protected:
    LogGraphRecordingOnline() : OnlineStart("sim_car")
    {
        // The sample description's pages, in the ECU's order.
        ecu.addPage('r', 'w', zeros(254));
        ecu.addPage('l', 'L', zeros(80));
        ecu.addPage('i', 'I', zeros(168));
        ecu.addPage('t', 'T', zeros(239));
        ecu.setBurnCommand('B');
        // The engine runs at 3000 rpm.
        ecu.setRealtimeByte(14, 0x0B);
        ecu.setRealtimeByte(15, 0xB8);
        ecu.setRealtimeByte(2, 1);
    }

    /// The program online on the ECU's pty with the shipped dashboard of a first start; null on failure.
    MainFrame* startOnlineOnTheDashboard()
    {
        const wxString resources = QUOR_SOURCE_DIR "/resources/config/";
        EXPECT_TRUE(wxFileName::Mkdir(temp.file("config"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        for (const char* store : {"groups.db", "gauges-1024x768.db", "k7desc.db", "MultiGraphDesc.db"})
            EXPECT_TRUE(wxCopyFile(resources + store, temp.file(wxString("config/") + store))) << store;
        for (const char* script : {"MultiGraphDescDef.sql", "MultiGraphThemeDefProfiles.sql",
                                   "MultiGraphThemeDefProps.sql", "MultiGraphThemeDefValues.sql"})
            temp.write(wxString("config/defaultstatements/") + script,
                       TempDir::read(resources + "defaultstatements/" + script));
        temp.write("config/quorDesk-k7-1.1.90.ini",
                   TempDir::read(QUOR_SOURCE_DIR "/resources/sample/quorDesk-k7-1.1.90.ini"));
        if (!ecu.startPty())
        {
            ADD_FAILURE() << "the simulated ECU has no pty";
            return nullptr;
        }
        const wxString port = temp.file("ecu");
        if (::symlink(ecu.slavePath().c_str(), port.c_str()) != 0)
        {
            ADD_FAILURE() << "no link to the pty";
            return nullptr;
        }
        return startWith(wxString::Format("comm_enabled=1\nport=%s\ntimeout=100\npreferredBaudrate=57600\n"
                                          "[communication/serial]\nbaudrate=57600\n"
                                          "[devices/k7/defaultgaugesfiles]\nr_4_3=gauges-1024x768.db\n"
                                          "[devices/k7]\ngroupFile=groups.db\ndescriptorFile=k7desc.db\n"
                                          "multigraphDescFile=MultiGraphDesc.db\n",
                                          port),
                         {});
    }
};

} // namespace

TEST_F(LogGraphRecordingOnline, OnePressOfUpdateTakesTheRecordsLoggedSinceAndDrawsThem)
{
    MainFrame* frame = startOnlineOnTheDashboard();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    LogHistoryBase* history = controller->getLogHistory();
    ASSERT_TRUE(
        runEventLoopUntil([&] { return controller->isK7Online() && history->getHistoryCount(1) > 0; }, 60000))
        << "online: " << controller->isK7Online();
    MultiValueGraph* graph = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            graph = mainPageGraph(frame);
            return graph && graph->IsShownOnScreen();
        },
        30000))
        << "no log graph shown on the Main page";

    wxCommandEvent start(wxEVT_MENU, MENU_ID_QUORLOG_START_NEW);
    frame->ProcessWindowEvent(start);
    ASSERT_TRUE(controller->isECULog()) << "Start new quorlog started no log";
    const wxString file = controller->getLogFileName();
    EXPECT_FALSE(file.empty());

    for (int press = 1; press <= 2; ++press)
    {
        SCOPED_TRACE(press);
        // The recording grows well past what the graph holds.
        const int before = graph->getHistoryLen();
        ASSERT_TRUE(runEventLoopUntil([&] { return int(history->getHistoryCount(1)) > before + 40; }, 60000))
            << "records: " << history->getHistoryCount(1) << ", graph: " << before;
        EXPECT_EQ(graph->getHistoryLen(), before) << "the graph's length moved without Update";
        const int count = int(history->getHistoryCount(1));
        ASSERT_TRUE(graph->SendToolBarCommand("refreshlockedlen", wxVariant(0L)));
        EXPECT_GE(graph->getHistoryLen(), count) << "one Update left the graph's length stale";
        EXPECT_TRUE(graph->IsInitialised()) << "the graph is still without its zoom, timer and keys";
        ASSERT_TRUE(runEventLoopUntil([&] { return !graph->IsStatRunning(); }, 30000));
        // Drawn after this one press: the lanes reach the records logged since, as far as the screen reaches
        // (it keeps its left end: a machine that brought the records in late may have more of them than
        // one screen holds).
        const auto reach = [&] {
            return std::min(count, graph->GetLeftIdx() + graph->getScreenDataMaxLen());
        };
        const bool drawn = runEventLoopUntil([&] { return lastRecordInLanes(graph) >= reach() - 10; }, 30000);
        EXPECT_TRUE(drawn) << "length " << graph->getHistoryLen() << ", records " << count
                           << ", last in lanes " << lastRecordInLanes(graph) << ", the screen from "
                           << graph->GetLeftIdx() << " holds " << graph->getScreenDataMaxLen();
    }
    EXPECT_TRUE(controller->isECULog());
    controller->setECULog(false, false);
    EXPECT_TRUE(wxFileExists(file)) << file;
}
