// VEZADescriptor: the layout of the ECU's configuration memory as the ECU description declares it
// (pages, their numbering on both sides, commands, tables and configuration blocks, realtime reads),
// with the read-command helper and the printer of the description's [SRAM] section.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include <wx/dynarray.h>
#include <wx/string.h>

#include "common/TxData.h"

class VEZAPageDescriptor
{
public:
    VEZAPageDescriptor() = default;
    VEZAPageDescriptor(int id, const wxString& readCommand, const wxString& writeCommand, int type,
                       const wxArrayInt& tables, int eeprom);

    wxArrayInt m_tables;
    wxString m_readCommand;
    wxString m_writeCommand;
    int m_id = 0;
    /// 5 table page, 13 / 14 configuration page, 0 for another type name.
    int m_type = 0;
    int m_ecuPageId = -1;
    int m_eeprom = 0;
};

class VEZATableDescriptor
{
public:
    wxArrayInt m_pages;
    wxString m_idText;
    int m_id = -1;
    int m_offset = -1;
    int m_size = -1;
};

class RealTimePageDesc
{
public:
    wxString m_command;
    int m_kind = 0;
};

class VEZADescriptor
{
public:
    enum PageType
    {
        PAGE_TABLES = 5,
        PAGE_CONFIG_1 = 13,
        PAGE_CONFIG_2 = 14
    };
    enum VezaSensorType
    {
        VEZA_RT_MT_NORMAL = 1,
        VEZA_RT_MT_EXT = 2
    };
    /// Table id of the EEPROM configuration table that EEPROM read answers are packed into.
    static constexpr int VEZA_TABLE_CONFIG_EEPROM = 30;

    VEZADescriptor();
    virtual ~VEZADescriptor();
    VEZADescriptor(const VEZADescriptor&) = delete;
    VEZADescriptor& operator=(const VEZADescriptor&) = delete;

    void addPage(int id, const wxString& readCommand, const wxString& writeCommand, const wxString& typeName,
                 int eeprom);
    void addVEZATable(const wxString& name, int offset, int size, const wxString& idText);
    void addVEZAConfig(const wxString& name, int offset, int size, const wxString& idText);
    /// Assigns a table to a declared page; a page never declared is refused and logged.
    void addVEZATableToPage(int pageId, const wxString& tableName);
    void addQd2EcuId(int pageId, int ecuPageId);
    void addRealTimePage(const wxString& command, const wxString& kindName);
    /// Forgets every page, table, block and realtime read, and the burn command.
    void clear();

    bool isPageExist(int pageId) const;
    int getPageType(int pageId) const;
    wxString getPageReadCommand(int pageId) const;
    wxString getPageWriteCommand(int pageId) const;
    int getEcuPageId(int pageId) const;
    int getQdPageNo(int ecuPageId) const;
    /// 2: all pages; 0: memory pages; 1: EEPROM pages.
    int getPageCount(int which) const;
    /// The index-th memory page in declaration order, -1 outside.
    int getPageNumber(int index) const;
    wxArrayInt getTables(int pageId) const;
    int getPageSize(int pageId) const;
    int getConfigPageSize(int pageId) const;
    int getTablePageSize(int pageId) const;

    static int getTableType(const wxString& name);
    static int getConfigType(const wxString& name);
    int getOffset(int type, int id) const;
    int getSize(int type, int id) const;
    wxArrayInt getPages(int type, int id) const;
    wxString getConfigFileID(int type, int id) const;
    int getVezaTableCount() const { return static_cast<int>(m_tables.size()); }

    wxString getMTReadRealTimeCommand(int kind) const;
    wxString getMTReadRealTimeCommand(const wxString& kindName) const;

    /// Written by the description parser from the section's "burnCommand" line.
    wxString m_burnCommand;

private:
    const VEZAPageDescriptor* page(int pageId) const;
    const VEZATableDescriptor* record(int type, int id) const;
    void setRecord(std::map<int, std::unique_ptr<VEZATableDescriptor>>& records, int id, int offset, int size,
                   const wxString& idText);

    std::map<int, std::unique_ptr<VEZAPageDescriptor>> m_pages;
    std::vector<int> m_pageOrder;
    std::map<int, std::unique_ptr<VEZATableDescriptor>> m_tables;
    std::map<int, std::unique_ptr<VEZATableDescriptor>> m_configs;
    std::map<int, std::unique_ptr<RealTimePageDesc>> m_realtimePages;
    std::map<wxString, int> m_realtimeKinds;
};

/// Bytes of a page's read command.
class VezaDescHelper
{
public:
    /// Null for an empty text or a "0x" number that does not read; a number becomes its low byte, any
    /// other text its characters; mode 2 appends '.'.
    static TxData* getPageReadCommand(wxString text, int mode);
    static TxData* getPageReadCommand(unsigned char prefix, wxString text, int mode);
    static TxData* getPageReadCommand(unsigned char first, unsigned char second, int mode);
};

/// One SRAM read of a realtime packet.
struct SramReadPart
{
    int address = 0;
    int size = 0;
};

struct SramRealtimeStruct
{
    wxString name;
    int refreshRate = 0;
    int address = 0;
    int size = 0;
    /// One inner list per VEZA packet: the SRAM reads that make it up.
    std::vector<std::vector<SramReadPart>> vezaPacketParts;
};

/// The [SRAM] section of the ECU description.
struct SramSection
{
    bool readRealtimeEnabled = false;
    int maxVezaPacketLength = 0;
    int maxReadSramLength = 0;
    int maxReadSramTryCunt = 0;
    std::vector<SramRealtimeStruct> realtimeStructs;
};

class SramSectionPrinter
{
public:
    static wxString print(const SramSection& section);
    static wxString printRtStruct(const SramRealtimeStruct& rtStruct);
    static wxString printReadPart(const SramReadPart& part);
};
