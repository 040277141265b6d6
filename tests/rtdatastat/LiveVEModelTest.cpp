// Live VE analyzer model: binning into cell centres, the per-cell decisions, the writes through the
// configuration manager, tune ahead, and a known answer on a synthetic engine.
#include "loghistory/ExpressionSQL.h"
#include "tests/rtdatastat/LiveVERig.h"
#include "tests/support/TempDir.h"

#include <wx/filefn.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace livetest;
using V = RTLiveAnalyzerSettingsValues;

namespace {
// The tolerances and the precision are not set here and keep the class's defaults; a test that
// depends on a certain tolerance sets it itself.
V settings(int minSamples, int plus = 10, int minus = 10, int tuneAhead = 0)
{
    V s;
    s[V::MIN_SAMPLES] = minSamples;
    s[V::MAX_CHANGE_PLUS] = plus;
    s[V::MAX_CHANGE_MINUS] = minus;
    s[V::TUNE_AHEAD] = tuneAhead;
    return s;
}

const std::vector<int> RPM3 = {1000, 2000, 3000};
const std::vector<int> LOAD3 = {20, 40, 60};
} // namespace

TEST(LiveVEModel, SamplesCountOnlyInsideTheCentreWindowOfTheirCell)
{
    LiveVERig rig(RPM3, LOAD3, [](int, int) { return 100; });
    ASSERT_TRUE(rig.prepare()) << rig.model.lastError();
    EXPECT_EQ(rig.model.xAxis(), RPM3);
    // The model keeps the load axis from high to low, as the window shows it. Its row 0 is
    // therefore the last row of the ECU's table, and row indices below are window rows unless they
    // are called ECU rows.
    EXPECT_EQ(rig.model.yAxis(), (std::vector<int>{60, 40, 20}));
    RecordingView view;
    rig.model.setView(&view);
    V s = settings(1);
    // Neighbouring rpm points are 1000 apart, so a cell reaches 500 to either side, and a
    // tolerance of 50 percent leaves 250 of that. The cell at 2000 accepts 1750 to 2250, both ends
    // included.
    s[V::RPM_TOLERANCE] = 50;
    ASSERT_TRUE(rig.model.switchOn(s, "ve", ""));
    const struct
    {
        int rpm, load;
        int col, row; // -1: an outlier
        // An rpm between two points but outside both windows, such as 1500, gets the message. A
        // sample past the end of an axis, such as 4001 rpm or load 81, is an outlier without it.
        bool centreMessage;
    } cases[] = {{1750, 40, 1, 1, false},  {2250, 40, 1, 1, false},   {1749, 40, -1, -1, true},
                 {500, 40, 0, 1, false},   {1250, 40, 0, 1, false},   {1251, 40, -1, -1, true},
                 {1500, 40, -1, -1, true}, {4001, 40, -1, -1, false}, {2000, 50, 1, 1, false},
                 {2000, 51, 1, 0, false},  {2000, 80, 1, 0, false},   {2000, 81, -1, -1, false}};
    // At the low end 500 rpm still counts for the first column, although it is more than 250 from
    // 1000. Load 50, halfway between 40 and 60, goes to the lower load's row and 51 to the upper
    // one. Load 80 is accepted because it lies no further than one spacing of 20 above the last
    // point.
    for (const auto& c : cases)
    {
        const unsigned outliers = rig.model.m_outlierCount;
        // Cleared for each case, so that a message left by the previous sample cannot pass for
        // this one's.
        view.message.clear();
        rig.sample(c.rpm, c.load, 100);
        if (c.col < 0)
        {
            EXPECT_EQ(rig.model.m_outlierCount, outliers + 1) << c.rpm << "/" << c.load;
            EXPECT_EQ(view.message == "NOT IN CENTER!", c.centreMessage) << c.rpm << "/" << c.load;
        }
        else
        {
            EXPECT_EQ(rig.model.m_outlierCount, outliers) << c.rpm << "/" << c.load;
            EXPECT_EQ(rig.model.currentCol(), c.col) << c.rpm << "/" << c.load;
            EXPECT_EQ(rig.model.currentRow(), c.row) << c.rpm << "/" << c.load;
        }
    }
    // Outliers are part of the total as well.
    EXPECT_EQ(rig.model.m_totalCount, unsigned(std::size(cases)));
    EXPECT_EQ(view.stats["total"], wxString::Format("%u", unsigned(std::size(cases))));
}

