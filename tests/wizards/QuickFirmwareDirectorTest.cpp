// The firmware director against the simulated k7 ECU over a pty: an upload is verified by itself, every
// notice reaches the registered windows, and every way it can fail ends with a notice they can act on; the
// marker-word erase image goes first where the bootloader needs it; with its dialogs on the director shows
// its own progress window and result; a director gone while its abort waits for the link's worker gives the
// link back.
#include "wizards/FirmwareDirector.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcLabel.h"
#include "canvas/bcProgressBar.h"
#include "canvas/bcProgressDialog.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/CommunicationControllerClient.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "firmware/config/FirmwareConfigItem.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/HeldReadPort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDeletion.h"
#include "tests/wizards/QuickTestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {
/// A window registered with the director: every notice, in order.
class QuickNoticeRecorder : public wxEvtHandler
{
public:
    QuickNoticeRecorder()
    {
        Bind(wxEVT_FIRMWARE_UPLOAD, [this](FirmwareUploadEvent& e) {
            uploads.push_back(e.GetId());
            if (e.GetId() == FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED)
                markers.push_back(e.GetParam("marker_uploaded", false).GetBool());
        });
        Bind(wxEVT_FIRMWARE_VERIFY, [this](FirmwareVerifyEvent& e) { verifies.push_back(e.GetId()); });
        Bind(wxEVT_FWUPLOADED, [this](FirmwareUploadedEvent&) { ++uploaded; });
    }
    bool ended() const
    {
        auto last = [](const std::vector<int>& ids, int a, int b) {
            return !ids.empty() && (ids.back() == a || ids.back() == b);
        };
        return last(verifies, FirmwareVerifyEvent::SUCCEEDED, FirmwareVerifyEvent::FAILED) ||
               last(verifies, FirmwareVerifyEvent::DISCONNECTED, FirmwareVerifyEvent::DISCONNECTED) ||
               last(uploads, FirmwareUploadEvent::UPLOADING_PAGES_FAILED,
                    FirmwareUploadEvent::DISCONNECTED) ||
               last(uploads, FirmwareUploadEvent::ERASING_PAGES_FAILED,
                    FirmwareUploadEvent::ERASING_PAGES_FAILED);
    }
    std::vector<int> uploads, verifies;
    /// "marker_uploaded" of every UPLOADING_PAGES_SUCCEEDED, in order.
    std::vector<bool> markers;
    int uploaded = 0;
};

struct QuickBoxes
{
    QuickBoxes()
    {
        previous = FirmwareDirector::SetNotifier([this](const wxString& text, const wxString& caption, long) {
            shown.push_back(caption + ": " + text);
        });
    }
    ~QuickBoxes() { FirmwareDirector::SetNotifier(previous); }
    FirmwareDirector::Notifier previous;
    std::vector<wxString> shown;
};

/// A director whose link failures reach it as the main window's dispatcher hands them on: the link handler
/// (forwarding to the director once it exists), the device on it, the parent and a registered window, the
/// box recorder and the director, built in that order and destroyed in reverse.
struct LinkedDirectorRig
{
    /// A link handler that hands its communication events to `target` once that is set.
    struct ForwardingLink : wxEvtHandler
    {
        ForwardingLink()
        {
            Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) {
                if (target)
                    target->onCommunicationEvent(e);
            });
        }
        FirmwareDirector* target = nullptr;
    };

    LinkedDirectorRig(SimK7Ecu& ecu, bool showDialogs, const std::string& port = std::string())
        : device(port.empty() ? ecu.slavePath() : port, ECUInfo::MODE_MEGATUNE, &link),
          director(&parent, &device)
    {
        link.target = &director;
        director.m_showDialogs = showDialogs;
        director.AddEvtHandler(&window);
    }
    ForwardingLink link;
    QuickEcuController device;
    QuickNoticeRecorder parent, window;
    QuickBoxes boxes;
    FirmwareDirector director;
};

/// The items of an upload of the hex file at `path`, chosen as firmware `version`.
struct QuickItems
{
    explicit QuickItems(const wxString& path, const wxString& version = quickImageVersion)
    {
        firmware.m_type = "firmware";
        firmware.m_name = "Hex file";
        firmware.m_value = path;
        firmware.m_isFile = true;
        firmware.m_version = version;
        items.Add(&firmware);
    }
    FirmwareConfigItem firmware;
    FirmwareConfigItemArray items;
};

/// The ECU's controller with the bootloader of the given boot type.
class QuickBootTypeController : public QuickEcuController
{
public:
    QuickBootTypeController(const std::string& path, int bootType)
        : QuickEcuController(path, ECUInfo::MODE_MEGATUNE)
    {
        m_deviceInfo.m_firmwareInfo.setBootType(bootType);
    }
};

void quickStartEcu(SimK7Ecu& ecu, SimBootloader& boot)
{
    ecu.setBaudRate(115200);
    ecu.setMode(SimK7Ecu::MEGATUNE);
    ecu.setBootloader(&boot);
    ASSERT_TRUE(ecu.startPty());
}

