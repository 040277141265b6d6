#include "app/FirmwareTransferWindows.h"

#include "app/MainFrame.h"
#include "app/QuorDeskController.h"
#include "app/QuorDeskEventDispatcher.h"
#include "app/WindowRegistry.h"
#include "comm/device/QuorDeviceController.h"
#include "firmware/ui/FirmwareTransferDialog.h"
#include "wizards/FirmwareDirector.h"

namespace {

/// The director of one transfer from the menu, on the main window's event dispatcher for as long as it
/// lives: a link that fails mid-transfer reaches it, so the transfer ends instead of waiting for pages.
/// Every transfer has a director of its own, as the firmware wizard has: the switches one caller sets stay
/// with its own transfer. The wizard's upload posts no uploaded notice to the main window, and it never
/// clears that switch; on a director shared with the menu a later upload from the menu would not tell the
/// main window either, and the window would not offer the configuration to put back on the new firmware.
class MenuTransferDirector : public FirmwareDirector
{
public:
    MenuTransferDirector(MainFrame* frame, QuorDeviceControllerBase* link)
        : FirmwareDirector(frame, link), m_dispatcher(frame->GetEventDispatcherRef())
    {
        // The transfer window shows the progress and the result; a modal progress window of the
        // director's own would keep the user from it.
        m_showDialogs = false;
        if (const auto dispatcher = m_dispatcher.lock())
            dispatcher->addEventHandler(this);
    }
    ~MenuTransferDirector() override
    {
        // A transfer window still open when the main window ends goes with the main window's children,
        // after its dispatcher: then there is nothing left to leave.
        if (const auto dispatcher = m_dispatcher.lock())
            dispatcher->removeEventHandler(this);
    }

private:
    std::weak_ptr<QuorDeskEventDispatcher> m_dispatcher;
};

void registerTransfer(const wxString& name, FirmwareChoice::Transfer transfer)
{
    WindowRegistry::RegisterWindow(name, [transfer](wxWindow* parent, const wxVariantHash&) {
        auto* frame = dynamic_cast<MainFrame*>(parent);
        QuorDeskController* controller = frame ? frame->GetController() : nullptr;
        QuorDeviceControllerBase* link = controller ? controller->getDeviceController() : nullptr;
        if (!link)
            return false;
        // The director reports to the transfer's window and tells the main window of a verified upload.
        FirmwareTransferDialog::Open(
            parent, *link, transfer, nullptr,
            [frame, link, transfer](FirmwareConfigItemArray& items, FirmwareTransferDialog* window) {
                auto director = std::make_unique<MenuTransferDirector>(frame, link);
                director->AddEvtHandler(window);
                FirmwareDirector* running = director.get();
                window->setAborter([running] { running->abort(); });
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
