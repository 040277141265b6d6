// The throttle position wizard and the wide-band calibration window over a real configuration-data
// manager: what each writes and burns, what each shows, and the commands that go to the ECU.
#include "canvas/bcButton.h"
#include "canvas/bcMessageDialog.h"
#include "common/ui/AccessibleText.h"
#include "tests/setup_wizards/SetupRig.h"
#include "tests/support/EventLoop.h"
#include "wizards/setup/TPSCalibrationWizard.h"
#include "wizards/setup/WBO2CalibrationFrame.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

using setuptest::RecordingPresenter;
using setuptest::SetupRig;

namespace {

std::vector<wxString> texts(const RecordingSink& sink)
{
    std::vector<wxString> out;
    for (const StringCommand* c : sink.all<StringCommand>())
        out.push_back(c->text);
    return out;
}

struct Wbo2 : ::testing::Test
{
    Wbo2()
    {
        rig.byte("wbo2_calibration", 0, false, 100);
        rig.byte("wbo2_calibration2", 1, false, 50);
        rig.byte("wbo2_2_enable", 2, false, 0);
        frame = new WBO2CalibrationFrame(nullptr, &rig.rt, &rig.mgr, &rig.symbols.table, &commands);
        frame->setO2Limit(8.0);
        frame->Show();
    }
    ~Wbo2() override
    {
        delete frame;
        deliverPendingEvents();
    }
    void reading(double o2)
    {
        DoubleHash values;
        values["stallO2"] = o2;
        frame->refresh(&values);
    }
    void press(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        frame->GetEventHandler()->ProcessEvent(click);
    }

    SetupRig rig;
    RecordingSink commands;
    WBO2CalibrationFrame* frame;
};

} // namespace

TEST_F(Wbo2, TheAverageComesWithThe21stReadingAndTheHeatingOnesStayOut)
{
    EXPECT_EQ(frame->spin()->GetValue(), 100) << "the spin control shows the ECU's value";
    press(WBO2CalibrationFrame::idWBOCalStart);
    EXPECT_EQ(texts(commands), std::vector<wxString>{"Manmde02bye"});
    reading(7.99);
    EXPECT_EQ(frame->status(), "HEATING...");
    for (int i = 0; i < 20; ++i)
        reading(8.0);
    EXPECT_EQ(frame->status(), "HEATING...") << "no average before the 21st reading";
    reading(8.0);
    EXPECT_EQ(frame->status(), "Increase the WBO2 Calibration value");

    // The window holds the latest 20: a mean within 0.09 of 20.9 is calibrated.
    for (int i = 0; i < 20; ++i)
        reading(20.95);
    EXPECT_EQ(frame->status(), "Calibrated");
    for (int i = 0; i < 20; ++i)
        reading(21.0);
    EXPECT_EQ(frame->status(), "Decrease the WBO2 Calibration value");

    // A change of the value empties the window: no advice changes until 21 new readings.
    frame->spin()->SetValue(101);
    wxSpinEvent spun(wxEVT_SPINCTRL, WBO2CalibrationFrame::idWBOCalWBO);
    frame->GetEventHandler()->ProcessEvent(spun);
    EXPECT_EQ(rig.edit("wbo2_calibration"), 101);
    for (int i = 0; i < 20; ++i)
        reading(20.9);
    EXPECT_EQ(frame->status(), "Decrease the WBO2 Calibration value");
    reading(20.9);
    EXPECT_EQ(frame->status(), "Calibrated");
}

TEST_F(Wbo2, AutomaticStepsMoveTheValueByOneWithinTheByte)
{
    press(WBO2CalibrationFrame::idWBOCalAuto);
    const struct
    {
        int start;
        double o2;
        int after;
        const char* status;
    } steps[] = {{100, 20.7, 101, "Calibration in progress... Please wait"},
                 {100, 21.1, 99, "Calibration in progress... Please wait"},
                 {100, 20.9, 100, "Calibrated"},
                 {255, 20.0, 255, "Calibration in progress... Please wait"},
                 {0, 22.0, 0, "Calibration in progress... Please wait"}};
    for (const auto& step : steps)
    {
        frame->setSymbolValue(step.start);
        deliverPendingEvents();
        ASSERT_EQ(frame->spin()->GetValue(), step.start);
        frame->setStatus("", *wxBLACK);
        frame->restartStepTimer(600);
        for (int i = 0; i < 21; ++i)
            reading(step.o2);
        deliverPendingEvents();
        EXPECT_EQ(rig.edit("wbo2_calibration"), step.after) << step.o2;
        EXPECT_EQ(frame->status(), step.status) << step.o2;
    }
    // Straight after a step the window waits before it looks again.
    frame->setSymbolValue(100);
    frame->restartStepTimer(0);
    for (int i = 0; i < 30; ++i)
        reading(20.0);
    EXPECT_EQ(rig.edit("wbo2_calibration"), 100);
    reading(7.0);
    EXPECT_EQ(frame->status(), "HEATING...[Autocalibration]");
}

