// The simulated ECU with the sample description's pages, as the program's own start meets it.
#pragma once

#include "tests/support/SimK7Ecu.h"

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

