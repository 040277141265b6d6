// The log statistics through the program's own start-up: the VE command of the main window opens the
// statistics window on a copy of the log the program holds, stops the replay, and an evaluation there
// covers every record of that log.
#include "app/StatisticsWindows.h"
#include "app/MainFrameIds.h"
#include "app/SampleLog.h"
#include "data/symbols/Symbol.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryBase.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "rtdatastat/AccSetMatrix.h"
#include "rtdatastat/ui/RTDataStat.h"
#include "tests/app/MainFrameTestSupport.h"

#include <wx/button.h>
#include <wx/combobox.h>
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
};
} // namespace

TEST_F(StatisticsStart, TheVECommandOpensTheWindowOnTheLogAndEvaluatesEveryRecord)
{
    const wxString log = temp.file("runs/sample.quorlog");
    wxFileName::Mkdir(temp.file("runs"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxString error;
    ASSERT_TRUE(SampleLog::Write(description(), log, 3, &error)) << error.utf8_str().data();
    MainFrame* frame = startWith("comm_enabled=0\n", {"-play", log});
    ASSERT_TRUE(frame);
    QuorDeskController* controller = frame->GetController();
    wxActivateEvent activate(wxEVT_ACTIVATE, true, frame->GetId());
    activate.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(activate);
    ASSERT_TRUE(
        runEventLoopUntil([&] { return controller->getLogHistory()->getHistoryCount(1) > 0; }, 30000));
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
    wxCommandEvent command(wxEVT_MENU, idMenuToolsVETune);
    command.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(command);
    auto* window = dynamic_cast<RTDataStat*>(FindStatisticsWindow(StatisticsKind::VE));
    ASSERT_TRUE(window) << "the VE command opened no statistics window";
    EXPECT_EQ(window->GetTitle(), "VE Tune by statistics");
    EXPECT_FALSE(replay->IsPlaying()) << "the replay stops for the statistics";
    EXPECT_EQ(FindStatisticsWindow(StatisticsKind::Boost), window) << "VE and boost share one window";

    window->m_messageBox = [](const wxString&, const wxString&, long) {};
    window->m_expressionCombo->SetValue("map");
    window->m_filterCombo->SetValue("None");
    wxCommandEvent evaluate(wxEVT_BUTTON, window->m_evalButton->GetId());
    evaluate.SetEventObject(window->m_evalButton);
    window->m_evalButton->GetEventHandler()->ProcessEvent(evaluate);
    ASSERT_TRUE(runEventLoopUntil([&] { return !window->busy(); }, 60000));
    ASSERT_TRUE(window->model().result());
    const RTDataStatCells& cells = *window->model().result();
    const unsigned records = controller->getLogHistory()->getHistoryCount(1);
    EXPECT_EQ(cells.recordCount, static_cast<int>(records));
    int binned = 0;
    for (unsigned i = 0; i < cells.stats.size(); ++i)
        binned += static_cast<int>(cells.values[i].size());
    EXPECT_GT(binned, 0) << "the drive lies on the table";
    const int counted = binned + cells.outOfRange + cells.filteredOut.sumOfElements();
    EXPECT_EQ(counted, static_cast<int>(records)) << "every record is counted once";
    EXPECT_TRUE(window->m_infoText->GetValue().StartsWith(wxString::Format("Total: %u\n", records)));

    window->Close();
    EXPECT_TRUE(
        runEventLoopUntil([&] { return FindStatisticsWindow(StatisticsKind::VE) == nullptr; }, 20000));
}
