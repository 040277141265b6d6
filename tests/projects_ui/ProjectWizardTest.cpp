// The project wizard over a real firmware store and patch folders: the refusals in their order (no
// firmware confirmed, no name, the file chooser cancelled) write nothing; a saved project holds the
// chosen release and its patches in order and is told in the user log with the path shown as text; an
// existing file is replaced only after the user's yes; the firmware dialog's cancelled choice keeps the
// items confirmed before while the version follows the dialog.
#include "projects/ui/ProjectWizard.h"

#include "common/DirHelper.h"
#include "common/wxXmlHelper.h"
#include "config/UserLog.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/ui/FirmwareChoice.h"
#include "projects/ui/ProjectDialogs.h"
#include "tests/firmware_ui/FirmwareUiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {
// Registers itself as the user log's sink for as long as it lives, so a test sees the log lines
// written during its run.
class Log : public UserLogSinkIF
{
public:
    Log() { UserLog::Init(this, UL_SIZE_M); }
    ~Log() override { UserLog::Init(nullptr, UL_SIZE_M); }
    void PutLog(UserLogType type, const wxString& html, UserLogLineSize, ShowPolicy) override
    {
        // The line starts with the numeric log type, so an expected "2 ..." or "4 ..." checks type
        // and text together. The HTML is kept as it arrives, which lets a test see whether a path
        // was escaped.
        lines.push_back(wxString::Format("%d ", static_cast<int>(type)) + html);
    }
    std::vector<wxString> lines;
};

// Replaces the three places where the wizard would wait for a user: the firmware dialog, the file
// chooser and the message box. Tests steer them through answer, variant, withPatches, chosen and
// replace, and read what happened from shown, asked, questions and log.
struct Wizard : ::testing::Test
{
    Wizard()
    {
        DirHelper::SetPath(DH_PROJECTS, root.file("projects"));
        DirHelper::SetPath(DH_PROGRAM, root.file("program"));
        // The files hold only "x", so it is their names and folders that make them a release with
        // its builds and, below, patch files. The version in the folder name is the one picked in
        // the dialog.
        touch("projects/firmware_1.1.60/my_make.16x14/quor.hex");
        touch("projects/firmware_1.1.60/quor.hex");
        touch("program/matfactor/airXfactor_2252_256_Celsius.air");
        touch("program/coolantfactor/cltfactor_2252_256_Celsius.clt");
        info.setDevice(ECUInfo::DEVICE_K7);
        info.setFirmwareVersion("1.1.60");
        info.setBootType(ECUInfo::BOOT_HEX);
        // Runs in place of showing the dialog and returns the result the user's button would give.
        // The shower it replaces is kept so that the destructor can put it back.
        previousShower = FirmwareChoice::setShower([this](SimpleFwDlg& dialog) {
            ++shown;
            // The user picks the release in the lists: the dialog opens without a project.
            SimpleFwPanel* panel = dialog.panel();
            // Device and version are picked only while empty, so a second opening keeps what the
            // dialog already shows. Device comes first, then version, then table build, since
            // pick() fails for a text its list does not offer.
            if (panel->deviceCombo()->GetValue().empty() && panel->deviceCombo()->GetCount() > 0)
                pick(panel->deviceCombo(), panel->deviceCombo()->GetString(0));
            if (panel->versionCombo()->GetValue().empty())
                pick(panel->versionCombo(), "1.1.60");
            // An empty variant leaves the table build at whatever the dialog chose itself.
            if (!variant.empty())
                pick(panel->tableCombo(), variant);
            // A patch manager may be null or have no radio button; both cases are skipped, so only
            // patches really on offer get selected.
            for (PatchManagger* patches : {dialog.panel()->cltPatchMgr(), dialog.panel()->airPatchMgr()})
                if (withPatches && patches && patches->lastRadio())
                {
                    wxRadioButton* radio = patches->lastRadio();
                    // SetValue alone sends no event, so the handlers would not learn of the
                    // choice. The event is sent by hand, with 1 as its value for "checked".
                    radio->SetValue(true);
                    wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
                    event.SetEventObject(radio);
                    event.SetInt(1);
                    radio->GetEventHandler()->ProcessEvent(event);
                }
            return answer;
        });
        // Each call is recorded as title, folder and filter joined by "|". Returning an empty
        // chosen stands for a cancelled file dialog.
        ProjectWizard::SetSaveChooser(
            [this](wxWindow*, const wxString& title, const wxString& folder, const wxString& filter) {
                asked.push_back(title + "|" + folder + "|" + filter);
                return chosen;
            });
        // Plain messages and yes/no questions arrive through the same hook, so questions holds
        // both. With replace left false, every box is answered with wxNO.
        SetProjectMessageBox([this](const wxString& text, const wxString&, long, wxWindow*) {
            questions.push_back(text);
            return replace ? wxYES : wxNO;
        });
    }
    // The hooks installed by the constructor capture this, so they are withdrawn here, before the
    // members they use are destroyed.
    ~Wizard() override
    {
        FirmwareChoice::setShower(previousShower);
        ProjectWizard::SetSaveChooser(nullptr);
        SetProjectMessageBox(nullptr);
        FwDesc::cleanup();
    }
    // Selects an entry as a user would: SetSelection sends no event, so wxEVT_COMBOBOX follows by
    // hand. The search is case-sensitive and matches whole entries, so "PS2" does not find
    // "non-PS2". A failed ASSERT_NE leaves only this function; the caller goes on with nothing
    // picked.
    static void pick(wxComboBox* combo, const wxString& text)
    {
        const int at = combo->FindString(text, true);
        ASSERT_NE(at, wxNOT_FOUND) << text;
        combo->SetSelection(at);
        wxCommandEvent picked(wxEVT_COMBOBOX, combo->GetId());
        picked.SetEventObject(combo);
        picked.SetString(text);
        picked.SetInt(at);
        combo->GetEventHandler()->ProcessEvent(picked);
    }
    // Creates the missing parent folders first, because writing a file does not create them.
    void touch(const wxString& relative)
    {
        wxFileName::Mkdir(wxFileName(root.file(relative)).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        root.write(relative, "x");
    }

    UiFolders folders;
    TempDir root;
    ScriptedPrompter prompter;
    DirHelper::Scope dirs;
    Log log;
    FirmwareInfo info;
    FirmwareChoice::Shower previousShower;
    // The defaults describe a user who confirms the firmware dialog, selects no patches, cancels
    // the file chooser and refuses to replace a file.
    int answer = wxID_OK;
    wxString variant;
    bool withPatches = false;
    int shown = 0;
    wxString chosen;
    bool replace = false;
    std::vector<wxString> asked, questions;
};
} // namespace

