// The output panels as the user opens them from the description's menu through the dialog manager, over the
// real device controller on a pseudo-terminal to the simulated ECU: choices reach the ECU's page RAM, a
// shared output shows its conflict, hand tests reach the ECU's menu and always end with the outputs off,
// testing is refused while the realtime records report the engine turning, and a dropped configuration
// file only changes the edited copy until Send.
#include "common/QuorContext.h"
#include "dialogs/UserDialogFrame.h"
#include "dialogs/UserDialogManager.h"
#include "dialogs/core/DialogPrompter.h"
#include "dialogs/core/DialogsLayoutManager.h"
#include "dialogs/outputs/CheckBoxMatrix2.h"
#include "dialogs/outputs/CheckBoxMatrixViewer2.h"
#include "dialogs/outputs/EconosealPanel.h"
#include "dialogs/outputs/IgnitionOutputPanel.h"
#include "dialogs/outputs/OutputChannelsCfg.h"
#include "dialogs/outputs/OutputChannelsCfgCtrl.h"
#include "dialogs/outputs/OutputPanelPrompt.h"
#include "dialogs/outputs/OutputTestGuard.h"
#include "dialogs/outputs/TriggerSettingsPanel.h"
#include "dialogs/outputs/TriggerSettingsVisualPanel.h"
#include "firmware/config/rules/ChannelCollision.h"
#include "firmware/config/rules/OutputChannelSQL.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/UserDialogs.h"
#include "tests/output_panels/OutputPanelLinkSupport.h"
#include "tests/output_panels/PanelEvents.h"
#include "tests/support/DialogLinkRig.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace {

/// The output settings' page: the configuration structure the firmware header describes.
constexpr int kOplPage = 5;
constexpr int kOplPageSize = 64;

const char* const kOplTables = OutputPanelLink::tables();

/// Two functions, two low-side and two high-side outputs.
const std::string kOplChannelsDb = OutputPanelLink::twoFunctionsDb();
const wxString kOplLow1 = OutputPanelLink::Low1;
const wxString kOplHigh1 = OutputPanelLink::High1;
const wxString kOplHigh2 = OutputPanelLink::High2;

/// Four ignition outputs; in dual mode h[2] values 0 and 1 drive output pairs.
const std::string kOplIgnitionDb = std::string(kOplTables) +
                                   "INSERT INTO output_types VALUES (1, 'Ign', 'Ign', 'logic', '0.1', 36);"
                                   "INSERT INTO output_channels VALUES (1, 0, '25');"
                                   "INSERT INTO output_channels VALUES (1, 1, '26');"
                                   "INSERT INTO output_channels VALUES (1, 2, '27');"
                                   "INSERT INTO output_channels VALUES (1, 3, '28');"
                                   "INSERT INTO ignitionmap VALUES (0, 0, 1, 0);"
                                   "INSERT INTO ignitionmap VALUES (0, 1, 1, 1);"
                                   "INSERT INTO ignitionmap VALUES (0, 2, 1, 2);"
                                   "INSERT INTO ignitionmap VALUES (0, 3, 1, 3);"
                                   "INSERT INTO ignitionmap VALUES (1, 0, 1, 1);"
                                   "INSERT INTO ignitionmap VALUES (1, 1, 1, 3);";

/// The configuration page as the firmware lays it out, read and written with the ECU's page commands.
std::unique_ptr<VEZADescriptor> makeOplDescriptor()
{
    auto descriptor = std::make_unique<VEZADescriptor>();
    descriptor->addPage(kOplPage, "0xE5", "0xD5", "VEZA_GET_TABLEDATA", 0);
    descriptor->addVEZATable("VEZA_TABLE_VE", 0, kOplPageSize, "t5");
    descriptor->addVEZATableToPage(kOplPage, "VEZA_TABLE_VE");
    descriptor->addQd2EcuId(kOplPage, 0);
    descriptor->m_burnCommand = "B";
    return descriptor;
}

