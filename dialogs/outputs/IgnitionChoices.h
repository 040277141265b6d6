// What the ignition output panel shows for the configuration: the outputs other functions take, the
// ignition outputs still offered (single outputs or dual pairs) and each row's output, "CONFLICT" or
// "INVALID".
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <map>
#include <vector>

struct IgnitionRowView
{
    /// The row's h[2] symbol exists; a row without one is left as it was.
    bool present = false;
    bool inUse = false;
    /// The stored value in two lower-case hex digits.
    wxString codeText;
    /// The offered label, "CONFLICT" or "INVALID".
    wxString shown;
    bool conflict = false;
    bool invalid = false;
};

struct IgnitionView
{
    /// False without "ignchmax": only the mode is known, the rows stay as they are.
    bool hasRows = false;
    bool dual = false;
    int ignchmax = 0;
    std::vector<int> usedOutputs;
    /// Sorted labels every row offers.
    wxArrayString labels;
    /// Label to code (dual: first code × 256 + second code).
    std::map<wxString, int> labelToCode;
    /// Code (dual: first code) to label.
    std::map<int, wxString> codeToLabel;
    IgnitionRowView rows[8];
    std::vector<wxString> notes;
};

struct IgnitionInput
{
    /// A configuration value's low byte; false when the symbol does not exist.
    std::function<bool(const wxString& symbol, int& value)> value;
    /// The output symbols of other functions that the description holds.
    wxArrayString validSymbols;
};

/// Builds the view from the configuration and the output channel database.
IgnitionView buildIgnitionView(const IgnitionInput& input);
