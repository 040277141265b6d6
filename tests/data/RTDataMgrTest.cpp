// Realtime data manager: name counts and the value table, viewer entries, throttling, inputs, the way of
// one record.
#include "data/RTDataMgr.h"
#include "data/RTSymbolViewers.h"
#include "data/symbols/SymbolMgr.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
// Test viewer that asks the manager for a fixed list of names and copies the table handed to each
// refresh, so a test can check how often it was told and what it was shown the last time.
class NamesViewer : public RTDataViewerBase
{
public:
    explicit NamesViewer(std::vector<wxString> names) : names(std::move(names)) {}
    void SetValue(double value) override { m_value = value; }
    void refresh(DoubleHash* values) override
    {
        ++refreshes;
        seen = *values;
    }
    // The flag makes a repeated call harmless: each name is counted once per viewer however many
    // rebuilds ask again, which matches the single release in unregisterSymbols(). Without it a
    // count would grow with every rebuild and the name would outlive its viewers.
    void require() override
    {
        if (required)
            return;
        required = true;
        for (const wxString& name : names)
            m_mgr->registerSymbol(name);
    }
    // Gives back exactly what require() took. A viewer that holds nothing returns at once, so it
    // cannot lower a count that belongs to another viewer.
    void unregisterSymbols() override
    {
        if (!required)
            return;
        required = false;
        for (const wxString& name : names)
            m_mgr->unregisterSymbol(name);
    }
    void SetValueIdx(int) override {}

    std::vector<wxString> names;
    bool required = false;
    int refreshes = 0;
    DoubleHash seen;
};

// Input with fixed answers. The optional destroyed flag is set from the destructor, which lets a
// test see that the manager deleted the object; result is changed by a test to make
// updateViewerModel() fail.
class FakeInput : public RTDataInputBase
{
public:
    FakeInput(RTDataInputType type, bool* destroyed = nullptr) : type(type), destroyed(destroyed) {}
    ~FakeInput() override
    {
        if (destroyed)
            *destroyed = true;
    }
    void refreshDependency() override {}
    int updateViewerModel() override { return result; }
    int updateInputModel() override { return 7; }
    double getValue(const wxString&) override { return 42; }
    bool isExist(const wxString&) override { return true; }
    bool isValid() override { return true; }
    RTDataInputType getType() override { return type; }
    void reset() override {}

    RTDataInputType type;
    bool* destroyed;
    int result = 0;
};

// Registers a viewer and asks for a rebuild of the required names. The rebuild itself happens
// later, in getRequiredSymbols(), and by then m_mgr must be set because NamesViewer::require()
// calls through it.
void attach(RTDataMgrBase& mgr, RTDataViewerBase& viewer)
{
    mgr.RegisterViewer(&viewer);
    viewer.m_mgr = &mgr;
    mgr.requireChanged();
}

bool has(const DoubleHash& table, const wxString& name)
{
    return table.find(name) != table.end();
}
} // namespace

TEST(RTDataMgrTest, NamesStayWhileAnyViewerNeedsThem)
{
    RTDataMgrFacade mgr;
    NamesViewer a({"rpm"}), b({"rpm", "map"});
    attach(mgr, a);
    attach(mgr, b);
    // The rebuild lets both viewers register their names: "rpm" is then needed twice and "map"
    // once.
    mgr.getRequiredSymbols();
    EXPECT_TRUE(has(mgr.getValueTable(), "rpm"));
    EXPECT_TRUE(has(mgr.getValueTable(), "map"));

    // Viewer a gives up its need of "rpm", but b still has one, so the name stays in the table.
    // The registered count still reads 2 here and drops to 1 at the next rebuild.
    EXPECT_EQ(mgr.UnRegisterViewer(&a), 0);
    EXPECT_EQ(mgr.getRegisteredCount(), 2);
    EXPECT_TRUE(has(mgr.getValueTable(), "rpm"));
    mgr.getRequiredSymbols();
    EXPECT_EQ(mgr.getRegisteredCount(), 1);
    // With the last need gone the name leaves the table at once, without a rebuild.
    EXPECT_EQ(mgr.UnRegisterViewer(&b), 0);
    EXPECT_FALSE(has(mgr.getValueTable(), "rpm"));

    // Releasing a name whose count is already 0 leaves it at 0 instead of going negative, and
    // releasing a name that was not registered creates no entry for it.
    mgr.unregisterSymbol("rpm");
    mgr.unregisterSymbol("never");
    EXPECT_EQ(mgr.getCounts().find("rpm")->second, 0);
    EXPECT_EQ(mgr.getCounts().find("never"), mgr.getCounts().end());
    // A second unregistration of the same viewer is reported as -1, while a null viewer is
    // accepted with 0.
    EXPECT_EQ(mgr.UnRegisterViewer(&a), -1);
    EXPECT_EQ(mgr.UnRegisterViewer(nullptr), 0);
}

