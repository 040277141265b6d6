/*
 * Brings the saved configuration back into the ECU after the new firmware was flashed. The step
 * waits for the ECU to reconnect, reads its pages, writes the differences, and verifies them once
 * they are burnt. Each stage is started by an event: the connect notice leads to OnCommand, the
 * end of the read to OnUpload, and the burn to the final check in OnConfig. The flags m_current,
 * m_started, m_reading, m_uploading and m_ended tell the handlers which events still count, and
 * finish is the common way out.
 */
#include "comm/device/DeviceControllerEvents.h"
#include "common/DeviceEvents.h"
#include "common/Logger.h"
#include "common/ui/TaskBarHelper.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "wizard/core/StateWizardBase.h"
#include "wizards/quick/QFU_Steps.h"

#include <wx/filename.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(QFU_FwConfigUpload, wxPanel);

namespace {
// Id of the timer that bounds the wait for the ECU to reconnect.
constexpr int cfgUploadBoundId = 2;
/// Id of the command that writes the configuration once the ECU's pages were read.
constexpr int cfgUploadWriteId = 3;
} // namespace

QFU_FwConfigUpload::QFU_FwConfigUpload() : StateWizardPageBase(nullptr, nullptr) {}

QFU_FwConfigUpload::QFU_FwConfigUpload(wxWindow* parent, FirmwareConfigManager* manager,
                                       QFU_EventSourceIF* dispatcher)
    : StateWizardPageBase(parent, dynamic_cast<StateWizardBase*>(parent)), m_firmwareConfigManager(manager),
      m_eventDispatcher(dispatcher), m_boundTimer(this, cfgUploadBoundId)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Uploading and verifying config...\nPlease wait."), 0, wxALL,
               5);
    m_gauge = new wxGaugeEx(this, wxID_ANY, 10, wxDefaultPosition, wxSize(250, 15), wxGA_HORIZONTAL,
                            wxDefaultValidator, "gauge");
    sizer->Add(m_gauge, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Bind(FCM_CONFIG_SENT, &QFU_FwConfigUpload::OnConfig, this);
    Bind(FCM_CONFIG_BURNT, &QFU_FwConfigUpload::OnConfig, this);
    Bind(FCM_VERIFY_CONFIG_SUCCESFULL, &QFU_FwConfigUpload::OnConfig, this);
    Bind(FCM_VERIFY_CONFIG_FAILED, &QFU_FwConfigUpload::OnConfig, this);
    // Two commands share one event type and are told apart by id: 0 begins with the read,
    // cfgUploadWriteId begins the write.
    Bind(wxEVT_COMMAND_ENTER, &QFU_FwConfigUpload::OnCommand, this, 0);
    Bind(wxEVT_COMMAND_ENTER, &QFU_FwConfigUpload::OnUpload, this, cfgUploadWriteId);
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &QFU_FwConfigUpload::OnDeviceConnected, this);
    Bind(wxEVT_TIMER, &QFU_FwConfigUpload::onBound, this, cfgUploadBoundId);
    // The page listens from its construction on, so connects that happen during earlier steps
    // arrive too; OnDeviceConnected drops them through m_current.
    if (m_eventDispatcher)
        m_eventDispatcher->addEventHandler(this);
}

QFU_FwConfigUpload::~QFU_FwConfigUpload()
{
    // A page destroyed in mid-upload clears the task bar state it had set and leaves both event
    // sources, so neither calls a page that is gone.
    m_boundTimer.Stop();
    if (m_uploading)
        TaskBarHelper::SetState(0, nullptr);
    if (m_firmwareConfigManager)
        m_firmwareConfigManager->RemoveEvtHandler(this);
    if (m_eventDispatcher)
        m_eventDispatcher->removeEventHandler(this);
}

StateWizardPageDesc QFU_FwConfigUpload::GetDesc() const
{
    return StateWizardPageDesc("Upload firmware config", "Config upload", 1);
}

StateWizardStepResult QFU_FwConfigUpload::OnStepEnter(const StateWizardStepResult&)
{
    // Next stays off until finish turns it on again, whatever the outcome.
    if (m_wizard)
        m_wizard->EnableNext(false);
    // Only a connect from now on is the ECU coming back with its new firmware.
    m_current = true;
    m_boundTimer.StartOnce(m_reconnectBoundMs);
    return StateWizardStepResult(2);
}

