#pragma once

// The strip under the lanes that always shows the whole log: marker lines, the cursor, search hits
// and the selection over the record axis 0..N. A plain function of what it shows, so the graph
// only hands in its state and keeps the image and the marker hit rectangles.

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <map>
#include <optional>
#include <vector>

namespace loggraph {

struct SummaryMarkerKind
{
    wxColour colour;
    double width = 1.0;
    std::vector<int> indices;
};

struct SummaryBarState
{
    int width = 0;
    int height = 0;
    int barTop = 0; // graph row of the bar's top, for the hit rectangles
    int records = 0;
    int cursor = 0;
    int anchor = -1; // selection anchor, -1 without a selection
    int hoverIndex = -1;
    std::vector<SummaryMarkerKind> markers;
    std::vector<std::pair<int, int>> searchHits; // record stretches, start and end
    wxColour cursorColour;
    wxColour frameColour;
    wxColour selectColour;
};

struct SummaryBarImage
{
    wxImage image;                  // with alpha, width x height
    std::map<int, wxRect> hitRects; // record index -> rectangle in graph pixels
    std::optional<double> tooltipX; // set when the hovered marker was drawn
};

// With no records the positions have no scale: only the frame is drawn.
SummaryBarImage DrawSummaryBar(const SummaryBarState& state);

} // namespace loggraph
