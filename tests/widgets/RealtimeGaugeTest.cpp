// The realtime gauge base with the real realtime manager fed by generated packets: the value path and
// its validity, edit mode, registration and its release, descriptor binding, settings, the symbol and
// descriptor menus and the duplicate record.
#include "comm/packets/VEZADescriptor.h"
#include "common/QuorMessage.h"
#include "config/UserLog.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "parsers/MTConfigHelper.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingSink.h"
#include "tests/widgets/RealtimeTestSupport.h"
#include "widgets/PredefinedSymbolHelper.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>

using namespace widgetstest;

namespace {
// Runs stub gauges under the real realtime manager. The world makes them on the fixture's page; a
// feed turns values into a packet, lets the manager process it and passes the result to the
// gauges, which record what arrives. Menu picks go as events to the gauge's own handler, and their
// outcome is read from the gauge, the group manager's records and, for a predefined input, the
// commands of a configuration manager. The carrier needs its parent page before the first gauge is
// made, so the fixture's constructor sets it.
class RecordingUserLog : public UserLogSinkIF
{
public:
    void vLog(const QuorMessage& message, UserLogLineSize, ShowPolicy) override
    {
        names.push_back(message.m_name);
    }
    int count(const wxString& name) const
    {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    std::vector<wxString> names;
};

class RealtimeGaugeTest : public ::testing::Test
{
protected:
    RealtimeGaugeTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "page", wxPoint(10, 10), wxSize(300, 200));
        page = new wxPanel(frame, wxID_ANY);
        world.carrier.m_parent = page;
        world.carrier.m_showAtInit = true;
        world.carrier.m_floating = false;
        frame->Show();
    }
    // Deleting the frame takes its gauges along while the world, a member, is still alive, so they
    // can leave the realtime manager. The world's own frame pointer stays null here, since
    // showPage is not called.
    ~RealtimeGaugeTest() override { delete frame; }

    void menuPick(wxWindow* target, int id)
    {
        wxCommandEvent pick(wxEVT_MENU, id);
        target->GetEventHandler()->ProcessEvent(pick);
    }

    RealtimeWorld world;
    RecordingUserLog userLog;
    // Declared after the sink it points to, so it is destroyed first and the sink is still there
    // at that moment.
    UserLog::Scoped logged{&userLog};
    wxFrame* frame;
    wxPanel* page;
};

class FixedPredefined : public IPredefinedSymbolHelper
{
public:
    bool isPredefinedSymbol(const wxString& symbol) override { return symbol == "map"; }
    bool saveDescriptorName(const wxString& symbol, const wxString& descriptor) override
    {
        saved.push_back(symbol + "=" + descriptor);
        return true;
    }
    std::vector<wxString> saved;
};
} // namespace

TEST_F(RealtimeGaugeTest, GeneratedPacketsReachTheGaugesWithTheirValidity)
{
    StubGauge* a = world.make(0, "rpm", wxRect(0, 0, 100, 80));
    StubGauge* b = world.make(1, "map", wxRect(120, 0, 100, 80));
    StubGauge* c = world.make(0, "rpm", wxRect(240, 0, 100, 80));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(3, world.rt.getRegisteredCount());

    // The world scales rpm so that raw 0 reads as (0 - 1e7) * 0.1 = -1e6, the mark of a missing
    // value.
    world.feed({{"rpm", -1e6}, {"map", 55}});
    EXPECT_EQ(2, world.count("rpm")) << "one registration per gauge";
    EXPECT_EQ(1, world.count("map"));
    ASSERT_EQ(1u, a->values.size());
    EXPECT_DOUBLE_EQ(-1e6, a->values.back());
    // The value is delivered even so. The stub reads the flag inside SetValue, so validity has to
    // be settled before SetValue is called.
    EXPECT_FALSE(a->valid.back()) << "-1e6 itself is no value";
    EXPECT_DOUBLE_EQ(55, b->values.back());
    EXPECT_TRUE(b->valid.back());

    // Raw 1, a single step of 0.1 above the mark, is already a value, so the check has no room for
    // a wider tolerance.
    world.feed({{"rpm", -999999.9}, {"map", 56}});
    EXPECT_NEAR(-999999.9, a->values.back(), 1e-6);
    EXPECT_TRUE(a->valid.back());
    EXPECT_TRUE(c->valid.back());

    // Edit mode: nothing reaches the gauges, not even the validity.
    world.groups.editMode = true;
    world.feed({{"rpm", -1e6}, {"map", 70}});
    EXPECT_EQ(2u, a->values.size());
    EXPECT_TRUE(a->IsValueValid());
    EXPECT_DOUBLE_EQ(56, b->values.back());
    world.groups.editMode = false;

    // A destroyed gauge leaves the manager with its registration; the next pass goes to the others.
    delete c;
    EXPECT_EQ(1, world.count("rpm"));
    world.feed({{"rpm", -999000}, {"map", 57}});
    EXPECT_DOUBLE_EQ(57, b->values.back());
    EXPECT_NEAR(-999000, a->values.back(), 1e-6);

    // An update-viewer event is taken like a realtime value; without "data" it carries 0.
    UpdateViewerEvent update;
    wxVariantHash carried;
    carried["data"] = -1e6;
    update.SetValues(carried);
    b->OnUpdateValue(update);
    EXPECT_DOUBLE_EQ(-1e6, b->values.back());
    EXPECT_FALSE(b->IsValueValid());
    UpdateViewerEvent empty;
    b->OnUpdateValue(empty);
    EXPECT_DOUBLE_EQ(0, b->values.back());
    // Validity is judged anew for this event, so the invalid state left by the one before does not
    // stick.
    EXPECT_TRUE(b->IsValueValid());

    // Leaving twice (the owner's call, then the destructor) releases the registration once.
    a->b_UnRegisterViewer();
    a->b_UnRegisterViewer();
    EXPECT_EQ(0, world.count("rpm"));
    // The destructor must cope with a gauge that has already left, and must not touch the
    // registration of another symbol.
    delete a;
    EXPECT_EQ(1, world.count("map"));
}