TEST(LiveVEModel, ProposalsAreTruncatedMeansJudgedAgainstTheAllowedChangeAndThePrecision)
{
    const struct
    {
        const char* name;
        int original, minSamples, plus, minus;
        std::vector<double> samples;
        // An accepted mean replaces the original; a refused one leaves it. With limits of +10 and
        // -5 around 100, 110 is taken while 111 and 94 are not.
        int shown; // the VE table's value afterwards
        const char* lastMessage;
        uint32_t fill;
    } cases[] = {
        {"collecting", 100, 3, 10, 10, {50, 60}, 100, "Collecting data", LiveVEModel::COLOUR_COLLECTING},
        {"mean of three", 100, 3, 10, 40, {50, 60, 70}, 60, "Collecting data", LiveVEModel::COLOUR_ACCEPTED},
        {"truncated", 100, 1, 10, 10, {100.9}, 100, nullptr, LiveVEModel::COLOUR_ACCEPTED},
        {"upper limit", 100, 1, 10, 5, {110}, 110, nullptr, LiveVEModel::COLOUR_ACCEPTED},
        {"above", 100, 1, 10, 5, {111}, 100, "Too high difference!", LiveVEModel::COLOUR_TOO_HIGH},
        {"below", 100, 1, 10, 5, {94}, 100, "Too high difference!", LiveVEModel::COLOUR_TOO_HIGH},
        {"tuned", 80, 1, 10, 10, {80, 84}, 82, "TUNED", LiveVEModel::COLOUR_TUNED},
        {"in progress", 80, 1, 10, 10, {80, 86}, 83, "Tuning in progress", LiveVEModel::COLOUR_ACCEPTED},
        {"past the byte range",
         250,
         1,
         20,
         10,
         {260},
         250,
         "Beyond the VE table's range (0 to 255)!",
         LiveVEModel::COLOUR_TOO_HIGH},
    };
    // The second case moves by exactly its limit, from 100 to 60, and its message still dates from
    // the samples before the third. Under the default precision 80 and 84, with the mean 82, end
    // TUNED, while 80 and 86, with the mean 83, stay in progress. The last case is within its
    // change limit of 20, as 260 is 10 above 250, but does not fit into a byte.
    for (const auto& c : cases)
    {
        LiveVERig rig(RPM3, LOAD3, [&](int, int) { return c.original; });
        ASSERT_TRUE(rig.prepare());
        RecordingView view;
        rig.model.setView(&view);
        rig.model.setAutoTune(true);
        ASSERT_TRUE(rig.model.switchOn(settings(c.minSamples, c.plus, c.minus), "ve", ""));
        // 2000 rpm at load 40 is the exact centre of window cell (1, 1), so no tolerance can turn
        // these samples away.
        for (double v : c.samples)
            rig.sample(2000, 40, v);
        EXPECT_EQ(rig.model.m_currentVE.at(1, 1), c.shown) << c.name;
        EXPECT_EQ(rig.editedVE(1, 1), c.shown) << c.name << ": the edited configuration";
        // The first proposal of a cell sets no message of its own.
        EXPECT_EQ(view.message, c.lastMessage ? wxString(c.lastMessage) : wxString()) << c.name;
        EXPECT_EQ(rig.model.m_veFill.at(1, 1), c.fill) << c.name;
        // A sample stays counted even when the proposal made from it is refused.
        EXPECT_EQ(rig.model.m_sampleCount.at(1, 1), int(c.samples.size())) << c.name;
    }
}

