// Configuration image helpers: differences of two images, user data into an image, values as variables.
#include "data/STDataHelpers.h"
#include "data/symbols/SymbolMgr.h"
#include "parsers/MTConfigData.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
wxArrayInt pageList(std::initializer_list<int> pages)
{
    wxArrayInt out;
    for (int page : pages)
        out.Add(page);
    return out;
}

/// An image whose page 5 has no buffer and whose page 6 is smaller.
class PartialModel : public STDataModelSerial
{
public:
    using STDataModelSerial::STDataModelSerial;
    // Page 5 answers null and page 6 reports 256 bytes, so compare() has to check both the buffer
    // and the size before it reads a page's bytes.
    unsigned char* getRawBuffer(int page) override
    {
        return page == 5 ? nullptr : STDataModelSerial::getRawBuffer(page);
    }
    int getPageSize(int page) const override { return page == 6 ? 256 : PAGE_SIZE; }
};

UserDataDesc entry(const wxString& name, const wxString& bytes)
{
    UserDataDesc desc;
    desc.m_symbolName = name;
    desc.m_bytes = bytes;
    return desc;
}
} // namespace

TEST(STDataHelpersTest, CompareListsDifferingOffsetsPerPage)
{
    Symbols symbols;
    STDataModelSerial a(symbols.table, nullptr);
    PartialModel b(symbols.table, nullptr);
    // Equal images give an empty result, not pages with empty sets.
    EXPECT_TRUE(STDataModelHelper::compare(&a, &a, pageList({0, 3, 31})).empty());

    // Four pages are changed but one is reported. Page 3 differs at 10 and at its last byte, 511;
    // page 5 has no buffer, page 6 has another size, and page 7 is not in the list asked for.
    b.setRawData(1, 3, 10, USER);
    b.setRawData(1, 3, 511, USER);
    b.setRawData(1, 5, 0, USER);
    b.setRawData(1, 6, 0, USER);
    b.setRawData(1, 7, 0, USER);
    const IntToIntSetHash diff = STDataModelHelper::compare(&a, &b, pageList({3, 5, 6}));
    ASSERT_EQ(diff.size(), 1u);
    ASSERT_NE(diff.find(3), diff.end());
    const IntSet& offsets = diff.find(3)->second;
    EXPECT_EQ(offsets.size(), 2u);
    EXPECT_TRUE(offsets.count(10) && offsets.count(511));
}

TEST(STDataHelpersTest, UserDataWritesBytesOfArraysOnly)
{
    SymbolMgr registry;
    registry.addSymbol(Symbol::createArray("tab", 16, 1, 2, 0));
    registry.addSymbol(Symbol::createArray("small", 4, 1, 2, 100));
    registry.addSymbol(Symbol::createScalar("sc", 2, 200, -1));
    STDataModelSerial model(registry.m_allSymbols, nullptr);
    LogCapture log;

    // Eighteen values for a table of 16, each followed by two spaces. The logged count of 18 shows
    // that the empty pieces between the spaces are not taken for values.
    wxString eighteen;
    for (int i = 0; i < 18; ++i)
        eighteen += wxString::Format("%02X  ", i + 1);
    UserDataLoader::loadToModel(
        {entry("tab", eighteen), entry("small", "01 zz 03"), entry("sc", "7F"), entry("unknown", "01")},
        registry, &model);
    // The values that fit are written and the rest is dropped: byte 16, just behind the table, is
    // still 0.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(model.getRawData(2, i), i + 1);
    EXPECT_EQ(model.getRawData(2, 16), 0);
    EXPECT_EQ(
        log.count(
            "-----UserDataLoader::loadToModel() - tab user data size mismatch ( symbol: 16, user: 18 )"),
        1);
    // An unreadable piece keeps its place: "01 zz 03" writes 1 at 100, leaves 101 alone and writes
    // 3 at 102. Skipping it without counting would move the 3 to the wrong element.
    EXPECT_EQ(model.getRawData(2, 100), 1);
    EXPECT_EQ(model.getRawData(2, 101), 0);
    EXPECT_EQ(model.getRawData(2, 102), 3);
    // A scalar is not written from user data, and the entry with an unknown name does not stop the
    // others.
    EXPECT_EQ(model.getRawData(2, 200), 0);
    EXPECT_TRUE(model.isDataDirty(2, 0));
    registry.clear();
}

TEST(STDataHelpersTest, UserDataGivesEachElementOfItsTypeItsOwnBytes)
{
    // Each piece is one element's hex pattern at the width of its type, stored high byte first. So
    // 01F4 is 500 and lands as 01 F4, and FED4 in a signed 16-bit table is 65236 - 65536 = -300.
    struct Case
    {
        const char* name;
        bool isSigned;
        int size;
        const char* pieces;
        std::vector<double> values;
        std::vector<int> bytes;
    };
    const std::vector<Case> cases = {
        {"u08", false, 1, "C8 07", {200, 7}, {0xC8, 0x07}},
        {"u16", false, 2, "01F4 FFFF", {500, 65535}, {0x01, 0xF4, 0xFF, 0xFF}},
        {"s08", true, 1, "FB 80", {-5, -128}, {0xFB, 0x80}},
        {"s16", true, 2, "FED4 8000", {-300, -32768}, {0xFE, 0xD4, 0x80, 0x00}},
    };
    SymbolMgr registry;
    std::vector<UserDataDesc> entries;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // The tables start 8 bytes apart and hold at most 4 bytes, so a write past a table's end
        // lands in a gap and is caught below instead of changing the next table.
        Symbol* s = registry.addSymbol(Symbol::createArray(cases[i].name, 2, 1, 2, static_cast<int>(i) * 8));
        s->setType(cases[i].isSigned, cases[i].size, false);
        entries.push_back(entry(cases[i].name, cases[i].pieces));
    }
    STDataModelSerial model(registry.m_allSymbols, nullptr);
    UserDataLoader::loadToModel(entries, registry, &model);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        const Symbol& s = *registry.getSymbol(c.name);
        for (size_t b = 0; b < c.bytes.size(); ++b)
            EXPECT_EQ(model.getRawData(2, s.m_offset + static_cast<int>(b)), c.bytes[b])
                << c.name << " byte " << b;
        // Nothing beyond the table's own bytes.
        EXPECT_EQ(model.getRawData(2, s.m_offset + static_cast<int>(c.bytes.size())), 0) << c.name;
        for (size_t e = 0; e < c.values.size(); ++e)
            EXPECT_EQ(model.getViewerData(s, 0, static_cast<unsigned>(e)), c.values[e])
                << c.name << "[" << e << "]";
    }
    registry.clear();
}

TEST(STDataHelpersTest, FillsVariablesRawOrScaled)
{
    Symbols symbols;
    // The scale of 0.5 sets the two forms apart: raw 255 stays 255 in the raw hash and becomes
    // 127.5 in the scaled one.
    symbols.scalar("cfg", 1, 0).setFormat(0.5, 0, 0, 0, 0);
    STDataModelSerial model(symbols.table, nullptr);
    model.setRawData(0xFF, 1, 0, ECU);
    VariableDataDH raw, scaled;
    STDataHelper::fillVariableHashFromModel(model, symbols.table, raw, true);
    STDataHelper::fillVariableHashFromModel(model, symbols.table, scaled, false);
    double value = 0;
    ASSERT_TRUE(raw.getValue("cfg", &value, nullptr));
    EXPECT_DOUBLE_EQ(value, 255);
    ASSERT_TRUE(scaled.getValue("cfg", &value, nullptr));
    EXPECT_DOUBLE_EQ(value, 127.5);
}
