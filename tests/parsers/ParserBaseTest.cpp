/*
 * Checks how ParserBase reads text, whether from a file, from memory or from a folder tree: it
 * splits and decodes lines, hands them to parseLine() one at a time and reports progress. Recorder
 * stands in for a real parser and keeps the lines it is given, so the tests can compare line
 * numbers and characters. TempDir supplies the files. The last test covers the ParserUtil helpers
 * that split single C-like lines.
 */
#include "parsers/ParserBase.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "parsers/ParserUtil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
// Records each line with its number. parseLine() stores the line before it aborts, so the aborting
// line is itself part of seen.
class Recorder : public ParserBase
{
public:
    void init() override { ++inits; }
    void parseLine() override
    {
        seen.push_back({m_lineNumber, m_line});
        if (abortAt == m_lineNumber)
            Abort();
    }
    int inits = 0;
    // Line numbers start at 0, so -1 matches no line and means that parsing is not aborted.
    int abortAt = -1;
    std::vector<std::pair<int, wxString>> seen;
};

class Progress : public ObserverBase
{
public:
    void notify(int current, int total) override { calls.push_back({current, total}); }
    std::vector<std::pair<int, int>> calls;
};
} // namespace

TEST(ParserBase, HandsEveryLineAndReportsProgress)
{
    TempDir dir;
    Recorder parser;
    Progress progress;
    parser.m_observers.Add(&progress);
    // The three kinds of line end each close one line, and \r\n counts once. The final line feed
    // does not open a fourth line.
    EXPECT_EQ(parser.parse(dir.write("a.txt", "one\r\ntwo\rthree\n"), true), 0);
    ASSERT_EQ(parser.seen.size(), 3u);
    EXPECT_EQ(parser.seen[1].second, "two");
    // Progress is reported with the index from 0 and the total number of lines, so the last call
    // is {2, 3}; no {3, 3} follows.
    EXPECT_EQ(progress.calls, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));

    Recorder empty;
    // An empty file is a success with no lines, but init() still runs. An empty name gives -1 and
    // a file that cannot be opened gives -2, and the name is kept even then.
    EXPECT_EQ(empty.parse(dir.write("e.txt", ""), true), 0);
    EXPECT_EQ(empty.inits, 1);
    EXPECT_TRUE(empty.seen.empty());
    EXPECT_EQ(empty.parse("", true), -1);
    EXPECT_EQ(empty.parse(dir.file("missing.txt"), true), -2);
    EXPECT_EQ(empty.getFileName(), dir.file("missing.txt"));

    Recorder bom;
    // The byte order mark must not become part of the first line. The second line holds bytes that
    // are not UTF-8, and they must not change how the first is decoded.
    bom.parse(dir.write("bom.txt", "\xEF\xBB\xBFx\xC3\xA9\n\xFF\xFE"), true);
    ASSERT_FALSE(bom.seen.empty());
    EXPECT_EQ(bom.seen[0].second, wxString::FromUTF8("x\xC3\xA9"));
}

TEST(ParserBase, StepsAndAborts)
{
    TempDir dir;
    Recorder stepper;
    // With false as second argument the file is only opened, and the caller fetches the lines with
    // parseNextLine().
    EXPECT_EQ(stepper.parse(dir.write("two.txt", "a\nb\n"), false), 0);
    EXPECT_TRUE(stepper.seen.empty());
    EXPECT_TRUE(stepper.parseNextLine());
    EXPECT_TRUE(stepper.parseNextLine());
    // Stepping differs from a full run: after the two real lines a third call still returns true
    // and hands over an empty line with number 2. Only the fourth returns false.
    EXPECT_TRUE(stepper.parseNextLine());
    EXPECT_EQ(stepper.seen.back(), std::make_pair(2, wxString()));
    EXPECT_FALSE(stepper.parseNextLine());

    Recorder aborting;
    // Aborting at number 1 leaves two recorded lines, 0 and 1.
    aborting.abortAt = 1;
    aborting.parse(dir.write("four.txt", "a\nb\nc\nd\n"), true);
    EXPECT_EQ(aborting.seen.size(), 2u);
    aborting.seen.clear();
    aborting.parse(dir.file("four.txt"), true);
    EXPECT_TRUE(aborting.seen.empty()) << "stays aborted until Reset";
    aborting.Reset();
    aborting.abortAt = -1;
    aborting.parse(dir.file("four.txt"), true);
    EXPECT_EQ(aborting.seen.size(), 4u);

    EXPECT_EQ(ParserException("Type field error!", 4).toString(), "Type field error! in line :4");
}

