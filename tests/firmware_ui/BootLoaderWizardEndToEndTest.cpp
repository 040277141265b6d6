// The bootloader upgrade wizard walked through by its buttons under Xvfb, with the real device controller
// over a pty to the simulated k7 ECU (its menu starts the page loader, whose window is the bootloader's
// eight pages) and the image fetched from the local web test server: welcome, device check, download,
// upload and Finish, after which the controller finds the ECU again from scratch; an upload whose page the
// loader refuses, after which "Finish" hands the link back to detection; and one whose cable is pulled
// part-way, which ends in one box naming the pages written and not, with the wizard closable.
#include "canvas/BitmapCanvasSystemSettings.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/DeviceLinkConstants.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/VEZADescriptor.h"
#include "common/DeviceEvents.h"
#include "common/ui/ModalQueue.h"
#include "config/ErrorPresenter.h"
#include "firmware/ui/BootLoaderUpgradeWizard.h"
#include "firmware/ui/CheckDevicePage.h"
#include "firmware/ui/UploadBootLoaderPage.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/firmware_ui/IntelHexPages.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ShownLabel.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"
#include "tests/support/WindowDeletion.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr unsigned kFirstBootPage = 504;
constexpr unsigned kLastBootPage = 511;

// The image of the boot pages first to last, each filled with its page number's low byte.
std::string wizardImageHex(unsigned first, unsigned last)
{
    std::vector<unsigned> pages;
    for (unsigned page = first; page <= last; ++page)
        pages.push_back(page);
    return intelHexPages(pages);
}

/// The boxes the program shows the user, in order, and the window each was raised from: the program's
/// boxes wait behind an open modal dialog unless they come from within it.
class Boxes : public ErrorPresenterIF
{
public:
    void showError(const wxString& caption, const wxString& text) override
    {
        shown.push_back(caption + "|" + text);
        raisedBy.push_back(ModalQueue::Origin());
    }
    void userLog(int, const wxString&) override {}
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> shown;
    std::vector<wxWindow*> raisedBy;
};

/// The main window's side of the link: the controller's notices in arrival order.
class LinkEvents : public wxEvtHandler
{
public:
    LinkEvents()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
             [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
    }
    bool hasSince(size_t mark, int event) const
    {
        return std::find(events.begin() + long(std::min(mark, events.size())), events.end(), event) !=
               events.end();
    }
    std::vector<int> events;
};

