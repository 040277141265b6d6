// What the started program online says of the tune in the ECU, against the simulated ECU over a pty with
// firmware 1.2.23 (the first start's description and headers) and with the shipped 1.1.90 sample
// description a user places: a configuration file uploaded over a changed ECU is in its RAM afterwards and
// the verify says so, and says which cell differs when the ECU keeps one from the file; closing with
// changes in RAM that are not burnt asks, and the next start shows them unburnt; a log viewed meanwhile is
// not offered for writing on the way back to the ECU.
#include "app/DeviceEventServices.h"
#include "app/FileCommandServices.h"
#include "app/MainFrameIds.h"
#include "app/UnburntRecord.h"
#include "data/ConfigFileSaver.h"
#include "data/STDataMgr.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditor.h"

#include <wx/filename.h>
#include <wx/menu.h>

#include <functional>

using namespace mainframetest;

namespace {

/// One firmware the tests run on: how the ECU and the settings folder are made, and where the ECU keeps
/// the VE table (program page 2, byte 0, 16 columns of 14 rows on both).
struct Firmware
{
    const char* name;
    size_t veEcuPage;
    bool headers; ///< the firmware's header is installed: configuration files can be written and uploaded
};
const Firmware Firmwares[] = {{"1.2.23", K7VePage1223, true}, {"1.1.90", 0, false}};

constexpr int VePage = 2;
constexpr int VeCols = 16;
/// The cell the tests change: row 3, column 5 of the stored table.
constexpr int CellRow = 3;
constexpr int CellCol = 5;
constexpr int CellOffset = CellRow * VeCols + CellCol;

/// Records the upload front end's boxes.
struct UploadBoxes : FirmwareUiPrompter
{
    UploadBoxes() : previous(install(this)) {}
    ~UploadBoxes() override { install(previous); }
    /// The summary that asks before values the file does not give, kept as its box was, answered OK.
    bool askOkCancel(const wxString& text, const wxString& caption) override
    {
        messageBox(text, caption, BOX_PLAIN);
        return true;
    }
    void messageBox(const wxString& text, const wxString& caption, BoxStyle) override
    {
        texts.push_back(text);
        captions.push_back(caption);
    }
    void headerNotFound(const wxString& version) override { texts.push_back("no header " + version); }
    /// The text of the verify's box, empty before it came.
    wxString verify() const
    {
        for (size_t i = 0; i < captions.size(); ++i)
            if (captions[i].StartsWith("Verify config"))
                return texts[i];
        return wxString();
    }
    std::vector<wxString> texts, captions;
    FirmwareUiPrompter* previous;
};

class TuneStateOnline : public OnlineStart, public ::testing::WithParamInterface<Firmware>
{
protected:
    TuneStateOnline() : OnlineStart("sim_car")
    {
        if (GetParam().headers)
            loadK7Pages1223(ecu);
        else
            loadSamplePages(ecu);
        // The program's own boxes: the exit question by the label of the button the user takes, every
        // other question with Yes, every notice with OK.
        m_previousBox = MyApp::SetMessageBox([this](const wxString& text, const wxString& caption, long style,
                                                    const MsgDlgExtraButtonsObjArray& buttons) {
            boxTexts.push_back(text);
            if (text.Contains("not burnt"))
            {
                exitButtons.clear();
                for (size_t i = 0; i < buttons.GetCount(); ++i)
                    exitButtons.push_back(buttons[i].GetLabel());
                for (size_t i = 0; i < buttons.GetCount(); ++i)
                    if (buttons[i].GetLabel() == exitAnswer)
                        return static_cast<int>(buttons[i].GetButtonId());
                return static_cast<int>(wxCANCEL);
            }
            return static_cast<int>((style & wxYES) ? wxYES : wxOK);
        });
    }
    ~TuneStateOnline() override
    {
        closeWindow();
        MyApp::SetMessageBox(m_previousBox);
    }

