/*
 * Checks how FirmwareConfigData stores one configuration's scalars, bit masks, byte tables and
 * filtered names, and what it reports about them. Most tests build a small object, feed it through
 * the add calls and read it back through the getters. Lookups fill an output argument and return
 * whether the name was found, while getTable hands out a pointer to the stored matrix, so later
 * changes show through a pointer taken earlier. Table lines arrive as token arrays, which the two
 * helpers below build.
 */
#include "firmware/config/FirmwareConfigData.h"

#include "common/VariableData.h"

#include <gtest/gtest.h>

namespace {
wxArrayString tokens(std::initializer_list<const char*> items)
{
    wxArrayString out;
    for (const char* item : items)
        out.Add(item);
    return out;
}

wxArrayString repeated(const char* token, unsigned count)
{
    wxArrayString out;
    for (unsigned i = 0; i < count; ++i)
        out.Add(token);
    return out;
}
} // namespace

TEST(FirmwareConfigData, ScalarsKeepTheOrderOfTheirFirstInsertion)
{
    FirmwareConfigData data("a.quorcfg");
    data.addScalar("a", 1, 0);
    data.addScalar("b", 5, 1);
    // Adding a name again replaces its value but not its place: "a" stays first and now reads 2.
    // Only removing it first, as below, sends it to the end.
    data.addScalar("a", 2, 2);
    ASSERT_EQ(2u, data.getScalarNames().size());
    EXPECT_EQ("a", data.getScalarNames()[0]);
    EXPECT_EQ("b", data.getScalarNames()[1]);
    int value = 0;
    ASSERT_TRUE(data.getScalar("a", value));
    EXPECT_EQ(2, value);

    data.removeScalar("a");
    data.addScalar("a", 3, 3);
    EXPECT_EQ("b", data.getScalarNames()[0]);
    EXPECT_EQ("a", data.getScalarNames()[1]);

    // 77 is a marker: a failed lookup must leave the caller's variable as it was, so a default set
    // beforehand survives.
    int untouched = 77;
    EXPECT_FALSE(data.getScalar("missing", untouched));
    EXPECT_FALSE(data.getBitmask("missing", untouched));
    EXPECT_EQ(77, untouched);
}

TEST(FirmwareConfigData, BitMasksOutliveTheirScalarsAndFilteringRecordsAbsentNames)
{
    FirmwareConfigData data("a");
    data.addScalar("x", 1, 0);
    data.addBitMask("x", 0xF0);
    data.removeScalar("x");
    int mask = 0;
    ASSERT_TRUE(data.getBitmask("x", mask));
    EXPECT_EQ(0xF0, mask);

    // The name is recorded although no such scalar was ever added.
    data.filterScalar("never_there");
    EXPECT_EQ(1u, data.getFilteredNames().count("never_there"));

    FirmwareConfigData filter("f");
    filter.addScalar("y", 0, 0);
    data.addScalar("y", 4, 0);
    data.addScalar("z", 4, 0);
    // Filtering goes by name, not value: "y" is dropped though the filter holds 0 and the data 4,
    // and "z", which the filter lacks, stays.
    data.filter(filter);
    int value = 0;
    EXPECT_FALSE(data.getScalar("y", value));
    EXPECT_TRUE(data.getScalar("z", value));
    EXPECT_EQ(1u, data.getFilteredNames().count("y"));
}

TEST(FirmwareConfigData, PartialBelowAWholeConfigurationsLineCount)
{
    FirmwareConfigData data("a");
    EXPECT_TRUE(data.isPartialCfg());
    // 229 and 230 are the two sides of the limit: a configuration counts as whole from 230 lines
    // on. The count is set directly, so no lines need adding.
    data.m_configLineCount = 229;
    EXPECT_TRUE(data.isPartialCfg());
    data.m_configLineCount = 230;
    EXPECT_FALSE(data.isPartialCfg());
}

TEST(FirmwareConfigData, AFirstLineOfFortyTokensMakesThirtyTwoColumns)
{
    FirmwareConfigData data("a");
    // The matrix stops at 32 columns, so its last index is 31, yet the line still counts as read.
    EXPECT_TRUE(data.addTableLine("t", 0, repeated("11", 40), -1));
    QuorMatrix<unsigned char>* table = data.getTable("t");
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(32u, table->getColCount());
    EXPECT_EQ(1u, table->getRowCount());
    EXPECT_EQ(0x11, table->get(0, 31));
    // The row itself is kept whole: 16- or 32-bit values take more than one byte a column.
    const TableRowBytes* rows = data.getTableRows("t");
    ASSERT_NE(nullptr, rows);
    ASSERT_EQ(1u, rows->size());
    EXPECT_EQ(std::vector<unsigned char>(40, 0x11), (*rows)[0]);

    // A shorter line for a row already there overwrites only the cells it gives: 0 to 3 change,
    // cell 4 keeps 0x11 and the width stays 32.
    EXPECT_TRUE(data.addTableLine("t", 0, tokens({"01", "02", "03", "04"}), -1));
    EXPECT_EQ(4, table->get(0, 3));
    EXPECT_EQ(0x11, table->get(0, 4));
    EXPECT_EQ(32u, table->getColCount());
}