TEST_F(RealtimeGaugeTest, DescriptorBinding)
{
    StubGauge* g = world.make(0, "map", wxRect(0, 0, 100, 80));
    ASSERT_TRUE(g);
    // Type "press": "pressure" (1) and "defaultdesc" (2).
    EXPECT_EQ("pressure", g->GetSelectedGaugeDesc());
    // The record asked for "defaultdesc", which stands for the default of the symbol's type: for
    // map that is the first descriptor of type press, at index 1.
    EXPECT_TRUE(g->isDefaultGaugeDesc());

    struct Case
    {
        const char* name;
        const char* expected;
        int notFound;
    };
    const Case cases[] = {
        {"defaultdesc", "pressure", 0}, // the first of the symbol's type, not the one of that name
        {"needle", "needle", 1},        // another type: not found, descriptor 0
        {"nosuch", "needle", 1},
    };
    for (const Case& c : cases)
    {
        userLog.names.clear();
        g->SetGaugeDescByName(c.name);
        EXPECT_EQ(c.expected, g->GetSelectedGaugeDesc()) << c.name;
        EXPECT_EQ(c.notFound, userLog.count("gdesc_not_found_2")) << c.name;
    }

    // For a predefined symbol the name alone decides.
    FixedPredefined predefined;
    QuorContextHelper::setObject("IPredefinedSymbolHelper", &predefined);
    // needle2 has type speed and map has type press, so this name would not be found if the symbol
    // were not predefined.
    g->SetGaugeDescByName("needle2");
    EXPECT_EQ("needle2", g->GetSelectedGaugeDesc());

    // Out of range for the four descriptors, so the first one is taken.
    g->SetDefaultGaugeDesc(99);
    EXPECT_EQ("needle", g->GetSelectedGaugeDesc());

    // A symbol the description lacks is reported once and falls back to the first descriptor.
    userLog.names.clear();
    StubGauge* lost = world.make(1, "ghost", wxRect(0, 100, 100, 80));
    ASSERT_TRUE(lost);
    EXPECT_EQ(1, userLog.count("symbol_not_found_1"));
    EXPECT_EQ("needle", lost->GetSelectedGaugeDesc());
}

TEST_F(RealtimeGaugeTest, SettingsOfUnsavedAndStoredGauges)
{
    // An id of -1 marks a gauge without a stored record: its settings go to the program's
    // configuration under the section of its type, while those of id 12 go to the descriptor store
    // under "Digital/12".
    StubGauge* unsaved = world.make(1, "rpm", wxRect(0, 0, 100, 80), "page1", -1);
    StubGauge* stored = world.make(1, "rpm", wxRect(0, 100, 100, 80), "page1", 12);
    ASSERT_TRUE(unsaved && stored);
    wxVariantHash settings;
    settings["digits"] = 3L;
    settings["label"] = wxString("Engine");
    EXPECT_EQ(0, unsaved->SaveSettingsBase(settings));
    EXPECT_EQ("3", ConfigHelper2::getConfig(0)->getValue("/Digital", "digits", ""));
    wxVariantHash back;
    EXPECT_EQ(0, unsaved->LoadSettingsBase(back));
    EXPECT_EQ("3", back["digits"].MakeString());
    EXPECT_EQ("Engine", back["label"].MakeString());

    EXPECT_EQ(0, stored->SaveSettingsBase(settings));
    EXPECT_EQ(1u, world.store.stored.count("Digital/12"));
}

