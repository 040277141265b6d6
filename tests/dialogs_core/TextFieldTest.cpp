/*
 * Checks how a text field turns typed text into a stored value, and when it lets go of text still
 * being typed. Both tests build the field with makeField over a ViewerRig, which supplies the host
 * window, the symbols and the manager. The first sets text and accepts it directly, with scripted
 * answers for the out-of-range question. The second uses real focus and key presses, so it waits
 * in the event loop before each check that depends on them.
 */
#include "dialogs/core/STViewerTextCtrl.h"
#include "tests/dialogs_core/ViewerRig.h"

#include <wx/uiaction.h>

#include <gtest/gtest.h>

using namespace dlgtest;

namespace {
// The digits and the symbol are set before registration and the first update, so that the field's
// first text already has its format. The host window, as parent, owns the field.
STViewerTextCtrl* makeField(ViewerRig& rig, const Symbol& symbol)
{
    // These styles hand Enter and Tab to the control itself, where they would otherwise go to
    // dialog navigation.
    auto* field = new STViewerTextCtrl(rig.host, wxID_ANY, "", wxDefaultPosition, wxSize(60, -1),
                                       wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB);
    field->setFormat(symbol.m_digits);
    field->setSymbol(symbol);
    rig.mgr.RegisterViewer(field);
    field->update();
    return field;
}
} // namespace

TEST(STViewerTextCtrl, AcceptsRefusesOrAsks)
{
    const int NoBox = 0;
    // The value at the start is 100 for boost, whose upper limit is 200. Typing 250 stores 250 on
    // YES, 200 on NO and puts 100 back on CANCEL. The written column is separate from stored
    // because CANCEL also runs the write sequence, though the value ends where it began.
    struct Case
    {
        const char* symbol;
        const char* typed;
        int answer; // NoBox: no question expected
        double stored;
        bool written; // the write sequence ran
        const char* shown;
    } cases[] = {
        {"boost", "100", NoBox, 100, false, "100"},
        {"fuel", "1.5", NoBox, 1.5, true, "1.50"}, // 1.5 over 1.50 counts as an entry
        {"boost", "200", NoBox, 200, true, "200"}, // the limit itself needs no question
        {"boost", "250", wxYES, 250, true, "250"},
        {"boost", "250", wxNO, 200, true, "200"},
        {"boost", "250", wxCANCEL, 100, true, "100"},
        {"idle", "5", wxNO, 10, true, "10"},
        {"boost", "300", NoBox, 100, false, "100"}, // does not fit a byte: refused
        {"boost", "abc", NoBox, 100, false, "100"},
        {"boost", "-", NoBox, 100, false, "100"},
        {"boost", "12abc", NoBox, 100, false, "100"},
        {"boost", "nan", NoBox, 100, false, "100"},
    };
    for (const Case& c : cases)
    {
        // A new rig and new boxes for each case keep the counts of questions and revalidations
        // from adding up.
        ViewerRig rig;
        ScriptedBoxes boxes;
        if (c.answer != NoBox)
            boxes.answers.push_back(c.answer);
        const Symbol& symbol = *rig.symbols.table[c.symbol];
        STViewerTextCtrl* field = makeField(rig, symbol);
        // ChangeValue sends no text event, so the acceptance on the next line is what takes the
        // value.
        field->ChangeValue(c.typed);
        field->acceptGuiValue();
        rig.settle();
        SCOPED_TRACE(wxString(c.symbol) + " " + c.typed);
        ASSERT_EQ(boxes.asked.size(), c.answer == NoBox ? 0u : 1u);
        if (c.answer != NoBox)
        {
            EXPECT_EQ(boxes.asked[0].message,
                      "Value is out of range.Do you want to set this value [YES] or set "
                      "limited value [NO] or drop value [CANCEL]?");
            EXPECT_EQ(boxes.asked[0].caption, "Limits exceeded");
            EXPECT_EQ(boxes.asked[0].style, wxYES_NO | wxCANCEL | wxICON_EXCLAMATION);
        }
        EXPECT_NEAR(rig.edit(symbol), c.stored, 1e-9);
        EXPECT_EQ(rig.host->revalidations, c.written ? 1 : 0);
        EXPECT_EQ(field->GetValue(), c.shown);
        // What counts is the difference from the device copy, not whether a write ran: 250
        // answered with CANCEL ends at 100, so nothing is queued and the text stays black.
        EXPECT_EQ(rig.queued(c.symbol), c.stored != rig.mgr.getDataFromDeviceModel(symbol, 0, 0));
        EXPECT_EQ(field->GetForegroundColour(), rig.queued(c.symbol) ? *wxRED : *wxBLACK);
    }
}

// Types through the display's keyboard: runs alone, as every test that drives the real pointer or keys.
TEST(STViewerTextCtrl, PointerFocusedTypingOutlivesARefreshUntilEscape)
{
    ViewerRig rig;
    ScriptedBoxes boxes;
    STViewerTextCtrl* field = makeField(rig, *rig.boost);
    // Gives Tab somewhere to go, so that the field really loses focus.
    auto* other = new wxTextCtrl(rig.host, wxID_ANY, "", wxPoint(0, 40));
    field->SetFocus();
    // Focus arrives through the event loop, so the typing must wait until the field has it.
    ASSERT_TRUE(runEventLoopUntil([&] { return field->HasFocus(); }, 20000));
    field->ChangeValue("42");

    rig.mgr.updateRegisteredViewers();
    rig.settle();
    EXPECT_EQ(field->GetValue(), "42");

    // A changed stored value shows once the user lets go of the typing.
    rig.mgr.setModelData(*rig.boost, 0, 0, 120);
    wxUIActionSimulator sim;
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(runEventLoopUntil([&] { return field->GetValue() != "42"; }, 20000));
    // Escape restores the text from before the typing, not the 120 stored meanwhile. That one
    // appears with the next refresh.
    EXPECT_EQ(field->GetValue(), "100");
    rig.mgr.updateRegisteredViewers();
    rig.settle();
    EXPECT_EQ(field->GetValue(), "120");

    // Tab moves on and the focus loss accepts.
    field->ChangeValue("60");
    sim.Char(WXK_TAB);
    ASSERT_TRUE(runEventLoopUntil([&] { return other->HasFocus(); }, 20000));
    rig.settle();
    // 60 lies within the limits, so leaving the field stores it without a question.
    EXPECT_DOUBLE_EQ(rig.edit(*rig.boost), 60);
    EXPECT_TRUE(boxes.asked.empty());
}
