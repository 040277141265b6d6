#include "app/SetupWindows.h"

#include "app/MainFrame.h"
#include "app/QuorDeskController.h"
#include "app/WindowRegistry.h"
#include "common/ui/HelpUtil.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"
#include "dialogs/outputs/TriggerSettingsValidatorGUI.h"
#include "dialogs/outputs/TriggerSettingsValues.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "wizards/setup/ECUSetupWizard.h"

namespace {

STDataMgrBase* configurationOf(wxWindow* parent)
{
    auto* frame = dynamic_cast<MainFrame*>(parent);
    QuorDeskController* controller = frame ? frame->GetController() : nullptr;
    return controller ? controller->getSTDataMgr() : nullptr;
}

} // namespace

DoubleHash TriggerSettingsOf(STDataMgrBase& manager, const SymbolTable& symbols)
{
    DoubleHash values;
    for (const wxString& name : TriggerSettingsValues::symbolNames())
    {
        auto found = symbols.find(name);
        if (found != symbols.end() && found->second)
            values[name] = manager.getDataFromViewerModel(*found->second, 0, 0);
    }
    return values;
}

void RegisterSetupWindows()
{
    // Each page writes or burns its group of the edited configuration; without a description there is
    // nothing to set up.
    WindowRegistry::RegisterWindow("ECU Setup Wizard", [](wxWindow* parent, const wxVariantHash&) {
        MTConfigData* description = MTConfigHelper::getMTConfigData();
        STDataMgrBase* configuration = configurationOf(parent);
        if (!description || !configuration)
        {
            ErrorPresenter::get().userLog(
                UL_WARNING, "The ECU setup wizard needs an ECU description: open a log or connect "
                            "the ECU first.");
            return true;
        }
        ECUSetupWizard wizard(parent, configuration, &description->getSymbolTable());
        HelpUtil::bindHelpKey(&wizard, "Engine setup");
        // The wizard shows a Help button on every page: it opens the same page.
        wizard.Bind(wxEVT_WIZARD_HELP, [](wxWizardEvent&) { HelpUtil::showHelp("Engine setup"); });
        wizard.RunWizard(wizard.GetPage(ECUSetupWizard::WelcomePage));
        return true;
    });
    // The trigger settings of the edited configuration against the shipped rules; the window floats over
    // the main window until its pane is closed.
    WindowRegistry::RegisterWindow("Trigger Settings Validation Result", [](wxWindow* parent,
                                                                            const wxVariantHash&) {
        MTConfigData* description = MTConfigHelper::getMTConfigData();
        STDataMgrBase* configuration = configurationOf(parent);
        DoubleHash values;
        if (description && configuration)
            values = TriggerSettingsOf(*configuration, description->getSymbolTable());
        if (values.empty())
            ErrorPresenter::get().userLog(UL_WARNING,
                                          "The ECU description holds none of the trigger settings: no rule "
                                          "can be checked.");
        auto* window = new TriggerSettingsValidatorGUI(parent);
        window->validate(values);
        window->Show();
        return true;
    });
}
