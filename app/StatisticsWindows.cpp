#include "app/StatisticsWindows.h"

#include "app/MainFrame.h"
#include "app/QuorDeskController.h"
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
};

KindText textOf(StatisticsKind kind)
{
    switch (kind)
    {
    case StatisticsKind::VE:
        return {"VE Tune by statistics", "veTableTbl", "veTableTblTPS", 0x7A, "ve"};
    case StatisticsKind::Boost:
        return {"Boost refDC Tune by statistics", "BoostRefTgtTable", "BoostRefTgtTable", 0x5B, "boost"};
    default:
        return {"Spark statistics", "sparkTbl", "sparkTblBlend", 0x03, "spark"};
    }
}
} // namespace

wxWindow* FindStatisticsWindow(StatisticsKind kind)
{
    const long id = windowIdOf(kind);
    return id == wxID_NONE ? nullptr : wxWindow::FindWindowById(id);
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
    if (!controller || !config || !main)
    {
        UserLog::uLog(UL_WARNING, "Log statistics need an ECU description and a log");
        return false;
    }
    const KindText text = textOf(kind);
    wxString tableName = text.table;
    if (kind != StatisticsKind::Boost)
    {
        const int alphaN = frame->helperIsAlphaN(&config->m_symbolMgr);
        if (alphaN < 0)
        {
            UserLog::uLog(UL_WARNING, "The ECU description does not tell whether the engine runs alpha-N");
            return false;
        }
        if (alphaN == 1)
            tableName = text.alphaNTable;
    }
    auto found = config->m_tableEditors.find(tableName);
    QuorTableDesc* table = found == config->m_tableEditors.end() ? nullptr : found->second;
    const wxString problem = RTDataStat::checkTable(table, &config->m_symbolMgr);
    if (!problem.empty())
    {
        UserLog::uLog(UL_WARNING, wxString(text.title) + ": " + problem);
        return false;
    }
    if (FilePlayCommander* replay = controller->getFilePlayCommander())
    {
        if (replay->IsPlaying())
            replay->Stop();
        replay->enableTools(false);
    }
    auto* copy = new LogHistoryMgr(*main);
    auto* window = new RTDataStat(frame, text.title, copy, copy, table, text.flags);
    window->setStatType(text.kind);
    window->m_truncateValues = kind == StatisticsKind::VE;
    if (kind == StatisticsKind::VE)
        window->setDataExporter(new RTDataStatVEExporter(copy->getLogFileName(), &config->m_symbolMgr,
                                                         controller->getSTDataMgr(), "veTable"));
    if (kind != StatisticsKind::Spark)
        window->m_ecuConfigMgr = controller->getSTDataMgr();
    RTDataMgrBase* rt = copy->GetRTDataMgr();
    rt->RegisterViewer(window);
    window->m_mgr = rt;
    rt->requireChanged();
    // Closing gives the replay back when the log can be replayed (the handler does the same for each
    // window, so a second binding changes nothing).
    frame->Bind(RTDataStatClosedEvent, [frame](wxCommandEvent&) {
        QuorDeskController* c = frame->GetController();
        if (c && !c->isOnline() && c->getFilePlayCommander() && c->getLogHistory() &&
            c->getLogHistory()->getHistoryCount(1) > 0)
            c->getFilePlayCommander()->enableTools(true);
    });
    window->Show();
    windowIdOf(kind) = window->wxFrame::GetId();
    return true;
}
