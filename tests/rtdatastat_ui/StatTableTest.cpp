// The painted statistics table: geometry, colour scales, masking and the notifications of mouse and keys.
#include "rtdatastat/ui/RTCellInfo.h"
#include "rtdatastat/ui/RTDataStatDistributionWin.h"
#include "rtdatastat/ui/RTDataStatTable.h"

#include "rtdatastat/AccSet.h"
#include "tests/drawing/GoldenImage.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <limits>
#include <memory>

namespace {
// Gives n axis labels in steps of 100, so labels(3) is 0, 100, 200.
wxArrayString labels(int n, int first = 0)
{
    wxArrayString a;
    for (int i = 0; i < n; ++i)
        a.Add(wxString::Format("%d", first + 100 * i));
    return a;
}

// Records notifications in the order they arrive, as pairs of code and value. Those that carry a
// pointer are noted with -1, since the tests have no use for the pointer.
struct Notes : ObserverBase
{
    void notify(int code, int value) override { seen.emplace_back(code, value); }
    void notify(int code, void*) override { seen.emplace_back(code, -1); }
    std::vector<std::pair<int, int>> seen;
};

// A statistics table in a frame of its own, with a recorder of its notifications attached. The
// table is a child of the frame and goes with it, so only the frame is destroyed. The table holds
// the address of the recorder, so a Panel must not be copied or moved.
struct Panel
{
    Panel(int cols, int rows, int width = 500, int height = 300, bool fix = false)
        : frame(new wxFrame(nullptr, wxID_ANY, "t")),
          table(new RTDataStatTable(frame, width, height, labels(cols), labels(rows), "lambda", fix))
    {
        table->m_observers.Add(&notes);
    }
    ~Panel() { frame->Destroy(); }

    // Sends a mouse event aimed at the middle of a cell. The left flag says whether the button is
    // down during the event, so a release is sent with false and a drag motion with true.
    void mouse(wxEventType type, int row, int col, bool left, bool ctrl = false)
    {
        const wxRect r = table->GetCellRect(row, col);
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
        e.SetLeftDown(left);
        e.SetControlDown(ctrl);
        e.SetEventObject(table);
        table->GetEventHandler()->ProcessEvent(e);
    }
    // Sends a key press straight to the table; the result can be checked as soon as this returns.
    void key(int code, bool ctrl = false, bool shift = false)
    {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = code;
        e.SetControlDown(ctrl);
        e.SetShiftDown(shift);
        e.SetEventObject(table);
        table->GetEventHandler()->ProcessEvent(e);
    }

    wxFrame* frame;
    RTDataStatTable* table;
    Notes notes;
};

// Compares red, green and blue and leaves the alpha aside.
bool same(const wxColour& c, int r, int g, int b)
{
    return c.Red() == r && c.Green() == g && c.Blue() == b;
}
} // namespace

TEST(RTDataStatTable, CellGeometry)
{
    Panel p(10, 8);
    // The label column counts as one more column: 500 / 11 gives 45 pixels each, less a rim of one
    // pixel on either side, which leaves 43. In the same way 300 / 9 gives 33 and a height of 31.
    // The first cell therefore begins at 45 + 1 and 33 + 1.
    EXPECT_EQ(p.table->cellWidth(), 43);
    EXPECT_EQ(p.table->cellHeight(), 31);
    EXPECT_EQ(p.table->GetCellRect(0, 0), wxRect(46, 34, 43, 31));
    int r, c;
    EXPECT_FALSE(p.table->HitTest(wxPoint(44, 60), r, c)) << "over the row labels";
    ASSERT_TRUE(p.table->HitTest(wxPoint(45, 33), r, c)) << "the rim belongs to the cell";
    EXPECT_EQ(r, 0);
    EXPECT_EQ(c, 0);
    // The labels and ten columns take 11 * 45 = 495 pixels, so this point is still inside the 500
    // of the window but in no cell.
    EXPECT_FALSE(p.table->HitTest(wxPoint(11 * 45, 40), r, c)) << "right of the last column";
}

