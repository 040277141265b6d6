#pragma once

// Column and lane arithmetic of the log graph's lanes: plain functions of the graph's numbers, so the
// picture can be reasoned about (and tested) without a window.

#include <vector>

namespace loggraph {

// Fewer records than this and the graph fetches and draws nothing.
constexpr int kMinHistoryLen = 4;

inline bool IsSlimData(int records)
{
    return records < kMinHistoryLen;
}

// A "mindatasize" of 0 or less would divide by zero further on; one pixel is the narrowest column.
inline int SafeMinDataSize(int minDataSize)
{
    return minDataSize < 1 ? 1 : minDataSize;
}

// Pixels per column: the zoom's wish, never narrower than the theme's minimum.
int ColumnWidth(int magnifyRatio, int minDataSize);

// Columns on a screen of `width` pixels (one partly hidden column more than fits).
int ScreenColumnCount(int width, int columnWidth);

// Records per column at which the whole history fits the screen at the narrowest column.
int MaxResolution(int records, int width, int minDataSize);

// The records a range of columns from..to needs: the predecessor of the first column, then every
// `resolution`-th record. A resolution below 1 is used, and stored back, as 1.
std::vector<int> NeededIdxs(int from, int to, int& resolution, int records);
// The same without the history-length check.
std::vector<int> ColumnRecordIdxs(int from, int to, int& resolution);

// Span of the column cache; an empty cache (both indices -1) spans one resolution.
inline int DataLen(int left, int right, int resolution)
{
    return right + resolution - left;
}

struct LaneSpan
{
    int top = 0;
    int bottom = 0;
};

// Lane `index` of `lanes` in an area of `areaHeight` rows, in area coordinates.
LaneSpan LaneBounds(int areaHeight, int lanes, int index, int separator);

// The row of a value in a lane. An empty range (max equal to min) has no scale: the curve runs flat
// through the middle of the lane instead of dividing by zero.
double ValueRow(double value, double min, double max, double top, double bottom);

// The row of the k-th (from 1) flag of a lane.
int FlagRow(double top, double bottom, double displayRatio, double flagLineWidth, int k);

// How many leading columns of `count` right-aligned columns of width `columnWidth` lie wholly left of
// a screen `width` pixels wide.
int ColumnsLeftOfScreen(int width, int count, int columnWidth);

// Left edge of column j of `count` right-aligned columns.
inline int ColumnX(int width, int count, int j, int columnWidth)
{
    return width - (count - j) * columnWidth;
}

} // namespace loggraph
