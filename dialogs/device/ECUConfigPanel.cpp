/*
 * Shows the stored communication settings in controls, writes them back, and searches for the ECU
 * over serial or TCP. A search first takes the host's links offline, then starts a scanner whose
 * reports come back as events; their handlers end the scanner, tell the user, unlock the controls
 * and, on success, store the settings. The scanner pointers double as the sign that a scan is
 * live, so reports arriving after a reset are dropped. m_linkStopped remembers that the links were
 * taken down, and Stop uses it to ask the host for a restart. The dialog at the end wraps the
 * panel in a scrolling window and calls Save and Stop from its buttons.
 */
#include "dialogs/device/ECUConfigPanel.h"

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/Megatune.h"
#include "comm/device/SerialPortScanner.h"
#include "comm/link/SFile.h"
#include "comm/link/SerialPortHelper.h"
#include "comm/link/TcpPortScanner.h"
#include "comm/link/WiFlyDetect.h"
#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "common/ui/HelpUtil.h"
#include "common/ui/WindowPlace.h"
#include "config/ConfigHelper2.h"
#include "config/OperationLogger.h"
#include "controls/ControlNullEx.h"
#include "controls/ProgressBar.h"
#include "dialogs/device/DeviceBoxes.h"
#include "dialogs/device/ECULinkHost.h"
#include "firmware/id/ECUInfo.h"
#include "firstwindows/WiflyDetectDialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {
const char* const kNullText = "NULL";
// The one operation name for all three searches: the full serial scan, the single-port check and
// the TCP check.
const char* const kScanOperation = "scan_comport";

/// A picture of the icons folder, or the art provider's stand-in when the file is not installed.
wxBitmap panelIcon(const wxString& name, const wxArtID& fallback, const wxSize& size)
{
    // A file that exists but does not load also falls back to the stock picture. `size` applies to
    // the stock picture alone; a file keeps its own dimensions.
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + name;
    if (wxFileName::FileExists(path))
    {
        wxBitmap bitmap(path, wxBITMAP_TYPE_PNG);
        if (bitmap.IsOk())
            return bitmap;
    }
    return wxArtProvider::GetBitmap(fallback, wxART_OTHER, size);
}

// The order makes the selected index equal to the stored flag, 0 for no and 1 for yes. The loading
// and saving code relies on this, so the entries must not be swapped or sorted.
wxArrayString noYes()
{
    wxArrayString choices;
    choices.Add("no");
    choices.Add("yes");
    return choices;
}

wxComboBoxNullEx* readOnlyList(wxWindow* parent, int id, const wxArrayString& choices, int selection)
{
    auto* list = new wxComboBoxNullEx(parent, id, wxString(), kNullText, wxDefaultPosition, wxDefaultSize,
                                      choices, wxCB_READONLY);
    // An index outside the list, such as the wxNOT_FOUND of a failed lookup, leaves nothing
    // selected; buildGUI tests for that with the fallback time.
    if (selection >= 0 && selection < int(choices.size()))
        list->SetSelection(selection);
    list->SetStyleEx();
    return list;
}

/// An editable or read-only list of the four rates showing `rate`.
wxComboBoxNullEx* rateList(wxWindow* parent, int id, int rate, bool editable)
{
    const wxArrayString rates = SerialPortHelper::getSerialBaudrates(true);
    auto* list = new wxComboBoxNullEx(parent, id, wxString(), kNullText, wxDefaultPosition, wxDefaultSize,
                                      rates, editable ? long(wxTE_PROCESS_ENTER) : long(wxCB_READONLY));
    // The list holds texts, so the rate is written in plain decimal before the lookup. An editable
    // list can also show a rate that is not among its entries.
    const int index = rates.Index(wxString::Format("%d", rate));
    if (index != wxNOT_FOUND)
        list->SetSelection(index);
    else if (editable)
        list->ChangeValueEx(wxString::Format("%d", rate), false);
    list->SetStyleEx();
    return list;
}

wxTextCtrlNullEx* numberText(wxWindow* parent, int id, long value)
{
    return new wxTextCtrlNullEx(parent, id, wxString::Format("%ld", value), kNullText);
}

wxStaticText* boldLabel(wxWindow* parent, const wxString& text, bool red)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    wxFont font = label->GetFont();
    font.MakeBold();
    label->SetFont(font);
    if (red)
        label->SetForegroundColour(*wxRED);
    return label;
}

wxStaticBitmap* infoIcon(wxWindow* parent, const wxString& tip)
{
    auto* icon =
        new wxStaticBitmap(parent, wxID_ANY, panelIcon("ul-info-m.png", wxART_INFORMATION, {16, 16}));
    icon->SetToolTip(tip);
    return icon;
}

/// Why a serial port cannot be opened here: the device is missing or the user may not open it.
wxString portAccessHint()
{
    // Begins with two line breaks because callers append it straight to their own message.
    return "\n\nSerial ports can be opened only by members of the group \"dialout\".";
}
} // namespace

ECUConfigPanel::ECUConfigPanel(wxWindow* parent, std::shared_ptr<ECULinkHost> host, bool inDialog)
    : m_inDialog(inDialog), m_operationLog(std::make_unique<OperationLogger>()), m_timer(this, ID_TIMER),
      m_host(std::move(host))
{
    Create(parent, wxID_ANY);
    // Starting before buildGUI works because ticks are delivered by the event loop, which does not
    // run until this constructor has returned; by then the labels that OnTimerEvent writes to
    // exist.
    m_timer.Start(200);
    buildGUI();
    Bind(wxEVT_COMBOBOX, &ECUConfigPanel::OnEnableComm, this, ID_ENABLED);
    Bind(wxEVT_COMBOBOX, &ECUConfigPanel::OnCommChooser, this, ID_MODE);
    Bind(wxEVT_COMBOBOX, &ECUConfigPanel::OnDisableBaudrateChange, this, ID_FIXED_RATE);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &ECUConfigPanel::OnCommPageChanged, this, ID_NOTEBOOK);
    // Picking a port from the list and typing one followed by Enter both start the check of that
    // single port.
    Bind(wxEVT_COMBOBOX, &ECUConfigPanel::OnCOMChange, this, ID_PORT);
    Bind(wxEVT_TEXT_ENTER, &ECUConfigPanel::OnCOMChange, this, ID_PORT);
    // Bound without an id: presses from the notebook pages travel up to the panel as command
    // events, and OnButton passes on those it does not know.
    Bind(wxEVT_BUTTON, &ECUConfigPanel::OnButton, this);
    Bind(wxEVT_TIMER, &ECUConfigPanel::OnTimerEvent, this, ID_TIMER);
    Bind(wxEVT_GENERAL, &ECUConfigPanel::OnGeneralEvent, this);
    Bind(wxEVT_SERIAL_PORT_SCANNER, &ECUConfigPanel::OnScannerEvent, this);
    Bind(EditorValueChangedEvent, &ECUConfigPanel::OnChange, this);
}