TEST(RTDataStatTable, ColourScales)
{
    Panel p(2, 1);
    AccSetMatrix m(1, 2);
    accset::add(*m.getData(0), 0);
    accset::add(*m.getData(1), 100);
    p.table->setMatrix(&m);
    // The scale is taken from the matrix in place at this moment, here 0 to 100, so this call has
    // to follow setMatrix.
    p.table->GetTblMinMax();
    struct Case
    {
        double v;
        int r, g, b;
    };
    // The stops lie at each quarter of the range, and between them a channel's change is cut to a
    // whole number. 60 is 0.4 of the way from the stop at 50 to the one at 75, so blue falls by
    // 0.4 * 32 = 12.8, counted as 12, from 32 to 20. Above the range the last colour holds, while
    // -1 gives red.
    for (const Case& c : {Case{0, 32, 64, 255}, Case{25, 32, 128, 32}, Case{50, 224, 224, 32},
                          Case{60, 186, 160, 20}, Case{75, 128, 64, 0}, Case{90, 185, 102, 38},
                          Case{100, 224, 128, 64}, Case{120, 224, 128, 64}, Case{-1, 255, 0, 0}})
        EXPECT_TRUE(same(p.table->GetCellColor(c.v), c.r, c.g, c.b))
            << c.v << " gives " << p.table->GetCellColor(c.v).GetAsString(wxC2S_CSS_SYNTAX);
    EXPECT_TRUE(same(p.table->GetCellColor(std::numeric_limits<double>::quiet_NaN()), 255, 0, 0));

    // A scale of one value: its value takes the first stop.
    AccSetMatrix flat(1, 2);
    accset::add(*flat.getData(0), 7);
    accset::add(*flat.getData(1), 7);
    p.table->setMatrix(&flat);
    p.table->GetTblMinMax();
    EXPECT_TRUE(same(p.table->GetCellColor(7), 32, 64, 255));

    DoubleArray values, colours;
    values.Add(0.0);
    values.Add(10.0);
    // Colours are numbers of the form 0xRRGGBB held as doubles. At 5, half of 255 is cut to 127,
    // so red is 255 - 127 = 128 and blue 127. Values outside the stops take the colour of the
    // nearer end.
    colours.Add(double(0xFF0000));
    colours.Add(double(0x0000FF));
    p.table->setCustomColors(values, colours);
    for (const Case& c :
         {Case{5, 128, 0, 127}, Case{-3, 255, 0, 0}, Case{10, 0, 0, 255}, Case{12, 0, 0, 255}})
        EXPECT_TRUE(same(p.table->GetCellColor(c.v), c.r, c.g, c.b)) << c.v;
    values.Add(20.0);
    colours[0] = 0x000000;
    colours[1] = 0x00FF00;
    colours.Add(double(0xFFFFFF));
    p.table->setCustomColors(values, colours);
    // 15 is halfway from green at 10 to white at 20, so red and blue rise to 127 and green stays
    // at 255. A value exactly on a stop has that stop's colour.
    EXPECT_TRUE(same(p.table->GetCellColor(15), 127, 255, 127));
    EXPECT_TRUE(same(p.table->GetCellColor(10), 0, 255, 0));
    // The lowest byte is blue and the next one green, so 255 is pure blue and 256 is a green of 1.
    // Numbers too large for an integer give black.
    EXPECT_TRUE(same(RTDataStatTable::dbl2Color(255), 0, 0, 255));
    EXPECT_TRUE(same(RTDataStatTable::dbl2Color(256), 0, 1, 0));
    EXPECT_TRUE(same(RTDataStatTable::dbl2Color(std::numeric_limits<double>::infinity()), 0, 0, 0));
    EXPECT_TRUE(same(RTDataStatTable::dbl2Color(1e300), 0, 0, 0));
    // Empty lists give white here and do not bring back the built-in scale.
    p.table->setCustomColors(DoubleArray(), DoubleArray());
    EXPECT_TRUE(same(p.table->GetCellColor(3), 255, 255, 255));
}

