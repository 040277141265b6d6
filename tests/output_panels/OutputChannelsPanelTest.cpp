// The output channels panel as a real window under Xvfb over a real configuration-data manager and a
// database built from SQL text: the rows, the check's "CONFLICT" and "INVALID", editing a row, and the
// testing mode's commands and interlocks, driven by synthesized control events.
#include "comm/packets/VEZADescriptor.h"
#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "dialogs/outputs/EconosealPanel.h"
#include "dialogs/outputs/OutputChannelsCfg.h"
#include "dialogs/outputs/OutputChannelsCfgCtrl.h"
#include "dialogs/outputs/OutputPanelPrompt.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "tests/data/ModelFixtures.h"
#include "tests/output_panels/OutputPanelRig.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <deque>
#include <map>

namespace {

// The four outputs have the codes 0x11, 0x21, 0x12 and 0x22, channel in the upper digit and type
// in the lower. Codes such as 0x13 or 0x15 name a type without a row here, which is how the tests
// get an INVALID row.
const char* kOutputDb =
    "CREATE TABLE symbols (name VARCHAR(50), fullname VARCHAR(100), dualsymbol VARCHAR(50) DEFAULT '',"
    " s_order INTEGER);"
    "CREATE TABLE output_types (types_id INTEGER, name TEXT, title TEXT, type TEXT, \"current\" TEXT,"
    " connector_type INTEGER);"
    "CREATE TABLE output_channels (type_id INTEGER, channel_id INTEGER, pin TEXT);"
    "CREATE TABLE injgrouppins (bit INTEGER, pin TEXT);"
    "CREATE TABLE ignitionmap (dual INTEGER, h2x INTEGER, type_id INTEGER, channel_id INTEGER);"
    "INSERT INTO symbols VALUES ('vvti_channel', 'VVTi', '', 0);"
    "INSERT INTO symbols VALUES ('fan_channel', 'Fan', '', 1);"
    "INSERT INTO symbols VALUES ('absent_channel', 'Not in this ECU', '', 2);"
    "INSERT INTO symbols VALUES ('pump_channel', 'Pump', '', 3);"
    "INSERT INTO symbols VALUES ('audi_hall_scope', 'Hall scope', '', 4);"
    "INSERT INTO output_types VALUES (1, 'lo', 'Lowside', 'logic', '1', 36);"
    "INSERT INTO output_types VALUES (2, 'hi', 'Highside', 'power', '3', 18);"
    "INSERT INTO output_channels VALUES (1, 1, '11');"
    "INSERT INTO output_channels VALUES (1, 2, '12');"
    "INSERT INTO output_channels VALUES (2, 1, '5');"
    "INSERT INTO output_channels VALUES (2, 2, '6');";

// The real panel in a real frame, driven the way a user would. load() sets the codes in the edited
// copy; choose(), click(), toggle() and testing() change a control and then send its event. The
// tests read the result from the controls, from the edited copy, from the writing queue and from
// the commands sent to the ECU.
struct PanelRig : OutputPanelRig
{
    PanelRig()
        : OutputPanelRig(
              kOutputDb,
              [](Symbols& s) {
                  // The page offsets 0 to 4 are the ones load() pokes. absent_channel is in the
                  // database but has no symbol here, so the panel must not give it a row.
                  s.scalar("vvti_channel", kPage, 0);
                  s.scalar("fan_channel", kPage, 1);
                  s.scalar("pump_channel", kPage, 2);
                  s.scalar("audi_hall_scope", kPage, 3);
                  s.scalar("isAudiHallScopeActive", kPage, 4);
              },
              "Output channels")
    {
        wxArrayString highlight;
        highlight.Add("fan_channel");
        // The base class has to be complete at this point, since the panel takes the frame, the
        // manager and the symbol table from it.
        panel = new OutputChannelsCfg(frame, &mgr, &commands, &symbols.table, highlight, engine());
        frame->Show();
    }
    /// Puts the codes into the edited copy and refreshes the panel as the manager does after a read.
    void load(int vvti, int fan, int pump)
    {
        // Offset 4 is isAudiHallScopeActive. Offset 3, the code of the hall scope row itself, is
        // left as it was.
        poke({{0, vvti}, {1, fan}, {2, pump}, {4, 0xFF}});
        panel->update();
    }
    void choose(unsigned row, const wxString& label)
    {
        // Setting a value from code does not send the selection event, so it is fired by hand. The
        // value goes first because the control already holds it when a real event arrives.
        panel->typeBox(row)->SetValue(label);
        fire(panel->typeBox(row), wxEVT_COMBOBOX);
    }
    void click(wxCheckBox* box)
    {
        // SetValue() on a check box sends no event, so without the next line the panel would never
        // learn of the change.
        box->SetValue(!box->GetValue());
        fire(box, wxEVT_CHECKBOX);
    }
    void toggle(unsigned row)
    {
        wxToggleButton* button = panel->signalButton(row);
        // As with the check box, SetValue() is silent and the event must follow it.
        button->SetValue(!button->GetValue());
        fire(button, wxEVT_TOGGLEBUTTON);
    }
    void testing(const wxString& mode)
    {
        panel->testingModeBox()->SetValue(mode);
        fire(panel->testingModeBox(), wxEVT_COMBOBOX);
    }

