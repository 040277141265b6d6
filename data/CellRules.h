// How a table or curve cell's value is kept and changed: a cell holds the ECU's own value (its raw number
// through the field's scale and translate), each tool computes from that value and rounds once, to the
// field's step; the digits a grid shows are for the eye only.
#pragma once

#include <functional>

class Symbol;
class wxString;

class CellRules
{
public:
    /// The value the field keeps of a value: its nearest raw number through scale and translate (or the
    /// description's formulas); a value the field has no raw number for is given back as it is.
    using Step = std::function<double(double)>;

    /// The step of `symbol`'s elements; an empty step for a float, which keeps every value.
    static Step stepOf(const Symbol& symbol);

    /// No step keeps every value whole.
    void setStep(Step step) { m_step = std::move(step); }
    bool hasStep() const { return bool(m_step); }
    void setLimits(double lo, double hi)
    {
        m_lo = lo;
        m_hi = hi;
    }
    double lo() const { return m_lo; }
    double hi() const { return m_hi; }
    bool within(double value) const { return value >= m_lo && value <= m_hi; }

    /// `value` at the field's step.
    double kept(double value) const;
    /// Increase or Decrease by `delta` from `value`: at the limit it goes no further; false when `value`
    /// is at (or past) the limit it moves to.
    bool stepped(double value, double delta, double* result) const;
    /// Multiply (or divide) `value`; false when the result lies outside the limits or the divisor is 0.
    bool scaled(double value, double factor, bool divide, double* result) const;
    /// The middle of four neighbours, inside the limits.
    double between(double a, double b, double c, double d) const;
    /// A typed text as a value at the field's step; false for no number or one outside the limits.
    bool typed(const wxString& text, double* result) const;

    /// Whether `text` reads back as `value` (to the last bits a double's arithmetic leaves); either
    /// decimal separator is read.
    static bool readsAs(const wxString& text, double value);
    /// Whether `decimals` digits show `value` as it is.
    static bool shows(double value, int decimals);
    /// `value` with `decimals` digits, or with as many as it takes where those do not show it whole.
    static wxString wholeText(double value, int decimals);

private:
    Step m_step;
    double m_lo = 0.0;
    double m_hi = 0.0;
};
