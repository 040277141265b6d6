// Analysing a folder of real logs one after the other on the GUI thread's event loop: every readable
// log gets its figures once, a file already analysed and a missing one are left alone, unreadable ones
// are named, and a runner destroyed mid-run joins its job.
#include "loghistory/ui/QuickAnalyzeRunner.h"

#include "tests/support/EventLoop.h"
#include "tests/support/LogWorld.h"

#include <gtest/gtest.h>

#include <wx/ffile.h>

#include <map>
#include <mutex>

using namespace lhtest;

namespace {
constexpr int kBoundMs = 20000;

class RowStore : public FileAnalyzeStore
{
public:
    void addData(const wxString& file, const FileAnalysis& info) override
    {
        std::lock_guard<std::mutex> lock(m);
        rows[file] = info;
    }
    bool isAnalyzed(const wxString& file) override
    {
        std::lock_guard<std::mutex> lock(m);
        return rows.count(file) > 0;
    }
    std::mutex m;
    std::map<wxString, FileAnalysis> rows;
};

wxString writeFile(LogWorld& w, const char* name, const std::string& bytes)
{
    const wxString path = w.dir.file(name);
    wxFFile out(path, "wb");
    out.Write(bytes.data(), bytes.size());
    out.Close();
    return path;
}
} // namespace

TEST(QuickAnalyzeRunnerTest, EachReadableLogOnceOthersNamedOrLeftAlone)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    RowStore store;
    const wxString a = w.rampLog("a.quorlog", 4, 25);
    StringHash e;
    e["rpm"] = "time / 20";
    e["map"] = "55";
    const wxString b = w.generate("b.quorlog", 2, 25, e);
    const wxString done = w.rampLog("done.quorlog", 1, 25);
    store.rows[done].rpmMax = 1234; // analysed before: stays
    const wxString bad = writeFile(w, "bad.quorlog", "time\trpm\n0\t800\n");

    wxArrayString files;
    for (const wxString& f : {a, bad, done, w.dir.file("gone.quorlog"), b})
        files.Add(f);
    QuickAnalyzeRunner runner(&history, &store);
    wxString message;
    runner.run(files, [&](const wxString& m) { message = m; });
    ASSERT_TRUE(runEventLoopUntil([&] { return !message.empty(); }, kBoundMs));
    EXPECT_EQ(message, "All files have been analyzed");
    EXPECT_EQ(runner.analysed(), 2);
    ASSERT_EQ(runner.errors().size(), 1u);
    EXPECT_NE(runner.errors()[0].Find("bad.quorlog"), wxNOT_FOUND);
    std::lock_guard<std::mutex> lock(store.m);
    EXPECT_EQ(store.rows.size(), 3u);
    EXPECT_EQ(store.rows[a].rpmMax, 396);
    EXPECT_EQ(store.rows[b].rpmMax, 98);
    EXPECT_EQ(store.rows[b].mapMax, 55);
    EXPECT_EQ(store.rows[done].rpmMax, 1234);
    EXPECT_EQ(store.rows.count(bad), 0u);
}

TEST(QuickAnalyzeRunnerTest, StopAndDestructionMidRun)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    RowStore store;
    wxArrayString files;
    files.Add(w.rampLog("x.quorlog", 20, 25));
    files.Add(w.rampLog("y.quorlog", 20, 25));
    wxString message;
    {
        QuickAnalyzeRunner runner(&history, &store);
        runner.run(files, [&](const wxString& m) { message = m; });
        runner.stop();
        EXPECT_EQ(message, "Analysis stopped");
        EXPECT_FALSE(runner.isRunning());
        message.clear();
        runner.run(files, [&](const wxString& m) { message = m; });
    } // destroyed while its job may run: joined, and no queued call reaches it later
    runEventLoopFor(50);
    EXPECT_TRUE(message.empty());
}
