// The layout handler's toolbar tools and controls: made from their stored names, wired to their
// toolbar's events, added and removed at run time with their rows, and the need broker through which
// the main window reaches exactly the tools that asked.
#include "app/FrameLayoutHandler.h"

#include "canvas/BitmapCanvasWidgetBase.h"
#include "common/Logger.h"
#include "common/Observable.h"
#include "common/QuorContext.h"
#include "data/RTDataMgr.h"

#include <wx/app.h>
#include <wx/artprov.h>

#include <algorithm>

// Creates the tool under a fresh window id, connects its events, registers what it needs and only
// then puts its button on the bar. When the factory makes nothing for the type, it returns null
// before anything is connected or stored. It does not call Realize on the bar; AddNewToolBarTool
// does that after it.
QuorToolBarToolBase* FrameLayoutHandler::AddToolBarTool(bcToolBar* toolBar, const wxString& type, short,
                                                        const wxString& param, int itemId)
{
    const int id = wxNewId();
    ToolBarToolArgs args;
    args.param = param;
    // The gauge group is taken from the front of the stored parameter; the GaugeGroup tool uses it
    // as its group's row id.
    args.gaugeGroup = ToolBarToolFactory::LeadingNumber(param);
    args.handler = this;
    QuorToolBarToolBase* tool = ToolBarToolFactory::Create(type, id, args);
    if (!tool)
        return nullptr;
    tool->m_itemId = itemId;
    // The tool itself is passed as event sink, so the handlers run on the tool and not on the bar.
    // A later Disconnect must name the same id, event, method and sink to match.
    toolBar->Connect(id, wxEVT_MENU, wxCommandEventHandler(QuorToolBarToolBase::OnTool), nullptr, tool);
    toolBar->Connect(id, wxEVT_TOOL_RCLICKED, wxCommandEventHandler(QuorToolBarToolBase::OnToolR), nullptr,
                     tool);
    toolBar->Connect(id, wxEVT_TOOL_ENTER, wxCommandEventHandler(QuorToolBarToolBase::OnToolEnter), nullptr,
                     tool);
    // Tools pass both fields to ToggleTool when their pressed state changes, so they are set
    // before the tool can be sent anything.
    tool->m_toolBar = toolBar;
    tool->m_winId = id;
    tool->Init();
    // Read after Init, where tools state their needs. Each need gets its own entry: a GaugeGroup
    // tool asks for the manager and two notices and so gets three.
    for (int need : tool->m_needs)
        m_requests.push_back(std::make_unique<QdbtNeedObj>(tool, need));
    tool->m_auiManager = m_auiManager.get();
    if (type == "StaticControl" && m_rtDataMgr)
        if (auto* viewer = dynamic_cast<RTDataViewerBase*>(tool))
        {
            // The viewer receives its manager pointer before requireChanged, so it is already set
            // should that call reach the viewer.
            m_rtDataMgr->RegisterViewer(viewer);
            viewer->m_mgr = m_rtDataMgr;
            m_rtDataMgr->requireChanged();
        }
    // A tool without a picture still gets a visible button: the art provider's missing-image
    // bitmap in the bar's own bitmap size.
    if (tool->m_bitmap1)
        toolBar->AddTool(id, tool->m_bitmap1->ConvertToImage(),
                         tool->m_bitmap2 ? tool->m_bitmap2->ConvertToImage() : wxImage(), wxITEM_NORMAL, "",
                         "");
    else
        toolBar->AddTool(
            id,
            wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_TOOLBAR, toolBar->GetToolBitmapSize())
                .ConvertToImage(),
            wxImage(), wxITEM_NORMAL, "", "");
    tool->InitHelpStrings();
    // From here the handler owns the tool, keyed by window id; RemoveToolBarTool and
    // ClearToolBarTools end its life.
    m_tools[id] = tool;
    return tool;
}

QuorToolBarToolBase* FrameLayoutHandler::AddNewToolBarTool(bcToolBar* toolBar, const wxString& paneName,
                                                           const wxString& type, short position,
                                                           const wxString& param)
{
    // This must be a copy: GetPane returns a reference into the manager's list, and DetachPane
    // below removes that entry with its docking state.
    wxAuiPaneInfo pane = m_auiManager->GetPane(toolBar);
    const auto holder = m_toolBars.find(paneName);
    if (holder == m_toolBars.end())
        return nullptr;
    // The row is stored before the tool is made, because the tool carries the row's id in
    // m_itemId.
    const int itemId = AddToolBarIconWithParam(holder->second->m_toolBarId, type, param, "Icon");
    QuorToolBarToolBase* tool = AddToolBarTool(toolBar, type, position, param, itemId);
    toolBar->Realize();
    // The new tool's needs are registered by now, so it is told too if it asked for this one.
    SendObject(TBN_PAUSE_DISABLE, nullptr, "");
    pane.best_size.x = holder->second->GetSize().x;
    // The manager refuses to add a window it already manages, so the bar is detached first. The
    // new layout takes effect only with Update.
    m_auiManager->DetachPane(toolBar);
    m_auiManager->AddPane(toolBar, pane);
    m_auiManager->Update();
    m_frame->Layout();
    return tool;
}

