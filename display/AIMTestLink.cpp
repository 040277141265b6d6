/*
 * Runs the AIM test: a strip of buttons passes clicks on, a link object owns the device
 * controller, and a forwarder thins out records before they go to another link. The strip does not
 * start or stop the link itself; it forwards the button event to the window two levels up. The
 * link object creates, starts and drops its controller, and reports a time-out to its handler.
 * Message boxes go through a replaceable function shared by the whole program.
 */
#include "display/AIMTestLink.h"

#include "canvas/bcButton.h"
#include "canvas/bcLabel.h"
#include "comm/link/SerialPortHelper.h"
#include "common/GeneralEvent.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceSettings.h"
#include "data/QuorCommand.h"

#include <wx/dcbuffer.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include <algorithm>

const int idAIMTestStop = wxNewId();
const int idAIMTestStart = wxNewId();
const int idAIMTestComm = wxNewId();

namespace {
constexpr long kButtonStyle = 1029;
constexpr long kLabelStyle = 13;
AIMTestBoxes::Shower& boxShower()
{
    // A function-local static is built on first use, so a shower can be installed at any point of
    // the program's start.
    static AIMTestBoxes::Shower shower;
    return shower;
}
} // namespace

int AIMTestBoxes::Show(const wxString& text, const wxString& caption, long style, wxWindow* parent)
{
    if (boxShower())
        return boxShower()(text, caption, style, parent);
    return wxMessageBox(text, caption, style, parent);
}

AIMTestBoxes::Shower AIMTestBoxes::SetShower(Shower shower)
{
    Shower previous = boxShower();
    boxShower() = std::move(shower);
    // Keep the returned function and pass it back to SetShower() to undo the replacement.
    return previous;
}

// --- the button strip ---

AIMTestButtonPanel::AIMTestButtonPanel(wxWindow* parent, const wxSize& size, bool testEnabled)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_parentWindow(parent), m_testEnabled(testEnabled)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();
    Bind(wxEVT_BUTTON, &AIMTestButtonPanel::onClick, this);
    // The widget host first: the widgets draw into it as they are made.
    CreateBcParent(this);
    m_startButton =
        new bcButton(this, idAIMTestStart, "Start AIM", wxPoint(0, 90), wxSize(80, 25), kButtonStyle);
    m_stopButton =
        new bcButton(this, idAIMTestStop, "Stop AIM", wxPoint(0, 120), wxSize(80, 25), kButtonStyle);
    m_portButton =
        new bcButton(this, idAIMTestComm, "AIM Port", wxPoint(0, 150), wxSize(80, 25), kButtonStyle);
    m_messageLabel = new bcLabel(this, wxID_ANY, "", wxPoint(0, 0), wxSize(540, 80), kLabelStyle, true);
    m_messageLabel->Refresh(true);
    // Has to follow the creation of the label and the three buttons, because it uses them all.
    setTestEnabled(testEnabled);
    Bind(wxEVT_PAINT, &AIMTestButtonPanel::OnPaint, this);
    SetMinSize(wxSize(size.GetWidth() > 0 ? size.GetWidth() : 200, 180));
}

AIMTestButtonPanel::~AIMTestButtonPanel()
{
    Unbind(wxEVT_BUTTON, &AIMTestButtonPanel::onClick, this);
}

void AIMTestButtonPanel::onClick(wxCommandEvent& event)
{
    // The clicks go on to the window the strip's parent sits in (the settings panel); Start and Stop
    // only while the test is enabled.
    const int id = event.GetId();
    const bool known = id == idAIMTestComm || id == idAIMTestStart || id == idAIMTestStop;
    // The strip's direct parent is skipped and the grandparent gets the click.
    wxWindow* target = m_parentWindow ? m_parentWindow->GetParent() : nullptr;
    if (!known || !target)
    {
        event.Skip();
        return;
    }
    // The click ends here without Skip(), so no other handler sees it.
    if (id != idAIMTestComm && !m_startStopBound)
        return;
    // The receiver finds the strip, not the single button, as the event's object; the id still
    // tells the buttons apart.
    event.SetEventObject(this);
    target->GetEventHandler()->ProcessEvent(event);
}

