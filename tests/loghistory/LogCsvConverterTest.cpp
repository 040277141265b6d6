// The log-to-text converter on logs written by the synthetic generator: the whole output against a
// golden file (its digest from the system's md5sum), naming, refusals that leave files alone, and a batch
// on its worker with its end report and stop.
#include "loghistory/LogCsvConverter.h"
#include "comm/packets/VEZADescriptor.h"
#include "common/GeneralEvent.h"
#include "data/QuorLogGenerator.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/loghistory/CsvLogFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Limit on the wait for a batch's end: a worker that never reports makes awaitEnd return null and
// the test fail, where an unbounded wait would hang the run.
constexpr auto kBound = std::chrono::seconds(20);

// Takes the digest outside the program, so that md5OfFile is compared with an independent result.
// The tool prints the 32 hex digits first, and the rest of its line is not read. For a file it
// cannot open it puts nothing on the pipe, and the short read gives an empty string. The path
// reaches the shell in single quotes, so it must contain none itself.
std::string md5sum(const wxString& path)
{
    const std::string command = "md5sum '" + path.ToStdString() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    char digest[33] = {};
    const size_t got = fread(digest, 1, 32, pipe);
    pclose(pipe);
    return got == 32 ? std::string(digest, 32) : std::string();
}

// Receives the job's events without a running event loop: the override stores them on the calling
// thread instead of putting them in the toolkit's pending queue. It owns every event it is given,
// so the pointers awaitEnd hands out stay valid while this object lives.
struct Events : wxEvtHandler
{
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::unique_ptr<wxEvent>> events;
    void QueueEvent(wxEvent* event) override
    {
        std::lock_guard<std::mutex> guard(lock);
        events.emplace_back(event);
        arrived.notify_all();
    }
    /// The batch's end; the per-log reports before it are kept in `perLog`.
    GeneralEvent* awaitEnd()
    {
        std::unique_lock<std::mutex> guard(lock);
        // Walks the list without locking, so it may run only while guard holds the mutex; wait_for
        // holds it whenever it evaluates the condition.
        auto end = [this]() -> GeneralEvent* {
            for (auto& e : events)
                if (auto* g = dynamic_cast<GeneralEvent*>(e.get());
                    g && g->GetString() == "LogCsvBatchFinished")
                    return g;
            return nullptr;
        };
        // The condition is tested before the first sleep, so an end report that came before this
        // call is not missed.
        if (!arrived.wait_for(guard, kBound, [&] { return end() != nullptr; }))
            return nullptr;
        // Rebuilt from the stored events each time, so a second call does not list the same
        // reports twice.
        perLog.clear();
        for (auto& e : events)
            if (auto* g = dynamic_cast<GeneralEvent*>(e.get()); g && g->GetString() == "LogCsvFileFinished")
                perLog.push_back(g);
        return end();
    }
    std::vector<GeneralEvent*> perLog;
};

class LogCsvConverterTest : public ::testing::Test, public CsvLogFixture
{
};
} // namespace

