// The group logic over a real store and carriers that record what they are asked: opening, hiding and
// restoring groups, limits and behaviours, the repeat guard, hotkeys and the menu, edit mode and its save
// policy, command routing and focus.
#include "common/EditorEvents.h"
#include "config/UserLog.h"
#include "tests/groups/GroupsTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

using namespace groupstest;

namespace {

/// A store whose saves can be made to fail, recording which groups it was asked to save.
class CountingStore : public TestStore
{
public:
    using TestStore::TestStore;
    // The name is recorded before the outcome is decided, so a refused save also appears in the
    // list. A name in the failing set returns false without reaching the real store, so its rows
    // stay as they were; other names go through the real save.
    bool saveGroup(const wxString& group) override
    {
        asked.push_back(group);
        if (failing.count(group))
            return false;
        return TestStore::saveGroup(group);
    }
    // Names in the order of the calls, repeats included. Tests clear it just before the step they
    // measure, because earlier steps may have asked for saves too.
    std::vector<wxString> asked;
    std::set<wxString> failing;
};

// Keeps only the text of each log line and drops its type, size and policy. It receives lines
// while a UserLog::Scoped points at it.
class RecordingLog : public UserLogSinkIF
{
public:
    void PutLog(UserLogType type, const wxString& html, UserLogLineSize, ShowPolicy) override
    {
        lines.push_back(html);
    }
    std::vector<wxString> lines;
};

/// Three groups of two gauges each, shown as pages (float behaviour 1).
struct ManagerFixture : StoreFixture
{
    // Groups and gauges are written first and the store is opened last, so the loaded menu already
    // holds A, B and C at positions 0, 1 and 2.
    ManagerFixture()
    {
        makeGroupsFile();
        for (const char* name : {"A", "B", "C"})
        {
            // The hotkey is built from the name, so group B answers to "FB".
            const long id = addGroup(name, 0, wxString("F") + name);
            // Ids are kept in insertion order: index 0 is the Digital gauge at x 10, index 1 the
            // Text gauge at x 100.
            ids[name].push_back(addGauge(id, "Digital", "rpm", 10, 10, 50, 50));
            ids[name].push_back(addGauge(id, "Text", "map", 100, 10, 50, 50));
        }
        QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 1L);
        store_ = &openAs<CountingStore>();
    }
    // A group that is not shown has no carrier array and gives an empty vector, so callers may
    // take element 0 only after a successful showGroup. The cast holds because the fixture's maker
    // produces FakeCarrier objects.
    std::vector<FakeCarrier*> pagesOf(const wxString& group)
    {
        std::vector<FakeCarrier*> out;
        if (GaugeCarrierBaseArray* carriers = store_->GetGroupCarriers(group))
            for (GaugeCarrierBase* c : *carriers)
                out.push_back(static_cast<FakeCarrier*>(c));
        return out;
    }
    // Moves the windows and leaves the database rows alone, so a changed x in the file proves that
    // a save ran.
    void moveItems(const wxString& group, int dx)
    {
        for (FakeCarrier* page : pagesOf(group))
            for (auto& entry : page->GetIDControlHash())
                entry.second->Move(entry.second->GetPosition() + wxPoint(dx, 0));
    }
    std::map<wxString, std::vector<long>> ids;
    CountingStore* store_;
};

// The manager gets a menu that already has one entry and must append its own submenu behind it,
// not replace what is there.
TEST(GroupManager, NewManagerState)
{
    ConfigFolders folders;
    QDPreferences::Scope prefs(nullptr);
    wxMenu menu;
    menu.Append(wxID_ANY, "first");
    MTConfigData config;
    GaugeGroupManagerSQL manager(nullptr, &menu, &config, nullptr);
    EXPECT_FALSE(manager.IsEditMode());
    EXPECT_EQ(manager.GetFirstFocusedWinID(), -1);
    ASSERT_EQ(menu.GetMenuItemCount(), 2u);
    EXPECT_EQ(menu.FindItemByPosition(1)->GetItemLabelText(), "Group");
    EXPECT_EQ(menu.FindItemByPosition(1)->GetSubMenu(), manager.GetGroupMenu());

    // Only the exact text "multi" selects behaviour 1. The comparison is case sensitive, and an
    // empty or different value falls back to 0.
    for (const auto& c :
         std::vector<std::pair<const char*, int>>{{"multi", 1}, {"single", 0}, {"", 0}, {"Multi", 0}})
    {
        QDPreferences::SetValue("/gauges/gauge_groups_behav", c.first);
        EXPECT_EQ(GaugeGroupManager::getGaugeGroupsBehav(), c.second) << c.first;
    }
}

