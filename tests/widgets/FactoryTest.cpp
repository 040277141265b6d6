// Widget factories and their registry: lookup by name, routing by gauge type, the steps a realtime
// gauge gets from its factory, refusals that leave the record alone, default symbols and the
// configuration editors of a program and of a log core context.
#include "data/STDataMgr.h"
#include "tests/support/LogCapture.h"
#include "tests/widgets/RealtimeTestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

using namespace widgetstest;

namespace {
// The least a configuration editor needs to be: empty theme and command handlers, no border
// region, and its client rectangle as shape. It never sizes itself, so any size seen on it in a
// test was set from outside.
class StubEditor : public QuorControlBase
{
public:
    StubEditor(wxWindow* parent, int id, const wxString& label)
    {
        // The window has to exist before it can take a label.
        Create(parent, id);
        SetLabel(label);
    }
    void SetNewTheme(WidgetThemeTable*) override {}
    using QuorControlBase::SetNewTheme;
    void SaveNewTheme(const wxString&) override {}
    wxRegion GetShape() override { return wxRegion(GetClientRect()); }
    wxRegion GetBorderRegion() override { return wxRegion(); }
    void ProcessWidgetCommand(wxVariantHash&) override {}
};

// Creators are static and so shared by the whole program. The fixture swaps in stubs for realtime
// types 2, 4, 7 and 10 and for editor type 6, and hands the former ones back at the end, so that
// tests running later in the process see what was there before.
class FactoryTest : public ::testing::Test
{
protected:
    FactoryTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "carrier", wxPoint(10, 10), wxSize(300, 200));
        page = new wxPanel(frame, wxID_ANY);
        world.carrier.m_parent = page;
        world.carrier.m_floating = false;
        const auto stub = [](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& s) {
            return new StubGauge(parent, id, s.groups, s.descs, record);
        };
        // SetCreator returns the creator it replaces, which is what makes the restore possible.
        // Type 3 must stay out of this list: RefusalsLeaveTheRecordAlone expects "no gauge of
        // type=3".
        for (int type : {2, 4, 7, 10})
            saved[type] = QuorWidgetBaseFactory::SetCreator(type, RealtimeGaugeCreator{stub, {}, {}});
        // The editor's label is built from the symbol the record holds at the moment of creation,
        // so the label shows whether the default symbol was put in before or after the creator
        // ran.
        savedEditor =
            UserConfigGaugeFactory::SetCreator(6, [](wxWindow* parent, int id, GaugeProperties& record,
                                                     const WidgetServices&, GaugeCarrierBaseDesc*) {
                return new StubEditor(parent, id, "Editor " + record.m_symbolName);
            });
    }
    ~FactoryTest() override
    {
        // Deleting the frame takes the page and its child gauges along. This happens while world
        // is still alive, since members are destroyed only after this body, and the stubs were
        // given world's managers.
        delete frame;
        for (auto& entry : saved)
            QuorWidgetBaseFactory::SetCreator(entry.first, entry.second);
        UserConfigGaugeFactory::SetCreator(6, savedEditor);
    }

    // Only type and symbol vary. The tests read the fixed values back: the rectangle (10, 20, 100,
    // 80) as the carrier's region, id 4 and hot key F5 on the gauge. m_winId is left at its
    // default, which the refusal checks expect to find unchanged as -1.
    static GaugeProperties record(int type, const wxString& symbol = "rpm")
    {
        GaugeProperties r;
        r.m_type = type;
        r.m_symbolName = symbol;
        r.m_descName = "defaultdesc";
        r.m_x = 10;
        r.m_y = 20;
        r.m_width = 100;
        r.m_height = 80;
        r.m_groupName = "page1";
        r.m_hotKey = "F5";
        r.m_id = 4;
        return r;
    }

    RealtimeWorld world;
    wxFrame* frame;
    wxPanel* page;
    std::map<int, RealtimeGaugeCreator> saved;
    ConfigEditorCreate savedEditor;
};
} // namespace

