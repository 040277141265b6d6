// Spark-signal analysis of the ECU's pulse-train records and of stereo sound blocks.
#include "data/SignalProcessThread.h"
#include "comm/packets/VEZAPacket.h"
#include "common/Logger.h"
#include "data/RTDataMgr.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {
constexpr uint8_t PRIMARY_LEVEL = 0x04;
constexpr uint8_t SECONDARY_LEVEL = 0x08;
constexpr int RECORD_SIZE = 4;

void setUp(TriggerDetect& detect, const char* name, unsigned short weight, unsigned short follow,
           unsigned char hysteresis, unsigned short towardMid)
{
    detect.setName(name);
    detect.setAverageWeight(weight);
    detect.setPeakFollow(follow);
    detect.setHysteresis(hysteresis);
    detect.setTowardMid(towardMid);
}

uint16_t randomWord()
{
    static thread_local std::minstd_rand generator{std::random_device{}()};
    return static_cast<uint16_t>(generator() & 0xFFFF);
}
} // namespace

SignalProcessThread::SignalProcessThread(RingBuffer* ringBuffer, RTDataMgrBase* rtDataMgr, DoubleHash* values)
    : m_ringBuffer(ringBuffer), m_rtDataMgr(rtDataMgr), m_values(values)
{
    setUp(m_primTrig, "primtrig", 3, 255, 100, 3);
    setUp(m_localPrimTrig, "localprimtrig", 3, 255, 85, 0);
    setUp(m_secTrig, " sectrig", 3, 255, 128, 3);
    // The trackers keep their own decay: 50 for the dwell, 1000 / 32 for the constant.
    setUp(m_dwellTrack, "unknown", 40, 30, 85, 1600);
    setUp(m_sparkPeakTrack, "unknown", 3, 255, 85, 1000);
}

bool SignalProcessThread::startDebugDump(const wxString& path, uint64_t capBytes, wxString* error)
{
    wxString reason;
    const bool opened = m_debugFile.create(path, capBytes, &reason);
    if (!opened)
        Logger::log(LOG_ERROR, "SignalProcessThread: no debug dump: " + reason);
    if (error)
        *error = reason;
    return opened;
}

void SignalProcessThread::stopDebugDump()
{
    m_debugFile.close();
}

void SignalProcessThread::setTriggerType(const wxString& type)
{
    m_triggerType = 0;
    if (type.StartsWith("s"))
        m_triggerType = 1;
    if (type.StartsWith("l"))
        m_triggerType = 2;
    Logger::logf(LOG_MESSAGE, "SignalProcessThread: trigger type: %s", type);
}

uint16_t SignalProcessThread::getRPM() const
{
    return static_cast<uint16_t>((m_rpm_constans.load() * 3065u) >> 12);
}

bool SignalProcessThread::writes(const wxString& name)
{
    static const char* const names[] = {
        "Dphase",    "Dphase2",       "phase",          "phase2",      "missing",      "missing2",
        "sparkPos",  "sparkPos2",     "dwellPos",       "dwellPos2",   "dwell",        "dwell2",
        "sparkPeak", "sparkPeak_low", "sparkPeak_high", "pulse_width", "pulse_width2", "ampl"};
    for (const char* known : names)
        if (name == known)
            return true;
    return false;
}

void SignalProcessThread::set(const char* name, double value)
{
    if (m_values)
        (*m_values)[name] = value;
}

std::unique_ptr<Histogram> SignalProcessThread::copyHistogram() const
{
    std::lock_guard<std::mutex> lock(m_histogramLock);
    return std::make_unique<Histogram>(m_histogram);
}

