/*
 * Drives the schema checks, file checks and conversions of the SQLite helper against in-memory
 * databases and real files in temporary folders. Several tests prepare a database with plain SQL,
 * call the helper, and then ask SQLite itself for the outcome, so the helper's return value is not
 * the only evidence. The schema tests describe the wanted tables as column lists and compare the
 * statements recorded after startTrace() with an exact list. Where a file is reopened, the first
 * connection sits in its own block so that it is gone before the next one starts.
 */
#include "common/Logger.h"
#include "config/wxSqliteHelper.h"
#include "tests/config/ConfigTestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {
// Keeps the order of the list. The schema tests depend on that, because the expected "alter table"
// statements follow the order in which the columns were given.
ColumnDescArray columns(std::initializer_list<ColumnDesc> list)
{
    ColumnDescArray arr;
    for (const auto& c : list)
        arr.Add(c);
    return arr;
}

// The key column comes first: a new table is created with it alone, and path and name then follow
// as added columns.
ColumnDescArray pathTable()
{
    return columns({ColumnDesc("id", "INTEGER", wxNullVariant, true, true),
                    ColumnDesc("path", "VARCHAR(255)"), ColumnDesc("name", "VARCHAR(255)")});
}

// Reads the CREATE text that SQLite itself stores for a table, with the name bound as a parameter.
// A name that sqlite_master does not hold gives an empty string, so a comparison then fails
// instead of reading a missing row.
std::string sqlOf(wxSQLite3Database& db, const wxString& table)
{
    wxSQLite3Statement st = db.PrepareStatement("SELECT sql FROM sqlite_master WHERE name = ?;");
    st.Bind(1, table);
    wxSQLite3ResultSet rs = st.ExecuteQuery();
    return rs.NextRow() ? std::string(rs.GetAsString(0).utf8_str()) : std::string();
}
} // namespace

TEST(ColumnDesc, DefinitionTexts)
{
    // The flags after the default value are positional: primary key, autoincrement, unique, not
    // null. The texts are compared exactly, including the double space before AUTOINCREMENT and
    // the trailing spaces. A default of current_timestamp comes out in upper case without quotes,
    // since quoting would make it plain text; other defaults are quoted, so 0 becomes '0' and it's
    // becomes 'it''s'.
    struct Case
    {
        ColumnDesc column;
        const char* text;
    } cases[] = {
        {ColumnDesc("id", "INTEGER", wxNullVariant, true, true), "id INTEGER PRIMARY KEY  AUTOINCREMENT "},
        {ColumnDesc("fname", "VARCHAR(255)", wxNullVariant, false, false, true),
         "fname VARCHAR(255) UNIQUE "},
        {ColumnDesc("tstamp", "DATETIME", wxVariant("current_timestamp")),
         "tstamp DATETIME DEFAULT CURRENT_TIMESTAMP"},
        {ColumnDesc("status", "VARCHAR(10)", wxVariant("unknown")), "status VARCHAR(10) DEFAULT 'unknown'"},
        {ColumnDesc("pid", "integer", wxVariant(0L)), "pid integer DEFAULT '0'"},
        {ColumnDesc("n", "TEXT", wxVariant("it's"), false, false, false, true),
         "n TEXT DEFAULT 'it''s' NOT NULL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.column.GetColDefStr(), c.text);
}

// The "unchanged" case fixes what counts as the same table: PATH matches path in spite of its
// case, the differing types TEXT and INTEGER are left alone, and the extra column x is neither
// dropped nor an error.
TEST(wxSqliteHelper, SchemaCheckAgainstColumnListChanges)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> setup;
        std::vector<std::string> statements;
    } cases[] = {
        {"new table",
         {},
         {"create table dirs ( id INTEGER PRIMARY KEY  AUTOINCREMENT  );",
          "alter table dirs add column path VARCHAR(255) ;",
          "alter table dirs add column name VARCHAR(255) ;"}},
        {"added column",
         {"create table dirs ( id INTEGER PRIMARY KEY AUTOINCREMENT, path VARCHAR(255) );"},
         {"alter table dirs add column name VARCHAR(255) ;"}},
        {"unchanged",
         {"create table dirs ( id INTEGER PRIMARY KEY AUTOINCREMENT, PATH TEXT, name INTEGER, x );"},
         {}},
    };
    for (const auto& c : cases)
    {
        // A new in-memory database for each case, so that no table from the case before can hide a
        // missing statement.
        TracedDatabase db;
        db.Open(":memory:");
        for (const char* sql : c.setup)
            db.ExecuteUpdate(sql);
        ColumnDescArrayHash tables;
        tables["dirs"] = pathTable();
        // SQLite cannot create a table without columns, so an empty list must produce no statement
        // and still count as success. With only "dirs" giving statements, the expected list does
        // not depend on the order in which the tables are visited.
        tables["empty"] = ColumnDescArray();
        // Tracing starts after the setup statements; started earlier, they would show up in
        // changes() and break the comparison.
        db.startTrace();
        EXPECT_TRUE(wxSqliteHelper::DatabaseCheck(db, tables, wxEmptyString)) << c.name;
        EXPECT_EQ(db.changes(), c.statements) << c.name;
        EXPECT_FALSE(db.TableExists("empty")) << c.name;
    }
}