TEST(WidgetFactoryManagerTest, LookupByName)
{
    QuorWidgetBaseFactory first, second;
    TableEditorFactory tables;
    WidgetFactoryManager registry;
    registry.SetFactory("x", &first);
    registry.SetFactory("x", &second);
    // A second registration under the same name replaces the first without an error.
    EXPECT_EQ(&second, registry.GetFactory("x"));
    EXPECT_EQ(nullptr, registry.GetFactory("never"));
    EXPECT_EQ(1u, registry.GetFactories().size()) << "a lookup never inserts";

    // Without an explicit name the factory is filed under its own, here "TableEditorFactory".
    registry.SetFactory(&tables);
    EXPECT_EQ(&tables, registry.GetFactory("TableEditorFactory"));
    // A whole hash is merged into the registry and does not replace it: "x" and
    // "TableEditorFactory" stay, which gives three entries. The key alone counts, so a realtime
    // factory can sit under the editor factory's name.
    WidgetFactoryBaseHash more;
    more["UserConfigGaugeFactory"] = &first;
    registry.SetFactory(more);
    EXPECT_EQ(&first, registry.GetFactory("UserConfigGaugeFactory"));
    EXPECT_EQ(3u, registry.GetFactories().size());
}

TEST(WidgetFactoryManagerTest, RoutingByGaugeType)
{
    // A "table3d" item (9) is a table editor on a 3-D view.
    for (int type : {6, 9, 16, 51, 52, 53})
        EXPECT_EQ("UserConfigGaugeFactory", WidgetFactoryManager::FactoryNameFor(type)) << type;
    // Routing does not validate: a number outside the editor list, even an unknown one such as -1
    // or 54, goes to the realtime factory, and refusing it is that factory's task, as it does with
    // 14 in RefusalsLeaveTheRecordAlone.
    for (int type : {-1, 0, 1, 2, 4, 7, 10, 14, 50, 54})
        EXPECT_EQ("QuorWidgetBaseFactory", WidgetFactoryManager::FactoryNameFor(type)) << type;
}

TEST_F(FactoryTest, RealtimeGaugeStepsAndBorders)
{
    struct Case
    {
        int type;
        int showBorder; // -1 absent
        // The record's "windowStyle" after creation, with -1 standing for a property that is still
        // absent.
        long recordStyle;
        long border; // of the widget
    };
    // Record and window are checked apart because they can differ. In the last row type 2 gets
    // 0x08000000 in its record just as it does without showBorder, but showBorder=false then
    // leaves the widget itself with wxBORDER_NONE.
    const Case cases[] = {
        {0, -1, -1, wxBORDER_NONE}, // a panel's own default
        {0, 0, 0x00200000, wxBORDER_NONE},    {1, 1, -1, wxBORDER_NONE},
        {2, -1, 0x08000000, wxBORDER_SUNKEN}, {4, -1, 0x08000000, wxBORDER_SUNKEN},
        {2, 0, 0x08000000, wxBORDER_NONE}, // the record says sunken, the widget ends without a border
    };
    for (const Case& c : cases)
    {
        GaugeProperties r = record(c.type);
        // For -1 the property is left out altogether, as an absent showBorder and a false one give
        // different borders for type 2.
        if (c.showBorder >= 0)
            r.m_properties["showBorder"] = c.showBorder == 1;
        // The cast yields null both for a refusal and for a widget of another class, so the
        // assertion covers the two.
        auto* gauge = dynamic_cast<StubGauge*>(
            WidgetFactoryManager::CreateWidgetFor(&world.context(), r, &world.carrier));
        ASSERT_TRUE(gauge) << c.type;
        EXPECT_EQ(c.recordStyle, r.GetLongProperty("windowStyle", -1)) << c.type;
        EXPECT_EQ(c.border, gauge->GetWindowStyleFlag() & wxBORDER_MASK) << c.type;
        EXPECT_EQ(gauge->GetId(), r.m_winId);
        // The carrier files its widgets under the window id that the factory wrote into the
        // record.
        EXPECT_EQ(gauge, world.carrier.m_widgets[r.m_winId]);
        EXPECT_EQ(4, gauge->m_gaugeProperties.m_id);
        EXPECT_EQ("F5", gauge->m_hotKey);
        EXPECT_TRUE(gauge->IsOwnTarget());
        EXPECT_NE(nullptr, gauge->GetEditorHook());
        EXPECT_EQ(&world.rt, gauge->m_mgr);
        EXPECT_TRUE(gauge->m_registered);
        EXPECT_GE(gauge->updates, 1);
    }
    // All the gauges were made on the same rectangle, so the union of their areas is still that
    // one rectangle.
    EXPECT_EQ(wxRect(10, 20, 100, 80), world.carrier.m_region.GetBox());

    // On a floating carrier the gauge is no longer its own target; the carrier's parent window
    // takes that place.
    world.carrier.m_floating = true;
    GaugeProperties r = record(1);
    auto* floating = dynamic_cast<StubGauge*>(world.realtimeFactory.CreateWidget(r, &world.carrier));
    ASSERT_TRUE(floating);
    EXPECT_FALSE(floating->IsOwnTarget());
    EXPECT_EQ(page, floating->GetTargetWin());
}

