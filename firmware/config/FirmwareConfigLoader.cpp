#include "firmware/config/FirmwareConfigLoader.h"

#include "comm/packets/VEZADescriptor.h"
#include "common/Logger.h"
#include "common/QuorMatrixHelper.h"
#include "data/RawLogHelper.h"
#include "data/STDataModel.h"
#include "firmware/config/ConfigParserMSQ.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigParser.h"
#include "firmware/config/FirmwareConfigShapes.h"
#include "parsers/ParseHeader.h"

#include <wx/filename.h>

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {
unsigned symbolSize(const Symbol& symbol)
{
    const long long size = static_cast<long long>(symbol.m_shape[0]) * symbol.m_shape[1];
    return size < 0 ? 0u : static_cast<unsigned>(std::min<long long>(size, 1 << 30));
}

// Hash order would make the log differ from run to run; names in order read better.
std::vector<Symbol*> byName(const SymbolTable& table)
{
    std::vector<Symbol*> symbols;
    for (const auto& entry : table)
        if (entry.second != nullptr)
            symbols.push_back(entry.second);
    std::sort(symbols.begin(), symbols.end(),
              [](const Symbol* a, const Symbol* b) { return a->getName() < b->getName(); });
    return symbols;
}

// The bins a table of the file holds as an axis: -1 for a name the file has not, 0 for a table of more than
// one row, which is no axis. The copy tableAxisHack makes of a common axis under a map's own name is no axis
// of its own: the common one stands for itself, after the axes it comes after.
long axisBins(const FirmwareConfigData& data, const wxString& name)
{
    const QuorMatrix<unsigned char>* table = data.getTable(name);
    if (table == nullptr || (FirmwareConfigLoader::isAxisOfMap(name) && data.getTableRows(name) == nullptr &&
                             data.getTableRows(name.AfterFirst('_')) != nullptr))
        return -1;
    return table->getRowCount() == 1 ? static_cast<long>(table->getColCount()) : 0;
}

unsigned symbolRows(const Symbol& symbol)
{
    return static_cast<unsigned>(std::max(symbol.m_shape[1], 1));
}

unsigned symbolColumns(const Symbol& symbol)
{
    return static_cast<unsigned>(std::max(symbol.m_shape[0], 1));
}
} // namespace

using configshapes::firstAxisName;
using configshapes::fittingAxisName;
using configshapes::isPlainScalar;
using configshapes::isWide;

FirmwareConfigLoader::FirmwareConfigLoader()
    : m_destFwInfo(&m_cfgFwInfo), m_mtConfigData(&m_ownMTConfigData), m_configData(new FirmwareConfigData(""))
{
}

FirmwareConfigLoader::~FirmwareConfigLoader()
{
    delete m_configData;
    releaseHeaderSymbols();
}

void FirmwareConfigLoader::setDestinationFwInfo(FirmwareInfo* info)
{
    m_destFwInfo = info != nullptr ? info : &m_cfgFwInfo;
}

void FirmwareConfigLoader::setMTConfigData(MTConfigData* data)
{
    m_mtConfigData = data != nullptr ? data : &m_ownMTConfigData;
}

void FirmwareConfigLoader::releaseHeaderSymbols()
{
    for (auto& entry : m_headerSymbols)
        delete entry.second;
    m_headerSymbols.clear();
}

void FirmwareConfigLoader::storeHeaderSymbol(const Symbol& symbol)
{
    auto it = m_headerSymbols.find(symbol.getName());
    if (it != m_headerSymbols.end())
        delete it->second;
    m_headerSymbols[symbol.getName()] = new Symbol(symbol);
}

void FirmwareConfigLoader::takeDestinationIdentity()
{
    if (m_destFwInfo != &m_cfgFwInfo)
        m_cfgFwInfo = *m_destFwInfo;
}

bool FirmwareConfigLoader::parse(const wxArrayString& files)
{
    m_errors.clear();
    m_leftOut.Clear();
    m_leftOutLines.clear();
    m_replaced.Clear();
    m_lateScalars.clear();
    m_headerless = false;
    m_headerRead = false;
    m_fileCount = files.size();
    m_files = files;
    m_parsed = false;
    m_linesJudged = false;
    m_linesFit = false;
    m_judged = false;
    m_fileIdentities.clear();
    m_otherPageLines.clear();
    const wxString file = files.empty() ? wxString() : files[0];
    const bool msq = isMSQ(files);
    if (msq)
    {
        if (!parseMSQ(files))
        {
            Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::parse() msql parse failed");
            return false;
        }
        Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::parse() msql parsed successfuly");
    }
    else
    {
        const bool valid = parseCfg(files);
        if (!m_errors.empty())
            return false;
        // Each file by the device its own header names: one of another device read with the ECU's own
        // files is told by its name.
        for (const FileIdentity& identity : m_fileIdentities)
            if (!identity.headerless && identity.info.isValid() &&
                identity.info.getDevice() != m_destFwInfo->getDevice())
                m_errors.add(ConfigReadError::OTHER_DEVICE, identity.file, 0,
                             wxString::Format("a configuration of device %d, not %d",
                                              identity.info.getDevice(), m_destFwInfo->getDevice()));
        if (m_errors.empty() && valid && m_cfgFwInfo.getDevice() != m_destFwInfo->getDevice())
            m_errors.add(ConfigReadError::OTHER_DEVICE, file, 0,
                         wxString::Format("a configuration of device %d, not %d", m_cfgFwInfo.getDevice(),
                                          m_destFwInfo->getDevice()));
        if (!m_errors.empty())
            return false;
        setAsideOtherPageLines();
    }
    m_headerRead = parseHeader();
    if (!m_headerRead)
        refuseWithoutHeader(file, msq);
    if (!parseIni())
        m_errors.add(ConfigReadError::MISSING_PART, file, 0,
                     "no description for version " + m_destFwInfo->getFirmwareVersionText());
    if (msq)
        checkMsqMap();
    m_parsed = m_errors.empty();
    return m_parsed;
}

void FirmwareConfigLoader::refuseWithoutHeader(const wxString& file, bool msq)
{
    const wxString version = m_destFwInfo->getFirmwareVersionText();
    // Named values sit where the firmware's header says: without it none is placed, and none is guessed.
    const size_t named = m_configData->getScalarNames().size();
    if (msq || named > 0)
    {
        // Named by its first named line, file and line, so that a line meant as another (a page line of a
        // name the reader does not take for one) is found.
        const std::vector<FirmwareConfigData::ValueLine>& lines = m_configData->getValueLines();
        const FirmwareConfigData::ValueLine* first = msq || lines.empty() ? nullptr : &lines.front();
        m_errors.add(
            ConfigReadError::MISSING_PART, first ? first->file : file, first ? first->line : 0,
            msq ? "no firmware header for version " + version
                : wxString::Format("no firmware header for version %s: the file's %zu named values "
                                   "are placed by it",
                                   version, named) +
                      (first ? ", the first of them by value line \"" + first->key + "\"" : wxString()));
        return;
    }
    // Page lines are bytes by place, so only the firmware they were written from can take them; with a
    // header other values would still go by name, without one the file would bring nothing of its own.
    // Each file is judged by the firmware its own header names.
    for (const OtherPageLines& other : m_otherPageLines)
        m_errors.add(ConfigReadError::MISSING_PART, other.file, 0,
                     "the file's page lines are written for firmware " +
                         (other.firmware.empty() ? wxString("(none named)") : other.firmware) + ", not " +
                         version + ", and without the firmware header of " + version +
                         " nothing else places them");
}

