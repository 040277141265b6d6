#include "app/ProgramModules.h"

#include "app/DeviceDialogWindows.h"
#include "app/DisplayWindows.h"
#include "app/EepromConfigWindows.h"
#include "app/ErrorReportWindows.h"
#include "app/FileBrowserWindows.h"
#include "app/FirmwareTransferWindows.h"
#include "app/GPSWindows.h"
#include "app/LogFrameView.h"
#include "app/MainFrame.h"
#include "app/ModbusWindows.h"
#include "app/ProjectWindows.h"
#include "app/QuickUpgradeAdapters.h"
#include "app/QuorDeskController.h"
#include "app/SDCardWindows.h"
#include "app/SettingsImportWindows.h"
#include "app/SetupWindows.h"
#include "app/StatisticsWindows.h"
#include "app/ToolBarFlags.h"
#include "app/ToolWindows.h"
#include "app/TriggerLogWindows.h"
#include "app/TriggerSignalWindows.h"
#include "app/WebWindows.h"
#include "app/WindowRegistry.h"
#include "app/toolbar/ToolBarToolCreators.h"
#include "comm/device/QuorDeviceController.h"
#include "common/QuorContext.h"
#include "descriptors/ui/LogGraphEditors.h"
#include "descriptors/ui/MVG_ProfilesEditor.h"
#include "descriptors/ui/NewGaugeDescriptorDialog.h"
#include "descriptors/ui/QuorFlagDescEditor.h"
#include "dialogs/core/CamshaftTableLockViewer.h"
#include "dialogs/core/Table3DFrame.h"
#include "editors/CurveEditors.h"
#include "firmware/ui/BootLoaderUpgradeWizard.h"
#include "firstwindows/WindowHalves.h"
#include "gps/GPSCommunicationController.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/HistoryLogPlayer.h"
#include "loghistory/LogHistoryMgr.h"
#include "loghistory/LogHistoryMultigraph.h"
#include "loghistory/graph/MultiValueGraph.h"
#include "loghistory/ui/Raw2HighConverterDialog.h"
#include "modbus/QuorModbusClient.h"
#include "triggerlog/ui/TriggerLogResults.h"
#include "widgets/gauges/FlagAndGraphGauges.h"
#include "widgets/gauges/NeedleDigitalArcTextRegistration.h"
#include "widgets/gauges/QuorFlagWidget.h"
#include "widgets/gauges/QuorGaugeDescDialog.h"
#include "widgets/multi/MultiGaugeRegistration.h"
#include "widgets/table/SuperTable.h"
#include "widgets/table/TableEditor.h"
#include "widgets/table/TableEditorController.h"
#include "widgets/table3d/TableEditor3D.h"
#include "wizards/guided/FirmwareUpgradeWizard.h"

namespace {

/// The flags of the main window's toolbars are the dashboards' flag-state gauges.
class QuorFlagToolBarKind : public ToolBarFlagKindIF
{
public:
    QuorWidgetBase* Create(wxWindow* parent, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                           GaugeProperties& record) override
    {
        return new QuorFlagWidget(parent, -1, groups, descs, record);
    }
    bool IsFlag(wxObject* object) override { return dynamic_cast<QuorFlagWidget*>(object) != nullptr; }
    void SetHooks(QuorWidgetBase* flag, SymbolNameSaverBase* saver, LayoutUpdaterBase* updater,
                  MenuExtendsHandlerBase* extender) override
    {
        auto* widget = static_cast<QuorFlagWidget*>(flag);
        widget->SetSymbolSaver(saver);
        widget->SetLayoutUpdater(updater);
        widget->SetMenuExtender(extender);
    }
    wxString GetSelectedSymbol(QuorWidgetBase* flag) override
    {
        return static_cast<QuorFlagWidget*>(flag)->GetSelectedSymbol();
    }
};

} // namespace

MultiGraphDescManager& LogGraphProfiles()
{
    static MultiGraphDescManager* profiles = new MultiGraphDescManager;
    return *profiles;
}

