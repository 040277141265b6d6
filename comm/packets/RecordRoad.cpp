#include "comm/packets/RecordRoad.h"

#include "comm/packets/PacketEvents.h"

#include <algorithm>

RecordRoad::~RecordRoad()
{
    for (wxEvtHandler* source : m_sources)
        source->Unbind(wxEVT_INPUT, &RecordRoad::take, this);
}

void RecordRoad::setSinks(const std::vector<RecordSinkIF*>& sinks)
{
    m_sinks.clear();
    for (RecordSinkIF* sink : sinks)
        if (sink)
            m_sinks.push_back(sink);
}

void RecordRoad::listenTo(wxEvtHandler* source)
{
    if (!source || std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end())
        return;
    source->Bind(wxEVT_INPUT, &RecordRoad::take, this);
    m_sources.push_back(source);
}

void RecordRoad::leave(wxEvtHandler* source)
{
    auto it = std::find(m_sources.begin(), m_sources.end(), source);
    if (it == m_sources.end())
        return;
    source->Unbind(wxEVT_INPUT, &RecordRoad::take, this);
    m_sources.erase(it);
}

void RecordRoad::take(InputEvent& event)
{
    const VEZAPacket& packet = event.GetPacket();
    const int logIndex = event.GetLogIndex();
    for (RecordSinkIF* sink : m_sinks)
        sink->takeRecord(packet, logIndex);
    if (m_follower)
        m_follower->AddPendingEvent(event);
}