void SignalProcessThread::processPulseTrainDataBlock(VEZAPacket packet)
{
    const uint8_t seq = packet.getHeader();
    if (seq != static_cast<uint8_t>(m_prevSeq + 1))
        Logger::logf(LOG_MESSAGE, "SignalProcessThread::processPulseTrainseq Fail:%02X", seq);
    m_prevSeq = seq;
    const int length = packet.size();
    const unsigned char* data = packet.data();
    if (length < RECORD_SIZE || !data)
        return;
    for (int at = 0; at + RECORD_SIZE <= length; at += RECORD_SIZE)
    {
        const uint32_t time = (uint32_t(data[at]) << 16) | (uint32_t(data[at + 1]) << 8) | data[at + 2];
        const uint8_t flags = data[at + 3];
        // The ECU's timer is 24 bits wide; a smaller stamp means it wrapped.
        if ((m_sampleIdxold & 0xFFFFFFu) > time)
            m_sampleIdx += 0x1000000u;
        Logger::logf(LOG_MESSAGE, "processPulseTrainDataBlock(2): time:%08X,m_sampleIdx:%02X", time,
                     m_sampleIdx);
        Logger::logf(LOG_MESSAGE, "processPulseTrainDataBlock(2): m_sampleIdxold:%08X", m_sampleIdxold);
        m_sampleIdx = (m_sampleIdx & 0xFF000000u) | time;
        const bool secondaryWas = (m_prevPulseFlags & SECONDARY_LEVEL) != 0;
        const bool secondaryIs = (flags & SECONDARY_LEVEL) != 0;
        if (!secondaryWas && secondaryIs)
            secTrigRisingEdge();
        else if (secondaryWas && !secondaryIs)
            secTrigFallingEdge();
        const bool primaryWas = (m_prevPulseFlags & PRIMARY_LEVEL) != 0;
        const bool primaryIs = (flags & PRIMARY_LEVEL) != 0;
        if (!primaryWas && primaryIs)
            dataRisingEdge();
        else if (primaryWas && !primaryIs)
            dataFallingEdge();
        m_prevPulseFlags = flags;
        m_sampleIdxold = m_sampleIdx;
    }
}

void SignalProcessThread::processBlock(const short* samples, int frames, int channels)
{
    Logger::log(LOG_MESSAGE, "SignalProcessThread::processBlock");
    if (!samples || frames <= 0 || channels <= 0)
        return;
    const long total = long(frames) * channels;
    std::vector<int16_t> dump;
    if (m_debugFile.isOpen())
        dump.reserve(size_t(total));
    for (long i = 0; i + 1 < total; i += 2)
    {
        const uint16_t p = static_cast<uint16_t>(samples[i] + 32768);
        const uint16_t s = static_cast<uint16_t>(samples[i + 1] + 32768);

        const int primWas = m_primTrig.state();
        m_primTrimmedMean = m_primTrig.outlierElimination();
        const uint16_t rpm = getRPM();
        m_primTrig.setTowardMid(rpm);
        m_primTrig.feedSample(p);
        m_localPrimTrig.setTowardMid(rpm);
        m_localPrimTrig.feedSample(p);
        if (primWas == 1 && m_primTrig.state() == 0)
            dataFallingEdge();
        else if (primWas == 0 && m_primTrig.state() == 1)
            sparkWork(p);

        const int secWas = m_secTrig.state();
        m_secTrig.setTowardMid(rpm);
        m_secTrig.feedSample(s);
        if (secWas == 1 && m_secTrig.state() == 0)
            secTrigFallingEdge();
        else if (secWas == 0 && m_secTrig.state() == 1)
            secTrigRisingEdge();

        m_debugFrame[0] = static_cast<int16_t>((int(s) - 32767) / 2);
        m_debugFrame[1] = static_cast<int16_t>((int(p) - 32767) / 2);
        if (m_debugFile.isOpen())
        {
            dump.push_back(m_debugFrame[0]);
            dump.push_back(m_debugFrame[1]);
        }
        ++m_sampleIdx;
    }
    if (!dump.empty())
    {
        // Little-endian on every machine this builds for; the bytes go out as they lie.
        if (!m_debugFile.write(dump.data(), dump.size() * sizeof(int16_t)))
        {
            Logger::log(LOG_WARNING, m_debugFile.capReached()
                                         ? wxString("SignalProcessThread: debug dump reached its cap: ") +
                                               m_debugFile.path()
                                         : m_debugFile.lastError());
            m_debugFile.close();
        }
    }
}

