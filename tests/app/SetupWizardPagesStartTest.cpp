// The ECU setup wizard as the started program opens it from Tools: the firing-order page draws every chosen
// cylinder inside its box, as a tuner reads it off the screen before the wizard refuses a cylinder chosen
// twice.
#include "app/MainFrameIds.h"
#include "common/ui/AccessibleText.h"
#include "dialogs/outputs/TriggerSettingsPanel.h"
#include "tests/app/MainFrameTestSupport.h"
#include "wizards/setup/CylinderOrderPage.h"
#include "wizards/setup/ECUSetupWizard.h"
#include "wizards/setup/InjectorSizePage.h"
#include "wizards/setup/TriggerSettingsPage.h"

#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdlib>
#include <map>
#include <vector>

using mainframetest::MainFrameStart;

// A named namespace: the test programs are built in unity batches beside files with names of their own.
namespace setupwizardpages {

/// What the screen shows of one box of a drop-down: the part left of its middle, where its text lies and
/// its arrow does not.
struct BoxShot
{
    wxImage left;
    /// Pixels far from the box's own background: the strokes of a text drawn there.
    int inked = 0;
};

BoxShot shotOf(wxWindow* box)
{
    BoxShot shot;
    const wxRect onScreen = box->GetScreenRect();
    const wxRect part(onScreen.x + 2, onScreen.y + 2, onScreen.width / 2 - 2, onScreen.height - 4);
    if (part.width <= 0 || part.height <= 0)
        return shot;
    wxBitmap grab(part.width, part.height, 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(grab);
        memory.Blit(0, 0, part.width, part.height, &screen, part.x, part.y);
    }
    shot.left = grab.ConvertToImage();
    // The background is the colour of the box's first column inside its frame, left of any text.
    const int r = shot.left.GetRed(0, part.height / 2), g = shot.left.GetGreen(0, part.height / 2),
              b = shot.left.GetBlue(0, part.height / 2);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
            if (std::abs(shot.left.GetRed(x, y) - r) + std::abs(shot.left.GetGreen(x, y) - g) +
                    std::abs(shot.left.GetBlue(x, y) - b) >
                300)
                ++shot.inked;
    return shot;
}

bool samePixels(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3, b.GetData());
}

/// Steps through the wizard inside its modal loop as a user does, one step a tick: Next on the welcome
/// page; four cylinders on the required-fuel page; on the cylinder page the firing order 1, 3, 3, 2. Once
/// the page shows them (or past its bound) it notes what the boxes show, presses Next and closes the
/// wizard.
class FiringOrderUser : public wxTimer
{
public:
    static constexpr int Chosen[4] = {1, 3, 3, 2};

    void Notify() override
    {
        ECUSetupWizard* wizard = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* shown = dynamic_cast<ECUSetupWizard*>(top); shown && shown->IsShown())
                wizard = shown;
        if (m_clock.Time() > 60000)
        {
            timedOut = true;
            if (wizard)
                wizard->EndModal(wxID_CANCEL);
            Stop();
            return;
        }
        if (!wizard)
            return;
        wxWizardPage* page = wizard->GetCurrentPage();
        if (page == wizard->GetPage(ECUSetupWizard::WelcomePage) && m_step == 0)
        {
            mainframetest::pressWizardNextLater(wizard);
            m_step = 1;
        }
        else if (page == wizard->GetPage(ECUSetupWizard::InjectorPage) && m_step == 1)
        {
            auto* fuel = static_cast<InjectorSizePage*>(page);
            fuel->m_cylinders->SetSelection(3);
            fuel->m_displacement->ChangeValue("1998");
            fuel->m_flowRate->ChangeValue("250");
            fuel->calcReqFuel();
            mainframetest::pressWizardNextLater(wizard);
            m_step = 2;
        }
        else if (page == wizard->GetPage(ECUSetupWizard::CylinderPage) && m_step == 2)
        {
            FiringOrderPanel* firing = static_cast<CylinderOrderPage*>(page)->m_firingOrderPanel;
            for (int i = 0; i < 4; ++i)
                firing->m_orderCombos[i]->SetSelection(Chosen[i] - 1);
            firing->m_firstCylCombo->SetValue("1");
            m_shown.Start();
            m_step = 3;
        }
        else if (page == wizard->GetPage(ECUSetupWizard::CylinderPage) && m_step == 3)
        {
            FiringOrderPanel* firing = static_cast<CylinderOrderPage*>(page)->m_firingOrderPanel;
            look(firing);
            // The page may take a few frames to measure itself shown; what it shows then is what counts.
            if (!allShown() && m_shown.Time() < 30000)
                return;
            mainframetest::pressWizardNextLater(wizard);
            // The press comes from the event loop's next turn, and on a busy machine this timer's next tick
            // came before it: the wizard was closed unpressed and nothing refused the order. Queued after
            // the press, this marks it handled.
            wizard->CallAfter([this] { m_nextPressed = true; });
            m_step = 4;
        }
        else if (m_step == 4 && m_nextPressed)
        {
            wizard->EndModal(wxID_CANCEL);
            Stop();
            done = true;
        }
    }

    bool allShown() const
    {
        for (int i = 0; i < 4; ++i)
            if (!fits[i] || shots[i].inked == 0)
                return false;
        return true;
    }

    wxString texts[4];
    bool fits[4] = {};
    BoxShot shots[4];
    bool done = false, timedOut = false;

