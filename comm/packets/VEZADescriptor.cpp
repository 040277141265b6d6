/*
 * Holds the memory layout of an ECU as maps of pages, tables, configuration blocks and real-time
 * commands, filled by the add methods and read back by the getters. A page must be added before
 * tables or an ECU page id are attached to it, while table and configuration records may come
 * before or after the pages that use them. Lookups of something undeclared give -1, 0 or an empty
 * value rather than failing. VezaDescHelper turns command texts into bytes to send, and
 * SramSectionPrinter writes the SRAM settings as indented text.
 */
#include "comm/packets/VEZADescriptor.h"

#include "common/Logger.h"

namespace {
struct NamedId
{
    const char* name;
    int id;
};

// These ids are the keys of m_tables and the values getTables() returns. They have gaps, so an id
// is not an index into this array.
const NamedId kTableNames[] = {
    {"VEZA_TABLE_RPM", 1},
    {"VEZA_TABLE_KPA", 2},
    {"VEZA_TABLE_IGN", 3},
    {"VEZA_TABLE_EGOC", 4},
    {"VEZA_TABLE_VE", 5},
    {"VEZA_TABLE_LAMBDA", 6},
    {"VEZA_TABLE_CONFIG1", 7},
    {"VEZA_TABLE_CONFIG2", 8},
    {"VEZA_TABLE_H", 10},
    {"VEZA_TABLE_BOOST_DC", 11},
    {"VEZA_TABLE_BOOST_TPS", 12},
    {"VEZA_TABLE_TEMPERATURE", 13},
    {"VEZA_TABLE_MAPCORR", 14},
    {"VEZA_TABLE_ALT_KNOCK", 15},
    {"VEZA_TABLE_A340E", 16},
    {"VEZA_TABLE_VVTI", 17},
    {"VEZA_TABLE_MAT_TPS_RETARD", 18},
    {"VEZA_TABLE_CONFIG1_EXT", 19},
    {"VEZA_TABLE_LAUNCH_RPM", 20},
    {"VEZA_TABLE_CONFIG_SHARED", 21},
    {"VEZA_TABLE_CONFIG_EEPROM", 30},
};

wxString tabs(int count)
{
    return wxString('\t', count);
}
} // namespace

VEZAPageDescriptor::VEZAPageDescriptor(int id, const wxString& readCommand, const wxString& writeCommand,
                                       int type, const wxArrayInt& tables, int eeprom)
    : m_tables(tables), m_readCommand(readCommand), m_writeCommand(writeCommand), m_id(id), m_type(type),
      m_eeprom(eeprom)
{
}

// Registers the kind names that addRealTimePage() and the by-name getMTReadRealTimeCommand()
// accept; a name absent here is logged and refused.
VEZADescriptor::VEZADescriptor()
{
    m_realtimeKinds["VEZA_RT_MT_NORMAL"] = VEZA_RT_MT_NORMAL;
    m_realtimeKinds["VEZA_RT_MT_EXT"] = VEZA_RT_MT_EXT;
}

VEZADescriptor::~VEZADescriptor() = default;

// Compares without regard to case and returns -1 for an unknown name, which the callers take as a
// reason to ignore the entry.
int VEZADescriptor::getTableType(const wxString& name)
{
    for (const NamedId& table : kTableNames)
        if (name.CmpNoCase(table.name) == 0)
            return table.id;
    return -1;
}

// The value returned serves both as the page type and as the key of the block in m_configs.
int VEZADescriptor::getConfigType(const wxString& name)
{
    if (name.CmpNoCase("VEZA_GET_CONFIG_1") == 0)
        return PAGE_CONFIG_1;
    if (name.CmpNoCase("VEZA_GET_CONFIG_2") == 0)
        return PAGE_CONFIG_2;
    return -1;
}

// Adding an id a second time replaces the whole page record, so tables and an ECU page id attached
// to the earlier one are lost and have to be added again.
void VEZADescriptor::addPage(int id, const wxString& readCommand, const wxString& writeCommand,
                             const wxString& typeName, int eeprom)
{
    auto record = std::make_unique<VEZAPageDescriptor>();
    record->m_id = id;
    record->m_readCommand = readCommand;
    record->m_writeCommand = writeCommand;
    record->m_eeprom = eeprom;
    // Declaration order is kept separately for getPageNumber(). Only pages with eeprom 0 enter it,
    // and an id declared twice keeps its first place.
    if (eeprom == 0 && std::find(m_pageOrder.begin(), m_pageOrder.end(), id) == m_pageOrder.end())
        m_pageOrder.push_back(id);
    if (typeName.CmpNoCase("VEZA_GET_TABLEDATA") == 0)
    {
        record->m_type = PAGE_TABLES;
    }
    else if (const int config = getConfigType(typeName); config > 0)
    {
        record->m_type = config;
        // The block may not have been described yet. An empty record is made to hold the page id,
        // and addVEZAConfig() later fills in offset and size without touching that list.
        std::unique_ptr<VEZATableDescriptor>& block = m_configs[config];
        if (!block)
            block = std::make_unique<VEZATableDescriptor>();
        block->m_pages.Add(id);
    }
    m_pages[id] = std::move(record);
}

