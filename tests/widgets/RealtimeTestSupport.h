// Shared pieces of the realtime gauge tests: a stub gauge, a descriptor store fake, a group manager
// that records and hands widget commands to the gauges of its carrier, and a world with the real
// realtime manager fed by generated packets over the fixture ECU description.
#pragma once

#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "common/QuorMessage.h"
#include "config/ConfigHelper2.h"
#include "data/RTDataMgr.h"
#include "data/VezaPacketGenerator.h"
#include "data/symbols/Symbol.h"
#include "drawing/WidgetThemes.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/support/TempDir.h"
#include "tests/widgets/WidgetsTestSupport.h"
#include "widgets/QuorWidgetBase.h"
#include "widgets/WidgetFactory.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <cstdlib>

#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace widgetstest {

/// A gauge whose outline leaves out a 10 x 10 top-left corner, so that clicks there are the page's.
class StubGauge : public QuorWidgetBase
{
public:
    StubGauge(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
              GaugeProperties& record)
        : QuorWidgetBase(parent, id, groups, descs, record)
    {
    }
    void UpdateSize() override { ++updates; }
    void setSize(int width, int height) override { SetSize(width, height); }
    void SetValue(double value) override
    {
        m_value = value;
        values.push_back(value);
        valid.push_back(IsValueValid());
    }
    wxRegion GetShape() override
    {
        wxRegion shape(0, 0, GetSize().x, GetSize().y);
        shape.Subtract(wxRect(0, 0, 10, 10));
        return shape;
    }
    wxRegion GetBorderRegion() override { return wxRegion(); }
    void SetDescMenu(bool on) { m_descMenuFlag = on; }
    double Max() const { return m_max; }

    int updates = 0;
    std::vector<double> values;
    std::vector<bool> valid;
};

class FakeDescStore : public GaugeDescManager
{
public:
    FakeDescStore() = default;
    ~FakeDescStore() override
    {
        for (QUORGaugeDesc* desc : m_gaugeDescs)
            delete desc;
    }
    void addDesc(const wxString& name, const wxString& type)
    {
        auto* desc = new QUORGaugeDesc;
        (*desc)["name"] = name;
        (*desc)["type"] = type;
        m_gaugeDescs.Add(desc);
    }
    /// An indexed symbol: its descriptor type, title and menu group.
    void index(const wxString& symbol, const wxString& type, const wxString& title, const wxString& group)
    {
        symbols[symbol] = Entry{type, title, group};
    }

    WidgetThemeTableArray* GetWidgetThemes() override { return nullptr; }
    MTConfigData* getMTConfigData() override { return config; }
    wxString GetGaugeSymbolType(const wxString& symbol) override
    {
        const auto it = symbols.find(symbol);
        return it == symbols.end() ? wxString() : it->second.type;
    }
    wxString GetGaugeSymbolTitle(const wxString& symbol) override
    {
        const auto it = symbols.find(symbol);
        return it == symbols.end() ? wxString() : it->second.title;
    }
    void GetSymbolDescs(SymbolGaugeDescArray& out) override
    {
        for (const auto& entry : symbols)
            out.Add(SymbolGaugeDesc(entry.second.type, entry.first, entry.second.title));
    }
    void GetSymbolDescs(const wxString& group, SymbolGaugeDescArray& out) override
    {
        for (const auto& entry : symbols)
            if (entry.second.group == group)
                out.Add(SymbolGaugeDesc(entry.second.type, entry.first, entry.second.title));
    }
    void GetSymbolGroupListM(wxSortedArrayString& out) override
    {
        for (const auto& entry : symbols)
            if (out.Index(entry.second.group) == wxNOT_FOUND)
                out.Add(entry.second.group);
    }
    wxVariant GetGaugeDescFieldBySymbolName(const wxString& symbol, const wxString& field) override
    {
        const auto it = fields.find(symbol);
        if (it == fields.end())
            return wxVariant();
        const auto value = it->second.find(field);
        return value == it->second.end() ? wxVariant() : value->second;
    }
    int GetGaugeSettings(wxString typeName, int gaugeId, wxVariantHash& settings) override
    {
        settings = stored[typeName + wxString::Format("/%d", gaugeId)];
        return 0;
    }
    int SaveGaugeSettings(wxString typeName, int gaugeId, wxVariantHash& settings) override
    {
        stored[typeName + wxString::Format("/%d", gaugeId)] = settings;
        return 0;
    }

