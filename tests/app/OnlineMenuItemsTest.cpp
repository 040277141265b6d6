// The menu items that need the ECU, one after the other on the first start's root against the simulated ECU
// as `make sim-ecu` serves it (firmware 1.2.23 with its configuration dump and its SD card): each ends in a
// window or a result the user sees, and the live data flows again afterwards; F1 in the windows they open
// opens each window's own help page (F2 in "Triggers", whose F1 shows and hides its list of keys). Config
// Download shows its progress window until it ends, a command given while the link resumes after it runs
// once the link is back, and a marker added while a quorlog records is told in the status bar. A command
// whose box stands open as another unit comes leaves the link to connect to that unit.
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameIds.h"
#include "app/toolbar/ConfigToolBarTools.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "canvas/bcButton.h"
#include "canvas/bcLabel.h"
#include "canvas/bcMessageDialog.h"
#include "canvas/bcProgressDialog.h"
#include "canvas/bcStatusBar.h"
#include "canvas/bcToolBar.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/TriggerFrame.h"
#include "common/GeneralEvent.h"
#include "common/ui/AccessibleText.h"
#include "common/ui/HelpUtil.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "data/ConfigFileSaver.h"
#include "data/QuorCommand.h"
#include "dialogs/core/STViewerTextCtrl.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "dialogs/device/QuorCommTerminal.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "projects/ui/EepromConfigCommands.h"
#include "sdcard/ui/SDCardDirector.h"
#include "tests/app/CellTyping.h"
#include "tests/app/FirmwareBoxes.h"
#include "tests/app/IgnitionLockWindow.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/SampleEcu.h"
#include "tests/support/SimK7Extras1223.h"
#include "triggerlog/ui/TriggerLogGraph.h"
#include "web/ui/QDFilesUpdaterWindows.h"
#include "widgets/groups/GaugeCarrierAdvFrame.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditor.h"
#include "wizards/ConfigDownloadDirector.h"
#include "wizards/setup/AnalogInputCalibration.h"
#include "wizards/setup/LockPanels.h"
#include "wizards/setup/WBO2CalibrationFrame.h"

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/regex.h>
#include <wx/spinctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace mainframetest;

namespace {

/// The VE cell of row 1, column 2 on the program's page 2, which the first read of the pages brings.
constexpr int VeProgramPage = 2;
constexpr size_t VeCellOffset = 1 * 16 + 2;

/// A road by which the link comes to "connected" (the rows of the table of roads below).
enum class Road
{
    DetectionAfterASilentEcu,
    ReconnectionAfterAReplug,
    ResumeAfterALend,
    ResumeAfterADownloadThatLosesThePage,
    FirstConnection,
    RateChange
};

struct RoadCase
{
    const char* name;
    Road road;
};

/// How the link comes to read the ECU before it is told connected.
enum class ReadRoad
{
    LendEnds,
    Replug,
    EcuBackAfterAStop,
    /// The program's first read of the ECU after its start, the cable pulled and plugged in it.
    FirstRead,
    /// No read yet: the cable pulled, the link looks for the ECU until the cable is plugged back.
    LinkLooksAfterAPull,
};

/// The program against the simulated ECU that `make sim-ecu` serves, with its configuration dump and card.
class OnlineMenuRig : public OnlineStart
{
protected:
    OnlineMenuRig() : OnlineStart("sim_car") { loadK7Pages1223(ecu); }
    ~OnlineMenuRig() override
    {
        // The ECU's thread reads the card: both go before it.
        closeWindow();
        ecu.stop();
        SDCardDirector::notice() = [](const wxString&, const wxString&, unsigned) {};
    }

    /// What the link's events show of a read the test started: the pulled cable noticed, and the ECU's
    /// writes and burns when the link is told connected after the read.
    struct ReadSeen
    {
        int disconnected = 0;
        long writesAtConnected = -1;
        long burnsAtConnected = -1;
        int pageReadsAtConnected = -1;
        bool watching = false;
    };

    /// Has the link read the ECU again by `road` (a replug, bringing `otherUnit` where one is named, or a
    /// lend's end) and holds the read after five pages; null, with a failure, when the read is not reached.
    /// On the road of a pull the link is left looking for the ECU, the cable out, until letTheReadGoOn().
    /// The state is shared with the frame's handler, which outlives the test.
    std::shared_ptr<ReadSeen> startTheReadAndPauseIt(MainFrame* frame, ReadRoad road, const char* otherUnit)
    {
        QuorDeviceController* device = frame->GetController()->getDeviceController();
        SimK7Ecu::Faults& faults = ecu.faults();
        auto seen = std::make_shared<ReadSeen>();
        SimK7Ecu* simulated = &ecu;
        frame->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [seen, simulated](QuorDeviceControllerEvent& event) {
            event.Skip();
            if (event.GetId() == QDC_EVENT_DEVICE_DISCONNECTED)
                ++seen->disconnected;
            if (seen->watching && seen->writesAtConnected < 0 &&
                (event.GetId() == QDC_EVENT_RESUMED || event.GetId() == QDC_EVENT_DEVICE_CONNECTED ||
                 event.GetId() == QDC_EVENT_DEVICE_RECONNECTED))
            {
                seen->writesAtConnected = simulated->writesApplied();
                seen->burnsAtConnected = simulated->burns();
                seen->pageReadsAtConnected = simulated->pageReads();
            }
        });
        faults.pauseMs = 0;
        if (road == ReadRoad::Replug || road == ReadRoad::LinkLooksAfterAPull)
        {
            ecu.pullCable();
            if (!runEventLoopUntil([&] { return seen->disconnected > 0; }, 60000))
            {
                ADD_FAILURE() << "the pulled cable was not noticed";
                return nullptr;
            }
            if (road == ReadRoad::LinkLooksAfterAPull)
            {
                if (device->isConnected() || device->isReadingTheEcu() || !device->isWorking())
                {
                    ADD_FAILURE() << "the link does not look for the ECU";
                    return nullptr;
                }
                seen->watching = true;
                return seen;
            }
            if (!plugBack(otherUnit))
                return nullptr;
        }
        else
        {
            device->lendLink();
            device->resume(0);
        }
        faults.pauseAtPageReads = ecu.pageReads() + 5;
        if (!runEventLoopUntil([&] { return faults.paused.load(); }, 60000) || !device->isReadingTheEcu())
        {
            ADD_FAILURE() << "the pages were not read";
            return nullptr;
        }
        seen->watching = true;
        return seen;
    }

    /// The name prompt of every unit that comes answered, while the scope lives.
    std::unique_ptr<DeviceEventServices::Scope> nameEveryUnitThatComes()
    {
        DeviceEventServices services = DeviceEventServices::get();
        services.askText = [](wxWindow*, const wxString&, const wxString&, wxString& answer) {
            answer = "othercar";
            return true;
        };
        return std::make_unique<DeviceEventServices::Scope>(services);
    }

    /// Pulls the cable and, once the program noticed, plugs in `unit` (the same one when null); true once the
    /// program is online with the unit that came.
    bool swapTheUnit(MainFrame* frame, const char* unit)
    {
        QuorDeskController* controller = frame->GetController();
        ecu.pullCable();
        if (!runEventLoopUntil([&] { return !controller->isK7Online(); }, 60000))
        {
            ADD_FAILURE() << "the pulled cable was not noticed";
            return false;
        }
        if (!plugBack(unit))
            return false;
        const wxString coming = unit ? unit : SimK7Ecu::SerialText;
        return runEventLoopUntil(
            [&] {
                return controller->isK7Online() &&
                       controller->getDeviceController()->unitOnTheLine() == coming;
            },
            120000);
    }

    /// Plugs the pulled cable back, to the same unit or to `otherUnit` where one is named, on the port's
    /// name; false, with a failure, when it cannot.
    bool plugBack(const char* otherUnit)
    {
        if (!(otherUnit ? ecu.plugCable(otherUnit) : ecu.plugCable()))
        {
            ADD_FAILURE() << "the cable could not be plugged in again";
            return false;
        }
        const wxString port = temp.file("ecu");
        ::unlink(port.c_str());
        if (::symlink(ecu.slavePath().c_str(), port.c_str()) != 0)
        {
            ADD_FAILURE() << "the port's link was not made";
            return false;
        }
        return true;
    }

    /// Lets the read that startTheReadAndPauseIt() held go on: the paused read reads on, or the link that
    /// looks after a pull finds the cable plugged back (to `otherUnit` where one is named).
    void letTheReadGoOn(ReadRoad road, const char* otherUnit)
    {
        if (road == ReadRoad::LinkLooksAfterAPull)
            ASSERT_TRUE(plugBack(otherUnit));
        ecu.faults().paused = false;
    }

    /// After a replug that brought another unit during the read: waits for it to be connected and for the
    /// box that tells what was held for the ECU before (`held`, in the failure's words) and names it by
    /// `name`, then a second more for anything that would still go to the other unit.
    /// Waits for the other unit's connection to tell the held command `name` in one box after the boxes
    /// `before`: the edits (`edit`, the first named) that unit's coming dropped, and the command not run.
    void untilTheHeldIsToldWithTheDroppedEdits(const ReadSeen& seen, const wxString& name,
                                               const wxString& edit, size_t before)
    {
        ASSERT_TRUE(runEventLoopUntil([&] { return seen.writesAtConnected >= 0; }, 120000))
            << "the other unit was not connected";
        ASSERT_TRUE(runEventLoopUntil([&] { return boxes.texts.size() > before; }, 30000))
            << "the held " << name << " was not told";
        // A second box that would still come.
        runEventLoopFor(1000);
        ASSERT_EQ(boxes.texts.size(), before + 1)
            << "more than one box for the one command: " << boxes.texts[before] << "\n---\n"
            << boxes.texts.back();
        const wxString& told = boxes.texts.back();
        EXPECT_TRUE(told.StartsWith("Another ECU came on the line (serial number v1.1_u777001)")) << told;
        EXPECT_TRUE(told.Contains("\n    " + edit)) << told;
        // Its last line names the command (with the others pressed beside it) as not run.
        const wxString last = told.AfterLast('\n');
        EXPECT_TRUE(last.Contains(name)) << told;
        EXPECT_TRUE(last.EndsWith(" not run, as it was given for the ECU before.") ||
                    last.EndsWith(" not run, as they were given for the ECU before."))
            << told;
    }

    /// Waits for Dev > Save EEPROM cfg to tell its end: the file saved, or an error.
    bool eepromSaveTold()
    {
        return runEventLoopUntil(
            [&] {
                return anyStartsWith(presenter.infos, "Information|Config has been saved") ||
                       !presenter.errors.empty();
            },
            120000);
    }

    /// The files of `pattern` anywhere below the test's folder.
    wxArrayString files(const wxString& pattern) const
    {
        wxArrayString found;
        wxDir::GetAllFiles(temp.path(), &found, pattern);
        return found;
    }

    static bool anyStartsWith(const std::vector<wxString>& texts, const wxString& start)
    {
        for (const wxString& text : texts)
            if (text.StartsWith(start))
                return true;
        return false;
    }

    static GaugeCarrierAdvFrame* shownCalibrationFrame()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* frame = dynamic_cast<GaugeCarrierAdvFrame*>(top); frame && frame->IsShown())
                return frame;
        return nullptr;
    }

    /// The program on the first start's root against the ECU with its configuration dump and its card, once
    /// the ECU's pages are read (a VE cell of them shows); null, with a failure, when it is not.
    MainFrame* startOnlineWithItsPages()
    {
        MainFrame* frame = startOnTheFirstRoot();
        const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
        if (!frame || !untilOnlineWith(frame, VeProgramPage, VeCellOffset, vePage[VeCellOffset]))
        {
            ADD_FAILURE() << "the ECU's pages were not read";
            return nullptr;
        }
        return frame;
    }

    /// The program on the first start's root against the ECU with its configuration dump and its card, as it
    /// starts, the link's preferred rate `preferredRate` (the ECU's when 0); null, with a failure, when it
    /// does not start.
    MainFrame* startOnTheFirstRoot(int preferredRate = 0)
    {
        if (fillFirstRunRoot().empty())
        {
            ADD_FAILURE() << "the first start's root was not filled";
            return nullptr;
        }
        serveK7Extras1223(ecu, extras, temp.file("config/fw_desc/firmware_1.2.23/global.h").ToStdString());
        return startOnline(wxString(), preferredRate);
    }

    /// Where the configuration the program holds as the ECU's differs from the ECU's own memory (every page
    /// of firmware 1.2.23, page 30 from the EEPROM), empty where it does not.
    wxString notAsTheEcu(QuorDeskController* controller) const
    {
        STDataMgrFacade* st = controller->getSTDataMgr();
        if (!st || !st->m_deviceModel)
            return "no configuration of the ECU";
        const std::vector<unsigned char> eeprom = ecu.eeprom();
        for (size_t i = 0; i < std::size(K7Pages1223); ++i)
        {
            const K7Page& layout = K7Pages1223[i];
            const std::vector<unsigned char> memory =
                layout.page == 30 ? std::vector<unsigned char>(eeprom.begin() + K7SharedEepromBase1223,
                                                               eeprom.begin() + K7SharedEepromBase1223 + 64)
                                  : ecu.pageRam(i);
            for (int offset = 0; offset < layout.size && offset < static_cast<int>(memory.size()); ++offset)
                if (st->m_deviceModel->getRawData(layout.page, offset) != memory[size_t(offset)])
                    return wxString::Format("page %d byte %d holds %d, the ECU's %d", layout.page, offset,
                                            st->m_deviceModel->getRawData(layout.page, offset),
                                            memory[size_t(offset)]);
        }
        return wxString();
    }

    SimK7Extras1223 extras;
    std::vector<wxString> notices, questions;
};

/// The rig for a road test of something done while the link reads the ECU's pages, on the rows of `Case`:
/// each test starts with the program online with the ECU's pages, the ECU's bytes paced as a line carries
/// them, so that a later read of its pages lasts long enough to act in.
template <class Case> class DuringTheRead : public OnlineMenuRig, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        ecu.setByteTimed(true);
        frame = startOnlineWithItsPages();
        ASSERT_NE(frame, nullptr);
        device = frame->GetController()->getDeviceController();
        ASSERT_NE(device, nullptr);
    }

    MainFrame* frame = nullptr;
    QuorDeviceController* device = nullptr;
};

class OnlineMenuItems : public OnlineMenuRig, public ::testing::WithParamInterface<RoadCase>
{
};

} // namespace

TEST_F(OnlineMenuItems, EachEndsInAResultTheUserSeesAndTheLiveDataFlowsAfterwards)
{
    ASSERT_FALSE(fillFirstRunRoot().empty());
    const wxString header = temp.file("config/fw_desc/firmware_1.2.23/global.h");
    ASSERT_TRUE(wxFileName::FileExists(header));
    serveK7Extras1223(ecu, extras, header.ToStdString());
    const size_t logs = extras.card.logs().size();
    ASSERT_EQ(logs, 2u);
    SDCardDirector::notice() = [&](const wxString&, const wxString& text, unsigned) {
        notices.push_back(text);
    };
    SDCardDirector::ask() = [&](const wxString& text, const wxString&, long) {
        questions.push_back(text);
        return wxYES;
    };
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
    ASSERT_TRUE(untilOnlineWith(frame, VeProgramPage, VeCellOffset, vePage[VeCellOffset]));
    QuorDeskController* controller = frame->GetController();

    struct Item
    {
        const char* path;
        int id;
        /// The result the user sees has come.
        std::function<bool()> done;
        /// What else holds afterwards.
        std::function<void()> check;
    };
    const Item items[] = {
        {"Tools > SD Card log > Start", idMenuMMCLogStart,
         [&] { return anyStartsWith(notices, "SDCard - Logging started"); },
         [&] {
             EXPECT_TRUE(ecu.triggerFrameCardLogging());
             EXPECT_TRUE(questions.empty())
                 << "a card of the ECU's own firmware starts unasked: " << questions[0];
         }},
        {"Tools > SD Card log > Stop", idMenuMMCLogStop,
         [&] { return anyStartsWith(notices, "SDCard - Logging stopped"); },
         [&] { EXPECT_FALSE(ecu.triggerFrameCardLogging()); }},
        {"Tools > SD Card log > Erase", idMenuMMCLogErase,
         [&] { return anyStartsWith(notices, "SDCard - SDCard empty"); },
         [&] {
             ASSERT_EQ(questions.size(), 1u) << "Erase asks first";
             EXPECT_TRUE(questions[0].StartsWith("Erase every log")) << questions[0];
             EXPECT_TRUE(extras.card.logs().empty());
         }},
        {"Dev > Save EEPROM cfg", idMenuSaveEEpromCfg,
         [&] {
             return anyStartsWith(presenter.infos, "Information|Config has been saved") ||
                    anyStartsWith(presenter.errors, "Error|");
         },
         [&] {
             EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];
             const wxArrayString saved = files("*.quorcfg2");
             ASSERT_FALSE(saved.empty());
             const std::string text = TempDir::read(saved.Last().ToStdString());
             EXPECT_NE(text.find("custom_curve0"), std::string::npos) << text.substr(0, 400);
         }},
        {"Tools > Firmware > Config Download", idMenuConfigDownload,
         [&] { return anyStartsWith(boxes.texts, "Config download completed successfully!"); },
         [&] {
             const wxArrayString saved = files("*.quorcfg");
             ASSERT_FALSE(saved.empty());
             const std::string text = TempDir::read(saved.Last().ToStdString());
             // The ECU's configuration block, named after the firmware's header, with the ECU's bytes.
             EXPECT_NE(text.find("primePulse="), std::string::npos) << text.substr(0, 400);
             EXPECT_NE(text.find("fan_channel=12"), std::string::npos) << text.substr(0, 400);
         }},
        {"Dev > Compare Firmware Configs", idCompareFirmwareConfigs,
         [&] { return anyStartsWith(boxes.texts, "Config files "); },
         [&] {
             // What the program read from the ECU and what the ECU prints of itself agree.
             EXPECT_TRUE(anyStartsWith(boxes.texts, "Config files are identical.")) << boxes.texts.back();
         }},
        {"Tools > TPS Calibration", idMenuTPSCalibration, [&] { return shownCalibrationFrame() != nullptr; },
         [&] {
             GaugeCarrierAdvFrame* calibration = shownCalibrationFrame();
             ASSERT_NE(calibration, nullptr);
             EXPECT_EQ(calibration->GetTitle(), "TPS calibration");
             calibration->Destroy();
         }},
    };
    for (const Item& item : items)
    {
        SCOPED_TRACE(item.path);
        // Each item starts from a settled link: online, with live data.
        ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 60000));
        ASSERT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "no live data before the item";
        wxMenuBar* bar = frame->GetMenuBar();
        ASSERT_NE(bar->FindItem(item.id), nullptr);
        EXPECT_TRUE(bar->IsEnabled(item.id)) << "greyed online";
        wxCommandEvent command(wxEVT_MENU, item.id);
        frame->ProcessWindowEvent(command);
        ASSERT_TRUE(runEventLoopUntil(item.done, 60000))
            << "nothing told; boxes: " << boxes.texts.size() << ", notices: " << notices.size();
        item.check();
        EXPECT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 60000));
        EXPECT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "the live data did not come back";
    }
}

namespace {

/// The program started on a port that is not there, with the device notices kept.
class MistypedPort : public MainFrameStart
{
protected:
    MistypedPort() : m_services(recording()) {}

    DeviceEventServices recording()
    {
        DeviceEventServices s;
        s.askText = [](wxWindow*, const wxString&, const wxString&, wxString&) { return false; };
        s.chooseOne = [](wxWindow*, const wxString&, const wxString&, const wxArrayString&) { return -1; };
        s.differentConfig = [](wxWindow*, const ConfigChanges&) { return DifferentConfigAnswer::Closed; };
        s.notify = [this](const wxString&, const wxString& text, bool, int) { notices.push_back(text); };
        return s;
    }

    /// How often the program's log holds `needle`.
    int logged(const std::string& needle) const
    {
        wxArrayString logs;
        wxDir::GetAllFiles(temp.file("logs"), &logs, "filelog-*");
        int count = 0;
        for (const wxString& log : logs)
        {
            const std::string text = TempDir::read(log.ToStdString());
            for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
                ++count;
        }
        return count;
    }
    /// How often the program's log tells a failed open of `port`.
    int failuresLogged(const wxString& port) const { return logged("cannot open " + port.ToStdString()); }
    /// How many tries of the link ended on a port it could not open (each try reports one).
    int triesEnded() const { return logged("CANNOT_OPEN_PORT"); }

    std::vector<wxString> notices;

private:
    DeviceEventServices::Scope m_services;
};

} // namespace

TEST_F(MistypedPort, IsToldOnceWithItsNameItsReasonAndWhereAnotherIsChosen)
{
    const wxString port = temp.file("ttyUSB9");
    MainFrame* frame = startWith("comm_enabled=1\nport=" + port + "\ntimeout=100\n", {});
    ASSERT_NE(frame, nullptr);
    // The link keeps trying (an adapter plugged in later connects); the user hears of it once, and the
    // program log tells the port's failure once, not once a try.
    ASSERT_TRUE(runEventLoopUntil([&] { return triesEnded() >= 3; }, 60000)) << triesEnded();
    EXPECT_EQ(failuresLogged(port), 1);
    std::vector<wxString> told;
    for (const wxString& line : presenter.lines)
        if (line.Contains("Cannot Open Port!"))
            told.push_back(line);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].Contains("The port " + port + " does not exist")) << told[0];
    EXPECT_TRUE(told[0].Contains("Choose another port in Preferences > ECU Communication")) << told[0];
    size_t noticed = 0;
    for (const wxString& text : notices)
        noticed += text.Contains(port + " does not exist");
    EXPECT_EQ(noticed, 1u);
    EXPECT_EQ(frame->GetQuorStatusBar()->GetStatusText(MainFrame::SB_FIELD_STATE),
              " Offline: cannot open " + port);
}

namespace {
class NoCalibrationDialog : public MainFrameStart
{
};
} // namespace

