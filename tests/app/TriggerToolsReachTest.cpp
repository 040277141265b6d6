// The trigger logger's tools as the program's own start-up puts them in reach: the Dev menu's
// "Triggercalc Test" opens the trigger test frame, whose Ok runs the firmware's tooth arithmetic, and a
// trigger log's results window opens through the creator the start-up installs.
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "tests/app/MainFrameTestSupport.h"
#include "triggerlog/ui/TriggerLogResults.h"
#include "triggerlog/ui/TriggerTestPanel.h"

#include <wx/grid.h>

#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <gtest/gtest.h>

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
