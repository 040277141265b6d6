// The quick upgrade from end to end under Xvfb with the real device controller and configuration manager on
// a pty to the simulated k7 ECU and its bootloader, and the package service on the local web server: the
// patch check finds the air patch, the newest package is downloaded and installed, the configuration saved
// from memory, the firmware uploaded and verified, and after the ECU comes back with its new firmware (its
// pages reset to the new defaults) the saved configuration is written back, burnt and verified.
#include "wizards/quick/QuickFirmwareUpgradeDialog.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcLabel.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/link/CommunicationController2.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DeviceEvents.h"
#include "common/LinkEvents.h"
#include "common/ZipJobs.h"
#include "data/QuorCommand.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "firmware/ui/FwWebToolHelper.h"
#include "parsers/MTConfigHelper.h"
#include "tests/support/GivenRequests.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"
#include "tests/wizards/QuickTestSupport.h"
#include "wizards/ConfigDownloadDirector.h"
#include "wizards/FirmwareDirector.h"
#include "wizards/quick/QFU_Steps.h"
#include "wizards/quick/QFU_WebPackageService.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/zipstrm.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {
constexpr int qeMapPage = 1;    // the program's page of the map "j" (the ECU's first page)
constexpr int qeScalarPage = 5; // the program's page of the scalars (the ECU's second page)
constexpr int qeMapBytes = 80;  // j 8x8, j_r 8, j_k 8
constexpr int qeScalarBytes = 240;

wxString qeFixture(const wxString& relative)
{
    // The configuration fixture of firmware 1.1.90 that the upload manager's tests use.
    return wxFileName(wxString(__FILE__)).GetPath() + "/../firmware/data/upload/" + relative;
}

std::unique_ptr<VEZADescriptor> qeDescriptor()
{
    auto descriptor = std::make_unique<VEZADescriptor>();
    descriptor->addPage(qeMapPage, "0xE1", "0xD1", "VEZA_GET_TABLEDATA", 0);
    descriptor->addVEZATable("VEZA_TABLE_VE", 0, qeMapBytes, "t1");
    descriptor->addVEZATableToPage(qeMapPage, "VEZA_TABLE_VE");
    descriptor->addQd2EcuId(qeMapPage, 0);
    descriptor->addPage(qeScalarPage, "0xE5", "0xD5", "VEZA_GET_TABLEDATA", 0);
    descriptor->addVEZATable("VEZA_TABLE_IGN", 0, qeScalarBytes, "t5");
    descriptor->addVEZATableToPage(qeScalarPage, "VEZA_TABLE_IGN");
    descriptor->addQd2EcuId(qeScalarPage, 1);
    descriptor->m_burnCommand = "B";
    return descriptor;
}

/// The tuned configuration the ECU holds before the upgrade, and the new firmware's defaults.
std::vector<unsigned char> qeBytes(int size, int seed)
{
    std::vector<unsigned char> bytes(size_t(size), 0);
    for (int i = 0; i < size; ++i)
        bytes[size_t(i)] = static_cast<unsigned char>(seed + i * 3);
    return bytes;
}

