// What the program's own start-up puts in the user's reach: the user log in its tab, the group hot keys
// and Shift+Tab through the program's key filter, the flags of the flag toolbar, the camshaft table lock,
// the torque settings, the background dialog of the gauge groups, the release check over the web service
// settings and the table-set question of the advanced upload over the ECU's active set.
#include "app/DeviceEventServices.h"
#include "app/FileCommandServices.h"
#include "app/FrameLayoutHandler.h"
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/SampleLog.h"
#include "app/ToolBarFlags.h"
#include "app/UserLogWindow.h"
#include "canvas/bcButton.h"
#include "canvas/bcMessageDialog.h"
#include "canvas/bcParentPanel.h"
#include "common/EditorEvents.h"
#include "common/QuorContext.h"
#include "common/ui/AccessibleText.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "config/UserLog.h"
#include "controls/ControlNullEx.h"
#include "controls/wxRadioBoxEx.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/symbols/SymbolMgr.h"
#include "descriptors/GaugeDescManagerSQL.h"
#include "descriptors/ui/DescEditorPrompter.h"
#include "descriptors/ui/LogGraphEditors.h"
#include "descriptors/ui/MVG_DescEditor.h"
#include "descriptors/ui/MVG_ProfilesEditor.h"
#include "descriptors/ui/MVG_SymbolChoosers.h"
#include "descriptors/ui/MVG_ThemeEditor.h"
#include "descriptors/ui/NewGaugeDescriptorDialog.h"
#include "descriptors/ui/QuorFlagDescEditor.h"
#include "dialogs/UserDialogFrame.h"
#include "dialogs/UserMenuRefresher.h"
#include "dialogs/core/ConfigSwitchAdvancedUploadDialog.h"
#include "firmware/config/web/ReleaseChecker.h"
#include "firmware/ui/ConfigValidator.h"
#include "firmware/ui/ConfigValidatorViewerBase.h"
#include "loghistory/LogHistoryBase.h"
#include "loghistory/graph/MultiValueGraph.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/descriptors/FlagFixture.h"
#include "tests/groups/GroupsTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WebTestServer.h"
#include "widgets/gauges/QuorFlagWidget.h"
#include "widgets/gauges/QuorGaugeDescDialog.h"
#include "widgets/groups/BackgroundImageDialog.h"
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"
#include "widgets/groups/GaugeCarrierFrame.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace {

using mainframetest::MainFrameStart;
using mainframetest::PixelsNear;

/// The user log window of the log tab as the program made it; null when the tab shows something else.
UserLogWindow* logWindowOf(MainFrame* frame)
{
    auto* panel = dynamic_cast<DebugPanel*>(frame->GetLayoutHandler()->GetLogPanel());
    return panel ? panel->window() : nullptr;
}

/// Gives the main window the keyboard focus; the key filter only acts on keys of a focused window.
bool focus(MainFrame* frame)
{
    frame->Raise();
    frame->SetFocus();
    return runEventLoopUntil([] { return wxWindow::FindFocus() != nullptr; }, 20000);
}

/// A key press as the program's key filter sees it, with the main window holding the focus. A key that
/// acted blocks the keys of the next half second: the press waits for that to pass.
int pressKey(MainFrame* frame, int key, int modifiers)
{
    auto* app = dynamic_cast<MyApp*>(wxTheApp);
    EXPECT_TRUE(runEventLoopUntil([app] { return !app->IsBlockerRunning(); }, 20000));
    EXPECT_TRUE(focus(frame));
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown(modifiers & wxMOD_CONTROL);
    event.SetShiftDown(modifiers & wxMOD_SHIFT);
    event.SetEventObject(frame);
    return wxTheApp->FilterEvent(event);
}

/// Answers the table-set question of the advanced upload as the user would: the given choice, then OK.
/// Keeps the active set each question was opened with; any other dialog is acknowledged.
class TableSetAnswer : public wxModalDialogHook
{
public:
    explicit TableSetAnswer(int choice) : m_choice(choice) { Register(); }
    ~TableSetAnswer() override { Unregister(); }
    std::vector<int> activeSets;
    /// The other dialogs' texts (a message box's message).
    std::vector<wxString> others;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* question = dynamic_cast<ConfigSwitchAdvancedUploadDialog*>(dialog);
        if (!question)
        {
            // The firmware windows' boxes are the program's drawn ones, whose text the bus reads.
            auto* box = dynamic_cast<wxMessageDialog*>(dialog);
            auto* drawn = dynamic_cast<bcMessageDialog*>(dialog);
            others.push_back(box     ? box->GetMessage()
                             : drawn ? AccessibleText::GetDescription(drawn)
                                     : dialog->GetTitle());
            return wxID_OK;
        }
        EXPECT_EQ(question->GetTitle(), "Upload Advanced");
        activeSets.push_back(question->GetConfigType());
        question->GetChoice(m_choice)->SetValue(true);
        EXPECT_EQ(question->GetChoosed(), m_choice);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    int m_choice;
};

void copyFixture(const TempDir& temp, const wxString& from, const wxString& to)
{
    temp.write(to, TempDir::read(from));
}

/// The frame the File menu opened for the log beside the main window, or null.
wxFrame* separatedFrameOf(MainFrame* frame, const wxString& log)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* f = dynamic_cast<wxFrame*>(top); f && f != frame && f->GetTitle() == log)
            return f;
    return nullptr;
}

GaugeCarrierPanel* carrierOf(wxFrame* separated)
{
    GaugeCarrierPanel* carrier = nullptr;
    for (wxWindow* child : separated->GetChildren())
        if (auto* c = dynamic_cast<GaugeCarrierPanel*>(child))
            carrier = c;
    return carrier;
}

