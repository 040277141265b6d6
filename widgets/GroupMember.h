// Membership of a dashboard item in its gauge group: the item's copy of its record, its carrier and the
// group manager, and the menu entries through which the user adds, removes, saves and focuses items.
#pragma once

#include "widgets/GaugeProperties.h"

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/object.h>

class GaugeGroupManagerIF;
class wxMenu;
class wxMenuItem;
class wxWindow;

/// The user data of one menu binding: which group and which item the command concerns.
class GroupMemberObject : public wxObject
{
public:
    GroupMemberObject(wxWindow* window, const wxString& groupName, const wxString& name, int gaugeId,
                      int windowId, wxPoint* position);
    ~GroupMemberObject() override = default;

    wxWindow* m_window;
    wxString m_groupName;
    /// The gauge type name of an "add" entry, empty otherwise.
    wxString m_name;
    int m_gaugeId;
    int m_windowId;
    /// Where a new gauge goes (not owned); null means (0, 0).
    wxPoint* m_position;
};

class GroupMember
{
public:
    GroupMember(wxWindow* parent, GaugeProperties& record, GaugeGroupManagerIF* manager, int windowId);
    virtual ~GroupMember() = default;

    /// The same assignment on an existing member; the hot-key text stays.
    void initGroupMember(wxWindow* parent, GaugeProperties& record, GaugeGroupManagerIF* manager,
                         int windowId);

    // Each entry below is bound on the parent window under a fresh id, with the group manager as the
    // handler's object; bindings stay for the parent's lifetime. Without a parent window or a manager
    // the entry is built but bound to nothing.

    /// A check item "Set focus after show group" belonging to no menu yet.
    wxMenuItem* createFocusMenu();
    /// A normal item "add" belonging to no menu yet.
    wxMenuItem* createAddMenu();
    /// An untitled menu of the nineteen gauge kinds a user may add.
    wxMenu* createAddSubMenu();
    /// "remove (id=N)" with the record's database id, parented to `menu`.
    wxMenuItem* createRemoveMenu(wxMenu* menu);
    /// "save gauges layout", parented to `menu`.
    wxMenuItem* createSaveMenu(wxMenu* menu);

    GaugeGroupManagerIF* m_groupManager;
    wxString m_hotKey;
    /// The item's window id (named apart from the window's own member of that name).
    int m_memberWinId;
    GaugeProperties m_gaugeProperties;
    wxWindow* m_parentWindow;

private:
    void bind(int id, void (GaugeGroupManagerIF::*handler)(wxCommandEvent&), GroupMemberObject* data);
};
