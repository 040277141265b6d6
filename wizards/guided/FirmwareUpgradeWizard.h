// The guided firmware upgrade: a five-page wizard that fetches the firmware list, lets the user choose
// version, table variant and patches, downloads and unpacks the image, uploads and verifies it. It owns the
// ECU link while open: built, it stops the device controller; a page gives it back on cancel or a failed
// upload (once: WizardLinkLoan), and a finish after a verified upload restarts detection from scratch and
// tells the parent that new firmware is in.
//
// Open it with: FirmwareUpgradeWizard wizard(mainWindow, controller); wizard.RunWizard(wizard.GetPage(0));
#pragma once

#include "common/wxVariantHash.h"
#include "firmware/config/web/FirmwareDescs.h"
#include "firmware/ui/WizardLinkLoan.h"

#include <wx/wizard.h>

class QuorDeviceControllerBase;

class FUWWelcomePage : public wxWizardPageSimple
{
public:
    FUWWelcomePage(wxWizard* wizard, QuorDeviceControllerBase* controller);

private:
    void OnCancel(wxWizardEvent& event);

    QuorDeviceControllerBase* m_controller;

    wxDECLARE_EVENT_TABLE();
};

class FirmwareUpgradeWizard : public wxWizard, public WizardLinkLoan::Holder
{
public:
    static constexpr unsigned PageCount = 5;

    /// For dynamic creation only: no pages, no controller.
    FirmwareUpgradeWizard() = default;
    FirmwareUpgradeWizard(wxWindow* parent, QuorDeviceControllerBase* controller);
    ~FirmwareUpgradeWizard() override;

    /// Pages 0 (welcome) to 4 (upload); a higher index gives the welcome page.
    wxWizardPage* GetPage(unsigned index) const;

    /// Draws the wizard's title onto its side picture.
    static void createBitmap(wxBitmap& bitmap);

    /// Set by the upload page once the uploaded firmware was verified.
    void setFirmwareUploaded(bool uploaded) { m_firmwareUploaded = uploaded; }
    bool firmwareUploaded() const { return m_firmwareUploaded; }

    const wxString& firmwareFile() const { return m_firmwareFile; }
    const FirmwaresAndPatchesDescs& fwDescs() const { return m_fwDescs; }
    const wxVariantHash& selectedParams() const { return m_selectedParams; }

    /// The link the wizard stopped as it opened; its pages give it back once.
    WizardLinkLoan& linkLoan() override { return m_linkLoan; }

private:
    void OnWizardFinished(wxWizardEvent& event);
    void OnWizardHelp(wxWizardEvent& event);

    QuorDeviceControllerBase* m_controller = nullptr;
    WizardLinkLoan m_linkLoan{nullptr};
    wxWizardPage* m_pages[PageCount] = {};
    wxString m_firmwareFile;
    FirmwaresAndPatchesDescs m_fwDescs;
    wxVariantHash m_selectedParams;
    bool m_firmwareUploaded = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(FirmwareUpgradeWizard);
    wxDECLARE_EVENT_TABLE();
};