/// Answers the panels' questions and the frames' boxes with yes and keeps what was asked.
class OplAnswers : public DialogPrompter
{
public:
    OplAnswers()
        : m_previousBoxes(DialogPrompter::install(this)),
          m_previousPanels(
              OutputPanelPrompt::install([this](wxWindow*, const wxString& message, const wxString&, long) {
                  asked.push_back(message);
                  return wxYES;
              }))
    {
    }
    ~OplAnswers() override
    {
        OutputPanelPrompt::install(m_previousPanels);
        DialogPrompter::install(m_previousBoxes);
    }
    int ask(wxWindow*, const wxString& message, const wxString&, long) override
    {
        asked.push_back(message);
        return wxYES;
    }
    bool wasAsked(const wxString& message) const
    {
        return std::find(asked.begin(), asked.end(), message) != asked.end();
    }
    std::vector<wxString> asked;

private:
    DialogPrompter* m_previousBoxes;
    OutputPanelPrompt::Asker m_previousPanels;
};

template <class Panel> Panel* oplPanelOf(wxWindow* window)
{
    if (!window)
        return nullptr;
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* panel = dynamic_cast<Panel*>(child))
            return panel;
        if (Panel* found = oplPanelOf<Panel>(child))
            return found;
    }
    return nullptr;
}

void oplChoose(wxComboBox* box, const wxString& text)
{
    box->SetValue(text);
    outputpanel::fire(box, wxEVT_COMBOBOX);
}

bool oplNear(const wxColour& a, const wxColour& b)
{
    return std::abs(a.Red() - b.Red()) <= 40 && std::abs(a.Green() - b.Green()) <= 40 &&
           std::abs(a.Blue() - b.Blue()) <= 40;
}

class OutputPanelsOverTheLink : public DialogLinkRig
{
protected:
    OutputPanelsOverTheLink() : DialogLinkRig(makeOplDescriptor())
    {
        OutputChannelSQL::closeDB();
        prepareLink();
        // The engine speed the realtime records carry in their first two bytes: 0, 0, the record's kind,
        // then the ECU's values. Only the pages go to the manager (each packet handed to it refreshes every
        // panel).
        link.onRealtime = [this](const VEZAPacket& packet) {
            if (packet.size() >= 5)
                rpm = packet.data()[3] * 256 + packet.data()[4];
        };
        // The engine stands until a test says otherwise.
        ecu.setRealtimeByte(0, 0);
        ecu.setRealtimeByte(1, 0);
    }
    ~OutputPanelsOverTheLink() override
    {
        closeWindows();
        disconnect();
        OutputChannelSQL::closeDB();
    }

    /// A one-byte setting at `offset` of the page, holding `value` in the ECU and in both copies.
    void setting(const wxString& name, int offset, int value)
    {
        define(symbols.scalar(name, kOplPage, offset), 1, 0, 255);
        page[static_cast<size_t>(offset)] = static_cast<unsigned char>(value);
    }
    void array(const wxString& name, int offset, const std::vector<int>& values)
    {
        define(symbols.array(name, kOplPage, offset, static_cast<int>(values.size()), 1), 1, 0, 255);
        for (size_t i = 0; i < values.size(); ++i)
            page[static_cast<size_t>(offset) + i] = static_cast<unsigned char>(values[i]);
    }
    /// The special dialog's entry on the description's menu.
    void entry(const wxString& dialog) { DialogLinkRig::entry("Outputs", dialog); }