TEST(LiveVEModel, AnExpressionThatCannotBeComputedIsCountedAndNeverAccumulated)
{
    LiveVERig rig(RPM3, LOAD3, [](int, int) { return 100; });
    ASSERT_TRUE(rig.prepare());
    RecordingView view;
    rig.model.setView(&view);
    rig.model.setAutoTune(true);
    ASSERT_TRUE(rig.model.switchOn(settings(1), "1000 / ve", ""));
    // 1000 / 0 has no value. The sample is counted as failed and must not reach the cell's mean.
    rig.sample(2000, 40, 0);
    EXPECT_EQ(rig.model.m_failedCount, 1);
    EXPECT_EQ(view.stats["failed"], "1");
    EXPECT_EQ(rig.model.m_sampleCount.at(1, 1), 0);
    EXPECT_TRUE(rig.writes().empty());
    // 1000 / 10 is 100, the original value. The count of 1 shows that the failed sample left no
    // trace in the cell.
    rig.sample(2000, 40, 10);
    EXPECT_EQ(rig.model.m_sampleCount.at(1, 1), 1);
    EXPECT_EQ(rig.model.m_currentVE.at(1, 1), 100);

    // A filter that gives 0 rejects the sample.
    ASSERT_TRUE(rig.model.switchOn(settings(1), "ve", "ve > 50"));
    // 40 > 50 gives 0, so the sample is filtered before it can be accumulated.
    rig.sample(2000, 40, 40);
    EXPECT_EQ(rig.model.m_filteredCount, 1);
    EXPECT_EQ(view.message, "Filter failed!");
    // The model was on until here. A formula that does not parse leaves it off instead of running
    // on with the previous one.
    EXPECT_FALSE(rig.model.switchOn(settings(1), "ve * (", ""));
    EXPECT_FALSE(rig.model.isOn());
}

TEST(LiveVEModel, AnAutoTunedCellIsSentMarkedAndUndoneLikeATunersEdit)
{
    LiveVERig rig(RPM3, LOAD3, [](int r, int c) { return 90 + 3 * r + c; });
    ASSERT_TRUE(rig.prepare());
    rig.model.setAutoTune(true);
    ASSERT_TRUE(rig.model.switchOn(settings(1), "ve", ""));
    rig.sample(3000, 60, 99); // window row 0, column 2: ECU row 2, original 90 + 6 + 2
    const auto writes = rig.writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]->page, 1u);
    EXPECT_EQ(writes[0]->offset, unsigned(2 * 3 + 2));
    EXPECT_EQ(writes[0]->value, 99);
    // The cell is marked for burning, but the burnt copy keeps 98 until a burn is done. That is
    // the value the undo below returns to.
    EXPECT_EQ(rig.mgr.m_burningQueue.count("veTable"), 1u);
    EXPECT_EQ(rig.mgr.getDataFromBurntModel(*rig.veTable, 2, 2), 98);
    EXPECT_TRUE(rig.sink.all<BurnCommand>().empty());
    // Undo takes ECU indices, row 2 and column 2, where editedVE takes window row 0 for the same
    // cell. It also has to queue a write, since the ECU already holds 99.
    rig.mgr.updateFromBurntModel(*rig.veTable, 2, 2);
    EXPECT_EQ(rig.editedVE(0, 2), 98);
    EXPECT_EQ(rig.mgr.m_writingQueue.count("veTable"), 1u) << "the undo is not queued for the ECU";

    // With AutoTune off the table shows the proposal, nothing goes to the ECU.
    rig.model.setAutoTune(false);
    // Window row 2 is ECU row 0, with the original 90. The model shows 95, while the configuration
    // keeps 90 and the number of writes stays at 1.
    rig.sample(1000, 20, 95);
    EXPECT_EQ(rig.model.m_currentVE.at(2, 0), 95);
    EXPECT_EQ(rig.writes().size(), 1u);
    EXPECT_EQ(rig.editedVE(2, 0), 90);
}

