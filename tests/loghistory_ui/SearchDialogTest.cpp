// The search dialog over a real history of a generated log: name completion, range fields kept inside
// the log, a start above the end refused, an expression that does not parse named by the parser, and a
// search that finds its stretches closing the dialog with OK.
#include "loghistory/ui/SearchDialog.h"

#include "loghistory/LogHistoryProcessFilterThread.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogWorld.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <chrono>
#include <functional>

namespace search_dialog_tests {

using namespace lhtest;

namespace {
constexpr auto kBound = std::chrono::seconds(20);

/// Runs `step` inside the next modal loop whose top dialog is not `except`, then leaves the loop.
struct ModalAnswer
{
    std::vector<wxString> messages;
    std::chrono::steady_clock::time_point until;
    void arm()
    {
        until = std::chrono::steady_clock::now() + kBound;
        wxTheApp->CallAfter([this] { answer(); });
    }
    void answer()
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* box = dynamic_cast<wxGenericMessageDialog*>(w); box && box->IsModal())
            {
                messages.push_back(box->GetMessage());
                box->EndModal(wxID_OK);
                return;
            }
        if (std::chrono::steady_clock::now() < until)
            wxTheApp->CallAfter([this] { answer(); });
    }
};

struct Rig
{
    LogWorld w;
    LogHistoryMgr history{&w.rt, &w.st, &w.registry};
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "graph");
    ModalAnswer boxes;
    explicit Rig(bool fromLog = true)
    {
        if (fromLog)
            history.loadHistoryFromLog(w.rampLog("search.quorlog", 4, 25));
        else
            for (int i = 0; i < 100; ++i)
                history.process(w.record({{"rpm", double(i * 10)}}), -1);
        frame->Show();
    }
    ~Rig()
    {
        frame->Destroy();
        runEventLoopFor(1);
    }
    SearchDialog* open(wxArrayString past = {})
    {
        wxArrayString symbols;
        for (const char* s : {"throttle", "rpm", "map", "clt"})
            symbols.Add(s);
        return new SearchDialog(frame, &history, "Search", past, symbols);
    }
};
} // namespace

TEST(SearchDialogTest, CompletionReplacesThePartialWordOnly)
{
    Rig r;
    ASSERT_EQ(r.history.getHistoryCount(1), 100u);
    std::unique_ptr<SearchDialog> d(r.open());
    EXPECT_EQ(d->m_symbols[0], "clt");
    struct Case
    {
        const char* text;
        long cursor;
        const char* partial;
    } cases[] = {
        {"rpm > 1 & thr", 13, "thr"},
        {"rp", 2, ""},         // shorter than three: no partial name
        {"(thr", 4, "(thr"},   // operators belong to the word
        {"thr > 5", 3, "thr"}, // text after the insertion point stays
    };
    for (const Case& c : cases)
    {
        d->m_searchBox->ChangeValue(c.text);
        d->m_cursorPos = c.cursor;
        EXPECT_EQ(d->SearchPartialSymbolName(), c.partial) << c.text;
    }
    d->SymbolCompletion("throttle");
    EXPECT_EQ(d->m_searchBox->GetValue(), "throttle > 5");
    EXPECT_EQ(d->m_cursorPos, 8);
}

TEST(SearchDialogTest, RangeAndExpressionAreCheckedBeforeAnyPass)
{
    Rig r;
    std::unique_ptr<SearchDialog> d(r.open());
    d->m_rangeCheck->SetValue(true);
    d->EnableSectionCtrls(true);

    // A start above the end is refused with a message; no search is registered.
    d->m_searchBox->ChangeValue("rpm > 10");
    d->m_startCtrl->ChangeValue("50");
    d->m_endCtrl->ChangeValue("20");
    r.boxes.arm();
    d->Search();
    ASSERT_EQ(r.boxes.messages.size(), 1u);
    EXPECT_EQ(d->m_search, nullptr);

    // Fields outside the log are brought inside it (99999 to the last record, -5 to 0), and the start
    // is still above the end.
    d->m_startCtrl->ChangeValue("99999");
    d->m_endCtrl->ChangeValue("-5");
    r.boxes.arm();
    d->Search();
    EXPECT_EQ(d->m_startCtrl->GetValue(), "99");
    EXPECT_EQ(d->m_endCtrl->GetValue(), "0");
    ASSERT_EQ(r.boxes.messages.size(), 2u);
    EXPECT_EQ(d->m_search, nullptr);

    // An expression that does not parse: the parser's reason, not the not-found message.
    d->m_startCtrl->ChangeValue("0");
    d->m_endCtrl->ChangeValue("99");
    d->m_searchBox->ChangeValue("rpm > (");
    r.boxes.arm();
    d->Search();
    ASSERT_EQ(r.boxes.messages.size(), 3u);
    EXPECT_NE(r.boxes.messages.back(), "Not found any data for this expression");
    EXPECT_FALSE(r.boxes.messages.back().empty());
    EXPECT_EQ(d->m_search, nullptr);
    // Past searches: each expression once, the latest last.
    ASSERT_GE(d->m_pastSearches.size(), 2u);
    EXPECT_EQ(d->m_pastSearches.Last(), "rpm > (");
    EXPECT_EQ(d->m_pastSearches.Index("rpm > 10"), 0);
}

TEST(SearchDialogTest, ASearchThatFindsStretchesClosesWithOk)
{
    // Live records: a loaded log's configuration pages make the job's copy start a timer on its worker.
    Rig r(false);
    std::unique_ptr<SearchDialog> d(r.open());
    d->SetSearchString("rpm > 200");
    wxTheApp->CallAfter([&] { d->Search(); });
    const int code = d->ShowModal();
    EXPECT_EQ(code, wxID_OK);
    ASSERT_FALSE(d->m_results.IsEmpty());
    // rpm = 10 x record: above 200 from record 21 on.
    EXPECT_EQ(d->m_results[0].begin, 21);
    EXPECT_EQ(d->m_results[0].end, 99);
}

} // namespace search_dialog_tests
