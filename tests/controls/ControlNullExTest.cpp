// Null and modified states of the input fields in a real frame: looks after binding, focus, user edits
// and program changes; the change events their parent hears; the container of modified fields.
#include "controls/ControlNullEx.h"
#include "common/EditorEvents.h"
#include "controls/ContentValidatorContainer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <memory>
#include <vector>

namespace {
// The fixture's panel plays the parent and records id, value and modified flag of the change
// events it hears. Cases write to a field or hand it focus and click events, then compare text,
// colours, font and the recorded list. A field keeps two states, null and modified, and both
// decide how it looks. Fields built with a final `false` send their events at once; the others
// queue them, so those cases call ProcessPendingEvents() before they look at the list.
const wxColour kNull(255, 255, 153);
const wxColour kModified(0, 193, 255);

class NullStates : public ::testing::Test
{
protected:
    NullStates()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "fields");
        panel = new wxPanel(frame);
        panel->Bind(EditorValueChangedEvent, [this](wxCommandEvent& event) {
            heard.push_back({event.GetId(), event.GetInt(), event.GetExtraLong()});
        });
        normal = panel->GetBackgroundColour();
    }
    ~NullStates() override { frame->Destroy(); }

    static void focus(wxWindow* window, bool gained)
    {
        // Made by hand and processed at once, so the cases depend neither on a visible window nor
        // on a window manager that grants the focus.
        wxFocusEvent event(gained ? wxEVT_SET_FOCUS : wxEVT_KILL_FOCUS, window->GetId());
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
    static bool italic(wxWindow* window) { return window->GetFont().GetStyle() == wxFONTSTYLE_ITALIC; }

    struct Heard
    {
        int id;
        int value;
        long modified;
    };
    wxFrame* frame;
    wxPanel* panel;
    wxColour normal;
    std::vector<Heard> heard;
};

// A composite field whose text box carries the states, as the colour panel does.
class TextPanel : public wxPanelWithCtrlExBase
{
public:
    TextPanel(wxWindow* parent, int innerId) : wxPanelWithCtrlExBase(parent, wxID_ANY)
    {
        text = new wxTextCtrl(this, innerId, "a");
        // Ties the states to the inner box, with "a" as the text that edits are measured against.
        // The final false asks for direct events.
        CreateValidator(text, "a", "NULL", false);
        text->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            // Without Skip() the text event would end here and other handlers would not see it.
            event.Skip();
            DoOnUpdated(true);
        });
    }
    // wxTextCtrl::SetValue sends wxEVT_TEXT, so a program write runs through the same handler as
    // typing.
    void SetValue(const wxVariant& value) override { text->SetValue(value.GetString()); }
    wxVariant GetValue() override { return text->GetValue(); }
    wxTextCtrl* text;
};
} // namespace

TEST_F(NullStates, AnEmptyFieldShowsThePlaceholderAndFocusTradesItForAnEmptyText)
{
    auto* text = new wxTextCtrlNullEx(panel, 11, "", "NULL");
    EXPECT_EQ("NULL", text->GetValue());
    EXPECT_EQ(kNull, text->GetBackgroundColour());
    EXPECT_TRUE(italic(text));
    EXPECT_TRUE(text->IsNull());

    focus(text, true);
    EXPECT_EQ("", text->GetValue());
    EXPECT_FALSE(italic(text));
    // The background goes back to the normal one together with the text and font, so nothing of
    // the null look is left while the user types.
    EXPECT_EQ(text->m_bgNormal, text->GetBackgroundColour());
    // An emptied field that still has the focus holds no null text.
    EXPECT_FALSE(text->IsNull());

    focus(text, false);
    EXPECT_EQ("NULL", text->GetValue());
    EXPECT_EQ(kNull, text->GetBackgroundColour());
    EXPECT_TRUE(italic(text));
    // Events of this field are queued. Only after a flush does the empty list prove that trading
    // the placeholder is not reported as an edit.
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(heard.empty());
}