TEST(RTDataStatTable, NotificationsOfMouseAndKeys)
{
    // With 16 columns and 12 rows there are 192 cells, numbered row by row, and the values below
    // are built from these two figures.
    Panel p(16, 12);
    p.mouse(wxEVT_LEFT_DOWN, 3, 7, true);
    p.mouse(wxEVT_LEFT_UP, 3, 7, false);
    ASSERT_FALSE(p.notes.seen.empty());
    // Code 21 reports a single cell by its number, 3 * 16 + 7 = 55.
    EXPECT_EQ(p.notes.seen.back(), std::make_pair(21, 55));

    // A drag from (2, 3) to (4, 5).
    p.notes.seen.clear();
    p.mouse(wxEVT_LEFT_DOWN, 2, 3, true);
    p.mouse(wxEVT_MOTION, 4, 5, true);
    p.mouse(wxEVT_LEFT_UP, 4, 5, false);
    // Code 31 reports a block as first cell * 192 + last cell: (2 * 16 + 3) * 192 + (4 * 16 + 5) =
    // 35 * 192 + 69 = 6789.
    EXPECT_EQ(p.notes.seen.back(), std::make_pair(31, 6789));
    EXPECT_TRUE(p.table->isInSelection(3, 4));

    p.notes.seen.clear();
    p.key('A', true);
    // The whole table runs from cell 0 to cell 191, so the value is 0 * 192 + 191.
    EXPECT_EQ(p.notes.seen.back(), std::make_pair(31, 191));
    p.key('A', true);
    EXPECT_EQ(p.notes.seen.back(), std::make_pair(21, 2 * 16 + 3)) << "back to the current cell";

    // Keys move the current cell; shift extends from it.
    p.notes.seen.clear();
    p.key(WXK_RIGHT);
    EXPECT_EQ(p.notes.seen.back(), std::make_pair(21, 2 * 16 + 4));
    p.key(WXK_DOWN, false, true);
    EXPECT_EQ(p.notes.seen.back(), std::make_pair(31, (2 * 16 + 4) * 192 + 3 * 16 + 4));
    p.key(WXK_HOME);
    // Cleared after the Home key so that only the Up key is judged.
    p.notes.seen.clear();
    p.key(WXK_UP);
    EXPECT_TRUE(p.notes.seen.empty()) << "at the edge nothing moves";
    p.key('T');
    EXPECT_TRUE(p.notes.seen.empty()) << "T fixes only in fix mode";

    // A position from another viewer outside the grid is ignored.
    p.table->updateTable("veTable", wxPoint(40, 40));
    EXPECT_TRUE(p.notes.seen.empty());
    // The point holds the column in x and the row in y: row 1, column 2 is 1 * 16 + 2 = 18.
    p.table->updateTable("veTable", wxPoint(2, 1));
    EXPECT_EQ(p.notes.seen.back(), std::make_pair(21, 18));

    Panel fix(4, 4, 300, 200, true);
    fix.mouse(wxEVT_LEFT_DOWN, 1, 1, true);
    fix.mouse(wxEVT_LEFT_UP, 1, 1, false);
    // In fix mode the same key sends code 33. The marks themselves are set through checkCell,
    // which ignores a cell outside the table.
    fix.key('T');
    EXPECT_EQ(fix.notes.seen.back(), std::make_pair(33, 0));
    fix.table->checkCell(1, 1);
    fix.table->checkCell(9, 9);
    EXPECT_TRUE(fix.table->isChecked(1, 1));
    EXPECT_FALSE(fix.table->isChecked(9, 9));
    AccSetMatrix m(4, 4);
    fix.table->setMatrix(&m);
    EXPECT_FALSE(fix.table->isChecked(1, 1)) << "a new matrix clears the marks";
}