TEST(LiveVEModel, TuneAheadExtendsTheTrendIntoUntouchedNeighboursWithinTheOriginalsLimit)
{
    {
        // Up, two steps: 90 accepted at load 80, then 70 at load 60 carry 110 to load 100.
        LiveVERig rig(RPM3, {60, 80, 100}, [](int, int) { return 100; });
        ASSERT_TRUE(rig.prepare());
        rig.model.setAutoTune(true);
        // The lower limit is 40 so that 70, which is 30 below the original, is accepted. The upper
        // limit stays 10, and the filled 110 just meets it.
        ASSERT_TRUE(rig.model.switchOn(settings(1, 10, 40, V::TUNE_UP), "ve", ""));
        rig.sample(2000, 80, 90);
        // The trend rises by 20 from load 60 to load 80, so the same distance further it gives 90
        // + 20 = 110 at load 100.
        rig.sample(2000, 60, 70);
        EXPECT_EQ(rig.editedVE(0, 1), 110);
        EXPECT_EQ(rig.model.m_veForcedText.at(0, 1), "110");
        EXPECT_EQ(rig.model.m_veFill.at(0, 1), LiveVEModel::COLOUR_FILLED);
        // A filled cell has no samples of its own and stays untouched, which is also why it is
        // missing from the change statistics.
        EXPECT_TRUE(rig.model.m_untouched.at(0, 1));
    }
    {
        // Right, one step, then fills that would ratchet past the real original's limit stop there.
        LiveVERig rig(RPM3, LOAD3, [](int, int) { return 60; });
        ASSERT_TRUE(rig.prepare());
        rig.model.setAutoTune(true);
        ASSERT_TRUE(rig.model.switchOn(settings(1, 10, 10, V::TUNE_RIGHT), "ve", ""));
        rig.sample(1000, 40, 50);
        // 50 at 1000 rpm and 60 at 2000 rpm continue to 70 at 3000 rpm, exactly 10 above the
        // original 60.
        rig.sample(2000, 40, 60);
        EXPECT_EQ(rig.editedVE(1, 2), 70);
        // The limit is measured from the original 60, not from the earlier fill: counted from 70,
        // the new 74 would pass. The cell keeps its 70.
        rig.sample(2000, 40, 64); // mean 62: the trend gives 74, beyond 60 + 10
        EXPECT_EQ(rig.model.m_currentVE.at(1, 1), 62);
        EXPECT_EQ(rig.editedVE(1, 2), 70);
        for (const WritePageCommand* w : rig.writes())
            EXPECT_LE(std::abs(int(w->value) - 60), 10) << "offset " << w->offset;
    }
    {
        // Equal neighbouring axis points and the Diagonal bit alone fill nothing.
        LiveVERig rig({2000, 2000, 3000}, LOAD3, [](int, int) { return 60; });
        ASSERT_TRUE(rig.prepare());
        rig.model.setAutoTune(true);
        ASSERT_TRUE(rig.model.switchOn(settings(1, 10, 10, V::TUNE_RIGHT | V::TUNE_DIAGONAL), "ve", ""));
        // updateMatrix takes the column first and editedVE the row first, so these two calls set
        // columns 0 and 1 of row 1. It is called directly because two columns at the same 2000 rpm
        // cannot be told apart by sampling. Their distance is 0, so a slope through them would
        // divide by zero.
        rig.model.updateMatrix(0, 1, 55);
        rig.model.updateMatrix(1, 1, 58);
        EXPECT_EQ(rig.editedVE(1, 2), 60);
        ASSERT_TRUE(rig.model.switchOn(settings(1, 10, 10, V::TUNE_DIAGONAL), "ve", ""));
        rig.model.updateMatrix(0, 0, 55);
        rig.model.updateMatrix(1, 0, 58);
        EXPECT_EQ(rig.editedVE(0, 2), 60);
    }
}

