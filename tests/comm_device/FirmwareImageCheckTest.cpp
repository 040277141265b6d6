// The check a firmware image passes before the flash: no damaged byte of the file gets through it, and the
// firmware it admits is one unbroken block of flash.
#include "comm/device/boot/FirmwareImageCheck.h"
#include "common/Logger.h"
#include "tests/comm_device/BootTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>

namespace {
std::unique_ptr<FirmwareData> check(const std::string& text, wxString& error)
{
    return FirmwareImageCheck::ReadBytes("quor.hex", text.data(), text.size(), ECUInfo::DEVICE_K7, "1.2.31",
                                         error);
}

bool sameImage(const FirmwareData& a, const FirmwareData& b)
{
    if (a.m_pages != b.m_pages)
        return false;
    for (int page : a.m_pages)
    {
        bool validA = false;
        bool validB = false;
        const unsigned char* bytesA = a.getPageData(unsigned(page), validA);
        const unsigned char* bytesB = b.getPageData(unsigned(page), validB);
        if (!validA || !validB || !std::equal(bytesA, bytesA + a.m_pageSize, bytesB) ||
            a.getPageCheckSum(unsigned(page)) != b.getPageCheckSum(unsigned(page)))
            return false;
    }
    return true;
}
} // namespace

TEST(FirmwareImageCheck, EverySingleBitFlipIsRefusedOrLeavesTheImageAsItWas)
{
    const std::string good = smallFirmwareHex();
    wxString error;
    const std::unique_ptr<FirmwareData> original = check(good, error);
    ASSERT_TRUE(original) << error;

    // Some fifteen thousand refusals, each with its log line.
    const bool wasSilent = Logger::isSilent();
    Logger::setSilent(true);
    size_t refused = 0;
    for (size_t at = 0; at < good.size(); ++at)
        for (int bit = 0; bit < 8; ++bit)
        {
            std::string flipped = good;
            flipped[at] = char(flipped[at] ^ (1 << bit));
            wxString why;
            const std::unique_ptr<FirmwareData> image = check(flipped, why);
            if (!image)
            {
                ++refused;
                EXPECT_FALSE(why.empty());
                continue;
            }
            // A hex digit written in the other case names the same value: the only flip that may pass.
            const unsigned char was = static_cast<unsigned char>(good[at]);
            EXPECT_TRUE(std::isxdigit(was) && std::isalpha(was) && bit == 5)
                << "byte " << at << " bit " << bit << " passed";
            EXPECT_TRUE(sameImage(*original, *image)) << "byte " << at << " bit " << bit;
        }
    Logger::setSilent(wasSilent);
    size_t letters = 0;
    for (char c : good)
        letters += std::isalpha(static_cast<unsigned char>(c)) != 0;
    EXPECT_EQ(refused, good.size() * 8 - letters);
}