// Takes the button off the bar and narrows the pane by one tool: a best width of 320 with tools 32
// wide becomes 288. An id that is not in m_tools still changes the bar and pane, and the rest is
// skipped.
void FrameLayoutHandler::RemoveToolBarTool(bcToolBar* toolBar, const wxString&, int toolId)
{
    wxAuiPaneInfo pane = m_auiManager->GetPane(toolBar);
    pane.best_size.x -= toolBar->GetToolSize().x;
    toolBar->DeleteTool(toolId);
    m_auiManager->DetachPane(toolBar);
    m_auiManager->AddPane(toolBar, pane);
    m_auiManager->Update();
    const auto found = m_tools.find(toolId);
    if (found == m_tools.end())
        return;
    QuorToolBarToolBase* tool = found->second;
    m_tools.erase(found);
    // The entries hold plain pointers to the tool, so all of them must go before it is destroyed;
    // otherwise the next SendObject for one of its needs would call a dead object.
    m_requests.erase(
        std::remove_if(m_requests.begin(), m_requests.end(),
                       [tool](const std::unique_ptr<QdbtNeedObj>& r) { return r->m_tool == tool; }),
        m_requests.end());
    // The toolbar may be handling this tool's own command right now; the tool goes after it.
    toolBar->Disconnect(toolId, wxEVT_MENU, wxCommandEventHandler(QuorToolBarToolBase::OnTool), nullptr,
                        tool);
    toolBar->Disconnect(toolId, wxEVT_TOOL_RCLICKED, wxCommandEventHandler(QuorToolBarToolBase::OnToolR),
                        nullptr, tool);
    toolBar->Disconnect(toolId, wxEVT_TOOL_ENTER, wxCommandEventHandler(QuorToolBarToolBase::OnToolEnter),
                        nullptr, tool);
    // The tool is already out of m_tools and m_requests, so neither the broker nor postToTools
    // reaches it while it waits for deletion.
    wxTheApp->ScheduleForDestruction(tool);
}

// The form without an item id changes only the running bar; this one also passes the stored row's
// id on for removal.
void FrameLayoutHandler::RemoveToolBarTool(bcToolBar* toolBar, const wxString& paneName, int toolId,
                                           int itemId)
{
    RemoveToolBarTool(toolBar, paneName, toolId);
    RemoveToolBarToolFromDB(itemId);
}

// Makes a control, ties it to the log history object and leaves it disabled on the bar. The id is
// returned even when the factory makes no control, so it does not prove that one exists.
int FrameLayoutHandler::AddControl(bcToolBar* toolBar, const wxString& name, const wxSize& size, int)
{
    const int id = wxNewId();
    BitmapCanvasWidgetBase* control = ToolBarControlFactory::Create(name, toolBar, id, size);
    if (!control)
        return id;
    // Without a context or such an object this is null; the casts below then give null too and no
    // link is made.
    wxObject* history = m_context ? m_context->getObject("LogHistoryBase") : nullptr;
    Logger::log(LOG_MESSAGE, "FLH:addcontrol()");
    Logger::log(LOG_MESSAGE, wxString::Format("mgr=%p", static_cast<void*>(history)));
    // Replay position and slider follow each other.
    auto* historySubject = dynamic_cast<Observable*>(history);
    auto* historyObserver = dynamic_cast<ObserverBase*>(history);
    auto* sliderSubject = dynamic_cast<Observable*>(control);
    auto* sliderObserver = dynamic_cast<ObserverBase*>(control);
    // Each direction needs a subject at one end and an observer at the other, so a control that
    // only observes gets just this link.
    if (historySubject && sliderObserver)
        historySubject->m_observers.Add(sliderObserver);
    if (sliderSubject && historyObserver)
        sliderSubject->m_observers.Add(historyObserver);
    toolBar->AddWidget(control, 0);
    control->Enable(false);
    // Remembered so that ClearControls can undo the links made above.
    m_controls.insert(control);
    return id;
}

