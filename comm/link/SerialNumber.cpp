/*
 * Builds a 12-byte record from a raw array or from text, checks its fixed parts and decodes the
 * number in its last four bytes. Decoding does not check validity, so callers test that first.
 */
#include "comm/link/SerialNumber.h"

#include "common/Logger.h"
#include "common/Math.h"

#include <algorithm>
#include <cstring>

SerialNumber::SerialNumber(unsigned char* record) : m_record(record) {}

// The array starts zeroed, so a text shorter than 12 characters leaves zero bytes, which isOk()
// then rejects in the number part.
SerialNumber::SerialNumber(const wxString& text) : m_record(new unsigned char[Size]())
{
    const wxScopedCharBuffer bytes = text.mb_str(wxConvISO8859_1);
    std::memcpy(m_record.get(), bytes.data(), std::min(Size, bytes.length()));
}

bool SerialNumber::isOk() const
{
    if (!m_record)
        return false;
    const unsigned char* r = m_record.get();
    if (r[0] != 0x72 || r[1] != 0x30 || r[2] != 0x2E || r[3] != 0x30)
        return false;
    for (size_t i = 4; i < 8; ++i)
        if (r[i] != 0)
            return false;
    for (size_t i = 8; i < Size; ++i)
        if (isBadNetworkByte(r[i]))
            return false;
    return true;
}

int SerialNumber::getserialNumber() const
{
    if (!m_record)
        return 0;
    // Takes off the one added to each of the first three bytes: 01 02 03 04 gives 0x01020304 -
    // 0x01010100 = 0x00010204, that is 66052.
    const int number = static_cast<int>(Math::getNumber(m_record.get() + 8, 4) - 0x01010100u);
    Logger::logf(LOG_MESSAGE, "SerialNumber::getserialNumber(): %d\n", number);
    return number;
}

wxString SerialNumber::getSerialNumberStr() const
{
    return wxString::Format("%i", getserialNumber());
}

wxString SerialNumber::getserialNumberHex() const
{
    return m_record ? Math::char2hex(m_record.get(), Size) : wxString();
}
