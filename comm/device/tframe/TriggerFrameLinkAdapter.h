// TriggerFrameLinkAdapter: the device controller's trigger-frame link over a TriggerFrameController;
// it stands between the two so that pages read in trigger-frame mode land in the connection settings.
#pragma once

#include "comm/device/QuorDeviceController.h"
#include "comm/device/tframe/TriggerFramePageStore.h"

#include <wx/event.h>

#include <memory>

class TriggerFrameController;

class TriggerFrameLinkAdapter : public wxEvtHandler, public TriggerFrameLink
{
public:
    /// `owner` receives what the trigger-frame controller reports; `config` (not owned) receives the
    /// pages and page sizes of every completed read and lends its realtime delay.
    TriggerFrameLinkAdapter(wxEvtHandler* owner, VEZADescriptor* descriptor, MegatuneConfig* config);
    ~TriggerFrameLinkAdapter() override;

    CommunicationControllerClient* createClient(CommunicationBase* port) override;
    bool isClient(const CommunicationControllerClient* client) const override;
    void fetchFirmwareInfo() override;
    void sync() override;
    void getAllPages() override;
    void changeBaudrate(int rate, wxEvtHandler* handler) override;
    void enableRealtime() override;
    void request(std::unique_ptr<QuorCommand> command) override;
    wxString whyNotCarried(const QuorCommand& command) const override;
    void readSRAMAddress(int address, wxEvtHandler* handler) override;
    OperationLoss dropOperationRequests() override;
    BurnLoss dropWindowBurns() override;
    std::vector<wxString> dropCommandsEndingWithTheLink() override;
    OperationWrites queuedOperationWrites() override;
    OperationWrites withdrawOperationWrites() override;
    void awaitIdentity() override;
    void identityMatched(const wxString& unit) override;
    size_t anotherEcu(const wxString& unit) override;
    void tellRecordingOfAnotherEcu(const wxString& unit) override;
    void deliverWriteAnswers() override;
    void detachOwner() override;

    TriggerFrameController& controller() { return *m_controller; }

    bool ProcessEvent(wxEvent& event) override;

private:
    void startRead();

    wxEvtHandler* m_owner;
    MegatuneConfig* m_config;
    TriggerFramePageStore m_store;
    std::unique_ptr<TriggerFrameController> m_controller;
};
