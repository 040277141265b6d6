// Configuration image: dirty marks by byte source, value encoding, packet application with its limits,
// copies and counts, unknown names, and stores bounded to the symbol's bytes.
#include "data/STDataModel.h"
#include "comm/packets/VEZADescriptor.h"
#include "data/STDataIO.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/data/ModelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Each test gets a fresh model over its own symbol table and layout. The model receives the
// layout's address, so pages and tables a test adds later still steer the packets it processes.
class STDataModelTest : public ::testing::Test
{
protected:
    STDataModelTest() : model(symbols.table, &layout) {}

    // Reads go through the raw accessor, so expectations compare stored bytes without any scale or
    // expression applied.
    unsigned char byte(int page, int offset) const { return model.getRawData(page, offset); }

    // The layout and the symbols must stand before the model: members are constructed in
    // declaration order, and the model's constructor takes both.
    VEZADescriptor layout;
    Symbols symbols;
    STDataModelSerial model;
};

// Keeps byte writes and page reads in call order instead of sending them. The bulk and burn
// overrides leave no trace, so a test that uses this recorder cannot tell whether they were
// called.
class RecordingIO : public STDataIOBase
{
public:
    void readAllData() override {}
    void writeAllData() override {}
    void burnData() override {}
    void write(unsigned int page, unsigned int offset, unsigned char value) override
    {
        writes.push_back({static_cast<int>(page), static_cast<int>(offset), value});
    }
    void read(int page) override { reads.push_back(page); }
    struct Write
    {
        int page, offset, value;
        // Needed for comparing whole vectors with EXPECT_EQ, which checks order and number of
        // writes along with their contents.
        bool operator==(const Write& o) const
        {
            return page == o.page && offset == o.offset && value == o.value;
        }
    };
    std::vector<Write> writes;
    std::vector<int> reads;
};
} // namespace

TEST_F(STDataModelTest, ByteSourcesDecideTheDirtyMarks)
{
    // A user's 7 over the initial 0 changes the byte, and that change marks both the byte and its
    // page.
    model.setRawData(7, 1, 10, USER);
    EXPECT_TRUE(model.isDataDirty(1, 10));
    EXPECT_TRUE(model.isPageDirty(1));

    // A store of the value already held: nothing for USER, a mark for USER_FORCE_WRITE.
    model.setRawData(0, 1, 11, USER);
    EXPECT_FALSE(model.isDataDirty(1, 11));
    model.setRawData(0, 1, 11, USER_FORCE_WRITE);
    EXPECT_TRUE(model.isDataDirty(1, 11));

    // The ECU's byte settles a position even when it equals the edit.
    model.setRawData(7, 1, 10, ECU);
    EXPECT_FALSE(model.isDataDirty(1, 10));
    // Byte 10 is settled, but byte 11 still carries its forced mark. The page mark may only go
    // with the last marked byte on it, which the next ECU store shows.
    EXPECT_TRUE(model.isPageDirty(1));
    model.setRawData(9, 1, 11, ECU);
    EXPECT_EQ(byte(1, 11), 9);
    EXPECT_FALSE(model.isPageDirty(1));

    // A source number without a meaning, a page on either side of 0 to 31 and an offset just past
    // 511 are each dropped: no byte changes and the dirty count stays 0.
    model.setRawData(5, 1, 12, 3);
    model.setRawData(5, 32, 0, USER);
    model.setRawData(5, -1, 0, USER);
    model.setRawData(5, 1, 512, USER);
    EXPECT_EQ(byte(1, 12), 0);
    EXPECT_EQ(model.getDirtyCount(), 0);

    EXPECT_EQ(getSourceAsString(USER), "USER");
    EXPECT_EQ(getSourceAsString(USER_FORCE_WRITE), "USER_FORCE_WRITE");
    EXPECT_EQ(getSourceAsString(ECU), "ECU");
    EXPECT_EQ(getSourceAsString(7), "ERROR - UNKNOWN MODEL SOURCE");
}

