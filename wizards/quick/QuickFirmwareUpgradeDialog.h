// QuickFirmwareUpgradeDialog: the quick firmware upgrade. For a k7 ECU: the patch files check, the web
// check, the configuration save, the upload settings, the upload, the verify and the configuration
// upload; any other device has the six steps without the patch files check. Open it with
//   QuickFirmwareUpgradeDialog dialog(parent, desc); dialog.Start(); dialog.ShowModal();
#pragma once

#include "canvas/bcStateWizardDialog.h"
#include "wizards/quick/QFU_Desc.h"

#include <functional>

class QuickFirmwareUpgradeDialog : public bcStateWizardDialog
{
public:
    /// Asks a yes/no question (message, caption, message-box style) and returns wxYES or wxNO.
    using Asker = std::function<int(const wxString& message, const wxString& caption, long style)>;

    QuickFirmwareUpgradeDialog(wxWindow* parent, QFU_Desc& desc);
    ~QuickFirmwareUpgradeDialog() override;

    /// Once finished, the caption follows the worst state any step ended in.
    void SetFinished() override;

    /// The questions the steps ask (an empty one restores the message box); returns the previous one.
    static Asker SetAsker(Asker asker);
    static int Ask(const wxString& message, const wxString& caption, long style);
};
