/*
 * Checks the readers that turn a saved configuration file, an MSQ tune or a plain key/value file
 * into values, and the comparison of two such files. Tests write text to a temporary file, parse
 * it, and look at the FirmwareConfigData or StringHash that the parser filled and at the error log
 * it kept. The parse result and the log are checked together, so a refusal counts only with the
 * right kind and, for line errors, the right line. Two tests go the other way round: they let the
 * program's own writer produce the header or the tables and require the reader to give the same
 * content back.
 */
#include "data/RawLogHelper.h"
#include "data/STDataIOQuorCfg.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/config/ConfigParserMSQ.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigHash.h"
#include "firmware/config/FirmwareConfigParser.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/firmware/FirmwareTestSupport.h"

#include <gtest/gtest.h>

namespace {
// Holds a text on disk for as long as the object lives. The order of the members matters: they are
// initialised as declared, and path is made by calling write() on dir, so dir has to stay above
// path.
struct TextFile
{
    explicit TextFile(const std::string& text) : path(dir.write("a.quorcfg", text)) {}
    TempDir dir;
    wxString path;
};

int scalar(const FirmwareConfigData& data, const char* name)
{
    // The return value of getScalar is ignored; a name that was not read shows as -12345 instead,
    // far outside the byte-sized values these files give. HeaderOnlyStopsAfterTheFirstOtherLine
    // relies on this number to prove that a line was not read.
    int value = -12345;
    data.getScalar(name, value);
    return value;
}

// The file of `text` is refused as a bad line, that line alone, with its file and line.
void expectRefusedAt(const std::string& text, int line)
{
    TextFile file(text);
    FirmwareConfigData data("a");
    FirmwareConfigParser parser(&data);
    EXPECT_EQ(FirmwareConfigParser::ERROR_BAD_LINES, parser.parse(file.path, true));
    EXPECT_EQ(1u, parser.getErrors().total()) << parser.getErrors().toString();
    // EXPECT does not leave the function on failure, so this return keeps kept()[0] from being
    // read when the log is empty. With more than one error the first would say little about the
    // line under test.
    if (parser.getErrors().total() != 1)
        return;
    const ConfigReadError& error = parser.getErrors().kept()[0];
    EXPECT_EQ(ConfigReadError::BAD_LINE, error.m_kind);
    EXPECT_EQ(line, error.m_line);
    EXPECT_EQ(file.path, error.m_file);
}

std::string msq(std::initializer_list<std::string> constants)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<msq xmlns=\"x\">\n <page number=\"1\">\n";
    for (const std::string& constant : constants)
        text += constant;
    return text + " </page>\n</msq>\n";
}

// Each entry of lines becomes one indented row between the opening and the closing tag, each on a
// line of its own. An empty list gives a constant that is present but has no rows, which is a case
// of its own for the reader.
std::string constant(const std::string& name, std::initializer_list<std::string> lines)
{
    std::string text = "  <constant name=\"" + name + "\" offset=\"0\">\n";
    for (const std::string& line : lines)
        text += "     " + line + "\n";
    return text + "     </constant>\n";
}

// Twelve consecutive numbers parted by single blanks, without one at the start: base 30 gives "30
// 31 32" and so on up to 41.
std::string row12(int base)
{
    std::string line;
    for (int c = 0; c < 12; ++c)
        line += (c ? " " : "") + std::to_string(base + c);
    return line;
}

// The cell at row r and column c is 10 * r + c, so a swapped or shifted cell tends to show. The
// last one is 110 + 11 = 121, which still fits a byte, so the map passes through the byte table
// unchanged.
std::string standardMap()
{
    std::initializer_list<std::string> rows = {row12(0),  row12(10), row12(20),  row12(30),
                                               row12(40), row12(50), row12(60),  row12(70),
                                               row12(80), row12(90), row12(100), row12(110)};
    return constant("veTable", rows);
}

// The reader stores rpm in hundreds. "500.0" tries a number with a fraction part, and 550 is no
// whole hundred: both end as 5, while the last entry, 6500, ends as 65.
std::string rpmAxis()
{
    return constant("rpmBinsVE", {"500.0", "550", "1000", "1500", "2000", "2500", "3000", "3500", "4000",
                                  "5000", "6000", "6500"});
}

// The entries at index 8 and 11, 101 and 250, are the ones looked at later. With the high boost
// flag they are halved: 101 becomes 50, the half cut off, and 250 becomes 125.
std::string loadAxis()
{
    return constant("mapBinsVE",
                    {"30", "40", "50", "60", "70", "80", "90", "100", "101", "150", "200", "250"});
}
} // namespace