TEST_F(RealtimeGaugeTest, SymbolMenuListsStayOneBuildLongAndMoveTheRegistration)
{
    StubGauge* g = world.make(0, "rpm", wxRect(0, 0, 100, 80));
    ASSERT_TRUE(g);
    world.feed({{"rpm", 10}});
    for (int build = 0; build < 3; ++build)
    {
        std::unique_ptr<wxMenu> menu(g->BuildPopupMenu());
        // The store's index knows rpm, map and coolant. A list that kept the ids of earlier builds
        // could grow to 6 and then 9 entries.
        EXPECT_EQ(3u, g->GetSymbolMenuMap().size());
    }
    g->SetValueIdx(3); // beyond the three entries: ignored
    g->SetValueIdx(-1);
    EXPECT_EQ("rpm", g->m_gaugeProperties.m_symbolName);

    std::unique_ptr<wxMenu> menu(g->BuildPopupMenu());
    int mapItem = 0;
    // Item ids are known once a menu is built, so the one for map is looked up in the list of the
    // latest build.
    for (const auto& entry : g->GetSymbolMenuMap())
        if (entry.second == "map")
            mapItem = entry.first;
    ASSERT_NE(0, mapItem);
    menuPick(g, mapItem);
    EXPECT_EQ("map", g->m_gaugeProperties.m_symbolName);
    EXPECT_EQ("pressure", g->GetSelectedGaugeDesc());
    // The new symbol is saved first and its descriptor second. The descriptor has to change as
    // well, because needle, the default for rpm, is of type speed and does not fit map.
    ASSERT_GE(world.groups.saved.size(), 2u);
    EXPECT_EQ(std::make_pair(wxString("symbol"), wxString("map")), world.groups.saved[0]);
    EXPECT_EQ(std::make_pair(wxString("desc"), wxString("pressure")), world.groups.saved[1]);

    // rpm gets a value too: a gauge still registered there would be counted, and could end on 11
    // instead of 42.
    world.feed({{"map", 42}, {"rpm", 11}});
    EXPECT_EQ(0, world.count("rpm"));
    EXPECT_EQ(1, world.count("map"));
    EXPECT_DOUBLE_EQ(42, g->values.back());
}

TEST_F(RealtimeGaugeTest, DescriptorMenuAndDuplicateRecord)
{
    StubGauge* g = world.make(1, "rpm", wxRect(300, 200, 100, 80));
    ASSERT_TRUE(g);
    {
        // Without the descriptor flag neither descriptor entry is offered.
        std::unique_ptr<wxMenu> menu(g->BuildPopupMenu());
        EXPECT_EQ(wxNOT_FOUND, menu->FindItem("Modify descriptor"));
        EXPECT_EQ(wxNOT_FOUND, menu->FindItem("Duplicate to..."));
    }
    g->SetDescMenu(true);
    world.groups.editMode = true;
    std::unique_ptr<wxMenu> menu(g->BuildPopupMenu());
    EXPECT_NE(wxNOT_FOUND, menu->FindItem("Modify descriptor"));
    EXPECT_EQ(2u, g->GetDescMenuMap().size()) << "the two descriptors of type speed";
    EXPECT_NE(wxNOT_FOUND, menu->FindItem("Set Size and Positons"));
    EXPECT_EQ("page1 (hotkey: )", menu->GetTitle());

    int needle2 = 0;
    // The list maps an item id to the descriptor's index in the store, where needle2 was added
    // fourth.
    for (const auto& entry : g->GetDescMenuMap())
        if (entry.second == 3)
            needle2 = entry.first;
    menuPick(g, needle2);
    EXPECT_EQ("needle2", g->GetSelectedGaugeDesc());
    EXPECT_EQ(std::make_pair(wxString("desc"), wxString("needle2")), world.groups.saved.back());

    ASSERT_EQ(8u, g->GetDuplicateEntries().size());
    const DuplicateMenuItemDesc* leftTop = nullptr;
    for (const DuplicateMenuItemDesc* entry : g->GetDuplicateEntries())
        if (entry->m_label == "Left-top")
            leftTop = entry;
    ASSERT_TRUE(leftTop);
    menuPick(g, leftTop->m_id);
    ASSERT_EQ(1u, world.groups.added.size());
    const GaugeProperties& copy = world.groups.added[0];
    // Left-top puts the copy one whole gauge away on the diagonal: x is 300 - 100 = 200 and y is
    // 200 - 80 = 120.
    EXPECT_EQ(wxRect(200, 120, 100, 80), wxRect(copy.m_x, copy.m_y, copy.m_width, copy.m_height));
    EXPECT_EQ("rpm", copy.m_symbolName);
    EXPECT_EQ(1, copy.m_type);
    // The copy takes the descriptor picked just before, not the one the gauge was made with.
    EXPECT_EQ("needle2", copy.m_descName);
    EXPECT_EQ("page1", copy.m_groupName);
    // The original has id 7; the copy gets -1, as it has no stored record yet.
    EXPECT_EQ(-1, copy.m_id);
}

