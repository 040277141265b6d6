// The started program online on the simulated ECU through a port that stays open while the ECU behind it
// changes (a relay between the program and two simulated ECUs, the first unit 482913, then the other unit
// 777001), on the menu-mode link (1.1.90) and the trigger-frame link (1.2.23): the link simply running with
// a second's silence between the two, and each window that borrows the link with the change made while it
// is open and the window closed after. A VE cell is typed and burnt then, as a tuner goes on. The other unit
// is asked its name once, and nothing given for the first unit (a write, a burn, a store, a lock, a logger
// switched on) reaches it before it is named: the link reads who answers before it talks again. What the
// program sends during the silence is lost, as on a cable between two plugs, or held and handed to the other
// unit first, as by an adapter whose flow control stops its output with the cable out.
#include "app/FileCommandServices.h"
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameIds.h"
#include "app/ProgramModules.h"
#include "app/WindowRegistry.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "canvas/bcStatusBar.h"
#include "canvas/bcToolBar.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/sdcard/SDCardFile.h"
#include "comm/packets/TriggerFrame.h"
#include "common/Descriptors.h"
#include "common/DirHelper.h"
#include "common/ZipJobs.h"
#include "data/ConfigFileSaver.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "firmware/ui/BootLoaderUpgradeWizard.h"
#include "firmware/ui/CheckDevicePage.h"
#include "firmware/ui/FirmwareChoice.h"
#include "firmware/ui/FirmwareTransferDialog.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "firmware/ui/SimpleFwPanel.h"
#include "firmware/ui/UploadBootLoaderPage.h"
#include "firstwindows/SRAMReadDialog.h"
#include "projects/ui/EepromConfigCommands.h"
#include "sdcard/ui/SDCardDialog.h"
#include "sdcard/ui/SDCardDirector.h"
#include "sdcard/ui/SDCardPanels.h"
#include "tests/app/CellTyping.h"
#include "tests/app/FirmwareBoxes.h"
#include "tests/app/OnlineStart.h"
#include "tests/firmware_ui/IntelHexPages.h"
#include "tests/support/EcuRelay.h"
#include "tests/support/SampleEcu.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimK7Extras1223.h"
#include "tests/support/SimSdCard.h"
#include "tests/support/SimTriggerWheel.h"
#include "tests/support/WaitBounds.h"
#include "triggerlog/TriggerLogManager.h"
#include "triggerlog/ui/TriggerLogGraph.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditor.h"
#include "wizards/ConfigDownloadDirector.h"
#include "wizards/FirmwareDirector.h"
#include "wizards/guided/FUWDownloadFirmwarePage.h"
#include "wizards/guided/FUWUploadFirmwarePage.h"
#include "wizards/guided/FirmwareUpgradeWizard.h"

#include <wx/button.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>
#include <wx/zipstrm.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace mainframetest;