    // Not owned through this pointer: the panel is a child window, and a wxWidgets parent deletes
    // its children.
    OutputChannelsCfg* panel;
};

// The labels of the codes 0x11 and 0x22, put together from title, channel, current, type,
// connector and pin. A change to the rows in kOutputDb or to the label format has to be repeated
// here.
const wxString kLow1 = "Lowside 1 (1A) logic, EC36 pin 11";
const wxString kHigh2 = "Highside 2 (3A) power, EC18 pin 6";

} // namespace

TEST(OutputChannelsPanel, RowsAreTheDatabaseSymbolsTheEcuDefines)
{
    PanelRig rig;
    // The database lists five symbols; the one the ECU does not define is left out.
    ASSERT_EQ(rig.panel->getRowCount(), 4u);
    const std::vector<wxString> expected = {"vvti_channel", "fan_channel", "pump_channel", "audi_hall_scope"};
    for (unsigned r = 0; r < 4; ++r)
        EXPECT_EQ(rig.panel->rowSymbol(r), expected[r]);
    // Row 1 is fan_channel, the only name in the highlight list given to the panel.
    EXPECT_EQ(rig.panel->rowLabel(1)->GetForegroundColour(), wxColour(255, 0, 0)) << "highlighted symbol";
    // The hall scope has a row, but its output cannot be changed, inverted or tested from here.
    EXPECT_FALSE(rig.panel->typeBox(3)->IsEnabled());
    EXPECT_FALSE(rig.panel->invBox(3)->IsEnabled());
    EXPECT_FALSE(rig.panel->testBox(3)->IsEnabled());
    // The hex field and the signal button appear only while testing mode is on.
    EXPECT_FALSE(rig.panel->hexField(0)->IsShown());
    EXPECT_FALSE(rig.panel->signalButton(0)->IsShown());
    EXPECT_EQ(rig.panel->pins36()->GetPinCount(), 36u);
    EXPECT_EQ(rig.panel->pins18()->GetPinCount(), 18u);
}