TEST(RTDataMgrTest, RegistryDecidesWhichNamesCount)
{
    SymbolMgr registry;
    registry.addSymbol(Symbol::createScalar("rpm", 0, 0, 1));
    // With a registry given, a name is counted when the registry has a symbol for it: "rpm" is,
    // "ghost" is dropped without an entry. The manager of the previous test has no registry and
    // accepted its names as they came.
    RTDataMgrFacade mgr(&registry);
    mgr.registerSymbol("rpm");
    mgr.registerSymbol("ghost");
    EXPECT_EQ(mgr.getCounts().size(), 1u);
    registry.clear();
}

TEST(RTDataMgrTest, RebuildNeedsViewersAndThrottleHoldsNotifications)
{
    RTDataMgrFacade mgr;
    // Without viewers the rebuild leaves the request pending, so the viewer attached later is
    // still picked up.
    mgr.getRequiredSymbols();
    EXPECT_TRUE(mgr.isRequireChanged());

    NamesViewer viewer({"rpm"});
    attach(mgr, viewer);
    // Under the interval the manager starts with, three calls in a row give three refreshes.
    for (int i = 0; i < 3; ++i)
        mgr.filteredNotifyViewers();
    EXPECT_EQ(viewer.refreshes, 3);

    // An interval this long holds back both filtered calls: the viewer stays at 3 refreshes, and
    // the record is turned away although its kind is one that process() decodes. The plain
    // notifyViewers() below ignores the interval and brings the count to 4.
    mgr.m_minNotifyInterval = 1000000;
    mgr.filteredNotifyViewers();
    EXPECT_FALSE(mgr.filteredProcess(makePacket(7, {0, 0, 1, 5})));
    EXPECT_EQ(viewer.refreshes, 3);
    mgr.notifyViewers();
    EXPECT_EQ(viewer.refreshes, 4);
}

TEST(RTDataMgrTest, InputsByType)
{
    RTDataMgrFacade mgr;
    bool firstGone = false;
    // Allocated with new because the manager deletes an input when another of the same type takes
    // its place.
    auto* first = new FakeInput(11, &firstGone);
    mgr.SetInput(first);
    EXPECT_TRUE(first->isSelected());
    EXPECT_EQ(mgr.getInputType(), 11);
    EXPECT_DOUBLE_EQ(mgr.getValue("x"), 42);

    // A leftover value shows that replacing the input also empties the table, so values of the old
    // source are not shown as those of the new one.
    mgr.getValueTable()["stale"] = 1;
    auto* second = new FakeInput(11);
    mgr.registerInput(second);
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(mgr.getValueTable().empty());
    EXPECT_EQ(mgr.updateInputModel(11), 7);

    LogCapture log;
    // Type 0 selects no input. Reads then answer 0, and updateViewerModel() also returns 0 but
    // logs an error, so its return value alone does not tell this state from success.
    mgr.selectInput(0);
    EXPECT_FALSE(second->isSelected());
    EXPECT_DOUBLE_EQ(mgr.getValue("x"), 0);
    EXPECT_EQ(mgr.getInputType(), 0);
    EXPECT_EQ(mgr.updateViewerModel(), 0);
    EXPECT_EQ(log.count("RTDataMgrFacade::updateViewerModel() ERROR: m_currInput == NULL"), 1);

    // A type for which nothing is registered leaves no current input; there is no fallback to
    // another one.
    mgr.selectInput(12);
    EXPECT_EQ(mgr.getCurrentInput(), nullptr);

    mgr.selectInput(11);
    // A negative result of the input is passed on by updateViewers() and keeps the viewers from
    // being refreshed; with 0 the same call refreshes them once.
    second->result = -3;
    NamesViewer viewer({"rpm"});
    attach(mgr, viewer);
    EXPECT_EQ(mgr.updateViewers(), -3);
    EXPECT_EQ(viewer.refreshes, 0);
    second->result = 0;
    EXPECT_EQ(mgr.updateViewers(), 0);
    EXPECT_EQ(viewer.refreshes, 1);
    // Deselecting did not delete this input and nothing replaced it, so the test deletes it.
    delete second;
}

