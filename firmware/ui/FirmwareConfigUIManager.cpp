#include "firmware/ui/FirmwareConfigUIManager.h"

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/OperationEnd.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/Observable.h"
#include "common/ui/ModalQueue.h"
#include "data/STDataMgr.h"
#include "firmware/config/FirmwareConfigCreator.h"
#include "firmware/config/FirmwareConfigItem.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "firmware/ui/FirmwareUiPrompter.h"

#include <wx/progdlg.h>

namespace {

/// The status bar's word on an upload that ended otherwise than verified: its box tells what the ECU took.
const char UploadFailed[] = "Upload failed: see its box.";

} // namespace

FirmwareConfigUIManager::FirmwareConfigUIManager(FirmwareConfigManager* configManager, ObserverBase* observer,
                                                 wxWindow* parent)
    : m_configManager(configManager), m_observer(observer), m_parent(parent)
{
    Bind(FCM_CONFIG_SENT, &FirmwareConfigUIManager::OnConfigSent, this);
    Bind(FCM_CONFIG_BURNT, &FirmwareConfigUIManager::OnConfigBurnt, this);
    Bind(FCM_UPLOAD_STAGE, &FirmwareConfigUIManager::OnUploadStage, this);
    Bind(FCM_VERIFY_CONFIG_SUCCESFULL, &FirmwareConfigUIManager::OnConfigVerifySuccesfull, this);
    Bind(FCM_VERIFY_CONFIG_FAILED, &FirmwareConfigUIManager::OnConfigVerifyFailed, this);
}

FirmwareConfigUIManager::~FirmwareConfigUIManager()
{
    disconnectEventHandlers();
    destroyProgressDialog();
}

bool FirmwareConfigUIManager::initConfigManager(int currentConfigType, int uploadConfigType)
{
    switch (m_configManager->init(currentConfigType, uploadConfigType))
    {
    case FirmwareConfigManager::INIT_READY:
        return true;
    case FirmwareConfigManager::INIT_HEADER_MISSING:
        ShowHeaderNotFoundStrDlg(m_configManager->getFirmwareVersionAsString());
        return false;
    case FirmwareConfigManager::INIT_TABLE_UNDETERMINED:
        // Nothing could tell the ECU which table to store into.
        FirmwareUiPrompter::get().messageBox(
            "The active configuration table of the ECU is not known: a single-table upload cannot be stored.",
            "Upload config", FirmwareUiPrompter::BOX_ERROR);
        return false;
    default:
        showErrorMessage();
        return false;
    }
}

void FirmwareConfigUIManager::showErrorMessage()
{
    FirmwareUiPrompter::get().userLogMessage("ecu_not_found_1");
    FirmwareUiPrompter::get().messageBox("ECU is not detected!", wxString(), FirmwareUiPrompter::BOX_PLAIN);
}

bool FirmwareConfigUIManager::getConfigFile(wxString& file)
{
    return FirmwareUiPrompter::get().chooseFile(
        "Select a config file", DirHelper::GetPath(DH_WORKDIR, true),
        "Quor config file (*.quorcfg)|*.quorcfg|MSQ tune file (*.msq)|*.msq|razare (*.txt)|*.txt|All files "
        "(*.*)|*.*",
        file);
}

bool FirmwareConfigUIManager::getFilterFile(wxString& file)
{
    return FirmwareUiPrompter::get().chooseFile(
        "Select a filter file", DirHelper::GetPath(DH_CONFIGFILTERS, true),
        "razare (*.txt)|*.txt|Quor config file (*.quorcfg)|*.quorcfg|All files (*.*)|*.*", file);
}

void FirmwareConfigUIManager::createProgressDialog(const wxString& title, const wxString& message)
{
    destroyProgressDialog();
    m_progressDialog =
        new wxGenericProgressDialog(title, message, 100, ModalQueue::OwnerFor(nullptr),
                                    wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME |
                                        wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME | wxPD_SMOOTH);
    m_progressDialog->Pulse();
}

void FirmwareConfigUIManager::destroyProgressDialog()
{
    if (!m_progressDialog)
        return;
    // Deleted at once: the application-modal dialog gives the other windows their input back in its
    // destructor, before the result box opens.
    delete m_progressDialog;
    m_progressDialog = nullptr;
}

