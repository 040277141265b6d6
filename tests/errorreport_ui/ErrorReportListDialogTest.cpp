// The list of sent reports: rows newest first, the states of the service against the stored ones, the
// only-changed mode, a link click storing the state seen, and a list closed before its states arrive.
#include "errorreport/ui/ErrorReportListDialog.h"

#include "canvas/bcEvents.h"
#include "canvas/bcLabel.h"
#include "canvas/bcLinkLabel.h"
#include "tests/errorreport_ui/ErrorReportUiSupport.h"
#include "tests/support/EventLoop.h"

using namespace errorreportui;

namespace {
// Drives the report list dialog against a store of three reports and a local service whose answer
// is a file written by the test. CheckListState only starts the fetch, so a test runs the event
// loop until the status line turns empty or shows the failure text before it reads a result. Rows
// are found by report key and their widgets by role name. The store and the service live in the
// world object, which therefore has to be built before the dialog that points into it and
// destroyed after it.
wxDateTime at(int day, int h, int m, int s)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Mar, 2014, h, m, s);
}

// Gives null when the row has no such role, so a caller that dereferences the result relies on the
// role being present.
BitmapCanvasWidgetBase* cell(const bcWidgetToStringHash& row, const char* role)
{
    auto found = row.find(role);
    return found == row.end() ? nullptr : found->second;
}

// The role must name a bcLabel: for a missing cell or another widget type the cast yields null,
// and the result is dereferenced at once.
wxString labelOf(const bcWidgetToStringHash& row, const char* role)
{
    return dynamic_cast<bcLabel*>(cell(row, role))->GetLabel();
}

/// A store with three reports: K1 (oldest) to K3 (newest); K1 last seen with status 3, 2 comments.
struct ListWorld : ReportWorld
{
    ListWorld()
    {
        // Added oldest first, the reverse of the order in which the dialog has to show them.
        store.AddReport("http://127.0.0.1/r/K1\n", at(5, 9, 0, 0), wxVariant("K1"));
        store.AddReport("http://127.0.0.1/r/K2", at(7, 18, 5, 9), wxVariant("K2"));
        store.AddReport("ftp://127.0.0.1/r/K3", at(8, 7, 0, 0), wxVariant("K3"));
        // Only K1 gets a seen state. Its later counts are measured against these values, while all
        // of K2's comments count as new.
        wxVariantHash seen;
        seen["status"] = wxVariant(3L);
        seen["comments"] = wxVariant(2L);
        seen["attachments"] = wxVariant(0L);
        store.UpdateReport(1, seen);
    }
    /// The service's answer: K1 now 3/3/0, K2 2/1/0 (new status 2), K3 unknown to it.
    void answer()
    {
        // Numbers come both bare and quoted (status "3" and 2, cc 3 and "1"), so the reader of the
        // answer has to accept either form.
        server.writeWorkFile("reports-status.json",
                             R"J({"statusdesc":{"2":{"title":"Fixed","color":"rgba(0,128,0,255)"},)J"
                             R"J("3":{"title":"Open","color":"rgba(200,0,0,255)"}},)J"
                             R"J("statuses":[{"key":"K1","status":"3","cc":3,"ac":0},)J"
                             R"J({"key":"K2","status":2,"cc":"1","ac":0}]})J");
    }
};

// Each channel may differ by up to 23, so a wanted green of 128 accepts 105 to 151. Where the
// image has alpha, pixels at 128 or below are skipped, which keeps the faint edges of the text
// from matching.
bool hasPixelNear(const wxImage& image, int r, int g, int b)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (std::abs(image.GetRed(x, y) - r) < 24 && std::abs(image.GetGreen(x, y) - g) < 24 &&
                std::abs(image.GetBlue(x, y) - b) < 24 && (!image.HasAlpha() || image.GetAlpha(x, y) > 128))
                return true;
    return false;
}
} // namespace

