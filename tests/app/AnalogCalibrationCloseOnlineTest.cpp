// The analog input calibration window's close in the started program, online on the simulated ECU of
// firmware 1.2.23: with a calculation the ECU has not taken, the close asks first, in a box over the window;
// each answer does what it says, as the simulated ECU's page shows. A close given while the question is
// open is refused, not asked again.
#include "app/MainFrameIds.h"
#include "canvas/bcButton.h"
#include "canvas/bcMessageDialog.h"
#include "common/ui/AccessibleText.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "wizards/setup/AnalogInputCalibration.h"

#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

using namespace mainframetest;

namespace analog_calibration_close_tests {

// Firmware 1.2.23's page 16 (the simulator's page 11) holds Channel 0's scale at byte 11.
constexpr size_t ChannelPage = 11, ScaleByte = 11;
// Put into the simulated ECU before the start. It has to differ from the scale the calculation
// gives, or a write could not be seen on the page; the test asserts that.
constexpr unsigned char EcuScale = 99;

// One way to close the window: the button that answers the question, and whether there is a
// calculation to lose.
struct Row
{
    const char* name;
    /// The button the user answers with; 0 when no question is to come.
    long answer;
    // When false, no voltages are typed and the close is expected to go through without a
    // question.
    bool calculated;
};

const Row Rows[] = {
    {"WriteAndClose", AnalogInputCalibrationWizard::ID_CLOSE_WRITE, true},
    {"BurnAndClose", AnalogInputCalibrationWizard::ID_CLOSE_BURN, true},
    {"CloseWithoutIt", AnalogInputCalibrationWizard::ID_CLOSE_WITHOUT, true},
    {"Stay", wxCANCEL, true},
    {"NothingCalculatedClosesUnasked", 0, false},
};

/// Answers the question from inside its loop, once it is on screen: a second close first, then the row's
/// button, once.
class Answerer : public wxTimer
{
public:
    // The timer must run before the close is given: Close() does not return while the question is
    // open, and only ticks inside the question's own event loop can answer it.
    Answerer(long answer, wxWindow* window) : m_answer(answer), m_window(window) { Start(50); }

    // Works over several ticks. The first that sees a box records its text and parent and queues
    // the second close; later ticks wait until that close has returned; then the row's button is
    // pressed once.
    void Notify() override
    {
        // After 60 seconds every open box is cancelled, so that the blocked Close() returns and
        // the test fails through timedOut instead of hanging.
        if (m_clock.Time() > 60000)
        {
            timedOut = true;
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* box = dynamic_cast<bcMessageDialog*>(top); box && box->IsModal())
                    box->EndModal(wxID_CANCEL);
            Stop();
            return;
        }
        bcMessageDialog* box = nullptr;
        size_t open = 0;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* shown = dynamic_cast<bcMessageDialog*>(top); shown && shown->IsModal())
            {
                box = shown;
                ++open;
            }
        // Keeps the highest count seen on any tick, so a second question shows up even if it was
        // open only for a while.
        mostBoxes = std::max(mostBoxes, open);
        // A box already answered may still be listed while it goes away; it must not be pressed
        // again.
        if (!box || box == m_answered)
            return;
        if (box != m_seen)
        {
            m_seen = box;
            ++asked;
            question = AccessibleText::GetDescription(box);
            owner = box->GetParent();
            // Deferred, so the second close runs from the question's event loop and not inside
            // this timer call. Close() returns false when the window vetoes it, which is the
            // refusal the test looks for.
            box->CallAfter([this] {
                if (m_window)
                    secondCloseRefused = !m_window->Close();
                secondCloseReturned = true;
            });
            return;
        }
        if (!secondCloseReturned)
            return;
        m_answered = box;
        auto* button = dynamic_cast<bcButton*>(box->SearchWidget(int(m_answer)));
        // Without the expected button the box is cancelled, so the checks after Close() are
        // reached and can report the failure.
        if (!button)
        {
            box->EndModal(wxID_CANCEL);
            return;
        }
        button->DoPress(false);
        button->DoPress(true);
    }

    size_t mostBoxes = 0;
    int asked = 0;
    wxString question;
    wxWindow* owner = nullptr;
    bool secondCloseReturned = false, secondCloseRefused = false, timedOut = false;

private:
    const long m_answer;
    wxWeakRef<wxWindow> m_window;
    // Weak references turn null when a box is destroyed, so a later box at the same address is not
    // mistaken for one seen before.
    wxWeakRef<bcMessageDialog> m_seen, m_answered;
    wxStopWatch m_clock;
};

class AnalogCalibrationClose : public OnlineStart, public ::testing::WithParamInterface<Row>
{
protected:
    AnalogCalibrationClose() : OnlineStart("sim_car")
    {
        // Changes one byte of page 16 as the pages are loaded; all the others keep the sample's
        // values.
        loadK7Pages1223(ecu, [](int page, std::vector<unsigned char>& bytes) {
            if (page == 16)
                bytes[ScaleByte] = EcuScale;
        });
    }
};

