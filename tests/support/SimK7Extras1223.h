// What the simulated k7 of firmware 1.2.23 serves beside its pages, as `make sim-ecu` runs it: the
// configuration dump of its Man-mode menu made from the pages as they stand ("mcd": the configuration
// blocks by the names of the firmware's header global.h, "mct": its small tables and its EEPROM block) and
// an SD card holding two logs, reached over trigger frames and through the menu.
#pragma once

#include "tests/support/SampleEcu.h"
#include "tests/support/SimSdCard.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

struct SimK7Extras1223
{
    /// Written by the running firmware: its header carries the firmware's packed word of 1.2.23.
    SimSdCard card{3, 1303};
    SimSdCardMenu menu{card};
};

namespace simk7extras {
/// One byte the dump names: the page's index in the ECU's order, its offset and its name.
struct NamedByte
{
    size_t page;
    size_t offset;
    std::string name;
};

inline size_t pageIndex1223(int page)
{
    for (size_t i = 0; i < std::size(K7Pages1223); ++i)
        if (K7Pages1223[i].page == page)
            return i;
    return 0;
}

/// The bytes of the three configuration structs of the header, in their order: config_t is page 5,
/// config_ext_t page 9, config_shared_t page 16; a two-byte member names its bytes name[0] and name[1].
inline std::vector<NamedByte> headerBytes(const std::string& headerPath)
{
    std::vector<NamedByte> bytes;
    std::ifstream in(headerPath);
    std::string line;
    int page = -1;
    size_t offset = 0;
    while (std::getline(in, line))
    {
        if (line.rfind("struct ", 0) == 0)
        {
            page = line.rfind("struct config_t ", 0) == 0          ? 5
                   : line.rfind("struct config_ext_t ", 0) == 0    ? 9
                   : line.rfind("struct config_shared_t ", 0) == 0 ? 16
                                                                   : -1;
            offset = 0;
            continue;
        }
        if (page < 0 || line.rfind("};", 0) == 0)
        {
            page = -1;
            continue;
        }
        char type[16] = {0}, name[128] = {0};
        if (std::sscanf(line.c_str(), " %15s %127[A-Za-z0-9_];", type, name) != 2)
            continue;
        const std::string kind = type;
        const size_t size = kind == "uint16_t" || kind == "int16_t" ? 2 : 1;
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(
                {pageIndex1223(page), offset + i,
                 size == 1 ? std::string(name) : std::string(name) + "[" + std::to_string(i) + "]"});
        offset += size;
    }
    return bytes;
}

inline std::string hexByte(unsigned char value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}
} // namespace simk7extras

/// Serves the dump (named from the header at `headerPath`) and the card with a log of block records and
/// a trigger-frame log.
inline void serveK7Extras1223(SimK7Ecu& ecu, SimK7Extras1223& extras, const std::string& headerPath)
{
    using namespace simk7extras;
    const std::vector<NamedByte> named = headerBytes(headerPath);
    const size_t tables = pageIndex1223(1), eeprom = pageIndex1223(30);
    ecu.setConfigDumpMaker(
        [named, tables, eeprom](const std::vector<const std::vector<unsigned char>*>& ram, bool mct) {
            auto byteOf = [&ram](size_t page, size_t offset) -> unsigned char {
                return page < ram.size() && offset < ram[page]->size() ? (*ram[page])[offset] : 0;
            };
            std::vector<std::string> lines;
            if (!mct)
            {
                lines.push_back("#Version: 1.2.23");
                for (const NamedByte& byte : named)
                    lines.push_back(byte.name + "=" + hexByte(byteOf(byte.page, byte.offset)));
                return lines;
            }
            // The six small tables of page 1, eight bytes each, then the EEPROM block.
            for (size_t row = 0; row < 6; ++row)
            {
                std::string line = "h[" + std::to_string(row) + "]=";
                for (size_t column = 0; column < 8; ++column)
                    line += (column ? " " : "") + hexByte(byteOf(tables, row * 8 + column));
                lines.push_back(line);
            }
            std::string line = "eeprom_area[0]=";
            for (size_t i = 0; i < 64; ++i)
                line += hexByte(byteOf(eeprom, i)) + " ";
            lines.push_back(line);
            // The other pages (the big tables with their axes, the outputs) as the configuration text's
            // page lines: sixteen bytes a line, each named by its page and first offset in hex. The
            // alternative knock table (page 12) is the knock control's own and is not dumped.
            for (size_t index = 0; index < std::size(K7Pages1223); ++index)
            {
                const int page = K7Pages1223[index].page;
                if (page == 1 || page == 5 || page == 9 || page == 12 || page == 16 || page == 30)
                    continue;
                const size_t size = static_cast<size_t>(K7Pages1223[index].size);
                for (size_t from = 0; from < size; from += 16)
                {
                    char name[32];
                    std::snprintf(name, sizeof name, "page%d[%zX]=", page, from);
                    std::string row = name;
                    for (size_t i = from; i < std::min(size, from + 16); ++i)
                        row += (i > from ? " " : "") + hexByte(byteOf(index, i));
                    lines.push_back(row);
                }
            }
            return lines;
        });
    extras.card.addBlockLog(40, 69, 0, 1303, 4242);
    extras.card.addTriggerLog(60, 1303, 4242);
    ecu.setSdCard(&extras.menu);
    ecu.setTriggerFrameSdCard(&extras.card);
}
