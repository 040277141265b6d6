// The fixture flag database of the store tests and of the start-up test: the store's own schema filled
// with the rows of an SQL file, one statement per line.
#pragma once

#include "descriptors/FlagDescStore.h"

#include <wx/wxsqlite3.h>

#include <fstream>
#include <string>

namespace descstest {

inline wxString MakeFixtureFlagFile(const wxString& file, const wxString& rows)
{
    wxSQLite3Database db;
    db.Open(file);
    ColumnDescArrayHash tables = QuorFlagDescManager::FlagTables();
    wxSqliteHelper::DatabaseCheck(db, tables, wxString());
    std::ifstream in(rows.ToStdString());
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            db.ExecuteUpdate(wxString::FromUTF8(line.c_str()));
    db.Close();
    return file;
}

} // namespace descstest
