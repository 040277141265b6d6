// The guided upgrade from end to end under Xvfb: the firmware service on the local test server, the device
// link over a pty to the simulated k7 ECU and its bootloader. The user's choice reaches the service, the
// package is unpacked, the ECU switched to boot mode only then, the image written and verified, and Finish
// tells the main window once and restarts detection. Variants: the service down (a saved list and package
// opened instead), boot mode refused and tried again, a flash the verification finds different, and the ECU
// starting the new firmware afterwards.
#include "wizards/guided/FirmwareUpgradeWizard.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "comm/device/DeviceModeSelectorHelper.h"
#include "comm/device/FirmwareFetchers.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "common/DeviceEvents.h"
#include "common/GeneralEvent.h"
#include "common/ZipJobs.h"
#include "common/ui/ModalQueue.h"
#include "config/ErrorPresenter.h"
#include "config/SerialConfig.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ShownLabel.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"
#include "tests/support/WindowDeletion.h"
#include "web/HttpClient.h"
#include "web/WebHelper.h"
#include "wizards/guided/FUWDownloadFirmwareListPage.h"
#include "wizards/guided/FUWDownloadFirmwarePage.h"
#include "wizards/guided/FUWSelectFirmwarePage.h"
#include "wizards/guided/FUWUploadFirmwarePage.h"
#include "wizards/guided/FirmwareAndPatchSelectorPanel.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {
/// The device controller's base over the ECU's pty; what the wizard asks of the link is recorded.
class GuidedEcuLink : public PtyWorkerLink
{
public:
    // Generous: the machine may be loaded, and a slow answer is no fault of the wizard.
    explicit GuidedEcuLink(const std::string& path) : PtyWorkerLink(path, ECUInfo::MODE_MEGATUNE, 3000)
    {
        // Set by hand, because start() below only records its flags and so finds out nothing about
        // the device.
        m_deviceInfo.m_firmwareInfo.setBootType(ECUInfo::BOOT_VHEX);
    }
    // The overrides note the call and do nothing else. The pty is thus left to the steps the test
    // runs, and the tests can tell a restart of detection (starts) from a mere continuation
    // (resumes).
    void start(int flags) override { starts.push_back(flags); }
    void stop(int flags) override { stops.push_back(flags); }
    void resume(int) override { ++resumes; }

    std::vector<int> starts;
    std::vector<int> stops;
    int resumes = 0;
};

class GuidedEndMainWindow : public wxFrame
{
public:
    GuidedEndMainWindow() : wxFrame(nullptr, wxID_ANY, "main")
    {
        // A counter rather than a flag, so that a second event for the same upload would be
        // noticed.
        Bind(wxEVT_FWUPLOADED, [this](FirmwareUploadedEvent&) { ++uploaded; });
    }
    int uploaded = 0;
};

