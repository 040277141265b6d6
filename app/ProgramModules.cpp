#include "app/ProgramModules.h"

#include "app/QuorDeskController.h"
#include "editors/CurveEditors.h"
#include "loghistory/LogHistoryMgr.h"
#include "loghistory/LogHistoryMultigraph.h"
#include "widgets/gauges/FlagAndGraphGauges.h"
#include "widgets/gauges/NeedleDigitalArcTextRegistration.h"
#include "widgets/gauges/QuorGaugeDescDialog.h"
#include "widgets/table/SuperTable.h"
#include "widgets/table/TableEditor.h"

void InstallProgramModules()
{
    RegisterNeedleDigitalArcTextGauges();
    RegisterFlagAndGraphGauges();
    RegisterGaugeDescEditor();
    TableEditor::RegisterCreator();
    SuperTable::RegisterCreators();
    InstallCurveEditors();

    QuorDeskControllerHooks& hooks = QuorDeskController::hooks();
    if (!hooks.logHistory)
        hooks.logHistory = [](RTDataMgrBase* rt, STDataMgrBase* st, SymbolMgr* symbols) {
            return std::unique_ptr<LogHistoryBase>(new LogHistoryMgr(rt, st, symbols));
        };
    if (!hooks.multigraph)
        hooks.multigraph = [](LogHistoryBase* main) {
            return std::unique_ptr<LogHistoryBase>(new LogHistoryMultigraph(main));
        };
}
