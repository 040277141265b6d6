// The bootloader upgrade wizard: a welcome page telling the kind of bootloader the ECU has, then the
// device check, the image download and its upload. It owns the ECU link while open: built, it stops
// the device controller; the pages give it back once when the user leaves (WizardLinkLoan), and a finish
// after a successful upload restarts it from scratch.
#pragma once

#include "common/GeneralEvent.h"
#include "firmware/ui/WizardLinkLoan.h"

#include <wx/wizard.h>

class QuorDeviceControllerBase;

class WelcomePage : public wxWizardPageSimple
{
public:
    WelcomePage(wxWizard* wizard, QuorDeviceControllerBase* controller);

private:
    void OnCancel(wxWizardEvent& event);
    void OnPageShown(wxWizardEvent& event);
    /// Back off always; for a universal bootloader Next off and Cancel reads "Finish".
    void applyButtons();

    QuorDeviceControllerBase* m_controller;
    int m_bootType;

    wxDECLARE_EVENT_TABLE();
};

class BootLoaderUpgradeWizard : public wxWizard, public WizardLinkLoan::Holder
{
public:
    static constexpr int PageSlots = 5;

    BootLoaderUpgradeWizard(wxWindow* parent, QuorDeviceControllerBase* controller);

    /// The page of a slot; an index past the last slot gives the welcome page.
    wxWizardPage* GetPage(unsigned index) const;
    /// Set by the upload page after a successful upload: Finish then restarts the link.
    void setRestartAfterFinish(bool restart) { m_restartAfterFinish = restart; }
    bool restartAfterFinish() const { return m_restartAfterFinish; }
    /// The link the wizard stopped as it opened; its pages give it back once.
    WizardLinkLoan& linkLoan() override { return m_linkLoan; }
    /// The bootloader image's full path, written by the download page, read by the upload page.
    wxString& bootloaderPath() { return m_bootloaderPath; }

    /// Draws the wizard's title onto its side picture.
    static void createBitmap(wxBitmap& bitmap);
    /// Where the title's first line begins, as a share of the picture's height: below the banner's emblem
    /// and name.
    static constexpr double TitleTop = 0.62;

private:
    void OnPageChanged(wxWizardEvent& event);
    void OnCancel(wxWizardEvent& event);
    void OnWizardFinished(wxWizardEvent& event);
    void OnWizardHelp(wxWizardEvent& event);
    void OnGeneralEvent(GeneralEvent& event);

    QuorDeviceControllerBase* m_controller;
    WizardLinkLoan m_linkLoan;
    wxWizardPage* m_pages[PageSlots] = {};
    wxString m_bootloaderPath;
    bool m_restartAfterFinish = false;

    wxDECLARE_EVENT_TABLE();
};
