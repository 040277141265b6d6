// The tuning assistants from the running program: started on the simulated ECU over a pty, the Tools
// menu opens the VE live analyzer, whose AutoTune writes a tuned cell into the ECU's RAM (row order of
// the ECU, not burnt), and the knock tuning window.

#include "app/DeviceEventServices.h"
#include "app/MainFrameIds.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "rtdatastat/ui/KnockFrame.h"
#include "rtdatastat/ui/RTLiveAnalyzer.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/SimK7Ecu.h"

#include <wx/combobox.h>
#include <wx/tglbtn.h>

#include <unistd.h>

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

class LiveAnalyzerOnline : public MainFrameStart
{
protected:
    LiveAnalyzerOnline() : m_services(services())
    {
        ecu.addPage(0xE0, 0xD0, pageBytes());
        ecu.setBurnCommand('B');
        ecu.setBaudRate(57600);
        // The engine holds 2000 rpm at 40 kPa (mapADC 160).
        ecu.setRealtimeByte(0, 0x07);
        ecu.setRealtimeByte(1, 0xD0);
        ecu.setRealtimeByte(2, 0x00);
        ecu.setRealtimeByte(3, 0xA0);
        temp.write("config/quorDesk-k7-1.1.90.ini", Description);
    }
    ~LiveAnalyzerOnline() override
    {
        closeWindow();
        ecu.stop();
    }

    static DeviceEventServices services()
    {
        DeviceEventServices s;
        s.askText = [](wxWindow*, const wxString&, const wxString&, wxString& answer) {
            answer = "sim_car";
            return true;
        };
        s.chooseOne = [](wxWindow*, const wxString&, const wxString&, const wxArrayString&) { return -1; };
        s.differentConfig = [](wxWindow*) { return -1; };
        s.notify = [](const wxString&, const wxString&, bool, int) {};
        return s;
    }

    static void toggle(wxToggleButton* button)
    {
        button->SetValue(true);
        wxCommandEvent click(wxEVT_TOGGLEBUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    SimK7Ecu ecu;

private:
    DeviceEventServices::Scope m_services;
};

} // namespace

TEST_F(LiveAnalyzerOnline, AutoTuneWritesTheTunedCellIntoTheEcusRamAndTheKnockWindowOpens)
{
    ASSERT_TRUE(ecu.startPty());
    const wxString port = temp.file("ecu");
    ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
    MainFrame* frame =
        startWith(wxString::Format("comm_enabled=1\nport=%s\ntimeout=100\npreferredBaudrate=57600\n"
                                   "[communication/serial]\nbaudrate=57600\n",
                                   port),
                  {});
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            STDataMgrFacade* st = controller->getSTDataMgr();
            return controller->isK7Online() && st && st->m_deviceModel &&
                   st->m_deviceModel->getRawData(0, TunedOffset) == 50;
        },
        60000));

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
    toggle(analyzer->m_controlPanel->m_autoTuneButton);
    toggle(analyzer->m_controlPanel->m_liveAnalyzerButton);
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
    EXPECT_NE(knockFrame->history(), controller->getLogHistory()) << "the window evaluates the program's own log";
    knockWindow->Close(true);
    wxTheApp->ProcessIdle();
}
