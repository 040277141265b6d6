#include "hotkeys/wxHotKeyProfileManager.h"

#include "common/Logger.h"
#include "config/UserLog.h"
#include "config/wxSqliteHelper.h"
#include "hotkeys/HotKeyStore.h"
#include "hotkeys/wxHotKeyManagerGUI.h"

#include <wx/menu.h>
#include <wx/window.h>
#include <wx/wxsqlite3.h>

wxHotKeyProfileManager::wxHotKeyProfileManager(wxWindow* parent, wxMenu* menu, int position)
    : m_menu(menu), m_parent(parent), m_position(position)
{
    const wxString folder = HotKeyStore::Folder();
    m_profilesDbFile = folder + "profiles.db";
    m_targetsDbFile = folder + "targets.db";
    Init();
}

void wxHotKeyProfileManager::Init()
{
    auto* submenu = new wxMenu;
    try
    {
        wxSQLite3Database db;
        wxSqliteHelper::OpenConnection(db, m_profilesDbFile);
        wxSqliteHelper::AttachDB(&db, "targetdb", m_targetsDbFile);
        wxSQLite3ResultSet rows = db.ExecuteQuery("select * from targets order by title asc;");
        while (rows.NextRow())
        {
            const int id = wxNewId();
            const wxString title = rows.GetString("title", wxString());
            // The label shows "&" as itself; the target stays the stored title.
            wxString label = title;
            label.Replace("&", "&&");
            label.Replace("\t", " ");
            submenu->Append(id, label, wxString());
            m_targets[id] = title;
            m_parent->Bind(wxEVT_MENU, &wxHotKeyProfileManager::OnMenu, this, id);
        }
    }
    catch (wxSQLite3Exception& e)
    {
        UserLog::uLog(UL_ERROR, e.GetMessage());
        delete submenu;
        return;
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