/// Closes the frame as the user closes it and waits until it is gone.
bool closeAndWait(wxFrame* frame)
{
    frame->Close(true);
    return runEventLoopUntil(
        [&] {
            return std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), frame) ==
                   wxTopLevelWindows.end();
        },
        20000);
}

} // namespace

TEST_F(MainFrameStart, TheLogTabShowsTheUserLogAgainWhenItIsOpenedAgain)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    UserLogWindow* window = logWindowOf(frame);
    ASSERT_TRUE(window) << "the log tab holds the user log";
    EXPECT_EQ(UserLog::registeredWindow(), window);
    UserLog::uLog(UL_WARNING, "The port went away");
    EXPECT_TRUE(
        runEventLoopUntil([&] { return window->pageSource().Contains("The port went away"); }, 20000));

    // Closed and opened again from "Fixed tabs": a new log window takes the messages.
    wxMenu* tabs = frame->GetFixedTabsMenu();
    ASSERT_TRUE(tabs);
    const int item = tabs->FindItem("Log");
    ASSERT_NE(item, wxNOT_FOUND);
    auto choose = [&](bool checked) {
        tabs->Check(item, checked);
        wxCommandEvent command(wxEVT_MENU, item);
        command.SetInt(checked ? 1 : 0);
        frame->GetLayoutHandler()->ProcessEvent(command);
    };
    choose(false);
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return !wxWindow::FindWindowById(FrameLayoutHandler::ID_LOG_TAB, frame); }, 20000));
    EXPECT_EQ(UserLog::registeredWindow(), nullptr) << "a closed tab takes no messages";
    choose(true);
    UserLogWindow* again = logWindowOf(frame);
    ASSERT_TRUE(again);
    EXPECT_EQ(UserLog::registeredWindow(), again);
    UserLog::uLog(UL_INFO, "Connected to the ECU");
    EXPECT_TRUE(
        runEventLoopUntil([&] { return again->pageSource().Contains("Connected to the ECU"); }, 20000));
}

TEST_F(MainFrameStart, GroupHotKeysAndShiftTabReachTheGroupsThroughTheKeyFilter)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(focus(frame));
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    ASSERT_TRUE(groups);

    // Before any group store is open a hot key shows nothing and goes on as a plain key.
    groups->m_hotkeyGroups["Ctrl+5"] = "Boost";
    EXPECT_EQ(pressKey(frame, '5', wxMOD_CONTROL), -1);

    // The shipped stores, with a group that has a hot key: the key asks the manager to show it (offline,
    // without a description, the manager says in the user log why it cannot).
    for (const char* store : {"groups.db", "gauges-1024x768.db"})
        ASSERT_TRUE(wxCopyFile(QUOR_SOURCE_DIR "/resources/config/" + wxString(store), temp.file(store)));
    ASSERT_TRUE(groups->load(temp.file("gauges-1024x768.db"), temp.file("groups.db")));
    groups->m_db.ExecuteUpdate("UPDATE groups SET hotkey = '' WHERE hotkey = 'Ctrl+5';");
    groups->m_db.ExecuteUpdate("INSERT INTO groups (name, hotkey) VALUES ('Boost', 'Ctrl+5');");
    groups->reloadHotkeys();
    // The manager takes no group request in the first half second after it was made.
    const wxDateTime made = wxDateTime::UNow();
    ASSERT_TRUE(
        runEventLoopUntil([&] { return (wxDateTime::UNow() - made).GetMilliseconds() > 600; }, 20000));
    UserLogWindow* window = logWindowOf(frame);
    ASSERT_TRUE(window);
    EXPECT_EQ(pressKey(frame, '5', wxMOD_CONTROL), 1) << "the key was taken";
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return window->pageSource().Contains("Unable to show gauge group: Boost"); }, 20000));
    EXPECT_EQ(pressKey(frame, '6', wxMOD_CONTROL), -1) << "a key of no group goes on";

    // Shift+Tab visits each carrier holding a table once, then gives the focus back to the main window.
    std::vector<groupstest::FakeCarrier*> carriers;
    auto* list = new GaugeCarrierBaseArray;
    for (const char* title : {"VE", "Ignition"})
    {
        auto* carrier =
            new groupstest::FakeCarrier(groups, true, title, wxPoint(10, 10), wxSize(200, 200), nullptr);
        GaugeProperties record;
        record.m_width = record.m_height = 50;
        carrier->AddGauge(record);
        carriers.push_back(carrier);
        list->Add(carrier);
    }
    groups->m_groupCarriers["Tables"] = list;
    groups->m_openGroups.Add("Tables");
    for (int press = 0; press < 3; ++press)
        pressKey(frame, WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ(carriers[0]->focused, std::vector<int>{-1});
    EXPECT_EQ(carriers[1]->focused, std::vector<int>{-1});
    pressKey(frame, WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ(carriers[0]->focused, (std::vector<int>{-1, -1})) << "the round starts again";

    groups->m_openGroups.Remove("Tables");
    groups->m_groupCarriers.erase("Tables");
    for (auto* carrier : carriers)
        delete carrier;
    delete list;
}

TEST_F(MainFrameStart, TheGaugeDescriptorsKnowTheGaugeGroupsSoDeletingAProfileCanNameItsUsers)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    GaugeDescManager* descs = GaugeDescHelper::GetGDMgr();
    ASSERT_TRUE(descs);
    // The profile editors and the configuration dialogs ask these groups which gauges use a profile.
    EXPECT_EQ(descs->m_groupManager, frame->GetGaugeGroupManager());
    EXPECT_NE(descs->m_groupManager, nullptr);
}

