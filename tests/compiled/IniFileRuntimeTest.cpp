/*
 * Runs the fixture description against small packet logs and compares its items with values worked
 * out by hand or by the formula evaluator. Packets go into the log first, then the file is built
 * over log and model. init binds one realtime record with the GPS packet and configuration before
 * it, call and callArrayFunction read from that binding, and reset releases it. calculate fills a
 * whole hash of names and keeps the old value of an item that fails. Distance, course and sum
 * depend on earlier records, yet not on the order in which records are visited.
 */
#include "IniFile_Fixture.h"
#include "common/DirHelper.h"
#include "common/RPNFunctions.h"
#include "common/RPNParser.h"
#include "tests/compiled/CompiledLog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>

using namespace compiledtest;
using inifiles::IniFile_Fixture;
using inifiles::InvalidDataSource;
using inifiles::InvalidSymbol;

namespace {

/// The data of one realtime record of the fixture's layout (37 bytes).
std::vector<unsigned char> record(unsigned char first = 5)
{
    std::vector<unsigned char> d(37, 0);
    d[0] = first;
    d[13] = 13;
    for (int i = 20; i < 24; ++i)
        d[i] = 0xFF;
    // Big-endian two's complement: 0xFFFE here and 0xFFFFFE in the next three bytes are both -2.
    d[24] = 0xFF, d[25] = 0xFE;
    d[26] = 0xFF, d[27] = 0xFF, d[28] = 0xFE;
    // The float is stored low byte first, unlike the integers above: 00 00 80 3F is 0x3F800000,
    // which is 1.0.
    d[30] = 0x00, d[31] = 0x00, d[32] = 0x80, d[33] = 0x3F;
    // Three bytes of a second float fit before the record ends at 37; its item, rtF32Edge, is
    // expected to read 0 and not a value built from a partial float.
    d[34] = 0x00, d[35] = 0x00, d[36] = 0x80;
    return d;
}

// Holds what a compiled file reads from. The file goes on using the log and model it was built
// with, so it is declared last and destroyed first.
struct Fixture
{
    Model model;
    QUORLogBuffer log;
    std::unique_ptr<IniFile_Fixture> file;

    void make(const BoolHash& set = BoolHash())
    {
        file = std::make_unique<IniFile_Fixture>(&log, &model.model, 23, set);
    }
    // Reads one item with its record bound for just this call. An exception from call would skip
    // the reset, so cases that expect one go to the file directly.
    double at(unsigned rtidx, const wxString& name)
    {
        EXPECT_TRUE(file->init(rtidx));
        const double v = file->call(name);
        file->reset();
        return v;
    }
};

bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

} // namespace

