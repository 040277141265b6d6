/*
 * Checks how a firmware configuration is compared, with a second configuration or with the symbols
 * of a firmware description, and how it is dumped as text, HTML or a file. Both comparisons return
 * a new differences object that the caller owns, which sorts its findings into lists for scalars
 * and tables and turns them into a summary or details. The file dumps go through a replacement
 * step that can be made to fail, and a failure must leave the earlier file as it was.
 */
#include "common/AtomicFile.h"
#include "firmware/config/FirmwareConfigData.h"
#include "tests/firmware/FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Owns the symbols of a test's description. The table holds plain pointers, so the destructor
// deletes them, and the symbols must not be used after this object is gone.
struct OwnedSymbols
{
    ~OwnedSymbols()
    {
        for (auto& entry : table)
            delete entry.second;
    }
    // Takes ownership of the symbol and returns it, so that a test can set one more field in the
    // same statement. Names must differ: a second symbol of the same name would take over the
    // table entry, and the destructor would no longer reach the first.
    Symbol* add(Symbol* symbol)
    {
        table[symbol->getName()] = symbol;
        return symbol;
    }
    SymbolTable table;
};
} // namespace

TEST(FirmwareConfigCompare, TwoConfigurations)
{
    // The names given here serve as labels in the messages about differing values.
    FirmwareConfigData a("a.quorcfg");
    FirmwareConfigData b("b.quorcfg");
    a.addScalar("rpm_limit", 60, 0);
    b.addScalar("rpm_limit", 70, 0);
    a.addScalar("only_a", 1, 0);
    a.addScalar("filtered", 1, 0);
    // The second configuration records that it left this scalar out on purpose, so it counts as
    // filtered and not as missing.
    b.filterScalar("filtered");
    b.addScalar("only_b", 1, 0);
    // Tables of different size give one message about the size and none about single cells. A
    // one-digit dimension is padded with a space, as in "[ 8x16]" for the table "g" below.
    a.addTable("j", nullptr, 12, 12);
    b.addTable("j", nullptr, 16, 16);
    // The arrays differ in their last byte, so the message names cell 3, counted from 0 across the
    // rows of the 2x2 table.
    const unsigned char mine[] = {1, 2, 3, 4};
    const unsigned char theirs[] = {1, 2, 3, 9};
    a.addTable("t", mine, 2, 2);
    b.addTable("t", theirs, 2, 2);
    a.addTable("g", nullptr, 8, 16);
    b.addTable("g", nullptr, 16, 16);
    a.addTable("missing_in_b", nullptr, 1, 1);
    b.addTable("extra_in_b", nullptr, 1, 1);

    std::unique_ptr<FirmwareConfigDifferences> differences(a.compare(b));
    ASSERT_EQ(1u, differences->m_differentScalars.size());
    EXPECT_EQ("rpm_limit: a.quorcfg 60 != b.quorcfg 70", differences->m_differentScalars[0]);
    ASSERT_EQ(1u, differences->m_missingScalars.size());
    EXPECT_EQ("only_a", differences->m_missingScalars[0]);
    ASSERT_EQ(1u, differences->m_filteredScalars.size());
    ASSERT_EQ(1u, differences->m_extraScalars.size());
    EXPECT_EQ("only_b", differences->m_extraScalars[0]);
    // The messages come in the order in which the tables were added (j, t, g), not in alphabetical
    // order.
    ASSERT_EQ(3u, differences->m_differentTables.size());
    EXPECT_EQ("j [12x12] != [16x16]", differences->m_differentTables[0]);
    EXPECT_EQ("t[3]: a.quorcfg 4 != b.quorcfg 9", differences->m_differentTables[1]);
    EXPECT_EQ("g [ 8x16] != [16x16]", differences->m_differentTables[2]);
    EXPECT_EQ("missing_in_b", differences->m_missingTables[0]);
    EXPECT_EQ("extra_in_b", differences->m_extraTables[0]);
    EXPECT_FALSE(differences->isEmpty());
    EXPECT_EQ(
        "Found 1 missing scalar(s)!\nFound 1 intentionally filtered scalar(s)!\nFound 1 extra scalar(s)!\n"
        "Found 1 different scalar value(s)!\nFound 1 missing tables(s)!\nFound 1 extra tables(s)!\n"
        "Found 3 different table value(s)!\n",
        differences->getSummary());

    differences->clear();
    EXPECT_TRUE(differences->isEmpty());
    EXPECT_TRUE(differences->getSummary().empty());
    EXPECT_TRUE(differences->getDetails().empty());
}

