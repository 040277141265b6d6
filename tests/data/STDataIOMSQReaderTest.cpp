// MSQ reader: the writer's own file comes back into the same bytes; a file of another firmware, or one
// with missing or unfitting constants, is applied constant by constant where the names match, and each
// constant left out is named with its reason; a file that is no MSQ document is refused.
#include "data/STDataIOMSQReader.h"
#include "comm/packets/VEZADescriptor.h"
#include "data/STDataIOMSQ.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// A configuration page 0 of 16 bytes: a 2 x 3 table (scale 0.5) at 0, its 3 bins at 6, a 16-bit signed
/// scalar at 10 and a two-bit option in bits 2..3 of byte 12.
class MsqReaderTest : public ::testing::Test
{
protected:
    // Both images are built over the same symbols and layout and are lent to the manager as its
    // edited copy and its device copy.
    MsqReaderTest() : edited(registry.m_allSymbols, &layout), device(registry.m_allSymbols, &layout)
    {
        layout.addPage(0, "r", "w", "VEZA_GET_CONFIG_1", 0);
        registry.addSymbol(Symbol::createArray("veTable", 3, 2, 0, 0))->setFormat(0.5, 0, 0, 127.5, 1);
        registry.addSymbol(Symbol::createArray("rpmBinsVE", 3, 1, 0, 6))->setFormat(100, 0, 0, 25500, 0);
        Symbol* crank = registry.addSymbol(Symbol::createScalar("crank", 0, 10, -1));
        // Two signed bytes at a scale of 0.1 give the range -32768..32767 raw, which is
        // -3276.8..3276.7 as a value.
        crank->setType(true, 2, false);
        crank->setFormat(0.1, 0, -3276.8, 3276.7, 1);
        Symbol* mode = registry.addSymbol(Symbol::createScalar("injMode", 0, 12, -1));
        // Two bits hold the options 0..3. Option 3 is stored as 0x0C in the byte, because the
        // field starts at bit 2.
        mode->m_bitLo = 2;
        mode->m_bitHi = 3;
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
    }
    ~MsqReaderTest() override { registry.clear(); }

    // Reads the 13 bytes from the first constant to the option byte, including byte 9, which
    // belongs to no constant.
    std::vector<unsigned char> bytes()
    {
        std::vector<unsigned char> out;
        for (int offset = 0; offset < 13; ++offset)
            out.push_back(edited.getRawData(0, offset));
        return out;
    }
    // Writes as a user edit, so the edited copy differs from the device copy the way it does after
    // editing.
    void setBytes(const std::vector<unsigned char>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            edited.setRawData(values[i], 0, static_cast<int>(i), USER);
    }
    std::vector<std::string> leftOut(const STDataIOMSQReader::Applied& applied)
    {
        std::vector<std::string> lines;
        for (const wxString& line : applied.leftOut)
            lines.push_back(line.ToStdString());
        return lines;
    }

    // The layout and the registry are declared before the images built from them, and the images
    // before the manager that points to them, so each outlives its users.
    VEZADescriptor layout;
    SymbolMgr registry;
    STDataModelSerial edited;
    STDataModelSerial device;
    STDataMgrFacade mgr;
    TempDir dir;
};

// Read through the symbols: table raw 90 is 45.0 and 255 is the largest value, 127.5; the bins are
// 1000, 2000 and 7000; 0xFE0C is -500, so crank is -50.0; byte 12 holds option 3. The highest raw
// and a negative number are there to test the limits of the text form.
const std::vector<unsigned char> Tune = {90, 91, 92, 93, 94, 255, 10, 20, 70, 0, 0xFE, 0x0C, 0x0C};
// Differs from Tune in the bytes of each constant, so a constant that was not applied is visible.
const std::vector<unsigned char> Other = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0x00, 0x10, 0x00};

} // namespace