void FirmwareConfigUIManager::connectEventHandlers()
{
    if (m_connected)
        return;
    Bind(wxEVT_COMMUNICATION, &FirmwareConfigUIManager::OnCommunicationEvent, this);
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &FirmwareConfigUIManager::OnDeviceDisconnected, this,
         QDC_EVENT_DEVICE_DISCONNECTED);
    m_connected = true;
}

void FirmwareConfigUIManager::disconnectEventHandlers()
{
    if (m_connected)
    {
        Unbind(wxEVT_COMMUNICATION, &FirmwareConfigUIManager::OnCommunicationEvent, this);
        Unbind(wxEVT_QUOR_DEVICE_CONTROLLER, &FirmwareConfigUIManager::OnDeviceDisconnected, this,
               QDC_EVENT_DEVICE_DISCONNECTED);
        m_connected = false;
    }
    m_configManager->RemoveEvtHandler(this);
}

bool FirmwareConfigUIManager::refuseWhenRefused(const wxString& caption)
{
    if (!m_configManager->isConfigRefused())
        return false;
    // A configuration the creator refused never reaches the ECU; the user learns why.
    m_configManager->RemoveEvtHandler(this);
    const wxString reason = m_configManager->getRefusalReason();
    m_configManager->reset();
    // A verify reads the ECU only; it says so rather than that an upload was refused.
    const wxString what = caption.StartsWith("Verify") ? "verified" : "uploaded";
    FirmwareUiPrompter::get().messageBox("The configuration was not " + what + ":\n" + reason, caption,
                                         FirmwareUiPrompter::BOX_ERROR);
    return true;
}

bool FirmwareConfigUIManager::handOverEdits(const wxString& caption)
{
    m_uploadWritten.clear();
    STDataMgrFacade* road = m_editRoad ? m_editRoad() : nullptr;
    if (!road)
        return true;
    const wxArrayString unsent = road->getUnsentSymbols();
    if (!unsent.empty())
    {
        wxString text = wxString::Format("%u item(s) hold changes you made that are not sent to the ECU:\n",
                                         static_cast<unsigned>(unsent.size()));
        // Every change the upload drops is named before the user agrees: the box scrolls a long list.
        for (const wxString& name : unsent)
            text += "  " + name + "\n";
        text += "\nThe upload replaces the ECU's tune with the file's: these changes are dropped, and the "
                "windows show what the ECU holds after the upload.\n\nUpload anyway? (No: nothing is "
                "uploaded, and the changes stay unsent.)";
        if (!FirmwareUiPrompter::get().askYesNo(text, caption))
        {
            Logger::log(LOG_MESSAGE, "FirmwareConfigUIManager: upload cancelled over unsent changes");
            return false;
        }
        Logger::log(LOG_MESSAGE,
                    "FirmwareConfigUIManager: unsent changes dropped for the upload: " + wxJoin(unsent, ','));
    }
    std::vector<std::pair<int, int>> written;
    for (const ConfigDataPos& position : m_configManager->getUploadData())
        written.emplace_back(position.pageNo, position.pageOffset);
    m_uploadWritten.insert(written.begin(), written.end());
    road->handOverToUpload(written);
    return true;
}

bool FirmwareConfigUIManager::goesOnForItsEcu()
{
    // Another ECU answers than the one the command was given for: the link tells it not run, once, and
    // nothing of it is sent.
    return m_configManager->goesOnForItsEcu();
}

bool FirmwareConfigUIManager::goesOnAfterItsBox()
{
    if (goesOnForItsEcu())
        return true;
    m_configManager->RemoveEvtHandler(this);
    m_configManager->reset();
    return false;
}

bool FirmwareConfigUIManager::confirmSummary(const wxString& summary, const wxString& caption)
{
    // Every summary comes before a write into the ECU's RAM and flash, so it asks. A summary that offered
    // only OK wrote on any answer.
    if (FirmwareUiPrompter::get().askUpload(summary, caption))
        return true;
    Logger::log(LOG_MESSAGE, "FirmwareConfigUIManager: upload cancelled at its summary");
    m_configManager->RemoveEvtHandler(this);
    m_configManager->reset();
    return false;
}

