// The spark analyser's counting structures: the two-dimensional amplitude-by-phase histogram of sparks
// with its amplitude sums and model profile, and a one-dimensional fixed-point histogram over a range.
#pragma once
#include "common/Containers.h"

#include <cstdint>
#include <vector>

class Histogram
{
public:
    static constexpr int AMPLITUDES = 256;
    static constexpr int PHASES = 720;
    static constexpr int RING = 256;

    Histogram();
    virtual ~Histogram() = default;

    /// One count at (amplitude, phase), both clamped to the table; a full cell stays at 65535.
    void putInHistogram(unsigned short amplitude, unsigned short phase);
    /// Adds an amplitude to the sum and the sum of squares of its bucket (amplitude / 128).
    void saveAmplitudeSums(unsigned short amplitude);
    void saveSparkphase(unsigned short phase);
    /// The model profile of a fundamental amplitude, in phase column 0.
    void setModell(unsigned short amplitude);
    /// Correlation of the model with the counts of phase column 0.
    double konvulucio() const;
    void printHisztogram() const;
    void loadHistogram();

    uint16_t cell(int amplitude, int phase) const { return m_cells[amplitude * PHASES + phase]; }
    uint16_t model(int amplitude) const { return m_model[amplitude * PHASES]; }
    uint16_t maxCount() const { return m_maxCount; }
    uint16_t sparkPhase(int position) const { return m_sparkPhases[position]; }
    uint16_t sparkPhasePos() const { return m_sparkPhasePos; }
    uint32_t amplitudeSum(int bucket) const { return m_amplitudeSums[bucket].sum; }
    uint32_t amplitudeSquares(int bucket) const { return m_amplitudeSums[bucket].squares; }
    const std::vector<uint16_t>& cells() const { return m_cells; }

private:
    struct Sums
    {
        uint32_t sum = 0;
        uint32_t squares = 0;
    };
    std::vector<uint16_t> m_cells;
    std::vector<uint16_t> m_model;
    uint16_t m_sparkPhases[RING] = {};
    Sums m_amplitudeSums[AMPLITUDES];
    uint16_t m_maxCount = 1;
    uint16_t m_sparkPhasePos = 0;
};

/// Bins of equal width over [min, max) with an underflow bin 0 and an overflow bin n + 1; one count adds
/// 4096 so that the bins can be aged by fixed-point factors.
class ResultHistogram
{
public:
    ResultHistogram(unsigned short binCount, unsigned short min, unsigned short max);
    virtual ~ResultHistogram() = default;

    void increment(unsigned short value);
    int getIdx(unsigned short value) const;
    /// The lower edge of a bin: 0 for the underflow bin, 65535 past the last.
    unsigned short getBin(unsigned short index) const;
    /// The sum of the bins' upper 16 bits, at least 1.
    int32_t getSum();
    /// Scales every bin by factor / 65536 and returns the new total.
    int32_t vectorMult(unsigned short factor);
    /// Every bin's share in percent, under the names "0", "1", ... of the table.
    void vectorPrint(DoubleHash* table);
    void vectorPrint() { getSum(); }

    int binCount() const { return m_binCount; }
    uint32_t accumulator(int index) const { return m_bins[index]; }

private:
    uint16_t m_binCount;
    std::vector<uint32_t> m_bins;
    uint16_t m_min;
    int32_t m_binWidth;
    int32_t m_sum = 1;
};
