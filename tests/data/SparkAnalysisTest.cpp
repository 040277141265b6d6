// The spark analyser and its parts: the edge detector's envelope, thresholds and run filter, the
// amplitude/phase and result histograms, the pulse-train path on packets built here, and the sound path on
// synthesised two-channel ignition signals.
#include "comm/packets/VEZAPacket.h"
#include "data/RTDataMgr.h"
#include "data/SignalProcessThread.h"
#include "data/SparkHistogram.h"
#include "data/TriggerDetect.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SparkSignal.h"
#include "tests/support/TempDir.h"
#include "tests/support/WavReader.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>

#include <fstream>
#include <iterator>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A level has to hold for 48 samples in a row before the state follows it, which keeps short
// spikes from counting as edges. With a constant input both thresholds meet at 20000, and 20001
// lies just above them.
TEST(TriggerDetect, ConstantSignalReadsHighOnTheFortyEighthSample)
{
    TriggerDetect detect;
    for (int i = 1; i <= 47; ++i)
    {
        detect.feedSample(20001);
        ASSERT_EQ(detect.state(), 0) << "sample " << i;
    }
    detect.feedSample(20001);
    EXPECT_EQ(detect.state(), 1);
    EXPECT_EQ(detect.edgeCount(), 1);
    EXPECT_EQ(detect.upperThreshold(), 20000) << "an odd value's centre is one below it";
    EXPECT_EQ(detect.lowerThreshold(), 20000);
}

TEST(TriggerDetect, SquareWaveSettlesOnItsPeaksAndSwitchesOnEveryFortyEighthSample)
{
    TriggerDetect detect;
    detect.setAverageWeight(3);
    detect.setPeakFollow(255);
    detect.setHysteresis(100);
    detect.setTowardMid(0);
    std::vector<int> switches;
    int at = 0;
    // Eight levels of 100 samples each, with the sample index running on through all of them, so
    // index % 100 gives the position within a level.
    for (int cycle = 0; cycle < 4; ++cycle)
        for (unsigned short level : {1000, 30000})
            for (int i = 0; i < 100; ++i, ++at)
            {
                const int before = detect.state();
                detect.feedSample(level);
                if (detect.state() != before)
                    switches.push_back(at);
            }
    // The envelope has settled one below the upper level and exactly on the lower one. The
    // thresholds lie evenly inside it: 21163 + 9836 equals 29999 + 1000.
    EXPECT_EQ(detect.peakHigh(), 29999);
    EXPECT_EQ(detect.peakLow(), 1000);
    EXPECT_EQ(detect.upperThreshold(), 21163);
    EXPECT_EQ(detect.lowerThreshold(), 9836);
    // High from the first level's 48th sample, then a switch on the 48th sample of every level after it.
    ASSERT_GE(switches.size(), 2u);
    EXPECT_EQ(switches[0], 47);
    for (size_t k = 1; k < switches.size(); ++k)
        EXPECT_EQ(switches[k] % 100, 47) << "switch " << k << " at " << switches[k];
    // The first low level already reads high, so the first 30000 level brings no switch. The other
    // six levels add one each, at 247, 347 and on to 747.
    EXPECT_EQ(switches.size(), 7u) << "the first high level changes nothing";
}

TEST(TriggerDetect, AShortRunThenASampleBetweenTheThresholdsChangesNothing)
{
    TriggerDetect detect;
    detect.setPeakFollow(255);
    detect.setTowardMid(0);
    for (int i = 0; i < 60; ++i)
        detect.feedSample(1000);
    // A single high sample spreads the envelope. The sixty low samples behind it then form a full
    // run below the lower threshold, which makes the 0 asserted next a settled low.
    detect.feedSample(30000);
    for (int i = 0; i < 60; ++i)
        detect.feedSample(1000);
    ASSERT_EQ(detect.state(), 0);
    // One sample short of the 48 that a switch needs.
    for (int i = 0; i < 47; ++i)
        detect.feedSample(30000);
    ASSERT_EQ(detect.aboveCount(), 47);
    // 15000 lies between the thresholds and clears both counters. A run must be unbroken: the 47
    // samples before it count for nothing towards a later switch.
    detect.feedSample(15000);
    EXPECT_EQ(detect.state(), 0);
    EXPECT_EQ(detect.aboveCount(), 0);
    EXPECT_EQ(detect.belowCount(), 0);
}

