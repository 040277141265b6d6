// The settings page of the GPS receiver link: on or off, the receiver's port and baud rate, a test of one
// port at one rate and a search of every port at every GPS rate, with progress, result and the position
// found. The preferences dialog hosts it through the "Communications" factory ("GPSCommunicationDialog").
#pragma once

#include "config/SerialConfig.h"
#include "controls/ContentValidatorContainer.h"
#include "firstwindows/QuorConfigPanelBase.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>

#include <functional>
#include <memory>

class GPSCommunicationController;
class GPSCommunicationEvent;
class GPSLinkHost;
class ProgressBar;
class wxButton;
class wxComboBoxNullEx;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

class GPSConfigPanel : public QuorConfigPanelBase, public ContentValidatorContainer
{
public:
    static const int idGPSDetectButton;
    static const int idGPSTestButton;
    static const int idGPSCancelButton;

    /// Makes the "Communications" factory build this page for "GPSCommunicationDialog", with the host
    /// `hostOf` gives for the factory's application controller; an empty function removes the maker.
    static void InstallMaker(std::function<std::shared_ptr<GPSLinkHost>(wxObject* controller)> hostOf);

    /// Stops the program's GPS link (the test and search need its port) and loads "/gps".
    GPSConfigPanel(wxWindow* parent, std::shared_ptr<GPSLinkHost> host);
    /// Ends a running test or search and restarts the link (see Stop).
    ~GPSConfigPanel() override;

    /// Writes "/gps" when a control was changed; whether it wrote. A port box without a port or a baud
    /// box without a rate keeps the stored value, and the status line says so.
    bool Save() override;
    /// Starts the GPS link again when a control was changed or the link ran when the panel was made;
    /// once only.
    void Stop() override;

    void enableButtons(bool idle);
    /// The order of the port list: the shorter text first, equal lengths case-insensitively.
    static int sortFunction(const wxString& first, const wxString& second);
    /// Degrees from an NMEA ddmm.mmmm value times 10,000.
    static double toDegrees(int nmeaValue);

    // What a test or a host may look at.
    wxComboBoxNullEx* enabledBox() const { return m_enabledBox; }
    wxComboBoxNullEx* portBox() const { return m_portBox; }
    wxComboBoxNullEx* baudBox() const { return m_baudBox; }
    wxButton* testButton() const { return m_testButton; }
    wxButton* detectButton() const { return m_detectButton; }
    wxButton* cancelButton() const { return m_cancelButton; }
    wxStaticText* statusText() const { return m_statusText; }
    wxTextCtrl* resultText() const { return m_resultText; }
    ProgressBar* progressBar() const { return m_progressBar; }
    wxStaticBitmap* satPicture() const { return m_satPicture; }
    bool isSearching() const { return m_searchController != nullptr; }

private:
    void buildGUI();
    void OnTest(wxCommandEvent& event);
    void OnDetect(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnGPSEvent(GPSCommunicationEvent& event);
    void OnGPSEnabledCombo(wxCommandEvent& event);
    void OnChange(wxCommandEvent& event);
    void enableSettings(bool on);
    void showProgress(const GPSCommunicationEvent& event);
    void endSearch(const GPSCommunicationEvent& event);
    void showFind(const GPSCommunicationEvent& event);

    std::shared_ptr<GPSLinkHost> m_host;
    std::unique_ptr<GPSCommunicationController> m_searchController;
    bool m_linkWasRunning = false;
    bool m_stopped = false;
    wxString m_ecuPortName;
    SerialConfig m_serialConfig;
    wxArrayString m_baudChoices;
    wxBitmap m_satBitmap;
    wxComboBoxNullEx* m_enabledBox = nullptr;
    wxComboBoxNullEx* m_portBox = nullptr;
    wxComboBoxNullEx* m_baudBox = nullptr;
    wxButton* m_testButton = nullptr;
    wxButton* m_detectButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxStaticText* m_statusText = nullptr;
    ProgressBar* m_progressBar = nullptr;
    wxStaticBitmap* m_satPicture = nullptr;
    wxTextCtrl* m_resultText = nullptr;
};