TEST(ErrorReportListDialog, RowsStandNewestFirstWithTheirDatesAndNoStateYet)
{
    ListWorld world;
    ErrorReportListDialog dialog(nullptr, &world.store, false);
    dialog.Show();
    // Gives the shown dialog a short run of the event loop before its labels and positions are
    // read.
    runEventLoopFor(50);
    EXPECT_EQ(dialog.GetTitle(), "Latest reports");
    ASSERT_EQ(dialog.RowCount(), 3u);
    const bcWidgetToStringHash& k2 = *dialog.Row("K2");
    EXPECT_EQ(labelOf(k2, "timeLabel"), "2014-03-07 18:05:09");
    EXPECT_EQ(labelOf(k2, "status"), "  unknown  ");
    EXPECT_EQ(labelOf(k2, "cc"), "n/a");
    EXPECT_FALSE(cell(k2, "bmp")->IsShown());
    // y grows downwards, so the newest report, K3, must have the smallest value.
    const double y1 = cell(*dialog.Row("K1"), "timeLabel")->GetPosition().y;
    const double y2 = cell(k2, "timeLabel")->GetPosition().y;
    const double y3 = cell(*dialog.Row("K3"), "timeLabel")->GetPosition().y;
    EXPECT_LT(y3, y2);
    EXPECT_LT(y2, y1);
    // The stored link's line feed is cut; a link of another scheme is never handed to the browser.
    auto* link1 = dynamic_cast<bcLinkLabel*>(cell(*dialog.Row("K1"), "urlLabel"));
    EXPECT_EQ(link1->GetLinkInfo().m_link, "http://127.0.0.1/r/K1");
    EXPECT_EQ(link1->GetLinkInfo().GetLabel(), "Open url...");
    EXPECT_TRUE(
        dynamic_cast<bcLinkLabel*>(cell(*dialog.Row("K3"), "urlLabel"))->GetLinkInfo().m_link.empty());
}

TEST(ErrorReportListDialog, RefreshShowsNewStatusesAndCountsAndALinkStoresWhatWasSeen)
{
    ListWorld world;
    world.answer();
    std::vector<wxString> opened;
    // The launcher is replaced so that a click records its address instead of starting a browser.
    // The lambda refers to the local vector, so the previous launcher is put back at the end,
    // after the dialog is gone.
    auto previous = bcBrowser::SetLauncher([&](const wxString& url) {
        opened.push_back(url);
        return true;
    });
    {
        ErrorReportListDialog dialog(nullptr, &world.store, false);
        dialog.Show();
        dialog.CheckListState();
        EXPECT_EQ(dialog.StatusLine()->GetLabel(), "Loading the states of the reports, please wait...");
        // An empty status line means success; a failed check leaves a text there, so this wait
        // would run into its timeout.
        ASSERT_TRUE(runEventLoopUntil([&] { return dialog.StatusLine()->GetLabel().empty(); }, 30000));

        // These references are used again after the second refresh, so a refresh has to update the
        // existing widgets and not rebuild the rows.
        const bcWidgetToStringHash& k1 = *dialog.Row("K1");
        const bcWidgetToStringHash& k2 = *dialog.Row("K2");
        EXPECT_EQ(labelOf(k1, "status"), "Open");
        // The store holds 2 comments and the service reports 3, hence 1 new. The status is 3 on
        // both sides and gets no mark, yet the changed count alone is enough to show the bitmap.
        EXPECT_EQ(labelOf(k1, "cc"), "3 (1 new)");
        EXPECT_EQ(labelOf(k1, "ac"), "0");
        EXPECT_TRUE(cell(k1, "bmp")->IsShown());
        EXPECT_EQ(labelOf(k2, "status"), "Fixed!");
        EXPECT_EQ(labelOf(k2, "cc"), "1 (1 new)");
        // The new status in the service's colour: green pixels in the label.
        auto* status = dynamic_cast<bcLabel*>(cell(k2, "status"));
        EXPECT_EQ(status->GetLabelDesc(0).m_colour, wxColour(0, 128, 0, 255));
        // The label is drawn explicitly so that its bitmap holds the new text and colour before
        // the pixels are searched.
        status->DrawWidget();
        ASSERT_TRUE(status->GetBitmap(true) && status->GetBitmap(true)->IsOk());
        EXPECT_TRUE(hasPixelNear(status->GetBitmap(true)->ConvertToImage(), 0, 128, 0));
        // A report the service does not know stays as built.
        EXPECT_EQ(labelOf(*dialog.Row("K3"), "status"), "  unknown  ");

        // The link of K2 opens its page and stores the state seen.
        auto* link = dynamic_cast<bcLinkLabel*>(cell(k2, "urlLabel"));
        wxMouseEvent up(wxEVT_LEFT_UP);
        link->ProcessEvent(up);
        // The bitmap disappears some time after the click, while the loop runs; its hiding is the
        // sign that the seen state can be read from the store.
        ASSERT_TRUE(runEventLoopUntil([&] { return !cell(k2, "bmp")->IsShown(); }, 20000));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], "http://127.0.0.1/r/K2");
        wxVariantHashHash stored;
        world.store.GetReportList(stored, "time", false);
        EXPECT_EQ(stored["K2"]["status"].GetLong(), 2);
        EXPECT_EQ(stored["K2"]["comments"].GetLong(), 1);
        // Only the clicked report is stored: K1 keeps its 2 comments although the row already
        // shows 3.
        EXPECT_EQ(stored["K1"]["comments"].GetLong(), 2);

        // The next refresh compares with what was stored: K2 has nothing new.
        dialog.CheckListState();
        // CheckListState puts the loading text in place before it returns, so the empty line left
        // by the first refresh cannot end this wait early.
        ASSERT_TRUE(runEventLoopUntil([&] { return dialog.StatusLine()->GetLabel().empty(); }, 30000));
        EXPECT_EQ(labelOf(k2, "status"), "Fixed");
        EXPECT_EQ(labelOf(k2, "cc"), "1");
        EXPECT_FALSE(cell(k2, "bmp")->IsShown());
    }
    bcBrowser::SetLauncher(previous);
}

