// The text log writer on a real file: header lines, the time rebuilt from the seconds counter, records
// held until a GPS fix and the distance spread over them, formats by type, and its symbols registered
// with a real realtime manager.
#include "loghistory/RTDataLogWriter.h"
#include "data/RTDataMgr.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/tokenzr.h>

#include <memory>
#include <string>
#include <vector>

namespace {
struct Columns
{
    // Keeps the entries alive, since the array is given only bare pointers. Growing this vector
    // moves the unique_ptr handles and not the entries, so those addresses stay valid. Declare a
    // Columns before its writer, so that it is destroyed after it.
    std::vector<std::unique_ptr<DataLogEntry>> owned;
    DataLogEntryArray array;
    void add(const char* name, const char* label, const char* type, const char* format)
    {
        owned.push_back(std::make_unique<DataLogEntry>(name, label, type, format));
        array.Add(owned.back().get());
    }
};

std::vector<wxString> linesOf(const wxString& path)
{
    std::vector<wxString> lines;
    // wxTOKEN_RET_EMPTY keeps blank lines in the middle, so a stray one shows up in the line
    // counts and shifts the indices the tests check.
    wxStringTokenizer tokens(wxString::FromUTF8(TempDir::read(path)), "\n", wxTOKEN_RET_EMPTY);
    while (tokens.HasMoreTokens())
        lines.push_back(tokens.GetNextToken());
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}
} // namespace

TEST(RTDataLogWriterTest, TimeRebuiltFromTheSecondsCounter)
{
    TempDir dir;
    Columns columns;
    columns.add("time", "Time", "float", "%.2f");
    RTDataLogWriter writer(&columns.array);
    writer.setFileName(dir.file("drive.log"));
    ASSERT_TRUE(writer.writeHeaders());
    // Ten records a second; the counter first changes at the fifth record, then every ten.
    for (int i = 0; i < 30; ++i)
    {
        DoubleHash record;
        // Records 0 to 3 carry 0, 4 to 13 carry 1, 14 to 23 carry 2 and 24 to 29 carry 3.
        record["secl"] = i < 4 ? 0 : 1 + (i - 4) / 10;
        writer.refresh(&record);
    }
    ASSERT_TRUE(writer.flushBuffers());
    const std::vector<wxString> lines = linesOf(dir.file("drive.log"));
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[0], "#QuorDesk");
    EXPECT_EQ(lines[1], "Time\t");
    // The first two counter changes leave the 0.1 steps even, up to 2.30 at record 23.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(lines[2 + i], wxString::Format("%.2f\t", i * 0.1)) << i;
    // Third change: k = 2, e = 10, the step stays 0.1 and the time becomes 2 + 11 * 0.1.
    EXPECT_EQ(lines[2 + 24], "3.10\t");
    EXPECT_EQ(lines[2 + 25], "3.20\t");
    EXPECT_EQ(writer.getFileName(), "drive.log");
}

TEST(RTDataLogWriterTest, RecordsWaitForTheNextFixAndShareItsDistance)
{
    TempDir dir;
    Columns columns;
    columns.add("rpm", "RPM", "int", "%d");
    columns.add("distanceSum", "Dist", "float", "%.1f");
    columns.add("map", "MAP", "float", "%.1f");
    // The format asks for two strings while the type is int; the expected cell is still the plain
    // whole number.
    columns.add("rpm", "Bad", "int", "%s%s");
    RTDataLogWriter writer(&columns.array);
    const wxString path = dir.file("gps.log");
    writer.setFileName(path);
    ASSERT_TRUE(writer.writeHeaders());

    auto feed = [&](double rpm, bool fix, double distance) {
        DoubleHash record;
        record["rpm"] = rpm;
        // Without a fix the key is left out, not set to zero: the first call below has a fix whose
        // distance really is 0.
        if (fix)
            record["distanceSum"] = distance;
        writer.refresh(&record);
    };
    feed(12.7, true, 0);
    for (int i = 1; i < 4; ++i)
        feed(-3.9 * i, false, 0);
    EXPECT_EQ(linesOf(path).size(), 2u) << "nothing before the next fix";
    feed(100, true, 40);
    std::vector<wxString> lines = linesOf(path);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "RPM\tDist\tMAP\tBad\t");
    // An int cell drops the fraction toward zero (12.7 gives 12, -3.9 gives -3); map is in none of
    // the records and prints as ---.
    EXPECT_EQ(lines[2], "12\t0.0\t---\t12\t");
    // Four steps lead from one fix to the next, so each record adds 40 / 4 = 10.
    EXPECT_EQ(lines[3], "-3\t10.0\t---\t-3\t");
    EXPECT_EQ(lines[4], "-7\t20.0\t---\t-7\t");
    EXPECT_EQ(lines[5], "-11\t30.0\t---\t-11\t");

    feed(5, false, 0);
    ASSERT_TRUE(writer.flushBuffers());
    lines = linesOf(path);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[6], "100\t40.0\t---\t100\t");
    // The flush writes this record although no later fix came, so it has no distance.
    EXPECT_EQ(lines[7], "5\t---\t---\t5\t");
    EXPECT_FALSE(writer.hasError());
}

TEST(RTDataLogWriterTest, RegistersItsColumnsOnceAndRefusesAnUnopenableFile)
{
    Columns columns;
    columns.add("rpm", "RPM", "int", "%d");
    columns.add("map", "MAP", "float", "%.1f");
    RTDataMgrFacade mgr;
    {
        RTDataLogWriter writer(&columns.array);
        writer.m_mgr = &mgr;
        mgr.RegisterViewer(&writer);
        writer.require();
        writer.require();
        auto count = [&mgr](const char* name) {
            const auto it = mgr.getCounts().find(name);
            // A name missing from the map reads as 0, so the check holds whether the manager
            // erases the entry or keeps it at zero.
            return it == mgr.getCounts().end() ? 0 : it->second;
        };
        EXPECT_EQ(count("rpm"), 1);
        EXPECT_EQ(count("map"), 1);
        writer.unregisterSymbols();
        EXPECT_EQ(count("rpm"), 0);
        writer.setFileName("/nonexistent-folder/x.log");
        EXPECT_FALSE(writer.writeHeaders());
    }
}
