/*
 * Shows the state of the ECU link, the device, the serial worker, the input source and the GPS
 * receiver on five toolbar buttons, and lets clicks change some of them. Each Init requests what
 * its tool needs, and SendObject delivers it later, so the handlers test their pointers first. The
 * ECU and device tools handle device events bound on themselves, the serial and GPS tools bind to
 * the object handed to them, and the input tool follows notices sent through SendObject. Clicks on
 * the device, serial and GPS tools only ask the controller or worker to switch; the picture
 * changes when the resulting state is reported back.
 */
#include "app/toolbar/LinkToolBarTools.h"

#include "app/DeviceEventServices.h"
#include "app/QuorDeskController.h"
#include "app/WindowRegistry.h"
#include "canvas/bcToolBar.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "common/LinkStateEvents.h"
#include "common/Logger.h"
#include "common/ProcessBase.h"
#include "config/QDPreferences.h"
#include "firmware/id/ECUInfo.h"
#include "gps/GPSCommunicationControllerIF.h"

#include <wx/menu.h>
#include <wx/window.h>

wxIMPLEMENT_ABSTRACT_CLASS(TbTbECUState, QuorToolBarToolBase);
wxIMPLEMENT_ABSTRACT_CLASS(TbTbDevices, QuorToolBarToolBase);
wxIMPLEMENT_ABSTRACT_CLASS(TbTbSerialMode, QuorToolBarToolBase);
wxIMPLEMENT_ABSTRACT_CLASS(TbTbInputSource, QuorToolBarToolBase);
wxIMPLEMENT_ABSTRACT_CLASS(TbTbGPS, QuorToolBarToolBase);

namespace {
// Shared cast of the ECU and device tools. An object of another type is logged under the tool's
// name and comes back as null, which the callers store, so their click handlers then do nothing.
QuorDeskController* ControllerOf(wxObject* object, const char* tool)
{
    auto* controller = dynamic_cast<QuorDeskController*>(object);
    if (!controller)
        Logger::logf(LOG_MESSAGE, "%s::SendObject() QuorDeskControlles dynamic_cast failed", tool);
    return controller;
}
} // namespace

// ---- ECU state ---------------------------------------------------------------------------------------

int TbTbECUState::GoMegatuneMenuId()
{
    // Reserved at the first call and kept for the whole run, so every instance of the tool and any
    // outside caller use the same id.
    static const int id = wxWindow::NewControlId();
    return id;
}

TbTbECUState::TbTbECUState(int winId) : QuorToolBarToolBase(winId)
{
    AddIconFile(ICON_FALSE, "tbEcuState48-false.png", "tbEcuState-false.png");
    AddIconFile(ICON_OFFLINE, "tbEcuState48-offline.png", "tbEcuState-offline.png");
    AddIconFile(ICON_BOOT, "tbEcuState48-boot.png");
    AddIconFile(ICON_RT, "tbEcuState48-rt.png");
    AddIconFile(ICON_LOCKED, "tbEcuState48-locked.png");
    // Bound without an id, so every device controller event that reaches the tool arrives here and
    // OnDeviceEvent sorts them by GetId.
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &TbTbECUState::OnDeviceEvent, this);
}

TbTbECUState::~TbTbECUState() = default;

void TbTbECUState::Init()
{
    InitBmpRes();
    m_shortHelp = "EcuState";
    m_longHelp = "EcuState";
    AddRequest(TBN_APP_CONTROLLER);
    SetInitialBitmaps(ICON_OFFLINE);
}

bool TbTbECUState::SendObject(int need, wxObject* object, const wxString&)
{
    if (need == TBN_APP_CONTROLLER)
        m_controller = ControllerOf(object, "TbTbECUState");
    return true;
}

