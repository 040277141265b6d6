// Every tool of the curve editor over every curve field of the three shipped descriptions (1.2.23, 1.1.90,
// 1.1.89), each a single-byte array shown on a generated x axis, over ECU bytes whose values lie between
// the digits the field shows: typing, the four increments, interpolation and a dragged point each change
// the bytes the test computes from the ECU's own bytes and nothing else; a value the digits cannot show
// is shown whole, its point ringed.
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "editors/CurveEditor.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingSink.h"
#include "widgets/GaugeProperties.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace curvefields {

using Pos = CurveEditor::TextCtrlPos;

wxString descriptionPath(const char* relative)
{
    return wxString(QUOR_TEST_DATA_DIR).BeforeLast('/') + "/../../" + relative;
}

struct Description
{
    const char* name;
    const char* path;
    /// Whether its curve fields have steps finer than their digits (the older ones hold whole numbers).
    bool finerThanShown;
};

const Description Descriptions[] = {
    {"1_2_23", "compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini", true},
    {"1_1_90", "resources/sample/quorDesk-k7-1.1.90.ini", false},
    {"1_1_89", "tests/support/data/quorDesk-k7-1.1.89.ini", false},
};

/// The field's value of a raw byte, as the description defines it (scale and translate, or its formula).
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

/// Whether `text` reads back as `value`.
bool readsAs(const wxString& text, double value)
{
    double read = 0;
    return text.ToCDouble(&read) && std::fabs(read - value) <= 1e-9 * std::max(1.0, std::fabs(value));
}

enum class Tool
{
    Typed,
    IncreaseSmall,
    IncreaseLarge,
    DecreaseSmall,
    DecreaseLarge,
    Interpolated,
    Dragged,
};

struct ToolCase
{
    const char* name;
    Tool tool;
    int key;
    int sign;
    bool large;
};

const ToolCase Tools[] = {
    {"typed", Tool::Typed, 0, 0, false},       {"E", Tool::IncreaseSmall, 'E', 1, false},
    {"R", Tool::IncreaseLarge, 'R', 1, true},  {"W", Tool::DecreaseSmall, 'W', -1, false},
    {"Q", Tool::DecreaseLarge, 'Q', -1, true}, {"interpolate", Tool::Interpolated, 'I', 0, false},
    {"drag", Tool::Dragged, 0, 0, false},
};

/// Steps of the curve, in the field's own steps: the increments count whole field steps (0.7 of a
/// 0.1 field is seven of them).
constexpr int SmallCounts = 7;
constexpr int LargeCounts = 23;

class CurveFieldTools : public ::testing::TestWithParam<Description>
{
protected:
    CurveFieldTools() : parser(&data, nullptr)
    {
        parser.parse(descriptionPath(GetParam().path), true);
        edited = std::make_unique<STDataModelSerial>(data.m_symbolMgr.m_allSymbols, &data.m_vezaDescriptor);
        device = std::make_unique<STDataModelSerial>(data.m_symbolMgr.m_allSymbols, &data.m_vezaDescriptor);
        io = std::make_unique<STDataIOSIPR>(&sink, nullptr);
        mgr.setModel(edited.get());
        mgr.setDeviceModel(device.get());
        mgr.setInput(io.get());
        mgr.setLinkState(true, true);
        frame = new wxFrame(nullptr, wxID_ANY, "curve", wxPoint(0, 0), wxSize(760, 560));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    ~CurveFieldTools() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        mgr.UnregisterAll(false);
    }

    /// Every single-byte array of one row: the fields a curve shows.
    std::vector<const Symbol*> curveFields() const
    {
        std::vector<const Symbol*> out;
        for (const auto& entry : data.m_symbolMgr.m_allSymbols)
        {
            const Symbol* s = entry.second;
            if (s && s->m_order != 0 && s->isByteArray() && s->m_shape[0] >= 3 && s->m_shape[1] <= 1 &&
                s->m_expr.empty() && s->m_bitLo == -1)
                out.push_back(s);
        }
        return out;
    }

    /// A byte for each point, varied, whose value lies `room` field steps or more inside the limits: the
    /// most room of 25, 9 and 3 steps that the field's limits leave (0 where they leave none).
    std::vector<unsigned char> heldBytes(const Symbol& field, int& room) const
    {
        std::vector<int> inside;
        for (int steps : {LargeCounts + 2, SmallCounts + 2, 3})
        {
            room = steps;
            inside.clear();
            for (int raw = steps; raw <= 255 - steps; ++raw)
            {
                const double v = valueOf(field, raw);
                const double margin = steps * std::fabs(field.m_scale);
                if (v >= field.m_lo + margin && v <= field.m_hi - margin)
                    inside.push_back(raw);
            }
            if (!inside.empty())
                break;
        }
        if (inside.empty())
            room = 0;
        std::vector<unsigned char> bytes;
        for (int i = 0; i < field.m_shape[0]; ++i)
            bytes.push_back(
                inside.empty() ? 0 : static_cast<unsigned char>(inside[(i * 37 + 11) % inside.size()]));
        return bytes;
    }

