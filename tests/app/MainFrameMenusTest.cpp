// The main window's menus: which tool commands the device state enables, the labels of the recent
// lists and what choosing a vanished file does, and the commands told apart by id.
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameIds.h"
#include "app/MainMenus.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/groups/GroupsTestSupport.h"

#include <wx/aui/framemanager.h>
#include <wx/dir.h>
#include <wx/menu.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace main_frame_menus_tests {

namespace {

using mainframetest::MainFrameStart;

/// The state-dependent commands by name; every other Tools item must stay enabled.
const std::map<wxString, int>& stateItems()
{
    static const std::map<wxString, int> items = {
        {"wizard", idMenuFirmwareUploadWizard},
        {"upload", idMenuFirmwareUpload},
        {"verify", idMenuFirmwareVerify},
        {"patch", idMenuFirmwarePatchUpload},
        {"cfgup", idMenuConfigUpload},
        {"cfgfilt", idMenuFilteredConfigUpload},
        {"cfgver", idMenuConfigVerify},
        {"cfgdown", idMenuConfigDownload},
        {"cfgdownto", idMenuConfigDownloadTo},
        {"boot", idMenuBootLoaderUpgradeWizard},
        {"livevel", idToolsLiveAnalyze},
        {"wbo2", idMenuWBO2CalibrationNew},
        {"tps", idMenuTPSCalibration},
        {"tpsw", idMenuTPSCalibrationWizard},
        {"ign", idIgnitionLock},
        {"iac", idIACLock},
        {"tacho", idTachoLock},
        {"reboot", idMenuK7Reboot},
        {"trglog", idToolsTriggerLogK7},
        {"sdsearch", idMenuSDCardK7},
        {"sdstart", idMenuMMCLogStart},
        {"sdstop", idMenuMMCLogStop},
        {"sderase", idMenuMMCLogErase},
    };
    return items;
}

TEST(MainFrameMenus, ToolsFollowOnlineK7BootDeviceAndVersion)
{
    const std::set<wxString> k7Only = {"livevel", "wbo2",    "tps",     "tpsw",     "ign",
                                       "iac",     "tacho",   "trglog",  "sdsearch", "sdstart",
                                       "sdstop",  "sderase", "cfgdown", "cfgdownto"};
    auto with = [](std::set<wxString> a, std::initializer_list<const char*> more) {
        for (const char* m : more)
            a.insert(m);
        return a;
    };
    const struct
    {
        const char* name;
        ToolsMenuState state;
        std::set<wxString> enabled; // of the state items
        bool audi;
        bool knock;
    } cases[] = {
        {"nothing", {}, {}, false, false},
        {"k7 online, variant 3",
         {true, true, false, false, true, false, true},
         with(k7Only,
              {"wizard", "upload", "verify", "patch", "cfgup", "cfgfilt", "cfgver", "boot", "reboot"}),
         true,
         false},
        {"k7 online, other variant",
         {true, true, false, false, false, false, false},
         with(k7Only, {"wizard", "upload", "verify", "cfgup", "cfgfilt", "cfgver", "boot", "reboot"}),
         true,
         false},
        {"zelta online",
         {true, false, false, true, false, false, false},
         {"wizard", "upload", "verify", "cfgup", "cfgfilt", "cfgver"},
         true,
         false},
        {"zelta in boot",
         {false, false, true, true, false, false, false},
         {"wizard", "upload", "verify", "boot"},
         false,
         false},
        {"k7 in boot, variant 3",
         {false, false, true, false, true, false, false},
         {"wizard", "upload", "verify", "patch", "boot", "reboot"},
         false,
         false},
        {"log of 1.2.15 offline", {false, false, false, false, false, true, true}, {}, false, true},
        {"log of 1.2.14 offline", {false, false, false, false, false, true, false}, {}, false, false},
        {"log of 1.2.15 with k7 online",
         {true, true, false, false, false, true, true},
         with(k7Only, {"wizard", "upload", "verify", "cfgup", "cfgfilt", "cfgver", "boot", "reboot"}),
         true,
         false},
    };

    wxMenuBar bar;
    auto* tools = new wxMenu;
    wxMenu* sd = nullptr;
    wxMenu* projects = nullptr;
    bar.Append(tools, "&Tools");
    MainMenus::BuildTools(tools, &sd, &projects);
    wxMenu* dev = MainMenus::BuildDevHead();
    bar.Append(dev, "&Dev");
    ASSERT_TRUE(sd && projects);
    const int audi = tools->FindItem("Audi config upload");
    ASSERT_NE(audi, wxNOT_FOUND);

    // Every item that no rule names, for the check that none of them is touched.
    std::vector<int> others;
    std::function<void(wxMenu*)> collect = [&](wxMenu* menu) {
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            if (item->IsSeparator())
                continue;
            if (item->IsSubMenu())
                collect(item->GetSubMenu());
            bool named = item->GetId() == audi;
            for (const auto& entry : stateItems())
                named = named || entry.second == item->GetId();
            if (!named && !item->IsSubMenu())
                others.push_back(item->GetId());
        }
    };
    collect(tools);
    EXPECT_GT(others.size(), 15u);

    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            MainMenus::ApplyToolsState(tools, &bar, c.state);
            for (const auto& entry : stateItems())
                EXPECT_EQ(tools->IsEnabled(entry.second), c.enabled.count(entry.first) == 1) << entry.first;
            EXPECT_EQ(tools->IsEnabled(audi), c.audi);
            EXPECT_EQ(bar.IsEnabled(idMenuToolsKnockTune), c.knock);
            for (int id : others)
                EXPECT_TRUE(tools->IsEnabled(id)) << tools->GetLabel(id);
        }
}

