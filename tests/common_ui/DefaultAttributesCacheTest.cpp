// A window that paints itself asks the toolkit for its default font and colours once it is on the screen,
// and again after the system's look changes.
#include "common/ui/DefaultAttributesCache.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>

namespace {

class CountingWindow : public wxWindow
{
public:
    explicit CountingWindow(wxWindow* parent) : wxWindow(parent, wxID_ANY) {}
    wxVisualAttributes GetDefaultAttributes() const override
    {
        return m_defaults.get([this] {
            ++asked;
            return wxWindow::GetDefaultAttributes();
        });
    }
    mutable int asked = 0;

private:
    DefaultAttributesCache m_defaults{this};
};

} // namespace

TEST(DefaultAttributesCache, AskedOnceOnTheScreenAndAgainAfterTheSystemsLookChanged)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "look", wxPoint(0, 0), wxSize(200, 100));
    auto* window = new CountingWindow(frame);
    const wxVisualAttributes toolkit = window->wxWindow::GetDefaultAttributes();

    // Not on the screen yet its style may still change with its place: every call asks.
    const int hidden = window->asked;
    window->GetFont();
    window->GetFont();
    EXPECT_EQ(window->asked, hidden + 2);

    frame->Show();
    ASSERT_TRUE(runEventLoopUntil([&] { return window->IsShownOnScreen(); }, 20000));
    const int shown = window->asked;
    for (int i = 0; i < 5; ++i)
    {
        // What a paint's device context takes, and the same values the toolkit gives.
        wxClientDC dc(window);
        EXPECT_EQ(window->GetFont(), toolkit.font);
        EXPECT_EQ(window->GetForegroundColour(), toolkit.colFg);
        EXPECT_EQ(window->GetBackgroundColour(), toolkit.colBg);
    }
    EXPECT_EQ(window->asked, shown + 1);

    wxSysColourChangedEvent changed;
    changed.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(changed);
    window->GetFont();
    window->GetFont();
    EXPECT_EQ(window->asked, shown + 2);
    frame->Destroy();
}