TEST(TriggerDetect, TowardMidAndTrimmedMean)
{
    // The stored value is the argument divided by 32 without remainder and limited to 50: 1000
    // gives 31, 1599 gives 49, and 65535 would give 2047 but stays at 50.
    const struct
    {
        unsigned short argument;
        unsigned short stored;
    } cases[] = {{0, 0}, {3, 0}, {31, 0}, {32, 1}, {1000, 31}, {1599, 49}, {1600, 50}, {65535, 50}};
    for (const auto& c : cases)
    {
        TriggerDetect detect;
        detect.setTowardMid(c.argument);
        EXPECT_EQ(detect.towardMid(), c.stored) << c.argument;
    }

    // The values 0 to 29 average 14.5, and trimming both ends evenly does not move that, so
    // whole-number division gives 14.
    TriggerDetect rising;
    for (unsigned short v = 0; v < 30; ++v)
        rising.saveLastSamples(v);
    EXPECT_EQ(rising.outlierElimination(), 14);
    TriggerDetect falling;
    for (int v = 29; v >= 0; --v)
        falling.saveLastSamples(static_cast<unsigned short>(v));
    EXPECT_EQ(falling.outlierElimination(), 14) << "order does not matter";
    // The very first sample stands for the whole history. Averaging it with zeros would pull the
    // result far below 777.
    TriggerDetect flat;
    flat.feedSample(777);
    EXPECT_EQ(flat.outlierElimination(), 777);
}

TEST(SparkHistogram, CellsClampAndSaturate)
{
    Histogram h;
    EXPECT_EQ(h.maxCount(), 1);
    // Both indices lie past the grid and are counted in the last row and column instead of being
    // dropped.
    h.putInHistogram(300, 800);
    EXPECT_EQ(h.cell(255, 719), 1);
    EXPECT_EQ(h.maxCount(), 1) << "stays 1 until a cell reaches 2";
    // More increments than 16 bits can count: the cell has to stop at 65535, where a wrap would
    // leave 70000 - 65536 = 4464.
    for (int i = 0; i < 70000; ++i)
        h.putInHistogram(3, 4);
    EXPECT_EQ(h.cell(3, 4), 65535);
    EXPECT_EQ(h.maxCount(), 65535);

    // Amplitude buckets are 128 wide: 300 and 383 both divide to 2, and 383 is the last value that
    // does. 32768 / 128 would be 256, one past the last bucket.
    h.saveAmplitudeSums(300);
    h.saveAmplitudeSums(383);
    EXPECT_EQ(h.amplitudeSum(2), 683u);
    EXPECT_EQ(h.amplitudeSquares(2), 300u * 300 + 383u * 383);
    h.saveAmplitudeSums(40000);
    EXPECT_EQ(h.amplitudeSum(255), 0u) << "no bucket for 32768 and more";

    // The positions form a ring of 255. Call 255 stores 255 at position 254, and the next one
    // returns to position 0 and replaces the 1 there with 256.
    for (int i = 0; i < 256; ++i)
        h.saveSparkphase(static_cast<unsigned short>(i + 1));
    EXPECT_EQ(h.sparkPhase(0), 256) << "position 255 is skipped";
    EXPECT_EQ(h.sparkPhase(254), 255);
    EXPECT_EQ(h.sparkPhase(255), 0);
}

