// A log viewed while the ECU is online, then the ECU again as the input, through the started program over
// the simulated ECU's pty, on three descriptions: the first start's of firmware 1.2.23, the shipped 1.1.90
// sample a user places, and one of 1.1.89 a user writes (no firmware header; its VE table on page 0 with
// 12 load rows, tests/support/UserPlacedEcu.h) on which the log of 1.2.23 lays out its tables otherwise.
// During the log the program shows the log (its records decoded with its description, the input menu on the
// log, the ECU's last live values not left standing); back on the ECU every window shows the ECU's
// description and values, and an edit reaches the ECU where that description puts it.
#include "app/MainFrameIds.h"
#include "canvas/bcMessageDialog.h"
#include "common/ui/AccessibleText.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "loghistory/LogHistoryBase.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "tests/support/UserPlacedEcu.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/TableEditor.h"

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/timer.h>

using namespace mainframetest;

namespace {

/// One ECU the tests run on: its firmware, the ECU page and offset of the VE table's first cell, the
/// table's shape in its own description.
struct Firmware
{
    const char* version;
    size_t veEcuPage;
    int veOffset;
    int veRows;
    int veCols;
};
const Firmware Firmwares[] = {{"1.2.23", K7VePage1223, 0, 14, 16},
                              {"1.1.90", 0, 0, 14, 16},
                              {userplaced::Version, userplaced::VePage, userplaced::VeOffset,
                               userplaced::VeRows, userplaced::VeColumns}};

/// The engine speed the realtime data manager hands its gauges: every value and whether it told them the
/// data stopped.
struct RpmGauge : RTDataViewerBase
{
    void SetValue(double) override {}
    void refresh(DoubleHash* values) override
    {
        auto it = values->find("rpm");
        if (it != values->end())
            seen.push_back(it->second);
    }
    void require() override { m_mgr->registerSymbol("rpm"); }
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
    void dataStopped() override { stopped = true; }
    std::vector<double> seen;
    bool stopped = false;
};

/// The firmware windows' notices (the check of a configuration without its firmware's header) noted
/// instead of shown.
struct FirmwareNotices : FirmwareUiPrompter
{
    FirmwareNotices() : previous(install(this)) {}
    ~FirmwareNotices() override { install(previous); }
    /// The summary that asks before values the file does not give, kept as its box was, answered OK.
    bool askOkCancel(const wxString& text, const wxString& caption) override
    {
        messageBox(text, caption, BOX_PLAIN);
        return true;
    }
    void messageBox(const wxString& text, const wxString&, BoxStyle) override { texts.push_back(text); }
    void headerNotFound(const wxString& version) override { texts.push_back("no header " + version); }
    std::vector<wxString> texts;
    FirmwareUiPrompter* previous;
};

class LogThenEcuOnline : public OnlineStart, public ::testing::WithParamInterface<Firmware>
{
protected:
    LogThenEcuOnline() : OnlineStart("sim_car")
    {
        const wxString version = GetParam().version;
        if (version == "1.2.23")
            loadK7Pages1223(ecu);
        else if (version == "1.1.90")
            loadSamplePages(ecu);
        else
            userplaced::loadPages(ecu);
        // Every question (the online log's first) answered with Yes, every notice with OK.
        m_previousBox = MyApp::SetMessageBox(
            [this](const wxString& text, const wxString&, long style, const MsgDlgExtraButtonsObjArray&) {
                boxTexts.push_back(text);
                return static_cast<int>((style & wxYES) ? wxYES : wxOK);
            });
    }
    ~LogThenEcuOnline() override
    {
        closeWindow();
        MyApp::SetMessageBox(m_previousBox);
    }

    /// The first start's root, with the user's description of the ECU's firmware in its settings folder
    /// where the first start brings none; the first start's sample log (of firmware 1.2.23).
    wxString prepareRoot()
    {
        const wxString sample = fillFirstRunRoot();
        const wxString version = GetParam().version;
        if (version == "1.1.90")
            temp.write("config/quorDesk-k7-1.1.90.ini",
                       TempDir::read(QUOR_SOURCE_DIR "/resources/sample/quorDesk-k7-1.1.90.ini"));
        else if (version == userplaced::Version)
            temp.write(userplaced::DescriptionFile, userplaced::description());
        return sample;
    }

    unsigned char veRam(int row, int col) const
    {
        const Firmware& f = GetParam();
        return ecu.pageRam(f.veEcuPage)[static_cast<size_t>(f.veOffset + row * f.veCols + col)];
    }

    /// The description's VE Table frame, opened from its menu (or the one shown already); its grid.
    static QUORTableEditor* veGrid(MainFrame* frame)
    {
        UserDialogFrameBase* dialog = shownTableFrame("veTable");
        if (!dialog)
        {
            const int entry = frame->GetMenuBar()->FindMenuItem("Tables", "VE Table");
            if (entry == wxNOT_FOUND)
                return nullptr;
            wxCommandEvent choose(wxEVT_MENU, entry);
            choose.SetEventObject(frame);
            frame->ProcessWindowEvent(choose);
            if (!runEventLoopUntil([&] { return (dialog = shownTableFrame("veTable")) != nullptr; }, 30000))
                return nullptr;
            runEventLoopFor(300);
        }
        auto* editor = dynamic_cast<TableEditor*>(dialog->getStaticViewersController());
        return editor ? dynamic_cast<QUORTableEditor*>(editor->GetTable()) : nullptr;
    }