ECUConfigPanel::~ECUConfigPanel()
{
    m_timer.Stop();
    // Stop reads m_enabled. The child controls are destroyed later, by the base class's
    // destructor, so they still exist here.
    Stop();
}

void ECUConfigPanel::buildGUI()
{
    CommunicationConfig record;
    ConfigMgrCommunication(ConfigHelper2::getConfig(0)).load(&record);
    // Any stored mode other than exactly "SERIAL" opens as TCP.
    const bool serial = record.mode == "SERIAL";

    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* commBox = new wxStaticBoxSizer(wxVERTICAL, this, "Communication");
    {
        wxFont font = commBox->GetStaticBox()->GetFont();
        font.MakeBold();
        commBox->GetStaticBox()->SetFont(font);
    }
    wxWindow* box = commBox->GetStaticBox();
    auto* grid = new wxFlexGridSizer(3, 4, 4);
    grid->AddGrowableCol(1);
    // The grid has three columns, so a row without an extra control needs a filler; otherwise the
    // next label would slide into the third column and shift all rows after it.
    auto addRow = [&](wxWindow* label, wxWindow* control, wxWindow* extra) {
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
        grid->Add(control, 1, wxEXPAND);
        if (extra)
            grid->Add(extra, 0, wxALIGN_CENTER_VERTICAL);
        else
            grid->AddSpacer(0);
    };
    m_enabled = readOnlyList(box, ID_ENABLED, noYes(), record.comm_enabled != 0 ? 1 : 0);
    addRow(new wxStaticText(box, wxID_ANY, "Enabled: "), m_enabled, nullptr);
    wxArrayString modes;
    modes.Add("Serial connection is used");
    modes.Add("TCP connection is used");
    // Index 0 is serial and 1 is TCP, the same order as the notebook pages added below. The
    // handlers copy the index from one to the other, so both orders must stay equal.
    m_mode = readOnlyList(box, ID_MODE, modes, serial ? 0 : 1);
    addRow(new wxStaticText(box, wxID_ANY, "Mode: "), m_mode, nullptr);
    m_rtDelay = numberText(box, ID_RTDELAY, record.rtDelay);
    auto* delayRow = new wxBoxSizer(wxHORIZONTAL);
    delayRow->Add(new wxStaticText(box, wxID_ANY, " ms"), 0, wxALIGN_CENTER_VERTICAL);
    delayRow->Add(infoIcon(box, "Set delay between to realtime packets. Use 0 to disable this feature"), 0,
                  wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    grid->Add(new wxStaticText(box, wxID_ANY, "Realtime delay: "), 0,
              wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    grid->Add(m_rtDelay, 1, wxEXPAND);
    grid->Add(delayRow, 0, wxALIGN_CENTER_VERTICAL);
    m_aim = readOnlyList(box, ID_AIM, noYes(), record.forceAIM != 0 ? 1 : 0);
    addRow(boldLabel(box, "Enable AIM mode", true), m_aim,
           infoIcon(box, "If this option is enabled, AIM communication\nwill be used, if incoming AIM is "
                         "detected"));
    // The Modbus consoles need the link in Modbus mode; without this row nothing could switch it on.
    m_modbus = readOnlyList(box, ID_MODBUS, noYes(), record.modbusEnabled ? 1 : 0);
    addRow(boldLabel(box, "Enable Modbus mode", true), m_modbus,
           infoIcon(box, "If this option is enabled, the link talks Modbus to the device on the port\n"
                         "instead of searching for the ECU (the Modbus consoles of the Dev menu need it)"));
    wxArrayString fallbacks;
    for (const char* seconds : {"0", "5", "10", "30", "60", "120"})
        fallbacks.Add(seconds);
    m_fallback = readOnlyList(box, wxID_ANY, fallbacks,
                              fallbacks.Index(wxString::Format("%d", record.aimfallbacktime)));
    // A stored time that is not in the list, such as 45, found no index above and left the list
    // without a selection. Its number is put in as text instead of being replaced by a listed one.
    if (m_fallback->GetSelection() == wxNOT_FOUND)
        m_fallback->ChangeValueEx(wxString::Format("%d", record.aimfallbacktime), false);
    m_fallback->SetStyleEx();
    auto* fallbackRow = new wxBoxSizer(wxHORIZONTAL);
    fallbackRow->Add(new wxStaticText(box, wxID_ANY, " seconds"), 0, wxALIGN_CENTER_VERTICAL);
    fallbackRow->Add(infoIcon(box,
                              "Switch to MegaTune mode after this interval\nif no incoming AIM was found. "
                              "Use 0 to disable this feature"),
                     0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    grid->Add(boldLabel(box, "Fallback time", true), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    grid->Add(m_fallback, 1, wxEXPAND);
    grid->Add(fallbackRow, 0, wxALIGN_CENTER_VERTICAL);
    commBox->Add(grid, 0, wxEXPAND | wxALL, 5);

    m_notebook = new wxNotebook(box, ID_NOTEBOOK);
    auto* images = new wxImageList(16, 16);
    images->Add(panelIcon("serial-16.png", wxART_HARDDISK, {16, 16}));
    images->Add(panelIcon("network-16-b.png", wxART_GO_HOME, {16, 16}));
    // AssignImageList hands the list over to the notebook, which deletes it. The numbers 0 and 1
    // given to AddPage refer to the order in which the images were added.
    m_notebook->AssignImageList(images);
    wxWindow* serialPage = createSerialPanel(m_notebook, record);
    wxWindow* tcpPage = createTCPPanel(m_notebook, record);
    m_notebook->AddPage(serialPage, "Serial", false, 0);
    m_notebook->AddPage(tcpPage, "TCP", false, 1);
    commBox->Add(m_notebook, 1, wxEXPAND | wxALL, 5);
    main->Add(commBox, 1, wxEXPAND | wxALL, 5);

    auto* detectBox = new wxStaticBoxSizer(wxVERTICAL, this, "Detect ECU && data flow");
    {
        wxFont font = detectBox->GetStaticBox()->GetFont();
        font.MakeBold();
        detectBox->GetStaticBox()->SetFont(font);
    }
    createDetectPage(detectBox);
    main->Add(detectBox, 0, wxEXPAND | wxALL, 5);
    SetSizer(main);
    main->Fit(this);
    // ChangeSelection, unlike SetSelection, sends no page event, so opening the panel on the
    // stored mode does not look like a user's change.
    m_notebook->ChangeSelection(serial ? 0 : 1);
    // Has to follow the building of both pages and the detection box, because it reaches just the
    // windows that exist at this moment.
    connectKeyDownEvent(this);
    if (record.comm_enabled == 0)
        enableGUI(false);
    // Reads the selected page, so it comes after ChangeSelection.
    setDetectText();
}

wxWindow* ECUConfigPanel::createSerialPanel(wxWindow* parent, const CommunicationConfig& record)
{
    auto* page = new wxPanel(parent, wxID_ANY);
    auto* rows = new wxFlexGridSizer(2, 4, 6);
    rows->AddGrowableCol(1);
    auto addRow = [&](wxWindow* label, wxWindow* control) {
        rows->Add(label, 0, wxLEFT | wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 10);
        rows->Add(control, 1, wxEXPAND);
    };

    // A stored Windows name ("COM2", the record's default) names nothing here: the first port listed is
    // proposed instead, and a port the system does not list (a pty, a port unplugged) keeps its place.
    const bool windowsName = SerialPortHelper2::isWindowsPortName(record.port);
    // The stored port goes along with the request only when it is not a Windows name, so "COM2"
    // does not turn up as an entry of its own.
    wxArrayString ports = windowsName ? SerialPortHelper2::GetCOMPortNames(true)
                                      : SerialPortHelper2::GetCOMPortNames(true, record.port);
    wxString shown;
    if (!windowsName)
        for (const wxString& text : ports)
            if (SerialPortHelper2::GetComportByFriendlyName(text) == record.port)
                shown = text;
    // No match for the stored port: the first listed port is shown. With no ports listed, a
    // Windows name gives an empty field and any other name is shown as stored.
    if (shown.empty())
        shown = !ports.empty() ? ports[0] : windowsName ? wxString() : record.port;
    m_port = new wxComboBoxNullEx(page, ID_PORT, wxString(), kNullText, wxDefaultPosition, wxDefaultSize,
                                  ports, wxTE_PROCESS_ENTER);
    m_port->ChangeValueEx(shown, false);
    addRow(new wxStaticText(page, wxID_ANY, "Port:"), m_port);

    // Read once while the page is built, and blank without a host.
    auto* current = new wxTextCtrl(page, wxID_ANY, m_host ? m_host->currentBaudRate() : wxString());
    current->Disable();
    addRow(new wxStaticText(page, wxID_ANY, "Current baudrate:"), current);
    m_fixedRate = readOnlyList(page, ID_FIXED_RATE, noYes(), record.useFixedBaudrate ? 1 : 0);
    addRow(new wxStaticText(page, wxID_ANY, "Disable baudratechange (for BlueTooth): "), m_fixedRate);
    m_preferredRate = rateList(page, ID_PREFERRED, record.preferredBaudrate, false);
    addRow(new wxStaticText(page, wxID_ANY, "Preferred baudrate:"), m_preferredRate);
    m_firmwareRate = rateList(page, ID_FIRMWARE_RATE, record.firmwareUploadBaudrate, false);
    addRow(new wxStaticText(page, wxID_ANY, "Firmware upload baudrate:"), m_firmwareRate);
    m_timeout = numberText(page, ID_TIMEOUT, record.timeout);
    addRow(new wxStaticText(page, wxID_ANY, "Timeout (ms):"), m_timeout);
    m_timeout->SetToolTip("How long a realtime answer is waited for before it is asked again.");
    m_errorCount = numberText(page, ID_ERRORCOUNT, record.rterrorcount);
    // The division by 1000.0 keeps the fraction: 2500 ms would read as 2.5 s.
    m_errorCount->SetToolTip(wxString::Format(
        "Realtime answers missed in a row before the ECU may count as lost; it counts as lost only once it "
        "has also been silent for %.1f s, so a busy computer does not drop the link.",
        Megatune::LinkLostSilenceMs / 1000.0));
    addRow(new wxStaticText(page, wxID_ANY, "Ignored realtime error count:"), m_errorCount);
    m_interWriteDelay = numberText(page, wxID_ANY, record.interWriteDelay);
    addRow(new wxStaticText(page, wxID_ANY, "Inter Write Delay(ms):"), m_interWriteDelay);
    // Fills the label column so that the button stands under the controls. The two spacers after
    // the button form an empty row in the two-column grid.
    rows->AddSpacer(0);
    rows->Add(new wxButton(page, ID_DEVICE_MANAGER, "Open Device Manager"), 0);
    rows->AddSpacer(6);
    rows->AddSpacer(6);
    m_sdRate = rateList(page, ID_SDCARD, record.sdcardBaudrate, true);
    addRow(boldLabel(page, "SD Card baud rate:", false), m_sdRate);
    // With a fixed baud rate the line does not change speed, so the two rates that ask for a
    // change are locked. OnDisableBaudrateChange applies the same rule when the choice is altered.
    m_firmwareRate->Enable(!record.useFixedBaudrate);
    m_sdRate->Enable(!record.useFixedBaudrate);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(rows, 1, wxEXPAND | wxALL, 5);
    page->SetSizer(sizer);
    return page;
}

wxWindow* ECUConfigPanel::createTCPPanel(wxWindow* parent, const CommunicationConfig& record)
{
    auto* page = new wxPanel(parent, wxID_ANY);
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->AddGrowableCol(1);
    // Host and port share one text field; scanTcpPort takes them apart at the colon.
    m_tcpAddress = new wxTextCtrlNullEx(page, ID_TCP_ADDRESS, record.tcpIp, kNullText);
    m_tcpTimeout = numberText(page, ID_TCP_TIMEOUT, record.tcpTimeout);
    grid->Add(new wxStaticText(page, wxID_ANY, "IP:port"), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    grid->Add(m_tcpAddress, 1, wxEXPAND);
    grid->Add(new wxStaticText(page, wxID_ANY, "Timeout"), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    grid->Add(m_tcpTimeout, 1, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 5);
    sizer->Add(new wxButton(page, ID_WIFLY, "Detect WiFly module"), 0, wxALL, 5);
    page->SetSizer(sizer);
    return page;
}

void ECUConfigPanel::createDetectPage(wxSizer* sizer)
{
    // The cast is unchecked: the sizer passed in must be a wxStaticBoxSizer, as it is in buildGUI.
    // The controls become children of its box.
    auto* box = static_cast<wxStaticBoxSizer*>(sizer)->GetStaticBox();
    m_detectText = new wxStaticText(box, wxID_ANY, "Click on Detect to detect ECU automatically");
    sizer->Add(m_detectText, 0, wxEXPAND | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_progress = new ProgressBar(box, wxID_ANY, wxDefaultPosition, wxSize(-1, 20), wxSUNKEN_BORDER,
                                 wxDefaultValidator, "progress");
    m_progress->SetProgressStyle(ProgressBar::PBSTYLE_SHOW_VALUE);
    m_progress->SetValueFormat("%.1f");
    // The limits match scanProgress, which returns a percentage.
    m_progress->SetValueLimits(0, 100, 1);
    m_progress->Update(0, false);
    row->Add(m_progress, 1, wxALIGN_CENTER_VERTICAL);
    row->AddSpacer(5);
    m_detectButton = new wxButton(box, ID_DETECT, "Detect");
    row->Add(m_detectButton, 0);
    sizer->Add(row, 0, wxEXPAND | wxALL, 5);
    // Six columns hold icon, caption and number twice, so the growing columns 2 and 5 are the two
    // numbers.
    auto* counters = new wxFlexGridSizer(6, 2, 4);
    counters->AddGrowableCol(2);
    counters->AddGrowableCol(5);
    counters->Add(
        new wxStaticBitmap(box, wxID_ANY, panelIcon("green_left_arrow_m.png", wxART_GO_BACK, {16, 16})));
    counters->Add(new wxStaticText(box, wxID_ANY, "Bytes received: "));
    m_receivedLabel = new wxStaticText(box, wxID_ANY, "0");
    counters->Add(m_receivedLabel, 1, wxEXPAND);
    counters->Add(
        new wxStaticBitmap(box, wxID_ANY, panelIcon("red_right_arrow_m.png", wxART_GO_FORWARD, {16, 16})));
    counters->Add(new wxStaticText(box, wxID_ANY, "Bytes sent: "));
    m_sentLabel = new wxStaticText(box, wxID_ANY, "0");
    counters->Add(m_sentLabel, 1, wxEXPAND);
    sizer->Add(counters, 0, wxEXPAND | wxALL, 5);
}

void ECUConfigPanel::setDetectText()
{
    if (m_notebook->GetSelection() == 1)
    {
        m_detectText->SetLabel(
            "Click on Check button to check whether ECU is available\non the selected IP and port");
        m_detectButton->SetLabel("Check");
    }
    else
    {
        m_detectText->SetLabel("Click on Detect to detect ECU automatically");
        m_detectButton->SetLabel("Detect");
    }
    // The TCP text takes two lines and the serial one a single line, so the panel is laid out
    // again to give the label its height.
    Layout();
}

// Key events do not travel up to parent windows, so F1 has to be bound on each child, walking down
// the tree. A control created later needs its own call.
void ECUConfigPanel::connectKeyDownEvent(wxWindow* window)
{
    if (!window)
        return;
    window->Bind(wxEVT_KEY_DOWN, &ECUConfigPanel::OnKeyDown, this);
    for (wxWindow* child : window->GetChildren())
        connectKeyDownEvent(child);
}

void ECUConfigPanel::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_F1)
        HelpUtil::showHelp("ECU Communication Dialog");
    else
        event.Skip();
}

// Leaves m_enabled usable, so a user who has switched communication off can switch it on again.
void ECUConfigPanel::enableGUI(bool enable)
{
    m_notebook->Enable(enable);
    m_detectButton->Enable(enable);
    m_mode->Enable(enable);
}

// Locks the tabs and the Enabled list while a scan runs. A handler that finishes a scan has to
// call it with true, or both stay locked.
void ECUConfigPanel::enablePanels(bool enable)
{
    m_notebook->Enable(enable);
    m_enabled->Enable(enable);
}

void ECUConfigPanel::OnChange(wxCommandEvent& event)
{
    SetControl(event);
}

void ECUConfigPanel::OnEnableComm(wxCommandEvent& event)
{
    event.Skip();
    enableGUI(m_enabled->GetSelection() != 0);
}

void ECUConfigPanel::OnCommChooser(wxCommandEvent& event)
{
    event.Skip();
    // SetSelection sends a page event when the page changes, so OnCommPageChanged runs as well and
    // marks the mode as edited. No selection (-1) counts as serial.
    m_notebook->SetSelection(m_mode->GetSelection() == 1 ? 1 : 0);
    setDetectText();
}

void ECUConfigPanel::OnCommPageChanged(wxBookCtrlEvent& event)
{
    event.Skip();
    // The notebook's own page changes while the panel is built come before this handler is bound: every
    // change it hears is the user's.
    const int page = event.GetSelection() == 1 ? 1 : 0;
    // When the change began in OnCommChooser the list already agrees and is left alone; when the
    // user clicked a tab, the list follows it.
    if (m_mode->GetSelection() != page)
        m_mode->SetSelection(page);
    // The chosen tab is the chosen mode: Save stores it.
    m_mode->markDirty();
    setDetectText();
}

void ECUConfigPanel::OnDisableBaudrateChange(wxCommandEvent& event)
{
    event.Skip();
    const int fixed = m_fixedRate->GetSelection() == 1 ? 1 : 0;
    // This setting is written at once and does not wait for Save, so closing the dialog without
    // saving keeps it.
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    if (settings &&
        !settings->saveValue("/communication/serial/", "useFixedBaudrate", wxString::Format("%d", fixed)))
        DeviceBoxes::Show("The setting could not be written to " + ConfigHelper2::getConfigFile(0) + ".",
                          "ECU Communication", wxOK | wxICON_ERROR, this);
    m_firmwareRate->Enable(fixed == 0);
    m_sdRate->Enable(fixed == 0);
    // Recorded even without a host; Stop checks for one before asking for the restart.
    m_linkStopped = true;
    if (m_host)
    {
        m_host->takeLinksOffline();
        m_host->setSupportedBaudrates(SerialPortHelper::getSerialBaudratesInt(false));
    }
}

// False means either that nothing was edited or that the values were not stored; m_saveRefused is
// set to true just in the second case, which lets the dialog stay open. The links go down before
// the writing and come back through Stop.
bool ECUConfigPanel::Save()
{
    stopScanners();
    if (!IsModified())
        return false;
    m_linkStopped = true;
    if (m_host)
        m_host->takeLinksOffline();
    m_saveRefused = !saveValues();
    return !m_saveRefused;
}

// Skips leading blanks and reads up to nine digits, which keeps the number at 999999999 or below,
// within a 32-bit integer. " 250 ms" gives 250 and "1234567890" gives 123456789, while "-5",
// "NULL" and an empty text give 0.
long ECUConfigPanel::leadingNumber(const wxString& text)
{
    const wxString trimmed = wxString(text).Trim(false);
    size_t digits = 0;
    while (digits < trimmed.size() && digits < 9 && wxIsdigit(trimmed[digits]))
        ++digits;
    long value = 0;
    if (digits > 0)
        trimmed.Left(digits).ToLong(&value);
    return value;
}

bool ECUConfigPanel::saveValues()
{
    // Keys without a control on the panel (Telnet, the hub, the plain serial rate) keep their stored values.
    CommunicationConfig record;
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    ConfigMgrCommunication manager(settings);
    manager.load(&record);
    record.mode = m_mode->GetSelection() == 1 ? "TCP" : "SERIAL";
    // The box shows descriptive port texts, whereas the record takes the plain port name.
    record.port = SerialPortHelper2::GetComportByFriendlyName(m_port->GetValue());
    record.useFixedBaudrate = m_fixedRate->GetSelection() != 0;
    // A list with nothing selected reports -1, which is stored as 0.
    record.comm_enabled = std::max(0, m_enabled->GetSelection());
    record.forceAIM = std::max(0, m_aim->GetSelection());
    record.tcpIp = m_tcpAddress->GetValue();
    record.rtDelay = leadingNumber(m_rtDelay->GetValue());
    record.preferredBaudrate = leadingNumber(m_preferredRate->GetValue());
    record.firmwareUploadBaudrate = leadingNumber(m_firmwareRate->GetValue());
    record.sdcardBaudrate = leadingNumber(m_sdRate->GetValue());
    record.timeout = leadingNumber(m_timeout->GetValue());
    record.rterrorcount = leadingNumber(m_errorCount->GetValue());
    record.interWriteDelay = leadingNumber(m_interWriteDelay->GetValue());
    record.aimfallbacktime = leadingNumber(m_fallback->GetValue());
    record.tcpTimeout = leadingNumber(m_tcpTimeout->GetValue());

    // A rate no serial line takes, or a time-out of nothing, would leave the link unable to run.
    wxString refused;
    // Checked before the time-out, so when both are wrong the user hears of the rate first and of
    // the time-out on the next try.
    if (!SFile::supportsBaudRate(record.sdcardBaudrate))
        refused = wxString::Format("SD Card baud rate: a serial line cannot run at %d baud.",
                                   record.sdcardBaudrate);
    else if (record.timeout <= 0)
        refused = "Timeout (ms): the time-out must be at least 1 ms.";
    // Nothing has been written up to here, so a refusal leaves the file as it was, and the
    // controls keep what the user typed.
    if (!refused.empty())
    {
        DeviceBoxes::Show("The settings were not saved.\n" + refused, "ECU Communication",
                          wxOK | wxICON_ERROR, this);
        return false;
    }
    if (!manager.save(&record))
    {
        DeviceBoxes::Show("The settings could not be written to " + ConfigHelper2::getConfigFile(0) + ".",
                          "ECU Communication", wxOK | wxICON_ERROR, this);
        return false;
    }
    // Written on its own, and only when changed: the other Modbus keys of the file are the user's.
    const bool modbus = m_modbus->GetSelection() == 1;
    // record.modbusEnabled still holds the value loaded at the top, because no control is copied
    // into it; the comparison is therefore between the list and the file.
    if (modbus != record.modbusEnabled &&
        !settings->saveValue("/communication/modbus/", "ModbusEnabled", modbus ? "1" : "0"))
    {
        DeviceBoxes::Show("The settings could not be written to " + ConfigHelper2::getConfigFile(0) + ".",
                          "ECU Communication", wxOK | wxICON_ERROR, this);
        return false;
    }
    // With communication switched off Stop asks for no restart, so the host is given the new
    // record here.
    if (record.comm_enabled == 0 && m_host)
        m_host->applyDisabledLink(record);
    return true;
}

// Ends scanners before asking for the links, so that the two do not compete for the port. Links
// that were never taken down are not restarted, nor are they when the Enabled list no longer says
// yes. Calling it repeatedly is allowed.
void ECUConfigPanel::Stop()
{
    stopScanners();
    stopWiFly();
    m_timer.Stop();
    if (m_linkStopped && m_enabled->GetSelection() == 1 && m_host)
    {
        // Asked once: a second Stop (the panel's destruction after "Close") finds the links running.
        m_linkStopped = false;
        m_host->requestLinkRestart();
    }
}

// Resetting an empty pointer does nothing, so this can be called at any time. Reports still queued
// then find a null pointer in their handlers and are dropped.
void ECUConfigPanel::stopScanners()
{
    m_serialScanner.reset();
    m_tcpScanner.reset();
}

void ECUConfigPanel::stopWiFly()
{
    // The discovery reports to its dialog: the thread is stopped and joined before the dialog goes.
    m_wiflyThread.reset();
    if (m_wiflyDialog)
    {
        // Destroy puts off the deletion of a top-level window until pending events are handled,
        // which matters because OnGeneralEvent comes here while handling an event that names this
        // dialog. The null pointer lets DetectWiFlyModule create a new one.
        m_wiflyDialog->Destroy();
        m_wiflyDialog = nullptr;
    }
}

// ---- detection ----------------------------------------------------------------------------------

void ECUConfigPanel::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_DETECT:
        Detect();
        break;
    case ID_DEVICE_MANAGER: {
        wxString text = "Serial ports of this system:\n";
        const wxArrayString ports = SerialPortHelper2::GetCOMPortNames(true);
        for (const wxString& port : ports)
            text += "  " + port + "\n";
        if (ports.empty())
            text += "  (none)\n";
        DeviceBoxes::Show(text + portAccessHint(), "Serial ports", wxOK | wxICON_INFORMATION, this);
        break;
    }
    case ID_WIFLY:
        DetectWiFlyModule();
        break;
    default:
        event.Skip();
        break;
    }
}

void ECUConfigPanel::Detect()
{
    m_received = m_sent = 0;
    enablePanels(false);
    m_progress->Update(0, false);
    // Makes the serial reports move the progress bar through fullScanReport instead of raising a
    // message for a single port.
    m_scanning = true;
    // Each way out of a scan has to stop this operation again: endScan does it for serial, the TCP
    // handler and the "no port" branch do it themselves.
    m_operationLog->start(kScanOperation, 0);
    if (m_mode->GetSelection() == 1)
        scanTcpPort();
    else
        scanSerialPorts();
}

// Puts the current port first and keeps the others in cyclic order: a, b, c with current c becomes
// c, a, b. A current port that is not listed is appended and then turned to the front, so d gives
// d, a, b, c.
wxArrayString ECUConfigPanel::scanOrder(const wxArrayString& listed, const wxString& current)
{
    wxArrayString ports;
    for (const wxString& text : listed)
        ports.Add(SerialPortHelper2::GetComportByFriendlyName(text));
    // An empty list stays empty even when a current port is given; scanSerialPorts then reports
    // that there is no port.
    if (ports.empty())
        return ports;
    // Windows names compare without case and are written in capitals; device paths keep their case.
    const bool windowsName = SerialPortHelper2::isWindowsPortName(current);
    // "com3" therefore matches "COM3", but two device paths that differ in case are different
    // ports.
    auto same = [windowsName](const wxString& a, const wxString& b) {
        return windowsName ? a.IsSameAs(b, false) : a == b;
    };
    bool found = false;
    for (const wxString& port : ports)
        found = found || same(port, current);
    if (!found && !current.empty())
        ports.Add(windowsName ? current.Upper() : current);
    // The turn count ends the loop when nothing can match, as with an empty current port. After as
    // many turns as there are ports the list is back in its first order.
    for (size_t turns = 0; turns < ports.size() && !same(ports[0], current); ++turns)
    {
        const wxString first = ports[0];
        ports.RemoveAt(0);
        ports.Add(first);
    }
    return ports;
}

// p and b count from 0, P and B are the totals. For p 1, b 2, P 3, B 4 the result is 100 * (1 * 4
// + 2 + 1) / 12, about 58.3. A port that cannot be opened has all its rates behind it, so p 1 of P
// 3 gives about 66.7. Totals of zero give 100 and avoid a division by zero.
double ECUConfigPanel::scanProgress(int p, int b, int P, int B, bool cannotOpen)
{
    if (P <= 0 || B <= 0)
        return 100.0;
    if (cannotOpen)
        return 100.0 * (p + 1) / P;
    return 100.0 * (p * B + b + 1) / (P * B);
}

std::vector<int> ECUConfigPanel::scanBaudRates() const
{
    return SerialPortHelper::getSerialBaudratesInt(false);
}

void ECUConfigPanel::scanSerialPorts()
{
    const wxString current = SerialPortHelper2::GetComportByFriendlyName(m_port->GetValue());
    // The candidates are the entries of the port box, which was filled when the panel was built,
    // plus whatever port the user typed.
    const wxArrayString ports = scanOrder(m_port->GetStrings(), current);
    if (ports.empty())
    {
        // The links have not been touched yet, so undoing Detect means just stopping the log
        // operation and unlocking the controls.
        DeviceBoxes::Show("No available COM port", "Error", wxOK | wxICON_WARNING, this);
        m_operationLog->stop();
        enablePanels(true);
        return;
    }
    // A link that holds the serial port would keep the scanner from using it, so the links go
    // offline first.
    m_linkStopped = true;
    if (m_host)
        m_host->takeLinksOffline();
    startSerialScanner(ports);
}

void ECUConfigPanel::startSerialScanner(const wxArrayString& ports)
{
    // The time-out and write delay come from the stored settings, not from edits still unsaved in
    // the controls. Negative values are raised to 0 before the cast, which would turn -1 into a
    // huge unsigned number.
    CommunicationConfig stored;
    ConfigMgrCommunication(ConfigHelper2::getConfig(0)).load(&stored);
    // The old scanner has to be gone before the new one is constructed. The assignment alone would
    // build the new one first, and both would exist at once.
    m_serialScanner.reset();
    m_serialScanner = std::make_unique<SerialPortScanner>(this, ports, scanBaudRates(),
                                                          unsigned(std::max(0, stored.timeout)),
                                                          unsigned(std::max(0, stored.interWriteDelay)));
}

void ECUConfigPanel::scanTcpPort()
{
    m_linkStopped = true;
    if (m_host)
        m_host->takeLinksOffline();
    const wxString address = m_tcpAddress->GetValue();
    // "host:5000" gives "host" and 5000. Without a colon, or with something unreadable behind it,
    // the port is 0.
    const wxString host = address.BeforeFirst(':');
    long port = 0;
    if (address.Contains(":") && !address.AfterLast(':').ToLong(&port))
        port = 0;
    // Unlike the serial scan, this one uses the time-out as typed, saved or not.
    const long timeout = leadingNumber(m_tcpTimeout->GetValue());
    m_tcpScanner.reset();
    m_tcpScanner = std::make_unique<TcpPortScanner>(this, host, port, unsigned(std::max(0L, timeout)));
}

void ECUConfigPanel::OnCOMChange(wxCommandEvent& event)
{
    event.Skip();
    enablePanels(false);
    m_linkStopped = true;
    if (m_host)
        m_host->takeLinksOffline();
    m_received = m_sent = 0;
    wxArrayString ports;
    ports.Add(SerialPortHelper2::GetComportByFriendlyName(m_port->GetValue()));
    // Marks a single-port check, so that a failure is told in a message box naming the port and
    // the progress bar stays out of it.
    m_scanning = false;
    m_operationLog->start(kScanOperation, 0);
    startSerialScanner(ports);
}

void ECUConfigPanel::OnTimerEvent(wxTimerEvent&)
{
    // A running scanner's counts come before those of the host's link. With neither a scanner nor
    // an online ECU the labels keep their last numbers.
    if (m_mode->GetSelection() == 0 && m_serialScanner)
    {
        m_received = m_serialScanner->incoming();
        m_sent = m_serialScanner->outgoing();
    }
    else if (m_mode->GetSelection() == 1 && m_tcpScanner)
    {
        m_received = unsigned(std::max(0, m_tcpScanner->incoming()));
        m_sent = unsigned(std::max(0, m_tcpScanner->outgoing()));
    }
    else if (m_host && m_host->isECUOnline())
    {
        unsigned received = 0, sent = 0;
        // Without counts from the link this tick is dropped and the old numbers stay.
        if (!m_host->linkByteCounts(received, sent))
            return;
        m_received = received;
        m_sent = sent;
    }
    else
        return;
    const wxString received = wxString::Format("%u", m_received);
    const wxString sent = wxString::Format("%u", m_sent);
    // The timer fires five times a second, so a label is written only when its text differs, which
    // spares needless redrawing.
    if (m_receivedLabel->GetLabel() != received)
        m_receivedLabel->SetLabel(received);
    if (m_sentLabel->GetLabel() != sent)
        m_sentLabel->SetLabel(sent);
}

void ECUConfigPanel::OnScannerEvent(SerialPortScannerEvent& event)
{
    // A report of a scanner already ended (Save, Stop, a new scan) is a leftover of its queue.
    if (!m_serialScanner)
        return;
    switch (event.GetId())
    {
    case SerialPortScannerEvent::DEVICE_FOUND:
        OnDeviceFound(event);
        break;
    case SerialPortScannerEvent::DEVICE_NOT_FOUND:
        OnDeviceNotFound(event);
        break;
    case SerialPortScannerEvent::CANNOT_OPEN_PORT:
        OnCannotOpenPort(event);
        break;
    default:
        break;
    }
}

void ECUConfigPanel::endScan()
{
    m_serialScanner.reset();
    m_operationLog->stop();
}

void ECUConfigPanel::scanFailed(const wxString& text, const wxString& caption)
{
    // The scanner ends before the box opens, because a modal box runs its own event loop: reports
    // still queued would otherwise be handled behind it and could open further boxes.
    endScan();
    DeviceBoxes::Show(text, caption, wxOK | wxICON_ERROR, this);
    enablePanels(true);
    SetFocus();
}

void ECUConfigPanel::OnDeviceFound(SerialPortScannerEvent& event)
{
    const wxString port = event.getDeviceInfo().m_serialConfig.getPortName();
    const int device = event.getDeviceInfo().getDevice();
    endScan();
    const wxString kind = device == ECUInfo::DEVICE_ZELTA ? "zelta"
                          : device == ECUInfo::DEVICE_K7  ? "k7"
                                                          : "";
    DeviceBoxes::Show("ECU (" + kind + ") connected on " + port, "ECU found", wxOK | wxICON_INFORMATION,
                      this);
    enablePanels(true);
    // The found port goes into the field first, since saveValues takes the port from there.
    m_port->ChangeValueEx(SerialPortHelper2::GetFriendlyNameByComport(port), false);
    // Stores all settings of the panel, including other edits, without Save being pressed. A
    // failure has already shown its own message, so the result is not needed here.
    saveValues();
    if (!m_inDialog)
        return;
    // The dialog's opener destroys it: here its modal run only ends (the panel's handler is still running).
    if (auto* dialog = wxDynamicCast(wxGetTopLevelParent(this), wxDialog))
    {
        // EndModal is valid only during a modal run; a modeless dialog is closed instead.
        if (dialog->IsModal())
            dialog->EndModal(wxID_OK);
        else
            dialog->Close();
    }
}

void ECUConfigPanel::fullScanReport(SerialPortScannerEvent& event, double progress)
{
    m_progress->Update(progress, false);
    // Reports before the last one just move the bar and name a port; the scan goes on and the
    // controls stay locked.
    if (!event.isLast())
    {
        m_detectText->SetLabel("Trying to connect on " + event.getPortName());
        return;
    }
    m_progress->Update(100.0, false);
    m_detectText->SetLabel("ECU not found");
    // Clears the scanner before the box, for the same reason as in scanFailed.
    endScan();
    enablePanels(true);
    DeviceBoxes::Show("Could not find ECU", "Information", wxOK | wxICON_ERROR, this);
    SetFocus();
}

void ECUConfigPanel::OnDeviceNotFound(SerialPortScannerEvent& event)
{
    LOG_HERE("");
    if (m_scanning)
    {
        fullScanReport(event, scanProgress(event.getPortIndex(), event.getBaudRateIndex(),
                                           event.getPortCount(), event.getBaudRateCount(), false));
        return;
    }
    // A single port is tried at several rates, and each failed rate can report. The earlier ones
    // are ignored, so the user sees one message after the last.
    if (event.isLast())
        scanFailed("ECU not found on " + event.getDeviceInfo().m_serialConfig.getPortName(), "Error");
}

void ECUConfigPanel::OnCannotOpenPort(SerialPortScannerEvent& event)
{
    LOG_HERE("");
    if (m_scanning)
    {
        // scanProgress does not use the rate values for a port that cannot be opened, but a rate
        // count of 0 would return 100 at once; hence the 1.
        fullScanReport(event, scanProgress(event.getPortIndex(), 0, event.getPortCount(), 1, true));
        return;
    }
    // Does not wait for a last report: a port that cannot be opened makes its remaining rates
    // pointless.
    scanFailed("Could not open port: " + event.getDeviceInfo().m_serialConfig.getPortName() +
                   portAccessHint(),
               "Error");
}

void ECUConfigPanel::OnGeneralEvent(GeneralEvent& event)
{
    // The WiFly dialog and the TCP scanner report through the same event type; the client object
    // tells them apart. What does not come from the dialog is taken as the scanner's result.
    if (m_wiflyDialog && event.GetClientObject() == m_wiflyDialog)
    {
        // Anything but 1 with a text leaves the address as it was; the dialog and its thread are
        // ended in either case.
        if (event.GetInt() == 1 && !event.GetString().empty())
        {
            // The module taken from the list is the user's choice: the panel hears it as an edit.
            m_tcpAddress->ChangeValueEx(event.GetString(), true);
            m_tcpAddress->DoOnUpdated(true);
        }
        stopWiFly();
        return;
    }
    OnTcpPortScannerEvent(event);
}

void ECUConfigPanel::OnTcpPortScannerEvent(GeneralEvent& event)
{
    if (!m_tcpScanner)
        return;
    // Reset before any box opens, so a further event handled by the box's loop meets the check
    // above and is dropped.
    m_tcpScanner.reset();
    const wxString address = m_tcpAddress->GetValue();
    const wxString what = event.GetString();
    m_operationLog->stop();
    if (what == "device_found")
    {
        wxVariantHash values = event.GetValues();
        // Looks before reading, because the index operator of the hash would insert a missing
        // entry. -1 stands for a report without a device.
        const long device = values.count("device") ? values["device"].GetLong() : -1;
        DeviceBoxes::Show("ECU (" + ECUInfo::getDeviceAsString(int(device)) + ") connected on " + address,
                          "ECU found", wxOK | wxICON_INFORMATION, this);
        saveValues();
    }
    else if (what == "device_not_found")
        DeviceBoxes::Show("ECU not found on " + address, "Error", wxOK | wxICON_ERROR, this);
    else if (what == "cannot_open_port")
        DeviceBoxes::Show("Could not open port: " + address, "Error", wxOK | wxICON_ERROR, this);
    // Also reached for a result text with no branch above, so the controls are unlocked whatever
    // was reported. The dialog stays open after a TCP success, unlike after a serial one.
    enablePanels(true);
    SetFocus();
}

void ECUConfigPanel::DetectWiFlyModule()
{
    // The dialog has to exist before the thread that reports to it. While a discovery is under
    // way, another press only shows the same window again.
    if (!m_wiflyDialog)
    {
        m_wiflyDialog = new WiflyDetectDialog(this, this);
        m_wiflyThread = std::make_unique<WiFlyDetectThread>(m_wiflyDialog);
        m_wiflyThread->start(50);
    }
    m_wiflyDialog->Show();
}

// ---- the dialog ---------------------------------------------------------------------------------

ECUConfigDialog::ECUConfigDialog(wxWindow* parent, std::shared_ptr<ECULinkHost> host)
    : wxDialog(parent, wxID_ANY, "ECU Communication", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The settings scroll inside the window: on a small screen the window is shrunk to it, and the rows
    // below (the serial page's last ones, the detection) stay within reach; Save and Close stay in view.
    m_scroller =
        new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    // The final argument tells the panel that it sits in a dialog, so a device found on a serial
    // port ends the dialog.
    m_panel = new ECUConfigPanel(m_scroller, std::move(host), true);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(m_panel, 1, wxEXPAND);
    m_scroller->SetSizer(inner);
    m_scroller->SetScrollRate(10, 10);
    sizer->Add(m_scroller, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_SAVE, "Save"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_CLOSE, "Close"), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizer(sizer);
    // Fitted before centring, which needs the final size.
    fitToPanel();
    CentreOnScreen();
    // The controls take the theme's fonts and frames only once the window is realized, and are wider then
    // than measured here: the window is fitted again when it shows, or the rows would be cut at the right.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            fitToPanel();
    });
    Bind(wxEVT_BUTTON, &ECUConfigDialog::OnButton, this, ID_SAVE);
    Bind(wxEVT_BUTTON, &ECUConfigDialog::OnButton, this, ID_CLOSE);
}

void ECUConfigDialog::fitToPanel()
{
    // Its whole size where the screen has room; on a smaller screen as much as fits, and it scrolls.
    m_panel->InvalidateBestSize();
    const wxSize whole = m_panel->GetBestSize();
    const wxRect area = WindowPlace::ScreenArea(GetParent());
    // Room for the frame's title bar and borders and the Save and Close row.
    constexpr int kFrameAndButtons = 110;
    // On an area 800 high, 690 remain for the panel: one 600 high is shown whole, one 900 high is
    // cut to 690 and scrolls. The scroll bar's width is added in the second case alone, and a
    // metric the platform does not know (-1) counts as 0.
    const int height = std::min(whole.y, area.height - kFrameAndButtons);
    // A panel cut in height shows its vertical scroll bar, which would take its width from the panel's.
    const int bar =
        height < whole.y ? std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_scroller)) : 0;
    const wxSize wanted(std::min(whole.x + bar, area.width - 40), height);
    // Showing the window again with unchanged measurements leaves its size alone.
    if (wanted == m_scroller->GetMinSize())
        return;
    // The scroller's minimum size is what the sizer measures, so SetSizeHints fits the frame
    // around it and also keeps the user from making the window smaller.
    m_scroller->SetMinSize(wanted);
    GetSizer()->SetSizeHints(this);
}

void ECUConfigDialog::OnButton(wxCommandEvent& event)
{
    // A refused value keeps the dialog open for the user to mend it.
    if (event.GetId() == ID_SAVE && !m_panel->Save() && m_panel->saveRefused())
        return;
    // Runs for Save and Close alike, before the dialog ends, so links taken down by a scan or by
    // saving are asked back. A dialog closed by other means gets the same from the panel's
    // destructor.
    m_panel->Stop();
    if (IsModal())
        EndModal(event.GetId());
    else
        Close();
}
