// The words of a configuration upload and verify: the summary before an upload, the question of what the
// file does not give, the end box of an upload or a verify and what an unfinished upload took.
#include "firmware/config/FirmwareConfigManager.h"

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DeviceEvents.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "data/QuorCommand.h"
#include "data/STDataModel.h"
#include "firmware/config/ConfigFilterFile.h"
#include "firmware/config/ConfigPositionName.h"
#include "firmware/config/FirmwareConfigCreator.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "firmware/config/FirmwareConfigShapes.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

#include <wx/filename.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

namespace {

/// The words with their first letter upper case, the rest as they are (a file's name kept).
wxString capitalised(wxString text)
{
    if (!text.empty())
        text[0] = wxToupper(text[0]);
    return text;
}

} // namespace

namespace {
/// What the ECU took of one pass of an upload's writes and stores, by the link's own counts: what was
/// neither taken back nor dropped unsent by a link that went went to the ECU, in order, the writes before
/// the stores (the link takes each request only once the ECU answered the one before); of it, what was on
/// the line unanswered when the link went the ECU may have taken or not.
struct PassTaken
{
    PassTaken(const OperationWrites& handed, const OperationWrites& back, const OperationWrites& open)
    {
        const auto sent = [](size_t all, size_t withdrawn) { return all - std::min(withdrawn, all); };
        const size_t ramSent = sent(handed.ram, back.ram);
        const size_t eepromSent = sent(handed.eeprom, back.eeprom);
        const size_t storesSent = sent(handed.stores, back.stores);
        ramOpen = std::min(open.ram, ramSent);
        eepromOpen = std::min(open.eeprom, eepromSent);
        storesOpen = std::min(open.stores, storesSent);
        ram = ramSent - ramOpen;
        eeprom = eepromSent - eepromOpen;
        stores = storesSent - storesOpen;
        storesHanded = handed.stores;
    }
    size_t took() const { return ram + eeprom; }
    size_t open() const { return ramOpen + eepromOpen; }
    size_t ram = 0, eeprom = 0, stores = 0;
    size_t ramOpen = 0, eepromOpen = 0, storesOpen = 0;
    size_t storesHanded = 0;
};

/// The words of what the ECU took of a pass of `bytes` value bytes, its stores (another device's burn)
/// after them, what went out unanswered and what was not sent. `again`: the pass that wrote again what the
/// read-back found otherwise, told after the first.
wxString passTakenText(size_t bytes, const PassTaken& pass, bool k7, bool lost, bool again)
{
    const auto count = [](size_t n) { return static_cast<unsigned>(n); };
    const size_t took = pass.took();
    const size_t open = pass.open();
    const size_t unsent = bytes - std::min(took + open, bytes);
    const wxString what = again ? "what it took again" : "what it took";
    const wxString after = again ? " after them" : "";
    wxString text;
    if (took == 0)
        text = again ? "Of those the ECU took none" : "The ECU took none of its writes";
    else if (took == bytes)
        text = wxString::Format(again ? "Of those the ECU took all %u" : "The ECU took all %u of them",
                                count(bytes));
    else
        text = wxString::Format(again ? "Of those the ECU took %u" : "The ECU took %u of them", count(took));
    if (pass.eeprom > 0)
        text += wxString::Format(" (%u into its EEPROM, page 30, which keeps them without a burn)",
                                 count(pass.eeprom));
    if (pass.stores > 0)
        text += k7 ? wxString::Format(
                         " and %u of the %u store(s) after them, which burn its RAM into its flash: ",
                         count(pass.stores), count(pass.storesHanded)) +
                         what + " is burnt into its flash."
                   : " and the burn after them: " + what + " is burnt into its flash.";
    else if (pass.storesOpen > 0)
        // Sent, but the link went before the ECU answered: it may not have burnt anything.
        text +=
            (k7 ? wxString::Format("; %u of the %u store(s) after them, which burn its RAM into its flash, "
                                   "went out as the link went and the ECU did not answer them: ",
                                   count(pass.storesOpen), count(pass.storesHanded))
                : wxString("; the burn after them went out as the link went and the ECU did not answer "
                           "it: ")) +
            what + " may not be burnt into its flash.";
    else if (pass.ram > 0 && pass.eeprom > 0)
        text +=
            wxString::Format(": the %u in its RAM are not burnt into its flash; no store or burn was sent",
                             count(pass.ram)) +
            after + ".";
    else if (pass.ram > 0)
        text +=
            ": " + what + " is in its RAM, not burnt into its flash; no store or burn was sent" + after + ".";
    else
        text += "; no store or burn was sent" + after + ".";
    if (open > 0)
        text += wxString::Format(" %u more went out as the link went and the ECU did not answer %s: it may "
                                 "have taken %s or not.",
                                 count(open), open == 1 ? "it" : "them", open == 1 ? "it" : "them");
    if (unsent > 0)
        text += lost ? wxString::Format(" The other %u were not sent: the link dropped them as it went, and "
                                        "they are not sent again by themselves.",
                                        count(unsent))
                     : wxString::Format(" The other %u were taken back unsent and are not sent again by "
                                        "themselves.",
                                        count(unsent));
    return text;
}
} // namespace

