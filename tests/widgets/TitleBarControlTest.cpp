// The caption strip of a configuration editor: its colours, a real drag of the editor in edit mode, and
// the mouse capture that never outlives a drag.
#include "widgets/TitleBarControl.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"
#include "tests/widgets/WidgetsTestSupport.h"
#include "widgets/WindowTipper.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

namespace {
class TitleBarTest : public ::testing::Test
{
protected:
    TitleBarTest()
    {
        // Clear of the other windows that tests of this program may show on the same display.
        frame = new wxFrame(nullptr, wxID_ANY, "carrier", wxPoint(700, 420), wxSize(400, 300));
        carrier = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
        editor = new wxPanel(carrier, wxID_ANY, wxPoint(40, 60), wxSize(200, 100));
        bar = new TitleBarControl(editor, wxID_ANY, "Test");
        bar->m_groupManager = &manager;
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(bar, 0, wxEXPAND | wxALL, 0);
        editor->SetSizer(sizer);
        editor->Layout();
        carrier->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            ++passedToCarrier;
            e.Skip();
        });
        carrier->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            ++passedToCarrier;
            e.Skip();
        });
        frame->Show();
        frame->Raise();
        runEventLoopUntil([this] { return bar->IsShownOnScreen(); }, 20000);
    }
    ~TitleBarTest() override
    {
        EXPECT_FALSE(bar->HasCapture() || bar->m_text->HasCapture());
        frame->Destroy();
    }

    void send(wxWindow* window, wxEventType type, wxPoint at, bool left = false, bool right = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_leftDown = left;
        event.m_rightDown = right;
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
    bool captured() const { return bar->HasCapture() || bar->m_text->HasCapture(); }

    wxFrame* frame;
    wxPanel* carrier;
    wxPanel* editor;
    TitleBarControl* bar;
    widgetstest::RecordingGroupManager manager;
    int passedToCarrier = 0;
};
} // namespace

TEST_F(TitleBarTest, LooksAndText)
{
    EXPECT_EQ(bar->GetText(), "Test");
    EXPECT_EQ(bar->GetSize().y, 30);
    EXPECT_TRUE(bar->m_text->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
    bar->SetText("Boost table");
    EXPECT_EQ(bar->GetText(), "Boost table");

    const wxColour active = wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION);
    const wxColour inactive = wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION);
    EXPECT_EQ(bar->GetBackgroundColour(), inactive);
    // A right press on the bare strip does nothing; on the caption it activates the strip.
    send(bar, wxEVT_RIGHT_DOWN, wxPoint(150, 5), false, true);
    EXPECT_EQ(bar->GetBackgroundColour(), inactive);
    send(bar->m_text, wxEVT_RIGHT_DOWN, wxPoint(2, 2), false, true);
    EXPECT_EQ(bar->GetBackgroundColour(), active);
    EXPECT_EQ(bar->m_text->GetForegroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_CAPTIONTEXT));
    bar->SetActive(false);
    EXPECT_EQ(bar->GetBackgroundColour(), inactive);
    EXPECT_EQ(bar->m_text->GetBackgroundColour(), inactive);
    EXPECT_EQ(bar->m_text->GetForegroundColour(),
              wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTIONTEXT));
}

