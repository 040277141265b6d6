// The ignition output panel as a real window under Xvfb over a real configuration-data manager and an
// output database built from SQL text: rows in firing order, choices written at once, CONFLICT rows kept,
// the firing order reset with the output count, pins of the chosen row and the guarded test pulses.
#include "dialogs/outputs/IgnitionOutputPanel.h"
#include "comm/packets/VEZADescriptor.h"
#include "common/DirHelper.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "dialogs/outputs/EconosealPanel.h"
#include "dialogs/outputs/OutputChannelsCfgCtrl.h"
#include "dialogs/outputs/OutputPanelPrompt.h"
#include "tests/data/ModelFixtures.h"
#include "tests/output_panels/OutputPanelRig.h"
#include "tests/output_panels/PanelEvents.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Each ignitionmap row turns a stored byte (h2x) into an output type and channel, separately for
// single and dual mode. In single mode 0 to 3 lead to the Ign channels on pins 25 to 28, 4 leads
// to type 5, which has no output_types row, and 5 leads to a type on connector 40. The tests get
// their valid, INVALID and undrawn outputs from these rows, so changing one changes the expected
// texts.
const char* kIgnitionDb =
    "CREATE TABLE symbols (name VARCHAR(50), fullname VARCHAR(100), dualsymbol VARCHAR(50) DEFAULT '',"
    " s_order INTEGER);"
    "CREATE TABLE output_types (types_id INTEGER, name TEXT, title TEXT, type TEXT, \"current\" TEXT,"
    " connector_type INTEGER);"
    "CREATE TABLE output_channels (type_id INTEGER, channel_id INTEGER, pin TEXT);"
    "CREATE TABLE injgrouppins (bit INTEGER, pin TEXT);"
    "CREATE TABLE ignitionmap (dual INTEGER, h2x INTEGER, type_id INTEGER, channel_id INTEGER);"
    "INSERT INTO symbols VALUES ('fan_channel', 'Fan', '', 0);"
    "INSERT INTO output_types VALUES (1, 'Ign', 'Ign', 'logic', '0.1', 36);"
    "INSERT INTO output_types VALUES (3, 'Odd', 'Odd', 'logic', '1', 40);"
    "INSERT INTO output_channels VALUES (1, 0, '25');"
    "INSERT INTO output_channels VALUES (1, 1, '26');"
    "INSERT INTO output_channels VALUES (1, 2, '27');"
    "INSERT INTO output_channels VALUES (1, 3, '28');"
    "INSERT INTO output_channels VALUES (3, 0, '3');"
    "INSERT INTO ignitionmap VALUES (0, 0, 1, 0);"
    "INSERT INTO ignitionmap VALUES (0, 1, 1, 1);"
    "INSERT INTO ignitionmap VALUES (0, 2, 1, 2);"
    "INSERT INTO ignitionmap VALUES (0, 3, 1, 3);"
    "INSERT INTO ignitionmap VALUES (0, 4, 5, 0);"
    "INSERT INTO ignitionmap VALUES (0, 5, 3, 0);"
    "INSERT INTO ignitionmap VALUES (1, 0, 1, 1);"
    "INSERT INTO ignitionmap VALUES (1, 1, 1, 3);";

// The texts are joined from the database: type name, channel, current, type, connector and pin.
// Rows are chosen and compared by this exact text, so it must match what the panel builds, spaces
// included.
const wxString kIgn0 = "Ign 0 (0.1A) logic, EC36 pin 25";
const wxString kIgn1 = "Ign 1 (0.1A) logic, EC36 pin 26";
const wxString kIgn2 = "Ign 2 (0.1A) logic, EC36 pin 27";

