/*
 * Small panels that make the ECU hold a value the user types: idle air position, ignition advance
 * or tachometer frequency. Return or Send reaches a panel's OnEnter, which checks the text and
 * either refuses it with a message or turns it into a command that goes through send() to the
 * channel; the panel's destructor sends the value that ends the lock, marked as a release.
 * IACControlPanel also runs an IACControl loop, which must stop before that release.
 * IgnitionLockFrame sets panels beside gauges and unregisters the gauges from their data manager
 * before they are destroyed.
 */
#include "wizards/setup/LockPanels.h"

#include "common/Logger.h"
#include "common/QuorContext.h"
#include "config/ErrorPresenter.h"
#include "data/QuorCommand.h"
#include "data/RTDataMgr.h"
#include "widgets/GaugeProperties.h"
#include "widgets/QuorControlBase.h"
#include "widgets/groups/GaugeCarrierFrame.h"
#include "wizards/setup/IACControl.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>
#include <cmath>

namespace {

const char* const IacInstruction =
    "Idle Air Controller Lock Dialog\n\n To activate set 1-255\n To disable set 0 or close";
const char* const IacWarning = "The following settings could disable IAC lock functionality:\n\n"
                               "Menu: Starting/Idle\n\n"
                               "1. PWM idle hardware settings:\n    Max/Min PWM duty allowed\n\n"
                               "2. Stepper idle hardware settings:\n    Max/Min Steps allowed\n";

/// A number typed with a decimal point whatever the locale.
bool readReal(const wxString& text, double& value)
{
    // Infinity and NaN can parse as numbers, so isfinite turns them away; value is fit for use
    // only after true.
    return wxString(text).Trim().Trim(false).ToCDouble(&value) && std::isfinite(value);
}

/// The count of `step`s in the number typed as `text` when it is a whole count of them from 0 to `most`;
/// -1 where it is no number or out of that range, -2 where it falls between two steps. A value between two
/// steps is refused rather than rounded: the lock would hold the engine at another value than the one typed.
int wholeSteps(const wxString& text, double step, int most)
{
    double value;
    if (!readReal(text, value))
        return -1;
    // With steps of 0.25 and a most of 255, 12.5 gives 50, 12.6 gives 50.4 and so -2, and 64 gives
    // 256 and so -1.
    const double count = value / step;
    const double nearest = std::round(count);
    // Tested on the double before the cast, since converting a number too large for an int is
    // undefined.
    if (nearest < 0 || nearest > most)
        return -1;
    // The tolerance takes up rounding in the division, so a true multiple is not refused.
    return std::fabs(count - nearest) > 1e-9 ? -2 : static_cast<int>(nearest);
}

// format must hold exactly one int conversion, since value is the sole argument.
std::unique_ptr<QuorCommand> lockText(const char* format, int value)
{
    return std::make_unique<StringCommand>(wxString::Format(format, value), 0, false);
}

} // namespace

// ---- shared ----

LockPanelBase::LockPanelBase(wxWindow* parent, CommandRequestBase* channel, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_channel(channel), m_name(name)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();
    // Return in a field and the Send button, which is wxID_APPLY, end in the same OnEnter, so
    // typing and clicking pass the same checks.
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent& event) { OnEnter(event); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent& event) { OnEnter(event); }, wxID_APPLY);
    Bind(wxEVT_BUTTON, &LockPanelBase::OnCloseButton, this, wxID_CLOSE);
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        Logger::log(LOG_MESSAGE, m_name + "::OnKillFocus()");
        event.Skip();
    });
    Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_TAB)
            event.Skip();
    });
}

// Without a channel the command is dropped silently, so a panel can be built and destroyed
// unconnected.
void LockPanelBase::send(std::unique_ptr<QuorCommand> command, bool release)
{
    if (!m_channel)
        return;
    // Set before the move, which leaves command empty.
    command->keepAcrossReconnect = release;
    m_channel->request(std::move(command));
}

