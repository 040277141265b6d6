// Configuration IO: how the configuration image and its manager read, write and burn ECU pages, and the
// device implementation that turns each call into a request for the device controller.
#pragma once
#include "data/QuorCommand.h"

class SymbolTable;

class STDataIOBase
{
public:
    virtual ~STDataIOBase() = default;
    virtual void readAllData() = 0;
    virtual void writeAllData() = 0;
    virtual void burnData() = 0;
    virtual void write(unsigned int page, unsigned int offset, unsigned char value) {}
    virtual void read(int page) {}
};

/// Hands every call at once to the request sink as a new command; keeps no queue and waits for nothing:
/// the answers come back later as packets.
class STDataIOSIPR : public STDataIOBase
{
public:
    /// Neither pointer is owned; the sink must outlive the IO.
    STDataIOSIPR(CommandRequestBase* sink, SymbolTable* symbols) : m_sink(sink), m_symbols(symbols) {}

    void readAllData() override;
    /// Does nothing: there is no whole-image write request.
    void writeAllData() override {}
    void burnData() override;
    void write(unsigned int page, unsigned int offset, unsigned char value) override;
    void read(int page) override;
    SymbolTable* getSymbolTable() const { return m_symbols; }

private:
    CommandRequestBase* m_sink;
    SymbolTable* m_symbols;
};