    /// A fresh root as the first start fills it, with the sample description put in its settings folder
    /// for 1.1.90; the sample log of that firmware's description.
    wxString prepareRoot()
    {
        const wxString firstRunSample = fillFirstRunRoot();
        return GetParam().headers ? firstRunSample : writeSampleDrive();
    }

    /// Starts (or starts again) on the ECU's pty and waits until the program is online with its pages.
    MainFrame* startAndWait()
    {
        MainFrame* frame = nullptr;
        if (!started)
            frame = startOnline();
        else
            frame =
                startWith(wxString::Format("comm_enabled=1\nport=%s\ntimeout=100\npreferredBaudrate=57600\n"
                                           "[communication/serial]\nbaudrate=57600\n",
                                           temp.file("ecu")),
                          {});
        started = true;
        if (!frame)
            return nullptr;
        QuorDeskController* controller = frame->GetController();
        const bool online = runEventLoopUntil(
            [&] {
                STDataMgrFacade* st = controller->getSTDataMgr();
                return controller->isK7Online() && st && st->m_deviceModel && st->m_online &&
                       st->m_deviceModel->getRawData(VePage, CellOffset) == veRam(CellOffset);
            },
            60000);
        EXPECT_TRUE(online) << "the program did not come online with the ECU's pages";
        return online ? frame : nullptr;
    }

    static Symbol* veTable()
    {
        MTConfigData* description = MTConfigHelper::getMTConfigData();
        return description ? description->getSymbol("veTable") : nullptr;
    }

    unsigned char veRam(int offset) const
    {
        return ecu.pageRam(GetParam().veEcuPage)[static_cast<size_t>(offset)];
    }
    unsigned char veFlash(int offset) const
    {
        return ecu.pageFlash(GetParam().veEcuPage)[static_cast<size_t>(offset)];
    }

    /// The user's edit of the cell, written to the ECU's RAM as the table editor writes it; waits until
    /// the ECU holds it.
    bool editCell(MainFrame* frame, int value)
    {
        STDataMgrFacade* st = frame->GetController()->getSTDataMgr();
        Symbol* ve = veTable();
        if (!ve)
            return false;
        st->setModelData(*ve, CellRow, CellCol, value);
        st->requestWrite(*ve, CellRow, CellCol);
        return runEventLoopUntil([&] { return veRam(CellOffset) == value; }, 30000);
    }

    bool burn(MainFrame* frame)
    {
        const int burns = ecu.burns();
        frame->GetController()->getSTDataMgr()->requestBurn();
        return runEventLoopUntil(
            [&] { return ecu.burns() > burns && veFlash(CellOffset) == veRam(CellOffset); }, 30000);
    }

    /// Asks the window to close as File > Exit does; whether it went.
    bool exitAnswering(MainFrame* frame, const wxString& answer)
    {
        exitAnswer = answer;
        exitButtons.clear();
        // Inside the program's event loop, as the menu's click comes.
        frame->CallAfter([frame] {
            wxCommandEvent exit(wxEVT_MENU, MainFrame::ID_MENU_EXIT);
            frame->ProcessWindowEvent(exit);
        });
        // The window goes, or stays after the question was answered.
        runEventLoopUntil([&] { return !wxTopLevelWindows.Find(frame) || !exitButtons.empty(); }, 30000);
        return runEventLoopUntil([&] { return !wxTopLevelWindows.Find(frame); },
                                 answer == "Cancel" && !exitButtons.empty() ? 500 : 30000);
    }

    /// The shown editor of the description's VE Table frame, opened from its menu.
    static QUORTableEditor* openVeTable(MainFrame* frame)
    {
        const int entry = frame->GetMenuBar()->FindMenuItem("Tables", "VE Table");
        if (entry == wxNOT_FOUND)
            return nullptr;
        wxCommandEvent choose(wxEVT_MENU, entry);
        choose.SetEventObject(frame);
        frame->ProcessWindowEvent(choose);
        UserDialogFrameBase* dialog = nullptr;
        if (!runEventLoopUntil([&] { return (dialog = shownTableFrame("veTable")) != nullptr; }, 30000))
            return nullptr;
        auto* editor = dynamic_cast<TableEditor*>(dialog->getStaticViewersController());
        runEventLoopFor(300);
        return editor ? dynamic_cast<QUORTableEditor*>(editor->GetTable()) : nullptr;
    }

