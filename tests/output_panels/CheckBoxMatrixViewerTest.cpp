// The first-generation injector output panel as a real window under Xvfb over a real configuration-data
// manager: group masks to and from the configuration with the pins in group colours, the outputs' users,
// the real cylinder order, the guarded testing mode (also through the real device controller to the
// simulated ECU on a pty), and the import of a dropped configuration file into the edited copy only.
#include "dialogs/outputs/CheckBoxMatrixViewer.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/VEZADescriptor.h"
#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "dialogs/outputs/CheckBoxMatrix.h"
#include "dialogs/outputs/EconosealPanel.h"
#include "dialogs/outputs/OutputPanelPrompt.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/data/ModelFixtures.h"
#include "tests/output_panels/OutputLinkTest.h"
#include "tests/output_panels/OutputPanelRig.h"
#include "tests/output_panels/PanelEvents.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <unistd.h>

#include <algorithm>

namespace {

// Each channel may differ by up to 40, so a slightly blended pixel still matches, while FF0000
// against 008080 fails on red alone (255 against 0).
bool cbmvNear(const wxColour& a, const wxColour& b)
{
    return std::abs(a.Red() - b.Red()) <= 40 && std::abs(a.Green() - b.Green()) <= 40 &&
           std::abs(a.Blue() - b.Blue()) <= 40;
}

// The two output tables stay empty because the tests need only their columns. The symbols carry an
// order, fan 0 and pump 1, and the usage test expects the names in that order.
const char* kCbmvDb =
    "CREATE TABLE symbols (name VARCHAR(50), fullname VARCHAR(100), dualsymbol VARCHAR(50) DEFAULT '',"
    " s_order INTEGER);"
    "CREATE TABLE output_types (types_id INTEGER, name TEXT, title TEXT, type TEXT, \"current\" TEXT,"
    " connector_type INTEGER);"
    "CREATE TABLE output_channels (type_id INTEGER, channel_id INTEGER, pin TEXT);"
    "INSERT INTO symbols VALUES ('fan_channel', 'Fan', '', 0);"
    "INSERT INTO symbols VALUES ('pump_channel', 'Pump', '', 1);";

/// Offsets on page 1: alternateCyl 0, ignchmax 1, real_cylinder_order 2, fan_channel 3, pump_channel 4,
/// inj_stage2_start_tps 6, h0 16-23.
struct CbmvRig
{
    // The comma expression runs setUp() before edited is built from the symbol list, and device
    // then gets the same filled list. This works because dir, layout and registry are declared
    // above edited and already exist. setUp() must not touch a member declared further down.
    explicit CbmvRig(bool withH0 = true, CommandRequestBase* request = nullptr)
        : desc(CheckBoxMatrixViewer::getTestDesc()), edited((setUp(withH0), registry.m_allSymbols), &layout),
          device(registry.m_allSymbols, &layout), io(&sink, nullptr)
    {
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        // The bytes go in before the panel is created, so it starts on a known configuration.
        // Counts are stored less one: 3 and 3 mean four cylinders and four outputs. 255 names no
        // cylinder order, 0xFF puts fan and pump on none of the eight outputs, and a staging start
        // of 100 leaves staging off.
        unsigned char* page = edited.getRawBuffer(1);
        page[0] = 3;
        page[1] = 3;
        page[2] = 255;
        page[3] = 0xFF;
        page[4] = 0xFF;
        page[6] = 100;
        frame = new wxFrame(nullptr, wxID_ANY, "Injector outputs", wxPoint(0, 0), wxSize(1000, 900));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        // The two lambdas read connected and rpm at the moment the panel asks, so a test can
        // change either later. They hold this, so a rig must stay where it was built. Without a
        // request object of the caller, commands land in the recorder.
        panel = new CheckBoxMatrixViewer(desc.get(), &mgr, request ? request : &commands, &registry, frame,
                                         {[this] { return connected; }, [this] { return rpm; }});
        frame->GetSizer()->Add(panel, 1, wxEXPAND);
        frame->Show();
    }
    // The window goes first, while the manager, registry and callbacks that its panel uses still
    // exist. The database is closed before the member dir, which holds its file, is destroyed.
    ~CbmvRig()
    {
        close();
        mgr.UnregisterAll(false);
        registry.clear();
        OutputChannelSQL::closeDB();
    }
    // Destroy() on a frame only queues the deletion, and ProcessIdle() carries it out, so the
    // panel's destructor has run on return. Clearing frame lets the destructor call this again
    // after a test has closed the window. The panel pointer is not reset and must not be used
    // afterwards.
    void close()
    {
        if (!frame)
            return;
        frame->Destroy();
        wxTheApp->ProcessIdle();
        frame = nullptr;
    }
    // Registers a symbol on page 1 at the given byte offset. A count above 0 makes it an array, so
    // "h0" with offset 16 and count 8 takes bytes 16 to 23, one for each group.
    void add(const wxString& name, int offset, int count = 0)
    {
        auto* symbol = new Symbol();
        symbol->setName(name);
        symbol->setBasic(name, "", true, 1, offset);
        symbol->setType(false, 1, false);
        if (count > 0)
            symbol->setArray(true, 1, count, 1);
        registry.addSymbol(symbol);
    }
    // Runs from the member initialisers. It closes any database still open before DH_CONFIG moves
    // to this rig's own directory, then lays out the page and symbols that both models are built
    // from.
    void setUp(bool withH0)
    {
        OutputChannelSQL::closeDB();
        DirHelper::SetPath(DH_CONFIG, dir.path());
        EXPECT_TRUE(OutputChannelSQL::buildFromSql(dir.file(OutputChannelSQL::s_dbFilename), kCbmvDb));
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        add("alternateCyl", 0);
        add("ignchmax", 1);
        add("real_cylinder_order", 2);
        add("fan_channel", 3);
        add("pump_channel", 4);
        add("inj_stage2_start_tps", 6);
        if (withH0)
            add("h0", 16, 8);
    }
    // Writes straight into the edited page, past the manager, so the loading itself queues nothing
    // for sending, then has the binding refresh the panel. It needs a rig with "h0", because
    // without that symbol binding() is null.
    void load(std::initializer_list<std::pair<int, int>> bytes)
    {
        unsigned char* page = edited.getRawBuffer(1);
        for (auto [offset, value] : bytes)
            page[offset] = static_cast<unsigned char>(value);
        panel->binding()->update();
    }
    // Reads the stored mask through the manager, not the ticks on screen, so a test can tell a
    // written value from one that is only displayed.
    int mask(int group)
    {
        return static_cast<int>(mgr.getDataFromViewerModel(*registry.getSymbol("h0"), 0, group));
    }
    int value(const wxString& name)
    {
        return static_cast<int>(mgr.getDataFromViewerModel(*registry.getSymbol(name), 0, 0));
    }
    // SetValue() on a checkbox sends no event, so the box is flipped first and the event is then
    // fired by hand with the new state, as after a real click. deliver() lets the refresh that
    // follows run before the test looks.
    void click(int row, int column)
    {
        wxCheckBox* box = panel->matrix()->getObject(row, column);
        box->SetValue(!box->GetValue());
        outputpanel::fire(box, wxEVT_CHECKBOX, box->GetValue() ? 1 : 0);
        outputpanel::deliver();
    }
    // Works like click() but delivers nothing afterwards: the tests expect the command to have
    // been sent by the time the button's handler returns.
    void toggle(int row)
    {
        wxToggleButton* button = panel->matrix()->testButton(row);
        button->SetValue(!button->GetValue());
        outputpanel::fire(button, wxEVT_TOGGLEBUTTON, button->GetValue() ? 1 : 0);
    }
    // The event is fired by hand because SetValue() on the combo does not report a selection. A
    // refused "ON" shows in the combo going back to "OFF".
    void testing(const wxString& mode)
    {
        panel->testModeCombo()->SetValue(mode);
        outputpanel::fire(panel->testModeCombo(), wxEVT_COMBOBOX, mode == "ON" ? 1 : 0);
    }
    // Returns the texts of the recorded string commands in sending order and leaves out other
    // kinds of command. It stays empty when the rig was given a request object of its own, as in
    // the link test.
    std::vector<wxString> sent() const
    {
        std::vector<wxString> out;
        for (const StringCommand* c : commands.all<StringCommand>())
            out.push_back(c->text);
        return out;
    }
    wxColour pin(unsigned number) { return outputpanel::pinColour(panel->pins(), number); }