    /// The entry of the input menu ("Set the Input Source") that is checked, as the user sees it.
    static int checkedInput(MainFrame* frame)
    {
        wxMenu* menu = frame->GetInputMenu();
        for (int id : {idSelectInputECUFast, MENU_ID_OPEN_QUORLOG, MENU_ID_OPEN_QUORCFG})
            if (wxMenuItem* item = menu ? menu->FindItem(id) : nullptr)
                if (item->IsRadio() && item->IsChecked())
                    return id;
        return wxNOT_FOUND;
    }

    /// The input menu's entry `id` chosen, as its click comes.
    static void chooseInput(MainFrame* frame, int id)
    {
        if (wxMenuItem* item = frame->GetInputMenu()->FindItem(id))
            item->Check(true);
        wxCommandEvent choose(wxEVT_MENU, id);
        choose.SetEventObject(frame);
        frame->ProcessWindowEvent(choose);
    }

    std::vector<wxString> boxTexts;
    FirmwareNotices notices;

private:
    MyApp::MessageBoxFn m_previousBox;
};

} // namespace

TEST_P(LogThenEcuOnline,
       BackOnTheEcuEveryWindowShowsTheEcusLayoutAndValuesAndAnEditLandsWhereItsDescriptionSays)
{
    const Firmware& firmware = GetParam();
    const wxString log = prepareRoot();
    ASSERT_FALSE(log.empty());
    MainFrame* frame = startUntilOnline([](STDataMgrFacade& st) { return st.m_deviceModel && st.m_online; });
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    STDataMgrFacade* st = controller->getSTDataMgr();
    RTDataMgrFacade* rt = controller->getRTDataMgr();
    ASSERT_TRUE(st && rt);
    EXPECT_EQ(checkedInput(frame), idSelectInputECUFast);
    ASSERT_TRUE(liveValuesMove(rt, "rpm")) << "no live engine speed from the ECU";

    RpmGauge gauge;
    gauge.m_mgr = rt;
    rt->RegisterViewer(&gauge);

    // The log of 1.2.23, opened online (the question answered Yes).
    openLog(frame, log);
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return controller->getInputKind() == QuorDeskController::INPUT_KIND_LOG; }, 30000));
    runEventLoopFor(1000);
    EXPECT_EQ(checkedInput(frame), MENU_ID_OPEN_QUORLOG) << "the input menu does not show the log";
    ASSERT_NE(MTConfigHelper::getMTConfigData(), nullptr);
    EXPECT_EQ(MTConfigHelper::getMTConfigData()->m_iniVersion, "1.2.23")
        << "the log is not read with its own description";
    // The gauges show the log's first record, decoded with the log's description; the ECU's last live
    // value does not stand as if it were the log's.
    DoubleHashArray first;
    controller->getLogHistory()->getHistory(0, 0, first);
    ASSERT_FALSE(first.empty());
    const double logRpm = (*first[0])["rpm"];
    for (DoubleHash* values : first)
        delete values;
    EXPECT_GT(logRpm, 300);
    EXPECT_LT(logRpm, 9000);
    EXPECT_TRUE(runEventLoopUntil([&] { return !gauge.seen.empty() && gauge.seen.back() == logRpm; }, 10000))
        << "the gauges show " << (gauge.seen.empty() ? -1.0 : gauge.seen.back())
        << " rpm, the log's first record " << logRpm;
    EXPECT_TRUE(gauge.stopped) << "the gauges were not told that the ECU's live values stopped";
    // What the stopped link still had on its way is the ECU's: the gauges keep the log's record.
    runEventLoopFor(2000);
    EXPECT_EQ(gauge.seen.back(), logRpm) << "the gauges show a record that is not the log's";

    // The VE table looked at during the log, then the ECU chosen again in the input menu.
    ASSERT_NE(veGrid(frame), nullptr);
    chooseInput(frame, idSelectInputECUFast);
    ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online() && st->m_online; }, 60000));
    runEventLoopFor(1500);
    EXPECT_EQ(checkedInput(frame), idSelectInputECUFast);
    EXPECT_EQ(MTConfigHelper::getMTConfigData()->m_iniVersion, wxString(firmware.version))
        << "the ECU is shown with another description";

    QUORTableEditor* grid = veGrid(frame);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetNumberRows(), firmware.veRows);
    ASSERT_EQ(grid->GetNumberCols(), firmware.veCols);
    // The grid's first row is the table's highest load row, as the editor draws it: compare both ways
    // round so as not to depend on the editor's orientation, but every cell must be the ECU's.
    wxString difference;
    auto gridIsEcus = [&] {
        for (int row = 0; row < firmware.veRows; ++row)
            for (int col = 0; col < firmware.veCols; ++col)
            {
                const double shown = grid->GetCellValue(row, col);
                if (shown != veRam(row, col) && shown != veRam(firmware.veRows - 1 - row, col))
                {
                    difference = wxString::Format("(%d, %d) shows %g, the ECU holds %d", row, col, shown,
                                                  veRam(firmware.veRows - 1 - row, col));
                    return false;
                }
            }
        return true;
    };
    EXPECT_TRUE(gridIsEcus()) << "the VE grid does not show the ECU's table: " << difference;

    // An edit of the table's last load row, first cell: it reaches the ECU at the description's address.
    Symbol* ve = MTConfigHelper::getMTConfigData()->getSymbol("veTable");
    ASSERT_NE(ve, nullptr);
    const int row = firmware.veRows - 1;
    const int value = veRam(row, 0) == 99 ? 98 : 99;
    const int refused = ecu.writesDropped();
    st->setModelData(*ve, static_cast<unsigned>(row), 0, value);
    st->requestWrite(*ve, static_cast<unsigned>(row), 0);
    EXPECT_TRUE(runEventLoopUntil([&] { return veRam(row, 0) == value; }, 30000))
        << "the edit did not reach the ECU's VE table";
    EXPECT_EQ(refused, ecu.writesDropped());
    rt->UnRegisterViewer(&gauge);
}

