// The dialog manager on a real frame and menu bar under the real parser's description: where the menus
// go, which entries the conditions enable, one frame per entry, closing and reopening around a rebuild,
// stepping along the menu order, and what a definition without a window does.
#include "common/DirHelper.h"
#include "common/ui/HelpUtil.h"
#include "controls/InfoWindow.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "dialogs/UserDialogFrame.h"
#include "dialogs/UserDialogManager.h"
#include "dialogs/UserMenuRefresher.h"
#include "dialogs/outputs/CheckBoxMatrixViewer2.h"
#include "dialogs/outputs/OutputChannelsCfg.h"
#include "dialogs/outputs/OutputChannelsCfgCtrl.h"
#include "dialogs/outputs/OutputPanelPrompt.h"
#include "firmware/config/rules/OutputChannelSQL.h"
#include "parsers/EditorDescs.h"
#include "tests/dialogs_core/DialogTestSupport.h"
#include "tests/dialogs_core/ValidatorRecorder.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Holds a complete manager setup without starting it: parsed description, two data models, the
// data manager, and a real frame with its menu bar. A test may change the description first and
// then call start(), which builds the menus from whatever the description holds at that moment.
struct ManagerRig
{
    ManagerRig()
        : edited(d.data.m_symbolMgr.m_allSymbols, &d.data.m_vezaDescriptor),
          device(d.data.m_symbolMgr.m_allSymbols, &d.data.m_vezaDescriptor)
    {
        // The edited and the device values live in separate models over the same symbols. The data
        // manager gets only their addresses, so both have to outlive it; they are declared before
        // it for that reason.
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(600, 400));
        bar = new wxMenuBar;
        // Three menus are enough to tell an insertion at position 2 (before View) from an append
        // at the end.
        for (const char* title : {"&File", "&Edit", "&View"})
            bar->Append(new wxMenu, title);
        frame->SetMenuBar(bar);
        frame->Show();
    }
    // Teardown runs from the user to the used: dialogs close while their manager exists, the
    // manager goes before the frame and bar it was given, and the validator goes last because the
    // manager was handed its raw pointer.
    ~ManagerRig()
    {
        // Empty when a test never called start().
        if (manager)
            manager->closeAllDialog();
        manager.reset();
        mgr.UnregisterAll(false);
        frame->Destroy();
        // wxWidgets only queues a top-level window for deletion in Destroy(); the idle pass
        // deletes it, so no frame leaks into the next test's window list.
        wxTheApp->ProcessIdle();
        ValidatorRecorder::destroy(validator);
    }
    // Builds the manager, and with it the description's menus, so changes to the description that
    // should show on the bar belong before this call. With the default -1 the menus land at
    // position 2.
    UserDialogManager& start(int pos = -1)
    {
        manager = std::make_unique<UserDialogManager>(frame, &d.data, &mgr, nullptr, bar, nullptr, nullptr,
                                                      validator, pos);
        return *manager;
    }
    /// The menu selection as the frame's handler chain gets it.
    void choose(int id)
    {
        // The event is processed synchronously, so a dialog opened by the entry can be looked up
        // as soon as this returns.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }
    // The name must be one the parsed description defines, because the lookup result is
    // dereferenced directly.
    Symbol& symbol(const char* name) { return *d.data.m_symbolMgr.getSymbol(name); }
    // Reads the labels without their mnemonics, so "&Fuel" comes out as "Fuel" and the tests can
    // compare plain text.
    wxArrayString titles() const
    {
        wxArrayString out;
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            out.Add(bar->GetMenuLabelText(i));
        return out;
    }

    DirHelper::Scope dirs;
    // Members are constructed in declaration order: the description has to come before the two
    // models, whose constructors take its symbols and descriptor.
    ParsedDialogs d;
    STDataModelSerial edited;
    STDataModelSerial device;
    STDataMgrFacade mgr;
    ConfigValidatorBase* validator = ValidatorRecorder::create();
    wxFrame* frame;
    wxMenuBar* bar;
    std::unique_ptr<UserDialogManager> manager;
};