TEST(wxSqliteHelper, SchemaCheckWithSchemaName)
{
    TempDir dir;
    TracedDatabase db;
    db.Open(":memory:");
    // The attached file gives the connection a second schema beside main, so a statement that
    // lacks the "extra." prefix would land in the wrong database.
    db.ExecuteUpdate("ATTACH DATABASE '" + dir.file("other.db") + "' AS extra;");
    ColumnDescArrayHash tables;
    tables["dirs"] = pathTable();
    db.startTrace();
    EXPECT_TRUE(wxSqliteHelper::DatabaseCheck(db, tables, "extra"));
    EXPECT_EQ(db.changes(),
              (std::vector<std::string>{"create table extra.dirs ( id INTEGER PRIMARY KEY  AUTOINCREMENT  );",
                                        "alter table extra.dirs add column path VARCHAR(255) ;",
                                        "alter table extra.dirs add column name VARCHAR(255) ;"}));
    // Both lookups are needed: the first shows that main stayed empty, the second that the table
    // really exists in the attached schema.
    EXPECT_FALSE(db.TableExists("dirs"));
    EXPECT_TRUE(db.TableExists("dirs", "extra"));
}

TEST(wxSqliteHelper, FailedAddColumnIsReportedAsFalse)
{
    TracedDatabase db;
    db.Open(":memory:");
    db.ExecuteUpdate("create table t ( a INTEGER );");
    ColumnDescArrayHash tables;
    // SQLite refuses to add a UNIQUE column; the later column must still be added.
    tables["t"] =
        columns({ColumnDesc("a", "INTEGER"), ColumnDesc("u", "TEXT", wxNullVariant, false, false, true),
                 ColumnDesc("b", "TEXT")});
    // One refused column makes the whole check return false, although the work on the other
    // columns is kept.
    EXPECT_FALSE(wxSqliteHelper::DatabaseCheck(db, tables, wxEmptyString));
    wxArrayString names = wxSqliteHelper::GetColumnNames(db, wxEmptyString, "t");
    // Column a has index 0, so index 1 for b means it was added directly after a, with nothing
    // left of u between them.
    EXPECT_EQ(names.Index("b"), 1);
    EXPECT_EQ(names.Index("u"), wxNOT_FOUND);
}

