// System probes over a fake /proc and /etc tree, plus one smoke test on the real machine.
#include "common/SystemHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <thread>
#include <wx/utils.h>

namespace {
// A no-break space looks like a plain one in failure output but compares unequal, so the expected
// edition names must be built with it.
wxString nbsp()
{
    return wxString(wxUniChar(0x00A0));
}

// Member order matters: roots is initialised from dir, so dir has to come first. Destruction runs
// the other way, so the redirection ends before the folder is removed.
struct FakeSystem
{
    TempDir dir;
    wxSystemHelper::RootScope roots{dir.file("proc"), dir.file("etc")};

    void stat(uint64_t user, uint64_t system, uint64_t idle, uint64_t procUser, uint64_t procSystem)
    {
        dir.write("proc/stat", wxString::Format("cpu  %llu 0 %llu %llu 0 0 0 0 0 0\ncpu0 1 2 3 4\n",
                                                static_cast<unsigned long long>(user),
                                                static_cast<unsigned long long>(system),
                                                static_cast<unsigned long long>(idle))
                                   .ToStdString());
        // The process name contains a space, so splitting the line on blanks alone would shift the
        // later fields. The two process times are the 14th and 15th fields, counting the bracketed
        // name as one.
        dir.write("proc/self/stat",
                  wxString::Format(
                      "4242 (quor desk) S 1 4242 4242 0 -1 4194304 100 0 0 0 %llu %llu 0 0 20 0 4 0",
                      static_cast<unsigned long long>(procUser), static_cast<unsigned long long>(procSystem))
                      .ToStdString());
    }
};
} // namespace

