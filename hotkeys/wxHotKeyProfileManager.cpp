#include "hotkeys/wxHotKeyProfileManager.h"

#include "common/Logger.h"
#include "config/UserLog.h"
#include "hotkeys/HotKeyStore.h"
#include "hotkeys/wxHotKeyManagerGUI.h"

#include <wx/menu.h>
#include <wx/window.h>

wxHotKeyProfileManager::wxHotKeyProfileManager(wxWindow* parent, wxMenu* menu, int position)
    : m_menu(menu), m_parent(parent), m_position(position)
{
    m_folder = HotKeyStore::Folder();
    Init();
}

void wxHotKeyProfileManager::Init()
{
    wxArrayString titles;
    wxString error;
    if (!HotKeyStore::ReadTargetTitles(m_folder, titles, error))
    {
        UserLog::uLog(UL_ERROR, error);
        return;
    }
    auto* submenu = new wxMenu;
    for (const wxString& title : titles)
    {
        const int id = wxNewId();
        // The label shows "&" as itself; the target stays the stored title.
        wxString label = title;
        label.Replace("&", "&&");
        label.Replace("\t", " ");
        submenu->Append(id, label, wxString());
        m_targets[id] = title;
        m_parent->Bind(wxEVT_MENU, &wxHotKeyProfileManager::OnMenu, this, id);
    }
    m_itemId = wxNewId();
    if (m_position >= 0 && size_t(m_position) <= m_menu->GetMenuItemCount())
        m_menu->Insert(size_t(m_position), m_itemId, "Hotkey config", submenu, wxString());
    else
        m_menu->Append(m_itemId, "Hotkey config", submenu, wxString());
}

void wxHotKeyProfileManager::OnMenu(wxCommandEvent& event)
{
    const auto found = m_targets.find(event.GetId());
    if (found == m_targets.end())
    {
        event.Skip();
        return;
    }
    Logger::logf(0, "%s", "wxHotKeyProfileManager::OnMenu str=" + found->second);
    auto* editor = new wxHotKeyManagerGUI(m_parent, "HotKey manager GUI");
    editor->Show();
    editor->LoadTarget(found->second);
}
