// The 3-D view with a recording parent: table data and normalisation, the refused oversize table and the
// ignored calls outside it, the load point's clamp, bracket and nearest cell, the value lines, the
// commands of its keys with the events they post, the range prompts, edit mode, and the picture it draws
// into a memory canvas.
#include "tests/table3d/Table3DSupport.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

using namespace table3dtest;

namespace {
// Each test gets a fresh, hidden 4-row, 6-column view with its own settings folder, built by
// ViewFixture before the test body runs. Points such as the cursor are (column, row), while the
// cell methods take the row first.
class TableView3D : public ::testing::Test, public ViewFixture
{
protected:
    /// 4 x 4 with column labels 1000, 2000, 3000, 6000 and row labels 100, 80, 40, 20.
    void uneven()
    {
        // The gap from 3000 to 6000 is three times the others, so picking by label distance and
        // picking by index give different answers. Every cell holds 10, which lets a test raise
        // one cell and see its share in an interpolated value.
        view->SetDimension(4, 4);
        const double cols[4] = {1000, 2000, 3000, 6000};
        const double rows[4] = {100, 80, 40, 20};
        for (int i = 0; i < 4; ++i)
        {
            view->SetColLabelValue(i, cols[i]);
            view->SetRowLabelValue(i, rows[i]);
        }
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                view->SetCellValue(r, c, 10);
    }
    /// Delivers and forgets what the view posted so far.
    void drain()
    {
        // Posted events wait in a queue. Clearing the list without delivering them first would let
        // old events turn up in the next check.
        kinds();
        parent->events.clear();
    }
    // A failed ASSERT leaves just this helper, not the calling test, which carries on with its
    // next line.
    void run(const char* symbol, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(view->RunCommand(symbol)) << symbol;
    }
    wxImage picture(const wxSize& size = wxSize(400, 300))
    {
        wxBitmap bitmap(size.x, size.y, 24);
        wxMemoryDC dc(bitmap);
        view->Render(dc, size);
        // The bitmap has to be released from the DC before its pixels are read, or the last
        // drawing may be missing from the image.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
    /// Pixels mostly of the colour (the canvas antialiases): its strong channels strong, the others dark.
    static bool near(const wxImage& image, int x, int y, const wxColour& c)
    {
        const int got[3] = {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
        const int ref[3] = {c.Red(), c.Green(), c.Blue()};
        // A reference channel above 127 needs at least 110 in the pixel, and a lower one allows at
        // most 90. For (0, 128, 255) both green and blue must be strong. Greys from 110 up
        // therefore match white, which matters when white pixels are counted.
        for (int i = 0; i < 3; ++i)
            if (ref[i] > 127 ? got[i] < 110 : got[i] > 90)
                return false;
        return true;
    }
    static int countColour(const wxImage& image, const wxColour& c)
    {
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                n += near(image, x, y, c);
        return n;
    }
};
} // namespace

TEST_F(TableView3D, LabelsAndCellsNormaliseIntoTheUnitBoxAndOneAndAHalfHigh)
{
    // Labels are scaled from smallest to largest: column 3000 gives (3000 - 1000) / 5000 = 0.4 and
    // row 80 gives (80 - 20) / 80 = 0.75. Heights map the cell limits 0..20 onto 0..1.5, so one
    // unit of value is 0.075.
    const struct
    {
        int row, col;
        double x, y, z;
    } cases[] = {{0, 0, 0, 0, 1},
                 {3, 0, 0, 3 * 0.075, 0},
                 {0, 5, 1, 5 * 0.075, 1},
                 {3, 5, 1, 8 * 0.075, 0},
                 {1, 2, 0.4, 3 * 0.075, 0.75}};
    for (const auto& c : cases)
    {
        const Point3D p = view->NormalisedPoint(c.row, c.col);
        EXPECT_NEAR(p.x, c.x, 1e-12) << c.row << "," << c.col;
        EXPECT_NEAR(p.y, c.y, 1e-12) << c.row << "," << c.col;
        EXPECT_NEAR(p.z, c.z, 1e-12) << c.row << "," << c.col;
    }
    view->SetCellValue(2, 2, 20);
    EXPECT_NEAR(view->NormalisedPoint(2, 2).y, 1.5, 1e-12);
    view->SetCellValue(2, 2, 0);
    EXPECT_NEAR(view->NormalisedPoint(2, 2).y, 0, 1e-12);
    EXPECT_EQ(view->GetSurface()->getPoints().size(), size_t(Rows * Cols + 4));
    // A narrowed range is reset by new cell limits.
    view->setMinRangeY(5);
    EXPECT_EQ(view->GetRangeMin(), 5);
    view->SetCellsMinValue(2);
    EXPECT_EQ(view->GetRangeMin(), 2);
    // A cell is modified while it holds another value than the one accepted last (0 before any).
    EXPECT_FALSE(view->WasCellModified(0, 0));
    // Cell (1, 1) was filled with 2 and nothing has been accepted yet, so it counts as modified,
    // while (0, 0) holds 0 and does not. Accepting makes the present values the new reference.
    EXPECT_TRUE(view->WasCellModified(1, 1));
    EXPECT_TRUE(view->AreCellsModified());
    view->AcceptAllModifiedCells();
    EXPECT_FALSE(view->WasCellModified(1, 1));
    EXPECT_FALSE(view->AreCellsModified());
}

TEST_F(TableView3D, OversizeTablesAreRefusedAndCallsOutsideTheTableIgnored)
{
    // The limit is 32 in either direction. A refused size changes nothing at all: the old 4 x 6
    // table and its values stay, rather than being cut down or cleared.
    view->SetDimension(33, 4);
    view->SetDimension(4, 40);
    EXPECT_EQ(view->GetNumberRows(), Rows);
    EXPECT_EQ(view->GetNumberCols(), Cols);
    EXPECT_EQ(view->GetCellValue(1, 1), 2);

    const double before = view->GetCellValue(0, 0);
    // One step past each edge, and further out on the last. Reading there gives 0, so the 99 was
    // not stored in some neighbouring place that the same index would find again.
    for (auto [row, col] : {std::pair{-1, 0}, std::pair{Rows, 0}, std::pair{0, Cols}, std::pair{0, -3}})
    {
        view->SetCellValue(row, col, 99);
        EXPECT_EQ(view->GetCellValue(row, col), 0);
    }
    // The nearest valid labels are checked afterwards, since an index slipping by one would
    // overwrite the last column's 6000 or the top row's 100.
    view->SetColLabelValue(Cols, 99);
    view->SetRowLabelValue(-1, 99);
    EXPECT_EQ(view->GetColLabelValue(Cols - 1), 6000);
    EXPECT_EQ(view->GetRowLabelValue(0), 100);
    EXPECT_EQ(view->GetCellValue(0, 0), before);
    view->MoveCursorToPosition(wxPoint(Cols, 0));
    EXPECT_EQ(view->GetCursor(), wxPoint(0, 0));

    view->SetDimension(32, 32);
    EXPECT_EQ(view->GetNumberRows(), 32);
    view->SetCellValue(31, 31, 3);
    EXPECT_EQ(view->GetCellValue(31, 31), 3);
}

TEST_F(TableView3D, TheLoadPointStaysInsideAndPicksTheNearestCell)
{
    // The two axes clamp differently at the upper end: x stops at 5999, one below the last label,
    // while y may reach its largest label, 100. At the lower end both stop on the label itself,
    // 1000 and 20.
    view->SetMarkedPosition(6500, 10);
    EXPECT_EQ(view->GetMarkedPosition().x, 5999);
    EXPECT_EQ(view->GetMarkedPosition().y, 20);
    view->SetMarkedPosition(500, 150);
    EXPECT_EQ(view->GetMarkedPosition().x, 1000);
    EXPECT_EQ(view->GetMarkedPosition().y, 100);

    uneven();
    // 2500 lies midway between columns 1 and 2, and 60 midway between rows 1 and 2. Both ties go
    // to the smaller label, 2000 and 40, hence column 1, row 2. One unit more on both axes gives
    // 3000 and 80, so column 2, row 1.
    const struct
    {
        double x, y;
        wxPoint cell;
    } loads[] = {{2500, 60, {1, 2}}, {2501, 61, {2, 1}}, {5999, 20, {3, 3}}, {1000, 100, {0, 0}}};
    for (const auto& l : loads)
    {
        view->SetMarkedPosition(l.x, l.y);
        // Highlight the whole table first, so that the check below shows SelectLoad dropping the
        // highlight as well as moving the cursor.
        view->RunCommand("TABLE_EDITOR_3D_KEY_HIGHLIGHT_ALL");
        view->SelectLoad();
        EXPECT_EQ(view->GetCursor(), l.cell) << l.x << "," << l.y;
        EXPECT_FALSE(view->AnythingHighlighted());
    }
    // The table value under the load point, bilinear between the labels.
    view->SetCellValue(1, 1, 20);
    // The load sits exactly on the raised cell, so its value is 20. At 2500 it is halfway to a
    // neighbour of 10, which gives 15. Unlike NormalisedPoint, x and z here are the load divided
    // by the largest label: 2000 / 6000 and 80 / 100.
    view->SetMarkedPosition(2000, 80);
    picture();
    EXPECT_DOUBLE_EQ(view->GetMarkedPoint().y, 20);
    EXPECT_DOUBLE_EQ(view->GetMarkedPoint().x, 2000.0 / 6000);
    EXPECT_DOUBLE_EQ(view->GetMarkedPoint().z, 0.8);
    view->SetMarkedPosition(2500, 80);
    picture();
    EXPECT_DOUBLE_EQ(view->GetMarkedPoint().y, 15);

    // Auto-follow moves the cursor with every update.
    view->AutoFollowLoad();
    EXPECT_EQ(view->GetCursor(), wxPoint(0, 0)) << "auto-follow is off";
    run("TABLE_EDITOR_3D_AUTO_FOLLOW_LOAD");
    view->SetMarkedPosition(5999, 20);
    view->AutoFollowLoad();
    EXPECT_EQ(view->GetCursor(), wxPoint(3, 3));
}

TEST_F(TableView3D, ValueLinesShowTheCursorAndTheLoad)
{
    view->MoveCursorToPosition(wxPoint(2, 1));
    // The whole text is compared, double spaces included. Column 2 is labelled 3000, row 1 is
    // labelled 80, and the cell holds 1 + 2 = 3.
    EXPECT_EQ(view->ValueLineText(0), "selected ( 3000.00,  80.00 ) =  3.00");
    view->SetMarkedPosition(1000, 100);
    picture();
    EXPECT_EQ(view->ValueLineText(1), "marked ( 1000.00,  100.00 ) =  0.00");
    view->UseTargetMarker(true);
    view->SetTargetPosition(14.25);
    EXPECT_EQ(view->ValueLineText(1), "marked ( 1000.00,  100.00 ) =  0.00 ( 14.25 )");
}

TEST_F(TableView3D, CursorMovesFollowTheTurnOfTheView)
{
    // At a quarter turn Right becomes up and Up becomes left. 3.0 is a little short of a half turn
    // and already reverses Left, while 5.67232, about 325 degrees, still acts like no turn. The
    // last two cases start at the top row and the last column, where the move is blocked.
    const struct
    {
        double rotationY;
        const char* key;
        wxPoint from, to;
    } cases[] = {
        {0, "TABLE_EDITOR_3D_KEY_NAVIGATE_RIGHT", {2, 2}, {3, 2}},
        {0, "TABLE_EDITOR_3D_KEY_NAVIGATE_UP", {2, 2}, {2, 1}},
        {0, "TABLE_EDITOR_3D_KEY_NAVIGATE_LEFT", {2, 2}, {1, 2}},
        {0, "TABLE_EDITOR_3D_KEY_NAVIGATE_DOWN", {2, 2}, {2, 3}},
        {1.570796325, "TABLE_EDITOR_3D_KEY_NAVIGATE_RIGHT", {2, 2}, {2, 1}},
        {1.570796325, "TABLE_EDITOR_3D_KEY_NAVIGATE_UP", {2, 2}, {1, 2}},
        {3.0, "TABLE_EDITOR_3D_KEY_NAVIGATE_LEFT", {2, 2}, {3, 2}},
        {5.67232, "TABLE_EDITOR_3D_KEY_NAVIGATE_UP", {2, 2}, {2, 1}},
        {0, "TABLE_EDITOR_3D_KEY_NAVIGATE_UP", {2, 0}, {2, 0}},
        {0, "TABLE_EDITOR_3D_KEY_NAVIGATE_RIGHT", {5, 1}, {5, 1}},
    };
    for (const auto& c : cases)
    {
        view->MoveCursorToPosition(c.from);
        view->SetRotation(0, c.rotationY);
        drain();
        run(c.key);
        EXPECT_EQ(view->GetCursor(), c.to) << c.key << " at " << c.rotationY;
        const std::vector<int> posted = kinds();
        if (c.to != c.from)
        {
            // This has to stop the test on a mismatch, because the next lines read events[0],
            // which would not exist if nothing had been posted.
            ASSERT_EQ(posted, std::vector<int>{TableEditorEvent::CURSOR_MOVED});
            EXPECT_EQ(parent->events[0].row, c.to.y);
            EXPECT_EQ(parent->events[0].col, c.to.x);
        }
        else
        {
            EXPECT_TRUE(posted.empty()) << "a blocked move sends nothing";
        }
    }
    // In mode 1 the turn no longer matters. At a quarter turn Up would otherwise go left to column
    // 1; here it is blocked by the top row, and Down simply goes to row 1.
    view->SetCursorMovingMode(1);
    view->MoveCursorToPosition(wxPoint(2, 0));
    view->SetRotation(0, 1.570796325);
    run("TABLE_EDITOR_3D_KEY_NAVIGATE_UP");
    EXPECT_EQ(view->GetCursor(), wxPoint(2, 0));
    run("TABLE_EDITOR_3D_KEY_NAVIGATE_DOWN");
    EXPECT_EQ(view->GetCursor(), wxPoint(2, 1));
}

TEST_F(TableView3D, HighlightGrowsAroundItsOriginAndRaisesAsOneEvent)
{
    // The turn is fixed because highlighting commands are given by direction on the screen; at 0,
    // Right means the next column.
    view->SetRotation(0, 0);
    view->MoveCursorToPosition(wxPoint(1, 2));
    run("TABLE_EDITOR_3D_KEY_NAVIGATE_AND_HIGHLIGHT_RIGHT", 2);
    EXPECT_EQ(view->GetHighlightOrigin(), wxPoint(1, 2));
    EXPECT_EQ(view->GetCursor(), wxPoint(3, 2));
    for (int c = 0; c < Cols; ++c)
        EXPECT_EQ(view->IsHighlighted(2, c), c >= 1 && c <= 3) << c;
    // Nothing was drained before this, so it also shows that MoveCursorToPosition, SetRotation and
    // the fixture's filling of the table post no events.
    EXPECT_TRUE(kinds().empty()) << "highlighting sends nothing";
    // Columns 1 to 3 of row 2 hold 3, 4 and 5 and become 4, 5 and 6. Column 4 held 2 + 4 = 6 from
    // the start, so a 7 there would mean the raise went beyond the highlight.
    run("TABLE_EDITOR_3D_KEY_INC_SMALL");
    EXPECT_EQ(kinds(), std::vector<int>{TableEditorEvent::CELLS_CHANGED});
    EXPECT_EQ(view->GetCellValue(2, 1), 4);
    EXPECT_EQ(view->GetCellValue(2, 3), 6);
    EXPECT_EQ(view->GetCellValue(2, 4), 6) << "outside the highlight";
    // Three steps left from column 3 cross the origin at column 1. The highlight shrinks back to
    // it and then grows on the other side, ending as columns 0 and 1.
    run("TABLE_EDITOR_3D_KEY_NAVIGATE_AND_HIGHLIGHT_LEFT", 3);
    EXPECT_EQ(view->GetCursor(), wxPoint(0, 2));
    EXPECT_FALSE(view->IsHighlighted(2, 3));
    EXPECT_TRUE(view->IsHighlighted(2, 0));
    run("TABLE_EDITOR_3D_KEY_NAVIGATE_DOWN");
    EXPECT_FALSE(view->AnythingHighlighted());
    EXPECT_FALSE(view->IsHighlighted(2, 1));

    run("TABLE_EDITOR_3D_KEY_HIGHLIGHT_ALL");
    EXPECT_EQ(view->GetHighlightOrigin(), wxPoint(0, Rows - 1));
    EXPECT_EQ(view->GetCursor(), wxPoint(Cols - 1, 0));
    // Interpolation keeps the corners and fills between them over the labels.
    view->SetCellValue(0, 0, 0);
    view->SetCellValue(0, Cols - 1, 10);
    view->SetCellValue(Rows - 1, 0, 0);
    view->SetCellValue(Rows - 1, Cols - 1, 10);
    drain();
    run("TABLE_EDITOR_3D_KEY_INTERPOLATE_HIGHLITED");
    EXPECT_EQ(kinds(), std::vector<int>{TableEditorEvent::CELLS_CHANGED});
    EXPECT_DOUBLE_EQ(view->GetCellValue(1, 2), 4);
    EXPECT_DOUBLE_EQ(view->GetCellValue(2, 5), 10);
}

TEST_F(TableView3D, RaiseAndLowerStayWithinTheCellLimitsNotTheViewingRange)
{
    view->SetRotation(0, 0);
    view->MoveCursorToPosition(wxPoint(1, 1));
    // The large step is 10 and the limits are 0 and 20, so 15 goes to 20 instead of 25, and 5 goes
    // to 0 instead of -5. With no highlight a change posts CELL_CHANGED with the cell's place and
    // new value, not CELLS_CHANGED.
    const struct
    {
        double start;
        const char* key;
        double result;
    } cases[] = {{15, "TABLE_EDITOR_3D_KEY_INC_LARGE", 20},
                 {5, "TABLE_EDITOR_3D_KEY_DEC_LARGE", 0},
                 {7, "TABLE_EDITOR_3D_KEY_INC_SMALL", 8},
                 {7, "TABLE_EDITOR_3D_KEY_DEC_SMALL", 6}};
    for (const auto& c : cases)
    {
        view->SetCellValue(1, 1, c.start);
        drain();
        run(c.key);
        EXPECT_EQ(view->GetCellValue(1, 1), c.result) << c.key;
        ASSERT_EQ(kinds(), std::vector<int>{TableEditorEvent::CELL_CHANGED});
        EXPECT_EQ(parent->events[0].row, 1);
        EXPECT_EQ(parent->events[0].value, c.result);
    }
    // A range narrowed for viewing to 5..12 does not pull a cell at 18 down to 12.
    view->setMaxRangeY(12);
    view->setMinRangeY(5);
    view->SetCellValue(1, 1, 18);
    run("TABLE_EDITOR_3D_KEY_DEC_SMALL");
    EXPECT_EQ(view->GetCellValue(1, 1), 17);
    view->SetCellValue(1, 1, 2);
    run("TABLE_EDITOR_3D_KEY_INC_SMALL");
    EXPECT_EQ(view->GetCellValue(1, 1), 3);
}

TEST_F(TableView3D, MoveAndCopyCarriesTheValue)
{
    view->SetRotation(0, 0);
    view->MoveCursorToPosition(wxPoint(3, 1));
    view->SetCellValue(1, 3, 7.5);
    drain();
    // The value goes along with the cursor from column 3 to column 2, and the event describes the
    // cell written, not the one copied from.
    run("TABLE_EDITOR_3D_KEY_NAVIGATE_AND_COPY_LEFT");
    EXPECT_EQ(view->GetCursor(), wxPoint(2, 1));
    EXPECT_EQ(view->GetCellValue(1, 2), 7.5);
    ASSERT_EQ(kinds(), std::vector<int>{TableEditorEvent::CELLS_COPIED});
    EXPECT_EQ(parent->events[0].col, 2);
    EXPECT_EQ(parent->events[0].value, 7.5);
}

TEST_F(TableView3D, ViewCommandsTurnZoomAndMoveTheEyeWithinTheirStops)
{
    // Zoom starts at 1.0 and moves in steps of 0.1, so the sixth step in has no effect. Twelve
    // steps out from 0.5 reach 1.5 after ten, and the last two are held there.
    run("TABLE_EDITOR_3D_KEY_ZOOM_IN", 6);
    EXPECT_NEAR(view->GetZoom(), 0.5, 1e-9);
    run("TABLE_EDITOR_3D_KEY_ZOOM_OUT", 12);
    EXPECT_NEAR(view->GetZoom(), 1.5, 1e-9);
    run("TABLE_EDITOR_3D_MOVE_CAMERA_LEFT", 8);
    EXPECT_NEAR(view->GetEye().x, -0.5, 1e-9);
    run("TABLE_EDITOR_3D_MOVE_CAMERA_UP", 20);
    EXPECT_NEAR(view->GetEye().y, 1.0, 1e-9);
    run("TABLE_EDITOR_3D_RESET_VIEW");
    EXPECT_EQ(view->GetZoom(), 1.0);
    EXPECT_EQ(view->GetEye().x, 0);
    EXPECT_EQ(view->GetEye().z, 1.5);
    // One step is a degree, 0.01745 radians. Going below zero wraps by a full turn, so 0.01
    // becomes about 6.2757, and the step back wraps to 0.01 again. The tilt does not wrap here:
    // 200 steps down leave about -3.49.
    view->SetRotation(0, 0.01);
    run("TABLE_EDITOR_3D_KEY_ROTATE_RIGHT");
    EXPECT_NEAR(view->GetRotationY(), 0.01 - 0.0174532925 + 6.2831853, 1e-9);
    run("TABLE_EDITOR_3D_KEY_ROTATE_LEFT");
    EXPECT_NEAR(view->GetRotationY(), 0.01, 1e-9);
    run("TABLE_EDITOR_3D_KEY_ROTATE_DOWN", 200);
    EXPECT_NEAR(view->GetRotationX(), -200 * 0.0174532925, 1e-9) << "tilting has no limit";

    drain();
    for (const char* key :
         {"TABLE_EDITOR_3D_WRITE_FW_CONFIG", "TABLE_EDITOR_3D_BURN_FW_CONFIG",
          "TABLE_EDITOR_3D_REFRESH_FW_CONFIG", "TABLE_EDITOR_3D_KEY_UNDO_ALL_CELLS_MODIFICATION"})
        run(key);
    // The kinds are compared as plain numbers in the order the commands ran, so renumbering these
    // event types breaks this check.
    EXPECT_EQ(kinds(), (std::vector<int>{13, 14, 15, 9}));
    EXPECT_FALSE(view->RunCommand("NO_SUCH_SYMBOL"));
}

TEST_F(TableView3D, RangePromptsNarrowTheViewAndIgnoreNonsense)
{
    std::vector<wxString> captions;
    wxString answer;
    TableEditor3D::SetTextPrompt([&](const wxString& caption) {
        captions.push_back(caption);
        return answer;
    });
    // Each row starts from the range the row before it left. Text that is no number, a minimum of
    // 25 above the maximum and a maximum of 3 below the minimum of 4 are ignored. Values outside
    // the cell limits on the open side are pulled in: -7 becomes 0 and 99 becomes 20.
    const struct
    {
        const char* key;
        const char* answer;
        double min, max;
    } steps[] = {{"TABLE_EDITOR_3D_KEY_SET_Y_RANGE_MIN", "abc", 0, 20},
                 {"TABLE_EDITOR_3D_KEY_SET_Y_RANGE_MIN", "25", 0, 20},
                 {"TABLE_EDITOR_3D_KEY_SET_Y_RANGE_MAX", "12.5", 0, 12.5},
                 {"TABLE_EDITOR_3D_KEY_SET_Y_RANGE_MIN", "4", 4, 12.5},
                 {"TABLE_EDITOR_3D_KEY_SET_Y_RANGE_MAX", "3", 4, 12.5},
                 {"TABLE_EDITOR_3D_KEY_SET_Y_RANGE_MIN", "-7", 0, 12.5},
                 {"TABLE_EDITOR_3D_KEY_SET_Y_RANGE_MAX", "", 0, 12.5},
                 {"TABLE_EDITOR_3D_KEY_SET_Y_RANGE_MAX", "99", 0, 20}};
    for (const auto& s : steps)
    {
        answer = s.answer;
        run(s.key);
        EXPECT_EQ(view->GetRangeMin(), s.min) << s.answer;
        EXPECT_EQ(view->GetRangeMax(), s.max) << s.answer;
    }
    // The prompt refers to the local `captions` and `answer`, so it is removed while they still
    // exist.
    TableEditor3D::SetTextPrompt(nullptr);
    EXPECT_EQ(captions.front(), "Set y-axis min value( 0.000000, 20.000000 )");
    EXPECT_EQ(captions[2], "Set y-axis max value( 0.000000, 20.000000 )");
    EXPECT_TRUE(view->NeedsBackgroundRebuild());
}

TEST_F(TableView3D, InEditModeKeysGoOnAndTheRightButtonOpensTheOwnersMenu)
{
    parent->editMode = true;
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'E';
    key.SetEventObject(view);
    const double before = view->GetCellValue(0, 0);
    // The event is handed straight to the handler, so no focus or display input is needed. A
    // skipped event is one that wx passes on to other handlers.
    view->GetEventHandler()->ProcessEvent(key);
    EXPECT_TRUE(key.GetSkipped());
    EXPECT_EQ(view->GetCellValue(0, 0), before);
    EXPECT_TRUE(kinds().empty());

    // Without an edit manager the view is simply not in edit mode.
    auto* bare =
        new TableEditor3D(parent, nullptr, nullptr, -1, "bare", wxID_ANY, wxPoint(0, 0), wxSize(100, 100), 0);
    // No labels, steps or lower limit are set on this view. Its cells start at 0 and the 'E' below
    // raises by 1, so the result also pins the default small step.
    bare->SetDimension(2, 2);
    bare->SetCellsMaxValue(100);
    wxKeyEvent plain(wxEVT_KEY_DOWN);
    plain.m_keyCode = 'E';
    plain.SetEventObject(bare);
    bare->GetEventHandler()->ProcessEvent(plain);
    EXPECT_FALSE(plain.GetSkipped());
    EXPECT_EQ(bare->GetCellValue(0, 0), 1);
    wxMouseEvent right(wxEVT_RIGHT_DOWN);
    right.SetEventObject(bare);
    bare->GetEventHandler()->ProcessEvent(right);
    EXPECT_EQ(parent->menusExtended, 0);
}

TEST_F(TableView3D, TheTrailSettingIsClampedAndTheViewKeepsItsTurnForTheNextView)
{
    // Preferences are written before the view is built, which then picks them up. A length of 0 is
    // raised to 1, and the colour text is read as two hex digits per channel: ff, 80, 00.
    QDPreferences::SetValue("/gauges/3dtable_trail_length", 0L);
    QDPreferences::SetValue("/gauges/3dtable_trail_line_color", wxString("ff8000"));
    auto* other =
        new TableEditor3D(parent, parent, nullptr, -1, "ign", wxID_ANY, wxPoint(0, 0), wxSize(50, 50), 0);
    EXPECT_EQ(other->GetTrail().maxLength, 1);
    EXPECT_EQ(other->GetTrail().trailColour, wxColour(255, 128, 0));
    other->Destroy();

    view->SetRotation(0.25, 1.5);
    run("TABLE_EDITOR_3D_KEY_ZOOM_IN");
    run("TABLE_EDITOR_3D_KEY_SHOW_HIDE_AXES");
    // The old view is gone before its successor is built under the same name, "ve". The member
    // then points to the new view, so code that uses `view` later does not touch the destroyed
    // one.
    view->Destroy();
    view = new TableEditor3D(parent, parent, nullptr, -1, "ve", wxID_ANY, wxPoint(0, 0), wxSize(50, 50), 0);
    EXPECT_EQ(view->GetRotationX(), 0.25);
    EXPECT_EQ(view->GetRotationY(), 1.5);
    EXPECT_NEAR(view->GetZoom(), 0.9, 1e-6);
    EXPECT_TRUE(view->GetAxes().visible);
}

TEST_F(TableView3D, ThePictureShowsTheSurfaceTheCursorAndTheLoadOnBlack)
{
    // Load and cursor are put on different spots, so that the green marker and the red cross can
    // be counted apart.
    view->SetMarkedPosition(3500, 60);
    view->MoveCursorToPosition(wxPoint(2, 1));
    const wxImage image = picture();
    EXPECT_EQ(image.GetRed(0, image.GetHeight() - 1), 0);
    EXPECT_GT(countColour(image, *wxWHITE), 150) << "the wire frame";
    EXPECT_GT(countColour(image, *wxRED), 20) << "the cursor cross and its drop lines";
    EXPECT_GT(countColour(image, *wxGREEN), 20) << "the load marker";
    const int yellowBefore = countColour(image, wxColour(255, 255, 0));
    const int blueBefore = countColour(image, wxColour(0, 128, 255));

    // The cursor cross sits where the pipeline puts the cursor cell.
    const Point4D* cell = view->GetSurface()->getPoint(1, 2);
    // homDiv turns the transformed point into screen coordinates by dividing by its fourth
    // component. The result has y growing upwards while image rows grow downwards, hence 300, the
    // picture's height, minus y. The check looks on the cross's upper left arm and allows one row
    // of rounding.
    Point4D projected = Basic3DMath::transform(*cell, view->GetFullTransform());
    projected.homDiv();
    const int cx = int(projected.x), cy = 300 - int(projected.y);
    EXPECT_TRUE(near(image, cx - 3, cy - 3, *wxRED) || near(image, cx - 3, cy - 2, *wxRED));

    run("TABLE_EDITOR_3D_KEY_SHOW_HIDE_AXES");
    run("TABLE_EDITOR_3D_KEY_HIGHLIGHT_ALL");
    const wxImage more = picture();
    EXPECT_GT(countColour(more, wxColour(255, 255, 0)), yellowBefore + 50) << "highlight crosses, the y axis";
    EXPECT_GT(countColour(more, wxColour(0, 128, 255)), blueBefore + 10) << "the x axis";

    run("TABLE_EDITOR_3D_KEY_DISPLAY_HELP");
    const wxImage help = picture();
    // The grey of 128 still passes as white in countColour, so the surface's own lines are in both
    // counts. The margin of 5000 is large enough to need the filled panel.
    EXPECT_EQ(view->GetSurface()->getColour(), wxColour(128, 128, 128)) << "the surface greys under the help";
    EXPECT_GT(countColour(help, *wxWHITE), countColour(more, *wxWHITE) + 5000) << "the help panel";
}

TEST_F(TableView3D, StoredViewValuesOutOfTheirRangesComeBackUsable)
{
    // A view reads its stored values from the group with its own name, so these are saved under
    // "odd" before the view of that name is created.
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    const std::pair<const char*, const char*> stored[] = {
        {"RotationX", "-7"}, {"RotationY", "13"}, {"Zoom", "-3"}, {"CameraEyeX", "nan"}};
    for (const auto& s : stored)
        settings->saveValue("/table_editor_3d/odd", s.first, s.second);
    QDPreferences::SetValue("/gauges/3dtable_cursor_moving_mode", 5L);
    auto* odd =
        new TableEditor3D(parent, parent, nullptr, -1, "odd", wxID_ANY, wxPoint(0, 0), wxSize(50, 50), 0);
    // Turns are brought into one full turn: -7 + 12.566 = 5.566 and 13 - 12.566 = 0.434. The other
    // values are not clamped to the nearest stop but replaced by defaults: a zoom of -3 gives 1.0,
    // not 0.5, and an unknown cursor mode gives 0.
    EXPECT_NEAR(odd->GetRotationX(), -7 + TableEditor3D::FullTurn * 2, 1e-9);
    EXPECT_NEAR(odd->GetRotationY(), 13 - TableEditor3D::FullTurn * 2, 1e-9);
    EXPECT_EQ(odd->GetZoom(), 1.0);
    EXPECT_EQ(odd->GetEye().x, 0.0);
    EXPECT_EQ(odd->GetCursorMovingMode(), 0);
    // Out of the table a setter reports that it changed nothing.
    EXPECT_FALSE(view->SetCellValue(Rows, 0, 1));
    EXPECT_FALSE(view->SetColLabelValue(-1, 1));
    EXPECT_FALSE(view->SetRowLabelValue(Rows, 1));
    EXPECT_TRUE(view->SetCellValue(0, 0, 1));
}