TEST_F(MainFrameStart, TheFlagToolbarShowsFlagGaugesAndTheConfigurationHasItsLockAndMenuViewers)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(ToolBarFlagKindIF::Get());
    const auto& flags = frame->GetLayoutHandler()->GetFlags();
    ASSERT_EQ(flags.size(), 1u) << "the stored layout has one flag";
    auto* flag = dynamic_cast<QuorFlagWidget*>(flags.begin()->second);
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->GetSelectedSymbol(), "rpm");
    EXPECT_TRUE(flag->IsShown());

    // The description's menu entries follow every change of the configuration.
    UserMenuRefresher* refresher = frame->GetMenuRefresher();
    ASSERT_TRUE(refresher);
    EXPECT_EQ(refresher->m_dataMgr, frame->GetController()->getSTDataMgr());

    QuorDeskControllerHooks& hooks = QuorDeskController::hooks();
    ASSERT_TRUE(hooks.camshaftLocker);
    std::unique_ptr<STDataViewerBase> locker = hooks.camshaftLocker();
    ASSERT_TRUE(locker);
    EXPECT_TRUE(locker->isCamshaftLockViewer());
}

TEST_F(MainFrameStart, TorqueConfigOpensTheTorqueSettings)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    wxCommandEvent command(wxEVT_MENU, idMenuTorqueConfig);
    frame->ProcessWindowEvent(command);
    wxTopLevelWindow* torque = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* window = dynamic_cast<wxTopLevelWindow*>(top);
            window && window->GetTitle() == "Torque Config")
            torque = window;
    ASSERT_TRUE(torque);
    EXPECT_TRUE(torque->IsShown());
    EXPECT_TRUE(presenter.lines.empty());
    torque->Destroy();
}

TEST_F(MainFrameStart, TheReleaseCheckAsksTheWebServiceAtStartAndFromTheMenu)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    server.writeWorkFile("release-new.json",
                         "{\"stable\": {\"dates\": 20990101, \"filename\": \"https://example.org/qd.zip\"}, "
                         "\"nightly\": {\"dates\": 0}}");
    server.writeWorkFile("release-old.json",
                         "{\"stable\": {\"dates\": 20000101, \"filename\": \"https://x/\"}}");
    struct Notice
    {
        wxString title, html;
    };
    std::vector<Notice> notices;
    DeviceEventServices services;
    services.notify = [&](const wxString& title, const wxString& html, bool, int) {
        notices.push_back({title, html});
    };
    DeviceEventServices::Scope scope(services);

    // At start, when the preferences ask for it: only a newer release is told.
    QDPreferences::SetValue("/general/check_for_new_release", 1L);
    MainFrame* frame = startWith("comm_enabled=0\nport=" + temp.file("none") +
                                     "\n[webservice]\nreleaseserver=" + server.secureBase() +
                                     "/release/new\ntimeout_insec=15\nca_file=" + server.caFile() + "\n",
                                 {"-triggerlog"});
    ASSERT_TRUE(frame);
    ASSERT_TRUE(runEventLoopUntil([&] { return !notices.empty(); }, 30000));
    EXPECT_EQ(notices[0].title, "New release now available!");
    EXPECT_TRUE(notices[0].html.Contains("https://example.org/qd.zip")) << notices[0].html;
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_TRUE(runEventLoopUntil([] { return !ReleaseCheckerHelper::m_checker->isRunning(); }, 30000));

    // From the menu the answer comes also when there is nothing newer, or the check failed.
    const struct
    {
        const char* name;
        const char* service;
        const char* notice;
        wxString box;
        bool trusted;
    } cases[] = {
        {"newer release", "/release/new", "https://example.org/qd.zip", wxString(), true},
        {"up to date", "/release/old", nullptr, "You are using the newest version of QuorDesk!", true},
        {"no answer", "/release/none", nullptr, "The release check failed: ", true},
        // A refused certificate is told with its host, not as a missing network.
        {"an untrusted certificate", "/release/new", nullptr,
         wxString::Format("The release check failed: The certificate of 127.0.0.1:%d was refused (SSL "
                          "certificate problem: ",
                          server.securePort()),
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        notices.clear();
        boxes.texts.clear();
        ConfigHelper2::getConfig(0)->saveValue("/webservice", "ca_file",
                                               c.trusted ? server.caFile() : server.otherCaFile());
        ConfigHelper2::getConfig(0)->saveValue("/webservice", "releaseserver",
                                               server.secureBase() + c.service);
        wxCommandEvent command(wxEVT_MENU, idMenuReleaseCheck);
        frame->ProcessWindowEvent(command);
        ASSERT_TRUE(runEventLoopUntil([&] { return !notices.empty() || !boxes.texts.empty(); }, 30000));
        if (c.box.empty())
        {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_TRUE(notices[0].html.Contains(c.notice)) << notices[0].html;
            EXPECT_TRUE(boxes.texts.empty());
        }
        else
        {
            ASSERT_EQ(boxes.texts.size(), 1u) << (notices.empty() ? wxString() : notices[0].html);
            EXPECT_TRUE(boxes.texts[0].StartsWith(c.box)) << boxes.texts[0];
            EXPECT_TRUE(notices.empty());
        }
        ASSERT_TRUE(runEventLoopUntil([] { return !ReleaseCheckerHelper::m_checker->isRunning(); }, 30000));
    }

    // Without the service's address the menu says which setting is missing and asks nobody.
    boxes.texts.clear();
    ConfigHelper2::getConfig(0)->saveValue("/webservice", "releaseserver", wxString());
    wxCommandEvent command(wxEVT_MENU, idMenuReleaseCheck);
    frame->ProcessWindowEvent(command);
    ASSERT_EQ(boxes.texts.size(), 1u);
    for (const wxString& part :
         {wxString("\"releaseserver\""), wxString("\"[webservice]\""), ConfigHelper2::getConfigFile(0)})
        EXPECT_TRUE(boxes.texts[0].Contains(part)) << part << " in " << boxes.texts[0];
}

