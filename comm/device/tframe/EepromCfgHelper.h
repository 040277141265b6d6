// Raw memory dumps: a memory image written as a hexadecimal listing below the configuration header, in a
// new ".raweeprom" file of the current ECU's working folder.
#pragma once

#include <wx/string.h>

class FirmwareInfo;

class EepromCfgHelper
{
public:
    EepromCfgHelper() = delete;

    /// Writes 16 bytes a line ("%08x: " address, "%02X " bytes) into a file named from the identity's
    /// serial number ("unknown" without one), the optional name and the date and time; never replaces
    /// an existing file. Returns the path, or an empty string when the file could not be written.
    static wxString saveBufferToFile(const unsigned char* buffer, unsigned int length, FirmwareInfo* identity,
                                     const wxString& name);
};