namespace {

constexpr const char* OtherUnit = "v1.1_u777001";

/// What holds the link while the ECU behind the port changes.
enum class Road
{
    /// Nothing: the link runs on its own.
    Running,
    /// Tools > SD Card log > Search SD files, its search under way.
    SdCard,
    /// Tools > Record triggerlog, recording.
    Triggers,
    /// The guided firmware upgrade wizard, open on its first page.
    FirmwareWizard,
    /// Tools > BootLoader Upgrade Wizard, open on its first page.
    BootloaderWizard,
    /// Dev > Save EEPROM cfg, part-way through its reads of the EEPROM.
    EepromSave,
    /// Tools > Config Download, part-way through the ECU's dump.
    ConfigDownload,
    /// Tools > Config Download To, the folder chosen, part-way through the dump.
    ConfigDownloadTo,
    /// Dev > Compare Firmware Configs, part-way through the dump it compares.
    CompareConfigs,
    /// Tools > Firmware > Firmware verify, its choice of release open (the link stopped for it), cancelled.
    FirmwareVerify,
    /// Dev > Upload QuorCfg2 of the file saved from the first unit, part-way through its reads of the EEPROM.
    UploadQuorCfg2,
    /// The ECU state tool's "Go to MegaTune mode": the link stopped and resumed into the menu mode.
    ModeSwitch,
    /// Tools > SD Card log at a rate other than the link's, its search under way: the rate changes back as
    /// the window closes.
    RateChange,
    /// The link taken offline and online again: the port closed and opened again by the program.
    Reconnection,
    /// Dev > Upload QuorCfg2 as above, part-way through its writes into the EEPROM.
    UploadQuorCfg2Writes,
    /// The SD card window's Rescan, its list of the first unit's logs shown, part-way through the search it
    /// starts again.
    SdCardRescan,
    /// Tools > SD Card log > Erase, part-way through its checks of the emptied card.
    SdCardErase,
    /// Tools > Firmware > Config verify of the file saved from the first unit, part-way through its read of
    /// the pages.
    ConfigVerify,
    /// Tools > Firmware > Config upload of that file with the VE table changed, its writes in the first unit
    /// and the ECU storing them (silent for seconds, as the program expects).
    ConfigUpload,
    /// Dev > Read data from SRAM reading, part-way through its reads.
    SramRead,
    /// Tools > Firmware > Firmware upload of a release in the projects folder: the cable goes as the
    /// upload's verify ends, before the link comes back.
    FirmwareUploadEnd,
    /// Tools > BootLoader Upgrade Wizard on its device check page, the check told, then cancelled.
    BootloaderCheckPage,
    /// Tools > BootLoader Upgrade Wizard on its upload page, which found no bootloader image, cancelled.
    BootloaderUploadPage,
    /// The guided firmware upgrade wizard on its download page: the package opened from disk and the ECU
    /// switched into its bootloader (the device mode selector), then cancelled.
    FirmwareWizardBootMode,
    /// The guided firmware upgrade wizard on its upload page, the firmware written and verified, then
    /// cancelled.
    FirmwareWizardUploadPage,
    /// A log opened (as from the recent files) that cannot be loaded: the link stopped for it and started
    /// again.
    LogThatFailsToLoad,
    /// Tools > Firmware > Firmware verify of a release against a flash that holds another: the cable goes
    /// as the verify tells its result, before the link comes back into the ECU's mode.
    FirmwareVerifyEnd,
    /// Tools > Firmware > Firmware upload whose verify finds a page the flash did not keep: the cable goes
    /// as the verify tells it, before the link comes back.
    FirmwareUploadUnverified,
    /// Tools > Firmware > Firmware patch upload of the coolant patch: the cable goes as its patch check
    /// tells its result, before the link comes back into the ECU's mode.
    PatchUploadEnd,
    /// Tools > Record triggerlog, recording, the ECU silent until the menu-mode reader's restarts and its
    /// query of the link, or the frame link's reads of the serial number, went unanswered; the other unit
    /// then answers behind the same open port, the recording ends by itself, its link going on as after a
    /// pull, and the window is closed after.
    TriggersLinkLost,
};

struct SwapCase
{
    const char* name;
    /// 1.2.23 talks trigger frames; 1.1.90 stays on the menu-mode link.
    bool frameLink;
    Road road;
    /// The silence between the first unit's last byte and the other's first.
    int silenceMs;
    /// What the program sends during the silence is held by the adapter and reaches the other unit first
    /// (flow control stopping the adapter's output with the cable out); otherwise it is lost on the way.
    bool held = false;
};

const SwapCase SwapCases[] = {
    {"MenuLinkRunning", false, Road::Running, 1000},
    {"FrameLinkRunning", true, Road::Running, 1000},
    // Shorter than the trigger-frame link's own wait for a lost line.
    {"FrameLinkRunningShortPause", true, Road::Running, 600},
    {"MenuLinkSdCard", false, Road::SdCard, 1500},
    // On the trigger-frame link the card's reads and the recording run beside the link's own frames: nothing
    // is lent, the link itself has to see the change.
    {"FrameLinkSdCard", true, Road::SdCard, 1000},
    {"MenuLinkTriggers", false, Road::Triggers, 0},
    {"FrameLinkTriggers", true, Road::Triggers, 1000},
    {"MenuLinkFirmwareWizard", false, Road::FirmwareWizard, 1000},
    {"FrameLinkFirmwareWizard", true, Road::FirmwareWizard, 0},
    {"MenuLinkBootloaderWizard", false, Road::BootloaderWizard, 0},
    {"FrameLinkBootloaderWizard", true, Road::BootloaderWizard, 1500},
    {"FrameLinkEepromSave", true, Road::EepromSave, 0},
    {"MenuLinkConfigDownload", false, Road::ConfigDownload, 1000},
    {"FrameLinkConfigDownload", true, Road::ConfigDownload, 0},
    {"MenuLinkConfigDownloadTo", false, Road::ConfigDownloadTo, 0},
    {"FrameLinkConfigDownloadTo", true, Road::ConfigDownloadTo, 1000},
    {"MenuLinkCompareConfigs", false, Road::CompareConfigs, 1500},
    {"FrameLinkCompareConfigs", true, Road::CompareConfigs, 0},
    {"MenuLinkRunningHeld", false, Road::Running, 1000, true},
    {"FrameLinkRunningHeld", true, Road::Running, 1000, true},
    {"MenuLinkSdCardHeld", false, Road::SdCard, 1500, true},
    {"MenuLinkTriggersHeld", false, Road::Triggers, 1500, true},
    {"FrameLinkTriggersHeld", true, Road::Triggers, 1500, true},
    {"MenuLinkEepromSave", false, Road::EepromSave, 1000},
    {"MenuLinkFirmwareVerify", false, Road::FirmwareVerify, 1000},
    {"FrameLinkFirmwareVerify", true, Road::FirmwareVerify, 0},
    {"MenuLinkUploadQuorCfg2", false, Road::UploadQuorCfg2, 0},
    {"FrameLinkUploadQuorCfg2", true, Road::UploadQuorCfg2, 1000},
    {"MenuLinkModeSwitch", false, Road::ModeSwitch, 1000},
    {"FrameLinkModeSwitch", true, Road::ModeSwitch, 0},
    {"MenuLinkRateChange", false, Road::RateChange, 1000},
    {"FrameLinkRateChange", true, Road::RateChange, 0},
    {"MenuLinkReconnection", false, Road::Reconnection, 1000},
    {"FrameLinkReconnection", true, Road::Reconnection, 0},
    {"MenuLinkUploadQuorCfg2Writes", false, Road::UploadQuorCfg2Writes, 1000},
    {"FrameLinkUploadQuorCfg2Writes", true, Road::UploadQuorCfg2Writes, 1000},
    {"MenuLinkSdCardRescan", false, Road::SdCardRescan, 1500},
    {"FrameLinkSdCardRescan", true, Road::SdCardRescan, 1000},
    // No pause: the other unit answers the erase's very next status request.
    {"MenuLinkSdCardErase", false, Road::SdCardErase, 0},
    {"FrameLinkSdCardErase", true, Road::SdCardErase, 1000},
    // The verify and the upload run on the running link: a swap without a pause is not seen there.
    {"MenuLinkConfigVerify", false, Road::ConfigVerify, 1000},
    {"FrameLinkConfigVerify", true, Road::ConfigVerify, 1000},
    {"MenuLinkConfigUpload", false, Road::ConfigUpload, 1000},
    {"FrameLinkConfigUpload", true, Road::ConfigUpload, 1000},
    // The menu-mode link carries no SRAM read.
    {"FrameLinkSramRead", true, Road::SramRead, 1000},
    {"MenuLinkFirmwareUploadEnd", false, Road::FirmwareUploadEnd, 1000},
    {"FrameLinkFirmwareUploadEnd", true, Road::FirmwareUploadEnd, 0},
    {"MenuLinkBootloaderCheckPage", false, Road::BootloaderCheckPage, 0},
    {"FrameLinkBootloaderCheckPage", true, Road::BootloaderCheckPage, 1000},
    {"MenuLinkBootloaderUploadPage", false, Road::BootloaderUploadPage, 1000},
    {"FrameLinkBootloaderUploadPage", true, Road::BootloaderUploadPage, 0},
    {"MenuLinkFirmwareWizardBootMode", false, Road::FirmwareWizardBootMode, 0},
    {"FrameLinkFirmwareWizardBootMode", true, Road::FirmwareWizardBootMode, 1000},
    {"MenuLinkFirmwareWizardUploadPage", false, Road::FirmwareWizardUploadPage, 1000},
    {"FrameLinkFirmwareWizardUploadPage", true, Road::FirmwareWizardUploadPage, 0},
    {"MenuLinkLogThatFailsToLoad", false, Road::LogThatFailsToLoad, 1000},
    {"FrameLinkLogThatFailsToLoad", true, Road::LogThatFailsToLoad, 0},
    {"MenuLinkFirmwareVerifyEnd", false, Road::FirmwareVerifyEnd, 0},
    {"FrameLinkFirmwareVerifyEnd", true, Road::FirmwareVerifyEnd, 1000},
    {"MenuLinkFirmwareUploadUnverified", false, Road::FirmwareUploadUnverified, 1000},
    {"FrameLinkFirmwareUploadUnverified", true, Road::FirmwareUploadUnverified, 0},
    {"MenuLinkPatchUploadEnd", false, Road::PatchUploadEnd, 1000},
    {"FrameLinkPatchUploadEnd", true, Road::PatchUploadEnd, 0},
    // The silence lasts until the link gave the ECU up for silent under the recording: it is ended then.
    {"MenuLinkTriggersLinkLost", false, Road::TriggersLinkLost, 600000},
    // The frame link reads who answers before the silent logger's restart; unanswered, it ends as lost.
    {"FrameLinkTriggersLinkLost", true, Road::TriggersLinkLost, 600000},
};

/// The cell typed: the grid's row above the bottom one (the stored table's second row), third column.
constexpr int TypedCol = 2;

/// What the other unit had taken that was given for a unit: its memory operations (writes, burns, stores,
/// loads), its lock commands, its trigger logger's starts, its EEPROM writes and its card's erases and
/// starts of logging.
struct Given
{
    size_t memoryOps = 0;
    size_t locks = 0;
    int loggerStarts = 0;
    int eepromWrites = 0;
    bool cardTouched = false;
};

class EcuSwapBehindOpenPort : public OnlineStart, public ::testing::WithParamInterface<SwapCase>
{
protected:
    EcuSwapBehindOpenPort() : OnlineStart("sim_car")
    {
        other.setSerialText(OtherUnit);
        wheel.spark = true;
        for (SimK7Ecu* unit : {&ecu, &other})
        {
            if (GetParam().frameLink)
                loadK7Pages1223(*unit);
            else
                loadSamplePages(*unit);
            unit->setBaudRate(57600);
            unit->setPaced(true);
            unit->setTriggerLogStream(wheel.stream(4));
            unit->setTriggerWheelTurning(true);
        }
        // The trigger-frame firmware's card and dump are served as the first start's header names them.
        if (!GetParam().frameLink)
        {
            for (SimSdCard* card : {&firstCard, &otherCard})
            {
                card->addBlockLog(30, 69, 0, 1248, 4321);
                card->addTriggerLog(400);
            }
            ecu.setSdCard(&firstCardMenu);
            other.setSdCard(&otherCardMenu);
            // A dump long enough to be part-way through when the cable goes.
            std::vector<std::string> dump;
            for (int line = 0; line < 400; ++line)
                dump.push_back(line % 2 ? "fan_channel=12" : "primePulse=37");
            ecu.setConfigDump(dump, {"crank_ve=00"});
            other.setConfigDump(dump, {"crank_ve=00"});
        }
        // The roads that take the ECU into its bootloader: each unit has one, the other found in it as the
        // first was left.
        if (bootloaderRoad())
        {
            ecu.setBootloader(&firstBoot);
            other.setBootloader(&otherBoot);
        }
        SDStaticInfo::setDirty(true);
        // The card's erase is answered Yes, and its notices are kept off the screen.
        SDCardDirector::ask() = [](const wxString&, const wxString&, long) { return int(wxYES); };
        SDCardDirector::notice() = [](const wxString&, const wxString&, unsigned) {};
    }
    ~EcuSwapBehindOpenPort() override
    {
        if (m_wizard)
            m_wizard->Destroy();
        m_files.reset();
        m_prompter.reset();
        if (m_choiceSet)
        {
            FirmwareChoice::setShower(m_previousShower);
            FirmwareDirector::SetNotifier(m_previousNotifier);
        }
        m_naming.reset();
        closeWindow();
        m_configPrompter.reset();
        SDCardDirector::ask() = m_directorAsk;
        SDCardDirector::notice() = m_directorNotice;
        relay.stop();
        ecu.stop();
        other.stop();
        SDCardDialog::messageBox() = m_programsCardBox;
        SDStaticInfo::setDirty(true);
    }

