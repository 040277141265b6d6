// The trigger logger's tools as the program's own start-up puts them in reach: the Dev menu's
// "Triggercalc Test" opens the trigger test frame, whose Ok runs the firmware's tooth arithmetic, and a
// trigger log's results window opens through the creator the start-up installs; the graph window
// "Triggers" opens from "Record triggerlog", a dropped ".triggerlog" and -triggerlog with a file.
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "canvas/bcButton.h"
#include "canvas/bcLabel.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimTriggerWheel.h"
#include "triggerlog/ui/TriggerLogGraph.h"
#include "triggerlog/ui/TriggerLogResults.h"
#include "triggerlog/ui/TriggerTestPanel.h"

#include <wx/file.h>
#include <wx/grid.h>

#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <algorithm>

using mainframetest::MainFrameStart;

TEST_F(MainFrameStart, TriggercalcTestOpensTheTriggerFrame)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    wxCommandEvent command(wxEVT_MENU, idMenuTriggerConfig);
    frame->ProcessWindowEvent(command);
    TriggerTestFrame* trigger = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* window = dynamic_cast<TriggerTestFrame*>(top))
            trigger = window;
    ASSERT_TRUE(trigger) << "no trigger frame opened";
    EXPECT_EQ(trigger->GetTitle(), "Trigger frame");
    EXPECT_TRUE(trigger->IsShown());
    wxCommandEvent ok(wxEVT_BUTTON, TriggerTestPanel::ID_OK);
    trigger->getPanel()->GetEventHandler()->ProcessEvent(ok);
    wxLog::FlushActive();
    EXPECT_NE(trigger->getPanel()->getLogBox()->GetValue().find("Result: engine.proposed_trig2dwell: 1983"),
              wxString::npos);
    EXPECT_TRUE(presenter.lines.empty());
    trigger->Destroy();
}

TEST_F(MainFrameStart, ExitWithTheTriggerFrameOpenLeavesNoWindowSoTheProgramEnds)
{
    const size_t before = wxTopLevelWindows.size();
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    wxCommandEvent command(wxEVT_MENU, idMenuTriggerConfig);
    frame->ProcessWindowEvent(command);
    wxWeakRef<wxWindow> trigger;
    for (wxWindow* top : wxTopLevelWindows)
        if (dynamic_cast<TriggerTestFrame*>(top))
            trigger = top;
    ASSERT_TRUE(trigger);
    // The main loop ends when the last top-level window goes: none of the program's may stay.
    closeWindow();
    EXPECT_TRUE(runEventLoopUntil([&] { return !trigger && wxTopLevelWindows.size() == before; }, 20000));
    EXPECT_FALSE(trigger) << "the trigger frame outlived the main window";
}

TEST_F(MainFrameStart, TriggerLogResultsOpenThroughTheStartUpsWindowCreator)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    TriggerLogManager manager(nullptr, wxString(QUOR_SOURCE_DIR) + "/fuzz/corpus/triggerlog_file/recorded",
                              nullptr);
    manager.m_parent = frame;
    manager.handleButtons(TriggerLogManager::BUTTON_RESULTS);
    TriggerLogResults* results = TriggerLogResultsWindows::find(frame);
    ASSERT_TRUE(results) << "the start-up installs the results window";
    EXPECT_GT(results->getGrid()->GetNumberRows(), 0);
    manager.handleButtons(TriggerLogManager::BUTTON_CLOSE);
}

namespace {

/// A header-less log of two cycles of the simulated 60-2 wheel at `path`.
wxString writeWheelLog(const wxString& path)
{
    SimTriggerWheel wheel;
    const SimTriggerWheel::Bytes bytes = wheel.stream(2);
    wxFile file(path, wxFile::write);
    file.Write(bytes.data(), bytes.size());
    return path;
}

TriggerLogGraph* graphWindow()
{
    return dynamic_cast<TriggerLogGraph*>(wxWindow::FindWindowByName(TriggerLogGraph::TITLE));
}

/// Waits until the file's graph shows its whole log, then closes the window.
void expectFileGraphAndClose()
{
    TriggerLogGraph* graph = graphWindow();
    ASSERT_TRUE(graph) << "no graph window opened";
    EXPECT_TRUE(graph->IsShown());
    EXPECT_FALSE(graph->isLive());
    ASSERT_TRUE(graph->manager());
    EXPECT_TRUE(graph->manager()->m_fromFile);
    EXPECT_TRUE(runEventLoopUntil([&] { return graph->totalTime() > 0; }, 20000));
    EXPECT_DOUBLE_EQ(graph->viewEnd(), graph->totalTime());
    graph->Close(true);
    EXPECT_TRUE(runEventLoopUntil([] { return graphWindow() == nullptr; }, 20000));
}

} // namespace

TEST_F(MainFrameStart, ADroppedTriggerLogOpensItsGraph)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    const wxString named = writeWheelLog(temp.file("drop.triggerlog"));
    ASSERT_TRUE(frame->DropFiles(wxArrayString(1, &named)));
    expectFileGraphAndClose();
}

TEST_F(MainFrameStart, TheCommandLinesTriggerLogOpensItsGraph)
{
    const wxString named = writeWheelLog(temp.file("start.triggerlog"));
    MainFrame* frame = startWith("comm_enabled=0\nport=" + temp.file("none") + "\n", {"-triggerlog", named});
    ASSERT_TRUE(frame);
    frame->RunCommandLineOnce();
    expectFileGraphAndClose();
}

TEST_F(MainFrameStart, RecordTriggerlogOpensTheGraphForTheEcu)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    wxCommandEvent command(wxEVT_MENU, idToolsTriggerLogK7);
    frame->ProcessWindowEvent(command);
    TriggerLogGraph* graph = graphWindow();
    ASSERT_TRUE(graph) << "no graph window opened";
    EXPECT_TRUE(graph->IsShown());
    // The window draws its own title strip; it still becomes the active window, so that its keys (Escape
    // closes it) work at once, without a click into it first.
    wxWeakRef<TriggerLogGraph> opened(graph);
    EXPECT_TRUE(runEventLoopUntil([&] { return !opened || opened->IsActive(); }, 20000))
        << "the graph window never became the active one";
    ASSERT_TRUE(opened);
    // Offline there is no link to record from: the window says so and offers no start.
    EXPECT_FALSE(graph->button(idTLogGK7StartButton)->IsEnabled());
    EXPECT_TRUE(graph->messagesLabel()->GetLabel().StartsWith("Message: "))
        << graph->messagesLabel()->GetLabel();
    EXPECT_NE(graph->messagesLabel()->GetLabel(), "Message: ");
    graph->Close(true);
    EXPECT_TRUE(runEventLoopUntil([] { return graphWindow() == nullptr; }, 20000));
    EXPECT_TRUE(std::none_of(presenter.lines.begin(), presenter.lines.end(),
                             [](const wxString& line) { return line.Contains("QuorDesk has no window"); }));
}

TEST_F(MainFrameStart, AGraphLeftOpenGoesBeforeTheLinkItRecordsFrom)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    wxCommandEvent command(wxEVT_MENU, idToolsTriggerLogK7);
    frame->ProcessWindowEvent(command);
    ASSERT_TRUE(graphWindow());
    // The window is still open when the main window goes: it is deleted first, with its manager.
    ASSERT_TRUE(frame->Close(true));
    EXPECT_TRUE(runEventLoopUntil([] { return graphWindow() == nullptr; }, 20000));
}