class BootLoaderWizardEndToEnd : public ::testing::Test
{
protected:
    explicit BootLoaderWizardEndToEnd(int refusedPage = -1, int pullAfterPages = -1)
        : m_settings(m_server.caFile()), m_boot(bootOptions(refusedPage, pullAfterPages))
    {
        BitmapCanvasSystemSettings::Init(-1);
        DirHelper::SetPath(DH_WEBCACHE, m_settings.folder().BeforeLast('/'));
        m_server.writeWorkFile("served-k7boot.hex", wizardImageHex(kFirstBootPage, kLastBootPage));
        m_settings.writeConfigFile("k7update.ini",
                                   "bootloader=" + std::string(m_server.secureBase().utf8_str()) +
                                       "/served/k7boot.hex\n");
        DeviceControllerHooks hooks;
        VEZADescriptor* descriptor = m_descriptor.get();
        hooks.description = [descriptor](const FirmwareInfo&) { return descriptor; };
        QuorDeviceController::setHooks(hooks);
        addTestPages(m_ecu);
        // An ECU with the old bootloader, whose menu can start the page loader.
        m_ecu.setSerialText("v1.1_h482913");
        m_ecu.setPaced(false);
        m_ecu.setBootloader(&m_boot);
        m_ecu.setPageLoaderAnswer(SimK7Ecu::PAGE_LOADER_STARTS);
        m_config.mode = "SERIAL";
        m_config.port = m_settings.temp().file("ecu");
        m_config.serialBaudrate = 9600;
        m_config.preferredBaudrate = 57600;
        // Generous: a loaded machine may keep the simulator from answering for a while.
        m_config.timeout = 1000;
        m_config.rterrorcount = 3;
    }
    ~BootLoaderWizardEndToEnd() override
    {
        // The wizard's link work stops as it is deleted: it is gone before the link and the simulated ECU.
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(m_wizard));
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(m_frame));
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
        m_ecu.stop();
        QuorDeviceController::setHooks(DeviceControllerHooks::defaults());
    }

    static SimBootloader::Options bootOptions(int refusedPage, int pullAfterPages)
    {
        SimBootloader::Options options;
        options.firstWritablePage = int(kFirstBootPage);
        options.lastWritablePage = int(kLastBootPage);
        options.failPage = refusedPage;
        options.disconnectAfterPages = pullAfterPages;
        return options;
    }

    void connect()
    {
        ASSERT_TRUE(m_server.ok());
        m_ecu.setBaudRate(9600);
        ASSERT_TRUE(m_ecu.startPty());
        const wxString path = m_settings.temp().file("ecu");
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(m_ecu.slavePath().c_str(), path.c_str()), 0);
        m_controller = std::make_unique<QuorDeviceController>(m_config);
        m_controller->setEventHandler(&m_link);
        m_controller->start(m_config, 0);
        ASSERT_TRUE(runEventLoopUntil([&] { return m_link.hasSince(0, QDC_EVENT_DEVICE_CONNECTED); }, 60000));
        ASSERT_EQ(ECUInfo::BOOT_HEX, m_controller->getFirmwareInfo().getBootType());
    }

    wxButton* button(int id) const { return dynamic_cast<wxButton*>(m_wizard->FindWindow(id)); }

    /// Presses an enabled wizard button as the user does.
    void press(int id)
    {
        wxButton* pressed = button(id);
        ASSERT_NE(nullptr, pressed);
        ASSERT_TRUE(pressed->IsEnabled()) << pressed->GetLabelText();
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(pressed);
        pressed->GetEventHandler()->ProcessEvent(click);
    }

    bool onPage(int slot) const { return m_wizard->GetCurrentPage() == m_wizard->GetPage(unsigned(slot)); }

    /// Opens the wizard over the connected controller and walks it to the upload page's outcome.
    void walkToUploadOutcome()
    {
        connect();
        if (HasFatalFailure())
            return;
        m_frame = new wxFrame(nullptr, wxID_ANY, "main");
        m_wizard = new BootLoaderUpgradeWizard(m_frame, m_controller.get());
        EXPECT_FALSE(m_controller->isWorking()) << "the wizard owns the link while it is open";
        ASSERT_TRUE(m_wizard->ShowPage(m_wizard->GetPage(0)));
        m_wizard->Show();

        // Welcome: the old bootloader is told; Next leads on, Back is off.
        EXPECT_TRUE(
            showsLabel(m_wizard->GetPage(0), "You have old bootloader.\nYou need bootloader upgrade."));
        EXPECT_FALSE(button(wxID_BACKWARD)->IsEnabled());
        press(wxID_FORWARD);
        ASSERT_TRUE(onPage(1));

        // Device check: the running firmware goes into its menu and starts the page loader.
        auto* status = dynamic_cast<wxStaticText*>(m_wizard->GetPage(1)->FindWindow(idMessageStaticText));
        ASSERT_NE(nullptr, status);
        ASSERT_TRUE(
            runEventLoopUntil([&] { return status->GetLabel() != "Checking Firmware Version..."; }, 60000));
        ASSERT_EQ("Firmware is capable for bootloader upgrade: OK", status->GetLabel());
        EXPECT_EQ(SimK7Ecu::BOOT, m_ecu.mode());
        press(wxID_FORWARD);
        ASSERT_TRUE(onPage(2));

        // Download: the image comes from the service into the web cache.
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return showsLabel(m_wizard->GetPage(2), "Downloading bootloader succeeded.") ||
                       showsLabel(m_wizard->GetPage(2), "Downloading bootloader failed.");
            },
            60000));
        ASSERT_TRUE(showsLabel(m_wizard->GetPage(2), "Downloading bootloader succeeded."));
        EXPECT_EQ(m_settings.folder() + "k7boot.hex", m_wizard->bootloaderPath());
        EXPECT_TRUE(wxFileName::FileExists(m_wizard->bootloaderPath()));
        press(wxID_FORWARD);
        ASSERT_TRUE(onPage(3));

        // Upload: Cancel is off while the loader writes.
        auto* upload = dynamic_cast<UploadBootLoaderPage*>(m_wizard->GetPage(3));
        ASSERT_NE(nullptr, upload);
        EXPECT_FALSE(button(wxID_BACKWARD)->IsEnabled());
        ASSERT_TRUE(runEventLoopUntil([&] { return !upload->uploadRunning(); }, 120000));
    }

    Boxes m_boxes;
    ErrorPresenter::Scoped m_presenter{m_boxes};
    WebTestServer m_server;
    WebTestSettings m_settings;
    SimBootloader m_boot;
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    CommunicationConfig m_config;
    LinkEvents m_link;
    std::unique_ptr<QuorDeviceController> m_controller;
    wxFrame* m_frame = nullptr;
    // A modeless wizard destroys itself when it finishes.
    wxWeakRef<BootLoaderUpgradeWizard> m_wizard;
};

