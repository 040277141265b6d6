// The configuration image over 32 pages of 512 bytes.
#include "data/STDataModel.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "common/Logger.h"
#include "common/Math.h"
#include "data/STDataIO.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Holds the ECU's configuration as raw bytes and turns them into engineering values and back,
// guided by Symbol descriptions. Reads go from a symbol to its page bytes, then through a bit
// mask, a scale and offset, or a formula; the setters run the same path backwards. Byte changes
// from the setters and from incoming packets meet in setRawData(), whose source argument decides
// whether a position becomes dirty or settled. The dirty sets it keeps drive writeAllDirty() and
// readAllDirty(). Formulas may name other symbols, so evaluation can re-enter the model, bounded
// by a depth counter.
wxIMPLEMENT_ABSTRACT_CLASS(STDataModelBase, wxObject);

namespace {
// Bounds how far evaluateExpression() may re-enter itself, so formulas that refer to each other in
// a circle end in a logged failure and not in a stack overflow.
constexpr int MAX_EVAL_DEPTH = 64;
// Returned by getViewerData() for a name that is not in the table; getViewerDataByIndex() answers
// 0 in the same case.
constexpr double UNKNOWN_VIEWER_VALUE = -100000000.0;

bool isArray(const Symbol& s)
{
    return s.m_order != 0;
}

// -1 marks the absence of a bit field. Other negative positions still count as one here, so
// getBits() and setBitSymbol() check the range again before shifting.
bool hasBits(const Symbol& s)
{
    return s.m_bitLo != -1;
}

// Arrays and bit fields take precedence over a formula, so a symbol with both a bit range and an
// expression still owns bytes.
bool isComputed(const Symbol& s)
{
    return !isArray(s) && !hasBits(s) && !s.m_expr.empty();
}

// One formula in either direction is enough to replace scale and offset for both reading and
// writing.
bool hasTransformation(const Symbol& s)
{
    return !s.m_exprFromRaw.empty() || !s.m_exprToRaw.empty();
}

/// The raw number's byte count; a description with another size is read as the nearest legal one.
int byteSize(const Symbol& s)
{
    return s.m_sizeOf < 1 ? 1 : (s.m_sizeOf > 4 ? 4 : s.m_sizeOf);
}

// Cells lie row by row and m_shape[0] is the column count: with 16 columns, row 2, column 3 is
// element 35. For a scalar, row and column are ignored.
unsigned elementIndex(const Symbol& s, unsigned row, unsigned col)
{
    return isArray(s) ? col + row * static_cast<unsigned>(s.m_shape[0]) : 0;
}

/// Number of bytes a symbol occupies in its page.
long symbolByteCount(const Symbol& s)
{
    if (isArray(s))
        return static_cast<long>(s.m_shape[0]) * s.m_shape[1] * s.elementSize();
    if (isComputed(s))
        return 0;
    return byteSize(s);
}

// The mask is not shifted to its position: bits 4 to 6 give width 3 and mask 7. A reversed range
// gives 0, so such a field reads as 0.
uint64_t bitMask(const Symbol& s)
{
    const int width = s.m_bitHi - s.m_bitLo + 1;
    if (width <= 0)
        return 0;
    if (width >= 32)
        return 0xFFFFFFFFu;
    return (uint64_t(1) << width) - 1;
}

/// A double taken to an integer the way a C cast does, but defined for every input.
int64_t truncateToInt64(double value)
{
    // Casting NaN, an infinity or a number beyond the target type is undefined in C++, so these
    // cases are settled before the cast.
    if (!std::isfinite(value))
        return 0;
    // The threshold lies slightly below 2^63 (about 9.223e18), which keeps whatever passes it
    // inside int64_t.
    if (value >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}
} // namespace

wxString getSourceAsString(int source)
{
    switch (source)
    {
    case USER:
        return "USER";
    case USER_FORCE_WRITE:
        return "USER_FORCE_WRITE";
    case ECU:
        return "ECU";
    default:
        return "ERROR - UNKNOWN MODEL SOURCE";
    }
}

// Adding the same position twice has no further effect, since each page keeps a set of offsets.
void ModelFilter::add(unsigned page, unsigned offset)
{
    m_positions[static_cast<int>(page)].insert(static_cast<int>(offset));
}

void ModelFilter::remove(unsigned page, unsigned offset)
{
    auto it = m_positions.find(static_cast<int>(page));
    if (it == m_positions.end())
        return;
    it->second.erase(static_cast<int>(offset));
    // A page without offsets is dropped, so the map holds no empty sets after a removal.
    if (it->second.empty())
        m_positions.erase(it);
}

void ModelFilter::clearPage(unsigned page)
{
    m_positions.erase(static_cast<int>(page));
}

bool ModelFilter::isFiltered(unsigned page, unsigned offset) const
{
    // Looks up with find() because operator[] would insert an empty set for each page asked about,
    // and is not available in a const method.
    auto it = m_positions.find(static_cast<int>(page));
    return it != m_positions.end() && it->second.find(static_cast<int>(offset)) != it->second.end();
}

STDataModelSerial::STDataModelSerial(const SymbolTable& table, const VEZADescriptor* descriptor)
    : m_symbolTable(table), m_descriptor(descriptor)
{
    // transform() and toRaw() put their input into m_variables as x, so this parser has to resolve
    // names there and not in the model.
    m_parser.setVariableData(&m_variables);
}

STDataModelSerial::STDataModelSerial(const STDataModelSerial& other)
    : STDataModelBase(), m_pages(other.m_pages), m_dirtyPages(other.m_dirtyPages),
      m_dirtyOffsets(other.m_dirtyOffsets), m_symbolTable(other.m_symbolTable),
      m_descriptor(other.m_descriptor)
{
    // The parser and its variables are not copied. The new parser must be bound to this object's
    // own variables, or a transformation in the copy would not see the x it has just set.
    m_parser.setVariableData(&m_variables);
}

STDataModelSerial::~STDataModelSerial() = default;

const Symbol* STDataModelSerial::findSymbol(const wxString& name) const
{
    auto it = m_symbolTable.find(name);
    return it == m_symbolTable.end() ? nullptr : it->second;
}

bool STDataModelSerial::isPageValid(int page) const
{
    // The cast turns a negative page into a huge number, so one comparison rejects both ends: -1
    // becomes 4294967295.
    return static_cast<unsigned>(page) < PAGE_COUNT;
}

// A page is listed in m_dirtyPages exactly while its offset set is non-empty; setRawData() and
// clear() keep the two in step.
bool STDataModelSerial::isPageDirty(int page) const
{
    return m_dirtyPages.find(page) != m_dirtyPages.end();
}

bool STDataModelSerial::isDataDirty(int page, int offset) const
{
    // The page indexes an array and must be checked first; an offset outside the page is merely
    // not found in the set.
    if (!isPageValid(page))
        return false;
    const IntSet& set = m_dirtyOffsets[page];
    return set.find(offset) != set.end();
}

// Stores one byte and updates the dirty marks according to its source. Positions outside the image
// are dropped silently, so callers may run past a page's end without harming other memory.
void STDataModelSerial::setRawData(unsigned char value, int page, int offset, int source)
{
    if (!isPageValid(page) || static_cast<unsigned>(offset) >= PAGE_SIZE)
        return;
    unsigned char& held = m_pages[page][offset];
    switch (source)
    {
    case USER:
        // The comparison is with the byte held now, not with the one last received from the ECU.
        // Editing 5 to 7 and back to 5 therefore leaves the position dirty until an ECU byte
        // arrives.
        if (held == value)
            return;
        held = value;
        m_dirtyOffsets[page].insert(offset);
        m_dirtyPages.insert(page);
        break;
    // Marks the position dirty even when the byte is unchanged, so it is sent by the next
    // writeAllDirty().
    case USER_FORCE_WRITE:
        held = value;
        m_dirtyOffsets[page].insert(offset);
        m_dirtyPages.insert(page);
        break;
    case ECU:
        held = value;
        // The ECU's byte settles the position whether or not it equals the edit.
        if (isPageDirty(page))
        {
            m_dirtyOffsets[page].erase(offset);
            // The page leaves the list together with its last dirty offset; otherwise
            // isPageDirty() would report a page with nothing left to send.
            if (m_dirtyOffsets[page].empty())
                m_dirtyPages.erase(page);
        }
        break;
    default:
        break;
    }
}

// Sets the single byte at the symbol's offset without any scaling; an unknown name is ignored.
void STDataModelSerial::setRawData(const wxString& name, unsigned char value)
{
    if (const Symbol* symbol = findSymbol(name))
        setRawData(value, symbol->m_pageNo, symbol->m_offset, USER);
}

// Copies raw bytes cell by cell from the symbol's first byte on and marks each one dirty, changed
// or not. A computed symbol has a byte count of 0, so nothing is written for it.
void STDataModelSerial::setRawData(const Symbol& symbol, QuorMatrix<unsigned char>* values)
{
    if (!values)
        return;
    const long cells = static_cast<long>(values->getRowCount()) * values->getColCount();
    // A matrix larger than the symbol must not spill into the neighbouring symbols' bytes.
    const long count = std::min(cells, symbolByteCount(symbol));
    for (long i = 0; i < count; ++i)
        setRawData(values->get(static_cast<unsigned>(i)), symbol.m_pageNo,
                   symbol.m_offset + static_cast<int>(i), USER_FORCE_WRITE);
}

// An invalid position is logged and read as 0, which the caller cannot tell from a stored 0. The
// overload taking a Symbol returns the same 0 without logging.
unsigned char STDataModelSerial::getRawData(int page, int offset) const
{
    if (!isPageValid(page))
    {
        Logger::logf(LOG_ERROR, "-----STDataModelSerial::getRawData() - invalid page ( %d )", page);
        return 0;
    }
    if (static_cast<unsigned>(offset) >= PAGE_SIZE)
    {
        Logger::logf(LOG_ERROR, "-----STDataModelSerial::getRawData() - invalid offset ( %d )", offset);
        return 0;
    }
    return m_pages[page][offset];
}

unsigned char STDataModelSerial::getRawData(const Symbol& symbol) const
{
    if (!isPageValid(symbol.m_pageNo) || static_cast<unsigned>(symbol.m_offset) >= PAGE_SIZE)
        return 0;
    return m_pages[symbol.m_pageNo][symbol.m_offset];
}

unsigned char STDataModelSerial::getRawData(const wxString& name)
{
    const Symbol* symbol = findSymbol(name);
    return symbol ? getRawData(*symbol) : 0;
}

// Gives direct access to the page, or null for an invalid one. Bytes changed through the pointer
// bypass setRawData() and so leave the dirty marks as they were.
unsigned char* STDataModelSerial::getRawBuffer(int page)
{
    return isPageValid(page) ? m_pages[page].data() : nullptr;
}

// Collects up to four bytes, most significant first, so 0x01 0x2C reads as 300. The size must not
// exceed 4, the length of the local buffer. Bytes beyond the page count as 0.
unsigned int STDataModelSerial::readNumber(int page, int offset, int size) const
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    for (int i = 0; i < size; ++i)
    {
        const int at = offset + i;
        if (isPageValid(page) && static_cast<unsigned>(at) < PAGE_SIZE)
            bytes[i] = m_pages[page][at];
    }
    return Math::getNumber(bytes, static_cast<unsigned char>(size));
}