void FirmwareConfigUIManager::startUpload()
{
    if (m_observer)
        m_observer->notify(m_configManager->getCreateConfigResultHtml());
    if (refuseWhenRefused("Upload config"))
        return;
    const wxString rules = m_configManager->getRuleQuestion();
    if (!rules.empty() && !FirmwareUiPrompter::get().askYesNo(rules, "Upload config"))
    {
        // Nothing was sent: the ECU keeps its configuration.
        m_configManager->RemoveEvtHandler(this);
        m_configManager->reset();
        return;
    }
    // The bytes are worked out first, so that the summary tells how much of the ECU's pages the file gives
    // and what it leaves out.
    m_configManager->createUploadConfigData();
    if (!confirmSummary(m_configManager->getCreateConfigResult(), "Upload config") || !goesOnAfterItsBox())
        return;
    if (!handOverEdits("Upload config"))
    {
        m_configManager->RemoveEvtHandler(this);
        m_configManager->reset();
        return;
    }
    createProgressDialog("Config Upload", m_configManager->getUploadStageText());
    connectEventHandlers();
    m_configManager->uploadConfigToECU();
}

void FirmwareConfigUIManager::easyUploadConfig(int currentConfigType, int uploadConfigType)
{
    if (!initConfigManager(currentConfigType, uploadConfigType))
        return;
    wxString file;
    if (!getConfigFile(file) || !goesOnForItsEcu())
    {
        m_configManager->reset();
        return;
    }
    m_configManager->AddEvtHandler(this);
    m_configManager->createUploadConfig(file);
    startUpload();
}

void FirmwareConfigUIManager::uploadConfigFile(const wxString& file, int currentConfigType,
                                               int uploadConfigType)
{
    if (!initConfigManager(currentConfigType, uploadConfigType))
        return;
    m_configManager->AddEvtHandler(this);
    m_configManager->createUploadConfig(file);
    startUpload();
}

bool FirmwareConfigUIManager::chooseProjectFiles(const wxString& type, const wxString& title,
                                                 const wxString& okLabel, wxArrayString& files)
{
    FirmwareConfigItemArray items;
    wxArrayString errors;
    if (m_project && !m_project->CreateFirmwareConfigItems(items, errors))
        Logger::log(LOG_WARNING,
                    "FirmwareConfigUIManager: the project cannot be read: " + wxJoin(errors, ';', 0));
    return FirmwareUiPrompter::get().chooseProjectFiles(m_parent, type, title, okLabel, items, files) &&
           !files.empty();
}

void FirmwareConfigUIManager::uploadConfigFromProject(int currentConfigType, int uploadConfigType)
{
    if (!initConfigManager(currentConfigType, uploadConfigType))
        return;
    wxArrayString files;
    if (!chooseProjectFiles("config_upload", "Upload Config Files", "Upload", files) || !goesOnForItsEcu())
    {
        m_configManager->reset();
        return;
    }
    m_configManager->AddEvtHandler(this);
    m_configManager->createUploadConfig(files);
    startUpload();
}