    /// Connects, takes the ECU's page as both copies and puts the description's menus on a main window
    /// whose dialog manager tests outputs over the controller.
    void connectAndStart(const std::string& database)
    {
        ASSERT_TRUE(
            OutputChannelSQL::buildFromSql(m_dir.file(OutputChannelSQL::s_dbFilename), database.c_str()));
        ecu.addPage(0xE5, 0xD5, page);
        ecu.setBurnCommand('B');
        ASSERT_TRUE(connect());
        takePage(kOplPage, page);
        attachManager();

        openMainWindow();
        startDialogManager();
        manager->setCommandLink(
            windowRequests.get(), [this] { return controller && controller->isConnected(); },
            [this] { return rpm; });
        // Testing needs a known engine speed: the first realtime records are in.
        ASSERT_TRUE(runEventLoopUntil([&] { return rpm == 0; }, 20000));
    }
    int ram(int offset) const { return ecu.pageRam(0)[static_cast<size_t>(offset)]; }
    bool ramBecomes(int offset, int value)
    {
        return runEventLoopUntil([&] { return ram(offset) == value; }, 20000);
    }
    /// The ECU's menu commands since `from`, without "md".
    std::vector<std::string> testsSince(size_t from) const
    {
        const std::vector<std::string> all = ecu.outputTests();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())),
                                        all.end());
    }
    bool testsReach(size_t count)
    {
        return runEventLoopUntil([&] { return ecu.outputTests().size() >= count; }, 20000);
    }
    /// The ECU's page has shown the setting's last write (the device copy holds it). A code written back
    /// before that is taken for one the ECU holds already and is not sent.
    bool confirmed(const wxString& name)
    {
        return runEventLoopUntil([&] { return mgr.wasDataWritten(name, 0); }, 20000);
    }
    /// Lets the link serve a few realtime records: anything queued for the ECU before had its turn.
    void letTheLinkRun()
    {
        const int served = ecu.realtimeServed();
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.realtimeServed() >= served + 3; }, 20000));
    }
    /// The engine turns: the realtime records report 768 rpm, and the program has seen them.
    void engineTurns()
    {
        ecu.setRealtimeByte(0, 3);
        ASSERT_TRUE(runEventLoopUntil([&] { return rpm > 0; }, 20000));
    }

    std::vector<unsigned char> page = std::vector<unsigned char>(kOplPageSize, 0);
    /// Unknown (negative) until the first realtime record.
    double rpm = -1;
    OplAnswers answers;
};

/// The output channels dialog over the link: VVTi on Lowside 1 (0x11), the fan on Highside 2 (0x22).
class OutputChannelsOverTheLink : public OutputPanelsOverTheLink
{
protected:
    static constexpr int kVvti = 0;
    static constexpr int kFan = 1;

    void open(int fanCode = 0x22)
    {
        setting("vvti_channel", kVvti, 0x11);
        setting("fan_channel", kFan, fanCode);
        entry("outputChannels");
        connectAndStart(kOplChannelsDb);
        frame = choose("outputChannels");
        ASSERT_NE(frame, nullptr);
        panel = oplPanelOf<OutputChannelsCfg>(frame);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->getRowCount(), 2u);
    }
    void testing(const wxString& mode) { oplChoose(panel->testingModeBox(), mode); }
    bool shows(unsigned row, const wxString& label)
    {
        return runEventLoopUntil([&] { return panel->typeBox(row)->GetValue() == label; }, 20000);
    }

    UserDialogFrame* frame = nullptr;
    OutputChannelsCfg* panel = nullptr;
};

} // namespace

