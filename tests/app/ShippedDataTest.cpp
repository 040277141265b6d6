// The data a fresh installation ships in resources/config, read by the program's own readers: the widget
// themes and their default, a descriptor for every gauge of the shipped dashboard, range colours that
// every theme defines, toolbars whose every tool the program can make, a log graph whose lanes show the
// sample's channels on their gauges' scales, and trigger rules that pass a sound wheel and name each fault.
#include "app/toolbar/GroupToolBarTools.h"
#include "app/toolbar/ReplayToolBarTools.h"
#include "app/toolbar/ToolBarToolCreators.h"
#include "common/DirHelper.h"
#include "descriptors/GaugeDescManagerSQL.h"
#include "descriptors/MultiGraphDescManager.h"
#include "dialogs/outputs/TriggerSettingsValidator.h"
#include "drawing/WidgetThemes.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/wxsqlite3.h>

#include <memory>
#include <set>

namespace {

// The path ends in a slash, so callers append a bare file name. It is fixed at compile time from
// the test data directory, so it does not depend on the directory the tests run from.
wxString ShippedConfig()
{
    return QUOR_TEST_DATA_DIR "/../../../resources/config/";
}

// The symbols the dashboard gauges; the calibration and lock windows' own readings are left out.
const char* const DashboardSymbols = "select name from symbols where group_id not in "
                                     "(select id from symbolgroups where title = 'Calibration and locks')";

// Runs `sql` on a database and returns the first column of each row as text; further columns are
// ignored. No matching row gives an empty vector, over which a caller's loop would check nothing,
// hence the assertions on the result in several tests.
std::vector<wxString> Column(const wxString& file, const char* sql)
{
    wxSQLite3Database db;
    // Opened read-only, so a query cannot change a shipped database.
    db.Open(file, wxString(), WXSQLITE_OPEN_READONLY);
    std::vector<wxString> values;
    wxSQLite3ResultSet rows = db.ExecuteQuery(sql);
    while (rows.NextRow())
        values.push_back(rows.GetAsString(0));
    return values;
}

struct ShippedData : ::testing::Test
{
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed step
    // here is recorded and the test body still runs.
    ShippedData()
    {
        // The theme parser is given no path, so the configuration directory has to point at the
        // shipped files while it runs and may move to the temporary one only afterwards.
        DirHelper::SetPath(DH_CONFIG, ShippedConfig());
        EXPECT_TRUE(ThemesHelper::parseWidgetThemeFile(error)) << error;
        // The store opens its database for writing: it works on a copy, as the program on the root's.
        DirHelper::SetPath(DH_CONFIG, dir.path());
        EXPECT_TRUE(wxCopyFile(ShippedConfig() + "k7desc.db", dir.file("k7desc.db")));
        store = std::make_unique<GaugeDescManagerSQL>(nullptr);
        EXPECT_TRUE(store->LoadDescriptors(dir.file("k7desc.db")));
    }

