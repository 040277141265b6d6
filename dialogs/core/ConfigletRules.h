// The rules a preset of the configlets follows: where its folder may lie and which byte a value makes.
#pragma once

#include <wx/string.h>

namespace ConfigletRules {

/// The preset folder of `name` below `configletsFolder` (which ends with a separator), with a trailing
/// separator. Names come from the ECU description, so a name that would lead out of the configlets
/// folder (an absolute path, "..", an empty name) gives false and no folder.
bool presetFolder(const wxString& configletsFolder, const wxString& name, wxString& folder);

/// The byte a preset scalar gives an element whose current byte is `current`: the value itself, or
/// with a mask only the masked bits taken from it. A value that is no byte (below 0, over 255) gives
/// false: storing its low bits would set a value the preset never named.
bool presetByte(long value, bool hasMask, int mask, unsigned char current, unsigned char& byte);

} // namespace ConfigletRules
