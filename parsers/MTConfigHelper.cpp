/*
 * Loads the ECU description that fits a firmware into an MTConfigData and reports the outcome to
 * the main window. parseMTConfigData() drives the work: findIniFile() picks the file,
 * commonParse() reads it, adds the version symbols and builds the dependency graph, then come the
 * header bytes, the name map and the SRAM section. The name map needs both the parsed symbols and
 * the header bytes, so that order matters. The windows share one process-wide object; whoever
 * points into it registers a listener and is told to let go before the object is emptied or freed.
 */
#include "parsers/MTConfigHelper.h"

#include "common/FileHelper.h"
#include "config/ProjectConfigHelper.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/RPNParser.h"
#include "config/DeviceConfigHelper.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "parsers/ParseHeader.h"
#include "parsers/SramSectionFiller.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <map>

wxDEFINE_EVENT(FILE_PARSED_EVENT, wxThreadEvent);
wxDEFINE_EVENT(PROPER_INIFILE_NOT_FOUND, wxThreadEvent);

MTConfigData* MTConfigHelper::s_mtConfigData = nullptr;
wxEvtHandler* MTConfigHelper::s_eventHandler = nullptr;
wxString MTConfigHelper::m_defaultConfigFile;

namespace {
// Built on the first call, so it can be used during static initialisation too. The keys are rising
// ids, so the listeners run in the order they were added.
std::map<int, std::function<void()>>& replaceListeners()
{
    static std::map<int, std::function<void()>> listeners;
    return listeners;
}

// Reads the text between the last dash and the last dot: "x-1.0.73.ini" gives "1.0.73". A full
// path works too, since all that precedes the last dash is dropped.
FirmwareVersion versionOfIniName(const wxString& name)
{
    FirmwareVersion version;
    FirmwareInfo::extractFirmwareVersion(name.AfterLast('-').BeforeLast('.'), version);
    return version;
}
} // namespace

// Ids start at 1 and are not handed out again after a removal, so a late removal with an old id
// erases nothing instead of hitting a newer listener.
int MTConfigHelper::addReplaceListener(std::function<void()> listener)
{
    static int next = 0;
    replaceListeners()[++next] = std::move(listener);
    return next;
}

void MTConfigHelper::removeReplaceListener(int id)
{
    replaceListeners().erase(id);
}

void MTConfigHelper::notifyReplacing()
{
    // The listeners are windows: they let go on their own thread.
    if (s_mtConfigData)
        s_mtConfigData->getSymbolMgr().owner().check("MTConfigHelper::notifyReplacing");
    // A listener may remove itself (a window that closes): the call runs on a copy.
    const std::map<int, std::function<void()>> listeners = replaceListeners();
    // A listener added during this round is first called in the next one; one removed during it
    // still gets its call, because the copy holds it.
    for (const auto& entry : listeners)
        if (entry.second)
            entry.second();
}

MTConfigData* MTConfigHelper::createMTConfigData()
{
    // The listeners run while the old object is still whole, so they can detach from its tables.
    // The object returned below belongs to this class and lives until the next call here or
    // cleanup().
    if (s_mtConfigData)
        notifyReplacing();
    delete s_mtConfigData;
    s_mtConfigData = new MTConfigData();
    // The windows read the process-wide description: it changes on the thread that made it, theirs.
    s_mtConfigData->getSymbolMgr().owner().bindToThisThread();
    return s_mtConfigData;
}

void MTConfigHelper::cleanup()
{
    if (s_mtConfigData)
        notifyReplacing();
    delete s_mtConfigData;
    s_mtConfigData = nullptr;
}

wxString MTConfigHelper::findFileNoCase(const wxString& folder, const wxString& name)
{
    wxString base = folder;
    if (!base.empty() && !wxFileName::IsPathSeparator(base.Last()))
        base += wxFileName::GetPathSeparator();
    // The exact name wins, and the folder is listed only when it misses. With an empty folder the
    // name is tried as it stands.
    if (wxFileName::FileExists(base + name))
        return base + name;
    if (base.empty() || !wxDir::Exists(base))
        return wxString();
    for (const wxString& found : FileHelper::ListNames(base, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN))
        if (found.CmpNoCase(name) == 0)
            return base + found;
    return wxString();
}

