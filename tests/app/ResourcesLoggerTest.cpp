// The resource usage log written in batches to a real file from the real /proc, the system information
// pack, task-bar progress without a plug-in, and the working-copy check.
#include "app/ResourcesLogger.h"
#include "app/ShellServices.h"

#include "common/DirHelper.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/sstream.h>
#include <wx/tokenzr.h>

namespace {

// Splits `text` at each line feed. "a\nb\n" gives "a" and "b" and leaves `start` at 4, the size of
// the text. Empty text gives an empty vector and passes the check.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    // `start` stands one past the last line feed here. A tail without a line feed is left out of
    // the result and fails this check, so a half-written last line can't go unnoticed.
    EXPECT_EQ(start, text.size()) << "last line without its line feed";
    return out;
}

TEST(ResourcesLoggerTest, BatchesReachTheFileWithOneHeader)
{
    struct Case
    {
        const char* what;
        const char* before; // null: no file
        int samples;
        bool closeWrite;
        std::vector<std::string> expected; // from the header on; "S<n>" is sample n
    } cases[] = {
        {"new file, one batch", nullptr, 10, false, {"#TimeStamp\tCPU\tMemory"}},
        {"under one batch", nullptr, 9, false, {}},
        {"two batches and the close", nullptr, 25, true, {"#TimeStamp\tCPU\tMemory"}},
        {"empty file", "", 10, false, {"#TimeStamp\tCPU\tMemory"}},
        {"file with lines",
         "#TimeStamp\tCPU\tMemory\n1\t2\t3\n",
         10,
         false,
         {"#TimeStamp\tCPU\tMemory", "1\t2\t3"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir temp;
        const wxString path = temp.file("resourcelog-1.txt");
        if (c.before)
            temp.write("resourcelog-1.txt", c.before);
        ResourcesLoggerHelper::Init(path);
        std::vector<std::string> expected = c.expected;
        // Without a closing write only whole batches of ten reach the file, and integer division
        // drops the rest: 9 samples give 0, 10 give 10. With the closing write all 25 count.
        const int written = c.closeWrite ? c.samples : c.samples / 10 * 10;
        for (int i = 0; i < c.samples; ++i)
        {
            // The constructor takes CPU, memory, time, while a line in the file holds time, CPU,
            // memory. All three values differ from sample to sample, so a lost, doubled or swapped
            // line shows in the comparison.
            ResourceUsage sample(static_cast<short>(i % 100), 1000000u + i, 1700000000 + i);
            ResourcesLoggerHelper::AddEntry(sample);
            if (i < written)
                expected.push_back(
                    wxString::Format("%d\t%d\t%d", 1700000000 + i, i % 100, 1000000 + i).ToStdString());
        }
        if (c.closeWrite)
            ResourcesLoggerHelper::WriteLog();
        // With fewer than ten samples and no file beforehand, not even the header may be written,
        // so the file must not exist.
        if (written == 0 && !c.before)
            EXPECT_FALSE(wxFileExists(path));
        else
            EXPECT_EQ(lines(TempDir::read(path)), expected);
        // What was not written must still wait in the logger: 9 after the case under one batch, 0
        // after the others.
        EXPECT_EQ(ResourcesLoggerHelper::GetLogger()->GetCount(), static_cast<size_t>(c.samples - written));
        // The logger is reached through static calls and outlives the loop body, so each case
        // drops it before the next one starts with another path.
        ResourcesLoggerHelper::Reset();
    }
}

TEST(ResourcesLoggerTest, LostBatchWhenTheFileCannotBeOpened)
{
    TempDir temp;
    // The batch size is 3 and the folder "missing" is never created, so the third sample triggers
    // a write that can't open its file. The batch is then discarded, not kept for another try,
    // which bounds the memory used while the path stays unusable.
    ResourcesLogger logger(temp.file("missing/resourcelog.txt"), 3);
    for (int i = 0; i < 3; ++i)
    {
        ResourceUsage sample(1, 2);
        logger.AddEntry(sample);
    }
    EXPECT_EQ(logger.GetCount(), 0u);
    EXPECT_FALSE(wxFileExists(logger.GetPath()));
}

TEST(ResourcesLoggerTest, SamplesBeforeInitAreDroppedAndNeverReachTheLog)
{
    // Puts the helper in the state without a logger, whatever ran before in this process.
    ResourcesLoggerHelper::Reset();
    for (int i = 0; i < 25; ++i)
    {
        // The 25 early samples would fill two batches. Their 99s and older time stamps make them
        // easy to tell from the later ones if any reached the file.
        ResourceUsage early(99, 99, 1600000000 + i);
        ResourcesLoggerHelper::AddEntry(early);
    }
    ResourcesLoggerHelper::WriteLog();

    // The log started later holds its own samples only.
    TempDir temp;
    const wxString path = temp.file("resourcelog-3.txt");
    ResourcesLoggerHelper::Init(path);
    std::vector<std::string> expected = {"#TimeStamp\tCPU\tMemory"};
    // Exactly one batch, so the file is written without `WriteLog`. A single early sample kept
    // back would shift the batch and break the comparison.
    for (int i = 0; i < 10; ++i)
    {
        ResourceUsage sample(static_cast<short>(i), 2000u + i, 1700000000 + i);
        ResourcesLoggerHelper::AddEntry(sample);
        expected.push_back(wxString::Format("%d\t%d\t%d", 1700000000 + i, i, 2000 + i).ToStdString());
    }
    EXPECT_EQ(lines(TempDir::read(path)), expected);
    ResourcesLoggerHelper::Reset();
}

TEST(ResourcesLoggerTest, TicksSampleTheOwnProcessFromProc)
{
    TempDir temp;
    const wxString path = temp.file("resourcelog-2.txt");
    ResourcesLoggerHelper::Init(path);
    ResourcesSampler sampler;
    const long before = static_cast<long>(wxDateTime::Now().GetTicks());
    // The first measurement has no predecessor; wait for a real share.
    int logged = 0;
    // Only ticks that return true are counted. The loop ends at the second, which is why the file
    // must hold three lines: the header and two samples.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            // Burn some processor time so the share can be measured.
            volatile double x = 0;
            // `volatile` keeps the compiler from removing the loop, which would leave no processor
            // time to measure.
            for (int i = 0; i < 200000; ++i)
                x = x + i * 0.5;
            if (sampler.Tick())
                ++logged;
            return logged >= 2;
        },
        20000));
    // Two samples are under one batch, so they reach the file only through this call.
    ResourcesLoggerHelper::WriteLog();
    const std::vector<std::string> got = lines(TempDir::read(path));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "#TimeStamp\tCPU\tMemory");
    for (size_t i = 1; i < got.size(); ++i)
    {
        wxArrayString fields = wxSplit(got[i], '\t');
        ASSERT_EQ(fields.size(), 3u);
        long stamp = 0, cpu = -1, memory = 0;
        ASSERT_TRUE(fields[0].ToLong(&stamp) && fields[1].ToLong(&cpu) && fields[2].ToLong(&memory));
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, before + 60);
        EXPECT_GE(cpu, 0);
        EXPECT_LE(cpu, 100);
        // The figure is in bytes: 20 MiB is 20971520 and passes, while the same size in kilobytes,
        // 20480, would fail.
        EXPECT_GT(memory, 1024 * 1024);
    }
    ResourcesLoggerHelper::Reset();
}

