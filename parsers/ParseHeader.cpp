/*
 * Walks the header line by line and turns the members of three configuration structs into symbols,
 * one per byte. A struct's opening line selects the state and restarts the offset; member lines
 * then advance it until the closing line. The state number doubles as the page number: 5, 9 or 16.
 * The struct's opening text must stand on one line with exactly this spacing.
 */
#include "parsers/ParseHeader.h"

#include "parsers/ParserUtil.h"

const wxString ParseHeader::CONFIG_T_START_STR = "struct config_t {";
const wxString ParseHeader::CONFIG_EXT_T_START_STR = "struct config_ext_t {";
const wxString ParseHeader::CONFIG_SHARED_T_START_STR = "struct config_shared_t {";
const wxString ParseHeader::CONFIG_END_STR = "};";
const wxString ParseHeader::UNIT_UINT8_T = "uint8_t";
const wxString ParseHeader::UNIT_UINT16_T = "uint16_t";
const wxString ParseHeader::UNIT_UINT32_T = "uint32_t";

// Resets only the position. The table and the list of declared names carry over from one parse to
// the next.
void ParseHeader::init()
{
    m_state = -1;
    m_offset = 0;
}

void ParseHeader::createBytes(const wxString& name, long count)
{
    for (long i = 0; i < count; ++i)
    {
        // The index counts bytes, not elements, and is written in hex: "uint16_t foo[8]" gives 16
        // symbols, "foo[0]" to "foo[F]". A single byte keeps the bare name.
        const wxString key = count == 1 ? name : name + wxString::Format("[%lX]", i);
        Symbol* symbol = Symbol::createScalar(key, m_page, m_offset, -1);
        auto old = m_table->find(key);
        // The table owns its symbols, so the replaced one is freed here before its slot is
        // overwritten.
        if (old != m_table->end())
            delete old->second;
        if (m_declaredNames.insert(key).second)
            m_declared.push_back(key);
        (*m_table)[key] = symbol;
        ++m_offset;
    }
}

void ParseHeader::parseLine()
{
    wxString line = m_line;
    line.Trim(false);
    if (m_state == 5 || m_state == 9 || m_state == 16)
    {
        if (line.StartsWith(CONFIG_END_STR))
            m_state = -1;
        else
        {
            if (line.StartsWith(ParserUtil::COMMENT))
                return;
            ParserUtil::truncateComment(line);
            wxString unit, value;
            if (ParserUtil::getUnitAndValue(line, unit, value) != 0)
                return;
            int size = 0;
            if (unit == UNIT_UINT8_T)
                size = 1;
            else if (unit == UNIT_UINT16_T)
                size = 2;
            else if (unit == UNIT_UINT32_T)
                size = 4;
            else
                return;
            m_page = m_state;
            wxString name, count;
            long elements = 0;
            // The count must be a plain decimal number of at most 9 characters; otherwise the
            // member is named by its whole text.
            if (ParserUtil::getArrayAndSize(value, name, count) == 0 && count.length() <= 9 &&
                count.ToLong(&elements))
            {
                if (elements * size <= MaxMemberBytes)
                    createBytes(name, elements * size);
            }
            else
                createBytes(value, size);
            return;
        }
    }
    // Outside a struct, including the line that just closed one.
    if (line.StartsWith(CONFIG_T_START_STR))
        m_state = 5;
    else if (line.StartsWith(CONFIG_EXT_T_START_STR))
        m_state = 9;
    else if (line.StartsWith(CONFIG_SHARED_T_START_STR))
        m_state = 16;
    else
        return;
    m_offset = 0;
}