/// One Intel HEX data record of 16 bytes at a 16-bit address.
std::string guidedEndRecord(unsigned address, const unsigned char* bytes)
{
    // A record takes 44 characters: 9 for the head, 32 for the data, 2 for the checksum and the
    // line end. The buffer leaves ample room for the closing null.
    char line[80];
    // The checksum covers the length, both address bytes and the data; the record type is 0 and
    // adds nothing. For address 0x0400 the sum starts at 16 + 4 + 0 = 20.
    unsigned sum = 16 + (address >> 8) + (address & 0xFF);
    int n = std::snprintf(line, sizeof line, ":10%04X00", address & 0xFFFF);
    for (unsigned i = 0; i < 16; ++i)
    {
        sum += bytes[i];
        n += std::snprintf(line + n, sizeof line - n, "%02X", bytes[i]);
    }
    // The two's complement of the low byte of the sum. The first record of page 4 holds 28 to 43,
    // which sum to 568; with the 20 of the head that is 588, or 0x24C, so the checksum is 0x100 -
    // 0x4C = 0xB4. The outer mask turns 0x100 into 00 when the low byte is zero, which would
    // otherwise print three digits.
    std::snprintf(line + n, sizeof line - n, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return line;
}

/// Intel HEX of whole 256-byte pages, each byte page * 7 + offset, and after the last of them the identity
/// page, the banner the firmware answers with naming `identity` as its version (none when empty).
std::string guidedEndHex(const std::vector<unsigned>& pages, const std::string& identity = "1.2.31")
{
    std::string text;
    // Sixteen records a page, in the order given. Page 5 covers 0x0500 to 0x05FF and starts with
    // the byte 35, so neighbouring pages differ and a page written to the wrong place shows.
    for (unsigned page : pages)
        for (unsigned at = 0; at < 256; at += 16)
        {
            unsigned char bytes[16];
            for (unsigned i = 0; i < 16; ++i)
                bytes[i] = static_cast<unsigned char>((page * 7 + at + i) & 0xFF);
            text += guidedEndRecord(page * 256 + at, bytes);
        }
    if (!identity.empty())
    {
        std::string banner = "QUOR Tarvel k7 v" + identity;
        // Padded with nulls to exactly two records. The text before the version has 16 characters,
        // so a version longer than 16 would be cut here.
        banner.resize(32, '\0');
        // The banner goes to the page behind the last one listed, page 7 for {4, 5, 6}. The list
        // must therefore not be empty when an identity is given, and its last page has to be the
        // highest, or the banner would overlap image data.
        for (unsigned at = 0; at < 32; at += 16)
            text += guidedEndRecord((pages.back() + 1) * 256 + at,
                                    reinterpret_cast<const unsigned char*>(banner.data() + at));
    }
    return text + ":00000001FF\n";
}

// Returns the bytes of an archive holding the given name and content pairs. It goes through the
// fixed name package.zip in `temp`, so a test must not keep a file of its own under that name.
std::string guidedEndZip(const TempDir& temp, const std::vector<std::pair<wxString, std::string>>& entries)
{
    const wxString path = temp.file("package.zip");
    ZipArchiveWriter writer(path);
    for (const auto& entry : entries)
    {
        wxZipDataEntryString source(wxString::FromUTF8(entry.second), entry.first);
        writer.AddEntry(source, 4096, nullptr);
    }
    // A zip keeps its directory of entries at the end, so the archive has to be closed before its
    // bytes are read back.
    writer.Close();
    return TempDir::read(path);
}

// 1.2.31 is the higher version by number but the lower one as text, and it stands second, so a
// selection by text order or by first place would pick the wrong one. It alone carries the table
// flag, which the request has to pass on.
const char* const GUIDED_END_LIST =
    R"({"firmwares":[{"version":"1.2.9"},{"version":"1.2.31","my_make.16x14":true}],)"
    R"("matfactors":["airXfactor_2252_256_Celsius"],"coolants":["cltfactor_2252_256_Celsius"]})";

/// The address of a firmware service that is not there: nothing listens on the discard port of this machine.
const char* const GUIDED_END_NO_SERVICE = "https://127.0.0.1:9/fwsvc";

// One simulated world for a test: the web server, the settings, the ECU with its bootloader, and
// the wizard on a link between them. A test puts the list and package on the server first, then
// walks the pages with next(), waiting for each page's outcome before the next press. The pages
// are 0 welcome, 1 list, 2 selection, 3 download and 4 upload.
struct GuidedEndFixture
{
    explicit GuidedEndFixture(SimBootloader::Options bootOptions = SimBootloader::Options{},
                              bool serviceDown = false)
        : settings(server.caFile()), boot(bootOptions)
    {
        BitmapCanvasSystemSettings::Init(-1);
        // folder() ends in a slash, which BeforeLast() takes off. The tests later expect the
        // unpacked package below this folder.
        DirHelper::SetPath(DH_WEBCACHE, settings.folder().BeforeLast('/'));
        const std::string service = serviceDown ? std::string(GUIDED_END_NO_SERVICE)
                                                : std::string(server.secureBase().utf8_str()) + "/fwsvc";
        // Written before the wizard exists, so it finds a service address from the start. Two
        // tests replace the file afterwards, before the list page is opened.
        settings.writeConfigFile("k7update.ini", "firmware=" + service + "\n");
        ecu.setBaudRate(115200);
        ecu.setMode(SimK7Ecu::MEGATUNE);
        ecu.setBootloader(&boot);
        // A constructor cannot use the ASSERT macros, which return from the function, so the
        // result is kept for the test body to check.
        ecuStarted = ecu.startPty();
        // The slave path is asked for once the pty has been started, so the link comes after
        // startPty().
        link = std::make_unique<GuidedEcuLink>(ecu.slavePath());
        frame = new GuidedEndMainWindow();
        wizard = new FirmwareUpgradeWizard(frame, link.get());
        // The weak reference becomes null when the window is destroyed, which is how the
        // destructor learns whether `wizard` may still be used.
        wizardAlive = wizard;
        wizard->Show();
    }
    // The windows go here in the body, before the members are destroyed, because the wizard holds
    // a bare pointer to the link. The wizard goes before the frame that is its parent.
    ~GuidedEndFixture()
    {
        // A modeless wizard destroys itself once finished or cancelled.
        if (wizardAlive)
            EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(wizard)) << "the wizard is gone before the link";
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(frame));
    }
    wxButton* button(int id) const { return dynamic_cast<wxButton*>(wizard->FindWindow(id)); }
    // Null when the page at that index is of another type, so a changed page order shows up as a
    // failed comparison or a null page instead of a wrong cast.
    template <typename Page> Page* page(unsigned index) const
    {
        return dynamic_cast<Page*>(wizard->GetPage(index));
    }
    // True as soon as one of the texts is shown, false after 60 seconds. It does not say which
    // text it was: a caller that also lists failure texts, to end early on them, has to check the
    // label afterwards.
    bool waitFor(wxWindow* window, std::initializer_list<const char*> texts)
    {
        return runEventLoopUntil(
            [&] {
                for (const char* text : texts)
                    if (showsLabel(window, text))
                        return true;
                return false;
            },
            60000);
    }
    /// The user presses Next (or "Try again") on the current page.
    void next()
    {
        // The event goes straight to the button's handler without a mouse click, so a press that
        // works does not prove that the button was enabled. The tests check IsEnabled() separately
        // where it matters.
        wxCommandEvent press(wxEVT_BUTTON, wxID_FORWARD);
        // wxWizard tells Next from Back by the object of the event, so the button has to be set on
        // it.
        press.SetEventObject(button(wxID_FORWARD));
        button(wxID_FORWARD)->GetEventHandler()->ProcessEvent(press);
    }
    /// On the selection page: both patches chosen by their buttons; false when the page is not there.
    bool choosePatches()
    {
        auto* selectPage = page<FUWSelectFirmwarePage>(2);
        if (wizard->GetCurrentPage() != selectPage || !selectPage->selector())
            return false;
        for (PatchManager* kind :
             {selectPage->selector()->airPatchMgr(), selectPage->selector()->cltPatchMgr()})
        {
            // SetValue() changes the button without sending an event, so the click the panel would
            // get from a user is sent by hand.
            kind->patchButton()->SetValue(true);
            wxCommandEvent click(wxEVT_RADIOBUTTON, kind->patchButton()->GetId());
            kind->patchButton()->GetEventHandler()->ProcessEvent(click);
        }
        return true;
    }
    /// Drives the wizard from the welcome page to the upload page with 1.2.31 and both patches chosen;
    /// the upload page, or null when a page on the way did not end as it should.
    FUWUploadFirmwarePage* runToUpload()
    {
        // The list and the package must already be on the server. Both are asked for on the way.
        wizard->ShowPage(wizard->GetPage(0));
        next();
        // The success text alone is waited for, so a failed list uses up the full 60 seconds
        // before null is returned.
        if (!waitFor(wizard->GetPage(1), {"Checking firmware list succeeded."}))
            return nullptr;
        next();
        if (!choosePatches())
            return nullptr;
        next();
        auto* downloadPage = page<FUWDownloadFirmwarePage>(3);
        // The download page can end in three ways: ready, a failed switch to boot mode, or the
        // panel for opening a package by hand. Waiting for all three ends the wait early on a
        // failure, and the isReady() behind it then lets just the good one through.
        if (!runEventLoopUntil(
                [&] {
                    return downloadPage->isReady() || showsLabel(downloadPage, "Comm error.") ||
                           downloadPage->manualPanel()->IsShown();
                },
                60000) ||
            !downloadPage->isReady())
            return nullptr;
        next();
        return wizard->GetCurrentPage() == wizard->GetPage(4) ? page<FUWUploadFirmwarePage>(4) : nullptr;
    }
    std::string serverLog()
    {
        // The server's own record of the requests it got. The tests use it to show what the wizard
        // asked for, and also that it did not ask at all.
        HttpClient reader;
        URLDesc desc;
        desc.m_host = server.base() + "/_log";
        return reader.get(desc).body;
    }

    // The order of these members matters. The settings take the server's certificate file, the ECU
    // is given a pointer to `boot`, and the link is opened on the ECU's pty. As members are
    // destroyed in reverse, the link goes before the ECU, and the ECU before its bootloader.
    WebTestServer server;
    WebTestSettings settings;
    SimBootloader boot;
    SimK7Ecu ecu;
    bool ecuStarted = false;
    std::unique_ptr<GuidedEcuLink> link;
    // Not owned by a smart pointer: wxWidgets windows delete themselves after Destroy(), which the
    // destructor asks for and waits on.
    GuidedEndMainWindow* frame = nullptr;
    FirmwareUpgradeWizard* wizard = nullptr;
    wxWeakRef<FirmwareUpgradeWizard> wizardAlive;
};
} // namespace