    // The order of these members matters: they are destroyed from last to first, so the store goes
    // before the directory that holds its database, and `scope` goes last.
    DirHelper::Scope scope;
    TempDir dir;
    wxString error;
    std::unique_ptr<GaugeDescManagerSQL> store;
};

TEST_F(ShippedData, ThemesHaveTheirDefaultAndEveryRangeColour)
{
    EXPECT_EQ(ThemesHelper::m_defaultThemeName, "Gold");
    ASSERT_FALSE(ThemesHelper::m_widgetThemes.IsEmpty());
    // Collects the names seen so far; insert reports false for a second theme of the same name.
    std::set<wxString> names;
    for (WidgetThemeTable* theme : ThemesHelper::m_widgetThemes)
    {
        EXPECT_TRUE(names.insert(theme->name).second) << theme->name;
        for (const wxColour* colour : {&theme->background, &theme->pointer, &theme->scaleDivisions,
                                       &theme->titleText, &theme->divisionText, &theme->valueText})
            EXPECT_TRUE(colour->IsOk()) << theme->name;
        for (const wxString& used :
             Column(dir.file("k7desc.db"), "select distinct colorname from colored_areas"))
        {
            // Looked up with find, which adds nothing to the theme's map. The comparison with
            // end() comes first, so a colour the theme lacks fails the check without being
            // dereferenced.
            const auto found = theme->definedColors.find(used);
            EXPECT_TRUE(found != theme->definedColors.end() && found->second.IsOk())
                << theme->name << " " << used;
        }
    }
    EXPECT_EQ(names.count("Gold"), 1u);
}

TEST_F(ShippedData, EveryDashboardGaugeFindsItsDescriptor)
{
    // The table editor shows a configuration table, not a realtime symbol.
    const auto symbols = Column(ShippedConfig() + "gauges-1024x768.db",
                                "select distinct name from gauges where type <> 'table'");
    ASSERT_FALSE(symbols.empty());
    for (const wxString& symbol : symbols)
    {
        // A gauge reaches its descriptor in two steps: the symbol's name gives a type, and the
        // type is then searched for among the loaded descriptors.
        const wxString type = store->GetGaugeSymbolType(symbol);
        EXPECT_FALSE(type.empty()) << symbol;
        bool found = false;
        for (QUORGaugeDesc* desc : store->m_gaugeDescs)
            if (desc->GetType() == type)
            {
                // The loop does not stop at the first match, so if several descriptors share the
                // type, the scale of each is checked.
                found = true;
                // A scale the needle and the graph can draw: a range, divisions, a sweep.
                EXPECT_LT(desc->GetMinValue(), desc->GetMaxValue()) << symbol;
                EXPECT_GT(desc->GetMajorDivisions(), 0) << symbol;
                EXPECT_GT(desc->GetGaugeAngle(), 0) << symbol;
                EXPECT_GT(desc->GetReal("TickTextHeight"), 0.0) << symbol;
                EXPECT_GT(desc->GetReal("ValueTextHeight"), 0.0) << symbol;
            }
        EXPECT_TRUE(found) << symbol;
    }
}

TEST_F(ShippedData, TheDashboardsLogGraphShowsTheSampleChannelsOnTheirGaugesScales)
{
    const auto graphs = Column(ShippedConfig() + "gauges-1024x768.db",
                               "select descriptor from gauges where type = 'MultiGraph' and group_id = 1");
    // Exactly one row is required before graphs[0] is read; its text is the number of the graph's
    // profile.
    ASSERT_EQ(graphs.size(), 1u) << "the start-up group has one log graph";
    MultiGraphDescManager profiles;
    ASSERT_TRUE(wxCopyFile(ShippedConfig() + "MultiGraphDesc.db", dir.file("MultiGraphDesc.db")));
    DirHelper::SetPath(DH_DEFAULT_STATEMENTS, ShippedConfig() + "defaultstatements");
    profiles.InitMgr(dir.file("MultiGraphDesc.db"), "");
    unsigned long id = 0;
    ASSERT_TRUE(graphs[0].ToULong(&id));
    const MultiGraphDesc* profile = profiles.FindMultiGraphDesc(static_cast<unsigned>(id));
    ASSERT_NE(profile, nullptr) << "the graph's profile is shipped";

    MTConfigData description;
    K7iniParser parser(&description, nullptr);
    parser.parse(QUOR_TEST_DATA_DIR "/../../../resources/sample/quorDesk-k7-1.1.90.ini", true);
    // Gathers the channels of all lanes. A set holds a name once, so a channel drawn in two lanes
    // still counts as 1 below.
    std::set<wxString> shown;
    for (const MultiGraphDescNode& lane : profile->m_nodes)
    {
        EXPECT_FALSE(lane.m_symbols.empty());
        for (const wxVariantHash& entry : lane.m_symbols)
        {
            const wxString name = entry.find("name")->second.GetString();
            shown.insert(name);
            EXPECT_NE(description.getSymbol(name), nullptr) << name;
            // Both limits must convert to numbers before they are compared, so a missing or
            // non-numeric limit fails just as an empty range does, for example 0 to 0.
            double low = 0, high = 0;
            EXPECT_TRUE(store->GetGaugeDescFieldBySymbolName(name, "Lo").Convert(&low) &&
                        store->GetGaugeDescFieldBySymbolName(name, "Hi").Convert(&high) && low < high)
                << name << " has no scale";
        }
    }
    // Every gauged channel of the sample has a lane (the calibration and lock windows' readings are no
    // dashboard channels).
    for (const wxString& symbol : Column(dir.file("k7desc.db"), DashboardSymbols))
        EXPECT_EQ(shown.count(symbol), 1u) << symbol;
}

TEST_F(ShippedData, EveryToolOfTheToolbarsCanBeMade)
{
    // Registration comes before the loop because the factory is asked for each tool by its type
    // name.
    RegisterToolBarTools();
    const auto types = Column(ShippedConfig() + "k7layout.db", "select name from items where type = 'Icon'");
    ASSERT_FALSE(types.empty());
    for (const wxString& type : types)
    {
        // The same arguments serve every type. Only the making of a tool is tested, and each one
        // is deleted at the end of its turn.
        ToolBarToolArgs args;
        args.param = "1";
        args.gaugeGroup = 1;
        std::unique_ptr<QuorToolBarToolBase> tool(ToolBarToolFactory::Create(type, 1, args));
        EXPECT_TRUE(tool) << type;
    }
}

} // namespace

