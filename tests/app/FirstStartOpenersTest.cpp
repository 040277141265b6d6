// A new user's first start reaches every window that only a command opens: on a root just filled by
// scripts/first-run.sh, started on the sample log as `make run` starts it, each command is found where the
// menus put it and opens its window; the page's and the gauge's "Add" menus add the kinds they list, and
// the toolbar menu adds its tools to a toolbar and to the layout file.
#include "app/FrameLayoutHandler.h"
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "app/toolbar/ReplayToolBarTools.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "config/SerialConfig.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "dialogs/outputs/TriggerSettingsValidatorGUI.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "projects/ProjectManager.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "widgets/GaugeType.h"
#include "widgets/QuorWidgetBase.h"
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>
#include <wx/wxsqlite3.h>

#include <initializer_list>
#include <set>

namespace firststart_openers {

/// Every modal dialog is answered with Cancel before it shows, as the user's Cancel would; its title is
/// kept.
class OpenerDialogCanceller : public wxModalDialogHook
{
public:
    OpenerDialogCanceller() { Register(); }
    ~OpenerDialogCanceller() override { Unregister(); }
    std::vector<wxString> titles;

protected:
    int Enter(wxDialog* dialog) override
    {
        titles.push_back(dialog->GetTitle());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

/// The item at the end of a path of labels through the menu bar ("Tools", "Projects", "New project..."),
/// null when the path leads nowhere.
wxMenuItem* itemAt(wxMenuBar* bar, std::initializer_list<wxString> path)
{
    auto label = path.begin();
    const int top = bar->FindMenu(*label);
    if (top == wxNOT_FOUND)
        return nullptr;
    wxMenu* menu = bar->GetMenu(top);
    wxMenuItem* found = nullptr;
    for (++label; label != path.end(); ++label)
    {
        if (!menu)
            return nullptr;
        found = nullptr;
        for (wxMenuItem* item : menu->GetMenuItems())
            if (!item->IsSeparator() && item->GetItemLabelText() == *label)
                found = item;
        if (!found)
            return nullptr;
        menu = found->GetSubMenu();
    }
    return found;
}

/// Chooses the item as the user does: its menu sends the command.
void choose(wxMenuItem* item)
{
    ASSERT_TRUE(item && item->GetMenu());
    item->GetMenu()->SendEvent(item->GetId(), item->IsCheckable() ? 1 : -1);
    // The command runs once the dispatch that delivered it has returned.
    wxTheApp->ProcessPendingEvents();
}

wxTopLevelWindow* shownWindow(const wxString& title, const std::set<wxWindow*>& before)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* window = dynamic_cast<wxTopLevelWindow*>(top))
            if (!before.count(top) && window->GetTitle() == title && window->IsShown())
                return window;
    return nullptr;
}

bool logged(const std::vector<wxString>& lines, const wxString& part)
{
    return std::any_of(lines.begin(), lines.end(), [&](const wxString& line) { return line.Contains(part); });
}

class FirstStartOpeners : public mainframetest::MainFrameStart
{
protected:
    /// The program started as `make run` starts it on a fresh root, its start-up group shown.
    MainFrame* startFresh()
    {
        const wxString sample = fillFirstRunRoot();
        return sample.empty() ? nullptr : startPlaying(sample);
    }

    OpenerDialogCanceller closer;
};

std::vector<QuorWidgetBase*> gaugesOf(GaugeCarrierAuiMDIChildFrame* page)
{
    std::vector<QuorWidgetBase*> out;
    for (auto& entry : page->GetIDControlHash())
        if (auto* gauge = dynamic_cast<QuorWidgetBase*>(entry.second))
            out.push_back(gauge);
    return out;
}

} // namespace firststart_openers

using namespace firststart_openers;

