// The spark tester as the program's own start-up puts it in reach: the Tools menu's "Spark Tester" opens
// its frame, whose close ends its threads.
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "app/WindowRegistry.h"
#include "audio/ui/SparkMyFrame.h"
#include "tests/app/MainFrameTestSupport.h"

#include <wx/menu.h>
#include <wx/toplevel.h>

#include <gtest/gtest.h>

using mainframetest::MainFrameStart;

TEST_F(MainFrameStart, SparkTesterCommandOpensTheTesterWhoseCloseEndsItsThreads)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(WindowRegistry::IsRegistered("Spark Tester"));
    ASSERT_TRUE(frame->GetMenuBar()->FindItem(idMenuSparkTester));
    wxCommandEvent command(wxEVT_MENU, idMenuSparkTester);
    frame->ProcessWindowEvent(command);
    SparkMyFrame* tester = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* found = dynamic_cast<SparkMyFrame*>(top))
            tester = found;
    ASSERT_TRUE(tester) << "the command opened no spark tester";
    EXPECT_EQ(tester->GetTitle(), "Spark Tester");
    EXPECT_TRUE(tester->IsShown());
    tester->Close(true);
    EXPECT_TRUE(SparkMyFrame::lastCloseJoined());
}
