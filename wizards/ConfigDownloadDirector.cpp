#include "wizards/ConfigDownloadDirector.h"

#include "comm/device/OperationEnd.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/ConfigDownloader.h"
#include "comm/device/boot/FirmwareVerifyController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/ui/ModalQueue.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "data/RawLogHelper.h"
#include "firmware/ui/FirmwareUiPrompter.h"

#include <wx/dirdlg.h>
#include <wx/msgdlg.h>

wxDEFINE_EVENT(QUOR_CONFIG_DOWNLOADED, wxCommandEvent);

const char* const ConfigDownloadDirector::RememberedGroup = "/dialogpaths";
const char* const ConfigDownloadDirector::RememberedKey = "configdownload_fw";

namespace {
ConfigDownloadDirector::Notifier& cfgDirectorNotifier()
{
    static ConfigDownloadDirector::Notifier notifier;
    return notifier;
}
ConfigDownloadDirector::FolderChooser& cfgDirectorFolderChooser()
{
    static ConfigDownloadDirector::FolderChooser chooser;
    return chooser;
}
} // namespace

ConfigDownloadDirector::ConfigDownloadDirector(wxEvtHandler* window, QuorDeviceControllerBase* controller)
    : m_window(window), m_controller(controller)
{
    m_relay.Bind(wxEVT_INPUT, &ConfigDownloadDirector::onControllerInput, this);
    m_relay.Bind(wxEVT_COMMUNICATION, &ConfigDownloadDirector::onControllerCommunication, this);
}

ConfigDownloadDirector::~ConfigDownloadDirector()
{
    if (m_running)
        stopDownload();
}

ConfigDownloadDirector::Notifier ConfigDownloadDirector::SetNotifier(Notifier notifier)
{
    Notifier previous = cfgDirectorNotifier();
    cfgDirectorNotifier() = std::move(notifier);
    return previous;
}

ConfigDownloadDirector::FolderChooser ConfigDownloadDirector::SetFolderChooser(FolderChooser chooser)
{
    FolderChooser previous = cfgDirectorFolderChooser();
    cfgDirectorFolderChooser() = std::move(chooser);
    return previous;
}

void ConfigDownloadDirector::notify(const wxString& text, const wxString& caption, long style)
{
    if (cfgDirectorNotifier())
        cfgDirectorNotifier()(text, caption, style);
    else
        wxMessageBox(text, caption, style, ModalQueue::OwnerFor(nullptr));
}

bool ConfigDownloadDirector::saveDeviceConfig(bool showFileDialog, bool showProgress)
{
    if (m_running)
        return false;
    if (!m_controller || !m_controller->isConnected() || !m_controller->isK7())
    {
        FirmwareUiPrompter::get().userLogMessage("ecu_not_found_1");
        if (m_showMessages)
            notify("ECU is not detected!", "Error", wxOK | wxICON_ERROR);
        return false;
    }
    // The ECU the download is given for, before the folder chooser's own loop runs: another may answer
    // once the folder is chosen, and its configuration is not read into this one's file.
    const OperationUnit unit = m_controller->unitGivenNow("Config Download");
    wxString folder = DirHelper::GetPath(DH_WORKDIR, true);
    if (showFileDialog)
    {
        // The chooser opens where the user saved last; a cancelled choice downloads nothing and leaves the
        // remembered folder as it was.
        ConfigBase* settings = ConfigHelper2::getConfig(1);
        const wxString remembered =
            settings ? settings->getValue(RememberedGroup, RememberedKey, folder) : folder;
        wxString chosen;
        if (cfgDirectorFolderChooser())
            chosen = cfgDirectorFolderChooser()(remembered);
        else
        {
            wxDirDialog dialog(dynamic_cast<wxWindow*>(m_window), wxDirSelectorPromptStr, remembered);
            if (dialog.ShowModal() == wxID_OK)
                chosen = dialog.GetPath();
        }
        if (chosen.empty())
            return false;
        folder = chosen + DirHelper::Separ();
        if (settings && !settings->saveValue(RememberedGroup, RememberedKey, folder))
            Logger::log(LOG_WARNING, "The configuration download folder could not be remembered.");
    }
    // Chosen in a loop of its own, as another ECU may have come: the link tells the user, and nothing of
    // that ECU is read into a file named for it.
    if (!m_controller->admitsOperation(unit))
        return false;
    wxString serial = m_controller->getFirmwareInfo().getSerialNumber();
    serial.Trim(true).Trim(false);
    if (serial.empty())
        serial = "UNKNOWN";
    // A serial number never names another folder.
    serial.Replace("/", "_");
    serial.Replace("\\", "_");
    m_fileName = DirHelper::CreateNewFileName(serial + ".quorcfg", folder, true, true);
    m_saver = std::make_unique<ConfigSaver2>();
    m_saver->m_showProgress = showProgress;
    m_saver->init(m_fileName, RawLogHelper::getQuorCfgHeader(m_controller->getFirmwareInfo()));
    m_download = std::make_unique<ConfigDownloadController>(m_controller, &m_relay, unit);
    m_running = true;
    m_download->start();
    return true;
}

