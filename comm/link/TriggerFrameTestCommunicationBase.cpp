#include "comm/link/TriggerFrameTestCommunicationBase.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

// Byte 8 of every realtime answer, one counter for the whole process.
std::atomic<unsigned char> tps{0};

const IntArray& crcErrorFrame()
{
    static const IntArray wire = [] {
        const unsigned char code = 2;
        return TriggerFrameEx(TriggerFrameEx::TRIGGERFRAME_ERROR_TYPE, &code, 1).getEscapedData();
    }();
    return wire;
}

std::string detailPayload(int detail)
{
    switch (detail)
    {
    case 2:
        return "2011-11-24 15:15";
    case 3:
        return "v3.0_u1234";
    case 4:
        // 24 characters (family, board, model, version), then the option word 0x005E.
        return std::string("QUORk7 brd2 mdl7, 1.1.98") + std::string("\x00\x5E", 2);
    case 5:
        return "QUOR v1.1.98 16x14 kpa=2,1";
    default:
        return std::string();
    }
}

} // namespace

TriggerFrameTestCommunicationBase::TriggerFrameTestCommunicationBase() : CommunicationBase(PORT_KIND_OTHER) {}

void TriggerFrameTestCommunicationBase::setFaults(int badCrcEvery, int crcErrorEvery)
{
    m_badCrcEvery = badCrcEvery;
    m_crcErrorEvery = crcErrorEvery;
    m_badCrcCount = 0;
    m_crcErrorCount = 0;
}

int TriggerFrameTestCommunicationBase::SendString(const unsigned char* data, unsigned length)
{
    for (unsigned i = 0; i < length; ++i)
        SendByte(data[i]);
    m_outgoing += static_cast<int>(length);
    log(true, data, length);
    return static_cast<int>(length);
}

int TriggerFrameTestCommunicationBase::Read(unsigned char* buffer, unsigned max)
{
    unsigned n = 0;
    while (n < max && !m_responses.empty())
    {
        buffer[n++] = m_responses.front();
        m_responses.pop_front();
    }
    m_incoming += static_cast<int>(n);
    log(false, buffer, n);
    return static_cast<int>(n);
}

void TriggerFrameTestCommunicationBase::SendByte(unsigned char byte)
{
    if (m_receiver.parse(byte))
        AddResponseToQueue(CreateResponse(m_receiver.getFrame()));
    else if (m_receiver.getStatus() == TriggerFrameFSMCRC::STATUS_CRC_ERROR)
        AddResponseToQueue(crcErrorFrame());
}

bool TriggerFrameTestCommunicationBase::fires(int threshold, unsigned& counter)
{
    if (threshold <= 0)
        return false;
    const bool fire = counter < static_cast<unsigned>(threshold);
    counter = (counter + 1) % (static_cast<unsigned>(threshold) + 1);
    return fire;
}

IntArray TriggerFrameTestCommunicationBase::CreateResponse(const IntArray& request)
{
    const size_t n = request.size();
    const int type = request[n - 3] & 0xFF; // the type stands before the two CRC bytes
    if (type == TriggerFrameEx::READ_REALTIME_REQUEST)
    {
        if (fires(m_badCrcEvery, m_badCrcCount))
        {
            // A one-byte frame whose CRC high byte is one too high.
            IntArray wire;
            for (int b : {0x02, 0x3E, 0x82, 0x7E})
                wire.push_back(b);
            return wire;
        }
        if (fires(m_crcErrorEvery, m_crcErrorCount))
            return crcErrorFrame();
        m_realtime[8] = tps++;
        return TriggerFrameEx(TriggerFrameEx::READ_REALTIME_RESPONSE, m_realtime, RealtimeSize)
            .getEscapedData();
    }
    if (type == TriggerFrameEx::READ_ECU_DETAILS_REQUEST && n >= 4)
    {
        const int detail = request[n - 4] & 0xFF;
        const std::string payload = detailPayload(detail);
        if (payload.empty())
            return IntArray();
        return TriggerFrameEx(TriggerFrameEx::READ_ECU_DETAILS_RESPONSE, detail, -1,
                              reinterpret_cast<const unsigned char*>(payload.data()),
                              static_cast<unsigned>(payload.size()))
            .getEscapedData();
    }
    return IntArray();
}

void TriggerFrameTestCommunicationBase::AddResponseToQueue(const IntArray& wire)
{
    for (int b : wire)
        m_responses.push_back(static_cast<unsigned char>(b));
}
