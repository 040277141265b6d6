// The main window's answers to the device controller: connection events, the log folder of the
// connected ECU, the build-date check and the status bar's input statistics.
//
// A device handler never opens a modal window itself: a nested event loop inside it would let further
// device events run in the middle of its work. What needs the user runs right after the handler returned,
// and only once no other box or question is open (ModalQueue::Later): one question at a time.

#include "app/DeviceEventRules.h"
#include "app/DeviceEventServices.h"
#include "app/FrameLayoutHandler.h"
#include "app/MainFrame.h"

#include "app/MainFrameIds.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/QuorDeskInfo.h"
#include "app/WindowRegistry.h"
#include "canvas/bcStatusBar.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/link/PortProblem.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/Descriptors.h"
#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/ui/ModalQueue.h"
#include "config/ErrorPresenter.h"
#include "config/LogDirManager.h"
#include "config/QDPreferences.h"
#include "config/SerialConfig.h"
#include "config/UserLog.h"
#include "data/STDataHelpers.h"
#include "data/STDataMgr.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "projects/ConfigBackup.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/time.h>
#include <wx/timer.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

/// The constants and tables holding the differing bytes, split by whether the user changed the byte.
ConfigChanges changesByOwner(const MTConfigData& description, const IntToIntSetHash& differences,
                             const std::set<std::pair<int, int>>& userEdits)
{
    struct Range
    {
        int offset;
        int size;
        wxString name;
    };
    std::map<int, std::vector<Range>> ranges;
    for (const auto& entry : const_cast<MTConfigData&>(description).getSymbolTable())
    {
        const Symbol* symbol = entry.second;
        if (!symbol || symbol->m_offset < 0 || (!symbol->m_expr.empty() && symbol->m_bitLo == -1))
            continue;
        const int size = symbol->m_order != 0 ? symbol->elementSize() * std::max(1, symbol->m_shape[0]) *
                                                    std::max(1, symbol->m_shape[1])
                                              : std::clamp(symbol->m_sizeOf, 1, 4);
        ranges[symbol->m_pageNo].push_back(Range{symbol->m_offset, size, entry.first});
    }
    // Bytes are owned one by one, items are listed once: a table holding both kinds of difference is the
    // user's, and says that writing it also writes what the user did not change.
    std::set<wxString> user;
    std::set<wxString> other;
    for (const auto& page : differences)
        for (int offset : page.second)
        {
            std::set<wxString>& owner = userEdits.count({page.first, offset}) != 0 ? user : other;
            bool named = false;
            for (const Range& range : ranges[page.first])
                if (offset >= range.offset && offset < range.offset + range.size)
                {
                    owner.insert(range.name);
                    named = true;
                }
            if (!named)
                owner.insert(wxString::Format("page %d, offset %d", page.first, offset));
        }
    ConfigChanges changes;
    for (const wxString& name : user)
    {
        const bool holdsOthers = other.erase(name) != 0;
        changes.userTables.Add(holdsOthers ? name + " (with values you did not change)" : name);
        changes.userTablesHoldOthers = changes.userTablesHoldOthers || holdsOthers;
    }
    for (const wxString& name : other)
        changes.otherTables.Add(name);
    return changes;
}

/// The text that tells the user which of their changes another ECU's arrival dropped, and why; empty when it
/// dropped none.
wxString droppedEditsText(const QuorDeskController::DroppedEdits& dropped)
{
    const MTConfigData* description = MTConfigHelper::getMTConfigData();
    if (dropped.positions.empty() || !description)
        return wxString();
    IntToIntSetHash differences;
    for (const auto& position : dropped.positions)
        differences[position.first].insert(position.second);
    const wxArrayString names = changesByOwner(*description, differences, dropped.positions).userTables;
    const auto serial = [](const FirmwareInfo& info) {
        return info.getSerialNumber().empty() ? wxString()
                                              : " (serial number " + info.getSerialNumber() + ")";
    };
    wxString text = "Another ECU came on the line" + serial(dropped.came) +
                    " instead of the one your changes were made for" + serial(dropped.madeFor) +
                    ". They had not reached that ECU yet, and nothing made for one ECU is written to "
                    "another: these changes of yours are dropped, and the window shows this ECU's values "
                    "now:\n";
    for (const wxString& name : names)
        text += "    " + name + "\n";
    return text + "Make them again if this ECU is to have them.";
}

enum UserLogKind
{
    ULOG_INFO = 0,
    ULOG_WARNING = 1
};

/// Where the too-old warning sends the user.
const char* const kDownloadPage = "https://quordesk.org/download";

