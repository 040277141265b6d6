// The bootloader wizard's upload page under Xvfb: the image is checked whole against the bootloader's
// pages before anything is sent, Cancel stays off while the upload client runs, a success arms the
// wizard's restart, leaving after a failure restarts detection, and an upload the link stops telling
// anything of ends within its bound in one box.
#include "firmware/ui/UploadBootLoaderPage.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "comm/device/OperationEnd.h"
#include "comm/device/boot/FirmwareUploader.h"
#include "common/DeviceEvents.h"
#include "common/ui/ModalQueue.h"
#include "config/ErrorPresenter.h"
#include "firmware/ui/BootLoaderUpgradeWizard.h"
#include "tests/firmware_ui/IntelHexPages.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Stands in for the connected device and writes down each start, stop and resume with its flags as
// text, so one comparison covers kind, order and arguments.
class UploadLink : public BareDeviceController
{
public:
    UploadLink()
    {
        m_deviceInfo.m_deviceKind = ECUInfo::DEVICE_K7;
        m_deviceInfo.m_firmwareInfo.setBootType(ECUInfo::BOOT_HEX);
    }
    void start(int flags) override { calls.push_back("start " + std::to_string(flags)); }
    void stop(int flags) override { calls.push_back("stop " + std::to_string(flags)); }
    void resume(int flags) override { calls.push_back("resume " + std::to_string(flags)); }
    std::vector<std::string> calls;
};

// Puts a real wizard on screen but catches the two things that would leave the test: the upload
// client, which is kept and not started, and the message boxes, which are stored as "title|text".
// The page therefore learns of progress and end from the events a test sends it.
struct UploadFixture
{
    UploadFixture()
    {
        BitmapCanvasSystemSettings::Init(-1);
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        wizard = new BootLoaderUpgradeWizard(frame, &link);
        wizard->Show();
        // The index has to stay that of the upload page: the cast gives null for a page of another
        // type, and the lines below use the pointer directly.
        page = dynamic_cast<UploadBootLoaderPage*>(wizard->GetPage(3));
        // Takes ownership of the plain pointer the page hands over. The count of clients is then
        // the count of uploads the page wanted to start.
        page->setClientStarter(
            [this](CommunicationControllerClient* client) { clients.emplace_back(client); });
        page->setMessageShower(
            [this](const wxString& title, const wxString& text) { messages.push_back(title + "|" + text); });
    }
    ~UploadFixture()
    {
        // The recorded client never runs: end it as a failed one would, before the link goes.
        if (page->uploadRunning())
        {
            page->OnTimeout();
            runEventLoopUntil([&] { return !page->uploadRunning(); }, 10000);
        }
        wizard->Destroy();
        frame->Destroy();
        // wx deletes top-level windows at idle time, so one pass of the loop lets the wizard and
        // frame go while the link the wizard was given still exists.
        runEventLoopFor(0);
    }
    wxButton* button(int id) const { return dynamic_cast<wxButton*>(wizard->FindWindow(id)); }
    // Finds the result label by its first words among the page's direct children. Before the page
    // has a result no label matches and the text is empty, which the tests use as the sign that
    // the upload has not ended.
    wxString status() const
    {
        for (wxWindow* child : page->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child);
                label && label->GetLabel().StartsWith("Upload Bootloader"))
                return label->GetLabel();
        return wxString();
    }
    // Goes straight to the button's handler and would get through even when the button is
    // disabled, so whether Cancel is enabled has to be checked apart from it.
    void clickCancel()
    {
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(button(wxID_CANCEL));
        button(wxID_CANCEL)->GetEventHandler()->ProcessEvent(click);
    }

    TempDir temp;
    UploadLink link;
    wxFrame* frame = nullptr;
    BootLoaderUpgradeWizard* wizard = nullptr;
    UploadBootLoaderPage* page = nullptr;
    // Declared after link and so destroyed before it; a client must not outlive the controller it
    // works on.
    std::vector<std::unique_ptr<CommunicationControllerClient>> clients;
    std::vector<wxString> messages;
};

