// The output channels panel over the real device controller on a pseudo-terminal to the simulated ECU:
// Refresh reads the outputs the ECU holds, a changed output reaches the ECU's page RAM and Burn its flash,
// and an output switched on in testing mode is switched off again when the link's panel goes.
#include "dialogs/outputs/OutputChannelsCfg.h"
#include "dialogs/outputs/OutputChannelsCfgCtrl.h"
#include "firmware/config/rules/OutputChannelSQL.h"
#include "tests/output_panels/OutputPanelLinkSupport.h"
#include "tests/output_panels/OutputPanelRig.h"
#include "tests/support/PtyLinkRig.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/tglbtn.h>

namespace {

const wxString kLinkLow1 = OutputPanelLink::Low1;
const wxString kLinkHigh1 = OutputPanelLink::High1;
const wxString kLinkHigh2 = OutputPanelLink::High2;

class OutputPanelsEndToEnd : public PtyLinkRig
{
protected:
    // The test pages hold byte i at offset i of page 0: offset 0x11 reads as Lowside 1, 0x22 as Highside 2.
    // A code keeps the output type in its low nibble and the channel in the high one.
    static constexpr int kVvti = 0x11;
    static constexpr int kFan = 0x22;
    static constexpr int kHigh1Code = 0x12;

    OutputPanelsEndToEnd()
    {
        OutputChannelSQL::closeDB();
        EXPECT_TRUE(OutputChannelSQL::buildFromSql(m_dir.file(OutputChannelSQL::s_dbFilename),
                                                   OutputPanelLink::twoFunctionsDb().c_str()));
        addTestPages(ecu);
        prepareLink();
        symbols.scalar("vvti_channel", 0, kVvti);
        symbols.scalar("fan_channel", 0, kFan);
    }
    ~OutputPanelsEndToEnd() override
    {
        mgr.UnregisterAll(false);
        if (frame)
            frame->Destroy();
        wxTheApp->ProcessIdle();
        disconnect();
        OutputChannelSQL::closeDB();
    }

    /// Connects with both copies still empty and opens the panel on the link.
    void connectAndOpen()
    {
        ASSERT_TRUE(connect());
        attachManager();

        frame = new wxFrame(nullptr, wxID_ANY, "Output channels", wxPoint(0, 0), wxSize(900, 700));
        panel = new OutputChannelsCfg(
            frame, &mgr, windowRequests.get(), &symbols.table, wxArrayString(),
            {[this] { return controller && controller->isConnected(); }, [this] { return rpm; }});
        frame->Show();
    }
    bool shows(unsigned row, const wxString& label)
    {
        return runEventLoopUntil([&] { return panel->typeBox(row)->GetValue() == label; }, 20000);
    }

    PanelAnswers answers;
    double rpm = 0;
    wxFrame* frame = nullptr;
    OutputChannelsCfg* panel = nullptr;
};

} // namespace

TEST_F(OutputPanelsEndToEnd, RefreshReadsTheOutputsAChangeReachesRamAndBurnReachesFlash)
{
    connectAndOpen();
    ASSERT_EQ(panel->getRowCount(), 2u);
    panel->controller()->refreshData();
    ASSERT_TRUE(shows(0, kLinkLow1));
    ASSERT_TRUE(shows(1, kLinkHigh2));

    panel->typeBox(0)->SetValue(kLinkHigh1);
    OutputPanelRig::fire(panel->typeBox(0), wxEVT_COMBOBOX);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[kVvti] == kHigh1Code; }, 20000));
    EXPECT_EQ(ecu.pageFlash(0)[kVvti], kVvti) << "not burnt yet";

    const int burnsBefore = ecu.burns();
    panel->controller()->burnData();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burnsBefore; }, 20000));
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageFlash(0)[kVvti] == kHigh1Code; }, 20000));
    EXPECT_EQ(ecu.pageRam(0)[kFan], kFan);
    EXPECT_EQ(ecu.pageRam(0)[kVvti + 1], kVvti + 1) << "nothing else of the page was touched";
    EXPECT_TRUE(ecu.outputTests().empty());
}

TEST_F(OutputPanelsEndToEnd, AnOutputLeftOnIsSwitchedOffWhenThePanelGoes)
{
    connectAndOpen();
    panel->controller()->refreshData();
    ASSERT_TRUE(shows(1, kLinkHigh2));
    panel->testingModeBox()->SetValue("ON");
    OutputPanelRig::fire(panel->testingModeBox(), wxEVT_COMBOBOX);
    ASSERT_TRUE(panel->isTesting());
    wxCheckBox* test = panel->testBox(1);
    test->SetValue(true);
    OutputPanelRig::fire(test, wxEVT_CHECKBOX);
    // Testing writes 0xFF to the row's output so that the ECU leaves it to the menu commands.
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[kFan] == 0xFF; }, 20000));
    wxToggleButton* signal = panel->signalButton(1);
    signal->SetValue(true);
    OutputPanelRig::fire(signal, wxEVT_TOGGLEBUTTON);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.outputTests().size() >= 1; }, 20000));
    EXPECT_EQ(ecu.outputTests()[0], "ha2");

    mgr.UnregisterAll(false);
    panel->Destroy();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.outputTests().size() >= 2; }, 20000));
    EXPECT_EQ(ecu.outputTests(), (std::vector<std::string>{"ha2", "h22"}));
}
