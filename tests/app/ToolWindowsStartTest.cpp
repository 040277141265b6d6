// The start screens and small tools as the program's own start-up puts them in reach: the Help menu's
// "&About" opens the About box with the program's version.
#include "app/LaterWindows.h"
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tools/ui/QuorAboutDialog.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

#include <gtest/gtest.h>

using mainframetest::MainFrameStart;

namespace {
/// Ends the first modal window of type T the event loop shows, remembering its title.
template <typename T> void closeWhenShown(wxString& title)
{
    wxTheApp->CallAfter([&title] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<T*>(top))
            {
                title = dialog->GetTitle();
                dialog->EndModal(wxID_OK);
            }
    });
}
} // namespace

TEST_F(MainFrameStart, TheHelpMenusAboutOpensTheAboutBox)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->GetMenuBar()->FindItem(idMenuAbout));
    EXPECT_FALSE(LaterWindows::Find("About"));
    wxString title;
    closeWhenShown<QuorAboutDialog>(title);
    wxCommandEvent about(wxEVT_MENU, idMenuAbout);
    frame->ProcessWindowEvent(about);
    EXPECT_EQ(title, "About QuorDesk");
    EXPECT_TRUE(presenter.lines.empty() || !presenter.lines.back().Contains("later version"));
}
