// The live VE analyzer on a synthetic engine whose true VE table is known: through the realtime manager,
// the filter and AutoTune, every cell in reach ends at the truth, TUNED, and no write leaves the allowed
// change.
#include "tests/rtdatastat/LiveVERig.h"
#include "tests/rtdatastat/SimEngine.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace livetest;
using V = RTLiveAnalyzerSettingsValues;

namespace {
struct Outcome
{
    double before = 0, after = 0;
    int tuned = 0, inReach = 0;
};

Outcome tune(int tuneAhead)
{
    SimEngine engine;
    LiveVERig rig(engine.rpmAxis, engine.loadAxis, &SimEngine::E);
    for (const char* name : {"veCurr", "lambda", "lambdaTarget", "coolant"})
        rig.define(rig.symbols.scalar(name, 9, 10), 1, 0, 255);
    EXPECT_TRUE(rig.prepare()) << rig.model.lastError();
    rig.model.setAutoTune(true);
    V s;
    s[V::MIN_SAMPLES] = 15;
    s[V::PRECISION] = 3;
    s[V::TUNE_AHEAD] = tuneAhead;
    s[V::RPM_TOLERANCE] = 30;
    s[V::Y_TOLERANCE] = 30;
    EXPECT_TRUE(rig.model.switchOn(s, "veCurr*lambda/lambdaTarget", "coolant > 60"));
    for (const DoubleHash& record : engine.drive(45, 0.1))
    {
        rig.sample(record);
        // No write ever leaves the original's allowed change.
        for (const WritePageCommand* w : rig.writes())
        {
            const int r = int(w->offset) / SimEngine::COLS, c = int(w->offset) % SimEngine::COLS;
            EXPECT_LE(std::abs(int(w->value) - SimEngine::E(r, c)), 10) << "ECU cell " << r << "," << c;
        }
        rig.sink.commands.clear();
    }
    Outcome o;
    for (int r = 0; r < SimEngine::ROWS; ++r)
        for (int c = 0; c < SimEngine::COLS; ++c)
        {
            const int windowRow = SimEngine::ROWS - 1 - r;
            const double edited = rig.editedVE(windowRow, c);
            if (!SimEngine::inReach(r, c))
            {
                // Tune ahead may carry a neighbour's trend into a corner, within the allowed change.
                if (tuneAhead == 0)
                {
                    EXPECT_EQ(edited, SimEngine::E(r, c)) << "corner " << r << "," << c;
                    EXPECT_EQ(rig.model.m_veFill.at(windowRow, c), LiveVEModel::COLOUR_TOO_HIGH);
                }
                continue;
            }
            ++o.inReach;
            o.before += std::abs(SimEngine::E(r, c) - SimEngine::T(r, c));
            o.after += std::abs(edited - SimEngine::T(r, c));
            EXPECT_LE(std::abs(edited - SimEngine::T(r, c)), 1.0) << "cell " << r << "," << c;
            // The proposal is the truncated mean: a cell that was right may end one unit below.
            EXPECT_LE(std::abs(edited - SimEngine::T(r, c)), std::max(1, std::abs(SimEngine::D(r, c))));
            if (rig.model.m_veFill.at(windowRow, c) == LiveVEModel::COLOUR_TUNED)
                ++o.tuned;
        }
    o.before /= o.inReach;
    o.after /= o.inReach;
    EXPECT_GT(rig.model.m_filteredCount, 0);
    return o;
}
} // namespace

TEST(LiveVEKnownAnswer, EveryCellInReachEndsAtTheTrueTableAndTuned)
{
    const Outcome o = tune(0);
    std::printf("mean |VE - T| %.2f -> %.2f, %d of %d cells TUNED\n", o.before, o.after, o.tuned, o.inReach);
    EXPECT_NEAR(o.before, 4.23, 0.005);
    EXPECT_LE(o.after, 0.75);
    EXPECT_EQ(o.tuned, o.inReach);
}

TEST(LiveVEKnownAnswer, TuneAheadUpAndRightKeepsTheAims)
{
    const Outcome o = tune(V::TUNE_UP | V::TUNE_RIGHT);
    std::printf("with tune ahead: mean |VE - T| %.2f -> %.2f, %d of %d cells TUNED\n", o.before, o.after,
                o.tuned, o.inReach);
    EXPECT_LE(o.after, 0.75);
    EXPECT_EQ(o.tuned, o.inReach);
}