TEST(SparkHistogram, ModelOfAHundred)
{
    Histogram h;
    h.setModell(100);
    // The rows absent from the map are checked for 0 too. Peaks of 200 stand at rows 16, 20, 25
    // and 33, with 150 on both sides of each.
    const std::map<int, int> expected = {{12, 50},  {13, 150}, {14, 50},  {15, 150}, {16, 200}, {17, 150},
                                         {18, 50},  {19, 150}, {20, 200}, {21, 150}, {22, 50},  {23, 50},
                                         {24, 150}, {25, 200}, {26, 150}, {27, 50},  {31, 50},  {32, 150},
                                         {33, 200}, {34, 150}, {35, 50}};
    for (int row = 0; row < 256; ++row)
    {
        const auto it = expected.find(row);
        EXPECT_EQ(h.model(row), it == expected.end() ? 0 : it->second) << "row " << row;
    }
    EXPECT_EQ(h.konvulucio(), 0.0);
    // Two counts in row 16 times its model value of 200 give 400. The entry in row 17 would add
    // 150 if its phase column were included.
    h.putInHistogram(16, 0);
    h.putInHistogram(16, 0);
    h.putInHistogram(17, 5);
    EXPECT_EQ(h.konvulucio(), 400.0) << "only phase column 0 counts";
}

TEST(SparkHistogram, ResultBinsAndSums)
{
    // 35 bins between 50 and 400 are 10 wide, with one more below and one above. 123 falls into
    // (123 - 50) / 10 + 1 = 8, 49 into 0, and 400 and more into 36.
    ResultHistogram dwell(35, 50, 400);
    const struct
    {
        unsigned short value;
        int index;
    } cases[] = {{0, 0}, {49, 0}, {50, 1}, {59, 1}, {60, 2}, {123, 8}, {399, 35}, {400, 36}, {65535, 36}};
    for (const auto& c : cases)
        EXPECT_EQ(dwell.getIdx(c.value), c.index) << c.value;
    EXPECT_EQ(dwell.getBin(0), 0);
    EXPECT_EQ(dwell.getBin(1), 50);
    EXPECT_EQ(dwell.getBin(2), 60);
    EXPECT_EQ(dwell.getBin(35), 390);
    EXPECT_EQ(dwell.getBin(36), 65535);

    // Here 46 bins from 2 to 48 are 1 wide: the lower limit opens bin 1, and 720 goes to the
    // overflow bin 47.
    ResultHistogram phase(46, 2, 48);
    EXPECT_EQ(phase.getIdx(720), 47);
    EXPECT_EQ(phase.getIdx(2), 1);

    // The total is the number of increments divided by 16 and never below 1, so it can serve as a
    // divisor even with few entries: 10 / 16 gives 0 and is raised to 1.
    const struct
    {
        int increments;
        int sum;
    } sums[] = {{10, 1}, {16, 1}, {32, 2}};
    for (const auto& s : sums)
    {
        ResultHistogram h(35, 50, 400);
        for (int i = 0; i < s.increments; ++i)
            h.increment(123);
        EXPECT_EQ(h.getSum(), s.sum) << s.increments;
    }
    ResultHistogram aged(35, 50, 400);
    for (int i = 0; i < 64; ++i)
        aged.increment(123);
    // The factor is a fraction of 65536. 64 increments make a total of 4, and 32768 takes half of
    // it.
    EXPECT_EQ(aged.vectorMult(32768), 2) << "halved";
    DoubleHash table;
    // The table is keyed by the bin number as text and gets percentages of the total, so the one
    // filled bin reads 100.
    aged.vectorPrint(&table);
    EXPECT_EQ(table["8"], 100.0);
    EXPECT_EQ(table["0"], 0.0);
    EXPECT_EQ(aged.vectorMult(0), 1) << "cleared, an empty total counts as 1";
}

/// Counts the analyser's notifications.
class CountingViewer : public RTDataViewerBase
{
public:
    void SetValue(double) override {}
    void refresh(DoubleHash*) override { ++refreshes; }
    void require() override {}
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
    int refreshes = 0;
};

// One sample of the pulse train: a time stamp, of which 24 bits are sent, and the levels of both
// lines at that time. Edges come from comparing a record with the one before it.
struct Record
{
    uint32_t time;
    bool primary;
    bool secondary;
};