TEST_F(MsqReaderTest, TheWritersFileComesBackIntoTheSameBytes)
{
    setBytes(Tune);
    const wxString path = dir.file("tune.msq");
    STDataIOMSQ writer(&registry, &layout, wxArrayString(1, &path));
    writer.setModel(&edited);
    writer.setVersionInfo("1.2.23", "QUOR k7 fw 1.2.23");
    ASSERT_TRUE(writer.writeAllData());
    // The copy is overwritten between writing and reading; otherwise the comparison below would
    // pass even if nothing were applied.
    setBytes(Other);

    STDataIOMSQReader reader;
    ASSERT_TRUE(reader.read(path)) << reader.getError();
    // The file says whose tune it is, so that another firmware's is told apart when it is opened.
    EXPECT_EQ("1.2.23", reader.fileFirmware());
    EXPECT_EQ("QUOR k7 fw 1.2.23", reader.fileSignature());
    const STDataIOMSQReader::Applied applied = reader.applyTo(registry, mgr);
    EXPECT_EQ(applied.symbols.size(), 4u);
    // The streamed text is evaluated when the check fails, so the first entry is not read from an
    // empty list.
    EXPECT_TRUE(applied.leftOut.empty()) << applied.leftOut[0];
    std::vector<unsigned char> want = Tune;
    want[9] = Other[9]; // no constant holds byte 9
    EXPECT_EQ(bytes(), want);
}

TEST_F(MsqReaderTest, ConstantsAreAppliedOneByOneAndEachOneLeftOutIsNamed)
{
    struct Case
    {
        const char* name;
        const char* constants;
        /// The bytes the edited copy holds afterwards (from Other).
        std::vector<unsigned char> after;
        // Expected in this order: constants of the file that could not be taken, in file order,
        // then constants of the description that the file does not have.
        std::vector<std::string> leftOut;
    };
    // At a scale of 0.5 the table values 10 to 15 become raw 20 to 30, while four bins for three
    // places leave 7, 8, 9 as they were. The value 200 is raw 400, so its table is refused whole,
    // including the five values that would fit. Crank -0.2 is raw -2, stored as FF FE.
    const std::vector<Case> cases = {
        {"another firmware: unknown and resized constants, missing ones",
         "<constant name=\"veTable\" rows=\"2\" cols=\"3\">10 11 12\n13 14 15</constant>"
         "<constant name=\"boostTable\">1 2</constant>"
         "<constant name=\"rpmBinsVE\" rows=\"4\">1000 2000 3000 4000</constant>",
         {20, 22, 24, 26, 28, 30, 7, 8, 9, 0, 0x00, 0x10, 0x00},
         {"boostTable: not a constant of this firmware's description",
          "rpmBinsVE: constant 'rpmBinsVE' holds 4 values in the file, 3 here", "crank: not in the file",
          "injMode: not in the file"}},
        {"values a constant cannot hold leave it out whole",
         "<constant name=\"veTable\">10 11 12 13 14 200</constant>"
         "<constant name=\"rpmBinsVE\">100 200 300</constant>"
         "<constant name=\"crank\">-3276.9</constant>"
         "<constant name=\"injMode\">4</constant>",
         {1, 2, 3, 4, 5, 6, 1, 2, 3, 0, 0x00, 0x10, 0x00},
         {"veTable: value 200 is raw 400, outside 0..255",
          "crank: value -3276.9 is raw -32769, outside -32768..32767", "injMode: option 4 is none of 0..3"}},
        {"text where numbers belong",
         "<constant name=\"injMode\">\"on\"</constant><constant name=\"crank\">-0.2</constant>",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0xFF, 0xFE, 0x00},
         {"injMode: constant 'injMode' holds text, not numbers", "veTable: not in the file",
          "rpmBinsVE: not in the file"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from the same bytes, so nothing applied by the previous case can pass
        // for a result of this one.
        setBytes(Other);
        const wxString path =
            dir.write("case.msq", std::string("<?xml version=\"1.0\"?>\n<msq><page number=\"0\">") +
                                      c.constants + "</page></msq>\n");
        STDataIOMSQReader reader;
        ASSERT_TRUE(reader.read(path)) << reader.getError();
        // Applied through the manager, which reaches the edited copy; the loop reads that copy
        // back.
        const STDataIOMSQReader::Applied applied = reader.applyTo(registry, mgr);
        EXPECT_EQ(bytes(), c.after);
        EXPECT_EQ(leftOut(applied), c.leftOut);
        // The count the user is asked about before applying is of the constants that can be applied.
        EXPECT_EQ(applied.symbols.size(), reader.countKnown(registry));
    }
}

TEST_F(MsqReaderTest, AFileThatIsNoMsqDocumentIsRefusedWithItsReason)
{
    // The first text is no XML at all; the second is well-formed XML with another root. Both are
    // refused, each with its own reason.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"veTable[0]=01 02 03\n", "bad.msq: not an MSQ file (no XML document)"},
        {"<?xml version=\"1.0\"?><html/>", "bad.msq: not an MSQ file (its root is <html>)"},
    };
    for (const auto& c : cases)
    {
        const wxString path = dir.write("bad.msq", c.text);
        STDataIOMSQReader reader;
        // Failure is reported by the return value, and the reason is then available from
        // getError(). It begins with the file's name without its directory.
        EXPECT_FALSE(reader.read(path));
        EXPECT_EQ(reader.getError(), c.error);
    }
    // A path at which nothing was written is a third reason, distinct from unsuitable content.
    STDataIOMSQReader reader;
    EXPECT_FALSE(reader.read(dir.file("none.msq")));
    EXPECT_EQ(reader.getError(), "none.msq: the file cannot be read");
}

