// Layout and painting of a real grid window, probed on the picture the window shows: the geometry, the
// gradient, the unsent and unburnt text, the load marker and its removal, and one reference image.
#include "tests/drawing/GoldenImage.h"
#include "tests/tableeditor/GridTestSupport.h"

#include <gtest/gtest.h>

using gridtest::GridFixture;

namespace {

// The point must lie inside the image. Alpha is not read, so the result is an opaque colour and
// compares equal to one built from the same three numbers.
wxColour pixel(const wxImage& image, const wxPoint& p)
{
    return wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
}

// Counts exact matches, so the blended pixels at the edges of smoothed text do not count. GetRight
// and GetBottom are the last pixels inside a wxRect, and the loops stop before them, which leaves
// the last column and row out: a 16 x 16 area is counted as 15 x 15.
int countColour(const wxImage& image, const wxRect& rect, const wxColour& colour)
{
    int n = 0;
    for (int y = rect.y; y < rect.GetBottom(); ++y)
        for (int x = rect.x; x < rect.GetRight(); ++x)
            if (pixel(image, wxPoint(x, y)) == colour)
                ++n;
    return n;
}

// Accepting each label at once leaves it without a pending change; a test that wants a modified
// label sets it afterwards without accepting.
void setLabels(QUORTableEditor* grid, std::vector<double> rows, std::vector<double> cols)
{
    for (size_t i = 0; i < rows.size(); ++i)
    {
        grid->SetRowLabelValue(int(i), rows[i]);
        grid->AcceptModifiedRowLabelValue(int(i));
    }
    for (size_t i = 0; i < cols.size(); ++i)
    {
        grid->SetColLabelValue(int(i), cols[i]);
        grid->AcceptModifiedColLabelValue(int(i));
    }
}

} // namespace

TEST(GridPaint, GeometryFollowsTheClientArea)
{
    // The labels take one column and one row of the same size as the cells: 680 / 17 = 40 and 390
    // / 13 = 30, so the cells begin at (40, 30).
    GridFixture f(12, 16, wxSize(680, 390));
    EXPECT_EQ(f.grid->GetCellSize(), wxSize(40, 30));
    EXPECT_EQ(f.grid->GetCellsRect(), wxRect(40, 30, 640, 360));
    EXPECT_EQ(f.grid->GetBestSize(), wxSize(682, 392));
    EXPECT_DOUBLE_EQ(f.grid->GetLoadMarkerRadius(), 14.0);

    int row = -1, col = -1;
    // Column 1 starts at 40 + 40 = 80, so pixel 79 is still column 0. A point over the labels hits
    // no cell.
    EXPECT_TRUE(f.grid->HitTestCell(wxPoint(80, 35), &row, &col));
    EXPECT_EQ(col, 1);
    EXPECT_TRUE(f.grid->HitTestCell(wxPoint(79, 35), &row, &col));
    EXPECT_EQ(col, 0);
    EXPECT_FALSE(f.grid->HitTestCell(wxPoint(5, 5), &row, &col));
    EXPECT_TRUE(f.grid->HitTestLeftTopCorner(wxPoint(5, 5)));
    // The result is false because the whole grid fits the window and nothing had to scroll, not
    // because the cell is hidden.
    EXPECT_FALSE(f.grid->EnsureCellVisible(11, 15));
    EXPECT_EQ(f.grid->GetFirstVisible(), wxPoint(0, 0));
    EXPECT_FALSE(f.grid->AddNewRefreshCell(-1, 0));
    EXPECT_FALSE(f.grid->AddNewRefreshCell(0, 16));

    f.grid->CalcWidgetSize(wxDefaultSize);
    EXPECT_EQ(f.grid->GetCellFontSize(), 16);
    EXPECT_EQ(f.grid->GetLabelFontSize(), 11);
    // Below the lower bound the font turns bold and from the upper bound on light. The lower bound
    // itself, 10, is already normal, and 19 is the last normal size.
    const struct
    {
        int size;
        wxFontWeight weight;
    } weights[] = {{9, wxFONTWEIGHT_BOLD},
                   {10, wxFONTWEIGHT_NORMAL},
                   {19, wxFONTWEIGHT_NORMAL},
                   {20, wxFONTWEIGHT_LIGHT}};
    for (const auto& w : weights)
    {
        wxFont font(wxFontInfo(w.size));
        QUORTableEditor::NormalizeFont(font, 10, 20);
        EXPECT_EQ(font.GetWeight(), w.weight) << w.size;
    }
}

