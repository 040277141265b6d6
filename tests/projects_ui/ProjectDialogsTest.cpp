// The project chooser and the "No project selected!" dialog, shown modally and worked from inside their
// modal loops: the chooser opens on the first project and ends with it chosen on activation, Escape in
// the list cancels, a row naming no loaded project is told to the user and keeps the chooser open, and
// a long path widens it; the no-project dialog ends with the pressed button's id whatever title it got.
#include "projects/ui/ProjectDialogs.h"

#include "common/DirHelper.h"
#include "firstwindows/ConfigEditors.h"
#include "projects/Project.h"
#include "projects/ProjectManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {
const int kStuck = -99;

/// Shows the dialog modally and runs `act` inside its loop; a dialog still open after a generous bound
/// ends with kStuck so that a fault fails the test instead of hanging it.
int runModal(wxDialog& dialog, std::function<void()> act)
{
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (dialog.IsModal())
            dialog.EndModal(kStuck);
    });
    guard.StartOnce(30000);
    dialog.CallAfter(std::move(act));
    return dialog.ShowModal();
}

void click(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(window->FindWindow(id));
    window->GetEventHandler()->ProcessEvent(event);
}

struct Messages
{
    Messages()
    {
        SetProjectMessageBox([this](const wxString& text, const wxString& caption, long, wxWindow*) {
            shown.push_back(text + "|" + caption);
            return wxOK;
        });
    }
    ~Messages() { SetProjectMessageBox(nullptr); }
    std::vector<wxString> shown;
};

struct Chooser : ::testing::Test
{
    Chooser() : manager(temp.file("RecentProjects.xml"))
    {
        for (const char* name : {"Alpha", "Beta"})
            temp.write(
                wxString(name) + ".quorprj",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuorDeskProjectFile>\n <ProjectSettings>\n"
                "  <set name=\"" +
                    std::string(name) +
                    "\" firmwareversion=\"1.2.3\" type=\"0\"/>\n"
                    " </ProjectSettings>\n</QuorDeskProjectFile>\n");
        manager.AddProject(temp.file("Beta.quorprj"));
        manager.AddProject(temp.file("Alpha.quorprj"));
    }
    TempDir temp;
    ProjectManager manager;
    Messages messages;
};
} // namespace

TEST(NoProject, EndsWithThePressedButtonsIdWhateverTitleItGot)
{
    for (int id : {NoProjectDialog::idOpen, NoProjectDialog::idRecent, NoProjectDialog::idCancel})
    {
        NoProjectDialog dialog(nullptr, wxID_ANY, "A title of the caller");
        EXPECT_EQ(dialog.GetTitle(), "No project selected!");
        ASSERT_NE(dialog.FindWindow(id), nullptr);
        EXPECT_EQ(runModal(dialog, [&] { click(&dialog, id); }), id);
    }
}

