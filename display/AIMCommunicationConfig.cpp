/*
 * Lets the user choose and try out the serial port for AIM data, then saves the choice or drops
 * it. A test starts a device controller that reports back to this frame through events: a matching
 * packet, a port that cannot be opened, a detector timeout, or else the frame's own timer running
 * out decides which picture is shown. The packet handler is bound only while a controller exists,
 * and stopController undoes both together. A second timer refreshes the port list. Both buttons
 * for leaving and the close box end in closeWindow, which posts the result to the parent and
 * destroys the frame.
 */
#include "display/AIMCommunicationConfig.h"

#include "comm/device/AIMDetector.h"
#include "comm/link/SerialPortHelper.h"
#include "comm/packets/PacketEvents.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/ui/ProgramIcon.h"
#include "display/AIMTestLink.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

// The header declares these ids extern, and it has to be included above: a namespace-scope const
// is otherwise local to its source file and other files could not link to it.
const int idAIMCfgSaveButton = wxNewId();
const int idAIMCfgTestButton = wxNewId();
const int idAIMCfgCloseButton = wxNewId();
const int idAIMCfgTimer = wxNewId();
const int idAIMRefreshPortTimer = wxNewId();

namespace {
// A missing file or a failed load gives an empty 48 x 48 bitmap, so showStatus has a bitmap to set
// for each status. Checking for the file first spares the user the error wxWidgets logs when it
// cannot open one.
wxBitmap statusPicture(const char* file)
{
    wxBitmap bitmap;
    const wxString path = DirHelper::GetPath(DH_GRAPHICS, true) + file;
    if (!wxFileExists(path) || !bitmap.LoadFile(path, wxBITMAP_TYPE_PNG))
        bitmap = wxBitmap(48, 48);
    return bitmap;
}

// The whole text has to be a number: "115200" gives 115200, while "9600 baud" or an empty text
// gives the fallback.
long decimal(const wxString& text, long fallback)
{
    long value = 0;
    return text.ToLong(&value) ? value : fallback;
}
} // namespace

AIMCommunicationConfig::AIMCommunicationConfig(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "AIM Communication settings", wxDefaultPosition, wxSize(450, 220),
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN |
                  wxSTAY_ON_TOP | wxFRAME_FLOAT_ON_PARENT),
      m_parentWindow(parent), m_testTimer(this, idAIMCfgTimer), m_portTimer(this, idAIMRefreshPortTimer)
{
    // Blocks the opener while the settings are open. This class does not enable it again;
    // closeWindow only posts the closing event.
    if (parent)
        parent->Enable(false);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();
    setProgramIcon(this);
    // The order matters: the port list is built with the configured port name, and buildGUI fills
    // the lists from the configuration, the rates and the ports.
    m_portConfig = AIMPortSettings::load();
    // Each rate is turned into a number and back so that its text has the same form as the one
    // buildGUI selects; a read-only list can show only a text it contains.
    for (const wxString& rate : SerialPortHelper::getGPSSerialBaudRates())
        m_baudRates.Add(wxString::Format("%d", static_cast<int>(decimal(rate, 0))));
    getAvailablePorts();
    buildGUI();

    Bind(wxEVT_BUTTON, &AIMCommunicationConfig::OnSave, this, idAIMCfgSaveButton);
    Bind(wxEVT_BUTTON, &AIMCommunicationConfig::OnTest, this, idAIMCfgTestButton);
    Bind(wxEVT_BUTTON, &AIMCommunicationConfig::OnClose, this, idAIMCfgCloseButton);
    Bind(wxEVT_CLOSE_WINDOW, &AIMCommunicationConfig::OnCloseBox, this);
    Bind(wxEVT_TIMER, &AIMCommunicationConfig::OnTimer, this, idAIMCfgTimer);
    Bind(wxEVT_TIMER, &AIMCommunicationConfig::OnPortTimer, this, idAIMRefreshPortTimer);
    Bind(wxEVT_COMMUNICATION, &AIMCommunicationConfig::OnCommEvent, this);
    Bind(wxEVT_AIMDETECTOR, &AIMCommunicationConfig::OnAIMDetectorEvent, this);
    // The first refresh comes after PortRefreshMs; until then the list made above is used.
    m_portTimer.Start(PortRefreshMs);
}

