/*
 * Borrows the receiver's serial port for a settings page: the constructor notes whether the
 * program's link runs, takes it offline and loads the stored settings, and Stop() or the
 * destructor brings the link back. Test and Detect put a new controller into m_searchController,
 * and its events return through OnGPSEvent(), which drives status, progress, result and buttons. A
 * find is copied into the port and baud boxes as a change, and Save() turns the texts of the boxes
 * back into m_serialConfig. The old controller has to go before a new one is made and before the
 * link restarts, since they compete for the port.
 */
#include "gps/ui/GPSConfigPanel.h"

#include "comm/link/SerialPortHelper.h"
#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "config/CommunicationConfig.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceSettings.h"
#include "config/DialogFactory.h"
#include "controls/ControlNullEx.h"
#include "controls/ProgressBar.h"
#include "gps/GPSCommunicationController.h"
#include "gps/GPSDetectorClient.h"
#include "gps/ui/GPSLinkHost.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

// The ids are drawn once at static initialisation and shared by all panels; the constructor's
// bindings tell the three buttons apart by them.
const int GPSConfigPanel::idGPSDetectButton = wxWindow::NewControlId();
const int GPSConfigPanel::idGPSTestButton = wxWindow::NewControlId();
const int GPSConfigPanel::idGPSCancelButton = wxWindow::NewControlId();

namespace {
// Passed to the enabled and baud boxes as their text for no value. It has no leading digit, so
// leadingNumber() would read it as 0 and Save() would keep the stored rate.
const char* const kNullText = "NULL";
/// What the port field shows while no port is chosen: a user reads it as the state, not as a value.
const char* const kNoPortText = "(no port chosen)";
const char* const kGroup = "/gps";

// Reads the digits at the start of a text and stops at the first other character: "9600 baud"
// gives 9600. Text that is empty or starts with anything else gives 0, which Save() takes as no
// rate chosen.
long leadingNumber(const wxString& text)
{
    long value = 0;
    for (wxUniChar c : text)
    {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // Stops before a further digit could overflow a 32-bit long: the value multiplied above is
        // at most 10,000,000, so the result stays at or below 100,000,009.
        if (value > 10000000)
            break;
    }
    return value;
}

// Falls back to a stock tick mark when the icon file is missing or cannot be decoded, so a find
// still gets a picture.
wxBitmap satelliteBitmap()
{
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + "icon_sat.png";
    if (wxFileName::FileExists(path))
    {
        wxBitmap bitmap(path, wxBITMAP_TYPE_PNG);
        if (bitmap.IsOk())
            return bitmap;
    }
    return wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_OTHER, wxSize(32, 32));
}
} // namespace

// The default for hosts that do not override it. It is defined here because make_unique needs the
// complete controller class, which the header only declares.
std::unique_ptr<GPSCommunicationController> GPSLinkHost::makeSearch(wxEvtHandler* handler,
                                                                    const wxString& leftOutPort)
{
    return std::make_unique<GPSCommunicationController>(handler, leftOutPort);
}

// Registers a maker that keeps its own copy of `hostOf` and calls it anew for each panel, so a
// host is looked up when the page opens and not at installation.
void GPSConfigPanel::InstallMaker(std::function<std::shared_ptr<GPSLinkHost>(wxObject* controller)> hostOf)
{
    if (!hostOf)
    {
        CommsDialogFactory::SetPanelMaker("GPSCommunicationDialog", nullptr);
        return;
    }
    CommsDialogFactory::SetPanelMaker(
        "GPSCommunicationDialog", [hostOf](wxWindow* parent, wxObject* controller) {
            // The class has two bases; the cast makes the lambda return the page as its
            // QuorConfigPanelBase part.
            return static_cast<QuorConfigPanelBase*>(new GPSConfigPanel(parent, hostOf(controller)));
        });
}