TEST_F(MainFrameStart, TheGlobalGroupBackgroundIsStoredAsTheDefaultOfEveryPage)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    ASSERT_TRUE(groups);
    GaugePagePrompter previous = GaugeCarrierAuiMDIChildFrame::Prompter();
    int asked = 0;
    GaugeCarrierAuiMDIChildFrame::Prompter().editBackground = [&](wxWindow* parent,
                                                                  BackgroundImageSettings& s) {
        ++asked;
        EXPECT_EQ(parent, frame);
        s.m_fileName = "/pictures/track.png";
        s.m_posType = BackgroundImageSettings::Stretch;
        s.m_align = 0x0100;
        return true;
    };
    int changed = 0;
    frame->Bind(wxEVT_BACKGROUND_IMAGE_CHANGED, [&](BackgroundImageEvent&) { ++changed; });
    auto choose = [&] {
        wxCommandEvent command(wxEVT_MENU, idMenuGlobalGroupBGImageEditor);
        frame->ProcessWindowEvent(command);
    };

    // Before a store is open the user is told what to do first.
    choose();
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Please open log/cfg or connect an ECU first, and try again.");

    for (const char* store : {"groups.db", "gauges-1024x768.db"})
        ASSERT_TRUE(wxCopyFile(QUOR_SOURCE_DIR "/resources/config/" + wxString(store), temp.file(store)));
    ASSERT_TRUE(groups->load(temp.file("gauges-1024x768.db"), temp.file("groups.db")));
    choose();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(runEventLoopUntil([&] { return changed == 1; }, 20000)) << "the pages are told to redraw";
    const BackgroundImageSettings stored = groups->GetBackgroundSettings(-1);
    EXPECT_EQ(stored.m_fileName, "/pictures/track.png");
    EXPECT_EQ(stored.m_posType, BackgroundImageSettings::Stretch);
    EXPECT_EQ(stored.m_align, 0x0100);

    // Cancelled: nothing stored, nobody told.
    GaugeCarrierAuiMDIChildFrame::Prompter().editBackground = [&](wxWindow*, BackgroundImageSettings& s) {
        s.m_fileName = "/pictures/other.png";
        return false;
    };
    choose();
    runEventLoopFor(100);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(groups->GetBackgroundSettings(-1).m_fileName, "/pictures/track.png");
    GaugeCarrierAuiMDIChildFrame::Prompter() = previous;
}

TEST_F(MainFrameStart, TheBackgroundDialogOfTheMenuStoresWhatItsOkGivesBack)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    ASSERT_TRUE(groups);
    for (const char* store : {"groups.db", "gauges-1024x768.db"})
        ASSERT_TRUE(wxCopyFile(QUOR_SOURCE_DIR "/resources/config/" + wxString(store), temp.file(store)));
    ASSERT_TRUE(groups->load(temp.file("gauges-1024x768.db"), temp.file("groups.db")));
    BackgroundImageSettings before = groups->GetBackgroundSettings(-1);
    before.m_posType = BackgroundImageSettings::Original;
    before.m_align = 0x0600;
    ASSERT_TRUE(groups->SaveBackgroundSettings(before, -1));
    auto choose = [&] {
        wxCommandEvent command(wxEVT_MENU, idMenuGlobalGroupBGImageEditor);
        frame->ProcessWindowEvent(command);
    };

    // The user picks "Suit", which centres the picture, and presses OK.
    wxString title;
    int pressed = -1;
    mainframetest::whenModal<BackgroundImageDialog>([&](BackgroundImageDialog& dialog) {
        title = dialog.GetTitle();
        for (const auto& button : dialog.m_alignButtons)
            if (auto* widget = wxDynamicCast(dialog.m_alignPanel->SearchWidget(button.first), bcButton))
                if (widget->GetToggleValue())
                    pressed = button.second;
        dialog.m_posCombo->SetStringSelection("Suit");
        wxCommandEvent method(wxEVT_COMBOBOX, dialog.m_posCombo->GetId());
        method.SetEventObject(dialog.m_posCombo);
        dialog.m_posCombo->GetEventHandler()->ProcessEvent(method);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog.FindWindow(wxID_OK));
        dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
    });
    choose();
    EXPECT_EQ(title, "Background settings");
    EXPECT_EQ(pressed, 8) << "the stored bottom right";
    BackgroundImageSettings stored = groups->GetBackgroundSettings(-1);
    EXPECT_EQ(stored.m_posType, long(BackgroundImageSettings::Suit));
    EXPECT_EQ(stored.m_align, 0x0900);

    // Cancel stores nothing.
    mainframetest::whenModal<BackgroundImageDialog>([&](BackgroundImageDialog& dialog) {
        dialog.m_posCombo->SetStringSelection("Mosaic");
        dialog.EndModal(wxID_CANCEL);
    });
    choose();
    stored = groups->GetBackgroundSettings(-1);
    EXPECT_EQ(stored.m_posType, long(BackgroundImageSettings::Suit));
    EXPECT_EQ(stored.m_align, 0x0900);
}