TEST_F(Wizard, RefusalsComeInOrderAndWriteNothing)
{
    ProjectWizard wizard(info, nullptr);
    // A file and a name are ready from the start, so the missing firmware is the only reason for
    // the first refusal.
    chosen = root.file("new.quorprj");
    wizard.nameField()->SetValue("Named");
    EXPECT_FALSE(wizard.SetupAndSaveProject());
    EXPECT_EQ(log.lines, std::vector<wxString>{"2 Firmware not found! Choose a firmware."});
    // Told over the modal wizard too, with where the choices come from.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].StartsWith("No firmware is chosen for the project")) << questions[0];
    EXPECT_TRUE(questions[0].Contains(DirHelper::GetPath(DH_PROJECTS, true))) << questions[0];
    EXPECT_TRUE(questions[0].Contains(DirHelper::GetPath(DH_FW_DESC, true))) << questions[0];

    wizard.SetupFirmware();
    ASSERT_EQ(shown, 1);
    ASSERT_FALSE(wizard.firmwareItems().empty());
    wizard.nameField()->SetValue("");
    // Only the log is cleared between the attempts; questions keeps growing, so its expected size
    // goes 1, 2 and then stays at 2.
    log.lines.clear();
    EXPECT_FALSE(wizard.SetupAndSaveProject());
    EXPECT_EQ(log.lines, std::vector<wxString>{"2 The project name field is empty!"});
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1], "The project has no name: type one in \"Project name\".");

    wizard.nameField()->SetValue("Named");
    // An empty choice means the chooser was cancelled, which is neither logged nor answered with a
    // box.
    chosen.clear();
    log.lines.clear();
    EXPECT_FALSE(wizard.SetupAndSaveProject());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(questions.size(), 2u) << "a cancelled file choice is its own answer";
    // One entry after three attempts shows that the first two were refused before the file chooser
    // was opened.
    EXPECT_EQ(asked,
              std::vector<wxString>{"Choose a file|" + DirHelper::GetPath(DH_PROJECTS, true) + "|*.quorprj"});
    EXPECT_FALSE(wxFileName::Exists(root.file("new.quorprj")));
    EXPECT_TRUE(wizard.savedPath().empty());
}

