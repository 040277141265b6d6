// The simulated k7's configuration dump made from its pages, and its SD card in trigger-frame mode, from the
// card protocol's description: the command frame (type 250, the command in the byte before the type) is
// acknowledged by an SD-card response (type 122) whose first byte is the card's state for a status request;
// a block read (type 243, the block number as 24 bits big-endian behind a zero byte) is answered by a block
// frame (type 115): the sector, its CRC-16/XMODEM and the three bytes of the block number.
#include "tests/support/SimK7Ecu.h"
#include "tests/support/SimSdCard.h"

namespace {
constexpr unsigned char SdCommandRequest = 250, SdBlockRequest = 243, SdAnswer = 122, SdBlockAnswer = 115;
constexpr unsigned char CardStatus = 1, CardStart = 2, CardStop = 3, CardErase = 4;
/// The status byte: 0 while the card logs, 0xFF (-1) while its logging is off.
constexpr unsigned char CardLogging = 0x00, CardIdle = 0xFF;
/// Error codes: the family in the low byte, the detail in the high byte.
constexpr unsigned SdNoSubtype = 261, SdBadSubtype = 517;
} // namespace

bool SimK7Ecu::triggerFrameSdRequest(const std::vector<unsigned char>& body, std::vector<unsigned char>& out)
{
    const unsigned char type = body.back();
    if ((type != SdCommandRequest && type != SdBlockRequest) || !m_tfCard)
        return false;
    const size_t n = body.size();
    if (type == SdBlockRequest)
    {
        if (n != 5)
        {
            errorFrame(out, SdNoSubtype);
            return true;
        }
        const unsigned block = unsigned(body[1]) << 16 | unsigned(body[2]) << 8 | body[3];
        std::vector<unsigned char> answer = m_tfCard->block(block);
        answer.insert(answer.end(), {body[1], body[2], body[3], SdBlockAnswer});
        frame(out, answer);
        return true;
    }
    if (n != 2)
    {
        errorFrame(out, SdNoSubtype);
        return true;
    }
    switch (body[0])
    {
    case CardStatus:
        frame(out, {m_tfCardLogging ? CardLogging : CardIdle, SdAnswer});
        return true;
    case CardStart:
        m_tfCardLogging = true;
        break;
    case CardStop:
        m_tfCardLogging = false;
        break;
    case CardErase:
        m_tfCard->clear();
        break;
    default:
        errorFrame(out, SdBadSubtype);
        return true;
    }
    frame(out, {body[0], SdAnswer});
    return true;
}

void SimK7Ecu::setConfigDumpMaker(ConfigDumpMaker maker)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_hasDump = static_cast<bool>(maker);
    m_dumpMaker = std::move(maker);
}

std::vector<std::string> SimK7Ecu::pageDump(bool mct) const
{
    std::vector<const std::vector<unsigned char>*> ram;
    for (const Page& page : m_pages)
        ram.push_back(&page.ram);
    return m_dumpMaker(ram, mct);
}
