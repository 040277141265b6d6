// The gauge text of a custom-value gauge: a quoted printf-style format followed by comma-separated
// expressions over realtime symbols. The checker splits it into literal segments and placeholders, the
// arguments and the names they use; the renderer fills the placeholders from the evaluated expressions.
// Placeholders never reach printf as typed: each is rebuilt from its parsed flags, a width and a precision
// held to 64, no length letter, an int32 for c d i o x X and a double for f.
#pragma once

#include "common/Containers.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <set>
#include <vector>

class CustomValueText
{
public:
    /// The largest width and precision a placeholder keeps.
    static constexpr int MaxWidth = 64;

    /// Checks and splits the text. False with `error` set when it cannot be shown; `warning` is set
    /// (and the result true) when placeholders and arguments do not pair up.
    bool parse(const wxString& gaugeText);

    /// The display text: each placeholder filled with the value `evaluate` gives for its argument (NaN
    /// stands for an argument that cannot be evaluated and shows "-NA-"), "-unknown-" where the arguments
    /// ran out, "(ERR)" for a placeholder cut short; pairs of tildes become one percent sign.
    wxString render(const std::function<double(const wxString& argument)>& evaluate) const;

    /// The display text over a realtime value table: one variable list and one parser serve every
    /// placeholder; an argument that does not evaluate shows "-NA-".
    wxString render(const DoubleHash& values) const;

    /// One placeholder ("%-08.3f", "%lu ", ...) applied to a value; "(ERR)" when it has no conversion,
    /// "-NA-" for NaN and, with an integer conversion, for a value outside int32.
    static wxString FormatPlaceholder(const wxString& placeholder, double value);

    void clear();

    wxString error;
    wxString warning;
    std::vector<wxString> segments;
    std::vector<wxString> arguments;
    /// The names the arguments use, as the expression parser reads them.
    std::set<wxString> names;
    int placeholders = 0;
};
