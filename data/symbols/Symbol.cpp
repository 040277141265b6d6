/*
 * Converts between the big-endian bytes of a page or packet, raw numbers and physical values,
 * using the layout and conversion that the setters store in a Symbol. Reading goes from readValue
 * through readRawAt to rawToValue; writing goes from writeValue through valueToRaw to writeRawAt.
 * Bit fields skip the conversion, and expression symbols have no bytes to read or write. An
 * integer beyond its type's range is held at a limit by writeValue, but refused with a reason by
 * rawOfValue. The byte buffers belong to the caller, who also passes their length.
 */
#include "data/symbols/Symbol.h"

#include "common/RPNParser.h"
#include "common/VariableData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {
// Builds a parser for this one call, which suits single conversions; rawOfValue uses FormulaOfX
// instead because it may evaluate thousands of times. The parser reaches x through a pointer to
// `values`, so the map has to live until calculate returns.
double evaluateWithX(const wxString& expression, double x)
{
    DoubleHash values;
    values["x"] = x;
    VariableDataDH data(&values);
    RPNParser parser;
    parser.setVariableData(&data);
    return parser.calculate(expression);
}

/// One parser for many values of x: a search through a type's range evaluates a formula for each raw
/// number, and a parser made for each would convert the formula afresh every time.
class FormulaOfX
{
public:
    // The parser reads x from m_values through m_data, so evaluate only has to change the map
    // entry. The members are declared in the order in which they depend on each other, because
    // they are destroyed in reverse.
    FormulaOfX() : m_data(&m_values)
    {
        m_values["x"] = 0;
        m_parser.setVariableData(&m_data);
    }
    /// False when the formula cannot be computed or gives no finite number.
    bool evaluate(const wxString& formula, double x, double& result)
    {
        m_values["x"] = x;
        double value = 0;
        // An empty formula counts as a failure too. `result` is written only on success, so the
        // caller's earlier number survives a failed call.
        if (formula.empty() || !m_parser.calculate(formula, value) || !std::isfinite(value))
            return false;
        result = value;
        return true;
    }
    /// Failures stay out of the log: a search meets many, and its caller tells the one that matters.
    void quiet() { m_parser.setShowExceptions(false); }

private:
    DoubleHash m_values;
    VariableDataDH m_data;
    RPNParser m_parser;
};

/// The most raw numbers a search for a formula's inverse goes through: every value of a 16-bit type.
constexpr double MAX_SEARCHED_RAWS = 65536;

// The first byte becomes the most significant: 0x12, 0x34 with size 2 gives 0x1234, which is 4660.
// A size above 4 would shift the first bytes out of the number, so callers check the size
// beforehand.
uint32_t readBigEndian(const unsigned char* bytes, int size)
{
    uint32_t number = 0;
    for (int i = 0; i < size; ++i)
        number = (number << 8) | bytes[i];
    return number;
}

// Fills from the last byte backwards and drops the high bits that do not fit. This lets a negative
// number be stored in fewer bytes: -2 is 0xFFFFFFFE as 32 bits and becomes 0xFE with size 1.
void writeBigEndian(uint32_t number, unsigned char* bytes, int size)
{
    for (int i = size - 1; i >= 0; --i)
    {
        bytes[i] = static_cast<unsigned char>(number & 0xFF);
        number >>= 8;
    }
}
} // namespace

// Size, sign and float flag keep their defaults, so the result is an array of unsigned bytes until
// setType changes it. The caller owns the new object until it is handed to the symbol registry.
Symbol* Symbol::createArray(const wxString& name, int count, int dim2, int page, int offset)
{
    Symbol* symbol = new Symbol();
    symbol->setBasic(name, wxString(), true, page, offset);
    symbol->setArray(true, dim2 == 1 ? 1 : 2, count, dim2);
    return symbol;
}

Symbol* Symbol::createScalar(const wxString& name, int page, int offset, int source)
{
    Symbol* symbol = new Symbol();
    symbol->setBasic(name, wxString(), true, page, offset);
    if (source != -1)
        symbol->m_source = source;
    return symbol;
}

// SymbolMgr keys its tables by the name, so a symbol must not be renamed while it is registered:
// the tables would go on holding it under the old name.
void Symbol::setBasic(const wxString& name, const wxString& units, bool isConst, int page, int offset)
{
    setName(name);
    m_units = units;
    m_const = isConst;
    m_pageNo = page;
    m_offset = offset;
}