TEST(GuidedEndToEnd, ChosenFirmwareWithBothPatchesIsUnpackedUploadedAndVerified)
{
    GuidedEndFixture f;
    ASSERT_TRUE(f.server.ok());
    ASSERT_TRUE(f.ecuStarted);
    const std::vector<unsigned> pages = {4, 5, 6};
    TempDir temp;
    // Both files have to be in place before the wizard reaches the page that asks for them.
    f.server.writeWorkFile("fwsvc-list.json", GUIDED_END_LIST);
    f.server.writeWorkFile("fwsvc-1.2.31.zip", guidedEndZip(temp, {{"quor.hex", guidedEndHex(pages)}}));

    ASSERT_TRUE(f.wizard->ShowPage(f.wizard->GetPage(0)));
    f.next();
    auto* listPage = f.page<FUWDownloadFirmwareListPage>(1);
    // The failure texts are listed to end the wait early; the assertion after it then says which
    // outcome it was.
    ASSERT_TRUE(f.waitFor(listPage, {"Checking firmware list succeeded.", "No firmware is available.",
                                     "Downloading list of available firmwares failed."}));
    ASSERT_TRUE(showsLabel(listPage, "Checking firmware list succeeded."));

    f.next();
    auto* selectPage = f.page<FUWSelectFirmwarePage>(2);
    ASSERT_EQ(selectPage, f.wizard->GetCurrentPage());
    FirmwareAndPatchSelectorPanel* selector = selectPage->selector();
    ASSERT_NE(nullptr, selector);
    // The test picks no version itself: the panel is expected to have preselected the newest one.
    EXPECT_EQ("1.2.31", selector->versionCombo()->GetValue());
    for (PatchManager* kind : {selector->airPatchMgr(), selector->cltPatchMgr()})
    {
        kind->patchButton()->SetValue(true);
        wxCommandEvent click(wxEVT_RADIOBUTTON, kind->patchButton()->GetId());
        kind->patchButton()->GetEventHandler()->ProcessEvent(click);
    }
    EXPECT_EQ(SimK7Ecu::MEGATUNE, f.ecu.mode()) << "nothing touches the ECU before the image is ready";

    f.next();
    auto* downloadPage = f.page<FUWDownloadFirmwarePage>(3);
    ASSERT_EQ(downloadPage, f.wizard->GetCurrentPage());
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return downloadPage->isReady() || showsLabel(downloadPage, "Comm error.") ||
                   downloadPage->manualPanel()->IsShown();
        },
        60000));
    ASSERT_TRUE(downloadPage->isReady());
    // isReady() covers both steps of the page, the unpacked image and the finished switch, so the
    // ECU must be in boot mode by now.
    EXPECT_EQ(SimK7Ecu::BOOT, f.ecu.mode());
    EXPECT_EQ(f.settings.folder() + "k7_firmware_1.2.31/quor.hex", f.wizard->firmwareFile());
    const std::string log = f.serverLog();
    const size_t request = log.find("cmd=gethex");
    ASSERT_NE(std::string::npos, request) << log;
    // Cut down to the one request line, so that a matching text in another request cannot satisfy
    // the checks. If no line end follows, the length is simply too large and substr() stops at the
    // end of the log.
    const std::string line = log.substr(request, log.find('\n', request) - request);
    for (const char* part : {"version=1.2.31", "is16=1", "matfactors=airXfactor_2252_256_Celsius",
                             "coolants=cltfactor_2252_256_Celsius"})
        EXPECT_NE(std::string::npos, line.find(part)) << part << " in " << line;

    f.next();
    auto* uploadPage = f.page<FUWUploadFirmwarePage>(4);
    ASSERT_EQ(uploadPage, f.wizard->GetCurrentPage());
    ASSERT_TRUE(runEventLoopUntil([&] { return uploadPage->hasEnded(); }, 90000));
    EXPECT_EQ("Upload firmware succeeded.", uploadPage->statusLine()->GetLabel());
    EXPECT_TRUE(f.wizard->firmwareUploaded());
    const std::vector<unsigned> written = f.boot.writtenPages();
    for (unsigned page : pages)
    {
        EXPECT_NE(written.end(), std::find(written.begin(), written.end(), page)) << "page " << page;
        std::vector<unsigned char> expected(256);
        // The same formula as in guidedEndHex(), cut to a byte. Page 6 starts at 42 and wraps to 0
        // at offset 214.
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = static_cast<unsigned char>(page * 7 + i);
        EXPECT_EQ(expected, f.boot.page(page)) << "page " << page;
    }
    // The forward button is now Finish. Going back is closed, since the flash has already been
    // rewritten.
    EXPECT_TRUE(f.button(wxID_FORWARD)->IsEnabled());
    EXPECT_FALSE(f.button(wxID_BACKWARD)->IsEnabled());

    // Finish is played by the event itself rather than by a press of the button.
    wxWizardEvent finished(wxEVT_WIZARD_FINISHED, f.wizard->GetId(), true, uploadPage);
    f.wizard->GetEventHandler()->ProcessEvent(finished);
    ASSERT_TRUE(runEventLoopUntil([&] { return f.frame->uploaded > 0; }, 10000));
    // One more turn of the event loop after the first event, so that a second one still waiting
    // would be counted before the comparison with 1.
    runEventLoopFor(0);
    EXPECT_EQ(1, f.frame->uploaded);
    // Exactly one start and no resume: after a success detection begins anew instead of going on
    // with what it knew of the old firmware.
    EXPECT_EQ(std::vector<int>{6}, f.link->starts);
    EXPECT_EQ(0, f.link->resumes);
}