    DirHelper::Scope scope;
    TempDir dir;
    std::unique_ptr<CheckBoxMatrixDesc> desc;
    VEZADescriptor layout;
    SymbolMgr registry;
    STDataModelSerial edited;
    STDataModelSerial device;
    // This recorder sits behind the data manager and gets configuration traffic. The one named
    // commands gets what the panel requests itself, such as group tests, so a check must pick the
    // right one.
    RecordingSink sink;
    STDataIOSIPR io;
    STDataMgrFacade mgr;
    RecordingSink commands;
    PanelAnswers answers;
    bool connected = true;
    double rpm = 0;
    wxFrame* frame;
    CheckBoxMatrixViewer* panel;

    /// The link goes as the program reports it: the data manager hears it and tells its viewers.
    void loseLink()
    {
        // The panel's own connection query must already say no when the manager tells its viewers.
        // Reporting the link as up first makes the second report a change from up to down.
        connected = false;
        mgr.setLinkState(true, true);
        mgr.setLinkState(false, false);
    }
};

} // namespace

// Rows and outputs count from 0, so row 7 is the eighth group and output 7 has the bit value 128
// (1 shifted by 7). Later tests rely on the teal of row 2 and on pin 20 for output 3.
TEST(CheckBoxMatrixViewer, TheTestDescriptionNamesEightGroupsOnTheInjectorPins)
{
    const auto desc = CheckBoxMatrixViewer::getTestDesc();
    EXPECT_EQ(desc->m_symbolName, "h0");
    EXPECT_EQ(desc->m_panelTitle, "Injector outputs");
    ASSERT_EQ(desc->m_rowLabels.size(), 8u);
    EXPECT_EQ(desc->m_rowLabels[7], "InjGroup 7");
    EXPECT_EQ(desc->m_rowColours[2], "#008080");
    EXPECT_EQ(desc->m_pinNumbers[3], 20);
    EXPECT_EQ(desc->m_bitValues[7], 128);
    EXPECT_TRUE(desc->IsKindOf(wxCLASSINFO(CheckBoxMatrixDesc)));
}