// A description without the TPS calibration dialog: the item says so and points to the wizard instead of
// doing nothing.
TEST_F(NoCalibrationDialog, TpsCalibrationTellsWhyAndPointsToTheWizard)
{
    MainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    wxCommandEvent command(wxEVT_MENU, idMenuTPSCalibration);
    frame->ProcessWindowEvent(command);
    ASSERT_EQ(presenter.infos.size(), 1u);
    EXPECT_TRUE(presenter.infos[0].StartsWith("TPS Calibration|The ECU description")) << presenter.infos[0];
    EXPECT_TRUE(presenter.infos[0].Contains("has no TPS calibration dialog")) << presenter.infos[0];
    EXPECT_TRUE(presenter.infos[0].Contains("Tools > TPS Calibration Wizard")) << presenter.infos[0];
    for (wxWindow* top : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<GaugeCarrierAdvFrame*>(top), nullptr);
}

// Modbus switched on in ECU Communication while the link runs on a port that is not there: the Modbus
// dialog's item says that the mode is on and why no device is linked, not that the mode is off.
TEST_F(MistypedPort, TheModbusDialogTellsTheMissingPortOnceTheModeIsSwitchedOn)
{
    const wxString port = temp.file("ttyUSB8");
    MainFrame* frame = startWith("comm_enabled=1\nport=" + port + "\ntimeout=100\n", {});
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(runEventLoopUntil([&] { return failuresLogged(port) >= 1; }, 60000));
    struct Case
    {
        const char* modbus;
        const char* box;
    };
    for (const Case& c : {Case{"0", "MODBUS mode not enabled"},
                          Case{"1", "MODBUS mode is on, but no Modbus device is linked."}})
    {
        SCOPED_TRACE(c.modbus);
        ASSERT_TRUE(
            ConfigHelper2::getConfig(0)->saveValue("/communication/modbus/", "ModbusEnabled", c.modbus));
        boxes.texts.clear();
        wxCommandEvent command(wxEVT_MENU, idMenuDevModbusDlg);
        frame->ProcessWindowEvent(command);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(boxes.texts[0].StartsWith(c.box)) << boxes.texts[0];
        EXPECT_EQ(boxes.texts[0].Contains("The port " + port + " does not exist"), c.modbus[0] == '1')
            << boxes.texts[0];
    }
}

namespace {

/// Copies the help book as the build left it beside the program into `to`; false when a file was not copied.
bool copyHelpBook(const wxString& to)
{
    return TempDir::copyTree(wxFileName(QUORDESK_SAMPLE_LOG_TOOL).GetPath() + "/help2", to);
}

/// The window of the main help while it shows (a frame, or a dialog over a modal window), else null.
wxWindow* mainHelpShown()
{
    wxHtmlHelpWindow* page = HelpUtil::mainController().GetHelpWindow();
    wxWindow* top = page ? wxGetTopLevelParent(page) : nullptr;
    return top && top->IsShown() && !top->IsBeingDeleted() ? top : nullptr;
}

/// The title of the page the main help shows, empty while it shows none (or a blank one).
wxString mainHelpPage()
{
    if (!mainHelpShown())
        return wxString();
    wxHtmlWindow* html = HelpUtil::mainController().GetHelpWindow()->GetHtmlWindow();
    wxString text = html ? html->ToText() : wxString();
    if (!html || html->GetOpenedPage().empty() || text.Trim().Trim(false).empty())
        return wxString();
    return html->GetOpenedPageTitle();
}

/// A key as the keyboard delivers it in `window`: the key hook of its focused control (of the window itself
/// where none of its controls holds the focus), then the key press where the hook left it.
void pressKey(wxTopLevelWindow* window, int key)
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus || wxGetTopLevelParent(focus) != window)
        focus = window;
    wxKeyEvent hook(wxEVT_CHAR_HOOK);
    hook.m_keyCode = key;
    hook.SetEventObject(focus);
    if (focus->GetEventHandler()->ProcessEvent(hook))
        return;
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = key;
    down.SetEventObject(focus);
    focus->GetEventHandler()->ProcessEvent(down);
}

/// Presses the help key (F1, or the window's own) in `window` once it is on the screen and gives the title
/// of the help page that opened (empty: none), having closed the help again. The help opened over a modal
/// window runs a loop of its own: it is read and closed from a timer.
wxString pageOfHelpKey(wxTopLevelWindow* window, int key)
{
    wxWeakRef<wxTopLevelWindow> shown(window);
    runEventLoopUntil([&] { return !shown || shown->IsShownOnScreen(); }, 20000);
    if (!shown)
        return "(the window closed by itself)";
    wxString page;
    wxStopWatch clock;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        page = mainHelpPage();
        if (page.empty() && clock.Time() < 10000)
            return;
        poll.Stop();
        if (wxWindow* help = mainHelpShown())
        {
            if (auto* dialog = dynamic_cast<wxDialog*>(help); dialog && dialog->IsModal())
                dialog->EndModal(wxID_OK);
            else
                help->Close(true);
        }
    });
    poll.Start(50);
    pressKey(shown, key);
    runEventLoopUntil([&] { return !poll.IsRunning(); }, 30000);
    poll.Stop();
    runEventLoopUntil([] { return mainHelpShown() == nullptr; }, 10000);
    return page;
}

/// The shown top-level window whose title starts with `title`, or null.
wxTopLevelWindow* shownStartingWith(const wxString& title)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (top->IsShown() && !top->IsBeingDeleted() && top->GetLabel().StartsWith(title))
            return dynamic_cast<wxTopLevelWindow*>(top);
    return nullptr;
}

} // namespace

// Each of these windows has a page of its own in the help book, and F1 in it opens that page, not the book's
// overview of the tools; in "Triggers", whose F1 shows its key list, F2 does. The modal ones are judged from
// within their own loops.
TEST_F(OnlineMenuItems, F1InEachToolWindowOpensTheWindowsOwnHelpPage)
{
    ASSERT_FALSE(fillFirstRunRoot().empty());
    ASSERT_TRUE(copyHelpBook(temp.file("help2")));
    const wxString header = temp.file("config/fw_desc/firmware_1.2.23/global.h");
    serveK7Extras1223(ecu, extras, header.ToStdString());
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
    ASSERT_TRUE(untilOnlineWith(frame, VeProgramPage, VeCellOffset, vePage[VeCellOffset]));
    QuorDeskController* controller = frame->GetController();
    QDFilesUpdaterWindows updaterWindows(frame);

    const auto menu = [frame](int id) {
        return [frame, id] {
            wxCommandEvent command(wxEVT_MENU, id);
            frame->ProcessWindowEvent(command);
        };
    };
    const struct
    {
        const char* what;
        std::function<void()> open;
        const char* title; ///< the start of the window's title
        const char* page;  ///< the title of its page
        int key = WXK_F1;  ///< the key that opens it
    } windows[] = {
        {"Tools > TPS Calibration", menu(idMenuTPSCalibration), "TPS calibration", "TPS calibration"},
        {"Tools > WBO2 Calibration", menu(idMenuWBO2CalibrationNew), "WBO2 Calibration", "WBO2 calibration"},
        {"Tools > Ignition Lock", menu(idIgnitionLock), "Ignition Lock", "Ignition lock"},
        {"Tools > IAC Lock", menu(idIACLock), "IAC Lock", "IAC lock"},
        {"Tools > Tachometer Lock", menu(idTachoLock), "Tachometer Lock", "Tachometer lock"},
        {"Tools > SD Card log > Search SD files", menu(idMenuSDCardK7), "SD Card overview",
         "SD card overview"},
        {"Tools > Record triggerlog", menu(idToolsTriggerLogK7), "Triggers", "Analyze/record trigger log",
         WXK_F2},
        {"the file updater's question",
         [&updaterWindows] {
             bool dontAskAgain = false;
             updaterWindows.Ask(2, dontAskAgain);
         },
         "File updater", "Automatic file updates (description and settings)"},
        // Asked with no update server set, the updater tells where the setting goes.
        {"Preferences > Update ini files from web", menu(idQDFilesUpdateManually), "File updater",
         "Automatic file updates (description and settings)"},
    };
    for (const auto& row : windows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 60000));
        const wxString title = row.title;
        wxString page;
        bool judged = false;
        // Looked for from the event loop, so that a modal window is judged and closed inside its own loop.
        auto look = std::make_shared<std::function<void(wxStopWatch)>>();
        *look = [&, look](wxStopWatch clock) {
            wxTopLevelWindow* window = shownStartingWith(title);
            if (!window)
            {
                if (clock.Time() < 30000)
                    wxTheApp->CallAfter([look, clock] {
                        if (*look)
                            (*look)(clock);
                    });
                else
                    judged = true;
                return;
            }
            page = pageOfHelpKey(window, row.key);
            judged = true;
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
                dialog->Close();
            else
                window->Close(true);
        };
        wxTheApp->CallAfter([look] {
            if (*look)
                (*look)(wxStopWatch());
        });
        row.open();
        ASSERT_TRUE(runEventLoopUntil([&] { return judged; }, 60000));
        *look = nullptr;
        EXPECT_EQ(page.ToStdString(), row.page)
            << (row.key == WXK_F1 ? "F1" : "F2") << " in \"" << row.title << "\"";
        runEventLoopUntil([&] { return shownStartingWith(title) == nullptr; }, 10000);
    }
}

// "Triggers" keeps its own keys on the display's keyboard (XTest): F1 shows its list of keys and hides it
// again, and opens no help page; F2 opens the window's page of the help book.
TEST_F(OnlineMenuItems, PointerF1InTriggersTogglesItsKeyListAndF2OpensItsPage)
{
    ASSERT_FALSE(fillFirstRunRoot().empty());
    ASSERT_TRUE(copyHelpBook(temp.file("help2")));
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
    ASSERT_TRUE(untilOnlineWith(frame, VeProgramPage, VeCellOffset, vePage[VeCellOffset]));
    wxCommandEvent open(wxEVT_MENU, idToolsTriggerLogK7);
    frame->ProcessWindowEvent(open);
    TriggerLogGraph* graph = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (wxWindow* top : wxTopLevelWindows)
                if ((graph = dynamic_cast<TriggerLogGraph*>(top)) && graph->IsShownOnScreen())
                    return true;
            graph = nullptr;
            return false;
        },
        30000))
        << "Tools > Record triggerlog opened no \"Triggers\" window";
    wxWeakRef<wxTopLevelWindow> window(graph);
    bcLabel* panel = graph->helpPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetAlpha(), 0) << "the key list shows before F1";

    DisplayInputLock turn;
    wxUIActionSimulator sim;
    // The keyboard goes where the user clicks: into the graph, clear of its title strip and buttons.
    const wxPoint inside = graph->ClientToScreen(wxPoint(graph->GetClientSize().x / 2, 120));
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            if (!window)
                return false;
            sim.MouseMove(inside);
            sim.MouseClick();
            runEventLoopFor(50);
            wxWindow* focus = wxWindow::FindFocus();
            return window->IsActive() && focus && wxGetTopLevelParent(focus) == window;
        },
        20000))
        << "the window never took the keyboard";

    sim.Char(WXK_F1);
    EXPECT_TRUE(runEventLoopUntil([&] { return window && panel->GetAlpha() > 0; }, 20000))
        << "F1 shows the key list";
    // A page opened by F1 would be on its way by now: the key list came from the same key press.
    runEventLoopFor(300);
    EXPECT_EQ(mainHelpShown(), nullptr) << "F1 opened the help page \"" << mainHelpPage() << "\"";
    sim.Char(WXK_F1);
    EXPECT_TRUE(runEventLoopUntil([&] { return window && panel->GetAlpha() == 0; }, 20000))
        << "F1 again hides the key list";

    sim.Char(WXK_F2);
    wxString page;
    EXPECT_TRUE(runEventLoopUntil([&] { return !(page = mainHelpPage()).empty(); }, 20000))
        << "F2 opened no help page";
    EXPECT_EQ(page.ToStdString(), "Analyze/record trigger log");
    if (wxWindow* help = mainHelpShown())
        help->Close(true);
    runEventLoopUntil([] { return mainHelpShown() == nullptr; }, 10000);
    ASSERT_TRUE(window);
    EXPECT_EQ(panel->GetAlpha(), 0) << "F2 toggled the key list";
    window->Close(true);
    runEventLoopUntil([&] { return !window; }, 10000);
}

namespace {

/// The shown progress window that the accessibility bus names `title`, or null.
bcProgressDialog* shownProgress(const wxString& title)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<bcProgressDialog*>(top); dialog && dialog->IsShown() &&
                                                                 !dialog->IsBeingDeleted() &&
                                                                 AccessibleText::GetName(dialog) == title)
            return dialog;
    return nullptr;
}

/// Where the toolkit lays a widget out on the screen (a menu's title or entry); empty while it has no room.
wxRect toolkitScreenRect(void* widget)
{
    struct Allocation
    {
        int x, y, width, height;
    };
    using GetAllocation = void (*)(void*, Allocation*);
    using GetWindow = void* (*)(void*);
    using GetOrigin = int (*)(void*, int*, int*);
    using GetMapped = int (*)(void*);
    static const auto allocation =
        reinterpret_cast<GetAllocation>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_allocation"));
    static const auto window = reinterpret_cast<GetWindow>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto origin = reinterpret_cast<GetOrigin>(::dlsym(RTLD_DEFAULT, "gdk_window_get_origin"));
    static const auto mapped = reinterpret_cast<GetMapped>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    if (!widget || !allocation || !window || !origin || !mapped || !mapped(widget) || !window(widget))
        return wxRect();
    Allocation place{0, 0, 0, 0};
    allocation(widget, &place);
    int x = 0, y = 0;
    origin(window(widget), &x, &y);
    return place.width > 1 && place.height > 1 ? wxRect(x + place.x, y + place.y, place.width, place.height)
                                               : wxRect();
}

/// A toolbar tool of the main window shown on the screen, not greyed: its bar, its button and where it lies.
struct ShownTool
{
    bcToolBar* bar;
    BitmapCanvasWidgetBase* button;
    wxRect screen;
};

std::vector<ShownTool> shownTools(MainFrame* frame)
{
    std::vector<ShownTool> tools;
    for (const auto& entry : frame->GetLayoutHandler()->GetTools())
    {
        bcToolBar* bar = entry.second->m_toolBar;
        bcButton* button = bar ? bar->GetToolWidget(entry.second->m_winId) : nullptr;
        // A greyed tool gives no help.
        if (!button || !button->IsShown() || !button->IsEnabled() || !bar->IsShownOnScreen())
            continue;
        const wxRect rect = button->GetRect();
        tools.push_back({bar, button, wxRect(bar->ClientToScreen(rect.GetPosition()), rect.GetSize())});
    }
    return tools;
}

/// The message each progress window showed as it came up, by its title: the first lines of a quick dump may
/// have changed it before the test's next look.
class ProgressShowsSeen : public wxEventFilter
{
public:
    ProgressShowsSeen() { wxEvtHandler::AddFilter(this); }
    ~ProgressShowsSeen() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown())
            if (auto* dialog = dynamic_cast<bcProgressDialog*>(event.GetEventObject()))
                firstMessages.emplace(dialog->GetTitle(), AccessibleText::GetDescription(dialog));
        return Event_Skip;
    }
    std::map<wxString, wxString> firstMessages;
};

/// The program's message boxes go to `box` while it lives, answered OK.
class BoxWatch
{
public:
    explicit BoxWatch(std::function<void(const wxString& text)> box)
        : m_previous(MyApp::SetMessageBox(
              [box](const wxString& text, const wxString&, long, const MsgDlgExtraButtonsObjArray&) {
                  box(text);
                  return static_cast<int>(wxOK);
              }))
    {
    }
    ~BoxWatch() { MyApp::SetMessageBox(m_previous); }

private:
    MyApp::MessageBoxFn m_previous;
};

} // namespace

// Tools > Firmware > Config Download shows its own progress window from its start (the switch into the
// ECU's menu) to its end, not the one of Dev > Save EEPROM cfg: titled "Download config in progress!" in its
// caption and on the accessibility bus, "Line:" until the dump's first line and then the count of its lines,
// the elapsed, estimated and remaining time and no button to abort, and its close box leaves it shown; it is
// gone before the box that tells the end.
TEST_F(OnlineMenuItems, ConfigDownloadShowsItsProgressWindowUntilItEnds)
{
    MainFrame* frame = startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);

    static const wxString title = "Download config in progress!";
    ProgressShowsSeen shows;
    wxString told;
    bool progressAtBox = false;
    BoxWatch watch([&](const wxString& text) {
        if (!text.StartsWith("Config download"))
            return;
        told = text;
        progressAtBox = shownProgress(title) != nullptr;
    });
    frame->CallAfter([frame] {
        wxCommandEvent command(wxEVT_MENU, idMenuConfigDownload);
        frame->ProcessWindowEvent(command);
    });
    wxWeakRef<bcProgressDialog> progress;
    ASSERT_TRUE(runEventLoopUntil([&] { return (progress = shownProgress(title)) || !told.empty(); }, 30000))
        << "nothing shown within 30 s";
    ASSERT_TRUE(progress) << "the download ended without its progress window: " << told;
    EXPECT_EQ(progress->GetTitle(), title);
    EXPECT_TRUE(progress->HasFlag(wxCAPTION)) << "the title is not shown";
    EXPECT_EQ(shows.firstMessages[title], "Line:");
    EXPECT_EQ(progress->GetAbortButton(), nullptr);
    const struct
    {
        const char* caption;
        bcLabel* value;
    } times[] = {{"elapsed", progress->GetElapsedLabel()},
                 {"estimated", progress->GetEstimatedLabel()},
                 {"remaining", progress->GetRemainingLabel()}};
    for (const auto& time : times)
        EXPECT_NE(time.value, nullptr) << "no " << time.caption << " time";

    // The lines are counted as they come, and the clock runs meanwhile.
    wxString counting;
    wxString elapsed;
    wxRegEx count("^Line: [1-9][0-9]*$");
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            if (progress && count.Matches(AccessibleText::GetDescription(progress)))
            {
                counting = AccessibleText::GetDescription(progress);
                if (progress->GetElapsedLabel())
                    elapsed = progress->GetElapsedLabel()->GetLabel(0);
            }
            return !counting.empty() || !told.empty();
        },
        60000));
    EXPECT_FALSE(counting.empty()) << "no line counted before the end: " << told;
    EXPECT_TRUE(wxRegEx("^[0-9]+:[0-5][0-9]:[0-5][0-9]$").Matches(elapsed))
        << "elapsed: \"" << elapsed << "\"";
    // Its close box does not hide it while the download goes on, which nothing stops: the window says so,
    // and the download ends as it would have.
    if (progress && told.empty())
    {
        progress->Close();
        EXPECT_TRUE(progress && progress->IsShown()) << "the close box hid the window";
        if (progress)
            EXPECT_EQ(progress->GetCloseRefusedNote(), bcProgressDialog::CloseRefusedText());
    }

    ASSERT_TRUE(runEventLoopUntil([&] { return !told.empty(); }, 120000))
        << "the download's end was not told";
    EXPECT_TRUE(told.StartsWith("Config download completed successfully!")) << told;
    EXPECT_FALSE(progressAtBox) << "the progress window stood over the box that tells the end";
    EXPECT_TRUE(runEventLoopUntil([&] { return !progress; }, 20000)) << "the progress window stayed";
    EXPECT_TRUE(frame->IsEnabled()) << "the main window was not given back";
}

// Tools > Add marker to quorlog while a quorlog records online says in the status bar that the marker was
// added and when, readable whole in its field, and the log tab names the file that takes it (without a
// quorlog a box tells that no file takes it).
TEST_F(OnlineMenuItems, AMarkerAddedWhileAQuorlogRecordsIsToldInTheStatusBar)
{
    ASSERT_FALSE(fillFirstRunRoot().empty());
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
    ASSERT_TRUE(untilOnlineWith(frame, VeProgramPage, VeCellOffset, vePage[VeCellOffset]));
    QuorDeskController* controller = frame->GetController();
    const auto menu = [frame](int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    };
    menu(MENU_ID_QUORLOG_START_NEW);
    ASSERT_TRUE(controller->isECULog()) << "no quorlog records";
    const wxString file = wxFileName(controller->getLogFileName()).GetFullName();
    ASSERT_FALSE(file.empty());

    menu(MENU_ID_QUORLOG_ADD_MARKER);
    wxStatusBar* bar = frame->GetStatusBar();
    const wxString said = bar->GetStatusText(0);
    EXPECT_TRUE(said.StartsWith("Marker added at ")) << said;
    wxDateTime at;
    EXPECT_TRUE(said.length() == 24 && at.ParseISOTime(said.Mid(16))) << "no time of day after it: " << said;
    // Readable whole in its field.
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(0, field));
    EXPECT_LE(bar->GetTextExtent(said).x, field.width) << said;
    // The log tab names the file that takes it.
    const wxString logged = said + " to the quorlog being recorded: " + controller->getLogFileName();
    EXPECT_NE(std::find_if(presenter.lines.begin(), presenter.lines.end(),
                           [&](const wxString& line) { return line.EndsWith(logged); }),
              presenter.lines.end())
        << "the log tab does not name " << controller->getLogFileName();
    controller->setECULog(false, false);
}