TEST(GridPaint, CellColoursFollowTheGradient)
{
    GridFixture f(2, 2);
    // The fixture starts with the default gradient, and adding a colour appends to it, so it is
    // emptied first. The cast is needed because the grid hands out its gradient as const.
    while (f.grid->GetGradient().GetCount() > 0)
        const_cast<GradientColorArray&>(f.grid->GetGradient()).RemoveAt(0);
    f.grid->AddCellBackgroundColorGradient(wxColour(0, 0, 255));
    f.grid->AddCellBackgroundColorGradient(wxColour(255, 0, 0));
    f.grid->SetCellsMaxValue(100);
    // The colour depends on the value's share of the range: 50 in 0..100 and 150 in 0..300 are
    // both halfway and give the same mix. A value outside takes the last colour on either side, so
    // -1 is red and not blue. An empty range, 50..50, gives the first colour instead of dividing
    // by zero.
    const struct
    {
        double min, max, value;
        wxColour colour;
    } cases[] = {{0, 100, 50, wxColour(127, 0, 128)},  {0, 100, 0, wxColour(0, 0, 255)},
                 {0, 100, 100, wxColour(255, 0, 0)},   {0, 100, -1, wxColour(255, 0, 0)},
                 {0, 300, 150, wxColour(127, 0, 128)}, {0, 100, 150, wxColour(255, 0, 0)},
                 {50, 50, 50, wxColour(0, 0, 255)}};
    for (const auto& c : cases)
    {
        // The wide limits come first because a value outside the limits is refused, and -1 or 150
        // would never reach the cell. Narrowing them afterwards leaves the stored value as it is.
        f.grid->SetCellsMinValue(-1000);
        f.grid->SetCellsMaxValue(1000);
        f.grid->SetCellValue(0, 0, c.value);
        f.grid->SetCellsMinValue(c.min);
        f.grid->SetCellsMaxValue(c.max);
        EXPECT_EQ(f.grid->CalculateCellBgColor(wxPoint(0, 0)), c.colour)
            << c.value << " in " << c.min << ".." << c.max;
    }
}

