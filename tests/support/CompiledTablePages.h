// CompiledTablePages: the configuration pages of the firmware 1.2.23 description that travel as table packets
// (type 5: the table's id, then its bytes), as the description's [VEZA] section maps them, and a layout
// helper that declares them on a VEZADescriptor.
#pragma once

#include "comm/packets/VEZADescriptor.h"

namespace compiledtest {

struct TablePage
{
    int page;
    const char* name;
    unsigned char id;
    int size;
};

inline const TablePage kTablePages[] = {
    {1, "VEZA_TABLE_H", 10, 48},
    {2, "VEZA_TABLE_VE", 5, 254},
    {3, "VEZA_TABLE_LAMBDA", 6, 80},
    {4, "VEZA_TABLE_IGN", 3, 168},
    {6, "VEZA_TABLE_BOOST_DC", 11, 239},
    {7, "VEZA_TABLE_TEMPERATURE", 13, 224},
    {8, "VEZA_TABLE_A340E", 16, 168},
    {10, "VEZA_TABLE_MAPCORR", 14, 80},
    {11, "VEZA_TABLE_MAT_TPS_RETARD", 18, 80},
    {12, "VEZA_TABLE_ALT_KNOCK", 15, 44},
    {15, "VEZA_TABLE_LAUNCH_RPM", 20, 40},
    {16, "VEZA_TABLE_CONFIG1_EXT", 19, 33},
    {30, "VEZA_TABLE_CONFIG_SHARED", 21, 64},
    {31, "VEZA_TABLE_CONFIG_EEPROM", 30, 176},
};

/// Declares pages 5 and 9 as the two configuration blocks and every table page.
inline void addCompiledPages(VEZADescriptor& layout)
{
    layout.addPage(5, "c", "C", "VEZA_GET_CONFIG_1", 0);
    layout.addPage(9, "d", "D", "VEZA_GET_CONFIG_2", 0);
    for (const TablePage& t : kTablePages)
    {
        layout.addPage(t.page, "t", "T", "VEZA_GET_TABLEDATA", 0);
        layout.addVEZATableToPage(t.page, t.name);
        layout.addVEZATable(t.name, 0, t.size, "t");
    }
}

} // namespace compiledtest