void FirmwareConfigUIManager::filteredConfigUpload(int currentConfigType, int uploadConfigType)
{
    if (!initConfigManager(currentConfigType, uploadConfigType))
        return;
    wxString configFile;
    wxString filterFile;
    if (!getConfigFile(configFile) || !getFilterFile(filterFile) || !goesOnForItsEcu())
    {
        m_configManager->reset();
        return;
    }
    m_configManager->AddEvtHandler(this);
    FirmwareUiPrompter& prompter = FirmwareUiPrompter::get();
    switch (m_configManager->applyFilter(configFile, filterFile))
    {
    case FirmwareConfigManager::FILTER_ALL_KEYS_MISSING: {
        if (m_observer)
            m_observer->notify(m_configManager->getApplyFilterHtmlLog());
        const wxString keepsNothing = m_configManager->getFilterKeepsNothingText();
        m_configManager->reset();
        m_configManager->RemoveEvtHandler(this);
        prompter.messageBox(keepsNothing, "Filtered Upload Config", FirmwareUiPrompter::BOX_PLAIN);
        return;
    }
    case FirmwareConfigManager::FILTER_SOME_KEYS_MISSING:
        if (m_observer)
            m_observer->notify(m_configManager->getApplyFilterHtmlLog());
        break;
    case FirmwareConfigManager::FILTER_OK:
        break;
    default: {
        // An unreadable or refused configuration or filter file: nothing to upload, and no "identical"
        // either. The box names the file, the line and the cell as the unfiltered upload's does.
        if (m_observer)
            m_observer->notify(m_configManager->getApplyFilterHtmlLog());
        const wxString reason = m_configManager->getRefusalReason();
        m_configManager->RemoveEvtHandler(this);
        m_configManager->reset();
        prompter.messageBox(reason.empty()
                                ? wxString("The filter could not be applied: the configuration or the "
                                           "filter file cannot be read.")
                                : "The configuration was not uploaded:\n" + reason,
                            "Filtered Upload Config", FirmwareUiPrompter::BOX_ERROR);
        return;
    }
    }
    if (refuseWhenRefused("Filtered Upload Config"))
        return;
    if (!m_configManager->createUploadConfigData())
    {
        m_configManager->RemoveEvtHandler(this);
        // What the filter keeps may be the ECU's already while the file differs elsewhere, and a load that
        // is refused writes nothing: neither is a configuration identical to the ECU's.
        if (m_configManager->isConfigRefused())
            prompter.messageBox("The configuration was not uploaded:\n" + m_configManager->getRefusalReason(),
                                "Filtered Upload Config", FirmwareUiPrompter::BOX_ERROR);
        else
            prompter.messageBox(m_configManager->getFilterKeepsTheEcusText(), "Filtered Upload Config",
                                FirmwareUiPrompter::BOX_PLAIN);
        return;
    }
    if (!confirmSummary(m_configManager->getCreateConfigResult(), "Filtered Upload Config") ||
        !goesOnAfterItsBox())
        return;
    if (!handOverEdits("Filtered Upload Config"))
    {
        m_configManager->RemoveEvtHandler(this);
        m_configManager->reset();
        return;
    }
    createProgressDialog("Config Upload", m_configManager->getUploadStageText());
    connectEventHandlers();
    m_configManager->uploadConfigToECU();
}

void FirmwareConfigUIManager::verifyConfigFromFile(const wxString& file)
{
    if (!initConfigManager(FirmwareConfigManager::CONFIG_UNDETERMINED, FirmwareConfigManager::CONFIG_BOTH))
        return;
    wxString chosen = file;
    // The file is read against the ECU the command was given for: with another one on the line by the time
    // the chooser is answered, the link tells it not run and nothing is read.
    if ((chosen.empty() && !getConfigFile(chosen)) || !goesOnForItsEcu())
    {
        m_configManager->reset();
        return;
    }
    m_configManager->createUploadConfig(chosen);
    m_configManager->AddEvtHandler(this);
    if (refuseWhenRefused("Verify config"))
        return;
    createProgressDialog("Download config in progress!", wxString());
    connectEventHandlers();
    m_configManager->verifyConfigFromECU();
}

void FirmwareConfigUIManager::verifyConfigFromProject()
{
    if (!initConfigManager(FirmwareConfigManager::CONFIG_UNDETERMINED, FirmwareConfigManager::CONFIG_BOTH))
        return;
    wxArrayString files;
    if (!chooseProjectFiles("config", "Verify Config Files", "Verify", files) || !goesOnForItsEcu())
    {
        m_configManager->reset();
        return;
    }
    m_configManager->createUploadConfig(files);
    m_configManager->AddEvtHandler(this);
    if (refuseWhenRefused("Verify config"))
        return;
    createProgressDialog("Download config in progress!", wxString());
    connectEventHandlers();
    m_configManager->verifyConfigFromECU();
}

wxString FirmwareConfigUIManager::getUploadedConfigFileName() const
{
    return m_configManager->getUploadedConfigFileName();
}

void FirmwareConfigUIManager::showUploadStage()
{
    if (m_progressDialog)
        m_progressDialog->Pulse(m_configManager->getUploadStageText());
}

void FirmwareConfigUIManager::OnConfigSent(wxThreadEvent&)
{
    showUploadStage();
}

void FirmwareConfigUIManager::OnConfigBurnt(wxThreadEvent&)
{
    m_configManager->verifyConfig(false);
    showUploadStage();
}

