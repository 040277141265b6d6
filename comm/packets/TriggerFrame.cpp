/*
 * Builds request frames, unpacks received ones and turns trigger-log frames into tooth and event
 * times. Each TriggerFrameEx constructor, create() and setData() ends in rebuildWireForm(), so a
 * body and its escaped form stay in step. For TriggerFrame the order matters: addFrame() checks
 * the CRC and splits the bytes into timer values, event time and type, and convertFrame2Time()
 * then works from what it left. The caller hands the same offset and last to successive frames in
 * capture order, since they carry the timer overflows from one frame to the next.
 */
#include "comm/packets/TriggerFrame.h"

#include "common/Logger.h"
#include "common/Math.h"

#include <algorithm>
#include <cstring>

namespace {
// The elements are ints, so a byte stored sign-extended (-1) reads as 255 here. The index is not
// checked: callers test the size first.
int byteAt(const IntArray& values, size_t index)
{
    return values[index] & 0xFF;
}

// Starts from 0xFFFF over unescaped bytes, as rebuildWireForm() does; the two must agree for a
// frame built here to pass addFrame().
unsigned short crcOf(const IntArray& values, size_t count)
{
    unsigned short crc = 0xFFFF;
    for (size_t i = 0; i < count; ++i)
        crc = Math::crc16_veza(crc, static_cast<unsigned char>(byteAt(values, i)));
    return crc;
}

// Most significant byte first; the width depends on the type.
void appendAddress(IntArray& body, int type, int address)
{
    switch (type)
    {
    case TriggerFrameEx::SRAM_READ_REQUEST:
    case TriggerFrameEx::EEPROM_WRITE_REQUEST:
    case TriggerFrameEx::SRAM_WRITE_REQUEST:
        body.push_back((address >> 8) & 0xFF);
        body.push_back(address & 0xFF);
        break;
    // One byte only: address 0x1234 goes out as 34.
    case TriggerFrameEx::EEPROM_READ_REQUEST:
        body.push_back(address & 0xFF);
        break;
    // Four bytes, the first fixed at 0, so 24 bits of the address are sent: 0x012345 becomes 00 01
    // 23 45.
    default:
        body.push_back(0);
        body.push_back((address >> 16) & 0xFF);
        body.push_back((address >> 8) & 0xFF);
        body.push_back(address & 0xFF);
        break;
    }
}
} // namespace

// The body is empty and m_isOK stays false, yet there is a wire form: the CRC's start value and
// the end mark, FF FF 7E.
TriggerFrameEx::TriggerFrameEx()
{
    rebuildWireForm();
}

// The CRC elements are dropped without being compared, and m_isOK is true whatever was received. A
// frame of just two elements ends up with an empty body, so getType() gives EMPTY_FRAME_TYPE.
TriggerFrameEx::TriggerFrameEx(const IntArray& received, bool stripCrc) : m_body(received), m_isOK(true)
{
    if (stripCrc && m_body.size() > 1)
        m_body.RemoveAt(m_body.size() - 2, 2);
    rebuildWireForm();
}

TriggerFrameEx::TriggerFrameEx(int type, const unsigned char* payload, unsigned int length)
{
    create(type, -1, -1, payload, length);
}

TriggerFrameEx::TriggerFrameEx(int type, int address)
{
    create(type, -1, address, nullptr, 0);
}

TriggerFrameEx::TriggerFrameEx(int type, int address, const unsigned char* payload, unsigned int length)
{
    create(type, -1, address, payload, length);
}

TriggerFrameEx::TriggerFrameEx(int type, int subtype, int address, const unsigned char* payload,
                               unsigned int length)
{
    create(type, subtype, address, payload, length);
}

