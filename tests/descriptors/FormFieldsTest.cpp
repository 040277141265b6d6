// Descriptor form fields on real controls in a frame under the virtual X server: conversions by field
// type, null and changed states after program fills and synthesized user edits, and the object arrays.
#include "common/EditorEvents.h"
#include "controls/ControlNullEx.h"
#include "descriptors/GUIDescItems.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/colour.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <memory>

namespace {

// A value panel that keeps the variant it was given.
class FormTestPanel : public wxPanelWithCtrlExBase
{
public:
    explicit FormTestPanel(wxWindow* parent) : wxPanelWithCtrlExBase(parent, wxID_ANY) {}
    void SetValue(const wxVariant& value) override { m_value = value; }
    wxVariant GetValue() override { return m_value; }
    wxVariant m_value;
};

class FormFields : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "form"); }
    // A frame is removed through Destroy and not with delete. Its child controls go with it, so no
    // test frees the controls it creates.
    void TearDown() override { frame->Destroy(); }

    wxTextCtrlNullEx* Text(const wxString& value)
    {
        return new wxTextCtrlNullEx(frame, wxID_ANY, value, "<none>");
    }

    // What the control does when the user types: the text changes and the toolkit's text event follows.
    static void UserTypes(wxTextCtrl* control, const wxString& text)
    {
        // ChangeValue sends no event of its own, so the event built below is the only one. With
        // SetValue the handlers would hear the edit twice.
        control->ChangeValue(text);
        wxCommandEvent typed(wxEVT_TEXT, control->GetId());
        typed.SetEventObject(control);
        typed.SetString(text);
        control->GetEventHandler()->ProcessEvent(typed);
    }

    wxFrame* frame = nullptr;
};

TEST_F(FormFields, TextFieldValuesByType)
{
    // This null variant serves twice: as the fallback handed to GetValue and as the mark for cases
    // where the fallback is expected.
    const wxVariant none;
    struct Case
    {
        const char* shown;
        int type;
        wxVariant expected; // null: the fallback
    };
    // A number has to fill the whole text and be finite, so "12,5x", "nan" and "inf" give the
    // fallback. An empty text is a value for a text field but not for a number. The symbol types
    // get nothing from a text control, whatever it shows.
    const Case cases[] = {
        {"12.5", GUIDESC_NUMBER, wxVariant(12.5)},
        {"-3e2", GUIDESC_NUMBER, wxVariant(-300.0)},
        {"12,5x", GUIDESC_NUMBER, none},
        {"abc", GUIDESC_NUMBER, none},
        {"", GUIDESC_NUMBER, none},
        {"nan", GUIDESC_NUMBER, none},
        {"inf", GUIDESC_NUMBER, none},
        {"hello", GUIDESC_TEXT, wxVariant("hello")},
        {"", GUIDESC_TEXT, wxVariant("")},
        {"rpm", GUIDESC_SYMBOL_NAME, none},
        {"7", GUIDESC_SYMBOL_DESC, none},
        {"not a colour", GUIDESC_COLOUR, none},
        {"<none>", GUIDESC_TEXT, none},
        {"<none>", GUIDESC_NUMBER, none},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.shown) + " type " + std::to_string(c.type));
        wxTextCtrlNullEx* control = Text("x");
        control->ChangeValue(c.shown);
        GUIDescGUIItem item("field", c.type, control);
        const wxVariant got = item.GetValue(none);
        if (c.expected.IsNull())
            EXPECT_TRUE(got.IsNull()) << got.GetString();
        else
        {
            // The type is compared too, because the text "12.5" and the number 12.5 look the same
            // as strings.
            EXPECT_EQ(c.expected.GetType(), got.GetType());
            EXPECT_EQ(c.expected.GetString(), got.GetString());
        }
    }
}

