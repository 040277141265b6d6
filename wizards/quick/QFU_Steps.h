// The steps of the quick firmware upgrade. Each is a page of the step-list wizard; values travel between
// them in their results: "foundPatches" (the patch names found in the ECU's flash), "firmware_file" (the
// package chosen), "saved_quorcfg_file" (the configuration saved before the upgrade) and "fwconfigarray"
// (what the user chose to upload).
#pragma once

#include "firmware/config/FirmwareConfigItem.h"
#include "firmware/ui/SimpleFwPanel.h"
#include "wizard/core/StateWizardPageBase.h"
#include "wizards/quick/QFU_Desc.h"

#include "common/ui/wxGaugeEx.h"

#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <functional>
#include <set>

class CommunicationEvent;
class FirmwareUploadEvent;
class FirmwareVerifyEvent;
class InputEvent;
class QuorDeviceControllerEvent;
class wxThreadEvent;

/// Waits, bounded, until the device controller holds a connected ECU again (after a bootloader visit it
/// detects the ECU anew), then calls back once with whether it does. Polls every 100 ms on the GUI thread.
class QFU_LinkWait : public wxTimer
{
public:
    using Done = std::function<void(bool connected)>;

    void start(FirmwareDirector* director, int boundMs, Done done);
    void Notify() override;

private:
    FirmwareDirector* m_director = nullptr;
    wxStopWatch m_watch;
    int m_boundMs = 0;
    Done m_done;
};

/// Reads which sensor patches the ECU's flash carries (k7 only).
class QFU_PatchFilesCheck : public StateWizardPageBase
{
public:
    QFU_PatchFilesCheck();
    QFU_PatchFilesCheck(wxWindow* parent, FirmwareDirector* director);
    ~QFU_PatchFilesCheck() override;

    StateWizardStepResult OnStepEnter(const StateWizardStepResult& previous) override;
    StateWizardStepResult OnStepLeave() override;
    StateWizardPageDesc GetDesc() const override;

    /// How long the step waits, after the check, for the device controller to hold the ECU again.
    static constexpr int DefaultLinkBoundMs = 60000;

    /// The summary line of one patch name; empty when the name does not parse.
    static wxString PatchLine(const wxString& name);
    void setLinkBound(int ms) { m_linkBoundMs = ms; }

    wxGauge* GetGauge() const { return m_gauge; }
    wxStaticText* GetStatusText() const { return m_statusText; }

private:
    void createGUI();
    void ConnectEvents();
    void DisconnectEvents();
    void OnFirmwareVerifyEvent(FirmwareVerifyEvent& event);
    /// The check could not be done: the patches stay unknown and the user goes on by hand.
    void giveUp(const wxString& text);
    /// Ends the step with `result` once the device controller holds the ECU again (Warning after the bound).
    void endWhenLinked(const StateWizardStepResult& result);

    /// Gives the director back the boxes it had before the step.
    void restoreBoxes();
    /// `text` after the reason the director gave for the link's stop, when it gave one.
    wxString withStopReason(const wxString& text) const;

    FirmwareDirector* m_firmwareDirector = nullptr;
    bool m_savedShowDialogs = true;
    bool m_savedShowLinkStopBox = true;
    bool m_connected = false;
    bool m_done = false;
    std::set<wxString> m_patchNames;
    wxGauge* m_gauge = nullptr;
    wxStaticText* m_statusText = nullptr;
    QFU_LinkWait m_linkWait;
    int m_linkBoundMs = DefaultLinkBoundMs;
    StateWizardStepResult m_pendingEnd;

    wxDECLARE_DYNAMIC_CLASS(QFU_PatchFilesCheck);
};

/// Finds the newest firmware package of the device on the package service and makes sure it is cached
/// and installed; falls back to the newest cached one.
class QFU_WebCheckPage : public StateWizardPageBase
{
public:
    QFU_WebCheckPage();
    QFU_WebCheckPage(wxWindow* parent, QFU_DeviceSourceIF* controller, QFU_PackageServiceIF* service,
                     const wxString& cacheDir);
    ~QFU_WebCheckPage() override;

    StateWizardStepResult OnStepEnter(const StateWizardStepResult& previous) override;
    StateWizardStepResult OnStepLeave() override;
    StateWizardPageDesc GetDesc() const override;

