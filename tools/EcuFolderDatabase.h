// The ECU folders of the base working folder ("<name>-<serial>") against the ECU database: which folders
// count as an ECU's, and bringing the database in line with the user's choice of folders.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

namespace ecufolders {

/// A folder name of an ECU: a name of letters, digits, "_", "." and "-", then "-", then the serial
/// number (at most one letter before its digits). The name is what comes before the last "-".
bool ParseFolderName(const wxString& folder, wxString* name = nullptr, wxString* serial = nullptr);

/// The ECU folders directly inside `base`, sorted; files and other folders are left out.
wxArrayString FindFolders(const wxString& base);

struct Choice
{
    wxString folder;
    bool checked = false;
};

struct Changes
{
    int added = 0;
    int removed = 0;
};

/// Adds, replaces and removes records so that the database holds exactly the checked folders' names
/// under their serial numbers; an unchecked folder's record goes only when it holds that folder's name.
/// Counts the operations that succeeded.
Changes Apply(const std::vector<Choice>& choices);

} // namespace ecufolders