StateWizardStepResult QFU_FwConfigUpload::OnStepLeave()
{
    // A connect notice or a start command that arrives after this is ignored.
    m_current = false;
    m_boundTimer.Stop();
    return StateWizardStepResult(1);
}

void QFU_FwConfigUpload::OnDeviceConnected(QuorDeviceControllerEvent& event)
{
    event.Skip();
    const int code = event.GetId();
    if (code != QDC_EVENT_DEVICE_CONNECTED && code != QDC_EVENT_DEVICE_RECONNECTED)
        return;
    // Only the first connect starts the work. A further reconnect during the upload must not start
    // it a second time.
    if (!m_current || m_started || m_ended)
        return;
    m_started = true;
    m_boundTimer.Stop();
    // The work is posted instead of called, so the other handlers of the connect notice run first.
    wxCommandEvent start(wxEVT_COMMAND_ENTER, 0);
    AddPendingEvent(start);
}

void QFU_FwConfigUpload::onBound(wxTimerEvent&)
{
    // A timer event may already be queued when the timer is stopped, so the flags are tested here
    // as well.
    if (m_started || m_ended || !m_current)
        return;
    finish(6, "ECU did not reconnect. The saved configuration was not uploaded.");
}

void QFU_FwConfigUpload::OnCommand(wxCommandEvent& event)
{
    if (event.GetId() != 0 || m_ended || !m_current)
        return;
    wxString file;
    if (m_wizard)
    {
        const StateWizardStepResult& download = m_wizard->GetSummary("QFU_FwConfigDownload");
        auto saved = download.m_values.find("saved_quorcfg_file");
        if (saved != download.m_values.end())
            file = saved->second.GetString();
    }
    // The summary may hold no path, or the file may have gone since it was saved. Both end the
    // step before the manager is touched.
    if (file.empty() || !wxFileName::IsFileReadable(file))
    {
        finish(6, "No saved configuration: nothing was uploaded.");
        return;
    }
    if (!m_firmwareConfigManager)
    {
        finish(6, "No configuration manager: nothing was uploaded.");
        return;
    }
    m_file = file;
    // A false result means that prepare has already ended the step through finish, so there is
    // nothing left to report here.
    if (!prepare())
        return;
    // The manager writes only what differs from the program's copy of the ECU's pages, and that copy still
    // holds the pages from before the upgrade: the pages are read first, then the differences written.
    m_uploading = true;
    // Both flags are set before the read starts, because OnConfig drops events while m_uploading
    // is false and uses m_reading to tell the read from the final check.
    m_reading = true;
    TaskBarHelper::SetState(1, nullptr);
    m_gauge->StartContinuouslyPulse(50);
    m_firmwareConfigManager->AddEvtHandler(this);
    m_firmwareConfigManager->verifyConfigFromECU();
}

// Sets up the manager, builds the configuration from m_file and settles the rule question. It runs
// before the read, so that an unusable file is found early, and again before the write, when the
// pages have been read. On false it has called finish with the reason, and the caller just
// returns.
bool QFU_FwConfigUpload::prepare()
{
    const int ready = m_firmwareConfigManager->init(-1, FirmwareConfigManager::CONFIG_BOTH);
    if (ready != FirmwareConfigManager::INIT_READY)
    {
        finish(6, ready == FirmwareConfigManager::INIT_HEADER_MISSING
                      ? "The new firmware's header file is missing: nothing was uploaded."
                      : "The ECU cannot take the configuration: nothing was uploaded.");
        return false;
    }
    m_firmwareConfigManager->createUploadConfig(m_file);
    // The configuration must pass both tests: it was not refused, and its creation succeeded.
    if (m_firmwareConfigManager->isConfigRefused() || !m_firmwareConfigManager->getCreateConfigResultFlag())
    {
        const wxString reason = m_firmwareConfigManager->getRefusalReason();
        finish(6, "The saved configuration cannot be uploaded: nothing was uploaded." +
                      (reason.empty() ? wxString() : "\n" + reason));
        return false;
    }
    const wxString rules = m_firmwareConfigManager->getRuleQuestion();
    // The user is asked only if the manager has a question about rules; a no ends the step with
    // nothing uploaded.
    if (!rules.empty() && !FirmwareUiPrompter::get().askYesNo(rules, "Upload config"))
    {
        finish(6, "The saved configuration breaks rules of the rules file: nothing was uploaded.");
        return false;
    }
    return true;
}

