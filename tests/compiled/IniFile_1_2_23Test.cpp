/*
 * Checks the named formulas of an evaluator against logs built byte by byte in memory.
 * Configuration, table and GPS packets are queued ahead of a realtime packet, which closes a
 * record that reads the pages sent before it. The evaluator takes the log, a model and a set of
 * defines that picks between formula variants; init selects the record, call or callArrayFunction
 * gives the result, and reset ends the pass. The first tests queue packets by hand and go page by
 * page, while the later ones describe records as Record values, mostly run through expectCases
 * with a fresh log per case.
 */
#include "IniFile_1_2_23.h"
#include "common/DirHelper.h"
#include "firmware/id/ECUInfo.h"
#include "tests/compiled/CompiledLog.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace compiledtest;
using inifiles::IniFile_1_2_23;
using inifiles::InvalidDataSource;

namespace {

/// One record of the firmware's 75 realtime bytes, all `fill`, with the given bytes set.
std::vector<unsigned char> rt(std::initializer_list<std::pair<int, int>> set, unsigned char fill = 0)
{
    std::vector<unsigned char> d(75, fill);
    for (const auto& s : set)
        d[static_cast<size_t>(s.first)] = static_cast<unsigned char>(s.second);
    return d;
}

// Keeps the log and the model that the evaluators point into, so it has to outlive each evaluator
// built on it and must not be moved meanwhile.
struct Log
{
    Model model;
    QUORLogBuffer log;
    // Builds a new evaluator for each question, so no value kept from an earlier record or define
    // set can reach the result. A failed init is reported but does not stop the call. If the
    // formula throws, reset is skipped and the exception goes on to the test.
    double value(const BoolHash& set, const wxString& name, unsigned record = 0)
    {
        IniFile_1_2_23 file(&log, &model.model, 23, set);
        EXPECT_TRUE(file.init(record));
        const double v = file.call(name);
        file.reset();
        return v;
    }
};

/// One value item under a define set at a record.
struct Value
{
    BoolHash set;
    const char* name;
    double value;
    unsigned record;
};

// Uses non-fatal checks, so one wrong item does not hide the others. The failure text carries the
// name and the record but not the defines, which matters where the same name is listed under
// several sets.
void expectValues(Log& l, std::initializer_list<Value> values, double tolerance)
{
    for (const Value& c : values)
        EXPECT_NEAR(l.value(c.set, c.name, c.record), c.value, tolerance) << c.name << " @" << c.record;
}

/// One cell of a table item under a define set, with the table's expected shape.
struct Cell
{
    BoolHash set;
    const char* name;
    unsigned rows, cols, row, col;
    double value;
};

// A failed ASSERT returns from this helper only: the remaining cells are skipped, but the calling
// test goes on with its next statement.
void expectCells(Log& l, std::initializer_list<Cell> cells, unsigned record = 0)
{
    for (const Cell& c : cells)
    {
        IniFile_1_2_23 file(&l.log, &l.model.model, 23, c.set);
        ASSERT_TRUE(file.init(record));
        const QuorMatrix<double> m = file.callArrayFunction(c.name);
        // The matrix is already held in a local here, so the evaluator can be reset before the
        // shape checks, whose early return would otherwise leave the pass open.
        file.reset();
        ASSERT_EQ(m.getRowCount(), c.rows) << c.name;
        ASSERT_EQ(m.getColCount(), c.cols) << c.name;
        EXPECT_NEAR(m.get(c.row, c.col), c.value, 1e-9) << c.name << " (" << c.row << ", " << c.col << ")";
    }
}

/// Table items whose variants all fail under `set` answer the invalid-array result.
void expectInvalidArrays(Log& l, const BoolHash& set, std::initializer_list<const char*> names)
{
    IniFile_1_2_23 file(&l.log, &l.model.model, 23, set);
    ASSERT_TRUE(file.init(0));
    // The evaluator's answer for a table without a usable variant is compared with the shape of a
    // matrix built from 0.0, so the helper doesn't hard-code that shape. The cell at (0, 0) must
    // exist and hold 0.
    const QuorMatrix<double> invalid(0.0);
    for (const char* name : names)
    {
        const QuorMatrix<double> m = file.callArrayFunction(name);
        EXPECT_EQ(m.getRowCount(), invalid.getRowCount()) << name;
        EXPECT_EQ(m.getColCount(), invalid.getColCount()) << name;
        EXPECT_EQ(m.get(0, 0), 0) << name;
    }
    file.reset();
}

} // namespace

