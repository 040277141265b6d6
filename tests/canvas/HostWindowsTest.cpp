// The ready-made hosts and the sizer wrapper: widgets laid out by box and grid-bag sizers, page panels'
// show and hide events, the dialog's parent, and a real paint of a shown panel.
#include "canvas/bcWrapper.h"
#include "common/EditorEvents.h"
#include "tests/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>

using namespace canvastest;

namespace {

using Names = std::vector<std::string>;

TEST(HostWindows, WrapperAnswersSizersFromItsWidget)
{
    HostFixture f;
    auto* w = new TestWidget(f.panel, "w", wxPoint(3, 4), wxSize(40, 20));
    w->SetProperty(BCW_SIZE, wxRealSize(40.2, 19.5), false);
    bcWrapper* wrapper = w->W();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(w->W(), wrapper);
    EXPECT_EQ(wrapper->GetSize(), wxSize(41, 20));
    EXPECT_EQ(wrapper->GetClientSize(), wxSize(41, 20));
    EXPECT_EQ(wrapper->GetPosition(), wxPoint(3, 4));
    EXPECT_EQ(wrapper->GetBestSize(), wxSize(41, 20));
    EXPECT_EQ(wrapper->GetEffectiveMinSize(), wxSize(41, 20));
    EXPECT_TRUE(wrapper->IsShown());
    EXPECT_TRUE(wrapper->IsEnabled());
    wrapper->Show(false);
    EXPECT_FALSE(w->IsShown());
    EXPECT_FALSE(wrapper->IsShown());
    wrapper->Show(true);
    wrapper->Enable(false);
    EXPECT_FALSE(w->IsEnabled());
    wrapper->Enable(true);

    // The same place and size: nothing redrawn, but the old area waits in the dirty rectangle.
    w->SetProperty(BCW_SIZE, wxRealSize(40, 20), false);
    const int draws = w->draws;
    f.panel->refreshed.clear();
    wrapper->SetSize(3, 4, 40, 20);
    EXPECT_EQ(w->draws, draws);
    EXPECT_TRUE(f.panel->refreshed.empty());
    EXPECT_EQ(f.panel->GetRefreshRect(), wxRect(3, 4, 40, 20));
    // A move alone repaints without redrawing; a new size redraws.
    wrapper->SetSize(13, 4, 40, 20);
    EXPECT_EQ(w->draws, draws);
    EXPECT_EQ(f.panel->refreshed, (std::vector<wxRect>{wxRect(3, 4, 50, 20)}));
    wrapper->SetSize(13, 4, 30, 25);
    EXPECT_EQ(w->draws, draws + 1);
    EXPECT_EQ(w->GetRect(), wxRect(13, 4, 30, 25));
    wrapper->SetClientSize(31, 26);
    EXPECT_EQ(w->GetRect(), wxRect(13, 4, 31, 26));
    EXPECT_EQ(w->draws, draws + 2);

    // Made by class name: a wrapper without a widget.
    std::unique_ptr<wxObject> byName(wxCreateDynamicObject("bcWrapper"));
    auto* bare = dynamic_cast<bcWrapper*>(byName.get());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetWidget(), nullptr);
    EXPECT_FALSE(bare->IsShown());
}

TEST(HostWindows, BoxSizerPlacesWidgetsAndSkipsHiddenOnes)
{
    HostFixture f;
    auto* a = new TestWidget(f.panel, "a", wxPoint(0, 0), wxSize(40, 20));
    auto* b = new TestWidget(f.panel, "b", wxPoint(0, 0), wxSize(30, 10));
    auto* c = new TestWidget(f.panel, "c", wxPoint(0, 0), wxSize(25, 10));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(a->W(), 0, wxALL, 5);
    sizer->Add(b->W(), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 7);
    sizer->Add(c->W(), 1, wxEXPAND);
    f.panel->SetSizer(sizer);
    f.panel->Layout();
    EXPECT_EQ(a->GetRect(), wxRect(5, 5, 40, 20));
    EXPECT_EQ(b->GetRect().GetPosition(), wxPoint(57, 145)); // centred in the 300 high row
    EXPECT_EQ(c->GetRect(), wxRect(87, 0, 400 - 87, 300));
    EXPECT_EQ(sizer->GetMinSize(), wxSize(50 + 37 + 25, 30));

    b->Hide();
    f.panel->Layout();
    EXPECT_EQ(c->GetRect().GetPosition(), wxPoint(50, 0));

    // A widget that goes away takes its wrapper out of the sizer.
    delete a;
    EXPECT_EQ(sizer->GetItemCount(), 2u);
    f.panel->Layout();
    EXPECT_EQ(c->GetRect().GetPosition(), wxPoint(0, 0));
}

