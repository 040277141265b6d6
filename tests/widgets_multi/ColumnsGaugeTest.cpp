// The columns gauge made by the real factory over the real descriptor store and fed through the real
// realtime pipeline: column places and fills, the change test that decides repaints, the averages and
// their bounded history, cylinder titles, number texts and refused formats, the profile menu and the
// reference picture.
#include "widgets/multi/ColumnsGauge.h"

#include "common/QuorException.h"
#include "controls/ControlNullEx.h"
#include "data/CylinderOrders.h"
#include "descriptors/MultiSymbolGaugeDesc.h"
#include "descriptors/ui/MultiGaugeDescEditor.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/widgets_multi/MultiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/menu.h>

using namespace multitest;

namespace {

class ColumnsGaugeTest : public ::testing::Test
{
protected:
    ColumnsGauge* make(const wxString& desc, const wxRect& rect = wxRect(10, 10, 300, 200))
    {
        return world.make<ColumnsGauge>(13, desc, rect);
    }
    void setting(const wxString& key, long value)
    {
        ConfigHelper2::getConfig(0)->write("/ColumnsGauge/" + key, static_cast<int>(value));
    }

    MultiWorld world;
};

wxString title(ColumnsGauge* g, const wxString& name)
{
    return g->GetSymbolProps().find(name)->second.find(CGP_TITLE)->second.GetString();
}

} // namespace

TEST_F(ColumnsGaugeTest, FourColumnsShareThreeHundredPixels)
{
    const int id = world.addProfile("Engine", {{"rpm", ""}, {"map", ""}, {"coolant", ""}, {"rpm", "again"}});
    ColumnsGauge* g = make(wxString::Format("%d", id));
    ASSERT_TRUE(g);
    ASSERT_EQ(wxSize(300, 200), g->GetClientSize());
    EXPECT_EQ(id, g->GetProfileId());
    EXPECT_DOUBLE_EQ(73.25, g->CalcColWidth(4));
    EXPECT_DOUBLE_EQ(0.0, g->CalcColWidth(0));
    // The columns area keeps a band for the limit labels above and below.
    const wxRealRect plot = g->GetPlotRect();
    EXPECT_DOUBLE_EQ(0.5, plot.x);
    EXPECT_GT(plot.y, 1.0);
    EXPECT_DOUBLE_EQ(299.0, plot.width);

    const std::pair<const char*, long> places[] = {{"map", 76}, {"coolant", 150}};
    for (const auto& place : places)
    {
        const wxVariantIntHash& props = g->GetSymbolProps().find(place.first)->second;
        EXPECT_EQ(place.second, props.find(CGP_COLUMN_X)->second.GetLong()) << place.first;
        wxBitmap* column = ColumnsGauge::GetBitmap(props, CGP_COLUMN_BITMAP);
        ASSERT_TRUE(column) << place.first;
        EXPECT_EQ(74, column->GetWidth());
        EXPECT_EQ(static_cast<int>(std::ceil(plot.height - 2)), column->GetHeight());
        EXPECT_TRUE(ColumnsGauge::GetBitmap(props, CGP_VALUE_BITMAP)) << "a full redraw renders every value";
    }
    // rpm is listed twice: one cache entry, the place of its last row.
    EXPECT_EQ(224, g->GetSymbolProps().find("rpm")->second.find(CGP_COLUMN_X)->second.GetLong());
    // Titles: the row's own, else the symbol index's.
    EXPECT_EQ("Manifold pressure", title(g, "map"));
}

