// "Detect WiFly device": lists the Wi-Fi modules the discovery job reports (address and port), shows the
// chosen module's broadcast packet and hands the chosen "ip_and_port" back to its owner.
#pragma once

#include <wx/dialog.h>

class GeneralEvent;
class wxButton;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

class WiflyDetectDialog : public wxDialog
{
public:
    /// `handler` receives the result event (a GeneralEvent, id 0, this dialog attached); not owned.
    WiflyDetectDialog(wxWindow* parent, wxEvtHandler* handler);
    ~WiflyDetectDialog() override;

    void SetFound(bool found);
    void OnGeneralEvent(GeneralEvent& event);
    void OnDeviceSelected(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);

    wxListBox* GetDeviceList() const { return m_deviceList; }
    wxTextCtrl* GetInfoText() const { return m_infoText; }
    wxStaticText* GetStatusText() const { return m_statusText; }
    wxButton* GetUseButton() const { return m_useButton; }
    const wxArrayString& GetPackets() const { return m_packets; }
    bool IsFirstReport() const { return m_firstReport; }

private:
    wxEvtHandler* m_handler;
    wxStaticText* m_statusText = nullptr;
    wxListBox* m_deviceList = nullptr;
    wxArrayString m_packets;
    wxTextCtrl* m_infoText = nullptr;
    wxButton* m_useButton = nullptr;
    bool m_firstReport = true;
    wxString m_notDetectedText = "- not detected -";

    wxDECLARE_EVENT_TABLE();
};