TEST(CheckBoxMatrixViewer, MasksComeFromTheConfigurationAndAClickMovesTheOutputToOneGroup)
{
    CbmvRig rig;
    // Mask 5 is 1 + 4, which gives outputs 0 and 2 to group 0, and mask 8 gives output 3 to group
    // 2. Pins 7 and 8 therefore take the red of group 0 and pin 20 the teal of group 2.
    rig.load({{16 + 0, 5}, {16 + 2, 8}});
    CheckBoxMatrix* matrix = rig.panel->matrix();
    EXPECT_EQ(matrix->getValue(0), 5);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(matrix->getObject(0, c)->GetValue(), c == 0 || c == 2) << c;
    EXPECT_TRUE(cbmvNear(rig.pin(7), wxColour("#FF0000")));
    EXPECT_TRUE(cbmvNear(rig.pin(8), wxColour("#FF0000")));
    EXPECT_TRUE(cbmvNear(rig.pin(20), wxColour("#008080")));

    // Output 3 ticked for group 0 leaves group 2; the new masks go into the configuration and out at once.
    rig.click(0, 3);
    EXPECT_FALSE(matrix->getObject(2, 3)->GetValue());
    EXPECT_EQ(rig.mask(0), 13);
    EXPECT_EQ(rig.mask(2), 0);
    EXPECT_TRUE(rig.mgr.m_writingQueue.count("h0"));
    EXPECT_TRUE(cbmvNear(rig.pin(20), wxColour("#FF0000")));
    rig.click(0, 3);
    EXPECT_EQ(rig.mask(0), 5);
    EXPECT_TRUE(cbmvNear(rig.pin(20), wxColour("#FFFFFF")));

    // A configuration that no longer uses an output leaves its pin white.
    rig.load({{16 + 0, 1}});
    EXPECT_TRUE(cbmvNear(rig.pin(8), wxColour("#FFFFFF")));
    EXPECT_TRUE(cbmvNear(rig.pin(7), wxColour("#FF0000")));
    EXPECT_EQ(rig.value("real_cylinder_order"), 255) << "an order the row never showed is not written";
}

