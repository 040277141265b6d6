#include "firmware/ui/FirmwareTransferDialog.h"

#include "comm/device/QuorDeviceControllerBase.h"
#include "common/DeviceEvents.h"
#include "common/Logger.h"
#include "common/ui/HelpUtil.h"
#include "firmware/ui/FirmwareUiPrompter.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxString FirmwareTransferDialog::Title(FirmwareChoice::Transfer transfer)
{
    switch (transfer)
    {
    case FirmwareChoice::VERIFY:
        return "Firmware verify";
    case FirmwareChoice::PATCH_UPLOAD:
        return "Firmware patch upload";
    default:
        return "Firmware upload";
    }
}

FirmwareTransferDialog* FirmwareTransferDialog::Open(wxWindow* parent, QuorDeviceControllerBase& controller,
                                                     FirmwareChoice::Transfer transfer, ProjectIF* project,
                                                     const Starter& start)
{
    if (transfer == FirmwareChoice::PATCH_UPLOAD &&
        controller.getFirmwareInfo().getBootType() != ECUInfo::BOOT_UHEX)
    {
        // Only the universal bootloader writes the sensor-table pages alone.
        Logger::log(LOG_MESSAGE, "BootType isn't ECUInfo::BOOT_UHEX !");
        FirmwareUiPrompter::get().messageBox("uhex bootloader only!\n", "Upload Firmware Patch",
                                             FirmwareUiPrompter::BOX_ERROR);
        return nullptr;
    }
    // The transfer takes the link over from the moment the release is chosen.
    controller.stop(1);
    FirmwareConfigItemArray items;
    FirmwareConfigItemOwner owner;
    if (!FirmwareChoice::chooseForTransfer(parent, controller, transfer, project, items, owner))
        return nullptr;
    auto* window = new FirmwareTransferDialog(parent, transfer);
    window->m_items = items;
    window->m_owner = std::move(owner);
    HelpUtil::bindHelpKey(window, "Firmware upload and verify");
    window->Show();
    window->m_job = start(window->m_items, window);
    if (!window->m_job)
    {
        window->end("The transfer could not start.");
        controller.resume(0);
    }
    return window;
}

FirmwareTransferDialog::FirmwareTransferDialog(wxWindow* parent, FirmwareChoice::Transfer transfer)
    : wxDialog(parent, wxID_ANY, Title(transfer), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_transfer(transfer)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_status = new wxStaticText(this, wxID_ANY,
                                transfer == FirmwareChoice::VERIFY ? "Verifying firmware..."
                                                                   : "Uploading firmware...");
    sizer->Add(m_status, 0, wxALL | wxEXPAND, 5);
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(360, -1));
    sizer->Add(m_gauge, 0, wxALL | wxEXPAND, 5);
    // While the transfer runs the button stops it (once the job can be stopped); then it closes the window.
    m_close = new wxButton(this, wxID_CLOSE, "Abort");
    m_close->Disable();
    sizer->Add(m_close, 0, wxALL | wxALIGN_CENTER, 5);
    SetSizerAndFit(sizer);
    Bind(wxEVT_FIRMWARE_UPLOAD, &FirmwareTransferDialog::OnUpload, this);
    Bind(wxEVT_FIRMWARE_VERIFY, &FirmwareTransferDialog::OnVerify, this);
    Bind(wxEVT_CLOSE_WINDOW, &FirmwareTransferDialog::OnClose, this);
    m_close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (m_running)
            abortTransfer();
        else
            Close();
    });
}

FirmwareTransferDialog::~FirmwareTransferDialog()
{
    // Taken down mid-transfer (the main window closing): the job ends what it runs on the link as it goes.
    m_job.reset();
}

wxString FirmwareTransferDialog::statusText() const
{
    return m_status->GetLabel();
}

void FirmwareTransferDialog::showProgress(const wxString& what, int index, int count)
{
    if (count <= 0)
        return;
    m_gauge->SetRange(count);
    m_gauge->SetValue(std::min(count, std::max(0, index + 1)));
    m_status->SetLabel(wxString::Format("%s: page %d of %d", what, std::min(count, index + 1), count));
}

void FirmwareTransferDialog::OnUpload(FirmwareUploadEvent& event)
{
    if (!m_running)
        return;
    switch (event.GetId())
    {
    case FirmwareUploadEvent::ERASING_PAGES_STARTED:
    case FirmwareUploadEvent::ERASING_PAGES:
        m_status->SetLabel("Erasing flash...");
        m_gauge->Pulse();
        break;
    case FirmwareUploadEvent::PAGE_UPLOADED:
        showProgress("Uploading firmware", event.GetPageIndex(), event.GetPageCount());
        break;
    case FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED:
        // The verification of the flash follows by itself.
        m_status->SetLabel("Firmware uploaded. Verifying...");
        break;
    case FirmwareUploadEvent::ERASING_PAGES_FAILED:
    case FirmwareUploadEvent::UPLOADING_PAGES_FAILED:
        end("Firmware upload failed.");
        break;
    case FirmwareUploadEvent::DISCONNECTED:
        end("Firmware upload failed: the link to the ECU was lost.");
        break;
    default:
        break;
    }
}

void FirmwareTransferDialog::OnVerify(FirmwareVerifyEvent& event)
{
    if (!m_running)
        return;
    switch (event.GetId())
    {
    case FirmwareVerifyEvent::PAGE_VERIFIED:
    case FirmwareVerifyEvent::PAGE_VERIFIED_AND_PATCHED:
        showProgress("Verifying firmware", event.GetPageIndex(), event.GetPageCount());
        break;
    case FirmwareVerifyEvent::SUCCEEDED:
    case FirmwareVerifyEvent::FAILED: {
        // The job words its result (the patches found included); a job that gives none is told apart here.
        wxString text = event.GetResultText();
        if (text.empty())
            text = event.GetId() == FirmwareVerifyEvent::SUCCEEDED ? "Result: Firmware is identical."
                                                                   : "Result: Firmware is different.";
        end(text);
        break;
    }
    case FirmwareVerifyEvent::DISCONNECTED:
        // A verify that gave up on a link that is there says why; only one without a reason lost its link.
        end(event.GetMessage().empty() ? wxString("Firmware verify failed: the link to the ECU was lost.")
                                       : "Firmware verify failed: " + event.GetMessage() + ".");
        break;
    default:
        break;
    }
}

void FirmwareTransferDialog::end(const wxString& result)
{
    Logger::log(LOG_MESSAGE, Title(m_transfer) + ": " + result);
    m_running = false;
    m_status->SetLabel(result);
    m_close->SetLabel("Close");
    m_close->Enable();
    Layout();
    if (m_closeWhenEnded)
        Destroy();
}

void FirmwareTransferDialog::abortTransfer()
{
    if (!m_running || !m_aborter || m_aborting)
        return;
    m_aborting = true;
    m_status->SetLabel("Stopping the transfer...");
    m_close->Disable();
    m_aborter();
}

void FirmwareTransferDialog::OnClose(wxCloseEvent& event)
{
    // A transfer running is stopped first; the window goes once its end has been heard, so the link is
    // never left to a job that is gone.
    if (m_running && event.CanVeto())
    {
        event.Veto();
        if (m_aborter)
        {
            m_closeWhenEnded = true;
            abortTransfer();
        }
        return;
    }
    Destroy();
}