    static bool bootloaderRoad()
    {
        const Road road = GetParam().road;
        return road == Road::FirmwareUploadEnd || road == Road::FirmwareWizardBootMode ||
               road == Road::FirmwareWizardUploadPage || road == Road::FirmwareVerifyEnd ||
               road == Road::FirmwareUploadUnverified || road == Road::PatchUploadEnd;
    }

    static SimBootloader::Options bootOptions()
    {
        SimBootloader::Options options;
        options.eraseDelayMs = 0;
        if (GetParam().road == Road::FirmwareUploadUnverified)
            options.decayPage = 6;
        return options;
    }

    /// The firmware version of the row's link, as its releases are named.
    static std::string firmwareVersion() { return GetParam().frameLink ? "1.2.23" : "1.1.90"; }

    /// Starts the program on the first unit through the relay and waits until it is online and streaming;
    /// the frame, or null (with a failure).
    MainFrame* startThroughTheRelay()
    {
        InstallProgramModules();
        if (fillFirstRunRoot().empty())
            return nullptr;
        if (!GetParam().frameLink && writeSampleDrive().empty())
            return nullptr;
        if (GetParam().frameLink)
        {
            // The firmware's dump and its card, as the first start's header names them.
            const std::string header = temp.file("config/fw_desc/firmware_1.2.23/global.h").ToStdString();
            serveK7Extras1223(ecu, firstExtras, header);
            serveK7Extras1223(other, otherExtras, header);
        }
        if (!GetParam().frameLink && !eepromLayoutOnTheMenuLink())
            return nullptr;
        if (!ecu.startPty() || !other.startPty() || !relay.start())
        {
            ADD_FAILURE() << "no pty for the ECUs or the relay";
            return nullptr;
        }
        const wxString port = temp.file("ecu");
        if (::symlink(relay.slavePath().c_str(), port.c_str()) != 0)
        {
            ADD_FAILURE() << "no link to the relay's pty";
            return nullptr;
        }
        // The card's rate differs from the link's where the row's road is the rate change the card brings.
        const int cardRate = GetParam().road == Road::RateChange ? 115200 : 57600;
        frame = startWith(wxString::Format("comm_enabled=1\nport=%s\ntimeout=100\npreferredBaudrate=57600\n"
                                           "[communication/serial]\nbaudrate=57600\n[sdcard]\nbaudrate=%d\n",
                                           port, cardRate),
                          {});
        if (!frame)
            return nullptr;
        controller = frame->GetController();
        device = controller->getDeviceController();
        if (!runEventLoopUntil(
                [&] {
                    return controller->isK7Online() &&
                           device->unitOnTheLine() == wxString(SimK7Ecu::SerialText);
                },
                waitbounds::generousMs(120000)) ||
            !liveValuesMove(controller->getRTDataMgr(), GetParam().frameLink ? "rpm" : "rpmVHR"))
        {
            ADD_FAILURE() << "the program did not come online on the first unit; the state field says "
                          << state();
            return nullptr;
        }
        // From here on a name asked is the other unit's; what it had taken when asked is kept.
        DeviceEventServices services = DeviceEventServices::get();
        services.askText = [this](wxWindow*, const wxString&, const wxString& caption, wxString& answer) {
            if (caption.Contains("777001") && asked++ == 0)
                givenBeforeTheName = givenToTheOther();
            named.push_back(caption);
            answer = "othercar";
            return true;
        };
        // An ECU found in its bootloader is asked to leave it.
        services.bootMode = [](wxWindow*, const FirmwareInfo&) { return ModeAnswer::Leave; };
        m_naming = std::make_unique<DeviceEventServices::Scope>(services);
        return frame;
    }

    /// The EEPROM's roads on the menu-mode firmware, whose sample folder holds no EEPROM layout: it is given
    /// the trigger-frame firmware's header, make file and map. False with a failure.
    bool eepromLayoutOnTheMenuLink()
    {
        const Road road = GetParam().road;
        if (road != Road::EepromSave && road != Road::UploadQuorCfg2 && road != Road::UploadQuorCfg2Writes)
            return true;
        for (const char* name : {"global.h", "my_make", "quor.map"})
            if (!wxCopyFile(temp.file(wxString("config/fw_desc/firmware_1.2.23/") + name),
                            temp.file(wxString("config/fw_desc/firmware_1.1.90/") + name)))
            {
                ADD_FAILURE() << "no EEPROM layout file " << name << " for the menu-mode firmware";
                return false;
            }
        return true;
    }

    wxString state() const
    {
        return frame ? frame->GetQuorStatusBar()->GetStatusText(MainFrame::SB_FIELD_STATE) : wxString();
    }

    Given givenToTheOther() const
    {
        Given given;
        given.memoryOps = other.memoryOps().size();
        given.locks = other.lockCommandsOf(OtherUnit).size();
        given.loggerStarts = other.triggerLogStarts();
        given.eepromWrites = other.eepromWrites();
        given.cardTouched = GetParam().frameLink
                                ? other.triggerFrameCardLogging() || otherExtras.card.logs().empty()
                                : otherCardMenu.logging || otherCard.logs().empty();
        return given;
    }

    /// The swap, made while the row's road holds the link; returns once the window is closed again.
    void swapOnTheRoad()
    {
        switch (GetParam().road)
        {
        case Road::Running:
            swapAndWaitForTheOther();
            break;
        case Road::SdCard:
            withTheSdCardWindow();
            break;
        case Road::Triggers:
            withTheTriggersWindow();
            break;
        case Road::FirmwareWizard:
            withTheWizard<FirmwareUpgradeWizard>();
            break;
        case Road::BootloaderWizard:
            withTheWizard<BootLoaderUpgradeWizard>();
            break;
        case Road::EepromSave: {
            const int reads = ecu.eepromReads();
            duringTheOperationOfMenu(idMenuSaveEEpromCfg,
                                     [this, reads] { return ecu.eepromReads() >= reads + 3; });
            break;
        }
        case Road::ConfigDownload:
            duringTheDumpOf(idMenuConfigDownload);
            break;
        case Road::ConfigDownloadTo: {
            const ConfigDownloadDirector::FolderChooser before =
                ConfigDownloadDirector::SetFolderChooser([this](const wxString&) { return temp.path(); });
            duringTheDumpOf(idMenuConfigDownloadTo);
            ConfigDownloadDirector::SetFolderChooser(before);
            break;
        }
        case Road::CompareConfigs:
            duringTheDumpOf(idCompareFirmwareConfigs);
            break;
        case Road::FirmwareVerify:
            withTheVerifysChoice();
            break;
        case Road::UploadQuorCfg2:
        case Road::UploadQuorCfg2Writes:
            duringTheUploadOfTheSavedFile();
            break;
        case Road::ModeSwitch:
            acrossTheModeSwitch();
            break;
        case Road::RateChange:
            withTheSdCardWindow();
            break;
        case Road::Reconnection:
            acrossTheReconnection();
            break;
        case Road::SdCardRescan:
            withTheSdCardWindow(true);
            break;
        case Road::SdCardErase:
            duringTheCardsErase();
            break;
        case Road::ConfigVerify:
        case Road::ConfigUpload:
            duringTheConfigFile();
            break;
        case Road::SramRead:
            whileTheSramIsRead();
            break;
        case Road::FirmwareUploadEnd:
        case Road::FirmwareUploadUnverified:
            atTheTransfersEnd("FirmwareUpload");
            break;
        case Road::FirmwareVerifyEnd:
            atTheTransfersEnd("FirmwareVerify");
            break;
        case Road::PatchUploadEnd:
            atTheTransfersEnd("FirmwarePatchUpload");
            break;
        case Road::BootloaderCheckPage:
            onTheBootloaderWizardsPage(1);
            break;
        case Road::BootloaderUploadPage:
            onTheBootloaderWizardsPage(3);
            break;
        case Road::FirmwareWizardBootMode:
        case Road::FirmwareWizardUploadPage:
            onTheFirmwareWizardsLaterPage();
            break;
        case Road::LogThatFailsToLoad:
            acrossALogThatFailsToLoad();
            break;
        case Road::TriggersLinkLost:
            withTheTriggersWindow();
            break;
        }
    }