// B is opened before A, against the name order, so the checks on the open list can tell opening
// order from menu order.
TEST(GroupManager, HideAndRestoreKeepTheOrder)
{
    ManagerFixture f;
    CountingStore& m = *f.store_;
    ASSERT_EQ(m.showGroup("B", false), 1);
    ASSERT_EQ(m.showGroup("A", false), 1);
    EXPECT_EQ(m.GetActiveGroup(), "A");
    // Position 1 is B in the name-ordered menu: its item stays ticked although A has become the
    // active group.
    EXPECT_TRUE(m.GetGroupMenu()->FindItemByPosition(1)->IsChecked());

    m.asked.clear();
    // An empty name is turned down with -2 before any save is asked for.
    EXPECT_EQ(m.hideGroup("", true), -2);
    EXPECT_TRUE(m.asked.empty());
    // For a group that is not open the save is still asked for first, and the result is then -1.
    EXPECT_EQ(m.hideGroup("C", true), -1);
    EXPECT_EQ(m.asked, std::vector<wxString>{"C"});

    // Fetched before hiding, since the group's carrier array is gone afterwards and pagesOf would
    // return nothing.
    FakeCarrier* pageB = f.pagesOf("B")[0];
    m.hideAndSaveGroups();
    EXPECT_TRUE(pageB->closed);
    EXPECT_EQ(m.GetGroupCarriers("A"), nullptr);
    EXPECT_EQ(m.m_lastCreatedCarrier, nullptr);
    // The groups are closed but their names stay in the open list, oldest first. restoreGroups
    // depends on that list to bring them back in the same order.
    EXPECT_EQ(m.GetOpenGroups(), (wxArrayString{wxArrayString(2, std::vector<wxString>{"B", "A"}.data())}));
    EXPECT_FALSE(m.GetGroupMenu()->FindItemByPosition(1)->IsChecked());

    m.restoreGroups();
    EXPECT_NE(m.GetGroupCarriers("A"), nullptr);
    EXPECT_NE(m.GetGroupCarriers("B"), nullptr);
    EXPECT_EQ(m.GetOpenGroups().size(), 2u);
    EXPECT_EQ(m.GetOpenGroups()[0], "B");

    // Unlike hideAndSaveGroups, this also empties the open list, so the restore that follows has
    // nothing to reopen.
    m.hideAllGroup();
    EXPECT_TRUE(m.GetOpenGroups().empty());
    m.restoreGroups();
    EXPECT_EQ(m.GetGroupCarriers("A"), nullptr);
}

// With a limit of 2, A and B fill it; showing C then closes A, which was opened first, and leaves
// B and C.
TEST(GroupManager, OpenGroupLimitHidesTheEarliest)
{
    ManagerFixture f;
    CountingStore& m = *f.store_;
    QDPreferences::SetValue("/gauges/max_open_group", 2L);
    ASSERT_EQ(m.showGroup("A", false), 1);
    ASSERT_EQ(m.showGroup("B", false), 1);
    ASSERT_EQ(m.showGroup("C", false), 1);
    EXPECT_EQ(m.GetGroupCarriers("A"), nullptr);
    EXPECT_NE(m.GetGroupCarriers("B"), nullptr);
    EXPECT_NE(m.GetGroupCarriers("C"), nullptr);
}