void FirmwareConfigLoader::setAsideOtherPageLines()
{
    const wxString to = m_destFwInfo->getFirmwareVersionText();
    for (const wxString& file : m_files)
    {
        const wxString from = fileFirmware(file);
        if (!from.empty() && from == to)
            continue;
        std::vector<FirmwareConfigData::PageLine> lines = m_configData->takePageLines(file);
        if (!lines.empty())
            m_otherPageLines.push_back(OtherPageLines{file, from, std::move(lines)});
    }
}

wxString FirmwareConfigLoader::fileFirmware(const wxString& file) const
{
    for (const FileIdentity& identity : m_fileIdentities)
        if (identity.file == file)
            return identity.headerless ? wxString() : identity.info.getFirmwareVersionText();
    return wxString();
}

bool FirmwareConfigLoader::isMSQ(const wxArrayString& files) const
{
    return !files.empty() && wxFileName(files[0]).GetExt() == "msq";
}

bool FirmwareConfigLoader::parseMSQ(const wxArrayString& files)
{
    Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::parseMSQ() START");
    ConfigParserMSQ reader(m_configData, m_destFwInfo->isHighBoost());
    bool anyRead = false;
    bool allGood = true;
    for (const wxString& file : files)
    {
        const int result = reader.parse(file, true);
        anyRead = anyRead || result >= 0 || result == ConfigParserMSQ::ERROR_BAD_MAP;
        allGood = allGood && result == 0;
    }
    m_errors.append(reader.getErrors());
    // An MSQ file names no ECU: like a text without header it borrows the destination's identity.
    m_headerless = true;
    takeDestinationIdentity();
    Logger::logf(LOG_MESSAGE, "FirmwareConfigLoader::parse() getConfigLineCount %i",
                 static_cast<int>(m_configData->getConfigLineCount()));
    Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::parse() header: " + m_cfgFwInfo.getHeaderFile());
    if (files.empty())
        m_errors.add(ConfigReadError::UNREADABLE_FILE, wxString(), 0, "no file");
    return anyRead && allGood;
}

bool FirmwareConfigLoader::parseCfg(const wxArrayString& files)
{
    Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::parse() START");
    FirmwareConfigParser reader(m_configData);
    // Each file's header lines are kept as its own besides the header of all of them (a later file's line
    // over an earlier's), so that each file's lines are judged by the firmware and unit it names.
    for (const wxString& file : files)
    {
        StringHash all = m_configData->m_header;
        m_configData->m_header.clear();
        reader.parse(file, true);
        FileIdentity identity;
        identity.file = file;
        identity.headerless = m_configData->m_header.empty();
        if (!identity.headerless)
            RawLogHelper::fillFirmwareInfo(identity.info, m_configData->m_header);
        for (const auto& entry : m_configData->m_header)
            all[entry.first] = entry.second;
        m_configData->m_header = all;
        m_fileIdentities.push_back(identity);
    }
    m_errors.append(reader.getErrors());
    m_headerless = m_configData->m_header.empty();
    if (!m_headerless)
        RawLogHelper::fillFirmwareInfo(m_cfgFwInfo, m_configData->m_header);
    else
    {
        takeDestinationIdentity();
        LOG_HERE("Config file has no header. Current firmware is used.");
    }
    // The file's own content tells its table layout and boost range only where it holds what they are read
    // from: the map "j" and the scalar "kpa_conf" of the older firmware. A file of a firmware without them
    // keeps the options of its identity (the signature's "kpa=2,1" is normal boost): reading their absence
    // as high boost doubled the load axes of a saved 1.2.23 tune when it was opened again (200 kPa as 400).
    BoolHash& detected = *m_configData->getDetectedParams();
    BoolHash decided;
    int kpaConf = 0;
    if (m_configData->getTable("j"))
        decided["12X12"] = detected["12X12"];
    if (m_configData->getScalar("kpa_conf", kpaConf))
        decided["HIGHBOOST"] = detected["HIGHBOOST"];
    m_cfgFwInfo.forceParams(decided);
    Logger::logf(LOG_MESSAGE, "FirmwareConfigLoader::parse() getConfigLineCount %i",
                 static_cast<int>(m_configData->getConfigLineCount()));
    Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::parse() header: " + m_cfgFwInfo.getHeaderFile());
    return m_cfgFwInfo.isValid();
}

bool FirmwareConfigLoader::parseHeader()
{
    const wxString header = m_destFwInfo->getHeaderFile();
    Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::parseHeader() header: " + header);
    releaseHeaderSymbols();
    if (header.empty())
        return false;
    ParseHeader reader(m_headerSymbols);
    return reader.parse(header, true) == 0;
}

bool FirmwareConfigLoader::parseIni()
{
    const bool res = MTConfigHelper::parseMTConfigData(*m_destFwInfo, m_mtConfigData, true, m_loadOptions);
    m_destFwInfo->forceParams(m_mtConfigData->getParams());
    Logger::logf(LOG_MESSAGE, "FirmwareConfigLoader::parseIni() res=%i", res ? 1 : 0);
    if (res)
        tableAxisHack();
    return res;
}

bool FirmwareConfigLoader::isAlienConfig()
{
    // A text without header borrowed the destination's identity: nothing shows it was written by this ECU,
    // so its calibrations must not replace the ECU's own.
    if (m_headerless || !m_cfgFwInfo.isValid() || !m_destFwInfo->isValid())
        return true;
    const long ecu = m_destFwInfo->getSerialNumberAsLong();
    LOG_HERE(wxString::Format("serialnum ECU: %ld", ecu));
    // Each file by the unit its own header names: the header of all of them is the last file's unit, and
    // a file of another ECU read before one of this ECU would pass for this ECU's own.
    std::vector<FirmwareInfo> infos;
    for (const FileIdentity& identity : m_fileIdentities)
    {
        if (identity.headerless || !identity.info.isValid())
            return true;
        infos.push_back(identity.info);
    }
    if (infos.empty())
        infos.push_back(m_cfgFwInfo);
    for (const FirmwareInfo& info : infos)
    {
        const long cfg = info.getSerialNumberAsLong();
        LOG_HERE(wxString::Format("serialnum cfg: %ld", cfg));
        // -1 means the serial number carries none: two such identities prove nothing about being one ECU.
        if (cfg < 0 || ecu < 0 || cfg != ecu)
            return true;
    }
    LOG_HERE("serialnum is equal!");
    return false;
}

