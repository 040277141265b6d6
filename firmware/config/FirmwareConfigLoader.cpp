#include "firmware/config/FirmwareConfigLoader.h"

#include "comm/packets/VEZADescriptor.h"
#include "common/Logger.h"
#include "common/QuorMatrixHelper.h"
#include "data/RawLogHelper.h"
#include "data/STDataIOQuorCfg.h"
#include "data/STDataModel.h"
#include "firmware/config/ConfigParserMSQ.h"
#include "firmware/config/ConfigPositionName.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigParser.h"
#include "parsers/ParseHeader.h"

#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {
/// Whether `rows` holds exactly `rowCount` rows of `rowLength` items each. Each fault goes to `errors`
/// against `file`, named by `what`; a row of another length is told by `rowFault` (what, the row, its
/// length, the length expected).
template <class Rows>
bool rowsHaveShape(const Rows& rows, size_t rowCount, size_t rowLength, ConfigReadErrors& errors,
                   const wxString& file, const wxString& what, const char* rowFault)
{
    bool whole = true;
    if (rows.size() != rowCount)
    {
        errors.add(ConfigReadError::OUT_OF_RANGE, file, 0,
                   wxString::Format("%s: the file has %zu rows", what, rows.size()));
        whole = false;
    }
    for (size_t r = 0; r < rows.size() && r < rowCount; ++r)
        if (rows[r].size() != rowLength)
        {
            errors.add(ConfigReadError::OUT_OF_RANGE, file, 0,
                       wxString::Format(rowFault, what, r, rows[r].size(), rowLength));
            whole = false;
        }
    return whole;
}

bool isPlainScalar(const Symbol& symbol)
{
    return symbol.m_expr.empty() && symbol.m_bitLo == -1 && symbol.m_order == 0;
}

unsigned symbolSize(const Symbol& symbol)
{
    const long long size = static_cast<long long>(symbol.m_shape[0]) * symbol.m_shape[1];
    return size < 0 ? 0u : static_cast<unsigned>(std::min<long long>(size, 1 << 30));
}

// A table of 16- or 32-bit values: the file holds several bytes per column, so neither its size nor its
// cells compare with the byte tables the fitting resamples.
bool isWide(const Symbol& symbol)
{
    return symbol.m_order != 0 && symbol.elementSize() > 1;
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

// The first of the candidate names that `exists` accepts; empty when none does.
template <class Exists> wxString firstAxisName(const wxString& map, bool x, Exists exists)
{
    wxArrayString candidates;
    candidates.Add(map + (x ? "_r" : "_k"));
    if (x && (map == "y" || map == "b"))
        candidates.Add("n_r");
    if (!x && map == "y")
        candidates.Add("n_k");
    if (FirmwareConfigLoader::hasRpmKpaHeader(map))
        candidates.Add(x ? "r" : "k");
    for (const wxString& name : candidates)
        if (exists(name))
            return name;
    return wxString();
}
} // namespace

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
    m_headerless = false;
    m_headerRead = false;
    m_fileCount = files.size();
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
        if (valid && m_cfgFwInfo.getDevice() != m_destFwInfo->getDevice())
        {
            m_errors.add(ConfigReadError::OTHER_DEVICE, file, 0,
                         wxString::Format("a configuration of device %d, not %d", m_cfgFwInfo.getDevice(),
                                          m_destFwInfo->getDevice()));
            return false;
        }
    }
    m_headerRead = parseHeader();
    if (!m_headerRead)
        refuseWithoutHeader(file, msq);
    if (!parseIni())
        m_errors.add(ConfigReadError::MISSING_PART, file, 0,
                     "no description for version " + m_destFwInfo->getFirmwareVersionText());
    if (msq)
        checkMsqMap();
    return m_errors.empty();
}

