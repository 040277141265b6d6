// The main window's EEPROM configuration commands: "Save EEPROM cfg" reads the ECU's EEPROM into a raw
// dump and a ".quorcfg2" file, "Upload QuorCfg2" lays a ".quorcfg2" file over the ECU's EEPROM and writes
// it back, with QuorCfg2UploadProgressDlg showing the progress and the failures. One transfer runs at a
// time; the objects of the last one live until it has finished.
#pragma once

#include "canvas/bcProgressDialog.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <memory>

class FirmwareInfo;
class OperationUnit;
class OperationEnd;
class GeneralEvent;
class QuorDeviceControllerBase;
class wxWindow;

/// The upload's progress window: the transfer controller's events (those with its id) move the bar; a
/// failure text ends it with a message. Its Abort (and so its close box and Escape) stops the upload while
/// nothing is written; it greys once the write begins, which runs to its end.
class QuorCfg2UploadProgressDlg : public bcProgressDialog
{
public:
    QuorCfg2UploadProgressDlg();
    ~QuorCfg2UploadProgressDlg() override;

    /// The message while a stopped upload switches the ECU back.
    static wxString StoppingText();
    /// What an upload whose write ended early left in the ECU's EEPROM: `taken` bytes from address 0 whose
    /// writes the ECU answered.
    static wxString TakenText(unsigned taken);
    /// What Abort calls: true when the upload will stop before it writes anything.
    void SetStopper(std::function<bool()> stop) { m_stop = std::move(stop); }
    /// What the upload writes, told with its end: the file and the values of it written.
    void SetWritten(const wxString& file, const wxArrayString& names);
    /// What ends the upload when it has heard nothing of the link within its bound (OperationEnd); its
    /// window and its one box follow.
    void SetGiveUp(std::function<void()> giveUp) { m_giveUp = std::move(giveUp); }
    void OnButton(wxCommandEvent& event) override;

private:
    void OnGeneralEvent(GeneralEvent& event);
    /// The upload ended short: the window goes, and one box names the command, why, and what the ECU kept.
    void EndShort(const wxString& why, const wxString& kept);

    std::function<bool()> m_stop;
    std::function<void()> m_giveUp;
    std::unique_ptr<OperationEnd> m_end;
    wxString m_file;
    wxArrayString m_written;
    bool m_endTold = false;
};

class EepromConfigCommands
{
public:
    EepromConfigCommands() = delete;

    /// Gives the savers their progress windows (at start-up): the EEPROM save's, and one of its own to the
    /// configuration download's saver.
    static void InstallProgressWindow();

    /// The commands' names where they come through no menu.
    static constexpr const char* SaveName = "Dev > Save EEPROM cfg";
    static constexpr const char* UploadName = "Dev > Upload QuorCfg2";

    /// Starts the save over `device` for the firmware of `info`, for the ECU `unit` (by default the one the
    /// command is given for now); false (told to the user) when it cannot.
    static bool SaveEepromCfg(QuorDeviceControllerBase* device, const FirmwareInfo* info);
    static bool SaveEepromCfg(QuorDeviceControllerBase* device, const FirmwareInfo* info,
                              const OperationUnit& unit);
    /// Starts the upload of `file` once the user said OK to its summary (through FirmwareUiPrompter's
    /// askUpload, which names the values written and the lines refused); false when nothing was sent.
    /// `unit` is the ECU the command was given for, taken before its file was chosen (by default the one it
    /// is given for now): while another answers, no summary is asked and nothing is sent.
    static bool UploadQuorCfg2(QuorDeviceControllerBase* device, const FirmwareInfo* info,
                               const wxString& file);
    static bool UploadQuorCfg2(QuorDeviceControllerBase* device, const FirmwareInfo* info,
                               const wxString& file, const OperationUnit& unit);
    /// Asks for a ".quorcfg2" file in the device folder; empty on cancel.
    static wxString ChooseQuorCfg2(wxWindow* parent);
    /// What ChooseQuorCfg2 asks instead of the file dialog (a test's chooser; empty: the dialog); returns
    /// the one it replaces.
    using Chooser = std::function<wxString(wxWindow*)>;
    static Chooser SetChooser(Chooser chooser);

    /// True while a transfer started here has not finished.
    static bool Busy();
    /// Releases a finished transfer's objects (the next command does it too).
    static void ReleaseFinished();

private:
    static Chooser& chooser_();
};