/// An output channel database without channels in the configuration folder `dir`.
bool buildEmptyOutputChannelDb(const TempDir& dir)
{
    OutputChannelSQL::closeDB();
    DirHelper::SetPath(DH_CONFIG, dir.path());
    // The tables are created without a single row, so an output panel opened on this database
    // shows zero channel rows but still finds the tables it may query.
    return OutputChannelSQL::buildFromSql(
        dir.file(OutputChannelSQL::s_dbFilename),
        "CREATE TABLE symbols (name TEXT, fullname TEXT, dualsymbol TEXT, s_order INTEGER);"
        "CREATE TABLE output_channels (type_id INTEGER, channel_id INTEGER, pin TEXT);"
        "CREATE TABLE output_types (types_id INTEGER, connector_type INTEGER, current TEXT, name TEXT,"
        " title TEXT, type TEXT);"
        "CREATE TABLE ignitionmap (h2x INTEGER, dual INTEGER, type_id INTEGER, channel_id INTEGER);"
        "CREATE TABLE injgrouppins (bit INTEGER, pin TEXT);");
}

// Looks only at the direct children of the frame, not deeper, and returns null when none of them
// is the panel.
OutputChannelsCfg* outputPanelOf(wxWindow* frame)
{
    for (wxWindow* child : frame->GetChildren())
        if (auto* found = dynamic_cast<OutputChannelsCfg*>(child))
            return found;
    return nullptr;
}

/// Keeps every command the panels send.
struct SentCommands : CommandRequestBase
{
    // Takes ownership of the command and stores it, so a panel can send without any device behind
    // the link.
    void request(std::unique_ptr<QuorCommand> command) override { sent.push_back(std::move(command)); }
    std::vector<std::unique_ptr<QuorCommand>> sent;
};

// Searches depth first in child order: a child is tested before its own descendants, and those
// before its next sibling. Returns null when the window holds no text field.
wxTextCtrl* firstTextField(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child))
            return field;
        if (wxTextCtrl* found = firstTextField(child))
            return found;
    }
    return nullptr;
}

/// True when a handler consumed the key without letting it go on.
bool pressKey(wxWindow* target, int code)
{
    // Only a key-down event is made, without a character event or a change of focus. ProcessEvent
    // returns false when the handlers that saw the event skipped it, which is how the tests see
    // that a key went on to the field.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.SetEventObject(target);
    key.SetId(target->GetId());
    return target->GetEventHandler()->ProcessEvent(key);
}

} // namespace

TEST(UserMenuRefresher, EveryChangeOfTheConfigurationReevaluatesTheMenuConditions)
{
    ManagerRig rig;
    UserDialogManager& m = rig.start();
    // "Boost" is enabled by {injMode == 1}; it starts enabled, as built.
    const int boost = m.menuIdOf("boostDlg");
    ASSERT_TRUE(rig.bar->FindItem(boost)->IsEnabled());
    // Taken after start(), so viewers registered by then are part of the base and the checks below
    // measure just the refresher.
    const int before = rig.mgr.getRegisteredCount();
    {
        // The inner block ends the refresher's life while the data manager and the menu bar go on,
        // which lets the checks after it show that its registration ended too.
        UserMenuRefresher refresher(&m, rig.bar);
        rig.mgr.RegisterViewer(&refresher);
        EXPECT_EQ(rig.mgr.getRegisteredCount(), before + 1);
        // Begins with 0 because the entry is already enabled and 1 would show no change. Ends with
        // 0 so the entry is disabled when the refresher goes; a refresh still arriving later would
        // then be visible.
        for (int value : {0, 1, 0})
        {
            rig.mgr.setModelData(rig.symbol("injMode"), 0, 0, value);
            rig.mgr.updateRegisteredViewers();
            // The entry may change only after the viewers were updated, so the event loop runs
            // until it does, for ten seconds at most.
            EXPECT_TRUE(runEventLoopUntil(
                [&] { return rig.bar->FindItem(boost)->IsEnabled() == (value == 1); }, 10000))
                << value;
        }
    }
    // Gone with its owner: the next refresh of the viewers reaches nothing freed and changes no entry.
    EXPECT_EQ(rig.mgr.getRegisteredCount(), before);
    // The value 1 satisfies the entry's condition, so the entry would turn enabled if anything
    // still evaluated it.
    rig.mgr.setModelData(rig.symbol("injMode"), 0, 0, 1);
    rig.mgr.updateRegisteredViewers();
    // Gives a posted or idle-time refresh its chance to run; without these two calls the check
    // could pass merely because it came too early.
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(rig.bar->FindItem(boost)->IsEnabled());
}

