// The bootloader wizard's device check against the simulated k7 ECU over a pty, under Xvfb: the page
// switches the running firmware into its menu mode with the real mode switch and asks for the page
// loader; the simulated menu starts it, starts another boot state, or ignores the request.
#include "canvas/BitmapCanvasSystemSettings.h"
#include "comm/device/DeviceLinkConstants.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "config/SerialConfig.h"
#include "firmware/ui/BootLoaderUpgradeWizard.h"
#include "firmware/ui/CheckDevicePage.h"
#include "firmware/ui/UploadBootLoaderPage.h"
#include "tests/firmware_ui/IntelHexPages.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDeletion.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

// The device controller's base with a real worker over the ECU's pty.
class CheckLinkController : public PtyWorkerLink
{
public:
    // The mode must match the one the simulated ECU starts in: the default for the check,
    // MODE_BOOT for a test that begins in the loader. BOOT_HEX is set because the wizard offers an
    // upgrade for that kind of bootloader.
    explicit CheckLinkController(const std::string& path, ECUInfo::EcuMode mode = ECUInfo::MODE_MEGATUNE)
        : PtyWorkerLink(path, mode, 300)
    {
        m_deviceInfo.m_firmwareInfo.setBootType(ECUInfo::BOOT_HEX);
    }
    // Stopping and resuming are only counted and do nothing else, so the tests can check how often
    // the wizard asks for them.
    void stop(int) override { ++stops; }
    void resume(int) override { ++resumes; }

    // Atomic, so that a count is right whichever thread makes the call.
    std::atomic<int> stops{0};
    std::atomic<int> resumes{0};
};

TEST(BootLoaderCheckEndToEnd, TheMenuStartsThePageLoaderAnotherStateOrNothing)
{
    struct Case
    {
        SimK7Ecu::PageLoaderAnswer answer;
        const char* status;
        const char* cancelLabel;
    };
    const Case cases[] = {
        {SimK7Ecu::PAGE_LOADER_STARTS, "Firmware is capable for bootloader upgrade: OK", "Cancel"},
        {SimK7Ecu::PAGE_LOADER_OTHER, "Firmware is capable for bootloader upgrade: NO", "Finish"},
        {SimK7Ecu::PAGE_LOADER_NONE, "Firmware is capable for bootloader upgrade: NO", "Finish"},
    };
    for (const Case& c : cases)
    {
        // The order of declaration matters: the ECU keeps a pointer to the loader and the link
        // talks to the ECU, so they must be destroyed as link, ECU, loader, the reverse of their
        // creation.
        SimBootloader boot(SimBootloader::Options{});
        SimK7Ecu ecu;
        ecu.setPaced(false);
        ecu.setBaudRate(115200);
        ecu.setMode(SimK7Ecu::MEGATUNE);
        ecu.setBootloader(&boot);
        ecu.setPageLoaderAnswer(c.answer);
        ASSERT_TRUE(ecu.startPty());

        BitmapCanvasSystemSettings::Init(-1);
        CheckLinkController link(ecu.slavePath());
        // Windows are created with new and never deleted directly; the calls at the end of the
        // loop body destroy them and wait until they are gone.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
        auto* wizard = new BootLoaderUpgradeWizard(frame, &link);
        wizard->Show();
        // Building the wizard already stops the link, once, before any page is opened.
        EXPECT_EQ(1, link.stops.load());
        // Opening page 1 directly skips the welcome page and starts the check.
        ASSERT_TRUE(wizard->ShowPage(wizard->GetPage(1)));
        auto* status = dynamic_cast<wxStaticText*>(wizard->GetPage(1)->FindWindow(idMessageStaticText));
        ASSERT_NE(nullptr, status);
        // The check reports through the event loop, so the test runs the loop until the waiting
        // text is replaced. A time-out records a failure without leaving the function, so the
        // clean-up below still takes place while the link exists.
        EXPECT_TRUE(
            runEventLoopUntil([&] { return status->GetLabel() != "Checking Firmware Version..."; }, 30000))
            << c.status;
        EXPECT_EQ(c.status, status->GetLabel());
        auto* cancel = dynamic_cast<wxButton*>(wizard->FindWindow(wxID_CANCEL));
        EXPECT_TRUE(cancel->IsEnabled()) << c.status;
        EXPECT_EQ(c.cancelLabel, cancel->GetLabelText()) << c.status;
        EXPECT_EQ(c.answer == SimK7Ecu::PAGE_LOADER_STARTS, wizard->FindWindow(wxID_FORWARD)->IsEnabled());
        // A loader in another boot state is refused by the page, yet the ECU has left its firmware
        // for BOOT all the same. Only the ignored request leaves it in the menu mode, MAN.
        EXPECT_EQ(c.answer == SimK7Ecu::PAGE_LOADER_NONE ? SimK7Ecu::MAN : SimK7Ecu::BOOT, ecu.mode());

        // The click is made by hand and sent to the button's handler; the event object names the
        // button as its source.
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(cancel);
        cancel->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(1, link.resumes.load()) << "leaving the check starts detection again";
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(wizard)) << "the wizard is gone before the link";
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(frame));
    }
}