wxString FirmwareConfigManager::getUnfinishedUploadText(bool linkEnded) const
{
    const bool lost = linkEnded || m_linkEnded;
    const bool k7 = m_deviceInfo.m_firmwareInfo.getDevice() == ECUInfo::DEVICE_K7;
    const PassTaken running(m_passWrites, m_withdrawn, m_unanswered);
    if (!m_retried)
        return wxString::Format("The upload of %u value byte(s) did not end. ",
                                static_cast<unsigned>(m_uploadData.size())) +
               passTakenText(m_uploadData.size(), running, k7, lost, false) +
               (lost ? " When the ECU is back, the program shows what differs from the file and asks before "
                       "writing it."
                     : "");
    // The first pass's writes and stores were all answered before its read-back, which went out after them
    // on a link that keeps the order, ended: the upload is told whole, then what the pass that wrote again
    // what the read-back found otherwise left.
    const size_t bytes = static_cast<size_t>(std::max(0, m_firstPassWrites));
    wxString text =
        wxString::Format("The upload of %u value byte(s) did not end. ", static_cast<unsigned>(bytes)) +
        passTakenText(bytes, PassTaken(m_firstPass, OperationWrites(), OperationWrites()), k7, lost, false);
    text += wxString::Format(" Its read-back found %u of them otherwise than the file, and they were written "
                             "again. ",
                             static_cast<unsigned>(m_uploadData.size())) +
            passTakenText(m_uploadData.size(), running, k7, lost, true);
    if (lost)
        text +=
            " When the ECU is back, the program shows what differs from the file and asks before writing it.";
    return text;
}

// --- link watch ---------------------------------------------------------------------------------------

wxString FirmwareConfigManager::getCreateConfigResult()
{
    if (m_msq)
    {
        const MTConfigData* description = namingDescription();
        wxString text = "Config creation summary:\n\n";
        text += wxString::Format("%zu constant(s) of the MSQ file %s go by name into firmware %s.\n\n",
                                 m_msqApplied.symbols.size(), wxFileName(m_configFiles[0]).GetFullName(),
                                 description ? description->m_iniVersion : wxString("(none)"));
        if (!m_msqApplied.leftOut.empty())
        {
            // Every constant left out is named before the user agrees; the summary's list scrolls.
            text += "Not uploaded:\n";
            for (const wxString& line : m_msqApplied.leftOut)
                text += "    " + line + "\n";
            text += "\n";
        }
        if (!m_msqApplied.aliases.empty())
        {
            text += "The file gives these bytes other values under other names:\n";
            for (const wxString& line : m_msqApplied.aliases)
                text += "    " + line + "\n";
            text += "\n";
        }
        if (isConfigRefused())
            text += "The configuration is refused:\n" + getRefusalReason() + "\n\n";
        return text;
    }
    switch (m_deviceInfo.m_firmwareInfo.getDevice())
    {
    case ECUInfo::DEVICE_K7:
        return getCreateConfigResultK7(m_configCreated);
    case ECUInfo::DEVICE_ZELTA:
        return getCreateConfigResultZelta();
    default:
        return wxString();
    }
}

namespace {
wxString shapeText(int columns, int rows)
{
    return wxString::Format("%dx%d", columns, rows);
}
} // namespace

const Symbol* FirmwareConfigManager::ecuVeTable() const
{
    // The ECU's description names its VE table by the configuration's letter or by its own name.
    MTConfigData* description = namingDescription();
    if (!description)
        return nullptr;
    for (const char* name : {"j", "veTable"})
        if (const Symbol* symbol = description->getSymbol(name); symbol && symbol->m_order != 0)
            return symbol;
    return nullptr;
}

wxString FirmwareConfigManager::ecuTableSize() const
{
    const Symbol* ve = ecuVeTable();
    return ve ? shapeText(std::max(1, ve->m_shape[0]), std::max(1, ve->m_shape[1]))
              : wxString("none (the ECU's description has no VE table)");
}

wxString FirmwareConfigManager::fileTableSize(const Coverage& covered) const
{
    const FirmwareConfigData& config = *m_creator->m_config;
    const Symbol* ve = ecuVeTable();
    for (const wxString& name : {wxString("j"), ve ? ve->getName() : wxString("veTable")})
        if (const QuorMatrix<unsigned char>* table = config.getTable(name))
            return shapeText(static_cast<int>(table->getColCount()), static_cast<int>(table->getRowCount()));
    // Page lines give the table by place, in the ECU's layout, when they were written for its firmware.
    // Of files read together, only the page lines of a file of the ECU's firmware are kept: each file's by
    // its own header.
    const FirmwareConfigLoader& loader = *m_creator->getLoader();
    const wxString ecuVersion = m_deviceInfo.m_firmwareInfo.getFirmwareVersionText();
    bool ownPageLines = loader.getFileIdentities().size() > 1;
    if (!ownPageLines)
        ownPageLines = m_creator->getCfgFwInfo().getFirmwareVersionText() == ecuVersion;
    if (ve && config.heldByPageLines(*ve) && ownPageLines)
        return ecuTableSize() + " (the ECU's pages by place)";
    // Page lines over part of the table: the ECU keeps its own cells in the rest.
    if (covered.veGiven > 0)
        return ecuTableSize() +
               wxString::Format(" given in part: %ld of its %ld cells", covered.veGiven, covered.veCells);
    return m_creator->isFiltered()
               ? "none (the filter " + m_filterFileName + " keeps no VE table of " + m_filteredFileName + ")"
               : wxString("none (the file has no VE table)");
}

