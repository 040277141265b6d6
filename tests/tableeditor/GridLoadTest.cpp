// The load cursor: the cell and place of the operating point, the repaint it asks for, the trail, and
// labels that do not rise or fall as they should.
#include "tests/tableeditor/GridTestSupport.h"

#include <gtest/gtest.h>

using gridtest::GridFixture;

namespace {

// The limits are worked out from the labels, so the labels have to be in place before they are
// calculated. Rows 6000, 4000, 2000 give an axis from 7000 to 1000, and columns 500 to 2000 one
// from 250 to 2250.
void prepare(GridFixture& f, std::vector<double> rows, std::vector<double> cols)
{
    for (size_t i = 0; i < rows.size(); ++i)
        f.grid->SetRowLabelValue(int(i), rows[i]);
    for (size_t i = 0; i < cols.size(); ++i)
        f.grid->SetColLabelValue(int(i), cols[i]);
    f.grid->CalculateGridValueLimits();
}

} // namespace

// In a cell position x is the row and y the column, while a marker position is in pixels. A value
// on its label lies mid-cell: column 1000 gives x = 80 + 80 + 40 = 200. One halfway between two
// labels lies on their shared edge and belongs to the earlier cell, as 1250 and 5000 do. Beyond
// the axis the marker stops at the edge: 200 gives x = 80, and 2500 gives 399, the last pixel.
TEST(GridLoad, MarkerPlacesByTheLabelIntervals)
{
    // 400 x 300 with 4 columns and 3 rows: cells of 80 x 75 from (80, 75).
    struct Case
    {
        double rv, cv;
        wxPoint cell;
        wxPoint pos;
    } cases[] = {
        {4000, 1000, {1, 1}, {80 + 80 + 40, 75 + 75 + 37}},
        {4000, 1250, {1, 1}, {80 + 80 + 80, 75 + 75 + 37}},
        {4000, 200, {1, 0}, {80, 75 + 75 + 37}},
        {4000, 2500, {1, 3}, {80 + 320 - 1, 75 + 75 + 37}},
        {7000, 500, {0, 0}, {80 + 40, 75}},
        {7001, 500, {0, 0}, {80 + 40, 75}},
        {500, 500, {2, 0}, {80 + 40, 75 + 225 - 1}},
        {5000, 500, {0, 0}, {80 + 40, 75 + 37 + 37}},
    };
    for (const Case& c : cases)
    {
        GridFixture f(3, 4, wxSize(400, 300));
        prepare(f, {6000, 4000, 2000}, {500, 1000, 1500, 2000});
        f.grid->SetCurrentLoad(c.rv, c.cv);
        EXPECT_EQ(f.grid->GetLoadCell(), c.cell) << c.rv << "/" << c.cv;
        EXPECT_EQ(f.grid->GetLoadMarkerPos(), c.pos) << c.rv << "/" << c.cv;
    }
}

TEST(GridLoad, RepeatedLoadDoesNothingAndSelectLoadMovesTheCursor)
{
    GridFixture f(3, 4, wxSize(400, 300));
    prepare(f, {6000, 4000, 2000}, {500, 1000, 1500, 2000});
    f.grid->SetTrail(true, 10, 0, 1, *wxRED);
    f.grid->SetCurrentLoad(4000, 1000);
    // A difference of 1e-7 counts as the same load, so the trail still holds one point.
    f.grid->SetCurrentLoad(4000 + 1e-7, 1000);
    EXPECT_EQ(f.grid->GetLoadTrail().size(), 1u);

    f.grid->HighlightCell(0, 0);
    // Following leaves the cursor at (0, 0) until the key function has run; then it ends on the
    // load's cell, the selection is gone and no event has been posted.
    f.grid->AutoFollowLoad();
    EXPECT_EQ(f.grid->GetCursor(), wxPoint(0, 0));
    f.grid->RunKeyFunction(33);
    f.grid->AutoFollowLoad();
    EXPECT_EQ(f.grid->GetCursor(), wxPoint(1, 1));
    EXPECT_FALSE(f.grid->AreCellsHighlighted());
    f.drain();
    EXPECT_TRUE(f.parent->events.empty());
}

