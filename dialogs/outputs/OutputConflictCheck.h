// The check behind every refresh of the output channels panel: which outputs each row may still choose,
// and which rows show "CONFLICT" (an output used twice, by another row or by a setting outside the panel)
// or "INVALID" (a code that names no known output).
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <map>
#include <vector>

struct OutputCheckRow
{
    /// The row's configuration symbol ("vvti_channel", "iac_sol_channel", ...).
    wxString symbol;
    /// The row's output code, all eight bits (bit 7 the inversion).
    int code = 0xFF;
};

struct OutputCheckInput
{
    std::vector<OutputCheckRow> rows;
    /// A configuration value as a byte (truncated, low eight bits); false when the symbol does not exist.
    std::function<bool(const wxString& symbol, int& value)> value;
    /// The output an ignition output value drives (the database's ignition map).
    std::function<bool(bool dual, unsigned char h2x, unsigned char& type, unsigned char& channel)>
        ignitionMapping;
    /// Whether AIM outputs may be chosen for a row's symbol; unset allows them everywhere.
    std::function<bool(const wxString& symbol)> aimAllowed;
    /// The label of every known code (codes without one name no output).
    std::map<int, wxString> codeToLabel;
    /// Every label a row may choose, "Disabled" included.
    wxArrayString allChoices;
};

struct OutputCheckRowResult
{
    /// The sorted list the row's choice box offers.
    wxArrayString choices;
    /// "Disabled", the output's label, "INVALID" or "CONFLICT".
    wxString shown;
    bool conflict = false;
    bool invalid = false;
};

struct OutputCheckResult
{
    std::vector<OutputCheckRowResult> rows;
    bool hasConflict = false;
    bool hasInvalid = false;
    /// Lines for the log (missing symbols of the dual idle solenoid).
    std::vector<wxString> notes;
};

/// Runs the check. Settings the description lacks ("ignchmax", "ign_out_dual", an ignition output symbol,
/// the camshaft or idle valve symbols) skip their part of the check.
OutputCheckResult checkOutputs(const OutputCheckInput& input);