TEST_F(Wbo2, BurnSendsTheValueAndClosingEndsTheCalibrationMode)
{
    frame->spin()->SetValue(120);
    press(WBO2CalibrationFrame::idWBOCalBurn);
    EXPECT_EQ(rig.sent("wbo2_calibration"), 120);
    EXPECT_EQ(rig.burns(), 1u);
    EXPECT_TRUE(texts(commands).empty());
    delete frame;
    frame = nullptr;
    deliverPendingEvents();
    EXPECT_EQ(texts(commands), std::vector<wxString>{"Manmde00bye"}) << "closed without a start";
}

TEST_F(Wbo2, TheSecondSensorIsChosenOnlyWhenEnabled)
{
    deliverPendingEvents();
    auto* choice = frame->FindWindow(WBO2CalibrationFrame::idWBO2Select);
    EXPECT_FALSE(choice->IsEnabled());
    rig.mgr.setModelData(*rig.symbols.table["wbo2_2_enable"], 0, 0, 1);
    frame->update();
    EXPECT_TRUE(choice->IsEnabled());
    wxCommandEvent chosen(wxEVT_COMBOBOX, WBO2CalibrationFrame::idWBO2Select);
    chosen.SetInt(1);
    frame->GetEventHandler()->ProcessEvent(chosen);
    press(WBO2CalibrationFrame::idWBOCalStart);
    EXPECT_EQ(texts(commands), std::vector<wxString>{"Manmde03bye"});
    frame->spin()->SetValue(77);
    press(WBO2CalibrationFrame::idWBOCalSend);
    EXPECT_EQ(rig.sent("wbo2_calibration2"), 77);
    EXPECT_EQ(rig.sent("wbo2_calibration"), 100);
}

TEST_F(Wbo2, ASendOfTheSecondSensorUntouchedKeepsWhatTheEcuHoldsForIt)
{
    rig.mgr.setModelData(*rig.symbols.table["wbo2_2_enable"], 0, 0, 1);
    frame->update();
    const size_t before = rig.writes().size();
    // The second sensor chosen: the value shown is its own, so a Send with nothing stepped writes nothing.
    wxCommandEvent chosen(wxEVT_COMBOBOX, WBO2CalibrationFrame::idWBO2Select);
    chosen.SetInt(1);
    frame->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(frame->spin()->GetValue(), 50);
    press(WBO2CalibrationFrame::idWBOCalSend);
    EXPECT_EQ(rig.edit("wbo2_calibration2"), 50);
    EXPECT_EQ(rig.edit("wbo2_calibration"), 100);
    EXPECT_EQ(rig.writes().size(), before) << "a calibration nobody changed was written";
    // And back to the first: its own value again.
    chosen.SetInt(0);
    frame->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(frame->spin()->GetValue(), 100);
}

namespace {

struct Tps : ::testing::Test
{
    Tps()
    {
        rig.byte("tps_high", 0, false, 200);
        rig.byte("tps_low", 1, false, 20);
        wizard = new TPSCalibrationWizard(nullptr, &rig.mgr, &rig.rt, &rig.symbols.table);
    }
    ~Tps() override
    {
        delete wizard;
        deliverPendingEvents();
    }
    void reading(int raw)
    {
        DoubleHash values;
        values["tpsADC"] = raw;
        for (unsigned page : {1u, 2u})
            static_cast<TPSCalibrationWizardMinMaxTPSPage*>(wizard->GetPage(page))->refresh(&values);
    }
    void changed(unsigned page, bool forward)
    {
        wxWizardEvent event(wxEVT_WIZARD_PAGE_CHANGED, wizard->GetId(), forward, wizard->GetPage(page));
        wizard->GetEventHandler()->ProcessEvent(event);
    }
    /// The Finish button: false when the wizard refused to finish.
    bool finish()
    {
        wxWizardEvent changing(wxEVT_WIZARD_PAGE_CHANGING, wizard->GetId(), true, wizard->GetPage(3));
        wizard->GetEventHandler()->ProcessEvent(changing);
        if (!changing.IsAllowed())
            return false;
        wxWizardEvent finished(wxEVT_WIZARD_FINISHED, wizard->GetId(), false, wizard->GetPage(3));
        wizard->GetEventHandler()->ProcessEvent(finished);
        return true;
    }

