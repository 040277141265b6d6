#include "firmware/config/FirmwareConfigCreator.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuietWxLog.h"
#include "common/QuorMessage.h"
#include "common/VariableData.h"
#include "config/ErrorPresenter.h"
#include "data/STDataIOQuorCfg.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "firmware/config/FirmwareConfigParser.h"
#include "firmware/config/FirmwareConfigShapes.h"
#include "firmware/config/rules/ConfigCriteria.h"
#include "firmware/config/rules/ConfigReplacerMgr.h"
#include "firmware/config/rules/ConfigValidatorMgr.h"
#include "firmware/config/rules/RulesHtml.h"
#include "firmware/config/rules/ValidationLinksIF.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <vector>

using configshapes::isPlainScalar;

namespace {
const char* const K7Rules = "ConfigCriteria.xml";
const char* const ZeltaRules = "Zelta-ConfigCriteria.xml";
const char* const K7Filter = "k7_configfilter.quorcfg";
const char* const CalibrationFilter = "calibrations.quorcfg";

void userLog(const wxString& text)
{
    ErrorPresenter::get().userLog(0, text);
}

/// Keeps what the rule managers tell their viewers, so the findings reach the upload report.
class FindingCollector : public QuorMessageViewerBase
{
public:
    explicit FindingCollector(wxArrayString& lines) : m_lines(lines) {}
    void show(const QuorMessage& message) override
    {
        const wxString text = message.m_message.empty() ? message.m_name : message.m_message;
        if (!text.empty())
            m_lines.Add(text);
    }

private:
    wxArrayString& m_lines;
};

/// The bits a value takes in its page (configshapes::valueBits), added to `bits`, page to offset to bits.
void addBitsOf(const Symbol& symbol, std::map<int, std::map<int, unsigned char>>& bits)
{
    for (const auto& byte : configshapes::valueBits(symbol))
        bits[byte.first.first][byte.first.second] |= byte.second;
}

void copyList(const wxArrayString& from, wxArrayString& to)
{
    to.Clear();
    for (const wxString& entry : from)
        to.Add(entry);
}
} // namespace

FirmwareConfigCreator::FirmwareConfigCreator(FirmwareInfo* info)
    : m_config(nullptr), m_compareData("ECU"), m_model(m_modelSymbols, nullptr), m_fwInfo(info),
      m_loader(new FirmwareConfigLoader())
{
    m_config = m_loader->getConfigData();
}

FirmwareConfigCreator::~FirmwareConfigCreator()
{
    delete m_loader;
    for (auto& entry : m_modelSymbols)
        delete entry.second;
    m_modelSymbols.clear();
}

MTConfigData* FirmwareConfigCreator::getDescription() const
{
    return m_loader->m_mtConfigData;
}

void FirmwareConfigCreator::refuse(const wxString& reason)
{
    Logger::log(LOG_ERROR, "FirmwareConfigCreator refused: " + reason);
    m_refusals.Add(reason);
}

bool FirmwareConfigCreator::createUploadConfig(const wxArrayString& files)
{
    if (!parseConfigFromFiles(files))
        return false;
    switch (m_fwInfo->getDevice())
    {
    case ECUInfo::DEVICE_K7:
        return validateK7Config();
    case ECUInfo::DEVICE_ZELTA:
        return validateZeltaConfig();
    default:
        refuse(wxString::Format("no configuration upload for device kind %d", m_fwInfo->getDevice()));
        return false;
    }
}

bool FirmwareConfigCreator::parseConfigFromFiles(const wxArrayString& files)
{
    m_loader->setDestinationFwInfo(m_fwInfo);
    if (files.empty())
    {
        refuse("no configuration file");
        return false;
    }
    // The lines are judged as the file is read, before anything is built from it: a file with a line of
    // other cells than what it names is refused on every road (upload, verify), with no summary of a write.
    m_loader->parse(files);
    const wxString reasons = m_loader->judge();
    const bool parsed = reasons.empty();
    for (const wxString& reason : wxSplit(reasons, '\n', 0))
        refuse(reason);
    if (m_config->getFileName().empty())
        m_config->m_fileName = wxFileName(files[0]).GetFullName();
    return parsed;
}