wxString FirmwareConfigManager::partText() const
{
    return m_creator->isFiltered() ? wxString("the filter keeps") : wxString("the file gives");
}

wxString FirmwareConfigManager::giverText() const
{
    // A filtered upload's file gives what the filter leaves out too: only what the filter keeps was compared.
    return m_creator->isFiltered() ? "what the filter " + m_filterFileName + " keeps of " + m_filteredFileName
                                   : wxString("the file");
}

FirmwareConfigManager::Coverage FirmwareConfigManager::coverage() const
{
    Coverage covered;
    MTConfigData* description = namingDescription();
    if (!description || !m_deviceModel)
        return covered;
    std::set<std::pair<int, int>> carried;
    for (const ConfigDataPos& pos : m_definedData)
        carried.emplace(pos.pageNo, pos.pageOffset);
    const std::set<std::pair<int, int>> values = ecuValueBytes();
    covered.total = values.size();
    for (const auto& byte : values)
        if (carried.count(byte))
        {
            ++covered.given;
            if (const auto from = m_notGivenBytes.find(byte); from != m_notGivenBytes.end())
                ++covered.elsewhere[from->second];
        }
    // The single values each once by their bits (aliases over the same bits are one value, each bit field
    // of a byte one of its own), and of them those of which the upload carries no bit: a byte a filter
    // writes in part gives the named field's bits only.
    std::map<std::pair<int, int>, unsigned char> carriedBits;
    for (const auto& byte : carried)
        carriedBits[byte] = 0xFF;
    for (const auto& part : m_creator->getFilterPartBytes())
        if (carried.count(part.first) != 0)
            carriedBits[part.first] = part.second;
    const VEZADescriptor* layout = FirmwareConfigLoader::pageLayout(*description);
    std::set<std::vector<std::pair<std::pair<int, int>, unsigned char>>> singles;
    for (const auto& entry : description->getSymbolTable())
    {
        const Symbol* symbol = entry.second;
        if (!symbol || !symbol->isConst() || !symbol->m_expr.empty() || symbol->m_offset < 0 ||
            symbol->m_order != 0)
            continue;
        const int size = FirmwareConfigLoader::ecuPageSize(layout, *m_deviceModel, symbol->m_pageNo);
        std::vector<std::pair<std::pair<int, int>, unsigned char>> bits;
        for (const auto& byte : configshapes::valueBits(*symbol))
            if (byte.first.second < size && byte.second != 0)
                bits.push_back(byte);
        if (!bits.empty())
            singles.insert(bits);
    }
    for (const auto& bits : singles)
        covered.absentValues += std::none_of(bits.begin(), bits.end(), [&carriedBits](const auto& byte) {
            const auto given = carriedBits.find(byte.first);
            return given != carriedBits.end() && (given->second & byte.second) != 0;
        });
    const Symbol* ve = ecuVeTable();
    // A byte a filter writes in part gives the named field's bits, no cell of a table over it.
    for (const auto& part : m_creator->getFilterPartBytes())
        carried.erase(part.first);
    for (const FirmwareConfigLoader::ValueGiven& value :
         FirmwareConfigLoader::givenCells(*description, *m_deviceModel, carried))
    {
        const Symbol& symbol = *value.symbol;
        // The VE table may be counted under an alias of it over the same bytes.
        if (ve && symbol.m_pageNo == ve->m_pageNo && symbol.m_offset == ve->m_offset &&
            symbol.pageBytes() == ve->pageBytes())
        {
            covered.veGiven = value.given;
            covered.veCells = value.cells;
        }
        if (value.given == value.cells || symbol.m_order == 0)
            continue;
        if (value.given == 0)
            covered.absentTables.Add(symbol.getName());
        // A filter names its tables by name: another over the bytes of what it names (a table laid over
        // the same page as the values named) is no table the filter gives in part.
        else if (!m_creator->isFiltered() || m_creator->getFilterKeys().count(symbol.getName()) != 0)
            covered.partTables.Add(
                wxString::Format("%s: %ld of %ld cells", symbol.getName(), value.given, value.cells));
    }
    return covered;
}