TEST(UserDialogManager, F1ShowsTheDialogsHelpAndAnOpenHelpFollowsTheNextDialog)
{
    ManagerRig rig;
    rig.d.data.m_userDialogs->setHelpID("boostDlg", "boost_help");
    std::vector<std::pair<wxWindow*, wxString>> helps;
    std::set<wxWindow*> open;
    // Acts as a toggle per window in place of a real help window: the first call for a window adds
    // it to the set and answers true (shown), the next one removes it and answers false (closed).
    // Each call is also recorded, so the size of helps counts the requests.
    auto previous = HelpUtil::setDialogHelpHook([&](wxWindow* window, const wxString& topic) {
        helps.emplace_back(window, topic);
        if (open.erase(window))
            return false;
        open.insert(window);
        return true;
    });
    UserDialogManager& m = rig.start();
    const int fuel = m.menuIdOf("fuel");
    // No help is shown: opening a dialog opens none.
    rig.choose(fuel);
    UserDialogFrame* fuelFrame = m.getOpenFrame(fuel);
    ASSERT_NE(fuelFrame, nullptr);
    EXPECT_TRUE(helps.empty());

    // F1 in a field: the dialog's topic beside its frame, and the key still reaches the field.
    wxTextCtrl* field = firstTextField(fuelFrame);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(pressKey(field, WXK_F1));
    ASSERT_EQ(helps.size(), 1u);
    EXPECT_EQ(helps[0].first, fuelFrame);
    EXPECT_EQ(helps[0].second, "fuel_help");
    EXPECT_TRUE(HelpUtil::isHelpShown());

    // While it is shown, the next dialog opened brings its own help.
    const int boost = m.menuIdOf("boostDlg");
    m.showDialog(boost);
    ASSERT_NE(m.getOpenFrame(boost), nullptr);
    ASSERT_EQ(helps.size(), 2u);
    EXPECT_EQ(helps[1].first, m.getOpenFrame(boost));
    EXPECT_EQ(helps[1].second, "boost_help");

    // F1 again closes the first; with no help shown a dialog opens alone.
    EXPECT_FALSE(pressKey(field, WXK_F1));
    // Expected even though the hook's set still holds the boost frame: the last answer, for the
    // fuel frame, was false.
    EXPECT_FALSE(HelpUtil::isHelpShown());
    m.closeDialog(boost, false);
    m.showDialog(boost);
    // The three calls are the first F1, the opening of the boost dialog and the second F1. Closing
    // and reopening the boost dialog added none.
    EXPECT_EQ(helps.size(), 3u);
    // The hook refers to the local set and list, which are destroyed before the rig closes its
    // dialogs, so it has to be replaced while they still exist.
    HelpUtil::setDialogHelpHook(previous);
}

TEST(UserDialogManager, MenusGoFromPositionTwoAndAnExistingTitleIsSkipped)
{
    ManagerRig rig;
    UserDialogManager& m = rig.start();
    // "Fuel" of the description equals "&Fuel" once the mnemonic is ignored: only the first is added.
    EXPECT_EQ(wxJoin(rig.titles(), ','), "File,Edit,Fuel,View");
    // Two entries have ids, in menu order; the separator has none, so stepping from "fuel" leads
    // straight to "boostDlg".
    ASSERT_EQ(m.getMenuIds().size(), 2u);
    EXPECT_EQ(m.menuIdOf("fuel"), m.getMenuIds()[0]);
    EXPECT_EQ(m.menuIdOf("boostDlg"), m.getMenuIds()[1]);
    // The separator is a line, not an entry of the stepping order.
    wxMenu* fuel = rig.bar->GetMenu(2);
    ASSERT_EQ(fuel->GetMenuItemCount(), 3u);
    EXPECT_TRUE(fuel->FindItemByPosition(1)->IsSeparator());
    EXPECT_EQ(fuel->FindItemByPosition(0)->GetHelp(), "Fuel settings");

    // The ends of the order have no neighbour on their outer side, and a name without an entry has
    // none at all.
    EXPECT_FALSE(m.hasPrevDialog("fuel"));
    EXPECT_TRUE(m.hasNextDialog("fuel"));
    EXPECT_TRUE(m.hasPrevDialog("boostDlg"));
    EXPECT_FALSE(m.hasNextDialog("boostDlg"));
    EXPECT_FALSE(m.hasNextDialog("nothing"));

    // Removing takes only its own menus; building again at position 0 puts them first.
    m.removeMenu(rig.bar);
    EXPECT_EQ(wxJoin(rig.titles(), ','), "File,Edit,View");
    EXPECT_TRUE(m.getMenuIds().empty());
    // Position 0 is taken literally, unlike -1, which selects the default place after Edit.
    m.createMenu(rig.bar, 0);
    EXPECT_EQ(wxJoin(rig.titles(), ','), "Fuel,File,Edit,View");
}

