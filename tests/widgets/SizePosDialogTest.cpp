// The size and position dialog: what it shows, what it reads back and what it applies to a window.
#include "widgets/SizePosDialog.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

namespace {
// Drives a size and position dialog through its four text fields and checks the rectangle it gives
// a real panel. Each test starts from a new frame holding a panel at (50, 60) of 120 x 90, and a
// dialog built on that panel. The tests fill the fields with numbers or raw strings, then read the
// targets back, apply them to the panel or ask whether the size is valid.
class SizePosDialogTest : public ::testing::Test
{
protected:
    SizePosDialogTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "sizepos", wxPoint(10, 10), wxSize(300, 200));
        item = new wxPanel(frame, wxID_ANY, wxPoint(50, 60), wxSize(120, 90));
        frame->Show();
        runEventLoopUntil([this] { return frame->IsShownOnScreen(); }, 20000);
        dialog = new SizePosDialog(item);
    }
    ~SizePosDialogTest() override
    {
        // The dialog goes first, while the panel it was built on still exists; destroying the
        // frame takes the panel with it.
        dialog->Destroy();
        frame->Destroy();
    }

    void type(const wxString& x, const wxString& y, const wxString& w, const wxString& h)
    {
        dialog->GetXField()->SetValue(x);
        dialog->GetYField()->SetValue(y);
        dialog->GetWidthField()->SetValue(w);
        dialog->GetHeightField()->SetValue(h);
    }

    wxFrame* frame;
    wxPanel* item;
    SizePosDialog* dialog;
};
} // namespace

TEST_F(SizePosDialogTest, ShowsTheValuesAndReadsThemBack)
{
    dialog->SetValues(10, 20, 300, 200);
    EXPECT_EQ("10", dialog->GetXField()->GetValue());
    EXPECT_EQ("20", dialog->GetYField()->GetValue());
    EXPECT_EQ("300", dialog->GetWidthField()->GetValue());
    EXPECT_EQ("200", dialog->GetHeightField()->GetValue());
    EXPECT_EQ(wxPoint(10, 20), dialog->GetTargetPosition());
    EXPECT_EQ(wxSize(300, 200), dialog->GetTargetSize());
    EXPECT_EQ("Set size and position", dialog->GetTitle());
}

TEST_F(SizePosDialogTest, AppliesTypedValuesToTheWindow)
{
    // Position and size are judged apart, and the size as a pair: "30", "40", "", "100" moves the
    // panel to (30, 40) but leaves 120 x 90, although the height alone is valid.
    struct Case
    {
        const char *x, *y, *w, *h;
        wxRect expected;
    };
    // The item starts at (50, 60) with 120 x 90 in every case.
    const Case cases[] = {
        {"10", "20", "300", "200", wxRect(10, 20, 300, 200)},
        {"-1", "-1", "-1", "-1", wxRect(50, 60, 120, 90)},    // -1 keeps each coordinate
        {"-5", "-7", "40", "30", wxRect(-5, -7, 40, 30)},     // left of and above the origin
        {" 15 ", "25", " 70", "80 ", wxRect(15, 25, 70, 80)}, // blanks around a number
        {"", "", "100", "100", wxRect(0, 0, 100, 100)},       // empty position fields mean 0
        {"30", "40", "", "100", wxRect(30, 40, 120, 90)},     // empty width: the size is not applied
        {"30", "40", "100", "1e3", wxRect(30, 40, 120, 90)},  // not a whole number
        {"30", "40", "-", "+", wxRect(30, 40, 120, 90)},
    };
    for (const Case& c : cases)
    {
        // Undoes the previous case, because a kept coordinate or size is expected to come from
        // these numbers.
        item->SetSize(50, 60, 120, 90);
        type(c.x, c.y, c.w, c.h);
        dialog->SetToWindow(item);
        EXPECT_EQ(c.expected, item->GetRect()) << c.x << "," << c.y << "," << c.w << "," << c.h;
    }
}

TEST_F(SizePosDialogTest, NullWindowMeansTheParent)
{
    type("5", "6", "70", "80");
    dialog->SetToWindow(nullptr);
    EXPECT_EQ(wxRect(5, 6, 70, 80), item->GetRect());
}

TEST_F(SizePosDialogTest, OkIsRefusedWhileASizeFieldIsNotANumber)
{
    const struct
    {
        const char *w, *h;
        bool ok;
    } cases[] = {{"300", "200", true}, {"", "200", false},    {"300", "", false},
                 {"3x", "200", false}, {"300", "2.5", false}, {"-1", "-1", true}};
    for (const auto& c : cases)
    {
        // The position is valid in every case, so the size fields alone decide the result; -1 x -1
        // passes because each is a whole number.
        type("1", "2", c.w, c.h);
        EXPECT_EQ(c.ok, dialog->Validate()) << c.w << "x" << c.h;
        EXPECT_EQ(c.ok, dialog->HasValidSize());
    }
}
