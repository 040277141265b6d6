// The injector output panel as a real window under Xvfb: the check-box matrix and its posted events, the
// group order and labels, masks to and from a real configuration-data manager, pins painted in group
// colours, the group names and conflicts, the WBO2 channels, and the testing mode that always switches its
// groups off again.
#include "comm/packets/VEZADescriptor.h"
#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "dialogs/outputs/CheckBoxMatrix2.h"
#include "dialogs/outputs/CheckBoxMatrixViewer2.h"
#include "dialogs/outputs/EconosealPanel.h"
#include "dialogs/outputs/OutputPanelPrompt.h"
#include "dialogs/outputs/STViewerCBMatrix2.h"
#include "tests/data/ModelFixtures.h"
#include "tests/output_panels/OutputPanelRig.h"
#include "tests/output_panels/PanelEvents.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <map>

namespace {

/// The events a matrix posts to its parent.
struct MatrixEvents : wxPanel
{
    // The matrix posts its events to its parent, so a test makes this panel the parent. Events are
    // stored as copies, in order of arrival, and remain readable after the handler returns.
    explicit MatrixEvents(wxWindow* parent) : wxPanel(parent)
    {
        Bind(wxEVT_CHECKBOXMATRIX, [this](CheckBoxMatrixEvent& e) { events.push_back(e); });
    }
    std::vector<CheckBoxMatrixEvent> events;
};

bool nearColour(const wxColour& a, const wxColour& b)
{
    // Each channel may differ by up to 40. The colours compared in the tests are red, green and
    // white, which differ by 255 in at least one channel, so the tolerance cannot confuse them.
    return std::abs(a.Red() - b.Red()) <= 40 && std::abs(a.Green() - b.Green()) <= 40 &&
           std::abs(a.Blue() - b.Blue()) <= 40;
}

// The output tables exist but stay empty, as these tests need only the names of the two functions.
// The fan and pump rows let the panel know which symbols may claim an output.
const char* kInjDb =
    "CREATE TABLE symbols (name VARCHAR(50), fullname VARCHAR(100), dualsymbol VARCHAR(50) DEFAULT '',"
    " s_order INTEGER);"
    "CREATE TABLE output_types (types_id INTEGER, name TEXT, title TEXT, type TEXT, \"current\" TEXT,"
    " connector_type INTEGER);"
    "CREATE TABLE output_channels (type_id INTEGER, channel_id INTEGER, pin TEXT);"
    "INSERT INTO symbols VALUES ('fan_channel', 'Fan', '', 0);"
    "INSERT INTO symbols VALUES ('pump_channel', 'Pump', '', 1);";

/// Offsets: alternateCyl 0, ignchmax 1, real_cylinder_order 2, fan_channel 3, pump_channel 4,
/// wbo2_2_enable 5, inj_stage2_start_tps 6, ego_inj0-7 8-15, h0 16-23.
struct InjRig : OutputPanelRig
{
    // The default version is the lowest one in these tests that shows the WBO2 channels; 1.2.12
    // hides them.
    explicit InjRig(const FirmwareVersion& version = FirmwareVersion(1, 2, 13))
        : OutputPanelRig(
              kInjDb,
              [](Symbols& s) {
                  s.scalar("alternateCyl", kPage, 0);
                  s.scalar("ignchmax", kPage, 1);
                  s.scalar("real_cylinder_order", kPage, 2);
                  s.scalar("fan_channel", kPage, 3);
                  s.scalar("pump_channel", kPage, 4);
                  s.scalar("wbo2_2_enable", kPage, 5);
                  s.scalar("inj_stage2_start_tps", kPage, 6);
                  for (int i = 0; i < 8; ++i)
                      s.scalar(wxString::Format("ego_inj%d", i), kPage, 8 + i);
                  s.array("h0", kPage, 16, 8, 1);
              },
              "Injector outputs")
    {
        // The bytes are set before the panel is built, so it starts from four cylinders
        // (alternateCyl 3 is the count less one), an unset firing order and staging off.
        poke({{0, 3}, {1, 3}, {2, 255}, {3, 0xFF}, {4, 0xFF}, {6, 100}});
        panel = new CheckBoxMatrixViewer2(frame, &mgr, &symbols.table, &commands, version, engine());
        show(panel);
    }
    void load(std::initializer_list<std::pair<int, int>> bytes)
    {
        poke(bytes);
        panel->binding()->update();
    }
    // Takes the group number, not the GUI row. Bit k of the mask stands for output k + 1, which is
    // column k of the matrix.
    int mask(int group) { return value("h0", group); }
    void click(unsigned row, unsigned col)
    {
        wxCheckBox* box = panel->matrix()->checkBox(row, col);
        // The box is flipped first because SetValue raises no event, then the event is fired with
        // the new state. The matrix only posts its own event, so without deliver the panel would
        // not have reacted when click returns.
        box->SetValue(!box->GetValue());
        fire(box, wxEVT_CHECKBOX, box->GetValue() ? 1 : 0);
        outputpanel::deliver();
    }
    void toggle(unsigned row)
    {
        // Takes a GUI row; the group behind it depends on the number of cylinders. As in click,
        // the posted event must be delivered before the panel sends its command.
        wxToggleButton* button = panel->matrix()->testButton(row);
        button->SetValue(!button->GetValue());
        fire(button, wxEVT_TOGGLEBUTTON, button->GetValue() ? 1 : 0);
        outputpanel::deliver();
    }
    void testing(const wxString& mode)
    {
        panel->testModeCombo()->SetValue(mode);
        fire(panel->testModeCombo(), wxEVT_COMBOBOX, mode == "ON" ? 1 : 0);
    }

