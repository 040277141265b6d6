#include "parsers/SramSectionFiller.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "data/symbols/SymbolMgr.h"
#include "parsers/HeaderParser.h"
#include "parsers/MapFileParser.h"

#include <wx/filename.h>

namespace {
// Nested struct members deeper than this are not followed; real firmware structs nest a few levels.
constexpr int MaxNesting = 16;
// The SRAM is a 16-bit address space: a variable cannot be larger, nor have more members than bytes.
constexpr long long MaxVariableBytes = 0x10000;
constexpr int MaxSymbols = 0x10000;

void logBlue(const wxString& text)
{
    Logger::setTextAttrib(Logger::attribFromRgb(0, 0, 255));
    Logger::log(LOG_MESSAGE, text);
    Logger::setTextAttrib(Logger::DefaultConsoleAttrib);
}
} // namespace

void SymbolTableFiller::fillSymbolTable(const String2StructVarHash& vars, const wxString& name,
                                        unsigned long address)
{
    if (!m_symbolMgr || !vars.contains(name))
        return;
    const StructureVar& var = vars.values().at(name);
    m_address = address;
    m_created = 0;
    if (var.m_count == 1)
        fillMembers(var.m_struct, name + "@", 0);
    else
        for (int i = 0; i < var.m_count; ++i)
            fillMembers(var.m_struct, name + wxString::Format("[%d]", i) + "@", 0);
}

void SymbolTableFiller::fillMembers(const StructDescriptor& desc, const wxString& prefix, int depth)
{
    for (const VariableDescriptor& member : desc.m_variables)
    {
        if (m_created >= MaxSymbols)
            return;
        if (member.m_isStruct && member.m_struct)
        {
            if (depth >= MaxNesting)
            {
                m_address += (unsigned long)member.bytes();
                continue;
            }
            if (member.m_isArray)
                for (int i = 0; i < member.m_count; ++i)
                    fillMembers(*member.m_struct, prefix + member.m_name + wxString::Format("[%d]", i) + "@",
                                depth + 1);
            else
                fillMembers(*member.m_struct, prefix + member.m_name + "@", depth + 1);
            continue;
        }
        Symbol* symbol;
        if (member.m_isArray)
            symbol = Symbol::createArray(prefix + member.m_name, member.m_count, 1, 63, int(m_address));
        else
        {
            symbol = Symbol::createScalar(prefix + member.m_name, 63, int(m_address), 1);
            symbol->m_const = false;
        }
        symbol->setType(false, member.m_size, false);
        m_symbolMgr->addSramSymbol(symbol);
        ++m_created;
        m_address += (unsigned long)member.bytes();
    }
}

SramSectionFiller::SramSectionFiller(SramSection& section, SymbolMgr& symbols, const FirmwareVersion& version,
                                     const wxString& sourceRoot)
    : m_section(section), m_symbolMgr(symbols), m_version(version), m_sourceRoot(sourceRoot)
{
    if (m_sourceRoot.empty())
        m_sourceRoot = DirHelper::GetPath(DH_PROGRAM, true) + "teszt";
}

wxString SramSectionFiller::getFirmwareFolder() const
{
    wxFileName folder = wxFileName::DirName(m_sourceRoot);
    folder.AppendDir(wxString::Format("%d.%d.%d", m_version.m_major, m_version.m_minor, m_version.m_patch));
    return folder.GetPathWithSep();
}

void SramSectionFiller::fill()
{
    if (!m_section.readRealtimeEnabled)
    {
        logBlue("SramSectionFiller::fill() Read realtime structs is disabled.");
        m_section.realtimeStructs.clear();
        return;
    }
    if (m_section.realtimeStructs.empty())
    {
        logBlue("SramSectionFiller::fill() No valid realtime structs.");
        m_section.readRealtimeEnabled = false;
        return;
    }
    const wxString folder = getFirmwareFolder();
    wxArrayString names;
    for (const SramRealtimeStruct& s : m_section.realtimeStructs)
        names.Add(s.name);
    {
        SramMapParser map(m_addresses, names);
        map.parse(folder + "quor.map", true);
    }
    HeaderParser headers(folder + "my_make");
    wxArrayString first, excluded;
    for (const char* name : {"pid.h", "softpwm.h", "heap.h"})
        if (wxFileName::FileExists(folder + name))
            first.Add(folder + name);
    excluded.Add(folder + "comm.h");
    headers.parseDir(folder, first, "*.h", excluded);
    const String2StructVarHash vars = headers.m_structVars;
    setAddressAndSize(vars);
    createParts(vars);
    createSymbols(vars);
}

