// Removing a row of a grid-bag sizer moves the rows below it up.
#include "common/ui/SizerHelper.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/gbsizer.h>
#include <wx/stattext.h>

// Fills three rows of two labels plus a spacer in a fourth, then deletes rows by window and by
// index, checking after each step that the remaining items moved up by one.
TEST(wxSizerHelper, DeleteRowMovesTheRowsBelowUp)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "rows");
    auto* sizer = new wxGridBagSizer();
    wxWindow* cells[3][2];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
        {
            cells[r][c] = new wxStaticText(frame, wxID_ANY, wxString::Format("%d%d", r, c));
            sizer->Add(cells[r][c], wxGBPosition(r, c));
        }
    sizer->Add(10, 10, wxGBPosition(3, 0));
    frame->SetSizer(sizer);

    // With false the removed windows stay alive, so cells[1][0] can be passed again below and both
    // are destroyed at the end.
    EXPECT_TRUE(wxSizerHelper::DeleteRow(sizer, cells[1][0], false));
    EXPECT_EQ(sizer->FindItem(cells[1][0]), nullptr);
    EXPECT_EQ(sizer->FindItem(cells[1][1]), nullptr);
    EXPECT_EQ(sizer->GetItemPosition(cells[0][0]), wxGBPosition(0, 0));
    EXPECT_EQ(sizer->GetItemPosition(cells[2][1]), wxGBPosition(1, 1));
    EXPECT_NE(sizer->FindItemAtPosition(wxGBPosition(2, 0)), nullptr); // the spacer moved up too

    // The window is no longer in the sizer, so there is no row to delete.
    EXPECT_FALSE(wxSizerHelper::DeleteRow(sizer, cells[1][0], false));
    EXPECT_TRUE(wxSizerHelper::DeleteRow(sizer, 0, true));
    // Two deletions above it have taken this cell from row 2 to 1 to 0.
    EXPECT_EQ(sizer->GetItemPosition(cells[2][0]), wxGBPosition(0, 0));

    EXPECT_GT(DisplayHelper::GetDisplaySize(3).GetWidth(), 0);
    cells[1][0]->Destroy();
    cells[1][1]->Destroy();
    frame->Destroy();
}
