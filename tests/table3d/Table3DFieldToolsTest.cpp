// Every 3-D table of the three shipped descriptions (1.2.23, 1.1.90, 1.1.89) in the 3-D view under the
// table controller, over ECU bytes whose values lie between the digits shown: the four increments on the
// cursor cell, the increment of a block, move-and-copy, interpolation of a block and Undo all each leave
// the bytes the test computes from the ECU's own bytes and axes, and nothing else; the value line shows the
// cursor cell's value whole.
#include "data/RTDataMgr.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingSink.h"
#include "tests/table3d/Table3DSupport.h"
#include "widgets/table/TableEditor.h"
#include "widgets/table/TableEditorController.h"
#include "widgets/table3d/TableEditor3D.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace table3dfields {

wxString descriptionPath(const char* relative)
{
    return wxString(QUOR_SOURCE_DIR) + "/" + relative;
}

struct Description
{
    const char* name;
    const char* path;
};

const Description Descriptions[] = {
    {"1_2_23", "compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini"},
    {"1_1_90", "resources/sample/quorDesk-k7-1.1.90.ini"},
    {"1_1_89", "tests/support/data/quorDesk-k7-1.1.89.ini"},
};

/// The field's value of a raw byte, as the description defines it.
double valueOf(const Symbol& field, int raw)
{
    if (field.hasTransformation())
        return field.rawToValue(raw);
    return (raw + field.m_trans) * field.m_scale;
}

/// The bytes whose value lies nearest `target` among those within the field's limits: one, or two when
/// the target lies half-way between them.
std::set<int> nearestBytes(const Symbol& field, double target)
{
    std::set<int> best;
    double distance = 0;
    for (int raw = 0; raw <= 255; ++raw)
    {
        const double v = valueOf(field, raw);
        if (v < field.m_lo - 1e-9 || v > field.m_hi + 1e-9)
            continue;
        const double d = std::fabs(v - target);
        const double slack = 1e-9 * std::max(1.0, std::fabs(target));
        if (best.empty() || d < distance - slack)
        {
            best = {raw};
            distance = d;
        }
        else if (std::fabs(d - distance) <= slack)
            best.insert(raw);
    }
    return best;
}

bool readsAs(const wxString& text, double value)
{
    double read = 0;
    return text.ToCDouble(&read) && std::fabs(read - value) <= 1e-9 * std::max(1.0, std::fabs(value));
}

/// Raw bytes whose values lie `room` steps inside the field's limits, lowest first.
std::vector<int> bytesInside(const Symbol& field, int room)
{
    std::vector<int> inside;
    for (int raw = room; raw <= 255 - room; ++raw)
    {
        const double v = valueOf(field, raw);
        const double margin = room * std::fabs(field.m_scale);
        if (v >= field.m_lo + margin && v <= field.m_hi - margin)
            inside.push_back(raw);
    }
    return inside;
}

enum class Tool
{
    Step,
    BlockStep,
    MoveAndCopy,
    Interpolate,
    UndoAll,
};

struct ToolCase
{
    const char* name;
    Tool tool;
    const char* command;
    double counts;
};

// Steps of a part of the field's own step, so that a step's sum lies between the field's values.
constexpr double SmallCounts = 1.3;
constexpr double LargeCounts = 4.6;

const ToolCase Tools[] = {
    {"E", Tool::Step, "TABLE_EDITOR_3D_KEY_INC_SMALL", SmallCounts},
    {"R", Tool::Step, "TABLE_EDITOR_3D_KEY_INC_LARGE", LargeCounts},
    {"W", Tool::Step, "TABLE_EDITOR_3D_KEY_DEC_SMALL", -SmallCounts},
    {"Q", Tool::Step, "TABLE_EDITOR_3D_KEY_DEC_LARGE", -LargeCounts},
    {"block E", Tool::BlockStep, "TABLE_EDITOR_3D_KEY_INC_SMALL", SmallCounts},
    {"Shift+Right", Tool::MoveAndCopy, "TABLE_EDITOR_3D_KEY_NAVIGATE_AND_COPY_RIGHT", 0},
    {"interpolate", Tool::Interpolate, "TABLE_EDITOR_3D_KEY_INTERPOLATE_HIGHLITED", 0},
    {"undo all", Tool::UndoAll, "TABLE_EDITOR_3D_KEY_UNDO_ALL_CELLS_MODIFICATION", 0},
};

class Table3DFieldTools : public ::testing::TestWithParam<Description>, public table3dtest::SettingsFolder
{
protected:
    Table3DFieldTools()
        : parser(&data, nullptr), previous(TableEditorController::SetGrid3DCreator(&TableEditor3D::CreateFor))
    {
        TableEditor3D::RegisterHotKeys();
        parser.parse(descriptionPath(GetParam().path), true);
        edited = std::make_unique<STDataModelSerial>(data.m_symbolMgr.m_allSymbols, &data.m_vezaDescriptor);
        device = std::make_unique<STDataModelSerial>(data.m_symbolMgr.m_allSymbols, &data.m_vezaDescriptor);
        io = std::make_unique<STDataIOSIPR>(&sink, nullptr);
        mgr.setModel(edited.get());
        mgr.setDeviceModel(device.get());
        mgr.setInput(io.get());
        mgr.setLinkState(true, true);
        frame = new wxFrame(nullptr, wxID_ANY, "3d", wxPoint(0, 0), wxSize(520, 400));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    ~Table3DFieldTools() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        mgr.UnregisterAll(false);
        TableEditorController::SetGrid3DCreator(previous);
    }

