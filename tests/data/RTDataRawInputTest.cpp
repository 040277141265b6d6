// Raw-buffer realtime input: unsigned reads, symbols beyond the block, unknown names, dependent
// expressions and which symbols a stream decodes.
#include "data/RTDataRawInput.h"
#include "data/symbols/SymbolMgr.h"

#include <gtest/gtest.h>

namespace {
// Supplies plain answers for the methods the raw input base leaves open, so that its buffer
// decoding can be run without a device.
class BlockInput : public RTDataRawInputBase
{
public:
    using RTDataRawInputBase::RTDataRawInputBase;
    int updateViewerModel() override { return 0; }
    int updateInputModel() override { return 0; }
    bool isExist(const wxString&) override { return true; }
    bool isValid() override { return true; }
    RTDataInputType getType() override { return 99; }
    void reset() override {}
};

class RawInputTest : public ::testing::Test
{
protected:
    RawInputTest() { input.setValueTable(&table); }
    // The graph was given pointers to the registry's symbols, so it is emptied before they go.
    ~RawInputTest() override
    {
        registry.m_graph.clear();
        registry.clear();
    }
    Symbol* channel(const wxString& name, int offset, int size, bool isConst = false, int source = 1)
    {
        auto* s = new Symbol;
        s->setBasic(name, "", isConst, 0, offset);
        s->setType(true, size, false);
        s->m_source = source;
        return registry.addSymbol(s);
    }
    // Decodes one block into the table. The vector is a parameter and dies on return, so the
    // buffer is taken away from the input again before that.
    void decode(std::vector<unsigned char> block, int stream = -1)
    {
        input.setRTDataBuffer(block.data(), static_cast<int>(block.size()));
        input.fillSymbolValues(stream);
        input.setRTDataBuffer(nullptr, 0);
    }

    SymbolMgr registry;
    DoubleHash table;
    BlockInput input{&registry, nullptr};
};
} // namespace

TEST_F(RawInputTest, ReadsUnsignedAndScalesBeyondTheBlock)
{
    channel("word", 0, 2);
    // This symbol needs bytes 6 to 9 and the block ends at 7, so its raw value counts as 0. The
    // offset is added before scaling: (0 + 3) * 2 = 6.
    channel("far", 6, 4)->setFormat(2, 3, 0, 0, 0);
    table["word"] = table["far"] = table["nothing"] = table["time"] = 0;
    // The bytes FF FE are read high byte first and unsigned, giving 65534, although channel()
    // declares the symbol signed; a signed read would give -2. Names the registry does not know
    // receive -1.
    decode({0xFF, 0xFE, 0, 0, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(table["word"], 65534);
    EXPECT_DOUBLE_EQ(table["far"], 6);
    EXPECT_DOUBLE_EQ(table["nothing"], -1.0);
    EXPECT_DOUBLE_EQ(table["time"], -1.0);
}

TEST_F(RawInputTest, ConstantsOnlyThroughAnExplicitStream)
{
    channel("cfg", 0, 1, true, 5);
    table["cfg"] = 0;
    // The default stream passes over constant symbols. Naming stream 5, the symbol's own source,
    // decodes it.
    decode({7});
    EXPECT_DOUBLE_EQ(table["cfg"], 0);
    decode({7}, 5);
    EXPECT_DOUBLE_EQ(table["cfg"], 7);
}

TEST_F(RawInputTest, ComputesDependentExpressions)
{
    Symbol* rpm = channel("rpm", 0, 1);
    auto* twice = new Symbol;
    twice->setExpr("twice", "rpm * 2");
    // The edge to "rpm" and the order set up below have the operand computed before the
    // expression. Only "twice" is in the table, so its operand is decoded without being asked for:
    // 21 * 2 = 42.
    registry.addSymbol(twice)->insertNode(rpm);
    registry.m_graph.addNode(rpm);
    registry.m_graph.addNode(twice);
    registry.m_graph.setupOrder();
    table["twice"] = 0;
    decode({21});
    EXPECT_DOUBLE_EQ(table["twice"], 42);
}
