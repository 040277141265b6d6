#pragma once

// The two kinds of piece a lane column is made of: the step of a curve from the previous record (left
// edge) to the current one (right edge), and a flag bar. Each is drawn on the batch's shared canvas and
// copied out as a small image covering only its own rows.

#include <wx/colour.h>
#include <wx/image.h>

#include <memory>
#include <optional>

class wxAgg;

namespace loggraph {

struct CurvePiece
{
    int columnWidth = 1;
    double top = 0;
    double bottom = 0;
    double min = 0;
    double max = 0;
    double current = 0;
    double previous = 0;
    double scale = 1.0;
    double lineWidth = 1.0;
    std::optional<double> limitMin;
    std::optional<double> limitMax;
    wxColour colour;
    wxColour overColour;
    int separator = 0;
    int offset = 0;
};

struct FlagPiece
{
    int columnWidth = 1;
    double top = 0;
    double bottom = 0;
    double current = 0;
    double previous = 0;
    double displayRatio = 0;
    double flagLineWidth = 1.0;
    int k = 1; // the flag's place among the lane's flags, from 1
    wxColour colour;
    int offset = 0;
};

struct PieceImage
{
    std::unique_ptr<wxImage> image;
    int row = 0;
};

// No image when both points lie outside the lane on the same side. The canvas must be at least
// columnWidth wide and as high as the lane area.
PieceImage DrawCurvePiece(wxAgg& canvas, const CurvePiece& piece);

// No image while the flag is off.
PieceImage DrawFlagPiece(wxAgg& canvas, const FlagPiece& piece);

} // namespace loggraph