TEST(UserDialogManager, ConditionsEnableEntriesAndAFailingOneIsLoggedOnce)
{
    ManagerRig rig;
    // The condition cannot be parsed, and the entry names a dialog that already has one in the
    // Fuel menu, so a single line covers both the failing condition and the repeated name.
    rig.d.data.m_userMenus->addUserMenuItem("Extra", "boostDlg", "Broken", 0, "injMode +* )");
    rig.d.data.m_userMenus->addUserMenuItem("Extra", "ghost", "No window", 0, "");
    LogCapture log;
    UserDialogManager& m = rig.start();
    const int boost = m.menuIdOf("boostDlg");
    // The later entry of a name wins the name; the earlier keeps its own id.
    const int earlier = m.getMenuIds()[1];
    EXPECT_NE(boost, earlier);
    // Its condition is empty, which alone would leave it enabled; it is disabled because no
    // definition is registered under its name.
    EXPECT_FALSE(rig.bar->FindItem(m.menuIdOf("ghost"))->IsEnabled());

    for (int value : {0, 1, 0})
    {
        rig.mgr.setModelData(rig.symbol("injMode"), 0, 0, value);
        // Called directly rather than through the refresher, so the new state can be checked at
        // once without running the event loop.
        m.refreshMenu(rig.bar);
        EXPECT_EQ(rig.bar->FindItem(earlier)->IsEnabled(), value == 1) << value;
        EXPECT_TRUE(rig.bar->FindItem(m.menuIdOf("fuel"))->IsEnabled());
        EXPECT_FALSE(rig.bar->FindItem(boost)->IsEnabled()) << value;
    }
    // The condition failed on each of the three refreshes, yet only one line may be logged;
    // otherwise every configuration change would repeat it.
    EXPECT_EQ(log.count("Extra / Broken"), 1);
}

TEST(UserDialogManager, ARefreshLeavesAMenuOfTheSameTitleThatWasThereAlone)
{
    ManagerRig rig;
    auto* own = new wxMenu;
    // Carries both the title and the label of the description's entry, so a refresh that searched
    // the bar by text would hit this item.
    const int ownId = own->Append(wxID_ANY, "Broken")->GetId();
    rig.bar->Append(own, "Extra");
    // The description's "Extra" is skipped: its entry's false condition must not reach the bar's own.
    rig.d.data.m_userMenus->addUserMenuItem("Extra", "boostDlg", "Broken", 0, "0");
    UserDialogManager& m = rig.start();
    m.refreshMenu(rig.bar);
    EXPECT_TRUE(rig.bar->FindItem(ownId)->IsEnabled());
}

TEST(UserDialogManager, AChosenEntryOpensOneFrameAndRaisesItAfterwards)
{
    ManagerRig rig;
    UserDialogManager& m = rig.start();
    const int fuel = m.menuIdOf("fuel");
    rig.choose(fuel);
    UserDialogFrame* frame = m.getOpenFrame(fuel);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->getMenuId(), fuel);
    EXPECT_NE(frame->getStaticViewersController(), nullptr);
    EXPECT_NE(frame->getControlPanel(), nullptr);
    EXPECT_EQ(m.getOpenDialogNames().count("fuel"), 1u);

    rig.choose(fuel);
    EXPECT_EQ(m.getOpenFrame(fuel), frame);
    EXPECT_EQ(m.getLastFrame(), frame);

    // The user closes it: the manager forgets it, and the next choice opens a new one.
    frame->Close(true);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(m.getOpenFrame(fuel), nullptr);
    EXPECT_TRUE(m.getOpenDialogNames().empty());
    // The comma-separated list reaches the new frame as separate marked symbols.
    m.showDialog("fuel", "reqFuel,idleRpm");
    ASSERT_NE(m.getOpenFrame(fuel), nullptr);
    EXPECT_EQ(wxJoin(m.getOpenFrame(fuel)->getMarkedSymbols(), ','), "reqFuel,idleRpm");
    // A dialog consumes the marks; opening by an unknown name opens nothing.
    m.showDialog("nothing", "");
    EXPECT_EQ(m.getLastFrame(), m.getOpenFrame(fuel));
}