    /// The newest package name of the list for the device prefix ("k7" or "zelta"); empty when none.
    static wxString BestPackage(const wxArrayString& names, const wxString& prefix);
    /// The newest cached package's full path; empty when none.
    wxString GetLatestLocalFw() const;

    wxGaugeEx* GetGauge() const { return m_gauge; }
    wxStaticText* GetStatusText() const { return m_statusText; }

private:
    wxString devicePrefix() const;
    void onList(bool reached, const wxArrayString& names);
    void onDownloaded(bool ok, const wxString& path);
    /// Ends with Warning and the newest cached package.
    void endWithLocal(const wxString& message);

    QFU_DeviceSourceIF* m_controller = nullptr;
    QFU_PackageServiceIF* m_service = nullptr;
    wxString m_cacheDir;
    bool m_running = false;
    bool m_downloading = false;
    wxGaugeEx* m_gauge = nullptr;
    wxStaticText* m_statusText = nullptr;

    wxDECLARE_DYNAMIC_CLASS(QFU_WebCheckPage);
};

/// Saves the device's configuration before the upgrade: from memory, else read from the ECU.
class QFU_FwConfigDownload : public StateWizardPageBase
{
public:
    /// How long a download from the ECU may last before the step gives up.
    static constexpr int DefaultDownloadBoundMs = 180000;

    QFU_FwConfigDownload();
    QFU_FwConfigDownload(wxWindow* parent, QFU_DeviceSourceIF* controller, STDataMgrBase* dataMgr,
                         ConfigDownloadDirector* director);
    ~QFU_FwConfigDownload() override;

    StateWizardStepResult OnStepEnter(const StateWizardStepResult& previous) override;
    StateWizardStepResult OnStepLeave() override;
    StateWizardPageDesc GetDesc() const override;

    void setDownloadBound(int ms) { m_downloadBoundMs = ms; }
    int GetLineCount() const { return m_lineCount; }
    wxStaticText* GetStatusText() const { return m_statusText; }

private:
    void onInputEvent(InputEvent& event);
    void onCommunicationEvent(CommunicationEvent& event);
    void onBound(wxTimerEvent& event);
    void endDownload(const StateWizardStepResult& result);

    QFU_DeviceSourceIF* m_controller = nullptr;
    STDataMgrBase* m_stDataMgr = nullptr;
    ConfigDownloadDirector* m_director = nullptr;
    int m_lineCount = 0;
    bool m_downloading = false;
    int m_downloadBoundMs = DefaultDownloadBoundMs;
    wxTimer m_boundTimer;
    wxGauge* m_gauge = nullptr;
    wxStaticText* m_statusText = nullptr;

    wxDECLARE_DYNAMIC_CLASS(QFU_FwConfigDownload);
};

/// The user confirms what is written: the selection panel, preselected with the package and patches.
class QFU_FirmwareUploadSettings : public StateWizardPageBase
{
public:
    QFU_FirmwareUploadSettings();
    QFU_FirmwareUploadSettings(wxWindow* parent, QFU_DeviceSourceIF* controller);

    StateWizardStepResult OnStepEnter(const StateWizardStepResult& previous) override;
    StateWizardStepResult OnStepLeave() override;
    StateWizardPageDesc GetDesc() const override;

    SimpleFwPanel* GetPanel() const { return m_panel; }

private:
    SimpleFwPanel* m_panel = nullptr;
    /// The items handed on; they live as long as the page.
    FirmwareConfigItemOwner m_items;

    wxDECLARE_DYNAMIC_CLASS(QFU_FirmwareUploadSettings);
};

/// What the upload and the verify page share: the progress display and the director's notices.
class QFU_FirmwareProgressPage : public StateWizardPageBase
{
public:
    QFU_FirmwareProgressPage(wxWindow* parent, FirmwareDirector* director);
    ~QFU_FirmwareProgressPage() override;

    StateWizardStepResult OnStepLeave() override;

