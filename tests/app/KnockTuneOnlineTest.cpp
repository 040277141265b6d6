// Knock tuning from the running program online: started on the simulated ECU over a pty with a description
// that holds a knock table, its axes, the knock gains and the knock channels, the engine knocks in one cell
// of the table; the Tools command opens the knock window on the program's live log, Evaluate collects the
// knock readings and the reference noise of that cell, and Accept writes the proposed gains and the noise
// into the ECU's RAM (not burnt), where the table's editor shows them.

#include "app/MainFrameIds.h"
#include "data/CylinderOrders.h"
#include "data/STDataMgr.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "loghistory/LogHistoryBase.h"
#include "rtdatastat/ui/KnockFrame.h"
#include "tests/app/OnlineStart.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditor.h"
#include "widgets/table/TableEditorIF.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/menu.h>

using namespace mainframetest;

namespace {

const char* const KnockDescription = R"([MegaTune]
signature = "QK7 1.1.90"

[Constants]
page = 0
ignchmax = scalar, U08, 0, "", 1, 0, 0, 255, 0
alternateCyl = scalar, U08, 1, "", 1, 0, 0, 255, 0
real_cylinder_order = scalar, U08, 2, "", 1, 0, 0, 255, 0
alphan = bits, U08, 3, [0:0], "off", "on"
knockRpm = array, U08, 8, [8], "rpm", 100, 0, 0, 25500, 0
knockMap = array, U08, 16, [4], "kPa", 1, 0, 0, 255, 0
knockTable = array, U08, 20, [8x4], "", 1, 0, 0, 255, 0
knock_gain0 = bits, U08, 52, [0:2], "2.0", "1.6", "1.231", "1.0", "0.85", "0.7", "0.5", "0.111"
knock_gain1 = bits, U08, 53, [0:2], "2.0", "1.6", "1.231", "1.0", "0.85", "0.7", "0.5", "0.111"
knock_gain2 = bits, U08, 54, [0:2], "2.0", "1.6", "1.231", "1.0", "0.85", "0.7", "0.5", "0.111"
knock_gain3 = bits, U08, 55, [0:2], "2.0", "1.6", "1.231", "1.0", "0.85", "0.7", "0.5", "0.111"

[OutputChannels]
ochGetCommand = "A"
rpmVHR = scalar, U16, 0, "rpm", 1, 0, 0, 9000, 0
mapADC = scalar, U16, 2, "", 1, 0, 0, 1023, 0
knockval0 = scalar, U08, 4, "", 1, 0, 0, 255, 0
knockval1 = scalar, U08, 5, "", 1, 0, 0, 255, 0
knockval2 = scalar, U08, 6, "", 1, 0, 0, 255, 0
knockval3 = scalar, U08, 7, "", 1, 0, 0, 255, 0
knock_ref_noise = scalar, U08, 8, "", 1, 0, 0, 255, 0
rpm = {rpmVHR}, "rpm", ""
map = {mapADC / 4}, "kPa", ""

[TableEditor]
table = knockTblMAP, knockMap3D, "Knock Table"
xBins = knockRpm, rpm
yBins = knockMap, map
zBins = knockTable

[Menu]
menu = "Tables"
subMenu = knockTblMAP, "Knock Table"

[VEZA]
burnCommand = "B"
veza_table = VEZA_TABLE_VE, 0, 64, "t0"
page = 0, "0xE0", "0xD0", VEZA_GET_TABLEDATA, VEZA_TABLE_VE
qd_2_ecu_id = 0, 0
)";

constexpr int Rows = 4;
constexpr int Cols = 8;
constexpr int TableOffset = 20;
constexpr int GainOffset = 52;
constexpr int Background = 25;
/// The gain index of 1.0, every cylinder's gain before the tuning.
constexpr int GainOne = 3;
/// The engine sits at 2000 rpm and 40 kPa: row 2 (40 <= map < 60), column 2 (2000 <= rpm < 3000).
constexpr int KnockRow = 2;
constexpr int KnockCol = 2;
constexpr int KnockCell = TableOffset + KnockRow * Cols + KnockCol;
constexpr int Noise = 77;

/// The knock reading of entry N: cylinders on entries 0 and 1 knock half as loud as those on 2 and 3.
int knockOf(int entry)
{
    return entry < 2 ? 40 : 80;
}

