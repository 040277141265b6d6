#include "parsers/UserDialogs.h"

void UserDialogList::add(const wxString& name, const wxString& title, int number)
{
    if (m_dialogs.find(name) == m_dialogs.end())
        m_dialogs[name] = std::make_unique<UserDialog>(name, title, number);
}

bool UserDialogList::add(const wxString& dialog, const wxString& label, const wxString& symbol,
                         const wxString& enable, const wxString& companion, const wxString& visible)
{
    UserDialog* target = find(dialog);
    if (!target)
        return false;
    target->m_fields.emplace_back(label, symbol, enable, companion, visible);
    return true;
}

bool UserDialogList::add(const wxString& dialog, const wxString& label, const wxString& symbol,
                         const wxString& enable)
{
    UserDialog* target = find(dialog);
    if (!target)
        return false;
    target->add(label, symbol, enable);
    return true;
}

void UserDialog::addHelpTextLine(const wxString& line)
{
    m_helpText += line;
    m_helpText += "\n";
    m_helpText.Replace("<br>", wxEmptyString, false);
}

bool UserDialogList::addHelpTextLine(const wxString& dialog, const wxString& line)
{
    UserDialog* target = find(dialog);
    if (!target)
        return false;
    target->addHelpTextLine(line);
    return true;
}

UserDialog* UserDialogList::findByHelpID(const wxString& id) const
{
    for (const auto& entry : m_dialogs)
        if (entry.second->m_helpID == id)
            return entry.second.get();
    return nullptr;
}

UserDialog* UserDialogList::find(const wxString& name) const
{
    auto it = m_dialogs.find(name);
    return it == m_dialogs.end() ? nullptr : it->second.get();
}

bool UserDialogList::setHelpID(const wxString& dialog, const wxString& id)
{
    UserDialog* target = find(dialog);
    if (!target)
        return false;
    target->m_helpID = id;
    return true;
}

UserMenu* UserMenuList::find(const wxString& title) const
{
    for (const auto& menu : m_menus)
        if (menu->m_title == title)
            return menu.get();
    return nullptr;
}

int UserMenuList::findMenu(const wxString& title) const
{
    for (size_t i = 0; i < m_menus.size(); ++i)
        if (m_menus[i]->m_title == title)
            return static_cast<int>(i);
    return -1;
}

void UserMenuList::addUserMenu(const wxString& title)
{
    if (!find(title))
        m_menus.push_back(std::make_unique<UserMenu>(title));
}

void UserMenuList::addUserMenuItem(const wxString& title, const wxString& dialog, const wxString& label,
                                   int number, const wxString& condition)
{
    addUserMenu(title);
    find(title)->m_items.emplace_back(dialog, label, number, condition);
}
