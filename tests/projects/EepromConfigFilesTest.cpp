// The EEPROM configuration files over a firmware folder of nested structures, arrays and 1-, 2- and
// 4-byte members: the names and offsets of the layout, the ".quorcfg2" text, its reader's errors with line
// numbers, the round trip of every member shape onto the ECU's own image, and the raw dump.
#include "projects/EepromConfigFiles.h"
#include "comm/device/tframe/EepromCfgHelper.h"
#include "projects/QuorCfg2Loader.h"

#include "common/DirHelper.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <algorithm>
#include <regex>

namespace {
// Ends with a slash, so file names can be appended directly; where a folder without it is wanted,
// the slash is cut off.
const wxString kFirmware = wxString(QUOR_TEST_DATA_DIR) + "/teszt/7.1.2/";

// Reads the firmware folder once and shares the layout between the tests, which only look at it.
// If reading fails the flag stays false, so each later caller tries again and reports the error in
// its own test.
const EepromLayout& fixtureLayout()
{
    static EepromLayout layout;
    static bool read = false;
    if (!read)
    {
        wxString error;
        read = layout.read(kFirmware, false, &error);
        EXPECT_TRUE(read) << error;
    }
    return layout;
}

std::string withHeader(const std::string& lines)
{
    return "# CurrentTime: 2015-03-13 14:05:09\n# ConfigVersion: 2.0\n\r\n" + lines;
}
} // namespace

// The offsets show that members are packed without padding: "table" starts at 8 with three bytes,
// so the two-byte "pw" follows at the odd offset 11, and its 2 x 2 bytes put the next "pw" at 15.
// Variables start where the map places them, such as 0x100 for cal[0].
TEST(EepromLayout, EveryMemberOfTheMappedVariablesIsNamedAtItsOffset)
{
    struct Case
    {
        const char* name;
        long offset;
        int size, count;
    };
    const Case cases[] = {
        {"config@version", 0, 1, 1},    {"config@ign@a", 1, 1, 1},      {"config@ign@dwell", 2, 2, 1},
        {"config@ign@mask", 4, 4, 1},   {"config@ign@table", 8, 1, 3},  {"config@inj[0]@pw", 11, 2, 2},
        {"config@inj[1]@pw", 15, 2, 2}, {"config@extra", 19, 2, 1},     {"config@trim", 21, 2, 4},
        {"cal[0]@gain", 0x100, 1, 1},   {"cal[0]@offset", 0x101, 4, 1}, {"cal[1]@gain", 0x105, 1, 1},
        {"cal[1]@offset", 0x106, 4, 1}, {"tail@x", 0xffe, 4, 1},
    };
    const EepromLayout& layout = fixtureLayout();
    // Equal sizes are asserted first, since fields() is indexed by the row number below.
    ASSERT_EQ(layout.fields().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Map order, then declaration order.
        EXPECT_EQ(layout.fields()[i].name, c.name);
        // Lookup by name is checked apart from the list order, as callers use both.
        const EepromField* field = layout.find(c.name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->offset, c.offset);
        EXPECT_EQ(field->size, c.size);
        EXPECT_EQ(field->count, c.count);
    }
    // A structure variable the map does not list has no field.
    EXPECT_EQ(layout.find("notInMap@gain"), nullptr);
}

// The list names what is missing in a folder. The flag selects the make file: true asks for
// "my_make.16x14", which the fixture lacks, while false is content with "my_make".
TEST(EepromLayout, MissingFirmwareFilesAreNamed)
{
    TempDir temp;
    temp.write("global.h", "struct a_t { uint8_t x; };\nextern struct a_t a;\n");
    EXPECT_EQ(wxJoin(EepromLayout::MissingFiles(temp.path(), false), ','), "my_make,quor.map");
    EXPECT_EQ(wxJoin(EepromLayout::MissingFiles(kFirmware, true), ','), "my_make.16x14");
    EXPECT_TRUE(EepromLayout::MissingFiles(kFirmware, false).empty());
    EepromLayout layout;
    wxString error;
    EXPECT_FALSE(layout.read(temp.path(), false, &error));
    EXPECT_TRUE(error.Contains("quor.map")) << error;
}