    CheckBoxMatrixViewer2* panel;
};

} // namespace

TEST(CheckBoxMatrix2, SettersRaiseNothingAndClicksPostOneEventEach)
{
    // Owned by wxWidgets, as is everything created inside it. Destroy at the end of the test only
    // schedules the deletion, and the idle call carries it out.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "matrix");
    auto* owner = new MatrixEvents(frame);
    auto* matrix = new CheckBoxMatrix2(owner);
    frame->Show();
    matrix->setCheckBox(2, 3, true);
    EXPECT_TRUE(matrix->getCheckBox(2, 3));
    // Rows and columns run from 0 to 7. Reading column 8 gives false and setting row 8 does
    // nothing, so a position out of range is harmless.
    EXPECT_FALSE(matrix->getCheckBox(0, 8));
    matrix->setCheckBox(8, 0, true);
    outputpanel::deliver();
    EXPECT_TRUE(owner->events.empty());

    wxCheckBox* box = matrix->checkBox(4, 6);
    box->SetValue(true);
    outputpanel::fire(box, wxEVT_CHECKBOX, 1);
    wxToggleButton* button = matrix->testButton(1);
    button->SetValue(true);
    outputpanel::fire(button, wxEVT_TOGGLEBUTTON, 1);
    EXPECT_EQ(button->GetLabel(), "ON");
    // Asking for 12 rows shows all eight, which makes the combo box of row 7 available for the
    // next step.
    matrix->showWBO2Channels(12);
    matrix->wbo2Combo(7)->SetSelection(1);
    outputpanel::fire(matrix->wbo2Combo(7), wxEVT_COMBOBOX, 1);
    EXPECT_TRUE(owner->events.empty()) << "events are posted, not sent";
    outputpanel::deliver();
    ASSERT_EQ(owner->events.size(), 3u);
    EXPECT_EQ(owner->events[0].GetKind(), CheckBoxMatrixEvent::KIND_CELL);
    EXPECT_EQ(owner->events[0].GetRow(), 4u);
    EXPECT_EQ(owner->events[0].GetCol(), 6u);
    EXPECT_TRUE(owner->events[0].IsState());
    EXPECT_EQ(owner->events[1].GetKind(), CheckBoxMatrixEvent::KIND_ROW);
    EXPECT_EQ(owner->events[1].GetRow(), 1u);
    EXPECT_TRUE(owner->events[1].IsState());
    EXPECT_EQ(owner->events[2].GetKind(), CheckBoxMatrixEvent::KIND_WBO2);
    EXPECT_EQ(owner->events[2].GetRow(), 7u);
    EXPECT_EQ(owner->events[2].GetValue(), 1);

    button->SetValue(false);
    outputpanel::fire(button, wxEVT_TOGGLEBUTTON, 0);
    EXPECT_EQ(button->GetLabel(), "OFF");

    // Channels, lines, function texts and the test buttons' visibility.
    struct Channel
    {
        int channel;
        wxString shown;
    } channels[] = {{5, "SECOND"}, {-3, "FIRST"}, {1, "SECOND"}, {0, "FIRST"}};
    // Any channel above zero shows SECOND; zero and negative values show FIRST.
    for (const Channel& c : channels)
    {
        matrix->setWBO2Channel(2, c.channel);
        EXPECT_EQ(matrix->wbo2Combo(2)->GetValue(), c.shown) << c.channel;
    }
    // Zero rows still leave the header visible and hide only the combo boxes. Hiding the header
    // takes hideWBO2Channels.
    matrix->showWBO2Channels(0);
    EXPECT_TRUE(matrix->wbo2Header()->IsShown());
    EXPECT_FALSE(matrix->wbo2Combo(0)->IsShown());
    matrix->showWBO2Channels(12);
    EXPECT_TRUE(matrix->wbo2Combo(7)->IsShown());
    matrix->hideWBO2Channels();
    EXPECT_FALSE(matrix->wbo2Header()->IsShown());
    matrix->showLine(3);
    EXPECT_TRUE(matrix->line(3)->IsShown());
    // At most one line is wanted at a time, and -1 stands for no line.
    matrix->showLine(-1);
    for (unsigned r = 0; r < 8; ++r)
        EXPECT_FALSE(matrix->line(r)->IsShown());
    matrix->setOutput(3, "Fan", true, "Pump");
    EXPECT_EQ(matrix->outputLabel(3)->GetLabel(), "Fan (CONFLICTED: Pump)");
    EXPECT_EQ(matrix->outputLabel(3)->GetForegroundColour(), wxColour(255, 0, 0));
    // The conflict partner is passed again but the flag is false, so its name must not appear, and
    // the label has to lose the red left by the previous call.
    matrix->setOutput(3, "Fan", false, "Pump");
    EXPECT_EQ(matrix->outputLabel(3)->GetLabel(), "Fan");
    EXPECT_EQ(matrix->outputLabel(3)->GetForegroundColour(), wxColour(0, 0, 0));
    button->SetValue(true);
    matrix->showTestButtons(true);
    EXPECT_TRUE(button->IsShown());
    // Hiding leaves the button pressed. Releasing it and switching its group off is the panel's
    // task when testing ends.
    matrix->showTestButtons(false);
    EXPECT_TRUE(button->GetValue()) << "the matrix itself keeps a hidden button's state";
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(InjectorOutputPanel, GroupsInUseAreListedInFiringOrder)
{
    InjRig rig;
    struct Case
    {
        int n;
        int expected;
        std::vector<int> groups;
        int separator;
    } cases[] = {
        {0, 1, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
        {3, 3, {0, 2, 1, 3, 4, 5, 6, 7}, 2},
        {4, 4, {0, 3, 2, 1, 4, 5, 6, 7}, 3},
        {12, 8, {0, 7, 6, 5, 4, 3, 2, 1}, -1},
    };
    for (const Case& c : cases)
    {
        rig.panel->setNumOfInjectors(c.n);
        EXPECT_EQ(rig.panel->getNumOfInjectors(), c.expected);
        EXPECT_EQ(rig.panel->separatorRow(), c.separator) << c.n;
        for (unsigned row = 0; row < 8; ++row)
        {
            const int group = c.groups[row];
            EXPECT_EQ(rig.panel->getInjGroupIdx(row), group) << c.n << " row " << row;
            // The mapping must work both ways: the panel finds groups from rows for clicks and
            // rows from groups when it loads masks.
            EXPECT_EQ(rig.panel->getGuiRow(static_cast<unsigned>(group)), static_cast<int>(row));
            EXPECT_EQ(rig.panel->matrix()->rowLabel(row)->GetLabel(), wxString::Format("InjGroup %d", group));
            EXPECT_EQ(rig.panel->matrix()->rowLabel(row)->GetBackgroundColour(),
                      wxColour(CheckBoxMatrixViewer2::GROUP_COLOURS[group]));
            EXPECT_EQ(rig.panel->matrix()->line(row)->IsShown(), static_cast<int>(row) == c.separator);
        }
    }
}

TEST(InjectorOutputPanel, MasksComeFromTheConfigurationAndEditsGoBackAtOnce)
{
    InjRig rig;
    // Four cylinders: group 1 sits in GUI row 3. Group 1 holds outputs 1 and 3, group 2 output 4.
    rig.load({{16 + 1, 5}, {16 + 2, 8}});
    CheckBoxMatrix2* matrix = rig.panel->matrix();
    // Mask 5 has bits 0 and 2 set, so columns 0 and 2 are checked and column 1 is not.
    EXPECT_TRUE(matrix->getCheckBox(3, 0));
    EXPECT_TRUE(matrix->getCheckBox(3, 2));
    EXPECT_FALSE(matrix->getCheckBox(3, 1));
    // Outputs 1 and 3 are on pins 7 and 8, and both take the colour of group 1.
    EXPECT_TRUE(nearColour(outputpanel::pinColour(rig.panel->pins(), 7), wxColour("#00FF00")));
    EXPECT_TRUE(nearColour(outputpanel::pinColour(rig.panel->pins(), 8), wxColour("#00FF00")));

    // Output 4 checked for group 0 leaves group 2 (GUI row 2): one output, one group.
    rig.click(0, 3);
    EXPECT_FALSE(matrix->getCheckBox(2, 3));
    // Column 3 is bit 3, so group 0 gets mask 8 and group 2 drops from 8 to 0. Group 1 has no part
    // in the move and keeps 5. The pin of output 4 changes to the colour of group 0.
    EXPECT_EQ(rig.mask(0), 8);
    EXPECT_EQ(rig.mask(2), 0);
    EXPECT_EQ(rig.mask(1), 5);
    EXPECT_TRUE(rig.mgr.m_writingQueue.count("h0"));
    EXPECT_TRUE(nearColour(outputpanel::pinColour(rig.panel->pins(), 20), wxColour("#FF0000")));

    // Unchecking gives the output to no other group, so its pin turns white.
    rig.click(0, 3);
    EXPECT_EQ(rig.mask(0), 0);
    EXPECT_TRUE(nearColour(outputpanel::pinColour(rig.panel->pins(), 20), wxColour("#FFFFFF")));
    EXPECT_EQ(rig.value("real_cylinder_order"), 255) << "an unset order stays unset";
}

TEST(InjectorOutputPanel, GroupNamesAndConflicts)
{
    struct Case
    {
        const char* what;
        std::map<wxString, double> values;
        std::vector<wxString> names;
        std::vector<bool> conflicted;
        std::vector<wxString> with;
    };
    const std::vector<wxString> none(8, "(none)");
    // Cylinder groups come first and get injector names. With staging on, free groups get staging
    // names, but not always all of them: five cylinders leave three groups and only two are named.
    // A function value of 16 times g names group g once bit 7 is dropped, so 112 is group 7, 80 is
    // group 5 and 128 + 16 is group 1.
    const Case cases[] = {
        {"4 cylinders, staging on",
         {{"alternateCyl", 3}, {"inj_stage2_start_tps", 50}},
         {"Injector 0", "Injector 1", "Injector 2", "Injector 3", "Staging 0", "Staging 1", "Staging 2",
          "Staging 3"},
         {},
         {}},
        {"4 cylinders, staging off",
         {{"alternateCyl", 3}, {"inj_stage2_start_tps", 99.5}},
         {"Injector 0", "Injector 1", "Injector 2", "Injector 3", "(none)", "(none)", "(none)", "(none)"},
         {},
         {}},
        {"5 cylinders, staging on",
         {{"alternateCyl", 4}, {"inj_stage2_start_tps", 10}},
         {"Injector 0", "Injector 1", "Injector 2", "Injector 3", "Injector 4", "Staging 0", "Staging 1",
          "(none)"},
         {},
         {}},
        {"7 cylinders, a function on group 7",
         {{"alternateCyl", 6}, {"inj_stage2_start_tps", 10}, {"fan_channel", 112}},
         {"Injector 0", "Injector 1", "Injector 2", "Injector 3", "Injector 4", "Injector 5", "Injector 6",
          "Fan"},
         {},
         {}},
        {"idle solenoid pair on groups 2 and 3",
         {{"alternateCyl", 1},
          {"iac_dualsol", 1},
          {"iac_sol_channel_names", 0},
          {"iac_sol_channel_bits_dual", 2},
          {"iac_sol_channel", 32}},
         {"Injector 0", "Injector 1", "Idle solenoid", "Idle solenoid (dual)", "(none)", "(none)", "(none)",
          "(none)"},
         {},
         {}},
        {"two functions on a free group, one on a cylinder group (bit 7 ignored)",
         {{"alternateCyl", 1}, {"fan_channel", 16 * 5}, {"pump_channel", 16 * 5}, {"vvti_channel", 128 + 16}},
         {"Injector 0", "Injector 1", "(none)", "(none)", "(none)", "Fan, Pump", "(none)", "(none)"},
         {false, true, false, false, false, true, false, false},
         {"", "VVTi", "", "", "", "Fan, Pump", "", ""}},
    };
    // Symbol and display name of each function that may claim a group. The solenoid case shows
    // "Idle solenoid" instead of the "Idle valve" listed here, so that name does not come from
    // this list.
    const OutputFunctionList functions = {{"fan_channel", "Fan"},
                                          {"pump_channel", "Pump"},
                                          {"iac_sol_channel", "Idle valve"},
                                          {"vvti_channel", "VVTi"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<wxString> logged;
        const std::vector<InjectorGroupName> names = injectorGroupNames(
            [&c](const wxString& name, double& v) {
                auto found = c.values.find(name);
                // Returning false reports the symbol as absent. Most cases leave symbols out, and
                // this must neither fail nor log a line.
                if (found == c.values.end())
                    return false;
                v = found->second;
                return true;
            },
            functions, [&logged](const wxString& line) { logged.push_back(line); });
        ASSERT_EQ(names.size(), 8u);
        for (size_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ(names[i].name, c.names[i]) << i;
            // Empty lists in a case mean no conflicts at all, which keeps the cases without
            // conflicts short.
            EXPECT_EQ(names[i].conflicted, c.conflicted.empty() ? false : bool(c.conflicted[i])) << i;
            EXPECT_EQ(names[i].conflictWith, c.with.empty() ? wxString() : c.with[i]) << i;
        }
        EXPECT_TRUE(logged.empty());
    }
    std::vector<wxString> logged;
    // The return value decides whether a symbol exists, even though v is set in every call. The
    // dual solenoid is switched on while the symbols it needs are absent, which gives a single log
    // line and no more.
    const auto names = injectorGroupNames(
        [](const wxString& name, double& v) {
            v = 1;
            return name == "alternateCyl" || name == "iac_dualsol";
        },
        functions, [&logged](const wxString& line) { logged.push_back(line); });
    EXPECT_EQ(logged, (std::vector<wxString>{"Error: iac_sol_channel_names symbol not found!"}));
    // Without alternateCyl the number of cylinders is unknown, so the result is an empty list and
    // not eight "(none)" entries. No logger is needed on this path.
    EXPECT_TRUE(
        injectorGroupNames([](const wxString&, double&) { return false; }, functions, nullptr).empty());
}

TEST(InjectorOutputPanel, WboChannelsNeedTheSecondSensorAndFirmware1213)
{
    for (const FirmwareVersion version : {FirmwareVersion(1, 2, 12), FirmwareVersion(1, 2, 13)})
    {
        InjRig rig(version);
        const bool shown = version >= FirmwareVersion(1, 2, 13);
        // Offset 5 enables the second sensor, and offset 10 is ego_inj2, set to the second
        // channel.
        rig.load({{5, 1}, {8 + 2, 1}});
        EXPECT_EQ(rig.panel->isWBO2ChannelsEnabled(), shown);
        // Only the four rows of cylinder groups get a channel box; the rows below the separator
        // have none.
        for (unsigned row = 0; row < 8; ++row)
            EXPECT_EQ(rig.panel->matrix()->wbo2Combo(row)->IsShown(), shown && row < 4) << row;
        if (!shown)
            continue;
        EXPECT_EQ(rig.panel->getWBO2Channel(2), 1);
        EXPECT_EQ(rig.panel->matrix()->wbo2Combo(2)->GetValue(), "SECOND") << "group 2 sits in row 2 of four";
        wxComboBox* combo = rig.panel->matrix()->wbo2Combo(1);
        combo->SetSelection(1);
        outputpanel::fire(combo, wxEVT_COMBOBOX, 1);
        outputpanel::deliver();
        EXPECT_EQ(rig.panel->getWBO2Channel(3), 1) << "row 1 shows group 3";
        // Row 1 of four shows group 4 - 1 = 3, so the choice must end up in ego_inj3. Using the
        // row number as the index would write ego_inj1.
        EXPECT_EQ(rig.value("ego_inj3"), 1);
        EXPECT_TRUE(rig.mgr.m_writingQueue.count("ego_inj3"));
        // A group number beyond 7 yields channel 0.
        EXPECT_EQ(rig.panel->getWBO2Channel(9), 0);
    }
}

TEST(InjectorOutputPanel, TestingIsGuardedAndEveryGroupGoesOffAgain)
{
    // Each case breaks one condition: no connection, or an engine that is turning.
    struct Refused
    {
        bool connected;
        double rpm;
    } refused[] = {{false, 0}, {true, 650}};
    for (const Refused& r : refused)
    {
        InjRig rig;
        rig.connected = r.connected;
        rig.rpm = r.rpm;
        rig.testing("ON");
        EXPECT_FALSE(rig.panel->isTesting());
        EXPECT_EQ(rig.panel->testModeCombo()->GetValue(), "OFF");
        EXPECT_FALSE(rig.panel->matrix()->testButton(0)->IsShown());
    }

    InjRig rig;
    // An empty list pokes no byte and only refreshes the panel from the settings of the rig's
    // constructor.
    rig.load({});
    rig.testing("ON");
    ASSERT_TRUE(rig.panel->isTesting());
    EXPECT_TRUE(rig.panel->matrix()->testButton(0)->IsShown());
    // Four cylinders: GUI row 1 shows group 3; row 5 group 5.
    rig.toggle(5);
    rig.toggle(5);
    rig.toggle(1);
    // The digit after "Manmdh" is the group for off and the group plus 8, in hex, for on. Group 5
    // gives d and then 5, and group 3 gives b.
    EXPECT_EQ(rig.sent(), (std::vector<wxString>{"Manmdhd0bye", "Manmdh50bye", "Manmdhb0bye"}));
    // Mode off switches the group still on off and releases its hidden button.
    rig.testing("OFF");
    // Only group 3 was still on, so leaving the mode adds exactly one command to the three sent
    // before.
    EXPECT_EQ(rig.sent().back(), "Manmdh30bye");
    EXPECT_EQ(rig.sent().size(), 4u);
    EXPECT_FALSE(rig.panel->matrix()->testButton(1)->GetValue());
    EXPECT_FALSE(rig.panel->matrix()->testButton(1)->IsShown());

    // Link loss ends testing with the group off.
    rig.testing("ON");
    rig.toggle(0);
    // The off command for group 0 is attempted even though the link is gone, and the mode ends by
    // itself.
    rig.loseLink();
    EXPECT_EQ(rig.sent().back(), "Manmdh00bye");
    EXPECT_FALSE(rig.panel->isTesting());
    EXPECT_EQ(rig.panel->testModeCombo()->GetValue(), "OFF");

    // Closing in testing mode sends the off command of all eight groups, in order.
    rig.connected = true;
    rig.testing("ON");
    rig.toggle(2);
    // Earlier commands are dropped so that the final comparison covers only what the closing
    // sends.
    rig.commands.commands.clear();
    // Destroy raises no close event, so the off commands must not rely on a close handler. All
    // eight groups are switched off here, not only group 2, which the toggle switched on.
    rig.frame->Destroy();
    wxTheApp->ProcessIdle();
    rig.frame = nullptr;
    std::vector<wxString> offs;
    for (int g = 0; g < 8; ++g)
        offs.push_back(wxString::Format("Manmdh%d0bye", g));
    EXPECT_EQ(rig.sent(), offs);
}

TEST(InjectorOutputPanel, ASendWithNothingCheckedLeavesEveryByteTheEcuHolds)
{
    for (const int fill : {0xFF, 0x00, 0x5F, 0xA0})
    {
        InjRig rig;
        unsigned char* edited = rig.edited.getRawBuffer(OutputPanelRig::kPage);
        unsigned char* device = rig.device.getRawBuffer(OutputPanelRig::kPage);
        // The groups' masks with outputs the matrix may not show, the other settings as the rig has them.
        for (int offset = 16; offset < 24; ++offset)
            edited[offset] = static_cast<unsigned char>(fill);
        // The device copy is taken after the masks are filled. Both models start equal, and the
        // device bytes serve as the reference at the end.
        std::copy(edited, edited + 24, device);
        rig.panel->binding()->update();
        // The window's Send: the panel's values into the configuration, then its writes.
        rig.panel->binding()->updateModel();
        rig.panel->binding()->requestWrite();
        for (int offset = 0; offset < 24; ++offset)
            EXPECT_EQ(int(edited[offset]), int(device[offset]))
                << "byte " << offset << " with the masks filled with " << fill;
    }
}