// One file holds a sample of each key shape, and the checks below show where each lands. A plain
// name or an ign_out index is a scalar, while letters such as j, b and h with an index become
// tables whose name or row comes from the index. The keys have to stay distinct, since a second
// line for the same key would hide the first.
TEST(FirmwareConfigParser, LinesLandWhereTheFormatSays)
{
    TextFile file(joinLines({
        "#Version: 1.2", "#just a remark", "rpm_limit=3C",         "ign_out[G]=05", "ign_out[3]=06",
        "mode=0A:F0",    "nomask=0B:00",   "bigmask=0C:100",       "spaced =07",    "blankafter= 01",
        "j[0]=01 02 03", "j[r]=05 0A 0F",  "j[k]=1E 28 32",        "b[B]=0B",       "b[C]=0C",
        "h[3]=33",       "h[1A]=1A",       "eeprom_area[0]=AA BB", "x=7F",
    }));
    FirmwareConfigData data("a");
    FirmwareConfigParser parser(&data);
    ASSERT_EQ(0, parser.parse(file.path, true)) << parser.getErrors().toString();

    // The version is filled up to three parts for getVersion, whereas the header entry keeps the
    // text as it was written.
    EXPECT_EQ("1.2.0", data.getVersion());
    EXPECT_EQ("1.2", data.m_header["Version"]);
    // The count has to be checked before the entry is read with [], because [] on a map adds a
    // missing key with an empty value, and the emptiness check would then pass for a remark that
    // was never stored.
    ASSERT_EQ(1u, data.m_header.count("just a remark"));
    EXPECT_TRUE(data.m_header["just a remark"].empty());

    EXPECT_EQ(0x3C, scalar(data, "rpm_limit"));
    // The index G is stored under the name ign_out[10], while the index 3 keeps its name. Code
    // that looks such a scalar up has to use the stored form, not the one in the file.
    EXPECT_EQ(5, scalar(data, "ign_out[10]"));
    EXPECT_EQ(6, scalar(data, "ign_out[3]"));
    EXPECT_EQ(10, scalar(data, "mode"));
    int mask = 0;
    // The part after the colon is a mask in hex: F0 is 240. A mask of 00 counts as no mask, and so
    // does 100, which is 256 and beyond a byte; the value before the colon is kept all the same,
    // as bigmask shows with 0C = 12.
    ASSERT_TRUE(data.getBitmask("mode", mask));
    EXPECT_EQ(240, mask);
    EXPECT_FALSE(data.getBitmask("nomask", mask));
    EXPECT_FALSE(data.getBitmask("bigmask", mask));
    EXPECT_EQ(12, scalar(data, "bigmask"));
    EXPECT_EQ(7, scalar(data, "spaced"));
    EXPECT_EQ(1, scalar(data, "blankafter"));
    // Eight scalar lines; header and table lines count nothing.
    EXPECT_EQ(8u, data.getConfigLineCount());

    ASSERT_NE(nullptr, data.getTable("j"));
    EXPECT_EQ(3, data.getTable("j")->get(0, 2));
    ASSERT_NE(nullptr, data.getTable("j_r"));
    EXPECT_EQ(0x0F, data.getTable("j_r")->get(0, 2));
    ASSERT_NE(nullptr, data.getTable("j_k"));
    ASSERT_NE(nullptr, data.getTable("b"));
    // The index of a b line is a row in hex as long as it fits the twelve rows: B is row 11, the
    // last. C would be row 12, so that line goes to a table of its own, bC, at row 0.
    EXPECT_EQ(12u, data.getTable("b")->getRowCount());
    EXPECT_EQ(0x0B, data.getTable("b")->get(11, 0));
    ASSERT_NE(nullptr, data.getTable("bC"));
    EXPECT_EQ(0x0C, data.getTable("bC")->get(0, 0));
    ASSERT_NE(nullptr, data.getTable("h3"));
    ASSERT_NE(nullptr, data.getTable("h1A"));
    ASSERT_NE(nullptr, data.getTable("eeprom_area"));
    EXPECT_EQ(0xBB, data.getTable("eeprom_area")->get(0, 1));
    // A one-character key without an index is row 0 of the table without a name.
    ASSERT_NE(nullptr, data.getTable(""));
    EXPECT_EQ(0x7F, data.getTable("")->get(0, 0));
}

// The page number in the key is decimal and the offset in brackets is hex: page31[3] is page 31,
// byte 3, and page2[E0] starts at byte 224, its second cell going to E1. Lines are applied in file
// order, so page2[1]=99 replaces the 24 that the first page2 line put at offset 1.
TEST(FirmwareConfigParser, PageLinesKeepTheirBytesByPageAndOffset)
{
    TextFile file(joinLines({"#Version: 1.2.23", "req_fuel=05", "page2[0]=23 24 25", "page2[E0]=08 0C",
                             "page31[3]=FF", "page2[1]=99"}));
    FirmwareConfigData data("a");
    FirmwareConfigParser parser(&data);
    ASSERT_EQ(0, parser.parse(file.path, true)) << parser.getErrors().toString();
    const std::map<int, std::map<int, unsigned char>> want = {
        {2, {{0, 0x23}, {1, 0x99}, {2, 0x25}, {0xE0, 0x08}, {0xE1, 0x0C}}}, {31, {{3, 0xFF}}}};
    EXPECT_EQ(data.getPageBytes(), want);
    // Page lines are no scalars: the line count of a whole configuration counts the named settings.
    EXPECT_EQ(1u, data.getConfigLineCount());
    int value = 0;
    EXPECT_FALSE(data.getScalar("page2", value));

    // An item whose every byte a page line gives is in the file; one with a byte short is given in part,
    // which the upload's summary counts, and not missing; one of which no byte is given is missing.
    std::unique_ptr<Symbol> held(Symbol::createArray("veTable", 3, 1, 2, 0));
    std::unique_ptr<Symbol> short1(Symbol::createArray("rpmBinsVE", 3, 1, 2, 0xE0));
    std::unique_ptr<Symbol> absent(Symbol::createArray("mapBinsVE", 3, 1, 2, 0xF0));
    // This local hides the helper function of the same name for the rest of the test, so
    // scalar(data, ...) cannot be called below this point.
    std::unique_ptr<Symbol> scalar(Symbol::createScalar("flags", 31, 3, -1));
    // The table takes plain pointers from the unique_ptrs above, which keep the ownership. They
    // have to outlive the call to compare.
    SymbolTable symbols;
    symbols["veTable"] = held.get();
    symbols["rpmBinsVE"] = short1.get();
    symbols["mapBinsVE"] = absent.get();
    symbols["flags"] = scalar.get();
    std::unique_ptr<FirmwareConfigDifferences> found(data.compare(symbols));
    EXPECT_EQ(found->m_missingTables, wxArrayString(1, "mapBinsVE"));
    // The streamed message is evaluated only when the check fails, that is when the list has an
    // entry; the index 0 is therefore not read on an empty list.
    EXPECT_TRUE(found->m_missingScalars.empty()) << found->m_missingScalars[0];
}

