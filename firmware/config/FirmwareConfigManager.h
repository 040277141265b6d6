// FirmwareConfigManager: moves a configuration built outside the ECU into the connected device and proves
// that it arrived: works out the bytes to write, writes them through the device controller, stores them
// (burn, or the k7 ECU's table commands into table A, B or both), reads every page back, compares, sends
// the mismatched bytes once more and reports the outcome as events. It also verifies a file against the
// ECU without writing and reduces a configuration to the keys of a filter file before an upload.
//
// Every stage waits for the device with a bound, and a lost link or a link error ends the operation: the
// outcome is always one of the two verify events, never a manager left waiting.
#pragma once

#include "comm/device/DeviceInfo.h"
#include "common/Containers.h"
#include "common/EventHandlerContainer.h"
#include "data/QuorCommand.h"
#include "data/STDataIOMSQReader.h"
#include "firmware/config/ConfigFilterFile.h"

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CommunicationEvent;
class FirmwareConfigCreator;
class FirmwareConfigDifferences;
class InputEvent;
class MTConfigData;
class QuorCommand;
class QuorDeviceControllerBase;
class QuorDeviceControllerEvent;
class STDataModelBase;
class StringCommand;
class Symbol;
class VEZAPacket;
class VEZADescriptor;

// The manager's events are posted to every registered handler as wxThreadEvent, the command-like event
// of the framework's base library (this module links no window library); id 0.
// Posted by the front end to the main window after a verified upload.
wxDECLARE_EVENT(QUOR_FIRMWARE_CONFIG_UPLOADED, wxThreadEvent);
// The page writes of an upload pass are all acknowledged and store or burn requests follow.
wxDECLARE_EVENT(FCM_CONFIG_SENT, wxThreadEvent);
// The writes and the store or burn requests of an upload pass are all acknowledged.
wxDECLARE_EVENT(FCM_CONFIG_BURNT, wxThreadEvent);
// An upload went into another stage its acknowledgements do not tell: its read-back began, or its second
// pass of writes went out (see getUploadStageText()).
wxDECLARE_EVENT(FCM_UPLOAD_STAGE, wxThreadEvent);
// The read-back matches.
wxDECLARE_EVENT(FCM_VERIFY_CONFIG_SUCCESFULL, wxThreadEvent);
// The read-back does not match, or the operation could not be completed (see getFailureReason()).
wxDECLARE_EVENT(FCM_VERIFY_CONFIG_FAILED, wxThreadEvent);

/// One byte position of the configuration image.
struct ConfigDataPos
{
    ConfigDataPos(int page = 0, int offset = 0) : pageNo(page), pageOffset(offset) {}
    bool operator==(const ConfigDataPos& other) const
    {
        return pageNo == other.pageNo && pageOffset == other.pageOffset;
    }
    int pageNo;
    int pageOffset;
};

using ConfigDataPosArray = std::vector<ConfigDataPos>;

class FirmwareConfigManager : public wxEvtHandler, public EventHandlerContainer
{
public:
    /// Configuration types. Current: which stored table the ECU runs; upload: where the upload goes.
    enum ConfigType
    {
        CONFIG_UNDETERMINED = -1,
        CONFIG_A = 0,
        CONFIG_B = 1,
        CONFIG_BOTH = 2
    };
    /// Results of init().
    enum InitResult
    {
        INIT_DEVICE_NOT_USABLE = 0,
        /// Neither the firmware's header nor its description is there to place a configuration by.
        INIT_HEADER_MISSING = 1,
        INIT_READY = 2,
        /// A single-table upload while the active table is not known: nothing could tell the ECU which
        /// table to store into, so the upload is refused.
        INIT_TABLE_UNDETERMINED = 3
    };
    /// Results of applyFilter().
    enum FilterResult
    {
        /// The configuration or the filter file could not be read: nothing is uploaded.
        FILTER_REFUSED = 0,
        FILTER_OK = 3,
        FILTER_ALL_KEYS_MISSING = 4,
        FILTER_SOME_KEYS_MISSING = 5
    };
    /// Operation modes.
    enum Mode
    {
        MODE_IDLE = 0,
        MODE_UPLOAD = 1,
        MODE_VERIFY_ONLY = 2
    };

