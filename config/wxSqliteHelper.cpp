// Schema checks and small SQLite services shared by the program's stores.
#include "config/wxSqliteHelper.h"
#include "common/TextChars.h"

#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include <sqlite3.h>

#include <wx/arrimpl.cpp>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <map>
#include <memory>

// Builds and extends SQLite tables from column descriptions, turns result rows into the program's
// strings and variants, and keeps long-lived connections by file name. Connections made here go
// through Open, which applies Harden before the first statement runs; OpenConnection adds file
// creation and a busy timeout. The schema checks compare the descriptions with what table_info
// reports and add what is missing. Some methods catch wxSQLite3Exception and answer false while
// others let it reach the caller, so check which kind you call.
WX_DEFINE_OBJARRAY(ColumnDescArray);

ColumnDesc::ColumnDesc(const wxString& name, const wxString& type, const wxVariant& def, bool primaryKey,
                       bool autoIncrement, bool unique, bool notNull)
    : m_name(name), m_type(type), m_default(def), m_primaryKey(primaryKey), m_autoIncrement(autoIncrement),
      m_unique(unique), m_notNull(notNull)
{
}

// Builds the text used after "create table" and "add column". A column "size" of type "integer"
// with default 5 and m_notNull set gives "size integer DEFAULT '5' NOT NULL". Name and type go in
// as they stand, so they must already be valid SQL.
wxString ColumnDesc::GetColDefStr() const
{
    wxString def = m_name + " " + m_type;
    if (m_primaryKey)
        def += " PRIMARY KEY ";
    if (m_unique)
        def += " UNIQUE ";
    if (m_autoIncrement)
        def += " AUTOINCREMENT ";
    // A null variant means no DEFAULT clause at all, which differs from an empty string, written
    // as DEFAULT ''.
    if (!m_default.IsNull())
    {
        // The keyword has to stay unquoted, since in quotes SQLite would store the word itself
        // instead of the time. For other values the cast to const picks the EscapeString overload
        // that returns a copy; `text` is not const, so without it the in-place overload, which
        // returns nothing, would be chosen.
        wxString text = m_default.MakeString();
        if (text.IsSameAs("CURRENT_TIMESTAMP", false))
            def += " DEFAULT CURRENT_TIMESTAMP";
        else
            def += " DEFAULT '" + wxSqliteHelper::EscapeString(static_cast<const wxString&>(text)) + "'";
    }
    if (m_notNull)
        def += " NOT NULL";
    return def;
}

namespace {
// Used for log text inside a catch block, so it swallows its own failure: an exception from here
// would end the column loop that is trying to carry on.
wxString databaseFile(wxSQLite3Database& db, const wxString& schema)
{
    try
    {
        return db.GetDatabaseFilename(schema.empty() ? wxString("main") : schema);
    }
    catch (wxSQLite3Exception&)
    {
        return wxEmptyString;
    }
}

// Closes a connection of the helper's own on every way out.
struct ConnectionCloser
{
    wxSQLite3Database& db;
    // Closing can throw, and an exception that leaves a destructor ends the program, so it is
    // dropped here. Declare the closer after its database: locals are destroyed in reverse order,
    // and the reference must still be valid at that point.
    ~ConnectionCloser()
    {
        if (db.IsOpen())
        {
            try
            {
                db.Close();
            }
            catch (wxSQLite3Exception&)
            {
            }
        }
    }
};
} // namespace

void wxSqliteHelper::OpenConnection(wxSQLite3Database& db, const wxString& fileName)
{
    Open(db, fileName, WXSQLITE_OPEN_READWRITE | WXSQLITE_OPEN_CREATE);
    // With the timeout, a statement that meets another connection's lock waits up to
    // BUSY_TIMEOUT_MS instead of failing at once.
    db.SetBusyTimeout(BUSY_TIMEOUT_MS);
}

void wxSqliteHelper::Open(wxSQLite3Database& db, const wxString& fileName, int flags)
{
    db.Open(fileName, wxEmptyString, flags);
    Harden(db);
}

