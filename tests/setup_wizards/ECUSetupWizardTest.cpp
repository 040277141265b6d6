// The ECU setup wizard over a real configuration-data manager whose writes and burns are recorded: the
// required fuel calculation, the page protocol (what Send and Burn reach, in which order, the check marks
// of the last page, which steps fill the cylinder page) and the cylinder page's checks.
#include "wizards/setup/ECUSetupWizard.h"
#include "common/GeneralEvent.h"
#include "common/ui/AccessibleText.h"
#include "dialogs/outputs/TriggerSettingsPanel.h"
#include "tests/setup_wizards/SetupRig.h"
#include "tests/support/EventLoop.h"
#include "wizards/setup/CylinderOrderPage.h"
#include "wizards/setup/FinalizeSettingsPage.h"
#include "wizards/setup/InjectorSizePage.h"
#include "wizards/setup/TriggerSettingsPage.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using setuptest::RecordingPresenter;
using setuptest::SetupRig;

namespace {

/// Every general event that reaches the wizard, in order, before the wizard handles it.
struct EventRecorder : wxEvtHandler
{
    // The recorder is pushed onto the wizard's handler chain, so an event comes here first. It is
    // noted before being passed on, so whatever the wizard sends while handling it lands later in
    // `seen`. The base call must stay: without it the wizard would get no events at all.
    bool ProcessEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_GENERAL)
        {
            // The cast relies on wxEVT_GENERAL being the type of GeneralEvent objects, which is
            // why the type is tested first.
            auto& general = static_cast<GeneralEvent&>(event);
            seen.push_back({general.GetString(), general.GetInt()});
        }
        return wxEvtHandler::ProcessEvent(event);
    }
    std::vector<std::pair<wxString, int>> seen;
    // The values of the E_DONE events in the order they were sent. Each value is the number of the
    // page that reported itself done, so {1, 3} means the required fuel page and then the trigger
    // page.
    std::vector<int> done() const
    {
        std::vector<int> out;
        for (const auto& e : seen)
            if (e.first == "E_DONE")
                out.push_back(e.second);
        return out;
    }
};

// Each test gets its own rig, wizard and recorder. The page indexes 1 to 4 used by the accessors
// are also the bit numbers of the SEND and BURN masks: page 1 is bit value 2, page 2 is 4 and page
// 3 is 8.
struct SetupWizard : ::testing::Test
{
    SetupWizard()
    {
        // The stored count is one less than the number of cylinders, so the raw 1 here is a
        // two-cylinder engine and a four-cylinder one is written as 3.
        rig.byte("nCylinders", 0, false, 1);
        rig.byte("inj_size", 1, false, 200);
        Symbol& req = rig.byte("req_fuel", 2, false, 85);
        // A raw step is worth 0.1, so the stored 85 reads as 8.5. The upper limit 25.5 is the
        // byte's largest raw value, 255, times 0.1; the tests for values that do not fit depend on
        // it.
        req.setFormat(0.1, 0, 0, 25.5, 1);
        const char* trigger[] = {"primary_trig1", "primary_trig_miss", "primary_trigger_sel",
                                 "ign_tdcdelay",  "tooth_wheel",       "trigger_tooth"};
        const int values[] = {0, 1, 0, 60, 60, 10};
        // The two arrays run in parallel and the settings take the offsets 3 to 8. The last one,
        // trigger_tooth, therefore sits at offset 8 with the value 10, and the test that looks for
        // a write to offset 8 depends on this order.
        for (int i = 0; i < 6; ++i)
            rig.byte(trigger[i], 3 + i, false, values[i]);
        wizard = new ECUSetupWizard(nullptr, &rig.mgr, &rig.symbols.table);
        // The recorder is a member of the fixture, so the wizard borrows it and must not delete
        // it.
        wizard->PushEventHandler(&recorder);
    }
    ~SetupWizard() override
    {
        // wxWidgets requires a pushed handler to be taken off before its window is deleted. The
        // body of the destructor runs before the members are destroyed, so recorder and rig still
        // exist while the wizard is torn down.
        wizard->PopEventHandler();
        // A top-level window is not deleted on the spot by Destroy() but queued for deletion, so
        // plain delete must not be used on it.
        wizard->Destroy();
        deliverPendingEvents();
    }
    // These casts are unchecked. If the wizard's page order changes, the indexes here have to
    // change with it, or a page is used as the wrong type.
    InjectorSizePage* injector() { return static_cast<InjectorSizePage*>(wizard->GetPage(1)); }
    CylinderOrderPage* cylinders() { return static_cast<CylinderOrderPage*>(wizard->GetPage(2)); }
    TriggerSettingsPage* trigger() { return static_cast<TriggerSettingsPage*>(wizard->GetPage(3)); }
    FinalizeSettingsPage* finalize() { return static_cast<FinalizeSettingsPage*>(wizard->GetPage(4)); }

