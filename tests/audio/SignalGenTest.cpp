// The trigger patterns and the live synthesis: sample values at chosen cycle positions, the climb limit,
// mutes, the phase wrap, the sine mode and the value lists.
#include "audio/SignalGen.h"
#include "audio/SignalGenWx.h"
#include "tests/audio/Arguments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
constexpr double PI = 3.14159265358979323846;

// One sample of the primary wheel. Positions divide the cycle of two revolutions into 65536 steps,
// so a revolution is 32768 and a degree is about 91.
struct PrimaryCase
{
    const char* code;
    uint16_t position;
    // Height of the ordinary teeth relative to full scale: 0.5 turns 32767 into 16383.
    double normalTooth;
    int expected;
};

TEST(SignalGenPatterns, PrimarySamplesAtChosenPositions)
{
    // The positions follow from the tooth period. For "m582" it is 32768 / 60 = 546, so 300 lies
    // in a tooth's high second half and the gap starts at 58 x 546 = 31668. The square waves
    // follow bit 15 of count times position: 25 x 1311 = 32775 is just past 32768 and reads high,
    // as does 270 x 122 = 32940.
    const PrimaryCase cases[] = {
        {"m582", 100, 0.5, -32767},      // tooth 0 starts low, full height
        {"m582", 300, 0.5, 32767},       // tooth 0 ends high, full height whatever the normal tooth
        {"m582", 546 + 300, 0.5, 16383}, // tooth 1 scaled by the normal tooth amplitude
        {"m582", 31668, 1.0, -32767},    // the two-tooth gap
        {"m582", 32767, 1.0, -32767},
        {"m582", 32768 + 300, 0.5, 32767}, // second revolution, tooth 0 again
        {"c000", 0, 1.0, -32767},          // constant low
        {"c000", 40000, 1.0, -32767},
        {"c025", 0, 1.0, -32767}, // square wave of 25 periods per cycle
        {"c025", 1311, 1.0, 32767},
        {"c024", 364, 1.0, 32767}, // 24 pulses, not a square wave
        {"c024", 2730 + 364, 1.0, 32767},
        {"c024", 1311, 1.0, 0},
        {"c270", 0, 1.0, -32767},
        {"c270", 122, 1.0, 32767},
        {"z012", 7098 + 364, 1.0, 32767}, // pulse pairs 30 degrees apart every 120 degrees
        {"z012", 7098 + 2730 + 364, 1.0, 32767},
        {"z012", 7098 + 10920 + 364, 1.0, 32767},
        {"z012", 7098 + 1500, 1.0, 0},
        {"x000", 1234, 1.0, -8531},      // a letter outside the table
        {"e324", 100, 1.0, -32767},      // missing position 0
        {"e324", 910 + 600, 0.5, 16383}, // tooth 1 scaled
    };
    for (const PrimaryCase& c : cases)
    {
        // A fresh generator for each case, because some patterns keep counters between samples.
        SignalGen gen;
        gen.setTriggerType(c.code);
        EXPECT_EQ(gen.primary_trigger_sample(c.position, 1.0, c.normalTooth), c.expected)
            << c.code << " at " << c.position;
    }
}

// The second argument is where the pulse starts. It peaks 364 steps (4 degrees) after that, has
// its trough at 728 and is back at 0 by 1093.
TEST(SignalGenPatterns, OneShotPulseShape)
{
    EXPECT_EQ(SignalGen::trigger_oneshot(0, 0), 0);
    EXPECT_EQ(SignalGen::trigger_oneshot(364, 0), 32767);
    EXPECT_EQ(SignalGen::trigger_oneshot(728, 0), -32766);
    EXPECT_EQ(SignalGen::trigger_oneshot(1093, 0), 0);
    EXPECT_EQ(SignalGen::trigger_oneshot(100 + 364, 100), 32767);
    // The start lies 100 steps before the end of the cycle, so position 264 is again 364 steps
    // into the pulse. The difference has to be taken modulo 65536.
    EXPECT_EQ(SignalGen::trigger_oneshot(364 - 100, 65436), 32767); // wraps around the cycle
}

