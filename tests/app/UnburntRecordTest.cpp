// The record of an ECU's unburnt bytes kept over a close of the program: read back as written, and not
// used at all when it was kept for other firmware or another ECU, or when a line of it is broken (a wrong
// record would show bytes burnt that are not, or the other way round).
#include "app/UnburntRecord.h"
#include "common/DirHelper.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {
FirmwareInfo ecu(const char* serial, const char* version)
{
    FirmwareInfo info;
    info.setSerialNumber(serial);
    info.setFirmwareVersion(version);
    return info;
}
} // namespace

TEST(UnburntRecord, ReadBackForItsEcuAndFirmwareOnlyAndNeverFromABrokenFile)
{
    DirHelper::Scope dirs;
    TempDir temp;
    DirHelper::SetPath(DH_CONFIG, temp.path());
    const FirmwareInfo mine = ecu("v1.1_u482913", "1.2.23");
    const UnburntRecord::FlashBytes flash = {{{2, 53}, 0x34}, {{2, 54}, 0x00}, {{30, 7}, 0xFF}};
    wxString error;
    ASSERT_TRUE(UnburntRecord::save(mine, flash, &error)) << error;
    const wxString path = UnburntRecord::fileFor(mine);
    ASSERT_TRUE(wxFileName::FileExists(path));

    EXPECT_EQ(flash, UnburntRecord::load(mine));
    EXPECT_TRUE(UnburntRecord::load(ecu("v1.1_u482913", "1.1.90")).empty()) << "kept for other firmware";
    EXPECT_TRUE(UnburntRecord::load(ecu("v1.1_u111111", "1.2.23")).empty()) << "kept for another ECU";
    for (const char* unreadable : {"", "x482913"})
        EXPECT_TRUE(UnburntRecord::fileFor(ecu(unreadable, "1.2.23")).empty())
            << "an ECU without a readable serial number has no record: " << unreadable;

    const std::string text = TempDir::read(path);
    for (const std::string broken : {"2 53\n", "2 53 256\n", "2 x 1\n", "-1 0 1\n"})
    {
        SCOPED_TRACE(broken);
        ASSERT_TRUE(temp.write(wxFileName(path).GetFullName(), text + broken).size() > 0);
        EXPECT_TRUE(UnburntRecord::load(mine).empty());
    }

    // Nothing unburnt any more (after a burn): the record goes.
    ASSERT_TRUE(UnburntRecord::save(mine, {}, &error)) << error;
    EXPECT_FALSE(wxFileName::FileExists(path));
}
