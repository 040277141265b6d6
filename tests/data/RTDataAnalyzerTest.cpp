// Realtime analyzers and the tab-separated text writer: recording figures, the required names through a
// real manager, the exact text of a file, and write failures that are reported instead of lost.
#include "data/RTDataAnalyzer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {
// Covers the figures an analyzer draws from successive value tables, the names it requests from a
// manager, and the file the text writer leaves behind, even when writing fails or the close comes
// from another thread. Samples go straight into refresh, each in a new table with a single name,
// so maxima and edge counts must live in the analyzer. With a manager, a viewer gets its m_mgr, is
// registered, and getRequiredSymbols then gathers the names. The writer needs a file name, then
// writeHeaders, then records, then closeFile.
void feed(RTDataAnalyzer& analyzer, const wxString& name, std::initializer_list<double> samples)
{
    for (double sample : samples)
    {
        DoubleHash values;
        values[name] = sample;
        analyzer.refresh(&values);
    }
}

class Columns
{
public:
    Columns()
    {
        m_owned.emplace_back("rpm", "RPM", "float", "%.0f");
        m_owned.emplace_back("clt", "CLT", "int", "%d");
        // Pointers are taken only after both entries are in: a growing vector moves its elements
        // and would leave earlier pointers dangling.
        for (DataLogEntry& entry : m_owned)
            array.Add(&entry);
    }
    DataLogEntryArray array;

private:
    std::vector<DataLogEntry> m_owned;
};
} // namespace

TEST(RTDataAnalyzerTest, MaximaAndRisingEdgesOfTheTriggerError)
{
    RTDataAnalyzer analyzer;
    EXPECT_EQ((*analyzer.getValues())["rpmMax"], -1.0);
    feed(analyzer, "rpm", {900.9, 3500.2, 3499});
    feed(analyzer, "map", {101.7, -5});
    // Two edges count: 0 to 1 and 0 to 2. A repeated 1 adds nothing, nor does NAN after the 2.
    feed(analyzer, "isTriggerError", {0, 1, 1, 0, 2, NAN});
    DoubleHash& values = *analyzer.getValues();
    EXPECT_EQ(values["rpmMax"], 3500);
    // Maxima are cut to whole numbers, 101.7 to 101, and the later -5 does not lower them.
    EXPECT_EQ(values["mapMax"], 101);
    EXPECT_EQ(values["triggerError"], 2);

    analyzer.resetValues();
    EXPECT_EQ((*analyzer.getValues())["rpmMax"], -1.0);
    // The flag is still on after the reset: another sample with an error is no new edge.
    feed(analyzer, "isTriggerError", {1});
    EXPECT_EQ((*analyzer.getValues())["triggerError"], 0);
}

TEST(RTDataAnalyzerTest, RequiredNamesChangeOnlyAtTheNextRequire)
{
    RTDataMgrFacade mgr;
    RTDataAnalyzer analyzer;
    analyzer.m_mgr = &mgr;
    mgr.RegisterViewer(&analyzer);
    mgr.getRequiredSymbols();
    EXPECT_EQ(mgr.getValueTable().size(), 3u);

    wxArrayString names;
    names.Add("tps");
    // The duplicate must end up as one table entry.
    names.Add("tps");
    analyzer.setRequiredSymbols(names);
    mgr.requireChanged();
    mgr.getRequiredSymbols();
    // The new list is set, yet the names registered earlier stay: requireChanged alone does not
    // make the analyzer register again.
    EXPECT_EQ(mgr.getValueTable().count("rpm"), 1u);

    analyzer.unregisterSymbols();
    mgr.requireChanged();
    mgr.getRequiredSymbols();
    EXPECT_EQ(mgr.getValueTable().size(), 1u);
    EXPECT_EQ(mgr.getValueTable().count("tps"), 1u);
    // The analyzer is destroyed before the manager, which would otherwise keep a pointer to it.
    mgr.UnRegisterViewer(&analyzer);
}

TEST(RTDataCSVWriterTest, WritesHeaderColumnsAndOneLinePerRecord)
{
    TempDir dir;
    Columns columns;
    const wxString file = dir.file("export.txt");
    RTDataMgrFacade mgr;
    {
        RTDataCSVWriter writer(&columns.array);
        writer.m_mgr = &mgr;
        mgr.RegisterViewer(&writer);
        mgr.getRequiredSymbols();
        EXPECT_EQ(mgr.getValueTable().count("clt"), 1u);
        EXPECT_TRUE(writer.m_filter.empty());

        writer.setFileName(file);
        ASSERT_TRUE(writer.writeHeaders("# Log: x.quorlog\n"));
        DoubleHash record;
        record["rpm"] = 812.6;
        // "clt" is not in the record yet, so its column shows dashes. 812.6 is rounded to 813 by
        // "%.0f", while -7.9 in the "%d" column below is cut to -7.
        writer.processData(record, true);
        record["clt"] = -7.9;
        writer.processData(record, false);
        EXPECT_TRUE(writer.closeFile());
    }
    EXPECT_EQ(TempDir::read(file), "# Log: x.quorlog\nRPM\tCLT\t\n813\t---\t\n813\t-7\t\n");
    // The destroyed writer left the manager.
    mgr.getRequiredSymbols();
    EXPECT_EQ(mgr.getValueTable().count("clt"), 0u);
}

TEST(RTDataCSVWriterTest, FailuresAreReportedNotLost)
{
    TempDir dir;
    Columns columns;
    RTDataCSVWriter writer(&columns.array);
    writer.setFileName(dir.file("missing/export.txt"));
    EXPECT_FALSE(writer.writeHeaders(""));
    EXPECT_TRUE(writer.hasError());

    // On Linux this device can be opened, but writing to it fails as on a full disk. The short
    // header must therefore be pushed out before writeHeaders returns, or the error would stay in
    // a buffer.
    writer.setFileName("/dev/full");
    EXPECT_FALSE(writer.writeHeaders("# header\n"));
    EXPECT_NE(writer.getLastError().Find("cannot write"), wxNOT_FOUND);
    EXPECT_FALSE(writer.closeFile());
    // Nothing is written after the failure, and closing again keeps reporting it.
    writer.processData(DoubleHash(), true);
    EXPECT_FALSE(writer.closeFile());
}

TEST(RTDataCSVWriterTest, CloseDuringAPassOnTheWorkerIsSafe)
{
    TempDir dir;
    Columns columns;
    RTDataCSVWriter writer(&columns.array);
    writer.setFileName(dir.file("race.txt"));
    ASSERT_TRUE(writer.writeHeaders(""));
    std::thread worker([&writer] {
        DoubleHash record;
        // These values make each line "1000\t80\t\n", 9 bytes, the same length as the column
        // header. The remainder check at the end depends on that.
        record["rpm"] = 1000;
        record["clt"] = 80;
        for (int i = 0; i < 5000; ++i)
            writer.processData(record, true);
    });
    // May run before, between or after the worker's records; those that come later are dropped, so
    // the file holds 0 to 5000 lines.
    EXPECT_TRUE(writer.closeFile());
    worker.join();
    const std::string text = TempDir::read(dir.file("race.txt"));
    // Whole lines only: the close comes between two records, never inside one.
    ASSERT_GE(text.size(), 9u);
    EXPECT_EQ(text.substr(0, 9), "RPM\tCLT\t\n");
    EXPECT_EQ((text.size() - 9) % 9, 0u);
}
