// The world of the multi-symbol gauge tests: the fixture ECU description, the real realtime manager fed
// with packets the generator builds, the real widget factory with the gauges' own creators, the real
// descriptor store on SQLite files in a temp folder (descriptors, coloured areas, symbol index and the
// columns profiles) and a fixture theme with plain colours that pixel probes can tell apart.
#pragma once

#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "common/QuorMessage.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "config/UserLog.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/VezaPacketGenerator.h"
#include "data/symbols/Symbol.h"
#include "descriptors/GaugeDescManagerSQL.h"
#include "drawing/WidgetThemes.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/support/TempDir.h"
#include "tests/widgets/RealtimeTestSupport.h"
#include "widgets/WidgetFactory.h"
#include "widgets/multi/MultiGaugeRegistration.h"

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/wxsqlite3.h>

#include <map>
#include <memory>
#include <vector>

namespace multitest {

inline wxString RepoDir()
{
    return wxString(QUOR_TEST_DATA_DIR).BeforeLast('/').BeforeLast('/').BeforeLast('/');
}

/// Plain, far-apart colours: black face, green "normal", red and yellow ranges, white labels.
inline WidgetThemeTable FixtureTheme()
{
    WidgetThemeTable theme = widgetstest::PlainTheme();
    theme.definedColors["danger"] = wxColour(255, 0, 255);
    return theme;
}

/// Keeps what the user log is shown.
class KeptLog : public UserLogSinkIF
{
public:
    void PutLog(UserLogType, const wxString& html, UserLogLineSize, ShowPolicy) override
    {
        shown.push_back(html);
    }
    std::vector<wxString> shown;
};

/// The descriptor store of the world's temp config folder, with the world's themes.
class ThemedSqlStore : public GaugeDescManagerSQL
{
public:
    explicit ThemedSqlStore(MTConfigData* config) : GaugeDescManagerSQL(config) {}
    WidgetThemeTableArray* GetWidgetThemes() override { return &themes; }
    WidgetThemeTableArray themes;
};

inline void Execute(const wxString& file, const std::vector<wxString>& statements)
{
    wxSQLite3Database db;
    db.Open(file);
    for (const wxString& sql : statements)
        db.ExecuteUpdate(sql);
    db.Close();
}

class MultiWorld : public widgetstest::GaugeWorldBase
{
public:
    MultiWorld()
    {
        widgetstest::ReadFixtureDescription(config);
        generator = std::make_unique<VezaPacketGenerator>(&config.getSymbolMgr());
        input = std::make_unique<RTDataInputVEZA>(&config.getSymbolMgr(), nullptr);
        rt.SetInput(input.get());

        wxFileName::Mkdir(temp.file("config"));
        DirHelper::SetPath(DH_CONFIG, temp.file("config"));
        DirHelper::SetPath(DH_GRAPHICS, RepoDir() + "/resources/graphics");
        ConfigHelper2::init();
        QDPreferences::SetValue("/gauges/graph_qual", 2L);

        descFile = temp.file("config/k7.db");
        Execute(
            descFile,
            {"create table descriptors (id integer primary key autoincrement, name text unique, type text, "
             "numformat text, unit text, Lo float, Hi float)",
             "create table colored_areas (id integer primary key autoincrement, min float, max float, "
             "colorname text, desc_id integer)",
             "create table symbolgroups (id integer primary key, title text)",
             "create table symbols (id integer primary key, name text unique, type text, title text, "
             "group_id integer)",
             "insert into symbolgroups values (1, 'Engine')",
             "insert into descriptors values (1, 'rpmGauge', 'RPM', '%.0f', 'rpm', 0, 8000)",
             "insert into descriptors values (2, 'mapGauge', 'MAP', '%.0f', 'kPa', 0, 250)",
             "insert into descriptors values (3, 'coolGauge', 'CLT', '%.1f', 'C', -40, 120)",
             "insert into colored_areas (min, max, colorname, desc_id) values (6000, 8000, 'red', 1)",
             "insert into colored_areas (min, max, colorname, desc_id) values (200, 250, 'yellow', 2)",
             "insert into symbols values (1, 'rpm', 'RPM', 'Engine speed', 1)",
             "insert into symbols values (2, 'map', 'MAP', 'Manifold pressure', 1)",
             "insert into symbols values (3, 'coolant', 'CLT', 'Coolant', 1)"});
        store = std::make_unique<ThemedSqlStore>(&config);
        store->Init();
        store->LoadDescriptors(descFile);
        theme = FixtureTheme();
        store->themes.Add(&theme);

        colsFile = temp.file("config/cols.db");
        store->m_colsGaugeDescMgr->LoadFromFile(colsFile, "colsGaugeFile");
        diffFile = temp.file("config/diff.db");
        store->m_diffGaugeDescMgr->LoadFromFile(diffFile, "diffGaugeFile");

        widgetstest::PublishGaugeServices(context(), messages, store.get(), &groups, rt, history, registry,
                                          realtimeFactory);
        context().setObject("STDataMgrBase", &st);

        saved = widgetstest::KeptCreators({8, 10, 13, 15});
        RegisterMultiSymbolGauges();
        showPage();
    }
    ~MultiWorld() { end(); }