TEST(GuidedEndToEnd, APackageWithoutAnImageNeverSwitchesTheEcu)
{
    GuidedEndFixture f;
    ASSERT_TRUE(f.server.ok());
    ASSERT_TRUE(f.ecuStarted);
    TempDir temp;
    f.server.writeWorkFile("fwsvc-list.json", GUIDED_END_LIST);
    // A sound archive without the image, so the refusal comes from its content. The other file is
    // no archive at all and is used for the second half of the test.
    f.server.writeWorkFile("fwsvc-1.2.31.zip", guidedEndZip(temp, {{"readme.txt", "no image here"}}));
    f.server.writeWorkFile("fwsvc-1.2.9.zip", "this is not a zip archive");

    f.wizard->ShowPage(f.wizard->GetPage(0));
    f.next();
    ASSERT_TRUE(f.waitFor(f.wizard->GetPage(1), {"Checking firmware list succeeded."}));
    f.next();
    // The selection page is left without choosing patches. The download page opens all the same,
    // as the next assertion requires.
    f.next();
    auto* downloadPage = f.page<FUWDownloadFirmwarePage>(3);
    ASSERT_EQ(downloadPage, f.wizard->GetCurrentPage());
    ASSERT_TRUE(f.waitFor(downloadPage, {"The firmware package cannot be used."}));
    EXPECT_TRUE(downloadPage->stateLine()->GetLabel().Contains("quor.hex"))
        << downloadPage->stateLine()->GetLabel();
    EXPECT_TRUE(downloadPage->manualPanel()->IsShown());
    EXPECT_FALSE(f.button(wxID_FORWARD)->IsEnabled());
    EXPECT_TRUE(f.wizard->firmwareFile().empty());
    EXPECT_FALSE(downloadPage->isReady());
    EXPECT_EQ(SimK7Ecu::MEGATUNE, f.ecu.mode());
    // Stronger than the mode check: not a single command reached the bootloader, so there was no
    // attempt that failed or was undone.
    EXPECT_TRUE(f.boot.commands().empty());

    // A non-zip opened from disk is refused the same way.
    downloadPage->setFileChooser([&](wxWindow*) { return f.server.workFile("fwsvc-1.2.9.zip"); });
    wxCommandEvent open(wxEVT_BUTTON, idBrowseButtonFP);
    downloadPage->GetEventHandler()->ProcessEvent(open);
    EXPECT_TRUE(showsLabel(downloadPage, "The firmware package cannot be used."));
    EXPECT_TRUE(downloadPage->stateLine()->GetLabel().Contains("not a zip"))
        << downloadPage->stateLine()->GetLabel();
    // The second refusal must not leave the page ready or touch the ECU either; the wizard stays
    // where the user can open another file.
    EXPECT_FALSE(downloadPage->isReady());
    EXPECT_EQ(SimK7Ecu::MEGATUNE, f.ecu.mode());

    wxWizardEvent cancel(wxEVT_WIZARD_CANCEL, f.wizard->GetId(), true, downloadPage);
    // Sent to the page, from where a wizard event travels up to its parent, the wizard. Cancelling
    // continues detection once, as nothing on the device has changed.
    downloadPage->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_EQ(1, f.link->resumes);
}

namespace {
/// The image with the checksum of its `index`-th line (from 0) changed.
std::string guidedEndBadRecord(std::string hex, size_t index)
{
    // Skips `index` line ends, so 20 leads to the line that an error message counting from 1 calls
    // 21.
    size_t at = 0;
    for (size_t i = 0; i < index; ++i)
        at = hex.find('\n', at) + 1;
    const size_t end = hex.find('\n', at);
    // Changes the last checksum digit to one that surely differs: 0 becomes 1, anything else
    // becomes 0. The data stay correct, so only a check of the checksum can notice.
    hex[end - 1] = hex[end - 1] == '0' ? '1' : '0';
    return hex;
}

/// Where the `index`-th line (from 0) of the image starts.
size_t guidedEndLineStart(const std::string& hex, size_t index)
{
    size_t at = 0;
    // The index must lie within the image. Past the last line find() returns npos, and adding 1
    // wraps that to 0, the start of the text.
    for (size_t i = 0; i < index; ++i)
        at = hex.find('\n', at) + 1;
    return at;
}

/// The image with one more record behind an extended linear address: 16 bytes at 0x1F800, page 504, the
/// first page beyond the k7's application flash.
std::string guidedEndOutsideFlash(std::string hex)
{
    const unsigned char bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Inserted before the end-of-file record, because a reader stops there. The first line sets
    // the upper address to 0x0001, so 0x10000 + 0xF800 gives 0x1F800, and divided by 256 that is
    // page 504. Both records have correct checksums, so the address is the one thing wrong.
    hex.insert(hex.rfind(":00000001FF"), ":020000040001F9\n" + guidedEndRecord(0xF800, bytes));
    return hex;
}
} // namespace

TEST(GuidedEndToEnd, AnImageThatFailsItsCheckIsRefusedBeforeTheEcuIsTouched)
{
    const std::vector<unsigned> pages = {4, 5, 6};
    const struct
    {
        const char* name;
        std::string hex;
        const char* reason;
    } cases[] = {
        {"one bad record", guidedEndBadRecord(guidedEndHex(pages), 20), "bad record checksum in line 21"},
        {"an address outside the flash", guidedEndOutsideFlash(guidedEndHex(pages)),
         "does not fit the device's flash"},
        {"another firmware", guidedEndHex(pages, "1.2.9"), "is firmware 1.2.9, not the chosen 1.2.31"},
        {"no identity", guidedEndHex(pages, ""), "carries no firmware identity"},
        {"a damaged start code",
         guidedEndHex(pages).replace(guidedEndLineStart(guidedEndHex(pages), 7), 1, ";"),
         "not a record (no \":\" start code) in line 8"},
        {"no end-of-file record", guidedEndHex(pages).substr(0, guidedEndHex(pages).rfind(":00000001FF")),
         "has no end-of-file record"},
        {"cut at a line end", guidedEndHex(pages).substr(0, guidedEndLineStart(guidedEndHex(pages), 30)),
         "has no end-of-file record"},
        {"a page missing",
         guidedEndHex(pages).erase(guidedEndLineStart(guidedEndHex(pages), 16),
                                   guidedEndLineStart(guidedEndHex(pages), 32) -
                                       guidedEndLineStart(guidedEndHex(pages), 16)),
         "the flash from 00500 to 005FF (page 5) is missing"},
    };
    // A new fixture for each case, so no ECU mode, unpacked file or bootloader command is carried
    // over from the one before.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GuidedEndFixture f;
        ASSERT_TRUE(f.server.ok());
        ASSERT_TRUE(f.ecuStarted);
        const std::vector<unsigned char> before(256, 0x55);
        // Page 4 belongs to the image and would start with 28 there, so erasing it or writing it
        // would both change the 0x55 filling.
        f.boot.setPage(4, before);
        TempDir temp;
        f.server.writeWorkFile("fwsvc-list.json", GUIDED_END_LIST);
        f.server.writeWorkFile("fwsvc-1.2.31.zip", guidedEndZip(temp, {{"quor.hex", c.hex}}));

        f.wizard->ShowPage(f.wizard->GetPage(0));
        f.next();
        ASSERT_TRUE(f.waitFor(f.wizard->GetPage(1), {"Checking firmware list succeeded."}));
        f.next();
        ASSERT_TRUE(f.choosePatches());
        f.next();
        auto* downloadPage = f.page<FUWDownloadFirmwarePage>(3);
        ASSERT_EQ(downloadPage, f.wizard->GetCurrentPage());
        // The second text is the one of an accepted image. Listing it makes a wrongly accepted
        // image fail at once in the check below instead of after the full wait.
        ASSERT_TRUE(
            f.waitFor(downloadPage, {"The firmware package cannot be used.", "Click Next to continue"}));
        EXPECT_TRUE(showsLabel(downloadPage, "The firmware package cannot be used."));
        EXPECT_TRUE(downloadPage->stateLine()->GetLabel().Contains(c.reason))
            << downloadPage->stateLine()->GetLabel();
        EXPECT_FALSE(downloadPage->isReady());
        EXPECT_FALSE(f.button(wxID_FORWARD)->IsEnabled());
        EXPECT_TRUE(f.wizard->firmwareFile().empty());
        // The ECU still runs its firmware; its bootloader heard nothing and its flash is as it was.
        EXPECT_EQ(SimK7Ecu::MEGATUNE, f.ecu.mode());
        EXPECT_TRUE(f.boot.commands().empty());
        EXPECT_EQ(before, f.boot.page(4));
    }
}

