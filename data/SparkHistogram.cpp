// The spark analyser's amplitude-by-phase histogram and its fixed-point result histograms.
#include "data/SparkHistogram.h"
#include "common/Logger.h"

#include <algorithm>
#include <cstdio>

// Counts sparks by amplitude row and phase column in a flat row-major table, a cell sitting at row
// * PHASES + column. A second table of the same shape takes the model that setModell writes and
// konvulucio multiplies with the counts, both in column 0. ResultHistogram sorts single values
// into equal bins by a width in 1/65536 units, and its totals and percentages read the upper 16
// bits of each bin. Nothing here takes a lock, so threads sharing an object must do so themselves.
Histogram::Histogram() : m_cells(AMPLITUDES * PHASES, 0), m_model(AMPLITUDES * PHASES, 0) {}

void Histogram::putInHistogram(unsigned short amplitude, unsigned short phase)
{
    const int row = std::min<int>(amplitude, AMPLITUDES - 1);
    const int column = std::min<int>(phase, PHASES - 1);
    uint16_t& count = m_cells[row * PHASES + column];
    if (count != 65535)
        ++count;
    m_maxCount = std::max(m_maxCount, count);
}

void Histogram::saveAmplitudeSums(unsigned short amplitude)
{
    // 32767 falls into bucket 255, the last; amplitudes from 32768 on would index past the array
    // and are dropped.
    const int bucket = amplitude >> 7;
    if (bucket >= AMPLITUDES)
        return;
    m_amplitudeSums[bucket].sum += amplitude;
    m_amplitudeSums[bucket].squares += uint32_t(amplitude) * amplitude;
}

void Histogram::saveSparkphase(unsigned short phase)
{
    m_sparkPhases[m_sparkPhasePos] = phase;
    m_sparkPhasePos = m_sparkPhasePos >= RING - 2 ? 0 : m_sparkPhasePos + 1;
}

void Histogram::setModell(unsigned short amplitude)
{
    for (int row = 0; row < AMPLITUDES; ++row)
        m_model[row * PHASES] = 0;
    const auto put = [this](int row, uint16_t value) {
        if (row >= 0 && row < AMPLITUDES)
            m_model[row * PHASES] = value;
    };
    // Where the peaks of neighbouring divisors overlap, the later write wins. For 42, row 6 gets
    // 200 at n = 7, then 150 at n = 6 and finally 50 at n = 5.
    for (int n = 7; n >= 3; --n)
    {
        const int a = amplitude / n;
        put(a, 200);
        put(a - 1, 150);
        put(a + 1, 150);
        put(a - 2, 50);
        put(a + 2, 50);
    }
}

double Histogram::konvulucio() const
{
    double sum = 0;
    for (int row = 0; row < AMPLITUDES; ++row)
        sum += double(m_model[row * PHASES]) * m_cells[row * PHASES];
    return sum;
}

void Histogram::printHisztogram() const
{
    for (int a = 0; a < AMPLITUDES; ++a)
        for (int p = 0; p < PHASES; ++p)
            std::printf("amplitudeidx = %3d sparkidx =%3d =hisztogram = %d  \n", a, p, cell(a, p));
}

void Histogram::loadHistogram()
{
    Logger::log(LOG_MESSAGE, "---------------------------------Histogram::load");
    for (int a = 0; a < 5; ++a)
        for (int p = 0; p < 5; ++p)
            m_cells[a * PHASES + p] = 10;
}

// With 35 bins from 50 to 400 the width is 350 * 65536 / 35 = 655360, that is 10.0; no bins gives
// 0 instead of a division by zero.
ResultHistogram::ResultHistogram(unsigned short binCount, unsigned short min, unsigned short max)
    : m_binCount(binCount), m_bins(size_t(binCount) + 2, 0), m_min(min),
      m_binWidth(binCount ? int32_t((int64_t(max) - int64_t(min)) * 65536 / binCount) : 0)
{
    vectorMult(0);
}

int ResultHistogram::getIdx(unsigned short value) const
{
    if (value < m_min)
        return 0;
    // A width of 0 or less (an empty or reversed range) leaves nothing in range.
    if (m_binWidth <= 0)
        return m_binCount + 1;
    // In the range 50 to 400 with 35 bins, 125 gives 75 * 65536 / 655360 = 7, so bin 8, whose
    // lower edge getBin returns as 120. 400 itself gives 35 and lands in the overflow bin.
    const uint32_t q = (uint32_t(uint16_t(value - m_min)) << 16) / uint32_t(m_binWidth);
    // Compared whole: a quotient past 65535 must not wrap back into the range.
    if (q > m_binCount)
        return m_binCount + 1;
    return int(q) + 1;
}

void ResultHistogram::increment(unsigned short value)
{
    // Sixteen counts make 65536, the first amount that getSum and vectorPrint see as 1.
    m_bins[getIdx(value)] += 4096;
}

unsigned short ResultHistogram::getBin(unsigned short index) const
{
    if (index == 0)
        return 0;
    if (index > m_binCount)
        return 65535;
    return static_cast<unsigned short>(((int64_t(index - 1) * m_binWidth) >> 16) + m_min);
}

int32_t ResultHistogram::getSum()
{
    int32_t sum = 0;
    for (uint32_t bin : m_bins)
        sum += int32_t(bin >> 16);
    m_sum = sum ? sum : 1;
    return m_sum;
}

int32_t ResultHistogram::vectorMult(unsigned short factor)
{
    for (uint32_t& bin : m_bins)
        bin = static_cast<uint32_t>((uint64_t(bin) * factor) >> 16);
    return getSum();
}

void ResultHistogram::vectorPrint(DoubleHash* table)
{
    const int32_t total = getSum();
    if (!table)
        return;
    for (size_t k = 0; k < m_bins.size(); ++k)
        (*table)[wxString::Format("%i", int(k))] = double(m_bins[k] >> 16) * 100 / total;
}