TEST_F(FirstStartOpeners, TheToolsMenuOpensTheSetupProjectAndSignalWindows)
{
    MainFrame* frame = startFresh();
    ASSERT_TRUE(frame);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar);
    struct Case
    {
        std::initializer_list<wxString> path;
        const char* title;
        bool modal;
    };
    const Case cases[] = {
        {{"Tools", "ECU Setup Wizard"}, "ECU Setup Wizard", true},
        {{"Tools", "Projects", "New project..."}, "New project", true},
        {{"Tools", "Projects", "Choose project..."}, "Projects", true},
        {{"Tools", "Play signal"}, "Play signal", false},
        {{"Tools", "Validate trigger settings"}, "Trigger Settings Validation Result", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        wxMenuItem* item = itemAt(bar, c.path);
        ASSERT_TRUE(item) << "no such menu item";
        ASSERT_TRUE(item->IsEnabled());
        closer.titles.clear();
        const std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        choose(item);
        if (c.modal)
        {
            EXPECT_EQ(closer.titles, std::vector<wxString>{c.title});
            continue;
        }
        wxTopLevelWindow* window = nullptr;
        ASSERT_TRUE(
            runEventLoopUntil([&] { return (window = shownWindow(c.title, before)) != nullptr; }, 20000));
        if (wxString(c.title) == "Trigger Settings Validation Result")
        {
            // The sample's firmware 1.2.23 runs a 60-2 wheel that every shipped rule accepts: each of them
            // could be evaluated, those on the file's limits too.
            auto* list = dynamic_cast<TriggerSettingsValidatorGUI*>(window)->list();
            ASSERT_TRUE(list);
            ASSERT_GE(list->GetItemCount(), 1);
            EXPECT_EQ(list->GetItemCount(), 1) << list->GetItemText(1, 1);
            EXPECT_EQ(list->GetItemText(0, 1), "All settings are OK");
            EXPECT_FALSE(logged(presenter.lines, "holds none of the trigger settings"));
            window->Destroy();
            runEventLoopFor(20);
            // A wheel of one tooth in the edited configuration breaks the shipped rule file's rule on it:
            // the window checks the configuration against the rules of that file.
            MTConfigData* description = MTConfigHelper::getMTConfigData();
            ASSERT_TRUE(description);
            const Symbol* teeth = description->getSymbol("tooth_wheel");
            ASSERT_TRUE(teeth);
            STDataMgrBase* configuration = frame->GetController()->getSTDataMgr();
            configuration->setModelData(*teeth, 0, 0, 1);
            const std::set<wxWindow*> first(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
            choose(item);
            ASSERT_TRUE(
                runEventLoopUntil([&] { return (window = shownWindow(c.title, first)) != nullptr; }, 20000));
            list = dynamic_cast<TriggerSettingsValidatorGUI*>(window)->list();
            ASSERT_TRUE(list);
            wxArrayString rows;
            for (long row = 0; row < list->GetItemCount(); ++row)
                rows.Add(list->GetItemText(row, 1));
            EXPECT_NE(rows.Index("The trigger wheel needs at least two teeth"), wxNOT_FOUND)
                << wxJoin(rows, '|');

            EXPECT_EQ(rows.Index("All settings are OK"), wxNOT_FOUND);
        }
        window->Destroy();
        runEventLoopFor(20);
    }
}

TEST_F(FirstStartOpeners, ProjectSettingsShowALoadedProjectAndSayWhyWithoutOne)
{
    MainFrame* frame = startFresh();
    ASSERT_TRUE(frame);
    wxMenuItem* item = itemAt(frame->GetMenuBar(), {"Tools", "Projects", "Project settings..."});
    ASSERT_TRUE(item);
    ProjectManager* manager = ProjectHelper::m_projectManager;
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->projects().empty()) << "a fresh root has no recent projects";
    choose(item);
    EXPECT_TRUE(closer.titles.empty());
    EXPECT_TRUE(logged(presenter.infos, "No project is loaded")) << "the reason is told in a box";

    const wxString path = temp.write(
        "work/road.quorprj", "<?xml version=\"1.0\"?>\n<QuorDeskProjectFile><ProjectSettings>"
                             "<set name=\"Road car\" firmwareversion=\"1.1.90\" type=\"0\"/>"
                             "</ProjectSettings><ConfigFiles/><FirmwareFiles/></QuorDeskProjectFile>\n");
    ASSERT_TRUE(manager->InsertProject(path, 0));
    choose(item);
    EXPECT_EQ(closer.titles, std::vector<wxString>{"Road car settings"});
}

TEST_F(FirstStartOpeners, TheZeltaRevivalAsksForThePortOnAFreshRootAndOpensOnceOneIsSet)
{
    MainFrame* frame = startFresh();
    ASSERT_TRUE(frame);
    wxMenuItem* item = itemAt(frame->GetMenuBar(), {"Tools", "Firmware", "Zelta emergency revival"});
    ASSERT_TRUE(item);
    // A fresh root names no port: the revival asks for one, and without an answer says what it needs.
    ASSERT_TRUE(ConfigHelper2::getConfig(0)->saveValue("/", "port", wxString()));
    choose(item);
    EXPECT_EQ(closer.titles, std::vector<wxString>{"Serial Port Setup"});
    EXPECT_TRUE(logged(presenter.lines, "needs the serial port"));

    // The dialog opens on the port the settings hold; the search starts only with its Start button.
    closer.titles.clear();
    ASSERT_TRUE(ConfigHelper2::getConfig(0)->saveValue("/", "port", temp.file("ttyRevival")));
    choose(item);
    EXPECT_EQ(closer.titles, std::vector<wxString>{"Zelta emergency revival dialog"});
}