TEST(UploadBootLoaderPage, TheWholeImageIsCheckedBeforeAnythingIsSent)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned> pages; ///< empty: no file at all
        bool starts;
    };
    // Pages 504 to 511 are accepted and 512 lies past the end. In the second case 504 and 505 are
    // fine by themselves, but page 100 makes the whole image refused and no client is created.
    const Case cases[] = {
        {"the bootloader's eight pages", {504, 505, 506, 507, 508, 509, 510, 511}, true},
        {"one application page among them", {504, 505, 100}, false},
        {"a page past the flash", {511, 512}, false},
        {"no file", {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UploadFixture f;
        f.wizard->bootloaderPath() =
            c.pages.empty() ? f.temp.file("missing.hex") : f.temp.write("bl.hex", intelHexPages(c.pages));
        // Showing the page is what triggers the check and the start, so the path has to be set
        // before this line.
        ASSERT_TRUE(f.wizard->ShowPage(f.page));
        EXPECT_FALSE(f.button(wxID_BACKWARD)->IsEnabled());
        EXPECT_FALSE(f.button(wxID_FORWARD)->IsEnabled());
        EXPECT_EQ(c.starts ? 1u : 0u, f.clients.size());
        EXPECT_EQ(c.starts, f.page->uploadRunning());
        if (c.pages.empty())
        {
            ASSERT_EQ(1u, f.messages.size());
            EXPECT_EQ("Upload bootloader|File not found!\n" + f.wizard->bootloaderPath(), f.messages[0]);
            EXPECT_TRUE(f.button(wxID_CANCEL)->IsEnabled());
        }
        else if (c.starts)
        {
            EXPECT_FALSE(f.button(wxID_CANCEL)->IsEnabled()) << "Cancel is off while the client runs";
            // Only the type is checked; the client was never started.
            EXPECT_NE(nullptr, dynamic_cast<FirmwareUploader*>(f.clients[0].get()));
        }
        else
        {
            EXPECT_EQ("Upload Bootloader failed.", f.status());
            EXPECT_EQ("Finish", f.button(wxID_CANCEL)->GetLabelText());
            EXPECT_TRUE(f.button(wxID_CANCEL)->IsEnabled());
        }
    }
}

// Both endings start from the same running upload. Success comes as an event from the uploader,
// failure as a timeout with no such event before it.
TEST(UploadBootLoaderPage, SuccessArmsTheRestartAndFailureLeavesThroughDetection)
{
    for (bool succeeds : {true, false})
    {
        SCOPED_TRACE(succeeds);
        UploadFixture f;
        f.wizard->bootloaderPath() = f.temp.write("bl.hex", intelHexPages({510, 511}));
        ASSERT_TRUE(f.wizard->ShowPage(f.page));
        ASSERT_EQ(1u, f.clients.size());
        FirmwareUploadEvent progress(FirmwareUploadEvent::UPLOADING_PAGES_STARTED);
        f.page->OnFirmwareUploaderEvent(progress);
        runEventLoopFor(0);
        EXPECT_EQ("", f.status()) << "progress only goes to the log";
        EXPECT_FALSE(f.button(wxID_CANCEL)->IsEnabled());
        if (succeeds)
        {
            FirmwareUploadEvent done(FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED);
            f.page->OnFirmwareUploaderEvent(done);
        }
        else
            f.page->OnTimeout();
        // The result reaches the page through the event loop, so the label is awaited; the 10
        // seconds are a limit, not a delay.
        ASSERT_TRUE(runEventLoopUntil([&] { return !f.status().empty(); }, 10000));
        EXPECT_EQ(succeeds ? "Upload Bootloader succeeded." : "Upload Bootloader failed.", f.status());
        EXPECT_EQ(succeeds, f.wizard->restartAfterFinish());
        EXPECT_EQ(succeeds, f.button(wxID_FORWARD)->IsEnabled());
        EXPECT_TRUE(f.button(wxID_CANCEL)->IsEnabled()) << "the client has ended";
        if (!succeeds)
        {
            EXPECT_EQ("Finish", f.button(wxID_CANCEL)->GetLabelText());
            f.clickCancel();
            // Compared as a whole list: one stop, then one resume, and no start among them.
            EXPECT_EQ((std::vector<std::string>{"stop 1", "resume 0"}), f.link.calls);
        }
    }
}

// The last page ends with one Finish in sight, the one that leaves: the wizard's own (its Next) after a
// success, Cancel relabelled after a failure or a refused image. So too when an earlier page had relabelled
// Cancel "Finish" (a download refused, the image then opened by hand), and none but the wizard's greyed one
// while the upload runs.
TEST(UploadBootLoaderPage, TheLastPageShowsOneFinishAndItIsTheWayOut)
{
    enum class End
    {
        Succeeded,
        TimedOut,
        ImageRefused
    };
    struct Case
    {
        const char* what;
        End end;
        bool cancelRelabelledBefore;
    };
    const Case cases[] = {
        {"a success", End::Succeeded, false},
        {"a failure", End::TimedOut, false},
        {"a refused image", End::ImageRefused, false},
        {"a success after a page relabelled Cancel", End::Succeeded, true},
        {"a failure after a page relabelled Cancel", End::TimedOut, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UploadFixture f;
        // Collects every button labelled Finish below the wizard at any depth, since pages hold
        // controls of their own. IsShown asks the button's own flag and not its parents', and
        // GetLabelText drops the mnemonic sign, so "&Finish" counts too. The lambda is held in a
        // std::function because it calls itself.
        const auto finishes = [&f] {
            std::vector<wxButton*> shown;
            std::function<void(wxWindow*)> walk = [&](wxWindow* parent) {
                for (wxWindow* child : parent->GetChildren())
                {
                    if (auto* button = dynamic_cast<wxButton*>(child);
                        button && button->IsShown() && button->GetLabelText() == "Finish")
                        shown.push_back(button);
                    walk(child);
                }
            };
            walk(f.wizard);
            return shown;
        };
        // Plays the part of the earlier page. It has to come before ShowPage, whose work includes
        // getting the label right again.
        if (c.cancelRelabelledBefore)
            f.button(wxID_CANCEL)->SetLabel("Finish");
        // Page 100 next to 511 gets the image refused; 510 and 511 alone are accepted and start a
        // client.
        f.wizard->bootloaderPath() = f.temp.write(
            "bl.hex", intelHexPages(c.end == End::ImageRefused ? std::vector<unsigned>{100, 511}
                                                               : std::vector<unsigned>{510, 511}));
        ASSERT_TRUE(f.wizard->ShowPage(f.page));
        if (c.end != End::ImageRefused)
        {
            ASSERT_EQ(1u, f.clients.size());
            // While the upload runs, the one Finish is the wizard's Next, greyed: nobody can leave
            // yet. A Cancel still labelled Finish from before would make this two.
            const std::vector<wxButton*> running = finishes();
            ASSERT_EQ(1u, running.size()) << "while the upload runs";
            EXPECT_EQ(f.button(wxID_FORWARD), running[0]);
            EXPECT_FALSE(running[0]->IsEnabled());
            if (c.end == End::Succeeded)
            {
                FirmwareUploadEvent done(FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED);
                f.page->OnFirmwareUploaderEvent(done);
            }
            else
                f.page->OnTimeout();
            ASSERT_TRUE(runEventLoopUntil([&] { return !f.page->uploadRunning(); }, 10000));
        }
        const std::vector<wxButton*> shown = finishes();
        ASSERT_EQ(1u, shown.size()) << "Finish buttons in sight";
        EXPECT_EQ(f.button(c.end == End::Succeeded ? wxID_FORWARD : wxID_CANCEL), shown[0]);
        EXPECT_TRUE(shown[0]->IsEnabled());
        if (c.end == End::Succeeded)
        {
            // Matters most in the case where Cancel had been relabelled: after a success it has to
            // read "Cancel" again, or two buttons would say Finish.
            EXPECT_EQ("Cancel", f.button(wxID_CANCEL)->GetLabelText());
            EXPECT_TRUE(f.wizard->restartAfterFinish());
        }
        else
            EXPECT_FALSE(f.wizard->restartAfterFinish());
    }
}

/// The boxes shown, each with the window it was raised from.
struct RaisedBoxes : public ErrorPresenterIF
{
    void showError(const wxString& caption, const wxString& text) override
    {
        boxes.push_back(caption + "|" + text);
        raisedBy.push_back(ModalQueue::Origin());
    }
    void userLog(int, const wxString&) override {}
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> boxes;
    std::vector<wxWindow*> raisedBy;
};

// The link tells nothing more once two of four pages are acknowledged (a port that blocks): the page ends
// at its bound in one box from the page, saying what was written, and Finish is back.
TEST(UploadBootLoaderPage, AnUploadTheLinkFallsSilentOnEndsAtItsBoundInOneBox)
{
    RaisedBoxes presenter;
    ErrorPresenter::Scoped installed(presenter);
    // Shortens the silence bound to 300 ms, which is the "0.3 s" in the expected text. As an
    // object it resets the bound even when an ASSERT leaves the test early, and being declared
    // before the fixture it stays in force until the wizard is gone.
    struct ShortBound
    {
        ShortBound() { OperationEnd::setSilenceBound(300); }
        ~ShortBound() { OperationEnd::setSilenceBound(0); }
    } bound;
    {
        UploadFixture f;
        f.wizard->bootloaderPath() = f.temp.write("bl.hex", intelHexPages({508, 509, 510, 511}));
        ASSERT_TRUE(f.wizard->ShowPage(f.page));
        ASSERT_EQ(1u, f.clients.size());
        // The indexes count from the lowest page of the image: with 508 to 511, index 3 is page
        // 511 and index 2 is page 510. The upload runs from the top down, so 509 is the page on
        // its way and 508 the one not sent.
        for (int page : {3, 2})
        {
            FirmwareUploadEvent written(FirmwareUploadEvent::PAGE_UPLOADED);
            written.SetPageIndex(page);
            f.page->OnFirmwareUploaderEvent(written);
        }
        // Nothing here calls OnTimeout: the page has to end by itself once the bound has passed.
        // The 30 seconds just keep a page that never ends from hanging the test.
        ASSERT_TRUE(runEventLoopUntil([&] { return !f.page->uploadRunning(); }, 30000)) << "the page runs on";
        EXPECT_EQ("Upload Bootloader failed.", f.status());
        EXPECT_EQ("Finish", f.button(wxID_CANCEL)->GetLabelText());
        EXPECT_TRUE(f.button(wxID_CANCEL)->IsEnabled());
        ASSERT_EQ(1u, presenter.boxes.size());
        EXPECT_EQ(
            "Error|Tools > Firmware > BootLoader Upgrade Wizard was not finished: the ECU told nothing for "
            "0.3 s; 2 of 4 pages were written (511, 510), page 509 was on its way and may be written "
            "whole, in part or not at all, and 1 was not sent (508). The bootloader in the ECU is written "
            "in part: run the upgrade again once the ECU answers.",
            presenter.boxes.front());
        EXPECT_EQ(f.page, presenter.raisedBy.front()) << "the box would wait for the wizard's end";
    }
    // Counted again after the fixture has gone, so a second box raised while the wizard is torn
    // down would be noticed.
    EXPECT_EQ(1u, presenter.boxes.size()) << "one box only";
}

} // namespace
