// File header texts: their exact lines, their reading back through the block-log header parser, and the
// firmware identity filled from a parsed header.
#include "data/RawLogHelper.h"
#include "comm/packets/QuorLogReader.h"
#include "firmware/id/FirmwareInfo.h"

#include <gtest/gtest.h>

#include <wx/datetime.h>

#include <cstring>
#include <vector>

namespace {
// A fixed time makes the header texts exact: it is written as 2026-03-05 14:07:09.
const wxDateTime kAt(5, wxDateTime::Mar, 2026, 14, 7, 9);

// The signature holds an equals sign on purpose: a header line "Signature=a=b" must be split at
// its first one, or part of the value is lost.
FirmwareInfo identity(const wxString& serial, const wxString& options = wxString())
{
    FirmwareInfo info;
    info.setFirmwareVersion("1.2.23");
    info.setSerialNumber(serial);
    info.setCompilationTime("Jan 1 2026");
    info.setSignature("a=b");
    info.setFirmwareCompileOptions(options);
    return info;
}

// Puts the text into a zero-filled block of the parser's size, as it would stand at the head of a
// log. The shorter of the two lengths limits the copy, and the converted text is kept in a
// variable because its bytes must live through memcpy. The last byte is set to a newline.
StringHash parseLogHeader(const wxString& text)
{
    std::vector<unsigned char> block(QuorLogHeaderParser::HEADER_SIZE, 0);
    const wxScopedCharBuffer bytes = text.ToAscii();
    std::memcpy(block.data(), bytes.data(), std::min(bytes.length(), block.size()));
    block.back() = '\n';
    return QuorLogHeaderParser(block.data(), block.size()).getHeaderHash();
}
} // namespace

TEST(RawLogHelperTest, CreatorNamesTheVersionAndTheBuildDate)
{
    // The compiler's date pads a day below 10 with a second space, so both widths are tried. Text
    // that is no such date comes back unchanged.
    EXPECT_EQ(RawLogHelper::isoBuildDate("Jan  6 2014"), "2014-01-06");
    EXPECT_EQ(RawLogHelper::isoBuildDate("Dec 17 2026"), "2026-12-17");
    EXPECT_EQ(RawLogHelper::isoBuildDate("garbage"), "garbage");
    const wxString creator = RawLogHelper::getCreator();
    EXPECT_TRUE(creator.Matches("QuorDesk *.*.* (\?\?\?\?-\?\?-\?\?)")) << creator;
    // The date the library was built: this test may have been compiled on another day.
    wxDateTime built;
    EXPECT_TRUE(built.ParseISODate(creator.AfterLast('(').BeforeLast(')'))) << creator;
}

TEST(RawLogHelperTest, LogHeaderLinesByFormAndOptions)
{
    // The creator holds the library's build date, so the expected texts are put together around it
    // instead of spelling it out.
    const wxString creator = RawLogHelper::getCreator();
    // The trigger flag changes the title line and the version changes the LogVersion line. Unset
    // options leave out the whole CompileOptions line instead of writing an empty value.
    struct Case
    {
        const char* name;
        int version;
        bool trigger;
        const char* options;
        wxString expected;
    } cases[] = {
        {"block log, options unset", 2, false, "",
         "# Quor Log Header, 512 byte\nBlockSize=512\nLogVersion=2\nCurrentTime: 2026-03-05 "
         "14:07:09\nCreator=" +
             creator + "\nVersion=1.2.23\nSerialNumber=v1_2\nCompilationTime=Jan 1 2026\nSignature=a=b\n"},
        {"trigger log version 3 with options", 3, true, "0000ABCD",
         "# Quor Trigger Log Header, 512 byte\nBlockSize=512\nLogVersion=3\nCurrentTime: 2026-03-05 "
         "14:07:09\n"
         "Creator=" +
             creator +
             "\nVersion=1.2.23\nSerialNumber=v1_2\nCompilationTime=Jan 1 2026\nSignature=a=b\n"
             "CompileOptions=0000ABCD\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RawLogHelper::getQuorlogHeader(identity("v1_2", c.options), c.version, c.trigger, kAt),
                  c.expected);
    }
}

