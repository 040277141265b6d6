// Where a shown window lands: a window whose controls need more than its inside grows to them, as far as
// the screen lets it, and one a window manager puts at the screen's corner in its first moments is brought
// back over its owner.
#include "common/ui/WindowPlace.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <cstdlib>

namespace {
/// A frame whose layout needs `need` inside, sized to `size` before it shows.
wxFrame* frameNeeding(wxWindow* owner, const wxSize& need, const wxSize& size)
{
    auto* frame = new wxFrame(owner, wxID_ANY, "needs room", wxDefaultPosition, size);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(need.x, need.y);
    frame->SetSizer(sizer);
    return frame;
}

/// True when `window` stands centred on `owner` as far as the screen lets it, within a few pixels.
bool centredOn(const wxWindow* window, const wxWindow* owner)
{
    const wxRect around = owner->GetScreenRect();
    const wxRect rect = window->GetRect();
    const wxRect centred =
        WindowPlace::FitInside(wxRect(around.x + (around.width - rect.width) / 2,
                                      around.y + (around.height - rect.height) / 2, rect.width, rect.height),
                               WindowPlace::ScreenArea(window));
    return std::abs(rect.x - centred.x) <= 2 && std::abs(rect.y - centred.y) <= 2;
}
} // namespace

TEST(WindowPlace, AWindowWhoseControlsNeedMoreThanItsInsideGrowsToThemWithinTheScreen)
{
    const wxRect area = WindowPlace::ScreenArea();
    const struct
    {
        const char* what;
        wxSize need;
        wxSize size;
        wxSize expected; ///< the inside at least; the screen's size where the layout is larger
    } cases[] = {
        {"lower than its layout (a title bar taken from it)", {300, 200}, {300, 175}, {300, 200}},
        {"narrower than its layout (a scroll bar beside it)", {320, 150}, {300, 150}, {320, 150}},
        {"larger than its layout keeps its size", {200, 100}, {400, 300}, {400, 300}},
        {"a layout larger than the screen is held to the screen",
         {area.width + 200, 100},
         {300, 150},
         {area.width, 150}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxFrame* frame = frameNeeding(nullptr, c.need, c.size);
        frame->Show();
        WindowPlace::Settle(frame);
        wxWeakRef<wxFrame> shown(frame);
        runEventLoopUntil([&] { return shown && shown->GetClientSize().y >= c.expected.y; }, 5000);
        ASSERT_TRUE(shown);
        const wxSize client = shown->GetClientSize();
        EXPECT_GE(client.x, std::min(c.expected.x, area.width - (shown->GetSize().x - client.x)));
        EXPECT_GE(client.y, c.expected.y);
        EXPECT_TRUE(area.Contains(shown->GetRect())) << shown->GetRect().x << "," << shown->GetRect().y;
        shown->Destroy();
        runEventLoopUntil([&] { return !shown; }, 5000);
    }
}

TEST(WindowPlace, AWindowPutAtTheCornerAsItMapsIsCentredOnItsOwner)
{
    const wxRect area = WindowPlace::ScreenArea();
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(area.x + 100, area.y + 80),
                              wxSize(area.width / 2, area.height / 2));
    owner->Show();
    wxWeakRef<wxFrame> ownerRef(owner);
    ASSERT_TRUE(runEventLoopUntil([&] { return owner->IsShownOnScreen(); }, 5000));

    wxFrame* tool = frameNeeding(owner, {200, 120}, {200, 120});
    wxWeakRef<wxFrame> shown(tool);
    // Asked for a place of its own, away from the corner: the program leaves it there as it shows.
    tool->Move(area.x + 30, area.y + 40);
    tool->Show();
    WindowPlace::SettleFirstShow(tool, owner);
    EXPECT_EQ(tool->GetPosition(), wxPoint(area.x + 30, area.y + 40));
    // Then the window manager maps it at the screen's corner, as one does where the main window leaves
    // no free room.
    tool->Move(area.GetTopLeft());
    EXPECT_TRUE(runEventLoopUntil([&] { return shown && centredOn(shown, owner); }, 5000))
        << "left at " << (shown ? shown->GetPosition().x : -1) << ","
        << (shown ? shown->GetPosition().y : -1);
    if (shown)
        shown->Destroy();
    owner->Destroy();
    runEventLoopUntil([&] { return !shown && !ownerRef; }, 5000);
}
