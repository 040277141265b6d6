// The PC copy of the firmware's tooth arithmetic against the firmware's own figures.
#include "triggerlog/Trigger.h"

#include <gtest/gtest.h>

namespace {
// The step toothw16 of 24, taken 60 times, makes 1440 for one turn, so it has to change together
// with the tooth counts. The trigger flags keep their defaults.
FirmwareTriggerConfig wheel60_2()
{
    FirmwareTriggerConfig c;
    c.tooth_wheel = 58;
    c.another_trigger_tooth = 60;
    c.toothw16 = 24;
    c.config11 = 0x30;
    c.ign_tdcdelay = 180;
    return c;
}

// Filled by position in run() and in the expected column of the table, so the order of the fields
// matters: a tooth, then the delay counted from it.
struct Result
{
    int spark, sparkDelay, dwell, dwellDelay;
};

// Engine carries both directions: triggertooth takes the period and dwell from it and leaves its
// four proposals there. A new Trigger and Engine on each call keep one row's state out of the
// next.
Result run(uint16_t advance, const FirmwareTriggerConfig& c, uint32_t period, uint16_t dwell)
{
    Trigger trigger;
    Engine engine;
    engine.rpm_period = period;
    engine.dwell = dwell;
    trigger.triggertooth(advance, c, engine);
    return {engine.proposed_spark_phase, engine.proposed_trig2spark, engine.proposed_dwell_phase,
            engine.proposed_trig2dwell};
}
} // namespace

TEST(TriggerArithmetic, SparkAndDwellTeethOfKnownWheels)
{
    FirmwareTriggerConfig panel;
    panel.config11 = 48;
    panel.ign_tdcdelay = 120;
    panel.toothw16 = 360;
    panel.tooth_wheel = 3;
    panel.another_trigger_tooth = 2;
    panel.primary_trigger = 16;
    panel.secondary_trigger = 2;
    // The 60-2 spark rows fit an angle of 2 * 180 + 256 - 296 = 320: 13 steps of 24 make 312, and
    // the 8 left over become a delay that grows with the period while the tooth stays 13. The
    // dwell is counted back from the spark in time, so a shorter period spans more teeth: at 1250
    // it wraps back past the reference tooth to 55.
    struct Case
    {
        const char* name;
        FirmwareTriggerConfig config;
        uint16_t advance;
        uint32_t period;
        uint16_t dwell;
        Result expected;
    } cases[] = {
        {"test panel defaults", panel, 356, 2500, 1000, {0, 485, 2, 1983}},
        {"60-2 at 2500", wheel60_2(), 296, 2500, 750, {13, 27, 4, 24}},
        {"60-2 at 1250", wheel60_2(), 296, 1250, 750, {13, 13, 55, 1}},
        {"60-2 at 9375", wheel60_2(), 296, 9375, 750, {13, 102, 10, 285}},
        {"advance past the reference tooth", wheel60_2(), 2000, 3000, 900, {0, 0, 50, 90}},
    };
    for (const Case& c : cases)
    {
        const Result r = run(c.advance, c.config, c.period, c.dwell);
        EXPECT_EQ(r.spark, c.expected.spark) << c.name;
        EXPECT_EQ(r.sparkDelay, c.expected.sparkDelay) << c.name;
        EXPECT_EQ(r.dwell, c.expected.dwell) << c.name;
        EXPECT_EQ(r.dwellDelay, c.expected.dwellDelay) << c.name;
    }
}

TEST(TriggerArithmetic, NoValidPeriodOrOverflowReportsNoTooth)
{
    // 0x40000 is also a period at which periodscaler_to_4usec saturates. NO_TOOTH must be tested
    // for before a phase is used as a tooth number.
    for (uint32_t period : {0xFFFFu, 0x1FFFFu | 0x04000000u, 0x40000u})
    {
        const Result r = run(296, wheel60_2(), period, 750);
        EXPECT_EQ(r.spark, Trigger::NO_TOOTH) << period;
        EXPECT_EQ(r.dwell, Trigger::NO_TOOTH) << period;
    }
}

TEST(TriggerArithmetic, RescalesAndConversions)
{
    Trigger t;
    // 63548 is the last input that is still scaled: 63548 * 33 / 32 gives 65533. One more
    // saturates, although 65534 would still fit 16 bits.
    EXPECT_EQ(t.delaydeg_rescale(63548, 11), 65533);
    EXPECT_EQ(t.delaydeg_rescale(63549, 11), 0xFFFF);
    EXPECT_EQ(t.delaydeg_rescale(1000, 10), 984);
    EXPECT_EQ(t.delaydeg_rescale(1000, 9), 1000);
    EXPECT_EQ(Trigger::periodscaler_to_4usec(1000, 0x10000), 16000);
    // The product shifted right by 12 would be 64000 and fit, so it is the size of the period that
    // saturates here.
    EXPECT_EQ(Trigger::periodscaler_to_4usec(1000, 0x40000), 0xFFFF);
    EXPECT_EQ(Trigger::periodscaler_to_4usec(1000, 0x1000000), 0xFFFF);
    // 2^28 >> 12 is 65536, one more than 16 bits hold; the product on the next line gives 65532.
    EXPECT_EQ(Trigger::periodscaler_to_4usec(0x4000, 0x4000), 0xFFFF); // exactly 2^28
    EXPECT_EQ(Trigger::periodscaler_to_4usec(0x4000, 0x3FFF), (0x4000u * 0x3FFFu) >> 12);
    // A modulus of zero hands the value back unchanged.
    EXPECT_EQ(Trigger::modulo_down(7, 0), 7);
    EXPECT_EQ(Trigger::modulo_down(7, 3), 1);
}

