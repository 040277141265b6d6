#include "app/ProgramModules.h"

#include "app/DeviceDialogWindows.h"
#include "app/FirmwareTransferWindows.h"
#include "app/SDCardWindows.h"
#include "app/LaterWindows.h"
#include "app/MainFrame.h"
#include "app/QuickUpgradeAdapters.h"
#include "app/QuorDeskController.h"
#include "comm/device/QuorDeviceController.h"
#include "app/toolbar/ToolBarToolCreators.h"
#include "editors/CurveEditors.h"
#include "firmware/ui/BootLoaderUpgradeWizard.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/HistoryLogPlayer.h"
#include "loghistory/LogHistoryMgr.h"
#include "loghistory/LogHistoryMultigraph.h"
#include "loghistory/graph/MultiValueGraph.h"
#include "loghistory/ui/Raw2HighConverterDialog.h"
#include "widgets/gauges/FlagAndGraphGauges.h"
#include "widgets/gauges/NeedleDigitalArcTextRegistration.h"
#include "widgets/gauges/QuorGaugeDescDialog.h"
#include "widgets/table/SuperTable.h"
#include "widgets/table/TableEditor.h"
#include "wizards/guided/FirmwareUpgradeWizard.h"

MultiGraphDescManager& LogGraphProfiles()
{
    static MultiGraphDescManager* profiles = new MultiGraphDescManager;
    return *profiles;
}

void InstallProgramModules()
{
    RegisterNeedleDigitalArcTextGauges();
    RegisterFlagAndGraphGauges();
    // Until a device's profile database is loaded, every graph draws with the built-in look.
    MultiValueGraph::Register(&LogGraphProfiles());
    RegisterGaugeDescEditor();
    TableEditor::RegisterCreator();
    SuperTable::RegisterCreators();
    InstallCurveEditors();
    RegisterToolBarTools();
    RegisterFirmwareTransferWindows();
    RegisterSDCardWindows();
    RegisterDeviceDialogWindows();

    // The log converter: the logs to convert in "inputs"; "centre" to centre it on the screen. It converts
    // nothing until the user presses "&Convert".
    LaterWindows::RegisterWindow("Raw2HighConverterDialog", [](wxWindow* parent, const wxVariantHash& args) {
        auto* window = new Raw2HighConverterDialog(parent);
        wxVariantHash given(args);
        auto inputs = given.find("inputs");
        if (inputs != given.end())
            for (const wxString& log : inputs->second.GetArrayString())
                window->setInputFile(log);
        if (given.count("centre"))
            window->Centre();
        window->Show();
        return true;
    });

    // The boot loader upgrade: a modal wizard over the main window's device link, which it stops while it
    // runs and restarts on Finish after a successful upload.
    LaterWindows::RegisterWindow("BootLoaderUpgradeWizard", [](wxWindow* parent, const wxVariantHash&) {
        auto* frame = dynamic_cast<MainFrame*>(parent);
        QuorDeskController* controller = frame ? frame->GetController() : nullptr;
        if (!controller || !controller->getDeviceController())
            return false;
        BootLoaderUpgradeWizard wizard(parent, controller->getDeviceController());
        wizard.RunWizard(wizard.GetPage(0));
        return true;
    });

    // The guided firmware upgrade, for devices whose boot loader takes it (boot types 4 and 5): a modal
    // wizard over the same link; after a verified upload it tells the main window and restarts detection.
    LaterWindows::RegisterWindow("FirmwareUpgradeWizard", [](wxWindow* parent, const wxVariantHash&) {
        auto* frame = dynamic_cast<MainFrame*>(parent);
        QuorDeskController* controller = frame ? frame->GetController() : nullptr;
        if (!controller || !controller->getDeviceController())
            return false;
        FirmwareUpgradeWizard wizard(parent, controller->getDeviceController());
        wizard.RunWizard(wizard.GetPage(0));
        return true;
    });

    RegisterQuickUpgradeWindow();
    QuorDeskControllerHooks& hooks = QuorDeskController::hooks();
    if (!hooks.logHistory)
        hooks.logHistory = [](RTDataMgrBase* rt, STDataMgrBase* st, SymbolMgr* symbols) {
            return std::unique_ptr<LogHistoryBase>(new LogHistoryMgr(rt, st, symbols));
        };
    if (!hooks.filePlayCommander)
        // The replay reads the main history and posts its packets to the controller, which takes them the
        // road of live input (the history, in log mode, only moves its current record).
        hooks.filePlayCommander = [](QuorDeskController* controller) -> std::unique_ptr<FilePlayCommander> {
            if (!controller->getLogHistory())
                return nullptr;
            return std::make_unique<FilePlayCommander>(controller->getLogHistory(), controller,
                                                       HistoryLogPlayer::factory());
        };
    if (!hooks.multigraph)
        hooks.multigraph = [](LogHistoryBase* main) {
            return std::unique_ptr<LogHistoryBase>(new LogHistoryMultigraph(main));
        };
}
