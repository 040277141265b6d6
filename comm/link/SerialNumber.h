// A device serial-number record of 12 bytes: "r0.0", four zero bytes, then the number's four bytes
// (the first three stored plus one, so that no byte is 0x00 or 0xFF on the wire).
#pragma once

#include <wx/string.h>

#include <array>
#include <memory>

class SerialNumber
{
public:
    static constexpr size_t Size = 12;

    /// Takes over a record of 12 bytes allocated as an array; null gives an invalid number.
    explicit SerialNumber(unsigned char* record);
    /// The first 12 characters of the text as the record (missing ones are zero).
    explicit SerialNumber(const wxString& text);
    virtual ~SerialNumber() = default;

    /// The record has the "r0.0" prefix, four zero bytes and no 0x00 or 0xFF in its number bytes.
    bool isOk() const;
    static bool isBadNetworkByte(unsigned char byte) { return byte == 0x00 || byte == 0xFF; }
    /// Bytes 8-11 big-endian minus 0x01010100.
    int getserialNumber() const;
    wxString getSerialNumberStr() const;
    /// The 12 record bytes as " %02X" each.
    wxString getserialNumberHex() const;

private:
    std::unique_ptr<unsigned char[]> m_record;
};