TEST_F(NullStates, EditsAreMeasuredAgainstTheValueOfBindingTime)
{
    auto* text = new wxTextCtrlNullEx(panel, 12, "5", "NULL", wxDefaultPosition, wxDefaultSize, 0,
                                      wxDefaultValidator, wxTextCtrlNameStr, false);
    // "5" is neither null nor modified, so this is the look that the unmodified steps have to
    // return to.
    const wxColour bound = text->GetBackgroundColour();
    // Saving at "7" clears the modified state but does not move the reference: the next step
    // writes "5", the value of binding time, and is reported as 0, not as a change from "7".
    const struct
    {
        const char* action;
        const char* typed; // nullptr: ResetChange
        long modified;
        bool modifiedLook;
    } steps[] = {
        {"5 to 6", "6", 1, true},           {"back to 5", "5", 0, false},     {"7", "7", 1, true},
        {"saved", nullptr, 0, false},       {"binding value", "5", 0, false}, {"8", "8", 1, true},
        {"the null text", "NULL", 1, true},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.action);
        heard.clear();
        if (step.typed)
        {
            text->SetValue(step.typed);
            // Direct delivery: the event is there as soon as SetValue returns, one for each write.
            ASSERT_EQ(1u, heard.size());
            EXPECT_EQ(12, heard[0].id);
            EXPECT_EQ(1, heard[0].value);
            EXPECT_EQ(step.modified, heard[0].modified);
        }
        else
        {
            text->ResetChange(true);
            // Clearing the state is silent; the parent learns nothing of it through events.
            EXPECT_TRUE(heard.empty());
        }
        EXPECT_EQ(step.modified != 0, text->IsContentModified());
        EXPECT_EQ(step.modifiedLook ? kModified : bound, text->GetBackgroundColour());
    }
    // The last step wrote the null text over "8". The modified colour wins over the null colour,
    // while the italic font still marks the field as null.
    EXPECT_TRUE(italic(text));
}

TEST_F(NullStates, ProgramChangesSendNothingAndKeepOrSetTheModifiedState)
{
    auto* text = new wxTextCtrlNullEx(panel, 13, "x", "NULL");
    // An empty text is turned into the placeholder, and with false the write does not count as a
    // modification.
    text->ChangeValueEx("", false);
    EXPECT_EQ("NULL", text->GetValue());
    EXPECT_EQ(kNull, text->GetBackgroundColour());
    EXPECT_TRUE(italic(text));
    EXPECT_FALSE(text->IsContentModified());

    // The same write with true sets the modified state, whose colour replaces the null colour
    // while the font stays italic.
    text->ChangeValueEx("", true);
    EXPECT_EQ(kModified, text->GetBackgroundColour());
    EXPECT_TRUE(italic(text));
    // False does not clear the state, it leaves it alone: the modification set by the write before
    // is still there, while the font follows the new text.
    text->ChangeValueEx("y", false);
    EXPECT_TRUE(text->IsContentModified());
    EXPECT_FALSE(italic(text));
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(heard.empty());

    // ChangeToNull writes with the toolkit's notice: one event, then the state is cleared.
    text->ChangeToNull();
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(1u, heard.size());
    // The event was filled in during the write, before the state was cleared. It therefore says 1
    // although the field is unmodified by the time the parent hears it.
    EXPECT_EQ(1, heard[0].modified);
    EXPECT_FALSE(text->IsContentModified());
    EXPECT_TRUE(text->IsNull());
    EXPECT_EQ(kNull, text->GetBackgroundColour());
}

TEST_F(NullStates, QueuedEventsArriveAfterTheEditAndDirectOnesAtOnce)
{
    auto* queued = new wxTextCtrlNullEx(panel, 14, "1", "NULL");
    queued->SetValue("2");
    // Nothing has arrived yet, although the text has already changed; a parent must not expect the
    // event within SetValue.
    EXPECT_TRUE(heard.empty());
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(14, heard[0].id);

    auto* orphanFrame = new wxFrame(nullptr, wxID_ANY, "top");
    // The parent is a top-level frame with no handler for the event here; the write must still
    // leave the field modified.
    auto* top = new wxTextCtrlNullEx(orphanFrame, 15, "1", "NULL");
    top->SetValue("3");
    EXPECT_TRUE(top->IsContentModified());
    orphanFrame->Destroy();
}