void FirmwareConfigUIManager::OnUploadStage(wxThreadEvent&)
{
    showUploadStage();
}

void FirmwareConfigUIManager::OnConfigVerifySuccesfull(wxThreadEvent&)
{
    // An outcome queued before the operation ended on link trouble belongs to no running operation.
    if (!m_connected)
        return;
    disconnectEventHandlers();
    destroyProgressDialog();
    const bool verifyOnly = m_configManager->isVerifyOnly();
    if (verifyOnly && m_observer)
        m_observer->notify(m_configManager->getConfigVerifyResultHtml());
    // The manager's words say what was written and read back, not only that it was.
    wxString text = m_configManager->getConfigVerifyResultString();
    if (!verifyOnly)
    {
        const size_t before = unburntBeforeUpload();
        takeStoresBurnt();
        const wxString burnt = burnUploaded(before);
        text += burnt;
        tellUploadEnd(burnt.StartsWith("Burnt")       ? "Uploaded, verified and burnt."
                      : burnt.StartsWith("Not burnt") ? "Uploaded and verified, not burnt."
                                                      : "Uploaded and verified.");
    }
    FirmwareUiPrompter::get().messageBox(text, "Verify config", FirmwareUiPrompter::BOX_PLAIN_NOT_CENTRED);
    if (!verifyOnly && m_parent)
        wxQueueEvent(m_parent, new wxThreadEvent(QUOR_FIRMWARE_CONFIG_UPLOADED, 0));
}

void FirmwareConfigUIManager::OnConfigVerifyFailed(wxThreadEvent&)
{
    if (!m_connected)
        return;
    const wxString stopped = m_configManager->getNotFinishedReason();
    if (!stopped.empty())
    {
        tellNotFinished(stopped);
        return;
    }
    disconnectEventHandlers();
    destroyProgressDialog();
    if (m_configManager->isVerifyOnly() && m_observer)
        m_observer->notify(m_configManager->getConfigVerifyResultHtml());
    // The values that differ and the items left out, or the time-out, lost link or refused start that
    // ended it: the manager's text names which.
    wxString text = m_configManager->getConfigVerifyResultString();
    const wxString reason = m_configManager->getFailureReason();
    if (!reason.empty() && !text.Contains(reason))
        text += "\n" + reason;
    // A time-out, a lost link or a refused start ended an upload midway; a finished one that differs left
    // what it wrote in the RAM only.
    if (!m_configManager->isVerifyOnly())
        tellUploadEnd(UploadFailed);
    if (!reason.empty())
        text += keepUnfinishedUpload();
    else if (!m_configManager->isVerifyOnly())
    {
        const size_t before = unburntBeforeUpload();
        takeStoresBurnt();
        if (m_configManager->getFirstPassWrites() > 0)
            text +=
                writtenWhere(m_configManager->getFirstPassWrites(),
                             m_configManager->getFirstPassEepromWrites(), m_configManager->getStoredTables());
        // What the upload's stores did to the changes made before it: burnt them with the RAM, or, with no
        // store sent, left them as they were.
        const wxString earlier = !m_configManager->getStoredTables().empty() ? burntWithUpload(before, true)
                                 : !m_configManager->storesSent()            ? stillUnburnt(before)
                                                                             : wxString();
        if (!earlier.empty())
            text += "\n" + earlier;
    }
    FirmwareUiPrompter::get().messageBox(text, "Verify config!", FirmwareUiPrompter::BOX_WARNING);
}

void FirmwareConfigUIManager::tellUploadEnd(const wxString& words)
{
    // The upload's end replaces whatever the status bar said before it, a decline of an earlier one too.
    FirmwareUiPrompter::get().tellInStatusBar(words);
}

size_t FirmwareConfigUIManager::unburntBeforeUpload() const
{
    STDataMgrFacade* road = m_editRoad ? m_editRoad() : nullptr;
    return road ? road->unburntBytesBesides(m_uploadWritten) : 0;
}

wxString FirmwareConfigUIManager::stillUnburnt(size_t before)
{
    if (before == 0)
        return wxString();
    return wxString::Format(
        "The ECU holds %u byte(s) changed before the upload in its RAM, not burnt into its "
        "flash: the upload sent no store or burn, so they stay unburnt until you burn "
        "them.",
        static_cast<unsigned>(before));
}