/// Offsets: ign_out_dual 0, ignchmax 1, real_cylinder_order 2, fan_channel 3, h20-h27 8-15, h2d0-h2d7 16-23.
struct IgnPanelRig : OutputPanelRig
{
    // The base rig receives the database text, a callback that registers the symbols, and the
    // window title. The panel is created afterwards because it needs the base's frame, manager and
    // engine. The frame is its parent and deletes it, so the rig keeps a plain pointer.
    IgnPanelRig()
        : OutputPanelRig(
              kIgnitionDb,
              [](Symbols& s) {
                  s.scalar("ign_out_dual", kPage, 0);
                  s.scalar("ignchmax", kPage, 1);
                  s.scalar("real_cylinder_order", kPage, 2);
                  s.scalar("fan_channel", kPage, 3);
                  for (int i = 0; i < 8; ++i)
                  {
                      s.scalar(wxString::Format("h2%d", i), kPage, 8 + i);
                      s.scalar(wxString::Format("h2d%d", i), kPage, 16 + i);
                  }
              },
              "Ignition outputs")
    {
        panel = new IgnitionOutputPanel(frame, &mgr, &symbols.table, &commands, engine());
        show(panel);
    }
    /// Puts values into the edited copy by offset and refreshes the panel as the manager does after a read.
    void load(std::initializer_list<std::pair<int, int>> bytes)
    {
        poke(bytes);
        panel->update();
    }
    // Setting a combo box from code raises no wxEVT_COMBOBOX, so the event a user's choice would
    // cause is fired by hand. This variant goes by text and can also enter a status text; select
    // goes by list position.
    void choose(wxComboBox* combo, const wxString& text)
    {
        combo->SetValue(text);
        fire(combo, wxEVT_COMBOBOX);
    }
    void select(wxComboBox* combo, int index)
    {
        combo->SetSelection(index);
        fire(combo, wxEVT_COMBOBOX);
    }

    IgnitionOutputPanel* panel;
};

/// Whether the pin of the drawing is painted red (the fill read back from the painted pixels).
bool pinIsRed(EconosealPanel* panel, unsigned pin)
{
    // Limits are used instead of an exact colour. A white pin also has a high red part, so the
    // green and blue limits are what tell it from a red one.
    const wxColour painted = outputpanel::pinColour(panel, pin);
    return painted.Red() > 200 && painted.Green() < 60 && painted.Blue() < 60;
}

} // namespace

TEST(IgnitionOutputPanel, RowsFollowTheFiringOrderAndShowOutputConflictOrInvalid)
{
    IgnPanelRig rig;
    // ignchmax 3: rows 0, 5, 6, 7 show the indices 0, 3, 2, 1. fan_channel takes 0x11 (bit 7 ignored).
    rig.load({{1, 3}, {3, 0x91}, {8, 0}, {11, 1}, {10, 4}, {9, 2}});
    // Row 0 shows index 0 and row r shows index 8 - r, so rows 5, 6 and 7 show 3, 2 and 1. Rows 1
    // to 4 would show 7 to 4, which are above ignchmax 3, and are hidden.
    const bool inUse[8] = {true, false, false, false, false, true, true, true};
    for (unsigned r = 0; r < 8; ++r)
    {
        EXPECT_EQ(rig.panel->rowInUse(r), inUse[r]) << r;
        EXPECT_EQ(rig.panel->outputCombo(r)->IsShown(), inUse[r]) << r;
        EXPECT_EQ(rig.panel->radio(r)->IsShown(), inUse[r]) << r;
        EXPECT_FALSE(rig.panel->testButton(r)->IsShown()) << r;
    }
    // The selection equals the stored ignchmax, so position 3 stands for four outputs.
    EXPECT_EQ(rig.panel->outputNumCombo()->GetSelection(), 3);
    EXPECT_EQ(rig.panel->dualCombo()->GetSelection(), 0);
    EXPECT_EQ(rig.panel->outputCombo(0)->GetValue(), kIgn0);
    // 0x91 without bit 7 is 0x11, channel 1 of type 1, which is the output kIgn1 names. It is
    // therefore missing from the list of a row that does not hold it.
    EXPECT_EQ(rig.panel->outputCombo(0)->FindString(kIgn1, true), wxNOT_FOUND) << "taken by the fan";
    EXPECT_EQ(rig.panel->outputCombo(7)->GetValue(), kIgn2);
    struct Bad
    {
        unsigned row;
        wxString shown;
        wxString code;
        wxString tooltip;
    } bad[] = {{5, "CONFLICT", "01", IgnitionOutputPanel::CONFLICT_TOOLTIP}, {6, "INVALID", "04", ""}};
    // Row 5 shows index 3 with byte 1, the output the fan holds, so it conflicts. Row 6 shows
    // index 2 with byte 4, whose type does not exist, so it is invalid. The code field still shows
    // the stored byte in both cases, and only the conflict has a tooltip.
    for (const Bad& b : bad)
    {
        wxComboBox* combo = rig.panel->outputCombo(b.row);
        EXPECT_EQ(combo->GetValue(), b.shown);
        EXPECT_EQ(combo->GetForegroundColour(), wxColour(255, 0, 0));
        EXPECT_EQ(rig.panel->codeText(b.row)->GetValue(), b.code);
        EXPECT_EQ(rig.panel->statusBitmap(b.row)->GetToolTipText(), b.tooltip);
    }
    EXPECT_NE(rig.panel->outputCombo(0)->GetForegroundColour(), wxColour(255, 0, 0));
}