TEST(FirmwareImageCheck, TheFirmwareIsOneBlockFromAPageStart)
{
    using Spans = std::vector<IHexParser::Span>;
    struct Case
    {
        const char* name;
        ECUInfo::Device device;
        Spans spans;
        const char* hole;
    };
    const std::vector<Case> cases = {
        {"whole pages in order", ECUInfo::DEVICE_K7, {{0, 256}, {256, 256}}, nullptr},
        {"records out of order and overlapping", ECUInfo::DEVICE_K7, {{0x120, 32}, {0, 0x130}}, nullptr},
        {"a block starting at a later page", ECUInfo::DEVICE_K7, {{0x400, 256}, {0x500, 16}}, nullptr},
        {"the marker page apart", ECUInfo::DEVICE_K7, {{0, 256}, {503 * 256 + 254, 2}}, nullptr},
        {"empty records", ECUInfo::DEVICE_K7, {{0, 16}, {0x80, 0}}, nullptr},
        {"a page missing", ECUInfo::DEVICE_K7, {{0, 256}, {512, 256}}, "00100 to 001FF (page 1)"},
        {"a record missing", ECUInfo::DEVICE_K7, {{0, 16}, {32, 16}}, "00010 to 0001F (page 0)"},
        {"the first record missing", ECUInfo::DEVICE_K7, {{16, 240}}, "00000 to 0000F (page 0)"},
        {"the display has no marker page",
         ECUInfo::DEVICE_ZELTA,
         {{0, 128}, {503 * 128, 2}},
         "00080 to 0FB7F (page 1)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxString error;
        const unsigned pageSize = c.device == ECUInfo::DEVICE_ZELTA ? 128 : 256;
        EXPECT_EQ(FirmwareImageCheck::CoversOneBlock(c.spans, c.device, pageSize, error), c.hole == nullptr);
        if (c.hole)
            EXPECT_NE(error.ToStdString().find(c.hole), std::string::npos) << error;
    }
}

TEST(FirmwareImageCheck, AnImageThatCouldFlashOtherBytesIsRefusedWithItsTrueReason)
{
    const std::string good = smallFirmwareHex();
    const std::string endRecord = hexRecord(0, 1, {});
    const std::string body = good.substr(0, good.size() - endRecord.size());
    const std::vector<unsigned char> zeros(16, 0);
    std::vector<unsigned char> page0(32);
    for (unsigned i = 0; i < 32; ++i)
        page0[i] = static_cast<unsigned char>(i * 3);
    // Every record of the small image is one line of the same length.
    const size_t lineLength = good.find('\n') + 1;
    const std::string line3 = good.substr(2 * lineLength, lineLength);

    // A record whose byte count says 32 while it holds 16, with a checksum that fits what it holds.
    std::vector<unsigned char> shortRecord = {0x20, 0x00, 0x00, 0x00};
    shortRecord.insert(shortRecord.end(), page0.begin(), page0.begin() + 16);
    unsigned sum = 0;
    for (unsigned char b : shortRecord)
        sum += b;
    shortRecord.push_back(static_cast<unsigned char>(0x100 - (sum & 0xFF)));
    std::string shortLine = ":";
    for (unsigned char b : shortRecord)
    {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", b);
        shortLine += digits;
    }
    shortLine += "\n";

    const auto withBanner = [](const std::string& banner, unsigned pageSize, unsigned bannerPage) {
        return [=](unsigned page) {
            std::vector<unsigned char> bytes(pageSize);
            for (unsigned i = 0; i < pageSize; ++i)
                bytes[i] = static_cast<unsigned char>(page * 29 + i * 3);
            if (page == bannerPage)
            {
                std::copy(banner.begin(), banner.end(), bytes.begin() + 0x10);
                bytes[0x10 + banner.size()] = 0;
            }
            return bytes;
        };
    };
    const std::string longer = hexPages({0, 1, 2, 3}, 256, withBanner("QUOR Tarvel k7 v1.2.31", 256, 0));
    // Pages 0 and 1 of the longer image: 16 records of 16 bytes each, then a proper end.
    size_t cutAt = 0;
    for (int line = 0; line < 32; ++line)
        cutAt = longer.find('\n', cutAt) + 1;

    struct Case
    {
        const char* name;
        std::string text;
        const char* reason; // null: accepted
    };
    const std::vector<Case> cases = {
        {"a record given twice with the same data", body + line3 + endRecord, nullptr},
        {"a second record over given bytes with other data", body + hexRecord(0x10, 0, zeros) + endRecord,
         "is ambiguous: lines 1 and 25 give the flash byte at 00010 different values (30 and 00)."},
        {"a segment record of 0, then zeros over 0x40 again",
         body + hexRecord(0, 2, {0, 0}) + hexRecord(0x40, 0, zeros) + endRecord,
         "is ambiguous: lines 3 and 26 give the flash byte at 00040 different values (C0 and 00)."},
        {"records after the end-of-file record", good + hexRecord(0x300, 0, zeros),
         "is damaged: records after the end-of-file record in line 26."},
        {"a second end after the end", good + endRecord,
         "is damaged: records after the end-of-file record in line 26."},
        {"the Zelta display's image", hexPages({0, 1, 2}, 128, withBanner("QUOR Zelta WBO2 v1.0.4", 128, 1)),
         "is firmware 1.0.4 of the Zelta display, not of the k7 ECU."},
        {"a byte count of 32 over 16 bytes", shortLine + good.substr(lineLength),
         "is damaged: byte count 32 does not match the record's 16 data bytes in line 1."},
        {"an extended linear address far beyond the flash",
         body + hexRecord(0, 4, {0x0F, 0xFF}) + hexRecord(0, 0, zeros) + endRecord,
         "does not fit the device's flash: the record in line 26 writes FFF0000 to FFF000F, beyond the "
         "device's flash (00000 to 1F7FF)."},
        {"cut at a page boundary and closed with an end record", longer.substr(0, cutAt) + endRecord,
         nullptr},
    };
    const bool wasSilent = Logger::isSilent();
    Logger::setSilent(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxString error;
        const std::unique_ptr<FirmwareData> image = check(c.text, error);
        EXPECT_EQ(image == nullptr, c.reason != nullptr) << error;
        if (c.reason)
            EXPECT_EQ(error.ToStdString(), std::string("The firmware image quor.hex ") + c.reason);
    }
    Logger::setSilent(wasSilent);
}
