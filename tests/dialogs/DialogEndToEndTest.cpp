// A data-defined dialog opened from the description's menu by the dialog manager, its configuration
// manager sending through the real device controller on a pseudo-terminal to the simulated ECU: typed
// values go to the ECU's page RAM, stay red until the ECU's page shows them, Send reads them back (black)
// and Burn puts them into flash. Edits made while the link is down stay queued until it is back, the
// calibration buttons reach the ECU's menu, and the dialogs come back at their stored places.
#include "data/STDataHelpers.h"
#include "dialogs/CalibrationDialogMaker.h"
#include "dialogs/UserDialogFrame.h"
#include "dialogs/UserDialogManager.h"
#include "dialogs/UserMenuRefresher.h"
#include "dialogs/core/CalibrationHook.h"
#include "dialogs/core/DialogPrompter.h"
#include "dialogs/core/DialogsLayoutManager.h"
#include "dialogs/core/STViewerTextCtrl.h"
#include "parsers/UserDialogs.h"
#include "tests/support/DialogLinkRig.h"
#include "widgets/table/StaticViewersController.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

STViewerTextCtrl* fieldOf(wxWindow* window, const wxString& symbol)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* field = dynamic_cast<STViewerTextCtrl*>(child))
            if (field->getSymbol().getName() == symbol)
                return field;
        if (STViewerTextCtrl* found = fieldOf(child, symbol))
            return found;
    }
    return nullptr;
}

StaticControlPanel* buttonRowOf(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* row = dynamic_cast<StaticControlPanel*>(child))
            return row;
        if (StaticControlPanel* found = buttonRowOf(child))
            return found;
    }
    return nullptr;
}

void click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

/// Answers every box with OK and keeps what it asked.
class AnsweringPrompter : public DialogPrompter
{
public:
    AnsweringPrompter() : m_previous(install(this)) {}
    ~AnsweringPrompter() override { install(m_previous); }
    int ask(wxWindow*, const wxString& message, const wxString&, long) override
    {
        asked.push_back(message);
        return wxOK;
    }
    std::vector<wxString> asked;

private:
    DialogPrompter* m_previous;
};

bool isRed(wxWindow* field)
{
    return field->GetForegroundColour() == wxColour(255, 0, 0);
}

class DialogEndToEnd : public DialogLinkRig
{
protected:
    DialogEndToEnd()
    {
        DirHelper::SetPath(DH_CONFIGLETS, m_dir.file("configlets"));
        addTestPages(ecu);
        prepareLink(100, 3);

        // Two fields on two pages: "reqFuel" in tenths at page 0 byte 5, "idleRpm" in tens at page 1
        // byte 3; "mode" (page 2 byte 0) enables the Idle entry of the menu.
        define(symbols.scalar("reqFuel", 0, 5), 0.1, 0, 25, 1);
        define(symbols.scalar("idleRpm", 1, 3), 10, 0, 2550, 0);
        define(symbols.scalar("mode", 2, 0), 1, 0, 255, 0);
        desc.m_userDialogs->add("fuel", "Fuel settings", 1);
        desc.m_userDialogs->add("fuel", "Required fuel", "reqFuel", "");
        desc.m_userDialogs->add("idle", "Idle", 2);
        desc.m_userDialogs->add("idle", "Idle speed", "idleRpm", "");
        desc.registerEditor("fuel", "dialog", desc.m_userDialogs->find("fuel"));
        desc.registerEditor("idle", "dialog", desc.m_userDialogs->find("idle"));
        desc.m_userMenus->addUserMenuItem("Tune", "fuel", "Fuel settings", 0, "");
        desc.m_userMenus->addUserMenuItem("Tune", "idle", "Idle", 0, "mode == 3");
    }
    ~DialogEndToEnd() override
    {
        closeDialogs();
        refresher.reset();
        closeWindows();
    }