// The parts make one sentence for both the log and the user: 300 typed as the IAC position reads:
// The IAC position "300" was not sent: the lock takes 0 to 255.
void LockPanelBase::refuse(const wxString& caption, const wxString& what, const wxString& typed,
                           const wxString& range)
{
    const wxString trimmed = wxString(typed).Trim().Trim(false);
    const wxString text =
        trimmed.empty() ? "No " + what + " was sent: the field is empty (the lock takes " + range + ")."
                        : "The " + what + " \"" + trimmed + "\" was not sent: the lock takes " + range + ".";
    Logger::log(LOG_MESSAGE, m_name + ": " + text);
    ErrorPresenter::get().showError(caption, text);
}

// The sizer is not attached to the panel yet; the constructors fill it and finish() attaches it.
wxBoxSizer* LockPanelBase::startLayout(const wxString& instruction)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, instruction), 0, wxEXPAND | wxALL, 5);
    return sizer;
}

wxTextCtrl* LockPanelBase::numberField(int id, long style)
{
    // Without wxTE_PROCESS_ENTER no wxEVT_TEXT_ENTER would come, and Return would not send.
    return new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                          wxTE_PROCESS_ENTER | style);
}

wxStaticText* LockPanelBase::warning(const wxColour& colour)
{
    auto* text = new wxStaticText(this, wxID_ANY, IacWarning);
    text->SetForegroundColour(colour);
    return text;
}

void LockPanelBase::OnCloseButton(wxCommandEvent&)
{
    // The frame takes the panel with it, and the panel's going releases the lock.
    if (wxWindow* frame = GetParent())
        frame->Destroy();
}

namespace {

/// The row of Send, a stretch, the extra buttons, a stretch and Close.
wxBoxSizer* buttonRow(wxWindow* panel, std::initializer_list<wxButton*> middle)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(panel, wxID_APPLY, "Send"));
    row->AddStretchSpacer();
    for (wxButton* button : middle)
        row->Add(button);
    if (middle.size())
        row->AddStretchSpacer();
    row->Add(new wxButton(panel, wxID_CLOSE, "Close"));
    return row;
}

// To be called once the controls are in the sizer, as the fitted size and the minimum size are
// taken from them.
void finish(wxWindow* panel, wxBoxSizer* sizer)
{
    panel->SetSizer(sizer);
    sizer->Fit(panel);
    sizer->SetSizeHints(panel);
}

} // namespace

// ---- IAC lock ----

IACLockPanel::IACLockPanel(wxWindow* parent, CommandRequestBase* channel)
    : LockPanelBase(parent, channel, "IACLockPanel")
{
    wxBoxSizer* sizer = startLayout(IacInstruction);
    auto* grid = new wxFlexGridSizer(3, 1, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, "IAC position:"), 0, wxALIGN_CENTER_VERTICAL);
    m_field = numberField(wxID_ANY);
    grid->Add(m_field);
    grid->Add(new wxStaticText(this, wxID_ANY, wxEmptyString));
    sizer->Add(grid, 0, wxEXPAND);
    sizer->Add(warning(wxColour(255, 0, 0)), 0, wxALL, 5);
    sizer->Add(buttonRow(this, {}), 1, wxEXPAND | wxALL, 5);
    finish(this, sizer);
}

// Position 0 ends the lock, so the idle air controller is released whether the panel goes by its
// Close button or with its frame.
IACLockPanel::~IACLockPanel()
{
    Logger::log(LOG_MESSAGE, "IACLockPanel dtor!");
    commandRequest(0, true);
    m_loop.reset();
}

// Takes ownership of loop and deletes the one held before; null just drops that one.
void IACLockPanel::setAutoControl(IACControl* loop)
{
    m_loop.reset(loop);
}

void IACLockPanel::commandRequest(int value, bool release)
{
    // A negative value becomes a huge unsigned one, so this rejects both ends. 200 goes out as
    // ManmdiC8mbye, and the two hex digits hold no more than 255.
    if (static_cast<unsigned>(value) > 255)
        return;
    Logger::log(LOG_MESSAGE,
                "IACLockPanel::OnEnter() iac. lock command: " + wxString::Format("Manmdi%02Xmbye", value));
    send(lockText("Manmdi%02Xmbye", value), release);
}

void IACLockPanel::OnEnter(wxCommandEvent&)
{
    Logger::log(LOG_MESSAGE, "IACLockPanel::OnEnter()");
    const int position = wholeSteps(m_field->GetValue(), 1, 255);
    if (position < 0)
    {
        refuse("IAC Lock", "IAC position", m_field->GetValue(),
               position == -2 ? "0 to 255, in whole steps" : "0 to 255");
        return;
    }
    Logger::log(LOG_MESSAGE, wxString::Format("IACLockPanel::OnEnter() valu=%d", position));
    commandRequest(position);
}