TEST(QuorCfg2, FileNameAndHeader)
{
    const wxDateTime when(13, wxDateTime::Mar, 2015, 14, 5, 9);
    EXPECT_EQ(QuorCfg2::FileName("/w/", when), "/w/eepromcfg_2015.03.13_14.05.09.quorcfg2");
    // Without firmware information the header is just these two lines; with it, the version,
    // serial number and compilation time are added.
    EXPECT_EQ(QuorCfg2::Header(when, nullptr), "# CurrentTime: 2015-03-13 14:05:09\n# ConfigVersion: 2.0\n");
    FirmwareInfo info;
    info.setDevice(ECUInfo::DEVICE_K7);
    info.setFirmwareVersion("7.1.2");
    info.setSerialNumber("v1.1_u4711");
    const wxString header = QuorCfg2::Header(when, &info);
    EXPECT_TRUE(header.Contains("\n# Version: 7.1.2\n# SerialNumber: v1.1_u4711\n# CompilationTime: "))
        << header;
    EXPECT_TRUE(header.EndsWith("\n"));
}

TEST(QuorCfg2, ValuesAreWrittenBigEndianAtTheFieldSizeInOffsetOrder)
{
    EepromImage::Buffer image{};
    // Writes bytes one after another from an offset, so the image below shows the byte order
    // directly.
    const auto put = [&image](long at, std::initializer_list<unsigned char> bytes) {
        for (unsigned char b : bytes)
            image[size_t(at++)] = b;
    };
    put(0, {0x05});
    put(2, {0x00, 0x12});
    put(4, {0x00, 0x00, 0x00, 0x01});
    put(8, {0x01, 0x0a, 0xff});
    put(11, {0x12, 0x34, 0x01, 0x2c});
    put(0x101, {0xde, 0xad, 0xbe, 0xef});
    const std::string text = QuorCfg2::Format("# ConfigVersion: 2.0\n", fixtureLayout().fields(),
                                              image.data(), EepromImage::Bytes);
    // Numbers appear in hexadecimal with at least two digits and no further leading zeros: bytes
    // 00 12 give "12", 01 2c give "12c", and 05 gives "05". Array items are separated by commas.
    const char* const expected[] = {
        "config@version=05\r\n",      "config@ign@a=00\r\n",           "config@ign@dwell=12\r\n",
        "config@ign@mask=01\r\n",     "config@ign@table=01,0a,ff\r\n", "config@inj[0]@pw=1234,12c\r\n",
        "cal[0]@offset=deadbeef\r\n",
    };
    // rfind() with position 0 tests for a prefix: the header, an empty line, then the field with
    // the lowest offset.
    EXPECT_EQ(text.rfind("# ConfigVersion: 2.0\n\r\nconfig@version=05\r\n", 0), 0u) << text;
    for (const char* line : expected)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // The last field would reach beyond the image: it is left out; no bare LF after the header.
    EXPECT_EQ(text.find("tail@x"), std::string::npos);
    // The first CR LF is the empty line after the header. From there the next LF must sit one
    // place behind the next CR, so the first field line ends in CR LF as well.
    EXPECT_EQ(text.find("\n", text.find("\r\n") + 2), text.find("\r\n", text.find("\r\n") + 2) + 1);
    // Only the bytes read are written.
    const std::string part = QuorCfg2::Format("", fixtureLayout().fields(), image.data(), 12);
    // With 12 bytes read, "table" at 8 to 10 is complete and is written, while "pw" would need 11
    // to 14 and is left out as a whole.
    EXPECT_NE(part.find("config@ign@table="), std::string::npos);
    EXPECT_EQ(part.find("config@inj[0]@pw="), std::string::npos);
}

