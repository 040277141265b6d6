/*
 * Hosts gauges in a floating top-level frame or an embedded child panel and routes keyboard,
 * focus, close and reset requests to them. The frame acts on one item, m_lastItem, while the panel
 * closes and resets items through the id-to-window map from GetIDControlHash. Key presses of both
 * go through GaugeCarrierHandleKey, and a key it declines is skipped on to the next handler.
 * connectKeyDownEvent has to run on a window tree before keys pressed in its children reach the
 * carrier.
 */
#include "widgets/groups/GaugeCarrierFrame.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/ui/ProgramIcon.h"
#include "data/RTDataMgr.h"
#include "drawing/WidgetThemes.h"
#include "widgets/QuorControlBase.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/notebook.h>

#include <vector>

wxIcon GroupWindowIcon()
{
    return QuorProgramIcon();
}

// Key-down events report letters as upper-case codes whatever the Shift state, so 'G' also matches
// an unshifted g. Esc and G are tested before the Alt check and so work with or without modifiers;
// R, W and B need both Alt and an item.
bool GaugeCarrierHandleKey(wxWindow* carrier, QuorControlBase* item, const wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    if (code == WXK_ESCAPE)
    {
        if (carrier->GetParent())
            carrier->GetParent()->SetFocus();
        return true;
    }
    if (code == 'G')
    {
        // Taken even without an item: a plain G is never typed into the carrier.
        if (item)
            item->b_showTable3D();
        return true;
    }
    if (!event.AltDown() || !item)
        return false;
    switch (code)
    {
    case 'R':
        item->b_refreshData();
        return true;
    case 'W':
        item->b_writeData();
        return true;
    case 'B':
        item->b_burnData();
        return true;
    default:
        return false;
    }
}

// clang-format off
wxBEGIN_EVENT_TABLE(GaugeCarrierFrame, wxFrame)
    EVT_LEFT_DCLICK(GaugeCarrierFrame::OnDoubleClick)
    EVT_LEFT_DOWN(GaugeCarrierFrame::OnLeftDown)
    EVT_LEFT_UP(GaugeCarrierFrame::OnLeftDown)
    EVT_CLOSE(GaugeCarrierFrame::OnFrameClose)
    EVT_ACTIVATE(GaugeCarrierFrame::OnActivate)
    EVT_KEY_DOWN(GaugeCarrierFrame::OnChar)
wxEND_EVENT_TABLE()
// clang-format on

GaugeCarrierFrame::GaugeCarrierFrame(wxWindow* parent, int id, const wxString& title, QuorContext* context,
                                     const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style), GaugeCarrierBase(parent, context)
{
    InitWindow(this);
    SetBackgroundColour(*wxBLACK);
    m_desc->m_shaped = true;
    m_desc->m_type = -1;
    const wxIcon icon = GroupWindowIcon();
    if (icon.IsOk())
        SetIcon(icon);
}

GaugeCarrierFrame::~GaugeCarrierFrame()
{
    if (m_unregisterOnDestroy)
        unregisterViewer();
}

wxString GaugeCarrierFrame::GetTheme()
{
    if (m_lastItem)
        return m_lastItem->GetThemeName();
    return ThemesHelper::m_defaultThemeName;
}

// Key events do not propagate from child to parent, so the handler is bound throughout the tree.
// Unbinding first keeps a repeated call from binding twice, which would run the handler twice for
// a skipped key. Children created later need another call.
void GaugeCarrierFrame::connectKeyDownEvent(wxWindow* window)
{
    if (!window)
        return;
    window->Unbind(wxEVT_KEY_DOWN, &GaugeCarrierFrame::OnChar, this);
    window->Bind(wxEVT_KEY_DOWN, &GaugeCarrierFrame::OnChar, this);
    for (wxWindow* child : window->GetChildren())
        connectKeyDownEvent(child);
}

void GaugeCarrierFrame::ShowCarrier(bool show)
{
    Show(show);
}

// Destroy is called directly, so no close event is raised and OnFrameClose does not run.
void GaugeCarrierFrame::CloseCarrier()
{
    Destroy();
}

void GaugeCarrierFrame::CloseGauge(int, bool) {}

void GaugeCarrierFrame::ResetMinMax()
{
    if (m_lastItem)
        m_lastItem->ResetMinMax();
}

// Only -1 is acted on; any other id leaves the focus where it is.
void GaugeCarrierFrame::SetFocusToItem(int id)
{
    if (id != -1)
        return;
    if (m_lastItem)
        m_lastItem->b_SetFocus();
    else
        SetFocus();
}

void GaugeCarrierFrame::ProcessWidgetCommand(wxVariantHash& command)
{
    if (m_lastItem)
        static_cast<SelectableWidgetBase*>(m_lastItem)->ProcessWidgetCommand(command);
}

void GaugeCarrierFrame::OnChar(wxKeyEvent& event)
{
    if (!GaugeCarrierHandleKey(this, m_lastItem, event))
        event.Skip();
}

