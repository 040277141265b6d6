// AccSetMatrix and SimpleIntMatrix: per-cell weighted statistics accumulators and per-cell integer counts
// over the rows x columns of an ECU table, row-major (index = row x columns + column).
#pragma once

#include <memory>
#include <vector>

/// One cell's accumulator (count, min, max, weighted mean, weighted variance, weighted density); the
/// Boost type is in rtdatastat/AccSet.h, the helpers below cover what most users read.
struct AccSet;

namespace accset {
void add(AccSet& set, double value, double weight = 1.0);
unsigned count(const AccSet& set);
double min(const AccSet& set);
double max(const AccSet& set);
/// Weighted sum / sum of weights; 0 for an empty set.
double mean(const AccSet& set);
double weightedSum(const AccSet& set);
double sumOfWeights(const AccSet& set);
double variance(const AccSet& set);
/// Square root of the variance taken in single precision; a variance that rounding took just below 0
/// counts as 0 rather than giving a spread that is not a number.
double spread(const AccSet& set);
} // namespace accset

class AccSetMatrix
{
public:
    AccSetMatrix(unsigned rows, unsigned cols);
    AccSetMatrix(const AccSetMatrix& other);
    AccSetMatrix& operator=(const AccSetMatrix& other);
    ~AccSetMatrix();

    /// Null without storage; no range check.
    AccSet* getData(unsigned row, unsigned col);
    AccSet* getData(unsigned index);
    const AccSet* getData(unsigned index) const;
    AccSet* operator[](unsigned index) { return getData(index); }
    /// Empties one cell; a position outside the matrix does nothing.
    void reinit_cell(unsigned row, unsigned col);
    void clear();
    unsigned size() const { return rows * columns; }

    unsigned rows;
    unsigned columns;

private:
    std::vector<std::unique_ptr<AccSet>> m_cells;
};

class SimpleIntMatrix
{
public:
    SimpleIntMatrix() : rows(0), columns(0) {}
    SimpleIntMatrix(unsigned r, unsigned c) : rows(0), columns(0) { setDims(r, c); }

    void setDims(unsigned r, unsigned c);
    void setData(unsigned index, int value);
    /// Throws the int -1 without storage; no range check.
    int& operator[](unsigned index);
    int get(unsigned index) const { return index < m_values.size() ? m_values[index] : 0; }
    int sumOfElements() const;
    void clear();
    unsigned size() const { return static_cast<unsigned>(m_values.size()); }

    unsigned rows;
    unsigned columns;

private:
    std::vector<int> m_values;
};