    RecordingPresenter presenter;
    SetupRig rig;
    TPSCalibrationWizard* wizard;
};

/// The user in front of the next modal box, acting from inside its loop: notes what it tells, over which
/// window and what had reached the ECU by then, and presses the button `id` (0: the close box).
class BoxUser : public wxTimer
{
public:
    BoxUser(SetupRig& rig, long id) : m_rig(rig), m_id(id) { Start(20); }

    void Notify() override
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* box = dynamic_cast<bcMessageDialog*>(top); box && box->IsModal())
            {
                Stop();
                told = AccessibleText::GetDescription(box);
                owner = box->GetParent();
                writesWhenTold = m_rig.writes().size();
                burnsWhenTold = m_rig.burns();
                auto* button = m_id ? dynamic_cast<bcButton*>(box->SearchWidget(int(m_id))) : nullptr;
                if (!button)
                {
                    box->EndModal(wxID_CANCEL);
                    return;
                }
                button->DoPress(false);
                button->DoPress(true);
                return;
            }
    }

    wxString told;
    wxWindow* owner = nullptr;
    size_t writesWhenTold = 0, burnsWhenTold = 0;

private:
    SetupRig& m_rig;
    long m_id;
};

} // namespace

TEST_F(Tps, EnteringTheMaximumPageOpensTheRangeAndFinishBurnsTheCaptures)
{
    ASSERT_TRUE(wizard->isInitialised());
    EXPECT_EQ(wizard->finishedPage()->m_oldHigh->GetValue(), "200");
    EXPECT_EQ(wizard->finishedPage()->m_oldLow->GetValue(), "20");
    EXPECT_EQ(wizard->GetPage(9), wizard->GetPage(0));
    changed(1, true);
    EXPECT_EQ(rig.sent("tps_high"), 255);
    EXPECT_EQ(rig.sent("tps_low"), 0);
    reading(230);
    changed(2, true);
    reading(18);
    changed(3, true);
    EXPECT_EQ(wizard->finishedPage()->m_newHigh->GetValue(), "230");
    EXPECT_EQ(wizard->finishedPage()->m_newLow->GetValue(), "18");
    ASSERT_TRUE(finish());
    EXPECT_EQ(rig.sent("tps_high"), 230);
    EXPECT_EQ(rig.sent("tps_low"), 18);
    EXPECT_EQ(rig.burns(), 1u);
    EXPECT_FALSE(wizard->isPending());
    const size_t written = rig.writes().size();
    delete wizard;
    wizard = nullptr;
    EXPECT_EQ(rig.writes().size(), written) << "a finished wizard restores nothing";
}

// The full range's writes may come back from the ECU after the captures are shown: the configuration read
// again does not replace them, and Finish burns what the page shows.
TEST_F(Tps, TheCapturesShownStayWhenTheConfigurationIsReadAgain)
{
    changed(1, true);
    reading(230);
    changed(2, true);
    reading(18);
    changed(3, true);
    deliverPendingEvents();
    rig.mgr.updateRegisteredViewers();
    EXPECT_EQ(wizard->finishedPage()->m_newHigh->GetValue(), "230");
    EXPECT_EQ(wizard->finishedPage()->m_newLow->GetValue(), "18");
    ASSERT_TRUE(finish());
    EXPECT_EQ(rig.sent("tps_high"), 230);
    EXPECT_EQ(rig.sent("tps_low"), 18);
}

TEST_F(Tps, EveryPageHasTheRoomItsContentNeedsAboveTheButtons)
{
    for (unsigned index = 0; index < TPSCalibrationWizard::PageCount; ++index)
    {
        SCOPED_TRACE(index);
        wxWizardPage* page = wizard->GetPage(index);
        ASSERT_TRUE(wizard->ShowPage(page));
        wizard->Layout();
        const wxSize need = page->GetSizer()->GetMinSize();
        EXPECT_GE(page->GetSize().x, need.x);
        EXPECT_GE(page->GetSize().y, need.y) << "the page is squeezed under the buttons";
        wxWindow* next = wizard->FindWindow(wxID_FORWARD);
        ASSERT_TRUE(next);
        EXPECT_GE(next->GetPosition().y, page->GetRect().GetBottom()) << "the buttons lie over the page";
    }
}

