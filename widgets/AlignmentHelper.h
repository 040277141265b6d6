// Translation between the alignment bits of a background picture and a cell of a 3 × 3 grid, and the
// small preview icons of that grid for the alignment picker.
#pragma once

#include <wx/colour.h>
#include <wx/image.h>

#include <map>

class AlignmentHelper
{
public:
    virtual ~AlignmentHelper() = default;

    /// Cell 0 (top left) to 8 (bottom right) of the alignment bits; the centre bits win.
    static int FlagToPos(long flags);
    /// The alignment bits of a cell 0 to 8.
    static int PosToFlag(long position);
    /// A size × size icon of the nine cells with the cell of `flags` filled (none for negative flags).
    static wxImage CreateImage(long flags, int size, const wxColour& colour);
    /// The icons of all nine cells, keyed by their alignment bits.
    static std::map<int, wxImage> CreateImageToAll(int size, const wxColour& colour);
};