TEST(OutputChannelsPanel, RefreshShowsEachRowsOutputConflictOrInvalid)
{
    struct Case
    {
        int vvti, fan, pump;
        wxString shown[3];
        bool inv[3];
        bool conflict, invalid;
    };
    // Bit 7 does not make an output a different one, so 0x91 and 0x11 conflict. Disabled rows
    // never conflict with each other, however many there are. The last case has both faults at
    // once, and each flag is set on its own.
    const Case cases[] = {
        // The "Inv." box shows bit 7 of the code as it is, so a disabled output (0xFF) ticks it.
        {0x11, 0x22, 0xFF, {kLow1, kHigh2, "Disabled"}, {false, false, true}, false, false},
        {0x11, 0x11, 0xFF, {"CONFLICT", "CONFLICT", "Disabled"}, {false, false, true}, true, false},
        {0x91, 0x11, 0xFF, {"CONFLICT", "CONFLICT", "Disabled"}, {true, false, true}, true, false},
        {0xFF, 0xFF, 0xFF, {"Disabled", "Disabled", "Disabled"}, {true, true, true}, false, false},
        {0x13, 0x91, 0xFF, {"INVALID", kLow1, "Disabled"}, {false, true, true}, false, true},
        {0x15, 0x22, 0x22, {"INVALID", "CONFLICT", "CONFLICT"}, {false, false, false}, true, true},
    };
    // One panel serves all the cases, so every refresh must also remove the status texts, colours
    // and tooltips of the case before.
    PanelRig rig;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("%02x %02x %02x", c.vvti, c.fan, c.pump).ToStdString());
        rig.load(c.vvti, c.fan, c.pump);
        const int codes[] = {c.vvti, c.fan, c.pump};
        for (unsigned r = 0; r < 3; ++r)
        {
            wxComboBox* box = rig.panel->typeBox(r);
            EXPECT_EQ(box->GetValue(), c.shown[r]) << r;
            EXPECT_EQ(rig.panel->invBox(r)->GetValue(), c.inv[r]) << r;
            // A row that shows CONFLICT or INVALID still holds its real code; the status is
            // display only.
            EXPECT_EQ(rig.panel->rowCode(r), codes[r]);
            const bool conflict = c.shown[r] == "CONFLICT";
            const bool invalid = c.shown[r] == "INVALID";
            // The status texts are among a row's choices only while that row shows them, so they
            // cannot be picked for a healthy row.
            EXPECT_EQ(box->FindString("CONFLICT", true) != wxNOT_FOUND, conflict) << r;
            EXPECT_EQ(box->FindString("INVALID", true) != wxNOT_FOUND, invalid) << r;
            EXPECT_EQ(box->GetForegroundColour() == wxColour(255, 0, 0), conflict || invalid) << r;
            // Only a conflict has a tooltip; an invalid row turns red but its picture explains
            // nothing.
            EXPECT_EQ(rig.panel->statusPicture(r)->GetToolTipText(),
                      conflict ? OutputChannelsCfg::CONFLICT_TOOLTIP : wxString())
                << r;
        }
        EXPECT_EQ(rig.panel->hasConflict(), c.conflict);
        EXPECT_EQ(rig.panel->hasInvalid(), c.invalid);
    }
}

TEST(OutputChannelsPanel, AnOutputInUseLeavesTheOtherRowsChoices)
{
    PanelRig rig;
    rig.load(0x11, 0xFF, 0xFF);
    // The row that uses an output must keep it in its own list, or its current value would not be
    // a valid choice.
    EXPECT_NE(rig.panel->typeBox(0)->FindString(kLow1, true), wxNOT_FOUND);
    EXPECT_EQ(rig.panel->typeBox(1)->FindString(kLow1, true), wxNOT_FOUND);
    EXPECT_NE(rig.panel->typeBox(1)->FindString(kHigh2, true), wxNOT_FOUND);
}

