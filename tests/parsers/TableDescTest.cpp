// Table descriptors: the printed form, the lookup map's null entries and the per-key setters.
#include "parsers/EditorDescs.h"

#include <gtest/gtest.h>

#include <memory>

// The descriptor also gets zRTSymbol, twinName and numberWidth, and none of them shows in the
// expected text: toString() prints seven "label: value;" pairs in a fixed order.
TEST(QuorTableDesc, PrintsNameTitleAndTheFiveSymbolsOnly)
{
    QuorTableDesc d;
    d.name = "veTable1";
    d.title = "VE";
    d.xSTSymbol = "rpmBins";
    d.xRTSymbol = "rpm";
    d.ySTSymbol = "mapBins";
    d.yRTSymbol = "map";
    d.zSTSymbol = "veTable";
    d.zRTSymbol = "veCurr";
    d.twinName = "veTable3D";
    d.numberWidth = 7;
    EXPECT_EQ(d.toString(), "name: veTable1;title: VE;xSTSymbol: rpmBins;xRTSymbol: rpm;ySTSymbol: mapBins;"
                            "yRTSymbol: map;zSTSymbol: veTable;");
    // Labels are printed even when their values are empty, so the text keeps its shape for a fresh
    // descriptor.
    QuorTableDesc empty;
    EXPECT_EQ(empty.toString(),
              "name: ;title: ;xSTSymbol: ;xRTSymbol: ;ySTSymbol: ;yRTSymbol: ;zSTSymbol: ;");
}

TEST(QuorTableDesc, CreatableByClassName)
{
    // The wxWidgets runtime class table builds the object from its name and hands over a raw
    // pointer, which the unique_ptr then owns.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("QuorTableDesc"));
    auto* d = wxDynamicCast(made.get(), QuorTableDesc);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->numberWidth, 3);
    EXPECT_EQ(d->numberPrecision, 0);
    EXPECT_DOUBLE_EQ(d->largeCellStep, 1.0);
    EXPECT_DOUBLE_EQ(d->smallCellStep, 1.0);
}

TEST(QuorTableDescH, UnknownNameLeavesANullEntryBehind)
{
    // operator[] inserts a null pointer for a missing key, so a mere lookup grows the map from 0
    // to 1; the second lookup finds that entry.
    QuorTableDescH map;
    EXPECT_EQ(map["nosuch"], nullptr);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map["nosuch"], nullptr);
    EXPECT_EQ(map.size(), 1u);
}

TEST(QuorTableDescList, SettersChangeOnlyKnownNames)
{
    QuorTableDescList list;
    // The test frees the descriptor itself; "owned" is declared after the list and so is destroyed
    // before it.
    std::unique_ptr<QuorTableDesc> owned(list.add("t", "Title"));
    list.setX("t", "xs", "xr");
    list.setY("t", "ys", "yr");
    list.setZ("t", "zs");
    list.setNumberWidth("t", 5);
    list.setNumberPrec("t", 2);
    list.setSmallCellStep("t", 0.1);
    list.setLargeCellStep("t", 0.0);
    // Names match exactly: "T" is not "t", and an empty name matches nothing.
    for (const char* other : {"", "T", "nosuch"})
    {
        list.setX(other, "bad", "bad");
        list.setZ(other, "bad");
        list.setNumberWidth(other, 99);
    }
    const QuorTableDesc& d = *owned;
    EXPECT_EQ(d.name, "t");
    EXPECT_EQ(d.title, "Title");
    EXPECT_EQ(d.xSTSymbol + d.xRTSymbol + d.ySTSymbol + d.yRTSymbol + d.zSTSymbol, "xsxrysyrzs");
    EXPECT_EQ(d.numberWidth, 5);
    EXPECT_EQ(d.numberPrecision, 2);
    EXPECT_DOUBLE_EQ(d.smallCellStep, 0.1);
    EXPECT_DOUBLE_EQ(d.largeCellStep, 0.0);
    EXPECT_EQ(list.find("nosuch"), nullptr);
    // Unlike the map above, neither the setters nor find() add an entry for an unknown name.
    EXPECT_EQ(list.m_tables.size(), 1u);
}