TEST(GridPaint, PictureShowsGradientModifiedTextLocksAndSelection)
{
    GridFixture f(2, 5, wxSize(600, 240), true);
    // The five values sit a quarter of the range apart, so each falls exactly on one of the five
    // default colours and no mixing is involved.
    const double values[] = {0, 50, 100, 150, 200};
    for (int c = 0; c < 5; ++c)
    {
        // Row 1 stays as accepted and serves for the gradient colours, while row 0 takes the
        // modified, locked and selected states.
        f.grid->SetCellValue(1, c, values[c]);
        f.grid->SetCellValue(0, c, values[c]);
    }
    f.grid->AcceptAllModifiedCells();
    // Written after the accept, so it is the one cell with a pending change and the one expected
    // to have red text.
    f.grid->SetCellValue(0, 2, 101);
    f.grid->LockCell(0, 4);
    // An opaque colour, whatever the desktop theme gives.
    f.grid->SetLockedCellBackgroundColor(wxColour(250, 240, 200));
    f.grid->HighlightCell(0, 3);
    const wxImage image = f.paintedImage();
    ASSERT_TRUE(image.IsOk());
    const wxColour gradient[] = {wxColour(32, 64, 255), wxColour(32, 128, 32), wxColour(224, 224, 32),
                                 wxColour(128, 64, 0), wxColour(224, 128, 64)};
    for (int c = 0; c < 5; ++c)
    {
        const wxRect cell = f.grid->GetCellRectPix(1, c);
        // Four pixels in from the corner the cell shows plain background, clear of its border and
        // of the centred text.
        EXPECT_EQ(pixel(image, cell.GetTopLeft() + wxPoint(4, 4)), gradient[c]) << c;
        EXPECT_EQ(countColour(image, cell, wxColour(255, 0, 0)), 0) << c;
    }
    // The number of fully red pixels depends on the font and its smoothing, so the test asks for
    // more than a few and not for an exact count.
    EXPECT_GT(countColour(image, f.grid->GetCellRectPix(0, 2), wxColour(255, 0, 0)), 5);
    EXPECT_EQ(countColour(image, f.grid->GetCellRectPix(0, 1), wxColour(255, 0, 0)), 0);
    EXPECT_EQ(pixel(image, f.grid->GetCellRectPix(0, 4).GetTopLeft() + wxPoint(4, 4)).GetAsString(),
              f.grid->GetLockedCellBackgroundColor().GetAsString());
    EXPECT_EQ(pixel(image, f.grid->GetCellRectPix(0, 3).GetTopLeft() + wxPoint(4, 4)),
              f.grid->GetHighlightedCellBackgroundColor());
    // The cursor frame on cell (0, 0).
    EXPECT_EQ(pixel(image, f.grid->GetCellRectPix(0, 0).GetTopLeft() + wxPoint(1, 5)),
              f.grid->GetCursorColor());
}

TEST(GridPaint, UnsentCellsAreRedAndUnburntOnesHaveTheirOwnColour)
{
    GridFixture f(2, 3, wxSize(480, 200), true);
    for (int c = 0; c < 3; ++c)
        f.grid->SetCellValue(0, c, 40);
    // Accepting gives all three cells the same burnt value, 40; cell 2 is left at that and has to
    // show neither colour.
    f.grid->AcceptAllModifiedCells();
    // Cell 0: the RAM holds the shown 42, the flash 40. Cell 1: shown and flash 40, the RAM 42 (an undo
    // not yet sent). Cell 2: burnt.
    f.grid->SetCellValue(0, 0, 42);
    // Once the RAM holds the shown value the cell is no longer unsent, and what remains is its
    // difference from the accepted 40. Without this call it would be painted as unsent.
    f.grid->SetCellDeviceValue(0, 0, 42);
    f.grid->SetCellDeviceValue(0, 1, 42);
    const wxImage image = f.paintedImage();
    ASSERT_TRUE(image.IsOk());
    const wxColour unsent = f.grid->GetModifiedCellTextColor();
    const wxColour unburnt = f.grid->GetUnburntCellTextColor();
    struct Case
    {
        int col;
        bool red, blue;
    };
    // The comparison with the RAM comes first: cell 1 shows its accepted 40 and is still unsent,
    // because the RAM holds 42. The unburnt colour is for cells where shown value and RAM agree
    // and the accepted value differs.
    for (const Case& c : {Case{0, false, true}, Case{1, true, false}, Case{2, false, false}})
    {
        const wxRect cell = f.grid->GetCellRectPix(0, c.col);
        EXPECT_EQ(countColour(image, cell, unsent) > 5, c.red) << c.col;
        EXPECT_EQ(countColour(image, cell, unburnt) > 5, c.blue) << c.col;
    }
}