TEST_F(OutputChannelsOverTheLink, AnOutputInUseIsNotOfferedTwiceAndTheEcusConflictIsShownUntilResolved)
{
    open(0x11);
    EXPECT_EQ(frame->GetTitle(), "Output channels");
    // The ECU drives VVTi and the fan from one output: both rows show the conflict, in red.
    ASSERT_TRUE(shows(0, "CONFLICT"));
    ASSERT_TRUE(shows(1, "CONFLICT"));
    EXPECT_TRUE(panel->hasConflict());
    EXPECT_EQ(panel->typeBox(0)->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(panel->statusPicture(1)->GetToolTipText(), OutputChannelsCfg::CONFLICT_TOOLTIP);
    // The validator's output check finds the same pair in the edited configuration.
    const wxArrayString findings = ChannelCollision().detectCollisions(&edited, &desc.getSymbolTable());
    const bool pairFound = std::any_of(findings.begin(), findings.end(), [](const wxString& f) {
        return f.Contains("vvti_channel") && f.Contains("fan_channel");
    });
    EXPECT_TRUE(pairFound) << wxJoin(findings, ';');

    // Resolved by another output for the fan: written at once, both rows name their outputs again.
    oplChoose(panel->typeBox(kFan), kOplHigh1);
    ASSERT_TRUE(ramBecomes(kFan, 0x12));
    ASSERT_TRUE(shows(0, kOplLow1));
    ASSERT_TRUE(shows(1, kOplHigh1));
    EXPECT_FALSE(panel->hasConflict());
    EXPECT_TRUE(ChannelCollision().detectCollisions(&edited, &desc.getSymbolTable()).empty());
    // VVTi's output is not offered to the fan again.
    EXPECT_EQ(panel->typeBox(kFan)->FindString(kOplLow1, true), wxNOT_FOUND);
    EXPECT_NE(panel->typeBox(kFan)->FindString(kOplHigh2, true), wxNOT_FOUND);

    // Send writes what the panel shows; the ECU's page then agrees with the edited copy.
    panel->controller()->writeData();
    ASSERT_TRUE(
        runEventLoopUntil([&] { return mgr.wasDataWritten(*desc.getSymbol("fan_channel"), 0, 0); }, 20000));
    EXPECT_EQ(ram(kVvti), 0x11);
    EXPECT_EQ(ram(kFan), 0x12);
    EXPECT_EQ(ecu.pageFlash(0)[kFan], 0x11) << "nothing is burnt before Burn";
    EXPECT_TRUE(ecu.outputTests().empty());
}

TEST_F(OutputChannelsOverTheLink, AHandTestReachesTheEcuAndEndsWithTheOutputOffAndItsCodeBack)
{
    open();
    testing("ON");
    ASSERT_TRUE(panel->isTesting());
    EXPECT_TRUE(answers.wasAsked(OutputTestGuard::ENGINE_STOPPED_QUESTION));

    // Test on the fan's row hands the output to the menu commands (0xFF); Signal switches it on.
    wxCheckBox* test = panel->testBox(kFan);
    test->SetValue(true);
    outputpanel::fire(test, wxEVT_CHECKBOX);
    ASSERT_TRUE(ramBecomes(kFan, 0xFF));
    ASSERT_TRUE(confirmed("fan_channel"));
    wxToggleButton* signal = panel->signalButton(kFan);
    ASSERT_TRUE(signal->IsEnabled());
    signal->SetValue(true);
    outputpanel::fire(signal, wxEVT_TOGGLEBUTTON);
    ASSERT_TRUE(testsReach(1));
    EXPECT_EQ(ecu.outputTests(), std::vector<std::string>{"ha2"}) << "Highside 2 with its inversion flipped";

    // The dialog stays while an output may be on.
    EXPECT_FALSE(frame->Close());
    EXPECT_TRUE(answers.wasAsked(OutputChannelsCfg::CLOSE_IN_TESTING_MODE));
    ASSERT_EQ(manager->getOpenFrame(manager->menuIdOf("outputChannels")), frame);
    EXPECT_TRUE(panel->isTesting());
    EXPECT_EQ(ecu.outputTests().size(), 1u);

    // Mode off: the output goes off and the row's code goes back to the ECU.
    testing("OFF");
    ASSERT_TRUE(testsReach(2));
    EXPECT_EQ(ecu.outputTests(), (std::vector<std::string>{"ha2", "h22"}));
    ASSERT_TRUE(ramBecomes(kFan, 0x22));
    EXPECT_EQ(ram(kVvti), 0x11);
    EXPECT_FALSE(panel->isTesting());
    EXPECT_FALSE(signal->GetValue());

    // Now the dialog closes.
    EXPECT_TRUE(frame->Close());
    wxTheApp->ProcessIdle();
    EXPECT_EQ(manager->getOpenFrame(manager->menuIdOf("outputChannels")), nullptr);
    letTheLinkRun();
    EXPECT_EQ(ecu.outputTests().size(), 2u) << "nothing more went to the ECU's menu";
}

TEST_F(OutputChannelsOverTheLink, TestingIsRefusedWhileTheEcuReportsTheEngineTurning)
{
    open();
    engineTurns();
    const size_t askedBefore = answers.asked.size();
    testing("ON");
    EXPECT_FALSE(panel->isTesting());
    EXPECT_EQ(panel->testingModeBox()->GetValue(), "OFF");
    EXPECT_TRUE(answers.wasAsked("Outputs cannot be tested while the engine is running."));
    EXPECT_FALSE(std::find(answers.asked.begin() + static_cast<long>(askedBefore), answers.asked.end(),
                           OutputTestGuard::ENGINE_STOPPED_QUESTION) != answers.asked.end())
        << "no question is asked when the answer is known";
    EXPECT_FALSE(panel->testBox(kFan)->IsShown());

    // Testing switched on while the engine stood is refused its first output once the engine turns.
    ecu.setRealtimeByte(0, 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return rpm == 0; }, 20000));
    testing("ON");
    ASSERT_TRUE(panel->isTesting());
    wxCheckBox* test = panel->testBox(kFan);
    test->SetValue(true);
    outputpanel::fire(test, wxEVT_CHECKBOX);
    ASSERT_TRUE(ramBecomes(kFan, 0xFF));
    ASSERT_TRUE(confirmed("fan_channel"));
    engineTurns();
    wxToggleButton* signal = panel->signalButton(kFan);
    signal->SetValue(true);
    outputpanel::fire(signal, wxEVT_TOGGLEBUTTON);
    EXPECT_FALSE(signal->GetValue());
    letTheLinkRun();
    EXPECT_TRUE(ecu.outputTests().empty()) << "no output was switched on with the engine turning";

    testing("OFF");
    ASSERT_TRUE(ramBecomes(kFan, 0x22));
    EXPECT_TRUE(ecu.outputTests().empty()) << "nothing was on, so nothing is switched off";
}