const Symbol* FirmwareConfigCreator::filterSymbol(const wxString& name) const
{
    const MTConfigData* description = getDescription();
    if (const Symbol* field = description ? description->getSymbol(name) : nullptr;
        field && field->m_bitLo != -1 && field->isConst())
        return field;
    if (const auto it = m_loader->m_headerSymbols.find(name); it != m_loader->m_headerSymbols.end())
        return it->second;
    return description ? description->getSymbol(name) : nullptr;
}

SymbolTable FirmwareConfigCreator::firmwareSymbols() const
{
    // The scalars a configuration stores are the members of the firmware header, its tables those of
    // the description: together the symbols the destination firmware expects. Not owned here.
    SymbolTable symbols;
    for (const auto& entry : getDescription()->getSymbolTable())
        symbols[entry.first] = entry.second;
    for (const auto& entry : m_loader->m_headerSymbols)
        symbols[entry.first] = entry.second;
    return symbols;
}

bool FirmwareConfigCreator::validateK7Config()
{
    ConfigCriteriaData rules;
    wxString rulesError;
    if (!ConfigCriteriaParser::parse(rules, K7Rules, rulesError))
        m_findings.Add("Rules not read: " + rulesError);

    MTConfigData* description = getDescription();
    std::unique_ptr<FirmwareConfigDifferences> differences(m_config->compare(firmwareSymbols()));
    m_symbolDifferences = *differences;
    // Without the firmware's header the file names no values: its page lines carry them by place, so none
    // is missing and none is filled in from elsewhere.
    if (!m_loader->hasHeader())
        m_symbolDifferences.m_missingScalars.Clear();
    m_config->tableDataToArrayString(m_tableLines);

    if (!m_symbolDifferences.m_missingScalars.empty())
    {
        ValidationLinksIF* links = ValidationLinksIF::get();
        if (links)
            m_resultHtml +=
                links->getHtmlFromVariableArray(*description, m_symbolDifferences.m_missingScalars);
        else
        {
            m_resultHtml += "<table>";
            for (const wxString& name : m_symbolDifferences.m_missingScalars)
                m_resultHtml += "<tr><td>" + rulesHtmlEscape(name) + "</td></tr>";
            m_resultHtml += "</table>";
        }
    }
    const bool exact = m_symbolDifferences.getSummary().empty();

    wxArrayString stillMissing;
    copyList(m_symbolDifferences.m_missingScalars, stillMissing);
    {
        const Values given = values();
        FindingCollector collector(m_findings);
        ConfigReplacerMgr replacer(&rules);
        replacer.registerQuorMessageViewer(&collector);
        replacer.replace(*m_config, m_symbolDifferences.m_missingScalars, stillMissing);
        // The header of files read together is the last file's: each value is upgraded from the firmware
        // of the file that gave it, so that the order of the files does not choose the rules.
        std::map<wxString, FirmwareVersion> fileVersions;
        FirmwareVersion oldest = m_loader->m_cfgFwInfo.getFirmwareVersion();
        for (const FirmwareConfigLoader::FileIdentity& file : m_loader->getFileIdentities())
        {
            const FirmwareVersion version = file.headerless || !file.info.isValid()
                                                ? m_fwInfo->getFirmwareVersion()
                                                : file.info.getFirmwareVersion();
            fileVersions[file.file] = version;
            if (version < oldest)
                oldest = version;
        }
        std::map<wxString, FirmwareVersion> keyVersions;
        if (fileVersions.size() > 1)
            for (const FirmwareConfigData::ValueLine& line : m_config->getValueLines())
            {
                const auto found = fileVersions.find(line.file);
                if (found != fileVersions.end())
                    keyVersions[line.name] = found->second;
            }
        // A value no file's line gave (one a replace rule made) has no file of its own: it is judged by the
        // oldest file, which is no order's choice.
        ConfigFwRulesMgr upgrades(
            &rules, fileVersions.size() > 1 ? oldest : m_loader->m_cfgFwInfo.getFirmwareVersion(),
            m_fwInfo->getFirmwareVersion());
        upgrades.setKeyVersions(std::move(keyVersions));
        upgrades.registerQuorMessageViewer(&collector);
        upgrades.replaceRules(*m_config);
        noteChanges(given, "a rule");
    }

    const wxString folder = DirHelper::GetPath(DH_DEFAULT_FW_CONFIGS, true);
    const wxString filterPath = DirHelper::FindFileIn(folder, K7Filter);
    Logger::log(LOG_MESSAGE, "FirmwareConfigCreator::validateK7Config() filter file: " + filterPath);
    filter(filterPath);

    if (m_config->isPartialCfg())
    {
        if (m_loader->isAlienConfig())
            m_calibrationGuard = CALIBRATIONS_PARTIAL;
        Logger::log(LOG_MESSAGE, "FirmwareConfigCreator::validateK7Config() cfg is PARTIAL!");
        userLog("Detected: partial config!");
        // The safety code goes with every configuration that names the prohibit mode: a partial one
        // would otherwise carry the prohibit bytes of another firmware into the ECU.
        safetyConfigSetup();
        return exact;
    }
    Logger::log(LOG_MESSAGE, "FirmwareConfigCreator::validateK7Config() cfg is FULL!");
    userLog("Detected: full config!");
    if (m_loader->isAlienConfig())
    {
        const wxString calibrations = DirHelper::FindFileIn(folder, CalibrationFilter);
        Logger::log(LOG_MESSAGE,
                    "FirmwareConfigCreator::validateK7Config() calibrations file: " + calibrations);
        m_calibrationGuard = wxFileName::FileExists(calibrations) ? CALIBRATIONS_KEPT : CALIBRATIONS_NO_LIST;
        filter(calibrations, &m_keptCalibrations);
    }
    loadDefaultConfig(stillMissing, m_symbolDifferences.m_missingTables);
    safetyConfigSetup();
    validateVariables(rules);
    return exact;
}

