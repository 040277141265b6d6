#include "compiled/harness/IniFileTester.h"
#include "common/DirHelper.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"
#include "parsers/MTConfigData.h"
#include "tests/support/CompiledLogWriter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

using inifiles::IniFileTester;

namespace {

const char* const kDescription = QUOR_SOURCE_DIR "/compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini";

/// A program root whose config folder holds the firmware's description and a log written beside it.
struct Root
{
    Root()
    {
        dir.write("config/quorDesk-k7-1.2.23.ini", TempDir::read(kDescription));
        dir.write("config/NBafr100.inc", TempDir::read(QUOR_SOURCE_DIR "/resources/config/NBafr100.inc"));
        dir.write("logs/.keep", "");
        DirHelper::SetPath(DH_CONFIG, dir.file("config"));
        DirHelper::SetPath(DH_LOGS, dir.file("logs"));
        log = dir.file("drive.quorlog");
        result = dir.file("logs/IniFileTest.log");
    }
    DirHelper::Scope dirs;
    TempDir dir;
    wxString log;
    wxString result;
};

} // namespace

TEST(IniFileTester, BothWaysAgreeOnEveryValueOfEveryCase)
{
    Root root;
    // Twelve records: the second configuration snapshot, the long gap and records with and without a fix.
    ASSERT_TRUE(CompiledLogWriter().write(root.log, 12));
    IniFileTester tester(root.log, root.result);
    ASSERT_TRUE(tester.test(12)) << tester.getError();
    ASSERT_EQ(tester.getResults().size(), 43u);
    for (size_t i = 0; i < tester.getResults().size(); ++i)
    {
        const auto& r = tester.getResults()[i];
        EXPECT_GT(r.symbols, 200) << i;
        // The two ways give every value alike: any difference is a fault of one of them.
        for (const wxString& line : r.lines)
            ADD_FAILURE() << "case " << i << ": " << line;
    }
    const std::string text = TempDir::read(root.result);
    EXPECT_NE(text.find("=== NUMBER OF TESTS: 43 ==="), std::string::npos);
    EXPECT_NE(text.find("===TEST CASE NO.(42)==="), std::string::npos);
    EXPECT_NE(text.find("=== NUMBER OF MISSED TESTS: "), std::string::npos);
}

TEST(IniFileTester, RecordsBeforeTheFirstFixKeepTheirGpsValuesOnBothWays)
{
    // A record without a fix has no GPS data: neither way computes a position or a height from it (the
    // interpreted one made the height -1000 m of a missing field), both keep what the value set held.
    const struct
    {
        const char* what;
        unsigned firstFix; ///< the first record with a fix; 8: none has one
    } logs[] = {
        {"a fix from the first record on", 0}, {"the first fix at record 4", 4}, {"no fix at all", 8}};
    for (const auto& log : logs)
    {
        SCOPED_TRACE(log.what);
        Root root;
        ASSERT_TRUE(CompiledLogWriter().firstFixAt(log.firstFix).write(root.log, 8));
        IniFileTester tester(root.log, root.result);
        ASSERT_TRUE(tester.test(8)) << tester.getError();
        ASSERT_EQ(tester.getResults().size(), 43u);
        EXPECT_EQ(tester.getMissedTests(), 0);
        for (size_t i = 0; i < tester.getResults().size(); ++i)
            for (const wxString& line : tester.getResults()[i].lines)
                ADD_FAILURE() << "case " << i << ": " << line;
        const auto& values = tester.getValues().at(0);
        for (unsigned record = 0; record < 8; ++record)
        {
            SCOPED_TRACE(record);
            const IniFileTester::RecordValues& v = values.at(record).front();
            if (record < log.firstFix)
                for (const char* name : {"height", "rawHeight", "latitude", "gpsSpeed"})
                {
                    EXPECT_EQ(v.at(name).first, 0.0) << name;
                    EXPECT_EQ(v.at(name).second, 0.0) << name;
                }
            else
            {
                EXPECT_NEAR(v.at("latitude").first, 48.3012, 0.001);
                EXPECT_EQ(v.at("height").first, (v.at("rawHeight").first - 10000) / 10);
            }
        }
    }
}