    bool started = false;
    wxString exitAnswer = "Cancel";
    std::vector<wxString> exitButtons;
    std::vector<wxString> boxTexts;

private:
    MyApp::MessageBoxFn m_previousBox;
};

} // namespace

namespace {
/// The upload runs on the firmware whose header is installed: a description a user places has none, and
/// without it no configuration file is written or uploaded.
class TuneUploadOnline : public TuneStateOnline
{
protected:
    /// Drops the file on the window as the user drops it, inside the program's event loop (the upload's
    /// progress dialog lives in it), and waits for the verify's box; its text.
    wxString dropAndWaitForVerify(MainFrame* frame, const wxString& file, ConnectedConfigAnswer answer)
    {
        FileCommandServices services;
        services.connectedConfigPrompt = [answer](wxWindow*, int) { return answer; };
        FileCommandServices::Scope scope(services);
        UploadBoxes boxes;
        frame->CallAfter([frame, file] { frame->DropFiles(wxArrayString(1, &file)); });
        EXPECT_TRUE(runEventLoopUntil([&] { return !boxes.verify().empty(); }, 120000))
            << (boxes.texts.empty() ? wxString("no box") : boxes.texts.back());
        runEventLoopFor(200);
        return boxes.verify();
    }
};

/// The settings of the firmware's first page the file carries: eight tables of 8 bytes from byte 0.
constexpr int ItemPage = 1;
constexpr size_t ItemEcuPage = 0;
constexpr int ItemCell = 3; ///< h0[3]
} // namespace

TEST_P(TuneUploadOnline, AnUploadLeavesTheFileInTheEcusRamAndItsVerifySaysWhatTheEcuHolds)
{
    ASSERT_FALSE(prepareRoot().empty());
    MainFrame* frame = startAndWait();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    STDataMgrFacade* st = controller->getSTDataMgr();
    Symbol* item = MTConfigHelper::getMTConfigData()->getSymbol("h0");
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(ItemPage, item->m_pageNo);
    auto ram = [&](int offset) { return ecu.pageRam(ItemEcuPage)[static_cast<size_t>(offset)]; };
    const int saved = ram(ItemCell);

    // The tune saved as the program holds it, then the ECU changed (and burnt) after the save.
    const wxString file = temp.file("work/tune.quorcfg");
    wxString reason;
    ASSERT_TRUE(ConfigFileSaver::WriteTo(file, *controller->getFirmwareInfo(), st->m_model, &reason))
        << reason;
    auto changeEcu = [&] {
        st->setModelData(*item, 0, ItemCell, saved + 3);
        st->requestWrite(*item, 0, ItemCell);
        return runEventLoopUntil([&] { return ram(ItemCell) == saved + 3; }, 30000);
    };
    ASSERT_TRUE(changeEcu());
    ASSERT_TRUE(burn(frame));

    struct Case
    {
        const char* what;
        bool ecuKeepsTheCell; ///< the ECU acknowledges the cell's write and does not apply it
        bool verified;
        const char* said;
    };
    const Case cases[] = {
        {"the file over the changed ECU", false, true, "1 value byte(s) written."},
        {"a cell the ECU keeps from the file", true, false, "h0[3] / h03: the file "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.ecuKeepsTheCell)
        {
            ASSERT_TRUE(changeEcu());
            ecu.faults().dropWritePage = static_cast<int>(ItemEcuPage);
            ecu.faults().dropWriteOffset = ItemCell;
            ecu.faults().dropWrites = -1;
        }
        const wxString said = dropAndWaitForVerify(frame, file, ConnectedConfigAnswer::Upload);
        EXPECT_EQ(c.verified, said.StartsWith("Verify config was successful!\n")) << said;
        EXPECT_TRUE(said.Contains(c.said)) << said;
        if (!c.verified)
            EXPECT_TRUE(said.Contains(wxString::Format("the file %d, the ECU %d", saved, saved + 3))) << said;
        EXPECT_EQ(c.verified ? saved : saved + 3, ram(ItemCell)) << said;
        // The message is true of the ECU: every page it holds is what the program read back.
        for (size_t i = 0; i < sizeof K7Pages1223 / sizeof K7Pages1223[0]; ++i)
        {
            const std::vector<unsigned char> bytes = ecu.pageRam(i);
            for (size_t offset = 0; offset < bytes.size(); ++offset)
                ASSERT_EQ(bytes[offset],
                          st->m_deviceModel->getRawData(K7Pages1223[i].page, static_cast<int>(offset)))
                    << "page " << K7Pages1223[i].page << " offset " << offset;
        }
        ecu.faults().dropWrites = 0;
        // The file's own verify, which writes nothing, agrees: the ECU holds the file, or it does not.
        const wxString checked = dropAndWaitForVerify(frame, file, ConnectedConfigAnswer::Verify);
        EXPECT_EQ(c.verified, checked.StartsWith("Verify config was successful!")) << checked;
        if (!c.verified)
            EXPECT_TRUE(checked.Contains("h0[3]")) << checked;
    }
}

