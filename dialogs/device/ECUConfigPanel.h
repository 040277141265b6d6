// The ECU link settings: whether the link is used, serial or TCP, the port and its rates, time-outs and
// delays, the AIM mode and the TCP address, stored in the main settings file; below them the detection
// page that finds the ECU on the ports or at the address, stores what answered and shows the traffic.
// ECUConfigDialog ("ECU Communication") holds the panel with "Save" and "Close"; the preferences dialog
// embeds it through its communication panel factory.
#pragma once

#include "config/CommunicationConfig.h"
#include "controls/ContentValidatorContainer.h"
#include "firstwindows/QuorConfigPanelBase.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

class ECULinkHost;
class GeneralEvent;
class OperationLogger;
class ProgressBar;
class SerialPortScanner;
class SerialPortScannerEvent;
class TcpPortScanner;
class WiFlyDetectThread;
class WiflyDetectDialog;
class wxButton;
class wxComboBox;
class wxComboBoxNullEx;
class wxNotebook;
class wxBookCtrlEvent;
class wxStaticText;
class wxTextCtrlNullEx;

class ECUConfigPanel : public QuorConfigPanelBase, public ContentValidatorContainer
{
public:
    enum
    {
        ID_PORT = 3002,
        ID_PREFERRED = 3003,
        ID_TIMEOUT = 3004,
        ID_ERRORCOUNT = 3005,
        ID_SDCARD = 3006,
        ID_TCP_ADDRESS = 3007,
        ID_TCP_TIMEOUT = 3008,
        ID_DETECT = 3011,
        ID_FIRMWARE_RATE = 3014,
        ID_DEVICE_MANAGER = 3015,
        ID_ENABLED = 3016,
        ID_FIXED_RATE = 3017,
        ID_MODE = 3018,
        ID_TIMER = 3019,
        ID_AIM = 3020,
        ID_RTDELAY = 3021,
        ID_NOTEBOOK = 3022,
        ID_WIFLY = 3023,
        ID_MODBUS = 3024
    };

    /// `host` (shared with the opener, may be null) runs the program's links; `inDialog`: the panel sits in
    /// its own "ECU Communication" dialog, which a successful serial detection ends.
    ECUConfigPanel(wxWindow* parent, std::shared_ptr<ECULinkHost> host, bool inDialog);
    ~ECUConfigPanel() override;

    /// Stores the settings when a control was changed; whether it stored them.
    bool Save() override;
    /// Ends running detections, stops the counters and asks for the links' restart when it stopped them.
    void Stop() override;
    /// Builds the record from the controls over the stored one and stores it; false when a value is
    /// refused (the reason is shown) or the file cannot be written.
    bool saveValues();
    void enableGUI(bool enable);
    void enablePanels(bool enable);

    void Detect();
    void DetectWiFlyModule();
    /// The port names a full detection tries, in order: the list rotated to start at the current port.
    static wxArrayString scanOrder(const wxArrayString& listed, const wxString& current);
    /// Progress of a full detection after the report of pair (port p, rate b) of P ports and B rates;
    /// a port that cannot be opened moves it to the end of that port.
    static double scanProgress(int p, int b, int P, int B, bool cannotOpen);
    /// The number at the start of a text (0 when it does not begin with digits).
    static long leadingNumber(const wxString& text);

    wxComboBoxNullEx* enabledList() const { return m_enabled; }
    wxComboBoxNullEx* modeList() const { return m_mode; }
    wxComboBoxNullEx* modbusList() const { return m_modbus; }
    wxComboBoxNullEx* portList() const { return m_port; }
    wxComboBoxNullEx* fixedRateList() const { return m_fixedRate; }
    wxComboBoxNullEx* firmwareRateList() const { return m_firmwareRate; }
    wxComboBoxNullEx* sdRateList() const { return m_sdRate; }
    wxTextCtrlNullEx* timeoutText() const { return m_timeout; }
    wxTextCtrlNullEx* tcpAddressText() const { return m_tcpAddress; }
    wxNotebook* notebook() const { return m_notebook; }
    wxButton* detectButton() const { return m_detectButton; }
    wxStaticText* detectText() const { return m_detectText; }
    ProgressBar* progressBar() const { return m_progress; }
    wxStaticText* receivedLabel() const { return m_receivedLabel; }
    wxStaticText* sentLabel() const { return m_sentLabel; }
    /// The last Save found a changed value it refused; nothing was stored.
    bool saveRefused() const { return m_saveRefused; }
    bool isScanning() const { return m_serialScanner || m_tcpScanner; }
    WiflyDetectDialog* wiflyDialog() const { return m_wiflyDialog; }

private:
    void buildGUI();
    wxWindow* createSerialPanel(wxWindow* parent, const CommunicationConfig& record);
    wxWindow* createTCPPanel(wxWindow* parent, const CommunicationConfig& record);
    void createDetectPage(wxSizer* sizer);
    void setDetectText();
    void connectKeyDownEvent(wxWindow* window);
    void scanSerialPorts();
    void scanTcpPort();
    void startSerialScanner(const wxArrayString& ports);
    void endScan();
    void stopScanners();
    void stopWiFly();
    void scanFailed(const wxString& text, const wxString& caption);
    /// A failed pair or port of a full detection: the progress, and at the last report the end.
    void fullScanReport(SerialPortScannerEvent& event, double progress);
    std::vector<int> scanBaudRates() const;

