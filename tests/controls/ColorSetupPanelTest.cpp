// The colour field in a real frame: the text each colour gets, the null field, colours read back from
// typed texts, the colour dialog (through a recorded chooser) keeping the field's alpha, and the change
// events a program write and a user's typing send.
#include "controls/ColorSetupPanel.h"
#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <optional>
#include <vector>

namespace {
// Cases put real panels on the fixture's host and drive them through their own calls, while the
// fixture stands in for the two parties a field talks to. The host collects change events in
// `heard`, and the chooser that pick() installs collects the colours it is offered in `asked`.
// Cases then compare these lists with the field's text, colour and look. Both lists belong to the
// fixture object, so they start empty in each case; the chooser is class-wide and has to be reset
// between cases.
const wxColour kNullLook(255, 255, 153);

class ColourField : public ::testing::Test
{
protected:
    ColourField()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "colours");
        host = new wxPanel(frame);
        // Bound on the parent, not on the field, so a case hears what really travels up from a
        // field to its host.
        host->Bind(EditorValueChangedEvent, [this](wxCommandEvent& event) {
            heard.push_back({event.GetId(), event.GetExtraLong()});
        });
    }
    ~ColourField() override
    {
        // The lambda from pick() captures this fixture. Left in the class-wide chooser, it would
        // point at a dead object once the next case runs.
        ColorSetupPanel::SetChooser({});
        frame->Destroy();
    }

    ColorSetupPanel* make(const wxColour& colour, int flags = wxC2S_HTML_SYNTAX)
    {
        // The host owns the panel as its child window, so callers keep a plain pointer and do not
        // delete it.
        return new ColorSetupPanel(host, colour, flags);
    }
    // The user presses the dialog button; the chooser answers `answer`, or cancels when there is none.
    void pick(ColorSetupPanel* panel, std::optional<wxColour> answer)
    {
        // Replaces the modal dialog, which would block with nobody there to answer it. `answer` is
        // captured by value because the chooser outlives this call.
        ColorSetupPanel::SetChooser(
            [this, answer](wxWindow* parent, const wxColour& current, wxColour& chosen) {
                asked.push_back(current);
                EXPECT_NE(nullptr, parent);
                // Returning false stands for Cancel and leaves `chosen` as it came in.
                if (!answer)
                    return false;
                chosen = *answer;
                return true;
            });
        wxBitmapButton* button = nullptr;
        // Finds the button by its type among the direct children; with several bitmap buttons the
        // last one would win.
        for (wxWindow* child : panel->GetChildren())
            if (auto* found = wxDynamicCast(child, wxBitmapButton))
                button = found;
        // A failed ASSERT leaves pick() only; the calling test goes on to its own checks.
        ASSERT_NE(nullptr, button);
        EXPECT_EQ("Open color dialog", button->GetToolTipText());
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        // ProcessEvent runs the handlers before it returns, so callers can check the outcome right
        // after pick().
        button->GetEventHandler()->ProcessEvent(click);
    }

    struct Heard
    {
        int id;
        long modified;
        // Lets the EXPECT_EQ checks compare single entries and whole vectors.
        bool operator==(const Heard& other) const { return id == other.id && modified == other.modified; }
    };
    wxFrame* frame;
    wxPanel* host;
    std::vector<Heard> heard;
    std::vector<wxColour> asked;
};
} // namespace

TEST_F(ColourField, WithoutAColourTheFieldIsNull)
{
    ColorSetupPanel* panel = make(wxNullColour);
    EXPECT_EQ("NULL", panel->GetColorStr());
    EXPECT_FALSE(panel->GetColor().IsOk());
    EXPECT_TRUE(panel->IsNull());
    EXPECT_EQ(kNullLook, panel->GetTextCtrl()->GetBackgroundColour());
    EXPECT_EQ(wxFONTSTYLE_ITALIC, panel->GetTextCtrl()->GetFont().GetStyle());
    // The variant of a null field still has to convert into a colour, though an invalid one.
    wxColour held;
    held << panel->GetValue();
    EXPECT_FALSE(held.IsOk());
    // Building the field is no edit, so the host hears nothing.
    EXPECT_TRUE(heard.empty());
}