// A configuration file opened offline and the ECU plugged back: the question names each table once,
// under what is true of it. Only opening the file is no change of the user's, whatever the user changed
// (and wrote) before; a table the user then changes, and which also differs elsewhere, is the user's and
// says so, and writing is not the preselected answer.
TEST_P(TuneUploadOnline, AFileOpenedOfflineIsNoChangeOfTheUsersAndEachTableIsNamedOnce)
{
    ASSERT_FALSE(prepareRoot().empty());
    MainFrame* frame = startAndWait();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    STDataMgrFacade* st = controller->getSTDataMgr();
    std::vector<ConfigChanges> asked;
    DeviceEventServices services = DeviceEventServices::get();
    services.differentConfig = [&](wxWindow*, const ConfigChanges& changes) {
        asked.push_back(changes);
        return DifferentConfigAnswer::Closed;
    };
    DeviceEventServices::Scope scope(services);
    FileCommandServices commands;
    commands.connectedConfigPrompt = [](wxWindow*, int) { return ConnectedConfigAnswer::GoOffline; };
    FileCommandServices::Scope commandScope(commands);

    const wxString file = temp.file("work/tune.quorcfg");
    wxString reason;
    ASSERT_TRUE(ConfigFileSaver::WriteTo(file, *controller->getFirmwareInfo(), st->m_model, &reason))
        << reason;
    const int fileCell = veRam(CellOffset);
    // Two cells of the VE table change in the ECU after the save: one the ECU's pages brought (written,
    // then the edited copy refreshed from the ECU), one the user's own edit, written.
    constexpr int OtherOffset = CellOffset + 2;
    const int otherValue = (veRam(OtherOffset) + 9) % 200;
    st->setModelData(*veTable(), CellRow, CellCol + 2, otherValue);
    st->requestWrite(*veTable(), CellRow, CellCol + 2);
    ASSERT_TRUE(runEventLoopUntil([&] { return veRam(OtherOffset) == otherValue; }, 30000));
    st->refreshViewerModel();
    ASSERT_TRUE(editCell(frame, (fileCell + 7) % 200));

    for (const bool userEdit : {false, true})
    {
        SCOPED_TRACE(userEdit ? "a cell changed by the user after the file" : "the file only opened");
        asked.clear();
        frame->CallAfter([frame, file] { frame->DropFiles(wxArrayString(1, &file)); });
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return !controller->isK7Online() && !st->m_online &&
                       st->m_model->getRawData(VePage, CellOffset) == fileCell;
            },
            60000))
            << "the file is not shown offline";
        if (userEdit)
            st->setModelData(*veTable(), CellRow, CellCol, (fileCell + 3) % 200);
        wxCommandEvent back(wxEVT_MENU, idSelectInputECUFast);
        frame->ProcessWindowEvent(back);
        ASSERT_TRUE(runEventLoopUntil([&] { return !asked.empty(); }, 60000)) << "no question";
        const wxArrayString user = asked[0].userTables;
        const wxArrayString other = asked[0].otherTables;
        if (userEdit)
        {
            EXPECT_EQ(wxArrayString(1, "veTable (with values you did not change)"), user)
                << wxJoin(user, ',');
            EXPECT_TRUE(other.empty()) << wxJoin(other, ',');
        }
        else
        {
            EXPECT_TRUE(user.empty()) << wxJoin(user, ',');
            EXPECT_EQ(wxArrayString(1, "veTable"), other) << wxJoin(other, ',');
        }
        EXPECT_FALSE(asked[0].writePreselected());
        ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online() && st->m_online; }, 60000));
        st->refreshViewerModel();
    }
}