wxString FirmwareConfigUIManager::burntWithUpload(size_t before, bool stored)
{
    if (before == 0)
        return wxString();
    return wxString::Format(
        "The %u byte(s) changed before the upload and not burnt are burnt with it: %s the "
        "ECU's whole RAM into its flash.",
        static_cast<unsigned>(before), stored ? "the upload's stores burn" : "a burn puts");
}

void FirmwareConfigUIManager::takeStoresBurnt()
{
    // The verify's read-back went out after the upload's last stores, on a link that keeps the order, and
    // ended: the ECU carried them out, and a k7's store burns its RAM into its flash. On the trigger-frame
    // link the stores' acknowledgements are the program's own, given as they are queued, so the read-back
    // is what tells.
    STDataMgrFacade* road = m_editRoad ? m_editRoad() : nullptr;
    if (road && !m_configManager->getStoredTables().empty())
        road->takeStoresBurnt();
}

wxString FirmwareConfigUIManager::writtenWhere(int written, int toEeprom, const wxString& storedAs)
{
    // Page 30's bytes go to the ECU's EEPROM, which keeps them through a power-off without a burn; the
    // other pages' bytes are in its RAM until burnt. The upload's stores, carried out before the verify's
    // read-back, burnt its RAM into its flash as the tables they name.
    if (toEeprom >= written && toEeprom > 0)
        return "\nWhat was written went to the ECU's EEPROM (page 30), which keeps it without a burn.";
    if (!storedAs.empty())
    {
        const wxString burnt = "burnt into the ECU's flash (" + storedAs +
                               " as sent): the upload's stores, carried out before the read-back, burn the "
                               "ECU's RAM into its flash.";
        if (toEeprom <= 0)
            return "\nWhat was written is " + burnt;
        return wxString::Format(
                   "\nOf what was written, %d byte(s) of page 30 went to the ECU's EEPROM, which "
                   "keeps them without a burn; the other %d byte(s) are ",
                   toEeprom, written - toEeprom) +
               burnt;
    }
    if (toEeprom <= 0)
        return "\nWhat was written is in the ECU's RAM, not burnt into its flash: it is lost when the ECU is "
               "switched off unless you burn it.";
    return wxString::Format(
        "\nOf what was written, %d byte(s) of page 30 went to the ECU's EEPROM, which keeps "
        "them without a burn; the other %d byte(s) are in the ECU's RAM, not burnt into its "
        "flash: they are lost when the ECU is switched off unless you burn them.",
        toEeprom, written - toEeprom);
}

wxString FirmwareConfigUIManager::notBurntWhere(int written, int toEeprom)
{
    if (written <= 0)
        return "Not burnt: nothing was written, so nothing waits for a burn.\n";
    if (toEeprom <= 0)
        return "Not burnt: the ECU is not on line for a burn; what was written is in its RAM only.\n";
    // Page 30's bytes went to the EEPROM, which keeps them without a burn.
    if (toEeprom >= written)
        return "Not burnt, and none is needed: what was written went to the ECU's EEPROM (page 30), which "
               "keeps it.\n";
    return wxString::Format(
        "Not burnt: the ECU is not on line for a burn. Of what was written, %d byte(s) of "
        "page 30 went to the ECU's EEPROM, which keeps them without a burn; the other %d "
        "byte(s) are in its RAM only.\n",
        toEeprom, written - toEeprom);
}

