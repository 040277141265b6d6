// The rpm curve file: values stepped one per refresh, rows that do not match the header, and files that
// are refused with their line.
#include "audio/RpmFromFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {
TEST(RpmFromFile, StepsOneValuePerRefreshAndStaysAtTheLast)
{
    TempDir dir;
    std::vector<int> played;
    RpmFromFile player([&played](int rpm) { played.push_back(rpm); });
    // Fractions are cut, so 1250.9 becomes 1250. Tabs at either end of the last row make no cells,
    // which leaves 1000 as its second cell.
    ASSERT_TRUE(
        player.load(dir.write("curve.csv", "title\ntime\trpm\n0\t800\n1\t1250.9\n2\t\t900\n\t3\t1000\t\n")))
        << player.error();
    EXPECT_EQ(player.values(), (std::vector<int>{800, 1250, 900, 1000})); // "2<tab><tab>900" has two cells
    // Five refreshes meet four values: the fifth must not call the callback again.
    for (int i = 0; i < 5; ++i)
        player.refresh();
    EXPECT_EQ(played, (std::vector<int>{800, 1250, 900, 1000}));
    player.rewind();
    player.refresh();
    EXPECT_EQ(played.back(), 800);
}

TEST(RpmFromFile, ABlankCellShortensItsRowUnderAThreeColumnHeader)
{
    TempDir dir;
    RpmFromFile player(nullptr);
    // The rpm column is the third here. Two tabs in a row separate only two cells, so the first
    // row has no rpm cell and is dropped, not read as 900 or 0.
    ASSERT_TRUE(player.load(dir.write("curve.csv", "t\na\tb\trpm\n2\t\t900\n1\t2\t950\n")));
    EXPECT_EQ(player.values(), (std::vector<int>{950}));
}

TEST(RpmFromFile, BytesThatAreNoCharacterAreReadAsFarAsTheyFormANumberAndNamedInTheRefusal)
{
    // F4 93 8B 9B decodes to a code beyond U+10FFFF, which no encoding can take back.
    TempDir dir;
    RpmFromFile player(nullptr);
    // The header's leading tab makes no cell, so rpm is the first column. "rp" holds no number and
    // gives 0; 900 is read up to the bytes that follow it.
    ASSERT_TRUE(player.load(dir.write("curve.csv", "\n\trpm\n\trp\n900\xf4\x93\x8b\x9b\n")))
        << player.error();
    EXPECT_EQ(player.values(), (std::vector<int>{0, 900}));
    // The number itself is out of range here, and the message must still name the line although
    // the cell cannot be converted.
    EXPECT_FALSE(player.load(dir.write("curve.csv", "\n\trpm\n70000\xf4\x93\x8b\x9b\n")));
    EXPECT_NE(player.error().Find("Line 3"), wxNOT_FOUND) << player.error();
}

TEST(RpmFromFile, RefusedFilesNameTheirLine)
{
    TempDir dir;
    RpmFromFile player(nullptr);
    const struct
    {
        std::string bytes;
        const char* says;
    } cases[] = {
        {"t\ntime\trpm\n0\t800\n1\t70000\n", "Line 4"}, // would wrap to 4464
        {"t\ntime\trpm\n0\t-5\n", "Line 3"},
        {"t\ntime\tspeed\n0\t800\n", "no \"rpm\" column"},
        {"t\n", "no line of column names"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(player.load(dir.write("bad.csv", c.bytes))) << c.bytes;
        EXPECT_NE(player.error().Find(c.says), wxNOT_FOUND) << player.error();
        EXPECT_TRUE(player.values().empty());
    }
    std::string wide = "t\ntime\trpm\n";
    for (int i = 0; i < 1001; ++i)
        wide += "1\t";
    EXPECT_FALSE(player.load(dir.write("wide.csv", wide + "\n")));
    EXPECT_NE(player.error().Find("Line 3"), wxNOT_FOUND);
    std::string tall = "t\ntime\trpm\n";
    // One row more than the limit named in the message.
    for (int i = 0; i < 100001; ++i)
        tall += "0\t800\n";
    EXPECT_FALSE(player.load(dir.write("tall.csv", tall)));
    EXPECT_NE(player.error().Find("more than 100000 rows"), wxNOT_FOUND);
    EXPECT_FALSE(player.load(dir.file("missing.csv")));
}
} // namespace