    /// Connects, takes the ECU's pages as both copies and puts the description's menus on a main window.
    void connectAndStart()
    {
        // Realtime on: its client serves the configuration reads and writes and hands their pages back.
        ASSERT_TRUE(connect());
        takeTestPages();
        attachManager();

        openMainWindow({"&File", "&Edit", "&Help"});
        startManager();
    }
    void startManager()
    {
        startDialogManager();
        refresher = std::make_unique<UserMenuRefresher>(manager.get(), bar);
        mgr.RegisterViewer(refresher.get());
    }
    /// The window the main window's user sees go away, the manager with it (a new description).
    void dropManager()
    {
        manager->closeAllDialog();
        wxTheApp->ProcessIdle();
        refresher.reset();
        manager->removeMenu(bar);
        manager.reset();
    }
    /// The line back after a pulled cable: the controller finds the ECU again (as the same ECU, or,
    /// when its identity read differently, as a new connection).
    void plugBackAndWaitForTheLink()
    {
        const long before = link.links();
        ASSERT_TRUE(ecu.plugCable());
        ASSERT_TRUE(pointPortAt(config.port, ecu));
        ASSERT_TRUE(runEventLoopUntil([&] { return link.links() > before; }, 60000));
        controller->enableRealtime();
    }
    /// The menu visits of the ECU that carried a calibration command.
    std::vector<std::string> calibrationCommands() const
    {
        std::vector<std::string> out;
        for (const std::string& visit : ecu.menuVisits())
            if (visit.find("mde") != std::string::npos)
                out.push_back(visit);
        return out;
    }
    static void keyUp(wxWindow* target, int code)
    {
        wxKeyEvent key(wxEVT_KEY_UP);
        key.m_keyCode = code;
        key.SetEventObject(target);
        key.SetId(target->GetId());
        target->GetEventHandler()->ProcessEvent(key);
    }
    /// Enables the Idle entry: "mode" 3 written to the ECU.
    void enableIdle()
    {
        mgr.setModelData(*desc.getSymbol("mode"), 0, 0, 3);
        mgr.requestWrite(*desc.getSymbol("mode"), 0, 0);
        const int idleId = manager->menuIdOf("idle");
        ASSERT_TRUE(runEventLoopUntil([&] { return bar->FindItem(idleId)->IsEnabled(); }, 20000));
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(2)[0] == 3; }, 20000));
        // Confirmed by the ECU's page read back.
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return mgr.getDataFromDeviceModel(*desc.getSymbol("mode"), 0, 0) == 3; }, 20000));
    }
    /// Types a value and leaves the field, as the user does.
    static void type(STViewerTextCtrl* field, const wxString& text)
    {
        field->ChangeValue(text);
        wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
        leave.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(leave);
    }
    static bool pressAlt(wxWindow* target, int code)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetAltDown(true);
        key.SetEventObject(target);
        key.SetId(target->GetId());
        return target->GetEventHandler()->ProcessEvent(key);
    }

    std::unique_ptr<UserMenuRefresher> refresher;
};

} // namespace

TEST_F(DialogEndToEnd, TypedValuesReachRamSendReadsThemBackAndBurnReachesFlash)
{
    connectAndStart();
    // The menu is on the bar at position 2; Idle waits for its condition.
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(bar->GetMenuLabelText(2), "Tune");
    const int idleId = manager->menuIdOf("idle");
    mgr.updateRegisteredViewers();
    ASSERT_TRUE(runEventLoopUntil([&] { return !bar->FindItem(idleId)->IsEnabled(); }, 20000));

    UserDialogFrame* fuel = choose("fuel");
    ASSERT_NE(fuel, nullptr);
    STViewerTextCtrl* reqFuel = fieldOf(fuel, "reqFuel");
    ASSERT_NE(reqFuel, nullptr);
    // Page 0 byte 5 holds 5: 0.5 in tenths.
    EXPECT_EQ(reqFuel->GetValue(), "0.5");
    EXPECT_FALSE(isRed(reqFuel));

    type(reqFuel, "12.5");
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[5] == 125; }, 20000));
    EXPECT_EQ(ecu.pageFlash(0)[5], 5);

    // A configuration change that the ECU takes enables Idle through the menu refresher.
    mgr.setModelData(*desc.getSymbol("mode"), 0, 0, 3);
    mgr.requestWrite(*desc.getSymbol("mode"), 0, 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return bar->FindItem(idleId)->IsEnabled(); }, 20000));
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(2)[0] == 3; }, 20000));

    UserDialogFrame* idle = choose("idle");
    ASSERT_NE(idle, nullptr);
    STViewerTextCtrl* idleRpm = fieldOf(idle, "idleRpm");
    ASSERT_NE(idleRpm, nullptr);
    type(idleRpm, "900");
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(1)[3] == 90; }, 20000));

    // Send (Alt+W in the field) writes the window's values and reads their page back: black once the
    // ECU's page shows them.
    EXPECT_TRUE(pressAlt(idleRpm, 'W'));
    ASSERT_TRUE(runEventLoopUntil([&] { return !isRed(idleRpm) && !isRed(reqFuel); }, 30000));
    EXPECT_EQ(mgr.getDataFromDeviceModel(*desc.getSymbol("idleRpm"), 0, 0), 900);

    // Burn from the fuel dialog's button row: every written value goes to flash.
    const int burnsBefore = ecu.burns();
    wxButton* burn = fuel->getControlPanel()->findButton(StaticControlPanel::BURN);
    ASSERT_NE(burn, nullptr);
    ASSERT_TRUE(burn->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, burn->GetId());
    click.SetEventObject(burn);
    burn->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burnsBefore; }, 20000));
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return ecu.pageFlash(0)[5] == 125 && ecu.pageFlash(1)[3] == 90 && ecu.pageFlash(2)[0] == 3; },
        20000));
    // Nothing else of the pages was touched.
    EXPECT_EQ(ecu.pageFlash(0)[4], testPageBytes(0)[4]);
    EXPECT_EQ(ecu.pageRam(1)[4], testPageBytes(1)[4]);
}