TEST_F(ColumnsGaugeTest, TheColumnFillsFromItsLowerToItsUpperLimit)
{
    const int id = world.addProfile("One", {{"map", ""}});
    ColumnsGauge* g = make(wxString::Format("%d", id), wxRect(10, 10, 100, 300));
    ASSERT_TRUE(g);
    wxBitmap* column = ColumnsGauge::GetBitmap(g->GetSymbolProps().find("map")->second, CGP_COLUMN_BITMAP);
    ASSERT_TRUE(column);
    const int h = column->GetHeight();
    const struct
    {
        double value;
        int height;
    } cases[] = {{0, 0}, {-20, 0}, {125, (h + 1) / 2}, {250, h}, {400, h}};
    for (const auto& c : cases)
    {
        DoubleHash table;
        table["map"] = c.value;
        g->refresh(&table);
        const wxRect r = g->CalcColumn("map");
        EXPECT_NEAR(c.height, r.height, 1) << c.value;
        EXPECT_EQ(h - r.height, r.y) << c.value;
        EXPECT_EQ(column->GetWidth(), r.width);
    }
    EXPECT_EQ(wxRect(0, 0, 0, 0), g->CalcColumn("nothing")) << "no column bitmap, nothing shown";

    // A common range of the profile with max = min leaves every column empty.
    const int flat = world.addProfile("Flat", {{"map", ""}}, "5, 5");
    ColumnsGauge* f = make(wxString::Format("%d", flat), wxRect(320, 10, 100, 300));
    ASSERT_TRUE(f);
    DoubleHash table;
    table["map"] = 100;
    f->refresh(&table);
    EXPECT_EQ(0, f->CalcColumn("map").height);
}

TEST_F(ColumnsGaugeTest, OnlyAShownChangeRepaints)
{
    setting("AvgHistoryLength", 0);
    Execute(world.descFile, {"update descriptors set numformat = '%.2f' where id = 1"});
    world.store->LoadDescriptors(world.descFile);
    Symbol* rpm = world.config.getSymbol("rpm");
    rpm->m_scale = 0.001;
    const int id = world.addProfile("Fine", {{"rpm", ""}});
    ColumnsGauge* g = make(wxString::Format("%d", id));
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->IsRegistered());
    EXPECT_EQ(0u, g->GetAvgHistoryLength());

    const struct
    {
        double value;
        bool repaint;
    } steps[] = {{0.001, false}, {1.041, true}, {1.044, false}, {1.046, true}, {1.046, false}};
    for (const auto& step : steps)
    {
        const unsigned long before = g->GetRefreshRequests();
        world.feed({{"rpm", step.value}});
        EXPECT_NEAR(step.value, g->GetCurValues().find("rpm")->second, 1e-6);
        EXPECT_EQ(step.repaint, g->GetRefreshRequests() > before) << step.value;
    }
    EXPECT_EQ("1.05 rpm", g->NumberValueText("rpm"));
}

TEST_F(ColumnsGaugeTest, AveragesCoverTheLastSixteenValues)
{
    const int id = world.addProfile("Avg", {{"map", ""}});
    ColumnsGauge* g = make(wxString::Format("%d", id));
    ASSERT_TRUE(g);
    ASSERT_EQ(16u, g->GetAvgHistoryLength());
    for (int i = 1; i <= 17; ++i)
    {
        DoubleHash table;
        table["map"] = i * 10.0;
        g->refresh(&table);
    }
    const DoubleArray& history = g->GetAvgHistory().find("map")->second;
    ASSERT_EQ(16u, history.GetCount());
    EXPECT_DOUBLE_EQ(20.0, history[0]) << "the 17th value drops the first";
    // Mean of 20..170.
    EXPECT_DOUBLE_EQ(95.0, g->GetSymbolProps().find("map")->second.find(CGP_AVERAGE)->second.GetDouble());

    // A shown change that moves the average by no more than 0.001 repaints nothing.
    const unsigned long before = g->GetRefreshRequests();
    DoubleHash same;
    same["map"] = 20.0; // replaces 20 by 20: the average stays
    g->refresh(&same);
    EXPECT_EQ(before, g->GetRefreshRequests());
}

