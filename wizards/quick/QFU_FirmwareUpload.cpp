/*
 * Flashes the selected firmware and then follows its verification, as two wizard steps on a common
 * progress page. The upload step posts itself a command, checks its preconditions in OnStart,
 * waits for the ECU if needed and hands the items to the director in startUpload. From then on the
 * director's notices drive both steps through onNotice, which updates the gauge or ends the step
 * or the wizard. The notices must be connected before the director starts work and are
 * disconnected before a step reports its end.
 */
#include "common/DeviceEvents.h"
#include "common/StringHelper.h"
#include "common/ui/TaskBarHelper.h"
#include "firmware/config/FirmwareConfigItem.h"
#include "wizard/core/StateWizardBase.h"
#include "wizards/FirmwareDirector.h"
#include "wizards/quick/QFU_Steps.h"
#include "wizards/quick/QuickFirmwareUpgradeDialog.h"

#include <wx/filename.h>
#include <wx/sizer.h>

namespace {
/// Id of the command that starts the upload from the event loop, after the step is shown.
constexpr int quickUploadStartId = 1;
/// Id of the timer that waits for the device controller to hold a connected device.
} // namespace

// The dynamic_cast gives null when the parent is no StateWizardBase, which is why the steps test
// m_wizard before they use it.
QFU_FirmwareProgressPage::QFU_FirmwareProgressPage(wxWindow* parent, FirmwareDirector* director)
    : StateWizardPageBase(parent, dynamic_cast<StateWizardBase*>(parent)), m_firmwareDirector(director)
{
    m_stopWatch.Start();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_progressText = new wxStaticText(this, wxID_ANY, wxString());
    sizer->Add(m_progressText, 0, wxALL, 5);
    m_gauge = new wxGauge(this, wxID_ANY, m_gaugeRange, wxDefaultPosition, wxSize(250, 15), wxGA_HORIZONTAL);
    sizer->Add(m_gauge, 0, wxEXPAND | wxALL, 5);
    m_timeText = new wxStaticText(this, wxID_ANY, wxString());
    sizer->Add(m_timeText, 0, wxALL, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

QFU_FirmwareProgressPage::~QFU_FirmwareProgressPage()
{
    // The director must not keep a handler that no longer exists, so a page destroyed in mid-work
    // takes itself off its list.
    if (m_connected)
        DisconnectEvents();
}

StateWizardStepResult QFU_FirmwareProgressPage::OnStepLeave()
{
    return StateWizardStepResult(1);
}

void QFU_FirmwareProgressPage::ConnectEvents()
{
    // A second call changes nothing, so the page is registered once. Without a director
    // m_connected stays false, which is what lets DisconnectEvents use the director without a test
    // of its own.
    if (m_connected || !m_firmwareDirector)
        return;
    m_firmwareDirector->AddEvtHandler(this);
    Bind(wxEVT_FIRMWARE_UPLOAD, &QFU_FirmwareProgressPage::OnUpload, this);
    Bind(wxEVT_FIRMWARE_VERIFY, &QFU_FirmwareProgressPage::OnVerify, this);
    m_connected = true;
}

void QFU_FirmwareProgressPage::DisconnectEvents()
{
    if (!m_connected)
        return;
    Unbind(wxEVT_FIRMWARE_UPLOAD, &QFU_FirmwareProgressPage::OnUpload, this);
    Unbind(wxEVT_FIRMWARE_VERIFY, &QFU_FirmwareProgressPage::OnVerify, this);
    m_firmwareDirector->RemoveEvtHandler(this);
    m_connected = false;
}

void QFU_FirmwareProgressPage::OnUpload(FirmwareUploadEvent& event)
{
    onNotice(event);
}

void QFU_FirmwareProgressPage::OnVerify(FirmwareVerifyEvent& event)
{
    onNotice(event);
}

// The format must take a double and two ints, in that order. For 50 of 200 pages the ratio is
// 0.25: the text shows 25.0% (50/200) and the gauge stands at a quarter of m_gaugeRange. A total
// of zero or less is ignored, which also prevents a division by zero.
void QFU_FirmwareProgressPage::showProgress(const wxString& format, int current, int total)
{
    if (total <= 0)
        return;
    const double ratio = double(current) / double(total);
    m_progressText->SetLabel(wxString::Format(format, ratio * 100.0, current, total));
    m_gauge->SetValue(int(ratio * m_gaugeRange));
    TaskBarHelper::SetValue(current, total, nullptr);
    // The estimate starts only above one percent, as the first pages say little about the speed: 1
    // of 100 gives none, 2 of 100 does. With 50 of 200 pages done after 10000 ms, one page took
    // 200 ms, so the 150 left give 30000 ms.
    if (ratio > 0.01 && current > 0)
    {
        const long remaining = long((total - current) * (double(m_stopWatch.Time()) / current));
        m_timeText->SetLabel("Remaining time: " + StringHelper::FormatTime(remaining, true));
    }
}

void QFU_FirmwareProgressPage::failWizard(const wxString& message)
{
    // Disconnecting first keeps a later notice from ending the wizard a second time.
    DisconnectEvents();
    TaskBarHelper::SetState(0, nullptr);
    wxString text = message;
    const wxString reason = m_firmwareDirector ? m_firmwareDirector->getFailureReason() : wxString();
    // The director's reason is added only when it says something else than the message, so a
    // caller may pass the reason itself as the message.
    if (!reason.empty() && reason != message)
        text += "\n" + reason;
    if (m_firmwareDirector && m_firmwareDirector->isLeftInBootMode())
        text += "\nThe ECU stays in boot mode: upload the firmware again before you drive.";
    EndWizard(StateWizardStepResult(6, text));
}

QFU_FirmwareUpload::QFU_FirmwareUpload(wxWindow* parent, FirmwareDirector* director)
    : QFU_FirmwareProgressPage(parent, director)
{
    Bind(wxEVT_COMMAND_ENTER, &QFU_FirmwareUpload::OnStart, this, quickUploadStartId);
}

QFU_FirmwareUpload::~QFU_FirmwareUpload()
{
    // The callback of the wait uses this page, so the wait has to end with it. The dialog setting
    // is put back only if startUpload ran, because before that m_savedShowDialogs holds nothing
    // that was read from the director.
    m_connectWait.Stop();
    if (m_entered && m_firmwareDirector)
        m_firmwareDirector->m_showDialogs = m_savedShowDialogs;
}

StateWizardPageDesc QFU_FirmwareUpload::GetDesc() const
{
    return StateWizardPageDesc("Upload firmware to ECU", "Firmware upload", 1);
}

StateWizardStepResult QFU_FirmwareUpload::OnStepEnter(const StateWizardStepResult& previous)
{
    // Next stays off while the ECU is being flashed; the verify step turns it on again when it
    // succeeds.
    if (m_wizard)
        m_wizard->EnableNext(false);
    // The list is emptied first so that entering the step again does not add to an earlier
    // selection. Without the key "fwconfigarray" it stays empty, and OnStart then ends the wizard
    // for want of a firmware.
    m_items.Clear();
    auto chosen = previous.m_values.find("fwconfigarray");
    if (chosen != previous.m_values.end())
        m_items << chosen->second;
    // The question about a missing configuration must not be asked inside the page change.
    wxCommandEvent start(wxEVT_COMMAND_ENTER, quickUploadStartId);
    AddPendingEvent(start);
    return StateWizardStepResult(2);
}

// The checks run in a fixed order: director, saved configuration, firmware item, connection. Each
// one that fails ends the wizard before uploadFirmware is called, so the ECU's firmware is
// untouched in these cases.
void QFU_FirmwareUpload::OnStart(wxCommandEvent&)
{
    if (!m_firmwareDirector)
    {
        EndWizard(StateWizardStepResult(6, "Nothing was flashed: no firmware director."));
        return;
    }
    // Flashing replaces the configuration with the new firmware's defaults: only a saved one brings it back.
    wxString saved;
    if (m_wizard)
    {
        // The path comes from the summary of the download step, which sets this key only when a
        // configuration was saved.
        const StateWizardStepResult& download = m_wizard->GetSummary("QFU_FwConfigDownload");
        auto file = download.m_values.find("saved_quorcfg_file");
        if (file != download.m_values.end())
            saved = file->second.GetString();
    }
    // The file is looked up on disk again, as it may have been moved or deleted since it was
    // saved. No is the default button, so a hasty Enter does not flash.
    if (saved.empty() || !wxFileName::IsFileReadable(saved))
    {
        if (QuickFirmwareUpgradeDialog::Ask("The ECU's configuration was not saved. Its settings are lost by "
                                            "the upload.\nFlash without a saved configuration?",
                                            "Firmware upload",
                                            wxYES_NO | wxNO_DEFAULT | wxICON_WARNING) != wxYES)
        {
            EndWizard(StateWizardStepResult(6, "Nothing was flashed: the configuration was not saved."));
            return;
        }
    }
    // One item of type "firmware" is enough, and null entries are passed over. A selection that
    // holds only patches is turned down.
    bool hasFirmware = false;
    for (size_t i = 0; i < m_items.size(); ++i)
        hasFirmware = hasFirmware || (m_items[i] && m_items[i]->m_type == "firmware");
    if (!hasFirmware)
    {
        EndWizard(StateWizardStepResult(6, "Nothing was flashed: no firmware was selected."));
        return;
    }
    if (!m_firmwareDirector->isDeviceConnected())
    {
        // The link is still finding the ECU again (the patch check left its bootloader): an upload started
        // now would talk to a device in an unknown mode.
        m_progressText->SetLabel("Waiting for the ECU to connect...");
        // The callback gets true once the ECU is connected and false when the bound has passed.
        // OnStart returns meanwhile, so the window stays responsive.
        m_connectWait.start(m_firmwareDirector, m_connectBoundMs, [this](bool connected) {
            if (!connected)
            {
                EndWizard(StateWizardStepResult(6, "Nothing was flashed: the ECU is not connected."));
                return;
            }
            m_progressText->SetLabel(wxString());
            startUpload();
        });
        return;
    }
    startUpload();
}

// Reached from OnStart or from the callback of the wait, in both cases with a director and a
// connected ECU. The order matters: the dialog setting is saved before it is overwritten, and the
// events are connected before the upload so that no early notice is missed.
void QFU_FirmwareUpload::startUpload()
{
    m_entered = true;
    m_savedShowDialogs = m_firmwareDirector->m_showDialogs;
    m_firmwareDirector->m_showDialogs = false;
    ConnectEvents();
    m_firmwareDirector->m_suppressUploadedEvent = true;
    // Restarted here so that the questions and the wait for the ECU do not count in the remaining
    // time.
    m_stopWatch.Start();
    m_firmwareDirector->uploadFirmware(m_items);
}

void QFU_FirmwareUpload::onNotice(wxEvent& event)
{
    // The base page binds upload and verify notices to the same method; the cast lets only upload
    // notices through.
    auto* upload = dynamic_cast<FirmwareUploadEvent*>(&event);
    if (!upload)
        return;
    switch (upload->GetId())
    {
    case FirmwareUploadEvent::PAGE_UPLOADED:
        showProgress("Uploading firmware: %.1f%% (%i/%i)", upload->GetPageIndex(), upload->GetPageCount());
        break;
    case FirmwareUploadEvent::ERASING_PAGES:
        m_progressText->SetLabel("Erasing pages");
        break;
    case FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED:
        // A success notice that carries marker_uploaded does not end the step; the step waits for
        // one without it.
        if (upload->GetParam("marker_uploaded", false).GetBool())
            break;
        m_gauge->SetValue(m_gaugeRange);
        m_progressText->SetLabel("Firmware uploaded successfully!");
        DisconnectEvents();
        EndStep(StateWizardStepResult(3, "Firmware successfully uploaded."));
        break;
    case FirmwareUploadEvent::ERASING_PAGES_FAILED:
        failWizard("Erasing the flash failed.");
        break;
    case FirmwareUploadEvent::UPLOADING_PAGES_FAILED:
        // This case does not go through failWizard, which would report a failed upload and could
        // add the warning about boot mode, although nothing was sent.
        if (m_firmwareDirector->isImageRefused())
        {
            // The image failed its check: the ECU heard nothing and runs its firmware as before.
            DisconnectEvents();
            TaskBarHelper::SetState(0, nullptr);
            EndWizard(
                StateWizardStepResult(6, "Nothing was flashed: " + m_firmwareDirector->getFailureReason()));
            break;
        }
        failWizard("Upload firmware failed.");
        break;
    case FirmwareUploadEvent::DISCONNECTED:
        failWizard("Device disconnected.");
        break;
    default:
        break;
    }
}

QFU_FirmwareVerify::QFU_FirmwareVerify(wxWindow* parent, FirmwareDirector* director)
    : QFU_FirmwareProgressPage(parent, director)
{
}

StateWizardPageDesc QFU_FirmwareVerify::GetDesc() const
{
    return StateWizardPageDesc("Verifying uploaded firmware", "Firmware verify", 1);
}

// No verification is started here: the step only listens to the director's notices. The stop watch
// is restarted because it has been running since the page was built, which would spoil the
// estimate.
StateWizardStepResult QFU_FirmwareVerify::OnStepEnter(const StateWizardStepResult&)
{
    ConnectEvents();
    m_stopWatch.Start();
    return StateWizardStepResult(2);
}

void QFU_FirmwareVerify::onNotice(wxEvent& event)
{
    auto* verify = dynamic_cast<FirmwareVerifyEvent*>(&event);
    if (!verify)
        return;
    switch (verify->GetId())
    {
    case FirmwareVerifyEvent::PAGE_VERIFIED:
        showProgress("Verifying  firmware: %.1f%% (%i/%i)", verify->GetPageIndex(), verify->GetPageCount());
        break;
    case FirmwareVerifyEvent::SUCCEEDED:
        // Undoes the lock that the upload step put on Next when it was entered.
        if (m_wizard)
            m_wizard->EnableNext(true);
        DisconnectEvents();
        TaskBarHelper::SetState(0, nullptr);
        EndStep(StateWizardStepResult(3, "Firmware is identical."));
        break;
    case FirmwareVerifyEvent::FAILED:
        failWizard("Firmware verify failed: the firmware in the ECU differs from the uploaded one.");
        break;
    case FirmwareVerifyEvent::DISCONNECTED: {
        // A lost device, or one that did not answer in time: the director's reason says which.
        const wxString why = m_firmwareDirector->getFailureReason();
        // Here the message is the director's reason itself, and failWizard does not add it a
        // second time.
        failWizard(why.empty() ? wxString("Device disconnected.") : why);
        break;
    }
    default:
        break;
    }
}
