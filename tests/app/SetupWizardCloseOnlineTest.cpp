// The ECU setup wizard's close in the started program, online on the simulated ECU of firmware 1.2.23: with
// a req_fuel calculated and a trigger wheel chosen that the ECU has not taken, Finish, Escape and the title
// bar's close ask first, in a box over the wizard that names them; each answer does what it says, as the
// simulated ECU's pages show. A close given while the question is open is refused, not asked again; with
// nothing prepared, or with what was prepared sent by the last page's Send, the wizard closes unasked.
#include "app/MainFrameIds.h"
#include "canvas/bcButton.h"
#include "canvas/bcMessageDialog.h"
#include "common/ui/AccessibleText.h"
#include "dialogs/outputs/TriggerSettingsPanel.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "wizards/setup/CylinderOrderPage.h"
#include "wizards/setup/ECUSetupWizard.h"
#include "wizards/setup/FinalizeSettingsPage.h"
#include "wizards/setup/InjectorSizePage.h"
#include "wizards/setup/TriggerSettingsPage.h"

#include <wx/combobox.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

using namespace mainframetest;

namespace setup_wizard_close_tests {

// Firmware 1.2.23's page 5 (the simulator's page 14): req_fuel in tenths of ms at byte 29, the trigger
// wheel's teeth at byte 186.
constexpr size_t ConfigPage = 14;
constexpr size_t ReqFuelByte = 29, PrimaryTriggerByte = 184, TeethByte = 186;
constexpr unsigned char EcuReqFuel = 77, EcuTeeth = 60;
// 1998 cc on four cylinders with 250 cc/min injectors: 12.97 ms, kept as 13.0.
constexpr unsigned char PreparedReqFuel = 130, PreparedTeeth = 36;

enum class Close
{
    Finish,
    Escape,
    TitleBar
};
enum class Answer
{
    None,
    Stay,
    Send,
    Burn,
    Without
};

struct Row
{
    const char* name;
    Close close;
    /// The page the wizard is closed on; on the welcome page nothing is prepared yet.
    int page;
    Answer answer;
    /// The last page's Send pressed before the close, its marks waited for.
    bool sentFirst = false;
    /// The ECU's primary trigger byte: bit 6 set makes the special trigger type 2, which the list of
    /// firmware 1.2.23 does not name.
    unsigned char primaryTrigger = 0;
    /// Every other byte of the ECU's pages with every bit set.
    bool everyBitSet = false;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

const Row Rows[] = {
    {"FinishSends", Close::Finish, ECUSetupWizard::FinalizePage, Answer::Send},
    {"FinishStays", Close::Finish, ECUSetupWizard::FinalizePage, Answer::Stay},
    {"EscapeBurns", Close::Escape, ECUSetupWizard::FinalizePage, Answer::Burn},
    {"EscapeOnTheTriggerPageClosesWithout", Close::Escape, ECUSetupWizard::TriggerPage, Answer::Without},
    {"TitleBarSends", Close::TitleBar, ECUSetupWizard::FinalizePage, Answer::Send},
    {"EscapeWithNothingPreparedClosesUnasked", Close::Escape, ECUSetupWizard::WelcomePage, Answer::None},
    {"FinishAfterSendClosesUnasked", Close::Finish, ECUSetupWizard::FinalizePage, Answer::None, true},
    {"EscapeWithNothingPreparedOverUnnamedTriggerBitsClosesUnasked", Close::Escape,
     ECUSetupWizard::WelcomePage, Answer::None, false, 0x5F},
    {"FinishSendsKeepingUnnamedTriggerBits", Close::Finish, ECUSetupWizard::FinalizePage, Answer::Send, false,
     0x5F},
    {"EscapeWithNothingPreparedOverEveryBitSetClosesUnasked", Close::Escape, ECUSetupWizard::WelcomePage,
     Answer::None, false, 0xFF, true},
};

/// The wizard's button, pressed as a click does, from the event loop's next turn.
void pressLater(wxWizard* wizard, int id)
{
    wizard->CallAfter([wizard, id] {
        wxWindow* button = wizard->FindWindow(id);
        if (!button)
            return;
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    });
}

/// Escape typed in the wizard, as its key hook hears it.
void typeEscape(wxWindow* wizard)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(wizard);
    wizard->GetEventHandler()->ProcessEvent(key);
}

void closeBy(Close how, wxWizard* wizard)
{
    if (how == Close::Finish)
        pressLater(wizard, wxID_FORWARD);
    else if (how == Close::Escape)
        wizard->CallAfter([wizard] { typeEscape(wizard); });
    else
        wizard->CallAfter([wizard] { wizard->Close(); });
}

/// The message boxes open now, the one on top last.
std::vector<bcMessageDialog*> openBoxes()
{
    std::vector<bcMessageDialog*> open;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* box = dynamic_cast<bcMessageDialog*>(top); box && box->IsModal())
            open.push_back(box);
    return open;
}