TEST(OutputChannelsPanel, ChoosingAnOutputWritesItAtOnceNotInverted)
{
    PanelRig rig;
    // The fan starts inverted (0x91), so the test can tell whether bit 7 is carried over to the
    // new output.
    rig.load(0xFF, 0x91, 0xFF);
    ASSERT_TRUE(rig.panel->invBox(1)->GetValue());
    rig.choose(1, kHigh2);
    // The new code is 0x22 and not 0xA2: choosing an output drops the old inversion.
    EXPECT_EQ(rig.panel->rowCode(1), 0x22);
    EXPECT_FALSE(rig.panel->invBox(1)->GetValue());
    EXPECT_EQ(rig.value("fan_channel"), 0x22);
    EXPECT_TRUE(rig.queued("fan_channel"));
    // The code and the edited value are right at once, while the refresh of the choices in the
    // rows is only checked after the pending events have run.
    deliverPendingEvents();
    EXPECT_EQ(rig.panel->typeBox(1)->GetValue(), kHigh2);
    EXPECT_EQ(rig.panel->typeBox(0)->FindString(kHigh2, true), wxNOT_FOUND);

    // The status texts name no output: choosing one changes nothing.
    rig.load(0x13, 0xFF, 0xFF);
    // Empties the queue of the first choice's write, so the check below sees only what the second
    // choice does.
    rig.mgr.clearWritingQueue();
    rig.choose(0, "INVALID");
    EXPECT_EQ(rig.panel->rowCode(0), 0x13);
    EXPECT_FALSE(rig.queued("vvti_channel"));
}

TEST(OutputChannelsPanel, InvBoxFlipsBitSevenOnlyForAnOutput)
{
    PanelRig rig;
    // One row of each kind: a real output, a disabled one and one whose type does not exist.
    rig.load(0x11, 0xFF, 0x13);
    rig.click(rig.panel->invBox(0));
    EXPECT_EQ(rig.panel->rowCode(0), 0x91);
    EXPECT_EQ(rig.value("vvti_channel"), 0x91);
    rig.mgr.clearWritingQueue();
    for (unsigned row : {1u, 2u})
    {
        rig.click(rig.panel->invBox(row));
        // Neither row has an output that could be inverted, so the code stays as it is.
        EXPECT_EQ(rig.panel->rowCode(row), row == 1 ? 0xFF : 0x13);
        // click() has already flipped the box, so the panel must set it back to bit 7 of the
        // unchanged code: ticked for 0xFF, clear for 0x13.
        EXPECT_EQ(rig.panel->invBox(row)->GetValue(), row == 1);
    }
    EXPECT_TRUE(rig.mgr.m_writingQueue.empty());
}

TEST(OutputChannelsPanel, TestingModeIsRefusedUnlessConnectedAndTheEngineStopped)
{
    struct Case
    {
        bool connected;
        double rpm;
        int answer;
        bool on;
    };
    // Each refused case breaks one condition: no link, a running engine, an engine speed of -1, or
    // the answer No. Of the speeds tried only 0 is accepted, so a negative reading does not count
    // as stopped.
    const Case cases[] = {
        {false, 0, wxYES, false}, {true, 900, wxYES, false}, {true, -1, wxYES, false},
        {true, 0, wxNO, false},   {true, 0, wxYES, true},
    };
    for (const Case& c : cases)
    {
        PanelRig rig;
        rig.connected = c.connected;
        rig.rpm = c.rpm;
        rig.answers.answer = c.answer;
        rig.load(0x11, 0x22, 0xFF);
        rig.testing("ON");
        EXPECT_EQ(rig.panel->isTesting(), c.on);
        // testing() has put "ON" into the box, so after a refusal the panel must set it back to
        // "OFF".
        EXPECT_EQ(rig.panel->testingModeBox()->GetValue(), c.on ? "ON" : "OFF");
        // Outputs cannot be reassigned while they are being tested.
        EXPECT_EQ(rig.panel->typeBox(0)->IsEnabled(), !c.on);
        EXPECT_EQ(rig.panel->hexField(0)->IsShown(), c.on);
        // Entering testing mode switches nothing; commands go out only when a signal button is
        // used.
        EXPECT_TRUE(rig.sent().empty());
        // A panel in testing mode refuses to close, so it is left before the rig is taken down.
        if (c.on)
            rig.testing("OFF");
    }
}