TEST(FirmwareConfigData, RowCountOnlyEverGrows)
{
    FirmwareConfigData data("a");
    for (unsigned row = 0; row < 12; ++row)
        data.addTableLine("t", row, tokens({"0A", "0B"}), -1);
    QuorMatrix<unsigned char>* table = data.getTable("t");
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(12u, table->getRowCount());

    // A line repeating an earlier row keeps the rows after it.
    data.addTableLine("t", 3, tokens({"FF", "FF"}), -1);
    EXPECT_EQ(12u, table->getRowCount());
    EXPECT_EQ(0xFF, table->get(3, 0));
    EXPECT_EQ(0x0A, table->get(11, 0));

    // Row 40 lies beyond the 32 rows a table can have. The table grows to 32 rows and no further,
    // and the new rows 12 to 31 hold zero, none of them the line's 01.
    data.addTableLine("t", 40, tokens({"01", "01"}), -1);
    EXPECT_EQ(32u, table->getRowCount());
    for (unsigned row = 12; row < 32; ++row)
        EXPECT_EQ(0, table->get(row, 0)) << row;
}

TEST(FirmwareConfigData, RowsNoLineNamedHoldZeroAndAreNotMarkedWritten)
{
    FirmwareConfigData data("a");
    data.addTableLine("t", 0, tokens({"01", "02"}), -1);
    data.addTableLine("t", 2, tokens({"05"}), -1);
    QuorMatrix<unsigned char>* table = data.getTable("t");
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(3u, table->getRowCount());
    EXPECT_EQ(0, table->get(1, 0));
    // isSet takes a flat index, row * columns + column. With two columns, 2 is row 1 column 0,
    // which no line named; 4 is row 2 column 0, written with 05; 5 is the cell beside it, which
    // the one-token line left out.
    EXPECT_FALSE(table->isSet(2));
    EXPECT_TRUE(table->isSet(4));
    EXPECT_FALSE(table->isSet(5));
}

TEST(FirmwareConfigData, TokenValues)
{
    struct Case
    {
        const char* token;
        bool msq;
        int value;
        bool read;
    };
    // Plain lines take one or two hexadecimal digits and refuse the rest. MSQ lines take decimal
    // numbers, drop the fraction and keep the low byte: 12.7 gives 12, 300 gives 300 - 256 = 44,
    // and -1 gives 255. A refused token leaves 0 in its cell.
    const Case cases[] = {
        {"1A2", false, 0, false}, {"F", false, 15, true}, {"A", false, 10, true},   {"G1", false, 0, false},
        {"1G", false, 0, false},  {"", false, 0, false},  {"12.7", true, 12, true}, {"300", true, 44, true},
        {"-1", true, 255, true},  {"  9", true, 9, true}, {"abc", true, 0, false},  {"", true, 0, false},
    };
    for (const Case& c : cases)
    {
        FirmwareConfigData data("a");
        const wxArrayString line = tokens({c.token});
        const bool read =
            c.msq ? data.addTableLineMSQ("t", 0, line, -1) : data.addTableLine("t", 0, line, -1);
        EXPECT_EQ(c.read, read) << c.token << (c.msq ? " (MSQ)" : "");
        // The table is read even after a refused token, so a refused first line must still create
        // it.
        EXPECT_EQ(c.value, data.getTable("t")->get(0, 0)) << c.token << (c.msq ? " (MSQ)" : "");
    }
}