/// The director with its own dialogs on: a shown main window, an ECU with a bootloader of the given
/// options behind a pty, and an image of pages 4, 5 and 6.
struct DialogsOnRig
{
    explicit DialogsOnRig(const SimBootloader::Options& options) : boot(options)
    {
        BitmapCanvasSystemSettings::Init(-1);
        quickStartEcu(ecu, boot);
        device = std::make_unique<QuickEcuController>(ecu.slavePath(), ECUInfo::MODE_MEGATUNE);
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        frame->Show();
    }
    ~DialogsOnRig()
    {
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(frame)) << "the dialogs are gone before the link";
    }

    TempDir dir;
    const std::vector<unsigned> pages = {4, 5, 6};
    const wxString hex = dir.write("quor.hex", quickHexText(pages));
    SimBootloader boot;
    SimK7Ecu ecu;
    std::unique_ptr<QuickEcuController> device;
    wxFrame* frame = nullptr;
    QuickNoticeRecorder window;
    QuickBoxes boxes;
};

/// The director with its dialogs off over an ECU whose bootloader has the given boot type; `flash` is put
/// into the bootloader's flash before the ECU starts.
struct BootTypeRig
{
    BootTypeRig(int bootType, const std::map<unsigned, std::vector<unsigned char>>& flash = {})
        : boot(SimBootloader::Options{})
    {
        for (const auto& page : flash)
            boot.setPage(page.first, page.second);
        quickStartEcu(ecu, boot);
        device = std::make_unique<QuickBootTypeController>(ecu.slavePath(), bootType);
        director = std::make_unique<FirmwareDirector>(&parent, device.get());
        director->m_showDialogs = false;
        director->AddEvtHandler(&window);
    }

    SimBootloader boot;
    SimK7Ecu ecu;
    std::unique_ptr<QuickBootTypeController> device;
    QuickNoticeRecorder parent, window;
    QuickBoxes boxes;
    std::unique_ptr<FirmwareDirector> director;
};
} // namespace

TEST(QuickFirmwareDirector, UploadsThenVerifiesByItselfAndHandsEveryNoticeOn)
{
    for (bool skip : {false, true})
    {
        SCOPED_TRACE(skip ? "uploaded notice skipped" : "uploaded notice posted");
        TempDir dir;
        const std::vector<unsigned> pages = {4, 5, 6};
        const wxString hex = dir.write("quor.hex", quickHexText(pages));
        SimBootloader boot(SimBootloader::Options{});
        SimK7Ecu ecu;
        quickStartEcu(ecu, boot);
        QuickEcuController device(ecu.slavePath(), ECUInfo::MODE_MEGATUNE);
        QuickNoticeRecorder parent, window;
        QuickBoxes boxes;
        FirmwareDirector director(&parent, &device);
        director.m_showDialogs = false;
        director.m_suppressUploadedEvent = skip;
        director.AddEvtHandler(&window);
        QuickItems items(hex);

        director.uploadFirmware(items.items);
        ASSERT_TRUE(runEventLoopUntil([&] { return window.ended(); }, 120000));
        ASSERT_FALSE(window.verifies.empty());
        EXPECT_EQ(window.verifies.back(), FirmwareVerifyEvent::SUCCEEDED) << director.getFailureReason();
        ASSERT_FALSE(window.uploads.empty());
        EXPECT_EQ(window.uploads.back(), FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED);
        EXPECT_EQ(boot.writtenPages(), pages);
        for (unsigned page : pages)
            EXPECT_EQ(boot.page(page), quickPageBytes(page)) << "page " << page;
        // The device runs new firmware: detection starts from scratch (leaving the bootloader, without the
        // reconnection shortcut that would keep the old identity), not the link's resume.
        EXPECT_EQ(device.starts, std::vector<int>{6});
        EXPECT_EQ(device.resumes, 0);
        // The main window heard each transfer start, the image's and then its verification's.
        EXPECT_EQ(parent.uploads, std::vector<int>{FirmwareUploadEvent::UPLOADING_STARTED});
        EXPECT_EQ(parent.verifies, std::vector<int>{FirmwareVerifyEvent::VERIFYING_STARTED});
        // The main window hears of the new firmware unless the caller asked otherwise, and only once.
        runEventLoopUntil([&] { return parent.uploaded > 0; }, skip ? 200 : 20000);
        EXPECT_EQ(parent.uploaded, skip ? 0 : 1);
        EXPECT_EQ(director.m_suppressUploadedEvent, skip) << "the caller's switch is left as it was set";
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_TRUE(director.getFailureReason().empty());
        ASSERT_TRUE(device.idle());
    }
}