private:
    void look(FiringOrderPanel* firing)
    {
        for (int i = 0; i < 4; ++i)
        {
            wxComboBox* box = firing->m_orderCombos[i];
            texts[i] = box->GetValue();
            // The box is as wide as the toolkit needs for its text, its frame and its arrow.
            fits[i] = box->GetSizeFromTextSize(box->GetTextExtent(texts[i]).x).x <= box->GetSize().x;
            shots[i] = shotOf(box);
        }
    }

    wxStopWatch m_clock, m_shown;
    int m_step = 0;
    bool m_nextPressed = false;
};

} // namespace setupwizardpages

TEST_F(MainFrameStart, TheFiringOrderPageDrawsEveryChosenCylinderInsideItsBox)
{
    using namespace setupwizardpages;
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    MainFrame* frame = startPlaying(sample);
    ASSERT_TRUE(frame);
    FiringOrderUser user;
    user.Start(100);
    wxCommandEvent open(wxEVT_MENU, idMenuECUSetupWizard);
    open.SetEventObject(frame);
    frame->ProcessWindowEvent(open);
    ASSERT_TRUE(runEventLoopUntil([&] { return user.done || user.timedOut; }, 90000));
    ASSERT_FALSE(user.timedOut) << "the wizard did not reach its cylinder page";

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(wxString::Format("order %d", i + 1).ToStdString());
        EXPECT_EQ(user.texts[i], wxString::Format("%d", FiringOrderUser::Chosen[i]));
        EXPECT_TRUE(user.fits[i]) << "the box is narrower than its text \"" << user.texts[i] << "\" needs";
        EXPECT_GT(user.shots[i].inked, 0) << "nothing is drawn where the box's text lies";
    }
    // Each box draws its own cylinder: the two boxes of cylinder 3 alike, the others each otherwise.
    EXPECT_TRUE(samePixels(user.shots[1].left, user.shots[2].left));
    EXPECT_FALSE(samePixels(user.shots[0].left, user.shots[1].left));
    EXPECT_FALSE(samePixels(user.shots[0].left, user.shots[3].left));
    EXPECT_FALSE(samePixels(user.shots[1].left, user.shots[3].left));
    // The refusal names what the tuner now sees: cylinder 3 twice.
    EXPECT_NE(std::find(presenter.errors.begin(), presenter.errors.end(),
                        "Error|One cylinder can be assigned only to one order!"),
              presenter.errors.end());
}

