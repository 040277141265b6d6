#include "app/StatisticsWindows.h"

#include "app/MainFrame.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "common/ui/HelpUtil.h"
#include "config/UserLog.h"
#include "data/STDataMgr.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "rtdatastat/RTDataStatExporter.h"
#include "rtdatastat/ui/RTDataStat.h"

namespace {
/// The VE and boost windows share one id, so either command brings up an open one of the two.
long s_veOrBoostWindow = wxID_NONE;
long s_sparkWindow = wxID_NONE;

long& windowIdOf(StatisticsKind kind)
{
    return kind == StatisticsKind::Spark ? s_sparkWindow : s_veOrBoostWindow;
}

struct KindText
{
    const char* title;
    const char* table;
    const char* alphaNTable;
    int flags;
    const char* kind;
    /// The cells symbol of the table in a description that names its table editors otherwise.
    const char* cells;
};

KindText textOf(StatisticsKind kind)
{
    switch (kind)
    {
    case StatisticsKind::VE:
        // The VE window alone exports: its exporter writes the statistics beside the log.
        return {"VE Tune by statistics",       "veTableTbl", "veTableTblTPS",
                0x7A | RTDataStat::FlagExport, "ve",         "veTable"};
    case StatisticsKind::Boost:
        return {"Boost refDC Tune by statistics", "BoostRefTgtTable", "BoostRefTgtTable", 0x5B, "boost",
                "boostRefDCTgtDepending"};
    default:
        return {"Spark statistics", "sparkTbl", "sparkTblBlend", 0x03, "spark", "sparkTable"};
    }
}

/// Why a window cannot open: in the user log, and in a box the user answers.
void refuse(const wxString& title, const wxString& why)
{
    UserLog::uLog(UL_WARNING, title + ": " + why);
    MyApp::ShowMessageBox(why, title, wxOK | wxICON_INFORMATION, MsgDlgExtraButtonsObjArray());
}
} // namespace

QuorTableDesc* FindTableDesc(MTConfigData& description, const wxString& name, const wxString& cells)
{
    auto found = description.m_tableEditors.find(name);
    if (found != description.m_tableEditors.end() && found->second)
        return found->second;
    if (!cells.empty())
        for (auto& entry : description.m_tableEditors)
            if (entry.second && entry.second->zSTSymbol == cells)
                return entry.second;
    return nullptr;
}

wxWindow* FindStatisticsWindow(StatisticsKind kind)
{
    const long id = windowIdOf(kind);
    wxWindow* window = id == wxID_NONE ? nullptr : wxWindow::FindWindowById(id);
    auto* statistics = dynamic_cast<RTDataStat*>(window);
    return statistics && statistics->releasedDescription() ? nullptr : window;
}

void CloseStatisticsWindows()
{
    for (StatisticsKind kind : {StatisticsKind::VE, StatisticsKind::Spark})
        if (auto* window = dynamic_cast<RTDataStat*>(FindStatisticsWindow(kind)))
        {
            // The window vanishes from under the user: the Log tab says why.
            UserLog::uLog(UL_INFO, window->GetTitle() +
                                       ": closed, it was built on the ECU description that another log or "
                                       "the connected ECU has replaced; open it again for the new one.");
            window->closeForNewDescription();
        }
}

void InstallStatisticsWindows()
{
    // The windows hold the description's table and symbols, and their worker reads the log with them:
    // a new description (connecting, another log) would leave them pointing at freed objects.
    static const int listener = MTConfigHelper::addReplaceListener(&CloseStatisticsWindows);
    (void)listener;
}

bool OpenStatisticsWindow(MainFrame* frame, StatisticsKind kind)
{
    if (wxWindow* open = FindStatisticsWindow(kind))
    {
        open->Raise();
        open->SetFocus();
        return true;
    }
    QuorDeskController* controller = frame ? frame->GetController() : nullptr;
    MTConfigData* config = MTConfigHelper::getMTConfigData();
    auto* main = controller ? dynamic_cast<LogHistoryMgr*>(controller->getLogHistory()) : nullptr;
    const KindText text = textOf(kind);
    if (!controller || !config || !main)
    {
        refuse(text.title, "Log statistics need an ECU description and a log.");
        return false;
    }
    wxString tableName = text.table;
    // A description with no alpha-N switch (neither "alphan" nor the hybrid settings) runs on pressure, as
    // the live VE analyzer takes it.
    if (kind != StatisticsKind::Boost && frame->helperIsAlphaN(&config->m_symbolMgr) == 1)
        tableName = text.alphaNTable;
    QuorTableDesc* table = FindTableDesc(*config, tableName, text.cells);
    const wxString problem = RTDataStat::checkTable(table, &config->m_symbolMgr);
    if (!problem.empty())
    {
        refuse(text.title, table ? problem : "The ECU description has no table \"" + tableName + "\".");
        return false;
    }
    // The window works on a copy of the log: the replay and the log position wait until it closes.
    if (FilePlayCommander* replay = controller->getFilePlayCommander())
    {
        if (replay->IsPlaying())
            replay->Stop();
        replay->enableTools(false);
    }
    main->enableSlider(false);
    auto* copy = new LogHistoryMgr(*main);
    auto* window = new RTDataStat(frame, text.title, copy, copy, table, text.flags);
    window->setStatType(text.kind);
    // The VE window tunes whole percents: its samples are truncated before they are binned.
    window->model().m_truncateValues = kind == StatisticsKind::VE;
    if (kind == StatisticsKind::VE)
        window->setDataExporter(new RTDataStatVEExporter(copy->getLogFileName(), &config->m_symbolMgr,
                                                         controller->getSTDataMgr(), "veTable"));
    if (kind != StatisticsKind::Spark)
        window->m_ecuConfigMgr = controller->getSTDataMgr();
    RTDataMgrBase* rt = copy->GetRTDataMgr();
    rt->RegisterViewer(window);
    window->m_mgr = rt;
    rt->requireChanged();
    HelpUtil::bindHelpKey(window, "Log statistics");
    window->Show();
    windowIdOf(kind) = window->wxFrame::GetId();
    return true;
}

void StatisticsWindowClosed(MainFrame* frame)
{
    QuorDeskController* c = frame ? frame->GetController() : nullptr;
    // Online the connection decides the replay tools; without records there is nothing to replay.
    if (!c || c->isECUOnline() || !c->getLogHistory() || c->getLogHistory()->getHistoryCount(1) == 0)
        return;
    if (FilePlayCommander* replay = c->getFilePlayCommander())
    {
        replay->enablePlayTool(true);
        replay->enableSpeedTool(true);
        replay->enableRepeatTool(true);
        replay->Reset();
    }
    if (auto* main = dynamic_cast<LogHistoryMgr*>(c->getLogHistory()))
        main->enableSlider(true);
}
