// The Zelta display settings store as the shipped seed script makes it, or from any script, in a test's
// own folder.
#pragma once

#include <wx/ffile.h>
#include <wx/string.h>
#include <wx/wxsqlite3.h>

inline wxString seedScript()
{
    wxString text;
    wxFFile(QUOR_SOURCE_DIR "/resources/seed/aimdsettings.sql", "r").ReadAll(&text);
    return text;
}

/// The statements of a script (comment lines dropped), run on a new database file.
inline void build(const wxString& path, const wxString& script)
{
    wxString code;
    for (const wxString& line : wxSplit(script, '\n', 0))
        if (!line.Strip(wxString::both).StartsWith("--"))
            code += line + "\n";
    wxSQLite3Database db;
    db.Open(path);
    for (const wxString& statement : wxSplit(code, ';', 0))
        if (!statement.Strip(wxString::both).empty())
            db.ExecuteUpdate(statement);
    db.Close();
}
