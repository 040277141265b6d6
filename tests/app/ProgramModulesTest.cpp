// The program's own modules are in place before its main window opens: every gauge and table editor kind
// the dashboards store has a creator, the central controller keeps a real log history, and the windows
// that take arguments open through their creators.
#include "app/ProgramModules.h"

#include "app/LaterWindows.h"
#include "app/QuorDeskController.h"
#include "loghistory/LogHistoryMgr.h"
#include "loghistory/LogHistoryMultigraph.h"
#include "loghistory/ui/Raw2HighConverterDialog.h"
#include "widgets/WidgetFactory.h"

#include <gtest/gtest.h>

#include <wx/toplevel.h>

TEST(ProgramModules, EveryStoredKindHasACreatorAndTheControllerARealHistory)
{
    InstallProgramModules();
    InstallProgramModules();
    // Needle, digital, arc bar, history graph, flag, text, the log graph and the GL graph; the table and
    // super tables.
    for (int type : {0, 1, 2, 3, 4, 5, 7, 50})
        EXPECT_TRUE(QuorWidgetBaseFactory::Creators().count(type)) << type;
    for (int type : {6, 52, 53})
        EXPECT_TRUE(UserConfigGaugeFactory::Creators().count(type)) << type;

    QuorDeskControllerHooks& hooks = QuorDeskController::hooks();
    ASSERT_TRUE(hooks.logHistory);
    ASSERT_TRUE(hooks.multigraph);
    std::unique_ptr<LogHistoryBase> history = hooks.logHistory(nullptr, nullptr, nullptr);
    EXPECT_NE(dynamic_cast<LogHistoryMgr*>(history.get()), nullptr);
    std::unique_ptr<LogHistoryBase> handle = hooks.multigraph(history.get());
    EXPECT_NE(dynamic_cast<LogHistoryMultigraph*>(handle.get()), nullptr);
}

TEST(ProgramModules, TheLogConverterOpensWithItsLogsAndConvertsNothingYet)
{
    InstallProgramModules();
    wxVariantHash args;
    const wxString log = "/nowhere/drive.quorlog";
    args["inputs"] = wxVariant(wxArrayString(1, &log));
    ASSERT_TRUE(LaterWindows::OpenWindow("Raw2HighConverterDialog", nullptr, args));
    Raw2HighConverterDialog* window = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* converter = dynamic_cast<Raw2HighConverterDialog*>(top))
            window = converter;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->queued(), wxArrayString(1, &log));
    EXPECT_FALSE(window->isConverting());
    window->Destroy();
    EXPECT_FALSE(LaterWindows::OpenWindow("No such window", nullptr, args));
    // The upgrade wizards run over the main window's device link: without one it opens nothing.
    for (const char* wizard :
         {"BootLoaderUpgradeWizard", "FirmwareUpgradeWizard", "QuickFirmwareUpgradeDialog"})
        EXPECT_FALSE(LaterWindows::OpenWindow(wizard, nullptr, args)) << wizard;
}

TEST(ProgramModules, NoWindowOfTheStartUpStillStandsInTheTableOfLaterWindows)
{
    InstallProgramModules();
    for (const LaterWindows::Row& row : LaterWindows::Table())
        EXPECT_FALSE(LaterWindows::IsRegistered(row.window))
            << row.window << " is built: its row in the table of later windows goes";
}