TEST(CompiledRuntime, ReadersTakeTheirBytesAsTheLayoutSays)
{
    Fixture f;
    // Pairs are offset and value. Several mark the first and last cell of a table, such as 16 and
    // 21 for cfgTable or 50 and 113 for cfgGrid, so a wrong start or stride shows.
    f.log.addPacket(config(page(0, {{0, 7},
                                    {254, 99},
                                    {10, 0xA5},
                                    {16, 1},
                                    {21, 4},
                                    {40, 150},
                                    {41, 20},
                                    {44, 1},
                                    {45, 0x2C},
                                    {50, 130},
                                    {113, 7},
                                    {120, 9},
                                    {151, 5},
                                    {200, 30},
                                    {201, 80}})));
    // 48301200 is 0x02E10490, stored high byte first from payload byte 3, so gps3 reads 0x02. The
    // packet comes before the record, or the record would have no fix to bind.
    f.log.addPacket(gps(48301200, 16000000));
    f.log.addPacket(realtime(record()));
    f.make();
    const struct
    {
        const char* name;
        double value;
    } cases[] = {
        {"rt0", 5},         {"rt13", 106},     {"rtFar", 80},  {"rtU32", 4294967295.0},
        {"rtS16", -2},      {"rtS24", -2},     {"rtF32", 1.0}, {"rtF32Edge", 0},
        {"gps3", 0x02},     {"cfg0", 7},       {"cfg254", 99}, {"cfgBits", 10},
        {"cfgBitsOfs", 10}, {"cfgCustom", 15}, {"cfgMap", 20}, {"fw_build", 23},
        {"fw_major", 1},    {"fw_minor", 2},   {"rtidx", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(f.at(0, c.name), c.value) << c.name;
    ASSERT_TRUE(f.file->init(0));
    // The scalar readers see 255 bytes of a configuration page, not the model's 512.
    EXPECT_EQ(f.file->getPageBuffer(5).length, 255);
    // Offset 255 is one past the last of the 255 bytes; such a read gives 0 and does not throw.
    EXPECT_EQ(f.file->scalar_u08(5, 255, 1, 0), 0);
    const QuorMatrix<double> table = f.file->callArrayFunction("cfgTable");
    ASSERT_EQ(table.getRowCount(), 2u);
    ASSERT_EQ(table.getColCount(), 3u);
    EXPECT_EQ(table.get(0, 0), 4);         // (1 + 1) × 2
    EXPECT_EQ(table.get(1, 2), 10);        // byte 16 + 1 × 3 + 2: (4 + 1) × 2
    EXPECT_EQ(f.file->call("cfgU16"), 75); // 0x012C big-endian, × 0.25
    const QuorMatrix<double> grid = f.file->callArrayFunction("cfgGrid");
    ASSERT_EQ(grid.getRowCount(), 8u);
    ASSERT_EQ(grid.getColCount(), 8u);
    // Cells are the raw byte less 100: 130 gives 30, and 7 in the last cell gives -93.
    EXPECT_EQ(grid.get(0, 0), 30);
    EXPECT_EQ(grid.get(7, 7), -93); // byte 50 + 63
    // A 64-cell row keeps the 32 cells a matrix holds.
    const QuorMatrix<double> wide = f.file->callArrayFunction("cfgWide");
    ASSERT_EQ(wide.getColCount(), 32u);
    EXPECT_EQ(wide.get(0, 0), 9);
    EXPECT_EQ(wide.get(0, 31), 5);
    const QuorMatrix<double> custom = f.file->callArrayFunction("cfgCustomRow");
    ASSERT_EQ(custom.getColCount(), 4u);
    EXPECT_EQ(custom.get(0, 0), 80);  // below 50: x + 50
    EXPECT_EQ(custom.get(0, 1), 160); // x + x
    f.file->reset();
}

TEST(CompiledRuntime, ConvertersAndVariantsFollowTheDefineSet)
{
    Fixture f;
    f.log.addPacket(config(page(0, {{40, 210}, {41, 20}})));
    f.log.addPacket(realtime(record()));
    // KNOCK_DEBUG counts only inside KNOCK_ALTERNATIVE: alone it leaves knockPair at 13, together
    // they give 11 instead of 12. An item whose define is off still answers, with 0, as
    // onlyCelsius does. HIGHBOOST doubles the map value.
    const struct
    {
        BoolHash set;
        double lam, onlyCelsius, knockPair, map;
    } cases[] = {
        {BoolHash(), 2, 0, 13, 20},
        {defines({"NARROW_BAND_EGO", "CELSIUS"}), 1, 5, 13, 20},
        {defines({"KNOCK_ALTERNATIVE"}), 2, 0, 12, 20},
        {defines({"KNOCK_ALTERNATIVE", "KNOCK_DEBUG", "HIGHBOOST"}), 2, 0, 11, 40},
        {defines({"KNOCK_DEBUG"}), 2, 0, 13, 20},
    };
    for (const auto& c : cases)
    {
        f.make(c.set);
        EXPECT_EQ(f.at(0, "lam"), c.lam);
        EXPECT_EQ(f.at(0, "onlyCelsius"), c.onlyCelsius);
        EXPECT_EQ(f.at(0, "knockPair"), c.knockPair);
        EXPECT_EQ(f.at(0, "cfgMap"), c.map);
        EXPECT_EQ(f.at(0, "cfgCustom"), 25); // 20 + (210 − 200) × 0.5
    }
    f.make(defines({"NARROW_BAND_EGO"}));
    EXPECT_EQ(f.at(0, "lam"), 1);
    f.file->reinit(BoolHash());
    EXPECT_EQ(f.at(0, "lam"), 2);
    // Variants have no name of their own; tables are reached only as tables.
    for (const char* name : {"lam_0", "cfgTable", "nosuch"})
    {
        // No record is bound at this point, so the name is looked up before data is needed: the
        // error is InvalidSymbol and carries the name asked for.
        try
        {
            f.file->call(name);
            ADD_FAILURE() << name;
        }
        catch (const InvalidSymbol& e)
        {
            EXPECT_EQ(e.toString(), name);
        }
    }
    EXPECT_THROW(f.file->callArrayFunction("cfg0"), InvalidSymbol);
    ASSERT_EQ(f.file->getDefinesTestCases().size(), 3u);
    EXPECT_EQ(f.file->getDefinesTestCases()[0].find(0x80)->second, 1);
    EXPECT_TRUE(f.file->getDefinesTestCases()[1].empty());
}

TEST(CompiledRuntime, FormulasGiveWhatTheFormulaEvaluatorGives)
{
    Fixture f;
    f.log.addPacket(realtime(record()));
    f.make();
    std::ifstream in(QUOR_TEST_DATA_DIR "/fixture.ini");
    // Takes lines of the form e_name = {formula}, "", "": group 1 is the item's name and group 2
    // the formula text between the braces. Other lines of the file are skipped.
    const std::regex item(R"(^(e_\w+) = \{(.*)\}, "", ""$)");
    std::string line;
    int seen = 0;
    while (std::getline(in, line))
    {
        std::smatch m;
        if (!std::regex_match(line, m, item) || m[1] == "e_items")
            continue;
        ++seen;
        RPNParser parser;
        double interpreted = 0;
        ASSERT_TRUE(parser.calculate(wxString(m[2].str()), interpreted)) << m[2];
        const double compiled = f.at(0, wxString(m[1].str()));
        EXPECT_TRUE(same(interpreted, compiled)) << m[1] << ": " << interpreted << " vs " << compiled;
    }
    // Without this floor a missing file or a changed line format would leave the loop empty and
    // the test passing.
    EXPECT_GE(seen, 25);
    EXPECT_EQ(f.at(0, "e_tern3"), 3); // the evaluator's grouping of ?: chains, not C's
    // e_items reads other items, so it stays out of the loop and is worked by hand: rt13 is 106
    // and rt0 is 5, giving 53 + 15 = 68.
    EXPECT_EQ(f.at(0, "e_items"), 106 / 2 + 5 * 3);
}

TEST(CompiledRuntime, RecordsBindTheirOwnPacketsAndConfiguration)
{
    // Record 0 (10.0 s) has the first configuration and no fix; record 1 (10.2 s) has the same
    // configuration and the fix before it; record 2 (10.3 s) has the second configuration; record
    // 3 (10.4 s) carries no data.
    Fixture f;
    f.log.addPacket(config(page(0, {{0, 1}})));
    f.log.addPacket(rtTime(10000));
    f.log.addPacket(realtime(record(10)));
    f.log.addPacket(gps(48301200, 16000000));
    f.log.addPacket(rtTime(10200));
    f.log.addPacket(realtime(record(14)));
    f.log.addPacket(config(page(0, {{0, 2}})));
    f.log.addPacket(rtTime(10300));
    f.log.addPacket(realtime(record(19)));
    f.log.addPacket(rtTime(10400));
    f.log.addPacket(realtime({}));
    f.make();

    LogCapture capture;
    // calculate fills the names already in the hash. The negative seeds show what it left alone:
    // gps3 fails for want of a fix and nosuch is unknown, so both keep theirs while rt0 and time
    // are overwritten.
    DoubleHash values;
    values["rt0"] = -1;
    values["gps3"] = -7;
    values["nosuch"] = -9;
    values["time"] = -5;
    f.file->calculate(0, values);
    EXPECT_EQ(values["rt0"], 10);
    EXPECT_EQ(values["gps3"], -7);
    EXPECT_EQ(values["nosuch"], -9);
    EXPECT_DOUBLE_EQ(values["time"], 0.0); // the log's times count from its first record
    EXPECT_EQ(capture.count("DATA_SOURCE_VEZA_PACKET"), 1);
    EXPECT_EQ(capture.count("nosuch"), 1);
    // The same items failing again, at this record and the next, are not logged again.
    DoubleHash again = values;
    f.file->calculate(0, again);
    again.erase("gps3");
    f.file->calculate(3, again);
    EXPECT_EQ(capture.count("DATA_SOURCE_VEZA_PACKET"), 1);
    EXPECT_EQ(capture.count("nosuch"), 1);

    // Past the log: nothing changes and nothing is logged.
    DoubleHash untouched = values;
    f.file->calculate(4, untouched);
    f.file->calculate(5, untouched);
    EXPECT_EQ(untouched["rt0"], 10);
    EXPECT_EQ(untouched["time"], 0.0);
    EXPECT_FALSE(f.file->init(5));

    EXPECT_EQ(f.at(1, "gps3"), 2);
    EXPECT_EQ(f.at(1, "cfg0"), 1);
    EXPECT_EQ(f.at(2, "cfg0"), 2);
    // The previous record of 10.3 s is the one of 10.0 s: 10.2 s lies closer than 0.2 s.
    EXPECT_DOUBLE_EQ(f.at(2, "time"), 0.3);
    EXPECT_DOUBLE_EQ(f.at(2, "dt"), 0.3);
    // Taken against record 0; record 1, with its 14, would give 5.
    EXPECT_EQ(f.at(2, "rtDiff"), 19 - 10);
    EXPECT_NEAR(f.at(2, "rtPerSecond"), 9 / 0.3, 1e-9);
    // The previous record's reading leaves the current one bound, with its own configuration.
    ASSERT_TRUE(f.file->init(2));
    f.file->call("rtDiff");
    EXPECT_EQ(f.file->call("rt0"), 19);
    EXPECT_EQ(f.file->call("cfg0"), 2);
    f.file->reset();
    // The first record has none before it.
    ASSERT_TRUE(f.file->init(0));
    EXPECT_THROW(f.file->call("dt"), InvalidDataSource);
    EXPECT_THROW(f.file->call("rtDiff"), InvalidDataSource);
    f.file->reset();
    // A record of no data bytes reads every field as outside it.
    EXPECT_EQ(f.at(3, "rt13"), 80);
    // Unbound, the record's own pages fail; the configuration stays readable.
    EXPECT_THROW(f.file->call("rt0"), InvalidDataSource);
    EXPECT_EQ(f.file->call("cfg0"), 2);
}

TEST(CompiledRuntime, ThePreviousRecordIsLookedForAmongTheLastRecordsOnly)
{
    // One record at 10 s, then a long stretch whose times stand still, as a logger with a stuck clock
    // writes them: a record far into it has no previous record instead of searching the whole log.
    Fixture f;
    f.log.addPacket(rtTime(10000));
    f.log.addPacket(realtime(record(10)));
    // Record 0 is the one at 10 s and these follow it, so the last has the index still, which puts
    // record 0 500 records beyond the search's reach.
    const int still = inifiles::IniFileBase::PREVIOUS_SEARCH_RECORDS + 500;
    for (int i = 0; i < still; ++i)
    {
        f.log.addPacket(rtTime(11000));
        f.log.addPacket(realtime(record(20)));
    }
    f.make();
    // Record 0 is within reach from here: dt is 11 - 10 = 1 s and rtDiff is 20 - 10 = 10. The
    // records between share this one's time and cannot serve as the previous record.
    const unsigned near = static_cast<unsigned>(inifiles::IniFileBase::PREVIOUS_SEARCH_RECORDS - 100);
    EXPECT_DOUBLE_EQ(f.at(near, "dt"), 1.0);
    EXPECT_EQ(f.at(near, "rtDiff"), 10);
    ASSERT_TRUE(f.file->init(static_cast<unsigned>(still)));
    EXPECT_THROW(f.file->call("dt"), InvalidDataSource);
    f.file->reset();
}

TEST(CompiledRuntime, WithoutAConfigurationModelConfigurationItemsFail)
{
    QUORLogBuffer log;
    log.addPacket(realtime(record()));
    IniFile_Fixture file(&log, nullptr, 23, BoolHash());
    ASSERT_TRUE(file.init(0));
    EXPECT_EQ(file.call("rt0"), 5);
    try
    {
        file.call("cfg0");
        ADD_FAILURE();
    }
    catch (const InvalidDataSource& e)
    {
        EXPECT_EQ(e.toString(), "DATA_SOURCE_CONFIG");
    }
}

TEST(CompiledRuntime, HelpersAtTheirEdges)
{
    using B = inifiles::IniFileBase;
    // The result is held at the ends, so 25 gives 100, and the ends may come in falling order: 12
    // lies a fifth of the way from 10 to 20 and gives 20.
    EXPECT_EQ(B::interpolate(10, 20, 0, 100, 15), 50);
    EXPECT_EQ(B::interpolate(10, 20, 0, 100, 25), 100);
    EXPECT_EQ(B::interpolate(20, 10, 100, 0, 12), 20);
    // Bins are 0, 10, 20 and values 5, 7, 9: 15 falls halfway between 7 and 9 and gives 8, while
    // -3 and 99 take the end values.
    QuorMatrix<double> bins(1, 3, 0.0), values(1, 3, 0.0);
    for (unsigned i = 0; i < 3; ++i)
    {
        bins.set(0, i, 10.0 * i);
        values.set(0, i, 5 + 2.0 * i);
    }
    for (auto c : {std::pair<double, double>{15, 8}, {-3, 5}, {99, 9}, {10, 7}})
        EXPECT_EQ(B::interpolate2d(bins, values, c.first), c.second) << c.first;
    QuorMatrix<double> t(3, 3, 0.0);
    t.set(2, 2, 42);
    EXPECT_EQ(B::interpolate3d(bins, bins, t, 50, 50), 42);
    // The selector is cut toward zero, so 7.9 picks case 7 and -0.5 case 0; NaN also picks case 0,
    // and a selector outside the cases gives 0. Converting NaN or 1e300 straight to an integer is
    // undefined in C++, so the range matters before the cast.
    const double v[] = {10, 11, 12, 13, 14, 15, 16, 17};
    for (auto c : {std::pair<double, double>{7.9, 17}, {8, 0}, {-1, 0}, {-0.5, 10}, {NAN, 10}, {1e300, 0}})
        EXPECT_EQ(B::switchCase8(c.first, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), c.second)
            << c.first;
    // Distance is in metres: 0.001 degree of latitude is about 111 and of longitude at 48 degrees
    // about 74.5, together about 134. Course counts clockwise from north.
    EXPECT_NEAR(B::calculateDistance(48.0, 16.0, 48.001, 16.001), 133.907, 0.001);
    EXPECT_NEAR(B::getCourse(48.0, 16.0, 48.001, 16.0), 0, 1e-9);
    EXPECT_NEAR(B::getCourse(48.0, 16.0, 48.0, 16.001), 90, 1e-9);
    EXPECT_EQ(B::table(3, "no-such-table.inc"), 0.0);
}

TEST(CompiledRuntime, EachGpsCallSiteKeepsItsOwnFix)
{
    using Fix = inifiles::IniFileBase::GpsFix;
    Fixture f;
    for (int i = 0; i < 3; ++i)
        f.log.addPacket(realtime(record()));
    f.make();
    // North-east, then east along one latitude; a second site sees the first record without a fix.
    const Fix fixes[] = {{48.0, 16.0}, {48.001, 16.001}, {48.001, 16.002}};
    const auto fixAt = [&] { return fixes[static_cast<int>(f.file->rtidx())]; };
    const auto laterFixAt = [&] {
        if (f.file->rtidx() == 0)
            throw inifiles::InvalidDataSource(inifiles::InvalidDataSource::DATA_SOURCE_VEZA_PACKET);
        return fixAt();
    };
    ASSERT_TRUE(f.file->init(0));
    // The first argument names the call site, and each site has its own last fix. A first fix has
    // nothing before it, so distance and course are 0.
    EXPECT_EQ(f.file->getGpsDistance(0, fixAt), 0.0);
    EXPECT_EQ(f.file->getGpsCourse(1, fixAt), 0.0);
    // Asked again for the same record, a site gives the same answer.
    EXPECT_EQ(f.file->getGpsDistance(0, fixAt), 0.0);
    EXPECT_THROW(f.file->getGpsDistance(3, laterFixAt), inifiles::InvalidDataSource);
    f.file->reset();
    ASSERT_TRUE(f.file->init(1));
    const double d = f.file->getGpsDistance(0, fixAt);
    EXPECT_NEAR(d, 133.907, 0.001);
    EXPECT_EQ(f.file->getGpsDistance(0, fixAt), d);
    EXPECT_NEAR(f.file->getGpsCourse(1, fixAt), 33.79, 0.01);
    EXPECT_EQ(f.file->sum(2, [&] { return f.file->getGpsDistance(0, fixAt); }), d);
    EXPECT_EQ(f.file->sum(2, [&] { return f.file->getGpsDistance(0, fixAt); }), d); // once per record
    EXPECT_EQ(f.file->getGpsDistance(3, laterFixAt), 0.0);                          // that site's first fix
    f.file->reset();
    ASSERT_TRUE(f.file->init(2));
    EXPECT_GT(f.file->getGpsDistance(0, fixAt), 70.0);
    EXPECT_NEAR(f.file->getGpsCourse(1, fixAt), 90, 1e-6);
    f.file->reset();
}

TEST(CompiledRuntime, SitesWithStateGiveEachRecordWhatOnePassInRecordOrderGives)
{
    using Fix = inifiles::IniFileBase::GpsFix;
    // A drive with a stop (records 2 and 3 share a fix) and a record whose position cannot be read.
    const Fix fixes[] = {{48.0, 16.0}, {48.001, 16.001}, {48.002, 16.001}, {48.002, 16.001},
                         {0, 0},       {48.002, 16.003}, {48.001, 16.004}};
    const int count = 7;
    const int unreadable = 4;
    // What one pass in record order gives, fed through the formula evaluator's own functions.
    std::vector<double> distance(count), course(count), total(count);
    {
        ExpressionFvGetGPSDistance d;
        ExpressionFvGetGPSCourse c;
        double running = 0;
        for (int r = 0; r < count; ++r)
        {
            // An unreadable record is not fed in: the total stays as it was and record 5 is
            // measured from record 3.
            if (r == unreadable)
            {
                total[r] = running;
                continue;
            }
            distance[r] = d.next(fixes[r].latitude, fixes[r].longitude);
            course[r] = c.next(fixes[r].latitude, fixes[r].longitude);
            running += distance[r];
            total[r] = running;
        }
    }
    Fixture f;
    for (int i = 0; i < count; ++i)
        f.log.addPacket(realtime(record()));
    f.make();
    const auto fixAt = [&] {
        const int r = static_cast<int>(f.file->rtidx());
        if (r == unreadable)
            throw inifiles::InvalidDataSource(inifiles::InvalidDataSource::DATA_SOURCE_VEZA_PACKET);
        return fixes[r];
    };
    const auto distanceAt = [&] { return f.file->getGpsDistance(0, fixAt); };
    // Backwards, from the middle, and each order twice: a record gives the same values every time.
    for (const std::vector<int>& order :
         {std::vector<int>{6, 5, 4, 3, 2, 1, 0, 6, 0}, std::vector<int>{3, 1, 5, 3, 0, 2, 6, 4, 1}})
        for (int r : order)
        {
            // Visited out of order, a record's values still have to account for the records before
            // it, so they cannot rest on what was asked last.
            ASSERT_TRUE(f.file->init(static_cast<unsigned>(r)));
            if (r == unreadable)
            {
                EXPECT_THROW(distanceAt(), inifiles::InvalidDataSource);
                EXPECT_THROW(f.file->sum(2, distanceAt), inifiles::InvalidDataSource);
            }
            else
            {
                EXPECT_DOUBLE_EQ(distanceAt(), distance[r]) << r;
                EXPECT_DOUBLE_EQ(f.file->getGpsCourse(1, fixAt), course[r]) << r;
                EXPECT_DOUBLE_EQ(f.file->sum(2, distanceAt), total[r]) << r;
            }
            f.file->reset();
        }
    EXPECT_GT(total[count - 1], 300.0);
    EXPECT_EQ(distance[3], 0.0);
    // Standing still gives no direction, so the last course is kept.
    EXPECT_EQ(course[3], course[2]);
}

TEST(CompiledRuntime, TableFilesGiveTheSecondTokenOfTheirFourTokenLines)
{
    TempDir dir;
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, dir.path());
    std::string text = "; a lambda table\n";
    for (int i = 0; i < 10; ++i)
        text += "  DB " + std::to_string(100 + i) + " ; raw " + std::to_string(i) + "\n";
    // Leaving out the semicolon, the heading and this line have three tokens and take no row, so
    // DB 100 is row 0 and the DW line below is row 10.
    text += "DB 1 2\n";
    text += "DW 1470T ; raw 10\n";
    text += "DW -2.5x ; raw 11\n";
    text += "DW T ; raw 12\n";
    dir.write("fixture-afr.inc", text);
    using B = inifiles::IniFileBase;
    EXPECT_EQ(B::table(3.7, "fixture-afr.inc"), 103);
    EXPECT_EQ(B::table(0, "fixture-afr.inc"), 100);
    // The assembler's suffix after the number is no part of it.
    EXPECT_EQ(B::table(10, "fixture-afr.inc"), 1470);
    EXPECT_EQ(B::table(11, "fixture-afr.inc"), -2.5);
    EXPECT_EQ(B::table(12, "fixture-afr.inc"), 0);
    EXPECT_EQ(B::table(13, "fixture-afr.inc"), -1);
    EXPECT_EQ(B::table(-1, "fixture-afr.inc"), -1);
    EXPECT_EQ(B::table(1, "../fixture-afr.inc"), 0.0); // a name outside the config folder is no table
}