void Symbol::setFormat(double scale, double trans, double lo, double hi, int digits)
{
    m_scale = scale;
    m_trans = trans;
    m_lo = lo;
    m_hi = hi;
    m_digits = digits;
}

// Nothing is checked here. Reading and writing accept sizes 1 to 4 only, and a float must have
// size 4.
void Symbol::setType(bool isSigned, int size, bool isFloat)
{
    m_signed = isSigned;
    m_sizeOf = size;
    m_float = isFloat;
}

// An order of 0 means the symbol is no array. With any other order the number of elements is
// shape0 times shape1.
void Symbol::setArray(bool xOrder, int order, int shape0, int shape1)
{
    m_xOrder = xOrder;
    m_order = order;
    m_shape[0] = shape0;
    m_shape[1] = shape1;
}

// A bitLo of -1 means no bit field. Both ends are inclusive and count from the least significant
// bit, so 2 and 4 describe a field of three bits.
void Symbol::setBit(int bitLo, int bitHi, int bitOfs, wxArrayString names)
{
    m_bitLo = bitLo;
    m_bitHi = bitHi;
    m_bitOfs = bitOfs;
    m_bitFields = names;
}

void Symbol::setExpr(const wxString& name, const wxString& expr)
{
    setName(name);
    m_expr = expr;
}

// The two formulas belong together: as soon as one of them is set, hasTransformation is true and
// both directions use formulas in place of scale and trans.
void Symbol::setExpressionsForTransformations(const wxString& fromRaw, const wxString& toRaw)
{
    m_exprFromRaw = fromRaw;
    m_exprToRaw = toRaw;
}

wxString Symbol::getType() const
{
    if (m_bitLo != -1)
        return "BIT";
    if (m_order != 0)
        return "ARRAY";
    if (!m_expr.empty())
        return "EXPR";
    return "SCALAR";
}

// The mask has the bits at their place in the number, unlike fieldMask: bits 2 to 4 give 4 + 8 +
// 16 = 28 here and 7 there.
unsigned Symbol::getBitMask() const
{
    if (m_bitLo < 0 || m_bitHi < 0)
        return 255;
    unsigned mask = 0;
    for (int i = m_bitLo; i <= m_bitHi; ++i)
        mask += 1u << (i % 32);
    return mask;
}

// Takes the value of raw `counts` less the value of raw 0 and divides by the counts, so trans
// cancels out. One byte with scale 0.5 and trans 10 gives (133 - 5) / 256 = 0.5.
double Symbol::getStep() const
{
    const double counts = std::pow(2.0, 8.0 * m_sizeOf);
    return ((counts + m_trans) * m_scale - m_trans * m_scale) / counts;
}

// Works on the name passed in, not on the symbol's own. "AF" gives the letter "A" and the index
// 15; on false both outputs stay as they were.
bool Symbol::isPecialArray(const wxString& name, wxString& letter, long& index) const
{
    if (name.length() != 2)
        return false;
    long number = 0;
    if (!wxString(name[1]).ToLong(&number, 16))
        return false;
    letter = name[0];
    index = number;
    return true;
}

// The name decides: one character, one character before the first underscore, or two characters in
// all. "K", "K_r" and "K1" qualify, "KF_r" does not.
bool Symbol::isQuorCfgArray() const
{
    if (m_order == 0)
        return false;
    const wxString& name = getName();
    return name.length() == 1 || name.BeforeFirst('_').length() == 1 || name.length() == 2;
}

// Everything after the first underscore has to match, so "K_r" is an axis and "K_x_r" is not.
bool Symbol::isQuorCfgArrayAxis() const
{
    const wxString& name = getName();
    if (name.Find('_') == wxNOT_FOUND)
        return false;
    const wxString tail = name.AfterFirst('_');
    return tail == "r" || tail == "k";
}

