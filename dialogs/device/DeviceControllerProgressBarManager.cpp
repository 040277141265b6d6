/*
 * Turns device-controller and link events into a single progress window that opens, changes its
 * text and closes as a connection proceeds. Both event handlers share m_progressDialog, where null
 * means that no window is open. createProgressDialog, pulse and destroyProgressDialog keep to that
 * rule, so the handlers may call them in any state.
 */
#include "dialogs/device/DeviceControllerProgressBarManager.h"

#include "canvas/bcProgressDialog.h"
#include "comm/device/DeviceControllerEvents.h"
#include "common/DeviceEvents.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/ui/ModalQueue.h"
#include "dialogs/device/DeviceBoxes.h"
#include "firmware/id/ECUInfo.h"

namespace {
const char* const kInitTitle = "QuorDesk init";
}

DeviceControllerProgressBarManager::DeviceControllerProgressBarManager(wxWindow* parent) : m_parent(parent)
{
    // The handlers are bound on this object itself, so events must be sent to it and not to the
    // parent window. The destructor unbinds the same pairs.
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &DeviceControllerProgressBarManager::onDeviceControllerEvent, this);
    Bind(wxEVT_COMMUNICATION, &DeviceControllerProgressBarManager::onCommunicationEvent, this);
}

DeviceControllerProgressBarManager::~DeviceControllerProgressBarManager()
{
    Unbind(wxEVT_QUOR_DEVICE_CONTROLLER, &DeviceControllerProgressBarManager::onDeviceControllerEvent, this);
    Unbind(wxEVT_COMMUNICATION, &DeviceControllerProgressBarManager::onCommunicationEvent, this);
    // An open window would hold the other windows disabled: it goes with the manager.
    destroyProgressDialog();
}

void DeviceControllerProgressBarManager::createProgressDialog(const wxString& title, const wxString& message)
{
    // One window at a time: a new connection's window replaces one still open, which would otherwise keep
    // the program's windows disabled with nobody to close it.
    destroyProgressDialog();
    m_title = title;
    m_message = message;
    // Over a modal window (a firmware wizard waiting for the link) the window only shows the connection:
    // disabling that one as well would drop the close the user gives it meanwhile, and the modal window
    // keeps the others disabled as it is.
    const long modality = ModalQueue::IsBusy() ? 0 : wxPD_APP_MODAL;
    m_progressDialog = new bcProgressDialog(title, message, 5, m_parent, modality | wxPD_AUTO_HIDE, 200);
    m_progressDialog->SetSize(300, 150);
    m_progressDialog->SetFocus();
    m_progressDialog->Centre(wxBOTH);
    // The bar only pulses and shows no fraction done; page counts appear in the message text.
    m_progressDialog->Pulse();
}

void DeviceControllerProgressBarManager::destroyProgressDialog()
{
    if (!m_progressDialog)
        return;
    m_progressDialog->Destroy();
    // Cleared at once, because a window's Destroy may delay the actual deletion and later events
    // must already see that no window is open.
    m_progressDialog = nullptr;
}

// Does nothing without a window, so a progress step that arrives after the window has closed does
// not bring it back.
void DeviceControllerProgressBarManager::pulse(const wxString& message)
{
    if (!m_progressDialog)
        return;
    m_message = message;
    m_progressDialog->Pulse(message);
}