void AIMTestButtonPanel::setTestEnabled(bool enabled)
{
    m_startStopBound = enabled;
    m_messageLabel->SetLabel(
        enabled ? wxString()
                : wxString("AIM Test is not enabled\nClick on the AIM Port button\nto enable it"));
    m_messageLabel->Refresh(true);
    // Must be set before enableButtons(), which reads it to decide whether AIM Port stays usable.
    m_testEnabled = enabled;
    enableButtons(enabled ? 1 : 0);
    Refresh(false);
}

// Mask 1 leaves Start and AIM Port usable, mask 2 only Stop, and mask 0 none, except that AIM Port
// is always on while the test is disabled.
void AIMTestButtonPanel::enableButtons(int mask)
{
    m_startButton->Enable((mask & 1) != 0);
    m_portButton->Enable((mask & 1) != 0);
    m_stopButton->Enable((mask & 2) != 0);
    if (!m_testEnabled)
        m_portButton->Enable(true);
    Refresh(false);
}

void AIMTestButtonPanel::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    PaintWidgets(dc);
}

// --- the link object ---

AIMCommunicationThread::AIMCommunicationThread(const SerialConfig& config, wxEvtHandler* handler)
    : m_config(AIMPortSettings::linkConfig(config)), m_handler(handler),
      m_controller(std::make_unique<AIMDeviceController>(m_config, handler))
{
    Bind(wxEVT_AIMDETECTOR, &AIMCommunicationThread::OnAimDetectEvent, this);
}

AIMCommunicationThread::~AIMCommunicationThread()
{
    Unbind(wxEVT_AIMDETECTOR, &AIMCommunicationThread::OnAimDetectEvent, this);
    if (m_controller && m_running)
        m_controller->stop();
    m_controller.reset();
}

// Only restart() builds a controller from this value. The first controller already exists after
// construction, so the first start() runs with the settings given to the constructor.
void AIMCommunicationThread::setSerialConfig(const SerialConfig& config)
{
    m_config = AIMPortSettings::linkConfig(config);
}

// Starts the controller made by the constructor. After a stop() there is none, and restart()
// builds a new one; while the link runs, restart() returns at once, so a second call changes
// nothing.
void AIMCommunicationThread::start()
{
    if (m_controller && !m_running)
    {
        m_controller->start();
        m_running = true;
    }
    else
        restart();
}

// Does nothing while a controller exists; call stop() first to get a new one with changed
// settings.
void AIMCommunicationThread::restart()
{
    if (m_controller)
        return;
    m_controller = std::make_unique<AIMDeviceController>(m_config, m_handler);
    m_controller->start();
    m_running = true;
}

void AIMCommunicationThread::stop()
{
    if (!m_controller)
        return;
    m_running = false;
    m_controller->stop();
    // Dropping the controller is what lets the next start() build one from the current m_config.
    m_controller.reset();
}

void AIMCommunicationThread::OnAimDetectEvent(AIMDetectorEvent& event)
{
    if (event.GetResult() != "TIMEOUT")
        return;
    stop();
    if (m_handler)
    {
        GeneralEvent timeout(AIM_LINK_TIMEOUT_EVENT);
        timeout.SetString("timeout");
        // Queued rather than handled at once, so the handler gets it from the event loop after the
        // controller is gone.
        m_handler->AddPendingEvent(timeout);
    }
    m_running = false;
}

// --- passing records on ---

bool AIMRecordForwarder::offer(const Record& record, const std::vector<int>& channels)
{
    // An empty list names no channel to hold back: the test passes every record on.
    if (!channels.empty() && std::find(channels.begin(), channels.end(), record[0]) == channels.end())
        return false;
    // The first byte is the channel and the map key: three records of channel 5 before a flush
    // leave one entry, the last.
    m_pending[record[0]] = record;
    return true;
}

// The kept records are forgotten even when the link is null, so old values are not sent once a
// link appears.
void AIMRecordForwarder::flush(CommandRequestBase* link)
{
    if (link)
        for (const auto& entry : m_pending)
            link->request(std::make_unique<RawCommand>(TxData(entry.second.data(), 5)));
    m_pending.clear();
}