/// `text` is plain (port names, reasons, line breaks): the notification window renders HTML.
void deviceNotice(const wxString& title, const wxString& text, bool warning, int shownMs = 1000)
{
    DeviceEventServices::get().notify(title, UserLog::escapeHtml(text), warning, shownMs);
}

} // namespace

void MainFrame::BindDeviceEvents()
{
    const std::pair<int, void (MainFrame::*)(QuorDeviceControllerEvent&)> handlers[] = {
        {QDC_EVENT_DEVICE_FOUND, &MainFrame::OnDeviceFound},
        {QDC_EVENT_DEVICE_CONNECTED, &MainFrame::OnDeviceConnected},
        {QDC_EVENT_DEVICE_DISCONNECTED, &MainFrame::OnDeviceDisconnected},
        {QDC_EVENT_DEVICE_RECONNECTED, &MainFrame::OnDeviceReconnected},
        {QDC_EVENT_STOPPED, &MainFrame::OnDeviceControllerStopped},
        {QDC_EVENT_RESUMED, &MainFrame::OnDeviceResumed},
        {QDC_EVENT_DEVICE_NOT_FOUND, &MainFrame::OnDeviceNotFound},
        {QDC_EVENT_CANNOT_OPEN_PORT, &MainFrame::OnDeviceNotFound},
        {QDC_EVENT_DEVICE_PROTECTED, &MainFrame::OnDeviceProtected},
        {QDC_EVENT_DEVICE_CANNOT_CONNECT, &MainFrame::OnDeviceCannotConnect},
        {QDC_EVENT_CANNOT_LEAVE_BOOT_MODE, &MainFrame::OnDeviceCannotLeaveBootMode},
    };
    for (const auto& handler : handlers)
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER, handler.second, this, handler.first);
    Bind(wxEVT_COMMUNICATION, &MainFrame::OnCommunicationError, this);
    Bind(wxEVT_INPUT, &MainFrame::OnVEZAInput, this);
    Bind(wxEVT_FIRMWARE_UPLOAD, &MainFrame::OnFirmwareTransferStarted, this,
         FirmwareUploadEvent::UPLOADING_STARTED);
    Bind(wxEVT_FIRMWARE_VERIFY, &MainFrame::OnFirmwareTransferStarted, this,
         FirmwareVerifyEvent::VERIFYING_STARTED);
    Bind(PROPER_INIFILE_NOT_FOUND, &MainFrame::OnProperIniFileNotFound, this);
    Bind(wxEVT_QUOR_GUI_COMMAND, &MainFrame::OnGUICommand, this);
    Bind(wxEVT_GENERAL, &MainFrame::OnGeneralEvent, this);
}

// ---- status bar ---------------------------------------------------------------------------------

void MainFrame::setStatusBarFieldText(StatusBarFieldId id, const wxString& text)
{
    if (!m_statusBar)
        return;
    switch (id)
    {
    case SB_FIELD_FIRMWARE:
        m_statusBar->SetStatusText(" Firmware: " +
                                       (m_controller ? m_controller->getFirmwareInfoStr() : wxString()),
                                   SB_FIELD_FIRMWARE);
        break;
    case SB_FIELD_STATE:
        m_statusBar->SetStatusText(text, SB_FIELD_STATE);
        break;
    case SB_FIELD_CONFIG: {
        const MTConfigData* description = MTConfigHelper::getMTConfigData();
        m_statusBar->SetStatusText(" Config: " + (description ? description->m_iniVersion : wxString()),
                                   SB_FIELD_CONFIG);
        break;
    }
    case SB_FIELD_RT_FLOW:
        m_statusBar->SetStatusText(" RT flow: " + text, SB_FIELD_RT_FLOW);
        break;
    default:
        break;
    }
}

void MainFrame::clearStatusBar()
{
    if (!m_statusBar)
        return;
    for (int field = 0; field < m_statusBar->GetFieldsCount(); ++field)
        m_statusBar->SetStatusText(wxString(), field);
}

void MainFrame::RefreshStateFields(const wxString& state)
{
    setStatusBarFieldText(SB_FIELD_FIRMWARE, wxString());
    setStatusBarFieldText(SB_FIELD_STATE, state);
    setStatusBarFieldText(SB_FIELD_CONFIG, wxString());
}