TEST(GridPaint, LoadMarkerIsDrawnAndLeavesNoGhost)
{
    GridFixture f(4, 4, wxSize(400, 250), true);
    setLabels(f.grid, {4000, 3000, 2000, 1000}, {500, 1000, 1500, 2000});
    // All cells hold the same value and so have the same background, which lets one background and
    // one marker colour serve for both the first and the last cell.
    f.fill(100);
    // The window needs a complete picture before the marker appears, or the next paint could not
    // be a partial one.
    f.paintedImage();
    f.grid->SetCurrentLoad(4000, 500);
    ASSERT_EQ(f.grid->GetLoadCell(), wxPoint(0, 0));
    const wxPoint first = f.grid->GetLoadMarkerPos();
    EXPECT_EQ(first, f.grid->GetCellRectPix(0, 0).GetTopLeft() +
                         wxPoint(f.grid->GetCellSize().x / 2, f.grid->GetCellSize().y / 2));
    wxImage image = f.paintedImage(false);
    const wxColour background = f.grid->CalculateCellBgColor(wxPoint(0, 0));
    // The marker is drawn in the inverse of the background beneath it, each channel being 255
    // minus the cell's.
    const wxColour marker(255 - background.Red(), 255 - background.Green(), 255 - background.Blue());
    EXPECT_EQ(pixel(image, first + wxPoint(3, 3)), marker);

    // A full redraw between two placements must not make the grid forget where the marker was drawn.
    f.paintedImage(true);
    f.grid->SetCurrentLoad(1000, 2000);
    ASSERT_EQ(f.grid->GetLoadCell(), wxPoint(3, 3));
    // Read after the forced redraw above, so the comparison covers the move alone.
    const unsigned fullBefore = f.grid->GetFullPaintCount();
    image = f.paintedImage(false);
    EXPECT_EQ(f.grid->GetFullPaintCount(), fullBefore) << "the move must be a partial paint";
    // The old place must be repainted although the marker is now in another cell; otherwise its
    // picture would stay behind there.
    EXPECT_EQ(pixel(image, first + wxPoint(3, 3)), background);
    EXPECT_EQ(pixel(image, f.grid->GetLoadMarkerPos() + wxPoint(3, 3)), marker);

    // No full redraw is forced afterwards, so clearing the load has to ask for the repaint of the
    // marker's place itself.
    f.grid->ClearCurrentLoad();
    image = f.paintedImage(false);
    EXPECT_EQ(pixel(image, f.grid->GetLoadMarkerPos() + wxPoint(3, 3)), background);
}

TEST(GridPaint, EightByEightMatchesTheReference)
{
    GridFixture f(8, 8, wxSize(480, 320), true);
    std::vector<double> rows, cols;
    for (int i = 0; i < 8; ++i)
    {
        rows.push_back(8000 - 1000 * i);
        cols.push_back(20 + 10 * i);
    }
    setLabels(f.grid, rows, cols);
    // The largest value is at (7, 7): 25 * 14 / 2 + 3.5 = 178.5. All of them are whole tenths, so
    // storing them does not round them.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            f.grid->SetCellValue(r, c, 25.0 * (r + c) / 2 + 0.5 * c);
    f.grid->AcceptAllModifiedCells();
    // The edits follow the accept, so the picture holds exactly one modified cell, 150 over 89.5,
    // and one modified label, 95 over 90. Accepting again after them would change the picture and
    // no longer match the reference.
    f.grid->SetCellValue(3, 4, 150);
    f.grid->LockCell(6, 1);
    f.grid->MoveCursorToPosition(wxPoint(2, 5));
    f.grid->SetColLabelValue(7, 95);
    const wxImage image = f.paintedImage();
    EXPECT_TRUE(golden::MatchesGolden(image, "grid_8x8", {8, 600}));
}

