/*
 * Both choices build a SimpleFwDlg on the stack, fill it, run it through one shared shower and
 * copy the result out before the dialog is destroyed. The caller's output is written only on
 * success, so a cancelled choice leaves it as it was. The transfer choice also has to resume the
 * controller whenever it returns false.
 */
#include "firmware/ui/FirmwareChoice.h"

#include "firmware/ui/FirmwareUiPrompter.h"

#include "comm/device/QuorDeviceControllerBase.h"

namespace {
FirmwareChoice::Shower& installedShower()
{
    // Created on first use and shared by all choices; it starts empty, which means the dialog's
    // own modal loop.
    static FirmwareChoice::Shower shower;
    return shower;
}

int showChoiceDialog(SimpleFwDlg& dialog)
{
    const FirmwareChoice::Shower& shower = installedShower();
    return shower ? shower(dialog) : dialog.ShowModal();
}
} // namespace

FirmwareChoice::Shower FirmwareChoice::setShower(Shower shower)
{
    // The old shower is moved out before the new one takes its place, so a caller can put it back
    // afterwards.
    Shower before = std::move(installedShower());
    installedShower() = std::move(shower);
    return before;
}

int FirmwareChoice::show(SimpleFwDlg& dialog)
{
    return showChoiceDialog(dialog);
}

bool FirmwareChoice::chooseForTransfer(wxWindow* parent, QuorDeviceControllerBase& controller,
                                       Transfer transfer, ProjectIF* project, FirmwareConfigItemArray& items,
                                       FirmwareConfigItemOwner& owner)
{
    // Declared before the dialog, so it outlives it: Init below may be given its address.
    const FirmwareInfo info = controller.getFirmwareInfo();
    SimpleFwDlg dialog(parent, transfer, info);
    if (project && transfer != PATCH_UPLOAD)
        dialog.Init(project);
    else
        dialog.Init(&info);
    FirmwareConfigItemArray chosen;
    const bool confirmed = showChoiceDialog(dialog) == wxID_OK;
    if (confirmed)
        dialog.getFirmwareConfigItemArray(chosen, &owner);
    // Confirming a store without any release leaves nothing to transfer: the link goes back as on Cancel,
    // and the user learns why nothing happened.
    if (chosen.empty())
    {
        controller.resume(0);
        if (confirmed)
            FirmwareUiPrompter::get().messageBox(
                wxString("No firmware release was chosen: nothing is ") +
                    (transfer == VERIFY ? "verified" : "uploaded") +
                    ". Choose a release in the list (Tools > Firmware > Firmware web tool fetches releases).",
                dialog.GetTitle(), FirmwareUiPrompter::BOX_WARNING);
        return false;
    }
    items = chosen;
    return true;
}

bool FirmwareChoice::chooseForProject(wxWindow* parent, const wxString& title, const FirmwareInfo& info,
                                      ProjectIF* project, ProjectRelease& release)
{
    SimpleFwDlg dialog(parent, title, info);
    dialog.Init(project);
    if (showChoiceDialog(dialog) != wxID_OK)
        return false;
    FwPath* record = dialog.GetFwPath();
    // A confirmation without a release record counts as no choice, and `release` is still
    // untouched here.
    if (!record)
        return false;
    release.version = record->m_versionStr;
    release.use16x14 = record->m_use16x14;
    // The items go before their owner, so the list never refers to entries already released; both
    // are then refilled together.
    release.items.clear();
    release.owner.clear();
    dialog.getFirmwareConfigItemArray(release.items, &release.owner);
    return true;
}