    /// Neither pointer is owned; both must outlive the manager.
    FirmwareConfigManager(QuorDeviceControllerBase* controller, STDataModelBase* deviceModel);
    ~FirmwareConfigManager() override;
    FirmwareConfigManager(const FirmwareConfigManager&) = delete;
    FirmwareConfigManager& operator=(const FirmwareConfigManager&) = delete;

    // Set-up.
    /// Resets, copies the controller's device record and checks it; see InitResult. Only on
    /// INIT_READY are the two types stored.
    int init(int currentConfigType, int uploadConfigType);
    /// Whether the operation init took its ECU for may go on now: false, told once as not run by the link,
    /// when another ECU answers. Asked before each step a later event takes (after a chooser or summary).
    bool goesOnForItsEcu();
    void reset();
    bool isEnabled() const;
    bool isHeaderFileExist() const;
    /// The program holds the description of the ECU's firmware: without a header, the page and table
    /// lines of a configuration text are placed by it.
    bool isDescriptionLoaded() const;
    bool isVerifyOnly() const { return m_mode == MODE_VERIFY_ONLY; }
    int getMode() const { return m_mode; }
    int getUploadRequestCount() const;
    /// How long a stage may wait without hearing from the device before the operation fails (beyond
    /// the pauses the store commands ask for), on the link's clock (CommunicationClock). Default 30 s.
    void setStageTimeout(int ms) { m_stageTimeoutMs = ms; }
    /// The time-out every manager made from now on starts with (tests shorten it); 0 or less restores 30 s.
    static void setDefaultStageTimeout(int ms);
    int getStageTimeout() const { return m_stageTimeoutMs; }

    // Building the configuration.
    void createUploadConfig(const wxString& file);
    void createUploadConfig(const wxArrayString& files);
    /// Reduces the configuration file to the keys of the filter file; see FilterResult.
    int applyFilter(const wxString& configFile, const wxString& filterFile);
    /// Builds the upload positions and counts; true when at least one byte is to be written.
    bool createUploadConfigData();

    // Running. Each ends in FCM_VERIFY_CONFIG_SUCCESFULL or FCM_VERIFY_CONFIG_FAILED.
    void uploadConfigToECU();
    /// Reads all pages back; connects the packet handler first when `connect` is set.
    void verifyConfig(bool connect);
    void verifyConfigFromECU();
    /// Whether an operation is under way (the packet handler is connected).
    bool isRunning() const { return m_connected; }

