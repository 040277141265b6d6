// The tuning assistants from the running program: started on the simulated ECU over a pty, the Tools
// menu opens the VE live analyzer, whose AutoTune writes a tuned cell into the ECU's RAM (row order of
// the ECU, not burnt), and the knock tuning window, which says why it cannot run on a description without a
// knock table.

#include "app/MainFrameIds.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "rtdatastat/ui/KnockFrame.h"
#include "rtdatastat/ui/RTLiveAnalyzer.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/DisplayInputLock.h"

#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

using namespace mainframetest;

namespace {

const char* const Description = R"([MegaTune]
signature = "QK7 1.1.90"

[Constants]
page = 0
rpmBins = array, U08, 2, [4], "rpm", 100, 0, 0, 25500, 0
mapBins = array, U08, 6, [4], "kPa", 1, 0, 0, 255, 0
veTable = array, U08, 10, [4x4], "%", 1, 0, 0, 255, 0

[OutputChannels]
ochGetCommand = "A"
rpmVHR = scalar, U16, 0, "rpm", 1, 0, 0, 9000, 0
mapADC = scalar, U16, 2, "", 1, 0, 0, 1023, 0
rpm = {rpmVHR}, "rpm", ""
map = {mapADC / 4}, "kPa", ""

[TableEditor]
table = veTable, veTable3D, "VE Table"
xBins = rpmBins, rpm
yBins = mapBins, map
zBins = veTable

[VEZA]
burnCommand = "B"
veza_table = VEZA_TABLE_VE, 0, 64, "t0"
page = 0, "0xE0", "0xD0", VEZA_GET_TABLEDATA, VEZA_TABLE_VE
qd_2_ecu_id = 0, 0
)";

/// The VE cell the engine sits in: 2000 rpm, 40 kPa, ECU row 1 (the second-lowest load), column 1.
constexpr int TunedOffset = 10 + 1 * 4 + 1;

std::vector<unsigned char> pageBytes()
{
    std::vector<unsigned char> bytes(64, 0);
    for (int i = 0; i < 4; ++i)
    {
        bytes[size_t(2 + i)] = static_cast<unsigned char>(10 * (i + 1)); // 1000 .. 4000 rpm
        bytes[size_t(6 + i)] = static_cast<unsigned char>(20 * (i + 1)); // 20 .. 80 kPa
    }
    for (int i = 0; i < 16; ++i)
        bytes[size_t(10 + i)] = 50;
    return bytes;
}

class LiveAnalyzerOnline : public OnlineStart
{
protected:
    LiveAnalyzerOnline() : OnlineStart("sim_car")
    {
        ecu.addPage(0xE0, 0xD0, pageBytes());
        ecu.setBurnCommand('B');
        // The engine holds 2000 rpm at 40 kPa (mapADC 160).
        ecu.setRealtimeByte(0, 0x07);
        ecu.setRealtimeByte(1, 0xD0);
        ecu.setRealtimeByte(2, 0x00);
        ecu.setRealtimeByte(3, 0xA0);
        temp.write("config/quorDesk-k7-1.1.90.ini", Description);
    }
};

} // namespace

