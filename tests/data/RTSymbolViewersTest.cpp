// Single-symbol realtime viewers: validity of the watched symbol, the configuration set, the re-read on
// a switch, and the continuity of the seconds counter.
#include "data/RTSymbolViewers.h"
#include "data/symbols/SymbolMgr.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {
void attach(RTDataMgrBase& mgr, RTDataViewerBase& viewer)
{
    mgr.RegisterViewer(&viewer);
    viewer.m_mgr = &mgr;
    mgr.requireChanged();
}

// Adds a symbol that counts as realtime: it is not constant and has a source.
Symbol* realtime(SymbolMgr& registry, const wxString& name)
{
    auto* s = new Symbol;
    s->setBasic(name, "", false, 0, 0);
    s->m_source = 1;
    return registry.addSymbol(s);
}
} // namespace

TEST(RTSymbolViewersTest, ConfigSwitchStateFollowsTheDescription)
{
    SymbolMgr registry;
    RTDataMgrFacade mgr;
    ConfigSwitchState state("isConfsw", &registry);
    attach(mgr, state);
    // The description does not have the symbol yet, so the value 1 put into the table by hand is
    // ignored and the state stays unknown, with -1 and an empty text.
    state.configUpdated();
    mgr.getRequiredSymbols();
    mgr.getValueTable()["isConfsw"] = 1;
    mgr.notifyViewers();
    EXPECT_EQ(state.getConfigType(), -1);
    EXPECT_EQ(state.getConfigTypeString(), "");

    // Once the symbol exists the viewer becomes valid, but the state remains -1 until a value
    // arrives. The next rebuild registers the name.
    realtime(registry, "isConfsw");
    state.configUpdated();
    EXPECT_EQ(state.getConfigType(), -1);
    mgr.getRequiredSymbols();
    EXPECT_TRUE(state.isRegistered());
    // Values 0 and 1 have a text for their configuration set; 2 is kept as a number and has an
    // empty text.
    for (const auto& c : std::vector<std::pair<double, wxString>>{{0, "-A"}, {1, "-B"}, {2, ""}})
    {
        mgr.getValueTable()["isConfsw"] = c.first;
        mgr.notifyViewers();
        EXPECT_EQ(state.getConfigType(), static_cast<int>(c.first));
        EXPECT_EQ(state.getConfigTypeString(), c.second);
    }
    mgr.UnregisterAll();
    registry.clear();
}

TEST(RTSymbolViewersTest, ConstantSymbolNeverPolled)
{
    SymbolMgr registry;
    registry.addSymbol(Symbol::createScalar("cfg", 0, 0, -1));
    RTDataMgrFacade mgr;
    RTSymbolViewer viewer("cfg", &registry);
    attach(mgr, viewer);
    // The capture starts before configUpdated(), which is the call that logs the refusal.
    LogCapture log;
    viewer.configUpdated();
    EXPECT_EQ(log.count("Symbol cfg isn't realtime!"), 1);
    mgr.getRequiredSymbols();
    EXPECT_FALSE(viewer.isRegistered());
    // A value placed in the table under the refused name still does not reach the viewer, so it
    // cannot show a constant as if it were live.
    mgr.getValueTable()["cfg"] = 3;
    mgr.notifyViewers();
    EXPECT_FALSE(viewer.hasValue());
    mgr.UnregisterAll();
    registry.clear();
}

TEST(RTSymbolViewersTest, ConfigSwitchRereadsPagesOncePerFlip)
{
    RecordingSink sink;
    RTDataMgrFacade mgr;
    ConfigSwitchViewer viewer(&sink);
    attach(mgr, viewer);
    mgr.getRequiredSymbols();
    LogCapture log;
    // The first 0 sets the starting state and sends nothing, and repeated samples are ignored. The
    // flips to 1 and back to 0 send one re-read each, which makes two commands and nothing else in
    // the sink.
    for (double sample : {0.0, 0.0, 1.0, 1.0, 0.0})
    {
        mgr.getValueTable()["isConfsw"] = sample;
        mgr.notifyViewers();
    }
    EXPECT_EQ(sink.all<ReadAllPageCommand>().size(), 2u);
    EXPECT_EQ(sink.commands.size(), 2u);
    EXPECT_EQ(log.count("CONFIG SWITCH CHANGED - 1"), 1);
    EXPECT_EQ(log.count("CONFIG SWITCH CHANGED - 0"), 1);
    mgr.UnregisterAll();
}

TEST(RTSymbolViewersTest, SecondsCounterContinuity)
{
    struct Case
    {
        std::vector<double> samples;
        int breaks;
    };
    // The counter wraps as a byte, so 255 followed by 0 is continuous. A repeated value is no
    // break either, while each skipped step is one: 5, 7, 9 has two.
    const std::vector<Case> cases = {{{254, 255, 0, 1}, 0}, {{5, 7}, 1}, {{9, 9}, 0}, {{5, 7, 9}, 2}};
    for (const Case& c : cases)
    {
        RealtimeDataChecker checker(nullptr);
        DoubleHash table;
        // The checker is first given the value just before the first sample, for example 253
        // before 254, so the first sample itself is not taken for a break.
        table["secl"] = c.samples.front() - 1;
        checker.refresh(&table);
        for (double sample : c.samples)
        {
            table["secl"] = sample;
            checker.refresh(&table);
        }
        EXPECT_EQ(checker.getBreakCount(), c.breaks) << c.samples.size();
    }
}
