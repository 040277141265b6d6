// Curve definitions as the description lines fill them, and the check a curve passes before the curve
// editor switches to it.
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"
#include "parsers/CurveDescValidator.h"
#include "parsers/EditorDescs.h"
#include "tests/parsers/ParserTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

// An axis line gives minimum, maximum, number of divisions and an optional format, so 10.9 becomes
// 10, -2.7 becomes -2, and x, which has no fourth value, ends with an empty format. A curve line
// switches the target of the lines below it, which lets c, d and e try three cases of one flag.
TEST(CurveDesc, AxisAndBinLines)
{
    ParsedIni ini("[CurveEditor]\n"
                  "curve = c, \"Curve\"\n"
                  "xAxis = 0, 100, 10.9\n"
                  "yAxis = -5, 5, -2.7, \"%.1f\"\n"
                  "xBins = xb, xr, readonly\n"
                  "curve = d, \"Other\"\n"
                  "xBins = xb, xr, Readonly\n"
                  "curve = e, \"Third\"\n"
                  "xBins = xb, xr, readonly\n"
                  "xBins = xb\n");
    const QuorCurveDialogDesc* c = ini.data.m_curveEditors["c"];
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->xPointCount, 10) << "divisions are cut toward zero";
    EXPECT_EQ(c->xFormat, "");
    EXPECT_EQ(c->yPointCount, -2);
    EXPECT_EQ(c->yFormat, "%.1f");
    EXPECT_TRUE(c->xBinsReadOnly) << "the flag is the exact word";
    EXPECT_FALSE(ini.data.m_curveEditors["d"]->xBinsReadOnly) << "another letter case is not the flag";
    EXPECT_FALSE(ini.data.m_curveEditors["e"]->xBinsReadOnly) << "a later line without the flag clears it";
}

namespace {
struct Registry
{
    // These four names are the complete symbol set of the validator test; a case provokes "not
    // found" by using a name outside it.
    Registry()
    {
        for (const char* name : {"xBins", "yBins", "rpm", "map"})
        {
            auto* s = new Symbol();
            s->setBasic(name, "", true, 1, 0);
            symbols.addSymbol(s);
        }
    }
    SymbolMgr symbols;
};
} // namespace

TEST(CurveDesc, ValidatorNamesEveryMissingBinAndTheFollowedRealtimeSymbol)
{
    struct Case
    {
        const char* xBin;
        const char* yBin;
        const char* xRt;
        const char* yRt;
        bool valid;
        std::vector<std::string> messages;
    };
    // Both bins are looked up even when the first is missing, so nx and ny give two messages, x
    // before y. Of the real-time names one is looked up: x if it is given, otherwise y. That is
    // why an unknown nry passes beside rpm but fails beside an empty x. SEQUENCE in exact capitals
    // needs no symbol.
    const Case cases[] = {
        {"xBins", "yBins", "rpm", "map", true, {}},
        {"SEQUENCE", "yBins", "", "", true, {}},
        {"Sequence", "yBins", "", "", false, {"Curve 'c' xBinSymbol 'Sequence' not found"}},
        {"nx",
         "ny",
         "",
         "",
         false,
         {"Curve 'c' xBinSymbol 'nx' not found", "Curve 'c' yBinSymbol 'ny' not found"}},
        {"xBins", "", "", "", false, {"Curve 'c' yBinSymbol '' not found"}},
        {"xBins", "yBins", "nrx", "nry", false, {"Curve 'c' xRealTimeSymbol 'nrx' not found"}},
        {"xBins", "yBins", "", "nry", false, {"Curve 'c' yRealTimeSymbol 'nry' not found"}},
        {"xBins", "yBins", "rpm", "nry", true, {}},
    };
    Registry registry;
    for (const Case& c : cases)
    {
        QuorCurveDialogDesc curve;
        curve.name = "c";
        curve.xBinSymbol = c.xBin;
        curve.yBinSymbol = c.yBin;
        curve.xRealTimeSymbol = c.xRt;
        curve.yRealTimeSymbol = c.yRt;
        LogCapture log;
        EXPECT_EQ(CurveDescValidator(&curve, &registry.symbols).validate(), c.valid)
            << c.xBin << " " << c.yBin;
        std::vector<std::string> found;
        // Other log output is filtered out; the vector comparison then pins wording, count and
        // order of what is left.
        for (const std::string& line : log.lines())
            if (line.find("Curve '") != std::string::npos)
                found.push_back(line);
        EXPECT_EQ(found, c.messages) << c.xBin << " " << c.yBin << " " << c.xRt << " " << c.yRt;
    }
    QuorCurveDialogDesc curve;
    // Either pointer being null must give false without a crash.
    EXPECT_FALSE(CurveDescValidator(nullptr, &registry.symbols).validate());
    EXPECT_FALSE(CurveDescValidator(&curve, nullptr).validate());
}