bool FirmwareConfigCreator::validateZeltaConfig()
{
    ConfigCriteriaData rules;
    wxString rulesError;
    if (!ConfigCriteriaParser::parse(rules, ZeltaRules, rulesError))
        m_findings.Add("Rules not read: " + rulesError);

    std::unique_ptr<FirmwareConfigDifferences> differences(m_config->compare(firmwareSymbols()));
    m_symbolDifferences = *differences;
    if (!m_symbolDifferences.m_missingScalars.empty())
    {
        m_resultHtml += "<table>";
        for (const wxString& name : m_symbolDifferences.m_missingScalars)
            m_resultHtml += "<tr><td>" + rulesHtmlEscape(name) + "</td></tr>";
        m_resultHtml += "</table>";
    }
    const bool exact = m_symbolDifferences.getSummary().empty();
    wxArrayString stillMissing;
    copyList(m_symbolDifferences.m_missingScalars, stillMissing);
    {
        const Values given = values();
        FindingCollector collector(m_findings);
        ConfigReplacerMgr replacer(&rules);
        replacer.registerQuorMessageViewer(&collector);
        replacer.replace(*m_config, m_symbolDifferences.m_missingScalars, stillMissing);
        noteChanges(given, "a rule");
    }
    loadDefaultConfig(stillMissing, m_symbolDifferences.m_missingTables);
    validateVariables(rules);
    return exact && m_validationErrors == 0;
}

void FirmwareConfigCreator::validateVariables(ConfigCriteriaData& rules)
{
    // The values checked are those that will be uploaded: after replace and upgrade rules, filters,
    // defaults and the safety code.
    VariableDataDH variables;
    setVariableData(variables, *m_config);
    FindingCollector collector(m_findings);
    ConfigValidatorMgr validator(&rules, getDescription());
    validator.registerQuorMessageViewer(&collector);
    validator.validate(variables);
    m_validationErrors = validator.getErrorCount();
    m_validationWarnings = validator.getWarningCount();
    for (const wxString& failure : validator.getEvaluationFailures())
        m_findings.Add("Rule could not be evaluated: " + failure);
    // Broken rules do not stop the pipeline: the findings go to the user, who decides before anything is
    // sent.
}

