// "AIM Communication settings": whether the AIM test is enabled, the AIM port and its rate, with a port
// test that shows by a picture whether AIM records arrive; saves "/aimsettings" and tells its opener.
#pragma once

#include "config/SerialConfig.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>

class AIMDetectorEvent;
class AIMDeviceController;
class CommunicationEvent;
class InputEvent;
class wxButton;
class wxComboBox;
class wxStaticBitmap;

// Defined through wxNewId while the program's static objects are set up, so the values are not
// compile-time constants: they cannot be case labels, and static initialisers in other source
// files must not rely on them.
extern const int idAIMCfgSaveButton;
extern const int idAIMCfgTestButton;
extern const int idAIMCfgCloseButton;
extern const int idAIMCfgTimer;
extern const int idAIMRefreshPortTimer;

// Create it with new: closeWindow ends with Destroy, which deletes the frame. The parent may be
// null, in which case nothing is disabled and no result is sent.
class AIMCommunicationConfig : public wxFrame
{
public:
    /// Which status picture shows.
    enum Status
    {
        // The order is tied to the picture array in showStatus; a new status needs a picture at
        // the same position.
        STATUS_NO_DATA,
        STATUS_DATA,
        STATUS_UNKNOWN,
        STATUS_TESTING
    };
    // How long a test waits for a matching packet before it shows STATUS_NO_DATA.
    static constexpr int TestLimitMs = 5000;
    static constexpr int PortRefreshMs = 10000;

    explicit AIMCommunicationConfig(wxWindow* parent);
    ~AIMCommunicationConfig() override;

    /// Shorter texts first, equal lengths without regard to case.
    static int sortFunction(const wxString& a, const wxString& b);

    Status status() const { return m_status; }
    // Stays true after a result has been shown, because the controller is kept until
    // stopController or the destructor releases it.
    bool testRunning() const { return m_testController != nullptr; }
    wxComboBox* portCombo() const { return m_portCombo; }
    wxComboBox* baudCombo() const { return m_baudCombo; }
    wxComboBox* enabledCombo() const { return m_enabledCombo; }
    wxButton* testButton() const { return m_testButton; }
    wxButton* saveButton() const { return m_saveButton; }
    wxButton* closeButton() const { return m_closeButton; }
    const wxArrayString& ports() const { return m_ports; }

private:
    void getAvailablePorts();
    void buildGUI();
    void stopController();
    void showStatus(Status status);
    void unbindInput();
    void closeWindow(int result);

    void OnSave(wxCommandEvent& event);
    void OnTest(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnCloseBox(wxCloseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnPortTimer(wxTimerEvent& event);
    void OnCommEvent(CommunicationEvent& event);
    void OnAIMDetectorEvent(AIMDetectorEvent& event);
    void OnVEZAInput(InputEvent& event);
    void OnComboBox(wxCommandEvent& event);
    void OnAIMEnabledCombo(wxCommandEvent& event);

    std::unique_ptr<AIMDeviceController> m_testController;
    wxComboBox* m_portCombo = nullptr;
    wxComboBox* m_baudCombo = nullptr;
    wxComboBox* m_enabledCombo = nullptr;
    // Not owned; receives the closing event.
    wxWindow* m_parentWindow;
    SerialConfig m_portConfig;
    wxButton* m_testButton = nullptr;
    wxButton* m_saveButton = nullptr;
    wxButton* m_closeButton = nullptr;
    wxArrayString m_baudRates;
    wxBitmap m_iconNoData, m_iconData, m_iconUnknown, m_iconTesting;
    wxStaticBitmap* m_statusBitmap = nullptr;
    wxTimer m_testTimer;
    wxTimer m_portTimer;
    // Set by the first matching packet and cleared by OnTest for the next run.
    bool m_dataSeen = false;
    bool m_inputBound = false;
    // Holds the same texts as the port list, sorted; OnTest checks the chosen text against it.
    wxArrayString m_ports;
    // Starts as unknown, in line with the picture that buildGUI shows first.
    Status m_status = STATUS_UNKNOWN;
    bool m_closing = false;
};