TEST_F(STDataModelTest, EncodesValuesByKind)
{
    // The symbols occupy separate bytes of page 2, so one case cannot disturb the bytes another
    // one checks.
    Symbol& u8 = symbols.scalar("u8", 2, 0);
    Symbol& s8 = symbols.scalar("s8", 2, 1, 1, true);
    Symbol& u16 = symbols.scalar("u16", 2, 2, 2);
    Symbol& arr = symbols.array("arr", 2, 10, 4, 1);
    struct Case
    {
        Symbol* symbol;
        unsigned col;
        double value;
        int offset;
        std::vector<unsigned char> bytes;
    };
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3, which is 0xFD. Unsigned
    // values stop at their limits, so 300 gives 255 and -5 gives 0. Words go high byte first: 4660
    // is 0x1234 and is stored as 0x12, 0x34.
    const std::vector<Case> cases = {
        {&u8, 0, 300, 0, {255}},           {&u8, 0, -5, 0, {0}},        {&u8, 0, 2.5, 0, {3}},
        {&s8, 0, -2.5, 1, {0xFD}},         {&s8, 0, 200, 1, {0xC8}},    {&u16, 0, 4660, 2, {0x12, 0x34}},
        {&u16, 0, 70000, 2, {0xFF, 0xFF}}, {&arr, 0, 255.4, 10, {255}}, {&arr, 1, 254.6, 11, {255}},
        {&arr, 2, -0.4, 12, {0}},          {&arr, 3, -1.2, 13, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.symbol->getName() + wxString::Format(" %g", c.value));
        model.setModelData(*c.symbol, 0, c.col, c.value);
        for (size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(byte(2, c.offset + static_cast<int>(i)), c.bytes[i]);
    }
    // Both reads see the last case stored for their symbol. The byte 0xC8 is 200 and reads as 200
    // - 256 = -56 when signed; the word was limited from 70000 to 65535.
    EXPECT_DOUBLE_EQ(model.getViewerData(s8, 0, 0), -56);
    EXPECT_DOUBLE_EQ(model.getViewerData(u16, 0, 0), 65535);
}

TEST_F(STDataModelTest, BitFieldKeepsTheOtherBits)
{
    Symbol& field = symbols.bits("field", 3, 0, 2, 4);
    // 0xE3 is 1110 0011: bits 2 to 4, the field's own, are clear, and the bits around them are set
    // where a stray write would show.
    model.setRawData(0xE3, 3, 0, ECU);
    // Three bits hold at most 7, so 9 is limited to 7. Mere masking would have left 9 & 7 = 1.
    model.setModelData(field, 0, 0, 9);
    EXPECT_EQ(byte(3, 0), 0xE3 | (7 << 2));
    EXPECT_DOUBLE_EQ(model.getViewerData(field, 0, 0), 7);
    model.setModelData(field, 0, 0, -1);
    EXPECT_EQ(model.getBits(field), 7u);
    // Going from 7 down to 2 proves that the field's old bits are cleared before the new ones are
    // put in: the byte becomes 0xEB, where a plain OR would leave 0xFF.
    model.setModelData(field, 0, 0, 2);
    EXPECT_EQ(byte(3, 0), 0xE3 | (2 << 2));
}

TEST_F(STDataModelTest, TransformationsReplaceScaleAndTrans)
{
    Symbol& doubled = symbols.scalar("doubled", 4, 0);
    // Scale 3 and trans 7 are decoys. Applied as scale * (raw + trans) they would show 3 * (10 +
    // 7) = 51, while the expression gives 10 * 2 = 20.
    doubled.setFormat(3, 7, 0, 0, 0);
    doubled.setExpressionsForTransformations("x*2", "x/2");
    model.setRawData(10, 4, 0, ECU);
    EXPECT_DOUBLE_EQ(model.getViewerData(doubled, 0, 0), 20);
    // Storing runs the second expression, the inverse of the first: 30 / 2 = 15 is the byte kept.
    model.setModelData(doubled, 0, 0, 30);
    EXPECT_EQ(byte(4, 0), 15);
}

TEST_F(STDataModelTest, ComputedConstantWritesItsInverseTarget)
{
    symbols.scalar("T", 4, 5);
    Symbol& c = symbols.computed("C", "T + 1");
    // A store to C evaluates this expression with the new value of C and puts the result into the
    // target: 8 - 1 = 7 goes to T's byte. Reading C then computes 7 + 1 = 8 from T again.
    c.m_writeExpr = "C - 1";
    c.m_writeTarget = "T";
    model.setModelData(c, 0, 0, 8);
    EXPECT_EQ(byte(4, 5), 7);
    EXPECT_DOUBLE_EQ(model.getViewerData(c, 0, 0), 8);
    double value = 0;
    // The lookup by name has to agree with the lookup by symbol, since expressions refer to
    // symbols by name.
    ASSERT_TRUE(model.getValue("C", &value, nullptr));
    EXPECT_DOUBLE_EQ(value, 8);
}

TEST_F(STDataModelTest, CircularComputedSymbolsDoNotRecurseForever)
{
    // A needs B and B needs A. Only an end to the evaluation and a finite number are demanded; the
    // value itself is left open on purpose, so callers must not rely on it.
    Symbol& a = symbols.computed("A", "B + 1");
    symbols.computed("B", "A + 1");
    EXPECT_TRUE(std::isfinite(model.getViewerData(a, 0, 0)));
}

TEST_F(STDataModelTest, FloatsReadBackAsStored)
{
    Symbol& f = symbols.scalar("f", 5, 0, 4, true);
    // With the flag set the four bytes hold an IEEE single instead of a whole number. 1.5 is
    // 0x3FC00000, stored high byte first, hence 0x3F and 0xC0 in the first two bytes.
    f.m_float = true;
    model.setModelData(f, 0, 0, 1.5);
    EXPECT_EQ(byte(5, 0), 0x3F);
    EXPECT_EQ(byte(5, 1), 0xC0);
    EXPECT_DOUBLE_EQ(model.getViewerData(f, 0, 0), 1.5);
}

TEST_F(STDataModelTest, PacketsFillTheirPagesWithinLimits)
{
    // Table 4 (EGO correction) at offset 100 of pages 6 and 7; configuration blocks 1 and 2 on 3 and 8.
    layout.addVEZATable("VEZA_TABLE_EGOC", 100, 2, "egoc");
    // Both pages carry the same table, so a single table packet has to fill each of them.
    for (int page : {6, 7})
    {
        layout.addPage(page, "r", "w", "VEZA_GET_TABLEDATA", 0);
        layout.addVEZATableToPage(page, "VEZA_TABLE_EGOC");
    }
    layout.addPage(3, "r", "w", "VEZA_GET_CONFIG_1", 0);
    layout.addPage(8, "r", "w", "VEZA_GET_CONFIG_2", 0);

    // From here to the scan of the whole image each packet must be ignored. Pages 33 and 40 lie
    // past the last page, 31, and a stray store anywhere would break the zero check below.
    model.process(makePacket(5, {9, 1, 2}), nullptr); // unknown table id
    model.process(makePacket(5, {4}), nullptr);       // N of 1
    model.process(makePacket(200, {33, 0, 1, 2}), nullptr);
    model.process(makePacket(200, {40, 0, 1, 2}), nullptr);
    model.process(makePacket(200, {4, 0}), nullptr); // fewer than 3 bytes
    model.process(makePacket(7, {0, 0, 1, 5}), nullptr);
    for (int page = 0; page < 32; ++page)
        for (int offset = 0; offset < 512; ++offset)
            ASSERT_EQ(byte(page, offset), 0) << page << "/" << offset;

    // An edit under the coming packet: the ECU's 0xA2 must replace it and take its mark away.
    model.setRawData(0x55, 6, 101, USER);
    IntSet covered;
    // The first payload byte names the table, 4; the rest is stored from the table's offset, so
    // 0xA1 lands on 100 and 0xA2 on 101.
    model.process(makePacket(5, {4, 0xA1, 0xA2}), nullptr, &covered);
    for (int page : {6, 7})
    {
        EXPECT_EQ(byte(page, 100), 0xA1);
        EXPECT_EQ(byte(page, 101), 0xA2);
    }
    EXPECT_FALSE(model.isDataDirty(6, 101));
    // Four bytes were stored, two on each page, yet the set holds two entries, so it does not
    // count single stores.
    EXPECT_EQ(covered.size(), 2u);

    // The filter shields one byte. The 12-byte block covers offsets 0 to 11 of page 3, and only
    // offset 10 keeps the edit while 9 and 11 take the packet's 0x11.
    ModelFilter filter;
    filter.add(3, 10);
    model.setRawData(0x77, 3, 10, USER);
    std::vector<unsigned char> block(12, 0x11);
    model.process(makePacket(13, block), &filter);
    EXPECT_EQ(byte(3, 10), 0x77);
    EXPECT_EQ(byte(3, 9), 0x11);
    EXPECT_EQ(byte(3, 11), 0x11);

    // A filter entry for page 3 must not hold back bytes bound for another page.
    model.process(makePacket(14, {1, 2}), &filter);
    EXPECT_EQ(byte(8, 1), 2);
    // This packet names its page in its first payload byte, so page 4 is filled although the
    // layout has no entry for it.
    model.process(makePacket(200, {4, 0, 0xB1, 0xB2}), &filter);
    EXPECT_EQ(byte(4, 0), 0xB1);
    EXPECT_EQ(byte(4, 1), 0xB2);

    // Packet 14 finds its page through the layout. Without one it has to be dropped rather than
    // reach through the null pointer.
    STDataModelSerial withoutLayout(symbols.table, nullptr);
    withoutLayout.process(makePacket(14, {1, 2}), nullptr);
    EXPECT_EQ(withoutLayout.getRawData(8, 1), 0);
}

TEST_F(STDataModelTest, CountsCopiesAndClears)
{
    model.setRawData(1, 0, 0, USER);
    model.setRawData(1, 1, 0, USER);
    model.setRawData(1, 31, 511, USER);
    EXPECT_EQ(model.getDirtyCount(), 2);

    // Copy construction carries the dirty marks along with the bytes, whereas copyTo below hands
    // over the bytes alone and leaves the target without marks.
    STDataModelSerial copy(model);
    EXPECT_EQ(copy.getDirtyCount(), 2);
    EXPECT_EQ(copy.getRawData(31, 511), 1);

    STDataModelSerial target(symbols.table, &layout);
    model.copyTo(&target);
    EXPECT_EQ(target.getRawData(31, 511), 1);
    EXPECT_EQ(target.getDirtyCount(), 0);
    EXPECT_FALSE(target.isPageDirty(1));

    model.clear();
    EXPECT_EQ(byte(31, 511), 0);
    EXPECT_EQ(model.getDirtyCount(), 0);
    EXPECT_FALSE(model.isPageDirty(0));
}

TEST_F(STDataModelTest, UnknownNamesAndBadPositions)
{
    double value = 1;
    QuorMatrix<double> matrix;
    // An unknown name is answered differently by each accessor: -100000000 here, 0 by index and as
    // a raw byte, and false from getValue. A 0 therefore does not tell a caller that the symbol
    // exists.
    EXPECT_DOUBLE_EQ(model.getViewerData("nope", 0, 0), -100000000.0);
    EXPECT_DOUBLE_EQ(model.getViewerDataByIndex("nope", 0), 0);
    EXPECT_EQ(model.getRawData("nope"), 0);
    EXPECT_FALSE(model.getValue("nope", &value, nullptr));
    EXPECT_FALSE(model.getValue("nope", matrix));
    // Stores to unknown names have no result to check; the test requires that they return without
    // harm.
    model.setRawData("nope", 5);
    model.setScalarValue("nope", 5);
    // 32 and 512 are the first page and offset past the image, the positions an off-by-one bound
    // would let through.
    EXPECT_EQ(model.getRawData(32, 0), 0);
    EXPECT_EQ(model.getRawData(0, 512), 0);
    EXPECT_EQ(model.getRawBuffer(32), nullptr);
    // A two-byte scalar at the end of a page reads its missing byte as 0.
    Symbol& edge = symbols.scalar("edge", 1, 511, 2);
    // The byte at 511 is the high one of the word, so it counts as 0x12 * 256 = 0x1200.
    model.setRawData(0x12, 1, 511, ECU);
    EXPECT_DOUBLE_EQ(model.getViewerData(edge, 0, 0), 0x1200);
}

TEST_F(STDataModelTest, RawMatrixStoresStayInsideTheSymbol)
{
    Symbol& table = symbols.array("t", 9, 0, 2, 2);
    Symbol& wide = symbols.scalar("w", 9, 10, 2);
    // Sixteen cells for symbols of four and two bytes: the symbol's own shape limits the copy, not
    // that of the matrix. Offsets 4, 5 and 12 would show an overrun.
    QuorMatrix<unsigned char> cells(4, 4, 0xAB);
    model.setRawData(table, &cells);
    model.setRawData(wide, &cells);
    for (int offset : {0, 1, 2, 3, 10, 11})
        EXPECT_EQ(byte(9, offset), 0xAB) << offset;
    for (int offset : {4, 5, 12})
        EXPECT_EQ(byte(9, offset), 0) << offset;
    EXPECT_TRUE(model.isDataDirty(9, 3));
}

TEST_F(STDataModelTest, ArraysAsTablesAndIOWrites)
{
    Symbol& table = symbols.array("t", 2, 20, 3, 2);
    table.setFormat(0.5, 2, 0, 0, 0);
    // Raw values 0, 10, 20 and so on fill the rows in turn. Cell (1, 2) is element 1 * 3 + 2 = 5
    // with raw 50, which gives 26 after scaling.
    for (int i = 0; i < 6; ++i)
        model.setRawData(static_cast<unsigned char>(i * 10), 2, 20 + i, USER);
    QuorMatrix<double> matrix;
    ASSERT_TRUE(model.getValue("t", matrix));
    EXPECT_EQ(matrix.getRowCount(), 2u);
    EXPECT_EQ(matrix.getColCount(), 3u);
    EXPECT_DOUBLE_EQ(matrix.get(1, 2), 0.5 * (50 + 2));

    Symbol& wide = symbols.scalar("w", 2, 40, 3);
    model.setModelData(wide, 0, 0, 0x010203);
    RecordingIO io;
    model.writeViewerData(table, &io, 1, 1);
    model.writeViewerData(wide, &io, 0, 0);
    // Cell (1, 1) is element 4, so its raw 40 goes to offset 24. The three-byte scalar is sent as
    // one write per byte, high byte first.
    const std::vector<RecordingIO::Write> expected = {{2, 24, 40}, {2, 40, 1}, {2, 41, 2}, {2, 42, 3}};
    EXPECT_EQ(io.writes, expected);

    io.writes.clear();
    model.readAllDirty(&io);
    // Several dirty bytes on one page cause a single read of that page.
    EXPECT_EQ(io.reads, std::vector<int>{2});
    model.writeAllDirty(&io);
    // Five table bytes and the three of the wide scalar. The four sent one by one above are among
    // them, so neither writeViewerData nor readAllDirty takes a mark away.
    EXPECT_EQ(io.writes.size(), 8u); // the first cell stored 0 over 0
}

// The raw accessors take and give an element's whole number, at every width and in both signs, and refuse
// what its type cannot hold without touching a byte.
TEST_F(STDataModelTest, RawModelDataTakesTheWholeElementAtEveryWidth)
{
    struct Case
    {
        const char* name;
        int size;
        bool isSigned;
        bool isArray;
        int64_t value;
        std::vector<unsigned char> bytes;
    };
    // The smallest 32-bit value is written as -2147483647 - 1 because 2147483648 does not fit an
    // int before the minus is applied.
    const std::vector<Case> cases = {
        {"u08", 1, false, false, 200, {0xC8}},
        {"s08", 1, true, false, -56, {0xC8}},
        {"u16", 2, false, false, 0xBEEF, {0xBE, 0xEF}},
        {"s16", 2, true, false, -300, {0xFE, 0xD4}},
        {"u32", 4, false, false, 0xDEADBEEF, {0xDE, 0xAD, 0xBE, 0xEF}},
        {"s32", 4, true, false, -2147483647 - 1, {0x80, 0x00, 0x00, 0x00}},
        {"u16cell", 2, false, true, 65535, {0xFF, 0xFF}},
        {"s16cell", 2, true, true, -32768, {0x80, 0x00}},
        {"s32cell", 4, true, true, -2, {0xFF, 0xFF, 0xFF, 0xFE}},
    };
    // Elements are packed one behind the other on page 2, so each case starts on bytes still zero
    // and its dirty check cannot be met by an earlier case.
    int offset = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Arrays of 3 x 2 elements; the case writes row 1, column 2 (the last element).
        Symbol& s =
            c.isArray ? symbols.array(c.name, 2, offset, 3, 2) : symbols.scalar(c.name, 2, offset, c.size);
        s.setType(c.isSigned, c.size, false);
        const unsigned row = c.isArray ? 1 : 0, col = c.isArray ? 2 : 0;
        // Row 1, column 2 of three columns is element 5. For u16cell, which starts at offset 14,
        // its first byte is 14 + 5 * 2 = 24.
        const int first = offset + (c.isArray ? 5 * c.size : 0);
        ASSERT_TRUE(model.setRawModelData(s, row, col, c.value));
        std::vector<unsigned char> stored;
        for (int i = 0; i < c.size; ++i)
            stored.push_back(byte(2, first + i));
        EXPECT_EQ(stored, c.bytes);
        // A user edit: the bytes that changed wait to be written.
        EXPECT_TRUE(model.isDataDirty(2, first));
        EXPECT_EQ(model.getRawModelData(s, row, col), c.value);
        EXPECT_EQ(model.getViewerData(s, row, col), static_cast<double>(c.value));
        offset += (c.isArray ? 6 : 1) * c.size;
    }
}