wxString MTConfigHelper::findIniFile(const FirmwareInfo& info)
{
    const wxString exact = info.getIniFile();
    if (!exact.empty())
        return exact;
    const wxString folder = DatabaseHelper::getDataBaseDir(info.getDevice());
    if (folder.empty())
        return wxString();
    // The closing dash is part of the prefix, so a device whose prefix merely begins with the same
    // letters does not match.
    const wxString prefix = (FirmwareInfo::getIniFilePlatformPrefix() +
                             FirmwareInfo::getIniFileDevicePrefix(info.getDevice()) + "-")
                                .Lower();
    const FirmwareVersion wanted = info.getFirmwareVersion();
    wxString best;
    FirmwareVersion bestVersion;
    for (const auto& [name, path] : DirHelper::ListFiles(folder, wxEmptyString))
    {
        const wxString lower = name.Lower();
        if (!lower.StartsWith(prefix) || !lower.EndsWith(".ini") || !wxFileName::FileExists(path))
            continue;
        const FirmwareVersion v = versionOfIniName(name);
        if (v == wanted)
            return path;
        // Without an exact match the newest older version with the same minor number is kept: for
        // 1.1.30, among 1.0.80, 1.1.27, 1.1.29 and 1.1.31, that is 1.1.29.
        if (v < wanted && v.m_minor == wanted.m_minor && bestVersion < v)
        {
            best = path;
            bestVersion = v;
        }
    }
    return best;
}

wxString MTConfigHelper::findHeaderNoCase(const FirmwareInfo& info)
{
    const wxString folderName =
        (info.getDevice() == ECUInfo::DEVICE_ZELTA ? "zelta_" : "firmware_") + info.getFirmwareVersionText();
    for (int kind : {DH_PROJECTS, DH_FW_DESC})
    {
        const wxString root = DirHelper::GetPath(kind, true);
        if (root.empty() || !wxDir::Exists(root))
            continue;
        for (const wxString& found : FileHelper::ListNames(root, wxEmptyString, wxDIR_DIRS | wxDIR_HIDDEN))
        {
            if (found.CmpNoCase(folderName) != 0)
                continue;
            // A matching folder without a header does not end the search: a later folder, or the
            // next root, may still hold one.
            const wxString header = findFileNoCase(root + found, "global.h");
            if (!header.empty())
                return header;
        }
    }
    return wxString();
}

wxString MTConfigHelper::failedIniText(const wxString& iniFile, const wxArrayString& problems)
{
    // Every error is named, so that one go mends them all; the notes of flags an #if names and the
    // caller did not pass are no errors and stay in the program log.
    wxArrayString errors;
    for (const wxString& problem : problems)
        if (!K7iniParser::isConditionNote(problem))
            errors.Add(problem);
    // With 15 errors the text lists the first 12 and then "... and 3 more"; condition notes count
    // in neither number.
    constexpr size_t MaxShown = 12;
    wxString text = "The ECU description " + iniFile + " cannot be read:\n";
    for (size_t i = 0; i < errors.GetCount() && i < MaxShown; ++i)
        text += errors[i] + "\n";
    if (errors.GetCount() > MaxShown)
        text += wxString::Format("... and %d more (all in the program log).\n",
                                 int(errors.GetCount() - MaxShown));
    return text + "None of its tables is shown, and nothing is written or burnt to the ECU from it.";
}