/// Offsets of the scalars on their page, in the fixture header's order.
size_t qeScalarOffset(const std::string& name)
{
    const char* names[] = {"rpm_limit",  "kpa_conf",   "prohibit_config",
                           "prohibit_h", "prohibit_l", "spark_lock"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (name == names[i])
            return i;
    return 0;
}

/// The configuration's bytes of a page: without the bytes the firmware sets for itself (its lock bytes and
/// the spark lock) and the spare bytes behind the header's 236 scalars, which no configuration holds.
std::vector<unsigned char> qeTuned(std::vector<unsigned char> bytes, size_t page)
{
    if (page == 1)
    {
        for (const char* own : {"prohibit_h", "prohibit_l", "spark_lock"})
            bytes[qeScalarOffset(own)] = 0;
        bytes.resize(std::min<size_t>(bytes.size(), 236));
    }
    return bytes;
}

/// The offsets at which two pages differ, outside the firmware's own bytes ("" when none).
std::string qeDiffer(const std::vector<unsigned char>& now, const std::vector<unsigned char>& was,
                     size_t page)
{
    const std::vector<unsigned char> a = qeTuned(now, page), b = qeTuned(was, page);
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    std::string offsets;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            offsets += std::to_string(i) + ":" + std::to_string(a[i]) + "/" + std::to_string(b[i]) + " ";
    return offsets;
}

std::string qeZip(const TempDir& temp, const std::vector<std::pair<wxString, std::string>>& entries)
{
    ZipArchiveWriter writer(temp.file("package.zip"));
    for (const auto& entry : entries)
    {
        wxZipDataEntryString source(wxString::FromUTF8(entry.second), entry.first);
        EXPECT_TRUE(writer.AddEntry(source, 4096, nullptr));
    }
    EXPECT_TRUE(writer.Close());
    return TempDir::read(temp.file("package.zip"));
}

/// The application controller's view of the device: whatever the real controller knows now.
class QuickRealDeviceSource : public QFU_DeviceSourceIF
{
public:
    explicit QuickRealDeviceSource(QuorDeviceController& device) : m_device(device) {}
    int getDevice() override { return m_device.getDevice() > 0 ? int(m_device.getDevice()) : -1; }
    DeviceInfo getDeviceInfo() override { return m_device.getDeviceInfo(); }
    FirmwareInfo* getFirmwareInfo() override
    {
        m_info = m_device.getDeviceInfo();
        return &m_info.m_firmwareInfo;
    }

private:
    QuorDeviceController& m_device;
    DeviceInfo m_info;
};

/// The main window's side of the link: pages into the configuration manager's device model, the
/// controller's notices to the registered steps and to the manager, the link's errors to the directors.
class QuickEndMainWindow : public wxFrame
{
public:
    explicit QuickEndMainWindow(STDataMgrFacade& mgr) : wxFrame(nullptr, wxID_ANY, "main window"), m_mgr(mgr)
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [this](QuorDeviceControllerEvent& e) {
            events.push_back(e.GetId());
            if (manager)
                manager->ProcessEvent(e);
            fanOut.send(e);
        });
        Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) {
            if (manager)
                manager->ProcessEvent(e);
            if (firmwareDirector)
                firmwareDirector->onCommunicationEvent(e);
            if (configDirector)
                configDirector->onCommunicationEvent(e);
        });
        Bind(wxEVT_FWUPLOADED, [this](FirmwareUploadedEvent&) { ++uploaded; });
    }
    void listenTo(wxEvtHandler& controller)
    {
        controller.Bind(wxEVT_INPUT, [this](InputEvent& e) {
            const VEZAPacket& packet = e.GetPacket();
            if (packet.getType() == 146 && packet.size() > 0 && packet.data()[0] == 3)
                ++readsEnded;
            m_mgr.process(packet);
            e.Skip();
        });
    }
    size_t count(int event) const { return size_t(std::count(events.begin(), events.end(), event)); }

    QuickEventSource fanOut;
    FirmwareConfigManager* manager = nullptr;
    FirmwareDirector* firmwareDirector = nullptr;
    ConfigDownloadDirector* configDirector = nullptr;
    std::vector<int> events;
    int readsEnded = 0;
    int uploaded = 0;

private:
    STDataMgrFacade& m_mgr;
};

class QuickEndSilentPrompter : public FirmwareUiPrompter
{
public:
    /// The summary that asks before values the file does not give, kept as its box was, answered OK.
    bool askOkCancel(const wxString& text, const wxString& caption) override
    {
        messageBox(text, caption, BOX_PLAIN);
        return true;
    }
    void messageBox(const wxString&, const wxString&, BoxStyle) override {}
    void userLogMessage(const wxString&, const StringHash&) override {}
    void userLogHtml(const wxString&) override {}
    void headerNotFound(const wxString&) override {}
};

