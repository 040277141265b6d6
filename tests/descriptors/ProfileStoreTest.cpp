// Multi-symbol gauge profile stores (current and older): defaults, schema check on new and old files,
// loading with symbol rows, lookups by id and name.
#include "DescriptorStoreSupport.h"

#include <gtest/gtest.h>

using namespace descstest;

namespace {

wxArrayString Columns(const wxString& file, const wxString& table)
{
    wxSQLite3Database db;
    db.Open(file);
    return wxSqliteHelper::GetColumnNames(db, wxString(), table);
}

TEST(ProfileStore, DefaultsBeforeAnyFile)
{
    std::unique_ptr<MultiSymbolGaugeDescMgr> diff(CreateDiffGaugeDescMgr());
    std::unique_ptr<MultiSymbolGaugeDescMgr> cols(CreateColsGaugeDescMgr());
    MultiSymbolGaugeDesc* d = diff->GetProfile(17);
    EXPECT_EQ(d->GetName(), "dafault");
    EXPECT_EQ(d->GetId(), 0);
    EXPECT_DOUBLE_EQ(d->GetPropW("min_value", 0.0).GetDouble(), 0.7);
    EXPECT_DOUBLE_EQ(d->GetPropW("max_value", 0.0).GetDouble(), 1.3);
    ASSERT_EQ(d->m_symbols.GetCount(), 2u);
    EXPECT_EQ(d->m_symbols[0]["symbol_name"].GetString(), "lambdatarget");
    EXPECT_EQ(d->m_symbols[1]["symbol_name"].GetString(), "lambda");
    EXPECT_EQ(d->GetSymbol(0), &d->m_symbols[0]);

    MultiSymbolGaugeDesc* c = cols->GetProfile("anything");
    EXPECT_EQ(c->GetName(), "dafault");
    EXPECT_DOUBLE_EQ(c->GetPropW("min_value", 5.0).GetDouble(), 5.0);
    EXPECT_EQ((*c->GetSymbol("throttle"))["symbol_name"].GetString(), "throttle");
    EXPECT_TRUE(c->GetSymbol("nothing")->empty());
    EXPECT_FALSE(cols->IsProfileExists(0));
    EXPECT_FALSE(cols->IsProfileExists("dafault"));
}

TEST(ProfileStore, LoadsFileAndExtendsOldSchema)
{
    TempDir dir;
    KeptLog log;
    UserLog::Scoped scope(&log);
    const wxString file = dir.file("diff.db");
    Execute(
        file,
        {"create table profiles (id integer primary key autoincrement, name varchar(64), min_value float, "
         "max_value float)",
         "create table symbols (id integer primary key autoincrement, profile_id integer, symbol_name "
         "varchar(64), color varchar(32))",
         "insert into profiles values (3, 'afr', NULL, 2.0), (4, 'twin', 0, 1), (5, 'twin', 0, 1)",
         "insert into symbols values (9, 3, 'lambda2', 'red'), (2, 3, 'lambda1', 'blue'), "
         "(4, 77, 'stray', NULL)"});
    std::unique_ptr<MultiSymbolGaugeDescMgr> store(CreateDiffGaugeDescMgr());
    ASSERT_TRUE(store->LoadFromFile(file, "/devices/k7/diffGaugeFile"));
    EXPECT_NE(Columns(file, "symbols").Index("custom_symbol_title"), wxNOT_FOUND);
    EXPECT_EQ(store->m_fileName, file);

    MultiSymbolGaugeDesc* afr = store->GetProfile(3);
    EXPECT_EQ(afr->GetName(), "afr");
    EXPECT_TRUE(afr->GetPropW("min_value", 9.0).IsNull());
    ASSERT_EQ(afr->m_symbols.GetCount(), 2u);
    EXPECT_EQ(afr->m_symbols[0]["symbol_name"].GetString(), "lambda1");
    EXPECT_TRUE(afr->m_symbols[0]["custom_symbol_title"].IsNull());
    EXPECT_TRUE(store->IsProfileExists("twin"));
    EXPECT_EQ(store->GetProfile("twin")->GetName(), "twin");
    EXPECT_EQ(store->GetProfile(77)->GetName(), "dafault");

    // A fresh file gets both tables and no profiles.
    const wxString fresh = dir.file("cols.db");
    ASSERT_TRUE(store->LoadFromFile(fresh, ""));
    EXPECT_EQ(Columns(fresh, "profiles").GetCount(), 4u);
    EXPECT_EQ(Columns(fresh, "symbols").GetCount(), 5u);
    EXPECT_FALSE(store->IsProfileExists(3));
}

TEST(ProfileStore, OlderDifferentialStore)
{
    TempDir dir;
    DiffGaugeDescManager store;
    EXPECT_FALSE(store.CheckDB());
    EXPECT_EQ(store.GetProfile(1)->GetName(), "dafault");
    EXPECT_DOUBLE_EQ(store.GetProfile("x")->GetMaxValue(), 1.3);
    const wxString file = dir.file("old.db");
    ASSERT_TRUE(store.LoadFromFile(file));
    const wxArrayString symbols = Columns(file, "symbols");
    EXPECT_EQ(symbols.GetCount(), 4u);
    EXPECT_EQ(symbols.Index("custom_symbol_title"), wxNOT_FOUND);
    Execute(file, {"insert into profiles values (2, 'p', 0.5, 1.5)",
                   "insert into symbols values (1, 2, 'rpm', 'red')"});
    ASSERT_TRUE(store.LoadFromFile(file));
    EXPECT_TRUE(store.IsProfileExists(2));
    EXPECT_EQ((*store.GetProfile("p")->GetSymbol(1))["color"].GetString(), "red");
    EXPECT_TRUE(store.GetProfile(2)->GetSymbol(5)->empty());
}

} // namespace