    /// Swaps the units and waits until the other one is on the line and has heard from the program.
    void swapAndWaitForTheOther()
    {
        relay.swap(GetParam().silenceMs, GetParam().held);
        ASSERT_TRUE(runEventLoopUntil([&] { return relay.swapped() && other.bytesReceived() > 0; },
                                      waitbounds::generousMs(60000)))
            << "the other unit heard nothing";
    }

    /// The card's block reads the first unit took so far.
    long firstCardReads() const
    {
        if (!GetParam().frameLink)
            return static_cast<long>(firstCardMenu.count("ms"));
        const std::vector<int> types = ecu.triggerFrameTypesOf(SimK7Ecu::SerialText);
        return std::count(types.begin(), types.end(), int(TriggerFrameEx::READ_SDCARD_STUFFED_TYPE_COMMAND));
    }

    template <class Window> static Window* topOf()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* window = dynamic_cast<Window*>(top))
                if (!top->IsBeingDeleted())
                    return window;
        return nullptr;
    }

    /// Opens the SD card window, swaps the units once its search (or with `rescan`, the search its Rescan
    /// starts once the first one has listed the logs) has read from the first unit's card and closes it once
    /// the other unit has heard from the program.
    void withTheSdCardWindow(bool rescan = false)
    {
        long reads = firstCardReads();
        bool ran = false;
        wxTheApp->CallAfter([&] {
            ran = true;
            SDCardDialog* listed = nullptr;
            if (rescan)
            {
                if (!runEventLoopUntil(
                        [&] {
                            return (listed = topOf<SDCardDialog>()) && listed->getSearchPanel()->m_state == 2;
                        },
                        waitbounds::generousMs(60000)))
                    ADD_FAILURE() << "the first search listed no logs";
                else
                {
                    reads = firstCardReads();
                    wxCommandEvent again(wxEVT_BUTTON, SDP_RESCAN);
                    listed->ProcessWindowEvent(again);
                }
            }
            if (!runEventLoopUntil([&] { return topOf<SDCardDialog>() && firstCardReads() >= reads + 3; },
                                   waitbounds::generousMs(60000)))
                ADD_FAILURE() << "the card was not searched";
            else
                swapAndWaitForTheOther();
            // On the menu-mode link the search asks who answers before it asks the card again, and ends
            // told in the window; the user reads that box before closing the window.
            if (!GetParam().frameLink && !runEventLoopUntil([&] { return searchEndsNamingTheOther() > 0; },
                                                            waitbounds::generousMs(60000)))
                ADD_FAILURE() << "the search's end naming the other unit was not told; the boxes:\n"
                              << told() << cardTold();
            if (SDCardDialog* window = topOf<SDCardDialog>())
                window->Close();
        });
        wxCommandEvent command(wxEVT_MENU, idMenuSDCardK7);
        frame->GetEventHandler()->ProcessEvent(command);
        ASSERT_TRUE(ran) << "the SD card window did not open";
        ASSERT_TRUE(runEventLoopUntil([&] { return !topOf<SDCardDialog>(); }, 60000))
            << "the window stayed; the state field says " << state() << "; the boxes:\n"
            << told() << cardTold();
        if (!GetParam().frameLink)
            EXPECT_EQ(searchEndsNamingTheOther(), 1) << told() << cardTold();
    }

    static TriggerLogGraph* triggersWindow()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* graph = dynamic_cast<TriggerLogGraph*>(top))
                if (!top->IsBeingDeleted() && graph->manager())
                    return graph;
        return nullptr;
    }

    /// Opens Tools > Record triggerlog, swaps the units once the recording has frames of the first unit's
    /// wheel and closes the window after.
    void withTheTriggersWindow()
    {
        wxCommandEvent chosen(wxEVT_MENU, idToolsTriggerLogK7);
        chosen.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(chosen);
        ASSERT_TRUE(runEventLoopUntil([&] { return triggersWindow() != nullptr; }, 30000))
            << "Tools > Record triggerlog opened no window";
        TriggerLogGraph* graph = triggersWindow();
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                TriggerLogManager* manager = graph->manager();
                return manager && manager->m_triggerLog && manager->m_triggerLog->m_rawData.size() > 64;
            },
            waitbounds::generousMs(60000)))
            << "the recording took nothing from the first unit";
        relay.swap(GetParam().silenceMs, GetParam().held);
        if (GetParam().road == Road::TriggersLinkLost)
            ASSERT_NO_FATAL_FAILURE(untilTheLinkIsLostUnderTheRecording());
        ASSERT_TRUE(runEventLoopUntil([&] { return relay.swapped(); }, 60000));
        // The recording ends by itself once the other unit told its serial, and the link goes on as after a
        // pull: the window is closed only after.
        if (GetParam().road == Road::TriggersLinkLost)
            ASSERT_TRUE(
                runEventLoopUntil([&] { return graph->manager() && !graph->manager()->getController(); },
                                  waitbounds::generousMs(60000)))
                << "the recording went on; the boxes:\n"
                << told();
        if (GetParam().held)
            ASSERT_TRUE(
                runEventLoopUntil([&] { return other.bytesReceived() > 0; }, waitbounds::generousMs(30000)))
                << "the bytes held over the silence did not reach the other unit";
        graph->Close();
        ASSERT_TRUE(runEventLoopUntil([&] { return !triggersWindow(); }, 60000)) << "the window stayed";
    }

    /// Waits in the silence until the recording's link has given the ECU up for silent, then ends the
    /// silence. The menu-mode reader holds a port that stays open, which it never takes for lost: it restarts
    /// the silent log five times (each "Man" and the serial's "mci") and asks the link ("Man", "mxc"), all of
    /// it lost in the silence, before the other unit answers. The frame link asks the serial number until its
    /// tries run out, and then looks for the ECU again.
    void untilTheLinkIsLostUnderTheRecording()
    {
        const long restartsAndQuery = 6 * 5 + 6;
        const bool lost = runEventLoopUntil([&] { return relay.droppedBytes() > restartsAndQuery; },
                                            waitbounds::generousMs(120000));
        relay.endSilence();
        ASSERT_TRUE(lost) << "the reader sent nothing in the silence; the boxes:\n" << told();
    }

    /// Swaps the units once the link is stopped for the window that holds it.
    void swapWhileTheLinkIsHeld()
    {
        if (!runEventLoopUntil([&] { return !device->isWorking(); }, waitbounds::generousMs(30000)))
        {
            ADD_FAILURE() << "the window did not take the link; the state field says " << state();
            return;
        }
        relay.swap(GetParam().silenceMs, GetParam().held);
        if (!runEventLoopUntil([&] { return relay.swapped(); }, 60000))
            ADD_FAILURE() << "the relay did not swap";
    }

    /// Opens the wizard as its menu does (shown over the main window, which it stops the link for), swaps the
    /// units while it holds the link and closes it on its first page as the window manager does.
    template <class Wizard> void withTheWizard()
    {
        wxWeakRef<Wizard> wizard = new Wizard(frame, device);
        ASSERT_TRUE(wizard->ShowPage(wizard->GetPage(0)));
        wizard->Show();
        swapWhileTheLinkIsHeld();
        if (wizard)
            wizard->Close();
        ASSERT_TRUE(runEventLoopUntil([&] { return !wizard || !wizard->IsShown(); }, 30000))
            << "the wizard did not close";
        if (wizard)
            wizard->Destroy();
    }

    /// Gives the menu's item `id`, which reads the ECU's configuration dump, and swaps the units once the
    /// first one was asked for it.
    void duringTheDumpOf(int id)
    {
        const size_t heard = ecu.receivedOn(0).size();
        duringTheOperationOfMenu(id, [this, heard] {
            const std::vector<unsigned char> in = ecu.receivedOn(0);
            return std::string(in.begin() + static_cast<long>(std::min(heard, in.size())), in.end())
                       .find("mcd") != std::string::npos;
        });
    }

    /// Gives the menu's item `id` and swaps the units once `partWay` holds of the first unit.
    void duringTheOperationOfMenu(int id, const std::function<bool()>& partWay)
    {
        wxMenu* menu = nullptr;
        ASSERT_NE(frame->GetMenuBar()->FindItem(id, &menu), nullptr);
        menu->SendEvent(id);
        ASSERT_TRUE(runEventLoopUntil(partWay, waitbounds::generousMs(60000)))
            << "the operation did not reach the first unit; the boxes:\n"
            << told();
        relay.swap(GetParam().silenceMs, GetParam().held);
        ASSERT_TRUE(runEventLoopUntil([&] { return relay.swapped(); }, 60000));
    }

    /// The boxes that told the card's search ended as the other unit answered (the program's and the SD card
    /// window's own).
    int searchEndsNamingTheOther() const
    {
        int ends = 0;
        for (const std::vector<wxString>* texts : {&boxes.texts, &presenter.errors, &cardBoxes})
            ends += static_cast<int>(std::count_if(texts->begin(), texts->end(), [](const wxString& text) {
                return text.Contains(SDCardDialog::SearchName) && text.Contains("was not finished") &&
                       text.Contains(wxString("serial number ") + OtherUnit);
            }));
        return ends;
    }

    /// The SD card window's own boxes so far, for a failure's message.
    std::string cardTold() const
    {
        wxString all;
        for (const wxString& text : cardBoxes)
            all << "[card box] " << text << "\n";
        return all.ToStdString();
    }

    /// Every box the program showed so far, for a failure's message.
    std::string told() const
    {
        wxString all;
        for (const wxString& text : boxes.texts)
            all << "[box] " << text << "\n";
        for (const wxString& text : presenter.errors)
            all << "[error] " << text << "\n";
        for (const wxString& text : presenter.infos)
            all << "[info] " << text << "\n";
        for (const wxString& text : m_pageBoxes)
            all << "[window] " << text << "\n";
        return all.ToStdString();
    }

    /// Gives Tools > Firmware > Firmware verify and swaps the units while its choice of release holds the
    /// link; the choice is cancelled after, which gives the link back.
    void withTheVerifysChoice()
    {
        bool answered = false;
        const FirmwareChoice::Shower before = FirmwareChoice::setShower([&](SimpleFwDlg&) {
            swapWhileTheLinkIsHeld();
            answered = true;
            return int(wxID_CANCEL);
        });
        wxMenu* menu = nullptr;
        ASSERT_NE(frame->GetMenuBar()->FindItem(idMenuFirmwareVerify, &menu), nullptr);
        // The command waits while the link reads the ECU, and runs once it has.
        menu->SendEvent(idMenuFirmwareVerify);
        const bool shown = runEventLoopUntil([&] { return answered; }, waitbounds::generousMs(60000));
        FirmwareChoice::setShower(before);
        ASSERT_TRUE(shown) << "Firmware verify showed no choice of release; the boxes:\n" << told();
    }

    /// Gives Tools > SD Card log > Erase (answered Yes) and swaps the units once the first unit's card is
    /// emptied and, on the menu-mode link, while the card still answers busy to the erase's status requests.
    void duringTheCardsErase()
    {
        const bool frameLink = GetParam().frameLink;
        const size_t status = firstCardMenu.count("mss");
        if (!frameLink)
            firstCardMenu.busyPolls = 8;
        duringTheOperationOfMenu(idMenuMMCLogErase, [this, frameLink, status] {
            return frameLink ? firstExtras.card.logs().empty()
                             : firstCard.logs().empty() && firstCardMenu.count("mss") >= status + 3;
        });
    }

    /// Saves the first unit's configuration into a file, then gives Tools > Firmware > Config verify of it,
    /// or Config upload of it with every VE cell one lower, and swaps the units once the verify's read has
    /// a page of the first unit, or the first unit took the upload's writes and stores them.
    void duringTheConfigFile()
    {
        const bool upload = GetParam().road == Road::ConfigUpload;
        const wxString saved = temp.file("work/first.quorcfg");
        wxString error;
        ASSERT_TRUE(ConfigFileSaver::WriteTo(saved, *controller->getFirmwareInfo(),
                                             controller->getSTDataMgr()->m_model, &error))
            << error;
        prompts.chosen = saved;
        if (upload)
        {
            const std::string changed = withTheVeTableLowered(TempDir::read(saved));
            ASSERT_FALSE(changed.empty()) << "the saved configuration has no VE table:\n"
                                          << TempDir::read(saved);
            prompts.chosen = temp.write("work/changed.quorcfg", changed);
        }
        m_configPrompter = std::make_unique<PrompterScope>(prompts);
        const int reads = ecu.pageReads();
        const size_t writes = ecu.memoryOps().size();
        // The upload's writes are out in a moment; the ECU then stores them, silent for seconds.
        const auto storing = [this, writes] {
            const std::vector<SimK7Ecu::MemoryOp> ops = ecu.memoryOps();
            return std::any_of(
                ops.begin() + static_cast<long>(std::min(writes, ops.size())), ops.end(),
                [](const SimK7Ecu::MemoryOp& op) { return op.kind == SimK7Ecu::MemoryOp::STORE; });
        };
        duringTheOperationOfMenu(
            upload ? idMenuConfigUpload : idMenuConfigVerify,
            [this, upload, reads, storing] { return upload ? storing() : ecu.pageReads() >= reads + 1; });
    }

    /// `text` (a saved configuration) with each byte of the VE table's rows (page 2 below offset 0xE0, on
    /// both firmwares) one lower, one higher where it is 0; empty without them.
    static std::string withTheVeTableLowered(const std::string& text)
    {
        wxArrayString lines = wxSplit(wxString(text), '\n', 0);
        int changed = 0;
        for (wxString& line : lines)
        {
            unsigned long offset = 0;
            if (!line.StartsWith("page2[") || !line.Mid(6).BeforeFirst(']').ToULong(&offset, 16) ||
                offset >= 0xE0)
                continue;
            const int equals = line.Find('=');
            wxArrayString bytes = wxSplit(line.Mid(size_t(equals) + 1).Trim(), ' ', 0);
            for (wxString& byte : bytes)
            {
                unsigned long value = 0;
                byte.ToULong(&value, 16);
                byte = wxString::Format("%02X", unsigned(value == 0 ? 1 : value - 1));
            }
            line = line.Left(size_t(equals) + 1) + wxJoin(bytes, ' ', 0);
            ++changed;
        }
        return changed == 14 ? wxJoin(lines, '\n', 0).ToStdString() : std::string();
    }

    static SRAMReadDialog* sramReader()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* window = dynamic_cast<SRAMReadDialog*>(top); window && !top->IsBeingDeleted())
                return window;
        return nullptr;
    }

    /// Opens Dev > Read data from SRAM, reads an address and swaps the units once the first unit has
    /// answered a few of its reads; the window is closed once the other unit has heard from the program.
    void whileTheSramIsRead()
    {
        const auto sramReads = [this] {
            const std::vector<int> types = ecu.triggerFrameTypesOf(SimK7Ecu::SerialText);
            return std::count(types.begin(), types.end(), int(TriggerFrameEx::SRAM_READ_REQUEST));
        };
        wxCommandEvent open(wxEVT_MENU, idMenuDevSRAMDlg);
        frame->GetEventHandler()->ProcessEvent(open);
        ASSERT_TRUE(runEventLoopUntil([] { return sramReader() != nullptr; }, 30000)) << "no SRAM reader";
        SRAMReadDialog* reader = sramReader();
        reader->GetAddressCtrl()->SetValue("0100");
        const long before = sramReads();
        wxCommandEvent read(wxEVT_BUTTON, SRAMReadDialog::ID_READ);
        reader->ProcessWindowEvent(read);
        ASSERT_TRUE(
            runEventLoopUntil([&] { return sramReads() >= before + 3; }, waitbounds::generousMs(60000)))
            << "the reader did not read the first unit's SRAM; the boxes:\n"
            << told();
        swapAndWaitForTheOther();
        if (SRAMReadDialog* window = sramReader())
            window->Close();
    }

    /// The firmware windows' prompts answered while installed.
    class PrompterScope
    {
    public:
        explicit PrompterScope(FirmwareUiPrompter& prompter)
            : m_previous(FirmwareUiPrompter::install(&prompter))
        {
        }
        ~PrompterScope() { FirmwareUiPrompter::install(m_previous); }

    private:
        FirmwareUiPrompter* m_previous;
    };

    /// The upload's summary answered OK unseen.
    class SummaryAnsweredOk : public FirmwareUiPrompter
    {
    public:
        SummaryAnsweredOk() : m_previous(FirmwareUiPrompter::install(this)) {}
        ~SummaryAnsweredOk() override { FirmwareUiPrompter::install(m_previous); }
        bool askOkCancel(const wxString&, const wxString&) override { return true; }
        void tellInStatusBar(const wxString&) override {}

    private:
        FirmwareUiPrompter* m_previous;
    };

    /// The firmware windows' boxes kept unseen, a question answered OK.
    class BoxesKept : public FirmwareUiPrompter
    {
    public:
        explicit BoxesKept(std::vector<wxString>& kept)
            : m_kept(kept), m_previous(FirmwareUiPrompter::install(this))
        {
        }
        ~BoxesKept() override { FirmwareUiPrompter::install(m_previous); }
        void messageBox(const wxString& text, const wxString& caption, BoxStyle) override
        {
            m_kept.push_back(caption + ": " + text);
        }
        bool askOkCancel(const wxString&, const wxString&) override { return true; }

    private:
        std::vector<wxString>& m_kept;
        FirmwareUiPrompter* m_previous;
    };

    /// Saves the first unit's EEPROM from Dev > Save EEPROM cfg, then uploads that file from Dev > Upload
    /// QuorCfg2 and swaps the units part-way through the upload's reads, or its writes.
    void duringTheUploadOfTheSavedFile()
    {
        const auto saved = [this] {
            wxArrayString found;
            wxDir::GetAllFiles(temp.path(), &found, "*.quorcfg2");
            return found;
        };
        wxMenu* dev = nullptr;
        ASSERT_NE(frame->GetMenuBar()->FindItem(idMenuSaveEEpromCfg, &dev), nullptr);
        dev->SendEvent(idMenuSaveEEpromCfg);
        ASSERT_TRUE(runEventLoopUntil([&] { return saved().size() == 1; }, waitbounds::generousMs(120000)))
            << "Save EEPROM cfg wrote no file; the state field says " << state();
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return !EepromConfigCommands::Busy() && controller->isK7Online() &&
                       device->unitOnTheLine() == wxString(SimK7Ecu::SerialText);
            },
            waitbounds::generousMs(60000)))
            << "the link did not come back after the save";
        const wxString file = saved()[0];
        const EepromConfigCommands::Chooser before =
            EepromConfigCommands::SetChooser([file](wxWindow*) { return file; });
        SummaryAnsweredOk summary;
        const int reads = ecu.eepromReads();
        const int writes = ecu.eepromWrites();
        const bool atWrites = GetParam().road == Road::UploadQuorCfg2Writes;
        duringTheOperationOfMenu(idMenuUploadEEpromCfg, [this, reads, writes, atWrites] {
            return atWrites ? ecu.eepromWrites() >= writes + 3 : ecu.eepromReads() >= reads + 3;
        });
        EepromConfigCommands::SetChooser(before);
    }

    /// Chooses "Go to MegaTune mode" of the ECU state tool's right-click menu as the cable goes over to
    /// the other unit: the tool stops the link and resumes it into the menu mode.
    void acrossTheModeSwitch()
    {
        TbTbECUState* tool = nullptr;
        for (const auto& entry : frame->GetLayoutHandler()->GetTools())
            tool = tool ? tool : dynamic_cast<TbTbECUState*>(entry.second);
        ASSERT_NE(tool, nullptr) << "no ECU state tool";
        // The right click builds the tool's menu (shown only to an ECU in its display mode).
        wxCommandEvent right(wxEVT_TOOL_RCLICKED, tool->m_winId);
        tool->m_toolBar->ProcessWindowEvent(right);
        ASSERT_NE(tool->GetPopupMenu(), nullptr);
        relay.swap(GetParam().silenceMs, GetParam().held);
        wxCommandEvent go(wxEVT_MENU, TbTbECUState::GoMegatuneMenuId());
        tool->GetPopupMenu()->ProcessEvent(go);
        ASSERT_TRUE(runEventLoopUntil([&] { return relay.swapped(); }, 60000));
    }

    /// Takes the link offline, swaps the units while the port is closed and takes it online again.
    void acrossTheReconnection()
    {
        controller->setECUOnline(false);
        ASSERT_TRUE(runEventLoopUntil([&] { return !device->isWorking(); }, waitbounds::generousMs(30000)))
            << "the link did not go offline";
        relay.swap(GetParam().silenceMs, GetParam().held);
        ASSERT_TRUE(runEventLoopUntil([&] { return relay.swapped(); }, 60000));
        controller->setECUOnline(true);
    }

    /// Answers the firmware selection OK with what it preselected, and the question after an upload of which
    /// configuration goes back with none.
    void answerTheUploadsQuestions()
    {
        m_previousShower = FirmwareChoice::setShower([](SimpleFwDlg& dialog) {
            // A patch upload is of the coolant patch, chosen in its row.
            if (GetParam().road == Road::PatchUploadEnd && dialog.panel())
            {
                PatchDesc patch;
                if (patch.ParseFileNameStr("cltfactor_2252_256_Celsius"))
                    dialog.panel()->SetPatchDesc(&patch);
                if (!runEventLoopUntil([&] { return dialog.panel()->cltPatchMgr()->GetPatch() != nullptr; },
                                       30000))
                    ADD_FAILURE() << "the coolant patch could not be chosen";
            }
            return int(wxID_OK);
        });
        m_prompter = std::make_unique<BoxesKept>(m_pageBoxes);
        m_previousNotifier =
            FirmwareDirector::SetNotifier([this](const wxString& text, const wxString& caption, long) {
                m_pageBoxes.push_back(caption + ": " + text);
            });
        m_choiceSet = true;
        FileCommandServices files = FileCommandServices::get();
        files.configAfterFirmwarePrompt = [](wxWindow*, bool) { return wxString(); };
        m_files = std::make_unique<FileCommandServices::Scope>(files);
    }

    static FirmwareTransferDialog* transferWindow() { return topOf<FirmwareTransferDialog>(); }

    /// Opens the transfer `window` (Tools > Firmware > Firmware upload or verify) for a release of the first
    /// unit's firmware and swaps the units as the verify, the upload's own or the verify alone, tells its
    /// result (the first unit still in its bootloader), before the link comes back; the transfer window is
    /// closed after.
    void atTheTransfersEnd(const char* transfer)
    {
        std::vector<unsigned> pages;
        for (unsigned page = 4; page <= 12; ++page)
            pages.push_back(page);
        DirHelper::SetPath(DH_PROJECTS, temp.file("projects"));
        const std::string folder = "projects/firmware_" + firmwareVersion();
        ASSERT_TRUE(wxFileName::Mkdir(temp.file(folder), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        temp.write(folder + "/quor.uhex", intelHexFirmware(pages, firmwareVersion()));
        if (GetParam().road == Road::PatchUploadEnd)
        {
            // The coolant patch the selection offers first, one page of the flash.
            const wxString patches = DirHelper::GetPath(DH_PROGRAM, true) + "coolantfactor";
            ASSERT_TRUE(wxFileName::Mkdir(patches, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
            wxFFile patch(patches + "/cltfactor_2252_256_Celsius.cclt", "wb");
            ASSERT_TRUE(patch.IsOpened() && patch.Write(wxString(intelHexPages({200}))));
        }
        answerTheUploadsQuestions();
        ASSERT_TRUE(WindowRegistry::OpenWindow(transfer, frame, wxVariantHash()));
        FirmwareTransferDialog* window = transferWindow();
        ASSERT_NE(window, nullptr) << "no transfer window; the boxes:\n" << told();
        // Heard within the director's own sending of the result, before it gives the link back.
        window->Bind(wxEVT_FIRMWARE_VERIFY, [this](FirmwareVerifyEvent& event) {
            event.Skip();
            const bool told = event.GetId() == FirmwareVerifyEvent::SUCCEEDED ||
                              event.GetId() == FirmwareVerifyEvent::FAILED;
            if (told && !m_swappedAtTheEnd)
            {
                m_swappedAtTheEnd = true;
                relay.swap(GetParam().silenceMs, GetParam().held);
            }
        });
        ASSERT_TRUE(runEventLoopUntil([&] { return !window->isRunning(); }, waitbounds::generousMs(120000)))
            << window->statusText();
        ASSERT_TRUE(m_swappedAtTheEnd) << "the verify told no result: " << window->statusText() << "\n"
                                       << told();
        // The flash as written, or not, as the row's bootloader keeps it.
        if (GetParam().road != Road::PatchUploadEnd)
            EXPECT_TRUE(window->statusText().Contains(
                GetParam().road == Road::FirmwareUploadEnd ? "identical" : "different"))
                << window->statusText();
        ASSERT_TRUE(runEventLoopUntil([&] { return relay.swapped(); }, 60000));
        wxWeakRef<wxWindow> alive(window);
        window->Close();
        ASSERT_TRUE(runEventLoopUntil([&] { return !alive; }, 30000)) << "the transfer window stayed";
    }

    static bool enabled(wxWindow* window) { return window && window->IsEnabled(); }

    /// Opens the bootloader wizard as its menu does and shows its page `index`; once the page has done what
    /// it does with the link (the device check told, or the upload found no image), swaps the units while
    /// the wizard holds the link and cancels it as the window manager's close does.
    void onTheBootloaderWizardsPage(unsigned index)
    {
        auto* wizard = new BootLoaderUpgradeWizard(frame, device);
        m_wizard = wizard;
        ASSERT_TRUE(wizard->ShowPage(wizard->GetPage(0)));
        wizard->Show();
        ASSERT_TRUE(runEventLoopUntil([&] { return !device->isWorking(); }, waitbounds::generousMs(30000)))
            << "the wizard did not take the link";
        if (auto* upload = dynamic_cast<UploadBootLoaderPage*>(wizard->GetPage(index)))
            upload->setMessageShower(
                [this](const wxString& title, const wxString&) { m_pageBoxes.push_back(title); });
        ASSERT_TRUE(wizard->ShowPage(wizard->GetPage(index)));
        if (index == 1)
        {
            auto* status = dynamic_cast<wxStaticText*>(wizard->GetPage(1)->FindWindow(idMessageStaticText));
            ASSERT_NE(status, nullptr);
            ASSERT_TRUE(runEventLoopUntil(
                [&] {
                    return status->GetLabel() != "Checking Firmware Version..." &&
                           enabled(wizard->FindWindow(wxID_CANCEL));
                },
                waitbounds::generousMs(60000)))
                << "the device check told nothing: " << status->GetLabel();
        }
        else
            ASSERT_EQ(m_pageBoxes.size(), 1u) << "the upload page told no missing image";
        swapWhileTheLinkIsHeld();
        closeTheWizard();
    }

    void closeTheWizard()
    {
        if (m_wizard)
            m_wizard->Close();
        ASSERT_TRUE(runEventLoopUntil([&] { return !m_wizard || !m_wizard->IsShown(); }, 30000))
            << "the wizard did not close";
        if (m_wizard)
            m_wizard->Destroy();
    }

    /// A firmware package as the firmware service gives it: the first unit's firmware in "quor.hex".
    wxString firmwarePackage()
    {
        std::vector<unsigned> pages;
        for (unsigned page = 4; page <= 12; ++page)
            pages.push_back(page);
        const wxString path = temp.file("package.zip");
        ZipArchiveWriter writer(path);
        wxZipDataEntryString source(wxString::FromUTF8(intelHexFirmware(pages, firmwareVersion())),
                                    "quor.hex");
        writer.AddEntry(source, 4096, nullptr);
        writer.Close();
        return path;
    }

    /// Opens the guided firmware upgrade wizard and goes to its download page, the firmware of the first
    /// unit chosen (no firmware service answers: the package is opened from disk), which switches the ECU
    /// into its bootloader; on the upload page's road Next then writes and verifies the firmware. The units
    /// are swapped while the later page holds the link, and the wizard cancelled as the window manager's
    /// close does.
    void onTheFirmwareWizardsLaterPage()
    {
        auto* wizard = new FirmwareUpgradeWizard(frame, device);
        m_wizard = wizard;
        ASSERT_TRUE(wizard->ShowPage(wizard->GetPage(0)));
        wizard->Show();
        ASSERT_TRUE(runEventLoopUntil([&] { return !device->isWorking(); }, waitbounds::generousMs(30000)))
            << "the wizard did not take the link";
        // What the selection page would have chosen: the first unit's own version.
        const_cast<wxVariantHash&>(wizard->selectedParams())["version"] = wxString(firmwareVersion());
        auto* download = dynamic_cast<FUWDownloadFirmwarePage*>(wizard->GetPage(3));
        ASSERT_NE(download, nullptr);
        const wxString package = firmwarePackage();
        download->setFileChooser([package](wxWindow*) { return package; });
        ASSERT_TRUE(wizard->ShowPage(download));
        ASSERT_TRUE(runEventLoopUntil([&] { return download->manualPanel()->IsShown(); },
                                      waitbounds::generousMs(60000)))
            << "the page offered no package from disk";
        wxCommandEvent open(wxEVT_BUTTON, idBrowseButtonFP);
        download->GetEventHandler()->ProcessEvent(open);
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return download->isReady() || download->bootLine()->GetLabel() == "Comm error."; },
            waitbounds::generousMs(60000)))
            << download->downloadLine()->GetLabel() << " / " << download->stateLine()->GetLabel();
        ASSERT_TRUE(download->isReady()) << download->bootLine()->GetLabel();
        if (GetParam().road == Road::FirmwareWizardUploadPage)
        {
            auto* upload = dynamic_cast<FUWUploadFirmwarePage*>(wizard->GetPage(4));
            ASSERT_NE(upload, nullptr);
            upload->setMessageShower(
                [this](const wxString& title, const wxString&) { m_pageBoxes.push_back(title); });
            wxWindow* next = wizard->FindWindow(wxID_FORWARD);
            ASSERT_NE(next, nullptr);
            wxCommandEvent press(wxEVT_BUTTON, wxID_FORWARD);
            press.SetEventObject(next);
            next->GetEventHandler()->ProcessEvent(press);
            ASSERT_EQ(wizard->GetCurrentPage(), upload);
            ASSERT_TRUE(
                runEventLoopUntil([&] { return upload->hasEnded(); }, waitbounds::generousMs(120000)));
            ASSERT_EQ(upload->statusLine()->GetLabel(), "Upload firmware succeeded.");
        }
        swapWhileTheLinkIsHeld();
        closeTheWizard();
    }

    /// Opens a file that is no log (as from the recent files) as the cable goes over to the other unit: the
    /// link is stopped for the load and started again when it fails.
    void acrossALogThatFailsToLoad()
    {
        const wxString path = temp.write("broken.quorlog", "this is no log\n");
        relay.swap(GetParam().silenceMs, GetParam().held);
        EXPECT_FALSE(frame->OpenLogFile(path)) << "the broken log was taken";
        ASSERT_TRUE(runEventLoopUntil([&] { return relay.swapped(); }, 60000));
    }

    /// The description's VE Table frame (opened from its menu when none shows); its grid, or null.
    QUORTableEditor* veGrid()
    {
        if (!shownTableFrame("veTable"))
        {
            const int entry = frame->GetMenuBar()->FindMenuItem("Tables", "VE Table");
            if (entry == wxNOT_FOUND)
                return nullptr;
            wxCommandEvent choose(wxEVT_MENU, entry);
            choose.SetEventObject(frame);
            frame->ProcessWindowEvent(choose);
        }
        UserDialogFrameBase* dialog = nullptr;
        if (!runEventLoopUntil([&] { return (dialog = shownTableFrame("veTable")) != nullptr; }, 30000))
            return nullptr;
        auto* editor = dynamic_cast<TableEditor*>(dialog->getStaticViewersController());
        return editor ? dynamic_cast<QUORTableEditor*>(editor->GetTable()) : nullptr;
    }

    /// A value typed into the VE cell, and Alt-B pressed in its window, as a tuner goes on.
    void typeAndBurn()
    {
        QUORTableEditor* grid = veGrid();
        ASSERT_NE(grid, nullptr) << "no VE Table window";
        const int row = grid->GetNumberRows() - 2;
        const int typed = grid->GetCellValue(row, TypedCol) == 123 ? 122 : 123;
        ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, row, TypedCol, wxString::Format("%d", typed)));
        UserDialogFrameBase* window = shownTableFrame("veTable");
        ASSERT_NE(window, nullptr);
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = 'B';
        key.SetAltDown(true);
        key.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(key);
    }

    /// The SD card window's own boxes, each answered OK as it comes up, as a user does.
    std::vector<wxString> cardBoxes;
    std::function<void(const wxString&, const wxString&, long)> m_programsCardBox =
        std::exchange(SDCardDialog::messageBox(),
                      [this](const wxString& text, const wxString&, long) { cardBoxes.push_back(text); });
    SimK7Ecu other;
    EcuRelay relay{ecu, other};
    SimTriggerWheel wheel;
    SimSdCard firstCard;
    SimSdCard otherCard;
    SimSdCardMenu firstCardMenu{firstCard};
    SimSdCardMenu otherCardMenu{otherCard};
    SimK7Extras1223 firstExtras;
    SimK7Extras1223 otherExtras;
    FirmwareBoxes prompts;
    SimBootloader firstBoot{bootOptions()};
    SimBootloader otherBoot{bootOptions()};
    MainFrame* frame = nullptr;
    QuorDeskController* controller = nullptr;
    QuorDeviceController* device = nullptr;
    /// The names asked since the program came online, how often the other unit's was, and what the other
    /// unit had taken when it first was.
    std::vector<wxString> named;
    int asked = 0;
    Given givenBeforeTheName;