class QuickEndToEnd : public ::testing::Test
{
protected:
    QuickEndToEnd()
        : device(symbols, descriptor.get()), edited(symbols, descriptor.get()),
          window(new QuickEndMainWindow(mgr))
    {
        BitmapCanvasSystemSettings::Init(-1);
        const TempDir& temp = settings.temp();
        for (const char* name : {"quorDesk-k7-1.1.90.ini", "ConfigCriteria.xml"})
            wxCopyFile(qeFixture(wxString("config/") + name), temp.file(wxString("config/") + name));
        DirHelper::SetPath(DH_FW_DESC, qeFixture("projects"));
        DirHelper::SetPath(DH_DEFAULT_FW_CONFIGS, qeFixture("defaultfirmwareconfigs"));
        DirHelper::SetPath(DH_PROJECTS, temp.file("projects"));
        DirHelper::SetPath(DH_PROGRAM, temp.file("program"));
        DirHelper::SetPath(DH_WEBCACHE, temp.file("webcache"));
        DirHelper::SetPath(DH_WORKDIR, temp.file("work"));
        for (const char* folder : {"projects", "program/matfactor", "webcache", "work"})
            wxFileName::Mkdir(temp.file(folder), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // The air patch the program knows (the ECU's flash carries it, see connect()).
        temp.write("program/matfactor/airXfactor_2252_256_Celsius.air", quickFilledHex(2, 0x77));
        // The installed marker-word erase image the universal bootloader takes before a firmware.
        wxFileName::Mkdir(temp.file("config/fw"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        temp.write("config/fw/markerword_erase.uhex", quickFilledHex(1, 0xFF));

        DeviceControllerHooks hooks;
        VEZADescriptor* layout = descriptor.get();
        hooks.description = [layout](const FirmwareInfo&) { return layout; };
        QuorDeviceController::setHooks(hooks);
        before = {qeBytes(qeMapBytes, 0x40), qeBytes(qeScalarBytes, 0x10)};
        ecu.addPage(0xE1, 0xD1, before[0]);
        ecu.addPage(0xE5, 0xD5, before[1]);
        ecu.setBurnCommand('B');
        ecu.setBaudRate(115200);
        ecu.setFirmwareVersion("1.1.90");
        ecu.setNewImage("1.1.91", {qeBytes(qeMapBytes, 0x90), qeBytes(qeScalarBytes, 0xA0)});
        config.mode = "SERIAL";
        config.port = temp.file("ecu");
        config.serialBaudrate = 115200;
        config.preferredBaudrate = 115200;
        // A loaded machine answers late now and then: the link must not drop for it.
        config.timeout = 1000;
        config.rterrorcount = 10;

        answers.emplace(prompter, boxes);
    }
    ~QuickEndToEnd() override
    {
        if (dialog && wxTopLevelWindows.Find(dialog))
            dialog->Destroy();
        wxTheApp->ProcessIdle();
        window->manager = nullptr;
        window->firmwareDirector = nullptr;
        window->configDirector = nullptr;
        manager.reset();
        if (controller)
        {
            controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
            // The link's worker may be inside a step (probing a silent ECU): the controller goes only after
            // it.
            CommunicationController2* worker = controller->m_commController;
            runEventLoopUntil([&] { return !worker || worker->hasEnded(); }, 60000);
        }
        runEventLoopFor(50);
        firmwareDirector.reset();
        configDirector.reset();
        packages.reset();
        controller.reset();
        ecu.stop();
        window->Destroy();
        wxTheApp->ProcessIdle();
        MTConfigHelper::cleanup();
        QuorDeviceController::setHooks(DeviceControllerHooks::defaults());
        QuickFirmwareUpgradeDialog::SetAsker(nullptr);
        answers.reset();
    }

    /// The package service on the local server offers 1.1.91 (and an older one) with `image` as its hex
    /// files.
    void offerPackage(const std::string& image)
    {
        ASSERT_TRUE(server.ok());
        settings.setting("baseserver", server.secureBase() + "/pkg/");
        settings.setting("ca_file", server.caFile());
        settings.setting("handler", "service.php");
        TempDir zipTemp;
        const std::string package =
            qeZip(zipTemp, {{"firmware_1.1.91/quor.hex", image}, {"firmware_1.1.91/quor.uhex", image}});
        server.writeWorkFile("pkg-list.txt", "k7_firmware_1.1.80.zip|10|2014-01-01 00:00:00\n"
                                             "k7_firmware_1.1.91.zip|" +
                                                 std::to_string(package.size()) + "|2014-01-06 12:30:05\n");
        server.writeWorkFile("pkg-k7_firmware_1.1.91.zip", package);
    }

    /// The same with a sound image of firmware 1.1.91.
    void offerPackage() { offerPackage(quickHexText(flashPages, 7, "1.1.91")); }

    /// Connects the real controller, reads every page as the program does and builds the directors.
    void connect()
    {
        boot = std::make_unique<SimBootloader>(bootOptions);
        boot->setPage(2, std::vector<unsigned char>(256, 0x77));
        ecu.setBootloader(boot.get());
        ASSERT_TRUE(ecu.startPty());
        const wxString path = settings.temp().file("ecu");
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), path.c_str()), 0);
        controller = std::make_unique<QuorDeviceController>(config);
        controller->setEventHandler(window);
        window->listenTo(*controller);
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        controller->start(config, 0);
        ASSERT_TRUE(runEventLoopUntil([&] { return window->count(QDC_EVENT_DEVICE_CONNECTED) > 0; }, 60000));
        const int reads = window->readsEnded;
        controller->request(linksOwnRequest<ReadAllPageCommand>());
        ASSERT_TRUE(runEventLoopUntil([&] { return window->readsEnded > reads; }, 30000));
        // The program's description of the connected firmware.
        MTConfigHelper::createMTConfigData();
        ASSERT_TRUE(
            MTConfigHelper::parseMTConfigData(controller->getDeviceInfo().m_firmwareInfo, nullptr, false));

        firmwareDirector = std::make_unique<FirmwareDirector>(window, controller.get());
        configDirector = std::make_unique<ConfigDownloadDirector>(window, controller.get());
        manager = std::make_unique<FirmwareConfigManager>(controller.get(), &device);
        packages = std::make_unique<QuickPackageServiceAdapter>(WIPDescHelper::GetDefaultDesc());
        window->manager = manager.get();
        window->firmwareDirector = firmwareDirector.get();
        window->configDirector = configDirector.get();
        source = std::make_unique<QuickRealDeviceSource>(*controller);
        desc.m_controller = source.get();
        desc.m_stDataMgr = &mgr;
        desc.m_configDownloadDirector = configDirector.get();
        desc.m_firmwareDirector = firmwareDirector.get();
        desc.m_firmwareConfigManager = manager.get();
        desc.m_eventDispatcher = &window->fanOut;
        desc.m_packageService = packages.get();
        desc.m_packageCacheDir = packages->cacheFolder();
    }

