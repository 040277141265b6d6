/*
 * Builds the menu entries of a dashboard item and routes their commands to the group manager. Each
 * entry takes a new id, and the parent window gets a handler for that id with the manager as the
 * receiving object. Except for saving, the binding carries a GroupMemberObject filled from the
 * record and window id at build time. An entry therefore keeps the values it was built with, even
 * if initGroupMember later gives the member another record.
 */
#include "widgets/GroupMember.h"
#include "widgets/GaugeGroupManagerIF.h"

#include <wx/menu.h>
#include <wx/window.h>

wxIMPLEMENT_ABSTRACT_CLASS(GaugeGroupManagerIF, wxEvtHandler);

GroupMemberObject::GroupMemberObject(wxWindow* window, const wxString& groupName, const wxString& name,
                                     int gaugeId, int windowId, wxPoint* position)
    : m_window(window), m_groupName(groupName), m_name(name), m_gaugeId(gaugeId), m_windowId(windowId),
      m_position(position)
{
}

// The record is copied, so later changes to the caller's record do not reach this member.
GroupMember::GroupMember(wxWindow* parent, GaugeProperties& record, GaugeGroupManagerIF* manager,
                         int windowId)
    : m_groupManager(manager), m_memberWinId(windowId), m_gaugeProperties(record), m_parentWindow(parent)
{
}

// Handlers already bound stay on the old parent with the old manager and data; only entries
// created afterwards use the new values.
void GroupMember::initGroupMember(wxWindow* parent, GaugeProperties& record, GaugeGroupManagerIF* manager,
                                  int windowId)
{
    m_groupManager = manager;
    m_parentWindow = parent;
    m_memberWinId = windowId;
    m_gaugeProperties = record;
}

// Takes ownership of `data`. Bind passes it to the window's event table, which deletes it along
// with the binding; a handler reaches it through the event's GetEventUserData().
void GroupMember::bind(int id, void (GaugeGroupManagerIF::*handler)(wxCommandEvent&), GroupMemberObject* data)
{
    if (!m_parentWindow || !m_groupManager)
    {
        // Nobody else will free the object when no binding is made.
        delete data;
        return;
    }
    m_parentWindow->Bind(wxEVT_MENU, handler, m_groupManager, id, wxID_ANY, data);
}

wxMenuItem* GroupMember::createFocusMenu()
{
    const int id = wxNewId();
    auto* item = new wxMenuItem(nullptr, id, "Set focus after show group", wxEmptyString, wxITEM_CHECK);
    bind(id, &GaugeGroupManagerIF::OnSetItemFocusId,
         new GroupMemberObject(m_parentWindow, m_gaugeProperties.m_groupName, wxEmptyString,
                               m_gaugeProperties.m_id, m_memberWinId, nullptr));
    return item;
}

wxMenuItem* GroupMember::createAddMenu()
{
    const int id = wxNewId();
    auto* item = new wxMenuItem(nullptr, id, "add", wxEmptyString, wxITEM_NORMAL);
    // Both ids are -1 and the type name is empty because this entry names only the group, not an
    // existing item or a gauge kind.
    bind(
        id, &GaugeGroupManagerIF::OnAddGauge,
        new GroupMemberObject(m_parentWindow, m_gaugeProperties.m_groupName, wxEmptyString, -1, -1, nullptr));
    return item;
}

wxMenu* GroupMember::createAddSubMenu()
{
    // Label shown to the user, then the type name sent to OnAddGauge. The second text must keep
    // the exact spelling and case of GaugeType's names: "Table 3D" sends "table3d", which getType
    // resolves to 9, whereas the label itself would give -1.
    static const char* const entries[][2] = {{"QuorGauge", "QuorGauge"},
                                             {"Digital", "Digital"},
                                             {"Text", "Text"},
                                             {"Flag", "Flag"},
                                             {"Graph", "Graph"},
                                             {"Graph (GL)", "GraphHWA"},
                                             {"ArcBar", "ArcBar"},
                                             {"ColumnsGauge", "ColumnsGauge"},
                                             {"Differ", "Differ"},
                                             {"Multi Graph", "MultiGraph"},
                                             {"Table", "table"},
                                             {"Table 3D", "table3d"},
                                             {"SuperTable", "SuperTable"},
                                             {"SuperTable3D", "SuperTable3D"},
                                             {"Expression Grid", "ExpressionGrid"},
                                             {"Compass", "Compass"},
                                             {"GPS route", "GPS route"},
                                             {"Custom expression", "CustomValue"},
                                             {"Curve", "Curve"}};
    auto* menu = new wxMenu;
    for (const auto& entry : entries)
    {
        const int id = wxNewId();
        menu->Append(id, entry[0], wxEmptyString, wxITEM_NORMAL);
        bind(id, &GaugeGroupManagerIF::OnAddGauge,
             new GroupMemberObject(m_parentWindow, m_gaugeProperties.m_groupName, entry[1],
                                   m_gaugeProperties.m_id, m_memberWinId, nullptr));
    }
    return menu;
}

wxMenuItem* GroupMember::createRemoveMenu(wxMenu* menu)
{
    const int id = wxNewId();
    // Passing the menu to the constructor does not insert the item; the caller still has to append
    // it.
    auto* item =
        new wxMenuItem(menu, id, wxString("remove") + wxString::Format(" (id=%i)", m_gaugeProperties.m_id),
                       wxEmptyString, wxITEM_NORMAL);
    bind(id, &GaugeGroupManagerIF::OnRemoveGauge,
         new GroupMemberObject(m_parentWindow, m_gaugeProperties.m_groupName, wxEmptyString,
                               m_gaugeProperties.m_id, m_memberWinId, nullptr));
    return item;
}

wxMenuItem* GroupMember::createSaveMenu(wxMenu* menu)
{
    const int id = wxNewId();
    auto* item = new wxMenuItem(menu, id, "save gauges layout", wxEmptyString, wxITEM_NORMAL);
    // Connected without user data, so the null test is made here instead of in bind. The last
    // argument makes the manager the object the handler runs on; without it the window would be
    // used.
    if (m_parentWindow && m_groupManager)
        m_parentWindow->Connect(id, wxID_ANY, wxEVT_COMMAND_MENU_SELECTED,
                                wxCommandEventHandler(GaugeGroupManagerIF::OnSave), nullptr, m_groupManager);
    return item;
}