void MainFrame::OnVEZAInput(InputEvent& event)
{
    const VEZAPacket packet = event.GetPacket();
    switch (packet.getType())
    {
    case VezaTypesHelper::VEZA_READ_SENSORS:
        m_quorDeskInfo->receiveRtPacket();
        m_lastRealtimeMs = wxGetUTCTimeMillis().GetValue();
        m_realtimeLive = true;
        break;
    case VezaTypesHelper::VEZA_TIMEOUT:
        m_quorDeskInfo->receiveRtTimeout();
        break;
    case VezaTypesHelper::VEZA_RT_CRC_ERROR:
        m_quorDeskInfo->receiveRtCRCError();
        break;
    case VezaTypesHelper::VEZA_UPDATE_FREQUENCY: {
        unsigned hertz = 0;
        if (DeviceEventRules::RtFlowOf(packet, hertz))
            setStatusBarFieldText(SB_FIELD_RT_FLOW, wxString::Format("%u Hz", hertz));
        else
            Logger::log(LOG_MESSAGE, "ERROR - INVALID PACKET!");
        break;
    }
    default:
        break;
    }
}

// ---- log folder of the connected ECU ------------------------------------------------------------

void MainFrame::refreshLogDir()
{
    if (!m_controller)
        return;
    const wxString deviceText = ECUInfo::getDeviceAsString(m_controller->getDevice());
    FirmwareInfo* info = m_controller->getFirmwareInfo();
    const long serial = std::max(0L, info->getSerialNumberAsLong());
    const wxString prefix = info->getDevice() == ECUInfo::DEVICE_ZELTA ? "Z" : "";
    const auto serialNumber = static_cast<unsigned>(serial);
    wxString name = LogDirManager::getNameBySerialNumber(serialNumber, prefix);
    if (!name.empty())
        LogDirManager::updateSerialNumber(serialNumber, prefix);
    else
    {
        // Until the user has named it, the state field says which unit answers, not the one before it.
        showOnline(beingNamed(prefix + wxString::Format("%ld", serial)));
        DeviceEventServices& ask = DeviceEventServices::get();
        const wxArrayString candidates = LogDirManager::searchForDirectories(serialNumber, prefix);
        if (!candidates.empty())
        {
            const int chosen = ask.chooseOne(
                this,
                "ECU not found in database but one or more directories found in working directory\n"
                "that may belong to this ECU. You can select one from below\n"
                "or press cancel to create a new directory",
                "Select a directory", candidates);
            if (chosen >= 0 && chosen < static_cast<int>(candidates.size()))
                name = candidates[chosen];
        }
        if (name.empty())
        {
            m_logDirRefreshed = true;
            const wxString caption =
                deviceText + wxString::Format(" detected with serial number: %i", static_cast<int>(serial));
            while (true)
            {
                wxString answer;
                ask.askText(this,
                            "Please add a name to this serial number.\nIf you leave it blank, it will be "
                            "'unknown'",
                            caption, answer);
                if (answer.empty() || DeviceEventRules::IsValidEcuName(answer))
                {
                    name = answer;
                    break;
                }
                MyApp::ShowMessageBox("Please use only letters, numbers, -, . or _ characters!", "Error",
                                      wxOK, MsgDlgExtraButtonsObjArray());
            }
            m_logDirRefreshed = false;
            if (name.empty())
                name = "unknown";
        }
        LogDirManager::insertSerialNumber(serialNumber, name, prefix, -1);
    }
    DirHelper::setLogdirPath(prefix + wxString::Format("%ld", serial), name);
    // The ECU that answered is the car named and written for until the link stops, whatever was chosen
    // before: the database's newest entry is only what the user picked last.
    m_connectedEcu = name + "-" + prefix + wxString::Format("%ld", serial);
    ErrorPresenter::get().userLog(ULOG_INFO, "Log dir changed to: " + DirHelper::GetPath(DH_WORKDIR, true));
    EnableSelectECUMenus(false);
    if (wxMenuBar* bar = GetMenuBar())
        if (bar->FindItem(MENU_ID_CURRENT_ECU))
            bar->SetLabel(MENU_ID_CURRENT_ECU, "Current ECU: " + m_connectedEcu);
    // No leading blank: the folder just chosen, told apart from the connection's own " Online: " that the
    // rest of the connection writes.
    setStatusBarFieldText(SB_FIELD_STATE, "Online: " + m_connectedEcu);
    if (m_stDataMgr)
        m_stDataMgr->updateRegisteredViewers();
}

// ---- device-controller events -------------------------------------------------------------------

void MainFrame::ForwardToTools(const wxEvent& event)
{
    if (m_layoutHandler)
        m_layoutHandler->AddPendingEvent(event);
}