    struct Entry
    {
        wxString type, title, group;
    };
    std::map<wxString, Entry> symbols;
    std::map<wxString, wxVariantHash> stored;
    /// Symbol to the fields of its descriptor ("Lo", "Hi", "unit", ...).
    std::map<wxString, std::map<wxString, wxVariant>> fields;
    MTConfigData* config = nullptr;
};

/// Records like the plain fake and hands each widget command to every gauge of its carrier, as the
/// real manager does through the carriers of the named group.
class DispatchingGroupManager : public RecordingGroupManager
{
public:
    void ProcessWidgetCommand(wxVariantHash& command) override
    {
        RecordingGroupManager::ProcessWidgetCommand(command);
        if (!carrier)
            return;
        for (auto& entry : carrier->m_widgets)
            if (auto* item = dynamic_cast<SelectableWidgetBase*>(entry.second))
                item->ProcessWidgetCommand(command);
    }
    void ResetGaugesMinMax(const wxString& group) override { resets.push_back(group); }
    GaugeCarrierBaseDesc* carrier = nullptr;
    std::vector<wxString> resets;
};

/// The creators the factory has now for `types` (an empty one where none), to put back at the end.
inline std::map<int, RealtimeGaugeCreator> KeptCreators(std::initializer_list<int> types)
{
    std::map<int, RealtimeGaugeCreator> kept;
    for (int type : types)
        kept[type] = QuorWidgetBaseFactory::Creators().count(type) ? QuorWidgetBaseFactory::Creators()[type]
                                                                   : RealtimeGaugeCreator{};
    return kept;
}

/// A shown frame whose page is the carrier's parent: the gauges it makes sit fixed on the page.
inline wxPanel* ShowCarrierPage(wxFrame*& frame, GaugeCarrierBaseDesc& carrier, const wxPoint& at,
                                const wxSize& size)
{
    frame = new wxFrame(nullptr, wxID_ANY, "page", at, size);
    auto* page = new wxPanel(frame, wxID_ANY);
    carrier.m_parent = page;
    carrier.m_showAtInit = true;
    carrier.m_floating = false;
    return page;
}

/// The fixture theme's plain, far-apart colours: black face, grey border, white divisions, cyan values,
/// yellow titles, green "normal", red and yellow ranges; each world adds what its gauges draw besides.
inline WidgetThemeTable PlainTheme()
{
    WidgetThemeTable theme;
    theme.name = "Fixture";
    theme.background = wxColour(0, 0, 0);
    theme.border = wxColour(90, 90, 90);
    theme.borderStart = wxColour(200, 200, 200);
    theme.borderEnd = wxColour(60, 60, 60);
    theme.divisionText = wxColour(255, 255, 255);
    theme.valueText = wxColour(0, 255, 255);
    theme.titleText = wxColour(255, 255, 0);
    theme.definedColors["normal"] = wxColour(0, 200, 0);
    theme.definedColors["red"] = wxColour(220, 0, 0);
    theme.definedColors["yellow"] = wxColour(230, 230, 0);
    return theme;
}

/// The record of a gauge of `type` on `symbol` with the descriptor `desc`, placed at `rect` on "page1".
inline GaugeProperties GaugeRecord(int type, const wxString& symbol, const wxString& desc, const wxRect& rect)
{
    GaugeProperties record;
    record.m_type = type;
    record.m_symbolName = symbol;
    record.m_descName = desc;
    record.m_x = rect.x;
    record.m_y = rect.y;
    record.m_width = rect.width;
    record.m_height = rect.height;
    record.m_groupName = "page1";
    return record;
}

