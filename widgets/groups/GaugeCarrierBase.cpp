#include "widgets/groups/GaugeCarrierBase.h"

#include "widgets/QuorControlBase.h"
#include "widgets/WidgetFactory.h"

GaugeCarrierBase::GaugeCarrierBase(wxWindow*, QuorContext* context)
    : m_context(context), m_desc(new GaugeCarrierBaseDesc)
{
    m_desc->m_floating = true;
}

GaugeCarrierBase::~GaugeCarrierBase()
{
    delete m_desc;
}

QuorControlBase* GaugeCarrierBase::AddGauge(GaugeProperties& record)
{
    if (!m_context)
        return nullptr;
    QuorControlBase* item = WidgetFactoryManager::CreateWidgetFor(m_context, record, m_desc);
    if (!item)
        return nullptr;
    m_lastItem = item;
    AddItemCallBack(record);
    return item;
}

void GaugeCarrierBase::unregisterViewer()
{
    if (m_desc->m_onlyOneGauge && m_lastItem)
        m_lastItem->b_UnRegisterViewer();
}