// Calls every tool that registered this need. The result is true whether or not a tool asked for
// it or accepted it; the tools' own answers are dropped.
bool FrameLayoutHandler::SendObject(int need, wxObject* object, const wxString& text)
{
    // A tool may add or remove tools while it is being told; the list is walked by index and re-read.
    for (size_t i = 0; i < m_requests.size(); ++i)
        if (m_requests[i]->m_need == need)
            m_requests[i]->m_tool->SendObject(need, object, text);
    return true;
}

void FrameLayoutHandler::SendEvent(ToolBarToolsNeedId need, int value)
{
    // Walked by index like SendObject, because a push_back into m_requests during the call would
    // invalidate iterators.
    for (size_t i = 0; i < m_requests.size(); ++i)
        if (m_requests[i]->m_need == need)
            m_requests[i]->m_tool->SendEvent(need, value);
}

// Deletes the tools at once instead of scheduling them, so it must not be called from within a
// tool's own event handler. Entries stay in m_tools and m_requests until the loop ends.
void FrameLayoutHandler::ClearToolBarTools()
{
    Logger::log(LOG_MESSAGE, "FrameLayoutHandler::ClearToolBarTools()");
    for (const auto& entry : m_tools)
    {
        QuorToolBarToolBase* tool = entry.second;
        bcToolBar* bar = tool->m_toolBar;
        bar->DeleteTool(entry.first);
        bar->Disconnect(entry.first, wxEVT_MENU, wxCommandEventHandler(QuorToolBarToolBase::OnTool), nullptr,
                        tool);
        bar->Disconnect(entry.first, wxEVT_TOOL_RCLICKED, wxCommandEventHandler(QuorToolBarToolBase::OnToolR),
                        nullptr, tool);
        bar->Disconnect(entry.first, wxEVT_TOOL_ENTER,
                        wxCommandEventHandler(QuorToolBarToolBase::OnToolEnter), nullptr, tool);
        delete tool;
    }
    m_tools.clear();
    m_requests.clear();
}

// Undoes the observer links of AddControl and forgets the controls without destroying them. They
// must still be alive here, since the casts look into each object; call it before their toolbars
// are destroyed.
void FrameLayoutHandler::ClearControls()
{
    wxObject* history = m_context ? m_context->getObject("LogHistoryBase") : nullptr;
    auto* historySubject = dynamic_cast<Observable*>(history);
    auto* historyObserver = dynamic_cast<ObserverBase*>(history);
    for (BitmapCanvasWidgetBase* control : m_controls)
    {
        if (auto* sliderObserver = dynamic_cast<ObserverBase*>(control); historySubject && sliderObserver)
            historySubject->m_observers.Remove(sliderObserver);
        if (auto* sliderSubject = dynamic_cast<Observable*>(control); sliderSubject && historyObserver)
            sliderSubject->m_observers.Remove(historyObserver);
    }
    m_controls.clear();
}

// Adds the pane again with unchanged settings, which makes the manager lay the bar out afresh.
void FrameLayoutHandler::RefreshToolBar(bcToolBar* toolBar, const wxString&)
{
    const wxAuiPaneInfo pane = m_auiManager->GetPane(toolBar);
    m_auiManager->DetachPane(toolBar);
    m_auiManager->AddPane(toolBar, pane);
    m_auiManager->Update();
}

void FrameLayoutHandler::EnableAllTool(bool enable)
{
    Logger::logf(LOG_MESSAGE, "FrameLayoutHandler::EnableAllTool() - enable: %d", enable ? 1 : 0);
    for (const auto& entry : m_tools)
    {
        entry.second->m_toolBar->EnableTool(entry.first, true);
        entry.second->m_toolBar->Realize();
        Logger::logf(LOG_MESSAGE, "FrameLayoutHandler::EnableAllTool() - toolid: %d", entry.first);
    }
    m_auiManager->Update();
}

void FrameLayoutHandler::postToTools(const wxEvent& event)
{
    // AddPendingEvent queues a clone for each tool, so the tools handle it later from the event
    // loop and the caller's event may be gone by then.
    for (const auto& entry : m_tools)
        entry.second->AddPendingEvent(event);
}

void FrameLayoutHandler::OnDeviceControllerEvent(wxEvent& event)
{
    // The caller keeps its event; the clone belongs to m_lastDeviceEvent and replaces the previous
    // one. Communication events are passed on without being kept.
    m_lastDeviceEvent.reset(event.Clone());
    postToTools(event);
}

void FrameLayoutHandler::OnCommunicationEvent(wxEvent& event)
{
    postToTools(event);
}