TEST_F(DialogEndToEnd, TheDialogsOpenBeforeARebuildOpenAgainOverTheLink)
{
    connectAndStart();
    UserDialogFrame* fuel = choose("fuel");
    ASSERT_NE(fuel, nullptr);
    type(fieldOf(fuel, "reqFuel"), "7.5");
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[5] == 75; }, 20000));

    // The main window's rebuild order.
    manager->closeAllDialog();
    wxTheApp->ProcessIdle();
    manager->removeMenu(bar);
    EXPECT_EQ(bar->GetMenuCount(), 3u);
    manager->createMenu(bar, -1);
    manager->refreshMenu(bar);
    manager->restoreDialogs();
    UserDialogFrame* again = manager->getOpenFrame(manager->menuIdOf("fuel"));
    ASSERT_NE(again, nullptr);
    STViewerTextCtrl* reqFuel = fieldOf(again, "reqFuel");
    ASSERT_NE(reqFuel, nullptr);
    EXPECT_EQ(reqFuel->GetValue(), "7.5");
    // The reopened dialog still sends: Alt+W reads the page back and the value shows black.
    EXPECT_TRUE(pressAlt(reqFuel, 'W'));
    ASSERT_TRUE(runEventLoopUntil([&] { return !isRed(reqFuel); }, 30000));
    EXPECT_EQ(ecu.pageRam(0)[5], 75);
}

TEST_F(DialogEndToEnd, StartAndStopCalibrationReachTheEcuOnlyWhileItIsConnected)
{
    connectAndStart();
    desc.m_userDialogs->add("widebandCalibration", "Wideband calibration", 3);
    desc.m_userDialogs->add("widebandCalibration", "Required fuel", "reqFuel", "");
    UserDialog* definition = desc.m_userDialogs->find("widebandCalibration");
    ASSERT_NE(definition, nullptr);
    AnsweringPrompter boxes;
    CalibrationWBO2 hook;
    hook.SetCommandRequest(windowRequests.get());
    const auto savedMaker = GaugeCarrierAdvFrame::SetDialogMaker(calibrationDialogMaker(&hook));
    auto* carrier = new GaugeCarrierAdvFrame(main, wxID_ANY, "widebandCalibration", wxPoint(20, 20), 0);
    carrier->SetDataMgrObj(&mgr);
    ASSERT_TRUE(carrier->addDialog(definition, &desc.getSymbolMgr()));
    GaugeCarrierAdvFrame::SetDialogMaker(savedMaker);
    carrier->Show();
    StaticControlPanel* row = buttonRowOf(carrier);
    ASSERT_NE(row, nullptr);
    wxButton* start = row->findButton(StaticControlPanel::START_CAL);
    wxButton* stop = row->findButton(StaticControlPanel::STOP_CAL);
    ASSERT_TRUE(start && stop);
    // The dialog's field shows the ECU's value.
    STViewerTextCtrl* field = fieldOf(carrier, "reqFuel");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetValue(), "0.5");

    click(start);
    ASSERT_TRUE(runEventLoopUntil([&] { return calibrationCommands().size() == 1; }, 20000));
    click(stop);
    ASSERT_TRUE(runEventLoopUntil([&] { return calibrationCommands().size() == 2; }, 20000));
    EXPECT_EQ(calibrationCommands(), (std::vector<std::string>{"Manmde02bye", "Manmde00bye"}));

    // Without the ECU the start is refused and told; it never reaches the ECU later: the next stop
    // arrives right after the first one.
    mgr.setLinkState(true, false);
    click(start);
    EXPECT_EQ(boxes.asked.size(), 1u);
    mgr.setLinkState(true, true);
    click(stop);
    ASSERT_TRUE(runEventLoopUntil([&] { return calibrationCommands().size() >= 3; }, 20000));
    EXPECT_EQ(calibrationCommands(), (std::vector<std::string>{"Manmde02bye", "Manmde00bye", "Manmde00bye"}));
    carrier->Destroy();
    wxTheApp->ProcessIdle();
}

