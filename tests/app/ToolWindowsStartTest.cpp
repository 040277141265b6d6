// The start screens and small tools as the program's own start-up puts them in reach: the Help menu's
// "&About" opens the About box with the program's version.
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "app/WindowRegistry.h"
#include "common/DirHelper.h"
#include "common/ui/Helper.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/ui/AIMTestFrame.h"
#include "tools/ui/QuorAboutDialog.h"
#include "tools/ui/QuorDeskHtmlWelcomeScreen.h"
#include "tools/ui/RaceWindows.h"
#include "tools/ui/TriggerFrameLogConverterDialog.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <algorithm>

#include <gtest/gtest.h>

using mainframetest::MainFrameStart;

namespace {
/// Ends the first modal window of type T the event loop shows, remembering its title.
template <typename T> void closeWhenShown(wxString& title)
{
    // The lambda is only queued here and runs when an event loop next handles pending events,
    // which for a modal dialog is the dialog's own loop. It therefore has to be queued before the
    // command that opens the dialog, because that command does not return until the dialog has
    // ended. The string is captured by reference and must still exist when the lambda runs.
    wxTheApp->CallAfter([&title] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<T*>(top))
            {
                title = dialog->GetTitle();
                dialog->EndModal(wxID_OK);
            }
    });
}

// Returns the first top-level window of type T with exactly this title, or null. Destroy() on a
// frame only schedules its deletion, so a destroyed window can still be in wxTopLevelWindows; the
// wxPendingDelete test keeps such a window from being taken for an open one.
template <typename T> T* findWindow(const wxString& title)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* window = dynamic_cast<T*>(top))
            if (window->GetTitle() == title && !wxPendingDelete.Member(window))
                return window;
    return nullptr;
}
} // namespace

TEST_F(MainFrameStart, TheHelpMenusAboutOpensTheAboutBox)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->GetMenuBar()->FindItem(idMenuAbout));
    EXPECT_TRUE(WindowRegistry::IsRegistered("About"));
    wxString title;
    closeWhenShown<QuorAboutDialog>(title);
    wxCommandEvent about(wxEVT_MENU, idMenuAbout);
    // The menu handler runs inside this call, so the title is filled in by the time it returns. If
    // no About box came up, the title would still be empty and the comparison below would fail.
    frame->ProcessWindowEvent(about);
    EXPECT_EQ(title, "About QuorDesk");
    // The empty test comes first because back() must not be called on an empty container.
    EXPECT_TRUE(presenter.lines.empty() || !presenter.lines.back().Contains("QuorDesk has no window"));
}

TEST_F(MainFrameStart, TheDevMenusRaceAndMixtureCommandsOpenTheirWindows)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    struct Case
    {
        int id;
        const char* title;
    };
    // Each title serves twice: as the name in the window registry and as the title of the opened
    // window.
    for (const Case& c : {Case{idMenuRaceAnalizer, "Races Analyzer Test"},
                          Case{idMixtureTableView, "Mixture Table View Test"}})
    {
        SCOPED_TRACE(c.title);
        EXPECT_TRUE(WindowRegistry::IsRegistered(c.title));
        ASSERT_TRUE(frame->GetMenuBar()->FindItem(c.id));
        // The folder question, asked in the user's working folder, is cancelled: no window stays.
        wxString asked, start;
        // This lambda stands in for the folder dialog and records what it was asked; the empty
        // string it returns counts as a cancel. It writes to locals of this loop pass, so it must
        // not stay installed beyond the pass.
        Helper::SetDirectoryDialog([&](wxWindow*, const wxString& message, const wxString& folder) {
            asked = message;
            start = folder;
            return wxString();
        });
        wxCommandEvent command(wxEVT_MENU, c.id);
        frame->ProcessWindowEvent(command);
        EXPECT_TRUE(asked.StartsWith("Please choose the")) << asked;
        EXPECT_EQ(start, DirHelper::GetPath(DH_WORKDIR, true));
        EXPECT_EQ(findWindow<wxFrame>(c.title), nullptr);

        // A folder without such logs says so instead of standing empty.
        TempDir empty;
        Helper::SetDirectoryDialog([&](wxWindow*, const wxString&, const wxString&) { return empty.path(); });
        frame->ProcessWindowEvent(command);
        // Taken out before the ASSERTs below, any of which may leave the test while the lambda
        // still refers to the local temporary folder.
        Helper::SetDirectoryDialog(nullptr);
        wxFrame* window = findWindow<wxFrame>(c.title);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->IsShown());
        // Indexing an empty child list is not allowed, so a window without children yields null
        // here and fails the ASSERT instead of crashing.
        auto* text =
            dynamic_cast<wxStaticText*>(window->GetChildren().empty() ? nullptr : window->GetChildren()[0]);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->GetLabel().StartsWith("There are no ")) << text->GetLabel();
        EXPECT_TRUE(text->GetLabel().Contains(empty.path())) << text->GetLabel();
        window->Destroy();
    }
    // Destroy() left both windows waiting for deletion; handling pending events also deletes them,
    // before the next window is opened.
    wxTheApp->ProcessPendingEvents();

    // Given a folder of race logs, the race window shows its grid.
    wxVariantHash args;
    args["folder"] = wxString(QUOR_SOURCE_DIR) + "/tests/tools_core/data/races";
    ASSERT_TRUE(WindowRegistry::OpenWindow("Races Analyzer Test", frame, args));
    auto* races = findWindow<QUORRacesFrame>("Races Analyzer Test");
    ASSERT_NE(races, nullptr);
    ASSERT_NE(races->view(), nullptr);
    // The row count belongs to the logs in that data folder, so a change to the data may need a
    // new number here.
    EXPECT_EQ(races->view()->GetNumberRows(), 20);
    races->Destroy();
    wxTheApp->ProcessPendingEvents();
}