namespace setupwizardchoices {

/// A button of a modal wizard as the user presses it, from the event loop's next turn.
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

/// Each drop-down of the cylinder page whose text the accessibility bus reads otherwise than it is drawn,
/// as "name: drawn / read".
std::vector<std::string> readOtherwise(CylinderOrderPage* page)
{
    std::vector<std::pair<wxString, wxComboBox*>> boxes;
    for (int i = 0; i < 8; ++i)
    {
        boxes.push_back({wxString::Format("order %d", i + 1), page->m_firingOrderPanel->m_orderCombos[i]});
        boxes.push_back({wxString::Format("injector %d", i + 1), page->m_physicalOrderPanel->m_injCombos[i]});
        boxes.push_back({wxString::Format("ignition %d", i + 1), page->m_physicalOrderPanel->m_ignCombos[i]});
    }
    boxes.push_back({"first cylinder after sync", page->m_firingOrderPanel->m_firstCylCombo});
    std::vector<std::string> otherwise;
    for (const auto& [name, box] : boxes)
        if (AccessibleText::GetName(box) != box->GetValue())
            otherwise.push_back(
                (name + ": " + box->GetValue() + " / " + AccessibleText::GetName(box)).ToStdString());
    return otherwise;
}

/// What the user saw for one cylinder count.
struct Seen
{
    std::vector<std::string> readOtherwiseLaidOut, readOtherwiseChosen, readOtherwiseDualToggled;
    bool ignitionChosen = false;
    bool allDrawnEmpty = false;
    wxString refusal;
    wxString count, countRead, table, range;
};

/// Steps through the started wizard inside its modal loop as a user does, one step a tick: Next on the
/// welcome page; for each count, the count on the required-fuel page and Next; on the cylinder page a
/// look at its boxes, Next refused, a firing order chosen and Next; on the trigger page a look at its
/// count and table, then Back twice. Past its bound it closes the wizard.
class CountUser : public wxTimer
{
public:
    CountUser(RecordingPresenter& presenter, std::vector<std::vector<int>> orders)
        : m_presenter(presenter), m_orders(std::move(orders))
    {
        seen.resize(m_orders.size());
    }

    void Notify() override
    {
        ECUSetupWizard* wizard = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* shown = dynamic_cast<ECUSetupWizard*>(top); shown && shown->IsShown())
                wizard = shown;
        if (m_clock.Time() > 120000)
        {
            timedOut = true;
            if (wizard)
                wizard->EndModal(wxID_CANCEL);
            Stop();
            return;
        }
        if (!wizard)
            return;
        wxWizardPage* page = wizard->GetCurrentPage();
        const int at = wizard->GetPageNo(page);
        if (m_round >= m_orders.size())
        {
            wizard->EndModal(wxID_CANCEL);
            Stop();
            done = true;
            return;
        }
        const std::vector<int>& order = m_orders[m_round];
        Seen& now = seen[m_round];
        if (at == ECUSetupWizard::WelcomePage && m_step == 0)
        {
            pressLater(wizard, wxID_FORWARD);
            m_step = 1;
        }
        else if (at == ECUSetupWizard::InjectorPage && m_step == 1)
        {
            auto* fuel = static_cast<InjectorSizePage*>(page);
            fuel->m_cylinders->SetSelection(int(order.size()) - 1);
            fuel->m_displacement->ChangeValue("1998");
            fuel->m_flowRate->ChangeValue("250");
            fuel->calcReqFuel();
            pressLater(wizard, wxID_FORWARD);
            m_step = 2;
        }
        else if (at == ECUSetupWizard::CylinderPage && m_step == 2)
        {
            auto* cylinders = static_cast<CylinderOrderPage*>(page);
            FiringOrderPanel* firing = cylinders->m_firingOrderPanel;
            now.readOtherwiseLaidOut = readOtherwise(cylinders);
            now.allDrawnEmpty = firing->m_firstCylCombo->GetValue().empty();
            for (wxComboBox* box : firing->m_orderCombos)
                now.allDrawnEmpty = now.allDrawnEmpty && box->GetValue().empty();
            PhysicalOrderPanel* physical = cylinders->m_physicalOrderPanel;
            for (size_t i = 0; i < order.size(); ++i)
            {
                firing->m_orderCombos[i]->SetSelection(order[i] - 1);
                physical->m_injCombos[i]->SetSelection(int(i));
                if (physical->m_ignCombos[i]->GetCount() > i)
                    physical->m_ignCombos[i]->SetSelection(int(i));
            }
            firing->m_firstCylCombo->SetValue("1");
            now.readOtherwiseChosen = readOtherwise(cylinders);
            now.ignitionChosen = !physical->m_ignCombos[0]->GetValue().empty();
            // Dual outputs list the ignition outputs anew, the choices of single ones gone; and back.
            for (bool dual : {true, false})
            {
                physical->m_dualCheck->SetValue(dual);
                wxCommandEvent toggled(wxEVT_CHECKBOX, physical->m_dualCheck->GetId());
                toggled.SetEventObject(physical->m_dualCheck);
                toggled.SetInt(dual);
                physical->m_dualCheck->GetEventHandler()->ProcessEvent(toggled);
            }
            now.readOtherwiseDualToggled = readOtherwise(cylinders);
            m_errors = m_presenter.errors.size();
            pressLater(wizard, wxID_FORWARD);
            m_step = 3;
        }
        else if (at == ECUSetupWizard::CylinderPage && m_step == 3 && m_presenter.errors.size() > m_errors)
        {
            // Refused: what the page said, and the wizard closes.
            now.refusal = m_presenter.errors.back();
            m_round = m_orders.size();
        }
        else if (at == ECUSetupWizard::TriggerPage && m_step == 3)
        {
            TriggerSettingsPanel* trigger = static_cast<TriggerSettingsPage*>(page)->m_panel;
            now.count = trigger->m_cylindersCombo->GetValue();
            now.countRead = AccessibleText::GetName(trigger->m_cylindersCombo);
            now.table = trigger->m_refTableText->GetValue();
            now.range = trigger->m_refTableRangeLabel->GetLabel();
            pressLater(wizard, wxID_BACKWARD);
            m_step = 4;
        }
        else if (at == ECUSetupWizard::CylinderPage && m_step == 4)
        {
            pressLater(wizard, wxID_BACKWARD);
            m_step = 1;
            ++m_round;
        }
    }

