#pragma once

// The data side of the log graph's lanes without the window: records become columns of small images
// (drawn once, then only moved), the columns are right-aligned on the screen, and composed into one
// transparent layer. The graph hands in its profile as lanes of symbols and its theme numbers.

#include "loghistory/graph/GraphDataDescriptor.h"
#include "loghistory/graph/LaneGeometry.h"

#include <wx/colour.h>
#include <wx/image.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class wxAgg;

namespace loggraph {

struct LaneSymbol
{
    wxString name;
    bool flag = false;
    double min = 0;
    double max = 0;
    double scale = 1.0;
    std::optional<double> limitMin;
    std::optional<double> limitMax;
    wxColour colour;
    wxColour overColour;
};

struct Lane
{
    double flagDisplayRatio = 0;
    std::vector<LaneSymbol> symbols;
};

struct LaneTheme
{
    double lineWidth = 1.0;
    double flagLineWidth = 3.0;
    int cellSeparator = 1;
    int minDataSize = 1;
};

class LaneComposer
{
public:
    LaneComposer();
    ~LaneComposer();

    // A new profile, theme or size: the cached columns no longer fit and are dropped.
    void Configure(std::vector<Lane> lanes, const LaneTheme& theme, int width, int areaHeight);
    void SetColumnWidth(int magnifyRatio) { m_columnWidth = ColumnWidth(magnifyRatio, m_theme.minDataSize); }
    void SetOffset(const wxString& symbol, int offset) { m_offsets[symbol] = offset; }

    // One column per record after the first (the first is only the predecessor). Appends to `into`, or
    // to the cache when `into` is null. The records are taken over.
    void DrawGraph(std::vector<std::unique_ptr<DoubleHash>> records,
                   GraphDataDescriptorArray* into = nullptr);
    // One column from two records; null when nothing can be drawn.
    std::unique_ptr<GraphDataDescriptor> DrawData(wxAgg& canvas, std::unique_ptr<DoubleHash> cur,
                                                  const DoubleHash& prev);

    // The screen moved right along the cached columns' grid: the columns before the one of record
    // `firstIndex` go and `records` (the last cached column's predecessor copy first, then the new
    // records) add columns on the right. The layer is moved by the dropped columns and only the new ones
    // are composed into it. False, with nothing changed, when no cached column but the first has that
    // record.
    bool ScrollGraph(int firstIndex, std::vector<std::unique_ptr<DoubleHash>> records);

    void CalculateGraphDataPositions();
    void ClearGraphDataArray() { m_columns.clear(); }
    // The lane layer (width x area height, transparent where no lane image lies).
    const wxImage& MakeGraphBitmap(bool placeFirst);

    GraphDataDescriptorArray& Columns() { return m_columns; }
    int GetLeftIdx() const { return m_columns.empty() ? -1 : m_columns.front()->recordIndex; }
    int GetRightIdx() const { return m_columns.empty() ? -1 : m_columns.back()->recordIndex; }
    int GetStep() const { return m_columnWidth; }
    const wxImage& Layer() const { return m_layer; }
    // How often records were drawn into the cached columns: the costly part of showing another range.
    unsigned Draws() const { return m_draws; }

private:
    std::vector<Lane> m_lanes;
    LaneTheme m_theme;
    int m_width = 0;
    int m_areaHeight = 0;
    int m_columnWidth = 1;
    std::map<wxString, int> m_offsets;
    GraphDataDescriptorArray m_columns;
    wxImage m_layer;
    unsigned m_draws = 0;
};

} // namespace loggraph