TEST(IgnitionOutputPanel, AChoiceIsWrittenAtOnceAndConflictRowsKeepTheirValue)
{
    IgnPanelRig rig;
    rig.load({{1, 3}, {3, 0x91}, {8, 0}, {11, 1}, {10, 4}, {9, 2}});
    const wxString odd = "Odd 0 (1A) logic, EC40 pin 3";
    // Row 7 shows index 1, so the choice lands in h21. Its new value 5 is the h2x that ignitionmap
    // gives for type 3, channel 0.
    rig.choose(rig.panel->outputCombo(7), odd);
    EXPECT_EQ(rig.value("h21"), 5);
    EXPECT_EQ(rig.value("h23"), 1) << "the CONFLICT row keeps its value";
    EXPECT_EQ(rig.value("h22"), 4) << "the INVALID row keeps its value";
    EXPECT_TRUE(rig.queued("h21"));
    // A choice queues more than the row it touched: ignchmax is queued too, although its value did
    // not change.
    EXPECT_TRUE(rig.queued("ignchmax"));
    deliverPendingEvents();
    EXPECT_EQ(rig.panel->outputCombo(7)->GetValue(), odd);

    // The queue still holds the first choice, so it is emptied to let the next check see only what
    // the status text causes.
    rig.mgr.clearWritingQueue();
    rig.choose(rig.panel->outputCombo(5), "CONFLICT");
    EXPECT_TRUE(rig.mgr.m_writingQueue.empty()) << "a status text names no output";
}

TEST(IgnitionOutputPanel, ChangingTheOutputCountForgetsTheFiringOrder)
{
    IgnPanelRig rig;
    rig.load({{1, 3}, {2, 0x11}});
    // Labels follow the row-to-index order as well. The turned order is 2-4-3-1, and rows 0, 5, 6
    // and 7 show it from top to bottom, so row 7 carries the 1.
    EXPECT_EQ(rig.panel->cylOrderCombo()->GetSelection(), 2);
    EXPECT_EQ(rig.panel->cylinderLabel(0)->GetLabel(), "2") << "order 1-2-4-3 turned once starts at 2";
    EXPECT_EQ(rig.panel->cylinderLabel(5)->GetLabel(), "4");
    EXPECT_EQ(rig.panel->cylinderLabel(7)->GetLabel(), "1");
    // An order chosen for four outputs means nothing for two, so the new count stores 255, the
    // value of an unset order, and queues that byte along with the count.
    rig.select(rig.panel->outputNumCombo(), 1);
    EXPECT_EQ(rig.value("ignchmax"), 1);
    EXPECT_EQ(rig.value("real_cylinder_order"), 255);
    EXPECT_TRUE(rig.queued("real_cylinder_order"));

    // A byte that names no order is shown invalid and kept until the user chooses.
    rig.load({{1, 3}, {2, 0xF3}});
    EXPECT_EQ(rig.panel->cylOrderCombo()->GetValue(), "INVALID");
    // This choice writes the panel's values while the order box shows INVALID. The panel must then
    // leave the byte alone; storing the box's state would replace 0xF3 with something the user
    // never chose.
    rig.choose(rig.panel->outputCombo(0), kIgn0);
    EXPECT_EQ(rig.value("real_cylinder_order"), 0xF3);
}

