// Predefined analog inputs through the real configuration-data manager: which symbols are channels,
// the descriptor name read from the two values of a channel, and the write, write, burn of a pick.
#include "comm/packets/VEZADescriptor.h"
#include "common/QuorContext.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/support/RecordingSink.h"
#include "widgets/PredefinedSymbolHelper.h"

#include <gtest/gtest.h>

namespace {
// Runs the predefined-input helper against a configuration manager that has symbols for three
// channels and sends its commands to a recording sink. The tests store raw bytes in the edited
// model and read names through the helper, or let the helper save a name and look at the commands
// in the sink. The helper is handed no manager: it finds the one published in the context as
// "STDataMgrBase". The description is shared, so the constructor creates it for each test and the
// destructor cleans it up.
class PredefinedSymbolTest : public ::testing::Test
{
protected:
    PredefinedSymbolTest()
    {
        MTConfigHelper::createMTConfigData();
        MTConfigData* data = MTConfigHelper::getMTConfigData();
        int offset = 0;
        // Channel 3 gets its two values although it is no channel, so its empty name later comes
        // from the check of the input's name; channel 1 is the opposite case, a channel without
        // values. Offsets follow list order from 0, which puts adc5_type at 2 and adc5_ms at 3.
        for (const char* name : {"adc2_type", "adc2_ms", "adc5_type", "adc5_ms", "adc3_type", "adc3_ms"})
        {
            auto* symbol = new Symbol;
            symbol->setName(name);
            symbol->setBasic(name, "", true, 1, offset++);
            symbol->setType(true, 1, false);
            // Channel 2 keeps its kind in tenths, so that a stored 2.9 can be read.
            symbol->setFormat(wxString(name) == "adc2_type" ? 0.1 : 1.0, 0, -100, 100, 1);
            data->addSymbol(symbol);
        }
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        edited = std::make_unique<STDataModelSerial>(data->getSymbolTable(), &layout);
        device = std::make_unique<STDataModelSerial>(data->getSymbolTable(), &layout);
        mgr.setModel(edited.get());
        mgr.setDeviceModel(device.get());
        mgr.setInput(&io);
        mgr.setLinkState(true, true);
        scope.context().setObject("STDataMgrBase", &mgr);
    }
    ~PredefinedSymbolTest() override
    {
        mgr.UnregisterAll(false);
        MTConfigHelper::cleanup();
    }

    Symbol& symbol(const char* name) { return *MTConfigHelper::getMTConfigData()->getSymbol(name); }
    // The cast keeps the low byte: -10 is stored as 246 and -1 as 255.
    void store(const char* name, int raw) { edited->setRawData(name, static_cast<unsigned char>(raw)); }

    QuorContextHelper::Scope scope;
    VEZADescriptor layout;
    std::unique_ptr<STDataModelSerial> edited;
    std::unique_ptr<STDataModelSerial> device;
    RecordingSink sink;
    STDataIOSIPR io{&sink, nullptr};
    STDataMgrFacade mgr;
    PredefinedSymbolHelper helper;
};
} // namespace