TEST(QuickFirmwareDirector, EveryFailureReachesTheRegisteredWindows)
{
    struct Case
    {
        const char* name;
        bool missingFile;
        int disconnectAfterPages;
        int failPage;
        int expectedUpload;
        const char* reason;
        bool bootMode;
    };
    const Case cases[] = {
        {"missing hex file", true, -1, -1, FirmwareUploadEvent::UPLOADING_PAGES_FAILED, "File not found!",
         false},
        {"cable pulled mid-upload", false, 2, -1, FirmwareUploadEvent::DISCONNECTED, "Device disconnected.",
         true},
        {"page refused", false, -1, 6, FirmwareUploadEvent::UPLOADING_PAGES_FAILED, "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString hex = c.missingFile ? dir.path() + "/absent/quor.hex"
                                           : dir.write("quor.hex", quickHexText({4, 5, 6, 7, 8}));
        SimBootloader::Options options;
        options.disconnectAfterPages = c.disconnectAfterPages;
        options.failPage = c.failPage;
        SimBootloader boot(options);
        SimK7Ecu ecu;
        quickStartEcu(ecu, boot);
        // The link's failures reach the director as the main window's dispatcher hands them on.
        LinkedDirectorRig rig(ecu, false);
        QuickEcuController& device = rig.device;
        QuickNoticeRecorder &parent = rig.parent, &window = rig.window;
        QuickBoxes& boxes = rig.boxes;
        FirmwareDirector& director = rig.director;
        QuickItems items(hex);

        director.uploadFirmware(items.items);
        ASSERT_TRUE(runEventLoopUntil([&] { return window.ended(); }, 120000));
        EXPECT_EQ(window.uploads.back(), c.expectedUpload);
        EXPECT_TRUE(std::find(window.uploads.begin(), window.uploads.end(),
                              int(FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED)) == window.uploads.end());
        EXPECT_TRUE(window.verifies.empty());
        EXPECT_FALSE(director.getFailureReason().empty());
        EXPECT_TRUE(director.getFailureReason().Contains(c.reason)) << director.getFailureReason();
        EXPECT_EQ(director.isLeftInBootMode(), c.bootMode);
        EXPECT_EQ(parent.uploaded, 0);
        // Detection starts again so the device is looked for anew; a time-out goes through the device
        // controller, which counts the failed attempts.
        EXPECT_GT(device.resumes + device.timeouts, 0);
        if (c.missingFile)
        {
            // The device never heard a byte: it runs its old firmware.
            ASSERT_FALSE(boxes.shown.empty());
            EXPECT_TRUE(boxes.shown.front().StartsWith("Upload Firmware: File not found!"));
            EXPECT_EQ(ecu.bytesReceived(), 0);
            EXPECT_TRUE(boot.writtenPages().empty());
        }
        else if (c.failPage >= 0)
        {
            EXPECT_EQ(device.timeouts, 1) << "the refused page ends in the client's time-out";
            ASSERT_FALSE(boxes.shown.empty());
            EXPECT_TRUE(boxes.shown.front().StartsWith(
                "Communication Error: Firmware upload was not finished: the ECU did not answer in time"))
                << boxes.shown.front();
            const std::vector<unsigned> written = boot.writtenPages();
            EXPECT_TRUE(std::find(written.begin(), written.end(), unsigned(c.failPage)) == written.end());
        }
        else
        {
            ASSERT_FALSE(boxes.shown.empty());
            EXPECT_TRUE(boxes.shown.front().StartsWith(
                "Communication Error: Firmware upload was not finished: the connection to the ECU was lost"))
                << boxes.shown.front();
        }
        device.idle();
    }
}

TEST(QuickFirmwareDirector, TheReasonKeptForALinkThatEndsAnOperationSaysWhatHappened)
{
    struct Case
    {
        FirmwareDirector::Operation operation;
        int event;
        const char* text;
    };
    const Case cases[] = {
        {FirmwareDirector::OP_PATCH_CHECK, CommunicationEvent::TIMEOUT,
         "Firmware patch check stopped: the ECU did not answer in time."},
        {FirmwareDirector::OP_PATCH_CHECK, CommunicationEvent::PORT_CLOSED,
         "Firmware patch check stopped: the connection to the ECU was lost."},
        {FirmwareDirector::OP_UPLOAD, CommunicationEvent::REMOVE_USB,
         "Firmware upload stopped: the connection to the ECU was lost."},
        {FirmwareDirector::OP_UPLOAD, CommunicationEvent::TIMEOUT,
         "Firmware upload stopped: the ECU did not answer in time."},
        {FirmwareDirector::OP_VERIFY, CommunicationEvent::COMMUNICATION_ERROR,
         "Firmware verify stopped: the link to the ECU reported an error."},
    };
    for (const Case& c : cases)
    {
        const wxString text = FirmwareDirector::linkStopText(c.operation, c.event);
        EXPECT_EQ(text, c.text);
        EXPECT_FALSE(text.Lower().Contains("cancel")) << text;
    }
}

// A patch check the cable is pulled in while the bootloader holds the answer to a page's address or to its
// checksum: the check ends with a notice the windows can act on, and the box says the patch check stopped
// because the connection was lost, not that a firmware verify was cancelled (none ran, and nothing was
// cancelled).
TEST(QuickFirmwareDirector, APatchCheckTheCableIsPulledInSaysWhatEndedIt)
{
    for (const std::string step : {"A", "DCC"})
    {
        SCOPED_TRACE(step);
        SimBootloader boot(SimBootloader::Options{});
        SimK7Ecu ecu;
        quickStartEcu(ecu, boot);
        LinkedDirectorRig rig(ecu, false);
        QuickEcuController& device = rig.device;
        QuickNoticeRecorder& window = rig.window;
        QuickBoxes& boxes = rig.boxes;
        FirmwareDirector& director = rig.director;
        boot.setSilentFrom(step);

        director.checkFirmwarePatches();
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                for (const std::string& command : boot.commands())
                    if (command.rfind(step, 0) == 0)
                        return true;
                return window.ended();
            },
            60000));
        ASSERT_FALSE(window.ended()) << "the check ended before the bootloader held its answer";
        ecu.pullCable();
        ASSERT_TRUE(runEventLoopUntil([&] { return window.ended(); }, 120000));
        EXPECT_NE(window.verifies.back(), FirmwareVerifyEvent::SUCCEEDED);
        ASSERT_EQ(boxes.shown.size(), 1u)
            << wxJoin(wxArrayString(boxes.shown.size(), boxes.shown.data()), '|');
        EXPECT_TRUE(boxes.shown.front().StartsWith(
            "Communication Error: Firmware patch check was not finished: the connection to the ECU was lost"))
            << boxes.shown.front();
        device.idle();
    }
}

