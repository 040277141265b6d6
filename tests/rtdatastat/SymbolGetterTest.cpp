// Required-symbol getters: roles filed from a registry, values copied from a record.
#include "rtdatastat/SymbolGetter.h"
#include "data/symbols/SymbolMgr.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

// Tests two lookups that fill a caller's map: one files symbols under role names, the other copies
// numbers from a record. Both treat an empty request as a failure, but a missing name fails only
// the second.
TEST(SymbolGetter, FilesFoundNamesUnderTheirRolesAndFailsOnlyWithoutRegistryOrNames)
{
    SymbolMgr registry;
    auto* rpm = new Symbol();
    rpm->setExpr("rpm", "{rpmVHR}");
    registry.addSymbol(rpm);
    SymbolTable out;
    out["x_rt"] = nullptr;
    LogCapture log;
    SymbolGetter getter(&registry);
    EXPECT_FALSE(getter.get(StringHash(), out));
    EXPECT_EQ(log.count("RequiredSymbols is empty!"), 1);

    StringHash required;
    required["rpm"] = "x_rt";
    required["nothere"] = "y_rt";
    EXPECT_TRUE(getter.get(required, out));
    EXPECT_EQ(out["x_rt"], registry.getSymbol("rpm"));
    // count is used because operator[] would insert the missing role.
    EXPECT_EQ(out.count("y_rt"), 0u);

    SymbolGetter none(nullptr);
    EXPECT_FALSE(none.get(required, out));
    // One getter without a registry and one call on it log the message twice.
    EXPECT_EQ(log.count("mSymbolMgr is NULL!"), 2);
}

TEST(SymbolValueGetter, CopiesWhatTheRecordHoldsAndTellsWhetherItHeldAll)
{
    DoubleHash required, record;
    SymbolValueGetter getter;
    EXPECT_FALSE(getter.get(required, record));
    required["rpm"] = 1;
    required["knockval0"] = -5;
    record["rpm"] = 3000;
    EXPECT_FALSE(getter.get(required, record));
    // The value found is copied although the call returns false, and the missing one keeps its old
    // -5.
    EXPECT_EQ(required["rpm"], 3000);
    EXPECT_EQ(required["knockval0"], -5);
    record["knockval0"] = 12;
    EXPECT_TRUE(getter.get(required, record));
    EXPECT_EQ(required["knockval0"], 12);
}
