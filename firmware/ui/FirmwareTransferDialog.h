// The window of a firmware transfer started from the main window (upload, patch upload, verify): the
// release is chosen in the firmware selection dialog, the chosen items go to the transfer job, and the
// window follows the job's notices until the transfer has ended and the user closes it.
#pragma once

#include "firmware/ui/FirmwareChoice.h"

#include <wx/dialog.h>

#include <functional>
#include <memory>

class FirmwareUploadEvent;
class FirmwareVerifyEvent;
class wxButton;
class wxGauge;
class wxStaticText;

class FirmwareTransferDialog : public wxDialog
{
public:
    /// Starts the transfer of `items` with `window` among the receivers of its notices; returns the job,
    /// which the window keeps until it closes.
    using Starter = std::function<std::unique_ptr<wxEvtHandler>(FirmwareConfigItemArray& items,
                                                                FirmwareTransferDialog* window)>;

    /// Stops the link, lets the user choose the release and opens the window over the started
    /// transfer. Null when nothing is transferred: the user cancelled (the link then detects the device
    /// again), or the device cannot take the transfer.
    static FirmwareTransferDialog* Open(wxWindow* parent, QuorDeviceControllerBase& controller,
                                        FirmwareChoice::Transfer transfer, ProjectIF* project,
                                        const Starter& start);

    /// The window's title for a transfer.
    static wxString Title(FirmwareChoice::Transfer transfer);

    ~FirmwareTransferDialog() override;

    FirmwareChoice::Transfer transfer() const { return m_transfer; }
    bool isRunning() const { return m_running; }
    /// The status line as the user reads it.
    wxString statusText() const;
    /// How the running job is stopped at the user's wish (its Abort button, closing the window); the job
    /// then ends with a failure notice as for any other.
    void setAborter(std::function<void()> aborter)
    {
        m_aborter = std::move(aborter);
        if (m_running && m_aborter)
            m_close->Enable();
    }
    /// Stops the running transfer through the aborter; nothing when none runs or none was given.
    void abortTransfer();

private:
    FirmwareTransferDialog(wxWindow* parent, FirmwareChoice::Transfer transfer);
    void OnUpload(FirmwareUploadEvent& event);
    void OnVerify(FirmwareVerifyEvent& event);
    void OnClose(wxCloseEvent& event);
    void showProgress(const wxString& what, int index, int count);
    /// The transfer is over: the result stays on show and the window may close.
    void end(const wxString& result);

    FirmwareChoice::Transfer m_transfer;
    bool m_running = true;
    std::function<void()> m_aborter;
    bool m_aborting = false;
    /// The user closed the window while the transfer ran: it goes when the transfer's end is heard.
    bool m_closeWhenEnded = false;
    wxStaticText* m_status;
    wxGauge* m_gauge;
    wxButton* m_close;
    FirmwareConfigItemArray m_items; ///< owned by m_owner
    FirmwareConfigItemOwner m_owner;
    /// Ends before the window's controls go: its notices must not reach a half-destroyed window.
    std::unique_ptr<wxEvtHandler> m_job;
};
