// QuorMatrix<T>: the bounded table of ECU tables, curves and axes (at most 32 x 32 cells, row-major with
// the stride of the active column count) with a flag per cell recording whether it was written.
#pragma once

#include <algorithm>
#include <memory>
#include <utility>

template <typename T> class QuorMatrix
{
public:
    static constexpr unsigned MaxRows = 32;
    static constexpr unsigned MaxCols = 32;
    static constexpr unsigned MaxCells = MaxRows * MaxCols;

    explicit QuorMatrix(T value = T()) { init(MaxRows, MaxCols, value); }

    QuorMatrix(unsigned rows, unsigned cols, T value) { init(rows, cols, value); }

    // A copy counts as written: every active flag of the copy is set, whatever the source's flags were.
    QuorMatrix(QuorMatrix const& other)
    {
        init(other.m_rows, other.m_cols, T());
        const unsigned n = size();
        for (unsigned i = 0; i < n; ++i)
        {
            m_values[i] = other.m_values[i];
            m_setFlags[i] = 1;
        }
    }

    // Same result as the copy constructor, so that assigning and copying a table never differ.
    QuorMatrix& operator=(QuorMatrix const& other)
    {
        if (this != &other)
        {
            QuorMatrix copy(other);
            std::swap(m_cols, copy.m_cols);
            std::swap(m_rows, copy.m_rows);
            std::swap(m_values, copy.m_values);
            std::swap(m_setFlags, copy.m_setFlags);
        }
        return *this;
    }

    virtual ~QuorMatrix() = default;

    // Fresh storage: active cells `value`, every position behind them T(), every flag clear.
    void init(unsigned rows, unsigned cols, T value)
    {
        m_rows = clampCount(rows, MaxRows);
        m_cols = clampCount(cols, MaxCols);
        m_values.reset(new T[MaxCells]());
        m_setFlags.reset(new unsigned char[MaxCells]());
        const unsigned n = size();
        for (unsigned i = 0; i < n; ++i)
            m_values[i] = value;
    }

    void set(unsigned row, unsigned col, T value)
    {
        if (isOutOfBounds(row, col))
            return;
        set(col + row * m_cols, std::move(value));
    }

    void set(unsigned pos, T value)
    {
        if (pos >= size())
            return;
        m_values[pos] = std::move(value);
        m_setFlags[pos] = 1;
    }

    T get(unsigned row, unsigned col) const
    {
        if (isOutOfBounds(row, col))
            return T();
        return m_values[col + row * m_cols];
    }

    T get(unsigned pos) const { return pos < size() ? m_values[pos] : T(); }

    bool isSet(unsigned pos) const { return pos < size() && m_setFlags[pos] != 0; }

    bool isOutOfBounds(unsigned row, unsigned col) const { return row >= m_rows || col >= m_cols; }

    unsigned size() const { return m_rows * m_cols; }

    unsigned maxSize() const { return MaxCells; }

    unsigned getRowCount() const { return m_rows; }

    unsigned getColCount() const { return m_cols; }

    void fill(T value)
    {
        const unsigned n = size();
        for (unsigned i = 0; i < n; ++i)
        {
            m_values[i] = value;
            m_setFlags[i] = 0;
        }
    }

    // The counts change without moving any cell: a changed column count re-reads the storage with the
    // new stride. resize() keeps cells at their (row, col) places instead.
    void setRowCount(unsigned n) { m_rows = clampCount(n, MaxRows); }

    void setColCount(unsigned n) { m_cols = clampCount(n, MaxCols); }

    void setSize(unsigned rows, unsigned cols)
    {
        setRowCount(rows);
        setColCount(cols);
    }

    // With the column count unchanged only the row count changes, so rows hidden by a smaller count come
    // back as they were. Otherwise the overlap keeps its places, everything else becomes T(), and every
    // flag is cleared.
    void resize(unsigned rows, unsigned cols)
    {
        if (cols == m_cols)
        {
            setRowCount(rows);
            return;
        }
        const QuorMatrix old(*this);
        setSize(rows, cols);
        // The whole storage is cleared, not only the new active area: cells of the old layout left
        // behind it would otherwise reappear at wrong places once the row count grows.
        for (unsigned i = 0; i < MaxCells; ++i)
        {
            m_values[i] = T();
            m_setFlags[i] = 0;
        }
        const unsigned rowsToCopy = std::min(old.m_rows, m_rows);
        const unsigned colsToCopy = std::min(old.m_cols, m_cols);
        for (unsigned r = 0; r < rowsToCopy; ++r)
            for (unsigned c = 0; c < colsToCopy; ++c)
                m_values[c + r * m_cols] = old.m_values[c + r * old.m_cols];
    }

    // Inserts a column of T() at index after + 1 (appended when after is the last column or beyond);
    // false at 32 columns. Flags of moved and inserted cells are set, all others cleared.
    bool insert_col(unsigned after)
    {
        if (m_cols >= MaxCols)
            return false;
        resize(m_rows, m_cols + 1);
        const unsigned last = m_cols - 1;
        if (after >= last)
            return true;
        for (unsigned r = 0; r < m_rows; ++r)
        {
            for (unsigned c = last; c > after + 1; --c)
                set(r, c, get(r, c - 1));
            set(r, after + 1, T());
        }
        return true;
    }

    // Inserts a row of T() at index after + 1; false at 32 rows. Untouched cells keep their flags.
    bool insert_row(unsigned after)
    {
        if (m_rows >= MaxRows)
            return false;
        resize(m_rows + 1, m_cols);
        const unsigned last = m_rows - 1;
        if (after >= last)
            return true;
        for (unsigned c = 0; c < m_cols; ++c)
        {
            for (unsigned r = last; r > after + 1; --r)
                set(r, c, get(r - 1, c));
            set(after + 1, c, T());
        }
        return true;
    }

    // Every row takes the values of the row below; the last row keeps its own. Flags stay.
    void shift_up()
    {
        for (unsigned r = 1; r < m_rows; ++r)
            for (unsigned c = 0; c < m_cols; ++c)
                m_values[c + (r - 1) * m_cols] = m_values[c + r * m_cols];
    }

    // Every cell takes its right neighbour's value and the last column becomes T(), all through set().
    void shift_left()
    {
        for (unsigned r = 0; r < m_rows; ++r)
        {
            for (unsigned c = 0; c + 1 < m_cols; ++c)
                set(r, c, get(r, c + 1));
            set(r, m_cols - 1, T());
        }
    }

    // Axis 0 reverses the rows (flags stay), axis 1 the cells of every row (through set()).
    void flip(int axis)
    {
        if (axis == 0)
        {
            for (unsigned r = 0; r < m_rows / 2; ++r)
            {
                const unsigned other = m_rows - 1 - r;
                for (unsigned c = 0; c < m_cols; ++c)
                    std::swap(m_values[c + r * m_cols], m_values[c + other * m_cols]);
            }
        }
        else if (axis == 1)
        {
            for (unsigned r = 0; r < m_rows; ++r)
            {
                for (unsigned c = 0; c < m_cols / 2; ++c)
                {
                    const unsigned other = m_cols - 1 - c;
                    T left = get(r, c);
                    set(r, c, get(r, other));
                    set(r, other, std::move(left));
                }
            }
        }
    }

private:
    static unsigned clampCount(unsigned n, unsigned max) { return n < 1 ? 1 : (n > max ? max : n); }

    unsigned m_cols = 1;
    unsigned m_rows = 1;
    std::unique_ptr<T[]> m_values;
    std::unique_ptr<unsigned char[]> m_setFlags;
};
