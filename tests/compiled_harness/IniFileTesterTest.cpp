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

/// The reviewed disagreements: the names on which the two ways are meant to differ, and why.
const struct
{
    const char* name;
    const char* compiled;
    const char* interpreted;
} kReviewed[] = {
    {"distance", "each description object keeps its own last fix, fresh when it is made",
     "the log history's formula evaluator keeps its last fix over all records and cases, fed once per "
     "record"},
    {"course", "each description object keeps its own last fix, fresh when it is made",
     "the log history's formula evaluator keeps its last fix over all records and cases, fed once per "
     "record"},
    {"distanceSum", "the running sum of this description's distances",
     "the log history puts in the track distance of the record's fix, computed over the whole log first"},
    {"knock_ref_avg1",
     "under WOODGAS_CONTROLLER the knock calibration bytes have no variant and read 0, so the midpoint "
     "formula gives -64",
     "under WOODGAS_CONTROLLER the knock calibration bytes are no names of the description; the formula "
     "fails and the value stays 0"},
    {"egoVoltage2",
     "under NARROW_BAND_EGO the branch taken is computed: the sensor voltage when egoType is 0",
     "under NARROW_BAND_EGO \"lambda2\" is no name of the description, so the formula fails in either branch "
     "and the value stays 0"},
    {"isEGO", "bit 2 of the record's status byte, as the firmware sets it",
     "the log history's converter smooths \"isEGO\" into a two-state value over its evaluations, two per "
     "record"},
};

bool reviewed(const wxString& name)
{
    for (const auto& r : kReviewed)
        if (name == r.name)
            return true;
    return false;
}

wxString nameOf(const wxString& line)
{
    return line.BeforeFirst('\t').BeforeFirst('[');
}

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
        for (const wxString& line : r.lines)
            if (!reviewed(nameOf(line)))
                ADD_FAILURE() << "case " << i << ": " << line;
    }
    const std::string text = TempDir::read(root.result);
    EXPECT_NE(text.find("=== NUMBER OF TESTS: 43 ==="), std::string::npos);
    EXPECT_NE(text.find("===TEST CASE NO.(42)==="), std::string::npos);
    EXPECT_NE(text.find("=== NUMBER OF MISSED TESTS: "), std::string::npos);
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
            if (!reviewed(name))
                names.insert(name);
        EXPECT_EQ(names, (std::set<wxString>{"rawKnots", "gpsSpeed"}));
    }
    EXPECT_EQ(tester.getMissedTests(), 43);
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