TEST_P(AnalogCalibrationClose, AsksOverTheWindowBeforeItLosesTheCalculationAndDoesWhatTheAnswerSays)
{
    const Row& row = GetParam();
    ASSERT_FALSE(fillFirstRunRoot().empty());
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(untilOnlineWith(frame, 16, ScaleByte, EcuScale)) << "the ECU's pages were not read";
    // Taken after the pages are read, so the comparisons at the end count only what the close
    // causes.
    const int burns = ecu.burns(), writes = ecu.writesApplied();

    wxCommandEvent chosen(wxEVT_MENU, idAnalogInputCalibrationWizard);
    chosen.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(chosen);
    AnalogInputCalibrationWizard* window = nullptr;
    for (wxWindow* child : frame->GetChildren())
        if (auto* found = dynamic_cast<AnalogInputCalibrationWizard*>(child))
            window = found;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(runEventLoopUntil([&] { return window->IsShownOnScreen(); }, 20000));
    if (row.calculated)
    {
        // 0.5 V reads 0, 4.5 V reads 100.
        const std::pair<int, const char*> typed[] = {{AnalogInputCalibrationWizard::ID_MIN_VOLT, "0.5"},
                                                     {AnalogInputCalibrationWizard::ID_MIN_VALUE, "0"},
                                                     {AnalogInputCalibrationWizard::ID_MAX_VOLT, "4.5"},
                                                     {AnalogInputCalibrationWizard::ID_MAX_VALUE, "100"}};
        for (const auto& [id, text] : typed)
        {
            auto* field = dynamic_cast<wxTextCtrl*>(window->FindWindow(id));
            ASSERT_NE(field, nullptr) << id;
            // ChangeValue sends no text event, so the numbers take effect through the Calculate
            // command sent below.
            field->ChangeValue(text);
        }
        wxCommandEvent calculate(wxEVT_BUTTON, AnalogInputCalibrationWizard::ID_CALCULATE);
        window->GetEventHandler()->ProcessEvent(calculate);
        ASSERT_TRUE(window->isCalculated());
    }
    // Read now because the window may be destroyed by the time the ECU's page is compared.
    const unsigned char scale = window->settings().scale;
    ASSERT_TRUE(!row.calculated || scale != EcuScale) << "the calculation would not show on the page";
    wxWeakRef<AnalogInputCalibrationWizard> alive(window);

    // The title bar's close, as the window manager gives it.
    Answerer answerer(row.answer, window);
    // Blocks while the question is open and returns true unless the close was vetoed; only the
    // Stay row expects false.
    const bool closed = window->Close();
    answerer.Stop();
    ASSERT_FALSE(answerer.timedOut) << "the question did not come or took no answer";

    if (row.answer == 0)
        EXPECT_EQ(answerer.asked, 0) << answerer.question;
    else
    {
        EXPECT_EQ(answerer.asked, 1) << "the close given while the question was open asked again";
        EXPECT_EQ(answerer.mostBoxes, 1u);
        EXPECT_TRUE(answerer.secondCloseRefused) << "the close given while the question was open went on";
        EXPECT_EQ(answerer.owner, static_cast<wxWindow*>(window)) << "the question is not the window's";
        EXPECT_EQ(answerer.question,
                  "The ECU has not taken the calibration you calculated for Channel 0.\n\n"
                  "Write or burn it before the window closes, close it without it, or stay "
                  "in the window?");
    }
    const bool stays = row.answer == wxCANCEL;
    EXPECT_EQ(closed, !stays);
    // For a closing row this waits until the weak reference is null, since top-level windows are
    // deleted later, not inside Close(). For Stay both sides are false at once, so the window is
    // only checked to be alive.
    EXPECT_TRUE(runEventLoopUntil([&] { return !alive == !stays; }, 20000))
        << (stays ? "Stay closed the window" : "the window did not close");

    const bool written = row.answer == AnalogInputCalibrationWizard::ID_CLOSE_WRITE ||
                         row.answer == AnalogInputCalibrationWizard::ID_CLOSE_BURN;
    // The write travels to the ECU after the window has closed, so the page is polled for up to 30
    // seconds instead of read once.
    if (written)
        EXPECT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(ChannelPage)[ScaleByte] == scale; }, 30000))
            << "the calculation did not reach the ECU";
    // Burning must also reach the flash copy of the page, and with exactly one burn more than
    // before.
    if (row.answer == AnalogInputCalibrationWizard::ID_CLOSE_BURN)
    {
        EXPECT_TRUE(runEventLoopUntil([&] { return ecu.pageFlash(ChannelPage)[ScaleByte] == scale; }, 30000))
            << "the calculation was not burnt";
        EXPECT_EQ(ecu.burns(), burns + 1);
    }
    if (!written)
    {
        // Nothing went into the configuration, so nothing is on its way either.
        EXPECT_EQ(ecu.writesApplied(), writes);
        EXPECT_EQ(ecu.pageRam(ChannelPage)[ScaleByte], EcuScale);
        EXPECT_EQ(ecu.burns(), burns);
    }
    // The Stay row leaves the window open with its calculation. Destroy() goes past the close
    // event, so the question does not come up again during teardown.
    if (alive)
        alive->Destroy();
}

INSTANTIATE_TEST_SUITE_P(Closes, AnalogCalibrationClose, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the row names must do without spaces.
                             return std::string(info.param.name);
                         });

} // namespace analog_calibration_close_tests
