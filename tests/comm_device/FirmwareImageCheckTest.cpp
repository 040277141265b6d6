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