TEST(MsqReaderFormulas, AValueIsTakenBackOnlyAsTheRawWhoseValueItIsAndAnyOtherLeavesTheByte)
{
    // Each constant converts its byte by formulas, as descriptions write them in braces.
    struct Conversion
    {
        const char* name;
        // In this formula x is the raw byte; in toRaw it is the value.
        const char* fromRaw;
        const char* toRaw;
        int digits;
    };
    // The pieces of "prime" meet at raw 200, where both give 20, and its highest value is 0.5 * 55
    // + 20 = 47.5 at raw 255. "boost" steps from 99 at raw 49 to 100 at raw 50 and then by 2, so
    // odd values above 100 do not exist.
    const Conversion conversions[] = {
        // Two slopes joined at raw 200.
        {"prime", "x < 200 ? 0.1 * x : (x - 200) * 0.5 + 20", "x < 20 ? x / 0.1 : (x - 20) / 0.5 + 200", 1},
        // Values 50..99, then every second one from 100 on.
        {"boost", "x < 50 ? x + 50 : x + x", "x < 100 ? x - 50 : x / 2", 0},
        // A to-raw formula that cannot be computed: the raw is found by the from-raw one.
        {"doubled", "x * 2", "x / undefinedFactor", 0},
        // Falling: the highest raw has the lowest value.
        {"falling", "100 - x * 0.392", "(100 - x) / 0.392", 3},
    };
    struct Case
    {
        const char* constant;
        const char* text;
        /// The byte the constant then holds; -1 when the value is refused and the byte kept.
        int byte;
        // The full reason expected for a refusal; empty when the value is taken.
        const char* why;
    };
    // For "prime", 21.0 goes through the second slope: (21 - 20) / 0.5 + 200 = 202. For "boost",
    // 101 lies midway between raw 50 (100) and raw 51 (102); it is refused, not rounded, and the
    // lower raw is named as the nearest. Dividing 1e308 by 0.5 or 0.1 exceeds the range of a
    // double, yet the message must still name the end of the range. On "falling" that end is raw 0
    // for large values.
    const Case cases[] = {
        {"prime", "5.5", 55, ""},
        {"prime", "21.0", 202, ""},
        {"prime", "100", -1,
         "prime: value 100 is the value of no raw number 0..255 (the nearest, raw 255, is 47.5)"},
        {"boost", "102", 51, ""},
        {"boost", "101", -1,
         "boost: value 101 is the value of no raw number 0..255 (the nearest, raw 50, is 100)"},
        {"doubled", "84", 42, ""},
        {"doubled", "85", -1,
         "doubled: value 85 is the value of no raw number 0..255 (the nearest, raw 42, is 84)"},
        // Far beyond every value the nearest is the value at that end.
        {"prime", "1e308", -1,
         "prime: value 1e+308 is the value of no raw number 0..255 (the nearest, raw 255, is 47.5)"},
        {"prime", "-1e308", -1,
         "prime: value -1e+308 is the value of no raw number 0..255 (the nearest, raw 0, is 0)"},
        {"falling", "1e308", -1,
         "falling: value 1e+308 is the value of no raw number 0..255 (the nearest, raw 0, is 100)"},
        {"falling", "-1e308", -1,
         "falling: value -1e+308 is the value of no raw number 0..255 (the nearest, raw 255, is 0.04)"},
        {"doubled", "1.7e308", -1,
         "doubled: value 1.7e+308 is the value of no raw number 0..255 (the nearest, raw 255, is 510)"},
        {"doubled", "-1.7e308", -1,
         "doubled: value -1.7e+308 is the value of no raw number 0..255 (the nearest, raw 0, is 0)"},
        {"prime", "inf", -1, "prime: value inf is not a finite number"},
        {"falling", "-inf", -1, "falling: value -inf is not a finite number"},
        {"doubled", "nan", -1, "doubled: value nan is not a finite number"},
    };
    VEZADescriptor layout;
    layout.addPage(0, "r", "w", "VEZA_GET_CONFIG_1", 0);
    SymbolMgr registry;
    for (size_t i = 0; i < std::size(conversions); ++i)
    {
        // Each constant gets its own byte, at the offset equal to its index, so the cases cannot
        // disturb one another's constants.
        Symbol* s = registry.addSymbol(Symbol::createScalar(conversions[i].name, 0, static_cast<int>(i), -1));
        s->setFormat(1, 0, 0, 255, conversions[i].digits);
        s->setExpressionsForTransformations(conversions[i].fromRaw, conversions[i].toRaw);
    }
    TempDir dir;
    // Differs from the bytes the accepted cases give (55, 202, 51 and 42), so a kept byte cannot
    // be mistaken for a written one.
    constexpr unsigned char Held = 99;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.constant) + " " + c.text);
        const wxString path =
            dir.write("one.msq", std::string("<?xml version=\"1.0\"?>\n<msq><page number=\"0\">"
                                             "<constant name=\"") +
                                     c.constant + "\">" + c.text + "</constant></page></msq>\n");
        STDataIOMSQReader reader;
        ASSERT_TRUE(reader.read(path)) << reader.getError();
        // Each case gets a fresh image. It is filled as ECU data and not as a user edit, so that
        // the byte is not marked as changed before the reader runs; the last check depends on
        // that.
        STDataModelSerial image(registry.m_allSymbols, &layout);
        for (int offset = 0; offset < static_cast<int>(std::size(conversions)); ++offset)
            image.setRawData(Held, 0, offset, ECU);
        // This form applies to a configuration image directly, without a manager.
        const STDataIOMSQReader::Applied applied = reader.applyTo(registry, image);
        const Symbol* symbol = registry.getSymbol(c.constant);
        // The conversion to int makes a failed comparison print numbers instead of characters.
        EXPECT_EQ(int(image.getRawData(0, symbol->m_offset)), c.byte < 0 ? Held : c.byte);
        // Counts refused constants that the file gives. The three constants missing from each
        // one-line document are not part of it.
        EXPECT_EQ(applied.notApplied, c.byte < 0 ? 1u : 0u);
        // The list of left-out constants also names those missing from the file, and they come
        // after the refused ones. Its first entry is therefore the reason looked for only when
        // something was refused.
        EXPECT_EQ(applied.leftOut.empty() || applied.notApplied == 0 ? std::string()
                                                                     : applied.leftOut[0].ToStdString(),
                  c.why);
        EXPECT_FALSE(image.isDataDirty(0, symbol->m_offset) && c.byte < 0)
            << "a refused value marked its byte";
    }
    registry.clear();
}

