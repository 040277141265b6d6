// Help frames beside dialogs, and their placement on the display.
#include "common/ui/HelpUtil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/html/helpctrl.h>

// Checks where help windows are placed and how they open and close. The first two tests pass plain
// rectangles to the placement calculations and compare whole results, creating no window. The
// other two use real frames: one drives the open and close toggle together with its shown flag,
// the other builds a frame for a page file with the web engine switched off.
TEST(HelpUtil, HelpWindowRectangleBesideTheWindow)
{
    const wxSize display(1920, 1080);
    // The expected help is a third of the display wide and half as high, 640 by 540, or the
    // window's own size where that is larger, as 700 by 600. It starts at the window's right edge,
    // 100 + 400 = 500; without room there it ends at the left edge, 1500 - 640 = 860; with
    // neither, it is centred, (1920 - 640) / 2 = 640.
    struct Case
    {
        wxRect window;
        wxRect expected;
    } cases[] = {
        {{100, 100, 400, 300}, {500, 100, 640, 540}},  {{1500, 100, 400, 300}, {860, 100, 640, 540}},
        {{-600, 900, 400, 300}, {640, 270, 640, 540}}, {{10, 10, 1900, 1000}, {20, 10, 1900, 1000}},
        {{0, 0, 700, 600}, {700, 0, 700, 600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpUtil::calculateHelpWindowRect(c.window, display), c.expected)
            << c.window.x << "," << c.window.y;
}

// The main help opens right of the main window where that has room, else left of it, else over the main
// window's right-hand side below its menus and toolbars; always wholly on the screen.
TEST(HelpUtil, MainHelpOpensBesideTheMainWindowNeverOverItsMenus)
{
    const wxSize help(700, 480);
    // `below` is a screen coordinate and counts only when the help must lie over its owner: the
    // third case ignores 950 and gets y = 1080 - 480 = 600. Over the owner, x is 1024 - 700 = 324,
    // and the height shrinks to what is left, 600 - 200 = 400.
    const struct
    {
        const char* what;
        wxRect area;
        wxRect owner;
        int below;
        wxRect expected;
    } cases[] = {
        {"room on the right", {0, 0, 1920, 1080}, {100, 100, 1000, 700}, 180, {1100, 100, 700, 480}},
        {"room on the left only", {0, 0, 1920, 1080}, {800, 50, 1000, 700}, 130, {100, 50, 700, 480}},
        {"beside it, held on the screen's height",
         {0, 0, 1920, 1080},
         {100, 900, 1000, 170},
         950,
         {1100, 600, 700, 480}},
        {"maximized at 1024x768: below the menus and toolbars",
         {0, 0, 1024, 768},
         {0, 0, 1024, 768},
         105,
         {324, 105, 700, 480}},
        {"maximized with a panel on top",
         {0, 30, 1920, 1050},
         {0, 30, 1920, 1050},
         140,
         {1220, 140, 700, 480}},
        {"a short screen: shortened below the toolbars",
         {0, 0, 1024, 600},
         {0, 0, 1024, 600},
         200,
         {324, 200, 700, 400}},
        {"a screen smaller than the help", {0, 0, 640, 400}, {0, 0, 640, 400}, 60, {0, 60, 640, 340}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxRect rect = HelpUtil::mainHelpRect(c.owner, c.below, help, c.area);
        EXPECT_EQ(rect, c.expected) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
        EXPECT_TRUE(c.area.Contains(rect));
    }
}

TEST(HelpUtil, DialogHelpOpensThenClosesBesideItsWindow)
{
    auto* dialog = new wxFrame(nullptr, wxID_ANY, "Injection", wxPoint(50, 50), wxSize(300, 200));
    dialog->Show();

    EXPECT_TRUE(HelpUtil::showDialogHelp(dialog, "Injection"));
    EXPECT_TRUE(HelpUtil::isHelpShown());
    wxWindow* help = nullptr;
    for (wxWindow* child : dialog->GetChildren())
        if (child->GetLabel() == "Injection Help")
            help = child;
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->IsShown());

    // The same call is a toggle: its result tells whether the help is open afterwards.
    EXPECT_FALSE(HelpUtil::showDialogHelp(dialog, "Injection"));
    EXPECT_FALSE(HelpUtil::isHelpShown());

    // Closing the frame by hand clears the flag as well.
    EXPECT_TRUE(HelpUtil::showDialogHelp(dialog, "Injection"));
    for (wxWindow* child : dialog->GetChildren())
        if (child->GetLabel() == "Injection Help")
            child->Close();
    // No event loop runs after Close, so the flag must be cleared within the close itself.
    EXPECT_FALSE(HelpUtil::isHelpShown());
    dialog->Destroy();
}

TEST(HelpUtil, FileHelpFrameIsTitledAndHidden)
{
    // Set before the frame is made, so the result does not depend on a web engine being installed.
    wxSetEnv("QUORDESK_NO_WEBVIEW", "1");
    EXPECT_FALSE(wxHtmlHelpTools::webEngineAvailable());
    TempDir dir;
    const wxString page = dir.write("page.html", "<html><body>help</body></html>");
    wxFrame* frame = wxHtmlHelpTools::ShowFileHelpFrame(page, nullptr, wxDefaultPosition, wxDefaultSize);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle(), "Help");
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(frame->GetChildren().size(), 1u);
    frame->Destroy();
    wxUnsetEnv("QUORDESK_NO_WEBVIEW");
}