void TbTbECUState::OnDeviceEvent(QuorDeviceControllerEvent& event)
{
    const DeviceInfo& info = event.getDeviceInfo();
    // A device in boot mode gets the boot picture, any other mode the running one. Only the found,
    // connected, reconnected and resumed cases use this value.
    const int connectedIcon = info.getDeviceMode() == ECUInfo::MODE_BOOT ? ICON_BOOT : ICON_RT;
    switch (event.GetId())
    {
    case QDC_EVENT_DEVICE_FOUND:
    case QDC_EVENT_DEVICE_CONNECTED:
    case QDC_EVENT_DEVICE_RECONNECTED:
        SetToolBmp(connectedIcon, true);
        // Taken on these three events only, so OnToolR decides by the device last found or
        // connected.
        m_aim = info.getDevice() == ECUInfo::DEVICE_AIM;
        break;
    // Resuming may change the mode and so the picture, but the kind of device is kept from the
    // earlier event.
    case QDC_EVENT_RESUMED:
        SetToolBmp(connectedIcon, true);
        break;
    case QDC_EVENT_DEVICE_NOT_FOUND:
    case QDC_EVENT_DEVICE_DISCONNECTED:
        SetToolBmp(ICON_FALSE, true);
        break;
    case QDC_EVENT_DEVICE_PROTECTED:
        SetToolBmp(ICON_LOCKED, true);
        break;
    case QDC_EVENT_STOPPED:
    case QDC_EVENT_CANNOT_OPEN_PORT:
        SetToolBmp(ICON_OFFLINE, true);
        break;
    default:
        break;
    }
}

// Builds the menu at the first right click and keeps it for later ones. It opens only while the
// last device was an AIM, since its one command leaves that mode.
void TbTbECUState::OnToolR(wxCommandEvent&)
{
    if (!m_popupMenu)
    {
        m_popupMenu = std::make_unique<wxMenu>();
        m_popupMenu->Append(GoMegatuneMenuId(), "Go to MegaTune mode", "Leave AIM Mode", wxITEM_NORMAL);
        // The menu is the first to see its own commands, so the tool stays out of the toolbar's table.
        m_popupMenu->Bind(wxEVT_MENU, &TbTbECUState::OnGoMegatune, this, GoMegatuneMenuId());
    }
    if (m_aim && m_toolBar)
        m_toolBar->PopupMenu(m_popupMenu.get());
}

void TbTbECUState::OnGoMegatune(wxCommandEvent&)
{
    if (!m_controller)
        return;
    m_controller->setECUOnline(false);
    // There may be no device controller; then the ECU is only set offline and no mode change is
    // requested.
    if (QuorDeviceController* device = m_controller->getDeviceController())
        device->resumeToMode(ECUInfo::MODE_MEGATUNE, 8);
}

// ---- device ------------------------------------------------------------------------------------------

TbTbDevices::TbTbDevices(int winId) : QuorToolBarToolBase(winId)
{
    AddIconFile(ICON_K7, "tbDeviceK7_48.png");
    AddIconFile(ICON_ARM, "tbDeviceArm_48.png");
    AddIconFile(ICON_NONE, "tbDeviceNone_48.png");
    AddIconFile(ICON_ZELTA, "tbDeviceZelta_48.png");
    AddIconFile(ICON_NONE_RED, "tbDeviceNoneRed_48.png");
    AddIconFile(ICON_AIM, "tbDeviceAIM_48.png");
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &TbTbDevices::OnDeviceEvent, this);
}

void TbTbDevices::Init()
{
    InitBmpRes();
    SetInitialBitmaps(ICON_NONE);
    AddRequest(TBN_APP_CONTROLLER);
    m_shortHelp = "Devices";
    m_longHelp = "Devices";
}

bool TbTbDevices::SendObject(int need, wxObject* object, const wxString&)
{
    if (need == TBN_APP_CONTROLLER)
        m_controller = ControllerOf(object, "TbTbDevices");
    return true;
}

// Changes picture and tool tip together, so the two cannot disagree. InitHelpStrings follows the
// assignment because it has to work with the new text.
void TbTbDevices::Show(int key, const wxString& help)
{
    SetToolBmp(key, true);
    m_shortHelp = help;
    InitHelpStrings();
}

