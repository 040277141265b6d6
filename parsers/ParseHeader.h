// ParseHeader: reads the configuration structs of the firmware's "global.h" and names every byte of them
// as a one-byte constant symbol with its page and offset.
#pragma once

#include "data/symbols/Symbol.h"
#include "parsers/ParserBase.h"

#include <set>
#include <vector>

class ParseHeader : public ParserBase
{
public:
    static const wxString CONFIG_T_START_STR;
    static const wxString CONFIG_EXT_T_START_STR;
    static const wxString CONFIG_SHARED_T_START_STR;
    static const wxString CONFIG_END_STR;
    static const wxString UNIT_UINT8_T;
    static const wxString UNIT_UINT16_T;
    static const wxString UNIT_UINT32_T;
    /// Most bytes one member may name; a larger count is a broken line.
    static constexpr long MaxMemberBytes = 65536;

    /// Fills `table` (entries added or replaced by name; replaced symbols are deleted).
    explicit ParseHeader(SymbolTable& table) : m_table(&table) {}

    void init() override;
    void parseLine() override;
    /// The names of the symbols in the order the header declares them (a name declared again keeps its
    /// first place).
    const std::vector<wxString>& declared() const { return m_declared; }

private:
    void createBytes(const wxString& name, long count);

    SymbolTable* m_table;
    std::vector<wxString> m_declared;
    std::set<wxString> m_declaredNames;
    int m_state = -1;
    int m_offset = 0;
    int m_page = 0;
};