TEST(MainFrameMenus, RecentLabelsNumberFilesFromZeroAndECUsFromOneAndGiveThePathBack)
{
    const struct
    {
        wxString label;
        wxString path;
    } cases[] = {
        {MainMenus::RecentFileLabel(0, "/logs/a.quorlog"), "/logs/a.quorlog"},
        {MainMenus::RecentFileLabel(1, "/my logs/b c.quorlog"), "/my logs/b c.quorlog"},
        {MainMenus::RecentFileLabel(9, "/x/y.quorcfg"), "/x/y.quorcfg"},
    };
    EXPECT_EQ(cases[0].label, "&0  /logs/a.quorlog");
    EXPECT_EQ(cases[1].label, "&1  /my logs/b c.quorlog");
    EXPECT_EQ(MainMenus::RecentECULabel(0, "car-1234"), "&1  car-1234");
    EXPECT_EQ(MainMenus::RecentECULabel(9, "car-1234"), "&10  car-1234");
    for (const auto& c : cases)
        EXPECT_EQ(MainMenus::RecentLabelPath(c.label), c.path) << c.label;
    EXPECT_EQ(MainMenus::RecentLabelPath("nospace"), "");
}

/// The item labels in order, "---" for a separator. A label ending in a tab with no key after it is
/// kept by the toolkit without the tab, so the tab is left out here.
std::vector<std::string> labels(wxMenu* menu)
{
    std::vector<std::string> out;
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        wxString label = item->IsSeparator() ? wxString("---") : item->GetItemLabel();
        if (label.EndsWith("\t"))
            label.RemoveLast();
        out.push_back(label.utf8_string());
    }
    return out;
}