TEST(HostWindows, GridBagSizerPlacesWidgets)
{
    HostFixture f;
    auto* a = new TestWidget(f.panel, "a", wxPoint(0, 0), wxSize(40, 20));
    auto* b = new TestWidget(f.panel, "b", wxPoint(0, 0), wxSize(30, 10));
    auto* c = new TestWidget(f.panel, "c", wxPoint(0, 0), wxSize(60, 15));
    auto* grid = new wxGridBagSizer(4, 6);
    grid->Add(a->W(), wxGBPosition(0, 0));
    grid->Add(b->W(), wxGBPosition(0, 1));
    grid->Add(c->W(), wxGBPosition(1, 0), wxGBSpan(1, 2));
    f.panel->SetSizer(grid);
    f.panel->Layout();
    EXPECT_EQ(a->GetRect(), wxRect(0, 0, 40, 20));
    EXPECT_EQ(b->GetRect().GetPosition(), wxPoint(46, 0));
    EXPECT_EQ(c->GetRect().GetPosition(), wxPoint(0, 24));
    EXPECT_EQ(grid->GetMinSize(), wxSize(76, 39));
}

TEST(HostWindows, PagePanelAnnouncesShowAndHide)
{
    HostFixture f;
    auto* page = new bcPageParentPanel(f.frame, 3, 812);
    EXPECT_EQ(page->m_page, 3);
    EXPECT_EQ(page->m_pageFlags, 0u);
    std::vector<std::pair<std::string, int>> seen;
    page->Bind(wxEVT_PAGE_SHOW, [&](PagePerformEvent& e) { seen.emplace_back("show", e.GetId()); });
    page->Bind(wxEVT_PAGE_HIDE, [&](PagePerformEvent& e) { seen.emplace_back("hide", e.GetId()); });
    page->Show(false);
    EXPECT_TRUE(seen.empty()) << "queued, not sent";
    f.pump();
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"show", 812}}));
    seen.clear();
    page->Hide();
    f.pump();
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"show", 812}, {"hide", 812}}));
    EXPECT_FALSE(page->IsShown());
}

TEST(HostWindows, DialogWithoutParentTakesTheTopWindow)
{
    HostFixture f;
    wxWindow* previousTop = wxTheApp->GetTopWindow();
    wxTheApp->SetTopWindow(f.frame);
    auto* dialog = new bcParentDialog(nullptr, wxID_ANY, "dialog");
    EXPECT_EQ(dialog->GetParent(), f.frame);
    EXPECT_EQ(dialog->GetWindow(), dialog);
    new TestWidget(dialog, "d", wxPoint(1, 1), wxSize(5, 5));
    BitmapCanvasWidgetBaseArray list;
    dialog->GetWidgetList(list);
    EXPECT_EQ(list.size(), 1u);
    dialog->Destroy();
    wxTheApp->SetTopWindow(previousTop);
}

TEST(HostWindows, ShownPanelPaintsItsWidgetsOverItsBackground)
{
    HostFixture f;
    f.panel->SetBackgroundColour(wxColour(0, 128, 0));
    auto* w = new TestWidget(f.panel, "w", wxPoint(20, 10), wxSize(30, 30));
    w->SetProperty(TW_COLOUR, wxColour(200, 0, 0), true);
    // Top-left, clear of the pointer test's window.
    f.frame->SetSize(0, 0, 300, 250);
    f.frame->Show();
    f.panel->Refresh();
    // Wait for the window system to map and paint the panel, then read back its pixels.
    auto readBack = [&] {
        wxClientDC client(f.panel);
        wxBitmap shot(60, 60, 24);
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, 60, 60, &client, 0, 0);
        mem.SelectObject(wxNullBitmap);
        return shot.ConvertToImage();
    };
    wxImage image;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            // Raised at every look: a window of another test on the display may cover it.
            f.frame->Raise();
            f.panel->Update();
            image = readBack();
            // Every pixel looked at comes from one reading that shows the whole panel uncovered.
            return image.GetRed(30, 20) == 200 && image.GetGreen(30, 20) == 0 &&
                   image.GetGreen(5, 5) == 128 && image.GetRed(55, 55) == 0;
        },
        20000))
        << int(image.GetRed(30, 20)) << " " << int(image.GetGreen(30, 20)) << " " << int(image.GetGreen(5, 5))
        << " " << int(image.GetRed(55, 55));
}

} // namespace