std::vector<unsigned char> pageBytes()
{
    std::vector<unsigned char> bytes(64, 0);
    bytes[0] = 3; // four ignition outputs
    bytes[1] = 3; // four cylinders
    bytes[2] = 0xFF;
    for (int j = 0; j < Cols; ++j)
        bytes[size_t(8 + j)] = static_cast<unsigned char>(10 * (j + 1)); // 1000 .. 8000 rpm
    for (int i = 0; i < Rows; ++i)
        bytes[size_t(16 + i)] = static_cast<unsigned char>(20 * (i + 1)); // 20 .. 80 kPa
    for (int k = 0; k < Rows * Cols; ++k)
        bytes[size_t(TableOffset + k)] = Background;
    for (int n = 0; n < 4; ++n)
        bytes[size_t(GainOffset + n)] = GainOne;
    return bytes;
}

/// The shown frame of the description's dialogs whose controller is the editor of `table`, or null.
TableEditor* editorFrameOf(const wxString& table)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<UserDialogFrameBase*>(top))
            if (auto* editor = dynamic_cast<TableEditor*>(frame->getStaticViewersController()))
                if (editor->GetTableName() == table && frame->IsShown() && editor->GetTable())
                    return editor;
    return nullptr;
}

void click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

class KnockTuneOnline : public OnlineStart
{
protected:
    KnockTuneOnline() : OnlineStart("sim_car")
    {
        ecu.addPage(0xE0, 0xD0, pageBytes());
        ecu.setBurnCommand('B');
        // 2000 rpm at 40 kPa (mapADC 160), the knock readings per entry and the reference noise.
        ecu.setRealtimeByte(0, 0x07);
        ecu.setRealtimeByte(1, 0xD0);
        ecu.setRealtimeByte(2, 0x00);
        ecu.setRealtimeByte(3, 0xA0);
        for (int n = 0; n < 4; ++n)
            ecu.setRealtimeByte(size_t(4 + n), knockOf(n));
        ecu.setRealtimeByte(8, Noise);
        temp.write("config/quorDesk-k7-1.1.90.ini", KnockDescription);
    }

    CylinderOrders::Scope orders;
};

} // namespace