namespace {
/// Where the program tells the whole of what its boxes shorten.
const char LogTabPointer[] = "More details are in the Log tab (View > Fixed tabs > Log).";

using FileIdentities = std::vector<FirmwareConfigLoader::FileIdentity>;

wxString fileName(const wxString& path)
{
    return wxFileName(path).GetFullName();
}

/// Whether the files read together name more than one unit (a file without header lines names none): then
/// each is named with its own, never all by the header of all of them, which is the last file's.
bool unitsDiffer(const FileIdentities& files)
{
    std::set<wxString> serials;
    for (const FirmwareConfigLoader::FileIdentity& file : files)
        serials.insert(file.headerless ? wxString() : file.info.getSerialNumber());
    return files.size() > 1 && serials.size() > 1;
}

wxString serialLines(const FirmwareInfo& ecu, const FirmwareInfo& cfg, const FileIdentities& files,
                     bool headerless)
{
    // A file without header lines borrowed the ECU's identity: its serial number is not the file's.
    wxString config = headerless ? wxString("none (no header lines)") : cfg.getSerialNumber();
    if (unitsDiffer(files))
    {
        config.clear();
        for (const FirmwareConfigLoader::FileIdentity& file : files)
            config += (config.empty() ? "" : ", ") +
                      (file.headerless ? wxString("none (no header lines)") : file.info.getSerialNumber()) +
                      " (" + fileName(file.file) + ")";
    }
    return "ECU serial number: " + ecu.getSerialNumber() + "\n" + "Config serial number: " + config + "\n\n";
}

/// The files of another unit than the ECU's, each with the unit its own header names: "b.quorcfg
/// (v1.1_u009999)". Of one file, or of files that all name one unit, the one header tells it.
wxArrayString otherUnitFiles(const FirmwareInfo& ecu, const FileIdentities& files)
{
    wxArrayString others;
    if (!unitsDiffer(files))
        return others;
    for (const FirmwareConfigLoader::FileIdentity& file : files)
        if (!file.headerless && file.info.getSerialNumber() != ecu.getSerialNumber())
            others.Add(fileName(file.file) + " (" + file.info.getSerialNumber() + ")");
    return others;
}

/// The files whose own header names another firmware than the ECU's: each file's name with that firmware.
std::vector<std::pair<wxString, wxString>> otherFirmwareFiles(const wxString& ecuVersion,
                                                              const FileIdentities& files)
{
    std::vector<std::pair<wxString, wxString>> others;
    for (const FirmwareConfigLoader::FileIdentity& file : files)
    {
        const wxString version = file.headerless ? wxString() : file.info.getFirmwareVersionText();
        if (!version.empty() && version != ecuVersion)
            others.emplace_back(fileName(file.file), version);
    }
    return others;
}
} // namespace