// A negative address or subtype means the frame has none, which is how the shorter overloads pass
// -1. Type 244 with address 0x1234 and nothing else gives the body 12 34 F4. The type has to go in
// last, because getType() and the error readers count back from the end.
void TriggerFrameEx::create(int type, int subtype, int address, const unsigned char* payload,
                            unsigned int length)
{
    m_body.clear();
    if (payload != nullptr && length != 0)
    {
        for (unsigned int i = 0; i < length; ++i)
            m_body.push_back(payload[i]);
    }
    if (address >= 0)
        appendAddress(m_body, type, address);
    if (subtype >= 0)
        m_body.push_back(subtype & 0xFF);
    m_body.push_back(type & 0xFF);
    m_isOK = true;
    rebuildWireForm();
}

void TriggerFrameEx::create(int type, int address, const unsigned char* payload, unsigned int length)
{
    create(type, -1, address, payload, length);
}

// The body must already end with its type; nothing is appended here.
void TriggerFrameEx::setData(const IntArray& body)
{
    m_body = body;
    m_isOK = true;
    rebuildWireForm();
}

// The CRC runs over the bytes before escaping, so a receiver must unescape first and check
// afterwards. A body byte 7E is sent as 7D 5E but enters the CRC as 7E.
void TriggerFrameEx::rebuildWireForm()
{
    m_escaped.clear();
    unsigned short crc = 0xFFFF;
    for (size_t i = 0; i < m_body.size(); ++i)
    {
        crc = Math::crc16_veza(crc, static_cast<unsigned char>(byteAt(m_body, i)));
        TriggerFrame::escape(m_body[i], m_escaped);
    }
    // The CRC bytes may themselves be 7D or 7E and are escaped too. The closing 0x7E is pushed
    // raw, which leaves it the only 0x7E in the wire form.
    TriggerFrame::escape(crc & 0xFF, m_escaped);
    TriggerFrame::escape(crc >> 8, m_escaped);
    m_escaped.push_back(0x7E);
}

int TriggerFrameEx::getType() const
{
    return m_body.empty() ? EMPTY_FRAME_TYPE : m_body.back();
}

std::unique_ptr<unsigned char[]> TriggerFrameEx::getAsByteArray(unsigned int max) const
{
    const unsigned int count = std::min(static_cast<unsigned int>(m_body.size()), max);
    if (!m_isOK || count == 0)
        return nullptr;
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[count]);
    getAsByteArray(bytes.get(), count);
    return bytes;
}

unsigned int TriggerFrameEx::getAsByteArray(unsigned char* destination, unsigned int max) const
{
    const unsigned int count = std::min(static_cast<unsigned int>(m_body.size()), max);
    if (!m_isOK || destination == nullptr)
        return 0;
    for (unsigned int i = 0; i < count; ++i)
        destination[i] = static_cast<unsigned char>(byteAt(m_body, i));
    return count;
}

wxString TriggerFrameEx::toString() const
{
    wxString text;
    for (size_t i = 0; i < m_body.size(); ++i)
        text += wxString::Format("%02x ", byteAt(m_body, i));
    return text;
}

// The empty body is caught first; its type 258 would otherwise be worded as an unknown type.
wxString TriggerFrameEx::getInfoString() const
{
    if (m_body.empty())
        return "EMPTY TRIGGERFRAME";
    if (getType() == TRIGGERFRAME_ERROR_TYPE)
        return getErrorInfoString();
    return TriggerFrame::getTypeAsString(getType());
}

wxString TriggerFrameEx::getErrorInfoString() const
{
    wxString text = TriggerFrame::getTypeAsString(getType());
    if (m_body.size() > 1)
        text += " | " + TriggerFrame::getSubTypeAsString(getType(), getErrorCode());
    return text;
}

// Looks only at the byte before the type, the low byte of the error code: body 00 03 7F qualifies.
bool TriggerFrameEx::isSDCardErrorType() const
{
    const size_t n = m_body.size();
    return n > 1 && getType() == TRIGGERFRAME_ERROR_TYPE && byteAt(m_body, n - 2) == 3;
}