wxString Symbol::toString() const
{
    if (!m_expr.empty())
        return wxString::Format("name: %s, expr: %s", getName(), m_expr);
    wxString text = wxString::Format(
        "Name : %s ; Units : %s ;Const : %d ;PageNo : %d ;Offset : %d ; SizeOf : %d ; Signed : %d ; ",
        getName(), m_units, int(m_const), m_pageNo, m_offset, m_sizeOf, int(m_signed));
    if (m_bitLo == -1)
    {
        text += wxString::Format("Scale : %f ; Trans : %f ; Lo : %f ; Hi : %f ; Digits : %d ; ", m_scale,
                                 m_trans, m_lo, m_hi, m_digits);
        if (m_order != 0)
            text +=
                wxString::Format("xOrder : %d ; order : %d ; shape[0] : %d ; shape[1] : %d ; m_exprFromRaw : "
                                 "%s ; m_exprToRaw : %s ; ",
                                 int(m_xOrder), m_order, m_shape[0], m_shape[1], m_exprFromRaw, m_exprToRaw);
    }
    else
    {
        text += wxString::Format("BitLo : %d ; BitHi : %d ; BitOfs : %d ; ", m_bitLo, m_bitHi, m_bitOfs);
        text += "BitFields : ";
        for (const wxString& name : m_bitFields)
            text += name + ", ";
    }
    return text;
}

// Compares count with what is left after offset instead of adding the two, since an unsigned sum
// could wrap round. With length 10 and offset 8, a count of 4 is refused because only 2 bytes
// remain. The test of m_offset catches negative offsets that callers have already cast to size_t.
bool Symbol::fits(size_t offset, size_t count, size_t length) const
{
    return m_offset >= 0 && offset <= length && count <= length - offset;
}

// A width of 32 gets its own case because shifting a 32-bit number by 32 is undefined.
unsigned Symbol::fieldMask() const
{
    const int width = m_bitHi - m_bitLo + 1;
    if (width <= 0)
        return 0;
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
}

bool Symbol::isByteArray() const
{
    return m_order != 0 && m_sizeOf == 1 && !m_signed && !m_float;
}

// Forces a size outside 1 to 4 into that range, so that size calculations get a usable number. The
// readers and writers refuse such a size instead.
int Symbol::elementSize() const
{
    if (m_order != 0 && isByteArray())
        return 1;
    return m_sizeOf < 1 ? 1 : (m_sizeOf > 4 ? 4 : m_sizeOf);
}

// A dimension of 0 or less counts as 1. An array of 16 by 8 elements of two bytes occupies 256
// bytes.
long Symbol::pageBytes() const
{
    if (m_bitLo != -1)
        return 1;
    return static_cast<long>(std::max(1, m_shape[0])) * std::max(1, m_shape[1]) * elementSize();
}

// One signed byte gives -128..127 and one unsigned byte 0..255. A bit field gets the range of the
// whole number that holds it, so rawOfValue deals with bit fields before calling this.
bool Symbol::rawRange(double& lo, double& hi) const
{
    if (m_float)
    {
        lo = -double(std::numeric_limits<float>::max());
        hi = double(std::numeric_limits<float>::max());
        return true;
    }
    const int bitsCount = 8 * elementSize();
    if (m_signed)
    {
        lo = -std::ldexp(1.0, bitsCount - 1);
        hi = std::ldexp(1.0, bitsCount - 1) - 1;
    }
    else
    {
        lo = 0;
        hi = std::ldexp(1.0, bitsCount) - 1;
    }
    return true;
}

// With scale 0.5 and trans -40, raw 100 gives (100 - 40) * 0.5 = 30.
double Symbol::rawToValue(double raw) const
{
    if (hasTransformation())
        return evaluateWithX(m_exprFromRaw, raw);
    return (raw + m_trans) * m_scale;
}

// The inverse of the linear case above: 30 / 0.5 + 40 = 100. A scale of 0 gives infinity or NaN,
// both of which rawOfValue refuses.
double Symbol::valueToRaw(double value) const
{
    if (hasTransformation())
        return evaluateWithX(m_exprToRaw, value);
    return value / m_scale - m_trans;
}

