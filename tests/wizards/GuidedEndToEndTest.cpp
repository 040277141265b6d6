// The guided upgrade from end to end under Xvfb: the firmware service on the local test server, the device
// link over a pty to the simulated k7 ECU and its bootloader. The user's choice reaches the service, the
// package is unpacked, the ECU switched to boot mode only then, the image written and verified, and Finish
// tells the main window once and restarts detection.
#include "wizards/guided/FirmwareUpgradeWizard.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "common/DeviceEvents.h"
#include "common/ZipJobs.h"
#include "config/SerialConfig.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"
#include "web/HttpClient.h"
#include "wizards/guided/FUWDownloadFirmwareListPage.h"
#include "wizards/guided/FUWDownloadFirmwarePage.h"
#include "wizards/guided/FUWSelectFirmwarePage.h"
#include "wizards/guided/FUWUploadFirmwarePage.h"
#include "wizards/guided/FirmwareAndPatchSelectorPanel.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
/// The device controller's base over the ECU's pty; what the wizard asks of the link is recorded.
class GuidedEcuLink : public QuorDeviceControllerBase
{
public:
    explicit GuidedEcuLink(const std::string& path)
    {
        m_config.setPortName(path);
        m_config.setBaudRate(115200);
        m_port = std::make_unique<SerialPortHandlerSFile>(&m_config);
        m_commBase = m_port.get();
        m_worker = std::make_unique<CommunicationController2>(nullptr, nullptr, m_port.get());
        m_commController = m_worker.get();
        // Generous: the machine may be loaded, and a slow answer is no fault of the wizard.
        m_timeout = 3000;
        m_supportedBaudrates = {115200};
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.setDeviceMode(ECUInfo::MODE_MEGATUNE);
        m_deviceInfo.m_firmwareInfo.setBootType(ECUInfo::BOOT_VHEX);
    }
    ~GuidedEcuLink() override
    {
        m_worker->stop();
        registerClient(nullptr);
        deleteRetiredClients();
    }
    void start(int flags) override { starts.push_back(flags); }
    void stop(int flags) override { stops.push_back(flags); }
    void resume(int) override { ++resumes; }
    void resumeToMode(ECUInfo::EcuMode, int) override {}
    bool isConnected() const override { return true; }
    void changeBaudRate(unsigned int) override {}
    void request(std::unique_ptr<QuorCommand>) override {}

    std::vector<int> starts;
    std::vector<int> stops;
    int resumes = 0;

private:
    SerialConfig m_config;
    std::unique_ptr<SerialPortHandlerSFile> m_port;
    std::unique_ptr<CommunicationController2> m_worker;
};

class GuidedEndMainWindow : public wxFrame
{
public:
    GuidedEndMainWindow() : wxFrame(nullptr, wxID_ANY, "main")
    {
        Bind(wxEVT_FWUPLOADED, [this](FirmwareUploadedEvent&) { ++uploaded; });
    }
    int uploaded = 0;
};

bool guidedEndShows(wxWindow* window, const wxString& text)
{
    if (auto* label = dynamic_cast<wxStaticText*>(window); label && label->IsShown() && label->GetLabel() == text)
        return true;
    for (wxWindow* child : window->GetChildren())
        if (child->IsShown() && guidedEndShows(child, text))
            return true;
    return false;
}