void TbTbDevices::OnDeviceEvent(QuorDeviceControllerEvent& event)
{
    switch (event.GetId())
    {
    case QDC_EVENT_STOPPED:
    case QDC_EVENT_CANNOT_OPEN_PORT:
        Show(ICON_NONE, "ECU Disabled!");
        break;
    case QDC_EVENT_DEVICE_NOT_FOUND:
    case QDC_EVENT_DEVICE_DISCONNECTED:
        Show(ICON_NONE_RED, "Device: not found");
        break;
    // These events all carry a device, so the picture depends on its kind and not on the event. A
    // protected device therefore still shows what it is here, while TbTbECUState shows the lock.
    case QDC_EVENT_DEVICE_FOUND:
    case QDC_EVENT_DEVICE_PROTECTED:
    case QDC_EVENT_DEVICE_CONNECTED:
    case QDC_EVENT_DEVICE_RECONNECTED:
    case QDC_EVENT_RESUMED:
        switch (event.getDeviceInfo().getDevice())
        {
        case ECUInfo::DEVICE_K7:
            Show(ICON_K7, "Device: K7");
            break;
        case ECUInfo::DEVICE_ZELTA:
            Show(ICON_ZELTA, "Device: Zelta");
            break;
        case ECUInfo::DEVICE_ARM:
            Show(ICON_ARM, "Device: ARM");
            break;
        case ECUInfo::DEVICE_AIM:
            Show(ICON_AIM, "Device: AIM");
            break;
        // An unknown kind changes neither picture nor tip: after "Device: not found" the red
        // picture stays until a known device reports. The log line is the only trace of it.
        default:
            Logger::logf(LOG_MESSAGE, "TbTbDevices::OnDeviceEvent() device kind %d keeps the icon",
                         event.getDeviceInfo().getDevice());
            break;
        }
        break;
    default:
        break;
    }
}

void TbTbDevices::OnTool(wxCommandEvent&)
{
    if (!m_controller)
        return;
    // The click changes what the program reads from, which the tool's picture does not say: a replayed
    // log stops for the ECU's link. The user is told what was done and what the next click does.
    if (m_controller->isOnline())
    {
        m_controller->setOffline();
        DeviceEventServices::get().notify(
            "ECU link",
            "The link to the ECU is switched off.<br>A click on the Devices tool switches it on again.",
            false, 5000);
        return;
    }
    // Read before going online, because that call may end the replay and the message below would
    // no longer know that there was one.
    const bool replaying = m_controller->getInputKind() == QuorDeskController::INPUT_KIND_LOG;
    m_controller->setOnline(false);
    // The wxString around the choice is needed: both branches are plain character pointers, and
    // two of those cannot be joined with +.
    DeviceEventServices::get().notify(
        "ECU link",
        wxString(replaying ? "The log replay stopped for the ECU's link.<br>" : "") +
            "The program looks for the ECU on its link (right-click the Devices tool for the link "
            "settings).<br>A click on the tool switches the link off.",
        false, 5000);
}

void TbTbDevices::OnToolR(wxCommandEvent&)
{
    // The window's parent is the toolbar's parent; without a toolbar the window is opened with a
    // null parent.
    WindowRegistry::Open("ECU Communication", m_toolBar ? m_toolBar->GetParent() : nullptr, m_winId);
}

// ---- online/offline ----------------------------------------------------------------------------------

TbTbSerialMode::TbTbSerialMode(int winId) : QuorToolBarToolBase(winId)
{
    AddIconFile(ICON_ON, "tbSerialModeOn48.png", "tbSerialModeOn.png");
    AddIconFile(ICON_OFF, "tbSerialModeOff48.png", "tbSerialModeOff.png");
}

void TbTbSerialMode::Init()
{
    InitBmpRes();
    AddRequest({TBN_SERIAL_MODE_MENU, TBN_SERIAL_MODE_HELP, TBN_ECU_COMM_SOURCE, TBN_COMM_WORKER});
    m_shortHelp = "Set offline";
    m_longHelp = "Set serial mode: Online/offline";
    SetInitialBitmaps(ICON_ON);
}