// `raw` is written only on success and `why` only on refusal. Bit fields, linear conversions and
// formulas are handled in turn, from the cheapest to the one that may need a search.
bool Symbol::rawOfValue(double value, double& raw, wxString* why) const
{
    const auto refuse = [why](const wxString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (!std::isfinite(value))
        return refuse("the value is not a number");
    if (m_bitLo != -1)
    {
        // A field of three bits takes the whole numbers 0 to 7. Fractions are refused here,
        // whereas writeValue rounds them.
        const double top = std::ldexp(1.0, m_bitHi - m_bitLo + 1) - 1;
        if (value != std::floor(value) || value < 0 || value > top)
            return refuse(wxString::Format("option %g is none of 0..%g", value, top));
        raw = value;
        return true;
    }
    double lo = 0, hi = 0;
    rawRange(lo, hi);
    if (!hasTransformation())
    {
        const double converted = valueToRaw(value);
        if (m_float)
        {
            if (!std::isfinite(converted) || std::fabs(converted) > hi)
                return refuse(wxString::Format("value %g does not fit a float", value));
            raw = converted;
            return true;
        }
        // The range is tested after rounding. For an unsigned byte with scale 0.5 and trans -40,
        // value 30.2 is raw 100.4 and is taken as 100, while value 120 is raw 280 and is refused.
        const double rounded = std::round(converted);
        if (!std::isfinite(rounded) || rounded < lo || rounded > hi)
            return refuse(wxString::Format("value %g is raw %g, outside %g..%g", value, rounded, lo, hi));
        raw = rounded;
        return true;
    }
    // The to-raw formula is the description's word for the inverse, but nothing makes it one: its raw is
    // taken only when the from-raw formula gives the value back, as the windows would then show it.
    FormulaOfX formula;
    double converted = 0;
    const bool inverted = formula.evaluate(m_exprToRaw, value, converted);
    // A float raw is taken as the formula gives it, without rounding. The check through the
    // from-raw formula and the search below apply to integer types.
    if (m_float)
    {
        if (!inverted || std::fabs(converted) > hi)
            return refuse(wxString::Format("value %g converts to no raw number by %s", value, m_exprToRaw));
        raw = converted;
        return true;
    }
    formula.quiet();
    // Half a unit of the last shown digit, plus a small relative part for the rounding of large
    // doubles. Two digits allow about 0.005; negative digits count as none.
    const double tolerance =
        0.5 * std::pow(10.0, -std::max(0, m_digits)) + 1e-9 * std::max(1.0, std::fabs(value));
    const auto distance = [&](double candidate, double& apart) {
        double shown = 0;
        if (!formula.evaluate(m_exprFromRaw, candidate, shown))
            return false;
        apart = std::fabs(shown - value);
        return true;
    };
    const double rounded = std::round(converted);
    double apart = 0;
    if (inverted && rounded >= lo && rounded <= hi && distance(rounded, apart) && apart <= tolerance)
    {
        // Being within the tolerance is not enough if a neighbour fits better. With x * 0.01 and
        // no digits, raw 499 shows 4.99 for a wanted 5 and would pass, but 500 shows exactly 5, so
        // the full search decides.
        bool nearer = false;
        for (double next : {rounded - 1, rounded + 1})
        {
            double nextApart = 0;
            nearer = nearer || (next >= lo && next <= hi && distance(next, nextApart) && nextApart < apart);
        }
        if (!nearer)
        {
            raw = rounded;
            return true;
        }
    }
    // Types of one or two bytes are searched. For three or four bytes the to-raw formula was the
    // only chance, as going through every raw would take too long.
    if (hi - lo + 1 > MAX_SEARCHED_RAWS)
        return refuse(wxString::Format("value %g is not the value of the raw number %s gives for it", value,
                                       m_exprToRaw));
    // A formula that cannot be computed at the type's ends nor in its middle is taken as one that cannot be
    // computed at all: a search through every raw number of a 16-bit type, each a failed computation, took
    // about a second a value (a table of such cells, minutes).
    bool computes = false;
    for (double candidate : {lo, std::floor((lo + hi) / 2), hi})
    {
        double shown = 0;
        computes = computes || (formula.evaluate(m_exprFromRaw, candidate, shown) && std::isfinite(shown));
    }
    if (!computes)
        return refuse(wxString::Format("no raw number %g..%g has a value by %s", lo, hi, m_exprFromRaw));
    // Far beyond every value the differences round to one number: the value shown nearer is then the one
    // on the side of the wanted value.
    const auto nearerShown = [value](double shown, double other) {
        const double a = std::fabs(shown - value), b = std::fabs(other - value);
        if (a != b)
            return a < b;
        // For a wanted 1e300, shown values 3 and 7 are equally far away in double arithmetic; this
        // picks 7. Where neither value is preferred the result is false, so the search keeps the
        // lower raw.
        if (shown < value && other < value)
            return shown > other;
        if (shown > value && other > value)
            return shown < other;
        return false;
    };
    bool found = false;
    double best = 0, bestShown = 0;
    // Raws for which the formula fails, such as 0 in 1 / x, are skipped and do not end the search.
    for (double candidate = lo; candidate <= hi; ++candidate)
    {
        double shown = 0;
        if (!formula.evaluate(m_exprFromRaw, candidate, shown) || !std::isfinite(shown))
            continue;
        if (!found || nearerShown(shown, bestShown))
        {
            best = candidate;
            bestShown = shown;
            found = true;
        }
    }
    if (!found)
        return refuse(wxString::Format("no raw number %g..%g has a value by %s", lo, hi, m_exprFromRaw));
    // The nearest raw still has to show the wanted value to the symbol's digits; otherwise it only
    // serves the message.
    if (std::fabs(bestShown - value) <= tolerance)
    {
        raw = best;
        return true;
    }
    const double nearest = bestShown;
    return refuse(
        wxString::Format("value %g is the value of no raw number %g..%g (the nearest, raw %g, is %g)", value,
                         lo, hi, best, nearest));
}

bool Symbol::readRaw(const unsigned char* bytes, size_t length, double& raw) const
{
    return readRawAt(bytes, length, size_t(m_offset), raw);
}

// Takes the offset as a parameter so that scalars and array elements share the decoding. The size
// is checked before any byte is touched.
bool Symbol::readRawAt(const unsigned char* bytes, size_t length, size_t offset, double& raw) const
{
    if (m_sizeOf < 1 || m_sizeOf > 4 || !fits(offset, size_t(m_sizeOf), length))
        return false;
    const unsigned char* at = bytes + offset;
    if (m_float)
    {
        if (m_sizeOf != 4)
            return false;
        // The bits are assembled as an integer first, which makes the result independent of the
        // machine's byte order, and memcpy then reinterprets them: 0x3F800000 becomes 1.0.
        const uint32_t bits = readBigEndian(at, 4);
        float single;
        std::memcpy(&single, &bits, sizeof single);
        raw = single;
        return true;
    }
    const uint32_t number = readBigEndian(at, m_sizeOf);
    if (m_signed)
    {
        // Moves the number's sign bit to bit 31 and shifts back, which copies the sign downwards.
        // For one byte the shift is 24, and 0xFE becomes -2.
        const int shift = 32 - 8 * m_sizeOf;
        raw = double(int32_t(number << shift) >> shift);
    }
    else
    {
        raw = double(number);
    }
    return true;
}

// `value` is written only on success. The order of the tests matters: expressions go first as they
// have no bytes, then bit fields, arrays and scalars.
bool Symbol::readValue(const unsigned char* bytes, size_t length, double& value, int element) const
{
    if (!m_expr.empty())
        return false;
    if (m_bitLo != -1)
    {
        if (m_sizeOf < 1 || m_sizeOf > 4 || !fits(size_t(m_offset), size_t(m_sizeOf), length))
            return false;
        // The field is cut out of the whole number of m_sizeOf bytes. For bits 2 to 4 of the byte
        // 0x54, 84 >> 2 is 21 and 21 & 7 gives 5.
        const uint32_t number = readBigEndian(bytes + m_offset, m_sizeOf);
        value = double((m_bitLo >= 32 ? 0 : number >> m_bitLo) & fieldMask());
        return true;
    }
    if (m_order != 0)
    {
        // The product is made in long long so that large dimensions do not overflow an int.
        // Negative elements are refused before the casts to size_t below.
        const long long count = (long long)m_shape[0] * m_shape[1];
        if (element < 0 || element >= count || m_offset < 0)
            return false;
        if (isByteArray())
        {
            if (!fits(size_t(m_offset) + element, 1, length))
                return false;
            value = rawToValue(bytes[m_offset + element]);
            return true;
        }
        double raw = 0;
        // Elements lie one after another: element 3 of a two-byte array at offset 100 starts at
        // 106.
        if (!readRawAt(bytes, length, size_t(m_offset) + size_t(element) * size_t(m_sizeOf), raw))
            return false;
        value = rawToValue(raw);
        return true;
    }
    double raw = 0;
    if (!readRaw(bytes, length, raw))
        return false;
    value = rawToValue(raw);
    return true;
}

// On false no byte has been changed, because the checks come before the store on each path.
bool Symbol::writeValue(double value, unsigned char* bytes, size_t length, int element) const
{
    if (!m_expr.empty() || m_sizeOf < 1 || m_sizeOf > 4)
        return false;
    if (m_bitLo != -1)
    {
        if (!fits(size_t(m_offset), size_t(m_sizeOf), length) || m_bitLo >= 32)
            return false;
        const uint32_t mask = fieldMask();
        // Adding 0.5 and truncating rounds to the nearest option. A result outside 0..mask, or
        // NaN, is stored as all ones, so 9 in a field of three bits becomes 7.
        const double rounded = std::trunc(value + 0.5);
        uint32_t v = (rounded < 0 || rounded > mask || std::isnan(rounded)) ? mask : uint32_t(rounded);
        unsigned char* at = bytes + m_offset;
        uint32_t number = readBigEndian(at, m_sizeOf);
        // Clears only the field's own bits, so the neighbours sharing the number survive. Writing
        // 2 to bits 2 to 4 of 0x54 leaves 0x40, then adds 8, giving 0x48.
        number = (number & ~(mask << m_bitLo)) | (v << m_bitLo);
        writeBigEndian(number, at, m_sizeOf);
        return true;
    }
    // NaN has no place in any range and is refused here. Infinity goes on and ends at a limit for
    // integer types.
    const double raw = valueToRaw(value);
    if (std::isnan(raw))
        return false;
    if (m_order != 0 && !isByteArray())
    {
        const long long count = (long long)m_shape[0] * m_shape[1];
        if (element < 0 || element >= count || m_offset < 0)
            return false;
        return writeRawAt(raw, bytes, length, size_t(m_offset) + size_t(element) * size_t(m_sizeOf));
    }
    if (m_order != 0)
    {
        const long long count = (long long)m_shape[0] * m_shape[1];
        if (element < 0 || element >= count || m_offset < 0 || !fits(size_t(m_offset) + element, 1, length))
            return false;
        unsigned char byte;
        // The limits are tested on the rounded-up raw, before the cast to a byte: 255.2 rounds up
        // to 256 and is stored as 255, while 254.3 passes and is stored as 254.
        if (std::ceil(raw) > 255)
            byte = 255;
        else if (std::ceil(raw) < 0)
            byte = 0;
        else
            byte = static_cast<unsigned char>(std::min(255.0, std::trunc(raw + 0.5)));
        bytes[m_offset + element] = byte;
        return true;
    }
    return writeRawAt(raw, bytes, length, size_t(m_offset));
}

// Relies on writeValue having checked that m_sizeOf is 1 to 4 and that raw is not NaN.
bool Symbol::writeRawAt(double raw, unsigned char* bytes, size_t length, size_t offset) const
{
    if (!fits(offset, size_t(m_sizeOf), length))
        return false;
    unsigned char* at = bytes + offset;
    if (m_float)
    {
        if (m_sizeOf != 4)
            return false;
        const float single = float(raw);
        uint32_t bits;
        std::memcpy(&bits, &single, sizeof bits);
        writeBigEndian(bits, at, 4);
        return true;
    }
    const int bitsCount = 8 * m_sizeOf;
    if (m_signed)
    {
        // Out-of-range values are held at the type's limits: wrapping would turn a large value into
        // one of the opposite sign.
        const double lo = -std::ldexp(1.0, bitsCount - 1);
        const double hi = std::ldexp(1.0, bitsCount - 1) - 1;
        // Rounds halves away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3.
        double rounded = std::trunc(raw < 0 ? raw - 0.5 : raw + 0.5);
        rounded = std::max(lo, std::min(hi, rounded));
        writeBigEndian(uint32_t(int64_t(rounded)), at, m_sizeOf);
        return true;
    }
    // The raw is limited before the cast, since converting a double beyond the range of uint32_t
    // is undefined. For one byte, 300 is stored as 255 and -5 as 0.
    const double maxRaw = std::ldexp(1.0, bitsCount) - 1;
    double stored;
    if (raw < 0)
        stored = 0;
    else if (std::floor(raw + 0.5) > maxRaw)
        stored = maxRaw;
    else
        stored = std::trunc(raw + 0.5);
    writeBigEndian(uint32_t(stored), at, m_sizeOf);
    return true;
}
