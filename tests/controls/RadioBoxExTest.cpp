// The program's radio box (buttons in a static box, item-container calls, out-of-range indexes) and the
// bitmap combo box's measures and drawing, on real windows under the virtual X server.
#include "controls/wxRadioBoxEx.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/radiobut.h>

namespace {
// Parent frame for the controls under test. It is never shown, and controls made with plain `new`
// belong to it, so destroying the frame frees them and no test deletes a box itself.
class RadioBoxes : public ::testing::Test
{
protected:
    RadioBoxes() { frame = new wxFrame(nullptr, wxID_ANY, "boxes"); }
    ~RadioBoxes() override { frame->Destroy(); }
    wxFrame* frame;
};

// Returns the radio buttons in the order they became children of the box, which is not the item
// order once something is inserted at the front. The cast skips children of other kinds.
std::vector<wxRadioButton*> buttonsOf(wxWindow* box)
{
    std::vector<wxRadioButton*> buttons;
    for (wxWindow* child : box->GetChildren())
        if (auto* button = dynamic_cast<wxRadioButton*>(child))
            buttons.push_back(button);
    return buttons;
}
} // namespace

TEST_F(RadioBoxes, ButtonsStackByStyleAndIndexesOutOfRangeChangeNothing)
{
    for (long style : {long(wxVERTICAL), 0L})
    {
        SCOPED_TRACE(style ? "vertical" : "horizontal");
        auto* box = new wxRadioBoxEx(frame, "A label much wider than any of its buttons", style);
        EXPECT_EQ(wxNOT_FOUND, box->GetSelection());
        for (const char* label : {"km/h", "mph"})
            box->Append(label, new wxStringClientData(wxString(label) + " value"));
        const std::vector<wxRadioButton*> buttons = buttonsOf(box);
        // Has to stop the test on failure, because `buttons[1]` is read next.
        ASSERT_EQ(2u, buttons.size());
        if (style)
            EXPECT_GT(buttons[1]->GetPosition().y, buttons[0]->GetPosition().y);
        else
            EXPECT_GT(buttons[1]->GetPosition().x, buttons[0]->GetPosition().x);

        box->SetSelection(1);
        EXPECT_EQ(1, box->GetSelection());
        // With two items, -1 and 2 lie just outside the valid range 0..1, so the selection must
        // stay at 1.
        box->SetSelection(-1);
        box->SetSelection(int(box->GetCount()));
        EXPECT_EQ(1, box->GetSelection());
        EXPECT_EQ("mph", box->GetStringSelection());
        EXPECT_EQ("mph value", static_cast<wxStringClientData*>(box->GetClientObject(1))->GetData());

        // Neither call removes an item from this box: the count stays 2, and the insert below
        // builds on both items.
        box->Clear();
        box->Delete(0);
        EXPECT_EQ(2u, box->GetCount());
        EXPECT_EQ("", box->GetString(box->GetCount()));
        box->SetString(7, "ignored");

        // Inserted first as an item, shown last on screen.
        box->Insert("knots", 0);
        EXPECT_EQ("knots", box->GetString(0));
        // `buttons` still holds the first two buttons, so `buttons[1]` is "mph". A fresh call
        // gives the new button at child index 2, although its item index is 0.
        EXPECT_GT(style ? buttonsOf(box)[2]->GetPosition().y : buttonsOf(box)[2]->GetPosition().x,
                  style ? buttons[1]->GetPosition().y : buttons[1]->GetPosition().x);
        EXPECT_EQ(2, box->GetSelection()) << "the ticked button moved to index 2";
    }
}

TEST_F(RadioBoxes, TheBitmapComboBoxMeasuresByItsLargestBitmaps)
{
    wxArrayString items;
    items.Add("Suit");
    items.Add("Fill");
    items.Add("No picture");
    auto* combo =
        new wxBitmapComboBoxEx(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, items, wxCB_READONLY);
    EXPECT_EQ(0, combo->m_widestBmpWidth);
    wxBitmapRefArray bitmaps;
    // Two bitmaps for three items, so that "No picture" is left without one.
    for (const wxSize& size : {wxSize(16, 16), wxSize(24, 20)})
    {
        wxImage black(size);
        black.Clear(0);
        bitmaps.Add(wxBitmap(black));
    }
    combo->SetBitmaps(bitmaps);
    // The largest bitmap counts whichever item is asked for: item 0's own is 16 wide, yet the
    // result is 24 + 2 = 26. Heights follow the same way: 20 + 2 = 22 per item and 20 + 4 = 24 for
    // the control.
    EXPECT_EQ(26, combo->OnMeasureItemWidth(0));
    EXPECT_EQ(22, combo->OnMeasureItem(1));
    EXPECT_EQ(24, combo->GetMinSize().y);

    // Texts start 34 pixels right of the item; the item without a bitmap draws none.
    wxBitmap target(200, 30, 24);
    wxMemoryDC dc(target);
    for (int item : {0, 2})
    {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetTextForeground(*wxBLACK);
        combo->OnDrawItem(dc, wxRect(0, 0, 200, 30), item, 0);
        // The bitmap must be out of the DC while it is converted; it is selected again for the
        // next item.
        dc.SelectObject(wxNullBitmap);
        const wxImage shot = target.ConvertToImage();
        dc.SelectObject(target);
        // Finds the leftmost column with a dark pixel. If nothing is drawn it stays -1, which
        // fails the checks of either item.
        int firstInk = -1;
        for (int x = 0; x < 200 && firstInk < 0; ++x)
            for (int y = 0; y < 30; ++y)
                if (shot.GetRed(x, y) < 128)
                {
                    firstInk = x;
                    break;
                }
        if (item == 0)
            EXPECT_EQ(2, firstInk) << "the bitmap at the item's left + 2";
        else
        {
            EXPECT_GE(firstInk, 34) << "the text, no bitmap";
            EXPECT_LE(firstInk, 36);
        }
    }
    // Index -1 has no item to draw; the call just has to return.
    combo->OnDrawItem(dc, wxRect(0, 0, 200, 30), -1, 0);

    auto* plain =
        new wxBitmapComboBoxEx(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, items, wxCB_READONLY);
    plain->SetBitmaps(wxBitmapRefArray());
    // Without bitmaps the height part is 0, which leaves the margin of 4.
    EXPECT_EQ(4, plain->GetMinSize().y);
}