TEST_F(OutputChannelsOverTheLink, ADroppedConfigurationFileChangesTheEditedCopyOnlyUntilSend)
{
    // The connected ECU's firmware: its header lays the two settings out from the page's start.
    const wxString projects = m_dir.path() + "/projects";
    wxFileName::Mkdir(projects + "/firmware_1.4.0", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    m_dir.write("projects/firmware_1.4.0/global.h",
                "struct config_t {\n    uint8_t vvti_channel;\n    uint8_t fan_channel;\n};\n");
    m_dir.write("quorDesk-k7-1.4.0.ini", "[MegaTune]\nsignature = \"QK7 1.4.0\"\n\n[Constants]\npage = 1\n"
                                         "j = array, U08, 0, [4x4], \"%\", 1, 0, 0, 255, 0\n");
    DirHelper::SetPath(DH_PROJECTS, projects);
    DirHelper::SetPath(DH_FW_DESC, projects);
    open();
    QuorContextHelper::Scope registry;
    FirmwareInfo firmware;
    firmware.setSerialNumber("v1_77");
    firmware.setFirmwareVersion("1.4.0");
    QuorContextHelper::setObject("FirmwareInfo", &firmware);

    const int writesBefore = ecu.writesApplied();
    wxArrayString names;
    names.Add(m_dir.write("outputs.quorcfg", "#Version: 1.4.0\nvvti_channel=21\n"));
    ASSERT_TRUE(panel->controller()->dropFiles(names));
    EXPECT_TRUE(answers.asked.empty()) << (answers.asked.empty() ? wxString() : answers.asked[0]);
    EXPECT_EQ(mgr.getDataFromViewerModel(*desc.getSymbol("vvti_channel"), 0, 0), 0x21);
    EXPECT_EQ(panel->typeBox(0)->GetValue(), "Lowside 2 (1A) logic, EC36 pin 12");
    EXPECT_EQ(mgr.getDataFromViewerModel(*desc.getSymbol("fan_channel"), 0, 0), 0x22) << "not in the file";

    letTheLinkRun();
    EXPECT_EQ(ecu.writesApplied(), writesBefore) << "nothing goes to the ECU before Send";
    EXPECT_EQ(ram(kVvti), 0x11);

    panel->controller()->writeData();
    ASSERT_TRUE(ramBecomes(kVvti, 0x21));
    EXPECT_EQ(ram(kFan), 0x22);
    ASSERT_TRUE(
        runEventLoopUntil([&] { return mgr.wasDataWritten(*desc.getSymbol("vvti_channel"), 0, 0); }, 20000));
}

namespace {

/// The injector outputs dialog over the link: four cylinders, group 1 on outputs 1 and 3, group 2 on 4.
class InjectorOutputsOverTheLink : public OutputPanelsOverTheLink
{
protected:
    static constexpr int kMasks = 16;

    void open()
    {
        setting("alternateCyl", 0, 3);
        setting("ignchmax", 1, 3);
        setting("real_cylinder_order", 2, 255);
        setting("fan_channel", 3, 0xFF);
        setting("pump_channel", 4, 0xFF);
        setting("wbo2_2_enable", 5, 0);
        setting("inj_stage2_start_tps", 6, 100);
        for (int i = 0; i < 8; ++i)
            setting(wxString::Format("ego_inj%d", i), 8 + i, 0);
        array("h0", kMasks, {0, 5, 8, 0, 0, 0, 0, 0});
        entry("injOutVisual");
        connectAndStart(kOplTables);
        manager->setFirmwareVersion("1.2.13");
        frame = choose("injOutVisual");
        ASSERT_NE(frame, nullptr);
        panel = oplPanelOf<CheckBoxMatrixViewer2>(frame);
        ASSERT_NE(panel, nullptr);
    }
    void click(unsigned row, unsigned col)
    {
        wxCheckBox* box = panel->matrix()->checkBox(row, col);
        box->SetValue(!box->GetValue());
        outputpanel::fire(box, wxEVT_CHECKBOX, box->GetValue() ? 1 : 0);
    }
    void toggle(unsigned row)
    {
        wxToggleButton* button = panel->matrix()->testButton(row);
        button->SetValue(!button->GetValue());
        outputpanel::fire(button, wxEVT_TOGGLEBUTTON, button->GetValue() ? 1 : 0);
    }
    void testing(const wxString& mode)
    {
        panel->testModeCombo()->SetValue(mode);
        outputpanel::fire(panel->testModeCombo(), wxEVT_COMBOBOX, mode == "ON" ? 1 : 0);
    }

    UserDialogFrame* frame = nullptr;
    CheckBoxMatrixViewer2* panel = nullptr;
};

} // namespace

TEST_F(InjectorOutputsOverTheLink, MasksComeFromTheEcuAndAClickReachesItsRamWithThePinsRepainted)
{
    open();
    // Four cylinders: group 1 sits in row 3, group 2 in row 2.
    CheckBoxMatrix2* matrix = panel->matrix();
    EXPECT_TRUE(matrix->getCheckBox(3, 0));
    EXPECT_TRUE(matrix->getCheckBox(3, 2));
    EXPECT_FALSE(matrix->getCheckBox(3, 1));
    EXPECT_TRUE(matrix->getCheckBox(2, 3));
    EXPECT_TRUE(oplNear(outputpanel::pinColour(panel->pins(), 7), wxColour("#00FF00")));
    EXPECT_TRUE(oplNear(outputpanel::pinColour(panel->pins(), 8), wxColour("#00FF00")));

    // Output 4 for group 0 leaves group 2: one output, one group, both masks on the ECU.
    click(0, 3);
    ASSERT_TRUE(ramBecomes(kMasks + 0, 8));
    ASSERT_TRUE(ramBecomes(kMasks + 2, 0));
    EXPECT_EQ(ram(kMasks + 1), 5);
    EXPECT_FALSE(matrix->getCheckBox(2, 3));
    EXPECT_TRUE(oplNear(outputpanel::pinColour(panel->pins(), 20), wxColour("#FF0000")));
    EXPECT_EQ(ram(2), 255) << "an unset firing order stays unset";
    EXPECT_TRUE(ecu.outputTests().empty());
}

TEST_F(InjectorOutputsOverTheLink, ClosingDuringATestSwitchesAllEightGroupsOff)
{
    open();
    testing("ON");
    ASSERT_TRUE(panel->isTesting());
    // Row 2 shows group 2: bit 3 switches it on.
    toggle(2);
    ASSERT_TRUE(testsReach(1));
    EXPECT_EQ(ecu.outputTests(), std::vector<std::string>{"ha0"});

    ASSERT_TRUE(frame->Close());
    wxTheApp->ProcessIdle();
    ASSERT_TRUE(testsReach(9));
    std::vector<std::string> expected{"ha0"};
    for (int g = 0; g < 8; ++g)
        expected.push_back("h" + std::to_string(g) + "0");
    EXPECT_EQ(ecu.outputTests(), expected);
    EXPECT_EQ(manager->getOpenFrame(manager->menuIdOf("injOutVisual")), nullptr);
}

TEST_F(InjectorOutputsOverTheLink, TestingIsRefusedWhileTheEcuReportsTheEngineTurning)
{
    open();
    engineTurns();
    testing("ON");
    EXPECT_FALSE(panel->isTesting());
    EXPECT_EQ(panel->testModeCombo()->GetValue(), "OFF");
    EXPECT_FALSE(panel->matrix()->testButton(0)->IsShown());
    EXPECT_TRUE(answers.wasAsked("Outputs cannot be tested while the engine is running."));
    letTheLinkRun();
    EXPECT_TRUE(ecu.outputTests().empty());
}

namespace {

/// The ignition outputs dialog over the link: four outputs, h[2] 0..3 in single mode.
class IgnitionOutputsOverTheLink : public OutputPanelsOverTheLink
{
protected:
    static constexpr int kDual = 0;
    static constexpr int kH2 = 8;
    static constexpr int kH2d = 16;

    void open()
    {
        setting("ign_out_dual", kDual, 0);
        setting("ignchmax", 1, 3);
        setting("real_cylinder_order", 2, 255);
        for (int i = 0; i < 8; ++i)
        {
            setting(wxString::Format("h2%d", i), kH2 + i, i < 4 ? i : 0);
            setting(wxString::Format("h2d%d", i), kH2d + i, 0);
        }
        entry("ignitionOutputsVisual");
        connectAndStart(kOplIgnitionDb);
        frame = choose("ignitionOutputsVisual");
        ASSERT_NE(frame, nullptr);
        panel = oplPanelOf<IgnitionOutputPanel>(frame);
        ASSERT_NE(panel, nullptr);
    }
    void select(wxComboBox* combo, int index)
    {
        combo->SetSelection(index);
        outputpanel::fire(combo, wxEVT_COMBOBOX);
    }

    UserDialogFrame* frame = nullptr;
    IgnitionOutputPanel* panel = nullptr;
};

} // namespace

TEST_F(IgnitionOutputsOverTheLink, ShiftTurnsTheOutputsInUseOnTheEcu)
{
    open();
    wxWindow* up = panel->FindWindow(IgnitionOutputPanel::ID_SHIFT_UP);
    ASSERT_NE(up, nullptr);
    outputpanel::fire(up, wxEVT_BUTTON);
    // Rows in firing order are h20, h27 .. h21: the four in use, h20, h23, h22, h21, move by one.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return ram(kH2 + 0) == 3 && ram(kH2 + 3) == 2 && ram(kH2 + 2) == 1 && ram(kH2 + 1) == 0; },
        20000));
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(ram(kH2 + i), 0) << "h2" << i << " is not in use";
    EXPECT_EQ(ram(kDual), 0);
    EXPECT_TRUE(ecu.outputTests().empty());
}

