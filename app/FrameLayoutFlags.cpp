// The layout handler's flags: one flag gauge per "Flag" row, fed with realtime values, added, removed
// and re-bound from the flag's own menu with each change written to the layout database at once.
#include "app/FrameLayoutHandler.h"

#include "app/ToolBarFlags.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "data/RTDataMgr.h"
#include "widgets/QuorWidgetBase.h"

#include <wx/wxsqlite3.h>

namespace {
// One gauge kind for the whole program, held as a plain pointer that is not deleted here. While it
// is null, AddFlag logs a warning and ExtendMenu adds nothing.
ToolBarFlagKindIF* s_flagKind = nullptr;
} // namespace

// Hands back the kind it replaces, so a caller can put that one back later.
ToolBarFlagKindIF* ToolBarFlagKindIF::Install(ToolBarFlagKindIF* kind)
{
    ToolBarFlagKindIF* previous = s_flagKind;
    s_flagKind = kind;
    return previous;
}

ToolBarFlagKindIF* ToolBarFlagKindIF::Get()
{
    return s_flagKind;
}

// Creates the gauge, connects it to the realtime data, binds it to its symbol and only then puts
// it on the toolbar and into m_flags under its window id. Null means no flag was made, and nothing
// was registered. The caller fills in m_groupName afterwards, without which addFlagBeside cannot
// find the toolbar's holder.
QuorWidgetBase* FrameLayoutHandler::AddFlag(bcToolBar* bar, int size, const wxString& symbol, int itemId)
{
    ToolBarFlagKindIF* kind = ToolBarFlagKindIF::Get();
    if (!kind)
    {
        Logger::log(LOG_WARNING,
                    "FrameLayoutHandler::AddFlag: no flag gauge is installed; " + symbol + " not shown");
        return nullptr;
    }
    GaugeProperties record;
    record.m_symbolName = symbol;
    // Only the dimension across the toolbar is fixed. A vertical bar gets 3 more: size 40 gives
    // width 43, and addFlagBeside takes the 3 off again to get back to 40.
    if (bar->IsHorizontal())
        record.m_height = size;
    else
        record.m_width = size + 3;
    auto* groups = m_context ? m_context->getObjectAs<GaugeGroupManagerIF>("GaugeGroupManager") : nullptr;
    auto* descs = m_context ? m_context->getObjectAs<GaugeDescManager>("GaugeDescManager") : nullptr;
    QuorWidgetBase* flag = kind->Create(bar, groups, descs, record);
    if (!flag)
        return nullptr;
    if (m_rtDataMgr)
    {
        m_rtDataMgr->RegisterViewer(flag);
        flag->m_mgr = m_rtDataMgr;
        m_rtDataMgr->requireChanged();
    }
    flag->SetGaugeBySymbolName(symbol);
    flag->InitGauge();
    flag->Show();
    flag->m_gaugeProperties.m_id = itemId;
    kind->SetHooks(flag, this, this, this);
    bar->AddWindow(flag, 0);
    m_flags[flag->GetId()] = flag;
    return flag;
}

void FrameLayoutHandler::ExtendMenu(wxMenu* menu, wxObject* sender)
{
    ToolBarFlagKindIF* kind = ToolBarFlagKindIF::Get();
    if (!menu || !kind || !kind->IsFlag(sender))
        return;
    auto* flag = static_cast<QuorWidgetBase*>(sender);
    // Only one context menu is open at a time: the entries of an earlier one can no longer be chosen.
    m_flagMenuItems.clear();
    menu->AppendSeparator();
    const int add = wxNewId();
    menu->Append(add, "Add a new flag", "");
    // The sign of the key tells the two commands apart: with ids 501 and 502 the keys are -501 for
    // adding and 502 for removing. OnFlagMenu looks up both the negated and the plain event id.
    m_flagMenuItems[-add] = flag;
    const int remove = wxNewId();
    menu->Append(remove, "Remove", "");
    m_flagMenuItems[remove] = flag;
}

void FrameLayoutHandler::OnFlagMenu(wxCommandEvent& event)
{
    const auto add = m_flagMenuItems.find(-event.GetId());
    const auto remove = m_flagMenuItems.find(event.GetId());
    if (add != m_flagMenuItems.end())
        addFlagBeside(add->second);
    else if (remove != m_flagMenuItems.end())
    {
        QuorWidgetBase* flag = remove->second;
        m_flagMenuItems.clear();
        // The command comes from the flag's own menu, still open on the flag's stack: it goes afterwards.
        CallAfter([this, flag] {
            if (m_flags.count(flag->GetId()) && m_flags[flag->GetId()] == flag)
                removeFlag(flag);
        });
    }
    else
        event.Skip();
}

