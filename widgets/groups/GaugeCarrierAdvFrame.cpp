/*
 * Places a data-defined dialog and single-gauge panels side by side in a one-row grid and manages
 * the realtime registrations that go with them. The dialog's windows come from a maker shared by
 * all frames and installed through SetDialogMaker. The data managers have to be set first:
 * addDialog hands m_stDataMgr to the maker, and SetCalibrationBase registers the hook only if
 * m_rtDataMgr is already there. The destructor takes the hook and the gauges off their managers.
 */
#include "widgets/groups/GaugeCarrierAdvFrame.h"

#include "common/QuorContext.h"
#include "data/RTDataMgr.h"
#include "widgets/QuorControlBase.h"
#include "widgets/groups/GaugeCarrierFrame.h"

#include <wx/scrolwin.h>
#include <wx/sizer.h>

namespace {
GaugeCarrierAdvFrame::DialogMaker& advDialogMaker()
{
    // Built on the first call, so a maker can be installed even while other static objects are
    // still being constructed.
    static GaugeCarrierAdvFrame::DialogMaker maker;
    return maker;
}
} // namespace

GaugeCarrierAdvFrame::DialogMaker GaugeCarrierAdvFrame::SetDialogMaker(DialogMaker maker)
{
    DialogMaker previous = std::move(advDialogMaker());
    advDialogMaker() = std::move(maker);
    return previous;
}

GaugeCarrierAdvFrame::GaugeCarrierAdvFrame(wxWindow* parent, int id, const wxString& title,
                                           const wxPoint& pos, unsigned int count, long style)
    : wxFrame(parent, id, title, pos, wxDefaultSize, style | wxFRAME_FLOAT_ON_PARENT)
{
    // One row, with a `count` of 3 giving four columns. Only column 0 may grow, so extra width
    // goes to the dialog.
    m_gridSizer = new wxFlexGridSizer(1, static_cast<int>(count) + 1, 0, 0);
    m_gridSizer->AddGrowableCol(0);
    m_gridSizer->AddGrowableRow(0);
    m_dialogSizer = new wxBoxSizer(wxVERTICAL);
    m_gridSizer->Add(m_dialogSizer, 1, wxEXPAND);
    SetSizer(m_gridSizer);
}

GaugeCarrierAdvFrame::~GaugeCarrierAdvFrame()
{
    // The child windows are deleted later, by the base class destructor, so the gauge pointers are
    // still valid here.
    SetCalibrationBase(nullptr);
    for (auto& entry : m_gaugeWindows)
    {
        auto* viewer = dynamic_cast<RTDataViewerBase*>(entry.second);
        if (!viewer)
            continue;
        // A manager the gauge holds itself takes precedence over the frame's.
        if (RTDataMgrBase* manager = viewer->m_mgr ? viewer->m_mgr : m_rtDataMgr)
            manager->UnRegisterViewer(viewer);
        viewer->onUnRegisterviewer();
    }
    m_gaugeWindows.clear();
}

void GaugeCarrierAdvFrame::SetCalibrationBase(RTDataViewerBase* hook)
{
    if (m_calibration && m_calibration->m_mgr)
    {
        m_calibration->m_mgr->UnRegisterViewer(m_calibration);
        m_calibration->m_mgr = nullptr;
    }
    m_calibration = hook;
    if (!hook || !m_rtDataMgr)
        return;
    hook->m_mgr = m_rtDataMgr;
    m_rtDataMgr->RegisterViewer(hook);
}

bool GaugeCarrierAdvFrame::addDialog(UserDialog* dialog, SymbolMgr* symbols)
{
    // Without a maker the frame simply stays without a dialog, which does not count as a failure.
    if (!advDialogMaker())
        return true;
    const DialogWindows windows = advDialogMaker()(this, dialog, symbols, m_stDataMgr);
    if (windows.dialog)
    {
        if (auto* scrolled = dynamic_cast<wxScrollHelper*>(windows.dialog))
            scrolled->EnableScrolling(true, true);
        // The whole dialog shows without scrolling once the frame is fitted.
        m_dialogSizer->SetMinSize(windows.dialog->GetVirtualSize());
        m_dialogSizer->Add(windows.dialog, 1, wxEXPAND);
    }
    if (windows.buttons)
        m_dialogSizer->Add(windows.buttons, 0, wxEXPAND);
    Fit();
    return true;
}

bool GaugeCarrierAdvFrame::addGauge(GaugeProperties& record)
{
    auto* panel = new GaugeCarrierPanel(this, QuorContextHelper::getContext(), wxID_ANY, "Text");
    panel->OnlyOneGauge(true);
    panel->SetGaugeShowInit(true);
    panel->SetFloating(false);
    QuorControlBase* gauge = panel->AddGauge(record);
    if (!gauge)
    {
        // Nothing to show: the empty panel stays out of the grid.
        panel->Hide();
        return false;
    }
    m_gaugeWindows[gauge->GetId()] = gauge;
    panel->ShowCarrier(true);
    m_gridSizer->Add(panel, 1, wxEXPAND);
    Fit();
    return true;
}