TEST_F(DialogEndToEnd, StepsWhileTheCableIsOutKeepTheEditsQueuedUntilTheLinkWritesThem)
{
    connectAndStart();
    enableIdle();
    const int fuelId = manager->menuIdOf("fuel");
    const int idleId = manager->menuIdOf("idle");
    ASSERT_NE(choose("fuel"), nullptr);

    ecu.pullCable();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_DISCONNECTED));
    // What the program's controller does when the link goes.
    mgr.setLinkState(false, false);
    mgr.updateRegisteredViewers();

    // Typed but not accepted: Page Down takes the text along, then steps to the next dialog.
    STViewerTextCtrl* reqFuel = fieldOf(manager->getOpenFrame(fuelId), "reqFuel");
    ASSERT_NE(reqFuel, nullptr);
    reqFuel->ChangeValue("9.5");
    keyUp(reqFuel, WXK_PAGEDOWN);
    ASSERT_TRUE(runEventLoopUntil([&] { return manager->getOpenFrame(idleId) != nullptr; }, 20000));
    EXPECT_EQ(manager->getOpenFrame(fuelId), nullptr);
    STViewerTextCtrl* idleRpm = fieldOf(manager->getOpenFrame(idleId), "idleRpm");
    ASSERT_NE(idleRpm, nullptr);
    idleRpm->ChangeValue("800");
    keyUp(idleRpm, WXK_PAGEUP);
    ASSERT_TRUE(runEventLoopUntil([&] { return manager->getOpenFrame(fuelId) != nullptr; }, 20000));

    // Both edits are kept, red, and nothing reached the ECU.
    EXPECT_DOUBLE_EQ(mgr.getDataFromViewerModel(*desc.getSymbol("reqFuel"), 0, 0), 9.5);
    EXPECT_DOUBLE_EQ(mgr.getDataFromViewerModel(*desc.getSymbol("idleRpm"), 0, 0), 800);
    reqFuel = fieldOf(manager->getOpenFrame(fuelId), "reqFuel");
    ASSERT_NE(reqFuel, nullptr);
    EXPECT_EQ(reqFuel->GetValue(), "9.5");
    EXPECT_TRUE(isRed(reqFuel));
    EXPECT_EQ(ecu.pageRam(0)[5], testPageBytes(0)[5]);
    EXPECT_EQ(ecu.pageRam(1)[3], testPageBytes(1)[3]);

    plugBackAndWaitForTheLink();
    // The device copy took the ECU's pages; the edits stayed. The main window's question on a changed
    // ECU answered "write the changes": the differences go to the ECU.
    EXPECT_DOUBLE_EQ(mgr.getDataFromViewerModel(*desc.getSymbol("reqFuel"), 0, 0), 9.5);
    mgr.setLinkState(true, true);
    wxArrayInt pages;
    for (int p = 0; p < TestPageCount; ++p)
        pages.Add(p);
    const IntToIntSetHash differences = STDataModelHelper::compare(mgr.m_model, mgr.m_deviceModel, pages);
    EXPECT_FALSE(differences.empty());
    mgr.requestWriteDifferences(differences);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[5] == 95 && ecu.pageRam(1)[3] == 80; }, 30000));
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            mgr.updateRegisteredViewers();
            return !isRed(reqFuel);
        },
        30000));
}

TEST_F(DialogEndToEnd, DialogsComeBackAtTheirStoredPlaceAfterARebuildAndWithANewManager)
{
    connectAndStart();
    UserDialogFrame* fuel = choose("fuel");
    ASSERT_NE(fuel, nullptr);
    fuel->SetSize(130, 140, 520, 330);
    const wxRect placed = fuel->GetRect();

    // The main window's rebuild order, in one go: the frame closed is not deleted yet when the new one
    // opens.
    manager->closeAllDialog();
    manager->removeMenu(bar);
    manager->createMenu(bar, -1);
    manager->refreshMenu(bar);
    manager->setFirmwareVersion("1.2.13");
    manager->restoreDialogs();
    UserDialogFrame* again = manager->getOpenFrame(manager->menuIdOf("fuel"));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, fuel);
    EXPECT_EQ(again->GetRect(), placed);

    again->SetSize(200, 90, 480, 300);
    const wxRect moved = again->GetRect();
    dropManager();
    startManager();
    UserDialogFrame* third = choose("fuel");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetRect(), moved);
    // What the store holds under the dialog's title.
    wxPoint position;
    wxSize size;
    bool maximized = true;
    ASSERT_TRUE(layouts.LoadLayout("Fuel settings", position, size, maximized, wxSize(1920, 1080)));
    EXPECT_EQ(wxRect(position, size), moved);
    EXPECT_FALSE(maximized);
}