    void open()
    {
        dialog = new QuickFirmwareUpgradeDialog(window, desc);
        dialog->Start();
        dialog->Show();
    }

    bool reach(int index)
    {
        return runEventLoopUntil(
                   [&] { return dialog->GetSelectedPageIdx() == index || dialog->IsFinished(); }, 180000) &&
               dialog->GetSelectedPageIdx() == index;
    }
    /// Runs the steps up to the settings, where the user goes on with the preselected package.
    void runToSettings()
    {
        ASSERT_TRUE(reach(3)) << summary(0) << "\n" << summary(1) << "\n" << summary(2);
        dialog->StepNext(StateWizardStepResult(-1));
    }
    bool finished()
    {
        return runEventLoopUntil([&] { return dialog->IsFinished(); }, 300000);
    }
    wxString caption() const { return dialog->GetCaptionLabel()->GetLabel(0); }
    wxString summary(int step) { return dialog->GetSummary(step).m_message; }

    const std::vector<unsigned> flashPages = {4, 5, 6};
    WebTestSettings settings;
    WebTestServer server;
    SimBootloader::Options bootOptions;
    std::unique_ptr<SimBootloader> boot;
    SimK7Ecu ecu;
    std::vector<std::vector<unsigned char>> before;
    std::unique_ptr<VEZADescriptor> descriptor = qeDescriptor();
    SymbolTable symbols;
    STDataModelSerial device;
    STDataModelSerial edited;
    STDataMgrFacade mgr;
    QuickEndMainWindow* window;
    CommunicationConfig config;
    std::unique_ptr<QuorDeviceController> controller;
    std::unique_ptr<FirmwareDirector> firmwareDirector;
    std::unique_ptr<ConfigDownloadDirector> configDirector;
    std::unique_ptr<FirmwareConfigManager> manager;
    std::unique_ptr<QuickPackageServiceAdapter> packages;
    std::unique_ptr<QuickRealDeviceSource> source;
    QFU_Desc desc;
    QuickFirmwareUpgradeDialog* dialog = nullptr;
    QuickEndSilentPrompter prompter;
    std::vector<wxString> boxes;
    std::optional<QuickWizardAnswers> answers;
};
} // namespace

