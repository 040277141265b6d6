// Every byte the started program writes into the ECU's RAM is unburnt until a burn covers it, online on the
// simulated ECU over a pty with firmware 1.2.23 (the first start's description and headers), the shipped
// 1.1.90 sample description a user places and a 1.1.89 description of the user's own without a header
// (tests/support/UserPlacedEcu.h): a configuration upload burns what it wrote and says so (and
// says it did not when its verify fails), one of page 30 alone sends no store and leaves the edits before it
// unburnt; an MSQ table imported and sent is asked about on exit with the
// count of bytes that differ, and the next start (also after a kill) shows those cells unburnt; an MSQ
// opened online gets the connected-ECU choice before any value goes out, and one written for another
// firmware or signature is named against the ECU's first. After a replug nothing reaches the ECU before its
// identity is read, and an upload burst to an ECU that takes bytes at its line rate is told and burnt. The
// failure box of an upload cut by a pull answers Return, Space and Escape once the ECU is back.
#include "app/DeviceEventServices.h"
#include "app/FileCommandServices.h"
#include "app/MainFrameIds.h"
#include "app/UnburntRecord.h"
#include "canvas/bcMessageDialog.h"
#include "canvas/bcProgressDialog.h"
#include "comm/device/DeviceControllerEvents.h"
#include "data/STDataMgr.h"
#include "dialogs/core/STViewerTextCtrl.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "tests/support/SimK7Extras1223.h"
#include "tests/support/UserPlacedEcu.h"
#include "widgets/groups/GaugeCarrierAdvFrame.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditor.h"

#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/regex.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace mainframetest;

namespace {

/// One firmware the tests run on: where its VE table (16 columns) lies in the program's pages and on the
/// ECU's.
struct UnburntFirmware
{
    const char* name;
    size_t veEcuPage;
    int vePage;
    int veOffset;
    enum Kind
    {
        FIRST_START, ///< the first start's description with its firmware headers
        SAMPLE,      ///< the shipped sample description, placed by the user
        USER_PLACED  ///< a description of the user's own, without a header
    } kind;
    const char* testName;
    int rate = 57600; ///< the line rate of the ECU and the program's port
    int key = 0;      ///< the key typed into a box (the box-key tests only)
};
const UnburntFirmware UnburntFirmwares[] = {
    {"1.2.23", K7VePage1223, 2, 0, UnburntFirmware::FIRST_START, "Firmware1223"},
    {"1.1.90", 0, 2, 0, UnburntFirmware::SAMPLE, "Firmware1190"},
    {userplaced::Version, 0, userplaced::VePage, userplaced::VeOffset, UnburntFirmware::USER_PLACED,
     "UserPlaced1189"},
};

constexpr int UnburntVeCols = 16;

/// The upload front end's boxes and questions, answered Yes.
struct UnburntFrontEndBoxes : FirmwareUiPrompter
{
    UnburntFrontEndBoxes() : previous(install(this)) {}
    ~UnburntFrontEndBoxes() override { install(previous); }
    void messageBox(const wxString& text, const wxString& caption, BoxStyle style) override
    {
        texts.push_back(text);
        captions.push_back(caption);
        // The program's own box, shown and answered by keys.
        if (!realBoxWith.empty() && text.Contains(realBoxWith))
        {
            FirmwareUiPrompter::messageBox(text, caption, style);
            ++realBoxesClosed;
        }
    }
    bool askYesNo(const wxString& text, const wxString&) override
    {
        texts.push_back(text);
        captions.push_back("question");
        return true;
    }
    /// The summary that asks before values the file does not give: kept as the summary box, answered OK.
    bool askOkCancel(const wxString& text, const wxString& caption) override
    {
        texts.push_back(text);
        captions.push_back(caption);
        return true;
    }
    void headerNotFound(const wxString& version) override
    {
        texts.push_back("no header " + version);
        captions.push_back("header");
    }
    bool chooseFile(const wxString&, const wxString&, const wxString&, wxString& path) override
    {
        path = chosen;
        return !path.empty();
    }
    /// The text of the first verify box from `from` on, empty before it came.
    wxString verify(size_t from = 0) const
    {
        for (size_t i = from; i < captions.size(); ++i)
            if (captions[i].StartsWith("Verify config"))
                return texts[i];
        return wxString();
    }
    std::vector<wxString> texts, captions;
    wxString chosen;
    wxString realBoxWith; ///< a box whose text holds this is the real one
    int realBoxesClosed = 0;
    FirmwareUiPrompter* previous;
};

class UnburntOnline : public OnlineStart, public ::testing::WithParamInterface<UnburntFirmware>
{
protected:
    UnburntOnline() : OnlineStart("sim_car")
    {
        ecu.setBaudRate(GetParam().rate);
        switch (GetParam().kind)
        {
        case UnburntFirmware::FIRST_START:
            loadK7Pages1223(ecu);
            break;
        case UnburntFirmware::SAMPLE:
            loadSamplePages(ecu);
            break;
        case UnburntFirmware::USER_PLACED:
            userplaced::loadPages(ecu);
            break;
        }
        // The exit question by the label of the button the user takes, every other question with the
        // answer the test sets, every notice with OK.
        m_previousBox = MyApp::SetMessageBox([this](const wxString& text, const wxString& caption, long style,
                                                    const MsgDlgExtraButtonsObjArray& buttons) {
            boxTexts.push_back(text);
            bool exitQuestionBox = false;
            for (size_t i = 0; i < buttons.GetCount(); ++i)
                exitQuestionBox = exitQuestionBox || buttons[i].GetLabel() == "Exit without burning";
            if (exitQuestionBox)
            {
                exitQuestion = text;
                for (size_t i = 0; i < buttons.GetCount(); ++i)
                    if (buttons[i].GetLabel() == exitAnswer)
                        return static_cast<int>(buttons[i].GetButtonId());
                return static_cast<int>(wxCANCEL);
            }
            return static_cast<int>((style & wxYES) ? yesNo : wxOK);
        });
        FileCommandServices files;
        files.chooseFile = [this](wxWindow*, const wxString&, const wxString&, const wxString&,
                                  const wxString&, bool, wxString& path) {
            path = chosen;
            return !path.empty();
        };
        files.connectedConfigPrompt = [this](wxWindow*, int flags) {
            prompts.push_back(flags);
            return promptAnswer;
        };
        m_files = std::make_unique<FileCommandServices::Scope>(files);
    }
    ~UnburntOnline() override
    {
        closeWindow();
        MyApp::SetMessageBox(m_previousBox);
    }

    /// Starts (or starts again) on the ECU's pty and waits until the program is online with its pages.
    MainFrame* startAndWait()
    {
        MainFrame* started = nullptr;
        if (!m_started)
        {
            if (fillFirstRunRoot().empty())
                return nullptr;
            if (GetParam().kind == UnburntFirmware::SAMPLE)
                writeSampleDrive();
            else if (GetParam().kind == UnburntFirmware::USER_PLACED)
                temp.write(userplaced::DescriptionFile, userplaced::description());
            started = startOnline();
        }
        else
            started =
                startWith(wxString::Format("comm_enabled=1\nport=%s\ntimeout=100\npreferredBaudrate=%d\n"
                                           "[communication/serial]\nbaudrate=%d\n",
                                           temp.file("ecu"), GetParam().rate, GetParam().rate),
                          {});
        m_started = true;
        if (!started)
            return nullptr;
        QuorDeskController* controller = started->GetController();
        const bool online = runEventLoopUntil(
            [&] {
                STDataMgrFacade* st = controller->getSTDataMgr();
                return controller->isK7Online() && st && st->m_deviceModel && st->m_online &&
                       st->m_deviceModel->getRawData(GetParam().vePage, GetParam().veOffset) == veRam(0);
            },
            60000);
        EXPECT_TRUE(online) << "the program did not come online with the ECU's pages";
        frame = online ? started : nullptr;
        st = frame ? controller->getSTDataMgr() : nullptr;
        return frame;
    }

    /// Waits until the program is online with the ECU again, and a second more for what the new connection
    /// brings. `replug`: the cable is out; it is plugged in again, bringing the unit `serial` where one is
    /// named, and the port's name pointed at the ECU's new line, as a replug makes the device anew. False,
    /// with a failure, where the program does not come online.
    bool onlineAgain(bool replug, const char* serial = nullptr)
    {
        if (replug)
        {
            if (!(serial && *serial ? ecu.plugCable(serial) : ecu.plugCable()))
            {
                ADD_FAILURE() << "the cable could not be plugged in again";
                return false;
            }
            const wxString port = temp.file("ecu");
            if (::unlink(port.c_str()) != 0 || ::symlink(ecu.slavePath().c_str(), port.c_str()) != 0)
            {
                ADD_FAILURE() << "the port's name was not pointed at the ECU's new line";
                return false;
            }
        }
        if (!runEventLoopUntil([&] { return st->m_online && frame->GetController()->isK7Online(); }, 90000))
        {
            ADD_FAILURE() << "not online again";
            return false;
        }
        runEventLoopFor(1000);
        return true;
    }

    static Symbol* veTable()
    {
        MTConfigData* description = MTConfigHelper::getMTConfigData();
        return description ? description->getSymbol("veTable") : nullptr;
    }
    /// The ECU's RAM and flash bytes of a VE cell, by its index in the stored table.
    unsigned char veRam(int cell) const
    {
        return ecu.pageRam(GetParam().veEcuPage)[size_t(GetParam().veOffset + cell)];
    }
    unsigned char veFlash(int cell) const
    {
        return ecu.pageFlash(GetParam().veEcuPage)[size_t(GetParam().veOffset + cell)];
    }
    /// The program's page and offset of a VE cell.
    std::pair<int, int> vePlace(int cell) const { return {GetParam().vePage, GetParam().veOffset + cell}; }

    /// The user's edit of a VE cell, written to the ECU's RAM as the table editor writes it; waits until
    /// the ECU and the program's copy of it hold it.
    bool editCell(int offset, int value)
    {
        Symbol* ve = veTable();
        if (!ve)
            return false;
        st->setModelData(*ve, offset / UnburntVeCols, offset % UnburntVeCols, value);
        st->requestWrite(*ve, offset / UnburntVeCols, offset % UnburntVeCols);
        return runEventLoopUntil(
            [&] {
                return veRam(offset) == value &&
                       st->wasDataWritten(*ve, offset / UnburntVeCols, offset % UnburntVeCols);
            },
            30000);
    }

    bool burn()
    {
        const int burns = ecu.burns();
        st->requestBurn();
        return runEventLoopUntil([&] { return ecu.burns() > burns && st->getUnconfirmedWrites().empty(); },
                                 30000);
    }

    void menu(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    }

    /// Runs the menu command inside the program's event loop (an upload's progress dialog lives in it) and
    /// waits for the verify's box; its text, empty with a failure when none came.
    wxString verifyBoxAfter(int command)
    {
        const size_t before = front.captions.size();
        frame->CallAfter([this, command] { menu(command); });
        EXPECT_TRUE(runEventLoopUntil([&] { return !front.verify(before).empty(); }, 120000))
            << (front.texts.size() > before ? front.texts.back() : wxString("no box"));
        runEventLoopFor(200);
        return front.verify(before);
    }

    /// The number of unburnt bytes the exit question names (its only number), -1 without a question.
    long exitCount() const
    {
        wxString digits;
        for (wxUniChar c : exitQuestion)
            if (wxIsdigit(c))
                digits += c;
            else if (!digits.empty())
                break;
        long count = -1;
        return digits.ToLong(&count) ? count : -1;
    }

    /// Asks the window to close as File > Exit does; whether it went.
    bool exitAnswering(const wxString& answer)
    {
        exitAnswer = answer;
        exitQuestion.clear();
        MainFrame* closing = frame;
        closing->CallAfter([closing] {
            wxCommandEvent exit(wxEVT_MENU, MainFrame::ID_MENU_EXIT);
            closing->ProcessWindowEvent(exit);
        });
        runEventLoopUntil([&] { return !wxTopLevelWindows.Find(closing) || !exitQuestion.empty(); }, 30000);
        const bool gone = runEventLoopUntil([&] { return !wxTopLevelWindows.Find(closing); },
                                            answer == "Cancel" && !exitQuestion.empty() ? 500 : 30000);
        if (gone)
            frame = nullptr;
        return gone;
    }

    /// The shown editor of the description's VE Table frame, opened from its menu.
    QUORTableEditor* openVeTable()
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
        veDialog = dialog;
        auto* editor = dynamic_cast<TableEditor*>(dialog->getStaticViewersController());
        runEventLoopFor(300);
        return editor ? dynamic_cast<QUORTableEditor*>(editor->GetTable()) : nullptr;
    }

    /// Presses a button of the VE Table frame's control panel.
    void pressVeButton(int button)
    {
        StaticControlPanel* panel = veDialog ? veDialog->getControlPanel() : nullptr;
        ASSERT_TRUE(panel);
        wxButton* pressed = panel->findButton(button);
        ASSERT_TRUE(pressed);
        wxCommandEvent click(wxEVT_BUTTON, pressed->GetId());
        click.SetEventObject(pressed);
        pressed->GetEventHandler()->ProcessEvent(click);
    }

    /// An MSQ whose VE cells 0, `apart`, 2 × `apart` … (`cells` of them) are 2 above the ECU's, chosen for
    /// the next file prompt; the ECU keeps its own values burnt, given in `burnt` by cell.
    void chooseMsqTwoAbove(int cells, int apart, std::vector<int>& burnt)
    {
        for (int cell = 0; cell < cells; ++cell)
        {
            burnt.push_back(veRam(cell * apart));
            ASSERT_TRUE(editCell(cell * apart, burnt.back() + 2));
        }
        const std::string msq = exportMsq();
        ASSERT_FALSE(msq.empty());
        for (int cell = 0; cell < cells; ++cell)
            ASSERT_TRUE(editCell(cell * apart, burnt[size_t(cell)]));
        ASSERT_TRUE(burn());
        chosen = temp.write("work/ve.msq", msq);
    }