/// Intel HEX of whole 256-byte pages, each byte page * 7 + offset.
std::string guidedEndHex(const std::vector<unsigned>& pages)
{
    std::string text;
    char line[80];
    for (unsigned page : pages)
        for (unsigned at = 0; at < 256; at += 16)
        {
            const unsigned address = page * 256 + at;
            unsigned sum = 16 + (address >> 8) + (address & 0xFF);
            int n = std::snprintf(line, sizeof line, ":10%04X00", address);
            for (unsigned i = 0; i < 16; ++i)
            {
                const unsigned value = (page * 7 + at + i) & 0xFF;
                sum += value;
                n += std::snprintf(line + n, sizeof line - n, "%02X", value);
            }
            std::snprintf(line + n, sizeof line - n, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
            text += line;
        }
    return text + ":00000001FF\n";
}

std::string guidedEndZip(const TempDir& temp, const std::vector<std::pair<wxString, std::string>>& entries)
{
    const wxString path = temp.file("package.zip");
    ZipArchiveWriter writer(path);
    for (const auto& entry : entries)
    {
        wxZipDataEntryString source(wxString::FromUTF8(entry.second), entry.first);
        writer.AddEntry(source, 4096, nullptr);
    }
    writer.Close();
    return TempDir::read(path);
}

const char* const GUIDED_END_LIST =
    R"({"firmwares":[{"version":"1.2.9"},{"version":"1.2.31","my_make.16x14":true}],)"
    R"("matfactors":["airXfactor_2252_256_Celsius"],"coolants":["cltfactor_2252_256_Celsius"]})";

struct GuidedEndFixture
{
    explicit GuidedEndFixture(SimBootloader::Options bootOptions = SimBootloader::Options{})
        : settings(server.caFile()), boot(bootOptions)
    {
        BitmapCanvasSystemSettings::Init(-1);
        DirHelper::SetPath(DH_WEBCACHE, settings.folder().BeforeLast('/'));
        settings.writeConfigFile("k7update.ini", "firmware=" + std::string(server.base().utf8_str()) + "/fwsvc\n");
        ecu.setBaudRate(115200);
        ecu.setMode(SimK7Ecu::MEGATUNE);
        ecu.setBootloader(&boot);
        ecuStarted = ecu.startPty();
        link = std::make_unique<GuidedEcuLink>(ecu.slavePath());
        frame = new GuidedEndMainWindow();
        wizard = new FirmwareUpgradeWizard(frame, link.get());
        wizard->Show();
    }
    ~GuidedEndFixture()
    {
        wizard->Destroy();
        frame->Destroy();
        runEventLoopFor(0);
    }
    wxButton* button(int id) const { return dynamic_cast<wxButton*>(wizard->FindWindow(id)); }
    template <typename Page> Page* page(unsigned index) const { return dynamic_cast<Page*>(wizard->GetPage(index)); }
    bool waitFor(wxWindow* window, std::initializer_list<const char*> texts)
    {
        return runEventLoopUntil([&] {
            for (const char* text : texts)
                if (guidedEndShows(window, text))
                    return true;
            return false;
        }, 60000);
    }
    /// The user presses Next (or "Try again") on the current page.
    void next()
    {
        wxCommandEvent press(wxEVT_BUTTON, wxID_FORWARD);
        press.SetEventObject(button(wxID_FORWARD));
        button(wxID_FORWARD)->GetEventHandler()->ProcessEvent(press);
    }
    /// Drives the wizard from the welcome page to the upload page with 1.2.31 and both patches chosen;
    /// the upload page, or null when a page on the way did not end as it should.
    FUWUploadFirmwarePage* runToUpload()
    {
        wizard->ShowPage(wizard->GetPage(0));
        next();
        if (!waitFor(wizard->GetPage(1), {"Checking firmware list succeeded."}))
            return nullptr;
        next();
        auto* selectPage = page<FUWSelectFirmwarePage>(2);
        if (wizard->GetCurrentPage() != selectPage || !selectPage->selector())
            return nullptr;
        for (PatchManager* kind : {selectPage->selector()->airPatchMgr(), selectPage->selector()->cltPatchMgr()})
        {
            kind->patchButton()->SetValue(true);
            wxCommandEvent click(wxEVT_RADIOBUTTON, kind->patchButton()->GetId());
            kind->patchButton()->GetEventHandler()->ProcessEvent(click);
        }
        next();
        auto* downloadPage = page<FUWDownloadFirmwarePage>(3);
        if (!runEventLoopUntil([&] { return downloadPage->isReady() || guidedEndShows(downloadPage, "Comm error.") ||
                                            downloadPage->manualPanel()->IsShown(); },
                               60000) ||
            !downloadPage->isReady())
            return nullptr;
        next();
        return wizard->GetCurrentPage() == wizard->GetPage(4) ? page<FUWUploadFirmwarePage>(4) : nullptr;
    }
    std::string serverLog()
    {
        HttpClient reader;
        URLDesc desc;
        desc.m_host = server.base() + "/_log";
        return reader.get(desc).body;
    }

    WebTestServer server;
    WebTestSettings settings;
    SimBootloader boot;
    SimK7Ecu ecu;
    bool ecuStarted = false;
    std::unique_ptr<GuidedEcuLink> link;
    GuidedEndMainWindow* frame = nullptr;
    FirmwareUpgradeWizard* wizard = nullptr;
};
} // namespace

