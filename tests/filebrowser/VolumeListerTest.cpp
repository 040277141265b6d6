// The volumes the open dialog offers: the root, the home folder and the mounts that hold files, read from
// a mounts file as the kernel writes it (octal escapes, pseudo file systems), and from the kernel's own
// file without a word in the log.
#include "filebrowser/VolumeLister.h"

#include "common/DirHelper.h"

#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <vector>

namespace {
/// Keeps every message the framework logs while it is installed.
class RecordingLog : public wxLog
{
public:
    RecordingLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~RecordingLog() override { wxLog::SetActiveTarget(m_previous); }
    std::vector<wxString> messages;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override { messages.push_back(text); }

private:
    wxLog* m_previous;
};

std::vector<wxString> names(const std::vector<VolumeInfo>& volumes)
{
    std::vector<wxString> out;
    for (const VolumeInfo& volume : volumes)
        out.push_back(volume.volName);
    return out;
}
} // namespace

TEST(VolumeLister, AMountsFileGivesTheMountsThatHoldFilesWithTheirEscapesDecoded)
{
    TempDir dir;
    const wxString mounts = dir.write("mounts", "proc /proc proc rw 0 0\n"
                                                "/dev/sda1 / ext4 rw 0 0\n"
                                                "/dev/sdb1 /media/USB\\040STICK vfat rw 0 0\n"
                                                "tmpfs /run/user/0 tmpfs rw 0 0\n"
                                                "short line\n"
                                                "/dev/sdc1 relative ext4 rw 0 0\n"
                                                "/dev/sdd1 /data ext4 rw 0 0");
    std::vector<wxString> expected = {"/"};
    const wxString home = DirHelper::HomeFolder();
    if (!home.empty() && home != "/")
        expected.push_back(home + "/");
    expected.push_back("/media/USB STICK/");
    expected.push_back("/data/");
    EXPECT_EQ(names(VolumeLister::List(mounts)), expected);
    // A missing file leaves the root and the home folder.
    expected.resize(expected.size() - 2);
    EXPECT_EQ(names(VolumeLister::List(dir.file("missing"))), expected);
}

TEST(VolumeLister, TheKernelsMountsFileIsReadWithoutAnErrorInTheLog)
{
    RecordingLog log;
    const std::vector<VolumeInfo> volumes = VolumeLister::List("/proc/self/mounts");
    wxLog::FlushActive();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().volName, "/");
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
}

// The home the dialog offers is a folder it can open: an absolute $HOME is listed as "Home (...)", a relative
// one is not listed as it stands, and every volume is an absolute path.
TEST(VolumeLister, OnlyAnAbsoluteHomeIsListed)
{
    TempDir dir;
    const wxString mounts = dir.write("mounts", "/dev/sda1 / ext4 rw 0 0\n");
    const struct
    {
        const char* what;
        wxString home;
        bool listed; ///< listed as it stands
    } cases[] = {
        {"an absolute home", dir.file("me"), true},
        {"a relative home", "relative/home", false},
        {"the start folder", ".", false},
        {"an empty home", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EnvScope home("HOME", c.home);
        bool listed = false;
        for (const VolumeInfo& volume : VolumeLister::List(mounts))
        {
            EXPECT_TRUE(volume.volName.StartsWith("/"))
                << volume.volName << " (" << volume.volDisplayName << ")";
            listed = listed || volume.volDisplayName == "Home (" + c.home + ")";
        }
        EXPECT_EQ(listed, c.listed);
    }
}