TEST_F(FormFields, TheFallbackComesBackAsGiven)
{
    GUIDescGUIItem item("limit_min", GUIDESC_NUMBER, Text("letters"));
    EXPECT_DOUBLE_EQ(-1.0, item.GetValue(wxVariant(-1.0)).GetDouble());
    // A field may have no control at all. The fallback is then returned unconverted, here a text
    // from a number field.
    GUIDescGUIItem none("limit_min", GUIDESC_NUMBER, nullptr);
    EXPECT_EQ("kept", none.GetValue(wxVariant("kept")).GetString());
}

TEST_F(FormFields, ColoursRoundTripInBothForms)
{
    wxTextCtrlNullEx* control = Text("");
    GUIDescGUIItem item("color", GUIDESC_COLOUR, control);
    control->ChangeValue("rgba(255, 128, 0, 200)");
    wxColour colour;
    colour << item.GetValue(wxVariant());
    ASSERT_TRUE(colour.IsOk());
    EXPECT_EQ(wxColour(255, 128, 0, 200), colour);
    EXPECT_EQ(200, colour.Alpha());

    // Writing back what was read puts the colour into its standard form: the spaces of the first
    // text are gone.
    item.SetValue(item.GetValue(wxVariant()));
    EXPECT_EQ("rgba(255,128,0,200)", control->GetValue());

    wxVariant opaque;
    opaque << wxColour(255, 128, 0);
    item.SetValue(opaque);
    // An opaque colour is written without alpha, as hex: 255, 128, 0 become FF, 80, 00. The rgba
    // form appeared above because the alpha was 200.
    EXPECT_EQ("#FF8000", control->GetValue());
    wxColour back;
    back << item.GetValue(wxVariant());
    EXPECT_EQ(wxColour(255, 128, 0), back);
}

TEST_F(FormFields, SetValueShowsTextsNumbersAndEmptiesOnNull)
{
    wxTextCtrlNullEx* control = Text("old");
    GUIDescGUIItem item("limit_max", GUIDESC_NUMBER, control);
    item.SetValue(wxVariant(0.95));
    // The number is compared after reading it back, so the test does not depend on how many digits
    // the control shows.
    EXPECT_DOUBLE_EQ(0.95, item.GetValue(wxVariant()).GetDouble());
    item.SetValue(wxVariant(1500L));
    EXPECT_EQ("1500", control->GetValue());
    item.SetValue(wxVariant());
    EXPECT_EQ("", control->GetValue());
    EXPECT_FALSE(item.IsNull());
    EXPECT_TRUE(item.GetValue(wxVariant()).IsNull());
}

TEST_F(FormFields, OnlyUserEditsCountAsChanges)
{
    wxTextCtrlNullEx* control = Text("");
    GUIDescGUIItem item("customtitle", GUIDESC_TEXT, control);
    EXPECT_TRUE(item.IsNull());
    EXPECT_EQ("<none>", control->GetValue());
    EXPECT_FALSE(item.IsChanged());

    item.SetValue(wxVariant("filled by the editor"));
    EXPECT_FALSE(item.IsChanged());
    EXPECT_FALSE(item.IsNull());

    int heard = 0;
    frame->Bind(EditorValueChangedEvent, [&](wxCommandEvent&) { ++heard; });
    UserTypes(control, "typed");
    EXPECT_TRUE(item.IsChanged());
    EXPECT_EQ("typed", item.GetValue(wxVariant()).GetString());
    // The change event is queued, and no event loop runs in the test, so it has to be delivered by
    // hand. An event left in the queue by the fill above would arrive here too and make the count
    // 2.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(1, heard);

    // Without this reset the next check for a change would pass on the mark left by the first
    // edit.
    item.ResetChange();
    EXPECT_FALSE(item.IsChanged());

    // Clearing back to the null text reads as unset, not as a value to store; the edit itself is a change
    // from the field's empty start, as any other text.
    UserTypes(control, "<none>");
    EXPECT_TRUE(item.IsNull());
    EXPECT_TRUE(item.IsChanged());
    EXPECT_TRUE(item.GetValue(wxVariant()).IsNull());

    control->ChangeValueEx("marked", true);
    EXPECT_TRUE(item.IsChanged());
}

