// Symbol: one named ECU variable (constant, realtime channel or computed value) with its byte layout,
// and the value encoding every reader and writer of ECU bytes follows; SymbolGroup, the tables of symbols.
#pragma once

#include "common/dag/Graph.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include <cstddef>

class SymbolGroup
{
public:
    SymbolGroup(wxString name, int offset) : m_name(name), m_offset(offset) {}
    wxString m_name;
    int m_offset;
};

class Symbol : public GraphNode
{
public:
    Symbol() = default;
    Symbol(const Symbol& other) = default;
    Symbol& operator=(const Symbol& other) = default;
    ~Symbol() override = default;

    static Symbol* createArray(const wxString& name, int count, int dim2, int page, int offset);
    /// A one-byte constant scalar; `source` -1 keeps the default data stream.
    static Symbol* createScalar(const wxString& name, int page, int offset, int source);

    void setBasic(const wxString& name, const wxString& units, bool isConst, int page, int offset);
    void setFormat(double scale, double trans, double lo, double hi, int digits);
    void setType(bool isSigned, int size, bool isFloat);
    void setArray(bool xOrder, int order, int shape0, int shape1);
    void setBit(int bitLo, int bitHi, int bitOfs, wxArrayString names);
    void setExpr(const wxString& name, const wxString& expr);
    void setExpressionsForTransformations(const wxString& fromRaw, const wxString& toRaw);

    int getOffset() const { return m_offset; }
    bool isConst() const { return m_const; }
    /// "BIT", "ARRAY", "EXPR" or "SCALAR", tested in that order.
    wxString getType() const;
    /// The bits of a bit field as a mask; 255 for a symbol without bit range.
    unsigned getBitMask() const;
    /// Physical span of one raw count.
    double getStep() const;
    /// True for a two-character name whose second character is a hexadecimal digit.
    bool isPecialArray(const wxString& name, wxString& letter, long& index) const;
    /// An array that the configuration text format writes as a table.
    bool isQuorCfgArray() const;
    /// The name ends in "_r" or "_k" right after its first "_".
    bool isQuorCfgArrayAxis() const;
    wxString toString() const;

    // Value encoding of ECU bytes. Raw numbers, floats included, are big-endian; `bytes` holds a page or
    // packet of `length` bytes and nothing outside it is touched. `element` picks an array element
    // (row-major, each of the array's type: an unsigned byte, or `m_sizeOf` bytes of a signed, 16-bit or
    // float type, stored as a scalar of that type is) and is ignored for other kinds.
    /// False when the bytes do not reach or the symbol has no bytes (expressions).
    bool readValue(const unsigned char* bytes, size_t length, double& value, int element = 0) const;
    /// False when the bytes do not reach or the symbol cannot be written this way.
    bool writeValue(double value, unsigned char* bytes, size_t length, int element = 0) const;
    /// Raw number to physical value (Scale and Trans, or the from-raw transformation).
    double rawToValue(double raw) const;
    /// Physical value to raw number before rounding (Scale and Trans, or the to-raw transformation).
    double valueToRaw(double value) const;
    /// Whether raw numbers become values through the description's formulas rather than Scale and Trans.
    bool hasTransformation() const { return !m_exprFromRaw.empty() || !m_exprToRaw.empty(); }
    /// The raw number a value stands for, whole for an integer type and inside the type's range, as a file
    /// or a typed value is taken back; false with the reason in `why` when none is. For a formula
    /// conversion it is the raw whose value (to the symbol's digits) the given one is: the to-raw formula's
    /// when its raw gives the value back, else the nearest of the type's range that does.
    bool rawOfValue(double value, double& raw, wxString* why = nullptr) const;
    /// An array of unsigned single bytes (U08), whose elements keep the byte rules of the first tables.
    bool isByteArray() const;
    /// Bytes one value (one array element) occupies: 1 to 4.
    int elementSize() const;
    /// Bytes the symbol occupies on its page from `m_offset`: one for a bit field, else its elements'.
    long pageBytes() const;
    /// The raw numbers one value of the symbol's type can hold, limits included.
    bool rawRange(double& lo, double& hi) const;
    /// Raw number of the bytes at the symbol's offset (float, signed or unsigned); false when out of range.
    bool readRaw(const unsigned char* bytes, size_t length, double& raw) const;

    wxString m_channelText2;
    wxString m_channelText1;
    wxString m_alias;
    wxString m_units;
    bool m_const = false;
    int m_pageNo = 0;
    int m_offset = -1;
    int m_sizeOf = 1;
    bool m_float = false;
    bool m_signed = false;
    double m_scale = 1.0;
    double m_trans = 0.0;
    int m_digits = 0;
    double m_lo = 0.0;
    double m_hi = 0.0;
    bool m_xOrder = true;
    int m_order = 0;
    int m_shape[2] = {1, 1};
    int m_bitLo = -1;
    int m_bitHi = -1;
    int m_bitOfs = 0;
    wxArrayString m_bitFields;
    wxString m_expr;
    wxString m_writeExpr;
    wxString m_writeTarget;
    SymbolGroup* m_group = nullptr;
    int m_aimValue = -1;
    bool m_loaded = false;
    int m_source = -1;
    wxString m_exprFromRaw;
    wxString m_exprToRaw;
    wxString m_condition;
    bool m_hidden = false;

private:
    bool fits(size_t offset, size_t count, size_t length) const;
    bool readRawAt(const unsigned char* bytes, size_t length, size_t offset, double& raw) const;
    bool writeRawAt(double raw, unsigned char* bytes, size_t length, size_t offset) const;
    /// Mask of the bit field's value before shifting.
    unsigned fieldMask() const;
};

WX_DECLARE_STRING_HASH_MAP(Symbol*, SymbolTable);
WX_DEFINE_ARRAY_PTR(Symbol*, SymbolArray);
