#include "comm/device/tframe/TriggerFrameReaderClient.h"

#include "comm/device/tframe/TriggerFrameAnswer.h"
#include "comm/packets/TriggerFrame.h"
#include "common/LinkEvents.h"
#include "common/wxVariantHash.h"

#include <algorithm>

TriggerFrameReaderClient::TriggerFrameReaderClient(unsigned int address, unsigned char frameType,
                                                   wxEvtHandler* handler, int length)
    : TriggerFrameRequestClient(SEND_REQUEST, WAIT_ANSWER, TIMED_OUT, MaxIdleCycles), m_address(address),
      m_frameType(frameType), m_eventHandler(handler), m_length(length > 0 ? uint32_t(length) : 0)
{
    // The request carries a 16-bit address: a block reaching past it cannot be asked for.
    if (m_length == 0 || m_address > 0xFFFF || m_address + m_length > 0x10000)
        m_state = BAD_ADDRESS;
    m_data.reserve(m_length);
}

void TriggerFrameReaderClient::write(unsigned char* buffer, int& length)
{
    length = 0;
    if (m_state != SEND_REQUEST)
        return;
    m_chunkLength = std::min<uint32_t>(ChunkBytes, m_length - uint32_t(m_data.size()));
    const unsigned char count = static_cast<unsigned char>(m_chunkLength);
    const TriggerFrameEx frame(m_frameType, int(m_address + m_data.size()), &count, 1);
    sendFrame(frame.getEscapedData(), buffer, length);
}

void TriggerFrameReaderClient::checkAnswer()
{
    const IntArray& frame = m_frameParser.getFrame();
    // Data, the echoed address high and low, the type and the CRC.
    const int dataBytes = int(frame.size()) - 5;
    const uint32_t expected = m_address + uint32_t(m_data.size());
    if (m_frameParser.getType() != ((m_frameType - 128) & 0xFF))
        m_state = BAD_RESPONSE_ID;
    else if (dataBytes < 0)
        m_state = SHORT_RESPONSE;
    else if (uint32_t(dataBytes) != m_chunkLength)
        m_state = BAD_LENGTH;
    else if (uint32_t((frame[size_t(dataBytes)] & 0xFF) << 8 | (frame[size_t(dataBytes) + 1] & 0xFF)) !=
             (expected & 0xFFFF))
        m_state = BAD_ADDRESS;
    else
    {
        for (int i = 0; i < dataBytes; ++i)
            m_data.push_back(static_cast<unsigned char>(frame[size_t(i)]));
        m_state = m_data.size() == m_length ? DONE : SEND_REQUEST;
    }
}

void TriggerFrameReaderClient::finish()
{
    if (!m_eventHandler)
        return;
    TriggerFrameReaderEvent event;
    event.SetResponseCode(m_state);
    if (m_state == DONE)
    {
        wxVariantHash values;
        values["address"] = long(m_address);
        event.SetValues(values);
        wxMemoryBuffer bytes(m_data.size());
        bytes.AppendData(m_data.data(), m_data.size());
        event.SetData(bytes);
    }
    reportEvent(m_eventHandler, event);
}