/// One realtime packet carrying the values, processed by the manager, then a pass to the viewers.
inline void FeedValues(VezaPacketGenerator& generator, MTConfigData& config, RTDataMgrFacade& rt,
                       const std::map<wxString, double>& values)
{
    for (const auto& entry : values)
        generator.setScalarValue(config.getSymbol(entry.first), entry.second);
    rt.process(generator.createVezaPacket());
    rt.notifyViewers();
}

/// What the gauge's paint handler draws, drawn into an image of its client size.
template <class Gauge> wxImage Snapshot(Gauge* gauge)
{
    const wxSize size = gauge->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        gauge->PaintTo(dc);
    }
    return bitmap.ConvertToImage();
}

inline bool IsColour(const wxImage& image, int x, int y, const wxColour& colour, int tolerance = 40)
{
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return false;
    return std::abs(image.GetRed(x, y) - colour.Red()) <= tolerance &&
           std::abs(image.GetGreen(x, y) - colour.Green()) <= tolerance &&
           std::abs(image.GetBlue(x, y) - colour.Blue()) <= tolerance;
}

/// The fixture ECU description (the parsers' quorDesk-k7-1.2.3.ini) read into `config`.
inline void ReadFixtureDescription(MTConfigData& config)
{
    K7iniParser parser(&config, nullptr);
    // The parsers' fixture folder beside this module's (which need not exist).
    const wxString dir =
        wxString(QUOR_TEST_DATA_DIR).BeforeLast('/').BeforeLast('/') + "/parsers/data/config";
    parser.setIncludeDir(dir);
    parser.parse(dir + "/quorDesk-k7-1.2.3.ini", true);
}

/// What a gauge finds in the context of a running program: the user messages it may raise, the descriptor
/// store, the group manager, the realtime manager, the log history and the widget factory registry (on
/// `factory`).
inline void PublishGaugeServices(QuorContext& context, QuorMessageHashClass& messages,
                                 GaugeDescManager* store, GaugeGroupManagerIF* groups, RTDataMgrFacade& rt,
                                 LogHistoryBase& history, WidgetFactoryManager& registry,
                                 QuorWidgetBaseFactory& factory)
{
    for (const char* name : {"symbol_not_found_1", "gdesc_not_found_1", "gdesc_not_found_2"})
        messages[name] = new QuorMessage(MSG_WARNING, name, name, name);
    context.setObject("QuorMessageHashClass", &messages);
    context.setObject("GaugeDescManager", store);
    context.setObject("GaugeGroupManager", groups);
    context.setObject("RTDataMgrBase", &rt);
    context.setObject("LogHistoryBase", &history);
    registry.SetFactory(&factory);
    context.setObject("WidgetFactoryManager", &registry);
}

/// Puts back the creators KeptCreators kept.
inline void RestoreCreators(const std::map<int, RealtimeGaugeCreator>& saved)
{
    for (auto& entry : saved)
        QuorWidgetBaseFactory::SetCreator(entry.first, entry.second);
}

/// What each gauge world stands on: a fresh context, the user messages, a temp folder, the settings, the
/// description with the realtime manager on its packet input, a dispatching group manager whose carrier
/// is the world's, the log history and the factory registry; the world fills them in.
class GaugeWorldBase
{
public:
    GaugeWorldBase() { groups.carrier = &carrier; }
    GaugeWorldBase(const GaugeWorldBase&) = delete;
    GaugeWorldBase& operator=(const GaugeWorldBase&) = delete;

    QuorContext& context() { return scope.context(); }

    /// A shown 900 x 700 frame whose page is the carrier's parent.
    void showPage()
    {
        page = ShowCarrierPage(frame, carrier, wxPoint(0, 0), wxSize(900, 700));
        frame->Show();
    }