TEST_F(FactoryTest, RefusalsLeaveTheRecordAlone)
{
    LogCapture log;
    STDataMgrFacade st;
    struct Case
    {
        int type;
        int width;
        const char* message; // null: refused without a message
    };
    const Case cases[] = {
        {9, 100, "QuorWidgetBaseFactory::CreateWidget wrong gaugetype! => type=9 "},
        {-3, 100, "QuorWidgetBaseFactory::CreateWidget wrong gaugetype! => type=-3 "},
        {14, 100, "QuorWidgetBaseFactory::CreateWidget wrong gaugetype! => type=14 "},
        {7, 100, nullptr},  // no multigraph history
        {10, 100, nullptr}, // no configuration manager
        {0, 0, "size below 1"},
        {3, 100, "no gauge of type=3"}, // a known kind whose creator is not installed
    };
    for (const Case& c : cases)
    {
        GaugeProperties r = record(c.type);
        r.m_width = c.width;
        // Counting before and after proves exactly one new message per refusal. Rows without a
        // text check only the null result and the untouched record.
        const int before = c.message ? log.count(c.message) : 0;
        EXPECT_EQ(nullptr, world.realtimeFactory.CreateWidget(r, &world.carrier)) << c.type;
        // A refused record must look as if it had never been passed in: no window id and no style
        // added.
        EXPECT_EQ(-1, r.m_winId) << c.type;
        EXPECT_FALSE(r.m_properties.count("windowStyle")) << c.type;
        if (c.message)
        {
            EXPECT_EQ(before + 1, log.count(c.message)) << c.type;
        }
    }
    EXPECT_TRUE(world.carrier.m_widgets.empty());

    // With the configuration manager the grid is made.
    world.context().setObject("STDataMgrBase", &st);
    // The same factory object refused type 10 in the loop above, so it looks the manager up when a
    // widget is requested and not once at construction.
    GaugeProperties grid = record(10);
    EXPECT_NE(nullptr, world.realtimeFactory.CreateWidget(grid, &world.carrier));

    // Without a group manager nothing is made, with its message.
    world.context().removeObject("GaugeGroupManager");
    GaugeProperties r = record(0);
    EXPECT_EQ(nullptr, world.realtimeFactory.CreateWidget(r, &world.carrier));
    EXPECT_EQ(1, log.count("QuorWidgetBaseFactory::CreateWidget groupMgr is NULL!!"));
    // The group manager goes back first, so that the missing log history is the only reason left
    // for the next refusal.
    world.context().setObject("GaugeGroupManager", &world.groups);
    world.context().removeObject("LogHistoryBase");
    EXPECT_EQ(nullptr, world.realtimeFactory.CreateWidget(r, &world.carrier));
    EXPECT_EQ(-1, r.m_winId);
}