namespace {
/// A link on which another ECU answers than the one every operation was given for.
class AnotherEcuAnswers : public QuickEcuController
{
public:
    using QuickEcuController::QuickEcuController;
    bool admitsOperation(const OperationUnit&) override
    {
        ++refusals;
        return false;
    }
    int refusals = 0;
};
} // namespace

// A patch check given for one ECU while another answers is not run: the link tells the user (the box is the
// link's), so the director shows none of its own, leaves the link as it is (no resume, no time-out that would
// make it look for the ECU again) and tells its windows the check ended without a result; nothing reaches the
// ECU's bootloader.
TEST(QuickFirmwareDirector, ACheckTheLinkDoesNotRunForAnotherEcuEndsWithoutABoxOrAResume)
{
    SimBootloader boot(SimBootloader::Options{});
    SimK7Ecu ecu;
    quickStartEcu(ecu, boot);
    AnotherEcuAnswers device(ecu.slavePath(), ECUInfo::MODE_MEGATUNE);
    QuickNoticeRecorder parent, window;
    QuickBoxes boxes;
    FirmwareDirector director(&parent, &device);
    director.m_showDialogs = false;
    director.AddEvtHandler(&window);

    director.checkFirmwarePatches();
    ASSERT_TRUE(runEventLoopUntil([&] { return window.ended(); }, 60000)) << "the check never ended";
    runEventLoopFor(500);
    EXPECT_EQ(window.verifies.back(), FirmwareVerifyEvent::DISCONNECTED);
    EXPECT_GE(device.refusals, 1);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
    EXPECT_EQ(device.resumes, 0);
    EXPECT_EQ(device.timeouts, 0);
    EXPECT_TRUE(boot.commands().empty()) << boot.commands().front();
    EXPECT_EQ(director.getOperation(), FirmwareDirector::OP_NONE);
}

// A pulled USB adapter takes its device file with it, and the client's time-out can reach the director
// before the port's error does: a time-out that comes once the port has gone ends the check as a lost
// device, and only a port still there makes it an ECU that did not answer in time.
TEST(QuickFirmwareDirector, ATimeOutAfterThePortHasGoneEndsTheCheckAsALostDevice)
{
    SimBootloader boot(SimBootloader::Options{});
    SimK7Ecu ecu;
    quickStartEcu(ecu, boot);
    // The program reaches the port through a link of its own, as through a USB adapter's device file.
    TempDir dir;
    const wxString port = dir.file("ttyUSB-k7");
    ASSERT_EQ(symlink(ecu.slavePath().c_str(), port.utf8_str()), 0);
    LinkedDirectorRig rig(ecu, false, port.ToStdString());
    boot.setSilentFrom("A");
    rig.director.checkFirmwarePatches();
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (const std::string& command : boot.commands())
                if (command.rfind("A", 0) == 0)
                    return true;
            return rig.window.ended();
        },
        60000));
    ASSERT_FALSE(rig.window.ended());
    EXPECT_FALSE(rig.director.isPortGone());
    // The port's own error is held back: the time-out comes first.
    rig.link.target = nullptr;
    ASSERT_EQ(unlink(port.utf8_str()), 0);
    EXPECT_TRUE(rig.director.isPortGone());
    CommunicationEvent timedOut(CommunicationEvent::TIMEOUT);
    rig.director.onCommunicationEvent(timedOut);
    ASSERT_TRUE(runEventLoopUntil([&] { return rig.window.ended(); }, 20000));
    EXPECT_EQ(rig.window.verifies.back(), FirmwareVerifyEvent::DISCONNECTED);
    ASSERT_EQ(rig.boxes.shown.size(), 1u)
        << wxJoin(wxArrayString(rig.boxes.shown.size(), rig.boxes.shown.data()), '|');
    EXPECT_TRUE(rig.boxes.shown.front().StartsWith(
        "Communication Error: Firmware patch check was not finished: the connection to the ECU was lost"))
        << rig.boxes.shown.front();
    EXPECT_EQ(rig.director.getFailureReason(), "Device disconnected.");
    rig.device.idle();
}