TEST(LiveVEModel, ZoomWindowAndChangeStatistics)
{
    LiveVERig rig({1000, 2000, 3000, 4000}, {20, 40, 60, 80}, [](int, int) { return 60; });
    ASSERT_TRUE(rig.prepare());
    int r = -1, c = -1;
    // The zoom shows three rows and three columns around the cell, moved inwards at the edges. In
    // a table of four the first index is therefore 0 or 1: row 3 gives 1, not 2.
    const struct
    {
        int row, col, firstRow, firstCol;
    } cases[] = {{0, 0, 0, 0}, {3, 3, 1, 1}, {1, 2, 0, 1}, {2, 1, 1, 0}};
    for (const auto& z : cases)
    {
        ASSERT_TRUE(rig.model.zoomWindow(z.row, z.col, r, c));
        EXPECT_EQ(r, z.firstRow);
        EXPECT_EQ(c, z.firstCol);
    }
    // Without a current cell, given as -1, there is no window.
    EXPECT_FALSE(rig.model.zoomWindow(-1, -1, r, c));

    int altered = 0;
    double average = 0, maximum = 0;
    // The changes from 60 are +4 and -2. The average keeps the sign, so it is 1.0 rather than 3.0.
    rig.model.m_currentVE.set(0, 0, 64);
    rig.model.m_currentVE.set(1, 1, 58);
    rig.model.m_altered.set(0, 0, true);
    rig.model.m_altered.set(1, 1, true);
    EXPECT_FALSE(rig.model.changeStatistics(altered, average, maximum)) << "AutoTune is off";
    rig.model.setAutoTune(true);
    EXPECT_TRUE(rig.model.changeStatistics(altered, average, maximum));
    EXPECT_EQ(altered, 2);
    EXPECT_DOUBLE_EQ(average, 1.0);
    EXPECT_DOUBLE_EQ(maximum, 4.0);
}

TEST(LiveVEModel, ACellTuneAheadFilledIsNotCountedAsAltered)
{
    LiveVERig rig(RPM3, LOAD3, [](int, int) { return 60; });
    ASSERT_TRUE(rig.prepare());
    rig.model.setAutoTune(true);
    ASSERT_TRUE(rig.model.switchOn(settings(1, 20, 20, V::TUNE_RIGHT), "ve", ""));
    rig.sample(1000, 40, 50);
    // 64 + 14 = 78 is 18 above the original and within the limit of 20, so the fill is really
    // written.
    rig.sample(2000, 40, 64); // the trend through 50 and 64 fills 78 at 3000 rpm
    ASSERT_EQ(rig.editedVE(1, 2), 78);
    int altered = 0;
    double average = 0, maximum = 0;
    ASSERT_TRUE(rig.model.changeStatistics(altered, average, maximum));
    // The accepted changes are -10 and +4, so the average is -3 and the maximum, taken by
    // magnitude, is 10. Counting the filled cell's +18 would give three cells, an average of 4 and
    // a maximum of 18.
    EXPECT_EQ(altered, 2) << "the two accepted cells, not the filled one";
    EXPECT_DOUBLE_EQ(average, -3.0);
    EXPECT_DOUBLE_EQ(maximum, 10.0);
}

