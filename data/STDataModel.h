// The configuration image: the program's byte copy of the ECU's 32 configuration pages, with the
// conversion between bytes and symbol values, dirty marks of user edits and the application of pages.
#pragma once
#include "common/QuorMatrix.h"
#include "common/RPNParser.h"
#include "common/VariableData.h"

#include <wx/hashmap.h>
#include <wx/object.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <memory>

class Symbol;
class SymbolTable;
class VEZADescriptor;
class VEZAPacket;
class STDataIOBase;

/// Page number to byte offsets.
WX_DECLARE_HASH_MAP(int, IntSet, wxIntegerHash, wxIntegerEqual, IntToIntSetHash);

/// Where a stored byte comes from; decides how it changes the dirty marks.
enum ModelSource
{
    USER = 0,
    USER_FORCE_WRITE = 1,
    ECU = 2
};

wxString getSourceAsString(int source);

/// Byte positions (page, offset) that incoming pages must not overwrite in the edited copy.
class ModelFilter
{
public:
    void add(unsigned page, unsigned offset);
    void remove(unsigned page, unsigned offset);
    void clearPage(unsigned page);
    void clear() { m_positions.clear(); }
    bool isFiltered(unsigned page, unsigned offset) const;
    bool empty() const { return m_positions.empty(); }

private:
    IntToIntSetHash m_positions;
};

class STDataModelBase : public VariableData, public wxObject
{
public:
    ~STDataModelBase() override = default;

    using VariableData::getValue;

    virtual void setRawData(const wxString& name, unsigned char value) = 0;
    virtual void setRawData(unsigned char value, int page, int offset, int source) = 0;
    virtual void setRawData(const Symbol& symbol, QuorMatrix<unsigned char>* values) = 0;
    virtual unsigned char getRawData(int page, int offset) const = 0;
    virtual unsigned char getRawData(const wxString& name) = 0;
    virtual unsigned char getRawData(const Symbol& symbol) const = 0;
    virtual unsigned char* getRawBuffer(int page) = 0;
    virtual QuorMatrix<double> getValue(int page, int offset, int rows, int cols, double scale,
                                        double trans) = 0;
    virtual QuorMatrix<unsigned char> getRawValue(int page, int offset, int rows, int cols) = 0;
    /// Applies a page packet from the ECU or a log; the pages it covered go into `pages` when given.
    virtual void process(const VEZAPacket& packet, const ModelFilter* filter, IntSet* pages = nullptr) = 0;
    virtual void writeAllDirty(STDataIOBase* io) = 0;
    virtual void readAllDirty(STDataIOBase* io) = 0;
    virtual void writeDifferences(STDataIOBase* io, const IntToIntSetHash& list) = 0;
    virtual bool isPageDirty(int page) const = 0;
    virtual bool isDataDirty(int page, int offset) const = 0;
    virtual bool isPageValid(int page) const = 0;
    virtual int getPageCount() const = 0;
    virtual int getPageSize(int page) const = 0;
    virtual void clear() = 0;
    virtual double getViewerData(const wxString& name, unsigned row, unsigned col) = 0;
    virtual double getViewerData(const Symbol& symbol, unsigned row, unsigned col) = 0;
    virtual double getViewerDataByIndex(const Symbol& symbol, unsigned index) = 0;
    virtual double getViewerDataByIndex(const wxString& name, unsigned index) = 0;
    /// The element's value as the windows show it (getViewerDataByIndex); false when its conversion gives
    /// no finite number, `value` then being what the windows show (0 where the formula cannot be computed).
    virtual bool getViewerValue(const Symbol& symbol, unsigned index, double& value) = 0;
    virtual void setModelData(const Symbol& symbol, unsigned row, unsigned col, double value) = 0;
    virtual void writeViewerData(const Symbol& symbol, STDataIOBase* io, unsigned row, unsigned col) = 0;
    /// Stores the element's whole raw number (1, 2 or 4 bytes, most significant first) as a user edit;
    /// false, with nothing stored and the reason logged, for a value outside the element's type, an
    /// element outside the symbol, or a symbol without plain integer bytes (bits, floats, formulas).
    virtual bool setRawModelData(const Symbol& symbol, unsigned row, unsigned col, int64_t value) = 0;
    /// The element's whole raw number, sign-extended for a signed type; 0 where setRawModelData refuses.
    virtual int64_t getRawModelData(const Symbol& symbol, unsigned row, unsigned col) = 0;
    virtual void copyPageTo(unsigned page, STDataModelBase* target) = 0;
    virtual void copyTo(STDataModelBase* target) = 0;
    virtual int getDirtyCount() = 0;

    wxDECLARE_ABSTRACT_CLASS(STDataModelBase);
};

class STDataModelSerial : public STDataModelBase
{
public:
    static constexpr int PAGE_COUNT = 32;
    static constexpr int PAGE_SIZE = 512;

