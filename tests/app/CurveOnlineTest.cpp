// A curve of quarter degrees shown in whole degrees, opened from the description's menu in the started
// program online on the simulated ECU: a value typed between the digits shown, an increase and a point
// dragged each reach the ECU's RAM as the byte computed from the ECU's own byte; the typed value is shown
// whole until written, its point ringed.
#include "editors/CurveEditor.h"
#include "tests/app/OnlineStart.h"

#include <cmath>
#include <vector>

using namespace mainframetest;

namespace {

/// Page 0: eight engine speeds in hundreds, eight advances in quarter degrees shown whole.
const char* const CurveConstants = R"(advanceRpmBins = array, U08, 0, [8], "rpm", 100, 0, 0, 25500, 0
advanceCurve = array, U08, 8, [8], "deg", 0.25, 0, 0, 63.75, 0

[CurveEditor]
curve = advanceCurveEditor, "Advance Curve"
columnLabel = "RPM", "Advance"
xAxis = 0, 8000, 9, "%.0f"
yAxis = 0, 60, 7, "%.0f"
xBins = advanceRpmBins, rpm
yBins = advanceCurve
yBinsSteps = 1, 5

[Menu]
menu = "&Tables"
subMenu = advanceCurveEditor, "Advance Curve"
)";

constexpr double Quarter = 0.25;
constexpr int CurveOffset = 8;

class CurveOnline : public OnlineStart
{
protected:
    CurveOnline() : OnlineStart("sim_car")
    {
        std::vector<unsigned char> page(32, 0);
        for (int i = 0; i < 8; ++i)
            page[size_t(i)] = static_cast<unsigned char>(10 * (i + 1));
        // Advances off the whole degrees: 11.25, 41.25, 23.75 ...
        const unsigned char advances[8] = {0x28, 0x2D, 0xA5, 0x5F, 0x31, 0x47, 0x66, 0x8B};
        std::copy(advances, advances + 8, page.begin() + CurveOffset);
        servePageZero(page, CurveConstants);
        held.assign(page.begin() + CurveOffset, page.begin() + CurveOffset + 8);
    }

    static CurveEditor* shownCurve()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (top->IsShown())
                if (auto* editor = findIn<CurveEditor>(top))
                    return editor;
        return nullptr;
    }
    static void click(CurveEditor* editor, unsigned row)
    {
        wxTextCtrl* cell = editor->GetCell({1, row});
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetId(cell->GetId());
        click.SetEventObject(cell);
        cell->GetEventHandler()->ProcessEvent(click);
    }
    void enter(CurveEditor* editor, unsigned row, const wxString& text)
    {
        click(editor, row);
        wxTextCtrl* cell = editor->GetCell({1, row});
        cell->SetValue(text);
        wxCommandEvent event(wxEVT_TEXT_ENTER, cell->GetId());
        event.SetEventObject(cell);
        cell->GetEventHandler()->ProcessEvent(event);
    }
    void press(CurveEditor* editor, unsigned row, int code)
    {
        click(editor, row);
        wxTextCtrl* cell = editor->GetCell({1, row});
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP})
        {
            wxKeyEvent key(type);
            key.m_keyCode = code;
            key.SetId(cell->GetId());
            key.SetEventObject(cell);
            cell->GetEventHandler()->ProcessEvent(key);
        }
    }
    /// The ECU's RAM byte of the curve's point `row`, as the simulated ECU holds it.
    int ecuByte(unsigned row) { return ecu.pageRam(0)[size_t(CurveOffset) + row]; }
    /// Waits (30 s at most) until the ECU's RAM holds `value` at point `row`.
    bool untilEcuHolds(unsigned row, int value)
    {
        return runEventLoopUntil([&] { return ecuByte(row) == value; }, 30000);
    }

    std::vector<unsigned char> held;
};

} // namespace

TEST_F(CurveOnline, ValuesBetweenTheDigitsShownReachTheEcuToTheFieldsStep)
{
    MainFrame* frame = startUntilOnline(holding(0, CurveOffset + 1, 0x2D));
    ASSERT_NE(frame, nullptr);
    const int entry = frame->GetMenuBar()->FindMenuItem("Tables", "Advance Curve");
    ASSERT_NE(entry, wxNOT_FOUND);
    wxCommandEvent choose(wxEVT_MENU, entry);
    choose.SetEventObject(frame);
    frame->ProcessWindowEvent(choose);
    CurveEditor* editor = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return (editor = shownCurve()) != nullptr; }, 30000));
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return editor->GetCell({1, 1})->GetValue() == "11";
        },
        30000))
        << "the ECU's 11.25 is drawn to the whole degrees shown";

    // 10.25 typed over the 10 shown for the ECU's 10.0: the ECU takes 10.25.
    // Until it is written it shows whole; then, as the ECU holds it, to the digits, its point ringed.
    enter(editor, 0, "10.25");
    EXPECT_EQ(editor->GetCell({1, 0})->GetValue(), "10.25");
    EXPECT_TRUE(editor->GetGraph()->isPointMarked(0));
    const int typed = int(std::lround(10.25 / Quarter));
    EXPECT_TRUE(untilEcuHolds(0, typed)) << "the ECU holds " << ecuByte(0);
    EXPECT_TRUE(editor->GetGraph()->isPointMarked(0));

    // Increase by one degree from the ECU's 41.25 (shown 41).
    const int raised = int(std::lround((held[2] * Quarter + 1.0) / Quarter));
    press(editor, 2, 'E');
    EXPECT_TRUE(untilEcuHolds(2, raised)) << "the ECU holds " << ecuByte(2) << ", not " << raised;

    // A point dragged to 24.6 from the ECU's 23.75: the ECU takes the nearest quarter, 24.5.
    agg_graph_control::Point moved;
    moved.index = 3;
    moved.x = editor->getViewerPoint(3).x;
    moved.y = 24.6;
    editor->onPointMoved(moved);
    editor->onPointDropped();
    const int dragged = int(std::lround(24.6 / Quarter));
    EXPECT_EQ(dragged, 98);
    EXPECT_TRUE(untilEcuHolds(3, dragged)) << "the ECU holds " << ecuByte(3);

    // Nothing else moved.
    for (unsigned row : {1u, 4u, 5u, 6u, 7u})
        EXPECT_EQ(ecuByte(row), held[row]) << "point " << row;
}