    /// Tools > MSQ export; the written file's text, empty with a failure.
    std::string exportMsq()
    {
        const size_t before = boxTexts.size();
        menu(idMenuExportMSQ);
        for (size_t i = before; i < boxTexts.size(); ++i)
            if (boxTexts[i].StartsWith("MSQ file has been saved to: "))
                return TempDir::read(boxTexts[i].AfterFirst(':').Trim(false));
        ADD_FAILURE() << "no MSQ file was written";
        return std::string();
    }

    /// The text of the first box after front-end text `from` that says an upload did not end, once it is
    /// shown ("" when none comes within the bound).
    wxString uploadCutBox(size_t from)
    {
        wxString said;
        runEventLoopUntil(
            [&] {
                for (size_t i = from; i < front.texts.size() && said.empty(); ++i)
                    if (front.texts[i].Contains("did not end"))
                        said = front.texts[i];
                return !said.empty();
            },
            90000);
        return said;
    }

    /// When the ECU holds unburnt bytes, the exit question (answered Cancel) counts them; the window stays.
    void expectTheExitToCountTheEcusUnburntBytes()
    {
        if (const size_t unburnt = ecu.unburntBytes())
        {
            EXPECT_FALSE(exitAnswering("Cancel"));
            EXPECT_EQ(long(unburnt), exitCount()) << exitQuestion;
        }
        EXPECT_NE(frame, nullptr) << "the window closed without asking";
    }

    /// Closes the VE table window, if one is open, as the user closes it.
    void closeVeTable()
    {
        if (veDialog)
            veDialog->Close(true);
        veDialog = nullptr;
        runEventLoopFor(200);
    }

    /// The VE cells whose grid shows them unburnt, by offset into the stored table.
    static std::set<int> unburntCells(QUORTableEditor* grid)
    {
        std::set<int> cells;
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            for (int col = 0; col < grid->GetNumberCols(); ++col)
                if (grid->IsCellUnburnt(row, col))
                    cells.insert((grid->GetNumberRows() - 1 - row) * UnburntVeCols + col);
        return cells;
    }

    MainFrame* frame = nullptr;
    STDataMgrFacade* st = nullptr;
    UserDialogFrameBase* veDialog = nullptr;
    UnburntFrontEndBoxes front;
    wxString chosen;
    ConnectedConfigAnswer promptAnswer = ConnectedConfigAnswer::Cancel;
    std::vector<int> prompts;
    int yesNo = wxYES;
    wxString exitAnswer = "Cancel";
    wxString exitQuestion;
    std::vector<wxString> boxTexts;

private:
    bool m_started = false;
    MyApp::MessageBoxFn m_previousBox;
    std::unique_ptr<FileCommandServices::Scope> m_files;
};

} // namespace

// The tune saved, one cell then changed and burnt on the ECU: Config upload writes that byte, burns it and
// says so; nothing is left to ask about on exit. An upload whose verify fails (the ECU keeps one cell of two
// from the file) sends no burn of its own: its table stores, answered, burnt what it wrote, and the box says
// so; nothing of it is unburnt. A cell edited after it is, asked about on exit and shown so by the next
// start.
TEST_P(UnburntOnline, AConfigUploadBurnsWhatItWroteAndSaysSoOnlyWhenItDid)
{
    ASSERT_NE(startAndWait(), nullptr);
    const int saved = veRam(5), savedNext = veRam(6);
    chosen = temp.file("work/tune.quorcfg");
    menu(MENU_ID_SAVE_QUORCFG);
    ASSERT_TRUE(wxFileName::FileExists(chosen)) << "Save Config file wrote nothing";
    ASSERT_TRUE(editCell(5, saved + 3));
    ASSERT_TRUE(burn());
    ASSERT_EQ(saved + 3, veFlash(5));

    promptAnswer = ConnectedConfigAnswer::Upload;
    const int burns = ecu.burns();
    const wxString said = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
    EXPECT_TRUE(said.StartsWith("Verify config was successful!")) << said;
    EXPECT_TRUE(said.Contains("1 value byte(s) written.")) << said;
    EXPECT_TRUE(said.Contains("Burnt into the ECU's flash.")) << said;
    EXPECT_EQ(saved, veRam(5));
    EXPECT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burns && veFlash(5) == saved; }, 30000))
        << "the flash still holds " << int(veFlash(5)) << ", not the file's " << saved;
    EXPECT_TRUE(st->getFlashBytes().empty()) << st->getFlashBytes().size() << " byte(s) shown unburnt";
    const wxString record = UnburntRecord::fileFor(*frame->GetController()->getFirmwareInfo());
    EXPECT_TRUE(runEventLoopUntil([&] { return !wxFileName::FileExists(record); }, 20000))
        << "the record still names bytes the burn covered";
    EXPECT_EQ(0u, frame->UnburntByteCount()) << "the exit would ask after the upload burnt";

    // Two cells changed and burnt, and the ECU keeps one of them from the file.
    ASSERT_TRUE(editCell(5, saved + 3));
    ASSERT_TRUE(editCell(6, savedNext + 3));
    ASSERT_TRUE(burn());
    ecu.faults().dropWritePage = static_cast<int>(GetParam().veEcuPage);
    ecu.faults().dropWriteOffset = GetParam().veOffset + 5;
    ecu.faults().dropWrites = -1;
    const int burnsBefore = ecu.burns();
    const wxString failed = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
    ecu.faults().dropWrites = 0;
    EXPECT_TRUE(failed.StartsWith("Verify config failed!")) << failed;
    EXPECT_FALSE(failed.Contains("Burnt into")) << failed;
    EXPECT_FALSE(failed.Contains("not burnt into its flash")) << failed;
    EXPECT_TRUE(
        failed.Contains("What was written is burnt into the ECU's flash (table A and table B as sent)"))
        << failed;
    EXPECT_EQ(savedNext, veRam(6));
    runEventLoopFor(500);
    EXPECT_EQ(burnsBefore, ecu.burns()) << "a failed upload burnt";
    EXPECT_EQ(savedNext, veFlash(6)) << "the upload's stores did not burn what it wrote";
    EXPECT_EQ(0u, ecu.unburntBytes());
    EXPECT_EQ(0u, frame->UnburntByteCount()) << "what the stores burnt is counted unburnt";

    // A cell written after the upload is unburnt: the exit asks about it, and the next start shows it so.
    ASSERT_TRUE(editCell(6, savedNext + 2));
    EXPECT_FALSE(exitAnswering("Cancel"));
    EXPECT_EQ(1, exitCount()) << exitQuestion;
    ASSERT_TRUE(exitAnswering("Exit without burning"));
    ASSERT_NE(startAndWait(), nullptr);
    QUORTableEditor* grid = openVeTable();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(runEventLoopUntil([&] { return unburntCells(grid) == std::set<int>{6}; }, 20000))
        << "the cell written after the upload is shown burnt";
}

// The tune as Save Config file keeps it, imported in the VE table window: the grid takes the saved cells
// (each description's VE table has no configuration-text name, so the file keeps it by place) and Send
// brings them to the ECU.
TEST_P(UnburntOnline, AConfigurationFileTheProgramSavedImportsIntoTheVeTable)
{
    ASSERT_NE(startAndWait(), nullptr);
    const int first = veRam(0), second = veRam(17);
    ASSERT_TRUE(editCell(0, first + 4));
    ASSERT_TRUE(editCell(17, second + 6));
    chosen = temp.file("work/tune.quorcfg");
    menu(MENU_ID_SAVE_QUORCFG);
    ASSERT_TRUE(wxFileName::FileExists(chosen)) << "Save Config file wrote nothing";
    ASSERT_TRUE(editCell(0, first));
    ASSERT_TRUE(editCell(17, second));
    ASSERT_TRUE(burn());

    QUORTableEditor* grid = openVeTable();
    ASSERT_NE(grid, nullptr);
    const wxString file = chosen;
    auto chooser = StaticControlPanel::s_chooseImportFile;
    StaticControlPanel::s_chooseImportFile = [&](wxWindow*, wxString& path) {
        path = file;
        return true;
    };
    auto reporter = TableEditor::ImportErrorReporter();
    std::vector<wxString> refusals;
    TableEditor::ImportErrorReporter() = [&](const wxString& message) { refusals.push_back(message); };
    pressVeButton(StaticControlPanel::IMPORT);
    StaticControlPanel::s_chooseImportFile = chooser;
    TableEditor::ImportErrorReporter() = reporter;
    ASSERT_TRUE(refusals.empty()) << refusals.front();
    pressVeButton(StaticControlPanel::SEND);
    EXPECT_TRUE(runEventLoopUntil([&] { return veRam(0) == first + 4 && veRam(17) == second + 6; }, 30000))
        << "the imported cells did not reach the ECU's RAM";
    EXPECT_TRUE(runEventLoopUntil([&] { return unburntCells(grid) == std::set<int>{0, 17}; }, 20000));
}

// Two VE cells imported from an MSQ file in the table window and sent: the exit asks about both bytes, and
// the next start shows both unburnt, also when the program was killed (the record as it was on disk then).
TEST_P(UnburntOnline, AnImportedTableIsUnburntUntilBurntAndTheRecordSurvivesAKill)
{
    ASSERT_NE(startAndWait(), nullptr);
    const int first = veRam(0), second = veRam(17);
    ASSERT_TRUE(editCell(0, first + 4));
    ASSERT_TRUE(editCell(17, second + 6));
    const std::string msq = exportMsq();
    ASSERT_FALSE(msq.empty());
    const wxString file = temp.write("work/ve.msq", msq);
    // Back to the burnt values: the import brings the two cells again.
    ASSERT_TRUE(editCell(0, first));
    ASSERT_TRUE(editCell(17, second));
    ASSERT_TRUE(burn());
    ASSERT_TRUE(st->getFlashBytes().empty());

    QUORTableEditor* grid = openVeTable();
    ASSERT_NE(grid, nullptr);
    auto chooser = StaticControlPanel::s_chooseImportFile;
    StaticControlPanel::s_chooseImportFile = [&](wxWindow*, wxString& path) {
        path = file;
        return true;
    };
    pressVeButton(StaticControlPanel::IMPORT);
    StaticControlPanel::s_chooseImportFile = chooser;
    pressVeButton(StaticControlPanel::SEND);
    ASSERT_TRUE(runEventLoopUntil([&] { return veRam(0) == first + 4 && veRam(17) == second + 6; }, 30000))
        << "the imported cells did not reach the ECU's RAM";
    EXPECT_TRUE(runEventLoopUntil([&] { return unburntCells(grid) == std::set<int>{0, 17}; }, 20000));

    const FirmwareInfo identity = *frame->GetController()->getFirmwareInfo();
    const UnburntRecord::FlashBytes both = {{vePlace(0), static_cast<unsigned char>(first)},
                                            {vePlace(17), static_cast<unsigned char>(second)}};
    ASSERT_TRUE(runEventLoopUntil([&] { return UnburntRecord::load(identity) == both; }, 20000))
        << "the imported bytes are not recorded while the program runs";
    const std::string atTheKill = TempDir::read(UnburntRecord::fileFor(identity));

    struct Restart
    {
        const char* how;
        bool killed;
    };
    for (const Restart& restart : {Restart{"closed", false}, Restart{"killed", true}})
    {
        SCOPED_TRACE(restart.how);
        EXPECT_FALSE(exitAnswering("Cancel"));
        EXPECT_EQ(2, exitCount()) << exitQuestion;
        ASSERT_TRUE(exitAnswering("Exit without burning"));
        // A kill leaves the record as the running program last wrote it.
        if (restart.killed)
        {
            wxFFile record(UnburntRecord::fileFor(identity), "wb");
            ASSERT_TRUE(record.IsOpened() &&
                        record.Write(atTheKill.data(), atTheKill.size()) == atTheKill.size());
        }
        ASSERT_NE(startAndWait(), nullptr);
        grid = openVeTable();
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                return unburntCells(grid) == std::set<int>{0, 17};
            },
            20000))
            << "the cells the flash does not hold are shown burnt";
    }
    ASSERT_TRUE(exitAnswering("Burn"));
    EXPECT_TRUE(
        runEventLoopUntil([&] { return veFlash(0) == first + 4 && veFlash(17) == second + 6; }, 20000));
}