// Walks one store through both behaviours, so each step starts from the groups the previous one
// left open.
TEST(GroupManager, SingleAndMultiBehaviour)
{
    ManagerFixture f;
    CountingStore& m = *f.store_;
    QDPreferences::SetValue("/gauges/gauge_groups_behav", "single");
    ASSERT_EQ(m.showGroup("A", false), 1);
    ASSERT_EQ(m.showGroup("B", false), 1);
    EXPECT_EQ(m.GetGroupCarriers("A"), nullptr);
    // Showing the last shown group hides it.
    EXPECT_EQ(m.showGroup("B", false), -1);
    EXPECT_EQ(m.GetGroupCarriers("B"), nullptr);
    // A sticked group stays when another is shown.
    m.setStickGroup("A", true);
    // At this point nothing is shown. A is opened with its stick flag set, so opening C in single
    // mode does not close it, as opening B closed A above.
    ASSERT_EQ(m.showGroup("A", false), 1);
    ASSERT_EQ(m.showGroup("C", false), 1);
    EXPECT_NE(m.GetGroupCarriers("A"), nullptr);

    // Multi, without tabbed parent: showing a shown group hides it.
    QDPreferences::SetValue("/gauges/gauge_groups_behav", "multi");
    // C was shown last, yet A is toggled off: multi mode looks at whether the group is shown,
    // where the single mode step above hid the group shown last. The -1 tells that the call hid
    // the group.
    EXPECT_EQ(m.showGroup("A", false), -1);
    EXPECT_EQ(m.GetGroupCarriers("A"), nullptr);
    EXPECT_NE(m.GetGroupCarriers("C"), nullptr);
}

// The second argument of showGroup decides whether the repeat guard is asked; a refusal returns -4
// and logs one line.
TEST(GroupManager, RepeatGuardAndMissingDescription)
{
    ManagerFixture f;
    CountingStore& m = *f.store_;
    LogCapture log;
    // The guard runs from the store's construction.
    EXPECT_EQ(m.showGroup("A", true), -4);
    // Clears the guard's memory so that the next guarded call passes without the test having to
    // wait.
    m.forgetLastShow();
    EXPECT_EQ(m.showGroup("A", true), 1);
    // B is refused because A was shown a moment ago: the guard covers successive shows of
    // different groups, not only repeats of one.
    EXPECT_EQ(m.showGroup("B", true), -4);
    EXPECT_EQ(log.count("take it easy!!!"), 2);
    EXPECT_EQ(m.GetGroupCarriers("B"), nullptr);
    // Restoring does not ask the guard.
    EXPECT_EQ(m.showGroup("B", false), 1);

    f.config.m_valid = false;
    // The page count is taken before the call to prove that an invalid configuration stops it
    // before a page is made, not only that -2 is returned.
    const size_t pages = f.maker.pages.size();
    EXPECT_EQ(m.showGroup("C", false), -2);
    EXPECT_EQ(f.maker.pages.size(), pages);
}

// The guard is cleared before each step that must open a group, so that a refusal for being too
// quick cannot be mistaken for a broken hotkey or menu handler.
TEST(GroupManager, HotkeysAndMenuShowGroups)
{
    ManagerFixture f;
    CountingStore& m = *f.store_;
    m.forgetLastShow();
    EXPECT_TRUE(m.showGroupByHotkey("FB"));
    EXPECT_NE(m.GetGroupCarriers("B"), nullptr);
    // No group has this hotkey, so the call reports false and the key counts as unhandled.
    EXPECT_FALSE(m.showGroupByHotkey("F9"));

    wxMenuItem* itemC = m.GetGroupMenu()->FindItemByPosition(2);
    ASSERT_EQ(itemC->GetItemLabelText(), "C");
    // A real click toggles a check item before the event is sent. The test sends the event itself,
    // so it has to set the tick by hand first.
    itemC->Check(true);
    wxCommandEvent chosen(wxEVT_MENU, itemC->GetId());
    m.forgetLastShow();
    m.ProcessEvent(chosen);
    EXPECT_NE(m.GetGroupCarriers("C"), nullptr);
    itemC->Check(false);
    // The same event object is sent again with the item now unticked, and this time the group must
    // close.
    m.ProcessEvent(chosen);
    EXPECT_EQ(m.GetGroupCarriers("C"), nullptr);
    // Closing through the menu removes the name from the open list, so a later restore would not
    // bring C back.
    EXPECT_EQ(m.GetOpenGroups().Index("C"), wxNOT_FOUND);
}

