// The TPS Calibration Wizard's close in the started program, online on the simulated ECU: with both throttle
// readings captured and not burnt, Escape, Cancel and the title bar's close ask first, in a box over the
// wizard that names them; each answer does what it says, as the simulated ECU's page and flash show. A
// close given while the question is open is refused, not asked again; before the captures, the wizard
// closes unasked and writes the old values back.
#include "app/MainFrameIds.h"
#include "canvas/bcButton.h"
#include "canvas/bcMessageDialog.h"
#include "common/ui/AccessibleText.h"
#include "tests/app/OnlineStart.h"
#include "wizards/setup/TPSCalibrationWizard.h"

#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <vector>

using namespace mainframetest;

namespace tps_wizard_close_tests {

/// One configuration page holding the throttle's two calibration bytes, and the raw reading at byte 6 of
/// the realtime record.
const char* const TpsDescription = R"([MegaTune]
signature = "QK7 1.1.90"

[Constants]
page = 0
tps_high = scalar, U08, 27, "", 1, 0, 0, 255, 0
tps_low = scalar, U08, 28, "", 1, 0, 0, 255, 0

[OutputChannels]
ochGetCommand = "A"
rpmVHR = scalar, U16, 0, "rpm", 1, 0, 0, 9000, 0
rpm = {rpmVHR}, "rpm", ""
tpsADC = scalar, U08, 6, "", 1, 0, 0, 255, 0

[VEZA]
burnCommand = "B"
veza_table = VEZA_TABLE_VE, 0, 32, "t0"
page = 0, "0xE0", "0xD0", VEZA_GET_TABLEDATA, VEZA_TABLE_VE
qd_2_ecu_id = 0, 0
)";

constexpr size_t HighByte = 27, LowByte = 28;
constexpr unsigned char EcuHigh = 200, EcuLow = 30;
constexpr unsigned char ReadingOpen = 230, ReadingClosed = 18;

enum class Close
{
    Escape,
    Cancel,
    TitleBar
};
enum class Answer
{
    None,
    Stay,
    Burn,
    Without
};

struct Row
{
    const char* name;
    Close close;
    /// The page the wizard is closed on: 0 welcome, 1 and 2 the captures, 3 the last.
    int page;
    Answer answer;
};

const Row Rows[] = {
    {"EscapeBurns", Close::Escape, 3, Answer::Burn},
    {"CancelClosesWithout", Close::Cancel, 3, Answer::Without},
    {"TitleBarStays", Close::TitleBar, 3, Answer::Stay},
    {"TitleBarBurns", Close::TitleBar, 3, Answer::Burn},
    {"EscapeStays", Close::Escape, 3, Answer::Stay},
    {"CancelBeforeTheCapturesClosesUnasked", Close::Cancel, 1, Answer::None},
    {"EscapeOnTheWelcomePageClosesUnasked", Close::Escape, 0, Answer::None},
};

/// The wizard's button, pressed as a click does.
void press(wxWizard* wizard, int id)
{
    wxWindow* button = wizard->FindWindow(id);
    if (!button)
        return;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

/// The close the row gives, as the user gives it.
void closeBy(Close how, wxWizard* wizard)
{
    if (how == Close::Escape)
    {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(wizard);
        wizard->GetEventHandler()->ProcessEvent(key);
    }
    else if (how == Close::Cancel)
        press(wizard, wxID_CANCEL);
    else
        wizard->Close();
}

TPSCalibrationWizard* shownWizard()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* wizard = dynamic_cast<TPSCalibrationWizard*>(top); wizard && wizard->IsModal())
            return wizard;
    return nullptr;
}

/// The user, inside the wizard's own loop, one step a tick: captures the open and the closed throttle up to
/// the row's page, closes the wizard there, gives a second close while the question is open and answers
/// it. Each step waits for what the user would see before it; past its bound it ends the wizard.
class User : public wxTimer
{
public:
    User(const Row& row, SimK7Ecu& ecu) : m_row(row), m_ecu(ecu) { Start(50); }

    void Notify() override
    {
        TPSCalibrationWizard* wizard = shownWizard();
        std::vector<bcMessageDialog*> boxes;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* box = dynamic_cast<bcMessageDialog*>(top); box && box->IsModal())
                boxes.push_back(box);
        mostBoxes = std::max(mostBoxes, boxes.size());
        if (m_clock.Time() > 120000)
        {
            timedOut = true;
            for (bcMessageDialog* box : boxes)
                box->EndModal(wxID_CANCEL);
            if (wizard && boxes.empty())
                wizard->EndModal(wxID_CANCEL);
            return;
        }
        if (!boxes.empty())
        {
            answerBox(boxes.back(), wizard);
            return;
        }
        if (m_answered != Answer::None)
        {
            // The box is gone; the wizard's loop ends unless the answer kept it.
            if (wizard && m_answered == Answer::Stay && stayedOn < 0)
            {
                stayedOn = wizard->GetActivePageNum();
                wizard->EndModal(wxID_CANCEL);
            }
            return;
        }
        if (!wizard || m_closed)
            return;
        wizardSeen = wizard;
        const int at = wizard->GetActivePageNum();
        if (at != m_step || !ready(wizard, at))
            return;
        if (at == m_row.page)
        {
            m_closed = true;
            wizard->CallAfter([this, w = wxWeakRef<TPSCalibrationWizard>(wizard)] {
                if (w)
                    closeBy(m_row.close, w);
            });
            return;
        }
        ++m_step;
        wizard->CallAfter([w = wxWeakRef<TPSCalibrationWizard>(wizard)] {
            if (w)
                press(w, wxID_FORWARD);
        });
    }

    size_t mostBoxes = 0;
    wxString question;
    wxWindow* owner = nullptr;
    int asked = 0;
    bool secondCloseReturned = false;
    /// The page the wizard stayed on, after Stay.
    int stayedOn = -1;
    bool timedOut = false;
    const wxWindow* wizardSeen = nullptr;