TEST(UserDialogManager, DialogsClosedForARebuildOpenAgainUnderTheirNewIds)
{
    ManagerRig rig;
    UserDialogManager& m = rig.start();
    const int oldFuel = m.menuIdOf("fuel");
    m.showDialog(oldFuel);
    m.showDialog(m.menuIdOf("boostDlg"));
    // The names of the open dialogs are kept for restoreDialogs(). Names are needed because the
    // menus are built anew in between and the old ids no longer answer.
    m.closeAllDialog();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(m.getOpenFrame(oldFuel), nullptr);
    m.removeMenu(rig.bar);
    // The old entries answer nothing once removed.
    rig.choose(oldFuel);
    EXPECT_EQ(m.getOpenFrame(oldFuel), nullptr);

    m.createMenu(rig.bar, -1);
    m.refreshMenu(rig.bar);
    m.restoreDialogs();
    EXPECT_NE(m.getOpenFrame(m.menuIdOf("fuel")), nullptr);
    EXPECT_NE(m.getOpenFrame(m.menuIdOf("boostDlg")), nullptr);
    EXPECT_EQ(m.getOpenDialogNames().size(), 2u);

    // A name gone from the description is dropped from the restore.
    LogCapture log;
    m.closeAllDialog();
    m.removeMenu(rig.bar);
    // With no menu entries left, both remembered names fail to resolve, which accounts for the two
    // log lines expected below.
    rig.d.data.m_userMenus->clear();
    m.createMenu(rig.bar, -1);
    m.restoreDialogs();
    EXPECT_TRUE(m.getOpenDialogNames().empty());
    EXPECT_EQ(log.count("not in the new description"), 2);
}

TEST(UserDialogManager, SteppingSkipsDisabledEntriesAndOpensAfterTheDelay)
{
    ManagerRig rig;
    UserDialogManager& m = rig.start();
    const int fuel = m.menuIdOf("fuel");
    const int boost = m.menuIdOf("boostDlg");
    m.showDialog(fuel);
    // With injMode at 0 the condition {injMode == 1} disables the Boost entry, the only one after
    // "fuel".
    rig.mgr.setModelData(rig.symbol("injMode"), 0, 0, 0);
    m.refreshMenu(rig.bar);
    // Nothing enabled after it: the dialog stays.
    m.changeToNextDialog("fuel");
    EXPECT_NE(m.getOpenFrame(fuel), nullptr);

    rig.mgr.setModelData(rig.symbol("injMode"), 0, 0, 1);
    m.refreshMenu(rig.bar);
    m.changeToNextDialog("fuel");
    // The current dialog closes at once while the next opens later from the event loop, so for a
    // moment neither is open. The wait below is needed for that reason.
    EXPECT_EQ(m.getOpenFrame(fuel), nullptr);
    EXPECT_TRUE(runEventLoopUntil([&] { return m.getOpenFrame(boost) != nullptr; }, 10000));
    m.changeToPreviousDialog("boostDlg");
    EXPECT_TRUE(runEventLoopUntil([&] { return m.getOpenFrame(fuel) != nullptr; }, 10000));
    // Each step closes one dialog and opens one, so two steps leave a single name.
    EXPECT_EQ(m.getOpenDialogNames().size(), 1u);
}

