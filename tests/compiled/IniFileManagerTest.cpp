/*
 * Checks how the manager chooses a compiled description and what it answers when it has none. The
 * tests put a firmware, settings and parameters into the shared services first, because update
 * reads them from there. update then selects the description and its define set, and calculate and
 * call work on that choice. A change to the services takes effect at the next update.
 */
#include "compiled/IniFileManager.h"
#include "IniFile_1_2_23.h"
#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/compiled/CompiledLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace compiledtest;
using inifiles::IniFileManager;

namespace {

/// The program's services as a log history finds them: a connected firmware, preferences, project
/// settings and a loaded description, each private to the test.
struct Services
{
    Services()
    {
        DirHelper::SetPath(DH_CONFIG, dir.path());
        QuorContextHelper::setObject("FirmwareInfo", &info);
        // The pointer is global, so the earlier one is kept and put back; the destructor's body
        // does this while description still exists.
        previous = MTConfigHelper::s_mtConfigData;
        MTConfigHelper::s_mtConfigData = &description;
    }
    ~Services() { MTConfigHelper::s_mtConfigData = previous; }

    // Members are destroyed in reverse order of declaration, so the folder outlives the scopes
    // declared after it.
    TempDir dir;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope settings;
    QDPreferences::Scope prefs;
    QuorContextHelper::Scope context;
    FirmwareInfo info;
    MTConfigData description;
    MTConfigData* previous = nullptr;
};

} // namespace

TEST(IniFileManager, PicksTheDescriptionOfTheFirmwaresLine)
{
    Services s;
    Model model;
    QUORLogBuffer log;
    log.addPacket(realtime(std::vector<unsigned char>(75, 0)));
    const struct
    {
        const char* version;
        bool has;
        double build;
    } cases[] = {
        {"1.2.23", true, 23}, {"1.2.25", true, 25}, {"1.2.40", true, 40},
        {"1.2.22", false, 0}, {"1.1.30", false, 0}, {"1.3.23", false, 0},
    };
    IniFileManager manager(&log, &model.model);
    EXPECT_FALSE(manager.isEnabledAndAvailable());
    for (const auto& c : cases)
    {
        // The version has to be set before update, which chooses by it: 1.2.40 still gets the
        // description that starts at 1.2.23 and reports build 40, while 1.2.22 and the other minor
        // versions get none.
        s.info.setFirmwareVersion(c.version);
        manager.update(&log, &model.model);
        ASSERT_EQ(manager.getIniFile() != nullptr, c.has) << c.version;
        DoubleHash values;
        // The -1 shows who wrote: without a description calculate leaves the entries alone,
        // whereas call answers 0.
        values["fw_build"] = -1;
        values["fw_minor"] = -1;
        manager.calculate(0, values);
        EXPECT_EQ(values["fw_build"], c.has ? c.build : -1) << c.version;
        EXPECT_EQ(values["fw_minor"], c.has ? 2 : -1) << c.version;
        EXPECT_EQ(manager.call("fw_major"), c.has ? 1 : 0);
        EXPECT_EQ(manager.getDefinesTestCases().size(), c.has ? 43u : 0u);
        // The description is complete: the log history takes the compiled way where there is one.
        EXPECT_EQ(manager.isEnabledAndAvailable(), c.has) << c.version;
    }
    // The harness's entry takes any description the manager has.
    manager.update(FirmwareVersion(1, 2, 23), BoolHash());
    EXPECT_TRUE(manager.isEnabledAndAvailable());
    manager.update(FirmwareVersion(1, 3, 0), BoolHash());
    EXPECT_FALSE(manager.isEnabledAndAvailable());
    EXPECT_EQ(manager.callArrayFunction("anything").getRowCount(), 32u);
    // The lookup goes down, not up: 1.2.99 falls to 1.2.23, and 1.2.20 has nothing beneath it.
    EXPECT_EQ(manager.getExactFirmwareVersion(FirmwareVersion(1, 2, 99)), FirmwareVersion(1, 2, 23));
    EXPECT_EQ(manager.getNearestFirmwareVersion(FirmwareVersion(1, 2, 20)), IniFileManager::noVersion());
}

TEST(IniFileManager, TheDescriptionsParametersOverrideProjectAndFirmware)
{
    Services s;
    s.info.setFirmwareVersion("1.2.23");
    // The firmware says HIGHBOOST on and ALS off; the project reverses both and wins. CELSIUS is
    // on in the firmware and off in the description, which wins in turn.
    BoolHash detected;
    detected["CELSIUS"] = true;
    detected["HIGHBOOST"] = true;
    detected["ALS"] = false;
    s.info.forceParams(detected);
    ConfigHelper2::getConfig(0)->write("/sessions/params/HIGHBOOST", wxString("0"));
    ConfigHelper2::getConfig(0)->write("/sessions/params/ALS", wxString("1"));
    s.description.getParams()["CELSIUS"] = false;
    Model model;
    QUORLogBuffer log;
    IniFileManager manager(&log, &model.model);
    manager.update(&log, &model.model);
    EXPECT_EQ(flag(manager.getDefines(), "CELSIUS"), 0);
    EXPECT_EQ(flag(manager.getDefines(), "HIGHBOOST"), 0);
    EXPECT_EQ(flag(manager.getDefines(), "ALS"), 1);
    ASSERT_NE(manager.getIniFile(), nullptr);
    // ALS alone is left on, so its bit is the whole mask.
    EXPECT_EQ(manager.getIniFile()->getDefinesBits(), 0x200000u);
}

TEST(IniFileManager, ThePreferenceSwitchesTheCompiledWayOff)
{
    Services s;
    s.info.setFirmwareVersion("1.2.23");
    QDPreferences::SetValue("/general/compiled_inifiles_enabled", wxVariant(0L));
    Model model;
    QUORLogBuffer log;
    log.addPacket(realtime(std::vector<unsigned char>(75, 7)));
    IniFileManager manager(&log, &model.model);
    manager.update(&log, &model.model);
    EXPECT_FALSE(manager.isEnabledAndAvailable());
    DoubleHash values;
    values["secl"] = 0;
    manager.calculate(0, values);
    EXPECT_EQ(values["secl"], 7); // the description still computes when asked
}

TEST(IniFileManager, WithoutAFirmwareThereIsNoDescription)
{
    Services s;
    QuorContextHelper::removeObject("FirmwareInfo");
    IniFileManager manager;
    // A null log and model are accepted here, and call falls back to 0.
    manager.update(nullptr, nullptr);
    EXPECT_EQ(manager.getIniFile(), nullptr);
    EXPECT_EQ(manager.call("secl"), 0);
}