void wxSqliteHelper::Harden(wxSQLite3Database& db)
{
    // wxSQLite3 keeps the raw handle protected; a member pointer taken through a derived class reaches it.
    struct HandleAccess : wxSQLite3Database
    {
        // The inherited member's pointer has the base class's type, so it can be applied to any
        // wxSQLite3Database, not only to a HandleAccess object.
        static void* Of(wxSQLite3Database& base) { return (base.*(&HandleAccess::GetDatabaseHandle))(); }
    };
    auto* handle = static_cast<sqlite3*>(HandleAccess::Of(db));
    if (!handle)
        return;
    // Both settings belong to the connection, not to the file, so each newly opened connection
    // needs them again. The first keeps views, triggers and the like in the file's schema from
    // calling SQL functions not marked harmless; the second turns off the SQL function that
    // registers full-text tokenizers.
    if (sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK ||
        sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr) != SQLITE_OK)
    {
        db.Close();
        throw wxSQLite3Exception(SQLITE_ERROR, "the connection to " + db.GetDatabaseFilename("main") +
                                                   " cannot be made safe for files from outside");
    }
}

wxArrayString wxSqliteHelper::GetColumnNames(wxSQLite3Database& db, const wxString& schema,
                                             const wxString& table)
{
    wxString sql = "PRAGMA ";
    if (!schema.empty())
        sql += QuoteIdentifier(schema) + ".";
    sql += "table_info(" + QuoteIdentifier(table) + ");";
    wxArrayString names;
    wxSQLite3ResultSet rows = db.ExecuteQuery(sql);
    while (rows.NextRow())
        names.Add(Text(rows, "name"));
    return names;
}

namespace {
bool hasColumn(wxSQLite3Database& db, const wxString& schema, const wxString& table, const wxString& column)
{
    // SQLite matches column names without regard to ASCII case.
    return wxSqliteHelper::GetColumnNames(db, schema, table).Index(column, false) != wxNOT_FOUND;
}
} // namespace

// Brings each described table up to its description without removing or changing existing columns.
// For columns id, name and size, a missing table is created with id and then gets name and size; a
// table that already has id and NAME gets only size. A failed "create table" throws to the caller,
// while a failed "add column" is logged, the rest are still tried, and the result is false.
bool wxSqliteHelper::DatabaseCheck(wxSQLite3Database& db, ColumnDescArrayHash& tables, const wxString& schema)
{
    bool allAdded = true;
    for (auto& entry : tables)
    {
        const wxString& table = entry.first;
        ColumnDescArray& columns = entry.second;
        // The creation below needs columns[0], so a table described without columns is passed
        // over.
        if (columns.IsEmpty())
            continue;
        const wxString qualified = schema.empty() ? table : schema + "." + table;
        size_t first = 0;
        if (!db.TableExists(table, schema))
        {
            db.ExecuteUpdate("create table " + qualified + " ( " + columns[0].GetColDefStr() + " );");
            // The new table already holds column 0, so the loop starts after it.
            first = 1;
        }
        wxArrayString present = GetColumnNames(db, schema, table);
        for (size_t i = first; i < columns.GetCount(); ++i)
        {
            if (present.Index(columns[i].m_name, false) != wxNOT_FOUND)
                continue;
            // SQLite refuses to add a PRIMARY KEY or UNIQUE column to an existing table, so such
            // columns can only come in as the first column of a new one.
            const wxString sql =
                "alter table " + qualified + " add column " + columns[i].GetColDefStr() + " ;";
            try
            {
                db.ExecuteUpdate(sql);
                // Recording the new name keeps a column described twice from being added a second
                // time.
                present.Add(columns[i].m_name);
            }
            catch (wxSQLite3Exception& e)
            {
                LOG_HERE(e.GetMessage() + " " + databaseFile(db, schema) + " " + sql);
                allAdded = false;
            }
        }
    }
    return allAdded;
}

bool wxSqliteHelper::DatabaseCheck(const wxString& fileName, ColumnDescArrayHash& tables,
                                   const wxString& schema)
{
    wxSQLite3Database db;
    ConnectionCloser closer{db};
    OpenConnection(db, fileName);
    return DatabaseCheck(db, tables, schema);
}