void QFU_FwConfigUpload::OnUpload(wxCommandEvent&)
{
    if (m_ended || !m_uploading)
        return;
    if (!prepare())
        return;
    // Must follow prepare, which creates the configuration this data is made from.
    if (!m_firmwareConfigManager->createUploadConfigData())
    {
        finish(6, "The saved configuration holds nothing to upload: nothing was uploaded.");
        return;
    }
    // The outcome arrives later in OnConfig, where FCM_CONFIG_BURNT starts the final check.
    m_firmwareConfigManager->uploadConfigToECU();
}

void QFU_FwConfigUpload::OnConfig(wxThreadEvent& event)
{
    if (!m_uploading || m_ended)
        return;
    const wxEventType type = event.GetEventType();
    // The read is a comparison, so its end has three meanings. Success means that the ECU already
    // matches the file. A failure with a reason means that the pages could not be read. A failure
    // without a reason means that they were read and differ, and only then is the write started.
    if (m_reading)
    {
        if (type != FCM_VERIFY_CONFIG_SUCCESFULL && type != FCM_VERIFY_CONFIG_FAILED)
            return;
        // Cleared before the write is posted, so the next verify result is taken as the final
        // check.
        m_reading = false;
        const wxString reason = m_firmwareConfigManager->getFailureReason();
        if (type == FCM_VERIFY_CONFIG_SUCCESFULL)
            finish(3, "The ECU holds the saved configuration already.");
        else if (!reason.empty())
            finish(6, "The ECU's configuration could not be read: nothing was uploaded.\n" + reason);
        else
        {
            // The upload starts from the event loop, once the manager has finished its read.
            wxCommandEvent upload(wxEVT_COMMAND_ENTER, cfgUploadWriteId);
            AddPendingEvent(upload);
        }
        return;
    }
    if (type == FCM_CONFIG_BURNT)
    {
        Logger::log(LOG_MESSAGE, "FCM_CONFIG_BURNT");
        // Burnt does not yet mean correct: the step ends only with the result of this check.
        m_firmwareConfigManager->verifyConfig(false);
    }
    else if (type == FCM_VERIFY_CONFIG_SUCCESFULL)
        finish(3, "Config successfully uploaded and verified.");
    else if (type == FCM_VERIFY_CONFIG_FAILED)
    {
        // An empty reason means that the check ran and found a difference. With a reason and, say,
        // 3 writes in the first pass, the text about the unfinished upload is added too; with 0
        // writes the reason stands alone.
        const wxString reason = m_firmwareConfigManager->getFailureReason();
        // An upload that did not end says what of it the ECU took before it was told ended.
        const wxString unfinished = !reason.empty() && m_firmwareConfigManager->getFirstPassWrites() > 0
                                        ? "\n" + m_firmwareConfigManager->getUnfinishedUploadText()
                                        : wxString();
        finish(6, "Config verify failed." + (reason.empty() ? wxString() : "\n" + reason) + unfinished);
    }
}

// Ends the step with 3 for success or 6 for failure. m_uploading is read before it is cleared, so
// the task bar is reset only if this step had set it. m_ended is set before EndStep, so events
// still queued find the step closed and do nothing.
void QFU_FwConfigUpload::finish(int state, const wxString& message)
{
    if (m_uploading)
        TaskBarHelper::SetState(0, nullptr);
    m_ended = true;
    m_uploading = false;
    m_gauge->StopContinuouslyPulse();
    m_boundTimer.Stop();
    // Next is freed after a failure as well, so the user is not stuck on this step.
    if (m_wizard)
        m_wizard->EnableNext(true);
    EndStep(StateWizardStepResult(state, message));
}
