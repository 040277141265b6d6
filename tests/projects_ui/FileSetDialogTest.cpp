// The project file-set dialog over the fixture project, through the prompter the configuration upload asks:
// untick an optional line, add a line and browse its file, delete a group line, "Save prj" (the file as
// expected, whitespace kept), then OK gives the active configuration files; a mandatory line naming a
// missing file keeps OK disabled, picking a radio line deactivates the one active at opening, and an added
// line that was edited is still added.
#include "projects/ui/ProjectFilesPrompter.h"
#include "projects/ui/Unidlg2Test.h"

#include "common/DirHelper.h"
#include "projects/ProjectManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {
// Each test gets its own folder with a copy of the fixture project, a firmware folder and the
// files that the project's lines point at. Hooks stand in for the user, so no window waits for a
// click.
struct FileSet : ::testing::Test
{
    FileSet() : manager(temp.file("RecentProjects.xml"))
    {
        DirHelper::SetPath(DH_PROJECTS, temp.file("fw"));
        // The full flag creates the parent "fw" as well. The project writes its version as " 1.2.3
        // " with spaces around it, while the folder name has none.
        wxFileName::Mkdir(temp.file("fw/firmware_1.2.3"), 0700, wxPATH_MKDIR_FULL);
        temp.write("fw/firmware_1.2.3/global.h", "struct a_t { uint8_t x; };\n");
        // "maps", the path of the "Folder" line, is not created, which is what makes that line
        // invalid in the tests.
        for (const char* file : {"base.quorcfg", "small.quorcfg", "added.quorcfg"})
            temp.write(file, "x");
        // A copy is opened because "Save prj" writes into the project file. Relative paths of its
        // lines resolve beside it, so "base.quorcfg" is the file written above.
        project =
            temp.write("p.quorprj", TempDir::read(wxString(QUOR_PROJECTS_DATA) + "/audi/fixture.quorprj"));
        manager.SetCurrPrj(manager.AddProject(project));
        ProjectHelper::m_projectManager = &manager;
    }
    ~FileSet() override
    {
        // The pointer and both hooks are static and outlive the test: the manager dies with this
        // fixture, and the hooks capture the fixture or locals of the test body.
        ProjectHelper::m_projectManager = nullptr;
        ProjectFilesPrompter::SetShower(nullptr);
        Unidlg2Test::SetFileChooser(nullptr);
    }
    // Finds a line by name, passing over deleted ones, and gives null when none is left. The
    // dialog keeps ownership of the result.
    static Unidlg2Test::Line* line(Unidlg2Test& dialog, const wxString& name)
    {
        for (const auto& l : dialog.lines())
            if (l->item->m_name == name && l->item->m_editState != FirmwareConfigItem::EDIT_DELETED)
                return l.get();
        return nullptr;
    }

    // Declared first, so it exists before the manager takes its file path from it and is destroyed
    // after all the others.
    TempDir temp;
    DirHelper::Scope dirs;
    ProjectManager manager;
    wxString project;
};
} // namespace

