// Every tool of the table editor over the simulated ECU, its cells holding values between the digits the
// grid shows: each byte the ECU takes is the one computed here from the ECU's own byte (the field's scale
// and translate, rounded once to its step), never from the digits the grid shows. One row per tool for
// each table field of the shipped descriptions.
#include "tests/tableeditor/TableFields.h"
#include "tests/tableeditor/TableLinkFixture.h"
#include "widgets/table/TableMapper.h"

#include <wx/menu.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace toolbytes {
using tablefields::FormulaField;
using tablefields::HeldField;
using tablelink::N;

// The formats the grid tests share, and two more of 1.2.23: its lambda table of another scale and its
// boost duty table in whole percent; then the lambda tables converted through formulas.
std::vector<FormulaField> toolFields()
{
    std::vector<FormulaField> fields;
    for (const HeldField& f : tablefields::HeldFields)
        fields.push_back({f, nullptr, nullptr, nullptr});
    fields.push_back({{"k7_1_2_23_lambdaTable_wide", 0.057421875, 73, 0, 255, 3}, nullptr, nullptr, nullptr});
    fields.push_back({{"k7_1_2_23_boostRefDCTgtDepending", 0.392, 0, 0, 255, 0}, nullptr, nullptr, nullptr});
    fields.insert(fields.end(), std::begin(tablefields::FormulaFields), std::end(tablefields::FormulaFields));
    return fields;
}

/// The column bins' field: 1.2.23's camshaft_BinsTps, 0.392 a step shown in whole numbers.
const HeldField BinField = {"k7_1_2_23_camshaft_BinsTps", 0.392, 0, 0, 255, 0};
constexpr size_t FirstColBin = 16;
/// The column bins' bytes: their values (0.392, 0.784, 1.568, 3.528) read 0, 1, 2 and 4, spaced
/// otherwise than their digits.
constexpr unsigned char ColBins[N] = {1, 2, 4, 9};

/// The ECU's bytes at the table's cells (0..15 of page 0): none a whole step of the digits shown, no two
/// neighbours' mean half-way between two steps; the column bins between their digits too.
std::vector<unsigned char> offTheDigits()
{
    std::vector<unsigned char> page = testPageBytes(0);
    for (int i = 0; i < N * N; ++i)
        page[size_t(i)] = static_cast<unsigned char>(45 + 5 * i + i % 3);
    for (int i = 0; i < N; ++i)
        page[FirstColBin + size_t(i)] = ColBins[i];
    return page;
}

double binValueOf(int raw)
{
    return BinField.scale * (raw + BinField.translate);
}

/// The byte of shown cell (row, col): shown row 0 is the last data row.
size_t byteOf(int row, int col)
{
    return size_t((N - 1 - row) * N + col);
}