TEST_F(ColumnsGaugeTest, HistoryLengthsOutsideTheRangeAreHeldToIt)
{
    const int id = world.addProfile("Avg", {{"map", ""}});
    const struct
    {
        long setting;
        unsigned long kept;
    } cases[] = {{-5, 0}, {0, 0}, {3, 3}, {5000, ColumnsGauge::MaxAvgHistoryLength}};
    for (const auto& c : cases)
    {
        setting("AvgHistoryLength", c.setting);
        ColumnsGauge* g = make(wxString::Format("%d", id));
        ASSERT_TRUE(g);
        EXPECT_EQ(c.kept, g->GetAvgHistoryLength()) << c.setting;
        for (int i = 0; i < 1200; ++i)
        {
            DoubleHash table;
            table["map"] = i;
            g->refresh(&table);
        }
        const auto history = g->GetAvgHistory().find("map");
        EXPECT_EQ(c.kept, history == g->GetAvgHistory().end() ? 0u : history->second.GetCount()) << c.setting;
    }
}

TEST_F(ColumnsGaugeTest, CylinderTitlesFollowTheFiringOrder)
{
    CylinderOrders::Scope orders;
    CylinderOrders::update(4, 4, 1, 0, true);
    ASSERT_TRUE(CylinderOrders::isCylinderOrderAvailable());
    const auto ip = [](int entry) { return CylinderOrders::getCylinderAsStrToIndividualPower(entry); };
    const auto knock = [](int entry) { return CylinderOrders::getCylinderAsStrToKnockValue(entry); };
    const std::vector<std::pair<wxString, wxString>> ipRows = {
        {"rpmdiff0", "a"}, {"rpmdiff3", "b"}, {"rpmdiff8", "c"}, {"rpmdiff3a", "d"}, {"xrpmdiff3", "e"}};
    const std::vector<std::pair<wxString, wxString>> knockRows = {
        {"knockval0", "a"}, {"knockval3", "b"}, {"knockval8", "c"}};
    const struct
    {
        const char* profile;
        bool knock;
        std::vector<wxString> titles;
    } faces[] = {{"individual POWER", false, {ip(0), ip(3), "c", "d", ip(3)}},
                 {"Individual Power", false, {ip(0), ip(3), "c", "d", ip(3)}},
                 {"Knock ", true, {knock(0), knock(3), "c"}},
                 {"KNOCK ", true, {knock(0), knock(3), "c"}},
                 {"Knock", true, {"a", "b", "c"}},
                 {"Other", false, {"a", "b", "c", "d", "e"}}};
    for (const auto& face : faces)
    {
        const auto& rows = face.knock ? knockRows : ipRows;
        const int id = world.addProfile(face.profile, rows);
        ColumnsGauge* g = make(wxString::Format("%d", id));
        ASSERT_TRUE(g);
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(face.titles[i], g->ColumnTitle(rows[i].first)) << face.profile << " " << rows[i].first;
        g->Destroy();
    }
    // Without a firing order every row keeps its title.
    CylinderOrders::update(4, 4, 1, 0, false);
    const int id = world.addProfile("Individual Power", ipRows);
    ColumnsGauge* g = make(wxString::Format("%d", id));
    ASSERT_TRUE(g);
    EXPECT_EQ("a", g->ColumnTitle("rpmdiff0"));
}