TEST(LiveVEModel, RefusesATableItCannotAnalyse)
{
    const struct
    {
        const char* name;
        std::function<void(LiveVERig&)> spoil;
        const char* error;
    } cases[] = {
        {"no axis", [](LiveVERig& r) { r.desc.ySTSymbol = "nothere"; }, "load axis"},
        {"no realtime rpm", [](LiveVERig& r) { r.desc.xRTSymbol = "nothere"; }, "realtime rpm"},
    };
    for (const auto& c : cases)
    {
        LiveVERig rig(RPM3, LOAD3, [](int, int) { return 60; });
        // The description is spoiled first and then handed to the model's prepare, since that is
        // where the symbol names are looked up.
        c.spoil(rig);
        EXPECT_FALSE(rig.model.prepare(&rig.registry, &rig.mgr, &rig.desc)) << c.name;
        EXPECT_NE(rig.model.lastError().find(c.error), wxString::npos) << rig.model.lastError();
    }
    {
        // A description without "veTable": the other symbols alone.
        LiveVERig rig(RPM3, LOAD3, [](int, int) { return 60; });
        // The axes and realtime values are all present here, so the error can concern nothing but
        // the missing table.
        SymbolMgr without;
        for (const char* name : {"rpmBins", "mapBins", "rpm", "map"})
            without.addSymbol(new Symbol(*rig.registry.getSymbol(name)));
        EXPECT_FALSE(rig.model.prepare(&without, &rig.mgr, &rig.desc));
        EXPECT_NE(rig.model.lastError().find("\"veTable\""), wxString::npos) << rig.model.lastError();
    }
    // A single point has no neighbour from which the width of a cell could be taken.
    LiveVERig one({1000}, LOAD3, [](int, int) { return 60; });
    EXPECT_FALSE(one.prepare());
    EXPECT_NE(one.model.lastError().find("two points"), wxString::npos);
    std::vector<int> wide;
    // 33 points, one more than the 32 named in the message.
    for (int i = 0; i < 33; ++i)
        wide.push_back(500 + 100 * i);
    LiveVERig big(wide, LOAD3, [](int, int) { return 60; });
    EXPECT_FALSE(big.prepare());
    EXPECT_NE(big.model.lastError().find("32"), wxString::npos);
}

TEST(LiveVEModel, SwitchingOnRequiresTheExpressionsVariablesAndTheTwoAxisValues)
{
    LiveVERig rig(RPM3, LOAD3, [](int, int) { return 60; });
    for (const char* name : {"veCurr", "lambda", "lambdaTarget", "coolant"})
        rig.define(rig.symbols.scalar(name, 9, 10), 1, 0, 255);
    ASSERT_TRUE(rig.prepare());
    // Collects the required names afresh at each call, so every check below sees the state left by
    // the last switchOn or switchOff.
    auto required = [&rig] {
        rig.rt.getRequiredSymbols();
        std::set<wxString> names;
        for (const auto& entry : rig.rt.getValueTable())
            names.insert(entry.first);
        return names;
    };
    ASSERT_TRUE(rig.model.switchOn(settings(1), "veCurr*lambda/lambdaTarget", ""));
    // rpm and map are required although the expression does not name them, because the model needs
    // both to find the cell. coolant is defined too but stays out until a filter uses it.
    EXPECT_EQ(required(), (std::set<wxString>{"veCurr", "lambda", "lambdaTarget", "rpm", "map"}));
    ASSERT_TRUE(rig.model.switchOn(settings(1), "veCurr*lambda/lambdaTarget", "coolant > 60"));
    EXPECT_EQ(required().count("coolant"), 1u);
    rig.model.switchOff();
    // Switching off withdraws the two axis values as well as the formula's variables.
    EXPECT_TRUE(required().empty());
}

namespace {
/// The entry named `name` among the shipped expressions (or filters) for "ve", read from a copy of the
/// shipped library; empty when it is not there.
wxString shipped(bool expression, const wxString& name)
{
    // Working on a copy in a temporary directory keeps the shipped library itself from being
    // opened through ExpressionSQL.
    TempDir dir;
    const wxString copy = dir.file("expressiondb.db");
    if (!wxCopyFile(QUOR_SOURCE_DIR "/resources/config/expressiondb.db", copy))
        return wxString();
    ExpressionSQL::setDbFileName(copy);
    wxString found;
    // If several entries carry the name, the last one read is returned.
    for (StringHash entry :
         expression ? ExpressionSQL::getExpressions(true, "ve") : ExpressionSQL::getFilters(true, "ve"))
        if (entry["name"] == name)
            found = entry["expr"];
    // The file name is static state of ExpressionSQL that outlives this function. It is set back
    // here so that later users are not left pointing at the temporary copy.
    ExpressionSQL::setDbFileName(wxString());
    return found;
}
} // namespace

