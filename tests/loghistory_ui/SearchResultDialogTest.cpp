// The result list over the stretches of a real search of a history loaded from a generated log: the
// lines and their columns, numeric sorting with per-column alternation and header arrows, and activation
// posting the stretch of the line shown, which the receiving window uses to select that record.
#include "loghistory/ui/SearchResultDialog.h"

#include "common/GeneralEvent.h"
#include "loghistory/LogHistorySearch.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogWorld.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <vector>

namespace search_result_dialog_tests {

using namespace lhtest;

namespace {
constexpr int kBoundMs = 20000;

struct Rig
{
    LogWorld w;
    LogHistoryMgr history{&w.rt, &w.st, &w.registry};
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "graph");
    Rig()
    {
        // rpm = 4 x record over 100 records.
        history.loadHistoryFromLog(w.rampLog("result.quorlog", 4, 25));
        frame->Show();
    }
    ~Rig()
    {
        frame->Destroy();
        runEventLoopFor(1);
    }
    SectionArray search(const wxString& expression)
    {
        SectionArray found;
        const unsigned last = history.getHistoryCount(1) - 1;
        LogHistorySearch s(expression, last, &found);
        history.registerLogFilter(&s);
        history.processFilter(0, last);
        history.unregisterLogFilter(&s);
        return found;
    }
};

std::vector<std::vector<wxString>> rows(SearchResultDialog& d)
{
    std::vector<std::vector<wxString>> out;
    for (long r = 0; r < d.m_list->GetItemCount(); ++r)
    {
        out.emplace_back();
        for (int c = 0; c < SearchResultDialog::COL_COUNT; ++c)
            out.back().push_back(SearchResultDialog::GetListCtrlCellText(d.m_list, r, c));
    }
    return out;
}

std::vector<wxString> column(SearchResultDialog& d, int col)
{
    std::vector<wxString> out;
    for (const auto& r : rows(d))
        out.push_back(r[col]);
    return out;
}

int headerImage(SearchResultDialog& d, int col)
{
    wxListItem item;
    item.SetMask(wxLIST_MASK_IMAGE);
    d.m_list->GetColumn(col, item);
    return item.GetImage();
}

void clickHeader(SearchResultDialog& d, int col)
{
    wxListEvent e(wxEVT_LIST_COL_CLICK, 0);
    e.SetEventObject(d.m_list);
    e.m_col = col;
    d.m_list->GetEventHandler()->ProcessEvent(e);
}

/// Stands in for the log graph: on the stretch it is sent it selects the stretch's first record.
struct Receiver : wxEvtHandler
{
    explicit Receiver(LogHistoryMgr& h) : history(h)
    {
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            wxVariantHash v = e.GetValues();
            ids.push_back(e.GetId());
            starts.push_back(v.count("start_idx") ? v.find("start_idx")->second.GetLong() : -1);
            ends.push_back(v.count("end_idx") ? v.find("end_idx")->second.GetLong() : -1);
            history.refresh(static_cast<unsigned>(starts.back()), true);
        });
    }
    LogHistoryMgr& history;
    std::vector<int> ids;
    std::vector<long> starts, ends;
};

void activate(SearchResultDialog& d, long row)
{
    wxListEvent e(wxEVT_LIST_ITEM_ACTIVATED, 0);
    e.SetEventObject(d.m_list);
    e.m_itemIndex = row;
    d.m_list->GetEventHandler()->ProcessEvent(e);
}
} // namespace

TEST(SearchResultDialogTest, LinesOfARealSearchInStartOrderWithLengthAndNote)
{
    Rig r;
    ASSERT_EQ(r.history.getHistoryCount(1), 100u);
    // Stretches: 26..34 (closed by 35), 50..51 (closed by 52), 76 to the end (99).
    SectionArray found = r.search("((rpm > 100) & (rpm < 140)) | ((rpm > 196) & (rpm < 205)) | (rpm > 300)");
    ASSERT_EQ(found.GetCount(), 3u);
    // Hand them over out of order: the window shows them by start.
    SectionArray shuffled;
    shuffled.Add(found[2]);
    shuffled.Add(found[0]);
    shuffled.Add(found[1]);
    auto* d = new SearchResultDialog(r.frame, wxWindow::NewControlId(), shuffled, "Search result");
    d->Show();
    using Row = std::vector<wxString>;
    EXPECT_EQ(
        rows(*d),
        (std::vector<Row>{{"26", "35", "9", ""}, {"50", "52", "2", "very short!"}, {"76", "99", "23", ""}}));
    EXPECT_EQ(d->GetTitle(), "Search result");
    EXPECT_EQ(d->m_list->GetSize().GetHeight(), 15 * 3 + 20);
    EXPECT_EQ(d->m_list->GetColumnWidth(0), 95);
    EXPECT_EQ(SearchResultDialog::GetListCtrlCellText(d->m_list, 7, 0), "");
    d->Destroy();
}

