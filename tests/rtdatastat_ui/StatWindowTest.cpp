// The statistics window over a real log history and its filter worker: an evaluation from the button to
// the table, the card, fixing cells, the export, cancelling and the symbol menu's run.
#include "rtdatastat/ui/RTDataStat.h"

#include "loghistory/ExpressionSQL.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/EditorDescs.h"
#include "rtdatastat/AccSet.h"
#include "rtdatastat/ui/RTCellInfo.h"
#include "rtdatastat/ui/RTDataStatTable.h"
#include "tests/rtdatastat/StatTestWorld.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace {
/// Rpm on x (1000, 2000, 3000), map on y (30, 60), VE values on a 3 x 2 table.
struct Rig
{
    Rig()
    {
        ExpressionSQL::setDbFileName(world.dir.file("expressiondb.db"));
        Symbol* rpmBins = world.array("rpmBins", 3, 1, 50);
        Symbol* mapBins = world.array("mapBins", 2, 1, 54, 1.0);
        world.fill(rpmBins, {10, 20, 30});
        // Axes are read as the edited configuration holds them: rpm in hundreds via a scale of 100.
        rpmBins->setFormat(100, 0, 0, 25500, 0);
        world.fill(mapBins, {30, 60});
        ve = world.array("veTable", 3, 2, 60);
        world.fill(ve, {50, 50, 50, 70, 70, 70});
        desc.xSTSymbol = "rpmBins";
        desc.ySTSymbol = "mapBins";
        desc.xRTSymbol = "rpm";
        desc.yRTSymbol = "map";
        desc.zSTSymbol = "veTable";
        history = new LogHistoryMgr(&world.rt, &world.st, &world.registry);
    }
    ~Rig() { ExpressionSQL::setDbFileName(wxString()); }

    void add(int n, double rpm, double map, double throttle)
    {
        for (int i = 0; i < n; ++i)
            history->process(world.record({{"rpm", rpm}, {"map", map}, {"throttle", throttle}}), -1);
    }

    RTDataStat* open(int flags)
    {
        auto* w = new RTDataStat(nullptr, "VE Tune by statistics", history, history, &desc, flags);
        w->m_messageBox = [this](const wxString& text, const wxString&, long) { boxes.push_back(text); };
        w->m_mgr = &world.rt;
        world.rt.RegisterViewer(w);
        w->m_expressionCombo->SetValue("throttle");
        w->m_filterCombo->SetValue("throttle < 90");
        w->m_varianceMultiplierText->SetValue("0");
        w->Show();
        return w;
    }

    void click(wxWindow* w, int id)
    {
        wxCommandEvent e(wxEVT_BUTTON, id);
        e.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(e);
    }

    stattest::StatWorld world;
    QuorTableDesc desc;
    Symbol* ve = nullptr;
    LogHistoryMgr* history = nullptr;
    std::vector<wxString> boxes;
};

bool finished(RTDataStat* w)
{
    return runEventLoopUntil([w] { return !w->busy(); }, 60000);
}
} // namespace

TEST(RTDataStatWindow, AnEvaluationFillsTheTableTheCardAndFixesCells)
{
    Rig rig;
    // Cell (row 1 = map 30, column 0): 20 values of 50; row 0 (map 60), column 2: 16 of 80, one filtered;
    // 3 records beyond 3500 rpm.
    rig.add(20, 1000, 30, 50);
    rig.add(16, 3000, 60, 80);
    rig.add(1, 3000, 60, 95);
    rig.add(3, 9000, 30, 50);
    RTDataStat* w = rig.open(0x7A);
    ASSERT_EQ(w->model().axes().colValues.size(), 3u);
    EXPECT_EQ(w->model().axes().colValues[2], 3000);
    EXPECT_EQ(w->model().axes().rowValues[0], 60);

    rig.click(w, w->m_evalButton->GetId());
    ASSERT_TRUE(finished(w));
    ASSERT_TRUE(w->model().result());
    const RTDataStatCells& cells = *w->model().result();
    EXPECT_EQ(accset::count(*cells.stats.getData(1 * 3 + 0)), 20u);
    EXPECT_EQ(accset::mean(*cells.stats.getData(1 * 3 + 0)), 50);
    EXPECT_EQ(accset::count(*cells.stats.getData(0 * 3 + 2)), 16u);
    EXPECT_EQ(cells.filteredOut.get(2), 1);
    EXPECT_EQ(w->m_infoText->GetValue(), "Total: 40\nDropped: 1 (Filter+outliers)\nOut of Range: 3");
    EXPECT_EQ(w->table()->matrix(), &cells.stats);
    EXPECT_TRUE(w->m_evalButton->IsEnabled());

    // A click on the cell fills the card with its statistics and the table's value (ECU row 0).
    w->notify(RTDataStatTable::CodeCell, 1 * 3 + 0);
    std::vector<wxString> card = w->cellInfo()->cardTexts();
    ASSERT_EQ(card.size(), 9u);
    EXPECT_EQ(card[4], "20 (0 / 0)");
    EXPECT_EQ(card[8], "50 (50)");
    {
        // The card takes the cell's colour on the table's scale: 50 is the lowest valid mean.
        wxBitmap bitmap(220, 100, 24);
        wxMemoryDC dc(bitmap);
        w->cellInfo()->PaintOn(dc);
        dc.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        EXPECT_EQ(wxColour(image.GetRed(3, 50), image.GetGreen(3, 50), image.GetBlue(3, 50)),
                  wxColour(32, 64, 255));
    }

    // Two cells of the top row selected and fixed: the ECU's top row gets 80 where valid.
    w->m_ecuConfigMgr = &rig.world.ecu;
    w->notify(RTDataStatTable::CodeRange, (0 * 3 + 1) * 6 + (0 * 3 + 2));
    w->notify(RTDataStatTable::CodeFix, 0);
    EXPECT_EQ(rig.world.ecu.getDataFromViewerModel(*rig.ve, 1, 2), 80);
    EXPECT_EQ(rig.world.ecu.getDataFromViewerModel(*rig.ve, 1, 1), 70) << "an empty cell is not written";
    EXPECT_TRUE(w->table()->isChecked(0, 2));
    EXPECT_EQ(rig.boxes, std::vector<wxString>{"1 cells have been fixed"});

    w->Close();
    EXPECT_TRUE(runEventLoopUntil([&] { return wxTopLevelWindows.Find(w) == nullptr; }, 20000));
}