TEST(OutputChannelsPanel, TestingSendsTheRowsCommandsAndEndsWithEveryOutputOff)
{
    PanelRig rig;
    // Both rows use type 2 on channel 1, the second inverted. That is a conflict, but it does not
    // stop testing, and it shows that on and off depend on each row's own bit 7.
    rig.load(0x12, 0x92, 0xFF);
    rig.testing("ON");
    ASSERT_TRUE(rig.panel->isTesting());
    EXPECT_FALSE(rig.panel->testBox(2)->IsEnabled()) << "a disabled row cannot be tested";
    EXPECT_FALSE(rig.panel->testBox(3)->IsEnabled());
    // A row's signal button stays locked until its test box is ticked.
    EXPECT_FALSE(rig.panel->signalButton(0)->IsEnabled());

    rig.click(rig.panel->testBox(0));
    // While a row is tested its configured output is set to disabled in the edited copy and queued
    // for the ECU. The real code is remembered and comes back later.
    EXPECT_EQ(rig.value("vvti_channel"), 0xFF);
    EXPECT_TRUE(rig.queued("vvti_channel"));
    ASSERT_TRUE(rig.panel->signalButton(0)->IsEnabled());
    rig.toggle(0);
    EXPECT_EQ(rig.panel->signalButton(0)->GetLabel(), "ON");
    rig.toggle(0);
    EXPECT_EQ(rig.panel->signalButton(0)->GetLabel(), "OFF");

    rig.click(rig.panel->testBox(1));
    rig.toggle(1);
    // The two hex digits are the row's code for off and the code with bit 7 flipped for on. Row 0
    // (0x12) sends 92 for on and 12 for off; row 1 is inverted (0x92), so its on command is 12.
    EXPECT_EQ(rig.sent(), (std::vector<wxString>{"Manmdh92bye", "Manmdh12bye", "Manmdh12bye"}));

    // Switching testing mode off switches the output still on off and writes every saved code back.
    rig.testing("OFF");
    // Off for the inverted row is its own code, 92.
    EXPECT_EQ(rig.sent().back(), "Manmdh92bye");
    // One command more than before: row 0 was already off and is not sent again.
    EXPECT_EQ(rig.sent().size(), 4u);
    EXPECT_EQ(rig.value("vvti_channel"), 0x12);
    EXPECT_EQ(rig.value("fan_channel"), 0x92);
    EXPECT_TRUE(rig.panel->typeBox(0)->IsEnabled());
    // Leaving testing mode unlocks the rows, but the hall scope row must stay locked.
    EXPECT_FALSE(rig.panel->typeBox(3)->IsEnabled());
    EXPECT_FALSE(rig.panel->signalButton(1)->IsShown());
    // The hidden button is released too, or the next test would begin with it pressed while the
    // output is off.
    EXPECT_FALSE(rig.panel->signalButton(1)->GetValue());
}

TEST(OutputChannelsPanel, ClearingTheTestBoxWritesTheCodeBackAndSwitchesTheOutputOff)
{
    PanelRig rig;
    rig.load(0x21, 0xFF, 0xFF);
    rig.testing("ON");
    rig.click(rig.panel->testBox(0));
    rig.toggle(0);
    // The second click clears the box while the signal is still on, so the panel has to send the
    // off command itself.
    rig.click(rig.panel->testBox(0));
    // For 0x21 on is a1, which is 0x21 with bit 7 set, and off is 21. The digits are lower case.
    EXPECT_EQ(rig.sent(), (std::vector<wxString>{"Manmdha1bye", "Manmdh21bye"}));
    EXPECT_EQ(rig.value("vvti_channel"), 0x21);
    EXPECT_FALSE(rig.panel->signalButton(0)->IsEnabled());
    rig.testing("OFF");
    // The output is already off, so leaving testing mode sends nothing further.
    EXPECT_EQ(rig.sent().size(), 2u);
}

