/*
 * Turns Intel HEX text into a FirmwareData image, one record at a time. Each line goes through
 * handleLine, which decodes it into m_record, checks it there and acts on its type;
 * fillFirmwareData reads the length and data back from that same buffer. Address records set
 * m_addressOffset for the data records after them, so lines must come in file order. The first
 * refusal fills m_error, and later lines are then ignored. Nothing resets m_error, m_endOfFile or
 * m_addressOffset, so one parser object serves one input.
 */
#include "comm/device/boot/IHexParser.h"

#include "common/Logger.h"
#include "common/Math.h"

#include <wx/tokenzr.h>

namespace {
int hexValue(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return int(c.GetValue() - '0');
    if (c >= 'A' && c <= 'F')
        return int(c.GetValue() - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return int(c.GetValue() - 'a' + 10);
    return -1;
}
} // namespace

IHexParser::IHexParser(ECUInfo::Device device) : m_image(new FirmwareData(device))
{
    // Set in the body because m_pageSize is declared before m_image: an initializer would run
    // before the image exists.
    m_pageSize = m_image->m_pageSize;
}

IHexParser::~IHexParser()
{
    if (!m_imageTaken)
        delete m_image;
}

// Repeated calls return the same pointer. Further parsing still writes through it, so the image
// must outlive the parsing.
FirmwareData* IHexParser::getFirmwareData()
{
    m_imageTaken = true;
    return m_image;
}

int IHexParser::parse(const wxString& path, bool parseAll)
{
    const int result = ParserBase::parse(path, parseAll);
    if (result != 0)
        return result;
    return m_error.empty() ? 0 : ERROR_BAD_RECORD;
}

int IHexParser::parseBytes(const wxString& name, const char* bytes, size_t size)
{
    // The qualified name is needed because this class's own parseText hides the base's.
    const int result = ParserBase::parseText(name, bytes, size, true);
    if (result != 0)
        return result;
    return m_error.empty() ? 0 : ERROR_BAD_RECORD;
}

int IHexParser::parseText(const wxString& text)
{
    wxStringTokenizer lines(text, "\r\n", wxTOKEN_RET_EMPTY_ALL);
    m_lineNumber = 0;
    while (lines.HasMoreTokens() && m_error.empty())
    {
        m_line = lines.GetNextToken();
        parseLine();
        // Counted after the line is handled, so m_lineNumber is zero-based meanwhile; messages and
        // spans add 1.
        ++m_lineNumber;
    }
    return m_error.empty() ? 0 : ERROR_BAD_RECORD;
}

bool IHexParser::detectType(const wxString& line)
{
    if (line.StartsWith(":"))
        m_image->m_type = 1;
    else if (line.StartsWith("C:"))
        m_image->m_type = 2;
    else
        return false;
    return true;
}

bool IHexParser::refuse(const wxString& reason)
{
    // One bad record makes the whole image untrustworthy: stop reading and let parse() say so.
    if (m_error.empty())
        m_error = wxString::Format("%s in line %d", reason, m_lineNumber + 1);
    Logger::log(LOG_ERROR, "IHexParser() " + m_error + ": " + m_line.Left(80));
    Abort();
    return false;
}

bool IHexParser::decodeRecord(const wxString& text)
{
    if (text.length() % 2 != 0)
        return refuse("odd number of hex digits");
    // m_record holds 260 bytes, so more than 520 digits would overrun it in the loop below.
    if (text.length() > size_t(2 * MaxRecordBytes))
        return refuse("record too long");
    m_decodedLength = int(text.length() / 2);
    for (int i = 0; i < m_decodedLength; ++i)
    {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return refuse("not a hex digit");
        m_record[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

void IHexParser::parseLine()
{
    if (!m_error.empty())
        return;
    handleLine(m_line);
}

void IHexParser::handleLine(wxString line)
{
    // Blanks before a record are the file's layout; anything after it is part of the record and must
    // decode, so that no damaged character passes as white space.
    line.Trim(false);
    if (line.empty() || line.StartsWith("#"))
        return;
    // What follows the end is no part of the image for every other reader of the file: a record there
    // is a file put together wrongly, never bytes to drop without a word.
    if (m_endOfFile)
    {
        refuse("records after the end-of-file record");
        return;
    }
    if (!detectType(line))
    {
        refuse("not a record (no \":\" start code)");
        return;
    }

    // The empty first field must be kept so that the record is at index 1 for both kinds: ":rec"
    // splits into "" and "rec", "C:rec:sum" into "C", "rec" and "sum".
    const wxArrayString fields = wxStringTokenize(line, ":", wxTOKEN_RET_EMPTY_ALL);
    const wxString record = fields.size() > 1 ? fields[1] : wxString();
    const wxString checksumText = fields.size() > 2 ? fields[2] : wxString();
    if (fields.size() > (m_image->m_type == 2 ? 3u : 2u))
    {
        refuse("text after the record");
        return;
    }
    // Ten digits are the five bytes no record lacks: count, two address bytes, type and checksum.
    if (record.length() < 10)
    {
        refuse("record too short");
        return;
    }
    if (!decodeRecord(record))
        return;

    const unsigned int count = m_record[0];
    // A count of 0x10 needs 16 + 5 = 21 decoded bytes, which is 42 digits.
    if (int(count) + 5 != m_decodedLength)
    {
        refuse(wxString::Format("byte count %u does not match the record's %d data bytes", count,
                                m_decodedLength - 5));
        return;
    }
    // The sum includes the checksum byte and wraps at 256: 00 00 00 01 FF adds up to 0x100, which
    // leaves 0.
    unsigned char sum = 0;
    for (int i = 0; i < m_decodedLength; ++i)
        sum = static_cast<unsigned char>(sum + m_record[i]);
    if (sum != 0)
    {
        refuse("bad record checksum");
        return;
    }

    const uint32_t address = (uint32_t(m_record[1]) << 8) | m_record[2];
    const unsigned char* data = m_record + 4;
    switch (m_record[3])
    {
    case 0: {
        // Checked before anything is stored, so a refused record leaves no span and no page data.
        for (wxUniChar c : checksumText)
            if (hexValue(c) < 0)
            {
                refuse("page checksum not in hex digits");
                return;
            }
        unsigned int page = 0;
        // The span goes in before its bytes, while the size of m_writtenBytes is still the index
        // of its first byte.
        m_written.push_back({m_addressOffset + address, count, m_lineNumber + 1, m_writtenBytes.size()});
        m_writtenBytes.insert(m_writtenBytes.end(), data, data + count);
        fillFirmwareData(m_addressOffset + address, page);
        if (m_image->m_type == 2 && checksumText.length() == 8)
            m_image->setPageCheckSum(page, Math::hex2int(checksumText));
        break;
    }
    case 1:
        if (count != 0)
        {
            refuse("end-of-file record with data");
            return;
        }
        m_endOfFile = true;
        break;
    case 2:
        if (count != 2)
        {
            refuse("extended segment address record without two data bytes");
            return;
        }
        m_addressOffset = ((uint32_t(data[0]) << 8) | data[1]) << 4;
        break;
    case 4:
        if (count != 2)
        {
            refuse("extended linear address record without two data bytes");
            return;
        }
        // Replaces the offset, whichever address record type set it: data 08 00 gives 0x08000000,
        // and a record at 0x0100 then lands at 0x08000100.
        m_addressOffset = ((uint32_t(data[0]) << 8) | data[1]) << 16;
        break;
    case 3:
    case 5:
        // Start addresses: the bootloader starts the firmware at its reset vector whatever they say.
        break;
    default:
        refuse(wxString::Format("unknown record type %02X", m_record[3]));
        return;
    }
}

void IHexParser::fillFirmwareData(uint32_t address, unsigned int& firstPage)
{
    unsigned int length = m_record[0];
    const unsigned char* data = m_record + 4;
    firstPage = address / m_pageSize;
    unsigned int page = firstPage;
    unsigned int offset = address - page * m_pageSize;
    if (offset + length > m_pageSize)
        Logger::log(LOG_MESSAGE,
                    wxString::Format("IHexParser::fillFirmwareData() record at %08X runs over page %u",
                                     unsigned(address), page));
    // A record may run over a page end (or over several of the Zelta's 128-byte pages).
    while (length > 0)
    {
        // With 128-byte pages, 16 bytes at address 248 start at offset 120 of page 1: 8 bytes go
        // there and 8 to the start of page 2.
        const unsigned int part = std::min(length, m_pageSize - offset);
        m_image->setPageData(page, offset, data, part);
        data += part;
        length -= part;
        offset = 0;
        ++page;
    }
}
