// Helpers of the fuzz targets of the SQLite stores: a file read whole, and the tables of a store's own empty
// database filled with rows made of the input's fields, so that the store's queries run on them.
#pragma once

#include "common/TextChars.h"

#include <wx/filefn.h>
#include <wx/string.h>
#include <wx/wxsqlite3.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fuzzstores {
inline std::string slurp(const wxString& path)
{
    std::ifstream in(path.ToStdString(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The input's lines as fields, at most 64 of them.
inline std::vector<std::string> fields(const std::string& input)
{
    std::vector<std::string> out;
    std::istringstream lines(input);
    for (std::string line; out.size() < 64 && std::getline(lines, line);)
        out.push_back(line);
    return out;
}

/// Fills every table of the database with rows made of the fields. A text field goes in as the program's
/// writers put a text (UTF-8 decoded as the program decodes outside bytes, a code that is no character as
/// U+FFFD): decoded by the toolkit alone, a code beyond U+10FFFF stopped the run in the toolkit's encoder
/// inside this harness, before the store read anything.
inline void fillRows(const wxString& file, const std::vector<std::string>& fields)
{
    wxSQLite3Database db;
    db.Open(file);
    wxArrayString tables;
    {
        wxSQLite3ResultSet rs = db.ExecuteQuery("SELECT name FROM sqlite_master WHERE type = 'table';");
        while (rs.NextRow())
            tables.Add(rs.GetAsString(0));
    }
    size_t next = 0;
    for (const wxString& table : tables)
    {
        int columns = 0;
        {
            wxSQLite3ResultSet rs = db.ExecuteQuery("PRAGMA table_info(\"" + table + "\");");
            while (rs.NextRow())
                ++columns;
        }
        if (columns == 0)
            continue;
        wxString sql = "INSERT OR IGNORE INTO \"" + table + "\" VALUES (?";
        for (int c = 1; c < columns; ++c)
            sql += ", ?";
        sql += ");";
        for (int row = 0; row < 8 && next < fields.size(); ++row)
        {
            wxSQLite3Statement st = db.PrepareStatement(sql);
            for (int c = 1; c <= columns && next < fields.size(); ++c)
            {
                const std::string& f = fields[next++];
                if (!f.empty() && f[0] == '#')
                    st.Bind(c, wxLongLong(strtoll(f.c_str() + 1, nullptr, 0)));
                else if (!f.empty() && f[0] == '%')
                    st.Bind(c, reinterpret_cast<const unsigned char*>(f.data() + 1), int(f.size() - 1));
                else if (!f.empty() && f[0] == '~')
                    st.BindNull(c);
                else
                    st.Bind(c, TextChars::fromUtf8(f.data(), f.size()));
            }
            st.ExecuteUpdate();
        }
    }
    db.Close();
}
/// Writes the store's file for one input: the input itself when it starts as an SQLite file, else the store's
/// empty template with rows made of the input's fields (a field the table refuses ends the filling).
inline void placeInput(const wxString& database, const std::string& input, const std::string& emptyTemplate)
{
    static const char magic[] = "SQLite format 3";
    wxRemoveFile(database + "-journal");
    if (input.size() >= sizeof magic && input.compare(0, sizeof magic, magic, sizeof magic) == 0)
    {
        std::ofstream(database.ToStdString(), std::ios::binary | std::ios::trunc) << input;
        return;
    }
    std::ofstream(database.ToStdString(), std::ios::binary | std::ios::trunc) << emptyTemplate;
    try
    {
        fillRows(database, fields(input));
    }
    catch (wxSQLite3Exception&)
    {
    }
}
} // namespace fuzzstores