TEST(RawLogHelperTest, LogHeaderReadsBackWithoutTimeAndEmptyValues)
{
    FirmwareInfo info = identity("v1_2", "0000ABCD");
    // An empty compilation time leaves a key without a value, which the parser drops, so it is
    // absent from the hash below.
    info.setCompilationTime("");
    StringHash header = parseLogHeader(RawLogHelper::getQuorlogHeader(info, 2, false, kAt));
    EXPECT_EQ(RawLogHelper::getValue(header, "BlockSize"), "512");
    EXPECT_EQ(RawLogHelper::getValue(header, "Signature"), "a=b");
    EXPECT_EQ(RawLogHelper::getValue(header, "CompileOptions"), "0000ABCD");
    // The time is written with a colon and not as key=value, so it does not come back as an entry.
    EXPECT_EQ(header.count("CurrentTime"), 0u);
    EXPECT_EQ(header.count("CompilationTime"), 0u);
    // A missing key reads as an empty text, and keys are matched with their case: "signature" does
    // not find "Signature".
    EXPECT_EQ(RawLogHelper::getValue(header, "CompilationTime"), "");
    EXPECT_EQ(RawLogHelper::getValue(header, "signature"), "");

    // A fresh identity is filled, so each value checked below must come from the parsed header.
    FirmwareInfo back;
    RawLogHelper::fillFirmwareInfo(back, header);
    EXPECT_EQ(back.getFirmwareVersionText(), "1.2.23");
    EXPECT_EQ(back.getSignature(), "a=b");
    EXPECT_EQ(back.getSerialNumber(), "v1_2");
    EXPECT_EQ(back.getCompileOptions(), "0000ABCD");
}

TEST(RawLogHelperTest, ConfigurationHeaderLines)
{
    // The raw line prints each character of the serial as two hex digits and a space: "v1_"
    // becomes 76 31 5F. An empty serial keeps the label with nothing behind it.
    struct Case
    {
        const char* name;
        wxString serial;
        const char* options;
        wxString rawLine;
        wxString optionsLine;
    } cases[] = {
        {"raw serial as hex bytes", "v1_", "", "# SerialNumber Raw: 76 31 5F \n", ""},
        {"empty raw serial, options set", "", "00000010", "# SerialNumber Raw: \n",
         "# CompileOptions: 00000010\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const FirmwareInfo info = identity(c.serial, c.options);
        // The readable serial is asked from the identity, since its text form is the identity's
        // own matter; the raw line that follows shows the stored characters.
        EXPECT_EQ(RawLogHelper::getQuorCfgHeader(info, kAt),
                  "# CurrentTime: 2026-03-05 14:07:09\n# Creator: " + RawLogHelper::getCreator() +
                      "\n# Version: 1.2.23\n# SerialNumber: " + info.getSerialNumber() + "\n" + c.rawLine +
                      "# CompilationTime: Jan 1 2026\n# Signature: a=b\n" + c.optionsLine);
    }
}

TEST(RawLogHelperTest, MissingKeysEmptyTheIdentity)
{
    // The identity starts out filled, so that each field left over from before would be noticed.
    FirmwareInfo info = identity("v1_2", "00000003");
    info.setFirmwareOptions("kept before");
    RawLogHelper::fillFirmwareInfo(info, StringHash());
    EXPECT_EQ(info.getFirmwareVersionText(), "");
    EXPECT_EQ(info.getSignature(), "");
    EXPECT_EQ(info.getCompilationTime(), "");
    EXPECT_EQ(info.getFirmwareOptionsText(), "");
    // A missing serial reads as "UNKNOWN" and not as an empty text, unlike the other fields.
    EXPECT_EQ(info.getSerialNumber(), "UNKNOWN");

    // CompileOptions come after Options and decide the bits whenever present.
    StringHash both;
    // Both keys are present, with contents that disagree. The options text read back is that of
    // CompileOptions.
    both["Options"] = wxString('x', 24) + "\x01\x02";
    both["CompileOptions"] = "0000FFFF";
    RawLogHelper::fillFirmwareInfo(info, both);
    EXPECT_EQ(info.getCompileOptions(), "0000FFFF");
}

TEST(RawLogHelperTest, TriggerLogBlockRefusesTextThatDoesNotFit)
{
    unsigned char block[RawLogHelper::LOG_HEADER_BLOCK];
    // The filler differs from zero, so the loop below proves that the rest of the block is really
    // cleared and did not just happen to be zero.
    std::memset(block, 0xAA, sizeof block);
    const wxString header = RawLogHelper::getQuorlogHeader(identity("v1_2"), 2, true, kAt);
    ASSERT_TRUE(RawLogHelper::fillTriggerLogBlock(header, block));
    EXPECT_EQ(std::memcmp(block, header.ToAscii().data(), header.length()), 0);
    for (size_t i = header.length(); i < sizeof block; ++i)
        ASSERT_EQ(block[i], 0) << i;

    // Exactly 512 characters fit, as the block needs no terminator. With 513 the call fails before
    // writing: the first and the last byte keep their filler.
    EXPECT_TRUE(RawLogHelper::fillTriggerLogBlock(wxString('k', 512), block));
    std::memset(block, 0xAA, sizeof block);
    EXPECT_FALSE(RawLogHelper::fillTriggerLogBlock(wxString('k', 513), block));
    EXPECT_EQ(block[0], 0xAA);
    EXPECT_EQ(block[511], 0xAA);
}
