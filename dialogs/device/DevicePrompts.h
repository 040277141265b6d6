// The device prompts: modal choices laid out like a message box (a warning icon with the message, a line,
// a row of buttons whose fixed ids are the results) and the configuration upload choosers. Each only
// returns the user's choice; the main window acts on it. Closing a prompt or Escape gives wxID_CANCEL.
#pragma once

#include "dialogs/device/PromptAnswers.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/dialog.h>

#include <vector>

class wxTextCtrl;

/// The common layout of the choice prompts.
class ChoicePromptDialog : public wxDialog
{
public:
    struct Choice
    {
        int id;
        wxString label;
    };

protected:
    ChoicePromptDialog(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style, const wxString& name);
    /// Lays out the icon (when `icon`), the message rows, the line and the buttons; a choice labelled
    /// "Cancel" sits at the right end.
    void build(const std::vector<wxWindow*>& messageRows, const std::vector<Choice>& choices,
               bool icon = true);
    /// A message text in its own font, at `points` (0: unchanged) and bold when asked.
    wxWindow* messageText(const wxString& text, int points, bool bold);

private:
    void OnButton(wxCommandEvent& event);

    /// What Escape gives: the Cancel choice's id, wxID_CANCEL (no choice) without one.
    int m_cancelId = wxID_CANCEL;
};

/// "Open QuorCfg": what to do with a configuration file opened while a device is connected. Bits of
/// `flags`: 1 "Config upload", 2 "Config Upload Advanced" and "Config Verify", 4 "Go offline", 8 "Cancel";
/// `connectedConfigAnswerOf(ShowModal())` names the choice.
class OpenQuorCfgDialog : public ChoicePromptDialog
{
public:
    OpenQuorCfgDialog(wxWindow* parent, int id, const wxString& title, long flags,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = "dialogBox");
};

/// "Firmware Upload": the wizard or the plain upload (`firmwareUploadAnswerOf(ShowModal())`); bits 1, 2, 4
/// select the buttons "Firmware Upload Wizard", "Firmware Upload" and "Cancel".
class AdvFirmwareUploadDialog : public ChoicePromptDialog
{
public:
    AdvFirmwareUploadDialog(wxWindow* parent, int id, const wxString& title, long flags,
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                            long style = wxDEFAULT_DIALOG_STYLE,
                            const wxString& name = "AdvFirmwareUploadDialog");
};

/// "Save Config Warning": the configuration cannot be saved in its own format, for the reason shown.
/// "Firmware web tool", online "Config Download" and "Config Download To ...", "MSQ export", which needs
/// no firmware header, and "Cancel"; `saveConfigAnswerOf(ShowModal())` names the choice.
class SaveConfigErrorDialog : public ChoicePromptDialog
{
public:
    SaveConfigErrorDialog(wxWindow* parent, int id, const wxString& title, const wxString& firmwareVersion,
                          bool online, const wxString& reason = wxString(),
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = "dialogBox");
};

/// "Boot Mode Detected": the device and why its bootloader stayed; "Stay" or "Leave"
/// (`modeAnswerOf(ShowModal())`).
class BootModeDialog : public ChoicePromptDialog
{
public:
    BootModeDialog(const FirmwareInfo& info, wxWindow* parent, int id = wxID_ANY,
                   const wxString& title = wxString(), const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE,
                   const wxString& name = "dialogBox");
    /// "Stay reason: " with the boot state's text and its raw byte, such as "unknown (0x41)".
    static wxString stayReason(const FirmwareInfo& info);

private:
    FirmwareInfo m_info;
};

/// "Trigger Frame Mode detected": "Stay" or "Leave" (`modeAnswerOf(ShowModal())`).
class TriggerFrameModeDialog : public ChoicePromptDialog
{
public:
    explicit TriggerFrameModeDialog(wxWindow* parent);
};

/// "Select config file to upload": proposes a file, "Browse" picks another; OK or Cancel.
class CfgUploadDlg : public wxDialog
{
public:
    CfgUploadDlg(wxWindow* parent, wxString& fileName);
    void onBrowseButtons(wxCommandEvent& event);
    /// The newest "*.quorcfg" directly in `folder`; empty when there is none.
    static wxString latestConfigFile(const wxString& folder);

    wxTextCtrl* m_fileNameText;
};

/// After a firmware upload to the Zelta display without a saved configuration: "Upload an\nearlier
/// config", "Upload a default\nfirmware config", "Skip config upload" (`zeltaConfigAnswerOf(ShowModal())`).
class ZeltaCfgUploadHelperDlg : public wxDialog
{
public:
    explicit ZeltaCfgUploadHelperDlg(wxWindow* parent);
    void OnButton(wxCommandEvent& event);
};
