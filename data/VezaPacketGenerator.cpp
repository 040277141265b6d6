// Synthetic packet generator.
#include "data/VezaPacketGenerator.h"
#include "common/Logger.h"
#include "common/RPNParser.h"
#include "common/VariableData.h"
#include "data/symbols/SymbolMgr.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Evaluates one expression per channel for a series of time steps and packs the results into pairs
// of packets, a time packet followed by a sensor packet. The constructor copies the channels and
// adds a time symbol. createVezaPackets then sets the parameters, assigns the expressions, sorts
// the symbols into dependency levels and runs the steps; the levels are read from the expressions,
// so this order matters. mOwned owns the symbols, while mSymbols and the graph hold plain pointers
// to them. mData is the one buffer that setScalarValue fills and createVezaPacket sends.
const wxString VezaPacketGenerator::TIME_SYMBOL_NAME = "time";

namespace {
/// A count parameter: absent gives the default, 0 gives 1, negative or above the limit gives the limit.
int countParam(const wxVariantHash& params, const char* key, int fallback, unsigned long limit)
{
    auto it = params.find(key);
    if (it == params.end())
        return fallback;
    long value = 0;
    // Text that is no number counts as 0 and so gives 1.
    if (!it->second.Convert(&value))
        value = 0;
    if (value == 0)
        return 1;
    if (static_cast<unsigned long>(value) > limit)
        return static_cast<int>(limit);
    return static_cast<int>(value);
}
} // namespace

VezaPacketGenerator::VezaPacketGenerator(SymbolMgr* symbols)
{
    copySymbols(symbols);
    addTimeSymbol();
}

VezaPacketGenerator::~VezaPacketGenerator()
{
    if (mLevels)
        Graph::deleteLevels(mLevels);
}

Symbol* VezaPacketGenerator::add(std::unique_ptr<Symbol> symbol)
{
    Symbol* raw = symbol.get();
    // A second symbol of the same name replaces the first in the map, while mOwned keeps both
    // alive; a channel called "time" thus gives way to the time symbol, which is added last.
    mSymbols[raw->getName()] = raw;
    mOwned.push_back(std::move(symbol));
    return raw;
}

void VezaPacketGenerator::copySymbols(SymbolMgr* symbols)
{
    const SymbolTable* channels = symbols ? symbols->getScalarTable(1) : nullptr;
    if (!channels)
        return;
    for (const auto& entry : *channels)
    {
        if (!entry.second)
            continue;
        auto copy = std::make_unique<Symbol>(*entry.second);
        // The copies are levelled among themselves; the registry's dependencies must not come along.
        static_cast<GraphNode&>(*copy) = GraphNode();
        // The table key becomes the name, since expressions are looked up by key but results are
        // stored under getName().
        copy->setName(entry.first);
        add(std::move(copy));
    }
}

void VezaPacketGenerator::addTimeSymbol()
{
    auto time = std::make_unique<Symbol>();
    time->setBasic(TIME_SYMBOL_NAME, wxEmptyString, false, -1, -1);
    time->setExpr(TIME_SYMBOL_NAME, "{0}");
    add(std::move(time));
}

void VezaPacketGenerator::validateAndSetParams(const wxVariantHash& params)
{
    // A caller that means a longer stream says so; the main window's 128 still gives 120.
    unsigned long longest = 120;
    const auto limit = params.find("maxLogLengthInSec");
    long asked = 0;
    // A missing, unreadable or non-positive limit leaves 120. With a limit of 600 a requested
    // length of 300 stands; without one it is cut to 120.
    if (limit != params.end() && limit->second.Convert(&asked) && asked > 0)
        longest = static_cast<unsigned long>(asked);
    mLogLengthInSec = countParam(params, "logLengthInSec", 60, longest);
    mPacketPerSecond = countParam(params, "packetPerSecond", 32, 64);
    auto it = params.find("defaultExpression");
    mDefaultExpression = it == params.end() ? wxString("{0}") : it->second.GetString();
}

void VezaPacketGenerator::fillSymbolsWithExpressions2(const StringHash& expressions)
{
    // The time symbol is in the map too, so its own expression is replaced here; that does not
    // alter the time other expressions read.
    for (auto& entry : mSymbols)
    {
        auto it = expressions.find(entry.first);
        const wxString expression = it == expressions.end() ? mDefaultExpression : it->second;
        entry.second->setExpr(entry.first, expression);
        if (expression != mDefaultExpression)
            Logger::log(LOG_MESSAGE, "symbol = " + entry.first + ", expr: " + expression);
    }
}

void VezaPacketGenerator::calculateDependencies()
{
    mGraph.clear();
    RPNParser parser;
    GraphNodeSet all;
    for (auto& entry : mSymbols)
    {
        for (const wxString& name : parser.getVariables(entry.second->m_expr))
        {
            auto it = mSymbols.find(name);
            // Unknown names add no dependency, and neither does a symbol naming itself, which
            // would be a cycle of one.
            if (it != mSymbols.end() && it->second != entry.second)
                entry.second->insertNode(it->second);
        }
        mGraph.addNode(entry.second);
        all.insert(entry.second);
    }
    // Channels on a dependency cycle get no level and are left out of the stream's evaluation: their
    // bytes stay 0.
    mGraph.setupOrder();
    // On a repeated call the previous levels would leak if the pointer were simply overwritten.
    if (mLevels)
        Graph::deleteLevels(mLevels);
    mLevels = mGraph.getNodeDedepending(all);
}