TEST_F(MainFrameStart, AVanishedRecentFileLeavesTheListOnlyWhenTheUserSaysYes)
{
    const wxString kept = temp.write("cfg/kept.quorcfg", "x");
    const wxString gone = temp.file("cfg/gone.quorcfg");
    const wxString goneLog = temp.file("logs/gone.quorlog");
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    RecentQuorFiles::updateFile(gone, false);
    RecentQuorFiles::updateFile(kept, false);
    RecentQuorFiles::updateFile(goneLog, true);
    frame->CreateRecentFilesMenu(3);
    const wxArrayString configs = RecentQuorFiles::getRecentFiles(false, 10);
    ASSERT_EQ(configs.size(), 2u);
    ASSERT_EQ(
        labels(frame->GetRecentConfigsMenu()),
        (std::vector<std::string>{("&0  " + configs[0]).utf8_string(), ("&1  " + configs[1]).utf8_string()}));
    ASSERT_EQ(labels(frame->GetRecentLogsMenu()),
              (std::vector<std::string>{("&0  " + goneLog).utf8_string()}));

    auto choose = [&](wxMenu* menu, const wxString& path) {
        for (wxMenuItem* item : menu->GetMenuItems())
            if (item->GetItemLabel().EndsWith(path))
            {
                wxCommandEvent event(wxEVT_MENU, item->GetId());
                event.SetEventObject(menu);
                frame->ProcessWindowEvent(event);
                // The menu's command runs once the dispatch that delivered it has returned.
                wxTheApp->ProcessPendingEvents();
                return true;
            }
        return false;
    };

    const struct
    {
        const char* name;
        bool log;
        wxString path;
        int answer;
        bool stays;
        const char* text;
    } cases[] = {
        {"config, No", false, gone, wxNO, true, "The selected config file does not exist any more"},
        {"log, No", true, goneLog, wxNO, true, "The selected log file does not exist any more"},
        {"config, Yes", false, gone, wxYES, false, "The selected config file does not exist any more"},
        {"log, Yes", true, goneLog, wxYES, false, "The selected log file does not exist any more"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        boxes.answer(c.answer);
        wxMenu* menu = c.log ? frame->GetRecentLogsMenu() : frame->GetRecentConfigsMenu();
        ASSERT_TRUE(choose(menu, c.path));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(boxes.texts[0].StartsWith(c.text)) << boxes.texts[0];
        EXPECT_TRUE(boxes.texts[0].Contains(c.path));
        EXPECT_EQ(boxes.captions[0], "Error");
        EXPECT_TRUE(boxes.styles[0] & wxYES_NO);
        menu = c.log ? frame->GetRecentLogsMenu() : frame->GetRecentConfigsMenu();
        const std::vector<std::string> shown = labels(menu);
        const bool listed = std::any_of(shown.begin(), shown.end(), [&](const std::string& l) {
            return wxString::FromUTF8(l).EndsWith(c.path);
        });
        EXPECT_EQ(listed, c.stays);
        const wxArrayString stored = RecentQuorFiles::getRecentFiles(c.log, 10);
        EXPECT_EQ(stored.Index(c.path) != wxNOT_FOUND, c.stays);
    }
    EXPECT_EQ(labels(frame->GetRecentConfigsMenu()),
              (std::vector<std::string>{("&0  " + kept).utf8_string()}));
}

TEST_F(MainFrameStart, RecentECUsAreNumberedFromOneAndARebuildKeepsEachOnce)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(LogDirManager::insertSerialNumber("K7_u1001", "first", 100));
    ASSERT_TRUE(LogDirManager::insertSerialNumber("K7_u1002", "second", 200));
    auto ids = [&] {
        std::vector<int> out;
        for (wxMenuItem* item : frame->GetRecentECUsMenu()->GetMenuItems())
            out.push_back(item->GetId());
        return out;
    };
    frame->CreateRecentECUsMenu();
    const std::vector<int> first = ids();
    frame->CreateRecentECUsMenu();
    // Each entry keeps its command from fill to fill.
    EXPECT_EQ(ids(), first);
    const wxArrayString recent = LogDirManager::GetRecentECUs(10);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(
        labels(frame->GetRecentECUsMenu()),
        (std::vector<std::string>{("&1  " + recent[0]).utf8_string(), ("&2  " + recent[1]).utf8_string()}));
}

TEST_F(MainFrameStart, EmptyRecentListsShowAGreyedEmptyLineInTheFileMenu)
{
    // A fresh root: no file was opened and no ECU seen yet.
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar);
    auto submenu = [&](const wxString& label) -> wxMenu* {
        const int id = bar->FindMenuItem("File", label);
        wxMenuItem* item = id == wxNOT_FOUND ? nullptr : bar->FindItem(id);
        return item ? item->GetSubMenu() : nullptr;
    };
    for (const char* label : {"Recent Config files", "Recent ECUs"})
    {
        SCOPED_TRACE(label);
        wxMenu* menu = submenu(label);
        ASSERT_TRUE(menu) << "the File menu has no submenu of that name";
        ASSERT_EQ(menu->GetMenuItemCount(), 1u) << "the list pops up blank or holds stray lines";
        wxMenuItem* line = menu->FindItemByPosition(0);
        EXPECT_EQ(line->GetItemLabelText(), "(empty)");
        EXPECT_FALSE(line->IsEnabled()) << "the line is only a note, nothing to choose";
    }
    // Once there is something to list the note gives way to it.
    const wxString config = temp.write("cfg/first.quorcfg", "x");
    RecentQuorFiles::updateFile(config, false);
    ASSERT_TRUE(LogDirManager::insertSerialNumber("K7_u1001", "first", 100));
    frame->CreateRecentFilesMenu(3);
    frame->CreateRecentECUsMenu();
    for (const char* label : {"Recent Config files", "Recent ECUs"})
    {
        SCOPED_TRACE(label);
        wxMenu* menu = submenu(label);
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->GetMenuItemCount(), 1u);
        EXPECT_NE(menu->FindItemByPosition(0)->GetItemLabelText(), "(empty)");
        EXPECT_TRUE(menu->FindItemByPosition(0)->IsEnabled());
    }
}