TEST(GridPaint, AnIncrementRepaintsItsCellAloneWithTheFullRedrawsPicture)
{
    GridFixture f(8, 8, wxSize(480, 320), true);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            f.grid->SetCellValue(r, c, 20.0 * r + 3.5 * c);
    f.grid->AcceptAllModifiedCells();
    f.grid->MoveCursorToPosition(wxPoint(4, 3));
    f.paintedImage();
    // Taken after the first complete picture, whose own full paint must not be counted against the
    // increment.
    const unsigned full = f.grid->GetFullPaintCount();

    f.grid->RunKeyFunction(0);
    const wxRect cell = f.grid->GetCellRectPix(3, 4);
    // The damage has to be read before Update, since painting uses it up.
    const wxRect damage = f.grid->PendingDamage().GetBox();
    EXPECT_TRUE(damage.Contains(cell)) << "the changed cell is shown again";
    // One pixel around the cell is allowed for the border; a larger box would mean that neighbours
    // are repainted too.
    EXPECT_TRUE(wxRect(cell).Inflate(1).Contains(damage)) << "and nothing far from it";
    // The grid asks for the paint itself; nothing else exposes the window here.
    const unsigned before = f.grid->GetPaintCount();
    f.grid->Update();
    ASSERT_TRUE(runEventLoopUntil([&] { return f.grid->GetPaintCount() > before; }, 20000));
    EXPECT_EQ(f.grid->GetFullPaintCount(), full) << "an increment is a partial paint";
    // The partial picture is copied before the full redraw below paints over the same buffer.
    const wxImage partial = f.grid->GetBufferBitmap()->ConvertToImage();

    const wxImage redrawn = f.paintedImage(true);
    ASSERT_EQ(partial.GetSize(), redrawn.GetSize());
    // The last column and row of the window lie half outside the background's fill, so there a full
    // redraw blends with the picture before it; every other pixel must be the same.
    wxString differing;
    for (int y = 0; y + 1 < partial.GetHeight(); ++y)
        for (int x = 0; x + 1 < partial.GetWidth(); ++x)
            if (pixel(partial, wxPoint(x, y)) != pixel(redrawn, wxPoint(x, y)))
                differing += wxString::Format(" (%d, %d)", x, y);
    // The text lists the differing pixels, so a failure shows where the partial paint went wrong.
    EXPECT_TRUE(differing.empty()) << differing;
}