TEST(OutputChannelsPanel, ClosingInTestingModeIsRefusedAndLinkLossEndsIt)
{
    PanelRig rig;
    rig.load(0x12, 0xFF, 0xFF);
    rig.testing("ON");
    rig.click(rig.panel->testBox(0));
    rig.toggle(0);
    // Close() returns false when a handler vetoes it, so the frame and its panel live on.
    EXPECT_FALSE(rig.frame->Close());
    ASSERT_FALSE(rig.answers.asked.empty());
    EXPECT_EQ(rig.answers.asked.back(), OutputChannelsCfg::CLOSE_IN_TESTING_MODE);
    EXPECT_TRUE(rig.frame->IsShown());

    // Losing the link must end testing without any question to the user.
    rig.loseLink();
    EXPECT_FALSE(rig.panel->isTesting());
    EXPECT_EQ(rig.panel->testingModeBox()->GetValue(), "OFF");
    // The off command is still issued although the link is reported lost.
    EXPECT_EQ(rig.sent(), (std::vector<wxString>{"Manmdh92bye", "Manmdh12bye"}));
    // The saved code is back in the edited copy, so a later write does not store 0xFF for this
    // output.
    EXPECT_EQ(rig.value("vvti_channel"), 0x12);
}

TEST(OutputChannelsPanel, AnOutputLeftOnIsSwitchedOffWhenThePanelGoes)
{
    PanelRig rig;
    rig.load(0x12, 0xFF, 0xFF);
    rig.testing("ON");
    rig.click(rig.panel->testBox(0));
    rig.toggle(0);
    rig.mgr.UnregisterAll(false);
    // A child window is deleted at once by Destroy(), not at idle time, so the off command must
    // have been sent when this call returns. The panel pointer must not be used after it.
    rig.panel->Destroy();
    EXPECT_EQ(rig.sent(), (std::vector<wxString>{"Manmdh92bye", "Manmdh12bye"}));
    // A top-level window is deleted only at the next idle time, which is why ProcessIdle()
    // follows.
    rig.frame->Destroy();
    wxTheApp->ProcessIdle();
    // Cleared so that the rig does not keep a pointer to a deleted window.
    rig.frame = nullptr;
}

namespace {

/// The panel's rig with a device firmware in the registry whose header is (or is not) in the folders.
struct ImportRig : PanelRig
{
    // The PanelRig base is built before the members, so the firmware is given a finished rig. An
    // empty symbol list stands for a device whose header is not in the folders.
    explicit ImportRig(bool deviceHeader)
        : firmwareOnDisk(*this, deviceHeader
                                    ? std::vector<wxString>{"vvti_channel", "fan_channel", "pump_channel",
                                                            "audi_hall_scope", "isAudiHallScopeActive"}
                                    : std::vector<wxString>{})
    {
        // Three different valid outputs, so any change made by an import can be seen in the row it
        // touches.
        load(0x11, 0x12, 0x21);
        // Dropped after the setup, so whatever is queued later was put there by the import under
        // test.
        mgr.m_writingQueue.clear();
    }
    // Only valid for the codes set in the constructor, and only while the test itself has queued
    // or sent nothing.
    void expectUnchanged()
    {
        EXPECT_EQ(value("vvti_channel"), 0x11);
        EXPECT_EQ(value("fan_channel"), 0x12);
        EXPECT_EQ(value("pump_channel"), 0x21);
        EXPECT_TRUE(mgr.m_writingQueue.empty());
        EXPECT_TRUE(sent().empty()) << "nothing goes to the ECU before Send";
    }
    DeviceFirmware firmwareOnDisk;
    // Refers into firmwareOnDisk and so must be declared after it, since members are initialised
    // in the order of their declaration.
    std::vector<wxString>& warnings = firmwareOnDisk.warnings.versions;
};

} // namespace