void InstallProgramModules()
{
    // The device settings choose the gauges file for the primary display's shape; without its real size
    // every display counted as square and got the 4:3 dashboard.
    InstallDisplaySizeProvider();
    // The operation check's advice comes in its own list dialog, and the editors that keep their place
    // through the frame-layout settings reach their real windows.
    InstallOpCheckDialog();
    InstallFrameLayoutWindowAccess();
    RegisterNeedleDigitalArcTextGauges();
    RegisterFlagAndGraphGauges();
    RegisterMultiSymbolGauges();
    // A graph draws from the profiles of its descriptor store, which every device load refills; one
    // without a store draws from this empty one, with the built-in look.
    MultiValueGraph::Register(&LogGraphProfiles());
    InstallLogGraphEditors();
    // The log graph's profiles of the program's descriptor store (the built-in empty store without one).
    WindowRegistry::RegisterWindow("Multi Graph profiles", [](wxWindow* parent, const wxVariantHash&) {
        auto* descs = QuorContextHelper::getObjectAs<GaugeDescManager>("GaugeDescManager");
        new MVG_ProfilesEditor(parent, descs,
                               descs && descs->m_multiGraphDescs ? nullptr : &LogGraphProfiles());
        return true;
    });
    // A symbol descriptor for a realtime symbol of the description, in the program's descriptor store.
    WindowRegistry::RegisterWindow("Add new symbol descriptor", [](wxWindow* parent, const wxVariantHash&) {
        auto* descs = QuorContextHelper::getObjectAs<GaugeDescManager>("GaugeDescManager");
        if (!descs)
            return false;
        (new NewGaugeDescriptorDialog(parent, descs))->Show();
        return true;
    });
    // The flags of the device's flag database, in the program's descriptor store; each use a new editor.
    WindowRegistry::RegisterWindow(
        "Quor Flags descriptor editor", [](wxWindow* parent, const wxVariantHash&) {
            auto* descs = QuorContextHelper::getObjectAs<GaugeDescManager>("GaugeDescManager");
            new QuorFlagDescEditor(parent, descs ? descs->m_flagDescs : nullptr);
            return true;
        });
    RegisterGaugeDescEditor();
    TableEditor::RegisterCreator();
    // Tables whose descriptor asks for 3-D show the software 3-D view in place of the grid.
    TableEditorController::SetGrid3DCreator(&TableEditor3D::CreateFor);
    // G on a 2-D table opens its 3-D view in a frame of its own.
    TableEditorController::SetTable3DFrameOpener(&OpenTable3DFrame);
    SuperTable::RegisterCreators();
    InstallCurveEditors();
    RegisterToolBarTools();
    RegisterFirmwareTransferWindows();
    RegisterSDCardWindows();
    RegisterModbusWindows();
    RegisterTriggerSignalWindows();
    RegisterTriggerLogWindows();
    InstallStatisticsWindows();
    RegisterDeviceDialogWindows();
    RegisterGPSWindows();
    RegisterDisplayWindows();
    RegisterEepromConfigWindows();
    RegisterProjectWindows();
    RegisterFileBrowserWindows();
    InstallLogFrameView();
    static TriggerLogResultsWindows triggerLogResults;
    TriggerLogManager::setResultsHost(&triggerLogResults);
    static QuorFlagToolBarKind toolBarFlags;
    ToolBarFlagKindIF::Install(&toolBarFlags);

    // The log converter: the logs to convert in "inputs"; "centre" to centre it on the screen. It converts
    // nothing until the user presses "&Convert".
    WindowRegistry::RegisterWindow("Raw2HighConverterDialog",
                                   [](wxWindow* parent, const wxVariantHash& args) {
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
    WindowRegistry::RegisterWindow("BootLoaderUpgradeWizard", [](wxWindow* parent, const wxVariantHash&) {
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
    WindowRegistry::RegisterWindow("FirmwareUpgradeWizard", [](wxWindow* parent, const wxVariantHash&) {
        auto* frame = dynamic_cast<MainFrame*>(parent);
        QuorDeskController* controller = frame ? frame->GetController() : nullptr;
        if (!controller || !controller->getDeviceController())
            return false;
        FirmwareUpgradeWizard wizard(parent, controller->getDeviceController());
        wizard.RunWizard(wizard.GetPage(0));
        return true;
    });

    RegisterQuickUpgradeWindow();
    RegisterErrorReportWindows();
    RegisterToolWindows();
    RegisterSetupWindows();
    RegisterSettingsImportWindows();
    RegisterWebWindows();
    // A Modbus device connected in place of the ECU.
    DeviceControllerHooks& deviceHooks = QuorDeviceController::hooks();
    if (!deviceHooks.modbusClient)
        deviceHooks.modbusClient = [](QuorDeviceController* controller, const CommunicationConfig& config) {
            return CreateQuorModbusClient(controller, config);
        };
    if (!deviceHooks.modbusRequest)
        deviceHooks.modbusRequest = RequestOverQuorModbusClient;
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
    if (!hooks.gpsLink)
        hooks.gpsLink = [](wxEvtHandler* handler,
                           const wxString& excludedPort) -> std::unique_ptr<GPSCommunicationControllerIF> {
            return std::make_unique<GPSCommunicationController>(handler, excludedPort);
        };
    if (!hooks.multigraph)
        hooks.multigraph = [](LogHistoryBase* main) {
            return std::unique_ptr<LogHistoryBase>(new LogHistoryMultigraph(main));
        };
    // The exhaust camshaft table follows the inlet one while the lock preference is on; the viewer looks
    // at the preference itself, so it is always there.
    if (!hooks.camshaftLocker)
        hooks.camshaftLocker = [] { return std::unique_ptr<STDataViewerBase>(new CamshaftTableLockViewer); };
}
