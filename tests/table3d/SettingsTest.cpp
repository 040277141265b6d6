// The 3-D view's settings: the per-view values in the main settings file and in the gauge store's
// "table3D" table (each with its own key spellings), the nine global preferences with the shipped
// defaults, and the vocabulary of the enumerated settings.
#include "descriptors/GaugeDescManagerSQL.h"
#include "tests/table3d/Table3DSupport.h"
#include "widgets/table3d/TableEditor3DParams.h"

#include <gtest/gtest.h>
#include <wx/wxsqlite3.h>

using namespace table3dtest;

namespace {
class Settings3D : public ::testing::Test, public SettingsFolder
{
protected:
    // Asked anew on each call, so a read after ConfigHelper2::cleanup and init goes to the
    // reloaded settings and not through a kept pointer.
    ConfigBase* settings() { return ConfigHelper2::getConfig(0); }
    wxString stored(const wxString& key)
    {
        // No test expects the text "missing", so a key that was never written fails the comparison
        // instead of passing as empty.
        return settings()->getValue("/table_editor_3d/ve", key, "missing");
    }
};
} // namespace

TEST_F(Settings3D, AFreshViewSavesItsDefaultsAsSixDecimalTexts)
{
    TableEditor3DParams p;
    TableEditor3DConfigHelper::loadParams("ve", p);
    EXPECT_EQ(p.rotationX, -0.645772);
    EXPECT_EQ(p.zoom, 1.0);
    TableEditor3DConfigHelper::saveParams("ve", p);
    const std::pair<const char*, const char*> texts[] = {
        {"RotationX", "-0.645772"}, {"RotationY", "5.672320"}, {"CameraEyeX", "0.000000"},
        {"CameraEyeY", "0.100000"}, {"Zoom", "1.000000"},      {"ShowAxes", "false"}};
    for (const auto& t : texts)
        EXPECT_EQ(stored(t.first), t.second) << t.first;
    // The file on disk holds them too.
    ConfigHelper2::cleanup();
    // init after cleanup loads the settings again, so a value held only in memory would not come
    // back.
    ConfigHelper2::init();
    EXPECT_EQ(stored("RotationY"), "5.672320");
}

TEST_F(Settings3D, StoredTextsLoadAsTheyAreMeant)
{
    // A key that is not stored leaves its default. ShowAxes takes TRUE as true but yes as false. A
    // number is read as far as it goes: 1.25x gives 1.25, and abc gives 0, not the default.
    const struct
    {
        std::vector<std::pair<const char*, const char*>> entries;
        bool showAxes;
        double zoom;
        double rotationX;
    } cases[] = {
        {{{"ShowAxes", "TRUE"}}, true, 1.0, -0.645772},
        {{{"ShowAxes", "yes"}}, false, 1.0, -0.645772},
        {{{"Zoom", "0.7"}}, false, 0.7, -0.645772},
        {{{"RotationX", "abc"}, {"Zoom", "1.25x"}}, false, 1.25, 0.0},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // Each case has its own view name, view0 to view3, so the entries of one case cannot reach
        // the next.
        const wxString name = wxString::Format("view%d", n++);
        for (const auto& e : c.entries)
            settings()->saveValue("/table_editor_3d/" + name, e.first, e.second);
        TableEditor3DParams p;
        TableEditor3DConfigHelper::loadParams(name, p);
        EXPECT_EQ(p.showAxes, c.showAxes) << name;
        EXPECT_DOUBLE_EQ(p.zoom, c.zoom) << name;
        EXPECT_DOUBLE_EQ(p.rotationX, c.rotationX) << name;
        EXPECT_DOUBLE_EQ(p.rotationY, 5.67232) << "only the stored keys change";
        EXPECT_DOUBLE_EQ(p.cameraEyeY, 0.1);
    }
}

TEST_F(Settings3D, TheGaugeStoreKeepsItsOwnColumnNames)
{
    GaugeDescManagerSQL store(nullptr);
    TableEditor3DParams p;
    TableEditor3DSQLHelper::loadParams(7, &store, p);
    EXPECT_EQ(p.cameraEyeY, 0.1) << "no table yet: the defaults stay";

    p.cameraEyeY = 0.4;
    p.zoom = 1.3;
    p.showAxes = true;
    TableEditor3DSQLHelper::saveParams(7, &store, p);
    // The store's file is opened directly, because saveParams and loadParams would agree with each
    // other under any spelling of the columns.
    wxSQLite3Database db;
    db.Open(store.m_settingsFileName);
    wxSQLite3ResultSet row = db.ExecuteQuery("select * from table3D where gauge_id = 7");
    ASSERT_TRUE(row.NextRow());
    wxArrayString columns;
    for (int i = 0; i < row.GetColumnCount(); ++i)
        columns.Add(row.GetColumnName(i));
    for (const char* name : {"CameraEyey", "ZoomLevel", "RotationX", "RotationY", "CameraEyeX", "ShowAxes"})
        EXPECT_NE(columns.Index(name, true), wxNOT_FOUND) << name;
    // The true asks for a case-sensitive search. CameraEyey and CameraEyeY differ only in case, so
    // without it the column would be found and this check would fail.
    for (const char* name : {"CameraEyeY", "Zoom"})
        EXPECT_EQ(columns.Index(name, true), wxNOT_FOUND) << name;
    EXPECT_DOUBLE_EQ(row.GetDouble("CameraEyey"), 0.4);
    EXPECT_EQ(row.GetInt("ShowAxes"), 1);
    // The result set has to be finalized before Close, since SQLite does not fully close a
    // connection while a statement is open on it.
    row.Finalize();
    db.Close();

    TableEditor3DParams back;
    TableEditor3DSQLHelper::loadParams(7, &store, back);
    EXPECT_DOUBLE_EQ(back.cameraEyeY, 0.4);
    EXPECT_DOUBLE_EQ(back.zoom, 1.3);
    EXPECT_TRUE(back.showAxes);

    TableEditor3DParams other;
    TableEditor3DSQLHelper::loadParams(8, &store, other);
    EXPECT_EQ(other.zoom, 1.0) << "a gauge without a row keeps the defaults";
    other.zoom = 0.6;
    // Saving for id 0 has no effect: the load below starts from fresh defaults and ends with 1.0,
    // not the 0.6 passed here.
    TableEditor3DSQLHelper::saveParams(0, &store, other);
    TableEditor3DParams zero;
    TableEditor3DSQLHelper::loadParams(0, &store, zero);
    EXPECT_EQ(zero.zoom, 1.0) << "gauge id 0 reads but its saves are not kept";
}