TEST_F(FirstStartOpeners, ThePageAndTheGaugeAddMenusAddTheGLTableAndTheExpressionGrid)
{
    MainFrame* frame = startFresh();
    ASSERT_TRUE(frame);
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    GaugeCarrierAuiMDIChildFrame* page = mainframetest::dashboardPage(groups);
    ASSERT_TRUE(page);
    groups->SetEditMode(true);
    const auto typeCount = [&](int type) {
        int n = 0;
        for (QuorWidgetBase* gauge : gaugesOf(page))
            n += gauge->m_gaugeProperties.m_type == type ? 1 : 0;
        return n;
    };

    std::unique_ptr<wxMenu> menu(page->CreateContextMenu(wxPoint(40, 40)));
    wxMenuItem* add = nullptr;
    for (wxMenuItem* item : menu->GetMenuItems())
        if (item->GetItemLabelText() == "Add new gauge")
            add = item;
    ASSERT_TRUE(add && add->GetSubMenu());
    const int glTable = add->GetSubMenu()->FindItem("Table 3D (GL)");
    ASSERT_NE(glTable, wxNOT_FOUND);
    const int glBefore = typeCount(GaugeType::fromString("table3dhwa"));
    wxCommandEvent pick(wxEVT_MENU, glTable);
    pick.SetEventObject(page);
    page->GetEventHandler()->ProcessEvent(pick);
    ASSERT_TRUE(runEventLoopUntil([&] { return typeCount(51) == glBefore + 1; }, 20000))
        << "the page shows no new OpenGL table";

    std::vector<QuorWidgetBase*> gauges = gaugesOf(page);
    ASSERT_FALSE(gauges.empty());
    QuorWidgetBase* gauge = gauges.front();
    std::unique_ptr<wxMenu> own(gauge->createAddSubMenu());
    const int grid = own->FindItem("Expression Grid");
    ASSERT_NE(grid, wxNOT_FOUND);
    const int gridBefore = typeCount(GaugeType::ExpressionGrid);
    wxCommandEvent choice(wxEVT_MENU, grid);
    choice.SetEventObject(gauge->m_parentWindow);
    gauge->m_parentWindow->GetEventHandler()->ProcessEvent(choice);
    ASSERT_TRUE(
        runEventLoopUntil([&] { return typeCount(GaugeType::ExpressionGrid) == gridBefore + 1; }, 20000))
        << "the page shows no new expression grid";
    groups->SetEditMode(false);
}

TEST_F(FirstStartOpeners, TheToolBarMenuAddsTheSerialModeAndPauseToolsToAToolBarAndItsLayout)
{
    MainFrame* frame = startFresh();
    ASSERT_TRUE(frame);
    const wxString layout = temp.file("config/k7layout.db");
    const auto rows = [&](const wxString& type) {
        wxSQLite3Database db;
        db.Open(layout);
        wxSQLite3Statement query = db.PrepareStatement(
            "select count(*) from items i join toolbars t on t.id = i.toolbar_id where t.name = 'Main' and "
            "i.type = 'Icon' and i.name = ?;");
        query.Bind(1, type);
        const int n = query.ExecuteScalar();
        db.Close();
        return n;
    };
    FrameLayoutHandler* handler = frame->GetLayoutHandler();
    ASSERT_TRUE(handler);
    const auto found = handler->GetToolBars().find("Main");
    ASSERT_NE(found, handler->GetToolBars().end());
    bcToolBar* main = found->second->m_toolBar;
    const auto onMain = [&](const wxString& type) {
        int n = 0;
        for (const auto& entry : handler->GetTools())
            if (entry.second->m_toolBar == main)
                n += type == "SerialMode" ? dynamic_cast<TbTbSerialMode*>(entry.second) != nullptr
                                          : dynamic_cast<TbTbPause*>(entry.second) != nullptr;
        return n;
    };
    ASSERT_EQ(FrameLayoutHandler::AddableTools().size(), 2u);
    for (const auto& tool : FrameLayoutHandler::AddableTools())
    {
        SCOPED_TRACE(tool.first);
        wxMenuItem* item =
            itemAt(frame->GetMenuBar(), {"View", "ToolBars", "Add tool", "To \"Main\"", tool.second});
        ASSERT_TRUE(item) << "no such menu item";
        const int stored = rows(tool.first);
        const int shown = onMain(tool.first);
        choose(item);
        EXPECT_EQ(onMain(tool.first), shown + 1) << "the toolbar shows the new tool";
        EXPECT_EQ(rows(tool.first), stored + 1) << "the layout file keeps the new tool";
    }
}
