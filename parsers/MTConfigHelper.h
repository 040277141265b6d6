// MTConfigHelper: owner of the process-wide ECU description and the loader of a description for a
// firmware: ini file, version symbols, dependency graph, header structs, name map and SRAM section.
#pragma once

#include "common/Containers.h"
#include "firmware/id/FirmwareVersion.h"

#include <wx/event.h>

#include <functional>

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
    /// ini file fits or the file cannot be read (broken #if nesting, a quote or bracket that never closes);
    /// the description is then not valid.
    static bool parseMTConfigData(const FirmwareInfo& info, MTConfigData* data, bool notify,
                                  const MTConfigLoadOptions& options = MTConfigLoadOptions());
    /// What the user is told when no description file fits `info`'s firmware: the file that was looked
    /// for and where; the firmware is called too old only when it is older than the first described ones.
    static wxString missingIniText(const FirmwareInfo& info);
    /// What the user is told when the description `iniFile` was found but could not be read: the parser's
    /// problems, and that nothing of it is shown or sent to the ECU.
    static wxString failedIniText(const wxString& iniFile, const wxArrayString& problems);
    /// The ini part of the load. False when the parse stopped at broken nesting.
    static bool commonParse(BoolHash* params, MTConfigData* data, const wxString& iniFile,
                            const FirmwareVersion& version, int device,
                            const BoolHash& sessionParams = BoolHash());
    static bool parseFirmwareHeader(const FirmwareInfo& info, MTConfigData* data);
    static void createGlobalToIniSymbolMap(MTConfigData* data);
    static void fillGraph(SymbolMgr& mgr);
    static void sendEvent();

    /// What points into the process-wide description (windows on its tables and symbols) lets go when it
    /// is about to be emptied for another one, or freed. Listeners run on the GUI thread, before the
    /// old content goes; the id removes one again.
    static int addReplaceListener(std::function<void()> listener);
    static void removeReplaceListener(int id);
    /// Runs the listeners now (the loads and the clean-up call it).
    static void notifyReplacing();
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
