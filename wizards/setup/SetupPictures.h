// What the calibration windows and setup wizards share: the side picture with the window's title drawn
// on the banner, and the panel that carries one live gauge.
#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "widgets/GaugeProperties.h"

class GaugeCarrierPanel;
class wxWindow;

namespace setuppictures {

/// Draws `title` in red, reading upwards, onto the banner at x 72 and the given y; a picture or font
/// that cannot be loaded leaves the banner as it is.
void drawTitle(wxBitmap& bitmap, const wxString& title, int y);

/// The banner of the icons folder with `title` on it; an empty bitmap when the banner is missing.
wxBitmap banner(const wxString& title, int y);

/// The record of a borderless needle gauge of `symbol` at (0, 0), `size` pixels square.
GaugeProperties needleGauge(const wxString& symbol, const wxString& descriptor, int size);

/// A panel on `parent` holding the one needle gauge of `symbol` (descriptor `descriptor`) at `gauge`
/// size in a carrier of `carrier` size; right clicks on the gauge are swallowed, so no gauge menu opens.
GaugeCarrierPanel* oneGauge(wxWindow* parent, const wxString& symbol, const wxString& descriptor, int gauge,
                            int carrier);

} // namespace setuppictures