    /// A columns profile stored in the profile file (rows of symbol and custom title), reloaded into the
    /// store; returns its id.
    int addProfile(const wxString& name, const std::vector<std::pair<wxString, wxString>>& rows,
                   const wxString& limits = "null, null")
    {
        return addProfileTo(colsFile, store->m_colsGaugeDescMgr, name, rows, limits);
    }
    /// The same in the differential profile file.
    int addDiffProfile(const wxString& name, const std::vector<std::pair<wxString, wxString>>& rows,
                       const wxString& limits)
    {
        return addProfileTo(diffFile, store->m_diffGaugeDescMgr, name, rows, limits);
    }
    int addProfileTo(const wxString& file, MultiSymbolGaugeDescMgr* profiles, const wxString& name,
                     const std::vector<std::pair<wxString, wxString>>& rows, const wxString& limits)
    {
        std::vector<wxString> sql;
        const int id = nextProfile++;
        sql.push_back(wxString::Format(
            "insert into profiles (id, name, min_value, max_value) values (%d, '%s', %s)", id, name, limits));
        for (const auto& row : rows)
            sql.push_back(wxString::Format(
                "insert into symbols (profile_id, symbol_name, custom_symbol_title) values (%d, '%s', '%s')",
                id, row.first, row.second));
        Execute(file, sql);
        profiles->LoadFromFile(file, "profiles");
        return id;
    }

    /// A gauge of the type made by the real factory; "showBorder" false keeps client and window size equal.
    template <class Gauge = QuorWidgetBase>
    Gauge* make(int type, const wxString& desc, const wxRect& rect, const wxString& symbol = "rpm")
    {
        GaugeProperties record = widgetstest::GaugeRecord(type, symbol, desc, rect);
        record.m_themeName = "Fixture";
        record.m_id = 7;
        record.m_properties["showBorder"] = false;
        return dynamic_cast<Gauge*>(WidgetFactoryManager::CreateWidgetFor(&context(), record, &carrier));
    }

    /// One realtime packet with the values, processed, then a pass to the viewers.
    void feed(const std::map<wxString, double>& values)
    {
        widgetstest::FeedValues(*generator, config, rt, values);
    }

    KeptLog log;
    UserLog::Scoped logScope{&log};
    STDataMgrFacade st;
    WidgetThemeTable theme;
    wxString descFile;
    wxString colsFile;
    wxString diffFile;
    int nextProfile = 1;
    std::unique_ptr<ThemedSqlStore> store;
};

using widgetstest::IsColour;
using widgetstest::Snapshot;

} // namespace multitest