// ---- ignition lock ----

IgnitionLockPanel::IgnitionLockPanel(wxWindow* parent, CommandRequestBase* channel)
    : LockPanelBase(parent, channel, "IgnitionLockPanel")
{
    wxBoxSizer* sizer =
        startLayout("Ignition Lock Dialog\n\n To activate set 0-63 deg\n To disable set 0 or close");
    auto* grid = new wxFlexGridSizer(3, 1, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, "Ignition advance:"), 0, wxALIGN_CENTER_VERTICAL);
    m_field = numberField(wxID_ANY);
    grid->Add(m_field);
    grid->Add(new wxStaticText(this, wxID_ANY, "Deg."), 0, wxALIGN_CENTER_VERTICAL);
    for (int i = 0; i < 3; ++i)
        grid->AddStretchSpacer();
    // Row 1 holds the three spacers; as it grows, the buttons in row 2 stay at the bottom edge.
    grid->AddGrowableRow(1);
    grid->Add(new wxButton(this, wxID_APPLY, "Send"));
    grid->Add(new wxButton(this, wxID_CLOSE, "Close"));
    sizer->Add(grid, 1, wxEXPAND);
    finish(this, sizer);
}

IgnitionLockPanel::~IgnitionLockPanel()
{
    ignitionRequest(0, true);
}

// value counts quarter degrees, not degrees: 10 degrees is 40 and goes out as Manmda28mbye.
// Passing degrees here would ask for a quarter of the advance meant.
void IgnitionLockPanel::ignitionRequest(int value, bool release)
{
    if (static_cast<unsigned>(value) > 255)
        return;
    Logger::log(LOG_MESSAGE, "IgnitionLockPanel::OnEnter() ign. lock command: " +
                                 wxString::Format("Manmda%02Xmbye", value));
    send(lockText("Manmda%02Xmbye", value), release);
}

void IgnitionLockPanel::OnEnter(wxCommandEvent&)
{
    Logger::log(LOG_MESSAGE, "IgnitionLockPanel::OnEnter()");
    // The ECU takes the advance in quarter degrees, one byte of them.
    const int quarters = wholeSteps(m_field->GetValue(), 0.25, 255);
    if (quarters < 0)
    {
        refuse("Ignition Lock", "ignition advance", m_field->GetValue(),
               quarters == -2 ? "0 to 63.75 degrees, in steps of 0.25 degrees" : "0 to 63.75 degrees");
        return;
    }
    Logger::log(LOG_MESSAGE, wxString::Format("IgnitionLockPanel::OnEnter() spark*4=%d", quarters));
    ignitionRequest(quarters);
}

// ---- tachometer lock ----

int TachometerLockPanel::CompareStringNum(const wxString& a, const wxString& b)
{
    double x = 0, y = 0;
    a.ToCDouble(&x);
    b.ToCDouble(&y);
    // Equal numbers give 1, not 0. The sort below tests for less than 0, so equal items are not
    // less in either direction, as std::sort requires.
    return y > x ? -1 : 1;
}

TachometerLockPanel::TachometerLockPanel(wxWindow* parent, CommandRequestBase* channel)
    : LockPanelBase(parent, channel, "TachometerLockPanel")
{
    wxBoxSizer* sizer =
        startLayout("Tachometer Lock Dialog\n\n To activate set 0-3900\n To disable set -1 or close");
    wxArrayString frequencies;
    // Whole division repeats at the low end, where 99 and 100 both give 39, so duplicates are
    // skipped. The divisors from 244 up give 15 and are left out, which makes 16 the lowest entry.
    for (int i = 1; i <= 256; ++i)
    {
        const int frequency = 3900 / i;
        const wxString text = wxString::Format("%i", frequency);
        if (frequency != 15 && frequencies.Index(text) == wxNOT_FOUND)
            frequencies.Add(text);
    }
    // Sorted by number, as text order would put 100 before 16.
    std::sort(frequencies.begin(), frequencies.end(),
              [](const wxString& a, const wxString& b) { return CompareStringNum(a, b) < 0; });
    // Taken before -1 goes in, so the list opens on the lowest frequency and not on the entry that
    // ends the lock.
    const wxString first = frequencies[0];
    frequencies.Insert("-1", 0);
    auto* grid = new wxFlexGridSizer(3, 1, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, "Tachometer frequency:"), 0, wxALIGN_CENTER_VERTICAL);
    m_list = new wxComboBox(this, wxID_ANY, first, wxDefaultPosition, wxDefaultSize, frequencies,
                            wxCB_READONLY | wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    grid->Add(m_list);
    grid->Add(new wxStaticText(this, wxID_ANY, wxEmptyString));
    sizer->Add(grid, 0, wxEXPAND);
    sizer->Add(buttonRow(this, {}), 1, wxEXPAND | wxALL, 5);
    finish(this, sizer);
}