TEST(FirmwareConfigParser, VersionLinesInAnyCaseAndPartialAtTwoHundredTwentyNine)
{
    // The version stands here in lower case, behind a setting and without a leading "#", and is
    // still found. The line counts as a setting too, which makes 1 + 228 = 229 lines, the largest
    // count that still passes for a partial configuration.
    std::string text = "note=01 version: 2.3.4\n";
    for (int i = 0; i < 228; ++i)
        text += "s" + std::to_string(i) + "=01\n";
    TextFile file(text);
    FirmwareConfigData data("a");
    FirmwareConfigParser parser(&data);
    ASSERT_EQ(0, parser.parse(file.path, true));
    EXPECT_EQ("2.3.4", data.getVersion());
    EXPECT_EQ(229u, data.getConfigLineCount());
    EXPECT_TRUE(data.isPartialCfg());
    data.addScalar("extra", 1, 0);
    // The counter is raised by hand, as no line is parsed here. It goes from 229 to 230, and the
    // configuration is no longer partial.
    ++data.m_configLineCount;
    EXPECT_FALSE(data.isPartialCfg());
}

// Each bad line is put third, behind a header and a good line, and must give exactly one error of
// the expected kind. A number that cannot be read as such is malformed; one that reads well but
// lies beyond what exists is out of range.
TEST(FirmwareConfigParser, MalformedNumbersAreReportedWithTheirLine)
{
    struct Case
    {
        const char* line;
        ConfigReadError::Kind kind;
    };
    // Some cases guard against a silent misreading. The page 4294967298 is 2^32 + 2 and would
    // become page 2 if it were cut to 32 bits. The cell 1A2 has three hex digits and does not fit
    // a byte. A page line without an offset is malformed, and so is an offset of five digits,
    // although the page itself exists.
    const Case cases[] = {
        {"rpm_limit=3X", ConfigReadError::MALFORMED_NUMBER},
        {"rpm_limit=123456789", ConfigReadError::MALFORMED_NUMBER},
        {"mode=0A:ZZ", ConfigReadError::MALFORMED_NUMBER},
        {"j[0]=01 G1 03", ConfigReadError::MALFORMED_NUMBER},
        {"j[Q]=01", ConfigReadError::MALFORMED_NUMBER},
        {"j[20]=01", ConfigReadError::OUT_OF_RANGE},
        {"page2[1G]=01 02", ConfigReadError::MALFORMED_NUMBER},
        {"page2=01 02", ConfigReadError::MALFORMED_NUMBER},
        {"page1000[0]=01", ConfigReadError::OUT_OF_RANGE},
        {"page4294967298[0]=01", ConfigReadError::OUT_OF_RANGE},
        {"page2[10]=01 1A2 03", ConfigReadError::MALFORMED_NUMBER},
        {"page2[10]=01 XY", ConfigReadError::MALFORMED_NUMBER},
        {"page2[10000]=01", ConfigReadError::MALFORMED_NUMBER},
    };
    for (const Case& c : cases)
    {
        TextFile file(joinLines({"#Version: 1.4.0", "good=01", c.line}));
        FirmwareConfigData data("a");
        FirmwareConfigParser parser(&data);
        EXPECT_EQ(FirmwareConfigParser::ERROR_BAD_LINES, parser.parse(file.path, true)) << c.line;
        ASSERT_EQ(1u, parser.getErrors().total()) << c.line;
        const ConfigReadError& error = parser.getErrors().kept()[0];
        EXPECT_EQ(c.kind, error.m_kind) << c.line;
        EXPECT_EQ(3, error.m_line) << c.line;
        EXPECT_EQ(file.path, error.m_file);
        // The text shown to the user has to carry the line number as well, between colons after
        // the file, not just the m_line field.
        EXPECT_NE(wxNOT_FOUND, error.toString().Find(":3: ")) << error.toString();
    }
}

