// The configuration upload and verify of the ECU: the file read into the bytes to write (whole or through a
// filter), the run of writes, stores and burns with its watch, its withdrawal and its limit, the read-back
// and the compare.

#include "firmware/config/FirmwareConfigManager.h"

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/link/CommunicationControllerClient.h"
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
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

wxDEFINE_EVENT(QUOR_FIRMWARE_CONFIG_UPLOADED, wxThreadEvent);
wxDEFINE_EVENT(FCM_CONFIG_SENT, wxThreadEvent);
wxDEFINE_EVENT(FCM_CONFIG_BURNT, wxThreadEvent);
wxDEFINE_EVENT(FCM_UPLOAD_STAGE, wxThreadEvent);
wxDEFINE_EVENT(FCM_VERIFY_CONFIG_SUCCESFULL, wxThreadEvent);
wxDEFINE_EVENT(FCM_VERIFY_CONFIG_FAILED, wxThreadEvent);

namespace {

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
/// The name of an operation no menu gave.
const char UnnamedUpload[] = "The configuration's upload";

// The stage's limit runs on the link's clock, the one its answers are timed by: a run that drives the
// link's clock itself (a fuzz target's passes) drives the limit with it.
long long nowMs()
{
    return CommunicationClock::nowMs();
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
    // The command is given now: its chooser, summary and answers come in later events, when the ECU on the
    // line may be another one.
    m_unit = OperationUnit::given(m_deviceInfo.m_firmwareInfo.getSerialNumber(), UnnamedUpload);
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
    m_stop = Stop::None;
    m_stoppedInReadBack = false;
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

/// The byte at (page, offset) of one side of a compare: the file's image, the ECU's, a value kept back.
using ByteAt = std::function<unsigned char(int page, int offset)>;

ByteAt bytesOf(const STDataModelBase& model)
{
    return [&model](int page, int offset) { return model.getRawData(page, offset); };
}

/// A value of one or more bytes, or a bit field, or the cell `element` of a table, as its symbol reads it
/// from the bytes of one side, with its units ("8", "1.5 ms"); "?" when the symbol cannot read it.
wxString valueText(const Symbol& symbol, const ByteAt& byteAt, int element = 0)
{
    const long size = std::max({1L, long(symbol.m_sizeOf), symbol.m_order != 0 ? symbol.pageBytes() : 0L});
    std::vector<unsigned char> bytes(size_t(symbol.m_offset) + size_t(size), 0);
    for (size_t at = size_t(symbol.m_offset); at < bytes.size(); ++at)
        bytes[at] = byteAt(symbol.m_pageNo, static_cast<int>(at));
    double value = 0;
    return symbol.readValue(bytes.data(), bytes.size(), value, element)
               ? wxString::FromCDouble(value, symbol.m_digits) +
                     (symbol.m_units.empty() ? wxString() : " " + symbol.m_units)
               : wxString("?");
}

/// The bit fields of the description over one byte, each a value of its own: the names of the fields over
/// the same bits joined ("mapProportion / tpsdot_kpadot_conf"), the first of them, its bits of the byte.
struct ByteField
{
    wxString names;
    const Symbol* symbol = nullptr;
    unsigned char bits = 0;
};

/// The fields over the byte (page, offset) by their bits, lowest first; empty where a value of the whole
/// byte lies there too (a value of one or more bytes, a table's cell), whose words tell the byte whole, or
/// where no field lies.
std::vector<ByteField> fieldsOfByte(MTConfigData* description, int page, int offset)
{
    std::vector<ByteField> fields;
    if (!description)
        return fields;
    std::map<unsigned char, std::vector<const Symbol*>> byBits;
    for (const auto& entry : description->getSymbolTable())
    {
        const Symbol* symbol = entry.second;
        if (!symbol || !symbol->isConst() || !symbol->m_expr.empty() || symbol->m_offset < 0 ||
            symbol->m_pageNo != page || offset < symbol->m_offset ||
            offset >= symbol->m_offset + std::max({1L, symbol->pageBytes(), long(symbol->m_sizeOf)}))
            continue;
        const auto bits = configshapes::valueBits(*symbol);
        const auto here = bits.find({page, offset});
        if (here == bits.end() || here->second == 0)
            continue;
        if (symbol->m_bitLo == -1)
            return std::vector<ByteField>();
        byBits[here->second].push_back(symbol);
    }
    for (auto& field : byBits)
    {
        std::sort(field.second.begin(), field.second.end(),
                  [](const Symbol* a, const Symbol* b) { return a->getName() < b->getName(); });
        ByteField told;
        told.symbol = field.second.front();
        told.bits = field.first;
        for (const Symbol* symbol : field.second)
            told.names += (told.names.empty() ? "" : " / ") + symbol->getName();
        fields.push_back(told);
    }
    std::sort(fields.begin(), fields.end(),
              [](const ByteField& a, const ByteField& b) { return (a.bits & -a.bits) < (b.bits & -b.bits); });
    return fields;
}

/// A value of more than one byte over the byte (page, offset): a scalar of a wider type, or the cell
/// `element` of a table of wider cells. Its bytes are one value, told once with its own numbers.
struct WideValue
{
    const Symbol* symbol = nullptr;
    int element = 0;
};

/// The wide values and the bit fields of a description by the bytes they lie over, read in one walk of its
/// symbols. A compare asks for them at every byte that differs: a walk of the whole symbol table for each
/// made a whole differing configuration cost its bytes times the description's symbols.
class ValueIndex
{
public:
    explicit ValueIndex(MTConfigData* description)
    {
        if (!description)
            return;
        std::map<std::pair<int, int>, std::map<unsigned char, std::vector<const Symbol*>>> fieldBits;
        std::set<std::pair<int, int>> wholeBytes;
        for (const auto& entry : description->getSymbolTable())
        {
            const Symbol* symbol = entry.second;
            if (!symbol || !symbol->isConst() || !symbol->m_expr.empty() || symbol->m_offset < 0)
                continue;
            // Of several wide values over the same bytes the first by name; of two of one name the later
            // in the table's order, as a walk of it for each byte found them.
            if (symbol->m_bitLo == -1 && symbol->elementSize() >= 2)
                for (long i = 0; i < symbol->pageBytes(); ++i)
                {
                    WideValue& found = m_wide[{symbol->m_pageNo, symbol->m_offset + static_cast<int>(i)}];
                    if (found.symbol && found.symbol->getName() < symbol->getName())
                        continue;
                    found.symbol = symbol;
                    found.element = static_cast<int>(i) / symbol->elementSize();
                }
            const long reach = std::max({1L, symbol->pageBytes(), long(symbol->m_sizeOf)});
            for (const auto& byte : configshapes::valueBits(*symbol))
            {
                if (byte.second == 0 || byte.first.first != symbol->m_pageNo ||
                    byte.first.second < symbol->m_offset || byte.first.second >= symbol->m_offset + reach)
                    continue;
                if (symbol->m_bitLo == -1)
                    wholeBytes.insert(byte.first);
                else
                    fieldBits[byte.first][byte.second].push_back(symbol);
            }
        }
        // A byte a value takes whole is told by that value's words, whatever fields lie over it too.
        for (auto& byte : fieldBits)
        {
            if (wholeBytes.count(byte.first) != 0)
                continue;
            std::vector<ByteField>& fields = m_fields[byte.first];
            for (auto& field : byte.second)
            {
                std::sort(field.second.begin(), field.second.end(),
                          [](const Symbol* a, const Symbol* b) { return a->getName() < b->getName(); });
                ByteField told;
                told.symbol = field.second.front();
                told.bits = field.first;
                for (const Symbol* symbol : field.second)
                    told.names += (told.names.empty() ? "" : " / ") + symbol->getName();
                fields.push_back(told);
            }
            std::sort(fields.begin(), fields.end(), [](const ByteField& a, const ByteField& b) {
                return (a.bits & -a.bits) < (b.bits & -b.bits);
            });
        }
    }

    /// The wide value over the byte (page, offset); none where the byte is a value of its own or a
    /// field's.
    WideValue wideAt(int page, int offset) const
    {
        const auto found = m_wide.find({page, offset});
        return found == m_wide.end() ? WideValue() : found->second;
    }
    /// The fields over the byte as fieldsOfByte tells them.
    const std::vector<ByteField>& fieldsAt(int page, int offset) const
    {
        static const std::vector<ByteField> none;
        const auto found = m_fields.find({page, offset});
        return found == m_fields.end() ? none : found->second;
    }

private:
    std::map<std::pair<int, int>, WideValue> m_wide;
    std::map<std::pair<int, int>, std::vector<ByteField>> m_fields;
};

/// One line for each field over the byte (page, offset) whose value differs between the two sides, by its
/// own bits: "roadspeed_divider_speed1: the file 8, the ECU 7" (`whose` names the first side), never the
/// byte's whole value under a field's name; not the fields whose bits lie in `told` (their lines are
/// there already). Empty where the byte holds no fields apart (fieldsOfByte) or none of them differs.
wxArrayString fieldLines(const std::vector<ByteField>& fields, int page, int offset, const wxString& whose,
                         const ByteAt& mine, const ByteAt& ecu, unsigned char told = 0)
{
    wxArrayString lines;
    for (const ByteField& field : fields)
        if (((mine(page, offset) ^ ecu(page, offset)) & field.bits) != 0 && (field.bits & ~told) != 0)
            lines.Add(field.names + ": " + whose + " " + valueText(*field.symbol, mine) + ", the ECU " +
                      valueText(*field.symbol, ecu));
    return lines;
}

wxArrayString fieldLines(MTConfigData* description, int page, int offset, const wxString& whose,
                         const ByteAt& mine, const ByteAt& ecu, unsigned char told = 0)
{
    return fieldLines(fieldsOfByte(description, page, offset), page, offset, whose, mine, ecu, told);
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

wxString FirmwareConfigManager::getCommandName() const
{
    // Given by no menu (a front end of its own): named by what it does.
    if (m_unit.givenBy() == UnnamedUpload && m_mode == MODE_VERIFY_ONLY)
        return "The configuration's verify";
    return m_unit.givenBy();
}

bool FirmwareConfigManager::goesOnForItsEcu()
{
    return !m_deviceController || m_deviceController->goesOnFor(m_unit);
}

void FirmwareConfigManager::request(QuorCommand* command)
{
    if (command)
        m_unit.stamp(*command);
    if (m_deviceController)
        m_deviceController->request(std::unique_ptr<QuorCommand>(command));
    else
        delete command;
}

void FirmwareConfigManager::uploadConfigToECU()
{
    m_mode = MODE_UPLOAD;
    m_failureReason.clear();
    m_stop = Stop::None;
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
        fail("The device is not connected", false, Stop::NotConnected);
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
    m_stop = Stop::None;
    if (isConfigRefused())
    {
        fail("The configuration was refused: " + getRefusalReason());
        return;
    }
    if (!m_deviceController || !m_deviceController->isConnected())
    {
        fail("The device is not connected", false, Stop::NotConnected);
        return;
    }
    connectEventHandlers();
    requestReadBack();
}

void FirmwareConfigManager::requestReadBack()
{
    m_readBackPending = true;
    m_readBackStarted = false;
    m_pagesReadBack = 0;
    // A link that goes ends the read-back with the operation: its page reads are not kept for whichever ECU
    // answers next, where they would be refused once more after the operation's end was told.
    auto* read = new ReadAllPageCommand();
    read->dropOnLinkLoss = true;
    request(read);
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
        if (m_readBackPending)
            ++m_pagesReadBack;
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
                fail("The connection to the device was lost", true, Stop::LinkLost);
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
    m_differingBytes.clear();
    MTConfigData* description = namingDescription();
    // The wide values told already: the other bytes of one are the same value.
    std::set<std::pair<const Symbol*, int>> toldWide;
    // Read at the first byte that differs: a compare that finds none has no value to tell.
    std::unique_ptr<ValueIndex> values;
    for (const ConfigDataPos& pos : m_definedData)
    {
        const unsigned char uploaded = m_creator->m_model.getRawData(pos.pageNo, pos.pageOffset);
        const unsigned char device =
            m_deviceModel ? m_deviceModel->getRawData(pos.pageNo, pos.pageOffset) : 0;
        if (uploaded == device)
            continue;
        mismatched.push_back(pos);
        m_differingBytes.emplace(pos.pageNo, pos.pageOffset);
        const wxString line =
            wxString::Format("pageNo: %d, pageOffset: %d, uploadValue: %d, deviceValue: %d", pos.pageNo,
                             pos.pageOffset, static_cast<int>(uploaded), static_cast<int>(device));
        m_mismatchLines.Add(line);
        Logger::log(LOG_MESSAGE, line);
        const auto placeName = [&](int offset) {
            return description ? configPositionName(*description, m_deviceModel, pos.pageNo, offset)
                               : wxString::Format("page %d, offset %d", pos.pageNo, offset);
        };
        // A value no line of the file gives is not called the file's.
        const auto notGiven = m_notGivenBytes.find({pos.pageNo, pos.pageOffset});
        const wxString whose =
            notGiven == m_notGivenBytes.end() ? wxString("the file") : notGiven->second + "'s";
        // A value of several bytes is one value: told once, by its own number on both sides ("inj_size:
        // the file 384, the ECU 0"), however many of its bytes differ.
        if (m_deviceModel && !values)
            values = std::make_unique<ValueIndex>(description);
        const WideValue wide = m_deviceModel ? values->wideAt(pos.pageNo, pos.pageOffset) : WideValue();
        if (wide.symbol)
        {
            if (toldWide.emplace(wide.symbol, wide.element).second)
                m_differingValues.Add(
                    placeName(wide.symbol->m_offset + wide.element * wide.symbol->elementSize()) + ": " +
                    whose + " " + valueText(*wide.symbol, bytesOf(m_creator->m_model), wide.element) +
                    ", the ECU " + valueText(*wide.symbol, bytesOf(*m_deviceModel), wide.element));
            continue;
        }
        // The bit fields of a byte no value takes whole are each a value: each that differs is told by its
        // own bits, and the bits no field holds by themselves, as the filter's question tells them apart.
        const std::vector<ByteField> byteFields =
            m_deviceModel ? values->fieldsAt(pos.pageNo, pos.pageOffset) : std::vector<ByteField>();
        if (!byteFields.empty())
        {
            for (const wxString& field : fieldLines(byteFields, pos.pageNo, pos.pageOffset, whose,
                                                    bytesOf(m_creator->m_model), bytesOf(*m_deviceModel)))
                m_differingValues.Add(field);
            unsigned char unheld = 0xFF;
            for (const ByteField& field : byteFields)
                unheld &= static_cast<unsigned char>(~field.bits);
            if ((unheld & (uploaded ^ device)) != 0)
                m_differingValues.Add(wxString::Format("page %d, offset %d, the bits no value holds (%02X): ",
                                                       pos.pageNo, pos.pageOffset, unsigned(unheld)) +
                                      whose +
                                      wxString::Format(" %02X, the ECU %02X", unsigned(uploaded & unheld),
                                                       unsigned(device & unheld)));
            continue;
        }
        const wxString name = placeName(pos.pageOffset);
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
    // by what they are; of the load's lines, those it told so; of an MSQ file's constants, those that name
    // no constant of the description.
    if (!m_outsideBytes.empty())
        return false;
    if (m_msq)
        return m_msqApplied.unknownNames == m_msqApplied.notApplied;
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
        if (held == kept.second)
            continue;
        // The header's name of a byte of bit fields is its first field's: each field that differs is told.
        const ByteAt fileSide = [symbol, &kept, this](int page, int offset) {
            return page == symbol->m_pageNo && offset == symbol->m_offset
                       ? static_cast<unsigned char>(kept.second)
                       : m_deviceModel->getRawData(page, offset);
        };
        const wxArrayString fields = fieldLines(namingDescription(), symbol->m_pageNo, symbol->m_offset,
                                                "the file", fileSide, bytesOf(*m_deviceModel));
        for (const wxString& field : fields)
            lines.Add(field);
        if (!fields.empty())
            continue;
        const Symbol* shown = shownSymbol(*symbol, false, namingDescription());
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
    std::vector<wxString> keys;
    for (const wxString& key : m_creator->getFilterKeys())
        if (!key.empty())
            keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    const STDataModelSerial& file = m_creator->m_model;
    const ByteAt fileAt = bytesOf(file), ecuAt = bytesOf(*m_deviceModel);
    const auto byteLine = [&](const wxString& name, const Symbol* shown, int page, int offset) {
        return name + ": the file " + shownByte(shown, file.getRawData(page, offset)) + shownUnits(shown) +
               ", the ECU " + shownByte(shown, m_deviceModel->getRawData(page, offset)) + shownUnits(shown);
    };
    const auto placeName = [&](int page, int offset) {
        return description ? configPositionName(*description, m_deviceModel, page, offset)
                           : wxString::Format("page %d, offset %d", page, offset);
    };
    // The bits of each written byte the lines by the filter's names tell.
    std::map<std::pair<int, int>, unsigned char> told;
    wxArrayString lines;
    for (const wxString& key : keys)
    {
        // A name is the value the filter chose by it: a bit field the firmware's header names like its byte
        // is the field, told by its own bits, not by the byte's whole value.
        const Symbol* symbol = m_creator->filterSymbol(key);
        if (!symbol || symbol->m_offset < 0 || !symbol->m_expr.empty())
            continue;
        const auto bits = configshapes::valueBits(*symbol);
        std::vector<std::pair<int, int>> at;
        for (const auto& byte : bits)
            if (written.count(byte.first) != 0)
                at.push_back(byte.first);
        if (at.empty())
            continue;
        for (const auto& byte : at)
            told[byte] |= bits.at(byte);
        if (symbol->m_order == 0)
        {
            // A byte value as the windows show it; a wider one or a bit field as its symbol reads it.
            if (symbol->m_bitLo < 0 && symbol->elementSize() == 1)
                lines.Add(byteLine(key, shownSymbol(*symbol, false, description), at.front().first,
                                   at.front().second));
            else
                lines.Add(key + ": the file " + valueText(*symbol, fileAt) + ", the ECU " +
                          valueText(*symbol, ecuAt));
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
            lines.Add("    " + byteLine(placeName(byte.first, byte.second), shown, byte.first, byte.second));
    }
    // Bytes of which the filter chose more than its names' lines tell (a page line by its key beside a field
    // of it), by the values there: a byte of fields no value takes whole by each field written.
    const auto& partBytes = m_creator->getFilterPartBytes();
    for (const auto& byte : written)
    {
        const auto part = partBytes.find(byte);
        const unsigned char chosen = part == partBytes.end() ? 0xFF : part->second;
        const auto byName = told.find(byte);
        if (byName != told.end() && (byName->second & chosen) == chosen)
            continue;
        // A byte a value takes whole is told whole, with every name over it.
        const wxArrayString fields = fieldLines(description, byte.first, byte.second, "the file", fileAt,
                                                ecuAt, byName == told.end() ? 0 : byName->second);
        for (const wxString& field : fields)
            lines.Add(field);
        if (fields.empty() &&
            (byName == told.end() || fieldsOfByte(description, byte.first, byte.second).empty()))
            lines.Add(byteLine(placeName(byte.first, byte.second),
                               shownSymbolAt(byte.first, byte.second, wxString(), false, 1, description),
                               byte.first, byte.second));
    }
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
        m_verifyResult = compareDefinedData().empty() && comparedWhole();
        return;
    }
    // Every byte the file gives, by a named value or by a page line, is compared by place with the pages
    // just read back, as an upload's read-back is: a file whose page lines differ from the ECU never passes
    // because its named values agree.
    if (m_definedData.empty() && !isConfigRefused() && m_creator->updateModel())
        createUploadData();
    const bool bytesAgree =
        !isConfigRefused() && !m_definedData.empty() && compareDefinedData().empty() && comparedWhole();
    if (!m_creator->getLoader()->hasHeader())
    {
        m_verifyResult = bytesAgree;
        return;
    }
    // With the header the named values are compared by name as well, in the form the upload writes them.
    // The names the ECU's firmware has none of are told apart as not compared, as an upload tells them not
    // uploaded: the ECU holds no value of theirs to differ.
    delete m_differences;
    m_differences = m_creator->compareConfig(m_deviceModel);
    FirmwareConfigDifferences named = *m_differences;
    if (leavesOutOnlyUnknownNames())
    {
        named.m_extraScalars.Clear();
        named.m_extraTables.Clear();
    }
    m_verifyResult = bytesAgree && named.isEmpty();
}

bool FirmwareConfigManager::comparedWhole() const
{
    // A name the ECU's firmware has no value of gives no byte: with a byte of the file compared, the ECU
    // holds what the file gives, as an upload that wrote it tells.
    return getLeftOutItems().empty() || (!m_definedData.empty() && leavesOutOnlyUnknownNames());
}

void FirmwareConfigManager::sendEvent(const wxEventType& type)
{
    wxThreadEvent event(type, 0);
    SendEvent(event);
}

void FirmwareConfigManager::fail(const wxString& reason, bool linkEnded, Stop stop)
{
    m_linkEnded = linkEnded;
    m_stop = stop;
    m_stoppedInReadBack = m_readBackPending;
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
        fail("The connection to the device was lost", true, Stop::LinkLost);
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
                                                    : "The device did not acknowledge the upload in time",
             false, Stop::TimedOut);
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
        fail("The device was disconnected", true, Stop::LinkLost);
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
        fail(event.inWords(), true, Stop::LinkError);
        break;
    default:
        break;
    }
}

// --- reports ------------------------------------------------------------------------------------------

wxString FirmwareConfigManager::getNotFinishedReason() const
{
    if (m_stop == Stop::None)
        return wxString();
    // The step it stopped in: an upload's read-back follows its writes, a verify is its read alone.
    const wxString step = m_mode == MODE_VERIFY_ONLY ? wxString("the read of the ECU's pages")
                          : m_stoppedInReadBack      ? wxString("the read-back of what was written")
                                                     : wxString("its writes");
    const bool reading = m_mode == MODE_VERIFY_ONLY || m_stoppedInReadBack;
    const wxString where = reading && m_pagesReadBack > 0
                               ? wxString::Format("after %d page(s) of %s", m_pagesReadBack, step)
                               : (reading ? "before " + step + " had its first page" : "during " + step);
    switch (m_stop)
    {
    case Stop::LinkLost:
        return "the link to the ECU was lost " + where;
    case Stop::LinkError:
        return "the link failed " + where + " (" + m_failureReason + ")";
    case Stop::TimedOut:
        return wxString::Format("the ECU did not answer for %d s ", (m_stageTimeoutMs + 999) / 1000) + where;
    case Stop::NotConnected:
        return "no ECU was connected as " + step + " was to begin";
    case Stop::None:
        break;
    }
    return wxString();
}