    // Results.
    wxString getCreateConfigResult();
    wxString getCreateConfigResultK7(bool details);
    wxString getCreateConfigResultZelta();
    wxString getCreateConfigResultHtml();
    /// True only when the ECU holds every value the file gives: every byte the configuration defines read
    /// back equal and no item of the file was left out but names the ECU's firmware has no value, table or
    /// constant of, which give no byte (after an upload, only when it wrote; after a verify, when it
    /// compared a byte).
    bool getConfigVerifyResult() const { return m_verifyResult; }
    /// The outcome in words: "Verify config was successful!" (or, when the file gives only part of the
    /// ECU's values, "... successful for the part the file gives!" and what was not compared) or "Verify
    /// config failed!", then what was written and, on failure, the values that differ (named, with both
    /// bytes) and the items of the file the upload could not carry; last, for files read together, the
    /// lines a later file's lines replace.
    wxString getConfigVerifyResultString() const;
    wxString getConfigVerifyResultHtml() const;
    wxString getApplyFilterHtmlLog() const { return m_applyFilterHtmlLog; }
    /// The lines of the last applyFilter()'s filter file that name nothing the configuration gives, one
    /// each ("line 3: \"noSuchValue\""), its comments among them; empty when every line names something.
    const wxArrayString& getFilterLinesNamingNothing() const { return m_filterLinesNamingNothing; }
    /// What a filter that keeps nothing of the file (FILTER_ALL_KEYS_MISSING) says, its lines named.
    wxString getFilterKeepsNothingText() const;
    /// What a filter says whose values the ECU holds already (nothing to write), its lines that name
    /// nothing named.
    wxString getFilterKeepsTheEcusText() const;
    wxString getUploadedConfigFileName() const;
    wxString getFirmwareVersionAsString() const;
    bool getCreateConfigResultFlag() const { return m_configCreated; }
    /// True when the configuration must not reach the ECU (unreadable file, refused values, validation
    /// errors); getRefusalReason() says why. Upload and verification refuse to start then.
    bool isConfigRefused() const;
    wxString getRefusalReason() const;
    /// The question put to the user before anything is sent when the configuration breaks rules of the
    /// rules file: the findings and "Upload it anyway?". Empty when it breaks none.
    wxString getRuleQuestion() const;
    /// Why the last operation failed other than by a mismatch (empty otherwise): time-out, lost link,
    /// link error, refused configuration, undetermined table.
    const wxString& getFailureReason() const { return m_failureReason; }
    /// Why the last operation stopped before its end, in the words of its box ("the link to the ECU was lost
    /// after 3 page(s) of the read of the ECU's pages"): a lost link, a link error, a time-out, no ECU
    /// connected when it was to begin. Empty when it ended otherwise (a result, a refused configuration).
    wxString getNotFinishedReason() const;
    /// The command the running operation was given by, as its menu names it.
    wxString getCommandName() const;
    /// The mismatch lines of the last read-backs ("pageNo: .., pageOffset: .., uploadValue: .., deviceValue:
    /// .."), both passes.
    const wxArrayString& getMismatchLines() const { return m_mismatchLines; }
    const ConfigDataPosArray& getUploadData() const { return m_uploadData; }
    /// Every byte the created configuration defines; an upload's read-back compares all of them.
    const ConfigDataPosArray& getDefinedData() const { return m_definedData; }
    /// After an upload's last read-back: one line per value that differs ("veTable[53] (row 4, column
    /// 6) at 60 kPa \u00D7 2400 rpm: the file 87, the ECU 90").
    const wxArrayString& getDifferingValues() const { return m_differingValues; }
    /// Items of the file the upload could not carry, each with why: names the ECU has none of, page
    /// lines of another firmware, bytes outside the ECU's pages.
    wxArrayString getLeftOutItems() const;
    /// Every item getLeftOutItems() names is a name the ECU's firmware has no value or table of (true too
    /// when it names none).
    bool leavesOutOnlyUnknownNames() const;
    /// The values the upload writes that no line of the files gives (a default's, a rule's, the safety
    /// code's), one line each with what gives it and what is written ("h3: the default config's 0 0 0 0 0 0
    /// 0 0"); empty when every byte it writes is the files'. A value the ECU already holds is not written
    /// and not named.
    wxArrayString getNotGivenWrites() const;
    /// Bytes the upload carries by page lines where no value of the ECU's description lies.
    size_t getUnheldByteCount() const { return m_unheldBytes.size(); }
    /// Value bytes the first pass of the last upload wrote (0: nothing was written).
    int getFirstPassWrites() const { return m_firstPassWrites; }
    /// Of those, the bytes of the page the ECU keeps in its EEPROM (page 30): kept without a burn.
    int getFirstPassEepromWrites() const { return m_firstPassEepromWrites; }
    /// The k7's tables the upload's stores asked it to store its RAM as, after the writes ("table A", "table
    /// B", "table A and table B"); empty when no store went out (another device, no table to store, or
    /// only page-30 bytes written, which the EEPROM keeps).
    wxString getStoredTables() const;
    /// What the running upload does now, in the words of its progress window: its writes and the stores
    /// after them, the wait for the ECU to take them, the read-back. An acknowledgement tells only that a
    /// request was handed on (the trigger-frame link gives its own as it queues them), so the words say what
    /// has gone out and what comes next, never that a burn or a read runs before it does.
    wxString getUploadStageText() const;
    /// The operation ended: its writes and stores still waiting for the line are taken back
    /// (m_withdrawn), so that none reaches the ECU after its end is told, and what a link that went dropped
    /// of them is counted, unsent or unanswered. Once is enough; a second call finds nothing more.
    void takeBackUnsent();
    /// What an upload that did not end (a time-out, a lost link) leaves in the ECU, as the link's own counts
    /// tell: how many of its value bytes the ECU took, whether its stores (burn) went to the ECU after them,
    /// what was on the line unanswered when a link went, and that the rest were taken back or dropped
    /// unsent. An upload ended in the pass that writes again what its read-back found otherwise is told
    /// whole: what the ECU took of the first pass and its stores, then of the bytes written again.
    /// `linkEnded`: the link went, dropping the unsent ones (counted once takeBackUnsent ran).
    wxString getUnfinishedUploadText(bool linkEnded = false) const;
    /// The last operation ended with the link (a pull, a link error), which dropped its unsent requests.
    bool endedWithTheLink() const { return m_linkEnded; }
    /// The value bytes of the last upload's pass taken back unsent when it was told ended.
    size_t getTakenBackWrites() const { return m_withdrawn.ram + m_withdrawn.eeprom; }
    /// The upload's stores (another device's burn) went out after its writes, in either pass: not when all
    /// it wrote was page 30.
    bool storesSent() const { return m_storesSent; }
    /// The page and offset of every byte the ECU's values take, as its description lays them out.
    std::set<std::pair<int, int>> ecuValueBytes() const;
    int getExpectedAckCount() const { return m_expectedAckCount; }
    int getConfigByteCount() const { return m_configByteCount; }
    FirmwareConfigCreator* getCreator() const { return m_creator; }
    const DeviceInfo& getDeviceInfo() const { return m_deviceInfo; }

