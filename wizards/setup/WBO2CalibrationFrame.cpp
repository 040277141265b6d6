/*
 * Lets the user tune a wideband sensor's calibration value, by hand or automatically, while the
 * ECU is in a calibration mode switched by text commands. Live readings arrive in refresh(), which
 * averages them and either advises the user or passes them to doAutoCalibration() to move the
 * value one step. New values go through setSymbolValue(), which stores them in the configuration
 * and requests the write. update() brings the stored value back into the spin, from which the next
 * automatic step counts. Start must come before readings have any effect, and Stop returns the
 * frame to idle.
 */
#include "wizards/setup/WBO2CalibrationFrame.h"

#include "data/QuorCommand.h"
#include "widgets/groups/GaugeCarrierFrame.h"
#include "wizards/setup/SetupPictures.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

// The ids are handed out at run time, so they are not compile-time constants and OnButton()
// compares them in an if chain instead of a switch.
const int WBO2CalibrationFrame::idWBOCalBurn = wxNewId();
const int WBO2CalibrationFrame::idWBOCalSend = wxNewId();
const int WBO2CalibrationFrame::idWBOCalStart = wxNewId();
const int WBO2CalibrationFrame::idWBOCalStop = wxNewId();
const int WBO2CalibrationFrame::idWBOCalAuto = wxNewId();
const int WBO2CalibrationFrame::idWBOCalWBO = wxNewId();
const int WBO2CalibrationFrame::idWBOCalHelp = wxNewId();
const int WBO2CalibrationFrame::idWBO2Select = wxNewId();

namespace {

const wxColour Advice(0, 0, 80);
const wxColour Good(0, 80, 0);
// Background of the Burn button once the reading is on target; setSymbolValue() takes it away
// again, as a changed value has yet to be judged.
const wxColour BurnHint(180, 0, 0);

// GetFont() gives a copy, so the bold font has to be set back on the label. The parent window owns
// the label.
wxStaticText* boldLabel(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    wxFont font = label->GetFont();
    font.MakeBold();
    label->SetFont(font);
    return label;
}

} // namespace

WBO2CalibrationFrame::WBO2CalibrationFrame(wxWindow* parent, RTDataMgrBase* rtManager,
                                           STDataMgrBase* stManager, SymbolTable* symbols,
                                           CommandRequestBase* commands)
    : wxFrame(parent, wxID_ANY, "WBO2 Calibration (new)", wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT),
      m_symbols(symbols), m_commands(commands)
{
    m_stepTimer.Start(0);
    SetName("WBO2 Calibration (new)");
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    m_mgr = rtManager;
    if (rtManager)
        rtManager->requireChanged();
    SetDataMgr(stManager);
    if (rtManager)
        rtManager->RegisterViewer(this);
    if (stManager)
        stManager->RegisterViewer(this);
    // Both symbols may be null when the table lacks them, and later uses check for that. They and
    // the controls must be in place before update() below, which reads the symbols and uses the
    // controls unchecked.
    m_calibration = lookUp("wbo2_calibration");
    m_enable = lookUp("wbo2_2_enable");
    buildGUI();
    m_stepTimer.Start(0);
    update();
}

// Still sends a command, so the command queue has to outlive this frame.
WBO2CalibrationFrame::~WBO2CalibrationFrame()
{
    // The ECU leaves its calibration mode whatever the user did.
    send("Manmde00bye");
    m_calibrating = m_automatic = false;
    unregisterViewer();
    if (m_mgr)
    {
        m_mgr->UnRegisterViewer(this);
        onUnRegisterviewer();
    }
    if (m_carrier)
        m_carrier->unregisterViewer();
}

const Symbol* WBO2CalibrationFrame::lookUp(const wxString& name) const
{
    if (!m_symbols)
        return nullptr;
    auto found = m_symbols->find(name);
    return found == m_symbols->end() ? nullptr : found->second;
}