TEST_F(Chooser, OpensOnTheFirstProjectAndActivationChoosesIt)
{
    ProjectChooserFrame chooser(&manager, nullptr);
    ASSERT_FALSE(chooser.IsEmpty());
    ASSERT_EQ(chooser.list()->GetItemCount(), 2);
    Project* first = manager.projects().front();
    EXPECT_EQ(chooser.list()->GetItemText(0, 0), first->m_name);
    EXPECT_EQ(chooser.list()->GetItemText(0, 1), first->m_path);
    EXPECT_EQ(chooser.list()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
    EXPECT_FALSE(chooser.FindWindow(ProjectChooserFrame::idCreate)->IsEnabled());
    EXPECT_FALSE(chooser.SelectLine(2, true));

    const int result = runModal(chooser, [&] {
        wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, ProjectChooserFrame::idProjectList);
        activated.SetEventObject(chooser.list());
        activated.m_itemIndex = 0;
        chooser.list()->GetEventHandler()->ProcessEvent(activated);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(chooser.chosenProject(), first);
    EXPECT_TRUE(messages.shown.empty());
}

// A saved project whose file name the system decodes to a code beyond U+10FFFF (F4 90 80 80) can be neither
// shown nor opened again: the chooser offers the others.
TEST_F(Chooser, SavedProjectsNamedWithACodeThatIsNoCharacterAreNotOffered)
{
    TempDir saved;
    DirHelper::Scope folders;
    DirHelper::SetPath(DH_PROJECTS, saved.path());
    saved.writeNamedBytes("Gamma\xF4\x90\x80\x80.quorprj", TempDir::read(temp.file("Alpha.quorprj")));
    ProjectChooserFrame chooser(&manager, nullptr);
    EXPECT_EQ(chooser.list()->GetItemCount(), 2);
}

TEST_F(Chooser, LoadOfTheSecondRowChoosesIt)
{
    ProjectChooserFrame chooser(&manager, nullptr);
    const int result = runModal(chooser, [&] {
        chooser.SelectLine(0, false);
        chooser.SelectLine(1, true);
        click(&chooser, ProjectChooserFrame::idLoad);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(chooser.chosenProject(), manager.projects()[1]);
}

TEST_F(Chooser, EscapeInTheListCancels)
{
    ProjectChooserFrame chooser(&manager, nullptr);
    const int result = runModal(chooser, [&] {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(chooser.list());
        key.SetId(ProjectChooserFrame::idProjectList);
        chooser.list()->GetEventHandler()->ProcessEvent(key);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(chooser.chosenProject(), nullptr);
}

TEST_F(Chooser, ARowOfNoLoadedProjectIsToldAndTheChooserStaysOpen)
{
    ProjectManager empty(temp.file("other/RecentProjects.xml"));
    for (ProjectManager* which : {&empty, &manager})
    {
        messages.shown.clear();
        ProjectChooserFrame chooser(which, nullptr);
        bool stayed = false;
        const int result = runModal(chooser, [&] {
            if (which == &manager)
                chooser.AddLineToList("Gone", temp.file("gone.quorprj"));
            chooser.SelectLine(0, false);
            chooser.SelectLine(chooser.list()->GetItemCount() - 1, true);
            click(&chooser, ProjectChooserFrame::idLoad);
            stayed = chooser.IsModal();
            click(&chooser, ProjectChooserFrame::idCancel);
        });
        EXPECT_TRUE(stayed);
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(chooser.chosenProject(), nullptr);
        // With no row at all there is nothing to load, and the box says so.
        EXPECT_EQ(messages.shown,
                  std::vector<wxString>{which == &manager
                                            ? "Wrong project file " + temp.file("gone.quorprj") +
                                                  ": there is no such file|Project error"
                                            : "There is no project to load: make one with Tools > "
                                              "Projects > New project...|Choose project"});
    }
}

// A project file of the projects folder that cannot be opened, its name holding bytes that are no UTF-8, is
// refused by its name and the reason, with the line where the reader stopped; the file is left byte for
// byte. "Wrong project file" alone named neither.
TEST_F(Chooser, AProjectFileThatCannotBeOpenedIsRefusedByItsNameAndWhy)
{
    const std::string project = TempDir::read(temp.file("Alpha.quorprj"));
    const struct
    {
        const char* what;
        std::string name;  ///< the file name's bytes
        std::string bytes; ///< what it holds
        const char* why;   ///< the end of the box's text
    } rows[] = {
        {"a byte that is no UTF-8 in a value beside a correct one", "Gamma\xFF.quorprj",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuorDeskProjectFile>\n <ProjectSettings>\n"
         "  <set name=\"M\xC3\xBCnchen\" comment=\"a\xFFz\" firmwareversion=\"1.2.3\"/>\n"
         " </ProjectSettings>\n</QuorDeskProjectFile>\n",
         "line 4"},
        {"no XML", "Eps\xC3.quorprj", "not a project\n", "line 1"},
        {"another root", "Zeta\xE9.quorprj", "<?xml version=\"1.0\"?>\n<Other/>\n",
         "not \"QuorDeskProjectFile\""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        TempDir saved;
        DirHelper::Scope folders;
        DirHelper::SetPath(DH_PROJECTS, saved.path());
        saved.writeNamedBytes(row.name, row.bytes);
        messages.shown.clear();
        ProjectChooserFrame chooser(&manager, nullptr);
        ASSERT_EQ(chooser.list()->GetItemCount(), 3);
        const wxString path = chooser.list()->GetItemText(2, 1);
        const int result = runModal(chooser, [&] {
            chooser.SelectLine(0, false);
            chooser.SelectLine(2, true);
            click(&chooser, ProjectChooserFrame::idLoad);
            click(&chooser, ProjectChooserFrame::idCancel);
        });
        EXPECT_EQ(result, wxID_CANCEL);
        ASSERT_EQ(messages.shown.size(), 1u);
        const wxString shown = messages.shown[0];
        EXPECT_TRUE(shown.StartsWith("Wrong project file " + path + ":")) << shown;
        EXPECT_NE(shown.Find(row.why), wxNOT_FOUND) << shown;
        EXPECT_TRUE(shown.EndsWith("|Project error")) << shown;
        std::ifstream in(std::string(saved.path().utf8_str()) + "/" + row.name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), row.bytes);
    }
}

TEST_F(Chooser, ALongPathWidensTheChooserToBothColumns)
{
    ProjectChooserFrame chooser(&manager, nullptr);
    const int before = chooser.GetSize().GetWidth();
    chooser.AddLineToList("Long", temp.file(wxString('d', 120) + "/x.quorprj"));
    wxListCtrl* list = chooser.list();
    EXPECT_EQ(chooser.GetSize().GetWidth(), list->GetColumnWidth(0) + list->GetColumnWidth(1) + 22);
    EXPECT_GT(chooser.GetSize().GetWidth(), before);
}

TEST(SessionFrame, ObservesItsPanelWhileItLives)
{
    auto* frame = new SessionSelectFrame(nullptr, wxID_ANY, "Sessions");
    ASSERT_NE(frame->panel(), nullptr);
    EXPECT_NE(frame->panel()->m_observers.Index(frame), wxNOT_FOUND);
    EXPECT_GE(frame->GetMinSize().GetWidth(), frame->panel()->GetSize().GetWidth());
    frame->Destroy();
}

// A project saved into the user's projects folder is offered by the chooser although it was never loaded,
// and loading it makes it one of the loaded projects.
TEST_F(Chooser, AProjectOfTheProjectsFolderIsListedAndLoadsWhenChosen)
{
    DirHelper::Scope dirs;
    const wxString folder = temp.file("quorprojects");
    ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    DirHelper::SetPath(DH_PROJECTS, folder);
    temp.write("quorprojects/mycar.quorprj",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuorDeskProjectFile>\n <ProjectSettings>\n"
               "  <set name=\"mycar\" firmwareversion=\"1.2.23\" type=\"1\"/>\n"
               " </ProjectSettings>\n</QuorDeskProjectFile>\n");
    temp.write("quorprojects/notes.txt", "not a project");
    ProjectChooserFrame chooser(&manager, nullptr);
    ASSERT_EQ(chooser.list()->GetItemCount(), 3) << "the two loaded projects and the folder's one";
    EXPECT_EQ(chooser.list()->GetItemText(2, 0), "mycar");
    const int result = runModal(chooser, [&] {
        chooser.SelectLine(0, false);
        chooser.SelectLine(2, true);
        click(&chooser, ProjectChooserFrame::idLoad);
    });
    EXPECT_EQ(result, wxID_OK);
    ASSERT_NE(chooser.chosenProject(), nullptr);
    EXPECT_EQ(chooser.chosenProject()->m_name, "mycar");
    EXPECT_NE(manager.GetProjectByPath(temp.file("quorprojects/mycar.quorprj")), nullptr);
    EXPECT_TRUE(messages.shown.empty());

    // Nothing selected: the box says to select one, and the chooser stays.
    ProjectChooserFrame again(&manager, nullptr);
    bool stayed = false;
    runModal(again, [&] {
        for (long row = 0; row < again.list()->GetItemCount(); ++row)
            again.SelectLine(row, false);
        click(&again, ProjectChooserFrame::idLoad);
        stayed = again.IsModal();
        click(&again, ProjectChooserFrame::idCancel);
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages.shown, std::vector<wxString>{"Select a project in the list first.|Choose project"});
}