void FirmwareConfigCreator::loadDefaultConfig(const wxArrayString& keys, const wxArrayString& tables)
{
    if (keys.empty() && tables.empty())
        return;
    const wxString path = MTConfigHelper::getDefaultConfigFile();
    if (path.empty())
    {
        Logger::log(LOG_MESSAGE, "FirmwareConfigCreator::loadDefaultConfig() default config NOT FOUND!");
        return;
    }
    Logger::log(LOG_MESSAGE, "FirmwareConfigCreator::loadDefaultConfig() File: " + path);
    FirmwareConfigData defaults(path);
    FirmwareConfigParser parser(&defaults);
    if (parser.parse(path, true) != 0)
    {
        // Bad lines read as 0: such values must not fill a configuration that goes into the ECU.
        Logger::log(LOG_ERROR, "FirmwareConfigCreator::loadDefaultConfig() default config refused: " +
                                   parser.getErrors().toString());
        m_findings.Add("Default config refused: " + parser.getErrors().toString());
        return;
    }
    Logger::log(LOG_MESSAGE, "FirmwareConfigCreator::loadDefaultConfig() defaultConfigFile found: " + path);
    userLog("Default config file: " + path);
    const Values given = values();
    // Only a value the defaults give makes the configuration one with defaults in it: a default file
    // without any of the missing names leaves the configuration the file's alone.
    for (const wxString& key : keys)
    {
        int value = 0;
        if (defaults.getScalar(key, value))
        {
            m_config->addScalar(key, value, -1);
            m_defaultsWritten.Add(key);
        }
    }
    bool hasB = false;
    for (const wxString& name : tables)
    {
        hasB = hasB || name == "b";
        QuorMatrix<unsigned char>* table = defaults.getTable(name);
        const wxString report = (table ? "Loaded default table: " : "NOT FOUND default table: ") + name;
        if (table && m_config->getTable(name) == nullptr)
        {
            m_config->addTable(name, table);
            m_defaultsWritten.Add(name);
        }
        Logger::log(LOG_MESSAGE, "FirmwareConfigCreator::loadDefaultConfig() " + report);
        userLog(report);
    }
    QuorMatrix<unsigned char>* b = defaults.getTable("b");
    if (!hasB && b != nullptr)
    {
        Logger::log(LOG_MESSAGE, "FirmwareConfigCreator::loadDefaultConfig() Extend b table!");
        const QuorMatrix<unsigned char>* own = m_config->getTable("b");
        if (own && own->size() < b->size())
            m_defaultsWritten.Add("b");
        m_config->extendTable("b", *b);
    }
    m_defaultConfigLoaded = !m_defaultsWritten.empty();
    noteChanges(given, "the default config");
}

FirmwareConfigCreator::Values FirmwareConfigCreator::values() const
{
    Values now;
    for (const wxString& name : m_config->getScalarNames())
    {
        int value = 0;
        if (m_config->getScalar(name, value))
            now.scalars[name] = value;
    }
    for (const wxString& name : m_config->getTableNames())
        if (const QuorMatrix<unsigned char>* table = m_config->getTable(name))
        {
            std::vector<unsigned char>& cells = now.tables[name];
            for (unsigned i = 0; i < table->size(); ++i)
                cells.push_back(table->get(i));
        }
    return now;
}

void FirmwareConfigCreator::noteChanges(const Values& before, const wxString& from)
{
    const Values after = values();
    const auto note = [this, &from](const wxString& name, bool table, unsigned firstCell) {
        auto known = std::find_if(m_notGiven.begin(), m_notGiven.end(),
                                  [&name](const NotGiven& value) { return value.name == name; });
        if (known == m_notGiven.end())
            m_notGiven.push_back({name, from, firstCell, table});
        else
            // A value one step laid and another changed is the later step's; cells already not the file's
            // stay so.
            *known = {name, from, std::min(known->firstCell, firstCell), table};
    };
    for (const auto& value : after.scalars)
    {
        const auto was = before.scalars.find(value.first);
        if (was == before.scalars.end() || was->second != value.second)
            note(value.first, false, 0);
    }
    for (const auto& table : after.tables)
    {
        const auto was = before.tables.find(table.first);
        if (was == before.tables.end())
        {
            note(table.first, true, 0);
            continue;
        }
        // The cells the file gave that stayed as they were are the file's: a table extended from the
        // defaults is not the file's from its first new cell on.
        unsigned first = 0;
        while (first < was->second.size() && first < table.second.size() &&
               was->second[first] == table.second[first])
            ++first;
        if (first < table.second.size())
            note(table.first, true, first);
    }
}

void FirmwareConfigCreator::filter(const wxString& path, std::map<wxString, int>* removed)
{
    if (!wxFileName::FileExists(path))
    {
        Logger::log(LOG_MESSAGE, "FirmwareConfigCreator::filter file NOT FOUND: " + path);
        return;
    }
    Logger::log(LOG_MESSAGE, "FirmwareConfigCreator::filter file: " + path);
    FirmwareConfigData keys(path);
    FirmwareConfigParser parser(&keys);
    const int result = parser.parse(path, true);
    if (result < 0 && result != FirmwareConfigParser::ERROR_BAD_LINES)
    {
        // The file names keys that must not reach the ECU; without them the upload would carry them.
        refuse(path + ": filter file cannot be read");
        return;
    }
    if (removed)
        for (const wxString& name : keys.getScalarNames())
        {
            int value = 0;
            if (m_config->getScalar(name, value))
                (*removed)[name] = value;
        }
    m_config->filter(keys);
}

