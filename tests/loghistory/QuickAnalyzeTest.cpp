// The quick analysis of log files written by the program's own generator and writer: figures of a
// loaded log stored once with the finish report, the zero result of an empty history at once, a stopped
// job that stores and reports nothing, and unreadable files refused with their name.
#include "loghistory/QuickAnalyze.h"

#include "tests/support/LogWorld.h"

#include <gtest/gtest.h>

#include <wx/ffile.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

using namespace lhtest;

namespace {
constexpr auto kBound = std::chrono::seconds(20);

/// The file-details store's contract: one row per file, written from the job's thread.
class RowStore : public FileAnalyzeStore
{
public:
    void addData(const wxString& file, const FileAnalysis& info) override
    {
        std::lock_guard<std::mutex> lock(m);
        rows[file] = info;
        ++writes;
    }
    bool isAnalyzed(const wxString& file) override
    {
        std::lock_guard<std::mutex> lock(m);
        return rows.count(file) > 0;
    }
    std::mutex m;
    std::map<wxString, FileAnalysis> rows;
    int writes = 0;
};

/// Waits for the job's reports, which arrive on its worker.
class Reports : public ObserverBase
{
public:
    void notify(const wxString& message) override
    {
        std::lock_guard<std::mutex> lock(m);
        texts.push_back(message);
        cv.notify_all();
    }
    void notify(int code) override
    {
        std::lock_guard<std::mutex> lock(m);
        codes.push_back(code);
    }
    bool waitFinished()
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, kBound, [&] { return !texts.empty(); });
    }
    std::mutex m;
    std::condition_variable cv;
    std::vector<wxString> texts;
    std::vector<int> codes;
};

struct Rig
{
    LogWorld w;
    LogHistoryMgr history{&w.rt, &w.st, &w.registry};
    RowStore store;
    Reports reports;
};
} // namespace

TEST(QuickAnalyzeTest, FiguresOfALoadedLogAreStoredOnceAndReported)
{
    Rig r;
    const wxString file = r.w.rampLog("qa.quorlog", 4, 25);
    wxString error;
    ASSERT_TRUE(QuickAnalyze::loadLog(&r.history, file, &error)) << error;
    ASSERT_EQ(r.history.getHistoryCount(1), 100u);
    EXPECT_FALSE(QuickAnalyze::isAnalyzed(&r.store, file));

    QuickAnalyze job(&r.history, file, &r.store);
    job.m_observers.Add(&r.reports);
    job.start();
    ASSERT_TRUE(r.reports.waitFinished());
    EXPECT_EQ(r.reports.texts, std::vector<wxString>{"qaFinished"});
    ASSERT_TRUE(QuickAnalyze::isAnalyzed(&r.store, file));
    {
        std::lock_guard<std::mutex> lock(r.store.m);
        const FileAnalysis& row = r.store.rows[file];
        // rpm = time / 10 up to the last record at 3.96 s; map 40; the log has no trigger flag and no fixes.
        EXPECT_EQ(row.rpmMax, 396);
        EXPECT_EQ(row.mapMax, 40);
        EXPECT_EQ(row.triggerErrors, 0);
        EXPECT_FALSE(row.hasGPS);
        EXPECT_EQ(r.store.writes, 1);
    }

    // The browser's next file: the job is re-targeted after its report; the first row stays.
    StringHash e;
    e["rpm"] = "time / 20";
    e["map"] = "55";
    const wxString second = r.w.generate("qa2.quorlog", 2, 25, e);
    ASSERT_TRUE(QuickAnalyze::loadLog(&r.history, second, &error)) << error;
    r.reports.texts.clear();
    job.set(&r.history, second);
    job.start();
    ASSERT_TRUE(r.reports.waitFinished());
    std::lock_guard<std::mutex> lock(r.store.m);
    EXPECT_EQ(r.store.rows[second].rpmMax, 98); // last record at 1.96 s
    EXPECT_EQ(r.store.rows[second].mapMax, 55);
    EXPECT_EQ(r.store.rows[file].rpmMax, 396);
    EXPECT_EQ(r.store.writes, 2);
}

