// Symbol completion of a text field: the word rules, and a real multi-line field under the virtual X
// server driven by key events: three letters list the matching names, the keys move the selection, Enter
// replaces the word, Escape and Ctrl+Space.
#include "widgets/multi/AutoCompletition.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <memory>

TEST(AutoCompletionWords, AWordRunsToTheNextSeparatorOnBothSides)
{
    const struct
    {
        const char* text;
        long position;
        long start;
        long end;
    } cases[] = {
        {"rpm", 0, 0, 3},        {"rpm", 3, 0, 3},       {"\"%d\", rpm_target", 12, 6, 16},
        {"map[2]+rpm", 2, 0, 6}, {"a*(boost)", 5, 3, 8}, {"line\nsecond", 7, 5, 11},
        {"x  ", 2, 2, 2},        {"", 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        const auto range = autocompletion::WordRange(c.text, c.position);
        EXPECT_EQ(c.start, range.first) << c.text << " @" << c.position;
        EXPECT_EQ(c.end, range.second) << c.text << " @" << c.position;
    }
    for (const char* separators : {" ", "\t", "-", "'", "%", "=", "~", ",", ".", "<", "|", "\\"})
        EXPECT_TRUE(autocompletion::IsSeparator(wxString(separators)[0])) << separators;
    for (const char* word : {"_", "[", "]", "a", "Z", "7"})
        EXPECT_FALSE(autocompletion::IsSeparator(wxString(word)[0])) << word;
    const wxString names[] = {"rpm", "RpmTarget", "map", "rpmdiff0"};
    EXPECT_EQ(3u, autocompletion::Matching(wxArrayString(4, names), "rPm").size());
}

namespace {

class AutoCompletionField : public ::testing::Test
{
protected:
    AutoCompletionField()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "completion", wxPoint(0, 0), wxSize(400, 200));
        field =
            new wxTextCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition, wxSize(380, 150), wxTE_MULTILINE);
        frame->Show();
        completion = new AutoCompletition<wxTextCtrl>(field, wxDefaultSize, nullptr);
        const wxString names[] = {"rpm", "rpmdiff0", "RpmTarget", "map", "manifold"};
        completion->SetSymbols(wxArrayString(5, names));
    }
    ~AutoCompletionField() override { frame->Destroy(); }

    /// The field as the user leaves it after typing the last key, then that key's press and release.
    void type(const wxString& text, long caret, int key)
    {
        field->ChangeValue(text);
        field->SetInsertionPoint(caret);
        down(key);
        up(key);
    }
    void down(int key, int modifiers = wxMOD_NONE) { send(wxEVT_KEY_DOWN, key, modifiers); }
    void up(int key, int modifiers = wxMOD_NONE) { send(wxEVT_KEY_UP, key, modifiers); }
    void send(wxEventType type, int key, int modifiers)
    {
        wxKeyEvent event(type);
        event.m_keyCode = key;
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetShiftDown(modifiers & wxMOD_SHIFT);
        event.SetEventObject(field);
        field->ProcessWindowEvent(event);
    }
    wxString selected() const
    {
        const int at = completion->GetList()->GetSelection();
        return at == wxNOT_FOUND ? wxString() : completion->GetList()->GetString(at);
    }

    wxFrame* frame = nullptr;
    wxTextCtrl* field = nullptr;
    AutoCompletition<wxTextCtrl>* completion = nullptr;
};

} // namespace

TEST_F(AutoCompletionField, ThreeLettersListTheNamesAndEnterReplacesTheWord)
{
    type("\"%d\",\nrp", 8, 'P');
    EXPECT_FALSE(completion->IsPopupShown()) << "two letters show nothing";
    type("\"%d\",\nrpX + 1", 9, 'X');
    EXPECT_FALSE(completion->IsPopupShown()) << "no name begins with RPX";
    type("\"%d\",\nrpm + 1", 9, 'M');
    ASSERT_TRUE(completion->IsPopupShown());
    EXPECT_EQ(3u, completion->GetList()->GetCount());
    const wxString first = selected();
    EXPECT_FALSE(first.empty());
    for (int i = 0; i < 4; ++i)
        down(WXK_DOWN);
    const wxString last = completion->GetList()->GetString(2);
    EXPECT_EQ(last, selected()) << "Down stays on the last item";
    down(WXK_PAGEUP);
    EXPECT_EQ(first, selected());
    down(WXK_UP);
    EXPECT_EQ(first, selected()) << "Up stays on the first item";
    down(WXK_PAGEDOWN);
    EXPECT_EQ(last, selected()) << "fewer than five follow";

    down(WXK_RETURN);
    EXPECT_EQ("\"%d\",\n" + last + " + 1", field->GetValue());
    EXPECT_EQ(6 + static_cast<long>(last.length()), field->GetInsertionPoint());
    EXPECT_FALSE(completion->IsPopupShown());
    up(WXK_RETURN);
    EXPECT_FALSE(completion->IsPopupShown()) << "the release of Enter does not search again";

    // Escape closes the list; its release opens nothing.
    type("man", 3, 'N');
    ASSERT_TRUE(completion->IsPopupShown());
    down(WXK_ESCAPE);
    EXPECT_FALSE(completion->IsPopupShown());
    up(WXK_ESCAPE);
    EXPECT_FALSE(completion->IsPopupShown());
}

TEST_F(AutoCompletionField, CtrlSpaceListsEveryName)
{
    field->ChangeValue("x");
    field->SetInsertionPoint(1);
    up(WXK_SPACE, wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_FALSE(completion->IsPopupShown()) << "Ctrl+Shift+Space is a key like any other";
    up(WXK_SPACE, wxMOD_CONTROL);
    ASSERT_TRUE(completion->IsPopupShown());
    EXPECT_EQ(5u, completion->GetList()->GetCount());
    down(WXK_ESCAPE);
    EXPECT_FALSE(completion->IsPopupShown());

    completion->SetSymbols(wxArrayString());
    up(WXK_SPACE, wxMOD_CONTROL);
    EXPECT_FALSE(completion->IsPopupShown()) << "without names nothing opens";
    type("rpm", 3, 'M');
    EXPECT_FALSE(completion->IsPopupShown());
}
