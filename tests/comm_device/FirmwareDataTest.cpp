// The firmware image: page creation and clipping, page checksums per device kind, the valid page range,
// validation before an upload, patches and the order of pages.
#include "comm/device/boot/FirmwareData.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

TEST(FirmwareData, NewPagesAreErasedFlashAndWritesAreClipped)
{
    LogCapture log;
    FirmwareData image(ECUInfo::DEVICE_K7);
    const unsigned char four[4] = {1, 2, 3, 4};
    image.setPageData(9, 8, four, 4);
    bool valid = false;
    const unsigned char* page = image.getPageData(9, valid);
    ASSERT_TRUE(valid);
    for (unsigned i = 0; i < 256; ++i)
        EXPECT_EQ(page[i], i >= 8 && i < 12 ? four[i - 8] : 0xFF) << i;

    std::vector<unsigned char> many(300, 0x11);
    image.setPageData(10, 0, many.data(), 300);
    EXPECT_EQ(log.count("using len= 256 Out of Bounds (256 < 0 + 300)"), 1);
    EXPECT_EQ(image.getPageData(10, valid)[255], 0x11);

    EXPECT_EQ(image.getPageData(11, valid), nullptr);
    EXPECT_FALSE(valid);
}

TEST(FirmwareData, PageChecksums)
{
    const std::vector<unsigned char> ff(256, 0xFF);
    FirmwareData k7(ECUInfo::DEVICE_K7);
    k7.setPageData(1, 0, ff.data(), 256);
    // Seed 128: the sum of 128 words 0xFFFF wraps to 0, an even count of them cancels in the xor.
    EXPECT_EQ(k7.getPageCheckSum(1), 128u);

    std::vector<unsigned char> ramp(256);
    for (unsigned i = 0; i < 256; ++i)
        ramp[i] = static_cast<unsigned char>(i);
    k7.setPageData(2, 0, ramp.data(), 256);
    unsigned sum = 256, exor = 256;
    for (unsigned i = 0; i < 256; i += 2)
    {
        sum = (sum + ramp[i] + 256 * ramp[i + 1]) & 0xFFFF;
        exor ^= ramp[i] + 256 * ramp[i + 1];
    }
    EXPECT_EQ(k7.getPageCheckSum(2), sum << 16 | exor);
    EXPECT_TRUE(k7.checkPageCheckSum(2, sum << 16 | exor));
    EXPECT_FALSE(k7.checkPageCheckSum(2, sum << 16 | (exor ^ 1)));

    FirmwareData arm(ECUInfo::DEVICE_ARM);
    arm.setPageData(7, 0, ff.data(), 256);
    // Seeded with the page number: 7 + 128 × 0xFFFF is 0xFF87 in 16 bits; the xor keeps the seed.
    EXPECT_EQ(arm.getPageCheckSum(7), 0xFF870007u);

    LogCapture log;
    FirmwareData zelta(ECUInfo::DEVICE_ZELTA);
    EXPECT_EQ(zelta.m_pageSize, 128u);
    zelta.setPageData(0, 0, ff.data(), 128);
    const uint32_t own = zelta.getPageCheckSum(0);
    EXPECT_GE(log.count("INVALID DEVICE"), 1);
    EXPECT_TRUE(zelta.checkPageCheckSum(0, (own & 0xFFFF0000u) | 0x1234));
    EXPECT_FALSE(zelta.checkPageCheckSum(0, own + 0x10000));
}

TEST(FirmwareData, RangeAndUploadValidation)
{
    const unsigned char byte = 0;
    FirmwareData k7(ECUInfo::DEVICE_K7);
    wxString error;
    EXPECT_FALSE(k7.validateForUpload(error)) << "an empty image is refused";
    EXPECT_FALSE(error.empty());

    k7.setPageData(503, 0, &byte, 1);
    EXPECT_TRUE(k7.validateForUpload(error));
    k7.setPageData(504, 0, &byte, 1);
    EXPECT_FALSE(k7.isPageValid(504));
    EXPECT_EQ(k7.m_lastError, "Page out of bounds error(0,503), idx:504");
    EXPECT_FALSE(k7.validateForUpload(error));
    EXPECT_EQ(error, "Page out of bounds error(0,503), idx:504");

    FirmwareData arm(ECUInfo::DEVICE_ARM);
    EXPECT_TRUE(arm.isPageValid(100000));
}

TEST(FirmwareData, PagesKeepTheirFirstOrderAndPatchesOverlay)
{
    const std::vector<unsigned char> a(256, 0xAA), b(256, 0xBB);
    FirmwareData image(ECUInfo::DEVICE_K7);
    for (unsigned page : {7u, 3u, 5u})
        image.setPageData(page, 0, a.data(), 256);
    image.setPageData(3, 0, a.data(), 4);
    EXPECT_EQ(image.m_pages, std::vector<int>({7, 3, 5}));

    FirmwareData patch(ECUInfo::DEVICE_K7);
    patch.setPageData(2, 0, b.data(), 256);
    patch.setPageData(5, 0, b.data(), 256);
    image.addPatch(&patch);
    EXPECT_EQ(image.m_pages, std::vector<int>({7, 3, 5, 2}));
    bool valid = false;
    EXPECT_EQ(image.getPageData(5, valid)[100], 0xBB);
    EXPECT_EQ(image.getPageData(7, valid)[100], 0xAA);
}