void MainFrame::OnDeviceFound(QuorDeviceControllerEvent& event)
{
    event.Skip();
    const int mode = event.getDeviceInfo().getDeviceMode();
    if (mode != ECUInfo::MODE_BOOT && mode != ECUInfo::MODE_TRIGGER_FRAME)
        return;
    ForwardToTools(event);
    const FirmwareInfo info = event.getDeviceInfo().m_firmwareInfo;
    ModalQueue::Later(this, [this, mode, info] {
        DeviceEventServices& ask = DeviceEventServices::get();
        QuorDeviceController* device = m_controller ? m_controller->getDeviceController() : nullptr;
        if (mode == ECUInfo::MODE_BOOT)
        {
            const ModeAnswer answer = ask.bootMode(this, info);
            if (answer == ModeAnswer::Stay)
                createOrUpdateToolsMenu();
            else if (answer == ModeAnswer::Leave && device)
                device->leaveBootMode();
        }
        else if (ask.triggerFrameMode(this) == ModeAnswer::Leave && device)
            device->leaveTFMode();
    });
}

void MainFrame::OnDeviceConnected(QuorDeviceControllerEvent& event)
{
    event.Skip();
    m_linkUp = true;
    if (event.getDeviceInfo().getDevice() == ECUInfo::DEVICE_AIM)
    {
        BuildAimGui();
        ForwardToTools(event);
        RefreshStateFields("AIM Device");
        setStatusBarFieldText(SB_FIELD_RT_FLOW, "N/A");
        return;
    }
    // The state field names the unit that answers at once: its connection is handled once the questions open
    // now are answered (the new unit's naming among them), and the field named the unit before it meanwhile.
    if (const std::vector<wxString> unit = answeringUnit(event.getDeviceInfo().m_firmwareInfo); !unit.empty())
        showOnline(unit);
    const QuorDeviceControllerEvent copy(event);
    ModalQueue::Later(this, [this, copy] { HandleDeviceConnected(copy); });
}

std::vector<wxString> MainFrame::answeringUnit(const FirmwareInfo& info)
{
    const long serial = info.getSerialNumberAsLong();
    if (serial <= 0)
        return {};
    const wxString prefix = info.getDevice() == ECUInfo::DEVICE_ZELTA ? "Z" : "";
    const wxString number = prefix + wxString::Format("%ld", serial);
    const wxString name = LogDirManager::getNameBySerialNumber(static_cast<unsigned>(serial), prefix);
    return name.empty() ? beingNamed(number) : std::vector<wxString>{name + "-" + number};
}

std::vector<wxString> MainFrame::beingNamed(const wxString& serial)
{
    // The serial number stays whole in each: it is what the name prompt's caption gives.
    return {"ECU " + serial + ", being named", "ECU " + serial + " (naming)", "ECU " + serial, serial};
}

void MainFrame::showOnline(const std::vector<wxString>& names)
{
    if (!m_statusBar)
        return;
    std::vector<wxString> forms;
    for (const wxString& name : names)
        forms.push_back(" Online: " + name);
    showWholeForm(SB_FIELD_STATE, forms);
}

void MainFrame::HandleDeviceConnected(const QuorDeviceControllerEvent& event)
{
    // While the name prompt of a first connection is open, a second connected event waits for its end
    // instead of being lost: the newest one runs once the prompt is answered.
    if (m_logDirRefreshed)
    {
        m_pendingConnected = std::make_unique<QuorDeviceControllerEvent>(event);
        return;
    }
    const DeviceInfo& device = event.getDeviceInfo();
    // A Modbus link names the device that answered it as what it is, not as an ECU of unknown kind.
    const wxString what = device.getDevice() == ECUInfo::DEVICE_MODBUS
                              ? wxString("Modbus device")
                              : "ECU (" + ECUInfo::getDeviceAsString(device.getDevice()) + ")";
    const wxString message = what + " has been connected on port: " + device.m_serialConfig.getPortName();
    ErrorPresenter::get().userLog(ULOG_INFO, message);
    deviceNotice("Information", message, false);
    if (m_controller && m_controller->isSafetyModeActive() && !m_firmwareWizardOpen)
        MyApp::ShowMessageBox("Safe Mode Active.\nInjector and ignition outputs are disabled.", "Warning",
                              wxOK | wxICON_WARNING | wxCENTRE, MsgDlgExtraButtonsObjArray());
    if (wxMenuBar* bar = GetMenuBar())
        if (bar->FindItem(idMenuPasswordProtection))
            bar->Enable(idMenuPasswordProtection, device.getDevice() == ECUInfo::DEVICE_K7);
    const bool afterFile = m_builtOnFile;
    refreshLogDir();
    RebuildGUI();
    m_builtOnFile = false;
    showInputInMenu();
    // The name prompt, or a question before this work, may have been answered after the link went: the
    // windows are built for the ECU that connected, as after any loss, and the status bar and the tools
    // keep the state the link's own events told meanwhile.
    if (m_linkUp)
    {
        ForwardToTools(event);
        RefreshStateFields(" Online: " + namedEcu());
        if (m_controller)
            m_controller->enableRealtime();
    }
    else
        showLinkDown();
    if (m_configBackup && m_controller && m_controller->isECUOnline() && !m_controller->isBootMode())
        m_configBackup->createBackup(true);
    if (m_controller && m_controller->getDevice() == ECUInfo::DEVICE_K7 && m_wasDisconnected &&
        QDPreferences::GetValueLong("/general/auto_config_sanity_check") != 0)
        validateConfig();
    CompareFWCompTimeAndQDTime();
    if (m_controller)
    {
        const wxString dropped = tellNotRunWithTheEdits(droppedEditsText(m_controller->takeDroppedEdits()));
        if (!dropped.empty())
        {
            ErrorPresenter::get().userLog(ULOG_WARNING, dropped);
            // Told over the window once it shows the new ECU's values, its rebuilt views in place.
            ModalQueue::Later(this, [dropped] {
                MyApp::ShowMessageBox(dropped, "Changes not written", wxOK | wxICON_WARNING | wxCENTRE,
                                      MsgDlgExtraButtonsObjArray());
            });
        }
    }
    // The link switched on again, or started again after its failed connections, brings the same ECU back
    // as a reconnection does: what the user changed while it was off waits for the same question. A file
    // opened meanwhile was the input, not an edit of this ECU's pages.
    if (!afterFile)
        askAboutKeptEdits();
    if (m_pendingConnected)
    {
        std::shared_ptr<QuorDeviceControllerEvent> next(m_pendingConnected.release());
        ModalQueue::Later(this, [this, next] { HandleDeviceConnected(*next); });
    }
}