TEST_F(MainFrameStart, UploadAdvancedAsksForTheTableSetWithTheSetTheEcuRunsOn)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    TableSetAnswer answer(1);
    auto choose = [&] {
        wxCommandEvent command(wxEVT_MENU, MENU_ID_CONFIGSWITCH_UPLOAD);
        frame->ProcessWindowEvent(command);
    };
    // The description has no switch: the set is unknown.
    choose();
    ASSERT_EQ(answer.activeSets, std::vector<int>{-1});

    // A description whose ECU reports its switch: after the rebuild the watcher follows the ECU's value.
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    ASSERT_TRUE(description);
    auto* confsw = new Symbol;
    confsw->setBasic("isConfsw", "", false, 0, 0);
    confsw->m_source = 1;
    description->getSymbolMgr().addSymbol(confsw);
    frame->RebuildGUI();
    RTDataMgrFacade* realtime = frame->GetController()->getRTDataMgr();
    ASSERT_TRUE(realtime);
    for (const int set : {1, 0})
    {
        SCOPED_TRACE(set);
        realtime->getRequiredSymbols();
        realtime->getValueTable()["isConfsw"] = set;
        realtime->notifyViewers();
        answer.activeSets.clear();
        choose();
        EXPECT_EQ(answer.activeSets, std::vector<int>{set});
    }
    // Offline the manager that would upload to table B says the ECU is missing, each time.
    EXPECT_EQ(answer.others, std::vector<wxString>(3, "ECU is not detected!"));
}

TEST_F(MainFrameStart, TheRulesRunAgainWheneverTheConfigurationsViewersAreRefreshed)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    STDataMgrFacade* configuration = frame->GetController()->getSTDataMgr();
    ASSERT_TRUE(configuration);
    auto* rules = dynamic_cast<ConfigValidatorBase*>(configuration->m_validator);
    ASSERT_TRUE(rules) << "the dialogs' rule checker runs on the program's configuration";
    struct Marks : ConfigValidatorViewerBase
    {
        int runs = 0;
        void notify(const StringHash&) override { ++runs; }
    } marks;
    rules->registerCfgValidatorViewer(&marks);
    // A read from the ECU ends in a refresh of the viewers: the dialogs' marks follow it.
    configuration->updateRegisteredViewers();
    EXPECT_TRUE(runEventLoopUntil([&] { return marks.runs > 0; }, 20000));
    rules->unregisterCfgValidatorViewer(&marks);
}

TEST_F(MainFrameStart, AFileMenuLogInASeparatedFrameShowsItsOwnGraphOverItsOwnHistory)
{
    // The sample drive of one second over the sample firmware, whose description is in the settings.
    const wxString log = writeSampleDrive();
    ASSERT_FALSE(log.empty());
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    FileCommandServices services;
    services.chooseFile = [&](wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&,
                              bool save, wxString& path) {
        EXPECT_FALSE(save);
        path = log;
        return true;
    };
    FileCommandServices::Scope scope(services);
    const LogHistoryBase* mainHistory = frame->GetController()->getLogHistory();
    const unsigned mainRecords = frame->GetController()->getLogHistory()->getHistoryCount(1);

    wxMenuItem* item = frame->GetFileMenu()->FindItem(MENU_ID_OPEN_QUORLOG_SEPARATED);
    ASSERT_TRUE(item) << "the File menu offers it";
    wxCommandEvent command(wxEVT_MENU, MENU_ID_OPEN_QUORLOG_SEPARATED);
    frame->ProcessWindowEvent(command);
    wxFrame* separated = separatedFrameOf(frame, log);
    ASSERT_TRUE(separated) << "a frame titled by the log";
    EXPECT_TRUE(separated->IsShown());
    EXPECT_TRUE(separated->GetWindowStyleFlag() & wxFRAME_FLOAT_ON_PARENT);
    GaugeCarrierPanel* carrier = carrierOf(separated);
    ASSERT_TRUE(carrier);
    // One multi-channel graph at the frame's origin, over the frame's own history of the log's records.
    ASSERT_EQ(carrier->GetIDControlHash().size(), 1u);
    auto* graph = dynamic_cast<MultiValueGraph*>(carrier->m_lastItem);
    ASSERT_TRUE(graph) << "the frame shows the log graph";
    EXPECT_EQ(graph->GetSize(), wxSize(800, 600));
    EXPECT_EQ(graph->GetPosition(), wxPoint(0, 0));
    QuorContext* context = carrier->GetQuorContext();
    ASSERT_TRUE(context);
    EXPECT_NE(context, QuorContextHelper::getContext());
    auto* history = dynamic_cast<LogHistoryBase*>(context->getObject("LogHistoryBase"));
    ASSERT_TRUE(history);
    EXPECT_NE(history, mainHistory);
    EXPECT_EQ(history->getHistoryCount(1), unsigned(SampleLog::PACKETS_PER_SECOND));
    EXPECT_EQ(frame->GetController()->getLogHistory()->getHistoryCount(1), mainRecords)
        << "the main window's data are its own";
    for (const char* name : {"RTDataMgrBase", "STDataMgrBase", "LogHistoryMultigraph", "GaugeGroupManager",
                             "WidgetFactoryManager"})
        EXPECT_TRUE(context->getObject(name)) << name;

    // Closed as the user closes it: the main window goes on.
    EXPECT_TRUE(closeAndWait(separated));
    EXPECT_TRUE(frame->IsShown());
}