// File > Open Config file with an MSQ online asks the connected-ECU question before any value goes out:
// Cancel and Verify write nothing, Config upload writes. A file whose versionInfo names another firmware
// and signature is named against the ECU's first: No writes nothing, and one with no constant of the ECU's
// applies nothing and says so, naming the first of the constants it left out and counting the rest.
TEST_P(UnburntOnline, AnMsqOpenedOnlineAsksFirstAndWritesOnlyWhenUploaded)
{
    ASSERT_NE(startAndWait(), nullptr);
    const int burnt = veRam(3);
    ASSERT_TRUE(editCell(3, burnt + 2));
    const std::string msq = exportMsq();
    ASSERT_FALSE(msq.empty());
    ASSERT_TRUE(editCell(3, burnt));
    const MTConfigData* description = MTConfigHelper::getMTConfigData();
    // The program's own export names the firmware and signature it was written for.
    const size_t ownVersion = msq.find("<versionInfo");
    ASSERT_NE(std::string::npos, ownVersion) << msq.substr(0, 300);
    const std::string ownLine = msq.substr(ownVersion, msq.find("/>", ownVersion) + 2 - ownVersion);
    EXPECT_NE(std::string::npos, ownLine.find("firmware=\"" + description->m_iniVersion.ToStdString() + "\""))
        << ownLine;
    EXPECT_NE(std::string::npos, ownLine.find("signature=\"" + description->m_signature.ToStdString() + "\""))
        << ownLine;
    const std::string version = std::string("<versionInfo fileFormat=\"5.0\" firmware=\"9.9.9\" "
                                            "signature=\"QUOR v9.9.9\"/>");
    std::string otherFirmware = msq;
    otherFirmware.replace(ownVersion, ownLine.size(), version);
    const std::string otherProject =
        "<?xml version=\"1.0\"?><msq><versionInfo firmware=\"2.0\" signature=\"OtherEcu 2.0\"/><page>"
        "<constant name=\"otherEcusTable\">1 2</constant><constant name=\"engineType\">\"Four-stroke\""
        "</constant></page></msq>";
    const wxString ecuNamed = "the ECU runs firmware \"" + description->m_iniVersion + "\", signature \"" +
                              description->m_signature + "\"";
    // Another family's tune of more constants than the box names: the first ones are named, with why, and
    // the rest counted.
    std::string otherFamily = "<?xml version=\"1.0\"?><msq><versionInfo firmware=\"3.1\" "
                              "signature=\"OtherFamily 3.1\"/><page>";
    wxString otherFamilyNamed =
        "None of its 19 constants is one of the ECU's that can take its values: nothing "
        "was applied.\n\nLeft out:";
    for (int i = 0; i < 19; ++i)
    {
        const wxString name = wxString::Format("otherFamily%02d", i);
        otherFamily += "<constant name=\"" + name.ToStdString() + "\">1 2</constant>";
        if (i < 15)
            otherFamilyNamed += "\n  " + name + ": not a constant of this firmware's description";
    }
    otherFamily += "</page></msq>";
    otherFamilyNamed += "\n  ... and 4 more (every one is listed in the log tab)";

    struct Case
    {
        const char* what;
        std::string text;
        int yesNo;                    ///< the answer to the question of another firmware
        bool asked;                   ///< whether the connected-ECU question is put
        ConnectedConfigAnswer prompt; ///< its answer
        bool written;
        wxString said; ///< in a box of the main window, empty for none
    };
    const Case cases[] = {
        {"the program's own export, cancelled", msq, wxYES, true, ConnectedConfigAnswer::Cancel, false, ""},
        {"the program's own export, verified", msq, wxYES, true, ConnectedConfigAnswer::Verify, false, ""},
        {"another firmware's, not taken", otherFirmware, wxNO, false, ConnectedConfigAnswer::Cancel, false,
         "was written for firmware \"9.9.9\", signature \"QUOR v9.9.9\""},
        {"another ECU project's tune", otherProject, wxYES, false, ConnectedConfigAnswer::Cancel, false,
         "nothing was applied"},
        {"another family's tune of many constants", otherFamily, wxYES, false, ConnectedConfigAnswer::Cancel,
         false, otherFamilyNamed},
        {"another firmware's, taken and uploaded", otherFirmware, wxYES, true, ConnectedConfigAnswer::Upload,
         true, "Go on with them?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        chosen = temp.write("work/open.msq", c.text);
        yesNo = c.yesNo;
        promptAnswer = c.prompt;
        prompts.clear();
        const size_t boxesBefore = boxTexts.size();
        const int writes = ecu.writesApplied();
        if (c.prompt == ConnectedConfigAnswer::Upload || c.prompt == ConnectedConfigAnswer::Verify)
        {
            // Verify compares the file with the ECU, which holds the cell otherwise; the upload writes it.
            const wxString verify = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
            if (c.prompt == ConnectedConfigAnswer::Upload)
                EXPECT_TRUE(verify.StartsWith("Verify config was successful!")) << verify;
            else
                EXPECT_TRUE(verify.StartsWith("Verify config failed!") && verify.Contains("veTable"))
                    << verify;
        }
        else
        {
            menu(MENU_ID_OPEN_QUORCFG);
            runEventLoopFor(500);
        }
        EXPECT_EQ(c.asked ? 1u : 0u, prompts.size()) << "the connected-ECU question";
        wxString boxes;
        for (size_t i = boxesBefore; i < boxTexts.size(); ++i)
            boxes += boxTexts[i] + "\n";
        if (!c.said.empty())
        {
            EXPECT_TRUE(boxes.Contains(c.said)) << boxes;
            EXPECT_TRUE(boxes.Contains(ecuNamed)) << boxes;
        }
        EXPECT_EQ(c.written, veRam(3) == burnt + 2) << "the ECU's RAM holds " << int(veRam(3));
        if (!c.written)
            EXPECT_EQ(writes, ecu.writesApplied()) << "written without the user's choice";
        EXPECT_EQ(c.written ? burnt + 2 : burnt,
                  st->m_model->getRawData(GetParam().vePage, GetParam().veOffset + 3));
    }
}

// A VE edit whose write the pull cut on the trigger-frame link (1.2.23: the ECU took it, its answer never
// left), with realtime requests queued behind it; the cable plugged back with the same ECU, then pulled again
// during another such edit and plugged with another ECU (another serial number). Each time nothing is written
// and no realtime request leaves before the new connection asked the ECU's details (type 242); with the same
// ECU the edit ends written (the ECU holds it, the cell is not drawn unsent and the next upload asks nothing
// about it) and unburnt; another ECU never gets the first one's write.
class UnburntReplugOnline : public UnburntOnline
{
};

TEST_P(UnburntReplugOnline, NothingGoesToAnEcuOnANewConnectionBeforeItsIdentity)
{
    int asked = 0;
    DeviceEventServices services = DeviceEventServices::get();
    services.differentConfig = [&](wxWindow*, const ConfigChanges&) {
        ++asked;
        return DifferentConfigAnswer::WriteEdits;
    };
    DeviceEventServices::Scope scope(services);
    ASSERT_NE(startAndWait(), nullptr);
    Symbol* ve = veTable();
    ASSERT_NE(ve, nullptr);

    struct Case
    {
        const char* what;
        const char* serial; ///< the serial text of the ECU plugged back, empty for the same
        int cell;
    };
    const Case cases[] = {{"the same ECU", "", 5}, {"another ECU", "v1.1_u777001", 40}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int burnt = veRam(c.cell);
        const int row = c.cell / UnburntVeCols, col = c.cell % UnburntVeCols;
        const bool another = *c.serial != 0;
        if (another)
        {
            // The write is lost on the first ECU's end, so that a byte of the second shows whether it came.
            ecu.faults().dropWritePage = static_cast<int>(GetParam().veEcuPage);
            ecu.faults().dropWriteOffset = GetParam().veOffset + c.cell;
            ecu.faults().dropWrites = 1;
        }
        const int askedBefore = asked;
        ecu.faults().freezeAtWrites = ecu.writesApplied() + 1;
        st->setModelData(*ve, row, col, burnt + 3);
        st->requestWrite(*ve, row, col);
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.faults().frozen.load(); }, 30000))
            << "no write reached";
        // Realtime requests wait behind the write that has no answer.
        runEventLoopFor(300);
        ecu.pullCable();
        const size_t before = ecu.triggerFrameTypes().size();
        ASSERT_TRUE(runEventLoopUntil([&] { return !st->m_online; }, 30000)) << "the pull went unseen";
        ecu.faults().freezeAtWrites = -1;
        ecu.faults().frozen = false;
        ASSERT_TRUE(onlineAgain(true, c.serial));
        // The frame types the new connection brought, up to its first ECU details request.
        const std::vector<int> types = ecu.triggerFrameTypes();
        std::string wire;
        bool identified = false, early = false;
        for (size_t i = before; i < types.size() && !identified; ++i)
        {
            wire += std::to_string(types[i]) + " ";
            identified = types[i] == 242;
            early = early || types[i] == 251 || types[i] == 249 || types[i] == 160;
        }
        EXPECT_TRUE(identified && !early) << "the wire after the plug: " << wire;
        if (!another)
        {
            EXPECT_TRUE(runEventLoopUntil(
                [&] {
                    return veRam(c.cell) == burnt + 3 && st->wasDataWritten(*ve, row, col) &&
                           st->getUnsentSymbols().IsEmpty();
                },
                30000))
                << "the ECU holds " << int(veRam(c.cell)) << "; unsent: " << st->getUnsentSymbols().size();
            EXPECT_EQ(askedBefore, asked) << "asked about an edit the ECU holds";
            EXPECT_EQ(1u, frame->UnburntByteCount());
            EXPECT_EQ(burnt, int(veFlash(c.cell)));
        }
        else if (asked == askedBefore)
            EXPECT_EQ(burnt, int(veRam(c.cell))) << "the other ECU took the first one's write unasked";
    }
}

// Config upload bursts on the MegaTune link against an ECU whose UART takes the host's bytes as the line
// brings them and sends its answers byte by byte (a write is applied once its last byte is in; the answer to
// a request behind a burst comes after the whole burst), busy for a moment as the burst starts: a file one
// byte and 195 bytes (over every page) off the ECU, at 19200 and 115200 baud. The realtime answer that came
// late is still read as the record it is, so none runs into the turn of the writes and menu commands: each
// upload says it succeeded and burnt, the ECU's RAM and flash hold the file and nothing is shown or asked
// about as unburnt.
class UnburntBurstOnline : public UnburntOnline
{
protected:
    /// One byte of the file that the ECU does not hold: its page and offset, and the file's value.
    struct Off
    {
        int page;
        int offset;
        unsigned char value;
    };
    /// The saved configuration `text` (lines "pageN[hex offset]=hex bytes") with its first `count` bytes,
    /// from page 1 on and page 0 last, one higher; the bytes changed.
    static std::string offBy(const std::string& text, int count, std::vector<Off>& changed)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        for (const int page : {1, 2, 3, 0})
            for (std::string& line : lines)
            {
                const std::string head = "page" + std::to_string(page) + "[";
                if (line.compare(0, head.size(), head) != 0 || int(changed.size()) >= count)
                    continue;
                const size_t equals = line.find(']');
                int offset =
                    static_cast<int>(std::stoul(line.substr(head.size(), equals - head.size()), nullptr, 16));
                std::istringstream bytes(line.substr(equals + 2));
                std::ostringstream rewritten;
                rewritten << line.substr(0, equals + 2);
                for (std::string byte; bytes >> byte; ++offset)
                {
                    unsigned value = static_cast<unsigned>(std::stoul(byte, nullptr, 16));
                    if (int(changed.size()) < count)
                    {
                        value = (value + 1) & 0xFF;
                        changed.push_back({page, offset, static_cast<unsigned char>(value)});
                    }
                    char hex[4];
                    std::snprintf(hex, sizeof hex, "%02X", value);
                    rewritten << (rewritten.tellp() > std::streampos(equals + 2) ? " " : "") << hex;
                }
                line = rewritten.str();
            }
        std::string result;
        for (const std::string& line : lines)
            result += line + "\n";
        return result;
    }
};

TEST_P(UnburntBurstOnline, AnUploadBurstToAnEcuAtItsLineRateIsToldAndBurnt)
{
    ASSERT_NE(startAndWait(), nullptr);
    ecu.setByteTimed(true);
    for (const int count : {1, 195})
    {
        SCOPED_TRACE(testing::Message() << count << " byte(s) at " << GetParam().rate << " baud");
        chosen = temp.file("work/saved.quorcfg");
        menu(MENU_ID_SAVE_QUORCFG);
        ASSERT_TRUE(wxFileName::FileExists(chosen)) << "Save Config file wrote nothing";
        std::vector<Off> changed;
        chosen = temp.write("work/off.quorcfg", offBy(TempDir::read(chosen), count, changed));
        ASSERT_EQ(size_t(count), changed.size());

        promptAnswer = ConnectedConfigAnswer::Upload;
        const int burns = ecu.burns();
        // The ECU is busy for a moment as the burst starts: the record on its way leaves late, past the
        // link's time-out and its asking again, and everything behind it on the line waits as well.
        ecu.faults().lateRecordMs = 800;
        ecu.faults().lateRecords = 1;
        const wxString said = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
        EXPECT_TRUE(said.StartsWith("Verify config was successful!")) << said;
        EXPECT_TRUE(said.Contains(wxString::Format("%d value byte(s) written.", count))) << said;
        EXPECT_TRUE(said.Contains("Burnt into the ECU's flash.")) << said;
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                if (ecu.burns() <= burns)
                    return false;
                for (const Off& off : changed)
                    if (ecu.pageRam(size_t(off.page))[size_t(off.offset)] != off.value ||
                        ecu.pageFlash(size_t(off.page))[size_t(off.offset)] != off.value)
                        return false;
                return true;
            },
            30000))
            << "the ECU does not hold the file's bytes in its RAM and flash";
        EXPECT_TRUE(st->getFlashBytes().empty()) << st->getFlashBytes().size() << " byte(s) shown unburnt";
        EXPECT_EQ(0u, frame->UnburntByteCount()) << "the exit would ask after the upload burnt";
        EXPECT_TRUE(st->getUnsentSymbols().IsEmpty()) << st->getUnsentSymbols()[0];
    }
}

// An upload that outlasts its stage's limit on an ECU that takes its writes at its line rate (9600 baud,
// about 45 writes a second), back to back with the next: the limit runs from the ECU's last answer, so a slow
// ECU that answers every write takes the whole upload and its box is the real outcome; an ECU silent past the
// limit ends the upload, and once its box says it did not end, nothing of it reaches the ECU: the ECU's own
// counts of writes and stores, looked at after each later box, are what the boxes said it took.
class UnburntSlowUploadOnline : public UnburntBurstOnline
{
protected:
    UnburntSlowUploadOnline() { FirmwareConfigManager::setDefaultStageTimeout(StageLimitMs); }
    ~UnburntSlowUploadOnline() override { FirmwareConfigManager::setDefaultStageTimeout(0); }

    /// Shorter than any of these uploads, longer than the ECU takes over any one answer at its line rate.
    static constexpr int StageLimitMs = 450;

    /// The ECU's operations of `kind` so far.
    int opsOf(SimK7Ecu::MemoryOp::Kind kind) const
    {
        const std::vector<SimK7Ecu::MemoryOp> ops = ecu.memoryOps();
        return static_cast<int>(std::count_if(
            ops.begin(), ops.end(), [kind](const SimK7Ecu::MemoryOp& op) { return op.kind == kind; }));
    }
    /// The simulator's index of the program's page `page`.
    static size_t ecuPageOf(int page)
    {
        if (GetParam().kind != UnburntFirmware::FIRST_START)
            return size_t(page);
        for (size_t i = 0; i < std::size(K7Pages1223); ++i)
            if (K7Pages1223[i].page == page)
                return i;
        return std::size(K7Pages1223);
    }
    /// The number right after `before` in `text`, -1 when there is none.
    static long numberAfter(const wxString& text, const wxString& before)
    {
        const int at = text.Find(before);
        if (at == wxNOT_FOUND)
            return -1;
        long number = -1;
        return text.Mid(size_t(at) + before.size()).BeforeFirst(' ').ToLong(&number) ? number : -1;
    }
};

