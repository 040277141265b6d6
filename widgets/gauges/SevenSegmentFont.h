// The "7 Segment" face of the digital and arc-bar gauges' digits. The program registers the
// seven-segment font that the system ships (or one in the program's fonts folder) as a private font and
// makes the face name "7 Segment" resolve to it, with monospace standing in when there is none.
#pragma once

#include <wx/font.h>
#include <wx/string.h>

namespace sevensegment {

/// The face name the gauges ask for.
extern const char* const FaceName;

/// Registers the face once per process; later calls return the first result. Must run before the first
/// font is drawn for the face to take effect (the gauges' registration calls it).
bool Register();
/// Whether Register succeeded.
bool IsRegistered();
/// The font file used, empty when none was found.
wxString FontFile();
/// A font of the face at that point size (at least 1): sans-serif family with the "7 Segment" face name
/// when registered, else the monospace family.
wxFont MakeFont(int pointSize);

} // namespace sevensegment