TEST(IgnitionOutputPanel, ShiftButtonsTurnTheRowsInUse)
{
    IgnPanelRig rig;
    // None of these four bytes has an ignitionmap row, so the rows name no output. The shift moves
    // the stored bytes and does not depend on the texts in the combo boxes.
    rig.load({{1, 3}, {8, 0xA}, {11, 0xB}, {10, 0xC}, {9, 0xD}});
    wxWindow* up = rig.panel->FindWindow(IgnitionOutputPanel::ID_SHIFT_UP);
    ASSERT_NE(up, nullptr);
    rig.fire(up, wxEVT_BUTTON);
    // The values are read in row order, indices 0, 3, 2, 1. A, B, C, D becomes B, C, D, A: each
    // row takes the byte of the row below and the first one wraps round.
    EXPECT_EQ((std::vector<int>{rig.value("h20"), rig.value("h23"), rig.value("h22"), rig.value("h21")}),
              (std::vector<int>{0xB, 0xC, 0xD, 0xA}));
    EXPECT_TRUE(rig.queued("h20"));
}

TEST(IgnitionOutputPanel, TheCheckedRowsPinsAreDrawn)
{
    IgnPanelRig rig;
    // The h2d table starts at offset 16. With ignchmax 1, rows 0 and 7 are in use; index 1 holds
    // 9, which has no dual row in ignitionmap, so row 7 is invalid.
    rig.load({{0, 1}, {1, 1}, {16, 0}, {17, 9}});
    // Dual mode: the pair 1+0 on channels 1 and 0 lights pins 26 and 25 of the 36-pin drawing.
    rig.panel->radio(0)->SetValue(true);
    // Setting a radio button from code raises no event, so it is fired here to make the panel
    // redraw its pins.
    rig.fire(rig.panel->radio(0), wxEVT_RADIOBUTTON);
    EconosealPanel* pins = rig.panel->pins36();
    EXPECT_EQ(rig.panel->outputCombo(0)->GetValue(), "Ign 0+1 (0.1A) logic, EC36  pin 25, 26");
    EXPECT_TRUE(pinIsRed(pins, 25));
    EXPECT_TRUE(pinIsRed(pins, 26));
    EXPECT_FALSE(pinIsRed(pins, 27));
    // A row that names no offered output clears both drawings.
    EXPECT_EQ(rig.panel->outputCombo(7)->GetValue(), "INVALID");
    rig.panel->radio(7)->SetValue(true);
    rig.fire(rig.panel->radio(7), wxEVT_RADIOBUTTON);
    EXPECT_FALSE(pinIsRed(pins, 25));
    EXPECT_FALSE(pinIsRed(pins, 26));

    // Single mode, an output whose connector is neither drawing lights nothing.
    rig.load({{0, 0}, {1, 0}, {8, 5}});
    EXPECT_EQ(rig.panel->outputCombo(0)->GetValue(), "Odd 0 (1A) logic, EC40 pin 3");
    rig.panel->radio(0)->SetValue(true);
    rig.fire(rig.panel->radio(0), wxEVT_RADIOBUTTON);
    EXPECT_FALSE(pinIsRed(pins, 3));
    EXPECT_FALSE(pinIsRed(rig.panel->pins18(), 3));
    // Nothing is fired after this load. Radio button 0 is still checked, and byte 1 now names the
    // Ign output on pin 26, so the refresh alone has to paint it.
    rig.load({{8, 1}});
    EXPECT_TRUE(pinIsRed(pins, 26)) << "a refresh redraws the checked row";
}

