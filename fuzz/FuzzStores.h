// Helpers of the fuzz targets of the SQLite stores: a file read whole, and the tables of a store's own empty
// database filled with rows made of the input's fields, so that the store's queries run on them.
#pragma once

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

/// A field that goes in as text: one not starting with '#' (a number), '%' (a blob) or '~' (NULL).
inline bool isText(const std::string& field)
{
    return field.empty() || (field[0] != '#' && field[0] != '%' && field[0] != '~');
}

/// Fills every table of the database with rows made of the fields.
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
        const wxString insert = "INSERT OR IGNORE INTO \"" + table + "\" VALUES (";
        for (int row = 0; row < 8 && next < fields.size(); ++row)
        {
            // A text field goes in as the bytes the database then holds, whatever they are (a blob bound
            // and cast to text keeps them as they stand): the store reads them as it would read a file made
            // by anyone. Made a toolkit string first, bytes the toolkit decodes to no character would stop
            // the run in the toolkit's encoder, inside this harness, before the store ever saw them.
            wxString sql = insert;
            const size_t first = next;
            for (int c = 1; c <= columns; ++c)
            {
                const bool text = next < fields.size() && isText(fields[next]);
                sql += wxString(c > 1 ? ", " : "") + (text ? "CAST(? AS TEXT)" : "?");
                if (next < fields.size())
                    ++next;
            }
            sql += ");";
            next = first;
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
                    st.Bind(c, reinterpret_cast<const unsigned char*>(f.data()), int(f.size()));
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
