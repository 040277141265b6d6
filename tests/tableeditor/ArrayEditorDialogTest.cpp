// The integer array editor in a real dialog: insertions chosen from its combo go into the caller's array,
// the list and the choices grow with it.
#include "widgets/table/ArrayEditorDialog.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <vector>

namespace {

IntArray makeArray(std::vector<int> const& values)
{
    IntArray array;
    for (int v : values)
        array.Add(v);
    return array;
}

std::vector<int> toVector(IntArray const& array)
{
    return std::vector<int>(array.begin(), array.end());
}

/// Picks a listed index the way a user does: the combo's selection event.
void choose(ArrayEditorDialog& dialog, int choice)
{
    wxComboBox* combo = dialog.GetRowCombo();
    combo->SetSelection(choice);
    wxCommandEvent event(wxEVT_COMBOBOX, ArrayEditorDialog::RowComboId);
    event.SetEventObject(combo);
    event.SetInt(choice);
    combo->GetEventHandler()->ProcessEvent(event);
}

/// The texts shown in the headers box, label and value alternating.
std::vector<wxString> shownValues(ArrayEditorDialog& dialog)
{
    std::vector<wxString> values;
    for (wxSizerItem* item : dialog.GetHeadersGrid()->GetChildren())
        if (auto* text = dynamic_cast<wxTextCtrl*>(item->GetWindow()))
        {
            EXPECT_FALSE(text->IsEnabled());
            values.push_back(text->GetValue());
        }
    return values;
}

struct InsertCase
{
    std::vector<int> before;
    int index;
    std::vector<int> after;
};

class ArrayEditorInsert : public ::testing::TestWithParam<InsertCase>
{
};

TEST_P(ArrayEditorInsert, WritesTheDerivedValueIntoTheCallersArray)
{
    const InsertCase& c = GetParam();
    IntArray array = makeArray(c.before);
    auto* dialog = new ArrayEditorDialog(&array, nullptr, wxID_ANY);
    ASSERT_EQ(dialog->GetRowCombo()->GetCount(), c.before.size() + 1);
    choose(*dialog, c.index);
    EXPECT_EQ(toVector(array), c.after);

    // The combo again offers every position, the list shows every element.
    wxComboBox* combo = dialog->GetRowCombo();
    ASSERT_EQ(combo->GetCount(), c.after.size() + 1);
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        EXPECT_EQ(combo->GetString(i), wxString::Format("%u", i));
    std::vector<wxString> expected;
    for (int v : c.after)
        expected.push_back(wxString::Format("%i", v));
    EXPECT_EQ(shownValues(*dialog), expected);
    dialog->Destroy();
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrayEditorInsert,
                         ::testing::Values(InsertCase{{500, 1000, 1500}, 0, {500, 500, 1000, 1500}},
                                           InsertCase{{500, 1000, 1500}, 3, {500, 1000, 1500, 1500}},
                                           InsertCase{{1000, 1500}, 1, {1000, 1250, 1500}},
                                           InsertCase{{1000, 1001}, 1, {1000, 1000, 1001}},
                                           InsertCase{{-3, 0}, 1, {-3, -1, 0}},
                                           InsertCase{{-3, -2}, 1, {-3, -2, -2}},
                                           // Nothing to copy: the new row is 0, not a read past the array.
                                           InsertCase{{}, 0, {0}}));

TEST(ArrayEditorDialogTest, RepeatedChoicesInsertRepeatedlyAndTypedTextInsertsNothing)
{
    IntArray array = makeArray({1000, 2000});
    auto* dialog = new ArrayEditorDialog(&array, nullptr, wxID_ANY);
    choose(*dialog, 1);
    choose(*dialog, 1);
    EXPECT_EQ(toVector(array), (std::vector<int>{1000, 1250, 1500, 2000}));

    // Typing changes the text, which sends no selection event.
    dialog->GetRowCombo()->ChangeValue("0");
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(array.GetCount(), 4u);
    dialog->Destroy();
}

TEST(ArrayEditorDialogTest, ModalDialogEditsInPlaceAndOkOrCancelKeepTheEdits)
{
    for (int answer : {wxID_OK, wxID_CANCEL})
    {
        IntArray array = makeArray({700, 900});
        auto* dialog = new ArrayEditorDialog(&array, nullptr, wxID_ANY);
        const wxSize before = dialog->GetBestSize();
        wxTheApp->CallAfter([dialog, answer] {
            choose(*dialog, 2);
            dialog->EndModal(answer);
        });
        EXPECT_EQ(dialog->ShowModal(), answer);
        EXPECT_EQ(toVector(array), (std::vector<int>{700, 900, 900}));
        EXPECT_GT(dialog->GetMinSize().GetHeight(), before.GetHeight() - 1);
        dialog->Destroy();
    }
    wxTheApp->ProcessIdle();
}

} // namespace
