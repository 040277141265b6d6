// The rectangle editor in both forms: what its fields show, how typed texts read back, and the
// borders form's labels above the fields they name.
#include "common/ui/RectSetupPanel.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// Checks that the rectangle editor converts between a rectangle and its four text fields in both
// forms, and that the borders form is laid out to match. Each test makes a hidden frame through
// this holder, puts panels on it, and reads or changes the fields directly. The holder must be
// declared before the panels: they are stack objects and have to leave the frame before it is
// destroyed, or it would delete them too.
struct Window
{
    Window() { frame = new wxFrame(nullptr, wxID_ANY, "rect", wxPoint(0, 0), wxSize(400, 300)); }
    ~Window() { frame->Destroy(); }
    wxFrame* frame;
};

// Compares with a few rounding steps of tolerance, since a size may come from subtracting two
// borders.
void ExpectRect(const wxRealRect& r, double x, double y, double w, double h)
{
    EXPECT_DOUBLE_EQ(r.x, x);
    EXPECT_DOUBLE_EQ(r.y, y);
    EXPECT_DOUBLE_EQ(r.width, w);
    EXPECT_DOUBLE_EQ(r.height, h);
}
} // namespace

TEST(RectSetupPanel, BothFormsShowTheirFourNumbersAndReadThemBack)
{
    Window w;
    RectSetupPanel borders(w.frame, wxRealRect(10, 20, 30, 40), RectSetupPanel::BordersForm);
    EXPECT_EQ(borders.GetXLeftCtrl()->GetValue(), "10");
    EXPECT_EQ(borders.GetYTopCtrl()->GetValue(), "20");
    // The borders form shows edges, not sizes: right is 10 + 30 = 40 and bottom 20 + 40 = 60.
    // Reading back subtracts again.
    EXPECT_EQ(borders.GetWRightCtrl()->GetValue(), "40");
    EXPECT_EQ(borders.GetHBottomCtrl()->GetValue(), "60");
    ExpectRect(borders.GetCurrentRect(), 10, 20, 30, 40);

    RectSetupPanel position(w.frame, wxRealRect(10, 20, 30, 40), 0);
    EXPECT_EQ(position.GetWRightCtrl()->GetValue(), "30");
    EXPECT_EQ(position.GetHBottomCtrl()->GetValue(), "40");
    ExpectRect(position.GetCurrentRect(), 10, 20, 30, 40);

    // Six significant digits are shown, and that is what comes back unchanged.
    RectSetupPanel fine(w.frame, wxRealRect(12.3456789, 0, 1, 1), 0);
    EXPECT_EQ(fine.GetXLeftCtrl()->GetValue(), "12.3457");
    EXPECT_DOUBLE_EQ(fine.GetCurrentRect().x, 12.3457);
}

TEST(RectSetupPanel, TypedTextsReadAsTheirLeadingNumber)
{
    Window w;
    RectSetupPanel panel(w.frame, wxRealRect(0, 0, 1, 1), RectSetupPanel::BordersForm);
    const struct
    {
        const char* text;
        double value;
    } cases[] = {{"", 0}, {"12.5abc", 12.5}, {"abc", 0}, {"-3e2", -300}, {" 7", 7}};
    for (const auto& c : cases)
    {
        // ChangeValue sends no text event, so the rectangle has to be read from the field's
        // present text.
        panel.GetYTopCtrl()->ChangeValue(c.text);
        EXPECT_DOUBLE_EQ(panel.GetCurrentRect().y, c.value) << c.text;
    }
    // A right border left of the left one: a negative width, as typed.
    panel.GetXLeftCtrl()->ChangeValue("10");
    panel.GetWRightCtrl()->ChangeValue("5");
    EXPECT_DOUBLE_EQ(panel.GetCurrentRect().width, -5);
}

TEST(RectSetupPanel, EachBorderLabelStandsAboveItsOwnField)
{
    Window w;
    RectSetupPanel panel(w.frame, wxRealRect(1, 2, 3, 4), RectSetupPanel::BordersForm);
    auto* grid = dynamic_cast<wxFlexGridSizer*>(panel.GetSizer());
    ASSERT_NE(grid, nullptr);
    // The position check below counts on three columns; twelve items make four full rows.
    ASSERT_EQ(grid->GetCols(), 3);
    ASSERT_EQ(grid->GetItemCount(), 12u);
    const struct
    {
        const char* label;
        wxTextCtrl* field;
    } named[] = {{"Top", panel.GetYTopCtrl()},
                 {"Left", panel.GetXLeftCtrl()},
                 {"Right", panel.GetWRightCtrl()},
                 {"Bottom", panel.GetHBottomCtrl()}};
    for (const auto& n : named)
    {
        // 99 lies beyond the twelve items, so a label or field that is not found cannot satisfy
        // the check by chance.
        size_t labelAt = 99;
        size_t fieldAt = 99;
        for (size_t i = 0; i < grid->GetItemCount(); ++i)
        {
            wxWindow* window = grid->GetItem(i)->GetWindow();
            if (auto* text = wxDynamicCast(window, wxStaticText); text && text->GetLabel() == n.label)
                labelAt = i;
            if (window == n.field)
                fieldAt = i;
        }
        // With three columns, three items further on is the same column one row down: a label at 1
        // needs its field at 4.
        EXPECT_EQ(fieldAt, labelAt + 3) << n.label;
    }
}
