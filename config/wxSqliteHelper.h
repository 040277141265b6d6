// SQLite tables declared as column lists (`ColumnDesc`) and created or extended when a store opens its
// file, plus the small SQLite services the stores share and the shared-connection table.
#pragma once
#include "common/wxVariantHash.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/hashmap.h>
#include <wx/string.h>
#include <wx/variant.h>
#include <wx/wxsqlite3.h>

/// One column of a declared table.
class ColumnDesc
{
public:
    ColumnDesc(const wxString& name, const wxString& type, const wxVariant& def = wxNullVariant,
               bool primaryKey = false, bool autoIncrement = false, bool unique = false,
               bool notNull = false);

    /// The column's text in a CREATE TABLE or ALTER TABLE ... ADD COLUMN statement.
    wxString GetColDefStr() const;

    wxString m_name;
    wxString m_type;
    wxVariant m_default;
    bool m_primaryKey;
    bool m_autoIncrement;
    bool m_unique;
    bool m_notNull;
};

WX_DECLARE_OBJARRAY(ColumnDesc, ColumnDescArray);
WX_DECLARE_STRING_HASH_MAP(ColumnDescArray, ColumnDescArrayHash);

class wxSqliteHelper
{
public:
    /// Creates missing tables and adds missing columns on an open connection. False when a column
    /// could not be added (logged); errors of the table test or CREATE TABLE are thrown.
    static bool DatabaseCheck(wxSQLite3Database& db, ColumnDescArrayHash& tables, const wxString& schema);
    /// The same on a connection of its own to `fileName`, closed again before returning or throwing.
    static bool DatabaseCheck(const wxString& fileName, ColumnDescArrayHash& tables, const wxString& schema);

    /// True when every listed table exists; each missing one is reported to the user.
    static bool TablesCheck(const wxArrayString& tables, wxString fileName);
    /// Makes the index "<table>_<column>" over the column unless the file has it; false (logged) when it
    /// cannot be made (a read-only file: the store still reads, only slower).
    static bool EnsureIndex(wxSQLite3Database& db, const wxString& table, const wxString& column);
    /// True when the table (main database) has the column; adds a missing one when asked, still false.
    static bool ColumnExists(wxSQLite3Database* db, const wxString& table, const wxString& column,
                             bool addIfMissing = false, const wxString& type = wxEmptyString);
    /// True when the existing file reads as an SQLite database; never creates the file.
    static bool CheckDBFile(const wxString& fileName);
    /// True when the file exists and ends in ".db" or ".s3db"; otherwise tells the user why.
    static bool Exist(const wxString& fileName);

    static void EscapeString(wxString& text);
    static wxString EscapeString(const wxString& text);
    /// The identifier in double quotes with inner quotes doubled.
    static wxString QuoteIdentifier(const wxString& name);

    /// The column's text of the current row as the program's writers store a text: its bytes as UTF-8,
    /// every byte of them that starts no character (a damaged file: not UTF-8, or a code beyond U+10FFFF)
    /// as U+FFFD, so that it can still be shown, logged and made a file name. A number reads as its text,
    /// NULL as `nullValue`. The stores read their texts through these, never the library's own getters,
    /// whose decoder passes codes beyond U+10FFFF and drops a text that is no UTF-8 whole.
    static wxString Text(wxSQLite3ResultSet& row, int column, const wxString& nullValue = wxEmptyString);
    static wxString Text(wxSQLite3ResultSet& row, const wxString& column,
                         const wxString& nullValue = wxEmptyString);

    /// Copies the current row into the bag by column name: integers as long, floats as double, texts,
    /// NULL as the null variant; blobs are left out.
    static void SQLLineToVariantHash(wxSQLite3ResultSet& row, wxVariantHash& values);
    /// Appends every remaining row as a variant holding that row's bag.
    static void FetchTable(wxSQLite3ResultSet& rows, wxVariantArray& out);

    static wxString ConvertWxTypesToSQLTypes(const wxString& wxType);

    /// Runs one statement per non-empty line in one transaction; at the first failure everything is
    /// rolled back and false returned.
    static bool ExecuteFromFile(wxSQLite3Database* db, const wxString& fileName);

    static bool CheckAttachedDB(wxSQLite3Database* db, const wxString& name);
    static bool CheckAttachedDB(wxSQLite3Database* db, const wxString& name, const wxString& fileName);
    /// Attaches the file under the schema name unless already attached; false (logged) on failure.
    static bool AttachDB(wxSQLite3Database* db, const wxString& name, const wxString& fileName);

    /// The table's column names, found with PRAGMA table_info (Debian's wxSQLite3 has no metadata
    /// support); empty schema means the first database holding the table.
    static wxArrayString GetColumnNames(wxSQLite3Database& db, const wxString& schema, const wxString& table);

    /// Opens a connection read-write, creating the file, with the store-wide busy wait.
    static void OpenConnection(wxSQLite3Database& db, const wxString& fileName);
    /// Opens a connection with the given flags, hardened as `Harden` says; throws as wxSQLite3 does.
    static void Open(wxSQLite3Database& db, const wxString& fileName,
                     int flags = WXSQLITE_OPEN_READWRITE | WXSQLITE_OPEN_CREATE);
    /// Stores travel with log folders between users: a file's schema (views, triggers, defaults) may call
    /// no function with side effects, and the FTS3 tokenizer pointer function stays off.
    static void Harden(wxSQLite3Database& db);

    static const int BUSY_TIMEOUT_MS = 60000;
};

/// Process-wide connections shared by file name (compared exactly); they stay open until `cleanUp` or
/// the end of the run. GUI thread only.
class wxSQLite3DbManager
{
public:
    /// The shared connection of the file, opened on first use. An open failure is thrown and nothing is
    /// remembered, so the next call tries again.
    static wxSQLite3Database* Open(const wxString& fileName);
    static void initialize();
    /// Closes and forgets every shared connection; pointers handed out before become invalid.
    static void cleanUp();
};