void MainFrame::OnDeviceDisconnected(QuorDeviceControllerEvent& event)
{
    event.Skip();
    m_linkUp = false;
    m_linkDown = LinkDown::Lost;
    m_wasDisconnected = true;
    m_uploadFirmwareAfterDownload = false;
    m_compareAfterDownload = false;
    ErrorPresenter::get().userLog(ULOG_WARNING, "Device Disconnected!");
    deviceNotice("Warning", "Device Disconnected!", true);
    ForwardToTools(event);
    setStatusBarFieldText(SB_FIELD_STATE, linkDownState());
    RealtimeStopped();
    createOrUpdateToolsMenu();
}

wxString MainFrame::linkDownState() const
{
    switch (m_linkDown)
    {
    case LinkDown::PortUnopened: {
        const wxString port =
            m_controller ? m_controller->getDeviceInfo().m_serialConfig.getPortName() : wxString();
        return " Offline: " + (port.empty() ? wxString("no port chosen") : "cannot open " + port);
    }
    case LinkDown::Stopped:
        return " Offline: ";
    case LinkDown::Lost:
        break;
    }
    return " Offline: " + namedEcu();
}

void MainFrame::showLinkDown()
{
    // A link switched off holds no ECU, whatever was named since: the File menu's ECU choices come back.
    if (m_linkDown == LinkDown::Stopped)
    {
        m_connectedEcu.clear();
        EnableSelectECUMenus(true);
    }
    // The rebuild emptied the status bar.
    RefreshStateFields(linkDownState());
    RealtimeStopped();
    createOrUpdateToolsMenu();
}

void MainFrame::OnDeviceReconnected(QuorDeviceControllerEvent& event)
{
    event.Skip();
    m_linkUp = true;
    deviceNotice("Information", "Device Reconnected!", false);
    ForwardToTools(event);
    clearStatusBar();
    adoptReconnectedEcu();
    RefreshStateFields(" Online: " + namedEcu());
    ModalQueue::Later(this, [this] { HandleDeviceReconnected(); });
}

void MainFrame::adoptReconnectedEcu()
{
    // Back after a log or a file was the input: the folder and the name are the ECU's again, not what was
    // chosen meanwhile. Only an ECU the database names: a reconnection asks the user nothing.
    if (!m_connectedEcu.empty() || !m_controller)
        return;
    FirmwareInfo* info = m_controller->getFirmwareInfo();
    const long serial = info ? info->getSerialNumberAsLong() : 0;
    const wxString prefix = info && info->getDevice() == ECUInfo::DEVICE_ZELTA ? "Z" : "";
    const wxString name =
        serial > 0 ? LogDirManager::getNameBySerialNumber(static_cast<unsigned>(serial), prefix) : wxString();
    if (name.empty())
        return;
    DirHelper::setLogdirPath(prefix + wxString::Format("%ld", serial), name);
    m_connectedEcu = name + "-" + prefix + wxString::Format("%ld", serial);
    EnableSelectECUMenus(false);
}