    void OnEnableComm(wxCommandEvent& event);
    void OnCommChooser(wxCommandEvent& event);
    void OnDisableBaudrateChange(wxCommandEvent& event);
    void OnCommPageChanged(wxBookCtrlEvent& event);
    void OnCOMChange(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnTimerEvent(wxTimerEvent& event);
    void OnGeneralEvent(GeneralEvent& event);
    void OnTcpPortScannerEvent(GeneralEvent& event);
    void OnScannerEvent(SerialPortScannerEvent& event);
    void OnDeviceFound(SerialPortScannerEvent& event);
    void OnDeviceNotFound(SerialPortScannerEvent& event);
    void OnCannotOpenPort(SerialPortScannerEvent& event);
    void OnChange(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    bool m_inDialog;
    wxComboBoxNullEx* m_mode = nullptr;
    wxComboBoxNullEx* m_aim = nullptr;
    wxComboBoxNullEx* m_modbus = nullptr;
    wxComboBoxNullEx* m_fallback = nullptr;
    wxTextCtrlNullEx* m_rtDelay = nullptr;
    wxTextCtrlNullEx* m_timeout = nullptr;
    wxTextCtrlNullEx* m_errorCount = nullptr;
    wxTextCtrlNullEx* m_interWriteDelay = nullptr;
    wxComboBoxNullEx* m_port = nullptr;
    wxComboBoxNullEx* m_fixedRate = nullptr;
    wxComboBoxNullEx* m_preferredRate = nullptr;
    wxComboBoxNullEx* m_firmwareRate = nullptr;
    wxComboBoxNullEx* m_sdRate = nullptr;
    wxComboBoxNullEx* m_enabled = nullptr;
    wxTextCtrlNullEx* m_tcpAddress = nullptr;
    wxTextCtrlNullEx* m_tcpTimeout = nullptr;
    wxNotebook* m_notebook = nullptr;
    wxButton* m_detectButton = nullptr;
    wxStaticText* m_sentLabel = nullptr;
    wxStaticText* m_receivedLabel = nullptr;
    unsigned m_received = 0;
    unsigned m_sent = 0;
    std::unique_ptr<OperationLogger> m_operationLog;
    wxTimer m_timer;
    std::shared_ptr<ECULinkHost> m_host;
    ProgressBar* m_progress = nullptr;
    wxStaticText* m_detectText = nullptr;
    bool m_scanning = false;
    bool m_linkStopped = false;
    bool m_saveRefused = false;
    std::unique_ptr<SerialPortScanner> m_serialScanner;
    std::unique_ptr<TcpPortScanner> m_tcpScanner;
    WiflyDetectDialog* m_wiflyDialog = nullptr;
    std::unique_ptr<WiFlyDetectThread> m_wiflyThread;
};

/// "ECU Communication": the link settings panel with "Save" and "Close".
class ECUConfigDialog : public wxDialog
{
public:
    enum
    {
        ID_SAVE = 3012,
        ID_CLOSE = 3013
    };
    ECUConfigDialog(wxWindow* parent, std::shared_ptr<ECULinkHost> host);
    ECUConfigPanel* panel() const { return m_panel; }

private:
    void OnButton(wxCommandEvent& event);
    /// The settings' area as wide as the panel and as high as the screen leaves room for, and the window
    /// around it.
    void fitToPanel();

    ECUConfigPanel* m_panel;
    wxScrolledWindow* m_scroller;
};