/// The user, inside the wizard's own loop, one step a tick: prepares the settings page by page up to the
/// row's page, closes the wizard there, gives a second close while the question is open and answers it.
/// Each step waits for what the user would see before it; past its bound it ends the wizard.
class User : public wxTimer
{
public:
    explicit User(const Row& row) : m_row(row) { Start(50); }

    void Notify() override
    {
        ECUSetupWizard* wizard = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* shown = dynamic_cast<ECUSetupWizard*>(top); shown && shown->IsModal())
                wizard = shown;
        const std::vector<bcMessageDialog*> boxes = openBoxes();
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
            if (wizard && m_answered == Answer::Stay && !stayedOn)
            {
                stayedOn = wizard->GetPageNo(wizard->GetCurrentPage());
                wizard->EndModal(wxID_CANCEL);
            }
            return;
        }
        if (!wizard || m_closed)
            return;
        wizardSeen = wizard;
        wxWizardPage* page = wizard->GetCurrentPage();
        const int at = wizard->GetPageNo(page);
        if (at != m_step)
            return;
        if (at == ECUSetupWizard::InjectorPage)
        {
            auto* fuel = static_cast<InjectorSizePage*>(page);
            fuel->m_cylinders->SetSelection(3);
            fuel->m_displacement->ChangeValue("1998");
            fuel->m_flowRate->ChangeValue("250");
            fuel->calcReqFuel();
        }
        else if (at == ECUSetupWizard::CylinderPage)
        {
            auto* cylinders = static_cast<CylinderOrderPage*>(page);
            const int order[] = {1, 3, 4, 2};
            for (int i = 0; i < 4; ++i)
            {
                cylinders->m_firingOrderPanel->m_orderCombos[i]->SetSelection(order[i] - 1);
                cylinders->m_physicalOrderPanel->m_injCombos[i]->SetSelection(i);
                if (cylinders->m_physicalOrderPanel->m_ignCombos[i]->GetCount() > unsigned(i))
                    cylinders->m_physicalOrderPanel->m_ignCombos[i]->SetSelection(i);
            }
            cylinders->m_firingOrderPanel->m_firstCylCombo->SetValue("1");
        }
        else if (at == ECUSetupWizard::TriggerPage)
        {
            // The wheel's teeth typed and taken with Return.
            wxTextCtrl* teeth = static_cast<TriggerSettingsPage*>(page)->m_panel->m_teethText;
            teeth->ChangeValue(wxString::Format("%d", PreparedTeeth));
            wxCommandEvent enter(wxEVT_TEXT_ENTER, teeth->GetId());
            enter.SetEventObject(teeth);
            teeth->GetEventHandler()->ProcessEvent(enter);
        }
        else if (at == ECUSetupWizard::FinalizePage && m_row.sentFirst)
        {
            auto* last = static_cast<FinalizeSettingsPage*>(page);
            if (!m_sent)
            {
                m_sent = true;
                wxWindow* send = last->FindWindow(FinalizeSettingsPage::ID_SEND);
                wxCommandEvent click(wxEVT_BUTTON, FinalizeSettingsPage::ID_SEND);
                click.SetEventObject(send);
                send->GetEventHandler()->ProcessEvent(click);
                return;
            }
            // The marks of the two groups the pages wrote.
            if (!last->isMarked(0) || !last->isMarked(2))
                return;
        }
        if (at == m_row.page)
        {
            m_closed = true;
            closeBy(m_row.close, wizard);
            return;
        }
        // Next, once: the step waits for the page after it.
        ++m_step;
        pressLater(wizard, wxID_FORWARD);
    }

    size_t mostBoxes = 0;
    wxString question;
    wxWindow* owner = nullptr;
    int asked = 0;
    bool secondCloseReturned = false;
    /// The page the wizard stayed on, after Stay.
    int stayedOn = 0;
    bool timedOut = false;
    const wxWindow* wizardSeen = nullptr;

