// The operations that work over the link, cut by a pulled cable as they wait to send their first request, at
// it or part-way, on the started program against the simulated ECU (firmware 1.2.23, paced byte by byte at
// 57600 baud): whatever comes back on the line (nothing, the same unit, another unit), each ends within its
// bound with its progress window gone and exactly one box that names the command as its menu does and why;
// nothing of it reaches another unit, no file is written of what was not read whole, and the menu bar answers
// again.
#include "app/FrameLayoutHandler.h"
#include "app/GuiErrorPresenter.h"
#include "app/MainFrameIds.h"
#include "app/UserLogWindow.h"
#include "canvas/bcProgressDialog.h"
#include "comm/device/OperationEnd.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/TriggerFrame.h"
#include "common/DirHelper.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "projects/ui/EepromConfigCommands.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/SampleEcu.h"
#include "tests/support/SimK7Extras1223.h"
#include "tests/support/WaitBounds.h"
#include "wizards/ConfigDownloadDirector.h"

#include <wx/dir.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <unistd.h>

#include <algorithm>

using namespace mainframetest;

namespace {

enum class Operation
{
    SaveEepromCfg,
    UploadQuorCfg2,
    ConfigDownload,
    ConfigDownloadTo,
    CompareFirmwareConfigs,
};

/// What comes on the line after the pull.
enum class After
{
    Nothing,
    SameUnit,
    AnotherUnit,
};

enum class Cut
{
    /// As its chooser is answered, while the operation waits to send its first request.
    AsItWaitsToGo,
    /// As the operation's first request over the line comes.
    FirstRequest,
    /// Once part of it has gone over the line.
    PartWay,
};

struct CutCase
{
    const char* name;
    /// As its menu names it.
    const char* command;
    Operation operation;
    Cut cut;
    After after;
};

constexpr const char* OtherUnit = "v1.1_u777001";
constexpr int EepromWriteFrame = TriggerFrameEx::EEPROM_WRITE_REQUEST;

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

class CutOperation : public OnlineStart, public ::testing::WithParamInterface<CutCase>
{
protected:
    CutOperation() : OnlineStart("sim_car")
    {
        loadK7Pages1223(ecu);
        ecu.setByteTimed(true);
    }
    ~CutOperation() override
    {
        closeWindow();
        ecu.stop();
    }

    wxArrayString files(const wxString& pattern) const
    {
        wxArrayString found;
        wxDir::GetAllFiles(temp.path(), &found, pattern);
        return found;
    }

    /// Every box the program showed, through the error presenter or its message boxes.
    std::vector<wxString> allBoxes() const
    {
        std::vector<wxString> all(presenter.errors.begin(), presenter.errors.end());
        all.insert(all.end(), presenter.infos.begin(), presenter.infos.end());
        all.insert(all.end(), boxes.texts.begin(), boxes.texts.end());
        return all;
    }