// Needs no fixture: the rules are read straight from the shipped directory and the values come
// from the table of cases.
TEST(ShippedTriggerRules, ASoundWheelPassesAndEachFaultIsNamedWithItsSeverity)
{
    struct Case
    {
        const char* what;
        DoubleHash values;
        // The rules expected to fail, each as "type|message" in the order the validator reports
        // them; empty when the values pass.
        std::vector<wxString> failed;
    };
    DoubleHash sound;
    sound["nCylinders"] = 4;
    sound["tooth_wheel"] = 60;
    sound["trigger_tooth"] = 10;
    sound["ign_tdcdelay"] = 60;
    // Copies the sound values and replaces only the ones named: with({{"trigger_tooth", 60}})
    // keeps 60 teeth, 4 cylinders and a delay of 60.
    const auto with = [&](std::initializer_list<std::pair<const char*, double>> changes) {
        DoubleHash changed = sound;
        for (const auto& change : changes)
            changed[change.first] = change.second;
        return changed;
    };
    // Each faulty case is chosen to break one rule alone. With 60 teeth a tooth spans 360 / 60 = 6
    // degrees, so a delay of 3 is too short. The 6-tooth wheel has 60 degrees per tooth, so its
    // delay is raised to 70 to stay above one tooth, and its trigger tooth is lowered to 1 because
    // 10 would lie beyond the wheel.
    const Case cases[] = {
        {"a 60-tooth wheel on four cylinders", sound, {}},
        {"the first tooth past the wheel",
         with({{"trigger_tooth", 60}}),
         {"2|The first trigger tooth lies beyond the teeth of the wheel"}},
        {"TDC too late",
         with({{"ign_tdcdelay", 130}}),
         {"2|TDC after the trigger must be between 0 and 127.5 crank degrees"}},
        {"TDC within one tooth",
         with({{"ign_tdcdelay", 3}}),
         {"1|TDC comes less than one tooth after the trigger: the ECU has little time to schedule the "
          "spark"}},
        {"no cylinders", with({{"nCylinders", 0}}), {"2|The cylinder count must be between 1 and 16"}},
        {"more cylinders than teeth",
         with({{"nCylinders", 8}, {"tooth_wheel", 6}, {"trigger_tooth", 1}, {"ign_tdcdelay", 70}}),
         {"1|The wheel has fewer teeth than the engine has cylinders"}},
    };
    for (const Case& c : cases)
    {
        // Adds the case's description to any failure below, as all cases share the same assertion.
        SCOPED_TRACE(c.what);
        // The values are handed over on construction, so each case gets its own validator, and the
        // rules must be parsed before validate is called.
        TriggerSettingsValidator_NT validator(c.values);
        validator.parseXML(ShippedConfig() + TriggerSettingsValidator_NT::FileName);
        std::vector<Rule> results;
        validator.validate(results);
        std::vector<wxString> failed;
        // Putting the type before the message makes severity part of the comparison: the right
        // message with type 1 instead of 2 fails.
        for (const Rule& rule : results)
            failed.push_back(wxString::Format("%d|", rule.type) + rule.message);
        // Whole lists are compared, so an unexpected extra rule fails the case as surely as a
        // missing one.
        EXPECT_EQ(failed, c.failed);
    }
}