// Bytes further forward are ignored. Body 01 04 7F gives 0x0104 = 260, "ECU_DETAILS | NO_SUBTYPE";
// body 02 7F gives 2, "CRC".
int TriggerFrameEx::getErrorCode() const
{
    const size_t n = m_body.size();
    if (n >= 3)
        return (byteAt(m_body, n - 3) << 8) | byteAt(m_body, n - 2);
    if (n == 2)
        return byteAt(m_body, 0);
    return 0;
}

// Type codes fit in a byte and the Result values start at 257, so one int can return either.
// Decoded values are appended after those the object already holds.
int TriggerFrame::addFrame(const IntArray& received)
{
    const size_t n = received.size();
    if (n == 0)
        return EMPTY;
    // Five bytes are the least that can be decoded: two of time, the type and two of CRC. This
    // also keeps the unsigned n - 5 below from wrapping.
    if (n <= 4)
        return TOO_SHORT;
    // The CRC arrives low byte first, the order rebuildWireForm() writes, while the times further
    // down are high byte first.
    const uint16_t crcReceived =
        static_cast<uint16_t>(byteAt(received, n - 1) * 256 + byteAt(received, n - 2));
    const uint16_t crcCalculated = crcOf(received, n - 2);
    // Stored before the comparison, so checkCRC() also tells the outcome after a mismatch.
    m_crcReceived = crcReceived;
    m_crcCalculated = crcCalculated;
    if (crcReceived != crcCalculated)
    {
        Logger::log(LOG_ERROR, wxString::Format("TriggerFrame::addFrame() CRC error 0x%04X, 0x%04X",
                                                crcReceived, crcCalculated));
        return CRC_MISMATCH;
    }
    const int type = byteAt(received, n - 3);
    m_type = static_cast<uint8_t>(type);
    m_eventTime = 0;
    size_t timerBytes = 0;
    if (type == 1)
    {
        // No event time in this type: all that precedes the type byte is timer values.
        timerBytes = n - 3;
    }
    else if ((type >= 2 && type <= 31) || (type >= 80 && type <= 87) || (type >= 90 && type <= 97))
    {
        // The event time sits just before the type. With n = 9, bytes 0 to 3 are two timer values,
        // 4 and 5 the event time, 6 the type, 7 and 8 the CRC.
        m_eventTime = static_cast<uint16_t>(byteAt(received, n - 5) * 256 + byteAt(received, n - 4));
        timerBytes = n - 5;
    }
    else if (type == 32)
    {
        // A realtime record: nothing to decode here.
        return 32;
    }
    else if (type >= 64 && type <= 78)
    {
        // These types carry one data byte ahead of the event time, so they need six bytes; with
        // five, n - 6 would wrap to a huge index.
        if (n == 5)
            return TOO_SHORT;
        m_eventTime = static_cast<uint16_t>(byteAt(received, n - 5) * 256 + byteAt(received, n - 4));
        m_data = static_cast<uint16_t>(byteAt(received, n - 6));
        timerBytes = n - 6;
    }
    else
    {
        return UNSUPPORTED_TYPE;
    }
    // Bytes 01 F4 make 500. An odd byte at the end is left out, and comparing j + 1 keeps the loop
    // from running when timerBytes is 0.
    for (size_t j = 0; j + 1 < timerBytes; j += 2)
        push_back(byteAt(received, j) * 256 + byteAt(received, j + 1));
    return type;
}

int TriggerFrame::getLastPRTrigger() const
{
    return empty() ? 0 : back();
}