// Each policy runs on a fresh fixture, because a save in one round would change the x values the
// next one compares with.
TEST(GroupManager, EditModeSavesByPolicyAndTellsListeners)
{
    struct Case
    {
        const char* policy;
        bool savesA, savesB;
    };
    // "all" saves both groups, "current" only B, which is active because it was shown last, and an
    // empty or "none" policy saves neither.
    for (const Case& c : {Case{"all", true, true}, Case{"current", false, true}, Case{"", false, false},
                          Case{"none", false, false}})
    {
        ManagerFixture f;
        CountingStore& m = *f.store_;
        QDPreferences::SetValue("/gauges/editmode_savepolicy", c.policy);
        ASSERT_EQ(m.showGroup("A", false), 1);
        ASSERT_EQ(m.showGroup("B", false), 1);
        ASSERT_EQ(m.GetActiveGroup(), "B");
        std::vector<std::pair<bool, bool>> changes;
        // Other commands may arrive under the same event type, so only edit mode changes are
        // collected, as pairs of old and new value.
        m.Bind(wxEVT_QUOR_GUI_COMMAND, [&](QuorGUICommandEvent& e) {
            if (e.GetCommand() == QuorGUICommandEvent::CMD_EDIT_MODE_CHANGED)
                changes.emplace_back(e.GetValue("old_value", wxVariant()).GetBool(),
                                     e.GetValue("new_value", wxVariant()).GetBool());
        });
        m.SetEditMode(true);
        // Switching on twice must count once: neither a second event nor a second call to the page
        // is expected below.
        m.SetEditMode(true);
        // The items move between switching on and off, so a save on leaving edit mode has
        // something new to write.
        f.moveItems("A", 5);
        f.moveItems("B", 5);
        m.SetEditMode(false);
        // The events are delivered through the event loop, so the test waits until both have come.
        EXPECT_TRUE(runEventLoopUntil([&] { return changes.size() >= 2; }, 20000)) << c.policy;
        // Runs the loop a little longer, so that a surplus third event would be caught by the
        // comparison.
        runEventLoopFor(50);
        EXPECT_EQ(changes, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}})) << c.policy;
        EXPECT_EQ(f.pagesOf("A")[0]->editModes, (std::vector<bool>{true, false}));
        // Both gauges start at x 10, so any other value in the row means that the group was saved.
        EXPECT_EQ(f.row(f.ids["A"][0]).x != 10, c.savesA) << c.policy;
        EXPECT_EQ(f.row(f.ids["B"][0]).x != 10, c.savesB) << c.policy;
    }
}

// Covers both ways a failed save shows: as the result of saveAllGroup and as a user log line when
// edit mode ends.
TEST(GroupManager, FailedSavesAreReportedAndStopSaveAll)
{
    ManagerFixture f;
    CountingStore& m = *f.store_;
    // With no group open there is nothing to save, which counts as success.
    EXPECT_TRUE(m.saveAllGroup(""));
    for (const char* g : {"A", "B", "C"})
        ASSERT_EQ(m.showGroup(g, false), 1);
    m.failing.insert("B");
    m.asked.clear();
    EXPECT_FALSE(m.saveAllGroup(""));
    // The failure at B ends the run, so C is not asked at all.
    EXPECT_EQ(m.asked, (std::vector<wxString>{"A", "B"}));

    RecordingLog sink;
    // Installed only now, so the lines counted below come from the edit mode switch and not from
    // saveAllGroup.
    UserLog::Scoped scope(&sink);
    m.SetEditMode(true);
    m.SetEditMode(false);
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_NE(sink.lines[0].Find("B"), wxNOT_FOUND);
}

