// How the main window names and finds the folder of an ECU: the entry text "<name>-<serial>" of the ECU
// database, the serial text of a device ("R" before a Zelta display's number), the names a user may give.
#pragma once

#include <wx/string.h>

class EcuFolders
{
public:
    EcuFolders() = delete;

    /// A name becomes a folder name, so only letters, digits, "_", "." and "-" are taken.
    static bool IsValidName(const wxString& name);
    /// The serial number as it stands in folder names; a negative number counts as 0.
    static wxString SerialText(long serial, int deviceKind);
    /// "<name>-<serial text>".
    static wxString EntryText(const wxString& name, long serial, int deviceKind);
    /// The serial text of an entry: what follows its last "-" (names may hold "-" themselves).
    static wxString SerialOfEntry(const wxString& entry);
    /// The entry of a Recent ECUs menu label ("&1  name-123"): mnemonics and accelerator removed, then
    /// what follows the first blank, leading blanks dropped.
    static wxString EntryOfMenuLabel(const wxString& label);
};
