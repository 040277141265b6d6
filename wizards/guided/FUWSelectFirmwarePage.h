// The guided upgrade's selection page: the firmware and patch selector over the fetched list; leaving it
// writes the choice into the wizard's selected parameters.
#pragma once

#include "common/wxVariantHash.h"
#include "firmware/config/web/FirmwareDescs.h"

#include <wx/wizard.h>

class FirmwareAndPatchSelectorPanel;
class QuorDeviceControllerBase;

class FUWSelectFirmwarePage : public wxWizardPageSimple
{
public:
    FUWSelectFirmwarePage(wxWizard* wizard, QuorDeviceControllerBase* controller,
                          FirmwaresAndPatchesDescs& descs, wxVariantHash& selectedParams);
    ~FUWSelectFirmwarePage() override;

    /// The selector shown; null before the page was first shown.
    FirmwareAndPatchSelectorPanel* selector() const { return m_selector; }

private:
    void OnCancel(wxWizardEvent& event);
    void OnPageShown(wxWizardEvent& event);
    void OnPageChanging(wxWizardEvent& event);

    QuorDeviceControllerBase* m_controller;
    FirmwaresAndPatchesDescs& m_descs;
    wxVariantHash& m_selectedParams;
    FirmwareAndPatchSelectorPanel* m_selector = nullptr;

    wxDECLARE_EVENT_TABLE();
};