    /// What the world's destructor does before its members go: no viewer left, the frame with its gauges
    /// gone, the factory's creators put back, the realtime input let go.
    void end()
    {
        rt.UnregisterAll();
        delete frame;
        frame = nullptr;
        RestoreCreators(saved);
        rt.SetInput(nullptr);
    }

    QuorContextHelper::Scope scope;
    QuorMessageHashClass messages;
    TempDir temp;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope settings;
    MTConfigData config;
    std::unique_ptr<VezaPacketGenerator> generator;
    std::unique_ptr<RTDataInputVEZA> input;
    RTDataMgrFacade rt{&config.getSymbolMgr()};
    DispatchingGroupManager groups;
    LogHistoryMgr history{&rt, nullptr, &config.getSymbolMgr()};
    QuorWidgetBaseFactory realtimeFactory{&scope.context()};
    WidgetFactoryManager registry;
    GaugeCarrierBaseDesc carrier;
    std::map<int, RealtimeGaugeCreator> saved;
    wxFrame* frame = nullptr;
    wxPanel* page = nullptr;
};

/// The realtime side of a running program: the fixture description, the real realtime manager with
/// its packet input, the factory registry in a fresh context, stub creators for gauge types 0 and 1.
class RealtimeWorld : public GaugeWorldBase
{
public:
    RealtimeWorld()
    {
        ReadFixtureDescription(config);
        // Raw 0 reads as -1e6 and raw 1 as -999999.9, the two sides of a missing value.
        Symbol* rpm = config.getSymbol("rpm");
        rpm->m_scale = 0.1;
        rpm->m_trans = -1e7;
        generator = std::make_unique<VezaPacketGenerator>(&config.getSymbolMgr());
        input = std::make_unique<RTDataInputVEZA>(&config.getSymbolMgr(), nullptr);
        rt.SetInput(input.get());

        store.config = &config;
        store.addDesc("needle", "speed");
        store.addDesc("pressure", "press");
        store.addDesc("defaultdesc", "press");
        store.addDesc("needle2", "speed");
        store.index("rpm", "speed", "Engine speed", "Engine");
        store.index("map", "press", "Manifold pressure", "Engine");
        store.index("coolant", "temp", "Coolant", "Temperatures");

        wxFileName::Mkdir(temp.file("config"));
        DirHelper::SetPath(DH_CONFIG, temp.file("config"));
        ConfigHelper2::init();

        PublishGaugeServices(context(), messages, &store, &groups, rt, history, registry, realtimeFactory);

        const auto stub = [](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& s) {
            return new StubGauge(parent, id, s.groups, s.descs, record);
        };
        saved[0] = QuorWidgetBaseFactory::SetCreator(0, RealtimeGaugeCreator{stub, {}, {}});
        saved[1] = QuorWidgetBaseFactory::SetCreator(1, RealtimeGaugeCreator{stub, {}, {}});
    }
    ~RealtimeWorld() { end(); }

    StubGauge* make(int type, const wxString& symbol, const wxRect& rect, const wxString& group = "page1",
                    int dbId = 7)
    {
        GaugeProperties record = GaugeRecord(type, symbol, "defaultdesc", rect);
        record.m_groupName = group;
        record.m_id = dbId;
        return dynamic_cast<StubGauge*>(WidgetFactoryManager::CreateWidgetFor(&context(), record, &carrier));
    }

    /// One realtime packet carrying the values, processed by the manager, then a pass to the viewers.
    void feed(const std::map<wxString, double>& values) { FeedValues(*generator, config, rt, values); }

    int count(const wxString& symbol) const
    {
        const auto it = rt.getCounts().find(symbol);
        return it == rt.getCounts().end() ? 0 : it->second;
    }

    FakeDescStore store;
};

} // namespace widgetstest
