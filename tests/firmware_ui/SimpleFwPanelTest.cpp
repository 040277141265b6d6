// The firmware selection panel and dialog and their sensor patch choosers over a real store and patch
// folders in a temporary program folder, under Xvfb: modes, table variants into items, restrictions,
// package names, the shared descriptor table, cascades, the outside-patch warning and "gui.cfg" keys; and
// the dialog as the firmware transfers and the project wizard run it.
#include "firmware/ui/SimpleFwPanel.h"

#include "common/DirHelper.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/ui/FirmwareChoice.h"
#include "tests/firmware_ui/FirmwareUiTestSupport.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>

#include <gtest/gtest.h>

namespace {

// The degree sign is spelled as its two UTF-8 bytes and read through FromUTF8, so the result does
// not depend on the encoding of this source or the locale. A hex digit typed straight after the
// last escape would be swallowed by it.
const wxString kC = wxString::FromUTF8("C\xC2\xB0");
const wxString kF = wxString::FromUTF8("F\xC2\xB0");

// Each test gets its own store of releases and patches, built on disk before the first panel
// exists. The panels scan these folders themselves, so a test changes what they offer by adding or
// removing folders.
class SimpleFwPanelTest : public ::testing::Test
{
protected:
    // The initialiser list names just the frame, yet root is ready for the body: members are built
    // in the order they are declared, and root stands before frame.
    SimpleFwPanelTest() : frame(new wxFrame(nullptr, wxID_ANY, "host"))
    {
        DirHelper::SetPath(DH_PROJECTS, root.file("projects"));
        DirHelper::SetPath(DH_PROGRAM, root.file("program"));
        wxFileName::Mkdir(root.file("projects"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // Text order would put 1.2.9 above 1.2.31. The pair is in the store so that a list sorted
        // as text fails the "newest first" expectations.
        for (const char* release :
             {"firmware_1.1.40", "firmware_1.1.60", "firmware_1.2.9", "firmware_1.2.31", "zelta_1.0.5"})
            wxFileName::Mkdir(root.file(wxString("projects/") + release), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // The tests look at which image names exist, not at their content. Releases 1.1.40 and
        // 1.1.60 have a 16x14 image for the HEX boot type, 1.2.31 has one for UHEX alone, and
        // 1.2.9 has none.
        touch("projects/firmware_1.1.40/my_make.16x14/quor.hex");
        touch("projects/firmware_1.1.60/my_make.16x14/quor.hex");
        touch("projects/firmware_1.2.31/my_make.16x14/quor.uhex");
        // The names carry the whole description of a patch: an optional "ptc", the two references
        // and the unit. Both kinds have NTC, PTC and one name without "_Celsius", which is the
        // Fahrenheit form, so every chooser has something to filter.
        for (const char* patch :
             {"matfactor/airXfactor_2252_256_Celsius.air", "matfactor/airXfactorptc_aref260_425_Celsius.air",
              "matfactor/airXfactor_2252_300.air", "coolantfactor/cltfactor_2252_256_Celsius.clt",
              "coolantfactor/cltfactor_3000_256_Celsius.clt",
              "coolantfactor/cltfactorptc_aref260_425_Celsius.clt", "coolantfactor/cltfactor_2252_256.clt"})
            touch(wxString("program/") + patch);
    }
    // Panels still alive are children of the frame and go with it; wx queues a top-level window
    // for deletion at idle time instead of deleting it here. The descriptor table is static, so
    // without the cleanup its records of this temporary folder would reach the next test.
    ~SimpleFwPanelTest() override
    {
        frame->Destroy();
        FwDesc::cleanup();
    }

    // Makes the folder chain first, since the write needs its parent to exist:
    // "program/matfactor/a.air" first makes "program/matfactor", then a file holding one
    // character.
    void touch(const wxString& relative)
    {
        wxFileName::Mkdir(wxFileName(root.file(relative)).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        root.write(relative, "x");
    }
    static FirmwareInfo device(int kind, const wxString& version, int bootType = ECUInfo::BOOT_HEX)
    {
        FirmwareInfo info;
        info.setDevice(kind);
        info.setFirmwareVersion(version);
        info.setBootType(bootType);
        return info;
    }
    // Picks an entry as a user would. SetSelection sends no event in wx, so the panel's cascade
    // would not run without the event built here. The search is case sensitive, and a failed
    // ASSERT leaves just this helper: the calling test goes on with the old selection.
    static void choose(wxComboBox* combo, const wxString& text)
    {
        ASSERT_NE(wxNOT_FOUND, combo->FindString(text, true)) << text;
        combo->SetSelection(combo->FindString(text, true));
        wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
        event.SetEventObject(combo);
        event.SetString(text);
        event.SetInt(combo->GetSelection());
        combo->GetEventHandler()->ProcessEvent(event);
    }
    // SetValue on a radio button is silent too, so the event that makes the panel react is sent by
    // hand after the value is set, in the order a real click has.
    static void click(wxRadioButton* radio)
    {
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
        event.SetEventObject(radio);
        event.SetInt(1);
        radio->GetEventHandler()->ProcessEvent(event);
    }
    // Keeps the order of the list, so a comparison with the result checks the sorting as well as
    // the content.
    static std::vector<wxString> entries(wxComboBox* combo)
    {
        std::vector<wxString> out;
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            out.push_back(combo->GetString(i));
        return out;
    }
    // Meant for a manager that has a row. The row is looked up at each call, so tests that change
    // the version get the row valid after that change.
    static PatchUiDesc* lastRow(PatchManagger* manager) { return manager->row(manager->lastLineId()); }

    UiFolders folders;
    TempDir root;
    // Collects the message boxes the panel raises, so that tests compare caption and text, and
    // count them, without a box waiting for an answer.
    ScriptedPrompter prompter;
    wxFrame* frame;
};

// Runs the same device through four mode numbers. Mode 3 locks the device, version and table
// choosers and has no web tool button; 0, 1 and 7 leave them open, and 7 shows that a mode without
// a title of its own still gives a working dialog.
TEST_F(SimpleFwPanelTest, DialogModes)
{
    struct Case
    {
        int mode;
        const char* title;
        bool locked;
    };
    const Case cases[] = {{0, "Firmware verify", false},
                          {1, "Firmware upload", false},
                          {3, "Firmware patch upload", true},
                          {7, "", false}};
    const FirmwareInfo k7 = device(ECUInfo::DEVICE_K7, "1.2.31");
    for (const Case& c : cases)
    {
        SimpleFwDlg dialog(frame, c.mode, k7);
        dialog.Init(&k7);
        EXPECT_EQ(c.title, dialog.GetTitle()) << c.mode;
        SimpleFwPanel* panel = dialog.panel();
        EXPECT_EQ(!c.locked, panel->deviceCombo()->IsEnabled()) << c.mode;
        EXPECT_EQ(!c.locked, panel->versionCombo()->IsEnabled()) << c.mode;
        EXPECT_EQ(!c.locked, panel->tableCombo()->IsEnabled()) << c.mode;
        // Here the control's existence is tested, not its enabled state: FindWindow gives null
        // when the mode did not create it.
        EXPECT_EQ(!c.locked, panel->FindWindow(SimpleFwPanel::ID_WEBTOOL) != nullptr) << c.mode;
        EXPECT_TRUE(panel->patchAreaShown()) << "the patch area works in every mode";
        EXPECT_EQ("k7", panel->deviceCombo()->GetValue());
        EXPECT_EQ("1.2.31", panel->versionCombo()->GetValue()) << "the device's own version is preselected";
        EXPECT_NE(nullptr, dialog.FindWindow(wxID_OK));
        EXPECT_NE(nullptr, dialog.FindWindow(wxID_CANCEL));
    }
}

TEST_F(SimpleFwPanelTest, TableVariantsChooseTheBuildOfTheItemsAndTheRecord)
{
    // 1.0.0 has no folder in the store, which makes the selection fall to the newest release
    // instead of the device's own.
    const FirmwareInfo k7 = device(ECUInfo::DEVICE_K7, "1.0.0");
    // Created with new and not deleted here, because the frame as parent owns it.
    SimpleFwPanel* panel = new SimpleFwPanel(frame, k7, false);
    panel->Init(&k7);
    EXPECT_EQ((std::vector<wxString>{"1.2.31", "1.2.9", "1.1.60", "1.1.40"}), entries(panel->versionCombo()))
        << "newest first; a version not in the store keeps the newest selected";

    const wxString projects = DirHelper::GetPath(DH_PROJECTS, true);
    const wxString separ = DirHelper::Separ();
    struct Case
    {
        const char* version;
        std::vector<wxString> variants;
        const char* variant;
        wxString base;
        bool use16x14;
    };
    // The variant names depend on the release, and so does their meaning: on 1.1.60 "non-PS2"
    // leads to the my_make.16x14 folder and "PS2" to the release folder itself, while 1.1.40 calls
    // the same two builds 16X14 and 12X12. Release 1.2.31 has a my_make.16x14 folder too, but its
    // image is a .uhex and this device boots HEX, so the base stays the release folder.
    const std::vector<Case> cases = {
        {"1.1.60", {"non-PS2", "PS2"}, "non-PS2", "firmware_1.1.60" + separ + "my_make.16x14" + separ, true},
        {"1.1.60", {"non-PS2", "PS2"}, "PS2", "firmware_1.1.60" + separ, false},
        {"1.1.40", {"16X14", "12X12"}, "16X14", "firmware_1.1.40" + separ + "my_make.16x14" + separ, true},
        {"1.1.40", {"16X14", "12X12"}, "12X12", "firmware_1.1.40" + separ, false},
        {"1.2.9", {"PS2"}, "PS2", "firmware_1.2.9" + separ, false},
        {"1.2.31", {"PS2"}, "PS2", "firmware_1.2.31" + separ, false},
    };
    for (const Case& c : cases)
    {
        choose(panel->versionCombo(), c.version);
        EXPECT_EQ(c.variants, entries(panel->tableCombo())) << c.version << " fills from its own release";
        choose(panel->tableCombo(), c.variant);
        // The array holds plain pointers, so the owner passed along has to live as long as the
        // items are read.
        FirmwareConfigItemArray items;
        FirmwareConfigItemOwner owner;
        panel->getFirmwareConfigItemArray(items, &owner);
        ASSERT_GE(items.size(), 2u) << c.version;
        EXPECT_EQ("Base", items[0]->m_name);
        EXPECT_EQ(projects + c.base, items[0]->m_value) << c.version << " " << c.variant;
        EXPECT_EQ("Hex file", items[1]->m_name);
        EXPECT_EQ("quor.hex", items[1]->m_value);
        // Compares pointers, not text: the image has to hang on the very Base item of this array.
        // Its full path is thus the base plus "quor.hex", and moving the base moves the image with
        // it.
        EXPECT_EQ(items[0], items[1]->m_relativeTo);
        FwPath* record = panel->GetFwPath();
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.use16x14, record->m_use16x14) << c.version << " " << c.variant;
    }
    // A release that is not in the store gives null, so callers have to test the result before
    // use.
    EXPECT_EQ(nullptr, panel->GetFwPath("k7", "9.9.9"));
}

// Two devices at the edges of the store: one with a release but neither table variants nor sensor
// patches, and one with no release at all.
TEST_F(SimpleFwPanelTest, ZeltaHidesTablesAndPatches)
{
    const FirmwareInfo zelta = device(ECUInfo::DEVICE_ZELTA, "1.0.5", ECUInfo::BOOT_CHEX2);
    SimpleFwPanel* panel = new SimpleFwPanel(frame, zelta, false);
    panel->Init(&zelta);
    EXPECT_EQ((std::vector<wxString>{"zelta"}), entries(panel->deviceCombo()));
    EXPECT_FALSE(panel->tableCombo()->IsShown());
    EXPECT_FALSE(panel->patchAreaShown());
    FirmwareConfigItemArray items;
    panel->getFirmwareConfigItemArray(items);
    // Exactly Base and the image: with the patch area hidden no coolant or air item may follow.
    // The image name comes from the boot type, here BOOT_CHEX2 giving "zelta.chex2".
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ("zelta.chex2", items[1]->m_value);

    // No folder in the store belongs to this device, so its device list is empty and asking for
    // items must leave the caller's array as it was.
    const FirmwareInfo other = device(ECUInfo::DEVICE_MODBUS, "1.0.5");
    SimpleFwPanel* none = new SimpleFwPanel(frame, other, false);
    none->Init(&other);
    EXPECT_TRUE(none->deviceCombo()->IsListEmpty());
    FirmwareConfigItemArray untouched;
    none->getFirmwareConfigItemArray(untouched);
    EXPECT_TRUE(untouched.empty());
}

TEST_F(SimpleFwPanelTest, VersionDecidesTheTemperatureUnitOfEachChooser)
{
    // Both releases are made before the panel, because a panel lists what its last scan found; a
    // folder added later would need RefreshLists.
    wxFileName::Mkdir(root.file("projects/firmware_1.1.52"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(root.file("projects/firmware_1.1.49"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const FirmwareInfo k7 = device(ECUInfo::DEVICE_K7, "1.1.52");
    SimpleFwPanel* panel = new SimpleFwPanel(frame, k7, false);
    panel->Init(&k7);
    struct Case
    {
        const char* version;
        wxString clt;
        wxString air;
    };
    // The two kinds change unit at different releases. Coolant is Fahrenheit at 1.1.49 and Celsius
    // at 1.1.52; air is still Fahrenheit at 1.1.52 and Celsius at 1.1.60. So 1.1.52 is the case
    // that catches a shared rule for both.
    const Case cases[] = {{"1.1.52", kC, kF}, {"1.1.60", kC, kC}, {"1.1.49", kF, kF}};
    for (const Case& c : cases)
    {
        choose(panel->versionCombo(), c.version);
        // Compares the whole list, so offering the other unit as a second entry fails as well.
        EXPECT_EQ(std::vector<wxString>{c.clt}, entries(lastRow(panel->cltPatchMgr())->tempCombo()))
            << c.version;
        EXPECT_EQ(std::vector<wxString>{c.air}, entries(lastRow(panel->airPatchMgr())->tempCombo()))
            << c.version;
    }
}

TEST_F(SimpleFwPanelTest, SelectFirmwareTakesOnlyReleasePackageNames)
{
    const FirmwareInfo k7 = device(ECUInfo::DEVICE_K7, "1.2.9");
    SimpleFwPanel* panel = new SimpleFwPanel(frame, k7, false);
    panel->Init(&k7);
    // None of these paths exists on disk as far as the test is concerned: the name decides.
    // Refused are an upper-case extension, a two-digit first number, something after ".zip" and a
    // name without the device in front.
    const std::pair<const char*, bool> cases[] = {
        {"/tmp/dl/k7_firmware_1.2.31.zip", true},   {"/tmp/dl/k7_firmware_1.2.31.ZIP", false},
        {"/tmp/dl/k7_firmware_12.2.31.zip", false}, {"/tmp/dl/k7_firmware_1.2.31.zip.part", false},
        {"/tmp/dl/firmware_1.2.31.zip", false},
    };
    for (const auto& c : cases)
    {
        // Puts the old version back before each name. Otherwise the 1.2.31 taken by the first case
        // would still be selected when the refused names are checked.
        choose(panel->versionCombo(), "1.2.9");
        EXPECT_EQ(c.second, panel->SelectFirmware(c.first)) << c.first;
        EXPECT_EQ(c.second ? "1.2.31" : "1.2.9", panel->versionCombo()->GetValue()) << c.first;
    }
}

// The descriptor table is shared by all panels and emptied when one of them ends. The test keeps
// one panel alive past that moment and checks that its next scan fills the table again for its own
// device.
TEST_F(SimpleFwPanelTest, APanelOutlivingAnotherStillScansItsDevice)
{
    const FirmwareInfo k7 = device(ECUInfo::DEVICE_K7, "1.2.31", ECUInfo::BOOT_UHEX);
    SimpleFwPanel* survivor = new SimpleFwPanel(frame, k7, false);
    survivor->Init(&k7);
    {
        SimpleFwPanel* other = new SimpleFwPanel(frame, k7, false);
        other->Init(&k7);
        // Destroy on a child window deletes it at once, unlike on a frame, so the table can be
        // checked on the next line without running the event loop.
        other->Destroy();
    }
    EXPECT_TRUE(FwDesc::FwDescriptorHash.empty()) << "the other panel's end empties the shared table";
    // A release newer than the selected one: the refreshed list has to start with 1.3.0 while the
    // selection stays on 1.2.31.
    wxFileName::Mkdir(root.file("projects/firmware_1.3.0"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    survivor->RefreshLists();
    EXPECT_EQ((std::vector<wxString>{"1.3.0", "1.2.31", "1.2.9", "1.1.60", "1.1.40"}),
              entries(survivor->versionCombo()));
    EXPECT_EQ("1.2.31", survivor->versionCombo()->GetValue()) << "the chosen version stays";
    EXPECT_TRUE(survivor->patchAreaShown());
    FwPath* record = survivor->GetFwPath();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ("quor.uhex", record->m_filename);
    EXPECT_EQ(1, record->m_table) << "the 16x14 build is found under the boot type's image name";
}

// Follows one panel through a whole session, each step building on the state left by the one
// before, so the order matters. It covers preset, choice, switch of sensor type, patches set from
// outside, the resulting items and what the next panel finds in the config.
TEST_F(SimpleFwPanelTest, PatchChoosersPresetCascadeAndRemember)
{
    const FirmwareInfo k7 = device(ECUInfo::DEVICE_K7, "1.2.31", ECUInfo::BOOT_UHEX);
    auto* panel = new SimpleFwPanel(frame, k7, false);
    panel->Init(&k7);
    PatchManagger* clt = panel->cltPatchMgr();
    PatchManagger* air = panel->airPatchMgr();
    // The extension is also the tail of the config key: sensor type and extension together give
    // "last_patch_NTC_cclt" or "last_patch_PTC_cclt", so each kind remembers one patch per sensor
    // type.
    EXPECT_EQ("cclt", clt->m_extension);
    EXPECT_EQ("cair", air->m_extension);
    // One row stands for all coolant files; sensor type, references and unit are filters inside
    // it, not rows of their own.
    ASSERT_EQ(1u, clt->rowCount());
    PatchUiDesc* row = lastRow(clt);
    EXPECT_EQ("NTC", row->sensorTypeCombo()->GetValue());
    EXPECT_EQ("2252", row->rRefCombo()->GetValue());
    EXPECT_EQ("256", row->aRefCombo()->GetValue());
    EXPECT_FALSE(row->rRefCombo()->IsEnabled()) << "a row is off until chosen";
    // The combos already show a full preset, but they count for nothing until the row's radio is
    // on: no patch may be reported yet.
    EXPECT_EQ(nullptr, clt->GetPatch());

    click(clt->lastRadio());
    EXPECT_TRUE(row->rRefCombo()->IsEnabled());
    EXPECT_TRUE(row->sensorTypeCombo()->IsEnabled()) << "two sensor types to choose from";
    ASSERT_NE(nullptr, clt->GetPatch());
    EXPECT_EQ("cltfactor_2252_256_Celsius", FirmwareStore::PatchName(*clt->GetPatch()));

    // Only one Celsius NTC file has 3000 as its first number, cltfactor_3000_256_Celsius, so this
    // single choice is enough to settle the patch.
    choose(row->rRefCombo(), "3000");
    EXPECT_EQ("cltfactor_3000_256_Celsius", FirmwareStore::PatchName(*clt->GetPatch()));
    // Nothing remembered for PTC: the coolant default names the NTC patch, so the row shows NTC again.
    choose(row->sensorTypeCombo(), "PTC");
    EXPECT_EQ("cltfactor_2252_256_Celsius", FirmwareStore::PatchName(*clt->GetPatch()));
    // Writes the key behind the panel's back. The next switch to PTC finds it without a new Init,
    // which shows that the remembered patch is read at the moment the type changes.
    ConfigHelper2::getConfig(1)->saveValue("/dialogcontentlayouts/SimpleFwPanel", "last_patch_PTC_cclt",
                                           "cltfactorptc_aref260_425_Celsius");
    choose(row->sensorTypeCombo(), "PTC");
    EXPECT_EQ((std::vector<wxString>{"425"}), entries(row->rRefCombo()));
    EXPECT_EQ("cltfactorptc_aref260_425_Celsius", FirmwareStore::PatchName(*clt->GetPatch()));
    click(clt->noneRadio());
    EXPECT_EQ(nullptr, clt->GetPatch());
    // Turns the row on again so that a patch is chosen before the foreign one arrives. With none
    // chosen already, the wait for a null patch below would pass without proving anything.
    click(clt->lastRadio());

    // A patch from outside the row cannot show: warned, and the kind ends with none.
    PatchDesc foreign;
    // The name gives RRef first and ARef second: 425 and 999, with no "ptc" and hence NTC. The
    // warning prints them the other way round, ARef = 999 and then RRef = 425.
    ASSERT_TRUE(foreign.ParseFileNameStr("cltfactor_425_999_Celsius"));
    panel->SetPatchDesc(&foreign);
    ASSERT_EQ(1u, prompter.boxes.size());
    EXPECT_EQ("Warning", prompter.boxes[0].caption);
    EXPECT_EQ("The selected firmware does not support this patch:\n" + kC +
                  ", Coec = NTC, ARef = 999, RRef = 425",
              prompter.boxes[0].text);
    // The box is up when SetPatchDesc returns, but the switch to none arrives through the event
    // loop, so it is waited for instead of being checked at once.
    ASSERT_TRUE(runEventLoopUntil([&] { return clt->GetPatch() == nullptr; }));
    EXPECT_TRUE(clt->noneRadio()->GetValue());

    PatchDesc known;
    // No "_Celsius" in the name means Fahrenheit, a unit release 1.2.31 does not offer. The
    // references 3000 and 256 are matched under Celsius instead, and the count of boxes below
    // stays at the one from the foreign patch.
    ASSERT_TRUE(known.ParseFileNameStr("cltfactor_3000_256"));
    panel->SetPatchDesc(&known);
    ASSERT_TRUE(runEventLoopUntil([&] { return clt->GetPatch() != nullptr; }));
    EXPECT_EQ("cltfactor_3000_256_Celsius", FirmwareStore::PatchName(*clt->GetPatch()))
        << "a Fahrenheit patch shows its references under the only unit offered";
    EXPECT_EQ(1u, prompter.boxes.size());

    click(air->lastRadio());
    ASSERT_NE(nullptr, air->GetPatch());
    EXPECT_EQ("airXfactor_2252_256_Celsius", FirmwareStore::PatchName(*air->GetPatch()));

    FirmwareConfigItemArray items;
    panel->getFirmwareConfigItemArray(items);
    // Base, image, coolant and air in that order; the positions are used as indexes below.
    ASSERT_EQ(4u, items.size());
    EXPECT_EQ("Coolant file", items[2]->m_name);
    EXPECT_EQ("coolantfactor" + DirHelper::Separ() + "cltfactor_3000_256_Celsius.clt", items[2]->m_value);
    EXPECT_EQ("Air file", items[3]->m_name);

    // Deleted directly, which also takes it off the frame's list of children, so the frame will
    // not delete it a second time. The keys are read after this point, and the default "missing"
    // tells an unwritten key from a wrong one.
    delete panel;
    ConfigBase* gui = ConfigHelper2::getConfig(1);
    EXPECT_EQ("cltfactor_3000_256_Celsius",
              gui->getValue("/dialogcontentlayouts/SimpleFwPanel", "last_patch_NTC_cclt", "missing"));
    EXPECT_EQ("airXfactor_2252_256_Celsius",
              gui->getValue("/dialogcontentlayouts/SimpleFwPanel", "last_patch_NTC_cair", "missing"));

    // The next panel presets its rows from what was remembered.
    auto* again = new SimpleFwPanel(frame, k7, false);
    again->Init(&k7);
    // 3000 is not the built-in preset, which is 2252, so this value can have come from the config
    // alone.
    EXPECT_EQ("3000", lastRow(again->cltPatchMgr())->rRefCombo()->GetValue());
}

TEST_F(SimpleFwPanelTest, AnEmptyPatchFolderGivesNoPatchRow)
{
    // Has to happen before the panel is made, so that its scan finds no coolant file. The air
    // folder stays, to show that one empty kind does not take the other's row away.
    wxFileName::Rmdir(root.file("program/coolantfactor"), wxPATH_RMDIR_RECURSIVE);
    const FirmwareInfo k7 = device(ECUInfo::DEVICE_K7, "1.2.31");
    auto* panel = new SimpleFwPanel(frame, k7, false);
    panel->Init(&k7);
    EXPECT_EQ(0u, panel->cltPatchMgr()->rowCount());
    EXPECT_EQ(1u, panel->airPatchMgr()->rowCount());
    PatchDesc patch;
    ASSERT_TRUE(patch.ParseFileNameStr("cltfactor_2252_256_Celsius"));
    panel->SetPatchDesc(&patch);
    // The patch is null already, so there is no change to wait for. The loop runs a fixed 50 ms to
    // let a deferred selection arrive, if there were one, before the check.
    runEventLoopFor(50);
    EXPECT_EQ(nullptr, panel->cltPatchMgr()->GetPatch());
    FirmwareConfigItemArray items;
    panel->getFirmwareConfigItemArray(items);
    EXPECT_EQ(2u, items.size()) << "no coolant item without a coolant patch";
}

// The connected device as the transfers see it; counts how often the link is handed back to detection.
class ChoiceLink : public BareDeviceController
{
public:
    explicit ChoiceLink(const FirmwareInfo& info) { m_deviceInfo.m_firmwareInfo = info; }
    void resume(int) override { ++resumes; }
    // Should end at 0 when a transfer follows and at 1 when none does; a second hand-back would
    // show as 2.
    int resumes = 0;
};

// A project made for a release, with no files of its own.
class ReleaseProject : public ProjectIF
{
public:
    explicit ReleaseProject(const wxString& version) { SetFirmwareVersionText(version); }
    bool CreateFirmwareConfigItems(FirmwareConfigItemArray&, wxArrayString&) override { return true; }
};

// Answers the real dialog: records what it showed, optionally picks a table variant, then ends it.
class ChoiceAnswer
{
public:
    explicit ChoiceAnswer(int end, const wxString& variant = wxString())
    {
        // The shower set here replaces the modal loop and gets the dialog already filled, so the
        // version read is the preselected one. It captures this, so the object has to outlive
        // every dialog it answers; the shower it replaced is kept and put back by the destructor.
        m_before = FirmwareChoice::setShower([this, end, variant](SimpleFwDlg& dialog) {
            title = dialog.GetTitle();
            version = dialog.panel()->versionCombo()->GetValue();
            locked = !dialog.panel()->versionCombo()->IsEnabled();
            if (!variant.empty())
            {
                wxComboBox* tables = dialog.panel()->tableCombo();
                tables->SetSelection(tables->FindString(variant, true));
                // As SetSelection is silent, the event is sent by hand so that the panel takes
                // over the variant before the dialog's result is read.
                wxCommandEvent picked(wxEVT_COMBOBOX, tables->GetId());
                picked.SetEventObject(tables);
                picked.SetString(variant);
                picked.SetInt(tables->GetSelection());
                tables->GetEventHandler()->ProcessEvent(picked);
            }
            return end;
        });
    }
    ~ChoiceAnswer() { FirmwareChoice::setShower(m_before); }
    wxString title;
    wxString version;
    bool locked = false;

private:
    FirmwareChoice::Shower m_before;
};

TEST_F(SimpleFwPanelTest, TheTransfersAskForTheReleaseInTheirModeAndGiveTheLinkBackWhenNoneIsChosen)
{
    const wxString separ = DirHelper::Separ();
    // Differs from the device's 1.2.31 on purpose: the preselected version then tells whether the
    // project or the device supplied it. A plain upload follows the project, a patch upload stays
    // with what the device runs.
    ReleaseProject project("1.1.60");
    struct Case
    {
        FirmwareChoice::Transfer transfer;
        bool withProject;
        int device;
        int end;
        const char* title;
        const char* preselected;
        bool locked;
        const char* base; ///< the chosen release folder; null when nothing is to be transferred
    };
    const Case cases[] = {
        {FirmwareChoice::UPLOAD, true, ECUInfo::DEVICE_K7, wxID_OK, "Firmware upload", "1.1.60", false,
         "firmware_1.1.60"},
        {FirmwareChoice::PATCH_UPLOAD, true, ECUInfo::DEVICE_K7, wxID_OK, "Firmware patch upload", "1.2.31",
         true, "firmware_1.2.31"},
        {FirmwareChoice::VERIFY, false, ECUInfo::DEVICE_K7, wxID_OK, "Firmware verify", "1.2.31", false,
         "firmware_1.2.31"},
        {FirmwareChoice::UPLOAD, true, ECUInfo::DEVICE_K7, wxID_CANCEL, "Firmware upload", "1.1.60", false,
         nullptr},
        {FirmwareChoice::UPLOAD, false, ECUInfo::DEVICE_MODBUS, wxID_OK, "Firmware upload", "", false,
         nullptr},
        {FirmwareChoice::VERIFY, false, ECUInfo::DEVICE_MODBUS, wxID_OK, "Firmware verify", "", false,
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title + wxString::Format(" %d", c.end));
        ChoiceLink link(device(c.device, "1.2.31"));
        ChoiceAnswer answer(c.end);
        FirmwareConfigItemArray items;
        FirmwareConfigItemOwner owner;
        const bool chosen = FirmwareChoice::chooseForTransfer(
            frame, link, c.transfer, c.withProject ? &project : nullptr, items, owner);
        EXPECT_EQ(c.title, answer.title);
        EXPECT_EQ(c.preselected, answer.version);
        EXPECT_EQ(c.locked, answer.locked);
        EXPECT_EQ(c.base != nullptr, chosen);
        EXPECT_EQ(c.base ? 0 : 1, link.resumes)
            << "the link goes back to detection only when nothing follows";
        // A confirmed choice of nothing says why nothing follows; a cancel is its own answer.
        const bool toldNothing = !prompter.boxes.empty() && prompter.boxes.back().text.StartsWith(
                                                                "No firmware release was chosen: nothing is");
        EXPECT_EQ(!c.base && c.end == wxID_OK, toldNothing);
        if (toldNothing)
            EXPECT_EQ(prompter.boxes.back().caption, c.title);
        // The prompter lives as long as the whole test. Without clearing it, back() in a later
        // case could be a box of an earlier one.
        prompter.boxes.clear();
        if (c.base)
        {
            ASSERT_GE(items.size(), 2u);
            // The separator after the release ends the name, so a longer release name with the
            // same start would not match. What follows is left open, since the base may go on into
            // my_make.16x14.
            EXPECT_TRUE(items[0]->m_value.StartsWith(DirHelper::GetPath(DH_PROJECTS, true) + c.base + separ))
                << items[0]->m_value;
            EXPECT_EQ("Hex file", items[1]->m_name);
            EXPECT_EQ(owner.size(), items.size()) << "the caller owns what it was given";
        }
        else
            EXPECT_TRUE(items.empty());
    }
}

TEST_F(SimpleFwPanelTest, TheProjectWizardTakesVersionTablesAndItemsOfTheChosenRelease)
{
    const FirmwareInfo k7 = device(ECUInfo::DEVICE_K7, "1.2.31");
    ReleaseProject project("1.1.40");
    {
        // Each answer lives in its own block, so its shower is taken back before the next one is
        // set.
        ChoiceAnswer answer(wxID_OK, "12X12");
        FirmwareChoice::ProjectRelease release;
        ASSERT_TRUE(FirmwareChoice::chooseForProject(frame, "New project", k7, &project, release));
        EXPECT_EQ("New project", answer.title);
        EXPECT_EQ("1.1.40", answer.version) << "the project's release is preselected";
        EXPECT_EQ("1.1.40", release.version);
        // 12X12 is the build in the release folder itself, hence false here and a base without
        // my_make.16x14; the second block picks 16X14 from the same release and gets true.
        EXPECT_FALSE(release.use16x14);
        ASSERT_GE(release.items.size(), 2u);
        EXPECT_EQ(DirHelper::GetPath(DH_PROJECTS, true) + "firmware_1.1.40" + DirHelper::Separ(),
                  release.items[0]->m_value);
    }
    {
        ChoiceAnswer answer(wxID_OK, "16X14");
        FirmwareChoice::ProjectRelease release;
        ASSERT_TRUE(FirmwareChoice::chooseForProject(frame, "New project", k7, &project, release));
        EXPECT_TRUE(release.use16x14);
    }
    {
        ChoiceAnswer answer(wxID_CANCEL);
        FirmwareChoice::ProjectRelease release;
        EXPECT_FALSE(FirmwareChoice::chooseForProject(frame, "New project", k7, nullptr, release));
        EXPECT_TRUE(release.items.empty());
    }
}

} // namespace