class ToolBytes : public tablelink::TableEndToEnd,
                  public ::testing::WithParamInterface<std::tuple<FormulaField, int>>
{
public:
    using tablelink::TableEndToEnd::editor;
    using tablelink::TableEndToEnd::grid;

    const HeldField& field() const { return std::get<0>(GetParam()).held; }
    const FormulaField& formula() const { return std::get<0>(GetParam()); }
    double valueOf(int raw) const
    {
        return formula().value ? formula().value(raw) : field().scale * (raw + field().translate);
    }
    /// The raw number a value stands for, to the field's step and its byte's range; through a formula, the
    /// byte whose value is nearest.
    int rawOf(double value) const
    {
        if (formula().value)
        {
            int best = 0;
            for (int raw = 1; raw < 256; ++raw)
                if (std::fabs(valueOf(raw) - value) < std::fabs(valueOf(best) - value))
                    best = raw;
            return best;
        }
        const double raw = std::floor(value / field().scale - field().translate + 0.5);
        return int(std::clamp(raw, 0.0, 255.0));
    }
    /// The byte a value makes of `was`: the value's raw number, or `was` where it falls outside the limits.
    int byteFor(double value, int was) const
    {
        const int raw = rawOf(value);
        const double kept = valueOf(raw);
        return kept >= field().lo && kept <= field().hi ? raw : was;
    }
    /// An Increase or Decrease: stops at the limit it moves to.
    int stepped(int was, double delta) const
    {
        return byteFor(std::clamp(valueOf(was) + delta, field().lo, field().hi), was);
    }

    void key(const char* action) { ASSERT_TRUE(grid->RunKeyAction(action)) << action; }
    void cursorTo(int row, int col)
    {
        grid->MoveCursorToPosition(wxPoint(col, row));
        // The grid takes no move from its owner while it has the focus (a value box closed): the arrows.
        for (int steps = 0; grid->GetCursor() != wxPoint(row, col) && steps < 2 * N; ++steps)
        {
            const wxPoint at = grid->GetCursor();
            key(at.x > row   ? "QUOR_TABLE_EDITOR_KEY_NAVIGATE_UP"
                : at.x < row ? "QUOR_TABLE_EDITOR_KEY_NAVIGATE_DOWN"
                : at.y > col ? "QUOR_TABLE_EDITOR_KEY_NAVIGATE_LEFT"
                             : "QUOR_TABLE_EDITOR_KEY_NAVIGATE_RIGHT");
        }
        ASSERT_EQ(grid->GetCursor(), wxPoint(row, col));
    }
    void menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(event);
    }
    /// Types `text` into the value box of the cursor cell (what it showed first into `shown`).
    void type(const wxString& text, wxString* shown = nullptr)
    {
        gridtest::answerDialog(text, true, [shown](wxTextCtrl* t) {
            if (shown)
                *shown = t->GetValue();
            t->Clear();
        });
        grid->RequestValueForCursorCell("");
        deliverPendingEvents();
    }
    /// Multiplies (or divides) the selection, else the cursor cell, by `factor` through the tool's box.
    void scale(const wxString& factor, bool divide)
    {
        gridtest::answerDialog(factor, true, [](wxTextCtrl* t) { t->Clear(); });
        key(divide ? "QUOR_TABLE_EDITOR_KEY_DIVIDE_CELLS" : "QUOR_TABLE_EDITOR_KEY_MULTIPLY_CELLS");
        deliverPendingEvents();
    }

    /// The window's Refresh: waits until the manager has taken the page the ECU sent back for it.
    void refresh()
    {
        const int taken = link.pagesTaken;
        editor->readData();
        ASSERT_TRUE(runEventLoopUntil([&] { return link.pagesTaken > taken; }, 20000)) << "no page read";
        deliverPendingEvents();
    }
    /// Cell (row, col) holds the value of `raw`, shown as the ECU's, with nothing left to send or accept.
    void expectAccepted(int row, int col, int raw)
    {
        EXPECT_NEAR(grid->GetCellValue(row, col), valueOf(raw), 1e-6) << row << "," << col;
        EXPECT_FALSE(grid->WasCellModified(row, col)) << row << "," << col;
        EXPECT_FALSE(grid->IsCellUnsent(row, col)) << row << "," << col;
        EXPECT_EQ(int(ecu.pageRam(0)[byteOf(row, col)]), raw) << row << "," << col;
    }
    /// A typed cell and a multiplied column (which waits for Send), then Accept All Changes and Refresh.
    void acceptTypedAndMultipliedThenRefresh()
    {
        cursorTo(1, 1);
        type(wxString::FromCDouble(valueOf(held[byteOf(1, 1)] + 3)));
        cursorTo(0, 2);
        grid->HighlightColumn(2);
        scale("2", false);
        menu(2010);
        deliverPendingEvents();
        refresh();
    }

    std::vector<unsigned char> held = offTheDigits();