TEST_F(NullStates, AComboBoxMarkedDirtyReportsEveryLaterEditAsModified)
{
    wxArrayString choices;
    choices.Add("A");
    choices.Add("B");
    auto* combo = new wxComboBoxNullEx(panel, 16, "A", "NULL", wxDefaultPosition, wxDefaultSize, choices, 0,
                                       wxDefaultValidator, wxComboBoxNameStr, false);
    combo->SetValue("B");
    combo->SetValue("A");
    ASSERT_FALSE(heard.empty());
    // Back at the binding value "A", so the last report says unmodified. The same two writes are
    // repeated below with the mark set.
    EXPECT_EQ(0, heard.back().modified);

    heard.clear();
    // Sends an event of its own with modified 1 although the text does not change.
    combo->markDirty();
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(1, heard[0].modified);
    EXPECT_EQ("A", combo->GetValue());
    // The reset does not lift the dirty mark: B then A ends at the binding value as before, but is
    // now reported as 1 instead of 0.
    combo->ResetChange(true);
    combo->SetValue("B");
    combo->SetValue("A");
    EXPECT_EQ(1, heard.back().modified);
    EXPECT_TRUE(combo->IsContentModified());
}

TEST_F(NullStates, ACheckBoxClickIsAlwaysAModificationWithoutAChangeOfLook)
{
    auto* box =
        new wxCheckBoxEx(panel, 17, "Enabled", wxDefaultPosition, wxDefaultSize, 0, wxCheckBoxNameStr, false);
    const wxColour before = box->GetBackgroundColour();
    // The second click brings the box back to its unticked start and still counts as a
    // modification, as there is no comparison with the first value.
    for (bool value : {true, false})
    {
        // SetValue on a check box sends no event, so the click has to be added by hand.
        box->SetValue(value);
        wxCommandEvent click(wxEVT_CHECKBOX, 17);
        click.SetEventObject(box);
        click.SetInt(value);
        box->GetEventHandler()->ProcessEvent(click);
    }
    ASSERT_EQ(2u, heard.size());
    for (const Heard& h : heard)
        EXPECT_EQ(1, h.modified);
    EXPECT_EQ(before, box->GetBackgroundColour());
    EXPECT_FALSE(box->IsNull());
    box->ResetChange(true);
    EXPECT_FALSE(box->IsContentModified());
}

TEST_F(NullStates, ACompositePanelReportsItsInnerControlsId)
{
    auto* composite = new TextPanel(panel, 18);
    composite->text->SetValue("b");
    ASSERT_EQ(1u, heard.size());
    // The panel itself was made with wxID_ANY; 18 is the id of its text box, and that is the one
    // the parent hears.
    EXPECT_EQ(18, heard[0].id);
    EXPECT_EQ(1, heard[0].modified);
}

TEST_F(NullStates, UnboundAndDynamicallyCreatedFieldsIgnoreEverything)
{
    // The default constructor makes no native window, and no parent owns the object, so the
    // unique_ptr has to delete it.
    std::unique_ptr<wxObject> created(wxClassInfo::FindClass("wxTextCtrlNullEx")->CreateObject());
    auto* text = wxDynamicCast(created.get(), wxTextCtrlNullEx);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(nullptr, text->m_control);
    // With m_control null, these calls must return without touching a control; the modified flag
    // is still kept, as the check below shows.
    text->DoOnUpdated(true);
    text->SetStyleEx();
    text->ChangeValueEx("v", true);
    EXPECT_TRUE(text->IsContentModified());
    EXPECT_TRUE(text->IsNull()); // reads empty, and the null text is empty
    for (const char* name : {"wxComboBoxNullEx", "wxCheckBoxEx"})
        EXPECT_TRUE(wxClassInfo::FindClass(name) && wxClassInfo::FindClass(name)->IsDynamic()) << name;
    // The base class is registered, which its name lookup needs, but has no way to create an
    // object, so CreateObject gives null.
    EXPECT_EQ(nullptr, wxClassInfo::FindClass("wxPanelWithCtrlExBase")->CreateObject());
}

TEST(ContentValidatorContainerTest, TheLastStateOfEachControlCounts)
{
    ContentValidatorContainer container;
    EXPECT_FALSE(container.IsModified());
    // Control 1 turns modified; control 2 reports 0 while 1 still counts; 1 reports 0 and none is
    // left; then 2 goes on and off again.
    const struct
    {
        int id;
        long modified;
        bool any;
    } events[] = {{1, 1, true}, {2, 0, true}, {1, 0, false}, {2, 1, true}, {2, 0, false}};
    for (const auto& e : events)
    {
        // Shaped like the events the fields send: the id names the control and the extra long
        // carries its state.
        wxCommandEvent event(EditorValueChangedEvent, e.id);
        event.SetExtraLong(e.modified);
        container.SetControl(event);
        EXPECT_EQ(e.any, container.IsModified()) << e.id << " " << e.modified;
    }
}
