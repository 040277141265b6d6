#pragma once

// The two columns of the log graph's hot-key help: bound command titles on the left, their keys on the
// right, line for line, ordered by title.

#include "loghistory/graph/LaneGeometry.h"

#include <wx/arrstr.h>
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

// The same lines in `columns` columns (at least 1) read top to bottom, then left to right; each column
// holds as many lines as the first, the last the rest. Never an empty column.
std::vector<HelpPanelText> SplitHelpColumns(const HelpPanelText& text, int columns);

// The lines [first, first + count) of both columns (fewer at the end of the list).
HelpPanelText HelpLines(const HelpPanelText& text, int first, int count);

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