TEST(RTDataStatWindow, ExportWritesOneJsonLine)
{
    Rig rig;
    rig.add(15, 2000, 60, 42);
    RTDataStat* w = rig.open(0x7A | 0x80);
    auto* exporter = new RTDataStatVEExporter("drive.quorlog", &rig.world.registry, &rig.world.st, "veTable");
    w->setDataExporter(exporter);
    rig.click(w, w->m_evalButton->GetId());
    ASSERT_TRUE(finished(w));
    EXPECT_TRUE(w->m_exportButton->IsEnabled());
    exporter->exportData();
    const wxString path = exporter->writeToFile(rig.world.dir.file("rts.json"));
    ASSERT_FALSE(path.empty());
    const nlohmann::json j = nlohmann::json::parse(TempDir::read(path));
    const nlohmann::json& d = j.begin().value();
    EXPECT_EQ(d.at("expression"), "throttle");
    EXPECT_EQ(d.at("x_axis"), nlohmann::json({1000, 2000, 3000}));
    EXPECT_EQ(d.at("statistics")[1].at("num"), 15.0);
    EXPECT_EQ(d.at("statistics")[1].at("calculated"), 42.0);
    EXPECT_EQ(d.at("tabledata"), nlohmann::json({70, 70, 70, 50, 50, 50}));
    w->Close();
    EXPECT_TRUE(runEventLoopUntil([&] { return wxTopLevelWindows.Find(w) == nullptr; }, 20000));
}

TEST(RTDataStatWindow, ARunIsOneAtATimeAndACancelEndsItOnce)
{
    Rig rig;
    rig.add(4000, 2000, 60, 42);
    RTDataStat* w = rig.open(0x03);
    wxString error;
    w->m_expressionCombo->SetValue("nosuch * 2");
    EXPECT_FALSE(w->checkFilterAndExpression(error));
    EXPECT_EQ(error, "Variable not found: nosuch");
    w->m_expressionCombo->SetValue("throttle");

    rig.click(w, w->m_evalButton->GetId());
    EXPECT_TRUE(w->busy());
    EXPECT_FALSE(w->m_evalButton->IsEnabled());
    EXPECT_FALSE(w->evaluateSymbol("rpm")) << "the symbol menu cannot start a second run";
    EXPECT_FALSE(w->Close()) << "no close while busy";
    // The user cancels: the worker stops and the run ends once, on the worker's own report, with what it
    // had binned.
    w->cancelRun();
    ASSERT_TRUE(finished(w));
    EXPECT_TRUE(w->model().result());
    runEventLoopFor(300);
    EXPECT_EQ(w->completedRuns(), 1);
    EXPECT_FALSE(w->busy());

    // The symbol menu's run is busy like the button's and ends the same way.
    ASSERT_TRUE(w->evaluateSymbol("rpm"));
    EXPECT_TRUE(w->busy());
    EXPECT_FALSE(w->m_evalButton->IsEnabled());
    ASSERT_TRUE(finished(w));
    EXPECT_EQ(w->m_expressionCombo->GetValue(), "rpm");
    EXPECT_EQ(accset::mean(*w->model().result()->stats.getData(1)), 2000);
    EXPECT_EQ(w->completedRuns(), 2);
    w->Close();
    EXPECT_TRUE(runEventLoopUntil([&] { return wxTopLevelWindows.Find(w) == nullptr; }, 20000));
}

TEST(RTDataStatWindow, AnEmptyLogComesBackToIdle)
{
    Rig rig;
    RTDataStat* w = rig.open(0x03);
    rig.click(w, w->m_evalButton->GetId());
    EXPECT_FALSE(w->busy());
    EXPECT_TRUE(w->m_evalButton->IsEnabled());
    EXPECT_EQ(rig.boxes, std::vector<wxString>{"The log holds no records to evaluate."});
    w->Close();
    EXPECT_TRUE(runEventLoopUntil([&] { return wxTopLevelWindows.Find(w) == nullptr; }, 20000));
}