    /// The progress window of one of the operations still on the screen (the link's own, as it connects,
    /// is not theirs).
    static bool progressShown()
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* progress = dynamic_cast<bcProgressDialog*>(window))
            {
                const wxString title = progress->GetTitle();
                if (progress->IsShown() && (title == "Config download" || title == "QuorCfg2 upload" ||
                                            title == "Download config in progress!"))
                    return true;
            }
        return false;
    }

    /// The configuration dumps read from the ECU into files (named by its serial number), but for the
    /// program's own copy that Compare saves first.
    size_t dumps(MainFrame* frame) const
    {
        const wxArrayString all = files("v1.1_u*.quorcfg");
        return all.size() - size_t(all.Index(frame->GetSavedConfigFileName()) != wxNOT_FOUND);
    }

    /// The lines of the log tab and of the program's log file (the newest one) that hold `text`.
    static long linesHolding(const wxString& all, const wxString& text)
    {
        long count = 0;
        for (const wxString& line : wxSplit(all, '\n', '\0'))
            count += line.Contains(text);
        return count;
    }
    static wxString logTab(MainFrame* frame)
    {
        auto* log = dynamic_cast<DebugPanel*>(frame->GetLayoutHandler()->GetLogPanel());
        if (!log)
            return wxString();
        runEventLoopUntil([&] { return !log->window()->updatePending(); }, 20000);
        return log->window()->ToText();
    }
    static wxString programLog()
    {
        wxArrayString logs;
        wxDir::GetAllFiles(DirHelper::GetPath(DH_LOGS, true), &logs, "filelog-*.log", wxDIR_FILES);
        logs.Sort();
        return logs.empty() ? wxString() : wxString::FromUTF8(TempDir::read(logs.Last()));
    }

    /// Whether a click on the menu bar, as the user gives it, opens a menu.
    static bool menuOpensOnAClick(MainFrame* frame)
    {
        bool opened = false;
        const auto open = [&](wxMenuEvent& event) {
            opened = true;
            // Closed again by the keyboard, as the user leaves it.
            wxTheApp->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
            event.Skip();
        };
        frame->Bind(wxEVT_MENU_OPEN, open);
        DisplayInputLock turn;
        frame->Raise();
        wxMenuBar* bar = frame->GetMenuBar();
        const wxPoint first = bar->ClientToScreen(wxPoint(12, bar->GetSize().y / 2));
        wxUIActionSimulator sim;
        runEventLoopUntil(
            [&] {
                if (!opened)
                {
                    sim.MouseMove(first);
                    sim.MouseClick();
                    runEventLoopFor(300);
                }
                return opened;
            },
            30000);
        frame->Unbind(wxEVT_MENU_OPEN, open);
        runEventLoopFor(300);
        return opened;
    }

    SimK7Extras1223 extras;
};

