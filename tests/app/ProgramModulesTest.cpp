// The program's own modules are in place before its main window opens: every gauge and table editor kind
// the dashboards store has a creator, and the central controller keeps a real log history.
#include "app/ProgramModules.h"

#include "app/QuorDeskController.h"
#include "loghistory/LogHistoryMgr.h"
#include "loghistory/LogHistoryMultigraph.h"
#include "widgets/WidgetFactory.h"

#include <gtest/gtest.h>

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