// Writes an image as text, loads that over a different image and accounts for each byte of the
// result.
TEST(QuorCfg2, EveryWrittenShapeReadsBackOntoTheEcuImage)
{
    EepromImage::Buffer written{}, ecu{};
    for (size_t i = 0; i < written.size(); ++i)
    {
        // The two patterns never agree at the same index: i * 7 + 3 and 0xff - i would be equal
        // modulo 256 only if 8 * i gave 252, which is no multiple of 8. A byte taken from the
        // wrong image therefore always shows.
        written[i] = static_cast<unsigned char>(i * 7 + 3);
        ecu[i] = static_cast<unsigned char>(0xff - i);
    }
    const EepromLayout& layout = fixtureLayout();
    const std::string text = QuorCfg2::Format(QuorCfg2::Header(wxDateTime::Now(), nullptr), layout.fields(),
                                              written.data(), EepromImage::Bytes);
    // File and folder stay empty because loadText() is given both the text and the layout.
    QuorCfg2Loader loader("", "", false);
    // The ECU's image goes in before the text is loaded, so the values of the file are laid over
    // it.
    loader.setBaseImage(ecu);
    ASSERT_TRUE(loader.loadText(text, &layout));
    EXPECT_TRUE(loader.refusals().empty()) << loader.refusals().front().message;
    // One less than the fields: tail@x starts at 0xffe with four bytes, would end beyond the image
    // and was never written.
    EXPECT_EQ(loader.variablesRead(), int(layout.fields().size()) - 1);
    // Marks the bytes the text should cover. A field that does not fit marks none, not even its
    // bytes 0xffe and 0xfff that lie inside the image.
    std::vector<bool> named(EepromImage::Bytes, false);
    for (const EepromField& field : layout.fields())
        for (long at = field.offset; at < field.end() && at < long(EepromImage::Bytes); ++at)
            named[size_t(at)] = field.end() <= long(EepromImage::Bytes);
    for (size_t i = 0; i < EepromImage::Bytes; ++i)
    {
        // What the file names comes from the file; every other byte stays what the ECU holds.
        ASSERT_EQ(loader.getEepromBuffer()[i], named[i] ? written[i] : ecu[i]) << i;
        // writtenBytes() must tell the same story as the contents: true exactly where the file
        // supplied the byte.
        ASSERT_EQ(loader.writtenBytes()[i], named[i]) << i;
    }
}

// All rows go into one text, so a refused line must neither stop the reading nor shift the numbers
// of the lines after it.
TEST(QuorCfg2, RefusedLinesAreListedWithTheirLineNumbers)
{
    struct Case
    {
        const char* line;
        const char* message; ///< empty: accepted
    };
    // Values are hexadecimal with or without "0x", and the limit is the field's size: 100 is
    // 0x100, too much for one byte, and 10000 needs more than two. An array needs exactly as many
    // items as it has elements, and an empty item is named by its index from 0.
    const Case cases[] = {
        {"config@ign@a=1e", ""},
        {"config@ign@dwell=0x12c", ""},
        {"config@ign@a=xyz", "invalid value xyz for variable config@ign@a"},
        {"config@ign@a=100", "invalid value 100 for variable config@ign@a"},
        {"config@ign@dwell=10000", "invalid value 10000 for variable config@ign@dwell"},
        {"config@ign@table=01,02", "different array length for config@ign@table"},
        {"config@ign@table=01", "different array length for config@ign@table"},
        {"config@version=01,02", "different array length for config@version"},
        {"config@ign@table=01,,03", "invalid item 1 \"\" for variable config@ign@table"},
        {"config=05", "invalid variable name config"},
        {"other@ign@a=05", "other not found "},
        {"notInMap@gain=05", "notInMap not found "},
        {"config@ign@zz=05", "config@ign@zz not found"},
        {"tail@x=01", "address 0xffe out of the EEPROM for tail@x"},
        {"# a=b", "invalid variable name # a"},
        {"# comment", ""},
        {"", ""},
    };
    std::string lines;
    for (const Case& c : cases)
        lines += std::string(c.line) + "\n";
    QuorCfg2Loader loader("", "", false);
    // Loading succeeds in spite of the refusals, because other lines could be applied; success
    // does not mean that every line was taken.
    ASSERT_TRUE(loader.loadText(withHeader(lines), &fixtureLayout()));
    size_t refusal = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        // Accepted rows have no entry in the list of refusals, so the index moves on only for rows
        // with a message. It keeps rows and refusals in step.
        if (!*c.message)
            continue;
        SCOPED_TRACE(c.line);
        ASSERT_LT(refusal, loader.refusals().size());
        EXPECT_EQ(loader.refusals()[refusal].message, c.message);
        // Three header lines come first; every line counts.
        EXPECT_EQ(loader.refusals()[refusal].line, int(i) + 4);
        ++refusal;
    }
    // No refusals may be left over: this catches an accepted row or a comment that was reported
    // after all.
    EXPECT_EQ(refusal, loader.refusals().size());
    const auto& image = loader.getEepromBuffer();
    // The value of the first row; the later refused lines for the same variable have not
    // overwritten it.
    EXPECT_EQ(image[1], 0x1e);
    // 0x12c is stored with the high byte first: 01 at offset 2, 2c at offset 3.
    EXPECT_EQ(image[2], 0x01);
    EXPECT_EQ(image[3], 0x2c);
    // The good items of a list with a bad one are applied.
    EXPECT_EQ(image[8], 0x01);
    // From "01,,03" the items 0 and 2 land at offsets 8 and 10, although item 1 was refused. A
    // list of the wrong length, by contrast, is refused as a whole.
    EXPECT_EQ(image[10], 0x03);
}