bool TbTbSerialMode::SendObject(int need, wxObject* object, const wxString& text)
{
    switch (need)
    {
    case TBN_SERIAL_MODE_MENU:
        m_menu = dynamic_cast<wxMenu*>(object);
        break;
    case TBN_SERIAL_MODE_HELP:
        m_shortHelp = text;
        InitHelpStrings();
        break;
    case TBN_ECU_COMM_SOURCE:
        // The old source is released before the new one is stored, so a replaced source no longer
        // drives the button. If the cast fails, m_source is null and the next hand-over has
        // nothing to unbind.
        if (m_source)
            m_source->Unbind(wxEVT_ECU_COMM, &TbTbSerialMode::OnECUCommState, this);
        m_source = dynamic_cast<wxEvtHandler*>(object);
        if (m_source)
            m_source->Bind(wxEVT_ECU_COMM, &TbTbSerialMode::OnECUCommState, this);
        else
            Logger::log(LOG_MESSAGE, "TbTbSerialMode::SendObject() dynamic_cast failed!");
        break;
    case TBN_COMM_WORKER:
        m_worker = dynamic_cast<ProcessBase*>(object);
        if (!m_worker)
            Logger::log(LOG_MESSAGE, "TbTbSerialMode::SendObject() dynamic_cast failed!");
        break;
    default:
        break;
    }
    return true;
}

void TbTbSerialMode::OnECUCommState(ECUCommEvent& event)
{
    // Every state other than ONLINE counts as offline.
    const bool online = event.GetState() == ECUCommEvent::ONLINE;
    // The picture shows the present state but the tip names what a click will do, so online goes
    // with "Set offline".
    m_shortHelp = online ? "Set offline" : "Set online";
    SetToolBmp(online ? ICON_ON : ICON_OFF, true);
    if (m_menu)
    {
        // The inner FindItem turns the label into an id and the outer one turns the id into the
        // item. Plain items are left alone, because only check and radio items can be checked.
        if (wxMenuItem* item = m_menu->FindItem(m_menu->FindItem("Online")); item && item->IsCheckable())
            item->Check(online);
        if (wxMenuItem* item = m_menu->FindItem(m_menu->FindItem("Offline")); item && item->IsCheckable())
            item->Check(!online);
    }
    InitHelpStrings();
    // Skipped so that other handlers bound to the same source also see the change.
    event.Skip();
}

void TbTbSerialMode::OnTool(wxCommandEvent&)
{
    if (!m_worker)
        return;
    // Asked once, so the logged value and the branch taken agree even if the worker changes state
    // in between.
    const bool running = m_worker->isRunning();
    Logger::logf(LOG_MESSAGE, "TbTbSerialMode::OnTool() worker running: %d", running ? 1 : 0);
    // The picture is left alone here; OnECUCommState sets it when the source reports the new
    // state.
    if (running)
        m_worker->stop();
    else
        m_worker->start(50);
    InitHelpStrings();
}

// ---- input source ------------------------------------------------------------------------------------

TbTbInputSource::TbTbInputSource(int winId) : QuorToolBarToolBase(winId)
{
    AddIconFile(ICON_ECU, "tbInputEcu48.png", "tbInputEcu.png");
    AddIconFile(ICON_HIGH_FILE, "tbInputHighFile48.png", "tbInputHighFile.png");
    AddIconFile(ICON_NONE, "tbInputNone48.png", "tbInputNone.png");
    AddIconFile(ICON_RAW_FILE, "tbInputRawFile48.png", "tbInputRawFile.png");
}

void TbTbInputSource::Init()
{
    InitBmpRes();
    SetInitialBitmaps(ICON_ECU);
    AddRequest({TBN_INPUT_MENU, TBN_INPUT_NONE, TBN_INPUT_HIGH_FILE, TBN_INPUT_RAW_FILE, TBN_INPUT_ECU});
    m_shortHelp = "Set the Input Source";
    m_longHelp = "Set the Input Source";
}

