// TriggerDetect: turns a stream of unsigned 16-bit samples into a two-level state with hysteresis, by
// envelope followers, thresholds between the envelope's midpoint and its peaks, and a run-length filter.
#pragma once

#include <wx/string.h>

#include <cstdint>

class TriggerDetect
{
public:
    static constexpr int HISTORY = 30;

    TriggerDetect();
    virtual ~TriggerDetect() = default;

    void setName(const wxString& name) { m_name = name; }
    void setThresholdMinSamples(unsigned char count) { m_thresholdMinSamples = count; }
    /// The envelope's decay rate: value / 32 in 1/65536 per sample, 50 from 1600 on.
    void setTowardMid(unsigned short value);
    void setAverageWeight(unsigned short weight) { m_averageWeight = weight; }
    void setPeakFollow(unsigned short follow) { m_peakFollow = follow; }
    void setHysteresis(unsigned char hysteresis) { m_hysteresis = hysteresis; }
    void setThresholdMode(unsigned char mode) { m_thresholdMode = mode; }

    /// One sample through average, envelope, thresholds and the run filter; returns 0.
    int feedSample(unsigned short sample);
    unsigned short average(unsigned short sample);
    void peakDetect(unsigned short sample);
    void setThresholds();
    void setThresholdsAround(unsigned short centre);
    void thresholdDetect(unsigned short sample);
    /// The mean of the last 30 samples without one smallest and one largest.
    unsigned short outlierElimination() const;
    /// Collapses envelope and average onto one value.
    void resetLocalPeak(unsigned short value);
    unsigned short diffPeak() const { return static_cast<unsigned short>(m_peakHigh - m_peakLow); }
    void saveLastSamples(unsigned short value);
    void printData();

    int state() const { return m_state; }
    unsigned short peakHigh() const { return m_peakHigh; }
    unsigned short peakLow() const { return m_peakLow; }
    unsigned short upperThreshold() const { return m_upperThreshold; }
    unsigned short lowerThreshold() const { return m_lowerThreshold; }
    unsigned short averageValue() const { return m_average; }
    unsigned short towardMid() const { return m_towardMid; }
    int aboveCount() const { return m_aboveCount; }
    int belowCount() const { return m_belowCount; }
    int edgeCount() const { return m_edgeCount; }

private:
    unsigned short m_lastSamples[HISTORY] = {};
    wxString m_name = "unknown";
    unsigned short m_upperThreshold = 32767;
    unsigned short m_lowerThreshold = 32767;
    unsigned short m_peakHigh = 32767;
    unsigned short m_peakLow = 32767;
    int m_state = 0;
    int32_t m_aboveCount = 0;
    int32_t m_belowCount = 0;
    unsigned char m_thresholdMinSamples = 47;
    bool m_initialised = false;
    int32_t m_edgeCount = 0;
    unsigned short m_average = 0;
    unsigned short m_lastSample = 0;
    unsigned char m_thresholdMode = 0;
    unsigned short m_averageWeight = 40;
    unsigned short m_towardMid = 50;
    unsigned short m_peakFollow = 30;
    unsigned char m_hysteresis = 85;
};