    // Link watch. The owner hands the device controller's events and the link's communication events
    // here (the main window's dispatcher does; the manager also binds them to itself, so ProcessEvent
    // on the manager reaches them). A disconnection or a link error ends a running operation.
    void onDeviceControllerEvent(QuorDeviceControllerEvent& event);
    void onCommunicationEvent(CommunicationEvent& event);

    // Steps, public for the driver and the tests.
    void createUploadData();
    void setLoadCmd(int currentConfigType, int uploadConfigType);
    void sendConfigToECU();
    void burnConfigToECU();
    void requestAdvancedBurn();
    void connectEventHandlers();
    void disconnectEventHandlers();
    void onVEZA(InputEvent& event);
    void processConfigUpload(const VEZAPacket& packet);
    void verifyUploadedData();
    void compareConfigs();
    /// Reads the keys of a filter file; false (no keys) when it cannot be read.
    /// The lines of the filter file that name nothing, under their heading; empty when there are none.
    wxString filterLinesText() const;
    /// What a filtered upload writes of the file, by the names the filter gives, each with the file's value
    /// and the ECU's, under its heading; empty when nothing filtered is written.
    wxString filterWritesText() const;
    bool parseConfigFilterFile(const wxString& path, StringSet& keys,
                               std::vector<ConfigFilterFile::Line>* lines = nullptr);

private:
    /// A verify's compare reached every item of the file: none was left out, or only names the ECU's
    /// firmware has no value or table of, beside at least one byte compared.
    bool comparedWhole() const;
    /// The outcome of the verify, as getConfigVerifyResultString tells it, without the lines replaced.
    wxString verifyResultText() const;
    /// "Lines a later file replaces:" and each (FirmwareConfigLoader::getReplaced); empty when none is.
    wxString replacedText() const;
    void sendEvent(const wxEventType& type);
    /// Whether the pass in m_uploadData is followed by the stores (another device's burn): not when all it
    /// writes is page 30.
    bool passStores() const;
    /// How an operation stopped before its end, for getNotFinishedReason().
    enum class Stop
    {
        /// Not stopped on the way: a refused configuration or request.
        None,
        LinkLost,
        LinkError,
        TimedOut,
        NotConnected,
    };
    /// Ends the running operation with FCM_VERIFY_CONFIG_FAILED and the reason.
    /// `linkEnded`: the link went (a pull, a link error), which took the upload's unsent requests with it.
    void fail(const wxString& reason, bool linkEnded = false, Stop stop = Stop::None);
    void request(QuorCommand* command);
    /// (Re)starts the stage watch for `extraMs` beyond the stage time-out.
    void armWatch(int extraMs = 0);
    /// Sends the pass in m_uploadData: its writes, then its stores (another device's burn).
    void startPass();
    void stopWatch();
    void onWatch(wxTimerEvent& event);
    void requestReadBack();
    /// The upload's read-back compared with what the file gives over every defined byte; the mismatched
    /// positions, with m_differingValues filled.
    ConfigDataPosArray compareDefinedData();
    /// An MSQ file names the description's constants: it is read whole, and its constants go by name
    /// into the image of the ECU's pages, as File > Open Config file takes it. False, with the reason in
    /// m_refusal, when the file cannot be read or no description of the ECU is loaded.
    bool readMsq(const wxString& file);
    /// The image the MSQ file gives: the ECU's pages as the program holds them, with every constant of
    /// the file it names written over them and marked as defined by the file.
    void buildMsqImage();
    /// The description the names of the file are read with, and the ECU's cells are named by.
    MTConfigData* namingDescription() const;
    void requestLoadCommand();
    /// The VE table of the ECU's description; null when it has none.
    const Symbol* ecuVeTable() const;
    /// The VE table's columns x rows, in the ECU and in the file, for the summary.
    wxString ecuTableSize() const;
    struct Coverage;
    wxString fileTableSize(const Coverage& covered) const;
    /// The ECU's page layout by its description; null when the description declares no pages.
    const VEZADescriptor* ecuLayout() const;
    /// One line per calibration value of the file that another ECU's serial number kept from the upload
    /// and that differs from the ECU's own.
    wxArrayString keptCalibrationLines() const;
    /// What the bytes the upload carries (m_definedData) give of the ECU's values.
    struct Coverage
    {
        /// Bytes of the ECU's values given, and all of them.
        size_t given = 0;
        size_t total = 0;
        /// "veTable: 208 of 224 cells", one per table or array given in part.
        wxArrayString partTables;
        /// Tables and arrays of which no cell is given.
        wxArrayString absentTables;
        /// Single values of which no bit is given, each once by its bits: each bit field of a byte is a
        /// value, aliases over the same bits are one.
        size_t absentValues = 0;
        /// The VE table's cells given and all of them; 0 of 0 without a VE table.
        long veGiven = 0;
        long veCells = 0;
        /// Of the bytes given, those no file gives, by where they come from ("the default config", "a rule",
        /// "the safety code").
        std::map<wxString, size_t> elsewhere;
        /// Every byte of the ECU's values is given (also when the description lays out none).
        bool whole() const { return given == total; }
    };
    Coverage coverage() const;
    /// "The file does not give N of the ECU's values: a, b.", each value once by its bytes; empty when the
    /// file lacks none.
    wxString missingValuesText() const;
    /// "N item(s) of the file cannot be compared:" (of an MSQ file "N constant(s)") and at most `shown` of
    /// them, as getLeftOutItems() names them; empty when none is left out.
    wxString notComparableText(size_t shown) const;
    /// The lines that name what a verify did not compare: nothing when the file gives every value.
    /// `tables`: the tables of which nothing is given are named too.
    wxString notComparedText(const Coverage& covered, bool tables) const;
    /// Who gives the compared bytes: "the file", or what a filter keeps of it.
    wxString giverText() const;
    /// The part a partial verify covers: "the file gives", or "the filter keeps".
    wxString partText() const;

