/*
 * Checks that the logo file exists before loading it, with wxWidgets' messages silenced, so
 * failure just leaves the icon empty.
 */
#include "firstwindows/ProgramIcon.h"

#include "common/DirHelper.h"

#include <wx/filename.h>
#include <wx/log.h>

wxIcon QuorProgramIcon()
{
    wxIcon icon;
    const wxString file = DirHelper::GetPath(DH_ICONS, true) + "quorLogoIcon2.png";
    if (wxFileName::FileExists(file))
    {
        wxLogNull quiet;
        icon.LoadFile(file, wxBITMAP_TYPE_PNG);
    }
    return icon;
}