TEST(SearchResultDialogTest, EmptyResultAndTallResultKeepTheirSizes)
{
    Rig r;
    SectionArray none = r.search("rpm > 100000");
    EXPECT_TRUE(none.IsEmpty());
    auto* d = new SearchResultDialog(r.frame, wxID_ANY, none, "Search result");
    EXPECT_EQ(d->m_list->GetItemCount(), 0);
    EXPECT_EQ(d->m_list->GetSize().GetHeight(), 20);
    activate(*d, 0); // no line there, no graph: nothing happens
    d->Destroy();

    SectionArray many;
    for (int i = 0; i < 26; ++i)
        many.Add(Section(i * 10, i * 10 + i % 4));
    d = new SearchResultDialog(r.frame, wxID_ANY, many, "Search result");
    EXPECT_EQ(d->m_list->GetSize().GetHeight(), 400);
    // Lengths 0, 1, 2 are very short, 3 is not.
    const auto notes = column(*d, SearchResultDialog::COL_NOTE);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(notes[i], i <= 2 ? "very short!" : "") << i;
    d->Destroy();
}

TEST(SearchResultDialogTest, HeaderClicksSortNumbersAndAlternatePerColumn)
{
    Rig r;
    SectionArray s;
    s.Add(Section(10, 30)); // length 20
    s.Add(Section(9, 100)); // length 91
    s.Add(Section(2, 5));   // length 3
    auto* d = new SearchResultDialog(r.frame, wxID_ANY, s, "Search result");
    using Col = std::vector<wxString>;
    EXPECT_EQ(column(*d, 0), (Col{"2", "9", "10"}));

    struct Step
    {
        int click;
        int sortedCol;
        Col expected;
        int arrow; // image on the clicked column
    } steps[] = {
        {1, 1, {"100", "30", "5"}, SearchResultDialog::IMG_DOWN},
        {1, 1, {"5", "30", "100"}, SearchResultDialog::IMG_UP},
        {0, 0, {"10", "9", "2"}, SearchResultDialog::IMG_DOWN},
        {2, 2, {"91", "20", "3"}, SearchResultDialog::IMG_DOWN},
        {0, 0, {"2", "9", "10"}, SearchResultDialog::IMG_UP},
    };
    int previous = -1;
    for (const Step& st : steps)
    {
        clickHeader(*d, st.click);
        EXPECT_EQ(column(*d, st.sortedCol), st.expected) << "click on " << st.click;
        EXPECT_EQ(headerImage(*d, st.click), st.arrow) << "click on " << st.click;
        if (previous >= 0 && previous != st.click)
        {
            EXPECT_EQ(headerImage(*d, previous), SearchResultDialog::IMG_NONE);
        }
        EXPECT_EQ(d->m_sortColumn, st.click);
        previous = st.click;
    }
    // The note column does not sort and keeps the arrow where it was.
    const auto before = rows(*d);
    clickHeader(*d, SearchResultDialog::COL_NOTE);
    EXPECT_EQ(rows(*d), before);
    EXPECT_EQ(d->m_sortColumn, 0);
    d->Destroy();
}

TEST(SearchResultDialogTest, ActivationSendsTheShownStretchAndSelectsItsRecord)
{
    Rig r;
    SectionArray found = r.search("(rpm > 100) & (rpm < 140) | (rpm > 300)");
    ASSERT_EQ(found.GetCount(), 2u);
    Viewer& shown = r.w.watch({"rpm"});
    Receiver graph(r.history);
    const int id = wxWindow::NewControlId();
    auto* d = new SearchResultDialog(r.frame, id, found, "Search result");

    activate(*d, 0); // no graph yet: nothing is sent
    d->m_graph = &graph;
    clickHeader(*d, 0); // descending: the later stretch is now on top
    activate(*d, 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return !graph.starts.empty(); }, kBoundMs));
    EXPECT_EQ(graph.ids, std::vector<int>{id});
    EXPECT_EQ(graph.starts, std::vector<long>{76});
    EXPECT_EQ(graph.ends, std::vector<long>{99});
    // The history moved to the stretch's first record and its viewers show it (rpm = 4 x record).
    EXPECT_EQ(r.history.getLastPosition(), 76);
    ASSERT_FALSE(shown.seen.empty());
    EXPECT_DOUBLE_EQ(shown.seen.back()["rpm"], 304.0);
    d->Destroy();
}

} // namespace search_result_dialog_tests