TEST(wxSqliteHelper, OldFixtureDatabaseGainsItsColumnsAndKeepsRows)
{
    TempDir dir;
    const wxString fixture = QUOR_TEST_DATA_DIR "/old-workingdirs.db";
    ASSERT_TRUE(wxFileName::FileExists(fixture));
    wxString path = dir.file("workingdirs.db");
    // The check alters the database in place, so it works on a copy and the fixture stays usable
    // for the next run.
    ASSERT_TRUE(wxCopyFile(fixture, path));
    ColumnDescArrayHash tables;
    tables["workingdirs"] =
        columns({ColumnDesc("id", "INTEGER", wxNullVariant, true, true), ColumnDesc("path", "VARCHAR(255)")});
    tables["serialnumber"] =
        columns({ColumnDesc("tstamp", "DATETIME", wxVariant("CURRENT_TIMESTAMP")),
                 ColumnDesc("serialnum", "VARCHAR(255)"), ColumnDesc("name", "VARCHAR(255)")});
    ASSERT_TRUE(wxSqliteHelper::DatabaseCheck(path, tables, wxEmptyString));

    // The check was given a path and not a connection, so this new connection sees only what was
    // really written to the file.
    wxSQLite3Database db;
    db.Open(path);
    // SQLite keeps the original CREATE text and puts an added column before the closing bracket.
    // The name column at the end therefore shows that the table was altered and not rebuilt.
    EXPECT_EQ(sqlOf(db, "serialnumber"),
              "CREATE TABLE serialnumber ( tstamp DATETIME DEFAULT CURRENT_TIMESTAMP "
              ", serialnum VARCHAR(255), name VARCHAR(255))");
    wxSQLite3ResultSet rs = db.ExecuteQuery("SELECT serialnum, name FROM serialnumber;");
    ASSERT_TRUE(rs.NextRow());
    EXPECT_EQ(rs.GetAsString(0), "777");
    // A column added without a default reads as NULL in the rows that were there before, while the
    // old value 777 survives.
    EXPECT_TRUE(rs.IsNull(1));
    EXPECT_EQ(db.ExecuteScalar("SELECT count(*) FROM workingdirs;"), 1);
}

TEST(wxSqliteHelper, FileFormOpenFailureReachesCaller)
{
    TempDir dir;
    ColumnDescArrayHash tables;
    tables["t"] = columns({ColumnDesc("a", "INTEGER")});
    // The parent folder does not exist, so SQLite cannot create the file, and the exception has to
    // pass through the helper instead of becoming a false result.
    EXPECT_THROW(wxSqliteHelper::DatabaseCheck(dir.file("missing/folder/x.db"), tables, wxEmptyString),
                 wxSQLite3Exception);
    // SQLite opens such a file without complaint and notices the wrong header only when it first
    // reads it. This covers the later point of failure.
    wxString notDb = dir.write("text.db", std::string(200, 'x'));
    EXPECT_THROW(wxSqliteHelper::DatabaseCheck(notDb, tables, wxEmptyString), wxSQLite3Exception);
}

TEST(wxSqliteHelper, ColumnExists)
{
    wxSQLite3Database db;
    db.Open(":memory:");
    // Asking for the column to be added must not create a table that does not exist.
    EXPECT_FALSE(wxSqliteHelper::ColumnExists(&db, "nosuch", "a", true, "TEXT"));
    EXPECT_FALSE(db.TableExists("nosuch"));
    db.ExecuteUpdate("create table t ( a INTEGER );");
    EXPECT_TRUE(wxSqliteHelper::ColumnExists(&db, "t", "a"));
    EXPECT_FALSE(wxSqliteHelper::ColumnExists(&db, "t", "b", false));
    // The result tells whether the column was there before the call, so it is false even when the
    // call adds it. It also shows that the previous call, with false, added nothing; the next call
    // then finds b.
    EXPECT_FALSE(wxSqliteHelper::ColumnExists(&db, "t", "b", true, "TEXT"));
    EXPECT_TRUE(wxSqliteHelper::ColumnExists(&db, "t", "b"));
}

