// The expression library editor over a real expressiondb.db: lists per kind, choosing, inserting symbols,
// saving and deleting with the boxes each shows, and a delete the store refuses keeping the name listed.
#include "loghistory/ui/ExpressionPanel.h"

#include "loghistory/ExpressionSQL.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {
constexpr auto kBound = std::chrono::seconds(20);

/// Answers the next modal box with OK from inside its own loop and keeps "caption: text".
struct BoxAnswer
{
    std::vector<wxString> seen;
    std::chrono::steady_clock::time_point until;
    // Call this before the action that opens the box: the queued call runs once an event loop
    // turns, and that is then the box's own modal loop.
    void arm()
    {
        until = std::chrono::steady_clock::now() + kBound;
        wxTheApp->CallAfter([this] { answer(); });
    }
    // Looks for a modal dialog among the top-level windows and, finding none yet, queues itself
    // again until the deadline. Once a box is answered nothing more is queued, so each box needs
    // its own arm().
    void answer()
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal())
            {
                seen.push_back(d->GetTitle() + ": " + d->GetLabel());
                // A message box has its text in GetMessage, so the entry just stored is replaced;
                // adding a second one would upset the count in click().
                if (auto* box = dynamic_cast<wxMessageDialogBase*>(d))
                    seen.back() = d->GetTitle() + ": " + box->GetMessage();
                d->EndModal(wxID_OK);
                return;
            }
        if (std::chrono::steady_clock::now() < until)
            wxTheApp->CallAfter([this] { answer(); });
    }
};

wxArrayString items(wxComboBox* combo)
{
    wxArrayString out;
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        out.Add(combo->GetString(i));
    return out;
}

class ExpressionPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store's settings are static and outlive a test, so the file name has to be set
        // before the first save.
        ExpressionSQL::setDbFileName(dir.file("expressiondb.db"));
        ExpressionSQL::setErrorReporter([this](const wxString& text) { storeErrors.push_back(text); });
        ExpressionSQL::setSymbolSource([] {
            // Handed out unsorted, like the names saved below, so a sorted list in the panel
            // cannot come from insertion order.
            wxArrayString s;
            s.Add("rpm");
            s.Add("map");
            return s;
        });
        // The rows exist before the panel is built, because the tests read its lists without
        // asking for a reload.
        ASSERT_TRUE(ExpressionSQL::saveExpression("zeta", "rpm*2", "ve, spark"));
        ASSERT_TRUE(ExpressionSQL::saveExpression("alpha", "map+1", ""));
        ASSERT_TRUE(ExpressionSQL::saveFilter("lean", "afr>15", "graph"));
        frame = new wxFrame(nullptr, wxID_ANY, "expressions");
        panel = new ExpressionPanel(frame, wxID_ANY);
        frame->Show();
    }
    void TearDown() override
    {
        // Destroy only schedules the deletion of a top-level window; the short loop run lets it
        // happen while the store is still set up.
        frame->Destroy();
        runEventLoopFor(1);
        // The reporter captures this fixture, so it has to be dropped before the fixture goes.
        ExpressionSQL::setErrorReporter(nullptr);
        ExpressionSQL::setSymbolSource(nullptr);
        ExpressionSQL::setDbFileName("");
    }
    // Sends the button event by hand to the button, from where it travels up to the parent windows
    // as a real click does. When a box is expected the answer is armed first, since the handler
    // blocks in the modal loop until the box closes.
    void click(int id, bool expectBox)
    {
        if (expectBox)
            boxes.arm();
        const size_t before = boxes.seen.size();
        wxCommandEvent event(wxEVT_BUTTON, id);
        wxWindow* button = panel->FindWindow(id);
        ASSERT_NE(button, nullptr);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
        if (expectBox)
        {
            ASSERT_EQ(boxes.seen.size(), before + 1) << "no box";
        }
    }
    // SetSelection on a combo box sends no event, so the wxEVT_COMBOBOX that a user's choice would
    // raise is built here with the item's index.
    void choose(PageBase* page, const wxString& name)
    {
        const int item = page->m_nameCombo->FindString(name);
        ASSERT_NE(item, wxNOT_FOUND) << name;
        page->m_nameCombo->SetSelection(item);
        wxCommandEvent event(wxEVT_COMBOBOX, ExpressionPanel::idComboId());
        event.SetEventObject(page->m_nameCombo);
        event.SetInt(item);
        page->m_nameCombo->ProcessWindowEvent(event);
    }
    void showPage(int index) { panel->m_notebook->SetSelection(index); }

    TempDir dir;
    wxFrame* frame = nullptr;
    ExpressionPanel* panel = nullptr;
    BoxAnswer boxes;
    std::vector<wxString> storeErrors;
};
} // namespace

TEST_F(ExpressionPanelTest, OpensOnFiltersWithEachKindListedSorted)
{
    EXPECT_EQ(panel->m_notebook->GetSelection(), 0);
    EXPECT_EQ(panel->m_notebook->GetPageText(0), "Filters");
    EXPECT_EQ(panel->m_notebook->GetPageText(1), "Expressions");
    EXPECT_EQ(items(panel->m_filterPage->m_nameCombo), wxArrayString(1, "lean"));
    const wxArrayString expressions = items(panel->m_expressionPage->m_nameCombo);
    ASSERT_EQ(expressions.size(), 2u);
    EXPECT_EQ(expressions[0], "alpha");
    EXPECT_EQ(expressions[1], "zeta");
    const wxArrayString symbols = items(panel->m_symbolCombo);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0], "map");
}