bool FirmwareConfigLoader::load(STDataModelBase* model)
{
    Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::load()");
    // A line with other cells than what it names: fitting or writing the file without them, or with the
    // rest as it was, would take a tune other than the file says.
    if (!linesFit())
        return false;
    const size_t before = m_errors.total();
    calculateTables();
    // A table the file does not hold whole, or a value its element cannot hold: nothing is written.
    if (m_errors.total() > before)
        return false;
    tellTablesNotTaken();
    if (!loadScalars(model))
        return false;
    loadTables(model);
    loadEeepromPage(model);
    loadLateScalars(model);
    loadPageBytes(model);
    return true;
}

void FirmwareConfigLoader::loadLateScalars(STDataModelBase* model)
{
    for (const wxString& name : m_lateScalars)
    {
        const auto it = m_headerSymbols.find(name);
        int value = 0;
        if (it == m_headerSymbols.end() || it->second == nullptr || !isPlainScalar(*it->second) ||
            !m_configData->getScalar(name, value) || value < 0 || value > 255)
            continue;
        model->setRawData(static_cast<unsigned char>(value), it->second->m_pageNo, it->second->m_offset, 1);
    }
}

void FirmwareConfigLoader::loadPageBytes(STDataModelBase* model)
{
    // Page lines are bytes by place: only the firmware they were written from lays its items out there.
    // Those of a file of another firmware were set aside as it was read, and are told by their file.
    const wxString to = m_destFwInfo ? m_destFwInfo->getFirmwareVersionText() : wxString();
    for (const OtherPageLines& other : m_otherPageLines)
    {
        std::set<std::pair<int, int>> bytes;
        for (const FirmwareConfigData::PageLine& line : other.lines)
            for (size_t i = 0; i < line.bytes.size(); ++i)
                bytes.emplace(line.page, line.offset + static_cast<int>(i));
        leaveOut(wxString::Format("%zu bytes of page lines: written for firmware %s, not %s", bytes.size(),
                                  other.firmware.empty() ? wxString("(none named)") : other.firmware, to) +
                     (m_fileCount > 1 ? " (" + other.file + ")" : wxString()),
                 other.file, 0);
    }
    const auto& pages = m_configData->getPageBytes();
    // A byte that lands on nothing is told by the page line that gives it (the last, whose byte is the one
    // kept), once a line: each byte was told apart by its place, without the line's name or its file.
    std::map<size_t, size_t> outside;
    const std::vector<FirmwareConfigData::PageLine>& lines = m_configData->getPageLines();
    for (const auto& page : pages)
        for (const auto& byte : page.second)
        {
            // The image holds no page past its last: a byte there would land on nothing.
            if (page.first < 0 || page.first >= model->getPageCount() ||
                byte.first >= model->getPageSize(page.first))
            {
                size_t giver = lines.size();
                for (size_t n = 0; n < lines.size(); ++n)
                    if (lines[n].page == page.first && lines[n].offset <= byte.first &&
                        byte.first < lines[n].offset + static_cast<int>(lines[n].bytes.size()))
                        giver = n;
                if (giver < lines.size())
                    ++outside[giver];
                else
                    leaveOut(wxString::Format("page %d byte %d: outside the page", page.first, byte.first),
                             wxString(), 0);
                continue;
            }
            model->setRawData(byte.second, page.first, byte.first, 1);
        }
    for (const auto& told : outside)
    {
        const FirmwareConfigData::PageLine& line = lines[told.first];
        const bool noPage = line.page < 0 || line.page >= model->getPageCount();
        leaveOut(
            wxString::Format("page line \"%s\" (line %d of %s): ", configKeyText(line.key), line.line,
                             wxFileName(line.file).GetFullName()) +
                (noPage ? wxString::Format("the ECU has no page %d; ", line.page)
                        : wxString::Format("past the %d bytes of page %d; ", model->getPageSize(line.page),
                                           line.page)) +
                wxString::Format("%zu of its %zu byte(s) are not written", told.second, line.bytes.size()),
            line.file, line.line);
    }
}

bool FirmwareConfigLoader::loadScalars(STDataModelBase* model)
{
    std::vector<std::pair<Symbol*, int>> values;
    bool fits = true;
    for (Symbol* symbol : byName(m_headerSymbols))
    {
        if (!isPlainScalar(*symbol))
            continue;
        int value = 0;
        if (!m_configData->getScalar(symbol->getName(), value))
        {
            Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::loadScalars scalarValueH.find not found: " +
                                         symbol->getName());
            continue;
        }
        // Each header symbol is one byte: a larger value would reach the ECU as its low byte. A line's own
        // value the judge refused with its line; one a rule or the defaults gave is named as no line's.
        if (value < 0 || value > 255)
        {
            m_errors.add(ConfigReadError::OUT_OF_RANGE, wxString(), 0,
                         wxString::Format("%s = %d does not fit a byte (a value no line of the file gives)",
                                          symbol->getName(), value));
            fits = false;
            continue;
        }
        values.emplace_back(symbol, value);
    }
    // A name the firmware's header does not know reaches no byte: a misspelt one would leave the value it
    // meant as it was, so each is named.
    if (m_headerRead)
    {
        const wxString version = m_destFwInfo ? m_destFwInfo->getFirmwareVersionText() : wxString();
        for (const wxString& name : m_configData->getScalarNames())
        {
            const auto it = m_headerSymbols.find(name);
            const bool unknown = it == m_headerSymbols.end();
            // The description's tables are kept among the header's names for the fitting; a value line
            // of one gives no table's bytes, its table lines do.
            if (!unknown && (it->second == nullptr || it->second->m_order == 0))
                continue;
            // Each line that gives the name, in each file that gives it: a later file's line replaces no
            // value of a name that reaches no byte, so an earlier one is told too.
            std::vector<std::pair<wxString, int>> givers;
            for (const FirmwareConfigData::ValueLine& line : m_configData->getValueLines())
                if (line.name == name)
                    givers.emplace_back(line.file, line.line);
            if (givers.empty())
                givers.emplace_back(wxString(), m_configData->getScalarLine(name));
            for (const auto& giver : givers)
            {
                const wxString where = lineAt(giver.first, giver.second);
                leaveOut(unknown ? wxString::Format("%s (%s): firmware %s has no value of that name",
                                                    configKeyText(name), where, version)
                                 : wxString::Format("%s (%s): a table of firmware %s, given by table lines, "
                                                    "not by one value",
                                                    configKeyText(name), where, version),
                         giver.first, giver.second, unknown);
            }
        }
    }
    if (!fits)
        return false;
    for (const auto& entry : values)
    {
        entry.first->m_loaded = true;
        model->setRawData(static_cast<unsigned char>(entry.second), entry.first->m_pageNo,
                          entry.first->m_offset, 1);
    }
    return true;
}