// Text from memory decodes line for line as the same bytes read from a file, and both give the expected
// characters: plain ASCII, UTF-8, a stray Latin-1 byte, codes no UTF-8 holds, a control character, a NUL
// inside a line, every kind of line end, a byte order mark, UTF-16.
TEST(ParserBase, TextFromMemoryReadsAsTheSameFile)
{
    struct Case
    {
        // A std::string, because some cases contain NUL bytes and a plain C string would end at
        // the first one.
        std::string bytes;
        std::vector<wxString> lines;
    };
    // Some literals are split because a hex escape takes every hex digit that follows: "\xDFe"
    // would be read as one escape. Cases with NUL bytes give their length explicitly; the UTF-16
    // one has 10 bytes, 2 for the mark and 2 for each of its 4 characters. No bytes give no line,
    // while a lone line feed gives one empty line.
    const std::vector<Case> cases = {
        {"", {}},
        {"\n", {""}},
        {"a b\tc\r\nx=1\ry\n\nlast", {"a b\tc", "x=1", "y", "", "last"}},
        {"caf\xC3\xA9 \x7F\x01", {wxString::FromUTF8("caf\xC3\xA9 \x7F\x01")}},
        {"Gr\xFC\xDF"
         "e\nok",
         {wxString("Gr\xFC\xDF"
                   "e",
                   wxConvISO8859_1),
          "ok"}},
        {std::string("a\0b\nc", 5), {wxString::FromUTF8("a\0b", 3), "c"}},
        // A four-byte code beyond U+10FFFF and an encoded surrogate are no UTF-8: Latin-1 like a stray byte.
        {"a\xF4\x93\x8B\x9B\n\xED\xA0\x80",
         {wxString("a\xF4\x93\x8B\x9B", wxConvISO8859_1), wxString("\xED\xA0\x80", wxConvISO8859_1)}},
        {"\xEF\xBB\xBFhead\n", {"head"}},
        {std::string("\xFF\xFEh\0i\0\n\0j\0", 10), {"hi", "j"}},
    };
    TempDir dir;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        Recorder fromFile, fromMemory;
        ASSERT_EQ(fromFile.parse(dir.write(wxString::Format("c%zu.txt", i), c.bytes), true), 0);
        ASSERT_EQ(fromMemory.parseText("mem.txt", c.bytes.data(), c.bytes.size(), true), 0);
        EXPECT_EQ(fromMemory.getFileName(), "mem.txt");
        EXPECT_EQ(fromMemory.inits, 1);
        // An ASSERT, as the loop below indexes seen by the expected lines.
        ASSERT_EQ(fromMemory.seen.size(), c.lines.size()) << "case " << i;
        // Compares line numbers as well as text, so both ways of reading must also count alike.
        EXPECT_EQ(fromFile.seen, fromMemory.seen) << "case " << i;
        for (size_t l = 0; l < c.lines.size(); ++l)
            EXPECT_EQ(fromMemory.seen[l].second, c.lines[l]) << "case " << i << " line " << l;
    }
}

TEST(ParserBase, DirectoryListsGivenFilesFirst)
{
    TempDir dir;
    const wxString a = dir.write("a.h", "a\n");
    const wxString b = dir.write("b.h", "b\n");
    dir.write("c.h", "c\n");
    Recorder parser;
    wxArrayString first, excluded;
    first.Add(b);
    excluded.Add(dir.file("c.h"));
    // The result is the number of files read. b.h comes first because it was given, a.h follows
    // from the listing, b.h is not read a second time and c.h is left out.
    EXPECT_EQ(parser.parseDir(dir.path(), first, "*.h", excluded), 2);
    ASSERT_EQ(parser.seen.size(), 2u);
    EXPECT_EQ(parser.seen[0].second, "b");
    EXPECT_EQ(parser.seen[1].second, "a");
}