// Floats are kept most significant byte first, like every other number of the image and the bytes the
// writers produce, so that a stored float reads back as itself.
double STDataModelSerial::readScalarRaw(const Symbol& symbol) const
{
    return readRawAt(symbol, symbol.m_offset);
}

double STDataModelSerial::readRawAt(const Symbol& symbol, int offset) const
{
    const int size = byteSize(symbol);
    // A float takes four bytes whatever size the symbol states. The bit pattern is moved with
    // memcpy because reading it through a float pointer would break the aliasing rules.
    if (symbol.m_float)
    {
        const uint32_t bits = readNumber(symbol.m_pageNo, offset, 4);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    const unsigned int number = readNumber(symbol.m_pageNo, offset, size);
    if (symbol.m_signed)
    {
        // Moves the number's top bit up to bit 31 and back so that the sign is extended. One byte
        // 0xF0 is shifted by 24 to 0xF0000000 and comes back as -16.
        const int shift = 32 - 8 * size;
        return static_cast<int32_t>(number << shift) >> shift;
    }
    return number;
}

unsigned int STDataModelSerial::getBits(const Symbol& symbol) const
{
    const unsigned int number = readNumber(symbol.m_pageNo, symbol.m_offset, byteSize(symbol));
    // Shifting a 32-bit number by a negative count or by more than 31 is undefined, so such a
    // description reads as 0.
    if (symbol.m_bitLo < 0 || symbol.m_bitLo > 31)
        return 0;
    // With byte 0x5A and bits 4 to 6, the shift gives 5 and the mask 7 leaves 5.
    return static_cast<unsigned int>((number >> symbol.m_bitLo) & bitMask(symbol));
}

// Drops the success flag; callers that must tell a failed formula from a real result use the
// overload with the output argument.
double STDataModelSerial::evaluateExpression(const wxString& formula)
{
    double value = 0;
    evaluateExpression(formula, value);
    return value;
}

// Evaluates a formula whose variables are symbols of this model. A variable that is itself
// computed comes back here through getValue(), which raises m_evalDepth by one for each level.
bool STDataModelSerial::evaluateExpression(const wxString& formula, double& value)
{
    value = 0;
    if (m_evalDepth >= MAX_EVAL_DEPTH)
    {
        Logger::log(LOG_ERROR, "STDataModelSerial - computed symbols nest too deep (circular?): " + formula);
        return false;
    }
    ++m_evalDepth;
    // Each level gets its own parser, so a nested evaluation cannot disturb the state of the one
    // that is waiting for it.
    RPNParser parser;
    parser.setVariableData(this);
    const bool computed = parser.calculate(formula, value);
    --m_evalDepth;
    return computed;
}

// Sets x to the raw number and runs the symbol's from-raw formula. Because x is shared with
// toRaw(), it has to be set before each calculation.
bool STDataModelSerial::transform(const Symbol& symbol, double raw, double& value)
{
    value = 0;
    m_variables.addValue("x", raw);
    return m_parser.calculate(symbol.m_exprFromRaw, value);
}

double STDataModelSerial::getViewerDataByIndex(const Symbol& symbol, unsigned index)
{
    double value = 0;
    getViewerValue(symbol, index, value);
    return value;
}

// Computes the displayed value and reports whether it is usable. The order of the cases matters:
// array, bit field, formula, transformation, then plain scaling. setModelData() tests arrays, bits
// and formulas in the same order, so that a symbol is written in the form in which it is read.
bool STDataModelSerial::getViewerValue(const Symbol& symbol, unsigned index, double& value)
{
    value = 0;
    // A formula needs no bytes of its own, so an invalid page is acceptable only when there is an
    // expression.
    if (!isPageValid(symbol.m_pageNo) && symbol.m_expr.empty())
        return false;
    bool computed = true;
    if (isArray(symbol))
    {
        // A U08 element is its byte; other types are read as a scalar of the type at the element's bytes.
        const double raw =
            symbol.isByteArray()
                ? getRawData(symbol.m_pageNo, symbol.m_offset + static_cast<int>(index))
                : readRawAt(symbol, symbol.m_offset + static_cast<int>(index) * symbol.elementSize());
        // The offset is added before scaling: raw 100 with m_trans -40 and m_scale 0.5 gives 30.
        // toRaw() undoes it as 30 / 0.5 + 40 = 100.
        if (!hasTransformation(symbol))
            value = symbol.m_scale * (raw + symbol.m_trans);
        else
            computed = transform(symbol, raw, value);
    }
    else if (hasBits(symbol))
        value = getBits(symbol);
    else if (!symbol.m_expr.empty())
        computed = evaluateExpression(symbol.m_expr, value);
    else if (hasTransformation(symbol))
        computed = transform(symbol, readScalarRaw(symbol), value);
    else
        value = symbol.m_scale * (readScalarRaw(symbol) + symbol.m_trans);
    // A formula can finish and still yield infinity or NaN; that counts as a failure, though the
    // number remains in the output argument.
    return computed && std::isfinite(value);
}

double STDataModelSerial::getViewerData(const Symbol& symbol, unsigned row, unsigned col)
{
    return getViewerDataByIndex(symbol, elementIndex(symbol, row, col));
}

double STDataModelSerial::getViewerData(const wxString& name, unsigned row, unsigned col)
{
    const Symbol* symbol = findSymbol(name);
    return symbol ? getViewerData(*symbol, row, col) : UNKNOWN_VIEWER_VALUE;
}

double STDataModelSerial::getViewerDataByIndex(const wxString& name, unsigned index)
{
    const Symbol* symbol = findSymbol(name);
    return symbol ? getViewerDataByIndex(*symbol, index) : 0;
}

// Supplies the value of one symbol by name, for example to the write formulas in
// setExpressionSymbol(). An unknown name, or an array without bits or a formula, returns false and
// leaves the output untouched.
bool STDataModelSerial::getValue(const wxString& name, double* out, IntSet* dirty)
{
    const Symbol* symbol = findSymbol(name);
    if (!symbol)
        return false;
    if (hasBits(*symbol))
        *out = getBits(*symbol);
    else if (!symbol->m_expr.empty())
        *out = evaluateExpression(symbol->m_expr);
    else if (isArray(*symbol))
        return false;
    else
    {
        *out = (readScalarRaw(*symbol) + symbol->m_trans) * symbol->m_scale;
        if (dirty)
        {
            if (isDataDirty(symbol->m_pageNo, symbol->m_offset))
                dirty->insert(symbol->m_offset);
            else
                dirty->clear();
        }
    }
    return true;
}

// Fills the matrix with displayed values, one row per m_shape[1]. For a known symbol that is no
// array it returns true without touching the matrix.
bool STDataModelSerial::getValue(const wxString& name, QuorMatrix<double>& out)
{
    const Symbol* symbol = findSymbol(name);
    if (!symbol)
        return false;
    if (!isArray(*symbol))
        return true;
    const int rows = symbol->m_shape[1];
    const int cols = symbol->m_shape[0];
    // Negative dimensions are raised to 0 first, as the cast to unsigned would turn them into huge
    // sizes.
    out.init(static_cast<unsigned>(std::max(rows, 0)), static_cast<unsigned>(std::max(cols, 0)), 0.0);
    // The loops are limited by the size the matrix really has after init(), not just by the size
    // requested.
    const int maxRows = std::min(rows, static_cast<int>(out.getRowCount()));
    const int maxCols = std::min(cols, static_cast<int>(out.getColCount()));
    for (int r = 0; r < maxRows; ++r)
        for (int c = 0; c < maxCols; ++c)
            out.set(r, c, getViewerData(*symbol, r, c));
    return true;
}

// Reads single bytes row by row and scales them without a symbol. With offset 10 and 4 columns,
// row 2, column 1 is the byte at 10 + 2 * 4 + 1 = 19.
QuorMatrix<double> STDataModelSerial::getValue(int page, int offset, int rows, int cols, double scale,
                                               double trans)
{
    QuorMatrix<double> matrix(static_cast<unsigned>(std::max(rows, 0)),
                              static_cast<unsigned>(std::max(cols, 0)), 0.0);
    for (int r = 0; r < static_cast<int>(matrix.getRowCount()); ++r)
        for (int c = 0; c < static_cast<int>(matrix.getColCount()); ++c)
            matrix.set(r, c, scale * (trans + getRawData(page, offset + r * cols + c)));
    return matrix;
}

QuorMatrix<unsigned char> STDataModelSerial::getRawValue(int page, int offset, int rows, int cols)
{
    QuorMatrix<unsigned char> matrix(static_cast<unsigned>(std::max(rows, 0)),
                                     static_cast<unsigned>(std::max(cols, 0)), 0);
    for (int r = 0; r < static_cast<int>(matrix.getRowCount()); ++r)
        for (int c = 0; c < static_cast<int>(matrix.getColCount()); ++c)
            matrix.set(r, c, getRawData(page, offset + r * cols + c));
    return matrix;
}

// Inverse of the scaling or transformation in getViewerValue(). The result is neither rounded nor
// limited; the setters do that for their storage type.
double STDataModelSerial::toRaw(const Symbol& symbol, double value)
{
    if (hasTransformation(symbol))
    {
        m_variables.addValue("x", value);
        return m_parser.calculate(symbol.m_exprToRaw);
    }
    return value / symbol.m_scale - symbol.m_trans;
}

void STDataModelSerial::setModelData(const Symbol& symbol, unsigned row, unsigned col, double value)
{
    if (isArray(symbol))
        setArraySymbol(symbol, row, col, value);
    else if (hasBits(symbol))
        setBitSymbol(symbol, value);
    else if (symbol.m_expr.empty())
        setScalarSymbol(symbol, value);
    else
        setExpressionSymbol(symbol, value);
}

void STDataModelSerial::setArraySymbol(const Symbol& symbol, unsigned row, unsigned col, double value)
{
    const double raw = toRaw(symbol, value);
    if (!symbol.isByteArray())
    {
        // Every byte of the element, most significant first; a value beyond the type is held at its
        // limit, as a wrapped one would turn a large correction into one of the opposite sign.
        double lo = 0, hi = 0;
        symbol.rawRange(lo, hi);
        const int offset =
            symbol.m_offset + static_cast<int>(elementIndex(symbol, row, col)) * symbol.elementSize();
        if (symbol.m_float)
        {
            // The value is limited before the cast because converting a double beyond float's
            // range is undefined; a non-finite input is stored as 0.
            const float single =
                static_cast<float>(std::isfinite(raw) ? std::max(lo, std::min(hi, raw)) : 0.0);
            uint32_t bits;
            std::memcpy(&bits, &single, sizeof bits);
            storeNumber(symbol, bits, offset);
            return;
        }
        // Adding or subtracting a half before truncation rounds halves away from zero: 2.5 becomes
        // 3, and -2.5 becomes -3 for a signed type.
        double rounded =
            std::isfinite(raw) ? std::trunc(raw < 0 && symbol.m_signed ? raw - 0.5 : raw + 0.5) : 0.0;
        rounded = std::max(lo, std::min(hi, rounded));
        // Going through int64_t keeps a negative number's two's complement bits: -2 becomes
        // 0xFFFFFFFE, of which storeNumber() takes the low bytes.
        storeNumber(symbol, static_cast<unsigned int>(static_cast<int64_t>(rounded)), offset);
        return;
    }
    unsigned char byte;
    // Both limits are tested before the cast to a byte. 255.2 has the ceiling 256 and is held at
    // 255; -1 gives 0; NaN fails both comparisons and is caught by the isfinite test.
    if (std::ceil(raw) > 255)
        byte = 255;
    else if (std::ceil(raw) < 0 || !std::isfinite(raw))
        byte = 0;
    else
    {
        const double half = raw + 0.5;
        byte = std::floor(half) > 255 ? 255 : static_cast<unsigned char>(half);
    }
    setRawData(byte, symbol.m_pageNo, symbol.m_offset + static_cast<int>(elementIndex(symbol, row, col)),
               USER);
}

// Splits the number most significant byte first: 300 in two bytes becomes 0x01, 0x2C. Each byte is
// stored as a USER edit, so changing 300 to 301 newly marks just the second byte.
void STDataModelSerial::storeNumber(const Symbol& symbol, unsigned int number, int offset)
{
    const int size = symbol.m_float ? 4 : byteSize(symbol);
    for (int i = 0; i < size; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(number >> (8 * (size - 1 - i)));
        setRawData(byte, symbol.m_pageNo, offset + i, USER);
    }
}

// Rounds a raw number to the symbol's storage type and stores it at the symbol's offset. Scaling
// must already have been undone by the caller.
void STDataModelSerial::setScalarRaw(const Symbol& symbol, double raw)
{
    const int size = byteSize(symbol);
    unsigned int number;
    if (symbol.m_float)
    {
        const float single = static_cast<float>(raw);
        uint32_t bits;
        std::memcpy(&bits, &single, sizeof bits);
        number = bits;
    }
    else if (symbol.m_signed)
        number = static_cast<unsigned int>(truncateToInt64(raw < 0 ? raw - 0.5 : raw + 0.5));
    else
    {
        // The largest unsigned number for the size, for example 65535 for two bytes. The
        // comparison is made in double, before the cast, so larger input ends at this limit.
        const double max = std::ldexp(1.0, 8 * size) - 1;
        // Written as a negated comparison so that NaN, for which every comparison is false,
        // becomes 0 along with the negative numbers.
        if (!(raw >= 0))
            raw = 0;
        number = std::floor(raw + 0.5) > max ? static_cast<unsigned int>(max)
                                             : static_cast<unsigned int>(raw + 0.5);
    }
    storeNumber(symbol, number, symbol.m_offset);
}

void STDataModelSerial::setScalarSymbol(const Symbol& symbol, double value)
{
    setScalarRaw(symbol, toRaw(symbol, value));
}

// Undoes scale and offset without consulting the transformation formulas. A null symbol is
// ignored, so the overload by name can pass on the result of findSymbol() unchecked.
void STDataModelSerial::setScalarValue(const Symbol* symbol, double value)
{
    if (symbol)
        setScalarRaw(*symbol, value / symbol->m_scale - symbol->m_trans);
}

void STDataModelSerial::setScalarValue(const wxString& name, double value)
{
    setScalarValue(findSymbol(name), value);
}

// Replaces the field inside its number and keeps the surrounding bits. With byte 0x5A and bits 4
// to 6, value 2 gives 0x0A | 0x20 = 0x2A; value 9 is limited to 7 and gives 0x7A.
void STDataModelSerial::setBitSymbol(const Symbol& symbol, double value)
{
    if (symbol.m_bitLo < 0 || symbol.m_bitLo > 31)
        return;
    const unsigned int number = readNumber(symbol.m_pageNo, symbol.m_offset, byteSize(symbol));
    const uint64_t mask = bitMask(symbol);
    const double half = value + 0.5;
    // A negative value is taken as a huge unsigned number, so it, too, ends up as the mask.
    uint64_t v = (half >= 0 && half < 4294967296.0) ? static_cast<uint64_t>(half) : mask;
    if (v > mask)
        v = mask;
    // The arithmetic is 64 bits wide because a mask of up to 32 bits, shifted by up to 31, would
    // not fit in 32.
    const uint64_t updated = (number & ~(mask << symbol.m_bitLo)) | (v << symbol.m_bitLo);
    const int size = byteSize(symbol);
    for (int i = 0; i < size; ++i)
        setRawData(static_cast<unsigned char>(updated >> (8 * (size - 1 - i))), symbol.m_pageNo,
                   symbol.m_offset + i, USER);
}

// A computed symbol has no bytes, so the entered value is put through its write formula and the
// result is stored in the target symbol. Without both a formula and a target the symbol is
// read-only, and the call does nothing.
void STDataModelSerial::setExpressionSymbol(const Symbol& symbol, double value)
{
    if (symbol.m_writeExpr.empty() || symbol.m_writeTarget.empty())
        return;
    VariableDataDH table;
    RPNParser names;
    const StringHashSet variables = names.getVariables(symbol.m_writeExpr);
    for (const wxString& name : variables)
    {
        // The symbol's own name must stand for the value being entered, which is added after the
        // loop, and not for what the symbol currently reads.
        if (name == symbol.getName())
            continue;
        double current = 0;
        // A variable that cannot be read takes part in the formula as 0.
        if (!getValue(name, &current, nullptr))
            current = 0;
        table.addValue(name, current);
    }
    table.addValue(symbol.getName(), value);
    RPNParser parser;
    parser.setVariableData(&table);
    setScalarValue(symbol.m_writeTarget, parser.calculate(symbol.m_writeExpr));
}

// Sends the bytes the model holds now, so setModelData() has to come first for a new value to go
// out. The dirty marks are left alone; they are cleared when the ECU's bytes are stored.
void STDataModelSerial::writeViewerData(const Symbol& symbol, STDataIOBase* io, unsigned row, unsigned col)
{
    if (!io || !isPageValid(symbol.m_pageNo))
        return;
    if (isArray(symbol))
    {
        // Every byte of the element goes, so the ECU never holds half of a 16-bit value.
        const int size = symbol.elementSize();
        const int offset = symbol.m_offset + static_cast<int>(elementIndex(symbol, row, col)) * size;
        for (int i = 0; i < size; ++i)
            io->write(symbol.m_pageNo, offset + i, getRawData(symbol.m_pageNo, offset + i));
        return;
    }
    if (isComputed(symbol))
        return;
    // For a bit field the whole number containing it is sent, neighbouring bits included.
    const int size = byteSize(symbol);
    for (int i = 0; i < size; ++i)
        io->write(symbol.m_pageNo, symbol.m_offset + i, getRawData(symbol.m_pageNo, symbol.m_offset + i));
}

// Shared check for getRawModelData() and setRawModelData(): returns the page offset of an element,
// or -1 after logging the reason under the caller's name.
int STDataModelSerial::rawElementOffset(const Symbol& symbol, unsigned row, unsigned col,
                                        const char* caller) const
{
    auto refuse = [&](const wxString& why) {
        Logger::log(LOG_ERROR,
                    wxString("STDataModelSerial::") + caller + "() - " + symbol.getName() + ": " + why);
        return -1;
    };
    if (!isPageValid(symbol.m_pageNo))
        return refuse(wxString::Format("page %d is no configuration page", symbol.m_pageNo));
    // Tests the expression directly and not through isComputed(), so an array that carries a
    // formula is refused as well.
    if (hasBits(symbol) || !symbol.m_expr.empty())
        return refuse("a bit field or a formula has no raw number of its own");
    if (symbol.m_float)
        return refuse("a float has no integer raw number");
    const int size = symbol.elementSize();
    long index = 0;
    if (isArray(symbol))
    {
        // An element beyond the symbol would be bytes of its neighbour.
        if (static_cast<long>(col) >= symbol.m_shape[0] || static_cast<long>(row) >= symbol.m_shape[1])
            return refuse(wxString::Format("element (%u, %u) lies outside its %d x %d cells", row, col,
                                           symbol.m_shape[1], symbol.m_shape[0]));
        index = static_cast<long>(elementIndex(symbol, row, col));
    }
    const long offset = symbol.m_offset + index * size;
    // The last byte counts too: a two-byte number fits at offset 510 but not at 511, where it
    // would end at 513.
    if (symbol.m_offset < 0 || offset + size > PAGE_SIZE)
        return refuse(wxString::Format("bytes %ld to %ld lie outside the page", offset, offset + size - 1));
    return static_cast<int>(offset);
}

// Returns the stored integer without scaling. A refused symbol yields 0, the same as a stored 0;
// the log entry tells them apart.
int64_t STDataModelSerial::getRawModelData(const Symbol& symbol, unsigned row, unsigned col)
{
    const int offset = rawElementOffset(symbol, row, col, "getRawModelData");
    if (offset < 0)
        return 0;
    const int size = symbol.elementSize();
    const uint32_t number = readNumber(symbol.m_pageNo, offset, size);
    // Four bytes already fill the 32-bit number, so the sign needs just a cast. Shorter signed
    // numbers are extended below: 0xFFFE is shifted by 16 and back to give -2.
    if (!symbol.m_signed || size >= 4)
        return symbol.m_signed ? static_cast<int64_t>(static_cast<int32_t>(number)) : number;
    const int shift = 32 - 8 * size;
    return static_cast<int32_t>(number << shift) >> shift;
}

// Stores an unscaled integer completely or not at all, since position and range are checked before
// the first byte changes. Unlike the setters for displayed values, it refuses a number out of
// range and does not limit it.
bool STDataModelSerial::setRawModelData(const Symbol& symbol, unsigned row, unsigned col, int64_t value)
{
    const int offset = rawElementOffset(symbol, row, col, "setRawModelData");
    if (offset < 0)
        return false;
    double lo = 0, hi = 0;
    symbol.rawRange(lo, hi);
    // A value the type cannot hold must not reach the ECU wrapped into another one.
    if (static_cast<double>(value) < lo || static_cast<double>(value) > hi)
    {
        Logger::log(LOG_ERROR, "STDataModelSerial::setRawModelData() - " + symbol.getName() +
                                   wxString::Format(": %lld is outside the raw range %.0f to %.0f",
                                                    static_cast<long long>(value), lo, hi));
        return false;
    }
    const int size = symbol.elementSize();
    // The cast keeps the low 32 bits, so -2 in a two-byte symbol is stored as 0xFF, 0xFE.
    const uint32_t number = static_cast<uint32_t>(value);
    for (int i = 0; i < size; ++i)
        setRawData(static_cast<unsigned char>(number >> (8 * (size - 1 - i))), symbol.m_pageNo, offset + i,
                   USER);
    return true;
}

// Takes the ECU's answer into the image. The packet type decides where page and offset come from,
// and each accepted byte is stored with source ECU, which also settles a pending edit there.
// Without a descriptor no packet is processed, not even one that names its own page.
void STDataModelSerial::process(const VEZAPacket& packet, const ModelFilter* filter, IntSet* pages)
{
    if (!m_descriptor)
        return;
    const int type = packet.getType();
    const int length = packet.size();
    const unsigned char* payload = packet.data();
    // A filtered position keeps both its held byte and its dirty mark; with a null filter nothing
    // is held back.
    auto filtered = [filter](int page, int offset) {
        return filter && filter->isFiltered(static_cast<unsigned>(page), static_cast<unsigned>(offset));
    };
    // Records the pages a packet addresses, even if the filter then holds back all of their bytes.
    auto covered = [pages, this](int page) {
        if (pages && isPageValid(page))
            pages->insert(page);
    };
    switch (type)
    {
    case VezaTypesHelper::VEZA_GET_TABLEDATA: {
        // The first byte is the table id, so at least one data byte must follow. A packet of 17
        // bytes carries 16 data bytes; at table offset 32 they fill positions 32 to 47.
        if (length < 2)
            return;
        const int id = payload[0];
        const int offset = m_descriptor->getOffset(type, id);
        if (offset == -1)
            return;
        const wxArrayInt tablePages = m_descriptor->getPages(type, id);
        // One table can belong to several pages, and the same bytes are stored in each of them.
        for (int page : tablePages)
        {
            covered(page);
            for (int j = 0; j < length - 1; ++j)
                if (!filtered(page, offset + j))
                    setRawData(payload[1 + j], page, offset + j, ECU);
        }
        break;
    }
    case VezaTypesHelper::VEZA_GET_CONFIG_1:
    case VezaTypesHelper::VEZA_GET_CONFIG_2: {
        // These packets have no leading id: their type serves as the id, and the payload starts at
        // offset 0 of the page.
        const wxArrayInt blockPages = m_descriptor->getPages(type, type);
        for (int page : blockPages)
        {
            covered(page);
            for (int j = 0; j < length; ++j)
                if (!filtered(page, j))
                    setRawData(payload[j], page, j, ECU);
        }
        break;
    }
    case VezaTypesHelper::VEZA_MODBUS_READ: {
        // Page 33 is the Modbus realtime block (register 0x2100), not configuration.
        if (length < 3 || payload[0] == 33)
            return;
        const int page = payload[0];
        covered(page);
        // Data starts at index 2, so payload[2] goes to offset 0. The filter is not consulted for
        // this type.
        for (int j = 2; j < length; ++j)
            setRawData(payload[j], page, j - 2, ECU);
        break;
    }
    default:
        break;
    }
}

// Sends each edited byte but clears no mark. The io object must not change the dirty sets during
// the call, for instance by storing an ECU byte at once, as the loops are iterating over them.
void STDataModelSerial::writeAllDirty(STDataIOBase* io)
{
    if (!io)
        return;
    for (int page : m_dirtyPages)
        for (int offset : m_dirtyOffsets[page])
            io->write(page, offset, m_pages[page][offset]);
}

// Requests each page that has edits. The marks stay until the bytes are stored with source ECU.
void STDataModelSerial::readAllDirty(STDataIOBase* io)
{
    if (!io)
        return;
    for (int page : m_dirtyPages)
        io->read(page);
}

void STDataModelSerial::writeDifferences(STDataIOBase* io, const IntToIntSetHash& list)
{
    if (!io)
        return;
    // The positions come from the caller and not from the dirty sets, so the bytes are fetched
    // with the range-checked getRawData().
    for (const auto& entry : list)
        for (int offset : entry.second)
            io->write(entry.first, offset, getRawData(entry.first, offset));
}

void STDataModelSerial::copyPageTo(unsigned page, STDataModelBase* target)
{
    if (!target || page >= PAGE_COUNT)
        return;
    unsigned char* buffer = target->getRawBuffer(static_cast<int>(page));
    // A target page shorter than this one would be overrun by the memcpy, so it is skipped, as is
    // a page for which the target has no buffer.
    if (!buffer || target->getPageSize(static_cast<int>(page)) < PAGE_SIZE)
        return;
    std::memcpy(buffer, m_pages[page].data(), PAGE_SIZE);
}

// Copies bytes only; dirty marks are not carried over. Pages the target cannot take are passed
// over without a report.
void STDataModelSerial::copyTo(STDataModelBase* target)
{
    for (unsigned page = 0; page < PAGE_COUNT; ++page)
        copyPageTo(page, target);
}

// Bytes, offset sets and page list are reset together; a page left in the list with an empty set
// would still count as dirty.
void STDataModelSerial::clear()
{
    for (auto& page : m_pages)
        page.fill(0);
    for (auto& set : m_dirtyOffsets)
        set.clear();
    m_dirtyPages.clear();
}

// Counts edited bytes, not pages, over pages 1 to 31; edits on page 0 are not part of the total.
int STDataModelSerial::getDirtyCount()
{
    int count = 0;
    for (int page = 1; page < PAGE_COUNT; ++page)
        count += static_cast<int>(m_dirtyOffsets[page].size());
    return count;
}