    /// Neither the symbol table nor the descriptor is owned; without a descriptor packets are ignored.
    STDataModelSerial(const SymbolTable& table, const VEZADescriptor* descriptor);
    /// Same table and descriptor, a copy of every byte and dirty mark, a fresh evaluator.
    STDataModelSerial(const STDataModelSerial& other);
    STDataModelSerial& operator=(const STDataModelSerial&) = delete;
    ~STDataModelSerial() override;

    bool getValue(const wxString& name, double* out, IntSet* dirty) override;
    bool getValue(const wxString& name, QuorMatrix<double>& out) override;

    void setRawData(const wxString& name, unsigned char value) override;
    void setRawData(unsigned char value, int page, int offset, int source) override;
    /// Stores the cells in row-major order from the symbol's offset on, never past the symbol's bytes.
    void setRawData(const Symbol& symbol, QuorMatrix<unsigned char>* values) override;
    unsigned char getRawData(int page, int offset) const override;
    unsigned char getRawData(const wxString& name) override;
    unsigned char getRawData(const Symbol& symbol) const override;
    unsigned char* getRawBuffer(int page) override;
    QuorMatrix<double> getValue(int page, int offset, int rows, int cols, double scale,
                                double trans) override;
    QuorMatrix<unsigned char> getRawValue(int page, int offset, int rows, int cols) override;
    void process(const VEZAPacket& packet, const ModelFilter* filter, IntSet* pages = nullptr) override;
    void writeAllDirty(STDataIOBase* io) override;
    void readAllDirty(STDataIOBase* io) override;
    void writeDifferences(STDataIOBase* io, const IntToIntSetHash& list) override;
    bool isPageDirty(int page) const override;
    bool isDataDirty(int page, int offset) const override;
    bool isPageValid(int page) const override;
    int getPageCount() const override { return PAGE_COUNT; }
    int getPageSize(int page) const override { return PAGE_SIZE; }
    void clear() override;
    double getViewerData(const wxString& name, unsigned row, unsigned col) override;
    double getViewerData(const Symbol& symbol, unsigned row, unsigned col) override;
    double getViewerDataByIndex(const Symbol& symbol, unsigned index) override;
    double getViewerDataByIndex(const wxString& name, unsigned index) override;
    bool getViewerValue(const Symbol& symbol, unsigned index, double& value) override;
    void setModelData(const Symbol& symbol, unsigned row, unsigned col, double value) override;
    void writeViewerData(const Symbol& symbol, STDataIOBase* io, unsigned row, unsigned col) override;
    bool setRawModelData(const Symbol& symbol, unsigned row, unsigned col, int64_t value) override;
    int64_t getRawModelData(const Symbol& symbol, unsigned row, unsigned col) override;
    void copyPageTo(unsigned page, STDataModelBase* target) override;
    void copyTo(STDataModelBase* target) override;
    /// Dirty bytes of pages 1 to 31.
    int getDirtyCount() override;

    /// Stores a scalar as Scale and Trans give it, without the transformation formulas.
    void setScalarValue(const Symbol* symbol, double value);
    void setScalarValue(const wxString& name, double value);
    unsigned int getBits(const Symbol& symbol) const;

private:
    const Symbol* findSymbol(const wxString& name) const;
    /// The symbol's raw number (float, signed or unsigned by its flags); bytes outside the image read 0.
    double readScalarRaw(const Symbol& symbol) const;
    /// The raw number of the symbol's type in the bytes at `offset` of its page.
    double readRawAt(const Symbol& symbol, int offset) const;
    unsigned int readNumber(int page, int offset, int size) const;
    void storeNumber(const Symbol& symbol, unsigned int number, int offset);
    /// The first byte of element (row, col) of a symbol with plain integer bytes; -1, with the reason
    /// logged under `caller`, for any other.
    int rawElementOffset(const Symbol& symbol, unsigned row, unsigned col, const char* caller) const;
    double evaluateExpression(const wxString& formula);
    /// False when the formula cannot be computed, `value` then 0.
    bool evaluateExpression(const wxString& formula, double& value);
    /// The symbol's from-raw formula at `raw`; false when it cannot be computed, `value` then 0.
    bool transform(const Symbol& symbol, double raw, double& value);
    double toRaw(const Symbol& symbol, double value);

    void setArraySymbol(const Symbol& symbol, unsigned row, unsigned col, double value);
    void setScalarSymbol(const Symbol& symbol, double value);
    void setScalarRaw(const Symbol& symbol, double raw);
    void setBitSymbol(const Symbol& symbol, double value);
    void setExpressionSymbol(const Symbol& symbol, double value);

    std::array<std::array<unsigned char, PAGE_SIZE>, PAGE_COUNT> m_pages{};
    IntSet m_dirtyPages;
    std::array<IntSet, PAGE_COUNT> m_dirtyOffsets;
    const SymbolTable& m_symbolTable;
    const VEZADescriptor* m_descriptor;
    RPNParser m_parser;
    VariableDataDH m_variables;
    /// Depth of nested computed-symbol evaluations; a description whose computed symbols name each other
    /// in a circle would otherwise recurse until the stack runs out.
    int m_evalDepth = 0;
};
