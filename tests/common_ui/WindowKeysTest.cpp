// The keyboard of a tool window: a window whose controls are all drawn on it (no child window the toolkit
// could give the keyboard to) has a control holding the keyboard once it is the active window, so that
// Escape reaches it and closes it.
#include "common/ui/WindowKeys.h"
#include "common/ui/AccessibleText.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/nativewin.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

namespace {
/// Waits until `window` is the active window, asking the display's focus back (Raise and SetFocus) while it
/// is not: tests beside this one may take it for their own windows. True once active or gone.
bool becomesActive(const wxWeakRef<wxDialog>& window)
{
    return runEventLoopUntil(
        [&] {
            if (window && !window->IsActive())
            {
                window->Raise();
                window->SetFocus();
            }
            return !window || window->IsActive();
        },
        20000);
}

/// Waits for a control of `window` (not the window itself) to hold the keyboard: that control, or null.
wxWindow* controlHoldingKeyboard(const wxWeakRef<wxDialog>& window)
{
    wxWindow* control = nullptr;
    runEventLoopUntil(
        [&] {
            wxWindow* focus = wxWindow::FindFocus();
            control =
                focus && window && focus != window && wxGetTopLevelParent(focus) == window ? focus : nullptr;
            return control != nullptr;
        },
        5000);
    return control;
}

/// Escape typed in `control`, as the toolkit hands it on before the control sees it.
void sendEscape(wxWindow* control)
{
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(escape);
}
} // namespace

TEST(WindowKeys, AWindowOfDrawnControlsOnlyHoldsTheKeyboardOnceActiveAndEscapeClosesIt)
{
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
    // The display gives a key to the window's focused control, and to nobody where none of its controls
    // has the focus (the window itself does not count: the toolkit hands it no key). Once the window is
    // the active one, one of its controls holds the keyboard, and Escape typed there closes the window.
    // Tests beside this one may take the display's focus for their own windows: it is asked back.
    ASSERT_TRUE(becomesActive(window)) << "the window never became the active one";
    wxWindow* control = controlHoldingKeyboard(window);
    ASSERT_NE(control, nullptr) << "no control of the window holds the keyboard";
    sendEscape(control);
    EXPECT_TRUE(runEventLoopUntil([&] { return !window || !window->IsShown(); }, 5000))
        << "Escape did not close it";
    if (window)
        window->Destroy();
    runEventLoopFor(50);
}

// A window with a Cancel that stops the work under way and a Close that ends the window (a card's overview):
// Escape is its Close. A control that held the keyboard and is hidden leaves none holding it, so no key
// reaches the window until a shown control is given the keyboard again.
TEST(WindowKeys, EscapeIsTheCloseOfAWindowWithBothAndTheKeyboardOutlivesAHiddenControl)
{
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "overview");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* busy = new wxButton(dialog, wxID_ANY, "Searching...");
    auto* cancel = new wxButton(dialog, wxID_ANY, "Cancel");
    auto* close = new wxButton(dialog, wxID_ANY, "&Close");
    for (wxWindow* button :
         {static_cast<wxWindow*>(busy), static_cast<wxWindow*>(cancel), static_cast<wxWindow*>(close)})
        sizer->Add(button);
    dialog->SetSizerAndFit(sizer);
    int cancels = 0;
    int closes = 0;
    cancel->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++cancels; });
    close->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++closes; });
    wxWeakRef<wxDialog> window(dialog);
    dialog->Show();
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            if (window && !window->IsActive())
                window->Raise();
            return !window || window->IsActive();
        },
        20000))
        << "the window never became the active one";
    EXPECT_EQ(WindowKeys::CancelButton(dialog), close);
    EXPECT_TRUE(WindowKeys::Escape(dialog));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(cancels, 0);
    // Close shown no more: Escape is the Cancel.
    close->Hide();
    EXPECT_EQ(WindowKeys::CancelButton(dialog), cancel);
    close->Show();

    busy->SetFocus();
    ASSERT_TRUE(runEventLoopUntil([&] { return wxWindow::FindFocus() == busy; }, 5000));
    busy->Hide();
    runEventLoopUntil([&] { return wxWindow::FindFocus() != busy; }, 5000);
    WindowKeys::KeepKeyboard(dialog);
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus && focus != busy && wxGetTopLevelParent(focus) == dialog;
        },
        5000))
        << "no shown control of the window holds the keyboard";
    dialog->Destroy();
    runEventLoopFor(50);
}

// A search's animation holds the keyboard while a card is searched and is hidden once the search is over
// (a card's overview): the framework still names it as the control with the keyboard, though it takes no
// key. A shown control is given the keyboard, so that Escape reaches the window the first time too.
TEST(WindowKeys, AHiddenAnimationThatHeldTheKeyboardLeavesItToAShownControl)
{
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "overview");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* searching =
        new wxAnimationCtrl(dialog, wxID_ANY, wxNullAnimation, wxDefaultPosition, wxSize(40, 40));
    auto* close = new wxButton(dialog, wxID_ANY, "&Close");
    sizer->Add(searching);
    sizer->Add(close);
    dialog->SetSizerAndFit(sizer);
    wxWeakRef<wxDialog> window(dialog);
    dialog->Show();
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            if (window && !window->IsActive())
                window->Raise();
            return !window || window->IsActive();
        },
        20000))
        << "the window never became the active one";
    searching->SetFocus();
    ASSERT_TRUE(runEventLoopUntil([&] { return wxWindow::FindFocus() == searching; }, 5000))
        << "the animation never held the keyboard";
    searching->Hide();
    WindowKeys::KeepKeyboard(dialog);
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus && focus->IsShownOnScreen() && wxGetTopLevelParent(focus) == dialog;
        },
        5000))
        << "the keyboard stays with the hidden animation";
    dialog->Destroy();
    runEventLoopFor(50);
}

// A window of drawn controls whose texts the accessibility bus lists (a progress window): the list is a
// widget of the toolkit's own that takes no keys, so a control of the window's own holds the keyboard once
// the window is active, and Escape typed there reaches the window.
TEST(WindowKeys, ADrawnWindowListedOnTheBusHoldsTheKeyboardInAControlThatTakesKeys)
{
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "Download config in progress!", wxDefaultPosition,
                                wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxWANTS_CHARS);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(200, 80);
    dialog->SetSizerAndFit(sizer);
    wxWindow* listed = AccessibleText::AddDrawnControls(
        dialog, {{"Line: 3", [dialog] { return dialog->GetScreenRect(); }}}, {});
    if (!listed)
        GTEST_SKIP() << "no accessibility layer";
    int escapes = 0;
    dialog->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        ++escapes;
        event.Veto();
    });
    wxWeakRef<wxDialog> window(dialog);
    WindowKeys::Install(dialog, nullptr);
    dialog->Show();
    ASSERT_TRUE(becomesActive(window)) << "the window never became the active one";
    wxWindow* control = controlHoldingKeyboard(window);
    ASSERT_NE(control, nullptr) << "no control of the window holds the keyboard";
    EXPECT_NE(control, listed) << "the bus's list holds the keyboard";
    EXPECT_EQ(dynamic_cast<wxNativeWindow*>(control), nullptr) << "a widget of the toolkit's own holds it";
    sendEscape(control);
    EXPECT_EQ(escapes, 1);
    listed->Destroy();
    dialog->Destroy();
    runEventLoopFor(50);
}