void FirmwareConfigCreator::safetyConfigSetup()
{
    int config = 0;
    if (!m_config->getScalar("prohibit_config", config))
        return;
    const bool iButton = (config & 128) != 0;
    Logger::logf(LOG_MESSAGE, "FirmwareConfigCreator::safetyConfigSetup() prohibit_conf=%d , isIbutton=%d",
                 config, iButton ? 1 : 0);
    if (iButton)
        return;
    LOG_HERE("prohibit bytes set from the destination firmware");
    const Values given = values();
    int word = 0;
    m_fwInfo->getProhibit(word);
    m_config->addScalar("prohibit_h", (word >> 8) & 0xFF, -1);
    m_config->addScalar("prohibit_l", word & 0xFF, -1);
    noteChanges(given, "the safety code");
}

void FirmwareConfigCreator::setVariableData(VariableDataDH& vars, const FirmwareConfigData& data)
{
    for (const wxString& name : data.getScalarNames())
    {
        int value = 0;
        if (data.getScalar(name, value))
            vars.addValue(name, static_cast<double>(value));
    }
    for (const wxString& name : data.getTableNames())
    {
        const QuorMatrix<unsigned char>* table = data.getTable(name);
        if (table == nullptr)
            continue;
        const unsigned cells = table->getRowCount() * table->getColCount();
        for (unsigned j = 0; j < cells; ++j)
            vars.addValue(name + wxString::Format("[%d]", static_cast<int>(j)),
                          static_cast<double>(table->get(j)));
    }
}

bool FirmwareConfigCreator::updateModel()
{
    if (!m_loader->load(&m_model))
    {
        const wxString reasons = m_loader->reasons();
        for (const wxString& reason : wxSplit(reasons, '\n', 0))
            refuse(reason);
        if (reasons.empty())
            refuse("the configuration could not be loaded into the image");
        return false;
    }
    // A table the filter keeps for bits of other values in it: the loader fits and writes it whole, and of
    // its bytes only the named bits may reach the ECU, the others staying as the ECU holds them.
    for (const auto& entry : m_filterTableBytes)
    {
        const int page = entry.first.first, offset = entry.first.second;
        const FilterTableByte& byte = entry.second;
        if (byte.bits == 0xFF || !m_model.isDataDirty(page, offset))
            continue;
        const unsigned char fitted = m_model.getRawData(page, offset);
        if (byte.bits == 0 || !byte.held)
            m_model.setRawData(byte.held ? byte.ecu : fitted, page, offset, ECU);
        else
            m_model.setRawData(static_cast<unsigned char>((byte.ecu & ~byte.bits) | (fitted & byte.bits)),
                               page, offset, USER_FORCE_WRITE);
    }
    return true;
}