TEST(FirmwareConfigData, AddTableKeepsAnExistingTableAndCopiesTheCallers)
{
    FirmwareConfigData data("a");
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
    data.addTable("t", bytes, 2, 3);
    QuorMatrix<unsigned char>* table = data.getTable("t");
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(6, table->get(1, 2));

    QuorMatrix<unsigned char> other(2, 2, 9);
    // The name is taken, so the call changes nothing: same matrix, still 3 columns rather than the
    // 2 of the new one.
    data.addTable("t", &other);
    EXPECT_EQ(table, data.getTable("t"));
    EXPECT_EQ(3u, table->getColCount());

    data.addTable("u", &other);
    ASSERT_NE(nullptr, data.getTable("u"));
    // The stored matrix is a copy, so the caller keeps ownership of its own, here a local
    // variable.
    EXPECT_NE(&other, data.getTable("u"));
    EXPECT_EQ(9, data.getTable("u")->get(1, 1));
    ASSERT_EQ(2u, data.getTableNames().size());

    data.removeTable("t");
    EXPECT_EQ(nullptr, data.getTable("t"));
    ASSERT_EQ(1u, data.getTableNames().size());
    EXPECT_EQ("u", data.getTableNames()[0]);
}

TEST(FirmwareConfigData, ExtendTableKeepsItsRowsAndTakesTheRestFromTheModel)
{
    FirmwareConfigData data("a");
    // "x" comes first so that "b" has index 1, which shows below that extending a table keeps its
    // place among the names.
    data.addTable("x", nullptr, 1, 1);
    QuorMatrix<unsigned char> small(12, 16, 1);
    data.addTable("b", &small);
    QuorMatrix<unsigned char> model(16, 16, 7);
    // Rows 0 to 11 keep their 1s and rows 12 to 15 come from the same rows of the model. A name
    // without a table is ignored, not created.
    data.extendTable("b", model);
    data.extendTable("missing", model);
    QuorMatrix<unsigned char>* table = data.getTable("b");
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(16u, table->getRowCount());
    EXPECT_EQ(1, table->get(11, 15));
    EXPECT_EQ(7, table->get(12, 0));
    EXPECT_EQ(7, table->get(15, 15));
    EXPECT_EQ("b", data.getTableNames()[1]);
    EXPECT_EQ(nullptr, data.getTable("missing"));
}

TEST(FirmwareConfigData, VariablesNameScalarsAndTableCellsByFlatIndex)
{
    FirmwareConfigData data("a");
    data.addScalar("x", 7, 0);
    const unsigned char cells[] = {1, 2, 3, 4};
    data.addTable("t", cells, 2, 2);
    data.addBitMask("m", 3);
    VariableDataDH variables;
    data.fillVariableData(variables);
    // One scalar plus four table cells make 5; the bit mask adds no variable.
    EXPECT_EQ(5u, variables.size());
    double value = 0;
    ASSERT_TRUE(variables.getValue("x", &value, nullptr));
    EXPECT_EQ(7.0, value);
    // In the 2 x 2 table, index 3 is row 1, column 1, since 1 * 2 + 1 = 3.
    ASSERT_TRUE(variables.getValue("t[3]", &value, nullptr));
    EXPECT_EQ(4.0, value);
}

TEST(FirmwareConfigData, DetectedParameters)
{
    struct Case
    {
        int kpaConf; // -1: absent
        unsigned jRows;
        unsigned jCols; // 0: no table j
        bool highBoost;
        bool twelve;
    };
    // Both flags are true when their source is absent. High boost otherwise starts above 33, and
    // the 12X12 flag follows the columns, not the rows: 16 x 12 sets it, 12 x 16 does not.
    const Case cases[] = {
        {-1, 0, 0, true, true},
        {34, 16, 12, true, true},
        {33, 12, 16, false, false},
    };
    for (const Case& c : cases)
    {
        FirmwareConfigData data("a");
        if (c.kpaConf >= 0)
            data.addScalar("kpa_conf", c.kpaConf, 0);
        if (c.jCols > 0)
            data.addTable("j", nullptr, c.jRows, c.jCols);
        BoolHash* params = data.getDetectedParams();
        EXPECT_EQ(c.highBoost, (*params)["HIGHBOOST"]) << c.kpaConf;
        EXPECT_EQ(c.twelve, (*params)["12X12"]) << c.jCols;
    }
}

TEST(FirmwareConfigData, ClearKeepsHeaderAndBitMasks)
{
    FirmwareConfigData data("a");
    data.m_header["Version"] = " 1.2";
    data.addBitMask("x", 1);
    data.addScalar("x", 1, 0);
    data.addTable("t", nullptr, 2, 2);
    data.m_configLineCount = 3;
    // Tables, line count and file name go, but the header and the bit masks stay, so a cleared
    // object is not the same as a new one.
    data.clear();
    EXPECT_EQ(nullptr, data.getTable("t"));
    EXPECT_EQ(0u, data.getConfigLineCount());
    EXPECT_TRUE(data.getFileName().empty());
    int mask = 0;
    EXPECT_TRUE(data.getBitmask("x", mask));
    EXPECT_EQ(1u, data.m_header.count("Version"));
}