// Tools > Start new quorlog and Tools > Add marker to quorlog picked with the pointer where the open menu
// lies over a toolbar tool, as the first entries do: once the menu has gone the tool is under the pointer
// that has not moved, and the status bar tells what the command did, as Alt+L and Alt+K tell it. Once the
// pointer has passed over another tool, whose help shows there in the user's sight, and left the toolbar,
// the field is empty.
TEST_F(OnlineMenuItems, PointerAQuorlogStartOrMarkerPickedOverAToolIsToldInTheStatusBar)
{
    // The first-run root as `make run PORT=...` starts on it, with its shipped toolbars under the menus.
    ASSERT_FALSE(fillFirstRunRoot().empty());
    ASSERT_TRUE(ecu.startPty());
    const wxString port = temp.file("ecu");
    ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
    wxString settings;
    ASSERT_TRUE(wxFFile(temp.file("config/v7azu.cfg")).ReadAll(&settings));
    settings.Replace("comm_enabled=0\n", "");
    temp.write(
        "config/v7azu.cfg",
        wxString::Format("comm_enabled=1\nport=%s\ntimeout=100\npreferredBaudrate=%d\n", port, ecu.baudRate())
                .ToStdString() +
            settings.ToStdString() +
            wxString::Format("[communication/serial]\nbaudrate=%d\n", ecu.baudRate()).ToStdString());
    MainFrame* frame = startAsItIs({});
    ASSERT_NE(frame, nullptr);
    const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
    ASSERT_TRUE(untilOnlineWith(frame, VeProgramPage, VeCellOffset, vePage[VeCellOffset]));
    wxMenu* tools = frame->GetToolsMenu();
    ASSERT_NE(tools, nullptr);
    const std::vector<ShownTool> shown = shownTools(frame);
    ASSERT_GE(shown.size(), 2u);
    wxStatusBar* bar = frame->GetStatusBar();
    // Shared with the handlers, which may still hear an event while the window closes after the test.
    const auto highlighted = std::make_shared<int>(wxID_NONE);
    frame->Bind(wxEVT_MENU_HIGHLIGHT, [highlighted](wxMenuEvent& event) {
        *highlighted = event.GetMenuId();
        event.Skip();
    });
    const auto commanded = std::make_shared<int>(wxID_NONE);
    frame->Bind(wxEVT_MENU, [commanded](wxCommandEvent& event) {
        *commanded = event.GetId();
        event.Skip();
    });
    const auto entered = std::make_shared<BitmapCanvasWidgetBase*>(nullptr);
    for (const ShownTool& tool : shown)
        tool.button->Bind(wxEVT_ENTER_WINDOW, [entered, button = tool.button](wxMouseEvent& event) {
            *entered = button;
            event.Skip();
        });

    DisplayInputLock turn;
    wxUIActionSimulator sim;
    const struct
    {
        int id;
        const char* told;
    } cases[] = {{MENU_ID_QUORLOG_START_NEW, "Quorlog started at "},
                 {MENU_ID_QUORLOG_ADD_MARKER, "Marker added at "}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.told);
        wxMenuItem* item = tools->FindItem(c.id);
        ASSERT_NE(item, nullptr);
        const ShownTool* under = nullptr;
        const auto menuShut = [&] { return toolkitScreenRect(item->GetMenuItem()).IsEmpty(); };
        // A click that reaches no menu (a window that came over this one, a menu not yet shown) is made
        // again until the command has come, a few times at most.
        bool picked = false;
        for (int attempt = 0; attempt < 5 && !picked; ++attempt)
        {
            if (!menuShut())
            {
                sim.Char(WXK_ESCAPE);
                runEventLoopUntil(menuShut, 5000);
            }
            frame->Raise();
            // The pointer off the toolbar first, then onto the menu's title.
            sim.MouseMove(frame->GetScreenRect().GetPosition() + frame->GetClientSize() / 2);
            wxRect title;
            if (!runEventLoopUntil([&] { return !(title = toolkitScreenRect(tools->m_owner)).IsEmpty(); },
                                   5000))
                continue;
            sim.MouseMove(title.GetPosition() + title.GetSize() / 2);
            sim.MouseClick();
            wxRect entry;
            if (!runEventLoopUntil(
                    [&] { return !(entry = toolkitScreenRect(item->GetMenuItem())).IsEmpty(); }, 5000))
                continue;
            // A point of the entry over a tool.
            under = nullptr;
            wxRect over;
            for (const ShownTool& tool : shown)
                if (!(over = wxRect(entry).Intersect(tool.screen)).IsEmpty())
                {
                    under = &tool;
                    break;
                }
            ASSERT_NE(under, nullptr) << "the entry lies over no tool";
            *highlighted = wxID_NONE;
            *entered = nullptr;
            *commanded = wxID_NONE;
            sim.MouseMove(over.GetPosition() + over.GetSize() / 2);
            if (!runEventLoopUntil([&] { return *highlighted == c.id; }, 5000))
                continue;
            sim.MouseClick();
            picked = runEventLoopUntil([&] { return *commanded == c.id; }, 5000);
        }
        ASSERT_TRUE(picked) << "the entry could not be picked with the pointer";
        wxString said;
        EXPECT_TRUE(
            runEventLoopUntil([&] { return (said = bar->GetStatusText(0)).StartsWith(c.told); }, 20000))
            << "the status bar says \"" << said << "\"";
        // The menu has gone from over the tool under the pointer. Displays tell the toolbar of the pointer
        // over the tool, some while the menu is still open, some once it has gone; where this one told
        // nothing, the toolbar is given the word as they give it.
        runEventLoopFor(100);
        if (*entered != under->button)
        {
            const wxPoint at = under->bar->ScreenToClient(wxGetMousePosition());
            wxMouseEvent uncovered(wxEVT_ENTER_WINDOW);
            uncovered.m_x = at.x;
            uncovered.m_y = at.y;
            uncovered.SetEventObject(under->bar);
            under->bar->GetEventHandler()->ProcessEvent(uncovered);
        }
        EXPECT_TRUE(runEventLoopUntil([&] { return *entered == under->button; }, 20000))
            << "the toolbar never heard of the pointer over its tool";
        runEventLoopFor(30);
        EXPECT_EQ(bar->GetStatusText(0), said) << "the tool's help took the command's words";

        // Over another tool its help shows; off the toolbar the field is cleared.
        const ShownTool& other = shown[&shown[0] == under ? 1 : 0];
        *entered = nullptr;
        sim.MouseMove(other.screen.GetPosition() + other.screen.GetSize() / 2);
        EXPECT_TRUE(runEventLoopUntil([&] { return *entered == other.button; }, 20000));
        EXPECT_TRUE(runEventLoopUntil([&] { return bar->GetStatusText(0) != said; }, 20000))
            << "over another tool the status bar still says \"" << said << "\"";
        sim.MouseMove(frame->GetScreenRect().GetPosition() + frame->GetClientSize() / 2);
        EXPECT_TRUE(runEventLoopUntil([&] { return bar->GetStatusText(0).empty(); }, 20000))
            << "after the toolbar the status bar says \"" << bar->GetStatusText(0) << "\"";
    }
    frame->GetController()->setECULog(false, false);
}

namespace {

/// The box that tells a Config Download's end, shown as the program shows it (modal, the main window's
/// events going on under it) and closed with its OK once `ok` holds; every other box is answered OK at once.
class DownloadEndBox
{
public:
    explicit DownloadEndBox(std::function<bool()> ok)
        : m_ok(std::move(ok)),
          m_previous(MyApp::SetMessageBox([this](const wxString& text, const wxString& caption, long style,
                                                 const MsgDlgExtraButtonsObjArray& buttons) {
              texts.push_back(text);
              if (!text.StartsWith("Config download completed successfully!"))
                  return static_cast<int>(wxOK);
              wxTimer poll;
              poll.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
                  bcMessageDialog* box = nullptr;
                  for (wxWindow* top : wxTopLevelWindows)
                      if (auto* dialog = dynamic_cast<bcMessageDialog*>(top); dialog && dialog->IsModal())
                          box = dialog;
                  if (!box || !m_ok())
                      return;
                  closedAt = wxGetUTCTimeMillis().GetValue();
                  box->EndModal(wxOK);
              });
              poll.Start(20);
              shownAt = wxGetUTCTimeMillis().GetValue();
              const int answer = bcMessageBox(text, caption, style, buttons, nullptr);
              poll.Stop();
              return answer;
          }))
    {
    }
    ~DownloadEndBox() { MyApp::SetMessageBox(m_previous); }

    std::vector<wxString> texts;
    long long shownAt = 0;
    long long closedAt = 0;

private:
    std::function<bool()> m_ok;
    MyApp::MessageBoxFn m_previous;
};

} // namespace

// Tools > Firmware > Config Download gives the link back whenever the user closes the box that tells its
// end: at once, while the link resumes, or long after it resumed. Within the resume's usual seconds after
// the OK the ECU is online again: the status bar says so, the ECU tools show it, the live data flows, and a
// configuration file opened then asks what to do with the connected ECU.
TEST_F(OnlineMenuItems, ConfigDownloadGivesTheLinkBackWhenItsBoxIsClosedAtOnceEarlyOrLate)
{
    ASSERT_FALSE(fillFirstRunRoot().empty());
    serveK7Extras1223(ecu, extras, temp.file("config/fw_desc/firmware_1.2.23/global.h").ToStdString());
    // With the program's own notices.
    DeviceEventServices services = DeviceEventServices::get();
    services.notify = nullptr;
    DeviceEventServices::Scope notices(services);
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
    ASSERT_TRUE(untilOnlineWith(frame, VeProgramPage, VeCellOffset, vePage[VeCellOffset]));
    QuorDeskController* controller = frame->GetController();
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);

    long long shown = 0;
    const auto since = [&shown] { return wxGetUTCTimeMillis().GetValue() - shown; };
    struct Case
    {
        const char* when;
        std::function<bool()> ok;
    };
    const Case cases[] = {
        {"at once", [] { return true; }},
        {"while the link resumes", [&] { return !device->isConnected() && since() >= 300; }},
        {"a second after it", [&] { return since() >= 1000; }},
        {"long after the link resumed",
         [&] { return (controller->isK7Online() && since() >= 3000) || since() >= 30000; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.when);
        ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 60000));
        DownloadEndBox box(c.ok);
        frame->CallAfter([frame] {
            wxCommandEvent command(wxEVT_MENU, idMenuConfigDownload);
            frame->ProcessWindowEvent(command);
        });
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                shown = box.shownAt;
                return box.closedAt != 0 ||
                       !box.texts.empty() && !box.texts.back().StartsWith("Config download c");
            },
            120000))
            << "the download's end was not told";
        ASSERT_NE(box.closedAt, 0) << box.texts.back();
        // Back within its usual seconds after the OK: the ECU's link, the window's state, the ECU's tools
        // and the live data.
        wxStatusBar* bar = frame->GetStatusBar();
        TbTbECUState* ecuTool = nullptr;
        TbTbDevices* devicesTool = nullptr;
        for (const auto& entry : frame->GetLayoutHandler()->GetTools())
        {
            ecuTool = ecuTool ? ecuTool : dynamic_cast<TbTbECUState*>(entry.second);
            devicesTool = devicesTool ? devicesTool : dynamic_cast<TbTbDevices*>(entry.second);
        }
        const auto online = [&] {
            return controller->isK7Online() &&
                   bar->GetStatusText(MainFrame::SB_FIELD_STATE).StartsWith(" Online: ") &&
                   (!ecuTool || ecuTool->GetCurrentIcon() == TbTbECUState::ICON_RT) &&
                   (!devicesTool ||
                    devicesTool->m_toolBar->GetToolShortHelp(devicesTool->m_winId) == "Device: K7");
        };
        EXPECT_TRUE(runEventLoopUntil(online, 20000))
            << "state field: \"" << bar->GetStatusText(MainFrame::SB_FIELD_STATE) << "\", connected "
            << device->isConnected();
        EXPECT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "the live data did not come back";
        runEventLoopFor(1500);
        EXPECT_TRUE(online()) << "the link went again: \"" << bar->GetStatusText(MainFrame::SB_FIELD_STATE)
                              << "\"";

        // A configuration opened now meets the connected ECU.
        std::vector<int> asked;
        FileCommandServices services;
        services.connectedConfigPrompt = [&](wxWindow*, int flags) {
            asked.push_back(flags);
            return ConnectedConfigAnswer::Cancel;
        };
        const wxString downloaded = frame->GetDownloadedConfigFileName();
        services.chooseFile = [&](wxWindow*, const wxString&, const wxString&, const wxString&,
                                  const wxString&, bool, wxString& path) {
            path = downloaded;
            return true;
        };
        FileCommandServices::Scope scope(services);
        wxCommandEvent open(wxEVT_MENU, MENU_ID_OPEN_QUORCFG);
        frame->ProcessWindowEvent(open);
        EXPECT_EQ(asked.size(), 1u) << "the file was opened as offline";
        EXPECT_TRUE(controller->isK7Online());
    }
}

// A command given while the link resumes after Config Download (here a second Config Download) runs once
// the link is back, also when the resume ends by the link being found again: the ECU falls silent as the
// resume starts, for longer than the resume waits, and answers again once the link was lost. The held
// download runs then, well before the bound that frees a resume that never reported.
TEST_F(OnlineMenuItems, ACommandGivenWhileTheLinkResumesRunsWhenTheLinkIsFoundAgain)
{
    MainFrame* frame = startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);

    const auto now = [] { return wxGetUTCTimeMillis().GetValue(); };
    // The link's events the window hears, when the ECU was found again, and when each Config Download is
    // chosen, by the user or by the window holding it; kept for the handlers past the test's end, as the
    // window goes after it.
    struct Seen
    {
        std::vector<wxString> heard;
        long long reconnectedAt = 0;
        std::vector<long long> chosen;
    };
    auto seen = std::make_shared<Seen>();
    SimK7Ecu::Faults& faults = ecu.faults();
    frame->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [seen, now, &faults](QuorDeviceControllerEvent& event) {
        event.Skip();
        seen->heard.push_back(event.toString());
        // The link was given up: the ECU answers the detection.
        if (event.GetId() == QDC_EVENT_DEVICE_DISCONNECTED)
            faults.silent = false;
        if (event.GetId() == QDC_EVENT_DEVICE_RECONNECTED && !seen->reconnectedAt)
            seen->reconnectedAt = now();
    });
    frame->Bind(
        wxEVT_MENU,
        [seen, now](wxCommandEvent& event) {
            event.Skip();
            seen->chosen.push_back(now());
        },
        idMenuConfigDownload);
    const auto heard = [seen] {
        wxString all;
        for (const wxString& name : seen->heard)
            all << ' ' << name;
        return all;
    };
    std::vector<wxString> texts;
    long long endedAt = 0;
    BoxWatch watch([&](const wxString& text) {
        texts.push_back(text);
        if (!endedAt && text.StartsWith("Config download"))
        {
            // The resume started before the end was told: the ECU answers it nothing.
            faults.silent = true;
            endedAt = now();
        }
    });
    const auto chooseDownload = [frame] {
        wxCommandEvent command(wxEVT_MENU, idMenuConfigDownload);
        frame->ProcessWindowEvent(command);
    };
    frame->CallAfter(chooseDownload);
    ASSERT_TRUE(runEventLoopUntil([&] { return endedAt != 0; }, 120000)) << "the download's end was not told";
    ASSERT_TRUE(texts.back().StartsWith("Config download completed successfully!")) << texts.back();
    // The second download, chosen while the link resumes.
    frame->CallAfter(chooseDownload);
    const auto downloads = [&] {
        return std::count_if(texts.begin(), texts.end(),
                             [](const wxString& text) { return text.StartsWith("Config download"); });
    };
    EXPECT_TRUE(runEventLoopUntil([&] { return downloads() >= 2; }, 120000))
        << "the held download never ran; heard" << heard();
    faults.silent = false;
    EXPECT_NE(seen->reconnectedAt, 0) << "the link was not found again; heard" << heard();
    // The pick held reaches the window's handlers only as it runs.
    ASSERT_EQ(seen->chosen.size(), 2u) << "the held download ran " << seen->chosen.size() - 1 << " time(s)";
    EXPECT_GE(seen->chosen[1], seen->reconnectedAt) << "run before the link was found again";
    EXPECT_LT(seen->chosen[1] - endedAt, 50000) << "run only once the resume's bound was past";
    EXPECT_TRUE(texts.back().StartsWith("Config download completed successfully!")) << texts.back();
}

// Every road by which the link comes to "connected" (the detection of the ECU after it fell silent in the
// middle of an upload's writes to page 2, its reconnection after a replug, a resume after a lend, a resume
// after Config Download whose read loses the shared page, the first connection, the first connection that
// moves to the preferred rate) tells it, shows it and offers the comparison of the user's changes with the
// ECU ("Write changes to ECU(recommended)" among its answers) only once every page is read for that ECU as
// the ECU holds it. The ECU answers each byte in its time at
// 57600 baud and stands still (as one stopped with SIGSTOP) while the program asks it, in the middle of the
// read of the pages too, so that answers to what it was asked before come late: none of them is taken for a
// page asked after.
TEST_P(OnlineMenuItems, AResumeThatLosesAPageIsToldOnlyWithThePageReadAgain)
{
    const RoadCase& row = GetParam();
    ecu.setByteTimed(true);
    SimK7Ecu::Faults& faults = ecu.faults();
    // What the window did with the configuration it holds as the ECU's other than the ECU's, once the road
    // to "connected" began; kept for the handlers past the test's end, as the window goes after it.
    struct Seen
    {
        bool onRoad = false;
        QuorDeskController* controller = nullptr;
        std::vector<wxString> wrong;
        std::vector<int> told;
        int disconnected = 0;
    };
    auto seen = std::make_shared<Seen>();
    // Nothing is checked once the test has ended, whichever way (the window and its controller go after).
    struct OffRoad
    {
        std::shared_ptr<Seen> seen;
        ~OffRoad() { seen->onRoad = false; }
    } offRoad{seen};
    const auto check = [this, seen](const wxString& when) {
        if (!seen->onRoad || !seen->controller || seen->wrong.size() >= 5)
            return;
        const wxString wrong = notAsTheEcu(seen->controller);
        if (!wrong.empty())
            seen->wrong.push_back(when + " while " + wrong);
    };
    DeviceEventServices services = DeviceEventServices::get();
    services.differentConfig = [seen, check](wxWindow*, const ConfigChanges&) {
        check("the comparison offered");
        if (seen->onRoad && seen->controller && !seen->controller->isK7Online())
            seen->wrong.push_back("the comparison offered with the link not connected");
        return DifferentConfigAnswer::Closed;
    };
    DeviceEventServices::Scope scope(services);

    const bool first = row.road == Road::FirstConnection || row.road == Road::RateChange;
    if (first)
    {
        // The ECU stands still in the middle of the first read of its pages (as stallInRead below).
        seen->onRoad = true;
        faults.pauseMs = 1600;
        faults.pauseAtPageReads = 5;
    }
    // The rate change: the link found at the ECU's 57600 baud moves to its preferred 115200 before it reads
    // the pages.
    MainFrame* frame =
        first ? startOnTheFirstRoot(row.road == Road::RateChange ? 115200 : 0) : startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = seen->controller = frame->GetController();
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    frame->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [seen, check](QuorDeviceControllerEvent& event) {
        event.Skip();
        const int id = event.GetId();
        if (id == QDC_EVENT_DEVICE_DISCONNECTED)
            ++seen->disconnected;
        if (id == QDC_EVENT_RESUMED || id == QDC_EVENT_DEVICE_RECONNECTED ||
            id == QDC_EVENT_DEVICE_CONNECTED || id == QDC_EVENT_DEVICE_BAUDRATE_CHANGED)
        {
            seen->told.push_back(id);
            check(wxString::Format("told connected (%d)", id));
        }
    });
    // What the window shows: connected only with every page the ECU's.
    wxTimer sampler;
    sampler.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (controller->isK7Online())
            check("shown connected");
    });
    sampler.Start(25);
    const auto untilDisconnected = [&] {
        return runEventLoopUntil([&] { return seen->disconnected > 0; }, 60000);
    };
    // An upload's writes to every byte of page 2.
    const auto writePageTwo = [&] {
        const std::vector<unsigned char> ve = ecu.pageRam(K7VePage1223);
        for (size_t offset = 0; offset < ve.size(); ++offset)
        {
            auto write = OperationUnit{SimK7Ecu::SerialText, "Tools > Firmware > Config upload"}
                             .make<WritePageCommand>(VeProgramPage, static_cast<unsigned>(offset),
                                                     static_cast<unsigned char>(ve[offset] + 0x21));
            write->dropOnLinkLoss = true;
            device->request(std::move(write));
        }
    };
    // The ECU stands still once it has made its answer to `reads` more page reads, before that answer
    // leaves, and goes on 1.6 s later: the program has asked for that page again meanwhile (its answer is a
    // second late), and the ECU answers both times; whether it came to that.
    int disconnectedBeforeStall = -1;
    const auto stallInRead = [&](int reads) {
        disconnectedBeforeStall = seen->disconnected;
        faults.pauseMs = 1600;
        faults.pauseAtPageReads = ecu.pageReads() + reads;
        return runEventLoopUntil([&] { return faults.pauseAtPageReads == -1 && !faults.paused; }, 60000);
    };
    int lost = 0;
    switch (row.road)
    {
    case Road::DetectionAfterASilentEcu:
        faults.pauseAtWrites = ecu.writesApplied() + 16;
        writePageTwo();
        ASSERT_TRUE(untilDisconnected()) << "the silent ECU was not seen gone";
        seen->onRoad = true;
        runEventLoopFor(5000);
        faults.paused = false;
        ASSERT_TRUE(stallInRead(5)) << "the ECU found again was not read";
        break;
    case Road::ReconnectionAfterAReplug: {
        faults.pullAtWrites = ecu.writesApplied() + 16;
        writePageTwo();
        ASSERT_TRUE(untilDisconnected()) << "the pulled cable was not noticed";
        seen->onRoad = true;
        ASSERT_TRUE(ecu.plugCable());
        const wxString port = temp.file("ecu");
        ::unlink(port.c_str());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
        ASSERT_TRUE(stallInRead(5)) << "the ECU plugged in again was not read";
        break;
    }
    case Road::ResumeAfterALend: {
        device->lendLink();
        seen->onRoad = true;
        // What the operation left in the ECU, behind the program's copy.
        std::vector<unsigned char> eeprom = ecu.eeprom();
        eeprom[K7SharedEepromBase1223] = 0x11;
        ecu.setEeprom(eeprom);
        device->resume(0);
        ASSERT_TRUE(stallInRead(5)) << "the resume read no page";
        break;
    }
    case Road::ResumeAfterADownloadThatLosesThePage: {
        // From the download's end the ECU's EEPROM answers name the block after the one asked for, until a
        // read of the pages has lost the shared one.
        device->Bind(wxEVT_GENERAL, [&](GeneralEvent& event) {
            event.Skip();
            if (event.GetString() != "PagesLost")
                return;
            ++lost;
            ecu.setEepromAnswer(SimEepromAnswer::LONG_BYTE_ADDRESS);
        });
        boxes.texts.clear();
        wxCommandEvent command(wxEVT_MENU, idMenuConfigDownload);
        frame->ProcessWindowEvent(command);
        ASSERT_FALSE(controller->isK7Online()) << "the download did not take the link";
        seen->onRoad = true;
        // What a cut upload left in the ECU, behind the program's copy.
        std::vector<unsigned char> eeprom = ecu.eeprom();
        eeprom[K7SharedEepromBase1223] = 0x11;
        ecu.setEeprom(eeprom);
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                if (!anyStartsWith(boxes.texts, "Config download"))
                    return false;
                ecu.setEepromAnswer(SimEepromAnswer::OTHER_BLOCK);
                return true;
            },
            120000));
        ASSERT_TRUE(anyStartsWith(boxes.texts, "Config download completed successfully!"))
            << boxes.texts.back();
        break;
    }
    case Road::FirstConnection:
    case Road::RateChange:
        disconnectedBeforeStall = 0;
        ASSERT_TRUE(runEventLoopUntil([&] { return faults.pauseAtPageReads == -1 && !faults.paused; }, 60000))
            << "the first read of the pages did not come";
        break;
    }
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return !seen->told.empty() && controller->isK7Online() && notAsTheEcu(controller).empty(); },
        120000))
        << "told " << seen->told.size() << " time(s); " << notAsTheEcu(controller);
    // Late answers to what was asked before would come now.
    runEventLoopFor(2000);
    sampler.Stop();
    ecu.setEepromAnswer(SimEepromAnswer::LONG_BYTE_ADDRESS);
    wxString wrong;
    for (const wxString& text : seen->wrong)
        wrong << "\n  " << text;
    EXPECT_TRUE(seen->wrong.empty()) << wrong;
    EXPECT_EQ(notAsTheEcu(controller), wxString());
    // The page that came late is read on, not the ECU looked for from the start.
    if (row.road != Road::ResumeAfterADownloadThatLosesThePage)
        EXPECT_EQ(seen->disconnected, disconnectedBeforeStall)
            << "the link was taken as lost after the ECU went on";
    if (row.road == Road::ResumeAfterADownloadThatLosesThePage)
        EXPECT_GE(lost, 1) << "no read lost the page";
    if (row.road == Road::RateChange)
        EXPECT_EQ(device->getFSM()->getDeviceInfo().m_serialConfig.getBaudRate(), 115200)
            << "the link did not move to its preferred rate";
    EXPECT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "the live data did not come back";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, OnlineMenuItems,
    ::testing::Values(RoadCase{"ADetectionAfterASilentEcu", Road::DetectionAfterASilentEcu},
                      RoadCase{"AReconnectionAfterAReplug", Road::ReconnectionAfterAReplug},
                      RoadCase{"AResumeAfterALend", Road::ResumeAfterALend},
                      RoadCase{"AResumeAfterADownloadThatLosesThePage",
                               Road::ResumeAfterADownloadThatLosesThePage},
                      RoadCase{"AFirstConnection", Road::FirstConnection},
                      RoadCase{"ARateChange", Road::RateChange}),
    [](const ::testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

// A link lost while it was found again no longer knows that the ECU answered in frames. An operation that
// takes the link then (here the moment the window hears of the loss, before the link is looked for again)
// and gives it back once the cable is in again resumes the link in the mode the ECU answers in: told
// resumed, the link stays, in frames, and its live data come.
TEST_F(OnlineMenuItems, ALinkLostThenLentAndGivenBackGoesOnInTheModeTheEcuAnswersIn)
{
    MainFrame* frame = startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->getLinkMode(), 1) << "the ECU is not linked in frames";

    // Kept for the handler past the test's end, as the window goes after it.
    auto heard = std::make_shared<std::vector<int>>();
    auto lendOnLoss = std::make_shared<bool>(true);
    frame->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [heard, lendOnLoss, device](QuorDeviceControllerEvent& event) {
        event.Skip();
        heard->push_back(event.GetId());
        if (event.GetId() == QDC_EVENT_DEVICE_DISCONNECTED && *lendOnLoss)
        {
            *lendOnLoss = false;
            device->lendLink();
        }
    });
    ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return !*lendOnLoss; }, 60000)) << "the pulled cable was not noticed";
    ASSERT_TRUE(ecu.plugCable());
    const wxString port = temp.file("ecu");
    ::unlink(port.c_str());
    ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
    heard->clear();
    device->resume(0);
    const auto heardOf = [&](int id) { return std::count(heard->begin(), heard->end(), id) > 0; };
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return heardOf(QDC_EVENT_RESUMED) || heardOf(QDC_EVENT_DEVICE_DISCONNECTED); }, 60000))
        << "the resume was not told";
    EXPECT_TRUE(heardOf(QDC_EVENT_RESUMED));
    EXPECT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "the live data did not come back";
    EXPECT_FALSE(heardOf(QDC_EVENT_DEVICE_DISCONNECTED)) << "the link was lost again after the resume";
    EXPECT_TRUE(device->isConnected());
    EXPECT_EQ(device->getLinkMode(), 1);
}