void FirmwareConfigCreator::applyFilter(const StringSet& filterKeys, wxArrayString& missing,
                                        const STDataModelBase* ecu)
{
    m_filtered = true;
    m_filterKeys = filterKeys;
    // A line of no name ("=") names nothing, though the reader keeps a one-letter line without a row
    // ("p=22") as a table of no name.
    StringSet keep = filterKeys;
    keep.erase(wxString());
    // Sorted, so that the report does not follow the hash order.
    std::vector<wxString> names;
    for (const wxString& name : filterKeys)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    const SymbolTable symbols = firmwareSymbols();
    const MTConfigData* description = getDescription();
    const SymbolTable& header = m_loader->m_headerSymbols;
    // The bits each name chooses, page to offset to bits. A name the description lays out as a bit field
    // chooses that field's bits, though the firmware's header names its whole byte the same: the header
    // gives each byte the name of the first item there, and a line of that name carries the whole byte.
    std::map<int, std::map<int, unsigned char>> named;
    std::map<wxString, std::map<int, std::map<int, unsigned char>>> chosen;
    for (const wxString& name : names)
    {
        const Symbol* symbol = filterSymbol(name);
        if (symbol == nullptr)
            continue;
        addBitsOf(*symbol, chosen[name]);
        for (const auto& page : chosen[name])
            for (const auto& byte : page.second)
                named[page.first][byte.first] |= byte.second;
    }
    // A filter may name a page line itself, as a configuration file that serves as its own filter does.
    StringSet pageLineKeys;
    for (const FirmwareConfigData::PageLine& line : m_config->getPageLines())
        if (keep.count(line.key) != 0)
        {
            pageLineKeys.insert(line.key);
            for (size_t i = 0; i < line.bytes.size(); ++i)
                named[line.page][line.offset + static_cast<int>(i)] = 0xFF;
        }
    // Every byte the file gives, whatever line gives it: a page line by place, a value's line by the place
    // the firmware's header gives its name, a table's rows by the place the description gives the table.
    // Of each only the bits the filter names go to the ECU: a value line and a table were kept or dropped
    // by their names alone, so that a field named wrote the whole byte of a line of the name its byte bears
    // (its neighbours' bits too), and a field another name's line or a table's row gives was told as
    // naming nothing and written not at all.
    const auto namedBits = [&named](int page, int offset) {
        const auto bits = named.find(page);
        if (bits == named.end())
            return static_cast<unsigned char>(0);
        const auto byte = bits->second.find(offset);
        return byte == bits->second.end() ? static_cast<unsigned char>(0) : byte->second;
    };
    std::set<std::pair<int, int>> given;
    for (const auto& page : m_config->getPageBytes())
        for (const auto& byte : page.second)
            given.emplace(page.first, byte.first);
    std::map<wxString, std::pair<int, int>> placed;
    for (const wxString& name : m_config->getScalarNames())
        if (const auto it = header.find(name);
            it != header.end() && it->second && isPlainScalar(*it->second) && it->second->m_offset >= 0)
        {
            placed[name] = {it->second->m_pageNo, it->second->m_offset};
            given.insert(placed[name]);
        }
    std::map<wxString, const Symbol*> tablePlaces;
    for (const wxString& name : m_config->getTableNames())
        if (const Symbol* table = description ? description->getSymbol(name) : nullptr;
            table && table->isConst() && table->m_order != 0 && table->m_offset >= 0 && table->m_expr.empty())
        {
            tablePlaces[name] = table;
            for (long i = 0; i < table->pageBytes(); ++i)
                given.emplace(table->m_pageNo, table->m_offset + static_cast<int>(i));
        }

    // Values by name: one the header places keeps the named bits of its byte; any other only by its name
    // (the loader tells it, for it reaches no byte).
    const wxArrayString fileScalars = m_config->getScalarNames();
    for (const wxString& name : fileScalars)
        if (placed.count(name) == 0 && keep.count(name) == 0)
            m_config->removeScalar(name);
    m_config->keepScalarBits(placed, named, ecu);
    wxArrayString scalars;
    int value = 0;
    for (const wxString& name : fileScalars)
        if (!m_config->getScalar(name, value))
            scalars.Add(name);
    std::map<std::pair<int, int>, unsigned char> partBytes;
    for (const auto& place : placed)
        if (const unsigned char bits = namedBits(place.second.first, place.second.second);
            bits != 0xFF && m_config->getScalar(place.first, value))
            partBytes[place.second] = bits;

    // Tables by name: a table the filter names goes whole; one in whose bytes it names bits of other
    // values is kept for those bits, written in updateModel() as the ECU holds it with them replaced.
    m_filterTableBytes.clear();
    wxArrayString tables;
    struct TableInPart
    {
        wxString name;
        size_t out = 0, of = 0;
    };
    std::vector<TableInPart> tablesInPart;
    for (const wxString& name : m_config->getTableNames())
    {
        if (keep.count(name) != 0)
            continue;
        const auto place = tablePlaces.find(name);
        const Symbol* table = place == tablePlaces.end() ? nullptr : place->second;
        const long bytes = table ? table->pageBytes() : 0;
        bool any = false;
        for (long i = 0; i < bytes && !any; ++i)
            any = namedBits(table->m_pageNo, table->m_offset + static_cast<int>(i)) != 0;
        if (!any)
        {
            tables.Add(name);
            continue;
        }
        TableInPart part{name, 0, static_cast<size_t>(bytes)};
        for (long i = 0; i < bytes; ++i)
        {
            const std::pair<int, int> at(table->m_pageNo, table->m_offset + static_cast<int>(i));
            FilterTableByte byte;
            byte.bits = namedBits(at.first, at.second);
            byte.held = FirmwareConfigData::heldByte(ecu, at.first, at.second, byte.ecu);
            if (byte.bits == 0 || (byte.bits != 0xFF && !byte.held))
                ++part.out;
            else if (byte.bits != 0xFF)
                partBytes[at] = byte.bits;
            m_filterTableBytes[at] = byte;
        }
        tablesInPart.push_back(part);
    }
    for (const wxString& name : tables)
        m_config->removeTable(name);

    // Page lines give bytes by place, whatever values lie there: of them only the bits of a value the
    // filter names go to the ECU. They carried every page byte of the file that differs from the ECU's,
    // and a bit field named carried the whole byte it shares with other fields and values.
    m_filterPartBytes.clear();
    for (const auto& page : named)
        for (const auto& byte : page.second)
            if (byte.second != 0xFF)
                if (const auto bytes = m_config->getPageBytes().find(page.first);
                    bytes != m_config->getPageBytes().end() && bytes->second.count(byte.first) != 0)
                    m_filterPartBytes[{page.first, byte.first}] = byte.second;
    const std::map<int, std::set<int>> dropped = m_config->keepPageBytes(named, ecu);
    for (const auto& page : dropped)
        for (const int offset : page.second)
            m_filterPartBytes.erase({page.first, offset});
    m_filterPartBytes.insert(partBytes.begin(), partBytes.end());
    m_filteredOut.Clear();
    // Every name is told: the summary asks before the write, and its list scrolls however long it runs.
    const auto some = [](const wxArrayString& list) {
        wxString text;
        for (size_t i = 0; i < list.size(); ++i)
            text += (i ? ", " : "") + list[i];
        return text;
    };
    if (!scalars.empty())
        m_filteredOut.Add(wxString::Format("%zu value(s) by name: ", scalars.size()) + some(scalars));
    if (!tables.empty())
        m_filteredOut.Add(wxString::Format("%zu table(s): ", tables.size()) + some(tables));
    for (const TableInPart& part : tablesInPart)
        if (part.out != 0)
            m_filteredOut.Add(
                wxString::Format("table %s: %zu of its %zu byte(s)", part.name, part.out, part.of));
    // A save gives a page in lines of 16 bytes: they are told by page, from the first line left out.
    struct PageLinesOut
    {
        size_t lines = 0, bytes = 0, of = 0;
        const FirmwareConfigData::PageLine* first = nullptr;
    };
    std::map<int, PageLinesOut> pages;
    for (const FirmwareConfigData::PageLine& line : m_config->getPageLines())
    {
        const auto page = dropped.find(line.page);
        if (page == dropped.end())
            continue;
        size_t count = 0;
        for (size_t i = 0; i < line.bytes.size(); ++i)
            count += page->second.count(line.offset + static_cast<int>(i));
        if (count == 0)
            continue;
        PageLinesOut& out = pages[line.page];
        out.first = out.first ? out.first : &line;
        ++out.lines;
        out.bytes += count;
        out.of += line.bytes.size();
    }
    for (const auto& page : pages)
        m_filteredOut.Add(wxString::Format(
            "page lines of page %d (%zu line(s) from %s, line %d of %s): %zu of "
            "their %zu byte(s)",
            page.first, page.second.lines, page.second.first->key, page.second.first->line,
            wxFileName(page.second.first->file).GetFullName(), page.second.bytes, page.second.of));
    // A byte written in part: the named bits replace the ECU's, the others stay as the ECU holds them. A
    // value over the named bits alone (a field's alias) is written as much as the name.
    for (const auto& part : m_filterPartBytes)
    {
        wxArrayString mine, others;
        for (const auto& entry : symbols)
        {
            const Symbol* symbol = entry.second;
            if (!symbol || symbol->m_pageNo != part.first.first || symbol->m_offset < 0 ||
                !symbol->m_expr.empty() || symbol->m_offset > part.first.second ||
                symbol->m_offset + std::max(1L, symbol->pageBytes()) <= part.first.second)
                continue;
            const auto bits = configshapes::valueBits(*symbol);
            const auto here = bits.find(part.first);
            const unsigned char held = here == bits.end() ? 0 : here->second;
            if (held == 0)
                continue;
            (keep.count(entry.first) != 0 || (held & ~part.second) == 0 ? mine : others).Add(entry.first);
        }
        mine.Sort();
        others.Sort();
        const auto listed = [](const wxArrayString& list) {
            wxString text;
            for (const wxString& name : list)
                text += (text.empty() ? "" : ", ") + name;
            return text;
        };
        m_filteredOut.Add(wxString::Format("page %d byte %d (%s): only its bits %02X are written, the ECU "
                                           "keeps its other bits",
                                           part.first.first, part.first.second, listed(mine), part.second) +
                          (others.empty() ? wxString() : " (" + listed(others) + ")"));
    }
    // A name the file gives by any line names something, whoever's name that line bears.
    for (const wxString& name : names)
    {
        bool placedName = false;
        if (const auto own = chosen.find(name); own != chosen.end())
            for (const auto& page : own->second)
                for (const auto& byte : page.second)
                    placedName = placedName || given.count({page.first, byte.first}) != 0;
        if (name.empty() || (m_config->getTable(name) == nullptr && !m_config->getScalar(name, value) &&
                             !placedName && pageLineKeys.count(name) == 0))
            missing.Add(name);
    }
}

