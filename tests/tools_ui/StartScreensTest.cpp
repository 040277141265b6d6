// The start-up banner and the About box under the virtual X server: the version texts, the banner's size
// from its picture, the About box's elements from its record and the link rule.
#include "common/DirHelper.h"
#include "common/Version.h"
#include "drawing/DrawHelper.h"
#include "tools/ui/QuorAboutDialog.h"
#include "tools/ui/QuorSplashScreen.h"

#include <gtest/gtest.h>
#include <wx/collpane.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/stattext.h>

namespace {
wxString shippedIcons()
{
    return wxString(QUOR_TEST_DATA_DIR).BeforeLast('/') + "/../../resources/graphics/icons";
}

/// The windows of the About box's text column, top to bottom (spacers left out).
std::vector<wxWindow*> columnWindows(const QuorAboutDialog& box)
{
    std::vector<wxWindow*> windows;
    for (wxSizerItem* item : box.TextColumn()->GetChildren())
        if (item->GetWindow())
            windows.push_back(item->GetWindow());
    return windows;
}

wxString paneText(wxCollapsiblePane* pane)
{
    const wxWindowList& children = pane->GetPane()->GetChildren();
    return children.empty() ? wxString() : children.front()->GetLabel();
}
} // namespace

TEST(StartUpBanner, ShowsTheFullVersionOverAPanelThePictureSized)
{
    EXPECT_EQ(QuorSplashScreen::VersionLine(), "QuorDesk 1.5.24 (2014-01-06)");
    EXPECT_EQ(QuorSplashScreen::VersionLine(), QuorVersion::FullText());

    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    DirHelper::Scope scope;
    DirHelper::SetPath(DH_ICONS, shippedIcons());
    auto* frame =
        new wxFrame(nullptr, -1, "", wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFRAME_NO_TASKBAR);
    auto* banner = new QuorSplashScreen(frame, -1);
    const wxImage picture = DrawHelper::GetIconImg("quordesk-banner-black-starting.png");
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(banner->GetBestSize(), picture.GetSize());
    frame->Destroy();
}

TEST(AboutBox, LinkRuleAndListJoining)
{
    const std::pair<const char*, bool> urls[] = {
        {"http://quordesk.example", true}, {"https://a", true},   {"ftp://files", true},   {"http://", true},
        {"HTTP://quordesk", false},        {"mailto:x@y", false}, {"see http://x", false}, {"", false},
    };
    for (const auto& url : urls)
        EXPECT_EQ(StringIsURL(url.first), url.second) << url.first;

    wxArrayString none, one, three;
    one.Add("Anna");
    three.Add("a");
    three.Add("b");
    three.Add("c");
    EXPECT_EQ(AllAsString(none), "");
    EXPECT_EQ(AllAsString(one), "Anna\n");
    EXPECT_EQ(AllAsString(three), "a, b, c\n");
}

TEST(AboutBox, TheProgramsRecordReadsTopToBottom)
{
    const wxAboutDialogInfo info = QuorAboutDialog::QuorAboutData();
    EXPECT_EQ(info.GetVersion(), "1.5.24 (2014.01.06)");
    QuorAboutDialog box(info);
    EXPECT_EQ(box.GetTitle(), "About QuorDesk");
    const auto windows = columnWindows(box);
    ASSERT_EQ(windows.size(), 5u);
    EXPECT_EQ(windows[0]->GetLabel(), "QuorDesk 1.5.24 (2014.01.06)");
    EXPECT_EQ(windows[1]->GetLabel(), QuorVersion::Maker);
    auto* manual = dynamic_cast<wxHyperlinkCtrl*>(windows[2]);
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->GetURL(), QuorVersion::ManualPages);
    auto* home = dynamic_cast<wxHyperlinkCtrl*>(windows[3]);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->GetURL(), QuorVersion::HomePage);
    auto* licence = dynamic_cast<wxCollapsiblePane*>(windows[4]);
    ASSERT_NE(licence, nullptr);
    // The GTK pane does not report its caption back; its body holds the licence text.
    EXPECT_EQ(paneText(licence), QuorVersion::Maker);
    EXPECT_TRUE(licence->IsCollapsed());
    EXPECT_TRUE(box.HasFlag(wxSTAY_ON_TOP));
}

TEST(AboutBox, EmptyFieldsAddNothingAndIndexesPlaceElements)
{
    wxAboutDialogInfo info;
    info.SetName("Box");
    info.SetWebSite("", "a description without an address");
    wxArrayString developers;
    developers.Add("Anna");
    info.SetDevelopers(developers);
    QuorAboutDialog box(info);
    auto windows = columnWindows(box);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0]->GetLabel(), "Box");
    auto* developersPane = dynamic_cast<wxCollapsiblePane*>(windows[1]);
    ASSERT_NE(developersPane, nullptr);
    EXPECT_EQ(paneText(developersPane), "Anna\n");

    box.AddText("above", 0);
    box.AddText("ftp://below");
    windows = columnWindows(box);
    ASSERT_EQ(windows.size(), 4u);
    EXPECT_EQ(windows[0]->GetLabel(), "above");
    EXPECT_NE(dynamic_cast<wxHyperlinkCtrl*>(windows[3]), nullptr);
}