TEST_F(MainFrameStart, TheAimTestAndTheDisplayLogConverterCommandsOpenAFreshWindowEachTime)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(WindowRegistry::IsRegistered("AIM test"));
    EXPECT_TRUE(WindowRegistry::IsRegistered("TriggerFrameLogConverterDialog"));
    struct Case
    {
        int id;
        const char* title;
    };
    for (const Case& c :
         {Case{idMenuAIMTest, "AIM Test"},
          Case{idMenuConvertTriggerFrameToVezaLog, "Convert QuorDisplay(Android) log to QuorDesk log"}})
    {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(frame->GetMenuBar()->FindItem(c.id));
        std::vector<wxFrame*> opened;
        for (int use = 0; use < 2; ++use)
        {
            wxCommandEvent command(wxEVT_MENU, c.id);
            frame->ProcessWindowEvent(command);
            // After each use, only windows not yet collected are added. Two uses that open two
            // windows give a size of 2; a second use that merely raised the first window would
            // leave it at 1.
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* window = dynamic_cast<wxFrame*>(top))
                    if (window->GetTitle() == c.title && window->GetParent() == frame &&
                        std::find(opened.begin(), opened.end(), window) == opened.end())
                        opened.push_back(window);
        }
        ASSERT_EQ(opened.size(), 2u) << "each use opens a further window";
        EXPECT_TRUE(opened[0]->IsShown());
        // One check serves both cases, so it accepts either class; the title match above ties the
        // window to its command.
        EXPECT_TRUE(dynamic_cast<AIMTestFrame*>(opened[0]) ||
                    dynamic_cast<TriggerFrameLogConverterDialog*>(opened[0]));
        for (wxFrame* window : opened)
            window->Destroy();
    }
    EXPECT_TRUE(presenter.lines.empty() || !presenter.lines.back().Contains("QuorDesk has no window"));
    wxTheApp->ProcessPendingEvents();
}

TEST_F(MainFrameStart, TheHtmlWelcomeWindowOpensOnlyWhenThePreferenceAsks)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    EXPECT_EQ(findWindow<QuorDeskHtmlWelcomeScreen>("Welcome to QuorDesk"), nullptr);
}

TEST_F(MainFrameStart, TheHtmlWelcomeWindowOpensAboveTheMainWindowWhenThePreferenceIsSet)
{
    // The preference has to be set before start(), since the welcome window is expected as soon as
    // start() returns.
    QDPreferences::SetValue(QuorDeskHtmlWelcomeScreen::ShowAtStartKey, true);
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    QuorDeskHtmlWelcomeScreen* welcome = nullptr;
    // Searching the frame's children rather than all top-level windows also proves that the main
    // window is the parent. Every child that does not match sets the pointer back to null, so it
    // is non-null after the loop only if the search stopped at a match.
    for (wxWindow* child : frame->GetChildren())
        if ((welcome = dynamic_cast<QuorDeskHtmlWelcomeScreen*>(child)))
            break;
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->IsShown());
}
