// Where error reports go and where they are kept, and the report dialog's two modes as plain data.
#pragma once

#include "common/wxVariantHash.h"

#include <wx/string.h>

namespace ErrorReportDesc {
/// The support service's base address, ending in "/quordesk/bugreports/": the main settings'
/// "/errorreport/server" when set, else the maker's service.
wxString Server();
/// Points the base address elsewhere for this run (a local service); empty restores the settings' value.
void SetServer(const wxString& base);
extern const char* const UploadHandler;
extern const char* const StatusUpdater;
extern const char* const LocalReportsDir;
} // namespace ErrorReportDesc

class ReportDialogDesc
{
public:
    enum Mode
    {
        ModeErrorReport = 0,
        ModeSharing = 1
    };
    enum Key
    {
        KeyTitle = 0,
        KeySecretOption = 2,
        KeyIcon = 3,
        KeyColour = 4,
        KeyConfigChecksum = 5,
        KeyConfigLogWarning = 6
    };

    virtual ~ReportDialogDesc() {}

    /// The mode's values; an unknown mode gets (and keeps) an empty entry.
    static wxVariantIntHash& GetModeValues(int mode);
    static void Init();

    /// Whether a message may go out in the mode: always in sharing; in an error report more than 7 words
    /// (split at blanks only) averaging more than 3 characters.
    static bool CheckMessage(int mode, const wxString& message);

    static Int2wxVariantIntHash m_modeValues;
};