// Folders of descriptions holding a name the system decodes to a code beyond U+10FFFF (F4 90 80 80): such a
// name opens no file again and is passed over, where listing the folder raised an assertion.
TEST(ParserBase, FolderListingsPassOverNamesThatDecodeToNoCharacter)
{
    TempDir dir;
    dir.write("a.h", "a\n");
    dir.write("sub/b.h", "b\n");
    // The name is in capitals while the cases ask for inc.ini, so the search has to go through the
    // folder listing, where the undecodable name lies too.
    dir.write("INC.ini", "inner = scalar, U08, 1, \"\", 1\n");
    dir.writeNamedBytes("c\xF4\x90\x80\x80.h", "c\n");
    dir.writeNamedBytes("sub\xF4\x90\x80\x80/d.h", "d\n");
    dir.writeNamedBytes("inc\xF4\x90\x80\x80.ini", "x\n");
    struct Case
    {
        const char* reader;
        // A function rather than a value, so that each reader runs inside the loop under its own
        // SCOPED_TRACE.
        std::function<wxString()> read;
        wxString expected;
    };
    // The two listings differ in order: the plain one reads the subfolder first and gives "b|a|",
    // the one with given files reads the top folder first and gives "a|b|". The lines c and d must
    // not appear in either, as their file or folder has an undecodable name.
    const std::vector<Case> cases = {
        {"every file of a folder tree",
         [&] {
             Recorder parser;
             parser.parseDir(dir.path(), "*.h");
             wxString lines;
             for (const auto& seen : parser.seen)
                 lines << seen.second << '|';
             return lines;
         },
         "b|a|"},
        {"the files of a tree after the given ones",
         [&] {
             Recorder parser;
             parser.parseDir(dir.path(), wxArrayString(), "*.h", wxArrayString());
             wxString lines;
             for (const auto& seen : parser.seen)
                 lines << seen.second << '|';
             return lines;
         },
         "a|b|"},
        {"a file named without regard to case",
         [&] { return MTConfigHelper::findFileNoCase(dir.path(), "inc.ini"); }, dir.file("INC.ini")},
        {"an include named without regard to case",
         [&] {
             MTConfigData data;
             K7iniParser parser(&data, nullptr);
             // Has to be set before parse(), which looks the include up in this folder. The symbol
             // inner is defined only in INC.ini, so its presence proves that the file was found
             // and read.
             parser.setIncludeDir(dir.path());
             parser.parse(dir.write("main.ini", "[Constants]\n#include \"inc.ini\"\n"), true);
             return wxString(data.getSymbol("inner") ? "included" : "missing");
         },
         "included"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reader);
        EXPECT_EQ(c.read(), c.expected);
    }
}

// The helpers return 0 on a match and -1 otherwise. Without a match the output strings stay as
// they were, which the "keep" values make visible.
TEST(ParserUtil, SplitsCLikeLines)
{
    wxString a = "keep", b = "keep";
    EXPECT_EQ(ParserUtil::getUnitAndValue("uint8_t flags;", a, b), 0);
    EXPECT_EQ(a, "uint8_t");
    EXPECT_EQ(b, "flags");
    a = b = "keep";
    EXPECT_EQ(ParserUtil::getUnitAndValue("};", a, b), -1);
    EXPECT_EQ(a, "keep");
    // The value ends at the first blank, so "5 7" gives 5. Blanks around the equals sign are not
    // accepted.
    EXPECT_EQ(ParserUtil::getKeyAndValue("a=5 7", a, b), 0);
    EXPECT_EQ(a, "a");
    EXPECT_EQ(b, "5");
    EXPECT_EQ(ParserUtil::getKeyAndValue("a = 5", a, b), -1);
    EXPECT_EQ(ParserUtil::getArrayAndSize("tbl[16]", a, b), 0);
    EXPECT_EQ(a, "tbl");
    EXPECT_EQ(b, "16");
    // Only decimal sizes match, so a hexadecimal one is refused rather than read as 0.
    EXPECT_EQ(ParserUtil::getArrayAndSize("tbl[0x10]", a, b), -1);
    wxString line = "x; // y";
    // Returns the position where the comment starts and cuts the string in place. The blank before
    // the slashes stays, so 3 is also the length of what is left.
    EXPECT_EQ(ParserUtil::truncateComment(line), 3);
    EXPECT_EQ(line, "x; ");
    EXPECT_EQ(ParserUtil::getCommonNameValue("abc", "(", a, b), -1) << "a broken pattern matches nothing";
}