// A log in a separated frame has the menus of the log's description on the frame's own bar: "Tables" >
// "VE Table" opens the table's dialog in that frame, over the frame's configuration, while the main
// window's dialogs stay as they were; the frame closes with the dialog still open.
TEST_F(MainFrameStart, ALogInASeparatedFrameOpensItsDescriptionsDialogsFromItsOwnMenus)
{
    const wxString log = writeSampleDrive();
    ASSERT_FALSE(log.empty());
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    openLog(frame, log, MENU_ID_OPEN_QUORLOG_SEPARATED);
    wxFrame* separated = separatedFrameOf(frame, log);
    ASSERT_TRUE(separated);
    wxMenuBar* bar = separated->GetMenuBar();
    ASSERT_TRUE(bar) << "the frame has a menu bar of its own";
    ASSERT_NE(bar, frame->GetMenuBar());
    for (const char* title : {"Tables", "Setup"})
        EXPECT_NE(bar->FindMenu(title), wxNOT_FOUND) << title;
    const int ve = bar->FindMenuItem("Tables", "VE Table");
    ASSERT_NE(ve, wxNOT_FOUND);
    EXPECT_TRUE(bar->IsEnabled(ve));

    QuorContext* context = carrierOf(separated)->GetQuorContext();
    auto* config = dynamic_cast<STDataMgrBase*>(context->getObject("STDataMgrBase"));
    ASSERT_TRUE(config);
    ASSERT_NE(config, frame->GetController()->getSTDataMgr()) << "the frame has its own configuration";
    const size_t viewers = config->m_viewers->size();
    const auto dialogsOf = [](wxWindow* parent) {
        std::vector<UserDialogFrame*> found;
        for (wxWindow* child : parent->GetChildren())
            if (auto* dialog = dynamic_cast<UserDialogFrame*>(child); dialog && !dialog->IsBeingDeleted())
                found.push_back(dialog);
        return found;
    };
    const size_t mainDialogs = dialogsOf(frame).size();

    wxCommandEvent choose(wxEVT_MENU, ve);
    choose.SetEventObject(separated);
    separated->ProcessWindowEvent(choose);
    const std::vector<UserDialogFrame*> opened = dialogsOf(separated);
    ASSERT_EQ(opened.size(), 1u) << "the VE table's dialog opens in the log's frame";
    EXPECT_TRUE(opened[0]->IsShown());
    EXPECT_GT(config->m_viewers->size(), viewers) << "its table follows the frame's configuration";
    EXPECT_EQ(dialogsOf(frame).size(), mainDialogs);
    // Chosen again, the open dialog is raised instead of a second one.
    separated->ProcessWindowEvent(choose);
    EXPECT_EQ(dialogsOf(separated).size(), 1u);

    wxWeakRef<wxWindow> dialog(opened[0]);
    EXPECT_TRUE(closeAndWait(separated));
    EXPECT_TRUE(runEventLoopUntil([&] { return !dialog; }, 20000));
    EXPECT_TRUE(frame->IsShown());
}

// The log graph's profiles and the flags through the real start-up: a log opened in a separated frame
// loads the device's profile database, the config folder's theme database and the device's flag file into
// the frame's descriptor store, and its graph draws the lanes and the theme of those files.
TEST_F(MainFrameStart, ALogsGraphDrawsTheDevicesProfileAndTheConfigFoldersThemeAndItsFlagsLoad)
{
    const wxString resources = QUOR_SOURCE_DIR "/resources/config/";
    for (const char* script : {"MultiGraphDescDef.sql", "MultiGraphThemeDefProfiles.sql",
                               "MultiGraphThemeDefProps.sql", "MultiGraphThemeDefValues.sql"})
        copyFixture(temp, resources + "defaultstatements/" + script,
                    wxString("config/defaultstatements/") + script);
    // The device's flag file, from the fixture rows.
    descstest::MakeFixtureFlagFile(temp.file("config/flags.db"),
                                   QUOR_SOURCE_DIR "/tests/descriptors/data/flags.sql");
    const wxString log = writeSampleDrive();
    ASSERT_FALSE(log.empty());
    // The device names a profile file that is not there yet: its default beside it is copied into place.
    copyFixture(temp, resources + "MultiGraphDesc.db", "config/MultiGraphDefault.db");
    MainFrame* frame = start();
    // The device's settings name its stores, as a user's settings file does.
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    const std::pair<const char*, const char*> keys[] = {{"multigraphDescFile", "MultiGraphDesc.db"},
                                                        {"multigraphDefaultDescFile", "MultiGraphDefault.db"},
                                                        {"flagFile", "flags.db"}};
    for (const auto& key : keys)
        ASSERT_TRUE(settings->saveValue("/devices/k7", key.first, key.second));
    ASSERT_TRUE(frame);
    openLog(frame, log, MENU_ID_OPEN_QUORLOG_SEPARATED);
    wxFrame* separated = separatedFrameOf(frame, log);
    ASSERT_TRUE(separated);
    GaugeCarrierPanel* carrier = carrierOf(separated);
    ASSERT_TRUE(carrier);
    auto* graph = dynamic_cast<MultiValueGraph*>(carrier->m_lastItem);
    ASSERT_TRUE(graph);

    auto* descs =
        dynamic_cast<GaugeDescManagerSQL*>(carrier->GetQuorContext()->getObject("GaugeDescManager"));
    ASSERT_TRUE(descs);
    ASSERT_TRUE(descs->m_multiGraphDescs);
    EXPECT_EQ(descs->m_multiGraphDescs->m_descFile, temp.file("config/MultiGraphDesc.db"));
    EXPECT_TRUE(wxFileExists(temp.file("config/MultiGraphTheme.db")));
    // The graph draws the shipped profile's lanes with the default theme.
    EXPECT_EQ(graph->Desc().m_title, "Sample drive");
    EXPECT_EQ(graph->Desc().m_nodes.size(), 6u);
    EXPECT_EQ(graph->Desc().GetFirstSymbol(), "rpm");
    EXPECT_EQ(graph->Theme().m_title, "Default");
    EXPECT_EQ(graph->Theme().GetColor("cursorcolor", *wxBLACK), wxColour(255, 255, 0));
    // The engine speed lane's curve is drawn in the profile's colour.
    EXPECT_GT(PixelsNear(graph, wxColour(0xFF, 0x5A, 0x3C)), 20) << "the rpm curve in #FF5A3C";
    // The flags of the device's file.
    ASSERT_TRUE(descs->m_flagDescs);
    EXPECT_EQ(descs->m_flagDescs->GetQuorFlagDesc("knockActive")->GetText("title"), "Knock");

    // The main window's flag editor over the program's flag store, filled from the device's flag file.
    auto* programDescs = QuorContextHelper::getObjectAs<GaugeDescManager>("GaugeDescManager");
    ASSERT_TRUE(programDescs && programDescs->m_flagDescs);
    // The device's flag file was named after the start: the program's store loads it as a device load does.
    if (programDescs->m_flagDescs->GetFilePath().empty())
    {
        ASSERT_TRUE(programDescs->m_flagDescs->LoadDescriptorFromFile(temp.file("config/flags.db")));
    }
    wxFrame* flagEditors[2] = {};
    for (wxFrame*& opened : flagEditors)
    {
        wxCommandEvent open(wxEVT_MENU, idMenuQuorFlagDescEditor);
        frame->ProcessWindowEvent(open);
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* editor = dynamic_cast<QuorFlagDescEditor*>(top); editor && editor != flagEditors[0])
                opened = editor;
        ASSERT_TRUE(opened) << "each use opens a new editor";
        EXPECT_TRUE(opened->IsShown());
    }
    auto* flagEditor = static_cast<QuorFlagDescEditor*>(flagEditors[1]);
    EXPECT_NE(flagEditor->m_flagList->FindString("knockActive"), wxNOT_FOUND);
    flagEditor->m_flagList->SetSelection(wxNOT_FOUND);
    flagEditor->m_flagList->SetStringSelection("knockActive");
    flagEditor->LoadFlagStates("knockActive", true);
    ASSERT_TRUE(flagEditor->AddNewState());
    EXPECT_EQ(programDescs->m_flagDescs->GetQuorFlagDescStates("knockActive").size(), 3u);
    for (wxFrame* opened : flagEditors)
        opened->Destroy();

    EXPECT_TRUE(closeAndWait(separated));
}