TEST(CheckBoxMatrixViewer, WithoutTheSymbolClicksColourPinsButNothingIsWritten)
{
    CbmvRig rig(false);
    EXPECT_EQ(rig.panel->binding(), nullptr);
    // Mask 4 gives output 2 to group 1, and the next line makes sure the click on group 0 ticks
    // the box rather than clearing it. Moving the output and colouring its pin thus work inside
    // the panel without any configuration value behind them. load() cannot be used here.
    rig.panel->setValue(1, 4);
    rig.panel->matrix()->setValue(0, 2, false);
    rig.click(0, 2);
    EXPECT_FALSE(rig.panel->matrix()->getObject(1, 2)->GetValue());
    EXPECT_TRUE(cbmvNear(rig.pin(8), wxColour("#FF0000")));
    EXPECT_TRUE(rig.mgr.m_writingQueue.empty());
}

TEST(CheckBoxMatrixViewer, EachOutputNamesItsUsersAndConflicts)
{
    CbmvRig rig;
    // Four cylinders with staging: outputs 0-3 are injectors, 4-7 staging; the fan on output 2 conflicts.
    rig.load({{6, 50}, {3, 0x20}});
    CheckBoxMatrix* matrix = rig.panel->matrix();
    const char* names[] = {"Injector 0", "Injector 1", "Injector 2 (CONFLICTED: Fan)",
                           "Injector 3", "Staging 0",  "Staging 1",
                           "Staging 2",  "Staging 3"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(matrix->usageText(i)->GetLabel(), names[i]) << i;
    EXPECT_EQ(matrix->usageText(2)->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(matrix->usageText(1)->GetForegroundColour(), wxColour(0, 0, 0));
    // A staging start of 100 frees outputs 4 to 7. Fan and pump, both 0x50, then meet on output 5
    // and conflict with each other although no injector is there, while output 4 has no user left.
    rig.load({{6, 100}, {3, 0x50}, {4, 0x50}});
    EXPECT_EQ(matrix->usageText(5)->GetLabel(), "Fan, Pump (CONFLICTED: Fan, Pump)");
    EXPECT_EQ(matrix->usageText(4)->GetLabel(), "(none)");
}

TEST(CheckBoxMatrixViewer, TheRealCylinderOrderIsShownWhenOutputsMatchCylindersAndWrittenBack)
{
    CbmvRig rig;
    // The upper half of the byte selects the order and the lower half the turn: 0x21 is order 2,
    // "1-3-2-4", at turn 1, so output 0 fires cylinder 1. The row is shown because alternateCyl
    // and ignchmax are both 3. Outputs past the fourth show "x".
    rig.load({{2, 0x21}});
    CheckBoxMatrix* matrix = rig.panel->matrix();
    ASSERT_TRUE(matrix->isRealCylinderOrderShown());
    EXPECT_EQ(matrix->cylOrderCombo()->GetStringSelection(), "1-3-2-4");
    EXPECT_EQ(matrix->cylinderText(0)->GetLabel(), "1");
    EXPECT_EQ(matrix->cylinderText(4)->GetLabel(), "x");

    wxCommandEvent right(wxEVT_BUTTON, ID_CBM_CYL_RIGHT_ROTATE_BUTTON);
    // One step to the right raises only the turn, 0x21 to 0x22, and output 0 moves on to cylinder
    // 3. The stored byte is checked before deliver(), so it must be written while the button event
    // is handled.
    matrix->GetEventHandler()->ProcessEvent(right);
    EXPECT_EQ(rig.value("real_cylinder_order"), 0x22);
    EXPECT_TRUE(rig.mgr.m_writingQueue.count("real_cylinder_order"));
    outputpanel::deliver();
    EXPECT_EQ(matrix->cylRotate(), 2) << "the refresh brings the stored turn back";
    EXPECT_EQ(matrix->cylinderText(0)->GetLabel(), "3");

    // A stored byte that names no order is kept by every write-back until the user picks one.
    rig.load({{2, 0xF3}});
    EXPECT_EQ(matrix->cylOrderCombo()->GetStringSelection(), "INVALID");
    // A click on a group writes the order along with the masks, which is how an unreadable byte
    // could be lost. 0xF3 has to come back whole, including its turn of 3.
    rig.click(0, 1);
    EXPECT_EQ(rig.value("real_cylinder_order"), 0xF3);

    // Six outputs for four cylinders: the row goes and the order it showed is no longer written.
    rig.load({{1, 5}, {2, 0x10}});
    EXPECT_FALSE(matrix->isRealCylinderOrderShown());
    EXPECT_FALSE(matrix->cylinderText(0)->IsShown());
    // The byte changes while the row is hidden, so a click that still wrote the order shown
    // earlier would replace 0x33.
    rig.load({{2, 0x33}});
    rig.click(0, 1);
    EXPECT_EQ(rig.value("real_cylinder_order"), 0x33);
}

TEST(CheckBoxMatrixViewer, TestingIsGuardedAndEveryGroupGoesOffAgain)
{
    // Each row lets exactly one guard fail: no link, an engine turning at 650, or the user
    // answering no. The first two answer yes, so their refusal cannot come from the prompt. Each
    // case gets a fresh rig, so no state carries over.
    struct Refused
    {
        bool connected;
        double rpm;
        int answer;
    } refused[] = {{false, 0, wxYES}, {true, 650, wxYES}, {true, 0, wxNO}};
    for (const Refused& r : refused)
    {
        CbmvRig rig;
        rig.connected = r.connected;
        rig.rpm = r.rpm;
        rig.answers.answer = r.answer;
        rig.testing("ON");
        EXPECT_FALSE(rig.panel->isTesting());
        EXPECT_EQ(rig.panel->testModeCombo()->GetValue(), "OFF");
        EXPECT_FALSE(rig.panel->matrix()->testButton(0)->IsShown());
        EXPECT_TRUE(rig.sent().empty());
    }

    CbmvRig rig;
    rig.testing("ON");
    ASSERT_TRUE(rig.panel->isTesting());
    EXPECT_TRUE(rig.panel->matrix()->testButton(7)->IsShown());
    // The digit after "h" is the group itself for off and the group plus 8 for on: group 7 gives f
    // (15) and then 7, and group 2 gives a (10). Group 2 is left on for the steps below.
    rig.toggle(7);
    rig.toggle(7);
    rig.toggle(2);
    EXPECT_EQ(rig.sent(), (std::vector<wxString>{"Manmdhf0bye", "Manmdh70bye", "Manmdha0bye"}));

    // The engine starts: a group is not switched on and its button does not stay pressed.
    rig.rpm = 800;
    rig.toggle(4);
    EXPECT_EQ(rig.sent().size(), 3u);
    EXPECT_FALSE(rig.panel->matrix()->testButton(4)->GetValue());
    EXPECT_EQ(rig.panel->matrix()->testButton(4)->GetLabel(), "OFF");
    rig.rpm = 0;

    // Mode off switches the group still on off and releases its hidden button.
    rig.testing("OFF");
    EXPECT_EQ(rig.sent().back(), "Manmdh20bye");
    EXPECT_EQ(rig.sent().size(), 4u);
    EXPECT_FALSE(rig.panel->matrix()->testButton(2)->GetValue());
    EXPECT_FALSE(rig.panel->isTesting());

    // Link loss ends testing with the group off.
    rig.testing("ON");
    rig.toggle(0);
    rig.loseLink();
    EXPECT_EQ(rig.sent().back(), "Manmdh00bye");
    EXPECT_FALSE(rig.panel->isTesting());
    EXPECT_EQ(rig.panel->testModeCombo()->GetValue(), "OFF");
    EXPECT_FALSE(rig.panel->matrix()->testButton(0)->GetValue());

    // Closing in testing mode switches the running tests off.
    rig.connected = true;
    rig.testing("ON");
    rig.toggle(5);
    rig.toggle(1);
    // Emptying the recorder leaves only what closing sends. The groups go off in row order, 1
    // before 5, although 5 was pressed first. The recorder belongs to the rig, so it can still be
    // read once the window is gone.
    rig.commands.commands.clear();
    rig.close();
    EXPECT_EQ(rig.sent(), (std::vector<wxString>{"Manmdh10bye", "Manmdh50bye"}));
}

namespace {

/// The rig with firmware 1.4.0 in the registry, its header and a description whose "h0" the files fill.
struct CbmvImportRig : CbmvRig
{
    // The base rig, window included, is complete before this body runs. The description places
    // "h0" at byte 16 with eight one-byte cells, just where the rig's symbol lies, and the serial
    // number and version match the header lines of kCbmvFile.
    CbmvImportRig()
    {
        const wxString projects = dir.path() + "/projects";
        wxFileName::Mkdir(projects + "/firmware_1.4.0", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        dir.write("projects/firmware_1.4.0/global.h", "struct config_t {\n    uint8_t alternateCyl;\n};\n");
        dir.write("quorDesk-k7-1.4.0.ini", "[MegaTune]\nsignature = \"QK7 1.4.0\"\n\n[Constants]\npage = 1\n"
                                           "h0 = array, U08, 16, [8], \"\", 1, 0, 0, 255, 0\n");
        DirHelper::SetPath(DH_PROJECTS, projects);
        DirHelper::SetPath(DH_FW_DESC, projects);
        firmware.setSerialNumber("v1_77");
        firmware.setFirmwareVersion("1.4.0");
        QuorContextHelper::setObject("FirmwareInfo", &firmware);
        // Masks 1 and 2 are the state that expectUnchanged() looks for. The queue is emptied so
        // that any later entry comes from the import, and the manager is put online so that an
        // empty recorder means more than a missing link.
        load({{16 + 0, 1}, {16 + 1, 2}});
        mgr.m_writingQueue.clear();
        mgr.m_online = true;
    }
    bool drop(const wxString& path)
    {
        wxArrayString names;
        names.Add(path);
        return panel->dropFiles(names);
    }
    // Groups 0, 1 and 7 are the telling ones: kCbmvFile would turn their masks 1, 2 and 0 into 5,
    // 0 and 128. An empty queue and recorder show that nothing waits or was sent either.
    void expectUnchanged()
    {
        EXPECT_EQ(mask(0), 1);
        EXPECT_EQ(mask(1), 2);
        EXPECT_EQ(mask(7), 0);
        EXPECT_TRUE(mgr.m_writingQueue.empty());
        EXPECT_TRUE(sink.commands.empty());
    }
    QuorContextHelper::Scope context;
    FirmwareInfo firmware;
};

const char* kCbmvFile = "#Version: 1.4.0\n#SerialNumber: v1_77\nh[0]=05 00 08 00 00 00 00 80\n";

} // namespace

TEST(CheckBoxMatrixViewerImport, ADroppedFileFillsTheEditedCopyAndNothingIsSentBeforeSend)
{
    CbmvImportRig rig;
    rig.mgr.m_online = true;
    EXPECT_TRUE(rig.drop(rig.dir.write("groups.txt", kCbmvFile)));
    const int expected[] = {5, 0, 8, 0, 0, 0, 0, 128};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rig.mask(i), expected[i]) << i;
    EXPECT_TRUE(rig.sink.commands.empty()) << "the import sends nothing";
    EXPECT_TRUE(rig.mgr.m_writingQueue.count("h0")) << "the imported groups wait for Send";
    EXPECT_TRUE(rig.answers.asked.empty());
    // The masks above were read from the configuration, while the boxes follow only when the
    // queued refresh is delivered. The recorder is checked again afterwards because a refresh must
    // not send the groups either.
    outputpanel::deliver();
    EXPECT_EQ(rig.panel->matrix()->getValue(7), 128) << "the refresh shows the imported groups";
    EXPECT_TRUE(rig.panel->matrix()->getObject(2, 3)->GetValue());
    EXPECT_TRUE(rig.sink.commands.empty());
    rig.panel->writeData();
    EXPECT_FALSE(rig.sink.commands.empty()) << "Send writes them";
}

TEST(CheckBoxMatrixViewerImport, FilesThatCannotBeUsedAreReportedOrIgnoredAndChangeNothing)
{
    CbmvImportRig rig;
    // taken is what dropFiles() returns, and reported says whether a message appeared. A wrong
    // number of files or a missing file is not taken; a file with another extension, even one
    // differing only in case, is taken but silently ignored; bad content is taken and reported.
    struct Case
    {
        const char* what;
        std::vector<wxString> names;
        bool taken;
        bool reported;
        /// Words the box must hold: the refused line's file and line, and why.
        std::vector<wxString> told = {};
    } cases[] = {
        {"two files",
         {rig.dir.write("a.quorcfg", kCbmvFile), rig.dir.write("b.quorcfg", kCbmvFile)},
         false,
         false},
        {"a missing file", {rig.dir.file("missing.quorcfg")}, false, false},
        {"capital extension", {rig.dir.write("c.QUORCFG", kCbmvFile)}, true, false},
        {"another kind", {rig.dir.write("d.msq", "<msq/>")}, true, false},
        {"a cell that is no byte",
         {rig.dir.write("e.quorcfg", "#Version: 1.4.0\nh[0]=05 00 ZZ 00 00 00 00 80\n")},
         true,
         true},
        {"no table for the matrix",
         {rig.dir.write("f.quorcfg", "#Version: 1.4.0\n#SerialNumber: v1_77\n")},
         true,
         true},
        {"a table of another size",
         {rig.dir.write("g.quorcfg", "#Version: 1.4.0\n#SerialNumber: v1_77\nh[0]=05 01\n")},
         true,
         true},
        // The judge of every line: the import took the later row, or the row beside a line nothing takes.
        {"the row given twice",
         {rig.dir.write("twice.quorcfg", std::string(kCbmvFile) + "h[0]=07 00 08 00 00 00 00 80\n")},
         true,
         true,
         {"twice.quorcfg:4: given twice: ", "table line \"h[0]\" (line 3) gives it"}},
        {"a line of a table the firmware has not",
         {rig.dir.write("other.quorcfg", std::string(kCbmvFile) + "q[0]=01 02 03 04\n")},
         true,
         true,
         {"other.quorcfg: q[0] (line 4): firmware 1.4.0 has no table of that name"}},
        {"a page line over the row",
         {rig.dir.write("over.quorcfg", std::string(kCbmvFile) + "page1[10]=07 00 08 00 00 00 00 80\n")},
         true,
         true,
         {"over.quorcfg:4: given twice: cell 1 \"07\" of page line \"page1[10]\" gives page 1 byte 10, which "
          "table line \"h[0]\" (line 3) gives too"}},
    };
    // All cases share one rig, so each must leave the configuration as it found it for the next.
    // In the page line case the offset is hexadecimal: page1[10] starts at byte 16, the first byte
    // of "h0", and so collides with the table row.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        rig.answers.asked.clear();
        wxArrayString names;
        for (const wxString& n : c.names)
            names.Add(n);
        EXPECT_EQ(rig.panel->dropFiles(names), c.taken);
        EXPECT_EQ(rig.answers.asked.size(), c.reported ? 1u : 0u);
        for (const wxString& words : c.told)
            EXPECT_TRUE(!rig.answers.asked.empty() && rig.answers.asked[0].Contains(words))
                << words << "\n in: " << (rig.answers.asked.empty() ? wxString() : rig.answers.asked[0]);
        // A refresh still queued could alter the panel or the queue, so it is delivered before the
        // check.
        outputpanel::deliver();
        rig.expectUnchanged();
    }
}

namespace {

/// The real device controller on a pty to the simulated ECU.
class CbmvLink : public OutputLinkTest
{
};

} // namespace

TEST_F(CbmvLink, AGroupSwitchedOnReachesTheEcuAndClosingThePanelSwitchesItOff)
{
    connect();
    // The panel's commands go to the device controller here instead of the recorder, so the
    // outcome is read from the simulated ECU.
    CbmvRig rig(true, m_windowRequests.get());
    rig.connected = true;
    rig.testing("ON");
    ASSERT_TRUE(rig.panel->isTesting());
    rig.toggle(6);
    rig.toggle(3);
    // Both switch-on commands must have arrived before the window closes, so that the two that
    // follow can only come from closing. Groups 6 and 3 give e and b when switched on, and then go
    // off in row order, 3 before 6.
    ASSERT_TRUE(ecuRecorded(2));
    rig.close();
    ASSERT_TRUE(ecuRecorded(4));
    std::vector<std::string> tests = m_ecu.outputTests();
    EXPECT_EQ(tests, (std::vector<std::string>{"he0", "hb0", "h30", "h60"}));
}
