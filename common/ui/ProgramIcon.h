// The program's icon for its windows: "quorLogoIcon2.png" from the icons folder, when it is installed.
#pragma once

#include <wx/icon.h>

class wxTopLevelWindow;

/// An empty icon when the file is not installed.
wxIcon QuorProgramIcon();
/// Sets the icon on the window; leaves the window's icon alone when the file is not installed.
void setProgramIcon(wxTopLevelWindow* window);