bool wxSqliteHelper::TablesCheck(const wxArrayString& tables, wxString fileName)
{
    wxSQLite3Database db;
    ConnectionCloser closer{db};
    OpenConnection(db, fileName);
    std::map<wxString, wxString> params{{"file", fileName}};
    bool allThere = true;
    // The loop goes on after a missing table, so the user gets a message for each one and not just
    // for the first.
    for (const wxString& table : tables)
    {
        if (!db.TableExists(table))
        {
            params["table"] = table;
            ErrorPresenter::get().userMessage("db_table_error_1", params);
            allThere = false;
        }
    }
    return allThere;
}

// The result says whether the column was there before the call: one that is added now still
// returns false, as does a failed addition. A null `db` or a missing table returns false with
// nothing changed. `type` goes into the statement as written.
bool wxSqliteHelper::ColumnExists(wxSQLite3Database* db, const wxString& table, const wxString& column,
                                  bool addIfMissing, const wxString& type)
{
    if (!db || !db->TableExists(table))
        return false;
    if (hasColumn(*db, "main", table, column))
        return true;
    if (addIfMissing)
    {
        try
        {
            db->ExecuteUpdate("alter table " + QuoteIdentifier(table) + " add column " +
                              QuoteIdentifier(column) + " " + type + ";");
        }
        catch (wxSQLite3Exception& e)
        {
            Logger::log(0, "wxSqliteHelper::ColumnExists() " + e.GetMessage());
        }
    }
    return false;
}

bool wxSqliteHelper::EnsureIndex(wxSQLite3Database& db, const wxString& table, const wxString& column)
{
    try
    {
        if (!db.TableExists(table))
            return false;
        // For table "orders" and column "date" the index is called "orders_date". IF NOT EXISTS
        // looks at that name alone, so repeated calls cost little, and an existing index of that
        // name is kept as it is.
        db.ExecuteUpdate("CREATE INDEX IF NOT EXISTS " + QuoteIdentifier(table + "_" + column) + " ON " +
                         QuoteIdentifier(table) + " (" + QuoteIdentifier(column) + ");");
        return true;
    }
    catch (wxSQLite3Exception& e)
    {
        Logger::log(0, "wxSqliteHelper::EnsureIndex() " + table + "." + column + ": " + e.GetMessage());
        return false;
    }
}

bool wxSqliteHelper::CheckDBFile(const wxString& fileName)
{
    // A check must not leave an empty database behind where the caller expected a file of its own.
    if (!wxFileName::FileExists(fileName))
        return false;
    wxSQLite3Database db;
    ConnectionCloser closer{db};
    try
    {
        Open(db, fileName, WXSQLITE_OPEN_READWRITE);
        db.SetBusyTimeout(BUSY_TIMEOUT_MS);
        // SQLite reads the file only when a statement needs it, so opening alone succeeds even for
        // a file of another format; this query forces the header and schema to be read. An empty
        // file still passes, as SQLite takes it for a new database.
        db.ExecuteQuery("SELECT * FROM sqlite_master WHERE type='table';");
        return true;
    }
    catch (wxSQLite3Exception&)
    {
        return false;
    }
}

bool wxSqliteHelper::Exist(const wxString& fileName)
{
    if (!wxFileName::FileExists(fileName))
    {
        ErrorPresenter::get().userLog(2, "File not found! " + fileName);
        return false;
    }
    const wxString ext = wxFileName(fileName).GetExt();
    // The comparison respects case: "keys.s3db" passes, "keys.DB" does not.
    if (ext != "db" && ext != "s3db")
    {
        ErrorPresenter::get().userLog(2, "Wrong database file! It must be *.db or *.s3db");
        return false;
    }
    return true;
}

void wxSqliteHelper::EscapeString(wxString& text)
{
    text.Replace("'", "''");
}

// Doubles single quotes, as a string literal needs: "it's" becomes "it''s". The caller adds the
// surrounding quotes, whereas QuoteIdentifier adds its own.
wxString wxSqliteHelper::EscapeString(const wxString& text)
{
    wxString copy = text;
    copy.Replace("'", "''");
    return copy;
}