    wxGauge* GetGauge() const { return m_gauge; }
    wxStaticText* GetProgressText() const { return m_progressText; }
    wxStaticText* GetTimeText() const { return m_timeText; }

protected:
    void ConnectEvents();
    void DisconnectEvents();
    /// The progress line, the bar and the remaining time for `current` of `total`.
    void showProgress(const wxString& format, int current, int total);
    /// Ends the wizard Failed with the director's reason (and whether the ECU stays in boot mode).
    void failWizard(const wxString& message);

    FirmwareDirector* m_firmwareDirector;
    wxGauge* m_gauge = nullptr;
    wxStaticText* m_progressText = nullptr;
    wxStaticText* m_timeText = nullptr;
    int m_gaugeRange = 1000;
    wxStopWatch m_stopWatch;
    bool m_connected = false;

private:
    virtual void onNotice(wxEvent& event) = 0;
    void OnUpload(FirmwareUploadEvent& event);
    void OnVerify(FirmwareVerifyEvent& event);
};

/// Uploads the chosen firmware; starts only with a saved configuration or the user's explicit yes.
class QFU_FirmwareUpload : public QFU_FirmwareProgressPage
{
public:
    /// How long the upload waits for the device controller to hold a connected device (after the patch
    /// check it detects the ECU anew) before it gives up without flashing.
    static constexpr int DefaultConnectBoundMs = 60000;

    QFU_FirmwareUpload(wxWindow* parent, FirmwareDirector* director);
    ~QFU_FirmwareUpload() override;

    StateWizardStepResult OnStepEnter(const StateWizardStepResult& previous) override;
    StateWizardPageDesc GetDesc() const override;

    void setConnectBound(int ms) { m_connectBoundMs = ms; }

private:
    void onNotice(wxEvent& event) override;
    void OnStart(wxCommandEvent& event);
    void startUpload();

    bool m_savedShowDialogs = true;
    bool m_entered = false;
    FirmwareConfigItemArray m_items;
    QFU_LinkWait m_connectWait;
    int m_connectBoundMs = DefaultConnectBoundMs;
};

/// Follows the verification the director runs after the upload.
class QFU_FirmwareVerify : public QFU_FirmwareProgressPage
{
public:
    QFU_FirmwareVerify(wxWindow* parent, FirmwareDirector* director);

    StateWizardStepResult OnStepEnter(const StateWizardStepResult& previous) override;
    StateWizardPageDesc GetDesc() const override;

private:
    void onNotice(wxEvent& event) override;
};

/// After the ECU connects again with its new firmware, writes back the saved configuration.
class QFU_FwConfigUpload : public StateWizardPageBase
{
public:
    /// How long the ECU may take to come back after the verified upload.
    static constexpr int DefaultReconnectBoundMs = 120000;

    QFU_FwConfigUpload();
    QFU_FwConfigUpload(wxWindow* parent, FirmwareConfigManager* manager, QFU_EventSourceIF* dispatcher);
    ~QFU_FwConfigUpload() override;

    StateWizardStepResult OnStepEnter(const StateWizardStepResult& previous) override;
    StateWizardStepResult OnStepLeave() override;
    StateWizardPageDesc GetDesc() const override;

    void setReconnectBound(int ms) { m_reconnectBoundMs = ms; }
    bool IsUploading() const { return m_uploading; }
    wxGaugeEx* GetGauge() const { return m_gauge; }

private:
    void OnDeviceConnected(QuorDeviceControllerEvent& event);
    void OnCommand(wxCommandEvent& event);
    /// Checks the manager and reads the saved file into it; false (the step ended Failed) when it cannot.
    bool prepare();
    void OnUpload(wxCommandEvent& event);
    void OnConfig(wxThreadEvent& event);
    void onBound(wxTimerEvent& event);
    void finish(int state, const wxString& message);

    FirmwareConfigManager* m_firmwareConfigManager = nullptr;
    QFU_EventSourceIF* m_eventDispatcher = nullptr;
    wxGaugeEx* m_gauge = nullptr;
    wxTimer m_boundTimer;
    int m_reconnectBoundMs = DefaultReconnectBoundMs;
    bool m_current = false;
    bool m_started = false;
    bool m_uploading = false;
    /// The ECU's pages are being read before the upload.
    bool m_reading = false;
    bool m_ended = false;
    wxString m_file;

    wxDECLARE_DYNAMIC_CLASS(QFU_FwConfigUpload);
};
