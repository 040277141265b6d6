/*
 * Tests the classes that move window geometry, converter options and table editor settings between
 * structs and ini-style config files. Each test works in a temporary folder, loads or saves
 * through a manager built on a ConfigFile, and checks the struct or the file. Where a second
 * ConfigFile is opened on the same path, the check covers what reached the disk and not just
 * values held in memory.
 */
#include "config/GuiSettings.h"
#include "config/ConfigFile.h"
#include "config/QDPreferences.h"
#include "tests/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

TEST(ConfigMgrFrameLayout, EmptyGroupThenClampRule)
{
    TempDir dir;
    ConfigFile cfg(dir.file("gui.cfg"));
    MainGuiConfig layout;
    // Nothing is stored yet, so load gives the defaults; it also leaves the config's current path
    // on the frame's group.
    ConfigMgrFrameLayout(&cfg, "MVG_DescEditor").load(&layout);
    EXPECT_EQ(cfg.getPath(), "/autosavedlayout/MVG_DescEditor");
    EXPECT_EQ(wxRect(layout.x, layout.y, layout.width, layout.height), wxRect(50, 50, 500, 100));

    // With a 1920x1080 screen and an area of all -1, x = 1918 stays, while 1919 and 0 both become
    // 50. An oversized 2000x1200 shrinks to 500x400 and keeps its position. With an area left of
    // the main display, x = -300 is valid, but the area's very edge, -1920, becomes 50 while y
    // keeps its 120.
    struct Case
    {
        wxRect stored;
        wxRect area;
        wxRect expected;
    } cases[] = {
        {wxRect(50, 50, 500, 100), wxRect(-1, -1, -1, -1), wxRect(50, 50, 500, 100)},
        {wxRect(0, 0, 500, 100), wxRect(-1, -1, -1, -1), wxRect(50, 50, 500, 100)},
        {wxRect(1919, 1079, 500, 100), wxRect(-1, -1, -1, -1), wxRect(50, 50, 500, 100)},
        {wxRect(1918, 1078, 500, 100), wxRect(-1, -1, -1, -1), wxRect(1918, 1078, 500, 100)},
        {wxRect(100, 100, 2000, 1200), wxRect(-1, -1, -1, -1), wxRect(100, 100, 500, 400)},
        {wxRect(-300, 120, 800, 600), wxRect(-1920, 0, 1920, 1080), wxRect(-300, 120, 800, 600)},
        {wxRect(-1920, 120, 800, 600), wxRect(-1920, 0, 1920, 1080), wxRect(50, 120, 800, 600)},
    };
    for (const auto& c : cases)
    {
        MainGuiConfig l;
        l.setRect(c.stored);
        ConfigMgrFrameLayout::ClampToArea(l, c.area, wxSize(1920, 1080));
        EXPECT_EQ(wxRect(l.x, l.y, l.width, l.height), c.expected) << c.stored.x << "," << c.stored.y;
    }
}

TEST(ConfigMgrFrameLayout, SaveWritesByWindowState)
{
    TempDir dir;
    wxString path = dir.file("gui.cfg");
    ConfigFile cfg(path);
    ConfigMgrFrameLayout mgr(&cfg, "Editor");
    MainGuiConfig normal;
    normal.setRect(wxRect(10, 20, 640, 480));
    ASSERT_TRUE(mgr.save(&normal));
    MainGuiConfig maximized;
    maximized.maximized = true;
    // A maximized window's rectangle is not stored: load gives back the maximized flag together
    // with the earlier 10, 20, 640, 480.
    maximized.setRect(wxRect(0, 0, 1920, 1080));
    ASSERT_TRUE(mgr.save(&maximized));
    ConfigFile reread(path);
    MainGuiConfig back;
    ConfigMgrFrameLayout(&reread, "Editor").load(&back);
    EXPECT_TRUE(back.maximized);
    EXPECT_FALSE(back.fullscreen);
    EXPECT_EQ(wxRect(back.x, back.y, back.width, back.height), wxRect(10, 20, 640, 480));
}