namespace {

/// A command that needs the ECU, and how its result shows once it ran.
enum class EcuCommand
{
    SaveEepromCfg,
    ConfigDownload,
    SdCardLogStart,
};

struct HeldCase
{
    const char* name;
    ReadRoad road;
    EcuCommand command;
    /// The cable is pulled while the command waits, and the ECU is not found again.
    bool lost;
    /// The ECU leaves what the command asks of it unanswered once the link is connected (Config Download's
    /// dump, as a firmware without it; Save EEPROM cfg's EEPROM read, each of its tries), so the command
    /// fails when it runs.
    bool unanswered = false;
};

class CommandsDuringTheRead : public OnlineMenuRig, public ::testing::WithParamInterface<HeldCase>
{
};

} // namespace

// A command that needs the ECU, picked while the link reads the ECU's pages before it is told connected
// (after a lend ends, a replug, the ECU back after it stood still), waits for that read, said in the status
// bar, and runs once the link is connected: the file it writes holds the ECU's bytes. The words then say it
// started, never that it ran: a download or a save the ECU leaves unanswered ends in its failure, and the
// status bar, the accessibility bus and the log tab never said it ran. A link lost while it waits is told as
// lost; never "No ECU is connected" while the ECU is read. The ECU stands still in the middle of the read
// until the command is picked.
TEST_P(CommandsDuringTheRead, WaitsForTheReadAndRunsOrIsToldLost)
{
    const HeldCase& row = GetParam();
    ecu.setByteTimed(true);
    SimK7Ecu::Faults& faults = ecu.faults();
    MainFrame* frame = startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "no live data before the road";
    // Kept for the handler past the test's end, as the window goes after it.
    auto disconnected = std::make_shared<int>(0);
    // Armed as the held command is let go: the link's own read of the EEPROM, before it is told connected,
    // is answered, and the save's read after it is not (each of its three tries).
    auto silenceTheSave = std::make_shared<bool>(false);
    SimK7Ecu* simulated = &ecu;
    frame->Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
                [disconnected, silenceTheSave, simulated](QuorDeviceControllerEvent& event) {
                    event.Skip();
                    if (event.GetId() == QDC_EVENT_DEVICE_DISCONNECTED)
                        ++*disconnected;
                    if (*silenceTheSave &&
                        (event.GetId() == QDC_EVENT_RESUMED || event.GetId() == QDC_EVENT_DEVICE_CONNECTED ||
                         event.GetId() == QDC_EVENT_DEVICE_RECONNECTED))
                    {
                        *silenceTheSave = false;
                        simulated->faults().unansweredEepromReads = 3;
                    }
                });
    const auto untilDisconnected = [&] {
        return runEventLoopUntil([&] { return *disconnected > 0; }, 60000);
    };
    // The ECU stands still once it has made its answer to the fifth page read from here, until the test lets
    // it go on.
    faults.pauseMs = 0;
    const auto stallInRead = [&] {
        faults.pauseAtPageReads = ecu.pageReads() + 5;
        return runEventLoopUntil([&] { return faults.paused.load(); }, 60000);
    };
    switch (row.road)
    {
    case ReadRoad::LendEnds:
        device->lendLink();
        device->resume(0);
        break;
    case ReadRoad::Replug: {
        ecu.pullCable();
        ASSERT_TRUE(untilDisconnected()) << "the pulled cable was not noticed";
        ASSERT_TRUE(ecu.plugCable());
        const wxString port = temp.file("ecu");
        ::unlink(port.c_str());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
        break;
    }
    case ReadRoad::EcuBackAfterAStop:
        faults.paused = true;
        ASSERT_TRUE(untilDisconnected()) << "the ECU that stood still was not seen gone";
        faults.paused = false;
        break;
    case ReadRoad::FirstRead:
    case ReadRoad::LinkLooksAfterAPull:
        FAIL() << "no road of this table";
    }
    ASSERT_TRUE(stallInRead()) << "the ECU's pages were not read";
    ASSERT_TRUE(device->isReadingTheEcu()) << "the link does not read the ECU";
    ASSERT_FALSE(device->isConnected());

    SDCardDirector::notice() = [&](const wxString&, const wxString& text, unsigned) {
        notices.push_back(text);
    };
    const wxArrayString before = files(row.command == EcuCommand::SaveEepromCfg ? "*.quorcfg2" : "*.quorcfg");
    const auto downloadsTold = [&] {
        return std::count_if(boxes.texts.begin(), boxes.texts.end(), [](const wxString& text) {
            return text.StartsWith("Config download completed successfully!");
        });
    };
    const auto downloadsBefore = downloadsTold();
    presenter.errors.clear();
    const std::map<EcuCommand, std::pair<int, const char*>> menu = {
        {EcuCommand::SaveEepromCfg, {idMenuSaveEEpromCfg, "Dev > Save EEPROM cfg"}},
        {EcuCommand::ConfigDownload, {idMenuConfigDownload, "Tools > Firmware > Config Download"}},
        {EcuCommand::SdCardLogStart, {idMenuMMCLogStart, "Tools > SD Card log > Start"}},
    };
    wxCommandEvent command(wxEVT_MENU, menu.at(row.command).first);
    frame->ProcessWindowEvent(command);
    wxStatusBar* bar = frame->GetStatusBar();
    const wxString said = bar->GetStatusText(0);
    const wxString name = menu.at(row.command).second;
    // The command named whole, the wait as far as the field has room for it, and whole on the accessibility
    // bus.
    EXPECT_TRUE(said.StartsWith(name + " waits")) << said;
    EXPECT_EQ(AccessibleText::GetDescription(bar), name + " waits for the ECU's pages, up to 60 s");
    // Readable whole in its field as the field draws it (its own font, its image counted), and no longer
    // form of the words would be.
    auto* drawn = dynamic_cast<bcStatusBar*>(bar);
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(drawn->ShowsWhole(0)) << said;
    for (const wxString& longer : {name + " waits for the ECU's pages, up to 60 s",
                                   name + " waits for the ECU's pages", name + " waits for the ECU"})
    {
        if (longer.length() <= said.length())
            break;
        drawn->SetStatusText(longer, 0);
        EXPECT_FALSE(drawn->ShowsWhole(0)) << "\"" << longer << "\" has room, \"" << said << "\" is shown";
    }
    drawn->SetStatusText(said, 0);
    runEventLoopFor(300);
    const auto saidNoEcu = [&] {
        for (const std::vector<wxString>* texts : {&presenter.errors, &boxes.texts})
            for (const wxString& text : *texts)
                if (text.Contains("No ECU is connected") || text.Contains("not connected") ||
                    text.Contains("ECU is not detected"))
                    return text;
        return wxString();
    };
    EXPECT_EQ(saidNoEcu().ToStdString(), "");
    if (row.lost)
        ecu.pullCable();
    faults.refuseDump = row.unanswered && row.command == EcuCommand::ConfigDownload;
    *silenceTheSave = row.unanswered && row.command == EcuCommand::SaveEepromCfg;
    faults.paused = false;

    if (row.lost)
    {
        // The pull is noticed, and the command goes on waiting for the ECU within the bound the program's
        // timer keeps: its expiry is driven as that timer drives it, instead of waiting its 60 s out.
        ASSERT_TRUE(untilDisconnected()) << "the pulled cable was not noticed";
        wxTimer* bound = frame->GetHeldCommandsBound();
        ASSERT_NE(bound, nullptr);
        // Not running once the link has told the commands lost itself.
        if (bound->IsRunning())
            bound->Notify();
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return anyStartsWith(boxes.texts, "The link to the ECU was lost while it was read"); },
            120000))
            << "the lost link was not told";
        EXPECT_EQ(files("*.quorcfg2").size(), before.size()) << "a file was written without the ECU";
        EXPECT_EQ(saidNoEcu().ToStdString(), "");
        EXPECT_TRUE(bar->GetStatusText(0).Contains(name + " not run")) << bar->GetStatusText(0);
        EXPECT_TRUE(
            AccessibleText::GetDescription(bar).StartsWith("The link to the ECU was lost while it was read"))
            << AccessibleText::GetDescription(bar);
        return;
    }
    // Once it started, the status bar no longer says it waits, and says it started: how it ends is the
    // command's to tell.
    ASSERT_TRUE(runEventLoopUntil([&] { return !bar->GetStatusText(0).Contains(" waits"); }, 120000))
        << "still told waiting: " << bar->GetStatusText(0);
    EXPECT_TRUE(bar->GetStatusText(0).StartsWith(name + " started")) << bar->GetStatusText(0);
    EXPECT_EQ(AccessibleText::GetDescription(bar).ToStdString(),
              (name + " started once the ECU's pages were read").ToStdString());
    const auto saidRan = [&] {
        std::vector<wxString> said{bar->GetStatusText(0), AccessibleText::GetDescription(bar)};
        said.insert(said.end(), presenter.lines.begin(), presenter.lines.end());
        for (const wxString& text : said)
            if (text.Contains(name + " ran"))
                return text;
        return wxString();
    };
    EXPECT_EQ(saidRan().ToStdString(), "");
    if (row.unanswered)
    {
        if (row.command == EcuCommand::SaveEepromCfg)
        {
            ASSERT_TRUE(runEventLoopUntil(
                [&] {
                    return anyStartsWith(
                        presenter.errors,
                        "Error|Dev > Save EEPROM cfg was not finished: the ECU did not answer");
                },
                120000))
                << "the save's timeout was not told";
            EXPECT_EQ(files("*.quorcfg2").size(), before.size())
                << "a file was written of an EEPROM not read";
        }
        else
        {
            ASSERT_TRUE(runEventLoopUntil(
                [&] {
                    return anyStartsWith(boxes.texts,
                                         "Tools > Firmware > Config Download was not finished: ");
                },
                120000))
                << "the download's failure was not told";
            EXPECT_EQ(files("*.quorcfg").size(), before.size()) << "a file was written of a dump not given";
            EXPECT_EQ(downloadsTold(), downloadsBefore);
        }
        // Neither before nor after its end did the status bar, the bus or the log tab say it ran.
        EXPECT_EQ(saidRan().ToStdString(), "");
        EXPECT_TRUE(std::any_of(presenter.lines.begin(), presenter.lines.end(), [&](const wxString& line) {
            return line.EndsWith("|" + name + " started once the ECU's pages were read.");
        })) << "the log tab did not tell the start";
        EXPECT_EQ(saidNoEcu().ToStdString(), "");
        EXPECT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 60000));
        return;
    }
    switch (row.command)
    {
    case EcuCommand::SaveEepromCfg: {
        ASSERT_TRUE(eepromSaveTold()) << "the held command never ran";
        EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];
        const wxArrayString saved = files("*.quorcfg2");
        ASSERT_EQ(saved.size(), before.size() + 1);
        const std::string text = TempDir::read(saved.Last().ToStdString());
        EXPECT_NE(text.find("custom_curve0"), std::string::npos) << text.substr(0, 400);
        break;
    }
    case EcuCommand::SdCardLogStart:
        ASSERT_TRUE(
            runEventLoopUntil([&] { return anyStartsWith(notices, "SDCard - Logging started"); }, 120000))
            << "the held command never ran";
        EXPECT_TRUE(ecu.triggerFrameCardLogging());
        break;
    case EcuCommand::ConfigDownload: {
        ASSERT_TRUE(runEventLoopUntil([&] { return downloadsTold() > downloadsBefore; }, 120000))
            << "the held command never ran";
        const wxArrayString saved = files("*.quorcfg");
        ASSERT_EQ(saved.size(), before.size() + 1);
        const std::string text = TempDir::read(saved.Last().ToStdString());
        EXPECT_NE(text.find("fan_channel=12"), std::string::npos) << text.substr(0, 400);
        break;
    }
    }
    EXPECT_EQ(saidNoEcu().ToStdString(), "");
    EXPECT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 60000));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, CommandsDuringTheRead,
    ::testing::Values(
        HeldCase{"SaveEepromCfgAfterALend", ReadRoad::LendEnds, EcuCommand::SaveEepromCfg, false},
        HeldCase{"ConfigDownloadAfterALend", ReadRoad::LendEnds, EcuCommand::ConfigDownload, false},
        HeldCase{"SaveEepromCfgAfterAReplug", ReadRoad::Replug, EcuCommand::SaveEepromCfg, false},
        HeldCase{"ConfigDownloadAfterAReplug", ReadRoad::Replug, EcuCommand::ConfigDownload, false},
        HeldCase{"SaveEepromCfgWithTheEcuBack", ReadRoad::EcuBackAfterAStop, EcuCommand::SaveEepromCfg,
                 false},
        HeldCase{"ConfigDownloadWithTheEcuBack", ReadRoad::EcuBackAfterAStop, EcuCommand::ConfigDownload,
                 false},
        HeldCase{"SdCardLogStartWithTheEcuBack", ReadRoad::EcuBackAfterAStop, EcuCommand::SdCardLogStart,
                 false},
        HeldCase{"SaveEepromCfgLostAfterALend", ReadRoad::LendEnds, EcuCommand::SaveEepromCfg, true},
        HeldCase{"ConfigDownloadUnansweredAfterAReplug", ReadRoad::Replug, EcuCommand::ConfigDownload, false,
                 true},
        HeldCase{"SaveEepromCfgUnansweredAfterAReplug", ReadRoad::Replug, EcuCommand::SaveEepromCfg, false,
                 true}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

namespace {

/// How the link comes to read the ECU for the table of every command that needs it.
struct EveryCommandCase
{
    const char* name;
    ReadRoad road;
    /// The replug brings another unit of the same firmware (its serial text).
    const char* otherUnit;
};

class EveryCommandDuringTheRead : public OnlineMenuRig, public ::testing::WithParamInterface<EveryCommandCase>
{
};

/// The menu that holds the item `id` in the menu bar, null where it holds none.
wxMenu* menuOf(wxMenuBar* bar, int id)
{
    wxMenu* menu = nullptr;
    return bar->FindItem(id, &menu) ? menu : nullptr;
}

} // namespace

// Every command the window declares as needing the ECU, picked in its menu as a user picks it while the
// link reads the ECU's pages (after a lend ends, a replug, the ECU back after it stood still, the first read
// after the start, where another unit comes before the read ends), is greyed or
// waits: the status bar names it whole by its menus, and the wait reaches the accessibility bus; none of
// them reaches the window's handlers before the link is told connected, and each then exactly once. A
// replug that brings
// another unit runs none of them and names them in its box. The window's handlers are stood in for by a
// counter here: what the commands do once they run is the other tests' (Save EEPROM cfg, Config Download, SD
// Card log > Start above; the lock windows' Send below).
namespace {

/// The status field tells the held commands' start in words it shows whole, each command it names named whole
/// ("A, B and 2 more started", "4 commands started" where fewer have room).
void expectNamedWholeInTheField(wxStatusBar* status, const wxString& tail,
                                const std::vector<wxString>& labels)
{
    const wxString said = status->GetStatusText(0);
    auto* drawn = dynamic_cast<bcStatusBar*>(status);
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(drawn->ShowsWhole(0)) << said;
    // A longer form that has room names them all as they were given.
    if (!said.EndsWith(tail))
        return;
    wxString names = said.Left(said.length() - tail.length());
    const size_t more = names.find(" more");
    if (more != wxString::npos)
        names = names.Left(names.rfind(" and ", more));
    if (names.EndsWith(" commands") && names.BeforeFirst(' ').IsNumber())
        return;
    // The words before the names ("Another ECU answers: ") are part of the first one.
    for (wxString name : wxSplit(names, ','))
    {
        name.Trim(false);
        const bool whole = std::any_of(labels.begin(), labels.end(),
                                       [&name](const wxString& label) { return name.EndsWith(label); });
        EXPECT_TRUE(whole) << "not a command named whole: \"" << name << "\" in " << said;
    }
}

} // namespace

TEST_P(EveryCommandDuringTheRead, IsGreyedOrWaitsAndRunsOnceOnlyOnTheSameEcu)
{
    const EveryCommandCase& row = GetParam();
    ecu.setByteTimed(true);
    SimK7Ecu::Faults& faults = ecu.faults();
    faults.pauseMs = 0;
    // The first read stands still in the ECU's pages, after the ECU told its serial number.
    if (row.road == ReadRoad::FirstRead)
        faults.pauseAtPageReads = 5;
    MainFrame* frame = row.road == ReadRoad::FirstRead ? startOnTheFirstRoot() : startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    const std::set<int> commands = frame->commandsNeedingTheEcu();
    // The declaration holds what the issue's users picked: the lock windows, the uploads, the card's erase.
    for (int id : {idIgnitionLock, idIACLock, idTachoLock, idIACControl, idMenuTPSCalibration, idMenuK7Reboot,
                   idMenuConfigUpload, idMenuUploadEEpromCfg, idMenuFirmwareUpload, idMenuMMCLogErase,
                   idMenuSaveEEpromCfg})
        EXPECT_EQ(commands.count(id), 1u) << "command " << id << " is not declared as needing the ECU";

    // Kept for the handlers past the test's end, as the window goes after it.
    struct Seen
    {
        int disconnected = 0;
        bool connected = false;
        bool counting = false;
        std::map<int, int> ran, ranBeforeConnected;
    };
    auto seen = std::make_shared<Seen>();
    frame->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [seen](QuorDeviceControllerEvent& event) {
        event.Skip();
        if (event.GetId() == QDC_EVENT_DEVICE_DISCONNECTED)
            ++seen->disconnected;
        if (seen->counting &&
            (event.GetId() == QDC_EVENT_RESUMED || event.GetId() == QDC_EVENT_DEVICE_CONNECTED ||
             event.GetId() == QDC_EVENT_DEVICE_RECONNECTED))
            seen->connected = true;
    });
    for (int id : commands)
        frame->Bind(
            wxEVT_MENU,
            [seen, id](wxCommandEvent&) {
                ++seen->ran[id];
                if (!seen->connected)
                    ++seen->ranBeforeConnected[id];
            },
            id);
    const auto untilDisconnected = [&] {
        return runEventLoopUntil([&] { return seen->disconnected > 0; }, 60000);
    };
    faults.pauseMs = 0;
    switch (row.road)
    {
    case ReadRoad::LendEnds:
        device->lendLink();
        device->resume(0);
        break;
    case ReadRoad::Replug: {
        ecu.pullCable();
        ASSERT_TRUE(untilDisconnected()) << "the pulled cable was not noticed";
        ASSERT_TRUE(row.otherUnit ? ecu.plugCable(row.otherUnit) : ecu.plugCable());
        const wxString port = temp.file("ecu");
        ::unlink(port.c_str());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
        break;
    }
    case ReadRoad::EcuBackAfterAStop:
        faults.paused = true;
        ASSERT_TRUE(untilDisconnected()) << "the ECU that stood still was not seen gone";
        faults.paused = false;
        break;
    case ReadRoad::FirstRead:
        break;
    case ReadRoad::LinkLooksAfterAPull:
        FAIL() << "no road of this table";
    }
    if (row.road != ReadRoad::FirstRead)
        faults.pauseAtPageReads = ecu.pageReads() + 5;
    ASSERT_TRUE(runEventLoopUntil([&] { return faults.paused.load(); }, 60000)) << "the pages were not read";
    ASSERT_TRUE(device->isReadingTheEcu()) << "the link does not read the ECU";
    seen->counting = true;

    wxMenuBar* bar = frame->GetMenuBar();
    wxStatusBar* status = frame->GetStatusBar();
    wxRect field;
    ASSERT_TRUE(status->GetFieldRect(0, field));
    bar->UpdateMenus();
    std::set<int> picked;
    const auto labelsOf = [bar](const std::set<int>& ids) {
        std::vector<wxString> labels;
        for (int id : ids)
            labels.push_back(bar->FindItem(id)->GetItemLabelText());
        return labels;
    };
    for (int id : commands)
    {
        wxMenu* menu = menuOf(bar, id);
        // Before the first connection the menus of the ECU's description are not built yet.
        if (!menu && row.road == ReadRoad::FirstRead)
            continue;
        if (!menu)
        {
            ADD_FAILURE() << "command " << id << " is in no menu";
            continue;
        }
        wxMenuItem* item = bar->FindItem(id);
        SCOPED_TRACE(item->GetItemLabelText().ToStdString());
        // A greyed item cannot be picked.
        if (!item->IsEnabled())
            continue;
        // As the toolkit hands the menu's activation on.
        menu->SendEvent(id);
        picked.insert(id);
        // The program runs a menu's command after the menu's dispatch has returned.
        const wxString name = item->GetItemLabelText() + " waits";
        EXPECT_TRUE(runEventLoopUntil([&] { return status->GetStatusText(0).Contains(name); }, 10000))
            << "the wait is not told: " << status->GetStatusText(0);
        const wxString said = status->GetStatusText(0);
        EXPECT_TRUE(said.Contains(" > ")) << "not named by its menus: " << said;
        // Whole in its field as the field draws it (its own font, its image counted), and whole on the bus.
        auto* drawn = dynamic_cast<bcStatusBar*>(status);
        ASSERT_TRUE(drawn);
        EXPECT_TRUE(drawn->ShowsWhole(0)) << said << " in a field " << field.width << " wide";
        EXPECT_EQ(AccessibleText::GetDescription(status), said.Left(size_t(std::max(0, said.Find(name)))) +
                                                              name + " for the ECU's pages, up to 60 s");
    }
    runEventLoopFor(300);
    EXPECT_TRUE(seen->ran.empty()) << seen->ran.size() << " command(s) ran during the read";
    if (row.road == ReadRoad::FirstRead)
    {
        // What the issue's users picked in the first read is among them.
        EXPECT_EQ(picked.count(idMenuSaveEEpromCfg), 1u) << "Dev > Save EEPROM cfg could not be picked";
        // Another unit comes in the middle of the first read.
        ecu.pullCable();
        ASSERT_TRUE(ecu.plugCable(row.otherUnit));
        const wxString port = temp.file("ecu");
        ::unlink(port.c_str());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
    }
    faults.paused = false;

    if (row.otherUnit)
    {
        ASSERT_TRUE(
            runEventLoopUntil([&] { return anyStartsWith(boxes.texts, "Another ECU answers now"); }, 120000))
            << "the commands held for the ECU before were not told";
        runEventLoopFor(500);
        EXPECT_TRUE(seen->ran.empty()) << seen->ran.size() << " command(s) ran on the other unit";
        if (!picked.empty())
        {
            // However many were held, the field shows its words whole and names no command cut.
            expectNamedWholeInTheField(status, " not run", labelsOf(picked));
            const wxString box = boxes.texts.back();
            EXPECT_TRUE(box.Contains("482913")) << box;
            for (int id : picked)
                EXPECT_TRUE(box.Contains(bar->FindItem(id)->GetItemLabelText())) << box;
        }
        return;
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return seen->ran.size() == picked.size(); }, 120000))
        << seen->ran.size() << " of " << picked.size() << " held commands ran";
    runEventLoopFor(500);
    for (int id : picked)
    {
        EXPECT_EQ(seen->ran[id], 1) << "command " << bar->GetLabel(id);
        EXPECT_EQ(seen->ranBeforeConnected[id], 0) << "command " << bar->GetLabel(id) << " ran in the read";
    }
    expectNamedWholeInTheField(status, " started", labelsOf(picked));
    for (int id : picked)
        EXPECT_TRUE(AccessibleText::GetDescription(status).Contains(bar->FindItem(id)->GetItemLabelText()))
            << AccessibleText::GetDescription(status);
    EXPECT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 60000));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, EveryCommandDuringTheRead,
    ::testing::Values(EveryCommandCase{"AfterALend", ReadRoad::LendEnds, nullptr},
                      EveryCommandCase{"AfterAReplug", ReadRoad::Replug, nullptr},
                      EveryCommandCase{"WithTheEcuBack", ReadRoad::EcuBackAfterAStop, nullptr},
                      EveryCommandCase{"AfterAReplugThatBringsAnotherUnit", ReadRoad::Replug, "v1.1_u777001"},
                      EveryCommandCase{"FirstReadWhileAnotherUnitComes", ReadRoad::FirstRead,
                                       "v1.1_u777001"}),
    [](const ::testing::TestParamInfo<EveryCommandCase>& info) { return std::string(info.param.name); });