TEST_F(KnockTuneOnline, EvaluateOnTheLiveLogAndAcceptWriteTheGainsAndTheCellsNoiseIntoTheEcusRamUnburnt)
{
    MainFrame* frame = startUntilOnline(holding(0, KnockCell, Background));
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    // The firing order the configuration gives is known, and the program's log holds live records.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return CylinderOrders::getCylinderCount() == 4 &&
                   controller->getLogHistory()->getHistoryCount(1) >= 20;
        },
        60000))
        << "cylinders " << CylinderOrders::getCylinderCount() << ", records "
        << controller->getLogHistory()->getHistoryCount(1);

    // The table's editor, opened from the description's menu, shows the configuration before the tuning.
    const int entry = frame->GetMenuBar()->FindMenuItem("Tables", "Knock Table");
    ASSERT_NE(entry, wxNOT_FOUND) << "the description's menu has no Knock Table";
    wxCommandEvent choose(wxEVT_MENU, entry);
    choose.SetEventObject(frame);
    frame->ProcessWindowEvent(choose);
    TableEditor* editor = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return (editor = editorFrameOf("knockTblMAP")) != nullptr; }, 20000))
        << "the menu opened no editor of the knock table";
    const auto shown = [&](double value) {
        auto* grid = dynamic_cast<TableEditorIF*>(editor->GetTable());
        int cells = 0;
        for (int i = 0; grid && i < Rows; ++i)
            for (int j = 0; j < Cols; ++j)
                cells += grid->GetCellValue(i, j) == value;
        return cells;
    };
    ASSERT_TRUE(dynamic_cast<TableEditorIF*>(editor->GetTable()));
    EXPECT_EQ(shown(Background), Rows * Cols);

    wxCommandEvent knock(wxEVT_MENU, idMenuToolsKnockTune);
    frame->GetEventHandler()->ProcessEvent(knock);
    auto* knockFrame = dynamic_cast<KnockFrame*>(wxWindow::FindWindowByName(KnockFrame::TITLE));
    ASSERT_NE(knockFrame, nullptr) << "the Tools command opened no knock window";
    KnockTuner& tuner = knockFrame->tuner();
    ASSERT_TRUE(tuner.isValid()) << tuner.lastError();
    EXPECT_NE(knockFrame->history(), controller->getLogHistory())
        << "the window evaluates the program's own log";
    const std::vector<int> entries = tuner.knockEntries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(tuner.currentGains(), (std::vector<double>(4, 1.0)));
    EXPECT_EQ(tuner.table().col_headers, (std::vector<int>{1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000}));
    EXPECT_EQ(tuner.table().row_headers, (std::vector<int>{20, 40, 60, 80}));

    ASSERT_TRUE(knockFrame->m_evaluateButton->IsEnabled());
    click(knockFrame->m_evaluateButton);
    ASSERT_TRUE(runEventLoopUntil([&] { return !knockFrame->isRunning() && tuner.isEvaluated(); }, 60000))
        << "the evaluation did not end";
    EXPECT_EQ(knockFrame->progressDialog(), nullptr);
    // Every cylinder's layer shows its knock reading in the engine's cell alone (display row 0 is the
    // table's highest row), the proposed table the reference noise there.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        const auto* layer = tuner.table().layer(int(i));
        ASSERT_NE(layer, nullptr);
        for (unsigned r = 0; r < unsigned(Rows); ++r)
            for (unsigned c = 0; c < unsigned(Cols); ++c)
                EXPECT_EQ(layer->cellMean(r, c), r == KnockRow && c == KnockCol ? knockOf(entries[i]) : 0)
                    << r << ", " << c;
    }
    knockFrame->m_layerSelector->SetSelection(0);
    wxCommandEvent select(wxEVT_COMBOBOX, KnockFrame::ID_LAYER);
    select.SetEventObject(knockFrame->m_layerSelector);
    knockFrame->m_layerSelector->GetEventHandler()->ProcessEvent(select);
    EXPECT_EQ(knockFrame->m_knockTable->GetCellValue(Rows - 1 - KnockRow, KnockCol),
              wxString::Format("%d", knockOf(entries[0])));
    EXPECT_EQ(tuner.table().layer(KnockTuner::LAYER_PROPOSED_TABLE)->cellMean(KnockRow, KnockCol), Noise);
    // Block means 40 / 5 and 80 / 5 against their average: the quiet cylinders' gains rise to 1.231, the
    // loud ones' fall to 0.85.
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(tuner.proposedGains()[i], entries[i] < 2 ? 1.231 : 0.85) << "entry " << entries[i];

    ASSERT_TRUE(knockFrame->m_acceptButton->IsEnabled());
    click(knockFrame->m_acceptButton);
    const auto written = [&] {
        const std::vector<unsigned char> ram = ecu.pageRam(0);
        for (int n = 0; n < 4; ++n)
            if (ram[size_t(GainOffset + n)] != (n < 2 ? 2 : 4))
                return false;
        return ram[KnockCell] == Noise;
    };
    ASSERT_TRUE(runEventLoopUntil(written, 60000))
        << "cell " << int(ecu.pageRam(0)[KnockCell]) << ", gain 0 " << int(ecu.pageRam(0)[GainOffset]);
    const std::vector<unsigned char> ram = ecu.pageRam(0);
    const std::vector<unsigned char> flash = ecu.pageFlash(0);
    for (int k = 0; k < Rows * Cols; ++k)
    {
        // Cells without noise samples keep their values.
        if (TableOffset + k != KnockCell)
        {
            EXPECT_EQ(ram[size_t(TableOffset + k)], Background) << k;
        }
        EXPECT_EQ(flash[size_t(TableOffset + k)], Background) << "burnt: " << k;
    }
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(flash[size_t(GainOffset + n)], GainOne) << "burnt gain " << n;
    EXPECT_EQ(controller->getSTDataMgr()->m_burningQueue.count("knockTable"), 1u);
    // The open editor of the table shows the accepted cell.
    EXPECT_TRUE(
        runEventLoopUntil([&] { return shown(Noise) == 1 && shown(Background) == Rows * Cols - 1; }, 20000))
        << "the editor shows " << shown(Noise) << " cells of the noise";

    knockFrame->Close(true);
    wxTheApp->ProcessIdle();
}