class BootLoaderWizardRefusedPage : public BootLoaderWizardEndToEnd
{
protected:
    BootLoaderWizardRefusedPage() : BootLoaderWizardEndToEnd(508) {}
};

class BootLoaderWizardPulledCable : public BootLoaderWizardEndToEnd
{
protected:
    BootLoaderWizardPulledCable() : BootLoaderWizardEndToEnd(-1, 3) {}
};

} // namespace

TEST_F(BootLoaderWizardEndToEnd, EveryPageInTurnThenFinishFindsTheEcuAgain)
{
    walkToUploadOutcome();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(showsLabel(m_wizard->GetPage(3), "Upload Bootloader succeeded."));
    std::vector<unsigned> lastFirst;
    for (unsigned page = kLastBootPage + 1; page-- > kFirstBootPage;)
        lastFirst.push_back(page);
    EXPECT_EQ(lastFirst, m_boot.writtenPages());
    const std::vector<std::string> commands = m_boot.commands();
    EXPECT_EQ(commands.end(), std::find(commands.begin(), commands.end(), "e")) << "no erase of the flash";
    for (unsigned page = kFirstBootPage; page <= kLastBootPage; ++page)
        EXPECT_EQ(std::vector<unsigned char>(256, page & 0xFF), m_boot.page(page)) << page;
    EXPECT_TRUE(m_wizard->restartAfterFinish());
    EXPECT_EQ("Finish", button(wxID_FORWARD)->GetLabelText());

    // Finish: detection from scratch leaves the bootloader and connects to the firmware again.
    const size_t mark = m_link.events.size();
    press(wxID_FORWARD);
    EXPECT_FALSE(m_wizard->IsShown());
    ASSERT_TRUE(runEventLoopUntil([&] { return m_link.hasSince(mark, QDC_EVENT_DEVICE_CONNECTED); }, 60000));
    EXPECT_TRUE(m_link.hasSince(mark, QDC_EVENT_STARTED)) << "started anew, not resumed";
    EXPECT_FALSE(m_link.hasSince(mark, QDC_EVENT_DEVICE_RECONNECTED));
    EXPECT_EQ(SimK7Ecu::MEGATUNE, m_ecu.mode());
    EXPECT_TRUE(m_boot.hasLeft());
    EXPECT_TRUE(m_controller->isConnected());
}

