// Knock gain proposal: validation, the per-record step, the gains snapped to the selectable steps, and
// the accept step on a real configuration manager.
#include "rtdatastat/KnockTuner.h"
#include "tests/rtdatastat/KnockRig.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace knocktest;

namespace {
// Feeds one complete log. The samples count for the proposal after finishRun(true), so a test that
// needs an aborted run has to make these calls itself.
void run(KnockTuner& tuner, const std::vector<DoubleHash>& records)
{
    tuner.beginRun();
    for (const DoubleHash& r : records)
        tuner.processData(r, true);
    tuner.finishRun(true);
}

// Counts the recorded page writes that start at this offset. The page is not compared, which is
// enough here because the gains and the table all lie on page 1.
int writesOf(Config& c, int offset)
{
    int n = 0;
    for (const auto* w : c.sink.all<WritePageCommand>())
        n += w->offset == unsigned(offset);
    return n;
}
} // namespace

// The proposal moves from the current gain towards the calculated one and stops at the last step
// before reaching it. For 1.0 to 1.25 that is 1.231; for 1.0 to 0.833 it is 0.85. A step equal to
// the target is not taken: 1.6 also gives 1.231. Beyond the ends of the list the outermost step is
// used, and NaN keeps the current gain.
TEST(KnockTuner, SnapsToTheStepNextToTheCalculatedGainOnTheSideOfTheCurrentOne)
{
    KnockTuner tuner(nullptr);
    tuner.setGainSteps({2.0, 1.6, 1.231, 1.0, 0.85, 0.7, 0.111});
    const struct
    {
        double current, calculated, proposed;
    } cases[] = {{1.0, 2.5, 2.0}, {1.0, 0.0, 0.111},    {1.0, 0.833, 0.85}, {1.0, 1.25, 1.231},
                 {1.0, 1.0, 1.0}, {1.0, 1.6, 1.231},    {1.0, 1.1, 1.0},    {1.0, 0.9, 1.0},
                 {1.0, NAN, 1.0}, {1.0, INFINITY, 2.0}, {0.85, 0.625, 0.7}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(tuner.getProposedGainValue(c.current, c.calculated), c.proposed)
            << c.current << " -> " << c.calculated;
}

TEST(KnockTuner, ALogByTheRecipeProposesGainsThatLevelTheCylinders)
{
    KnockRig rig;
    KnockTuner tuner(&rig.tune->mgr);
    ASSERT_TRUE(tuner.prepare(&rig.registry, &rig.log->mgr, &rig.desc)) << tuner.lastError();
    ASSERT_EQ(tuner.knockEntries(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(tuner.table().row_headers, (std::vector<int>{20, 40, 60, 80}));
    // The raw byte 25 at the table's scale of 4.
    EXPECT_EQ(tuner.table().layer(KnockTuner::LAYER_KNOCK_TABLE)->cellMean(3, 7), 100);
    EXPECT_EQ(tuner.currentGains(), (std::vector<double>{1.0, 1.0, 1.0, 1.0}));
    // The rig registers no such symbol, so prepare must have added it.
    ASSERT_NE(rig.registry.getSymbol(KnockTuner::PROPOSED_KNOCK_NOISE_SYMBOL_NAME), nullptr);

    // Accept before any evaluation writes nothing.
    EXPECT_FALSE(tuner.accept());
    EXPECT_TRUE(rig.tune->sink.all<WritePageCommand>().empty());

    run(tuner, KnockRig::recipe());
    for (int n = 0; n < 4; ++n)
    {
        const auto* layer = tuner.table().layer(n);
        // The recipe puts knock into rows 2 and 3, columns 1 to 6. Cell (1, 3) lies below that
        // block and (3, 7) to the right of it, so both have a mean of 0.
        EXPECT_EQ(layer->cellMean(2, 3), 100 * n + 100);
        EXPECT_EQ(layer->cellMean(3, 6), 100 * n + 100);
        EXPECT_EQ(layer->cellMean(1, 3), 0);
        EXPECT_EQ(layer->cellMean(3, 7), 0);
    }
    // The four cylinders' means 100, 200, 300 and 400 average to 250.
    EXPECT_EQ(tuner.table().layer(KnockTuner::LAYER_AVERAGE)->cellMean(2, 3), 250);
    EXPECT_EQ(tuner.table().layer(KnockTuner::LAYER_PROPOSED_TABLE)->cellMean(3, 0), 600);
    EXPECT_EQ(tuner.table().layer(KnockTuner::LAYER_PROPOSED_TABLE)->cellMean(0, 0), 630);
    ASSERT_EQ(tuner.calculatedGains().size(), 4u);
    // From a current gain of 1.0 the calculated gain is the average over the cylinder's own mean:
    // 250 / 100 = 2.5 for the quietest and 250 / 400 = 0.625 for the loudest. The two between come
    // to 1.25 and about 0.833.
    EXPECT_DOUBLE_EQ(tuner.calculatedGains()[0], 2.5);
    EXPECT_DOUBLE_EQ(tuner.calculatedGains()[3], 0.625);
    EXPECT_EQ(tuner.proposedGains(), (std::vector<double>{2.0, 1.231, 0.85, 0.7}));

    ASSERT_TRUE(tuner.accept());
    // The configuration stores a gain as its index in the list of steps, so 2.0, 1.231, 0.85 and
    // 0.7 become 0, 2, 4 and 5.
    const int indices[] = {0, 2, 4, 5};
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_EQ(rig.tune->mgr.getDataFromViewerModel(*rig.gains[n], 0, 0), indices[n]);
        EXPECT_EQ(writesOf(*rig.tune, 50 + n), 1) << "gain " << n << " not sent";
    }
    // The proposed noise goes into the knock table itself: 600 is held as the byte 150.
    EXPECT_EQ(rig.tune->mgr.getDataFromViewerModel(*rig.table, 3, 0), 600);
    // The table's step is 4: 630 is stored as the nearest step.
    EXPECT_NEAR(rig.tune->mgr.getDataFromViewerModel(*rig.table, 0, 7), 630, 2);
    // Nothing burnt: every write stays undoable from the flash values.
    EXPECT_TRUE(rig.tune->sink.all<BurnCommand>().empty());
    EXPECT_EQ(rig.tune->mgr.getDataFromBurntModel(*rig.table, 3, 0), 100);

    // The same log again adds the same samples: the means and gains stay.
    run(tuner, KnockRig::recipe());
    EXPECT_EQ(tuner.table().layer(1)->cellMean(2, 3), 200);
    EXPECT_EQ(tuner.proposedGains(), (std::vector<double>{2.0, 1.231, 0.85, 0.7}));
}

TEST(KnockTuner, RecordsLackingANameAndEmptyCellsChangeNothing)
{
    KnockRig rig;
    KnockTuner tuner(&rig.tune->mgr);
    ASSERT_TRUE(tuner.prepare(&rig.registry, &rig.log->mgr, &rig.desc));
    // Without the noise every record is skipped: all block means 0, no gain moves, no cell written.
    run(tuner, KnockRig::recipe(false));
    // The records do carry knock values here, so an empty cell shows that a record lacking one
    // name is dropped as a whole.
    EXPECT_TRUE(tuner.table().layer(0)->cellEmpty(2, 3));
    // With every mean at 0 the gain is 0 / 0, and the snapping turns that NaN back into the
    // current gain.
    EXPECT_TRUE(std::isnan(tuner.calculatedGains()[0]));
    EXPECT_EQ(tuner.proposedGains(), tuner.currentGains());
    // The run was completed, so accept still succeeds although there is nothing to change.
    ASSERT_TRUE(tuner.accept());
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(rig.tune->mgr.getDataFromViewerModel(*rig.gains[n], 0, 0), GAIN_ONE);
    EXPECT_EQ(rig.tune->mgr.getDataFromViewerModel(*rig.table, 2, 2), 100) << "an empty cell was written";

    // A run that was aborted hands nothing over.
    KnockTuner aborted(&rig.tune->mgr);
    ASSERT_TRUE(aborted.prepare(&rig.registry, &rig.log->mgr, &rig.desc));
    aborted.beginRun();
    for (const DoubleHash& r : KnockRig::recipe())
        aborted.processData(r, true);
    // Passing false discards the collected samples, and accept refuses as it does before a first
    // run.
    aborted.finishRun(false);
    EXPECT_TRUE(aborted.table().layer(0)->cellEmpty(2, 3));
    EXPECT_FALSE(aborted.accept());
}

TEST(KnockTuner, ValidationRefusesWhatTheProposalCannotRunWithout)
{
    const struct
    {
        // Each case breaks one thing that prepare checks. Five cylinders need knock_gain4 while
        // the rig defines gains 0 to 3, and the byte 9 at offset 51 gives knock_gain1 an index
        // past its seven steps, 0 to 6.
        const char* name;
        std::function<void(KnockRig&)> spoil;
        const char* error;
        // Whether prepare also writes to the log; a step that is not a number is reported through
        // lastError alone.
        bool logged;
    } cases[] = {
        {"no descriptor", [](KnockRig&) {}, "no knock table", true},
        {"missing axis", [](KnockRig& r) { r.desc.xSTSymbol = "nothere"; }, "lacks its x_bin", true},
        {"missing gain", [](KnockRig& r) { CylinderOrders::update(5, 5, 0, 0, false); }, "knock_gain4", true},
        {"no entries", [](KnockRig& r) { CylinderOrders::update(0, 0, 0, 0, false); }, "No knock entries",
         true},
        {"no steps", [](KnockRig& r) { r.registry.getSymbol("knock_gain3")->m_bitFields.Clear(); },
         "no selectable gains", true},
        {"step not a number",
         [](KnockRig& r) { r.registry.getSymbol("knock_gain3")->m_bitFields[2] = "1.2x"; }, "not a number",
         false},
        {"index past the steps", [](KnockRig& r) { r.log->raw(51, 9); }, "none of its", true},
    };
    for (const auto& c : cases)
    {
        KnockRig rig;
        // The rig's constructor sets four cylinders, so a case can change the cylinder order only
        // after the rig exists. The log capture starts later still and sees just what follows the
        // spoiling.
        c.spoil(rig);
        LogCapture log;
        KnockTuner tuner(&rig.tune->mgr);
        const bool ok = std::string(c.name) == "no descriptor"
                            ? tuner.prepare(&rig.registry, &rig.log->mgr, nullptr)
                            : tuner.prepare(&rig.registry, &rig.log->mgr, &rig.desc);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_FALSE(tuner.isValid());
        EXPECT_NE(tuner.lastError().Lower().find(wxString(c.error).Lower()), wxString::npos)
            << c.name << ": " << tuner.lastError();
        EXPECT_EQ(!log.lines().empty(), c.logged) << c.name;
        if (std::string(c.name) == "no descriptor")
        {
            EXPECT_EQ(log.count("tableDesc is NULL!"), 1);
        }
    }
}