void FirmwareConfigLoader::loadTables(STDataModelBase* model)
{
    std::vector<wxString> names;
    for (const auto& entry : m_configData->m_convertedTables)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    for (const wxString& name : names)
    {
        auto symbolIt = m_configData->m_convertedSymbols.find(name);
        if (symbolIt == m_configData->m_convertedSymbols.end() || symbolIt->second == nullptr)
        {
            Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::loadTables() table not found: " + name);
            continue;
        }
        const Symbol& symbol = *symbolIt->second;
        Logger::log(LOG_MESSAGE,
                    "FirmwareConfigLoader::loadTables() table: " + name +
                        wxString::Format(" page: %i offset: %i, shape0: %d, shape1: %d", symbol.m_pageNo,
                                         symbol.m_offset, symbol.m_shape[0], symbol.m_shape[1]));
        model->setRawData(symbol, m_configData->m_convertedTables[name]);
    }
}

void FirmwareConfigLoader::tellTablesNotTaken()
{
    // The file's tables the fitting took: each converted one, and the file's axes of a converted map,
    // the common ones where its own axis was made of them.
    const SymbolTable& symbols = m_mtConfigData->getSymbolMgr().getConfigTableSymbols();
    std::set<wxString> taken{"eeprom_area"};
    // The file's axes of a map taken on the ECU's own bins (a curve resampled onto them): the fitting writes
    // none of them. A curve of the bins' size taken as it is takes its axis with it.
    std::map<wxString, wxString> unwritten;
    for (const auto& entry : m_configData->m_convertedTables)
    {
        const wxString name = entry.first;
        taken.insert(name);
        if (name.Contains("_"))
            continue;
        for (const bool x : {true, false})
        {
            // The axis the fitting took the map by, and no other the file gives of it.
            wxString axis;
            if (getFittingAxis(*m_configData, name, x, &axis) == nullptr)
                continue;
            const Symbol bin = x ? getXBinSymbol(symbols, name) : getYBinSymbol(symbols, name);
            if (!bin.m_loaded || m_configData->getConvertedTable(bin.getName()) == nullptr)
            {
                unwritten.emplace(axis, name);
                continue;
            }
            taken.insert(axis);
        }
    }
    const wxString version = m_destFwInfo ? m_destFwInfo->getFirmwareVersionText() : wxString();
    for (const wxString& name : m_configData->getTableNames())
    {
        const TableRowBytes* rows = m_configData->getTableRows(name);
        if (rows == nullptr || taken.count(name) != 0)
            continue;
        size_t given = 0, first = rows->size();
        for (size_t r = 0; r < rows->size(); ++r)
            if (!(*rows)[r].empty())
            {
                ++given;
                first = std::min(first, r);
            }
        if (given == 0)
            continue;
        // Each line that gives a row of the table, in each file that gives it and in the order they come:
        // nothing of the table is written, so a row given out of order, or again by a later file, is told
        // by its own line as the first row is. A table no line gave (an MSQ file's) is told once.
        std::vector<FirmwareConfigData::RowSource> givers;
        for (const FirmwareConfigData::TableLine& tableLine : m_configData->getTableLines())
            if (tableLine.name == name)
                givers.push_back(tableLine.source);
        if (givers.empty())
            givers.push_back(m_configData->getTableRowSource(name, static_cast<unsigned>(first)));
        const Symbol* symbol = m_mtConfigData->getSymbol(name);
        const bool axis = isAxisOfMap(name) || name == "r" || name == "k";
        wxString why;
        bool unknown = false;
        if (const auto misfit = m_binsMisfit.find(name); misfit != m_binsMisfit.end())
            why = misfit->second;
        else if (const auto map = unwritten.find(name); map != unwritten.end() && taken.count(name) == 0)
            why = "an axis of table " + map->second +
                  ", which is taken on the ECU's own bins: the file's bins are not written";
        else if (axis)
            why = isAxisOfMap(name) ? "an axis of table " + name.BeforeLast('_') + ", which is not taken"
                                    : "an axis no table of the file is taken on";
        else if (symbol == nullptr || symbol->m_order == 0)
        {
            why = wxString::Format("firmware %s has no table of that name", version);
            // A value of that name the firmware has is known, only not as a table.
            unknown = symbol == nullptr;
        }
        else if (given < static_cast<size_t>(std::max(symbol->m_shape[1], 1)))
            why = wxString::Format("the file gives %zu of the %d rows of table %s, which is not taken", given,
                                   std::max(symbol->m_shape[1], 1), name);
        else if (!hasRpmKpaHeader(name) || getXAxis(*m_configData, name) == nullptr ||
                 (getYAxis(*m_configData, name) == nullptr && name != "b" && name != "z" &&
                  symbol->m_shape[1] > 1))
            why = "table " + name + " is not taken: the file gives no axis of it to fit it by";
        else if (const wxString misfit = axisMisfit(name, *symbol); !misfit.empty())
            why = misfit;
        else if (const QuorMatrix<unsigned char>* fileMap = m_configData->getTable(name);
                 (name == "b" || name == "z") && fileMap != nullptr && fileMap->size() == symbolSize(*symbol))
            why =
                wxString::Format("table %s is not taken: the file gives it as %u rows of %u cells, and it is "
                                 "taken only as its %u rows of %u",
                                 name, fileMap->getRowCount(), fileMap->getColCount(), symbolRows(*symbol),
                                 symbolColumns(*symbol));
        else
        {
            const QuorMatrix<unsigned char>* cells = m_configData->getTable(name);
            why = wxString::Format("table %s is not taken: the file gives %u of its cells, and it is fitted "
                                   "only when given its %u",
                                   name, cells ? cells->size() : 0u, symbolSize(*symbol));
        }
        for (const FirmwareConfigData::RowSource& source : givers)
            leaveOut(wxString::Format("%s (%s): ", source.key.empty() ? configKeyText(name) : source.key,
                                      lineAt(source.file, source.line)) +
                         why,
                     source.file, source.line, unknown);
    }
}

void FirmwareConfigLoader::leaveOut(const wxString& entry, const wxString& file, int line, bool unknownName)
{
    m_leftOut.Add(entry);
    m_leftOutLines.push_back(LeftOutLine{file, line, unknownName});
}

wxString FirmwareConfigLoader::lineAt(const wxString& file, int line) const
{
    if (m_fileCount > 1)
        return wxString::Format("line %d of %s", line, file);
    return wxString::Format("line %d", line);
}

bool FirmwareConfigLoader::isAxisOfMap(const wxString& name)
{
    return (name.EndsWith("_r") || name.EndsWith("_k")) && hasRpmKpaHeader(name.BeforeLast('_'));
}

void FirmwareConfigLoader::loadEeepromPage(STDataModelBase* model)
{
    Symbol* symbol = m_mtConfigData->getSymbol("eeprom_area");
    if (symbol == nullptr)
        return;
    // The row is as wide as the description makes the area, wider than a table matrix's 32 columns:
    // its bytes are taken as the line gave them, none past the 32nd lost. A file giving fewer bytes than
    // the area (an older one) sets those it gives; bytes past the area never spill into the next item.
    if (const TableRowBytes* rows = m_configData->getTableRows("eeprom_area"))
    {
        const long area = symbol->pageBytes();
        long at = 0;
        for (const std::vector<unsigned char>& row : *rows)
            for (unsigned char byte : row)
            {
                if (at == area)
                    return;
                model->setRawData(byte, symbol->m_pageNo, symbol->m_offset + static_cast<int>(at++),
                                  USER_FORCE_WRITE);
            }
        return;
    }
    QuorMatrix<unsigned char>* table = m_configData->getTable("eeprom_area");
    if (table == nullptr)
        return;
    model->setRawData(*symbol, table);
}

