// The control extensions in real windows: sorting a report list, the key-combination box driven by
// synthesized keys, mouse forwarding of the static text, the pulsing gauge and the JSON helpers.
#include "firstwindows/ControlExtensions.h"
#include "firstwindows/wxJSONHelper.h"
#include "firstwindows/wxListCtrlHelper.h"
#include "hotkeys/wxTextCtrlHotKey.h"

#include "common/EditorEvents.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/panel.h>

#include <memory>
#include <vector>

namespace {

struct FrameFixture
{
    FrameFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(400, 300));
        panel = new wxPanel(frame);
    }
    ~FrameFixture() { frame->Destroy(); }
    wxFrame* frame;
    wxPanel* panel;
};

std::vector<wxString> columnTexts(wxListCtrl* list, int column)
{
    std::vector<wxString> out;
    for (long row = 0; row < list->GetItemCount(); ++row)
        out.push_back(wxListCtrlHelper::GetCellLabel(list, row, column));
    return out;
}

wxListCtrl* filledList(wxWindow* parent, const std::vector<std::vector<wxString>>& rows)
{
    auto* list = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 200), wxLC_REPORT);
    for (int col = 0; col < 3; ++col)
        list->AppendColumn(wxString::Format("c%d", col));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const long row = list->InsertItem(static_cast<long>(i), rows[i][0]);
        for (int col = 1; col < 3; ++col)
            list->SetItem(row, col, rows[i][col]);
        // The item data names the record behind the row: its first cell's original position + 100.
        list->SetItemData(row, static_cast<long>(100 + i));
    }
    return list;
}

} // namespace