TEST(GuidedEndToEnd, AnImageChangedAfterItsCheckIsRefusedBeforeAnythingIsErased)
{
    GuidedEndFixture f;
    ASSERT_TRUE(f.server.ok());
    ASSERT_TRUE(f.ecuStarted);
    const std::vector<unsigned char> before(256, 0x55);
    // A known filling in a page the image covers, compared again at the end to show that the flash
    // was left alone.
    f.boot.setPage(4, before);
    TempDir temp;
    f.server.writeWorkFile("fwsvc-list.json", GUIDED_END_LIST);
    f.server.writeWorkFile("fwsvc-1.2.31.zip", guidedEndZip(temp, {{"quor.hex", guidedEndHex({4, 5, 6})}}));

    f.wizard->ShowPage(f.wizard->GetPage(0));
    f.next();
    ASSERT_TRUE(f.waitFor(f.wizard->GetPage(1), {"Checking firmware list succeeded."}));
    f.next();
    ASSERT_TRUE(f.choosePatches());
    f.next();
    auto* downloadPage = f.page<FUWDownloadFirmwarePage>(3);
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return downloadPage->isReady() || showsLabel(downloadPage, "Comm error.") ||
                   downloadPage->manualPanel()->IsShown();
        },
        60000));
    // The image has passed its check and the ECU is in boot mode, so what follows can be stopped
    // only by a second check on the upload page.
    ASSERT_TRUE(downloadPage->isReady());
    ASSERT_EQ(SimK7Ecu::BOOT, f.ecu.mode());
    // Between the two pages the image on disk becomes another firmware's.
    temp.write("other.hex", guidedEndHex({4, 5, 6}, "1.2.9"));
    // The replacement is a correct image with the same pages and differs in its version alone, so
    // neither checksums nor the page range can give it away. The last argument lets the copy
    // overwrite the checked file.
    ASSERT_TRUE(wxCopyFile(temp.file("other.hex"), f.wizard->firmwareFile(), true));

    f.next();
    auto* uploadPage = f.page<FUWUploadFirmwarePage>(4);
    ASSERT_EQ(uploadPage, f.wizard->GetCurrentPage());
    ASSERT_TRUE(runEventLoopUntil([&] { return uploadPage->hasEnded(); }, 60000));
    EXPECT_EQ("Upload firmware failed.", uploadPage->statusLine()->GetLabel());
    EXPECT_TRUE(uploadPage->reasonLine()->GetLabel().Contains("is firmware 1.2.9, not the chosen 1.2.31"))
        << uploadPage->reasonLine()->GetLabel();
    EXPECT_FALSE(f.wizard->firmwareUploaded());
    const std::vector<std::string> commands = f.boot.commands();
    // Other commands may have been sent, as the ECU is already in boot mode. What must be absent
    // is "e" and any written page.
    EXPECT_EQ(commands.end(), std::find(commands.begin(), commands.end(), "e"));
    EXPECT_TRUE(f.boot.writtenPages().empty());
    EXPECT_EQ(before, f.boot.page(4));
}

namespace {
/// Records the boxes the program shows.
struct GuidedEndPresenter : public ErrorPresenterIF
{
    // The caption and the text are joined with a bar, so one string can be searched for both. The
    // origin has to be read during the call, while the box is being raised; it is stored at the
    // same index as its box.
    void showError(const wxString& caption, const wxString& text) override
    {
        boxes.push_back(caption + "|" + text);
        raisedBy.push_back(ModalQueue::Origin());
    }
    void userLog(int, const wxString&) override {}
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> boxes;
    /// The window each box was raised from: the program's boxes wait behind an open modal dialog unless
    /// they come from within it.
    std::vector<wxWindow*> raisedBy;
};
} // namespace

TEST(GuidedEndToEnd, AFirmwareServiceOverPlainHttpIsRefusedWithTheSettingToChange)
{
    GuidedEndFixture f;
    ASSERT_TRUE(f.server.ok());
    // Declared after the fixture, so the former presenter is back in place before the windows are
    // destroyed.
    GuidedEndPresenter presenter;
    ErrorPresenter::Scoped installed(presenter);
    const std::string service = std::string(f.server.base().utf8_str()) + "/fwsvc";
    // Replaces the https address the fixture wrote. The wizard is already built, so the test
    // relies on the address being read when the list is fetched.
    f.settings.writeConfigFile("k7update.ini", "firmware=" + service + "\n");
    // The list is there and could be served, so a failure on this page comes from refusing the
    // address and not from a missing file.
    f.server.writeWorkFile("fwsvc-list.json", GUIDED_END_LIST);

    f.wizard->ShowPage(f.wizard->GetPage(0));
    f.next();
    auto* listPage = f.page<FUWDownloadFirmwareListPage>(1);
    ASSERT_TRUE(f.waitFor(
        listPage, {"Downloading list of available firmwares failed.", "Checking firmware list succeeded."}));
    EXPECT_TRUE(showsLabel(listPage, "Downloading list of available firmwares failed."));
    // One box for the whole refusal. The assertion also guards the access to the first element
    // that follows.
    ASSERT_EQ(1u, presenter.boxes.size());
    const wxString& box = presenter.boxes[0];
    for (const char* part : {"Firmware service|", "https only", "\"firmware\"", "k7update.ini"})
        EXPECT_TRUE(box.Contains(part)) << part << " in " << box;
    EXPECT_TRUE(box.Contains(wxString::FromUTF8(service))) << box;
    EXPECT_FALSE(f.button(wxID_FORWARD)->IsEnabled());
    EXPECT_EQ(std::string::npos, f.serverLog().find("cmd=list")) << "the service was never asked";
    EXPECT_EQ(SimK7Ecu::MEGATUNE, f.ecu.mode());
}

