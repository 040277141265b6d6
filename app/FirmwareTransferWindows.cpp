#include "app/FirmwareTransferWindows.h"

#include "app/LaterWindows.h"
#include "app/MainFrame.h"
#include "app/QuorDeskController.h"
#include "comm/device/QuorDeviceController.h"
#include "firmware/ui/FirmwareTransferDialog.h"
#include "wizards/FirmwareDirector.h"

namespace {

void registerTransfer(const wxString& name, FirmwareChoice::Transfer transfer)
{
    LaterWindows::RegisterWindow(name, [transfer](wxWindow* parent, const wxVariantHash&) {
        auto* frame = dynamic_cast<MainFrame*>(parent);
        QuorDeskController* controller = frame ? frame->GetController() : nullptr;
        QuorDeviceControllerBase* link = controller ? controller->getDeviceController() : nullptr;
        if (!link)
            return false;
        // The director reports to the transfer's window and tells the main window of a verified upload.
        FirmwareTransferDialog::Open(
            parent, *link, transfer, nullptr,
            [parent, link, transfer](FirmwareConfigItemArray& items, FirmwareTransferDialog* window) {
                auto director = std::make_unique<FirmwareDirector>(parent, link);
                director->AddEvtHandler(window);
                if (transfer == FirmwareChoice::VERIFY)
                    director->verifyFirmware(items);
                else if (transfer == FirmwareChoice::PATCH_UPLOAD)
                    director->uploadFirmwarePatch(items);
                else
                    director->uploadFirmware(items);
                return std::unique_ptr<wxEvtHandler>(std::move(director));
            });
        // Opened, or answered in the selection dialog: either way the command was handled here.
        return true;
    });
}

} // namespace

void RegisterFirmwareTransferWindows()
{
    registerTransfer("FirmwareUpload", FirmwareChoice::UPLOAD);
    registerTransfer("FirmwarePatchUpload", FirmwareChoice::PATCH_UPLOAD);
    registerTransfer("FirmwareVerify", FirmwareChoice::VERIFY);
}