std::vector<VEZAPacket> VezaPacketGenerator::createVezaPackets(const wxVariantHash& params,
                                                               const StringHash& expressions)
{
    validateAndSetParams(params);
    fillSymbolsWithExpressions2(expressions);
    calculateDependencies();
    return createVezaPackets2();
}

std::vector<VEZAPacket> VezaPacketGenerator::createVezaPackets2()
{
    mData.assign(mDataLength + 3, 0);
    mData[2] = 1;
    DoubleHash table;
    VariableDataDH variables(&table);
    RPNParser parser;
    parser.setVariableData(&variables);
    const long double period = 1000.0L / mPacketPerSecond;
    const long steps = static_cast<long>(mPacketPerSecond) * mLogLengthInSec;
    std::vector<VEZAPacket> packets;
    packets.reserve(static_cast<size_t>(steps) * 2);
    for (long i = 0; i < steps; ++i)
    {
        // The three leading bytes stay as set above; clearing the rest keeps the previous step's
        // values out of this one.
        std::fill(mData.begin() + 3, mData.end(), 0);
        // Multiplied rather than summed, so rounding does not build up. At 32 steps a second, step
        // 3 is at 93.75 ms: expressions see the fraction, the time packet carries 93.
        const long double time = i * period;
        table.clear();
        variables.addValue(TIME_SYMBOL_NAME, static_cast<double>(time));
        for (size_t level = 0; mLevels && level < mLevels->GetCount(); ++level)
        {
            const GraphNodeSet* set = (*mLevels)[level];
            if (!set)
                continue;
            for (GraphNode* node : *set)
            {
                auto* symbol = static_cast<Symbol*>(node);
                double value = 0;
                if (!parser.calculate(symbol->m_expr, value))
                    value = 0;
                // Later levels read the channels they depend on; the time variable stays the step's time.
                if (symbol->getName() != TIME_SYMBOL_NAME)
                    variables.addValue(symbol->getName(), value);
                setScalarValue(symbol, value);
            }
        }
        packets.push_back(createVezaTimePacket(static_cast<long>(time)));
        packets.push_back(createVezaPacket());
    }
    mData.clear();
    return packets;
}

void VezaPacketGenerator::setScalarValue(const Symbol* symbol, double value)
{
    if (!symbol)
        return;
    if (mData.size() != static_cast<size_t>(mDataLength) + 3)
    {
        mData.assign(mDataLength + 3, 0);
        mData[2] = 1;
    }
    // Scale and offset are undone to get the raw value: 50 with m_scale 0.5 and m_trans 10 gives
    // 50 / 0.5 - 10 = 90.
    const double r = value / symbol->m_scale - symbol->m_trans;
    const int size = symbol->m_sizeOf < 1 ? 1 : (symbol->m_sizeOf > 4 ? 4 : symbol->m_sizeOf);
    uint32_t number;
    if (symbol->m_float)
    {
        const float single = static_cast<float>(r);
        std::memcpy(&number, &single, sizeof number);
    }
    else if (symbol->m_signed)
    {
        // The cast below truncates, so half is added away from zero: -2.6 becomes -3.1 and then
        // -3. Infinite, NaN or huge values give 0, as converting them to int64_t would be
        // undefined.
        const double rounded = r < 0 ? r - 0.5 : r + 0.5;
        number = std::isfinite(rounded) && std::fabs(rounded) < 9.0e18
                     ? static_cast<uint32_t>(static_cast<int64_t>(rounded))
                     : 0;
    }
    else
    {
        const double max = std::ldexp(1.0, 8 * size) - 1;
        const double v = r >= 0 ? r : 0;
        // Compared before the cast, so a value too large saturates: 300 in one byte gives 255.
        number = v + 0.5 > max ? static_cast<uint32_t>(max) : static_cast<uint32_t>(v + 0.5);
    }
    const int bytes = symbol->m_float ? 4 : size;
    for (int k = 0; k < bytes; ++k)
    {
        // The highest byte goes first, 0x1234 as 0x12 then 0x34; bytes falling outside the channel
        // data are dropped one by one.
        const long position = static_cast<long>(symbol->m_offset) + k;
        if (position < 0 || position >= mDataLength)
            continue;
        mData[3 + position] = static_cast<unsigned char>(number >> (8 * (bytes - 1 - k)));
    }
}

VEZAPacket VezaPacketGenerator::createVezaTimePacket(long milliseconds)
{
    // The highest byte comes first here as well: 1000 ms becomes 0, 0, 3, 232.
    const uint32_t value = static_cast<uint32_t>(milliseconds);
    for (int i = 0; i < 4; ++i)
        mTimeBytes[i] = static_cast<unsigned char>(value >> (8 * (3 - i)));
    return VEZAPacket(0, VezaTypesHelper::VEZA_RT_TIME, 4, mTimeBytes, 0);
}

VEZAPacket VezaPacketGenerator::createVezaPacket()
{
    // Without a filled buffer the channel bytes go out as 0; one of the right size is sent as
    // setScalarValue left it.
    if (mData.size() != static_cast<size_t>(mDataLength) + 3)
    {
        mData.assign(mDataLength + 3, 0);
        mData[2] = 1;
    }
    return VEZAPacket(0, VezaTypesHelper::VEZA_READ_SENSORS,
                      static_cast<unsigned char>((mDataLength + 3) & 255), mData.data(), 0);
}