AIMCommunicationConfig::~AIMCommunicationConfig()
{
    // After closeWindow there is little left to do here. This covers a frame destroyed without it,
    // for example together with its parent.
    m_testTimer.Stop();
    m_portTimer.Stop();
    unbindInput();
    m_testController.reset();
}

int AIMCommunicationConfig::sortFunction(const wxString& a, const wxString& b)
{
    // Comparing lengths first puts numbered names in numeric order: "COM9" has four characters and
    // comes before "COM10" with five, where a plain text comparison would turn them round.
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;
    return a.CmpNoCase(b);
}

void AIMCommunicationConfig::getAvailablePorts()
{
    // The configured port name is handed over along with the request for the list, so m_portConfig
    // must be loaded before this is called.
    m_ports = AIMPortSettings::portTexts(m_portConfig.getPortName());
    m_ports.Sort([](const wxString& a, const wxString& b) { return sortFunction(a, b); });
}

void AIMCommunicationConfig::buildGUI()
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "AIM Communication Settings");
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    auto row = [&](const char* label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALL, 3);
        grid->Add(control, 1, wxEXPAND | wxALL, 3);
    };
    const wxString yesNo[] = {"no", "yes"};
    m_enabledCombo = new wxComboBox(this, wxID_ANY, m_portConfig.enabled ? "yes" : "no", wxDefaultPosition,
                                    wxDefaultSize, 2, yesNo, wxCB_DROPDOWN | wxCB_READONLY);
    m_enabledCombo->SetValue(m_portConfig.enabled ? "yes" : "no");
    row("AIM communication enabled:", m_enabledCombo);
    m_portCombo =
        new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, m_ports, wxCB_DROPDOWN);
    // The list holds friendly names while the configuration keeps the port name, so the name is
    // translated before it is looked up. A port that is not listed leaves the box empty, and
    // OnTest refuses an empty box.
    const wxString shown = SerialPortHelper2::GetFriendlyNameByComport(m_portConfig.getPortName());
    if (m_ports.Index(shown, true) != wxNOT_FOUND)
        m_portCombo->SetValue(shown);
    row("COM port:", m_portCombo);
    m_baudCombo = new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, m_baudRates,
                                 wxCB_DROPDOWN | wxCB_READONLY);
    m_baudCombo->SetValue(wxString::Format("%d", static_cast<int>(m_portConfig.getBaudRate())));
    row("Baud rate:", m_baudCombo);
    grid->Add(10, 10);
    box->Add(grid, 0, wxEXPAND | wxALL, 5);

    m_enabledCombo->Bind(wxEVT_COMBOBOX, &AIMCommunicationConfig::OnAIMEnabledCombo, this);
    m_portCombo->Bind(wxEVT_COMBOBOX, &AIMCommunicationConfig::OnComboBox, this);
    m_baudCombo->Bind(wxEVT_COMBOBOX, &AIMCommunicationConfig::OnComboBox, this);

    m_testButton = new wxButton(this, idAIMCfgTestButton, "Test");
    box->Add(m_testButton, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, 3);
    m_iconNoData = statusPicture("noaim.png");
    m_iconData = statusPicture("aimdata.png");
    m_iconUnknown = statusPicture("aimunknown.png");
    m_iconTesting = statusPicture("aimtesting.png");
    m_statusBitmap = new wxStaticBitmap(this, wxID_ANY, m_iconUnknown);
    box->Add(m_statusBitmap, 0, wxALIGN_CENTER | wxALL, 3);
    box->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 3);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The doubled ampersand shows as one; a single one would mark a keyboard shortcut.
    m_saveButton = new wxButton(this, idAIMCfgSaveButton, "Save && Close");
    m_closeButton = new wxButton(this, idAIMCfgCloseButton, "Close w/o save");
    buttons->Add(m_saveButton, 0, wxALIGN_CENTER | wxALL, 3);
    buttons->Add(m_closeButton, 0, wxALIGN_CENTER | wxALL, 3);
    box->Add(buttons, 0, wxEXPAND | wxALL, 5);
    // The casts give the braced list one element type, as the three pointers differ.
    // OnAIMEnabledCombo switches the same three controls later.
    if (!m_portConfig.enabled)
        for (wxWindow* control : {static_cast<wxWindow*>(m_testButton), static_cast<wxWindow*>(m_baudCombo),
                                  static_cast<wxWindow*>(m_portCombo)})
            control->Disable();
    SetSizer(box);
    box->Fit(this);
    box->SetSizeHints(this);
}