    // Fills in the required fuel page as a user would and runs the calculation. `cylinders` is the
    // real count, starting at 1, while the list is indexed from 0: 4 cylinders is selection 3.
    void enter(int cylinders, const wxString& displacement, const wxString& flow, const wxString& fuel)
    {
        InjectorSizePage* page = injector();
        page->m_cylinders->SetSelection(cylinders - 1);
        page->m_displacement->ChangeValue(displacement);
        page->m_flowRate->ChangeValue(flow);
        page->m_fuelType->SetValue(fuel);
        // SetSelection and ChangeValue send no events, so the page would not learn of the new
        // values without this call.
        page->calcReqFuel();
    }
    /// Leaves `page` in the direction given, as the Next and Back buttons do; false when vetoed.
    bool leave(unsigned page, bool forward)
    {
        // This is the event wxWizard sends before it turns a page, and a handler may veto it. Only
        // the event is sent, so the tests can leave pages in whatever sequence they need without
        // the wizard being run.
        wxWizardEvent changing(wxEVT_WIZARD_PAGE_CHANGING, wizard->GetId(), forward, wizard->GetPage(page));
        wizard->GetEventHandler()->ProcessEvent(changing);
        return changing.IsAllowed();
    }
    void post(const wxString& name, int value)
    {
        GeneralEvent event(0);
        event.SetString(name);
        event.SetInt(value);
        // AddPendingEvent queues a copy, so the local event may go out of scope. Going through
        // GetEventHandler() rather than the wizard itself is what lets the recorder see it.
        wizard->GetEventHandler()->AddPendingEvent(event);
        deliverPendingEvents();
    }

    RecordingPresenter presenter;
    SetupRig rig;
    EventRecorder recorder;
    ECUSetupWizard* wizard;
};

} // namespace

// The value is displacement / cylinders / flow * 6.49 for petrol: 2000 / 4 / 250 is 2, which gives
// 12.98. E85 needs 1.3 times as much, 16.874. A result above the ECU's range is flagged, yet the
// page can still be left; it is Send and Burn that refuse it.
TEST_F(SetupWizard, RequiredFuelFollowsTheEngineAndInjectorData)
{
    struct Case
    {
        int cylinders;
        const char* displacement;
        const char* flow;
        const char* fuel;
        double value;
        const char* shown;
        bool flagged;
    };
    // In the last case the fraction of the displacement is dropped: 1998 gives 12.96702 where
    // 1998.7 would give 12.971563. Both are shown as 13.0, so only the tight tolerance on
    // m_reqFuel tells them apart.
    const Case cases[] = {{4, "2000", "250", "Petrol", 12.98, "13.0", false},
                          {4, "2000", "250", "E85", 16.874, "16.9", false},
                          {1, "4000", "100", "Petrol", 259.6, "259.6\n(seems to be invalid)", true},
                          {4, "1998.7", "250", "Petrol", 1998 / 4.0 / 250 * 6.49, "13.0", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shown);
        enter(c.cylinders, c.displacement, c.flow, c.fuel);
        InjectorSizePage* page = injector();
        EXPECT_NEAR(page->m_reqFuel, c.value, 1e-9);
        EXPECT_EQ(page->m_result->GetLabel(), c.shown);
        EXPECT_EQ(page->m_result->GetForegroundColour(),
                  c.flagged ? wxColour(255, 133, 51) : wxColour(0, 160, 0));
        EXPECT_EQ(page->m_result->GetToolTipText(), c.flagged ? "req_fuel valid range: 0 - 25.5" : "");
        EXPECT_TRUE(page->canStepToNext());
    }
}