void SignalProcessThread::sparkWork(uint16_t primary)
{
    dataRisingEdge();
    const uint16_t localMin = m_localPrimTrig.peakLow();
    ++m_sparkCount;
    m_dwellHistogram.increment(m_primary.dwell);
    m_dwellTrack.feedSample(m_primary.dwell);
    m_phaseHistogram.increment(720);
    m_sparkPeakTrack.feedSample(720);
    const uint16_t amplitude = m_primTrimmedMean > localMin ? uint16_t(m_primTrimmedMean - localMin) : 0;
    {
        std::lock_guard<std::mutex> lock(m_histogramLock);
        m_histogram.putInHistogram(amplitude >> 7, 0);
        m_histogram.saveAmplitudeSums(amplitude);
        m_histogram.saveSparkphase(0);
    }
    set("ampl", amplitude >> 7);
    m_localPrimTrig.resetLocalPeak(primary);
}

void SignalProcessThread::risingEdge(Primary& channel)
{
    channel.riseIdx = m_sampleIdx;
    channel.sparkPos = static_cast<uint16_t>(m_sampleIdx - m_secTrigFallIdx);
    channel.newSpark = true;
    channel.dwell = static_cast<uint16_t>(m_sampleIdx - channel.fallIdx);
}

void SignalProcessThread::fallingEdge(Primary& channel, const char* pulseWidthName)
{
    const uint32_t period = m_sampleIdx - channel.prevFallIdx;
    // Two falling edges on one time stamp give no period: the edge is skipped, the last width stands.
    if (period == 0)
        return;
    channel.fallIdx = m_sampleIdx;
    channel.dwellPos = static_cast<uint16_t>(m_sampleIdx - m_secTrigFallIdx);
    const uint32_t width = ((m_sampleIdx - channel.riseIdx) * 100u) / period;
    set(pulseWidthName, static_cast<int32_t>(width));
    channel.prevFallIdx = channel.fallIdx;
}

void SignalProcessThread::dataRisingEdge()
{
    risingEdge(m_primary);
}

void SignalProcessThread::dataFallingEdge()
{
    fallingEdge(m_primary, "pulse_width");
}

void SignalProcessThread::dataRisingEdge2()
{
    risingEdge(m_primary2);
}

void SignalProcessThread::dataFallingEdge2()
{
    fallingEdge(m_primary2, "pulse_width2");
}

void SignalProcessThread::secTrigFallingEdge()
{
    m_secTrigFallIdx = m_sampleIdx;
    ++m_secTrigFallCount;
}

void SignalProcessThread::secTrigRisingEdge()
{
    if (m_triggerType == 0)
    {
        referenceEdge(0x1000000u);
        return;
    }
    m_prevToothIdx = m_toothIdx;
    m_prevToothPeriod = m_toothPeriod;
    m_toothPeriod = m_sampleIdx - m_toothIdx;
    m_toothIdx = m_sampleIdx;
    if (m_triggerType == 1)
    {
        if (m_toothPeriod > 5 * m_prevToothPeriod)
        {
            m_toothCount = 0;
            return;
        }
        if (++m_toothCount == 3)
            referenceEdge(0x2D0000u);
        return;
    }
    if (m_toothPeriod <= 2 * m_prevToothPeriod)
        referenceEdge(0x2D0000u);
}

void SignalProcessThread::referenceEdge(uint32_t numerator)
{
    const uint32_t period = m_sampleIdx - m_SecTrigPulse2;
    // Two reference edges on one time stamp give no period: the edge is skipped and every value stands,
    // rather than a division by 0.
    if (period == 0)
        return;
    m_PrevSecTrigPulse = m_SecTrigPulse2;
    m_SecTrigPulse2 = m_sampleIdx;
    m_prevSecTrigPeriod = m_SecTrigPeriodSampleCount;
    m_SecTrigPeriodSampleCount = period;
    m_rpm_constans = numerator / period;
    if (m_triggerType == 0)
    {
        Logger::logf(LOG_MESSAGE, "SignalProcessThread::  m_rpm_constans=%05X", m_rpm_constans.load());
        Logger::logf(LOG_MESSAGE, "SignalProcessThread::  m_SecTrigPeriodSampleCount=%05X",
                     m_SecTrigPeriodSampleCount);
        Logger::logf(LOG_MESSAGE, "SignalProcessThread::  m_SecTrigPulse2=%05X", m_SecTrigPulse2);
        Logger::logf(LOG_MESSAGE, "SignalProcessThread::  m_PrevSecTrigPulse=%05X", m_PrevSecTrigPulse);
    }
    setSymbolsAtPrimeTrigger();
    if (m_rtDataMgr)
        m_rtDataMgr->notifyViewers();
}

