// The Intel HEX reader: data records into pages, end of file, segment and linear addresses, records
// over a page end, the page-checksum variant, and refusal of broken files.
#include "comm/device/boot/IHexParser.h"
#include "tests/comm_device/BootTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>

namespace {
std::vector<unsigned char> seq(unsigned n, unsigned char first = 0)
{
    std::vector<unsigned char> bytes(n);
    for (unsigned i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(first + i);
    return bytes;
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct Parsed
{
    int result;
    std::unique_ptr<FirmwareData> image;
    wxString error;
};

Parsed parseFile(const std::string& text, ECUInfo::Device device = ECUInfo::DEVICE_K7)
{
    TempDir dir;
    IHexParser parser(device);
    Parsed parsed;
    parsed.result = parser.parse(dir.write("image.hex", text), true);
    parsed.image.reset(parser.getFirmwareData());
    parsed.error = parser.getError();
    return parsed;
}

std::vector<unsigned char> bytesAt(const FirmwareData& image, unsigned page, unsigned offset, unsigned n)
{
    bool valid = false;
    const unsigned char* data = image.getPageData(page, valid);
    if (!valid)
        return {};
    return std::vector<unsigned char>(data + offset, data + offset + n);
}
} // namespace

TEST(IHexParser, RecordsLandAtTheirAddresses)
{
    struct Case
    {
        const char* name;
        std::string text;
        ECUInfo::Device device;
        unsigned page;
        unsigned offset;
        std::vector<int> pages;
    };
    const std::vector<Case> cases = {
        {"plain data", hexRecord(0x0110, 0, seq(16)) + hexRecord(0, 1, {}), ECUInfo::DEVICE_K7, 1, 0x10, {1}},
        {"segment 0x1000 is 64 KiB up",
         hexRecord(0, 2, {0x10, 0x00}) + hexRecord(0x0020, 0, seq(16)),
         ECUInfo::DEVICE_K7,
         256,
         0x20,
         {256}},
        {"segment 0 moves nothing",
         hexRecord(0, 2, {0x00, 0x00}) + hexRecord(0x0020, 0, seq(16)),
         ECUInfo::DEVICE_K7,
         0,
         0x20,
         {0}},
        {"segment 0x0010 is 256 bytes up",
         hexRecord(0, 2, {0x00, 0x10}) + hexRecord(0x0000, 0, seq(16)),
         ECUInfo::DEVICE_K7,
         1,
         0,
         {1}},
        {"linear 0x0001 is 64 KiB up",
         hexRecord(0, 4, {0x00, 0x01}) + hexRecord(0x0100, 0, seq(16)),
         ECUInfo::DEVICE_K7,
         257,
         0,
         {257}},
        {"a later linear record replaces the earlier one",
         hexRecord(0, 4, {0x00, 0x02}) + hexRecord(0, 4, {0x00, 0x00}) + hexRecord(0x0300, 0, seq(16)),
         ECUInfo::DEVICE_K7,
         3,
         0,
         {3}},
        {"blank lines and comments after the end of file",
         hexRecord(0x0000, 0, seq(16)) + hexRecord(0, 1, {}) + "\n# made by hand\n   \n",
         ECUInfo::DEVICE_K7,
         0,
         0,
         {0}},
        {"128-byte pages of the display", hexRecord(0x0180, 0, seq(16)), ECUInfo::DEVICE_ZELTA, 3, 0, {3}},
        {"lower-case digits", lower(hexRecord(0x0110, 0, seq(16, 0xA0))), ECUInfo::DEVICE_K7, 1, 0x10, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Parsed parsed = parseFile(c.text, c.device);
        ASSERT_EQ(parsed.result, 0) << parsed.error;
        EXPECT_EQ(parsed.image->m_pages, c.pages);
        const unsigned char first = c.text.find("a0a1") != std::string::npos ? 0xA0 : 0;
        EXPECT_EQ(bytesAt(*parsed.image, c.page, c.offset, 16), seq(16, first));
        EXPECT_EQ(parsed.image->m_type, 1);
        // Untouched bytes of a created page read as erased flash.
        EXPECT_EQ(bytesAt(*parsed.image, c.page, c.offset == 0 ? 16 : 0, 1),
                  std::vector<unsigned char>{0xFF});
    }
}

TEST(IHexParser, ARecordOverAPageEndFillsBothPages)
{
    const Parsed parsed = parseFile(hexRecord(0x00F8, 0, seq(16)));
    ASSERT_EQ(parsed.result, 0);
    EXPECT_EQ(parsed.image->m_pages, std::vector<int>({0, 1}));
    EXPECT_EQ(bytesAt(*parsed.image, 0, 248, 8), seq(8));
    EXPECT_EQ(bytesAt(*parsed.image, 1, 0, 8), seq(8, 8));
    EXPECT_EQ(bytesAt(*parsed.image, 1, 8, 1), std::vector<unsigned char>{0xFF});
}

TEST(IHexParser, BrokenFilesAreRefused)
{
    std::string badChecksum = hexRecord(0x0000, 0, seq(16));
    badChecksum[badChecksum.size() - 2] = badChecksum[badChecksum.size() - 2] == '0' ? '1' : '0';
    std::string countTooHigh = hexRecord(0x0000, 0, seq(16));
    countTooHigh.replace(1, 2, "20");
    const std::string overLong = ":" + std::string(600, '0') + "\n";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"bad checksum", hexRecord(0x0100, 0, seq(4)) + badChecksum},
        {"count larger than the data", countTooHigh},
        {"over-long record", overLong},
        {"not a hex digit", ":1000000000010203040506070809ZA0B0C0D0E0F00\n"},
        {"odd digit count", ":0400000001020304F\n"},
        {"segment record without two bytes", hexRecord(0, 2, {0x10})},
        {"short record", ":0000\n"},
        {"no start code", hexRecord(0x0100, 0, seq(4)).substr(1)},
        {"damaged start code", ";" + hexRecord(0x0100, 0, seq(4)).substr(1)},
        {"a blank after the record", hexRecord(0x0100, 0, seq(4)).insert(19, "\t")},
        {"a page checksum on a standard line", hexRecord(0x0100, 0, seq(4)).insert(19, ":1234ABCD")},
        {"a page checksum that is not hex", "C" + hexRecord(0x0100, 0, seq(4)).insert(19, ":1234ABCZ")},
        {"unknown record type", hexRecord(0, 6, {})},
        {"end-of-file record with data", hexRecord(0, 1, {0})},
        // Every other reader of the file stops at its end: a record after it is a file put together wrongly.
        {"a record after the end of file",
         hexRecord(0x0000, 0, seq(16)) + hexRecord(0, 1, {}) + hexRecord(0x0400, 0, seq(16))},
        {"a second end of file", hexRecord(0x0000, 0, seq(16)) + hexRecord(0, 1, {}) + hexRecord(0, 1, {})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        const Parsed parsed = parseFile(c.second);
        EXPECT_EQ(parsed.result, IHexParser::ERROR_BAD_RECORD);
        EXPECT_FALSE(parsed.error.empty());
    }
    EXPECT_EQ(parseFile("").result, 0);
    TempDir dir;
    IHexParser parser(ECUInfo::DEVICE_K7);
    EXPECT_LT(parser.parse(dir.file("missing.hex"), true), 0);
}

TEST(IHexParser, CommentsAndBlankLinesAreSkipped)
{
    const Parsed parsed = parseFile("# a comment\n\n   " + hexRecord(0x0000, 0, seq(16)) + "\r\n");
    ASSERT_EQ(parsed.result, 0);
    EXPECT_EQ(parsed.image->m_pages, std::vector<int>({0}));
}

TEST(IHexParser, VariantLinesCarryThePageChecksum)
{
    const std::string record = hexRecord(0x0100, 0, seq(16));
    const std::string body = record.substr(0, record.size() - 1);
    const Parsed eight = parseFile("C" + body + ":1234ABCD\n");
    ASSERT_EQ(eight.result, 0);
    EXPECT_EQ(eight.image->m_type, 2);
    EXPECT_EQ(eight.image->getPageCheckSum(1), 0x1234ABCDu);

    const Parsed seven = parseFile("C" + body + ":1234ABC\n");
    ASSERT_EQ(seven.result, 0);
    EXPECT_EQ(seven.image->getPageCheckSum(1), seven.image->computePageCheckSum(1));

    const Parsed mixed = parseFile("C" + body + ":1234ABCD\n" + hexRecord(0x0300, 0, seq(4)));
    EXPECT_EQ(mixed.image->m_type, 1);
}