TEST(ConfigMgrMainGui, GeometryAndPerspectives)
{
    TempDir dir;
    wxString path = dir.write("gui.cfg", "[layout/maingui]\nx=abc\nwidth=800\n");
    ConfigFile cfg(path);
    MainGuiConfig c;
    ConfigMgrMainGui(&cfg).load(&c);
    // A value that is present but no number reads as 0, whereas a missing key gives the default,
    // 50 for y and 100 for height.
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 50);
    EXPECT_EQ(c.width, 800);
    EXPECT_EQ(c.height, 100);
    EXPECT_EQ(c.perspective, "");
    const char* paths[] = {"/layout/default", "/layout/k7",  "/layout/zelta",
                           "/layout/default", "/layout/aim", "/layout/default"};
    for (int kind = 0; kind <= 5; ++kind)
        EXPECT_EQ(ConfigMgrMainGui::getPerspectivePath(kind), paths[kind]);

    c.perspective = "layout2|name=x";
    ASSERT_TRUE(ConfigMgrMainGui(&cfg).save(&c));
    EXPECT_EQ(cfg.getValue("/layout/default", "perspective", ""), "layout2|name=x");
    c.deviceKind = 1;
    c.perspective = "k7persp";
    ConfigMgrMainGui(&cfg).save(&c);
    MainGuiConfig k7;
    // Has to be set before load, since the kind picks the group the perspective is read from.
    k7.deviceKind = 1;
    ConfigFile reread(path);
    ConfigMgrMainGui(&reread).load(&k7);
    EXPECT_EQ(k7.perspective, "k7persp");
}

TEST(ConfigMgrLogConverter, DefaultsAndFlags)
{
    TempDir dir;
    // The text "yes" does not count as true, so autoclose loads as false.
    ConfigFile cfg(dir.write("v7azu.cfg", "[quorlog_converter]\nautoclose=yes\n"));
    CSVConfig c;
    ConfigMgrLogConverter(&cfg).load(&c);
    EXPECT_EQ(c.extension, "csv");
    EXPECT_FALSE(c.autoclose);
    c.autoclose = true;
    c.extension = "txt";
    ASSERT_TRUE(ConfigMgrLogConverter(&cfg).save(&c));
    EXPECT_EQ(cfg.getPath(), "");
    CSVConfig back;
    ConfigMgrLogConverter(&cfg).load(&back);
    EXPECT_TRUE(back.autoclose);
    EXPECT_EQ(back.extension, "txt");
}

TEST(ConfigMgrTableEditorSettings, FlagsAndTrailPreferences)
{
    ConfigFolders folders;
    QDPreferences::Scope prefs(nullptr);
    folders.temp().write(
        "config/preferences.xml",
        "<quordeskpreferences><panel name='gauges'><setting>"
        "<checkbox name='te_trail_enabled' default='1'/><input name='te_trail_length' default='12'/>"
        "<input name='te_trail_line_color' default='FF0000'/></setting></panel></quordeskpreferences>");
    folders.temp().write("config/v7azu.cfg", "[table_editor]\nHideUnusedRows=1\n");
    TableEditorDesc desc;
    // load joins two sources: the hide flags come from v7azu.cfg, the trail values from the
    // preferences, here their defaults.
    ConfigMgrTableEditorSettings(ConfigHelper2::getConfig(0)).load(&desc);
    EXPECT_FALSE(desc.hideUnusedColumns);
    EXPECT_TRUE(desc.hideUnusedRows);
    EXPECT_TRUE(desc.trailEnabled);
    EXPECT_EQ(desc.trailLength, 12);
    // The colour text is read as hexadecimal: FF0000 is 255 * 65536 = 16711680. Text that is no
    // hex number, such as "zz" below, gives 0.
    EXPECT_EQ(desc.trailLineColour, 16711680);
    QDPreferences::SetValue("/gauges/te_trail_line_color", wxString("zz"));
    ConfigMgrTableEditorSettings(ConfigHelper2::getConfig(0)).load(&desc);
    EXPECT_EQ(desc.trailLineColour, 0);
    desc.hideUnusedColumns = true;
    ASSERT_TRUE(ConfigMgrTableEditorSettings(ConfigHelper2::getConfig(0)).save(&desc));
    ConfigFile onDisk(folders.config("v7azu.cfg"));
    EXPECT_EQ(onDisk.getValue("/table_editor", "HideUnusedColumns", ""), "1");
}
