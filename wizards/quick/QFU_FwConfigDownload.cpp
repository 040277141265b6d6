/*
 * Saves the ECU's configuration to a file before the firmware is replaced. It first tries to write
 * the copy held in memory, and only if that fails does it let the director read the configuration
 * from the ECU. Such a download ends by the end packet, a communication error, the time bound or
 * leaving the step, and m_downloading makes sure that just the first of these counts. Both ways
 * store the path under "saved_quorcfg_file", where the later upload steps look for it.
 */
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/LinkEvents.h"
#include "firmware/id/FirmwareInfo.h"
#include "projects/QuorCfgHelper.h"
#include "wizard/core/StateWizardBase.h"
#include "wizards/ConfigDownloadDirector.h"
#include "wizards/quick/QFU_Steps.h"

#include <wx/filename.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(QFU_FwConfigDownload, wxPanel);

QFU_FwConfigDownload::QFU_FwConfigDownload() : StateWizardPageBase(nullptr, nullptr) {}

QFU_FwConfigDownload::QFU_FwConfigDownload(wxWindow* parent, QFU_DeviceSourceIF* controller,
                                           STDataMgrBase* dataMgr, ConfigDownloadDirector* director)
    : StateWizardPageBase(parent, dynamic_cast<StateWizardBase*>(parent)), m_controller(controller),
      m_stDataMgr(dataMgr), m_director(director), m_boundTimer(this)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_statusText = new wxStaticText(this, wxID_ANY, wxString());
    sizer->Add(m_statusText, 0, wxALL, 5);
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(300, 15), wxGA_HORIZONTAL);
    sizer->Add(m_gauge, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Bind(wxEVT_TIMER, &QFU_FwConfigDownload::onBound, this);
    if (m_director)
    {
        // These handlers are bound on the director, not on this page. The director can outlive the
        // page, so the destructor has to unbind them with the same arguments.
        m_director->Bind(wxEVT_INPUT, &QFU_FwConfigDownload::onInputEvent, this);
        m_director->Bind(wxEVT_COMMUNICATION, &QFU_FwConfigDownload::onCommunicationEvent, this);
    }
}

QFU_FwConfigDownload::~QFU_FwConfigDownload()
{
    m_boundTimer.Stop();
    if (m_director)
    {
        m_director->Unbind(wxEVT_INPUT, &QFU_FwConfigDownload::onInputEvent, this);
        m_director->Unbind(wxEVT_COMMUNICATION, &QFU_FwConfigDownload::onCommunicationEvent, this);
        // A page destroyed in mid-download stops it and turns the director's messages on again,
        // since no other end of the download will do so.
        if (m_downloading)
        {
            m_director->stopDownload();
            m_director->m_showMessages = true;
        }
    }
}

StateWizardPageDesc QFU_FwConfigDownload::GetDesc() const
{
    return StateWizardPageDesc("Download firmware config", "Config download", 1);
}