TEST(MsqReaderValues, AConstantIsHandedBackWholeOrRefusedWithItsReason)
{
    // All four constants hold 64 values, so it is the shape that decides: 8 x 8 and 32 x 2 fit a
    // table, while 64 in either direction is refused.
    struct Case
    {
        const char* name;
        int cols;
        int rows;
        /// Empty when the values come back whole.
        const char* why;
    };
    const Case cases[] = {
        {"map", 8, 8, ""},
        {"widest", 32, 2, ""},
        {"row", 64, 1, "constant 'row' is 64 x 1 values, more than a table of 32 x 32 holds"},
        {"column", 1, 64, "constant 'column' is 1 x 64 values, more than a table of 32 x 32 holds"},
    };
    VEZADescriptor layout;
    layout.addPage(0, "r", "w", "VEZA_GET_CONFIG_1", 0);
    SymbolMgr registry;
    std::string constants;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // With 64 bytes each, the constants lie one behind the other, and the final loop finds
        // value v of constant i at i * 64 + v.
        registry
            .addSymbol(
                Symbol::createArray(cases[i].name, cases[i].cols, cases[i].rows, 0, static_cast<int>(i) * 64))
            ->setFormat(1, 0, 0, 255, 0);
        constants += std::string("<constant name=\"") + cases[i].name + "\">";
        // The values run from 1 to 64. None is 0, so a byte left at zero would not pass for a
        // written one.
        for (int v = 0; v < cases[i].cols * cases[i].rows; ++v)
            constants += std::to_string(v % 200 + 1) + " ";
        constants += "</constant>";
    }
    TempDir dir;
    const wxString path = dir.write("wide.msq", "<?xml version=\"1.0\"?>\n<msq><page number=\"0\">" +
                                                    constants + "</page></msq>\n");
    STDataIOMSQReader reader;
    ASSERT_TRUE(reader.read(path)) << reader.getError();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxString why;
        // The caller owns the matrix. A null result means refused, with the reason in why; on
        // success why stays empty.
        const std::unique_ptr<QuorMatrix<double>> values =
            reader.valuesFor(*registry.getSymbol(c.name), &why);
        EXPECT_EQ(why.ToStdString(), c.why);
        if (*c.why)
        {
            EXPECT_FALSE(values);
            continue;
        }
        ASSERT_TRUE(values);
        ASSERT_EQ(values->getColCount(), unsigned(c.cols));
        ASSERT_EQ(values->getRowCount(), unsigned(c.rows));
        for (int v = 0; v < c.cols * c.rows; ++v)
            EXPECT_EQ(values->get(unsigned(v)), v % 200 + 1) << v;
    }
    // The file's application is not bound by a table's size: every value of each reaches its byte.
    STDataModelSerial image(registry.m_allSymbols, &layout);
    // The two constants refused as tables above are applied here too, since writing bytes needs no
    // matrix.
    const STDataIOMSQReader::Applied applied = reader.applyTo(registry, image);
    EXPECT_EQ(applied.notApplied, 0u) << applied.leftOut[0];
    for (size_t i = 0; i < std::size(cases); ++i)
        for (int v = 0; v < cases[i].cols * cases[i].rows; ++v)
            EXPECT_EQ(image.getRawData(0, static_cast<int>(i) * 64 + v), v % 200 + 1) << cases[i].name << v;
    registry.clear();
}