// For table, column and schema names, which cannot be bound as parameters. A double quote inside
// is doubled, so a"b becomes "a""b".
wxString wxSqliteHelper::QuoteIdentifier(const wxString& name)
{
    wxString copy = name;
    copy.Replace("\"", "\"\"");
    return "\"" + copy + "\"";
}

wxString wxSqliteHelper::Text(wxSQLite3ResultSet& row, int column, const wxString& nullValue)
{
    switch (row.GetColumnType(column))
    {
    case WXSQLITE_NULL:
        return nullValue;
    case WXSQLITE_TEXT:
    case WXSQLITE_BLOB: {
        int length = 0;
        // Fetching the bytes with their length, not as a C string, keeps a zero byte inside the
        // value from cutting it short. SQLite owns the buffer only until the row moves on, so it
        // is decoded right away.
        const auto* bytes = reinterpret_cast<const char*>(row.GetBlob(column, length));
        const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
        // Decoded as the program decodes any outside text (a code beyond U+10FFFF is one U+FFFD), and byte
        // by byte where the toolkit would give nothing at all for it.
        const wxString text = TextChars::fromUtf8(bytes, size);
        return text.empty() && size > 0 ? TextChars::fromUtf8Replacing(bytes, size) : text;
    }
    default:
        // A number's text is plain ASCII.
        return row.GetAsString(column);
    }
}

wxString wxSqliteHelper::Text(wxSQLite3ResultSet& row, const wxString& column, const wxString& nullValue)
{
    return Text(row, row.FindColumnIndex(column), nullValue);
}

// Adds to `values` without clearing it. A null column gets an entry holding a null variant, but a
// blob column sets nothing, so its key is missing or keeps an earlier value. When two columns
// share a name, the later one wins.
void wxSqliteHelper::SQLLineToVariantHash(wxSQLite3ResultSet& row, wxVariantHash& values)
{
    for (int i = 0; i < row.GetColumnCount(); ++i)
    {
        const wxString name = row.GetColumnName(i);
        switch (row.GetColumnType(i))
        {
        case WXSQLITE_INTEGER:
            values[name] = wxVariant(static_cast<long>(row.GetInt(i)));
            break;
        case WXSQLITE_FLOAT:
            values[name] = wxVariant(row.GetDouble(i));
            break;
        case WXSQLITE_TEXT:
            values[name] = wxVariant(Text(row, i));
            break;
        case WXSQLITE_NULL:
            values[name] = wxVariant();
            break;
        default:
            break;
        }
    }
}

void wxSqliteHelper::FetchTable(wxSQLite3ResultSet& rows, wxVariantArray& out)
{
    while (rows.NextRow())
    {
        // A new map for each row: one carried over would show the previous row's entries where
        // this row sets none.
        wxVariantHash values;
        SQLLineToVariantHash(rows, values);
        wxVariant holder;
        holder << values;
        out.Add(holder);
    }
}

wxString wxSqliteHelper::ConvertWxTypesToSQLTypes(const wxString& wxType)
{
    if (wxType == "string" || wxType == "wxColour")
        return "varchar(255)";
    if (wxType == "double")
        return "float";
    if (wxType == "long")
        return "integer";
    if (wxType == "bool")
        return "boolean";
    // SQLite accepts almost any word as a column type, so "unknown" would not be rejected in a
    // statement; callers have to test for it.
    return "unknown";
}

bool wxSqliteHelper::ExecuteFromFile(wxSQLite3Database* db, const wxString& fileName)
{
    if (!db)
        return false;
    wxString text;
    if (!TextChars::readUtf8File(fileName, text))
    {
        Logger::log(0, "wxSqliteHelper::ExecuteFromFile cannot read " + fileName);
        return false;
    }
    // Each line runs on its own, so a statement must not continue on the next line.
    wxArrayString lines = wxStringTokenize(text, "\n", wxTOKEN_STRTOK);
    // Begin stands outside the try, so a failure to start, such as a transaction already open on
    // `db`, reaches the caller as an exception and leaves that transaction alone.
    db->Begin();
    try
    {
        for (const wxString& line : lines)
        {
            if (line.Strip(wxString::both).empty())
                continue;
            db->ExecuteUpdate(line);
        }
        db->Commit();
        return true;
    }
    catch (wxSQLite3Exception& e)
    {
        // A half-applied script would leave the store in a state no release ever wrote.
        Logger::log(0, "wxSqliteHelper::ExecuteFromFile fail" + e.GetMessage());
        // The rollback may fail too, for instance when SQLite has already undone the transaction
        // itself; the outcome is still false.
        try
        {
            db->Rollback();
        }
        catch (wxSQLite3Exception&)
        {
        }
        return false;
    }
}

