// The labels of the output choice lists and the maps between labels and output codes, built once from the
// output channel database's records.
#pragma once
#include "firmware/config/rules/OutputChannelSQL.h"

#include <wx/arrstr.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

/// The label of a channel code: the title, the channel (a letter "A".."D" for channels 3-6 of type 6),
/// the current, the kind and the connector pin.
wxString outputLabel(const OutputType& record, int code);

/// Every choice with its code: "Disabled", one label per channel code, "INVALID", "CONFLICT".
struct OutputLabels
{
    /// Records for the codes 0-255, empty where the database has none.
    std::array<std::unique_ptr<OutputType>, 256> typeCache;
    wxArrayString allChoices;
    std::map<wxString, int> labelToCode;
    /// Inverted forms (bit 7) share the label, except for AIM outputs.
    std::map<int, wxString> codeToLabel;
    std::vector<int> channelCodes;

    /// Reads every record once and builds the lists. A channel code whose type has no record is left out.
    void build();
    /// The label of a code, empty when it has none.
    wxString label(int code) const;
    /// The code of a label; -3 when it is none of the choices.
    int code(const wxString& label) const;
};