private:
    void answerBox(bcMessageDialog* box, ECUSetupWizard* wizard)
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
                wizard->CallAfter([this, how = m_row.close, w = wxWeakRef<ECUSetupWizard>(wizard)] {
                    if (!w)
                        return;
                    if (how == Close::Finish)
                    {
                        wxWindow* next = w->FindWindow(wxID_FORWARD);
                        wxCommandEvent click(wxEVT_BUTTON, wxID_FORWARD);
                        click.SetEventObject(next);
                        next->GetEventHandler()->ProcessEvent(click);
                    }
                    else if (how == Close::Escape)
                        typeEscape(w);
                    else
                        w->Close();
                    secondCloseReturned = true;
                });
            return;
        }
        if (!secondCloseReturned)
            return;
        const long ids[] = {0, wxCANCEL, ECUSetupWizard::ID_CLOSE_SEND, ECUSetupWizard::ID_CLOSE_BURN,
                            ECUSetupWizard::ID_CLOSE_WITHOUT};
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
    wxStopWatch m_clock;
    int m_step = ECUSetupWizard::WelcomePage;
    bool m_closed = false;
    bool m_sent = false;
    Answer m_answered = Answer::None;
    wxWeakRef<bcMessageDialog> m_seenBox, m_answeredBox;
};

class SetupWizardClose : public OnlineStart, public ::testing::WithParamInterface<Row>
{
protected:
    SetupWizardClose() : OnlineStart("sim_car")
    {
        loadK7Pages1223(ecu, [](int page, std::vector<unsigned char>& bytes) {
            if (GetParam().everyBitSet)
                std::fill(bytes.begin(), bytes.end(), 0xFF);
            if (page == 5)
            {
                bytes[ReqFuelByte] = EcuReqFuel;
                bytes[PrimaryTriggerByte] = GetParam().primaryTrigger;
                bytes[TeethByte] = EcuTeeth;
            }
        });
    }
};

TEST_P(SetupWizardClose, AsksOverTheWizardNamingWhatTheEcuHasNotTakenAndDoesWhatTheAnswerSays)
{
    const Row& row = GetParam();
    ASSERT_FALSE(fillFirstRunRoot().empty());
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(untilOnlineWith(frame, 5, ReqFuelByte, EcuReqFuel)) << "the ECU's pages were not read";
    const int burns = ecu.burns(), writes = ecu.writesApplied();

    User user(row);
    wxCommandEvent open(wxEVT_MENU, idMenuECUSetupWizard);
    open.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(open);
    user.Stop();
    ASSERT_FALSE(user.timedOut) << "the wizard did not come to its close or its question took no answer";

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
                  "The ECU has not taken the settings you prepared:\n    req_fuel\n    trigger "
                  "settings\n\nSend or burn them before the wizard closes, close it without "
                  "them, or stay in the wizard?");
    }
    if (row.answer == Answer::Stay)
        EXPECT_EQ(user.stayedOn, row.page) << "Stay did not keep the wizard on its page";

    STDataMgrFacade* st = frame->GetController()->getSTDataMgr();
    const Symbol* reqFuel = MTConfigHelper::getMTConfigData()->getSymbol("req_fuel");
    ASSERT_TRUE(st && reqFuel);
    if (row.answer == Answer::Send || row.answer == Answer::Burn || row.sentFirst)
    {
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                const std::vector<unsigned char> ram = ecu.pageRam(ConfigPage);
                return ram[ReqFuelByte] == PreparedReqFuel && ram[TeethByte] == PreparedTeeth;
            },
            30000))
            << "the prepared settings did not reach the ECU";
    }
    if (row.answer == Answer::Burn)
    {
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                const std::vector<unsigned char> flash = ecu.pageFlash(ConfigPage);
                return flash[ReqFuelByte] == PreparedReqFuel && flash[TeethByte] == PreparedTeeth;
            },
            30000))
            << "the prepared settings were not burnt";
        EXPECT_GT(ecu.burns(), burns);
    }
    else
        EXPECT_EQ(ecu.pageFlash(ConfigPage)[ReqFuelByte], EcuReqFuel);
    if ((row.answer == Answer::Stay || row.answer == Answer::Without || row.answer == Answer::None) &&
        !row.sentFirst)
    {
        // Nothing went into the configuration, so nothing is on its way either.
        EXPECT_DOUBLE_EQ(st->getDataFromViewerModel(*reqFuel, 0, 0), EcuReqFuel / 10.0);
        EXPECT_EQ(ecu.writesApplied(), writes);
        EXPECT_EQ(ecu.pageRam(ConfigPage)[ReqFuelByte], EcuReqFuel);
        EXPECT_EQ(ecu.pageRam(ConfigPage)[TeethByte], EcuTeeth);
        EXPECT_EQ(ecu.burns(), burns);
    }
    // What the user prepared leaves the bits of the trigger byte that no page showed as the ECU has them.
    EXPECT_EQ(int(ecu.pageRam(ConfigPage)[PrimaryTriggerByte]), int(row.primaryTrigger));
    EXPECT_EQ(int(ecu.pageFlash(ConfigPage)[PrimaryTriggerByte]), int(row.primaryTrigger));
}

INSTANTIATE_TEST_SUITE_P(Closes, SetupWizardClose, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

} // namespace setup_wizard_close_tests