TEST_F(FormFields, ComboBoxReturnsItsTextEvenTheNullText)
{
    LogCapture log;
    wxArrayString themes;
    for (const char* name : {"", "Dark", "Light"})
        themes.Add(name);
    auto* combo = new wxComboBoxNullEx(frame, wxID_ANY, "", " ", wxDefaultPosition, wxDefaultSize, themes);
    GUIDescGUIItem item("theme", GUIDESC_TEXT, combo);
    EXPECT_TRUE(item.IsNull());
    // A text control showing its null text gives the fallback, but a combo box returns that text
    // itself, here one space. A caller has to ask IsNull to learn that nothing was chosen.
    EXPECT_EQ(" ", item.GetValue(wxVariant()).GetString());
    item.SetValue(wxVariant("Dark"));
    EXPECT_EQ("Dark", combo->GetValue());
    EXPECT_FALSE(item.IsChanged());
    EXPECT_EQ(1, log.count("GUIDescGUIItem::SetValue=Dark"));
}

TEST_F(FormFields, ValuePanelsAndForeignControls)
{
    auto* panel = new FormTestPanel(frame);
    // On a text control this field type reads as the fallback; a value panel hands its variant
    // through in both directions.
    GUIDescGUIItem chooser("symbol", GUIDESC_SYMBOL_NAME, panel);
    chooser.SetValue(wxVariant("rpm"));
    EXPECT_EQ("rpm", chooser.GetValue(wxVariant()).GetString());

    // A plain toolkit control knows no null state: nothing is read, nothing is written.
    auto* plain = new wxTextCtrl(frame, wxID_ANY, "plain");
    GUIDescGUIItem foreign("x", GUIDESC_TEXT, plain);
    EXPECT_FALSE(foreign.IsNull());
    EXPECT_FALSE(foreign.IsChanged());
    foreign.ResetChange();
    foreign.SetValue(wxVariant("other"));
    EXPECT_EQ("plain", plain->GetValue());
    EXPECT_TRUE(foreign.GetValue(wxVariant()).IsNull());
    auto* label = new wxStaticText(frame, wxID_ANY, "label");
    EXPECT_TRUE(GUIDescGUIItem("y", GUIDESC_TEXT, label).GetValue(wxVariant()).IsNull());
}

TEST_F(FormFields, ArraysOwnSeparateCopiesAndTitlesDefaultToNames)
{
    GUIDescStructItemArray fields;
    // Add with a count stores three separate copies, which is why changing the first title leaves
    // the others alone. The empty third argument is the title, and the name takes its place.
    fields.Add(GUIDescStructItem("limit_min", GUIDESC_NUMBER, ""), 3);
    ASSERT_EQ(3u, fields.GetCount());
    fields[0].title = "changed";
    EXPECT_EQ("limit_min", fields[1].title);
    EXPECT_EQ("limit_min", fields[2].title);
    EXPECT_TRUE(fields[2].visible);
    EXPECT_FALSE(fields[2].nullable);
    EXPECT_EQ("", fields[2].help);

    // Copying the array copies its elements, so the two arrays can be changed independently.
    GUIDescStructItemArray copy = fields;
    copy[1].name = "other";
    EXPECT_EQ("limit_min", fields[1].name);
    fields.RemoveAt(0);
    EXPECT_EQ(2u, fields.GetCount());

    auto* button = new wxButton(frame, wxID_ANY, "...");
    GUIDescGUIItemArray bindings;
    bindings.Add(GUIDescGUIItem("color", GUIDESC_COLOUR, Text(""), button));
    // The array holds its own copy of the item, but the copy points to the same button, which
    // still belongs to the frame.
    EXPECT_EQ(button, bindings[0].button);
    EXPECT_EQ(GUIDESC_COLOUR, bindings[0].type);
}

} // namespace
