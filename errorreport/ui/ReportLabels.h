// The plain text label of the error-report windows: sized to its text, no fill, no frame, drawn at once.
#pragma once

#include "canvas/bcLabel.h"

namespace reportui {
inline bcLabel* newLabel(BitmapCanvasParentBase* host, const wxString& text)
{
    return new bcLabel(host, -1, text, wxDefaultPosition, wxDefaultSize,
                       BCL_AUTOSIZE | BCL_TRANSPARENT | BCL_NOBORDER, true);
}
} // namespace reportui
