/*
 * Decides where a preset folder may lie and which byte a preset value makes. Both functions fill
 * their output argument only when they return true.
 */
#include "dialogs/core/ConfigletRules.h"

#include <wx/filename.h>

namespace ConfigletRules {

bool presetFolder(const wxString& configletsFolder, const wxString& name, wxString& folder)
{
    if (name.empty() || wxFileName(name).IsAbsolute())
        return false;
    wxFileName base = wxFileName::DirName(configletsFolder);
    base.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    wxFileName target = wxFileName::DirName(configletsFolder + name);
    target.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    // Comparing text works because ".." is already resolved and both paths end with a separator:
    // "configlets2" does not pass for "configlets". The length test rejects the base folder
    // itself.
    const wxString basePath = base.GetPath(wxPATH_GET_SEPARATOR);
    const wxString targetPath = target.GetPath(wxPATH_GET_SEPARATOR);
    if (targetPath.length() <= basePath.length() || !targetPath.StartsWith(basePath))
        return false;
    folder = targetPath;
    return true;
}

bool presetByte(long value, bool hasMask, int mask, unsigned char current, unsigned char& byte)
{
    if (value < 0 || value > 255)
        return false;
    const unsigned v = static_cast<unsigned>(value);
    if (hasMask)
    {
        const unsigned m = static_cast<unsigned>(mask) & 0xFF;
        // Current 0xF0, mask 0x0F and value 0x35 give 0xF5.
        byte = static_cast<unsigned char>(((current & ~m) | (v & m)) & 0xFF);
    }
    else
        byte = static_cast<unsigned char>(v);
    return true;
}

} // namespace ConfigletRules