wxString FirmwareConfigManager::getCreateConfigResultK7(bool details)
{
    const FirmwareInfo& ecu = m_deviceInfo.m_firmwareInfo;
    const FirmwareInfo cfg = m_creator->getCfgFwInfo();
    const FileIdentities& files = m_creator->getLoader()->getFileIdentities();
    wxString text = "Config creation summary:\n\n";
    FirmwareConfigLoader* loader = m_creator->getLoader();
    text += serialLines(ecu, cfg, files, loader->isHeaderless());
    // A refused file writes nothing, calibration values included: its summary does not say otherwise.
    const bool refused = isConfigRefused();
    // The words follow the judgement the upload itself applies to the calibration values, whatever made it
    // (another unit's file in any place, a file without header lines, a serial number without a unit), so
    // that what is said before the write is what the write does.
    const wxArrayString otherUnits = otherUnitFiles(ecu, files);
    wxArrayString unnamed;
    for (const FirmwareConfigLoader::FileIdentity& file : files)
        if (file.headerless)
            unnamed.Add(fileName(file.file));
    if (loader->isAlienConfig())
    {
        const auto list = [](const wxArrayString& names) {
            wxString joined;
            for (const wxString& name : names)
                joined += (joined.empty() ? "" : ", ") + name;
            return joined;
        };
        if (!otherUnits.empty() ||
            (!loader->isHeaderless() && unnamed.empty() && ecu.getSerialNumber() != cfg.getSerialNumber()))
            text += "The config and the ECU serial number are different.\n";
        else if (loader->isHeaderless() || !unnamed.empty())
            text += "The config names no ECU serial number: it is taken as another ECU's.\n";
        else
            text += "The serial numbers do not show that the config is this ECU's: it is taken as another "
                    "ECU's.\n";
        if (!otherUnits.empty())
            text += "Of another ECU: " + list(otherUnits) + ".\n";
        if (!loader->isHeaderless() && !unnamed.empty())
            text += "Without header lines: " + list(unnamed) + ".\n";
        // Said only as far as the pipeline kept the calibration values back.
        if (refused)
            text += "Nothing of the file will be written.\n\n";
        else
            switch (m_creator->getCalibrationGuard())
            {
            case FirmwareConfigCreator::CALIBRATIONS_PARTIAL:
                text += "Calibration data the partial config holds will be written.\n\n";
                break;
            case FirmwareConfigCreator::CALIBRATIONS_NO_LIST:
                text += "Calibration data the config holds will be written: no list of calibration values is "
                        "installed.\n\n";
                break;
            default:
                text += "Calibration data will not be overwritten (this is OK).\n\n";
                break;
            }
    }
    else
        text += refused ? "The config and the ECU serial number are the same.\n"
                          "Nothing of the file will be written.\n\n"
                        : "The config and the ECU serial number are the same.\n"
                          "Calibration data will be written.\n\n";
    // A file is whole when it gives every byte of the ECU's values by name or by place, as the program's
    // own save does, however many lines it has. Only where the description lays out no value, or the file
    // is refused and gives nothing, do its lines tell: those of a whole configuration of the ECU's firmware
    // (a file of another firmware is never whole for this ECU).
    const Coverage covered = coverage();
    const bool sameFirmware =
        m_creator->getCfgFwInfo().getFirmwareVersionText() == ecu.getFirmwareVersionText() &&
        otherFirmwareFiles(ecu.getFirmwareVersionText(), files).empty();
    // FULL and PARTIAL tell what the file gives: the values laid from elsewhere (the default config, a rule,
    // the safety code) are counted apart, as the question names them. A file the defaults completed read
    // FULL above the question that it does not give them.
    size_t elsewhere = 0;
    for (const auto& from : covered.elsewhere)
        elsewhere += from.second;
    const size_t fileGives = covered.given - std::min(covered.given, elsewhere);
    const bool whole = covered.total > 0 && !refused
                           ? fileGives == covered.total
                           : (sameFirmware && !m_creator->m_config->isPartialCfg()) ||
                                 (covered.total > 0 && covered.whole());
    text += whole ? "Config type:  FULL" : "Config type:  PARTIAL";
    // What a refused file gives is not taken, so no count of its bytes is told.
    if (covered.total > 0 && !refused)
    {
        text += wxString::Format(" (the file gives %zu of the %zu bytes of the ECU's values", fileGives,
                                 covered.total);
        for (const auto& from : covered.elsewhere)
            text += wxString::Format(", %s %zu more", from.first, from.second);
        text += ")";
    }
    text += "\n\n";
    if (!refused && !covered.partTables.empty())
    {
        text += "Tables given in part (the ECU keeps its own other cells):\n";
        for (const wxString& line : covered.partTables)
            text += "    " + line + "\n";
        text += "\n";
    }
    text += m_creator->m_defaultConfigLoaded
                ? "Default config loaded: YES (" + wxJoin(m_creator->m_defaultsWritten, ',', 0) + ")\n\n"
                : wxString("Default config loaded: NO\n\n");
    text +=
        "Config table size:" + fileTableSize(covered) + "\n" + "ECU table size:" + ecuTableSize() + "\n\n";
    if (!m_creator->m_symbolDifferences.isEmpty())
    {
        // The values the file lacks are counted as values, as the question below lists them: the header's
        // names of one table's cells and two names over one byte were counted one by one ("Found 10
        // missing scalar(s)!" over primePulse and the eight cells of h3).
        FirmwareConfigDifferences others = m_creator->m_symbolDifferences;
        others.m_missingScalars.Clear();
        others.m_missingTables.Clear();
        text += missingValuesText() + others.summary("\n") + "\n";
    }
    const wxArrayString& leftOut = m_creator->getLoader()->getLeftOut();
    if (!leftOut.empty())
    {
        text += "Not uploaded:\n";
        for (const wxString& line : leftOut)
            text += "    " + line + "\n";
        text += "\n";
    }
    if (!refused)
        text += filterWritesText();
    const wxArrayString& filteredOut = m_creator->getFilteredOut();
    if (!refused && !filteredOut.empty())
    {
        text += "The filter leaves out (the ECU keeps its own values there):\n";
        for (const wxString& line : filteredOut)
            text += "    " + line + "\n";
        text += "\n";
    }
    if (!refused)
        text += filterLinesText();
    text += replacedText();
    if (!refused && !m_unheldBytes.empty())
        text += wxString::Format("The file's page lines give %u page byte(s) no value of the ECU holds (%s): "
                                 "they are written as the file gives them.\n\n",
                                 static_cast<unsigned>(m_unheldBytes.size()), unheldPlaces());
    if (refused)
        text += "The configuration is refused:\n" + getRefusalReason() + "\n\n";
    text += notGivenQuestion();
    if (details)
        text += LogTabPointer;
    return text;
}

wxString FirmwareConfigManager::missingValuesText() const
{
    const FirmwareConfigDifferences& differences = m_creator->m_symbolDifferences;
    if (differences.m_missingScalars.empty() && differences.m_missingTables.empty())
        return wxString();
    // Each value once, by its bytes: a name over bytes an earlier one holds (a table's cells named one by
    // one, a second name over a byte) is that value. Tables come first, so that their cells join them.
    const SymbolTable symbols = m_creator->firmwareSymbols();
    std::set<std::pair<int, int>> told;
    wxArrayString names;
    wxArrayString all = differences.m_missingTables;
    for (const wxString& name : differences.m_missingScalars)
        all.Add(name);
    for (const wxString& name : all)
    {
        const auto it = symbols.find(name);
        const Symbol* symbol = it == symbols.end() ? nullptr : it->second;
        if (!symbol || symbol->m_offset < 0)
        {
            names.Add(name);
            continue;
        }
        bool known = true;
        for (long i = 0; i < std::max(1L, symbol->pageBytes()); ++i)
            known = !told.emplace(symbol->m_pageNo, symbol->m_offset + static_cast<int>(i)).second && known;
        if (!known)
            names.Add(name);
    }
    wxString list;
    for (const wxString& name : names)
        list += (list.empty() ? "" : ", ") + name;
    return wxString::Format("The file does not give %zu of the ECU's values: ", names.size()) + list + ".\n";
}

