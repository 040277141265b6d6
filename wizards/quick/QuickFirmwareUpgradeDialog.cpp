/*
 * Builds the quick upgrade as an ordered row of step pages, chooses the closing caption from how
 * the steps ended, and routes the steps' questions through one replaceable handler. The pages take
 * their collaborators from the descriptor given to the constructor. SetFinished reads the state of
 * each page and settles the caption before the base dialog finishes.
 */
#include "wizards/quick/QuickFirmwareUpgradeDialog.h"

#include "common/ui/ModalQueue.h"
#include "firmware/id/FirmwareInfo.h"
#include "wizard/core/StateWizardDescHelper.h"
#include "wizard/core/StateWizardSummaryPage.h"
#include "wizards/quick/QFU_Steps.h"

#include <wx/msgdlg.h>

namespace {
QuickFirmwareUpgradeDialog::Asker& quickAsker()
{
    // One handler shared by all dialogs; it is empty until SetAsker installs one.
    static QuickFirmwareUpgradeDialog::Asker asker;
    return asker;
}

/// How bad a step's end is: a failure, then anything short of success, then success.
int quickSeverity(int state)
{
    // The state numbers do not sort by severity, so they are ranked here: 3 gives 0, 6 gives 2,
    // and 4, for example, gives 1.
    switch (state)
    {
    case 3:
        return 0;
    case 6:
        return 2;
    default:
        return 1;
    }
}

const wxString quickSuccessCaption = "The firmware update is successful!";
} // namespace

QuickFirmwareUpgradeDialog::QuickFirmwareUpgradeDialog(wxWindow* parent, QFU_Desc& desc)
    : bcStateWizardDialog(parent, "Quick firmware upgrade", 0)
{
    m_stateDescs = StateWizardDescHelper::GetDefaultStates();
    // Without a controller or its firmware info the device is unknown, and the patch files check
    // is left out.
    FirmwareInfo* info = desc.m_controller ? desc.m_controller->getFirmwareInfo() : nullptr;
    if (info && info->getDevice() == ECUInfo::DEVICE_K7)
        AddPage(new QFU_PatchFilesCheck(this, desc.m_firmwareDirector));
    AddPage(new QFU_WebCheckPage(this, desc.m_controller, desc.m_packageService, desc.m_packageCacheDir));
    AddPage(
        new QFU_FwConfigDownload(this, desc.m_controller, desc.m_stDataMgr, desc.m_configDownloadDirector));
    AddPage(new QFU_FirmwareUploadSettings(this, desc.m_controller));
    AddPage(new QFU_FirmwareUpload(this, desc.m_firmwareDirector));
    AddPage(new QFU_FirmwareVerify(this, desc.m_firmwareDirector));
    AddPage(new QFU_FwConfigUpload(this, desc.m_firmwareConfigManager, desc.m_eventDispatcher));
    SetSummaryPage(new StateWizardSummaryPage(this, m_stateDescs));
    SetFinishedCaption(quickSuccessCaption);
}

QuickFirmwareUpgradeDialog::~QuickFirmwareUpgradeDialog() = default;

void QuickFirmwareUpgradeDialog::SetFinished()
{
    // Success is claimed only when every step succeeded; otherwise the worst end names the outcome.
    int worst = 3;
    for (unsigned i = 0; i < GetPageCount(); ++i)
    {
        const int state = GetSummary(int(i)).m_state;
        // The strict comparison keeps the first of equally bad states: 3, 4, 5 ends with 4, while
        // 3, 4, 6 ends with 6.
        if (quickSeverity(state) > quickSeverity(worst))
            worst = state;
    }
    // A failure replaces any caption, but the warning text replaces only the default success
    // caption, so a caption set elsewhere survives.
    if (worst == 6)
        SetFinishedCaption("Firmware upgrade: " + m_stateDescs[6].m_name);
    else if (worst != 3 && GetFinishedCaption() == quickSuccessCaption)
        SetFinishedCaption("Firmware upgrade finished with warnings");
    bcStateWizardDialog::SetFinished();
}

QuickFirmwareUpgradeDialog::Asker QuickFirmwareUpgradeDialog::SetAsker(Asker asker)
{
    // The previous handler is returned so that a caller can put it back afterwards.
    Asker previous = quickAsker();
    quickAsker() = std::move(asker);
    return previous;
}

int QuickFirmwareUpgradeDialog::Ask(const wxString& message, const wxString& caption, long style)
{
    if (quickAsker())
        return quickAsker()(message, caption, style);
    return wxMessageBox(message, caption, style, ModalQueue::OwnerFor(nullptr));
}