protected:
    ToolBytes()
    {
        const HeldField& f = field();
        desc.getSymbolMgr().getSymbol("veTable")->setFormat(f.scale, f.translate, f.lo, f.hi, f.digits);
        symbols.table["veTable"]->setFormat(f.scale, f.translate, f.lo, f.hi, f.digits);
        if (formula().fromRaw)
        {
            desc.getSymbolMgr().getSymbol("veTable")->setExpressionsForTransformations(formula().fromRaw,
                                                                                       formula().toRaw);
            symbols.table["veTable"]->setExpressionsForTransformations(formula().fromRaw, formula().toRaw);
        }
        const HeldField& b = BinField;
        desc.getSymbolMgr().getSymbol("rpmBins")->setFormat(b.scale, b.translate, b.lo, b.hi, b.digits);
        symbols.table["rpmBins"]->setFormat(b.scale, b.translate, b.lo, b.hi, b.digits);
        QuorTableDesc* table = desc.m_tableEditors["ve"];
        table->numberWidth = 8;
        table->numberPrecision = f.digits;
        table->smallCellStep = 1;
        table->largeCellStep = 5;
        ecu.setPageBytes(0, held);
    }

    void open()
    {
        ASSERT_TRUE(connect());
        takeTestPages();
        takePage(0, held);
        attachManager();
        frame = new wxFrame(nullptr, wxID_ANY, "carrier", wxPoint(0, 0), wxSize(720, 360));
        GaugeProperties record;
        record.m_type = TableEditor::GaugeTypeId;
        record.m_symbolName = "ve";
        record.m_width = 700;
        record.m_height = 300;
        record.m_properties["hasControlPanel"] = true;
        WidgetServices services;
        services.stData = &mgr;
        services.rtData = &rt;
        services.config = &desc;
        editor = dynamic_cast<TableEditor*>(UserConfigGaugeFactory::Creators().at(TableEditor::GaugeTypeId)(
            frame, wxNewId(), record, services, nullptr));
        ASSERT_NE(editor, nullptr);
        frame->Show();
        deliverPendingEvents();
        grid = dynamic_cast<QUORTableEditor*>(editor->GetTable());
        ASSERT_NE(grid, nullptr);
    }

    /// Sends, then burns, and waits until the ECU took the burn (so that every write before it is in).
    void sendAndBurn()
    {
        editor->writeData();
        const int burnsBefore = ecu.burns();
        editor->burnData();
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burnsBefore; }, 20000));
        deliverPendingEvents();
    }
};

/// One tool: what it does to the open table, and the bytes it must leave (from the ECU's bytes).
struct Tool
{
    const char* name;
    std::function<void(ToolBytes&)> use;
    std::function<void(const ToolBytes&, std::vector<unsigned char>&)> expect;
    /// The ECU's pages reach the manager, as a Refresh needs.
    bool readsTheEcu = false;
};

int at(const std::vector<unsigned char>& bytes, int row, int col)
{
    return bytes[byteOf(row, col)];
}

/// The bytes a typed cell (1, 1) and a column 2 multiplied by two make of the ECU's.
void typedAndMultiplied(const ToolBytes& t, std::vector<unsigned char>& e)
{
    e[byteOf(1, 1)] = at(t.held, 1, 1) + 3;
    for (int r = 0; r < N; ++r)
        e[byteOf(r, 2)] = t.byteFor(t.valueOf(at(t.held, r, 2)) * 2, at(t.held, r, 2));
}

