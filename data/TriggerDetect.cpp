// The edge detector of the spark analyser's sound path.
#include "data/TriggerDetect.h"
#include "common/Logger.h"

#include <algorithm>

// Tracks a signal's average and its upper and lower envelope, and derives two thresholds from them
// to decide whether the signal is high or low. feedSample runs the stages in a fixed order: the
// updated average and peaks set the thresholds, and these then judge the same sample. The state
// changes only after an unbroken run of m_thresholdMinSamples + 1 samples beyond a threshold.
TriggerDetect::TriggerDetect() = default;

void TriggerDetect::setTowardMid(unsigned short value)
{
    m_towardMid = value >= 1600 ? 50 : static_cast<unsigned short>(value / 32);
}

int TriggerDetect::feedSample(unsigned short sample)
{
    if (!m_initialised)
    {
        // Starting at the first sample spares the envelope a slow approach from 32767, and the
        // filled history keeps zeros out of outlierElimination.
        m_average = m_peakHigh = m_peakLow = sample;
        std::fill(std::begin(m_lastSamples), std::end(m_lastSamples), sample);
        m_initialised = true;
    }
    saveLastSamples(sample);
    m_lastSample = sample;
    average(sample);
    peakDetect(sample);
    setThresholds();
    thresholdDetect(sample);
    return 0;
}

unsigned short TriggerDetect::average(unsigned short sample)
{
    const double mixed =
        (double(m_averageWeight) * sample + double(65536 - m_averageWeight) * m_average) / 65536.0;
    m_average = static_cast<unsigned short>(mixed);
    return m_average;
}

void TriggerDetect::peakDetect(unsigned short sample)
{
    uint32_t high = m_peakHigh;
    // A peak moves outward by m_peakFollow / 256 of the gap: from 1000 towards 2000 that is 1000 *
    // 30 / 256 = 117. Inward it creeps by m_towardMid / 65536 of the gap, which at 50 rounds to
    // nothing for gaps below 1311.
    if (sample >= high)
        high = std::min<uint32_t>(65535u, high + (((sample - high) * uint32_t(m_peakFollow)) >> 8));
    else
    {
        const uint32_t down = ((high - sample) * uint32_t(m_towardMid)) >> 16;
        high = down > high ? 0 : high - down;
    }
    uint32_t low = m_peakLow;
    if (sample <= low)
    {
        const uint32_t down = ((low - sample) * uint32_t(m_peakFollow)) >> 8;
        low = down > low ? 0 : low - down;
    }
    else
        low = std::min<uint32_t>(65535u, low + (((sample - low) * uint32_t(m_towardMid)) >> 16));
    m_peakHigh = static_cast<unsigned short>(high);
    m_peakLow = static_cast<unsigned short>(low);
}

void TriggerDetect::setThresholds()
{
    const unsigned short centre =
        m_thresholdMode == 1 ? m_average : static_cast<unsigned short>((m_peakHigh >> 1) + (m_peakLow >> 1));
    setThresholdsAround(centre);
}

void TriggerDetect::setThresholdsAround(unsigned short centre)
{
    // With peaks 3000 and 1000, centre 2000 and hysteresis 85 the thresholds are 2332 and 1668. An
    // average outside the envelope would make one difference negative, so that threshold stays on
    // the centre.
    m_upperThreshold =
        m_peakHigh > centre
            ? static_cast<unsigned short>(centre + (((uint32_t(m_peakHigh) - centre) * m_hysteresis) >> 8))
            : centre;
    m_lowerThreshold =
        centre > m_peakLow
            ? static_cast<unsigned short>(centre - (((uint32_t(centre) - m_peakLow) * m_hysteresis) >> 8))
            : centre;
}

void TriggerDetect::thresholdDetect(unsigned short sample)
{
    const int before = m_state;
    // On a flat signal both thresholds meet, and the sample counts as above.
    if (sample >= m_upperThreshold)
    {
        if (m_aboveCount == m_thresholdMinSamples)
        {
            m_state = 1;
            m_aboveCount = 0;
        }
        else
            ++m_aboveCount;
        m_belowCount = 0;
    }
    else if (sample <= m_lowerThreshold)
    {
        if (m_belowCount == m_thresholdMinSamples)
        {
            m_state = 0;
            m_belowCount = 0;
        }
        else
            ++m_belowCount;
        m_aboveCount = 0;
    }
    else
    {
        m_aboveCount = 0;
        m_belowCount = 0;
    }
    if (m_state != before)
        ++m_edgeCount;
}

unsigned short TriggerDetect::outlierElimination() const
{
    uint32_t sum = 0;
    unsigned short lowest = m_lastSamples[0];
    unsigned short highest = m_lastSamples[0];
    for (unsigned short sample : m_lastSamples)
    {
        sum += sample;
        lowest = std::min(lowest, sample);
        highest = std::max(highest, sample);
    }
    // 28 samples of 1000 with one 0 and one 60000 sum to 88000 and give 28000 / 28 = 1000.
    return static_cast<unsigned short>((sum - lowest - highest) / (HISTORY - 2));
}

void TriggerDetect::resetLocalPeak(unsigned short value)
{
    // State, run counts and history stay as they are; the thresholds follow at the next
    // setThresholds.
    m_average = m_peakHigh = m_peakLow = value;
}

void TriggerDetect::saveLastSamples(unsigned short value)
{
    // Copied from the end because the ranges overlap; index 0 is the newest sample.
    std::copy_backward(m_lastSamples, m_lastSamples + HISTORY - 1, m_lastSamples + HISTORY);
    m_lastSamples[0] = value;
}

void TriggerDetect::printData()
{
    Logger::log(LOG_MESSAGE,
                m_name + wxString::Format(":(ave:%d)%d\t%d\t%d\t%d\t%d(lastsample=%d)", m_average, m_peakLow,
                                          m_lowerThreshold, m_upperThreshold, m_peakHigh, m_edgeCount,
                                          m_lastSample));
    m_edgeCount = 0;
}