namespace {
/// A manager that decodes records over one channel, "rpm", and a viewer of it.
struct RpmWorld
{
    // The manager and the input take the registry's address, so the registry is declared before
    // them. Clearing m_const is what makes "rpm" a realtime symbol that the input decodes.
    RpmWorld() : mgr(&registry), input(&registry, nullptr), viewer({"rpm"})
    {
        registry.addSymbol(Symbol::createScalar("rpm", 0, 0, 1))->m_const = false;
        mgr.SetInput(&input);
        attach(mgr, viewer);
    }
    // Members are destroyed in reverse order, the viewer and the input before the manager, so the
    // viewers are taken out of the manager while they all still exist.
    ~RpmWorld()
    {
        mgr.UnregisterAll();
        registry.clear();
    }
    SymbolMgr registry;
    RTDataMgrFacade mgr;
    RTDataInputVEZA input;
    NamesViewer viewer;
};
} // namespace

TEST(RTDataMgrTest, ProcessDecodesRealtimeKindsOnly)
{
    RpmWorld w;
    RTDataMgrFacade& mgr = w.mgr;
    NamesViewer& viewer = w.viewer;

    // Records of kinds 5 and 13 are refused before they touch the table, which is still empty
    // afterwards.
    EXPECT_FALSE(mgr.process(makePacket(5, {1, 2, 3})));
    EXPECT_FALSE(mgr.process(makePacket(13, {1, 2, 3})));
    EXPECT_TRUE(mgr.getValueTable().empty());

    // "rpm" has offset 0 and yet reads 77, the fourth byte, so the first three bytes of the
    // payload lie ahead of the data block. No rebuild was requested by hand: the accepted record
    // brings the required name into the empty table itself.
    EXPECT_TRUE(mgr.process(makePacket(7, {0, 0, 1, 77})));
    EXPECT_DOUBLE_EQ(mgr.getValueTable()["rpm"], 77);
    mgr.notifyViewers();
    EXPECT_DOUBLE_EQ(viewer.seen["rpm"], 77);
}

namespace {
/// Marks itself dead in its destructor; a refresh after that is counted as a fault.
class MortalViewer : public RTDataViewerBase
{
public:
    explicit MortalViewer(std::atomic<int>& faults) : m_faults(faults) {}
    // Unregistration has to come before the flag falls. It must also wait for a refresh in
    // progress on the other thread, or that refresh would find the flag false at its second check.
    ~MortalViewer() override
    {
        if (m_mgr)
            m_mgr->UnRegisterViewer(this);
        m_alive = false;
    }
    void SetValue(double) override {}
    void refresh(DoubleHash*) override
    {
        if (!m_alive)
            ++m_faults;
        // Giving up the processor between the two checks widens the window in which the owner
        // thread could destroy the viewer in the middle of a refresh.
        std::this_thread::yield();
        if (!m_alive)
            ++m_faults;
    }
    void require() override {}
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}

private:
    std::atomic<int>& m_faults;
    std::atomic<bool> m_alive{true};
};

TEST(RTDataMgrTest, ViewersComeAndGoWhileAnotherThreadRefreshesThem)
{
    RTDataMgrFacade manager;
    std::atomic<int> faults{0};
    std::atomic<bool> done{false};
    // The consumer rebuilds and notifies without pause, so that its walks over the viewer list
    // overlap with registrations and removals on the main thread.
    std::thread consumer([&] {
        while (!done)
        {
            manager.getRequiredSymbols();
            manager.notifyViewers();
        }
    });
    for (int round = 0; round < 2000; ++round)
    {
        // The viewer lives for one round and is destroyed at the end of the loop body. Its m_mgr
        // is set before registration, because the consumer may reach it as soon as it is in the
        // list.
        auto viewer = std::make_unique<MortalViewer>(faults);
        viewer->m_mgr = &manager;
        manager.RegisterViewer(viewer.get());
        manager.requireChanged();
        // Yielding in every third round varies the timing: some viewers get a chance to be
        // refreshed, others go right after they came.
        if (round % 3 == 0)
            std::this_thread::yield();
    }
    // The flag must be set before the join, since the consumer loops until it sees it.
    done = true;
    consumer.join();
    EXPECT_EQ(faults.load(), 0) << "no viewer was refreshed after its unregistration";
}
} // namespace

