// The race log analyser over built logs and over two fixture text logs parsed as the race window parses
// them: race finding, binning, the table, "races.csv" and the gear clicks kept per log.
#include "tools/RaceLogAnalyser.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "loghistory/QUORLogParser.h"
#include "tests/support/TempDir.h"
#include "tests/tools_core/ToolsRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {
using Root = ToolsRoot;

/// A parsed log of one file: the zero row of the column names, then one row per engine speed, 0.1 s apart.
struct BuiltLog
{
    // `columns` is searched for each name as a piece of text, not split at blanks, because "EGT
    // #1" holds one itself. The columns come in the order of the list below, whatever order the
    // caller writes.
    BuiltLog(const std::vector<double>& rpms, const wxString& columns = "Time RPM MAP lambda EGT #1 Spark")
    {
        for (const char* name : {"Time", "RPM", "MAP", "lambda", "EGT #1", "Spark"})
            if (columns.Contains(name))
                desc.m_logHeader.Add(name);
        files.Add("/logs/built.csv");
        // The description is given the address of `files`, so the object must stay where it is for
        // as long as an analyser uses it.
        desc.setFilesArray(&files);
        add(std::vector<double>(desc.m_logHeader.size(), 0.0));
        for (size_t i = 0; i < rpms.size(); ++i)
        {
            std::vector<double> row;
            // Time starts at 0.1 for the first speed. Columns other than Time and RPM are 1.0
            // throughout, so their means show as 1.000.
            for (const wxString& name : desc.m_logHeader)
                row.push_back(name == "Time" ? 0.1 * double(i + 1) : name == "RPM" ? rpms[i] : 1.0);
            add(row);
        }
    }
    ~BuiltLog()
    {
        for (DoubleArray* row : desc.m_dataLog)
            delete row;
    }
    void add(const std::vector<double>& values)
    {
        auto* row = new DoubleArray;
        for (double v : values)
            row->Add(v);
        desc.m_dataLog.Add(row);
    }
    QUORDataLogDesc desc;
    wxArrayString files;
};

// Both ends are included: 1000 to 3000 by 100 gives 21 values. The small allowance keeps the last
// one in when repeated adding rounds up. The step must be above zero, or the loop never ends.
std::vector<double> rise(double from, double to, double step)
{
    std::vector<double> values;
    for (double v = from; v <= to + 1e-9; v += step)
        values.push_back(v);
    return values;
}

std::vector<double> join(std::initializer_list<std::vector<double>> parts)
{
    std::vector<double> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

wxString fixtures()
{
    return wxString(QUOR_TEST_DATA_DIR) + "/races";
}
} // namespace

// A race needs more than two rows, a rise above 1500 and a fall that closes it. In the tolerated
// case 11 rows up to 2000, the dip to 1970 and 10 rows up to 3000 make 22. In the -60 case the
// first 21 rows count, and the second rise has no fall after it.
TEST(RaceLogAnalyser, RacesAreRisesOfMoreThan1500EndedByAFall)
{
    Root root;
    struct Case
    {
        const char* name;
        std::vector<double> rpms;
        std::vector<size_t> raceSizes;
    };
    const Case cases[] = {
        {"rise of 2000", join({rise(1000, 3000, 100), {2800}}), {21}},
        {"rise of exactly 1500", join({rise(1000, 2500, 100), {2300}}), {}},
        {"-30 tolerated, then -1 ends",
         join({rise(1000, 2000, 100), {1970}, rise(2100, 3000, 100), {2999, 100}}),
         {22}},
        {"-60 ends at once, open at the end",
         join({rise(1000, 3000, 100), {2940}, rise(3000, 5000, 100)}),
         {21}},
        {"two rows never race", {1000, 6000, 100}, {}},
        {"open at the end", rise(1000, 6000, 100), {}},
    };
    for (const Case& c : cases)
    {
        BuiltLog log(c.rpms);
        RaceLogAnalyser analyser;
        analyser.setQuorDataLogDesc(&log.desc);
        // `print` is what finds the races, so it has to run before `races` and `fileStarts` are
        // read.
        analyser.print();
        std::vector<size_t> sizes;
        for (const auto& race : analyser.races())
            sizes.push_back(race.size());
        EXPECT_EQ(sizes, c.raceSizes) << c.name;
        ASSERT_FALSE(analyser.fileStarts().empty());
        EXPECT_EQ(analyser.fileStarts()[0], 0);
    }
}

