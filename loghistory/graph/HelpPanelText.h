#pragma once

// The two columns of the log graph's hot-key help: bound command titles on the left, their keys on the
// right, line for line, ordered by title.

#include "loghistory/graph/LaneGeometry.h"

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

// The face text of a graph that shows `shown` records while its log holds `logged`: empty when the graph
// has enough to draw; while it is too short, the error only when the log is too, else what to do to see
// them (a graph online keeps the length it took until its Update button is pressed).
inline wxString SlimDataText(int shown, int logged)
{
    if (!IsSlimData(shown))
        return wxString();
    return IsSlimData(logged) ? wxString("Error: not enough data!")
                              : wxString("Press Update to show the records logged so far");
}

} // namespace loggraph
