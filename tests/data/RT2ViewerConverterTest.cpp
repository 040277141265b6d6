// Realtime packet decoder: packet layouts, signed and scaled reads, the memory window, AIM and SRAM
// walks, dependent expressions, the "isEGO" smoother and the bulk conversion.
#include "data/RT2ViewerConverter.h"
#include "data/symbols/SymbolMgr.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Symbols are built by hand in a registry, raw packets are decoded against them, and the resulting
// value table is compared with figures worked out from the payload bytes. The names in the table
// say which values are wanted, while the converter's variables carry values from one record to the
// next. Single packets go through refreshDependency and then convert. The bulk path calls
// initBulkOperation once, convertInBulkOperation per packet and cleanupBulkOperation at the end.
// Formulas that pull in channels absent from the table rely on buildGraph having run before
// refreshDependency. The last two tests play decoders against each other instead of against fixed
// numbers.
class ConverterTest : public ::testing::Test
{
protected:
    ~ConverterTest() override
    {
        // The graph refers to symbols of the registry, so it is emptied before they are.
        registry.m_graph.clear();
        registry.clear();
    }
    // The source ties a channel to its packets: 1 and 32 are matched with the third payload byte
    // of a type 7 packet, 65 and 145 with the packet type itself. Offsets of source 1 count from
    // the byte after that third one, those of source 32 from the start of the payload.
    Symbol* channel(const wxString& name, int offset, int size = 1, int source = 1, bool isSigned = false)
    {
        auto* s = new Symbol;
        s->setBasic(name, "", false, 0, offset);
        s->setType(isSigned, size, false);
        s->m_source = source;
        return registry.addSymbol(s);
    }
    Symbol* expression(const wxString& name, const wxString& expr, std::initializer_list<Symbol*> deps)
    {
        auto* s = new Symbol;
        s->setExpr(name, expr);
        // Dependencies are attached to the symbol the registry hands back, the one that later
        // lookups see.
        Symbol* added = registry.addSymbol(s);
        for (Symbol* d : deps)
            added->insertNode(d);
        return added;
    }
    /// The dependency graph the description loader builds.
    void buildGraph()
    {
        for (const auto& entry : registry.m_allSymbols)
            registry.m_graph.addNode(entry.second);
        // Ordering waits until all nodes are in, because a formula may rest on another formula, as
        // "margin" does on "load".
        registry.m_graph.setupOrder();
    }
    // Decodes one packet for one name. The -99 would show up if the converter never wrote the
    // entry. The converter is shared, so variables stored by one call are still there in the next
    // call of the same test.
    double decode(const wxString& name, int type, const std::vector<unsigned char>& payload)
    {
        DoubleHash table;
        table[name] = -99;
        converter.refreshDependency(table);
        converter.convert(makePacket(type, payload), table);
        return table[name];
    }

    SymbolMgr registry;
    // Must stay below registry: members are built in declaration order, and this initializer takes
    // registry's address. Destruction runs in reverse, so the registry outlives the converter.
    RT2ViewerConverter converter{&registry, nullptr};
};
} // namespace

TEST_F(ConverterTest, RealtimeRecordsByStream)
{
    Symbol* s = channel("v", 0, 2);
    s->setFormat(0.5, 10, 0, 0, 0);
    // Two bytes, high byte first: 0x1234 = 4660, and (4660 + 10) * 0.5 = 2335. The offset is added
    // before the factor is applied, and the trailing 0x56 belongs to no channel.
    EXPECT_DOUBLE_EQ(decode("v", 7, {0, 0, 1, 0x12, 0x34, 0x56}), 0.5 * (0x1234 + 10));
    s->m_signed = true;
    // 0xFFFE now reads as -2, giving 4. The flag is changed on the registered symbol, so the
    // decoder has to look at it again for this record.
    EXPECT_DOUBLE_EQ(decode("v", 7, {0, 0, 1, 0xFF, 0xFE}), 0.5 * (-2 + 10));

    channel("gps", 1, 1, 32);
    EXPECT_DOUBLE_EQ(decode("gps", 7, {0x01, 0x02, 32}), 2);
    // Streams 2 and 3 share the scalars of stream 1.
    EXPECT_DOUBLE_EQ(decode("v", 7, {0, 0, 3, 0x00, 0x04}), 0.5 * (4 + 10));
}

