#pragma once

#include <wx/string.h>

// Where a TrueType font named by the program's data is found.
//
// Windows and data files name fonts by file ("arial.ttf", "arialbd.ttf", "courbd.ttf"), usually with the
// program's fonts folder in front. The file wins when it exists there; otherwise a fixed table names a
// family that fontconfig finds on this system. The table is fixed on purpose: fontconfig's own aliases
// for such names depend on which font packages are installed, so drawings would change from machine to
// machine. Names outside the table and not present as files are missing.
class FontFiles
{
public:
    // The file to open for `file` (a bare name, or a path whose last part is the name), or an empty text
    // when neither the file nor a substitute exists.
    static wxString Resolve(const wxString& file);

    // The fontconfig pattern the fixed table gives a bare file name ("DejaVu Sans:bold"), or empty.
    static wxString SubstituteFamily(const wxString& fileName);
};