    std::vector<QuorTableDesc*> views() const
    {
        std::vector<QuorTableDesc*> out;
        for (const auto& entry : data.m_tableEditors)
            if (entry.second && entry.second->is3D)
                out.push_back(entry.second);
        return out;
    }

    /// Puts `bytes` at the field's bytes in both copies, as the ECU holds them.
    void hold(const Symbol& field, const std::vector<unsigned char>& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            edited->getRawBuffer(field.m_pageNo)[field.m_offset + int(i)] = bytes[i];
            device->getRawBuffer(field.m_pageNo)[field.m_offset + int(i)] = bytes[i];
        }
    }
    std::vector<unsigned char> ecuBytes(const Symbol& field, size_t count)
    {
        const unsigned char* page = edited->getRawBuffer(field.m_pageNo);
        return std::vector<unsigned char>(page + field.m_offset, page + field.m_offset + count);
    }
    /// Strictly rising bins over the byte's range (the descriptions' bin limits are narrower than what
    /// their ECUs hold: engine speeds in hundreds under a limit of 255).
    static std::vector<unsigned char> risingBins(const Symbol& bins)
    {
        std::vector<unsigned char> out;
        const int n = bins.m_shape[0];
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<unsigned char>(10 + i * 235 / std::max(1, n - 1)));
        return out;
    }

    MTConfigData data;
    K7iniParser parser;
    std::unique_ptr<STDataModelSerial> edited;
    std::unique_ptr<STDataModelSerial> device;
    RecordingSink sink;
    std::unique_ptr<STDataIOSIPR> io;
    STDataMgrFacade mgr;
    RTDataMgrFacade rt{&data.getSymbolMgr()};
    TableEditorController::Grid3DCreator previous;
    wxFrame* frame = nullptr;
};

} // namespace table3dfields

using namespace table3dfields;