TEST(wxSqliteHelper, ColumnExistsTakesNamesAsNamesNotAsSql)
{
    wxSQLite3Database db;
    db.Open(":memory:");
    // Doubled quotes inside a quoted SQL name stand for one quote, so the table is really called:
    // my "odd" table. The helper gets that plain name and has to do the quoting itself.
    db.ExecuteUpdate("create table \"my \"\"odd\"\" table\" ( a INTEGER );");
    db.ExecuteUpdate("create table victim ( a INTEGER );");
    const wxString table = "my \"odd\" table";
    EXPECT_FALSE(wxSqliteHelper::ColumnExists(&db, table, "new col", true, "TEXT"));
    EXPECT_TRUE(wxSqliteHelper::ColumnExists(&db, table, "new col"));
    // A column name carrying a statement adds a column of that odd name and runs nothing else.
    EXPECT_FALSE(wxSqliteHelper::ColumnExists(&db, "victim", "b TEXT; drop table victim; --", true, "TEXT"));
    EXPECT_TRUE(db.TableExists("victim"));
}

TEST(wxSqliteHelper, AStoreFromOutsideRunsNothingUnsafeFromItsSchema)
{
    // A store file that travelled with a log folder: its view and trigger reach a virtual table that the
    // file itself declares.
    TempDir dir;
    const wxString file = dir.file("quordetails.db");
    {
        // The plain connection comes first to show that the view and the trigger work at all;
        // without that, the refusals further down could have some other cause. Its block ends
        // before the file is opened again.
        wxSQLite3Database maker;
        maker.Open(file);
        maker.ExecuteUpdate("create virtual table tok using fts3tokenize('simple');");
        maker.ExecuteUpdate("create view files as select token from tok where input = 'a b';");
        maker.ExecuteUpdate("create table logs ( a INTEGER );");
        maker.ExecuteUpdate("create table copied ( a TEXT );");
        maker.ExecuteUpdate("create trigger t after insert on logs begin "
                            "insert into copied select token from tok where input = 'x'; end;");
        // The library's own defaults let the schema run it.
        EXPECT_NO_THROW(maker.ExecuteQuery("select * from files;"));
        // Leaves exactly one row in logs. The count of 1 further down therefore also shows that
        // the refused second insert stored nothing.
        EXPECT_NO_THROW(maker.ExecuteUpdate("insert into logs values (0);"));
    }

    wxSQLite3Database db;
    wxSqliteHelper::Open(db, file);
    EXPECT_THROW(db.ExecuteQuery("select * from files;"), wxSQLite3Exception);
    EXPECT_THROW(db.ExecuteUpdate("insert into logs values (1);"), wxSQLite3Exception);
    EXPECT_THROW(db.ExecuteQuery("select fts3_tokenizer('mine', fts3_tokenizer('simple'));"),
                 wxSQLite3Exception)
        << "the tokenizer pointer function is off on the connection itself";
    EXPECT_EQ(db.ExecuteScalar("select count(*) from logs;"), 1) << "the store's own tables still read";

    wxSQLite3Database shared;
    // OpenConnection is a separate way to open a store and has to apply the same restriction to
    // the view.
    wxSqliteHelper::OpenConnection(shared, file);
    EXPECT_THROW(shared.ExecuteQuery("select * from files;"), wxSQLite3Exception);
}

TEST(wxSqliteHelper, FileChecksNeverCreateFiles)
{
    TempDir dir;
    // Opening a missing path with SQLite's default flags creates the file, so the next line checks
    // that asking about a file left nothing on disk.
    EXPECT_FALSE(wxSqliteHelper::CheckDBFile(dir.file("missing.db")));
    EXPECT_FALSE(wxFileName::FileExists(dir.file("missing.db")));
    EXPECT_FALSE(wxSqliteHelper::CheckDBFile(dir.write("text.db", "just some text, not a database at all")));
    {
        wxSQLite3Database db;
        db.Open(dir.file("real.db"));
        // SQLite writes the header of a new file with the first change; without a table the file
        // would still be empty.
        db.ExecuteUpdate("create table t (a);");
    }
    EXPECT_TRUE(wxSqliteHelper::CheckDBFile(dir.file("real.db")));

    RecordingPresenter presenter;
    ErrorPresenter::Scoped scoped(presenter);
    // Exist judges presence and extension, not content: "x" is enough for ok.s3db. The extension
    // is compared with its case, so upper.DB is refused although the file is there.
    dir.write("upper.DB", "x");
    dir.write("ok.s3db", "x");
    EXPECT_FALSE(wxSqliteHelper::Exist(dir.file("none.db")));
    EXPECT_FALSE(wxSqliteHelper::Exist(dir.file("upper.DB")));
    EXPECT_TRUE(wxSqliteHelper::Exist(dir.file("ok.s3db")));
    // Three calls give two messages, so the accepted file is not reported.
    EXPECT_EQ(presenter.lines, (std::vector<wxString>{"2|File not found! " + dir.file("none.db"),
                                                      "2|Wrong database file! It must be *.db or *.s3db"}));
}

