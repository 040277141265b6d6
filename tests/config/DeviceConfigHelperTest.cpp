#include "config/DeviceConfigHelper.h"
#include "tests/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

namespace {
struct DisplayScope
{
    explicit DisplayScope(wxSize size)
    {
        DeviceConfigHelper::SetDisplaySizeProvider([size] { return size; });
        DeviceConfigHelper::m_refDisplaySize = wxSize(-1, -1);
    }
    ~DisplayScope() { DeviceConfigHelper::SetDisplaySizeProvider(nullptr); }
};
} // namespace

TEST(DeviceConfigHelper, GroupsPerKind)
{
    ConfigFolders folders;
    folders.temp().write("config/v7azu.cfg", "layoutFile=root.db\n[devices/k7]\nlayoutFile=k7layout.db\n"
                                             "groupFile=k7groups.db\n[devices/aim]\ngroupFile=aim.db\n");
    ConfigBase* cfg = ConfigHelper2::getConfig(0);
    const char* paths[][2] = {{"1", "/devices/k7"},  {"2", "/devices/zelta"},  {"3", "/devices"},
                              {"4", "/devices/aim"}, {"5", "/devices/modbus"}, {"9", "/devices"}};
    for (const auto& p : paths)
        EXPECT_EQ(DeviceConfigHelper::getDevicePath(atoi(p[0])), p[1]);
    EXPECT_EQ(DeviceConfigHelper::getLayoutFile(cfg, 1), "k7layout.db");
    EXPECT_EQ(DeviceConfigHelper::getLayoutFile(cfg, 3), "root.db");
    EXPECT_EQ(DeviceConfigHelper::GetGroupFile(cfg, 3), "");
    EXPECT_EQ(DatabaseHelper::getLayoutFile(1), folders.config("k7layout.db"));
    EXPECT_EQ(DatabaseHelper::getGroupFile(4), folders.config("aim.db"));
    EXPECT_EQ(DatabaseHelper::getDescriptorFile(2), folders.config(""));
    EXPECT_EQ(DatabaseHelper::getDataBaseDir(3), folders.config(""));
}

TEST(DeviceConfigHelper, ModbusFolderUsesSafeDeviceName)
{
    ConfigFolders folders;
    ConfigBase* cfg = ConfigHelper2::getConfig(0);
    cfg->write("/communication/modbus/ModbusDeviceName", wxString("pump"));
    cfg->write("/communication/modbus/ModbusDeviceConfigFile", wxString("vfd.ini"));
    cfg->write("/devices/modbus/layoutFile", wxString("l.db"));
    EXPECT_EQ(DatabaseHelper::getDataBaseDir(5), folders.config("modbus/pump/"));
    EXPECT_EQ(DatabaseHelper::getLayoutFile(5), folders.config("modbus/pump/l.db"));
    EXPECT_EQ(DatabaseHelper::getModbusDeviceConfigFile(), folders.config("modbus/pump/vfd.ini"));
    cfg->write("/communication/modbus/ModbusDeviceName", wxString("../../../etc"));
    EXPECT_EQ(DatabaseHelper::getDataBaseDir(5), folders.config("modbus/.._.._.._etc/"));
}

TEST(DeviceConfigHelper, GaugesFileByDisplayShape)
{
    struct Case
    {
        const char* entries;
        wxSize display;
        const char* chosen;
        wxSize ref;
    } cases[] = {
        {"r_4_3=gauges-1024x768.db\nr_16_9=gauges-1920x1080.db\nr_16_10=gauges-1280x800.db\n",
         wxSize(1920, 1080), "gauges-1920x1080.db", wxSize(1920, 1080)},
        {"r_4_3=gauges-1024x768.db\nr_16_9=gauges-1920x1080.db\nr_16_10=gauges-1280x800.db\n",
         wxSize(1280, 1024), "gauges-1024x768.db", wxSize(1024, 768)},
        {"r_16_10=first.db\nr_8_5=second.db\n", wxSize(1000, 1000), "first.db", wxSize(-1, -1)},
        {"r_16_0=zero.db\nother=gauges-1x800.db\nr_5_4=gauges-1x800.db\n", wxSize(1280, 1024),
         "gauges-1x800.db", wxSize(-1, -1)},
        {"", wxSize(1280, 1024), "", wxSize(-1, -1)},
    };
    for (const auto& c : cases)
    {
        ConfigFolders folders;
        folders.temp().write("config/v7azu.cfg",
                             std::string("[devices/k7/defaultgaugesfiles]\n") + c.entries);
        DisplayScope display(c.display);
        EXPECT_EQ(DeviceConfigHelper::GetGaugesFile(ConfigHelper2::getConfig(0), 1), c.chosen) << c.entries;
        EXPECT_EQ(DeviceConfigHelper::m_refDisplaySize, c.ref) << c.entries;
    }
}