TEST_F(STDataModelTest, RawModelDataRefusesWhatTheElementCannotHold)
{
    Symbol& u16 = symbols.scalar("u16", 3, 0, 2);
    Symbol& s16 = symbols.scalar("s16", 3, 2, 2, true);
    Symbol& u08 = symbols.scalar("u08", 3, 4);
    Symbol& s08 = symbols.scalar("s08", 3, 5, 1, true);
    Symbol& u32 = symbols.scalar("u32", 3, 6, 4);
    Symbol& cells = symbols.array("cells", 3, 10, 2, 2);
    cells.setType(false, 2, false);
    Symbol& flag = symbols.bits("flag", 3, 20, 1, 2);
    Symbol& single = symbols.scalar("single", 3, 24, 4);
    single.setType(false, 4, true);
    // Only the first byte of this word is on the page. A raw store must refuse it whole instead of
    // writing the half that fits.
    Symbol& edge = symbols.scalar("edge", 3, STDataModelSerial::PAGE_SIZE - 1, 2);
    struct Case
    {
        const char* what;
        const Symbol* symbol;
        unsigned row, col;
        int64_t value;
    };
    // Each value lies one step past a limit, so a bound that is off by one fails its own case.
    const std::vector<Case> cases = {
        {"u16 above 65535", &u16, 0, 0, 65536},
        {"u16 negative", &u16, 0, 0, -1},
        {"s16 above 32767", &s16, 0, 0, 32768},
        {"s16 below -32768", &s16, 0, 0, -32769},
        {"u08 above 255", &u08, 0, 0, 256},
        {"s08 above 127", &s08, 0, 0, 128},
        {"u32 above 2^32 - 1", &u32, 0, 0, int64_t(1) << 32},
        {"a cell past the last column", &cells, 0, 2, 1},
        {"a cell past the last row", &cells, 2, 0, 1},
        {"a bit field", &flag, 0, 0, 1},
        {"a float", &single, 0, 0, 1},
        {"bytes past the page", &edge, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        // The page is checked after each refusal, so a partial store is reported under the case
        // that made it.
        EXPECT_FALSE(model.setRawModelData(*c.symbol, c.row, c.col, c.value)) << c.what;
        EXPECT_FALSE(model.isPageDirty(3)) << c.what;
    }
    // Every limit itself is taken.
    EXPECT_TRUE(model.setRawModelData(u16, 0, 0, 65535));
    EXPECT_TRUE(model.setRawModelData(s16, 0, 0, -32768));
    EXPECT_TRUE(model.setRawModelData(u32, 0, 0, 4294967295LL));
    EXPECT_EQ(model.getRawModelData(u32, 0, 0), 4294967295LL);
    EXPECT_EQ(model.getRawModelData(flag, 0, 0), 0);
}

// A field's write changes only the bytes of its own element, for every type the description reader takes:
// the field is read from a description line as the program loads it, the page around it holds a pattern,
// and a scalar, a middle cell of an array and a bit field are written. A type the reader refuses leaves
// no field to write.
class FieldWriteStaysInsideItsBytes : public ::testing::TestWithParam<const char*>
{
};

TEST_P(FieldWriteStaysInsideItsBytes, ScalarCellAndBits)
{
    const std::string type = GetParam();
    // The three fields sit at 8, 40 and 80, far enough apart for bytes between them to reveal a
    // write that is too wide. The scale of 0.5 makes 1.5 a raw 3 and 3.5 a raw 7.
    const std::string text = "[MegaTune]\nsignature = \"QK7 1.4.0\"\n\n[Constants]\npage = 1\n"
                             "f = scalar, " +
                             type + ", 8, \"\", 0.5, 0, -100, 100, 1\n" + "a = array, " + type +
                             ", 40, [3], \"\", 0.5, 0, -100, 100, 1\n" + "b = bits, " + type +
                             ", 80, [2:4], \"n0\", \"n1\", \"n2\", \"n3\", \"n4\", \"n5\", \"n6\", \"n7\"\n";
    MTConfigData description;
    BoolHash flags;
    K7iniParser parser(&description, &flags);
    parser.parseText("types", text.data(), text.size(), true);
    VEZADescriptor layout;
    STDataModelSerial model(description.getSymbolTable(), &layout);

    struct Write
    {
        const char* name;
        unsigned col;
        double value;
    };
    for (const Write& w : {Write{"f", 0, 1.5}, Write{"a", 1, 3.5}, Write{"b", 0, 5}})
    {
        SCOPED_TRACE(w.name);
        const Symbol* symbol = description.getSymbol(w.name);
        if (!symbol)
            continue; // refused where the description is read: no write can reach the page
        // The page is refilled for each field, removing the previous write. Neighbouring offsets
        // get different bytes, so a shifted copy shows as well, and the ECU source leaves no
        // marks.
        for (int offset = 0; offset < STDataModelSerial::PAGE_SIZE; ++offset)
            model.setRawData(static_cast<unsigned char>(0x5A ^ offset), 1, offset, ECU);
        model.setModelData(*symbol, 0, w.col, w.value);
        // The element's own range, end excluded: column 1 of a U16 array at 40 covers 42 and 43,
        // and any other change on the page is an error.
        const int first = symbol->m_offset + static_cast<int>(w.col) * symbol->elementSize();
        const int last = first + symbol->elementSize();
        for (int offset = 0; offset < STDataModelSerial::PAGE_SIZE; ++offset)
            if (offset < first || offset >= last)
                EXPECT_EQ(model.getRawData(1, offset), static_cast<unsigned char>(0x5A ^ offset))
                    << "byte " << offset << " outside " << first << ".." << last - 1;
        EXPECT_NEAR(model.getViewerData(*symbol, 0, w.col), w.value, 0.5) << "the write reads back";
    }
}

// Every listed type runs as its own test, so a failure names the type and does not stop the
// others.
INSTANTIATE_TEST_SUITE_P(EveryType, FieldWriteStaysInsideItsBytes,
                         ::testing::Values("U08", "S08", "U16", "S16", "U24", "S24", "U32", "S32", "F08",
                                           "F16", "F24", "F32"));