TEST(SystemInfoPackerTest, PackHoldsTimeVersionMemoryAndDisplay)
{
    // 3723000 ms is 3600 + 120 + 3 seconds, hence the "01:02:03" expected below. The fixed source
    // makes the running time independent of the test's own duration.
    SystemInfoPacker::SetRunningTimeSource([] { return 3723000LL; });
    // With empty names and neither the local nor the global file flag, the configuration lives in
    // memory and touches no file.
    wxFileConfig config(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString,
                        wxCONFIG_USE_RELATIVE_PATH);
    const long before = static_cast<long>(wxDateTime::Now().GetTicks());
    SystemInfoPacker::GetPack(config);
    SystemInfoPacker::SetRunningTimeSource(nullptr);

    long created = 0;
    ASSERT_TRUE(config.Read("/CreatedRaw", &created));
    EXPECT_GE(created, before);
    EXPECT_LE(created, before + 60);
    // The text is compared with the raw stamp from the pack, not with the clock, so a second
    // passing between the two can't fail the test.
    EXPECT_EQ(config.Read("/Created", ""),
              wxDateTime(static_cast<time_t>(created)).Format("%Y-%m-%d %H:%M:%S"));
    EXPECT_EQ(config.Read("/QuorDesk/Version", ""), "1.5.24");
    EXPECT_EQ(config.Read("/QuorDesk/Date", ""), "2014-01-06");
    EXPECT_GT(config.ReadLong("/QuorDesk/CurrentMemoryUsageRaw", 0), 0);
    EXPECT_NE(config.Read("/QuorDesk/CurrentMemoryUsage", ""), "Not available");
    EXPECT_EQ(config.Read("/QuorDesk/RunningTime", ""), "01:02:03");
    EXPECT_EQ(config.ReadLong("/QuorDesk/RunningTimeRawMs", 0), 3723000);
    EXPECT_TRUE(config.HasEntry("/System/OsName"));
    EXPECT_TRUE(config.HasEntry("/System/TotalPhysicalMemory"));
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_EQ(config.ReadLong("/System/ScreenResolutionWidth", 0), screen.GetWidth());
    EXPECT_EQ(config.ReadLong("/System/ScreenResolutionHeight", 0), screen.GetHeight());
}