void AIMCommunicationConfig::showStatus(Status status)
{
    m_status = status;
    // The pictures are indexed by the status value, so they must stand in the order of the Status
    // enum: STATUS_DATA is 1 and picks m_iconData.
    const wxBitmap* pictures[] = {&m_iconNoData, &m_iconData, &m_iconUnknown, &m_iconTesting};
    m_statusBitmap->SetBitmap(*pictures[status]);
}

void AIMCommunicationConfig::unbindInput()
{
    // The flag keeps Bind and Unbind in pairs, so that calling this twice, as closing and then
    // destroying the frame does, has no effect the second time.
    if (!m_inputBound)
        return;
    Unbind(wxEVT_INPUT, &AIMCommunicationConfig::OnVEZAInput, this);
    m_inputBound = false;
}

void AIMCommunicationConfig::stopController()
{
    // The handler goes first, so packets that arrive while the controller is stopping no longer
    // change the picture or the button.
    unbindInput();
    if (!m_testController)
        return;
    m_testController->stop();
    m_testController.reset();
}

void AIMCommunicationConfig::OnTest(wxCommandEvent& event)
{
    const wxString text = m_portCombo->GetValue();
    // The port box accepts typed text, so only a text that matches a list entry exactly, including
    // case, is tested.
    if (text.empty() || m_ports.Index(text, true) == wxNOT_FOUND)
    {
        AIMTestBoxes::Show("Empty or non-existing port name", "Error", wxOK | wxICON_ERROR, this);
        event.Skip();
        return;
    }
    // The former controller is released before a new one is made, because both may use the same
    // port.
    stopController();
    showStatus(STATUS_TESTING);
    m_testTimer.StartOnce(TestLimitMs);
    m_dataSeen = false;
    m_testButton->Disable();
    m_testButton->SetLabel("Please wait");
    SerialConfig port;
    // The box shows a friendly name; the link needs the port name behind it. The rate falls back
    // to 9600 when no rate is selected.
    port.setPortName(SerialPortHelper2::GetComportByFriendlyName(text));
    port.setBaudRate(decimal(m_baudCombo->GetValue(), 9600));
    // The handler is in place before the controller starts, so the first packet cannot be missed.
    if (!m_inputBound)
    {
        Bind(wxEVT_INPUT, &AIMCommunicationConfig::OnVEZAInput, this);
        m_inputBound = true;
    }
    m_testController = std::make_unique<AIMDeviceController>(AIMPortSettings::linkConfig(port), this);
    m_testController->start();
    event.Skip();
}

void AIMCommunicationConfig::OnVEZAInput(InputEvent& event)
{
    // Only the first packet of type 145 in a test counts. Later ones would repeat the same changes
    // for each packet, and other types do not prove that the wanted data arrives.
    if (event.GetPacket().getType() != 145 || m_dataSeen)
        return;
    showStatus(STATUS_DATA);
    m_dataSeen = true;
    m_testTimer.Stop();
    m_testButton->Enable();
    m_testButton->SetLabel("Test");
}

// Runs when TestLimitMs has passed without a matching packet. The controller stays alive, so a
// late packet can still turn the picture to STATUS_DATA.
void AIMCommunicationConfig::OnTimer(wxTimerEvent&)
{
    m_testButton->Enable();
    m_testButton->SetLabel("Test");
    showStatus(STATUS_NO_DATA);
}