// A constant the file gives twice is handed back under neither, whichever values they hold: a table
// editor's import took the first without a word.
TEST(MsqReaderValues, AConstantTheFileGivesTwiceIsHandedBackUnderNeither)
{
    SymbolMgr registry;
    registry.addSymbol(Symbol::createArray("ref", 2, 1, 0, 0))->setFormat(1, 0, 0, 255, 0);
    registry.addSymbol(Symbol::createArray("other", 2, 1, 0, 2))->setFormat(1, 0, 0, 255, 0);
    TempDir dir;
    // The second value is once the same and once different: repetition alone is enough for a
    // refusal, and the reason is the same in both runs.
    for (const char* second : {"1 2", "3 4"})
    {
        SCOPED_TRACE(second);
        const wxString path = dir.write("twice.msq", std::string("<?xml version=\"1.0\"?>\n<msq><page>\n"
                                                                 "<constant name=\"ref\">1 2</constant>\n"
                                                                 "<constant name=\"other\">5 6</constant>\n"
                                                                 "<constant name=\"ref\">") +
                                                         second + "</constant>\n</page></msq>\n");
        STDataIOMSQReader reader;
        ASSERT_TRUE(reader.read(path)) << reader.getError();
        wxString why;
        EXPECT_FALSE(reader.valuesFor(*registry.getSymbol("ref"), &why));
        EXPECT_EQ(why.ToStdString(), "constant 'ref' is given 2 times in the file: lines 3 and 5");
        // Cleared so that a text printed by the next check belongs to the second call.
        why.clear();
        // The repeated constant does not spoil the others of the same document: this one still
        // comes back with its values 5 and 6.
        const std::unique_ptr<QuorMatrix<double>> other =
            reader.valuesFor(*registry.getSymbol("other"), &why);
        ASSERT_TRUE(other) << why;
        EXPECT_EQ(other->get(1u), 6);
    }
    registry.clear();
}

