// CheckDevicePage: the bootloader upgrade wizard's device check. Switches the ECU into its menu mode
// (up to four tries) and asks whether its firmware can start the page loader; Next only after a yes.
#pragma once

#include "comm/device/LinkWork.h"
#include "comm/link/CommunicationControllerClient.h"
#include "common/GeneralEvent.h"

#include <wx/wizard.h>

#include <atomic>
#include <functional>

class QuorDeviceControllerBase;
class wxBoxSizer;
class wxStaticText;

extern const int idCheckDeviceStatus;
extern const int idMessageStaticText;

class CheckDevicePage : public wxWizardPageSimple, public DeviceModeSelectorListener, public TimeoutListener
{
public:
    /// Tries of the mode switch after the first one.
    static constexpr unsigned MaxRetries = 3;

    CheckDevicePage(wxWizard* wizard, QuorDeviceControllerBase* controller);
    /// Ends a switch or check still under way (LinkWork::end): their clients report here.
    ~CheckDevicePage() override;

    /// Starts the switch of the ECU into menu mode.
    void SelectManMode();

    // Listener calls of the mode switch, on the controller's worker.
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnTimeout() override;

    /// Hands a client to the controller and starts its worker; tests replace it to watch the clients.
    using ClientStarter = std::function<void(CommunicationControllerClient*)>;
    void setClientStarter(ClientStarter starter) { m_starter = std::move(starter); }

    unsigned attempts() const { return m_attempts; }

private:
    void OnCheckDevice(GeneralEvent& event);
    void OnPageShown(wxWizardEvent& event);
    void OnCancel(wxWizardEvent& event);
    void OnGiveUp(wxThreadEvent& event);
    void retry();
    void addLine(const wxString& text, bool stretchBefore = false);
    wxWindow* button(int id) const;

    QuorDeviceControllerBase* m_controller;
    std::atomic<unsigned> m_attempts{0};
    wxBoxSizer* m_sizer = nullptr;
    wxStaticText* m_status = nullptr;
    ClientStarter m_starter;
    /// The link's own: the wizard finds the device in its bootloader, which tells no serial number, and
    /// checks the device itself.
    LinkWork m_link;

    wxDECLARE_EVENT_TABLE();
};
