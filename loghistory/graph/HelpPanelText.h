#pragma once

// The two columns of the log graph's hot-key help: bound command titles on the left, their keys on the
// right, line for line, ordered by title.

#include <wx/string.h>

#include <utility>
#include <vector>

namespace loggraph {

struct HelpPanelText
{
    wxString titles;
    wxString keys;
};

// Bindings as (title, key string).
HelpPanelText BuildHelpPanelText(std::vector<std::pair<wxString, wxString>> bindings);

// The face text while the log is too short to draw.
inline wxString SlimDataText(bool slim)
{
    return slim ? wxString("Error: not enough data!") : wxString();
}

} // namespace loggraph