TEST(OutputChannelsImport, TheControllerServesThePanelUnderItsDialogName)
{
    PanelRig rig;
    OutputChannelsCfgCtrl* ctrl = rig.panel->controller();
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(ctrl->getDialogName(), "outputChannels");
    EXPECT_EQ(ctrl->getController(), &rig.mgr);
    // The panel is the controller's only viewer, so one refresh reaches exactly this window.
    ASSERT_EQ(ctrl->getViewers().size(), 1u);
    EXPECT_EQ(ctrl->getViewers()[0], rig.panel);
}

TEST(OutputChannelsImport, OnlyOneExistingConfigurationFileIsTakenAndNothingElseIsImported)
{
    ImportRig rig(true);
    // The files name a version but no outputs. A file that is taken can therefore change nothing
    // either, and one check after the loop serves both outcomes.
    const wxString a = rig.dir.write("a.quorcfg", "#Version: 1.4.0\n");
    const wxString b = rig.dir.write("b.quorcfg", "#Version: 1.4.0\n");
    const wxString upper = rig.dir.write("c.QUORCFG", "#Version: 1.4.0\n");
    const wxString msq = rig.dir.write("d.msq", "<msq/>");
    struct Case
    {
        std::vector<wxString> names;
        bool taken;
    } cases[] = {
        {{a, b}, false}, {{rig.dir.file("missing.quorcfg")}, false}, {{}, false}, {{upper}, true},
        {{msq}, true},
    };
    for (const Case& c : cases)
    {
        wxArrayString names;
        for (const wxString& n : c.names)
            names.Add(n);
        // True means that the file was accepted for import, not that it changed something. Two
        // files are refused together although each exists, and the extension is matched without
        // regard to case.
        EXPECT_EQ(rig.panel->controller()->dropFiles(names), c.taken)
            << (names.empty() ? wxString() : names[0]);
        rig.expectUnchanged();
    }
    EXPECT_TRUE(rig.warnings.empty());
    EXPECT_TRUE(rig.answers.asked.empty()) << "an ignored file says nothing";
}

TEST(OutputChannelsImport, WithoutTheDevicesHeaderTheWarningNamesItsVersionAndNothingChanges)
{
    ImportRig rig(false);
    const wxString file = rig.dir.write("cfg.quorcfg", "#Version: 1.4.0\nvvti_channel=22\n");
    wxArrayString names;
    names.Add(file);
    // The drop is taken although nothing is imported; the outcome is told by the warning, which
    // carries the version from the file's first line.
    EXPECT_TRUE(rig.panel->controller()->dropFiles(names));
    ASSERT_EQ(rig.warnings.size(), 1u);
    EXPECT_EQ(rig.warnings[0], "1.4.0");
    rig.expectUnchanged();
}

TEST(OutputChannelsImport, AFileThatCannotBeReadIsReportedAndChangesNothing)
{
    ImportRig rig(true);
    // The fan's line is good and stands before the bad one. The fan must still keep 0x12: a file
    // is applied as a whole or not at all.
    const wxString file = rig.dir.write("broken.txt", "#Version: 1.4.0\nfan_channel=22\nvvti_channel=zz\n");
    EXPECT_FALSE(rig.panel->controller()->importConfig(file));
    // The report may come as a question or as a warning, so the two lists are counted together.
    EXPECT_EQ(rig.answers.asked.size() + rig.warnings.size(), 1u) << "the failure is reported once";
    rig.expectUnchanged();
}

TEST(OutputChannelsImport, WithoutFirmwareInformationTheImportDoesNothing)
{
    // The plain PanelRig is used here because ImportRig would put a device firmware in the
    // registry.
    PanelRig rig;
    QuorContextHelper::Scope registry;
    rig.load(0x11, 0x12, 0x21);
    const wxString file = rig.dir.write("cfg.quorcfg", "#Version: 1.4.0\n");
    EXPECT_FALSE(rig.panel->controller()->importConfig(file));
    EXPECT_EQ(rig.value("vvti_channel"), 0x11);
    // The false result is all the caller gets; the user is not told anything.
    EXPECT_TRUE(rig.answers.asked.empty());
}