TEST_F(BootLoaderWizardRefusedPage, TheFailureIsShownAndFinishHandsTheLinkBackToDetection)
{
    walkToUploadOutcome();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(showsLabel(m_wizard->GetPage(3), "Upload Bootloader failed."));
    EXPECT_TRUE(showsLabel(m_wizard->GetPage(3), "Click Finish to exit"));
    EXPECT_EQ((std::vector<unsigned>{511, 510, 509}), m_boot.writtenPages());
    // The refused page is not known to the page as refused: the client only tells that it stopped.
    EXPECT_EQ(
        (std::vector<wxString>{"Error|Tools > Firmware > BootLoader Upgrade Wizard was not finished: the ECU "
                               "did not answer in time, or refused a page; 3 of 8 pages were written (511 "
                               "to 509), page 508 was on its way and may be written whole, in part or not "
                               "at all, and 4 were not sent (507 to 504). The bootloader in the ECU is "
                               "written in part: run the upgrade again once the ECU answers."}),
        m_boxes.shown);
    EXPECT_FALSE(m_wizard->restartAfterFinish());
    EXPECT_FALSE(button(wxID_FORWARD)->IsEnabled());
    EXPECT_EQ("Finish", button(wxID_CANCEL)->GetLabelText());
    EXPECT_FALSE(m_controller->isWorking());

    const size_t mark = m_link.events.size();
    press(wxID_CANCEL);
    EXPECT_FALSE(m_wizard->IsShown());
    EXPECT_TRUE(m_controller->isWorking()) << "detection resumes";
    // Resumed, the controller takes the ECU out of its loader back to the mode it was connected in.
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            return m_link.hasSince(mark, QDC_EVENT_RESUMED) ||
                   m_link.hasSince(mark, QDC_EVENT_DEVICE_RECONNECTED) ||
                   m_link.hasSince(mark, QDC_EVENT_DEVICE_CONNECTED);
        },
        60000));
    EXPECT_EQ(SimK7Ecu::MEGATUNE, m_ecu.mode());
    EXPECT_FALSE(m_link.hasSince(mark, QDC_EVENT_STARTED)) << "resumed, not started anew";
}

// The cable goes as the loader acknowledges its third page: the page ends within its bound in one box that
// names the pages the ECU took and those it never got, and the wizard closes by its Finish, leaving the
// link looking for the ECU by itself.
TEST_F(BootLoaderWizardPulledCable, OneBoxNamesWhatWasWrittenAndFinishClosesTheWizard)
{
    walkToUploadOutcome();
    if (HasFatalFailure())
        return;
    EXPECT_EQ((std::vector<unsigned>{511, 510, 509}), m_boot.writtenPages());
    EXPECT_TRUE(showsLabel(m_wizard->GetPage(3), "Upload Bootloader failed."));
    const wxString told =
        "Error|Tools > Firmware > BootLoader Upgrade Wizard was not finished: the connection "
        "to the ECU was lost; ";
    const wxString tail =
        ". The bootloader in the ECU is written in part: run the upgrade again once the ECU "
        "answers.";
    // The third page's acknowledgement and the line's end race on the pty: either it was read, or that page
    // was on its way when the line went.
    const std::vector<wxString> either = {
        told + "3 of 8 pages were written (511 to 509) and 5 were not sent (508 to 504)" + tail,
        told +
            "2 of 8 pages were written (511, 510), page 509 was on its way and may be written whole, in "
            "part or not at all, and 5 were not sent (508 to 504)" +
            tail};
    ASSERT_EQ(1u, m_boxes.shown.size());
    EXPECT_NE(either.end(), std::find(either.begin(), either.end(), m_boxes.shown.front()))
        << m_boxes.shown.front();
    EXPECT_EQ(m_wizard->GetPage(3), m_boxes.raisedBy.front()) << "the box would wait for the wizard's end";
    EXPECT_FALSE(m_wizard->restartAfterFinish());
    EXPECT_EQ("Finish", button(wxID_CANCEL)->GetLabelText());
    EXPECT_TRUE(button(wxID_CANCEL)->IsEnabled());

    press(wxID_CANCEL);
    EXPECT_FALSE(m_wizard && m_wizard->IsShown());
    EXPECT_TRUE(m_controller->isWorking()) << "the link looks for the ECU";
    runEventLoopFor(0);
    EXPECT_EQ(1u, m_boxes.shown.size()) << "one box only";
}