    QuorCurveDialogDesc* curveOf(const Symbol& field)
    {
        auto* c = new QuorCurveDialogDesc();
        c->name = "curve_" + field.getName();
        c->title = c->name;
        c->xBinSymbol = "SEQUENCE";
        c->yBinSymbol = field.getName();
        c->xMin = 0;
        c->xMax = field.m_shape[0] - 1;
        c->xPointCount = field.m_shape[0];
        c->yMin = field.m_lo;
        c->yMax = field.m_hi;
        c->yPointCount = 5;
        c->xFormat = "%.0f";
        c->yFormat = "%.0f";
        const double unit = std::fabs(field.m_scale);
        c->ySteps[0] = SmallCounts * unit;
        c->ySteps[1] = LargeCounts * unit;
        data.m_curveEditors[c->name] = c;
        return c;
    }

    CurveEditor* open(QuorCurveDialogDesc* curve)
    {
        GaugeProperties record;
        record.m_symbolName = curve->name;
        record.m_width = 740;
        record.m_height = 540;
        auto* editor = new CurveEditor(frame, wxID_ANY, curve, &data.m_symbolMgr, nullptr, nullptr, record);
        editor->GetEcuUpdateTimer().Stop();
        editor->init(&mgr, nullptr, &data.m_curveEditors);
        editor->updateData(true);
        frame->GetSizer()->Add(editor, 1, wxEXPAND);
        frame->Layout();
        deliverPendingEvents();
        return editor;
    }

    void hold(const Symbol& field, const std::vector<unsigned char>& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            edited->getRawBuffer(field.m_pageNo)[field.m_offset + int(i)] = bytes[i];
            device->getRawBuffer(field.m_pageNo)[field.m_offset + int(i)] = bytes[i];
        }
    }
    std::vector<unsigned char> ecuBytes(const Symbol& field)
    {
        const unsigned char* page = edited->getRawBuffer(field.m_pageNo);
        return std::vector<unsigned char>(page + field.m_offset, page + field.m_offset + field.m_shape[0]);
    }

    MTConfigData data;
    K7iniParser parser;
    std::unique_ptr<STDataModelSerial> edited;
    std::unique_ptr<STDataModelSerial> device;
    RecordingSink sink;
    std::unique_ptr<STDataIOSIPR> io;
    STDataMgrFacade mgr;
    wxFrame* frame = nullptr;
};

void key(CurveEditor* editor, const Pos& cell, int code)
{
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP})
    {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.SetId(editor->GetCell(cell)->GetId());
        event.SetEventObject(editor->GetCell(cell));
        editor->GetCell(cell)->GetEventHandler()->ProcessEvent(event);
    }
}

void click(CurveEditor* editor, const Pos& cell, bool shift = false)
{
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    event.m_shiftDown = shift;
    event.SetId(editor->GetCell(cell)->GetId());
    event.SetEventObject(editor->GetCell(cell));
    editor->GetCell(cell)->GetEventHandler()->ProcessEvent(event);
}

void enter(CurveEditor* editor, const Pos& cell, const wxString& text)
{
    editor->GetCell(cell)->SetValue(text);
    wxCommandEvent event(wxEVT_TEXT_ENTER, editor->GetCell(cell)->GetId());
    event.SetEventObject(editor->GetCell(cell));
    editor->GetCell(cell)->GetEventHandler()->ProcessEvent(event);
}