void AIMCommunicationConfig::OnCommEvent(CommunicationEvent& event)
{
    if (event.GetId() != CommunicationEvent::CANNOT_OPEN_PORT)
        return;
    // The limit timer is stopped first, or it would later replace this result with STATUS_NO_DATA.
    // Picture and button are settled before the message box appears.
    m_testTimer.Stop();
    showStatus(STATUS_UNKNOWN);
    m_testButton->Enable();
    m_testButton->SetLabel("Test");
    AIMTestBoxes::Show("Cannot open port", "Error", wxOK | wxICON_ERROR, this);
}

void AIMCommunicationConfig::OnAIMDetectorEvent(AIMDetectorEvent& event)
{
    // Other detector results are ignored here; success is recognised by the packet in OnVEZAInput.
    if (event.GetResult() != "TIMEOUT")
        return;
    m_testTimer.Stop();
    m_testButton->Enable();
    m_testButton->SetLabel("Test");
    showStatus(STATUS_NO_DATA);
    AIMTestBoxes::Show("Can not open port / timeout", "Error", wxOK | wxICON_ERROR, this);
}

void AIMCommunicationConfig::OnComboBox(wxCommandEvent& event)
{
    stopController();
    showStatus(STATUS_UNKNOWN);
    m_testButton->Enable();
    event.Skip();
}

void AIMCommunicationConfig::OnAIMEnabledCombo(wxCommandEvent&)
{
    const bool on = m_enabledCombo->GetValue() == "yes";
    if (!on)
        stopController();
    for (wxWindow* control : {static_cast<wxWindow*>(m_testButton), static_cast<wxWindow*>(m_baudCombo),
                              static_cast<wxWindow*>(m_portCombo)})
        control->Enable(on);
    showStatus(STATUS_UNKNOWN);
}

void AIMCommunicationConfig::OnPortTimer(wxTimerEvent&)
{
    getAvailablePorts();
    // Clearing the list also clears the text of the box, so what the user chose or typed is kept
    // and put back. SetValue raises no wxEVT_COMBOBOX, so a refresh does not reach OnComboBox and
    // stop a test.
    const wxString text = m_portCombo->GetValue();
    Freeze();
    m_portCombo->Clear();
    m_portCombo->Append(m_ports);
    m_portCombo->SetValue(text);
    Thaw();
}

void AIMCommunicationConfig::OnSave(wxCommandEvent&)
{
    m_portConfig.enabled = m_enabledCombo->GetValue() == "yes";
    m_portConfig.setBaudRate(decimal(m_baudCombo->GetValue(), 9600));
    m_portConfig.setPortName(SerialPortHelper2::GetComportByFriendlyName(m_portCombo->GetValue()));
    AIMPortSettings::save(m_portConfig);
    // The result tells the opener what was saved: 1 for enabled, 2 for disabled. Closing without
    // saving gives 0.
    closeWindow(m_portConfig.enabled ? 1 : 2);
}

void AIMCommunicationConfig::OnClose(wxCommandEvent&)
{
    closeWindow(0);
}

void AIMCommunicationConfig::OnCloseBox(wxCloseEvent&)
{
    closeWindow(0);
}

void AIMCommunicationConfig::closeWindow(int result)
{
    // Destroy removes a frame only later, from the event loop, so another close event can still
    // arrive. The flag keeps the opener from being told twice.
    if (m_closing)
        return;
    m_closing = true;
    stopController();
    m_testTimer.Stop();
    m_portTimer.Stop();
    if (m_parentWindow)
    {
        GeneralEvent event(AIM_SETTINGS_CLOSED_EVENT);
        event.SetInt(result);
        // The event is queued as a copy, so the parent handles it after this handler has returned
        // and not in the middle of closing.
        m_parentWindow->GetEventHandler()->AddPendingEvent(event);
    }
    Destroy();
}