VEZAPacket pulsePacket(unsigned char seq, const std::vector<Record>& records, int extraBytes = 0)
{
    std::vector<unsigned char> payload;
    for (const Record& r : records)
    {
        // The stamp goes out high byte first and loses whatever lies above 24 bits. A
        // secondary-only record at 10000 becomes 00 27 10 08.
        payload.push_back(static_cast<unsigned char>(r.time >> 16));
        payload.push_back(static_cast<unsigned char>(r.time >> 8));
        payload.push_back(static_cast<unsigned char>(r.time));
        payload.push_back(static_cast<unsigned char>((r.primary ? 0x04 : 0) | (r.secondary ? 0x08 : 0)));
    }
    payload.insert(payload.end(), size_t(extraBytes), 0xEE);
    // The length is narrowed to one byte, so a packet built here may hold at most 63 records, 252
    // bytes.
    return VEZAPacket(seq, VezaTypesHelper::VEZA_PULSE_TRAIN, static_cast<unsigned char>(payload.size()),
                      payload.data(), 0);
}

/// An analyser over a manager with one counting viewer, fed packets of consecutive sequence numbers.
struct PulseRig
{
    PulseRig() { mgr.RegisterViewer(&viewer); }
    void feed(const std::vector<Record>& records)
    {
        // The number is raised before use, so the first packet carries 1, and the unsigned char
        // returns to 0 after 255 by itself.
        analyser.processPulseTrainDataBlock(pulsePacket(++seq, records));
    }
    // Reads through count first, because indexing a missing name would create it. -1 marks a value
    // that was never published.
    double value(const char* name) { return values.count(name) ? values[name] : -1; }

    RTDataMgrFacade mgr;
    DoubleHash values;
    CountingViewer viewer;
    // Declared after the manager and the table, whose addresses it takes, and therefore destroyed
    // before them.
    SignalProcessThread analyser{nullptr, &mgr, &values};
    unsigned char seq = 0;
};

class PulseTrain : public ::testing::Test, public PulseRig
{
};

TEST_F(PulseTrain, SequenceGapsAreLoggedAndStillAnalysed)
{
    LogCapture log;
    feed({{10000, true, true}});
    // Empty packets only move the sequence number on to 255; they bring no edges and so no
    // refresh.
    while (seq != 255)
        feed({});
    analyser.processPulseTrainDataBlock(pulsePacket(0, {{10100, true, false}, {20000, true, true}}));
    EXPECT_EQ(log.count("processPulseTrainseq Fail"), 0) << "every packet one on, 0 after 255";
    // After 0 the next number should be 1, so 7 is logged. The reference rises at 10000, 20000 and
    // 40000 give the three refreshes; the record at 30000 merely lowers the line for the last one.
    analyser.processPulseTrainDataBlock(pulsePacket(7, {{30000, true, false}, {40000, true, true}}));
    EXPECT_EQ(log.count("SignalProcessThread::processPulseTrainseq Fail:07"), 1);
    EXPECT_EQ(viewer.refreshes, 3) << "the packet after the gap was analysed";
}

TEST_F(PulseTrain, PayloadLengthGivesWholeRecordsOnly)
{
    for (int extra : {0, 1, 2, 3})
    {
        DoubleHash table;
        SignalProcessThread fresh(nullptr, nullptr, &table);
        fresh.processPulseTrainDataBlock(pulsePacket(1, {{10000, false, true}}, extra));
        // A fresh analyser measures its first period from time 0, so one reference rise at 10000
        // already yields a speed. The extra bytes must not be read as a further record.
        EXPECT_EQ(table["rpm"], 1254.0) << "length " << 4 + extra;
    }
    DoubleHash table;
    SignalProcessThread fresh(nullptr, nullptr, &table);
    // Three bytes are less than a record and must be thrown away. Kept until the next packet, they
    // would shift its stamp and flags.
    const unsigned char three[] = {0x00, 0x27, 0x10};
    fresh.processPulseTrainDataBlock(VEZAPacket(1, VezaTypesHelper::VEZA_PULSE_TRAIN, 3, three, 0));
    const unsigned char four[] = {0x00, 0x27, 0x10, 0x08};
    EXPECT_EQ(table.count("rpm"), 0u);
    fresh.processPulseTrainDataBlock(VEZAPacket(2, VezaTypesHelper::VEZA_PULSE_TRAIN, 4, four, 0));
    EXPECT_EQ(table["rpm"], 1254.0) << "the short packet left no half record behind";
}