TEST(RTDataStatTable, MaskingAndThePicture)
{
    Panel p(4, 3, 400, 200);
    // The limit is kept as a whole number, so 4.9 is cut to 4.
    p.table->setMaxVariance(4.9, false);
    EXPECT_EQ(p.table->maxVariance(), 4u);
    p.table->setMinCount(2, false);
    AccSetMatrix m(3, 4);
    // Each cell starts with three neighbouring values, whose spread stays well below the limit;
    // the lines after the loop then make the exceptions.
    for (unsigned i = 0; i < 12; ++i)
        for (int k = 0; k < 3; ++k)
            accset::add(*m.getData(i), 80 + i + k, 1);
    m.reinit_cell(0, 0); // N/A
    m.reinit_cell(0, 1);
    accset::add(*m.getData(0, 1), 90, 1); // one value: masked by the count
    accset::add(*m.getData(2, 3), 95.5, 1);
    accset::add(*m.getData(2, 3), 104.5, 1); // spread 4.5 > 4: masked
    p.table->m_numFormat = "%.0f";
    p.table->setMatrix(&m);
    // Marked only after the matrix is set, because setting a matrix clears the marks.
    p.table->checkCell(1, 1);
    p.table->setSelection(cell{2, 0}, cell{2, 1});
    wxBitmap bitmap(400, 200, 24);
    wxMemoryDC dc(bitmap);
    p.table->setBgColor(wxColour(212, 208, 200));
    // Paints straight into the bitmap, so the frame never has to be shown.
    p.table->PaintOn(dc);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    // Reads a cell's fill one pixel inside its corner, where the centred text does not reach.
    auto at = [&](int r, int c) {
        const wxRect rect = p.table->GetCellRect(r, c);
        return wxColour(image.GetRed(rect.x + 1, rect.y + 1), image.GetGreen(rect.x + 1, rect.y + 1),
                        image.GetBlue(rect.x + 1, rect.y + 1));
    };
    EXPECT_TRUE(same(at(0, 0), 255, 255, 255)) << "no values: white";
    EXPECT_TRUE(same(at(0, 1), 255, 255, 255)) << "too few values: masked";
    EXPECT_TRUE(same(at(1, 1), 0, 128, 0)) << "fixed";
    EXPECT_TRUE(same(at(2, 0), 128, 128, 255)) << "selected";
    EXPECT_TRUE(same(at(2, 3), 255, 255, 255)) << "spread above the limit: masked";
    EXPECT_FALSE(same(at(1, 2), 255, 255, 255)) << "a valid cell has its scale colour";
    EXPECT_TRUE(golden::MatchesGolden(image, "stat_table", {8, 400}));
}

TEST(RTCellInfo, TheCardsTexts)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t");
    auto* card = new RTCellInfo(frame, wxID_ANY, wxDefaultPosition, wxSize(220, 100));
    // Before any values are set, the card has a single text.
    EXPECT_EQ(card->cardTexts(), std::vector<wxString>{"N/A"});
    // The last text pairs the 98.6, rounded to 99, with the 100 in brackets, and the fifth joins
    // the three counts.
    card->setCellInfo(5, 2, 1, 90.5, 105.25, 98.6, 100, 3.5);
    const std::vector<wxString> t = card->cardTexts();
    ASSERT_EQ(t.size(), 9u);
    EXPECT_EQ(t[0], "90.50");
    EXPECT_EQ(t[4], "5 (2 / 1)");
    EXPECT_EQ(t[6], "3.50");
    EXPECT_EQ(t[8], "99 (100)");
    card->setCellInfo(5, 0, 0, 1.0, 1.1, 1.0512, 0.01);
    card->setVECorrShown(true);
    // With the correction shown, the last text is 1.0512 to two decimals, without a second number
    // in brackets.
    EXPECT_EQ(card->cardTexts()[8], "1.05");
    card->m_fixed = true;
    // The fixed state takes the place of all the other texts, even though values are set.
    EXPECT_EQ(card->cardTexts(), std::vector<wxString>{"Fixed"});
    wxBitmap bitmap(220, 100, 24);
    wxMemoryDC dc(bitmap);
    card->PaintOn(dc);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    // A fixed card is filled with a green of 128, the colour of a fixed cell in the table.
    EXPECT_EQ(image.GetGreen(2, 2), 128);
    EXPECT_EQ(image.GetRed(2, 2), 0);

    // Curves: both spreads 0 leave the window empty; otherwise two curves over the common range.
    card->m_fixed = false;
    card->setVECorrShown(false);
    card->setCellInfo(20, 0, 0, 12, 35, 20, 0, 0);
    card->setUnfilteredInfo(22, 10, 30, 20, 0);
    card->drawGraphs();
    EXPECT_FALSE(card->distributionWindow()->HasData());
    card->setCellInfo(20, 0, 0, 12, 35, 20, 0, 2);
    card->setUnfilteredInfo(22, 10, 30, 20, 3);
    card->drawGraphs();
    EXPECT_TRUE(card->distributionWindow()->HasData());
    EXPECT_EQ(card->distributionWindow()->CurveCount(), 2u);
    // The range covers both sets: the smaller minimum of 12 and 10 and the larger maximum of 35
    // and 30.
    EXPECT_EQ(card->distributionWindow()->m_xMin, 10);
    EXPECT_EQ(card->distributionWindow()->m_xMax, 35);
    frame->Destroy();
}