INSTANTIATE_TEST_SUITE_P(Firmwares, LogThenEcuOnline, ::testing::ValuesIn(Firmwares),
                         [](const ::testing::TestParamInfo<Firmware>& info) {
                             wxString name = wxString("Firmware") + info.param.version;
                             name.Replace(".", "");
                             return name.ToStdString();
                         });

namespace {
/// The same start, with the program's own question box shown for real and its Yes pressed as a screen
/// reader presses it (through the accessibility layer, where the desktop has one); on the older firmwares,
/// where the log's description is not the ECU's.
class LogOpenedOnlineOften : public LogThenEcuOnline
{
protected:
    LogOpenedOnlineOften()
    {
        m_ownBox = MyApp::SetMessageBox([this](const wxString& text, const wxString& caption, long style,
                                               const MsgDlgExtraButtonsObjArray& buttons) {
            boxTexts.push_back(text);
            if (!text.StartsWith("ECU is online!"))
                return static_cast<int>((style & wxYES) ? wxYES : wxOK);
            wxTimer answer;
            answer.Bind(wxEVT_TIMER, [&answer](wxTimerEvent&) {
                for (wxWindow* top : wxTopLevelWindows)
                    if (auto* box = dynamic_cast<bcMessageDialog*>(top); box && box->IsModal())
                    {
                        answer.Stop();
                        readAsAScreenReader();
                        if (AccessibleText::PressPushButton(box, "Yes").empty())
                            box->EndModal(wxYES);
                        return;
                    }
            });
            answer.Start(100);
            return bcMessageBox(text, caption, style, buttons, wxTheApp->GetTopWindow());
        });
    }
    ~LogOpenedOnlineOften() override { MyApp::SetMessageBox(m_ownBox); }

    /// Every shown window's accessible tree walked (names, roles, children), as a screen reader does.
    static void readAsAScreenReader()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (top->IsShown())
                AccessibleText::PushButtonNames(top);
    }

private:
    MyApp::MessageBoxFn m_ownBox;
};
} // namespace

TEST_P(LogOpenedOnlineOften, TwentyLogsOpenedThroughTheOnlineQuestionAndTheEcuChosenAgainLeaveTheProgramWhole)
{
    const wxString log = prepareRoot();
    ASSERT_FALSE(log.empty());
    MainFrame* frame = startUntilOnline([](STDataMgrFacade& st) { return st.m_deviceModel && st.m_online; });
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    STDataMgrFacade* st = controller->getSTDataMgr();
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        const size_t asked = boxTexts.size();
        openLog(frame, log);
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return controller->getInputKind() == QuorDeskController::INPUT_KIND_LOG && !st->m_online; },
            30000));
        ASSERT_GT(boxTexts.size(), asked);
        EXPECT_TRUE(boxTexts[asked].StartsWith("ECU is online!")) << boxTexts[asked];
        // A few seconds of the log shown, its windows' accessible objects read as a screen reader reads them:
        // what the accessibility layer does with the closed box and the rebuilt windows comes then.
        runEventLoopFor(round % 5 == 0 ? 3000 : 300);
        readAsAScreenReader();
        chooseInput(frame, idSelectInputECUFast);
        ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online() && st->m_online; }, 60000));
        readAsAScreenReader();
    }
}

INSTANTIATE_TEST_SUITE_P(Firmwares, LogOpenedOnlineOften, ::testing::Values(Firmwares[1], Firmwares[2]),
                         [](const ::testing::TestParamInfo<Firmware>& info) {
                             wxString name = wxString("Firmware") + info.param.version;
                             name.Replace(".", "");
                             return name.ToStdString();
                         });