private:
    std::unique_ptr<DeviceEventServices::Scope> m_naming;
    std::unique_ptr<PrompterScope> m_configPrompter;
    std::function<int(const wxString&, const wxString&, long)> m_directorAsk = SDCardDirector::ask();
    std::function<void(const wxString&, const wxString&, unsigned)> m_directorNotice =
        SDCardDirector::notice();
    std::unique_ptr<FileCommandServices::Scope> m_files;
    FirmwareChoice::Shower m_previousShower;
    FirmwareDirector::Notifier m_previousNotifier;
    std::unique_ptr<BoxesKept> m_prompter;
    bool m_choiceSet = false;
    /// The cable went as a transfer's verify told its result.
    bool m_swappedAtTheEnd = false;
    /// The boxes the wizard's pages showed.
    std::vector<wxString> m_pageBoxes;
    wxWeakRef<wxWizard> m_wizard;
};

std::string caseName(const ::testing::TestParamInfo<SwapCase>& info)
{
    return info.param.name;
}

} // namespace

// The ECU behind the open port changed (while the row's window held the link, or with the link running), then
// a VE cell typed and burnt: the other unit is asked its name, the state field names it and not the first
// unit, and it took nothing given for the first unit before it was named. Today the resume goes on with the
// serial it kept: "Online: sim_car-482913" over the other unit, which takes the typed cell and its burn.
TEST_P(EcuSwapBehindOpenPort, TheOtherUnitIsNamedBeforeAnythingGivenForTheFirstReachesIt)
{
    ASSERT_NE(startThroughTheRelay(), nullptr);
    ASSERT_NO_FATAL_FAILURE(swapOnTheRoad());

    // The link talks to the other unit again, once it has named it; where it never does, once it goes on with
    // the first unit's serial, and the cell typed then shows what reaches the other.
    const int served = other.realtimeServed();
    const auto talking = [&] { return controller->isK7Online() && other.realtimeServed() > served + 4; };
    if (!runEventLoopUntil(
            [&] { return asked > 0 && device->unitOnTheLine() == wxString(OtherUnit) && talking(); },
            waitbounds::generousMs(30000)))
        ASSERT_TRUE(runEventLoopUntil(talking, waitbounds::generousMs(120000)))
            << "the link did not talk to the other unit again; the state field says " << state();
    ASSERT_NO_FATAL_FAILURE(typeAndBurn());
    const int burns = other.burns();
    STDataMgrFacade* st = controller->getSTDataMgr();
    runEventLoopUntil([&] { return other.burns() > burns || (st && st->getUnconfirmedWrites().empty()); },
                      waitbounds::generousMs(30000));

    const Given given = asked > 0 ? givenBeforeTheName : givenToTheOther();
    EXPECT_EQ(asked, 1) << "the other unit was asked its name " << asked << " times; the state field says "
                        << state();
    EXPECT_EQ(device->unitOnTheLine().ToStdString(), OtherUnit);
    EXPECT_FALSE(state().Contains("sim_car")) << state();
    EXPECT_EQ(given.memoryOps, 0u)
        << "writes, burns, stores or loads given for the first unit reached the other";
    EXPECT_EQ(given.locks, 0u) << "locks given for the first unit reached the other";
    EXPECT_EQ(given.loggerStarts, 0) << "the first unit's trigger logger was switched on in the other";
    EXPECT_EQ(given.eepromWrites, 0) << "EEPROM writes given for the first unit reached the other";
    EXPECT_FALSE(given.cardTouched) << "the other unit's card was erased, or its logging started";
}

INSTANTIATE_TEST_SUITE_P(Swaps, EcuSwapBehindOpenPort, ::testing::ValuesIn(SwapCases), caseName);
