/*
 * Converts between alignment bits and the cells of a 3 × 3 grid, and draws that grid as an icon.
 * CreateImage finds the cell to mark through FlagToPos, and CreateImageToAll walks the nine
 * positions through PosToFlag and CreateImage.
 */
#include "widgets/AlignmentHelper.h"
#include "common/Geometry.h"
#include "drawing/wxAgg2.h"

#include <memory>

int AlignmentHelper::FlagToPos(long flags)
{
    // Bottom with horizontal centring gives row 2 and column 1, so 2 * 3 + 1 = 7.
    const int row = (flags & wxALIGN_CENTER_VERTICAL) ? 1 : (flags & wxALIGN_BOTTOM) ? 2 : 0;
    const int column = (flags & wxALIGN_CENTER_HORIZONTAL) ? 1 : (flags & wxALIGN_RIGHT) ? 2 : 0;
    return row * 3 + column;
}

int AlignmentHelper::PosToFlag(long position)
{
    static const int rows[] = {0, wxALIGN_CENTER_VERTICAL, wxALIGN_BOTTOM};
    static const int columns[] = {0, wxALIGN_CENTER_HORIZONTAL, wxALIGN_RIGHT};
    const long row = position / 3;
    const long column = position % 3;
    // Cells outside the grid have no alignment of their own: they read as top left.
    if (position < 0 || row > 2)
        return 0;
    return rows[row] | columns[column];
}

wxImage AlignmentHelper::CreateImage(long flags, int size, const wxColour& colour)
{
    if (size < 1)
        return wxImage();
    wxAgg2 canvas(static_cast<unsigned>(size), static_cast<unsigned>(size), wxColour(0, 0, 0, 0));
    // Size 32 gives cell 8 and line width 2: columns start at 3, 13 and 23 and are 6 wide, so the
    // last ends at 29.
    const int cell = size / 4;
    const double lw = size * 0.0625;
    canvas.setBrush(colour);
    canvas.setPen(colour);
    canvas.setPenWidth(lw);
    const int selected = flags < 0 ? -1 : FlagToPos(flags);
    for (int i = 0; i < 9; ++i)
    {
        const int row = i / 3;
        const int column = i % 3;
        wxRealRect rect(1.5 * lw + column * (lw + cell), 1.5 * lw + row * (lw + cell), cell - lw, cell - lw);
        rect.SubPixelNormalize(lw);
        canvas.getBrush()->SetStyle(i == selected ? 0 : 1);
        canvas.drawRectangle(rect.x, rect.y, rect.width, rect.height);
    }
    std::unique_ptr<wxImage> image(canvas.renderCopyToImage(true));
    return image ? *image : wxImage();
}

std::map<int, wxImage> AlignmentHelper::CreateImageToAll(int size, const wxColour& colour)
{
    std::map<int, wxImage> images;
    // The nine flag values differ, so no icon overwrites another in the map.
    for (int p = 0; p < 9; ++p)
        images[PosToFlag(p)] = CreateImage(PosToFlag(p), size, colour);
    return images;
}
