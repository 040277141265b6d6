// The dashboard a fresh installation opens: the shipped files (a gauges file per display shape and the
// groups) hold what the writer makes today, open in the store and show their start-up group of seven items
// at the display's ratio; the writer never replaces a user's files.
#include "config/wxSqliteHelper.h"
#include "tests/groups/GroupsTestSupport.h"
#include "widgets/GaugeType.h"
#include "widgets/groups/DefaultGaugesDb.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <algorithm>

namespace {

// Makes the default dashboard anew and holds it against the shipped files, row by row as text. One
// helper dumps both folders the same way, so comparing two lists of strings is enough to find a
// changed column. A second test puts a file in the writer's way and checks that it refuses and
// leaves that file as it was. The last test opens copies of the shipped pair in a store, so the
// store never works on the shipped files themselves, and compares the gauge types that appear. The
// path ends in a slash because file names are appended to it directly.
const wxString ShippedConfig = QUOR_TEST_DATA_DIR "/../../../resources/config/";

/// Every row of the groups and of one shape's gauges as text, in id order.
std::vector<wxString> dumpDefaultGauges(const wxString& folder, const wxString& gaugesFile)
{
    std::vector<wxString> out;
    wxSQLite3Database db;
    db.Open(folder + gaugesFile);
    // Groups and gauges live in separate files; attaching one to the other lets a single
    // connection query both, with only the groups file's tables needing the prefix.
    wxSqliteHelper::AttachDB(&db, "groupsdb", folder + DefaultGaugesDb::GROUPS_FILE);
    for (const char* sql :
         {"SELECT id, name, short_name, hotkey, sticked, theme, show_on_startup, "
          "show_on_startup_offline_cfg, "
          "show_on_startup_online, floated, settofocus_gaugeid, dont_use_mincorner FROM groupsdb.groups "
          "ORDER BY id;",
          "SELECT id, group_id, name, type, x, y, width, height, descriptor, theme FROM gauges ORDER BY id;",
          "SELECT COUNT(*) FROM groupsdb.backgrounds;", "SELECT COUNT(*) FROM groupsdb.multigauge;"})
    {
        // The id order makes two dumps comparable by position, and the COUNT queries give one row
        // even when their table is empty.
        wxSQLite3ResultSet rows = db.ExecuteQuery(sql);
        while (rows.NextRow())
        {
            wxString line;
            // NULL is spelled out so that it differs from an empty text: the values 1, NULL and ''
            // become "1|NULL||".
            for (int i = 0; i < rows.GetColumnCount(); ++i)
                line += (rows.IsNull(i) ? wxString("NULL") : rows.GetAsString(i)) + "|";
            out.push_back(line);
        }
        rows.Finalize();
    }
    db.Close();
    return out;
}

} // namespace

TEST(DefaultGauges, ShippedFilesAreWhatTheWriterMakes)
{
    TempDir temp;
    const wxString folder = temp.path() + "/";
    wxString error;
    ASSERT_TRUE(DefaultGaugesDb::Write(folder, error)) << error;
    ASSERT_TRUE(wxFileName::FileExists(ShippedConfig + DefaultGaugesDb::GROUPS_FILE));
    const std::vector<wxString>& shapes = DefaultGaugesDb::GaugesFiles();
    ASSERT_EQ(3u, shapes.size());
    // The start-up test below opens this file, so it has to be one of the shapes compared here.
    EXPECT_EQ(DefaultGaugesDb::GAUGES_FILE, shapes.front());
    for (const wxString& gauges : shapes)
    {
        SCOPED_TRACE(gauges.ToStdString());
        ASSERT_TRUE(wxFileName::FileExists(ShippedConfig + gauges))
            << "resources/config lacks the gauges file";
        const std::vector<wxString> made = dumpDefaultGauges(folder, gauges);
        EXPECT_EQ(made, dumpDefaultGauges(ShippedConfig, gauges))
            << "write them anew with quordesk_default_gauges into an empty folder";
        // One group row, seven gauge rows and two count rows make 10. Without this, two equally
        // empty dumps would also pass the comparison above.
        EXPECT_EQ(1 + 7 + 2u, made.size());
    }
}

TEST(DefaultGauges, ExistingFilesAreNeverReplaced)
{
    // The user's groups, or the gauges of the last shape: nothing is written, the file is kept.
    std::vector<wxString> users = {DefaultGaugesDb::GROUPS_FILE, DefaultGaugesDb::GaugesFiles().back()};
    for (const wxString& user : users)
    {
        SCOPED_TRACE(user.ToStdString());
        TempDir temp;
        const wxString folder = temp.path() + "/";
        temp.write(user, "the user's file");
        wxString error;
        EXPECT_FALSE(DefaultGaugesDb::Write(folder, error));
        EXPECT_TRUE(error.Contains(user)) << error;
        std::vector<wxString> written;
        // When the last shape's file is the one in the way, a writer that checked each file just
        // before writing it would already have left the earlier shapes behind.
        for (const wxString& file : DefaultGaugesDb::GaugesFiles())
            if (file != user && wxFileName::FileExists(folder + file))
                written.push_back(file);
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(written.empty()) << written.front();
        wxString kept;
        wxFFile(folder + user).ReadAll(&kept);
        EXPECT_EQ("the user's file", kept);
    }
}

struct DefaultGaugesShown : groupstest::StoreFixture, ::testing::Test
{
    DefaultGaugesShown() : groupstest::StoreFixture(DefaultGaugesDb::GAUGES_FILE)
    {
        // The sample description's VE table.
        config.m_tableEditors["veTable"] = nullptr;
    }
};

TEST_F(DefaultGaugesShown, StartUpGroupShowsItsSevenItemsForEveryStartingSituation)
{
    // The fixture's own files give way to copies of the shipped pair.
    ASSERT_TRUE(wxCopyFile(ShippedConfig + DefaultGaugesDb::GAUGES_FILE, gaugesFile, true));
    ASSERT_TRUE(wxCopyFile(ShippedConfig + DefaultGaugesDb::GROUPS_FILE, groupsFile, true));
    QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 1L);
    for (ShowOnStartupFlags situation :
         {SHOW_ON_STARTUP_ALWAYS, SHOW_ON_STARTUP_OFFLINE_CFG, SHOW_ON_STARTUP_ONLINE})
    {
        groupstest::TestStore& s = open();
        EXPECT_DOUBLE_EQ(1.25, s.GetDisplayRefRatio());
        s.forgetLastShow();
        s.showOnStartup(situation);
        groupstest::FakeCarrier* page = maker.lastPage();
        // Both the page and the named group must exist; the loop below reads the page's records.
        ASSERT_TRUE(page && s.GetGroupCarrier(DefaultGaugesDb::GROUP_NAME)) << situation;
        std::vector<int> types;
        for (const GaugeProperties& r : page->records)
            types.push_back(r.m_type);
        // Both lists are sorted because the order of records on the page does not matter.
        // Duplicates still count: two Text gauges and no Graph would fail.
        std::sort(types.begin(), types.end());
        std::vector<int> expected = {GaugeType::getType("QuorGauge"), GaugeType::getType("Digital"),
                                     GaugeType::getType("Text"),      GaugeType::getType("ArcBar"),
                                     GaugeType::getType("Graph"),     GaugeType::getType("table"),
                                     GaugeType::getType("MultiGraph")};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, types) << situation;
        s.hideAllGroup();
        // Pages of this pass are dropped, so lastPage() in the next one cannot return a page left
        // over from an earlier situation.
        maker.pages.clear();
    }
}
