// Which files dropped on an output panel's dialog are taken, and which of those are imported.
#pragma once
#include <wx/arrstr.h>

#include <functional>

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

/// A panel's drop: false when refused; a configuration file goes to `import`, another file is left alone.
bool take(const wxArrayString& names, const std::function<void(const wxString&)>& import);

} // namespace PanelDrop
