#include "editors/SuperCurveEditor.h"

#include "common/Logger.h"
#include "editors/CurveEditor.h"
#include "firmware/ui/UserDialogBase.h"
#include "widgets/GaugeProperties.h"

#include <wx/sizer.h>

#include <cmath>

SuperCurveEditor::SuperCurveEditor(wxWindow* parent, SuperCurveHost* host, SuperCurveDescriptor* descriptor,
                                   QuorCurveDialogDescH* curves, UserDialogBase* dialogManager,
                                   STDataMgrBase* stDataMgr, RTDataMgrBase* rtDataMgr, SymbolMgr* symbols,
                                   GaugeDescManager* gaugeDescMgr)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_host(host), m_descriptor(descriptor), m_curves(curves), m_dialogManager(dialogManager),
      m_rtDataMgr(rtDataMgr), m_symbolMgr(symbols), m_gaugeDescMgr(gaugeDescMgr)
{
    SetDataMgr(stDataMgr);
    SetSizer(new wxBoxSizer(wxVERTICAL));
    update();
    if (m_dataMgr)
        m_dataMgr->RegisterViewer(this);
}

SuperCurveEditor::~SuperCurveEditor()
{
    if (m_dataMgr)
        m_dataMgr->UnRegisterViewer(this);
}

void SuperCurveEditor::update()
{
    if (!m_descriptor || m_descriptor->records.IsEmpty())
    {
        Logger::log(LOG_MESSAGE, "SuperCurveEditor::update() - no curves in the set");
        return;
    }
    for (size_t i = 0; i < m_descriptor->records.GetCount(); ++i)
    {
        const SuperCurveRecord& record = m_descriptor->records[i];
        if (record.m_condition.empty())
            continue;
        const double result = m_dataMgr ? m_dataMgr->calculate(record.m_condition) : 0.0;
        // Not a number counts as true, as any result other than 0 does.
        if (result != 0 || std::isnan(result))
        {
            changeToCurve(record.m_curve);
            return;
        }
    }
    changeToCurve(m_descriptor->records.Last().m_curve);
}

void SuperCurveEditor::changeToCurve(const wxString& curveName)
{
    Logger::log(LOG_MESSAGE, "SuperCurveEditor::changeToCurve() " + curveName);
    if (m_currentCurve && m_currentCurve->getDialogName() == curveName)
        return;
    if (!m_curves)
        return;
    auto found = m_curves->find(curveName);
    if (found != m_curves->end() && found->second)
        createCurve(found->second);
}

void SuperCurveEditor::createCurve(QuorCurveDialogDesc* curve)
{
    const bool first = m_currentCurve == nullptr;
    if (m_currentCurve)
    {
        GetSizer()->Detach(m_currentCurve);
        // The old editor writes its queued cells as it goes.
        m_currentCurve->Destroy();
        m_currentCurve = nullptr;
    }
    GaugeProperties record;
    record.m_symbolName = curve->name;
    m_currentCurve = new CurveEditor(this, wxID_ANY, curve, m_symbolMgr, nullptr, m_gaugeDescMgr, record);
    m_currentCurve->init(m_dataMgr, m_rtDataMgr, m_curves);
    m_currentCurve->setDialogName(m_descriptor->name);
    m_currentCurve->setUserDialogManager(m_dialogManager);
    GetSizer()->Add(m_currentCurve, 1, wxEXPAND);
    GetSizer()->Layout();
    if (m_host)
        m_host->onCurveCreated(m_currentCurve, curve->title, first);
    m_currentCurve->updateData(true);
}

wxWindow* SuperCurveEditor::getCurrentCurve() const
{
    return m_currentCurve;
}