TEST(GuidedEndToEnd, ChosenFirmwareWithBothPatchesIsUnpackedUploadedAndVerified)
{
    GuidedEndFixture f;
    ASSERT_TRUE(f.server.ok());
    ASSERT_TRUE(f.ecuStarted);
    const std::vector<unsigned> pages = {4, 5, 9};
    TempDir temp;
    f.server.writeWorkFile("fwsvc-list.json", GUIDED_END_LIST);
    f.server.writeWorkFile("fwsvc-1.2.31.zip", guidedEndZip(temp, {{"quor.hex", guidedEndHex(pages)}}));

    ASSERT_TRUE(f.wizard->ShowPage(f.wizard->GetPage(0)));
    f.next();
    auto* listPage = f.page<FUWDownloadFirmwareListPage>(1);
    ASSERT_TRUE(f.waitFor(listPage, {"Checking firmware list succeeded.", "No firmware is available.",
                                     "Downloading list of available firmwares failed."}));
    ASSERT_TRUE(guidedEndShows(listPage, "Checking firmware list succeeded."));

    f.next();
    auto* selectPage = f.page<FUWSelectFirmwarePage>(2);
    ASSERT_EQ(selectPage, f.wizard->GetCurrentPage());
    FirmwareAndPatchSelectorPanel* selector = selectPage->selector();
    ASSERT_NE(nullptr, selector);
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
    ASSERT_TRUE(runEventLoopUntil([&] { return downloadPage->isReady() || guidedEndShows(downloadPage, "Comm error.") ||
                                               downloadPage->manualPanel()->IsShown(); },
                                  60000));
    ASSERT_TRUE(downloadPage->isReady());
    EXPECT_EQ(SimK7Ecu::BOOT, f.ecu.mode());
    EXPECT_EQ(f.settings.folder() + "k7_firmware_1.2.31/quor.hex", f.wizard->firmwareFile());
    const std::string log = f.serverLog();
    const size_t request = log.find("cmd=gethex");
    ASSERT_NE(std::string::npos, request) << log;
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
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = static_cast<unsigned char>(page * 7 + i);
        EXPECT_EQ(expected, f.boot.page(page)) << "page " << page;
    }
    EXPECT_TRUE(f.button(wxID_FORWARD)->IsEnabled());
    EXPECT_FALSE(f.button(wxID_BACKWARD)->IsEnabled());

    wxWizardEvent finished(wxEVT_WIZARD_FINISHED, f.wizard->GetId(), true, uploadPage);
    f.wizard->GetEventHandler()->ProcessEvent(finished);
    ASSERT_TRUE(runEventLoopUntil([&] { return f.frame->uploaded > 0; }, 10000));
    runEventLoopFor(0);
    EXPECT_EQ(1, f.frame->uploaded);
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
    f.server.writeWorkFile("fwsvc-1.2.31.zip", guidedEndZip(temp, {{"readme.txt", "no image here"}}));
    f.server.writeWorkFile("fwsvc-1.2.9.zip", "this is not a zip archive");

    f.wizard->ShowPage(f.wizard->GetPage(0));
    f.next();
    ASSERT_TRUE(f.waitFor(f.wizard->GetPage(1), {"Checking firmware list succeeded."}));
    f.next();
    f.next();
    auto* downloadPage = f.page<FUWDownloadFirmwarePage>(3);
    ASSERT_EQ(downloadPage, f.wizard->GetCurrentPage());
    ASSERT_TRUE(f.waitFor(downloadPage, {"The firmware package cannot be used."}));
    EXPECT_TRUE(downloadPage->stateLine()->GetLabel().Contains("quor.hex")) << downloadPage->stateLine()->GetLabel();
    EXPECT_TRUE(downloadPage->manualPanel()->IsShown());
    EXPECT_FALSE(f.button(wxID_FORWARD)->IsEnabled());
    EXPECT_TRUE(f.wizard->firmwareFile().empty());
    EXPECT_FALSE(downloadPage->isReady());
    EXPECT_EQ(SimK7Ecu::MEGATUNE, f.ecu.mode());
    EXPECT_TRUE(f.boot.commands().empty());

    // A non-zip opened from disk is refused the same way.
    downloadPage->setFileChooser([&](wxWindow*) { return f.server.workFile("fwsvc-1.2.9.zip"); });
    wxCommandEvent open(wxEVT_BUTTON, idBrowseButtonFP);
    downloadPage->GetEventHandler()->ProcessEvent(open);
    EXPECT_TRUE(guidedEndShows(downloadPage, "The firmware package cannot be used."));
    EXPECT_TRUE(downloadPage->stateLine()->GetLabel().Contains("not a zip")) << downloadPage->stateLine()->GetLabel();
    EXPECT_FALSE(downloadPage->isReady());
    EXPECT_EQ(SimK7Ecu::MEGATUNE, f.ecu.mode());

    wxWizardEvent cancel(wxEVT_WIZARD_CANCEL, f.wizard->GetId(), true, downloadPage);
    downloadPage->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_EQ(1, f.link->resumes);
}

TEST(GuidedEndToEnd, APageTheBootloaderRefusesEndsTheUploadAsFailed)
{
    SimBootloader::Options options;
    options.failPage = 5;
    GuidedEndFixture f(options);
    ASSERT_TRUE(f.server.ok());
    ASSERT_TRUE(f.ecuStarted);
    TempDir temp;
    f.server.writeWorkFile("fwsvc-list.json", GUIDED_END_LIST);
    f.server.writeWorkFile("fwsvc-1.2.31.zip", guidedEndZip(temp, {{"quor.hex", guidedEndHex({4, 5, 9})}}));

    FUWUploadFirmwarePage* uploadPage = f.runToUpload();
    ASSERT_NE(nullptr, uploadPage);
    ASSERT_TRUE(runEventLoopUntil([&] { return uploadPage->hasEnded(); }, 90000));
    EXPECT_EQ("Upload firmware failed.", uploadPage->statusLine()->GetLabel());
    EXPECT_FALSE(f.wizard->firmwareUploaded());
    EXPECT_TRUE(f.button(wxID_FORWARD)->IsEnabled()) << "Finish lets the user leave";
    EXPECT_GE(f.link->resumes, 1) << "detection resumes";

    wxWizardEvent finished(wxEVT_WIZARD_FINISHED, f.wizard->GetId(), true, uploadPage);
    f.wizard->GetEventHandler()->ProcessEvent(finished);
    runEventLoopFor(0);
    EXPECT_EQ(0, f.frame->uploaded);
    EXPECT_TRUE(f.link->starts.empty());
}
