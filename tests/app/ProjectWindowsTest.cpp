// The firmware projects after the program's start-up: the current project shows in the status bar;
// "Open..." of a project file makes it current, lists it first in "Recent projects" (labels "&0  path\t"),
// writes the recent list and starts the configuration upload from the project (here refused: no ECU is
// connected); a file that is no project is reported.
#include "app/ProjectWindows.h"
#include "app/WindowRegistry.h"
#include "common/DirHelper.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "projects/Project.h"
#include "projects/ProjectManager.h"
#include "projects/ui/ProjectWizard.h"
#include "tests/app/MainFrameTestSupport.h"

#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

namespace {
struct ProjectPrompter : FirmwareUiPrompter
{
    /// The summary that asks before values the file does not give, kept as its box was, answered OK.
    bool askOkCancel(const wxString& text, const wxString& caption) override
    {
        messageBox(text, caption, BOX_PLAIN);
        return true;
    }
    void messageBox(const wxString& text, const wxString& caption, BoxStyle) override
    {
        boxes.push_back(caption + ": " + text);
    }
    std::vector<wxString> boxes;
};

class ProjectWindows : public mainframetest::MainFrameStart
{
protected:
    ProjectWindows() : m_previous(FirmwareUiPrompter::install(&prompter)) {}
    ~ProjectWindows() override { FirmwareUiPrompter::install(m_previous); }

    ProjectPrompter prompter;
    TempDir projects;

private:
    FirmwareUiPrompter* m_previous;
};

const char* const kProject =
    "<QuorDeskProjectFile><ProjectSettings><set name=\"%s\" firmwareversion=\"1.2.3\"/>"
    "</ProjectSettings><ConfigFiles><File type=\"config\" name=\"m\" path=\"m.quorcfg\" "
    "parent=\"Base\" active=\"1\"/></ConfigFiles></QuorDeskProjectFile>";
} // namespace

TEST_F(ProjectWindows, OpeningAProjectListsItFirstAndStartsTheUpload)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    ASSERT_NE(ProjectHelper::m_projectManager, nullptr);
    ASSERT_NE(frame->GetRecentProjectsMenu(), nullptr);
    EXPECT_TRUE(WindowRegistry::IsRegistered("ProjectConfigUpload"));
    // The manager writes the current project into the main window's third status field.
    ProjectHelper::m_projectManager->SetCurrPrj(nullptr);
    ProjectHelper::m_projectManager->UpdateStatusBar();
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "Project: none");
    const size_t before = ProjectHelper::m_projectManager->projects().size();

    const wxString a = projects.write("a.quorprj", wxString::Format(kProject, "A").ToStdString());
    const wxString b = projects.write("b.quorprj", wxString::Format(kProject, "B").ToStdString());
    for (const wxString& path : {a, b})
    {
        wxVariantHash args;
        args["file"] = path;
        prompter.boxes.clear();
        EXPECT_TRUE(WindowRegistry::OpenWindow("ProjectConfigUpload", frame, args));
        EXPECT_EQ(prompter.boxes, std::vector<wxString>{": ECU is not detected!"});
    }
    ProjectManager* manager = ProjectHelper::m_projectManager;
    ASSERT_EQ(manager->projects().size(), before + 2);
    EXPECT_EQ(manager->GetCurrPrj()->m_path, b);
    manager->UpdateStatusBar();
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "Project: B");
    wxMenu* recent = frame->GetRecentProjectsMenu();
    ASSERT_EQ(recent->GetMenuItemCount(), before + 2);
    // The menu keeps the label without its empty accelerator.
    EXPECT_EQ(recent->FindItemByPosition(0)->GetItemLabel(), "&0  " + b);
    EXPECT_EQ(recent->FindItemByPosition(1)->GetItemLabel(), "&1  " + a);
    EXPECT_EQ(recent->FindItemByPosition(1)->GetHelp(), "A");
    EXPECT_EQ(RecentProjectLabel(0, b), "&0  " + b + "\t");
    const std::string saved = TempDir::read(DirHelper::GetPath(DH_CONFIG, true) + "RecentProjects.xml");
    EXPECT_LT(saved.find("b.quorprj"), saved.find("a.quorprj"));

    // The recent item of A makes it current again.
    wxCommandEvent pick(wxEVT_MENU, recent->FindItemByPosition(1)->GetId());
    frame->ProcessWindowEvent(pick);
    EXPECT_EQ(manager->GetCurrPrj()->m_path, a);
    EXPECT_EQ(recent->FindItemByPosition(0)->GetItemLabel(), "&0  " + a);

    const wxString broken = projects.write("c.quorprj", "<QuorDeskProjectFile>");
    wxVariantHash args;
    args["file"] = broken;
    EXPECT_TRUE(WindowRegistry::OpenWindow("ProjectConfigUpload", frame, args));
    ASSERT_FALSE(presenter.errors.empty());
    EXPECT_TRUE(presenter.errors.back().StartsWith("Error|The project could not be opened:\n" + broken));
    EXPECT_EQ(manager->projects().size(), before + 2);
}