namespace {

/// Answers the profile editors' questions: every box with its first button, the colour dialog with green.
class GreenPrompter : public DescEditorPrompter
{
public:
    int Ask(wxWindow*, const wxString& message, const wxString&, long style) override
    {
        asked.push_back(message);
        return (style & wxYES_NO) ? wxYES : wxOK;
    }
    bool ChooseColour(wxWindow*, const wxColour&, wxColour& chosen) override
    {
        chosen = wxColour(0, 200, 0);
        return true;
    }
    std::vector<wxString> asked;
};

/// The window of type T that the main window's menu command opened, or null.
template <class T> wxTopLevelWindow* openedBy(MainFrame* frame, int command)
{
    wxCommandEvent event(wxEVT_MENU, command);
    frame->ProcessWindowEvent(event);
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* window = dynamic_cast<T*>(top))
            return window;
    return nullptr;
}

} // namespace

TEST_F(
    MainFrameStart,
    TheLogGraphsEditorsChangeWhatTheGraphDrawsAndSaveItAndTheMenuOpensTheProfilesAndTheSymbolDescriptorWindows)
{
    const wxString resources = QUOR_SOURCE_DIR "/resources/config/";
    for (const char* script : {"MultiGraphDescDef.sql", "MultiGraphThemeDefProfiles.sql",
                               "MultiGraphThemeDefProps.sql", "MultiGraphThemeDefValues.sql"})
        copyFixture(temp, resources + "defaultstatements/" + script,
                    wxString("config/defaultstatements/") + script);
    const wxString sample = QUOR_SOURCE_DIR "/resources/sample/quorDesk-k7-1.1.90.ini";
    temp.write("config/quorDesk-k7-1.1.90.ini", TempDir::read(sample));
    const wxString log = temp.file("drive.quorlog");
    wxString error;
    ASSERT_TRUE(SampleLog::Write(sample, log, 1, &error)) << error;
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(
        ConfigHelper2::getConfig(0)->saveValue("/devices/k7", "multigraphDescFile", "MultiGraphDesc.db"));
    GreenPrompter prompter;
    DescEditorPrompter* old = DescEditorPrompter::Install(&prompter);
    FileCommandServices services;
    services.chooseFile = [&](wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&,
                              bool, wxString& path) {
        path = log;
        return true;
    };
    FileCommandServices::Scope scope(services);
    wxCommandEvent open(wxEVT_MENU, MENU_ID_OPEN_QUORLOG_SEPARATED);
    frame->ProcessWindowEvent(open);
    wxFrame* separated = separatedFrameOf(frame, log);
    ASSERT_TRUE(separated);
    auto* graph = dynamic_cast<MultiValueGraph*>(carrierOf(separated)->m_lastItem);
    ASSERT_TRUE(graph);
    MultiGraphDescManager* profiles = graph->Profiles();
    ASSERT_TRUE(profiles);
    const wxColour green(0, 200, 0);
    EXPECT_LT(PixelsNear(graph, green), 5);

    // The graph's toolbar command opens the editor over the graph's profile, once.
    ASSERT_TRUE(graph->SendToolBarCommand("opendesceditor", wxVariant()));
    MVG_DescEditor* editor = LogGraphEditors::FindDescEditor(*graph, graph->GetDescProfileId());
    ASSERT_TRUE(editor);
    graph->SendToolBarCommand("opendesceditor", wxVariant());
    int editors = 0;
    for (wxWindow* child : graph->GetChildren())
        editors += dynamic_cast<MVG_DescEditor*>(child) != nullptr;
    EXPECT_EQ(editors, 1);

    // A new lane with an appended symbol and a pasted copy of the engine speed, green and limited.
    const size_t lanes = graph->Desc().m_nodes.size();
    editor->OnMenuCommand(MVG_DescEditor::ID_APPEND_NODE);
    NodePanel* lane = editor->OrderedNodePanels().back();
    lane->Command(NodePanel::CMD_APPEND_SYMBOL);
    SymbolPanel* rpm = editor->OrderedNodePanels()[0]->OrderedSymbolPanels()[0];
    ASSERT_EQ(rpm->SymbolName(), "rpm");
    rpm->Command(SymbolPanel::CMD_COPY);
    lane->Command(NodePanel::CMD_PASTE);
    ASSERT_EQ(lane->OrderedSymbolPanels().size(), 2u);
    SymbolPanel* pasted = lane->OrderedSymbolPanels()[1];
    for (GUIDescGUIItem& field : pasted->Bindings())
        if (field.name == "limit_max")
            static_cast<wxTextCtrl*>(field.control)->SetValue("6500");
        else if (field.name == "color")
            pasted->ChooseColour(static_cast<size_t>(&field - pasted->Bindings().data()));
    wxTheApp->ProcessPendingEvents();
    ASSERT_TRUE(editor->m_applyButton->IsEnabled());
    editor->Apply();
    ASSERT_EQ(graph->Desc().m_nodes.size(), lanes + 1);
    wxVariantHash shown = graph->Desc().m_nodes.back().m_symbols.back();
    EXPECT_EQ(shown["name"].GetString(), "rpm");
    EXPECT_DOUBLE_EQ(shown["limit_max"].GetDouble(), 6500.0);
    EXPECT_GT(PixelsNear(graph, green), 20) << "the pasted engine speed in its new colour";

    // The pasted symbol's descriptor chooser shows "DEFAULT"; with the shipped gauge descriptors in the
    // program's store its editor button opens the gauge-descriptor dialog over the graph on the symbol's
    // default descriptor.
    // Without descriptors there is nothing to edit: the graph has no descriptor of its own.
    auto* chooser =
        dynamic_cast<MVG_SymbolDescChooserPanel*>(wxWindow::FindWindowByName("gaugedesc_id", pasted));
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->GetLabelText(), "DEFAULT");
    wxWindow* editButton = wxWindow::FindWindowByName("edit", chooser);
    ASSERT_TRUE(editButton);
    const auto clickEdit = [editButton]() -> QuorGaugeDescDialog* {
        wxCommandEvent edit(wxEVT_BUTTON, editButton->GetId());
        edit.SetEventObject(editButton);
        editButton->GetEventHandler()->ProcessEvent(edit);
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* d = dynamic_cast<QuorGaugeDescDialog*>(top))
                return d;
        return nullptr;
    };
    EXPECT_FALSE(clickEdit());
    copyFixture(temp, resources + "k7desc.db", "config/k7desc.db");
    ASSERT_TRUE(editor->Model().GaugeDescs()->LoadDescriptors(temp.file("config/k7desc.db")));
    QuorGaugeDescDialog* descDialog = clickEdit();
    ASSERT_TRUE(descDialog);
    ASSERT_TRUE(descDialog->GetDesc());
    EXPECT_EQ(descDialog->GetDesc()->GetName(), "Engine speed");
    descDialog->Destroy();

    ASSERT_TRUE(editor->Save());
    MultiGraphDescManager reloaded;
    reloaded.InitMgr(profiles->m_descFile, profiles->m_themeFile);
    const MultiGraphDesc* saved = reloaded.FindMultiGraphDesc(graph->GetDescProfileId());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->m_nodes.size(), lanes + 1);
    ASSERT_EQ(saved->m_nodes.back().m_symbols.size(), 2u);
    wxVariantHash stored = saved->m_nodes.back().m_symbols.back();
    EXPECT_DOUBLE_EQ(stored["limit_max"].GetDouble(), 6500.0);
    EXPECT_TRUE(prompter.asked.empty());

    // The theme editor from the graph's toolbar command: an applied background shows on the graph at once.
    ASSERT_TRUE(graph->SendToolBarCommand("openthemeeditor", wxVariant()));
    MVG_ThemeEditor* themes = nullptr;
    for (wxWindow* child : graph->GetChildren())
        if (auto* t = dynamic_cast<MVG_ThemeEditor*>(child))
            themes = t;
    ASSERT_TRUE(themes);
    const wxColour blue(0, 0, 200);
    const int blueBefore = PixelsNear(graph, blue);
    for (MVG_ThemeEditor::ThemeLine& line : themes->m_lines)
        if (line.property.m_name == "bgcolor")
            line.text->SetValue("rgb(0, 0, 200)");
    themes->Apply();
    EXPECT_GT(PixelsNear(graph, blue), blueBefore + 10000) << "the graph repainted with the new background";
    themes->RestoreTheme();
    EXPECT_LT(PixelsNear(graph, blue), blueBefore + 100);
    themes->Destroy();

    // The main window's commands open the profiles editor and the window that gives a symbol its
    // descriptor, on the program's stores.
    for (wxTopLevelWindow* opened : {openedBy<MVG_ProfilesEditor>(frame, idMenuMultiGraphProfiles),
                                     openedBy<NewGaugeDescriptorDialog>(frame, idMenuAddSymbol)})
    {
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->IsShown());
        opened->Destroy();
    }
    editor->Destroy();
    DescEditorPrompter::Install(old);
    EXPECT_TRUE(closeAndWait(separated));
}