TEST_P(UnburntSlowUploadOnline, AnUploadToldEndedSendsNothingMoreAndItsBoxSaysWhatTheEcuTook)
{
    ASSERT_NE(startAndWait(), nullptr);
    ecu.setByteTimed(true);
    struct Row
    {
        const char* what;
        int bytes;
        /// The ECU stands still this long after this many of the upload's writes (0: never).
        int stillAfterWrites;
        int stillMs;
    };
    // Past the limit, within the link's own wait for an answer.
    constexpr int Still = 800;
    const Row rows[] = {
        {"an ECU that answers every write at its line rate", 300, 0, 0},
        {"an ECU silent past the limit midway through the writes", 300, 60, Still},
        {"the next upload, back to back", 5, 0, 0},
    };
    const int writesBefore = opsOf(SimK7Ecu::MemoryOp::WRITE);
    const int storesBefore = opsOf(SimK7Ecu::MemoryOp::STORE);
    long toldWrites = 0, toldStores = 0;
    wxString lastFile;
    std::vector<Off> lastChanged;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        chosen = temp.file("work/saved.quorcfg");
        menu(MENU_ID_SAVE_QUORCFG);
        ASSERT_TRUE(wxFileName::FileExists(chosen)) << "Save Config file wrote nothing";
        lastChanged.clear();
        lastFile = temp.write("work/slow.quorcfg", offBy(TempDir::read(chosen), row.bytes, lastChanged));
        chosen = lastFile;
        ASSERT_EQ(size_t(row.bytes), lastChanged.size());
        ecu.faults().pauseMs = row.stillMs;
        if (row.stillAfterWrites > 0)
            ecu.faults().pauseAtWrites = ecu.writesApplied() + row.stillAfterWrites;
        promptAnswer = ConnectedConfigAnswer::Upload;
        const wxString said = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
        ecu.faults().pauseAtWrites = -1;
        ASSERT_FALSE(said.empty());
        const int writes = opsOf(SimK7Ecu::MemoryOp::WRITE) - writesBefore;
        const int stores = opsOf(SimK7Ecu::MemoryOp::STORE) - storesBefore;
        if (said.StartsWith("Verify config was successful!"))
        {
            // The real outcome: the ECU holds the file in its RAM and its flash, and took what the box says,
            // after all that the boxes before said it took.
            const int at = said.Find(" value byte(s) written.");
            ASSERT_NE(wxNOT_FOUND, at) << said;
            long first = 0;
            ASSERT_TRUE(said.Left(size_t(at)).AfterLast('\n').ToLong(&first)) << said;
            long again = 0;
            const int againAt = said.Find(" of them written again after the read-back.");
            if (againAt != wxNOT_FOUND)
                ASSERT_TRUE(said.Left(size_t(againAt)).AfterLast('\n').ToLong(&again)) << said;
            toldWrites += first + again;
            toldStores += 2 * (again > 0 ? 2 : 1);
            for (const Off& off : lastChanged)
            {
                const size_t page = ecuPageOf(off.page);
                EXPECT_EQ(off.value, ecu.pageRam(page)[size_t(off.offset)])
                    << "page " << off.page << "[" << off.offset << "]";
                EXPECT_EQ(off.value, ecu.pageFlash(page)[size_t(off.offset)])
                    << "page " << off.page << "[" << off.offset << "]";
            }
            EXPECT_EQ(toldWrites, writes) << "the ECU took other writes than the boxes said:\n" << said;
            EXPECT_EQ(toldStores, stores) << "the ECU carried out other stores than the boxes said:\n"
                                          << said;
            continue;
        }
        // Told ended: the box says how much the ECU took, and that nothing more goes.
        EXPECT_TRUE(said.Contains(" value byte(s) did not end.")) << said;
        long took = said.Contains("The ECU took none")   ? 0
                    : said.Contains("The ECU took all ") ? numberAfter(said, "The ECU took all ")
                                                         : numberAfter(said, "The ECU took ");
        ASSERT_GE(took, 0) << "the box does not say what the ECU took:\n" << said;
        wxRegEx storesSaid(" ([0-9]+) of the [0-9]+ store\\(s\\) after them");
        long storesTook = 0;
        if (storesSaid.Matches(said))
            storesSaid.GetMatch(said, 1).ToLong(&storesTook);
        toldWrites += took;
        toldStores += storesTook;
        // The box comes once the ECU took what it says, but for the one request that may still be on the
        // line; nothing behind it goes.
        EXPECT_LE(writes, toldWrites) << "the ECU took more than the box said:\n" << said;
        EXPECT_GE(writes + 1, toldWrites) << "the box counts writes the ECU had not taken:\n" << said;
        EXPECT_GE(stores + 1, toldStores) << "the box counts stores the ECU had not carried out:\n" << said;
    }
    // A verify reads every page after all that went before it on the line: by then the ECU has taken what
    // the boxes said, and nothing more.
    front.chosen = lastFile;
    const wxString verified = verifyBoxAfter(idMenuConfigVerify);
    EXPECT_FALSE(verified.empty());
    EXPECT_EQ(toldWrites, opsOf(SimK7Ecu::MemoryOp::WRITE) - writesBefore)
        << "the ECU took other writes than the boxes said";
    EXPECT_EQ(toldStores, opsOf(SimK7Ecu::MemoryOp::STORE) - storesBefore)
        << "the ECU carried out other stores than the boxes said";
}

// An upload ended by the link's loss (the cable pulled, the ECU deaf or standing still past the link's own
// wait for an answer) in its writes before any store, once its stores were sent and answered, during the
// read-back, and in the pass that writes again what the read-back found otherwise, after the first pass's
// stores: the box says what the link's own counts show of the whole upload, checked against the ECU's: the
// writes the ECU took (and the one it may have taken unanswered), whether its stores went out and burnt, and
// the rest the link dropped unsent; a box that says "burnt" comes only after a store the ECU carried out. It
// tells each of these once. Once the same ECU is back nothing more of the upload reaches it.
class UnburntLostUploadOnline : public UnburntSlowUploadOnline
{
protected:
    // The link's loss ends these uploads, not the stage's limit.
    UnburntLostUploadOnline() { FirmwareConfigManager::setDefaultStageTimeout(0); }

    /// The number the pattern's first group matches in `text`, 0 when it does not match.
    static long matched(const wxString& text, const wxString& pattern)
    {
        wxRegEx re(pattern);
        long number = 0;
        if (re.IsValid() && re.Matches(text))
            re.GetMatch(text, 1).ToLong(&number);
        return number;
    }
};

TEST_P(UnburntLostUploadOnline, TheBoxAfterALostLinkSaysWhatTheEcuTookStoredAndBurnt)
{
    ASSERT_NE(startAndWait(), nullptr);
    enum Loss
    {
        PULL_AT_WRITE,     ///< the cable comes out as the ECU takes a write, before its answer leaves
        DEAF_AFTER_WRITE,  ///< the ECU answers a write and then hears nothing more
        STILL_IN_READBACK, ///< the ECU stands still in the read-back after the stores
        PULL_IN_READBACK,  ///< the cable comes out in the read-back after the stores
        PULL_WRITING_AGAIN ///< the cable comes out as the ECU takes a write of the second pass
    };
    struct Row
    {
        const char* what;
        Loss loss;
        int bytes;
        /// The write (PULL_AT_WRITE, DEAF_AFTER_WRITE; of the second pass for PULL_WRITING_AGAIN) or the
        /// read-back's page read it happens at.
        int at;
        /// Of the file's bytes, the first ones the ECU answers and does not apply in the first pass, so that
        /// the read-back finds them otherwise and the second pass writes them again (0: none).
        int dropped = 0;
    };
    const Row rows[] = {
        {"a pull in the writes, before any store", PULL_AT_WRITE, 60, 40},
        {"an ECU deaf in the writes, before any store", DEAF_AFTER_WRITE, 60, 25},
        {"an ECU still in the read-back after the stores", STILL_IN_READBACK, 30, 2},
        {"a pull in the read-back after the stores", PULL_IN_READBACK, 30, 1},
        {"a pull in the second pass's writes, after the first pass's stores", PULL_WRITING_AGAIN, 30, 3, 8},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(
            runEventLoopUntil([&] { return st->m_online && frame->GetController()->isK7Online(); }, 90000))
            << "not online before the upload";
        chosen = temp.file("work/saved.quorcfg");
        menu(MENU_ID_SAVE_QUORCFG);
        ASSERT_TRUE(wxFileName::FileExists(chosen)) << "Save Config file wrote nothing";
        std::vector<Off> changed;
        chosen = temp.write("work/lost.quorcfg", offBy(TempDir::read(chosen), row.bytes, changed));
        const int writesBefore = opsOf(SimK7Ecu::MemoryOp::WRITE);
        const int storesBefore = opsOf(SimK7Ecu::MemoryOp::STORE);
        const int readsBefore = ecu.pageReads();
        const unsigned line = ecu.connection();
        if (row.dropped > 0)
        {
            // One run of bytes of one page line, each dropped once: the second pass writes them again.
            ASSERT_GE(changed.size(), size_t(row.dropped));
            for (int i = 1; i < row.dropped; ++i)
                ASSERT_TRUE(changed[size_t(i)].page == changed[0].page &&
                            changed[size_t(i)].offset == changed[0].offset + i);
            ecu.faults().dropWritePage = static_cast<int>(ecuPageOf(changed[0].page));
            ecu.faults().dropWriteOffset = changed[0].offset;
            ecu.faults().dropWriteBytes = row.dropped;
            ecu.faults().dropWrites = row.dropped;
        }
        if (row.loss == PULL_AT_WRITE)
            ecu.faults().pullAtWrites = ecu.writesApplied() + row.at;
        else if (row.loss == PULL_WRITING_AGAIN)
            ecu.faults().pullAtWrites = ecu.writesApplied() + row.bytes + row.at;
        else if (row.loss == DEAF_AFTER_WRITE)
            ecu.faults().deafAfterWrites = ecu.writesApplied() + row.at;
        else if (row.loss == STILL_IN_READBACK)
        {
            ecu.faults().pauseMs = 0;
            ecu.faults().pauseAtPageReads = readsBefore + row.at;
        }
        promptAnswer = ConnectedConfigAnswer::Upload;
        const size_t from = front.texts.size();
        frame->CallAfter([this] { menu(MENU_ID_OPEN_QUORCFG); });
        if (row.loss == PULL_IN_READBACK)
        {
            ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageReads() >= readsBefore + row.at; }, 90000))
                << "no read-back";
            ecu.pullCable();
        }
        const wxString said = uploadCutBox(from);
        ASSERT_FALSE(said.empty()) << (front.texts.size() > from ? front.texts.back() : wxString("no box"));
        const int writes = opsOf(SimK7Ecu::MemoryOp::WRITE) - writesBefore;
        const int stores = opsOf(SimK7Ecu::MemoryOp::STORE) - storesBefore;
        const bool readBack = row.loss == STILL_IN_READBACK || row.loss == PULL_IN_READBACK;
        const bool again = row.dropped > 0;
        if (readBack || again)
            ASSERT_GT(stores, 0) << "the link went before the stores";
        else
            ASSERT_EQ(0, stores) << "the link went after the stores";

        // The box's counts, as its words give them: of the whole upload, then, of one cut in its second
        // pass, of the bytes written again.
        const long total = numberAfter(said, "The upload of ");
        const long took = said.Contains("The ECU took none")   ? 0
                          : said.Contains("The ECU took all ") ? numberAfter(said, "The ECU took all ")
                                                               : numberAfter(said, "The ECU took ");
        ASSERT_GE(took, 0) << "the box does not say what the ECU took:\n" << said;
        const int againAt = said.Find("Its read-back found ");
        ASSERT_EQ(again, againAt != wxNOT_FOUND) << said;
        const wxString cut = again ? said.Mid(size_t(againAt)) : said;
        const long writtenAgain = again ? numberAfter(said, "Its read-back found ") : 0;
        wxRegEx tookAgainSaid("Of those the ECU took (none|all [0-9]+|[0-9]+)");
        ASSERT_EQ(again, tookAgainSaid.Matches(cut)) << "the box does not say what the ECU took again:\n"
                                                     << said;
        long tookAgain = 0;
        if (again)
            tookAgainSaid.GetMatch(cut, 1).AfterLast(' ').ToLong(&tookAgain);
        const long open = matched(cut, " ([0-9]+) more went out as the link went and the ECU did not answer");
        const long unsent = matched(cut, "The other ([0-9]+) were not sent");
        const long storesTook =
            matched(said, " ([0-9]+) of the [0-9]+ store\\(s\\) after them, which burn its "
                          "RAM into its flash: what it took is burnt");
        const long storesOpen =
            matched(said, "; ([0-9]+) of the [0-9]+ store\\(s\\) after them, which burn its "
                          "RAM into its flash, went out as the link went");
        // The pass the link cut: all of it, or the bytes written again after the first pass's whole.
        const long passBytes = again ? writtenAgain : total;
        const long passTook = again ? tookAgain : took;
        const long before = again ? total : 0;
        if (again)
            EXPECT_EQ(row.dropped, writtenAgain) << said;
        EXPECT_EQ(passBytes, passTook + open + unsent) << said;
        // The ECU took what the box says it took, and of what it may have taken unanswered at most that.
        EXPECT_LE(before + passTook, writes) << "the box counts writes the ECU did not take:\n" << said;
        EXPECT_LE(writes, before + passTook + open) << "the ECU took more than the box says:\n" << said;
        EXPECT_LE(storesTook, stores) << "the box counts stores the ECU did not carry out:\n" << said;
        EXPECT_LE(stores, storesTook + storesOpen) << "the ECU stored more than the box says:\n" << said;
        EXPECT_EQ(stores > 0 && storesOpen == 0, storesTook > 0) << said;
        // Burnt only after a store the ECU carried out; otherwise the RAM alone holds what it took.
        EXPECT_EQ(storesTook > 0, said.Contains("what it took is burnt into its flash")) << said;
        if (stores == 0 && storesOpen == 0)
            EXPECT_TRUE(said.Contains("no store or burn was sent")) << said;
        if (readBack || again)
            EXPECT_EQ(total, took) << "the stores went after every write:\n" << said;
        if (again)
            EXPECT_TRUE(cut.Contains("no store or burn was sent after them")) << said;

        // Each thing is told once. After the link's loss the program offers what differs once the ECU is
        // back: that is its keeping of the upload's bytes as changes not sent, not told a second time.
        std::set<wxString> sentences;
        for (const wxString& sentence : wxSplit(said, '.', 0))
        {
            const wxString words = wxString(sentence).Trim(false).Trim();
            if (!words.empty())
                EXPECT_TRUE(sentences.insert(words).second) << "told twice: \"" << words << "\"\n" << said;
        }
        EXPECT_TRUE(said.Contains("When the ECU is back, the program shows what differs")) << said;
        EXPECT_FALSE(said.Contains("The program keeps them as changes not sent to the ECU.")) << said;

        // The same ECU back: nothing more of the upload reaches it.
        ecu.faults().dropWrites = 0;
        if (row.loss == STILL_IN_READBACK)
            ecu.faults().paused = false;
        else if (row.loss == DEAF_AFTER_WRITE)
            ecu.faults().deafAfterWrites = -1;
        else
            ASSERT_EQ(line + 1, ecu.connection()) << "the cable was not pulled";
        ASSERT_TRUE(onlineAgain(row.loss != STILL_IN_READBACK && row.loss != DEAF_AFTER_WRITE));
        EXPECT_EQ(writes, opsOf(SimK7Ecu::MemoryOp::WRITE) - writesBefore) << "written after the box";
        EXPECT_EQ(stores, opsOf(SimK7Ecu::MemoryOp::STORE) - storesBefore) << "stored after the box";
    }
}