TEST_F(LiveAnalyzerOnline, AutoTuneWritesTheTunedCellIntoTheEcusRamAndTheKnockWindowSaysWhyItCannotRun)
{
    MainFrame* frame = startUntilOnline(holding(0, TunedOffset, 50));
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();

    wxCommandEvent open(wxEVT_MENU, idToolsLiveAnalyze);
    frame->GetEventHandler()->ProcessEvent(open);
    auto* analyzer = dynamic_cast<RTLiveAnalyzer*>(wxWindow::FindWindowByName(RTLiveAnalyzer::TITLE));
    ASSERT_NE(analyzer, nullptr) << "the Tools command opened no analyzer";
    frame->GetEventHandler()->ProcessEvent(open);
    EXPECT_EQ(analyzer, wxWindow::FindWindowByName(RTLiveAnalyzer::TITLE)) << "a second analyzer";

    analyzer->m_settings->setminSamples(1);
    wxComboBox* expression = analyzer->m_controlPanel->m_expressionCombo;
    expression->Append("map + 15");
    expression->SetSelection(int(expression->GetCount()) - 1);
    press(analyzer->m_controlPanel->m_autoTuneButton);
    press(analyzer->m_controlPanel->m_liveAnalyzerButton);
    ASSERT_TRUE(analyzer->model().isOn());
    const bool written = runEventLoopUntil([&] { return ecu.pageRam(0)[TunedOffset] == 55; }, 60000);
    ASSERT_TRUE(written) << "samples: " << analyzer->model().m_totalCount
                         << ", outliers: " << analyzer->model().m_outlierCount;
    EXPECT_EQ(ecu.pageFlash(0)[TunedOffset], 50) << "auto-tune burnt the cell";
    const std::vector<unsigned char> ram = ecu.pageRam(0);
    for (int offset = 10; offset < 26; ++offset)
        if (offset != TunedOffset)
        {
            EXPECT_EQ(ram[size_t(offset)], 50) << offset;
        }
    // Marked as a tuner's edit is: waiting for the burn, undoable from the flash values.
    EXPECT_EQ(controller->getSTDataMgr()->m_burningQueue.count("veTable"), 1u);
    analyzer->Close(true);
    wxTheApp->ProcessIdle();

    wxCommandEvent knock(wxEVT_MENU, idMenuToolsKnockTune);
    frame->GetEventHandler()->ProcessEvent(knock);
    wxWindow* knockWindow = wxWindow::FindWindowByName("Knock Tune");
    ASSERT_NE(knockWindow, nullptr) << "the Tools command opened no knock window";
    auto* knockFrame = dynamic_cast<KnockFrame*>(knockWindow);
    ASSERT_NE(knockFrame, nullptr);
    ASSERT_NE(knockFrame->history(), nullptr);
    EXPECT_NE(knockFrame->history(), controller->getLogHistory())
        << "the window evaluates the program's own log";
    // This ECU's description has no knock table: the window says so instead of offering a tuning that
    // cannot run.
    EXPECT_FALSE(knockFrame->tuner().isValid());
    const wxString why = "The ECU description has no knock table to tune: a table \"knockTblMAP\", or\n"
                         "\"knockTblTPS\" on an alpha-N setup. This firmware build's description has none;\n"
                         "Knock Tune runs with a firmware whose description has one.";
    EXPECT_EQ(knockFrame->tuner().lastError(), why);
    bool told = false;
    for (wxWindow* child : knockFrame->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            told = told || text->GetLabel() == "Knock tuning cannot run on this log:\n" + why;
    EXPECT_TRUE(told) << "the window does not say why it cannot run";
    knockWindow->Close(true);
    wxTheApp->ProcessIdle();
}

// The expression and the filter are typed on the display's keyboard into the boxes of a window just opened,
// before the analyzer was ever switched on; what was typed is what the analyzer tunes with. While it runs
// both boxes are locked, and switched off they take a new formula again.
TEST_F(LiveAnalyzerOnline, PointerTheFormulasTypedIntoTheNewWindowAreTheOnesItTunesWith)
{
    MainFrame* frame = startUntilOnline(holding(0, TunedOffset, 50));
    ASSERT_NE(frame, nullptr);
    wxCommandEvent open(wxEVT_MENU, idToolsLiveAnalyze);
    frame->GetEventHandler()->ProcessEvent(open);
    auto* analyzer = dynamic_cast<RTLiveAnalyzer*>(wxWindow::FindWindowByName(RTLiveAnalyzer::TITLE));
    ASSERT_NE(analyzer, nullptr) << "the Tools command opened no analyzer";
    analyzer->m_settings->setminSamples(1);
    RTLiveAnalyzerControlPanel* control = analyzer->m_controlPanel;
    ASSERT_TRUE(control->m_expressionCombo->IsEnabled()) << "the expression box of a new window is locked";
    ASSERT_TRUE(control->m_filterCombo->IsEnabled()) << "the filter box of a new window is locked";

    DisplayInputLock turn;
    analyzer->Raise();
    wxUIActionSimulator sim;
    const auto type = [&](wxComboBox* box, const wxString& text) {
        box->SetFocus();
        if (!runEventLoopUntil([&] { return box->HasFocus() || wxWindow::FindFocus() == box; }, 20000))
            return false;
        box->SelectAll();
        sim.Text(text.utf8_str());
        return runEventLoopUntil([&] { return box->GetValue() == text; }, 20000);
    };
    ASSERT_TRUE(type(control->m_expressionCombo, "map + 15"))
        << "the expression box shows \"" << control->m_expressionCombo->GetValue() << "\"";
    ASSERT_TRUE(type(control->m_filterCombo, "rpm > 1000"))
        << "the filter box shows \"" << control->m_filterCombo->GetValue() << "\"";

    press(control->m_autoTuneButton);
    press(control->m_liveAnalyzerButton);
    ASSERT_TRUE(analyzer->model().isOn()) << control->m_messageText->GetLabel();
    EXPECT_FALSE(control->m_expressionCombo->IsEnabled()) << "the expression changes while the analyzer runs";
    EXPECT_FALSE(control->m_filterCombo->IsEnabled()) << "the filter changes while the analyzer runs";
    // 40 kPa + 15: the typed expression, not the box's first entry, went into the cell.
    const bool written = runEventLoopUntil([&] { return ecu.pageRam(0)[TunedOffset] == 55; }, 60000);
    EXPECT_TRUE(written) << "cell " << int(ecu.pageRam(0)[TunedOffset]) << ", samples "
                         << analyzer->model().m_totalCount << ", filtered "
                         << analyzer->model().m_filteredCount;

    control->m_liveAnalyzerButton->SetValue(false);
    wxCommandEvent release(wxEVT_TOGGLEBUTTON, control->m_liveAnalyzerButton->GetId());
    release.SetEventObject(control->m_liveAnalyzerButton);
    control->m_liveAnalyzerButton->GetEventHandler()->ProcessEvent(release);
    EXPECT_FALSE(analyzer->model().isOn());
    EXPECT_TRUE(control->m_expressionCombo->IsEnabled());
    EXPECT_TRUE(control->m_filterCombo->IsEnabled());
    analyzer->Close(true);
    wxTheApp->ProcessIdle();
}
