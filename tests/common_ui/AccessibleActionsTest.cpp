// The toolkit's controls pressed by their accessible action, as the accessibility bus presses them for a
// screen reader: the action answers at once and the control's handler runs afterwards, from the event loop,
// never inside the action's call (where a box it raised would run its loop inside the bus's call); a greyed
// control refuses the press and nothing runs; a click as the pointer gives it still runs at once.
#include "common/ui/AccessibleActions.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include <dlfcn.h>

#include <functional>
#include <ostream>

namespace accessible_actions_tests {

template <typename F> F toolkit(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

/// The control's accessible object presses it through its first action, as the bridge does for the bus.
bool doAction(wxWindow* control)
{
    static const auto accessible = toolkit<void* (*)(void*)>("gtk_widget_get_accessible");
    static const auto action = toolkit<int (*)(void*, int)>("atk_action_do_action");
    void* widget = control->GetConnectWidget();
    return accessible && action && widget && action(accessible(widget), 0) != 0;
}

struct Case
{
    const char* name;
    wxEventType event;
    /// Makes the control in `parent`.
    std::function<wxWindow*(wxWindow* parent)> make;
};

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

TEST_P(AccessibleActionsTest, APressThroughTheActionRunsOnceAfterTheCall)
{
    inCall = true;
    const bool pressed = doAction(m_control);
    inCall = false;
    EXPECT_TRUE(pressed) << "the action refused a shown, enabled control";
    EXPECT_EQ(handledInCall, 0) << "the control's handler ran inside the action's call";
    drain();
    EXPECT_EQ(handled, 1);
}

TEST_P(AccessibleActionsTest, AGreyedControlRefusesThePressAndNothingRuns)
{
    m_control->Disable();
    EXPECT_FALSE(doAction(m_control));
    drain();
    EXPECT_EQ(handled, 0);
}

INSTANTIATE_TEST_SUITE_P(Controls, AccessibleActionsTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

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
