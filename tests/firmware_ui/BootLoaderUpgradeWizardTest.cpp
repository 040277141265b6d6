// The bootloader upgrade wizard under Xvfb: the welcome page by bootloader type, the device check's
// retry rule and result table, and what each way out does to the device controller.
#include "firmware/ui/BootLoaderUpgradeWizard.h"

#include "comm/device/ModeSelectors.h"
#include "canvas/BitmapCanvasSystemSettings.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/PageLoaderCheck.h"
#include "firmware/ui/CheckDevicePage.h"
#include "tests/support/EventLoop.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records what the wizard and its pages ask of the link.
class LinkRecorder : public QuorDeviceControllerBase
{
public:
    explicit LinkRecorder(int bootType)
    {
        m_deviceInfo.m_deviceKind = ECUInfo::DEVICE_K7;
        m_deviceInfo.m_firmwareInfo.setBootType(bootType);
    }
    void start(int flags) override { calls.push_back("start " + std::to_string(flags)); }
    void stop(int flags) override { calls.push_back("stop " + std::to_string(flags)); }
    void resume(int flags) override { calls.push_back("resume " + std::to_string(flags)); }
    void resumeToMode(ECUInfo::EcuMode, int) override {}
    bool isConnected() const override { return true; }
    void changeBaudRate(unsigned int) override {}
    void request(std::unique_ptr<QuorCommand>) override {}

    std::vector<std::string> calls;
};

struct WizardFixture
{
    explicit WizardFixture(int bootType) : link(bootType), frame(new wxFrame(nullptr, wxID_ANY, "main"))
    {
        BitmapCanvasSystemSettings::Init(-1);
        wizard = new BootLoaderUpgradeWizard(frame, &link);
        wizard->Show();
    }
    ~WizardFixture()
    {
        wizard->Destroy();
        frame->Destroy();
        runEventLoopFor(0);
    }
    wxButton* button(int id) const { return dynamic_cast<wxButton*>(wizard->FindWindow(id)); }
    bool show(unsigned page) { return wizard->ShowPage(wizard->GetPage(page)); }
    CheckDevicePage* checkPage() const { return dynamic_cast<CheckDevicePage*>(wizard->GetPage(1)); }
    void clickCancel()
    {
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(button(wxID_CANCEL));
        button(wxID_CANCEL)->GetEventHandler()->ProcessEvent(click);
    }

    LinkRecorder link;
    wxFrame* frame;
    BootLoaderUpgradeWizard* wizard = nullptr;
};

bool pageShows(wxWindow* page, const wxString& text)
{
    for (wxWindow* child : page->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->GetLabel() == text)
            return true;
    return false;
}

TEST(BootLoaderUpgradeWizard, TheWelcomePageTellsTheBootloaderKindAndSetsTheButtons)
{
    struct Case
    {
        int bootType;
        const char* text;
        bool nextEnabled;
        const char* cancelLabel;
    };
    const Case cases[] = {
        {ECUInfo::BOOT_UHEX, "You have universal bootloader.\nYou don't need bootloader upgrade.", false, "Finish"},
        {ECUInfo::BOOT_HEX, "You have old bootloader.\nYou need bootloader upgrade.", true, "Cancel"},
        {ECUInfo::BOOT_SHEX, "You have net bootloader.\nYou could upgrade bootloader.", true, "Cancel"},
    };
    for (const Case& c : cases)
    {
        WizardFixture f(c.bootType);
        EXPECT_EQ(std::vector<std::string>{"stop 1"}, f.link.calls) << "the wizard takes the link when built";
        ASSERT_TRUE(f.show(0));
        EXPECT_TRUE(pageShows(f.wizard->GetPage(0), c.text)) << c.bootType;
        EXPECT_EQ(c.bootType == ECUInfo::BOOT_UHEX, pageShows(f.wizard->GetPage(0), "Click Finish to exit"));
        EXPECT_FALSE(f.button(wxID_BACKWARD)->IsEnabled()) << c.bootType;
        EXPECT_EQ(c.nextEnabled, f.button(wxID_FORWARD)->IsEnabled()) << c.bootType;
        EXPECT_EQ(c.cancelLabel, f.button(wxID_CANCEL)->GetLabelText()) << c.bootType;
        EXPECT_EQ(f.wizard->GetPage(0), f.wizard->GetPage(7));
        EXPECT_EQ(nullptr, f.wizard->GetPage(4));
        EXPECT_EQ(f.wizard->GetPage(1), f.wizard->GetPage(0)->GetNext());
    }
}