TEST_F(TitleBarTest, PointerDragMovesTheEditorOnlyInEditMode)
{
    DisplayInputLock turn;
    wxUIActionSimulator sim;
    const wxPoint grab = bar->ClientToScreen(wxPoint(150, 10));
    // Mapping is asynchronous: move until the strip's motion reaches the carrier (idle in edit mode).
    manager.editMode = true;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            sim.MouseMove(grab);
            return passedToCarrier > 0;
        },
        20000));

    // Other test processes on the same display may hold a pointer grab for a moment and take a press or
    // a motion; such an attempt is released and made again.
    const wxPoint start = editor->GetPosition();
    bool moved = false;
    for (int attempt = 0; attempt < 5 && !moved; ++attempt)
    {
        editor->Move(start);
        sim.MouseMove(grab);
        sim.MouseDown();
        if (runEventLoopUntil([&] { return bar->IsDragging(); }, 5000))
        {
            sim.MouseMove(grab + wxPoint(6, -2));
            sim.MouseMove(grab + wxPoint(12, -5));
            moved = runEventLoopUntil([&] { return editor->GetPosition() == start + wxPoint(12, -5); }, 5000);
        }
        sim.MouseUp();
        ASSERT_TRUE(runEventLoopUntil([&] { return !bar->IsDragging() && !captured(); }, 20000));
    }
    EXPECT_TRUE(moved) << editor->GetPosition().x << "," << editor->GetPosition().y;
    EXPECT_EQ(editor->GetPosition(), start + wxPoint(12, -5));

    // Outside edit mode a press focuses the strip and starts nothing.
    manager.editMode = false;
    const wxPoint after = editor->GetPosition();
    sim.MouseMove(bar->ClientToScreen(wxPoint(150, 10)));
    sim.MouseDown();
    runEventLoopUntil([&] { return wxWindow::FindFocus() == bar; }, 20000);
    EXPECT_EQ(wxWindow::FindFocus(), bar);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_FALSE(captured());
    int releases = 0;
    bar->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& e) {
        ++releases;
        e.Skip();
    });
    sim.MouseMove(bar->ClientToScreen(wxPoint(170, 20)));
    sim.MouseUp();
    ASSERT_TRUE(runEventLoopUntil([&] { return releases > 0; }, 20000));
    EXPECT_EQ(editor->GetPosition(), after);
}

TEST_F(TitleBarTest, CaptureNeverOutlivesTheDrag)
{
    auto* tip = new WindowTipper(editor, wxID_ANY, wxDefaultPosition);
    bar->m_tipper = tip;
    manager.editMode = true;

    // Pressed on the caption, ended after edit mode was switched off.
    send(bar->m_text, wxEVT_LEFT_DOWN, wxPoint(2, 2), true);
    EXPECT_TRUE(bar->IsDragging());
    EXPECT_TRUE(bar->m_text->HasCapture());
    const wxPoint start = editor->GetPosition();
    // A drag step with only the right button held moves nothing.
    send(bar->m_text, wxEVT_MOTION, wxPoint(30, 2), false, true);
    EXPECT_EQ(editor->GetPosition(), start);
    send(bar->m_text, wxEVT_MOTION, wxPoint(12, 7), true);
    EXPECT_EQ(editor->GetPosition(), start + wxPoint(10, 5));
    EXPECT_EQ(tip->GetText(), wxString::Format("xpos=%i\nypos=%i", start.x + 10, start.y + 5));
    manager.editMode = false;
    send(bar->m_text, wxEVT_LEFT_UP, wxPoint(12, 7));
    EXPECT_FALSE(captured());
    EXPECT_FALSE(bar->IsDragging());

    // Pressed on the bare strip, the capture taken away by the window system.
    manager.editMode = true;
    send(bar, wxEVT_LEFT_DOWN, wxPoint(150, 5), true);
    EXPECT_TRUE(bar->HasCapture());
    bar->ReleaseMouse();
    wxMouseCaptureLostEvent lost(bar->GetId());
    lost.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(bar->IsDragging());
    const wxPoint kept = editor->GetPosition();
    send(bar, wxEVT_MOTION, wxPoint(160, 9), true);
    EXPECT_EQ(editor->GetPosition(), kept) << "no drag after a lost capture";

    // Idle in edit mode, motion and release go on to the carrier.
    const int before = passedToCarrier;
    send(bar, wxEVT_MOTION, wxPoint(5, 5));
    send(bar, wxEVT_LEFT_UP, wxPoint(5, 5));
    EXPECT_TRUE(runEventLoopUntil([&] { return passedToCarrier >= before + 2; }, 20000));
}
