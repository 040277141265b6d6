// The rows of the main window's layout file ("k7layout.db"): its toolbars with their items (tools, controls,
// separators and flags), read and changed without windows; the layout handler builds the toolbars from them.
#pragma once

#include <wx/string.h>

#include <vector>

class LayoutStore
{
public:
    /// One row of "items": a tool ("Icon"), a control ("Control"), a separator ("None") or a flag ("Flag").
    struct Item
    {
        int id = 0;
        wxString type;
        wxString name;
        wxString param;
        int size = 0;
    };
    /// One row of "toolbars" with its items in the order the file gives them.
    struct ToolBar
    {
        int id = 0;
        wxString name;
        bool horizontal = false;
        int flagSize = 0;
        int iconWidth = 0;
        int iconHeight = 0;
        std::vector<Item> items;
    };

    explicit LayoutStore(const wxString& file) : m_file(file) {}

    /// The file exists and has both tables (a missing file is not made; a missing table is reported to
    /// the user). Throws wxSQLite3Exception for a file that is no database.
    bool IsUsable() const;
    /// Every toolbar in the order of its id, each with its items. Throws wxSQLite3Exception.
    std::vector<ToolBar> ReadToolBars() const;
    /// Adds an item of size 0 to a toolbar; its row id. Throws wxSQLite3Exception.
    int AddItem(int toolBarId, const wxString& name, const wxString& param, const wxString& type) const;
    /// Sets an item's name or its parameter. Throws wxSQLite3Exception.
    void SetItemName(int itemId, const wxString& name) const;
    void SetItemParam(int itemId, const wxString& param) const;
    /// Removes an item. Throws wxSQLite3Exception.
    void RemoveItem(int itemId) const;

private:
    /// Runs an update of one text column of an item: the text is bound first, the item's id second.
    void setItemText(const char* update, int itemId, const wxString& text) const;

    wxString m_file;
};