const VEZADescriptor* FirmwareConfigLoader::pageLayout(MTConfigData& description)
{
    const VEZADescriptor* layout = &description.getVEZADescriptor();
    return layout->getPageCount(2) > 0 ? layout : nullptr;
}

int FirmwareConfigLoader::ecuPageSize(const VEZADescriptor* layout, const STDataModelBase& model, int page)
{
    // A byte outside the declared pages would be written to an address the ECU has not; a description
    // that declares none leaves the image's bounds, without page 0, which no such ECU has.
    if (layout && layout->isPageExist(page))
        return std::min(layout->getPageSize(page), model.getPageSize(page));
    if (!layout && page > 0)
        return model.getPageSize(page);
    return 0;
}

std::set<std::pair<int, int>> FirmwareConfigLoader::valueBytes(MTConfigData& description,
                                                               const STDataModelBase& model)
{
    std::set<std::pair<int, int>> bytes;
    const VEZADescriptor* layout = pageLayout(description);
    for (const auto& entry : description.getSymbolTable())
    {
        const Symbol* symbol = entry.second;
        if (!symbol || !symbol->isConst() || !symbol->m_expr.empty() || symbol->m_offset < 0)
            continue;
        const long count = symbol->pageBytes();
        const int size = ecuPageSize(layout, model, symbol->m_pageNo);
        for (long i = 0; i < count; ++i)
            if (symbol->m_offset + i < size)
                bytes.emplace(symbol->m_pageNo, symbol->m_offset + static_cast<int>(i));
    }
    return bytes;
}

std::vector<FirmwareConfigLoader::ValueGiven>
FirmwareConfigLoader::givenCells(MTConfigData& description, const STDataModelBase& model,
                                 const std::set<std::pair<int, int>>& bytes)
{
    std::vector<const Symbol*> symbols;
    for (const auto& entry : description.getSymbolTable())
        if (const Symbol* symbol = entry.second;
            symbol && symbol->isConst() && symbol->m_expr.empty() && symbol->m_offset >= 0)
            symbols.push_back(symbol);
    std::sort(symbols.begin(), symbols.end(), [](const Symbol* a, const Symbol* b) {
        return std::make_tuple(a->m_pageNo, a->m_offset, a->getName()) <
               std::make_tuple(b->m_pageNo, b->m_offset, b->getName());
    });
    const VEZADescriptor* layout = pageLayout(description);
    std::vector<ValueGiven> values;
    std::set<std::tuple<int, int, long>> seen;
    for (const Symbol* symbol : symbols)
    {
        // The bytes the ECU has of the value: a page that ends inside it holds only its first cells.
        const int size = ecuPageSize(layout, model, symbol->m_pageNo);
        const long length = std::min<long>(symbol->pageBytes(), std::max(0, size - symbol->m_offset));
        if (length <= 0 || !seen.emplace(symbol->m_pageNo, symbol->m_offset, length).second)
            continue;
        const long step = symbol->m_bitLo >= 0 ? 1 : std::max(1, symbol->elementSize());
        ValueGiven value;
        value.symbol = symbol;
        for (long cell = 0; cell + step <= length; cell += step)
        {
            ++value.cells;
            bool whole = true;
            for (long i = cell; i < cell + step && whole; ++i)
                whole = bytes.count({symbol->m_pageNo, symbol->m_offset + static_cast<int>(i)}) != 0;
            value.given += whole ? 1 : 0;
        }
        values.push_back(value);
    }
    return values;
}

bool FirmwareConfigLoader::hasRpmKpaHeader(const wxString& name)
{
    return name == "j" || name == "n" || name == "l" || name == "y" || name == "b" || name == "z";
}

bool FirmwareConfigLoader::hasCommonAxis(const wxString& name)
{
    return !name.Contains("_");
}

QuorMatrix<unsigned char>* FirmwareConfigLoader::getXAxis(FirmwareConfigData& data, const wxString& name)
{
    const wxString axis =
        firstAxisName(name, true, [&data](const wxString& n) { return data.getTable(n) != nullptr; });
    return axis.empty() ? nullptr : data.getTable(axis);
}

QuorMatrix<unsigned char>* FirmwareConfigLoader::getYAxis(FirmwareConfigData& data, const wxString& name)
{
    const wxString axis =
        firstAxisName(name, false, [&data](const wxString& n) { return data.getTable(n) != nullptr; });
    return axis.empty() ? nullptr : data.getTable(axis);
}

QuorMatrix<unsigned char>* FirmwareConfigLoader::getFittingAxis(const FirmwareConfigData& data,
                                                                const wxString& map, bool x, wxString* name)
{
    const QuorMatrix<unsigned char>* table = data.getTable(map);
    const wxString axis =
        table == nullptr
            ? wxString()
            : fittingAxisName(map, x, static_cast<long>(x ? table->getColCount() : table->getRowCount()),
                              [&data](const wxString& n) { return axisBins(data, n); });
    if (name)
        *name = axis;
    return axis.empty() ? nullptr : data.getTable(axis);
}

wxString FirmwareConfigLoader::axisMisfit(const wxString& map, const Symbol& symbol) const
{
    const QuorMatrix<unsigned char>* table = m_configData->getTable(map);
    if (table == nullptr)
        return wxString();
    for (const bool x : {true, false})
    {
        // A one-axis map and a curve are placed by their bins alone.
        if (!x && (map == "b" || map == "z" || symbolRows(symbol) == 1))
            continue;
        if (getFittingAxis(*m_configData, map, x) != nullptr)
            continue;
        const wxString given =
            firstAxisName(map, x, [this](const wxString& n) { return axisBins(*m_configData, n) >= 0; });
        if (given.empty())
            continue;
        return wxString::Format(
            "table %s is not taken: the file's axis %s holds %u bins, not one for each of "
            "the %u %s of table %s",
            map, given, m_configData->getTable(given)->size(),
            x ? table->getColCount() : table->getRowCount(), x ? "columns" : "rows", map);
    }
    return wxString();
}

Symbol FirmwareConfigLoader::getXBinSymbol(const SymbolTable& symbols, const wxString& name)
{
    const auto exists = [&symbols](const wxString& n) {
        auto it = symbols.find(n);
        return it != symbols.end() && it->second != nullptr;
    };
    const wxString axis = firstAxisName(name, true, exists);
    if (axis.empty())
        return Symbol();
    Symbol found(*symbols.find(axis)->second);
    found.m_loaded = true;
    Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::getXBinSymbol() " + found.getName() +
                                 wxString::Format(" %d", found.m_pageNo));
    return found;
}

Symbol FirmwareConfigLoader::getYBinSymbol(const SymbolTable& symbols, const wxString& name)
{
    const auto exists = [&symbols](const wxString& n) {
        auto it = symbols.find(n);
        return it != symbols.end() && it->second != nullptr;
    };
    const wxString axis = firstAxisName(name, false, exists);
    if (axis.empty())
        return Symbol();
    Symbol found(*symbols.find(axis)->second);
    found.m_loaded = true;
    return found;
}

