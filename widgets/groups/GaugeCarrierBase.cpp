/*
 * Shared behaviour of windows that host dashboard items: it creates items through the widget
 * factories and measures, scales and redraws those already hosted. All state about the host sits
 * in one descriptor, which is also handed to the factory with each record. InitWindow has to run
 * before items are added, because colouring the background and hooking up an editor's keys both
 * work on the parent window it stores. The bulk operations walk the descriptor's id map, whose
 * entries may be null.
 */
#include "widgets/groups/GaugeCarrierBase.h"

#include "widgets/QuorControlBase.h"
#include "widgets/WidgetFactory.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include <algorithm>

GaugeCarrierBase::GaugeCarrierBase(wxWindow*, QuorContext* context)
    : m_context(context), m_desc(std::make_unique<GaugeCarrierBaseDesc>())
{
    m_desc->m_floating = true;
}

GaugeCarrierBase::~GaugeCarrierBase() = default;

QuorControlBase* GaugeCarrierBase::AddGauge(GaugeProperties& record)
{
    if (!m_context)
        return nullptr;
    const bool editor = UserConfigGaugeFactory::IsEditorType(record.m_type);
    // An editor in a window of its own sits on the usual dialog face, not on the dashboard's black.
    if (editor && m_desc->m_floating && WidgetFactoryManager::FactoryFor(m_context, record.m_type))
        SetBGColor(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    QuorControlBase* item = WidgetFactoryManager::CreateWidgetFor(m_context, record, m_desc.get());
    if (!item)
        return nullptr;
    // Stored before the callback runs, so an override of AddItemCallBack can already reach the new
    // item here.
    m_lastItem = item;
    // Editors take their read, write and burn keys from anywhere inside the carrier.
    if (editor)
        connectKeyDownEvent(m_desc->m_parent);
    AddItemCallBack(record);
    return item;
}

void GaugeCarrierBase::unregisterViewer()
{
    // The last item made stands for the whole carrier only when it holds a single one; otherwise
    // nothing is detached here.
    if (m_desc->m_onlyOneGauge && m_lastItem)
        m_lastItem->b_UnRegisterViewer();
}

void GaugeCarrierBase::InitWindow(wxFrame* frame)
{
    m_desc->m_frame = frame;
    m_desc->m_parent = frame;
}

void GaugeCarrierBase::InitWindow(wxPanel* panel)
{
    m_desc->m_panel = panel;
    m_desc->m_parent = panel;
}

void GaugeCarrierBase::SetBGColor(const wxColour& colour)
{
    if (!m_desc->m_parent)
        return;
    m_desc->m_parent->SetBackgroundColour(colour);
    m_desc->m_parent->ClearBackground();
}

wxRect GaugeCarrierBase::GetGaugesRect()
{
    wxRect bounds(0, 0, 0, 0);
    for (auto& entry : m_desc->m_widgets)
    {
        if (!entry.second)
            continue;
        const wxRect rect = entry.second->GetRect();
        if (rect.width <= 0 || rect.height <= 0)
            continue;
        // The first usable rectangle replaces the empty start value. Items at (10, 10) sized 50x20
        // and (100, 40) sized 30x30 give (10, 10) sized 120x60.
        bounds = (bounds.width <= 0 || bounds.height <= 0) ? rect : bounds.Union(rect);
    }
    return bounds;
}

void GaugeCarrierBase::FitGaugesToRect(const wxRect& rect)
{
    const wxRect gauges = GetGaugesRect();
    const double a = rect.width > 0 ? double(gauges.width) / rect.width : 0.0;
    const double b = rect.height > 0 ? double(gauges.height) / rect.height : 0.0;
    // The tighter direction decides, which keeps proportions: 400x300 into 200x300 gives ratios 2
    // and 1, so everything is scaled by 0.5.
    const double largest = std::max(a, b);
    // Nothing to fit (no items) or nothing to fit into: a factor would be infinite or zero.
    if (largest <= 0.0)
        return;
    const double scale = 1.0 / largest;
    for (auto& entry : m_desc->m_widgets)
    {
        wxWindow* item = entry.second;
        if (!item)
            continue;
        const wxSize size = item->GetSize();
        item->SetSize(wxDefaultCoord, wxDefaultCoord, int(scale * size.x), int(scale * size.y),
                      wxSIZE_USE_EXISTING);
        const wxPoint position = item->GetPosition();
        item->Move(int(scale * position.x), int(scale * position.y));
    }
}

void GaugeCarrierBase::RedrawWidgets()
{
    // The cast skips null entries as well as windows that are not QuorControlBase.
    for (auto& entry : m_desc->m_widgets)
        if (auto* item = dynamic_cast<QuorControlBase*>(entry.second))
            item->Redraw();
}

void GaugeCarrierBase::RedrawWidgetsForBg()
{
    for (auto& entry : m_desc->m_widgets)
        if (auto* item = dynamic_cast<QuorControlBase*>(entry.second))
            if (item->UseBackgroundImage())
                item->Redraw();
}