    FirmwareConfigCreator* m_creator;
    DeviceInfo m_deviceInfo;
    QuorDeviceControllerBase* m_deviceController;
    /// The ECU the running operation was given for, taken at its init: each of its requests goes to that
    /// ECU only, whichever event makes it (after the chooser or the summary, its timers, its answers).
    OperationUnit m_unit{wxString(), wxString()};
    int m_ackCount = 0;
    int m_uploadRequestCount = 0;
    /// The upload's stores went out, in either pass.
    bool m_storesSent = false;
    STDataModelBase* m_deviceModel;
    std::unique_ptr<StringCommand> m_loadCmd;
    bool m_retried = false;
    int m_currentConfigType = CONFIG_UNDETERMINED;
    int m_uploadConfigType = CONFIG_BOTH;
    wxArrayString m_configFiles;
    ConfigDataPosArray m_uploadData;
    ConfigDataPosArray m_definedData;
    /// Bytes the file gives where the ECU's description has no page or the page ends: never written.
    wxArrayString m_outsideBytes;
    /// The bytes of the configuration that no line of the files gives, each with what gives it ("the
    /// default config", "a rule", "the safety code").
    std::map<std::pair<int, int>, wxString> m_notGivenBytes;
    /// The bytes of the configuration that no value of the ECU's description holds (page lines over gaps).
    std::set<std::pair<int, int>> m_unheldBytes;
    /// Fills m_notGivenBytes from the creator's record of the values no file gave.
    void mapNotGivenBytes();
    /// The summary's question over the values no file gives that the upload writes; empty without any.
    wxString notGivenQuestion() const;
    /// Where the page bytes no value holds lie, as the page lines write them ("page6[B8]: 16 byte(s)").
    wxString unheldPlaces() const;
    /// Positions written by the first pass of the upload.
    int m_firstPassWrites = 0;
    /// Of the first pass's writes, the page bytes no value holds.
    int m_firstPassUnheldWrites = 0;
    /// Positions written once more after the first read-back differed.
    int m_secondPassWrites = 0;
    wxArrayString m_differingValues;
    /// The bytes the last compare found otherwise in the ECU, which m_differingValues tells.
    std::set<std::pair<int, int>> m_differingBytes;
    int m_expectedAckCount = 0;
    int m_configByteCount = 0;
    int m_mode = MODE_IDLE;
    bool m_configCreated = false;
    FirmwareConfigDifferences* m_differences = nullptr;
    bool m_verifyResult = false;
    wxString m_applyFilterHtmlLog;
    wxArrayString m_filterLinesNamingNothing;
    /// The file names of the last applyFilter(), for its words.
    wxString m_filterFileName, m_filteredFileName;