TachometerLockPanel::~TachometerLockPanel()
{
    commandRequest(-1, true);
}

void TachometerLockPanel::commandRequest(int value, bool release)
{
    if (value < -1 || value > 3900)
        return;
    // The division is whole: 1300 gives 3 - 1 = 2, and 1000 gives the same. 0 is handled apart
    // because it cannot divide, and takes the largest byte, 255.
    const int divider = value == 0 ? 255 : 3900 / value - 1;
    Logger::log(LOG_MESSAGE,
                wxString::Format("TachometerLockPanel::commandRequest() tacho. val=%d", divider));
    // The second byte is 1 to lock and 0 to end the lock; for -1 the divider is negative and just
    // its low byte goes along.
    const unsigned char bytes[3] = {0x58, static_cast<unsigned char>(value != -1 ? 1 : 0),
                                    static_cast<unsigned char>(divider & 0xFF)};
    send(std::make_unique<RawCommand>(TxData(bytes, 3)), release);
}

void TachometerLockPanel::OnEnter(wxCommandEvent&)
{
    Logger::log(LOG_MESSAGE, "TachometerLockPanel::OnEnter()");
    // A list left empty or holding what is no frequency sends nothing, and says so where Send was pressed.
    const wxString typed = wxString(m_list->GetValue()).Trim().Trim(false);
    long value;
    if (!typed.ToLong(&value, 10) || value < -1 || value > 3900)
    {
        refuse("Tachometer Lock", "tachometer frequency", typed, "0 to 3900 Hz, or -1 to end it");
        return;
    }
    commandRequest(static_cast<int>(value));
}

// ---- closed-loop idle ----

IACControlPanel::IACControlPanel(wxWindow* parent, CommandRequestBase* channel, IACControl* loop,
                                 STDataMgrBase* configuration)
    : LockPanelBase(parent, channel, "IACControlPanel"), m_loop(loop)
{
    wxBoxSizer* sizer = startLayout(IacInstruction);
    auto* grid = new wxFlexGridSizer(3, 1, 5);
    wxTextValidator numeric(wxFILTER_NUMERIC);
    // Label, field and unit fill the grid's three columns; the id lets OnEnter tell which field
    // Return came from.
    auto row = [&](const wxString& label, int id, const wxString& unit) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        wxTextCtrl* field = numberField(id);
        field->SetValidator(numeric);
        grid->Add(field);
        grid->Add(new wxStaticText(this, wxID_ANY, unit), 0, wxALIGN_CENTER_VERTICAL);
        return field;
    };
    // A fresh id rather than one of the ID_ constants: Return here falls to the default case of
    // OnEnter, as Send does, and sends the position.
    m_position = row("IAC position:", wxNewId(), wxEmptyString);
    m_target = row("Target rpm:", ID_TARGET, "1/min");
    m_integral = row("I", ID_INTEGRAL, wxEmptyString);
    m_differential = row("D", ID_DIFFERENTIAL, wxEmptyString);
    sizer->Add(grid, 0, wxEXPAND);
    sizer->Add(warning(wxColour(200, 0, 0)), 0, wxALL, 5);
    sizer->Add(new wxStaticText(this, wxID_ANY, "NOTE: See help - especially if experiencing oscillation"), 0,
               wxALL, 5);
    m_start = new wxButton(this, ID_START, "Start");
    m_stop = new wxButton(this, ID_STOP, "Stop");
    sizer->Add(buttonRow(this, {m_start, m_stop}), 1, wxEXPAND | wxALL, 5);
    m_stop->Disable();
    finish(this, sizer);
    Bind(wxEVT_BUTTON, &IACControlPanel::OnButton, this, ID_START);
    Bind(wxEVT_BUTTON, &IACControlPanel::OnButton, this, ID_STOP);
    // Released first, because resetting m_loop to the pointer it already holds would delete the
    // loop and leave the pointer dangling. The fields must exist by now, since setAutoControl
    // fills them.
    setAutoControl(m_loop.release());
    if (configuration)
    {
        m_watch.SetDataMgr(configuration);
        configuration->RegisterViewer(&m_watch);
    }
}

