#include "data/CellRules.h"

#include "data/symbols/Symbol.h"

#include <wx/string.h>

#include <algorithm>
#include <cmath>

namespace {
/// Equal but for the last bits a product or a parse leaves (1.176 against 0.392 * 3).
bool sameValue(double a, double b)
{
    return a == b || std::fabs(a - b) <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)});
}
/// Raw numbers a formula field's step searches one by one: a byte's every raw number; a wider type's
/// are too many for a table's cells, and there only the to-raw formula's neighbours are weighed.
constexpr double MaxSearchedRaws = 4096;

/// The value of the raw number whose formula value is nearest `value`. A tool's result mostly falls
/// between two raw numbers' values, which the typed-value rule (the value to the field's digits) refuses;
/// the to-raw formula's rounding is no help either, its raw nearest in raw numbers, not in values.
double nearestFormulaValue(const Symbol& symbol, double value)
{
    double raw = 0.0;
    double lo = 0.0, hi = 0.0;
    if (symbol.rawOfValue(value, raw))
        return symbol.rawToValue(raw);
    if (!symbol.rawRange(lo, hi))
        return value;
    bool found = false;
    double best = value;
    const auto weigh = [&](double candidate) {
        if (candidate < lo || candidate > hi)
            return;
        const double shown = symbol.rawToValue(candidate);
        if (!std::isfinite(shown))
            return;
        if (!found || std::fabs(shown - value) < std::fabs(best - value))
            best = shown;
        found = true;
    };
    if (hi - lo + 1 <= MaxSearchedRaws)
        for (double candidate = lo; candidate <= hi; ++candidate)
            weigh(candidate);
    else
    {
        const double wanted = symbol.valueToRaw(value);
        if (std::isfinite(wanted))
            for (double candidate :
                 {std::floor(wanted) - 1, std::floor(wanted), std::ceil(wanted), std::ceil(wanted) + 1})
                weigh(candidate);
    }
    return best;
}
} // namespace

CellRules::Step CellRules::stepOf(const Symbol& symbol)
{
    if (symbol.m_float)
        return {};
    return [symbol](double value) {
        double raw = 0.0;
        if (symbol.hasTransformation())
            return nearestFormulaValue(symbol, value);
        if (symbol.rawOfValue(value, raw))
            return symbol.rawToValue(raw);
        // Past the type's range the field holds its end, as the ECU's copy is written.
        double lo = 0.0, hi = 0.0;
        if (!symbol.rawRange(lo, hi))
            return value;
        const double wanted = symbol.valueToRaw(value);
        if (!std::isfinite(wanted))
            return value;
        return symbol.rawToValue(wanted < lo ? lo : wanted > hi ? hi : std::round(wanted));
    };
}

double CellRules::kept(double value) const
{
    if (!m_step || !std::isfinite(value))
        return value;
    const double stepped = m_step(value);
    return std::isfinite(stepped) ? stepped : value;
}

bool CellRules::stepped(double value, double delta, double* result) const
{
    const bool up = delta > 0;
    if (up ? !(value < m_hi) : !(value > m_lo))
        return false;
    double next = kept(std::clamp(value + delta, m_lo, m_hi));
    // A limit off the step: the nearest step inside it, else no move at all.
    if (!within(next))
        next = kept(up ? m_hi : m_lo);
    if (!within(next))
        return false;
    *result = next;
    return true;
}

bool CellRules::scaled(double value, double factor, bool divide, double* result) const
{
    if (divide && factor == 0)
        return false;
    const double next = kept(divide ? value / factor : value * factor);
    if (!within(next))
        return false;
    *result = next;
    return true;
}

double CellRules::between(double a, double b, double c, double d) const
{
    const double middle = ((a + b) * 0.5 + (c + d) * 0.5) * 0.5;
    return kept(std::clamp(middle, m_lo, m_hi));
}

bool CellRules::typed(const wxString& text, double* result) const
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    double value = 0.0;
    // Typed text may use the user's decimal separator; both spellings are read.
    if (!(trimmed.ToCDouble(&value) || trimmed.ToDouble(&value)) || !std::isfinite(value) || !within(value))
        return false;
    const double next = kept(value);
    if (!within(next))
        return false;
    *result = next;
    return true;
}

bool CellRules::readsAs(const wxString& text, double value)
{
    double back = 0.0;
    return (text.ToCDouble(&back) || text.ToDouble(&back)) && sameValue(back, value);
}

bool CellRules::shows(double value, int decimals)
{
    return readsAs(wxString::FromCDouble(value, std::max(decimals, 0)), value);
}

wxString CellRules::wholeText(double value, int decimals)
{
    for (int d = std::max(decimals, 0); d <= 15; ++d)
        if (shows(value, d))
            return wxString::FromCDouble(value, d);
    return wxString::FromCDouble(value);
}