wxString MTConfigHelper::missingIniText(const FirmwareInfo& info)
{
    const FirmwareVersion version = info.getFirmwareVersion();
    const wxString name = FirmwareInfo::getIniFilePlatformPrefix() +
                          FirmwareInfo::getIniFileDevicePrefix(info.getDevice()) + "-" + version.toString() +
                          ".ini";
    wxString text = "Real Time Data not available!\nProper " + name + " file not found";
    const wxString folder = DatabaseHelper::getDataBaseDir(info.getDevice());
    if (!folder.empty())
        text += " in " + folder;
    text += "!\n";
    // Only the k7's firmware has an age: a Modbus device or another kind has a description or none.
    if (info.getDevice() != ECUInfo::DEVICE_K7)
        return text + "The description of this device (" +
               FirmwareInfo::getIniFileDevicePrefix(info.getDevice()) + ") is missing: it is not installed.";
    // Descriptions exist from 1.0.73 on the 1.0 line and from 1.1.27 on the 1.1 line.
    const bool older =
        version.m_major < 1 || (version.m_major == 1 && ((version.m_minor == 0 && version.m_patch < 73) ||
                                                         (version.m_minor == 1 && version.m_patch < 27)));
    // So 1.0.72 and 1.1.26 are older, while 1.0.73, 1.1.27 and any 1.2 version are merely not
    // installed.
    if (older)
        text += "This means that your firmware version is older than 1.0.73 or 1.1.27!";
    else
        text += "The description of firmware " + version.toString() + " is not installed.";
    return text;
}

MTConfigLoadOptions MTConfigLoadOptions::Session()
{
    MTConfigLoadOptions options;
    ProjectConfigHelper::getProjectParams(&options.sessionParams);
    return options;
}

// The ways out differ in what they leave in `data`. With no ini file the old content stays and is
// only marked invalid; after a fatal parse error it is emptied and marked failed, with the
// problems kept; on success it holds the new description.
bool MTConfigHelper::parseMTConfigData(const FirmwareInfo& info, MTConfigData* data, bool notify,
                                       const MTConfigLoadOptions& options)
{
    if (!data)
        data = s_mtConfigData;
    if (!data)
        return false;
    const bool processWide = data == s_mtConfigData;
    data->getSymbolMgr().owner().check("MTConfigHelper::parseMTConfigData");
    Logger::log(LOG_MESSAGE, "MTConfigHelper::parseMTConfigData() START");
    const wxString iniFile = findIniFile(info);
    if (iniFile.empty())
    {
        // AddPendingEvent() queues a copy, so the local event may go out of scope. A failure is
        // reported even when `notify` is false: that flag silences only the success event.
        if (processWide && s_eventHandler)
        {
            wxThreadEvent missing(PROPER_INIFILE_NOT_FOUND, -1);
            missing.SetString(missingIniText(info));
            s_eventHandler->AddPendingEvent(missing);
        }
        data->m_valid = false;
        return false;
    }
    // The old content is emptied next: nothing may keep pointing into it.
    if (processWide)
        notifyReplacing();
    // A copy, so the session parameters merged in by commonParse() do not reach `info`. They are
    // written after the flag below, so a session value for USE_SUPER_TABLE wins.
    BoolHash flags = info.getDetectedParams();
    flags["USE_SUPER_TABLE"] = true;
    const bool complete = commonParse(&flags, data, iniFile, info.getFirmwareVersion(), info.getDevice(),
                                      options.sessionParams);
    if (!complete)
    {
        // The description is unusable: nothing of it may be decoded with. The problems stay for the user.
        const wxArrayString problems = data->m_problems;
        data->clear();
        data->m_problems = problems;
        data->m_iniVersion.clear();
        data->m_globalToIniSymbolMap.clear();
        data->m_valid = false;
        data->m_failed = true;
        Logger::log(LOG_ERROR, "MTConfigHelper::parseMTConfigData() description not usable: " + iniFile);
        if (processWide && s_eventHandler)
        {
            // The user must learn why no table appears: the parser's own words name the kind, file and line.
            wxThreadEvent failed(PROPER_INIFILE_NOT_FOUND, -1);
            // Both failures share one event type and the number tells them apart: 1 for a file
            // found but unreadable, the default 0 for a missing one.
            failed.SetInt(1);
            failed.SetString(failedIniText(iniFile, problems));
            s_eventHandler->AddPendingEvent(failed);
        }
        return false;
    }
    // The result is ignored on purpose of the flow: a firmware without a "global.h" still loads,
    // only with no header names to map.
    parseFirmwareHeader(info, data);
    // The version is the file's, not the firmware's: firmware 1.1.30 served by the 1.1.29
    // description gives "1.1.29".
    const FirmwareVersion iniVersion = versionOfIniName(iniFile);
    data->m_iniVersion =
        wxString::Format("%d.%d.%d", iniVersion.m_major, iniVersion.m_minor, iniVersion.m_patch);
    createGlobalToIniSymbolMap(data);
    SramSectionFiller filler(data->m_sramSection, data->m_symbolMgr, info.getFirmwareVersion(),
                             options.firmwareSourceRoot);
    filler.fill();
    Logger::log(LOG_MESSAGE, "MTConfigHelper::parseMTConfigData() in line:0 \n" +
                                 SramSectionPrinter::print(data->m_sramSection));
    // Comes last because sendEvent() marks the description valid, and a handler may then read any
    // part of it.
    if (processWide && notify)
        sendEvent();
    return true;
}