void WBO2CalibrationFrame::buildGUI()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxBitmap side = setuppictures::banner("WBO2 Calibration", 270);
    if (side.IsOk())
        row->Add(new wxStaticBitmap(this, wxID_ANY, side), 0, wxALL, 5);
    row->Add(createInstructionPanel(this), 1, wxALL, 5);
    createGaugePanel();
    row->Add(m_carrier, 0, wxALL, 5);
    SetSizerAndFit(row);

    // Button events travel up from the panel to the frame. Bound without an id, this catches every
    // button below the frame, so OnButton() has to skip the ids it does not know.
    Bind(wxEVT_BUTTON, &WBO2CalibrationFrame::OnButton, this);
    Bind(wxEVT_SPINCTRL, &WBO2CalibrationFrame::OnSpinCtrl, this, idWBOCalWBO);
    Bind(wxEVT_COMBOBOX, &WBO2CalibrationFrame::OnSelectWBO2, this, idWBO2Select);
}

wxWindow* WBO2CalibrationFrame::createInstructionPanel(wxWindow* parent)
{
    auto* panel =
        new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER | wxTAB_TRAVERSAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(boldLabel(panel, "1. Switch off engine and remove LSU4 sensor from exhaust\n"
                                "    Switching off engine is not enough by itself\n\n"
                                "2. Calibrate WBO2 Sensor Calibration\n"
                                "    Manually: Press 'Start cal.' to start calibration.\n"
                                "              Change the value of the WBO2 Calibration textbox.\n"
                                "              The O2 gauge should show 20.9%\n\n"
                                "    Or press 'Auto cal.' to start the automatic calibration\n\n"
                                "    Finally press 'Stop cal.' when sensor is calibrated and press Burn"),
               0, wxALL, 3);
    sizer->Add(10, 10);
    sizer->Add(new wxStaticLine(panel), 0, wxEXPAND | wxALL, 3);
    sizer->Add(10, 10);

    auto* sensorRow = new wxBoxSizer(wxHORIZONTAL);
    sensorRow->Add(new wxStaticText(panel, wxID_ANY, "WBO2"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    wxArrayString sensors;
    sensors.Add("FIRST");
    sensors.Add("SECOND");
    m_choice = new wxComboBox(panel, idWBO2Select, "FIRST", wxDefaultPosition, wxDefaultSize, sensors,
                              wxCB_READONLY);
    m_choice->SetSelection(0);
    // Stays disabled until update() finds the second sensor enabled in the configuration.
    m_choice->Disable();
    sensorRow->Add(m_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    sizer->Add(sensorRow, 0, wxALL, 3);

    sizer->Add(10, 10);
    auto* valueRow = new wxBoxSizer(wxHORIZONTAL);
    valueRow->Add(new wxStaticText(panel, wxID_ANY, "WBO2 Calibration"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                  3);
    // The range matches the clamp in setSymbolValue() and the byte mask in update().
    m_spin =
        new wxSpinCtrl(panel, idWBOCalWBO, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 255, 0);
    valueRow->Add(m_spin, 0, wxALL, 3);
    sizer->Add(valueRow, 0, wxALL, 3);

    auto* statusRow = new wxBoxSizer(wxHORIZONTAL);
    statusRow->Add(boldLabel(panel, "Status:"), 0, wxALL, 3);
    m_status = new wxStaticText(panel, wxID_ANY, "Idle");
    // Kept equal to the label, so that the first "Idle" from refresh() counts as no change.
    m_lastStatus = "Idle";
    statusRow->Add(m_status, 0, wxALL, 3);
    sizer->Add(statusRow, 0, wxALL, 3);

    sizer->Add(8, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto button = [&](int id, const wxString& label) {
        // Buttons of the theme's own size: a fitted one draws its frame over the label's first letters.
        auto* made = new wxButton(panel, id, label);
        buttons->Add(made, 0, wxRIGHT, 4);
        return made;
    };
    m_send = button(idWBOCalSend, "Send");
    m_burn = button(idWBOCalBurn, "Burn");
    m_start = button(idWBOCalStart, "Start cal.");
    m_stop = button(idWBOCalStop, "Stop cal.");
    m_auto = button(idWBOCalAuto, "Auto cal.");
    sizer->Add(buttons, 0, wxALL, 3);
    panel->SetSizer(sizer);
    return panel;
}

void WBO2CalibrationFrame::createGaugePanel()
{
    if (!m_carrier)
        m_carrier = setuppictures::oneGauge(this, m_watched, "wbo2Cal", 205, 207);
}

void WBO2CalibrationFrame::createBitmap(wxBitmap& bitmap)
{
    setuppictures::drawTitle(bitmap, "WBO2 Calibration", 270);
}

void WBO2CalibrationFrame::send(const wxString& text)
{
    if (m_commands)
        m_commands->request(std::make_unique<StringCommand>(text, 0, false));
}

// The chosen sensor decides the command, which is why the sensor choice is locked while
// calibrating. Automatic mode is this same start with m_automatic set afterwards by OnButton().
void WBO2CalibrationFrame::sendStart()
{
    send(m_firstSensor ? "Manmde02bye" : "Manmde03bye");
    m_calibrating = true;
}

void WBO2CalibrationFrame::sendStop()
{
    send("Manmde00bye");
    m_calibrating = false;
    m_automatic = false;
}

void WBO2CalibrationFrame::enableButtons(bool enable)
{
    m_send->Enable(enable);
    m_burn->Enable(enable);
}

// Samples taken under the old value are dropped, so the next average holds only readings that came
// after the change. Without a symbol or data manager nothing is stored or written.
void WBO2CalibrationFrame::setSymbolValue(int value)
{
    m_samples.clear();
    if (m_calibration && m_dataMgr)
    {
        // The value goes into the model first because the write request names only the symbol and
        // position, not the value. The clamp also stops automatic steps at the ends: 255 + 1 stays
        // 255.
        m_dataMgr->setModelData(*m_calibration, 0, 0, std::clamp(value, 0, 255));
        m_dataMgr->requestWrite(*m_calibration, 0, 0);
        m_dataMgr->updateRegisteredViewers();
    }
    m_burn->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

// Moving average over the last m_windowLength readings, or -1 while there are too few; callers
// treat any negative result as "not yet". With a window of 4, the first four calls give -1, and
// the fifth drops the oldest reading and averages readings 2 to 5.
double WBO2CalibrationFrame::getAverage(double reading)
{
    m_samples.push_back(reading);
    if (static_cast<int>(m_samples.size()) <= m_windowLength)
        return -1.0;
    m_samples.pop_front();
    double sum = 0.0;
    for (double sample : m_samples)
        sum += sample;
    return sum / m_windowLength;
}

// A repeated text returns early, so the label is not redrawn for each reading, and a new colour
// takes effect only with a new text. The last 64 texts shown are kept.
void WBO2CalibrationFrame::setStatus(const wxString& text, const wxColour& colour)
{
    if (text == m_lastStatus)
        return;
    m_status->SetLabel(text);
    m_status->SetForegroundColour(colour);
    m_lastStatus = text;
    m_shownStatuses.push_back(text);
    if (m_shownStatuses.size() > 64)
        m_shownStatuses.pop_front();
}

void WBO2CalibrationFrame::doAutoCalibration(double reading)
{
    // Readings in the first half second after a step are ignored and not even sampled, which gives
    // the sensor time to follow the new value.
    if (m_stepTimer.Time() <= 499)
        return;
    const double average = getAverage(reading);
    if (average < 0.0)
        return;
    const int current = m_spin->GetValue();
    if (std::fabs(average - m_target) > m_tolerance)
    {
        // One count per step. For example, with a target of 20.9 and a tolerance of 0.1, an
        // average of 20.5 raises a spin value of 130 to 131, and 21.3 lowers it to 129.
        setSymbolValue(average <= m_target ? current + 1 : current - 1);
        setStatus("Calibration in progress... Please wait", Advice);
        m_stepTimer.Start(0);
        return;
    }
    setStatus("Calibrated", Good);
    m_burn->SetBackgroundColour(BurnHint);
    // The paused time stays above the half-second limit, so later readings are still averaged, and
    // a drift out of tolerance is corrected without another wait. That step's Start(0) sets the
    // clock running again.
    m_stepTimer.Pause();
}

void WBO2CalibrationFrame::refresh(DoubleHash* values)
{
    if (!m_calibrating && !m_automatic)
    {
        setStatus("Idle", *wxBLACK);
        return;
    }
    auto found = values->find(m_watched);
    if (found == values->end())
        return;
    const double reading = found->second;
    // A reading below the limit means the sensor is still warming up; it is left out of the
    // average so that it cannot trigger a step or advice.
    if (reading < m_o2Limit)
    {
        setStatus(m_automatic ? "HEATING...[Autocalibration]" : "HEATING...", *wxRED);
        return;
    }
    if (m_automatic)
    {
        doAutoCalibration(reading);
        return;
    }
    // In manual mode the value is never changed here; the user only gets a hint which way to turn
    // it.
    const double average = getAverage(reading);
    if (average < 0.0)
        return;
    if (std::fabs(average - m_target) <= m_tolerance)
    {
        setStatus("Calibrated", Good);
        m_burn->SetBackgroundColour(BurnHint);
        return;
    }
    setStatus(wxString(average <= m_target ? "Increase" : "Decrease") + " the WBO2 Calibration value",
              Advice);
}

void WBO2CalibrationFrame::update()
{
    enableButtons(m_dataMgr && m_dataMgr->m_connected && m_dataMgr->m_online);
    // Truncated and cut to a byte: 130.7 shows as 130.
    if (m_calibration && m_dataMgr)
        m_spin->SetValue(
            static_cast<int>(std::trunc(m_dataMgr->getDataFromViewerModel(*m_calibration, 0, 0))) & 0xFF);
    if (m_enable && m_dataMgr)
        m_secondEnabled =
            (static_cast<int>(std::trunc(m_dataMgr->getDataFromViewerModel(*m_enable, 0, 0))) & 0xFF) != 0;
    // Switching sensors in mid-calibration would redirect the writes while the ECU still
    // calibrates the other one.
    m_choice->Enable(!m_calibrating && m_secondEnabled);
}

// The choice switches both the symbol written and the start command. If the symbol is missing, the
// spin keeps its value and later sends store nothing.
void WBO2CalibrationFrame::OnSelectWBO2(wxCommandEvent& event)
{
    m_firstSensor = event.GetSelection() == 0;
    m_calibration = lookUp(m_firstSensor ? "wbo2_calibration" : "wbo2_calibration2");
    // The value shown is the chosen sensor's: a Send with nothing stepped gives it back as the ECU holds
    // it, not the other sensor's.
    update();
}

void WBO2CalibrationFrame::OnSpinCtrl(wxSpinEvent&)
{
    // A value stepped in the spin goes as its Send does.
    sendOrHold(m_spin->GetValue(), false);
}

void WBO2CalibrationFrame::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == idWBOCalStart || id == idWBOCalAuto)
    {
        sendStart();
        m_start->Disable();
        m_auto->Disable();
        m_choice->Disable();
        if (id == idWBOCalAuto)
            m_automatic = true;
    }
    else if (id == idWBOCalStop)
    {
        sendStop();
        m_start->Enable();
        m_auto->Enable();
        m_choice->Enable(m_secondEnabled);
    }
    else if (id == idWBOCalSend || id == idWBOCalBurn)
    {
        m_choice->Disable();
        sendOrHold(m_spin->GetValue(), id == idWBOCalBurn);
    }
    else
        event.Skip();
}

// m_hold returns true when it has taken the action to run later; otherwise, or with no m_hold set,
// the value goes at once. The weak pointer keeps a held action from touching a frame destroyed in
// the meantime.
void WBO2CalibrationFrame::sendOrHold(int value, bool burn)
{
    // The value as it is when given; held while the link reads the ECU, it goes after the read.
    std::weak_ptr<bool> alive = m_alive;
    if (!m_hold || !m_hold(burn ? "Burn" : "Send", [this, alive, value, burn] {
            if (alive.lock())
                sendValue(value, burn);
        }))
        sendValue(value, burn);
}

// The write is requested before the burn, so that the burn follows the new value.
void WBO2CalibrationFrame::sendValue(int value, bool burn)
{
    setSymbolValue(value);
    if (!m_dataMgr)
        return;
    if (burn)
        m_dataMgr->requestBurn();
    m_dataMgr->updateRegisteredViewers();
}

void WBO2CalibrationFrame::require()
{
    if (m_mgr)
        m_mgr->registerSymbol(m_watched);
}

void WBO2CalibrationFrame::unregisterSymbols()
{
    if (m_mgr)
        m_mgr->unregisterSymbol(m_watched);
}