TEST_F(PulseTrain, TimerWrapAddsTheTwentyFifthBit)
{
    feed({{0xFFE000, false, true}, {0xFFF000, false, false}});
    // The stamp wraps to 1808, and 1808 + 16777216 - 16769024 is 10000 again. The record at
    // 0xFFF000 before it lowers the reference, without which there would be no rise here.
    feed({{(0xFFE000 + 10000) & 0xFFFFFF, false, true}});
    EXPECT_EQ(value("rpm"), 1254.0);
}

TEST_F(PulseTrain, SteadyPeriodGivesSpeedPhasesDwellAndMissingSparks)
{
    feed({{10000, true, true}, {10100, true, false}});
    feed({{20000, true, true}, {20100, true, false}});
    // Primary is low from 21000 to 22600, a dwell of 1600 ticks, shown as 16000. Positions count
    // from the reference fall at 20100: 900 to the start of the dwell, 2500 to the spark. Against
    // the period of 10000 and 720 degrees these are 64.8, cut to 64, and 180.
    feed({{21000, false, false}, {22600, true, false}});
    feed({{30000, true, true}});
    EXPECT_EQ(value("rpm"), 1254.0);
    EXPECT_EQ(value("phase"), 180.0);
    EXPECT_EQ(value("Dphase"), 64.0);
    EXPECT_EQ(value("dwell"), 16000.0);
    EXPECT_EQ(value("missing"), 0.0);
    EXPECT_EQ(value("sparkPos"), 2500.0);
    EXPECT_EQ(value("dwellPos"), 900.0);
    EXPECT_EQ(value("missing2"), 1.0) << "channel 2 is never fed";
    EXPECT_EQ(value("phase2"), 0.0);

    // The primary line stays high through this period, so no spark is seen and it counts as
    // missing, while the last phases stay on display.
    feed({{30100, true, false}, {40000, true, true}});
    EXPECT_EQ(value("missing"), 1.0);
    EXPECT_EQ(value("phase"), 180.0) << "repeated";
    EXPECT_EQ(value("Dphase"), 64.0) << "repeated";
    EXPECT_EQ(viewer.refreshes, 4);
}

TEST_F(PulseTrain, PulseWidthAndDwell)
{
    feed({{0, true, false}, {50, false, false}});
    EXPECT_EQ(value("pulse_width"), 100.0);
    // The width runs from the rise at 120 to the fall at 150.
    feed({{120, true, false}, {150, false, false}});
    EXPECT_EQ(value("pulse_width"), 30.0);

    DoubleHash table;
    SignalProcessThread fresh(nullptr, nullptr, &table);
    fresh.processPulseTrainDataBlock(
        pulsePacket(1, {{10, true, false}, {100, false, false}, {160, true, false}, {1000, true, true}}));
    // The accessor gives ticks, 160 - 100 = 60, while the published value is ten times that.
    EXPECT_EQ(fresh.dwell(), 60);
    EXPECT_EQ(table["dwell"], 600.0);
}

TEST_F(PulseTrain, EqualTimeStampsSkipTheEdgeAndKeepTheValues)
{
    feed({{10000, true, true}, {10100, true, false}, {20000, true, true}});
    ASSERT_EQ(value("rpm"), 1254.0);
    const int before = viewer.refreshes;
    // A reference edge on the stamp of the last one, and two primary falls on one stamp.
    feed({{20000, true, false}, {20000, true, true}});
    // Neither the repeated stamp nor the bounce may yield a division by a zero period or overwrite
    // a value already shown.
    feed({{20500, false, true}, {20500, true, true}, {20500, false, true}});
    EXPECT_EQ(value("rpm"), 1254.0);
    EXPECT_EQ(viewer.refreshes, before) << "no reference edge without a period";
    EXPECT_EQ(value("pulse_width"), 51.0)
        << "the second fall on one stamp is skipped, the first one's width stands";
    // The reference drops at 20600 so that 30000 is a rise, 10000 ticks after the last one. The
    // spark came 500 ticks after the reference fall, and 500 * 720 / 10000 is 36.
    feed({{20600, false, false}, {30000, false, true}});
    EXPECT_EQ(value("rpm"), 1254.0);
    EXPECT_EQ(value("phase"), 36.0) << "the spark at 20500 after the fall at 20000";
}

