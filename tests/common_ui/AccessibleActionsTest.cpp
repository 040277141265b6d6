// The toolkit's controls pressed by their accessible action, their text set or typed and their entries
// chosen, as the accessibility bus does it for a screen reader: the call answers at once and the control's
// handler runs afterwards, from the event loop, never inside the call (where a box it raised would run its
// loop inside the bus's call); a greyed control, or one under another window's modal dialog, refuses it and
// nothing runs; a menu's entry picked through the bus runs its command after the call too; a click as the
// pointer gives it still runs at once.
#include "common/ui/AccessibleActions.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <dlfcn.h>

#include <functional>
#include <ostream>

namespace accessible_actions_tests {

template <typename F> F toolkit(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

void* accessibleOf(wxWindow* control)
{
    static const auto accessible = toolkit<void* (*)(void*)>("gtk_widget_get_accessible");
    // A drop-down's own widget holds its field: its choices are the drop-down's, not the field's.
    void* widget = dynamic_cast<wxComboBox*>(control) ? static_cast<void*>(control->GetHandle())
                                                      : static_cast<void*>(control->GetConnectWidget());
    return accessible && widget ? accessible(widget) : nullptr;
}

/// The control's accessible object presses it through its first action, as the bridge does for the bus.
bool doAction(wxWindow* control)
{
    static const auto action = toolkit<int (*)(void*, int)>("atk_action_do_action");
    void* object = accessibleOf(control);
    return action && object && action(object, 0) != 0;
}

/// The field's text set through its editable text, as the bus's SetTextContents sets it (no answer).
bool setText(wxWindow* control)
{
    static const auto set = toolkit<void (*)(void*, const char*)>("atk_editable_text_set_text_contents");
    void* object = accessibleOf(control);
    if (!set || !object)
        return false;
    set(object, "12.5");
    return true;
}

/// Text typed into the field through its editable text at its start, as the bus's InsertText types it.
bool insertText(wxWindow* control)
{
    static const auto insert =
        toolkit<void (*)(void*, const char*, int, int*)>("atk_editable_text_insert_text");
    void* object = accessibleOf(control);
    if (!insert || !object)
        return false;
    int position = 0;
    insert(object, "7", 1, &position);
    return position == 1;
}

/// The second entry of a drop-down or a list chosen through its selection, as the bus's SelectChild does.
bool chooseSecond(wxWindow* control)
{
    static const auto add = toolkit<int (*)(void*, int)>("atk_selection_add_selection");
    void* object = accessibleOf(control);
    return add && object && add(object, 1) != 0;
}

/// The list's entry "17" chosen through its selection, as the bus's SelectChild chooses the child it names
/// (a list's children are its column's header, then its rows).
bool chooseListed(wxWindow* control)
{
    static const auto count = toolkit<int (*)(void*)>("atk_object_get_n_accessible_children");
    static const auto child = toolkit<void* (*)(void*, int)>("atk_object_ref_accessible_child");
    static const auto name = toolkit<const char* (*)(void*)>("atk_object_get_name");
    static const auto unref = toolkit<void (*)(void*)>("g_object_unref");
    static const auto add = toolkit<int (*)(void*, int)>("atk_selection_add_selection");
    void* object = accessibleOf(control);
    if (!count || !child || !name || !unref || !add || !object)
        return false;
    for (int i = 0, n = count(object); i < n; ++i)
    {
        void* each = child(object, i);
        const bool found = each && name(each) && wxString(name(each)) == "17";
        if (each)
            unref(each);
        if (found)
            return add(object, i) != 0;
    }
    return false;
}

struct Case
{
    const char* name;
    wxEventType event;
    /// Makes the control in `parent`.
    std::function<wxWindow*(wxWindow* parent)> make;
    /// What the bus does to it; true where the call answers that it was done.
    bool (*change)(wxWindow* control) = doAction;
    /// Whether the call answers a greyed control's refusal (a text set answers nothing).
    bool answers = true;
    /// The handler's runs it makes: a text set in a field of many lines is a deletion and an insertion.
    int events = 1;
};

const wxString Entries[] = {"16", "17", "18"};

const Case Cases[] = {
    {"PushButton", wxEVT_BUTTON, [](wxWindow* p) { return new wxButton(p, wxID_ANY, "Send"); }},
    {"ToggleButton", wxEVT_TOGGLEBUTTON, [](wxWindow* p) { return new wxToggleButton(p, wxID_ANY, "Lock"); }},
    {"CheckBox", wxEVT_CHECKBOX, [](wxWindow* p) { return new wxCheckBox(p, wxID_ANY, "Burn too"); }},
    {"RadioButton", wxEVT_RADIOBUTTON,
     [](wxWindow* p) {
         // The second of a group, not chosen yet: pressed, it is chosen.
         new wxRadioButton(p, wxID_ANY, "Petrol", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
         return new wxRadioButton(p, wxID_ANY, "E85");
     }},
    {"TextFieldSetText", wxEVT_TEXT, [](wxWindow* p) { return new wxTextCtrl(p, wxID_ANY, "10"); }, setText,
     false},
    {"TextFieldTyped", wxEVT_TEXT, [](wxWindow* p) { return new wxTextCtrl(p, wxID_ANY, "10"); }, insertText,
     false},
    {"ManyLinesSetText", wxEVT_TEXT,
     [](wxWindow* p) {
         return new wxTextCtrl(p, wxID_ANY, "10", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
     },
     setText, false, 2},
    {"ComboBoxChoice", wxEVT_COMBOBOX,
     [](wxWindow* p) {
         return new wxComboBox(p, wxID_ANY, "16", wxDefaultPosition, wxDefaultSize, 3, Entries,
                               wxCB_READONLY);
     },
     chooseSecond},
    {"ChoiceChoice", wxEVT_CHOICE,
     [](wxWindow* p) {
         auto* choice = new wxChoice(p, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, Entries);
         choice->SetSelection(0);
         return choice;
     },
     chooseSecond},
    {"ListBoxChoice", wxEVT_LISTBOX,
     [](wxWindow* p) { return new wxListBox(p, wxID_ANY, wxDefaultPosition, wxSize(80, 80), 3, Entries); },
     chooseListed},
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class AccessibleActionsTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        AccessibleActions::Install();
        m_frame = new wxFrame(nullptr, wxID_ANY, "Accessible actions");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_frame->SetSizer(sizer);
        m_control = GetParam().make(m_frame);
        for (wxWindow* child : m_frame->GetChildren())
            sizer->Add(child);
        m_frame->Bind(wxEventTypeTag<wxCommandEvent>(GetParam().event), [this](wxCommandEvent&) {
            ++handled;
            if (inCall)
                ++handledInCall;
        });
        m_frame->Show();
        ASSERT_TRUE(runEventLoopUntil([this] { return m_control->IsShownOnScreen(); }, 20000));
        // What the showing itself sent (a list chooses its first entry as it takes the focus) is not counted.
        drain();
        handled = 0;
    }
    void TearDown() override { m_frame->Destroy(); }

    /// Everything the event loop had queued before now has run.
    void drain()
    {
        bool reached = false;
        wxTheApp->CallAfter([&reached] { reached = true; });
        ASSERT_TRUE(runEventLoopUntil([&reached] { return reached; }, 20000));
    }

    wxFrame* m_frame = nullptr;
    wxWindow* m_control = nullptr;
    int handled = 0;
    int handledInCall = 0;
    bool inCall = false;
};

TEST_P(AccessibleActionsTest, WhatTheBusDoesRunsItsHandlerOnceAfterTheCall)
{
    inCall = true;
    const bool pressed = GetParam().change(m_control);
    inCall = false;
    EXPECT_TRUE(pressed) << "the call refused a shown, enabled control";
    EXPECT_EQ(handledInCall, 0) << "the control's handler ran inside the action's call";
    drain();
    EXPECT_EQ(handled, GetParam().events);
}

TEST_P(AccessibleActionsTest, AGreyedControlRefusesItAndNothingRuns)
{
    m_control->Disable();
    const bool pressed = GetParam().change(m_control);
    if (GetParam().answers)
        EXPECT_FALSE(pressed);
    drain();
    EXPECT_EQ(handled, 0);
}

// A modal dialog of another window up (a box over the control's window): the pointer cannot reach the
// control, and neither does the bus; the dialog's own button is pressed as before.
TEST_P(AccessibleActionsTest, UnderAnotherWindowsModalDialogItIsRefusedAndNothingRuns)
{
    wxDialog dialog(m_frame, wxID_ANY, "Box");
    auto* inside = new wxButton(&dialog, wxID_ANY, "OK");
    int insideHandled = 0;
    inside->Bind(wxEVT_BUTTON, [&insideHandled](wxCommandEvent&) { ++insideHandled; });
    bool pressed = true;
    bool pressedInside = false;
    int handledUnder = -1;
    dialog.CallAfter([&] {
        if (runEventLoopUntil([inside] { return inside->IsShownOnScreen(); }, 20000))
        {
            pressed = GetParam().change(m_control);
            pressedInside = doAction(inside);
            drain();
            handledUnder = handled;
        }
        dialog.EndModal(wxID_OK);
    });
    dialog.ShowModal();
    if (GetParam().answers)
        EXPECT_FALSE(pressed) << "the call took a control under another window's modal dialog";
    EXPECT_EQ(handledUnder, 0) << "the control's handler ran under the dialog";
    EXPECT_TRUE(pressedInside);
    EXPECT_EQ(insideHandled, 1) << "the dialog's own button did not run";
    drain();
    EXPECT_EQ(handled, 0) << "the press ran once the dialog had gone";
}

INSTANTIATE_TEST_SUITE_P(Controls, AccessibleActionsTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A menu's entry (the menu bar's, or one a window pops up: the toolkit's entries are of one kind) picked
// through its action.
TEST(AccessibleActions, AMenuEntryPickedThroughItsActionRunsItsCommandAfterTheCall)
{
    AccessibleActions::Install();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Menu entry");
    auto* menu = new wxMenu;
    wxMenuItem* item = menu->Append(wxID_ANY, "Erase");
    auto* bar = new wxMenuBar;
    bar->Append(menu, "Tools");
    frame->SetMenuBar(bar);
    int handled = 0;
    bool inCall = false;
    int handledInCall = 0;
    frame->Bind(
        wxEVT_MENU,
        [&](wxCommandEvent&) {
            ++handled;
            if (inCall)
                ++handledInCall;
        },
        item->GetId());
    frame->Show();
    ASSERT_TRUE(runEventLoopUntil([frame] { return frame->IsShownOnScreen(); }, 20000));
    static const auto accessible = toolkit<void* (*)(void*)>("gtk_widget_get_accessible");
    static const auto action = toolkit<int (*)(void*, int)>("atk_action_do_action");
    ASSERT_TRUE(accessible && action && item->GetMenuItem());
    inCall = true;
    const bool picked = action(accessible(item->GetMenuItem()), 0) != 0;
    inCall = false;
    EXPECT_TRUE(picked);
    EXPECT_EQ(handledInCall, 0) << "the entry's command ran inside the action's call";
    EXPECT_TRUE(runEventLoopUntil([&handled] { return handled > 0; }, 20000));
    EXPECT_EQ(handled, 1);
    frame->Destroy();
}

TEST(AccessibleActions, APointersClickStillRunsAtOnce)
{
    AccessibleActions::Install();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Pointer click");
    auto* button = new wxButton(frame, wxID_ANY, "Send");
    int handled = 0;
    button->Bind(wxEVT_BUTTON, [&handled](wxCommandEvent&) { ++handled; });
    frame->Show();
    ASSERT_TRUE(runEventLoopUntil([button] { return button->IsShownOnScreen(); }, 20000));
    // What the toolkit's button does when the pointer is let go over it.
    static const auto clicked = toolkit<void (*)(void*)>("gtk_button_clicked");
    ASSERT_TRUE(clicked);
    clicked(button->GetConnectWidget());
    EXPECT_EQ(handled, 1);
    frame->Destroy();
}

} // namespace accessible_actions_tests
