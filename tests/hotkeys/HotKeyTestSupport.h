// Shared by the hot-key tests: statements run on a database file of their own connection.
#pragma once

#include <wx/string.h>
#include <wx/wxsqlite3.h>

#include <initializer_list>

namespace hotkeytest {

inline void RunSql(const wxString& file, std::initializer_list<wxString> statements)
{
    wxSQLite3Database db;
    db.Open(file);
    for (const wxString& sql : statements)
        db.ExecuteUpdate(sql);
    db.Close();
}

inline int Count(const wxString& file, const wxString& sql)
{
    wxSQLite3Database db;
    db.Open(file);
    const int n = db.ExecuteScalar(sql);
    db.Close();
    return n;
}

} // namespace hotkeytest