// The file without blanks serves as the expected result, so no values are spelled out here. Every
// kind of result is compared, because a key with a blank left on it could land as a scalar of
// another name, in another table or not in the page bytes.
TEST(FirmwareConfigParser, BlanksAroundTheEqualsSignReadAsTheLineWithout)
{
    // Each line read beside a file of the same line written without blanks: the same values land alike.
    struct Case
    {
        const char* line;
        const char* plain;
    };
    const Case cases[] = {
        {"primePulse= 40", "primePulse=40"},
        {"primePulse =40", "primePulse=40"},
        {"primePulse = 40", "primePulse=40"},
        {"primePulse=\t40", "primePulse=40"},
        {"primePulse \t=\t 40 \t", "primePulse=40"},
        {"mode= 0A:F0", "mode=0A:F0"},
        {"stim[0] = 01 02", "stim[0]=01 02"},
        {"h[2]= 3B 3E 41", "h[2]=3B 3E 41"},
        {"h[2] =\t3B\t3E", "h[2]=3B 3E"},
        {"j[r] = 05 0A", "j[r]=05 0A"},
        {"eeprom_area[0]= AA BB", "eeprom_area[0]=AA BB"},
        {"page2[10]= 01 02", "page2[10]=01 02"},
        {"page2[10] =\t01 02", "page2[10]=01 02"},
    };
    // The file and the parser live only during the call, and what was read stays in data, which
    // belongs to the caller. Each call needs a fresh FirmwareConfigData, or the values of the line
    // read before would mix in.
    const auto read = [](const char* line, FirmwareConfigData& data) {
        TextFile file(joinLines({"#Version: 1.4.0", line}));
        FirmwareConfigParser parser(&data);
        const int result = parser.parse(file.path, true);
        EXPECT_EQ(0, result) << line << ": " << parser.getErrors().toString();
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        FirmwareConfigData data("a"), plain("a");
        read(c.line, data);
        read(c.plain, plain);
        EXPECT_EQ(plain.getScalarNames(), data.getScalarNames());
        for (const wxString& name : plain.getScalarNames())
        {
            EXPECT_EQ(scalar(plain, name.c_str()), scalar(data, name.c_str())) << name;
            // Both masks start at the same -1, so they also agree when neither file gives a mask,
            // and a mask found on one side only is caught by the returned flags.
            int mask = -1, plainMask = -1;
            EXPECT_EQ(plain.getBitmask(name, plainMask), data.getBitmask(name, mask));
            EXPECT_EQ(plainMask, mask);
        }
        EXPECT_EQ(plain.getConfigLineCount(), data.getConfigLineCount());
        EXPECT_EQ(plain.getTableNames(), data.getTableNames());
        for (const wxString& name : plain.getTableNames())
        {
            const QuorMatrix<unsigned char>* want = plain.getTable(name);
            const QuorMatrix<unsigned char>* got = data.getTable(name);
            // The pointers and then the sizes are checked with ASSERT, as the loop below
            // dereferences both tables and indexes got by the size of want.
            ASSERT_TRUE(want && got) << name;
            ASSERT_EQ(want->size(), got->size()) << name;
            for (unsigned i = 0; i < want->size(); ++i)
                EXPECT_EQ(want->get(i), got->get(i)) << name << " cell " << i;
        }
        EXPECT_EQ(plain.getPageBytes(), data.getPageBytes());
        // The value lines keep the key and the cells as read, so this also finds blanks that were
        // left in the text although the parsed numbers agree.
        ASSERT_EQ(plain.getValueLines().size(), data.getValueLines().size());
        for (size_t i = 0; i < plain.getValueLines().size(); ++i)
        {
            EXPECT_EQ(plain.getValueLines()[i].key, data.getValueLines()[i].key);
            EXPECT_EQ(plain.getValueLines()[i].cells, data.getValueLines()[i].cells);
        }
    }
}

TEST(FirmwareConfigParser, EveryLineThatIsNotBlankOrAHeaderIsReadOrToldWithItsLine)
{
    // Lines of no shape the format reads: each is refused with its file and line, never passed over.
    const char* const lines[] = {
        "=40",
        " = 40",
        "==40",
        "=\t40",
        "primePulse",
        "primePulse=",
        "primePulse = ",
        "h[2]=",
        "h[2] =\t",
        "page2[0]=",
        "h[2]=3B 3E=",
        "j[0]=01=",
        "page5[30] 66=67 68",
        "page5[30]x=67",
        "  # a remark after a blank",
        "// a remark",
        "primePulse 40",
    };
    for (const char* line : lines)
    {
        SCOPED_TRACE(line);
        // The bad line is the third. The empty line, the line of blanks and the good setting after
        // it must add no error, since exactly one is allowed in total: blank lines are passed
        // over, and a refused line does not make the following ones fail.
        expectRefusedAt(joinLines({"#Version: 1.4.0", "good=01", line, "", " \t", "other=02"}), 3);
    }
}