TEST_F(PredefinedSymbolTest, OnlyTheWholeNamesOfSixChannelsArePredefined)
{
    struct Case
    {
        const char* symbol;
        bool predefined;
        const char* kind;
        const char* unit;
    };
    // Rows close to a valid name pin the match to the whole text: one digit, fixed case, nothing
    // before or after. The comma row fails a pattern that lists its digits as [0,1,2], where the
    // comma is itself a member.
    const Case cases[] = {
        {"mcp3208_ch0_pre", true, "adc0_type", "adc0_ms"},
        {"mcp3208_ch1_pre", true, "adc1_type", "adc1_ms"},
        {"mcp3208_ch2_pre", true, "adc2_type", "adc2_ms"},
        {"mcp3208_ch5_pre", true, "adc5_type", "adc5_ms"},
        {"mcp3208_ch6_pre", true, "adc6_type", "adc6_ms"},
        {"mcp3208_ch7_pre", true, "adc7_type", "adc7_ms"},
        {"mcp3208_ch3_pre", false, "", ""},
        {"mcp3208_ch4_pre", false, "", ""},
        {"mcp3208_ch,_pre", false, "", ""},
        {"xmcp3208_ch1_pre", false, "", ""},
        {"mcp3208_ch1_pre2", false, "", ""},
        {"mcp3208_ch12_pre", false, "", ""},
        {"MCP3208_ch1_pre", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(helper.isPredefinedSymbol(c.symbol), c.predefined) << c.symbol;
        EXPECT_EQ(helper.getDescSymbolName(c.symbol), c.kind) << c.symbol;
        EXPECT_EQ(helper.getDescUnitSymbolName(c.symbol), c.unit) << c.symbol;
    }
    IPredefinedSymbolHelper none;
    EXPECT_FALSE(none.isPredefinedSymbol("mcp3208_ch1_pre"));
    // Valid kinds are 0 to 15, the last one named by its number; one past either end gives an
    // empty name.
    EXPECT_EQ(helper.getDescriptorNameByIdx(15), "15");
    EXPECT_EQ(helper.getDescriptorNameByIdx(16), "");
    EXPECT_EQ(helper.getDescriptorNameByIdx(-1), "");
    EXPECT_EQ(helper.getDescriptorUnitIdx(1), "Imperial");
    EXPECT_EQ(helper.getDescriptorUnitIdx(2), "");
}

TEST_F(PredefinedSymbolTest, DescriptorNameFromTheChannelsValues)
{
    struct Case
    {
        // Raw 29 is 2.9 and names kind 2, so the fraction is cut off, not rounded; 125 is 12.5 and
        // names kind 12. 160 is 16 and -10 is -1, both just outside the valid kinds.
        int kindRaw;
        // 0 is Metric and 1 Imperial. With 2 or -1 the whole name is empty, even though raw 20 is
        // the good kind 2.
        int unitRaw;
        const char* name;
    };
    // Channel 2's kind is stored in tenths.
    const Case cases[] = {
        {29, 0, "Oil Pressure Metric"},
        {125, 1, "IC Water temp Imperial"},
        {0, 0, "WBO2 Metric"},
        {160, 0, ""},
        {-10, 0, ""},
        {20, 2, ""},
        {20, -1, ""},
    };
    for (const Case& c : cases)
    {
        store("adc2_type", c.kindRaw);
        store("adc2_ms", c.unitRaw);
        EXPECT_EQ(helper.getDescriptorName("mcp3208_ch2_pre"), c.name) << c.kindRaw << " " << c.unitRaw;
    }
    // Channel 1 has no values in this description, channel 3 is no channel.
    EXPECT_EQ(helper.getDescriptorName("mcp3208_ch1_pre"), "");
    EXPECT_EQ(helper.getDescriptorName("mcp3208_ch3_pre"), "");
    EXPECT_TRUE(sink.commands.empty());
}

TEST_F(PredefinedSymbolTest, APickWritesKindAndUnitThenOneBurn)
{
    // The kind itself contains a space, so the unit is the last word alone: "Fuel Pressure"
    // becomes 1 and "Imperial" becomes 1.
    ASSERT_TRUE(helper.saveDescriptorName("mcp3208_ch5_pre", "Fuel Pressure Imperial"));
    ASSERT_EQ(sink.commands.size(), 3u);
    const auto* kind = dynamic_cast<const WritePageCommand*>(sink.commands[0].get());
    const auto* unit = dynamic_cast<const WritePageCommand*>(sink.commands[1].get());
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(unit, nullptr);
    // Both written values are 1, so the offsets are what tells the kind's write from the unit's.
    EXPECT_EQ(kind->offset, static_cast<unsigned>(symbol("adc5_type").getOffset()));
    EXPECT_EQ(kind->value, 1);
    EXPECT_EQ(unit->offset, static_cast<unsigned>(symbol("adc5_ms").getOffset()));
    EXPECT_EQ(unit->value, 1);
    EXPECT_NE(dynamic_cast<const BurnCommand*>(sink.commands[2].get()), nullptr);
    EXPECT_EQ(helper.getDescriptorName("mcp3208_ch5_pre"), "Fuel Pressure Imperial");
}

TEST_F(PredefinedSymbolTest, NamesThatDoNotFitWriteNothing)
{
    struct Case
    {
        const char* symbol;
        const char* descriptor;
    };
    // "Fuel Pressure Kelvin" has a good kind and a bad unit: the kind must not be written before
    // the unit is known to fit, as the empty sink after the loop shows.
    const Case cases[] = {
        {"mcp3208_ch5_pre", "Volt"},
        {"mcp3208_ch5_pre", "fuel pressure Metric"},
        {"mcp3208_ch5_pre", "Fuel Pressure Kelvin"},
        {"mcp3208_ch5_pre", "Fuel Pressure metric"},
        {"mcp3208_ch5_pre", ""},
        {"mcp3208_ch1_pre", "Fuel Pressure Metric"},
        {"mcp3208_ch3_pre", "Fuel Pressure Metric"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(helper.saveDescriptorName(c.symbol, c.descriptor)) << c.symbol << " " << c.descriptor;
    EXPECT_TRUE(sink.commands.empty());
}

TEST_F(PredefinedSymbolTest, WithoutADataManagerNothingIsReadOrWritten)
{
    store("adc5_type", 2);
    store("adc5_ms", 0);
    // Read once with the manager in place, so that the empty answer below comes from its removal.
    // The same helper answers both times, so it has to look the manager up anew and not keep it.
    ASSERT_EQ(helper.getDescriptorName("mcp3208_ch5_pre"), "Oil Pressure Metric");
    scope.context().removeObject("STDataMgrBase");
    EXPECT_EQ(helper.getDescriptorName("mcp3208_ch5_pre"), "");
    EXPECT_FALSE(helper.saveDescriptorName("mcp3208_ch5_pre", "Fuel Pressure Imperial"));
    EXPECT_TRUE(sink.commands.empty());
}