void GaugeCarrierFrame::OnDoubleClick(wxMouseEvent&)
{
    Logger::log(LOG_MESSAGE, "GaugeCarrierFrame::OnDoubleClick() START");
    if (!m_desc->m_shaped)
        return;
    // With a single gauge each double click toggles between the gauge's outline and a plain
    // resizable rectangle. This branch returns with m_shaped still set, so the toggle can repeat;
    // the branch below clears it, and later double clicks then stop at the check above.
    if (m_desc->m_onlyOneGauge)
    {
        if (!m_lastItem)
            return;
        m_lastItem->b_SetSize(GetClientSize());
        if (m_lastItem->HasShape())
        {
            // An empty region removes the outline and makes the window rectangular again.
            ApplyShape(wxRegion());
            m_lastItem->SetShape(false);
            SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER);
        }
        else
        {
            // The item is told it has a shape only if the frame really took the outline.
            m_lastItem->SetShape(ApplyShape(m_lastItem->GetShape()));
            SetWindowStyleFlag(GetWindowStyleFlag() & ~long(wxRESIZE_BORDER));
        }
        return;
    }
    ApplyShape(m_desc->m_region);
    m_desc->m_shaped = false;
}

bool GaugeCarrierFrame::ApplyShape(const wxRegion& shape)
{
    // Only a frame made with the shaped style can take an outline (the editors' frames are not).
    if (!HasFlag(wxFRAME_SHAPED))
        return false;
    return SetShape(shape);
}

void GaugeCarrierFrame::OnLeftDown(wxMouseEvent& event)
{
    wxPoint position = event.GetPosition();
    auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
    // Mouse positions are relative to the window that was hit. A click at (5, 5) in a direct child
    // placed at (10, 20) is logged as (15, 25).
    if (source && source != this && source->GetParent() == this)
        position += source->GetPosition();
    Logger::log(LOG_MESSAGE,
                wxString::Format("GaugeCarrierFrame::OnLeftDown(x=%i, y=%i)", position.x, position.y));
    event.Skip();
}

void GaugeCarrierFrame::OnActivate(wxActivateEvent& event)
{
    // Only a frame that became active takes the focus into its item: a frame losing the activation to a
    // question of the program would take it back and lie over the question.
    if (event.GetActive() && m_lastItem)
        m_lastItem->b_SetFocus();
    event.Skip();
}

void GaugeCarrierFrame::OnFrameClose(wxCloseEvent& event)
{
    Logger::log(LOG_MESSAGE, "GaugeCarrierFrame::OnFrameClose");
    // A close that can be vetoed leaves the frame open unless its item's id is -1; the event
    // posted below then tells an owner about the request. Destroy normally defers deleting a
    // top-level window, so the frame can still be used here.
    if (!event.CanVeto() || (m_lastItem && m_lastItem->m_gaugeProperties.m_id == -1))
        Destroy();
    wxCommandEvent closed(wxEVT_COMMAND_ENTER, GAUGE_CARRIER_FRAME_CLOSED_ID);
    closed.SetEventObject(this);
    wxPostEvent(this, closed);
}

GaugeCarrierPanel::GaugeCarrierPanel(wxWindow* parent, QuorContext* context, int id, const wxString& title)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER),
      GaugeCarrierBase(parent, context), m_pageTitle(title)
{
    InitWindow(this);
    SetBackgroundColour(*wxBLACK);
    m_desc->m_shaped = false;
    m_desc->m_type = -1;
}

void GaugeCarrierPanel::connectKeyDownEvent(wxWindow* window)
{
    if (!window)
        return;
    window->Unbind(wxEVT_KEY_DOWN, &GaugeCarrierPanel::OnChar, this);
    window->Bind(wxEVT_KEY_DOWN, &GaugeCarrierPanel::OnChar, this);
    for (wxWindow* child : window->GetChildren())
        connectKeyDownEvent(child);
}

void GaugeCarrierPanel::OnChar(wxKeyEvent& event)
{
    if (!GaugeCarrierHandleKey(this, m_lastItem, event))
        event.Skip();
}

void GaugeCarrierPanel::CloseGauge(int id, bool)
{
    auto& items = GetIDControlHash();
    auto found = items.find(id);
    wxWindow* item = found == items.end() ? nullptr : found->second;
    Logger::log(LOG_MESSAGE,
                wxString::Format("GaugeCarrierPanel::CloseGauge m_desc->m_IDtoControls[%i]=%p", id, item));
    if (id == -1 || !item)
        return;
    item->Hide();
    if (GetParent())
        GetParent()->SetFocus();
    // Items that are not data viewers skip the unregistering and are only hidden and dropped from
    // the map.
    if (auto* viewer = dynamic_cast<RTDataViewerBase*>(item))
    {
        if (viewer->m_mgr)
            viewer->m_mgr->UnRegisterViewer(viewer);
        viewer->onUnRegisterviewer();
    }
    items.erase(found);
}

void GaugeCarrierPanel::CloseCarrier()
{
    // The ids are copied first because CloseGauge erases from the map, which would invalidate the
    // iterator of a loop running over it.
    std::vector<int> ids;
    for (auto& entry : GetIDControlHash())
        ids.push_back(entry.first);
    for (int id : ids)
        CloseGauge(id, true);
    auto* notebook = dynamic_cast<wxNotebook*>(GetParent());
    if (!notebook)
        return;
    for (size_t page = 0; page < notebook->GetPageCount(); ++page)
    {
        if (notebook->GetPageText(page) == m_pageTitle)
        {
            // RemovePage detaches the page without deleting its window, so the panel must be
            // hidden separately.
            notebook->RemovePage(page);
            Hide();
            return;
        }
    }
}

void GaugeCarrierPanel::ResetMinMax()
{
    for (auto& entry : GetIDControlHash())
        if (auto* item = dynamic_cast<QuorControlBase*>(entry.second))
            item->ResetMinMax();
}