wxString FirmwareConfigManager::unheldPlaces() const
{
    // Told as the page lines write them: page, then the byte in hex; every run, as the summary asks
    // before they are written.
    wxString places;
    for (auto it = m_unheldBytes.begin(); it != m_unheldBytes.end(); ++it)
    {
        auto next = it;
        ++next;
        const bool starts = it == m_unheldBytes.begin() || std::prev(it)->first != it->first ||
                            std::prev(it)->second + 1 != it->second;
        if (!starts)
            continue;
        int count = 1;
        for (auto run = next;
             run != m_unheldBytes.end() && run->first == it->first && run->second == it->second + count;
             ++run)
            ++count;
        places += wxString::Format("%spage%d[%X]: %d byte(s)", places.empty() ? "" : ", ", it->first,
                                   it->second, count);
    }
    return places;
}

wxString FirmwareConfigManager::notGivenQuestion() const
{
    const wxArrayString values = getNotGivenWrites();
    if (values.empty() || isConfigRefused())
        return wxString();
    wxString text = wxString::Format("The upload writes %u value(s) the file does not give:\n",
                                     static_cast<unsigned>(values.size()));
    for (const wxString& line : values)
        text += "    " + line + "\n";
    return text + "\nOK: upload the file with these values. Cancel: send nothing to the ECU.\n\n";
}

wxString FirmwareConfigManager::getCreateConfigResultZelta()
{
    const FirmwareInfo cfg = m_creator->getCfgFwInfo();
    wxString text = "Config creation summary:\n\n";
    text += serialLines(m_deviceInfo.m_firmwareInfo, cfg, m_creator->getLoader()->getFileIdentities(),
                        m_creator->getLoader()->isHeaderless());
    text += m_creator->m_defaultConfigLoaded
                ? "Default config loaded: YES (" + wxJoin(m_creator->m_defaultsWritten, ',', 0) + ")\n\n"
                : wxString("Default config loaded: NO\n\n");
    const wxString summary = m_creator->m_symbolDifferences.summary("\n");
    if (!m_creator->m_symbolDifferences.isEmpty())
        text += summary + "\n";
    if (isConfigRefused())
        text += "The configuration is refused:\n" + getRefusalReason() + "\n\n";
    text += notGivenQuestion();
    if (!summary.empty())
        text += LogTabPointer;
    return text;
}

wxString FirmwareConfigManager::getCreateConfigResultHtml()
{
    const wxString indent = "&nbsp;&nbsp;&nbsp;&nbsp;";
    wxString html = "-------Upload config--------<br>";
    for (const wxString& line : m_creator->m_tableLines)
        html += indent + line + "<br>";
    const FirmwareConfigDifferences& differences = m_creator->m_symbolDifferences;
    if (differences.isEmpty())
        html += "Files parsing was successful!<br>";
    else
        html += "File parsing summary<br>" + differences.summary("<br>") + "File parsing details<br>" +
                differences.details(indent, "<br>") + m_creator->m_resultHtml;
    if (!m_creator->getFindings().empty())
    {
        html += "Rule findings<br>";
        for (const wxString& line : m_creator->getFindings())
            html += indent + line + "<br>";
    }
    if (isConfigRefused())
    {
        html += "Upload refused<br>";
        for (const wxString& line : wxSplit(getRefusalReason(), '\n'))
            html += indent + line + "<br>";
    }
    return html;
}

namespace {
/// At most this many lines of one list go into the box of a verify, which reads the ECU only; the Log tab
/// has them all. The box at an upload's end names every line: it tells what the write changed and did not.
constexpr size_t ShownLines = 20;
constexpr size_t AllLines = static_cast<size_t>(-1);

wxString listed(const wxArrayString& lines, size_t shown = AllLines)
{
    wxString text;
    for (size_t i = 0; i < lines.size() && i < shown; ++i)
        text += "  " + lines[i] + "\n";
    if (lines.size() > shown)
        text += wxString::Format("  ... and %u more\n", static_cast<unsigned>(lines.size() - shown));
    return text;
}
} // namespace

wxString FirmwareConfigManager::replacedText() const
{
    const wxArrayString& replaced = m_creator->getLoader()->getReplaced();
    if (m_msq || replaced.empty())
        return wxString();
    wxString text = "Lines a later file replaces:\n";
    for (const wxString& line : replaced)
        text += "    " + line + "\n";
    return text + "\n";
}

wxString FirmwareConfigManager::getConfigVerifyResultString() const
{
    // Files read together: what a later file's lines took the place of is told with the outcome.
    return verifyResultText() + replacedText();
}