TEST_F(Settings3D, GlobalValuesComeFromThePreferencesWithTheShippedDefaults)
{
    TableEditor3DParams p;
    // 99 is not the default of either field, so the checks for 14 and 10 show that loading
    // overwrites them even when no preference is stored.
    p.fontSize = 99;
    p.trailLength = 99;
    TableEditor3DConfigHelper::loadGlobalParams(p);
    EXPECT_EQ(p.cursorMovingMode, 0);
    EXPECT_EQ(p.cursorLabelAlign, 0);
    EXPECT_EQ(p.fontSize, 14);
    EXPECT_FALSE(p.trailEnabled);
    EXPECT_EQ(p.trailLength, 10);
    EXPECT_EQ(p.trailSensitivity, 5);
    EXPECT_EQ(p.trailLineWidth, 2);
    EXPECT_EQ(p.trailLineColor, 0x00FFFF);

    // The text is read as hexadecimal, with or without 0x. Text that is no number gives 0 and not
    // the default 0x00FFFF.
    const std::pair<const char*, int> colours[] = {{"ff8000", 0xFF8000}, {"zz", 0}, {"0x102030", 0x102030}};
    for (const auto& c : colours)
    {
        QDPreferences::SetValue("/gauges/3dtable_trail_line_color", wxString(c.first));
        TableEditor3DConfigHelper::loadGlobalParams(p);
        EXPECT_EQ(p.trailLineColor, c.second) << c.first;
    }
    QDPreferences::SetValue("/gauges/3dtable_trail_enabled", 1L);
    QDPreferences::SetValue("/gauges/3dtable_cursor_moving_mode", 1L);
    TableEditor3DConfigHelper::loadGlobalParams(p);
    EXPECT_TRUE(p.trailEnabled);
    EXPECT_EQ(p.cursorMovingMode, 1);
}

TEST(Settings3DWords, EnumeratedSettingsReadAndWriteTheirForms)
{
    // Two spellings are accepted: the form with an underscore in upper or lower case, and the
    // label with a hyphen only as written. So bottom-right matches neither and falls back to 0,
    // top left, as the empty text does.
    const std::pair<const char*, int> aligns[] = {{"bottom_right", 3}, {"Bottom-Right", 3},
                                                  {"bottom-right", 0}, {"TOP_RIGHT", 1},
                                                  {"Bottom-Left", 2},  {"", 0}};
    for (const auto& a : aligns)
        EXPECT_EQ(TE3D_Align::stringToId(a.first), a.second) << a.first;
    // 0x200 is wxALIGN_RIGHT and 0x400 is wxALIGN_BOTTOM, so id 3 combines them to 0x600. Ids
    // outside 0 to 3 give 0, the flags of top left.
    const std::pair<int, int> flags[] = {{0, 0}, {1, 0x200}, {2, 0x400}, {3, 0x600}, {4, 0}, {-1, 0}};
    for (const auto& f : flags)
        EXPECT_EQ(TE3D_Align::getWxAlign(f.first), f.second) << f.first;
    EXPECT_EQ(TE3D_Align::idToConfigString(9), "TOP_LEFT");
    EXPECT_EQ(TE3D_Align::idToLabelString(2), "Bottom-Left");
    EXPECT_EQ(TE3D_Align::getLabels().size(), 4u);
    EXPECT_EQ(TE3D_CursorMovingMode::stringToId("absolute"), 1);
    // An unknown word falls back to 0, so a misspelt setting still yields a usable mode.
    EXPECT_EQ(TE3D_CursorMovingMode::stringToId("other"), 0);
    EXPECT_EQ(TE3D_CursorMovingMode::idToLabelString(2), "Relative");
    EXPECT_EQ(TE3D_CursorMovingMode::idToConfigString(1), "ABSOLUTE");
    EXPECT_EQ(TE3D_Font::getValidSizes().size(), 13u);
    EXPECT_EQ(TE3D_Font::getValidSizesStrings().front(), "8");
    EXPECT_EQ(TE3D_Font::getValidSizesStrings().back(), "20");
    EXPECT_EQ(TE3D_Font::getDefaultSizeStr(), "14");
}
