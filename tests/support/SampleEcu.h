// The simulated ECU with the sample description's pages, as the program's own start meets it, and with the
// pages of the k7's firmware 1.2.23 that the first start's description reads.
#pragma once

#include "tests/support/SimK7Ecu.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

/// The sample description's pages in the ECU's order, each read with its own command: the VE page (14 rows
/// of 16 cells, then 16 engine-speed bins in hundreds of rpm and 14 pressure bins in kPa), the lambda page
/// (8 x 8, then 8 + 8 bins) and the ignition page (12 x 12, then 12 + 12 bins).
struct SamplePage
{
    unsigned char read;
    unsigned char write;
    int rows;
    int columns;
};
constexpr SamplePage SamplePages[] = {{'r', 'w', 14, 16}, {'l', 'L', 8, 8}, {'i', 'I', 12, 12}};

inline std::vector<unsigned char> samplePage(const SamplePage& layout)
{
    std::vector<unsigned char> page;
    for (int row = 0; row < layout.rows; ++row)
        for (int column = 0; column < layout.columns; ++column)
            page.push_back(static_cast<unsigned char>(40 + row * 3 + column));
    for (int column = 0; column < layout.columns; ++column)
        page.push_back(static_cast<unsigned char>(5 + column * 4));
    for (int row = 0; row < layout.rows; ++row)
        page.push_back(static_cast<unsigned char>(20 + row * 12));
    return page;
}

/// The boost page of the sample description (239 bytes, read with 't', written with 'T'): the boost valve's
/// reference duty, 8 targets of 8 engine speeds at byte 80 (255 is 100 %), the target axis in 4 kPa steps
/// (100 to 240 kPa) at 144 and the engine-speed axis in hundreds of rpm (2000 to 7000) at 176; the bytes
/// the sample does not read stay 0.
inline std::vector<unsigned char> sampleBoostPage()
{
    std::vector<unsigned char> page(239, 0);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            page[80 + row * 8 + column] = static_cast<unsigned char>(120 + row * 10 - column * 8);
    const unsigned char rpm[] = {20, 25, 30, 35, 40, 50, 60, 70};
    for (int i = 0; i < 8; ++i)
    {
        page[144 + i] = static_cast<unsigned char>(25 + 5 * i);
        page[176 + i] = rpm[i];
    }
    return page;
}

/// The ECU holds the sample description's pages (the table pages, then the boost page) and burns them with
/// 'B'.
inline void loadSamplePages(SimK7Ecu& ecu)
{
    for (const SamplePage& layout : SamplePages)
        ecu.addPage(layout.read, layout.write, samplePage(layout));
    ecu.addPage('t', 'T', sampleBoostPage());
    ecu.setBurnCommand('B');
}

/// A page of firmware 1.2.23 as its description declares it: the program's page id, the commands of the
/// MegaTune side and the size. The ECU numbers its pages from 0 in this order (the description's
/// "qd_2_ecu_id" lines), in trigger-frame mode too.
struct K7Page
{
    int page;
    unsigned char read;
    unsigned char write;
    int size;
};
constexpr K7Page K7Pages1223[] = {
    {1, 'h', 'H', 48},  {2, 'v', 'V', 254},  {3, 'l', 'L', 80},  {4, 'i', 'I', 168},
    {6, 'b', 'B', 239}, {7, 'm', 'M', 224},  {8, 'a', 'A', 168}, {10, 'p', 'P', 80},
    {11, 'r', 'R', 80}, {12, 'k', 'K', 44},  {15, 'n', 'N', 40}, {16, 'x', 'X', 33},
    {30, 's', 'S', 64}, {31, 'e', 'E', 176}, {5, 'c', 'C', 255}, {9, 'd', 'D', 255}};

/// The ECU page id of firmware 1.2.23's page 30, and the EEPROM byte where the same page lies: the program
/// reads and writes page 30 there.
constexpr size_t K7SharedPage1223 = 12;
constexpr size_t K7SharedEepromBase1223 = 192;