QuorMatrix<unsigned char>* FirmwareConfigLoader::getBinMatrix(QuorMatrix<unsigned char>* bins, unsigned count)
{
    const unsigned old = bins != nullptr ? bins->size() : 0;
    Logger::logf(LOG_MESSAGE, "FirmwareConfigLoader::getBinMatrix() old: %i, new: %i size",
                 static_cast<int>(old), static_cast<int>(count));
    auto* result = new QuorMatrix<unsigned char>(1, count, 0);
    const unsigned cells = std::min(count, QuorMatrix<unsigned char>::MaxCols);
    if (count > old)
    {
        for (unsigned i = 0; i < cells; ++i)
        {
            const unsigned char value = old == 0 ? 0 : bins->get(i < old ? i : old - 1);
            result->set(0, i, value);
            Logger::logf(LOG_MESSAGE, "FirmwareConfigLoader::getBinMatrix()1 (%i,%i)", static_cast<int>(i),
                         static_cast<int>(value));
        }
        return result;
    }
    const double step = static_cast<double>(old) / count;
    double position = 0.0;
    for (unsigned i = 0; i < cells; ++i)
    {
        const unsigned index = static_cast<unsigned>(position);
        const unsigned char value = index < old ? bins->get(index) : 0;
        result->set(0, i, value);
        Logger::logf(LOG_MESSAGE, "FirmwareConfigLoader::getBinMatrix()2 (%i,%i)", static_cast<int>(i),
                     static_cast<int>(value));
        position += step;
    }
    return result;
}

void FirmwareConfigLoader::addTable2Config(const wxString& name, QuorMatrix<unsigned char>* table,
                                           FirmwareConfigData& data)
{
    if (data.getTable(name) == nullptr)
        data.addTable(name, table);
}

void FirmwareConfigLoader::tableAxisHack()
{
    for (Symbol* symbol : byName(m_mtConfigData->getSymbolMgr().getConfigTableSymbols()))
    {
        const wxString name = symbol->getName();
        storeHeaderSymbol(*symbol);
        if (!name.Contains("_") || m_configData->getTable(name) != nullptr)
            continue;
        const wxString base = name.BeforeLast('_');
        const wxString common = name.AfterFirst('_');
        QuorMatrix<unsigned char>* axis = m_configData->getTable(common);
        if (m_configData->getTable(base) != nullptr && hasRpmKpaHeader(base) && axis != nullptr)
            addTable2Config(name, axis, *m_configData);
    }
}