// The operation is given from its menu, the cable goes as its chooser is answered (before anything of it
// reached the line), at its first request or part-way, and the line brings nothing, the same unit or another:
// once its bound has passed at the latest, its window is gone, one box tells "<its menu name> was not
// finished: the link to the ECU was lost", nothing of it reached another unit, no file holds a part of what
// it read, and a click on the menu bar opens a menu. The EEPROM save waited for ever before, and the others
// told the end without the command, or as a bad answer of the ECU.
TEST_P(CutOperation, PointerOpensAMenuOnceItEndedInWordsWithinItsBound)
{
    const CutCase& row = GetParam();
    const bool eeprom =
        row.operation == Operation::SaveEepromCfg || row.operation == Operation::UploadQuorCfg2;
    ASSERT_FALSE(fillFirstRunRoot().empty());
    serveK7Extras1223(ecu, extras, temp.file("config/fw_desc/firmware_1.2.23/global.h").ToStdString());
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    // The program's own presenter, in front of the test's: its boxes and its log lines as the user has them.
    GuiErrorPresenter programsPresenter;
    ErrorPresenter::Scoped presenting(programsPresenter);
    QuorDeskController* controller = frame->GetController();
    const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
    ASSERT_TRUE(untilOnlineWith(frame, 2, 1 * 16 + 2, vePage[1 * 16 + 2])) << "the ECU's pages were not read";
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "no live data before the command";
    // The unit that comes is named as the user names a new one.
    DeviceEventServices services = DeviceEventServices::get();
    services.askText = [](wxWindow*, const wxString&, const wxString&, wxString& answer) {
        answer = "othercar";
        return true;
    };
    DeviceEventServices::Scope naming(services);

    int id = 0;
    SummaryAnsweredOk summary;
    EepromConfigCommands::Chooser chooserBefore;
    ConfigDownloadDirector::FolderChooser folderBefore;
    switch (row.operation)
    {
    case Operation::SaveEepromCfg:
        id = idMenuSaveEEpromCfg;
        break;
    case Operation::UploadQuorCfg2: {
        id = idMenuUploadEEpromCfg;
        // The file the user saved from this ECU before, from the menu.
        wxMenu* dev = nullptr;
        ASSERT_NE(frame->GetMenuBar()->FindItem(idMenuSaveEEpromCfg, &dev), nullptr);
        dev->SendEvent(idMenuSaveEEpromCfg);
        ASSERT_TRUE(runEventLoopUntil([&] { return files("*.quorcfg2").size() == 1; }, 120000));
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return !EepromConfigCommands::Busy() && controller->isK7Online() && !progressShown(); },
            60000))
            << "the link did not come back after the save";
        const wxString saved = files("*.quorcfg2")[0];
        chooserBefore = EepromConfigCommands::SetChooser([this, saved, &row](wxWindow*) {
            if (row.cut == Cut::AsItWaitsToGo)
                ecu.pullCable();
            return saved;
        });
        presenter.errors.clear();
        presenter.infos.clear();
        break;
    }
    case Operation::ConfigDownload:
        id = idMenuConfigDownload;
        break;
    case Operation::ConfigDownloadTo:
        id = idMenuConfigDownloadTo;
        folderBefore = ConfigDownloadDirector::SetFolderChooser([&](const wxString&) {
            if (row.cut == Cut::AsItWaitsToGo)
                ecu.pullCable();
            return temp.path();
        });
        break;
    case Operation::CompareFirmwareConfigs:
        id = idCompareFirmwareConfigs;
        break;
    }
    const wxString name = row.command;
    const bool partWay = row.cut == Cut::PartWay;
    SimK7Ecu::Faults& faults = ecu.faults();
    // Cut as its chooser is answered, it is pulled by the chooser itself.
    if (row.cut != Cut::AsItWaitsToGo)
    {
        if (row.operation == Operation::SaveEepromCfg ||
            (row.operation == Operation::UploadQuorCfg2 && !partWay))
            faults.pullAtEepromReads = ecu.eepromReads() + (partWay ? 6 : 1);
        else if (row.operation == Operation::UploadQuorCfg2)
            faults.pullAtEepromWrites = ecu.eepromWrites() + 40;
        else
            faults.pullAtDumpLines = partWay ? 12 : 0;
    }
    const size_t cfg2Before = files("*.quorcfg2").size();
    const size_t cfgBefore = dumps(frame);
    const unsigned line = ecu.connection();

    wxMenu* menu = nullptr;
    ASSERT_NE(frame->GetMenuBar()->FindItem(id, &menu), nullptr) << name;
    // As the toolkit hands the menu's activation on.
    menu->SendEvent(id);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.connection() > line; }, 120000))
        << "the cable was not pulled: " << name << " did not reach the line";
    const std::vector<unsigned char> eepromAtThePull = ecu.eeprom();
    const std::string coming = row.after == After::AnotherUnit ? OtherUnit : SimK7Ecu::SerialText;
    if (row.after != After::Nothing)
    {
        const wxString port = temp.file("ecu");
        ::unlink(port.c_str());
        ASSERT_TRUE(row.after == After::AnotherUnit ? ecu.plugCable(OtherUnit) : ecu.plugCable());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
    }

    const auto told = [&] {
        const std::vector<wxString> all = allBoxes();
        return std::count_if(all.begin(), all.end(),
                             [&](const wxString& text) { return text.Contains(name); });
    };
    const int bound = waitbounds::generousMs(OperationEnd::SilenceBoundMs + 60000);
    ASSERT_TRUE(runEventLoopUntil([&] { return told() > 0 && !progressShown(); }, bound))
        << name << " did not end in words within its bound";
    // A second for anything the operation or the link would still tell.
    runEventLoopFor(1500);
    const std::vector<wxString> all = allBoxes();
    const auto end =
        std::find_if(all.begin(), all.end(), [&](const wxString& text) { return text.Contains(name); });
    ASSERT_NE(end, all.end());
    EXPECT_TRUE(end->Contains(name + " was not finished: the link to the ECU was lost")) << *end;
    // Compare saved the program's own copy before its download: the box says that file stays.
    if (row.operation == Operation::CompareFirmwareConfigs)
    {
        EXPECT_TRUE(end->EndsWith("; the program's pages are kept in " + frame->GetSavedConfigFileName() +
                                  ", nothing of the ECU's was saved"))
            << *end;
        EXPECT_TRUE(wxFileExists(frame->GetSavedConfigFileName())) << frame->GetSavedConfigFileName();
    }
    else if (!eeprom)
        EXPECT_TRUE(end->EndsWith("; nothing was saved")) << *end;
    EXPECT_EQ(told(), 1) << "more than one box told " << name;
    // One box, one line: its words are once in the log tab and once in the program log.
    EXPECT_EQ(linesHolding(logTab(frame), *end), 1) << *end;
    EXPECT_EQ(linesHolding(programLog(), *end), 1) << *end;
    EXPECT_FALSE(progressShown());
    if (eeprom)
        EXPECT_EQ(files("*.quorcfg2").size(), cfg2Before) << "a file was written of an EEPROM not read whole";
    else
        EXPECT_EQ(dumps(frame), cfgBefore) << "a file was written of a dump not read whole";
    if (row.after == After::AnotherUnit)
    {
        // Nothing of the operation reached the unit that came (the link reads its EEPROM page as it
        // connects, so reads are the link's own).
        const std::vector<int> types = ecu.triggerFrameTypesOf(OtherUnit);
        EXPECT_EQ(std::count(types.begin(), types.end(), EepromWriteFrame), 0);
        EXPECT_TRUE(ecu.eeprom() == eepromAtThePull) << "the EEPROM of the unit that came changed";
    }
    if (row.after != After::Nothing)
    {
        EXPECT_TRUE(runEventLoopUntil(
            [&] { return controller->isK7Online() && device->unitOnTheLine() == wxString(coming); }, 120000))
            << "the link did not connect to " << coming;
    }
    // Once the link has done what it does when the line comes back (its own window while it reads the ECU).
    EXPECT_TRUE(runEventLoopUntil([&] { return frame->IsEnabled(); }, 60000)) << "the window stays disabled";
    EXPECT_TRUE(menuOpensOnAClick(frame)) << "the menu bar did not answer a click";
    EXPECT_EQ(told(), 1) << "a later box told " << name << " again";
    if (row.operation == Operation::UploadQuorCfg2)
        EepromConfigCommands::SetChooser(chooserBefore);
    if (row.operation == Operation::ConfigDownloadTo)
        ConfigDownloadDirector::SetFolderChooser(folderBefore);
}

