// The firmware projects after the program's start-up: the current project shows in the status bar;
// "Open..." of a project file makes it current, lists it first in "Recent projects" (labels "&0  path\t"),
// writes the recent list and starts the configuration upload from the project (here refused: no ECU is
// connected); a file that is no project is reported.
#include "app/ProjectWindows.h"
#include "app/WindowRegistry.h"
#include "common/DirHelper.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "projects/ProjectManager.h"
#include "tests/app/MainFrameTestSupport.h"

#include <wx/menu.h>
#include <wx/statusbr.h>

namespace {
struct ProjectPrompter : FirmwareUiPrompter
{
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