/// The ECU page id of firmware 1.2.23's fuel (VE) page: 14 load rows of 16 cells from byte 0, then 16
/// engine-speed bins in hundreds of rpm at 224 and 14 load bins at 240.
constexpr size_t K7VePage1223 = 1;

/// The bytes of one page of firmware 1.2.23: the VE, lambda target and ignition pages carry their table
/// over rising engine-speed and load axes (VE rising with load, lambda about its middle, advance falling
/// with load); the outputs drive one thing each; the extended configuration page carries no prohibit code;
/// the shared page 30 holds a pattern; every other byte is 0.
inline std::vector<unsigned char> k7Page1223(const K7Page& layout)
{
    std::vector<unsigned char> page(static_cast<size_t>(layout.size), 0);
    auto table = [&page](int rows, int columns, int firstCell, int rowStep, int columnStep) {
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                page[size_t(row * columns + column)] =
                    static_cast<unsigned char>(firstCell + row * rowStep + column * columnStep);
        for (int column = 0; column < columns; ++column)
            page[size_t(rows * columns + column)] =
                static_cast<unsigned char>(8 + column * 62 / (columns - 1));
        for (int row = 0; row < rows; ++row)
            page[size_t(rows * columns + columns + row)] = static_cast<unsigned char>(20 + row * 10);
    };
    switch (layout.page)
    {
    case 2:
        table(14, 16, 35, 4, 1);
        break;
    case 3:
        table(8, 8, 128, -2, 0);
        break;
    case 4:
        table(12, 12, 100, -5, 4);
        break;
    case 5:
        // The outputs, each a channel times 16 plus its output type (2 an auxiliary low side, 15 off): the
        // fuel pump (byte 203) on auxiliary output 0, the fan (73) on auxiliary output 1, boost control (239)
        // and the exhaust camshaft (241) off, as the sample log's configuration has them. With every byte
        // 0 each would be injector output 0, all on one pin.
        page[203] = 0 * 16 + 2;
        page[73] = 1 * 16 + 2;
        page[239] = 15;
        page[241] = 15;
        break;
    case 9:
        // The intake camshaft control (byte 116) is off.
        page[116] = 15;
        break;
    case 16:
        // No prohibit code (bytes 1 and 2): the injector and ignition outputs are enabled.
        page[1] = page[2] = 0xFF;
        break;
    case 30:
        // The shared page (SRAM page 12 and the EEPROM from byte 192) holds bytes of its own, so that a read
        // that never reached it cannot pass for one that did: 4A 4D 50 53 ... (0x7D and 0x7E among them).
        for (size_t i = 0; i < page.size(); ++i)
            page[i] = static_cast<unsigned char>(0x4A + 3 * i);
        break;
    default:
        break;
    }
    return page;
}

/// The ECU runs firmware 1.2.23 with its pages: from 1.1.98 on the program talks to it in trigger frames.
/// `edit`, when given, changes a page's bytes (by its page number) before the ECU holds them.
inline void loadK7Pages1223(SimK7Ecu& ecu,
                            const std::function<void(int page, std::vector<unsigned char>& bytes)>& edit = {})
{
    ecu.setFirmwareVersion("1.2.23");
    std::vector<unsigned char> eeprom(256, 0xFF);
    for (const K7Page& layout : K7Pages1223)
    {
        std::vector<unsigned char> bytes = k7Page1223(layout);
        if (edit)
            edit(layout.page, bytes);
        ecu.addPage(layout.read, layout.write, bytes);
        // Trigger-frame mode reads and writes page 30 as the EEPROM's block from byte 192.
        if (layout.page == 30)
            std::copy(bytes.begin(), bytes.end(), eeprom.begin() + 192);
    }
    ecu.setEeprom(eeprom);
    // Its first status byte stays clear: among its flags is the config switch (bit 3), on table A, whose
    // every change makes the program read all pages again.
    ecu.setRealtimeByte(47, 0);
    // The realtime record of that firmware: 75 bytes, then the CRC on the MegaTune side.
    ecu.setRealtimeLength(77);
}