// With no firmware service in "k7update.ini" the failed list is not blamed on the network: the box names
// the key and the file where its address goes.
TEST(GuidedEndToEnd, NoFirmwareServiceSetTellsTheKeyAndTheFileItGoesIn)
{
    GuidedEndFixture f;
    ASSERT_TRUE(f.server.ok());
    GuidedEndPresenter presenter;
    ErrorPresenter::Scoped installed(presenter);
    // The file exists and holds another key, so this is the case of a missing "firmware" entry and
    // not of a missing file.
    f.settings.writeConfigFile("k7update.ini",
                               "bootloader=" + std::string(f.server.secureBase().utf8_str()) + "\n");

    f.wizard->ShowPage(f.wizard->GetPage(0));
    f.next();
    auto* listPage = f.page<FUWDownloadFirmwareListPage>(1);
    ASSERT_TRUE(f.waitFor(
        listPage, {"Downloading list of available firmwares failed.", "Checking firmware list succeeded."}));
    EXPECT_TRUE(showsLabel(listPage, "Downloading list of available firmwares failed."));
    ASSERT_EQ(1u, presenter.boxes.size());
    const wxString& box = presenter.boxes[0];
    // The caption and the first sentence are checked as one piece, so the box must open with the
    // missing setting. A general download error would not match.
    for (const char* part : {"Firmware service|No firmware service is set.", "\"firmware\"", "k7update.ini"})
        EXPECT_TRUE(box.Contains(part)) << part << " in " << box;
    EXPECT_FALSE(f.button(wxID_FORWARD)->IsEnabled());
    EXPECT_EQ(std::string::npos, f.serverLog().find("cmd=list")) << "nobody was asked";
}

TEST(GuidedEndToEnd, APageTheBootloaderRefusesEndsTheUploadAsFailed)
{
    SimBootloader::Options options;
    // Page 5 is in the middle of the image: page 4 comes before the refusal, and page 6 would come
    // after it.
    options.failPage = 5;
    GuidedEndFixture f(options);
    ASSERT_TRUE(f.server.ok());
    ASSERT_TRUE(f.ecuStarted);
    TempDir temp;
    f.server.writeWorkFile("fwsvc-list.json", GUIDED_END_LIST);
    f.server.writeWorkFile("fwsvc-1.2.31.zip", guidedEndZip(temp, {{"quor.hex", guidedEndHex({4, 5, 6})}}));

    FUWUploadFirmwarePage* uploadPage = f.runToUpload();
    ASSERT_NE(nullptr, uploadPage);
    ASSERT_TRUE(runEventLoopUntil([&] { return uploadPage->hasEnded(); }, 90000));
    EXPECT_EQ("Upload firmware failed.", uploadPage->statusLine()->GetLabel());
    EXPECT_FALSE(f.wizard->firmwareUploaded());
    EXPECT_TRUE(f.button(wxID_FORWARD)->IsEnabled()) << "Finish lets the user leave";
    // At least one, not exactly one: the test asks that detection goes on, not how often the link
    // is told so.
    EXPECT_GE(f.link->resumes, 1) << "detection resumes";

    wxWizardEvent finished(wxEVT_WIZARD_FINISHED, f.wizard->GetId(), true, uploadPage);
    f.wizard->GetEventHandler()->ProcessEvent(finished);
    // Gives a posted event its chance to arrive, without which the zero below would prove nothing.
    runEventLoopFor(0);
    EXPECT_EQ(0, f.frame->uploaded);
    // After a failed upload Finish closes the wizard without a restart of detection, which was
    // already resumed when the page ended.
    EXPECT_TRUE(f.link->starts.empty());
}

// The cable goes as the bootloader acknowledges the second page of six: the upload page ends within its
// bound in one box naming the pages the ECU took and those it never got, and Finish lets the user leave.
TEST(GuidedEndToEnd, ACablePulledPartWayEndsInOneBoxNamingThePagesWrittenAndNot)
{
    SimBootloader::Options options;
    options.disconnectAfterPages = 2;
    GuidedEndFixture f(options);
    GuidedEndPresenter presenter;
    ErrorPresenter::Scoped installed(presenter);
    ASSERT_TRUE(f.server.ok());
    ASSERT_TRUE(f.ecuStarted);
    TempDir temp;
    f.server.writeWorkFile("fwsvc-list.json", GUIDED_END_LIST);
    // Five pages plus the banner's page 9 make the six pages the box speaks of.
    f.server.writeWorkFile("fwsvc-1.2.31.zip",
                           guidedEndZip(temp, {{"quor.hex", guidedEndHex({4, 5, 6, 7, 8})}}));

    FUWUploadFirmwarePage* uploadPage = f.runToUpload();
    ASSERT_NE(nullptr, uploadPage);
    ASSERT_TRUE(runEventLoopUntil([&] { return uploadPage->hasEnded(); }, 90000)) << "the page runs on";
    EXPECT_EQ("Upload firmware failed.", uploadPage->statusLine()->GetLabel());
    EXPECT_EQ("Device disconnected.", uploadPage->reasonLine()->GetLabel());
    // This is the bootloader's own view. It has both pages even when the wizard did not get to
    // read the second acknowledgement.
    EXPECT_EQ((std::vector<unsigned>{4, 5}), f.boot.writtenPages());
    const wxString told =
        "Error|Tools > Firmware > Firmware update wizard was not finished: the connection to "
        "the ECU was lost; ";
    const wxString tail = ". The ECU stays in boot mode: run the upload again once it answers.";
    // The second page's acknowledgement and the line's end race on the pty: either it was read, or that
    // page was on its way when the line went.
    const std::vector<wxString> either = {
        told + "2 of 6 pages were written (4, 5) and 4 were not sent (6 to 9)" + tail,
        told +
            "1 of 6 pages was written (4), page 5 was on its way and may be written whole, in part or not "
            "at all, and 4 were not sent (6 to 9)" +
            tail};
    ASSERT_EQ(1u, presenter.boxes.size());
    EXPECT_NE(either.end(), std::find(either.begin(), either.end(), presenter.boxes.front()))
        << presenter.boxes.front();
    // The box has to name the page as its origin, so that it can open while the wizard is still
    // there.
    EXPECT_EQ(uploadPage, presenter.raisedBy.front()) << "the box would wait for the wizard's end";
    EXPECT_FALSE(f.wizard->firmwareUploaded());
    EXPECT_TRUE(f.button(wxID_FORWARD)->IsEnabled()) << "Finish lets the user leave";

    wxWizardEvent finished(wxEVT_WIZARD_FINISHED, f.wizard->GetId(), true, uploadPage);
    f.wizard->GetEventHandler()->ProcessEvent(finished);
    runEventLoopFor(0);
    EXPECT_EQ(0, f.frame->uploaded);
    // Checked again after Finish, since leaving the wizard could raise a second box for the same
    // lost connection.
    EXPECT_EQ(1u, presenter.boxes.size()) << "one box only";
}