TEST_F(ColourField, ColoursAndTextsRoundTrip)
{
    // An alpha below 255 gives the same rgba(r,g,b,a) text under both flags, with alpha written as
    // 0 to 255. The flags make a difference in the opaque rows: #FF0000 against rgb(255, 0, 0).
    const struct
    {
        const char* name;
        wxColour colour; // written with SetColor, or the constructor's colour when `typed` is empty
        int flags;
        const char* typed;
        const char* text;
        wxColour read;
    } cases[] = {
        {"opaque red, # form", wxColour(255, 0, 0), wxC2S_HTML_SYNTAX, "", "#FF0000", wxColour(255, 0, 0)},
        {"opaque red, css form", wxColour(255, 0, 0), wxC2S_CSS_SYNTAX, "", "rgb(255, 0, 0)",
         wxColour(255, 0, 0)},
        {"alpha 128 with flags 4", wxColour(255, 0, 0, 128), wxC2S_HTML_SYNTAX, "", "rgba(255,0,0,128)",
         wxColour(255, 0, 0, 128)},
        {"alpha 128 with flags 2", wxColour(255, 0, 0, 128), wxC2S_CSS_SYNTAX, "", "rgba(255,0,0,128)",
         wxColour(255, 0, 0, 128)},
        {"a colour name", wxNullColour, wxC2S_HTML_SYNTAX, "red", "red", wxColour(255, 0, 0)},
        {"rgba with blanks", wxNullColour, wxC2S_HTML_SYNTAX, "rgba( 1 , 2 , 3 , 4 )",
         "rgba( 1 , 2 , 3 , 4 )", wxColour(1, 2, 3, 4)},
        {"no colour", wxNullColour, wxC2S_HTML_SYNTAX, "reddish", "reddish", wxNullColour},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // `*c.typed` is the first character, so an empty string takes the constructor's path.
        // "red" starts from a null field and comes in through SetColor; opaque red goes straight
        // to the constructor.
        ColorSetupPanel* panel = make(*c.typed ? wxNullColour : c.colour, c.flags);
        if (*c.typed)
            panel->SetColor(wxString(c.typed));
        // Typed texts must come back unchanged, blanks included, rather than rewritten into the
        // form of the flags.
        EXPECT_EQ(c.text, panel->GetColorStr());
        EXPECT_EQ(c.read.IsOk(), panel->GetColor().IsOk());
        if (c.read.IsOk())
        {
            EXPECT_EQ(c.read, panel->GetColor());
            EXPECT_EQ(c.read.Alpha(), panel->GetColor().Alpha());
        }
        // The variant form writes the same text.
        wxVariant value;
        value << c.colour;
        ColorSetupPanel* other = make(wxNullColour, c.flags);
        other->SetValue(value);
        // Rows with a typed text carry wxNullColour here, so their variant says nothing about that
        // text and is not compared.
        if (c.colour.IsOk())
        {
            EXPECT_EQ(panel->GetColorStr(), other->GetColorStr());
        }
    }
}

TEST_F(ColourField, ADialogPickKeepsTheFieldsAlpha)
{
    ColorSetupPanel* panel = make(wxColour(10, 20, 30, 40));
    pick(panel, wxColour(0, 0, 255));
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(wxColour(10, 20, 30, 40), asked[0]);
    // The chooser answered opaque blue, yet the alpha of 40 stays: (0,0,255) joined with 40 gives
    // rgba(0,0,255,40).
    EXPECT_EQ("rgba(0,0,255,40)", panel->GetColorStr());
    EXPECT_TRUE(panel->IsContentModified());
    ASSERT_EQ(1u, heard.size());
    // The event carries the id of the inner text control, not the panel's, so a host has to look
    // fields up by that id.
    EXPECT_EQ((Heard{panel->GetTextCtrl()->GetId(), 1}), heard[0]);

    // A field without a readable colour gets an opaque pick.
    ColorSetupPanel* empty = make(wxNullColour);
    // Installs a new chooser for this panel's button; `asked` and `heard` keep their entries from
    // the first half.
    pick(empty, wxColour(0, 0, 255));
    EXPECT_EQ("#0000FF", empty->GetColorStr());
}

TEST_F(ColourField, ACancelledDialogChangesNothing)
{
    ColorSetupPanel* panel = make(wxColour(0, 255, 0));
    pick(panel, std::nullopt);
    // Proves that the click reached the chooser, so the unchanged field below comes from the
    // cancel and not from a lost click.
    EXPECT_EQ(1u, asked.size());
    EXPECT_EQ("#00FF00", panel->GetColorStr());
    EXPECT_FALSE(panel->IsContentModified());
    // Delivers whatever is queued first; otherwise an empty list could just mean that an event had
    // not arrived yet.
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(heard.empty());
}