bool MTConfigHelper::commonParse(BoolHash* params, MTConfigData* data, const wxString& iniFile,
                                 const FirmwareVersion& version, int device, const BoolHash& sessionParams)
{
    // The caller's table is changed in place, and it must be complete before the parser reads the
    // file, as the flags decide its #if branches.
    for (const auto& entry : sessionParams)
        (*params)[entry.first] = entry.second;
    K7iniParser parser(data, params);
    data->clear();
    Logger::log(LOG_MESSAGE, "MTConfigHelper::commonParse() inifile: " + iniFile);
    // The description is found as a full path (it may lie in the data-file overlay); a bare name is the
    // device's description folder's.
    const wxString path =
        wxFileName(iniFile).IsAbsolute() ? iniFile : DatabaseHelper::getDataBaseDir(device) + iniFile;
    parser.parse(path, true);
    Logger::log(LOG_MESSAGE, "filePath: " + path);
    Logger::log(LOG_MESSAGE, wxString::Format("MTConfigHelper::commonParse() in line:0 fw ver: %d.%d.%d",
                                              version.m_major, version.m_minor, version.m_patch));
    data->m_problems = parser.getProblems();
    for (const wxString& problem : data->m_problems)
        Logger::log(LOG_WARNING, "MTConfigHelper::commonParse() " + problem);
    // Other problems are only logged and the load goes on. A fatal one leaves `data` partly
    // filled, without version symbols or graph; parseMTConfigData() then empties it.
    if (parser.isFatal())
        return false;
    // The version becomes three constant expressions that the ini's own expressions can name:
    // 1.0.73 gives "{1}", "{0}" and "{73}". They must be added before fillGraph(), which looks
    // dependencies up by name.
    const std::pair<const char*, int> versionSymbols[] = {
        {"fw_major", version.m_major}, {"fw_minor", version.m_minor}, {"fw_build", version.m_patch}};
    for (const auto& entry : versionSymbols)
    {
        Symbol* symbol = new Symbol();
        symbol->setExpr(entry.first, wxString::Format("{%d}", entry.second));
        data->m_symbolMgr.addSymbol(symbol);
    }
    fillGraph(data->m_symbolMgr);
    return true;
}