namespace {

/// When the lock window's Send is pressed, and what the line does about it.
enum class LockRoad
{
    /// During the read after a lend or a replug; the link settles on that ECU.
    InTheRead,
    /// During the read after a lend; as the link is told connected the cable goes and another unit comes.
    CableGoesAtTheSettle,
    /// After a pull while the link looks for the ECU, before any read; then another unit comes.
    WhileTheLinkLooks,
};

/// Whether the lock window's Send waits for the ECU the window was connected to, or another unit comes.
struct LockSendCase
{
    const char* name;
    /// The replug brings another unit of the same firmware (its serial text); null: the lend ends.
    const char* otherUnit;
    LockRoad road = LockRoad::InTheRead;
};

using LockSendDuringTheRead = DuringTheRead<LockSendCase>;

} // namespace

// Tools > Ignition Lock, opened while the ECU is connected, and its Send clicked while the link reads the
// ECU's pages (after a lend ends, a replug that brings another unit): the lock command reaches the simulated
// ECU only after the link is told connected, once, and it is told waiting by its whole name; another unit
// never gets it, also when it comes as the link is told connected, and the Send is then told by its name,
// not run (or not sent, when the line went as it was let go). Clicked while the link looks for the ECU after
// a pull it is told not sent at once, once, and no unit that comes gets it, the same one neither.
TEST_P(LockSendDuringTheRead, TheLockReachesTheEcuOnlyAfterTheReadAndOnlyTheSameEcu)
{
    const LockSendCase& row = GetParam();
    SimK7Ecu::Faults& faults = ecu.faults();
    ASSERT_TRUE(frame->GetMenuBar()->IsEnabled(idIgnitionLock));
    IgnitionLockPanel* panel = openIgnitionLock(frame);
    ASSERT_NE(panel, nullptr) << "Tools > Ignition Lock opened no window";
    auto* send = dynamic_cast<wxButton*>(panel->FindWindow(wxID_APPLY));
    ASSERT_NE(send, nullptr);

    // Kept for the handler past the test's end, as the window goes after it.
    struct Seen
    {
        int disconnected = 0;
        long lockCommandsAtConnected = -1;
        bool watching = false;
    };
    auto seen = std::make_shared<Seen>();
    SimK7Ecu* simulated = &ecu;
    const wxString port = temp.file("ecu");
    // At the settle event the cable goes and another unit comes on the port's name, as by a quick hand.
    const std::string swapTo =
        row.road == LockRoad::CableGoesAtTheSettle && row.otherUnit ? row.otherUnit : std::string();
    frame->Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
                [seen, simulated, swapTo, port](QuorDeviceControllerEvent& event) {
                    event.Skip();
                    if (event.GetId() == QDC_EVENT_DEVICE_DISCONNECTED)
                        ++seen->disconnected;
                    if (seen->watching && seen->lockCommandsAtConnected < 0 &&
                        (event.GetId() == QDC_EVENT_RESUMED || event.GetId() == QDC_EVENT_DEVICE_CONNECTED ||
                         event.GetId() == QDC_EVENT_DEVICE_RECONNECTED))
                    {
                        seen->lockCommandsAtConnected = static_cast<long>(simulated->lockCommands().size());
                        if (!swapTo.empty())
                        {
                            simulated->pullCable();
                            if (simulated->plugCable(swapTo))
                            {
                                ::unlink(port.c_str());
                                if (::symlink(simulated->slavePath().c_str(), port.c_str()) != 0)
                                    ADD_FAILURE() << "the port's name was not pointed at the other unit";
                            }
                            else
                                ADD_FAILURE() << "the other unit was not plugged";
                        }
                    }
                });
    faults.pauseMs = 0;
    if (row.road == LockRoad::WhileTheLinkLooks)
    {
        ecu.pullCable();
        ASSERT_TRUE(runEventLoopUntil([&] { return seen->disconnected > 0; }, 60000))
            << "the pulled cable was not noticed";
        ASSERT_FALSE(device->isReadingTheEcu());
        seen->watching = true;
        const size_t before = ecu.lockCommands().size();
        panel->field()->ChangeValue("10.25");
        ASSERT_TRUE(send->IsEnabled()) << "Send is greyed";
        wxCommandEvent click(wxEVT_BUTTON, wxID_APPLY);
        click.SetEventObject(send);
        send->GetEventHandler()->ProcessEvent(click);
        // A lock kept for the return would engage whenever an ECU came back: it is told not sent at once,
        // in the words of one the link had not sent when the line went, and waits for nothing.
        const wxString told =
            "Tools > Ignition Lock > Send was not sent: the link to the ECU was lost before it went.";
        // The field shows as much of it as has room.
        const wxString said = frame->GetStatusBar()->GetStatusText(0);
        EXPECT_TRUE(said.StartsWith("Tools > Ignition Lock > Send") && said.Contains("not sent")) << said;
        ASSERT_TRUE(runEventLoopUntil([&] { return anyStartsWith(boxes.texts, told); }, 30000))
            << "the Send was not told in a box";
        if (row.otherUnit)
            ASSERT_TRUE(ecu.plugCable(row.otherUnit));
        else
            ASSERT_TRUE(ecu.plugCable());
        ::unlink(port.c_str());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
        ASSERT_TRUE(runEventLoopUntil([&] { return seen->lockCommandsAtConnected >= 0; }, 120000))
            << "the unit was not connected";
        ASSERT_TRUE(runEventLoopUntil([&] { return frame->GetController()->isK7Online(); }, 60000));
        runEventLoopFor(1500);
        EXPECT_EQ(ecu.lockCommands().size(), before) << "the lock reached the ECU that came";
        // Told once, and never said started nor not run.
        EXPECT_EQ(std::count(boxes.texts.begin(), boxes.texts.end(), told), 1);
        for (const wxString& text : boxes.texts)
            EXPECT_FALSE(text.Contains("Send was not run")) << text;
        for (const wxString& line : presenter.lines)
            EXPECT_FALSE(line.Contains("Send started")) << line;
        return;
    }
    if (row.otherUnit && row.road == LockRoad::InTheRead)
    {
        ecu.pullCable();
        ASSERT_TRUE(runEventLoopUntil([&] { return seen->disconnected > 0; }, 60000))
            << "the pulled cable was not noticed";
        ASSERT_TRUE(ecu.plugCable(row.otherUnit));
        ::unlink(port.c_str());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
    }
    else
    {
        device->lendLink();
        device->resume(0);
    }
    faults.pauseAtPageReads = ecu.pageReads() + 5;
    ASSERT_TRUE(runEventLoopUntil([&] { return faults.paused.load(); }, 60000)) << "the pages were not read";
    ASSERT_TRUE(device->isReadingTheEcu());
    seen->watching = true;
    const size_t before = ecu.lockCommands().size();

    panel->field()->ChangeValue("10.25");
    ASSERT_TRUE(send->IsEnabled()) << "Send is greyed";
    wxCommandEvent click(wxEVT_BUTTON, wxID_APPLY);
    click.SetEventObject(send);
    send->GetEventHandler()->ProcessEvent(click);
    const wxString said = frame->GetStatusBar()->GetStatusText(0);
    EXPECT_TRUE(said.StartsWith("Tools > Ignition Lock > Send waits")) << said;
    runEventLoopFor(300);
    faults.paused = false;

    if (row.otherUnit)
    {
        ASSERT_TRUE(runEventLoopUntil([&] { return seen->lockCommandsAtConnected >= 0; }, 120000))
            << "the other unit was not connected";
        if (row.road == LockRoad::CableGoesAtTheSettle)
            ASSERT_TRUE(
                runEventLoopUntil([&] { return device->unitOnTheLine() == wxString(row.otherUnit); }, 120000))
                << "the other unit was not found";
        runEventLoopFor(1000);
        EXPECT_TRUE(ecu.lockCommandsOf(row.otherUnit).empty()) << "the lock went to the other unit";
        EXPECT_EQ(ecu.lockCommands().size(), before) << "the lock went to the other unit";
        // Let go as the cable went, it was either held again and refused for the unit that came, or handed to
        // the link just before the line went, which tells it not sent (a lock's Send waits for nobody).
        const wxString lostWithTheLine =
            "Tools > Ignition Lock > Send was not sent: the link to the ECU was lost before it went.";
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return anyStartsWith(boxes.texts, "Another ECU answers now") ||
                       (row.road == LockRoad::CableGoesAtTheSettle &&
                        std::find(boxes.texts.begin(), boxes.texts.end(), lostWithTheLine) !=
                            boxes.texts.end());
            },
            30000))
            << "the held Send was not told";
        EXPECT_TRUE(boxes.texts.back().Contains("Tools > Ignition Lock > Send")) << boxes.texts.back();
        return;
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.lockCommands().size() > before; }, 120000))
        << "the held Send never reached the ECU";
    runEventLoopFor(500);
    EXPECT_EQ(seen->lockCommandsAtConnected, static_cast<long>(before)) << "the lock came in the read";
    const std::vector<std::string> all = ecu.lockCommands();
    ASSERT_EQ(all.size(), before + 1);
    EXPECT_EQ(all.back(), "mda29");
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LockSendDuringTheRead,
    ::testing::Values(LockSendCase{"AfterALend", nullptr},
                      LockSendCase{"AfterAReplugThatBringsAnotherUnit", "v1.1_u777001"},
                      LockSendCase{"AfterALendTheCableGoesAtTheSettleAndAnotherUnitComes", "v1.1_u777001",
                                   LockRoad::CableGoesAtTheSettle},
                      LockSendCase{"WhileTheLinkLooksAfterAPullAndAnotherUnitComes", "v1.1_u777001",
                                   LockRoad::WhileTheLinkLooks},
                      LockSendCase{"WhileTheLinkLooksAfterAPullAndTheSameUnitComesBack", nullptr,
                                   LockRoad::WhileTheLinkLooks}),
    [](const ::testing::TestParamInfo<LockSendCase>& info) { return std::string(info.param.name); });

namespace {

class HeldCommandsThatEndApart : public OnlineMenuRig
{
};

} // namespace

// Tools > Ignition Lock > Send and Dev > Save EEPROM cfg given during the read after a replug, the ECU
// leaving the save's EEPROM read unanswered: once the link is connected both start, and the status bar, the
// accessibility bus and the log tab say they started, each named whole, never that they ran. The lock
// reaches the ECU, the save ends in its timeout, and nothing ever said the save ran.
TEST_F(HeldCommandsThatEndApart, AreToldStartedAndTheOneThatFailedNeverRan)
{
    ecu.setByteTimed(true);
    MainFrame* frame = startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    QuorDeviceController* device = frame->GetController()->getDeviceController();
    ASSERT_NE(device, nullptr);
    IgnitionLockPanel* panel = openIgnitionLock(frame);
    ASSERT_NE(panel, nullptr) << "Tools > Ignition Lock opened no window";
    auto* send = dynamic_cast<wxButton*>(panel->FindWindow(wxID_APPLY));
    ASSERT_NE(send, nullptr);
    // Kept for the handler past the test's end, as the window goes after it. Armed as the commands are let
    // go: the link's own EEPROM read before it is told connected is answered, the save's (each of its three
    // tries) is not.
    auto silenceTheSave = std::make_shared<bool>(false);
    SimK7Ecu* simulated = &ecu;
    frame->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [silenceTheSave, simulated](QuorDeviceControllerEvent& event) {
        event.Skip();
        if (*silenceTheSave &&
            (event.GetId() == QDC_EVENT_RESUMED || event.GetId() == QDC_EVENT_DEVICE_CONNECTED ||
             event.GetId() == QDC_EVENT_DEVICE_RECONNECTED))
        {
            *silenceTheSave = false;
            simulated->faults().unansweredEepromReads = 3;
        }
    });
    const std::shared_ptr<ReadSeen> seen = startTheReadAndPauseIt(frame, ReadRoad::Replug, nullptr);
    ASSERT_TRUE(seen);
    const size_t locksBefore = ecu.lockCommands().size();
    const wxArrayString savedBefore = files("*.quorcfg2");

    panel->field()->ChangeValue("10.25");
    ASSERT_TRUE(send->IsEnabled()) << "Send is greyed";
    wxCommandEvent click(wxEVT_BUTTON, wxID_APPLY);
    click.SetEventObject(send);
    send->GetEventHandler()->ProcessEvent(click);
    wxMenu* dev = nullptr;
    ASSERT_NE(frame->GetMenuBar()->FindItem(idMenuSaveEEpromCfg, &dev), nullptr);
    dev->SendEvent(idMenuSaveEEpromCfg);
    const wxString lock = "Tools > Ignition Lock > Send", save = "Dev > Save EEPROM cfg";
    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_TRUE(
        runEventLoopUntil([&] { return status->GetStatusText(0).StartsWith(save + " waits"); }, 10000))
        << status->GetStatusText(0);
    runEventLoopFor(300);
    presenter.errors.clear();
    *silenceTheSave = true;
    ecu.faults().paused = false;

    ASSERT_TRUE(runEventLoopUntil([&] { return !status->GetStatusText(0).Contains(" waits"); }, 120000))
        << "still told waiting: " << status->GetStatusText(0);
    const wxString both = lock + ", " + save;
    EXPECT_EQ(AccessibleText::GetDescription(status).ToStdString(),
              (both + " started once the ECU's pages were read").ToStdString());
    const wxString said = status->GetStatusText(0);
    // As many named whole as the field has room for, then how many more.
    EXPECT_TRUE(said.Contains(" started")) << said;
    expectNamedWholeInTheField(status, " started", {lock, save});
    const auto saidRan = [&] {
        std::vector<wxString> told{status->GetStatusText(0), AccessibleText::GetDescription(status)};
        told.insert(told.end(), presenter.lines.begin(), presenter.lines.end());
        for (const wxString& text : told)
            if (text.Contains(" ran"))
                return text;
        return wxString();
    };
    EXPECT_EQ(saidRan().ToStdString(), "");

    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return anyStartsWith(presenter.errors,
                                 "Error|Dev > Save EEPROM cfg was not finished: the ECU did not answer");
        },
        120000))
        << "the save's timeout was not told";
    EXPECT_EQ(files("*.quorcfg2").size(), savedBefore.size()) << "a file was written of an EEPROM not read";
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.lockCommands().size() > locksBefore; }, 60000))
        << "the held Send never reached the ECU";
    EXPECT_EQ(ecu.lockCommands().back(), "mda29");
    // Neither as they started nor after the save's end was either said to have run.
    EXPECT_EQ(saidRan().ToStdString(), "");
    EXPECT_TRUE(std::any_of(presenter.lines.begin(), presenter.lines.end(), [&](const wxString& line) {
        return line.EndsWith("|" + both + " started once the ECU's pages were read.");
    })) << "the log tab did not tell the start";
    EXPECT_TRUE(runEventLoopUntil([&] { return frame->GetController()->isK7Online(); }, 60000));
}

namespace {

class AnotherUnitNamed : public OnlineMenuRig
{
};

} // namespace