TEST(GridLoad, TrailKeepsItsLengthAndIgnoresSmallMoves)
{
    // Moves are in pixels and the trail's least distance is 5. Ten moves of 6 fill a trail of 10.
    // The move to 57 is 3 from the last kept point, so it adds nothing, yet the full trail still
    // gives up a point and 9 remain. At 58 the move is still too small and the count stays. A
    // length of zero or less keeps no points.
    struct Case
    {
        int length;
        std::vector<double> moves;
        size_t points;
    } cases[] = {
        {10, {0, 6, 12, 18, 24, 30, 36, 42, 48, 54}, 10},
        {10, {0, 6, 12, 18, 24, 30, 36, 42, 48, 54, 57}, 9},
        {10, {0, 6, 12, 18, 24, 30, 36, 42, 48, 54, 57, 60 - 3 + 1}, 9},
        {3, {0, 6, 12, 18, 24}, 3},
        {0, {0, 6, 12}, 0},
        {-5, {0, 6, 12}, 0},
    };
    for (const Case& c : cases)
    {
        // 21 columns of 20 pixels labelled 0, 10, ...: one column-axis unit is two pixels.
        GridFixture f(2, 20, wxSize(420, 300));
        std::vector<double> cols;
        for (int i = 0; i < 20; ++i)
            cols.push_back(10 * i);
        prepare(f, {200, 100}, cols);
        f.grid->SetTrail(true, c.length, 5, 2, *wxRED);
        for (double move : c.moves)
            f.grid->SetCurrentLoad(150, 40 + move / 2);
        EXPECT_EQ(f.grid->GetLoadTrail().size(), c.points) << c.length << " after " << c.moves.size();
    }
}

TEST(GridLoad, LabelsOutOfOrderOrRepeatedAreHandled)
{
    // The row labels are all equal too, so both axes have to cope with a step of zero. Among equal
    // labels the first one matching the value wins, as 1000 gives column 1; a value above four
    // equal labels ends in the last column.
    const struct
    {
        std::vector<double> cols;
        double cv;
        int col;
    } cases[] = {
        {{500, 500, 500, 500}, 500, 0},
        {{500, 1000, 1000, 2000}, 1000, 1},
        {{2000, 500, 1500, 1000}, 1200, 0},
        {{700, 700, 700, 700}, 800, 3},
    };
    for (const auto& c : cases)
    {
        GridFixture f(3, 4, wxSize(400, 300));
        prepare(f, {300, 300, 300}, c.cols);
        f.grid->SetCurrentLoad(300, c.cv);
        EXPECT_EQ(f.grid->GetLoadCell().y, c.col) << c.cv;
        const wxPoint p = f.grid->GetLoadMarkerPos();
        if (c.col >= 0)
        {
            EXPECT_TRUE(f.grid->GetCellsRect().Contains(p)) << c.cv;
        }
    }
}

TEST(GridLoad, AMarkerMovingInsideItsCellIsShownAtTheNextTickAndOneCrossingACellAtOnce)
{
    // Cells of 80 x 75 from (80, 75); the marker starts in the middle of cell (1, 1).
    GridFixture f(3, 4, wxSize(400, 300), true);
    prepare(f, {6000, 4000, 2000}, {500, 1000, 1500, 2000});
    f.grid->SetTrail(true, 10, 0, 2, *wxRED);
    f.grid->SetCurrentLoad(4000, 1000);
    f.paintedImage();
    // The column edge between 1000 and 1500 is at 1250, so 1100 and 1150 stay in column 1 and 1400
    // crosses it. The row edge is at 5000, so 5500 enters row 0 and 5400 stays there.
    struct Case
    {
        const char* what;
        double rv, cv;
        bool waitsForTheTick;
    } cases[] = {
        {"to the right inside the cell", 4000, 1100, true},
        {"up and right inside the cell", 4100, 1150, true},
        {"into the next column's cell", 4000, 1400, false},
        {"into the row above", 5500, 1400, false},
        {"inside that cell", 5400, 1450, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxPoint cell = f.grid->GetLoadCell();
        const unsigned before = f.grid->GetPaintCount();
        f.grid->SetCurrentLoad(c.rv, c.cv);
        EXPECT_EQ(f.grid->GetLoadCell() == cell, c.waitsForTheTick);
        EXPECT_EQ(f.grid->IsLoadRepaintDue(), c.waitsForTheTick);
        // A higher paint count alone is not enough, because a paint may come while the marker's
        // repaint is still due.
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return f.grid->GetPaintCount() > before && !f.grid->IsLoadRepaintDue(); }, 20000));
        // The move is shown: the picture is the one a full redraw paints now (the last column and row lie
        // half outside the background's fill).
        const wxImage shown = f.grid->GetBufferBitmap()->ConvertToImage();
        const wxImage full = f.paintedImage(true);
        ASSERT_EQ(shown.GetSize(), full.GetSize());
        EXPECT_EQ(gridtest::differingPixels(shown, full), 0);
    }
}