void ConfigDownloadDirector::stopDownload()
{
    if (!m_running)
        return;
    m_running = false;
    if (m_download)
        m_download->cancel();
    m_controller->abortClient();
    if (m_saver)
        m_saver->close();
    m_saver.reset();
    m_controller->resume(0);
}

void ConfigDownloadDirector::onControllerInput(InputEvent& event)
{
    if (!m_running || !m_saver)
        return;
    const int type = event.GetPacket().getType();
    m_saver->onInputEvent(event);
    if (type != VezaTypesHelper::VEZA_TABLES_END)
    {
        ProcessEvent(event);
        return;
    }
    m_running = false;
    const bool written = m_saver->close();
    if (!written)
    {
        Logger::log(LOG_MESSAGE, "configuration download: " + m_saver->getError());
        const wxString reason = m_saver->getError();
        m_running = true;
        failDownload(CommunicationEvent::COMMUNICATION_ERROR, reason);
        return;
    }
    m_saver.reset();
    // The link is given back here, before anyone hears of the end: the firmware wizard's director has no
    // window that acts on its end, so a wizard left after its download would leave the link stopped for
    // good.
    m_controller->resume(0);
    if (m_showMessages)
        notify("Config download completed successfully!\n" + m_fileName, "Information",
               wxOK | wxICON_INFORMATION);
    ProcessEvent(event);
    if (m_window)
    {
        wxCommandEvent done(QUOR_CONFIG_DOWNLOADED, 0);
        done.SetString(m_fileName);
        m_window->AddPendingEvent(done);
    }
}

namespace {
/// The port went away under the download (a pulled cable, an unplugged adapter) or could not be opened again
/// after it.
bool isLinkLoss(int code)
{
    return code == CommunicationEvent::CANNOT_OPEN_PORT || code == CommunicationEvent::PORT_CLOSED ||
           code == CommunicationEvent::REMOVE_USB;
}

wxString reasonOf(const CommunicationEvent& event)
{
    if (!event.getReason().empty())
        return event.getReason();
    if (isLinkLoss(event.GetId()))
        return "the link to the ECU was lost: " + event.inWords();
    return event.inWords();
}
} // namespace

void ConfigDownloadDirector::onControllerCommunication(CommunicationEvent& event)
{
    failDownload(event.GetId(), reasonOf(event));
}

void ConfigDownloadDirector::onCommunicationEvent(CommunicationEvent& event)
{
    event.Skip();
    failDownload(event.GetId(), reasonOf(event));
}

void ConfigDownloadDirector::failDownload(int code, const wxString& reason)
{
    if (!m_running)
        return;
    m_running = false;
    if (m_download)
        m_download->cancel();
    // A lost line is the device controller's to act on: it finds whichever ECU comes and asks who it is.
    // An abort or a resume here would stop its search, or take the unit that comes for the one that went.
    const bool lost = isLinkLoss(code) || OperationEnd::isLostBeforeItsStep(reason);
    if (!lost)
        m_controller->abortClient();
    if (m_saver)
    {
        m_saver->close();
        m_saver->deleteFile();
    }
    m_saver.reset();
    if (!lost)
        m_controller->resume(0);
    Logger::log(LOG_ERROR, "configuration download failed: " + reason);
    if (m_showMessages)
        notify("Config download failed!\n" + reason, "Error", wxOK | wxICON_ERROR);
    CommunicationEvent failed(code);
    failed.SetEventObject(this);
    failed.setReason(reason);
    ProcessEvent(failed);
}
