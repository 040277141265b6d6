#include "app/ErrorReportWindows.h"

#include "app/LaterWindows.h"
#include "common/QuorContext.h"
#include "errorreport/ErrorReportManager.h"
#include "errorreport/ReportAnswers.h"
#include "errorreport/ui/ErrorReportDialog.h"
#include "errorreport/ui/ErrorReportListDialog.h"

namespace {
ErrorReportManagerIF* registeredStore()
{
    return wxDynamicCast(QuorContextHelper::getObject("ErrorReportManagerIF"), ErrorReportManagerIF);
}

void registerReportDialog(const char* name, int mode)
{
    LaterWindows::RegisterWindow(name, [mode](wxWindow* parent, const wxVariantHash& args) {
        ErrorReportDialog dialog(parent, mode);
        dialog.SetStore(registeredStore());
        for (const auto& entry : args)
            dialog.SetInfo(entry.first, entry.second);
        dialog.ShowModal(false);
        return true;
    });
}
} // namespace

void RegisterErrorReportWindows()
{
    registerReportDialog("Error reporting", 0);
    registerReportDialog("Quor Sharing Center", 1);
    LaterWindows::RegisterWindow("Previously sent reports", [](wxWindow* parent, const wxVariantHash& args) {
        ErrorReportManagerIF* store = registeredStore();
        if (!store)
            return false;
        ErrorReportListDialog dialog(parent, store, false);
        if (args.find("check") != args.end())
            dialog.CheckListState();
        dialog.ShowModal();
        return true;
    });
}

void ShowChangedReports(wxWindow* parent, const ReportCheckResult& result)
{
    ErrorReportManagerIF* store = registeredStore();
    if (!store)
        return;
    ErrorReportListDialog dialog(parent, store, true);
    Int2wxVariantHashHash states = result.states;
    Int2wxVariantHashHash descs = result.statusDescs;
    dialog.UpdateListState(states, descs);
    dialog.ShowModal();
}
