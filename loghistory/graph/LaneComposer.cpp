/*
 * Draws pairs of neighbouring records as columns of small images and merges these into one layer
 * with alpha. Configure sets the lanes, theme and sizes that the drawing reads, so it comes first.
 * DrawGraph then fills the column cache through DrawData, CalculateGraphDataPositions drops what
 * has left the screen and places the rest, and MakeGraphBitmap merges the placed columns.
 * ScrollGraph runs the same steps for a move to the right but reuses the pixels already in the
 * layer where it can.
 */
#include "loghistory/graph/LaneComposer.h"

#include "drawing/wxAgg.h"
#include "loghistory/graph/LaneStrokes.h"

#include <algorithm>
#include <cstring>

namespace loggraph {

LaneComposer::LaneComposer() = default;
LaneComposer::~LaneComposer() = default;

// Symbol offsets and the layer image survive this call; MakeGraphBitmap replaces the layer once
// its size no longer matches.
void LaneComposer::Configure(std::vector<Lane> lanes, const LaneTheme& theme, int width, int areaHeight)
{
    m_lanes = std::move(lanes);
    m_theme = theme;
    m_theme.minDataSize = SafeMinDataSize(theme.minDataSize);
    m_width = std::max(width, 0);
    m_areaHeight = std::max(areaHeight, 0);
    // Only ever raises the width: a wider column chosen through SetColumnWidth is kept, and the
    // result is at least 1 because the minimum has just been made so.
    m_columnWidth = std::max(m_columnWidth, m_theme.minDataSize);
    m_columns.clear();
}

void LaneComposer::DrawGraph(std::vector<std::unique_ptr<DoubleHash>> records, GraphDataDescriptorArray* into)
{
    // Only draws into the cache count. The count rises before the length check, so a batch too
    // short to give a column is counted too.
    if (!into)
        ++m_draws;
    GraphDataDescriptorArray& target = into ? *into : m_columns;
    // The first record only serves as predecessor, so one record gives no column. The height test
    // matches the one in DrawData: past it, DrawData gives a column for each pair passed on, and
    // no table that prev still points to is destroyed early.
    if (records.size() < 2 || m_areaHeight <= 9)
        return;
    // One canvas for the whole batch, cleared before each piece.
    wxAgg canvas(m_columnWidth, m_areaHeight);
    // A column takes its record over, so the predecessor is reached through a pointer that stays valid
    // whether the column or the batch owns it; tables no column keeps are released with the batch.
    const DoubleHash* prev = records[0].get();
    // A null record costs two columns, its own and that of the record after it, which then has no
    // predecessor: A, null, C, D give a column for D only.
    for (size_t i = 1; i < records.size(); ++i)
    {
        const DoubleHash* cur = records[i].get();
        if (cur && prev)
        {
            if (auto column = DrawData(canvas, std::move(records[i]), *prev))
                target.push_back(std::move(column));
        }
        prev = cur;
    }
}

std::unique_ptr<GraphDataDescriptor> LaneComposer::DrawData(wxAgg& canvas, std::unique_ptr<DoubleHash> cur,
                                                            const DoubleHash& prev)
{
    if (!cur || m_areaHeight <= 9)
        return nullptr;
    // A record without this entry gets index 0, which ScrollGraph would then match as record 0.
    const auto idx = cur->find("rtidx");
    const int recordIndex = idx == cur->end() ? 0 : static_cast<int>(idx->second);
    // Bound before the table moves into the column. The move hands over the pointer and not the
    // object, so the reference stays good while the column lives.
    const DoubleHash& values = *cur;
    auto column = std::make_unique<GraphDataDescriptor>(std::move(cur), recordIndex, m_columnWidth, 0);
    const int lanes = static_cast<int>(m_lanes.size());
    for (int i = 0; i < lanes; ++i)
    {
        const LaneSpan span = LaneBounds(m_areaHeight, lanes, i, m_theme.cellSeparator);
        // Counts the lane's flags that have a value in both records, whether or not they are on. A
        // flag going off thus leaves the flags after it on their rows.
        int k = 0;
        for (const LaneSymbol& s : m_lanes[i].symbols)
        {
            const auto vc = values.find(s.name);
            const auto vp = prev.find(s.name);
            // A curve needs both ends and a flag its earlier state, so a symbol missing from
            // either record leaves a gap in this column.
            if (vc == values.end() || vp == prev.end())
                continue;
            const auto off = m_offsets.find(s.name);
            const int offset = off == m_offsets.end() ? 0 : off->second;
            PieceImage piece;
            if (s.flag)
            {
                FlagPiece f;
                f.columnWidth = m_columnWidth;
                f.top = span.top;
                f.bottom = span.bottom;
                f.current = vc->second;
                f.previous = vp->second;
                f.displayRatio = m_lanes[i].flagDisplayRatio;
                f.flagLineWidth = m_theme.flagLineWidth;
                f.k = ++k;
                f.colour = s.colour;
                f.offset = offset;
                piece = DrawFlagPiece(canvas, f);
            }
            else
            {
                CurvePiece c;
                c.columnWidth = m_columnWidth;
                c.top = span.top;
                c.bottom = span.bottom;
                c.min = s.min;
                c.max = s.max;
                c.current = vc->second;
                c.previous = vp->second;
                c.scale = s.scale;
                c.lineWidth = m_theme.lineWidth;
                c.limitMin = s.limitMin;
                c.limitMax = s.limitMax;
                c.colour = s.colour;
                c.overColour = s.overColour;
                c.separator = m_theme.cellSeparator;
                c.offset = offset;
                piece = DrawCurvePiece(canvas, c);
            }
            // A piece without an image, such as a flag that is off or a curve outside its lane,
            // adds nothing to the column.
            if (piece.image)
                column->AddImage(s.name, std::move(piece.image), piece.row);
        }
    }
    return column;
}

void LaneComposer::CalculateGraphDataPositions()
{
    const int n = static_cast<int>(m_columns.size());
    // With a width of 100 and 13 columns of 10, the left edges start at -30, -20, -10 and 0, so 3
    // columns go. The others keep their place, because ColumnX counts from the right edge.
    const int drop = ColumnsLeftOfScreen(m_width, n, m_columnWidth);
    m_columns.erase(m_columns.begin(), m_columns.begin() + drop);
    const int kept = static_cast<int>(m_columns.size());
    for (int j = 0; j < kept; ++j)
        m_columns[j]->x = ColumnX(m_width, kept, j, m_columnWidth);
}

const wxImage& LaneComposer::MakeGraphBitmap(bool placeFirst)
{
    // Pass false only when the positions are already up to date, as ScrollGraph does after placing
    // the columns itself.
    if (placeFirst)
        CalculateGraphDataPositions();
    if (m_width < 1 || m_areaHeight < 1)
    {
        m_layer = wxImage();
        return m_layer;
    }
    if (!m_layer.IsOk() || m_layer.GetWidth() != m_width || m_layer.GetHeight() != m_areaHeight)
    {
        m_layer = wxImage(m_width, m_areaHeight, true);
        // Gives the image its alpha buffer; without one GetAlpha returns null and the clearing
        // below would write through it.
        m_layer.SetAlpha();
    }
    // The buffer is reused between redraws: only cleared.
    std::memset(m_layer.GetData(), 0, static_cast<size_t>(m_width) * m_areaHeight * 3);
    std::memset(m_layer.GetAlpha(), 0, static_cast<size_t>(m_width) * m_areaHeight);
    for (const auto& column : m_columns)
        column->MergeToImage(m_layer);
    return m_layer;
}

bool LaneComposer::ScrollGraph(int firstIndex, std::vector<std::unique_ptr<DoubleHash>> records)
{
    const auto first = std::find_if(m_columns.begin(), m_columns.end(),
                                    [firstIndex](const auto& c) { return c->recordIndex == firstIndex; });
    // Nothing to drop also means no scroll. The records were handed over by value, so they are
    // gone for the caller even when the answer is false.
    if (first == m_columns.end() || first == m_columns.begin())
        return false;
    const size_t oldCount = m_columns.size();
    const size_t dropped = static_cast<size_t>(first - m_columns.begin());
    m_columns.erase(m_columns.begin(), first);
    // Taken between the erase and DrawGraph: it marks where the new columns start in the cache.
    const size_t kept = m_columns.size();
    DrawGraph(std::move(records));
    CalculateGraphDataPositions();
    // Only while every kept column moves by the same whole columns is the moved layer what a fresh
    // composition would give; the columns never overlap, so each one's pixels move with it.
    const long shift = static_cast<long>(dropped) * m_columnWidth;
    const bool sameLayer = m_layer.IsOk() && m_layer.GetWidth() == m_width &&
                           m_layer.GetHeight() == m_areaHeight && m_layer.HasAlpha();
    // An equal count means as many columns came as went, so each kept one moved left by exactly
    // the shift. With 10 columns and 2 dropped, that takes 3 records: the predecessor and 2 new
    // ones. In other cases the layer is composed afresh.
    if (!sameLayer || m_columns.size() != oldCount || kept > m_columns.size() || shift >= m_width)
    {
        MakeGraphBitmap(false);
        return true;
    }
    const size_t w = static_cast<size_t>(m_width);
    const size_t dx = static_cast<size_t>(shift);
    unsigned char* rgb = m_layer.GetData();
    unsigned char* alpha = m_layer.GetAlpha();
    for (size_t y = 0; y < static_cast<size_t>(m_areaHeight); ++y)
    {
        unsigned char* row = rgb + y * w * 3;
        // Source and target overlap, hence memmove. With a width of 100 and a shift of 20, pixels
        // 20 to 99 move to 0 to 79, and 80 to 99 are cleared so that the new columns don't merge
        // over old pixels.
        std::memmove(row, row + dx * 3, (w - dx) * 3);
        std::memset(row + (w - dx) * 3, 0, dx * 3);
        unsigned char* arow = alpha + y * w;
        std::memmove(arow, arow + dx, w - dx);
        std::memset(arow + (w - dx), 0, dx);
    }
    for (size_t i = kept; i < m_columns.size(); ++i)
        m_columns[i]->MergeToImage(m_layer);
    return true;
}

} // namespace loggraph
