// The ECU setup wizard as the started program opens it from Tools: the firing-order page draws every chosen
// cylinder inside its box, as a tuner reads it off the screen before the wizard refuses a cylinder chosen
// twice.
#include "app/MainFrameIds.h"
#include "tests/app/MainFrameTestSupport.h"
#include "wizards/setup/CylinderOrderPage.h"
#include "wizards/setup/ECUSetupWizard.h"
#include "wizards/setup/InjectorSizePage.h"

#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdlib>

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
            m_step = 4;
        }
        else if (m_step == 4)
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