bool TbTbInputSource::SendObject(int need, wxObject* object, const wxString&)
{
    // The notices carry their meaning in the need itself, so the picture follows from that number
    // alone and the object matters only for the menu.
    switch (need)
    {
    case TBN_INPUT_MENU:
        // The menu is handed in from outside and is not deleted by this tool. An object of another
        // type gives null, and then a click opens nothing.
        m_inputMenu = dynamic_cast<wxMenu*>(object);
        break;
    case TBN_INPUT_NONE:
        SetToolBmp(ICON_NONE, true);
        break;
    case TBN_INPUT_HIGH_FILE:
        SetToolBmp(ICON_HIGH_FILE, true);
        break;
    case TBN_INPUT_RAW_FILE:
        SetToolBmp(ICON_RAW_FILE, true);
        break;
    case TBN_INPUT_ECU:
    case 5:
        SetToolBmp(ICON_ECU, true);
        break;
    default:
        break;
    }
    return true;
}

void TbTbInputSource::OnTool(wxCommandEvent&)
{
    Logger::log(LOG_MESSAGE, "TbTbInputSource::OnTool");
    if (m_inputMenu && m_toolBar)
        m_toolBar->PopupMenu(m_inputMenu);
}

void TbTbInputSource::OnToolR(wxCommandEvent&)
{
    Logger::log(LOG_MESSAGE, "TbTbInputSource::OnToolR");
}

// Checks the entry with this label. An unknown label is caught before its id is used, and an entry
// that cannot be checked is left alone. For a radio item, wxWidgets clears the others of its
// group.
void TbTbInputSource::checkMenuItem(const wxString& label)
{
    if (!m_inputMenu)
        return;
    const int id = m_inputMenu->FindItem(label);
    if (wxMenuItem* item = id == wxNOT_FOUND ? nullptr : m_inputMenu->FindItem(id);
        item && item->IsCheckable())
        item->Check(true);
}

// ---- GPS ---------------------------------------------------------------------------------------------

TbTbGPS::TbTbGPS(int winId) : QuorToolBarToolBase(winId)
{
    AddIconFile(ICON_CONNECTED, "tbGPS48-true.png", "tbGPS-true.png");
    AddIconFile(ICON_NOT_FOUND, "tbGPS48-false.png", "tbGPS-false.png");
    AddIconFile(ICON_NO_DATA, "tbGPS48-warning.png", "tbGPS-warning.png");
    AddIconFile(ICON_OFFLINE, "tbGPS48-offline.png", "tbGPS-offline.png");
}

void TbTbGPS::Init()
{
    InitBmpRes();
    SetInitialBitmaps(ICON_OFFLINE);
    AddRequest({TBN_APP_CONTROLLER, TBN_GPS_STATE, TBN_GPS_ONLINE});
    m_shortHelp = "GPS Disabled!";
    m_longHelp = "Show the GPS State";
}

// Only the controller comes this way; the two GPS needs requested in Init carry numbers and arrive
// through SendEvent. Unlike the other tools here, this one returns false when the object is not a
// controller.
bool TbTbGPS::SendObject(int need, wxObject* object, const wxString&)
{
    if (need != TBN_APP_CONTROLLER)
        return true;
    // Both handlers are taken off the old controller before the pointer is replaced. Otherwise it
    // would go on changing this button, and a controller handed over twice would call each handler
    // twice.
    if (m_controller)
    {
        m_controller->Unbind(wxEVT_GPS, &TbTbGPS::OnGPSEvent, this);
        m_controller->Unbind(wxEVT_GPS_COMM, &TbTbGPS::OnGPSCommEvent, this);
    }
    m_controller = dynamic_cast<QuorDeskController*>(object);
    if (!m_controller)
    {
        Logger::log(LOG_MESSAGE, "TbTbGPS::SendObject() dynamic_cast failed!");
        return false;
    }
    m_controller->Bind(wxEVT_GPS, &TbTbGPS::OnGPSEvent, this);
    m_controller->Bind(wxEVT_GPS_COMM, &TbTbGPS::OnGPSCommEvent, this);
    return true;
}

// Numeric counterpart of the two event handlers: it fills the same two fields and redraws through
// show. Other needs return before the redraw.
void TbTbGPS::SendEvent(ToolBarToolsNeedId need, int value)
{
    if (need == TBN_GPS_STATE)
        m_gpsState = value;
    else if (need == TBN_GPS_ONLINE)
        m_commState = value;
    else
        return;
    show();
}