bool MTConfigHelper::parseFirmwareHeader(const FirmwareInfo& info, MTConfigData* data)
{
    if (!data)
        data = s_mtConfigData;
    if (!data)
        return false;
    wxString headerFile = info.getHeaderFile();
    // Held in a static and set before the header is looked for, so it follows the last firmware
    // loaded, into whichever object, even when no header is found.
    m_defaultConfigFile = info.geDefaultConfigFile();
    data->m_symbolMgr.clearCfgTable();
    Logger::log(LOG_MESSAGE, "MTConfigHelper::parseFirmwareHeader() headerfile: " + headerFile);
    if (headerFile.empty())
        headerFile = findHeaderNoCase(info);
    if (headerFile.empty() || !wxFileName::FileExists(headerFile))
    {
        Logger::log(LOG_MESSAGE, "MTConfigHelper::parseFirmwareHeader() NOT FOUND");
        return false;
    }
    ParseHeader reader(data->m_symbolMgr.m_cfgTable);
    reader.parse(headerFile, true);
    Logger::logf(LOG_MESSAGE, "MTConfigHelper::parseFirmwareHeader() FOUND size: %i",
                 int(data->m_symbolMgr.m_cfgTable.size()));
    data->m_symbolMgr.addConfigTableSymbolsAsScalar(data->m_symbolMgr.m_cfgTable);
    return true;
}

// Pairs ini symbols with the header byte at the same page and offset. ParseHeader names a
// "uint16_t foo" at page 5, offset 10, as "foo[0]" at 10 and "foo[1]" at 11, so an ini symbol at
// page 5, offset 10 maps to "foo[0]". A symbol with no header byte at its place gets no entry.
void MTConfigHelper::createGlobalToIniSymbolMap(MTConfigData* data)
{
    data->m_globalToIniSymbolMap.clear();
    // Header entries by page and offset; of several at one place the smallest name is kept, so the
    // choice does not depend on hash order.
    std::map<std::pair<int, int>, wxString> byPlace;
    for (const auto& entry : data->m_symbolMgr.m_cfgTable)
    {
        const std::pair<int, int> place(entry.second->m_pageNo, entry.second->getOffset());
        auto it = byPlace.find(place);
        if (it == byPlace.end() || entry.first < it->second)
            byPlace[place] = entry.first;
    }
    for (const auto& entry : data->m_symbolMgr.m_allSymbols)
    {
        const Symbol* s = entry.second;
        // A symbol with an expression passes only when it is constant or has a bit position.
        // Several bit fields of one byte all map to the same header name.
        if (!(s->m_const || s->m_bitLo != -1 || (s->m_expr.empty() && s->m_order == 0)))
            continue;
        auto it = byPlace.find(std::make_pair(s->m_pageNo, s->getOffset()));
        if (it != byPlace.end())
            data->m_globalToIniSymbolMap[entry.first] = it->second;
    }
}

void MTConfigHelper::fillGraph(SymbolMgr& mgr)
{
    RPNParser parser;
    parser.setShowExceptions(false);
    for (const auto& entry : mgr.m_expTable)
    {
        Symbol* symbol = entry.second;
        for (const wxString& variable : parser.getVariables(symbol->m_expr))
        {
            // An element such as "foo[3]" depends on the whole symbol "foo", hence the cut at the
            // bracket. Unknown names and symbols without an expression add no edge.
            Symbol* dependency = mgr.getSymbol(variable.BeforeFirst('['));
            if (dependency && !dependency->m_expr.empty())
                symbol->insertNode(dependency);
        }
        mgr.m_graph.addNode(symbol);
    }
    // Runs after the loop because an order taken earlier would miss the nodes and edges added
    // later.
    mgr.m_graph.setupOrder();
}

void MTConfigHelper::sendEvent()
{
    // Set before the event is queued, so the handler finds the description already valid.
    if (s_mtConfigData)
        s_mtConfigData->m_valid = true;
    if (s_eventHandler)
        s_eventHandler->AddPendingEvent(wxThreadEvent(FILE_PARSED_EVENT, -1));
}

wxString MTConfigHelper::getDefaultConfigFile()
{
    // Checked at each call, since the file may have gone after the load that recorded it.
    return wxFileName::FileExists(m_defaultConfigFile) ? m_defaultConfigFile : wxString();
}

wxArrayString MTConfigHelper::getAvailableSymbolNames()
{
    wxArrayString names;
    if (s_mtConfigData)
        for (const auto& entry : s_mtConfigData->m_symbolMgr.m_allSymbols)
            names.Add(entry.first);
    return names;
}
