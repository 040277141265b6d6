// Which logs of an SD card were saved on this PC: one row per card and log position in the config
// folder's "sdcardlogs.db", the card known by the MD5 of the first sectors of its first five logs.
#pragma once

#include <wx/dynarray.h>
#include <wx/string.h>
#include <wx/wxsqlite3.h>

class SDCardSavedLogManager
{
public:
    /// `identity`: the first sectors of the card's logs in list order (five or more give the card an
    /// identity). A database that cannot be opened is reported once to the user; the manager then
    /// remembers nothing and greys nothing.
    explicit SDCardSavedLogManager(const wxArrayInt& identity);
    virtual ~SDCardSavedLogManager();

    /// The positions saved before from this card.
    wxArrayInt* getSavedIds();
    /// Records one saved log; false when it could not be recorded.
    bool saveFile(int position);
    bool saveFile(const wxArrayInt& positions);

    const wxString& getCardHash() const { return m_cardHash; }
    bool isOpen() const { return m_open; }
    /// 32 lower-case hex digits of the MD5 of the identity, empty for fewer than five numbers.
    static wxString createHash(const wxArrayInt& identity);

private:
    void checkDB();
    bool execute(const wxString& statement);

    wxString m_cardHash;
    wxSQLite3Database m_database;
    wxString m_databaseFile;
    wxArrayInt m_savedIds;
    bool m_open = false;
};
