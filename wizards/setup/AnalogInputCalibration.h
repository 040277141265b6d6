// Two-point calibration of one of the ECU's analog inputs: the straight line through two (voltage,
// value) points, encoded as a scale byte and a signed offset byte with their multiplier codes, and the
// window that computes it and writes the four bytes of the chosen channel.
#pragma once

#include "common/Containers.h"
#include "data/symbols/Symbol.h"

#include <wx/frame.h>

#include <utility>
#include <vector>

class STDataMgrBase;

struct AnalogInputCalibrationSettings
{
    double translationA = 0.0;
    double translationB = 0.0;
    unsigned char scale = 0;
    unsigned char scaleMultiplier = 1;
    signed char offset = 0;
    unsigned char offsetMultiplier = 1;
};

class AnalogInputCalibrationCalculator
{
public:
    /// x1, x2 are the inputs as fractions of 5 V; fills `settings` only on success.
    static bool calculate(double x1, double y1, double x2, double y2,
                          AnalogInputCalibrationSettings& settings);
    static bool getTranslationA(double value, unsigned char& byte, unsigned char& multiplier);
    static bool getTranslationB(double value, signed char& byte, unsigned char& multiplier);
};

class AnalogInputCalibrationWizard : public wxFrame
{
public:
    enum
    {
        ID_MIN_VOLT = 10000,
        ID_MAX_VOLT = 10001,
        ID_MIN_VALUE = 10002,
        ID_MAX_VALUE = 10003,
        ID_A = 10004,
        ID_B = 10005,
        ID_SCALE = 10006,
        ID_SCALE_MULT = 10007,
        ID_OFFSET = 10008,
        ID_OFFSET_MULT = 10009,
        ID_CALCULATE = 10010,
        ID_CHANNEL = 10011,
        ID_BURN = 10012,
        ID_WRITE = 10013
    };

    AnalogInputCalibrationWizard(wxWindow* parent, STDataMgrBase* dataMgr, SymbolTable* symbols);

    void CreateControls();
    wxString getMultiplierString(int code) const;
    void OnCalculateButton(wxCommandEvent& event);
    void OnWriteButton(wxCommandEvent& event);
    void OnBurnButton(wxCommandEvent& event);
    /// Hands the four bytes of the chosen channel to the data manager; false (nothing written) when the
    /// description lacks one of them.
    bool write();
    /// Tells a Write or Burn pressed before a Calculate that stands.
    void tellNothingCalculated();
    /// A calculation that stands and that the configuration does not hold for the chosen channel.
    bool holdsUnsentCalculation() const;

    const AnalogInputCalibrationSettings& settings() const { return m_settings; }
    bool isCalculated() const { return m_calculated; }

    /// The answers to the question the window asks before it closes over a calculation not written.
    enum
    {
        ID_CLOSE_WRITE = 29311,
        ID_CLOSE_BURN = 29312,
        ID_CLOSE_WITHOUT = 29313
    };

private:
    /// The chosen channel's four symbols with the calculation's values; the names the description lacks go
    /// to `missing`.
    std::vector<std::pair<const Symbol*, double>> channelValues(wxString& channel, wxString& missing) const;
    /// With a calculation the ECU has not taken, asks over the window whether to write or burn it first,
    /// close without it or stay; a close given while it asks is refused.
    void OnClose(wxCloseEvent& event);

    Int2StringHash m_multiplierNames;
    SymbolTable* m_symbols;
    STDataMgrBase* m_dataMgr;
    AnalogInputCalibrationSettings m_settings;
    bool m_calculated = false;
    bool m_asking = false;

    wxDECLARE_EVENT_TABLE();
};