TEST(BootLoaderUpgradeWizard, LeavingResumesTheLinkAndOnlyAFinishAfterAnUploadRestartsIt)
{
    {
        // Cancel (labelled "Finish" for a universal bootloader) on the welcome page: detection again.
        WizardFixture f(ECUInfo::BOOT_UHEX);
        ASSERT_TRUE(f.show(0));
        f.clickCancel();
        EXPECT_EQ((std::vector<std::string>{"stop 1", "resume 0"}), f.link.calls);
        EXPECT_FALSE(f.wizard->IsShown());
    }
    for (bool restart : {false, true})
    {
        WizardFixture f(ECUInfo::BOOT_HEX);
        f.wizard->setRestartAfterFinish(restart);
        wxWizardEvent finished(wxEVT_WIZARD_FINISHED, f.wizard->GetId(), false, nullptr);
        finished.SetEventObject(f.wizard);
        f.wizard->GetEventHandler()->ProcessEvent(finished);
        std::vector<std::string> expected{"stop 1"};
        if (restart)
            expected.push_back("start 6");
        EXPECT_EQ(expected, f.link.calls) << restart;
    }
}

// The device check with its clients recorded instead of run: the listener calls are made by hand.
struct CheckFixture : WizardFixture
{
    CheckFixture() : WizardFixture(ECUInfo::BOOT_HEX)
    {
        checkPage()->setClientStarter([this](CommunicationControllerClient* client) { clients.emplace_back(client); });
    }
    size_t selectors() const
    {
        size_t n = 0;
        for (const auto& c : clients)
            n += dynamic_cast<DeviceModeSelector*>(c.get()) != nullptr;
        return n;
    }
    bool checkStarted() const
    {
        return !clients.empty() && dynamic_cast<PageLoaderCheck*>(clients.back().get()) != nullptr;
    }
    void answer(const char* result)
    {
        auto* event = new GeneralEvent(idCheckDeviceStatus);
        event->SetString(result);
        static_cast<wxEvtHandler*>(checkPage())->QueueEvent(event);
        runEventLoopFor(0);
    }
    std::vector<std::unique_ptr<CommunicationControllerClient>> clients;
};

TEST(BootLoaderUpgradeWizard, TheDeviceCheckTriesTheMenuModeFourTimesInAllThenOnlyCancelIsLeft)
{
    {
        CheckFixture f;
        ASSERT_TRUE(f.show(1));
        EXPECT_EQ(1u, f.selectors());
        for (int id : {wxID_BACKWARD, wxID_FORWARD, wxID_CANCEL})
            EXPECT_FALSE(f.button(id)->IsEnabled()) << id;
        for (int i = 0; i < 3; ++i)
            f.checkPage()->OnTimeout();
        EXPECT_EQ(4u, f.selectors());
        f.checkPage()->OnDeviceModeSelected(ECUInfo::MODE_MAN);
        EXPECT_TRUE(f.checkStarted()) << "three time-outs and then the menu mode still start the check";
    }
    {
        CheckFixture f;
        ASSERT_TRUE(f.show(1));
        f.checkPage()->OnTimeout();
        f.checkPage()->OnDeviceModeSelected(ECUInfo::MODE_MEGATUNE);
        f.checkPage()->OnTimeout();
        f.checkPage()->OnDeviceModeSelected(ECUInfo::MODE_BOOT);
        EXPECT_EQ(4u, f.selectors()) << "the fourth failure starts nothing more";
        EXPECT_FALSE(f.checkStarted());
        ASSERT_TRUE(runEventLoopUntil([&] { return f.button(wxID_CANCEL)->IsEnabled(); }, 10000));
        EXPECT_EQ("Cancel", f.button(wxID_CANCEL)->GetLabelText());
        EXPECT_FALSE(f.button(wxID_FORWARD)->IsEnabled());
    }
}

TEST(BootLoaderUpgradeWizard, TheDeviceCheckAnswerDecidesTheWayOn)
{
    struct Case
    {
        const char* result;
        const char* status;
        bool next;
        const char* cancelLabel;
        bool advice;
    };
    const Case cases[] = {
        {"RESULT_OK", "Firmware is capable for bootloader upgrade: OK", true, "Cancel", false},
        {"RESULT_TIMEOUT", "Firmware is capable for bootloader upgrade: NO", false, "Finish", true},
        // A loader from another boot state is no page loader: the page says so instead of freezing.
        {"RESULT_ERROR", "Firmware is capable for bootloader upgrade: NO", false, "Finish", true},
        {"SOMETHING_ELSE", "Checking Firmware Version...", false, "Cancel", false},
    };
    for (const Case& c : cases)
    {
        CheckFixture f;
        ASSERT_TRUE(f.show(1));
        f.answer(c.result);
        auto* status = dynamic_cast<wxStaticText*>(f.checkPage()->FindWindow(idMessageStaticText));
        ASSERT_NE(nullptr, status);
        EXPECT_EQ(c.status, status->GetLabel()) << c.result;
        EXPECT_EQ(c.next, f.button(wxID_FORWARD)->IsEnabled()) << c.result;
        EXPECT_EQ(c.cancelLabel, f.button(wxID_CANCEL)->GetLabelText()) << c.result;
        EXPECT_EQ(c.advice, pageShows(f.checkPage(), "You have to download newer firmware via web tool\nand go back again."))
            << c.result;
        if (f.button(wxID_CANCEL)->IsEnabled())
        {
            f.clickCancel();
            EXPECT_EQ((std::vector<std::string>{"stop 1", "resume 0"}), f.link.calls) << c.result;
        }
    }
}

} // namespace