void TriggerFrame::convertFrame2Time(Int2DoubleArrayHash& times, int64_t& offset, int64_t& last) const
{
    DoubleArray& teeth = times[1];
    for (size_t i = 0; i < size(); ++i)
    {
        const int value = (*this)[i];
        int64_t t = offset + value;
        // A value below the newest time means the 16-bit timer wrapped. With offset 0 and last
        // 65000, value 200 moves offset to 65536 and t to 65736, which is 262.944 ms. An equal
        // value is no wrap. One wrap is added per value, so a gap of more than 65536 ticks
        // (262.144 ms) looks like a shorter one.
        if (t < last)
        {
            offset += 0x10000;
            t = offset + value;
        }
        teeth.Add(t * 4 / 1000.0);
        if (t > last)
            last = t;
    }
    if (m_type == 1 || m_type > 97)
        return;
    DoubleArray& events = times[m_type];
    // With offset 0 and last 1000, event time 800 is within the allowed lag and stays at 3.2 ms;
    // 700 is below 750, so it becomes 66236, or 264.944 ms.
    int64_t c = offset + m_eventTime;
    // An event may lag the teeth by up to 250 ticks without counting as an overflow.
    if (c < last - 250)
    {
        offset += 0x10000;
        c = offset + m_eventTime;
    }
    events.Add(c * 4 / 1000.0);
    if (m_type >= 64 && m_type <= 78)
        Logger::logf(LOG_MESSAGE, "m_type = %d,m_data = %d", static_cast<int>(m_type),
                     static_cast<int>(m_data));
    // A lagging event leaves last at the newest tooth, so last never goes down.
    if (c > last)
        last = c;
}

wxString TriggerFrame::getTypeAsString(int type)
{
    switch (type)
    {
    case TriggerFrameEx::READ_REALTIME_RESPONSE:
        return "READ_REALTIME_RESPONSE";
    case TriggerFrameEx::EEPROM_CONTROL_RESPONSE:
        return "EEPROM_CONTROL_RESPONSE";
    case TriggerFrameEx::READ_ECU_DETAILS_RESPONSE:
        return "READ_ECU_DETAILS_RESPONSE";
    case TriggerFrameEx::SDCARD_GETBLOCK_RESPONSE:
        return "SDCARD_GETBLOCK_RESPONSE";
    case TriggerFrameEx::SRAM_READ_RESPONSE:
        return "SRAM_READ_RESPONSE";
    case TriggerFrameEx::EEPROM_READ_RESPONSE:
        return "EEPROM_READ_RESPONSE";
    case TriggerFrameEx::GET_PAGE_LEN_CRC_RESPONSE:
        return "GET_PAGE_LEN_CRC_RESPONSE";
    case TriggerFrameEx::EEPROM_WRITE_RESPONSE:
        return "EEPROM_WRITE_RESPONSE";
    case TriggerFrameEx::SDCARD_RESPONSE:
        return "SDCARD_RESPONSE";
    case TriggerFrameEx::SRAM_WRITE_RESPONSE:
        return "SRAM_WRITE_RESPONSE";
    case TriggerFrameEx::CHANGE_BAUDRATE_RESPONSE:
        return "CHANGE_BAUDRATE_RESPONSE";
    case TriggerFrameEx::TRIGGERFRAME_ERROR_TYPE:
        return "TRIGGERFRAME_ERROR_TYPE";
    case TriggerFrameEx::READ_REALTIME_REQUEST:
        return "READ_REALTIME_REQUEST";
    case TriggerFrameEx::EXIT_TRIGGERFRAME_MODE:
        return "EXIT_TRIGGERFRAME_MODE";
    case TriggerFrameEx::EEPROM_CONTROL_REQUEST:
        return "EEPROM_CONTROL_REQUEST";
    case TriggerFrameEx::SIMPLE_MSG_STUFFED_TYPE_COMMAND:
        return "SIMPLE_MSG_STUFFED_TYPE_COMMAND";
    case TriggerFrameEx::READ_FLASH_STUFFED_TYPE_COMMAND:
        return "READ_FLASH_STUFFED_TYPE_COMMAND";
    case TriggerFrameEx::READ_ECU_DETAILS_REQUEST:
        return "READ_ECU_DETAILS_REQUEST";
    case TriggerFrameEx::READ_SDCARD_STUFFED_TYPE_COMMAND:
        return "READ_SDCARD_STUFFED_TYPE_COMMAND";
    case TriggerFrameEx::SRAM_READ_REQUEST:
        return "SRAM_READ_REQUEST";
    case TriggerFrameEx::EEPROM_READ_REQUEST:
        return "EEPROM_READ_REQUEST";
    case TriggerFrameEx::GO_BOOTLOADER_STUFFED_TYPE_COMMAND:
        return "GO_BOOTLOADER_STUFFED_TYPE_COMMAND";
    case TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND:
        return "TEST_TOOLS_STUFFED_TYPE_COMMAND";
    case TriggerFrameEx::GET_PAGE_LEN_CRC_STUFFED_TYPE_COMMAND:
        return "GET_PAGE_LEN_CRC_STUFFED_TYPE_COMMAND";
    case TriggerFrameEx::EEPROM_WRITE_REQUEST:
        return "EEPROM_WRITE_REQUEST";
    case TriggerFrameEx::SD_CMD_STUFFED_TYPE_COMMAND:
        return "SD_CMD_STUFFED_TYPE_COMMAND";
    case TriggerFrameEx::SRAM_WRITE_REQUEST:
        return "SRAM_WRITE_REQUEST";
    case TriggerFrameEx::CHANGE_BAUDRATE_REQUEST:
        return "CHANGE_BAUDRATE_REQUEST";
    default:
        // Type 32 was named above. The other codes up to 97 are worded as events, even those
        // addFrame() turns down, such as 40.
        if (type <= 97)
            return wxString::Format("TRIGGER_EVENT (%d)", type);
        return wxString::Format("UNKNOWN TRIGGERFRAME TYPE ( %d )", type);
    }
}