TEST(UserDialogManager, SteppingOntoAnEntryWithoutADialogWarnsAndKeepsTheDialogOpen)
{
    ManagerRig rig;
    UserDialogManager& m = rig.start();
    const int fuel = m.menuIdOf("fuel");
    const int boost = m.menuIdOf("boostDlg");
    m.showDialog(boost);
    rig.mgr.setModelData(rig.symbol("injMode"), 0, 0, 1);
    m.refreshMenu(rig.bar);
    // The entry before stays on the menu but its definition is gone.
    auto& descs = rig.d.data.m_userConfigGaugeDescs;
    auto kept = descs.find("fuel");
    ASSERT_NE(kept, descs.end());
    auto definition = kept->second;
    // Erased after the last refresh, so the menu entry is still enabled and stepping tries to open
    // it; a disabled entry would simply be skipped. The definition is copied first because erasing
    // invalidates the iterator.
    descs.erase(kept);
    LogCapture log;
    m.changeToPreviousDialog("boostDlg");
    const wxString message = "Could not find dialog before\nthe boostDlg dialog";
    InfoWindow* warning = InfoWindow::FindShown(message);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->GetTitleText(), "Warning");
    EXPECT_EQ(warning->GetFlags(), 0x43);
    EXPECT_EQ(log.count("Could not find the dialog \"fuel\" before the \"boostDlg\" dialog."), 1);
    // The target is found to be unusable before the current dialog is closed, so the user is not
    // left without a window.
    EXPECT_NE(m.getOpenFrame(boost), nullptr);
    EXPECT_EQ(m.getOpenFrame(fuel), nullptr);
    warning->Destroy();
    wxTheApp->ProcessIdle();
    descs["fuel"] = definition;
}

TEST(UserDialogFrame, DefinitionsWithoutAWindowOpenNoFrame)
{
    ManagerRig rig;
    // A super table the description does not know has no current table; a special panel not built yet;
    // a kind whose creator is registered by its module.
    auto* ghost = new SuperTableDescriptor;
    ghost->name = "ghost";
    rig.d.data.m_superTables["ghost"] = ghost;
    rig.d.data.registerEditor("ghostST", "supertable", ghost);
    rig.d.data.registerEditor("zeltaMainDisplay", "dialog", new StringObject("zeltaMainDisplay"));
    auto* curve = new QuorCurveDialogDesc;
    rig.d.data.registerEditor("aCurve", "curve", curve);
    for (const char* name : {"ghostST", "zeltaMainDisplay", "aCurve"})
        rig.d.data.m_userMenus->addUserMenuItem("Extra", name, name, 0, "");
    int created = 0;
    // The creator registry is static and outlives the test. Returning true keeps the frame, and
    // the title comes from setLayout().
    UserDialogFrame::registerCreator(
        "curve", [&](UserDialogFrame& frame, wxObject* definition, const UserDialogFrame::Sources& sources) {
            EXPECT_EQ(definition, curve);
            EXPECT_EQ(sources.stData, &rig.mgr);
            ++created;
            frame.setLayout("A curve");
            return true;
        });
    LogCapture log;
    UserDialogManager& m = rig.start();
    m.showDialog(m.menuIdOf("ghostST"));
    m.showDialog(m.menuIdOf("zeltaMainDisplay"));
    // Lets the refused frames be deleted before the top-level windows are counted; a frame merely
    // queued for deletion would still be in that list.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(m.getOpenFrame(m.menuIdOf("ghostST")), nullptr);
    EXPECT_EQ(m.getOpenFrame(m.menuIdOf("zeltaMainDisplay")), nullptr);
    EXPECT_EQ(log.count("\"ghost\" has no current table"), 1);
    EXPECT_EQ(log.count("\"zeltaMainDisplay\" has no creator installed"), 1);
    // No hidden frame is left behind.
    size_t frames = 0;
    for (wxWindow* w : wxTopLevelWindows)
        frames += dynamic_cast<UserDialogFrame*>(w) != nullptr;
    EXPECT_EQ(frames, 0u);

    m.showDialog(m.menuIdOf("aCurve"));
    EXPECT_EQ(created, 1);
    ASSERT_NE(m.getOpenFrame(m.menuIdOf("aCurve")), nullptr);
    EXPECT_EQ(m.getOpenFrame(m.menuIdOf("aCurve"))->GetTitle(), "A curve");
    // An empty creator replaces the one above, which refers to local variables of this test.
    UserDialogFrame::registerCreator("curve", {});
    m.closeAllDialog();
    // The entry leaves the description before the object is deleted, and the dialogs are closed by
    // then, so no open window works on a freed definition.
    rig.d.data.m_superTables.erase("ghost");
    delete ghost;
    delete curve;
}

