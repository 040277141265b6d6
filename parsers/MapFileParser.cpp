/*
 * Picks variable names and addresses out of a linker map, one line at a time. Both parsers hand
 * their line to matchLine() with the address space they want, then filter the name and store the
 * low 16 bits of the address in the caller's table. That table, and the SRAM parser's name list,
 * are held by pointer and must outlive the parser.
 */
#include "parsers/MapFileParser.h"

#include "common/Logger.h"

namespace {
bool isBlank(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
bool isHex(wxUniChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isNameChar(wxUniChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
} // namespace

MapFileParserBase::MapFileParserBase(InsertionOrderHash<wxString, int>& addresses) : m_addresses(&addresses)
{
    Logger::log(LOG_MESSAGE, "Parsing map file...");
}

MapFileParserBase::~MapFileParserBase()
{
    Logger::log(LOG_MESSAGE, "Parsing map file...finished");
}

bool MapFileParserBase::matchLine(const wxString& line, const wxString& space, bool anyName, int& address,
                                  wxString& name)
{
    const size_t n = line.length();
    for (size_t at = line.find("0x"); at != wxString::npos; at = line.find("0x", at + 1))
    {
        if (at == 0 || !isBlank(line[at - 1]))
            continue;
        // The number of padding zeros varies, so each count is tried in turn. "0x00000000008012ab
        // foo" matches "0080" after 8 zeros, and "0x008012ab foo" after none; both give 0x12ab,
        // that is 4779.
        for (size_t zeros = 0; zeros <= 8; ++zeros)
        {
            size_t pos = at + 2;
            bool ok = true;
            for (size_t z = 0; z < zeros && ok; ++z, ++pos)
                ok = pos < n && line[pos] == '0';
            if (!ok)
                break;
            if (line.compare(pos, 4, space) != 0)
                continue;
            pos += 4;
            if (pos + 4 > n)
                continue;
            bool hex = true;
            for (size_t h = 0; h < 4; ++h)
                hex = hex && isHex(line[pos + h]);
            if (!hex)
                continue;
            const wxString digits = line.Mid(pos, 4);
            pos += 4;
            const size_t blanks = pos;
            while (pos < n && isBlank(line[pos]))
                ++pos;
            // A blank must follow the four digits, so a longer number such as 0x0080123456 is
            // refused instead of being cut short.
            if (pos == blanks)
                continue;
            const size_t nameStart = pos;
            // For "foo.bar" the strict form yields "foo", and `anyName` the whole text.
            while (pos < n && (anyName ? !isBlank(line[pos]) : isNameChar(line[pos])))
                ++pos;
            if (pos == nameStart)
                continue;
            unsigned long value = 0;
            digits.ToULong(&value, 16);
            address = int(value);
            name = line.Mid(nameStart, pos - nameStart);
            return true;
        }
    }
    return false;
}

void SramMapParser::parseLine()
{
    int address = 0;
    wxString name;
    if (!matchLine(m_line, "0080", false, address, name))
        return;
    // The comparison is case-sensitive, and a name met again takes the later address.
    if (m_names->Index(name, true) == wxNOT_FOUND)
        return;
    (*m_addresses)[name] = address;
}

void EepromMapParser::parseLine()
{
    int address = 0;
    wxString name;
    if (!matchLine(m_line, "0081", true, address, name))
        return;
    if (name.Contains("_complement_dummy"))
        return;
    (*m_addresses)[name] = address;
}
