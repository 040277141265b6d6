#include "comm/device/AIMParser.h"

#include "comm/packets/PacketEvents.h"

#include <algorithm>
#include <cstring>

AIMParser::AIMParser(wxEvtHandler* handler) : m_eventHandler(handler) {}

unsigned char AIMParser::feed(unsigned char byte)
{
    const unsigned char result = m_recogniser.feed(byte);
    const AIMPacket& packet = m_recogniser.getPacket();
    m_record.channel = packet.channel;
    m_record.valueHigh = static_cast<unsigned char>(packet.value >> 8);
    m_record.valueLow = static_cast<unsigned char>(packet.value & 0xFF);
    m_record.checksum = packet.checksum;
    return result;
}

void AIMParser::rx(unsigned char* bytes, int length)
{
    if (length == 0)
    {
        if (++m_idleCount < IDLE_TICKS)
            return;
        m_idleCount = 0;
        if (m_disableRequested)
        {
            m_disabled = true;
            m_disableRequested = false;
        }
        return;
    }
    if (!bytes || length < 0)
        return;
    m_idleCount = 0;
    for (int i = 0; i < length; ++i)
    {
        if (feed(bytes[i]) != FSMAIM::RECORD_OK || !m_eventHandler)
            continue;
        // The channel and value travel as in any AIM packet, so the receiver learns what came in.
        const unsigned char payload[] = {m_record.channel, m_record.valueHigh, m_record.valueLow};
        auto* event = new InputEvent();
        event->SetPacket(VEZAPacket(0, VezaTypesHelper::VEZA_AIM, sizeof payload, payload, 0));
        wxQueueEvent(m_eventHandler, event);
    }
}

void AIMParser::tx(unsigned char* buffer, int& length)
{
    if (m_sendQueue.empty())
        return;
    std::unique_ptr<TxData> record = std::move(m_sendQueue.front());
    m_sendQueue.pop_front();
    std::memcpy(buffer, record->data, record->size);
    length = static_cast<int>(record->size);
}

void AIMParser::sendChannel(unsigned char channel)
{
    const auto found = m_channelValues.find(channel);
    if (found == m_channelValues.end())
        return;
    m_sendQueue.erase(std::remove_if(m_sendQueue.begin(), m_sendQueue.end(),
                                     [channel](const std::unique_ptr<TxData>& queued) {
                                         return queued->data[0] == channel;
                                     }),
                      m_sendQueue.end());
    const unsigned value = static_cast<unsigned>(found->second) & 0xFFFF;
    const unsigned char bytes[] = {channel, AIMData::AIM_CONST, static_cast<unsigned char>(value >> 8),
                                   static_cast<unsigned char>(value & 0xFF), 0};
    auto record = std::make_unique<TxData>(bytes, sizeof bytes);
    setSum(record.get());
    m_sendQueue.push_back(std::move(record));
}

int AIMParser::setSum(TxData* data)
{
    if (!data || data->size == 0)
        return 0;
    unsigned char sum = 0;
    for (unsigned i = 0; i + 1 < data->size; ++i)
        sum = static_cast<unsigned char>(sum + data->data[i]);
    data->data[data->size - 1] = sum;
    return static_cast<int>(data->size);
}

int AIMParser::syncRecord(const unsigned char* bytes)
{
    for (int i = 0; i < VEZA2AIMConverter::RECORD_SIZE; ++i)
    {
        if (feed(bytes[i]) == FSMAIM::RECORD_OK)
            return FSMAIM::RECORD_OK;
    }
    if (bytes[0] == AIMData::AIM_CONST)
        return 4;
    if (bytes[2] == AIMData::AIM_CONST)
        return 1;
    if (bytes[3] == AIMData::AIM_CONST)
        return 2;
    if (bytes[4] == AIMData::AIM_CONST)
        return 4;
    return -1;
}

void AIMParser::reset()
{
    m_disabled = false;
    m_disableRequested = false;
}
