#pragma once
// Where the time ruler puts its ticks and how far its column lines reach, from the lane cache's record
// times alone; the drawing only renders what this decides.
#include <wx/string.h>

#include <vector>

namespace loggraph {

struct RulerTick
{
    int timeMs = 0;
    double x = 0;   // tick position in graph pixels
    wxString label; // compact time text
};

// Ticks for columns with record times `times` (ascending columns, first column's left edge x0) on a ruler
// of width `width`.  Empty when there are fewer than 2 columns or the span is too short for a step.
std::vector<RulerTick> LayoutRulerTicks(const std::vector<int>& times, double x0, int width, int majorDiv);

// Height of the ruler layer with the column lines: the ruler height plus "verticallines_height" (a pixel
// count, or a share of the lanes area with a percent sign, clamped to 1..100).  A text that does not
// parse gives false and the ruler height alone; a negative pixel count draws no lines.
bool VerticalLinesExtent(const wxString& setting, int rulerHeight, int lanesHeight, int& extent);

// The "time_selected" bubble's text for a selection whose ends lie at t1 and t2 ms.
wxString SelectedTimeText(int t1, int t2);

} // namespace loggraph
