// The tab-separated log reader on real files: names from the first file, rows by field count, numbers
// by their decimal prefix, later files by position, unreadable files and over-long lines reported.
#include "loghistory/QUORLogParser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {
using Rows = std::vector<std::vector<double>>;

Rows rowsOf(QUORLogParser& parser)
{
    Rows rows;
    for (const DoubleArray* row : parser.getQuorDataLogDesc().getQUORDataLog())
    {
        rows.emplace_back();
        for (size_t i = 0; i < row->GetCount(); ++i)
            rows.back().push_back((*row)[i]);
    }
    return rows;
}

std::vector<std::string> namesOf(QUORLogParser& parser)
{
    std::vector<std::string> names;
    for (const wxString& n : parser.getQuorDataLogDesc().getQUORDataLogHeader())
        names.push_back(n.ToStdString());
    return names;
}
} // namespace

// A row counts when it has as many fields as the names line, which itself leaves a row of zeros. A
// run of tabs is one separator, so 1, tab, tab, 2 gives two fields and is dropped under three
// names. With a blank names line the width is 0: the line with 5 and 6 is dropped, while the names
// line and the last blank line each leave an empty row. A value ends at the first character that
// fits no decimal number: 1,5 gives 1 and 0x10 gives 0.
TEST(QUORLogParserTest, FilesReadInTurn)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> names;
        Rows rows;
    } cases[] = {
        {"one line only", {"#QuorDesk\n"}, {}, {}},
        {"names line stays as a zero row",
         {"#QuorDesk\nRPM\tMAP\tTime\n1000\t50.5\t0.1\n"},
         {"RPM", "MAP", "Time"},
         {{0, 0, 0}, {1000, 50.5, 0.1}}},
        {"CR LF and CR line ends, trailing tabs add no field",
         {"title\r\nA\tB\r\n1\t2\t\t\r3\t4\r\n"},
         {"A", "B"},
         {{0, 0}, {1, 2}, {3, 4}}},
        {"doubled tab shortens the line, blank lines are dropped",
         {"t\nA\tB\tC\n1\t\t2\n\n1\t2\t3\n"},
         {"A", "B", "C"},
         {{0, 0, 0}, {1, 2, 3}}},
        {"decimal prefixes",
         {"t\nA\tB\tC\tD\tE\tF\n12ab\tx9\t1,5\t -2.5e1z\t 0x10\tinf\n"},
         {"A", "B", "C", "D", "E", "F"},
         {{0, 0, 0, 0, 0, 0}, {12, 0, 1, -25, 0, 0}}},
        {"blank second line of the first file, names from the next",
         {"t\n\n5\t6\n\n", "t\nX\tY\n7\t8\n"},
         {"X", "Y"},
         {{}, {}, {0, 0}, {7, 8}}},
        {"wider later file adds nothing, same width adds by position",
         {"t\nA\tB\n1\t2\n", "t\nA\tB\tC\n1\t2\t3\n", "t\nB\tA\n9\t8\n"},
         {"A", "B"},
         {{0, 0}, {1, 2}, {0, 0}, {9, 8}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // One parser reads all files of a case, since names and rows carry over from file to file:
        // the third file of the last case is headed B, A, but its 9 still lands under A.
        QUORLogParser parser;
        for (size_t i = 0; i < c.files.size(); ++i)
            EXPECT_EQ(parser.parse(dir.write(wxString::Format("f%zu.csv", i), c.files[i]), true), 0);
        EXPECT_EQ(namesOf(parser), c.names);
        EXPECT_EQ(rowsOf(parser), c.rows);
        EXPECT_TRUE(parser.getErrors().IsEmpty());
    }
}

TEST(QUORLogParserTest, FolderWithAnUnreadableFileKeepsTheOthers)
{
    TempDir dir;
    dir.write("good.csv", "t\nA\tB\n1\t2\n");
    dir.write("other.txt", "t\nA\tB\n3\t4\n");
    // Larger than any text file the reader takes: refused as unreadable, whoever runs the test.
    const wxString big = dir.file("big.csv");
    const int fd = ::open(big.fn_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate sets the size, one byte over the limit, without writing that much data.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(ParserBase::MaxFileBytes + 1)), 0);
    ::close(fd);

    QUORLogParser parser;
    // The count is of files that matched the pattern, so the refused big.csv is in it and
    // other.txt is not; the rows come from good.csv alone.
    EXPECT_EQ(parser.parseDir(dir.path(), "*.csv"), 2);
    EXPECT_EQ(rowsOf(parser), (Rows{{0, 0}, {1, 2}}));
    ASSERT_NE(parser.getQuorDataLogDesc().getFilesArray(), nullptr);
    EXPECT_EQ(parser.getQuorDataLogDesc().getFilesArray()->GetCount(), 2u);
    ASSERT_EQ(parser.getErrors().GetCount(), 1u);
    EXPECT_TRUE(parser.getErrors()[0].EndsWith(big)) << parser.getErrors()[0];
}

