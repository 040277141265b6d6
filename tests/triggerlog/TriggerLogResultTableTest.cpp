// The rows of the results table and their CSV text.
#include "triggerlog/TriggerLogResultTable.h"

#include "triggerlog/TriggerLog.h"

#include <gtest/gtest.h>

namespace {
DoubleArray times(std::initializer_list<double> values)
{
    DoubleArray out;
    for (double v : values)
        out.Add(v);
    return out;
}
} // namespace

TEST(TriggerLogResultTable, MergesByTimeAndMarksMissingTeeth)
{
    const auto rows = TriggerLogResultTable::build(times({10, 20, 30, 50, 60}), times({}));
    ASSERT_EQ(rows.size(), 5u);
    // Each ratio is the gap before a tooth divided by the gap before that: the gaps 10, 10, 10,
    // 20, 10 give 20/10 = 2.00 and then 10/20 = 0.50. The first row has no earlier gap and shows
    // 1.00.
    const char* ratios[] = {"1.00", "1.00", "1.00", "2.00", "0.50"};
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(TriggerLogResultTable::cell(rows[r], 2), ratios[r]) << r;
    EXPECT_EQ(TriggerLogResultTable::cell(rows[3], 5), "MISSING TOOTH: 1, cycle=3");
    EXPECT_TRUE(rows[3].missingTooth());
    EXPECT_TRUE(TriggerLogResultTable::cell(rows[2], 5).empty());
    EXPECT_EQ(TriggerLogResultTable::cell(rows[0], 0), "10.000, (0)");
    // With no tooth before it, the first row's gap counts from time zero.
    EXPECT_EQ(TriggerLogResultTable::cell(rows[0], 1), "10.000");

    // Only the order of the merged rows is checked here: a tie puts the secondary row first, and
    // once one list runs out the rest of the other follows.
    struct Case
    {
        const char* name;
        DoubleArray primary, secondary;
        std::string kinds; // p or s per row
    } cases[] = {
        {"interleaved", times({1.0, 3.0}), times({2.0}), "psp"},
        {"equal times: secondary first", times({2.0}), times({2.0}), "sp"},
        {"secondary ends first", times({1, 2, 3, 4}), times({0.5}), "spppp"},
        {"empty", times({}), times({}), ""},
    };
    for (const Case& c : cases)
    {
        const auto merged = TriggerLogResultTable::build(c.primary, c.secondary);
        std::string kinds;
        for (const auto& row : merged)
            kinds += row.primary ? 'p' : 's';
        EXPECT_EQ(kinds, c.kinds) << c.name;
    }
}

TEST(TriggerLogResultTable, CsvQuotesCellsWithCommas)
{
    TriggerLog log;
    log.m_version = "1.1.77";
    log.m_serialNumber = "v7.1_u012345";
    const auto rows = TriggerLogResultTable::build(times({1.234}), times({2.0, 5.5}));
    const std::string text = TriggerLogResultTable::csv(rows, log);
    EXPECT_EQ(text.substr(0, text.find("\r\n")),
              "; This is a csv-formatted version of a quor trigger log file");
    // The log was given no creation time, so the header has to say so in words.
    EXPECT_NE(
        text.find("; Created on: (unknown) - Serial number: v7.1_u012345 - Firmware version: 1.1.77\r\n"),
        std::string::npos);
    // The leading line break pins the match to the start of a row. The time cell contains a comma,
    // so it needs quotes to stay one column.
    EXPECT_NE(text.find("\r\n0,\"1.234, (0)\",1.234,1.00,,,\r\n"), std::string::npos) << text;
    // The row number counts merged rows (1.234, 2.0, 5.5), while the (1) counts secondary times
    // only. The gap is 5.5 - 2.0 = 3.500, and the three primary cells stay empty.
    EXPECT_NE(text.find("\r\n2,,,,\"5.500, (1)\",3.500,\r\n"), std::string::npos) << text;
    // Only the folder and the last extension go; the dots inside the time remain.
    EXPECT_EQ(TriggerLogResultTable::csvName("/x/v7-2026-12-19-09.05.07.triggerlog"),
              "v7-2026-12-19-09.05.07.csv");
}