namespace {
/// A viewer that declares the names its refresh reads.
class DeclaringViewer : public NamesViewer
{
public:
    using NamesViewer::NamesViewer;
    // A returned list lets the manager skip this viewer while none of the listed values has
    // changed. NamesViewer does not override this method and is refreshed at every notification.
    const std::vector<wxString>* refreshNames() const override { return &names; }
};
} // namespace

TEST(RTDataMgrTest, ViewersThatDeclareTheirNamesAreToldOnlyOfAChange)
{
    RTDataMgrFacade mgr;
    DeclaringViewer rpm({"rpm"}), map({"map"}), both({"rpm", "map"});
    NamesViewer plain({"rpm"});
    for (RTDataViewerBase* viewer : std::vector<RTDataViewerBase*>{&rpm, &map, &both, &plain})
        attach(mgr, *viewer);
    mgr.getRequiredSymbols();
    // The steps write straight into the live table, so no input or record is needed to change a
    // value.
    DoubleHash& values = mgr.getValueTable();
    struct Step
    {
        const char* what;
        double rpm, map;
        int rpmTold, mapTold, bothTold;
    };
    // NaN is unequal to itself under ==, so a plain comparison would report a change at the last
    // step too. The counts expected there stay at 3, 2 and 4, so the same NaN has to pass as
    // unchanged.
    const double nan = std::nan("");
    // The expected counts are running totals. For example, the pressure step changes only "map":
    // its viewer goes from 1 to 2 and the viewer of both names from 2 to 3, while the "rpm" viewer
    // stays at 2.
    const std::vector<Step> steps = {
        {"the first values reach every viewer", 1000, 50, 1, 1, 1},
        {"nothing changed", 1000, 50, 1, 1, 1},
        {"the engine speed changed", 1100, 50, 2, 1, 2},
        {"the pressure changed", 1100, 51, 2, 2, 3},
        {"NaN is a change, the same NaN again none", nan, 51, 3, 2, 4},
        {"", nan, 51, 3, 2, 4},
    };
    int count = 0;
    for (const Step& step : steps)
    {
        values["rpm"] = step.rpm;
        values["map"] = step.map;
        mgr.notifyViewers();
        ++count;
        EXPECT_EQ(rpm.refreshes, step.rpmTold) << step.what;
        EXPECT_EQ(map.refreshes, step.mapTold) << step.what;
        EXPECT_EQ(both.refreshes, step.bothTold) << step.what;
        EXPECT_EQ(plain.refreshes, count) << step.what;
    }
    // The two zeros are equal under == but count as different values here: 51 to -0.0 brings the
    // count from 2 to 3, and -0.0 to 0.0 brings it to 4.
    values["map"] = -0.0;
    mgr.notifyViewers();
    values["map"] = 0.0;
    mgr.notifyViewers();
    EXPECT_EQ(map.refreshes, 4);

    // A name that leaves the table is a change; one that comes back is another.
    values.erase("map");
    mgr.notifyViewers();
    EXPECT_EQ(map.refreshes, 5);
    EXPECT_FALSE(has(map.seen, "map"));
    values["map"] = 0.0;
    mgr.notifyViewers();
    EXPECT_EQ(map.refreshes, 6);

    // A viewer told that the values stopped shows so until its next refresh, which comes with the next
    // values even when they are the ones it had.
    mgr.notifyStopped();
    mgr.notifyViewers();
    // The "rpm" viewer stood at 3 after the steps, and the changes of "map" did not concern it.
    // The stop makes the next notification reach it with an unchanged value, giving 4, and the one
    // after that is skipped again.
    EXPECT_EQ(rpm.refreshes, 4);
    mgr.notifyViewers();
    EXPECT_EQ(rpm.refreshes, 4);
    mgr.UnregisterAll();
}

