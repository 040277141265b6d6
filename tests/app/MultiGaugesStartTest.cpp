// Stored gauges that show several symbols at once are built on their dashboard page by the program's own
// start-up: the columns, differential and custom-value gauges of a stored group come up on its page.
#include "app/FileCommandServices.h"
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "app/SampleLog.h"
#include "descriptors/MultiSymbolGaugeDesc.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"
#include "widgets/multi/ColumnsGauge.h"
#include "widgets/multi/CustomValueGauge.h"
#include "widgets/multi/DifferentialGauge.h"
#include "widgets/multi/ExpressionGridWidget.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/wxsqlite3.h>

namespace {

using mainframetest::findIn;
using mainframetest::MainFrameStart;

template <class T> T* findAnywhere()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (T* found = findIn<T>(top))
            return found;
    return nullptr;
}

TEST_F(MainFrameStart, AStoredGroupShowsItsColumnsAndDifferentialGauges)
{
    // The sample drive over the sample firmware, opened as the user opens a log: the pages need its
    // description.
    const wxString log = writeSampleDrive();
    ASSERT_FALSE(log.empty());
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    openLog(frame, log);
    GaugeGroupManagerSQL* groups =
        loadShippedGroups(frame, "(1, 'rpm', 'ColumnsGauge', 10, 300, 240, 200, '0'), "
                                 "(1, 'rpm', 'Differ', 260, 300, 300, 100, '0'), "
                                 "(1, 'rpm', 'CustomValue', 570, 300, 300, 150, ''), "
                                 "(1, 'BoostTarget', 'ExpressionGrid', 10, 510, 240, 60, '')");
    ASSERT_TRUE(groups);
    groups->showGroup("Main", false);
    ColumnsGauge* columns = nullptr;
    DifferentialGauge* differential = nullptr;
    CustomValueGauge* custom = nullptr;
    QuorExpressionGridWidget* grid = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            columns = findAnywhere<ColumnsGauge>();
            differential = findAnywhere<DifferentialGauge>();
            custom = findAnywhere<CustomValueGauge>();
            grid = findAnywhere<QuorExpressionGridWidget>();
            return columns && differential && custom && grid;
        },
        20000));
    // The store's default profiles: rpm and throttle; lambdatarget and lambda.
    ASSERT_TRUE(columns->GetProfile());
    EXPECT_EQ("rpm", columns->GetProfile()->m_symbols[0]["symbol_name"].GetString());
    EXPECT_TRUE(columns->IsRegistered());
    EXPECT_EQ(wxSize(240, 200), columns->GetSize());
    ASSERT_TRUE(differential->GetProfile());
    EXPECT_EQ("lambdatarget", differential->GetProfile()->m_symbols[0]["symbol_name"].GetString());
    // Without a record of its own the custom-value gauge asks for its configuration.
    EXPECT_EQ("Dummy", custom->GetDescr().m_title);
    // The sample description has no grid of that name: the gauge says so over one cell.
    EXPECT_EQ(grid->GetDescriptor(), nullptr);
    EXPECT_EQ(grid->GetRowCount(), 1u);
}

} // namespace
