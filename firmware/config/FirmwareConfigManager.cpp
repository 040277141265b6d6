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
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

#include <wx/filename.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

wxDEFINE_EVENT(QUOR_FIRMWARE_CONFIG_UPLOADED, wxThreadEvent);
wxDEFINE_EVENT(FCM_CONFIG_SENT, wxThreadEvent);
wxDEFINE_EVENT(FCM_CONFIG_BURNT, wxThreadEvent);
wxDEFINE_EVENT(FCM_UPLOAD_STAGE, wxThreadEvent);
wxDEFINE_EVENT(FCM_VERIFY_CONFIG_SUCCESFULL, wxThreadEvent);
wxDEFINE_EVENT(FCM_VERIFY_CONFIG_FAILED, wxThreadEvent);

namespace {

/// The words with their first letter upper case, the rest as they are (a file's name kept).
wxString capitalised(wxString text)
{
    if (!text.empty())
        text[0] = wxToupper(text[0]);
    return text;
}
enum PacketType
{
    VEZA_ACK = 1,
    VEZA_GET_TABLEDATA = 5,
    VEZA_GET_CONFIG_1 = 13,
    VEZA_GET_CONFIG_2 = 14,
    VEZA_LOG_MARKER = 146
};
constexpr unsigned char RefreshStart = 2;
constexpr unsigned char RefreshStop = 3;
/// How often the link and the stage's progress are looked at while an operation runs.
constexpr int WatchTickMs = 250;

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

int FirmwareConfigManager::s_defaultStageTimeoutMs = FirmwareConfigManager::DefaultStageTimeoutMs;

void FirmwareConfigManager::setDefaultStageTimeout(int ms)
{
    s_defaultStageTimeoutMs = ms > 0 ? ms : DefaultStageTimeoutMs;
}

FirmwareConfigManager::FirmwareConfigManager(QuorDeviceControllerBase* controller,
                                             STDataModelBase* deviceModel)
    : m_creator(nullptr), m_deviceController(controller), m_deviceModel(deviceModel),
      m_stageTimeoutMs(s_defaultStageTimeoutMs)
{
    m_deviceInfo.m_deviceKind = -1;
    m_deviceInfo.m_ecuMode = -1;
    m_creator = new FirmwareConfigCreator(&m_deviceInfo.m_firmwareInfo);
    m_watch.SetOwner(this);
    Bind(wxEVT_TIMER, &FirmwareConfigManager::onWatch, this, m_watch.GetId());
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &FirmwareConfigManager::onDeviceControllerEvent, this);
    Bind(wxEVT_COMMUNICATION, &FirmwareConfigManager::onCommunicationEvent, this);
}

FirmwareConfigManager::~FirmwareConfigManager()
{
    m_watch.Stop();
    disconnectEventHandlers();
    delete m_creator;
    delete m_differences;
}

// --- set-up -------------------------------------------------------------------------------------------

int FirmwareConfigManager::init(int currentConfigType, int uploadConfigType)
{
    reset();
    if (m_deviceController)
        m_deviceInfo = m_deviceController->getDeviceInfo();
    if (!isEnabled())
        return INIT_DEVICE_NOT_USABLE;
    if (!isHeaderFileExist() && !isDescriptionLoaded())
        return INIT_HEADER_MISSING;
    if (m_deviceInfo.m_firmwareInfo.getDevice() == ECUInfo::DEVICE_K7 &&
        (uploadConfigType == CONFIG_A || uploadConfigType == CONFIG_B) &&
        currentConfigType == CONFIG_UNDETERMINED)
    {
        // Nothing could say which table to store into: the upload would store nothing.
        Logger::logf(LOG_MESSAGE, "Invalid currentConfigType! - %d", currentConfigType);
        return INIT_TABLE_UNDETERMINED;
    }
    m_currentConfigType = currentConfigType;
    m_uploadConfigType = uploadConfigType;
    return INIT_READY;
}

void FirmwareConfigManager::reset()
{
    m_currentConfigType = CONFIG_UNDETERMINED;
    m_uploadConfigType = CONFIG_BOTH;
    m_mode = MODE_IDLE;
    m_configFiles.Clear();
    m_creator->clear();
    m_uploadData.clear();
    m_definedData.clear();
    m_outsideBytes.Clear();
    m_notGivenBytes.clear();
    m_unheldBytes.clear();
    m_firstPassWrites = 0;
    m_firstPassEepromWrites = 0;
    m_firstPassUnheldWrites = 0;
    m_secondPassWrites = 0;
    m_passWrites = OperationWrites();
    m_firstPass = OperationWrites();
    m_withdrawn = OperationWrites();
    m_unanswered = OperationWrites();
    m_writesLeft = 0;
    m_storePauseMs = 0;
    m_linkEnded = false;
    m_differingValues.Clear();
    m_expectedAckCount = 0;
    m_ackCount = 0;
    m_uploadRequestCount = 0;
    m_storesSent = false;
    m_configByteCount = 0;
    m_retried = false;
    delete m_differences;
    m_differences = nullptr;
    m_verifyResult = false;
    m_applyFilterHtmlLog.clear();
    m_filterLinesNamingNothing.Clear();
    m_filterFileName.clear();
    m_filteredFileName.clear();
    m_readBackPending = false;
    m_readBackStarted = false;
    m_failureReason.clear();
    m_refusal.clear();
    m_mismatchLines.Clear();
    m_msq.reset();
    m_msqApplied = STDataIOMSQReader::Applied();
    disconnectEventHandlers();
}

bool FirmwareConfigManager::isEnabled() const
{
    return m_deviceController && m_deviceController->isConnected() &&
           (m_deviceController->isK7() || m_deviceController->isZelta());
}

bool FirmwareConfigManager::isHeaderFileExist() const
{
    return !m_deviceInfo.m_firmwareInfo.getHeaderFile().empty();
}

bool FirmwareConfigManager::isDescriptionLoaded() const
{
    const MTConfigData* description = MTConfigHelper::getMTConfigData();
    return description && description->m_valid &&
           description->m_iniVersion == m_deviceInfo.m_firmwareInfo.getFirmwareVersionText();
}

int FirmwareConfigManager::getUploadRequestCount() const
{
    if (m_deviceInfo.m_firmwareInfo.getDevice() != ECUInfo::DEVICE_K7)
        return 1;
    if (m_uploadConfigType == CONFIG_BOTH)
        return 2;
    return m_currentConfigType != CONFIG_UNDETERMINED ? 1 : 0;
}

wxString FirmwareConfigManager::getStoredTables() const
{
    if (m_deviceInfo.m_firmwareInfo.getDevice() != ECUInfo::DEVICE_K7 || !m_storesSent ||
        getUploadRequestCount() == 0)
        return wxString();
    if (m_uploadConfigType == CONFIG_BOTH)
        return "table A and table B";
    return m_uploadConfigType == CONFIG_A ? "table A" : "table B";
}