// The flag may sit directly on the toolbar or one window deeper; both levels are tried, and null
// means neither is a toolbar.
bcToolBar* FrameLayoutHandler::toolBarOf(wxWindow* flag)
{
    wxWindow* parent = flag->GetParent();
    if (auto* bar = wxDynamicCast(parent, bcToolBar))
        return bar;
    return parent ? wxDynamicCast(parent->GetParent(), bcToolBar) : nullptr;
}

void FrameLayoutHandler::addFlagBeside(QuorWidgetBase* flag)
{
    bcToolBar* bar = toolBarOf(flag);
    if (!bar)
        return;
    const wxString group = flag->m_gaugeProperties.m_groupName;
    const auto holder = m_toolBars.find(group);
    if (holder == m_toolBars.end())
        return;
    // A copy, because DetachPane below drops the manager's own record of the pane.
    wxAuiPaneInfo pane = m_auiManager->GetPane(bar);
    const wxString symbol = ToolBarFlagKindIF::Get()->GetSelectedSymbol(flag);
    // The row is written first so that the new gauge carries its id from the start. When the
    // layout is no database the id is -1, and the flag lasts only as long as the toolbar.
    const int rowId = AddToolBarIconWithParam(holder->second->m_toolBarId, symbol, "", "Flag");
    const int size = bar->IsHorizontal() ? flag->GetSize().y : flag->GetSize().x - 3;
    QuorWidgetBase* added = AddFlag(bar, size, symbol, rowId);
    bar->Realize();
    SendObject(TBN_PAUSE_DISABLE, nullptr, "");
    pane.best_size.x = holder->second->GetSize().x;
    m_auiManager->DetachPane(bar);
    m_auiManager->AddPane(bar, pane);
    m_auiManager->Update();
    m_frame->Layout();
    if (added)
        added->m_gaugeProperties.m_groupName = group;
}

// The gauge leaves the realtime data before its window is destroyed, so no update reaches a dead
// viewer. The database row goes last: if that fails, the flag is already off the screen and the
// exception goes on to the caller.
void FrameLayoutHandler::removeFlag(QuorWidgetBase* flag)
{
    bcToolBar* bar = toolBarOf(flag);
    Logger::logf(LOG_MESSAGE, "toolbar=%p", static_cast<void*>(bar));
    if (!bar)
        return;
    wxAuiPaneInfo pane = m_auiManager->GetPane(bar);
    // The pane shrinks by the flag's width: 300 with a flag of 40 becomes 260. The size must be
    // read before DeleteTool destroys the flag.
    pane.best_size.x -= flag->GetSize().x;
    if (flag->m_mgr)
    {
        flag->m_mgr->UnRegisterViewer(flag);
        flag->onUnRegisterviewer();
    }
    const int itemId = flag->m_gaugeProperties.m_id;
    m_flags.erase(flag->GetId());
    bar->DeleteTool(flag->GetId(), true);
    m_auiManager->DetachPane(bar);
    m_auiManager->AddPane(bar, pane);
    m_auiManager->Update();
    // A flag without a row has nothing to delete in the database.
    if (itemId == -1)
        return;
    try
    {
        LayoutStore(m_layoutFile).RemoveItem(itemId);
    }
    catch (wxSQLite3Exception&)
    {
        LOG_HERE("SQlite3Exception catched");
        throw;
    }
}

// The flags are gathered into a set and both maps emptied before any window is destroyed, so
// nothing that runs meanwhile finds a dying flag in them. The set also keeps a flag from being
// deleted twice if it stands under two ids. The database rows are not touched.
void FrameLayoutHandler::ClearFlags()
{
    std::set<QuorWidgetBase*> flags;
    for (const auto& entry : m_flags)
        flags.insert(entry.second);
    m_flags.clear();
    m_flagMenuItems.clear();
    for (QuorWidgetBase* flag : flags)
    {
        if (flag->m_mgr)
        {
            flag->m_mgr->UnRegisterViewer(flag);
            flag->onUnRegisterviewer();
        }
        if (auto* bar = wxDynamicCast(flag->GetParent(), bcToolBar))
            bar->DeleteTool(flag->GetId(), true);
    }
}
