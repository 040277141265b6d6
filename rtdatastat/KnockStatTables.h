// Samples gathered over the two axes of an ECU table, in layers of one grid: the knock readings of every
// cylinder, the knock table and the reference noise, each read back as cell means and block means.
#pragma once
#include <boost/multi_array.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace quor {
namespace quordesk {

template <typename T> struct StatCell
{
    std::vector<T> values;
    uint32_t count = 0;
    T sum = 0;

    bool empty() const { return values.empty(); }
    void add(const T& sample)
    {
        values.push_back(sample);
        ++count;
        sum += sample;
    }
    /// The sum over the count, truncated toward zero; 0 for an empty cell.
    T mean() const { return count == 0 ? T(0) : T(sum / T(count)); }
};

template <typename T> struct StatTable
{
    StatTable(unsigned r = 0, unsigned c = 0) : rows(r), cols(c), cells(boost::extents[r][c]) {}
    StatTable(const StatTable& other) : rows(other.rows), cols(other.cols), cells(boost::extents[rows][cols])
    {
        cells = other.cells;
    }
    StatTable& operator=(const StatTable& other)
    {
        if (this != &other)
        {
            rows = other.rows;
            cols = other.cols;
            cells.resize(boost::extents[rows][cols]);
            cells = other.cells;
        }
        return *this;
    }

    /// The cell mean at (row, col); 0 outside the table.
    T cellMean(unsigned row, unsigned col) const
    {
        return row < rows && col < cols ? cells[row][col].mean() : T(0);
    }
    bool cellEmpty(unsigned row, unsigned col) const
    {
        return row >= rows || col >= cols || cells[row][col].empty();
    }

    /// The mean of the cell means over rows r0 <= i < r1 and columns c0 <= j < c1; positions outside the
    /// table and empty cells count as 0 but stay in the divisor.
    T mean(unsigned r0, unsigned c0, unsigned r1, unsigned c1) const
    {
        if (r1 <= r0 || c1 <= c0)
            return T(0);
        T total = 0;
        for (unsigned i = r0; i < r1; ++i)
            for (unsigned j = c0; j < c1; ++j)
                total += cellMean(i, j);
        const T divisor = T((c1 - c0) * (r1 - r0));
        return divisor == T(0) ? T(0) : T(total / divisor);
    }

    unsigned rows;
    unsigned cols;
    boost::multi_array<StatCell<T>, 2> cells;
};

template <typename T> struct LayeredStatTable
{
    LayeredStatTable(unsigned r = 0, unsigned c = 0, int layerCount = 0) { set_size(r, c, layerCount); }

    /// Drops every layer, then makes layers 0 .. layerCount - 1 of the new size.
    void set_size(unsigned r, unsigned c, int layerCount)
    {
        layers.clear();
        rows = r;
        cols = c;
        for (int key = 0; key < layerCount; ++key)
            add_layer(key);
    }
    /// An existing layer keeps its samples.
    void add_layer(int key)
    {
        if (layers.find(key) == layers.end())
            layers.emplace(key, StatTable<T>(rows, cols));
    }
    StatTable<T>* layer(int key)
    {
        auto it = layers.find(key);
        return it == layers.end() ? nullptr : &it->second;
    }
    const StatTable<T>* layer(int key) const
    {
        auto it = layers.find(key);
        return it == layers.end() ? nullptr : &it->second;
    }

    unsigned rows = 0;
    unsigned cols = 0;
    std::map<int, StatTable<T>> layers;
};

template <typename T> struct LayeredStatTableWithHeaders : LayeredStatTable<T>
{
    std::vector<T> row_headers;
    std::vector<T> col_headers;
};

template <typename T> class TableStatCollector
{
public:
    virtual void add(const T& rowValue, const T& colValue, const T& sample) = 0;

protected:
    ~TableStatCollector() = default;
};

/// Column j takes header[j - 1] <= v < header[j], column 0 everything below header[0]; the last header is
/// an exclusive upper limit. Rows the same.
template <typename T> class LinearTableStatCollector : public TableStatCollector<T>
{
public:
    LinearTableStatCollector(const std::vector<T>* rowHeaders, const std::vector<T>* colHeaders)
        : row_headers(rowHeaders), col_headers(colHeaders)
    {
    }

    void add(const T& rowValue, const T& colValue, const T& sample) override
    {
        if (!table || !row_headers || !col_headers)
            return;
        const size_t row = interval(*row_headers, rowValue);
        const size_t col = interval(*col_headers, colValue);
        if (row >= row_headers->size() || col >= col_headers->size())
            return;
        if (row >= table->rows || col >= table->cols)
            return;
        table->cells[row][col].add(sample);
    }

    const std::vector<T>* row_headers;
    const std::vector<T>* col_headers;
    StatTable<T>* table = nullptr;

private:
    /// The position of the first header greater than the value.
    static size_t interval(const std::vector<T>& headers, const T& value)
    {
        return size_t(std::upper_bound(headers.begin(), headers.end(), value) - headers.begin());
    }
};

} // namespace quordesk
} // namespace quor