const Tool Tools[] = {
    {"TypedValueBetweenTheDigits",
     [](ToolBytes& t) {
         t.cursorTo(1, 1);
         wxString shown;
         t.type(wxString::FromCDouble(t.valueOf(at(t.held, 1, 1) + 3)), &shown);
         // The box showed the value whole, not the digits of the cell.
         double read = 0;
         ASSERT_TRUE(shown.ToCDouble(&read)) << shown;
         EXPECT_NEAR(read, t.valueOf(at(t.held, 1, 1)), 1e-9) << shown;
     },
     [](const ToolBytes& t, std::vector<unsigned char>& e) { e[byteOf(1, 1)] = at(t.held, 1, 1) + 3; }},
    {"MoveAndCopyRight",
     [](ToolBytes& t) {
         t.cursorTo(1, 1);
         t.key("QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_COPY_RIGHT");
     },
     [](const ToolBytes& t, std::vector<unsigned char>& e) { e[byteOf(1, 2)] = at(t.held, 1, 1); }},
    {"MultiplyTheCursorCellByTwo",
     [](ToolBytes& t) {
         t.cursorTo(2, 1);
         t.scale("2", false);
     },
     [](const ToolBytes& t, std::vector<unsigned char>& e) {
         e[byteOf(2, 1)] = t.byteFor(t.valueOf(at(t.held, 2, 1)) * 2, at(t.held, 2, 1));
     }},
    {"MultiplyAColumnByTwo",
     [](ToolBytes& t) {
         t.cursorTo(0, 2);
         t.grid->HighlightColumn(2);
         t.scale("2", false);
     },
     [](const ToolBytes& t, std::vector<unsigned char>& e) {
         for (int r = 0; r < N; ++r)
             e[byteOf(r, 2)] = t.byteFor(t.valueOf(at(t.held, r, 2)) * 2, at(t.held, r, 2));
     }},
    {"DivideByThree",
     [](ToolBytes& t) {
         t.cursorTo(1, 3);
         t.scale("3", true);
     },
     [](const ToolBytes& t, std::vector<unsigned char>& e) {
         e[byteOf(1, 3)] = t.byteFor(t.valueOf(at(t.held, 1, 3)) / 3, at(t.held, 1, 3));
     }},
    {"IncreaseBySmallStep",
     [](ToolBytes& t) {
         t.cursorTo(0, 0);
         t.key("QUOR_TABLE_EDITOR_KEY_INC_SMALL");
     },
     [](const ToolBytes& t, std::vector<unsigned char>& e) {
         e[byteOf(0, 0)] = t.stepped(at(t.held, 0, 0), 1);
     }},
    {"IncreaseByLargeStep",
     [](ToolBytes& t) {
         t.cursorTo(3, 3);
         t.key("QUOR_TABLE_EDITOR_KEY_INC_LARGE");
     },
     [](const ToolBytes& t, std::vector<unsigned char>& e) {
         e[byteOf(3, 3)] = t.stepped(at(t.held, 3, 3), 5);
     }},
    {"DecreaseBySmallStep",
     [](ToolBytes& t) {
         t.cursorTo(2, 2);
         t.key("QUOR_TABLE_EDITOR_KEY_DEC_SMALL");
     },
     [](const ToolBytes& t, std::vector<unsigned char>& e) {
         e[byteOf(2, 2)] = t.stepped(at(t.held, 2, 2), -1);
     }},
    {"DecreaseByLargeStep",
     [](ToolBytes& t) {
         t.cursorTo(3, 0);
         t.key("QUOR_TABLE_EDITOR_KEY_DEC_LARGE");
     },
     [](const ToolBytes& t, std::vector<unsigned char>& e) {
         e[byteOf(3, 0)] = t.stepped(at(t.held, 3, 0), -5);
     }},
    {"InterpolateFromTheNeighbours",
     [](ToolBytes& t) {
         t.cursorTo(1, 1);
         t.key("QUOR_TABLE_EDITOR_KEY_INTERPOLATE_CELLS");
     },
     [](const ToolBytes& t, std::vector<unsigned char>& e) {
         const double middle = (t.valueOf(at(t.held, 0, 0)) + t.valueOf(at(t.held, 0, 2)) +
                                t.valueOf(at(t.held, 2, 0)) + t.valueOf(at(t.held, 2, 2))) /
                               4;
         e[byteOf(1, 1)] = t.byteFor(middle, at(t.held, 1, 1));
     }},
    {"ALockedCellKeepsItsByteInAMultipliedColumn",
     [](ToolBytes& t) {
         t.cursorTo(1, 0);
         t.key("QUOR_TABLE_EDITOR_KEY_LOCK_CELLS");
         t.cursorTo(0, 0);
         t.grid->HighlightColumn(0);
         t.scale("2", false);
     },
     [](const ToolBytes& t, std::vector<unsigned char>& e) {
         for (int r = 0; r < N; ++r)
             if (r != 1)
                 e[byteOf(r, 0)] = t.byteFor(t.valueOf(at(t.held, r, 0)) * 2, at(t.held, r, 0));
     }},
    {"TypedColumnBinBetweenTheDigits",
     [](ToolBytes& t) {
         t.grid->SelectColLabel(1);
         wxString shown;
         gridtest::answerDialog(wxString::FromCDouble(binValueOf(ColBins[1] + 3)), true,
                                [&shown](wxTextCtrl* b) {
                                    shown = b->GetValue();
                                    b->Clear();
                                });
         t.grid->ShowColHeaderDialog(2011);
         deliverPendingEvents();
         // The box showed the bin whole, not the digits of its label.
         double read = 0;
         ASSERT_TRUE(shown.ToCDouble(&read)) << shown;
         EXPECT_NEAR(read, binValueOf(ColBins[1]), 1e-9) << shown;
     },
     [](const ToolBytes&, std::vector<unsigned char>& e) { e[FirstColBin + 1] = ColBins[1] + 3; }},
    {"InterpolateASelectionWeighsByTheBinsValues",
     [](ToolBytes& t) {
         t.cursorTo(0, 0);
         ASSERT_TRUE(t.grid->HighlightRectangularAreaOfCells(0, 0, 1, 2));
         t.key("QUOR_TABLE_EDITOR_KEY_INTERPOLATE_CELLS");
     },
     [](const ToolBytes& t, std::vector<unsigned char>& e) {
         const double x0 = binValueOf(ColBins[0]), x1 = binValueOf(ColBins[1]), x2 = binValueOf(ColBins[2]);
         for (int r = 0; r < 2; ++r)
         {
             const double v0 = t.valueOf(at(t.held, r, 0)), v2 = t.valueOf(at(t.held, r, 2));
             e[byteOf(r, 1)] = t.byteFor(v0 + (v2 - v0) * (x1 - x0) / (x2 - x0), at(t.held, r, 1));
         }
     }},
    {"UndoOfATypedCellGivesBackTheECUsByte",
     [](ToolBytes& t) {
         t.cursorTo(2, 3);
         t.type(wxString::FromCDouble(t.valueOf(at(t.held, 2, 3) + 1)));
         t.menu(2006);
         deliverPendingEvents();
     },
     [](const ToolBytes&, std::vector<unsigned char>&) {}},
    {"RemapMovesAColumnBinAndResamplesTheCells",
     [](ToolBytes& t) {
         t.editor->showRemapDialog();
         deliverPendingEvents();
         TableMapper* mapper = nullptr;
         for (wxWindow* top : wxTopLevelWindows)
             for (wxWindow* child : top->GetChildren())
                 if (auto* found = dynamic_cast<TableMapper*>(child))
                     mapper = found;
         ASSERT_NE(mapper, nullptr);
         ASSERT_NE(mapper->GetXEditor(), nullptr);
         // The third column bin (1.568, shown 2) moves to 3, short of the fourth (3.528, shown 4); the
         // ECU holds it at its step, raw 8 (3.136), and the cells are resampled onto that bin.
         mapper->GetXEditor()->GetNewFields()[2]->ChangeValue("3");
         mapper->remap();
         deliverPendingEvents();
         mapper->GetParent()->Destroy();
         deliverPendingEvents();
     },
     [](const ToolBytes& t, std::vector<unsigned char>& e) {
         const int moved = int(std::lround(3 / BinField.scale - BinField.translate));
         e[FirstColBin + 2] = static_cast<unsigned char>(moved);
         const double x2 = binValueOf(ColBins[2]), x3 = binValueOf(ColBins[3]), x = binValueOf(moved);
         for (int r = 0; r < N; ++r)
         {
             const double v2 = t.valueOf(at(t.held, r, 2)), v3 = t.valueOf(at(t.held, r, 3));
             e[byteOf(r, 2)] = t.byteFor(v2 + (v3 - v2) * (x - x2) / (x3 - x2), at(t.held, r, 2));
         }
     }},
    {"AcceptAllChangesStaysOverARefresh",
     [](ToolBytes& t) {
         t.acceptTypedAndMultipliedThenRefresh();
         std::vector<unsigned char> e = t.held;
         typedAndMultiplied(t, e);
         for (int r = 0; r < N; ++r)
             for (int c = 0; c < N; ++c)
                 t.expectAccepted(r, c, e[byteOf(r, c)]);
     },
     typedAndMultiplied, true},
    {"UndoAllAfterAcceptAllChangesGoesBackToTheAcceptedValues",
     [](ToolBytes& t) {
         t.acceptTypedAndMultipliedThenRefresh();
         t.cursorTo(3, 3);
         t.type(wxString::FromCDouble(t.valueOf(at(t.held, 3, 3) + 2)));
         t.cursorTo(1, 1);
         t.key("QUOR_TABLE_EDITOR_KEY_INC_SMALL");
         t.menu(2007);
         deliverPendingEvents();
         // The undone cells wait for Send, as any undo's do.
         std::vector<unsigned char> e = t.held;
         typedAndMultiplied(t, e);
         for (int r = 0; r < N; ++r)
             for (int c = 0; c < N; ++c)
             {
                 EXPECT_NEAR(t.grid->GetCellValue(r, c), t.valueOf(e[byteOf(r, c)]), 1e-6) << r << "," << c;
                 EXPECT_FALSE(t.grid->WasCellModified(r, c)) << r << "," << c;
             }
     },
     typedAndMultiplied, true},
};