INSTANTIATE_TEST_SUITE_P(Firmwares, TuneUploadOnline, ::testing::Values(Firmwares[0]),
                         [](const ::testing::TestParamInfo<Firmware>&) {
                             return std::string("Firmware1223");
                         });

TEST_P(TuneStateOnline, ExitWithChangesInRamAsksAndTheNextStartShowsThemUnburnt)
{
    ASSERT_FALSE(prepareRoot().empty());
    MainFrame* frame = startAndWait();
    ASSERT_NE(frame, nullptr);
    const int burnt = veRam(CellOffset);
    ASSERT_TRUE(editCell(frame, burnt + 2));
    ASSERT_EQ(burnt, veFlash(CellOffset));

    // Cancel keeps the window; the question offers the three answers, staying first (Return's answer).
    EXPECT_FALSE(exitAnswering(frame, "Cancel"));
    EXPECT_EQ((std::vector<wxString>{"Cancel", "Burn", "Exit without burning"}), exitButtons);
    EXPECT_EQ(0, ecu.burns());
    ASSERT_TRUE(exitAnswering(frame, "Exit without burning"));
    EXPECT_EQ(burnt + 2, veRam(CellOffset));
    EXPECT_EQ(burnt, veFlash(CellOffset)) << "nothing was burnt";

    // The next start knows the flash does not hold the cell: the VE table shows it unburnt, and only it.
    frame = startAndWait();
    ASSERT_NE(frame, nullptr);
    QUORTableEditor* grid = openVeTable(frame);
    ASSERT_NE(grid, nullptr);
    const int shownRow = grid->GetNumberRows() - 1 - CellRow;
    ASSERT_TRUE(runEventLoopUntil([&] { return grid->IsCellUnburnt(shownRow, CellCol); }, 20000))
        << "the cell the flash does not hold is shown burnt";
    for (int row = 0; row < grid->GetNumberRows(); ++row)
        for (int col = 0; col < grid->GetNumberCols(); ++col)
            if (row != shownRow || col != CellCol)
                ASSERT_FALSE(grid->IsCellUnburnt(row, col)) << row << "," << col;

    // Burn as the exit's answer: the flash takes it, and the start after that has nothing unburnt.
    ASSERT_TRUE(exitAnswering(frame, "Burn"));
    EXPECT_TRUE(runEventLoopUntil([&] { return veFlash(CellOffset) == burnt + 2; }, 20000));
    frame = startAndWait();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->GetController()->getSTDataMgr()->getFlashBytes().empty());
    exitButtons.clear();
    EXPECT_TRUE(exitAnswering(frame, "Cancel")) << "nothing unburnt, nothing to ask";
    EXPECT_TRUE(exitButtons.empty());
}

