/*
 * Reads the icon from disk on each call; a file that fails to load counts as missing and leaves
 * the window as it was.
 */
#include "common/ui/ProgramIcon.h"

#include "common/DirHelper.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/toplevel.h>

wxIcon QuorProgramIcon()
{
    wxIcon icon;
    const wxString file = DirHelper::GetPath(DH_ICONS, true) + "quorLogoIcon2.png";
    if (wxFileName::FileExists(file))
    {
        // Keeps a failed load from being reported to the user.
        wxLogNull quiet;
        icon.LoadFile(file, wxBITMAP_TYPE_PNG);
    }
    return icon;
}

void setProgramIcon(wxTopLevelWindow* window)
{
    if (!window)
        return;
    const wxIcon icon = QuorProgramIcon();
    if (icon.IsOk())
        window->SetIcon(icon);
}