TEST_F(Tps, TheBoxesAreLimitedToAByteAndEqualValuesAreRefused)
{
    changed(1, true);
    deliverPendingEvents();
    changed(3, true);
    const struct
    {
        const char* high;
        const char* low;
        bool finishes;
        int burnedHigh, burnedLow;
        // A finished wizard that is not modal (as here) destroys itself on the next idle pass, which the loop
        // of the box a reversed pair brings would run: that pair comes before the other finish.
    } cases[] = {{"100", "100", false, 0, 0},
                 {"", "", false, 0, 0},
                 {"10", "240", true, 10, 240},
                 {"300", "", true, 255, 0}};
    for (const auto& c : cases)
    {
        wizard->finishedPage()->m_newHigh->ChangeValue(c.high);
        wizard->finishedPage()->m_newLow->ChangeValue(c.low);
        // A reversed pair is asked about first; OK burns it.
        BoxUser user(rig, wxOK);
        const size_t errors = presenter.errors.size();
        ASSERT_EQ(finish(), c.finishes) << c.high << "/" << c.low;
        if (!c.finishes)
        {
            EXPECT_EQ(presenter.errors.size(), errors + 1);
            EXPECT_EQ(rig.burns(), 0u);
            continue;
        }
        EXPECT_EQ(rig.sent("tps_high"), c.burnedHigh);
        EXPECT_EQ(rig.sent("tps_low"), c.burnedLow);
    }
}

TEST_F(Tps, CancelWritesTheSavedValuesBackWithoutABurn)
{
    changed(1, true);
    wxWizardEvent cancel(wxEVT_WIZARD_CANCEL, wizard->GetId(), false, wizard->GetPage(1));
    wizard->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_EQ(rig.sent("tps_high"), 200);
    EXPECT_EQ(rig.sent("tps_low"), 20);
    EXPECT_EQ(rig.burns(), 0u);
    // Backwards from the minimum page writes nothing; forward again takes a new maximum.
    const size_t written = rig.writes().size();
    changed(1, false);
    EXPECT_EQ(rig.writes().size(), written);
    reading(150);
    changed(2, true);
    reading(40);
    changed(3, true);
    EXPECT_EQ(wizard->finishedPage()->m_newHigh->GetValue(), "150");
}

// A reversed calibration can be real (a sensor mounted the other way round), so it may be burnt, but the
// user is told before the burn, in a box over the wizard: OK burns it, Cancel and the close box leave the
// ECU untouched and the wizard on its last page.
TEST_F(Tps, AReversedCalibrationIsToldOverTheWizardBeforeTheBurnAndOnlyOkBurnsIt)
{
    changed(1, true);
    // The full range's writes come back while the user moves the throttle, long before Finish.
    deliverPendingEvents();
    reading(0);
    changed(2, true);
    reading(46);
    changed(3, true);
    ASSERT_EQ(wizard->finishedPage()->m_newHigh->GetValue(), "0") << "the captures come reversed";
    ASSERT_EQ(wizard->finishedPage()->m_newLow->GetValue(), "46");
    const struct
    {
        const char* button;
        long id;
        bool burns;
    } cases[] = {{"Cancel", wxCANCEL, false}, {"the close box", 0, false}, {"OK", wxOK, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        const size_t writes = rig.writes().size();
        BoxUser user(rig, c.id);
        EXPECT_EQ(finish(), c.burns);
        EXPECT_TRUE(user.told.StartsWith("TPS 100% (0) is below TPS 0% (46): the sensor reads reversed."))
            << "told: " << user.told;
        EXPECT_EQ(user.owner, wizard);
        EXPECT_EQ(user.writesWhenTold, writes) << "written before the user answered";
        EXPECT_EQ(user.burnsWhenTold, 0u) << "burnt before the user answered";
        EXPECT_EQ(rig.burns(), c.burns ? 1u : 0u);
        if (!c.burns)
        {
            EXPECT_EQ(rig.writes().size(), writes);
            EXPECT_TRUE(wizard->isPending());
        }
    }
    EXPECT_EQ(rig.sent("tps_high"), 0);
    EXPECT_EQ(rig.sent("tps_low"), 46);
}
