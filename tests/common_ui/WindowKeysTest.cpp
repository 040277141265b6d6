// The keyboard of a tool window: a window whose controls are all drawn on it (no child window the toolkit
// could give the keyboard to) still hears Escape typed on the display once it is the active window, and
// Escape closes it.
#include "common/ui/WindowKeys.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

TEST(WindowKeys, AWindowOfDrawnControlsOnlyHearsEscapeTypedOnTheDisplay)
{
    DisplayInputLock turn;
    // Its controls are drawn on the window itself, as the canvas draws them: it has no child window.
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "drawn", wxDefaultPosition, wxDefaultSize,
                                wxDEFAULT_DIALOG_STYLE | wxWANTS_CHARS);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(200, 80);
    dialog->SetSizerAndFit(sizer);
    wxWeakRef<wxDialog> window(dialog);
    WindowKeys::Install(dialog, nullptr);
    dialog->Show();
    dialog->Raise();
    ASSERT_TRUE(runEventLoopUntil([&] { return window && window->IsShownOnScreen(); }, 10000));
    ASSERT_TRUE(runEventLoopUntil([&] { return !window || window->IsActive(); }, 10000))
        << "the window never became the active one";
    runEventLoopFor(200);
    // The display gives the key to the window's focused control, and to nobody where it has none.
    wxUIActionSimulator keyboard;
    keyboard.Char(WXK_ESCAPE);
    EXPECT_TRUE(runEventLoopUntil([&] { return !window || !window->IsShown(); }, 5000))
        << "Escape did not close it";
    if (window)
        window->Destroy();
    runEventLoopFor(50);
}
