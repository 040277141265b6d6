/*
 * Puts the error-report dialogs behind names in the window registry and gives callers two helpers,
 * one for a finished check and one for an ECU model. Each opening looks the store up afresh, so a
 * window works with the store registered at that moment. The report dialog opens even without a
 * store, while both uses of the list dialog need one. Configuration text reaches a report as plain
 * entries of the same kind of hash the dialogs take as arguments.
 */
#include "app/ErrorReportWindows.h"
#include "common/TextChars.h"

#include "app/WindowRegistry.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "data/ConfigFileSaver.h"
#include "errorreport/ErrorReportManager.h"
#include "errorreport/ReportAnswers.h"
#include "errorreport/ui/ErrorReportDialog.h"
#include "errorreport/ui/ErrorReportListDialog.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/ffile.h>
#include <wx/filename.h>

namespace {
ErrorReportManagerIF* registeredStore()
{
    // An object of another class gives null as well, so callers that need a store test the result.
    return wxDynamicCast(QuorContextHelper::getObject("ErrorReportManagerIF"), ErrorReportManagerIF);
}

void registerReportDialog(const char* name, int mode)
{
    // The mode is captured by value because the registered function runs long after this call has
    // returned.
    WindowRegistry::RegisterWindow(name, [mode](wxWindow* parent, const wxVariantHash& args) {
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
    WindowRegistry::RegisterWindow("Previously sent reports",
                                   [](wxWindow* parent, const wxVariantHash& args) {
                                       ErrorReportManagerIF* store = registeredStore();
                                       if (!store)
                                           return false;
                                       ErrorReportListDialog dialog(parent, store, false);
                                       // The presence of "check" is what counts; its value is not
                                       // read.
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

void AddCurrentConfiguration(wxVariantHash& info, const FirmwareInfo& firmware, STDataModelBase* model,
                             const wxString& tableSet)
{
    if (!model || firmware.isEmpty() || !firmware.isValid() ||
        !wxFileName::FileExists(firmware.getHeaderFile()))
        return;
    // CreateTempFileName already creates the file, so it has to be removed after a failed write
    // too.
    const wxString temp = wxFileName::CreateTempFileName("quorcfg");
    wxString text;
    wxString error;
    if (ConfigFileSaver::WriteTo(temp, firmware, model, &error))
    {
        TextChars::readUtf8File(temp, text);
    }
    else
        Logger::log(LOG_WARNING, "Error report: the configuration cannot go with the report: " + error);
    wxRemoveFile(temp);
    // Both keys are set or neither is: a failed write leaves the text empty and ends here.
    if (text.empty())
        return;
    info["quorcfgName"] = ConfigFileSaver::BaseName(firmware, tableSet);
    info["quorcfgData"] = text;
}