// A window's burn given as the link goes: the cable pulled as the ECU takes the write the burn follows
// (the burn still waits for the line), with the same ECU or another one plugged back, or the ECU deaf from
// that write on (the burn goes out and nothing confirms it). The members are the VE Table window's Burn
// button and the TPS Calibration window's Burn (its value sent, then burnt), on the trigger-frame link
// (1.2.23) and on the MegaTune side (1.1.90, whose description has no TPS Calibration values). A box says
// the burn was not confirmed, and says it may not be burnt where the ECU did burn; no ECU, the same one back
// or another, gets the burn afterwards; and the program counts as unburnt what the ECU holds unburnt.
class UnburntBurnLostOnline : public UnburntOnline
{
protected:
    /// The text field of `symbol` below `window`, depth first.
    static STViewerTextCtrl* fieldOf(wxWindow* window, const wxString& symbol)
    {
        for (wxWindow* child : window->GetChildren())
        {
            if (auto* field = dynamic_cast<STViewerTextCtrl*>(child);
                field && field->getSymbol().getName() == symbol)
                return field;
            if (STViewerTextCtrl* deeper = fieldOf(child, symbol))
                return deeper;
        }
        return nullptr;
    }
};

TEST_P(UnburntBurnLostOnline, ABurnTheLinkLostIsToldNotSentAgainAndCountedUnburnt)
{
    enum Member
    {
        VE_TABLE_BURN,
        TPS_CALIBRATION_BURN
    };
    enum Loss
    {
        PULL_SAME,    ///< the cable comes out at the write, the same ECU is plugged back
        PULL_ANOTHER, ///< the cable comes out at the write, another ECU is plugged back
        DEAF,         ///< the ECU hears nothing from the write on, then hears again
        PULL_AT_BURN  ///< the cable comes out as the ECU burns, before it can tell so; the same ECU back
    };
    struct Row
    {
        const char* what;
        Member member;
        Loss loss;
    };
    const Row rows[] = {
        {"VE Table's Burn, cable pulled, same ECU back", VE_TABLE_BURN, PULL_SAME},
        {"VE Table's Burn, cable pulled, another ECU back", VE_TABLE_BURN, PULL_ANOTHER},
        {"VE Table's Burn, ECU deaf", VE_TABLE_BURN, DEAF},
        {"VE Table's Burn, cable pulled as the ECU burns", VE_TABLE_BURN, PULL_AT_BURN},
        {"TPS Calibration's Burn, cable pulled, same ECU back", TPS_CALIBRATION_BURN, PULL_SAME},
        {"TPS Calibration's Burn, cable pulled, another ECU back", TPS_CALIBRATION_BURN, PULL_ANOTHER},
        {"TPS Calibration's Burn, ECU deaf", TPS_CALIBRATION_BURN, DEAF},
        {"TPS Calibration's Burn, cable pulled as the ECU burns", TPS_CALIBRATION_BURN, PULL_AT_BURN},
    };
    ASSERT_NE(startAndWait(), nullptr);
    const bool hasTps = MTConfigHelper::getMTConfigData() &&
                        MTConfigHelper::getMTConfigData()->getSymbol("tps_high") != nullptr;
    int other = 0;
    for (const Row& row : rows)
    {
        if (row.member == TPS_CALIBRATION_BURN && !hasTps)
            continue;
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(
            runEventLoopUntil([&] { return st->m_online && frame->GetController()->isK7Online(); }, 90000))
            << "not online before the burn";
        ASSERT_TRUE(burn()) << "the burn before the row";

        // The window, with one value changed in it.
        std::function<void()> pressBurn;
        wxFrame* calibration = nullptr;
        if (row.member == VE_TABLE_BURN)
        {
            QUORTableEditor* veGrid = openVeTable();
            ASSERT_NE(veGrid, nullptr) << "no VE Table window";
            // The user types into the first cell (the table's lowest row).
            const int lowest = veGrid->GetNumberRows() - 1;
            const double shown = veGrid->GetCellValue(lowest, 0);
            veGrid->SetCellValue(lowest, 0, shown > 100 ? shown - 3 : shown + 3);
            pressBurn = [this] { pressVeButton(StaticControlPanel::BURN); };
        }
        else
        {
            menu(idMenuTPSCalibration);
            for (wxWindow* child : frame->GetChildren())
                if (auto* found = dynamic_cast<GaugeCarrierAdvFrame*>(child); found && found->IsShown())
                    calibration = found;
            ASSERT_NE(calibration, nullptr) << "no TPS Calibration window";
            STViewerTextCtrl* field = nullptr;
            ASSERT_TRUE(runEventLoopUntil(
                [&] {
                    field = fieldOf(calibration, "tps_high");
                    return field && !field->GetValue().empty();
                },
                10000));
            long value = 0;
            ASSERT_TRUE(field->GetValue().ToLong(&value)) << field->GetValue();
            field->SetValue(wxString::Format("%ld", value > 200 ? value - 7 : value + 7));
            pressBurn = [calibration, field] {
                // The typed value is taken as the user leaves the field for the button.
                wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
                leave.SetEventObject(field);
                field->GetEventHandler()->ProcessEvent(leave);
                wxWindow* button = calibration->FindWindow(StaticControlPanel::BURN);
                ASSERT_NE(button, nullptr);
                wxCommandEvent click(wxEVT_BUTTON, button->GetId());
                click.SetEventObject(button);
                button->GetEventHandler()->ProcessEvent(click);
            };
        }

        const int burnsBefore = ecu.burns();
        const unsigned line = ecu.connection();
        const size_t boxesBefore = boxTexts.size();
        if (row.loss == DEAF)
            ecu.faults().deafAfterWrites = ecu.writesApplied() + 1;
        else if (row.loss == PULL_AT_BURN)
            ecu.faults().pullAtBurns = ecu.burns() + 1;
        else
            ecu.faults().pullAtWrites = ecu.writesApplied() + 1;
        pressBurn();
        wxString said;
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                for (size_t i = boxesBefore; i < boxTexts.size() && said.empty(); ++i)
                    if (boxTexts[i].Contains("The link to the ECU was lost before") &&
                        boxTexts[i].Contains("burn"))
                        said = boxTexts[i];
                return !said.empty();
            },
            60000))
            << "no box tells the burn was not confirmed; lines " << line << " to " << ecu.connection()
            << ", burns " << burnsBefore << " to " << ecu.burns()
            << ", last box: " << (boxTexts.empty() ? wxString("none") : boxTexts.back());
        const int burnsAtLoss = ecu.burns();
        EXPECT_LE(burnsAtLoss, burnsBefore + 1);
        // The ECU burnt: the box may not say it did not.
        if (burnsAtLoss > burnsBefore)
            EXPECT_TRUE(said.Contains("may not be burnt")) << said;
        EXPECT_TRUE(said.Contains("not sent again")) << said;

        // The ECU back: nothing of the burn reaches it, nor another one.
        if (row.loss == DEAF)
            ecu.faults().deafAfterWrites = -1;
        else
        {
            ASSERT_TRUE(runEventLoopUntil([&] { return ecu.connection() == line + 1; }, 30000))
                << "the cable was not pulled";
            const std::string serial = wxString::Format("v1.1_u7781%02d", ++other).ToStdString();
            ASSERT_TRUE(row.loss == PULL_ANOTHER ? ecu.plugAnotherEcu(serial) : ecu.plugCable());
            const wxString port = temp.file("ecu");
            ASSERT_TRUE(::unlink(port.c_str()) == 0 && ::symlink(ecu.slavePath().c_str(), port.c_str()) == 0);
        }
        ASSERT_TRUE(
            runEventLoopUntil([&] { return st->m_online && frame->GetController()->isK7Online(); }, 90000))
            << "not online again";
        runEventLoopFor(2000);
        EXPECT_EQ(burnsAtLoss, ecu.burns()) << "the burn was sent after the box";
        // What the ECU may have burnt unconfirmed stays unburnt for the program; what it did not burn is.
        if (burnsAtLoss > burnsBefore)
            EXPECT_GE(frame->UnburntByteCount(), ecu.unburntBytes());
        else
            EXPECT_TRUE(
                runEventLoopUntil([&] { return ecu.unburntBytes() == frame->UnburntByteCount(); }, 30000))
                << "the program's unburnt bytes are not the ECU's: " << frame->UnburntByteCount()
                << " against " << ecu.unburntBytes();
        if (calibration)
            calibration->Destroy();
        // The program may have built its windows anew for the ECU back.
        if (shownTableFrame("veTable") != veDialog)
            veDialog = nullptr;
        closeVeTable();
    }
}

const UnburntFirmware BurstFirmwares[] = {
    {userplaced::Version, 0, userplaced::VePage, userplaced::VeOffset, UnburntFirmware::USER_PLACED,
     "UserPlaced1189At19200", 19200},
    {userplaced::Version, 0, userplaced::VePage, userplaced::VeOffset, UnburntFirmware::USER_PLACED,
     "UserPlaced1189At115200", 115200},
};

// The cable pulled while an MSQ file opened online is uploaded, after its first write reached the ECU: the
// box says the upload did not end and that the rest waits, nothing is sent after the replug until the
// question of the changed configuration is answered, and "Write changes" then writes what waited; every
// byte written is unburnt. On the MegaTune side, whose writes go out one by one (firmwares 1.1.90, 1.1.89),
// and on the trigger-frame link (1.2.23), whose pages come back while the link is still offline and whose
// write in flight at the pull is not resent by itself.
class UnburntPullOnline : public UnburntOnline
{
};

TEST_P(UnburntPullOnline, APullDuringAnMsqUploadTellsWhatWaitsAndOffersItAfterTheReplug)
{
    std::vector<ConfigChanges> asked;
    int writesWhenAsked = -1;
    DeviceEventServices services = DeviceEventServices::get();
    services.differentConfig = [&](wxWindow*, const ConfigChanges& changes) {
        asked.push_back(changes);
        writesWhenAsked = ecu.writesApplied();
        return DifferentConfigAnswer::WriteEdits;
    };
    DeviceEventServices::Scope scope(services);
    ASSERT_NE(startAndWait(), nullptr);
    // Cells apart from each other, so that each goes out in a write of its own.
    constexpr int Cells = 10;
    constexpr int Apart = 17;
    std::vector<int> burnt;
    ASSERT_NO_FATAL_FAILURE(chooseMsqTwoAbove(Cells, Apart, burnt));

    promptAnswer = ConnectedConfigAnswer::Upload;
    const int writes = ecu.writesApplied();
    ecu.faults().freezeAtWrites = writes + 1;
    ecu.faults().deafAfterWrites = writes + 1;
    const size_t before = front.texts.size();
    frame->CallAfter([this] { menu(MENU_ID_OPEN_QUORCFG); });
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.faults().frozen.load(); }, 60000)) << "no write reached";
    ecu.pullCable();
    const int reached = ecu.writesApplied();
    EXPECT_EQ(writes + 1, reached) << "the ECU took more than the first write";
    const wxString said = uploadCutBox(before);
    ASSERT_FALSE(said.empty()) << (front.texts.size() > before ? front.texts.back() : wxString("no box"));
    EXPECT_FALSE(said.Contains("successful")) << said;
    EXPECT_TRUE(said.Contains("When the ECU is back, the program shows what differs from the file")) << said;
    EXPECT_FALSE(said.Contains("Burnt into")) << said;

    // Back: nothing more went out before the question, which names the VE table.
    ecu.faults().freezeAtWrites = -1;
    ecu.faults().deafAfterWrites = -1;
    ecu.faults().frozen = false;
    ASSERT_TRUE(ecu.plugCable());
    const wxString port = temp.file("ecu");
    ASSERT_TRUE(::unlink(port.c_str()) == 0 && ::symlink(ecu.slavePath().c_str(), port.c_str()) == 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return !asked.empty(); }, 90000)) << "no question after the replug";
    EXPECT_EQ(reached, writesWhenAsked) << "waiting writes went out without a question";
    EXPECT_EQ(wxArrayString(1, "veTable"), asked[0].userTables);
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (int cell = 0; cell < Cells; ++cell)
                if (veRam(cell * Apart) != burnt[size_t(cell)] + 2)
                    return false;
            return st->getUnconfirmedWrites().empty();
        },
        60000))
        << "the answer did not write what waited";
    EXPECT_EQ(size_t(Cells), frame->UnburntByteCount());
    for (int cell = 0; cell < Cells; ++cell)
        EXPECT_EQ(burnt[size_t(cell)], veFlash(cell * Apart)) << cell * Apart;
}