TEST_F(FileSet, EditsAreSavedIntoTheProjectAndOkGivesTheActiveFiles)
{
    Unidlg2Test::SetFileChooser(
        [this](const wxString&, const wxString&, const wxString&) { return temp.file("added.quorcfg"); });
    wxString title, ok;
    // Called with the dialog in place of showing it; the returned id counts as the button that
    // closed it.
    ProjectFilesPrompter::SetShower([&](Unidlg2Test& d) {
        title = d.GetLabel();
        ok = d.okButton()->GetLabel();
        std::vector<wxString> names;
        for (const auto& l : d.lines())
            names.push_back(l->item->m_name);
        // "Own header" and "No type" stand in the project file but get no line here.
        EXPECT_EQ(names, (std::vector<wxString>{"Base", "Global header", "Base map", "Small injectors",
                                                "Big injectors", "Folder"}));
        // "Folder" names no folder but is ticked: OK waits.
        EXPECT_FALSE(d.okButton()->IsEnabled());
        auto* folder = dynamic_cast<wxCheckBox*>(line(d, "Folder")->choice);
        EXPECT_NE(dynamic_cast<wxRadioButton*>(line(d, "Big injectors")->choice), nullptr);
        if (!folder)
        {
            ADD_FAILURE() << "Folder has no check box";
            return wxID_CANCEL;
        }
        // SetValue sends no event in wxWidgets, so the handler is called by hand, as a click would
        // do.
        folder->SetValue(false);
        d.OnChoice(line(d, "Folder"));
        EXPECT_TRUE(d.okButton()->IsEnabled()) << "an unticked invalid line does not count";

        d.addLineCombo()->SetValue("Added");
        d.OnAddLine();
        Unidlg2Test::Line* added = line(d, "Added");
        if (!added)
        {
            ADD_FAILURE() << "no added line";
            return wxID_CANCEL;
        }
        d.OnBrowse(added);
        // The chooser gave a full path; the line shows it relative to the project's folder.
        EXPECT_EQ(added->text->GetValue(), "added.quorcfg");
        EXPECT_EQ(added->item->m_editState, FirmwareConfigItem::EDIT_ADDED);
        d.OnDelete(line(d, "Big injectors"));
        // The file is read back below, so the save must come after the edits above.
        d.OnSave();
        return wxID_OK;
    });
    ProjectFilesPrompter prompter;
    wxArrayString files;
    ASSERT_TRUE(prompter.chooseProjectFiles(nullptr, "config_upload", "Upload Config Files", "Upload",
                                            FirmwareConfigItemArray(), files));
    EXPECT_EQ(title, "Upload Config Files");
    EXPECT_EQ(ok, "Upload");
    // Full paths in line order. "Folder" is unticked and "Big injectors" deleted, so neither
    // appears; "Own header" is active in the project but is not given either.
    EXPECT_EQ(wxJoin(files, ','), temp.file("base.quorcfg") + "," + temp.file("small.quorcfg") + "," +
                                      temp.file("added.quorcfg"));
    const std::string saved = TempDir::read(project);
    // Compared byte for byte: the deleted line leaves its indentation behind as a blank line, and
    // the added one goes directly before the closing ConfigFiles tag.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<QuorDeskProjectFile>\n"
        " <ProjectSettings>\n"
        "  <set name=\"Audi S2\" firmwareversion=\" 1.2.3 \" type=\"1\"/>\n"
        " </ProjectSettings>\n"
        " <ConfigFiles>\n"
        "  <File type=\"config\" name=\"Base map\" path=\"base.quorcfg\" parent=\"Base\" active=\"1\" "
        "mandatory=\"1\"/>\n"
        "  <File type=\"header\" name=\"Own header\" path=\"global.h\" parent=\"Base\" active=\"1\"/>\n"
        "  <Group name=\"Injectors\">\n"
        "   <File type=\"config\" name=\"Small injectors\" path=\"small.quorcfg\" parent=\"Base\" "
        "active=\"1\"/>\n"
        "   \n"
        "  </Group>\n"
        "  <File type=\"config\" name=\"Folder\" path=\"maps\" isFile=\"0\" active=\"0\" validate=\"0\"/>\n"
        "  <File name=\"No type\" path=\"x\"/>\n"
        " <File type=\"config\" name=\"Added\" path=\"added.quorcfg\" parent=\"Base\" "
        "active=\"1\"/></ConfigFiles>\n"
        " <FirmwareFiles>\n"
        "  <File type=\"firmware_patch\" name=\"Patch\" path=\"p.hex\" active=\"1\"/>\n"
        " </FirmwareFiles>\n"
        "</QuorDeskProjectFile>\n";
    EXPECT_EQ(saved, expected);
}

TEST_F(FileSet, AMandatoryLineOfAMissingFileKeepsOkDisabledAndOnlyThePickedRadioLineIsActive)
{
    // Removed after the fixture wrote it and before the dialog opens, so "Base map" names a
    // missing file from the start.
    wxRemoveFile(temp.file("base.quorcfg"));
    ProjectFilesPrompter::SetShower([&](Unidlg2Test& d) {
        auto* folder = dynamic_cast<wxCheckBox*>(line(d, "Folder")->choice);
        // "Folder" would keep OK disabled too; unticked, it leaves the mandatory line as the
        // reason.
        folder->SetValue(false);
        d.OnChoice(line(d, "Folder"));
        EXPECT_FALSE(d.okButton()->IsEnabled()) << "\"Base map\" is mandatory and missing";
        // Picking the other radio line leaves only it active.
        auto* big = dynamic_cast<wxRadioButton*>(line(d, "Big injectors")->choice);
        big->SetValue(true);
        d.OnChoice(line(d, "Big injectors"));
        EXPECT_FALSE(line(d, "Small injectors")->item->m_active);
        EXPECT_TRUE(line(d, "Big injectors")->item->m_active);
        // Cancel makes the prompter return false with no files, and the changed radio choice never
        // reaches the project, which must still equal the fixture.
        return wxID_CANCEL;
    });
    ProjectFilesPrompter prompter;
    wxArrayString files;
    EXPECT_FALSE(prompter.chooseProjectFiles(nullptr, "config", "Verify Config Files", "Verify",
                                             FirmwareConfigItemArray(), files));
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(TempDir::read(project), TempDir::read(wxString(QUOR_PROJECTS_DATA) + "/audi/fixture.quorprj"));
}