StateWizardStepResult QFU_FwConfigDownload::OnStepEnter(const StateWizardStepResult&)
{
    StateWizardStepResult result(2);
    // Without a controller both values are -1, which keeps the download below from starting.
    const int device = m_controller ? m_controller->getDevice() : -1;
    const int mode = m_controller ? m_controller->getDeviceInfo().getDeviceMode() : -1;
    wxVariantHash saved =
        QuorCfgHelper::SaveFromMemory(m_controller ? m_controller->getFirmwareInfo() : nullptr, m_stDataMgr);
    // A missing "result" counts as -1, which matches none of the named cases unless one has that
    // value, and so is not taken for a saved file by default.
    const wxVariant code = saved.count("result") ? saved.find("result")->second : wxVariant(-1L);
    const bool written = code.GetLong() == QuorCfgHelper::SAVED;
    switch (code.GetLong())
    {
    case QuorCfgHelper::NO_FIRMWARE_INFO:
        result.m_message = "Firmware version is not available!";
        break;
    case QuorCfgHelper::NOT_SUPPORTED:
        result.m_message = "Detected firmware version is not supported!";
        break;
    case QuorCfgHelper::NO_HEADER:
        result.m_message = "Detected firmware version is not installed!";
        break;
    case QuorCfgHelper::SAVED: {
        // A SAVED result is expected to come with a "file" entry; the entry is read without a
        // test.
        const wxString file = saved.find("file")->second.GetString();
        result.m_message = "Config file has been saved.\nFile: " + wxFileName(file).GetFullName();
        result.m_values["saved_quorcfg_file"] = file;
        break;
    }
    case QuorCfgHelper::WRITE_FAILED:
        result.m_message = "The configuration file could not be written.";
        break;
    default:
        break;
    }
    // A download makes sense only if the file was not written, the device kind is known, the mode
    // allows it and there is a director. Otherwise the step ends here, with 3 for a written file
    // and 6 for none. If the download does start, the message about the failed save from memory is
    // returned with state 2.
    if (written || device == -1 || mode == ECUInfo::MODE_BOOT || mode == 4 || !m_director)
    {
        result.m_state = written ? 3 : 6;
        EndStep(result);
        return result;
    }
    m_lineCount = 0;
    m_director->m_showMessages = false;
    // Set before the director is called, because the event handlers ignore whatever arrives while
    // it is false.
    m_downloading = true;
    if (!m_director->saveDeviceConfig(false, false))
    {
        endDownload(StateWizardStepResult(6, "The configuration could not be read: ECU is not detected!"));
        return StateWizardStepResult(6);
    }
    // The timer runs once for the whole download. Arriving lines do not extend it.
    m_boundTimer.StartOnce(m_downloadBoundMs);
    return result;
}

// The common end of a download that was started, good or bad. The flag is cleared before EndStep
// so that events raised from there on are ignored. It does not stop the director, so a caller that
// gives up early has to do that first.
void QFU_FwConfigDownload::endDownload(const StateWizardStepResult& result)
{
    m_downloading = false;
    m_boundTimer.Stop();
    if (m_director)
        m_director->m_showMessages = true;
    EndStep(result);
}

void QFU_FwConfigDownload::onInputEvent(InputEvent& event)
{
    event.Skip();
    if (!m_downloading)
        return;
    const int type = event.GetPacket().getType();
    if (type == VezaTypesHelper::VEZA_CONFIG_LINE)
    {
        // The number of lines is not known beforehand, so the gauge pulses and the text shows the
        // count.
        m_gauge->Pulse();
        ++m_lineCount;
        m_statusText->SetLabel(wxString::Format("Lines: %i", m_lineCount));
    }
    else if (type == VezaTypesHelper::VEZA_TABLES_END)
    {
        const wxString file = m_director->m_fileName;
        m_statusText->SetLabel("Saved: " + file);
        wxVariantHash values;
        values["saved_quorcfg_file"] = file;
        endDownload(StateWizardStepResult(
            3, "Config successfully saved from ECU.\nFile: " + wxFileName(file).GetFullName(), false,
            values));
    }
}

void QFU_FwConfigDownload::onCommunicationEvent(CommunicationEvent& event)
{
    event.Skip();
    if (!m_downloading)
        return;
    endDownload(StateWizardStepResult(6, "Config download failed: " + event.inWords()));
}

void QFU_FwConfigDownload::onBound(wxTimerEvent&)
{
    if (!m_downloading)
        return;
    // The director is still reading at this point, so it is stopped before the step reports the
    // failure.
    m_director->stopDownload();
    endDownload(
        StateWizardStepResult(6, "Config download failed: the ECU sent no complete configuration in time."));
}

StateWizardStepResult QFU_FwConfigDownload::OnStepLeave()
{
    // endDownload is not used here, because it would also call EndStep while the step is being
    // left.
    if (m_downloading)
    {
        // Leaving ends the download: a late end of it must not count for anything.
        m_downloading = false;
        m_boundTimer.Stop();
        m_director->stopDownload();
    }
    if (m_director)
        m_director->m_showMessages = true;
    return StateWizardStepResult(1);
}