// A table one of whose values an alias of its byte gives another value is left out whole, as one with a
// value it cannot hold is: none of its values is written, and an alias of another of its bytes is judged
// as beside a refused value. What the counts call applied is what the bytes hold, on both roads (the
// edited copy and a configuration image) and in the judgement before them.
TEST(MsqReaderAliases, ATableOneOfWhoseValuesAnAliasRefusesIsLeftOutWhole)
{
    VEZADescriptor layout;
    layout.addPage(0, "r", "w", "VEZA_GET_CONFIG_1", 0);
    SymbolMgr registry;
    // The table covers bytes 0 to 3. The next two scalars are aliases of its first and last byte,
    // and "other" at byte 4 shares its byte with nothing, so it shows whether a refusal spreads
    // too far.
    registry.addSymbol(Symbol::createArray("ref", 4, 1, 0, 0))->setFormat(1, 0, 0, 255, 0);
    registry.addSymbol(Symbol::createScalar("ref0", 0, 0, -1))->setFormat(1, 0, 0, 255, 0);
    registry.addSymbol(Symbol::createScalar("ref3", 0, 3, -1))->setFormat(1, 0, 0, 255, 0);
    registry.addSymbol(Symbol::createScalar("other", 0, 4, -1))->setFormat(1, 0, 0, 255, 0);
    // A description may place a constant past the pages a configuration holds.
    registry.addSymbol(Symbol::createScalar("far", 40, 0, -1))->setFormat(1, 0, 0, 255, 0);
    // One case below gives exactly this value, to show that a repeated constant is refused even
    // where writing it would change nothing.
    constexpr unsigned char Held = 9;
    struct Case
    {
        const char* name;
        const char* constants;
        std::vector<unsigned char> after; ///< bytes 0..4
        std::vector<std::string> applied;
        std::vector<std::string> leftOut; ///< the file's constants left out, in file order
    };
    // Shared by two cases: the clash on byte 3 is described first, and then its consequence for
    // the other three values of the table.
    const char* const refused = "ref: ref[3] 14 not taken: ref3 15 of the same file give page 0 byte 3 other "
                                "values, so none is taken and the byte keeps what it held; none of the 4 "
                                "values of ref is taken, so the table keeps what it held";
    // In the second case ref[3] says 14 and ref3 says 15 for byte 3, so all four table bytes keep
    // 9 while "other" becomes 20. In the third, ref0 gives 11 just as ref[0] does, but it is
    // refused as well: the table that agrees with it is not written, and byte 0 would otherwise
    // hold one value of a refused table.
    const Case cases[] = {
        {"the table and its aliases agree",
         "<constant name=\"ref\">11 12 13 14</constant><constant name=\"ref3\">14</constant>"
         "<constant name=\"other\">20</constant>",
         {11, 12, 13, 14, 20},
         {"ref", "ref3", "other"},
         {}},
        {"an alias gives a value of the table another",
         "<constant name=\"ref\">11 12 13 14</constant><constant name=\"ref3\">15</constant>"
         "<constant name=\"other\">20</constant>",
         {Held, Held, Held, Held, 20},
         {"other"},
         {refused,
          "ref3: 15 not taken: ref[3] 14 of the same file give page 0 byte 3 other values, so none is "
          "taken and the byte keeps what it held"}},
        {"an alias of another value of that table agrees with it",
         "<constant name=\"ref\">11 12 13 14</constant><constant name=\"ref3\">15</constant>"
         "<constant name=\"ref0\">11</constant>",
         {Held, Held, Held, Held, Held},
         {},
         {refused,
          "ref3: 15 not taken: ref[3] 14 of the same file give page 0 byte 3 other values, so none is taken "
          "and the byte keeps what it held",
          "ref0: 11 not taken: ref (4 values) of the same file, refused, gives page 0 byte 0 too, and the "
          "byte "
          "keeps what it held"}},
        // One name given twice is one byte given twice, whatever the values: the later would be written
        // over the earlier without a word, so neither is, and each names the other.
        {"a constant given twice with one value",
         "<constant name=\"ref\">11 12 13 14</constant>\n<constant name=\"other\">20</constant>\n"
         "<constant name=\"other\">20</constant>",
         {11, 12, 13, 14, Held},
         {"ref"},
         {"other: 20 (line 3) not taken: constant other (line 4) of the same file gives it again, so none of "
          "them is taken and its bytes keep what they held",
          "other: 20 (line 4) not taken: constant other (line 3) of the same file gives it again, so none of "
          "them is taken and its bytes keep what they held"}},
        {"a constant given twice, once with the value held",
         "<constant name=\"other\">9</constant>\n<constant name=\"other\">20</constant>\n"
         "<constant name=\"other\">21</constant>",
         {Held, Held, Held, Held, Held},
         {},
         {"other: 9 (line 2) not taken: constant other (line 3) and constant other (line 4) of the same file "
          "give it again, so none of them is taken and its bytes keep what they held",
          "other: 20 (line 3) not taken: constant other (line 2) and constant other (line 4) of the same "
          "file "
          "give it again, so none of them is taken and its bytes keep what they held",
          "other: 21 (line 4) not taken: constant other (line 2) and constant other (line 3) of the same "
          "file "
          "give it again, so none of them is taken and its bytes keep what they held"}},
        {"a table given twice, and an alias of it that agrees",
         "<constant name=\"ref\">11 12 13 14</constant>\n<constant name=\"ref\">11 12 13 14</constant>\n"
         "<constant name=\"ref3\">14</constant><constant name=\"other\">20</constant>",
         {Held, Held, Held, Held, 20},
         {"other"},
         {"ref: (4 values) (line 2) not taken: constant ref (line 3) of the same file gives it again, so "
          "none "
          "of them is taken and its bytes keep what they held",
          "ref: (4 values) (line 3) not taken: constant ref (line 2) of the same file gives it again, so "
          "none "
          "of them is taken and its bytes keep what they held",
          "ref3: 14 not taken: ref (4 values) and ref (4 values) of the same file, refused, gives page 0 "
          "byte 3 "
          "too, and the byte keeps what it held"}},
        {"a constant past the pages a configuration holds",
         "<constant name=\"far\">5</constant><constant name=\"other\">20</constant>",
         {Held, Held, Held, Held, 20},
         {"other"},
         {"far: page 40 byte 0 is no byte of the configuration (32 pages of 512 bytes), so the constant is "
          "not taken"}},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = dir.write("aliases.msq", std::string("<?xml version=\"1.0\"?>\n<msq><page>") +
                                                           c.constants + "</page></msq>\n");
        STDataIOMSQReader reader;
        ASSERT_TRUE(reader.read(path)) << reader.getError();
        // Three separate images, so that applying to one road cannot prepare the result of the
        // other.
        STDataModelSerial image(registry.m_allSymbols, &layout), edited(registry.m_allSymbols, &layout),
            device(registry.m_allSymbols, &layout);
        // All three start from the same held bytes, loaded as ECU data, so an untouched byte reads
        // 9 on either road.
        for (int offset = 0; offset < 5; ++offset)
            for (STDataModelSerial* model : {&image, &edited, &device})
                model->setRawData(Held, 0, offset, ECU);
        STDataMgrFacade mgr;
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        // The judgement is taken before anything is applied and must match what both applications
        // report afterwards, since it is what can be shown ahead of a decision.
        const STDataIOMSQReader::Applied judged = reader.judge(registry, &image);
        const STDataIOMSQReader::Applied intoImage = reader.applyTo(registry, image);
        const STDataIOMSQReader::Applied intoCopy = reader.applyTo(registry, mgr);
        for (const STDataIOMSQReader::Applied* applied : {&judged, &intoImage, &intoCopy})
        {
            std::vector<std::string> names, lines;
            for (const Symbol* symbol : applied->symbols)
                names.push_back(symbol->getName().ToStdString());
            // Stops at notApplied because the entries behind it name constants that the file does
            // not have, such as ref0 in most cases, and those are not compared here.
            for (size_t i = 0; i < applied->notApplied; ++i)
                lines.push_back(applied->leftOut[i].ToStdString());
            EXPECT_EQ(names, c.applied);
            EXPECT_EQ(lines, c.leftOut);
        }
        // Compares the bytes themselves on both roads, so a constant reported as applied but not
        // written, or refused but written, is caught.
        for (int offset = 0; offset < 5; ++offset)
        {
            EXPECT_EQ(int(image.getRawData(0, offset)), int(c.after[size_t(offset)]))
                << "image byte " << offset;
            EXPECT_EQ(int(edited.getRawData(0, offset)), int(c.after[size_t(offset)]))
                << "copy byte " << offset;
        }
    }
    registry.clear();
}