TEST_F(ColumnsGaugeTest, NumberTextsAndRefusedFormats)
{
    const struct
    {
        const char* format;
        double value;
        const char* text;
    } cases[] = {{"%.1f", 2.345, "2.3"},  {"%.2f", 1.041, "1.04"},  {"", 5, ""},
                 {"%999999999d", 5, "5"}, {"%s", 2.5, "2.5"},       {"%.1f%%", 50, "50.0%"},
                 {"%d%d", 1, "1"},        {"%lf", 1.5, "1.500000"}, {"%n", 1, "1"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.text, ColumnsGauge::FormatNumber(c.format, c.value)) << c.format;

    Execute(world.descFile, {"update descriptors set numformat = '%.1f', unit = 'bar' where id = 2"});
    world.store->LoadDescriptors(world.descFile);
    const int id = world.addProfile("Boost", {{"map", ""}});
    ColumnsGauge* g = make(wxString::Format("%d", id));
    ASSERT_TRUE(g);
    DoubleHash table;
    table["map"] = 2.345;
    g->refresh(&table);
    EXPECT_EQ("2.3 bar", g->NumberValueText("map"));
}

TEST_F(ColumnsGaugeTest, AnUnknownProfileShowsTheDefaultOne)
{
    for (const char* text : {"", "abc", "99", "-3"})
    {
        ColumnsGauge* g = make(text);
        ASSERT_TRUE(g) << text;
        MultiSymbolGaugeDesc* profile = g->GetProfile();
        ASSERT_TRUE(profile);
        EXPECT_EQ(0, profile->GetId()) << text;
        ASSERT_EQ(2u, profile->m_symbols.GetCount());
        EXPECT_EQ("rpm", profile->m_symbols[0]["symbol_name"].GetString());
        g->Destroy();
    }
}

TEST_F(ColumnsGaugeTest, TheProfileMenuSwitchesStoresAndBindsItsItemsOnce)
{
    const int first = world.addProfile("First", {{"rpm", ""}});
    const int second = world.addProfile("Second", {{"map", ""}, {"coolant", ""}});
    ColumnsGauge* g = make(wxString::Format("%d", first));
    ASSERT_TRUE(g);

    int switchItem = -1;
    for (int build = 0; build < 3; ++build)
    {
        wxMenu menu;
        g->createWidgetMenu(menu);
        wxMenu* profiles = menu.FindItem(menu.FindItem("Profiles..."))->GetSubMenu();
        ASSERT_TRUE(profiles);
        // The two stored profiles, a separator and the two editor items.
        EXPECT_EQ(5u, profiles->GetMenuItemCount());
        const int item = profiles->FindItem("Second");
        ASSERT_NE(wxNOT_FOUND, item);
        EXPECT_TRUE(profiles->FindItem(profiles->FindItem("First"))->IsChecked());
        if (switchItem != -1)
        {
            EXPECT_EQ(switchItem, item) << "the same ids on every build";
        }
        switchItem = item;
    }
    world.groups.saved.clear();
    wxCommandEvent pick(wxEVT_MENU, switchItem);
    g->ProcessWindowEvent(pick);
    EXPECT_EQ(second, g->GetProfileId());
    ASSERT_EQ(1u, world.groups.saved.size()) << "one handler for three builds";
    EXPECT_EQ(wxString::Format("%d", second), world.groups.saved[0].second);
    EXPECT_EQ(wxString::Format("%d", second), g->m_gaugeProperties.m_descName);
    // The new profile's symbols come with the next pass.
    world.feed({{"map", 120}});
    EXPECT_TRUE(g->IsRegistered());
    EXPECT_DOUBLE_EQ(120, g->GetCurValues().find("map")->second);
    EXPECT_NE(g->GetSymbolProps().end(), g->GetSymbolProps().find("coolant"));

    // A stale id does nothing.
    wxCommandEvent stale(wxEVT_MENU, wxNewId());
    g->ProcessWindowEvent(stale);
    EXPECT_EQ(second, g->GetProfileId());
}

TEST_F(ColumnsGaugeTest, TheProfileMenuOpensTheProfileEditorOnTheColumnsStore)
{
    const int first = world.addProfile("First", {{"rpm", ""}});
    world.addProfile("Second", {{"map", ""}});
    ColumnsGauge* g = make(wxString::Format("%d", first));
    ASSERT_TRUE(g);
    for (const char* item : {"Edit selected profile", "Open descriptor editor"})
    {
        SCOPED_TRACE(item);
        wxMenu menu;
        g->createWidgetMenu(menu);
        wxMenu* profiles = menu.FindItem(menu.FindItem("Profiles..."))->GetSubMenu();
        const int id = profiles->FindItem(item);
        ASSERT_NE(wxNOT_FOUND, id);
        wxCommandEvent choose(wxEVT_MENU, id);
        g->ProcessWindowEvent(choose);
        auto* editor = dynamic_cast<MultiGaugeDescEditor*>(
            wxWindow::FindWindowByLabel("Columns gauge descriptor editor"));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetProfileList()->IsShown(), std::string(item) == "Open descriptor editor");
        EXPECT_EQ(editor->GetNameCtrl()->wxTextCtrl::GetValue(), "First");
        delete editor;
    }
    // A symbol line added in the editor is a column of the gauge at once.
    auto* editor =
        new MultiGaugeDescEditor(g, "Columns gauge descriptor editor", world.store.get(),
                                 ColumnsGauge::ProfileStore(world.store.get()), false, g, true, first);
    ASSERT_TRUE(editor->AddNewSymbolLine());
    EXPECT_EQ(2u, g->GetProfile()->m_symbols.GetCount());
    delete editor;
}

