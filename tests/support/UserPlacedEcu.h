// The simulated k7 of firmware 1.1.89 with the pages of a description a user places in the settings folder
// (tests/support/data/quorDesk-k7-1.1.89.ini), which the program meets without any firmware header: pages
// 0 to 3 on the MegaTune side, the VE table on page 0 after its engine-speed and load axes.
#pragma once

#include "tests/support/SimK7Ecu.h"

#include <string>
#include <vector>

namespace userplaced {

constexpr const char* Version = "1.1.89";
/// Where the program finds the description: the settings folder's config folder, under this name.
constexpr const char* DescriptionFile = "config/quorDesk-k7-1.1.89.ini";

/// One page of the description, with its MegaTune-side commands and its size; the ECU numbers the pages
/// as the description does (0 to 3), and holds them in that order.
struct Page
{
    int page;
    unsigned char read;
    unsigned char write;
    int size;
};
constexpr Page Pages[] = {{0, 'v', 'V', 224}, {1, 'g', 'G', 168}, {2, 'l', 'L', 80}, {3, 'c', 'C', 39}};

/// Page 0's layout: 16 engine-speed bins at 0, 12 load bins at 16, the VE table (12 rows of 16 cells) at 32.
constexpr int VePage = 0;
constexpr int RpmBinsOffset = 0;
constexpr int KpaBinsOffset = 16;
constexpr int VeOffset = 32;
constexpr int VeColumns = 16;
constexpr int VeRows = 12;

/// The description's text, as the fixture file holds it.
std::string description();

/// The bytes of one page as the ECU first holds them: rising axes, a VE table rising with load and
/// engine speed (29 + 3 per row + 1 per cell), advance falling with load, lambda about its middle and the
/// injection settings of a small engine.
std::vector<unsigned char> pageBytes(const Page& page);

/// The ECU runs firmware 1.1.89 with the description's pages, burnt with 'B'; it stays on the MegaTune
/// side, as every k7 before firmware 1.1.98.
void loadPages(SimK7Ecu& ecu);

} // namespace userplaced