TEST(UserDialogFrame, TheOutputChannelsEntryOpensTheOutputChannelsPanel)
{
    ManagerRig rig;
    TempDir dir;
    ASSERT_TRUE(buildEmptyOutputChannelDb(dir));
    // The definition is only a name here; it selects a built-in panel instead of describing
    // fields.
    rig.d.data.registerEditor("outputChannels", "dialog", new StringObject("outputChannels"));
    rig.d.data.m_userMenus->addUserMenuItem("Extra", "outputChannels", "outputChannels", 0, "");
    UserDialogManager& m = rig.start();
    const int id = m.menuIdOf("outputChannels");
    m.showDialog(id);
    UserDialogFrame* frame = m.getOpenFrame(id);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Output channels");
    OutputChannelsCfg* panel = outputPanelOf(frame);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getRowCount(), 0u);
    // The button row serves the panel's controller: Refresh, Send, Burn, Close and the steps, no Import.
    ASSERT_NE(panel->controller(), nullptr);
    EXPECT_EQ(frame->getStaticViewersController(), panel->controller());
    ASSERT_NE(frame->getControlPanel(), nullptr);
    for (int bit : {StaticControlPanel::REFRESH, StaticControlPanel::SEND, StaticControlPanel::BURN,
                    StaticControlPanel::CLOSE, StaticControlPanel::PREV, StaticControlPanel::NEXT})
        EXPECT_NE(frame->getControlPanel()->findButton(bit), nullptr) << bit;
    EXPECT_EQ(frame->getControlPanel()->findButton(StaticControlPanel::IMPORT), nullptr);
    // A dropped file reaches the controller: two at once are refused.
    wxArrayString two;
    two.Add(dir.write("a.quorcfg", "x"));
    two.Add(dir.write("b.quorcfg", "x"));
    EXPECT_FALSE(panel->controller()->dropFiles(two));
    // Choosing the entry again raises the same frame.
    m.showDialog(id);
    EXPECT_EQ(m.getOpenFrame(id), frame);
    m.closeAllDialog();
    wxTheApp->ProcessIdle();
    // The database file lies in the temporary folder, so it is closed before that folder's object
    // goes out of scope.
    OutputChannelSQL::closeDB();
}

TEST(UserDialogFrame, OutputTestingFromTheMenuUsesTheLinkAndEngineStateTheManagerWasGiven)
{
    // One row per combination of link and engine state. An empty told means that no refusal is
    // expected, only the question whether the engine is stopped.
    struct Case
    {
        const char* what;
        bool linkGiven;
        bool connected;
        double rpm;
        bool testing;
        const char* told;
    };
    const char* notConnected = "Outputs can only be tested while the ECU is connected.";
    const char* running = "Outputs cannot be tested while the engine is running.";
    const Case cases[] = {
        {"no link given", false, true, 0.0, false, notConnected},
        {"link down", true, false, 0.0, false, notConnected},
        {"engine turning", true, true, 850.0, false, running},
        {"engine speed unknown", true, true, -1.0, false, running},
        {"connected, engine stopped", true, true, 0.0, true, ""},
    };
    // Each case gets a fresh rig, so a link given to one manager cannot carry over into the next
    // case.
    for (const Case& c : cases)
    {
        ManagerRig rig;
        TempDir dir;
        ASSERT_TRUE(buildEmptyOutputChannelDb(dir));
        std::vector<wxString> asked;
        // Every question is answered with yes, so testing can stay off only because the state was
        // refused, never because the user declined.
        const OutputPanelPrompt::Asker previous =
            OutputPanelPrompt::install([&](wxWindow*, const wxString& message, const wxString&, long) {
                asked.push_back(message);
                return wxYES;
            });
        rig.d.data.registerEditor("outputChannels", "dialog", new StringObject("outputChannels"));
        rig.d.data.m_userMenus->addUserMenuItem("Extra", "outputChannels", "outputChannels", 0, "");
        UserDialogManager& m = rig.start();
        SentCommands link;
        // In the "no link given" case the callbacks are never installed, so its connected value of
        // true has no effect and the panel reports not connected. The link is set before the
        // dialog opens, so the panel is built with it.
        if (c.linkGiven)
            m.setCommandLink(
                &link, [&c] { return c.connected; }, [&c] { return c.rpm; });
        rig.choose(m.menuIdOf("outputChannels"));
        UserDialogFrame* frame = m.getOpenFrame(m.menuIdOf("outputChannels"));
        ASSERT_NE(frame, nullptr) << c.what;
        OutputChannelsCfg* panel = outputPanelOf(frame);
        ASSERT_NE(panel, nullptr) << c.what;
        wxComboBox* mode = panel->testingModeBox();
        mode->SetValue("ON");
        // Setting the text does not raise a selection event, so one is sent by hand as if the user
        // had picked the item.
        wxCommandEvent chosen(wxEVT_COMBOBOX, mode->GetId());
        chosen.SetEventObject(mode);
        mode->GetEventHandler()->ProcessEvent(chosen);
        EXPECT_EQ(panel->isTesting(), c.testing) << c.what;
        // A refused choice is taken back in the box as well, so it never shows ON while nothing is
        // being tested.
        EXPECT_EQ(mode->GetValue(), c.testing ? "ON" : "OFF") << c.what;
        if (*c.told)
            EXPECT_NE(std::find(asked.begin(), asked.end(), wxString(c.told)), asked.end()) << c.what;
        else
            EXPECT_EQ(asked, std::vector<wxString>{OutputTestGuard::ENGINE_STOPPED_QUESTION}) << c.what;
        // The panel closes while the link, the recorded messages and the database it may use still
        // exist; the rig itself is destroyed after those locals.
        m.closeAllDialog();
        wxTheApp->ProcessIdle();
        OutputPanelPrompt::install(previous);
        OutputChannelSQL::closeDB();
    }
}

