// The shaped tooltip window: its box after construction and after a two-line text, the shape that keeps
// the box and its outline and leaves the rest out, and the focus that goes back where it was.
#include "controls/AggToolTipFrame.h"

#include "controls/AggToolTip.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {
class ToolTipFrame : public ::testing::Test
{
protected:
    ToolTipFrame()
    {
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(50, 50), wxSize(300, 200));
        text = new wxTextCtrl(owner, wxID_ANY, "focus");
        owner->Show();
        tip = new AggToolTipFrame(owner, wxPoint(100, 100), wxSize(200, 80));
    }
    ~ToolTipFrame() override { owner->Destroy(); }

    bool paintedWith(const wxString& shown)
    {
        tip->SetToolTipText(shown);
        tip->Update();
        return runEventLoopUntil(
            [this] {
                return tip->GetToolTip()->GetStr(TTP_TEXT) == tip->GetToolTipText() &&
                       !tip->GetShape().IsEmpty();
            },
            20000);
    }

    wxFrame* owner;
    wxTextCtrl* text;
    AggToolTipFrame* tip;
};
} // namespace

TEST_F(ToolTipFrame, TheBoxFollowsTheTextAndTheShapeKeepsOnlyTheBox)
{
    EXPECT_FALSE(tip->IsShown()) << "its owner shows it";
    tip->Show();
    ASSERT_TRUE(paintedWith(""));
    EXPECT_EQ("", tip->GetToolTip()->GetStr(TTP_TEXT)) << "the sample text is replaced";
    AggToolTip* painter = tip->GetToolTip();
    EXPECT_EQ("currvalue", painter->m_profileName);
    EXPECT_DOUBLE_EQ(1.5, painter->GetDouble(TTP_BORDER_WIDTH));
    EXPECT_DOUBLE_EQ(8, painter->GetDouble(TTP_FONT_SIZE));
    EXPECT_EQ(0, painter->GetLong(TTP_CORNER_STYLE));
    const int emptyHeight = tip->GetBoxSize().y;

    ASSERT_TRUE(paintedWith("00:01:05\n00:12:00"));
    const wxSize box = tip->GetBoxSize();
    EXPECT_NEAR(emptyHeight + 2 * 1.6 * 8, box.y, 1.0) << "two lines";
    EXPECT_EQ(wxSize(200, 80), tip->GetSize()) << "the frame keeps its size";
    const wxRegion& shape = tip->GetShape();
    // Inside the box, on its top outline beside the arrow, and the arrow's tip belong to the window.
    const wxPoint arrow = painter->GetArrowPoint();
    EXPECT_TRUE(shape.Contains(box.x / 2, box.y / 2) == wxInRegion);
    EXPECT_TRUE(shape.Contains(box.x / 2, 10) == wxInRegion);
    EXPECT_TRUE(shape.Contains(arrow.x, arrow.y + 2) == wxInRegion);
    // The corner beside the arrow, and all the frame beyond the box, do not.
    EXPECT_TRUE(shape.Contains(box.x - 2, 2) == wxOutRegion);
    EXPECT_TRUE(shape.Contains(box.x + 5, box.y / 2) == wxOutRegion);
    EXPECT_TRUE(shape.Contains(box.x / 2, box.y + 5) == wxOutRegion);
}

TEST_F(ToolTipFrame, TheFocusGoesBackToTheWindowThatHadIt)
{
    tip->Show();
    wxFocusEvent gained(wxEVT_SET_FOCUS, tip->GetId());
    gained.SetWindow(text);
    gained.SetEventObject(tip);
    int heard = 0;
    text->Bind(wxEVT_SET_FOCUS, [&](wxFocusEvent& e) {
        ++heard;
        e.Skip();
    });
    tip->GetEventHandler()->ProcessEvent(gained);
    EXPECT_TRUE(runEventLoopUntil([&] { return heard > 0 || wxWindow::FindFocus() == text; }, 20000));
    // Without the window that lost it nothing happens.
    wxFocusEvent orphan(wxEVT_SET_FOCUS, tip->GetId());
    EXPECT_TRUE(tip->GetEventHandler()->ProcessEvent(orphan)) << "handled, not passed on";
}