// A replug that brings another unit, one the program has no name for: while the user is asked its name (a
// question that waits some 30 s for an answer), the state field named the unit before it, "Offline:
// sim_car-482913", while the new one streamed. It names the unit that answers, being named, and then by the
// name given.
TEST_F(AnotherUnitNamed, TheStateFieldNamesTheUnitThatAnswersWhileItIsNamed)
{
    MainFrame* frame = startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    wxStatusBar* bar = frame->GetStatusBar();
    const auto state = [bar] { return bar->GetStatusText(MainFrame::SB_FIELD_STATE); };
    EXPECT_TRUE(state().Contains("sim_car-482913")) << state();
    // Kept for the handlers past the test's end, as the window goes after it.
    struct Seen
    {
        int disconnected = 0;
        int asked = 0;
        wxString caption, stateWhileAsked;
    };
    auto seen = std::make_shared<Seen>();
    frame->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [seen](QuorDeviceControllerEvent& event) {
        event.Skip();
        if (event.GetId() == QDC_EVENT_DEVICE_DISCONNECTED)
            ++seen->disconnected;
    });
    DeviceEventServices services = DeviceEventServices::get();
    services.askText = [seen, bar](wxWindow*, const wxString&, const wxString& caption, wxString& answer) {
        ++seen->asked;
        seen->caption = caption;
        seen->stateWhileAsked = bar->GetStatusText(MainFrame::SB_FIELD_STATE);
        answer = "othercar";
        return true;
    };
    DeviceEventServices::Scope asking(services);

    ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return seen->disconnected > 0; }, 60000))
        << "the pulled cable was not noticed";
    ASSERT_TRUE(ecu.plugCable("v1.1_u777001"));
    const wxString port = temp.file("ecu");
    ::unlink(port.c_str());
    ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return seen->asked > 0; }, 120000)) << "the new unit was not named";
    EXPECT_TRUE(seen->caption.Contains("777001")) << seen->caption;
    EXPECT_EQ(seen->stateWhileAsked, " Online: ECU 777001, being named");
    ASSERT_TRUE(runEventLoopUntil([&] { return state() == " Online: othercar-777001"; }, 60000)) << state();
    EXPECT_EQ(seen->asked, 1);
}

namespace {

/// A tool window's or a description dialog's button pressed during the read, and whether another unit comes
/// back.
struct CalibrationButtonCase
{
    const char* name;
    /// The menu and the entry that open the window.
    const char* menu;
    const char* entry;
    /// The field whose value is typed before the button; null: the button is pressed on what the window
    /// shows.
    const char* symbol;
    /// The button of the window's row (StaticControlPanel::SEND, BURN or REFRESH) and its label.
    int button;
    const char* label;
    /// How the link comes to read the ECU again.
    ReadRoad road;
    /// The replug brings another unit of the same firmware (its serial text); null: the same unit.
    const char* otherUnit;
};

using CalibrationButtonDuringTheRead = DuringTheRead<CalibrationButtonCase>;

/// The field of `symbol` below `window`, depth first; null where there is none.
STViewerTextCtrl* fieldOfSymbol(wxWindow* window, const wxString& symbol)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* field = dynamic_cast<STViewerTextCtrl*>(child);
            field && field->getSymbol().getName() == symbol)
            return field;
        if (STViewerTextCtrl* deeper = fieldOfSymbol(child, symbol))
            return deeper;
    }
    return nullptr;
}

/// The button of `window` with `id`, or where `id` is 0 the one labelled `label`; null where there is none.
wxButton* buttonOf(wxWindow* window, int id, const wxString& label)
{
    if (id)
        return dynamic_cast<wxButton*>(window->FindWindow(id));
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label)
            return button;
        if (wxButton* deeper = buttonOf(child, 0, label))
            return deeper;
    }
    return nullptr;
}

/// The shown window the menus opened that holds the button; null where there is none.
wxTopLevelWindow* shownWindowWithTheButton(MainFrame* frame, int id, const wxString& label)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (top != frame && top->IsShown() &&
            (dynamic_cast<GaugeCarrierAdvFrame*>(top) || dynamic_cast<UserDialogFrameBase*>(top) ||
             dynamic_cast<WBO2CalibrationFrame*>(top)) &&
            buttonOf(top, id, label))
            return static_cast<wxTopLevelWindow*>(top);
    return nullptr;
}

} // namespace

// Tools > TPS Calibration, opened while the ECU is connected, a throttle value typed and its Send or Burn
// pressed while the link reads the ECU's pages (after a lend ends, a replug that brings another unit) or
// looks for the ECU after a pull: the
// write or the burn reaches the simulated ECU only after the link is told connected, and it is told
// waiting by its whole name; another unit never gets it.
TEST_P(CalibrationButtonDuringTheRead, TheWriteReachesTheEcuOnlyAfterTheReadAndOnlyTheSameEcu)
{
    const CalibrationButtonCase& row = GetParam();
    SimK7Ecu::Faults& faults = ecu.faults();
    const wxString window = wxString(row.menu) + " > " + row.entry;
    if (window.StartsWith("Toolbar > "))
    {
        // The tool put on the main toolbar as a user adds it, then pressed during the read.
        FrameLayoutHandler* layout = frame->GetLayoutHandler();
        bcToolBar* toolBar = nullptr;
        for (const auto& entry : layout->GetTools())
            toolBar = toolBar ? toolBar : entry.second->m_toolBar;
        ASSERT_NE(toolBar, nullptr);
        auto* tool = dynamic_cast<TbTbStaticControl*>(
            layout->AddNewToolBarTool(toolBar, "Main", "StaticControl", -1, row.entry));
        ASSERT_NE(tool, nullptr);
        layout->SendObject(TBN_CONFIG_DATA_MGR, frame->GetController()->getSTDataMgr(), "");
        const long burnsBefore = ecu.burns();
        device->lendLink();
        device->resume(0);
        faults.pauseAtPageReads = ecu.pageReads() + 5;
        ASSERT_TRUE(runEventLoopUntil([&] { return faults.paused.load(); }, 60000))
            << "the pages were not read";
        ASSERT_TRUE(device->isReadingTheEcu());
        // Kept for the handler past the test's end.
        auto burnsAtConnected = std::make_shared<long>(-1);
        SimK7Ecu* simulated = &ecu;
        frame->Bind(
            wxEVT_QUOR_DEVICE_CONTROLLER, [burnsAtConnected, simulated](QuorDeviceControllerEvent& event) {
                event.Skip();
                if (*burnsAtConnected < 0 &&
                    (event.GetId() == QDC_EVENT_RESUMED || event.GetId() == QDC_EVENT_DEVICE_CONNECTED))
                    *burnsAtConnected = simulated->burns();
            });
        wxCommandEvent press(wxEVT_MENU, tool->m_winId);
        toolBar->ProcessWindowEvent(press);
        const wxString status = frame->GetStatusBar()->GetStatusText(0);
        EXPECT_TRUE(status.StartsWith(window + " waits")) << status;
        runEventLoopFor(300);
        EXPECT_EQ(ecu.burns(), burnsBefore) << "the burn came in the read";
        faults.paused = false;
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burnsBefore; }, 120000))
            << "the held " << row.label << " never reached the ECU";
        runEventLoopFor(500);
        EXPECT_EQ(*burnsAtConnected, burnsBefore) << "the burn came in the read";
        EXPECT_EQ(ecu.burns(), burnsBefore + 1);
        return;
    }
    wxMenuBar* bar = frame->GetMenuBar();
    const int entry = bar->FindMenuItem(row.menu, row.entry);
    ASSERT_NE(entry, wxNOT_FOUND) << window;
    wxMenu* menu = nullptr;
    ASSERT_NE(bar->FindItem(entry, &menu), nullptr);
    ASSERT_TRUE(bar->IsEnabled(entry)) << window << " is greyed";
    menu->SendEvent(entry);
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return shownWindowWithTheButton(frame, row.button, row.label) != nullptr; }, 30000))
        << window << " opened no window";
    wxTopLevelWindow* opened = shownWindowWithTheButton(frame, row.button, row.label);
    STViewerTextCtrl* field = row.symbol ? fieldOfSymbol(opened, row.symbol) : nullptr;
    if (row.symbol)
        ASSERT_NE(field, nullptr) << row.symbol;
    wxButton* button = buttonOf(opened, row.button, row.label);
    ASSERT_NE(button, nullptr);
    const bool burning = wxString(row.label) == "Burn";

    std::shared_ptr<ReadSeen> seen = startTheReadAndPauseIt(frame, row.road, row.otherUnit);
    ASSERT_NE(seen, nullptr);
    const long writes = ecu.writesApplied();
    const long burns = ecu.burns();
    const size_t boxesBefore = boxes.texts.size();

    const wxString send = window + " > Send";
    wxStatusBar* status = frame->GetStatusBar();
    wxString typed;
    if (field)
    {
        // A value the ECU does not hold, typed as a user types it.
        typed = field->GetValue() == "201" ? "202" : "201";
        field->ChangeValue(typed);
        // Left as a user leaves it for the button: the field takes the value, its write held with the Send.
        field->acceptGuiValue();
        EXPECT_TRUE(status->GetStatusText(0).StartsWith(send + " waits")) << status->GetStatusText(0);
    }
    if (auto* wideband = dynamic_cast<WBO2CalibrationFrame*>(opened))
        // A calibration value the ECU does not hold, put in the spin for the button to take.
        wideband->spin()->SetValue(wideband->spin()->GetValue() == 100 ? 101 : 100);
    // While the link reads the ECU the button can be pressed after a replug as after a lend, and waits.
    const wxString name = window + " > " + row.label;
    const bool pressed = runEventLoopUntil([&] { return button->IsEnabled(); }, 10000);
    ASSERT_TRUE(pressed) << row.label << " is greyed";
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        EXPECT_TRUE(status->GetStatusText(0).StartsWith(name + " waits")) << status->GetStatusText(0);
    }
    runEventLoopFor(300);
    EXPECT_EQ(ecu.writesApplied(), writes) << "the write came in the read";
    EXPECT_EQ(ecu.burns(), burns) << "the burn came in the read";
    ASSERT_NO_FATAL_FAILURE(letTheReadGoOn(row.road, row.otherUnit));

    if (row.otherUnit)
    {
        ASSERT_NO_FATAL_FAILURE(untilTheHeldIsToldWithTheDroppedEdits(*seen, name, "tps_high", boxesBefore));
        EXPECT_EQ(ecu.writesApplied(), writes) << "the write went to the other unit";
        EXPECT_EQ(ecu.burns(), burns) << "the burn went to the other unit";
        return;
    }
    if (row.button == StaticControlPanel::REFRESH)
    {
        // The held Refresh reads the ECU once it is back: its pages come again after the connection's read.
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return seen->pageReadsAtConnected >= 0 && ecu.pageReads() > seen->pageReadsAtConnected; },
            120000))
            << "the held " << row.label << " never read the ECU";
        EXPECT_EQ(ecu.burns(), burns) << "a Refresh burnt";
        return;
    }
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            // A Send writes the value given; a Burn with nothing typed may find nothing to write.
            return ((!field && burning) || ecu.writesApplied() > writes) && (!burning || ecu.burns() > burns);
        },
        120000))
        << "the held " << row.label << " never reached the ECU";
    runEventLoopFor(500);
    EXPECT_EQ(seen->writesAtConnected, writes) << "the write came in the read";
    EXPECT_EQ(seen->burnsAtConnected, burns) << "the burn came in the read";
    EXPECT_EQ(ecu.burns(), burns + (burning ? 1 : 0));
    // The value typed before the read is what the ECU was given.
    if (field)
        EXPECT_EQ(field->GetValue(), typed);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, CalibrationButtonDuringTheRead,
    ::testing::Values(
        CalibrationButtonCase{"SendAfterALend", "Tools", "TPS Calibration", "tps_high",
                              StaticControlPanel::SEND, "Send", ReadRoad::LendEnds, nullptr},
        CalibrationButtonCase{"BurnAfterALend", "Tools", "TPS Calibration", "tps_high",
                              StaticControlPanel::BURN, "Burn", ReadRoad::LendEnds, nullptr},
        CalibrationButtonCase{"SendAfterAReplug", "Tools", "TPS Calibration", "tps_high",
                              StaticControlPanel::SEND, "Send", ReadRoad::Replug, nullptr},
        CalibrationButtonCase{"SendAfterAReplugThatBringsAnotherUnit", "Tools", "TPS Calibration", "tps_high",
                              StaticControlPanel::SEND, "Send", ReadRoad::Replug, "v1.1_u777001"},
        CalibrationButtonCase{"BurnAfterAReplugThatBringsAnotherUnit", "Tools", "TPS Calibration", "tps_high",
                              StaticControlPanel::BURN, "Burn", ReadRoad::Replug, "v1.1_u777001"},
        CalibrationButtonCase{"DialogBurnAfterALend", "Setup", "Trigger settings", nullptr,
                              StaticControlPanel::BURN, "Burn", ReadRoad::LendEnds, nullptr},
        CalibrationButtonCase{"TableBurnAfterALend", "Tables", "VE Table", nullptr, StaticControlPanel::BURN,
                              "Burn", ReadRoad::LendEnds, nullptr},
        CalibrationButtonCase{"ToolbarBurnAfterALend", "Toolbar", "Burn", nullptr, StaticControlPanel::BURN,
                              "Burn", ReadRoad::LendEnds, nullptr},
        CalibrationButtonCase{"WidebandSendAfterALend", "Tools", "WBO2 Calibration", nullptr, 0, "Send",
                              ReadRoad::LendEnds, nullptr},
        CalibrationButtonCase{"WidebandBurnAfterALend", "Tools", "WBO2 Calibration", nullptr, 0, "Burn",
                              ReadRoad::LendEnds, nullptr},
        CalibrationButtonCase{"SendWhileTheLinkLooksAfterAPull", "Tools", "TPS Calibration", "tps_high",
                              StaticControlPanel::SEND, "Send", ReadRoad::LinkLooksAfterAPull, nullptr},
        CalibrationButtonCase{"BurnWhileTheLinkLooksAfterAPullAndAnotherUnitComes", "Tools",
                              "TPS Calibration", "tps_high", StaticControlPanel::BURN, "Burn",
                              ReadRoad::LinkLooksAfterAPull, "v1.1_u777001"},
        CalibrationButtonCase{"DialogBurnWhileTheLinkLooksAfterAPull", "Setup", "Trigger settings", nullptr,
                              StaticControlPanel::BURN, "Burn", ReadRoad::LinkLooksAfterAPull, nullptr},
        CalibrationButtonCase{"TableBurnWhileTheLinkLooksAfterAPull", "Tables", "VE Table", nullptr,
                              StaticControlPanel::BURN, "Burn", ReadRoad::LinkLooksAfterAPull, nullptr},
        CalibrationButtonCase{"DialogRefreshWhileTheLinkLooksAfterAPull", "Setup", "Trigger settings",
                              nullptr, StaticControlPanel::REFRESH, "Refresh", ReadRoad::LinkLooksAfterAPull,
                              nullptr}),
    [](const ::testing::TestParamInfo<CalibrationButtonCase>& info) { return std::string(info.param.name); });

namespace {

/// A window that writes into the ECU's pages through the data manager alone, with no button row of its own.
enum class Writing
{
    /// Tables > VE Table, a cell typed and taken with OK.
    VeTableCell,
    /// Tools > AnalogInputCalibrationWizard, calculated and its Write pressed.
    AnalogInputWrite,
};

struct WindowWriteCase
{
    const char* name;
    Writing writing;
    ReadRoad road;
    /// The replug brings another unit of the same firmware (its serial text); null: the same unit.
    const char* otherUnit;
    /// While the link looks after a pull: how the reconnection's question is answered.
    DifferentConfigAnswer answer = DifferentConfigAnswer::WriteEdits;
    /// While the link looks after a pull: the bound of what waits for the ECU ends (its minute, and ten
    /// seconds more) before the unit comes.
    bool boundEnds = false;
    /// The toolbar's tool ("Read", "Write" or "Burn") pressed after the cell, put on the toolbar as a user
    /// adds it; null: none.
    const char* toolbar = nullptr;
    /// The cable goes for good during the read, and the bound of what waits for the ECU ends.
    bool cableGoesForGood = false;
};

using WindowWriteDuringTheRead = DuringTheRead<WindowWriteCase>;

/// The VE grid's column typed into, on the row above the bottom one: the VE cell of VeCellOffset.
constexpr int VeTypedCol = 2;

} // namespace