TEST(UserDialogFrame, TableButtonRowsFollowTheDefinition)
{
    QuorTableDesc table;
    EXPECT_EQ(UserDialogFrame::tableButtons(table), UserDialogFrame::BUTTONS_ALL);
    table.is3D = true;
    EXPECT_EQ(UserDialogFrame::tableButtons(table), UserDialogFrame::BUTTONS_NO_IMPORT);
    // is3D is still true here, so this also shows that the table mapper takes precedence over the
    // 3D rule.
    table.useTableMapper = true;
    EXPECT_EQ(UserDialogFrame::tableButtons(table), UserDialogFrame::BUTTONS_TABLE_MAPPER);
}

TEST(UserDialogManager, TheInjectorMatrixIsBuiltForTheFirmwareVersionTheManagerWasLastGiven)
{
    // Needed in addition to the rig's own scope, because the database folder is set before the rig
    // is constructed.
    DirHelper::Scope dirs;
    TempDir dir;
    ASSERT_TRUE(buildEmptyOutputChannelDb(dir));
    // The second sensor's channels need firmware 1.2.13 or later.
    struct Case
    {
        const char* version;
        bool wbo2Channels;
    };
    ManagerRig rig;
    rig.d.data.registerEditor("injOutVisual", "dialog", new StringObject("injOutVisual"));
    rig.d.data.m_userMenus->addUserMenuItem("Extra", "injOutVisual", "Injector outputs", 0, "");
    UserDialogManager& m = rig.start();
    // The versions compare part by part as numbers: 1.3.0 is newer than 1.2.13 although 0 is less
    // than 13, and 1.1.90 is older although 90 is greater. 1.2.12 and 1.2.13 lie on either side of
    // the limit.
    for (const Case& c :
         {Case{"1.2.13", true}, Case{"1.2.12", false}, Case{"1.3.0", true}, Case{"1.1.90", false}})
    {
        // As the main window's rebuild hands over the version of a newly connected ECU.
        m.closeAllDialog();
        m.setFirmwareVersion(c.version);
        EXPECT_EQ(m.getFirmwareVersion(), c.version);
        const int id = m.menuIdOf("injOutVisual");
        m.showDialog(id);
        UserDialogFrame* frame = m.getOpenFrame(id);
        ASSERT_NE(frame, nullptr) << c.version;
        CheckBoxMatrixViewer2* matrix = nullptr;
        for (wxWindow* child : frame->GetChildren())
            if (!matrix)
                matrix = dynamic_cast<CheckBoxMatrixViewer2*>(child);
        ASSERT_NE(matrix, nullptr) << c.version;
        // Switching the second sensor on is only a request; the channels count as enabled if the
        // firmware version allows them too.
        matrix->setSecondWBO2Enabled(true);
        EXPECT_EQ(matrix->isWBO2ChannelsEnabled(), c.wbo2Channels) << c.version;
    }
}
