// The card imager on image files given as devices and on a made-up /sys/block: the removable disks that
// are not mounted, the card test, a complete copy renamed into place, a cancelled one leaving nothing.
#include "sdcard/SDCardImager.h"
#include "comm/device/sdcard/SDCardFile.h"
#include "sdcard/SDImageHandler.h"
#include "tests/support/SimSdCard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <chrono>
#include <thread>

namespace {
bool waitEnd(SDCardImager& imager)
{
    for (int i = 0; i < 2000 && imager.getState() == SDCardImager::RUNNING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    imager.join();
    return imager.getState() != SDCardImager::RUNNING;
}
} // namespace

TEST(SDCardImager, ListsRemovableDisksThatAreNotMounted)
{
    TempDir dir;
    auto disk = [&](const char* name, const char* removable, const char* size, const char* model) {
        wxFileName::Mkdir(dir.file(wxString("block/") + name + "/device"), wxS_DIR_DEFAULT,
                          wxPATH_MKDIR_FULL);
        dir.write(wxString("block/") + name + "/removable", removable);
        dir.write(wxString("block/") + name + "/size", size);
        dir.write(wxString("block/") + name + "/device/model", model);
    };
    disk("sda", "0\n", "1000000\n", "Fixed disk");
    disk("sdb", "1\n", "15523840\n", "SD Reader");
    disk("sdc", "1\n", "7761920\n", "USB stick");
    disk("sdd", "1\n", "0\n", "Empty reader");
    disk("mmcblk0", "1\n", "3880960\n", "");
    dir.write("mounts", "/dev/sda1 / ext4 rw 0 0\n/dev/sdc1 /media/stick vfat rw 0 0\n");
    const std::vector<SDRemovableDisk> disks =
        SDCardImager::listRemovableDisks(dir.file("block"), dir.file("mounts"));
    ASSERT_EQ(disks.size(), 2u);
    EXPECT_EQ(disks[0].m_path, "/dev/mmcblk0");
    EXPECT_EQ(disks[1].m_path, "/dev/sdb");
    EXPECT_EQ(disks[1].m_label, "/dev/sdb (SD Reader, 7.9 GB)");
    EXPECT_TRUE(SDCardImager::listRemovableDisks(dir.file("none"), dir.file("none")).empty());
}

TEST(SDCardImager, DisksListedWithNamesAndModelsThatDecodeToNoCharacter)
{
    // The toolkit decodes F4 90 80 80 to a code beyond U+10FFFF and ED A0 80 to a lone surrogate: a model a
    // device reports with them is shown with U+FFFD, a disk whose name holds them (no device can be opened
    // under it) is left out.
    const wxString mark(wxUniChar(0xFFFD));
    const struct
    {
        const char* what;
        std::string name;
        std::string model;
        wxString label; // empty: not listed
    } cases[] = {
        {"a model beyond the last character", "sdb", "SD\xF4\x90\x80\x80Reader",
         "/dev/sdb (SD" + mark + "Reader, 0.5 GB)"},
        {"a model with a lone surrogate", "sdb", "SD\xED\xA0\x80Reader",
         "/dev/sdb (SD" + mark + "Reader, 0.5 GB)"},
        {"a disk name beyond the last character", "sd\xF4\x90\x80\x80", "Reader", wxString()},
        {"a plain disk", "sdb", "Reader", "/dev/sdb (Reader, 0.5 GB)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.writeNamedBytes("block/" + c.name + "/removable", "1\n");
        dir.writeNamedBytes("block/" + c.name + "/size", "1000000\n");
        dir.writeNamedBytes("block/" + c.name + "/device/model", c.model + "\n");
        dir.write("mounts", "/dev/sda1 / ext4 rw 0 0\n");
        const std::vector<SDRemovableDisk> disks =
            SDCardImager::listRemovableDisks(dir.file("block"), dir.file("mounts"));
        if (c.label.empty())
        {
            EXPECT_TRUE(disks.empty());
            continue;
        }
        ASSERT_EQ(disks.size(), 1u);
        EXPECT_EQ(disks[0].m_label, c.label);
        EXPECT_EQ(wxString::FromUTF8(disks[0].m_label.utf8_str()), c.label);
    }
}

TEST(SDCardImager, CopiesACardGivenAsADeviceUpToItsEmptyEnd)
{
    TempDir dir;
    SimSdCard card;
    card.addBlockLog(300);
    card.addTriggerLog(200);
    const wxString device = dir.file("sdz");
    ASSERT_TRUE(card.writeImage(device.ToStdString(), 4000)); // a long empty tail, as on a large card
    wxString error;
    EXPECT_TRUE(SDCardImager::hasQuorLogs(device, error)) << error;
    EXPECT_FALSE(SDCardImager::hasQuorLogs(dir.write("plain", std::string(512, 'x')), error));
    EXPECT_FALSE(SDCardImager::hasQuorLogs(dir.file("missing"), error));
    EXPECT_TRUE(error.Contains("missing")) << error;

    SDCardImager imager;
    const wxString image = dir.file("card.raw");
    ASSERT_TRUE(imager.start(device, image, error)) << error;
    ASSERT_TRUE(waitEnd(imager));
    ASSERT_EQ(imager.getState(), SDCardImager::DONE) << imager.getError();
    EXPECT_FALSE(wxFileExists(image + ".part"));
    const std::string copied = TempDir::read(image);
    const std::string original = TempDir::read(device);
    // Everything written is there; the copy ends within a few empty chunks after it.
    const size_t written = (card.stopIndex() + 1) * 512;
    ASSERT_GE(copied.size(), written);
    EXPECT_LE(copied.size(), written + (SDCardImager::EmptyChunksToStop + 1) * SDCardImager::ChunkSize);
    EXPECT_EQ(copied, original.substr(0, copied.size()));
    EXPECT_EQ(imager.getBytesCopied(), copied.size());

    // The image reads like the card.
    SDImageHandler reader(image);
    EXPECT_EQ(reader.getStopIdx(), card.stopIndex());
}

TEST(SDCardImager, ACancelledOrFailedCopyLeavesNoImage)
{
    TempDir dir;
    SDCardImager imager;
    wxString error;
    // /dev/urandom never ends and is never empty: the copy runs until cancelled.
    SimSdCard card;
    card.addBlockLog(10);
    const wxString device = dir.file("dev");
    ASSERT_TRUE(card.writeImage(device.ToStdString()));
    ASSERT_TRUE(imager.start("/dev/urandom", dir.file("random.raw"), error)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    imager.cancel();
    ASSERT_TRUE(waitEnd(imager));
    EXPECT_EQ(imager.getState(), SDCardImager::CANCELLED);
    EXPECT_FALSE(wxFileExists(dir.file("random.raw")));
    EXPECT_FALSE(wxFileExists(dir.file("random.raw.part")));
    EXPECT_GT(imager.getBytesCopied(), 0u);

    EXPECT_FALSE(imager.start(dir.file("missing"), dir.file("x.raw"), error));
    ASSERT_TRUE(imager.start(device, dir.file("no-folder/x.raw"), error));
    ASSERT_TRUE(waitEnd(imager));
    EXPECT_EQ(imager.getState(), SDCardImager::FAILED);
    EXPECT_FALSE(imager.getError().empty());
}