TEST(SignalGenPatterns, SecondaryFamiliesPlaceTheirPulses)
{
    struct Case
    {
        const char* code;
        // Start position of the secondary pulse, in the same steps as the position: 1365 is 15 x
        // 91, or 15 degrees. Families with fixed pulses ignore it.
        uint16_t s;
        uint16_t position;
        // Offsets are multiples of 91 steps per degree: 16380 is 180 degrees and 13650 is 150. The
        // third "g582" row reads position 364, where a pulse shifted back by S would peak; 0 shows
        // that it stayed at 23478.
        int expected;
    } cases[] = {
        {"c001", 1365, 1365 + 364, 32767}, // one pulse at S
        {"c001", 1365, 20000, 0},
        {"l008", 1000, 1000 + 16380 + 364, 32767}, // second pulse 180 degrees later
        {"g582", 5000, 23478 + 364, 32767},        // fixed pulses: S not used
        {"g582", 20000, 23478 + 364, 32767},
        {"g582", 23478, 23478 + 364 - 23478, 0},
        {"z012", 0, 3094 + 364, 32767},
        {"z020", 0, 4641 + 364, 32767},
        {"i000", 0, 11557, -32767}, // a low window of the evo cam
        {"i000", 0, 11556, 32767},
        {"s362", 1000, static_cast<uint16_t>(1000 + 13650 + 364), 32767},
    };
    for (const Case& c : cases)
    {
        SignalGen gen;
        gen.setTriggerType(c.code);
        EXPECT_EQ(gen.secondaryPattern(c.position, c.s), c.expected) << c.code << " at " << c.position;
    }
}

TEST(SignalGenPatterns, CamPositionMovesThePulseOnlyWhereTheFamilyUsesIt)
{
    for (const char* code : {"c001", "m582", "g582", "z012"})
    {
        SignalGen gen;
        gen.setTriggerType(code);
        int moved = 0;
        // The counter is wider than the position because a 16-bit one could never reach 65536 and
        // the loop would not end. The two S values compared are 0 and 2275, which is 25 degrees.
        for (uint32_t p = 0; p < 65536; p += 7)
            moved += gen.secondaryPattern(uint16_t(p), 0) != gen.secondaryPattern(uint16_t(p), 2275);
        const bool fixed = code[0] == 'g' || code[0] == 'z';
        EXPECT_EQ(moved == 0, fixed) << code;
    }
}

TEST(SignalGenPatterns, NissanCamWindowsCarryTheirPulseCounts)
{
    SignalGen gen;
    gen.setTriggerType("n006");
    // 120 degrees at 91 steps each is 10920, so six windows cover 65520 of the 65536 positions and
    // the cast below never wraps.
    const unsigned window = 120 * 91;
    const int expected[] = {14, 9, 10, 11, 12, 13};
    for (unsigned k = 0; k < 6; ++k)
    {
        int peaks = 0;
        // Only the exact peak value is counted, so a pulse adds one as long as it reaches 32767 at
        // a single position.
        for (unsigned r = 0; r < window; ++r)
            peaks += gen.secondaryPattern(uint16_t(k * window + r), 0) == 32767;
        EXPECT_EQ(peaks, expected[k]) << "window " << k;
    }
}

TEST(SignalGenPatterns, EvoEdgesStretchOverTheFirstSamples)
{
    // The edge shape depends on counters that advance from call to call, so one generator is used
    // throughout and the order of the calls matters.
    SignalGen gen;
    gen.setTriggerType("i000");
    std::vector<int> rising, falling;
    for (int i = 0; i < 5; ++i)
        rising.push_back(gen.primary_trigger_sample(uint16_t(i), 1.0, 1.0));
    EXPECT_EQ(gen.primary_trigger_sample(91, 1.0, 1.0), 32767); // resets both counters
    // 67 x 91 is 6097, the start of a low stretch. The falling edge is not monotonic: its second
    // sample goes up to full height before the descent.
    for (int i = 0; i < 6; ++i)
        falling.push_back(gen.primary_trigger_sample(uint16_t(67 * 91 + i), 1.0, 1.0));
    EXPECT_EQ(rising, (std::vector<int>{-16383, 0, 16383, 32767, 32767}));
    EXPECT_EQ(falling, (std::vector<int>{16383, 32767, 0, -16383, -32767, -32767}));
    EXPECT_EQ(gen.primary_trigger_sample(68 * 91, 1.0, 1.0), -32767);

    // Each generator keeps its own edge counters.
    SignalGen other;
    other.setTriggerType("i000");
    EXPECT_EQ(other.primary_trigger_sample(0, 1.0, 1.0), -16383);
}