namespace {
/// A group whose gauges database is gone.
class ClosedGroups : public widgetstest::DispatchingGroupManager
{
public:
    void SaveDesc(int, const wxString&) override
    {
        throw GroupManagerException(GGME_DB_NOT_FOUND, "gauges.db");
    }
};
} // namespace

TEST_F(ColumnsGaugeTest, AProfileChoiceThatCannotBeStoredIsShownAndTheGaugeRebuilt)
{
    const int other = world.addProfile("Other", {{"map", ""}});
    ClosedGroups closed;
    closed.carrier = &world.carrier;
    world.context().setObject("GaugeGroupManager", &closed);
    ColumnsGauge* g = make("0", wxRect(10, 10, 100, 300));
    ASSERT_TRUE(g);
    world.log.shown.clear();
    g->ChooseProfile(other);
    EXPECT_EQ(other, g->GetProfileId());
    ASSERT_FALSE(world.log.shown.empty());
    EXPECT_TRUE(world.log.shown.back().Contains("not stored"));
    EXPECT_TRUE(ColumnsGauge::GetBitmap(g->GetSymbolProps().find("map")->second, CGP_COLUMN_BITMAP))
        << "the rebuild ran";
    world.context().setObject("GaugeGroupManager", &world.groups);
}

TEST_F(ColumnsGaugeTest, TheTestFeedStartsStopsAndStartsAgain)
{
    ColumnsGauge* g = make("0");
    ASSERT_TRUE(g);
    for (bool running : {true, false, true})
    {
        wxCommandEvent toggle(wxEVT_MENU, ColumnsGauge::ID_TEST_FEED);
        g->ProcessWindowEvent(toggle);
        EXPECT_EQ(running, g->IsTestFeedRunning());
    }
    wxTimer timer;
    wxTimerEvent tick(timer);
    for (int i = 0; i < 50; ++i)
        g->OnTestTimer(tick);
    const double rpm = g->GetCurValues().find("rpm")->second;
    const double throttle = g->GetCurValues().find("throttle")->second;
    EXPECT_GE(rpm, 1000);
    EXPECT_LE(rpm, 5681);
    EXPECT_GE(throttle, 0);
    EXPECT_LE(throttle, 4095);
}

TEST_F(ColumnsGaugeTest, ReferencePicture)
{
    const int id = world.addProfile("Engine", {{"rpm", ""}, {"map", "Boost"}, {"coolant", ""}});
    ColumnsGauge* g = make(wxString::Format("%d", id), wxRect(10, 10, 240, 260));
    ASSERT_TRUE(g);
    world.config.getSymbol("rpm")->m_scale = 1;
    for (int i = 0; i < 4; ++i)
        world.feed({{"rpm", 6500.0 + 100 * i}, {"map", 150.0 - 10 * i}, {"coolant", 85.0}});
    const wxImage image = Snapshot(g);
    // The rpm column reaches into its red range; the coolant column is green at its foot.
    const wxRealRect plot = g->GetPlotRect();
    EXPECT_TRUE(IsColour(image, 6, static_cast<int>(plot.y + plot.height * 0.2), wxColour(220, 0, 0), 60));
    EXPECT_TRUE(golden::MatchesGolden(image, "columns-engine", {16, 500}));
}
