// The "Hotkey config" submenu of the main window: one item per hot-key target, by title; choosing one
// opens a new profile editor for that target.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <map>

class wxMenu;
class wxWindow;

class wxHotKeyProfileManager : public wxEvtHandler
{
public:
    /// Builds the submenu into `menu` (appended, or inserted at `position` when given) and handles its
    /// items on `parent`, the editors' parent.
    wxHotKeyProfileManager(wxWindow* parent, wxMenu* menu, int position = -1);
    /// Unbinds its items from the parent, which may outlive it.
    ~wxHotKeyProfileManager() override;

    /// Builds the submenu; without a readable target list the user log tells why and no item is added.
    void Init();
    /// Opens a new editor for the target of the chosen item.
    void OnMenu(wxCommandEvent& event);

    /// The id of the "Hotkey config" item, wxID_NONE when it was not added.
    int GetItemId() const { return m_itemId; }

private:
    wxMenu* m_menu;
    wxWindow* m_parent;
    wxString m_folder;
    int m_position;
    int m_itemId = wxID_NONE;
    /// The target of each item: its title as stored, whatever the menu makes of "&" and tabs.
    std::map<int, wxString> m_targets;
};