void MainFrame::HandleDeviceReconnected()
{
    showInputInMenu();
    if (m_builtOnFile)
    {
        // The same ECU after a log or a file: its description was parsed again, and the windows, menus
        // and dialogs made for the file's go.
        m_builtOnFile = false;
        RebuildGUI();
        if (m_linkUp)
            RefreshStateFields(" Online: " + namedEcu());
        else
            showLinkDown();
    }
    // The connection's rebuild ran after the link went (the new unit's name was answered late) and opened no
    // group: the ECU back on line gets the start-up group a first connection opens.
    else if (m_bGaugesStartup && m_linkUp && m_controller && m_controller->isECUOnline() && GroupsReady())
    {
        m_bGaugesStartup = false;
        m_gaugeGroupManager->showOnStartup(SHOW_ON_STARTUP_ONLINE);
    }
    askAboutKeptEdits();
    createOrUpdateToolsMenu();
}

wxArrayInt MainFrame::descriptionPages()
{
    wxArrayInt pages;
    if (const MTConfigData* description = MTConfigHelper::getMTConfigData())
    {
        const VEZADescriptor& layout = const_cast<MTConfigData*>(description)->getVEZADescriptor();
        for (int i = 0; i < layout.getPageCount(0); ++i)
            pages.Add(layout.getPageNumber(i));
    }
    return pages;
}

ConfigChanges MainFrame::keptEdits() const
{
    STDataMgrBase* manager = m_stDataMgr;
    const MTConfigData* description = MTConfigHelper::getMTConfigData();
    if (!manager || !manager->m_model || !manager->m_deviceModel || !description)
        return ConfigChanges();
    const IntToIntSetHash differences =
        STDataModelHelper::compare(manager->m_model, manager->m_deviceModel, descriptionPages());
    if (differences.empty())
        return ConfigChanges();
    STDataMgrFacade* facade = m_controller ? m_controller->getSTDataMgr() : nullptr;
    return changesByOwner(*description, differences,
                          facade ? facade->getUserEdits() : std::set<std::pair<int, int>>());
}

void MainFrame::askAboutKeptEdits()
{
    STDataMgrBase* manager = m_stDataMgr;
    const MTConfigData* description = MTConfigHelper::getMTConfigData();
    if (manager && manager->m_model && manager->m_deviceModel && description)
    {
        const wxArrayInt pages = descriptionPages();
        const IntToIntSetHash differences =
            STDataModelHelper::compare(manager->m_model, manager->m_deviceModel, pages);
        if (!differences.empty())
        {
            STDataMgrFacade* facade = m_controller ? m_controller->getSTDataMgr() : nullptr;
            const ConfigChanges changes = changesByOwner(
                *description, differences, facade ? facade->getUserEdits() : std::set<std::pair<int, int>>());
            const DifferentConfigAnswer answer = DeviceEventServices::get().differentConfig(this, changes);
            // The question may stay up while the link goes again: a write answered then would reach no
            // ECU, and its edits would be taken off the queue of what waits to be written. They stay
            // unsent instead, and the next reconnection asks again.
            if (answer == DifferentConfigAnswer::WriteEdits && !manager->m_online)
            {
                ErrorPresenter::get().userLog(ULOG_WARNING,
                                              "The link to the ECU went before the changes could be written; "
                                              "they were kept and are not written yet.");
                manager->updateRegisteredViewers();
                return;
            }
            switch (answer)
            {
            case DifferentConfigAnswer::WriteEdits:
                // What the ECU holds may have changed while the question was up.
                manager->requestWriteDifferences(
                    STDataModelHelper::compare(manager->m_model, manager->m_deviceModel, pages));
                break;
            case DifferentConfigAnswer::TakeEcuConfig:
                manager->refreshViewerModel();
                break;
            case DifferentConfigAnswer::Closed:
                // Closing the question is no answer: the edits stay as they are, still to be written.
                ErrorPresenter::get().userLog(ULOG_WARNING,
                                              "The edited configuration differs from the ECU's; the changes "
                                              "were kept and are not written yet.");
                break;
            }
            manager->updateRegisteredViewers();
        }
    }
}

void MainFrame::OnDeviceResumed(QuorDeviceControllerEvent& event)
{
    event.Skip();
    m_linkUp = true;
    deviceNotice("Information", "Device Resumed!", false);
    RebuildGUI();
    m_builtOnFile = false;
    showInputInMenu();
    RefreshStateFields(" Online: " + namedEcu());
    ForwardToTools(event);
    createOrUpdateToolsMenu();
}