// The results fit a speed cut to a whole number first: 1250.7 counts as 1250, which is on an edge
// and gives -1, while 1251 is in bin 1. Speeds on an edge, outside the bins, infinite or no number
// give -1.
TEST(RaceLogAnalyser, BinsAreStrictlyBetweenTheirEdges)
{
    Root root;
    RaceLogAnalyser analyser;
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, int> cases[] = {
        {1249.9, 0}, {1250, -1}, {1250.7, -1}, {1251, 1},   {7249, 12}, {7250, -1}, {9000, -1},
        {0, -1},     {0.5, -1},  {-5, -1},     {1e300, -1}, {inf, -1},  {-inf, -1}, {std::nan(""), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(analyser.getBinIndex(c.first), c.second) << c.first;
}

TEST(RaceLogAnalyser, TwoFixtureLogsGiveTheTableAndRacesCsv)
{
    Root root;
    QUORLogParser parser;
    ASSERT_EQ(parser.parseDir(fixtures(), wxArrayString(), "*.csv", wxArrayString()), 2);
    QUORDataLogDesc& desc = parser.getQuorDataLogDesc();
    RaceLogAnalyser analyser;
    analyser.setQuorDataLogDesc(&desc);
    analyser.print();
    // Needs the races found by `print`, and fills what the table shows.
    analyser.analyzeRaces();
    ASSERT_EQ(analyser.races().size(), 2u);
    EXPECT_EQ(analyser.races()[0].size(), 21u);
    EXPECT_EQ(analyser.fileStarts(), (std::vector<int>{0, 24}));

    const ArrayOfArrayString table = analyser.getRacesTable();
    // One head row and ten rows for each of the two races make 21, so the second race starts at
    // row 11. The 14 columns are the label and 13 bins.
    ASSERT_EQ(table.size(), 21u);
    EXPECT_EQ(table[0].size(), 14u);
    EXPECT_EQ(table[1][0], "Race Number 0 (Start: 0.100 sec)");
    EXPECT_EQ(table[1][1], fixtures() + "/a.csv");
    EXPECT_EQ(table[1][2], "Gear:");
    EXPECT_EQ(table[1][3], "1");
    // The second race begins with the last row of a.csv but lies in b.csv.
    EXPECT_EQ(table[11][1], fixtures() + "/b.csv");
    EXPECT_EQ(table[2][0], "Sample count: 21");
    EXPECT_EQ(table[2][1], "3");
    EXPECT_EQ(table[3][0], "(filtered) drmp/dt:");
    EXPECT_EQ(table[3][1], "1000.000");
    EXPECT_EQ(table[4][1], "51.000");
    EXPECT_EQ(table[6][1], "0.900");
    EXPECT_EQ(table[7][1], "701.000");
    EXPECT_EQ(table[8][1], "20.000");
    EXPECT_EQ(table[10][1], "1000.000");
    // Bins above the race's top are empty.
    for (size_t row = 2; row <= 10; ++row)
        EXPECT_EQ(table[row][13], "--") << row;

    ASSERT_TRUE(analyser.printRacesBins());
    const std::string csv = TempDir::read(root.temp.file("races.csv"));
    // Takes the first line with its line break. Without a break, npos + 1 wraps to 0 and the text
    // is empty, so the check fails.
    EXPECT_EQ(csv.substr(0, csv.find('\n') + 1),
              "Race nums;(0-1250);(1250-1750);(1750-2250);(2250-2750);(2750-3250);(3250-3750);(3750-4250);"
              "(4250-4750);(4750-5250);(5250-5750);(5750-6250);(6250-6750);(6750-7250);\n");
}

TEST(RaceLogAnalyser, OneRowBinsAndMissingColumnsShowDashes)
{
    Root root;
    // A race whose first bin holds one row apart from the others: 1000, then 1800 upwards.
    BuiltLog log(join({{1000}, rise(1800, 4000, 100), {10}}), "Time RPM MAP");
    RaceLogAnalyser analyser;
    analyser.setQuorDataLogDesc(&log.desc);
    analyser.print();
    analyser.analyzeRaces();
    const ArrayOfArrayString table = analyser.getRacesTable();
    ASSERT_EQ(table.size(), 11u);
    EXPECT_EQ(table[2][1], "1");
    // One row gives no slope over time, so the rate is a dash, while a mean such as MAP two lines
    // below needs just that row.
    EXPECT_EQ(table[3][1], "--");
    EXPECT_EQ(table[10][1], "--");
    EXPECT_EQ(table[4][1], "1.000");
    // lambda, EGT #1 and Spark are not in the log.
    for (size_t row : {6u, 7u, 8u})
        for (size_t bin = 1; bin <= 13; ++bin)
            EXPECT_EQ(table[row][bin], "--") << row << " " << bin;
    // The third bin, 1750 to 2250, holds the five rows from 1800 to 2200, enough for a rate.
    EXPECT_NE(table[3][3], "--");

    BuiltLog noMap(join({rise(1000, 3000, 100), {10}}), "Time RPM");
    RaceLogAnalyser without;
    without.setQuorDataLogDesc(&noMap.desc);
    without.print();
    without.analyzeRaces();
    // Without MAP just the head row is left, although the speeds rise by 2000 and fall again.
    EXPECT_EQ(without.getRacesTable().size(), 1u);
}

TEST(RaceLogAnalyser, GearClicksChangeTheGearAndTorqueOfTheirLogOnly)
{
    Root root("[defaultTorqueConfig]\n1=3\n5=2\n6=1.5\n");
    std::unique_ptr<CarParameters> car(CarConfigHelper::getCarParams());
    // Works out the expected text with the same car settings and three decimals. The 1000 is the
    // rate the table shows for this race of the fixture.
    const auto torque = [&](const char* gear) {
        car->setCurrentDrivetrain(gear);
        return wxString::Format("%.3f", car->getTorque(1000));
    };
    {
        QUORLogParser parser;
        parser.parseDir(fixtures(), wxArrayString(), "*.csv", wxArrayString());
        RaceLogAnalyser analyser;
        analyser.setQuorDataLogDesc(&parser.getQuorDataLogDesc());
        analyser.print();
        analyser.analyzeRaces();
        ArrayOfArrayString table = analyser.getRacesTable();
        EXPECT_EQ(table[9][1], torque("1"));
        // Ends on gear 1 to show that a click can also go back. The click on 5 after the loop
        // leaves a value that differs from the default 1, so the later checks can tell it was
        // kept.
        for (const char* gear : {"5", "6", "1"})
        {
            analyser.setGearNo(0, 0, wxAtoi(gear));
            table = analyser.getRacesTable();
            EXPECT_EQ(table[1][3], gear);
            EXPECT_EQ(table[9][1], torque(gear)) << gear;
            // Row 11 opens the second race, whose gear must stay as it was.
            EXPECT_EQ(table[11][3], "1");
        }
        analyser.setGearNo(0, 0, 5);
    }
    // The gear is kept for a.csv's race 0 and for no other log's race 0.
    BuiltLog other(join({rise(1000, 3000, 100), {10}}));
    RaceLogAnalyser next;
    next.setQuorDataLogDesc(&other.desc);
    next.print();
    next.analyzeRaces();
    EXPECT_EQ(next.getRacesTable()[1][3], "1");
    RacesCache cache;
    cache.initConfig();
    // A fresh cache reads the file, so the click must have been written out by the time the first
    // analyser is gone.
    EXPECT_EQ(cache.getGearNumber(fixtures() + "/a.csv", 0), 5);
}