// The knock command on the started program picks its table by the load source the ECU's configuration
// gives: the MAP table only when the configuration says plainly that the engine runs on the manifold
// pressure, the throttle table for alpha-N and for a description that cannot tell. Every command opens a
// further window on a log copy of its own.
namespace {

struct LoadSourceCase
{
    const char* name;
    bool alphanSymbol; ///< the description has the "alphan" switch (no hybrid symbols either way)
    int alphan;        ///< its value in the ECU's page
    bool throttleTable;
};

const LoadSourceCase LoadSourceCases[] = {
    {"AlphaNOn", true, 1, true},
    {"AlphaNOff", true, 0, false},
    {"LoadSourceUnknown", false, 0, true},
};

constexpr int TpsBinsOffset = 56;
const std::vector<int> TpsRows = {5, 10, 15, 20};
const std::vector<int> MapRows = {20, 40, 60, 80};

/// The knock description with a second, throttle-based table over the same cells, with or without the
/// "alphan" switch.
std::string loadSourceDescription(bool alphanSymbol)
{
    std::string text = KnockDescription;
    const auto insertBefore = [&](const std::string& at, const std::string& added) {
        const size_t where = text.find(at);
        EXPECT_NE(where, std::string::npos) << at;
        text.insert(where, added);
    };
    insertBefore("\n[OutputChannels]", "\nknockTps = array, U08, 56, [4], \"%\", 1, 0, 0, 255, 0");
    insertBefore("rpm = {rpmVHR}", "tps = scalar, U08, 9, \"%\", 1, 0, 0, 255, 0\n");
    insertBefore("\n[Menu]", "\ntable = knockTblTPS, knockTps3D, \"Knock Table TPS\"\nxBins = knockRpm, rpm\n"
                             "yBins = knockTps, tps\nzBins = knockTable\n");
    if (!alphanSymbol)
    {
        const std::string line = "alphan = bits, U08, 3, [0:0], \"off\", \"on\"\n";
        const size_t where = text.find(line);
        EXPECT_NE(where, std::string::npos);
        text.erase(where, line.size());
    }
    return text;
}

class KnockTuneTable : public OnlineStart, public ::testing::WithParamInterface<LoadSourceCase>
{
protected:
    KnockTuneTable() : OnlineStart("sim_car")
    {
        std::vector<unsigned char> bytes = pageBytes();
        bytes[3] = static_cast<unsigned char>(GetParam().alphan);
        for (size_t i = 0; i < TpsRows.size(); ++i)
            bytes[TpsBinsOffset + i] = static_cast<unsigned char>(TpsRows[i]);
        ecu.addPage(0xE0, 0xD0, bytes);
        ecu.setBurnCommand('B');
        temp.write("config/quorDesk-k7-1.1.90.ini", loadSourceDescription(GetParam().alphanSymbol));
    }

    CylinderOrders::Scope orders;
};

std::vector<KnockFrame*> knockFrames()
{
    std::vector<KnockFrame*> frames;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<KnockFrame*>(top))
            if (!frame->IsBeingDeleted())
                frames.push_back(frame);
    return frames;
}

} // namespace

TEST_P(KnockTuneTable, TheCommandTunesTheMapTableOnlyOnAPlainMapConfigurationAndOpensAFurtherWindowEachTime)
{
    const LoadSourceCase& c = GetParam();
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(untilOnlineWith(frame, 0, KnockCell, Background));
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return CylinderOrders::getCylinderCount() == 4 &&
                   controller->getLogHistory()->getHistoryCount(1) >= 5;
        },
        60000))
        << "cylinders " << CylinderOrders::getCylinderCount() << ", records "
        << controller->getLogHistory()->getHistoryCount(1);
    ASSERT_TRUE(knockFrames().empty());

    for (int opened = 1; opened <= 2; ++opened)
    {
        SCOPED_TRACE(opened);
        wxCommandEvent knock(wxEVT_MENU, idMenuToolsKnockTune);
        frame->GetEventHandler()->ProcessEvent(knock);
        const std::vector<KnockFrame*> frames = knockFrames();
        ASSERT_EQ(frames.size(), size_t(opened)) << "the command opened no further window";
        for (KnockFrame* knockFrame : frames)
        {
            KnockTuner& tuner = knockFrame->tuner();
            ASSERT_TRUE(tuner.isValid()) << tuner.lastError();
            EXPECT_EQ(tuner.table().row_headers, c.throttleTable ? TpsRows : MapRows);
            EXPECT_NE(knockFrame->history(), controller->getLogHistory());
        }
        if (frames.size() == 2)
            EXPECT_NE(frames[0]->history(), frames[1]->history()) << "two windows share one log copy";
    }
    for (KnockFrame* knockFrame : knockFrames())
        knockFrame->Close(true);
    wxTheApp->ProcessIdle();
}

INSTANTIATE_TEST_SUITE_P(LoadSources, KnockTuneTable, ::testing::ValuesIn(LoadSourceCases),
                         [](const ::testing::TestParamInfo<LoadSourceCase>& info) {
                             return info.param.name;
                         });