TEST_F(QuickEndToEnd, SevenStepsBringTheEcuToTheNewestFirmwareWithItsOwnConfiguration)
{
    offerPackage();
    connect();
    std::vector<wxString> questions;
    QuickFirmwareUpgradeDialog::SetAsker([&](const wxString& message, const wxString&, long) {
        questions.push_back(message);
        return wxNO;
    });
    open();
    ASSERT_EQ(dialog->GetPageCount(), 7u);

    // Patch check, web check and configuration save run by themselves up to the settings.
    ASSERT_TRUE(reach(3)) << summary(0) << "\n" << summary(1) << "\n" << summary(2);
    EXPECT_EQ(dialog->GetSummary(0).m_state, 3) << summary(0);
    EXPECT_EQ(summary(0), "Air Patch: " + wxString::FromUTF8("C\xC2\xB0") + ", NTC, RRef = 2252, ARef = 256");
    EXPECT_EQ(dialog->GetSummary(1).m_state, 3) << summary(1);
    EXPECT_TRUE(summary(1).StartsWith("New firmware successfully downloaded.")) << summary(1);
    EXPECT_TRUE(wxFileName::FileExists(settings.temp().file("projects/firmware_1.1.91/quor.hex")));
    EXPECT_EQ(dialog->GetSummary(2).m_state, 3) << summary(2);
    EXPECT_TRUE(summary(2).StartsWith("Config file has been saved.")) << summary(2);
    auto* settingsPage = dynamic_cast<QFU_FirmwareUploadSettings*>(dialog->GetPage(3));
    ASSERT_NE(settingsPage, nullptr);
    EXPECT_EQ(settingsPage->GetPanel()->versionCombo()->GetValue(), "1.1.91");

    auto* web = dynamic_cast<QFU_WebCheckPage*>(dialog->GetPage(1));
    ASSERT_NE(web, nullptr);
    EXPECT_FALSE(web->GetGauge()->IsPulsing()) << "the web check's gauge stops with the step";

    auto* back = dynamic_cast<QFU_FwConfigUpload*>(dialog->GetPage(6));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->GetGauge()->IsPulsing()) << "still before the ECU's return";
    dialog->StepNext(StateWizardStepResult(-1));
    // While the configuration goes back its gauge pulses by itself; it stops with the step.
    bool pulsed = false;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            pulsed = pulsed || (back->IsUploading() && back->GetGauge()->IsPulsing());
            return dialog->IsFinished();
        },
        300000))
        << summary(4) << "\n"
        << summary(5) << "\n"
        << summary(6);
    EXPECT_TRUE(pulsed);
    EXPECT_FALSE(back->GetGauge()->IsPulsing());
    EXPECT_TRUE(questions.empty());
    for (int step = 0; step < 7; ++step)
        EXPECT_EQ(dialog->GetSummary(step).m_state, 3) << step << ": " << summary(step);
    EXPECT_EQ(summary(6), "Config successfully uploaded and verified.");
    EXPECT_EQ(caption(), "The firmware update is successful!");
    for (unsigned page : flashPages)
        EXPECT_EQ(boot->page(page), quickPageBytes(page, 7, "1.1.91")) << page;
    EXPECT_EQ(ecu.newImageStarts(), 1);
    // The tuned configuration is back in the new firmware, in its working pages and both stored tables;
    // only the new firmware's own lock bytes are its own.
    for (size_t page = 0; page < 2; ++page)
    {
        SCOPED_TRACE(page);
        EXPECT_EQ(qeDiffer(ecu.pageRam(page), before[page], page), "");
        for (SimK7Ecu::Table table : {SimK7Ecu::TABLE_A, SimK7Ecu::TABLE_B})
            EXPECT_EQ(qeDiffer(ecu.storedTable(table, page), before[page], page), "") << table;
    }
    EXPECT_NE(before[1][qeScalarOffset("rpm_limit")],
              qeBytes(qeScalarBytes, 0xA0)[qeScalarOffset("rpm_limit")]);
    EXPECT_EQ(window->uploaded, 0) << "the quick upgrade tells the main window nothing of its own upload";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(QuickEndToEnd, ASaveThatCannotBeMadeFlashesNothingUnlessTheUserSaysSo)
{
    // The connected firmware's header is not installed, so nothing is saved from memory, and the ECU's own
    // configuration dump stalls after two lines.
    offerPackage();
    wxFileName::Mkdir(settings.temp().file("noheaders"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    DirHelper::SetPath(DH_FW_DESC, settings.temp().file("noheaders"));
    ecu.setConfigDump({"#Version: 1.1.90", "rpm_limit=10", "kpa_conf=11", "cal_000=12"}, {"j[0]=01"});
    ecu.faults().dumpStallAfter = 2;
    connect();
    std::vector<wxString> questions;
    QuickFirmwareUpgradeDialog::SetAsker([&](const wxString& message, const wxString&, long style) {
        questions.push_back(message);
        EXPECT_TRUE(style & wxNO_DEFAULT);
        return wxNO;
    });
    open();
    auto* save = dynamic_cast<QFU_FwConfigDownload*>(dialog->GetPage(2));
    ASSERT_NE(save, nullptr);
    save->setDownloadBound(3000);
    runToSettings();
    ASSERT_TRUE(finished());
    EXPECT_EQ(dialog->GetSummary(2).m_state, 6) << summary(2);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions.front().Contains("Flash without a saved configuration?"));
    EXPECT_EQ(dialog->GetSummary(4).m_state, 6);
    EXPECT_EQ(summary(4), "Nothing was flashed: the configuration was not saved.");
    EXPECT_EQ(caption(), "Firmware upgrade: Failed");
    EXPECT_TRUE(boot->writtenPages().empty());
    EXPECT_EQ(ecu.newImageStarts(), 0);
    EXPECT_EQ(ecu.pageRam(1), before[1]);
}

namespace {
/// A fault of the flash or the line during the upload and verify, and how the upgrade ends for it.
struct QuickEndFault
{
    const char* name;
    int decayPage;            // a page that does not keep its first byte (-1: none)
    int disconnectAfterPages; // the line goes after this many written pages (-1: never)
    int silentAfterPages;     // the bootloader answers nothing after this many written pages (-1: never)
    int failedStep;
    const char* message;
    /// The director's own box, shown whatever its dialogs setting says ("" none).
    const char* box;
};

class QuickEndToEndFaults : public QuickEndToEnd, public ::testing::WithParamInterface<QuickEndFault>
{
};
} // namespace

TEST_P(QuickEndToEndFaults, EndTheUpgradeFailedWithTheReasonAndUploadNoConfiguration)
{
    const QuickEndFault& fault = GetParam();
    bootOptions.decayPage = fault.decayPage;
    bootOptions.disconnectAfterPages = fault.disconnectAfterPages;
    bootOptions.silentAfterPages = fault.silentAfterPages;
    offerPackage();
    connect();
    open();
    runToSettings();
    ASSERT_TRUE(finished());
    for (int step = 0; step < fault.failedStep; ++step)
        EXPECT_EQ(dialog->GetSummary(step).m_state, 3) << step << ": " << summary(step);
    EXPECT_EQ(dialog->GetSummary(fault.failedStep).m_state, 6);
    EXPECT_TRUE(summary(fault.failedStep).StartsWith(fault.message)) << summary(fault.failedStep);
    EXPECT_TRUE(summary(fault.failedStep).Contains("boot mode")) << summary(fault.failedStep);
    EXPECT_EQ(caption(), "Firmware upgrade: Failed");
    EXPECT_NE(dialog->GetSummary(6).m_state, 3) << "no configuration goes into a firmware that failed";
    EXPECT_EQ(ecu.burns(), 0);
    EXPECT_TRUE(ecu.tableCommands().empty());
    // One box at most, that starts with the row's words (the page it stopped at follows them).
    ASSERT_EQ(boxes.size(), fault.box[0] ? 1u : 0u);
    if (fault.box[0])
        EXPECT_TRUE(boxes.front().StartsWith(fault.box)) << boxes.front();
}

// Page 1 (the marker-word erase image), then pages 2 (the air patch), 4, 5 and 6 are written.
INSTANTIATE_TEST_SUITE_P(
    Flash, QuickEndToEndFaults,
    ::testing::Values(
        QuickEndFault{"VerifyFindsAPageDifferent", 5, -1, -1, 5, "Firmware verify failed", ""},
        QuickEndFault{
            "CablePulledInTheUpload", -1, 2, -1, 4, "Device disconnected.",
            "Communication Error: Firmware upload was not finished: the connection to the ECU was lost"},
        QuickEndFault{"DeviceLostInTheVerify", -1, -1, 5, 5, "Device disconnected.", ""}),
    [](const ::testing::TestParamInfo<QuickEndFault>& info) { return info.param.name; });

namespace {
/// A downloaded package whose image fails its check, and the reason the upgrade gives.
struct QuickEndBadImage
{
    const char* name;
    std::string (*image)();
    const char* reason;
};

std::string qeSound()
{
    return quickHexText({4, 5, 6}, 7, "1.1.91");
}

/// The sound image with the checksum of its 21st record changed.
std::string qeOneBadRecord()
{
    std::string hex = qeSound();
    size_t at = 0;
    for (int line = 0; line < 20; ++line)
        at = hex.find('\n', at) + 1;
    const size_t end = hex.find('\n', at);
    hex[end - 1] = hex[end - 1] == '0' ? '1' : '0';
    return hex;
}

/// The sound image with 16 bytes more at 0x1F800 (behind an extended linear address), page 504: the first
/// page beyond the k7's application flash.
std::string qeOutsideFlash()
{
    std::string hex = qeSound();
    // 16 bytes of 0x01 at 0xF800: 0x10 + 0xF8 + 0x00 + 16 = 0x118, checksum 0xE8.
    hex.insert(hex.rfind(":00000001FF"), ":020000040001F9\n:10F8000001010101010101010101010101010101E8\n");
    return hex;
}

std::string qeAnotherFirmware()
{
    return quickHexText({4, 5, 6}, 7, "1.1.90");
}

std::string qeNoIdentity()
{
    return quickHexText({4, 5, 6}, 7, "");
}

class QuickEndToEndBadImages : public QuickEndToEnd, public ::testing::WithParamInterface<QuickEndBadImage>
{
};
} // namespace

TEST_P(QuickEndToEndBadImages, AreRefusedBeforeAnythingIsErasedAndTheUpgradeSaysWhy)
{
    const QuickEndBadImage& bad = GetParam();
    offerPackage(bad.image());
    connect();
    // The flash as the ECU's old firmware left it, besides the air patch of page 2.
    for (unsigned page : flashPages)
        boot->setPage(page, std::vector<unsigned char>(256, 0x55));
    open();
    runToSettings();
    ASSERT_TRUE(finished());
    for (int step = 0; step < 4; ++step)
        EXPECT_EQ(dialog->GetSummary(step).m_state, 3) << step << ": " << summary(step);
    EXPECT_EQ(dialog->GetSummary(4).m_state, 6);
    EXPECT_TRUE(summary(4).StartsWith("Nothing was flashed: The firmware image quor.")) << summary(4);
    EXPECT_TRUE(summary(4).Contains(bad.reason)) << summary(4);
    EXPECT_FALSE(summary(4).Contains("boot mode")) << summary(4);
    EXPECT_EQ(caption(), "Firmware upgrade: Failed");
    // The box says the same, whatever the director's dialogs setting.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.front().StartsWith("Upload Firmware: The firmware image quor.")) << boxes.front();
    EXPECT_TRUE(boxes.front().Contains(bad.reason)) << boxes.front();
    // The bootloader was asked only for the patch check, before the upload: nothing erased, nothing written.
    for (const std::string& command : boot->commands())
        EXPECT_TRUE(command != "e" && command != "Dguard") << command;
    EXPECT_TRUE(boot->writtenPages().empty());
    for (unsigned page : flashPages)
        EXPECT_EQ(boot->page(page), std::vector<unsigned char>(256, 0x55)) << page;
    EXPECT_EQ(boot->page(2), std::vector<unsigned char>(256, 0x77));
    EXPECT_EQ(ecu.newImageStarts(), 0);
    EXPECT_EQ(ecu.burns(), 0);
    EXPECT_NE(dialog->GetSummary(6).m_state, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Package, QuickEndToEndBadImages,
    ::testing::Values(
        QuickEndBadImage{"OneBadRecord", qeOneBadRecord, "bad record checksum in line 21"},
        QuickEndBadImage{"AnAddressOutsideTheFlash", qeOutsideFlash, "does not fit the device's flash"},
        QuickEndBadImage{"AnotherFirmware", qeAnotherFirmware, "is firmware 1.1.90, not the chosen 1.1.91"},
        QuickEndBadImage{"NoIdentity", qeNoIdentity, "carries no firmware identity"}),
    [](const ::testing::TestParamInfo<QuickEndBadImage>& info) { return info.param.name; });

TEST_F(QuickEndToEnd, AnEcuThatDoesNotComeBackAfterTheFlashEndsTheConfigurationUploadFailedInTime)
{
    offerPackage();
    connect();
    open();
    auto* back = dynamic_cast<QFU_FwConfigUpload*>(dialog->GetPage(6));
    ASSERT_NE(back, nullptr);
    back->setReconnectBound(5000);
    ASSERT_TRUE(reach(3));
    // From here on the ECU answers nothing once its bootloader has started the firmware.
    ecu.faults().silentAfterLeavingBoot = true;
    dialog->StepNext(StateWizardStepResult(-1));
    ASSERT_TRUE(finished());
    EXPECT_EQ(dialog->GetSummary(4).m_state, 3) << summary(4);
    EXPECT_EQ(dialog->GetSummary(5).m_state, 3) << summary(5);
    EXPECT_EQ(dialog->GetSummary(6).m_state, 6);
    EXPECT_TRUE(summary(6).StartsWith("ECU did not reconnect.")) << summary(6);
    EXPECT_EQ(caption(), "Firmware upgrade: Failed");
    EXPECT_EQ(ecu.burns(), 0);
    EXPECT_TRUE(ecu.tableCommands().empty());
}

TEST_F(QuickEndToEnd, AZeltaDisplayGetsSixStepsFromTheWebCheckOnAndItsOwnPackage)
{
    ASSERT_TRUE(server.ok());
    settings.setting("baseserver", server.secureBase() + "/pkg/");
    settings.setting("ca_file", server.caFile());
    settings.setting("handler", "service.php");
    TempDir zipTemp;
    const std::string package = qeZip(zipTemp, {{"zelta_1.1.91/quor.hex", quickHexText(flashPages)}});
    // A newer k7 package is listed too: the display takes its own kind only.
    server.writeWorkFile("pkg-list.txt", "k7_firmware_1.1.95.zip|10|2014-01-07 00:00:00\n"
                                         "zelta_firmware_1.1.91.zip|" +
                                             std::to_string(package.size()) + "|2014-01-06 12:30:05\n");
    server.writeWorkFile("pkg-zelta_firmware_1.1.91.zip", package);
    QuickDeviceSource zelta(ECUInfo::DEVICE_ZELTA);
    QuickPackageServiceAdapter service(WIPDescHelper::GetDefaultDesc());
    desc.m_controller = &zelta;
    desc.m_eventDispatcher = &window->fanOut;
    desc.m_packageService = &service;
    desc.m_packageCacheDir = service.cacheFolder();
    open();

    ASSERT_EQ(dialog->GetPageCount(), 6u);
    EXPECT_EQ(dialog->GetPage(0)->GetDesc().GetListText(), "Web check");
    ASSERT_TRUE(reach(2)) << summary(0) << "\n" << summary(1);
    EXPECT_EQ(dialog->GetSummary(0).m_state, 3) << summary(0);
    EXPECT_TRUE(summary(0).EndsWith("zelta_firmware_1.1.91.zip")) << summary(0);
    EXPECT_TRUE(wxFileName::FileExists(settings.temp().file("projects/zelta_1.1.91/quor.hex")));
    EXPECT_FALSE(wxFileName::Exists(settings.temp().file("webcache/fw/k7_firmware_1.1.95.zip")));
    // Nothing is known of the display's firmware: nothing can be saved, and the step says so.
    EXPECT_EQ(dialog->GetSummary(1).m_state, 6);
    EXPECT_EQ(summary(1), "Firmware version is not available!");
    auto* settingsPage = dynamic_cast<QFU_FirmwareUploadSettings*>(dialog->GetPage(2));
    ASSERT_NE(settingsPage, nullptr);
    EXPECT_EQ(settingsPage->GetPanel()->versionCombo()->GetValue(), "1.1.91");
    dialog->Close();
    EXPECT_TRUE(runEventLoopUntil([&] { return !wxTopLevelWindows.Find(dialog); }, 20000));
    dialog = nullptr;
    EXPECT_EQ(window->fanOut.count(), 0u) << "nothing of the dialog stays registered";
}