TEST(LogCsvConverterNames, OutputBesideTheChosenFolder)
{
    const wxString sep = wxFileName::GetPathSeparator();
    // Only the last extension is taken off: a.b.quorlog becomes a.b and then a.b.csv. The input's
    // own folder plays no part in the result.
    struct Case
    {
        const char* input;
        const char* folder;
        const char* extension;
        wxString expected;
    } cases[] = {
        {"/logs/x.quorlog", "/out", "csv", "/out" + sep + "x.csv"},
        {"/logs/x.quorlog", "/out", "", "/out" + sep + "x"},
        {"/logs/a.b.quorlog", "/out", "csv", "/out" + sep + "a.b.csv"},
        {"/logs/x.quorlog", "", "csv", sep + "x.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogCsvConverter::outputName(c.input, c.folder, c.extension), c.expected) << c.input;
    // For a file that is not there the digest is the text -1, not an empty string.
    EXPECT_EQ(LogCsvConverter::md5OfFile("/nonexistent/x.quorlog"), "-1");
}

TEST_F(LogCsvConverterTest, WholeOutputMatchesTheGoldenFile)
{
    const wxString log = generate("synthetic.quorlog");
    ASSERT_FALSE(log.empty());
    const wxString output = dir.write("synthetic.csv", "older output that is replaced, not appended to\n");
    LogCsvConverter converter(lookup());
    wxString message;
    ASSERT_TRUE(converter.convert(log, output, message)) << message;
    EXPECT_EQ(message, "Convert: " + log + " to " + output);

    std::string golden = TempDir::read(QUOR_TEST_DATA_DIR "/converted-golden.tsv");
    const std::string digest = md5sum(log);
    ASSERT_EQ(digest.size(), 32u);
    EXPECT_EQ(LogCsvConverter::md5OfFile(log), digest);
    // The golden file has a five-character mark where the output carries the digest of the
    // generated log. Without the mark, find would give npos and replace would throw
    // std::out_of_range.
    golden.replace(golden.find("@MD5@"), 5, digest);
    EXPECT_EQ(TempDir::read(output), golden);
    EXPECT_FALSE(wxFileExists(output + ".part"));
}

TEST_F(LogCsvConverterTest, RefusalsLeaveTheFilesAlone)
{
    const wxString log = generate("run.quorlog");
    ASSERT_FALSE(log.empty());
    const std::string logBytes = TempDir::read(log);
    const wxString damaged = dir.write("damaged.quorlog", std::string(1024, 'x'));
    const wxString kept = dir.write("kept.csv", "kept");
    FirmwareInfo other = info;
    // Finds no description for any firmware, so the refusal comes although the log itself converts
    // with the other lookup.
    LogCsvConverter noDescription([](const FirmwareInfo&, CsvDescription&) { return false; });
    LogCsvConverter converter(lookup());
    // The second row spells the log's own path with /./ in it, so comparing the two strings would
    // not show that input and output are one file. The rows that write to kept.csv check that a
    // refusal spares an output that already exists.
    struct Case
    {
        LogCsvConverter* converter;
        wxString input;
        wxString output;
        wxString message;
    } cases[] = {
        {&converter, log, log, "Convert failed: the output would replace the log: " + log},
        {&converter, log, dir.path() + "/./run.quorlog",
         "Convert failed: the output would replace the log: " + log},
        {&converter, damaged, kept, "Convert failed: corrupted header found in: " + damaged},
        {&noDescription, log, kept, "Quorlog 2 csv converter: ini file is not found  for: " + log},
        {&converter, log, dir.file("missing/run.csv"),
         "Convert failed: cannot write: " + dir.file("missing/run.csv")},
    };
    for (const Case& c : cases)
    {
        wxString message;
        EXPECT_FALSE(c.converter->convert(c.input, c.output, message)) << c.message;
        EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(TempDir::read(log), logBytes);
    EXPECT_EQ(TempDir::read(kept), "kept");

    // A stop during the pass leaves no output, also none of an older file of that name.
    std::atomic<bool> abort{true};
    wxString message;
    // The flag is set before the call, so the stop does not depend on timing.
    EXPECT_FALSE(converter.convert(log, kept, message, &abort));
    EXPECT_EQ(message, "Convert stopped: " + log);
    EXPECT_EQ(TempDir::read(kept), "kept");
    wxArrayString left;
    EXPECT_EQ(wxDir::GetAllFiles(dir.path(), &left, "*.part"), 0u);
}

TEST_F(LogCsvConverterTest, BatchGoesOnPastFailuresAndReportsCounts)
{
    const wxString first = generate("first.quorlog");
    const wxString second = generate("second.quorlog");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    const wxString damaged = dir.write("damaged.quorlog", std::string(1024, 'x'));
    TempDir out;
    // Declared before the job, which is given its address, so it is destroyed after the job.
    Events events;
    LogCsvBatchJob job(lookup(), &events);
    std::atomic<int> completed{0};
    // Counts only the final step of a log. The damaged one never reports 100, so three inputs give
    // a count of 2.
    job.setProgress([&](int share) {
        if (share == 100)
            ++completed;
    });
    wxArrayString inputs;
    inputs.Add(first);
    inputs.Add(damaged);
    inputs.Add(second);
    job.addInputs(inputs);
    job.setOutput(out.path(), "tsv");
    ASSERT_TRUE(job.startBatch());
    GeneralEvent* end = events.awaitEnd();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->GetString(), "LogCsvBatchFinished");
    // The end report's integer counts the converted logs and its double the failed ones: first and
    // second make 2, damaged makes 1.0.
    EXPECT_EQ(end->GetInt(), 2);
    EXPECT_EQ(end->GetDouble(), 1.0);
    const wxArrayString lines = job.getLines();
    ASSERT_EQ(lines.GetCount(), 3u);
    EXPECT_TRUE(lines[1].StartsWith("Convert failed: corrupted header found in: "));
    // Each log was reported as it ended, in queue order, with its line.
    ASSERT_EQ(events.perLog.size(), 3u);
    // In a per-log report the integer is 1 for a converted log and 0 for a failed one; the variant
    // list holds the result line, then the input path.
    EXPECT_EQ(events.perLog[0]->GetInt(), 1);
    EXPECT_EQ(events.perLog[1]->GetInt(), 0);
    EXPECT_EQ(events.perLog[1]->GetVariant()[0].GetString(), lines[1]);
    EXPECT_EQ(events.perLog[1]->GetVariant()[1].GetString(), damaged);
    EXPECT_EQ(completed.load(), 2) << "each converted log reached 100 %";
    EXPECT_TRUE(wxFileExists(out.file("first.tsv")));
    EXPECT_TRUE(wxFileExists(out.file("second.tsv")));
    EXPECT_FALSE(wxFileExists(out.file("damaged.tsv")));
    EXPECT_FALSE(job.startBatch()) << "nothing queued";
}

TEST_F(LogCsvConverterTest, StoppedBatchEndsWithItsReport)
{
    const wxString log = generate("one.quorlog");
    ASSERT_FALSE(log.empty());
    TempDir out;
    Events events;
    LogCsvBatchJob job(lookup(), &events);
    wxArrayString inputs;
    // Fifty conversions give the worker enough to do that the abort right after the start arrives
    // before the queue is through.
    for (int i = 0; i < 50; ++i)
        inputs.Add(log);
    job.addInputs(inputs);
    job.setOutput(out.path(), "csv");
    ASSERT_TRUE(job.startBatch());
    job.abort();
    GeneralEvent* end = events.awaitEnd();
    ASSERT_NE(end, nullptr);
    // Logs the stop kept from being converted count neither as converted nor as failed: 3
    // converted and 0 failed, say, give 3, below 50.
    EXPECT_LT(end->GetInt() + static_cast<int>(end->GetDouble()), 50);
    wxArrayString left;
    EXPECT_EQ(wxDir::GetAllFiles(out.path(), &left, "*.part"), 0u);
}
