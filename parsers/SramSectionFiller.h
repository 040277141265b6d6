// SramSectionFiller: completes the description's SRAM section from the firmware's sources (addresses from
// the linker map, sizes from the headers), plans the SRAM reads and packets, and creates the SRAM symbols;
// SymbolTableFiller: one symbol per member of a struct variable, address by address.
#pragma once

#include "comm/packets/VEZADescriptor.h"
#include "common/InsertionOrderHash.h"
#include "firmware/id/FirmwareVersion.h"
#include "parsers/StructDescriptor.h"

class SymbolMgr;

class SymbolTableFiller
{
public:
    explicit SymbolTableFiller(SymbolMgr* symbols) : m_symbolMgr(symbols) {}

    /// Creates the symbols of `name` from `address` on; nothing for an unknown name or a null registry.
    void fillSymbolTable(const String2StructVarHash& vars, const wxString& name, unsigned long address);

private:
    void fillMembers(const StructDescriptor& desc, const wxString& prefix, int depth);

    SymbolMgr* m_symbolMgr;
    unsigned long m_address = 0;
    int m_created = 0;
};

class SramSectionFiller
{
public:
    /// `sourceRoot` is the folder holding one source folder per firmware version; empty means the
    /// program folder's "teszt".
    SramSectionFiller(SramSection& section, SymbolMgr& symbols, const FirmwareVersion& version,
                      const wxString& sourceRoot = wxString());

    void fill();
    /// The folder of this firmware's sources, with its trailing separator.
    wxString getFirmwareFolder() const;

    /// The read parts of one struct variable and their grouping into packets; false when a member is
    /// longer than one read.
    static bool planReads(const StructureVar& var, int address, int maxReadSramLength,
                          int maxVezaPacketLength, std::vector<std::vector<SramReadPart>>& packets,
                          wxString& tooLarge);

private:
    void setAddressAndSize(const String2StructVarHash& vars);
    void createParts(const String2StructVarHash& vars);
    void createSymbols(const String2StructVarHash& vars);

    SramSection& m_section;
    SymbolMgr& m_symbolMgr;
    FirmwareVersion m_version;
    wxString m_sourceRoot;
    InsertionOrderHash<wxString, int> m_addresses;
};