    // Beyond the operation's own record: the link watch and the read-back in progress.
    bool m_connected = false;
    /// A read of all pages was requested and its end is awaited.
    bool m_readBackPending = false;
    /// A read's start marker arrived after the request: its stop marker ends the read-back.
    bool m_readBackStarted = false;
    /// The pages the running read-back has brought so far.
    int m_pagesReadBack = 0;
    /// How the last operation stopped, and whether its read-back was under way then.
    Stop m_stop = Stop::None;
    bool m_stoppedInReadBack = false;
    wxString m_failureReason;
    wxString m_refusal;
    wxArrayString m_mismatchLines;
    /// The MSQ file being uploaded or verified, with what applying it did; empty for a configuration text.
    std::unique_ptr<STDataIOMSQReader> m_msq;
    STDataIOMSQReader::Applied m_msqApplied;
    int m_stageTimeoutMs;
    static constexpr int DefaultStageTimeoutMs = 30000;
    static int s_defaultStageTimeoutMs;
    /// When the running stage fails unless the device is heard from (steady clock, ms).
    long long m_watchDeadline = 0;
    wxTimer m_watch;
    /// Of the first pass's writes, those to page 30, which go to the ECU's EEPROM.
    int m_firstPassEepromWrites = 0;
    /// The writes and stores the running pass handed the link, and those of them taken back unsent when it
    /// ended.
    OperationWrites m_passWrites;
    OperationWrites m_withdrawn;
    /// The first pass's writes and stores, once a second pass writes again what its read-back found
    /// otherwise.
    OperationWrites m_firstPass;
    /// Of the pass's writes and stores, those on the line unanswered when the link went.
    OperationWrites m_unanswered;
    /// The pass's writes and stores the link held unsent at the watch's last look.
    size_t m_writesLeft = 0;
    /// How long the ECU may be silent while it carries out the pass's stores.
    int m_storePauseMs = 0;
    /// The last operation ended with the link, which dropped its unsent requests uncounted.
    bool m_linkEnded = false;
};