// A Config upload of a file that changes VE cells, cut by a pull after its 1st, 40th and last but one write,
// on the trigger-frame link of an ECU whose table stores burn its RAM into the flash (as 1.2.23 does); the
// same ECU plugged back, and another one. Before the user answers the question of what differs, nothing is
// written, burnt or stored on the new connection (another ECU is asked nothing and gets nothing of the
// upload, and the window names the changes that are not written to it); then the program's count of unburnt
// bytes, the exit question's, is the ECU's own: its RAM bytes that its flash does not hold. The first bytes
// the new line brings are the detection probe's, with nothing of the cut upload in front of them.
class UnburntCutUploadOnline : public UnburntOnline
{
protected:
    /// The saved configuration `text` with the first `count` VE cells one higher.
    std::string veCellsUp(const std::string& text, int count) const
    {
        const std::string head = "page" + std::to_string(GetParam().vePage) + "[";
        std::istringstream in(text);
        std::string result;
        for (std::string line; std::getline(in, line); result += line + "\n")
        {
            if (line.compare(0, head.size(), head) != 0)
                continue;
            const size_t close = line.find(']');
            int offset =
                static_cast<int>(std::stoul(line.substr(head.size(), close - head.size()), nullptr, 16));
            std::istringstream bytes(line.substr(close + 2));
            std::string rewritten = line.substr(0, close + 2);
            bool first = true;
            for (std::string byte; bytes >> byte; ++offset, first = false)
            {
                unsigned value = static_cast<unsigned>(std::stoul(byte, nullptr, 16));
                if (offset >= GetParam().veOffset && offset < GetParam().veOffset + count)
                    value = (value + 1) & 0xFF;
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02X", value);
                rewritten += (first ? "" : " ") + std::string(hex);
            }
            line = rewritten;
        }
        return result;
    }

    /// The saved configuration `text` with byte `offset` of page 30's row (`eeprom_area`) set to `value`;
    /// empty when it has no such row.
    static std::string withEepromByte(const std::string& text, int offset, int value)
    {
        const std::string head = "eeprom_area[0]=";
        std::istringstream in(text);
        std::string result;
        bool found = false;
        for (std::string line; std::getline(in, line); result += line + "\n")
        {
            if (found || line.compare(0, head.size(), head) != 0)
                continue;
            std::istringstream bytes(line.substr(head.size()));
            std::string rewritten = head;
            int at = 0;
            for (std::string byte; bytes >> byte; ++at)
            {
                if (at == offset)
                {
                    char hex[4];
                    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(value) & 0xFF);
                    byte = hex;
                    found = true;
                }
                rewritten += (at ? " " : "") + byte;
            }
            line = rewritten;
        }
        return found ? result : std::string();
    }

    /// The ECU's writes, burns and stores on connection `connection`, among `ops`, as text ("" for none).
    static std::string changesOn(const std::vector<SimK7Ecu::MemoryOp>& ops, unsigned connection)
    {
        std::string said;
        for (const SimK7Ecu::MemoryOp& op : ops)
            if (op.connection == connection && op.kind != SimK7Ecu::MemoryOp::LOAD)
                said += (op.kind == SimK7Ecu::MemoryOp::WRITE  ? std::string("write ")
                         : op.kind == SimK7Ecu::MemoryOp::BURN ? std::string("burn ")
                                                               : "store " + std::to_string(op.code) + " ");
        return said;
    }
    /// "" once the ECU's first bytes on connection `connection` are the detection probe's; else what came
    /// first, in hex, or that nothing came within the bound.
    std::string whatCameBeforeTheProbeOn(unsigned connection)
    {
        static const std::vector<unsigned char> probe = {0x53, 0x6D, 0x78, 0x63, 0x2E, 0xFF, 0x7E};
        if (!runEventLoopUntil([&] { return ecu.receivedOn(connection).size() >= probe.size(); }, 90000))
            return "nothing came on the line";
        const std::vector<unsigned char> first = ecu.receivedOn(connection);
        if (std::equal(probe.begin(), probe.end(), first.begin()))
            return "";
        std::string said;
        for (size_t i = 0; i < first.size() && i < 16; ++i)
            said += wxString::Format("%02x ", first[i]).ToStdString();
        return said;
    }

    /// Answers the "Changed by you…" question with "write my edits" while it lives, and keeps how often it
    /// was asked and what the ECU had taken when it last was.
    struct WriteEditsWhenAsked
    {
        explicit WriteEditsWhenAsked(SimK7Ecu& ecu) : scope(answering(ecu, *this)) {}

        std::vector<SimK7Ecu::MemoryOp> opsWhenAsked;
        int asked = 0;

    private:
        static DeviceEventServices answering(SimK7Ecu& ecu, WriteEditsWhenAsked& self)
        {
            DeviceEventServices services = DeviceEventServices::get();
            services.differentConfig = [&ecu, &self](wxWindow*, const ConfigChanges&) {
                self.opsWhenAsked = ecu.memoryOps();
                ++self.asked;
                return DifferentConfigAnswer::WriteEdits;
            };
            return services;
        }
        DeviceEventServices::Scope scope;
    };
};

TEST_P(UnburntCutUploadOnline, ACutUploadSendsNothingBeforeTheAnswerAndCountsWhatTheEcuHolds)
{
    constexpr int Changed = 60;
    struct Case
    {
        int cut; ///< the writes the ECU takes before the pull
        bool another;
    };
    const Case cases[] = {{1, false}, {40, false}, {Changed - 1, false},
                          {1, true},  {40, true},  {Changed - 1, true}};
    WriteEditsWhenAsked question(ecu);
    ecu.setStoresBurn(true);
    ASSERT_NE(startAndWait(), nullptr);
    int other = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "cut after " << c.cut << " write(s), "
                                        << (c.another ? "another ECU" : "the same ECU") << " back");
        ASSERT_TRUE(burn());
        chosen = temp.file("work/saved.quorcfg");
        menu(MENU_ID_SAVE_QUORCFG);
        ASSERT_TRUE(wxFileName::FileExists(chosen)) << "Save Config file wrote nothing";
        chosen = temp.write("work/cut.quorcfg", veCellsUp(TempDir::read(chosen), Changed));
        std::vector<int> saved;
        for (int cell = 0; cell < Changed; ++cell)
            saved.push_back(veRam(cell));

        promptAnswer = ConnectedConfigAnswer::Upload;
        const int askedBefore = question.asked;
        const size_t boxesBefore = boxTexts.size(), frontBefore = front.texts.size();
        const unsigned cut = ecu.connection();
        const size_t opsBefore = ecu.memoryOps().size();
        ecu.faults().pullAtWrites = ecu.writesApplied() + c.cut;
        frame->CallAfter([this] { menu(MENU_ID_OPEN_QUORCFG); });
        const wxString said = uploadCutBox(frontBefore);
        ASSERT_FALSE(said.empty()) << (front.texts.size() > frontBefore ? front.texts.back()
                                                                        : wxString("no box"));
        ASSERT_EQ(cut + 1, ecu.connection()) << "the cable was not pulled";
        const std::vector<SimK7Ecu::MemoryOp> taken = ecu.memoryOps();
        EXPECT_EQ(c.cut, std::count_if(taken.begin() + long(opsBefore), taken.end(),
                                       [](const auto& op) { return op.kind == SimK7Ecu::MemoryOp::WRITE; }))
            << "the ECU did not take the upload's writes up to the pull";

        const wxString port = temp.file("ecu");
        const std::string serial = wxString::Format("v1.1_u7770%02d", ++other).ToStdString();
        ASSERT_TRUE(c.another ? ecu.plugAnotherEcu(serial) : ecu.plugCable());
        ASSERT_TRUE(::unlink(port.c_str()) == 0 && ::symlink(ecu.slavePath().c_str(), port.c_str()) == 0);
        // The program's first request on a new link is the detection probe; nothing of a write queued
        // for the line that went (a part of a frame either) is in front of it.
        EXPECT_EQ("", whatCameBeforeTheProbeOn(cut + 1)) << "the new line's first bytes are not the probe";
        if (c.another)
        {
            ASSERT_TRUE(runEventLoopUntil(
                [&] {
                    const FirmwareInfo* info = frame->GetController()->getFirmwareInfo();
                    return st->m_online && frame->GetController()->isK7Online() && info &&
                           (info->getSerialNumber() + info->getSerialNumberRaw()).Contains(serial.substr(6));
                },
                90000))
                << "not online with the other ECU";
            runEventLoopFor(2000);
            EXPECT_EQ(askedBefore, question.asked) << "another ECU was asked about the first one's upload";
            EXPECT_EQ("", changesOn(ecu.memoryOps(), cut + 1)) << "sent to another ECU";
            bool told = false;
            for (size_t i = boxesBefore; i < boxTexts.size(); ++i)
                told = told || (boxTexts[i].Contains("veTable") &&
                                boxTexts[i].StartsWith("Another ECU came on the line"));
            EXPECT_TRUE(told) << "the window does not name the changes the other ECU did not get";
        }
        else
        {
            ASSERT_TRUE(runEventLoopUntil([&] { return question.asked > askedBefore; }, 90000))
                << "no question after the replug";
            EXPECT_EQ("", changesOn(question.opsWhenAsked, cut + 1)) << "sent before the answer";
            EXPECT_TRUE(runEventLoopUntil(
                [&] {
                    for (int cell = 0; cell < Changed; ++cell)
                        if (veRam(cell) != ((saved[size_t(cell)] + 1) & 0xFF))
                            return false;
                    return st->getUnconfirmedWrites().empty();
                },
                60000))
                << "the answer did not write the file's cells";
        }
        runEventLoopFor(500);
        EXPECT_TRUE(runEventLoopUntil([&] { return ecu.unburntBytes() == frame->UnburntByteCount(); }, 30000))
            << "the program's unburnt bytes are not the ECU's: " << frame->UnburntByteCount() << " against "
            << ecu.unburntBytes();
        expectTheExitToCountTheEcusUnburntBytes();
        ASSERT_NE(frame, nullptr);
    }
}

// The same upload cut after its first write by a cable that comes out between the adapter and the ECU: the
// port stays open, the ECU falls silent and what the program sends meanwhile waits in its driver (an adapter
// that holds its output with the cable out). The link ends on the silence and a new detection starts on that
// port; once its probe waits in the driver the cable is back, with the same ECU and with another: the first
// bytes the ECU reads are the probe's, nothing of the cut upload's frames (their resends either) in front of
// them, and the program is online with that ECU again. The rest of the upload is not sent on the new link:
// the same ECU is asked about first (another is not asked), and the unburnt counts agree with the ECU's.
TEST_P(UnburntCutUploadOnline, ACutWithThePortKeptPutsNothingOfTheUploadInFrontOfTheProbeNorAfterIt)
{
    constexpr int Changed = 60;
    WriteEditsWhenAsked question(ecu);
    ecu.setStoresBurn(true);
    ASSERT_NE(startAndWait(), nullptr);
    int other = 0;
    for (const bool another : {false, true})
    {
        SCOPED_TRACE(another ? "another ECU back" : "the same ECU back");
        ASSERT_TRUE(
            runEventLoopUntil([&] { return st->m_online && frame->GetController()->isK7Online(); }, 90000))
            << "not online before the upload";
        ASSERT_TRUE(burn());
        chosen = temp.file("work/saved.quorcfg");
        menu(MENU_ID_SAVE_QUORCFG);
        ASSERT_TRUE(wxFileName::FileExists(chosen)) << "Save Config file wrote nothing";
        chosen = temp.write("work/cut.quorcfg", veCellsUp(TempDir::read(chosen), Changed));

        promptAnswer = ConnectedConfigAnswer::Upload;
        const size_t frontBefore = front.texts.size();
        const int askedBefore = question.asked;
        const unsigned cut = ecu.connection();
        ecu.faults().holdLineAtWrites = ecu.writesApplied() + 1;
        frame->CallAfter([this] { menu(MENU_ID_OPEN_QUORCFG); });
        const wxString said = uploadCutBox(frontBefore);
        ASSERT_FALSE(said.empty()) << (front.texts.size() > frontBefore ? front.texts.back()
                                                                        : wxString("no box"));
        ASSERT_TRUE(ecu.lineHeld()) << "the cable was not taken out";
        // The new link's first request has been made (it waits in the driver with whatever else is there).
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.heldBytes() > 0; }, 90000))
            << "the program sent nothing on the port after the link ended";

        const std::string serial = wxString::Format("v1.1_u7771%02d", ++other).ToStdString();
        if (another)
            ecu.resumeLineWithAnotherEcu(serial);
        else
            ecu.resumeLine();
        ASSERT_EQ(cut + 1, ecu.connection());
        EXPECT_EQ("", whatCameBeforeTheProbeOn(cut + 1))
            << "the first bytes after the cable was back are not the probe";
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                const FirmwareInfo* info = frame->GetController()->getFirmwareInfo();
                return st->m_online && frame->GetController()->isK7Online() && info &&
                       (!another ||
                        (info->getSerialNumber() + info->getSerialNumberRaw()).Contains(serial.substr(6)));
            },
            90000))
            << "not online with the ECU after the cable was back";
        if (another)
        {
            runEventLoopFor(2000);
            EXPECT_EQ(askedBefore, question.asked) << "another ECU was asked about the first one's upload";
            EXPECT_EQ("", changesOn(ecu.memoryOps(), cut + 1)) << "sent to another ECU";
        }
        else
        {
            // The rest of the upload waits for the user's answer, as after a pull.
            ASSERT_TRUE(runEventLoopUntil([&] { return question.asked > askedBefore; }, 90000))
                << "no question after the cable was back: " << changesOn(ecu.memoryOps(), cut + 1);
            EXPECT_EQ("", changesOn(question.opsWhenAsked, cut + 1)) << "written before the question";
        }
        EXPECT_TRUE(runEventLoopUntil([&] { return ecu.unburntBytes() == frame->UnburntByteCount(); }, 30000))
            << "the program's unburnt bytes are not the ECU's: " << frame->UnburntByteCount() << " against "
            << ecu.unburntBytes();
        ASSERT_NE(frame, nullptr);
    }
}