namespace {
/// Plays detection after the wizard: leaves boot mode over the link and reads the running firmware's version.
class GuidedEndVersionReader : public wxEvtHandler,
                               public FirmwareVersionFetcherListener,
                               public TimeoutListener
{
public:
    explicit GuidedEndVersionReader(QuorDeviceControllerBase* link) : m_link(link), m_selector(this, 1, link)
    {
        // The selector reports its result as an event to this handler, so m_modeResult is filled
        // while the event loop runs inside read().
        Bind(wxEVT_GENERAL, [this](GeneralEvent& event) { m_modeResult = event.GetString(); });
    }
    /// The version the ECU reports once it left its bootloader; empty when either step failed.
    wxString read()
    {
        // Tells the link the mode the ECU is in, so that the change asked for next starts from the
        // right one. The results are not reset here, so a reader is good for one read().
        m_link->SetDeviceMode(ECUInfo::MODE_BOOT);
        m_selector.changeDeviceModeTo(ECUInfo::MODE_MEGATUNE);
        // An answer of any kind ends the wait. Anything but RESULT_OK, or no answer at all, gives
        // an empty version.
        if (!runEventLoopUntil([&] { return !m_modeResult.empty(); }, 60000) || m_modeResult != "RESULT_OK")
            return wxString();
        m_link->registerClient(new K7FirmwareVersionFetcher(this, this), OperationUnit::linksOwn());
        m_link->startCommControllerNow();
        // Set by a version as well as by a timeout. After a timeout m_version is still empty,
        // which read() then returns as its failure value.
        if (!runEventLoopUntil([&] { return m_done.load(); }, 60000))
            return wxString();
        std::lock_guard<std::mutex> lock(m_lock);
        return m_version;
    }
    void OnFirmwareVersion(const FirmwareVersion& version) override
    {
        // The version is stored before m_done is set, so whoever sees m_done true finds the text
        // complete. The lock keeps the string from being read while it is written.
        std::lock_guard<std::mutex> lock(m_lock);
        m_version = wxString::Format("%d.%d.%d", version.getMajor(), version.getMinor(), version.getPatch());
        m_done = true;
    }
    void OnTimeout() override { m_done = true; }

private:
    QuorDeviceControllerBase* m_link;
    DeviceModeSelectorHelper m_selector;
    wxString m_modeResult;
    std::mutex m_lock;
    wxString m_version;
    std::atomic<bool> m_done{false};
};
} // namespace

TEST(GuidedEndToEnd, AfterTheUpgradeTheEcuRunsTheNewFirmware)
{
    GuidedEndFixture f;
    ASSERT_TRUE(f.server.ok());
    TempDir temp;
    // Tells the simulated ECU which version to report once it starts the new image. What read()
    // returns below is thus what the ECU answers, not a value kept by the wizard.
    f.ecu.setNewImage("1.2.31", {});
    f.server.writeWorkFile("fwsvc-list.json", GUIDED_END_LIST);
    f.server.writeWorkFile("fwsvc-1.2.31.zip", guidedEndZip(temp, {{"quor.hex", guidedEndHex({4, 5, 6})}}));

    FUWUploadFirmwarePage* uploadPage = f.runToUpload();
    ASSERT_NE(nullptr, uploadPage);
    ASSERT_TRUE(runEventLoopUntil([&] { return uploadPage->hasEnded(); }, 90000));
    ASSERT_EQ("Upload firmware succeeded.", uploadPage->statusLine()->GetLabel());
    EXPECT_EQ(0, f.ecu.newImageStarts()) << "the ECU stays in its bootloader until detection takes it out";

    wxWizardEvent finished(wxEVT_WIZARD_FINISHED, f.wizard->GetId(), true, uploadPage);
    f.wizard->GetEventHandler()->ProcessEvent(finished);
    EXPECT_EQ(std::vector<int>{6}, f.link->starts);
    // Created after Finish, when the wizard is done with the link. It works on the same link and
    // so plays the part that start() here leaves out.
    GuidedEndVersionReader reader(f.link.get());
    EXPECT_EQ("1.2.31", reader.read());
    ASSERT_TRUE(f.link->idle());
    // One start in total: the zero checked before Finish shows that it was leaving boot mode that
    // started the new firmware, not the end of the upload.
    EXPECT_EQ(1, f.ecu.newImageStarts());
}

TEST(GuidedEndToEnd, WithTheServiceDownASavedListAndPackageAreOpenedInstead)
{
    // The second argument points the wizard at an address where nobody answers. The test server
    // still supplies the settings' certificate file but is not asked for anything.
    GuidedEndFixture f(SimBootloader::Options{}, true);
    ASSERT_TRUE(f.ecuStarted);
    TempDir temp;
    const std::vector<unsigned> pages = {4, 5, 6};
    const wxString list = temp.write("saved-list.json", GUIDED_END_LIST);
    const wxString package =
        temp.write("k7_firmware_1.2.31.zip", guidedEndZip(temp, {{"quor.hex", guidedEndHex(pages)}}));

    ASSERT_TRUE(f.wizard->ShowPage(f.wizard->GetPage(0)));
    f.next();
    auto* listPage = f.page<FUWDownloadFirmwareListPage>(1);
    ASSERT_TRUE(f.waitFor(
        listPage, {"Downloading list of available firmwares failed.", "Checking firmware list succeeded."}));
    // The panel for opening a file by hand appears because the download failed, and Next stays
    // closed until a list has been read.
    ASSERT_TRUE(listPage->manualPanel()->IsShown());
    EXPECT_EQ(WebUpdates::GetResponseStatusText(1), listPage->stateLine()->GetLabel());
    EXPECT_FALSE(f.button(wxID_FORWARD)->IsEnabled());
    // Returns the saved file in place of the dialog. The lambda holds a reference to `list`, which
    // outlives its use in this test.
    listPage->setFileChooser([&](wxWindow*) { return list; });
    wxCommandEvent openList(wxEVT_BUTTON, idBrowseButtonFLP);
    listPage->GetEventHandler()->ProcessEvent(openList);
    EXPECT_TRUE(showsLabel(listPage, "Opening and Checking firmware list succeeded."));
    ASSERT_TRUE(f.button(wxID_FORWARD)->IsEnabled());

    f.next();
    ASSERT_TRUE(f.choosePatches());
    EXPECT_EQ("1.2.31", f.page<FUWSelectFirmwarePage>(2)->selector()->versionCombo()->GetValue());
    f.next();
    auto* downloadPage = f.page<FUWDownloadFirmwarePage>(3);
    ASSERT_EQ(downloadPage, f.wizard->GetCurrentPage());
    // The package cannot be fetched either, so the manual panel is the expected end. isReady() is
    // included to end the wait early should the page wrongly succeed.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return downloadPage->manualPanel()->IsShown() || downloadPage->isReady(); }, 60000));
    EXPECT_TRUE(showsLabel(downloadPage, "Downloading firmware failed."));
    EXPECT_EQ(SimK7Ecu::MEGATUNE, f.ecu.mode()) << "a failed download leaves the ECU as it was";

    downloadPage->setFileChooser([&](wxWindow*) { return package; });
    wxCommandEvent openPackage(wxEVT_BUTTON, idBrowseButtonFP);
    downloadPage->GetEventHandler()->ProcessEvent(openPackage);
    // Opening the package goes on to the switch to boot mode by itself, so the wait covers that
    // step too, without another press of Next.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return downloadPage->isReady() || showsLabel(downloadPage, "Comm error."); }, 60000));
    ASSERT_TRUE(downloadPage->isReady());
    EXPECT_EQ(SimK7Ecu::BOOT, f.ecu.mode());
    // The same place as for a downloaded package, so the upload page need not know where the
    // package came from.
    EXPECT_EQ(f.settings.folder() + "k7_firmware_1.2.31/quor.hex", f.wizard->firmwareFile());

    f.next();
    auto* uploadPage = f.page<FUWUploadFirmwarePage>(4);
    ASSERT_EQ(uploadPage, f.wizard->GetCurrentPage());
    ASSERT_TRUE(runEventLoopUntil([&] { return uploadPage->hasEnded(); }, 90000));
    EXPECT_EQ("Upload firmware succeeded.", uploadPage->statusLine()->GetLabel());
    for (unsigned page : pages)
        EXPECT_EQ(page * 7 % 256, f.boot.page(page).at(0)) << "page " << page;
}