namespace {

// One grid paints only what each step changed, the other redraws everything at every step; both get the
// same loads, so the same trail, and the same edits (some in the first row and column, whose cells the
// labels' borders reach into).
void paintSeriesMatchesFullRedraws(bool trail)
{
    GridFixture kept(8, 8, wxSize(480, 320), true);
    GridFixture redrawn(8, 8, wxSize(480, 320), true);
    // Placed beside the first window, so that one does not cover the other and cause paints that
    // no step asked for.
    redrawn.frame->Move(wxPoint(500, 0));
    std::vector<double> rows, cols;
    for (int i = 0; i < 8; ++i)
    {
        rows.push_back(8000 - 1000 * i);
        cols.push_back(20 + 10 * i);
    }
    for (GridFixture* f : {&kept, &redrawn})
    {
        setLabels(f->grid, rows, cols);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                f->grid->SetCellValue(r, c, 12.5 * (r + c) + 0.5 * c);
        f->grid->AcceptAllModifiedCells();
        // Both grids need the same trail settings, or their pictures would differ for a reason
        // other than the way they are painted.
        f->grid->SetTrail(trail, 12, 0, 2, wxColour(0, 0, 255));
        // The cursor steps are moves from outside, which a grid holding the keyboard does not take.
        ASSERT_TRUE(f->keyboardElsewhere());
        f->paintedImage();
    }
    enum Kind
    {
        Load,
        Increment,
        Cursor,
        Select
    };
    // The meaning of a and b depends on the kind: a load's row and column values, the cursor's
    // position, or the corners (a, a) and (b, b) of a selection, so 2 and 4 select nine cells. An
    // increment ignores them.
    struct Step
    {
        Kind kind;
        double a;
        double b;
    };
    // Moves along a row, across labels' edges and back over the trail's own cells, with edits under it.
    const std::vector<Step> steps = {
        {Load, 7000, 30},     {Load, 6800, 34},  {Load, 6400, 41}, {Increment, 0, 0}, {Load, 6000, 47},
        {Cursor, 2, 3},       {Increment, 0, 0}, {Load, 5500, 52}, {Load, 5000, 58},  {Select, 2, 4},
        {Load, 5000.2, 58.1}, {Load, 4200, 66},  {Load, 3000, 75}, {Increment, 0, 0}, {Load, 3100, 70},
        {Load, 6900, 31},     {Cursor, 5, 5},    {Load, 8000, 20}, {Load, 1000, 90},  {Increment, 0, 0},
        {Load, 1500, 85},     {Load, 2000, 80},  {Load, 2500, 75}, {Load, 7500, 25},
    };
    // Full paints are added up for load steps only; edits, cursor moves and selections are
    // compared by picture but may redraw everything.
    unsigned fullPaintsOfLoads = 0;
    int index = 0;
    for (const Step& step : steps)
    {
        const unsigned fullBefore = kept.grid->GetFullPaintCount();
        for (GridFixture* f : {&kept, &redrawn})
            switch (step.kind)
            {
            case Load:
                f->grid->SetCurrentLoad(step.a, step.b);
                break;
            case Increment:
                f->grid->RunKeyFunction(0);
                break;
            case Cursor:
                // A refused cursor move would leave the later increments on another cell than
                // planned. An ASSERT can be used here because the function returns void; it ends
                // this series, not the calling test.
                ASSERT_FALSE(f->grid->HasFocus()) << "step " << index << ": the grid took the keyboard back";
                f->grid->MoveCursorToPosition(wxPoint(int(step.a), int(step.b)));
                break;
            case Select:
                f->grid->HighlightRectangularAreaOfCells(int(step.a), int(step.a), int(step.b), int(step.b));
                break;
            }
        // Both pictures are taken after every step, so a wrong pixel is reported at the step that
        // caused it and not hidden by a later repaint of the same cell.
        const wxImage partial = kept.paintedImage(false);
        const wxImage full = redrawn.paintedImage(true);
        if (step.kind == Load)
            fullPaintsOfLoads += kept.grid->GetFullPaintCount() - fullBefore;
        ASSERT_EQ(partial.GetSize(), full.GetSize());
        // As above, the last column and row lie half outside the background's fill.
        int differing = 0;
        wxPoint first(-1, -1);
        for (int y = 0; y + 1 < partial.GetHeight(); ++y)
            for (int x = 0; x + 1 < partial.GetWidth(); ++x)
                if (pixel(partial, wxPoint(x, y)) != pixel(full, wxPoint(x, y)))
                {
                    // The first differing pixel is kept for the message, and the rest are counted.
                    if (differing++ == 0)
                        first = wxPoint(x, y);
                }
        EXPECT_EQ(differing, 0) << "step " << index << ": first at (" << first.x << ", " << first.y << ")";
        ++index;
    }
    // The trail can hold 12 points. Ten or more at the end show that the loads really built one
    // up, so the matching pictures did not come from an empty trail.
    if (trail)
        EXPECT_GE(kept.grid->GetLoadTrail().size(), 10u) << "the trail ran over the whole series";
    EXPECT_EQ(fullPaintsOfLoads, 0u) << "a move of the marker and its trail is a partial paint";
}

} // namespace

TEST(GridPaint, TheTrailOverTheKeptPictureMatchesAFullRedrawAfterMovesAndEdits)
{
    for (const bool trail : {true, false})
    {
        // Names the run in every failure message, as both runs share the same step numbers.
        SCOPED_TRACE(trail ? "with the trail" : "without the trail");
        paintSeriesMatchesFullRedraws(trail);
    }
}

