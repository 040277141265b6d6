// The link to the ECU switched off by the user in the started program, online on the simulated ECU over a
// pty, on the trigger-frame link (1.2.23) and the menu-mode link (1.1.90), byte-timed and not: by the Devices
// tool, by Enabled "no" saved in Preferences > ECU Communication, or stopped by itself after its failed
// connections to an ECU that leaves its details unanswered. A VE cell typed then is an edit made off
// line, as one typed while the link is lost: it is drawn unwritten, nothing goes on the wire or is read back
// for it, and no box comes of it, however long the link stays off. A read of the ECU's pages asked then (the
// toolbar's Read, the table window's Refresh and its Alt-R) has nothing to read: each is told not run in one
// box naming the kept table, and the cell stays typed and unwritten. Switched on again the same way, the
// connection's "Config" question names the table, and its Write writes the cell once.
#include "app/FrameLayoutHandler.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/toolbar/ConfigToolBarTools.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "canvas/bcStatusBar.h"
#include "canvas/bcToolBar.h"
#include "controls/ControlNullEx.h"
#include "controls/InfoWindow.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "dialogs/device/ECUConfigPanel.h"
#include "tests/app/CellTyping.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditor.h"

#include <wx/dialog.h>
#include <wx/menu.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace mainframetest;

namespace {

/// How the user switches the link off, and on again.
enum class Switch
{
    /// A click on the Devices tool of the main toolbar.
    DevicesTool,
    /// Preferences > ECU Communication..., Enabled set and Save pressed.
    Preferences,
    /// Off: the cable pulled and plugged again to an ECU that leaves its details unanswered, until the link
    /// stops after its failed connections; on: the ECU answers again, and the Devices tool is clicked.
    FailedConnections,
};

struct SwitchedOffCase
{
    const char* name;
    /// 1.2.23 talks trigger frames; 1.1.90 stays on the menu-mode link.
    const char* firmware;
    bool byteTimed;
    Switch by;
};

const SwitchedOffCase SwitchedOffCases[] = {
    {"FrameLinkByTheDevicesTool", "1.2.23", false, Switch::DevicesTool},
    {"FrameLinkByThePreferencesByteTimed", "1.2.23", true, Switch::Preferences},
    {"MenuLinkByTheDevicesToolByteTimed", "1.1.90", true, Switch::DevicesTool},
    {"MenuLinkByThePreferences", "1.1.90", false, Switch::Preferences},
    {"FrameLinkStoppedAfterItsFailedConnections", "1.2.23", false, Switch::FailedConnections},
};

/// The program's page of the VE table on both firmwares, and the stored table's width.
constexpr int VeProgramPage = 2;
constexpr int VeCols = 16;
/// The cell typed: the grid's row above the bottom one (the stored table's second row), third column.
constexpr int TypedCol = 2;
constexpr int TypedOffset = VeCols + TypedCol;

class SwitchedOffLink : public OnlineStart, public ::testing::WithParamInterface<SwitchedOffCase>
{
protected:
    SwitchedOffLink() : OnlineStart("sim_car")
    {
        if (isFrameLink())
            loadK7Pages1223(ecu);
        else
            loadSamplePages(ecu);
        ecu.setByteTimed(GetParam().byteTimed);
    }

    bool isFrameLink() const { return wxString(GetParam().firmware) == "1.2.23"; }
    size_t veEcuPage() const { return isFrameLink() ? K7VePage1223 : 0; }
    unsigned char veRam() const { return ecu.pageRam(veEcuPage())[TypedOffset]; }

    /// The description's VE Table frame (opened from its menu when none shows); its grid, or null.
    QUORTableEditor* veGrid()
    {
        if (!shownTableFrame("veTable"))
        {
            const int entry = frame->GetMenuBar()->FindMenuItem("Tables", "VE Table");
            if (entry == wxNOT_FOUND)
                return nullptr;
            wxCommandEvent choose(wxEVT_MENU, entry);
            choose.SetEventObject(frame);
            frame->ProcessWindowEvent(choose);
        }
        UserDialogFrameBase* dialog = nullptr;
        if (!runEventLoopUntil([&] { return (dialog = shownTableFrame("veTable")) != nullptr; }, 30000))
            return nullptr;
        auto* editor = dynamic_cast<TableEditor*>(dialog->getStaticViewersController());
        return editor ? dynamic_cast<QUORTableEditor*>(editor->GetTable()) : nullptr;
    }