TEST_F(MainFrameStart, NoMenuHoldsACommandThatDoesNothing)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    // The developers' "wince test" entries had empty handlers: a user who picked one saw nothing.
    wxMenuBar* bar = frame->GetMenuBar();
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        for (const std::string& label : labels(bar->GetMenu(i)))
            EXPECT_EQ(wxString::FromUTF8(label).Lower().Find("wince"), wxNOT_FOUND) << label;
}

TEST_F(MainFrameStart, PrintAndResetToolbarLayoutShareOneHandlerToldApartById)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    FrameLayoutHandler* layout = frame->GetLayoutHandler();
    const wxString defaults = layout->GetToolBarPositions();
    ASSERT_TRUE(defaults.Contains("auipane(Main)")) << defaults;

    // Print: the positions reach the program log and a box, the places stay.
    wxCommandEvent print(wxEVT_MENU, idMenuDevToolBarLayout);
    frame->ProcessWindowEvent(print);
    EXPECT_EQ(presenter.infos, std::vector<wxString>{"Toolbar layout|" + defaults});
    wxArrayString logs;
    wxDir::GetAllFiles(temp.file("logs"), &logs, "filelog-*.log");
    ASSERT_FALSE(logs.empty());
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return wxString::FromUTF8(TempDir::read(logs.back())).Contains(defaults.BeforeFirst('\n')); },
        20000));

    // Reset: a moved toolbar goes back to its default place.
    wxAuiPaneInfo& pane = layout->GetAuiManager()->GetPane("Main");
    ASSERT_TRUE(pane.IsOk());
    pane.Row(3).Position(5);
    layout->GetAuiManager()->Update();
    ASSERT_EQ(layout->GetAuiManager()->GetPane("Main").dock_row, 3);
    wxCommandEvent reset(wxEVT_MENU, idMenuResetToolBarLayout);
    frame->ProcessWindowEvent(reset);
    EXPECT_EQ(layout->GetAuiManager()->GetPane("Main").dock_row, 0);
    EXPECT_EQ(layout->GetAuiManager()->GetPane("Main").dock_pos, 0);
}

TEST_F(MainFrameStart, TheRunStatisticsComeInAPlainBox)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    wxCommandEvent info(wxEVT_MENU, idMenuQuorDeskInfo);
    frame->ProcessWindowEvent(info);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].StartsWith("Elapsed time: ")) << boxes.texts[0];
    EXPECT_TRUE(boxes.texts[0].Contains("Received RT packets: 0")) << boxes.texts[0];
    EXPECT_TRUE(boxes.styles[0] & wxOK);
}

TEST_F(MainFrameStart, AKeyReleaseOnTheWindowResetsTheShownGaugesOnF12)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    ASSERT_TRUE(groups);
    // One shown group whose carrier counts the min/max resets it is asked for.
    auto* carrier =
        new groupstest::FakeCarrier(groups, false, "shown", wxPoint(10, 10), wxSize(100, 100), nullptr);
    auto* carriers = new GaugeCarrierBaseArray;
    carriers->Add(carrier);
    groups->m_groupCarriers["shown"] = carriers;
    groups->m_openGroups.Add("shown");

    const struct
    {
        const char* name;
        wxEventType type;
        int key;
        int resets;
    } cases[] = {
        {"F12 released", wxEVT_KEY_UP, WXK_F12, 1},
        {"F12 pressed", wxEVT_KEY_DOWN, WXK_F12, 0},
        {"F11 released", wxEVT_KEY_UP, WXK_F11, 0},
        {"A released", wxEVT_KEY_UP, 'A', 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        carrier->resets = 0;
        wxKeyEvent event(c.type);
        event.m_keyCode = c.key;
        event.SetEventObject(frame);
        // Through the whole chain, the group manager first, as the window receives it.
        frame->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(carrier->resets, c.resets);
    }

    groups->m_openGroups.Remove("shown");
    groups->m_groupCarriers.erase("shown");
    delete carriers;
    delete carrier;
}

} // namespace

} // namespace main_frame_menus_tests