// From 260 on, the low byte names the command and the high byte the reason: 264 is 1 * 256 + 8 and
// 520 is 2 * 256 + 8, both TEST_TOOLS. A new code has to match the way getErrorCode() joins the
// two bytes.
wxString TriggerFrame::getErrorSubTypeAsString(int code)
{
    switch (code)
    {
    case 1:
        return "UNKNOWN_COMMAND";
    case 2:
        return "CRC";
    case 3:
        return "SD_BASE";
    case 260:
        return "ECU_DETAILS | NO_SUBTYPE";
    case 261:
        return "SD_CMD | NO_SUBTYPE";
    case 262:
        return "GO_BOOTLOADER | NO_PARAMETER";
    case 263:
        return "CHANGE_BAUD | NO_PARAMETER";
    case 264:
        return "TEST_TOOLS | NO_SUBTYPE";
    case 265:
        return "EEPROM_CONTROL | NO_SUBTYPE";
    case 266:
        return "SRAM_WRITE | NO_PARAMETERS";
    case 516:
        return "ECU_DETAILS | BAD_SUBTYPE";
    case 517:
        return "SD_CMD | BAD_SUBTYPE";
    case 518:
        return "GO_BOOTLOADER | CANT_GO";
    case 520:
        return "TEST_TOOLS | BAD_SUBTYPE";
    case 521:
        return "EEPROM_CONTROL | ERROR_BUSY";
    case 522:
        return "SRAM_WRITE | OVERWRITE";
    case 776:
        return "TEST_TOOLS | DIGITALOUT_MISSING_PARAMETER";
    case 1032:
        return "TEST_TOOLS | IGNDWELL_MISSING_PARAMETER";
    case 1288:
        return "TEST_TOOLS | ENA_FLAGS_MISSING_PARAMETER";
    case 1544:
        return "TEST_TOOLS | DIS_FLAGS_MISSING_PARAMETER";
    case 1800:
        return "TEST_TOOLS | FORCE_ADV_MISSING_PARAMETER";
    case 2056:
        return "TEST_TOOLS | FORCE_IAC_MISSING_PARAMETER";
    case 2312:
        return "TEST_TOOLS | FORCE_GENERAL_MISSING_PARAMETER";
    default:
        return wxString::Format("UNKNOWN TRIGGERFRAME SUBTYPE ( %d )", code);
    }
}

wxString TriggerFrame::getSubTypeAsString(int type, int code)
{
    return type == TriggerFrameEx::TRIGGERFRAME_ERROR_TYPE ? getErrorSubTypeAsString(code) : wxString();
}