namespace {
// Two files' table rows as their lines give them: rows x width bytes of 0x11, `theirs` differing in the
// byte at (row, col) when row >= 0.
void addRows(FirmwareConfigData& data, const wxString& name, unsigned rows, unsigned width, int row = -1,
             unsigned col = 0)
{
    // With the default row of -1 the comparison below never matches, and every cell is "11". The
    // cells are hexadecimal, so the messages show them as 17 and the changed one, "7F", as 127.
    for (unsigned r = 0; r < rows; ++r)
    {
        wxArrayString line;
        for (unsigned c = 0; c < width; ++c)
            line.Add(static_cast<int>(r) == row && c == col ? "7F" : "11");
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(data.addTableLine(name, r, line, -1));
    }
}
} // namespace

// A row wider than the matrix's 32 columns (page 30's 64-byte eeprom_area) is compared to its last byte:
// two files differing past the 32nd byte of a row are not equal.
TEST(FirmwareConfigCompare, EveryByteOfEveryRowIsCompared)
{
    struct Case
    {
        unsigned rows, width;
        int row;
        unsigned col;
        const char* message; ///< nullptr: the files are equal
    };
    // The number in the message is row x width + column: 3 x 16 + 5 = 53 in the first case, 1 x 40
    // + 35 = 75 in the fifth. The widths 40 and 64 put the changed byte past column 32, and the
    // last case has no changed byte at all.
    const Case cases[] = {
        {12, 16, 3, 5, "t[53]: a.quorcfg 17 != b.quorcfg 127"},
        {1, 32, 0, 31, "t[31]: a.quorcfg 17 != b.quorcfg 127"},
        {1, 64, 0, 40, "t[40]: a.quorcfg 17 != b.quorcfg 127"},
        {1, 64, 0, 63, "t[63]: a.quorcfg 17 != b.quorcfg 127"},
        {2, 40, 1, 35, "t[75]: a.quorcfg 17 != b.quorcfg 127"},
        {1, 64, -1, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.width << " at " << c.row << "," << c.col);
        FirmwareConfigData a("a.quorcfg");
        FirmwareConfigData b("b.quorcfg");
        addRows(a, "t", c.rows, c.width);
        addRows(b, "t", c.rows, c.width, c.row, c.col);
        std::unique_ptr<FirmwareConfigDifferences> differences(a.compare(b));
        if (c.message == nullptr)
        {
            EXPECT_TRUE(differences->isEmpty()) << differences->getDetails();
            continue;
        }
        ASSERT_EQ(1u, differences->m_differentTables.size()) << differences->getDetails();
        EXPECT_EQ(c.message, differences->m_differentTables[0]);
    }
}

TEST(FirmwareConfigCompare, FilteredScalarsAreNoDifference)
{
    FirmwareConfigData a("a");
    FirmwareConfigData b("b");
    a.addScalar("x", 1, 0);
    b.filterScalar("x");
    std::unique_ptr<FirmwareConfigDifferences> differences(a.compare(b));
    // A filtered scalar is still counted in the summary, but it does not make the result
    // non-empty. A caller must not take an empty summary and isEmpty for the same thing.
    EXPECT_TRUE(differences->isEmpty());
    EXPECT_EQ("Found 1 intentionally filtered scalar(s)!\n", differences->getSummary());

    std::unique_ptr<FirmwareConfigDifferences> self(a.compare(a));
    EXPECT_TRUE(self->isEmpty());
    EXPECT_TRUE(self->getSummary().empty());

    FirmwareConfigDifferences missing;
    missing.m_missingScalars.Add("rpm");
    EXPECT_EQ("Missing scalar(s) found!\n\t\trpm\n", missing.getDetails());
}

TEST(FirmwareConfigCompare, AgainstAFirmwareDescription)
{
    OwnedSymbols symbols;
    // Added in reverse alphabetical order, while the result is expected to name "a_first" before
    // "b_second".
    symbols.add(Symbol::createScalar("b_second", 1, 5, -1));
    symbols.add(Symbol::createScalar("a_first", 1, 2, -1));
    symbols.add(Symbol::createScalar("present", 0, 0, -1));
    // This symbol has a bit position and the next one an expression. Neither is in the
    // configuration, yet neither may be reported as missing.
    symbols.add(Symbol::createScalar("bits", 1, 0, -1))->m_bitLo = 0;
    symbols.add(Symbol::createScalar("computed", 1, 0, -1))->m_expr = "{1}";
    symbols.add(Symbol::createArray("j", 16, 16, 1, 100));
    // "j" holds bytes 100 to 355 of page 1: "v" lies past it, "w" inside it, so the file's table "j" gives
    // every byte of "w" and none of "v".
    symbols.add(Symbol::createArray("v", 4, 1, 1, 400));
    symbols.add(Symbol::createArray("w", 4, 1, 1, 300));
    // A realtime channel is never stored in a configuration, so never missing from one.
    symbols.add(Symbol::createScalar("channel", 1, 9, -1))->m_const = false;

    FirmwareConfigData data("a");
    data.addScalar("present", 1, 0);
    // The description has "v" as an array, and the configuration has it as a scalar. The table is
    // therefore missing, but the scalar is not extra, because its name is known to the
    // description.
    data.addScalar("v", 1, 0);
    data.addScalar("unknown", 1, 0);
    data.addTable("j", nullptr, 16, 16);
    data.addTable("q", nullptr, 1, 1);
    std::unique_ptr<FirmwareConfigDifferences> differences(data.compare(symbols.table));
    ASSERT_EQ(2u, differences->m_missingScalars.size());
    EXPECT_EQ("a_first", differences->m_missingScalars[0]);
    EXPECT_EQ("b_second", differences->m_missingScalars[1]);
    ASSERT_EQ(1u, differences->m_extraScalars.size());
    EXPECT_EQ("unknown", differences->m_extraScalars[0]);
    ASSERT_EQ(1u, differences->m_missingTables.size());
    EXPECT_EQ("v", differences->m_missingTables[0]);
    ASSERT_EQ(1u, differences->m_extraTables.size());
    EXPECT_EQ("q", differences->m_extraTables[0]);
}

