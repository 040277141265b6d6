// The project settings dialog over two real project files: one page per top-level element with a group of
// fields per child element, only "ProjectSettings" with bit 0, a selected project lacking an element
// loses that page for good and leaves missing fields disabled, and "Save" writes name and firmware
// version (nothing else) into the file, renaming the list entry and the title; a failed write is told.
#include "projects/ui/ProjectSettingsFrame.h"

#include "projects/ProjectManager.h"
#include "projects/ui/ProjectDialogs.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// The save test searches this text for the exact run name="Full" firmwareversion="1.2.3" and
// compares the whole file afterwards, so spacing, attribute order and the XML comment all matter
// here.
const std::string kFull = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuorDeskProjectFile>\n"
                          " <ProjectSettings>\n  <set name=\"Full\" firmwareversion=\"1.2.3\" type=\"1\"/>\n"
                          " </ProjectSettings>\n <!-- kept -->\n <ConfigFiles>\n"
                          "  <File type=\"config\" name=\"Base map\" path=\"base.quorcfg\" active=\"1\"/>\n"
                          "  <File type=\"config\" name=\"Other\" path=\"other.quorcfg\"/>\n"
                          " </ConfigFiles>\n</QuorDeskProjectFile>\n";
// Deliberately poorer than kFull: it has no ConfigFiles element and its set element has no
// firmwareversion, which costs the frame a page and leaves one field without a value.
const std::string kSmall = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuorDeskProjectFile>\n"
                           " <ProjectSettings>\n  <set name=\"Small\" type=\"0\"/>\n"
                           " </ProjectSettings>\n</QuorDeskProjectFile>\n";

// Titles come back in page order, so comparing the result checks the order as well as which pages
// exist.
std::vector<wxString> tabs(wxNotebook* notebook)
{
    std::vector<wxString> texts;
    for (size_t at = 0; at < notebook->GetPageCount(); ++at)
        texts.push_back(notebook->GetPageText(at));
    return texts;
}

// Two project files on disk, loaded into one manager, with message boxes recorded instead of
// shown. Tests name a project by its path, which stays the same when a save renames the project.
struct Settings : ::testing::Test
{
    Settings() : manager(temp.file("RecentProjects.xml"))
    {
        small = temp.write("small.quorprj", kSmall);
        full = temp.write("full.quorprj", kFull);
        manager.AddProject(small);
        manager.AddProject(full);
        // Without this handler a message would wait for a user. It captures this, so the
        // destructor has to take it out again before the fixture is gone.
        SetProjectMessageBox([this](const wxString& text, const wxString&, long, wxWindow*) {
            shown.push_back(text);
            return wxOK;
        });
    }
    ~Settings() override { SetProjectMessageBox(nullptr); }
    Project* project(const wxString& path) { return manager.GetProjectByPath(path); }
    // Acts as a user clicking a list entry. SetSelection sends no event in wxWidgets, so the
    // wxEVT_LISTBOX event is built and processed by hand. The entry is found by the project's
    // current name, so the list must already show that name.
    void select(ProjectSettingsFrame& frame, const wxString& path)
    {
        const int at = frame.listBox()->FindString(project(path)->m_name);
        frame.listBox()->SetSelection(at);
        wxCommandEvent event(wxEVT_LISTBOX, ProjectSettingsFrame::idList);
        event.SetInt(at);
        event.SetEventObject(frame.listBox());
        frame.listBox()->GetEventHandler()->ProcessEvent(event);
    }

    // Must stay above manager: members are initialized in declaration order and the manager's
    // constructor argument comes from temp. Destruction runs the other way, so the folder outlives
    // the manager.
    TempDir temp;
    ProjectManager manager;
    wxString small, full;
    std::vector<wxString> shown;
};
} // namespace

