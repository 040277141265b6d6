// The project chooser and the "No project selected!" dialog, shown modally and worked from inside their
// modal loops: the chooser opens on the first project and ends with it chosen on activation, Escape in
// the list cancels, a row naming no loaded project is told to the user and keeps the chooser open, and
// a long path widens it; the no-project dialog ends with the pressed button's id whatever title it got.
#include "projects/ui/ProjectDialogs.h"

#include "firstwindows/ConfigEditors.h"
#include "projects/ProjectManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <functional>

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
        EXPECT_EQ(messages.shown, std::vector<wxString>{"Wrong project file|Project error"});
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