TEST_F(Wizard, ASavedProjectHoldsTheReleaseAndItsPatchesAndIsTold)
{
    ProjectWizard wizard(info, nullptr);
    variant = "non-PS2";
    withPatches = true;
    wizard.SetupFirmware();
    // The angle brackets here and the ampersand in the file name below are special in XML and
    // HTML: the name must survive the project file, and the path must be escaped in the log.
    wizard.nameField()->SetValue("My <car>");
    chosen = root.file("a&b.quorprj");
    ASSERT_TRUE(wizard.SetupAndSaveProject());
    EXPECT_EQ(wizard.savedPath(), chosen);

    wxXmlDocument doc;
    wxString error;
    ASSERT_TRUE(Project::LoadXml(chosen, doc, error)) << error;
    // This local hides the fixture's root folder, which is why the path further down is written as
    // this->root.
    wxXmlNode* root = doc.GetRoot();
    ASSERT_EQ(root->GetName(), "QuorDeskProjectFile");
    wxXmlNode* set = wxXmlHelper::GetNodeByName("set", wxXmlHelper::GetNodeByName("ProjectSettings", root));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetAttribute("name"), "My <car>");
    EXPECT_EQ(set->GetAttribute("firmwareversion"), "1.1.60");
    // The stored number for the "non-PS2" build picked above.
    EXPECT_EQ(set->GetAttribute("type"), "1");
    std::vector<wxString> elements, files;
    // Text nodes such as line breaks can stand between the elements, so only element nodes are
    // collected.
    for (wxXmlNode* node = root->GetChildren(); node; node = node->GetNext())
        if (node->GetType() == wxXML_ELEMENT_NODE)
            elements.push_back(node->GetName());
    EXPECT_EQ(elements, (std::vector<wxString>{"ProjectSettings", "ConfigFiles", "FirmwareFiles"}));
    // The ConfigFiles element is written even though the new project has no configuration files.
    EXPECT_EQ(wxXmlHelper::GetNodeByName("ConfigFiles", root)->GetChildren(), nullptr);
    for (wxXmlNode* file = wxXmlHelper::GetNodeByName("FirmwareFiles", root)->GetChildren(); file;
         file = file->GetNext())
        if (file->GetType() == wxXML_ELEMENT_NODE)
            files.push_back(file->GetAttribute("name") + "|" + file->GetAttribute("type") + "|" +
                            file->GetAttribute("active") + "|" +
                            wxFileName(file->GetAttribute("path")).GetFullName());
    // The coolant patch comes before the air patch and both are active. Only the file names are
    // compared, because the folders depend on the temporary directory.
    EXPECT_EQ(files, (std::vector<wxString>{"Coolant file|firmware_patch|1|cltfactor_2252_256_Celsius.clt",
                                            "Air file|firmware_patch|1|airXfactor_2252_256_Celsius.air"}));

    auto loaded = Project::Load(chosen);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->m_name, "My <car>");
    ASSERT_EQ(log.lines.size(), 1u);
    // The file on disk is a&b.quorprj, but the log line is HTML, so the ampersand must appear
    // there as &amp;.
    EXPECT_EQ(log.lines[0], "4 New project created and file saved.<br>File: " +
                                wxString(this->root.file("a&amp;b.quorprj")));
    EXPECT_TRUE(questions.empty());
}

TEST_F(Wizard, AnExistingFileIsReplacedOnlyAfterTheUsersYes)
{
    ProjectWizard wizard(info, nullptr);
    wizard.SetupFirmware();
    wizard.nameField()->SetValue("Named");
    // The file already exists and replace is still false, so the wizard's question is answered
    // with no.
    chosen = root.write("old.quorprj", "kept");
    EXPECT_FALSE(wizard.SetupAndSaveProject());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].Contains(chosen));
    EXPECT_EQ(TempDir::read(chosen), "kept");
    EXPECT_TRUE(log.lines.empty());

    // The same wizard is used again: after a refusal the user can simply save once more, this time
    // answering yes.
    replace = true;
    EXPECT_TRUE(wizard.SetupAndSaveProject());
    EXPECT_NE(TempDir::read(chosen), "kept");
}

