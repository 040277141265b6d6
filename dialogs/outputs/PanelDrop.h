// Which files dropped on an output panel's dialog are taken, and which of those are imported.
#pragma once
#include <wx/arrstr.h>

namespace PanelDrop {

enum class Decision
{
    /// Not one existing file: the drop is refused.
    Refused,
    /// One existing file of another kind: taken and left alone.
    Ignored,
    /// One configuration file (".quorcfg" or ".txt", exactly so): imported.
    Import
};

Decision decide(const wxArrayString& names);

} // namespace PanelDrop