TEST(IgnitionOutputPanel, TestPulsesNeedTestingModeAConnectionAndAStoppedEngine)
{
    // The first three cases each break one condition: no connection, a turning engine, a user who
    // answers no. Only the last meets them all, so each guard is shown to refuse by itself.
    struct Case
    {
        bool connected;
        double rpm;
        int answer;
        bool on;
    } cases[] = {
        {false, 0, wxYES, false}, {true, 1200, wxYES, false}, {true, 0, wxNO, false}, {true, 0, wxYES, true}};
    for (const Case& c : cases)
    {
        IgnPanelRig rig;
        rig.connected = c.connected;
        rig.rpm = c.rpm;
        rig.answers.answer = c.answer;
        // With ignchmax 7 all eight rows are in use, so rows 1 and 7 both have a test button.
        rig.load({{1, 7}});
        rig.choose(rig.panel->testingCombo(), "ON");
        EXPECT_EQ(rig.panel->isTesting(), c.on);
        // A refused request must put the box back to OFF, or it would show a mode the panel is not
        // in.
        EXPECT_EQ(rig.panel->testingCombo()->GetValue(), c.on ? "ON" : "OFF");
        EXPECT_EQ(rig.panel->testButton(0)->IsShown(), c.on);
        if (!c.on)
            continue;
        rig.fire(rig.panel->testButton(0), wxEVT_BUTTON);
        rig.fire(rig.panel->testButton(7), wxEVT_BUTTON);
        rig.fire(rig.panel->testButton(1), wxEVT_BUTTON);
        // The command carries the index, not the row: rows 0, 7 and 1 send 00, 01 and 07.
        EXPECT_EQ(rig.sent(), (std::vector<wxString>{"Manmdn00bye", "Manmdn01bye", "Manmdn07bye"}));
        // The engine started: the next pulse is refused and said so.
        rig.rpm = 800;
        // The conditions are checked again for each pulse and not just on entering the mode, so
        // the count stays at three once the engine turns.
        rig.fire(rig.panel->testButton(0), wxEVT_BUTTON);
        EXPECT_EQ(rig.sent().size(), 3u);
        ASSERT_FALSE(rig.answers.asked.empty());
        EXPECT_EQ(rig.answers.asked.back(),
                  OutputTestGuard::describe(OutputTestGuard::Refusal::EngineRunning));
        // Losing the link ends the mode without any action by the user: the buttons vanish and the
        // box returns to OFF.
        rig.loseLink();
        EXPECT_FALSE(rig.panel->testButton(0)->IsShown());
        EXPECT_EQ(rig.panel->testingCombo()->GetValue(), "OFF");
    }
}

TEST(IgnitionOutputPanel, TestButtonsShowOnlyOnRowsInUse)
{
    IgnPanelRig rig;
    // With ignchmax 0 only index 0 exists, so testing mode may reveal the button of row 0 and no
    // other.
    rig.load({{1, 0}});
    rig.choose(rig.panel->testingCombo(), "ON");
    ASSERT_TRUE(rig.panel->isTesting());
    for (unsigned r = 0; r < 8; ++r)
    {
        EXPECT_EQ(rig.panel->testButton(r)->IsShown(), r == 0) << r;
        EXPECT_EQ(rig.panel->codeText(r)->IsShown(), r == 0) << r;
    }
    // A refresh sets the visibility of the rows again and must take the current mode into account,
    // or it would hide the button during a test.
    rig.panel->update();
    EXPECT_TRUE(rig.panel->testButton(0)->IsShown()) << "a refresh keeps testing mode";
    EXPECT_EQ(rig.panel->controller()->getDialogName(), "ignitionOutputsVisual");
}

TEST(IgnitionOutputPanel, ClosingThePanelWhileTestingClosesItsDialogUnlessTheDialogRefuses)
{
    for (const bool dialogRefuses : {true, false})
    {
        SCOPED_TRACE(dialogRefuses ? "refused" : "closed");
        IgnPanelRig rig;
        // This handler stands for a dialog that keeps itself open. It vetoes only where a veto is
        // allowed; otherwise Skip passes the event on to the default handling, so a forced close
        // still works.
        if (dialogRefuses)
            rig.frame->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
                if (event.CanVeto())
                    event.Veto();
                else
                    event.Skip();
            });
        rig.load({{1, 3}});
        rig.choose(rig.panel->testingCombo(), "ON");
        ASSERT_TRUE(rig.panel->isTesting());
        rig.fire(rig.panel->testButton(0), wxEVT_BUTTON);

        // Closing the panel asks the dialog around it, and the result is the dialog's answer. On a
        // veto the panel must not leave testing mode early, since the user is still looking at it.
        EXPECT_EQ(rig.panel->Close(), !dialogRefuses);
        if (dialogRefuses)
        {
            EXPECT_TRUE(rig.frame->IsShown());
            EXPECT_TRUE(rig.panel->isTesting()) << "the dialog stays, and so does its testing mode";
            EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(rig.frame));
        }
        else
        {
            EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(rig.frame));
            // A closed top-level window is only queued for deletion, and idle processing deletes
            // it. The pointer is cleared next so that the rig does not keep the address of a
            // deleted window.
            wxTheApp->ProcessIdle();
            rig.frame = nullptr;
        }
        // A test pulse switches nothing on for good: closing sends nothing more.
        EXPECT_EQ(rig.sent(), (std::vector<wxString>{"Manmdn00bye"}));
    }
}

