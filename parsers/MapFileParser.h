// Linker map readers: the SRAM (0x0080xxxx) and EEPROM (0x0081xxxx) addresses of the firmware's global
// variables, by name, in the order first seen.
#pragma once

#include "common/InsertionOrderHash.h"
#include "parsers/ParserBase.h"

#include <wx/arrstr.h>

class MapFileParserBase : public ParserBase
{
public:
    explicit MapFileParserBase(InsertionOrderHash<wxString, int>& addresses);
    ~MapFileParserBase() override;

    /// Finds "<blank>0x[0-8 zeros]<space><4 hex digits><blanks><name>" anywhere in `line`, `space` being
    /// "0080" or "0081"; the name is letters, digits and "_" or, with `anyName`, any non-blank run.
    static bool matchLine(const wxString& line, const wxString& space, bool anyName, int& address,
                          wxString& name);

protected:
    InsertionOrderHash<wxString, int>* m_addresses;
};

class SramMapParser : public MapFileParserBase
{
public:
    SramMapParser(InsertionOrderHash<wxString, int>& addresses, const wxArrayString& names)
        : MapFileParserBase(addresses), m_names(&names)
    {
    }
    void parseLine() override;

private:
    const wxArrayString* m_names;
};

class EepromMapParser : public MapFileParserBase
{
public:
    explicit EepromMapParser(InsertionOrderHash<wxString, int>& addresses) : MapFileParserBase(addresses) {}
    void parseLine() override;
};
