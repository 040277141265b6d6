// The started program online on the simulated ECU through a port that stays open while the ECU behind it
// changes (a relay between the program and two simulated ECUs, the first unit 482913, then the other unit
// 777001), on the menu-mode link (1.1.90) and the trigger-frame link (1.2.23): the link simply running with
// a second's silence between the two, and each window that borrows the link with the change made while it
// is open and the window closed after. A VE cell is typed and burnt then, as a tuner goes on. The other unit
// is asked its name once, and nothing given for the first unit (a write, a burn, a store, a lock, a logger
// switched on) reaches it before it is named: the link reads who answers before it talks again. What the
// program sends during the silence is lost, as on a cable between two plugs, or held and handed to the other
// unit first, as by an adapter whose flow control stops its output with the cable out.
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameIds.h"
#include "app/ProgramModules.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "canvas/bcStatusBar.h"
#include "canvas/bcToolBar.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/sdcard/SDCardFile.h"
#include "comm/packets/TriggerFrame.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "firmware/ui/BootLoaderUpgradeWizard.h"
#include "firmware/ui/FirmwareChoice.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "firmware/ui/SimpleFwPanel.h"
#include "projects/ui/EepromConfigCommands.h"
#include "sdcard/ui/SDCardDialog.h"
#include "tests/app/CellTyping.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/EcuRelay.h"
#include "tests/support/SampleEcu.h"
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
#include "wizards/guided/FirmwareUpgradeWizard.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/weakref.h>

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
};

/// The cell typed: the grid's row above the bottom one (the stored table's second row), third column.
constexpr int TypedCol = 2;

/// What the other unit had taken that was given for a unit: its memory operations (writes, burns, stores,
/// loads), its lock commands, its trigger logger's starts and its EEPROM writes.
struct Given
{
    size_t memoryOps = 0;
    size_t locks = 0;
    int loggerStarts = 0;
    int eepromWrites = 0;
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
        SDStaticInfo::setDirty(true);
    }
    ~EcuSwapBehindOpenPort() override
    {
        m_naming.reset();
        closeWindow();
        relay.stop();
        ecu.stop();
        other.stop();
        SDCardDialog::messageBox() = m_programsCardBox;
        SDStaticInfo::setDirty(true);
    }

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

    /// Opens the SD card window, swaps the units once its search has read from the first unit's card and
    /// closes it once the other unit has heard from the program.
    void withTheSdCardWindow()
    {
        const long reads = firstCardReads();
        bool ran = false;
        wxTheApp->CallAfter([&] {
            ran = true;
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
        ASSERT_TRUE(runEventLoopUntil([&] { return relay.swapped(); }, 60000));
        if (GetParam().held)
            ASSERT_TRUE(
                runEventLoopUntil([&] { return other.bytesReceived() > 0; }, waitbounds::generousMs(30000)))
                << "the bytes held over the silence did not reach the other unit";
        graph->Close();
        ASSERT_TRUE(runEventLoopUntil([&] { return !triggersWindow(); }, 60000)) << "the window stayed";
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
}

INSTANTIATE_TEST_SUITE_P(Swaps, EcuSwapBehindOpenPort, ::testing::ValuesIn(SwapCases), caseName);
