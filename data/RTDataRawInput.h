// The decoding core of the ring-buffer inputs: one raw data block decoded into symbol values, the
// expressions the value table needs computed, and the table filled.
#pragma once
#include "common/RPNParser.h"
#include "common/VariableData.h"
#include "data/RTDataMgr.h"

class SymbolMgr;

class RTDataRawInputBase : public RTDataInputBase
{
public:
    /// The registry is not owned and may be null; without a variable table the input makes its own.
    RTDataRawInputBase(SymbolMgr* registry, DoubleHash* variables);
    ~RTDataRawInputBase() override;
    RTDataRawInputBase(const RTDataRawInputBase&) = delete;
    RTDataRawInputBase& operator=(const RTDataRawInputBase&) = delete;

    /// The levels come from the registry's graph for every block.
    void refreshDependency() override {}
    /// The value of one symbol; -1.0 for names no symbol answers.
    double getValue(const wxString& name) override;
    /// Decodes the current block: every plain non-constant symbol with -1, else one data stream.
    virtual void fillSymbolValues(int stream);

    void setRTDataBuffer(unsigned char* data, int length);
    /// Unsigned big-endian number at the offset; 0 when it does not lie inside the block.
    int getValue(int size, int offset) const;
    double getValue(int size, int offset, double scale, double trans) const;
    void printViewerModel() const;
    DoubleHash& getVariables() { return *m_variables; }

protected:
    unsigned char* m_data = nullptr;
    int m_length = 0;
    SymbolMgr* m_symbols;

private:
    DoubleHash* m_variables;
    bool m_ownsVariables;
    VariableDataDH m_source;
    RPNParser m_parser;
};