// A command with a group name goes to that group alone, and one without a name goes to both shown
// groups.
TEST(GroupManager, WidgetCommandsReachTheNamedGroupOnly)
{
    ManagerFixture f;
    CountingStore& m = *f.store_;
    ASSERT_EQ(m.showGroup("A", false), 1);
    ASSERT_EQ(m.showGroup("B", false), 1);
    FakeCarrier* a = f.pagesOf("A")[0];
    FakeCarrier* b = f.pagesOf("B")[0];
    wxVariantHash toA;
    toA["groupname"] = wxVariant("A");
    toA["cmd"] = wxVariant("gauge_select");
    m.ProcessWidgetCommand(toA);
    wxVariantHash toClosed;
    // C exists but is not shown, so the command is dropped without an exception and without
    // reaching A or B.
    toClosed["groupname"] = wxVariant("C");
    m.ProcessWidgetCommand(toClosed);
    wxVariantHash toAll;
    toAll["cmd"] = wxVariant("gauge_deselect");
    m.ProcessWidgetCommand(toAll);
    // A received its own command and the general one, which makes 2; B received only the general
    // one.
    EXPECT_EQ(a->commands.size(), 2u);
    EXPECT_EQ(b->commands.size(), 1u);
    // Taken as a baseline so the check does not depend on resets made while the group was being
    // shown.
    const int resetsA = a->resets;
    m.ResetGaugesMinMax("A");
    m.ResetGaugesMinMax("C");
    EXPECT_EQ(a->resets, resetsA + 1);
}

TEST(GroupManager, FocusAfterShowAndShiftTabCycling)
{
    ManagerFixture f;
    CountingStore& m = *f.store_;
    ASSERT_EQ(m.showGroup("A", false), 1);
    FakeCarrier* a = f.pagesOf("A")[0];
    // The first item shown gets the focus when the group names none.
    EXPECT_EQ(m.GetFirstFocusedWinID(), a->records[0].m_winId);
    // The focus is set later from the event loop, not inside showGroup, so the test has to wait
    // for it.
    ASSERT_TRUE(runEventLoopUntil([&] { return !a->focused.empty(); }, 20000));
    EXPECT_EQ(a->focused[0], a->records[0].m_winId);

    // A window that keeps the focus while it is open: found by its name, whatever its title.
    wxFrame keeper(nullptr, wxID_ANY, "some title", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
                   GaugeGroupManager::SANITY_CHECK_WINDOW);
    ASSERT_EQ(m.showGroup("B", false), 1);
    FakeCarrier* b = f.pagesOf("B")[0];
    // Something that must not happen cannot be waited for, so the loop runs for a fixed second
    // before the check.
    runEventLoopFor(1000);
    EXPECT_TRUE(b->focused.empty());
    keeper.Destroy();

    ASSERT_EQ(m.showGroup("C", false), 1);
    FakeCarrier* c = f.pagesOf("C")[0];
    wxFrame fallback(nullptr, wxID_ANY, "main");
    // Focus calls recorded while the groups were opened are dropped, so that each press below is
    // counted alone.
    a->focused.clear();
    b->focused.clear();
    c->focused.clear();
    std::vector<int> order;
    for (int press = 0; press < 5; ++press)
    {
        EXPECT_TRUE(m.SlideFocusToNextTable(&fallback));
        // Notes which group got the focus: 1 for A, 2 for B, 3 for C, and 0 when no gauge did. The
        // records are cleared after each press, so an earlier press cannot hide a later one.
        order.push_back(!a->focused.empty() ? 1 : !b->focused.empty() ? 2 : !c->focused.empty() ? 3 : 0);
        a->focused.clear();
        b->focused.clear();
        c->focused.clear();
    }
    // The cycle has four stops: the three groups in opening order and then one without a gauge.
    // The fifth press shows that it starts over at A.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0, 1}));
    // An unknown name is refused and the active group stays as it was.
    EXPECT_FALSE(m.SetActiveGroup("nobody"));
    EXPECT_EQ(m.GetActiveGroup(), "C");
}