TEST_P(Table3DFieldTools, EveryToolComputesFromTheEcusValueAndRoundsOnceToTheFieldsStep)
{
    const std::vector<QuorTableDesc*> tables = views();
    ASSERT_FALSE(tables.empty());
    int offDigits = 0;
    for (QuorTableDesc* table : tables)
    {
        const Symbol* z = data.m_symbolMgr.getSymbol(table->zSTSymbol);
        const Symbol* xs = data.m_symbolMgr.getSymbol(table->xSTSymbol);
        const Symbol* ys = data.m_symbolMgr.getSymbol(table->ySTSymbol);
        ASSERT_TRUE(z && xs && ys) << table->name;
        const int rows = ys->m_shape[0];
        const int cols = xs->m_shape[0];
        const double unit = std::fabs(z->m_scale);
        table->smallCellStep = SmallCounts * unit;
        table->largeCellStep = LargeCounts * unit;

        // Varied cells with room for the large step; rising axes.
        const std::vector<int> inside = bytesInside(*z, int(LargeCounts) + 2);
        ASSERT_FALSE(inside.empty()) << table->name;
        std::vector<unsigned char> held;
        for (int i = 0; i < rows * cols; ++i)
            held.push_back(static_cast<unsigned char>(inside[(size_t(i) * 37 + 11) % inside.size()]));
        const std::vector<unsigned char> xBins = risingBins(*xs);
        const std::vector<unsigned char> yBins = risingBins(*ys);
        ASSERT_EQ(xBins.size(), size_t(cols));
        ASSERT_EQ(yBins.size(), size_t(rows));

        // Shown row r is the data row rows - 1 - r.
        const auto at = [&](int shownRow, int col) {
            return size_t(rows - 1 - shownRow) * size_t(cols) + size_t(col);
        };
        for (const ToolCase& t : Tools)
        {
            SCOPED_TRACE(std::string(table->name.utf8_str()) + " " + t.name);
            hold(*z, held);
            hold(*xs, xBins);
            hold(*ys, yBins);
            frame->GetSizer()->Clear(true);
            TableEditor* editor =
                TableEditor::newInstance(frame, table->name, &mgr, &rt, &data, nullptr, nullptr, nullptr);
            ASSERT_NE(editor, nullptr);
            frame->Layout();
            deliverPendingEvents();
            auto* view = dynamic_cast<TableEditor3D*>(editor->GetTable());
            ASSERT_NE(view, nullptr);
            ASSERT_EQ(view->GetNumberRows(), rows);
            view->SetCursorMovingMode(1);
            view->MoveCursorToPosition(wxPoint(1, 1));
            ASSERT_EQ(view->GetCursor(), wxPoint(1, 1));

            std::vector<std::set<int>> expected;
            for (unsigned char b : held)
                expected.push_back({b});
            const double v = valueOf(*z, held[at(1, 1)]);
            switch (t.tool)
            {
            case Tool::Step:
                expected[at(1, 1)] = nearestBytes(*z, v + t.counts * unit);
                view->RunCommand(t.command);
                break;
            case Tool::BlockStep:
                for (int r : {1, 2})
                    for (int c : {1, 2})
                        expected[at(r, c)] = nearestBytes(*z, valueOf(*z, held[at(r, c)]) + t.counts * unit);
                view->RunCommand("TABLE_EDITOR_3D_KEY_NAVIGATE_AND_HIGHLIGHT_RIGHT");
                view->RunCommand("TABLE_EDITOR_3D_KEY_NAVIGATE_AND_HIGHLIGHT_DOWN");
                view->RunCommand(t.command);
                break;
            case Tool::MoveAndCopy:
                expected[at(1, 2)] = {held[at(1, 1)]};
                view->RunCommand(t.command);
                break;
            case Tool::Interpolate: {
                // The block from shown (0, 0) to (2, 2) over the axes' values: each cell on the plane its
                // corners span.
                const auto x = [&](int c) { return valueOf(*xs, xBins[size_t(c)]); };
                const auto y = [&](int r) { return valueOf(*ys, yBins[size_t(rows - 1 - r)]); };
                const auto cell = [&](int r, int c) { return valueOf(*z, held[at(r, c)]); };
                for (int r = 0; r <= 2; ++r)
                    for (int c = 0; c <= 2; ++c)
                    {
                        const double tx = (x(c) - x(0)) / (x(2) - x(0));
                        const double ty = (y(r) - y(0)) / (y(2) - y(0));
                        const double plane = (1 - tx) * (1 - ty) * cell(0, 0) + tx * (1 - ty) * cell(0, 2) +
                                             (1 - tx) * ty * cell(2, 0) + tx * ty * cell(2, 2);
                        expected[at(r, c)] = nearestBytes(*z, plane);
                    }
                view->MoveCursorToPosition(wxPoint(0, 0));
                for (const char* move : {"TABLE_EDITOR_3D_KEY_NAVIGATE_AND_HIGHLIGHT_RIGHT",
                                         "TABLE_EDITOR_3D_KEY_NAVIGATE_AND_HIGHLIGHT_RIGHT",
                                         "TABLE_EDITOR_3D_KEY_NAVIGATE_AND_HIGHLIGHT_DOWN",
                                         "TABLE_EDITOR_3D_KEY_NAVIGATE_AND_HIGHLIGHT_DOWN"})
                    view->RunCommand(move);
                view->RunCommand(t.command);
                break;
            }
            case Tool::UndoAll:
                // Raised, then everything taken back: the ECU's bytes as they were.
                view->RunCommand("TABLE_EDITOR_3D_KEY_INC_LARGE");
                deliverPendingEvents();
                ASSERT_NE(ecuBytes(*z, held.size()), held);
                view->RunCommand(t.command);
                break;
            }
            deliverPendingEvents();

            const std::vector<unsigned char> bytes = ecuBytes(*z, held.size());
            for (size_t i = 0; i < bytes.size(); ++i)
                EXPECT_EQ(expected[i].count(bytes[i]), 1u)
                    << "cell " << i << " holds " << int(bytes[i]) << ", expected " << *expected[i].begin()
                    << " (ECU's " << int(held[i]) << ")";
            EXPECT_EQ(ecuBytes(*xs, xBins.size()), xBins);
            EXPECT_EQ(ecuBytes(*ys, yBins.size()), yBins);

            // The value line shows the cursor cell's value as the ECU now holds it, whole.
            const wxPoint cursor = view->GetCursor();
            const double now = valueOf(*z, bytes[at(cursor.y, cursor.x)]);
            const wxString line = view->ValueLineText(0);
            EXPECT_TRUE(readsAs(line.AfterLast('=').Strip(wxString::both), now)) << line << " for " << now;
            offDigits += readsAs(wxString::Format("%.*f", z->m_digits, now), now) ? 0 : 1;
            // A cell the tool changed to a value its digits cannot show is ringed; every other is not.
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                {
                    const size_t i = at(r, c);
                    const double value = valueOf(*z, bytes[i]);
                    const bool ringed =
                        bytes[i] != held[i] && !readsAs(wxString::Format("%.*f", z->m_digits, value), value);
                    EXPECT_EQ(view->IsCellMarked(r, c), ringed) << "shown cell " << r << "," << c;
                }
        }
    }
    EXPECT_GT(offDigits, 0) << "the tables hold values the digits shown cannot show";
}

INSTANTIATE_TEST_SUITE_P(Descriptions, Table3DFieldTools, ::testing::ValuesIn(Descriptions),
                         [](const ::testing::TestParamInfo<Description>& info) {
                             return std::string(info.param.name);
                         });