TEST(QuickFirmwareDirector, TheMarkerWordEraseImageGoesFirstWhereTheBootloaderNeedsIt)
{
    struct Case
    {
        const char* name;
        int bootType;
        bool markerFile;
        std::vector<unsigned> written;
        std::vector<bool> markers;
    };
    const std::vector<Case> cases = {
        {"universal bootloader with its image", ECUInfo::BOOT_UHEX, true, {2, 4, 5, 6}, {true, false}},
        {"a bootloader that needs none", ECUInfo::BOOT_VHEX, true, {4, 5, 6}, {false}},
        {"a bootloader that needs none, no image there", ECUInfo::BOOT_VHEX, false, {4, 5, 6}, {false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        DirHelper::Scope dirs;
        DirHelper::SetPath(DH_CONFIG, dir.file("config"));
        wxFileName::Mkdir(dir.file("config/fw"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        if (c.markerFile)
            for (const char* ext : {"uhex", "chex", "chex2"})
                dir.write(wxString("config/fw/markerword_erase.") + ext, quickHexText({2}, 3));
        EXPECT_EQ(c.bootType == ECUInfo::BOOT_UHEX ? dir.file("config/fw/markerword_erase.uhex") : wxString(),
                  FirmwareDirector::markerImagePath(c.bootType));
        const std::vector<unsigned> pages = {4, 5, 6};
        const wxString hex = dir.write("quor.hex", quickHexText(pages));
        BootTypeRig rig(c.bootType);
        QuickItems items(hex);

        rig.director->uploadFirmware(items.items);
        ASSERT_TRUE(runEventLoopUntil([&] { return rig.window.ended(); }, 120000));
        ASSERT_FALSE(rig.window.verifies.empty());
        EXPECT_EQ(FirmwareVerifyEvent::SUCCEEDED, rig.window.verifies.back())
            << rig.director->getFailureReason();
        EXPECT_EQ(c.written, rig.boot.writtenPages());
        EXPECT_EQ(c.markers, rig.window.markers);
        // Every image transfer starts with its notice to the main window, the marker image's included.
        EXPECT_EQ(std::vector<int>(c.markers.size(), FirmwareUploadEvent::UPLOADING_STARTED),
                  rig.parent.uploads);
        for (unsigned page : pages)
            EXPECT_EQ(quickPageBytes(page), rig.boot.page(page)) << "page " << page;
        EXPECT_TRUE(rig.boxes.shown.empty());
        EXPECT_TRUE(runEventLoopUntil([&] { return rig.parent.uploaded > 0; }, 20000))
            << "the firmware is in once";
        ASSERT_TRUE(rig.device->idle());
    }
}

TEST(QuickFirmwareDirector, WithItsDialogsOnItShowsItsOwnProgressAndResult)
{
    SimBootloader::Options options;
    // Each page takes its time, so the window can be watched while it counts.
    options.pageWriteDelayMs = 300;
    DialogsOnRig rig(options);
    QuickEcuController& device = *rig.device;
    {
        FirmwareDirector director(rig.frame, &device);
        director.AddEvtHandler(&rig.window);
        QuickItems items(rig.hex);

        director.uploadFirmware(items.items);
        bcProgressDialog* progress = director.progressDialog();
        ASSERT_NE(nullptr, progress);
        EXPECT_EQ("ECU ( " + device.getDeviceAsString() + " ) flash upload progress!", progress->GetTitle());
        EXPECT_EQ(3, progress->GetMaxValue());
        EXPECT_FALSE(rig.frame->IsEnabled()) << "the window holds the program while pages travel";
        wxString counted;
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                if (director.progressDialog() != progress)
                    return true;
                counted = progress->GetMessageLabel()->GetLabel(0);
                return counted == "Page index: 1 / 3";
            },
            60000));
        EXPECT_EQ("Page index: 1 / 3", counted);
        ASSERT_TRUE(runEventLoopUntil([&] { return rig.window.ended(); }, 120000));
        EXPECT_EQ(nullptr, director.progressDialog());
        ASSERT_FALSE(rig.window.verifies.empty());
        EXPECT_EQ(FirmwareVerifyEvent::SUCCEEDED, rig.window.verifies.back());
        EXPECT_EQ(
            std::vector<wxString>{"Firmware verify: Firmware verify has been finished\nResult: Firmware is "
                                  "identical."},
            rig.boxes.shown);
        EXPECT_TRUE(runEventLoopUntil([&] { return rig.frame->IsEnabled(); }, 10000))
            << "the program is given back";
        ASSERT_TRUE(device.idle());
    }
}

TEST(QuickFirmwareDirector, WithItsDialogsOnADeviceLostInTheVerifyClosesTheProgressAndSaysSo)
{
    SimBootloader::Options options;
    // Every page is written, then the bootloader answers nothing more: the verify finds no device.
    options.silentAfterPages = 3;
    DialogsOnRig rig(options);
    QuickEcuController& device = *rig.device;
    bool workerFreeAtResume = false;
    device.onResume = [&] { workerFreeAtResume = device.m_commController->hasEnded(); };
    {
        FirmwareDirector director(rig.frame, &device);
        director.AddEvtHandler(&rig.window);
        QuickItems items(rig.hex);
        int uploaded = 0;
        rig.frame->Bind(wxEVT_FWUPLOADED, [&](FirmwareUploadedEvent&) { ++uploaded; });

        director.uploadFirmware(items.items);
        ASSERT_TRUE(runEventLoopUntil([&] { return rig.window.ended(); }, 120000));
        ASSERT_FALSE(rig.window.uploads.empty());
        EXPECT_EQ(rig.window.uploads.back(), FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED);
        ASSERT_FALSE(rig.window.verifies.empty());
        EXPECT_EQ(rig.window.verifies.back(), FirmwareVerifyEvent::DISCONNECTED);
        // The progress window is gone and the program given back; the box tells what happened, not a
        // difference the verify never found.
        EXPECT_EQ(nullptr, director.progressDialog());
        EXPECT_TRUE(runEventLoopUntil([&] { return rig.frame->IsEnabled(); }, 10000));
        // The verify is the upload's own: the box names the upload.
        ASSERT_EQ(rig.boxes.shown.size(), 1u)
            << wxJoin(wxArrayString(rig.boxes.shown.size(), rig.boxes.shown.data()), '|');
        EXPECT_TRUE(rig.boxes.shown.front().StartsWith(
            "Firmware verify: Firmware upload was not finished: the connection to the ECU was lost"))
            << rig.boxes.shown.front();
        EXPECT_TRUE(rig.boxes.shown.front().EndsWith("The firmware could not be verified."))
            << rig.boxes.shown.front();
        EXPECT_EQ(director.getFailureReason(), "Device disconnected.");
        EXPECT_TRUE(director.isLeftInBootMode());
        EXPECT_EQ(director.getOperation(), FirmwareDirector::OP_NONE);
        // The link is resumed, not restarted for new firmware, and only once the verifier (which would go on
        // looking for the lost device) has left the worker: a client replaced in its step is deleted under
        // it.
        ASSERT_TRUE(runEventLoopUntil([&] { return device.resumes > 0; }, 30000));
        EXPECT_TRUE(workerFreeAtResume);
        EXPECT_EQ(uploaded, 0);
        EXPECT_TRUE(device.starts.empty());
        ASSERT_TRUE(device.idle());
    }
}

TEST(QuickFirmwareDirector, AVerifyComparesTheFlashWithTheChosenImageAndSendsNothingWithoutOne)
{
    // The progress window draws with the canvas toolkit's colours.
    BitmapCanvasSystemSettings::Init(-1);
    struct Case
    {
        const char* name;
        bool missingFile;
        bool flashMatches;
        int expected;
        const char* box;
    };
    const Case cases[] = {
        {"identical", false, true, FirmwareVerifyEvent::SUCCEEDED,
         "Firmware verify: Firmware verify has been finished\nResult: Firmware is identical."},
        {"different", false, false, FirmwareVerifyEvent::FAILED,
         "Firmware verify: Firmware verify has been finished.\nResult: Firmware is different."},
        {"missing hex file", true, false, FirmwareVerifyEvent::FAILED, "Verify Firmware: File not found!\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::vector<unsigned> pages = {4, 5, 6};
        const wxString hex =
            c.missingFile ? dir.path() + "/absent/quor.hex" : dir.write("quor.hex", quickHexText(pages));
        SimBootloader boot(SimBootloader::Options{});
        for (unsigned page : pages)
            boot.setPage(page, c.flashMatches ? quickPageBytes(page) : std::vector<unsigned char>(256, 0x11));
        SimK7Ecu ecu;
        quickStartEcu(ecu, boot);
        // The link's failures reach the director as the main window's dispatcher hands them on, so a line
        // that cannot be opened ends the verify instead of leaving it waiting.
        LinkedDirectorRig rig(ecu, true);
        QuickEcuController& device = rig.device;
        QuickNoticeRecorder &parent = rig.parent, &window = rig.window;
        QuickBoxes& boxes = rig.boxes;
        FirmwareDirector& director = rig.director;
        QuickItems items(hex);

        director.verifyFirmware(items.items);
        if (!c.missingFile)
        {
            // With its dialogs on, the verification counts its pages in its own progress window.
            ASSERT_NE(director.progressDialog(), nullptr);
            EXPECT_EQ(director.progressDialog()->GetTitle(),
                      "ECU ( " + device.getDeviceAsString() + " ) flash verify progress!");
        }
        ASSERT_TRUE(runEventLoopUntil([&] { return window.ended(); }, 120000));
        EXPECT_EQ(director.progressDialog(), nullptr);
        EXPECT_EQ(window.verifies.back(), c.expected) << director.getFailureReason();
        EXPECT_TRUE(window.uploads.empty());
        EXPECT_TRUE(boot.writtenPages().empty()) << "a verify writes nothing";
        ASSERT_EQ(1u, boxes.shown.size());
        if (c.missingFile)
            EXPECT_TRUE(boxes.shown[0].StartsWith(c.box)) << boxes.shown[0];
        else
            EXPECT_EQ(boxes.shown[0], c.box);
        // The link resumes whatever the result; a verify on its own put no new firmware on the device, so
        // the main window is not told of one (it would offer a configuration upload).
        EXPECT_TRUE(runEventLoopUntil([&] { return device.resumes > 0; }, 20000));
        runEventLoopFor(300);
        EXPECT_EQ(parent.uploaded, 0);
        EXPECT_TRUE(device.starts.empty());
        if (c.missingFile)
        {
            EXPECT_TRUE(boot.commands().empty()) << "the device never heard a byte";
            EXPECT_TRUE(device.resumedModes.empty()) << "nothing started: the link simply resumes";
            EXPECT_TRUE(parent.verifies.empty());
        }
        else
        {
            // A verification back in the mode the ECU had when it began; the main window heard it start.
            EXPECT_EQ(device.resumedModes, std::vector<int>{ECUInfo::MODE_MEGATUNE});
            EXPECT_EQ(parent.verifies, std::vector<int>{FirmwareVerifyEvent::VERIFYING_STARTED});
        }
        ASSERT_TRUE(device.idle());
    }
}

TEST(QuickFirmwareDirector, AMissingMarkerImageIsLoggedAndTheFirmwareGoesWithoutIt)
{
    for (int bootType : {ECUInfo::BOOT_CHEX, ECUInfo::BOOT_CHEX2, ECUInfo::BOOT_UHEX})
    {
        SCOPED_TRACE(bootType);
        TempDir dir;
        DirHelper::Scope dirs;
        DirHelper::SetPath(DH_CONFIG, dir.file("config"));
        wxFileName::Mkdir(dir.file("config/fw"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        const std::vector<unsigned> pages = {4, 5, 6};
        const wxString hex = dir.write("quor.hex", quickHexText(pages));
        BootTypeRig rig(bootType, {{4, quickPageBytes(40)}});
        QuickItems items(hex);
        LogCapture log;

        rig.director->uploadFirmware(items.items);
        ASSERT_TRUE(runEventLoopUntil([&] { return rig.window.ended(); }, 120000));
        ASSERT_FALSE(rig.window.verifies.empty());
        EXPECT_EQ(FirmwareVerifyEvent::SUCCEEDED, rig.window.verifies.back())
            << rig.director->getFailureReason();
        // Only the firmware travelled, and the flash holds it.
        EXPECT_EQ(pages, rig.boot.writtenPages());
        EXPECT_EQ(std::vector<bool>{false}, rig.window.markers);
        for (unsigned page : pages)
            EXPECT_EQ(quickPageBytes(page), rig.boot.page(page)) << "page " << page;
        EXPECT_EQ(log.count(("Error: hex File does not exist: " + FirmwareDirector::markerImagePath(bootType))
                                .ToStdString()),
                  1);
        EXPECT_TRUE(rig.boxes.shown.empty());
        EXPECT_TRUE(runEventLoopUntil([&] { return rig.parent.uploaded > 0; }, 20000));
        ASSERT_TRUE(rig.device->idle());
    }
}

TEST(QuickFirmwareDirector, APatchOnlyUploadWritesThePatchPagesAloneWithoutErasing)
{
    TempDir dir;
    BootTypeRig rig(ECUInfo::BOOT_UHEX,
                    {{4, quickPageBytes(4)}, {5, quickPageBytes(5)}, {9, quickPageBytes(9)}});
    SimBootloader& boot = rig.boot;
    QuickBootTypeController& device = *rig.device;
    QuickNoticeRecorder& parent = rig.parent;
    QuickNoticeRecorder& window = rig.window;
    QuickBoxes& boxes = rig.boxes;
    FirmwareDirector& director = *rig.director;
    // The universal bootloader reads the patch from its ".uhex" twin; the ".hex" name is what was chosen.
    dir.write("sensor.uhex", quickHexText({5, 7}, 9));
    FirmwareConfigItem patch;
    patch.m_type = "firmware_patch";
    patch.m_name = "Sensor patch";
    patch.m_value = dir.file("sensor.hex");
    patch.m_isFile = true;
    FirmwareConfigItemArray items;
    items.Add(&patch);

    director.uploadFirmwarePatch(items);
    ASSERT_TRUE(runEventLoopUntil([&] { return window.ended(); }, 120000));
    ASSERT_FALSE(window.verifies.empty());
    EXPECT_EQ(window.verifies.back(), FirmwareVerifyEvent::SUCCEEDED) << director.getFailureReason();
    EXPECT_EQ(boot.writtenPages(), (std::vector<unsigned>{5, 7}));
    for (const std::string& command : boot.commands())
        EXPECT_NE(command.substr(0, 1), "e") << "the flash was erased";
    // The firmware's other pages are as they were; the patch pages hold the patch.
    EXPECT_EQ(boot.page(4), quickPageBytes(4));
    EXPECT_EQ(boot.page(9), quickPageBytes(9));
    EXPECT_EQ(boot.page(5), quickPageBytes(5, 9));
    EXPECT_EQ(boot.page(7), quickPageBytes(7, 9));
    // A patch is no new firmware: the link resumes, nothing is detected from scratch or announced.
    EXPECT_TRUE(device.starts.empty());
    EXPECT_EQ(device.resumes, 1);
    runEventLoopFor(200);
    EXPECT_EQ(parent.uploaded, 0);
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_TRUE(device.idle());
}

TEST(QuickFirmwareDirector, PatchFilesOfTheUniversalBootloaderAreReadFromTheirUhexTwin)
{
    const struct
    {
        int bootType;
        const char* chosen;
        const char* read;
    } cases[] = {
        {ECUInfo::BOOT_UHEX, "/p/a.hex", "/p/a.uhex"},
        {ECUInfo::BOOT_UHEX, "/p/a", "/p/a.u"},
        {ECUInfo::BOOT_VHEX, "/p/a.hex", "/p/a.hex"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirmwareDirector::patchFilePath(c.bootType, c.chosen), c.read) << c.chosen;
}

namespace {
/// A client that asks for nothing and never ends, for a worker held in its port.
class IdleClient : public CommunicationControllerClient
{
public:
    void write(unsigned char*, int& length) override { length = 0; }
    void read(unsigned char*, int) override {}
    bool isFinished() override { return false; }
    void finish() override {}
};

/// A connected k7 ECU's link whose worker is held in a read of its port until the test lets it go; the
/// resumes that give the link back are counted.
class HeldEcuLink : public BareDeviceController
{
public:
    HeldEcuLink() : m_port(shared, 115200), m_worker(nullptr, nullptr, &m_port)
    {
        m_commBase = &m_port;
        m_commController = &m_worker;
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.setDeviceMode(ECUInfo::MODE_MEGATUNE);
        registerClient(new IdleClient, OperationUnit::linksOwn());
        m_worker.start(50);
    }
    ~HeldEcuLink() override
    {
        release();
        m_worker.stop();
        runEventLoopUntil([&] { return m_worker.hasEnded(); }, 60000);
        registerClient(nullptr, OperationUnit::linksOwn());
        deleteRetiredClients();
        m_commController = nullptr;
        m_commBase = nullptr;
    }
    void resume(int) override { ++resumes; }
    bool reading()
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        return shared.reading > 0;
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        shared.hold = false;
        shared.changed.notify_all();
    }
    /// Waits, without the window thread's loop, until the worker has let go of its pass.
    bool awaitWorkerEnd()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!m_worker.hasEnded() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_worker.hasEnded();
    }

    quor_test::HeldReadPort::Shared shared;
    int resumes = 0;

private:
    quor_test::HeldReadPort m_port;
    CommunicationController2 m_worker;
};
} // namespace

// An operation aborted while it still waited for the link's worker to let go (a patch check cancelled in its
// first moments) leaves the resume to the worker's end; a director gone before that end came (its wizard
// closed at once) still gives the link back, as nothing of the operation ran on it to do so.
TEST(QuickFirmwareDirector, ADirectorGoneWhileItsAbortWaitsForTheLinksWorkerGivesTheLinkBack)
{
    HeldEcuLink link;
    ASSERT_TRUE(runEventLoopUntil([&] { return link.reading(); }, 60000));
    QuickNoticeRecorder parent;
    auto director = std::make_unique<FirmwareDirector>(&parent, &link);
    director->m_showDialogs = false;
    director->checkFirmwarePatches();
    director->abort();
    EXPECT_EQ(link.resumes, 0) << "given back while the worker still ran the client before";
    link.release();
    ASSERT_TRUE(link.awaitWorkerEnd());
    // The director's look at the worker, a timer of the window thread, has not come yet.
    director.reset();
    EXPECT_EQ(link.resumes, 1) << "the link stays lent to an operation that is gone";
    runEventLoopUntil([] { return !wxTheApp->HasPendingEvents(); }, 10000);
    EXPECT_EQ(link.resumes, 1);
}
