// The program's window icon for the dialogs of this module.
#pragma once

#include <wx/icon.h>

/// "quorLogoIcon2.png" from the icons folder; an empty icon when it is not installed.
wxIcon QuorProgramIcon();