TEST(DeviceConfigHelper, TheFirstStartsSettingsGiveEachDisplayShapeItsDashboard)
{
    // The settings the program starts afresh with (as scripts/first-run.sh writes them) list a gauges
    // file per shape; the nearest ratio wins for the shapes between.
    const struct
    {
        wxSize display;
        const char* chosen;
    } cases[] = {
        {{1024, 768}, "gauges-1024x768.db"},  {{1280, 1024}, "gauges-1024x768.db"},
        {{1600, 1000}, "gauges-1280x800.db"}, {{1440, 900}, "gauges-1280x800.db"},
        {{1920, 1080}, "gauges-1366x768.db"}, {{1366, 768}, "gauges-1366x768.db"},
        {{2560, 1080}, "gauges-1366x768.db"},
    };
    for (const auto& c : cases)
    {
        ConfigFolders folders;
        folders.temp().write("config/v7azu.cfg", ConfigHelper2::firstStartText(0));
        DisplayScope display(c.display);
        EXPECT_EQ(DatabaseHelper::getGaugesFile(1), folders.config(c.chosen))
            << c.display.x << "x" << c.display.y;
        EXPECT_EQ(DeviceConfigHelper::m_refDisplaySize, DeviceConfigHelper::ParseGaugesDBFile(c.chosen));
    }
    DeviceConfigHelper::m_refDisplaySize = wxSize(-1, -1);
}

TEST(DeviceConfigHelper, DebugGaugesFileOnlyWhenPresent)
{
    ConfigFolders folders;
    folders.temp().write("config/v7azu.cfg", "debug_gaugesfile=dbg.db\n[devices/k7/defaultgaugesfiles]\n"
                                             "r_16_9=gauges-1920x1080.db\n");
    DisplayScope display(wxSize(1920, 1080));
    EXPECT_EQ(DeviceConfigHelper::GetGaugesFile(ConfigHelper2::getConfig(0), 1), "gauges-1920x1080.db");
    folders.temp().write("config/dbg.db", "");
    DeviceConfigHelper::m_refDisplaySize = wxSize(7, 7);
    EXPECT_EQ(DeviceConfigHelper::GetGaugesFile(ConfigHelper2::getConfig(0), 1), "dbg.db");
    EXPECT_EQ(DeviceConfigHelper::m_refDisplaySize, wxSize(7, 7));
    DeviceConfigHelper::m_refDisplaySize = wxSize(-1, -1);
}

TEST(DatabaseHelper, UniqueFileNameFromTitle)
{
    TempDir dir;
    const wxString folder = dir.path() + "/";
    EXPECT_EQ(DatabaseHelper::GetUniqueFilenameFromTitle("My Gauges!", folder, "db"), "MyGauges.db");
    dir.write("MyGauges.db", "");
    EXPECT_EQ(DatabaseHelper::GetUniqueFilenameFromTitle("My Gauges!", folder, "db"), "MyGauges-0.db");
    dir.write("MyGauges-0.db", "");
    EXPECT_EQ(DatabaseHelper::GetUniqueFilenameFromTitle("My Gauges!", folder, "db"), "MyGauges-1.db");
    EXPECT_EQ(DatabaseHelper::GetUniqueFilenameFromTitle("../x/../y", folder, "db"), "xy.db");
}