// Updates an existing record in place instead of replacing it, because its m_pages may already
// have been filled by addPage() or addVEZATableToPage().
void VEZADescriptor::setRecord(std::map<int, std::unique_ptr<VEZATableDescriptor>>& records, int id,
                               int offset, int size, const wxString& idText)
{
    std::unique_ptr<VEZATableDescriptor>& record = records[id];
    if (!record)
        record = std::make_unique<VEZATableDescriptor>();
    record->m_id = id;
    record->m_offset = offset;
    record->m_size = size;
    record->m_idText = idText;
}

void VEZADescriptor::addVEZATable(const wxString& name, int offset, int size, const wxString& idText)
{
    const int id = getTableType(name);
    if (id >= 0)
        setRecord(m_tables, id, offset, size, idText);
}

void VEZADescriptor::addVEZAConfig(const wxString& name, int offset, int size, const wxString& idText)
{
    const int type = getConfigType(name);
    if (type >= 0)
        setRecord(m_configs, type, offset, size, idText);
}

// Links page and table in both directions: the page's list feeds getTables() and
// getTablePageSize(), the table's list feeds getPages(). Both have to be updated together.
void VEZADescriptor::addVEZATableToPage(int pageId, const wxString& tableName)
{
    Logger::log(LOG_MESSAGE, wxString::Format("pageNo: %d", pageId) + ", table: " + tableName);
    const int id = getTableType(tableName);
    if (id < 0)
        return;
    const auto page = m_pages.find(pageId);
    if (page == m_pages.end())
    {
        // Only a declared page gets tables; an entry made up here would be a page without commands.
        Logger::log(LOG_WARNING, wxString::Format("Page not found! ( id = %d )", pageId));
        return;
    }
    page->second->m_tables.Add(id);
    // A table can be assigned to a page before addVEZATable() describes it; the record made here
    // keeps the link until then.
    std::unique_ptr<VEZATableDescriptor>& record = m_tables[id];
    if (!record)
        record = std::make_unique<VEZATableDescriptor>();
    record->m_pages.Add(pageId);
}

// Stores the id that TriggerFrameFactory::createSramAddress() puts into the low byte of an SRAM
// address. The page has to exist already, otherwise the id is dropped with a log entry.
void VEZADescriptor::addQd2EcuId(int pageId, int ecuPageId)
{
    const auto page = m_pages.find(pageId);
    if (page == m_pages.end())
    {
        Logger::log(LOG_MESSAGE, wxString::Format("Page not found! ( id = %d )", pageId));
        return;
    }
    page->second->m_ecuPageId = ecuPageId;
}

void VEZADescriptor::addRealTimePage(const wxString& command, const wxString& kindName)
{
    const auto kind = m_realtimeKinds.find(kindName);
    if (kind == m_realtimeKinds.end())
    {
        Logger::log(LOG_ERROR,
                    "VEZADescriptor::addRealTimePage() - VezaSensorType not found for ->" + kindName + "<-");
        return;
    }
    auto record = std::make_unique<RealTimePageDesc>();
    record->m_command = command;
    record->m_kind = kind->second;
    // One command is kept per kind, so a later one replaces an earlier one.
    m_realtimePages[kind->second] = std::move(record);
}

// Empties the layout for a refill but leaves m_realtimeKinds, which only the constructor fills.
// Pointers obtained from page() or record() dangle afterwards.
void VEZADescriptor::clear()
{
    m_pages.clear();
    m_pageOrder.clear();
    m_tables.clear();
    m_configs.clear();
    m_burnCommand.clear();
    m_realtimePages.clear();
}

// The record stays owned by the map; the pointer holds until the page is added again or clear()
// runs.
const VEZAPageDescriptor* VEZADescriptor::page(int pageId) const
{
    const auto it = m_pages.find(pageId);
    return it == m_pages.end() ? nullptr : it->second.get();
}

// Both configuration types share one map keyed by the type itself, so a configuration block is
// looked up with the same value twice, as in record(PAGE_CONFIG_1, PAGE_CONFIG_1). A type that is
// neither a table nor a configuration gives null.
const VEZATableDescriptor* VEZADescriptor::record(int type, int id) const
{
    const std::map<int, std::unique_ptr<VEZATableDescriptor>>* records =
        type == PAGE_TABLES                                ? &m_tables
        : (type == PAGE_CONFIG_1 || type == PAGE_CONFIG_2) ? &m_configs
                                                           : nullptr;
    if (!records)
        return nullptr;
    const auto it = records->find(id);
    return it == records->end() ? nullptr : it->second.get();
}