// The group has three rows but gets two frames: the table that the configuration does not know is
// skipped without failing the whole show.
TEST(GroupManager, FloatingGroupsGetOneFramePerGauge)
{
    ManagerFixture f;
    CountingStore& m = *f.store_;
    const long g = f.addGroup("F", 1);
    f.addGauge(g, "Digital", "rpm", 40, 80, 160, 120);
    f.addGauge(g, "table", "veTableTbl", 400, 80, 300, 200);
    f.addGauge(g, "table", "nosuchtable", 400, 80, 300, 200);
    QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 2L);
    ASSERT_EQ(m.showGroup("F", false), 1);
    EXPECT_TRUE(f.maker.pages.empty());
    ASSERT_EQ(f.maker.frameStyles, (std::vector<long>{0x12, 0x20401C40}));
    FakeCarrier* gauge = f.maker.carriers[0].get();
    // The frame carries the position, so the gauge inside it sits at 0.
    EXPECT_EQ(gauge->records[0].m_x, 0);
    EXPECT_EQ(gauge->m_frame->GetPosition(), wxPoint(50, 100)); // stored at 40, 80; shown at x 1.25
    FakeCarrier* table = f.maker.carriers[1].get();
    EXPECT_EQ(table->records[0].m_x, -1);
    EXPECT_TRUE(table->records[0].GetBoolProperty("hasControlPanel"));
    // Frames are made in row order, so the table, the last row that could be shown, is the last
    // created carrier.
    EXPECT_EQ(m.m_lastCreatedCarrier, table);
    EXPECT_EQ(m.GetGroupCarriers("F")->GetCount(), 2u);
    // There is no single carrier to return for a group spread over several frames; callers have to
    // use GetGroupCarriers.
    EXPECT_EQ(m.GetGroupCarrier("F"), nullptr);
}

TEST(GroupManager, WithoutAFloatSettingTheGroupsOwnChoiceHolds)
{
    ManagerFixture f;
    CountingStore& m = *f.store_;
    // The second argument is the group's own floating flag, which differs between the two groups
    // so that the cases can tell it from the general setting.
    f.addGroup("Docked", 0);
    f.addGroup("Loose", 1);
    struct Case
    {
        const char* stored;
        long behaviour;
        bool dockedFloats;
        bool looseFloats;
    };
    // An empty or blank setting counts as 2, where each group follows its own flag. 0 makes both
    // groups float and 1 makes neither float, whatever their flags say.
    for (const Case& c : {Case{"", 2, false, true}, Case{"  ", 2, false, true}, Case{"0", 0, true, true},
                          Case{"1", 1, false, false}, Case{"2", 2, false, true}})
    {
        QDPreferences::SetValue("/gauges/gauge_groups_float_behav", c.stored);
        EXPECT_EQ(GaugeGroupManager::getGaugeGroupsFloatBehav(), c.behaviour) << "'" << c.stored << "'";
        EXPECT_EQ(m.IsGroupFloating("Docked"), c.dockedFloats) << "'" << c.stored << "'";
        EXPECT_EQ(m.IsGroupFloating("Loose"), c.looseFloats) << "'" << c.stored << "'";
    }
}

TEST(GroupManager, AFloatingEditorsWindowClosesWhenAskedAndTheGroupForgetsIt)
{
    ManagerFixture f;
    CountingStore& m = *f.store_;
    const long g = f.addGroup("F", 1);
    f.addGauge(g, "Digital", "rpm", 40, 80, 160, 120);
    f.addGauge(g, "table", "veTableTbl", 400, 80, 300, 200);
    QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 2L);
    ASSERT_EQ(m.showGroup("F", false), 1);
    ASSERT_EQ(m.GetGroupCarriers("F")->GetCount(), 2u);
    FakeCarrier* table = f.maker.carriers[1].get();
    ASSERT_NE(table->GetCarrierWindow(), nullptr);
    // The close box of the title bar and the editor's Close button both ask the frame to close.
    EXPECT_TRUE(table->GetCarrierWindow()->Close(false));
    // The carrier is told once about its closing, and the group then holds only the gauge's frame.
    EXPECT_EQ(table->closeCalls, 1);
    EXPECT_EQ(m.GetGroupCarriers("F")->GetCount(), 1u);
    // The closed table was the last created carrier, so the pointer is cleared rather than left on
    // a closed window.
    EXPECT_EQ(m.m_lastCreatedCarrier, nullptr);
    // The row stays: the group shows the editor again next time, and saving passes the closed one by.
    EXPECT_TRUE(m.saveGroup("F"));
    // The group is hidden first, because showing it while it is open could hide it instead of
    // reopening it.
    m.hideGroup("F", true);
    ASSERT_EQ(m.showGroup("F", false), 1);
    EXPECT_EQ(m.GetGroupCarriers("F")->GetCount(), 2u);
}

} // namespace