TEST_F(PulseTrain, ToothTriggersChooseTheirReferenceEdges)
{
    analyser.setTriggerType("s");
    std::vector<Record> teeth;
    for (uint32_t t : {1000, 2000, 3000, 4000, 5000, 11000, 12000, 13000, 14000, 15000})
    {
        // Each tooth needs its own fall 100 ticks later; otherwise the next one would be no rising
        // edge.
        teeth.push_back({t, false, true});
        teeth.push_back({t + 100, false, false});
    }
    feed(teeth);
    // The teeth at 3000 and 13000 are the ones used, which makes the period 10000.
    EXPECT_EQ(viewer.refreshes, 2) << "the third tooth after each gap only";
    EXPECT_EQ(value("rpm"), 219.0) << "0x2D0000 / 10000 * 3065 / 4096";

    PulseRig type2;
    type2.analyser.setTriggerType("long");
    teeth.clear();
    for (uint32_t t : {1000, 2000, 3000, 6000, 7000})
    {
        teeth.push_back({t, false, true});
        teeth.push_back({t + 100, false, false});
    }
    type2.feed(teeth);
    // The teeth at 2000, 3000 and 7000 remain, after 1000 and 6000 are passed over.
    EXPECT_EQ(type2.viewer.refreshes, 3) << "the first tooth and the one after the long interval are ignored";
    EXPECT_EQ(type2.value("rpm"), 551.0);

    // The names are compared with regard to case, so a capital S selects something else than s. In
    // type 0 both teeth count as reference edges.
    for (const char* text : {"S", "", "x"})
    {
        PulseRig type0;
        type0.analyser.setTriggerType(text);
        type0.feed({{1000, false, true}, {1100, false, false}, {2000, false, true}});
        EXPECT_EQ(type0.viewer.refreshes, 2) << "\"" << text << "\" selects type 0";
    }
}

/// Feeds frames in blocks of 1024 as the consumer does.
void analyse(SignalProcessThread& analyser, const std::vector<int16_t>& frames)
{
    // 2048 values are 1024 frames of two channels. The last block may be shorter, and its frame
    // count comes from the values left, so nothing past the end is read.
    for (size_t at = 0; at < frames.size(); at += 2048)
        analyser.processBlock(frames.data() + at, int(std::min<size_t>(2048, frames.size() - at) / 2), 2);
}