TEST(UserConfigGaugeFactoryTest, DefaultSymbols)
{
    UserConfigGaugeFactory factory;
    // Types 0 and 2 have no default of their own and keep the symbol they came with.
    const struct
    {
        int type;
        const char* symbol;
    } cases[] = {{6, "veTableTbl"}, {51, "veTableTbl"}, {9, "veTableMap"}, {16, "AccelEnrichCurve2"},
                 {52, "veTable"},   {53, "veTable3D"},  {0, "rpm"},        {2, "rpm"}};
    for (const auto& c : cases)
    {
        GaugeProperties r;
        r.m_type = c.type;
        r.m_symbolName = "rpm";
        factory.SetDefaultSymbolIfNeeded(r);
        EXPECT_EQ("rpm", r.m_symbolName) << "without the property: " << c.type;
        // The three steps share one record: the first two must leave "rpm" in place, or the last
        // could not show a change.
        r.m_properties["useDefaultSymbol"] = wxString("nonsense");
        factory.SetDefaultSymbolIfNeeded(r);
        EXPECT_EQ("rpm", r.m_symbolName) << "not a boolean: " << c.type;
        // A true flag replaces a symbol that is already set, not just an empty one: type 6 goes
        // from "rpm" to "veTableTbl".
        r.m_properties["useDefaultSymbol"] = true;
        factory.SetDefaultSymbolIfNeeded(r);
        EXPECT_EQ(c.symbol, r.m_symbolName) << c.type;
    }
}

TEST_F(FactoryTest, ConfigurationEditorsOfTheProgramAndOfALogCore)
{
    LogCapture log;
    STDataMgrFacade st;
    UserConfigGaugeFactory editors(&world.context());
    world.registry.SetFactory(&editors);

    GaugeProperties r = record(6);
    // The editor factory is registered but its configuration manager is not in the context yet, so
    // the request fails and the record can be used again below.
    EXPECT_EQ(nullptr, WidgetFactoryManager::CreateWidgetFor(&world.context(), r, &world.carrier))
        << "no configuration manager";
    EXPECT_EQ(-1, r.m_winId);

    world.context().setObject("STDataMgrBase", &st);
    world.carrier.m_frame = frame;
    r.m_properties["useDefaultSymbol"] = true;
    QuorControlBase* editor = WidgetFactoryManager::CreateWidgetFor(&world.context(), r, &world.carrier);
    ASSERT_TRUE(editor);
    // The symbol changes before the creator runs: the stub built its label from the record, and
    // the frame title checked below already reads "Editor veTableTbl".
    EXPECT_EQ("veTableTbl", r.m_symbolName);
    EXPECT_EQ(editor->GetId(), r.m_winId);
    EXPECT_EQ(wxSize(100, 80), editor->GetSize());
    EXPECT_EQ("Editor veTableTbl", frame->GetTitle());
    EXPECT_EQ(editor, world.carrier.m_widgets[r.m_winId]);

    // A log's own core context holds the realtime and table-editor factories only.
    QuorContext core;
    QuorWidgetBaseFactory coreGauges(&core);
    TableEditorFactory coreTables(&core);
    WidgetFactoryManager coreRegistry;
    coreRegistry.SetFactory(&coreGauges);
    coreRegistry.SetFactory(&coreTables);
    // CreateWidgetFor finds the registry through the context it is given, so this core sees its
    // own two factories and not the program's.
    core.setObject("WidgetFactoryManager", &coreRegistry);
    for (int type : {6, 16, 51, 52, 53})
    {
        GaugeProperties editorRecord = record(type);
        // There is no fallback to another factory or to the program's context; the request ends
        // with null and one message.
        EXPECT_EQ(nullptr, WidgetFactoryManager::CreateWidgetFor(&core, editorRecord, &world.carrier));
        EXPECT_EQ(-1, editorRecord.m_winId);
    }
    // Five types in the loop, five messages. The program's registry had its editor factory during
    // the first half, so that half adds none, and a type added to the loop changes this count.
    EXPECT_EQ(5, log.count("WidgetFactoryManager: no UserConfigGaugeFactory for gauge type="));
}