// Unlike a result that is too large, a missing or out-of-range entry holds the user on the page.
// The last case has entries within their ranges, but 100 / 16 / 5000 * 6.49 is about 0.008, less
// than one raw step of 0.1, and would be stored as zero.
TEST_F(SetupWizard, RequiredFuelRefusalsNameTheFieldAndItsRangeAndNoZeroIsShownAsGood)
{
    const wxString displacement = "Engine displacement: enter a whole number of cc (1 - 20000).";
    const wxString flow = "Injector flowrate: enter a whole number of cc/min (1 - 5000).";
    struct Case
    {
        int cylinders; // 0: none chosen
        const char* displacement;
        const char* flow;
        const char* shown;
        wxString message;
    };
    const Case cases[] = {
        {0, "2000", "250", "- N/A -", "Number of cylinders: choose one (1 - 16)."},
        {4, "", "250", "- N/A -", displacement},
        {4, "0", "250", "- N/A -", displacement},
        {4, "abc", "250", "- N/A -", displacement},
        {4, "20001", "250", "- N/A -", displacement},
        {4, "2000", "", "- N/A -", flow},
        {4, "2000", "99999", "- N/A -", flow},
        {4, "2000", "-5", "- N/A -", flow},
        {16, "100", "5000", "0.0\n(too small)",
         "The calculated req_fuel (0.008) is below the 0.1 the ECU can hold: check the engine displacement "
         "(100 cc) and the injector flowrate (5000 cc/min)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        enter(c.cylinders == 0 ? 1 : c.cylinders, c.displacement, c.flow, "Petrol");
        if (c.cylinders == 0)
        {
            // Clearing the selection sends no event, so the calculation is run again to take in
            // the missing count.
            injector()->m_cylinders->SetSelection(wxNOT_FOUND);
            injector()->calcReqFuel();
        }
        InjectorSizePage* page = injector();
        EXPECT_FALSE(page->m_valid);
        EXPECT_EQ(page->m_result->GetLabel(), c.shown);
        EXPECT_EQ(page->m_result->GetForegroundColour(), *wxRED);
        // The presenter keeps collecting from case to case. Clearing it here lets the check below
        // require exactly one message for this one refused step.
        presenter.errors.clear();
        EXPECT_FALSE(leave(1, true));
        ASSERT_EQ(presenter.errors.size(), 1u);
        EXPECT_EQ(presenter.errors.back(), c.message);
    }
    // Mended values are taken again.
    enter(4, "2000", "250", "Petrol");
    EXPECT_TRUE(injector()->canStepToNext());
}

// The mask 14 is 2 + 4 + 8, pages 1, 2 and 3. The check mark rows count from 0, so page 1 owns row
// 0 and page 3 owns row 2.
TEST_F(SetupWizard, SendReachesTheChosenPagesInOrderAndMarksTheirRows)
{
    enter(4, "2000", "250", "Petrol");
    ASSERT_TRUE(trigger()->canStepToNext());
    post("SEND", 14);
    // Required fuel first (nCylinders 3, 250 cc/min, 13.0 as 130), then the trigger settings; the cylinder
    // page stores nothing and so reports nothing.
    // The trigger settings are unchanged, so only the required fuel bytes differ from the ECU's; the
    // trigger page leaves the new cylinder count alone though its fixed list still shows the old one.
    EXPECT_EQ(rig.writes(), (std::vector<std::pair<unsigned, int>>{{0u, 3}, {1u, 250}, {2u, 130}}));
    // Checked after the trigger page has stored its settings too, because that page has its own
    // cylinder list and could put the ECU's old count back.
    EXPECT_EQ(rig.edit("nCylinders"), 3);
    EXPECT_EQ(recorder.done(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(finalize()->isMarked(0));
    EXPECT_FALSE(finalize()->isMarked(1));
    EXPECT_TRUE(finalize()->isMarked(2));
    EXPECT_EQ(rig.burns(), 0u);

    // The mask 8 selects the trigger page alone, so a single burn is expected and 3 is the last
    // page reported done.
    post("BURN", 8);
    EXPECT_EQ(rig.burns(), 1u);
    EXPECT_EQ(recorder.done().back(), 3);

    // Neither mask names a page with settings: 0 selects nothing and 1 is the bit of the welcome
    // page.
    const size_t before = rig.writes().size();
    post("SEND", 0);
    post("SEND", 1);
    EXPECT_EQ(rig.writes().size(), before) << "no box ticked and bit 0 write nothing";
}

// 4000 / 1 / 100 * 6.49 is 259.6, about ten times the 25.5 that fits. The mask 2 is the required
// fuel page. Send and Burn each refuse it with one message, and with no E_DONE sent the row stays
// unmarked.
TEST_F(SetupWizard, ARequiredFuelTheEcuCannotHoldIsNeitherSentNorBurnt)
{
    enter(1, "4000", "100", "Petrol");
    post("SEND", 2);
    post("BURN", 2);
    EXPECT_TRUE(rig.writes().empty());
    EXPECT_EQ(rig.burns(), 0u);
    EXPECT_TRUE(recorder.done().empty());
    EXPECT_FALSE(finalize()->isMarked(0));
    // ASSERT rather than EXPECT, because the lines below index the list.
    ASSERT_EQ(presenter.errors.size(), 2u);
    EXPECT_TRUE(presenter.errors[0].Contains("259.6")) << presenter.errors[0];
    EXPECT_TRUE(presenter.errors[0].Contains("25.5")) << presenter.errors[0];
}

// E_DONE carries a page number and not a mask: 2 marks row 1. Page 4 is the last page itself and
// has no row, and after 0 the mark set by the first event is gone.
TEST_F(SetupWizard, CheckMarksFollowTheDonePages)
{
    post("E_DONE", 2);
    EXPECT_FALSE(finalize()->isMarked(0));
    EXPECT_TRUE(finalize()->isMarked(1));
    EXPECT_FALSE(finalize()->isMarked(2));
    post("E_DONE", 4);
    EXPECT_FALSE(finalize()->isMarked(2));
    post("E_DONE", 0);
    EXPECT_FALSE(finalize()->isMarked(1));
}

// An index past the last page yields the welcome page rather than null. The reverse lookup answers
// -1 for a window that is not one of the pages, here the wizard itself.
TEST_F(SetupWizard, PagesAreFoundByIndexAndByWindow)
{
    EXPECT_EQ(wizard->GetPage(7), wizard->GetPage(0));
    EXPECT_NE(dynamic_cast<ECUSetupWelcomePage*>(wizard->GetPage(0)), nullptr);
    EXPECT_EQ(wizard->GetPageNo(wizard->GetPage(3)), 3);
    EXPECT_EQ(wizard->GetPageNo(wizard), -1);
    EXPECT_EQ(wizard->GetPage(1)->GetNext(), wizard->GetPage(2));
    EXPECT_EQ(wizard->GetPage(4)->GetPrev(), wizard->GetPage(3));
}

// The ECU supplies the count (raw 1, so selection 1, two cylinders) and the flow of 200, while the
// typed displacement is kept. The result follows at once: 800 / 2 / 200 * 6.49 is 12.98, shown as
// 13.0. The current value is the raw 85 scaled to 8.5.
TEST_F(SetupWizard, TheWelcomeChoiceFillsTheRequiredFuelPageFromTheEcu)
{
    injector()->m_displacement->ChangeValue("800");
    static_cast<ECUSetupWelcomePage*>(wizard->GetPage(0))->m_useConfigCheck->SetValue(true);
    ASSERT_TRUE(leave(0, true));
    EXPECT_EQ(injector()->m_cylinders->GetSelection(), 1);
    EXPECT_EQ(injector()->m_flowRate->GetValue(), "200");
    EXPECT_EQ(injector()->m_currentReqFuel->GetLabel(), "Currently set req_fuel = 8.50");
    EXPECT_EQ(injector()->m_result->GetLabel(), "13.0");
}

TEST_F(SetupWizard, CylinderChoicesStayUnlessTheCountChangesAndAVetoChangesNothing)
{
    // Leaving the required fuel page forwards is what hands the count to the cylinder page. The
    // arrays of boxes count from 0, so index 3 is the fourth and last one in use and index 4 the
    // first one greyed.
    enter(4, "2000", "250", "Petrol");
    ASSERT_TRUE(leave(1, true));
    FiringOrderPanel* firing = cylinders()->m_firingOrderPanel;
    EXPECT_EQ(firing->m_cylNum, 4);
    EXPECT_EQ(firing->m_orderCombos[3]->GetCount(), 4u);
    EXPECT_FALSE(firing->m_orderCombos[4]->IsEnabled());
    EXPECT_EQ(cylinders()->m_physicalOrderPanel->m_injCombos[3]->GetString(3), "Injector 3");
    // The entries of an order box are the cylinders from 1 up, so cylinder n is entry n - 1.
    // getOrder() joins the chosen cylinders into one string, slot by slot.
    const int order[] = {1, 3, 4, 2};
    for (int i = 0; i < 4; ++i)
        firing->m_orderCombos[i]->SetSelection(order[i] - 1);
    firing->m_firstCylCombo->SetValue("1");
    EXPECT_EQ(firing->getOrder(), "1342");

    // Back to the required fuel page and on again with the same count: the choices stay.
    ASSERT_TRUE(leave(2, false));
    ASSERT_TRUE(leave(1, true));
    EXPECT_EQ(firing->getOrder(), "1342");

    // A refused step hands nothing over.
    injector()->m_displacement->ChangeValue("");
    // ChangeValue alone would leave the last good result in place and the step would be allowed.
    injector()->calcReqFuel();
    EXPECT_FALSE(leave(1, true));
    EXPECT_EQ(firing->getOrder(), "1342");
    EXPECT_EQ(firing->m_cylNum, 4);

    // A step back hands nothing over either; a new count lays the page out anew.
    enter(6, "2000", "250", "Petrol");
    EXPECT_TRUE(leave(1, false));
    EXPECT_EQ(firing->m_cylNum, 4);
    ASSERT_TRUE(leave(1, true));
    EXPECT_EQ(firing->m_cylNum, 6);
    EXPECT_EQ(firing->getOrder(), "");
}

namespace {

/// Every drop-down of the cylinder page whose text the accessibility bus reads otherwise than it is drawn,
/// as "name: drawn / read".
std::vector<std::string> boxesReadOtherwise(CylinderOrderPage* page)
{
    // All eight slots are compared whatever the count, so greyed boxes are covered as well.
    // Returning the differing boxes by name instead of a bool makes a failed comparison print
    // which ones they are.
    std::vector<std::pair<wxString, wxComboBox*>> boxes;
    for (int i = 0; i < 8; ++i)
    {
        boxes.push_back({wxString::Format("order %d", i + 1), page->m_firingOrderPanel->m_orderCombos[i]});
        boxes.push_back({wxString::Format("injector %d", i + 1), page->m_physicalOrderPanel->m_injCombos[i]});
        boxes.push_back({wxString::Format("ignition %d", i + 1), page->m_physicalOrderPanel->m_ignCombos[i]});
    }
    boxes.push_back({"first cylinder", page->m_firingOrderPanel->m_firstCylCombo});
    std::vector<std::string> otherwise;
    for (const auto& [name, box] : boxes)
        if (AccessibleText::GetName(box) != box->GetValue())
            otherwise.push_back(
                (name + ": " + box->GetValue() + " / " + AccessibleText::GetName(box)).ToStdString());
    return otherwise;
}

} // namespace

// A screen reader reads each box of the cylinder page as it is drawn, also the boxes a new count empties or
// greys, and the page's check takes what is drawn.
TEST_F(SetupWizard, TheCylinderBoxesAreReadOnTheBusAsTheyAreDrawnWhileTheCountGoesBackAndForth)
{
    // Going from 8 to 4 greys the upper boxes and going back to 8 brings them into use again. The
    // last round shows whether anything from the first one is left behind.
    const std::vector<int> orders[] = {{1, 8, 4, 3, 6, 5, 7, 2}, {1, 3, 4, 2}, {1, 8, 4, 3, 6, 5, 7, 2}};
    FiringOrderPanel* firing = cylinders()->m_firingOrderPanel;
    PhysicalOrderPanel* physical = cylinders()->m_physicalOrderPanel;
    for (const std::vector<int>& order : orders)
    {
        const int count = int(order.size());
        SCOPED_TRACE(count);
        enter(count, "2000", "250", "Petrol");
        ASSERT_TRUE(leave(1, true));
        EXPECT_EQ(boxesReadOtherwise(cylinders()), std::vector<std::string>{}) << "as the count is laid out";
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(firing->m_orderCombos[i]->GetValue(), "") << "order " << i + 1;
        EXPECT_EQ(firing->m_firstCylCombo->GetValue(), "");
        presenter.errors.clear();
        // With the slots just emptied the step must be refused. Had a box kept an old choice
        // without drawing it, the check would see something other than the user does.
        EXPECT_FALSE(leave(2, true));
        EXPECT_EQ(presenter.errors, std::vector<wxString>{"Please select value for all orders"});

        for (int i = 0; i < count; ++i)
        {
            firing->m_orderCombos[i]->SetSelection(order[i] - 1);
            physical->m_injCombos[i]->SetSelection(i);
            // An ignition box may have no entries, and the test on the count keeps the remainder
            // from dividing by zero. With fewer outputs than cylinders the choice wraps around:
            // with 4 outputs, index 5 takes entry 1.
            if (const int outputs = int(physical->m_ignCombos[i]->GetCount()))
                physical->m_ignCombos[i]->SetSelection(i % outputs);
        }
        firing->m_firstCylCombo->SetValue("1");
        EXPECT_EQ(boxesReadOtherwise(cylinders()), std::vector<std::string>{}) << "once chosen";
        presenter.errors.clear();
        EXPECT_TRUE(leave(2, true)) << (presenter.errors.empty() ? wxString() : presenter.errors.front());
        // Steps back so that the next round can leave the required fuel page again with its new
        // count.
        ASSERT_TRUE(leave(2, false));
    }
}

TEST_F(SetupWizard, TheFiringOrderIsCheckedBeforeTheWizardStepsOn)
{
    struct Case
    {
        int cylinders;
        std::vector<int> slots; // 0: empty
        const char* first;
        const char* message; // empty: accepted
    };
    // The text of the first cylinder is read by its leading number, so "3abc" counts as 3 and
    // passes, while "abc" has none and is refused. An engine with one cylinder gets its own
    // wording instead of a range from 1 to 1.
    const Case cases[] = {
        {4, {1, 3, 3, 2}, "1", "One cylinder can be assigned only to one order!"},
        // The empty slot comes first: a cylinder chosen twice after it is not what is told.
        {4, {1, 0, 4, 4}, "1", "Please select value for all orders"},
        {4, {0, 0, 0, 0}, "1", "Please select value for all orders"},
        {1, {1}, "2", "First cylinder after sync should be 1"},
        {4, {1, 3, 4, 2}, "3abc", ""},
        {4, {1, 3, 4, 2}, "abc", "First cylinder after sync should be between 1 and 4"},
    };
    for (const Case& c : cases)
    {
        // A fresh layout per case: a slot once chosen cannot be emptied again.
        FiringOrderPanel* firing = cylinders()->m_firingOrderPanel;
        // Called directly, SetCylNum empties the slots even when the count is unchanged; the
        // second case relies on it, as its empty slot held 3 in the first. Keeping the choices for
        // an unchanged count is therefore not its doing, but happens on the way from the required
        // fuel page.
        firing->SetCylNum(c.cylinders);
        for (int i = 0; i < c.cylinders; ++i)
            if (c.slots[i])
                firing->m_orderCombos[i]->SetSelection(c.slots[i] - 1);
        firing->m_firstCylCombo->SetValue(c.first);
        presenter.errors.clear();
        // An empty message marks a case that must be accepted, so its first character is the
        // terminating zero.
        EXPECT_EQ(leave(2, true), *c.message == 0) << c.message;
        EXPECT_EQ(presenter.errors.empty() ? wxString() : presenter.errors.front(), c.message);
    }
}

// The firing order is left empty throughout, yet no message about it appears, since only the panel
// in view is checked. There the injector outputs are looked at first: the ignition boxes are unset
// from the start but are only complained about once the two injectors differ.
TEST_F(SetupWizard, TheViewSwitchShowsTheOtherPanelAndOnlyItIsChecked)
{
    enter(2, "2000", "250", "Petrol");
    ASSERT_TRUE(leave(1, true));
    GeneralEvent toggle(0);
    toggle.SetString("SWITCH_VIEW");
    // The switch is sent to the page and not to the wizard, so it does not pass through the
    // recorder on its way in.
    cylinders()->GetEventHandler()->AddPendingEvent(toggle);
    deliverPendingEvents();
    EXPECT_FALSE(cylinders()->m_showFiringOrder);
    PhysicalOrderPanel* physical = cylinders()->m_physicalOrderPanel;
    physical->m_injCombos[0]->SetSelection(1);
    physical->m_injCombos[1]->SetSelection(1);
    EXPECT_FALSE(leave(2, true));
    EXPECT_EQ(presenter.errors.back(), "One injector output can be used only for one cylinder");
    physical->m_injCombos[1]->SetSelection(0);
    EXPECT_FALSE(leave(2, true));
    EXPECT_EQ(presenter.errors.back(), "Set ignition output for all cylinders");
}

TEST_F(SetupWizard, TheTriggerPageStoresTheEditorsValuesBeforeWritingThem)
{
    TriggerSettingsPanel* editor = trigger()->m_panel;
    ASSERT_TRUE(editor->m_controlsCreated);
    EXPECT_FALSE(editor->m_cylindersCombo->IsEnabled());
    editor->m_firstToothText->ChangeValue("12");
    // ChangeValue sends no text event, so the validation that typing would set off is called by
    // hand with the control's id.
    editor->validateTextControls(editor->m_firstToothText->GetId());
    post("SEND", 8);
    EXPECT_EQ(rig.edit("trigger_tooth"), 12);
    bool written = false;
    // Searches the writes for trigger_tooth, the sixth trigger setting at offset 3 + 5 = 8,
    // instead of comparing the whole list, so a write of another setting would not matter here.
    for (const auto& w : rig.writes())
        written = written || (w.first == 8 && w.second == 12);
    EXPECT_TRUE(written);
    EXPECT_EQ(recorder.done(), std::vector<int>{3});
}

// The trigger page is laid out for the count chosen in the wizard, not the ECU's: its count, its wheel and
// its recommended table are those the trigger settings editor shows once that count is chosen in its list.
TEST_F(SetupWizard, TheTriggerPageShowsTheChosenCountWithItsTables)
{
    TriggerSettingsPanel* page = trigger()->m_panel;
    ASSERT_TRUE(page->m_controlsCreated);
    // The counts go down and up, repeat 8 after others have been shown, and end at 2, the count
    // the ECU itself holds. The last one catches a page that only reacts to counts differing from
    // the ECU's.
    for (int count : {8, 4, 6, 8, 2})
    {
        SCOPED_TRACE(count);
        enter(count, "2000", "250", "Petrol");
        // Page 3 is not entered in this test: the trigger page must have taken the count by the
        // time the required fuel page is left.
        ASSERT_TRUE(leave(1, true));
        ASSERT_TRUE(leave(2, false));

        // The editor over the same configuration, the count chosen by the user in its list.
        auto* editor = new TriggerSettingsPanel(wizard, &rig.mgr, &rig.symbols.table, nullptr);
        editor->m_cylindersCombo->SetSelection(count - 1);
        // SetSelection is silent, so the event a user's choice would send is built here, with its
        // source set as the real one has it.
        wxCommandEvent chosen(wxEVT_COMBOBOX, editor->m_cylindersCombo->GetId());
        chosen.SetEventObject(editor->m_cylindersCombo);
        editor->m_cylindersCombo->GetEventHandler()->ProcessEvent(chosen);
        // Guards the comparison below, which two empty tables would also pass.
        ASSERT_FALSE(editor->m_refTableText->GetValue().empty());

        EXPECT_EQ(page->m_cylindersCombo->GetValue(), wxString::Format("%d", count));
        EXPECT_EQ(AccessibleText::GetName(page->m_cylindersCombo), wxString::Format("%d", count));
        EXPECT_EQ(page->m_cylinders, count);
        EXPECT_EQ(page->m_refTableText->GetValue(), editor->m_refTableText->GetValue());
        EXPECT_EQ(page->m_refTableRangeLabel->GetLabel(), editor->m_refTableRangeLabel->GetLabel());
        EXPECT_EQ(page->m_nextToothText->GetValue(), editor->m_nextToothText->GetValue());
        EXPECT_EQ(page->m_teethSequenceText->GetValue(), editor->m_teethSequenceText->GetValue());
        // The editor is a child of the wizard and would otherwise stay until the wizard goes, one
        // more for each count.
        editor->Destroy();
    }
}

// The rig defines only nCylinders, so the trigger page has none of its settings to work on. It
// must then veto the step forwards, and a Burn for it (mask 8) must neither burn nor report the
// page done.
TEST(SetupWizardWithoutTrigger, TheTriggerPageHoldsTheWizardAndReportsNothing)
{
    RecordingPresenter presenter;
    SetupRig rig;
    rig.byte("nCylinders", 0, false, 3);
    auto* wizard = new ECUSetupWizard(nullptr, &rig.mgr, &rig.symbols.table);
    EventRecorder recorder;
    wizard->PushEventHandler(&recorder);
    wxWizardEvent changing(wxEVT_WIZARD_PAGE_CHANGING, wizard->GetId(), true, wizard->GetPage(3));
    wizard->GetEventHandler()->ProcessEvent(changing);
    EXPECT_FALSE(changing.IsAllowed());
    GeneralEvent send(0);
    send.SetString("BURN");
    send.SetInt(8);
    wizard->GetEventHandler()->ProcessEvent(send);
    // The Burn itself was handled directly by ProcessEvent. Events queued in answer to it are
    // delivered here, before the recorder is checked for E_DONE.
    deliverPendingEvents();
    EXPECT_EQ(rig.burns(), 0u);
    EXPECT_TRUE(recorder.done().empty());
    wizard->PopEventHandler();
    wizard->Destroy();
    deliverPendingEvents();
}

// The three boxes start ticked, so the first click asks for 2 + 4 + 8 = 14. Unticking the required
// fuel and the cylinder order leaves only the trigger settings, 8.
TEST_F(SetupWizard, SendAndBurnAskForTheTickedGroups)
{
    auto press = [this](int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        finalize()->GetEventHandler()->ProcessEvent(click);
        deliverPendingEvents();
    };
    press(FinalizeSettingsPage::ID_SEND);
    finalize()->m_saveReqFuel->SetValue(false);
    finalize()->m_saveCylinderOrder->SetValue(false);
    press(FinalizeSettingsPage::ID_BURN);
    ASSERT_GE(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen.front(), std::make_pair(wxString("SEND"), 14));
    // SEND has to be the first event seen, but E_DONE events may follow it before the BURN, so
    // that one is searched for instead of expected at a fixed place.
    bool burnt = false;
    for (const auto& e : recorder.seen)
        burnt = burnt || e == std::make_pair(wxString("BURN"), 8);
    EXPECT_TRUE(burnt);
}
