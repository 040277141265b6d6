/*
 * Keeps toolbar buttons in step with the gauge group manager, which reaches them through
 * SendObject. A click only asks the manager for a change; the button's pressed state follows from
 * what comes back, an event for the edit mode and the shown or hidden notices for a group. Both
 * tools hold the manager as a plain pointer that they do not own and do nothing on a click while
 * it is null.
 */
#include "app/GroupToolBarTools.h"

#include "canvas/bcToolBar.h"
#include "common/EditorEvents.h"
#include "common/QuorException.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/groups/GaugeCarrierBase.h"
#include "widgets/groups/GaugeGroupManager.h"

void TbTbEditMode::Init()
{
    m_shortHelp = "Edit mode";
    m_longHelp = "Switches the gauge groups between view and edit mode";
    AddRequest(TBN_GAUGE_GROUP_MANAGER);
}

bool TbTbEditMode::SendObject(int need, wxObject* object, const wxString&)
{
    if (need != TBN_GAUGE_GROUP_MANAGER)
        return false;
    auto* manager = dynamic_cast<GaugeGroupManagerIF*>(object);
    // Getting the same manager again must not bind a second time, or each change would be handled
    // twice.
    if (manager == m_manager)
        return manager != nullptr;
    if (m_manager)
        m_manager->Unbind(wxEVT_QUOR_GUI_COMMAND, &TbTbEditMode::OnGuiCommand, this);
    // The binding goes with whichever of the two is destroyed first.
    m_manager = manager;
    if (!m_manager)
        return false;
    m_manager->Bind(wxEVT_QUOR_GUI_COMMAND, &TbTbEditMode::OnGuiCommand, this);
    // Changes made before the binding sent this tool no event, so the current mode is read once
    // here.
    SetPressed(m_manager->IsEditMode());
    return true;
}

void TbTbEditMode::OnTool(wxCommandEvent&)
{
    if (m_manager)
        m_manager->SetEditMode(!m_manager->IsEditMode());
}

void TbTbEditMode::OnGuiCommand(QuorGUICommandEvent& event)
{
    // Others listen on the manager too.
    event.Skip();
    // If the event lacks the value, the button is shown as released.
    if (event.GetCommand() == QuorGUICommandEvent::CMD_EDIT_MODE_CHANGED)
        SetPressed(event.GetValue("new_value", wxVariant(false)).GetBool());
}

void TbTbEditMode::SetPressed(bool pressed)
{
    m_pressed = pressed;
    if (m_toolBar)
        m_toolBar->ToggleTool(m_winId, pressed);
}

void TbTbGaugeGroup::Init()
{
    AddRequest(TBN_GAUGE_GROUP_MANAGER);
    AddRequest(TBN_GAUGE_GROUP_16);
    AddRequest(TBN_GAUGE_GROUP_17);
}

// Looks the name up by row id on each call. A manager that is not ready or a GroupManagerException
// gives an empty name, which callers treat as no group.
wxString TbTbGaugeGroup::GroupName()
{
    if (!m_manager || !m_manager->IsOk())
        return wxString();
    try
    {
        return m_manager->GetGroupInfo(m_groupId).GetName();
    }
    catch (const GroupManagerException&)
    {
        return wxString();
    }
}

bool TbTbGaugeGroup::SendObject(int need, wxObject* object, const wxString& text)
{
    switch (need)
    {
    case TBN_GAUGE_GROUP_MANAGER: {
        m_manager = dynamic_cast<GaugeGroupManager*>(object);
        const wxString name = GroupName();
        m_shortHelp = name;
        m_longHelp = name.empty() ? wxString() : "Shows or hides the gauge group \"" + name + "\"";
        InitHelpStrings();
        // The group may have been shown before this tool got the manager, so the state is worked
        // out from its carriers and not awaited from a notice.
        SetPressed(IsShown(name));
        return m_manager != nullptr;
    }
    case TBN_GAUGE_GROUP_16:
    case TBN_GAUGE_GROUP_17: {
        // The store is asked each time: the group may have been renamed since the tool was made.
        const wxString name = GroupName();
        // The notices reach every group button. If "Engine" is shown, the button of "Wind" returns
        // false here and keeps its state.
        if (name.empty() || name != text)
            return false;
        SetPressed(need == TBN_GAUGE_GROUP_16);
        return true;
    }
    default:
        return false;
    }
}

void TbTbGaugeGroup::OnTool(wxCommandEvent&)
{
    const wxString name = GroupName();
    // A name that is not empty also proves that m_manager is set, so it is used below without a
    // check.
    if (name.empty())
        return;
    if (IsShown(name))
        m_manager->hideGroup(name, true);
    else
        m_manager->showGroup(name, true);
}

bool TbTbGaugeGroup::IsShown(const wxString& name)
{
    // A floating group has one frame per gauge and no frame of the whole group.
    GaugeCarrierBaseArray* carriers =
        name.empty() || !m_manager ? nullptr : m_manager->GetGroupCarriers(name);
    // An empty carrier list counts as hidden, just like no list at all.
    return carriers && !carriers->IsEmpty();
}

void TbTbGaugeGroup::SetPressed(bool pressed)
{
    m_pressed = pressed;
    if (m_toolBar)
        m_toolBar->ToggleTool(m_winId, pressed);
}

void RegisterGroupToolBarTools()
{
    ToolBarToolFactory::SetCreator("EditMode", [](int winId, const ToolBarToolArgs&) -> QuorToolBarToolBase* {
        return new TbTbEditMode(winId);
    });
    ToolBarToolFactory::SetCreator("GaugeGroup",
                                   [](int winId, const ToolBarToolArgs& args) -> QuorToolBarToolBase* {
                                       return new TbTbGaugeGroup(winId, args.gaugeGroup);
                                   });
}