TEST(QuickAnalyzeTest, EmptyHistoryStoresZerosBeforeStartReturns)
{
    Rig r;
    QuickAnalyze job(&r.history, "/logs/empty.quorlog", &r.store);
    job.m_observers.Add(&r.reports);
    job.start();
    EXPECT_EQ(r.reports.texts, std::vector<wxString>{"qaFinished"});
    ASSERT_EQ(r.store.rows.count("/logs/empty.quorlog"), 1u);
    const FileAnalysis& row = r.store.rows["/logs/empty.quorlog"];
    EXPECT_EQ(row.rpmMax, 0);
    EXPECT_EQ(row.mapMax, 0);
    EXPECT_EQ(row.triggerErrors, 0);
    EXPECT_FALSE(row.hasGPS);
}

TEST(QuickAnalyzeTest, AStoppedJobStoresAndReportsNothingUntilRetargeted)
{
    Rig r;
    const wxString file = r.w.rampLog("stop.quorlog", 4, 25);
    ASSERT_TRUE(QuickAnalyze::loadLog(&r.history, file, nullptr));
    QuickAnalyze job(&r.history, file, &r.store);
    job.m_observers.Add(&r.reports);
    job.stop();
    EXPECT_EQ(r.reports.codes, std::vector<int>{1});
    job.start(); // aborted and not re-targeted: its first step ends it
    for (auto until = std::chrono::steady_clock::now() + kBound; !job.hasEnded();)
        ASSERT_LT(std::chrono::steady_clock::now(), until);
    EXPECT_TRUE(r.reports.texts.empty());
    EXPECT_EQ(r.store.writes, 0);

    // A job destroyed while it may still run joins its worker first.
    {
        QuickAnalyze gone(&r.history, file, &r.store);
        gone.start();
    }

    // Re-targeted to the same file it runs again.
    job.set(&r.history, file);
    job.start();
    ASSERT_TRUE(r.reports.waitFinished());
    EXPECT_TRUE(QuickAnalyze::isAnalyzed(&r.store, file));
}

TEST(QuickAnalyzeTest, TruncatedOrForeignFilesAreRefusedByName)
{
    Rig r;
    const wxString good = r.w.rampLog("good.quorlog", 4, 25);
    wxFFile in(good, "rb");
    wxString whole;
    ASSERT_TRUE(in.ReadAll(&whole, wxConvISO8859_1));
    in.Close();
    struct Case
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"head.quorlog", std::string(whole.mb_str(wxConvISO8859_1)).substr(0, 700)},
        {"cut.quorlog", std::string(whole.mb_str(wxConvISO8859_1)).substr(0, whole.size() - 7)},
        {"notes.quorlog", "time\trpm\n0\t800\n"},
        {"empty.quorlog", ""},
    };
    for (const Case& c : cases)
    {
        const wxString path = r.w.dir.file(c.name);
        wxFFile out(path, "wb");
        ASSERT_TRUE(out.IsOpened());
        out.Write(c.bytes.data(), c.bytes.size());
        out.Close();
        wxString error;
        EXPECT_FALSE(QuickAnalyze::loadLog(&r.history, path, &error)) << c.name;
        EXPECT_NE(error.Find(c.name), wxNOT_FOUND) << error;
        EXPECT_FALSE(QuickAnalyze::isAnalyzed(&r.store, path));
    }
    wxString error;
    EXPECT_FALSE(QuickAnalyze::loadLog(&r.history, r.w.dir.file("absent.quorlog"), &error));
    EXPECT_NE(error.Find("absent.quorlog"), wxNOT_FOUND);
    EXPECT_EQ(r.store.writes, 0);
}
