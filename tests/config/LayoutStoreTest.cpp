// The rows of the main window's layout file, read and changed without windows.
#include "config/LayoutStore.h"
#include "tests/config/ConfigTestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/wxsqlite3.h>

namespace {
// Finds an item by toolbar id and item id, both of which have to match; null if there is none. The
// pointer leads into bars itself, so it is valid only while that vector exists unchanged.
const LayoutStore::Item* findItem(const std::vector<LayoutStore::ToolBar>& bars, int bar, int id)
{
    for (const LayoutStore::ToolBar& toolBar : bars)
        if (toolBar.id == bar)
            for (const LayoutStore::Item& item : toolBar.items)
                if (item.id == id)
                    return &item;
    return nullptr;
}
} // namespace

TEST(LayoutStore, ToolbarsAndItemsReadBackAsWrittenAndARemovedItemLeavesNoTrace)
{
    TempDir dir;
    const wxString file = dir.file("k7layout.db");
    {
        // The block closes this connection before the store opens the file.
        wxSQLite3Database db;
        db.Open(file);
        db.ExecuteUpdate("create table toolbars (id integer primary key, name text, isHorizontal integer, "
                         "FlagSize integer, IconWidth integer, IconHeight integer);");
        db.ExecuteUpdate("create table items (id integer primary key autoincrement, type text, name text, "
                         "param1 text, size integer, toolbar_id integer);");
        // Toolbar 2 goes in before 1, yet Main, with id 1, has to be read back first.
        db.ExecuteUpdate("insert into toolbars values (2, 'Flags', 1, 20, 0, 0), (1, 'Main', 0, 0, 32, 32);");
        db.ExecuteUpdate("insert into items (type, name, param1, size, toolbar_id) values "
                         "('Icon', 'OpenLog', 'x', 0, 1), ('Control', 'Slider', '', 150, 1), "
                         "('None', 'Separator', '', 0, 1), ('Flag', 'rpm', '', 0, 2);");
    }
    const LayoutStore store(file);
    ASSERT_TRUE(store.IsUsable());
    const std::vector<LayoutStore::ToolBar> before = store.ReadToolBars();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0].name, "Main");
    EXPECT_FALSE(before[0].horizontal);
    EXPECT_EQ(before[0].iconWidth, 32);
    ASSERT_EQ(before[0].items.size(), 3u);
    EXPECT_EQ(before[0].items[1].type, "Control");
    EXPECT_EQ(before[0].items[1].size, 150);
    EXPECT_EQ(before[1].name, "Flags");
    EXPECT_EQ(before[1].flagSize, 20);
    ASSERT_EQ(before[1].items.size(), 1u);

    // The returned id is the new row's key, used by the calls below. The four rows above took 1 to
    // 4, so it is 5 here.
    const int id = store.AddItem(2, "map", "p", "Flag");
    const LayoutStore::Item* added = findItem(store.ReadToolBars(), 2, id);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name, "map");
    EXPECT_EQ(added->param, "p");
    store.SetItemName(id, "tps");
    store.SetItemParam(id, "q");
    const std::vector<LayoutStore::ToolBar> changed = store.ReadToolBars();
    added = findItem(changed, 2, id);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name, "tps");
    EXPECT_EQ(added->param, "q");
    store.RemoveItem(id);
    EXPECT_EQ(findItem(store.ReadToolBars(), 2, id), nullptr);
    EXPECT_EQ(store.ReadToolBars()[1].items.size(), 1u);
}

TEST(LayoutStore, AMissingFileIsNotMadeAndOneThatIsNoDatabaseThrows)
{
    TempDir dir;
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scoped(presenter);
    // Opening a missing file with SQLite's usual flags would create it, so the store has to notice
    // the absence first.
    EXPECT_FALSE(LayoutStore(dir.file("k7layout.db")).IsUsable());
    EXPECT_FALSE(wxFileName::FileExists(dir.file("k7layout.db")));
    // The length 23 is given because the text holds a zero byte: 15 characters, the zero and 7
    // more. Without it the string would end at 15, short of the full 16-byte header. Constructing
    // the store does not throw; IsUsable does.
    const LayoutStore garbage(dir.write("broken.db", std::string("SQLite format 3\0garbage", 23)));
    EXPECT_THROW(garbage.IsUsable(), wxSQLite3Exception);
}