    /// Switches the link off (`on` false) or on as the row's user does; fails where the switch was not
    /// reachable.
    void switchLink(bool on)
    {
        if (GetParam().by == Switch::FailedConnections && !on)
        {
            ecu.pullCable();
            ecu.faults().unansweredDetails = 1000000;
            const wxString port = temp.file("ecu");
            ASSERT_TRUE(ecu.plugCable());
            ASSERT_TRUE(::unlink(port.c_str()) == 0 && ::symlink(ecu.slavePath().c_str(), port.c_str()) == 0);
            return;
        }
        if (GetParam().by == Switch::FailedConnections)
            ecu.faults().unansweredDetails = 0;
        if (GetParam().by != Switch::Preferences)
        {
            TbTbDevices* tool = nullptr;
            for (const auto& entry : frame->GetLayoutHandler()->GetTools())
                if (auto* devices = dynamic_cast<TbTbDevices*>(entry.second))
                    tool = devices;
            ASSERT_NE(tool, nullptr) << "the main toolbar has no Devices tool";
            wxCommandEvent click(wxEVT_MENU, tool->m_winId);
            tool->m_toolBar->ProcessWindowEvent(click);
            return;
        }
        const int entry = frame->GetMenuBar()->FindMenuItem("Preferences", "ECU Communication...");
        ASSERT_NE(entry, wxNOT_FOUND);
        // The settings are modal: their field and their Save are used from inside their own loop.
        auto saved = std::make_shared<bool>(false);
        auto use = std::make_shared<std::function<void(int)>>();
        *use = [on, saved, weak = std::weak_ptr<std::function<void(int)>>(use)](int tries) {
            ECUConfigDialog* settings = nullptr;
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* found = dynamic_cast<ECUConfigDialog*>(top); found && found->IsModal())
                    settings = found;
            if (!settings)
            {
                if (auto again = weak.lock(); again && tries > 0)
                    wxTheApp->CallAfter([again, tries] { (*again)(tries - 1); });
                return;
            }
            wxComboBoxNullEx* enabled = settings->panel()->enabledList();
            // Chosen in its list as the pointer chooses: the selection, then the list's event.
            enabled->SetSelection(on ? 1 : 0);
            wxCommandEvent chosen(wxEVT_COMBOBOX, enabled->GetId());
            chosen.SetEventObject(enabled);
            chosen.SetInt(on ? 1 : 0);
            enabled->ProcessWindowEvent(chosen);
            // Save is pressed once the change has reached the settings, as a later click finds it.
            wxTheApp->CallAfter([settings, saved] {
                wxCommandEvent save(wxEVT_BUTTON, ECUConfigDialog::ID_SAVE);
                save.SetEventObject(settings);
                settings->ProcessWindowEvent(save);
                *saved = true;
            });
        };
        wxTheApp->CallAfter([use] { (*use)(2000); });
        wxCommandEvent choose(wxEVT_MENU, entry);
        choose.SetEventObject(frame);
        frame->ProcessWindowEvent(choose);
        ASSERT_TRUE(*saved) << "Preferences > ECU Communication... did not open";
    }

