#include "comm/device/tframe/TriggerFrameRelay.h"

namespace {
// The byte before the type, -1 when the body holds only the type.
int keyByte(const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    return body.size() >= 2 ? (body[body.size() - 2] & 0xFF) : -1;
}

TriggerFrameExPtr find(const std::map<int, TriggerFrameExPtr>& cache, int key)
{
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second;
}
} // namespace

void TriggerFrameRelay::add(const TriggerFrameExPtr& frame, int key)
{
    if (!frame)
        return;
    switch (frame->getType())
    {
    case TriggerFrameEx::READ_REALTIME_RESPONSE:
        m_realtime = frame;
        break;
    case TriggerFrameEx::READ_ECU_DETAILS_RESPONSE:
        if (keyByte(*frame) >= 0)
            m_ecuDetails[static_cast<unsigned char>(keyByte(*frame))] = frame;
        break;
    case TriggerFrameEx::SRAM_READ_RESPONSE:
        m_sram[key] = frame;
        break;
    case TriggerFrameEx::EEPROM_READ_RESPONSE:
        m_eeprom[key] = frame;
        break;
    default:
        break;
    }
}

TriggerFrameExPtr TriggerFrameRelay::getResponse(const TriggerFrameEx& request) const
{
    const int key = keyByte(request);
    switch (request.getType())
    {
    case TriggerFrameEx::READ_REALTIME_REQUEST:
        return m_realtime;
    case TriggerFrameEx::READ_ECU_DETAILS_REQUEST: {
        if (key < 0)
            return nullptr;
        auto it = m_ecuDetails.find(static_cast<unsigned char>(key));
        return it == m_ecuDetails.end() ? nullptr : it->second;
    }
    case TriggerFrameEx::SRAM_READ_REQUEST:
        return key < 0 ? nullptr : find(m_sram, key);
    case TriggerFrameEx::EEPROM_READ_REQUEST:
        return key < 0 ? nullptr : find(m_eeprom, key);
    default:
        return nullptr;
    }
}

void TriggerFrameRelay::clear()
{
    m_ecuDetails.clear();
    m_sram.clear();
    m_eeprom.clear();
    m_realtime.reset();
}