// A VE table cell typed, or Analog Input Calibration's Write pressed, while the link reads the ECU's pages
// (after a lend ends, a replug of the same unit, a replug that brings another): the write waits, told in the
// status bar by the window's menu entry, and reaches the simulated ECU only after the link is told
// connected, and only the same unit; another unit gets none of it and the box names what was not written.
// The same while the link looks for the ECU after a pull is an edit made while the ECU is away: it is not
// told waiting nor, as the wait's bound ends, not run; it stays shown unwritten, and the reconnection of the
// same unit asks the question of the changed configuration, which names it: its Write writes it once, its
// other answer takes the ECU's value. Another unit: one box, and nothing is written to it.
TEST_P(WindowWriteDuringTheRead, ReachesTheEcuOnlyAfterTheReadAndOnlyTheSameEcuOrIsTold)
{
    const WindowWriteCase& row = GetParam();
    const bool looking = row.road == ReadRoad::LinkLooksAfterAPull;
    wxMenuBar* bar = frame->GetMenuBar();
    const bool cell = row.writing == Writing::VeTableCell;
    const int entry = cell ? bar->FindMenuItem("Tables", "VE Table") : idAnalogInputCalibrationWizard;
    ASSERT_NE(entry, wxNOT_FOUND);
    wxMenu* menu = nullptr;
    ASSERT_NE(bar->FindItem(entry, &menu), nullptr);
    menu->SendEvent(entry);
    // The window is built again for the ECU once the link is connected: its grid is looked for each time.
    const auto veGrid = []() -> QUORTableEditor* {
        UserDialogFrameBase* table = shownTableFrame("veTable");
        auto* editor = table ? dynamic_cast<TableEditor*>(table->getStaticViewersController()) : nullptr;
        return editor ? dynamic_cast<QUORTableEditor*>(editor->GetTable()) : nullptr;
    };
    QUORTableEditor* grid = nullptr;
    AnalogInputCalibrationWizard* analog = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            if (cell)
                return (grid = veGrid()) != nullptr;
            for (wxWindow* top : wxTopLevelWindows)
                if ((analog = dynamic_cast<AnalogInputCalibrationWizard*>(top)) && analog->IsShown())
                    return true;
            analog = nullptr;
            return false;
        },
        30000))
        << "the window did not open";
    if (analog)
    {
        // A line the ECU does not hold: 0 V is 0, 4 V is 200.
        dynamic_cast<wxTextCtrl*>(analog->FindWindow(AnalogInputCalibrationWizard::ID_MAX_VOLT))
            ->ChangeValue("4");
        dynamic_cast<wxTextCtrl*>(analog->FindWindow(AnalogInputCalibrationWizard::ID_MAX_VALUE))
            ->ChangeValue("200");
        wxCommandEvent calculate(wxEVT_BUTTON, AnalogInputCalibrationWizard::ID_CALCULATE);
        analog->FindWindow(AnalogInputCalibrationWizard::ID_CALCULATE)
            ->GetEventHandler()
            ->ProcessEvent(calculate);
        ASSERT_TRUE(analog->isCalculated());
    }

    // The reconnection's question, answered as the row says; what it named and what the ECU had been given
    // by then are kept (shared with the answer, which may come after the test).
    struct Asked
    {
        int times = 0;
        wxArrayString named;
        long writesAtTheQuestion = -1;
    };
    auto asked = std::make_shared<Asked>();
    DeviceEventServices services = DeviceEventServices::get();
    services.differentConfig = [asked, simulated = &ecu, answer = row.answer](wxWindow*,
                                                                              const ConfigChanges& changes) {
        if (asked->times++ == 0)
        {
            asked->named = changes.userTables;
            asked->writesAtTheQuestion = simulated->writesApplied();
        }
        return answer;
    };
    DeviceEventServices::Scope answering(services);

    bcToolBar* toolBar = nullptr;
    TbTbStaticControl* toolbarTool = nullptr;
    if (row.toolbar)
    {
        FrameLayoutHandler* layout = frame->GetLayoutHandler();
        for (const auto& entry : layout->GetTools())
            toolBar = toolBar ? toolBar : entry.second->m_toolBar;
        ASSERT_NE(toolBar, nullptr);
        toolbarTool = dynamic_cast<TbTbStaticControl*>(
            layout->AddNewToolBarTool(toolBar, "Main", "StaticControl", -1, row.toolbar));
        ASSERT_NE(toolbarTool, nullptr);
        layout->SendObject(TBN_CONFIG_DATA_MGR, frame->GetController()->getSTDataMgr(), "");
    }

    std::shared_ptr<ReadSeen> seen = startTheReadAndPauseIt(frame, row.road, row.otherUnit);
    ASSERT_NE(seen, nullptr);
    const long writes = ecu.writesApplied();
    const long burns = ecu.burns();
    const std::vector<unsigned char> veBefore = ecu.pageRam(K7VePage1223);
    presenter.errors.clear();
    const size_t boxesBefore = boxes.texts.size();

    wxStatusBar* status = frame->GetStatusBar();
    wxString name;
    int typedRow = -1;
    double typedValue = 0;
    double ecuValue = 0;
    if (grid)
    {
        // The pointer on a cell, its digits typed and Return, as a user gives a value.
        typedRow = grid->GetNumberRows() - 2;
        ecuValue = grid->GetCellValue(typedRow, VeTypedCol);
        typedValue = ecuValue == 44 ? 33 : 44;
        ASSERT_NO_FATAL_FAILURE(
            typeIntoCell(grid, typedRow, VeTypedCol, wxString::Format("%d", int(typedValue))));
        ASSERT_DOUBLE_EQ(grid->GetCellValue(typedRow, VeTypedCol), typedValue)
            << "the typed value was not taken";
        // Named as its menu names the window, not by the description's name of it.
        name = "Tables > VE Table > cell";
    }
    else
    {
        name = "Tools > AnalogInputCalibrationWizard > Write";
        wxWindow* write = analog->FindWindow(AnalogInputCalibrationWizard::ID_WRITE);
        wxCommandEvent click(wxEVT_BUTTON, AnalogInputCalibrationWizard::ID_WRITE);
        click.SetEventObject(write);
        write->GetEventHandler()->ProcessEvent(click);
    }
    if (looking)
    {
        // Kept as an edit made off line: shown unwritten, waiting for nothing, and never told not run,
        // even as the bound of what waits for the ECU ends.
        runEventLoopFor(500);
        EXPECT_FALSE(status->GetStatusText(0).Contains(" waits")) << status->GetStatusText(0);
        if (grid)
            EXPECT_TRUE(grid->IsCellUnsent(typedRow, VeTypedCol)) << "the kept edit is not shown unwritten";
        if (row.toolbar)
        {
            // The tool is pressable while the ECU is away, as the window's Burn is, and its press waits
            // for the same ECU.
            const wxString tool = wxString("Toolbar > ") + row.toolbar;
            ASSERT_TRUE(
                runEventLoopUntil([&] { return toolBar->GetToolEnabled(toolbarTool->m_winId); }, 10000))
                << tool << " is greyed while the ECU is away";
            wxCommandEvent press(wxEVT_MENU, toolbarTool->m_winId);
            toolBar->ProcessWindowEvent(press);
            EXPECT_TRUE(status->GetStatusText(0).StartsWith(tool + " waits")) << status->GetStatusText(0);
        }
        if (row.boundEnds)
        {
            wxTimer* bound = frame->GetHeldCommandsBound();
            ASSERT_NE(bound, nullptr);
            bound->Notify();
            runEventLoopFor(500);
            if (grid)
                EXPECT_TRUE(grid->IsCellUnsent(typedRow, VeTypedCol)) << "the kept edit went";
        }
        for (size_t i = boxesBefore; i < boxes.texts.size(); ++i)
            ADD_FAILURE() << "a box while the edit is kept: " << boxes.texts[i];
    }
    else
    {
        // The grid hands its change on after the key's dispatch has returned.
        EXPECT_TRUE(
            runEventLoopUntil([&] { return status->GetStatusText(0).Contains(name + " waits"); }, 10000))
            << status->GetStatusText(0);
        runEventLoopFor(300);
    }
    if (row.cableGoesForGood)
    {
        // The edit is kept unwritten for the ECU's return, whatever becomes of the wait: it is never told
        // not run, as nothing of it is lost.
        ecu.pullCable();
        ecu.faults().paused = false;
        ASSERT_TRUE(runEventLoopUntil([&] { return !device->isReadingTheEcu(); }, 60000))
            << "the read went on without the cable";
        wxTimer* bound = frame->GetHeldCommandsBound();
        ASSERT_NE(bound, nullptr);
        bound->Notify();
        runEventLoopFor(1000);
        for (size_t i = boxesBefore; i < boxes.texts.size(); ++i)
            EXPECT_FALSE(boxes.texts[i].Contains("not run")) << boxes.texts[i];
        EXPECT_FALSE(status->GetStatusText(0).Contains("not run")) << status->GetStatusText(0);
        grid = veGrid();
        ASSERT_NE(grid, nullptr);
        EXPECT_DOUBLE_EQ(grid->GetCellValue(typedRow, VeTypedCol), typedValue);
        EXPECT_TRUE(grid->IsCellUnsent(typedRow, VeTypedCol)) << "the kept edit is not shown unwritten";
        EXPECT_EQ(ecu.writesApplied(), writes);
        return;
    }
    EXPECT_EQ(ecu.writesApplied(), writes) << "the write came in the read";
    ASSERT_NO_FATAL_FAILURE(letTheReadGoOn(row.road, row.otherUnit));

    if (row.otherUnit && looking)
    {
        // One box tells the edit is not written to the unit that came, and the toolbar's press given with it
        // not run; nothing else was run to be told not run.
        ASSERT_TRUE(runEventLoopUntil([&] { return seen->writesAtConnected >= 0; }, 120000))
            << "the other unit was not connected";
        ASSERT_TRUE(runEventLoopUntil([&] { return boxes.texts.size() > boxesBefore; }, 30000))
            << "the kept edit was not told";
        runEventLoopFor(1000);
        EXPECT_EQ(boxes.texts.size(), boxesBefore + 1) << "more than one box for the one edit";
        for (size_t i = boxesBefore; i < boxes.texts.size(); ++i)
        {
            EXPECT_TRUE(boxes.texts[i].StartsWith("Another ECU came on the line")) << boxes.texts[i];
            EXPECT_TRUE(boxes.texts[i].Contains("veTable")) << boxes.texts[i];
            if (row.toolbar)
                EXPECT_TRUE(boxes.texts[i].Contains("Toolbar > " + wxString(row.toolbar) + " was not run"))
                    << boxes.texts[i];
        }
        EXPECT_EQ(asked->times, 0) << "asked to write an edit made for another unit";
        EXPECT_EQ(ecu.writesApplied(), writes) << "the edit went to the other unit";
        EXPECT_EQ(ecu.burns(), burns) << "the other unit burnt";
        return;
    }
    if (row.otherUnit)
    {
        // The held write and the edit it would have written, which the unit's coming dropped, are one end:
        // told in one box.
        ASSERT_NO_FATAL_FAILURE(
            untilTheHeldIsToldWithTheDroppedEdits(*seen, name, cell ? "veTable" : "mcp_scale_", boxesBefore));
        EXPECT_EQ(ecu.writesApplied(), writes) << "the write went to the other unit";
        return;
    }
    // The toolbar's held press writes the kept edit as it runs on the return, as the window's Burn does:
    // nothing may be left to ask about.
    if (looking && row.toolbar)
        EXPECT_LE(asked->times, 1);
    else if (looking)
    {
        ASSERT_TRUE(runEventLoopUntil([&] { return asked->times > 0; }, 120000))
            << "the reconnection asked nothing of the kept edit";
        EXPECT_EQ(asked->writesAtTheQuestion, writes) << "written before the question was answered";
        const wxString named = wxJoin(asked->named, ',');
        EXPECT_TRUE(named.Contains(cell ? "veTable" : "mcp_scale_")) << named;
        EXPECT_EQ(asked->times, 1);
        if (row.answer == DifferentConfigAnswer::TakeEcuConfig)
        {
            // The ECU's value is the window's again, and nothing is written.
            runEventLoopFor(1500);
            EXPECT_EQ(ecu.writesApplied(), writes) << "the ECU's values were taken, yet the edit was written";
            EXPECT_EQ(ecu.pageRam(K7VePage1223), veBefore);
            grid = veGrid();
            ASSERT_NE(grid, nullptr);
            EXPECT_DOUBLE_EQ(grid->GetCellValue(typedRow, VeTypedCol), ecuValue);
            EXPECT_FALSE(grid->IsCellUnsent(typedRow, VeTypedCol));
            STDataMgrFacade* st = frame->GetController()->getSTDataMgr();
            ASSERT_NE(st, nullptr);
            EXPECT_EQ(st->m_model->getRawData(VeProgramPage, VeCellOffset), veBefore[VeCellOffset]);
            EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];
            return;
        }
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.writesApplied() > writes; }, 120000))
        << "the held write never reached the ECU";
    runEventLoopFor(500);
    EXPECT_EQ(seen->writesAtConnected, writes) << "the write came in the read";
    if (grid)
    {
        // The one cell typed, once.
        const std::vector<unsigned char> veAfter = ecu.pageRam(K7VePage1223);
        size_t changed = 0;
        for (size_t i = 0; i < veAfter.size() && i < veBefore.size(); ++i)
            changed += veAfter[i] != veBefore[i];
        EXPECT_EQ(changed, 1u);
        EXPECT_NE(veAfter[VeCellOffset], veBefore[VeCellOffset]) << "another cell was written";
        EXPECT_EQ(ecu.writesApplied(), writes + 1);
        // The cell shows what the ECU was given, as the program reads it back from the ECU's page.
        grid = veGrid();
        ASSERT_NE(grid, nullptr);
        EXPECT_DOUBLE_EQ(grid->GetCellValue(typedRow, VeTypedCol), typedValue);
        STDataMgrFacade* st = frame->GetController()->getSTDataMgr();
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(st->m_deviceModel->getRawData(VeProgramPage, VeCellOffset), veAfter[VeCellOffset]);
        EXPECT_EQ(st->m_model->getRawData(VeProgramPage, VeCellOffset), veAfter[VeCellOffset]);
    }
    if (row.toolbar && wxString(row.toolbar) == "Burn")
    {
        // The held Burn burnt what the return wrote: the flash holds the cell.
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burns; }, 60000))
            << "the held Toolbar > Burn never burnt";
        runEventLoopFor(500);
        EXPECT_EQ(ecu.burns(), burns + 1);
        EXPECT_EQ(ecu.unburntBytes(), 0u) << "the cell is in the ECU's RAM only";
    }
    else if (row.toolbar && wxString(row.toolbar) == "Read")
    {
        // The held Read reads the ECU once it is back: its pages come again after the connection's read.
        EXPECT_TRUE(runEventLoopUntil([&] { return ecu.pageReads() > seen->pageReadsAtConnected; }, 60000))
            << "the held Toolbar > Read never read the ECU";
        EXPECT_EQ(ecu.burns(), burns) << "a Read burnt";
    }
    else if (row.toolbar)
        EXPECT_EQ(ecu.burns(), burns) << "a Write burnt";
    EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];
}

INSTANTIATE_TEST_SUITE_P(
    Roads, WindowWriteDuringTheRead,
    ::testing::Values(
        WindowWriteCase{"VeCellAfterALend", Writing::VeTableCell, ReadRoad::LendEnds, nullptr},
        WindowWriteCase{"VeCellAfterAReplug", Writing::VeTableCell, ReadRoad::Replug, nullptr},
        WindowWriteCase{"VeCellAfterAReplugThatBringsAnotherUnit", Writing::VeTableCell, ReadRoad::Replug,
                        "v1.1_u777001"},
        WindowWriteCase{"AnalogInputAfterALend", Writing::AnalogInputWrite, ReadRoad::LendEnds, nullptr},
        WindowWriteCase{"AnalogInputAfterAReplug", Writing::AnalogInputWrite, ReadRoad::Replug, nullptr},
        WindowWriteCase{"AnalogInputAfterAReplugThatBringsAnotherUnit", Writing::AnalogInputWrite,
                        ReadRoad::Replug, "v1.1_u777001"},
        WindowWriteCase{"VeCellWhileTheLinkLooksAfterAPullAndTheSameUnitComesBackWritten",
                        Writing::VeTableCell, ReadRoad::LinkLooksAfterAPull, nullptr},
        WindowWriteCase{"VeCellWhileTheLinkLooksAfterAPullAndTheSameUnitComesBackTakesTheEcus",
                        Writing::VeTableCell, ReadRoad::LinkLooksAfterAPull, nullptr,
                        DifferentConfigAnswer::TakeEcuConfig},
        WindowWriteCase{"VeCellWhileTheLinkLooksAfterAPullAndNoUnitComesFor70s", Writing::VeTableCell,
                        ReadRoad::LinkLooksAfterAPull, nullptr, DifferentConfigAnswer::WriteEdits, true},
        WindowWriteCase{"VeCellWhileTheLinkLooksAfterAPullAndAnotherUnitComes", Writing::VeTableCell,
                        ReadRoad::LinkLooksAfterAPull, "v1.1_u777001"},
        WindowWriteCase{"AnalogInputWhileTheLinkLooksAfterAPull", Writing::AnalogInputWrite,
                        ReadRoad::LinkLooksAfterAPull, nullptr},
        WindowWriteCase{"VeCellAfterAReplugAndTheCableGoneForGood", Writing::VeTableCell, ReadRoad::Replug,
                        nullptr, DifferentConfigAnswer::WriteEdits, false, nullptr, true},
        WindowWriteCase{"VeCellAndToolbarBurnWhileTheLinkLooksAfterAPullAndTheSameUnitComesBack",
                        Writing::VeTableCell, ReadRoad::LinkLooksAfterAPull, nullptr,
                        DifferentConfigAnswer::WriteEdits, false, "Burn"},
        WindowWriteCase{"VeCellAndToolbarBurnWhileTheLinkLooksAfterAPullAndAnotherUnitComes",
                        Writing::VeTableCell, ReadRoad::LinkLooksAfterAPull, "v1.1_u777001",
                        DifferentConfigAnswer::WriteEdits, false, "Burn"},
        WindowWriteCase{"VeCellAndToolbarWriteWhileTheLinkLooksAfterAPullAndTheSameUnitComesBack",
                        Writing::VeTableCell, ReadRoad::LinkLooksAfterAPull, nullptr,
                        DifferentConfigAnswer::WriteEdits, false, "Write"},
        WindowWriteCase{"VeCellAndToolbarReadWhileTheLinkLooksAfterAPullAndTheSameUnitComesBack",
                        Writing::VeTableCell, ReadRoad::LinkLooksAfterAPull, nullptr,
                        DifferentConfigAnswer::WriteEdits, false, "Read"}),
    [](const ::testing::TestParamInfo<WindowWriteCase>& info) { return std::string(info.param.name); });

namespace {

/// The box of a command that stands open as the cable goes and a unit comes on the port.
enum class OpenBox
{
    /// Tools > Firmware > K7 reboot's question.
    RebootQuestion,
    /// Dev > Save EEPROM cfg picked after a pull: its box that no ECU is connected.
    SaveEepromRefusal,
    /// Tools > Firmware > Config upload's file chooser.
    UploadChooser,
    /// Tools > SD Card log > Erase's question.
    EraseQuestion,
    /// Dev > Upload QuorCfg2's file chooser, then the file saved from the ECU before is chosen and its
    /// summary answered.
    QuorCfg2Chooser,
    /// Dev > Upload QuorCfg2's summary of that file.
    QuorCfg2Summary,
    /// Tools > Firmware > Config Download To's folder chooser, then a folder chosen.
    ConfigDownloadFolder,
};

struct BoxOpenCase
{
    const char* name;
    OpenBox box;
    /// The unit that comes (its serial text); null: the same unit comes back.
    const char* comingUnit;
    /// The user answers Yes where the box asks.
    bool yes;
};

class BoxOpenAsAUnitComes : public OnlineMenuRig, public ::testing::WithParamInterface<BoxOpenCase>
{
};

/// The upload's prompter whose file chooser stands open while `open` runs, then is cancelled.
class ChooserOpen : public FirmwareUiPrompter
{
public:
    explicit ChooserOpen(std::function<void()> open)
        : m_open(std::move(open)), m_previous(FirmwareUiPrompter::install(this))
    {
    }
    ~ChooserOpen() override { FirmwareUiPrompter::install(m_previous); }
    bool chooseFile(const wxString&, const wxString&, const wxString&, wxString&) override
    {
        ++asked;
        m_open();
        return false;
    }
    int asked = 0;

private:
    std::function<void()> m_open;
    FirmwareUiPrompter* m_previous;
};

/// The prompter whose upload summary stands open while `open` runs, then is answered `ok`.
class SummaryOpen : public FirmwareUiPrompter
{
public:
    SummaryOpen(std::function<void()> open, bool ok)
        : m_open(std::move(open)), m_ok(ok), m_previous(FirmwareUiPrompter::install(this))
    {
    }
    ~SummaryOpen() override { FirmwareUiPrompter::install(m_previous); }
    bool askOkCancel(const wxString&, const wxString&) override
    {
        ++asked;
        m_open();
        return m_ok;
    }
    void tellInStatusBar(const wxString&) override {}
    int asked = 0;

private:
    std::function<void()> m_open;
    bool m_ok;
    FirmwareUiPrompter* m_previous;
};

/// The error presenter whose error box stands open while `open` runs.
class ErrorBoxOpen : public RecordingPresenter
{
public:
    explicit ErrorBoxOpen(std::function<void()> open) : m_open(std::move(open)) {}
    void showError(const wxString& caption, const wxString& text) override
    {
        RecordingPresenter::showError(caption, text);
        m_open();
    }

private:
    std::function<void()> m_open;
};

/// The frame type the simulated ECU takes a text command (K7 reboot's "$MENU:RESET") as.
constexpr int TextCommandFrame = TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND;

} // namespace