TEST(GuidedEndToEnd, BootModeRefusedIsTriedAgain)
{
    GuidedEndFixture f;
    ASSERT_TRUE(f.server.ok());
    TempDir temp;
    f.server.writeWorkFile("fwsvc-list.json", GUIDED_END_LIST);
    f.server.writeWorkFile("fwsvc-1.2.31.zip", guidedEndZip(temp, {{"quor.hex", guidedEndHex({4, 5, 6})}}));

    f.wizard->ShowPage(f.wizard->GetPage(0));
    f.next();
    ASSERT_TRUE(f.waitFor(f.wizard->GetPage(1), {"Checking firmware list succeeded."}));
    f.next();
    ASSERT_TRUE(f.choosePatches());
    // The ECU takes nothing from the line: the switch to boot mode cannot happen.
    f.ecu.faults().silent = true;
    f.next();
    auto* downloadPage = f.page<FUWDownloadFirmwarePage>(3);
    ASSERT_TRUE(f.waitFor(downloadPage, {"Comm error."}));
    EXPECT_FALSE(downloadPage->isReady());
    EXPECT_EQ("Try again", f.button(wxID_FORWARD)->GetLabel());
    EXPECT_TRUE(f.button(wxID_FORWARD)->IsEnabled());
    // The failed switch leaves the ECU in its running mode, while the unpacked image is kept for
    // the next try.
    EXPECT_EQ(SimK7Ecu::MEGATUNE, f.ecu.mode());
    const std::string log = f.serverLog();
    EXPECT_NE(std::string::npos, log.find("cmd=gethex")) << "the image is fetched before the switch";

    f.ecu.faults().silent = false;
    f.next();
    EXPECT_EQ(downloadPage, f.wizard->GetCurrentPage()) << "Try again stays on the page";
    // The wait also needs the label of the first try to be gone by now; were it still shown, it
    // would end at once and the next assertion would fail.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return downloadPage->isReady() || showsLabel(downloadPage, "Comm error."); }, 60000));
    ASSERT_TRUE(downloadPage->isReady());
    EXPECT_EQ(SimK7Ecu::BOOT, f.ecu.mode());
    EXPECT_EQ("Next", f.button(wxID_FORWARD)->GetLabel());
    const std::string after = f.serverLog();
    size_t fetches = 0;
    // Counts the requests in the whole log by searching on from one character behind the last
    // match. Both tries are in it, so 1 means that the second went straight to the switch.
    for (size_t at = after.find("cmd=gethex"); at != std::string::npos; at = after.find("cmd=gethex", at + 1))
        ++fetches;
    EXPECT_EQ(1u, fetches) << "the unpacked image is not fetched again";
}

TEST(GuidedEndToEnd, AFlashTheVerificationFindsDifferentEndsAsFailed)
{
    SimBootloader::Options options;
    // The last page of the firmware proper, so the other two are sound and a verification that
    // looked at the first pages only would miss it.
    options.decayPage = 6;
    GuidedEndFixture f(options);
    ASSERT_TRUE(f.server.ok());
    TempDir temp;
    f.server.writeWorkFile("fwsvc-list.json", GUIDED_END_LIST);
    f.server.writeWorkFile("fwsvc-1.2.31.zip", guidedEndZip(temp, {{"quor.hex", guidedEndHex({4, 5, 6})}}));

    FUWUploadFirmwarePage* uploadPage = f.runToUpload();
    ASSERT_NE(nullptr, uploadPage);
    ASSERT_TRUE(runEventLoopUntil([&] { return uploadPage->hasEnded(); }, 90000));
    EXPECT_EQ("Upload firmware failed.", uploadPage->statusLine()->GetLabel());
    EXPECT_TRUE(showsLabel(uploadPage, "The firmware in the ECU differs from the file."));
    const std::vector<unsigned> written = f.boot.writtenPages();
    // The page counts as written, so the writing itself was accepted and the failure can come only
    // from comparing the flash with the file.
    EXPECT_NE(written.end(), std::find(written.begin(), written.end(), 6u)) << "every page was written";
    EXPECT_FALSE(f.wizard->firmwareUploaded());
    EXPECT_TRUE(f.button(wxID_FORWARD)->IsEnabled()) << "Finish lets the user leave";
    EXPECT_GE(f.link->resumes, 1) << "detection resumes";

    wxWizardEvent finished(wxEVT_WIZARD_FINISHED, f.wizard->GetId(), true, uploadPage);
    f.wizard->GetEventHandler()->ProcessEvent(finished);
    runEventLoopFor(0);
    // A written but differing flash is treated like a failed upload: the main window is not told,
    // and detection is resumed but not restarted.
    EXPECT_EQ(0, f.frame->uploaded);
    EXPECT_TRUE(f.link->starts.empty());
}