TEST(OutputChannelsImport, ADroppedFileChangesOnlyTheEditedCopyAndSendWritesIt)
{
    ImportRig rig(true);
    // Codes in the file's hex; the pump's line is missing, so the pump keeps its output.
    const wxString file =
        rig.dir.write("outputs.quorcfg", "#Version: 1.4.0\nvvti_channel=22\nfan_channel=91\n");
    wxArrayString names;
    names.Add(file);
    ASSERT_TRUE(rig.panel->controller()->dropFiles(names));
    EXPECT_TRUE(rig.answers.asked.empty()) << (rig.answers.asked.empty() ? wxString() : rig.answers.asked[0]);
    EXPECT_TRUE(rig.warnings.empty());

    // The digits are read as hexadecimal: "22" is 0x22, type 2 on channel 2, and not decimal 22.
    EXPECT_EQ(rig.value("vvti_channel"), 0x22);
    EXPECT_EQ(rig.value("fan_channel"), 0x91);
    EXPECT_EQ(rig.value("pump_channel"), 0x21);
    EXPECT_EQ(rig.panel->typeBox(0)->GetValue(), kHigh2) << "the panel shows what was imported";
    // 0x91 has bit 7 set, so the import keeps an inversion, unlike a choice made in the list.
    EXPECT_TRUE(rig.panel->invBox(1)->GetValue());
    // The edited copy now differs from the device copy, and that difference is what Send has to
    // carry over.
    EXPECT_EQ(rig.device.getRawData(OutputPanelRig::kPage, 0), 0) << "the device copy is the ECU's";
    EXPECT_TRUE(rig.sink.commands.empty()) << "nothing goes to the ECU before Send";
    EXPECT_TRUE(rig.sent().empty());

    // Set only after the checks above, so the commands in the sink come from the writeData() call
    // that follows.
    rig.mgr.m_online = true;
    rig.panel->controller()->writeData();
    std::map<unsigned, int> written = pageWrites(rig.sink);
    EXPECT_EQ(written[0], 0x22);
    EXPECT_EQ(written[1], 0x91);
    // Counted before written[2] is read, because operator[] on a map would add the missing key and
    // hide a write that never happened.
    EXPECT_EQ(written.count(2), 1u) << "Send writes every row the panel shows";
    EXPECT_EQ(written[2], 0x21);
}

TEST(OutputChannelsPanel, ASendWithNothingChosenLeavesEveryByteTheEcuHolds)
{
    // 0xFF is the usual disabled code and 0x5F another one with type 15. 0x00 and 0x81 name
    // outputs the database does not have. None of them may be replaced by a tidier code.
    for (const int fill : {0xFF, 0x00, 0x5F, 0x81})
    {
        PanelRig rig;
        unsigned char* edited = rig.edited.getRawBuffer(OutputPanelRig::kPage);
        unsigned char* device = rig.device.getRawBuffer(OutputPanelRig::kPage);
        // Both copies get the same bytes, so at the start there is nothing to write. Eight bytes
        // cover the five symbols at offsets 0 to 4 and three bytes behind them.
        for (int offset = 0; offset < 8; ++offset)
            edited[offset] = device[offset] = static_cast<unsigned char>(fill);
        rig.panel->update();
        // The window's Send: the panel's values into the configuration, then its writes.
        rig.panel->requestWrite();
        // Each byte is compared, so a row that writes back its shown text or tick instead of its
        // held code would be found at its offset.
        for (int offset = 0; offset < 8; ++offset)
            EXPECT_EQ(int(edited[offset]), fill) << "byte " << offset << " of a page filled with " << fill;
    }
}