    /// Starts the program online, opens the VE table, answers the question of the next connection Write
    /// (counting it and keeping what it named), and switches the link off.
    void startAndSwitchOff()
    {
        ASSERT_FALSE(fillFirstRunRoot().empty());
        if (!isFrameLink())
            ASSERT_FALSE(writeSampleDrive().empty());
        frame = startUntilOnline([this](STDataMgrFacade& st) {
            return st.m_online && st.m_deviceModel &&
                   st.m_deviceModel->getRawData(VeProgramPage, TypedOffset) == veRam();
        });
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(veGrid(), nullptr) << "Tables > VE Table did not open";
        DeviceEventServices services = DeviceEventServices::get();
        services.differentConfig = [this](wxWindow*, const ConfigChanges& changes) {
            ++asked;
            named = changes.userTables;
            return DifferentConfigAnswer::WriteEdits;
        };
        answering = std::make_unique<DeviceEventServices::Scope>(services);

        ASSERT_NO_FATAL_FAILURE(switchLink(false));
        QuorDeskController* controller = frame->GetController();
        bcStatusBar* status = frame->GetQuorStatusBar();
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return !controller->isOnline() &&
                       status->GetStatusText(MainFrame::SB_FIELD_STATE).StartsWith(" Offline");
            },
            120000))
            << "the link was not switched off";
        received = ecu.bytesReceived();
        writes = ecu.writesApplied();
        before = veRam();
    }

    /// Types a value the ECU does not hold into the VE cell, as a user does.
    void typeTheCell()
    {
        QUORTableEditor* grid = veGrid();
        ASSERT_NE(grid, nullptr);
        row = grid->GetNumberRows() - 2;
        typed = grid->GetCellValue(row, TypedCol) == 123 ? 122 : 123;
        ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, row, TypedCol, wxString::Format("%d", typed)));
        ASSERT_DOUBLE_EQ(grid->GetCellValue(row, TypedCol), typed) << "the typed value was not taken";
    }

    /// Switched on again: the question names the table before anything is written, and its Write writes
    /// the one cell.
    void switchOnAndTheQuestionWritesTheCellOnce()
    {
        STDataMgrFacade* st = frame->GetController()->getSTDataMgr();
        ASSERT_NO_FATAL_FAILURE(switchLink(true));
        ASSERT_TRUE(runEventLoopUntil([&] { return asked > 0; }, 120000))
            << "the connection asked nothing of the kept edit";
        EXPECT_TRUE(wxJoin(named, ',').Contains("veTable")) << wxJoin(named, ',');
        ASSERT_TRUE(runEventLoopUntil([&] { return veRam() != before; }, 60000))
            << "the edit was not written";
        EXPECT_EQ(veRam(), st->m_model->getRawData(VeProgramPage, TypedOffset));
        ASSERT_TRUE(runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 30000));
        EXPECT_EQ(ecu.writesApplied(), writes + 1) << "the cell was not written once";
        EXPECT_EQ(asked, 1);
        QUORTableEditor* grid = veGrid();
        ASSERT_NE(grid, nullptr);
        EXPECT_FALSE(grid->IsCellUnsent(row, TypedCol)) << "the written cell is still drawn unwritten";
    }

    /// Alt and `letter` pressed in `window`, as its key handler takes them.
    static void pressAlt(UserDialogFrameBase* window, int letter)
    {
        ASSERT_NE(window, nullptr);
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = letter;
        key.SetAltDown(true);
        key.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(key);
    }

    /// The main toolbar's Read, put there as a user adds it where the layout has none.
    TbTbStaticControl* toolbarRead()
    {
        FrameLayoutHandler* layout = frame->GetLayoutHandler();
        bcToolBar* bar = nullptr;
        for (const auto& entry : layout->GetTools())
        {
            bar = bar ? bar : entry.second->m_toolBar;
            if (auto* tool = dynamic_cast<TbTbStaticControl*>(entry.second);
                tool && tool->GetName() == "Read")
                return tool;
        }
        if (!bar)
            return nullptr;
        auto* tool = dynamic_cast<TbTbStaticControl*>(
            layout->AddNewToolBarTool(bar, "Main", "StaticControl", -1, "Read"));
        layout->SendObject(TBN_CONFIG_DATA_MGR, frame->GetController()->getSTDataMgr(), "");
        return tool;
    }

    MainFrame* frame = nullptr;
    /// The question of the next connection: how often it was asked, the tables it named last.
    int asked = 0;
    wxArrayString named;
    std::unique_ptr<DeviceEventServices::Scope> answering;
    /// What the ECU had received and taken, and the VE byte it held, as the link was switched off.
    long received = 0;
    int writes = 0;
    unsigned char before = 0;
    /// The grid's cell typed and its value.
    int row = -1;
    int typed = 0;
};

} // namespace

TEST_P(SwitchedOffLink, ACellTypedIsKeptUnwrittenUntoldAndWrittenOnceOnTheQuestionWhenSwitchedOn)
{
    ASSERT_NO_FATAL_FAILURE(startAndSwitchOff());
    STDataMgrFacade* st = frame->GetController()->getSTDataMgr();
    const size_t boxesBefore = boxes.texts.size();
    ASSERT_NO_FATAL_FAILURE(typeTheCell());

    // Five periods of the wait for a write's confirmation pass, as the manager's clock sees them: each would
    // have read the page back and told its read not sent. (Its deadlines are put forward instead of waited
    // for on the wall clock: the row's time is the program's own, not five periods of it.)
    for (int period = 1; period <= 5; ++period)
    {
        st->checkTimeouts(wxGetLocalTimeMillis() + period * STDataMgrFacade::WRITE_CONFIRM_TIMEOUT_MS + 1);
        runEventLoopFor(200);
    }
    EXPECT_LE(boxes.texts.size(), boxesBefore + 1) << "a box came again and again";
    for (size_t i = boxesBefore; i < boxes.texts.size(); ++i)
        EXPECT_FALSE(boxes.texts[i].Contains("was not sent")) << boxes.texts[i];
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(top))
            EXPECT_FALSE(dialog->IsModal()) << "left up: " << dialog->GetTitle();
    EXPECT_EQ(ecu.bytesReceived(), received) << "bytes went on the wire while the link was off";
    EXPECT_EQ(ecu.writesApplied(), writes);
    EXPECT_FALSE(st->m_online) << "the copy takes the switched-off link for an ECU to talk to";
    QUORTableEditor* grid = veGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->IsCellUnsent(row, TypedCol)) << "the cell is drawn as written";
    EXPECT_EQ(asked, 0);

    ASSERT_NO_FATAL_FAILURE(switchOnAndTheQuestionWritesTheCellOnce());
}

