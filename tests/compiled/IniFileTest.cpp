/*
 * Checks the evaluator that turns a configuration model and a realtime packet into pulse width and
 * duty cycle. The order of calls matters: a firmware version is registered in the context,
 * initRequiredSymbols picks the names to serve, set takes first the model and then the packet, and
 * calculateRequiredSymbols fills the hash. The tests cover the version threshold, the battery
 * correction, the private copy of the configuration and the input that set refuses.
 */
#include "compiled/IniFile.h"
#include "common/QuorContext.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/compiled/CompiledLog.h"

#include <gtest/gtest.h>

using namespace compiledtest;
using inifiles::IniFile;

namespace {

// The scope member is declared first, so it is already in place when the constructor body
// registers the firmware. What gets registered is the address of a member, so keep the object
// alive and unmoved while an evaluator is used.
struct Firmware
{
    explicit Firmware(const char* version)
    {
        info.setFirmwareVersion(version);
        QuorContextHelper::setObject("FirmwareInfo", &info);
    }
    QuorContextHelper::Scope context;
    FirmwareInfo info;
};

/// A model whose page 5 holds the injector settings and page 9 nothing.
struct Settings : Model
{
    Settings(int injopen, int battfac, int injocfuel, int config11)
    {
        const auto bytes = page(0, {{32, injopen}, {33, battfac}, {36, injocfuel}, {62, config11}});
        model.process(config(bytes), nullptr);
    }
};

/// A record with the battery ADC, rpm and raw pulse width of the evaluator's inputs.
VEZAPacket record(int batADC, int rpm, int pulseRaw, size_t length = 20, int subtype = 3)
{
    std::vector<unsigned char> d(length, 0);
    const unsigned char all[] = {0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 static_cast<unsigned char>(batADC),
                                 0,
                                 0,
                                 0,
                                 0,
                                 static_cast<unsigned char>(rpm >> 8),
                                 static_cast<unsigned char>(rpm),
                                 static_cast<unsigned char>(pulseRaw >> 8),
                                 static_cast<unsigned char>(pulseRaw)};
    // Both limits are needed: the default 20 bytes leave 18 and 19 at zero, while a length of 17
    // cuts off the low pulse width byte at index 17.
    for (size_t i = 0; i < length && i < sizeof all; ++i)
        d[i] = all[i];
    return realtime(d, subtype);
}

DoubleHash names(std::initializer_list<const char*> list)
{
    DoubleHash out;
    for (const char* n : list)
        out[n] = -1;
    return out;
}

} // namespace

TEST(IniFile, OnlyFirmware1_2_27AndLaterChoosesItsNames)
{
    const struct
    {
        const char* version;
        size_t chosen;
    } cases[] = {{"1.2.26", 0}, {"1.2.27", 1}, {"1.3.0", 1}};
    for (const auto& c : cases)
    {
        Firmware fw(c.version);
        IniFile evaluator;
        EXPECT_EQ(evaluator.initRequiredSymbols(names({"pulseWidth", "rpm"})).size(), c.chosen) << c.version;
    }
    // The loop's Firmware objects are gone by now, so no version is registered and even known
    // names are turned down.
    IniFile unregistered;
    EXPECT_TRUE(unregistered.initRequiredSymbols(names({"pulseWidth", "dutyCycle"})).IsEmpty());
}

TEST(IniFile, PulseWidthOverTheBatteryLine)
{
    Firmware fw("1.2.27");
    // Opening time 10 × 16 and battery factor 250 × 16: 0 µs at 19 V and above, 3840 µs at 7 V and below.
    Settings s(10, 250, 0, 0);
    // At 110 counts the battery reads 110 / 255 × 30 = 12.94 V, 5.94 V over the lower end. The
    // line falls 320 µs per volt, so 3840 - 1901 leaves about 1.939 ms on top of the 1 ms from 250
    // raw counts. A raw pulse of 0 stays 0 and gets no opening time, even at 0 V.
    const struct
    {
        int batADC, pulseRaw;
        double pulseWidth;
    } cases[] = {
        {255, 250, 1.0},
        {0, 250, 1.0 + 3.84},
        {110, 250, 1.0 + (3840 - 3840.0 / 12 * (110 / 255.0 * 30 - 7)) / 1000},
        {0, 0, 0.0},
    };
    for (const auto& c : cases)
    {
        IniFile evaluator;
        evaluator.initRequiredSymbols(names({"pulseWidth", "dutyCycle"}));
        ASSERT_TRUE(evaluator.set(&s.model));
        const VEZAPacket p = record(c.batADC, 0, c.pulseRaw);
        ASSERT_TRUE(evaluator.set(&p));
        DoubleHash values;
        evaluator.calculateRequiredSymbols(values);
        EXPECT_NEAR(values["pulseWidth"], c.pulseWidth, 1e-9) << c.batADC;
        // Raw rpm 0 counts as 1: a duty cycle of one revolution pair per 120000.
        EXPECT_NEAR(values["dutyCycle"], c.pulseWidth * 100 / 120000, 1e-12);
    }
}

TEST(IniFile, TheInjectorCurvesGoIntoACopyOfTheConfiguration)
{
    Firmware fw("1.2.27");
    Settings s(0, 0, 0, 0);
    IniFile evaluator;
    // The cast selects the model overload of set, since a bare nullptr would fit the packet
    // overload as well.
    EXPECT_FALSE(evaluator.set(static_cast<const STDataModelBase*>(nullptr)));
    ASSERT_TRUE(evaluator.set(&s.model));
    const STDataModelSerial* copy = evaluator.getModel();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getRawData(31, 100), 0);
    EXPECT_EQ(copy->getRawData(31, 101), 78);
    EXPECT_EQ(copy->getRawData(31, 168), 16);
    EXPECT_EQ(copy->getRawData(31, 19), 0);
    EXPECT_EQ(copy->getRawData(31, 35), 16);
    // The history's own configuration, which a save from memory would write, keeps its bytes.
    EXPECT_EQ(s.model.getRawData(31, 101), 0);
    EXPECT_EQ(s.model.getRawData(31, 168), 0);
}

TEST(IniFile, RecordsItCannotReadAreRefused)
{
    Firmware fw("1.2.27");
    Settings s(0, 0, 0, 0);
    IniFile evaluator;
    evaluator.initRequiredSymbols(names({"pulseWidth"}));
    ASSERT_TRUE(evaluator.set(&s.model));
    const VEZAPacket subtype4 = record(0, 0, 250, 20, 4);
    const VEZAPacket shortRecord = record(0, 0, 250, 17);
    const VEZAPacket cfg = config(page(0));
    EXPECT_FALSE(evaluator.set(&subtype4));
    EXPECT_FALSE(evaluator.set(&shortRecord));
    EXPECT_FALSE(evaluator.set(&cfg));
    // No packet was accepted, so the calculation must leave the hash without the key rather than
    // store a zero.
    DoubleHash values;
    evaluator.calculateRequiredSymbols(values);
    EXPECT_TRUE(values.find("pulseWidth") == values.end());
    EXPECT_EQ(evaluator.call("nosuch"), 0);
}
