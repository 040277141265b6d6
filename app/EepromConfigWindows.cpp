/*
 * Registers two named windows that lead to the EEPROM configuration commands, one saving and one
 * uploading. Each finds the controller through its parent window and returns false when there is
 * no controller or device to work on.
 */
#include "app/EepromConfigWindows.h"

#include "app/MainFrame.h"
#include "app/QuorDeskController.h"
#include "app/WindowRegistry.h"
#include "comm/device/QuorDeviceController.h"
#include "projects/ui/EepromConfigCommands.h"

void RegisterEepromConfigWindows()
{
    EepromConfigCommands::InstallProgressWindow();
    WindowRegistry::RegisterWindow("EepromCfgSaver", [](wxWindow* parent, const wxVariantHash&) {
        QuorDeskController* controller = MainFrame::ControllerOf(parent);
        if (!controller || !controller->getDeviceController())
            return false;
        EepromConfigCommands::SaveEepromCfg(controller->getDeviceController(), controller->getFirmwareInfo());
        return true;
    });
    WindowRegistry::RegisterWindow("QuorCfg2Upload", [](wxWindow* parent, const wxVariantHash& args) {
        QuorDeskController* controller = MainFrame::ControllerOf(parent);
        if (!controller || !controller->getDeviceController())
            return false;
        QuorDeviceController* device = controller->getDeviceController();
        // The ECU the command is given for, before the chooser's own loop runs: another may answer once the
        // file is chosen.
        const OperationUnit unit = device->unitGivenNow(EepromConfigCommands::UploadName);
        wxVariantHash given(args);
        const auto file = given.find("file");
        // A "file" argument skips the chooser, so a caller that already knows the path can upload
        // without a question.
        const wxString path =
            file != given.end() ? file->second.GetString() : EepromConfigCommands::ChooseQuorCfg2(parent);
        // An empty path, as from a chooser closed without a choice, uploads nothing but still
        // returns true, because the request was handled.
        if (!path.empty())
            EepromConfigCommands::UploadQuorCfg2(device, controller->getFirmwareInfo(), path, unit);
        return true;
    });
}
