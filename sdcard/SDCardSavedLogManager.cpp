/*
 * Derives a hash from a card's first log positions and keeps rows under that hash in a SQLite
 * table. The constructor computes the hash, then opens the database once. Reads and writes test
 * both first, so a card without a hash or a database that failed to open gives an empty list or
 * false. Errors of queries and updates are logged and do not reach the caller.
 */
#include "sdcard/SDCardSavedLogManager.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/UserLog.h"
#include "config/wxSqliteHelper.h"

#include <openssl/evp.h>

namespace {
// The SQL statements below spell this name out again, so a new name has to be changed there too.
const char* const Table = "savedlogs";
// Changing this count changes every card's hash, and rows stored earlier would no longer match.
constexpr size_t IdentityLogs = 5;
} // namespace

SDCardSavedLogManager::SDCardSavedLogManager(const wxArrayInt& identity)
    : m_cardHash(createHash(identity)), m_databaseFile(DirHelper::GetPath(DH_CONFIG, true) + "sdcardlogs.db")
{
    checkDB();
}

SDCardSavedLogManager::~SDCardSavedLogManager()
{
    if (m_database.IsOpen())
        m_database.Close();
}

wxString SDCardSavedLogManager::createHash(const wxArrayInt& identity)
{
    if (identity.size() < IdentityLogs)
        return wxString();
    // Padding to eight digits keeps neighbouring numbers apart: 1, 23 gives 0000000100000023,
    // while 12, 3 gives 0000001200000003. Later logs are left out, so the hash stays the same as
    // the card gains more.
    std::string text;
    for (size_t i = 0; i < IdentityLogs; ++i)
        text += wxString::Format("%08d", identity[i]).ToStdString();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr))
        return wxString();
    wxString hash;
    for (unsigned int i = 0; i < length; ++i)
        hash += wxString::Format("%02x", digest[i]);
    return hash;
}

void SDCardSavedLogManager::checkDB()
{
    try
    {
        ColumnDescArrayHash tables;
        ColumnDescArray& columns = tables[Table];
        columns.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
        columns.Add(ColumnDesc("card_hash", "BLOB"));
        columns.Add(ColumnDesc("file_id", "INTEGER"));
        wxSqliteHelper::DatabaseCheck(m_databaseFile, tables, wxEmptyString);
        m_database.Open(m_databaseFile, wxString(), WXSQLITE_OPEN_READWRITE | WXSQLITE_OPEN_CREATE);
        m_open = true;
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(2, "sdcardlogs.db: " + e.GetMessage());
        UserLog::uLog(UL_WARNING, "The list of saved SD card logs (" + m_databaseFile +
                                      ") cannot be used: " + e.GetMessage() +
                                      "\nLogs are still saved; they are not marked as saved.");
        return;
    }
    try
    {
        // INSERT OR IGNORE needs this unique pair to detect a log saved twice; without it a second
        // row would be stored. A failure here leaves the database in use.
        m_database.ExecuteUpdate("CREATE UNIQUE INDEX IF NOT EXISTS tindex ON savedlogs(card_hash,file_id)");
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(1, "sdcardlogs.db index: " + e.GetMessage());
    }
}

// The list belongs to the manager and is refilled by the next call; after a read error it holds
// the rows read so far.
wxArrayInt* SDCardSavedLogManager::getSavedIds()
{
    m_savedIds.Clear();
    if (m_cardHash.empty() || !m_open)
        return &m_savedIds;
    try
    {
        // The statement holds only the hex digest: no outside text reaches it.
        wxSQLite3ResultSet rows =
            m_database.ExecuteQuery("SELECT file_id FROM savedlogs WHERE card_hash = x'" + m_cardHash + "'");
        while (rows.NextRow())
            m_savedIds.Add(rows.GetInt(0));
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(1, "sdcardlogs.db read: " + e.GetMessage());
    }
    return &m_savedIds;
}

bool SDCardSavedLogManager::execute(const wxString& statement)
{
    if (m_cardHash.empty() || !m_open)
        return false;
    try
    {
        m_database.ExecuteUpdate(statement);
        return true;
    }
    catch (const wxSQLite3Exception& e)
    {
        Logger::log(1, "sdcardlogs.db write: " + e.GetMessage());
        return false;
    }
}

bool SDCardSavedLogManager::saveFile(int position)
{
    // A log already recorded adds no row and still returns true.
    return execute(wxString::Format("INSERT OR IGNORE INTO savedlogs(card_hash,file_id) VALUES ( x'%s', %d)",
                                    m_cardHash, position));
}

bool SDCardSavedLogManager::saveFile(const wxArrayInt& positions)
{
    if (positions.empty())
        return false;
    wxString statement = "INSERT OR IGNORE INTO savedlogs(card_hash,file_id) VALUES ";
    for (int position : positions)
        statement += wxString::Format("( x'%s', %d),", m_cardHash, position);
    // Drops the comma after the last row. The single statement stores all its new rows or, on an
    // error, none.
    statement.RemoveLast();
    return execute(statement);
}