TEST(SparkSound, SynthesisedSignalGivesItsSpeedDwellPhasesAndWidth)
{
    // The clean frames, then the same with the noise sox adds at 10 % of full scale.
    TempDir dir;
    const std::string clean = std::string(dir.file("clean.wav").fn_str());
    const std::string noisy = std::string(dir.file("noisy.wav").fn_str());
    const std::vector<int16_t> cleanFrames = SparkSignal().frames(30);
    ASSERT_TRUE(writeWav(clean, cleanFrames, 44100));
    // The noise comes from the external sox program, so the test stops here where sox cannot run.
    ASSERT_TRUE(addNoiseWithSox(clean, noisy, 0.1));
    std::ifstream in(noisy, std::ios::binary);
    const WavContent withNoise = readWav(std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_TRUE(withNoise.ok) << withNoise.error;
    // Added noise must not change the number of samples, or the same expected timings could not be
    // used for both signals.
    ASSERT_EQ(withNoise.samples.size(), cleanFrames.size());
    const std::pair<const char*, const std::vector<int16_t>*> cases[] = {{"clean", &cleanFrames},
                                                                         {"noisy", &withNoise.samples}};
    for (const auto& [name, frames] : cases)
    {
        SCOPED_TRACE(name);
        DoubleHash values;
        SignalProcessThread analyser(nullptr, nullptr, &values);
        analyse(analyser, *frames);
        EXPECT_NEAR(values["rpm"], 7116, 7.2);
        EXPECT_NEAR(values["dwell"], 1320, 10);
        EXPECT_NEAR(values["phase"], 180, 1);
        EXPECT_NEAR(values["Dphase"], 126, 1);
        EXPECT_NEAR(values["pulse_width"], 92, 1);
        EXPECT_EQ(values["missing"], 0.0);
        // 30 periods are synthesised; the bound leaves room for sparks lost at the ends or while
        // the detector settles.
        EXPECT_GE(analyser.sparkCount(), 28);
        EXPECT_GT(values["ampl"], 0.0);
    }
}

TEST(SparkSound, ShortReferencePulsesAndASilentPrimary)
{
    SparkSignal shortPulse;
    shortPulse.referencePulse = 40;
    DoubleHash values;
    SignalProcessThread analyser(nullptr, nullptr, &values);
    analyse(analyser, shortPulse.frames(20));
    // The run filter never sees a full high run on the reference channel, so no period is ever
    // completed and rpm is not published at all.
    EXPECT_EQ(values.count("rpm"), 0u) << "a 40-frame pulse is shorter than the 48-sample run";

    SparkSignal silent;
    silent.primarySilent = true;
    DoubleHash quiet;
    SignalProcessThread analyser2(nullptr, nullptr, &quiet);
    analyse(analyser2, silent.frames(20));
    // The speed depends on the reference channel alone, so a silent primary leaves it right and
    // shows up as a missing spark instead.
    EXPECT_NEAR(quiet["rpm"], 7116, 7.2);
    EXPECT_EQ(quiet["missing"], 1.0);
    EXPECT_LE(analyser2.sparkCount(), 1) << "at most the detector's first settling";
}

TEST(SparkSound, DebugDumpIsOffUntilAskedThenNewCappedAndNeverThroughALink)
{
    TempDir dir;
    SparkSignal signal;
    const std::vector<int16_t> frames = signal.frames(2);
    DoubleHash values;
    SignalProcessThread analyser(nullptr, nullptr, &values);
    analyse(analyser, frames);
    EXPECT_FALSE(wxDirExists(dir.path()) && wxDir(dir.path()).HasFiles()) << "off by default";

    const wxString planted = dir.write("planted.txt", "keep me");
    const wxString link = dir.file("link.txt");
    // The link points at a file with known contents; following it would change them, which the
    // read further down would reveal.
    ASSERT_EQ(symlink(planted.fn_str(), link.fn_str()), 0);
    wxString error;
    EXPECT_FALSE(analyser.startDebugDump(link, 1000, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(analyser.startDebugDump(planted, 1000, &error)) << "an existing file is not truncated";
    EXPECT_EQ(TempDir::read(planted), "keep me");

    const wxString dump = dir.file("dump.raw");
    ASSERT_TRUE(analyser.startDebugDump(dump, 1000, &error)) << error;
    analyser.processBlock(frames.data(), 100, 2);
    const std::string bytes = TempDir::read(dump);
    // 100 frames of two 16-bit values. The size is checked before the first four bytes are
    // indexed, and the file is read while the dump is still running, so the data must have reached
    // it by now.
    ASSERT_EQ(bytes.size(), 400u) << "4 bytes a frame";
    // Secondary first, each halved about 32767.
    const int16_t secondary = int16_t(uint8_t(bytes[0]) | (uint8_t(bytes[1]) << 8));
    const int16_t primary = int16_t(uint8_t(bytes[2]) | (uint8_t(bytes[3]) << 8));
    // The input has primary first and the dump swaps the channels, so frames[1] is expected in
    // front. A sample of 1001 becomes (1001 + 1) / 2 = 501.
    EXPECT_EQ(secondary, (frames[1] + 32768 - 32767) / 2);
    EXPECT_EQ(primary, (frames[0] + 32768 - 32767) / 2);
    // 600 bytes are left below the limit of 1000, room for 150 more frames; the analysis goes on
    // while the file stops growing.
    analyse(analyser, frames);
    EXPECT_EQ(TempDir::read(dump).size(), 1000u) << "capped";
}

} // namespace