// A project file that cannot be written is told over the modal wizard, with the path and a folder to save in
// instead; nothing is saved and the wizard stays open.
TEST_F(Wizard, AProjectFileThatCannotBeWrittenIsToldOverTheWizard)
{
    ProjectWizard wizard(info, nullptr);
    wizard.SetupFirmware();
    wizard.nameField()->SetValue("Named");
    chosen = root.file("no such folder/p.quorprj");
    EXPECT_FALSE(wizard.SetupAndSaveProject());
    // The single box is the failure message; a file that does not exist raises no question about
    // replacing it.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].StartsWith("The project could not be saved to " + chosen + ": "))
        << questions[0];
    EXPECT_TRUE(questions[0].Contains("Choose a folder you may write to, such as " +
                                      DirHelper::GetPath(DH_WORKDIR, false)))
        << questions[0];
    EXPECT_EQ(log.lines, std::vector<wxString>{"2 Could not save the project file.<br>File: " + chosen});
    EXPECT_FALSE(wxFileName::Exists(chosen));
    EXPECT_TRUE(wizard.savedPath().empty());
}

TEST_F(Wizard, ACancelledChoiceKeepsTheItemsConfirmedBefore)
{
    ProjectWizard wizard(info, nullptr);
    variant = "PS2";
    wizard.SetupFirmware();
    // Taken after the confirmed choice, as the measure for the list after the cancelled one.
    const size_t confirmed = wizard.firmwareItems().size();
    answer = wxID_CANCEL;
    variant = "non-PS2";
    // The replacement shower still picks "non-PS2" in the dialog before it returns wxID_CANCEL, so
    // the dialog's state changes although the choice is not confirmed.
    wizard.SetupFirmware();
    EXPECT_EQ(wizard.firmwareItems().size(), confirmed);
    wizard.nameField()->SetValue("Named");
    chosen = root.file("c.quorprj");
    ASSERT_TRUE(wizard.SetupAndSaveProject());
    auto loaded = Project::Load(chosen);
    ASSERT_TRUE(loaded);
    // 1 is "non-PS2", the build picked in the cancelled dialog, not the "PS2" confirmed earlier:
    // the items stay while the table type follows the dialog.
    EXPECT_EQ(loaded->m_tableType, 1);
}

// On a fresh install no firmware release is in the projects folder, but the firmware descriptions are
// installed: their versions are the choices, and a project saved for one names it.
TEST_F(Wizard, OnAFreshInstallTheInstalledDescriptionsVersionsAreTheChoices)
{
    // The fixture's constructor has put a release into this folder; with it in place the choices
    // would not come from the descriptions alone.
    wxFileName::Rmdir(root.file("projects"), wxPATH_RMDIR_RECURSIVE);
    DirHelper::SetPath(DH_FW_DESC, root.file("fw_desc"));
    touch("fw_desc/firmware_1.2.23/global.h");
    touch("fw_desc/firmware_1.1.90/global.h");
    std::vector<wxString> offered;
    // Takes the place of the fixture's shower, which would pick 1.1.60, a version not offered
    // here. The device is picked before the versions are read, and the whole list is copied before
    // one is chosen.
    const FirmwareChoice::Shower fixtures = FirmwareChoice::setShower([&](SimpleFwDlg& dialog) {
        SimpleFwPanel* panel = dialog.panel();
        if (panel->deviceCombo()->GetCount() > 0)
            pick(panel->deviceCombo(), panel->deviceCombo()->GetString(0));
        for (unsigned i = 0; i < panel->versionCombo()->GetCount(); ++i)
            offered.push_back(panel->versionCombo()->GetString(i));
        pick(panel->versionCombo(), "1.2.23");
        return wxID_OK;
    });
    ProjectWizard wizard(info, nullptr);
    wizard.SetupFirmware();
    // The local shower refers to variables of this test, so the fixture's one is put back as soon
    // as the dialog is done; the destructor then restores the one before that.
    FirmwareChoice::setShower(fixtures);
    EXPECT_EQ(offered, (std::vector<wxString>{"1.2.23", "1.1.90"})) << "newest first";
    ASSERT_FALSE(wizard.firmwareItems().empty());
    wizard.nameField()->SetValue("First car");
    chosen = root.file("first.quorprj");
    ASSERT_TRUE(wizard.SetupAndSaveProject()) << (questions.empty() ? wxString() : questions.back());
    auto loaded = Project::Load(chosen);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetFirmwareVersionText(), "1.2.23");
    EXPECT_TRUE(questions.empty());
}
