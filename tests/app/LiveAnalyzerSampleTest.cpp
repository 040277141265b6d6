// The live VE analyzer as a first start meets it: the sample description, the shipped expression
// library and the simulated ECU with the sample's pages. The analyzer switches on with the shipped
// expression and filter, tunes a cell of a warm engine into the ECU's RAM, and leaves the table alone
// while the wide-band sensor still heats up.
#include "app/MainFrameIds.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "loghistory/ExpressionSQL.h"
#include "rtdatastat/ui/RTLiveAnalyzer.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"

#include <wx/combobox.h>

using namespace mainframetest;

namespace {

/// The VE cell at 2100 rpm and 56 kPa: ECU row 3 (of 14), column 4 (of 16); the sample pages hold 53 there.
constexpr size_t SampleCell = 3 * 16 + 4;

class LiveAnalyzerOnTheSample : public OnlineStart
{
protected:
    LiveAnalyzerOnTheSample() : OnlineStart("sample_car")
    {
        loadSamplePages(ecu);
        // A warm engine at part throttle: 2100 rpm, 56 kPa, 20 % throttle, 86 degrees, running on the VE of
        // its cell with the mixture 5 % lean of a stoichiometric target.
        word(14, 2100);
        word(4, 56 * 4);
        ecu.setRealtimeByte(7, 100 + 86);
        ecu.setRealtimeByte(8, 51);
        ecu.setRealtimeByte(20, 53);
        ecu.setRealtimeByte(40, 56);
        ecu.setRealtimeByte(10, 187);
        temp.write("config/quorDesk-k7-1.1.90.ini",
                   TempDir::read(QUOR_SOURCE_DIR "/resources/sample/quorDesk-k7-1.1.90.ini"));
        // A first start copies the shipped expression library into the config folder; a library an earlier
        // test of this process opened is closed, so the program opens this one.
        EXPECT_TRUE(wxCopyFile(QUOR_SOURCE_DIR "/resources/config/expressiondb.db",
                               temp.file("config/expressiondb.db")));
        ExpressionSQL::setDbFileName(wxString());
    }

    void word(size_t offset, int value)
    {
        ecu.setRealtimeByte(offset, (value >> 8) & 0xFF);
        ecu.setRealtimeByte(offset + 1, value & 0xFF);
    }
};

} // namespace

TEST_F(LiveAnalyzerOnTheSample, TheShippedFormulasTuneAWarmEngineAndSkipAHeatingSensor)
{
    MainFrame* frame = startUntilOnline(holding(2, SampleCell, 53));
    ASSERT_NE(frame, nullptr);

    wxCommandEvent open(wxEVT_MENU, idToolsLiveAnalyze);
    frame->GetEventHandler()->ProcessEvent(open);
    auto* analyzer = dynamic_cast<RTLiveAnalyzer*>(wxWindow::FindWindowByName(RTLiveAnalyzer::TITLE));
    ASSERT_NE(analyzer, nullptr) << "the Tools command opened no analyzer";
    EXPECT_EQ(analyzer->m_controlPanel->m_expressionCombo->GetValue(), "veCurr * lambda / lambdatarget");
    EXPECT_TRUE(analyzer->m_controlPanel->m_filterCombo->GetValue().Contains("coolant > 70"));

    analyzer->m_settings->setminSamples(1);
    press(analyzer->m_controlPanel->m_autoTuneButton);
    press(analyzer->m_controlPanel->m_liveAnalyzerButton);
    ASSERT_TRUE(analyzer->model().isOn()) << analyzer->m_controlPanel->m_messageText->GetLabel();
    const bool tuned = runEventLoopUntil([&] { return ecu.pageRam(0)[SampleCell] > 53; }, 60000);
    ASSERT_TRUE(tuned) << "samples: " << analyzer->model().m_totalCount
                       << ", filtered: " << analyzer->model().m_filteredCount
                       << ", message: " << analyzer->m_controlPanel->m_messageText->GetLabel();
    EXPECT_EQ(ecu.pageRam(0)[SampleCell], 55) << "53 * 1.0489 (5 % lean), truncated";
    EXPECT_EQ(ecu.pageFlash(0)[SampleCell], 53) << "auto-tune burnt the cell";

    // The sensor reads its floor while it heats: the samples are filtered out, the table stays.
    ecu.setRealtimeByte(10, 0);
    ecu.setRealtimeByte(20, 70);
    const int filtered = analyzer->model().m_filteredCount;
    ASSERT_TRUE(runEventLoopUntil([&] { return analyzer->model().m_filteredCount > filtered + 20; }, 60000));
    EXPECT_EQ(ecu.pageRam(0)[SampleCell], 55);
    analyzer->Close(true);
    wxTheApp->ProcessIdle();
}
