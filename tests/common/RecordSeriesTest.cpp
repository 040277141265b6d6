// The column that holds a channel's values over a span of records reads like an int-to-double map,
// whichever indexes it is given: those of the reserved span, beyond it, before it, or far from it.
#include "common/RecordSeries.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {
std::map<int, double> contents(const RecordSeries& series)
{
    std::map<int, double> out;
    for (const auto& entry : series)
        EXPECT_TRUE(out.emplace(entry.first, entry.second).second) << "index met twice: " << entry.first;
    return out;
}
} // namespace

// Random writes, reads, erasures and finds against a plain map, over spans that make the column grow at
// both ends and send far indexes aside.
TEST(RecordSeries, BehavesAsAMapOfIndexToValue)
{
    struct Span
    {
        const char* what;
        int reserveFirst;
        size_t reserveCount;
        int low, high;
    };
    const Span spans[] = {
        {"inside the reserved span", 100, 1000, 100, 1099},
        {"around the reserved span", 100, 50, 0, 400},
        {"nothing reserved", 0, 0, -300, 300},
        {"far indexes", 0, 100, -2000000000, 2000000000},
    };
    for (const Span& span : spans)
    {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> index(span.low, span.high);
        std::uniform_int_distribution<int> action(0, 9);
        RecordSeries series;
        if (span.reserveCount)
            series.reserve(span.reserveFirst, span.reserveCount);
        std::map<int, double> model;
        for (int step = 0; step < 4000; ++step)
        {
            const int at = index(random);
            const int what = action(random);
            if (what < 6)
            {
                series[at] = step * 0.5;
                model[at] = step * 0.5;
            }
            else if (what < 8)
                ASSERT_EQ(series.erase(at), model.erase(at)) << span.what;
            else
            {
                auto found = series.find(at);
                auto expected = model.find(at);
                ASSERT_EQ(found == series.end(), expected == model.end()) << span.what << " at " << at;
                if (expected != model.end())
                {
                    EXPECT_EQ(found->first, at) << span.what;
                    EXPECT_EQ(found->second, expected->second) << span.what;
                }
                EXPECT_EQ(series.count(at), model.count(at)) << span.what;
            }
            ASSERT_EQ(series.size(), model.size()) << span.what;
        }
        EXPECT_EQ(contents(series), model) << span.what;
    }
}

// Indexing an absent entry makes it, with 0.0, as a hash map would; a reserved slot holds no entry yet.
TEST(RecordSeries, ReservedSlotsAreAbsentUntilWritten)
{
    RecordSeries series;
    series.reserve(10, 5);
    EXPECT_TRUE(series.empty());
    EXPECT_EQ(series.find(12), series.end());
    EXPECT_EQ(series.begin(), series.end());
    EXPECT_EQ(series[12], 0.0);
    series[12] = 3.5;
    series[10] = -1.0;
    EXPECT_EQ(series.size(), 2u);
    EXPECT_EQ(contents(series), (std::map<int, double>{{10, -1.0}, {12, 3.5}}));
    // A written and erased slot comes back as 0.0, not as the value it held.
    series.erase(12);
    EXPECT_EQ(series[12], 0.0);
    series.clear();
    EXPECT_TRUE(series.empty());
    EXPECT_EQ(series.begin(), series.end());
}