TEST_F(ExpressionPanelTest, ChoosingANameFillsTheBoxesInDisplayForm)
{
    showPage(1);
    choose(panel->m_expressionPage, "zeta");
    EXPECT_EQ(panel->m_expressionPage->m_expressionText->GetValue(), "rpm*2");
    EXPECT_EQ(panel->m_expressionPage->m_usedByText->GetValue(), "ve, spark");
    showPage(0);
    choose(panel->m_filterPage, "lean");
    EXPECT_EQ(panel->m_filterPage->m_expressionText->GetValue(), "afr>15");
    // A filter's name is not an expression: the expression page's boxes stay.
    EXPECT_EQ(panel->m_expressionPage->m_expressionText->GetValue(), "rpm*2");
}

TEST_F(ExpressionPanelTest, AddToEditorReplacesTheSelectionOnlyWithASymbol)
{
    showPage(1);
    wxTextCtrl* text = panel->m_expressionPage->m_expressionText;
    text->SetValue("a+b+c");
    // Selects the "b", from position 2 to 3. No symbol is chosen yet, so the click must leave the
    // text alone.
    text->SetSelection(2, 3);
    click(ExpressionPanel::idAddsymb(), false);
    EXPECT_EQ(text->GetValue(), "a+b+c");
    panel->m_symbolCombo->SetSelection(panel->m_symbolCombo->FindString("rpm"));
    text->SetSelection(2, 3);
    click(ExpressionPanel::idAddsymb(), false);
    EXPECT_EQ(text->GetValue(), "a+rpm+c");
    click(ExpressionPanel::idValidBtt(), false);
    EXPECT_EQ(text->GetValue(), "a+rpm+c");
}

TEST_F(ExpressionPanelTest, SaveNamesTheOutcomeAndListsANewNameOnce)
{
    showPage(1);
    PageBase* page = panel->m_expressionPage;
    click(ExpressionPanel::idSaveBtt(), true);
    EXPECT_EQ(boxes.seen.back(), "Error: Enter a name first");

    page->m_nameCombo->SetValue("boost");
    page->m_expressionText->SetValue("map-100");
    page->m_usedByText->SetValue("graph");
    click(ExpressionPanel::idSaveBtt(), true);
    EXPECT_EQ(boxes.seen.back(), "Information: Expression has been saved as boost");
    page->m_expressionText->SetValue("map-101");
    click(ExpressionPanel::idSaveBtt(), true);
    // These are alpha, zeta and boost: saving the same name again overwrites its row and lists no
    // second entry.
    EXPECT_EQ(page->m_nameCombo->GetCount(), 3u);
    wxString formula, usedBy;
    ASSERT_TRUE(ExpressionSQL::getExpressionByName("boost", formula, usedBy));
    EXPECT_EQ(formula, "map-101");
    // Only the formula was edited between the two saves; the used-by text still in its box is
    // written again.
    EXPECT_EQ(usedBy, "graph");

    showPage(0);
    panel->m_filterPage->m_nameCombo->SetValue("Boost");
    click(ExpressionPanel::idSaveBtt(), true);
    EXPECT_EQ(boxes.seen.back(), "Information: Filter has been saved as Boost");
    EXPECT_NE(panel->m_filterPage->m_nameCombo->FindString("Boost"), wxNOT_FOUND);
}

TEST_F(ExpressionPanelTest, DeleteRemovesTheNameOnlyWhenTheStoreDid)
{
    showPage(1);
    PageBase* page = panel->m_expressionPage;
    click(ExpressionPanel::idDelexpr(), true);
    EXPECT_EQ(boxes.seen.back(), "Error: Select a name first");

    // The store now points at a damaged file: it reports its error and the name stays listed.
    const wxString good = ExpressionSQL::getDbFileName();
    choose(page, "zeta");
    // A run of 4096 "x" characters is no valid database, so the delete fails in the store.
    ExpressionSQL::setDbFileName(dir.write("damaged.db", std::string(4096, 'x')));
    storeErrors.clear();
    // The failure arrives through the reporter set in SetUp, which fills storeErrors, so no box is
    // armed.
    click(ExpressionPanel::idDelexpr(), false);
    EXPECT_FALSE(storeErrors.empty());
    EXPECT_NE(page->m_nameCombo->FindString("zeta"), wxNOT_FOUND);
    // The good file has to be back before the next check, which looks the name up in the current
    // file.
    ExpressionSQL::setDbFileName(good);
    EXPECT_TRUE(ExpressionSQL::checkForExpression("zeta"));

    choose(page, "zeta");
    click(ExpressionPanel::idDelexpr(), false);
    EXPECT_EQ(page->m_nameCombo->FindString("zeta"), wxNOT_FOUND);
    EXPECT_FALSE(ExpressionSQL::checkForExpression("zeta"));
    // Only the name leaves the list; the formula stays in its box.
    EXPECT_EQ(page->m_expressionText->GetValue(), "rpm*2");
}