TEST(wxSqliteHelper, TablesCheckReportsEachMissingTable)
{
    TempDir dir;
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scoped(presenter);
    wxString path = dir.file("t.db");
    {
        wxSQLite3Database db;
        db.Open(path);
        db.ExecuteUpdate("create table a (x);");
    }
    wxArrayString names;
    // An empty list asks for nothing, so it succeeds without a message.
    EXPECT_TRUE(wxSqliteHelper::TablesCheck(names, path));
    names.Add("a");
    names.Add("b");
    names.Add("c");
    EXPECT_FALSE(wxSqliteHelper::TablesCheck(names, path));
    // The check goes on after the first missing table: b and c are both reported, in the order
    // asked for, and the existing a is not mentioned.
    EXPECT_EQ(presenter.messages, (std::vector<wxString>{"db_table_error_1|file=" + path + "|table=b",
                                                         "db_table_error_1|file=" + path + "|table=c"}));
}

TEST(wxSqliteHelper, EscapingAndTypeNames)
{
    EXPECT_EQ(wxSqliteHelper::EscapeString(wxString("plain")), "plain");
    EXPECT_EQ(wxSqliteHelper::EscapeString(wxString("it's")), "it''s");
    // A named string is changed in place here, while the calls above use the returned value. Each
    // apostrophe is doubled, so two of them make the text two characters longer.
    wxString inPlace = "a'b'c";
    wxSqliteHelper::EscapeString(inPlace);
    EXPECT_EQ(inPlace, "a''b''c");
    // Type names are matched with their case: "string" is known, "String" falls through to
    // "unknown".
    const char* table[][2] = {{"string", "varchar(255)"},   {"double", "float"},
                              {"long", "integer"},          {"bool", "boolean"},
                              {"wxColour", "varchar(255)"}, {"String", "unknown"}};
    for (const auto& row : table)
        EXPECT_EQ(wxSqliteHelper::ConvertWxTypesToSQLTypes(row[0]), row[1]);
}

TEST(wxSqliteHelper, ScriptRunsWholeOrNotAtAll)
{
    TempDir dir;
    wxSQLite3Database db;
    db.Open(":memory:");
    db.ExecuteUpdate("create table t (a);");
    // The blank lines between the statements must be skipped and not be taken as an error.
    wxString good = dir.write("good.sql", "insert into t values (1);\n\n\ninsert into t values (2);\n");
    EXPECT_TRUE(wxSqliteHelper::ExecuteFromFile(&db, good));
    EXPECT_EQ(db.ExecuteScalar("select count(*) from t;"), 2);
    // Two valid inserts precede the broken line and one follows it. A count that stays at 2 means
    // that rows 3 and 4 were rolled back and 5 was not kept.
    wxString bad = dir.write("bad.sql", "insert into t values (3);\ninsert into t values (4);\nnot sql;\n"
                                        "insert into t values (5);\n");
    EXPECT_FALSE(wxSqliteHelper::ExecuteFromFile(&db, bad));
    EXPECT_EQ(db.ExecuteScalar("select count(*) from t;"), 2);
    // Autocommit is on only when no transaction is open. A failed script that left one open would
    // swallow later changes on this connection.
    EXPECT_TRUE(db.GetAutoCommit());
}