TEST(TaskBarHelperTest, WithoutThePlugInProgressCallsDoNothing)
{
    // The system must be Windows and at least 6.1: 6.0 fails on the minor number, 5.1 on the
    // major, and 6.1 on another system on the flag.
    struct Case
    {
        bool windows;
        int major, minor;
        bool qualifies;
    } cases[] = {{true, 6, 1, true},
                 {true, 6, 0, false},
                 {true, 5, 1, false},
                 {true, 6, 2, true},
                 {false, 6, 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(TaskBarHelper::SystemQualifies(c.windows, c.major, c.minor), c.qualifies)
            << c.windows << " " << c.major << "." << c.minor;

    EXPECT_FALSE(TaskBarHelper::Init());
    EXPECT_EQ(TaskBarHelper::GetTaskBar(), nullptr);
    // Zero attempts shows that `Init` gave up before trying to load anything, not after a failed
    // load.
    EXPECT_EQ(TaskBarHelper::GetLoadAttempts(), 0);
    // With no task bar object both calls must return without using the null window, and `UnInit`
    // must still report success.
    TaskBarHelper::SetState(1, nullptr);
    TaskBarHelper::SetValue(5, 10, nullptr);
    EXPECT_TRUE(TaskBarHelper::UnInit());
}

TEST(SVNHelperTest, WorkingCopyIsAFolderWithDotSvn)
{
    TempDir temp;
    DirHelper::Scope dirs;
    // `IsQuorDesk_SVNVersioned` takes no path, so the program folder is pointed at the temporary
    // one.
    DirHelper::SetPath(DH_PROGRAM, temp.path());
    EXPECT_FALSE(SVNHelper::HasSVNSubDir(temp.path()));
    EXPECT_FALSE(SVNHelper::IsQuorDesk_SVNVersioned());
    const wxString file = temp.write("gauges.ini", "x");
    EXPECT_FALSE(SVNHelper::IsFileVersioned(file));

    // Creates ".svn" and "text-base" in one call, as the full flag makes missing parents too. The
    // folder now counts as a working copy, but the file does not until "text-base" holds its name
    // with ".svn-base" appended.
    ASSERT_TRUE(wxFileName::Mkdir(temp.file(".svn/text-base"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    EXPECT_TRUE(SVNHelper::IsQuorDesk_SVNVersioned());
    EXPECT_FALSE(SVNHelper::IsFileVersioned(file));
    temp.write(".svn/text-base/gauges.ini.svn-base", "x");
    EXPECT_TRUE(SVNHelper::IsFileVersioned(file));
}

} // namespace