// The record of the unburnt bytes follows the tune while the program runs: an edit written to the ECU's
// RAM is in it within moments (a program killed then still leaves it), a burn that leaves nothing
// unburnt removes it.
TEST_P(TuneStateOnline, TheRecordOfTheUnburntBytesFollowsEditsAndBurnsWhileTheProgramRuns)
{
    ASSERT_FALSE(prepareRoot().empty());
    MainFrame* frame = startAndWait();
    ASSERT_NE(frame, nullptr);
    const FirmwareInfo ecuIdentity = *frame->GetController()->getFirmwareInfo();
    const wxString record = UnburntRecord::fileFor(ecuIdentity);
    ASSERT_FALSE(record.empty());
    EXPECT_FALSE(wxFileName::FileExists(record));
    const int burnt = veRam(CellOffset);
    const UnburntRecord::FlashBytes cellOnly = {{{VePage, CellOffset}, static_cast<unsigned char>(burnt)}};

    ASSERT_TRUE(editCell(frame, burnt + 1));
    EXPECT_TRUE(runEventLoopUntil([&] { return UnburntRecord::load(ecuIdentity) == cellOnly; }, 20000))
        << "the edit in RAM is not recorded while the program runs";
    // Edited again, the cell's flash byte is still the burnt one.
    ASSERT_TRUE(editCell(frame, burnt + 2));
    runEventLoopFor(2 * QuorDeskController::UnburntRecordDelayMs);
    EXPECT_EQ(UnburntRecord::load(ecuIdentity), cellOnly);

    ASSERT_TRUE(burn(frame));
    EXPECT_TRUE(runEventLoopUntil([&] { return !wxFileName::FileExists(record); }, 20000))
        << "the burn left the record";
    exitButtons.clear();
    EXPECT_TRUE(exitAnswering(frame, "Cancel")) << "nothing unburnt, nothing to ask";
}

TEST_P(TuneStateOnline, ALogViewedOnlineIsNotOfferedForWritingOnTheWayBackToTheEcu)
{
    const wxString log = prepareRoot();
    ASSERT_FALSE(log.empty());
    std::vector<ConfigChanges> asked;
    DeviceEventServices services = DeviceEventServices::get();
    services.differentConfig = [&](wxWindow*, const ConfigChanges& changes) {
        asked.push_back(changes);
        return DifferentConfigAnswer::Closed;
    };
    DeviceEventServices::Scope scope(services);
    MainFrame* frame = startAndWait();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    STDataMgrFacade* st = controller->getSTDataMgr();
    const int writes = ecu.writesApplied();

    // Two rounds: the log only looked at, then a cell the user changes while the log is shown.
    for (const bool userEdit : {false, true})
    {
        SCOPED_TRACE(userEdit ? "a cell changed by the user" : "the log only looked at");
        asked.clear();
        openLog(frame, log);
        ASSERT_TRUE(runEventLoopUntil([&] { return !st->m_online && !controller->isK7Online(); }, 30000));
        runEventLoopFor(500);
        if (userEdit)
            st->setModelData(*veTable(), CellRow, CellCol, 77);
        wxCommandEvent back(wxEVT_MENU, idSelectInputECUFast);
        frame->ProcessWindowEvent(back);
        ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online() && st->m_online; }, 60000));
        runEventLoopFor(1500);

        // The edited copy shows the ECU's pages but for the user's own change.
        for (int offset = 0; offset < 254; ++offset)
            if (!userEdit || offset != CellOffset)
                ASSERT_EQ(st->m_deviceModel->getRawData(VePage, offset),
                          st->m_model->getRawData(VePage, offset))
                    << offset;
        if (!userEdit)
            EXPECT_TRUE(asked.empty()) << "a question about the log's tables";
        else
        {
            ASSERT_EQ(1u, asked.size());
            EXPECT_EQ(wxArrayString(1, "veTable"), asked[0].userTables);
            EXPECT_TRUE(asked[0].otherTables.empty()) << wxJoin(asked[0].otherTables, ',');
            EXPECT_EQ(77, st->m_model->getRawData(VePage, CellOffset));
            st->refreshViewerModel();
        }
    }
    EXPECT_EQ(writes, ecu.writesApplied()) << "nothing was written to the ECU";
}

INSTANTIATE_TEST_SUITE_P(Firmwares, TuneStateOnline, ::testing::ValuesIn(Firmwares),
                         [](const ::testing::TestParamInfo<Firmware>& info) {
                             return info.param.headers ? std::string("Firmware1223")
                                                       : std::string("Firmware1190");
                         });