namespace {
/// Chooses `text` in a read-only combo box as the user's click does.
void pickIn(wxComboBox* combo, const wxString& text)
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
} // namespace

// On a fresh install (a root just filled by the first-run script, no firmware release downloaded) Tools >
// Projects > New project offers the firmware versions whose descriptions are installed, and "Save and
// Load" writes the project for the shipped 1.2.23 and makes it one of the loaded projects.
TEST_F(ProjectWindows, ANewProjectIsMadeOnAFreshInstallForTheShippedFirmware)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    MainFrame* frame = startAsItIs({"-play", sample});
    ASSERT_TRUE(frame);
    ASSERT_NE(ProjectHelper::m_projectManager, nullptr);
    const wxString file = projects.file("first car.quorprj");
    ProjectWizard::SetSaveChooser(
        [&](wxWindow*, const wxString&, const wxString&, const wxString&) { return file; });
    std::vector<wxString> offered;
    bool answered = false;
    mainframetest::whenModal<SimpleFwDlg>([&](SimpleFwDlg& dialog) {
        SimpleFwPanel* panel = dialog.panel();
        if (panel->deviceCombo()->GetCount() > 0)
            pickIn(panel->deviceCombo(), panel->deviceCombo()->GetString(0));
        for (unsigned i = 0; i < panel->versionCombo()->GetCount(); ++i)
            offered.push_back(panel->versionCombo()->GetString(i));
        if (panel->versionCombo()->FindString("1.2.23", true) != wxNOT_FOUND)
            pickIn(panel->versionCombo(), "1.2.23");
        dialog.EndModal(wxID_OK);
    });
    mainframetest::whenModal<ProjectWizard>([&](ProjectWizard& wizard) {
        wizard.nameField()->SetValue("First car");
        wxCommandEvent selector(wxEVT_BUTTON, ProjectWizard::idFirmware);
        wizard.ProcessWindowEvent(selector);
        wxCommandEvent save(wxEVT_BUTTON, ProjectWizard::idSaveAndLoad);
        wizard.ProcessWindowEvent(save);
        answered = true;
        if (wizard.IsModal())
            wizard.EndModal(wxID_CANCEL);
    });
    wxCommandEvent command(wxEVT_MENU, idMenuProjectNew);
    frame->ProcessWindowEvent(command);
    ProjectWizard::SetSaveChooser(nullptr);
    ASSERT_TRUE(answered) << "the wizard opened";
    EXPECT_NE(std::find(offered.begin(), offered.end(), "1.2.23"), offered.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), "1.1.90"), offered.end()) << "the sample's firmware";
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(presenter.infos, std::vector<wxString>{"New project|The project \"First car\" was saved to " +
                                                     file + " and is the current project now."})
        << "Save and Load says where the project went";
    ASSERT_TRUE(wxFileName::FileExists(file)) << "Save project wrote the file";
    auto loaded = Project::Load(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetFirmwareVersionText(), "1.2.23");
    EXPECT_NE(ProjectHelper::m_projectManager->GetProjectByPath(file), nullptr) << "and loaded it";
}

// Opening a project is told where the user looks: the status line names the project and its file and the
// project field names the new current project, without anything else refreshing the status bar.
TEST_F(ProjectWindows, OpeningAProjectIsToldInTheStatusBar)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    ProjectHelper::m_projectManager->SetCurrPrj(nullptr);
    ProjectHelper::m_projectManager->UpdateStatusBar();
    ASSERT_EQ(frame->GetStatusBar()->GetStatusText(2), "Project: none");
    const wxString path = projects.write("told.quorprj", wxString::Format(kProject, "Told").ToStdString());
    wxVariantHash args;
    args["file"] = path;
    EXPECT_TRUE(WindowRegistry::OpenWindow("ProjectConfigUpload", frame, args));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "Project: Told");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Project \"Told\" loaded from " + path);

    // A file that is no project leaves the project field as it was.
    args["file"] = projects.write("none.quorprj", "<QuorDeskProjectFile>");
    EXPECT_TRUE(WindowRegistry::OpenWindow("ProjectConfigUpload", frame, args));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "Project: Told");
    EXPECT_FALSE(frame->GetStatusBar()->GetStatusText(0).Contains("none.quorprj"));
}
