// The firmware transfer window over a real verification: the release is chosen in the real selection
// dialog from a store in a temporary projects folder, its image is compared page by page with the flash of
// the simulated k7 bootloader on a pty, and the window shows the progress and the result; it cannot be
// closed while the transfer runs. A cancelled choice opens no window and gives the link back.
#include "firmware/ui/FirmwareTransferDialog.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "comm/device/boot/FirmwareVerifyController.h"
#include "comm/device/boot/IHexParser.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "common/DirHelper.h"
#include "config/SerialConfig.h"
#include "firmware/config/FirmwareConfigItem.h"
#include "firmware/id/ECUInfo.h"
#include "tests/firmware_ui/FirmwareUiTestSupport.h"
#include "tests/firmware_ui/IntelHexPages.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDeletion.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// The device controller's base with a real worker over the pty of an ECU waiting in its bootloader.
class TransferLink : public PtyWorkerLink
{
public:
    // Generous: on a loaded machine the simulator may be late, and silence reads as a lost link.
    explicit TransferLink(const std::string& path) : PtyWorkerLink(path, ECUInfo::MODE_BOOT, 2000)
    {
        m_deviceInfo.m_firmwareInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.m_firmwareInfo.setFirmwareVersion("1.1.60");
        m_deviceInfo.m_firmwareInfo.setBootType(ECUInfo::BOOT_HEX);
    }
    ~TransferLink() override
    {
        // The worker leaves its step before the client it may still be running is deleted.
        m_worker->stop();
        m_worker.reset();
        m_commController = nullptr;
        registerClient(nullptr, OperationUnit::linksOwn());
        deleteRetiredClients();
    }
    void stop(int) override { ++stops; }
    void resume(int) override { ++resumes; }

    std::atomic<int> stops{0};
    std::atomic<int> resumes{0};
};

// The verification as the window's job: the image of the chosen items against the device's flash.
class VerifyJob : public wxEvtHandler
{
public:
    VerifyJob(QuorDeviceControllerBase& link, wxEvtHandler* window, std::unique_ptr<FirmwareData> image)
        : m_image(std::move(image)), m_controller(&link, window, OperationUnit::linksOwn())
    {
        m_controller.verify(m_image.get());
    }

private:
    std::unique_ptr<FirmwareData> m_image;
    FirmwareVerifyController m_controller;
};

std::string transferPagesHex(unsigned first, unsigned last, unsigned char fill)
{
    std::string text;
    for (unsigned page = first; page <= last; ++page)
        for (unsigned offset = 0; offset < 256; offset += 16)
            text += intelHexRecord(0, (page * 256 + offset) & 0xFFFF, std::vector<unsigned char>(16, fill));
    return text + ":00000001FF\n";
}

class TransferWindow : public ::testing::Test
{
protected:
    TransferWindow() : frame(new wxFrame(nullptr, wxID_ANY, "host"))
    {
        BitmapCanvasSystemSettings::Init(-1);
        DirHelper::SetPath(DH_PROJECTS, root.file("projects"));
        DirHelper::SetPath(DH_PROGRAM, root.file("program"));
        wxFileName::Mkdir(root.file("projects/firmware_1.1.60/my_make.16x14"), wxS_DIR_DEFAULT,
                          wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(root.file("program"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        root.write("projects/firmware_1.1.60/my_make.16x14/quor.hex", transferPagesHex(4, 7, 0x5A));
    }
    ~TransferWindow() override
    {
        FirmwareChoice::setShower(m_previousShower);
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(frame))
            << "the transfer window is gone before the link";
        FwDesc::cleanup();
    }
    /// Every selection dialog is answered with `end` as shown (the release the device runs preselected).
    void answerChoice(int end)
    {
        m_previousShower = FirmwareChoice::setShower([this, end](SimpleFwDlg& dialog) {
            titles.push_back(dialog.GetTitle());
            return end;
        });
    }
    /// Reads the chosen items' image and starts its verification with the window among the receivers.
    FirmwareTransferDialog::Starter verifier(QuorDeviceControllerBase& link)
    {
        return [&link](FirmwareConfigItemArray& items, FirmwareTransferDialog* window) {
            std::unique_ptr<wxEvtHandler> job;
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i]->m_type == "firmware")
                {
                    IHexParser reader(ECUInfo::DEVICE_K7);
                    if (reader.parse(items[i]->getAbsolutePath(), true) == 0)
                        job = std::make_unique<VerifyJob>(
                            link, window, std::unique_ptr<FirmwareData>(reader.getFirmwareData()));
                }
            return job;
        };
    }