TEST(ListCtrlHelper, SortingOrdersRowsAndEachRowKeepsItsItemData)
{
    struct Case
    {
        const char* what;
        int column;
        bool ascending;
        int type;
        std::vector<wxString> expected; // column 0 after the sort
    };
    // Rows: firmware texts in column 0, numbers in column 1, words in column 2.
    const std::vector<std::vector<wxString>> rows = {
        {"1.1.9", "10", "beta"}, {"k7_1.1.10", "9", "Alpha"}, {"1.2.0", "100", "gamma"}};
    const Case cases[] = {
        {"firmware descending",
         0,
         false,
         wxListCtrlHelper::CT_FIRMWARE_VERSION,
         {"k7_1.1.10", "1.2.0", "1.1.9"}},
        {"firmware ascending",
         0,
         true,
         wxListCtrlHelper::CT_FIRMWARE_VERSION,
         {"1.1.9", "1.2.0", "k7_1.1.10"}},
        {"number ascending", 1, true, wxListCtrlHelper::CT_NUMBER, {"k7_1.1.10", "1.1.9", "1.2.0"}},
        {"number descending", 1, false, wxListCtrlHelper::CT_NUMBER, {"1.2.0", "1.1.9", "k7_1.1.10"}},
        {"text ignores case", 2, true, wxListCtrlHelper::CT_TEXT, {"k7_1.1.10", "1.1.9", "1.2.0"}},
        {"unknown type is text", 2, false, 7, {"1.2.0", "1.1.9", "k7_1.1.10"}},
        {"column 3 keeps the order", 3, true, wxListCtrlHelper::CT_TEXT, {"1.1.9", "k7_1.1.10", "1.2.0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FrameFixture f;
        wxListCtrl* list = filledList(f.panel, rows);
        wxListCtrlHelper::SortColoumData(list, c.column, c.ascending, c.type);
        EXPECT_EQ(columnTexts(list, 0), c.expected);
        ASSERT_EQ(list->GetItemCount(), 3);
        for (long row = 0; row < 3; ++row)
        {
            // Every row still leads to its own record, with all of its cells.
            const wxString first = wxListCtrlHelper::GetCellLabel(list, row, 0);
            size_t original = 0;
            while (rows[original][0] != first)
                ++original;
            bool ok = false;
            EXPECT_EQ(wxListCtrlHelper::GetCellData(list, row, 0, &ok), static_cast<long>(100 + original));
            EXPECT_TRUE(ok);
            EXPECT_EQ(wxListCtrlHelper::GetCellLabel(list, row, 2), rows[original][2]);
        }
    }
}

TEST(ListCtrlHelper, CellsOutsideTheListReadAsNothing)
{
    FrameFixture f;
    wxListCtrl* list = filledList(f.panel, {{"a", "b", "c"}});
    const std::pair<long, int> outside[] = {{-1, 0}, {1, 0}, {0, 3}, {0, -1}};
    for (const auto& cell : outside)
    {
        bool ok = true;
        EXPECT_EQ(wxListCtrlHelper::GetCellLabel(list, cell.first, cell.second, &ok), "");
        EXPECT_FALSE(ok);
        ok = true;
        EXPECT_EQ(wxListCtrlHelper::GetCellData(list, cell.first, cell.second, &ok), 0);
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(wxListCtrlHelper::GetCellLabel(nullptr, 0, 0), "");
}

namespace {
struct CodeRecorder : ObserverBase
{
    void notify(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

void sendKey(wxWindow* target, wxEventType type, int code, bool ctrl = false, bool shift = false,
             bool alt = false)
{
    wxKeyEvent key(type);
    key.m_keyCode = code;
    key.m_controlDown = ctrl;
    key.m_shiftDown = shift;
    key.m_altDown = alt;
    key.SetEventObject(target);
    key.SetId(target->GetId());
    target->GetEventHandler()->ProcessEvent(key);
}
} // namespace

TEST(TextCtrlHotKey, ShowsTheCombinationAndTellsWhetherItWasComplete)
{
    struct Press
    {
        const char* what;
        int code;
        bool ctrl, shift, alt;
        wxString shown;
        int notified;
    };
    const Press presses[] = {
        {"control and a letter", 'A', true, false, false, "Ctrl+A", wxTextCtrlHotKey::NOTIFY_COMPLETE},
        {"all modifiers and a function key", WXK_F5, true, true, true, "Ctrl+Alt+Shift+F5",
         wxTextCtrlHotKey::NOTIFY_COMPLETE},
        {"numeric keypad key", WXK_NUMPAD_ENTER, false, false, false, "NumPad Enter",
         wxTextCtrlHotKey::NOTIFY_COMPLETE},
        {"control alone", WXK_CONTROL, true, false, false, "", wxTextCtrlHotKey::NOTIFY_INCOMPLETE},
        {"shift alone", WXK_SHIFT, false, true, false, "", wxTextCtrlHotKey::NOTIFY_INCOMPLETE},
    };
    for (const Press& p : presses)
    {
        SCOPED_TRACE(p.what);
        FrameFixture f;
        auto* box = new wxTextCtrlHotKey(f.panel, 4711, "Ctrl+X");
        CodeRecorder observer;
        box->m_observers.Add(&observer);
        int changedEvents = 0;
        f.panel->Bind(EditorValueChangedEvent, [&](wxCommandEvent& e) {
            if (e.GetId() == 4711)
                ++changedEvents;
        });

        sendKey(box, wxEVT_KEY_DOWN, p.code, p.ctrl, p.shift, p.alt);
        // While held, the combination (or the modifiers alone) shows.
        if (!p.shown.empty())
        {
            EXPECT_EQ(box->GetValue(), p.shown);
        }
        sendKey(box, wxEVT_KEY_UP, p.code, p.ctrl, p.shift, p.alt);
        EXPECT_EQ(box->GetValue(), p.shown);
        EXPECT_EQ(observer.codes, std::vector<int>{p.notified});
        EXPECT_TRUE(runEventLoopUntil([&] { return changedEvents == 1; }, 20000));
        EXPECT_EQ(box->IsContentModified(), !p.shown.empty());
        box->m_observers.Empty();
    }
}

TEST(TextCtrlHotKey, TypedCharactersNeverReachTheBox)
{
    FrameFixture f;
    auto* box = new wxTextCtrlHotKey(f.panel, wxID_ANY);
    sendKey(box, wxEVT_KEY_DOWN, 'Q');
    sendKey(box, wxEVT_CHAR, 'q');
    sendKey(box, wxEVT_KEY_UP, 'Q');
    EXPECT_EQ(box->GetValue(), "Q");
}

TEST(StaticTextEx, MouseEventsReachTheParentInItsCoordinates)
{
    const wxEventType types[] = {wxEVT_LEFT_DOWN,   wxEVT_LEFT_UP,     wxEVT_LEFT_DCLICK,  wxEVT_RIGHT_DOWN,
                                 wxEVT_MIDDLE_DOWN, wxEVT_MOTION,      wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
                                 wxEVT_MOUSEWHEEL,  wxEVT_RIGHT_DCLICK};
    FrameFixture f;
    auto* text = new wxStaticTextEx(f.panel, wxID_ANY, "status", wxPoint(30, 40));
    std::vector<std::pair<wxEventType, wxPoint>> seen;
    for (wxEventType type : types)
        f.panel->Bind(wxEventTypeTag<wxMouseEvent>(type),
                      [&](wxMouseEvent& e) { seen.emplace_back(e.GetEventType(), e.GetPosition()); });
    for (wxEventType type : types)
    {
        wxMouseEvent mouse(type);
        mouse.m_x = 5;
        mouse.m_y = 6;
        mouse.SetEventObject(text);
        text->GetEventHandler()->ProcessEvent(mouse);
    }
    ASSERT_EQ(seen.size(), std::size(types));
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i].first, types[i]);
        EXPECT_EQ(seen[i].second, wxPoint(35, 46));
    }
}

namespace {
class CountingGauge : public wxGaugeEx
{
public:
    using wxGaugeEx::wxGaugeEx;
    void Pulse() override
    {
        ++pulses;
        wxGaugeEx::Pulse();
    }
    int pulses = 0;
};
} // namespace

TEST(GaugeEx, PulsesWhileItsTimerRuns)
{
    FrameFixture f;
    auto* gauge = new CountingGauge(f.panel, wxID_ANY, 100);
    gauge->StartContinuouslyPulse(50);
    EXPECT_TRUE(gauge->IsPulsing());
    EXPECT_TRUE(runEventLoopUntil([&] { return gauge->pulses >= 3; }, 20000));
    gauge->StopContinuouslyPulse();
    EXPECT_FALSE(gauge->IsPulsing());
}

TEST(BitmapLayer, DepthAndNameAsGiven)
{
    wxBitmapLayer plain;
    EXPECT_EQ(plain.GetLayerDepth(), 0);
    EXPECT_EQ(plain.GetName(), "");
    wxBitmapLayer named("glow", -3);
    EXPECT_EQ(named.GetLayerDepth(), -3);
    EXPECT_EQ(named.GetName(), "glow");
    wxLogNull quiet;
    wxBitmapLayer missing(5, "/nonexistent/icon.png", "base", wxBITMAP_TYPE_PNG);
    EXPECT_FALSE(missing.IsOk());
    EXPECT_EQ(missing.GetLayerDepth(), 5);
}

TEST(JSONHelper, ArraysBecomeTextListsAndOtherValuesNone)
{
    EXPECT_TRUE((wxJSONHelper::getAsArray<wxArrayString, wxString>(nlohmann::json::object()).empty()));
    EXPECT_TRUE((wxJSONHelper::getAsArray<wxArrayString, wxString>(nlohmann::json("text")).empty()));
    const wxArrayString list =
        wxJSONHelper::getAsArray<wxArrayString, wxString>(nlohmann::json::parse(R"(["engine", 7, true])"));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], "engine");
    EXPECT_EQ(list[1], "7");
    EXPECT_EQ(list[2], "true");
}

TEST(JSONHelper, PropertyValuesBecomeJSONByTheirType)
{
    Int2IntHash ints;
    ints[3] = 30;
    wxVariantArray array;
    array.Add(wxVariant(2.5));
    array.Add(wxVariant("x"));
    wxVariantHash inner;
    inner["flag"] = wxVariant(true);
    wxVariantHash bag;
    bag["ints"] << ints;
    bag["array"] << array;
    bag["inner"] << inner;
    bag["count"] = wxVariant(42L);
    bag["when"] = wxVariant(wxDateTime(1, wxDateTime::Jan, 2020));
    const nlohmann::json json = wxJSONHelper::FormatJSON(bag);
    EXPECT_EQ(json["ints"], nlohmann::json::parse(R"({"3": 30})"));
    EXPECT_EQ(json["array"], nlohmann::json::parse(R"([2.5, "x"])"));
    EXPECT_EQ(json["inner"]["flag"], true);
    EXPECT_EQ(json["count"], 42);
    EXPECT_TRUE(json["when"].is_string());
}