TEST_F(ConverterTest, MemoryReplyReadsOnlyItsWindow)
{
    channel("in", 516, 1, 65);
    channel("before", 511, 1, 65);
    channel("after", 544, 1, 65);
    // The first four bytes are the start address, high byte first: 0x0200 = 512. Data follows, so
    // "in" at 516 is the fifth data byte, 100 + 4.
    std::vector<unsigned char> payload = {0, 0, 2, 0};
    for (int i = 0; i < 40; ++i)
        payload.push_back(static_cast<unsigned char>(100 + i));
    DoubleHash table;
    table["in"] = table["before"] = table["after"] = -1;
    converter.convert(makePacket(65, payload), table);
    EXPECT_EQ(converter.getMemoryAddress(), 512);
    EXPECT_DOUBLE_EQ(table["in"], 104);
    EXPECT_DOUBLE_EQ(table["before"], 0);
    // The payload does hold a byte for 544, namely 132, yet it must not be used: the window ends
    // before start + 32, however long the packet is.
    EXPECT_DOUBLE_EQ(table["after"], 0);
}

// Addresses of 0x80000000 and above do not fit an int: the window arithmetic must not wrap, in the
// single-packet and the bulk path alike.
TEST_F(ConverterTest, MemoryReplyAtHighAddressesReadsOnlyItsWindow)
{
    channel("low", 8, 1, 65);
    channel("top", 0x7FFFFFFA, 1, 65);
    struct Case
    {
        std::vector<unsigned char> payload;
        long long address;
        double low, top;
    };
    // Only the last row reaches a channel: 0x7FFFFFFA - 0x7FFFFFF8 = 2, the third data byte. In
    // the 0xFFFFFFFF row, a start address wrapped to -1 would put "low" at 8 + 1 = 9 and wrongly
    // read the value 10.
    const Case cases[] = {
        {{0x80, 0x00, 0x00, 0x08}, 0x80000008LL, -1, -1},
        {{0x80, 0x00, 0x00, 0x00}, 0x80000000LL, -1, -1},
        {{0x80, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0x80000000LL, -1, -1},
        {{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0xFFFFFFFFLL, -1, -1},
        {{0x7F, 0xFF, 0xFF, 0xF8, 1, 2, 3, 4}, 0x7FFFFFF8LL, -1, 3},
    };
    for (bool bulk : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << (bulk ? "bulk " : "single ") << std::hex << c.address);
            // One converter serves all rounds, so values left by the previous case are dropped
            // first.
            converter.resetHash();
            DoubleHash table;
            table["low"] = table["top"] = -1;
            // The variables are seeded as well, so a channel outside the window comes out as -1.
            // Without a stored value it reads 0, as in the test above.
            converter.getVariables()["low"] = converter.getVariables()["top"] = -1;
            if (bulk)
            {
                converter.initBulkOperation(table);
                converter.convertInBulkOperation(makePacket(65, c.payload), table);
                converter.cleanupBulkOperation();
            }
            else
                converter.convert(makePacket(65, c.payload), table);
            EXPECT_EQ(converter.getMemoryAddress(), c.address);
            EXPECT_DOUBLE_EQ(table["low"], c.low);
            EXPECT_DOUBLE_EQ(table["top"], c.top);
        }
}

TEST_F(ConverterTest, BytesBeyondTheDataKeepTheLastValue)
{
    // Needs data bytes 10 to 13, but the 15-byte payload leaves 12 after its three leading bytes.
    // Two of the four bytes are there, and a partial read must not be used; the stored 5 goes into
    // the table instead.
    channel("far", 10, 4);
    LogCapture log;
    DoubleHash table;
    table["far"] = 0;
    converter.getVariables()["far"] = 5;
    std::vector<unsigned char> payload = {0, 0, 1};
    payload.resize(15, 0xAA);
    converter.convert(makePacket(7, payload), table);
    // The same short record again: the warning may not be repeated for each packet.
    converter.convert(makePacket(7, payload), table);
    EXPECT_DOUBLE_EQ(table["far"], 5);
    EXPECT_LE(log.count("(OFFSET out of bounds)"), 1);
}

TEST_F(ConverterTest, AimChannelsAreScaledAfterTheRawValue)
{
    Symbol* aim = channel("aim3", 3, 2, 145);
    aim->setFormat(2, 5, 0, 0, 0);
    // "cfg3" shares the number 3 with the channel the packet names, but not its source. Its 9 has
    // to survive, so matching on the number alone would be wrong.
    Symbol* config = Symbol::createScalar("cfg3", 0, 3, -1);
    registry.addSymbol(config);
    DoubleHash table;
    table["aim3"] = 0;
    table["cfg3"] = 0;
    converter.getVariables()["cfg3"] = 9;
    converter.convert(makePacket(145, {3, 0x01, 0x00}), table);
    // Here the factor comes first: 256 * 2 + 5 = 517. The order used for the realtime stream would
    // give (256 + 5) * 2 = 522.
    EXPECT_DOUBLE_EQ(table["aim3"], 5 + 256 * 2);
    EXPECT_DOUBLE_EQ(converter.getVariables()["cfg3"], 9);
}

TEST_F(ConverterTest, SramWalkStopsAtTheFirstGap)
{
    registry.addSramSymbol(Symbol::createScalar("a", 63, 0x100, 1));
    // Two bytes that nobody asked for still have to be stepped over, or "b" would start at 0xEE.
    registry.addSramSymbol(Symbol::createArray("skip", 2, 1, 63, 0x101));
    Symbol* wide = Symbol::createScalar("b", 63, 0x103, 1);
    wide->setType(false, 2, false);
    // This format must have no effect: the walk stores the raw number.
    wide->setFormat(10, 10, 0, 0, 0);
    registry.addSramSymbol(wide);
    registry.addSramSymbol(Symbol::createScalar("c", 63, 0x106, 1));
    DoubleHash table;
    table["a"] = table["b"] = table["c"] = -1;
    converter.getVariables()["c"] = 5;
    // The start address 0x0100 has its high byte first, but the value of "b" has its low byte
    // first: 0x34, 0x12 is 0x1234. The final 9 lies at 0x106, so "c" would become 9 if the walk
    // went past the gap.
    converter.convert(makePacket(63, {0x01, 0x00, 7, 0xEE, 0xEE, 0x34, 0x12, 9, 9}), table);
    EXPECT_DOUBLE_EQ(table["a"], 7);
    EXPECT_DOUBLE_EQ(table["b"], 0x1234);
    // Nothing lies at 0x105: the walk stops there and "c" keeps its earlier value.
    EXPECT_DOUBLE_EQ(table["c"], 5);
}

TEST_F(ConverterTest, DependentExpressionsAndTimeKept)
{
    Symbol* rpm = channel("rpm", 0);
    expression("twice", "rpm * 2", {rpm});
    // The record carries 99 at this offset. The time set by the caller must win, and it is also
    // copied to the variables.
    Symbol* time = channel("time", 1);
    (void)time;
    buildGraph();
    DoubleHash table;
    table["twice"] = 0;
    table["time"] = 12.5;
    // "rpm" is not in the table. This call has to bring it in through the graph, otherwise "twice"
    // has no input.
    converter.refreshDependency(table);
    converter.convert(makePacket(7, {0, 0, 1, 21, 99}), table);
    EXPECT_DOUBLE_EQ(table["twice"], 42);
    EXPECT_DOUBLE_EQ(table["time"], 12.5);
    EXPECT_DOUBLE_EQ(converter.getVariables()["time"], 12.5);
}

TEST_F(ConverterTest, EgoSmootherSwitchesOnAtTheFourthEvaluation)
{
    Symbol* sensor = channel("ego", 0);
    expression("isEGO", "ego", {sensor});
    converter.getVariables()["ego"] = 1.0;
    std::vector<double> values;
    // No packet is involved: the count advances with each getValue call. The input is 1.0
    // throughout, yet the first three results are 0, so one extra evaluation would shift the
    // switch.
    for (int i = 0; i < 4; ++i)
    {
        double value = 0;
        ASSERT_TRUE(converter.getValue("isEGO", value));
        values.push_back(value);
    }
    EXPECT_EQ(values, (std::vector<double>{0.0, 0.0, 0.0, 1.0}));
}

TEST_F(ConverterTest, BulkConversionPreparesOnceAndWarnsOfMissingDependencies)
{
    Symbol* rpm = channel("rpm", 0);
    channel("map", 1);
    // "map" is left out of the list, yet 30 + 12 must give 42: the names in the formula itself
    // have to lead to the channel.
    expression("load", "rpm + map", {rpm});
    expression("broken", "rpm + nothere", {rpm});
    expression("dt", "rpm * 0", {rpm});
    LogCapture log;
    DoubleHash table;
    table["load"] = table["broken"] = table["dt"] = table["unknown"] = 0;
    // Both warnings are due here, before any record is seen.
    converter.initBulkOperation(table);
    EXPECT_EQ(log.count("WARNING - Dependency(nothere) of an expression(broken) is missing."), 1);
    EXPECT_EQ(log.count("WARNING - Required symbol is missing (unknown)."), 1);
    EXPECT_EQ(converter.getUsedVirtualSymbolNames().GetCount(), 1u);

    converter.convertInBulkOperation(makePacket(7, {0, 0, 1, 30, 12}), table);
    EXPECT_DOUBLE_EQ(table["load"], 42);
    converter.convertInBulkOperation(makePacket(7, {0, 0, 1, 1, 2}), table);
    EXPECT_DOUBLE_EQ(table["load"], 3);
    // "rpm" is 1 at this point, so taking the missing name as zero would give 1. The formula has
    // to be left alone.
    EXPECT_DOUBLE_EQ(table["broken"], 0);
    // The prepared entries survive an emptied variable table.
    converter.resetHash();
    converter.convertInBulkOperation(makePacket(7, {0, 0, 1, 5, 6}), table);
    EXPECT_DOUBLE_EQ(table["load"], 11);
    EXPECT_DOUBLE_EQ(converter.getVariables()["rpm"], 5);
    converter.cleanupBulkOperation();
    EXPECT_EQ(converter.getUsedVirtualSymbolNames().GetCount(), 0u);
}

TEST_F(ConverterTest, LiveRecordsGiveWhatThePreparedBulkConversionGives)
{
    // The live decoder finds its variables by name each record; the bulk one resolved them once. A table
    // of records (signed and scaled reads, a formula over two channels, one over a formula, a record too
    // short for a channel, another stream's record) must leave both tables and variables alike.
    Symbol* rpm = channel("rpm", 0, 2);
    Symbol* map = channel("map", 2, 1, 1, true);
    map->setFormat(0.5, 4, 0, 0, 0);
    channel("gps", 1, 1, 32);
    Symbol* load = expression("load", "rpm * map / 100", {rpm, map});
    expression("margin", "load - 3", {load});
    buildGraph();
    DoubleHash live, bulk;
    for (const char* name : {"rpm", "map", "load", "margin", "gps"})
        live[name] = bulk[name] = -1;
    // A second converter with its own variables, so that neither path can lean on what the other
    // has stored.
    RT2ViewerConverter prepared{&registry, nullptr};
    prepared.initBulkOperation(bulk);
    // First record: rpm = 0x0BB8 = 3000, map = (64 + 4) * 0.5 = 34, load = 1020, margin = 1017.
    // The fourth record ends before the byte of "map", which then keeps its earlier value.
    const std::vector<std::vector<unsigned char>> records = {
        {0, 0, 1, 0x0B, 0xB8, 0x40},
        {0, 0, 1, 0x00, 0x00, 0xFF},
        {0, 0, 1, 0xFF, 0xFF, 0x80},
        {0, 0, 1, 0x01, 0x02},
        {0x00, 0x2A, 32},
        {0, 0, 1, 0x12, 0x34, 0x7F},
    };
    for (size_t k = 0; k < records.size(); ++k)
    {
        converter.refreshDependency(live);
        converter.convert(makePacket(7, records[k]), live);
        prepared.convertInBulkOperation(makePacket(7, records[k]), bulk);
        for (const char* name : {"rpm", "map", "load", "margin", "gps"})
        {
            // Exact comparison on purpose: EXPECT_DOUBLE_EQ would let tiny rounding differences
            // through.
            EXPECT_EQ(live[name], bulk[name]) << "record " << k << ", " << name;
            EXPECT_EQ(converter.getVariables()[name], prepared.getVariables()[name])
                << "record " << k << ", " << name;
        }
    }
    EXPECT_EQ(live["rpm"], 0x1234);
    EXPECT_EQ(live["map"], 0.5 * (0x7F + 4));
    EXPECT_EQ(live["gps"], 0x2A);
}

TEST_F(ConverterTest, LiveRecordsAcrossChangesGiveWhatAFreshDecoderGives)
{
    // The live decoder keeps the places of its values from record to record. After each change below
    // (of the table's names, of the variables, of the description) a record must give, bit for bit, what
    // a decoder that has seen nothing before gives from the same variables and table.
    Symbol* rpm = channel("rpm", 0, 2);
    Symbol* map = channel("map", 2, 1, 1, true);
    map->setFormat(0.5, 4, 0, 0, 0);
    Symbol* gps = channel("gps", 1, 1, 32);
    // The records below have three data bytes, so offset 4 is never covered.
    channel("time", 4);
    Symbol* load = expression("load", "rpm * map / 100", {rpm, map});
    expression("margin", "load - 3", {load});
    expression("fromGps", "gps + 1", {gps});
    // "rpm[-1]" is a table entry of its own, filled in by the caller. With 500 there and rpm =
    // 0x0304 = 772, the formula amounts to 272.
    expression("rate", "rpm - rpm[-1]", {rpm});
    buildGraph();
    // Needed after a symbol is replaced under its name, since the graph still holds the earlier
    // one.
    auto rebuildGraph = [&] {
        registry.m_graph.clear();
        buildGraph();
    };
    DoubleHash table;
    for (const char* name : {"rpm", "load", "gps", "fromGps"})
        table[name] = -1;
    bool gpsFix = true;
    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::vector<unsigned char> record;
    };
    const std::vector<Step> steps = {
        {"a first record", [] {}, {0, 0, 1, 0x0B, 0xB8, 0x40}},
        {"the same places again", [] {}, {0, 0, 1, 0x00, 0x10, 0xFF}},
        {"another stream's record", [] {}, {0x00, 0x2A, 32}},
        {"a name joins the table", [&] { table["margin"] = 0; }, {0, 0, 1, 0x01, 0x02, 0x03}},
        {"a name leaves it", [&] { table.erase("load"); }, {0, 0, 1, 0x02, 0x03, 0x04}},
        {"it comes back with an input of another record",
         [&] {
             table["load"] = 0;
             table["rate"] = 0;
             table["rpm[-1]"] = 500;
             table["time"] = 3.25;
         },
         {0, 0, 1, 0x03, 0x04, 0x05}},
        {"the inputs change", [&] { table["rpm[-1]"] = 700; }, {0, 0, 1, 0x04, 0x05, 0x06}},
        {"the variables are emptied", [&] { converter.resetHash(); }, {0, 0, 1, 0x05, 0x06, 0x07}},
        {"a channel moves",
         [&] {
             // The new "map" overlaps the low byte of "rpm" and gets no format.
             channel("map", 1, 1, 1, true);
             rebuildGraph();
         },
         {0, 0, 1, 0x06, 0x07, 0x08}},
        {"a formula is replaced",
         [&] {
             // The inputs are looked up again because the local map pointer dates from before the
             // channel moved.
             expression("load", "rpm + map", {registry.getSymbol("rpm"), registry.getSymbol("map")});
             rebuildGraph();
         },
         {0, 0, 1, 0x07, 0x08, 0x09}},
        {"a channel joins the stream and the table",
         [&] {
             // No graph rebuild: no formula uses "clt".
             channel("clt", 2);
             table["clt"] = 0;
         },
         {0, 0, 1, 0x08, 0x09, 0x0A}},
        {"a record without a GPS fix", [&] { gpsFix = false; }, {0x00, 0x33, 32}},
        {"and one with a fix", [&] { gpsFix = true; }, {0x00, 0x34, 32}},
        {"the description is emptied and read again",
         [&] {
             registry.m_graph.clear();
             registry.clear();
             Symbol* r = channel("rpm", 1);
             expression("load", "rpm * 3", {r});
             buildGraph();
         },
         {0, 0, 1, 0x09, 0x0A, 0x0B}},
    };
    for (const Step& step : steps)
    {
        step.change();
        // Copied after the change and before decoding, so both decoders start from the same state.
        DoubleHash freshVariables = converter.getVariables();
        DoubleHash freshTable = table;
        RT2ViewerConverter fresh{&registry, &freshVariables};
        converter.setGpsFix(gpsFix);
        fresh.setGpsFix(gpsFix);
        converter.refreshDependency(table);
        converter.convert(makePacket(7, step.record), table);
        fresh.refreshDependency(freshTable);
        fresh.convert(makePacket(7, step.record), freshTable);
        // Sizes are checked first because the lookups below add a missing name with the value 0,
        // which could hide its absence.
        ASSERT_EQ(table.size(), freshTable.size()) << step.what;
        for (const auto& entry : freshTable)
            EXPECT_EQ(table[entry.first], entry.second) << step.what << ": " << entry.first;
        EXPECT_EQ(converter.getVariables().size(), freshVariables.size()) << step.what;
        for (const auto& entry : freshVariables)
            EXPECT_EQ(converter.getVariables()[entry.first], entry.second)
                << step.what << ": " << entry.first;
    }
    EXPECT_EQ(table["load"], 3 * 0x0A);
}