void MainFrame::OnDeviceControllerStopped(QuorDeviceControllerEvent& event)
{
    event.Skip();
    m_linkUp = false;
    m_linkDown = LinkDown::Stopped;
    m_wasDisconnected = true;
    m_connectedEcu.clear();
    // A log or a configuration file opened as the link went keeps its name in the state field.
    if (!m_controller || m_controller->getInputKind() == QuorDeskController::INPUT_KIND_ECU)
        setStatusBarFieldText(SB_FIELD_STATE, linkDownState());
    RealtimeStopped();
    ForwardToTools(event);
    createOrUpdateToolsMenu();
}

void MainFrame::OnDeviceNotFound(QuorDeviceControllerEvent& event)
{
    event.Skip();
    ErrorPresenter::get().userLog(ULOG_WARNING, "ECU has not been detected on port: " +
                                                    event.getDeviceInfo().m_serialConfig.getPortName());
    ForwardToTools(event);
}

void MainFrame::OnDeviceProtected(QuorDeviceControllerEvent& event)
{
    event.Skip();
    ForwardToTools(event);
    FirmwareInfo info = event.getDeviceInfo().m_firmwareInfo;
    const wxString text = DeviceEventRules::ProtectedEcuText(
        info.getSerialNumberAsLong(), DirHelper::GetPath(DH_CONFIG, true) + "password.txt");
    ModalQueue::Later(this, [text] {
        MyApp::ShowMessageBox(text, "Error", wxOK | wxICON_ERROR, MsgDlgExtraButtonsObjArray());
    });
}

void MainFrame::OnDeviceCannotConnect(QuorDeviceControllerEvent& event)
{
    event.Skip();
    const DeviceInfo& device = event.getDeviceInfo();
    wxString text = "Device cannot connect!\n";
    if (device.m_deviceKind == ECUInfo::DEVICE_MODBUS)
        text += "This program was built without the Modbus link.";
    else
    {
        // The controller gives up after the ECU was found three times and each time stopped answering
        // (a time-out, which says nothing about the firmware's age) or answered what the program could not
        // understand, which a cable does not mend.
        const wxString port = device.m_serialConfig.getPortName();
        const wxString ecu = "The ECU" + (port.empty() ? wxString() : " on " + port);
        if (event.m_notUnderstood.empty())
            text += ecu + " was found, but stopped answering while connecting (time-out).\n"
                          "Check the cable and the ECU's power, then connect again.";
        else
            text += ecu + " answered while connecting, but an answer could not be understood:\n" +
                    event.m_notUnderstood + ".";
        if (device.m_deviceKind == ECUInfo::DEVICE_ZELTA)
            text += "\n( On zelta try Tools/Firmware/Zelta emergency revival )";
    }
    ModalQueue::Later(this, [text] {
        MyApp::ShowMessageBox(text, "Error", wxOK | wxICON_ERROR, MsgDlgExtraButtonsObjArray());
    });
}

void MainFrame::OnDeviceCannotLeaveBootMode(QuorDeviceControllerEvent& event)
{
    event.Skip();
    createOrUpdateToolsMenu();
}

void MainFrame::OnCommunicationError(CommunicationEvent& event)
{
    event.Skip();
    Logger::log(LOG_MESSAGE, event.toString());
    m_uploadFirmwareAfterDownload = false;
    m_compareAfterDownload = false;
    if (event.GetId() != CommunicationEvent::CANNOT_OPEN_PORT)
        return;
    // Told once per run of failed opens (the controller keeps retrying quietly, so that an adapter
    // plugged in later connects): which port, why, the fix and where another one is chosen.
    const wxString port =
        m_controller ? m_controller->getDeviceInfo().m_serialConfig.getPortName() : wxString();
    const wxString why = PortProblem::describe(port);
    ErrorPresenter::get().userLog(ULOG_WARNING, "Cannot Open Port! " + why);
    deviceNotice("Warning", "Cannot Open Port!\n" + why, true, 10000);
    m_linkUp = false;
    m_linkDown = LinkDown::PortUnopened;
    m_wasDisconnected = true;
    setStatusBarFieldText(SB_FIELD_STATE, linkDownState());
    setStatusBarFieldText(SB_FIELD_RT_FLOW, "N/A");
    createOrUpdateToolsMenu();
    QuorDeviceControllerEvent failed(QDC_EVENT_CANNOT_OPEN_PORT);
    if (m_controller)
        failed.setDeviceInfo(m_controller->getDeviceInfo());
    ForwardToTools(failed);
}

void MainFrame::OnFirmwareTransferStarted(wxEvent& event)
{
    event.Skip();
    RealtimeStopped();
}

void MainFrame::RealtimeStopped()
{
    m_realtimeLive = false;
    setStatusBarFieldText(SB_FIELD_RT_FLOW, "N/A");
    if (m_rtDataMgr)
        m_rtDataMgr->notifyStopped();
}