TEST_F(IgnitionOutputsOverTheLink, DualModeIsWrittenAndItsRowsWriteTheDualTable)
{
    open();
    ASSERT_EQ(panel->dualCombo()->GetSelection(), 0);
    select(panel->dualCombo(), 1);
    ASSERT_TRUE(ramBecomes(kDual, 1));
    // The refresh after the switch shows the dual table's outputs.
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->outputCombo(0)->GetCount() > 0; }, 20000));
    deliverPendingEvents();
    wxComboBox* first = panel->outputCombo(0);
    int pair = wxNOT_FOUND;
    for (unsigned i = 0; i < first->GetCount(); ++i)
        if (first->GetString(i).EndsWith("27, 28"))
            pair = static_cast<int>(i);
    ASSERT_NE(pair, wxNOT_FOUND) << "the second pair is offered in dual mode";
    select(first, pair);
    // Row 0 is h[2] index 0: in dual mode its value goes to h2d0, the single table stays.
    ASSERT_TRUE(ramBecomes(kH2d + 0, 1));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ram(kH2 + i), i) << "h2" << i;
    EXPECT_TRUE(ecu.outputTests().empty());
}

namespace {

/// The visual trigger settings dialog over the link: a 60-2 wheel of four cylinders, the reference tooth
/// table h10 to h17 behind the settings.
class TriggerSettingsOverTheLink : public OutputPanelsOverTheLink
{
protected:
    static constexpr int kCylinders = 0;
    static constexpr int kTeeth = 5;
    static constexpr int kFirst = 6;
    static constexpr int kIgnChMax = 10;
    static constexpr int kAlternate = 9;
    static constexpr int kH10 = 16;

