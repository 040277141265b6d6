#include "tests/support/UserPlacedEcu.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace userplaced {

std::string description()
{
    const std::string path = std::string(QUOR_TEST_SUPPORT_DIR) + "/data/quorDesk-k7-1.1.89.ini";
    std::ifstream in(path, std::ios::binary);
    // A test that stands on a missing fixture fails instead of running on an empty description.
    if (!in)
        throw std::runtime_error("the user-placed description is missing: " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<unsigned char> pageBytes(const Page& page)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(page.size), 0);
    auto at = [&bytes](int offset) -> unsigned char& { return bytes[static_cast<size_t>(offset)]; };
    // A table of rows x columns at `offset` with its two axes behind it (pages 1 and 2).
    auto table = [&](int rows, int columns, int firstCell, int rowStep, int columnStep) {
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                at(row * columns + column) =
                    static_cast<unsigned char>(firstCell + row * rowStep + column * columnStep);
        for (int column = 0; column < columns; ++column)
            at(rows * columns + column) = static_cast<unsigned char>(8 + column * 56 / (columns - 1));
        for (int row = 0; row < rows; ++row)
            at(rows * columns + columns + row) = static_cast<unsigned char>(25 + row * 15);
    };
    switch (page.page)
    {
    case 0:
        for (int column = 0; column < VeColumns; ++column)
            at(RpmBinsOffset + column) = static_cast<unsigned char>(5 + column * 4);
        for (int row = 0; row < VeRows; ++row)
            at(KpaBinsOffset + row) = static_cast<unsigned char>(20 + row * 15);
        for (int row = 0; row < VeRows; ++row)
            for (int column = 0; column < VeColumns; ++column)
                at(VeOffset + row * VeColumns + column) = static_cast<unsigned char>(29 + row * 3 + column);
        break;
    case 1:
        table(12, 12, 120, -5, 3);
        break;
    case 2:
        table(8, 8, 128, -2, 0);
        break;
    case 3: {
        at(0) = 30;                 // cranking below 300 rpm
        at(1) = 0x03, at(2) = 0x20; // 8.00 ms required fuel, high byte first
        at(3) = 10;                 // 1.0 ms injector opening
        for (int i = 0; i < 10; ++i)
        {
            at(4 + i) = static_cast<unsigned char>(40 + i * 12);  // 0 to 108 degrees Celsius
            at(14 + i) = static_cast<unsigned char>(180 - i * 8); // 180 % falling to 108 %
        }
        for (int offset = 24; offset < page.size; ++offset)
            at(offset) = static_cast<unsigned char>(offset);
        break;
    }
    default:
        break;
    }
    return bytes;
}

void loadPages(SimK7Ecu& ecu)
{
    ecu.setFirmwareVersion(Version);
    for (const Page& page : Pages)
        ecu.addPage(page.read, page.write, pageBytes(page));
    ecu.setBurnCommand('B');
}

} // namespace userplaced