wxString FirmwareConfigManager::getUploadStageText() const
{
    if (m_readBackStarted)
        return "Reading the ECU's pages back to compare them with the file...";
    if (m_readBackPending)
        return "Waiting for the ECU to take what was sent, then reading its pages back to compare them with "
               "the file...";
    const bool k7 = m_deviceInfo.m_firmwareInfo.getDevice() == ECUInfo::DEVICE_K7;
    const wxString tables = m_uploadConfigType == CONFIG_BOTH ? "table A and table B"
                            : m_uploadConfigType == CONFIG_A  ? "table A"
                                                              : "table B";
    // The stores go out behind the writes; the pass stores nothing when it writes page 30 alone.
    const bool stores = passStores() && (!k7 || getUploadRequestCount() > 0);
    const wxString after = !stores ? wxString()
                           : k7    ? ", then storing them as " + tables
                                   : ", then burning them";
    if (m_uploadData.empty())
        return !stores ? wxString("Nothing to write: reading the ECU's pages back to compare them with the "
                                  "file...")
               : k7 ? "Nothing to write: the ECU holds the file's values; storing them as " + tables + "..."
                    : wxString("Nothing to write: the ECU holds the file's values; burning them...");
    if (m_retried)
        return wxString::Format("Writing again the %zu value byte(s) the read-back found otherwise than the "
                                "file",
                                m_uploadData.size()) +
               after + "...";
    return wxString::Format("Writing %zu value byte(s) to the ECU", m_uploadData.size()) + after + "...";
}

bool FirmwareConfigManager::passStores() const
{
    // A store (or a burn) puts the ECU's whole RAM into its flash, the user's other unburnt writes with it:
    // it goes out with a pass that writes into the RAM. Page 30's bytes go to the EEPROM, which keeps them,
    // so a pass of them alone has nothing to store. A pass that writes nothing still stores the file's
    // tables as the ECU holds them, and an upload into the table the ECU does not run is stored to fill that
    // table. An upload that writes nothing and leaves out what the file gives (a value the ECU cannot take,
    // aliases that disagree, another firmware's lines) is refused, and ends as failed: it stores nothing, so
    // the user's earlier unburnt writes are not burnt for it.
    if (m_uploadData.empty())
        return getLeftOutItems().empty();
    if (m_deviceInfo.m_firmwareInfo.getDevice() == ECUInfo::DEVICE_K7 && m_uploadConfigType != CONFIG_BOTH &&
        m_uploadConfigType != m_currentConfigType)
        return true;
    return std::any_of(m_uploadData.begin(), m_uploadData.end(), [](const ConfigDataPos& position) {
        return position.pageNo != VEZADescriptor::VEZA_TABLE_CONFIG_EEPROM;
    });
}

bool FirmwareConfigManager::isConfigRefused() const
{
    return !m_refusal.empty() || m_creator->isRefused();
}