bool VEZADescriptor::isPageExist(int pageId) const
{
    return page(pageId) != nullptr;
}

int VEZADescriptor::getPageType(int pageId) const
{
    const VEZAPageDescriptor* p = page(pageId);
    return p ? p->m_type : -1;
}

wxString VEZADescriptor::getPageReadCommand(int pageId) const
{
    const VEZAPageDescriptor* p = page(pageId);
    return p ? p->m_readCommand : wxString();
}

wxString VEZADescriptor::getPageWriteCommand(int pageId) const
{
    const VEZAPageDescriptor* p = page(pageId);
    return p ? p->m_writeCommand : wxString();
}

int VEZADescriptor::getEcuPageId(int pageId) const
{
    const VEZAPageDescriptor* p = page(pageId);
    return p ? p->m_ecuPageId : -1;
}

// Reverse of getEcuPageId(), found by a linear search; if several pages carry the same ECU page
// id, the first one met is returned.
int VEZADescriptor::getQdPageNo(int ecuPageId) const
{
    for (const auto& entry : m_pages)
        if (entry.second->m_ecuPageId == ecuPageId)
            return entry.first;
    return -1;
}

// Counts pages whose m_eeprom equals the argument, or all pages for 2. With pages marked 0, 0 and
// 1, the arguments 0, 1 and 2 give 2, 1 and 3.
int VEZADescriptor::getPageCount(int which) const
{
    if (which == 2)
        return static_cast<int>(m_pages.size());
    int count = 0;
    for (const auto& entry : m_pages)
        count += entry.second->m_eeprom == which;
    return count;
}

// Takes a position in declaration order, not a page id, and returns -1 outside the list.
int VEZADescriptor::getPageNumber(int index) const
{
    return index >= 0 && index < static_cast<int>(m_pageOrder.size()) ? m_pageOrder[index] : -1;
}

wxArrayInt VEZADescriptor::getTables(int pageId) const
{
    const VEZAPageDescriptor* p = page(pageId);
    return p ? p->m_tables : wxArrayInt();
}

int VEZADescriptor::getPageSize(int pageId) const
{
    const VEZAPageDescriptor* p = page(pageId);
    if (!p)
    {
        Logger::log(LOG_MESSAGE, wxString::Format("INVALID PAGETYPE - pageNo: %d", pageId));
        return 0;
    }
    // A configuration page is as large as its block, whose type is also its id; other pages are
    // sized by adding up their tables.
    if (p->m_type == PAGE_CONFIG_1 || p->m_type == PAGE_CONFIG_2)
        return getSize(p->m_type, p->m_type);
    return getTablePageSize(pageId);
}

// Unlike getPageSize(), gives 0 without logging for an unknown page and for a page that is not a
// configuration page.
int VEZADescriptor::getConfigPageSize(int pageId) const
{
    const VEZAPageDescriptor* p = page(pageId);
    if (!p || (p->m_type != PAGE_CONFIG_1 && p->m_type != PAGE_CONFIG_2))
        return 0;
    const VEZATableDescriptor* block = record(p->m_type, p->m_type);
    return block ? block->m_size : 0;
}

int VEZADescriptor::getTablePageSize(int pageId) const
{
    const VEZAPageDescriptor* p = page(pageId);
    int total = 0;
    // Tables without a positive size add nothing, so a table still undescribed cannot lower the
    // sum: sizes 32, 256 and -1 give 288.
    if (p)
        for (int id : p->m_tables)
            if (const VEZATableDescriptor* table = record(PAGE_TABLES, id); table && table->m_size > 0)
                total += table->m_size;
    return total;
}

// The -1 for a missing record keeps it apart from offset 0, which is a valid position.
int VEZADescriptor::getOffset(int type, int id) const
{
    const VEZATableDescriptor* r = record(type, id);
    return r ? r->m_offset : -1;
}

int VEZADescriptor::getSize(int type, int id) const
{
    const VEZATableDescriptor* r = record(type, id);
    return r ? r->m_size : -1;
}

wxArrayInt VEZADescriptor::getPages(int type, int id) const
{
    const VEZATableDescriptor* r = record(type, id);
    return r ? r->m_pages : wxArrayInt();
}

wxString VEZADescriptor::getConfigFileID(int type, int id) const
{
    const VEZATableDescriptor* r = record(type, id);
    return r ? r->m_idText : wxString();
}

wxString VEZADescriptor::getMTReadRealTimeCommand(int kind) const
{
    const auto it = m_realtimePages.find(kind);
    return it == m_realtimePages.end() ? wxString() : it->second->m_command;
}