TEST_F(Settings, OnePagePerElementAndOneGroupPerChild)
{
    ProjectSettingsFrame frame(nullptr, project(full), &manager, 0);
    EXPECT_EQ(frame.GetTitle(), "Full settings");
    EXPECT_EQ(frame.pathText()->GetLabel(), full);
    EXPECT_EQ(tabs(frame.notebook()), (std::vector<wxString>{"ProjectSettings", "ConfigFiles"}));
    EXPECT_EQ(frame.listBox()->GetCount(), 2u);
    // The index counts child elements from zero, so 1 is the second File entry, the one with
    // other.quorcfg. The assertion comes first because the next line dereferences the field.
    ASSERT_NE(frame.field("ConfigFiles", 1, "path"), nullptr);
    EXPECT_EQ(frame.field("ConfigFiles", 1, "path")->GetValue(), "other.quorcfg");
    EXPECT_EQ(frame.field("ConfigFiles", 0, "active")->GetValue(), "1");
    EXPECT_EQ(frame.field("ProjectSettings", 0, "firmwareversion")->GetValue(), "1.2.3");
    // The settings read as words, the table build as the project wizard offered it (type 1 of a 1.2.3
    // firmware: its 16x14 build, "non-PS2"), not as the file's keys and numbers.
    EXPECT_EQ(frame.field("ProjectSettings", 0, "type")->GetValue(), "non-PS2");
    // The field shows a translated word rather than the stored number 1, so it must not take typed
    // text.
    EXPECT_FALSE(frame.field("ProjectSettings", 0, "type")->IsEditable());
    // The labels are siblings of the name field, so its parent's static texts give the captions of
    // the whole group, in the order of the attributes in the file.
    std::vector<wxString> labels;
    for (wxWindow* child : frame.field("ProjectSettings", 0, "name")->GetParent()->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            labels.push_back(label->GetLabel());
    EXPECT_EQ(labels, (std::vector<wxString>{"Name", "Firmware version", "Table build"}));

    ProjectSettingsFrame only(nullptr, project(full), &manager, ProjectNodeSettingsOnly);
    EXPECT_EQ(tabs(only.notebook()), std::vector<wxString>{"ProjectSettings"});
}

TEST_F(Settings, ASelectedProjectLackingAnElementLosesItsPageAndLeavesMissingFieldsDisabled)
{
    ProjectSettingsFrame frame(nullptr, project(full), &manager, 0);
    select(frame, small);
    EXPECT_EQ(frame.GetTitle(), "Small settings");
    EXPECT_EQ(frame.pathText()->GetLabel(), small);
    EXPECT_EQ(tabs(frame.notebook()), std::vector<wxString>{"ProjectSettings"});
    EXPECT_EQ(frame.field("ProjectSettings", 0, "name")->GetValue(), "Small");
    EXPECT_TRUE(frame.field("ProjectSettings", 0, "name")->IsEnabled());
    // This pointer is used again after the switch back to the full project, so the frame has to
    // keep the control and not build a new one per selection.
    wxTextCtrl* version = frame.field("ProjectSettings", 0, "firmwareversion");
    EXPECT_FALSE(version->IsEnabled());
    // The small project has no version to put here, so the text of the project shown before stays;
    // the disabled state is what tells that it does not apply.
    EXPECT_EQ(version->GetValue(), "1.2.3");

    // The full project does have ConfigFiles, yet its page does not return: a page once removed
    // stays removed, while a disabled field is enabled again.
    select(frame, full);
    EXPECT_EQ(tabs(frame.notebook()), std::vector<wxString>{"ProjectSettings"});
    EXPECT_TRUE(version->IsEnabled());
}

TEST_F(Settings, SaveWritesNameAndFirmwareVersionOnly)
{
    ProjectSettingsFrame frame(nullptr, project(full), &manager, 0);
    wxString status;
    // The project is made current before the status callback is installed, and status is compared
    // after Save with the text for the renamed project.
    manager.SetCurrPrj(project(full));
    manager.SetStatusBar([&](const wxString& text) { status = text; });
    frame.field("ProjectSettings", 0, "name")->SetValue("Renamed");
    frame.field("ProjectSettings", 0, "firmwareversion")->SetValue("2.0.1");
    // An edit outside the two saved attributes; the comparison with the whole file below fails if
    // it reaches the disk.
    frame.field("ConfigFiles", 0, "path")->SetValue("not-saved.quorcfg");
    // The row is looked up before saving, while the entry is still called "Full"; afterwards the
    // same index must read "Renamed".
    const int at = frame.listBox()->FindString("Full");
    frame.listBox()->SetSelection(at);
    ASSERT_TRUE(frame.Save());

    // The expected file is the original text with one run of two attributes replaced, so the type
    // attribute, the comment, the indentation and both File entries must come through unchanged.
    std::string expected = kFull;
    expected.replace(expected.find("name=\"Full\" firmwareversion=\"1.2.3\""),
                     std::string("name=\"Full\" firmwareversion=\"1.2.3\"").size(),
                     "name=\"Renamed\" firmwareversion=\"2.0.1\"");
    EXPECT_EQ(TempDir::read(full), expected);
    EXPECT_EQ(project(full)->m_name, "Renamed");
    EXPECT_EQ(project(full)->m_fwInfo.getFirmwareVersionText(),
              ProjectManager::getProject(full)->m_fwInfo.getFirmwareVersionText());
    EXPECT_EQ(frame.listBox()->GetString(at), "Renamed");
    EXPECT_EQ(frame.GetTitle(), "Renamed settings");
    EXPECT_EQ(status, ProjectManager::StatusText(project(full)));
    EXPECT_TRUE(shown.empty());
}

TEST_F(Settings, AFailedWriteIsToldToTheUser)
{
    ProjectSettingsFrame frame(nullptr, project(full), &manager, 0);
    // Fetched before m_path changes, because project() searches by path.
    Project* shown_project = project(full);
    // The folders in this path do not exist, so the file cannot be created there. The label is
    // changed as well, so that the frame and the project name the same target.
    shown_project->m_path = temp.file("missing/folder/full.quorprj");
    frame.pathText()->SetLabel(shown_project->m_path);
    EXPECT_FALSE(frame.Save());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].StartsWith("Could not save the project file."));
    // The file at the former path must not have been touched by the failed attempt.
    EXPECT_EQ(TempDir::read(full), kFull);
}