void DeviceControllerProgressBarManager::onDeviceControllerEvent(QuorDeviceControllerEvent& event)
{
    Logger::log(LOG_MESSAGE,
                "DeviceControllerProgressBarManager::onDeviceControllerEvent() - " + event.toString() +
                    wxString::Format(", m_progressDialog: %p", static_cast<void*>(m_progressDialog)));
    const DeviceInfo& info = event.getDeviceInfo();
    switch (event.GetId())
    {
    case QDC_EVENT_STARTED:
        createProgressDialog(kInitTitle, "Searching Device on " + info.m_serialConfig.getPortName() +
                                             " \nIf it takes too long, please check power \nor plug off "
                                             "USB-Serial converter.");
        break;
    case QDC_EVENT_DEVICE_FOUND:
        if (m_progressDialog)
            pulse("Device Found...");
        else
            createProgressDialog(kInitTitle, "Device Found...");
        // In these two modes the window closes at once, even if this very event has just opened
        // it.
        if (info.getDeviceMode() == ECUInfo::MODE_BOOT || info.getDeviceMode() == ECUInfo::MODE_TRIGGER_FRAME)
            destroyProgressDialog();
        break;
    case QDC_EVENT_DEVICE_CHECKING_PASSWORD:
        // If this event arrives first, the window is opened here, and its text is replaced at once
        // by the pulse that follows.
        if (!m_progressDialog)
            createProgressDialog(kInitTitle, "Searching Device...");
        pulse("Checking password protection...");
        break;
    case QDC_EVENT_DEVICE_FIRMWAREINFO_FETCHING:
        pulse("Fetching firmware information...");
        break;
    case QDC_EVENT_DEVICE_PARSING_CONFIG_FILES:
        pulse("Parsing config files...");
        break;
    case QDC_EVENT_DEVICE_FIRMWAREDATA_SYNCING:
        // The count starts at zero: with 12 pages the text reads "Syncing pages: 0 / 12", then
        // "Syncing pages: 1 / 12" once an event reports one page done.
        pulse(wxString::Format("Syncing pages: %d / %d", 0, event.getProgressTotal()));
        break;
    case QDC_EVENT_DEVICE_PAGE_SYNCED:
        pulse(wxString::Format("Syncing pages: %d / %d", event.getProgressDone(), event.getProgressTotal()));
        break;
    case QDC_EVENT_START_RESUMING:
        // A window that is already open keeps its present text.
        if (!m_progressDialog)
            createProgressDialog(kInitTitle, "Resuming...");
        break;
    case QDC_EVENT_LEAVING_BOOT_MODE:
        if (m_progressDialog)
            pulse("Leaving Boot mode...");
        else
            createProgressDialog(kInitTitle, "Leaving Boot mode...");
        break;
    case QDC_EVENT_CANNOT_LEAVE_BOOT_MODE:
        // Closed before the box opens: the box waits for an answer, and the progress window would
        // otherwise stay up behind it for that time.
        destroyProgressDialog();
        DeviceBoxes::Show("Cannot leave Boot mode!", "Warning", wxOK | wxICON_EXCLAMATION, m_parent);
        break;
    // Each of these outcomes, good or bad, ends the wait, so they share one close. Closing twice
    // does no harm, since destroyProgressDialog returns when there is no window.
    case QDC_EVENT_DEVICE_NOT_FOUND:
    case QDC_EVENT_DEVICE_PROTECTED:
    case QDC_EVENT_DEVICE_CONNECTED:
    case QDC_EVENT_DEVICE_DISCONNECTED:
    case QDC_EVENT_DEVICE_RECONNECTED:
    case QDC_EVENT_DEVICE_CANNOT_CONNECT:
    case QDC_EVENT_RESUMED:
        destroyProgressDialog();
        break;
    default:
        break;
    }
}

// Works on the same window as the controller events, so a port that closes or cannot be opened
// also ends a running search display.
void DeviceControllerProgressBarManager::onCommunicationEvent(CommunicationEvent& event)
{
    Logger::logf(LOG_MESSAGE, "event.GetId(): %d", event.GetId());
    switch (event.GetId())
    {
    case CommunicationEvent::CANNOT_OPEN_PORT:
    case CommunicationEvent::PORT_CLOSED:
        destroyProgressDialog();
        break;
    case CommunicationEvent::REMOVE_USB:
        // The error title appears only on a window opened here; one already open keeps its title
        // and changes only its text.
        if (!m_progressDialog)
            createProgressDialog("Communication error!", "Please plug off USB-Serial converter!");
        pulse("Please plug off USB-Serial converter!");
        break;
    default:
        break;
    }
}