// Members are filled before buildGUI(), which reads m_serialConfig, m_ecuPortName and
// m_baudChoices to fill the boxes. Without a host the page still works: no link is stopped or
// restarted, and the searches use a controller made here.
GPSConfigPanel::GPSConfigPanel(wxWindow* parent, std::shared_ptr<GPSLinkHost> host)
    : QuorConfigPanelBase(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_host(std::move(host))
{
    if (m_host)
    {
        // Asked before the link is taken down: afterwards the answer would no longer tell Stop()
        // that there was a running link to bring back.
        m_linkWasRunning = m_host->isGPSRunning();
        m_host->setGPSOnline(false);
    }
    // Without a configuration m_serialConfig keeps its initial values and no ECU port is left out;
    // Save() asks for the configuration again.
    if (ConfigBase* settings = ConfigHelper2::getConfig(0))
    {
        SerialConfigMgr(settings, kGroup).getConfig(kGroup, m_serialConfig);
        CommunicationConfig communication;
        ConfigMgrCommunication(settings).load(&communication);
        // The ECU occupies a serial port only in this mode. In other modes m_ecuPortName stays
        // empty, and nothing is taken out of the port list or the search.
        if (communication.mode == "SERIAL")
            m_ecuPortName = communication.port;
    }
    m_baudChoices = SerialPortHelper::getGPSSerialBaudRates();
    m_satBitmap = satelliteBitmap();
    buildGUI();

    Bind(wxEVT_BUTTON, &GPSConfigPanel::OnDetect, this, idGPSDetectButton);
    Bind(wxEVT_BUTTON, &GPSConfigPanel::OnTest, this, idGPSTestButton);
    Bind(wxEVT_BUTTON, &GPSConfigPanel::OnCancelButton, this, idGPSCancelButton);
    Bind(wxEVT_GPS_COMMEVT, &GPSConfigPanel::OnGPSEvent, this);
    // Bound after buildGUI(), so a change event handled while the boxes receive their stored
    // values does not reach OnChange() and count as the user's edit.
    Bind(EditorValueChangedEvent, &GPSConfigPanel::OnChange, this);
}

GPSConfigPanel::~GPSConfigPanel()
{
    // The controller goes first, so that a running test or search has let go of its port before
    // Stop() starts the link on it.
    m_searchController.reset();
    Stop();
}

// Comparing lengths first puts numbered ports in numeric order: "COM9" with 4 characters comes
// before "COM10" with 5, where a plain text comparison would reverse them. Returns a negative,
// zero or positive number like a C comparison.
int GPSConfigPanel::sortFunction(const wxString& first, const wxString& second)
{
    if (first.length() != second.length())
        return first.length() < second.length() ? -1 : 1;
    return first.CmpNoCase(second);
}

double GPSConfigPanel::toDegrees(int nmeaValue)
{
    const double d = nmeaValue / 1000000.0;
    const double whole = std::floor(d);
    return whole + (d - whole) * 100.0 / 60.0;
}

// Builds the controls from the loaded settings. The port list is completed first, because both the
// box's entries and its start value depend on it.
void GPSConfigPanel::buildGUI()
{
    wxArrayString ports = SerialPortHelper2::GetCOMPortNames(true);
    if (!m_ecuPortName.empty())
    {
        // The list holds friendly names, so the ECU's port name is translated before it is looked
        // up. Removing it keeps the user from choosing the port the ECU uses.
        const int ecu = ports.Index(SerialPortHelper2::GetFriendlyNameByComport(m_ecuPortName), true);
        if (ecu != wxNOT_FOUND)
            ports.RemoveAt(ecu);
    }
    std::sort(ports.begin(), ports.end(),
              [](const wxString& a, const wxString& b) { return sortFunction(a, b) < 0; });
    const wxString storedPort = SerialPortHelper2::GetFriendlyNameByComport(m_serialConfig.getPortName());
    // A stored port that is not in the list, such as an unplugged adapter or the ECU's port,
    // leaves the box empty. The stored name remains in m_serialConfig, and Save() keeps it unless
    // a port is chosen.
    const wxString startPort = ports.Index(storedPort, true) != wxNOT_FOUND ? storedPort : wxString();

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "GPS Settings");
    wxWindow* inBox = box->GetStaticBox();
    column->Add(box, 0, wxEXPAND | wxALL, 5);

    wxArrayString noYes;
    noYes.Add("no");
    noYes.Add("yes");
    m_enabledBox = new wxComboBoxNullEx(inBox, wxID_ANY, wxString(), kNullText, wxDefaultPosition,
                                        wxDefaultSize, noYes, wxCB_READONLY);
    m_enabledBox->SetSelection(m_serialConfig.enabled ? 1 : 0);
    m_enabledBox->SetStyleEx();
    // Unlike the other two boxes this one is made without wxCB_READONLY, so its text need not come
    // from the list; OnTest() and Save() translate whatever it holds.
    m_portBox = new wxComboBoxNullEx(inBox, wxID_ANY, wxString(), kNoPortText, wxDefaultPosition,
                                     wxDefaultSize, ports, 0);
    m_portBox->ChangeValueEx(startPort, false);
    m_baudBox = new wxComboBoxNullEx(inBox, wxID_ANY, wxString(), kNullText, wxDefaultPosition, wxDefaultSize,
                                     m_baudChoices, wxCB_READONLY);
    // A stored rate that the list does not offer selects nothing; Save() then keeps that rate
    // instead of replacing it.
    const int rate = m_baudChoices.Index(m_serialConfig.getBaudRateStr());
    if (rate != wxNOT_FOUND)
        m_baudBox->SetSelection(rate);
    m_baudBox->SetStyleEx();
    m_testButton = new wxButton(inBox, idGPSTestButton, "Test");

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    auto label = [&](const char* text) {
        grid->Add(new wxStaticText(inBox, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    };
    label("GPS enabled:");
    grid->Add(m_enabledBox, 0, wxEXPAND | wxALL, 3);
    label("COM port:");
    grid->Add(m_portBox, 0, wxEXPAND | wxALL, 3);
    label("Baud rate:");
    grid->Add(m_baudBox, 0, wxEXPAND | wxALL, 3);
    // An empty cell under the labels, which moves the Test button into the second column below the
    // boxes.
    grid->Add(10, 10);
    grid->Add(m_testButton, 0, wxALL, 3);
    box->Add(grid, 5, wxEXPAND | wxALL, 5);

    m_statusText = new wxStaticText(inBox, wxID_ANY, "Click on Detect to search for GPS");
    m_progressBar = new ProgressBar(inBox, wxID_ANY, wxDefaultPosition, wxSize(220, 20), wxSUNKEN_BORDER);
    m_progressBar->SetProgressStyle(ProgressBar::PBSTYLE_SHOW_VALUE);
    m_progressBar->SetValueFormat("%.1f %%");
    m_progressBar->SetValueLimits(0, 100, 1);
    m_progressBar->Update(0, false);
    m_detectButton = new wxButton(inBox, idGPSDetectButton, "Detect");
    m_satPicture = new wxStaticBitmap(inBox, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxSize(32, 32));
    m_resultText = new wxTextCtrl(inBox, wxID_ANY, wxString(), wxDefaultPosition, wxSize(100, 70),
                                  wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH | wxBORDER_NONE);
    m_resultText->SetMinSize(wxSize(100, 70));
    m_resultText->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    m_cancelButton = new wxButton(inBox, idGPSCancelButton, "Cancel");
    m_cancelButton->Disable();

    auto* search = new wxBoxSizer(wxVERTICAL);
    search->Add(m_statusText, 0, wxALL, 5);
    search->Add(new wxStaticLine(inBox), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    search->Add(m_progressBar, 0, wxEXPAND | wxALL, 5);
    search->Add(m_detectButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    auto* result = new wxBoxSizer(wxHORIZONTAL);
    result->Add(m_satPicture, 0, wxALL, 5);
    result->Add(m_resultText, 1, wxEXPAND | wxALL, 5);
    search->Add(result, 1, wxEXPAND | wxALL, 5);
    auto* cancel = new wxBoxSizer(wxHORIZONTAL);
    cancel->Add(m_cancelButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    search->Add(cancel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    box->Add(search, 0, wxEXPAND | wxALL, 5);

    SetSizer(column);
    column->SetSizeHints(this);
    // Done last because enableSettings() touches buttons created throughout this method.
    if (!m_serialConfig.enabled)
        enableSettings(false);
    m_enabledBox->Bind(wxEVT_COMBOBOX, &GPSConfigPanel::OnGPSEnabledCombo, this);
}

// Follows the enabled box: with the link switched off there is nothing to choose, test or detect.
// The Cancel button is left out, as it belongs to enableButtons().
void GPSConfigPanel::enableSettings(bool on)
{
    for (wxWindow* window : {static_cast<wxWindow*>(m_testButton), static_cast<wxWindow*>(m_baudBox),
                             static_cast<wxWindow*>(m_portBox), static_cast<wxWindow*>(m_detectButton)})
        window->Enable(on);
}

// Switches between idle and searching. The enabled box is locked during a search too, because
// changing it would run enableSettings() and could release Test and Detect while a controller is
// at work.
void GPSConfigPanel::enableButtons(bool idle)
{
    m_testButton->Enable(idle);
    m_detectButton->Enable(idle);
    m_enabledBox->Enable(idle);
    m_cancelButton->Enable(!idle);
}

void GPSConfigPanel::OnGPSEnabledCombo(wxCommandEvent& event)
{
    enableSettings(m_enabledBox->GetValue() == "yes");
    event.Skip();
}

// Passes the change on to SetControl() and then skips the event, so that handlers further up still
// receive it.
void GPSConfigPanel::OnChange(wxCommandEvent& event)
{
    SetControl(event);
    event.Skip();
}

// Tests the port and rate now in the boxes, saved or not. The outcome arrives later in
// OnGPSEvent() with `test` set.
void GPSConfigPanel::OnTest(wxCommandEvent&)
{
    const wxString port = SerialPortHelper2::GetComportByFriendlyName(m_portBox->GetValue());
    const int baud = static_cast<int>(leadingNumber(m_baudBox->GetValue()));
    m_resultText->Clear();
    m_satPicture->SetBitmap(wxNullBitmap);
    m_statusText->SetLabel("Testing port " + port + ", baudrate = " + m_baudBox->GetValue());
    // Dropped before the next controller is built. Assignment alone would create the new one while
    // the old one still exists and may hold the port.
    m_searchController.reset();
    enableButtons(false);
    m_searchController = m_host ? m_host->makeSearch(this, wxString())
                                : std::make_unique<GPSCommunicationController>(this, wxString());
    m_searchController->testGPSPort(port, baud);
}

// Works like OnTest(), but names the ECU's port as the one to leave out and starts from an empty
// progress bar.
void GPSConfigPanel::OnDetect(wxCommandEvent&)
{
    m_progressBar->Update(0, false);
    m_resultText->Clear();
    m_satPicture->SetBitmap(wxNullBitmap);
    m_searchController.reset();
    enableButtons(false);
    m_searchController = m_host ? m_host->makeSearch(this, m_ecuPortName)
                                : std::make_unique<GPSCommunicationController>(this, m_ecuPortName);
    m_searchController->detectGPS();
}

void GPSConfigPanel::OnCancelButton(wxCommandEvent&)
{
    if (!m_searchController)
        return;
    // This is a request: the controller stays in place and the buttons stay locked until its
    // closing event reaches endSearch().
    m_searchController->Abort();
    m_resultText->SetValue("Waiting for abort...");
}

void GPSConfigPanel::showProgress(const GPSCommunicationEvent& event)
{
    const double percent = event.progress.IsNull() ? 0.0 : event.progress.GetDouble();
    m_progressBar->Update(percent, true);
}

// Common end of a search without a find: last progress value, no satellite picture, buttons back
// to idle.
void GPSConfigPanel::endSearch(const GPSCommunicationEvent& event)
{
    showProgress(event);
    m_satPicture->SetBitmap(wxNullBitmap);
    enableButtons(true);
    // The controller that posted the event is gone after this; its worker stopped before it reported.
    m_searchController.reset();
}

// Shows a find from a test or a search and carries it into the boxes, so that Save() stores it
// without further input.
void GPSConfigPanel::showFind(const GPSCommunicationEvent& event)
{
    const wxString rate = wxString::Format("%d", event.baudRate);
    m_statusText->SetLabel("GPS found on " + event.portName + ", baudrate = " + rate);
    const gpsdata& fix = event.fix;
    // From three satellites on the position is shown; with fewer the receiver counts as found, but
    // its coordinates are withheld.
    if (fix.noofsatellite > 2)
        m_resultText->SetValue(wxString::Format("GPS found.\n%c %.5f, %c %.5f", fix.latitudeindicator,
                                                toDegrees(fix.latitude), fix.longnitudeindicator,
                                                toDegrees(fix.longnitude)));
    else
        m_resultText->SetValue("GPS found, but to few satellites in view");
    // What was found is what the user wants stored: both boxes count as changed.
    m_portBox->ChangeValueEx(SerialPortHelper2::GetFriendlyNameByComport(event.portName), true);
    m_portBox->markDirty();
    m_baudBox->ChangeValueEx(rate, true);
    m_baudBox->markDirty();
    m_satPicture->SetBitmap(m_satBitmap);
    showProgress(event);
    enableButtons(true);
    // Comes last, after everything has been read from the event; from here on isSearching()
    // answers false.
    m_searchController.reset();
}

// Handles two kinds of event. The three search states named here are about the run as a whole and
// are dealt with by the inner switch; anything else is the outcome for one port and rate and is
// judged by its code, for a test as well as for a search.
void GPSConfigPanel::OnGPSEvent(GPSCommunicationEvent& event)
{
    const bool searchEvent = event.search && (event.searchState == GPSCommunicationEvent::TRYING ||
                                              event.searchState == GPSCommunicationEvent::FINISHED ||
                                              event.searchState == GPSCommunicationEvent::STOPPED);
    if (searchEvent)
    {
        switch (event.searchState)
        {
        case GPSCommunicationEvent::TRYING:
            m_statusText->SetLabel("Try to connect on port " + event.portName +
                                   wxString::Format(" with baudrate %d", event.baudRate));
            return;
        case GPSCommunicationEvent::FINISHED:
            m_statusText->SetLabel("Search finished");
            m_resultText->SetValue("GPS not found");
            break;
        default:
            // A search stopped with this code had no port to try, so it is reported differently
            // from one the user aborted.
            if (event.code == GPSCommunicationEvent::PORT_UNKNOWN)
            {
                m_statusText->SetLabel("No serial port found");
                m_resultText->Clear();
            }
            else
            {
                m_statusText->SetLabel("Search aborted");
                m_resultText->SetValue("GPS not found");
            }
            break;
        }
        endSearch(event);
        return;
    }

    const bool test = event.test;
    switch (event.code)
    {
    case GPSCommunicationEvent::PORT_UNKNOWN:
    case GPSCommunicationEvent::RATE_UNKNOWN:
        m_statusText->SetLabel("Portname and/or is invalid: " + event.portName +
                               wxString::Format(", %d", event.baudRate));
        showProgress(event);
        break;
    case GPSCommunicationEvent::PORT_FAILED:
        m_statusText->SetLabel("Can not open port " + event.portName);
        showProgress(event);
        break;
    case GPSCommunicationEvent::NO_DATA:
        m_statusText->SetLabel("No valid GPS data found on port " + event.portName +
                               wxString::Format(" (baudrate = %d)", event.baudRate));
        m_resultText->Clear();
        showProgress(event);
        m_satPicture->SetBitmap(wxNullBitmap);
        break;
    case GPSCommunicationEvent::FOUND:
        showFind(event);
        break;
    default:
        break;
    }
    // A test covers one port at one rate, so its event ends it. A search that meets a port it
    // cannot open or that sends no data goes on with the next, and its buttons remain locked.
    if (test)
        enableButtons(true);
}

// False means that nothing was written, either because nothing was changed or because writing
// failed; the status line and the log tell of a failure.
bool GPSConfigPanel::Save()
{
    if (!IsModified())
        return false;
    m_serialConfig.enabled = m_enabledBox->GetValue() == "yes";
    wxString kept;
    const long baud = leadingNumber(m_baudBox->GetValue());
    // No readable rate, so the stored one is kept and noted for the message below. The other
    // settings are still written.
    if (baud > 0)
        m_serialConfig.setBaudRate(baud);
    else
        kept += wxString::Format("baud rate %ld", m_serialConfig.getBaudRate());
    const wxString text = m_portBox->GetValue();
    const wxString port = SerialPortHelper2::GetComportByFriendlyName(text);
    // The placeholder is compared as well, because the box may return it as its text and it must
    // not be stored as a port name. With neither value chosen the note reads, for example, "baud
    // rate 4800 and port COM4".
    if (!port.empty() && text != kNoPortText)
        m_serialConfig.setPortName(port);
    else
        kept += (kept.empty() ? "port " : " and port ") + m_serialConfig.getPortName();
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    // Saving the settings after the boxes were copied into m_serialConfig means that a failed
    // write leaves the new values in memory, where a later Save() can try again while the page
    // counts as modified.
    if (!settings || !SerialConfigMgr(settings, kGroup).save(&m_serialConfig))
    {
        m_statusText->SetLabel("The GPS settings could not be written");
        Logger::log(LOG_ERROR, "GPSConfigPanel::Save() the GPS settings could not be written");
        return false;
    }
    if (!kept.empty())
    {
        m_statusText->SetLabel("Nothing chosen: the stored " + kept + " is kept");
        Logger::log(LOG_WARNING, "GPSConfigPanel::Save() nothing chosen: the stored " + kept + " is kept");
    }
    return true;
}

// Can be called from outside and again from the destructor; m_stopped makes the second call do
// nothing.
void GPSConfigPanel::Stop()
{
    if (m_stopped)
        return;
    // Leaves without setting m_stopped, so a call after a later change can still start the link.
    if (!IsModified() && !m_linkWasRunning)
        return;
    // Set before the host is called, so a repeated call during the start returns at once.
    m_stopped = true;
    if (m_host)
        m_host->setGPSOnline(true);
}