private:
    /// Whether the page shows what the user waits for before stepping on or closing.
    bool ready(TPSCalibrationWizard* wizard, int at)
    {
        auto captured = [wizard](unsigned page) {
            return static_cast<TPSCalibrationWizardMinMaxTPSPage*>(wizard->GetPage(page))->getValue();
        };
        if (at == 0)
            m_ecu.setRealtimeByte(6, ReadingOpen);
        else if (at == 1)
            return m_ecu.pageRam(0)[HighByte] == 255 && m_ecu.pageRam(0)[LowByte] == 0 &&
                   captured(1) == ReadingOpen;
        else if (at == 2)
        {
            m_ecu.setRealtimeByte(6, ReadingClosed);
            return captured(2) == ReadingClosed;
        }
        return true;
    }

    void answerBox(bcMessageDialog* box, TPSCalibrationWizard* wizard)
    {
        if (box == m_answeredBox)
            return;
        if (box != m_seenBox)
        {
            m_seenBox = box;
            ++asked;
            question = AccessibleText::GetDescription(box);
            owner = box->GetParent();
            // The same close once more while the box is open: refused at once, or a box over this one.
            if (wizard)
                wizard->CallAfter([this, w = wxWeakRef<TPSCalibrationWizard>(wizard)] {
                    if (w)
                        closeBy(m_row.close, w);
                    secondCloseReturned = true;
                });
            return;
        }
        if (!secondCloseReturned)
            return;
        const long ids[] = {0, wxCANCEL, TPSCalibrationWizard::ID_CLOSE_BURN,
                            TPSCalibrationWizard::ID_CLOSE_WITHOUT};
        auto* button = dynamic_cast<bcButton*>(box->SearchWidget(int(ids[int(m_row.answer)])));
        m_answeredBox = box;
        m_answered = m_row.answer;
        if (!button)
        {
            box->EndModal(wxID_CANCEL);
            return;
        }
        button->DoPress(false);
        button->DoPress(true);
    }

    const Row& m_row;
    SimK7Ecu& m_ecu;
    wxStopWatch m_clock;
    int m_step = 0;
    bool m_closed = false;
    Answer m_answered = Answer::None;
    wxWeakRef<bcMessageDialog> m_seenBox, m_answeredBox;
};

class TpsWizardClose : public OnlineStart, public ::testing::WithParamInterface<Row>
{
protected:
    TpsWizardClose() : OnlineStart("sim_car")
    {
        std::vector<unsigned char> page(32, 40);
        page[HighByte] = EcuHigh;
        page[LowByte] = EcuLow;
        ecu.addPage(0xE0, 0xD0, page);
        ecu.setBurnCommand('B');
        temp.write("config/quorDesk-k7-1.1.90.ini", TpsDescription);
    }
};

TEST_P(TpsWizardClose, AsksOverTheWizardNamingTheCapturesNotBurntAndDoesWhatTheAnswerSays)
{
    const Row& row = GetParam();
    MainFrame* frame = startUntilOnline(holding(0, HighByte, EcuHigh));
    ASSERT_NE(frame, nullptr);
    const int burns = ecu.burns();

    User user(row, ecu);
    wxCommandEvent open(wxEVT_MENU, idMenuTPSCalibrationWizard);
    open.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(open);
    user.Stop();
    ASSERT_FALSE(user.timedOut) << "the wizard did not come to its close or its question took no answer";
    ASSERT_NE(user.wizardSeen, nullptr) << "the wizard did not open";

    if (row.answer == Answer::None)
    {
        EXPECT_EQ(user.asked, 0) << user.question;
        EXPECT_EQ(user.mostBoxes, 0u);
    }
    else
    {
        EXPECT_EQ(user.asked, 1) << "the close given while the question was open asked again";
        EXPECT_EQ(user.mostBoxes, 1u);
        EXPECT_TRUE(user.owner && user.owner == user.wizardSeen) << "the question is not the wizard's";
        EXPECT_EQ(user.question,
                  "The ECU has not taken the TPS values you captured:\n    tps_low = 18\n    "
                  "tps_high = 230\n\nBurn them before the wizard closes, close it without them "
                  "(the old values go back), or stay in the wizard?");
    }
    if (row.answer == Answer::Stay)
        EXPECT_EQ(user.stayedOn, row.page) << "Stay did not keep the wizard on its page";

    if (row.answer == Answer::Burn)
    {
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                const std::vector<unsigned char> flash = ecu.pageFlash(0);
                return flash[HighByte] == ReadingOpen && flash[LowByte] == ReadingClosed;
            },
            30000))
            << "the captures were not burnt";
        EXPECT_EQ(ecu.burns(), burns + 1);
        EXPECT_EQ(ecu.pageRam(0)[HighByte], ReadingOpen) << "the old values were written back over the burn";
        EXPECT_EQ(ecu.pageRam(0)[LowByte], ReadingClosed);
        return;
    }
    // Every other way out leaves the ECU with its old values, in its page as in its flash.
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            const std::vector<unsigned char> ram = ecu.pageRam(0);
            return ram[HighByte] == EcuHigh && ram[LowByte] == EcuLow;
        },
        30000))
        << "the old values did not go back";
    EXPECT_EQ(ecu.burns(), burns);
    EXPECT_EQ(ecu.pageFlash(0)[HighByte], EcuHigh);
    EXPECT_EQ(ecu.pageFlash(0)[LowByte], EcuLow);
}

INSTANTIATE_TEST_SUITE_P(Closes, TpsWizardClose, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

} // namespace tps_wizard_close_tests