    UiFolders folders;
    TempDir root;
    ScriptedPrompter prompter;
    wxFrame* frame;
    std::vector<wxString> titles;

private:
    FirmwareChoice::Shower m_previousShower;
};

} // namespace

TEST_F(TransferWindow, AVerificationShowsItsResultAndTheWindowClosesOnlyAfterIt)
{
    struct Case
    {
        unsigned char flashFill;
        const char* result;
    };
    const Case cases[] = {
        {0x5A, "Result: Firmware is identical."},
        {0x5B, "Result: Firmware is different."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        SimBootloader::Options options;
        options.pageWriteDelayMs = 0;
        SimBootloader boot(options);
        for (unsigned page = 4; page <= 7; ++page)
            boot.setPage(page, std::vector<unsigned char>(256, c.flashFill));
        SimK7Ecu ecu;
        ecu.setPaced(false);
        ecu.setBaudRate(115200);
        ecu.setMode(SimK7Ecu::BOOT);
        ecu.setBootloader(&boot);
        ASSERT_TRUE(ecu.startPty());
        TransferLink link(ecu.slavePath());
        titles.clear();
        answerChoice(wxID_OK);

        FirmwareTransferDialog* window =
            FirmwareTransferDialog::Open(frame, link, FirmwareChoice::VERIFY, nullptr, verifier(link));
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(std::vector<wxString>{"Firmware verify"}, titles);
        EXPECT_EQ(1, link.stops.load()) << "the transfer takes the link over";
        EXPECT_EQ("Firmware verify", window->GetTitle());
        EXPECT_TRUE(window->isRunning());
        EXPECT_FALSE(window->Close()) << "no close while the flash is read";
        EXPECT_TRUE(wxTopLevelWindows.Find(window));

        ASSERT_TRUE(runEventLoopUntil([&] { return !window->isRunning(); }, 60000));
        EXPECT_EQ(c.result, window->statusText());
        EXPECT_EQ(0, link.resumes.load());
        auto* close = dynamic_cast<wxButton*>(window->FindWindow(wxID_CLOSE));
        ASSERT_NE(nullptr, close);
        EXPECT_TRUE(close->IsEnabled());
        const std::vector<std::string> commands = boot.commands();
        EXPECT_NE(commands.end(), std::find(commands.begin(), commands.end(), "Dll")) << "the flash was read";
        wxWeakRef<wxWindow> alive(window);
        wxCommandEvent click(wxEVT_BUTTON, wxID_CLOSE);
        click.SetEventObject(close);
        close->GetEventHandler()->ProcessEvent(click);
        EXPECT_TRUE(runEventLoopUntil([&] { return !alive; }, 20000));
    }
}

TEST_F(TransferWindow, ACancelledChoiceOpensNothingAndGivesTheLinkBack)
{
    SimBootloader boot(SimBootloader::Options{});
    SimK7Ecu ecu;
    ecu.setPaced(false);
    ecu.setBaudRate(115200);
    ecu.setMode(SimK7Ecu::BOOT);
    ecu.setBootloader(&boot);
    ASSERT_TRUE(ecu.startPty());
    TransferLink link(ecu.slavePath());
    answerChoice(wxID_CANCEL);
    bool started = false;
    EXPECT_EQ(nullptr, FirmwareTransferDialog::Open(frame, link, FirmwareChoice::UPLOAD, nullptr,
                                                    [&](FirmwareConfigItemArray&, FirmwareTransferDialog*) {
                                                        started = true;
                                                        return std::unique_ptr<wxEvtHandler>();
                                                    }));
    EXPECT_EQ(std::vector<wxString>{"Firmware upload"}, titles);
    EXPECT_FALSE(started);
    EXPECT_EQ(1, link.resumes.load());
    EXPECT_TRUE(boot.commands().empty()) << "nothing was sent to the device";
}