// Every way the user asks for the ECU's pages, given with the link switched off after a cell was typed (the
// toolbar's Read, the VE window's Refresh and its Alt-R), and the window's Alt-W and Alt-B: each is told in
// one box, where it was given, naming the table kept; none puts the pages last read over the typed cell or
// drops it, and it stays unwritten for the question of the connection.
TEST_P(SwitchedOffLink, AReadOfThePagesIsToldNotRunAndTheTypedCellIsKeptForTheQuestion)
{
    ASSERT_NO_FATAL_FAILURE(startAndSwitchOff());
    ASSERT_NO_FATAL_FAILURE(typeTheCell());
    TbTbStaticControl* read = toolbarRead();
    ASSERT_NE(read, nullptr) << "no Read on the main toolbar";
    ASSERT_TRUE(runEventLoopUntil([&] { return read->m_toolBar->GetToolEnabled(read->m_winId); }, 10000))
        << "Toolbar > Read is greyed with the link off";

    struct Road
    {
        /// The command as the box names it.
        wxString name;
        std::function<void()> give;
    };
    const auto veWindow = [] { return shownTableFrame("veTable"); };
    const Road roads[] = {
        {"Toolbar > Read",
         [read] {
             wxCommandEvent click(wxEVT_MENU, read->m_winId);
             read->m_toolBar->ProcessWindowEvent(click);
         }},
        // The Refresh of the table window's button row, clicked.
        {"Tables > VE Table > Refresh",
         [veWindow] {
             UserDialogFrameBase* window = veWindow();
             ASSERT_NE(window, nullptr);
             wxButton* refresh = nullptr;
             std::function<void(wxWindow*)> find = [&](wxWindow* parent) {
                 for (wxWindow* child : parent->GetChildren())
                 {
                     if (auto* panel = dynamic_cast<StaticControlPanel*>(child); panel && !refresh)
                         refresh = panel->findButton(StaticControlPanel::REFRESH);
                     find(child);
                 }
             };
             find(window);
             ASSERT_NE(refresh, nullptr) << "the VE window has no Refresh";
             ASSERT_TRUE(refresh->IsEnabled()) << "Refresh is greyed";
             wxCommandEvent click(wxEVT_BUTTON, refresh->GetId());
             click.SetEventObject(refresh);
             refresh->GetEventHandler()->ProcessEvent(click);
         }},
        // Its key: Alt-R in the window; and Alt-W and Alt-B, whose buttons are greyed with the link off.
        {"Tables > VE Table > Refresh", [veWindow] { pressAlt(veWindow(), 'R'); }},
        {"Tables > VE Table > Send", [veWindow] { pressAlt(veWindow(), 'W'); }},
        {"Tables > VE Table > Burn", [veWindow] { pressAlt(veWindow(), 'B'); }},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        const size_t boxesBefore = boxes.texts.size();
        ASSERT_NO_FATAL_FAILURE(road.give());
        if (runEventLoopUntil([&] { return boxes.texts.size() > boxesBefore; }, 30000))
        {
            runEventLoopFor(300);
            EXPECT_EQ(boxes.texts.size(), boxesBefore + 1) << "more than one box for one command";
            const wxString& told = boxes.texts[boxesBefore];
            EXPECT_TRUE(told.StartsWith(road.name + " was not run: ")) << told;
            EXPECT_TRUE(told.Contains("veTable")) << "the box does not name the table kept: " << told;
        }
        else
            ADD_FAILURE() << road.name << " was not told";
        QUORTableEditor* grid = veGrid();
        ASSERT_NE(grid, nullptr);
        EXPECT_DOUBLE_EQ(grid->GetCellValue(row, TypedCol), typed) << "the pages last read were put back";
        EXPECT_TRUE(grid->IsCellUnsent(row, TypedCol)) << "the kept cell is drawn as written";
    }
    EXPECT_EQ(ecu.bytesReceived(), received) << "bytes went on the wire while the link was off";
    EXPECT_EQ(ecu.writesApplied(), writes);
    EXPECT_EQ(asked, 0);

    ASSERT_NO_FATAL_FAILURE(switchOnAndTheQuestionWritesTheCellOnce());
}

