// The notification window: one window per message, shown without taking the focus, gone after its time.
#include "common/ui/InfoWindow.h"

#include "tests/support/EventLoop.h"

#include <wx/app.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

namespace {
// Follows notification windows from display to disappearance. A message already on screen gives
// back its existing window, and FindShown looks windows up by message text, so it serves to see
// both the timed closing and the explicit destruction. The helper searches the whole child tree,
// as the label may sit inside a nested panel.
bool showsText(wxWindow* window, const wxString& text)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->GetLabel() == text)
            return true;
        if (showsText(child, text))
            return true;
    }
    return false;
}
} // namespace

TEST(InfoWindow, OneWindowPerMessageThatClosesByItself)
{
    InfoWindow* first = InfoWindow::Display(nullptr, "Warning", "Could not find dialog after the fuel dialog", 0x43,
                                            300, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(first->GetTitle(), "Warning");
    EXPECT_TRUE(showsText(first, "Could not find dialog after the fuel dialog"));
    // The same message again is the window already shown; another message gets its own.
    EXPECT_EQ(InfoWindow::Display(nullptr, "Warning", "Could not find dialog after the fuel dialog", 0x43, 300, 1),
              first);
    // Its time of 60000 outlasts the wait of at most 30000 below, so it must still be there when
    // the first window, given 300, has gone.
    InfoWindow* other = InfoWindow::Display(nullptr, "Info", "another", 0, 60000, 1);
    EXPECT_NE(other, first);
    EXPECT_EQ(InfoWindow::FindShown("another"), other);

    EXPECT_TRUE(runEventLoopUntil(
        [] { return InfoWindow::FindShown("Could not find dialog after the fuel dialog") == nullptr; }, 30000));
    EXPECT_EQ(InfoWindow::FindShown("another"), other) << "each window keeps its own time";
    other->Destroy();
    // Destroy only schedules the deletion; the idle turn carries it out before the lookup.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(InfoWindow::FindShown("another"), nullptr);
}