// The watch is unregistered before the loop is taken down, so a lost link is not reported to a
// panel that is going away.
IACControlPanel::~IACControlPanel()
{
    m_watch.unregisterViewer();
    // No correction may follow the release.
    if (m_loop)
        m_loop->Stop();
    m_loop.reset();
    commandRequest(0, true);
}

void IACControlPanel::setAutoControl(IACControl* loop)
{
    m_loop.reset(loop);
    if (!m_loop)
        return;
    // ChangeValue sends no text event, and FromCDouble writes a decimal point whatever the locale,
    // which readReal expects when the text comes back.
    m_target->ChangeValue(wxString::FromCDouble(m_loop->m_targetRpm, 0));
    m_integral->ChangeValue(wxString::FromCDouble(m_loop->integral(), 3));
    m_differential->ChangeValue(wxString::FromCDouble(m_loop->differential(), 3));
}

void IACControlPanel::commandRequest(int value, bool release)
{
    if (static_cast<unsigned>(value) > 255)
        return;
    Logger::log(LOG_MESSAGE,
                "IACControlPanel::OnEnter() iac. lock command: " + wxString::Format("Manmdi%02Xmbye", value));
    send(lockText("Manmdi%02Xmbye", value), release);
}

void IACControlPanel::SendIACLockVal()
{
    const int position = wholeSteps(m_position->GetValue(), 1, 255);
    if (position < 0)
    {
        refuse("IAC Control", "IAC position", m_position->GetValue(),
               position == -2 ? "0 to 255, in whole steps" : "0 to 255");
        return;
    }
    Logger::log(LOG_MESSAGE, wxString::Format("IACControlPanel::OnEnter() value=%d", position));
    commandRequest(position);
}

// Tells the user which value stays in force: an empty target field with the loop at 1000 ends in
// "the idle loop keeps 1000 1/min".
void IACControlPanel::refuseSetting(const wxString& what, const wxString& typed, const wxString& kept)
{
    const wxString trimmed = wxString(typed).Trim().Trim(false);
    const wxString text =
        (trimmed.empty() ? "No " + what + " was taken: the field is empty"
                         : "The " + what + " \"" + trimmed + "\" was not taken: it is no number") +
        "; the idle loop keeps " + kept + ".";
    Logger::log(LOG_MESSAGE, "IACControlPanel: " + text);
    ErrorPresenter::get().showError("IAC Control", text);
}

void IACControlPanel::OnEnter(wxCommandEvent& event)
{
    Logger::log(LOG_MESSAGE, "IACControlPanel::OnEnter()");
    double value;
    // A setting that is no number is refused in words where Return was pressed; the loop keeps its own.
    switch (event.GetId())
    {
    case ID_TARGET:
        Logger::log(LOG_MESSAGE, "IACControlPanel::OnEnter() target rpm");
        if (!m_loop)
            return;
        // The bound keeps the cast to int defined; 950.7 becomes 950.
        if (readReal(m_target->GetValue(), value) && std::fabs(value) < 1e9)
            m_loop->m_targetRpm = static_cast<int>(std::trunc(value));
        else
            refuseSetting("target rpm", m_target->GetValue(),
                          wxString::Format("%d 1/min", m_loop->m_targetRpm));
        return;
    case ID_INTEGRAL:
        Logger::log(LOG_MESSAGE, "IACControlPanel::OnEnter() integral");
        if (!m_loop)
            return;
        // The new gain counts from the loop's next refresh; the fraction it has carried over
        // stays.
        if (readReal(m_integral->GetValue(), value))
            m_loop->SetIntegral(value);
        else
            refuseSetting("integral gain (I)", m_integral->GetValue(),
                          wxString::FromCDouble(m_loop->integral(), 3));
        return;
    case ID_DIFFERENTIAL:
        Logger::log(LOG_MESSAGE, "IACControlPanel::OnEnter() differential");
        if (!m_loop)
            return;
        if (readReal(m_differential->GetValue(), value))
            m_loop->SetDifferential(value);
        else
            refuseSetting("differential gain (D)", m_differential->GetValue(),
                          wxString::FromCDouble(m_loop->differential(), 3));
        return;
    // Send and Return in the position field come here, so Send does not take over text typed in
    // the three settings.
    default:
        SendIACLockVal();
    }
}