TEST_P(CurveFieldTools, EveryToolComputesFromTheEcusValueAndRoundsOnceToTheFieldsStep)
{
    const std::vector<const Symbol*> fields = curveFields();
    ASSERT_FALSE(fields.empty());
    int offDigits = 0;
    int run = 0, leftOut = 0;
    for (const Symbol* field : fields)
    {
        QuorCurveDialogDesc* curve = curveOf(*field);
        int room = 0;
        const std::vector<unsigned char> held = heldBytes(*field, room);
        // A field whose limits hold no byte with room for a tool's steps is left out of that tool.
        const auto fits = [room](const ToolCase& t) {
            switch (t.tool)
            {
            case Tool::IncreaseSmall:
            case Tool::DecreaseSmall:
                return room > SmallCounts;
            case Tool::IncreaseLarge:
            case Tool::DecreaseLarge:
                return room > LargeCounts;
            case Tool::Interpolated:
                return room > 0;
            default:
                return room > 2;
            }
        };
        const int n = field->m_shape[0];
        const unsigned row = 1;
        for (const ToolCase& t : Tools)
        {
            if (!fits(t))
            {
                ++leftOut;
                continue;
            }
            ++run;
            SCOPED_TRACE(std::string(field->getName().utf8_str()) + " " + t.name);
            hold(*field, held);
            frame->GetSizer()->Clear(true);
            CurveEditor* e = open(curve);
            ASSERT_EQ(e->GetPointCount(), unsigned(n));

            // What the ECU's bytes say the tool must leave in each byte (the others stay).
            std::vector<std::set<int>> expected{size_t(n)};
            for (int i = 0; i < n; ++i)
                expected[size_t(i)] = {held[size_t(i)]};
            const double v = valueOf(*field, held[row]);
            const double unit = std::fabs(field->m_scale);
            switch (t.tool)
            {
            case Tool::Typed: {
                // Between the field's steps and off the digits shown: the nearest step is taken.
                const double typed = valueOf(*field, held[row] + 1) + 0.3 * field->m_scale;
                expected[row] = nearestBytes(*field, typed);
                click(e, {1, row});
                enter(e, {1, row}, wxString::FromCDouble(typed, 6));
                break;
            }
            case Tool::IncreaseSmall:
            case Tool::IncreaseLarge:
            case Tool::DecreaseSmall:
            case Tool::DecreaseLarge: {
                const double step = (t.large ? LargeCounts : SmallCounts) * unit;
                expected[row] = nearestBytes(*field, v + t.sign * step);
                click(e, {1, row});
                key(e, {1, row}, t.key);
                break;
            }
            case Tool::Interpolated: {
                const double first = valueOf(*field, held[0]);
                const double last = valueOf(*field, held[size_t(n - 1)]);
                for (int i = 1; i < n - 1; ++i)
                    expected[size_t(i)] = nearestBytes(*field, first + (last - first) * i / (n - 1));
                click(e, {1, 0});
                click(e, {1, unsigned(n - 1)}, true);
                key(e, {1, unsigned(n - 1)}, 'I');
                break;
            }
            case Tool::Dragged: {
                const double to = v + 2.3 * field->m_scale;
                expected[row] = nearestBytes(*field, to);
                click(e, {1, row});
                agg_graph_control::Point moved;
                moved.index = int(row);
                moved.x = e->getViewerPoint(row).x;
                moved.y = to;
                e->onPointMoved(moved);
                e->onPointDropped();
                break;
            }
            }
            e->flushEcuUpdateRequests();

            const std::vector<unsigned char> bytes = ecuBytes(*field);
            for (int i = 0; i < n; ++i)
            {
                EXPECT_EQ(expected[size_t(i)].count(bytes[size_t(i)]), 1u)
                    << "point " << i << " holds " << int(bytes[size_t(i)]) << ", expected "
                    << *expected[size_t(i)].begin() << " (ECU's " << int(held[size_t(i)]) << ")";
                if (expected[size_t(i)].count(held[size_t(i)]))
                    continue;
                // A changed point shows the value the ECU now holds: to the digits where they show it,
                // else whole, and ringed.
                const double now = valueOf(*field, bytes[size_t(i)]);
                const wxString text = e->GetCell({1, unsigned(i)})->GetValue();
                const wxString atDigits = wxString::Format("%.*f", field->m_digits, now);
                const bool shows = readsAs(atDigits, now);
                EXPECT_TRUE(readsAs(text, now)) << "point " << i << " shows " << text << " for " << now;
                EXPECT_EQ(e->GetGraph()->isPointMarked(unsigned(i)), !shows) << "point " << i;
                EXPECT_DOUBLE_EQ(e->GetGraph()->m_points[size_t(i)].y, e->getViewerPoint(unsigned(i)).y);
                offDigits += shows ? 0 : 1;
            }
        }
    }
    // The descriptions' fields hold values the digits shown cannot show (quarter degrees shown whole).
    EXPECT_EQ(offDigits > 0, GetParam().finerThanShown);
    EXPECT_GT(run, leftOut);
    std::cout << fields.size() << " curve fields, " << run << " tool cases, " << leftOut << " left out, "
              << offDigits << " points changed off the digits\n";
}

INSTANTIATE_TEST_SUITE_P(Descriptions, CurveFieldTools, ::testing::ValuesIn(Descriptions),
                         [](const ::testing::TestParamInfo<Description>& info) {
                             return std::string(info.param.name);
                         });

} // namespace curvefields