    void choices(const wxString& name, std::initializer_list<const char*> names)
    {
        wxArrayString list;
        for (const char* n : names)
            list.Add(n);
        desc.getSymbolTable()[name]->m_bitFields = list;
    }
    void open()
    {
        setting("nCylinders", kCylinders, 3);
        setting("primary_trig1", 1, 0);
        setting("primary_trig_miss", 2, 0);
        setting("primary_trigger_sel", 3, 0);
        setting("ign_tdcdelay", 4, 60);
        setting("tooth_wheel", kTeeth, 58);
        setting("trigger_tooth", kFirst, 20);
        setting("another_trigger_tooth", 7, 30);
        setting("tooth_wheel_twidth", 8, 0);
        setting("alternateCyl", kAlternate, 3);
        setting("ignchmax", kIgnChMax, 3);
        setting("secondary_trig_bits", 11, 0);
        setting("toothrel_missing", 12, 0);
        for (int j = 0; j < 8; ++j)
            setting(wxString::Format("h1%d", j), kH10 + j, 0);
        choices("primary_trig1", {"Missing tooth", "Coil type"});
        choices("primary_trig_miss", {"Two missing", "One missing"});
        choices("primary_trigger_sel", {"Normal", "INVALID", "Divide by 3"});
        entry("triggerSettingsVisual");
        connectAndStart(kOplChannelsDb);
        frame = choose("triggerSettingsVisual");
        ASSERT_NE(frame, nullptr);
        host = oplPanelOf<TriggerSettingsVisualPanel>(frame);
        ASSERT_NE(host, nullptr);
        editor = host->editor();
        ASSERT_TRUE(editor->m_controlsCreated);
    }
    int editedByte(int offset) { return edited.getRawBuffer(kOplPage)[offset]; }

