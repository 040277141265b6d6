// Writes the edited ECU configuration as a configuration text file (".quorcfg"): the header of the
// firmware identity, the scalar lines of the firmware's configuration structure, the table lines and the
// EEPROM area, in one step beside the target and renamed over it. The main window's save command, its
// backups and the quick upgrade's save from memory all write through it.
#pragma once

#include <wx/string.h>

class FirmwareInfo;
class STDataModelBase;

class ConfigFileSaver
{
public:
    ConfigFileSaver() = delete;

    enum Result
    {
        NO_IDENTITY = 0,   ///< no firmware identity is known
        NOT_SUPPORTED = 1, ///< the identity is not a supported one
        NO_HEADER = 2,     ///< the firmware's C header is not installed
        SAVED = 3,
        WRITE_FAILED = 4 ///< the file could not be written; nothing replaced
    };

    /// Saves into the working folder under the default name without the configuration-set suffix;
    /// `file` is the path written. Why a write failed goes to `error` when one is given.
    static Result SaveFromMemory(const FirmwareInfo& info, STDataModelBase* model, wxString& file,
                                 wxString* error = nullptr);
    /// The serial number ("UNKNOWN" without one) with the set suffix and ".quorcfg", made unique with
    /// date and time in the working folder.
    static wxString DefaultName(const FirmwareInfo& info, const wxString& setSuffix);
    /// The file name alone: the serial number ("UNKNOWN" without one, never naming a folder), the set suffix
    /// and ".quorcfg".
    static wxString BaseName(const FirmwareInfo& info, const wxString& setSuffix);
    /// Writes the file; false when nothing was written (an existing file is left as it was), with the
    /// reason in `error` when one is given.
    static bool WriteTo(const wxString& path, const FirmwareInfo& info, STDataModelBase* model,
                        wxString* error = nullptr);
};