void MainFrame::OnLiveCheck(wxTimerEvent&)
{
    // The windows' Send and Burn follow the wait for the ECU: the link tells no event as it begins to read
    // the ECU after a replug, and a press then waits as it does after a lend or while the link looks.
    if (const bool waits = windowWritesWaitForTheEcu(); waits != m_writesWaited)
    {
        m_writesWaited = waits;
        if (m_stDataMgr)
            m_stDataMgr->updateRegisteredViewers();
    }
    // A log or a configuration file as the input shows its own values, live or paused.
    if (!m_realtimeLive || !m_controller ||
        m_controller->getInputKind() != QuorDeskController::INPUT_KIND_ECU)
        return;
    if (wxGetUTCTimeMillis().GetValue() - m_lastRealtimeMs > RealtimeStaleMs)
        RealtimeStopped();
}

void MainFrame::OnProperIniFileNotFound(wxThreadEvent& event)
{
    Logger::log(LOG_MESSAGE, "MainFrame::OnProperIniFileNotFound");
    m_bGaugesStartup = false;
    if (m_controller)
        m_controller->registerSTConst();
    const wxString text =
        event.GetString().empty()
            ? wxString("Real Time Data not available!\nNo description file fits the ECU's firmware!")
            : event.GetString();
    if (m_missingIniTold.Index(text) != wxNOT_FOUND)
        return;
    m_missingIniTold.Add(text);
    // A description that was found but could not be read is an error of that file, not a missing one.
    const long icon = event.GetInt() == 1 ? wxICON_ERROR : wxICON_INFORMATION;
    if (event.GetInt() == 1)
        ErrorPresenter::get().userLog(LOG_ERROR, text);
    ModalQueue::Later(this, [text, icon] {
        MyApp::ShowMessageBox(text, wxMessageBoxCaptionStr, wxOK | wxCENTRE | icon,
                              MsgDlgExtraButtonsObjArray());
    });
}

void MainFrame::OnGUICommand(QuorGUICommandEvent& event)
{
    auto postMenu = [this](int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        AddPendingEvent(command);
    };
    switch (event.GetCommand())
    {
    case 1:
        postMenu(MENU_ID_OPEN_QUORLOG);
        break;
    case 2:
        postMenu(MENU_ID_OPEN_QUORCFG);
        break;
    case 3:
        postMenu(MENU_ID_FILEOPEN2);
        break;
    case 4:
        postMenu(MENU_ID_OPEN_QUORLOG_SEPARATED);
        break;
    case 5:
        QDPreferences::OpenDialog("Communication settings", "ECU Communication");
        break;
    case 6:
        QDPreferences::OpenDialog("Communication settings", "GPS Communication");
        break;
    case 7:
        OnOpenQuorCfg(event.GetVariant().GetString());
        break;
    case 8:
        OnOpenQuorLog(event.GetVariant().GetString());
        break;
    case 9:
        if (QDPreferences::GetValueLong("/general/starthere_autoclose") != 0 && m_layoutHandler)
            m_layoutHandler->CloseWelcomeScreen();
        if (m_controller)
            m_controller->forceRefreshRealtimeViewer();
        break;
    case 10:
        openWindowByName("TriggerLogFrame");
        break;
    case 11:
        ShowPrefDialog(event.GetValues());
        break;
    default:
        break;
    }
}

void MainFrame::checkCommPort()
{
    SerialHelper::getECUComm();
    SerialHelper::getGPSComm();
    const SerialConfig* ecu = SerialHelper::getECUConfig();
    if (!ecu || ecu->getPortName().empty())
    {
        // Only the program log: the framework's error log would put up a box of its own.
        Logger::log(LOG_ERROR, "Serial Port has not been set \n");
        WindowRegistry::Open("Serial port settings", this, wxID_ANY);
    }
    Logger::log(LOG_MESSAGE, "MainFrame::checkCommPort()");
}

// ---- firmware build date ------------------------------------------------------------------------

void MainFrame::CompareFWCompTimeAndQDTime()
{
    if (!m_controller)
        return;
    const wxString compiled = m_controller->getFirmwareInfo()->getCompilationTime();
    if (!DeviceEventRules::FirmwareNewerThan(compiled, DeviceEventRules::ProgramReleaseDate()))
        return;
    DeviceEventServices::get().notify("Warning",
                                      "QuorDesk seems to be older than the firmware<br>you are using. It is "
                                      "recommended to<br>download a newer version of QuorDesk: <a href=\"" +
                                          wxString(kDownloadPage) + "\"><b>LINK</b></a>",
                                      true, 5000);
}