TEST(wxSystemHelper, WindowsEditionTable)
{
    struct Case
    {
        int major, minor;
        unsigned int suite;
        wxString edition;
    };
    // For 5.1 the suite value decides: 0x0200 gives the Home edition and 0 the Professional one.
    // Version pairs outside the table read as unknown.
    const std::vector<Case> cases = {
        {6, 1, 0, "7"},
        {6, 0, 0, "Server" + nbsp() + "2008"},
        {6, 2, 0, "unknown"},
        {5, 2, 0, "Server" + nbsp() + "2003 R2"},
        {5, 1, 0x0200, "XP Home Edition"},
        {5, 1, 0, "XP Professional"},
        {5, 0, 0, "2000"},
        {5, 3, 0, "unknown"},
        {10, 0, 0, "unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wxSystemHelper::WindowsEditionName(c.major, c.minor, c.suite),
                  "Microsoft Windows " + c.edition);
}

TEST(wxSystemHelper, PropertyNames)
{
    // Ids 2 to 11 have names; 0, 1 and 12 probe both sides of that range and get the fallback
    // text.
    const std::vector<std::pair<int, wxString>> names = {
        {0, "Unkown system property"},
        {1, "Unkown system property"},
        {2, "OsName"},
        {3, "OsVer"},
        {4, "OsManufacturer"},
        {5, "Istalled"},
        {6, "Uptime"},
        {7, "SystemType"},
        {8, "CPUInfo"},
        {9, "Bios"},
        {10, "TotalPhysicalMemory"},
        {11, "AvailablePhysicalMemory"},
        {12, "Unkown system property"},
    };
    for (const auto& n : names)
        EXPECT_EQ(wxSystemHelper::GetSysPropString(n.first), n.second);
}

TEST(wxSystemHelper, SummaryFromAFakeSystem)
{
    FakeSystem fake;
    fake.dir.write("etc/os-release",
                   "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    fake.dir.write("proc/sys/kernel/osrelease", "6.1.55-amd64\n");
    fake.dir.write("proc/meminfo",
                   "MemTotal:        8388608 kB\nMemFree: 1 kB\nMemAvailable:    2097152 kB\n");
    fake.dir.write("proc/cpuinfo", "processor\t: 0\nmodel name\t: Quor Test CPU @ 1.00GHz\n");
    Int2StringHash summary;
    // The summary is merged into the caller's table: an entry it supplies is overwritten, and an
    // unrelated one such as 99 survives.
    summary[2] = "old";
    summary[99] = "kept";
    wxSystemHelper::GetSystemSummary(summary);
    EXPECT_EQ(summary[2], "Debian GNU/Linux 12 (bookworm)");
    // The kernel release is cut at the hyphen, so "6.1.55-amd64" becomes "6.1.55".
    EXPECT_EQ(summary[3], "6.1.55");
    EXPECT_EQ(summary[4], "Debian GNU/Linux");
    // The bracketed part in front of the model name is not fixed by the fake files, so only its
    // brackets and the text after it are checked.
    EXPECT_TRUE(summary[8].EndsWith(") Quor Test CPU @ 1.00GHz")) << summary[8];
    EXPECT_TRUE(summary[8].StartsWith("(")) << summary[8];
    // 8388608 kB / 1024 = 8192 MB. The available figure comes from MemAvailable, 2097152 / 1024 =
    // 2048, and not from MemFree.
    EXPECT_EQ(summary[10], "8192 MB");
    EXPECT_EQ(summary[11], "2048 MB");
    EXPECT_EQ(summary[99], "kept");
    // count is used because indexing with 5 would insert the entry whose absence is being checked.
    EXPECT_EQ(summary.count(5), 0u);
}

TEST(wxSystemHelper, MissingProcFilesGiveZeroNotGarbage)
{
    FakeSystem fake;
    // Both start at 1 so that a failed call which left its outputs alone would be noticed.
    uint64_t total = 1, available = 1;
    EXPECT_FALSE(wxSystemHelper::GetPhysicalMemory(total, available));
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(available, 0u);
    Int2StringHash summary;
    wxSystemHelper::GetSystemSummary(summary);
    EXPECT_EQ(summary[10], "0 MB");
    // Without a model name the text ends at the blank that follows the bracketed part.
    EXPECT_EQ(summary[8].Last(), ' ');
    EXPECT_EQ(wxSystemHelper::GetMemoryUsage(1234), 0);
    ProcessMemoryCounters counters;
    EXPECT_FALSE(wxSystemHelper::GetMemoryInfo(1234, counters));
}

TEST(wxSystemHelper, ProcessMemoryFromStatm)
{
    FakeSystem fake;
    // The first statm field is the total size and the second the resident size, both in pages, so
    // the expected byte counts use the machine's real page size.
    fake.dir.write("proc/77/statm", "1000 250 10 1 0 100 0\n");
    ProcessMemoryCounters counters;
    ASSERT_TRUE(wxSystemHelper::GetMemoryInfo(77, counters));
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(counters.workingSetSize, 250 * page);
    EXPECT_EQ(counters.virtualSize, 1000 * page);
    EXPECT_EQ(wxSystemHelper::GetMemoryUsage(77), static_cast<int>(250 * page));
    // This many pages comes to far more bytes than an int can hold, so the usage stops at INT_MAX
    // instead of wrapping.
    fake.dir.write("proc/78/statm", "999999999999 999999999999 0\n");
    EXPECT_EQ(wxSystemHelper::GetMemoryUsage(78), INT_MAX);
}

TEST(CpuUsage, SharesOfProcessorTime)
{
    FakeSystem fake;
    uint64_t now = 1000;
    // The clock reads now by reference, so the test moves time forward by changing the variable
    // and needs no sleeping.
    CpuUsage usage([&] { return now; });
    fake.stat(100, 50, 850, 10, 5);
    // A share needs two samples, so the first call has only -1 to return.
    EXPECT_EQ(usage.GetUsage(), -1);

    // Within 80 ms of the previous sample: no new sample, the stored value comes back.
    now += 50;
    fake.stat(150, 50, 900, 35, 5);
    EXPECT_EQ(usage.GetUsage(), -1);

    // 100 ticks passed on the system, 25 of them in the own process.
    now += 50;
    EXPECT_EQ(usage.GetUsage(), 25);
    now += 10;
    fake.stat(200, 100, 900, 35, 5);
    // Only 10 ms have passed since the sample at 1100, so the new figures are not used yet.
    EXPECT_EQ(usage.GetUsage(), 25);
    now += 100;
    // At 1210 a new sample is due: the system total went from 1100 to 1200 ticks while the process
    // stayed at 40, which gives 0.
    EXPECT_EQ(usage.GetUsage(), 0);
}

TEST(CpuUsage, ClockBeyondThe32BitRangeKeepsSampling)
{
    FakeSystem fake;
    // The clock starts 40 below the 32-bit maximum and the step of 100 carries it past. Cut to 32
    // bits it would fall back to 59 and seem to run backwards. The process used 50 of 200 ticks,
    // hence 25.
    uint64_t now = 0xFFFFFFFFull - 40;
    CpuUsage usage([&] { return now; });
    fake.stat(0, 0, 1000, 0, 0);
    usage.GetUsage();
    now += 100;
    fake.stat(0, 0, 1200, 50, 0);
    EXPECT_EQ(usage.GetUsage(), 25);
}

TEST(CpuUsage, ConcurrentCallersGetTheStoredValue)
{
    FakeSystem fake;
    fake.stat(100, 100, 800, 10, 10);
    std::atomic<uint64_t> now{1000};
    CpuUsage usage([&] { return now.load(); });
    usage.GetUsage();
    now = 2000;
    // The system total rises from 1000 to 2000 and the process from 20 to 120, so the share is 100
    // / 1000 = 10 percent.
    fake.stat(200, 200, 1600, 60, 60);
    std::vector<std::thread> threads;
    std::atomic<int> bad{0};
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
            {
                const short v = usage.GetUsage();
                // A caller may still get the earlier stored -1 while another thread takes the
                // sample. Any other value would mean a half-updated state or a second sample,
                // which the standing clock rules out.
                if (v != -1 && v != 10)
                    ++bad;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(usage.GetUsage(), 10);
}

// No FakeSystem is set up here, so the probes read the real /proc and /etc, and the checks ask
// only for plausible values that hold on differing machines.
TEST(wxSystemHelper, SmokeOnThisMachine)
{
    Int2StringHash summary;
    wxSystemHelper::GetSystemSummary(summary);
    for (int id : {2, 3, 4, 8, 10, 11})
        EXPECT_FALSE(summary[id].empty()) << id;
    uint64_t total = 0, available = 0;
    EXPECT_TRUE(wxSystemHelper::GetPhysicalMemory(total, available));
    EXPECT_GT(total, 0u);
    // There is no /proc entry for process 0, yet this id must give a usage too.
    EXPECT_GT(wxSystemHelper::GetMemoryUsage(0), 0);
    EXPECT_GT(wxSystemHelper::GetMemoryUsage(static_cast<long>(wxGetProcessId())), 0);
    CpuUsage usage;
    EXPECT_EQ(usage.GetUsage(), -1);
    wxSystemHelper::LaunchDeviceManager();
}