// Serves the Stop button and a lost link. When the loop is not running it returns before the
// release, so no release is sent for a position locked by hand.
void IACControlPanel::stopLoop()
{
    if (!m_loop || !m_loop->isRunning())
        return;
    m_loop->Stop();
    commandRequest(0, true);
    m_stop->Disable();
    m_start->Enable();
}

void IACControlPanel::OnButton(wxCommandEvent& event)
{
    if (!m_loop)
        return;
    if (event.GetId() == ID_START)
    {
        // The loop runs with the values it holds; text typed in a setting without Return is not
        // read.
        m_loop->Start();
        m_stop->Enable();
        m_start->Disable();
    }
    else
        stopLoop();
}

void IACControlPanel::LinkWatch::onLinkLost()
{
    // Reported on the link's thread: the loop stops on the GUI thread, where it runs.
    panel->CallAfter([panel = panel] {
        Logger::log(LOG_MESSAGE, "IACControlPanel: the ECU's link went, the idle loop stops");
        panel->stopLoop();
    });
}

// ---- the frame ----

IgnitionLockFrame::IgnitionLockFrame(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                                     unsigned int gaugeColumns, long style)
    : wxFrame(parent, id, title, pos, wxDefaultSize, style | wxFRAME_FLOAT_ON_PARENT)
{
    // One column for the panels plus the gauge columns, so 2 gauge columns make 3; the growing
    // first column and row give spare room to the panels' cell.
    m_grid = new wxFlexGridSizer(static_cast<int>(gaugeColumns) + 1, 0, 0);
    m_grid->AddGrowableCol(0);
    m_grid->AddGrowableRow(0);
    SetSizer(m_grid);
    m_panels = new wxBoxSizer(wxVERTICAL);
    m_grid->Add(m_panels, 0, wxEXPAND);
}

// The gauges are child windows and still exist here; the base destructor destroys them later, so
// they have to be unregistered now.
IgnitionLockFrame::~IgnitionLockFrame()
{
    unregisterViewer();
    m_gauges.clear();
}

void IgnitionLockFrame::addPanel(wxPanel* panel)
{
    m_panels->Add(panel, 1, wxEXPAND);
    m_grid->SetSizeHints(this);
}

bool IgnitionLockFrame::addGauge(GaugeProperties& properties)
{
    LOG_HERE("");
    auto* carrier = new GaugeCarrierPanel(this, QuorContextHelper::getContext(), wxID_ANY, "Text");
    carrier->OnlyOneGauge(true);
    carrier->SetGaugeShowInit(true);
    carrier->SetFloating(false);
    QuorControlBase* gauge = carrier->AddGauge(properties);
    if (!gauge)
    {
        // The carrier is hidden and left out of the grid, but stays a child of the frame until the
        // frame is destroyed.
        Logger::log(LOG_MESSAGE, "IgnitionLockFrame::addGauge() NULL!!!");
        carrier->Hide();
        return false;
    }
    // Kept without ownership, so that unregisterViewer can find the gauge.
    m_gauges[gauge->GetId()] = gauge;
    m_grid->Add(carrier, 1, wxEXPAND);
    m_grid->SetSizeHints(this);
    return true;
}

// Gauges that are no realtime viewers, or have no manager, are passed over.
void IgnitionLockFrame::unregisterViewer()
{
    for (auto& [id, window] : m_gauges)
        if (auto* viewer = dynamic_cast<RTDataViewerBase*>(window))
            if (viewer->m_mgr)
            {
                viewer->m_mgr->UnRegisterViewer(viewer);
                viewer->onUnRegisterviewer();
            }
}