TEST(QUORLogParserTest, LineOverTheFieldLimitIsRefusedWithItsNumber)
{
    TempDir dir;
    std::string names;
    // Each name ends in a tab, and a trailing tab adds no field, so the names line has exactly
    // MAX_FIELDS fields; the 1 added below makes one more.
    for (size_t i = 0; i < QUORLogParser::MAX_FIELDS; ++i)
        names += "c\t";
    std::string tooLong = names + "1\n";
    const wxString file = dir.write("wide.csv", "t\n" + names + "\n" + tooLong + "7\n");
    QUORLogParser parser;
    // A refused line does not fail the file: parse still returns 0 and the line is told in the
    // error list.
    EXPECT_EQ(parser.parse(file, true), 0);
    EXPECT_EQ(parser.getQuorDataLogDesc().getQUORDataLogHeader().GetCount(), QUORLogParser::MAX_FIELDS);
    EXPECT_EQ(parser.getQuorDataLogDesc().getQUORDataLog().GetCount(), 1u) << "the names line only";
    ASSERT_EQ(parser.getErrors().GetCount(), 1u);
    EXPECT_TRUE(parser.getErrors()[0].StartsWith("Line 3 of ")) << parser.getErrors()[0];
}

TEST(QUORLogParserTest, TextWithCodesThatAreNoCharactersGetsTheReadersErrorNotAnAssertion)
{
    // Twelve bytes each, as a damaged file can be: the text's byte-order mark, then codes beyond U+10FFFF or
    // half of a surrogate pair, which no encoding takes (the log and the store are UTF-8).
    const struct
    {
        const char* name;
        // Built with an explicit length because the bytes contain zeros, at which a plain literal
        // would end. Some literals are split so that a digit or letter does not join the escape
        // before it: \xFE followed directly by a would read as one longer code.
        std::string bytes;
        const char* error; // nullptr: sound text
    } cases[] = {
        {"UTF-32 big-endian beyond U+10FFFF", std::string("\0\0\xFE\xFF\0\0\0\n\x7F\xFF\xFF\xFF", 12),
         "Line 2 of "},
        {"UTF-32 little-endian beyond U+10FFFF", std::string("\xFF\xFE\0\0\n\0\0\0\xFF\xFF\xFF\x7F", 12),
         "Line 2 of "},
        {"UTF-16 half a surrogate pair",
         std::string("\xFF\xFE"
                     "a\0\n\0"
                     "\x00\xD8"
                     "1\0\n\0",
                     12),
         "Line 1 of "},
        {"UTF-16 big-endian half a pair",
         std::string("\xFE\xFF"
                     "\0a\0\n"
                     "\xD8\x00"
                     "\0"
                     "1\0\n",
                     12),
         "Line 1 of "},
        {"UTF-32 sound text", std::string("\0\0\xFE\xFF\0\0\0a\0\0\0\n", 12), nullptr},
        {"bytes that are no UTF-8", std::string("a\n\xC3\x28\x80\xFF\t1\n2\t3", 12), nullptr},
    };
    TempDir dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QUORLogParser parser;
        EXPECT_EQ(parser.parse(dir.write("log.csv", c.bytes), true), 0);
        // Joined so that one string serves both checks: its start is the first error, and empty
        // means none.
        const wxString errors = wxJoin(parser.getErrors(), '|');
        if (c.error)
        {
            EXPECT_TRUE(errors.StartsWith(c.error)) << errors;
            EXPECT_TRUE(errors.Contains("log.csv is not text")) << errors;
        }
        else
            EXPECT_TRUE(errors.empty()) << errors;
        // What was read goes on into UTF-8 whole (the test's handler fails it on a library assertion).
        for (const wxString& name : parser.getQuorDataLogDesc().getQUORDataLogHeader())
            EXPECT_EQ(wxString::FromUTF8(name.utf8_str()), name);
    }
}
