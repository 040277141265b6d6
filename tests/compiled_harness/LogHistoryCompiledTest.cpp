#include "comm/packets/VEZAFileLogger.h"
#include "common/QuorContext.h"
#include "config/QDPreferences.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/FirmwareInfo.h"
#include "loghistory/IniFileManager.h"
#include "loghistory/LogHistoryMgr.h"
#include "tests/compiled/CompiledLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace compiledtest;

namespace {

/// A history over a two-record log, asking for `names`.
struct History
{
    explicit History(std::initializer_list<const char*> names) : rt(&symbols)
    {
        st.setModel(&model.model);
        st.setDeviceModel(&model.model);
        for (const char* n : names)
            rt.getValueTable()[n] = -1;
        VEZAFileLogger logger(512);
        logger.setFile(dir.file("two.quorlog"));
        logger.setHeader("# Quor Log Header, 512 byte\nBlockSize=512\nLogVersion=2\nVersion=1.2.27\n");
        logger.enableLog(true);
        std::vector<unsigned char> record(75, 0);
        record[0] = 42;   // secl
        record[9] = 255;  // battery ADC: 30 V
        record[17] = 250; // raw pulse width: 1 ms
        // The second record follows a new configuration: an injector opening time of 10 × 16 µs.
        for (const VEZAPacket& p : {config(page(0)), rtTime(1000), realtime(record),
                                    config(page(0, {{32, 10}})), rtTime(1100), realtime(record)})
            logger.process(p);
        logger.enableLog(false);
        history = std::make_unique<LogHistoryMgr>(&rt, &st, &symbols);
        EXPECT_TRUE(history->loadHistoryFromLog(dir.file("two.quorlog")));
    }
    DoubleHash record(int index)
    {
        IntArray list;
        list.Add(index);
        DoubleHashArray out;
        history->getHistory(list, out, false);
        DoubleHash values = *out[0];
        for (DoubleHash* s : out)
            delete s;
        return values;
    }

    TempDir dir;
    Model model;
    SymbolMgr symbols;
    RTDataMgrFacade rt;
    STDataMgrFacade st;
    std::unique_ptr<LogHistoryMgr> history;
};

} // namespace

TEST(LogHistoryCompiled, AnAvailableCompiledDescriptionComputesTheHistorysRecords)
{
    History h({"secl", "fw_build"});
    auto* manager = new IniFileManager();
    h.history->setIniFileManager(manager);
    manager->update(FirmwareVersion(1, 2, 27), BoolHash());
    ASSERT_TRUE(manager->isEnabledAndAvailable());
    const DoubleHash values = h.record(1);
    EXPECT_EQ(values.find("secl")->second, 42);
    EXPECT_EQ(values.find("fw_build")->second, 27);
    EXPECT_EQ(values.find("rtidx")->second, 1);
    EXPECT_DOUBLE_EQ(values.find("time")->second, 0.1);
}

TEST(LogHistoryCompiled, TheInterpretedWayTakesThePulseWidthOfTheHandCodedEvaluator)
{
    QuorContextHelper::Scope context;
    // With the compiled descriptions switched off in the preferences the history takes its interpreted way.
    QDPreferences::Scope preferences;
    QDPreferences::SetValue("/general/compiled_inifiles_enabled", wxVariant(0L));
    FirmwareInfo info;
    info.setFirmwareVersion("1.2.27");
    QuorContextHelper::setObject("FirmwareInfo", &info);
    History h({"pulseWidth", "dutyCycle"});
    const DoubleHash values = h.record(0);
    EXPECT_NEAR(values.find("pulseWidth")->second, 1.0, 1e-12);
    EXPECT_NEAR(values.find("dutyCycle")->second, 1.0 * 100 / 120000, 1e-12);
    // At 30 V the opening time adds in full, from the record's own configuration.
    EXPECT_NEAR(h.record(1).find("pulseWidth")->second, 1.16, 1e-12);
    EXPECT_NEAR(h.record(0).find("pulseWidth")->second, 1.0, 1e-12);
    // The history's own configuration keeps its bytes: the evaluator's curves went into its copy.
    EXPECT_EQ(h.model.model.getRawData(31, 101), 0);
}