TEST(SignalGenPatterns, UpperCaseFiatIsNegatedTwice)
{
    SignalGen lower;
    lower.setTriggerType("f010");
    SignalGenWx upper;
    ASSERT_EQ(upper.process_param(wavArguments({"F010", "1000", "1", "15", "1000", "1000"})), 0);
    SignalGen plain;
    plain.setTriggerType("s060"); // the fiat wheel without the odd-count inversion
    int checked = 0;
    // Each position is a pulse start plus 364, where the plain wheel's pulse peaks; the lower-case
    // code must give the inverted value there, the upper-case one the plain value.
    for (uint16_t p : {364, 5460 + 364, 13650 + 364, 16380 + 364})
    {
        EXPECT_EQ(upper.primary_trigger_sample(p, 1.0, 1.0), plain.primary_trigger_sample(p, 1.0, 1.0)) << p;
        EXPECT_EQ(lower.primary_trigger_sample(p, 1.0, 1.0), -32767) << p;
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

TEST(SignalGenPatterns, SecondarySmoothingMovesAQuarterPerSample)
{
    SignalGen gen;
    gen.setTriggerType("c001");
    // The filter starts at 0 and moves a quarter of the way to the pulse's peak: 32767 / 4 gives
    // 8191, then 8191 + (32767 - 8191) / 4 gives 14335. Repeating the same position shows that the
    // state advances per call.
    EXPECT_EQ(gen.cam_trigger_sample(364, 0, 1.0), 8191);
    EXPECT_EQ(gen.cam_trigger_sample(364, 0, 1.0), 14335);
}

TEST(SignalGenPatterns, CodesWithoutAToothPeriodAreRefused)
{
    // Besides counts that yield no usable period, the list holds malformed codes: a slash, a wrong
    // length, an empty text. "sine" is refused only while the second argument is false.
    for (const char* bad :
         {"m000", "g000", "v000", "e000", "h005", "h100", "n010", "m5/2", "../x", "m58", "m5822", "", "sine"})
        EXPECT_FALSE(SignalGen::codeProblem(bad, false).empty()) << bad;
    for (const char* code : SignalGen::OFFERED_CODES)
        EXPECT_TRUE(SignalGen::codeProblem(code, false).empty()) << code;
    EXPECT_TRUE(SignalGen::codeProblem("sine", true).empty());
    EXPECT_TRUE(SignalGen::codeProblem("M582", false).empty());
}

// ---------------------------------------------------------------- live synthesis

TEST(SignalGenLive, RpmClimbsAtMostTheLimitPerFrame)
{
    SignalGen gen;
    gen.setTriggerType("m582");
    gen.initBlock(1000, 1.0, 44100);
    std::vector<int16_t> block(2 * 1024);
    gen.generateBlock(block.data(), 1024);
    EXPECT_DOUBLE_EQ(gen.m_currentRpm, 1000.0);
    // One block at 1000 rpm advances the phase by about 2.43 radians, well short of the 4 pi of a
    // full cycle, so no wrap enters the expected value.
    EXPECT_NEAR(gen.m_phase, 1024 * 2 * PI * 1000 / 60 / 44100, 1e-9);

    gen.setRpm(6000);
    gen.generateBlock(block.data(), 1024);
    // The default limit is 12000 rpm per second, about 0.27 per frame. A block of 1024 frames
    // climbs about 279 rpm, far from the target of 6000.
    EXPECT_NEAR(gen.m_currentRpm, 1000.0 + 1024 * 12000.0 / 44100, 1e-6);

    // The target of 6000 still stands, so the next block keeps climbing, now by only 1024 / 44100
    // = 0.023 rpm.
    gen.setdeltaMaxClimb(1);
    const double before = gen.m_currentRpm;
    gen.generateBlock(block.data(), 1024);
    EXPECT_NEAR(gen.m_currentRpm - before, 1024.0 / 44100, 1e-9);
}

TEST(SignalGenLive, AmplitudeReachesItsTargetAtTheBlocksLastFrame)
{
    SignalGen gen;
    gen.setTriggerType("c001");
    gen.initBlock(1000, 1.0, 44100);
    gen.setAmplitude(0.5);
    std::vector<int16_t> block(2 * 256);
    gen.generateBlock(block.data(), 256);
    EXPECT_NEAR(gen.m_currentAmplitude, 0.5, 1e-12);
}

TEST(SignalGenLive, SecondaryAngleCountsBackFromTheRevolution)
{
    SignalGen gen;
    EXPECT_DOUBLE_EQ(gen.m_secTrigAngle.load(), 15.0);
    gen.setSecTrigAngle(345);
    // 360 - 345 equals the default of 15, so only the next value, 300 giving 60, shows that the
    // setter takes effect.
    EXPECT_DOUBLE_EQ(gen.m_secTrigAngle.load(), 15.0);
    gen.setSecTrigAngle(300);
    EXPECT_DOUBLE_EQ(gen.m_secTrigAngle.load(), 60.0);
}

TEST(SignalGenLive, MutedChannelsSendZerosAndResumeWhereThePhaseStands)
{
    SignalGen gen;
    gen.setTriggerType("m582");
    gen.initBlock(3000, 1.0, 44100);
    std::vector<int16_t> block(2 * 1024);
    gen.m_muteLeft = 1;
    gen.m_muteRight = 1;
    gen.generateBlock(block.data(), 1024);
    for (int16_t s : block)
        ASSERT_EQ(s, 0);
    const double phase = gen.m_phase;
    gen.m_muteLeft = 0;
    gen.generateBlock(block.data(), 1024);
    int left = 0, right = 0;
    for (size_t i = 0; i < 1024; ++i)
    {
        left += block[2 * i] != 0;
        right += block[2 * i + 1] != 0;
    }
    // Frames are interleaved, left then right. At most 23 of the 1024 left samples may be zero.
    EXPECT_GT(left, 1000);
    EXPECT_EQ(right, 0);
    // A block at 3000 rpm adds 7.29 radians. From a phase of 7.29 the sum is 14.59, which passes 4
    // pi (12.57) and wraps to 2.02.
    EXPECT_NEAR(gen.m_phase, std::fmod(phase + 1024 * 2 * PI * 3000 / 60 / 44100, 4 * PI), 1e-6);
}

TEST(SignalGenLive, FullPhaseIsTheLastCyclePosition)
{
    SignalGen gen;
    gen.setTriggerType("c025");
    gen.initBlock(0, 1.0, 44100);
    // Were the full phase to wrap to position 0, the sample would be -32767, as the last check of
    // this test shows.
    gen.m_phase = 4 * PI; // position 65535: 25 x 65535 has bit 15 set
    EXPECT_EQ(gen.generateLeftChannel(), 32767);
    gen.m_phase = 0;
    EXPECT_EQ(gen.generateLeftChannel(), -32767);
}

TEST(SignalGenLive, SineModeLeadsTheRightChannelBy15Degrees)
{
    SignalGen gen;
    gen.setTriggerType("sine");
    gen.initBlock(0, 1.0, 44100);
    gen.m_phase = PI / 2;
    EXPECT_EQ(gen.generateLeftChannel(), 32760);
    // At the left channel's peak the right one is 15 degrees behind: sin(75 degrees) x 32760 is
    // cut to 31643.
    EXPECT_EQ(gen.generateRightChannel(), int(std::trunc(std::sin(PI / 2 - PI / 12) * 32760)));
}

// ---------------------------------------------------------------- value lists

TEST(SignalGenLists, ParseResultsAndSweepValues)
{
    tokens_t list;
    EXPECT_EQ(SignalGen::parse_tokens_min2entries(list, "1000", "-"), 0);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.values[0], 1000);
    EXPECT_EQ(list.values[1], 1000);
    // The entry one past the count repeats the last value too.
    EXPECT_EQ(list.values[2], 1000);

    EXPECT_EQ(SignalGen::parse_tokens_min2entries(list, "100-1000", "-"), 0);
    EXPECT_DOUBLE_EQ(SignalGen::lookup_and_weight(list, 0.5), 550.0);
    EXPECT_DOUBLE_EQ(SignalGen::lookup_and_weight(list, 1.0), 1000.0);

    // Three values make two equal segments, so 0.75 lies halfway between 25 and 20.
    EXPECT_EQ(SignalGen::parse_tokens_min2entries(list, "15-25-20", "-"), 0);
    EXPECT_DOUBLE_EQ(SignalGen::lookup_and_weight(list, 0.0), 15.0);
    EXPECT_DOUBLE_EQ(SignalGen::lookup_and_weight(list, 0.5), 25.0);
    EXPECT_DOUBLE_EQ(SignalGen::lookup_and_weight(list, 0.75), 22.5);
    EXPECT_DOUBLE_EQ(SignalGen::lookup_and_weight(list, 1.0), 20.0);

    tokens_t trailing, plain;
    EXPECT_EQ(SignalGen::parse_tokens(trailing, "100-200-", "-"), 0);
    EXPECT_EQ(SignalGen::parse_tokens(plain, "100-200", "-"), 0);
    EXPECT_EQ(trailing.count, plain.count);
    EXPECT_EQ(trailing.values[1], 200);

    struct
    {
        const char* text;
        // 0 means success, 7 an entry that is missing or not a valid number, 8 too many values and
        // 9 an empty text. A lone delimiter counts as a missing entry, not as empty text; a single
        // trailing one is accepted.
        int result;
    } refused[] = {{"100--200", 7}, {"", 9}, {"-100", 7}, {"12a", 7}, {"70000", 7}, {"-", 7}};
    for (const auto& r : refused)
        EXPECT_EQ(SignalGen::parse_tokens(list, r.text, "-"), r.result) << r.text;

    wxString many = "1";
    for (int i = 0; i < 999; ++i)
        many += "-1";
    EXPECT_EQ(SignalGen::parse_tokens(list, many, "-"), 8); // 1000 values do not fit
    // Dropping the last value leaves 999, the most a list can hold.
    many = many.BeforeLast('-');
    EXPECT_EQ(SignalGen::parse_tokens_min2entries(list, many, "-"), 0); // 999 do
    EXPECT_EQ(list.count, 999);
}
} // namespace
