// What the parts of the log graph's implementation share (MultiValueGraph*.cpp): reading the history and
// the gauge's stored values, and the profile editors the program installed.
#pragma once

#include "common/Containers.h"
#include "common/wxVariantHash.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <memory>

class LogHistoryBase;
class MVG_EditorsIF;

namespace mvgpart {
/// One record of the history, owned by the caller; null unless the history gives exactly that record.
std::unique_ptr<DoubleHash> fetchRecord(LogHistoryBase& history, int index);
/// A number of a stored bag: false when the key is missing, null, no number or not finite.
bool mvgReadDouble(const wxVariantHash& bag, const wxString& key, double& out);
/// A colour of a stored bag (a colour value or its text); wxNullColour when there is none.
wxColour mvgReadColour(const wxVariantHash& bag, const wxString& key);
/// The profile and theme editors the program installed (MultiValueGraph::SetEditors); null before.
MVG_EditorsIF*& editors();
} // namespace mvgpart
