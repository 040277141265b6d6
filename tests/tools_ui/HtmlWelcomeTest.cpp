// The HTML welcome window over a real preferences file: its look, the box that saves "0" and "1" at once,
// and Close, which destroys it and writes nothing.
#include "common/DirHelper.h"
#include "config/QDPreferences.h"
#include "config/SecretProtector.h"
#include "tests/support/TempDir.h"
#include "tools/ui/QuorDeskHtmlWelcomeScreen.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/html/htmlwin.h>

TEST(HtmlWelcome, UncheckingSavesZeroAtOnceAndCloseWritesNothing)
{
    TempDir temp;
    // Declared after temp, so it is destroyed while the temp folder still exists.
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, temp.path());
    // The page has to be in place before the window is built; its words are looked for in the HTML
    // control later.
    temp.write("htmls/welcome.html", "<html><body><h2>Hello tuner</h2></body></html>");
    DirHelper::SetPath(DH_HTMLS, temp.file("htmls"));
    QDPreferences::Scope store(std::make_unique<FileSecretProtector>(temp.file("xdg")));
    // Saved as true before the window exists, which is why the box is expected to start checked.
    QDPreferences::SetValue(QuorDeskHtmlWelcomeScreen::ShowAtStartKey, true);
    ASSERT_TRUE(QDPreferences::Save());

    // Created with new and never deleted here: a top-level window is freed by wxWidgets after
    // Destroy.
    auto* window = new QuorDeskHtmlWelcomeScreen(nullptr);
    window->Show();
    EXPECT_EQ(window->GetTitle(), "Welcome to QuorDesk");
    EXPECT_EQ(window->GetSize(), wxSize(640, 480));
    EXPECT_TRUE(window->HasFlag(wxFRAME_FLOAT_ON_PARENT));
    auto* box = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(QDWS_ID_CHECK_BOX, window));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLabel(), "Show this dialog at startup");
    EXPECT_TRUE(box->GetValue());
    auto* html = dynamic_cast<wxHtmlWindow*>(wxWindow::FindWindowByName("htmlWindow", window));
    ASSERT_NE(html, nullptr);
    EXPECT_NE(html->ToText().Find("Hello tuner"), wxNOT_FOUND);

    const auto toggle = [&](bool checked) {
        // Setting the value sends no event, so the handler runs only through the event processed
        // below.
        box->SetValue(checked);
        wxCommandEvent event(wxEVT_CHECKBOX, QDWS_ID_CHECK_BOX);
        event.SetEventObject(box);
        event.SetInt(checked ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
    };
    const wxString ini = temp.file("qdsettings.ini");
    toggle(false);
    EXPECT_NE(TempDir::read(ini).find("show_welcome_screen=0"), std::string::npos) << TempDir::read(ini);
    toggle(true);
    EXPECT_NE(TempDir::read(ini).find("show_welcome_screen=1"), std::string::npos) << TempDir::read(ini);
    // Leaves 0 in the file, unlike the 1 the test began with, so a Close that wrote the starting
    // value back would be noticed.
    toggle(false);
    const std::string before = TempDir::read(ini);

    bool destroyed = false;
    window->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        // Destroy events propagate from child windows to their parents, so the source is compared
        // to avoid taking a child's end for the window's.
        if (e.GetEventObject() == window)
            destroyed = true;
        e.Skip();
    });
    wxCommandEvent close(wxEVT_BUTTON, QDWS_ID_CLOSE_BUTTON);
    window->GetEventHandler()->ProcessEvent(close);
    wxTheApp->ProcessPendingEvents();
    // A destroyed top-level window is deleted later, at idle time. The bound of 50 rounds makes a
    // window that stays fail the test instead of hanging it.
    for (int i = 0; i < 50 && !destroyed; ++i)
        wxTheApp->Yield();
    EXPECT_TRUE(destroyed);
    // Read after the destruction, so a write made while the window is torn down would show as
    // well.
    EXPECT_EQ(TempDir::read(ini), before);
}