void TbTbGPS::OnGPSCommEvent(GPSCommEvent& event)
{
    m_commState = event.GetState();
    // State 0 means the link is down, so a requested switch-off is complete and OnTool accepts
    // clicks again.
    if (m_commState == 0)
        m_offRequested = false;
    show();
    event.Skip();
}

void TbTbGPS::OnGPSEvent(GPSEvent& event)
{
    m_gpsState = event.GetState();
    show();
    event.Skip();
}

// Picks picture and tip for a link that is down, by the cause the GPS controller gives. Without a
// controller or a link the cause is DISABLED, so the two branches that follow, one of which reads
// the link, are reached only with a link. The caller passes the tip on through InitHelpStrings.
void TbTbGPS::showOffline()
{
    GPSCommunicationControllerIF* link = m_controller ? m_controller->getGPSController() : nullptr;
    const int cause = link ? link->offlineCause() : GPSCommunicationControllerIF::DISABLED;
    // "Disabled" only when the settings say so: a receiver that is on there but not running is told why.
    if (cause == GPSCommunicationControllerIF::PORT_FAILED)
    {
        SetToolBmp(ICON_NOT_FOUND, true);
        m_shortHelp = "GPS enabled, but its port " + link->failedPort() + " could not be opened!";
        return;
    }
    if (cause == GPSCommunicationControllerIF::NO_PORT)
    {
        SetToolBmp(ICON_NOT_FOUND, true);
        m_shortHelp = "GPS enabled, but no port is chosen for it (Preferences, GPS)";
        return;
    }
    SetToolBmp(ICON_OFFLINE, true);
    // The order of the tests guards the pointers: a null link has already given DISABLED, so
    // enabledInSettings is not called on it, and the later branch can use m_controller because a
    // link exists only with a controller.
    if (cause == GPSCommunicationControllerIF::DISABLED || !link->enabledInSettings())
        m_shortHelp = "GPS Disabled!";
    else if (m_controller->getSelectedInput() != QuorDeskController::INPUT_ECU)
        m_shortHelp = "GPS enabled, off while a log is the input";
    else
        m_shortHelp = "GPS enabled, switched off";
}

void TbTbGPS::show()
{
    // The link state outranks the receiver state. With m_commState 0 and m_gpsState still 1 from
    // earlier, the button shows the offline cause and not "GPS Connected!".
    if (m_commState == 0)
        showOffline();
    else if (m_gpsState == 1)
    {
        SetToolBmp(ICON_CONNECTED, true);
        m_shortHelp = "GPS Connected!";
    }
    else if (m_gpsState == 2)
    {
        SetToolBmp(ICON_NO_DATA, true);
        m_shortHelp = "No GPS Data!";
    }
    else if (m_gpsState == 0)
    {
        // A receiver state other than 0, 1 or 2 matches no branch, so the last picture and tip
        // stay.
        SetToolBmp(ICON_NOT_FOUND, true);
        m_shortHelp = "GPS not found!";
    }
    // Called once here for all branches, including showOffline, which only sets the text.
    InitHelpStrings();
}

void TbTbGPS::OnTool(wxCommandEvent&)
{
    // GPS can be switched only while the ECU is the selected input. After a switch-off, further
    // clicks are ignored until the link reports state 0, so an impatient second click does not
    // send another request.
    if (m_offRequested || !m_controller || m_controller->getSelectedInput() != QuorDeskController::INPUT_ECU)
        return;
    const bool online = m_controller->isGPSOnline();
    // Set before the call, because an event handled during it may clear the flag at once. Set
    // afterwards, the flag would stay true with no further event to clear it, and clicks would be
    // ignored. Switching on stores false, so it does not block the next click.
    m_offRequested = online;
    m_controller->setGPSOnline(!online, false);
}

void TbTbGPS::OnToolR(wxCommandEvent&)
{
    QDPreferences::OpenDialog("Communication settings", "GPS Communication");
}