TEST_F(ColourField, SetColorReportsLikeAnEditAgainstTheInitialText)
{
    ColorSetupPanel* panel = make(wxColour(255, 0, 0));
    const int id = panel->GetTextCtrl()->GetId();
    panel->SetColor(wxColour(0, 0, 255));
    panel->SetColor(wxColour(255, 0, 0));
    panel->GetTextCtrl()->SetValue("#00FF00");
    // Each state is measured against the constructor's #FF0000, not the text before: blue differs
    // (1), red matches again (0), and #00FF00 written into the text control differs (1).
    const std::vector<Heard> expected{{id, 1}, {id, 0}, {id, 1}};
    EXPECT_EQ(expected, heard);
}

TEST_F(ColourField, PointerTypingSendsTheEventSetColorSends)
{
    // Held by scope to the end of the case, because the steps below need the display's pointer and
    // the keyboard focus for themselves.
    DisplayInputLock turn;
    // Both panels start from the same red, so the typed and the written blue are measured against
    // the same text.
    ColorSetupPanel* typed = make(wxColour(255, 0, 0));
    ColorSetupPanel* written = make(wxColour(255, 0, 0));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(typed, 0, wxEXPAND);
    sizer->Add(written, 0, wxEXPAND);
    host->SetSizer(sizer);
    frame->SetSize(300, 120);
    frame->Show();
    frame->Raise();
    wxTextCtrl* field = typed->GetTextCtrl();
    ASSERT_TRUE(runEventLoopUntil([&] { return field->IsShownOnScreen(); }, 20000));

    wxUIActionSimulator sim;
    // One click may come before the window can take the focus. Each round reads the rectangle
    // again, as the frame may have moved, clicks its middle and waits briefly before the next try.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            const wxRect rect = field->GetScreenRect();
            sim.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
            sim.MouseClick();
            return runEventLoopUntil([&] { return wxWindow::FindFocus() == field; }, 500);
        },
        20000));
    // The old text goes silently; only the typed keys count.
    field->ChangeValue(wxString());
    heard.clear();
    sim.Text("blue");
    ASSERT_TRUE(runEventLoopUntil([&] { return field->GetValue() == "blue"; }, 20000)) << field->GetValue();
    // Each key can change the text and send an event, so the count is left open and the last event
    // is judged.
    ASSERT_FALSE(heard.empty());
    const Heard last = heard.back();
    EXPECT_EQ((Heard{field->GetId(), 1}), last);
    EXPECT_EQ(wxColour(0, 0, 255), typed->GetColor());

    heard.clear();
    written->SetColor(wxColour(0, 0, 255));
    // A program write is a single change, so here the count is exact.
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(written->GetTextCtrl()->GetId(), heard[0].id);
    EXPECT_EQ(last.modified, heard[0].modified);
    // The texts differ, "blue" against "#0000FF", but both fields must end up with the same
    // background.
    EXPECT_EQ(typed->GetTextCtrl()->GetBackgroundColour(), written->GetTextCtrl()->GetBackgroundColour());
}

TEST_F(ColourField, TheButtonShowsTheShippedPicture)
{
    // Image handlers are global to the process, so one is added only when no earlier test has done
    // so.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    DirHelper::Scope scope;
    // BeforeLast drops the last part of the data path, then two levels are climbed:
    // /a/b/tests/data becomes /a/b/tests and leads to /a/resources/graphics/icons.
    DirHelper::SetPath(DH_ICONS,
                       wxString(QUOR_TEST_DATA_DIR).BeforeLast('/') + "/../../resources/graphics/icons");
    ColorSetupPanel* panel = make(wxColour(255, 0, 0));
    wxBitmapButton* button = nullptr;
    for (wxWindow* child : panel->GetChildren())
        if (auto* found = wxDynamicCast(child, wxBitmapButton))
            button = found;
    ASSERT_NE(nullptr, button);
    const wxImage picture = button->GetBitmapLabel().ConvertToImage();
    // Guards the pixel reads below, which need (4, 4) to lie inside the picture.
    ASSERT_EQ(wxSize(16, 16), picture.GetSize());
    // The red quarter of the swatch, not the missing-image art.
    EXPECT_EQ(wxColour(230, 40, 40),
              wxColour(picture.GetRed(4, 4), picture.GetGreen(4, 4), picture.GetBlue(4, 4)));
}

TEST(ColorSetupPanelClass, IsRegisteredAsAPanelWithStates)
{
    wxClassInfo* info = wxClassInfo::FindClass("ColorSetupPanel");
    ASSERT_NE(nullptr, info);
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxPanelWithCtrlExBase)));
    // Creation by class name runs the default constructor alone, so there is no parent and no text
    // control yet.
    wxObject* created = info->CreateObject();
    auto* panel = wxDynamicCast(created, ColorSetupPanel);
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(nullptr, panel->GetTextCtrl());
    // No parent window owns this object, so the test has to delete it.
    delete created;
}