wxString FirmwareConfigManager::verifyResultText() const
{
    if (m_mode == MODE_UPLOAD)
    {
        if (!m_failureReason.empty())
            return (m_verifyResult ? "Verify config was successful!\n" : "Verify config failed!\n") +
                   m_failureReason + "\n";
        const Coverage covered = coverage();
        wxString text = !m_verifyResult   ? "Verify config failed!\n"
                        : covered.whole() ? "Verify config was successful!\n"
                                          : "Verify config was successful for the part " + partText() + "!\n";
        const wxArrayString leftOut = getLeftOutItems();
        const wxArrayString calibrations = keptCalibrationLines();
        // "Already held" is said only where the bytes were compared: every byte the file gives, with
        // nothing of it left out.
        // Bytes of page lines where no value lies are no value's: they are counted apart.
        if (m_firstPassWrites > 0 && m_firstPassUnheldWrites > 0)
            text += wxString::Format("%d value byte(s) and %d page byte(s) no value holds written.\n",
                                     m_firstPassWrites - m_firstPassUnheldWrites, m_firstPassUnheldWrites);
        else if (m_firstPassWrites > 0)
            text += wxString::Format("%d value byte(s) written.\n", m_firstPassWrites);
        else if (m_definedData.empty())
            text += "Nothing was written: the file gives no value the ECU can take.\n";
        else if (m_differingValues.empty() && leftOut.empty() && calibrations.empty())
            text += "The ECU already held the file's values: nothing had to be written.\n";
        else
            text += wxString::Format("Nothing was written: the ECU held the %u byte(s) the upload carries.\n",
                                     static_cast<unsigned>(m_definedData.size()));
        const FirmwareInfo cfg = m_creator->getCfgFwInfo();
        const wxString ecuVersion = m_deviceInfo.m_firmwareInfo.getFirmwareVersionText();
        const FileIdentities& files = m_creator->getLoader()->getFileIdentities();
        // Files read together each by the firmware their own header names: the header of all of them is the
        // last file's.
        if (!m_msq && files.size() > 1)
        {
            for (const auto& other : otherFirmwareFiles(ecuVersion, files))
                text += other.first + " was written for firmware " + other.second + "; the ECU runs " +
                        ecuVersion + ".\n";
        }
        else if (!m_msq && !cfg.getFirmwareVersionText().empty() &&
                 cfg.getFirmwareVersionText() != ecuVersion)
            text += "The file was written for firmware " + cfg.getFirmwareVersionText() + "; the ECU runs " +
                    ecuVersion + ".\n";
        else if (m_msq && !m_msq->fileFirmware().empty() && m_msq->fileFirmware() != ecuVersion &&
                 !m_msq->fileFirmware().EndsWith(ecuVersion))
            text += "The file was written for firmware " + m_msq->fileFirmware() + "; the ECU runs " +
                    ecuVersion + ".\n";
        if (!calibrations.empty())
            text +=
                wxString::Format("%u calibration value(s) of the file differ from the ECU's and were not "
                                 "uploaded: the config's serial number is another ECU's, and an ECU keeps "
                                 "its own calibration:\n",
                                 static_cast<unsigned>(calibrations.size())) +
                listed(calibrations);
        if (m_secondPassWrites > 0)
            text += wxString::Format("%d of them written again after the read-back.\n", m_secondPassWrites);
        if (!m_differingValues.empty())
            text += wxString::Format("The ECU holds %u value(s) other than the file gives:\n",
                                     static_cast<unsigned>(m_differingValues.size())) +
                    listed(m_differingValues);
        if (!leftOut.empty())
            text += wxString::Format("%u item(s) of the file were not uploaded:\n",
                                     static_cast<unsigned>(leftOut.size())) +
                    listed(leftOut);
        if (m_msq && !m_msqApplied.aliases.empty())
            text +=
                "The file gives these bytes other values under other names:\n" + listed(m_msqApplied.aliases);
        // What the file does not give is not verified either: the ECU keeps its own values there.
        wxArrayString notInFile = m_creator->m_symbolDifferences.m_missingTables;
        // An MSQ file names the description's constants, of which the tables are those of no cell given:
        // its single values are counted with the values not compared, as a verify of it counts them.
        if (m_msq)
            notInFile = covered.absentTables;
        else
        {
            // A table of which the file gives a byte (a page line over part of it, a named value inside it)
            // is no table the ECU keeps its own of.
            std::set<std::pair<int, int>> given;
            for (const ConfigDataPos& pos : m_definedData)
                given.emplace(pos.pageNo, pos.pageOffset);
            MTConfigData* description = namingDescription();
            wxArrayString untouched;
            for (const wxString& name : notInFile)
            {
                const Symbol* table = description ? description->getSymbol(name) : nullptr;
                bool touched = false;
                for (long i = 0; table && table->m_offset >= 0 && i < table->pageBytes() && !touched; ++i)
                    touched = given.count({table->m_pageNo, table->m_offset + static_cast<int>(i)}) != 0;
                if (!touched)
                    untouched.Add(name);
            }
            notInFile = untouched;
        }
        notInFile.Sort();
        if (!notInFile.empty())
            text += wxString::Format(
                        "The file gives no values for %u table(s) of the ECU, which keeps its own:\n",
                        static_cast<unsigned>(notInFile.size())) +
                    listed(notInFile);
        return text + notComparedText(covered, false);
    }
    const Coverage covered = coverage();
    if (m_verifyResult)
        return (covered.whole() ? wxString("Verify config was successful!\n")
                                : "Verify config was successful for the part " + partText() + "!\n") +
               notComparableText(ShownLines) + notComparedText(covered, true);
    wxString text = "Verify config failed!\n";
    if (!m_failureReason.empty())
        text += m_failureReason + "\n";
    // A verify that failed before its read ended compared nothing: lists made of the pages the program held
    // would tell of a comparison that never was.
    if (!m_failureReason.empty() && !isConfigRefused())
        return text + "Nothing of the file was compared: the ECU's pages were not read.\n";
    // The bytes of an MSQ file or of a file without header, compared by place.
    if (!m_differingValues.empty())
        text += wxString::Format("The ECU holds %u value(s) other than the file gives:\n",
                                 static_cast<unsigned>(m_differingValues.size())) +
                listed(m_differingValues, ShownLines);
    text += notComparableText(ShownLines);
    if (m_msq && !m_msqApplied.aliases.empty())
        text += "The file gives these bytes other values under other names:\n" +
                listed(m_msqApplied.aliases, ShownLines);
    if (m_differences)
    {
        // A value the byte compare named above is not named again in the words of the compare by name: by
        // its name, or by its bytes (the header's name of a byte of bit fields, which are told each).
        std::set<wxString> named;
        for (const wxString& line : m_differingValues)
            for (const wxString& name : wxSplit(line.BeforeFirst(':'), '/'))
                named.insert(name.Strip(wxString::both).BeforeFirst(' '));
        const SymbolTable symbols = m_creator->firmwareSymbols();
        const auto toldByBytes = [&](const wxString& name) {
            const auto it = symbols.find(name);
            if (it == symbols.end() || !it->second)
                return false;
            for (const auto& byte : configshapes::valueBits(*it->second))
                if (m_differingBytes.count(byte.first) != 0)
                    return true;
            return false;
        };
        FirmwareConfigDifferences rest = *m_differences;
        for (wxArrayString* list : {&rest.m_differentScalars, &rest.m_differentTables})
        {
            wxArrayString kept;
            for (const wxString& line : *list)
            {
                const wxString name = line.BeforeFirst(':').Strip(wxString::both);
                if (named.count(name) == 0 && !toldByBytes(name))
                    kept.Add(line);
            }
            *list = kept;
        }
        text += rest.summary("\n");
        wxArrayString values;
        for (const wxString& line : rest.m_differentScalars)
            values.Add(line);
        for (const wxString& line : rest.m_differentTables)
            values.Add(line);
        text += listed(values, ShownLines);
    }
    // A refused file was compared nowhere; its refusal says why.
    if (!isConfigRefused())
        text += notComparedText(covered, true);
    return text + "\n" + LogTabPointer;
}

