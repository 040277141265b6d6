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
    EXPECT_TRUE(STDataModelHelper::compare(&a, &a, pageList({0, 3, 31})).empty());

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

    wxString eighteen;
    for (int i = 0; i < 18; ++i)
        eighteen += wxString::Format("%02X  ", i + 1);
    UserDataLoader::loadToModel(
        {entry("tab", eighteen), entry("small", "01 zz 03"), entry("sc", "7F"), entry("unknown", "01")},
        registry, &model);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(model.getRawData(2, i), i + 1);
    EXPECT_EQ(model.getRawData(2, 16), 0);
    EXPECT_EQ(
        log.count(
            "-----UserDataLoader::loadToModel() - tab user data size mismatch ( symbol: 16, user: 18 )"),
        1);
    EXPECT_EQ(model.getRawData(2, 100), 1);
    EXPECT_EQ(model.getRawData(2, 101), 0);
    EXPECT_EQ(model.getRawData(2, 102), 3);
    EXPECT_EQ(model.getRawData(2, 200), 0);
    EXPECT_TRUE(model.isDataDirty(2, 0));
    registry.clear();
}

TEST(STDataHelpersTest, FillsVariablesRawOrScaled)
{
    Symbols symbols;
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