/// Every operation × where the cable goes × what comes after.
std::vector<CutCase> everyCut()
{
    struct Named
    {
        const char* name;
        const char* command;
        Operation operation;
        /// A file or folder is chosen before it starts.
        bool chooser;
    };
    static const Named operations[] = {
        {"SaveEepromCfg", "Dev > Save EEPROM cfg", Operation::SaveEepromCfg, false},
        {"UploadQuorCfg2", "Dev > Upload QuorCfg2", Operation::UploadQuorCfg2, true},
        {"ConfigDownload", "Tools > Firmware > Config Download", Operation::ConfigDownload, false},
        {"ConfigDownloadTo", "Tools > Firmware > Config Download To", Operation::ConfigDownloadTo, true},
        {"CompareFirmwareConfigs", "Dev > Compare Firmware Configs", Operation::CompareFirmwareConfigs,
         false},
    };
    static std::vector<std::string> names;
    std::vector<CutCase> cuts;
    names.reserve(std::size(operations) * 8);
    for (const Named& operation : operations)
        for (const Cut cut : {Cut::AsItWaitsToGo, Cut::FirstRequest, Cut::PartWay})
            for (const After after : {After::Nothing, After::SameUnit, After::AnotherUnit})
            {
                // Only a chooser gives that moment; with nothing coming back it is the first request's cut.
                if (cut == Cut::AsItWaitsToGo && (!operation.chooser || after == After::Nothing))
                    continue;
                names.push_back(std::string(operation.name) +
                                (cut == Cut::AsItWaitsToGo  ? "AsItWaitsToGo"
                                 : cut == Cut::FirstRequest ? "AtItsFirstRequest"
                                                            : "PartWay") +
                                (after == After::Nothing    ? "NothingComes"
                                 : after == After::SameUnit ? "SameUnitBack"
                                                            : "AnotherUnitComes"));
                cuts.push_back({names.back().c_str(), operation.command, operation.operation, cut, after});
            }
    return cuts;
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutOperation, ::testing::ValuesIn(everyCut()),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