// A VE edit made while the cable is out, then another ECU plugged in: the edit is not written to it, the
// window shows that ECU's value, and a box tells which change of the user's was dropped and why.
TEST_P(UnburntCutUploadOnline, AnEditAnotherEcuDoesNotGetIsNamedInTheWindow)
{
    ASSERT_NE(startAndWait(), nullptr);
    Symbol* ve = veTable();
    ASSERT_NE(ve, nullptr);
    constexpr int Cell = 21;
    ASSERT_TRUE(burn());
    const int burnt = veRam(Cell);
    ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return !st->m_online; }, 30000)) << "the pull went unseen";
    const size_t boxesBefore = boxTexts.size();
    const int writes = ecu.writesApplied();
    st->editData(*ve, Cell / UnburntVeCols, Cell % UnburntVeCols, burnt + 5);
    ASSERT_TRUE(ecu.plugAnotherEcu("v1.1_u777031"));
    const wxString port = temp.file("ecu");
    ASSERT_TRUE(::unlink(port.c_str()) == 0 && ::symlink(ecu.slavePath().c_str(), port.c_str()) == 0);
    wxString told;
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            for (size_t i = boxesBefore; i < boxTexts.size() && told.empty(); ++i)
                if (boxTexts[i].StartsWith("Another ECU came on the line"))
                    told = boxTexts[i];
            return !told.empty();
        },
        90000))
        << "no box names the dropped change";
    EXPECT_TRUE(told.Contains("(serial number v1.1_u777031)")) << told;
    EXPECT_TRUE(told.Contains("\n    veTable\n")) << told;
    EXPECT_TRUE(told.Contains("nothing made for one ECU is written to another")) << told;
    ASSERT_TRUE(
        runEventLoopUntil([&] { return st->m_online && frame->GetController()->isK7Online(); }, 60000));
    runEventLoopFor(1000);
    EXPECT_EQ(writes, ecu.writesApplied()) << "the other ECU got the first one's edit";
    EXPECT_EQ(burnt, st->m_model->getRawData(GetParam().vePage, GetParam().veOffset + Cell))
        << "the window does not show the other ECU's value";
}

// A Config upload whose verify fails (the ECU keeps one cell of two from the file) on the trigger-frame link:
// the stores went out and were carried out before the verify, and they burn the ECU's RAM into its flash, so
// the box does not say that what was written is only in the RAM or might not be burnt: it names the tables
// the ECU burnt it as. The program's unburnt bytes are the ECU's own.
TEST_P(UnburntCutUploadOnline, AFailedVerifyAfterTheStoresSaysWhatTheEcuWasAskedToStore)
{
    ASSERT_NE(startAndWait(), nullptr);
    for (const int cell : {5, 9})
    {
        SCOPED_TRACE(testing::Message() << "the ECU keeps cell " << cell);
        ASSERT_TRUE(burn());
        const int kept = veRam(cell), taken = veRam(cell + 1);
        chosen = temp.file(wxString::Format("work/kept%d.quorcfg", cell));
        menu(MENU_ID_SAVE_QUORCFG);
        ASSERT_TRUE(wxFileName::FileExists(chosen)) << "Save Config file wrote nothing";
        ASSERT_TRUE(editCell(cell, (kept + 3) & 0xFF));
        ASSERT_TRUE(editCell(cell + 1, (taken + 3) & 0xFF));
        ASSERT_TRUE(burn());

        ecu.faults().dropWritePage = static_cast<int>(GetParam().veEcuPage);
        ecu.faults().dropWriteOffset = GetParam().veOffset + cell;
        ecu.faults().dropWrites = -1;
        promptAnswer = ConnectedConfigAnswer::Upload;
        const size_t opsBefore = ecu.memoryOps().size();
        const wxString failed = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
        ecu.faults().dropWrites = 0;
        ASSERT_TRUE(failed.StartsWith("Verify config failed!")) << failed;
        ASSERT_EQ(taken, veRam(cell + 1)) << "the ECU did not take the file's other cell";
        const std::vector<SimK7Ecu::MemoryOp> ops = ecu.memoryOps();
        ASSERT_TRUE(std::any_of(ops.begin() + long(opsBefore), ops.end(), [](const auto& op) {
            return op.kind == SimK7Ecu::MemoryOp::STORE;
        })) << "no store went out";
        EXPECT_EQ(taken, veFlash(cell + 1));

        EXPECT_FALSE(failed.Contains("What was written is in the ECU's RAM")) << failed;
        EXPECT_FALSE(failed.Contains("if its firmware does not")) << failed;
        EXPECT_TRUE(failed.Contains("What was written is burnt into the ECU's flash (table A and table B as "
                                    "sent): the upload's stores, carried out before the read-back, burn"))
            << failed;
        runEventLoopFor(500);
        EXPECT_TRUE(runEventLoopUntil([&] { return ecu.unburntBytes() == frame->UnburntByteCount(); }, 30000))
            << "the program's unburnt bytes are not the ECU's: " << frame->UnburntByteCount() << " against "
            << ecu.unburntBytes();
        ASSERT_NE(frame, nullptr) << "the window closed without asking";
    }
}

// A Config upload at firmware 1.2.23 whose verify passes, and one whose verify fails on one byte the ECU
// acknowledges without taking: after either, the program's unburnt bytes are the ECU's own (its RAM bytes its
// flash does not hold), in the count, in the VE table's colours and in the exit question, also once a cell
// is written after the upload; the box says where what was written is.
TEST_P(UnburntCutUploadOnline, AfterAnUploadItsStoresBurntTheProgramCountsTheEcusUnburntBytes)
{
    struct Case
    {
        const char* name;
        bool dropOne; ///< the ECU acknowledges the writes of the first cell without taking them
        int cell;     ///< the first of the two cells the file sets back
        const char* said;
    };
    const Case cases[] = {
        {"verify passes", false, 3, "Burnt into the ECU's flash."},
        {"verify fails on one byte", true, 11,
         "What was written is burnt into the ECU's flash (table A and table B as sent)"},
    };
    ASSERT_NE(startAndWait(), nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(burn());
        const int first = veRam(c.cell), second = veRam(c.cell + 1), later = veRam(c.cell + 2);
        chosen = temp.file(wxString::Format("work/back%d.quorcfg", c.cell));
        menu(MENU_ID_SAVE_QUORCFG);
        ASSERT_TRUE(wxFileName::FileExists(chosen)) << "Save Config file wrote nothing";
        ASSERT_TRUE(editCell(c.cell, (first + 3) & 0xFF));
        ASSERT_TRUE(editCell(c.cell + 1, (second + 3) & 0xFF));
        ASSERT_TRUE(burn());

        if (c.dropOne)
        {
            ecu.faults().dropWritePage = static_cast<int>(GetParam().veEcuPage);
            ecu.faults().dropWriteOffset = GetParam().veOffset + c.cell;
            ecu.faults().dropWrites = -1;
        }
        promptAnswer = ConnectedConfigAnswer::Upload;
        const wxString box = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
        ecu.faults().dropWrites = 0;
        EXPECT_TRUE(box.StartsWith(c.dropOne ? "Verify config failed!" : "Verify config was successful!"))
            << box;
        EXPECT_TRUE(box.Contains(c.said)) << box;
        EXPECT_FALSE(box.Contains("if its firmware does not")) << box;
        ASSERT_EQ(second, veRam(c.cell + 1)) << "the ECU did not take the file's cell";
        ASSERT_TRUE(runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 30000));
        runEventLoopFor(500);
        EXPECT_TRUE(runEventLoopUntil([&] { return ecu.unburntBytes() == frame->UnburntByteCount(); }, 30000))
            << "the program's unburnt bytes are not the ECU's after the upload: " << frame->UnburntByteCount()
            << " against " << ecu.unburntBytes();

        QUORTableEditor* grid = openVeTable();
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(editCell(c.cell + 2, (later + 5) & 0xFF));
        ASSERT_EQ(1u, ecu.unburntBytes()) << "the ECU holds another count of unburnt bytes";
        EXPECT_EQ(ecu.unburntBytes(), frame->UnburntByteCount())
            << "the program's unburnt bytes are not the ECU's after a write";
        EXPECT_TRUE(runEventLoopUntil([&] { return unburntCells(grid) == std::set<int>{c.cell + 2}; }, 20000))
            << "the VE table does not show the ECU's unburnt cells";
        expectTheExitToCountTheEcusUnburntBytes();
        ASSERT_NE(frame, nullptr);
        closeVeTable();
    }
}

// A Config upload that writes page 30 alone (custom_curve5, into the ECU's EEPROM) and one that writes page
// 30 and a VE cell, each with a VE edit written before (in the ECU's RAM, not burnt, and saved into the file)
// and without: the first sends no table store nor burn, so the edit stays unburnt, counted, shown and asked
// about; the second's stores burn the ECU's whole RAM, the edit with it. The box's words about the burn,
// the program's unburnt count, the VE table's colours and the exit question are what the ECU holds.
TEST_P(UnburntCutUploadOnline, AnUploadSaysAndCountsWhatItsStoresBurntWithPageThirtyAloneOrWithATable)
{
    constexpr int EepromOffset = 12; ///< custom_curve5, in page 30
    constexpr int EditedCell = 30;   ///< the edit before the upload, apart from the cell the file changes
    struct Case
    {
        const char* name;
        bool table;      ///< the file changes VE cell 0 besides the page-30 byte
        bool editBefore; ///< a VE cell written, not burnt, before the file is saved
        size_t ecuUnburnt;
        const char* written;
        std::vector<const char*> said, notSaid;
    };
    const Case cases[] = {
        {"page 30 alone",
         false,
         false,
         0,
         "1 value byte(s) written.",
         {"Not burnt, and none is needed: what was written went to the ECU's EEPROM (page 30), which keeps "
          "it."},
         {"Burnt into", "changed before the upload"}},
        {"page 30 alone, an edit before",
         false,
         true,
         1,
         "1 value byte(s) written.",
         {"Not burnt, and none is needed: what was written went to the ECU's EEPROM (page 30), which keeps "
          "it.",
          "The ECU holds 1 byte(s) changed before the upload in its RAM, not burnt into its flash: the "
          "upload sent no store or burn, so they stay unburnt until you burn them."},
         {"Burnt into", "burnt with it"}},
        {"page 30 and a table",
         true,
         false,
         0,
         "2 value byte(s) written.",
         {"Burnt into the ECU's flash. Of what was written, 1 byte(s) of page 30 went to the ECU's EEPROM"},
         {"Not burnt", "changed before the upload"}},
        {"page 30 and a table, an edit before",
         true,
         true,
         0,
         "2 value byte(s) written.",
         {"Burnt into the ECU's flash. Of what was written, 1 byte(s) of page 30 went to the ECU's EEPROM",
          "The 1 byte(s) changed before the upload and not burnt are burnt with it: the upload's stores "
          "burn the ECU's whole RAM into its flash."},
         {"Not burnt", "stay unburnt"}},
    };
    ecu.setStoresBurn(true);
    ASSERT_NE(startAndWait(), nullptr);
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(burn());
        if (c.editBefore)
        {
            ASSERT_TRUE(editCell(EditedCell, (veRam(EditedCell) + 4) & 0xFF));
            ASSERT_EQ(1u, ecu.unburntBytes()) << "the edit is not in the ECU's RAM alone";
        }
        chosen = temp.file(wxString::Format("work/saved%d.quorcfg", round));
        menu(MENU_ID_SAVE_QUORCFG);
        ASSERT_TRUE(wxFileName::FileExists(chosen)) << "Save Config file wrote nothing";
        std::string text = TempDir::read(chosen);
        if (c.table)
            text = veCellsUp(text, 1);
        const size_t eepromAt = K7SharedEepromBase1223 + EepromOffset;
        const int eepromByte = (ecu.eeprom()[eepromAt] + 1) & 0xFF;
        text = withEepromByte(text, EepromOffset, eepromByte);
        ASSERT_FALSE(text.empty()) << "the saved file has no row of page 30";
        chosen = temp.write(wxString::Format("work/changed%d.quorcfg", round++), text);
        const int veFirst = (veRam(0) + (c.table ? 1 : 0)) & 0xFF;

        promptAnswer = ConnectedConfigAnswer::Upload;
        const size_t opsBefore = ecu.memoryOps().size();
        const wxString box = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
        EXPECT_TRUE(box.StartsWith("Verify config was successful!")) << box;
        EXPECT_TRUE(box.Contains(c.written)) << box;
        for (const char* words : c.said)
            EXPECT_TRUE(box.Contains(words)) << "the box does not say: " << words << "\n" << box;
        for (const char* words : c.notSaid)
            EXPECT_FALSE(box.Contains(words)) << "the box says: " << words << "\n" << box;
        ASSERT_EQ(eepromByte, ecu.eeprom()[eepromAt]) << "the EEPROM did not take the file's byte";
        ASSERT_EQ(veFirst, veRam(0)) << "the ECU does not hold the file's VE cell";
        ASSERT_TRUE(runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 30000));
        runEventLoopFor(500);
        const std::vector<SimK7Ecu::MemoryOp> ops = ecu.memoryOps();
        const long stores = std::count_if(ops.begin() + long(opsBefore), ops.end(), [](const auto& op) {
            return op.kind == SimK7Ecu::MemoryOp::STORE || op.kind == SimK7Ecu::MemoryOp::BURN;
        });
        if (c.table)
            EXPECT_GT(stores, 0) << "the upload of a table sent no store";
        else
            EXPECT_EQ(0, stores)
                << "the upload of page 30 alone sent a store or a burn (05 ef, 06 ef, 04 ef)";

        EXPECT_EQ(c.ecuUnburnt, ecu.unburntBytes()) << "the ECU holds another count of unburnt bytes";
        EXPECT_EQ(ecu.unburntBytes(), frame->UnburntByteCount())
            << "the program's unburnt bytes are not the ECU's after the upload";
        EXPECT_EQ(c.ecuUnburnt > 0, !st->m_burningQueue.empty())
            << "the Burn button does not show whether anything waits for a burn";
        QUORTableEditor* grid = openVeTable();
        ASSERT_NE(grid, nullptr);
        const std::set<int> shown = c.ecuUnburnt > 0 ? std::set<int>{EditedCell} : std::set<int>{};
        EXPECT_TRUE(runEventLoopUntil([&] { return unburntCells(grid) == shown; }, 20000))
            << "the VE table does not show the ECU's unburnt cells (" << unburntCells(grid).size()
            << " shown)";
        expectTheExitToCountTheEcusUnburntBytes();
        ASSERT_NE(frame, nullptr);
        closeVeTable();
    }
}