TEST_F(RealtimeGaugeTest, ADescriptorPickedOnAPredefinedInputWritesAndBurns)
{
    // The input channel's two configuration values in the program's description, under the real
    // configuration manager whose commands are recorded.
    MTConfigHelper::createMTConfigData();
    MTConfigData* data = MTConfigHelper::getMTConfigData();
    int offset = 0;
    for (const char* name : {"adc5_type", "adc5_ms"})
    {
        auto* symbol = new Symbol;
        symbol->setName(name);
        symbol->setBasic(name, "", true, 1, offset++);
        symbol->setType(true, 1, false);
        symbol->setFormat(1.0, 0, -100, 100, 1);
        data->addSymbol(symbol);
    }
    VEZADescriptor layout;
    layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
    STDataModelSerial edited(data->getSymbolTable(), &layout);
    STDataModelSerial device(data->getSymbolTable(), &layout);
    RecordingSink sink;
    STDataIOSIPR io{&sink, nullptr};
    STDataMgrFacade st;
    st.setModel(&edited);
    st.setDeviceModel(&device);
    st.setInput(&io);
    st.setLinkState(true, true);
    PredefinedSymbolHelper helper;
    // Both are published before the gauge is made: the gauge reaches the helper through the
    // context, and the helper reaches the manager the same way.
    world.context().setObject("STDataMgrBase", &st);
    world.context().setObject("IPredefinedSymbolHelper", &helper);
    world.store.addDesc("Fuel Pressure Metric", "predefinedMetric");
    world.store.addDesc("Fuel Pressure Imperial", "predefinedImperial");

    StubGauge* g = world.make(1, "mcp3208_ch5_pre", wxRect(0, 0, 100, 80));
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->isPredefinedSymbol());
    g->SetDescMenu(true);
    std::unique_ptr<wxMenu> menu(g->BuildPopupMenu());
    EXPECT_NE(wxNOT_FOUND, menu->FindItem("Imperial"));
    int imperial = 0;
    // The list holds store indices, and the Imperial descriptor was added sixth, at index 5;
    // searching by name keeps the test independent of that number.
    for (const auto& entry : g->GetDescMenuMap())
        if ((*world.store.m_gaugeDescs[entry.second]).GetName() == "Fuel Pressure Imperial")
            imperial = entry.first;
    ASSERT_NE(0, imperial);
    menuPick(g, imperial);

    // One pick has three effects: the gauge shows the descriptor, the group manager is told to
    // save its name, and the channel's two values are written with a single burn.
    EXPECT_EQ("Fuel Pressure Imperial", g->GetSelectedGaugeDesc());
    EXPECT_EQ(std::make_pair(wxString("desc"), wxString("Fuel Pressure Imperial")),
              world.groups.saved.back());
    ASSERT_EQ(3u, sink.commands.size()) << "kind, unit, one burn";
    EXPECT_EQ(2u, sink.all<WritePageCommand>().size());
    EXPECT_NE(nullptr, dynamic_cast<const BurnCommand*>(sink.commands[2].get()));
    EXPECT_EQ("Fuel Pressure Imperial", helper.getDescriptorName("mcp3208_ch5_pre"));

    // The manager, its models and the sink are locals and go before the fixture deletes the page,
    // so the manager is taken out of the context while it still exists.
    st.UnregisterAll(false);
    world.context().removeObject("STDataMgrBase");
    MTConfigHelper::cleanup();
}
