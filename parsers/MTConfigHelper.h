// MTConfigHelper: owner of the process-wide ECU description and the loader of a description for a
// firmware: ini file, version symbols, dependency graph, header structs, name map and SRAM section.
#pragma once

#include "common/Containers.h"
#include "firmware/id/FirmwareVersion.h"

#include <wx/event.h>

class FirmwareInfo;
class MTConfigData;
class SymbolMgr;

// Load notices to the main window. wxThreadEvent is the command-like event of wxBase; this module links no
// window library.
wxDECLARE_EVENT(FILE_PARSED_EVENT, wxThreadEvent);
wxDECLARE_EVENT(PROPER_INIFILE_NOT_FOUND, wxThreadEvent);

/// What a load is given besides the firmware identity; nothing here is read from a global.
struct MTConfigLoadOptions
{
    /// The session's ini parameters; they join (and override) the firmware's detected options.
    BoolHash sessionParams;
    /// Folder of the firmware sources (one folder per version); empty: the program folder's "teszt".
    wxString firmwareSourceRoot;

    /// The options of a load for the running session: the parameters the user set ("/sessions/params/").
    static MTConfigLoadOptions Session();
};

class MTConfigHelper
{
public:
    static MTConfigData* createMTConfigData();
    static MTConfigData* getMTConfigData() { return s_mtConfigData; }
    static void cleanup();

    /// Loads the description of `info`'s firmware into `data` (null: the process-wide one). False when no
    /// ini file fits or the file's #if nesting is broken; the description is then not valid.
    static bool parseMTConfigData(const FirmwareInfo& info, MTConfigData* data, bool notify,
                                  const MTConfigLoadOptions& options = MTConfigLoadOptions());
    /// What the user is told when no description file fits `info`'s firmware: the file that was looked
    /// for and where; the firmware is called too old only when it is older than the first described ones.
    static wxString missingIniText(const FirmwareInfo& info);
    /// The ini part of the load. False when the parse stopped at broken nesting.
    static bool commonParse(BoolHash* params, MTConfigData* data, const wxString& iniFile,
                            const FirmwareVersion& version, int device,
                            const BoolHash& sessionParams = BoolHash());
    static bool parseFirmwareHeader(const FirmwareInfo& info, MTConfigData* data);
    static void createGlobalToIniSymbolMap(MTConfigData* data);
    static void fillGraph(SymbolMgr& mgr);
    static void sendEvent();
    static wxString getDefaultConfigFile();
    static wxArrayString getAvailableSymbolNames();

    /// The full path of the ini file for the firmware: FirmwareInfo's exact-case choice, else the same
    /// choice made without regard to case (both see the data-file overlay). Empty when none fits.
    static wxString findIniFile(const FirmwareInfo& info);
    /// The firmware's "global.h" in a projects or description folder whose names differ from the expected
    /// ones only in case; empty when none.
    static wxString findHeaderNoCase(const FirmwareInfo& info);
    /// `name` in `folder` exactly, else a file whose name differs only in case; empty when none.
    static wxString findFileNoCase(const wxString& folder, const wxString& name);

    static MTConfigData* s_mtConfigData;
    static wxEvtHandler* s_eventHandler;
    static wxString m_defaultConfigFile;
};