wxString FirmwareConfigManager::getRefusalReason() const
{
    wxString text = m_refusal;
    for (const wxString& line : m_creator->getRefusals())
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

wxString FirmwareConfigManager::getRuleQuestion() const
{
    const int broken = m_creator->getValidationErrorCount();
    if (broken <= 0)
        return wxString();
    wxString text = wxString::Format("The configuration breaks %d rule(s) of the rules file:\n", broken);
    for (const wxString& line : m_creator->getFindings())
        text += "  " + line + "\n";
    return text + "\nUpload it anyway?";
}

// --- building -----------------------------------------------------------------------------------------

void FirmwareConfigManager::createUploadConfig(const wxString& file)
{
    createUploadConfig(wxArrayString(1, &file));
}

void FirmwareConfigManager::createUploadConfig(const wxArrayString& files)
{
    m_configFiles = files;
    if (!files.empty() && wxFileName(files[0]).GetExt().Lower() == "msq")
    {
        if (files.size() > 1)
            m_refusal = "an MSQ file is uploaded on its own, not with other files";
        else
            m_configCreated = readMsq(files[0]);
        return;
    }
    m_configCreated = m_creator->createUploadConfig(m_configFiles);
}

MTConfigData* FirmwareConfigManager::namingDescription() const
{
    if (!m_msq)
        return m_creator->getDescription();
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    return description && description->m_valid ? description : nullptr;
}

bool FirmwareConfigManager::readMsq(const wxString& file)
{
    m_msq = std::make_unique<STDataIOMSQReader>();
    if (!m_msq->read(file))
    {
        m_refusal = m_msq->getError();
        return false;
    }
    MTConfigData* description = namingDescription();
    if (!description || !m_deviceModel)
    {
        m_refusal = "an MSQ file names no firmware, and no description of the ECU's firmware is loaded";
        return false;
    }
    if (description->m_iniVersion != m_deviceInfo.m_firmwareInfo.getFirmwareVersionText())
    {
        // The names are read with the description the program holds; one of another firmware would lay
        // them out otherwise than the ECU does.
        m_refusal = "the description loaded is of firmware " + description->m_iniVersion + ", the ECU runs " +
                    m_deviceInfo.m_firmwareInfo.getFirmwareVersionText();
        return false;
    }
    buildMsqImage();
    return m_msqApplied.notApplied == 0;
}

void FirmwareConfigManager::buildMsqImage()
{
    STDataModelSerial& image = m_creator->m_model;
    image.clear();
    m_deviceModel->copyTo(&image);
    m_msqApplied = m_msq->applyTo(namingDescription()->getSymbolMgr(), image);
}

bool FirmwareConfigManager::parseConfigFilterFile(const wxString& path, StringSet& keys,
                                                  std::vector<ConfigFilterFile::Line>* lines)
{
    ConfigReadErrors errors;
    if (!ConfigFilterFile::read(path, keys, errors, lines))
    {
        m_refusal = errors.toString();
        Logger::log(LOG_ERROR, "filter file refused: " + m_refusal);
        return false;
    }
    Logger::logf(LOG_MESSAGE, "Found %d keys!", static_cast<int>(keys.size()));
    return true;
}

int FirmwareConfigManager::applyFilter(const wxString& configFile, const wxString& filterFile)
{
    m_configFiles.Add(configFile);
    m_filterFileName = wxFileName(filterFile).GetFullName();
    m_filteredFileName = wxFileName(configFile).GetFullName();
    m_filterLinesNamingNothing.Clear();
    const bool parsed = m_creator->parseConfigFromFiles(m_configFiles);
    StringSet keys;
    std::vector<ConfigFilterFile::Line> lines;
    const bool readable = parseConfigFilterFile(filterFile, keys, &lines);
    if (!parsed || !readable)
    {
        // An unreadable file must not pass for a filter that keeps nothing, nor a broken configuration
        // for an empty one: either way the upload is refused.
        m_applyFilterHtmlLog = "Filtered upload refused!<br>";
        for (const wxString& line : wxSplit(getRefusalReason(), '\n'))
            m_applyFilterHtmlLog += "&nbsp;&nbsp;&nbsp;&nbsp;" + line + "<br>";
        return FILTER_REFUSED;
    }
    wxArrayString missing;
    m_creator->applyFilter(keys, missing, m_deviceModel);
    m_creator->safetyConfigSetup();
    // Each line that names nothing is told by its number, as the user wrote it: a key the file lacks, a
    // line of no name ("="), a comment. They reached the log alone, and the question named none of them.
    StringSet absent;
    for (const wxString& key : missing)
        absent.insert(key);
    for (const ConfigFilterFile::Line& line : lines)
        if (line.comment || absent.count(line.key) != 0)
            m_filterLinesNamingNothing.Add(
                wxString::Format("line %d: \"%s\"", line.number, configKeyText(line.text)) +
                (line.comment       ? wxString(" (a comment)")
                 : line.key.empty() ? wxString(" (no name before its \"=\")")
                                    : wxString()));
    if (missing.empty() && !keys.empty())
        return FILTER_OK;
    // A filter of no key (an empty file, comments alone) keeps nothing of the file, as one whose every
    // key the file lacks does: the configurations are not identical for it.
    if (missing.size() == keys.size())
    {
        m_applyFilterHtmlLog = "All filter keys missing!<br>";
        for (const wxString& line : m_filterLinesNamingNothing)
            m_applyFilterHtmlLog += "&nbsp;&nbsp;&nbsp;&nbsp;" + line + "<br>";
        return FILTER_ALL_KEYS_MISSING;
    }
    m_applyFilterHtmlLog = "Missing filter keys found!<br>";
    for (const wxString& key : missing)
        m_applyFilterHtmlLog += "&nbsp;&nbsp;&nbsp;&nbsp;" + configKeyText(key) + "<br>";
    return FILTER_SOME_KEYS_MISSING;
}

namespace {
/// Every line of a list in a box: a filter file may hold thousands, and the box scrolls them.
wxString listedLines(const wxArrayString& lines)
{
    wxString text;
    for (const wxString& line : lines)
        text += "    " + line + "\n";
    return text;
}
} // namespace

wxString FirmwareConfigManager::filterLinesText() const
{
    if (m_filterLinesNamingNothing.empty())
        return wxString();
    return "Lines of the filter " + m_filterFileName + " that name nothing " + m_filteredFileName +
           " gives:\n" + listedLines(m_filterLinesNamingNothing) + "\n";
}

wxString FirmwareConfigManager::getFilterKeepsTheEcusText() const
{
    return "The ECU already holds what the filter " + m_filterFileName + " keeps of " + m_filteredFileName +
           ".\nNothing was sent to the ECU.\n\n" + filterLinesText();
}

wxString FirmwareConfigManager::getFilterKeepsNothingText() const
{
    const bool noKey = std::none_of(m_filterLinesNamingNothing.begin(), m_filterLinesNamingNothing.end(),
                                    [](const wxString& line) { return !line.EndsWith(" (a comment)"); });
    wxString text = noKey ? "The filter " + m_filterFileName +
                                " names no value, table or page line: it keeps "
                                "nothing of " +
                                m_filteredFileName + ".\n"
                          : "All filter keys missing! The filter " + m_filterFileName + " keeps nothing of " +
                                m_filteredFileName + ".\n";
    text += "Nothing was sent to the ECU.\n\n";
    return text + filterLinesText();
}

const VEZADescriptor* FirmwareConfigManager::ecuLayout() const
{
    MTConfigData* description = namingDescription();
    return description ? FirmwareConfigLoader::pageLayout(*description) : nullptr;
}

std::set<std::pair<int, int>> FirmwareConfigManager::ecuValueBytes() const
{
    MTConfigData* description = namingDescription();
    if (!description || !m_deviceModel)
        return std::set<std::pair<int, int>>();
    return FirmwareConfigLoader::valueBytes(*description, *m_deviceModel);
}

void FirmwareConfigManager::createUploadData()
{
    m_uploadData.clear();
    m_definedData.clear();
    m_configByteCount = 0;
    const bool differencesOnly =
        m_uploadConfigType == CONFIG_BOTH || m_uploadConfigType == m_currentConfigType;
    m_outsideBytes.Clear();
    STDataModelSerial& model = m_creator->m_model;
    const VEZADescriptor* layout = ecuLayout();
    for (int page = 0; page < model.getPageCount(); ++page)
    {
        if (!model.isPageValid(page) || !model.isPageDirty(page))
            continue;
        const int size = FirmwareConfigLoader::ecuPageSize(layout, model, page);
        for (int offset = 0; offset < model.getPageSize(page); ++offset)
        {
            if (!model.isDataDirty(page, offset))
                continue;
            if (offset >= size)
            {
                m_outsideBytes.Add(wxString::Format("page %d byte %d", page, offset));
                continue;
            }
            ++m_configByteCount;
            m_definedData.emplace_back(page, offset);
            const unsigned char device = m_deviceModel ? m_deviceModel->getRawData(page, offset) : 0;
            if (!differencesOnly || !m_deviceModel || model.getRawData(page, offset) != device)
                m_uploadData.emplace_back(page, offset);
        }
    }
    m_expectedAckCount = static_cast<int>(m_uploadData.size());
    mapNotGivenBytes();
    // Page lines may give bytes where the description lays out no value: they are carried as given, and
    // told apart from the values.
    m_unheldBytes.clear();
    if (!m_msq)
    {
        // A byte of a page line is a value's when the description lays a value there or the firmware's
        // header names one there.
        std::set<std::pair<int, int>> held = ecuValueBytes();
        for (const auto& entry : m_creator->getLoader()->m_headerSymbols)
        {
            const Symbol* symbol = entry.second;
            if (!symbol || symbol->m_offset < 0)
                continue;
            const long size = symbol->m_order == 0 ? std::max(1, symbol->elementSize()) : symbol->pageBytes();
            for (long i = 0; i < size; ++i)
                held.emplace(symbol->m_pageNo, symbol->m_offset + static_cast<int>(i));
        }
        std::set<std::pair<int, int>> defined;
        for (const ConfigDataPos& pos : m_definedData)
            defined.emplace(pos.pageNo, pos.pageOffset);
        for (const auto& page : m_creator->m_config->getPageBytes())
            for (const auto& byte : page.second)
            {
                const std::pair<int, int> at(page.first, byte.first);
                if (defined.count(at) != 0 && held.count(at) == 0)
                    m_unheldBytes.insert(at);
            }
    }
    Logger::logf(LOG_MESSAGE, "Config File Byte Count: %d", m_configByteCount);
    Logger::logf(LOG_MESSAGE, "Upload Byte Count: %d", static_cast<int>(m_uploadData.size()));
}

namespace {
/// Where a value no file gave lies: a scalar by the firmware header, a table as the loader fitted it or by
/// the description.
const Symbol* notGivenSymbol(const FirmwareConfigCreator::NotGiven& value,
                             const FirmwareConfigCreator& creator, MTConfigData* description)
{
    if (!value.table)
    {
        const SymbolTable& header = creator.getLoader()->m_headerSymbols;
        const auto it = header.find(value.name);
        return it == header.end() ? nullptr : it->second;
    }
    const SymbolTable& fitted = creator.m_config->m_convertedSymbols;
    const auto it = fitted.find(value.name);
    if (it != fitted.end() && it->second)
        return it->second;
    return description ? description->getSymbol(value.name) : nullptr;
}

/// The description's value over the bytes of `symbol`, as the program's windows show it (by its scale,
/// translation, digits and units): the same name or another one laid on the same bytes; null when the
/// description lays no byte value there.
const Symbol* shownSymbolAt(int page, int offset, const wxString& name, bool table, long bytes,
                            MTConfigData* description)
{
    if (!description)
        return nullptr;
    const auto fits = [&](const Symbol* shown) {
        return shown && shown->m_pageNo == page && shown->m_offset == offset && shown->m_expr.empty() &&
               shown->m_bitLo == -1 && (shown->m_order != 0) == table && shown->elementSize() == 1 &&
               (!table || shown->pageBytes() == bytes);
    };
    if (const Symbol* same = description->getSymbol(name); fits(same))
        return same;
    // Of several names over the bytes the first by name, so that the words do not follow the hash order.
    const Symbol* found = nullptr;
    for (const auto& entry : description->getSymbolTable())
        if (fits(entry.second) && (!found || entry.second->getName() < found->getName()))
            found = entry.second;
    return found;
}

const Symbol* shownSymbol(const Symbol& symbol, bool table, MTConfigData* description)
{
    return shownSymbolAt(symbol.m_pageNo, symbol.m_offset, symbol.getName(), table, symbol.pageBytes(),
                         description);
}

/// A byte as the windows show the value `shown` over it, by its scale, translation and digits ("4.0" for
/// primePulse's byte 40); the byte itself where no value of the description is shown there.
wxString shownByte(const Symbol* shown, int raw)
{
    return shown ? wxString::FromCDouble(shown->rawToValue(raw), shown->m_digits)
                 : wxString::Format("%d", raw);
}

/// The units of `shown` after a blank, as its windows write them; empty when it has none.
wxString shownUnits(const Symbol* shown)
{
    return shown && !shown->m_units.empty() ? " " + shown->m_units : wxString();
}
} // namespace

void FirmwareConfigManager::mapNotGivenBytes()
{
    m_notGivenBytes.clear();
    if (m_msq)
        return;
    MTConfigData* description = namingDescription();
    for (const FirmwareConfigCreator::NotGiven& value : m_creator->getNotGiven())
    {
        const Symbol* symbol = notGivenSymbol(value, *m_creator, description);
        if (!symbol || symbol->m_offset < 0)
            continue;
        const long bytes = value.table ? symbol->pageBytes() : 1;
        const long cells = value.table ? long(symbol->m_shape[0]) * symbol->m_shape[1] : 1;
        const long perCell = cells > 0 && bytes >= cells ? bytes / cells : 1;
        for (long i = long(value.firstCell) * perCell; i < bytes; ++i)
            m_notGivenBytes.emplace(std::make_pair(symbol->m_pageNo, symbol->m_offset + static_cast<int>(i)),
                                    value.from);
    }
}

wxArrayString FirmwareConfigManager::getNotGivenWrites() const
{
    wxArrayString lines;
    if (m_notGivenBytes.empty())
        return lines;
    std::set<std::pair<int, int>> written;
    for (const ConfigDataPos& pos : m_uploadData)
        written.emplace(pos.pageNo, pos.pageOffset);
    MTConfigData* description = namingDescription();
    for (const FirmwareConfigCreator::NotGiven& value : m_creator->getNotGiven())
    {
        const Symbol* symbol = notGivenSymbol(value, *m_creator, description);
        if (!symbol || symbol->m_offset < 0)
            continue;
        const long size = value.table ? symbol->pageBytes() : 1;
        // Told as the windows show the value, not as its raw bytes: "primePulse: 4.0 ms", not "40".
        const Symbol* shown = shownSymbol(*symbol, value.table, description);
        wxString cells;
        bool writes = false;
        for (long i = 0; i < size; ++i)
        {
            const std::pair<int, int> at(symbol->m_pageNo, symbol->m_offset + static_cast<int>(i));
            const auto given = m_notGivenBytes.find(at);
            if (given == m_notGivenBytes.end() || given->second != value.from)
                continue;
            writes = writes || written.count(at) != 0;
            const int raw = m_creator->m_model.getRawData(at.first, at.second);
            cells += (cells.empty() ? "" : " ") + shownByte(shown, raw);
        }
        cells += shownUnits(shown);
        if (writes)
            lines.Add(value.name + ": " + value.from + "'s " + cells);
    }
    return lines;
}

bool FirmwareConfigManager::createUploadConfigData()
{
    m_uploadData.clear();
    m_expectedAckCount = 0;
    m_loadCmd.reset();
    if (m_msq && !isConfigRefused())
        buildMsqImage();
    else if (isConfigRefused() || !m_creator->updateModel())
    {
        Logger::log(LOG_ERROR, "upload data not built: " + getRefusalReason());
        return false;
    }
    createUploadData();
    m_uploadRequestCount = passStores() ? getUploadRequestCount() : 0;
    m_expectedAckCount += m_uploadRequestCount;
    setLoadCmd(m_currentConfigType, m_uploadConfigType);
    return !m_uploadData.empty();
}

void FirmwareConfigManager::setLoadCmd(int currentConfigType, int uploadConfigType)
{
    m_loadCmd.reset();
    if (currentConfigType == CONFIG_A && uploadConfigType == CONFIG_B)
        m_loadCmd = std::make_unique<StringCommand>("ManmcL0mbye", 0, true);
    else if (currentConfigType == CONFIG_B && uploadConfigType == CONFIG_A)
        m_loadCmd = std::make_unique<StringCommand>("ManmcL1mbye", 0, true);
}

// --- running ------------------------------------------------------------------------------------------

void FirmwareConfigManager::request(QuorCommand* command)
{
    if (m_deviceController)
        m_deviceController->request(std::unique_ptr<QuorCommand>(command));
    else
        delete command;
}

void FirmwareConfigManager::uploadConfigToECU()
{
    m_mode = MODE_UPLOAD;
    m_failureReason.clear();
    m_verifyResult = false;
    if (isConfigRefused())
    {
        fail("The configuration was refused: " + getRefusalReason());
        return;
    }
    const bool k7 = m_deviceInfo.m_firmwareInfo.getDevice() == ECUInfo::DEVICE_K7;
    if (k7 && (m_uploadConfigType < CONFIG_A || m_uploadConfigType > CONFIG_BOTH))
    {
        Logger::logf(LOG_MESSAGE, "Invalid uploadConfigType! - %d", m_uploadConfigType);
        fail(wxString::Format("Invalid upload table %d", m_uploadConfigType));
        return;
    }
    if (k7 && m_uploadConfigType != CONFIG_BOTH && m_currentConfigType == CONFIG_UNDETERMINED)
    {
        Logger::logf(LOG_MESSAGE, "Invalid currentConfigType! - %d", m_currentConfigType);
        fail("The active table of the ECU is not known: a single-table upload cannot be stored");
        return;
    }
    if (!m_deviceController || !m_deviceController->isConnected())
    {
        fail("The device is not connected");
        return;
    }
    m_ackCount = 0;
    m_firstPassWrites = static_cast<int>(m_uploadData.size());
    // A write to page 30 goes to the ECU's EEPROM, not its RAM: the box after the upload tells it apart.
    m_firstPassEepromWrites = static_cast<int>(
        std::count_if(m_uploadData.begin(), m_uploadData.end(), [](const ConfigDataPos& position) {
            return position.pageNo == VEZADescriptor::VEZA_TABLE_CONFIG_EEPROM;
        }));
    m_firstPassUnheldWrites = static_cast<int>(
        std::count_if(m_uploadData.begin(), m_uploadData.end(), [this](const ConfigDataPos& position) {
            return m_unheldBytes.count({position.pageNo, position.pageOffset}) != 0;
        }));
    m_secondPassWrites = 0;
    m_storesSent = false;
    m_differingValues.Clear();
    connectEventHandlers();
    startPass();
    // Nothing to write nor to store: the read-back follows at once.
    if (m_expectedAckCount == 0)
        sendEvent(FCM_CONFIG_BURNT);
}

void FirmwareConfigManager::startPass()
{
    m_passWrites = OperationWrites();
    m_withdrawn = OperationWrites();
    m_unanswered = OperationWrites();
    // A request an earlier operation left on the line when it ended, dropped by a link that went since, is
    // none of this pass's.
    if (m_deviceController)
        m_deviceController->takeUnansweredOperationWrites();
    m_storePauseMs = 0;
    sendConfigToECU();
    burnConfigToECU();
    // The link sends them one by one, each once the ECU answered the one before: the stage's limit runs
    // from the ECU's last answer, which the count of those still waiting tells.
    m_writesLeft = m_deviceController ? m_deviceController->queuedOperationWrites().total() : 0;
}

void FirmwareConfigManager::sendConfigToECU()
{
    for (const ConfigDataPos& pos : m_uploadData)
    {
        ++(pos.pageNo == VEZADescriptor::VEZA_TABLE_CONFIG_EEPROM ? m_passWrites.eeprom : m_passWrites.ram);
        // A link lost midway ends the upload: its writes wait for the user's choice, not for the ECU.
        auto* write =
            new WritePageCommand(static_cast<unsigned>(pos.pageNo), static_cast<unsigned>(pos.pageOffset),
                                 m_creator->m_model.getRawData(pos.pageNo, pos.pageOffset));
        write->dropOnLinkLoss = true;
        request(write);
    }
}

void FirmwareConfigManager::burnConfigToECU()
{
    if (!passStores())
        return;
    if (m_deviceInfo.m_firmwareInfo.getDevice() == ECUInfo::DEVICE_K7)
        requestAdvancedBurn();
    else
    {
        // A burn of writes the link cut would put into the flash what the user has not seen the ECU take.
        auto* burn = new BurnCommand();
        burn->dropOnLinkLoss = true;
        ++m_passWrites.stores;
        request(burn);
        m_storesSent = true;
        armWatch();
    }
}

void FirmwareConfigManager::requestAdvancedBurn()
{
    int e = 10 * static_cast<int>(m_uploadData.size());
    int f = 10 * m_configByteCount;
    if (e == 0)
        e = 10;
    if (f == 0)
        f = 10;
    struct Store
    {
        const char* text;
        int sleep;
    };
    std::vector<Store> stores;
    auto add = [&stores](const char* text, int sleep) { stores.push_back(Store{text, sleep}); };
    const int upload = m_uploadConfigType;
    const int current = m_currentConfigType;
    if (upload < CONFIG_A || upload > CONFIG_BOTH)
        Logger::logf(LOG_MESSAGE, "Invalid uploadConfigType! - %d", upload);
    else if (upload == CONFIG_BOTH)
    {
        if (current == CONFIG_B)
        {
            add("ManmcS1mbye", e);
            add("ManmcS0mbye", 0);
        }
        else
        {
            add("ManmcS0mbye", e);
            add("ManmcS1mbye", 0);
        }
    }
    else if (current == CONFIG_UNDETERMINED)
        Logger::logf(LOG_MESSAGE, "Invalid currentConfigType! - %d", current);
    else if (upload == CONFIG_A)
        add("ManmcS0mbye", current == CONFIG_A ? 0 : f);
    else
        add("ManmcS1mbye", current == CONFIG_B ? 0 : f);
    int pause = 0;
    for (const Store& store : stores)
    {
        // The ECU stores its whole RAM, and keeps it through a power-off: after a link cut mid-upload that
        // would keep bytes of an upload the user was told are in the RAM only. The store goes with the
        // writes.
        auto* command = new StringCommand(store.text, static_cast<unsigned>(store.sleep), true);
        command->dropOnLinkLoss = true;
        ++m_passWrites.stores;
        request(command);
        pause += store.sleep;
        m_storesSent = true;
    }
    // The ECU is silent while it stores: the stage may wait that much longer once the stores are on the line.
    m_storePauseMs = pause;
    armWatch(pause);
}

void FirmwareConfigManager::verifyConfig(bool connect)
{
    if (connect)
        connectEventHandlers();
    if (!m_connected)
    {
        fail("No operation is running to verify");
        return;
    }
    requestReadBack();
}

void FirmwareConfigManager::verifyConfigFromECU()
{
    m_mode = MODE_VERIFY_ONLY;
    m_failureReason.clear();
    if (isConfigRefused())
    {
        fail("The configuration was refused: " + getRefusalReason());
        return;
    }
    if (!m_deviceController || !m_deviceController->isConnected())
    {
        fail("The device is not connected");
        return;
    }
    connectEventHandlers();
    requestReadBack();
}

void FirmwareConfigManager::requestReadBack()
{
    m_readBackPending = true;
    m_readBackStarted = false;
    request(new ReadAllPageCommand());
    armWatch();
}

void FirmwareConfigManager::requestLoadCommand()
{
    if (!m_loadCmd)
        return;
    if (!m_deviceController || !m_deviceController->isConnected())
    {
        m_loadCmd.reset();
        return;
    }
    request(m_loadCmd.release());
    request(new ReadAllPageCommand());
}

void FirmwareConfigManager::connectEventHandlers()
{
    if (m_connected || !m_deviceController)
        return;
    m_deviceController->Bind(wxEVT_INPUT, &FirmwareConfigManager::onVEZA, this);
    m_connected = true;
    armWatch();
}

void FirmwareConfigManager::disconnectEventHandlers()
{
    stopWatch();
    if (!m_connected || !m_deviceController)
        return;
    m_deviceController->Unbind(wxEVT_INPUT, &FirmwareConfigManager::onVEZA, this);
    m_connected = false;
}

void FirmwareConfigManager::onVEZA(InputEvent& event)
{
    const VEZAPacket packet = event.GetPacket();
    switch (packet.getType())
    {
    case VEZA_GET_TABLEDATA:
    case VEZA_GET_CONFIG_1:
    case VEZA_GET_CONFIG_2:
        if (m_readBackPending)
            armWatch();
        event.Skip();
        return;
    case VEZA_ACK:
        armWatch();
        processConfigUpload(packet);
        return;
    case VEZA_LOG_MARKER:
        event.Skip();
        if (packet.size() < 1 || !m_readBackPending)
            return;
        if (packet.data()[0] == RefreshStart)
        {
            // A read that begins after the request covers the pages as they are now.
            m_readBackStarted = true;
            armWatch();
            if (m_mode == MODE_UPLOAD)
                sendEvent(FCM_UPLOAD_STAGE);
        }
        else if (packet.data()[0] == RefreshStop)
        {
            if (!m_readBackStarted)
            {
                Logger::log(LOG_MESSAGE,
                            "FirmwareConfigManager: end of a read begun before the read-back ignored");
                return;
            }
            if (!m_deviceController || !m_deviceController->isConnected())
            {
                // The link's end gave the read up: the pages it left are no read-back to compare (an
                // upload's or a verify's), nor grounds for writing again.
                fail("The connection to the device was lost", true);
                return;
            }
            m_readBackPending = false;
            m_readBackStarted = false;
            if (m_mode == MODE_VERIFY_ONLY)
            {
                disconnectEventHandlers();
                compareConfigs();
                sendEvent(m_verifyResult ? FCM_VERIFY_CONFIG_SUCCESFULL : FCM_VERIFY_CONFIG_FAILED);
            }
            else
                verifyUploadedData();
        }
        return;
    default:
        // Realtime and everything else stop here while the upload runs.
        return;
    }
}

void FirmwareConfigManager::processConfigUpload(const VEZAPacket& packet)
{
    (void)packet;
    ++m_ackCount;
    if (m_uploadRequestCount > 0)
    {
        if (m_ackCount == m_expectedAckCount - m_uploadRequestCount)
            sendEvent(FCM_CONFIG_SENT);
        if (m_ackCount == m_expectedAckCount)
            sendEvent(FCM_CONFIG_BURNT);
    }
    else if (m_ackCount == m_expectedAckCount)
        sendEvent(FCM_CONFIG_BURNT);
}

ConfigDataPosArray FirmwareConfigManager::compareDefinedData()
{
    // Every byte the file defines is compared, not only those written: a byte written as equal that the
    // ECU holds otherwise now, or one the ECU changed meanwhile, is a difference all the same.
    ConfigDataPosArray mismatched;
    m_differingValues.Clear();
    MTConfigData* description = namingDescription();
    for (const ConfigDataPos& pos : m_definedData)
    {
        const unsigned char uploaded = m_creator->m_model.getRawData(pos.pageNo, pos.pageOffset);
        const unsigned char device =
            m_deviceModel ? m_deviceModel->getRawData(pos.pageNo, pos.pageOffset) : 0;
        if (uploaded == device)
            continue;
        mismatched.push_back(pos);
        const wxString line =
            wxString::Format("pageNo: %d, pageOffset: %d, uploadValue: %d, deviceValue: %d", pos.pageNo,
                             pos.pageOffset, static_cast<int>(uploaded), static_cast<int>(device));
        m_mismatchLines.Add(line);
        Logger::log(LOG_MESSAGE, line);
        const wxString name =
            description ? configPositionName(*description, m_deviceModel, pos.pageNo, pos.pageOffset)
                        : wxString::Format("page %d, offset %d", pos.pageNo, pos.pageOffset);
        // A value no line of the file gives is not called the file's.
        const auto notGiven = m_notGivenBytes.find({pos.pageNo, pos.pageOffset});
        const wxString whose =
            notGiven == m_notGivenBytes.end() ? wxString("the file") : notGiven->second + "'s";
        // A named one-byte value is told as the windows show it, on both sides: "primePulse: the default
        // config's 4.0, the ECU 5.5", not its bytes 40 and 55.
        const Symbol* shown = shownSymbolAt(pos.pageNo, pos.pageOffset, wxString(), false, 1, description);
        m_differingValues.Add(name + ": " + whose + " " + shownByte(shown, uploaded) + shownUnits(shown) +
                              ", the ECU " + shownByte(shown, device) + shownUnits(shown));
    }
    return mismatched;
}

void FirmwareConfigManager::verifyUploadedData()
{
    const ConfigDataPosArray mismatched = compareDefinedData();
    if (mismatched.empty())
    {
        // The bytes are in; the upload is only whole when the file had nothing the ECU could not take. A
        // name the ECU's firmware does not know gives none of its bytes: once the upload wrote and every
        // byte the file gives read back equal, the verify succeeded, and the box names those apart as not
        // uploaded. One that wrote nothing sent no store for such a file, and is not told as a success.
        m_verifyResult = getLeftOutItems().empty() || (m_firstPassWrites > 0 && leavesOutOnlyUnknownNames());
        disconnectEventHandlers();
        takeBackUnsent();
        sendEvent(m_verifyResult ? FCM_VERIFY_CONFIG_SUCCESFULL : FCM_VERIFY_CONFIG_FAILED);
        requestLoadCommand();
        return;
    }
    if (!m_retried)
    {
        m_retried = true;
        // Everything of the first pass was answered before its read-back ended: its counts are kept for the
        // words of an upload the second pass does not end.
        m_firstPass = m_passWrites;
        m_uploadData = mismatched;
        m_secondPassWrites = static_cast<int>(mismatched.size());
        m_configByteCount = static_cast<int>(m_uploadData.size());
        m_uploadRequestCount = passStores() ? getUploadRequestCount() : 0;
        m_expectedAckCount = static_cast<int>(m_uploadData.size()) + m_uploadRequestCount;
        m_ackCount = 0;
        sendEvent(FCM_UPLOAD_STAGE);
        startPass();
        return;
    }
    m_verifyResult = false;
    disconnectEventHandlers();
    takeBackUnsent();
    sendEvent(FCM_VERIFY_CONFIG_FAILED);
    requestLoadCommand();
}

wxArrayString FirmwareConfigManager::getLeftOutItems() const
{
    wxArrayString items;
    if (!m_outsideBytes.empty())
    {
        // Every byte is named: the summary asks before the write, and the upload's end tells it.
        wxString places;
        for (const wxString& place : m_outsideBytes)
            places += (places.empty() ? "" : ", ") + place;
        items.Add(wxString::Format("%u byte(s) outside the ECU's pages (%s)",
                                   static_cast<unsigned>(m_outsideBytes.size()), places));
    }
    if (m_msq)
    {
        for (size_t i = 0; i < m_msqApplied.notApplied && i < m_msqApplied.leftOut.size(); ++i)
            items.Add(m_msqApplied.leftOut[i]);
        return items;
    }
    // Page lines written for another firmware are bytes by another layout: none of them is placed.
    // Each line is told as the load told it, with its file and line, the words the upload's summary and the
    // offline box show; a name that neither the header nor the description knows and that no line of the
    // load told is told by its name, as the ECU's.
    const wxArrayString& told = m_creator->getLoader()->getLeftOut();
    for (const wxString& line : told)
        items.Add(line);
    for (const wxString& name : m_creator->m_symbolDifferences.m_extraScalars)
        if (std::none_of(told.begin(), told.end(), [&name](const wxString& line) {
                return line.StartsWith(configKeyText(name) + " (line ");
            }))
            items.Add(configKeyText(name) + ": the ECU has no value of that name");
    // A table the loader told by its line ("q[0] (line 9): ...") is not told again by its name, nor one whose
    // name the reader made of its row ("q[r]" is the table "q_r", "h[3]" the table "h3").
    for (const wxString& name : m_creator->m_symbolDifferences.m_extraTables)
    {
        std::vector<wxString> keys = {configKeyText(name) + "["};
        for (const char* axis : {"_r", "_k"})
            if (name.EndsWith(axis) && name.length() > 2)
                keys.push_back(configKeyText(name.Left(name.length() - 2)) + "[" + wxString(axis).Mid(1) +
                               "]");
        unsigned long row = 0;
        if ((name.StartsWith("h") || name.StartsWith("b")) && name.length() == 2 &&
            name.Mid(1).ToULong(&row, 16))
            keys.push_back(name.Left(1) + "[" + name.Mid(1) + "]");
        if (std::none_of(told.begin(), told.end(), [&keys](const wxString& line) {
                return std::any_of(keys.begin(), keys.end(),
                                   [&line](const wxString& key) { return line.StartsWith(key); });
            }))
            items.Add(configKeyText(name) + ": the ECU has no table of that name");
    }
    return items;
}

bool FirmwareConfigManager::leavesOutOnlyUnknownNames() const
{
    // The names neither the header nor the description knows (the extra values and tables) are such names
    // by what they are; of the load's lines, those it told so.
    if (!m_outsideBytes.empty() || m_msq)
        return false;
    const std::vector<FirmwareConfigLoader::LeftOutLine>& lines = m_creator->getLoader()->getLeftOutLines();
    return std::all_of(lines.begin(), lines.end(),
                       [](const FirmwareConfigLoader::LeftOutLine& line) { return line.unknownName; });
}

wxArrayString FirmwareConfigManager::keptCalibrationLines() const
{
    wxArrayString lines;
    if (m_msq)
        return lines;
    const SymbolTable& header = m_creator->getLoader()->m_headerSymbols;
    for (const auto& kept : m_creator->getKeptCalibrations())
    {
        auto it = header.find(kept.first);
        const Symbol* symbol = it == header.end() ? nullptr : it->second;
        if (!symbol || symbol->m_offset < 0 || !m_deviceModel)
        {
            lines.Add(wxString::Format("%s: the file %d", kept.first, kept.second));
            continue;
        }
        const int held = m_deviceModel->getRawData(symbol->m_pageNo, symbol->m_offset);
        const Symbol* shown = shownSymbol(*symbol, false, namingDescription());
        if (held != kept.second)
            lines.Add(kept.first + ": the file " + shownByte(shown, kept.second) + shownUnits(shown) +
                      ", the ECU " + shownByte(shown, held) + shownUnits(shown));
    }
    return lines;
}

wxString FirmwareConfigManager::filterWritesText() const
{
    if (!m_creator->isFiltered() || isConfigRefused() || !m_deviceModel)
        return wxString();
    // The file's bytes the upload writes; the values laid from elsewhere are named apart, by whom.
    std::set<std::pair<int, int>> written;
    for (const ConfigDataPos& pos : m_uploadData)
        if (m_notGivenBytes.count({pos.pageNo, pos.pageOffset}) == 0)
            written.emplace(pos.pageNo, pos.pageOffset);
    if (written.empty())
        return wxString();
    MTConfigData* description = namingDescription();
    const SymbolTable symbols = m_creator->firmwareSymbols();
    std::vector<wxString> keys;
    for (const wxString& key : m_creator->getFilterKeys())
        if (!key.empty())
            keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    const STDataModelSerial& file = m_creator->m_model;
    // A value of one or more bytes, or a bit field, as the symbol reads it from the model's bytes.
    const auto valueOf = [](const Symbol& symbol, const STDataModelBase& model) {
        std::vector<unsigned char> bytes(size_t(symbol.m_offset) + size_t(std::max(1, symbol.m_sizeOf)), 0);
        for (size_t at = size_t(symbol.m_offset); at < bytes.size(); ++at)
            bytes[at] = model.getRawData(symbol.m_pageNo, static_cast<int>(at));
        double value = 0;
        return symbol.readValue(bytes.data(), bytes.size(), value)
                   ? wxString::FromCDouble(value, symbol.m_digits) +
                         (symbol.m_units.empty() ? wxString() : " " + symbol.m_units)
                   : wxString("?");
    };
    const auto byteLine = [&](const wxString& name, const Symbol* shown, int page, int offset) {
        return name + ": the file " + shownByte(shown, file.getRawData(page, offset)) + shownUnits(shown) +
               ", the ECU " + shownByte(shown, m_deviceModel->getRawData(page, offset)) + shownUnits(shown);
    };
    std::set<std::pair<int, int>> told;
    wxArrayString lines;
    for (const wxString& key : keys)
    {
        const auto it = symbols.find(key);
        const Symbol* symbol = it == symbols.end() ? nullptr : it->second;
        if (!symbol || symbol->m_offset < 0 || !symbol->m_expr.empty())
            continue;
        const long size = symbol->m_bitLo >= 0 ? 1 : std::max(1L, symbol->pageBytes());
        std::vector<std::pair<int, int>> at;
        for (long i = 0; i < size; ++i)
        {
            const std::pair<int, int> byte(symbol->m_pageNo, symbol->m_offset + static_cast<int>(i));
            if (written.count(byte) != 0)
                at.push_back(byte);
        }
        if (at.empty())
            continue;
        // A bit field tells its byte whole where only its bits are written; a byte the filter chose whole by
        // another name is told by its place too, with every value over it.
        for (const auto& byte : at)
            if (symbol->m_bitLo < 0 || m_creator->getFilterPartBytes().count(byte) != 0)
                told.insert(byte);
        if (symbol->m_order == 0)
        {
            // A byte value as the windows show it; a wider one or a bit field as its symbol reads it.
            if (symbol->m_bitLo < 0 && symbol->elementSize() == 1)
                lines.Add(byteLine(key, shownSymbol(*symbol, false, description), at.front().first,
                                   at.front().second));
            else
                lines.Add(key + ": the file " + valueOf(*symbol, file) + ", the ECU " +
                          valueOf(*symbol, *m_deviceModel));
            continue;
        }
        const long cells = long(std::max(1, symbol->m_shape[0])) * std::max(1, symbol->m_shape[1]);
        const long perCell = std::max(1, symbol->elementSize());
        std::set<long> cellsWritten;
        for (const auto& byte : at)
            cellsWritten.insert((byte.second - symbol->m_offset) / perCell);
        lines.Add(wxString::Format("%s: %zu of its %ld cells", key, cellsWritten.size(), cells));
        const Symbol* shown = perCell == 1 ? shownSymbol(*symbol, true, description) : nullptr;
        for (const auto& byte : at)
            lines.Add("    " +
                      byteLine(description
                                   ? configPositionName(*description, m_deviceModel, byte.first, byte.second)
                                   : wxString::Format("page %d, offset %d", byte.first, byte.second),
                               shown, byte.first, byte.second));
    }
    // Bytes the filter names by another name than a value's (a page line by its key), by the value there.
    for (const auto& byte : written)
        if (told.count(byte) == 0)
            lines.Add(byteLine(description
                                   ? configPositionName(*description, m_deviceModel, byte.first, byte.second)
                                   : wxString::Format("page %d, offset %d", byte.first, byte.second),
                               shownSymbolAt(byte.first, byte.second, wxString(), false, 1, description),
                               byte.first, byte.second));
    wxString text = "The filter writes of " + m_filteredFileName + " (the file's values, the ECU's now):\n";
    for (const wxString& line : lines)
        text += "    " + line + "\n";
    return text + "\n";
}

void FirmwareConfigManager::compareConfigs()
{
    if (m_msq)
    {
        // The file's constants laid over the pages just read back: every byte they give is compared.
        buildMsqImage();
        createUploadData();
        m_verifyResult = compareDefinedData().empty() && getLeftOutItems().empty();
        return;
    }
    // Every byte the file gives, by a named value or by a page line, is compared by place with the pages
    // just read back, as an upload's read-back is: a file whose page lines differ from the ECU never passes
    // because its named values agree.
    if (m_definedData.empty() && !isConfigRefused() && m_creator->updateModel())
        createUploadData();
    const bool bytesAgree = !isConfigRefused() && !m_definedData.empty() && compareDefinedData().empty() &&
                            getLeftOutItems().empty();
    if (!m_creator->getLoader()->hasHeader())
    {
        m_verifyResult = bytesAgree;
        return;
    }
    // With the header the named values are compared by name as well, in the form the upload writes them.
    delete m_differences;
    m_differences = m_creator->compareConfig(m_deviceModel);
    m_verifyResult = bytesAgree && m_differences->isEmpty();
}

void FirmwareConfigManager::sendEvent(const wxEventType& type)
{
    wxThreadEvent event(type, 0);
    SendEvent(event);
}

void FirmwareConfigManager::fail(const wxString& reason, bool linkEnded)
{
    m_linkEnded = linkEnded;
    Logger::log(LOG_ERROR, "FirmwareConfigManager: " + reason);
    m_failureReason = reason;
    m_verifyResult = false;
    const bool readBackQueued = m_readBackPending;
    m_readBackPending = false;
    m_readBackStarted = false;
    disconnectEventHandlers();
    // Told ended, the upload sends nothing more: what still waits for the line is taken back before the
    // words are made of what the ECU took, and its pages are read again to show what it holds.
    if (m_mode == MODE_UPLOAD)
    {
        takeBackUnsent();
        if (m_withdrawn.total() > 0 && !readBackQueued && m_deviceController &&
            m_deviceController->isConnected())
            request(new ReadAllPageCommand());
    }
    sendEvent(FCM_VERIFY_CONFIG_FAILED);
    // An upload into the table the ECU does not run leaves that table in its working pages: the active
    // one is loaded back whatever the outcome. Other operations have no load command of their own.
    if (m_mode == MODE_UPLOAD)
        requestLoadCommand();
}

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

void FirmwareConfigManager::armWatch(int extraMs)
{
    m_watchDeadline = nowMs() + m_stageTimeoutMs + (extraMs > 0 ? extraMs : 0);
    if (!m_watch.IsRunning())
        m_watch.Start(WatchTickMs);
}

void FirmwareConfigManager::stopWatch()
{
    m_watch.Stop();
}

void FirmwareConfigManager::takeBackUnsent()
{
    if (!m_deviceController || m_mode != MODE_UPLOAD)
        return;
    m_withdrawn += m_deviceController->withdrawOperationWrites();
    m_unanswered += m_deviceController->takeUnansweredOperationWrites();
    m_writesLeft = 0;
}

void FirmwareConfigManager::onWatch(wxTimerEvent&)
{
    if (!m_connected)
    {
        stopWatch();
        return;
    }
    if (!m_deviceController || !m_deviceController->isConnected())
    {
        fail("The connection to the device was lost", true);
        return;
    }
    const OperationWrites waiting = m_deviceController->queuedOperationWrites();
    if (waiting.total() < m_writesLeft)
    {
        // The ECU answered: the next of the upload's requests went to the line. Once only stores are left,
        // the ECU may be silent while it carries them out.
        m_writesLeft = waiting.total();
        armWatch(waiting.ram + waiting.eeprom == 0 ? m_storePauseMs : 0);
    }
    if (nowMs() > m_watchDeadline)
        fail(m_readBackPending && m_writesLeft == 0 ? "The device did not answer the read-back in time"
                                                    : "The device did not acknowledge the upload in time");
}

void FirmwareConfigManager::onDeviceControllerEvent(QuorDeviceControllerEvent& event)
{
    event.Skip();
    if (!m_connected)
        return;
    switch (event.GetId())
    {
    case QDC_EVENT_DEVICE_DISCONNECTED:
    case QDC_EVENT_STOPPED:
        fail("The device was disconnected", true);
        break;
    default:
        break;
    }
}

void FirmwareConfigManager::onCommunicationEvent(CommunicationEvent& event)
{
    event.Skip();
    if (!m_connected)
        return;
    switch (event.GetId())
    {
    case CommunicationEvent::CANNOT_OPEN_PORT:
    case CommunicationEvent::COMMUNICATION_ERROR:
    case CommunicationEvent::PORT_CLOSED:
    case CommunicationEvent::REMOVE_USB:
        fail("Link error: " + event.toString(), true);
        break;
    default:
        break;
    }
}

// --- reports ------------------------------------------------------------------------------------------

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
        if (value.given == value.cells)
            continue;
        if (symbol.m_order == 0)
            covered.absentValues += value.given == 0 ? 1 : 0;
        else if (value.given == 0)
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
        if (m_msq)
        {
            notInFile.Clear();
            for (size_t i = m_msqApplied.notApplied; i < m_msqApplied.leftOut.size(); ++i)
                notInFile.Add(m_msqApplied.leftOut[i].BeforeLast(':'));
        }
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
        return covered.whole() ? wxString("Verify config was successful!\n")
                               : "Verify config was successful for the part " + partText() + "!\n" +
                                     notComparedText(covered, true);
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
    const wxArrayString leftOut = getLeftOutItems();
    if (!leftOut.empty())
        text += wxString::Format(m_msq ? "%u constant(s) of the file cannot be compared:\n"
                                       : "%u item(s) of the file cannot be compared:\n",
                                 static_cast<unsigned>(leftOut.size())) +
                listed(leftOut, ShownLines);
    if (m_msq && !m_msqApplied.aliases.empty())
        text += "The file gives these bytes other values under other names:\n" +
                listed(m_msqApplied.aliases, ShownLines);
    if (m_differences)
    {
        // A value the byte compare named above is not named again in the words of the compare by name.
        std::set<wxString> named;
        for (const wxString& line : m_differingValues)
            for (const wxString& name : wxSplit(line.BeforeFirst(':'), '/'))
                named.insert(name.Strip(wxString::both).BeforeFirst(' '));
        FirmwareConfigDifferences rest = *m_differences;
        for (wxArrayString* list : {&rest.m_differentScalars, &rest.m_differentTables})
        {
            wxArrayString kept;
            for (const wxString& line : *list)
                if (named.count(line.BeforeFirst(':').Strip(wxString::both)) == 0)
                    kept.Add(line);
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
        if (covered.whole())
            return "Verify config was successful!<br>";
        wxString html = "Verify config was successful for the part " + partText() + "!<br>";
        for (const wxString& line : wxSplit(notComparedText(covered, true), '\n', 0))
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
