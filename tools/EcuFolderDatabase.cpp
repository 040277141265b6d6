/*
 * Recognises ECU folders by name and brings the serial-number records in line with the user's
 * choice. FindFolders and Apply both rely on ParseFolderName, so a folder that one leaves out is
 * also skipped by the other.
 */
#include "tools/EcuFolderDatabase.h"

#include "common/DT.h"
#include "common/FileHelper.h"
#include "config/LogDirManager.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/regex.h>

namespace ecufolders {

bool ParseFolderName(const wxString& folder, wxString* name, wxString* serial)
{
    // The name part may itself hold "-", the serial may not, so splitting at the last "-" agrees
    // with the pattern: "AB-12-X345" gives "AB-12" and "X345".
    static const wxRegEx pattern("^([[:alnum:]_.-]+)-([a-zA-Z]?[0-9]+)$", wxRE_EXTENDED);
    if (!pattern.IsValid() || !pattern.Matches(folder))
        return false;
    if (name)
        *name = folder.BeforeLast('-');
    if (serial)
        *serial = folder.AfterLast('-');
    return true;
}

wxArrayString FindFolders(const wxString& base)
{
    wxArrayString found;
    wxArrayString paths;
    DT collector(paths, false);
    // A failed traversal gives an empty list, the same as a folder without matches.
    if (FileHelper::Traverse(base, collector, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN) ==
        static_cast<size_t>(-1))
        return found;
    for (const wxString& path : paths)
    {
        const wxString last = wxFileName(path).GetFullName();
        if (ParseFolderName(last))
            found.Add(last);
    }
    found.Sort();
    return found;
}

Changes Apply(const std::vector<Choice>& choices)
{
    Changes changes;
    for (const Choice& choice : choices)
    {
        wxString name, serial;
        if (!ParseFolderName(choice.folder, &name, &serial))
            continue;
        const wxString stored = LogDirManager::getNameBySerialNumber(serial);
        // A record that already holds this name is left alone. One with another name is deleted
        // first, so a replacement counts as one removed and one added.
        if (choice.checked && stored != name)
        {
            if (!stored.empty() && LogDirManager::deleteSerialNumber(serial))
                ++changes.removed;
            if (LogDirManager::insertSerialNumber(serial, name, 0))
                ++changes.added;
        }
        else if (!choice.checked && !stored.empty() && stored == name)
        {
            if (LogDirManager::deleteSerialNumber(serial))
                ++changes.removed;
        }
    }
    return changes;
}

} // namespace ecufolders
