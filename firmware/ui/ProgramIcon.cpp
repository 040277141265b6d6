#include "firmware/ui/ProgramIcon.h"

#include "common/DirHelper.h"

#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/toplevel.h>

void setProgramIcon(wxTopLevelWindow* window)
{
    const wxString file = DirHelper::GetPath(DH_ICONS, true) + "quorLogoIcon2.png";
    if (!window || !wxFileName::FileExists(file))
        return;
    wxIcon icon;
    if (icon.LoadFile(file, wxBITMAP_TYPE_PNG))
        window->SetIcon(icon);
}