// Resolves the name to a kind and defers to the overload above. An unknown name is logged, while a
// known kind without a command just gives an empty string.
wxString VEZADescriptor::getMTReadRealTimeCommand(const wxString& kindName) const
{
    const auto kind = m_realtimeKinds.find(kindName);
    if (kind == m_realtimeKinds.end())
    {
        Logger::log(LOG_ERROR,
                    "VEZADescriptor::getMTReadRealTimeCommand() - VezaSensorType not found for ->" +
                        kindName + "<-");
        return wxString();
    }
    return getMTReadRealTimeCommand(kind->second);
}

// Returns a new TxData that the caller must delete, or null for an empty text or an unreadable hex
// number.
TxData* VezaDescHelper::getPageReadCommand(wxString text, int mode)
{
    if (text.empty())
        return nullptr;
    std::vector<unsigned char> bytes;
    if (text.StartsWith("0x") || text.StartsWith("0X"))
    {
        unsigned long value = 0;
        if (!text.ToULong(&value, 0))
            return nullptr;
        // A hex text stands for a single byte, the low one: "0x72" gives 0x72, followed by '.' in
        // mode 2.
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    }
    else
    {
        // Latin-1 keeps each character up to 0xFF as one byte of the same value, where UTF-8 would
        // turn those above 0x7F into two.
        const wxCharBuffer chars = text.mb_str(wxConvISO8859_1);
        bytes.assign(chars.data(), chars.data() + chars.length());
    }
    if (mode == 2)
        bytes.push_back('.');
    return new TxData(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

// Puts one byte in front of the converted text: prefix 0x61 with "0x05" in mode 2 gives 61 05 2E.
// Null is passed on, so a bare prefix is never returned; the intermediate TxData is freed here.
TxData* VezaDescHelper::getPageReadCommand(unsigned char prefix, wxString text, int mode)
{
    TxData* rest = getPageReadCommand(text, mode);
    if (!rest)
        return nullptr;
    std::vector<unsigned char> bytes;
    bytes.reserve(rest->size + 1);
    bytes.push_back(prefix);
    for (unsigned int i = 0; i < rest->size; ++i)
        bytes.push_back(rest->data[i]);
    delete rest;
    return new TxData(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

TxData* VezaDescHelper::getPageReadCommand(unsigned char first, unsigned char second, int mode)
{
    const unsigned char bytes[] = {first, second, '.'};
    // The '.' is always in the array, but the length includes it only in mode 2.
    return new TxData(bytes, mode == 2 ? 3u : 2u);
}

wxString SramSectionPrinter::print(const SramSection& section)
{
    wxString text = "[SRAM]\n";
    text << tabs(1) << wxString::Format("readRealtimeEnabled = %d\n", section.readRealtimeEnabled ? 1 : 0);
    text << tabs(1) << wxString::Format("maxVezaPacketLength = %d\n", section.maxVezaPacketLength);
    text << tabs(1) << wxString::Format("maxReadSramLength = %d\n", section.maxReadSramLength);
    text << tabs(1) << wxString::Format("maxReadSramTryCunt = %d\n", section.maxReadSramTryCunt);
    text << tabs(1)
         << wxString::Format("SramRealtimeStructCount = %d\n",
                             static_cast<int>(section.realtimeStructs.size()));
    for (const SramRealtimeStruct& rtStruct : section.realtimeStructs)
        text << printRtStruct(rtStruct);
    return text;
}

// Each list is preceded by its element count and printed one tab deeper than that count. Addresses
// are hexadecimal without a 0x prefix, sizes decimal.
wxString SramSectionPrinter::printRtStruct(const SramRealtimeStruct& rtStruct)
{
    wxString text = tabs(2) + "name = " + rtStruct.name + "\n";
    text << tabs(3) << wxString::Format("refreshRate = %d\n", rtStruct.refreshRate);
    text << tabs(3) << wxString::Format("address = %04X\n", rtStruct.address);
    text << tabs(3) << wxString::Format("size = %d\n", rtStruct.size);
    text << tabs(3)
         << wxString::Format("vezaPacketParts = %d\n", static_cast<int>(rtStruct.vezaPacketParts.size()));
    for (const std::vector<SramReadPart>& parts : rtStruct.vezaPacketParts)
    {
        text << tabs(4) << wxString::Format("sramReadParts = %d\n", static_cast<int>(parts.size()));
        for (const SramReadPart& part : parts)
            text << printReadPart(part);
    }
    return text;
}

// Address 255 with size 16 prints as "address = 00FF, size = 16".
wxString SramSectionPrinter::printReadPart(const SramReadPart& part)
{
    return tabs(5) + wxString::Format("address = %04X, size = %d\n", part.address, part.size);
}