void FirmwareConfigLoader::refuseWithoutHeader(const wxString& file, bool msq)
{
    const wxString version = m_destFwInfo->getFirmwareVersionText();
    // Named values sit where the firmware's header says: without it none is placed, and none is guessed.
    const size_t named = m_configData->getScalarNames().size();
    if (msq || named > 0)
    {
        m_errors.add(ConfigReadError::MISSING_PART, file, 0,
                     msq ? "no firmware header for version " + version
                         : wxString::Format("no firmware header for version %s: the file's %zu named values "
                                            "are placed by it",
                                            version, named));
        return;
    }
    // Page lines are bytes by place, so only the firmware they were written from can take them; with a
    // header other values would still go by name, without one the file would bring nothing of its own.
    const wxString from = m_headerless ? wxString() : m_cfgFwInfo.getFirmwareVersionText();
    if (!m_configData->getPageBytes().empty() && from != version)
        m_errors.add(ConfigReadError::MISSING_PART, file, 0,
                     "the file's page lines are written for firmware " +
                         (from.empty() ? wxString("(none named)") : from) + ", not " + version +
                         ", and without the firmware header of " + version + " nothing else places them");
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
    for (const wxString& file : files)
        reader.parse(file, true);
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

void FirmwareConfigLoader::checkMsqMap()
{
    const TableRowValues* values = m_configData->getTableValues("j");
    if (values == nullptr)
        return;
    const SymbolTable& symbols = m_mtConfigData->getSymbolMgr().getConfigTableSymbols();
    auto it = symbols.find("j");
    const Symbol* map = it == symbols.end() ? nullptr : it->second;
    if (map != nullptr && isWide(*map))
    {
        // Judged here so that the reasons stand with the file's; calculateTables makes the same bytes.
        QuorMatrix<unsigned char> image;
        msqImage(*map, *values, image);
        return;
    }
    // A byte map keeps the low 8 bits of each number: one beyond a byte would reach the ECU as another.
    for (size_t r = 0; r < values->size(); ++r)
        for (size_t c = 0; c < (*values)[r].size(); ++c)
        {
            const double value = (*values)[r][c];
            if (value < 0 || value >= 256)
                m_errors.add(
                    ConfigReadError::OUT_OF_RANGE, m_configData->getFileName(), 0,
                    wxString::Format("map value %g (row %zu, column %zu) does not fit a byte", value, r, c));
        }
}

bool FirmwareConfigLoader::isAlienConfig()
{
    // A text without header borrowed the destination's identity: nothing shows it was written by this ECU,
    // so its calibrations must not replace the ECU's own.
    if (m_headerless || !m_cfgFwInfo.isValid() || !m_destFwInfo->isValid())
        return true;
    const long cfg = m_cfgFwInfo.getSerialNumberAsLong();
    const long ecu = m_destFwInfo->getSerialNumberAsLong();
    LOG_HERE(wxString::Format("serialnum cfg: %ld", cfg));
    LOG_HERE(wxString::Format("serialnum ECU: %ld", ecu));
    // -1 means the serial number carries none: two such identities prove nothing about being one ECU.
    if (cfg < 0 || ecu < 0)
        return true;
    if (cfg == ecu)
    {
        LOG_HERE("serialnum is equal!");
        return false;
    }
    return true;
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
    loadPageBytes(model);
    return true;
}

void FirmwareConfigLoader::loadPageBytes(STDataModelBase* model)
{
    const auto& pages = m_configData->getPageBytes();
    if (pages.empty())
        return;
    // Page lines are bytes by place: only the firmware they were written from lays its items out there.
    const wxString from = m_headerless ? wxString() : m_cfgFwInfo.getFirmwareVersionText();
    const wxString to = m_destFwInfo ? m_destFwInfo->getFirmwareVersionText() : wxString();
    if (from.empty() || from != to)
    {
        size_t count = 0;
        for (const auto& page : pages)
            count += page.second.size();
        m_leftOut.Add(wxString::Format("%zu bytes of page lines: written for firmware %s, not %s", count,
                                       from.empty() ? wxString("(none named)") : from, to));
        return;
    }
    for (const auto& page : pages)
        for (const auto& byte : page.second)
        {
            // The image holds no page past its last: a byte there would land on nothing.
            if (page.first < 0 || page.first >= model->getPageCount() ||
                byte.first >= model->getPageSize(page.first))
            {
                {
                    // Named by the last page line that gives the byte, as that line's byte is the one kept.
                    wxString where;
                    for (const FirmwareConfigData::PageLine& line : m_configData->getPageLines())
                        if (line.page == page.first && line.offset <= byte.first &&
                            byte.first < line.offset + static_cast<int>(line.bytes.size()))
                            where = " (" + lineAt(line.file, line.line) + ")";
                    m_leftOut.Add(
                        wxString::Format("page %d byte %d: outside the page", page.first, byte.first) +
                        where);
                }
                continue;
            }
            model->setRawData(byte.second, page.first, byte.first, 1);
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
        // Each header symbol is one byte: a larger value would reach the ECU as its low byte.
        if (value < 0 || value > 255)
        {
            m_errors.add(ConfigReadError::OUT_OF_RANGE, m_configData->getFileName(), 0,
                         wxString::Format("%s = %d does not fit a byte", symbol->getName(), value));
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
            // The line is the last one that gives the value, the file the one it is in.
            wxString file;
            for (const FirmwareConfigData::ValueLine& line : m_configData->getValueLines())
                if (line.name == name && line.line == m_configData->getScalarLine(name))
                    file = line.file;
            const wxString where = lineAt(file, m_configData->getScalarLine(name));
            if (it == m_headerSymbols.end())
                m_leftOut.Add(
                    wxString::Format("%s (%s): firmware %s has no value of that name", name, where, version));
            // The description's tables are kept among the header's names for the fitting; a value line
            // of one gives no table's bytes, its table lines do.
            else if (it->second != nullptr && it->second->m_order != 0)
                m_leftOut.Add(wxString::Format("%s (%s): a table of firmware %s, given by table lines, "
                                               "not by one value",
                                               name, where, version));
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

bool FirmwareConfigLoader::eepromAreaFits()
{
    const Symbol* symbol = m_mtConfigData ? m_mtConfigData->getSymbol("eeprom_area") : nullptr;
    const TableRowBytes* rows = m_configData->getTableRows("eeprom_area");
    if (symbol == nullptr || rows == nullptr)
        return true;
    // The area's line gives the whole area, as the writer writes it: a cell past it is no byte of it, and a
    // line that stops short would leave the area's last bytes as they were under a file that names the area.
    const size_t area = static_cast<size_t>(std::max(symbol->pageBytes(), 0L));
    const auto sourceOf = [this](size_t r) {
        return m_configData->getTableRowSource("eeprom_area", static_cast<unsigned>(r));
    };
    size_t at = 0;
    size_t last = rows->size();
    for (size_t r = 0; r < rows->size(); ++r)
    {
        const std::vector<unsigned char>& row = (*rows)[r];
        if (row.empty())
            continue;
        last = r;
        if (at + row.size() > area)
        {
            const size_t cell = area - at;
            const FirmwareConfigData::RowSource source = sourceOf(r);
            m_errors.add(ConfigReadError::OUT_OF_RANGE,
                         source.file.empty() ? m_configData->getFileName() : source.file, source.line,
                         wxString::Format("cell %zu \"%02X\" of table line \"eeprom_area[%zX]\" is past the "
                                          "%zu bytes of the EEPROM area",
                                          cell + 1, static_cast<unsigned>(row[cell]), r, area));
            return false;
        }
        at += row.size();
    }
    if (last < rows->size() && at < area)
    {
        const FirmwareConfigData::RowSource source = sourceOf(last);
        m_errors.add(
            ConfigReadError::OUT_OF_RANGE, source.file.empty() ? m_configData->getFileName() : source.file,
            source.line,
            wxString::Format("cell %zu of table line \"eeprom_area[%zX]\" is missing: the file gives "
                             "%zu of the %zu bytes of the EEPROM area",
                             (*rows)[last].size() + 1, last, at, area));
        return false;
    }
    return true;
}

bool FirmwareConfigLoader::linesFit()
{
    const size_t before = m_errors.total();
    tableLinesFit();
    eepromAreaFits();
    valueLinesFit();
    LineBytes map;
    mapLineBytes(map);
    pageLinesFit(map);
    return m_errors.total() == before;
}

namespace {
using Giver = FirmwareConfigLoader::LineBytes::Giver;

Giver giverOf(const wxString& kind, const wxString& key, const wxString& file, int line)
{
    Giver giver;
    giver.kind = kind;
    giver.key = key;
    giver.file = file;
    giver.line = line;
    return giver;
}

/// The rank of each file in the order its lines were first met; the files are read in that order.
size_t fileRank(std::vector<wxString>& files, const wxString& file)
{
    const auto it = std::find(files.begin(), files.end(), file);
    if (it != files.end())
        return static_cast<size_t>(it - files.begin());
    files.push_back(file);
    return files.size() - 1;
}

/// A value line gives the one byte of the value its name places; a name the header has not places
/// nothing (it is told as such when it is loaded), yet is given once all the same.
void valueLineBytes(const SymbolTable& header, Giver& giver, const wxString& name)
{
    giver.identity = name;
    const auto it = header.find(name);
    const Symbol* symbol = it == header.end() ? nullptr : it->second;
    if (symbol == nullptr || symbol->m_order != 0 || symbol->m_offset < 0 || !symbol->m_expr.empty())
        return;
    giver.bytes.emplace_back(symbol->m_pageNo, symbol->m_offset);
    // Bit fields of one byte are each their own value.
    if (symbol->m_bitLo != -1)
        giver.group = wxString::Format("bits %d %d", symbol->m_pageNo, symbol->m_offset);
}

/// The bytes `count` cells from `begin` of `symbol`, none past its own.
void symbolBytes(const Symbol& symbol, long begin, long count, Giver& giver)
{
    const long size = symbol.pageBytes();
    for (long i = begin; i < begin + count && i < size && i < (1L << 20); ++i)
        giver.bytes.emplace_back(symbol.m_pageNo, symbol.m_offset + static_cast<int>(i));
}
} // namespace

void FirmwareConfigLoader::mapLineBytes(LineBytes& map)
{
    std::vector<wxString> files;
    const auto fileOf = [this](const wxString& file) {
        return file.empty() ? m_configData->getFileName() : file;
    };
    for (const FirmwareConfigData::ValueLine& line : m_configData->getValueLines())
    {
        Giver giver = giverOf("value line", line.key, fileOf(line.file), line.line);
        giver.cells = line.cells;
        valueLineBytes(m_headerSymbols, giver, line.name);
        giver.order = {fileRank(files, giver.file), line.line};
        map.lines.push_back(giver);
    }
    for (const FirmwareConfigData::TableLine& line : m_configData->getTableLines())
    {
        const wxString key = line.source.key.empty() ? line.name : line.source.key;
        Giver giver = giverOf("table line", key, fileOf(line.source.file), line.source.line);
        giver.identity = wxString::Format("row %X of table %s", line.row, line.name);
        tableLineBytes(line, giver);
        giver.order = {fileRank(files, giver.file), line.source.line};
        map.lines.push_back(giver);
    }
    std::stable_sort(map.lines.begin(), map.lines.end(),
                     [](const Giver& a, const Giver& b) { return a.order < b.order; });
    const auto fault = [this](const Giver& giver, const wxString& text) {
        m_errors.add(ConfigReadError::GIVEN_TWICE, giver.file, giver.line, text);
    };
    // "cell 2 "AA" of table line "h[2]""; a line fitted as a whole is named whole.
    const auto where = [](const Giver& giver, size_t cell) {
        const wxString line = wxString::Format("%s \"%s\"", giver.kind, giver.key);
        if (cell >= giver.cells.size())
            return line;
        return wxString::Format("cell %zu \"%s\" of ", cell + 1, giver.cells[cell].Left(8)) + line;
    };
    // A value or a row given again: the later line would take it without a word over the earlier one.
    std::map<wxString, const Giver*> named;
    for (const Giver& giver : map.lines)
    {
        const auto first = named.emplace(giver.kind + ": " + giver.identity, &giver);
        if (first.second)
            continue;
        const Giver& before = *first.first->second;
        if (!giver.cells.empty() && !giver.bytes.empty())
            fault(giver, wxString::Format("%s gives page %d byte %X again: %s gives it", where(giver, 0),
                                          giver.bytes[0].first, giver.bytes[0].second,
                                          LineBytes::name(before, giver.file)));
        else
            fault(giver, wxString::Format("%s \"%s\" gives %s again: %s gives it", giver.kind, giver.key,
                                          giver.identity, LineBytes::name(before, giver.file)));
    }
    // A byte two lines give under other names: a value the header names inside a table line's row, two
    // names of one byte.
    for (const Giver& giver : map.lines)
    {
        if (named.at(giver.kind + ": " + giver.identity) != &giver)
            continue;
        for (size_t cell = 0; cell < giver.bytes.size(); ++cell)
        {
            const std::pair<int, int>& byte = giver.bytes[cell];
            const auto placed = map.byByte.emplace(byte, &giver);
            const Giver& before = *placed.first->second;
            if (placed.second || &before == &giver || (!giver.group.empty() && giver.group == before.group))
                continue;
            fault(giver, wxString::Format("%s gives page %d byte %X again: %s gives it", where(giver, cell),
                                          byte.first, byte.second, LineBytes::name(before, giver.file)));
            break;
        }
    }
    pageLinesLand();
}

void FirmwareConfigLoader::tableLineBytes(const FirmwareConfigData::TableLine& line, Giver& giver)
{
    const TableRowBytes* rows = m_configData->getTableRows(line.name);
    if (rows != nullptr && line.row < rows->size())
        for (unsigned char byte : (*rows)[line.row])
            giver.cells.Add(wxString::Format("%02X", static_cast<unsigned>(byte)));
    const Symbol* symbol = m_mtConfigData ? m_mtConfigData->getSymbol(line.name) : nullptr;
    if (symbol == nullptr || symbol->m_order == 0 || symbol->m_offset < 0 || !symbol->m_expr.empty())
        return;
    const long cells = static_cast<long>(line.cells);
    if (line.name == "eeprom_area")
    {
        // The area's rows follow each other: a row begins where the rows before it end.
        long at = 0;
        for (unsigned r = 0; rows != nullptr && r < line.row && r < rows->size(); ++r)
            at += static_cast<long>((*rows)[r].size());
        symbolBytes(*symbol, at, cells, giver);
        return;
    }
    // A map fitted onto the destination's axes by its own gives its whole map, whichever row, and its axis
    // line the whole axis; each row is given once all the same.
    const wxString map = isAxisOfMap(line.name) ? line.name.BeforeLast('_') : line.name;
    const Symbol* mapSymbol = m_mtConfigData->getSymbol(map);
    if (hasRpmKpaHeader(map) && !(mapSymbol != nullptr && isWide(*mapSymbol)))
    {
        giver.group = "table " + line.name;
        symbolBytes(*symbol, 0, symbol->pageBytes(), giver);
        giver.cells.Clear();
        return;
    }
    // Every other table is laid out as the description has it: a row gives its own bytes.
    const long rowBytes = static_cast<long>(std::max(symbol->m_shape[0], 0)) * symbol->elementSize();
    if (static_cast<long>(line.row) < std::max(symbol->m_shape[1], 1))
        symbolBytes(*symbol, static_cast<long>(line.row) * rowBytes, std::min(cells, rowBytes), giver);
}

namespace {
/// What the description and the file's other lines say a table line's row holds.
struct TableShapes
{
    const FirmwareConfigData& data;
    MTConfigData* description;

    const TableRowBytes* rowsOf(const wxString& name) const { return data.getTableRows(name); }
    const Symbol* symbolOf(const wxString& name) const
    {
        const Symbol* symbol = description ? description->getSymbol(name) : nullptr;
        return symbol != nullptr && symbol->m_order != 0 ? symbol : nullptr;
    }
    static size_t descriptionRow(const Symbol& symbol)
    {
        return static_cast<size_t>(std::max(symbol.m_shape[0], 0)) * symbol.elementSize();
    }
    static size_t descriptionRows(const Symbol& symbol)
    {
        return static_cast<size_t>(std::max(symbol.m_shape[1], 1));
    }
    // The cells most rows of a map the file gives hold (`axis`, the cells of its axis, where as many rows
    // hold those): a row of other cells is the one at fault, whether the map's axis agrees with the rest or
    // not. 0 for a map no line named.
    size_t mapColumns(const wxString& map, size_t axis) const
    {
        std::map<size_t, size_t> lengths;
        for (const std::vector<unsigned char>& row : *rowsOf(map))
            if (!row.empty())
                ++lengths[row.size()];
        size_t columns = 0, most = 0;
        for (const auto& length : lengths)
            if (length.second > most || (length.second == most && length.first == axis))
            {
                columns = length.first;
                most = length.second;
            }
        return columns;
    }
    // The cells a row of the file's table holds, and what holds that many; 0 where nothing says (a name
    // the destination has no table of). `rows` is the rows the table has, `whose` what has that many; 0
    // where nothing says.
    size_t widthOf(const wxString& name, wxString& what, size_t& rows, wxString& whose) const
    {
        rows = 0;
        const Symbol* symbol = symbolOf(name);
        // Wide tables are taken only as the description has them, whichever firmware wrote the file.
        if (symbol != nullptr && isWide(*symbol))
        {
            // Its rows are judged whole as it is converted (exactImage).
            what = "a row of table " + name;
            return descriptionRow(*symbol);
        }
        // A map is fitted onto the destination's axes by its own (another layout of the same firmware, or
        // another firmware's sizes): its rows are as wide as each other and as the file's axis, and the map
        // says how many bins its axes have.
        if (FirmwareConfigLoader::hasRpmKpaHeader(name))
        {
            const wxString axis =
                firstAxisName(name, true, [this](const wxString& n) { return rowsOf(n) != nullptr; });
            if (!axis.empty() && !rowsOf(axis)->empty())
            {
                const size_t bins = rowsOf(axis)->front().size();
                const size_t columns = mapColumns(name, bins);
                // Its rows are as many as its file's load axis has cells: the axis's line is judged by them.
                what = columns == bins || columns == 0 ? "the file's axis " + axis + " of table " + name
                                                       : "the other rows of table " + name;
                return columns == 0 ? bins : columns;
            }
        }
        const wxString map = name.BeforeLast('_');
        if (FirmwareConfigLoader::isAxisOfMap(name) && rowsOf(map) != nullptr && !rowsOf(map)->empty())
        {
            // A wide map is taken only as the description has it: its axes too.
            const Symbol* mapSymbol = symbolOf(map);
            if (mapSymbol != nullptr && isWide(*mapSymbol))
            {
                what = "a row of table " + name;
                return symbol != nullptr ? descriptionRow(*symbol) : 0;
            }
            rows = 1;
            whose = "table " + name;
            const bool bins = name.EndsWith("_r");
            what = wxString::Format("the %s of table %s", bins ? "columns" : "rows", map);
            const size_t cells = rowsOf(name)->empty() ? 0 : rowsOf(name)->front().size();
            return bins ? mapColumns(map, cells) : rowsOf(map)->size();
        }
        // Every other table is taken only as the description lays it out, whichever firmware the file
        // names or none: a row of other cells would be left out, or cut, without a word. The common axes
        // go with the maps' layout as their own do.
        if (symbol != nullptr && !FirmwareConfigLoader::isAxisOfMap(name) && name != "r" && name != "k")
        {
            what = "a row of table " + name;
            rows = descriptionRows(*symbol);
            whose = "table " + name;
            return descriptionRow(*symbol);
        }
        if (symbol != nullptr && !isWide(*symbol))
        {
            rows = 1;
            whose = "table " + name;
        }
        return 0;
    }
    // A row of "h" (and of "b" from row C on) is a table of its own, the letter and its row ("h1"): one the
    // description has no table of is no row of that letter's tables the description has. Says which rows
    // those are; empty when the name is no such row or the description has no table of its letter.
    wxString familyRows(const wxString& name) const
    {
        long row = 0;
        if (name.length() < 2 || (name[0] != 'h' && name[0] != 'b') || !name.Mid(1).ToLong(&row, 16) ||
            symbolOf(name) != nullptr)
            return wxString();
        wxString own;
        for (unsigned i = 0; i < QuorMatrix<unsigned char>::MaxRows; ++i)
            if (symbolOf(name.Left(1) + wxString::Format("%X", i)) != nullptr)
                own += wxString::Format(own.empty() ? "%X" : ", %X", i);
        if (!own.empty())
            return "is no row of table " + name.Left(1) + ": the description's rows of it are " + own;
        if (const Symbol* whole = name[0] == 'b' ? symbolOf("b") : nullptr)
            return wxString::Format("is past the %zu rows of table b", descriptionRows(*whole));
        return wxString();
    }
};
} // namespace

void FirmwareConfigLoader::tableLinesFit()
{
    const TableShapes shapes{*m_configData, m_mtConfigData};
    for (const wxString& name : m_configData->getTableNames())
    {
        const TableRowBytes* rows = shapes.rowsOf(name);
        if (rows == nullptr || name == "eeprom_area")
            continue;
        wxString table, whose;
        size_t rowCount = 0;
        const size_t width = shapes.widthOf(name, table, rowCount, whose);
        const wxString family = shapes.familyRows(name);
        if (width == 0 && rowCount == 0 && family.empty())
            continue;
        for (size_t r = 0; r < rows->size(); ++r)
        {
            // A row no line named is empty; it is no line of the file.
            const std::vector<unsigned char>& row = (*rows)[r];
            if (row.empty())
                continue;
            const FirmwareConfigData::RowSource source =
                m_configData->getTableRowSource(name, static_cast<unsigned>(r));
            const wxString file = source.file.empty() ? m_configData->getFileName() : source.file;
            const wxString key = source.key.empty() ? name : source.key;
            // A row past the table's last would be left out without a word.
            if (!family.empty())
            {
                m_errors.add(ConfigReadError::OUT_OF_RANGE, file, source.line,
                             wxString::Format("row %s of table line \"%s\" ", name.Mid(1), key) + family);
                continue;
            }
            if (rowCount != 0 && r >= rowCount)
            {
                m_errors.add(ConfigReadError::OUT_OF_RANGE, file, source.line,
                             wxString::Format("row %zX of table line \"%s\" is past the %zu row%s of %s", r,
                                              key, rowCount, rowCount == 1 ? "" : "s", whose));
                continue;
            }
            if (width == 0 || row.size() == width)
                continue;
            if (row.size() > width)
                m_errors.add(
                    ConfigReadError::OUT_OF_RANGE, file, source.line,
                    wxString::Format("cell %zu \"%02X\" of table line \"%s\" is past the %zu cells of %s",
                                     width + 1, static_cast<unsigned>(row[width]), key, width, table));
            else
                m_errors.add(
                    ConfigReadError::OUT_OF_RANGE, file, source.line,
                    wxString::Format("cell %zu of table line \"%s\" is missing: the line gives %zu of "
                                     "the %zu cells of %s",
                                     row.size() + 1, key, row.size(), width, table));
        }
    }
}

void FirmwareConfigLoader::valueLinesFit()
{
    // Each value the header names is one byte, written as one cell: a second cell is no part of it, and the
    // value would be taken without it.
    for (const FirmwareConfigData::ValueLine& line : m_configData->getValueLines())
    {
        const auto it = m_headerSymbols.find(line.name);
        if (it == m_headerSymbols.end() || it->second == nullptr || !isPlainScalar(*it->second) ||
            line.cells.size() < 2)
            continue;
        m_errors.add(ConfigReadError::OUT_OF_RANGE,
                     line.file.empty() ? m_configData->getFileName() : line.file, line.line,
                     wxString::Format("cell 2 \"%s\" of value line \"%s\" is past its value: %s is one byte",
                                      line.cells[1].Left(8), line.key, line.name));
    }
}

namespace {
using PageLine = FirmwareConfigData::PageLine;
using PageFault = std::function<void(const PageLine&, const wxString&)>;

/// The bytes one value of the description takes in its page, as the writer gives them by place.
struct ValueSpan
{
    const Symbol* symbol;
    int begin;
    int end; // one past the last byte
};

/// Every value the writer gives by place, page by page, and the bytes the file gives by any line.
struct PageValues
{
    std::map<int, std::vector<ValueSpan>> spans;
    std::map<int, std::set<int>> given;

    PageValues(MTConfigData& description, const FirmwareConfigData& data, const SymbolTable& header)
        : given(data.givenBytes(header))
    {
        // The description's constants, their bytes uncut.
        for (auto& entry : description.getSymbolMgr().getTheSymbolOrder())
        {
            if (!entry.second)
                continue;
            for (const Symbol* symbol : *entry.second)
                if (symbol && symbol->isConst() && symbol->m_expr.empty() && symbol->m_offset >= 0 &&
                    symbol->pageBytes() > 0)
                    spans[symbol->m_pageNo].push_back(ValueSpan{
                        symbol, symbol->m_offset,
                        static_cast<int>(std::min<long>(symbol->m_offset + symbol->pageBytes(), 1L << 30))});
        }
    }
    bool isGiven(int page, int byte) const
    {
        const auto it = given.find(page);
        return it != given.end() && it->second.count(byte) != 0;
    }
    /// The widest value holding both bytes; null when none does.
    const Symbol* across(int page, int a, int b) const
    {
        const auto it = spans.find(page);
        if (it == spans.end())
            return nullptr;
        const ValueSpan* widest = nullptr;
        for (const ValueSpan& span : it->second)
            if (span.begin <= std::min(a, b) && std::max(a, b) < span.end &&
                (widest == nullptr || span.end - span.begin > widest->end - widest->begin))
                widest = &span;
        return widest ? widest->symbol : nullptr;
    }
    /// A value begins (or ends) at the byte.
    bool edge(int page, int byte, bool first) const
    {
        const auto it = spans.find(page);
        if (it != spans.end())
            for (const ValueSpan& span : it->second)
                if ((first ? span.begin : span.end - 1) == byte)
                    return true;
        return false;
    }
};

/// The rule of page lines over each other: the later would take a byte without a word, so the cell that
/// runs into the other line is past the bytes its line gives (`fault`), and a line that begins on a byte
/// another gives gives it twice (`twice`). Gives the lines told.
std::set<size_t> pageLinesOverlap(const std::vector<PageLine>& lines, const PageFault& fault,
                                  const PageFault& twice)
{
    std::vector<size_t> order(lines.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&lines](size_t a, size_t b) {
        if (lines[a].page != lines[b].page)
            return lines[a].page < lines[b].page;
        return lines[a].offset != lines[b].offset ? lines[a].offset < lines[b].offset : a < b;
    });
    const auto endOf = [&lines](size_t i) {
        return lines[i].offset + static_cast<int>(lines[i].bytes.size());
    };
    std::set<size_t> told;
    size_t reach = order.empty() ? 0 : order[0];
    for (size_t k = 1; k < order.size(); ++k)
    {
        const size_t cur = order[k];
        if (lines[cur].page != lines[reach].page)
        {
            reach = cur;
            continue;
        }
        const PageLine& now = lines[cur];
        const PageLine& over = lines[reach];
        if (endOf(reach) > now.offset && !now.bytes.empty())
        {
            if (over.offset < now.offset)
            {
                const size_t cell = size_t(now.offset - over.offset);
                told.insert(reach);
                fault(over,
                      wxString::Format("cell %zu \"%02X\" of page line \"%s\" is past the bytes it gives: "
                                       "page %d byte %X is given by page line \"%s\" (line %d) too",
                                       cell + 1, static_cast<unsigned>(over.bytes[cell]), over.key, now.page,
                                       now.offset, now.key, now.line));
            }
            else
            {
                told.insert(cur);
                twice(now,
                      wxString::Format("cell 1 \"%02X\" of page line \"%s\" gives page %d byte %X again: "
                                       "page line \"%s\" (line %d) gives it",
                                       static_cast<unsigned>(now.bytes[0]), now.key, now.page, now.offset,
                                       over.key, over.line));
            }
        }
        if (endOf(cur) > endOf(reach))
            reach = cur;
    }
    return told;
}

/// The rule of a page line over a byte a named line of the file gives: it would take it over the named
/// value without a word. The writer gives by place only the bytes no named line holds.
bool pageLineOverNamed(const PageLine& line, const FirmwareConfigLoader::LineBytes& map,
                       const PageFault& fault)
{
    for (size_t i = 0; i < line.bytes.size(); ++i)
    {
        const FirmwareConfigLoader::LineBytes::Giver* named =
            map.at(line.page, line.offset + static_cast<int>(i));
        if (named == nullptr)
            continue;
        fault(line, wxString::Format("cell %zu \"%02X\" of page line \"%s\" gives page %d byte %X, which %s "
                                     "gives too",
                                     i + 1, static_cast<unsigned>(line.bytes[i]), line.key, line.page,
                                     line.offset + static_cast<int>(i),
                                     FirmwareConfigLoader::LineBytes::name(
                                         *named, line.file.empty() ? named->file : line.file)));
        return true;
    }
    return false;
}

/// The rule of a line that runs on past the end of a value into bytes no value holds: it gives a byte that
/// is no value's. (A line all of whose bytes are no value's is taken as before: the description it is read
/// with may lay out less than the one it was written with.)
bool pageLineRunsOut(const PageLine& line, const PageValues& values, const wxString& version,
                     const PageFault& fault)
{
    for (size_t i = 1; i < line.bytes.size(); ++i)
    {
        const int byte = line.offset + static_cast<int>(i);
        if (values.across(line.page, byte, byte) != nullptr ||
            values.across(line.page, byte - 1, byte - 1) == nullptr)
            continue;
        fault(line, wxString::Format("cell %zu \"%02X\" of page line \"%s\" is past the values it gives: "
                                     "page %d byte %X holds no value of firmware %s",
                                     i + 1, static_cast<unsigned>(line.bytes[i]), line.key, line.page, byte,
                                     version));
        return true;
    }
    return false;
}

/// The rule of a page line's run: PageLineBytes value bytes as the writer cuts them, or fewer where the
/// value's bytes end. A longer one is past its run; a shorter one that stops (or begins) inside a value,
/// where no other line goes on, gives that value in part. (A file may leave whole lines out, as one that
/// ends early does: it is taken as a file that gives fewer bytes.)
void pageLineRun(const PageLine& line, const PageValues& values, const SymbolTable& symbols,
                 const PageFault& fault)
{
    const int count = static_cast<int>(line.bytes.size());
    const int run = STDataIOQuorCfg::PageLineBytes;
    if (count > run)
    {
        fault(line, wxString::Format("cell %d \"%02X\" of page line \"%s\" is past the %d bytes a page line "
                                     "gives",
                                     run + 1, static_cast<unsigned>(line.bytes[size_t(run)]), line.key, run));
        return;
    }
    if (count == run)
        return;
    const int first = line.offset;
    const int last = line.offset + count - 1;
    if (const Symbol* value = values.across(line.page, last, last + 1);
        value != nullptr && !values.isGiven(line.page, last + 1) && !values.edge(line.page, last, false))
        fault(line,
              wxString::Format("cell %d of page line \"%s\" is missing: the line ends inside %s, and no "
                               "line of the file gives its next byte, page %d byte %X (%s)",
                               count + 1, line.key, value->getName(), line.page, last + 1,
                               configPositionName(symbols, line.page, last + 1)));
    if (const Symbol* value = first > 0 ? values.across(line.page, first - 1, first) : nullptr;
        value != nullptr && !values.isGiven(line.page, first - 1) && !values.edge(line.page, first, true))
        fault(line, wxString::Format("the byte before cell 1 of page line \"%s\" is missing: the line begins "
                                     "inside %s, and no line of the file gives page %d byte %X (%s)",
                                     line.key, value->getName(), line.page, first - 1,
                                     configPositionName(symbols, line.page, first - 1)));
}
} // namespace

void FirmwareConfigLoader::pageLinesLand()
{
    const VEZADescriptor* layout = m_mtConfigData ? pageLayout(*m_mtConfigData) : nullptr;
    const wxString from = m_headerless ? wxString() : m_cfgFwInfo.getFirmwareVersionText();
    const wxString to = m_destFwInfo ? m_destFwInfo->getFirmwareVersionText() : wxString();
    // Another firmware's page lines are left out whole (loadPageBytes); a description without pages leaves
    // the image's bounds to the load.
    if (layout == nullptr || from.empty() || from != to)
        return;
    // A byte of a page the ECU has is taken even where no value of the description lies (the description
    // may lay out less than the firmware has); one past the ECU's pages would land on nothing.
    for (const FirmwareConfigData::PageLine& line : m_configData->getPageLines())
    {
        const int size = layout->isPageExist(line.page) ? layout->getPageSize(line.page) : 0;
        for (size_t i = 0; i < line.bytes.size(); ++i)
        {
            const int byte = line.offset + static_cast<int>(i);
            if (byte < size)
                continue;
            m_errors.add(ConfigReadError::OUT_OF_RANGE,
                         line.file.empty() ? m_configData->getFileName() : line.file, line.line,
                         wxString::Format("cell %zu \"%02X\" of page line \"%s\" gives page %d byte %X, ",
                                          i + 1, static_cast<unsigned>(line.bytes[i]), line.key, line.page,
                                          byte) +
                             (size == 0 ? wxString::Format("and firmware %s has no page %d", to, line.page)
                                        : wxString::Format("past the %d bytes of page %d of firmware %s",
                                                           size, line.page, to)));
            break;
        }
    }
}

void FirmwareConfigLoader::pageLinesFit(const LineBytes& map)
{
    const std::vector<PageLine>& lines = m_configData->getPageLines();
    if (lines.empty() || m_mtConfigData == nullptr)
        return;
    // Only the firmware a file's page lines were written from takes them (loadPageBytes); another's are
    // bytes of a layout this description is not, left out whole and told so.
    const wxString from = m_headerless ? wxString() : m_cfgFwInfo.getFirmwareVersionText();
    const wxString to = m_destFwInfo ? m_destFwInfo->getFirmwareVersionText() : wxString();
    if (from.empty() || from != to)
        return;
    const PageValues values(*m_mtConfigData, *m_configData, m_headerSymbols);
    const auto faultOf = [this](ConfigReadError::Kind kind) -> PageFault {
        return [this, kind](const PageLine& line, const wxString& text) {
            m_errors.add(kind, line.file.empty() ? m_configData->getFileName() : line.file, line.line, text);
        };
    };
    const PageFault fault = faultOf(ConfigReadError::OUT_OF_RANGE);
    const PageFault twice = faultOf(ConfigReadError::GIVEN_TWICE);
    // Each line is told once, by the first rule it breaks.
    const std::set<size_t> told = pageLinesOverlap(lines, fault, twice);
    for (size_t n = 0; n < lines.size(); ++n)
    {
        const PageLine& line = lines[n];
        if (line.bytes.empty() || told.count(n) != 0 || pageLineOverNamed(line, map, twice) ||
            pageLineRunsOut(line, values, to, fault))
            continue;
        pageLineRun(line, values, m_mtConfigData->getSymbolTable(), fault);
    }
}

void FirmwareConfigLoader::tellTablesNotTaken()
{
    // The file's tables the fitting took: each converted one, and the file's axes of a converted map,
    // the common ones where its own axis was made of them.
    const auto fileHas = [this](const wxString& n) { return m_configData->getTable(n) != nullptr; };
    const SymbolTable& symbols = m_mtConfigData->getSymbolMgr().getConfigTableSymbols();
    std::set<wxString> taken{"eeprom_area"};
    // The file's axes of a map taken on the ECU's own bins (a curve of the bins' size taken as it is, or
    // one resampled onto them): the fitting writes none of them.
    std::map<wxString, wxString> unwritten;
    for (const auto& entry : m_configData->m_convertedTables)
    {
        const wxString name = entry.first;
        taken.insert(name);
        if (name.Contains("_"))
            continue;
        for (const bool x : {true, false})
        {
            const wxString axis = firstAxisName(name, x, fileHas);
            if (axis.empty())
                continue;
            const Symbol bin = x ? getXBinSymbol(symbols, name) : getYBinSymbol(symbols, name);
            if (!bin.m_loaded || m_configData->getConvertedTable(bin.getName()) == nullptr)
            {
                unwritten.emplace(axis, name);
                continue;
            }
            taken.insert(axis);
            if (m_configData->getTableRows(axis) == nullptr)
                taken.insert(axis.AfterLast('_'));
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
        const FirmwareConfigData::RowSource source =
            m_configData->getTableRowSource(name, static_cast<unsigned>(first));
        const wxString line = wxString::Format("%s (%s): ", source.key.empty() ? name : source.key,
                                               lineAt(source.file, source.line));
        const Symbol* symbol = m_mtConfigData->getSymbol(name);
        const bool axis = isAxisOfMap(name) || name == "r" || name == "k";
        wxString why;
        if (const auto map = unwritten.find(name); map != unwritten.end() && taken.count(name) == 0)
            why = "an axis of table " + map->second +
                  ", which is taken on the ECU's own bins: the file's bins are not written";
        else if (axis)
            why = isAxisOfMap(name) ? "an axis of table " + name.BeforeLast('_') + ", which is not taken"
                                    : "an axis no table of the file is taken on";
        else if (symbol == nullptr || symbol->m_order == 0)
            why = wxString::Format("firmware %s has no table of that name", version);
        else if (given < static_cast<size_t>(std::max(symbol->m_shape[1], 1)))
            why = wxString::Format("the file gives %zu of the %d rows of table %s, which is not taken", given,
                                   std::max(symbol->m_shape[1], 1), name);
        else if (!hasRpmKpaHeader(name) || getXAxis(*m_configData, name) == nullptr ||
                 (getYAxis(*m_configData, name) == nullptr && name != "b" && name != "z" &&
                  symbol->m_shape[1] > 1))
            why = "table " + name + " is not taken: the file gives no axis of it to fit it by";
        else
        {
            const QuorMatrix<unsigned char>* cells = m_configData->getTable(name);
            why = wxString::Format("table %s is not taken: the file gives %u of its cells, and it is fitted "
                                   "only when given its %u",
                                   name, cells ? cells->size() : 0u, symbolSize(*symbol));
        }
        m_leftOut.Add(line + why);
    }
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
        QuorMatrix<unsigned char>* xAxis = getXAxis(*m_configData, m);
        const bool small = size <= 51 && m != "f";
        if (small)
        {
            if (table.size() == size)
            {
                Logger::log(LOG_MESSAGE,
                            "FirmwareConfigLoader::calculateTables() upload small table: " + m + place);
                m_configData->setConvertedTable(*symbol, table);
            }
            // Only a curve is resampled onto its bins: a map of more rows would come out as its first row,
            // the others left as they were (told as a table given in part).
            else if (hasRpmKpaHeader(m) && std::max(symbol->m_shape[1], 1) == 1)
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
            if (table.size() == size)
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
        QuorMatrix<unsigned char>* yAxis = getYAxis(*m_configData, m);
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
        if (table.size() == size)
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

bool FirmwareConfigLoader::exactImage(const Symbol& symbol, const wxString& fileName,
                                      QuorMatrix<unsigned char>& image)
{
    const TableRowBytes* rows = m_configData->getTableRows(fileName);
    if (rows == nullptr)
        return false;
    const int size = symbol.elementSize();
    const size_t rowBytes = static_cast<size_t>(std::max(symbol.m_shape[0], 0)) * size;
    const size_t rowCount = static_cast<size_t>(std::max(symbol.m_shape[1], 0));
    const wxString file = m_configData->getFileName();
    const wxString what = wxString::Format("table %s (%d x %d values of %d byte%s)", fileName,
                                           symbol.m_shape[1], symbol.m_shape[0], size, size == 1 ? "" : "s");
    bool whole = rowsHaveShape(*rows, rowCount, rowBytes, m_errors, file, what,
                               "%s: row %zX holds %zu bytes, %zu expected");
    const size_t total = rowBytes * rowCount;
    if (whole && total > QuorMatrix<unsigned char>::MaxCells)
    {
        m_errors.add(ConfigReadError::OUT_OF_RANGE, file, 0,
                     wxString::Format("%s: %zu bytes are more than a table holds", what, total));
        whole = false;
    }
    if (!whole || total == 0)
        return false;
    // The image keeps the bytes in the order of the ECU's page; its shape only has to hold them all.
    const unsigned cols = static_cast<unsigned>(std::min<size_t>(total, QuorMatrix<unsigned char>::MaxCols));
    image.init(static_cast<unsigned>((total + cols - 1) / cols), cols, 0);
    size_t at = 0;
    for (size_t r = 0; r < rowCount; ++r)
        for (unsigned char byte : (*rows)[r])
            image.set(static_cast<unsigned>(at++), byte);
    return true;
}

bool FirmwareConfigLoader::msqImage(const Symbol& symbol, const TableRowValues& rows,
                                    QuorMatrix<unsigned char>& image)
{
    const int size = symbol.elementSize();
    const size_t cols = static_cast<size_t>(std::max(symbol.m_shape[0], 0));
    const size_t rowCount = static_cast<size_t>(std::max(symbol.m_shape[1], 0));
    const wxString file = m_configData->getFileName();
    const wxString what = wxString::Format("map %s (%d x %d values of %d bytes)", symbol.getName(),
                                           symbol.m_shape[1], symbol.m_shape[0], size);
    bool whole = rowsHaveShape(rows, rowCount, cols, m_errors, file, what,
                               "%s: row %zu holds %zu values, %zu expected");
    const size_t total = cols * rowCount * static_cast<size_t>(size);
    if (whole && total > QuorMatrix<unsigned char>::MaxCells)
    {
        m_errors.add(ConfigReadError::OUT_OF_RANGE, file, 0,
                     wxString::Format("%s: %zu bytes are more than a table holds", what, total));
        whole = false;
    }
    if (!whole || total == 0)
        return false;
    // The file holds each value as the user sees it; the element's own step and width make its bytes.
    std::vector<unsigned char> bytes(total, 0);
    Symbol at(symbol);
    at.m_offset = 0;
    double lo = 0, hi = 0;
    symbol.rawRange(lo, hi);
    for (size_t i = 0; i < cols * rowCount; ++i)
    {
        const double value = rows[i / cols][i % cols];
        const double raw = symbol.valueToRaw(value);
        const double rounded = std::trunc(raw < 0 ? raw - 0.5 : raw + 0.5);
        // Held to its type's limits, a value out of range would reach the ECU as another one.
        if (!std::isfinite(raw) || (!symbol.m_float && (rounded < lo || rounded > hi)) ||
            !at.writeValue(value, bytes.data(), total, static_cast<int>(i)))
        {
            m_errors.add(ConfigReadError::OUT_OF_RANGE, file, 0,
                         wxString::Format("%s: value %g (row %zu, column %zu) does not fit its %d-byte %s",
                                          what, value, i / cols, i % cols, size,
                                          symbol.m_signed ? "signed type" : "type"));
            return false;
        }
    }
    const unsigned imageCols =
        static_cast<unsigned>(std::min<size_t>(total, QuorMatrix<unsigned char>::MaxCols));
    image.init(static_cast<unsigned>((total + imageCols - 1) / imageCols), imageCols, 0);
    for (size_t i = 0; i < total; ++i)
        image.set(static_cast<unsigned>(i), bytes[i]);
    return true;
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

QuorMatrix<double>* FirmwareConfigLoader::getPageLineTable(const Symbol& symbol, wxString* why) const
{
    if (symbol.m_order == 0 || symbol.m_offset < 0 || !m_configData->heldByPageLines(symbol))
        return nullptr;
    const wxString from = m_headerless ? wxString() : m_cfgFwInfo.getFirmwareVersionText();
    const wxString to = m_destFwInfo ? m_destFwInfo->getFirmwareVersionText() : wxString();
    if (from.empty() || from != to)
    {
        if (why)
            *why = "its page lines are written for firmware " +
                   (from.empty() ? wxString("(none named)") : from) + ", not " + to;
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