// A command whose question, refusal box or file chooser stands open (each runs a loop of its own, as a modal
// box does) as the cable goes and another unit comes: the link connects to the new unit as it does with no
// box open (its name is asked, its live data flows), the new unit takes none of the command's frames, and at
// most one box tells the command. The link's own reads of the new unit were refused as the command's, and
// the link stopped after a row of boxes. With the same unit back, the command runs once on a Yes.
TEST_P(BoxOpenAsAUnitComes, TheLinkConnectsToTheUnitThatComesAndTheCommandGoesOnlyToItsEcu)
{
    const BoxOpenCase& row = GetParam();
    const std::string coming = row.comingUnit ? row.comingUnit : SimK7Ecu::SerialText;
    SDCardDirector::ask() = [](const wxString&, const wxString&, long) { return wxNO; };
    MainFrame* frame = startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "no live data before the command";

    // Kept for the handlers past the test's end, as the window goes after it.
    struct Seen
    {
        int disconnected = 0;
        int named = 0;
    };
    auto seen = std::make_shared<Seen>();
    frame->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [seen](QuorDeviceControllerEvent& event) {
        event.Skip();
        if (event.GetId() == QDC_EVENT_DEVICE_DISCONNECTED)
            ++seen->disconnected;
    });
    DeviceEventServices services = DeviceEventServices::get();
    services.askText = [seen](wxWindow*, const wxString&, const wxString&, wxString& answer) {
        ++seen->named;
        answer = "othercar";
        return true;
    };
    DeviceEventServices::Scope naming(services);

    const wxString port = temp.file("ecu");
    const auto pull = [&] {
        const int before = seen->disconnected;
        ecu.pullCable();
        return runEventLoopUntil([&] { return seen->disconnected > before; }, 60000);
    };
    const auto textFramesOf = [&](const std::string& unit) {
        const std::vector<int> types = ecu.triggerFrameTypesOf(unit);
        return std::count(types.begin(), types.end(), TextCommandFrame);
    };
    // What the box saw while it stood open: the link connected to the unit that came, and it streamed.
    struct WhileOpen
    {
        int opened = 0;
        bool connected = false;
        bool streamed = false;
        bool nameAsked = false;
        long textFramesToTheComing = 0;
        /// The EEPROM of the unit on the line as the box was answered, and its writes so far.
        std::vector<unsigned char> eeprom;
        int eepromWrites = 0;
        /// The configuration files below the test's folder then (the link's own backup of a unit that
        /// comes among them).
        size_t dumps = 0;
    } whileOpen;
    const auto standOpen = [&] {
        ++whileOpen.opened;
        // A loop of its own, as the box's.
        runEventLoopUntil([&] {
            if (row.box != OpenBox::SaveEepromRefusal && !pull())
            {
                ADD_FAILURE() << "the pulled cable was not noticed";
                return true;
            }
            const bool plugged = row.comingUnit ? ecu.plugCable(row.comingUnit) : ecu.plugCable();
            ::unlink(port.c_str());
            if (!plugged || ::symlink(ecu.slavePath().c_str(), port.c_str()) != 0)
            {
                ADD_FAILURE() << "the unit was not plugged";
                return true;
            }
            whileOpen.connected = runEventLoopUntil(
                [&] { return controller->isK7Online() && device->unitOnTheLine() == wxString(coming); },
                120000);
            whileOpen.streamed = whileOpen.connected && liveValuesMove(controller->getRTDataMgr(), "rpm");
            whileOpen.nameAsked = seen->named > 0;
            whileOpen.textFramesToTheComing = textFramesOf(coming);
            whileOpen.eeprom = ecu.eeprom();
            whileOpen.eepromWrites = ecu.eepromWrites();
            whileOpen.dumps = files("*.quorcfg").size();
            return true;
        });
    };

    int id = 0;
    wxString name;
    std::unique_ptr<ChooserOpen> chooser;
    std::unique_ptr<ErrorBoxOpen> refusal;
    std::unique_ptr<ErrorPresenter::Scoped> refusing;
    std::unique_ptr<SummaryOpen> summary;
    const bool quorCfg2 = row.box == OpenBox::QuorCfg2Chooser || row.box == OpenBox::QuorCfg2Summary;
    const auto uploadsTold = [&] {
        return std::count_if(presenter.infos.begin(), presenter.infos.end(), [](const wxString& text) {
            return text.StartsWith("QuorCfg2 upload|QuorCfg2 has been uploaded");
        });
    };
    wxString savedCfg;
    int summariesAsked = 0;
    const bool download = row.box == OpenBox::ConfigDownloadFolder;
    const auto downloadsTold = [&] {
        return std::count_if(boxes.texts.begin(), boxes.texts.end(), [](const wxString& text) {
            return text.StartsWith("Config download completed successfully!");
        });
    };
    ConfigDownloadDirector::FolderChooser folderBefore;
    EepromConfigCommands::Chooser chooserBefore;
    switch (row.box)
    {
    case OpenBox::RebootQuestion:
        id = idMenuK7Reboot;
        name = "Tools > Firmware > K7 reboot";
        break;
    case OpenBox::SaveEepromRefusal:
        id = idMenuSaveEEpromCfg;
        name = "Dev > Save EEPROM cfg";
        refusal = std::make_unique<ErrorBoxOpen>([&] { standOpen(); });
        refusing = std::make_unique<ErrorPresenter::Scoped>(*refusal);
        // Picked just after a pull, before the link is told the ECU is back.
        ASSERT_TRUE(pull()) << "the pulled cable was not noticed";
        break;
    case OpenBox::UploadChooser:
        id = idMenuConfigUpload;
        name = "Tools > Firmware > Config upload";
        chooser = std::make_unique<ChooserOpen>([&] { standOpen(); });
        break;
    case OpenBox::QuorCfg2Chooser:
    case OpenBox::QuorCfg2Summary: {
        // The file the user saved from this ECU before: Dev > Save EEPROM cfg.
        const wxArrayString before = files("*.quorcfg2");
        wxCommandEvent save(wxEVT_MENU, idMenuSaveEEpromCfg);
        frame->ProcessWindowEvent(save);
        ASSERT_TRUE(eepromSaveTold()) << "the EEPROM was not saved";
        ASSERT_TRUE(presenter.errors.empty()) << presenter.errors[0];
        const wxArrayString saved = files("*.quorcfg2");
        ASSERT_EQ(saved.size(), before.size() + 1);
        savedCfg = saved.Last();
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return !EepromConfigCommands::Busy() && controller->isK7Online() &&
                       device->unitOnTheLine() == wxString(SimK7Ecu::SerialText);
            },
            60000))
            << "the link did not come back after the save";
        ASSERT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "no live data after the save";
        id = idMenuUploadEEpromCfg;
        name = "Dev > Upload QuorCfg2";
        chooserBefore = EepromConfigCommands::SetChooser([&](wxWindow*) {
            if (row.box == OpenBox::QuorCfg2Chooser)
                standOpen();
            return savedCfg;
        });
        summary = std::make_unique<SummaryOpen>(
            [&] {
                if (row.box == OpenBox::QuorCfg2Summary)
                    standOpen();
            },
            row.yes);
        break;
    }
    case OpenBox::ConfigDownloadFolder:
        id = idMenuConfigDownloadTo;
        name = "Tools > Firmware > Config Download To";
        folderBefore = ConfigDownloadDirector::SetFolderChooser([&](const wxString&) {
            standOpen();
            return row.yes ? temp.path() : wxString();
        });
        break;
    case OpenBox::EraseQuestion:
        id = idMenuMMCLogErase;
        name = "Tools > SD Card log > Erase";
        SDCardDirector::ask() = [&](const wxString&, const wxString&, long) {
            standOpen();
            return row.yes ? wxYES : wxNO;
        };
        break;
    }
    const auto previous = MyApp::SetMessageBox(
        [&](const wxString& text, const wxString& caption, long style, const MsgDlgExtraButtonsObjArray&) {
            boxes.texts.push_back(text);
            boxes.captions.push_back(caption);
            boxes.styles.push_back(style);
            if (text == "Do you really want to reboot the ECU?")
            {
                standOpen();
                return row.yes ? wxYES : wxNO;
            }
            return wxOK;
        });
    const long textFramesBefore = textFramesOf(coming);
    const size_t logsBefore = extras.card.logs().size();
    wxMenu* menu = menuOf(frame->GetMenuBar(), id);
    ASSERT_NE(menu, nullptr) << name;
    // As the toolkit hands the menu's activation on.
    menu->SendEvent(id);
    const bool opened = runEventLoopUntil([&] { return whileOpen.opened > 0; }, 60000);
    // The box is answered: a second for anything the command or the link would still do.
    runEventLoopFor(1500);
    if (quorCfg2)
    {
        // Its upload, when it runs, ends told.
        if (!row.comingUnit && row.yes)
            EXPECT_TRUE(
                runEventLoopUntil([&] { return uploadsTold() > 0 && !EepromConfigCommands::Busy(); }, 120000))
                << "the upload was not told done";
        EepromConfigCommands::SetChooser(chooserBefore);
        summariesAsked = summary->asked;
        summary.reset();
    }
    if (download)
    {
        if (!row.comingUnit && row.yes)
            EXPECT_TRUE(runEventLoopUntil([&] { return downloadsTold() > 0; }, 120000))
                << "the download was not told done";
        ConfigDownloadDirector::SetFolderChooser(folderBefore);
    }
    MyApp::SetMessageBox(previous);
    ASSERT_TRUE(opened) << name << " opened no box";
    EXPECT_EQ(whileOpen.opened, 1);
    EXPECT_TRUE(whileOpen.connected) << "the link did not connect to " << coming
                                     << " while the box was open: "
                                     << frame->GetStatusBar()->GetStatusText(MainFrame::SB_FIELD_STATE);
    EXPECT_TRUE(whileOpen.streamed) << "no live data from " << coming << " while the box was open";
    EXPECT_EQ(whileOpen.nameAsked, row.comingUnit != nullptr) << "the name prompt of the unit that came";
    // Still connected once the box is answered, and the live data flows.
    EXPECT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 60000))
        << frame->GetStatusBar()->GetStatusText(MainFrame::SB_FIELD_STATE);
    EXPECT_EQ(device->unitOnTheLine(), wxString(coming));
    EXPECT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "no live data after the box";
    if (row.box == OpenBox::EraseQuestion && row.yes && !row.comingUnit)
        // The same ECU is back: the erase it was asked for runs on it.
        EXPECT_TRUE(runEventLoopUntil([&] { return extras.card.logs().empty(); }, 60000))
            << extras.card.logs().size() << " logs left on the card";
    else if (row.box == OpenBox::EraseQuestion)
        EXPECT_EQ(extras.card.logs().size(), logsBefore) << "the card was erased";

    const long toldNotRun = std::count_if(boxes.texts.begin(), boxes.texts.end(), [](const wxString& text) {
        return text.StartsWith("Another ECU answers now");
    });
    const bool rebootYes = row.box == OpenBox::RebootQuestion && row.yes;
    // Told where it would have sent: the reboot's Yes, the upload's chosen file, the download's folder.
    const bool toldOnce = rebootYes || ((quorCfg2 || download) && row.yes);
    if (download)
    {
        // Nothing of the unit that came is read into a file; with the same ECU back, its download runs once.
        const size_t runs = !row.comingUnit && row.yes ? 1 : 0;
        EXPECT_EQ(downloadsTold(), long(runs));
        EXPECT_EQ(files("*.quorcfg").size(), whileOpen.dumps + runs);
        EXPECT_FALSE(anyStartsWith(boxes.texts, "Tools > Firmware > Config Download To was not finished"))
            << "a second box told the command";
    }
    if (quorCfg2 && row.comingUnit)
    {
        // The unit that came keeps its EEPROM byte for byte: no write of the upload reached it.
        EXPECT_EQ(ecu.eepromWrites(), whileOpen.eepromWrites) << "the unit that came took EEPROM writes";
        EXPECT_TRUE(ecu.eeprom() == whileOpen.eeprom) << "the EEPROM of the unit that came changed";
        EXPECT_EQ(uploadsTold(), 0) << "an upload was told done on the unit that came";
        // A file chosen as another unit answers is not summed up for it.
        EXPECT_EQ(summariesAsked, row.box == OpenBox::QuorCfg2Chooser ? 0 : 1);
    }
    else if (quorCfg2)
    {
        // The same ECU is back: the upload runs on it once.
        EXPECT_EQ(uploadsTold(), row.yes ? 1 : 0);
        if (row.yes)
            EXPECT_GT(ecu.eepromWrites(), whileOpen.eepromWrites) << "the upload wrote nothing";
        else
            EXPECT_EQ(ecu.eepromWrites(), whileOpen.eepromWrites);
    }
    if (row.comingUnit)
    {
        // The command's frames never reach the unit that came; it is told once where it would have sent.
        EXPECT_EQ(textFramesOf(coming), whileOpen.textFramesToTheComing) << "the unit that came took a frame";
        EXPECT_LE(toldNotRun, toldOnce ? 1 : 0) << boxes.texts.back();
        if (toldOnce)
        {
            ASSERT_TRUE(runEventLoopUntil(
                [&] {
                    return std::any_of(boxes.texts.begin(), boxes.texts.end(), [&](const wxString& text) {
                        return text.StartsWith("Another ECU answers now") && text.Contains(name) &&
                               text.Contains("777001");
                    });
                },
                30000))
                << "the command given for the ECU before was not told";
            runEventLoopFor(1000);
            EXPECT_EQ(std::count_if(
                          boxes.texts.begin(), boxes.texts.end(),
                          [](const wxString& text) { return text.StartsWith("Another ECU answers now"); }),
                      1);
        }
        return;
    }
    // The same ECU is back: nothing of the command is refused (the frame link carries no frame of the
    // reboot's text, so the ECU takes none either way).
    EXPECT_EQ(toldNotRun, 0) << boxes.texts.back();
    EXPECT_EQ(textFramesOf(coming), std::max(textFramesBefore, whileOpen.textFramesToTheComing));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxOpenAsAUnitComes,
    ::testing::Values(
        BoxOpenCase{"RebootQuestionAnsweredNoAnotherUnit", OpenBox::RebootQuestion, "v1.1_u777001", false},
        BoxOpenCase{"RebootQuestionAnsweredYesAnotherUnit", OpenBox::RebootQuestion, "v1.1_u777001", true},
        BoxOpenCase{"RebootQuestionAnsweredYesSameUnit", OpenBox::RebootQuestion, nullptr, true},
        BoxOpenCase{"SaveEepromRefusalAnotherUnit", OpenBox::SaveEepromRefusal, "v1.1_u777001", false},
        BoxOpenCase{"UploadChooserAnotherUnit", OpenBox::UploadChooser, "v1.1_u777001", false},
        BoxOpenCase{"UploadChooserSameUnit", OpenBox::UploadChooser, nullptr, false},
        BoxOpenCase{"EraseQuestionAnsweredNoAnotherUnit", OpenBox::EraseQuestion, "v1.1_u777001", false},
        BoxOpenCase{"EraseQuestionAnsweredYesSameUnit", OpenBox::EraseQuestion, nullptr, true},
        BoxOpenCase{"QuorCfg2ChooserAnotherUnit", OpenBox::QuorCfg2Chooser, "v1.1_u777001", true},
        BoxOpenCase{"QuorCfg2ChooserSameUnit", OpenBox::QuorCfg2Chooser, nullptr, true},
        BoxOpenCase{"QuorCfg2SummaryAnsweredOkAnotherUnit", OpenBox::QuorCfg2Summary, "v1.1_u777001", true},
        BoxOpenCase{"QuorCfg2SummaryAnsweredOkSameUnit", OpenBox::QuorCfg2Summary, nullptr, true},
        BoxOpenCase{"ConfigDownloadFolderAnotherUnit", OpenBox::ConfigDownloadFolder, "v1.1_u777001", true},
        BoxOpenCase{"ConfigDownloadFolderSameUnit", OpenBox::ConfigDownloadFolder, nullptr, true}),
    [](const ::testing::TestParamInfo<BoxOpenCase>& info) { return std::string(info.param.name); });

namespace {

/// Where Config upload stands open as another unit comes: its file chooser, or its summary.
enum class UploadBox
{
    Chooser,
    Summary,
};

struct UploadOpenCase
{
    const char* name;
    UploadBox box;
    /// The unit that comes (its serial text); null: the same unit comes back.
    const char* comingUnit;
    /// Tools > Firmware > Config verify in place of Config upload: its chooser, answered with the file
    /// saved from the ECU before.
    bool verify = false;
};

class UploadOpenAsAUnitComes : public OnlineMenuRig, public ::testing::WithParamInterface<UploadOpenCase>
{
};

/// The upload's boxes kept, the file `chosen`, OK at the summary; `open` runs while the box of `where`
/// stands open, once.
struct UploadBoxesOpen : FirmwareBoxes
{
    bool chooseFile(const wxString& message, const wxString& folder, const wxString& wildcard,
                    wxString& path) override
    {
        if (where == UploadBox::Chooser)
            standOpen();
        return FirmwareBoxes::chooseFile(message, folder, wildcard, path);
    }
    bool askOkCancel(const wxString& text, const wxString& caption) override
    {
        if (where == UploadBox::Summary)
            standOpen();
        return FirmwareBoxes::askOkCancel(text, caption);
    }
    void standOpen()
    {
        if (std::function<void()> once = std::move(open))
        {
            open = nullptr;
            once();
        }
    }
    UploadBox where = UploadBox::Chooser;
    std::function<void()> open;
};

/// `text` (a saved configuration) with byte `offset` of its EEPROM row raised by `by`; empty when it has
/// none.
std::string withEepromByteRaised(const std::string& text, size_t offset, int by)
{
    const std::string row = "eeprom_area[0]=";
    const size_t at = text.find(row);
    if (at == std::string::npos)
        return std::string();
    const size_t end = text.find('\n', at);
    wxArrayString bytes =
        wxSplit(wxString(text.substr(at + row.size(), end - at - row.size())).Trim(), ' ', 0);
    if (offset >= bytes.size())
        return std::string();
    unsigned long value = 0;
    bytes[offset].ToULong(&value, 16);
    bytes[offset] = wxString::Format("%02X", static_cast<unsigned>((value + by) & 0xFF));
    return text.substr(0, at) + row + wxJoin(bytes, ' ', 0).ToStdString() +
           (end == std::string::npos ? std::string() : text.substr(end));
}

/// The frame types of the writes a unit takes: SRAM and EEPROM writes, and the EEPROM control (burns,
/// stores, loads).
long writesTakenBy(const SimK7Ecu& ecu, const std::string& unit)
{
    const std::vector<int> types = ecu.triggerFrameTypesOf(unit);
    return std::count_if(types.begin(), types.end(), [](int type) {
        return type == TriggerFrameEx::SRAM_WRITE_REQUEST || type == TriggerFrameEx::EEPROM_WRITE_REQUEST ||
               type == TriggerFrameEx::EEPROM_CONTROL_REQUEST;
    });
}

} // namespace

// Config upload given for the ECU on the line, its file chooser or its summary standing open (a loop of its
// own) as the cable goes and another unit comes, then answered with a file that changes a byte of the
// EEPROM: the unit that came takes none of the upload's writes, its EEPROM holds what it held, and one box
// names the command as not run. With the same unit back, the upload runs on it, once. Config verify's
// chooser the same: refused, it reads nothing, shows no progress and tells no verify's end; with the same
// unit back it verifies the file saved from it.
TEST_P(UploadOpenAsAUnitComes, WritesOnlyTheEcuItWasGivenForAndIsToldOnceWhenAnotherAnswers)
{
    const UploadOpenCase& row = GetParam();
    const std::string coming = row.comingUnit ? row.comingUnit : SimK7Ecu::SerialText;
    const int command = row.verify ? idMenuConfigVerify : idMenuConfigUpload;
    const wxString name =
        row.verify ? "Tools > Firmware > Config verify" : "Tools > Firmware > Config upload";
    MainFrame* frame = startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "no live data before the command";

    // The file: the ECU's configuration as saved, one EEPROM byte changed.
    const wxString saved = temp.file("work/saved.quorcfg");
    wxString error;
    ASSERT_TRUE(ConfigFileSaver::WriteTo(saved, *controller->getFirmwareInfo(),
                                         controller->getSTDataMgr()->m_model, &error))
        << error;
    const std::string changed = withEepromByteRaised(TempDir::read(saved), 12, 5);
    ASSERT_FALSE(changed.empty()) << "the saved configuration has no EEPROM row";

    const auto naming = nameEveryUnitThatComes();
    UploadBoxesOpen prompts;
    prompts.where = row.box;
    prompts.chosen = row.verify ? saved : temp.write("work/changed.quorcfg", changed);
    struct WhileOpen
    {
        bool opened = false;
        bool connected = false;
        long writesToTheComing = -1;
        int eepromWrites = -1;
    } whileOpen;
    prompts.open = [&] {
        whileOpen.opened = true;
        // A loop of its own, as the box's.
        runEventLoopUntil([&] {
            whileOpen.connected = swapTheUnit(frame, row.comingUnit);
            whileOpen.writesToTheComing = writesTakenBy(ecu, coming);
            whileOpen.eepromWrites = ecu.eepromWrites();
            return true;
        });
    };
    FirmwareUiPrompter* const previous = FirmwareUiPrompter::install(&prompts);
    const std::vector<unsigned char> eepromBefore = ecu.eeprom();
    const int eepromWritesBefore = ecu.eepromWrites();

    wxMenu* menu = menuOf(frame->GetMenuBar(), command);
    ASSERT_NE(menu, nullptr) << name;
    // As the toolkit hands the menu's activation on.
    menu->SendEvent(command);
    const bool opened = runEventLoopUntil([&] { return whileOpen.opened; }, 60000);
    const auto toldNotRun = [&] {
        return std::count_if(boxes.texts.begin(), boxes.texts.end(), [&](const wxString& text) {
            return text.StartsWith("Another ECU answers now") && text.Contains(name);
        });
    };
    if (row.comingUnit)
        EXPECT_TRUE(runEventLoopUntil([&] { return toldNotRun() > 0; }, 60000)) << "the upload was not told";
    else
        EXPECT_TRUE(runEventLoopUntil([&] { return !prompts.box("Verify config").empty(); }, 120000))
            << "the upload did not end on the same unit";
    // A second for anything the upload or the link would still do.
    runEventLoopFor(1500);
    // Refused, it is over: it does not wait for answers from a unit that takes none of its requests.
    EXPECT_TRUE(std::none_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), [](wxWindow* window) {
        return dynamic_cast<wxGenericProgressDialog*>(window);
    })) << "the upload's progress window is still up";
    FirmwareUiPrompter::install(previous);
    ASSERT_TRUE(opened) << "the upload's box did not open";
    ASSERT_TRUE(whileOpen.connected) << "the link did not connect to " << coming << " while the box was open";

    if (row.comingUnit)
    {
        EXPECT_EQ(writesTakenBy(ecu, coming), whileOpen.writesToTheComing)
            << "the unit that came took a write";
        EXPECT_EQ(ecu.eepromWrites(), eepromWritesBefore) << "the unit that came had its EEPROM written";
        EXPECT_EQ(ecu.eeprom(), eepromBefore);
        EXPECT_EQ(toldNotRun(), 1);
        EXPECT_TRUE(prompts.box("Verify config").empty()) << prompts.box("Verify config");
        // The refusal is the one box: nothing else of the command is told, and the live data flows on.
        if (row.verify)
            EXPECT_TRUE(prompts.texts.empty()) << prompts.texts.front();
        EXPECT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "no live data after the refusal";
        return;
    }
    if (row.verify)
    {
        EXPECT_EQ(toldNotRun(), 0) << boxes.texts.back();
        EXPECT_EQ(ecu.eepromWrites(), eepromWritesBefore);
        EXPECT_TRUE(prompts.box("Verify config").StartsWith("Verify config was successful!"))
            << prompts.box("Verify config");
        return;
    }
    // The same unit is back: the upload runs on it, once.
    EXPECT_EQ(toldNotRun(), 0) << boxes.texts.back();
    EXPECT_EQ(ecu.eepromWrites(), eepromWritesBefore + 1) << prompts.box("Verify config");
    EXPECT_TRUE(prompts.box("Verify config").StartsWith("Verify config was successful!"))
        << prompts.box("Verify config");
}

INSTANTIATE_TEST_SUITE_P(
    Upload, UploadOpenAsAUnitComes,
    ::testing::Values(UploadOpenCase{"ChooserAnotherUnit", UploadBox::Chooser, "v1.1_u777001"},
                      UploadOpenCase{"ChooserSameUnit", UploadBox::Chooser, nullptr},
                      UploadOpenCase{"SummaryAnotherUnit", UploadBox::Summary, "v1.1_u777001"},
                      UploadOpenCase{"SummarySameUnit", UploadBox::Summary, nullptr},
                      UploadOpenCase{"VerifyChooserAnotherUnit", UploadBox::Chooser, "v1.1_u777001", true},
                      UploadOpenCase{"VerifyChooserSameUnit", UploadBox::Chooser, nullptr, true}),
    [](const ::testing::TestParamInfo<UploadOpenCase>& info) { return std::string(info.param.name); });

namespace {

struct TerminalCase
{
    const char* name;
    /// The unit that comes while the terminal stands open (its serial text); null: the same unit comes back.
    const char* comingUnit;
};

class TerminalOpenAsAUnitComes : public OnlineMenuRig, public ::testing::WithParamInterface<TerminalCase>
{
};

} // namespace

// The terminal opened for the ECU on the line, then the cable goes and another unit comes while it stands
// open: its Send is for the ECU it was opened for, so it is told not run, once however often it is pressed,
// by the terminal's name. With the same unit back nothing of it is told.
TEST_P(TerminalOpenAsAUnitComes, SendsOnlyToTheEcuItWasOpenedForAndIsToldOnceWhenAnotherAnswers)
{
    const TerminalCase& row = GetParam();
    MainFrame* frame = startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    wxMenu* menu = menuOf(frame->GetMenuBar(), idMenuQuorCommTerminal);
    ASSERT_NE(menu, nullptr);
    menu->SendEvent(idMenuQuorCommTerminal);
    QuorCommTerminal* terminal = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* open = dynamic_cast<QuorCommTerminal*>(window))
                    terminal = open;
            return terminal != nullptr;
        },
        30000))
        << "the terminal did not open";
    const wxWeakRef<QuorCommTerminal> open(terminal);
    const auto naming = nameEveryUnitThatComes();
    ASSERT_TRUE(swapTheUnit(frame, row.comingUnit)) << "the link did not connect to the unit that came";

    const auto toldNotRun = [&] {
        return std::count_if(boxes.texts.begin(), boxes.texts.end(), [](const wxString& text) {
            return text.StartsWith("Another ECU answers now") && text.Contains("Show Terminal > Send");
        });
    };
    for (int press = 0; press < 2 && open; ++press)
    {
        // A test-tool command, which the trigger-frame link carries: what is refused is the unit alone.
        open->input()->SetValue("Xab");
        wxCommandEvent click(wxEVT_BUTTON, QuorCommTerminal::ID_SEND);
        click.SetEventObject(open.get());
        open->GetEventHandler()->ProcessEvent(click);
        if (row.comingUnit && press == 0)
            EXPECT_TRUE(runEventLoopUntil([&] { return toldNotRun() > 0; }, 30000))
                << "the Send given for the ECU before was not told";
        runEventLoopFor(1000);
    }
    ASSERT_TRUE(open) << "the terminal went";
    EXPECT_EQ(toldNotRun(), row.comingUnit ? 1 : 0)
        << (boxes.texts.empty() ? wxString() : boxes.texts.back());
    open->Destroy();
    runEventLoopFor(50);
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalOpenAsAUnitComes,
                         ::testing::Values(TerminalCase{"AnotherUnit", "v1.1_u777001"},
                                           TerminalCase{"SameUnit", nullptr}),
                         [](const ::testing::TestParamInfo<TerminalCase>& info) {
                             return std::string(info.param.name);
                         });
