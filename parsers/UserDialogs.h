// The data-defined dialogs and menus of the ECU description: dialogs with their edit fields, menus with
// their entries, and the two owning lists the description keeps.
#pragma once

#include <wx/object.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <vector>

class UserEditField
{
public:
    UserEditField(const wxString& label, const wxString& symbol, const wxString& enable)
        : m_label(label), m_symbol(symbol), m_enable(enable)
    {
    }
    UserEditField(const wxString& label, const wxString& symbol, const wxString& enable,
                  const wxString& companion, const wxString& visible)
        : m_label(label), m_symbol(symbol), m_companion(companion), m_enable(enable), m_visible(visible)
    {
    }

    wxString m_label;
    wxString m_symbol;
    wxString m_companion;
    wxString m_enable;
    wxString m_visible;
};

using UserEditFieldArray = std::vector<UserEditField>;

class UserDialog : public wxObject
{
public:
    UserDialog(const wxString& name, const wxString& title, int number)
        : m_name(name), m_title(title), m_number(number)
    {
    }

    void add(const wxString& label, const wxString& symbol, const wxString& enable)
    {
        m_fields.emplace_back(label, symbol, enable);
    }
    void add(const wxString& label, const wxString& symbol, const wxString& enable, const wxString& companion,
             const wxString& visible)
    {
        m_fields.emplace_back(label, symbol, enable, companion, visible);
    }
    /// The field at `index`, null past the last one.
    UserEditField* operator[](unsigned short index)
    {
        return index < m_fields.size() ? &m_fields[index] : nullptr;
    }
    void setHelpID(const wxString& id) { m_helpID = id; }
    /// Appends the line and a line break, then drops the first "<br>" of the whole text: the description
    /// ends help lines with the tag and the break is already there.
    void addHelpTextLine(const wxString& line);

    wxString m_name;
    wxString m_title;
    wxString m_helpID;
    wxString m_helpText;
    int m_number;
    UserEditFieldArray m_fields;
};

class UserDialogList
{
public:
    /// Creates the dialog unless one of that name exists.
    void add(const wxString& name, const wxString& title, int number);
    /// Appends a field to an existing dialog; false (nothing added) when there is no such dialog.
    bool add(const wxString& dialog, const wxString& label, const wxString& symbol, const wxString& enable,
             const wxString& companion, const wxString& visible);
    /// The three-text field: no companion symbol, no visible condition.
    bool add(const wxString& dialog, const wxString& label, const wxString& symbol, const wxString& enable);
    UserDialog* find(const wxString& name) const;
    /// The first dialog (in name order) whose help id is exactly `id`; null when none.
    UserDialog* findByHelpID(const wxString& id) const;
    /// False when there is no such dialog.
    bool setHelpID(const wxString& dialog, const wxString& id);
    /// False when there is no such dialog.
    bool addHelpTextLine(const wxString& dialog, const wxString& line);
    void clear() { m_dialogs.clear(); }
    size_t size() const { return m_dialogs.size(); }
    const std::map<wxString, std::unique_ptr<UserDialog>>& dialogs() const { return m_dialogs; }

private:
    std::map<wxString, std::unique_ptr<UserDialog>> m_dialogs;
};

class UserMenuItem
{
public:
    UserMenuItem(const wxString& dialog, const wxString& label, int number, const wxString& condition)
        : m_dialog(dialog), m_label(label), m_number(number), m_condition(condition)
    {
    }

    wxString m_dialog;
    wxString m_label;
    int m_number;
    wxString m_condition;
};

using UserMenuItemArray = std::vector<UserMenuItem>;

class UserMenu
{
public:
    explicit UserMenu(const wxString& title) : m_title(title) {}
    void addUserMenuItem(const wxString& dialog, const wxString& label, int number, const wxString& condition)
    {
        m_items.emplace_back(dialog, label, number, condition);
    }
    /// The entry at `index`, null past the last one.
    UserMenuItem* operator[](unsigned int index)
    {
        return index < m_items.size() ? &m_items[index] : nullptr;
    }

    wxString m_title;
    UserMenuItemArray m_items;
};

class UserMenuList
{
public:
    size_t GetCount() const { return m_menus.size(); }
    UserMenu& operator[](size_t index) { return *m_menus[index]; }
    const UserMenu& operator[](size_t index) const { return *m_menus[index]; }
    /// Appends a menu unless one with that title exists.
    void addUserMenu(const wxString& title);
    /// Appends an entry to the menu of that title, appending the menu first when there is none.
    void addUserMenuItem(const wxString& title, const wxString& dialog, const wxString& label, int number,
                         const wxString& condition);
    UserMenu* find(const wxString& title) const;
    /// Index of the menu titled exactly `title` ("&F" and "F" differ); -1 when none.
    int findMenu(const wxString& title) const;
    void clear() { m_menus.clear(); }

private:
    std::vector<std::unique_ptr<UserMenu>> m_menus;
};
