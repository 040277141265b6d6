/*
 * Accepts a drop only when it is a single existing file, and passes it to the import callback only
 * for two extensions.
 */
#include "dialogs/outputs/PanelDrop.h"

#include <wx/filefn.h>
#include <wx/filename.h>

namespace PanelDrop {

Decision decide(const wxArrayString& names)
{
    if (names.size() != 1 || !wxFileExists(names[0]))
        return Decision::Refused;
    // The extension comes without its dot and the comparison is case-sensitive, so "a.TXT" is
    // ignored.
    const wxString extension = wxFileName(names[0]).GetExt();
    if (extension == "quorcfg" || extension == "txt")
        return Decision::Import;
    return Decision::Ignored;
}

bool take(const wxArrayString& names, const std::function<void(const wxString&)>& import)
{
    const Decision decision = decide(names);
    if (decision == Decision::Refused)
        return false;
    if (decision == Decision::Import)
        import(names[0]);
    return true;
}

} // namespace PanelDrop
