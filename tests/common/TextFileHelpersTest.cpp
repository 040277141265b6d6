// Text, file and XML helpers: splitting, shortening, durations, sizes, files, digests, XML lookups.
#include "common/DT.h"
#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/StringHelper.h"
#include "common/TextChars.h"
#include "common/wxXmlHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

namespace {
std::vector<wxString> toVector(const wxArrayString& a)
{
    return std::vector<wxString>(a.begin(), a.end());
}

// TempDir narrows paths through the C locale; these keep non-ASCII names intact.
wxString writeUtf8Path(const wxString& path, const std::string& bytes)
{
    std::ofstream out(path.utf8_string(), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string readUtf8Path(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(StringHelper, Split)
{
    struct Case
    {
        wxString text;
        bool skipEmpty;
        std::vector<wxString> parts;
    };
    const std::vector<Case> cases = {
        {"a,,b", false, {"a", "b"}},
        {",a,", false, {"", "a", ""}},
        {",a,", true, {"a"}},
        {"", false, {""}},
        {"", true, {}},
        {"abc", false, {"abc"}},
        {",,,", false, {"", ""}},
        {"a,b,,,c,", true, {"a", "b", "c"}},
    };
    for (const Case& c : cases)
    {
        wxArrayString parts;
        parts.Add("kept");
        StringHelper::Split(c.text, L',', parts, c.skipEmpty);
        std::vector<wxString> expected = {"kept"};
        expected.insert(expected.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(toVector(parts), expected) << c.text;
    }
}

TEST(StringHelper, SplitHandlesTextsBeyond65535Characters)
{
    wxString text(wxUniChar('x'), 70000);
    text << ",tail";
    wxArrayString parts;
    StringHelper::Split(text, L',', parts, false);
    ASSERT_EQ(parts.GetCount(), 2u);
    EXPECT_EQ(parts[0].length(), 70000u);
    EXPECT_EQ(parts[1], "tail");
}

TEST(StringHelper, StringShorter)
{
    struct Case
    {
        wxString text;
        unsigned int maxLen;
        int align;
        wxString result;
    };
    const std::vector<Case> cases = {
        {"abcdefghij", 7, wxALIGN_CENTRE, "ab...ij"}, {"abcdefghij", 7, wxALIGN_RIGHT, "abcd..."},
        {"abcdefghij", 7, wxALIGN_LEFT, "...abcd"},   {"abcdefghij", 7, wxALIGN_BOTTOM, ""},
        {"abcdefg", 7, wxALIGN_CENTRE, "abcdefg"},    {"abc", 7, wxALIGN_RIGHT, "abc"},
        {"abcdefghij", 3, wxALIGN_RIGHT, "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringHelper::StringShorter(c.text, c.maxLen, c.align, "..."), c.result) << c.text;
}

TEST(StringHelper, FormatTime)
{
    struct Case
    {
        long ms;
        bool withMillis;
        wxString text;
    };
    const std::vector<Case> cases = {
        {83000, true, "01:23"},    {1500, true, "00:01.500"},    {3723000, true, "1:02:03"},
        {83000, false, "0:01:23"}, {0, true, "00:00.000"},       {1999, false, "0:00:01"},
        {2000, true, "00:02"},     {36000000, true, "10:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringHelper::FormatTime(c.ms, c.withMillis), c.text) << c.ms;
}

TEST(StringHelper, StdStringConversions)
{
    EXPECT_EQ(StringHelper::stdString2wxString("\xC3\xA4x"), wxString::FromUTF8("\xC3\xA4x"));
    EXPECT_EQ(StringHelper::wxString2stdString(wxString::FromUTF8("A\xC3\xA4")), "A\xE4");
    EXPECT_EQ(StringHelper::wxString2stdString(wxString(wxUniChar(0x0141))), "\x41");
}

TEST(Utils, TokenizeToArray)
{
    // The framework's default mode returns empty tokens once a separator is not white space.
    wxString text = "a,b;;c";
    wxArrayString tokens;
    EXPECT_TRUE(Utils::tokenizeToArray(text, ",;", tokens));
    EXPECT_EQ(toVector(tokens), (std::vector<wxString>{"a", "b", "", "c"}));
    wxString spaced = " x  y ";
    tokens.Clear();
    EXPECT_TRUE(Utils::tokenizeToArray(spaced, " ", tokens));
    EXPECT_EQ(toVector(tokens), (std::vector<wxString>{"x", "y"}));
    wxString blank = "  ";
    EXPECT_FALSE(Utils::tokenizeToArray(blank, " ", tokens));
}

TEST(StringHelper, WordStat)
{
    wxVariantHash stats = StringHelper::WordStat("a bb  ccc");
    EXPECT_EQ(stats["cnt"].GetLong(), 3);
    EXPECT_EQ(stats["min"].GetLong(), 1);
    EXPECT_EQ(stats["max"].GetLong(), 3);
    EXPECT_DOUBLE_EQ(stats["avg"].GetDouble(), 2.0);
    ASSERT_EQ(stats["dist"].GetType(), "Int2IntHash");
    Int2IntHash dist;
    dist << stats["dist"];
    EXPECT_EQ(dist.size(), 3u);
    EXPECT_EQ(dist[1], 1);
    EXPECT_EQ(dist[2], 1);
    EXPECT_EQ(dist[3], 1);

    wxVariantHash none = StringHelper::WordStat("   ");
    EXPECT_EQ(none["cnt"].GetLong(), 0);
    EXPECT_EQ(none["min"].GetLong(), 1000);
    EXPECT_EQ(none["max"].GetLong(), 0);
    EXPECT_TRUE(std::isnan(none["avg"].GetDouble()));
}

TEST(Utils, ParseKeyValuePairToHash)
{
    StringHash pairs;
    pairs["kept"] = "1";
    wxString three = "a=b=c";
    EXPECT_EQ(Utils::parseKeyValuePairToHash(three, "=", pairs), -1);
    EXPECT_EQ(pairs.size(), 1u);
    wxString line = "key=value";
    EXPECT_EQ(Utils::parseKeyValuePairToHash(line, "=", pairs), 0);
    EXPECT_EQ(pairs["key"], "value");
    wxString again = "key= other";
    EXPECT_EQ(Utils::parseKeyValuePairToHash(again, "=", pairs), 0);
    EXPECT_EQ(pairs["key"], " other");
}

TEST(UnicodeHelper, U2CGivesAMallocedUtf8Copy)
{
    char* s = UnicodeHelper::U2C(wxString::FromUTF8("/dev/ttyUSB0-\xC3\xA4"));
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "/dev/ttyUSB0-\xC3\xA4");
    free(s);
}

TEST(FileHelper, HumanReadableSizes)
{
    struct Case
    {
        wxString text;
        double bytes;
    };
    const std::vector<Case> cases = {
        {"10 KB", 10240},
        {"10kb", 1280},
        {"2 MB", 2097152},
        {"512", 512},
        {"1.5 MB", 1572864},
        {"1,5 MB", 1048576},
        {"size: 3 GB", 3221225472.0},
        {"1 TB", 1099511627776.0},
        {"1 PB", 1125899906842624.0},
        {"8 Mb", 1048576},
        {"no digits here", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FileHelper::GetByteSizeFromHumanReadableStr(c.text), c.bytes) << c.text;
}

TEST(FileHelper, PutAndGetFileContentsConvertExplicitly)
{
    TempDir dir;
    const wxString text = wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F"
                                             "e\n\xE2\x82\xAC");
    const wxString path = dir.file(wxString::FromUTF8("\xC3\xA4-utf8.txt"));
    EXPECT_TRUE(FileHelper::PutFileContents(path, text, wxConvUTF8));
    EXPECT_EQ(readUtf8Path(path), "Gr\xC3\xBC\xC3\x9F"
                                  "e\n\xE2\x82\xAC");
    EXPECT_EQ(FileHelper::GetFileContents(path, wxConvUTF8), text);

    wxCSConv latin1(wxFONTENCODING_ISO8859_1);
    const wxString latin = dir.write("latin1.txt", "Gr\xFC\xDF");
    EXPECT_EQ(FileHelper::GetFileContents(latin, latin1), wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F"));

    EXPECT_EQ(FileHelper::GetFileContents(dir.file("missing.txt"), wxConvUTF8), "");
}

TEST(FileHelper, FailedPutLeavesTheOldFile)
{
    TempDir dir;
    const wxString path = dir.write("keep.txt", "old");
    wxCSConv latin1(wxFONTENCODING_ISO8859_1);
    EXPECT_FALSE(FileHelper::PutFileContents(path, wxString(wxUniChar(0x20AC)), latin1));
    EXPECT_EQ(TempDir::read(path), "old");
    EXPECT_FALSE(FileHelper::PutFileContents(dir.file("no/such/folder/x.txt"), "x", wxConvUTF8));
    EXPECT_TRUE(FileHelper::PutFileContents(path, "new", wxConvUTF8));
    EXPECT_EQ(TempDir::read(path), "new");
}

TEST(FileHelper, GetFilesExp)
{
    TempDir dir;
    for (const char* name : {"log3.bin", "log1.bin", "log5.bin", "log2.bin", "log4.bin", "other.txt"})
        dir.write(name, "x");
    dir.write(".log9.bin", "hidden");
    dir.write("sub/log8.bin", "nested");

    wxArrayString paths;
    EXPECT_TRUE(FileHelper::GetFilesExp(dir.path(), paths, "^log[0-9]\\.bin$", 2, FSO_DESCENDING));
    EXPECT_EQ(toVector(paths), (std::vector<wxString>{dir.file("log5.bin"), dir.file("log4.bin")}));

    paths.Clear();
    EXPECT_TRUE(FileHelper::GetFilesExp(dir.path(), paths, "bin", 0, FSO_ASCENDING));
    EXPECT_EQ(paths.GetCount(), 5u);
    EXPECT_EQ(paths[0], dir.file("log1.bin"));

    // Entries already held count towards the limit.
    wxArrayString full;
    full.Add("a");
    full.Add("b");
    EXPECT_FALSE(FileHelper::GetFilesExp(dir.path(), full, "bin", 2, FSO_ASCENDING));

    paths.Clear();
    EXPECT_FALSE(FileHelper::GetFilesExp(dir.path(), paths, "([", 0, FSO_UNSORTED));
    EXPECT_TRUE(paths.IsEmpty());
    TempDir empty;
    EXPECT_FALSE(FileHelper::GetFilesExp(empty.path(), paths, ".*", 0, FSO_UNSORTED));
}

TEST(FileHelper, MD5OfFilesFollowsRfc1321)
{
    struct Case
    {
        std::string bytes;
        const char* digest;
    };
    const std::vector<Case> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases)
    {
        // Names outside Latin-1 make sure the real path is opened, not a narrowed copy of it.
        const wxString path =
            writeUtf8Path(dir.file(wxString::FromUTF8("\xD1\x84\xE2\x82\xAC-") << n++), c.bytes);
        EXPECT_EQ(FileHelper::GetMD5File(path), c.digest) << c.bytes;
    }
    EXPECT_EQ(FileHelper::GetMD5File(dir.file("missing")), "-1");
}

TEST(FileHelper, MD5DirListsEveryFileOfTheTreeOnePerLine)
{
    TempDir dir;
    const std::map<wxString, wxString> expected = {
        {dir.write("a.txt", "a"), "0cc175b9c0f1b6a831c399e269772661"},
        {dir.write(".hidden", ""), "d41d8cd98f00b204e9800998ecf8427e"},
        {dir.write("sub/deeper/abc", "abc"), "900150983cd24fb0d6963f7d28e17f72"},
    };
    const wxString listing = FileHelper::GetMD5Dir(dir.path());
    ASSERT_TRUE(listing.EndsWith("\n"));
    wxArrayString lines;
    StringHelper::Split(listing, L'\n', lines, true);
    std::map<wxString, wxString> found;
    for (const wxString& line : lines)
        found[line.BeforeFirst('\t')] = line.AfterFirst('\t');
    EXPECT_EQ(found, expected);
    EXPECT_EQ(FileHelper::GetMD5Dir(dir.file("missing")), "");
}

TEST(wxXmlHelper, LookupsAndAttributes)
{
    // Built with AddChild, which appends: root > item(id=1) > leaf(id=deep), then root > other(id=deep).
    wxXmlNode root(wxXML_ELEMENT_NODE, "root");
    auto* first = new wxXmlNode(wxXML_ELEMENT_NODE, "item");
    first->AddAttribute("id", "1");
    root.AddChild(first);
    auto* nested = new wxXmlNode(wxXML_ELEMENT_NODE, "leaf");
    nested->AddAttribute("id", "deep");
    first->AddChild(nested);
    auto* second = new wxXmlNode(wxXML_ELEMENT_NODE, "other");
    second->AddAttribute("id", "deep");
    root.AddChild(second);
    EXPECT_EQ(wxXmlHelper::GetNodeByName("item", &root), first);
    EXPECT_EQ(wxXmlHelper::GetNodeByName("leaf", &root), nullptr);
    EXPECT_TRUE(wxXmlHelper::FindNameInChildNodes("other", &root));
    EXPECT_FALSE(wxXmlHelper::FindNameInChildNodes("Other", &root));
    EXPECT_EQ(wxXmlHelper::FindChildNodeByProp(&root, "id", "1"), first);
    // Depth-first: the first child's own descendants come before its next sibling.
    EXPECT_EQ(wxXmlHelper::FindChildNodeByProp(&root, "id", "deep"), nested);
    EXPECT_EQ(wxXmlHelper::FindChildNodeByProp(&root, "id", "none"), nullptr);

    EXPECT_TRUE(wxXmlHelper::SetPropVal(first, "id", "2", false));
    EXPECT_EQ(first->GetAttribute("id"), "2");
    EXPECT_FALSE(wxXmlHelper::SetPropVal(first, "name", "n", false));
    EXPECT_FALSE(first->HasAttribute("name"));
    EXPECT_FALSE(wxXmlHelper::SetPropVal(first, "name", "n", true));
    EXPECT_EQ(first->GetAttribute("name"), "n");
}

// The toolkit decodes F4 90.. to a code beyond U+10FFFF and ED A0.. to a lone surrogate; neither converts
// back, so a reader that handed such a text or name on raised an assertion and left an empty text or file
// name.
TEST(FileHelper, FilesAndNamesThatDecodeToNoCharacterReachNoConversion)
{
    TempDir dir;
    dir.writeNamedBytes("list/beyond\xF4\x90\x80\x80.bin", "x");
    dir.writeNamedBytes("list/half\xED\xA0\x80.bin", "x");
    dir.writeNamedBytes("list/sub/deep\xF4\x90\x80\x80.bin", "x");
    dir.writeNamedBytes("list/sub\xF4\x90\x80\x80/lost.bin", "x");
    dir.write("list/good.bin", "x");
    dir.write("list/sub/deep.bin", "x");
    dir.write("list/.hidden.bin", "x");
    const wxString list = dir.file("list");
    const wxString text = dir.write("text.txt", "a\xF4\x90\x80\x80z\xED\xA0\x80!");
    const wxString replaced = wxString("a") + wxUniChar(0xFFFD) + "z" + wxUniChar(0xFFFD) + "!";

    const auto joined = [](wxArrayString items) {
        items.Sort();
        wxString all;
        for (const wxString& item : items)
            all << item << '|';
        return all;
    };
    struct Case
    {
        const char* reader;
        std::function<wxString()> read;
        wxString expected;
    };
    const std::vector<Case> cases = {
        {"GetFileContents", [&] { return FileHelper::GetFileContents(text, wxConvUTF8); }, replaced},
        {"ListNames of files", [&] { return joined(FileHelper::ListNames(list, "*.bin", wxDIR_FILES)); },
         "good.bin|"},
        {"ListNames of folders", [&] { return joined(FileHelper::ListNames(list, "", wxDIR_DIRS)); }, "sub|"},
        {"ListNames with hidden files",
         [&] { return joined(FileHelper::ListNames(list, "", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN)); },
         ".hidden.bin|good.bin|sub|"},
        {"GetAllFiles",
         [&] {
             wxArrayString files;
             FileHelper::GetAllFiles(list, &files, "*.bin", wxDIR_FILES | wxDIR_DIRS);
             return joined(files);
         },
         list + "/good.bin|" + list + "/sub/deep.bin|"},
        {"Traverse",
         [&] {
             wxArrayString folders;
             DT collector(folders, true);
             EXPECT_EQ(FileHelper::Traverse(list, collector, "*.bin", wxDIR_FILES | wxDIR_DIRS), 2u);
             return joined(folders);
         },
         list + "/sub|"},
        {"GetFilesExp",
         [&] {
             wxArrayString paths;
             FileHelper::GetFilesExp(list, paths, "bin", 0, FSO_ASCENDING);
             return joined(paths);
         },
         list + "/good.bin|"},
        {"GetMD5Dir", [&] { return wxString(FileHelper::GetMD5Dir(list)).BeforeFirst('\t'); },
         list + "/sub/deep.bin"},
        {"DirHelper::ListFiles",
         [&] {
             wxString all;
             for (const auto& entry : DirHelper::ListFiles(list, "*"))
                 all << entry.first << '|';
             return all;
         },
         ".hidden.bin|good.bin|sub|"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reader);
        const wxString got = c.read();
        EXPECT_TRUE(TextChars::allCharacters(got));
        EXPECT_EQ(got, c.expected);
    }
}

// The row text a plain text becomes reads back as that text, whatever markup characters it holds; only the
// three that would be markup are written as entities.
TEST(StringHelper, HtmlTextEscapingReadsBackAsTheText)
{
    const wxString texts[] = {
        "plain", "The ECU's port",   "a<b>c</b>",
        "R&D",   "&amp; stays text", "\"quoted\" 'single'",
        "&#39;", "a & b; c",         wxString::FromUTF8("ümlaut ✓ &nbsp;"),
        "",
    };
    for (const wxString& text : texts)
    {
        const wxString html = StringHelper::HtmlTextEscaped(text);
        EXPECT_EQ(StringHelper::HtmlTextUnescaped(html), text) << html;
        EXPECT_FALSE(html.Contains("<") || html.Contains(">") || html.Contains("&#39;") ||
                     html.Contains("&quot;"))
            << html;
    }
    EXPECT_EQ(StringHelper::HtmlTextUnescaped("&#x2713; &#10003; &apos;&nbsp;"),
              wxString::FromUTF8("✓ ✓ '\u00a0"));
}
