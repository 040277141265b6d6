// The world of the gauge tests: the fixture ECU description, the real realtime manager fed with packets
// that the generator builds, the real widget factory with the gauges' own creators, a descriptor store
// holding full descriptors and a fixture theme with plain colours that pixel probes can tell apart.
#pragma once

#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "common/QuorMessage.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "data/RTDataMgr.h"
#include "data/VezaPacketGenerator.h"
#include "data/symbols/Symbol.h"
#include "drawing/WidgetThemes.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/support/TempDir.h"
#include "tests/widgets/RealtimeTestSupport.h"
#include "widgets/QUORGaugeDesc.h"
#include "widgets/WidgetFactory.h"
#include "widgets/gauges/NeedleDigitalArcTextRegistration.h"

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <map>
#include <memory>

namespace gaugestest {

inline wxString RepoDir()
{
    return wxString(QUOR_TEST_DATA_DIR).BeforeLast('/').BeforeLast('/').BeforeLast('/');
}

/// Plain, far-apart colours: black face, red needle, green "normal", grey "inactive".
inline WidgetThemeTable FixtureTheme(bool imageFace = false)
{
    WidgetThemeTable theme = widgetstest::PlainTheme();
    theme.pointer = wxColour(255, 0, 0);
    theme.scaleDivisions = wxColour(255, 255, 255);
    theme.suffixText = wxColour(255, 0, 255);
    theme.borderWidthRatio = 0.1;
    theme.pointerAA = true;
    theme.coverGlass = false;
    theme.bmpBorder = imageFace;
    theme.definedColors["inactive"] = wxColour(128, 128, 128);
    return theme;
}

/// The store of the realtime tests with the fixture themes.
class ThemedStore : public widgetstest::FakeDescStore
{
public:
    WidgetThemeTableArray* GetWidgetThemes() override { return &themes; }
    /// The descriptor of that name (added when absent), to fill in.
    QUORGaugeDesc& desc(const wxString& name, const wxString& type)
    {
        for (QUORGaugeDesc* d : m_gaugeDescs)
            if (d->GetName() == name)
                return *d;
        addDesc(name, type);
        return *m_gaugeDescs.back();
    }
    WidgetThemeTableArray themes;
};

/// A 0..8000 rpm dial from 135 to 405 degrees with 10 x 5 divisions, "%.0f" values and the text sizes
/// the stored descriptors carry.
inline void FillRpmDesc(QUORGaugeDesc& d)
{
    d["Lo"] = 0.0;
    d["Hi"] = 8000.0;
    d["StartAngle"] = 135L;
    d["EndAngle"] = 405L;
    d["MajorDiv"] = 8L;
    d["MinorDiv"] = 5L;
    d["scale"] = 1L;
    d["LD"] = 0L;
    d["numformat"] = wxString("%.0f");
    d["unit"] = wxString("rpm");
    d["TickTextRadius"] = 0.62;
    d["TickTextHeight"] = 0.08;
    d["UnitTextHeight"] = 0.07;
    d["ValueTextHeight"] = 0.1;
    d["TitleTextHeight"] = 0.06;
    d["TitleTextHeightDigi"] = 0.2;
    d["UnitAngle"] = 180L;
    d["UnitPos"] = 40L;
    d["ValueAngle"] = 0L;
    d["ValuePos"] = 50L;
    d["TitleAngle"] = 0L;
    d["TitlePos"] = 25L;
    d.m_coloredAreas.Clear();
    d.m_coloredAreas.Add(ColoredArea(1, 0, 6000, "yellow"));
    d.m_coloredAreas.Add(ColoredArea(2, 6000, 8000, "red"));
    d.SetGaugeNumbers();
}

class GaugesWorld : public widgetstest::GaugeWorldBase
{
public:
    explicit GaugesWorld(int quality = 2)
    {
        widgetstest::ReadFixtureDescription(config);
        // rpm (16 bits) in steps of 20 from raw 0 = -1e6, the first value that is no value.
        Symbol* rpm = config.getSymbol("rpm");
        rpm->m_scale = 20;
        rpm->m_trans = -50000; // value = (raw + trans) x scale
        generator = std::make_unique<VezaPacketGenerator>(&config.getSymbolMgr());
        input = std::make_unique<RTDataInputVEZA>(&config.getSymbolMgr(), nullptr);
        rt.SetInput(input.get());

        store.config = &config;
        FillRpmDesc(store.desc("rpmdial", "speed"));
        store.index("rpm", "speed", "Engine speed", "Engine");
        store.index("map", "press", "Manifold pressure", "Engine");
        themes[0] = FixtureTheme(false);
        themes[1] = FixtureTheme(true);
        themes[1].name = "FixtureImage";
        store.themes.Add(&themes[0]);
        store.themes.Add(&themes[1]);

        wxFileName::Mkdir(temp.file("config"));
        DirHelper::SetPath(DH_CONFIG, temp.file("config"));
        DirHelper::SetPath(DH_GRAPHICS, RepoDir() + "/resources/graphics");
        ConfigHelper2::init();
        QDPreferences::SetValue("/gauges/graph_qual", static_cast<long>(quality));

        widgetstest::PublishGaugeServices(context(), messages, &store, &groups, rt, history, registry,
                                          realtimeFactory);

        saved = widgetstest::KeptCreators({0, 1, 2, 5});
        RegisterNeedleDigitalArcTextGauges();
        showPage();
    }
    ~GaugesWorld() { end(); }

    /// A gauge of the type made by the real factory; "showBorder" false keeps client and window size equal.
    template <class Gauge = QuorWidgetBase>
    Gauge* make(int type, const wxString& symbol, const wxRect& rect, const wxString& theme = "Fixture",
                const wxString& desc = "rpmdial")
    {
        GaugeProperties record = widgetstest::GaugeRecord(type, symbol, desc, rect);
        record.m_themeName = theme;
        record.m_id = 7;
        record.m_properties["showBorder"] = false;
        return dynamic_cast<Gauge*>(WidgetFactoryManager::CreateWidgetFor(&context(), record, &carrier));
    }

    /// One realtime packet with the values, processed, then a pass to the viewers.
    void feed(const std::map<wxString, double>& values)
    {
        widgetstest::FeedValues(*generator, config, rt, values);
    }

    WidgetThemeTable themes[2];
    ThemedStore store;
};

using widgetstest::IsColour;
using widgetstest::Snapshot;

} // namespace gaugestest
