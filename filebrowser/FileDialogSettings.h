// FileDialogSettings: what the open dialog remembers between runs in "filedlgsettings.db" of the config
// folder: its columns (name, shown or not, position, relative and pixel width), its size and its sort.
// Every call reads or writes the file; a damaged file gives the documented fallbacks, never an error.
#pragma once
#include "common/Containers.h"

#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>
#include <vector>

struct FileDlgColumn
{
    int id = 0;
    wxString name;
    bool visible = false;
    int c_order = 0;
    float colwidth = 0.0f;
    int columnwidth = 0;
};

using FileDlgColumnArray = std::vector<FileDlgColumn>;

class FileDialogSettings
{
public:
    FileDialogSettings() = delete;

    /// The settings file in the config folder.
    static wxString FileName();
    static void openDb();
    /// Creates missing tables and columns and the nine default columns, the size and the sort rows.
    static void checkDb();
    static void setSorting(unsigned char column, bool ascending);
    /// Column 0 ascending when the file cannot be read.
    static void getSorting(unsigned char& column, bool& ascending);
    static void setColumn(const wxString& name, bool visible, int order);
    static void setDlgSize(const wxSize& size);
    /// (-1, -1) when no size is stored.
    static wxSize getDlgSize();
    /// The columns by position, only the shown ones when asked.
    static FileDlgColumnArray getColumns(bool onlyVisible);
    /// The stored pixel width of each shown column, in position order (0 or less: none stored).
    static wxArrayInt getColumnWidths();
    /// Stores pixel widths by column name in one transaction (rolled back when it cannot be committed).
    static void saveColumnWidths(const String2IntHash& widths);
    /// Closes the connection (tests, program end).
    static void close();
};