TEST(FirmwareConfigParser, AUtf16OrUtf32TextThatDoesNotDecodeIsRefusedWithItsLine)
{
    // Builds little-endian UTF-16: the mark FF FE, then each character followed by a zero byte,
    // which is right for plain ASCII text only. The two-character braces keep the zero byte, where
    // a C string would end at it.
    const auto utf16 = [](const std::string& text) {
        std::string bytes = "\xFF\xFE";
        for (char c : text)
            bytes += std::string{c, '\0'};
        return bytes;
    };
    const std::string lines = "#Version: 1.4.0\nrpm_limit=3C\n";
    const struct
    {
        const char* what;
        std::string bytes;
        int line;
    } cases[] = {
        // The decoder gives nothing of such a text: the file read as one without header or lines.
        {"a last code unit cut short", utf16(lines) + "A", 1},
        {"a lone half of a surrogate pair at the end", utf16(lines) + std::string("\0\xD8", 2), 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        expectRefusedAt(c.bytes, c.line);
    }
    // The same text whole reads as its lines.
    TextFile file(utf16(lines));
    FirmwareConfigData data("a");
    FirmwareConfigParser parser(&data);
    EXPECT_EQ(0, parser.parse(file.path, true)) << parser.getErrors().toString();
    EXPECT_EQ(0x3C, scalar(data, "rpm_limit"));
}

TEST(FirmwareConfigParser, APageNumberWithASignOrABlankGivesNoPageBytes)
{
    // Read as page 2, these gave page 2's bytes; they are names the loader tells as naming no value.
    for (const char* line : {"page 2[10]=01", "page+2[10]=01", "page-0[10]=01"})
    {
        SCOPED_TRACE(line);
        TextFile file(joinLines({"#Version: 1.4.0", line}));
        FirmwareConfigData data("a");
        FirmwareConfigParser parser(&data);
        // Such a line is no error for the parser. The whole text before "=" is kept as a scalar
        // name, brackets included, so "page 2[10]=01" gives the name "page 2[10]".
        EXPECT_EQ(0, parser.parse(file.path, true)) << parser.getErrors().toString();
        EXPECT_TRUE(data.getPageBytes().empty());
        EXPECT_EQ(wxArrayString(1, wxString(line).BeforeFirst('=')), data.getScalarNames());
    }
}

TEST(FirmwareConfigParser, UnreadableFilesAreReported)
{
    FirmwareConfigData data("a");
    FirmwareConfigParser parser(&data);
    TempDir dir;
    // A file that is not there gives -2, an empty path -1. Both calls use the same parser and the
    // log then holds two errors, so a second parse does not clear what the first one told.
    EXPECT_EQ(-2, parser.parse(dir.file("missing.quorcfg"), true));
    EXPECT_EQ(-1, parser.parse("", true));
    ASSERT_EQ(2u, parser.getErrors().total());
    EXPECT_EQ(ConfigReadError::UNREADABLE_FILE, parser.getErrors().kept()[0].m_kind);
    EXPECT_TRUE(data.getScalarNames().empty());
}

// The first line that is not a header is still read before the parser stops, hence first has its
// value 1 and second gives the -12345 of the helper for a name not found.
TEST(FirmwareConfigParser, HeaderOnlyStopsAfterTheFirstOtherLine)
{
    TextFile file(
        joinLines({"#Version: 1.4.0", "#Signature: QK7", "#SerialNumber: v1_5", "first=01", "second=02"}));
    FirmwareConfigData data("a");
    FirmwareConfigParser parser(&data);
    parser.parseHeaderOnly(file.path);
    EXPECT_EQ(3u, data.m_header.size());
    EXPECT_EQ(1, scalar(data, "first"));
    EXPECT_EQ(-12345, scalar(data, "second"));
}

TEST(FirmwareConfigParser, TheHeaderOfASavedFileReadsBackIntoTheSameLines)
{
    // The identity of an ECU as the writer puts it in the header, read back and written again: each line
    // is the first one, the serial's raw bytes too (no separator taken into the value, nothing of them lost
    // to the trimmed serial line). A header written without the space after the colon reads the same.
    const wxDateTime at(1, wxDateTime::Feb, 2026, 10, 20, 30);
    const struct
    {
        const char* name;
        const char* serial;
        const char* rawLine;
    } cases[] = {
        {"a k7's serial", "v1.1_u482913", "# SerialNumber Raw: 76 31 2E 31 5F 75 34 38 32 39 31 33 \n"},
        {"a serial padded by the ECU", "v1.1_u482913 ",
         "# SerialNumber Raw: 76 31 2E 31 5F 75 34 38 32 39 31 33 20 \n"},
        {"a serial of no known kind, shown UNKNOWN", "x42", "# SerialNumber Raw: 78 34 32 \n"},
        {"no serial", "", "# SerialNumber Raw: \n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FirmwareInfo ecu;
        ecu.setFirmwareVersion("1.2.23");
        ecu.setSerialNumber(c.serial);
        ecu.setCompilationTime("Dec 16 2026 12:00:00");
        ecu.setSignature("Quor k7 1.2.23");
        ecu.setFirmwareCompileOptions("00000010");
        const std::string saved = RawLogHelper::getQuorCfgHeader(ecu, at).ToStdString() + "rpm_limit=3C\n";
        ASSERT_NE(saved.find(c.rawLine), std::string::npos) << saved;
        // Takes out the blank after each colon. The search goes on from the same colon after an
        // erase, so a second blank behind it would be removed too. Times such as 12:00:00 stay
        // whole, having no blank after their colons.
        std::string unspaced = saved;
        for (size_t colon = unspaced.find(": "); colon != std::string::npos;
             colon = unspaced.find(": ", colon))
            unspaced.erase(colon + 1, 1);
        // Both forms are compared with the spaced text: the header without blanks must also come
        // back as the writer's own form, byte for byte.
        for (const std::string& text : {saved, unspaced})
        {
            TextFile file(text);
            FirmwareConfigData data("a");
            FirmwareConfigParser parser(&data);
            ASSERT_EQ(0, parser.parse(file.path, true)) << parser.getErrors().toString();
            EXPECT_EQ("1.2.23", data.m_header["Version"]);
            FirmwareInfo opened;
            RawLogHelper::fillFirmwareInfo(opened, data.m_header);
            EXPECT_EQ(RawLogHelper::getQuorCfgHeader(opened, at).ToStdString() + "rpm_limit=3C\n", saved);
        }
    }
}

// veTable lands in table j, rpmBinsVE in j_r and mapBinsVE in j_k, whatever other constants stand
// between them. The loop covers both load scales, as the flag changes the load axis but neither
// the map nor the rpm.
TEST(ConfigParserMSQ, ReadsTheMapAndItsAxes)
{
    for (bool highBoost : {false, true})
    {
        TempDir dir;
        const wxString path =
            dir.write("a.msq", msq({constant("nCyl", {"4"}), standardMap(), constant("lambdaTable", {"1 2"}),
                                    rpmAxis(), loadAxis()}));
        FirmwareConfigData data("a");
        ConfigParserMSQ reader(&data, highBoost);
        ASSERT_EQ(0, reader.parse(path, true)) << reader.getErrors().toString();
        const QuorMatrix<unsigned char>* j = data.getTable("j");
        ASSERT_NE(nullptr, j);
        EXPECT_EQ(12u, j->getRowCount());
        EXPECT_EQ(12u, j->getColCount());
        EXPECT_EQ(121, j->get(11, 11));
        const QuorMatrix<unsigned char>* rpm = data.getTable("j_r");
        ASSERT_NE(nullptr, rpm);
        EXPECT_EQ(12u, rpm->getColCount());
        EXPECT_EQ(5, rpm->get(0, 0));
        EXPECT_EQ(5, rpm->get(0, 1)) << "550 rpm is truncated to 5";
        EXPECT_EQ(65, rpm->get(0, 11));
        const QuorMatrix<unsigned char>* load = data.getTable("j_k");
        ASSERT_NE(nullptr, load);
        // With high boost, 101 is halved to 50 and 250 to 125. Without it the values are stored as
        // they are, 250 still fitting a byte.
        EXPECT_EQ(highBoost ? 50 : 101, load->get(0, 8));
        EXPECT_EQ(highBoost ? 125 : 250, load->get(0, 11));
        // Nothing of the tune counts as a configuration line, so the count stays 0 and the result
        // is always a partial configuration.
        EXPECT_TRUE(data.isPartialCfg());
        EXPECT_EQ(0u, data.getConfigLineCount());
        EXPECT_EQ(nullptr, data.getTable("lambdaTable"));
    }
}

// The map's numbers are kept whole beside their bytes, fractions and values beyond a byte too, for the loader
// to judge against the width of the destination's map. No other constant of the file is read.
TEST(ConfigParserMSQ, KeepsTheMapsNumbersWholeAndReadsNothingElse)
{
    TempDir dir;
    const wxString path =
        dir.write("a.msq", msq({constant("veTable", {"300.5 7", "65535 0"}), rpmAxis(), loadAxis(),
                                "  <constant name=\"inj_size\" offset=\"170\">1250</constant>\n",
                                constant("trim", {"-1234.5"})}));
    FirmwareConfigData data("a");
    ConfigParserMSQ reader(&data, false);
    ASSERT_EQ(0, reader.parse(path, true)) << reader.getErrors().toString();
    const TableRowValues* map = data.getTableValues("j");
    ASSERT_NE(nullptr, map);
    // The byte table and the full numbers are two views of the same cells. 300.5 stays 300.5 here,
    // while its byte is 300 & 0xFF = 44; 65535 becomes FF. Code that needs more than a byte per
    // cell has to take getTableValues, as the bytes cannot give the number back.
    EXPECT_EQ(TableRowValues({{300.5, 7}, {65535, 0}}), *map);
    const QuorMatrix<unsigned char>* j = data.getTable("j");
    ASSERT_NE(nullptr, j);
    EXPECT_EQ(300 & 0xFF, j->get(0, 0));
    EXPECT_EQ(0xFF, j->get(1, 0));
    EXPECT_EQ((std::vector<wxString>{"j", "j_r", "j_k"}),
              std::vector<wxString>(data.getTableNames().begin(), data.getTableNames().end()));
    EXPECT_EQ(0u, data.getScalarNames().size());
    EXPECT_EQ(nullptr, data.getTableValues("trim"));
}

// All three parts have to be present, readable and given once; otherwise parse returns the one
// code ERROR_BAD_MAP and the first error in the log names the cause.
TEST(ConfigParserMSQ, RefusesWhatCannotBeTheMap)
{
    struct Case
    {
        const char* what;
        std::string text;
        ConfigReadError::Kind kind;
        /// What the first error says, where the case asks it.
        std::string says = "";
    };
    const Case cases[] = {
        {"rpm beyond a byte", msq({standardMap(), constant("rpmBinsVE", {"25600"}), loadAxis()}),
         ConfigReadError::OUT_OF_RANGE},
        {"negative load", msq({standardMap(), rpmAxis(), constant("mapBinsVE", {"-5"})}),
         ConfigReadError::OUT_OF_RANGE},
        {"map value no number", msq({constant("veTable", {"1 abc"}), rpmAxis(), loadAxis()}),
         ConfigReadError::MALFORMED_NUMBER},
        {"rpm no number", msq({standardMap(), constant("rpmBinsVE", {"fast"}), loadAxis()}),
         ConfigReadError::MALFORMED_NUMBER},
        {"another table instead of the rpm axis",
         msq({standardMap(), constant("lambdaTable", {"1000"}), loadAxis()}), ConfigReadError::MISSING_PART},
        {"name differing in case", msq({constant("vetable", {"1"}), rpmAxis(), loadAxis()}),
         ConfigReadError::MISSING_PART},
        {"cut inside the map", "<constant name=\"veTable\">\n1 2 3\n", ConfigReadError::MISSING_PART},
        {"a map without values", msq({constant("veTable", {}), rpmAxis(), loadAxis()}),
         ConfigReadError::MISSING_PART},
        // A part given twice gives its bytes twice: neither the first nor the last is taken silently.
        {"the map given again after its axes",
         msq({standardMap(), rpmAxis(), loadAxis(), constant("veTable", {"1 2"})}), ConfigReadError::BAD_LINE,
         "constant veTable given again: line 4 gives it"},
        {"an axis given twice before the map", msq({rpmAxis(), rpmAxis(), standardMap(), loadAxis()}),
         ConfigReadError::BAD_LINE, "constant rpmBinsVE given again: line 4 gives it"},
    };
    for (const Case& c : cases)
    {
        TempDir dir;
        const wxString path = dir.write("a.msq", c.text);
        FirmwareConfigData data("a");
        ConfigParserMSQ reader(&data, false);
        EXPECT_EQ(ConfigParserMSQ::ERROR_BAD_MAP, reader.parse(path, true)) << c.what;
        ASSERT_FALSE(reader.getErrors().empty()) << c.what;
        EXPECT_EQ(c.kind, reader.getErrors().kept()[0].m_kind)
            << c.what << ": " << reader.getErrors().toString();
        if (!c.says.empty())
            EXPECT_EQ(c.says, reader.getErrors().kept()[0].m_text.ToStdString()) << c.what;
    }
}

// Tabs and blanks before a tag do not matter. An axis without values is accepted and becomes a
// table with a single column, unlike a map without values, which RefusesWhatCannotBeTheMap expects
// to be refused.
TEST(ConfigParserMSQ, IndentedTagsAndAnEmptyAxis)
{
    TempDir dir;
    const wxString path = dir.write("a.msq", "\t  <constant name=\"veTable\">\n 1 2\n  </constant>\n"
                                             "<constant name=\"rpmBinsVE\">\n</constant>\n"
                                             "<constant name=\"mapBinsVE\">\n100\n</constant>\n");
    FirmwareConfigData data("a");
    ConfigParserMSQ reader(&data, false);
    EXPECT_EQ(0, reader.parse(path, true)) << reader.getErrors().toString();
    ASSERT_NE(nullptr, data.getTable("j"));
    EXPECT_EQ(2, data.getTable("j")->get(0, 1));
    ASSERT_NE(nullptr, data.getTable("j_r"));
    EXPECT_EQ(1u, data.getTable("j_r")->getColCount());
}

TEST(FirmwareConfigHash, ChecksKeysAndValues)
{
    // The files differ in a, k, extra and the line of the blank-led remark, and agree in the rest.
    // In the second file a is given as 1 and then as 2, and the later line counts, which gives the
    // difference a,1,2.
    TempDir dir;
    const wxString first =
        dir.write("first.quorcfg", joinLines({"# remark", "a=1", "same=1", "k=5", "x=y=z", "dup=1", "dup=2",
                                              "  # not a remark", "a = 1"}));
    const wxString second =
        dir.write("second.quorcfg",
                  joinLines({"a = 1", "same=1", "x=y=z", "dup=2", "  # not a remark", "extra=1", "a=2"}));
    StringHash one;
    StringHash two;
    FirmwareConfigHashParser firstParser(one);
    FirmwareConfigHashParser secondParser(two);
    ASSERT_EQ(0, firstParser.parse(first, true));
    ASSERT_EQ(0, secondParser.parse(second, true));
    // With two equals signs the key runs up to the last one and the value starts after the first:
    // x=y=z has the key "x=y" and the value "y=z".
    EXPECT_EQ("y=z", one["x=y"]);
    EXPECT_EQ("2", one["dup"]);
    // Blanks next to "=" are no part of the key or the value: "a = 1" is a=1 given again.
    EXPECT_EQ("1", one["a"]);
    EXPECT_EQ(0u, one.count("a "));
    // A "#" opens a remark only at the start of the line; behind blanks the line has no key and is
    // stored as a warning entry. The number is counted from 0, so Line: 7 is the eighth line.
    // parse still returns 0, and the error log tells of it.
    EXPECT_EQ(1u, one.count("Warning. Key is empty. Line: 7"));
    EXPECT_FALSE(firstParser.getErrors().empty());

    const wxArrayString lines = FirmwareConfigHashChecker::Check(one, two);
    wxArrayString expected;
    expected.Add("DIFFERENT VALUE! a,1,2");
    expected.Add("NOT FOUND! k");
    // The warning entries of lines 7 and 4 differ by their line index.
    expected.Add("NOT FOUND! Warning. Key is empty. Line: 7");
    expected.Add("NOT FOUND! Warning. Key is empty. Line: 4");
    expected.Add("NOT FOUND! extra");
    // The size and then each entry are checked, with no regard to order, so the test does not
    // depend on how the hash is walked. Keys lacking on either side are told in the same form: k
    // is only in the first file, extra only in the second.
    ASSERT_EQ(expected.size(), lines.size());
    for (const wxString& line : expected)
        EXPECT_NE(wxNOT_FOUND, lines.Index(line)) << line;
    EXPECT_TRUE(FirmwareConfigHashChecker::Check(one, one).empty());
}

// A saved line and a downloaded one that the configuration parser reads alike compare the same, whatever
// blanks part the name, "=" and the cells; lines that read otherwise still differ.
TEST(FirmwareConfigHash, LinesThatReadTheSameCompareTheSame)
{
    struct Case
    {
        const char* saved;
        const char* downloaded;
        const char* told; ///< empty: the same
    };
    const Case cases[] = {
        {"primePulse= 40", "primePulse=40", ""},
        {"primePulse =40", "primePulse=40", ""},
        {"primePulse = 40", "primePulse=40", ""},
        {"primePulse=\t40", "primePulse=40", ""},
        {"primePulse\t=\t40\t", "primePulse=40", ""},
        {"h[2]= 3B  3E\t41", "h[2]=3B 3E 41", ""},
        {"h[2] =\t3B \t3E 41 ", "h[2]=3B 3E 41", ""},
        {"primePulse= 41", "primePulse=40", "DIFFERENT VALUE! primePulse,41,40"},
        {"h[2]= 3B 3E", "h[2]=3B3E", "DIFFERENT VALUE! h[2],3B 3E,3B3E"},
        {"h[2]=3B 3E 41", "h[2]=3B 3E", "DIFFERENT VALUE! h[2],3B 3E 41,3B 3E"},
        {"prime Pulse=40", "primePulse=40", "NOT FOUND! prime Pulse"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.saved);
        TempDir dir;
        StringHash saved;
        StringHash downloaded;
        // The parser is a temporary and fills the hash it was given by reference, so the result
        // outlives it.
        ASSERT_EQ(
            0, FirmwareConfigHashParser(saved).parse(dir.write("saved.quorcfg", joinLines({c.saved})), true));
        ASSERT_EQ(0, FirmwareConfigHashParser(downloaded)
                         .parse(dir.write("downloaded.quorcfg", joinLines({c.downloaded})), true));
        const wxArrayString lines = FirmwareConfigHashChecker::Check(saved, downloaded);
        if (!*c.told)
        {
            EXPECT_TRUE(lines.empty()) << lines[0];
            continue;
        }
        ASSERT_FALSE(lines.empty());
        // Only the first entry is compared. For a name that differs, the list may go on with the
        // key of the other file.
        EXPECT_EQ(lines[0], c.told);
    }
}

TEST(FirmwareConfigHash, AnUnreadableFileIsReported)
{
    StringHash hash;
    FirmwareConfigHashParser parser(hash);
    TempDir dir;
    EXPECT_EQ(-2, parser.parse(dir.file("none"), true));
    ASSERT_EQ(1u, parser.getErrors().total());
    EXPECT_EQ(ConfigReadError::UNREADABLE_FILE, parser.getErrors().kept()[0].m_kind);
}

// The values sit at the limits of each type, so a lost sign or a lost high byte shows: -5 is
// stored as FB in a signed byte and would come back as 251 if read unsigned, and 500 is 01F4, of
// which one byte alone cannot give the number back.
TEST(FirmwareConfigParser, TypedTablesSavedByTheWriterReadBackToTheSameValues)
{
    struct Case
    {
        const char* name;
        bool isSigned;
        int size;
        std::vector<double> values; // two rows of two
    };
    const std::vector<Case> cases = {
        {"c", false, 1, {200, 7, 0, 255}},
        {"d", false, 2, {500, 65535, 256, 0}},
        {"e", true, 1, {-5, 127, -128, 0}},
        {"f", true, 2, {-300, 32767, -32768, -1}},
    };
    SymbolMgr registry;
    STDataModelSerial saved(registry.m_allSymbols, nullptr);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // The tables are 16 bytes apart, and the largest, four cells of two bytes, takes 8, so
        // none writes into the next. The type has to be set before the values go in, as it decides
        // their width and sign.
        Symbol* s = registry.addSymbol(Symbol::createArray(cases[i].name, 2, 2, 4, static_cast<int>(i) * 16));
        s->setType(cases[i].isSigned, cases[i].size, false);
        // The cells are numbered row by row: e = 3 is row 1, column 1.
        for (unsigned e = 0; e < 4; ++e)
            saved.setModelData(*s, e / 2, e % 2, cases[i].values[e]);
    }
    TempDir dir;
    const wxString path = dir.file("typed.quorcfg");
    ASSERT_TRUE(STDataIOQuorCfg(&saved).saveTo("#Version: 1.2\n", SymbolArray(), &registry, path, false));

    FirmwareConfigData data("a");
    FirmwareConfigParser parser(&data);
    ASSERT_EQ(0, parser.parse(path, true)) << parser.getErrors().toString();
    // Into an empty image as the loader puts a table: the file's bytes from the table's offset on.
    STDataModelSerial loaded(registry.m_allSymbols, nullptr);
    for (const Case& c : cases)
    {
        const Symbol& s = *registry.getSymbol(c.name);
        // The table from the parser holds plain bytes, without width or sign. The symbol supplies
        // both when setRawData puts the bytes into the image and getViewerData reads the cells.
        // The second model starts empty, so a right value can only have come through the file.
        ASSERT_NE(nullptr, data.getTable(c.name)) << c.name;
        loaded.setRawData(s, data.getTable(c.name));
        for (unsigned e = 0; e < 4; ++e)
            EXPECT_EQ(loaded.getViewerData(s, e / 2, e % 2), c.values[e]) << c.name << "[" << e << "]";
    }
    // Both models were built on the registry's symbols and s refers to them, so they may be
    // dropped only after the last value is read.
    registry.clear();
}