// The upload's failure box after a pull answers its keys once the ECU is back: the link's reconnect puts
// its progress windows over every other window meanwhile, and the box keeps the keyboard through them. The
// key goes where the box's window holds the keyboard, as the display hands it on once the box is active.
class UnburntPullBoxKeys : public UnburntOnline
{
protected:
    /// The control of `box` its window gives the keyboard to, null where it gives it to none of them.
    static wxWindow* keyboardOf(wxWindow* box)
    {
        using GetFocus = void* (*)(void*);
        using GetParent = void* (*)(void*);
        static const auto getFocus = reinterpret_cast<GetFocus>(dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
        static const auto getParent =
            reinterpret_cast<GetParent>(dlsym(RTLD_DEFAULT, "gtk_widget_get_parent"));
        if (!getFocus || !getParent)
            return nullptr;
        std::function<wxWindow*(wxWindow*, void*)> find = [&](wxWindow* in, void* widget) -> wxWindow* {
            for (wxWindow* child : in->GetChildren())
            {
                if (child->IsTopLevel())
                    continue;
                if (wxWindow* inner = find(child, widget))
                    return inner;
                if (child->GetHandle() == widget)
                    return child;
            }
            return nullptr;
        };
        for (void* widget = getFocus(box->GetHandle()); widget; widget = getParent(widget))
            if (wxWindow* control = find(box, widget))
                return control;
        return nullptr;
    }
};

TEST_P(UnburntPullBoxKeys, TheFailureBoxAnswersItsKeysOnceTheEcuIsBack)
{
    DeviceEventServices services = DeviceEventServices::get();
    services.differentConfig = [&](wxWindow*, const ConfigChanges&) {
        return DifferentConfigAnswer::WriteEdits;
    };
    DeviceEventServices::Scope scope(services);
    ASSERT_NE(startAndWait(), nullptr);
    constexpr int Cells = 3;
    constexpr int Apart = 17;
    std::vector<int> burnt;
    ASSERT_NO_FATAL_FAILURE(chooseMsqTwoAbove(Cells, Apart, burnt));

    promptAnswer = ConnectedConfigAnswer::Upload;
    front.realBoxWith = "did not end";
    const int writes = ecu.writesApplied();
    ecu.faults().freezeAtWrites = writes + 1;
    ecu.faults().deafAfterWrites = writes + 1;
    frame->CallAfter([this] { menu(MENU_ID_OPEN_QUORCFG); });
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.faults().frozen.load(); }, 60000)) << "no write reached";
    ecu.pullCable();

    // The box runs its own loop: the replug and the key are made from a timer inside it.
    enum
    {
        AWAIT_BOX,
        AWAIT_RECONNECT,
        TYPED
    } stage = AWAIT_BOX;
    bool progressSeen = false;
    wxString failure;
    wxStopWatch clock;
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        bcMessageDialog* box = nullptr;
        bool progress = false;
        for (wxWindow* top : wxTopLevelWindows)
        {
            if (auto* shown = dynamic_cast<bcMessageDialog*>(top); shown && shown->IsModal())
                box = shown;
            progress = progress || dynamic_cast<bcProgressDialog*>(top) != nullptr;
        }
        progressSeen = progressSeen || progress;
        if (stage == AWAIT_BOX && box && box->IsShownOnScreen())
        {
            ecu.faults().freezeAtWrites = -1;
            ecu.faults().deafAfterWrites = -1;
            ecu.faults().frozen = false;
            const wxString port = temp.file("ecu");
            if (!ecu.plugCable() || ::unlink(port.c_str()) != 0 ||
                ::symlink(ecu.slavePath().c_str(), port.c_str()) != 0)
                failure = "the cable could not be plugged back";
            stage = AWAIT_RECONNECT;
            progressSeen = false;
        }
        else if (stage == AWAIT_RECONNECT && box && progressSeen && !progress &&
                 frame->GetController()->isK7Online())
        {
            stage = TYPED;
            wxWindow* focus = keyboardOf(box);
            if (!focus)
                failure = "the box holds the keyboard in none of its controls";
            else
            {
                wxKeyEvent hook(wxEVT_CHAR_HOOK);
                hook.m_keyCode = GetParam().key;
                hook.SetEventObject(focus);
                focus->GetEventHandler()->ProcessEvent(hook);
            }
        }
        if (box && (!failure.empty() || clock.Time() > 120000))
        {
            if (failure.empty())
                failure = stage == TYPED ? "the key did not answer the box" : "the ECU did not come back";
            box->EndModal(wxID_NONE);
        }
    });
    look.Start(50);
    const bool closed = runEventLoopUntil([&] { return front.realBoxesClosed > 0; }, 180000);
    look.Stop();
    ASSERT_TRUE(closed) << "the failure box never came";
    EXPECT_EQ(TYPED, stage);
    EXPECT_TRUE(failure.empty()) << failure;
}

namespace {

/// The ECU with the configuration dump of its menu: firmware 1.2.23's made from its pages as the header
/// names them, the older sample firmware a short one of its own.
class UnburntDownloadOnline : public UnburntOnline
{
protected:
    UnburntDownloadOnline()
    {
        if (GetParam().kind == UnburntFirmware::FIRST_START)
            serveK7Extras1223(ecu, extras,
                              QUOR_SOURCE_DIR "/resources/sample/fw_desc/firmware_1.2.23/global.h");
        else
            ecu.setConfigDump({"fan_channel=12", "primePulse=37"}, {"crank_ve=00"});
    }
    ~UnburntDownloadOnline() override
    {
        // The ECU's thread reads the card and the dump: both go before it.
        closeWindow();
        ecu.stop();
    }

    /// The shown value of a VE cell and whether it is drawn unburnt, in a VE Table window opened for it and
    /// closed again.
    std::pair<double, bool> shownCell(int cell)
    {
        QUORTableEditor* grid = openVeTable();
        if (!grid)
        {
            ADD_FAILURE() << "no VE table window";
            return {-1, false};
        }
        const int row = grid->GetNumberRows() - 1 - cell / UnburntVeCols;
        const int col = cell % UnburntVeCols;
        const std::pair<double, bool> shown(grid->GetCellValue(row, col), grid->IsCellUnburnt(row, col));
        // Closed as the user closes it, so the window's dialog manager lets it go.
        veDialog->Close(true);
        veDialog = nullptr;
        EXPECT_TRUE(runEventLoopUntil([] { return shownTableFrame("veTable") == nullptr; }, 20000))
            << "the VE Table window did not close";
        return shown;
    }

    SimK7Extras1223 extras;
};

} // namespace

// Tools > Firmware > Config Download with a VE cell written into the ECU's RAM and not burnt: the download
// switches the ECU into its menu and reads its dumps, which leave its RAM as it is. When the link is taken up
// again, the program shows, counts and asks about what the ECU holds: the edit is still in the ECU's RAM,
// in the cell the VE table shows (drawn unburnt), in the program's unburnt count and in the exit question,
// and the downloaded file holds it too.
TEST_P(UnburntDownloadOnline, AConfigDownloadKeepsAnUnburntEditInTheEcuOnTheScreenAndInTheExitQuestion)
{
    constexpr int Cell = 17;
    ASSERT_NE(startAndWait(), nullptr);
    const int before = veRam(Cell);
    const int edited = before - 11;
    ASSERT_TRUE(editCell(Cell, edited));
    ASSERT_EQ(1u, ecu.unburntBytes());
    ASSERT_EQ(1u, frame->UnburntByteCount());
    const std::pair<double, bool> shownEdit = shownCell(Cell);
    ASSERT_TRUE(shownEdit.second) << "the edit is not drawn unburnt before the download";

    int resumed = 0;
    frame->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [&](QuorDeviceControllerEvent& event) {
        event.Skip();
        if (event.GetId() == QDC_EVENT_RESUMED)
            ++resumed;
    });
    const size_t opsBefore = ecu.memoryOps().size();
    const size_t boxesBefore = boxTexts.size();
    wxString told;
    frame->CallAfter([this] { menu(idMenuConfigDownload); });
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (size_t i = boxesBefore; i < boxTexts.size(); ++i)
                if (boxTexts[i].StartsWith("Config download"))
                    told = boxTexts[i];
            return !told.empty() && resumed > 0;
        },
        120000))
        << "the download's box: \"" << told << "\", resumes told: " << resumed;
    ASSERT_TRUE(told.StartsWith("Config download completed successfully!")) << told;
    // The link is settled again: the pages of the resumed link are in (in MegaTune mode they come before
    // the live data).
    ASSERT_TRUE(liveValuesMove(frame->GetController()->getRTDataMgr(), "rpm"))
        << "no live data after the resume";

    // The ECU's view: nothing written, burnt, stored or loaded; its RAM keeps the edit, unburnt.
    EXPECT_EQ(opsBefore, ecu.memoryOps().size()) << "the download changed the ECU's memory";
    EXPECT_EQ(edited, veRam(Cell));
    EXPECT_EQ(before, veFlash(Cell));
    EXPECT_EQ(1u, ecu.unburntBytes());
    // The program's: its copy of the ECU, its count, the cell shown and the exit question.
    EXPECT_EQ(edited, st->m_deviceModel->getRawData(vePlace(Cell).first, vePlace(Cell).second))
        << "the program took the pages of its last synchronisation for the ECU's";
    EXPECT_EQ(1u, frame->UnburntByteCount());
    const std::pair<double, bool> shownAfter = shownCell(Cell);
    EXPECT_EQ(shownEdit.first, shownAfter.first) << "the VE table no longer shows the edit";
    EXPECT_TRUE(shownAfter.second) << "the edit is drawn burnt after the download";
    if (GetParam().kind == UnburntFirmware::FIRST_START)
    {
        // The dump names the VE table's bytes by their page and offset, 16 to a line.
        const std::string file = TempDir::read(told.AfterFirst('\n').ToStdString());
        char line[32];
        std::snprintf(line, sizeof line, "\npage%d[%X]=", vePlace(Cell).first, vePlace(Cell).second & ~15);
        const size_t at = file.find(line);
        ASSERT_NE(at, std::string::npos) << line << " in\n" << file.substr(0, 400);
        char byte[8];
        std::snprintf(byte, sizeof byte, "%02X", edited);
        EXPECT_EQ(file.substr(at + std::strlen(line) + 3 * size_t(vePlace(Cell).second & 15), 2), byte)
            << file.substr(at, 64);
    }
    EXPECT_FALSE(exitAnswering("Cancel"));
    EXPECT_EQ(1, exitCount()) << "exit question: \"" << exitQuestion << "\"";
}

const UnburntFirmware BoxKeyFirmwares[] = {
    {"1.1.90", 0, 2, 0, UnburntFirmware::SAMPLE, "Return", 57600, WXK_RETURN},
    {"1.1.90", 0, 2, 0, UnburntFirmware::SAMPLE, "Space", 57600, WXK_SPACE},
    {"1.1.90", 0, 2, 0, UnburntFirmware::SAMPLE, "Escape", 57600, WXK_ESCAPE},
};

INSTANTIATE_TEST_SUITE_P(Firmwares, UnburntOnline, ::testing::ValuesIn(UnburntFirmwares),
                         [](const ::testing::TestParamInfo<UnburntFirmware>& info) {
                             return std::string(info.param.testName);
                         });

INSTANTIATE_TEST_SUITE_P(Firmwares, UnburntPullOnline, ::testing::ValuesIn(UnburntFirmwares),
                         [](const ::testing::TestParamInfo<UnburntFirmware>& info) {
                             return std::string(info.param.testName);
                         });

const UnburntFirmware CutUploadFirmwares[] = {
    {"1.2.23", K7VePage1223, 2, 0, UnburntFirmware::FIRST_START, "Firmware1223At115200", 115200},
};

INSTANTIATE_TEST_SUITE_P(Firmwares, UnburntCutUploadOnline, ::testing::ValuesIn(CutUploadFirmwares),
                         [](const ::testing::TestParamInfo<UnburntFirmware>& info) {
                             return std::string(info.param.testName);
                         });

const UnburntFirmware SlowFirmwares[] = {
    {"1.2.23", K7VePage1223, 2, 0, UnburntFirmware::FIRST_START, "Firmware1223At9600", 9600},
};

INSTANTIATE_TEST_SUITE_P(Firmwares, UnburntSlowUploadOnline, ::testing::ValuesIn(SlowFirmwares),
                         [](const ::testing::TestParamInfo<UnburntFirmware>& info) {
                             return std::string(info.param.testName);
                         });

INSTANTIATE_TEST_SUITE_P(Firmwares, UnburntLostUploadOnline, ::testing::ValuesIn(SlowFirmwares),
                         [](const ::testing::TestParamInfo<UnburntFirmware>& info) {
                             return std::string(info.param.testName);
                         });

INSTANTIATE_TEST_SUITE_P(Firmwares, UnburntBurstOnline, ::testing::ValuesIn(BurstFirmwares),
                         [](const ::testing::TestParamInfo<UnburntFirmware>& info) {
                             return std::string(info.param.testName);
                         });

INSTANTIATE_TEST_SUITE_P(Firmwares, UnburntReplugOnline, ::testing::Values(UnburntFirmwares[0]),
                         [](const ::testing::TestParamInfo<UnburntFirmware>& info) {
                             return std::string(info.param.testName);
                         });

INSTANTIATE_TEST_SUITE_P(Keys, UnburntPullBoxKeys, ::testing::ValuesIn(BoxKeyFirmwares),
                         [](const ::testing::TestParamInfo<UnburntFirmware>& info) {
                             return std::string(info.param.testName);
                         });

INSTANTIATE_TEST_SUITE_P(Firmwares, UnburntDownloadOnline,
                         ::testing::Values(UnburntFirmwares[0], UnburntFirmwares[1]),
                         [](const ::testing::TestParamInfo<UnburntFirmware>& info) {
                             return std::string(info.param.testName);
                         });

INSTANTIATE_TEST_SUITE_P(Firmwares, UnburntBurnLostOnline,
                         ::testing::Values(UnburntFirmwares[0], UnburntFirmwares[1]),
                         [](const ::testing::TestParamInfo<UnburntFirmware>& info) {
                             return std::string(info.param.testName);
                         });