TEST(RTDataMgrTest, AViewerOfOneSymbolSkipsOnlyTheRefreshesThatWouldShowNothingNew)
{
    // Counts the calls and then forwards them, so the viewer keeps its value as usual.
    struct Counting : RTSymbolViewer
    {
        using RTSymbolViewer::RTSymbolViewer;
        void refresh(DoubleHash* values) override
        {
            ++refreshes;
            RTSymbolViewer::refresh(values);
        }
        int refreshes = 0;
    };
    RpmWorld w;
    Counting latest("rpm", &w.registry);
    attach(w.mgr, latest);
    latest.configUpdated();
    ASSERT_TRUE(w.mgr.takeRecord(makePacket(7, {0, 0, 1, 77})));
    ASSERT_TRUE(latest.hasValue());
    EXPECT_EQ(latest.getValue(), 77);
    ASSERT_TRUE(w.mgr.takeRecord(makePacket(7, {0, 0, 1, 77})));
    ASSERT_TRUE(w.mgr.takeRecord(makePacket(7, {0, 0, 1, 78})));
    EXPECT_EQ(latest.getValue(), 78);
    // The values 77, 77, 78 make two refreshes for the single-symbol viewer and three for the
    // fixture's viewer, which declares no names.
    EXPECT_EQ(latest.refreshes, 2);
    EXPECT_EQ(w.viewer.refreshes, 3);
    // Once its value is forgotten (a description in which the symbol is no realtime one, then one in
    // which it is again) the same value is news.
    w.registry.getSymbol("rpm")->m_const = true;
    latest.configUpdated();
    w.registry.getSymbol("rpm")->m_const = false;
    latest.configUpdated();
    ASSERT_FALSE(latest.hasValue());
    ASSERT_TRUE(w.mgr.takeRecord(makePacket(7, {0, 0, 1, 78})));
    EXPECT_TRUE(latest.hasValue());
    // The value is still 78, as at the last refresh; the third refresh comes from the forgotten
    // value alone.
    EXPECT_EQ(latest.refreshes, 3);
    // This viewer is declared after w and so is destroyed before it. The manager must no longer
    // hold it when w's destructor calls UnregisterAll().
    w.mgr.UnRegisterViewer(&latest);
}

namespace {
/// Notes what the record's values were at each step, and adds a value of its own to each.
class NotingValues : public RTRecordValuesIF
{
public:
    void beforeDecode(DoubleHash& values) override
    {
        steps.push_back("before");
        values["time"] = 1.5;
    }
    // Reading "rpm" here proves that the decoded values are already in the table: a record with 77
    // gives decodedSeen 77 and a derived "drpm" of 77 - 70 = 7.
    void afterDecode(DoubleHash& values) override
    {
        steps.push_back("after");
        decodedSeen = values["rpm"];
        values["drpm"] = values["rpm"] - 70;
    }
    std::vector<std::string> steps;
    double decodedSeen = -1;
};
} // namespace

TEST(RTDataMgrTest, TakeRecordDecodesCompletesAndTellsTheViewersOnlyOfADecodedRecord)
{
    RpmWorld w;
    RTDataMgrFacade& mgr = w.mgr;
    NamesViewer& viewer = w.viewer;

    // A kind the input does not decode: only the step before it runs, and no viewer is told.
    NotingValues skipped;
    EXPECT_FALSE(mgr.takeRecord(makePacket(5, {1, 2, 3}), &skipped));
    EXPECT_EQ(skipped.steps, (std::vector<std::string>{"before"}));
    EXPECT_EQ(viewer.refreshes, 0);

    // A record: its owner's values around the decoded ones, all of them in the one refresh.
    NotingValues values;
    EXPECT_TRUE(mgr.takeRecord(makePacket(7, {0, 0, 1, 77}), &values));
    EXPECT_EQ(values.steps, (std::vector<std::string>{"before", "after"}));
    EXPECT_DOUBLE_EQ(values.decodedSeen, 77);
    ASSERT_EQ(viewer.refreshes, 1);
    EXPECT_DOUBLE_EQ(viewer.seen["rpm"], 77);
    EXPECT_DOUBLE_EQ(viewer.seen["time"], 1.5);
    EXPECT_DOUBLE_EQ(viewer.seen["drpm"], 7);

    // Without an owner's values, and held by the minimum interval: decoded, not shown.
    mgr.m_minNotifyInterval = 1000000;
    // The result tells that the record was decoded, not that it was shown: the table moves on to
    // 78 while the viewer stays at one refresh.
    EXPECT_TRUE(mgr.takeRecord(makePacket(7, {0, 0, 1, 78})));
    EXPECT_DOUBLE_EQ(mgr.getValueTable()["rpm"], 78);
    EXPECT_EQ(viewer.refreshes, 1);
}