TEST(IniFileTester, AValueChangedOnOneSideIsReportedForTheNamesUsingIt)
{
    Root root;
    ASSERT_TRUE(CompiledLogWriter(11).write(root.log, 6));
    IniFileTester tester(root.log, root.result);
    tester.setDescriptionHook([](MTConfigData& description) {
        if (Symbol* knots = description.getSymbolMgr().getSymbol("rawKnots"))
            knots->m_scale = 2;
    });
    ASSERT_TRUE(tester.test(6)) << tester.getError();
    ASSERT_EQ(tester.getResults().size(), 43u);
    for (const auto& r : tester.getResults())
    {
        std::set<wxString> names;
        for (const wxString& name : r.differing)
            names.insert(name);
        EXPECT_EQ(names, (std::set<wxString>{"rawKnots", "gpsSpeed"}));
    }
    EXPECT_EQ(tester.getMissedTests(), 43);
}

TEST(IniFileTester, RecordsAskedOutOfOrderAndTwiceGiveWhatTheyGiveInOrderOnBothWays)
{
    Root root;
    ASSERT_TRUE(CompiledLogWriter().write(root.log, 8));
    IniFileTester tester(root.log, root.result);
    // First every record in order; then backwards and in the zoom and tooltip pattern of the log graph:
    // a record, one far back, the first again.
    tester.setRecordOrder({0, 1, 2, 3, 4, 5, 6, 7, 7, 5, 3, 6, 2, 7, 0, 4, 1, 2, 0});
    ASSERT_TRUE(tester.test(8)) << tester.getError();
    const auto& cases = tester.getValues();
    ASSERT_EQ(cases.size(), 43u);
    int compared = 0;
    for (size_t c = 0; c < cases.size(); ++c)
    {
        ASSERT_EQ(cases[c].size(), 8u) << c;
        for (const auto& [record, visits] : cases[c])
        {
            ASSERT_GE(visits.size(), 2u) << record;
            const IniFileTester::RecordValues& inOrder = visits.front();
            for (size_t v = 1; v < visits.size(); ++v)
                for (const auto& [name, pair] : visits[v])
                {
                    const auto& expected = inOrder.at(name);
                    ++compared;
                    EXPECT_TRUE(IniFileTester::same(pair.first, expected.first))
                        << "case " << c << " record " << record << " " << name << " interpreted "
                        << pair.first << " in order " << expected.first;
                    EXPECT_TRUE(IniFileTester::same(pair.second, expected.second))
                        << "case " << c << " record " << record << " " << name << " compiled " << pair.second
                        << " in order " << expected.second;
                }
        }
    }
    EXPECT_GT(compared, 43 * 11 * 200);
    // The drive moves: the values with state are not all zero.
    const auto& last = cases[0].at(7).front();
    EXPECT_GT(last.at("distanceSum").second, 0.0);
    EXPECT_GT(last.at("distanceSum").first, 0.0);
}

TEST(IniFileTester, ALogItCannotUseRunsNoCaseAndKeepsTheOldResult)
{
    Root root;
    root.dir.write("logs/IniFileTest.log", "earlier result\n");
    root.dir.write("drive.quorlog", "no block log at all");
    {
        IniFileTester tester(root.log, root.result);
        EXPECT_FALSE(tester.test());
        EXPECT_NE(tester.getError().Find("no block log"), wxNOT_FOUND);
        EXPECT_TRUE(tester.getResults().empty());
    }
    // A log of a firmware without a description in the config folder.
    wxRemoveFile(root.dir.file("config/quorDesk-k7-1.2.23.ini"));
    ASSERT_TRUE(CompiledLogWriter().write(root.log, 3));
    {
        IniFileTester tester(root.log, root.result);
        EXPECT_FALSE(tester.test());
        EXPECT_NE(tester.getError().Find("no description"), wxNOT_FOUND);
    }
    EXPECT_EQ(TempDir::read(root.result), "earlier result\n");
}

TEST(IniFileTester, SameResultsCountEqual)
{
    const struct
    {
        double a, b;
        bool same;
    } cases[] = {
        {12.0, 12.000001, true},    {12.0, 12.5, false},          {NAN, NAN, true},         {NAN, 0, false},
        {INFINITY, INFINITY, true}, {-INFINITY, INFINITY, false}, {INFINITY, 1e300, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniFileTester::same(c.a, c.b), c.same) << c.a << " " << c.b;
}