void FirmwareConfigLoader::calculateTables()
{
    m_configData->clearConvertedTables();
    m_binsMisfit.clear();
    const SymbolTable& symbols = m_mtConfigData->getSymbolMgr().getConfigTableSymbols();
    for (Symbol* symbol : byName(symbols))
    {
        const wxString m = symbol->getName();
        const unsigned size = symbolSize(*symbol);
        Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::calculateTables() name: " + m +
                                     wxString::Format(" (p:%i,o:%i, size:%i)", symbol->m_pageNo,
                                                      symbol->m_offset, static_cast<int>(size)));
        if (m.Contains("_"))
            continue;
        if (isWide(*symbol))
        {
            convertWideTable(symbols, *symbol);
            continue;
        }
        QuorMatrix<unsigned char>* fileTable = m_configData->getTable(m);
        if (fileTable == nullptr)
        {
            Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::calculateTables() missing table: " + m);
            continue;
        }
        // A row no line gave, below one a line gave, would be written as a row of zeros the file never
        // said: such a table is given in part (told so), not taken.
        if (const TableRowBytes* rows = m_configData->getTableRows(m);
            rows != nullptr && std::any_of(rows->begin(), rows->end(),
                                           [](const std::vector<unsigned char>& row) { return row.empty(); }))
        {
            Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::calculateTables() rows missing: " + m);
            continue;
        }
        QuorMatrix<unsigned char> table(*fileTable);
        const wxString place = wxString::Format(" p=%i,o=%i", symbol->m_pageNo, symbol->m_offset);
        // Each map is fitted only by axes with a bin for each of its columns and rows: a curve resampled from
        // a longer axis took zeros for the cells past its own, and a map given without its own axis took
        // the first other one the file gave, whatever its length.
        QuorMatrix<unsigned char>* xAxis = getFittingAxis(*m_configData, m, true);
        const bool small = size <= 51 && m != "f";
        if (small)
        {
            // Taken as the cells its lines give, one after another: counted by the lines themselves, not
            // by the matrix, which holds no row past its columns.
            size_t given = table.size();
            if (const TableRowBytes* rows = m_configData->getTableRows(m))
            {
                given = 0;
                for (const std::vector<unsigned char>& row : *rows)
                    given += row.size();
            }
            if (given == size)
            {
                // The cells go with the bins the file gives them on, else they would stand at the ECU's
                // other bins: an axis that fits the map is written onto the ECU's own of as many bins, and
                // where the ECU's has another count neither is written.
                struct Bins
                {
                    const QuorMatrix<unsigned char>* axis;
                    Symbol bin;
                    bool x;
                };
                std::vector<Bins> bins;
                for (const bool x : {true, false})
                {
                    if (!x && symbolRows(*symbol) <= 1)
                        continue;
                    wxString axisName;
                    const QuorMatrix<unsigned char>* axis = getFittingAxis(*m_configData, m, x, &axisName);
                    Symbol bin = x ? getXBinSymbol(symbols, m) : getYBinSymbol(symbols, m);
                    if (axis == nullptr || !bin.m_loaded || !hasRpmKpaHeader(m))
                        continue;
                    if (axis->size() != symbolSize(bin))
                    {
                        m_binsMisfit[m] = wxString::Format(
                            "table %s is not taken: the file gives its cells on its axis %s of %u bins, and "
                            "the ECU's %s holds %u: neither is written",
                            m, axisName, axis->size(), bin.getName(), symbolSize(bin));
                        bins.clear();
                        break;
                    }
                    bins.push_back(Bins{axis, bin, x});
                }
                if (m_binsMisfit.count(m) != 0)
                {
                    Logger::log(LOG_MESSAGE,
                                "FirmwareConfigLoader::calculateTables() small table off its bins: " + m);
                    continue;
                }
                Logger::log(LOG_MESSAGE,
                            "FirmwareConfigLoader::calculateTables() upload small table: " + m + place);
                m_configData->setConvertedTable(*symbol, table);
                for (const Bins& given : bins)
                {
                    m_configData->setConvertedTable(given.bin, *given.axis);
                    if (given.x)
                        m_configData->setXaxisName(m, given.bin.getName());
                    else
                        m_configData->setYaxisName(m, given.bin.getName());
                }
            }
            // Only a curve is resampled onto its bins: a map of more rows would come out as its first row,
            // the others left as they were (told as a table given in part).
            else if (hasRpmKpaHeader(m) && symbolRows(*symbol) == 1 && table.getRowCount() == 1)
            {
                const Symbol xBin = getXBinSymbol(symbols, m);
                if (xAxis == nullptr)
                    Logger::log(
                        LOG_MESSAGE,
                        "FirmwareConfigLoader::calculateTables() missing table bins (small tables): " + m);
                else if (!xBin.m_loaded)
                    Logger::log(
                        LOG_MESSAGE,
                        "FirmwareConfigLoader::calculateTables() missing table bins2 (small tables): " + m);
                else
                {
                    Logger::log(LOG_MESSAGE,
                                "FirmwareConfigLoader::calculateTables() upload and convert (small table): " +
                                    m);
                    std::unique_ptr<QuorMatrix<unsigned char>> bins(getBinMatrix(xAxis, symbolSize(xBin)));
                    QuorMatrixHelper::resample1D(*xAxis, *bins, &table);
                    m_configData->setConvertedTable(*symbol, table);
                }
            }
            else
                Logger::log(LOG_MESSAGE,
                            "FirmwareConfigLoader::calculateTables() no axis found (do not convert): " + m);
            continue;
        }
        if (xAxis == nullptr)
        {
            Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::calculateTables() missing X bins: " + m);
            continue;
        }
        const Symbol xBin = getXBinSymbol(symbols, m);
        if (m == "b" || m == "z")
        {
            // Never resampled: taken only as the description lays it out, and its axis only onto bins of
            // that many.
            if (table.getRowCount() == symbolRows(*symbol) && table.getColCount() == symbolColumns(*symbol) &&
                (!xBin.m_loaded || xAxis->size() == symbolSize(xBin)))
            {
                Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::calculateTables() upload  big \"" + m +
                                             "\" table: " + m + place);
                m_configData->setConvertedTable(*symbol, table);
                if (xBin.m_loaded)
                {
                    m_configData->setConvertedTable(xBin, *xAxis);
                    m_configData->setXaxisName(m, xBin.getName());
                }
            }
            else
                Logger::log(LOG_MESSAGE,
                            "FirmwareConfigLoader::calculateTables() big \"" + m +
                                wxString::Format("\"  table different size (needed,found):%d,%d",
                                                 static_cast<int>(size), static_cast<int>(table.size())));
            continue;
        }
        QuorMatrix<unsigned char>* yAxis = getFittingAxis(*m_configData, m, false);
        if (yAxis == nullptr)
        {
            Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::calculateTables() missing Y bins: " + m);
            continue;
        }
        const Symbol yBin = getYBinSymbol(symbols, m);
        if (!xBin.m_loaded || !yBin.m_loaded)
        {
            Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::calculateTables() missing table bins2: " + m);
            continue;
        }
        if (m == "l" && !m_mtConfigData->isRawLambdaUsed())
        {
            QuorMatrixHelper::convertLambda(table);
            Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::calculateTables() CONVERT LAMBDA");
        }
        // Of the same cells in another shape, or on axes of other bins than the ECU's, the map is resampled:
        // taken as it is, its rows would run across the ECU's and its bins past or short of the ECU's.
        if (table.getRowCount() == symbolRows(*symbol) && table.getColCount() == symbolColumns(*symbol) &&
            xAxis->size() == symbolSize(xBin) && yAxis->size() == symbolSize(yBin))
        {
            Logger::log(LOG_MESSAGE,
                        "FirmwareConfigLoader::calculateTables() upload main big table: " + m + place);
            m_configData->setConvertedTable(*symbol, table);
            m_configData->setConvertedTable(xBin, *xAxis);
            m_configData->setConvertedTable(yBin, *yAxis);
        }
        else
        {
            Logger::log(LOG_MESSAGE,
                        "FirmwareConfigLoader::calculateTables() upload Interpolate needed: " + m +
                            wxString::Format(" size needed:%i found:%i", static_cast<int>(size),
                                             static_cast<int>(table.size())));
            std::unique_ptr<QuorMatrix<unsigned char>> newX(getBinMatrix(xAxis, symbolSize(xBin)));
            std::unique_ptr<QuorMatrix<unsigned char>> newY(getBinMatrix(yAxis, symbolSize(yBin)));
            QuorMatrixHelper::resample2D(*xAxis, *yAxis, *newX, *newY, &table);
            m_configData->setConvertedTable(*symbol, table);
            m_configData->setConvertedTable(xBin, *newX);
            m_configData->setConvertedTable(yBin, *newY);
        }
        m_configData->setXaxisName(m, xBin.getName());
        m_configData->setYaxisName(m, yBin.getName());
    }
}

bool FirmwareConfigLoader::axisImage(const Symbol& bin, const wxString& fileName,
                                     QuorMatrix<unsigned char>& image)
{
    if (m_configData->getTableRows(fileName) != nullptr)
        return exactImage(bin, fileName, image);
    // An MSQ file's axes are bytes already (hundreds of rpm, load): a byte axis of their size takes them.
    const QuorMatrix<unsigned char>* table = m_configData->getTable(fileName);
    if (table == nullptr || bin.elementSize() != 1 || table->size() != symbolSize(bin))
        return false;
    image = *table;
    return true;
}

void FirmwareConfigLoader::convertWideTable(const SymbolTable& symbols, const Symbol& symbol)
{
    const wxString m = symbol.getName();
    // Wide values are taken only as they are: the fitting onto other axes works on byte tables.
    QuorMatrix<unsigned char> image;
    const TableRowValues* values = m_configData->getTableValues(m);
    const bool whole = m_configData->getTableRows(m) == nullptr && values != nullptr
                           ? msqImage(symbol, *values, image)
                           : exactImage(symbol, m, image);
    if (!whole)
    {
        Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::calculateTables() no whole wide table: " + m);
        return;
    }
    const Symbol xBin = getXBinSymbol(symbols, m);
    const Symbol yBin = getYBinSymbol(symbols, m);
    QuorMatrix<unsigned char> xImage, yImage;
    const auto fileAxis = [this](const wxString& map, bool x) {
        return firstAxisName(map, x,
                             [this](const wxString& n) { return m_configData->getTable(n) != nullptr; });
    };
    const wxString xName = fileAxis(m, true);
    const wxString yName = fileAxis(m, false);
    const bool xWhole = xBin.m_loaded && !xName.empty() && axisImage(xBin, xName, xImage);
    const bool yWhole = yBin.m_loaded && !yName.empty() && axisImage(yBin, yName, yImage);
    // An MSQ file's byte axis of other bins than the ECU's would leave the map on the ECU's own bins
    // without a word (the rows of a text's axis are told by exactImage).
    for (const auto& axis : {std::make_pair(&xBin, &xName), std::make_pair(&yBin, &yName)})
    {
        const QuorMatrix<unsigned char>* table =
            axis.second->empty() ? nullptr : m_configData->getTable(*axis.second);
        if (axis.first->m_loaded && table != nullptr && m_configData->getTableRows(*axis.second) == nullptr &&
            axis.first->elementSize() == 1 && table->size() != symbolSize(*axis.first))
            m_errors.add(ConfigReadError::OUT_OF_RANGE, m_configData->getFileName(), 0,
                         wxString::Format("the map's axis %s has %u bins, and the ECU's %s %u", *axis.second,
                                          table->size(), axis.first->getName(), symbolSize(*axis.first)));
    }
    Logger::log(LOG_MESSAGE, "FirmwareConfigLoader::calculateTables() upload wide table: " + m);
    m_configData->setConvertedTable(symbol, image);
    if (xWhole)
    {
        m_configData->setConvertedTable(xBin, xImage);
        m_configData->setXaxisName(m, xBin.getName());
    }
    if (yWhole)
    {
        m_configData->setConvertedTable(yBin, yImage);
        m_configData->setYaxisName(m, yBin.getName());
    }
}