void SramSectionFiller::setAddressAndSize(const String2StructVarHash& vars)
{
    std::vector<SramRealtimeStruct> kept;
    for (SramRealtimeStruct s : m_section.realtimeStructs)
    {
        if (!m_addresses.contains(s.name))
        {
            logBlue("SramSectionFiller::setAddressAndSize() Address not found. Struct name = " + s.name);
            continue;
        }
        if (!vars.contains(s.name))
        {
            logBlue("SramSectionFiller::setAddressAndSize() Size not found. Struct name = " + s.name);
            continue;
        }
        const StructureVar& var = vars.values().at(s.name);
        if (var.size() > MaxVariableBytes)
        {
            logBlue("SramSectionFiller::setAddressAndSize() Struct too large. Struct name = " + s.name);
            continue;
        }
        s.address = m_addresses.values().at(s.name);
        s.size = int(var.size());
        Logger::logf(LOG_MESSAGE, "SramSectionFiller::setAddressAndSize() strV.size = %d", var.m_count);
        kept.push_back(s);
    }
    m_section.realtimeStructs = kept;
}

bool SramSectionFiller::planReads(const StructureVar& var, int address, int maxReadSramLength,
                                  int maxVezaPacketLength, std::vector<std::vector<SramReadPart>>& packets,
                                  wxString& tooLarge)
{
    std::vector<SramReadPart> parts;
    SramReadPart part{address, 0};
    bool fits = true;
    for (int element = 0; element < var.m_count; ++element)
    {
        for (const VariableDescriptor& member : var.m_struct.m_variables)
        {
            const long long bytes = member.bytes();
            if (bytes > maxReadSramLength)
            {
                Logger::setTextAttrib(Logger::attribFromRgb(0, 0, 255));
                Logger::log(LOG_MESSAGE, "SramSectionFiller::createParts() Too large variable. Variable = " +
                                             member.m_name);
                Logger::setTextAttrib(Logger::DefaultConsoleAttrib);
                tooLarge = member.m_name;
                fits = false;
                break;
            }
            if (part.size + bytes > maxReadSramLength)
            {
                parts.push_back(part);
                part = SramReadPart{part.address + part.size, int(bytes)};
            }
            else
                part.size += int(bytes);
        }
    }
    if (!fits)
        return false;
    if (part.size >= 1)
        parts.push_back(part);
    packets.clear();
    std::vector<SramReadPart> packet;
    int total = 0;
    for (const SramReadPart& p : parts)
    {
        if (total + p.size > maxVezaPacketLength)
        {
            // A part longer than a whole packet would close an empty packet first; empty ones are not kept.
            if (!packet.empty())
                packets.push_back(packet);
            packet.assign(1, p);
            total = p.size;
        }
        else
        {
            packet.push_back(p);
            total += p.size;
        }
    }
    if (!packet.empty())
        packets.push_back(packet);
    return true;
}

void SramSectionFiller::createParts(const String2StructVarHash& vars)
{
    std::vector<SramRealtimeStruct> kept;
    for (SramRealtimeStruct s : m_section.realtimeStructs)
    {
        if (!vars.contains(s.name))
        {
            logBlue("SramSectionFiller::createParts() Struct not found. Struct name = " + s.name);
            continue;
        }
        wxString tooLarge;
        if (!planReads(vars.values().at(s.name), s.address, m_section.maxReadSramLength,
                       m_section.maxVezaPacketLength, s.vezaPacketParts, tooLarge))
            continue;
        kept.push_back(s);
    }
    m_section.realtimeStructs = kept;
}

void SramSectionFiller::createSymbols(const String2StructVarHash& vars)
{
    SymbolTableFiller filler(&m_symbolMgr);
    for (const SramRealtimeStruct& s : m_section.realtimeStructs)
        filler.fillSymbolTable(vars, s.name.BeforeFirst('['), unsigned(s.address));
}