bool SignalProcessThread::phaseOf(uint16_t position, uint16_t& phase) const
{
    const long double d = position;
    const long double period = static_cast<long double>(m_SecTrigPulse2 - m_PrevSecTrigPulse);
    const long double s = m_SecTrigPeriodSampleCount;
    const long double pp = m_prevSecTrigPeriod;
    const long double divisor = (pp + s) * period;
    if (divisor == 0)
        return false;
    const long double value = 720 * d * (2 * pp + d * (s - pp) / period) / divisor;
    if (!std::isfinite(value) || std::fabs(value) > 1e15L)
        return false;
    phase = static_cast<uint16_t>(static_cast<int64_t>(value));
    return true;
}

uint16_t SignalProcessThread::sparkPhase(Primary& channel, const char* missingName)
{
    if (channel.newSpark)
    {
        set(missingName, 0);
        phaseOf(channel.sparkPos, channel.phaseCache);
    }
    else
        set(missingName, 1);
    channel.newSpark = false;
    return channel.phaseCache;
}

uint16_t SignalProcessThread::dwellPhase(Primary& channel)
{
    if (channel.newSpark)
        phaseOf(channel.dwellPos, channel.dwellPhaseCache);
    return channel.dwellPhaseCache;
}

uint16_t SignalProcessThread::getSparkP()
{
    return sparkPhase(m_primary, "missing");
}

uint16_t SignalProcessThread::getSparkP2()
{
    return sparkPhase(m_primary2, "missing2");
}

uint16_t SignalProcessThread::getDwellP()
{
    return dwellPhase(m_primary);
}

uint16_t SignalProcessThread::getDwellP2()
{
    return dwellPhase(m_primary2);
}

void SignalProcessThread::setSymbolsAtPrimeTrigger()
{
    set("Dphase", getDwellP());
    set("Dphase2", getDwellP2());
    set("phase", getSparkP());
    set("phase2", getSparkP2());
    set("sparkPos", m_primary.sparkPos);
    set("sparkPos2", m_primary2.sparkPos);
    set("dwellPos", m_primary.dwellPos);
    set("dwellPos2", m_primary2.dwellPos);
    set("rpm", getRPM());
    set("dwell", 10.0 * m_primary.dwell);
    set("dwell2", 10.0 * m_primary2.dwell);
    setSymbolSparkPeaks();
}

void SignalProcessThread::setSymbolSparkPeaks()
{
    set("sparkPeak", m_sparkPeakTrack.averageValue());
    set("sparkPeak_low", m_sparkPeakTrack.peakLow());
    set("sparkPeak_high", m_sparkPeakTrack.peakHigh());
}

void SignalProcessThread::setSymbolsAtSecTrigger()
{
    set("rpm", getRPM());
}

uint32_t SignalProcessThread::circleOfLifeTest()
{
    const double angle = randomWord() * M_PI / 32768;
    const auto amplitude = static_cast<uint16_t>(128 + int(128 * std::sin(angle)));
    const auto phase = static_cast<uint16_t>(360 + int(360 * std::cos(angle)));
    std::lock_guard<std::mutex> lock(m_histogramLock);
    m_histogram.putInHistogram(amplitude, phase);
    return (uint32_t(phase) << 16) | amplitude;
}

uint32_t SignalProcessThread::otherDummyTest()
{
    const double x = randomWord() / 65536.0;
    const auto amplitude = static_cast<uint16_t>(256 * x);
    const auto phase = static_cast<uint16_t>(720 * x);
    std::lock_guard<std::mutex> lock(m_histogramLock);
    m_histogram.putInHistogram(amplitude, phase);
    return (uint32_t(phase) << 16) | amplitude;
}