bool wxSqliteHelper::CheckAttachedDB(wxSQLite3Database* db, const wxString& name)
{
    try
    {
        wxArrayString names;
        db->GetDatabaseList(names);
        return names.Index(name, true) != wxNOT_FOUND;
    }
    catch (wxSQLite3Exception&)
    {
        return false;
    }
}

bool wxSqliteHelper::CheckAttachedDB(wxSQLite3Database* db, const wxString& name, const wxString& fileName)
{
    try
    {
        wxArrayString names, files;
        db->GetDatabaseList(names, files);
        return names.Index(name, true) != wxNOT_FOUND && files.Index(fileName, true) != wxNOT_FOUND;
    }
    catch (wxSQLite3Exception&)
    {
        return false;
    }
}

bool wxSqliteHelper::AttachDB(wxSQLite3Database* db, const wxString& name, const wxString& fileName)
{
    // Attaching again under a name in use is an error in SQLite, so this check makes repeated
    // calls harmless.
    if (CheckAttachedDB(db, name, fileName))
        return true;
    try
    {
        // ATTACH takes the file as an expression, so the path can be bound and needs no escaping;
        // the schema name is an identifier and has to be quoted.
        wxSQLite3Statement stmt = db->PrepareStatement("ATTACH DATABASE ? AS " + QuoteIdentifier(name) + ";");
        stmt.Bind(1, fileName);
        stmt.ExecuteUpdate();
        return true;
    }
    catch (wxSQLite3Exception&)
    {
        LOG_HERE("Coult not attach db " + name);
        return false;
    }
}

namespace {
// Created on first use, so it is ready even when called during static initialization. Keys are
// file names exactly as passed: two spellings of one path give two connections.
std::map<wxString, std::unique_ptr<wxSQLite3Database>>& sharedConnections()
{
    static std::map<wxString, std::unique_ptr<wxSQLite3Database>> connections;
    return connections;
}
bool s_sqliteInitialized = false;
} // namespace

void wxSQLite3DbManager::initialize()
{
    wxSQLite3Database::InitializeSQLite();
    // Destroys the shared connections, so pointers handed out by Open before this call must no
    // longer be used.
    sharedConnections().clear();
    s_sqliteInitialized = true;
}

// The map owns the connection; callers must not delete it, and the pointer holds until cleanUp or
// initialize. A connection that a caller closed is reopened in the same object, so pointers handed
// out earlier work again.
wxSQLite3Database* wxSQLite3DbManager::Open(const wxString& fileName)
{
    if (!s_sqliteInitialized)
        initialize();
    auto& connections = sharedConnections();
    auto found = connections.find(fileName);
    if (found != connections.end())
    {
        if (!found->second->IsOpen())
            wxSqliteHelper::OpenConnection(*found->second, fileName);
        return found->second.get();
    }
    auto db = std::make_unique<wxSQLite3Database>();
    // Opened before it enters the map, so a failure throws without leaving a dead entry behind.
    wxSqliteHelper::OpenConnection(*db, fileName);
    wxSQLite3Database* result = db.get();
    connections.emplace(fileName, std::move(db));
    return result;
}

void wxSQLite3DbManager::cleanUp()
{
    for (auto& entry : sharedConnections())
    {
        // Caught for each entry, so one connection that fails to close does not keep the others
        // open.
        try
        {
            entry.second->Close();
        }
        catch (wxSQLite3Exception&)
        {
        }
    }
    sharedConnections().clear();
}