TEST(LiveVEModel, TheShippedFilterKeepsSamplesATunerWouldNeverTuneFromOutOfTheTable)
{
    const wxString expression = shipped(true, "default_expression");
    const wxString filter = shipped(false, "default_filter");
    ASSERT_FALSE(expression.empty()) << "no default expression for \"ve\" is shipped";
    ASSERT_FALSE(filter.empty()) << "no default filter for \"ve\" is shipped";

    LiveVERig rig(RPM3, LOAD3, [](int, int) { return 80; });
    // The k7's names for the channels the shipped formulas read.
    for (const char* name : {"veCurr", "lambda", "lambdatarget", "coolant", "throttle"})
        rig.define(rig.symbols.scalar(name, 9, 10), 1, 0, 255);
    ASSERT_TRUE(rig.prepare());
    RecordingView view;
    rig.model.setView(&view);
    rig.model.setAutoTune(true);
    // One sample is enough for a proposal with these settings, so a single bad sample that got
    // through the filter could already change the table.
    ASSERT_TRUE(rig.model.switchOn(settings(1), expression, filter)) << view.message;

    // Load, current VE and target lambda are fixed. The cases differ in rpm, lambda, coolant and
    // throttle, so a rejection comes from one of these.
    auto record = [](int rpm, double lambda, double coolant, double throttle) {
        DoubleHash r;
        r["rpm"] = rpm;
        r["map"] = 40;
        r["veCurr"] = 80;
        r["lambda"] = lambda;
        r["lambdatarget"] = 1.0;
        r["coolant"] = coolant;
        r["throttle"] = throttle;
        return r;
    };
    const struct
    {
        const char* what;
        DoubleHash sample;
    } never[] = {
        {"a warming sensor's 0", record(2000, 0.0, 85, 20)},
        {"the sensor's floor while it heats", record(2000, 0.65, 85, 20)},
        {"beyond the sensor's lean end", record(2000, 2.5, 85, 20)},
        {"a cold engine", record(2000, 1.05, 30, 20)},
        {"a closed throttle on overrun", record(3000, 1.08, 85, 0)},
    };
    for (const auto& n : never)
        for (int i = 0; i < 5; ++i)
            rig.sample(n.sample);
    // Five cases of five samples each. The count matters beside the unchanged table, because the
    // change limit of 10 could also keep a wild value out; 25 shows that the filter itself stopped
    // them all.
    EXPECT_EQ(rig.model.m_filteredCount, 25);
    EXPECT_TRUE(rig.writes().empty());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(rig.editedVE(r, c), 80) << r << "," << c;

    // A warm engine at part throttle, 5 % lean: the cell is tuned 5 % up.
    rig.sample(record(2000, 1.05, 85, 20));
    ASSERT_EQ(rig.writes().size(), 1u);
    EXPECT_EQ(rig.editedVE(1, 1), 84);
}

TEST(LiveVEModel, AFormulaNamingAChannelTheDescriptionLacksIsRefusedWithItsName)
{
    LiveVERig rig(RPM3, LOAD3, [](int, int) { return 60; });
    rig.define(rig.symbols.scalar("veCurr", 9, 10), 1, 0, 255);
    ASSERT_TRUE(rig.prepare());
    RecordingView view;
    rig.model.setView(&view);
    EXPECT_FALSE(rig.model.switchOn(settings(1), "veCurr * lambda", ""));
    EXPECT_EQ(view.message, "The expression needs \"lambda\", which the ECU description does not have.");
    // The expression is valid this time, so the refusal and its message must come from the filter.
    EXPECT_FALSE(rig.model.switchOn(settings(1), "veCurr", "coolant > 70"));
    EXPECT_EQ(view.message, "The filter needs \"coolant\", which the ECU description does not have.");
    EXPECT_FALSE(rig.model.isOn());
    // The refusals leave nothing behind that blocks the model: with a formula whose channels are
    // all defined it switches on.
    EXPECT_TRUE(rig.model.switchOn(settings(1), "veCurr", ""));
}
