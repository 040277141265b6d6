/*
 * Builds a factory that, on each call, makes two sibling windows on the given parent: the dialog's
 * fields and a button panel that acts on them. The hook, validator, tip and hold are fixed when
 * the factory is made and apply to each dialog it builds; parent, dialog, symbols and data manager
 * come with the call.
 */
#include "dialogs/CalibrationDialogMaker.h"

#include "dialogs/core/CalibrationHook.h"
#include "dialogs/core/DialogLook.h"
#include "dialogs/core/UserDialogTemplate.h"
#include "parsers/UserDialogs.h"

GaugeCarrierAdvFrame::DialogMaker calibrationDialogMaker(CalibrationBase* hook,
                                                         ConfigValidatorBase* validator,
                                                         const wxString& noHookTip,
                                                         StaticViewersController::Hold hold)
{
    // The tip and the hold are copied into the closure, but the validator is captured as a bare
    // pointer, so it must outlive the maker.
    return [hook, validator, noHookTip, hold](wxWindow* parent, UserDialog* dialog, SymbolMgr* symbols,
                                              STDataMgrBase* manager) {
        GaugeCarrierAdvFrame::DialogWindows windows;
        // Nothing is created without a parent or a definition; the caller gets a default
        // DialogWindows.
        if (!parent || !dialog)
            return windows;
        // Built step by step rather than through newInstance: the frame places the dialog itself.
        auto* fields = new UserDialogTemplate();
        fields->setController(manager);
        fields->Create(parent, *dialog, symbols, validator);
        fields->setDialogName(dialog->m_name);
        fields->setCalibration(hook);
        fields->setHold(hold);
        fields->updateData(true);
        fields->SetScrollRate(5, 5);
        auto* buttons = new StaticControlPanel(parent, fields, manager, DialogLook::CARRIER_BUTTONS);
        buttons->update();
        if (!hook)
            buttons->disableCalibration(noHookTip.empty() ? wxString("No calibration runs from this window.")
                                                          : noHookTip);
        windows.dialog = fields;
        windows.buttons = buttons;
        return windows;
    };
}
