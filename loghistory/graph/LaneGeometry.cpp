/*
 * Works out where columns, lanes and values lie in pixels and which record indices a range needs,
 * without any shared state. Columns are counted from the right edge; rows grow downwards, so in a
 * normal range a greater value has a smaller row.
 */
#include "loghistory/graph/LaneGeometry.h"

#include <algorithm>
#include <cmath>

namespace loggraph {

int ColumnWidth(int magnifyRatio, int minDataSize)
{
    return std::max(magnifyRatio, SafeMinDataSize(minDataSize));
}

int ScreenColumnCount(int width, int columnWidth)
{
    return std::max(width, 0) / std::max(columnWidth, 1) + 1;
}

int MaxResolution(int records, int width, int minDataSize)
{
    const int divisor = std::max(width, 0) / SafeMinDataSize(minDataSize) + 1;
    if (divisor == 0 || records <= 0)
        return 0;
    // Rounded up so that the last records fit too: 1000 records on 300 pixels at 4 each give a
    // divisor of 76 and a resolution of 14.
    return (records + divisor - 1) / divisor;
}

std::vector<int> ColumnRecordIdxs(int from, int to, int& resolution)
{
    std::vector<int> out;
    if (resolution < 1)
        resolution = 1;
    // From 10 to 20 at resolution 5 gives 5, 10, 15, 20. A start of 0 makes the first index
    // negative. The wide counter can't overflow when `to` is near the int limit.
    for (long long i = static_cast<long long>(from) - resolution; i <= to; i += resolution)
        out.push_back(static_cast<int>(i));
    return out;
}

std::vector<int> NeededIdxs(int from, int to, int& resolution, int records)
{
    if (IsSlimData(records))
        return {};
    return ColumnRecordIdxs(from, to, resolution);
}

LaneSpan LaneBounds(int areaHeight, int lanes, int index, int separator)
{
    LaneSpan span;
    if (lanes <= 0 || areaHeight <= 0)
        return span;
    const int h = static_cast<int>(static_cast<unsigned>(areaHeight) / static_cast<unsigned>(lanes));
    span.top = index * h;
    // 100 rows in 3 lanes with separator 1: h is 33, lane 1 runs from 33 to 64, and row 99 belongs
    // to no lane.
    span.bottom = (index + 1) * h - separator - 1;
    return span;
}

double ValueRow(double value, double min, double max, double top, double bottom)
{
    if (max == min)
        return (top + bottom) / 2.0;
    // Not clamped: a value outside min..max gets a row outside the lane, which DrawCurvePiece
    // relies on to leave out invisible steps.
    return bottom - (value - min) / (max - min) * (bottom - top);
}

int FlagRow(double top, double bottom, double displayRatio, double flagLineWidth, int k)
{
    return static_cast<int>(bottom - (bottom - top) * displayRatio - (flagLineWidth + 2) * k);
}

int ColumnsLeftOfScreen(int width, int count, int columnWidth)
{
    int dropped = 0;
    // Left edges grow with the index, so the first column still partly visible ends the count.
    while (dropped < count && ColumnX(width, count, dropped, columnWidth) <= -columnWidth)
        ++dropped;
    return dropped;
}

} // namespace loggraph