TEST(BootLoaderCheckEndToEnd, TheUploadPageWritesTheBootloaderPagesIntoThePageLoader)
{
    // The second round uses a loader that never answers: the upload must end by itself, offer
    // neither a restart nor the next page, and leave Cancel usable.
    for (bool silent : {false, true})
    {
        SCOPED_TRACE(silent);
        SimBootloader::Options options;
        // The writable range is the same eight pages, 504 to 511, that the hex file below
        // contains.
        options.firstWritablePage = 504;
        options.lastWritablePage = 511;
        SimBootloader boot(options);
        // No check runs before this upload, so the state it would have reached is set up directly:
        // the page loader's boot state, the ECU in BOOT and the link in MODE_BOOT.
        boot.setBootState(DeviceLink::PageLoaderBootState);
        boot.setSilent(silent);
        SimK7Ecu ecu;
        ecu.setPaced(false);
        ecu.setBaudRate(115200);
        ecu.setMode(SimK7Ecu::BOOT);
        ecu.setBootloader(&boot);
        ASSERT_TRUE(ecu.startPty());

        BitmapCanvasSystemSettings::Init(-1);
        TempDir temp;
        CheckLinkController link(ecu.slavePath(), ECUInfo::MODE_BOOT);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
        auto* wizard = new BootLoaderUpgradeWizard(frame, &link);
        wizard->Show();
        const std::vector<unsigned> pages{504, 505, 506, 507, 508, 509, 510, 511};
        // The path has to be set before the page is shown, because showing the page starts the
        // upload at once.
        wizard->bootloaderPath() = temp.write("bl.hex", intelHexPages(pages));
        auto* page = dynamic_cast<UploadBootLoaderPage*>(wizard->GetPage(3));
        ASSERT_TRUE(wizard->ShowPage(page));
        EXPECT_TRUE(page->uploadRunning());
        ASSERT_TRUE(runEventLoopUntil([&] { return !page->uploadRunning(); }, 60000));
        EXPECT_EQ(!silent, wizard->restartAfterFinish());
        EXPECT_EQ(!silent, wizard->FindWindow(wxID_FORWARD)->IsEnabled());
        EXPECT_TRUE(wizard->FindWindow(wxID_CANCEL)->IsEnabled());
        if (!silent)
        {
            // The reverse iterators give 511, 510 and so on down to 504, so the order of writing
            // is checked as well as the set of pages.
            EXPECT_EQ(std::vector<unsigned>(pages.rbegin(), pages.rend()), boot.writtenPages())
                << "last page first";
        }
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(wizard)) << "the wizard is gone before the link";
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(frame));
    }
}

} // namespace

namespace {

// The device check floods the loader with queries until its first answer; a loader that is slow to
// start answers every one of them. The upload that follows on the same line must find its own
// acknowledgements, not the rest of those banners.
TEST(BootLoaderCheckEndToEnd, TheUploadAfterTheCheckFindsNoBannerOfItsQueriesLeftOnTheLine)
{
    // The two characters stand for loaders whose check ends differently; the upload has to succeed
    // after either.
    for (const char deviceChar : {'3', 'E'})
    {
        SCOPED_TRACE(deviceChar);
        SimBootloader::Options options;
        options.firstWritablePage = 504;
        options.lastWritablePage = 511;
        // The late first answer leaves the check time to send several queries, and each of them
        // produces a banner.
        options.firstQueryDelayMs = 40;
        options.deviceChar = deviceChar;
        SimBootloader boot(options);
        SimK7Ecu ecu;
        ecu.setPaced(false);
        ecu.setBaudRate(115200);
        ecu.setMode(SimK7Ecu::MEGATUNE);
        ecu.setBootloader(&boot);
        ecu.setPageLoaderAnswer(SimK7Ecu::PAGE_LOADER_STARTS);
        ASSERT_TRUE(ecu.startPty());

        BitmapCanvasSystemSettings::Init(-1);
        TempDir temp;
        // The check and the upload share this one link and wizard. A new link for the upload would
        // hide anything still waiting on the line.
        CheckLinkController link(ecu.slavePath());
        auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
        auto* wizard = new BootLoaderUpgradeWizard(frame, &link);
        wizard->Show();
        ASSERT_TRUE(wizard->ShowPage(wizard->GetPage(1)));
        auto* status = dynamic_cast<wxStaticText*>(wizard->GetPage(1)->FindWindow(idMessageStaticText));
        ASSERT_NE(nullptr, status);
        ASSERT_TRUE(
            runEventLoopUntil([&] { return status->GetLabel() != "Checking Firmware Version..."; }, 30000));
        // The older loader reports no boot state: its check answers NO, and the line is drained all the same.
        EXPECT_EQ(deviceChar == '3' ? "Firmware is capable for bootloader upgrade: OK"
                                    : "Firmware is capable for bootloader upgrade: NO",
                  status->GetLabel());
        const std::vector<std::string> asked = boot.commands();
        // With a single query no banner could be left over, and the rest of the test would prove
        // nothing.
        ASSERT_LT(1, std::count(asked.begin(), asked.end(), "S")) << "the flood sent one query only";

        const std::vector<unsigned> pages{504, 505, 506, 507, 508, 509, 510, 511};
        wizard->bootloaderPath() = temp.write("bl.hex", intelHexPages(pages));
        auto* page = dynamic_cast<UploadBootLoaderPage*>(wizard->GetPage(3));
        // The upload page is opened directly, so the upload also runs for the loader that the
        // check has just refused.
        ASSERT_TRUE(wizard->ShowPage(page));
        ASSERT_TRUE(runEventLoopUntil([&] { return !page->uploadRunning(); }, 60000));
        EXPECT_TRUE(wizard->restartAfterFinish());
        EXPECT_EQ(std::vector<unsigned>(pages.rbegin(), pages.rend()), boot.writtenPages());
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(wizard)) << "the wizard is gone before the link";
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(frame));
    }
}

} // namespace