    UserDialogFrame* frame = nullptr;
    TriggerSettingsVisualPanel* host = nullptr;
    TriggerSettingsPanel* editor = nullptr;
};

} // namespace

TEST_F(TriggerSettingsOverTheLink, AChangeIsStoredForSendAndApplyWritesTheToothTableToTheEcu)
{
    open();
    EXPECT_EQ(frame->GetTitle(), "Trigger Settings Visual");
    ASSERT_TRUE(
        runEventLoopUntil([&] { return editor->m_refTableText->GetValue() == "0, 30, 0, 30"; }, 20000));
    // The frame holds the editor with the values it shows, which need more room than its empty controls.
    EXPECT_GE(host->GetSize().x, editor->GetBestSize().x);
    EXPECT_GE(host->GetSize().y, editor->GetBestSize().y);

    // Six cylinders: the edit lands in the edited copy, with the derived distance; the ECU keeps four.
    editor->m_cylindersCombo->SetSelection(5);
    outputpanel::fire(editor->m_cylindersCombo, wxEVT_COMBOBOX);
    ASSERT_TRUE(runEventLoopUntil([&] { return editedByte(kCylinders) == 5; }, 20000));
    EXPECT_EQ(editedByte(7), 20) << "another_trigger_tooth follows the changed wheel";
    EXPECT_EQ(editedByte(8), 6) << "so does the tooth width";
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return editor->m_toothWidthLabel->GetForegroundColour() == *wxBLACK; }, 20000));
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return editor->m_refTableText->GetValue() == "0, 40, 20, 0, 40, 20"; }, 20000));
    letTheLinkRun();
    EXPECT_EQ(ram(kCylinders), 3) << "nothing reaches the ECU before Send";

    outputpanel::fire(editor->m_applyButton, wxEVT_BUTTON);
    const int table[] = {0, 40, 20, 0, 40, 20};
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (int j = 0; j < 6; ++j)
                if (ram(kH10 + j) != table[j])
                    return false;
            return ram(kIgnChMax) == 5 && ram(kAlternate) == 5;
        },
        20000));
    EXPECT_EQ(ram(kH10 + 6), 0);
}
