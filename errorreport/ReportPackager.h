// What an error or sharing report package holds: the program logs, the ECU log and configuration when the
// user asks, other files, the system information, the message, the configuration folder's checksums and
// the main settings file, zipped as "Report-YYYY.MM.DD-hh.mm.ss.zip" in the reports folder.
#pragma once

#include "common/ZipJobs.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include <functional>

class wxConfigBase;

/// What the dialog hands over for one package.
struct ReportPackageInput
{
    int mode = 0; ///< 0 error report, 1 sharing
    wxString message;
    wxString userName;
    wxString wikiPage;
    bool secret = false; ///< the private-report box exists and is ticked
    int reportType = 0;  ///< entry of the report-type choice: 1 firmware, 2 this program
    bool attachLogConfig = false;
    wxString quorLog;     ///< the current ECU log file
    wxString quorCfgName; ///< member name of the configuration text
    wxString quorCfgData; ///< the current configuration as text
    wxArrayString otherFiles;
    wxString configChecksum; ///< content of "configdir.md5"; empty leaves the member out
};

class ReportPackager
{
public:
    /// Fills the system information (root "Created", "CreatedRaw", groups "QuorDesk" and "System"); the
    /// program installs it at start-up. Without one the information holds only the report fields.
    static void SetSystemInfoProvider(std::function<void(wxConfigBase&)> provider);

    /// One line "path\tmd5\n" per file below the folder, hidden files included; "-1" for a file that
    /// cannot be read. "password.txt" is never listed: its digest gives the ECU passwords away.
    /// `onFile` is called after each file with (files done, file count).
    static wxString ConfigChecksum(const wxString& configFolder,
                                   const std::function<void(size_t, size_t)>& onFile = {});

    /// The text of "systeminfo.ini".
    static wxString SystemInfoText(const ReportPackageInput& input);

    /// The package's members in their order; the caller owns them (the zip job takes them over).
    static wxZipDataEntryBasePtrArray Members(const ReportPackageInput& input);

    /// A new package path in `folder` (with its trailing separator) for the local time `now`.
    static wxString NewPackagePath(const wxString& folder, const wxDateTime& now);
    /// Whether a file name is one of a package as listed among the earlier ones.
    static bool IsPackageName(const wxString& name);
    /// The earlier packages of the folder, newest first, as full paths.
    static wxArrayString EarlierPackages(const wxString& folder);

    /// The reports folder below the base working folder, with its trailing separator.
    static wxString GetErrorDir();
};