wxString FirmwareConfigUIManager::burnUploaded(size_t before)
{
    // An upload is a tune to keep: its bytes, verified in the ECU's RAM, are burnt into the flash as the
    // Burn command burns them, so that a power-off keeps what the windows show as burnt.
    STDataMgrFacade* road = m_editRoad ? m_editRoad() : nullptr;
    // Without the program's configuration (a front end of its own) there is no road to burn through.
    if (!road)
        return wxString();
    const int written = m_configManager->getFirstPassWrites();
    const int toEeprom = m_configManager->getFirstPassEepromWrites();
    // The stores, carried out before the read-back, burnt the ECU's RAM whatever the burn after them does.
    const bool stored = !m_configManager->getStoredTables().empty();
    // Page 30's bytes went to the EEPROM, which keeps them: an upload that wrote nothing else sent no store
    // and has nothing for a burn to keep, and a burn would put the user's other unburnt changes into the
    // flash unasked.
    if (!stored && (!road->m_online || !road->m_input || (written > 0 && toEeprom >= written)))
    {
        const wxString earlier = stillUnburnt(before);
        return notBurntWhere(written, toEeprom) + (earlier.empty() ? wxString() : earlier + "\n");
    }
    if (road->m_online && road->m_input)
    {
        road->requestBurn();
        Logger::log(LOG_MESSAGE, "FirmwareConfigUIManager: the uploaded configuration is burnt");
    }
    wxString text = "Burnt into the ECU's flash.\n";
    if (toEeprom > 0)
        text =
            wxString::Format("Burnt into the ECU's flash. Of what was written, %d byte(s) of page 30 went to "
                             "the ECU's EEPROM, which keeps them without a burn.\n",
                             toEeprom);
    const wxString earlier = burntWithUpload(before, stored);
    return text + (earlier.empty() ? wxString() : earlier + "\n");
}

wxString FirmwareConfigUIManager::keepUnfinishedUpload(bool linkEnded)
{
    const ConfigDataPosArray& upload = m_configManager->getUploadData();
    if (m_configManager->isVerifyOnly() || upload.empty())
        return wxString();
    // Which of the writes reached the ECU is known only once its pages are read again: the file's bytes
    // wait in the edited copy, and those the ECU does not hold then are offered as any unsent change is.
    std::vector<std::pair<int, int>> positions;
    std::vector<unsigned char> bytes;
    for (const ConfigDataPos& position : upload)
    {
        positions.emplace_back(position.pageNo, position.pageOffset);
        bytes.push_back(
            m_configManager->getCreator()->m_model.getRawData(position.pageNo, position.pageOffset));
    }
    if (STDataMgrFacade* road = m_editRoad ? m_editRoad() : nullptr)
        road->keepUploadUnsent(positions, bytes);
    // The link's own counts of what it dropped, whichever of the upload's ends was told first.
    m_configManager->takeBackUnsent();
    // After the link's loss the words tell that the program shows what differs once the ECU is back: that
    // is what its keeping them comes to, not told twice.
    linkEnded = linkEnded || m_configManager->endedWithTheLink();
    const wxString kept = !linkEnded && m_configManager->getTakenBackWrites() > 0
                              ? " The program keeps them as changes not sent to the ECU."
                              : "";
    return "\n" + m_configManager->getUnfinishedUploadText(linkEnded) + kept;
}

void FirmwareConfigUIManager::tellNotFinished(const wxString& why)
{
    disconnectEventHandlers();
    destroyProgressDialog();
    const bool upload = !m_configManager->isVerifyOnly();
    if (upload)
        tellUploadEnd(UploadFailed);
    wxString text = OperationEnd::text(m_configManager->getCommandName(), why, wxString()) + ".";
    // A verify only reads; an upload tells what the ECU took of it before it stopped.
    text += upload ? keepUnfinishedUpload()
                   : wxString(" Nothing of the file was compared: the ECU's pages were not read whole.");
    Logger::log(LOG_ERROR, "FirmwareConfigUIManager: " + text);
    m_configManager->reset();
    // Under the caption of the operation's other ends, where the user and the windows look for its end.
    FirmwareUiPrompter::get().messageBox(text, "Verify config!", FirmwareUiPrompter::BOX_ERROR);
}

void FirmwareConfigUIManager::endOnLinkTrouble(const wxString& why)
{
    // The manager's own words say at which step it stopped, when it was still running.
    const wxString stopped = m_configManager->getNotFinishedReason();
    tellNotFinished(stopped.empty() ? why : stopped);
}

void FirmwareConfigUIManager::OnDeviceDisconnected(QuorDeviceControllerEvent& event)
{
    event.Skip();
    m_configManager->onDeviceControllerEvent(event);
    endOnLinkTrouble("the link to the ECU was lost");
}

void FirmwareConfigUIManager::OnCommunicationEvent(CommunicationEvent& event)
{
    event.Skip();
    m_configManager->onCommunicationEvent(event);
    endOnLinkTrouble("the link failed: " + event.inWords());
}