TEST(IgnitionOutputPanel, ADroppedFileChangesOnlyTheEditedCopyAndSendWritesIt)
{
    IgnPanelRig rig;
    // The position of a name in this list is its byte offset: eight entries for offsets 0 to 7,
    // then the loop adds h20 to h27 at 8 to 15 and h2d0 to h2d7 at 16 to 23. It must agree with
    // the offsets the rig registers.
    std::vector<wxString> layout = {"ign_out_dual", "ignchmax", "real_cylinder_order",
                                    "fan_channel",  "spare4",   "spare5",
                                    "spare6",       "spare7"};
    for (const char* table : {"h2%d", "h2d%d"})
        for (int i = 0; i < 8; ++i)
            layout.push_back(wxString::Format(table, i));
    DeviceFirmware firmware(rig, layout);
    rig.load({{1, 3}, {8, 0}, {9, 1}, {10, 2}, {11, 3}});
    rig.mgr.clearWritingQueue();
    ASSERT_EQ(rig.panel->outputCombo(0)->GetValue(), kIgn0);

    // Index 0 fires output 2 and index 1 output 0; the rest of the file is as the ECU has it.
    const wxString file = rig.dir.write("ignition.quorcfg", "#Version: 1.4.0\nignchmax=03\nh20=02\nh21=00\n");
    wxArrayString names;
    names.Add(file);
    ASSERT_TRUE(rig.panel->controller()->dropFiles(names));
    EXPECT_TRUE(rig.answers.asked.empty()) << (rig.answers.asked.empty() ? wxString() : rig.answers.asked[0]);
    EXPECT_TRUE(firmware.warnings.versions.empty());
    EXPECT_EQ(rig.value("h20"), 2);
    EXPECT_EQ(rig.value("h21"), 0);
    // The file does not name h22, so it keeps the 2 it was loaded with. An import changes only the
    // symbols it lists.
    EXPECT_EQ(rig.value("h22"), 2);
    EXPECT_EQ(rig.panel->outputCombo(0)->GetValue(), kIgn2) << "row 0 shows index 0";
    EXPECT_EQ(rig.panel->outputCombo(7)->GetValue(), kIgn0) << "row 7 shows index 1";
    EXPECT_TRUE(rig.sink.commands.empty()) << "nothing goes to the ECU before Send";
    EXPECT_TRUE(rig.sent().empty());

    // The manager goes online only now, after the checks that the drop itself sent nothing.
    // writeData then sends the edited bytes, which pageWrites collects by offset: 8 for h20 and 9
    // for h21.
    rig.mgr.m_online = true;
    rig.panel->controller()->writeData();
    std::map<unsigned, int> written = pageWrites(rig.sink);
    EXPECT_EQ(written[8], 2);
    EXPECT_EQ(written[9], 0);
    EXPECT_EQ(rig.edited.getRawData(OutputPanelRig::kPage, 10), 2) << "untouched by the import";
}

TEST(IgnitionOutputPanel, ASendWithNothingChosenLeavesEveryByteTheEcuHolds)
{
    // The fills cover values the controls can show and values they cannot. 0x01 is a plausible
    // page with dual mode and two outputs, while 0xFF and 0x5F as ignchmax lie far beyond the
    // eight rows.
    for (const int fill : {0xFF, 0x00, 0x5F, 0x01})
    {
        IgnPanelRig rig;
        unsigned char* edited = rig.edited.getRawBuffer(IgnPanelRig::kPage);
        unsigned char* device = rig.device.getRawBuffer(IgnPanelRig::kPage);
        // Both copies get the same bytes, so no difference exists before the write and any byte
        // that differs afterwards was changed by the panel.
        for (int offset = 0; offset < 24; ++offset)
            edited[offset] = device[offset] = static_cast<unsigned char>(fill);
        rig.panel->update();
        // The window's Send: the panel's values into the configuration, then its writes.
        rig.panel->requestWrite();
        for (int offset = 0; offset < 24; ++offset)
            EXPECT_EQ(int(edited[offset]), fill) << "byte " << offset << " of a page filled with " << fill;
    }
}
