/*
 * Wraps the Boost extractors in plain functions and manages the cells of both matrices.
 * AccSetMatrix owns each accumulator on the heap, and copying it duplicates them all. Emptying a
 * cell replaces its accumulator, so a pointer from getData() does not survive reinit_cell(),
 * clear() or an assignment to the matrix.
 */
#include "rtdatastat/AccSetMatrix.h"

#include "rtdatastat/AccSet.h"

#include <cmath>

namespace ba = boost::accumulators;

void accset::add(AccSet& set, double value, double weight)
{
    set(value, ba::weight = weight);
}

unsigned accset::count(const AccSet& set)
{
    return static_cast<unsigned>(ba::count(set.base()));
}

// Has no guard for an empty set, unlike mean(); check count() first.
double accset::min(const AccSet& set)
{
    return ba::min(set.base());
}

double accset::max(const AccSet& set)
{
    return ba::max(set.base());
}

double accset::weightedSum(const AccSet& set)
{
    return ba::weighted_sum(set.base());
}

double accset::sumOfWeights(const AccSet& set)
{
    return ba::sum_of_weights(set.base());
}

double accset::mean(const AccSet& set)
{
    const double w = sumOfWeights(set);
    // Values 10 with weight 1 and 20 with weight 3 give 70 / 4 = 17.5.
    return count(set) == 0 || w == 0 ? 0.0 : weightedSum(set) / w;
}

double accset::variance(const AccSet& set)
{
    return count(set) == 0 ? 0.0 : ba::weighted_variance(set.base());
}

double accset::spread(const AccSet& set)
{
    const float v = static_cast<float>(variance(set));
    // The negated test also catches a variance that is not a number, since every comparison with
    // NaN is false.
    if (!(v > 0.0f))
        return 0.0;
    return std::sqrt(v);
}

AccSetMatrix::AccSetMatrix(unsigned r, unsigned c) : rows(r), columns(c)
{
    // With either dimension 0 no cell is made, and getData() then returns null.
    if (rows && columns)
        for (unsigned i = 0; i < rows * columns; ++i)
            m_cells.push_back(std::make_unique<AccSet>());
}

AccSetMatrix::AccSetMatrix(const AccSetMatrix& other) : rows(other.rows), columns(other.columns)
{
    for (const auto& cell : other.m_cells)
        m_cells.push_back(std::make_unique<AccSet>(*cell));
}

AccSetMatrix& AccSetMatrix::operator=(const AccSetMatrix& other)
{
    if (this != &other)
    {
        // Copying before touching any member leaves this matrix unchanged if an allocation throws;
        // the old cells go with the local copy.
        AccSetMatrix copy(other);
        rows = copy.rows;
        columns = copy.columns;
        m_cells.swap(copy.m_cells);
    }
    return *this;
}

// Defined here because deleting the cells needs the complete AccSet, which the header only
// declares.
AccSetMatrix::~AccSetMatrix() = default;

AccSet* AccSetMatrix::getData(unsigned row, unsigned col)
{
    // With 4 columns, (2, 1) is index 9, and so is (1, 5): a column that is too large runs on into
    // the next row.
    return getData(row * columns + col);
}

AccSet* AccSetMatrix::getData(unsigned index)
{
    return m_cells.empty() ? nullptr : m_cells[index].get();
}

const AccSet* AccSetMatrix::getData(unsigned index) const
{
    return m_cells.empty() ? nullptr : m_cells[index].get();
}

void AccSetMatrix::reinit_cell(unsigned row, unsigned col)
{
    if (m_cells.empty() || row >= rows || col >= columns)
        return;
    m_cells[row * columns + col] = std::make_unique<AccSet>();
}

void AccSetMatrix::clear()
{
    for (auto& cell : m_cells)
        cell = std::make_unique<AccSet>();
}

void SimpleIntMatrix::setDims(unsigned r, unsigned c)
{
    rows = r;
    columns = c;
    // The old values are dropped even when the dimensions stay the same.
    m_values.clear();
    if (r && c)
        m_values.assign(static_cast<size_t>(r) * c, 0);
}

void SimpleIntMatrix::setData(unsigned index, int value)
{
    // Without storage the value is ignored, where operator[] throws; with storage the index must
    // be below size().
    if (!m_values.empty())
        m_values[index] = value;
}

int& SimpleIntMatrix::operator[](unsigned index)
{
    if (m_values.empty())
        throw -1;
    return m_values[index];
}

int SimpleIntMatrix::sumOfElements() const
{
    int sum = 0;
    for (int v : m_values)
        sum += v;
    return sum;
}

void SimpleIntMatrix::clear()
{
    for (int& v : m_values)
        v = 0;
}