TEST(wxSqliteHelper, AttachOnceAndByBoundFileName)
{
    TempDir dir;
    wxSQLite3Database db;
    db.Open(":memory:");
    // The apostrophe would end a quoted literal early if the file name were pasted into the ATTACH
    // statement.
    wxString file = dir.file("it's.db");
    EXPECT_FALSE(wxSqliteHelper::CheckAttachedDB(&db, "groupsdb"));
    EXPECT_TRUE(wxSqliteHelper::AttachDB(&db, "groupsdb", file));
    // SQLite refuses a schema name that is already in use, so the second call can succeed only by
    // noticing the existing attachment. The list then holds two entries, main and groupsdb.
    EXPECT_TRUE(wxSqliteHelper::AttachDB(&db, "groupsdb", file));
    EXPECT_TRUE(wxSqliteHelper::CheckAttachedDB(&db, "groupsdb", file));
    wxArrayString names;
    db.GetDatabaseList(names);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_FALSE(wxSqliteHelper::AttachDB(&db, "other", dir.file("no/folder/x.db")));
}

TEST(wxSQLite3DbManager, SharesConnectionsAndPropagatesOpenFailure)
{
    TempDir dir;
    wxSQLite3Database* a = wxSQLite3DbManager::Open(dir.file("keys.db"));
    EXPECT_EQ(a, wxSQLite3DbManager::Open(dir.file("keys.db")));
    EXPECT_TRUE(a->IsOpen());
    // Closing the shared connection does not end its entry: the next Open for the same path
    // returns the same object, open again.
    a->Close();
    EXPECT_EQ(a, wxSQLite3DbManager::Open(dir.file("keys.db")));
    EXPECT_TRUE(a->IsOpen());
    EXPECT_THROW(wxSQLite3DbManager::Open(dir.file("no/folder/x.db")), wxSQLite3Exception);
    wxSQLite3DbManager::cleanUp();
}

TEST(wxSqliteHelper, RowsBecomeBagsByStorageClass)
{
    wxSQLite3Database db;
    db.Open(":memory:");
    // The columns have no declared type, so SQLite keeps each value in its own storage class, and
    // that class decides the type in the bag.
    db.ExecuteUpdate("create table t (i, f, s, n, b);");
    db.ExecuteUpdate("insert into t values (42, 2.5, 'txt', NULL, x'0102');");
    db.ExecuteUpdate("insert into t values (-1, 0.0, '', NULL, NULL);");
    wxSQLite3ResultSet rs = db.ExecuteQuery("select * from t;");
    ASSERT_TRUE(rs.NextRow());
    wxVariantHash bag;
    // The bag is filled and not cleared first, so an entry that matches no column has to survive.
    bag["stale"] = wxVariant("kept");
    wxSqliteHelper::SQLLineToVariantHash(rs, bag);
    EXPECT_EQ(bag["i"].GetType(), "long");
    EXPECT_EQ(bag["i"].GetLong(), 42);
    EXPECT_DOUBLE_EQ(bag["f"].GetDouble(), 2.5);
    EXPECT_EQ(bag["s"].GetString(), "txt");
    EXPECT_TRUE(bag["n"].IsNull());
    // A blob is left out of the bag altogether, whereas a NULL in the same column gives an entry
    // that is null, as the second row shows.
    EXPECT_EQ(bag.count("b"), 0u);
    EXPECT_EQ(bag["stale"].GetString(), "kept");
    wxVariantArray rows;
    // The result set already stands on the first row, so fetching goes on from there and yields
    // only the second one.
    wxSqliteHelper::FetchTable(rs, rows);
    ASSERT_EQ(rows.GetCount(), 1u);
    wxVariantHash second(rows[0]);
    EXPECT_EQ(second["i"].GetLong(), -1);
    EXPECT_TRUE(second["b"].IsNull());
}