wxString FirmwareConfigLoader::matrixMisfit(const Symbol& symbol)
{
    const long long cols = std::max(symbol.m_shape[0], 1);
    const long long rows = std::max(symbol.m_shape[1], 1);
    if (cols <= QuorMatrix<double>::MaxCols && rows <= QuorMatrix<double>::MaxRows)
        return wxString();
    return wxString::Format("table '%s' is %lld x %lld values, more than a table of %u x %u holds",
                            symbol.getName(), cols, rows, QuorMatrix<double>::MaxCols,
                            QuorMatrix<double>::MaxRows);
}

QuorMatrix<double>* FirmwareConfigLoader::toUserTable(const Symbol& symbol,
                                                      const QuorMatrix<unsigned char>& table,
                                                      wxString* why) const
{
    if (isWide(symbol))
    {
        // A matrix of fewer rows or columns would hand back part of the table as if it were all of it.
        const wxString misfit = matrixMisfit(symbol);
        if (!misfit.empty())
        {
            if (why)
                *why = misfit;
            return nullptr;
        }
        // The image holds each value's bytes as the ECU does; the symbol reads them back as values.
        std::vector<unsigned char> bytes(table.size());
        for (unsigned i = 0; i < table.size(); ++i)
            bytes[i] = table.get(i);
        Symbol at(symbol);
        at.m_offset = 0;
        auto* result = new QuorMatrix<double>(static_cast<unsigned>(std::max(symbol.m_shape[1], 1)),
                                              static_cast<unsigned>(std::max(symbol.m_shape[0], 1)), 0.0);
        for (unsigned i = 0; i < result->size(); ++i)
        {
            double value = 0;
            if (!at.readValue(bytes.data(), bytes.size(), value, static_cast<int>(i)))
            {
                delete result;
                return nullptr;
            }
            result->set(i, value);
        }
        return result;
    }
    auto* result = new QuorMatrix<double>(table.getRowCount(), table.getColCount(), 0.0);
    if (!symbol.m_exprFromRaw.empty() || !symbol.m_exprToRaw.empty())
        QuorMatrixHelper::convert(table, *result, symbol.m_exprFromRaw);
    else
        for (unsigned i = 0; i < table.size(); ++i)
            result->set(i, symbol.m_scale * (table.get(i) + symbol.m_trans));
    return result;
}

QuorMatrix<double>* FirmwareConfigLoader::getUserTable(const Symbol* symbol, wxString* why)
{
    if (symbol == nullptr)
        return nullptr;
    const QuorMatrix<unsigned char>* table = m_configData->getConvertedTable(symbol->m_alias);
    return table == nullptr ? nullptr : toUserTable(*symbol, *table, why);
}

wxString FirmwareConfigLoader::pageLinesPart(const Symbol& symbol) const
{
    const auto page = m_configData->getPageBytes().find(symbol.m_pageNo);
    if (symbol.m_order == 0 || symbol.m_offset < 0 || page == m_configData->getPageBytes().end())
        return wxString();
    const long length = symbol.pageBytes();
    const long step = std::max(1, symbol.elementSize());
    long cells = 0, given = 0, firstMissing = -1;
    for (long cell = 0; cell + step <= length; cell += step)
    {
        ++cells;
        bool whole = true;
        for (long i = cell; i < cell + step; ++i)
            if (page->second.count(symbol.m_offset + static_cast<int>(i)) == 0)
            {
                whole = false;
                if (firstMissing < 0)
                    firstMissing = symbol.m_offset + i;
            }
        given += whole ? 1 : 0;
    }
    if (given == 0 || given == cells)
        return wxString();
    return wxString::Format("the file's page lines give %ld of the %ld cells of table %s: no line gives page "
                            "%d byte %lX",
                            given, cells, symbol.getName(), symbol.m_pageNo, firstMissing);
}

QuorMatrix<double>* FirmwareConfigLoader::getPageLineTable(const Symbol& symbol, wxString* why) const
{
    if (symbol.m_order == 0 || symbol.m_offset < 0)
        return nullptr;
    const wxString to = m_destFwInfo ? m_destFwInfo->getFirmwareVersionText() : wxString();
    if (!m_configData->heldByPageLines(symbol))
    {
        // A table of which the page lines give some cells, not all, is no table of the file, and no part of
        // it is handed back as if it were all of it. The page lines of another firmware's file were set
        // aside: bytes by another layout.
        if (why)
            *why = pageLinesPart(symbol);
        for (const OtherPageLines& other : m_otherPageLines)
        {
            FirmwareConfigData held("");
            for (const FirmwareConfigData::PageLine& line : other.lines)
                held.addPageBytes(line.page, line.offset, line.bytes);
            if (why && held.heldByPageLines(symbol))
                *why = "its page lines are written for firmware " +
                       (other.firmware.empty() ? wxString("(none named)") : other.firmware) + ", not " + to;
        }
        return nullptr;
    }
    const wxString misfit = matrixMisfit(symbol);
    if (!misfit.empty())
    {
        if (why)
            *why = misfit;
        return nullptr;
    }
    const auto& page = m_configData->getPageBytes().at(symbol.m_pageNo);
    const size_t length = size_t(symbol.m_offset) + size_t(symbol.pageBytes());
    std::vector<unsigned char> bytes(length, 0);
    for (size_t at = size_t(symbol.m_offset); at < length; ++at)
        bytes[at] = page.at(int(at));
    auto* result = new QuorMatrix<double>(static_cast<unsigned>(std::max(symbol.m_shape[1], 1)),
                                          static_cast<unsigned>(std::max(symbol.m_shape[0], 1)), 0.0);
    for (unsigned i = 0; i < result->size(); ++i)
    {
        double value = 0;
        if (!symbol.readValue(bytes.data(), bytes.size(), value, static_cast<int>(i)))
        {
            delete result;
            return nullptr;
        }
        result->set(i, value);
    }
    return result;
}

QuorMatrix<double>* FirmwareConfigLoader::getUserTable(const wxString& name, wxString* why)
{
    const Symbol* symbol = m_mtConfigData->getSymbol(name);
    if (symbol == nullptr)
        return nullptr;
    const QuorMatrix<unsigned char>* table = m_configData->getConvertedTable(symbol->getName());
    return table == nullptr ? nullptr : toUserTable(*symbol, *table, why);
}