    std::vector<Seen> seen;
    bool done = false, timedOut = false;

private:
    RecordingPresenter& m_presenter;
    std::vector<std::vector<int>> m_orders;
    size_t m_round = 0, m_errors = 0;
    int m_step = 0;
    wxStopWatch m_clock;
};

} // namespace setupwizardchoices

// The started wizard with 8, then 4, then 8 and 6 cylinders chosen, stepping back between them: the
// cylinder page's boxes are read on the accessibility bus as they are drawn (those a new count or the
// Dual outputs empty, or a new count greys, too), and the trigger settings page shows the chosen count with
// the recommended reference tooth table of that count, not the sample configuration's 4.
TEST_F(MainFrameStart, TheSetupWizardShowsAndTellsTheChosenCylinderCount)
{
    using namespace setupwizardchoices;
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    MainFrame* frame = startPlaying(sample);
    ASSERT_TRUE(frame);
    const std::vector<std::vector<int>> orders = {
        {1, 8, 4, 3, 6, 5, 7, 2}, {1, 3, 4, 2}, {1, 8, 4, 3, 6, 5, 7, 2}, {1, 5, 3, 6, 2, 4}};
    CountUser user(presenter, orders);
    user.Start(100);
    wxCommandEvent open(wxEVT_MENU, idMenuECUSetupWizard);
    open.SetEventObject(frame);
    frame->ProcessWindowEvent(open);
    ASSERT_TRUE(runEventLoopUntil([&] { return user.done || user.timedOut; }, 180000));
    ASSERT_FALSE(user.timedOut) << "the wizard did not take every count";

    struct Table
    {
        const char* table;
        const char* range;
    };
    // The sample's wheel has 30 tooth positions a turn: the cylinders trigger 15 teeth apart with 4, 10
    // with 6, and with 8 the 7.5 apart are taken as 7, as the trigger settings editor takes them.
    const std::map<size_t, Table> tables = {{4, {"0, 45, 30, 15", "(h10 -> h13)"}},
                                            {6, {"0, 50, 40, 30, 20, 10", "(h10 -> h15)"}},
                                            {8, {"0, 58, 51, 44, 37, 30, 28, 21, 14, 7", "(h10 -> h19)"}}};
    for (size_t round = 0; round < orders.size(); ++round)
    {
        const size_t count = orders[round].size();
        SCOPED_TRACE(wxString::Format("round %zu, %zu cylinders", round + 1, count).ToStdString());
        const Seen& seen = user.seen[round];
        EXPECT_EQ(seen.readOtherwiseLaidOut, std::vector<std::string>{}) << "as the count is laid out";
        EXPECT_TRUE(seen.allDrawnEmpty) << "a new count keeps no choice of the old one";
        EXPECT_EQ(seen.readOtherwiseChosen, std::vector<std::string>{}) << "once chosen";
        EXPECT_TRUE(seen.ignitionChosen) << "the description lists no ignition outputs";
        EXPECT_EQ(seen.readOtherwiseDualToggled, std::vector<std::string>{})
            << "once Dual was ticked and unticked";
        EXPECT_EQ(seen.refusal, "");
        EXPECT_EQ(seen.count, wxString::Format("%zu", count));
        EXPECT_EQ(seen.countRead, seen.count);
        EXPECT_EQ(seen.table.ToStdString(), tables.at(count).table);
        EXPECT_EQ(seen.range.ToStdString(), tables.at(count).range);
    }
}
