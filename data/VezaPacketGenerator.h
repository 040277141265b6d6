// The synthetic packet generator: realtime packets whose channel values come from expressions of the
// time, each preceded by a time packet, so a log can be built and replayed without an ECU.
#pragma once
#include "comm/packets/VEZAPacket.h"
#include "common/Containers.h"
#include "common/dag/Graph.h"
#include "data/symbols/Symbol.h"

#include <memory>
#include <vector>

class SymbolMgr;

class VezaPacketGenerator
{
public:
    static const wxString TIME_SYMBOL_NAME;

    /// Copies the registry's realtime channels (stream 1) and adds the time symbol.
    explicit VezaPacketGenerator(SymbolMgr* symbols);
    virtual ~VezaPacketGenerator();
    VezaPacketGenerator(const VezaPacketGenerator&) = delete;
    VezaPacketGenerator& operator=(const VezaPacketGenerator&) = delete;

    /// Time packet then realtime packet for every step of the stream the parameters describe
    /// ("logLengthInSec", at most 120 unless "maxLogLengthInSec" names another bound, "packetPerSecond",
    /// "defaultExpression"); channels without an expression of their own get the default expression.
    std::vector<VEZAPacket> createVezaPackets(const wxVariantHash& params, const StringHash& expressions);

    /// Writes one channel's raw bytes into the realtime payload under construction.
    void setScalarValue(const Symbol* symbol, double value);
    VEZAPacket createVezaTimePacket(long milliseconds);
    VEZAPacket createVezaPacket();

    int getLogLengthInSec() const { return mLogLengthInSec; }
    int getPacketPerSecond() const { return mPacketPerSecond; }

private:
    void copySymbols(SymbolMgr* symbols);
    void addTimeSymbol();
    void validateAndSetParams(const wxVariantHash& params);
    void fillSymbolsWithExpressions2(const StringHash& expressions);
    void calculateDependencies();
    std::vector<VEZAPacket> createVezaPackets2();
    Symbol* add(std::unique_ptr<Symbol> symbol);

    int mLogLengthInSec = 60;
    int mPacketPerSecond = 32;
    int mDataLength = 75;
    wxString mDefaultExpression = "{0}";
    std::vector<unsigned char> mData;
    unsigned char mTimeBytes[4] = {0, 0, 0, 0};
    std::vector<std::unique_ptr<Symbol>> mOwned;
    SymbolTable mSymbols;
    Graph mGraph;
    GraphNodeSetArray* mLevels = nullptr;
};