TEST(FirmwareConfigCompare, Dumps)
{
    FirmwareConfigData data("a");
    data.addScalar("x", 10, 0);
    // Scalars are dumped as hexadecimal with at least two digits, so 10 becomes 0A, and -1 shows
    // all 32 bits as FFFFFFFF.
    data.addScalar("neg", -1, 0);
    data.addTable("j", nullptr, 12, 16);
    // The dump prints the two dimensions in the opposite order to addTable: 12 and 16 become
    // "16x12", and the size is their product, 192.
    EXPECT_NE(wxNOT_FOUND, data.tableDataToString().Find("\tj: 16x12; size: 192\n"));
    EXPECT_EQ("FirmwareConfigData - Parsed scalar info\n\t parse 2 scalar\n\tx=0A\n\tneg=FFFFFFFF\n",
              data.scalarDataToString());
    EXPECT_NE(wxNOT_FOUND, data.scalarDataToHtml().Find("<br>&nbsp;&nbsp;&nbsp;&nbsp;x=0A<br>"));

    FirmwareConfigData tables("t");
    const unsigned char cells[] = {1, 2, 3};
    // A table added without data is written as zeros. It has 11 rows so that the last index, 10,
    // shows that row numbers are hexadecimal too: "t[A]".
    tables.addTable("t", nullptr, 11, 3);
    tables.addTable("u", cells, 1, 3);
    TempDir dir;
    const wxString tableFile = dir.file("tables.txt");
    ASSERT_TRUE(tables.printTablesToFile(tableFile));
    const std::string text = TempDir::read(tableFile);
    EXPECT_NE(std::string::npos, text.find("t[A]=00 00 00\n"));
    EXPECT_NE(std::string::npos, text.find("u[0]=01 02 03\n"));

    const wxString scalarFile = dir.file("scalars.txt");
    ASSERT_TRUE(data.printScalarsToFile(scalarFile));
    // The file has the bare lines, without the heading and tabs of scalarDataToString, in the
    // order in which the scalars were added.
    EXPECT_EQ("x=0A\nneg=FFFFFFFF\n", TempDir::read(scalarFile));

    // Nothing to write leaves an existing dump alone and creates a missing one empty.
    FirmwareConfigData empty("e");
    ASSERT_TRUE(empty.printScalarsToFile(scalarFile));
    EXPECT_EQ("x=0A\nneg=FFFFFFFF\n", TempDir::read(scalarFile));
    ASSERT_TRUE(empty.printTablesToFile(dir.file("new.txt")));
    EXPECT_TRUE(wxFileName::FileExists(dir.file("new.txt")));
}

TEST(FirmwareConfigCompare, AFailedDumpKeepsTheOldFileAndSaysSo)
{
    TempDir dir;
    const wxString path = dir.write("scalars.txt", "old=01\n");
    FirmwareConfigData data("a");
    data.addScalar("x", 1, 0);
    data.addTable("t", nullptr, 1, 1);
    for (AtomicFile::Stage stage : {AtomicFile::STAGE_WRITE, AtomicFile::STAGE_RENAME})
    {
        // The fault applies to one stage per round: first the writing fails, then the final
        // renaming. In both rounds each dump must return false and leave the old content in place,
        // so a failed call never costs the user the earlier dump.
        AtomicFile::ScopedFault fault([stage](AtomicFile::Stage at) { return at == stage; });
        wxString error;
        EXPECT_FALSE(data.printScalarsToFile(path, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(data.printTablesToFile(path, &error));
        EXPECT_EQ("old=01\n", TempDir::read(path));
    }
}