TEST(GridPaint, AKeyPaintsWhatItChangedBeforeItsHandlerReturns)
{
    // With the trail running the window system's frames come for the marker anyway; the key must not wait
    // for the next of them. What the key painted is what a full redraw paints.
    GridFixture kept(8, 8, wxSize(480, 320), true);
    GridFixture redrawn(8, 8, wxSize(480, 320), true);
    redrawn.frame->Move(wxPoint(500, 0));
    for (GridFixture* f : {&kept, &redrawn})
    {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                f->grid->SetCellValue(r, c, 12.5 * (r + c) + 0.5 * c);
        f->grid->AcceptAllModifiedCells();
        f->grid->SetTrail(true, 12, 0, 2, wxColour(0, 0, 255));
        // The cursor is put from outside, which a grid holding the keyboard does not take.
        ASSERT_TRUE(f->keyboardElsewhere());
        f->grid->MoveCursorToPosition(wxPoint(3, 4));
        f->paintedImage();
        // Each load is painted before the next, so the trail is already on the screen when the
        // first key arrives: 4600 / 30, then 4900 / 45 and 5200 / 60.
        for (const double load : {30.0, 45.0, 60.0})
        {
            f->grid->SetCurrentLoad(4000 + 20 * load, load);
            f->paintedImage(false);
        }
    }
    struct Case
    {
        const char* name;
        int code;
        int modifiers;
    };
    // The order matters, as each key works on the state the one before left: Shift with Down makes
    // the selection that the second 'E' increments and 'L' then locks.
    const Case keys[] = {{"increment", 'E', 0},
                         {"large decrement", 'Q', 0},
                         {"cursor right", WXK_RIGHT, 0},
                         {"select down", WXK_DOWN, wxMOD_SHIFT},
                         {"increment the selection", 'E', 0},
                         {"lock", 'L', 0}};
    for (const Case& key : keys)
    {
        const unsigned before = kept.grid->GetPaintCount();
        kept.key(key.code, key.modifiers);
        // No event loop runs between the key and this check, so a paint that was merely queued
        // would not be counted.
        EXPECT_GT(kept.grid->GetPaintCount(), before) << key.name << ": no paint while the key was handled";
        const wxImage shown = kept.grid->GetBufferBitmap()->ConvertToImage();
        // The second grid gets the same key only now, which keeps the two in step for the next
        // case.
        redrawn.key(key.code, key.modifiers);
        const wxImage full = redrawn.paintedImage(true);
        ASSERT_EQ(shown.GetSize(), full.GetSize());
        // The last column and row lie half outside the background's fill (see above).
        int differing = 0;
        for (int y = 0; y + 1 < shown.GetHeight(); ++y)
            for (int x = 0; x + 1 < shown.GetWidth(); ++x)
                differing += pixel(shown, wxPoint(x, y)) != pixel(full, wxPoint(x, y));
        EXPECT_EQ(differing, 0) << key.name;
    }
}

// A value its digits cannot show (10.25 and 10.75 in whole degrees, both read "10" and "11") carries a mark
// in its cell's top right corner, in the text's colour; one they show whole (10) does not.
TEST(GridPaint, ACellItsDigitsCannotShowCarriesACornerMark)
{
    GridFixture f(2, 3, wxSize(480, 200), true);
    // A step of a quarter is needed to store 10.25 and 10.75 as they are; the fixture's tenths
    // would round them.
    f.grid->SetCellStep(gridtest::fieldStep(0.25));
    f.grid->SetValuePrecision(6, 0);
    const double values[] = {10.25, 10.0, 10.75};
    for (int c = 0; c < 3; ++c)
        f.grid->SetCellValue(1, c, values[c]);
    f.grid->AcceptAllModifiedCells();
    const wxImage image = f.paintedImage();
    ASSERT_TRUE(image.IsOk());
    for (int c = 0; c < 3; ++c)
    {
        const wxRect cell = f.grid->GetCellRectPix(1, c);
        // The cells are about 120 x 66 pixels, so the probed square has a side of 66 / 4 = 16; the
        // 3 is a floor for very low cells.
        const int side = std::max(3, cell.height / 4);
        const wxRect corner(cell.GetRight() - side, cell.y + 1, side, side);
        // With no decimals a value is shown whole exactly when it equals its rounding, so 10.0 is
        // the one expected without a mark.
        const bool cut = values[c] != std::round(values[c]);
        // The mark has the digits' colour, so the square must stay clear of the text. The cell
        // with 10.0 checks that too: digits reaching into the corner would be counted there. The
        // painted mark and IsCellCut have to agree.
        EXPECT_EQ(countColour(image, corner, f.grid->GetCellTextColor()) > 2, cut) << values[c];
        EXPECT_EQ(f.grid->IsCellCut(1, c), cut) << values[c];
    }
}