// Two records share the realtime bytes 34 and 35 but differ in configuration byte 158, which is 1
// for the first and 0 for the second. With KNOCK_ALTERNATIVE and KNOCK_DEBUG, raw_adc_ch0
// therefore gives its stand-by value -1000 at record 0 and the real count 0x1234 at record 1.
// Without both defines the count is available at record 0 too.
TEST(IniFile_1_2_23, RealtimeChannelsAndTheirVariants)
{
    Log l;
    l.log.addPacket(config(page(0, {{158, 1}})));
    // Several bytes are read by more than one name. Byte 56 is 0x90, or 144: rpmdiff3_raw takes
    // (144 - 128) × 4 = 64 and rknock3 takes 144 × 4 = 576. Bytes 67 and 68 join to 0x4010 = 16400
    // for the stepper position, while byte 67 alone is 64 / 256 of a turn, 90 degrees.
    l.log.addPacket(realtime(rt({{56, 0x90},
                                 {18, 128},
                                 {13, 5},
                                 {67, 0x40},
                                 {68, 0x10},
                                 {34, 0x12},
                                 {35, 0x34},
                                 {41, 3},
                                 {45, 8},
                                 {50, 200}})));
    l.log.addPacket(config(page(0, {{158, 0}})));
    l.log.addPacket(realtime(rt({{34, 0x12}, {35, 0x34}})));
    // Byte 41 holds 3 and shows how the defines change its meaning: 3 × 256 = 768 as a cylinder's
    // knock value, 3 × 4 = 12 as worst_knockval under KNOCK_ALTERNATIVE, and 3 - 100 = -97 as
    // AT_Temp once A340E is added. A name whose variant is not selected answers 0 here, which
    // can't be told from a real zero by the value alone.
    const struct
    {
        BoolHash set;
        const char* name;
        double value;
        unsigned record;
    } cases[] = {
        {BoolHash(), "rpmdiff3_raw", 64, 0},
        {BoolHash(), "rknock3", 576, 0},
        {BoolHash(), "baroCorrection", 100, 0},
        {BoolHash(), "warmupEnrich", 100, 0},
        {BoolHash(), "extrig_angle_raw", 90, 0},
        {BoolHash(), "inj_stepper_pos", 16400, 0},
        {BoolHash(), "boost_integral", 72, 0},
        {BoolHash(), "radjust0", 0, 0},
        {BoolHash(), "knock_cyl_0_knock_val", 768, 0},
        {BoolHash(), "raw_adc_ch0", 0x1234, 0},
        {BoolHash(), "kraw_adc_ch0", 0, 0},
        {defines({"KNOCK_DEBUG"}), "radjust0", 0, 0},
        {defines({"KNOCK_DEBUG"}), "radjust2", 0.25 * 0x12, 0},
        {defines({"KNOCK_ALTERNATIVE", "KNOCK_DEBUG"}), "raw_adc_ch0", -1000, 0},
        {defines({"KNOCK_ALTERNATIVE", "KNOCK_DEBUG"}), "raw_adc_ch0", 0x1234, 1},
        {defines({"KNOCK_ALTERNATIVE"}), "raw_adc_ch0", 0x1234, 0},
        {defines({"KNOCK_ALTERNATIVE"}), "knock_cyl_0_knock_val", 0, 0},
        {defines({"KNOCK_ALTERNATIVE"}), "worst_knockval", 12, 0},
        {defines({"KNOCK_ALTERNATIVE", "A340E"}), "worst_knockval", 0, 0},
        {defines({"KNOCK_ALTERNATIVE", "A340E"}), "AT_Temp", -97, 0},
        {defines({"A340E"}), "AT_Temp", 0, 0},
        {defines({"KNOCK_ALTERNATIVE"}), "worst_knockadjust", 2, 0},
        {BoolHash(), "knock_cyl_0_adjust", 2, 0},
        {BoolHash(), "fw_major", 1, 0},
        {BoolHash(), "fw_minor", 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(l.value(c.set, c.name, c.record), c.value) << c.name;
}

// The fix packet supplies integers that the formulas unpack. 48301200 reads as 48.3012, whose
// fraction is taken as minutes for latitudeDec: 48 + 30.12 / 60 = 48.502. A height of 0x3039 =
// 12345 becomes 12345 / 10 - 1000 = 234.5, and 100 speed counts become 10 knots, or 18.52 km/h.
TEST(IniFile_1_2_23, GpsValuesFromTheirFix)
{
    // The date 0x2C8E packs 5 bits of day, 4 of month and 7 of year: 00101 1001 0001110 gives 5, 9
    // and 14. The time 0x3039 = 12345 is read in decimal places instead, hour 12, minute 34 and a
    // last digit 5 for tens of seconds, so 50.
    const struct
    {
        int32_t lat;
        std::vector<unsigned char> tail; // height (3), knots (2), index, date (2), time (2)
        const char* name;
        double value;
    } cases[] = {
        {48301200, {}, "latitude", 48.3012},
        {48301200, {}, "latitudeDec", 48.502},
        {-48301200, {}, "latitudeDec", -47.835333333333},
        {48301200, {0, 0x30, 0x39}, "height", 234.5},
        {48301200, {0, 0, 0, 0, 100}, "gpsSpeed", 18.52},
        {48301200, {0, 0, 0, 0, 0, 0, 0x2C, 0x8E}, "gpsDateD", 5},
        {48301200, {0, 0, 0, 0, 0, 0, 0x2C, 0x8E}, "gpsDateM", 9},
        {48301200, {0, 0, 0, 0, 0, 0, 0x2C, 0x8E}, "gpsDateY", 14},
        {48301200, {0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x39}, "gpsTimeH", 12},
        {48301200, {0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x39}, "gpsTimeM", 34},
        {48301200, {0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x39}, "gpsTimeS", 50},
    };
    for (const auto& c : cases)
    {
        // Each case gets a log of its own, so the single fix in it is the one that the record
        // uses.
        Log l;
        l.log.addPacket(gps(c.lat, 16000000, c.tail));
        l.log.addPacket(realtime(rt({})));
        EXPECT_NEAR(l.value(BoolHash(), c.name), c.value, 1e-9) << c.name;
    }
    // Without a fix, a GPS formula throws instead of answering 0, which would look like a position
    // on the equator. The call for secl afterwards shows that the evaluator still answers other
    // names after the exception.
    Log none;
    none.log.addPacket(realtime(rt({})));
    IniFile_1_2_23 file(&none.log, &none.model.model, 23, BoolHash());
    ASSERT_TRUE(file.init(0));
    EXPECT_THROW(file.call("latitude"), InvalidDataSource);
    EXPECT_EQ(file.call("secl"), 0);
}

// distanceSum adds up over the records and course is held while the vehicle stands, so both depend
// on earlier records. The test takes the values in ascending order as reference and then expects
// the same numbers from a second evaluator that jumps about. A change that simply keeps a running
// total between calls would pass the first half and fail the second.
TEST(IniFile_1_2_23, DistanceCourseAndTheirSumDoNotDependOnTheOrderAsked)
{
    // A drive north-east, then east along one latitude, then a stop.
    const int32_t fixes[][2] = {
        {48000000, 16000000}, {48000600, 16000600}, {48000600, 16001200}, {48000600, 16001200}};
    Log l;
    for (const auto& f : fixes)
    {
        l.log.addPacket(gps(f[0], f[1]));
        l.log.addPacket(realtime(rt({})));
    }
    // The keys put into the hash are the request, and calculate replaces their values. The sum is
    // entered first and the distance last, so the sum can't count on the distance having been
    // requested before it.
    const auto ask = [](IniFile_1_2_23& file, unsigned r) {
        DoubleHash values;
        values["distanceSum"] = 0;
        values["course"] = 0;
        values["distance"] = 0;
        file.calculate(r, values);
        return values;
    };
    std::vector<DoubleHash> inOrder;
    {
        IniFile_1_2_23 file(&l.log, &l.model.model, 23, BoolHash());
        // The running total is formed here from the single distances, independently of the
        // evaluator's own sum. Record 0 has no earlier fix and must add 0, and the last record
        // repeats its fix: distance 0, with the course still at 90 degrees.
        double total = 0;
        for (unsigned r = 0; r < 4; ++r)
        {
            inOrder.push_back(ask(file, r));
            total += inOrder[r]["distance"];
            EXPECT_DOUBLE_EQ(inOrder[r]["distanceSum"], total) << r;
        }
        EXPECT_EQ(inOrder[0]["distance"], 0);
        EXPECT_GT(inOrder[1]["distance"], 50);
        EXPECT_GT(inOrder[2]["distance"], 30);
        EXPECT_NEAR(inOrder[2]["course"], 90, 1e-6);
        EXPECT_EQ(inOrder[3]["distance"], 0);
        EXPECT_NEAR(inOrder[3]["course"], 90, 1e-6);
    }
    // The log graph's zoom and tooltips ask for records again and out of order.
    IniFile_1_2_23 file(&l.log, &l.model.model, 23, BoolHash());
    // The sequence begins at the last record, repeats record 1 at once, goes back to 0 and visits
    // each record twice. That covers a jump over unseen records, a repeat that must not add its
    // distance again, and a step backwards.
    for (unsigned r : {3u, 1u, 1u, 0u, 2u, 3u, 0u, 2u})
    {
        DoubleHash values = ask(file, r);
        for (const char* name : {"distance", "course", "distanceSum"})
            EXPECT_DOUBLE_EQ(values[name], inOrder[r][name]) << name << " at " << r;
    }
}

// Byte values become settings through the defines. The coolant threshold 160 is 160 - 100 = 60 in
// Celsius, and otherwise 1.8 × (160 - 82) = 140.4. Pressures double under HIGHBOOST, as with 20
// and 40 for ego_minmap. The retard clamp is stored upwards from its lowest value: (215 - 255) / 4
// = -10.
TEST(IniFile_1_2_23, Page5ClosedLoopKnockAndDisplaySettings)
{
    Log l;
    l.log.addPacket(config(page(
        0, {{115, 160}, {168, 20}, {155, 0x2C}, {149, 0xA5}, {128, 215}, {162, 4}, {126, 255}, {173, 7}})));
    l.log.addPacket(realtime(rt({})));
    l.log.addPacket(config(page(0, {{155, 0x2D}})));
    l.log.addPacket(realtime(rt({})));
    // Byte 149 is 0xA5, 10100101 in binary, and is asked for whole and bit by bit: bits 0, 5 and 7
    // are set and bit 1 is clear. Byte 155 goes from 0x2C to 0x2D between the records, so
    // knock2_gain moves by one while knock_conf_retardall, its lowest bit, switches on.
    expectValues(l,
                 {
                     {defines({"CELSIUS"}), "ego_coolant", 60, 0},
                     {BoolHash(), "ego_coolant", 140.4, 0},
                     {defines({"HIGHBOOST"}), "ego_minmap", 40, 0},
                     {BoolHash(), "ego_minmap", 20, 0},
                     {defines({"HIGHBOOST"}), "iac_integral_lowmap", 14, 0},
                     {BoolHash(), "knock2_gain", 44, 0},
                     {BoolHash(), "knock_conf_retardall", 0, 0},
                     {BoolHash(), "knock2_gain", 45, 1},
                     {BoolHash(), "knock_conf_retardall", 1, 1},
                     {BoolHash(), "knock_chan", 165, 0},
                     {BoolHash(), "sdcard_choice", 165, 0},
                     {BoolHash(), "knock_chan_0", 1, 0},
                     {BoolHash(), "knock_chan_1", 0, 0},
                     {BoolHash(), "knock_chan_5", 1, 0},
                     {BoolHash(), "knock_chan_7", 1, 0},
                     {BoolHash(), "ignretard_clamp", -10, 0},
                     {BoolHash(), "knock_retard_delay", 60, 0},
                     {BoolHash(), "ego_target", 4.998, 0},
                     {BoolHash(), "cold_ignadj", -32, 0},
                 },
                 1e-9);
}

// The page holds six rows of eight bytes, so h24 is byte 2 × 8 + 4 = 20. Each row has its own
// scaling: h3 divides by 4 (255 gives 63.75), h4 takes (raw + 384) × 0.1953 (128 gives 99.9936, 0
// gives 74.9952) and h5 multiplies by 4 (255 gives 1020). The dummy names look at single bits of
// the same bytes.
TEST(IniFile_1_2_23, Page1TheHTableItsRowsEntriesAndBitViews)
{
    Log l;
    l.log.addPacket(config(page(0)));
    l.log.addPacket(table(10, page(0, {{20, 0x85}, {32, 128}, {31, 255}, {47, 255}, {3, 9}}, 48)));
    l.log.addPacket(realtime(rt({})));
    // The second packet replaces all 48 bytes, so h03 falls from 9 to 0 at record 1 although only
    // byte 20 is named here. 0x7F has the low three bits set and bit 7 clear, the opposite of 0x85
    // in bit 7, which tells the two bit views apart.
    l.log.addPacket(table(10, page(0, {{20, 0x7F}}, 48)));
    l.log.addPacket(realtime(rt({})));
    const struct
    {
        const char* name;
        double value;
        unsigned record;
    } values[] = {
        {"h24", 133, 0},     {"h2d4", 133, 0},     {"h24_dummy", 5, 0}, {"h24_dummy7", 1, 0},
        {"h24_dummy", 7, 1}, {"h24_dummy7", 0, 1}, {"h2d4", 127, 1},    {"h40", 99.9936, 0},
        {"h41", 74.9952, 0}, {"h57", 1020, 0},     {"h37", 63.75, 0},   {"h03", 9, 0},
        {"h03", 0, 1},       {"h23_dummy7", 0, 0},
    };
    for (const auto& c : values)
        EXPECT_NEAR(l.value(BoolHash(), c.name, c.record), c.value, 1e-9) << c.name << " @" << c.record;

    IniFile_1_2_23 file(&l.log, &l.model.model, 23, BoolHash());
    ASSERT_TRUE(file.init(0));
    // The same bytes are now read as whole rows, and the cells must match the values that the
    // single-entry names gave above.
    const struct
    {
        const char* name;
        unsigned col;
        double value;
    } cells[] = {
        {"h2", 4, 133},   {"h4", 0, 99.9936}, {"h4", 1, 74.9952},
        {"h3", 7, 63.75}, {"h5", 7, 1020},    {"h0", 3, 9},
    };
    for (const auto& c : cells)
    {
        const QuorMatrix<double> m = file.callArrayFunction(c.name);
        ASSERT_EQ(m.getRowCount(), 1u) << c.name;
        ASSERT_EQ(m.getColCount(), 8u) << c.name;
        EXPECT_NEAR(m.get(0, c.col), c.value, 1e-9) << c.name << " (0, " << c.col << ")";
    }
    file.reset();
}

// Tables are stored row by row with their axes behind them. In the first page, 14 × 16 = 224 bytes
// of VE come first, so byte 16 is cell (1, 0) and byte 223 is cell (13, 15). The 16 rpm bins start
// at 224, the 14 load bins at 240. One load byte serves as pressure or as throttle: 50 is 50, 100
// under HIGHBOOST, or 19.6 % on the throttle axis.
TEST(IniFile_1_2_23, Pages2To4FuelLambdaAndIgnitionTablesWithTheirAxes)
{
    Log l;
    l.log.addPacket(config(page(0)));
    l.log.addPacket(table(5, page(0, {{16, 33}, {223, 44}, {224, 8}, {239, 70}, {240, 50}}, 254)));
    l.log.addPacket(table(6, page(0, {{21, 183}, {64, 12}, {72, 60}}, 80)));
    l.log.addPacket(table(3, page(0, {{0, 100}, {143, 3}, {144, 9}, {156, 100}, {167, 255}}, 168)));
    l.log.addPacket(realtime(rt({})));
    const BoolHash none;
    const BoolHash high = defines({"HIGHBOOST"});
    // The lambda byte 183 is stored as (183 + 73) / 256 = 1.0, so an empty cell reads 73 / 256 =
    // 0.285 and not 0. With USE_RAW_LAMBDA_TABLE it is 255 / (raw + 200), which gives 255 / 383
    // and, for an empty cell, 1.275. Relative pressure bins are raw - 155, so 100 and 255 become
    // -55 and 100, with or without HIGHBOOST.
    expectCells(l, {
                       {none, "veTable", 14, 16, 1, 0, 33},
                       {none, "veTable", 14, 16, 13, 15, 44},
                       {none, "rpmBinsVE", 1, 16, 0, 0, 800},
                       {none, "rpmBinsVE", 1, 16, 0, 15, 7000},
                       {high, "mapBinsVE", 1, 14, 0, 0, 100},
                       {none, "mapBinsVE", 1, 14, 0, 0, 50},
                       {high, "maptpsBlendBins", 1, 14, 0, 0, 19.6},
                       {none, "maptpsBlendBins", 1, 14, 0, 0, 19.6},
                       {none, "lambdaTable", 8, 8, 2, 5, 1.0},
                       {defines({"USEAFR147"}), "lambdaTable", 8, 8, 2, 5, 14.7},
                       {defines({"USE_RAW_LAMBDA_TABLE"}), "lambdaTable", 8, 8, 2, 5, 255.0 / 383},
                       {defines({"USE_RAW_LAMBDA_TABLE", "USEAFR147"}), "lambdaTable", 8, 8, 2, 5,
                        3763.142578125 / 383},
                       {none, "lambdaTable", 8, 8, 0, 0, 0.28515625},
                       {defines({"USE_RAW_LAMBDA_TABLE"}), "lambdaTable", 8, 8, 0, 0, 1.275},
                       {none, "rpmBinsLambda", 1, 8, 0, 0, 1200},
                       {high, "mapBinsLambda", 1, 8, 0, 0, 120},
                       {none, "mapBinsLambda", 1, 8, 0, 0, 60},
                       {high, "tpsBinsLambda", 1, 8, 0, 0, 23.52},
                       {none, "tpsBinsLambda", 1, 8, 0, 0, 23.52},
                       {none, "sparkTable", 12, 12, 0, 0, 25},
                       {none, "sparkTable", 12, 12, 11, 11, 0.75},
                       {none, "rpmBinsSpark", 1, 12, 0, 0, 900},
                       {none, "mapBinsBRel", 1, 12, 0, 0, -55},
                       {none, "mapBinsBRel", 1, 12, 0, 11, 100},
                       {high, "mapBinsSpark", 1, 12, 0, 0, 200},
                       {none, "mapBinsSpark", 1, 12, 0, 11, 255},
                       {high, "tpsBinsSpark", 1, 12, 0, 0, 39.2},
                       {none, "tpsBinsSpark", 1, 12, 0, 0, 39.2},
                   });
    const struct
    {
        const char* name;
        double value;
    } values[] = {{"rpmBinsVEmin", 800}, {"rpmBinsVEmax", 7000}, {"rpmBinsSpark_0", 900}};
    for (const auto& c : values)
        EXPECT_NEAR(l.value(none, c.name), c.value, 1e-9) << c.name;
}

// Each configuration packet carries the whole page, so bytes not repeated fall back to 0 for the
// later records. The five records mainly step byte 0 through the bend in primePulse: up to 200 a
// count is worth 0.1, above it 0.5. Thus 199 gives 19.9, 200 gives 20, 220 gives 20 + 10 = 30 and
// 255 gives 47.5.
TEST(IniFile_1_2_23, Page5PrimingStartWarmUpInjectorAndAccelerationSettings)
{
    Log l;
    l.log.addPacket(config(page(0, {{0, 150},
                                    {60, 65},
                                    {4, 3},
                                    {11, 120},
                                    {12, 10},
                                    {34, 50},
                                    {41, 150},
                                    {53, 0x5A},
                                    {27, 8},
                                    {35, 116},
                                    {54, 0},
                                    {44, 7},
                                    {10, 0x5C},
                                    {15, 100}})));
    l.log.addPacket(realtime(rt({})));
    l.log.addPacket(config(page(0, {{0, 220}})));
    l.log.addPacket(realtime(rt({})));
    l.log.addPacket(config(page(0, {{0, 199}})));
    l.log.addPacket(realtime(rt({})));
    l.log.addPacket(config(page(0, {{0, 200}, {53, 0x7C}})));
    l.log.addPacket(realtime(rt({})));
    l.log.addPacket(config(page(0, {{0, 255}, {53, 0x80}})));
    l.log.addPacket(realtime(rt({})));
    const BoolHash none;
    // Byte 53 packs several settings. For 0x5A the five bits from bit 2 hold 22, and the time
    // constant is -0.1 / ln((32 + 22) / 64). 0x7C holds the largest value 31, so 63 / 64 and 6.35;
    // 0x80 holds 0, so 32 / 64 and 0.144. As the ratio never reaches 1, the logarithm is never
    // zero. The rpm limits end in 99: 65 gives 6599 and 3 gives 399.
    expectValues(l,
                 {
                     {none, "primePulse", 15, 0},
                     {none, "primePulse_raw", 150, 0},
                     {none, "primePulse", 30, 1},
                     {none, "primePulse_raw", 220, 1},
                     {none, "primePulse", 19.9, 2},
                     {none, "primePulse", 20, 3},
                     {none, "primePulse", 47.5, 4},
                     {none, "rev_limit", 6599, 0},
                     {none, "cranking_thres", 399, 0},
                     {defines({"CELSIUS"}), "boost_matdec", 20, 0},
                     {none, "boost_matdec", 68.4, 0},
                     {defines({"CELSIUS"}), "boost_egtdec", 80, 0},
                     {none, "boost_egtdec", 144, 0},
                     {defines({"CELSIUS"}), "egt_rich", 15.26, 0},
                     {none, "egt_rich", 16.95, 0},
                     {defines({"KPAUNIT_4"}), "kpafac", 200, 0},
                     {none, "kpafac", 100, 0},
                     {defines({"HIGHBOOST"}), "launch_maxkpa", 300, 0},
                     {none, "launch_maxkpa", 150, 0},
                     {none, "rpm_filter", 0, 0},
                     {none, "als_retard_mode", 1, 0},
                     {none, "accel_fadeout2", 22, 0},
                     {none, "als_tks_powered", 0, 0},
                     {none, "tpsasync", 90, 0},
                     {none, "accel_fadeout_combo2", -0.1 / std::log(54.0 / 64), 0},
                     {none, "accel_fadeout_combo2", 6.3498688, 3},
                     {none, "accel_fadeout_combo2", 0.1442695, 4},
                     {none, "als_tks_powered", 1, 4},
                     {none, "warmup_clt0", 100, 0},
                     {none, "warmup_clt9", 103.125, 0},
                     {none, "kpaoffs", -3, 0},
                     {none, "acmult", 100, 0},
                     {none, "tpsdt1", 7, 0},
                     {none, "tpsdotrate0", 7, 0},
                     {none, "shiftcut_ret_raw", 0x5C, 0},
                     {none, "shiftcut_igncut", 0xC, 0},
                     {none, "shiftcut_retard", 5, 0},
                 },
                 1e-7);

    IniFile_1_2_23 file(&l.log, &l.model.model, 23, none);
    ASSERT_TRUE(file.init(0));
    // The array forms read the same bytes as the numbered names: the last cell of wueBins is
    // warmup_clt9, with 100 + 8 × 100 / 256 = 103.125, and the first cell of tpsdotrate is byte
    // 44.
    const QuorMatrix<double> wue = file.callArrayFunction("wueBins");
    const QuorMatrix<double> rate = file.callArrayFunction("tpsdotrate");
    file.reset();
    ASSERT_EQ(wue.getColCount(), 10u);
    EXPECT_NEAR(wue.get(0, 9), 103.125, 1e-9);
    ASSERT_EQ(rate.getColCount(), 4u);
    EXPECT_EQ(rate.get(0, 0), 7);
}

// Several items split one byte. The step sequence 0x1B is 00 01 10 11, read from the top pair down
// as steps 0, 1, 2 and 3. Byte 68 is 0xC5: the low nibble gives 5, bits 4 to 6 give input 4 and
// bit 7 gives mode 1. nCylinders is the high nibble of 0x6B.
TEST(IniFile_1_2_23, Page5ConfigurationBitsFanAndIdleControl)
{
    Log l;
    l.log.addPacket(config(page(0, {{62, 0x6B},
                                    {71, 190},
                                    {72, 5},
                                    {74, 0x1B},
                                    {86, 0},
                                    {88, 16},
                                    {92, 40},
                                    {91, 7},
                                    {77, 100},
                                    {107, 0xAD},
                                    {68, 0xC5}})));
    l.log.addPacket(realtime(rt({})));
    // These three extra records differ in byte 86 alone as far as the checks go, to walk
    // iac_speed_step_combo over its limit: 976.5625 / (raw + 1) for 0 and 63, and a flat 15 at 64
    // and at 200.
    l.log.addPacket(config(page(0, {{86, 63}})));
    l.log.addPacket(realtime(rt({})));
    l.log.addPacket(config(page(0, {{86, 200}})));
    l.log.addPacket(realtime(rt({})));
    l.log.addPacket(config(page(0, {{86, 64}})));
    l.log.addPacket(realtime(rt({})));
    const BoolHash none;
    const BoolHash celsius = defines({"CELSIUS"});
    // A temperature difference is converted without an offset: fan_hyst 5 becomes 5 × 1.8 = 9,
    // whereas fan_temp 190 is an absolute temperature and becomes 1.8 × (190 - 82) = 194.4. Mixing
    // up the two conversions would go unnoticed under CELSIUS. The tolerance is 1e-7 because one
    // expected throttle value is written with seven decimals.
    expectValues(l,
                 {
                     {none, "config11", 107, 0},
                     {none, "fix_retard_strategy", 1, 0},
                     {none, "injector_comp_strategy", 1, 0},
                     {none, "wbo2_2_enable", 0, 0},
                     {none, "nCylinders", 6, 0},
                     {celsius, "fan_temp", 90, 0},
                     {none, "fan_temp", 194.4, 0},
                     {celsius, "fan_hyst", 5, 0},
                     {none, "fan_hyst", 9, 0},
                     {none, "iac_step_seq_1", 0, 0},
                     {none, "iac_step_seq_2", 1, 0},
                     {none, "iac_step_seq_3", 2, 0},
                     {none, "iac_step_seq_4", 3, 0},
                     {none, "iac_step_seq", 27, 0},
                     {none, "inj_stepper_max_period", 1728, 0},
                     {none, "iac_speed_step_combo", 976.5625, 0},
                     {none, "iac_speed_pwm_combo", 250, 0},
                     {none, "iac_speed_step_combo", 15.2587890625, 1},
                     {none, "iac_speed_step_combo", 15, 2},
                     {none, "iac_speed_step_combo", 15, 3},
                     {none, "iac_integral_max_steps", 20, 0},
                     {none, "iac_integral_min_steps", 3.5, 0},
                     {none, "const_expr_test", 14, 0},
                     {none, "inj_stepper_high_thres", 60.8, 0},
                     {none, "iac_tps_thres", 39.2156863, 0},
                     {none, "softrpm_idle_tps", 39.2, 0},
                     {none, "iac_sol_channel_names", 0xD, 0},
                     {none, "iac_sol_channel_enable", 1, 0},
                     {none, "iac_sol_channel_bits", 0xA, 0},
                     {none, "iac_sol_dualchannel", 0xA, 0},
                     {none, "inj_stepper_mcp_in", 5, 0},
                     {none, "baro_mode_limit_dinamic", 5, 0},
                     {none, "baro_mode_limit_static", 5, 0},
                     {none, "baro_mode_input", 4, 0},
                     {none, "baro_mode_mode", 1, 0},
                 },
                 1e-7);
}

// Bytes 190 and 191 form one big-endian number, 0x012C = 300, which stimperiod_min gives as it is
// and tooth_wheel_twidth gives as a quarter, 75. Byte 184 is read whole as 180, and as bit fields:
// 0xB4 is 10110100, whose top three bits give primary_trigger_sel 5.
TEST(IniFile_1_2_23, Page5TriggerIgnitionOutputsBoostFuelCutAndShiftCut)
{
    Log l;
    l.log.addPacket(config(page(
        0,
        {{190, 0x01}, {191, 0x2C}, {184, 0xB4}, {209, 100}, {220, 50}, {248, 120}, {246, 0x23}, {254, 70}})));
    l.log.addPacket(realtime(rt({})));
    const BoolHash none;
    const BoolHash celsius = defines({"CELSIUS"});
    // One condition byte, 50, is interpreted in each unit that the output can be switched by: -50
    // °C or 1.8 × (50 - 82) = -57.6 °F, 50 km/h or 31.07 mph, 50 × 8 = 400 for the exhaust
    // temperature and 5 as a time. A change to one reading must leave the raw byte and the other
    // readings alone.
    const struct
    {
        BoolHash set;
        const char* name;
        double value;
    } cases[] = {
        {none, "stimperiod_min", 300},
        {none, "tooth_wheel_twidth", 75},
        {none, "primary_trigger", 180},
        {none, "primary_trig4", 1},
        {none, "primary_trig_miss", 1},
        {none, "primary_trig_maserati", 1},
        {none, "primary_trigger_sel", 5},
        {none, "primary_trig2", 1},
        {celsius, "als_deact_egt", 800},
        {none, "als_deact_egt", 1900.8},
        {celsius, "misc1out_condition1_clt", -50},
        {none, "misc1out_condition1_clt", -57.6},
        {celsius, "misc1out_condition1_speed", 50},
        {none, "misc1out_condition1_speed", 31.07},
        {none, "misc1out_condition1_egt", 400},
        {none, "misc1out_condition1_time", 5},
        {none, "misc1out_condition1_raw", 50},
        {defines({"HIGHBOOST"}), "fuelcut_max_kpa", 240},
        {none, "fuelcut_max_kpa", 120},
        {none, "toothrel_missing", 36},
        {none, "toothrel_missing_lower", 3},
        {none, "toothrel_missing_upper", 2},
        {none, "softrpm_rpm", 7000},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(l.value(c.set, c.name), c.value, 1e-7) << c.name;
}

// Overlapping items are checked through shared bytes. The boost table starts at byte 8 with 12
// columns, so byte 37 is cell (2, 5) of the table and column 5 of the gear 3 row. Byte 140 is cell
// (11, 0) of boostTableAll as 2 × 100 = 200, and also cell (7, 4) of the 8 × 8 duty cycle table
// that starts at byte 80, as 39.2.
TEST(IniFile_1_2_23, Pages6And7BoostAnytrimAirTemperatureAndCamshaftTables)
{
    Log l;
    l.log.addPacket(config(page(0)));
    l.log.addPacket(table(
        11, page(0, {{37, 80}, {8, 30}, {140, 100}, {205, 56}, {164, 255}, {188, 0}, {222, 255}}, 239)));
    l.log.addPacket(table(13, page(0, {{64, 120}, {144, 128}, {0, 128}, {72, 9}}, 224)));
    l.log.addPacket(realtime(rt({})));
    const BoolHash none;
    // The extended scaling has a bend at 50: lower bytes give raw + 50, higher ones raw × 2. So 0
    // gives 50, 30 gives 80 and 80 gives 160. The trim curves are read per target: byte 56 is (56
    // + 200) × 0.390625 = 100 % for fuel, 56 × 0.78125 = 43.75 % as a boost factor and (56 - 128)
    // × 2 = -144 as a boost adder. Injection angles count down: 720 - 2 × 255 = 210.
    expectCells(l, {
                       {none, "boostTable", 6, 12, 2, 5, 160},
                       {none, "boostTableGear3", 1, 12, 0, 5, 160},
                       {none, "boostTable_ext", 6, 12, 2, 5, 160},
                       {none, "boostTable", 6, 12, 0, 0, 60},
                       {none, "boostTable_ext", 6, 12, 0, 0, 80},
                       {none, "boostTableGear1_ext", 1, 12, 0, 0, 80},
                       {none, "boostTable_ext", 6, 12, 0, 1, 50},
                       {none, "boostTableAll", 12, 12, 11, 0, 200},
                       {none, "boostRefDCSpeed", 1, 12, 0, 0, 100},
                       {none, "boostRefDCGear6", 1, 12, 0, 0, 39.2},
                       {none, "boostRefDCTgtDepending", 8, 8, 7, 4, 39.2},
                       {none, "ptable_all", 3, 17, 1, 0, 56},
                       {none, "anytrim2_fuel_array", 1, 17, 0, 0, 100},
                       {none, "anytrim2_boostmult_array", 1, 17, 0, 0, 43.75},
                       {none, "anytrim2_boostadd_array", 1, 17, 0, 0, -144},
                       {none, "inj_angle", 1, 12, 0, 0, 210},
                       {none, "inj_angle", 1, 12, 0, 1, 720},
                       {none, "anytrim1_lambda_array", 1, 17, 0, 0, 141.70563},
                       {none, "anytrim3_spark_array", 1, 17, 0, 0, -31.75},
                       {defines({"CELSIUS"}), "matTempBins", 1, 8, 0, 0, 20},
                       {none, "matTempBins", 1, 8, 0, 0, 68.4},
                       {none, "matCorrTable", 8, 8, 0, 0, 100},
                       {none, "matCorrCurve", 1, 8, 0, 0, 100},
                       {none, "camshaft_table_all", 8, 16, 4, 0, 180},
                       {none, "camshaft_angle2_table", 8, 8, 0, 0, 180},
                       {none, "matTpsBins", 1, 8, 0, 0, 3.528},
                   });
    EXPECT_EQ(l.value(none, "matTps0"), 9);
}

// The same page serves two purposes. Under A340E its bytes are transmission settings, otherwise
// they hold throttle options and the alternative boost table, so byte 0 = 0x04 is the first cell
// of at_shift_up_1_2 as well as a set of option bits.
TEST(IniFile_1_2_23, Page8ThrottleTransmissionUnderA340EAndAlternativeBoostTable)
{
    Log l;
    l.log.addPacket(config(page(0)));
    l.log.addPacket(table(
        16, page(0, {{0, 0x04}, {89, 3}, {110, 12}, {113, 255}, {12, 10}, {143, 20}, {156, 100}}, 168)));
    l.log.addPacket(realtime(rt({})));
    // 0xFB is the complement of 0x04: each other bit is set while bit 2 is clear, so etc_revlimit
    // must go to 0. A formula that tested the wrong bit would not pass both records.
    l.log.addPacket(table(16, page(0, {{0, 0xFB}, {89, 0}, {110, 0}, {113, 0}}, 168)));
    l.log.addPacket(realtime(rt({})));
    l.log.addPacket(table(16, page(0, {{0, 0xE0}}, 168)));
    l.log.addPacket(realtime(rt({})));
    const BoolHash none;
    const BoolHash a340e = defines({"A340E"});
    // The transmission values have offsets, so an empty page doesn't read as zeros: gear 3 + 1 =
    // 4, idle rpm 800 + 10 × 12 = 920 and curve 255 - 100 = 155, against 1, 800 and -100 for zero
    // bytes. Without A340E the same names answer a plain 0.
    expectValues(l,
                 {
                     {a340e, "at_lock_gear", 4, 0},
                     {a340e, "at_lock_gear", 1, 1},
                     {a340e, "at_idle_rpm_up", 920, 0},
                     {a340e, "at_idle_rpm_up", 800, 1},
                     {a340e, "at_curve0", 155, 0},
                     {a340e, "at_curve0", -100, 1},
                     {none, "at_curve0", 0, 0},
                     {none, "at_lock_gear", 0, 0},
                     {none, "etc_revlimit", 1, 0},
                     {none, "etc_revlimit", 0, 1},
                     {none, "etc_freq", 7, 2},
                     {none, "etc_conf", 4, 0},
                 },
                 1e-9);

    expectCells(l, {
                       {none, "boostAltTable", 12, 12, 1, 0, 3.92},
                       {none, "boostAltTable", 12, 12, 11, 11, 7.84},
                       {defines({"HIGHBOOST"}), "mapBinBoost", 1, 12, 0, 0, 200},
                       {none, "mapBinBoost", 1, 12, 0, 0, 100},
                       {defines({"HIGHBOOST"}), "mapBinBoostRel", 1, 12, 0, 0, -55},
                       {none, "mapBinBoostRel", 1, 12, 0, 0, -55},
                       {a340e, "at_shift_up_1_2", 1, 8, 0, 0, 4},
                   });
    // Without A340E the transmission tables answer the invalid-array result.
    expectInvalidArrays(l, none, {"at_shift_up_1_2"});
}

// Configuration packets sent with 14 as second argument carry page 9. The minimum angle is counted
// backwards, (256 - raw) × 360 / 256: 0 means a full 360 degrees, 128 means 180 and 255 means
// 1.40625, so the setting can't become 0.
TEST(IniFile_1_2_23, Page9NitrousLaunchSoftCutSpeedGearAndWarningOptions)
{
    Log l;
    l.log.addPacket(config(page(0)));
    l.log.addPacket(
        config(page(0, {{57, 0}, {48, 120}, {24, 100}, {5, 150}, {15, 0xA1}, {10, 100}, {44, 0x20}}), 14));
    l.log.addPacket(realtime(rt({})));
    l.log.addPacket(config(page(0, {{57, 128}, {44, 0xDF}}), 14));
    l.log.addPacket(realtime(rt({})));
    l.log.addPacket(config(page(0, {{57, 255}}), 14));
    l.log.addPacket(realtime(rt({})));
    const BoolHash none;
    const BoolHash celsius = defines({"CELSIUS"});
    // gear_3 follows the speed unit, 100 or 62.14, but gear_3_volt reads the same byte as a
    // voltage and must not change with CELSIUS. warning_knock is bit 5 alone: 0x20 switches it on,
    // and 0xDF, with each other bit set, switches it off.
    expectValues(l,
                 {
                     {none, "strig_min_angle", 360, 0},
                     {none, "strig_min_angle", 180, 1},
                     {none, "strig_min_angle", 1.40625, 2},
                     {celsius, "warning_clt", 20, 0},
                     {none, "warning_clt", 68.4, 0},
                     {celsius, "gear_3", 100, 0},
                     {none, "gear_3", 62.14, 0},
                     {celsius, "gear_3_volt", 100 * 0.0196078431372549, 0},
                     {none, "gear_3_volt", 100 * 0.0196078431372549, 0},
                     {defines({"HIGHBOOST"}), "n2o_maxkpa", 300, 0},
                     {none, "n2o_maxkpa", 150, 0},
                     {none, "launch_out_conf_speed", 0, 0},
                     {defines({"PS2KEYBOARD"}), "launch_out_conf_speed", 0xA, 0},
                     {none, "launch_out_conf_enable", 1, 0},
                     {none, "softcut_rpm1", 6400, 0},
                     {none, "warning_knock", 1, 0},
                     {none, "warning_knock", 0, 1},
                 },
                 1e-9);
}

// Bytes 62 and 68 mean knock settings normally and wood gas settings under WOODGAS_CONTROLLER. The
// names of the side that is not selected must answer 0, and the array forms the invalid result, so
// the two readings can't be mixed up.
TEST(IniFile_1_2_23, Page9KnockOrWoodGasTransbrakeInjectorEnrichmentAndCamshaftSettings)
{
    Log l;
    l.log.addPacket(config(page(0)));
    l.log.addPacket(config(page(0, {{80, 0},
                                    {95, 0},
                                    {102, 0},
                                    {103, 4},
                                    {104, 8},
                                    {105, 16},
                                    {68, 33},
                                    {62, 0xFF},
                                    {98, 100},
                                    {91, 7}}),
                           14));
    l.log.addPacket(realtime(rt({})));
    l.log.addPacket(config(page(0, {{80, 255}, {95, 128}}), 14));
    l.log.addPacket(realtime(rt({})));
    const BoolHash none;
    const BoolHash wood = defines({"WOODGAS_CONTROLLER"});
    // The two area thresholds use byte 80 in opposite directions: at 255 the high one has fallen
    // to 100 - 99.96 = 0.04 and the low one has risen to 99.96. n2o_rich is (raw + 128) × 100 /
    // 256, so 0 gives 50 % and 128 gives 100 %. knock_gain3 keeps the low six bits of 0xFF, 63,
    // while the array cell for the same byte holds 255.
    expectValues(l,
                 {
                     {none, "inj_stepper_wbo2_high_area_threshold", 100, 0},
                     {none, "inj_stepper_wbo2_high_area_threshold", 100 - 255 * 0.392, 1},
                     {none, "inj_stepper_wbo2_low_area_threshold", 0, 0},
                     {none, "inj_stepper_wbo2_low_area_threshold", 255 * 0.392, 1},
                     {none, "n2o_rich", 50, 0},
                     {none, "n2o_rich", 100, 1},
                     {none, "wood_flaps_target", 0, 0},
                     {none, "knock_reference1", 33, 0},
                     {wood, "wood_flaps_target", 33, 0},
                     {wood, "wood_flaps_off1_P", 0, 0},
                     {wood, "knock_reference1", 0, 0},
                     {wood, "wood_flaps_m1", 255, 0},
                     {none, "knock_gain3", 63, 0},
                     {none, "fp_pwm_divider", 0, 0},
                     {defines({"A340E"}), "fp_pwm_divider", 7, 0},
                 },
                 1e-9);

    // The cranking enrichment adds 6.25 % per count to 100 %: bytes 0, 4, 8 and 16 give 100, 125,
    // 150 and 200. The coolant byte 100 is 0 °C, or 1.8 × (100 - 82) = 32.4 in the other unit.
    const struct
    {
        BoolHash set;
        const char* name;
        unsigned cols, col;
        double value;
    } cells[] = {
        {none, "crank_enrich", 4, 0, 100},
        {none, "crank_enrich", 4, 1, 125},
        {none, "crank_enrich", 4, 2, 150},
        {none, "crank_enrich", 4, 3, 200},
        {none, "knock_gain", 8, 3, 255},
        {defines({"CELSIUS"}), "cranking_coolant_range", 4, 0, 0},
        {none, "cranking_coolant_range", 4, 0, 1.8 * 18},
    };
    for (const auto& c : cells)
    {
        IniFile_1_2_23 file(&l.log, &l.model.model, 23, c.set);
        ASSERT_TRUE(file.init(0));
        const QuorMatrix<double> m = file.callArrayFunction(c.name);
        file.reset();
        ASSERT_EQ(m.getColCount(), c.cols) << c.name;
        EXPECT_NEAR(m.get(0, c.col), c.value, 1e-9) << c.name << " (0, " << c.col << ")";
    }
    expectInvalidArrays(l, wood, {"knock_gain", "knock_reference"});
}

// Byte 134 is read like the condition byte of the first output: 100 is 800 as exhaust temperature,
// 0 °C, 100 km/h or 62.14 mph, and 10 as a time. inj_size joins bytes 136 and 137 to 0x012C = 300.
TEST(IniFile_1_2_23, Page9SecondMiscOutputInjectorSizeAndSensorCurves)
{
    Log l;
    l.log.addPacket(config(page(0)));
    l.log.addPacket(config(
        page(0,
             {{136, 0x01}, {137, 0x2C}, {134, 100}, {131, 125}, {138, 120}, {154, 7}, {181, 150}, {183, 80}}),
        14));
    l.log.addPacket(realtime(rt({})));
    const BoolHash none;
    const BoolHash celsius = defines({"CELSIUS"});
    const struct
    {
        BoolHash set;
        const char* name;
        double value;
    } values[] = {
        {none, "inj_size", 300},
        {none, "misc2out_condition1_egt", 800},
        {celsius, "misc2out_condition1_clt", 0},
        {none, "misc2out_condition1_clt", 1.8 * 18},
        {celsius, "misc2out_condition1_speed", 100},
        {none, "misc2out_condition1_speed", 62.14},
        {none, "misc2out_condition1_time", 10},
        {defines({"HIGHBOOST"}), "misc2out_maxmap", 250},
        {none, "misc2out_maxmap", 125},
        {none, "sectrig_maxrpm", 8000},
        {none, "clt_curve0", 20},
        {none, "warmup_clt_bins9", 50},
    };
    for (const auto& c : values)
        EXPECT_NEAR(l.value(c.set, c.name), c.value, 1e-9) << c.name;

    IniFile_1_2_23 file(&l.log, &l.model.model, 23, none);
    ASSERT_TRUE(file.init(0));
    // The sensor curve has 17 points from byte 138 to byte 154, so the last cell is 7 - 100 = -93.
    // Checking both ends catches a wrong start as well as a wrong length. These items are asked
    // for without CELSIUS and still give Celsius figures.
    const QuorMatrix<double> clt = file.callArrayFunction("clt_curve");
    const QuorMatrix<double> bins = file.callArrayFunction("warmup_clt_bins");
    file.reset();
    ASSERT_EQ(clt.getRowCount(), 1u);
    ASSERT_EQ(clt.getColCount(), 17u);
    EXPECT_EQ(clt.get(0, 0), 20);
    EXPECT_EQ(clt.get(0, 16), -93);
    ASSERT_EQ(bins.getColCount(), 10u);
    EXPECT_EQ(bins.get(0, 9), 50);
}

// Four load bins of the alternative knock table are read as pressure or as throttle, just as on
// the main tables: 50 gives 50, 100 with HIGHBOOST, and 19.6 for the throttle. For the road speed
// axis, PS2KEYBOARD takes precedence over CELSIUS: with both set the cell is 8 and not 125.
TEST(IniFile_1_2_23, Pages10To15MapCorrectionRetardAlternativeKnockAndLaunchTables)
{
    Log l;
    l.log.addPacket(config(page(0)));
    l.log.addPacket(table(14, page(0, {{63, 77}}, 80)));
    l.log.addPacket(table(15, page(0, {{40, 50}, {31, 8}}, 44)));
    l.log.addPacket(table(20, page(0, {{8, 125}, {16, 0}, {17, 128}, {18, 132}, {35, 140}}, 40)));
    l.log.addPacket(realtime(rt({})));
    const BoolHash none;
    const BoolHash knock = defines({"KNOCK_ALTERNATIVE"});
    const BoolHash knockHigh = defines({"KNOCK_ALTERNATIVE", "HIGHBOOST"});
    // The adjustment cells are signed around 128 in quarter steps: 0 gives -32, 128 gives 0 and
    // 132 gives 1. Byte 35 lies in two items, as raw cell (4, 3) of the 5 × 8 launch table, 140,
    // and as the fourth coolant bin, 140 - 100 = 40.
    expectCells(l, {
                       {none, "mapCorrTable", 8, 8, 7, 7, 77},
                       {knockHigh, "mapBinsK", 1, 4, 0, 0, 100},
                       {knock, "mapBinsK", 1, 4, 0, 0, 50},
                       {knockHigh, "tpsBinsK", 1, 4, 0, 0, 0.392 * 50},
                       {knock, "knockTable", 4, 8, 3, 7, 25},
                       {defines({"PS2KEYBOARD"}), "roadSpeed_vs_RPM_X", 1, 8, 0, 0, 8},
                       {defines({"PS2KEYBOARD", "CELSIUS"}), "roadSpeed_vs_RPM_X", 1, 8, 0, 0, 8},
                       {defines({"CELSIUS"}), "roadSpeed_vs_RPM_X", 1, 8, 0, 0, 125},
                       {none, "roadSpeed_vs_RPM_X", 1, 8, 0, 0, 0.6214 * 125},
                       {none, "clt_ign_adjust_table", 4, 4, 0, 0, -32},
                       {none, "clt_ign_adjust_table", 4, 4, 0, 1, 0},
                       {none, "clt_ign_adjust_table", 4, 4, 0, 2, 1},
                       {none, "launch_RPM_table", 5, 8, 4, 3, 140},
                       {none, "clt_ign_adjust_BinsClt", 1, 4, 0, 3, 40},
                   });
    EXPECT_EQ(l.value(none, "mapCorrLastBin"), 77);
    EXPECT_EQ(l.value(none, "launchcurve_kph_bin0"), 125);
    // Without KNOCK_ALTERNATIVE the alternative knock tables answer the invalid-array result.
    expectInvalidArrays(l, none, {"knockTable", "rpmBinsK", "mapBinsK", "tpsBinsK"});
}

// Offsets are centred on 127 and not on 128, so the range is uneven: 0 gives -127, 127 gives 0 and
// 255 gives 128. prohibit_config_ibutton is the top bit of byte 0, checked with 0x80 and with its
// complement 0x7F.
TEST(IniFile_1_2_23, Page16StartProhibitionMcpInputScalingFixedRetardAndSecondWideband)
{
    Log l;
    l.log.addPacket(config(page(0)));
    l.log.addPacket(table(19, page(0,
                                   {{7, 127},
                                    {17, 0xC0},
                                    {18, 0x30},
                                    {19, 128},
                                    {20, 136},
                                    {21, 120},
                                    {22, 0},
                                    {23, 255},
                                    {0, 0x80},
                                    {30, 100},
                                    {29, 25}},
                                   33)));
    l.log.addPacket(realtime(rt({})));
    l.log.addPacket(table(19, page(0, {{7, 0}, {0, 0x7F}}, 33)));
    l.log.addPacket(realtime(rt({})));
    l.log.addPacket(table(19, page(0, {{7, 255}}, 33)));
    l.log.addPacket(realtime(rt({})));
    const struct
    {
        const char* name;
        double value;
        unsigned record;
    } values[] = {
        {"mcp_offset_5", 0, 0},
        {"mcp_offset_5", -127, 1},
        {"mcp_offset_5", 128, 2},
        {"mcp_mult_5", 3, 0},
        {"mcp_curve_5", 3, 0},
        {"mcp_mult_0", 0, 0},
        {"mcp_offset_mult_0", 3, 0},
        {"mcp_offset_mult_1", 0, 0},
        {"prohibit_config_ibutton", 1, 0},
        {"prohibit_config_raw", 128, 0},
        {"prohibit_config_ibutton", 0, 1},
        {"prohibit_config_raw", 127, 1},
        {"iac2etctarget", 9.72549, 0},
        {"iac2etctarget_raw", 100, 0},
        {"fuelcut_delay_time", 2.5, 0},
        {"fix_retard3", -2, 0},
    };
    for (const auto& c : values)
        EXPECT_NEAR(l.value(BoolHash(), c.name, c.record), c.value, 1e-9) << c.name << " @" << c.record;

    IniFile_1_2_23 file(&l.log, &l.model.model, 23, BoolHash());
    ASSERT_TRUE(file.init(0));
    const QuorMatrix<double> retard = file.callArrayFunction("fix_retard_table");
    file.reset();
    ASSERT_EQ(retard.getColCount(), 5u);
    // The five retard bytes are signed quarter degrees around 128: 136 gives 2, 120 gives -2, and
    // the extremes 0 and 255 give -32 and 31.75. The array check is exact because quarters have an
    // exact binary form.
    const double row[] = {0, 2, -2, -32, 31.75};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(retard.get(0, i), row[i]) << i;
}

// These pages hold items that no define changes. The first loop proves it by asking the same four
// names with no defines and with five of them together. Byte 0 = 0x1A is read whole, and through
// its nibbles as 0xA and 1.
TEST(IniFile_1_2_23, Pages30And31InputTypesCustomCurveEepromAreaAxesAndInjectorTables)
{
    Log l;
    l.log.addPacket(config(page(0)));
    l.log.addPacket(table(21, page(0, {{12, 150}, {0, 0x1A}, {31, 9}, {63, 44}}, 64)));
    l.log.addPacket(table(30, page(0, {{19, 0}, {100, 3}, {131, 5}, {36, 6}, {169, 200}}, 176)));
    l.log.addPacket(realtime(rt({})));
    const BoolHash all = defines({"PS2KEYBOARD", "CELSIUS", "HIGHBOOST", "KNOCK_ALTERNATIVE", "A340E"});
    for (const BoolHash& set : {BoolHash(), all})
    {
        EXPECT_EQ(l.value(set, "custom_curve5"), 50);
        EXPECT_EQ(l.value(set, "adc0_type"), 0xA);
        EXPECT_EQ(l.value(set, "adc0_ms"), 1);
        EXPECT_EQ(l.value(set, "adc0_1"), 0x1A);
    }
    EXPECT_EQ(l.value(BoolHash(), "fix_retard0"), 200);
    // Cell 0 of eeprom_area is the same byte as adc0_1, and cell 31 is byte 31. Byte 63 is set to
    // 44 but has no column to land in, as a row ends at 32 cells.
    const struct
    {
        const char* name;
        unsigned cols, col;
        double value;
    } cells[] = {
        {"custom_curve", 17, 5, 50},
        {"calc_anytrim_bin_speedS", 17, 0, -128},
        {"calc_anytrim_bin_fpr", 17, 0, 2.86 * 17},
        {"calc_anytrim_bin_mcp", 17, 0, 0},
        // The matrix holds 32 columns: the 64-byte reads keep their first 32 cells.
        {"eeprom_area", 32, 0, 0x1A},
        {"eeprom_area", 32, 31, 9},
        {"injopentable", 32, 0, 3},
        {"injopentable", 32, 31, 5},
        {"injopentable_head", 32, 0, 6},
    };
    IniFile_1_2_23 file(&l.log, &l.model.model, 23, BoolHash());
    ASSERT_TRUE(file.init(0));
    for (const auto& c : cells)
    {
        const QuorMatrix<double> m = file.callArrayFunction(c.name);
        ASSERT_EQ(m.getRowCount(), 1u) << c.name;
        ASSERT_EQ(m.getColCount(), c.cols) << c.name;
        EXPECT_NEAR(m.get(0, c.col), c.value, 1e-9) << c.name << " (0, " << c.col << ")";
    }
    file.reset();
}

namespace {

using Bytes = std::vector<std::pair<int, int>>;

/// One record's bytes: the realtime record, pages 5 and 9 and the table pages by their table id.
struct Record
{
    Bytes rt{}, page5{}, page9{};
    std::vector<std::pair<unsigned char, Bytes>> tables{};
};

// A later entry for the same index overwrites an earlier one. Several tests rely on this: they
// append their own bytes behind a list of defaults. Indexes are not checked against the size, so
// each has to be below it.
std::vector<unsigned char> block(const Bytes& set, size_t size)
{
    std::vector<unsigned char> bytes(size, 0);
    for (const auto& s : set)
        bytes[static_cast<size_t>(s.first)] = static_cast<unsigned char>(s.second);
    return bytes;
}

/// Adds the record's configuration and its realtime packet, `ms` the record's time.
void add(Log& l, const Record& r, uint32_t ms = 1000)
{
    l.log.addPacket(config(block(r.page5, 255)));
    l.log.addPacket(config(block(r.page9, 255), 14));
    for (const TablePage& t : kTablePages)
    {
        Bytes set;
        // When a record names the same table id twice, the last list replaces the earlier one
        // completely; the two are not merged.
        for (const auto& table : r.tables)
            if (table.first == t.id)
                set = table.second;
        l.log.addPacket(table(static_cast<unsigned char>(t.id), block(set, static_cast<size_t>(t.size))));
    }
    l.log.addPacket(rtTime(ms));
    l.log.addPacket(realtime(block(r.rt, 75)));
}

/// A value of one record under a define set.
struct Case
{
    Record record;
    BoolHash set;
    const char* name;
    double value;
};

// Each case has a log of its own holding a single record, so formulas that look at the previous
// record find none here.
void expectCases(std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
    {
        Log l;
        add(l, c.record);
        const double v = l.value(c.set, c.name);
        // NaN differs from any number, itself included, so a tolerance check could not confirm it
        // and it needs a test of its own.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << c.name << " gives " << v;
        else
            EXPECT_NEAR(v, c.value, 1e-9) << c.name;
    }
}

const BoolHash kNone;

} // namespace

// Pairs of bytes are big-endian counts. Pressure is a quarter of its count: 0x0104 = 260 gives 65,
// and mapRel takes off 4 × 10 = 40 to leave 25. Battery voltage is 85 × 30 / 255 = 10, and an
// analog count of 2048 is 2048 × 5 / 4096 = 2.5 V.
TEST(IniFile_1_2_23, SensorInputsTemperaturesLoadBarometerAndAnalogChannels)
{
    // The value -1000000 marks a reading that is switched off, which a real barometer can't give.
    // For the throttle-based load, 100 counts give 200, and the idle valve adds 100 × 100 / 1024 =
    // 9.77, cut to 9. With full throttle the sum would pass 510 and stops there. Bit 2 of byte 64
    // selects that load; without it the measured pressure, 65, is used.
    expectCases({
        {{{{7, 100}, {6, 0}}}, defines({"CELSIUS"}), "coolant", 0},
        {{{{7, 100}, {6, 0}}}, kNone, "coolant", 32},
        {{{{7, 100}, {6, 0}}}, defines({"CELSIUS"}), "mat", -100},
        {{{{7, 100}, {6, 0}}}, kNone, "mat", -148},
        {{{{3, 100}}}, defines({"HIGHBOOST"}), "kpa_tps_blend", 200},
        {{{{3, 100}}}, kNone, "kpa_tps_blend", 100},
        {{{{14, 0x0B}, {15, 0xB8}}}, kNone, "rpm", 3000},
        {{{{4, 0x01}, {5, 0x04}, {48, 10}}}, kNone, "map", 65},
        {{{{4, 0x01}, {5, 0x04}, {48, 10}}}, kNone, "mapRel", 25},
        {{{{8, 255}, {9, 85}}}, kNone, "throttle", 100},
        {{{{8, 255}, {9, 85}}}, kNone, "batteryVoltage", 10},
        // A count of exactly 2048 is neither high nor low.
        {{{{36, 0x08}, {37, 0x00}}}, kNone, "analog_input_1_flag", 0},
        {{{{36, 0x08}, {37, 0x00}}}, kNone, "analog_input_1_inverted_flag", 0},
        {{{{36, 0x08}, {37, 0x01}}}, kNone, "analog_input_1_flag", 1},
        {{{{36, 0x07}, {37, 0xFF}}}, kNone, "analog_input_1_inverted_flag", 1},
        {{{{36, 0x08}, {37, 0x00}}}, kNone, "raw_v_adc_ch1", 2.5},
        {{{{36, 0x08}, {37, 0x00}}}, kNone, "raw_p_adc_ch1", -80},
        {{{{24, 0x01}, {25, 0x00}}, {{230, 128}}}, kNone, "egt1", 128},
        // Without bit 3 of config13 there is no barometric value, whatever the sensors say.
        {{{{38, 0x0F}}, {{64, 0}, {68, 0xA0}, {174, 255}}}, kNone, "calc_baro_value", -1000000},
        // Dynamic barometer on channel 2: a negative reading is held at 0.
        {{{{38, 0}}, {{64, 8}, {68, 0xA0}, {175, 0}}}, kNone, "calc_baro_value", 0},
        {{{{38, 0x08}, {39, 0}}, {{64, 8}, {68, 0xA0}, {174, 50}, {175, 128}}}, kNone, "calc_baro_value", 50},
        {{{{18, 128}}, {{64, 8}, {68, 0x20}}}, kNone, "calc_baro_value", 102},
        // Alpha-N: twice the throttle count, held at 510; the idle valve's share with bit 3 of iac_conf.
        {{{{8, 255}}, {{64, 4}}}, kNone, "calc_kpa_tps_blend", 510},
        {{{{8, 255}}, {{64, 4}}}, kNone, "calc_kpa_tps_blend_tps", 100},
        {{{{8, 255}}, {{64, 4}}}, kNone, "calc_is_alphan", 1},
        {{{{8, 100}, {23, 100}}, {{64, 4}, {75, 8}, {66, 100}}}, kNone, "calc_kpa_tps_blend", 200 + 9},
        {{{{8, 255}, {23, 100}}, {{64, 4}, {75, 8}, {66, 100}}}, kNone, "calc_kpa_tps_blend", 510},
        {{{{4, 0x01}, {5, 0x04}, {8, 255}}}, kNone, "calc_kpa_tps_blend", 65},
        {{{}, {{35, 116}}}, kNone, "kpaoffs_calculated", -6},
        {{{}, {{35, 140}}}, kNone, "kpaoffs_calculated", 3},
        {{{{38, 0x01}, {39, 0x23}}, {}, {}, {{16, {{26, 2}}}}}, kNone, "tps2int", 0x123},
    });
}

// The two records are 500 ms apart and rise from 3000 to 3100 rpm, so drpm is 100 and the rate per
// second is 100 / 0.5 = 200.
TEST(IniFile_1_2_23, RatesAgainstThePreviousRecord)
{
    Log l;
    add(l, {{{14, 0x0B}, {15, 0xB8}}}, 1000);
    add(l, {{{14, 0x0C}, {15, 0x1C}}}, 1500);
    EXPECT_EQ(l.value(kNone, "drpm", 1), 100);
    EXPECT_EQ(l.value(kNone, "calc_drpmdt", 1), 200);
    IniFile_1_2_23 file(&l.log, &l.model.model, 23, kNone);
    ASSERT_TRUE(file.init(0));
    // The first record has nothing before it, and a direct call reports that by throwing. The
    // evaluator is then reset so that the same object can go through the loop below.
    EXPECT_THROW(file.call("drpm"), InvalidDataSource);
    file.reset();
    // One object over the records in any order: each record's values, its previous record's beside them.
    for (unsigned record : {1u, 0u, 1u})
    {
        // The hash starts at -1 to show which entries calculate fills. At record 0 drpm can't be
        // formed: the exception stays inside, the entry keeps its -1, and the other two values are
        // still delivered. Returning to record 1 afterwards must give 100 again, not a difference
        // against the record visited last.
        DoubleHash values;
        values["cycleTime"] = -1;
        values["rpm"] = -1;
        values["drpm"] = -1;
        file.calculate(record, values);
        EXPECT_EQ(values["rpm"], record == 1 ? 3100 : 3000) << record;
        EXPECT_DOUBLE_EQ(values["cycleTime"], 120000.0 / (record == 1 ? 3100 : 3000)) << record;
        EXPECT_EQ(values["drpm"], record == 1 ? 100 : -1) << record;
    }
}

// Expected edge values for the two speed channels: their ratio is held at 2 (40 against 10, or 5
// against 0), both at 0 give NaN, and 0 against 20 gives 1. For 8 against 4 the plain ratio is 2
// but the final value is 1.5, so low speeds are pulled towards 1. The difference is held too: 250
// - 10 = 240 becomes 128, and 0 - 200 becomes -128.
TEST(IniFile_1_2_23, VehicleSpeedsRatiosAndGear)
{
    const double nan = std::nan("");
    expectCases({
        {{{{62, 0}, {42, 20}}}, kNone, "speed1M2", 1},
        {{{{62, 8}, {42, 4}}}, kNone, "speed1M2_3", 2},
        {{{{62, 8}, {42, 4}}}, kNone, "speed1M2", 1.5},
        {{{{62, 40}, {42, 10}}}, kNone, "speed1M2", 2},
        {{{{62, 5}, {42, 0}}}, kNone, "speed1M2", 2},
        {{{{62, 0}, {42, 0}}}, kNone, "speed1M2", nan},
        {{{{62, 250}, {42, 10}}}, kNone, "speed1S2", 128},
        {{{{62, 0}, {42, 200}}}, kNone, "speed1S2", -128},
        {{{{62, 100}}}, kNone, "speed_rpm_ratio", 255},
        {{{{62, 100}, {14, 0}, {15, 100}}}, kNone, "speed_rpm_ratio", 255},
        {{{{62, 100}, {14, 0x13}, {15, 0x88}}}, kNone, "speed_rpm_ratio", 100},
        {{{{62, 100}}}, kNone, "speedmph", 62.14},
        {{{{62, 100}}}, defines({"PS2KEYBOARD"}), "roadSpeed", 0},
        {{{{62, 100}}}, kNone, "roadSpeed", 100},
        {{{{62, 100}, {63, 2}}, {{232, 6}}}, kNone, "calc_gear_nd_or_speed", 3},
        {{{{62, 100}, {63, 2}}, {{232, 2}}}, kNone, "calc_gear_nd_or_speed", 100},
        {{{{62, 100}, {63, 2}}, {{232, 0}}}, kNone, "calc_gear_nd_or_speed", 1},
    });
}

// Some of these names give a masked value and not 0 or 1: isRunningOrCranking keeps the two lowest
// bits, so 3 and 2 are valid answers, and o2notready gives 128 for its bit. Code that compares
// such a value with 1 would go wrong. An engine speed of 9 counts as not running, 10 as running.
TEST(IniFile_1_2_23, EngineStateAndFuelStatusFlags)
{
    expectCases({
        {{{{2, 3}}}, kNone, "isRunning", 1},
        {{{{2, 3}}}, kNone, "isCranking", 1},
        {{{{2, 3}}}, kNone, "isRunningOrCranking", 3},
        {{{{2, 2}}}, kNone, "isRunning", 0},
        {{{{2, 2}}}, kNone, "calc_isCranking", 1},
        {{{{2, 2}}}, kNone, "isRunningOrCranking", 2},
        {{{{2, 0x34}}}, kNone, "calc_isAfterStart", 1},
        {{{{2, 0x34}}}, kNone, "isAccel", 1},
        {{{{2, 0x34}}}, kNone, "isDecel", 1},
        {{{{2, 0x34}}}, kNone, "isCranking", 0},
        {{{{66, 0xFF}}}, kNone, "o2notready", 128},
        {{{{66, 0x7F}}}, kNone, "o2notready", 0},
        {{{{69, 0xC0}}}, kNone, "isFuelPump", 1},
        {{{{69, 0xC0}}}, kNone, "isWOT", 1},
        {{{{69, 0x40}}}, kNone, "isFuelPump", 0},
        {{{{69, 0x40}}}, kNone, "isWOT", 1},
        {{{{47, 0x31}}}, kNone, "isStage2", 1},
        {{{{47, 0x31}}}, kNone, "calc_n2o_active", 1},
        {{{{47, 0x31}}}, kNone, "isShiftCut", 1},
        {{{{14, 0}, {15, 9}}}, kNone, "calc_notRunning", 1},
        {{{{14, 0}, {15, 10}}}, kNone, "calc_notRunning", 0},
    });
}

namespace {

/// Table ids of the pages the derived values read.
const unsigned char kVe = 5, kPage6 = 11, kLaunch = 20;

// Covers the indexes from `from` up to, but not including, from + count. run(18, 10, 64), for
// example, sets bytes 18 to 27. A constant curve makes a lookup give the same result at any
// position.
Bytes run(int from, int count, int value)
{
    Bytes out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(from + i, value);
    return out;
}

// Keeps the order of the parts and drops no duplicates, so an entry in a later part overrides the
// same index in an earlier one when the block is built.
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

// The stages build on each other. The scalings bring the surplus over 100 % down as load and speed
// grow: at the far ends 25 % becomes 0.98 × 0.784 × 25 = 19.208, so 119.208 % in all. At the low
// ends both scalings are 1 and the full 125 % applies.
TEST(IniFile_1_2_23, WarmUpEnrichmentStepByStep)
{
    // A warm-up curve of 125 %; rpm and pressure scalings 0.784 and 0.98 at their far ends.
    const Bytes page5 = join({run(18, 10, 64), {{5, 250}, {28, 200}}});
    const Bytes flat = {{5, 250}, {28, 200}};
    const std::vector<std::pair<unsigned char, Bytes>> bins = {{kVe, {{224, 10}, {239, 60}}}};
    // Four bytes of 8 stand for 150 % while cranking, four bytes of 4 for 125 % after start.
    // Cranking alone gives 1.5 × 125 = 187.5, and with the after-start bit as well it is 1.5 ×
    // 1.25 × 125 = 234.375. Filling all four points alike removes the coolant temperature from the
    // result.
    const Bytes crank = join({run(102, 4, 8), run(106, 4, 4)});
    expectCases({
        {{{{4, 0}, {5, 0}}, flat, {}, bins}, kNone, "calc_warmup_map_scaling0", 1},
        {{{{4, 0x01}, {5, 0x04}}, flat, {}, bins}, kNone, "calc_warmup_map_scaling0", 0.99},
        {{{{4, 0x03}, {5, 0x20}}, flat, {}, bins}, kNone, "calc_warmup_map_scaling0", 0.98},
        {{{{14, 0x01}, {15, 0xF4}}, flat, {}, bins}, kNone, "calc_warmup_rpm_scaling0", 1},
        {{{{14, 0x1B}, {15, 0x58}}, flat, {}, bins}, kNone, "calc_warmup_rpm_scaling0", 0.784},
        // A curve at 100 % enriches nothing whatever the scalings.
        {{{{14, 0x1B}, {15, 0x58}}, flat, {}, bins}, kNone, "calc_warmup_enrich", 0},
        {{{{14, 0x1B}, {15, 0x58}}, flat, {}, bins}, kNone, "isWarmup", 0},
        {{{{14, 0x1B}, {15, 0x58}}, flat, {}, bins}, kNone, "calc_warmup_enrich3", 100},
        // Neither after start nor cranking: the scaled surplus over 100.
        {{{{14, 0x1B}, {15, 0x58}, {4, 0x03}, {5, 0x20}}, page5, {}, bins},
         kNone,
         "calc_warmup_enrich0",
         100 + 0.98 * (0.784 * 25)},
        {{{}, page5, {}, bins}, kNone, "isWarmup", 1},
        {{{}, page5, {}, bins}, kNone, "disp_warmup_enrich_diff", 90 - 125},
        // Cranking at 150 %, then cranking and after start at 125 % as well.
        {{{{2, 0x02}}, page5, crank, bins}, kNone, "calc_warmup_enrich0", 1.5 * 125},
        {{{{2, 0x06}}, page5, crank, bins}, kNone, "calc_warmup_enrich0", 1.5 * (1 * (1.25 * 125))},
        {{{{2, 0x06}}, page5, crank, bins}, kNone, "disp_warmup_enrich_aftercoolant", 125},
        {{{}, {}, {{106, 4}, {107, 8}, {108, 8}, {109, 2}}}, kNone, "afterstart_enrich_max2", 150},
        {{{}, {}, {{106, 4}, {107, 8}, {108, 8}, {109, 2}}}, kNone, "afterstart_enrich_max", 150},
        {{{}, {}, {{102, 4}, {103, 2}, {104, 1}, {105, 9}}}, kNone, "crank_enrich_max", 156.25},
    });
}

// A trim slot consists of a source byte, a type byte whose high nibble names the target, and a
// curve of 17 points. The type codes 4, 5 and 6 are used here for the boost factor, the boost
// adder and the reference duty cycle. The curve is flat, so the source decides only whether a
// lookup happens, not where.
TEST(IniFile_1_2_23, ConfigurableTrimsOfBoostAndLaunchBySourceAndTarget)
{
    // Slot 2 aimed at the boost target factor (code 4) with a curve of 125 %.
    const std::vector<std::pair<unsigned char, Bytes>> curve = {{kPage6, run(205, 17, 160)}};
    // Sets only the bytes of slot 2. The record takes its own copy of the curve, so the cases
    // don't share it.
    const auto slot2 = [&](int source, int type, Bytes rt = {}) {
        return Record{rt, {}, {{30, source}, {50, type}}, curve};
    };
    // Byte 160 gives 160 × 0.78125 = 125 %, or (160 - 128) × 2 = 64 as an adder. Mind the two
    // neutral cases: a slot aimed elsewhere leaves the factor at 1, but a slot aimed at boost
    // whose source names nothing makes the factor 0, and so does source 21 below half throttle. A
    // full-scale channel count is 5000 mV, so 2048 gives 2500.
    expectCases({
        {slot2(8, 0x40), kNone, "calc_boostTarget_anytrim_mult", 1.25},
        {slot2(8, 0x40), kNone, "calc_boostTarget_anytrim_add", 0},
        {slot2(8, 0x40), kNone, "disp_boostTarget_anytrim_used", 1},
        {slot2(8, 0x40), kNone, "disp_boostTarget_anytrim_sub", 1.25},
        {slot2(9, 0x40), kNone, "calc_boostTarget_anytrim_mult", 1.25},
        {slot2(16, 0x40), kNone, "calc_boostTarget_anytrim_mult", 1.25},
        {slot2(19, 0x40), kNone, "calc_boostTarget_anytrim_mult", 1.25},
        // Source 21 looks up only from half throttle on; 22 and up name no source.
        {slot2(21, 0x40, {{8, 255}}), kNone, "calc_boostTarget_anytrim_mult", 1.25},
        {slot2(21, 0x40, {{8, 127}}), kNone, "calc_boostTarget_anytrim_mult", 0},
        {slot2(22, 0x40), kNone, "calc_boostTarget_anytrim_mult", 0},
        {slot2(255, 0x40), kNone, "calc_boostTarget_anytrim_mult", 0},
        {slot2(8, 0x50), kNone, "calc_boostTarget_anytrim_add", (160 - 128) * 2},
        {slot2(8, 0x50), kNone, "disp_boostTarget_anytrim_sub", 64},
        {slot2(8, 0x60), kNone, "calc_boostRefDc_anytrim", (160 - 128) * 0.78431 / 100},
        {slot2(8, 0x60), kNone, "disp_boostrefdc_anytrim_used", 1},
        // A target no boost chain tests leaves the factor at 1 and the adders at 0.
        {slot2(8, 0x00), kNone, "calc_boostTarget_anytrim_mult", 1},
        {slot2(8, 0x00), kNone, "calc_boostRefDc_anytrim", 0},
        {slot2(8, 0x00), kNone, "disp_boostTarget_anytrim_sub", 0},
        // Launch rpm adder in slot 1 on analog channel 3.
        {{{}, {}, {{93, 3}, {96, 0x80}}, {{kPage6, run(188, 17, 5)}}},
         kNone,
         "calc_launchRpmTarget_anytrim",
         500},
        {{{}, {}, {{93, 3}, {96, 0x80}}, {}}, kNone, "disp_launchRpmTarget_anytrim_enable", 1},
        {{{}, {}, {{93, 3}, {96, 0x90}}, {{kPage6, run(188, 17, 5)}}},
         kNone,
         "calc_launchRpmTarget_anytrim",
         0},
        {{{{26, 0x08}, {27, 0}}, {}, {{30, 3}}}, kNone, "calc_anytrim2_mcp_val", 2500},
        {{{{26, 0x08}, {27, 0}}, {}, {{30, 11}}}, kNone, "calc_anytrim2_mcp_val", 2500},
        {{{}, {}, {{30, 3}}}, kNone, "calc_anytrim2_fpr_val", (0 / 1000.0 - 0.04) / 0.006429},
        {{}, kNone, "calc_launchtime", 0},
    });
}

// While running, VE comes from the table, 80; while cranking it is byte 170, 60, and the table is
// ignored. Target code 3 aims a trim at the cranking VE, so trim 3 has no effect on the running
// engine but makes 60 × 1.09375 = 65.625 while cranking.
TEST(IniFile_1_2_23, VeChainAndTheCrankingVeTrims)
{
    const std::vector<std::pair<unsigned char, Bytes>> ve = {{kVe, run(0, 224, 80)},
                                                             {kPage6, run(222, 17, 40)}};
    const Bytes running = {{2, 1}, {14, 0x0B}, {15, 0xB8}};
    const Bytes cranking = {{2, 2}};
    const Bytes crankVe = {{170, 60}};
    // The trims exclude each other in the order 1, 2, 3: with 1 and 2 both aimed here,
    // calc_crank_VE_anytrim2_enabled is 0. The low nibble of the type byte plays no part in this
    // choice, which the bytes 0x35 and 0x3F show. A source that names nothing brings VE to 0.
    expectCases({
        {{running, crankVe, {}, ve}, kNone, "disp_VE0", 80},
        {{running, crankVe, {{33, 0x30}, {31, 16}}, ve}, kNone, "calc_VE6", 80},
        {{cranking, crankVe, {}, ve}, kNone, "disp_VE0", 60},
        {{cranking, crankVe, {}, ve}, kNone, "disp_VE_diff", 60},
        // Trim 3 alone on the cranking VE, by road speed: 109.375 %.
        {{cranking, crankVe, {{33, 0x30}, {31, 16}}, ve}, kNone, "calc_crank_VE_anytrim31", 109.375},
        {{cranking, crankVe, {{33, 0x30}, {31, 16}}, ve}, kNone, "calc_VE6", 60 * 1.09375},
        {{cranking, crankVe, {{33, 0x30}, {31, 22}}, ve}, kNone, "calc_VE6", 0},
        // Trims 1 and 2 both aimed at the cranking VE: only trim 1 acts.
        {{cranking, crankVe, {{96, 0x30}, {50, 0x35}, {30, 22}}, ve},
         kNone,
         "calc_crank_VE_anytrim2_enabled",
         0},
        {{cranking, crankVe, {{96, 0x00}, {50, 0x3F}}, ve}, kNone, "calc_crank_VE_anytrim2_used", 1},
        {{cranking, crankVe, {{96, 0x00}, {50, 0x3F}}, ve}, kNone, "calc_crank_VE_anytrim2_enabled", 1},
        {{cranking, crankVe, {{50, 0x43}}, ve}, kNone, "calc_crank_VE_anytrim2_used", 0},
        {{cranking, crankVe, {{50, 0x03}}, ve}, kNone, "calc_crank_VE_anytrim2", 1},
    });
}

// The thresholds are in steps of 64 rpm: 40 gives 2560 and 60 gives 3840. Byte 0x53 holds both
// enrichments at 3.125 % per count, 3 for the low stage (109.375 %) and 5 for the high one
// (115.625 %). 3000 rpm falls in the low stage and 4000 in the high one.
TEST(IniFile_1_2_23, FuelTrimsAndTheAdjustableFuelCut)
{
    const Bytes cut = {{10, 40}, {11, 60}, {35, 0x53}};
    const auto rpmAt = [](int rpm, int partial) {
        return Bytes{{14, rpm >> 8}, {15, rpm & 0xFF}, {70, partial}};
    };
    // The state runs from 0 for no cut over 1 for a cut with no stage to 2 and 3 for the low and
    // high stage. The flag in byte 70 has to be set, otherwise even 4000 rpm gives state 0 and a
    // factor of 1. The rpm used for the comparison is held at 255 × 64 = 16320, so 17000 doesn't
    // exceed it.
    expectCases({
        {{rpmAt(3000, 1), {}, cut}, kNone, "calc_PulseWidth_AdjustableFuelCutEnrichment", 1.09375},
        {{rpmAt(3000, 1), {}, cut}, kNone, "PartialFuelCutState", 2},
        {{rpmAt(4000, 1), {}, cut}, kNone, "calc_PulseWidth_AdjustableFuelCutEnrichment", 1.15625},
        {{rpmAt(4000, 1), {}, cut}, kNone, "PartialFuelCutState", 3},
        // The cut rpm equal to the low threshold leaves the low stage off.
        {{rpmAt(2560, 1), {}, cut}, kNone, "isAdjustableFuelCutLowActive", 0},
        {{rpmAt(2560, 1), {}, cut}, kNone, "PartialFuelCutState", 1},
        {{rpmAt(4000, 0), {}, cut}, kNone, "PartialFuelCutState", 0},
        {{rpmAt(4000, 0), {}, cut}, kNone, "isAdjustableFuelCutActive", 0},
        {{rpmAt(4000, 0), {}, cut}, kNone, "calc_PulseWidth_AdjustableFuelCutEnrichment", 1},
        {{rpmAt(17000, 0), {}, cut}, kNone, "calc_AdjustableFuelCutRpm", 16320},
        // Slot 3 on the soft cut with a source that names nothing: no offset.
        {{rpmAt(3000, 0), {}, {{33, 0x90}, {31, 30}}}, kNone, "calc_AdjustableFuelCutRpm", 3000},
        {{rpmAt(3000, 0), {}, {{33, 0x90}, {31, 8}}, {{kPage6, run(222, 17, 180)}}},
         kNone,
         "calc_AdjustableFuelCutRpm",
         0},
        {{{}, {}, {{96, 0x10}}}, kNone, "calc_PulseWidth_anytrim1", 1},
        {{{}, {}, {{96, 0x10}}}, kNone, "disp_PulseWidth_anytrim1_used", 0},
        {{{}, {}, {{96, 0x05}}}, kNone, "disp_PulseWidth_anytrim1_used", 1},
        {{{}, {}, {{50, 0x00}, {30, 8}}, {{kPage6, run(205, 17, 56)}}},
         kNone,
         "calc_PulseWidth_anytrim2",
         (56 + 200) * 0.390625 / 100},
    });
}

// The launch input is active below a count of 737, and 737 itself is inactive. Bit 3 of the
// configuration inverts the count first: 3500 becomes 4096 - 3500 = 596 and is active, while 0
// becomes 4096 and is not. The two steps have to stay in this order.
TEST(IniFile_1_2_23, LaunchInputRpmTargetEnrichmentAndAntiLag)
{
    const auto input = [](int config, int count) {
        return Record{{{26, count >> 8}, {27, count & 0xFF}}, {{40, config}}};
    };
    // The launch target is 50 × 100 = 5000 rpm and the engine runs at 0x1130 = 4400, which the
    // test expects to be halfway into the launch range, 0.5. Of the 19.6 % enrichment for byte 50,
    // half is then applied: 1.098.
    const Record launch = {{{14, 0x11}, {15, 0x30}}, {{90, 50}, {94, 25}, {56, 50}, {40, 8}}};
    // Byte 52 carries the anti-lag state in bit 5 and the ignition cut in the five bits below it,
    // 31 × 6.25 = 193.75, so clearing bit 5 must leave the cut value unchanged. The lower rpm
    // limit of 3000 is exclusive: 3000 gives no cut, 3001 does.
    expectCases({
        {input(0x0B, 3500), kNone, "calc_Launch_input_value", 596},
        {input(0x0B, 3500), kNone, "isLaunch_input_active_calc", 1},
        {input(0x03, 3500), kNone, "calc_Launch_input_value", 3500},
        {input(0x03, 3500), kNone, "isLaunch_input_active_calc", 0},
        {input(0x08, 3500), kNone, "isLaunch_input_active_calc", 1},
        {input(0x18, 3500), kNone, "calc_Launch_input_value", 0},
        {input(0x0C, 0), kNone, "calc_Launch_input_value", 4096},
        {input(0x0F, 0), kNone, "isLaunch_input_active_calc", 0},
        {input(0x03, 737), kNone, "isLaunch_input_active_calc", 0},
        {{{{52, 0x3F}}}, kNone, "isALsFuncActive", 1},
        {{{{52, 0x3F}}}, kNone, "als_igncut", 193.75},
        {{{{52, 0x1F}}}, kNone, "isALsFuncActive", 0},
        {{{{52, 0x1F}}}, kNone, "als_igncut", 193.75},
        {{{{52, 0x3F}, {14, 0x0B}, {15, 0xB8}}, {{207, 30}, {95, 255}, {67, 1}}}, kNone, "als_cut_active", 0},
        {{{{52, 0x3F}, {14, 0x0B}, {15, 0xB9}}, {{207, 30}, {95, 255}, {67, 1}}}, kNone, "als_cut_active", 1},
        {launch, kNone, "calc_launchRpmTarget0", 5000},
        {launch, kNone, "calc_gammaEnrichment_launch2", 0.5},
        {launch, kNone, "calc_gammaEnrichment_launch", 19.6 * 0.5 / 100 + 1},
        {launch, kNone, "calc_launchRpmTarget_time", 0},
        {launch, defines({"PS2KEYBOARD"}), "calc_launch_roadSpeed", 0},
        {{{{62, 30}, {42, 50}}, {}, {{41, 0x20}}}, kNone, "calc_launch_roadSpeed", 50},
        {{{{47, 0x40}, {62, 30}}, {}, {}}, defines({"PS2KEYBOARD"}), "roadSpeed_show", 30},
        {{{{47, 0x00}, {62, 30}}, {}, {}}, defines({"PS2KEYBOARD"}), "roadSpeed_show", 0},
        // Speed-dependent launch: on above the first speed bin, off at it.
        {{{{62, 30}}, {}, {}, {{kLaunch, {{15, 1}, {8, 29}}}}},
         kNone,
         "isLaunch_speed_depend_active_calc",
         1},
        {{{{62, 30}}, {}, {}, {{kLaunch, {{15, 1}, {8, 30}}}}},
         kNone,
         "isLaunch_speed_depend_active_calc",
         0},
        {{{{62, 30}}, {}, {}, {{kLaunch, {{15, 0}, {8, 0}}}}}, kNone, "isLaunch_speed_depend_active_calc", 0},
    });
}

// The spark curve is 120 counts, and (128 - 120) / 4 = 2 degrees. The same curve aimed at lambda
// gives (120 - 429.411) × -0.33 = 102.1. Sources 15 and 16 both look up the curve, source 22 gives
// no advance at all, and another target leaves the spark trim at 0.
TEST(IniFile_1_2_23, TrimLookupsAndTheLambdaTarget)
{
    const Bytes spark = run(222, 17, 120);
    // The lambda target falls as its byte grows: (256 - 56) / 200 = 1 and 256 / 200 = 1.28. The
    // knock enrichment needs KNOCK_ALTERNATIVE, an engine that is not cranking and a retard above
    // 0; 10 degrees at byte 64 then give 1.625. Trims 2 and 3 act on lambda only while no
    // lower-numbered trim is aimed at it.
    expectCases({
        {{{}, {}, {{33, 0x20}, {31, 16}}, {{kPage6, spark}}}, kNone, "calc_spark_anytrim", 2},
        {{{}, {}, {{33, 0x20}, {31, 15}}, {{kPage6, spark}}}, kNone, "calc_spark_anytrim", 2},
        {{{}, {}, {{33, 0x20}, {31, 22}}, {{kPage6, spark}}}, kNone, "calc_spark_anytrim", 0},
        {{{}, {}, {{33, 0x20}}, {}}, kNone, "disp_spark_anytrim_used", 1},
        {{{}, {}, {{33, 0x10}, {31, 16}}, {{kPage6, spark}}}, kNone, "calc_spark_anytrim", 0},
        {{{}, {}, {{33, 0x10}, {31, 16}}, {{kPage6, spark}}},
         kNone,
         "calc_lambdaTarget_anytrim31",
         (120 - 429.411) * -0.33},
        {{{{40, 56}}}, kNone, "lambdatarget", 1},
        {{{{40, 56}}}, kNone, "afrtarget", 14.7},
        {{{{40, 0}}}, kNone, "lambdatarget", 1.28},
        {{{{45, 40}}}, kNone, "calc_lambdaTarget_knock_corr", 1},
        {{{{45, 40}}}, kNone, "disp_lambdaTarget_knock_corr2", 0},
        {{{{45, 40}}, {{16, 64}}}, defines({"KNOCK_ALTERNATIVE"}), "calc_lambdaTarget_knock_corr", 1.625},
        {{{{45, 40}, {2, 2}}, {{16, 64}}}, defines({"KNOCK_ALTERNATIVE"}), "calc_lambdaTarget_knock_corr", 1},
        {{{{45, 0}}, {{16, 64}}}, defines({"KNOCK_ALTERNATIVE"}), "calc_lambdaTarget_knock_corr", 1},
        {{{}, {{15, 0}, {12, 10}}}, kNone, "disp_lambdaTarget_Y1", 0},
        {{{}, {{15, 0}, {12, 10}}}, kNone, "calc_lambdaTarget_egt_corr", 0},
        {{{}, {}, {{96, 0x10}, {50, 0x10}}}, kNone, "calc_lambdaTarget_anytrim2_enabled", 0},
        {{{}, {}, {{96, 0x20}, {50, 0x10}}}, kNone, "calc_lambdaTarget_anytrim2_enabled", 1},
        {{{}, {}, {{96, 0x20}, {50, 0x00}, {33, 0x10}}}, kNone, "calc_lambdaTarget_anytrim3_enabled", 1},
    });
    // egt_rich 0: the correction never reaches the target, its point is the threshold itself.
    Log l;
    add(l, {{}, {{15, 0}, {12, 10}}});
    EXPECT_EQ(l.value(kNone, "calc_lambdaTarget_egt_Xmax"), l.value(kNone, "boost_egtdec"));
}

// Enrichment starts when the throttle rate is above its threshold of 10, so 10 gives nothing and
// 11 does, or when byte 72 is not 0 at the old rate of 10. The multiplier, by contrast, is
// available in either state.
TEST(IniFile_1_2_23, AccelerationEnrichmentAndRetard)
{
    const BoolHash celsius = defines({"CELSIUS"});
    // acmult 125 %, tpsacold 50 %, retard 2 degrees per unit of enrichment.
    const Bytes page5 = {{54, 16}, {55, 32}, {44, 10}};
    const Bytes page9 = {{97, 8}};
    const auto at = [&](int clt, int tpsDot, int accel) {
        return Record{{{7, clt}, {61, tpsDot}, {72, accel}}, page5, page9};
    };
    // Both coolant terms fade out as the engine warms: the multiplier goes 1.25, 1.125, 1 and the
    // offset 0.5, 0.25, 0 for the coolant bytes 160, 217 and 255. The middle byte is halfway along
    // the line, which checks the interpolation and not just its ends. With byte 97 at 0 there is
    // no retard, whatever the enrichment.
    expectCases({
        {at(160, 10, 0), celsius, "calc_accelRetard_lookup", 0},
        {at(160, 10, 0), celsius, "calc_accelRetard_coolant_offs", 0},
        {at(160, 10, 0), celsius, "calc_accelRetard4", 0},
        {at(160, 10, 0), celsius, "calc_accelRetard0", 0},
        {at(160, 10, 0), celsius, "dips_accelRetardEnrich", 0},
        {at(160, 10, 0), celsius, "calc_accelRetard_coolant_mult", 1.25},
        {at(217, 10, 0), celsius, "calc_accelRetard_coolant_mult", 1.125},
        {at(255, 10, 0), kNone, "calc_accelRetard_coolant_mult", 1},
        {at(160, 10, 1), celsius, "calc_accelRetard_coolant_offs", 0.5},
        {at(217, 11, 0), celsius, "calc_accelRetard_coolant_offs", 0.25},
        {at(255, 11, 0), kNone, "calc_accelRetard_coolant_offs", 0},
        // Only the coolant offset while the throttle-rate and speed curves are empty: 0.5 x 2 degrees.
        {at(160, 11, 0), celsius, "calc_accelRetard0", 1},
        {at(100, 11, 0), kNone, "dips_accelRetard_coolant_mult", 125},
        {{{{7, 160}, {61, 11}}, page5, {{97, 0}}}, celsius, "calc_accelRetard0", 0},
    });
}

TEST(IniFile_1_2_23, MeasuredLambdaAirFuelRatioAndSensorValues)
{
    // A table file of our own: reading n gives the ratio 10 + n (x 100).
    DirHelper::Scope dirs;
    TempDir dir;
    std::string lines = "; fixture\n";
    for (int n = 0; n < 256; ++n)
        lines += "DW " + std::to_string(1000 + 100 * n) + "T ; count " + std::to_string(n) + "\n";
    dir.write("config/NBafr100.inc", lines);
    // The narrow-band formulas need this table, so the file is written and the path set before the
    // first evaluator is built. The directory scope is declared ahead of the temporary directory,
    // so it ends after it.
    DirHelper::SetPath(DH_CONFIG, dir.file("config"));
    const BoolHash nb = defines({"NARROW_BAND_EGO"});
    // The default sensor's curve changes its formula at 212. Below that, lambda is 1 + (raw - 164)
    // / 470: 164 gives 1 and 211 gives 1.1. From 212 on the ratio is (525 + 8 × (raw - 212)) / 32,
    // divided by 14.7: 212 gives 1.116 and 255 gives 1.847. Both neighbours of the bend and the
    // far end are pinned.
    expectCases({
        {{{{10, 164}}}, kNone, "lambda", 1},
        {{{{10, 164}}}, kNone, "afr", 14.7},
        {{{{10, 211}}}, kNone, "lambda", 517.0 / 470},
        {{{{10, 212}}}, kNone, "lambda", 525.0 / 32 / 14.7},
        {{{{10, 255}}}, kNone, "lambda", 869.0 / 32 / 14.7},
        {{{{12, 164}}}, kNone, "lambda2", 1},
        {{{{10, 4}}}, nb, "afr", 14},
        {{{{10, 4}}}, nb, "lambda", 14 / 14.7},
        {{{{12, 164}}}, nb, "lambda2", 0},
        // The narrow-band sensor's description has no "lambda2", which the second sensor's formula names in
        // one branch: the formula gives 0 whichever branch the sensor type takes.
        {{{{12, 164}}, {{64, 2}}}, nb, "egoVoltage2", 0},
        {{{{12, 164}}, {{64, 0}}}, nb, "egoVoltage2", 0},
        {{{{10, 255}}, {{64, 0}}}, kNone, "egoVoltage", 5},
        {{{{10, 164}}, {{64, 2}}}, kNone, "egoVoltage", 1},
        {{{{10, 164}, {11, 100}}}, kNone, "lambda_corr_ego", 1},
        {{{{10, 164}, {40, 56}}}, kNone, "afr_diff", 1},
        {{{{47, 0x04}}}, kNone, "isEGO", 1},
        {{{{66, 0xF7}}}, kNone, "nernst_absdiff", 7},
    });
}

// Target speed minus rpm is the error: 20 at 980 rpm, 48 at 952 and -100 at 1100. With bit 6 of
// the configuration a positive error grows as e + e² / 16, so 20 becomes 45 and 48 becomes 192,
// while the negative one stays as it is.
TEST(IniFile_1_2_23, IdleValveTermsAndTheThrottleTarget)
{
    const BoolHash celsius = defines({"CELSIUS"});
    // Idle control on (bit 7 of engine), target 1000 rpm, kp 64, ki 16.
    const auto idle = [](int conf, int rpm, Bytes more = {}) {
        Bytes rt = {{2, 0x81}, {73, 100}, {14, rpm >> 8}, {15, rpm & 0xFF}, {51, 130}, {23, 200}};
        rt.insert(rt.end(), more.begin(), more.end());
        return Record{rt, {{75, conf}, {87, 64}, {88, 16}, {82, 40}, {83, 90}}};
    };
    const std::vector<std::pair<unsigned char, Bytes>> pedal = {{16, {{22, 10}, {23, 200}, {25, 0}}}};
    // The terms are worked out separately: P is 20 × 64 / 4096 = 0.3125, and byte 51 gives an
    // integral of (130 - 128) × 2 = 4, so 4 × 16 / 32 = 2. The D term is what remains of the valve
    // position: 200 - (40 + 2 + 15.625) = 142.375. The pedal runs from 10 × 16 to 200 × 16; 1680
    // lies in the middle, and counts outside give 0 or 100.
    expectCases({
        {idle(0x04, 980), kNone, "iac_P_effect", 0},
        {idle(0x04, 980), kNone, "iac_integral_effect", 0},
        {idle(0x04, 980), kNone, "iac_D_effect", 0},
        {idle(0x04, 980), kNone, "iac_refPos_PID", 0},
        {idle(0x04, 980), kNone, "iac_integral_signed", 4},
        {idle(0x4C, 980), kNone, "iac_P_error_assym_active", 45},
        {idle(0x4C, 952), kNone, "iac_P_error_assym_active", 192},
        {idle(0x4C, 1100), kNone, "iac_P_error_assym_active", -100},
        {idle(0x4C, 980), kNone, "iac_P_effect", 45.0 * 64 / 4096},
        {idle(0x0C, 980), kNone, "iac_P_effect", 20.0 * 64 / 4096},
        {idle(0x0C, 980), kNone, "iac_integral_effect", 4.0 * 16 / 32},
        // Type 2 without the fuel pump: no reference, though the cranking reference is there.
        {idle(0x08, 0, {{7, 50}}), celsius, "iac_refPos", 0},
        {idle(0x08, 0, {{7, 50}}), celsius, "iac_refPos2", 40},
        {idle(0x08, 0, {{7, 200}}), celsius, "iac_refPos_cranking", 90},
        {idle(0x08, 0, {{7, 50}, {69, 0x80}}), celsius, "iac_refPos", 40},
        {idle(0x0C, 0, {{7, 50}}), celsius, "iac_D_effect", 200 - (40 + (2 + 1000.0 * 64 / 4096))},
        {{{{34, 0x06}, {35, 0x90}}, {}, {}, pedal}, kNone, "pps1", 50},
        {{{{34, 0x00}, {35, 100}}, {}, {}, pedal}, kNone, "pps1", 0},
        {{{{34, 0x0F}, {35, 0xA0}}, {}, {}, pedal}, kNone, "pps1", 100},
        {{{{23, 255}}, {}, {}, {{19, {{30, 128}}}}},
         kNone,
         "throttletarget",
         255 * 128 / 1024.0 * (100 / 255.0)},
        {{{{23, 51}}}, kNone, "idleDC", 20},
        {{{{69, 0x3C}}}, kNone, "etc_target_err", 3},
        {{{{69, 0x3C}}}, kNone, "etc_tps_err", 1},
        {{{{69, 0x3C}}}, kNone, "etc_sensor_err", 3},
        {{{{69, 0x3C}}}, kNone, "etc_pps_err", 1},
    });
}

// The clamp limits how far corrections may retard the spark. With clamp byte 0 the limit is (0 -
// 255) / 4 = -63.75 and the shift cut's -12 passes; with 215 the limit is -10 and holds it there.
// While cranking the advance comes from byte 198 alone, 40 / 4 = 10.
TEST(IniFile_1_2_23, IgnitionAdvanceFinalStagesAndTheEcusOwnValues)
{
    // Above the first rpm bin (1000) with the shift cut flag: minus four times the high nibble.
    const auto shift = [](int ret, int clamp) {
        return Record{
            {{47, 0x20}, {14, 0x0B}, {15, 0xB8}}, {{10, ret}, {128, clamp}}, {}, {{3, {{144, 10}}}}};
    };
    // The low nibble of the shift cut byte does not belong to the retard, so 0x0F gives 0. The
    // logged advance 158 is (158 - 128) / 2 = 15, and a knock retard of 8 quarter degrees is taken
    // off again: 128 gives 0 - 2 = -2.
    expectCases({
        {shift(0x35, 0), kNone, "calc_spark_shiftcut1", -12},
        {shift(0x0F, 0), kNone, "calc_spark_shiftcut1", 0},
        {shift(0x35, 0), kNone, "calc_spark12", -12},
        {shift(0x35, 215), kNone, "calc_spark12", -10},
        {{{{2, 2}}, {{198, 40}, {128, 0}}}, kNone, "calc_spark10", 10},
        {{{{2, 2}}, {{198, 40}, {128, 0}}}, kNone, "calc_spark12", 10},
        {{{{22, 158}, {45, 0}}}, kNone, "spark", 15},
        {{{{22, 128}, {45, 8}}}, kNone, "spark", -2},
        {{{{22, 128}, {45, 8}}}, defines({"KNOCK_ALTERNATIVE"}), "calc_spark_knock", 2},
        {{{{21, 50}}}, kNone, "dwell", 3.2},
        {{{{52, 0}}}, kNone, "isSparkCut", 0},
        {{{{52, 1}}}, kNone, "isSparkCut", 1},
    });
}

// The fixed retard is picked by gear: gears 1 and 2 take 2 and 3 degrees from the table, while 0
// and 7 have no entry and give 0. Nitrous retard applies only while its stage bit is set, 20 / 4 =
// 5, and launch retard is scaled by the same 0.5 as the launch enrichment.
TEST(IniFile_1_2_23, IgnitionCorrections)
{
    const std::vector<std::pair<unsigned char, Bytes>> retard = {{19, {{19, 136}, {20, 140}}}};
    const Record launch = {{{14, 0x11}, {15, 0x30}}, {{90, 50}, {94, 25}, {40, 8}, {57, 40}}};
    // Idle advance: slope 32, target 1000 rpm at 900 rpm gives 12.5, held at the limit of 10.
    const Record idle = {{{73, 100}, {14, 0x03}, {15, 0x84}, {2, 0x80}}, {{108, 128}, {110, 40}, {75, 0x10}}};
    expectCases({
        {{{{63, 0}}, {{62, 0}}, {}, retard}, kNone, "calc_spark_fix_retard", 0},
        {{{{63, 1}}, {{62, 0}}, {}, retard}, kNone, "calc_spark_fix_retard", 2},
        {{{{63, 2}}, {{62, 0}}, {}, retard}, kNone, "calc_spark_fix_retard", 3},
        {{{{63, 7}}, {{62, 0}}, {}, retard}, kNone, "calc_spark_fix_retard", 0},
        {{{{62, 32}}, {{62, 1}}, {}, retard}, kNone, "calc_spark_fix_retard", 0},
        {{{{47, 1}}, {}, {{3, 20}}}, kNone, "calc_spark_n2o", 5},
        {{{{47, 0}}, {}, {{3, 20}}}, kNone, "calc_spark_n2o", 0},
        {launch, kNone, "calc_spark_launch", 10 * 0.5},
        {idle, kNone, "calc_spark_iac31", 12.5},
        {idle, kNone, "calc_spark_iac1", 10},
        // The idle advance needs bit 4 of iac_conf set and the same bit, read as iac_advance, clear.
        {idle, kNone, "calc_spark_iac", 0},
        {{{{73, 100}, {14, 0x03}, {15, 0xE8}}}, kNone, "calc_spark_iac22", 0},
        {{{{2, 2}}}, kNone, "calc_spark_cold", 0},
        {{{}, {{53, 2}, {210, 20}}}, kNone, "calc_spark_als2_Y1", 10},
    });
    // With byte 53 at 0 the anti-lag setting is added to the normal advance, so the test subtracts
    // calc_spark2 to see the addition alone. Half of 80 is 40; half of 160 would be 80, but the
    // addition stops at 64. With byte 53 at 2, checked above, the setting is the advance itself.
    for (int als : {160, 80})
    {
        Log l;
        add(l, {{}, {{53, 0}, {210, als}}});
        EXPECT_NEAR(l.value(kNone, "calc_spark_als2_Y1") - l.value(kNone, "calc_spark2"),
                    als == 160 ? 64 : 40, 1e-9);
    }
}

// The states rank upwards. For the rev limit, 30 gives a hard limit of 3099 and byte 254 = 20 a
// soft one at 2000: 3100 rpm is state 3, 2500 rpm is state 2, and 3000 rpm is not yet over the
// hard limit. The anti-lag limit of 5099 replaces it only with the ALS define and bit 5 of byte 52
// together.
TEST(IniFile_1_2_23, LaunchAndAntiLagStatesRevLimitsAndTransBrake)
{
    const Bytes cut = {{207, 30}, {95, 255}, {67, 1}, {182, 255}, {53, 2}, {210, 20}};
    // cut already contains byte 210, and the entry added here comes later and wins. The engine
    // runs at 3001 rpm, one above the lower limit of 3000, so the cut condition is met.
    const auto als = [&](int raw, int retard) {
        Bytes page5 = cut;
        page5.emplace_back(210, retard);
        return Record{{{52, raw}, {14, 0x0B}, {15, 0xB9}}, page5};
    };
    // The count 0x0FA0 = 4000 is 4882.8125 mV. The selected configuration inverts it to 5000 -
    // 4882.8125 = 117.1875, which counts as active.
    const auto brake = [](int channel) {
        return Record{{{38, 0x0F}, {39, 0xA0}}, {}, {{79, 0x0A}, {84, channel}}};
    };
    const Record limits = {{{14, 0x0C}, {15, 0x1C}}, {{60, 30}, {254, 20}, {211, 50}}};
    expectCases({
        {{{{47, 0x40}}}, kNone, "isLaunchCalc", 1},
        {{{{47, 0x40}}}, kNone, "flag_calculatedLaunch1", 1},
        {{{{47, 0x00}}}, kNone, "isLaunchCalc", 0},
        {als(0x1F, 20), kNone, "isALSActive", 0},
        {als(0x3F, 20), kNone, "isALSActive", 4},
        {als(0x3F, 0), kNone, "isALSActive", 3},
        {als(0x3F, 20), kNone, "calc_als_active", 4},
        {limits, kNone, "RevLimitState", 3},
        {{{{14, 0x09}, {15, 0xC4}}, {{60, 30}, {254, 20}}}, kNone, "RevLimitState", 2},
        {{{{14, 0x0B}, {15, 0xB8}}, {{60, 30}, {254, 20}}}, kNone, "isRevLimitActive", 0},
        {limits, kNone, "calc_active_rev_limit", 3099},
        {limits, defines({"ALS"}), "calc_active_rev_limit", 3099},
        {{{{52, 0x20}}, {{60, 30}, {211, 50}}}, defines({"ALS"}), "calc_active_rev_limit", 5099},
        {{{{52, 0x20}}, {{60, 30}, {211, 50}}}, kNone, "calc_active_rev_limit", 3099},
        {{{{47, 0x29}}}, kNone, "isConfsw", 1},
        {brake(0), kNone, "calc_TransB_mcp_val1", 4882.8125},
        {brake(0), kNone, "calc_TransB_mcp_val", 117.1875},
        {brake(0), kNone, "isTransBrakeActive", 1},
        {brake(8), kNone, "isTransBrakeActive", 0},
    });
}

// The warm-up byte means 90 + 2 × raw percent, so 254 is 598 %. 255 is not a larger value but the
// sign to use the computed enrichment, which is why the factor drops from 5.98 to 1. The injection
// divider is 2 only when the engine is cranking and bit 4 of the alternate byte is set.
TEST(IniFile_1_2_23, GammaEnrichmentFactorByFactor)
{
    const auto crank = [](int engine, int alternate) {
        return Record{{{2, engine}, {13, 200}}, {{31, alternate}, {6, 2}}};
    };
    const Record als = {{{52, 0x20}}, {{124, 50}, {181, 0}, {182, 100}}};
    // The anti-lag enrichment is 50 × 0.392 = 19.6 %, so 1.196. It needs the anti-lag bit and a
    // throttle inside the window of bytes 181 and 182; outside either condition the factor is a
    // neutral 1.
    expectCases({
        {{{{13, 254}}}, kNone, "calc_gammaEnrichment_warm", 5.98},
        // At its top the realtime value gives way to the computed warm-up enrichment (100 %).
        {{{{13, 255}}}, kNone, "calc_gammaEnrichment_warm", 1},
        {crank(0, 0x13), kNone, "calc_gammaEnrichment_batch_divider", 1},
        {crank(2, 0x13), kNone, "calc_gammaEnrichment_batch_divider", 2},
        {crank(2, 0x03), kNone, "calc_gammaEnrichment_batch_divider", 1},
        {{{{47, 1}}, {}, {{95, 160}}}, kNone, "calc_gammaEnrichment_n2o", 1.125},
        {{{{47, 0}}, {}, {{95, 160}}}, kNone, "calc_gammaEnrichment_n2o", 1},
        {als, kNone, "calc_gammaEnrichment_als", 1.196},
        {{{{52, 0x20}, {8, 255}}, {{124, 50}, {181, 0}, {182, 100}}}, kNone, "calc_gammaEnrichment_als", 1},
        {{{{52, 0x00}}, {{124, 50}, {181, 0}, {182, 100}}}, kNone, "calc_gammaEnrichment_als", 1},
        {{{{19, 100}, {72, 5}}}, kNone, "disp_gammaEnrichmentE", 99},
        {{{{19, 100}, {72, 5}}}, kNone, "accDecEnrich", 0.16},
    });
    Log l;
    // The divider is checked by its effect too: stage 4 has to be half of stage 3 under the same
    // record.
    add(l, crank(2, 0x13));
    EXPECT_NEAR(l.value(kNone, "calc_gammaEnrichment4"), l.value(kNone, "calc_gammaEnrichment3") / 2, 1e-12);
}

// A standstill is treated in two ways: cycleTime takes rpm 0 as 1 and gives 120000, so it doesn't
// divide by zero, while cycleFreq gives 0. At 6000 rpm the two are each other's inverse, 20 and
// 0.05.
TEST(IniFile_1_2_23, EngineCycleAndStateValues)
{
    const auto at = [](int rpm, Bytes more = {}) {
        Bytes rt = {{14, rpm >> 8}, {15, rpm & 0xFF}};
        rt.insert(rt.end(), more.begin(), more.end());
        return rt;
    };
    const Bytes stage = {{205, 0}, {206, 0}};
    // isSDcardLogging depends on bit 3 of byte 46 being clear, so 0 and 247 mean logging while 8,
    // 248 and 255 don't. Flood clear needs a cranking speed and a throttle above 170. Staging
    // starts above 2000 rpm. The pressure cut compares 1000 / 4 = 250 with the doubled limit: 240
    // cuts, 260 doesn't.
    expectCases({
        {{at(0)}, kNone, "cycleTime", 120000},
        {{at(0)}, kNone, "cycleFreq", 0},
        {{at(6000)}, kNone, "cycleFreq", 0.05},
        {{at(6000)}, kNone, "cycleTime", 20},
        {{{{56, 0x90}}, {{158, 1}}}, defines({"KNOCK_ALTERNATIVE"}), "rpmdiff3", -512},
        {{{{56, 0x90}}, {{158, 1}}}, kNone, "rpmdiff3", 64},
        {{{{56, 0x90}}, {{158, 0}}}, defines({"KNOCK_ALTERNATIVE"}), "rpmdiff3", 64},
        {{{{52, 0x20}}}, defines({"ALS"}), "calc_is_tps_overrun", 0},
        {{{{52, 0x20}}}, kNone, "calc_is_tps_overrun", 0},
        {{{{46, 8}}}, kNone, "isSDcardLogging", 0},
        {{{{46, 248}}}, kNone, "isSDcardLogging", 0},
        {{{{46, 255}}}, kNone, "isSDcardLogging", 0},
        {{{{46, 247}}}, kNone, "isSDcardLogging", 1},
        {{{{46, 0}}}, kNone, "isSDcardLogging", 1},
        {{at(300, {{8, 255}}), {{4, 3}}}, kNone, "calc_is_flood_clear", 1},
        {{at(500, {{8, 255}}), {{4, 3}}}, kNone, "calc_is_flood_clear", 0},
        {{at(300, {{8, 170}}), {{4, 3}}}, kNone, "calc_is_flood_clear", 0},
        {{at(3000), stage, {{77, 20}}}, kNone, "calc_is_staging_active", 1},
        {{at(2000), stage, {{77, 20}}}, kNone, "calc_is_staging_active", 0},
        {{{{47, 0x20}}}, kNone, "calc_is_fuelcut", 1},
        {{{{4, 0x03}, {5, 0xE8}}, {{248, 120}}}, defines({"HIGHBOOST"}), "calc_is_fuelcut", 1},
        {{{{4, 0x03}, {5, 0xE8}}, {{248, 130}}}, defines({"HIGHBOOST"}), "calc_is_fuelcut", 0},
        {{{{47, 0x02}}}, kNone, "isEEBusy", 1},
        {{{{2, 0x08}}}, kNone, "isWarningLight", 1},
        {{at(4000), {{60, 30}}}, kNone, "calc_is_active_rev_limit", 1},
        {{{{10, 164}, {40, 56}, {20, 80}, {11, 100}}}, kNone, "corrected_ve", 80},
    });
}

// A raw pulse counts 4 µs, so 2500 is 10 ms; at 6000 rpm a cycle lasts 20 ms and the duty cycle is
// 50 %. The battery byte 34 is 4 V and 170 is 20 V, both outside the line, so the opening time
// stays at 1.76 or 1.44 ms. A raw pulse of 0 gets no opening time and remains 0.
TEST(IniFile_1_2_23, FuelPulseWidthChainAndDutyCycle)
{
    const auto pw = [](int raw, int rpm, Bytes more = {}) {
        Bytes rt = {{16, raw >> 8}, {17, raw & 0xFF}, {14, rpm >> 8}, {15, rpm & 0xFF}};
        rt.insert(rt.end(), more.begin(), more.end());
        return rt;
    };
    const BoolHash highboost = defines({"HIGHBOOST"});
    // Opening time 1600 us, battery factor 160 us: 1.76 ms below 7 V, 1.44 ms above 19 V.
    const Bytes opening = {{32, 100}, {33, 10}};
    // The load factor is the pressure as a fraction of 100: 0x0140 / 4 = 80 gives 0.8, and with
    // the throttle-based mode bit it is 1. The logged gamma byte 252 means 249.48 % and is still
    // used.
    expectCases({
        {{{{4, 0x03}, {5, 0xE8}}, {{248, 120}}}, highboost, "calc_PulseWidth_zero", 4},
        {{{{4, 0x03}, {5, 0xE8}}, {{248, 120}}}, highboost, "calc_PulseWidth0", 0},
        {{{{4, 0x03}, {5, 0xE8}}, {{248, 120}}}, highboost, "disp_PulseWidth_zero", 0},
        {{{{4, 0}, {5, 80}, {47, 0x20}}, {{247, 15}, {248, 255}}}, highboost, "calc_PulseWidth_zero", 66},
        {{{{19, 252}}}, kNone, "calc_PulseWidth_gammae", 252 * 0.99 / 100},
        {{pw(2500, 6000)}, kNone, "pulseWidth", 10},
        {{pw(2500, 6000)}, kNone, "dutyCycle", 50},
        {{pw(2500, 0)}, kNone, "dutyCycle", 0},
        {{pw(0, 0, {{9, 34}}), opening}, kNone, "pulseWidth", 0},
        {{pw(2500, 0, {{9, 34}}), opening}, kNone, "calc_PulseWidth_vbatt", 1.76},
        {{pw(2500, 0, {{9, 170}}), opening}, kNone, "calc_PulseWidth_vbatt", 1.44},
        {{pw(2500, 0, {{9, 170}}), opening}, kNone, "pulseWidth", 11.44},
        {{{{4, 0x01}, {5, 0x40}}, {{63, 4}}}, kNone, "calc_PulseWidth_blend12", 100},
        {{{{4, 0x01}, {5, 0x40}}, {{63, 0}}}, kNone, "calc_PulseWidth_blend12", 80},
        {{{{4, 0x01}, {5, 0x40}}, {{64, 4}}}, kNone, "calc_PulseWidth_blend1", 1},
        {{{{4, 0x01}, {5, 0x40}}, {{64, 0}}}, kNone, "calc_PulseWidth_blend", 0.8},
        {{{}, {{36, 0}}}, kNone, "calc_PulseWidth_ramp", 0},
        {{{{9, 34}}}, kNone, "calc_PulseWidth_ramp4", 1},
        {{pw(2500, 3000), {{205, 0}, {206, 0}, {204, 32}, {148, 153}}, {{77, 20}}},
         kNone,
         "calc_pulsewidth_staging_base",
         10 / 2.0 + 0.4 / 1000},
    });
    // A gamma enrichment above 250 % gives way to the computed one.
    Log l;
    add(l, {{{19, 253}}});
    EXPECT_EQ(l.value(kNone, "calc_PulseWidth_gammae"), l.value(kNone, "calc_gammaEnrichment8"));
}

// One pulse of 10 ms times (128 + 384) × 0.1953 / 100 is 9.99936 ms per injector. An alternate
// value of 3 drives the injectors 0 to 3, and above the staging speed of 2000 rpm four more join,
// so inj_pw_7 is no longer 0.
TEST(IniFile_1_2_23, PerInjectorPulseWidthsAndStaging)
{
    // A pulse width of 10 ms, every trim multiplier 99.9936 %, EGO corrections 100 % and 50 %.
    const auto inj = [](int alternate, int rpm, Bytes page5 = {}) {
        // page5 is appended after the defaults, so a case can change the staging throttle
        // threshold or the divisor by naming the same byte again.
        Bytes p5 = {{31, alternate}, {205, 0}, {206, 0}, {204, 0}, {148, 128}, {6, 3}};
        p5.insert(p5.end(), page5.begin(), page5.end());
        return Record{{{16, 0x09}, {17, 0xC4}, {14, rpm >> 8}, {15, rpm & 0xFF}, {11, 100}, {71, 50}},
                      p5,
                      {{77, 20}},
                      {{10, run(32, 8, 128)}}};
    };
    const double one = 10 * (128 + 384) * 0.1953 / 100;
    // A bit in byte 178 moves one injector to the second lambda correction, which is 50 % here:
    // with 0x08, injector 3 halves and injector 2 doesn't. With byte 204 = 32 the fuel is shared
    // while staging, so a primary injector gives half. When a threshold can't be passed, as with
    // throttle byte 254, the number of staged injectors is 0.
    expectCases({
        {inj(3, 1000), kNone, "inj_pw_3", one},
        {inj(3, 1000), kNone, "inj_pw_4", 0},
        {inj(3, 1000), kNone, "calc_staging_active_inj_number", 0},
        {inj(3, 3000), kNone, "calc_staging_inj_number1", 4},
        {inj(3, 3000), kNone, "calc_staging_inj_number", 4},
        {inj(3, 3000), kNone, "inj_pw_7", one},
        {inj(3, 3000), kNone, "calc_inj_staging_base", 10},
        {inj(5, 3000), kNone, "calc_staging_inj_number", 2},
        {inj(7, 3000), kNone, "calc_staging_inj_number", 0},
        {inj(3, 3000, {{205, 254}}), kNone, "calc_staging_inj_number", 0},
        {inj(3, 3000, {{204, 32}}), kNone, "calc_inj0_actuated_st_div", 2},
        {inj(3, 3000, {{204, 32}}), kNone, "disp_inj0_actuated_st_div", 50},
        {inj(3, 3000, {{204, 32}}), kNone, "inj_pw_0", one / 2},
        {inj(3, 1000, {{178, 0x08}}), kNone, "inj_pw_3", one / 2},
        {inj(3, 1000, {{178, 0x08}}), kNone, "inj_pw_2", one},
        // Cranking, two injectors, bit 4 of alternate: three times their sum.
        {{{{16, 0x09}, {17, 0xC4}, {2, 2}, {11, 100}},
          {{31, 0x11}, {6, 3}, {205, 0}},
          {},
          {{10, run(32, 8, 128)}}},
         kNone,
         "total_pw_per_cycle",
         3 * 2 * one},
        {{{{2, 2}}, {{31, 0x11}, {6, 3}}}, kNone, "total_pw_per_cycle", 0},
    });
}

// At 3000 rpm a cycle lasts 40 ms, so a pulse of 10 ms opens the injector a quarter of the time.
// The expected 150 cc per minute is 9000 cc or 9 litres per hour, and at 90 km/h that makes 10
// litres per 100 km.
TEST(IniFile_1_2_23, FuelFlowConsumptionAndChannel7)
{
    const auto flow = [](int speed) {
        return Record{{{16, 0x09}, {17, 0xC4}, {14, 0x0B}, {15, 0xB8}, {62, speed}},
                      {{31, 3}, {30, 2}},
                      {{136, 0x01}, {137, 0x2C}}};
    };
    const BoolHash experimentals = defines({"EXPERIMENTALS"});
    // Consumption has a ceiling of 255. It covers standing still, where the division has no
    // result, and walking pace, where 9 litres at 1 km/h would be 900. Under PS2KEYBOARD the road
    // speed is 0 without its flag, so the same 90 km/h also gives 255.
    expectCases({
        {flow(0), kNone, "ccPerMin", 150},
        {flow(0), kNone, "ccPhr", 9000},
        {flow(0), kNone, "lphr", 9},
        {flow(0), kNone, "l_100km", 255},
        {flow(90), kNone, "l_100km", 10},
        {flow(90), defines({"PS2KEYBOARD"}), "l_100km", 255},
        {flow(1), kNone, "l_100km", 255},
        {flow(0), kNone, "stallO2", 10 / 10.24},
        {{{{30, 0x10}, {31, 0}}}, kNone, "fp", 5},
        {{{{30, 0x10}, {31, 0}}}, experimentals, "fp", (1 - 0.04) / 0.12858},
        {{{{30, 0}, {31, 0}}}, experimentals, "fp", -0.04 / 0.12858},
        {{{}, {{62, 0x40}, {30, 2}}}, kNone, "nSquirts", 2},
        {{}, kNone, "deadValue", 0},
    });
}

// The target passes through numbered stages. The curve gives raw × 2, or raw + 50 for low bytes in
// the extended scaling (20 gives 70). The throttle scales it by 0.98, and the charge temperature
// then takes 4 kPa off per degree over the threshold.
TEST(IniFile_1_2_23, BoostTargetStagesAndBoostControlValues)
{
    // A flat boost curve of `curve` x 2 kPa, throttle scaling 98 %.
    const auto boost = [](int curve, int more, Bytes rt = {}, Bytes page5 = {}) {
        Bytes p5 = {{233, more}};
        p5.insert(p5.end(), page5.begin(), page5.end());
        return Record{rt, p5, {}, {{11, join({run(8, 72, curve), run(0, 8, 250)})}}};
    };
    const BoolHash celsius = defines({"CELSIUS"});
    // The reduction can't make the target negative: 39.2 - 200 is held at 0, while 254 × 0.98 -
    // 200 = 48.92 stays. At a charge temperature equal to the threshold the reduction is 0. The
    // external input reads -1000000 when it is not available.
    expectCases({
        {boost(20, 0x60), kNone, "calc_boostTarget_curve0", 70},
        {boost(60, 0x60), kNone, "calc_boostTarget_curve0", 120},
        {boost(20, 0x40), kNone, "calc_boostTarget_curve0", 40},
        {boost(20, 0x40), kNone, "disp_boostTarget1_e", 40},
        {boost(20, 0x40), kNone, "calc_boostTarget2", 40 * 0.98},
        // Charge temperature 50 degrees over its threshold: 200 kPa off, at most the whole target.
        {boost(20, 0, {{6, 150}}, {{11, 100}}), celsius, "calc_boostTarget_mat_reduction1", 200},
        {boost(20, 0, {{6, 150}}, {{11, 100}}), celsius, "calc_boostTarget3", 0},
        {boost(127, 0, {{6, 150}}, {{11, 100}}), celsius, "calc_boostTarget3", 254 * 0.98 - 200},
        {boost(127, 0, {{6, 100}}, {{11, 100}}), celsius, "calc_boostTarget_mat_reduction", 0},
        {boost(127, 0, {{47, 0x40}}, {{41, 10}, {42, 10}}), kNone, "calc_boostTarget5", 254 * 0.98},
        {{{{49, 255}}}, kNone, "boostDC", 100},
        {{{{49, 128}}}, kNone, "boostDC", 50.19607843137255},
        {{{{50, 200}}, {{236, 32}}}, kNone, "boost_integral_effect", -56},
        {{{}, {{233, 0x20}}}, kNone, "calc_boost_ext_input", -1000000},
    });
}

// The reference byte 125 is 49 %, carried as the fraction 0.49 in the calc names and as 49 in the
// disp names; under PS2KEYBOARD calc_boostRefDc1 is 49 itself. Watch the unit when joining stages.
TEST(IniFile_1_2_23, BoostReferenceDutyCycle)
{
    // The rpm curve at 49 %, throttle curve at 98 %.
    const auto ref = [](Bytes page5, Bytes page9 = {}, Bytes rt = {}) {
        return Record{rt, page5, page9, {{11, join({run(80, 12, 125), run(0, 8, 250)})}}};
    };
    const BoolHash celsius = defines({"CELSIUS"});
    // 20 degrees over the threshold at a factor of 8 take off 20 × 8 / 512 = 0.3125, leaving
    // 0.1775; with factor 0 the reduction is gone. The throttle scaling can be weakened: at
    // strength 0.5 the 2 % loss becomes 1 %. The estimate from the measured duty cycle answers
    // -1000000 as soon as a control gain is set.
    expectCases({
        {ref({}), kNone, "calc_boostRefDc1", 0.49},
        {ref({}), kNone, "disp_boostRefDc1", 49},
        {ref({}), defines({"PS2KEYBOARD"}), "calc_boostRefDc1", 49},
        {ref({}), defines({"PS2KEYBOARD"}), "calc_boostRefDc1_1", 1},
        {ref({{232, 8}, {11, 100}}, {}, {{6, 120}}), celsius, "calc_boostRefDc_mat_reduction", 0.3125},
        {ref({{232, 8}, {11, 100}}, {}, {{6, 120}}), celsius, "calc_boostRefDc2", 0.49 - 0.3125},
        {ref({{232, 0}, {11, 100}}, {}, {{6, 120}}), celsius, "calc_boostRefDc_mat_reduction", 0},
        {ref({}, {{51, 32}}), kNone, "calc_boostRefDc_tps_scaling", 1 - 0.02 * 0.5},
        {ref({{235, 0}, {236, 0}, {237, 0}}, {}, {{49, 255}}), kNone, "calc_boostRefDcE", 100},
        {ref({{235, 1}}, {}, {{49, 255}}), kNone, "calc_boostRefDcE", -1000000},
        {ref({}, {{51, 0}}), kNone, "disp_boostRefDc4", 49},
        {ref({}, {{51, 0}}), kNone, "disp_boostRefDc_calc", 0.49},
    });
}

// In the compact form, each cylinder has a two-bit level and shares the worst value, 30 × 4 = 120.
// 0xE4 is 11 10 01 00, so the cylinders 0 to 3 have the levels 0 to 3 and get level / 3 of 120: 0,
// 40, 80 and 120. Their average is 240 / 4 = 60.
TEST(IniFile_1_2_23, KnockValuesPerCylinderAndSummaries)
{
    const BoolHash alt = defines({"KNOCK_ALTERNATIVE"});
    const BoolHash debug = defines({"KNOCK_ALTERNATIVE", "KNOCK_DEBUG"});
    const BoolHash woodGas = defines({"KNOCK_ALTERNATIVE", "WOODGAS_CONTROLLER"});
    const Record levels = {{{43, 0x00}, {44, 0xE4}, {41, 30}}, {{200, 3}, {158, 0}}};
    const Record own = {{{53, 5}, {32, 8}}, {{158, 1}}};
    // With byte 158 set, cylinder 0 has a value of its own, 5 × 4 = 20. An adjustment that isn't
    // logged reads -100, which is no real retard; KNOCK_DEBUG makes it available, 8 / 4 = 2.
    // Without KNOCK_ALTERNATIVE only cylinder 0 carries data. Bit 6 of byte 52 is the knock flag,
    // checked with 0x40 and its complement.
    expectCases({
        {levels, alt, "kcyl0", 0},
        {levels, alt, "kcyl3", 3},
        {levels, alt, "kcyl4", 0},
        {levels, alt, "knockval3", 120},
        {levels, alt, "knockval2", 80},
        {levels, alt, "knockval1", 40},
        {levels, alt, "knock_avg", 240 / 4.0},
        {levels, alt, "knockadj0", -100},
        {levels, alt, "knock_cyl_0_diff", 0},
        {own, alt, "knockval0", 20},
        {own, debug, "knockadj0", 2},
        {own, alt, "knockadj0", -100},
        {{{{41, 1}, {45, 8}}}, kNone, "knockval0", 256},
        {{{{41, 1}, {45, 8}}}, kNone, "knockadj0", 2},
        {{{{41, 1}, {45, 8}}}, kNone, "knockval1", 0},
        {{{{41, 1}, {45, 8}}}, kNone, "knockadj1", -100},
        {{{{41, 1}, {45, 8}}}, kNone, "knock_max", 0},
        {{{{41, 1}, {45, 8}}}, kNone, "kcyl1", 0},
        {{{}, {}, {{75, 100}, {76, 200}}}, alt, "knock_ref_avg", 150},
        {{{}, {}, {{75, 128}, {76, 200}}}, alt, "knock_ref_avg", 100},
        {{{}, {}, {{75, 127}, {76, 200}}}, alt, "knock_ref_avg", 163.5},
        // The wood-gas controller holds those bytes: there are no knock calibration values to average
        // (not the midpoint of two zeros, -64).
        {{{}, {}, {{75, 100}, {76, 200}}}, woodGas, "knock_ref_avg1", 0},
        {{{}, {}, {{75, 100}, {76, 200}}}, woodGas, "knock_ref_avg", 0},
        {{{{52, 0x40}}}, kNone, "isKnocking", 1},
        {{{{52, 0xBF}}}, kNone, "isKnocking", 0},
        {{{{14, 0x13}, {15, 0x88}, {53, 130}}}, kNone, "rtest0", 8},
    });
}

// A channel's gain and offset are codes in shared bytes, so a zero code still has a factor:
// mcp_mult_0_out is 0.1, and the highest code gives 10. The rpm window of the first output is 1000
// to 3000 with both ends inside, since 3000 still switches it on and 3100 doesn't.
TEST(IniFile_1_2_23, ExternalAdcChannelsAndAuxiliaryOutputs)
{
    const BoolHash celsius = defines({"CELSIUS"});
    const auto mcp = [](Bytes config, Bytes rt = {}) { return Record{rt, {}, {}, {{19, config}}}; };
    const auto misc1 = [](int rpm, int condition) {
        return Record{{{14, rpm >> 8}, {15, rpm & 0xFF}},
                      {{212, 10}, {213, 30}, {214, 0}, {215, 255}, {216, 0}, {217, 255}, {219, condition}}};
    };
    const Record misc2 = {
        {{7, 200}, {24, 0x01}, {25, 0x00}}, {{230, 255}}, {{133, 0x53}, {134, 150}, {135, 10}}};
    expectCases({
        {mcp({}), kNone, "mcp_mult_0_out", 0.1},
        {mcp({}), kNone, "mcp_offset_mult_7_out", 0.1},
        {mcp({{17, 0x20}, {13, 100}, {10, 1}, {6, 77}}, {{38, 0x08}, {39, 0}}), kNone, "mcp3208_ch2", 50},
        {mcp({{17, 0x20}, {13, 100}, {10, 1}, {6, 77}}, {{38, 0x08}, {39, 0}}), kNone, "mcp3208_ch2_pre", 50},
        {mcp({{17, 0x20}}), kNone, "mcpmult1", 2},
        {mcp({{17, 0x10}}), kNone, "mcpmult1", 47},
        {mcp({{17, 0xC0}}), kNone, "mcp_mult_5_out", 10},
        {mcp({{18, 0xC0}}), kNone, "mcp_offset_mult_1_out", 10},
        {misc1(1000, 0), kNone, "is_misc1out", 1},
        {misc1(3000, 0), kNone, "is_misc1out", 1},
        {misc1(3100, 0), kNone, "is_misc1out", 0},
        {misc1(1000, 0x0B), kNone, "is_misc1out", 0},
        {misc2, celsius, "calc_misc2outextra1", 1},
        {misc2, celsius, "calc_misc2outextra2", 1},
        {misc2, celsius, "calc_misc2outextra13", 1},
        {misc2, celsius, "calc_misc2outextra14", 0},
        {{{{69, 1}}}, kNone, "isMisc1", 1},
        {{{{69, 2}}}, kNone, "isMisc2", 1},
        {{{{69, 2}}}, kNone, "isMisc1", 0},
    });
    // A scale of 0 reads the channel through the curve its gain code names.
    const struct
    {
        int code;
        const char* curve;
    } curves[] = {
        {0, "calc_ch0_as_clt"}, {1, "calc_ch0_as_mat"}, {2, "calc_ch0_as_custom"}, {3, "calc_ch0_as_mat"}};
    for (const auto& c : curves)
    {
        Log l;
        // The custom curve is filled with 10 + code, so it changes with each run. Both names are
        // then asked on the same log, and the scaled channel has to equal the curve it was sent
        // to.
        add(l,
            {{{34, 0x04}, {35, 0}}, {}, {}, {{19, {{17, c.code}, {11, 0}}}, {30, run(19, 17, 10 + c.code)}}});
        EXPECT_EQ(l.value(kNone, "mcp3208_ch0"), l.value(kNone, c.curve)) << c.code;
    }
}

// The overview turns the trigger bits into one display code, and the order of its tests matters:
// the coil bit alone gives type 1, but the same byte with 0x40 in the secondary trigger gives type
// 5. Some types count teeth over several turns, 3 × 36 = 108 or 2 × 36 = 72.
TEST(IniFile_1_2_23, TriggerPatternsAndOverviewCodes)
{
    // The defaults are 36 teeth with 1 in byte 246, and `more` can override them, as the case with
    // 6 teeth does.
    const auto trig = [](int primary, int secondary, int validation = 0, Bytes more = {}) {
        Bytes p5 = {{184, primary}, {185, secondary}, {186, 36}, {246, 1}};
        p5.insert(p5.end(), more.begin(), more.end());
        return Record{{}, p5, {{32, validation}}};
    };
    // An angle whose setting is 0 answers -10000000, a mark for not available. With the setting
    // present, 64 counts are a quarter turn, 90 degrees. The trigger error is the three bits 4 to
    // 6: 0x70 gives 7, while 0x8F has the bits around them set and gives no error.
    expectCases({
        {trig(0x02, 0), kNone, "calc_is_coil", 1},
        {trig(0x02, 0), kNone, "disp_over_trigger_type", 1},
        {trig(0x02, 0), kNone, "disp_over_trigger_tooth_number_type", 1},
        {trig(0x02, 0x40), kNone, "calc_is_evo_trigger", 1},
        {trig(0x02, 0x40), kNone, "disp_over_trigger_type", 5},
        {trig(0x41, 0), kNone, "disp_over_trigger_type", 12},
        {trig(0x41, 0), kNone, "disp_over_trigger_tooth_number", 3 * 36},
        {trig(0xC1, 0), kNone, "disp_over_trigger_type", 13},
        {trig(0xC1, 0), kNone, "disp_over_trigger_tooth_number", 2 * 36},
        {trig(0xA1, 0, 0, {{186, 6}}), kNone, "disp_over_trigger_type", 11},
        {trig(0xA1, 0, 0, {{188, 1}}), kNone, "disp_over_trigger_type", 6},
        {trig(0x00, 0, 8), kNone, "calc_ismissing", 0},
        {trig(0x00, 0, 8), kNone, "disp_over_trigger_type", 14},
        {trig(0x10, 0), kNone, "disp_over_trigger_type", 2},
        {trig(0x00, 0), kNone, "disp_over_trigger_type", 3},
        {trig(0x00, 6), kNone, "disp_over_trigger_cam", 0},
        {trig(0x00, 0), kNone, "disp_over_trigger_cam", 4},
        {trig(0x00, 2), kNone, "disp_over_trigger_cam", 1},
        {trig(0x00, 24), kNone, "disp_over_trigger_cam", 2},
        {{{}, {}, {{110, 0}}}, kNone, "extrig_angle", -10000000},
        {{{{67, 64}}, {}, {{110, 8}}}, kNone, "extrig_angle", 90},
        {{{{66, 0x70}}}, kNone, "TriggerErrorType", 7},
        {{{{66, 0x70}}}, kNone, "isTriggerError", 1},
        {{{{66, 0x8F}}}, kNone, "isTriggerError", 0},
        {{{{12, 130}}}, kNone, "nissanTrigCount", 2},
    });
}

// The configuration carries a 16-bit stamp that is compared with the expected one. PS2KEYBOARD
// sets the top bit of the expected value, 0x0517 to 0x8517, so a stamp that fits one define set is
// a mismatch (3) for the other.
TEST(IniFile_1_2_23, OverviewSettingsAndTheSafetyStamp)
{
    const BoolHash ps2 = defines({"PS2KEYBOARD"});
    const BoolHash highboost = defines({"HIGHBOOST"});
    // Splits the stamp into high byte first, low byte second; byte 0 holds the options that can
    // override the comparison.
    const auto stamp = [](int high, int low, int config = 0) {
        return Record{{}, {}, {}, {{19, {{1, high}, {2, low}, {0, config}}}}};
    };
    const int off = ECUInfo::NO_PROHIBIT_CODE;
    // The results rank as -1 when bit 7 of the options is set, even if the stamp fits, 2 for the
    // code that turns the check off, 1 for a match and 3 for a mismatch. The trim overview shows 2
    // only while all three slots have target 15; a single slot with another target, 0xE0, makes it
    // 1.
    expectCases({
        {{}, ps2, "calc_overview_prohibit_16bit", 0x8517},
        {{}, kNone, "calc_overview_prohibit_16bit", 0x0517},
        {{}, ps2, "calc_overview_prohibit_h", 0x85},
        {{}, kNone, "calc_overview_prohibit_h", 0x05},
        {{}, kNone, "calc_overview_prohibit_l", 0x17},
        {stamp(off >> 8, off & 0xFF), kNone, "disp_overview_prohibit_check", 2},
        {stamp(off >> 8, off & 0xFF), ps2, "disp_overview_prohibit_check", 2},
        {stamp(0x05, 0x17), kNone, "disp_overview_prohibit_check", 1},
        {stamp(0x85, 0x17), ps2, "disp_overview_prohibit_check", 1},
        {stamp(0x85, 0x17), kNone, "disp_overview_prohibit_check", 3},
        {stamp(0x05, 0x17, 0x80), kNone, "disp_overview_prohibit_check", -1},
        {{{}, {}, {{28, ECUInfo::COMM_LOCK_ON}}}, kNone, "disp_overview_passwd", 2},
        {{{}, {}, {{28, 0}}}, kNone, "disp_overview_passwd", 1},
        {{{}, {{149, 0}}}, kNone, "disp_overview_gpslog", 1},
        {{{}, {{149, 241}, {63, 0}}}, kNone, "disp_overview_gpslog", 2},
        {{{}, {{31, 7}}}, kNone, "calc_over_engine_inj_stag_nr", 0},
        {{{}, {{31, 6}}}, kNone, "calc_over_engine_inj_stag_nr", 1},
        {{{}, {{31, 4}}}, kNone, "calc_over_engine_inj_stag_nr", 2},
        {{{}, {{31, 3}}}, kNone, "calc_over_engine_inj_stag_nr", 4},
        {{{}, {{31, 3}, {205, 253}, {206, 150}}}, highboost, "disp_over_engine_inj_stag", 4},
        {{{}, {{31, 3}, {205, 253}, {206, 255}}}, highboost, "disp_over_engine_inj_stag", 0},
        {{{}, {{31, 3}, {205, 253}, {206, 255}}}, kNone, "disp_over_engine_inj_stag", 0},
        {{{}, {}, {{96, 0xF0}, {50, 0xF0}, {33, 0xF0}}}, kNone, "disp_over_motorsport_anytrim", 2},
        {{{}, {}, {{96, 0xF0}, {50, 0xE0}, {33, 0xF0}}}, kNone, "disp_over_motorsport_anytrim", 1},
        {{{}, {{40, 0xCC}}}, kNone, "disp_over_motorsport_als", 2},
        {{{}, {{40, 0xCC}}}, kNone, "disp_over_motorsport_launch", 2},
    });
}