FirmwareConfigDifferences* FirmwareConfigCreator::compare()
{
    return m_compareData.compare(*m_config);
}

FirmwareConfigDifferences* FirmwareConfigCreator::compareConfig(STDataModelBase* image)
{
    MTConfigData* description = getDescription();
    SymbolArray scalars;
    for (const auto& entry : m_loader->m_headerSymbols)
        if (entry.second != nullptr && entry.second->m_expr.empty() && entry.second->m_bitLo == -1 &&
            entry.second->m_order == 0)
            scalars.push_back(entry.second);
    std::sort(scalars.begin(), scalars.end(), [](const Symbol* a, const Symbol* b) {
        if (a->m_pageNo != b->m_pageNo)
            return a->m_pageNo < b->m_pageNo;
        return a->m_offset != b->m_offset ? a->m_offset < b->m_offset : a->getName() < b->getName();
    });
    // The image goes through the configuration text, so that it is compared in the same form as the
    // uploaded file: the names, the table rows and the lambda conversion of the writer.
    const wxString path = wxFileName::CreateTempFileName("quorverify");
    bool written = false;
    if (!path.empty())
    {
        STDataIOQuorCfg writer(image);
        written = writer.saveTo("#Verify: ECU", scalars, &description->m_symbolMgr, path,
                                description->isRawLambdaUsed());
    }
    if (written)
    {
        FirmwareConfigParser parser(&m_compareData);
        if (parser.parse(path, true) != 0)
            written = false;
    }
    if (!path.empty())
    {
        QuietWxLog quiet;
        wxRemoveFile(path);
    }
    m_compareData.m_fileName = "ECU";
    FirmwareConfigDifferences* differences = compare();
    if (!written)
        differences->m_differentTables.Add("the ECU's pages could not be read for the comparison");
    return differences;
}