// Every line after the header that is not blank and not a comment is applied or told with its line: blanks
// around "=" and around the items read as the line without them; a line without "=", or with nothing before
// or after it, is refused with its number, where it was passed over without a word.
TEST(QuorCfg2, EveryLineShapeIsReadOrToldWithItsLine)
{
    struct Case
    {
        const char* line;
        std::vector<unsigned char> bytes; ///< read: the bytes from offset 8 (config@ign@table) or 1
        const char* told;                 ///< the refusal of line 4; empty: read, or a comment
    };
    const Case cases[] = {
        {"config@ign@a= 1e", {0x1e}, ""},
        {"config@ign@a =1e", {0x1e}, ""},
        {"config@ign@a = 1e", {0x1e}, ""},
        {"config@ign@a=\t1e", {0x1e}, ""},
        {"\tconfig@ign@a\t=\t1e\t", {0x1e}, ""},
        {"config@ign@table= 01, 02 ,\t03", {0x01, 0x02, 0x03}, ""},
        {"# a comment", {}, ""},
        {"#", {}, ""},
        {"config@ign@a=", {}, "no value for config@ign@a"},
        {"config@ign@a =\t ", {}, "no value for config@ign@a"},
        {"=1e", {}, "\"=1e\" names no variable before its \"=\""},
        {" \t= 1e", {}, "\"= 1e\" names no variable before its \"=\""},
        {"=", {}, "\"=\" names no variable before its \"=\""},
        {"config@ign@a 1e", {}, "\"config@ign@a 1e\" is no name=value line"},
        {"config@ign@a", {}, "\"config@ign@a\" is no name=value line"},
        {"nothing here", {}, "\"nothing here\" is no name=value line"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        QuorCfg2Loader loader("", "", false);
        // The version line keeps the file loadable; the row is line 4, after three header lines.
        ASSERT_TRUE(
            loader.loadText(withHeader(std::string(c.line) + "\nconfig@version=07\n"), &fixtureLayout()));
        // The line after the row has been applied, so a refused row does not end the reading.
        EXPECT_EQ(loader.getEepromBuffer()[0], 0x07);
        if (*c.told)
        {
            ASSERT_EQ(loader.refusals().size(), 1u);
            EXPECT_EQ(loader.refusals()[0].line, 4);
            EXPECT_EQ(loader.refusals()[0].message, c.told);
            // Only config@version counts; a refused line is not a variable read.
            EXPECT_EQ(loader.variablesRead(), 1);
            continue;
        }
        EXPECT_TRUE(loader.refusals().empty()) << loader.refusals().front().message;
        // A value row and the version line make 2, a comment row leaves 1.
        EXPECT_EQ(loader.variablesRead(), c.bytes.empty() ? 1 : 2);
        // Three bytes belong to config@ign@table at offset 8, a single one to config@ign@a at
        // offset 1.
        const size_t at = c.bytes.size() > 1 ? 8 : 1;
        for (size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(loader.getEepromBuffer()[at + i], c.bytes[i]) << i;
        // A comment sets nothing.
        if (c.bytes.empty())
            EXPECT_EQ(std::count(loader.writtenBytes().begin(), loader.writtenBytes().end(), true), 1);
    }
}

// A text needs two things to load: a version of at least 2 and at least one variable that can be
// applied. The rows each lack one of them, and the image must then remain all zero.
TEST(QuorCfg2, FilesThatAreNoConfigurationLoadNothing)
{
    struct Case
    {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"comments only", "# ConfigVersion: 2.0\n# x\n"},
        {"no version", "# CurrentTime: now\n\nconfig@version=01\n"},
        {"old version", "# ConfigVersion: 1.9\n\nconfig@version=01\n"},
        {"not a number", "# ConfigVersion: x\n\nconfig@version=01\n"},
        {"no variable", "# ConfigVersion: 2.0\n\nnothing here\n"},
        {"empty", ""},
    };
    for (const Case& c : cases)
    {
        QuorCfg2Loader loader("", "", false);
        EXPECT_FALSE(loader.loadText(c.text, &fixtureLayout())) << c.what;
        for (unsigned char b : loader.getEepromBuffer())
            ASSERT_EQ(b, 0) << c.what;
    }
    // The version is read as a number from the start of the text, so "2" and "2.0 beta" pass, and
    // so does the higher "3.5".
    for (const char* version : {"2", "3.5", "2.0 beta"})
    {
        QuorCfg2Loader loader("", "", false);
        EXPECT_TRUE(loader.loadText(std::string("# ConfigVersion: ") + version + "\n\nconfig@version=01\n",
                                    &fixtureLayout()))
            << version;
    }
    // A file that cannot be read gives false and one refusal, so the caller has a message to show.
    QuorCfg2Loader missing("/nonexistent/x.quorcfg2", kFirmware, false);
    EXPECT_FALSE(missing.load());
    ASSERT_EQ(missing.refusals().size(), 1u);
}

TEST(QuorCfg2, TheLoaderReadsTheFirmwareFilesOfItsFolder)
{
    TempDir temp;
    // This line ends in CR LF where the other tests use a bare LF; the reader takes both.
    const wxString file = temp.write("a.quorcfg2", withHeader("config@trim=0001,fffe,8000,7fff\r\n"));
    // Here load() reads the text and the layout from disk. BeforeLast() cuts the final slash, so
    // the folder is passed without one.
    QuorCfg2Loader loader(file, kFirmware.BeforeLast('/'), false);
    ASSERT_TRUE(loader.load());
    // The four two-byte items from offset 21 on, high byte first; fffe, 8000 and 7fff cover the
    // sign bit and both ends of a signed range.
    const unsigned char expected[] = {0x00, 0x01, 0xff, 0xfe, 0x80, 0x00, 0x7f, 0xff};
    for (size_t i = 0; i < sizeof expected; ++i)
        EXPECT_EQ(loader.getEepromBuffer()[21 + i], expected[i]) << i;
    // Without the map every variable is unknown.
    TempDir noMap;
    noMap.write("global.h", TempDir::read(kFirmware + "global.h"));
    // An empty make file is enough to be present, which leaves quor.map as the one file missing.
    noMap.write("my_make", "");
    QuorCfg2Loader refused(file, noMap.path(), false);
    EXPECT_FALSE(refused.load());
    ASSERT_EQ(refused.refusals().size(), 1u);
    EXPECT_EQ(refused.refusals()[0].message, "config not found ");
}

TEST(RawEepromDump, TheDumpReadsBackAndBrokenDumpsAreRefusedWithTheirLine)
{
    EepromImage::Buffer image{};
    // Gives neighbouring bytes different values that are easy to recompute: indexes 0, 1 and 2
    // become A5, A4 and A7, as the check of the first row expects.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i ^ 0xa5);
    // The dump as the program writes it after an EEPROM read: named by the serial number, the date and the
    // time, below the configuration header.
    TempDir dir;
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_WORKDIR, dir.path());
    FirmwareInfo info;
    info.setSerialNumber("v1.2_u4711");
    info.setFirmwareVersion("1.2.23");
    // Taken before saving, because the clock may move on while the file is written; the name may
    // match this time or the one after it.
    const wxDateTime before = wxDateTime::Now();
    const wxString path = EepromCfgHelper::saveBufferToFile(image.data(), 4096, &info, "");
    ASSERT_FALSE(path.empty());
    const wxString name = wxFileName(path).GetFullName();
    // The folder keeps its final separator here, to match the form in which DirHelper returns it
    // with true.
    EXPECT_EQ(wxFileName(path).GetPath(wxPATH_GET_SEPARATOR), DirHelper::GetPath(DH_WORKDIR, true));
    EXPECT_TRUE(name == EepromCfgHelper::dumpFileName(&info, before) ||
                name == EepromCfgHelper::dumpFileName(&info, wxDateTime::Now()))
        << name;
    EXPECT_TRUE(std::regex_match(
        name.ToStdString(), std::regex(R"(v1\.2_u4711-\d{4}-\d{2}-\d{2}-\d{2}\.\d{2}\.\d{2}\.raweeprom)")))
        << name;
    // Without firmware information "unknown" takes the place of the serial number.
    EXPECT_EQ(EepromCfgHelper::dumpFileName(nullptr, wxDateTime(13, wxDateTime::Mar, 2015, 14, 5, 9)),
              "unknown-2015-03-13-14.05.09.raweeprom");
    const std::string dump = TempDir::read(path);
    EXPECT_EQ(dump.rfind("# CurrentTime: ", 0), 0u);
    EXPECT_NE(dump.find("# SerialNumber: v1.2_u4711\n"), std::string::npos);
    // The header holds the time of writing, which the test cannot predict. It is cut from the dump
    // itself and formatted again with the same bytes, so the data rows are compared in full.
    EXPECT_EQ(dump, RawEepromDump::Format(dump.substr(0, dump.find("00000000: ")), image.data(), 4096));
    EXPECT_NE(dump.find("\n00000000: A5 A4 A7 "), std::string::npos);
    // 4096 bytes at 16 to a row make 256 rows, the last one at address 0xff0.
    EXPECT_NE(dump.find("\r\n00000ff0: "), std::string::npos);
    // Every byte is followed by a blank, the last of a row too, so a row ends in blank, CR and LF.
    EXPECT_EQ(dump.substr(dump.size() - 3), " \r\n");
    EepromImage::Buffer back{};
    wxString error;
    ASSERT_TRUE(RawEepromDump::Parse(dump, back, error)) << error;
    EXPECT_EQ(back, image);

    // The rows start at 0x00, 0x10, 0x20 and 0x30, so this one is the fourth data row, and errors
    // in it are expected with at(4, ...).
    const size_t line5 = dump.find("00000030: ");
    const size_t eol5 = dump.find("\r\n", line5);
    // Lines count from the file's first: the header's lines come before the data.
    const int headerLines = int(std::count(dump.begin(), dump.begin() + long(dump.find("00000000: ")), '\n'));
    const auto at = [headerLines](int dataLine, const char* what) {
        return wxString::Format("line %d: %s", headerLines + dataLine, what).ToStdString();
    };
    struct Case
    {
        const char* what;
        std::string text;
        std::string error;
    };
    // Each row damages the good dump in one place. Cutting three characters before the line end
    // removes one byte and its blank; ten characters from the row's start skip "00000030: " and
    // reach its first byte. Cutting the text before the fourth row leaves 3 x 16 = 48 bytes, and
    // an extra row after the 256 full ones is the 257th.
    const Case cases[] = {
        {"15 bytes", dump.substr(0, eol5 - 3) + dump.substr(eol5), at(4, "15 bytes instead of 16")},
        {"not hex", dump.substr(0, line5 + 10) + "ZZ" + dump.substr(line5 + 12),
         at(4, "\"ZZ\" is no hexadecimal byte")},
        {"short", dump.substr(0, line5), "the dump holds 48 bytes instead of 4096"},
        {"long", dump + "00001000: " + std::string(48, '0') + "\r\n", at(257, "more than 4096 bytes")},
        {"no address", dump.substr(0, line5) + "garbage\n", at(4, "no address field")},
    };
    for (const Case& c : cases)
    {
        // "error" is shared by the rows, so each failure has to replace the text left by the one
        // before.
        EXPECT_FALSE(RawEepromDump::Parse(c.text, back, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}