/// The link switched off and on in Preferences > ECU Communication, as the user of the next row does it.
class SwitchedOffLinkInThePreferences : public SwitchedOffLink
{
};

// The table window's Send, Burn and Refresh given with the link switched off, each told not run, the window
// closed, and the link switched on again: the program reads the ECU's pages on and stays online, the table
// opens again, and nothing of the closed window is reached from the connection.
TEST_P(SwitchedOffLinkInThePreferences, TheTableWindowClosedAfterItsCommandsWereToldNotRunLeavesNothingBehind)
{
    ASSERT_NO_FATAL_FAILURE(startAndSwitchOff());
    // Boxes and notices shown for real, each box answered from inside its own loop as a user answers it.
    DeviceEventServices services = DeviceEventServices::get();
    services.notify = [](const wxString& title, const wxString& html, bool warning, int shownMs) {
        InfoWindow::Display(nullptr, title, html,
                            INFOWINDOW_FADE | INFOWINDOW_SLIDE |
                                (warning ? INFOWINDOW_WARNING : INFOWINDOW_INFO),
                            unsigned(std::max(0, shownMs)), 1);
    };
    DeviceEventServices::Scope shown(services);
    const MyApp::MessageBoxFn previous = MyApp::SetMessageBox(
        [this](const wxString& text, const wxString& caption, long, const MsgDlgExtraButtonsObjArray&) {
            boxes.texts.push_back(text);
            wxDialog box(wxTheApp->GetTopWindow(), wxID_ANY, caption);
            box.Bind(wxEVT_INIT_DIALOG, [&box](wxInitDialogEvent& event) {
                event.Skip();
                box.CallAfter([&box] { box.EndModal(wxID_OK); });
            });
            box.ShowModal();
            return int(wxOK);
        });
    const auto closeAndWait = [](wxWindow* window) {
        window->Close(true);
        return runEventLoopUntil(
            [&] {
                return std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), window) ==
                       wxTopLevelWindows.end();
            },
            30000);
    };
    // The window opened while the link is off, as the user opens it after the Save.
    ASSERT_TRUE(closeAndWait(shownTableFrame("veTable")));
    ASSERT_NE(veGrid(), nullptr) << "Tables > VE Table did not open with the link off";
    const auto veWindow = [] { return shownTableFrame("veTable"); };
    for (const int letter : {'W', 'B', 'R'})
    {
        SCOPED_TRACE(wxString::Format("Alt-%c", letter));
        const size_t boxesBefore = boxes.texts.size();
        ASSERT_NO_FATAL_FAILURE(pressAlt(veWindow(), letter));
        ASSERT_TRUE(runEventLoopUntil([&] { return boxes.texts.size() > boxesBefore; }, 30000))
            << "the command was not told";
        EXPECT_TRUE(boxes.texts[boxesBefore].Contains(" was not run: ")) << boxes.texts[boxesBefore];
    }
    UserDialogFrameBase* window = veWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(closeAndWait(window)) << "the VE window was not closed";

    STDataMgrFacade* st = frame->GetController()->getSTDataMgr();
    QuorDeskController* controller = frame->GetController();
    ASSERT_NO_FATAL_FAILURE(switchLink(true));
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return controller->isOnline() && st->m_online && st->m_deviceModel &&
                   st->m_deviceModel->getRawData(VeProgramPage, TypedOffset) == veRam();
        },
        120000))
        << "the link did not come back online";
    // The program was seen to end within 2 s of this connection: the row goes on that long with it.
    runEventLoopFor(2000);
    EXPECT_TRUE(controller->isOnline());
    EXPECT_EQ(shownTableFrame("veTable"), nullptr);
    EXPECT_NE(veGrid(), nullptr) << "Tables > VE Table did not open again";
    MyApp::SetMessageBox(previous);
}

INSTANTIATE_TEST_SUITE_P(Links, SwitchedOffLink, ::testing::ValuesIn(SwitchedOffCases),
                         [](const ::testing::TestParamInfo<SwitchedOffCase>& info) {
                             return std::string(info.param.name);
                         });

// The road as the user took it: Enabled "no" and "yes" saved in Preferences > ECU Communication.
INSTANTIATE_TEST_SUITE_P(Links, SwitchedOffLinkInThePreferences,
                         ::testing::Values(SwitchedOffCases[1], SwitchedOffCases[3]),
                         [](const ::testing::TestParamInfo<SwitchedOffCase>& info) {
                             return std::string(info.param.name);
                         });