FirmwareInfo FirmwareConfigCreator::getCfgFwInfo() const
{
    return m_loader->m_cfgFwInfo;
}

void FirmwareConfigCreator::setRawData(const Symbol& symbol, unsigned char value, int page, int offset)
{
    unsigned char stored = value;
    if (symbol.getName() == "l")
        stored = static_cast<unsigned char>(static_cast<int>(65535.0 / (200 + value) - 73 + 0.55) & 0xFF);
    m_model.setRawData(stored, page, offset, 1);
}

void FirmwareConfigCreator::clear()
{
    for (auto& entry : m_modelSymbols)
        delete entry.second;
    m_modelSymbols.clear();
    m_config->clear();
    // A header kept from the last job would let a file without one pass as identified.
    m_config->m_header.clear();
    m_compareData.clear();
    m_compareData.m_header.clear();
    m_model.clear();
    m_symbolDifferences.clear();
    m_tableLines.Clear();
    m_resultHtml.clear();
    m_defaultConfigLoaded = false;
    m_defaultsWritten.Clear();
    m_calibrationGuard = CALIBRATIONS_OF_THIS_ECU;
    m_keptCalibrations.clear();
    m_notGiven.clear();
    m_filteredOut.Clear();
    m_filterPartBytes.clear();
    m_filterTableBytes.clear();
    m_filtered = false;
    m_filterKeys.clear();
    m_refusals.Clear();
    m_findings.Clear();
    m_validationErrors = 0;
    m_validationWarnings = 0;
}