wxString FirmwareConfigManager::notComparableText(size_t shown) const
{
    const wxArrayString leftOut = getLeftOutItems();
    if (leftOut.empty())
        return wxString();
    return wxString::Format(m_msq ? "%u constant(s) of the file cannot be compared:\n"
                                  : "%u item(s) of the file cannot be compared:\n",
                            static_cast<unsigned>(leftOut.size())) +
           listed(leftOut, shown);
}

wxString FirmwareConfigManager::notComparedText(const Coverage& covered, bool tables) const
{
    if (covered.whole())
        return wxString();
    // After an upload every table is named; a verify, which reads only, names the first.
    const bool upload = m_mode == MODE_UPLOAD;
    const wxString giver = giverText();
    wxString text = wxString::Format("Not compared: %s gives %zu of the %zu bytes of the ECU's values; "
                                     "the ECU keeps its own in the others.\n",
                                     giver, covered.given, covered.total);
    if (!covered.partTables.empty())
        text += wxString::Format("%u table(s) given in part:\n",
                                 static_cast<unsigned>(covered.partTables.size())) +
                listed(covered.partTables, upload ? AllLines : ShownLines);
    if (tables && !covered.absentTables.empty())
        text += wxString::Format("%s gives no values for %u table(s) of the ECU:\n", capitalised(giver),
                                 static_cast<unsigned>(covered.absentTables.size())) +
                listed(covered.absentTables, upload ? AllLines : 10);
    if (covered.absentValues > 0)
        text += wxString::Format("%s gives none of %zu single value(s) of the ECU.\n", capitalised(giver),
                                 covered.absentValues);
    return text;
}

wxString FirmwareConfigManager::getConfigVerifyResultHtml() const
{
    if (m_verifyResult)
    {
        const Coverage covered = coverage();
        wxString html = covered.whole() ? wxString("Verify config was successful!<br>")
                                        : "Verify config was successful for the part " + partText() + "!<br>";
        for (const wxString& line :
             wxSplit(notComparableText(AllLines) + notComparedText(covered, true), '\n', 0))
            if (!line.empty())
                html += line + "<br>";
        return html;
    }
    wxString html = "Verify config summary<br>";
    if (!m_failureReason.empty())
        html += m_failureReason + "<br>";
    if (m_differences)
        html += m_differences->summary("<br>") + "Verify config details<br>" +
                m_differences->details("&nbsp;&nbsp;&nbsp;&nbsp;", "<br>");
    return html;
}

wxString FirmwareConfigManager::getUploadedConfigFileName() const
{
    return m_configFiles.empty() ? wxString() : m_configFiles[0];
}

wxString FirmwareConfigManager::getFirmwareVersionAsString() const
{
    return m_deviceInfo.m_firmwareInfo.getFirmwareVersionText();
}
