// The value selector and the realtime test grid as real windows, the grid fed by the real realtime
// manager.
#include "data/RTDataMgr.h"
#include "tests/support/EventLoop.h"
#include "widgets/gauges/GaugeValueSelector.h"
#include "widgets/gauges/QuorGridWidget.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/listbox.h>

#include <vector>

namespace {
class RecordingViewer : public RTDataViewerBase
{
public:
    void SetValue(double) override {}
    void refresh(DoubleHash*) override {}
    void require() override {}
    void unregisterSymbols() override {}
    void SetValueIdx(int index) override { chosen.push_back(index); }
    std::vector<int> chosen;
};

int count(const RTDataMgrBase& manager, const wxString& name)
{
    const auto it = manager.getCounts().find(name);
    return it == manager.getCounts().end() ? 0 : it->second;
}

void click(wxWindow* target, wxEventType type, long id, int selection = -1)
{
    wxCommandEvent event(type, static_cast<int>(id));
    event.SetEventObject(target);
    event.SetInt(selection);
    target->GetEventHandler()->ProcessEvent(event);
}
} // namespace

TEST(GaugeValueSelectorTest, AddItemsGoOnTopInTheirOrder)
{
    auto* selector = new GaugeValueSelector(nullptr, wxID_ANY);
    selector->AddItems(wxArrayString(1, wxString("c")));
    wxArrayString ab;
    ab.Add("a");
    ab.Add("b");
    selector->AddItems(ab);
    const wxArrayString shown = selector->GetList()->GetStrings();
    ASSERT_EQ(shown.GetCount(), 3u);
    EXPECT_EQ(shown[0], "a");
    EXPECT_EQ(shown[1], "b");
    EXPECT_EQ(shown[2], "c");
    EXPECT_FALSE(selector->IsShown());
    selector->Clear();
    EXPECT_EQ(selector->GetList()->GetCount(), 0u);
    selector->Destroy();
}

TEST(GaugeValueSelectorTest, ChoicesReachTheViewerAndHideTheFrame)
{
    auto* selector = new GaugeValueSelector(nullptr, wxID_ANY);
    wxArrayString items;
    for (const char* text : {"rpm", "map", "coolant"})
        items.Add(text);
    selector->AddItems(items);

    struct Case
    {
        const char* what;
        bool withViewer;
        int select; // -1: nothing selected
        long button;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"OK without a selection", true, -1, GaugeValueSelector::ID_BUTTON1, {-1}},
        {"OK with the second entry", true, 1, GaugeValueSelector::ID_BUTTON1, {1}},
        {"a click on an entry", true, 2, GaugeValueSelector::ID_LISTBOX1, {2}},
        {"Cancel", true, 1, GaugeValueSelector::ID_BUTTON2, {}},
        {"OK without a viewer", false, 1, GaugeValueSelector::ID_BUTTON1, {}},
    };
    for (const Case& c : cases)
    {
        RecordingViewer viewer;
        selector->SetRTDataViewer(nullptr);
        selector->ResizeAndShow(true);
        // The window system may show a top-level window a little later; the list taking the focus
        // meanwhile may select an entry by itself, so the viewer is bound once the frame is up.
        ASSERT_TRUE(runEventLoopUntil([&] { return selector->IsShown(); }, 20000)) << c.what;
        selector->SetRTDataViewer(c.withViewer ? &viewer : nullptr);
        if (c.select < 0)
            selector->GetList()->SetSelection(wxNOT_FOUND);
        else
            selector->GetList()->SetSelection(c.select);
        click(selector, c.button == GaugeValueSelector::ID_LISTBOX1 ? wxEVT_LISTBOX : wxEVT_BUTTON, c.button,
              c.select);
        EXPECT_EQ(viewer.chosen, c.expected) << c.what;
        EXPECT_FALSE(selector->IsShown()) << c.what;
    }
    selector->SetRTDataViewer(nullptr);
    selector->Destroy();
}

TEST(QuorGridWidgetTest, RealtimeValuesFillTheirRowsAndRegistrationFollowsTheManager)
{
    RTDataMgrFacade manager;
    auto* grid = new QuorGridWidget(nullptr, wxID_ANY);
    ASSERT_EQ(grid->GetGrid()->GetNumberRows(), 40);
    EXPECT_EQ(grid->GetGrid()->GetRowLabelValue(39), "39");
    EXPECT_EQ(grid->GetGrid()->GetCellValue(1, 1), "1");
    grid->Show();
    manager.RegisterViewer(grid);
    grid->m_mgr = &manager;
    manager.requireChanged();
    manager.getRequiredSymbols();
    EXPECT_TRUE(grid->IsRegistered());
    EXPECT_EQ(count(manager, "7"), 1);

    // A second require without an unregister in between registers nothing more.
    grid->require();
    EXPECT_EQ(count(manager, "7"), 1);

    manager.getValueTable()["7"] = 12.345;
    manager.getValueTable()["0"] = -3.06;
    manager.getValueTable()["40"] = 5;
    manager.getValueTable()["rpm"] = 5;
    // A name the table lacks leaves its row as it is.
    manager.getValueTable().erase("8");
    grid->GetGrid()->SetCellValue(8, 0, "kept");
    manager.notifyViewers();
    EXPECT_EQ(grid->GetGrid()->GetCellValue(7, 0), "12.3");
    EXPECT_EQ(grid->GetGrid()->GetCellValue(0, 0), "-3.1");
    EXPECT_EQ(grid->GetGrid()->GetCellValue(8, 0), "kept");
    EXPECT_EQ(grid->GetGrid()->GetCellValue(1, 1), "1");

    grid->unregisterSymbols();
    EXPECT_FALSE(grid->IsRegistered());
    grid->require();
    EXPECT_TRUE(grid->IsRegistered());
    grid->test();
    EXPECT_EQ(grid->GetGrid()->GetCellValue(1, 1), "test");

    // Destroying the grid takes it out of the manager, so the next pass reaches no freed viewer.
    delete grid;
    manager.getValueTable()["7"] = 1;
    manager.notifyViewers();
    EXPECT_EQ(count(manager, "7"), 0);
}