std::string differences(const std::vector<unsigned char>& want, const std::vector<unsigned char>& got)
{
    std::string out;
    char text[40];
    for (size_t i = 0; i < want.size() && i < got.size(); ++i)
        if (want[i] != got[i])
        {
            std::snprintf(text, sizeof text, " %zu:want %02X got %02X", i, want[i], got[i]);
            out += text;
        }
    return out;
}

} // namespace toolbytes

using toolbytes::ToolBytes;

TEST_P(ToolBytes, TheECUTakesTheByteComputedFromItsOwn)
{
    const toolbytes::Tool& tool = toolbytes::Tools[std::get<1>(GetParam())];
    link.pagesToManager = tool.readsTheEcu;
    open();
    tool.use(*this);
    ASSERT_FALSE(HasFatalFailure());
    sendAndBurn();
    std::vector<unsigned char> expected = held;
    tool.expect(*this, expected);
    EXPECT_EQ(toolbytes::differences(expected, ecu.pageRam(0)), "") << tool.name << ", RAM";
    EXPECT_EQ(toolbytes::differences(expected, ecu.pageFlash(0)), "") << tool.name << ", flash";
}

INSTANTIATE_TEST_SUITE_P(
    EveryToolAndTableField, ToolBytes,
    ::testing::Combine(::testing::ValuesIn(toolbytes::toolFields()),
                       ::testing::Range(0, int(std::size(toolbytes::Tools)))),
    [](const ::testing::TestParamInfo<std::tuple<tablefields::FormulaField, int>>& info) {
        return std::string(std::get<0>(info.param).held.name) + "_" +
               toolbytes::Tools[std::get<1>(info.param)].name;
    });