TEST(ErrorReportListDialog, TheOnlyChangedModeHidesTheUnchangedRows)
{
    ListWorld world;
    ErrorReportListDialog dialog(nullptr, &world.store, true);
    dialog.Show();
    EXPECT_EQ(dialog.GetTitle(), "Latest reports (show only if the report status has been changed)");
    const int before = dialog.GetSize().y;
    // The states are filled in by hand and passed straight to the dialog, so neither the service
    // nor the event loop takes part. K1 repeats its stored 3/2/0.
    Int2wxVariantHashHash states;
    Int2wxVariantHashHash descs;
    states[1]["key"] = wxVariant("K1");
    states[1]["changed"] = wxVariant(false);
    states[1]["status"] = wxVariant(3L);
    states[1]["comments"] = wxVariant(2L);
    states[1]["attachments"] = wxVariant(0L);
    states[2]["key"] = wxVariant("K2");
    states[2]["changed"] = wxVariant(true);
    states[2]["status"] = wxVariant(1L);
    states[2]["comments"] = wxVariant(0L);
    states[2]["attachments"] = wxVariant(0L);
    EXPECT_TRUE(dialog.UpdateListState(states, descs));
    EXPECT_FALSE(cell(*dialog.Row("K1"), "timeLabel")->IsShown());
    EXPECT_TRUE(cell(*dialog.Row("K2"), "timeLabel")->IsShown());
    EXPECT_TRUE(cell(*dialog.Row("K2"), "bmp")->IsShown());
    // No description for status 1: the title is empty, the mark stays.
    EXPECT_EQ(labelOf(*dialog.Row("K2"), "status"), "!");
    // K3 is absent from the states. Only a report known to be unchanged is hidden, not one without
    // an answer.
    EXPECT_TRUE(cell(*dialog.Row("K3"), "timeLabel")->IsShown());
    EXPECT_LT(dialog.GetSize().y, before);
    EXPECT_FALSE(dialog.HideRow("nobody"));
}

TEST(ErrorReportListDialog, AFailedCheckIsToldAndAClosedListGetsNoLateResult)
{
    {
        // This world ends with the block, so its shutdown of the shared report helper is over
        // before the second world starts a check.
        ListWorld world;
        world.server.writeWorkFile("reports-status.json", "no json at all");
        ErrorReportListDialog dialog(nullptr, &world.store, false);
        dialog.CheckListState();
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                return dialog.StatusLine()->GetLabel() == "The states of the reports could not be fetched.";
            },
            30000));
    }
    ListWorld world;
    world.answer();
    world.server.writeWorkFile("reports-status-late", "1");
    {
        // Created on the heap so that the test decides when it dies. The event loop does not run
        // between the start of the check and the delete.
        auto* dialog = new ErrorReportListDialog(nullptr, &world.store, false);
        dialog->CheckListState();
        delete dialog;
    }
    // With no dialog left to watch, the end of the fetch is read from the shared checker, which
    // may not exist yet and is tested for null first.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return ErrorReportHelper::m_checker && ErrorReportHelper::m_checker->Last() != nullptr; },
        30000));
    // The loop runs on after the result is there, so that anything still queued for the deleted
    // dialog would be delivered now and show up here.
    runEventLoopFor(200);
    EXPECT_TRUE(ErrorReportHelper::m_checker->Last()->ok);
}
