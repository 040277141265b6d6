// The wide-band oxygen sensor calibration window: with the sensor in free air the ECU is put into its
// calibration mode, and the sensor's calibration value is changed by hand or stepped automatically until
// the oxygen reading "stallO2" averages 20.9 %; the value is then sent and burned.
#pragma once

#include "common/Containers.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "wizards/setup/CalibrationViewer.h"

#include <wx/frame.h>
#include <wx/stopwatch.h>

#include <deque>
#include <functional>
#include <memory>

class CommandRequestBase;
class GaugeCarrierPanel;
class wxButton;
class wxComboBox;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;

class WBO2CalibrationFrame : public wxFrame, public CalibrationViewer
{
public:
    static const int idWBOCalBurn, idWBOCalSend, idWBOCalStart, idWBOCalStop, idWBOCalAuto, idWBOCalWBO,
        idWBOCalHelp, idWBO2Select;

    WBO2CalibrationFrame(wxWindow* parent, RTDataMgrBase* rtManager, STDataMgrBase* stManager,
                         SymbolTable* symbols, CommandRequestBase* commands);
    ~WBO2CalibrationFrame() override;

    void setO2Limit(double limit) { m_o2Limit = limit; }
    /// Send and Burn write the ECU's page: while the link reads it they go through `hold` (given the
    /// button's label and the run that does it; true when the run is held for later). May be empty.
    using Hold = std::function<bool(const wxString& button, std::function<void()> run)>;
    void setHold(Hold hold) { m_hold = std::move(hold); }
    void sendStart();
    void sendStop();
    void setSymbolValue(int value);
    /// The mean of the latest 20 readings once 21 have come since the window was emptied; -1 before.
    double getAverage(double reading);
    void doAutoCalibration(double reading);
    void setStatus(const wxString& text, const wxColour& colour);
    void enableButtons(bool enable);

    void buildGUI();
    wxWindow* createInstructionPanel(wxWindow* parent);
    void createGaugePanel();
    void createBitmap(wxBitmap& bitmap);

    bool isCalibrating() const { return m_calibrating; }
    bool isAutomatic() const { return m_automatic; }
    wxString status() const { return m_lastStatus; }
    /// The latest statuses shown, oldest first (at most 64): a status can come and go between two looks.
    const std::deque<wxString>& shownStatuses() const { return m_shownStatuses; }
    wxSpinCtrl* spin() const { return m_spin; }
    wxButton* burnButton() const { return m_burn; }
    /// Lets a test step the automatic calibration without waiting out the pause between steps.
    void restartStepTimer(long ms) { m_stepTimer.Start(ms); }

    void refresh(DoubleHash* values) override;
    void require() override;
    void unregisterSymbols() override;

    void update() override;

private:
    void OnButton(wxCommandEvent& event);
    void OnSpinCtrl(wxSpinEvent& event);
    void OnSelectWBO2(wxCommandEvent& event);
    void send(const wxString& text);
    /// sendValue now, or after the link's read of the ECU where the hold takes it.
    void sendOrHold(int value, bool burn);
    /// The calibration value written, and burnt with `burn`.
    void sendValue(int value, bool burn);
    const Symbol* lookUp(const wxString& name) const;

    const int m_windowLength = 20;
    SymbolTable* m_symbols;
    CommandRequestBase* m_commands;
    GaugeCarrierPanel* m_carrier = nullptr;
    wxComboBox* m_choice = nullptr;
    wxSpinCtrl* m_spin = nullptr;
    wxButton* m_send = nullptr;
    wxButton* m_burn = nullptr;
    wxButton* m_start = nullptr;
    wxButton* m_stop = nullptr;
    wxButton* m_auto = nullptr;
    wxStaticText* m_status = nullptr;
    std::deque<wxString> m_shownStatuses;
    double m_o2Limit = 8.0;
    wxString m_watched = "stallO2";
    double m_target = 20.9;
    bool m_calibrating = false;
    bool m_automatic = false;
    double m_tolerance = 0.09;
    std::deque<double> m_samples;
    const Symbol* m_calibration = nullptr;
    const Symbol* m_enable = nullptr;
    wxString m_lastStatus;
    wxStopWatch m_stepTimer;
    bool m_firstSensor = true;
    bool m_secondEnabled = false;
    Hold m_hold;
    /// Gone with the window: a held Send of a closed window does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
