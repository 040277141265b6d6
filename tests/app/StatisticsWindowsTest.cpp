// The log statistics through the program's own start-up: the VE command of the main window opens the
// statistics window on a copy of the log the program holds, stops the replay, and an evaluation there
// covers every record of that log.
#include "app/StatisticsWindows.h"
#include "app/MainFrameIds.h"
#include "app/SampleLog.h"
#include "app/UserLogWindow.h"
#include "config/UserLog.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "loghistory/ExpressionSQL.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryBase.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "rtdatastat/AccSetMatrix.h"
#include "rtdatastat/ui/RTDataStat.h"
#include "tests/app/MainFrameTestSupport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/textctrl.h>

using namespace mainframetest;

namespace {
class StatisticsStart : public MainFrameStart
{
protected:
    StatisticsStart()
    {
        temp.write("config/quorDesk-k7-1.1.90.ini", TempDir::read(description()));
        temp.write("logs/.keep", "");
    }
    static wxString description()
    {
        return QUOR_TEST_DATA_DIR "/../../../resources/sample/quorDesk-k7-1.1.90.ini";
    }

    /// Writes a sample log of `seconds` over the description `ini` as runs/`name`; its path, empty (with a
    /// failure) when it could not be written.
    wxString writeLog(const wxString& name, const wxString& ini, long seconds)
    {
        wxFileName::Mkdir(temp.file("runs"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        const wxString log = temp.file("runs/" + name);
        wxString error;
        if (SampleLog::Write(ini, log, seconds, &error))
            return log;
        ADD_FAILURE() << error.utf8_str().data();
        return wxString();
    }

    /// Waits (30 s at most) until the log's first records are in the program's history; whether they came.
    static bool untilHistoryFilled(QuorDeskController* controller)
    {
        return runEventLoopUntil([&] { return controller->getLogHistory()->getHistoryCount(1) > 0; }, 30000);
    }

    /// Picks the menu command `id` in the main window.
    static void pick(MainFrame* frame, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(command);
    }

    /// What the last message box told; empty when none was shown.
    std::string lastTold() const
    {
        return boxes.texts.empty() ? std::string() : std::string(boxes.texts.back().utf8_str());
    }

    /// Closes the statistics window of `kind` and waits (20 s at most) until it is gone; whether it went.
    static bool closes(wxWindow* window, StatisticsKind kind)
    {
        window->Close();
        return runEventLoopUntil([&] { return FindStatisticsWindow(kind) == nullptr; }, 20000);
    }
};
} // namespace

TEST_F(StatisticsStart, TheVECommandOpensTheWindowOnTheLogEvaluatesEveryRecordAndExportsThem)
{
    const wxString log = writeLog("sample.quorlog", description(), 3);
    ASSERT_FALSE(log.empty());
    MainFrame* frame = startWith("comm_enabled=0\n", {"-play", log});
    ASSERT_TRUE(frame);
    QuorDeskController* controller = frame->GetController();
    wxActivateEvent activate(wxEVT_ACTIVATE, true, frame->GetId());
    activate.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(activate);
    ASSERT_TRUE(untilHistoryFilled(controller));
    MTConfigData* config = MTConfigHelper::getMTConfigData();
    ASSERT_TRUE(config);

    // The sample description names its VE table "veTable" and has no alpha-N switch: it gets the k7's
    // names, so the command finds its table as on a k7.
    auto found = config->m_tableEditors.find("veTable");
    ASSERT_NE(found, config->m_tableEditors.end());
    for (const char* name : {"veTableTbl", "veTableTblTPS"})
        config->m_tableEditors[name] = new QuorTableDesc(*found->second);
    config->addSymbol(Symbol::createScalar("alphan", 0, 0, -1));

    FilePlayCommander* replay = controller->getFilePlayCommander();
    ASSERT_TRUE(replay);
    replay->Play();
    pick(frame, idMenuToolsVETune);
    auto* window = dynamic_cast<RTDataStat*>(FindStatisticsWindow(StatisticsKind::VE));
    ASSERT_TRUE(window) << "the VE command opened no statistics window";
    EXPECT_EQ(window->GetTitle(), "VE Tune by statistics");
    EXPECT_FALSE(replay->IsPlaying()) << "the replay stops for the statistics";
    EXPECT_EQ(FindStatisticsWindow(StatisticsKind::Boost), window) << "VE and boost share one window";

    // Export before the evaluation has given its statistics, and while it runs: nothing is written, and
    // the user is told why.
    std::vector<wxString> told;
    window->m_messageBox = [&told](const wxString& text, const wxString&, long) { told.push_back(text); };
    wxArrayString before;
    wxDir::GetAllFiles(temp.path(), &before, "rts_*.json");
    const auto pressExport = [&] {
        wxCommandEvent press(wxEVT_BUTTON, window->m_exportButton->GetId());
        press.SetEventObject(window->m_exportButton);
        window->m_exportButton->GetEventHandler()->ProcessEvent(press);
    };
    ASSERT_TRUE(window->m_exportButton) << "the VE window has no export button";
    if (!window->model().result())
        pressExport();
    window->m_expressionCombo->SetValue("map");
    window->m_filterCombo->SetValue("None");
    wxCommandEvent evaluate(wxEVT_BUTTON, window->m_evalButton->GetId());
    evaluate.SetEventObject(window->m_evalButton);
    window->m_evalButton->GetEventHandler()->ProcessEvent(evaluate);
    if (window->busy())
        pressExport();
    ASSERT_FALSE(told.empty()) << "the export was pressed neither before nor during the evaluation";
    for (const wxString& text : told)
        EXPECT_TRUE(text.StartsWith("The statistics are still being evaluated; nothing was exported."))
            << text;
    wxArrayString after;
    wxDir::GetAllFiles(temp.path(), &after, "rts_*.json");
    EXPECT_EQ(after.size(), before.size()) << "a file was written before the statistics were there";
    told.clear();
    window->m_messageBox = [](const wxString&, const wxString&, long) {};
    ASSERT_TRUE(runEventLoopUntil([&] { return !window->busy(); }, 60000));
    ASSERT_TRUE(window->model().result());
    const RTDataStatCells& cells = *window->model().result();
    const unsigned records = controller->getLogHistory()->getHistoryCount(1);
    EXPECT_EQ(cells.recordCount, static_cast<int>(records));
    int binned = 0;
    for (unsigned i = 0; i < cells.stats.size(); ++i)
        binned += static_cast<int>(cells.values[i].size());
    EXPECT_GT(binned, 0) << "the drive lies on the table";
    // "map" moves in quarter kPa; the VE window bins whole numbers.
    for (const std::vector<double>& cell : cells.values)
        for (double v : cell)
            ASSERT_EQ(v, std::trunc(v)) << "a VE sample was not truncated";
    const int counted = binned + cells.outOfRange + cells.filteredOut.sumOfElements();
    EXPECT_EQ(counted, static_cast<int>(records)) << "every record is counted once";
    EXPECT_TRUE(window->m_infoText->GetValue().StartsWith(wxString::Format("Total: %u\n", records)));

    // The VE window exports what it evaluated: the button is there once the evaluation is done, and a
    // press writes the statistics file and names it.
    EXPECT_TRUE(window->m_exportButton->IsEnabled());
    window->m_messageBox = [&told](const wxString& text, const wxString&, long) { told.push_back(text); };
    wxCommandEvent press(wxEVT_BUTTON, window->m_exportButton->GetId());
    press.SetEventObject(window->m_exportButton);
    window->m_exportButton->GetEventHandler()->ProcessEvent(press);
    ASSERT_EQ(told.size(), 1u);
    ASSERT_TRUE(told[0].StartsWith("Data exported to: ")) << told[0];
    const wxString exported = told[0].Mid(wxStrlen("Data exported to: "));
    EXPECT_TRUE(wxFileName::FileExists(exported)) << exported;
    EXPECT_GT(wxFileName::GetSize(exported), 0u) << exported;

    EXPECT_TRUE(closes(window, StatisticsKind::VE));
}

TEST_F(StatisticsStart, OnTheSampleTheVESparkAndBoostWindowsOpenHoldingTheLogPosition)
{
    const wxString log = writeLog("sample.quorlog", description(), 2);
    ASSERT_FALSE(log.empty());
    MainFrame* frame = startWith("comm_enabled=0\n", {"-play", log});
    ASSERT_TRUE(frame);
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(untilHistoryFilled(controller));

    // The sample description as it ships: its own table names and no alpha-N switch.
    const struct
    {
        int command;
        StatisticsKind kind;
        const char* title;
    } opened[] = {{idMenuToolsVETune, StatisticsKind::VE, "VE Tune by statistics"},
                  {idMenuSparkStat, StatisticsKind::Spark, "Spark statistics"},
                  {idMenuToolsBoostRefDCTune, StatisticsKind::Boost, "Boost refDC Tune by statistics"}};
    // What the log position slider hears from the log: -2 takes it away, -1 gives it the log's range.
    struct SliderReports : ObserverBase
    {
        void notify(int code, int) override { codes.push_back(code); }
        using ObserverBase::notify;
        std::vector<int> codes;
    } slider;
    auto* main = dynamic_cast<LogHistoryMgr*>(controller->getLogHistory());
    ASSERT_TRUE(main);
    main->m_observers.Add(&slider);
    for (int round = 0; round < 2; ++round)
        for (const auto& o : opened)
        {
            pick(frame, o.command);
            auto* window = dynamic_cast<RTDataStat*>(FindStatisticsWindow(o.kind));
            ASSERT_TRUE(window) << o.title << " did not open; told: " << lastTold();
            EXPECT_EQ(window->GetTitle(), o.title);
            ASSERT_FALSE(slider.codes.empty());
            EXPECT_EQ(slider.codes.back(), -2) << "the log position moves while " << o.title << " is open";
            slider.codes.clear();
            EXPECT_TRUE(closes(window, o.kind));
            EXPECT_TRUE(runEventLoopUntil([&] { return !slider.codes.empty(); }, 20000));
            runEventLoopFor(50);
            EXPECT_EQ(slider.codes, std::vector<int>{-1})
                << "closing " << o.title << " gives the log position back, once";
            slider.codes.clear();
        }
    EXPECT_TRUE(boxes.texts.empty());
    main->m_observers.Remove(&slider);
}

// The boost command on the sample as a newcomer meets it: the window opens on the boost reference duty
// table with the shipped library's boost formula and filter, evaluates the drive's pull (the valve's duty
// while the pressure held its target, binned by target and engine speed) and tunes the table's cells to it.
TEST_F(StatisticsStart, OnTheSampleTheBoostWindowTunesTheReferenceDutyFromThePull)
{
    EXPECT_TRUE(
        wxCopyFile(QUOR_SOURCE_DIR "/resources/config/expressiondb.db", temp.file("config/expressiondb.db")));
    ExpressionSQL::setDbFileName(wxString());
    // Three drives: each pull gives every engine-speed cell of its target more samples than a cell needs.
    const wxString log = writeLog("sample.quorlog", description(), 3 * SampleLog::CYCLE_MS / 1000);
    ASSERT_FALSE(log.empty());
    MainFrame* frame = startWith("comm_enabled=0\n", {"-play", log});
    ASSERT_TRUE(frame);
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(untilHistoryFilled(controller));

    pick(frame, idMenuToolsBoostRefDCTune);
    auto* window = dynamic_cast<RTDataStat*>(FindStatisticsWindow(StatisticsKind::Boost));
    ASSERT_TRUE(window) << "the boost command opened no window; told: " << lastTold();
    EXPECT_EQ(window->GetTitle(), "Boost refDC Tune by statistics");
    EXPECT_EQ(window->m_expressionCombo->GetValue(), "boost_dc * 0.39215686274509803");
    EXPECT_EQ(window->m_filterCombo->GetValue(),
              "boost_tgt > 100 && map > boost_tgt - 8 && map < boost_tgt + 8");
    std::vector<wxString> told;
    window->m_messageBox = [&told](const wxString& text, const wxString&, long) { told.push_back(text); };

    wxCommandEvent evaluate(wxEVT_BUTTON, window->m_evalButton->GetId());
    evaluate.SetEventObject(window->m_evalButton);
    window->m_evalButton->GetEventHandler()->ProcessEvent(evaluate);
    ASSERT_TRUE(runEventLoopUntil([&] { return !window->busy(); }, 60000));
    ASSERT_TRUE(window->model().result());
    const RTDataStatCells& cells = *window->model().result();
    const unsigned records = controller->getLogHistory()->getHistoryCount(1);
    EXPECT_EQ(cells.recordCount, static_cast<int>(records));
    // The table's rows run along the target (100 to 240 kPa in 20 kPa steps; the window shows the highest
    // on top), its cells along the engine speed; the pull holds 180 kPa from about 2300 rpm to 6500 rpm,
    // and nothing else passes the filter.
    MTConfigData* config = MTConfigHelper::getMTConfigData();
    ASSERT_TRUE(config);
    const Symbol* duty = config->m_symbolMgr.getSymbol("boostRefDCTgtDepending");
    ASSERT_TRUE(duty);
    STDataMgrFacade* ecu = controller->getSTDataMgr();
    ASSERT_TRUE(ecu);
    const wxArrayInt& targets = window->model().axes().rowValues;
    const int shown = targets.Index(180);
    ASSERT_NE(shown, wxNOT_FOUND) << "no row of the pull's target";
    const unsigned pullRow = static_cast<unsigned>(shown), tableRow = cells.rows - 1 - pullRow;
    int binned = 0;
    for (unsigned r = 0; r < cells.rows; ++r)
        for (unsigned c = 0; c < cells.cols; ++c)
        {
            const size_t n = cells.values[r * cells.cols + c].size();
            binned += static_cast<int>(n);
            if (r != pullRow)
                EXPECT_EQ(n, 0u) << "a sample off the pull's target in row " << r;
        }
    EXPECT_GT(binned, 0) << "the pull lies on the table; "
                         << window->m_infoText->GetValue().utf8_str().data();
    for (unsigned c = 1; c < 7; ++c)
        EXPECT_GE(cells.values[pullRow * cells.cols + c].size(), 15u) << "engine-speed cell " << c;

    std::vector<std::vector<double>> before(cells.rows);
    for (unsigned r = 0; r < cells.rows; ++r)
        for (unsigned c = 0; c < cells.cols; ++c)
            before[r].push_back(ecu->getDataFromViewerModel(*duty, r, c));
    wxCommandEvent selectAll(wxEVT_BUTTON, window->m_selectAllButton->GetId());
    selectAll.SetEventObject(window->m_selectAllButton);
    window->m_selectAllButton->GetEventHandler()->ProcessEvent(selectAll);
    wxCommandEvent tune(wxEVT_BUTTON, window->m_tuneButton->GetId());
    tune.SetEventObject(window->m_tuneButton);
    window->m_tuneButton->GetEventHandler()->ProcessEvent(tune);
    ASSERT_FALSE(told.empty()) << "tuning tells what it did";
    EXPECT_TRUE(told.back().EndsWith("cells have been fixed")) << told.back();
    // The drive needs about 4 % more duty than the table gives at each speed it held the target.
    int raised = 0;
    for (unsigned r = 0; r < cells.rows; ++r)
        for (unsigned c = 0; c < cells.cols; ++c)
        {
            const double now = ecu->getDataFromViewerModel(*duty, r, c);
            if (r != tableRow)
            {
                EXPECT_EQ(now, before[r][c]) << "a cell off the pull's target changed: " << r << "/" << c;
                continue;
            }
            if (now == before[r][c])
                continue;
            ++raised;
            EXPECT_NEAR(now - before[r][c], 4, 2.5) << "engine-speed cell " << c;
        }
    EXPECT_GE(raised, 4) << "the cells the pull held are tuned";
    EXPECT_TRUE(closes(window, StatisticsKind::Boost));
}

// A description that names its boost table editor otherwise (as a k7 description may) still opens the boost
// window, on the table editor whose cells are the k7's reference duty by target.
TEST_F(StatisticsStart, TheBoostCommandFindsTheReferenceDutyTableUnderAnotherName)
{
    wxString ini = TempDir::read(description());
    ASSERT_EQ(ini.Replace("BoostRefTgtTable", "boostRefByTarget"), 2u);
    temp.write("config/quorDesk-k7-1.1.90.ini", ini.ToStdString());
    const wxString log = writeLog("sample.quorlog", temp.file("config/quorDesk-k7-1.1.90.ini"), 2);
    ASSERT_FALSE(log.empty());
    MainFrame* frame = startWith("comm_enabled=0\n", {"-play", log});
    ASSERT_TRUE(frame);
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(untilHistoryFilled(controller));
    MTConfigData* config = MTConfigHelper::getMTConfigData();
    ASSERT_TRUE(config);
    ASSERT_EQ(config->m_tableEditors.count("BoostRefTgtTable"), 0u);

    pick(frame, idMenuToolsBoostRefDCTune);
    auto* window = dynamic_cast<RTDataStat*>(FindStatisticsWindow(StatisticsKind::Boost));
    ASSERT_TRUE(window) << "told: " << lastTold();
    EXPECT_EQ(window->model().axes().rows(), 8u);
    EXPECT_TRUE(closes(window, StatisticsKind::Boost));
}

// A description lacking what a log tool needs: the tool opens no window and tells its reason in a box and
// in the user log, naming what is missing.
TEST_F(StatisticsStart, AToolTheDescriptionCannotServeTellsWhyInABoxAndTheUserLog)
{
    const wxString log = writeLog("sample.quorlog", description(), 2);
    ASSERT_FALSE(log.empty());
    MainFrame* frame = startWith("comm_enabled=0\n", {"-play", log});
    ASSERT_TRUE(frame);
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(untilHistoryFilled(controller));
    MTConfigData* config = MTConfigHelper::getMTConfigData();
    ASSERT_TRUE(config);

    enum Lack
    {
        NoTables,   // the description describes no table at all
        NoChannels, // its tables' axes follow channels it does not have
    };
    const struct
    {
        int command;
        StatisticsKind kind;
        const char* title;
        Lack lack;
        const char* reason;
    } cases[] = {
        {idMenuToolsVETune, StatisticsKind::VE, "VE Tune by statistics", NoTables,
         "The ECU description has no table"},
        {idMenuSparkStat, StatisticsKind::Spark, "Spark statistics", NoTables,
         "The ECU description has no table"},
        {idMenuToolsBoostRefDCTune, StatisticsKind::Boost, "Boost refDC Tune by statistics", NoTables,
         "The ECU description has no table"},
        {idMenuToolsVETune, StatisticsKind::VE, "VE Tune by statistics", NoChannels,
         "The channels noSuchChannel and"},
        {idMenuSparkStat, StatisticsKind::Spark, "Spark statistics", NoChannels,
         "The channels noSuchChannel and"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.title) + (c.lack == NoTables ? ", no tables" : ", no channels"));
        // The description is changed for this case only and given back after it.
        QuorTableDescH tables;
        std::map<QuorTableDesc*, wxString> channels;
        if (c.lack == NoTables)
        {
            tables = config->m_tableEditors;
            config->m_tableEditors.clear();
        }
        else
            for (auto& entry : config->m_tableEditors)
                if (entry.second)
                {
                    channels[entry.second] = entry.second->xRTSymbol;
                    entry.second->xRTSymbol = "noSuchChannel";
                }
        boxes.texts.clear();
        boxes.captions.clear();
        pick(frame, c.command);
        runEventLoopFor(50);
        EXPECT_EQ(FindStatisticsWindow(c.kind), nullptr) << "a window opened on what is missing";
        ASSERT_EQ(boxes.texts.size(), 1u) << "the reason is not in a box";
        EXPECT_TRUE(boxes.texts[0].StartsWith(c.reason)) << boxes.texts[0];
        EXPECT_EQ(boxes.captions[0], c.title);
        // The Log tab of the started program holds the same reason under the tool's name.
        auto* tab = dynamic_cast<UserLogWindow*>(UserLog::registeredWindow());
        ASSERT_TRUE(tab) << "the program has no Log tab";
        EXPECT_TRUE(runEventLoopUntil([&] { return !tab->updatePending(); }, 20000));
        const wxString logged = wxString(c.title) + ": " + boxes.texts[0];
        EXPECT_TRUE(tab->ToText().Contains(logged)) << "the Log tab lacks \"" << logged << "\"";
        if (c.lack == NoTables)
            config->m_tableEditors = tables;
        else
            for (auto& entry : channels)
                entry.first->xRTSymbol = entry.second;
    }
}

// Another log brings another ECU description: the statistics window built on the one before closes at
// once, also while its evaluation runs, and nothing of it touches the old description's freed tables and
// symbols afterwards (AddressSanitizer sees every such read).
TEST_F(StatisticsStart, AnotherLogClosesTheWindowsBuiltOnTheDescriptionBefore)
{
    const wxString first = writeLog("first.quorlog", description(), 20);
    const wxString second = writeLog("second.quorlog", description(), 2);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    MainFrame* frame = startWith("comm_enabled=0\n", {"-play", first});
    ASSERT_TRUE(frame);
    QuorDeskController* controller = frame->GetController();
    for (bool running : {false, true})
    {
        SCOPED_TRACE(running ? "while an evaluation runs" : "an idle window");
        ASSERT_TRUE(untilHistoryFilled(controller));
        MTConfigData* config = MTConfigHelper::getMTConfigData();
        ASSERT_TRUE(config);
        auto found = config->m_tableEditors.find("veTable");
        ASSERT_NE(found, config->m_tableEditors.end());
        for (const char* name : {"veTableTbl", "veTableTblTPS"})
            config->m_tableEditors[name] = new QuorTableDesc(*found->second);
        config->addSymbol(Symbol::createScalar("alphan", 0, 0, -1));

        pick(frame, idMenuToolsVETune);
        auto* window = dynamic_cast<RTDataStat*>(FindStatisticsWindow(StatisticsKind::VE));
        ASSERT_TRUE(window) << "the VE command opened no statistics window";
        window->m_messageBox = [](const wxString&, const wxString&, long) {};
        if (running)
        {
            window->m_expressionCombo->SetValue("map");
            window->m_filterCombo->SetValue("None");
            wxCommandEvent evaluate(wxEVT_BUTTON, window->m_evalButton->GetId());
            evaluate.SetEventObject(window->m_evalButton);
            window->m_evalButton->GetEventHandler()->ProcessEvent(evaluate);
            EXPECT_TRUE(window->busy());
        }

        openLog(frame, running ? first : second);
        EXPECT_EQ(FindStatisticsWindow(StatisticsKind::VE), nullptr)
            << "the window on the old description is still offered";
        const wxString title = window->GetTitle();
        EXPECT_TRUE(runEventLoopUntil([&] { return !wxTopLevelWindows.Find(window); }, 20000))
            << "the window on the old description stays open";
        // The Log tab says why the window went.
        auto* tab = dynamic_cast<UserLogWindow*>(UserLog::registeredWindow());
        ASSERT_TRUE(tab) << "the program has no Log tab";
        EXPECT_TRUE(runEventLoopUntil([&] { return !tab->updatePending(); }, 20000));
        EXPECT_TRUE(
            tab->ToText().Contains(title + ": closed, it was built on the ECU description that another log"))
            << tab->ToText();
    }
}