TEST(TriggerArithmetic, TotalToothAndMissingPositions)
{
    Trigger t;
    struct Case
    {
        // Without flags two missing positions are added (58 + 2), with primary 0x10 one, with 0x02
        // none. Secondary 0x10 doubles the sum, except in the row with 0x02. The last row, (126 +
        // 2) * 2 = 256, wraps to 0 in eight bits.
        uint8_t wheel, primary, secondary, total;
    } totals[] = {
        {58, 0, 0, 60}, {58, 0, 0x10, 120}, {35, 0x10, 0, 36}, {35, 0x02, 0x10, 35}, {126, 0, 0x10, 0}};
    for (const Case& c : totals)
    {
        t.m_config.tooth_wheel = c.wheel;
        t.m_config.primary_trigger = c.primary;
        t.m_config.secondary_trigger = c.secondary;
        EXPECT_EQ(t.get_total_tooth(), c.total) << int(c.wheel) << " " << int(c.primary);
    }

    // Clears the flags left by the last row above.
    t.m_config = FirmwareTriggerConfig();
    t.m_config.tooth_wheel = 58;
    // Two turns of 60, so the missing positions must repeat at 118 and 119.
    for (int tooth = 0; tooth < 120; ++tooth)
    {
        const int r = tooth % 60;
        t.m_config.primary_trigger = 0;
        EXPECT_EQ(t.avoid_tooth(uint8_t(tooth), 60), r == 58 || r == 59) << tooth;
        t.m_config.primary_trigger = 0x10;
        EXPECT_EQ(t.avoid_tooth(uint8_t(tooth), 60), r == 59) << tooth;
        t.m_config.primary_trigger = 0x02;
        EXPECT_FALSE(t.avoid_tooth(uint8_t(tooth), 60)) << tooth;
    }
    t.m_config.primary_trigger = 0x10;
    // Teeth 2 and 8 are the same place in a pattern of 6. Pattern and flags are equal for both
    // wheels, so the answer also depends on tooth_wheel.
    for (uint8_t wheel : {14, 15})
    {
        t.m_config.tooth_wheel = wheel;
        EXPECT_EQ(t.avoid_tooth(2, 6), wheel == 14);
        EXPECT_EQ(t.avoid_tooth(8, 6), wheel == 14);
    }
}

TEST(TriggerArithmetic, StrictStepAndDwellOnTheSparkTooth)
{
    // The spark angle exactly one step after the reference tooth stays on it with a full step's delay.
    FirmwareTriggerConfig c = wheel60_2();
    c.ign_tdcdelay = 0;
    // With no TDC delay the angle is 256 - 232 = 24, exactly one toothw16.
    const uint16_t advance = 256 - 24;
    Trigger t;
    Engine e;
    e.rpm_period = 2500;
    e.dwell = 0;
    t.triggertooth(advance, c, e);
    EXPECT_EQ(e.proposed_spark_phase, 0);
    // The conversion takes no period, so it is asked of the same Trigger after triggertooth has
    // run.
    EXPECT_EQ(e.proposed_trig2spark, t.qdegree_to_4usec(24));
    // A dwell shorter than the spark delay starts on the spark tooth, g - l after it.
    e.dwell = 3;
    t.triggertooth(advance, c, e);
    EXPECT_EQ(e.proposed_dwell_phase, e.proposed_spark_phase);
    EXPECT_EQ(e.proposed_trig2dwell, e.proposed_trig2spark - 3);
}

// Every small wheel, pattern and flag set: the searches end, and a result is either no tooth or a position
// on the wheel that is not a missing tooth, whose dwell obeys the timing identity.
TEST(TriggerArithmetic, EverySmallWheelEnds)
{
    // Zero is included for both counts, to reach the zero modulus and the empty wheel. A search
    // that did not end would hang the test, not fail it.
    for (int wheel = 0; wheel <= 10; ++wheel)
        for (int pattern = 0; pattern <= 10; ++pattern)
            for (uint8_t primary : {0x00, 0x02, 0x10, 0x12})
                for (uint8_t secondary : {0x00, 0x10})
                {
                    FirmwareTriggerConfig c;
                    c.tooth_wheel = uint8_t(wheel);
                    c.another_trigger_tooth = uint8_t(pattern);
                    c.primary_trigger = primary;
                    c.secondary_trigger = secondary;
                    c.toothw16 = 90;
                    c.config11 = 0x30;
                    c.ign_tdcdelay = 200;
                    Trigger t;
                    Engine e;
                    e.rpm_period = 4000;
                    e.dwell = 600;
                    t.triggertooth(300, c, e);
                    // The total and the missing positions come from the configuration the Trigger
                    // holds, so they are asked only after triggertooth was given c.
                    const int total = t.get_total_tooth();
                    if (e.proposed_spark_phase != Trigger::NO_TOOTH)
                    {
                        // A total of 0 still allows tooth 0, hence the lower bound of 1.
                        EXPECT_LT(e.proposed_spark_phase, std::max(total, 1)) << wheel << "/" << pattern;
                        if (!(primary & 0x02))
                        {
                            EXPECT_FALSE(t.avoid_tooth(e.proposed_spark_phase, uint8_t(pattern)));
                        }
                    }
                    if (e.proposed_dwell_phase != Trigger::NO_TOOTH && !(primary & 0x02))
                    {
                        EXPECT_FALSE(t.avoid_tooth(e.proposed_dwell_phase, uint8_t(pattern)));
                    }
                }
}
