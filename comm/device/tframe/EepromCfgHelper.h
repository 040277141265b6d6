// Raw memory dumps: a memory image written as a hexadecimal listing below the configuration header, in a
// ".raweeprom" file of the current ECU's working folder.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <string>

class FirmwareInfo;

class EepromCfgHelper
{
public:
    EepromCfgHelper() = delete;

    /// The dump's text: the header lines as given (LF), then 16 bytes a line as "%08x: " and "%02X ",
    /// each line ending CR LF.
    static std::string formatDump(const wxString& header, const unsigned char* image, unsigned length);
    /// The generated file name: the serial number and "-" with firmware information (also without a
    /// serial number), "unknown-" without, then the date "%Y-%m-%d", "-", the time as "%H.%M.%S" and
    /// ".raweeprom".
    static wxString dumpFileName(const FirmwareInfo* identity, const wxDateTime& when);

    /// Writes the dump of `length` bytes with the configuration header of the identity (the registry's
    /// "FirmwareInfo" when null; no header without either) to `name`, or when it is empty to a generated
    /// name in the working folder; an existing file is never replaced (a second dump in the same second
    /// gets "-1" before the extension, and so on). Returns the path, or an empty string when the file
    /// could not be written.
    static wxString saveBufferToFile(const unsigned char* buffer, unsigned int length, FirmwareInfo* identity,
                                     const wxString& name);
};
